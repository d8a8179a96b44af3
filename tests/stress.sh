#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A quick stress run of the score store and the headless driver, run by hand
# (it is not part of ctest): kill -9 in the middle of saves, games saving at
# once, the score file's link swapped during saves, links planted where the
# temporary used to be, fuzzed scripts and long random play under the
# sanitizers. Prints what it did and stops at the first fault.
#
# usage: tests/stress.sh RELEASE_HEADLESS SANITIZER_HEADLESS [ROUNDS]
#   e.g. tests/stress.sh build/platform/headless/tolvenar-headless \
#        build-asan/platform/headless/tolvenar-headless 100
set -euo pipefail

release=$1
sanitized=$2
rounds=${3:-100}

work=$(mktemp -d /tmp/tolvenar-stress.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
score_of() { sed -n 's/^Score=//p' "$1"; }

# A script that saves n times, at values from `from` upwards: each cycle
# starts a game, lets a vehicle take the last life, and closes the notice.
saving_script() {  # saving_script FROM N
  local i
  for ((i = 0; i < $2; i++)); do
    printf 'press enter\nset life 1\nset highScore %d\nenemy 0 x=0 y=269 type=1 speed=1 fromLeft=0 active=1\ntick\npress enter\n' $(($1 + i))
  done
}

# The file is whole: the other lines as they were, then the score.
whole() {  # whole FILE
  [ "$(head -n 2 "$1")" = "$(printf '; kept\n[Other]')" ] && [ "$(sed -n 3p "$1")" = "a=1" ] &&
    [ "$(sed -n 4p "$1")" = "[HighScore]" ] && [[ "$(sed -n 5p "$1")" =~ ^Score=[0-9]+$ ]] &&
    [ "$(wc -l <"$1")" = 5 ]
}
seed_file() { printf '; kept\n[Other]\na=1\n[HighScore]\nScore=%d\n' "$2" >"$1"; }

# ---- kill -9 during saves ----
# Each round saves higher values than the last, so a score going down would show.
dir=$work/kill
mkdir -p "$dir"
seed_file "$dir/HighScore.ini" 0
last=0
midsave=0
for ((r = 0; r < rounds; r++)); do
  saving_script $((r * 100 + 1)) 100 >"$work/saves.txt"
  "$release" --seed 1 --data-dir "$dir" "$work/saves.txt" >/dev/null 2>&1 &
  pid=$!
  sleep "0.0$((RANDOM % 90 + 10))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  whole "$dir/HighScore.ini" || fail "kill -9 left a damaged file: $(cat "$dir/HighScore.ini")"
  now=$(score_of "$dir/HighScore.ini")
  [ "$now" -ge "$last" ] || fail "kill -9 lowered the score from $last to $now"
  last=$now
  # A temporary left behind: the kill came between its creation and the rename.
  [ -n "$(find "$dir" -name '*.tmp.*')" ] && midsave=$((midsave + 1))
done
printf 'close\n' | "$release" --data-dir "$dir" >/dev/null
[ "$(find "$dir" -name '*.tmp.*' | wc -l)" = 0 ] || fail "a save left temporaries behind"
echo "kill -9 during saves: $rounds kills ($midsave in the middle of a save), the file whole every time," \
  "the score never lower (it rose to $last); the leftovers cleared by the next save"

# ---- games saving at once ----
dir=$work/parallel
mkdir -p "$dir"
for ((r = 0; r < rounds / 10 + 1; r++)); do
  seed_file "$dir/HighScore.ini" 0
  pids=()
  for p in 0 1 2 3 4 5 6 7; do
    saving_script $((p * 1000 + r)) 25 | "$release" --seed 1 --data-dir "$dir" >/dev/null 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || fail "a saving game failed"; done
  whole "$dir/HighScore.ini" || fail "games saving at once damaged the file"
  [ "$(score_of "$dir/HighScore.ini")" = $((7000 + r + 24)) ] || fail "games saving at once lost the largest score"
done
echo "games saving at once: $((rounds / 10 + 1)) rounds of 8 games x 25 saves, the largest kept every time"

# ---- the score file's link swapped during saves ----
dir=$work/swap
mkdir -p "$dir/data" "$dir/a" "$dir/b"
seed_file "$dir/a/best.ini" 0
seed_file "$dir/b/best.ini" 0
ln -s ../a/best.ini "$dir/data/HighScore.ini"
(
  for ((i = 0; i < rounds * 20; i++)); do
    if ((i % 2)); then to=../a/best.ini; else to=../b/best.ini; fi
    ln -s "$to" "$dir/data/swap" && mv -T "$dir/data/swap" "$dir/data/HighScore.ini"
  done
) &
swapper=$!
saving_script 1 $((rounds * 5)) | "$release" --seed 1 --data-dir "$dir/data" >/dev/null 2>&1
wait "$swapper"
[ -L "$dir/data/HighScore.ini" ] || fail "a save replaced the link with a plain file"
whole "$dir/a/best.ini" && whole "$dir/b/best.ini" || fail "a swapped link left a damaged target"
[ "$(find "$dir" -name '*.tmp.*' | wc -l)" -le 1 ] || fail "swaps left temporaries behind"
echo "link swapped during saves: $((rounds * 20)) swaps under $((rounds * 5)) saves; still a link, both targets whole" \
  "(scores $(score_of "$dir/a/best.ini") and $(score_of "$dir/b/best.ini"))"

# ---- links planted under the temporary's old, predictable names ----
dir=$work/plant
mkdir -p "$dir"
seed_file "$dir/HighScore.ini" 0
printf 'precious\n' >"$work/victim"
saving_script 1 $((rounds * 5)) >"$work/plant.txt"
"$release" --seed 1 --data-dir "$dir" "$work/plant.txt" >/dev/null 2>&1 &
saver=$!
planted=0
while kill -0 "$saver" 2>/dev/null; do
  ln -sf "$work/victim" "$dir/HighScore.ini.tmp.$saver" 2>/dev/null && planted=$((planted + 1))
done
wait "$saver" || true
[ "$(cat "$work/victim")" = precious ] || fail "a planted link was followed"
whole "$dir/HighScore.ini" || fail "planted links damaged the file"
echo "links planted at the old temporary name: $planted plants during $((rounds * 5)) saves; the victim untouched"

# ---- fuzzed scripts under the sanitizers ----
# Values the driver takes, its ends most often, so that scripts run on; now
# and then one it must refuse, which ends the script with exit code 2.
declare -A state_range=([cannonX]="-5000 5000" [cannonY]="-5000 5000" [angle]="0 90" [score]="0 2147483647"
  [highScore]="-2147483648 2147483647" [life]="0 20" [stage]="1 100" [spawnInterval]="200 5000"
  [barrelTipX]="-5000 5000" [running]="0 1" [facingLeft]="0 1" [holdUp]="0 1" [gameOverShown]="0 1")
declare -A enemy_range=([x]="-5000 5000" [y]="-5000 5000" [type]="0 9" [speed]="0 2" [fromLeft]="0 1")
declare -A shell_range=([x0]="-5000 5000" [y0]="-5000 5000" [x]="-5000 5000" [y]="-5000 5000" [power]="0 100"
  [angle]="0 90" [frame]="0 3" [t]="0 20" [toRight]="0 1")
declare -A effect_range=([x]="-5000 5000" [y]="-5000 5000" [frame]="0 14" [kind]="0 1")
refused=(-1 5001 nan inf -inf 1e308 x "" 99999999999)
pick() {  # pick "MIN MAX"
  local lo=${1% *} hi=${1#* }
  if ((RANDOM % 40 == 0)); then echo "${refused[RANDOM % ${#refused[@]}]}"; return; fi
  case $((RANDOM % 3)) in
    0) echo "$lo" ;;
    1) echo "$hi" ;;
    *) echo $((lo + (RANDOM * 32768 + RANDOM) % (hi - lo + 1))) ;;
  esac
}
field_of() {  # field_of ARRAY-NAME: a random key
  local -n table=$1
  local keys=("${!table[@]}")
  echo "${keys[RANDOM % ${#keys[@]}]}"
}
words=(press release tap tick tick tick state events set set enemy shell effect frame)
fuzzed=0
faults=0
lines=0
for ((r = 0; r < rounds * 3; r++)); do
  script=$work/fuzz.txt
  : >"$script"
  for ((l = 0; l < 80; l++)); do
    w=${words[RANDOM % ${#words[@]}]}
    case $w in
      set) f=$(field_of state_range) && echo "set $f $(pick "${state_range[$f]}")" ;;
      enemy) f=$(field_of enemy_range) && echo "enemy $((RANDOM % 200)) $f=$(pick "${enemy_range[$f]}") active=1" ;;
      shell) f=$(field_of shell_range) && echo "shell $((RANDOM % 200)) $f=$(pick "${shell_range[$f]}") active=1" ;;
      effect) f=$(field_of effect_range) && echo "effect $((RANDOM % 200)) $f=$(pick "${effect_range[$f]}") active=1" ;;
      tick) echo "tick $((RANDOM % 300))" ;;
      press | release | tap) echo "$w $(((RANDOM % 3) ? RANDOM % 256 : 13))" ;;
      frame) echo "frame $work/fuzz.png" ;;
      *) echo "$w" ;;
    esac >>"$script"
  done
  rc=0
  timeout 60 "$sanitized" --seed "$r" "$script" >/dev/null 2>"$work/fuzz.err" || rc=$?
  fuzzed=$((fuzzed + 1))
  ran=$(sed -n 's/.*line \([0-9]*\):.*/\1/p' "$work/fuzz.err" | head -n 1)
  lines=$((lines + ${ran:-80}))
  if { [ "$rc" != 0 ] && [ "$rc" != 2 ]; } || grep -q -E "runtime error|AddressSanitizer" "$work/fuzz.err"; then
    faults=$((faults + 1))
    cp "$script" "/tmp/tolvenar-fuzz-fault-$r.txt"
    echo "fault (exit $rc) in the script kept as /tmp/tolvenar-fuzz-fault-$r.txt:" >&2
    head -n 5 "$work/fuzz.err" >&2
  fi
done
[ "$faults" = 0 ] || fail "$faults of $fuzzed fuzzed scripts ended in a fault"
echo "fuzzed scripts under the sanitizers: $fuzzed scripts, $lines lines run, no fault"

# ---- long random play under the sanitizers ----
keys=(left right up down space enter)
{
  for ((i = 0; i < rounds * 20; i++)); do
    k=${keys[RANDOM % 6]}
    echo "press $k"
    echo "tick $((RANDOM % 200))"
    echo "release $k"
  done
  echo state
} >"$work/random.txt"
ticks=$(awk '/^tick/ { n += $2 } END { print n }' "$work/random.txt")
"$sanitized" --seed 7 "$work/random.txt" >"$work/random.out" 2>"$work/random.err" || fail "random play failed: $(head -n 5 "$work/random.err")"
echo "random play under the sanitizers: $ticks ticks, no fault"
echo "stress: all held"
