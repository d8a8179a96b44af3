# SPDX-License-Identifier: MIT
# Writes a long, random-looking but fixed script of play for the driver:
# keys pressed and released at random, shots, restarts, ticks of random
# length, and the state now and then. Its own generator (a 32-bit linear
# congruential one, exact in awk's doubles), so the script is the same on
# every machine.
#   awk -v commands=N -f long_play.awk
function next_random() {
    state = (state * 69069 + 1) % 4294967296
    return int(state / 65536)
}
BEGIN {
    state = 20240613
    split("left right up down", keys, " ")
    print "# seed: 4242"
    print "press enter"
    for (i = 1; i <= commands; i++) {
        r = next_random() % 100
        if (r < 25) print "press " keys[next_random() % 4 + 1]
        else if (r < 50) print "release " keys[next_random() % 4 + 1]
        else if (r < 70) print "tap space"
        else if (r < 73) print "tap enter"
        else print "tick " (next_random() % 40 + 1)
        if (i % 50 == 0) print "state"
        if (i % 200 == 0) print "events"
    }
    print "state"
    print "events"
}
