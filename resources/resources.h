// SPDX-License-Identifier: MIT
// The pictures and sounds built into the program, numbered from the one list
// in resource_list.h: picture slot i is resource id FIRST_BITMAP_ID + i, and
// SPR_<name> is its slot; WAVE_<name> is a sound's resource id.
#pragma once

#include <cstddef>

enum PictureSlot : int {
#define TOLVENAR_PICTURE(id, name, file, w, h, keyed) SPR_##name,
#define TOLVENAR_WAVE(id, name, file)
#include "resource_list.h"
#undef TOLVENAR_PICTURE
#undef TOLVENAR_WAVE
    SPRITE_COUNT
};

enum WaveId : int {
#define TOLVENAR_PICTURE(id, name, file, w, h, keyed)
#define TOLVENAR_WAVE(id, name, file) WAVE_##name = id,
#include "resource_list.h"
#undef TOLVENAR_PICTURE
#undef TOLVENAR_WAVE
};

struct PictureInfo {
    int id;
    const char* name;
    const char* file;  // under resources/
    int width;
    int height;
    bool keyed;        // drawn with pure red transparent
};

constexpr PictureInfo PICTURES[SPRITE_COUNT] = {
#define TOLVENAR_PICTURE(id, name, file, w, h, keyed) {id, #name, file, w, h, keyed},
#define TOLVENAR_WAVE(id, name, file)
#include "resource_list.h"
#undef TOLVENAR_PICTURE
#undef TOLVENAR_WAVE
};

constexpr int FIRST_BITMAP_ID = PICTURES[0].id;

// Slot i is id FIRST_BITMAP_ID + i: the game loads pictures by that rule.
constexpr bool IdsFollowSlots() {
    for (int i = 0; i < SPRITE_COUNT; i++) {
        if (PICTURES[i].id != FIRST_BITMAP_ID + i) return false;
    }
    return true;
}
static_assert(IdsFollowSlots(), "picture ids must run on from the first without gaps");

struct ResourceData {
    const unsigned char* data;
    size_t size;
};

// The bytes of a picture or sound by resource id; false when the program
// carries no resource of that id. Each target supplies it: generated arrays,
// or the Windows program's own resources.
bool ResourceBytes(int id, ResourceData& out);
