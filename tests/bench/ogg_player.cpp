// SPDX-License-Identifier: MIT
// The floor for music: a bare SDL_mixer player that loops one Ogg file with
// the game's mixer settings and nothing else (no window, no effects), until
// SIGTERM or SIGINT.
//
//   ogg_player FILE.ogg
#include <SDL.h>
#include <SDL_mixer.h>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ogg_player FILE.ogg\n");
        return 2;
    }
    // Waiting in sigwait rather than an event loop: without a window SDL's
    // event wait polls every millisecond. The mask is set before SDL starts
    // its audio thread, which inherits it.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        std::fprintf(stderr, "ogg_player: %s\n", SDL_GetError());
        return 1;
    }
    Mix_Music* music = Mix_LoadMUS(argv[1]);
    if (music == nullptr || Mix_PlayMusic(music, -1) != 0) {
        std::fprintf(stderr, "ogg_player: %s: %s\n", argv[1], Mix_GetError());
        return 1;
    }
    int signal = 0;
    sigwait(&stop, &signal);
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
