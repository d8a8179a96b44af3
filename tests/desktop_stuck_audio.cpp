// SPDX-License-Identifier: MIT
// Preloaded into the desktop program by its end-to-end test: stopping the
// music never returns, as when the audio thread is stuck in a synthesiser.
#include <unistd.h>

extern "C" int Mix_HaltMusic() {
    for (;;) pause();
}
