// SPDX-License-Identifier: MIT
// The worst frame the game can draw: background, ground and 600 keyed sprites
// (200 vehicles, 200 balls, 200 fireballs, some across the edges), composed
// three ways: our run blitter, SDL2's RLE colour-key blit of 32-bit surfaces,
// and a plain memcpy of the finished frame (the memory floor). Beside them,
// the real frame with those 600 objects: the game's own FrameTick, which adds
// the window colour where no picture is, the texts, the cannon and its lines,
// and the present step that copies the frame into a window-format surface.
//
//   blit_bench                 Google Benchmark timings (after the pixel check)
//   blit_bench --check         only the check that the three compositions give the same pixels
//   blit_bench --count=WAY [--frames=N]
//                              N frames one way (ours, sdl, memcpy, frame, present)
//                              with callgrind collecting only around them:
//       GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=0x1000000000
//       valgrind --tool=callgrind --collect-atstart=no blit_bench --count=ours
//   (tests/bench/callgrind.sh runs them all.)
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_main.h"
#include "canvas.h"
#include "frame_copy.h"
#include "game.h"
#include "draw.h"
#include "platform.h"
#include "resources.h"

namespace {

struct Placed {
    int slot;
    int x;
    int y;
};

struct Scene {
    Sprite sprites[SPRITE_COUNT];
    bool embedded = false;
    std::vector<Placed> objects;
    int clipped = 0;
};

// Sizes of the slots the frame uses: cannon, ground, background, balls,
// fireballs, bursts and the vehicles facing left and right.
struct Size {
    int w, h;
};
const Size kVehicleSizes[10] = {{36, 30}, {35, 31}, {33, 24}, {34, 25}, {31, 29},
                                {35, 26}, {33, 33}, {35, 31}, {35, 21}, {32, 31}};

Size SlotSize(int slot) {
    if (slot == 2) return {CANVAS_WIDTH, 90};
    if (slot == 3) return {CANVAS_WIDTH, 300};
    if (slot >= 4 && slot <= 7) return {39, 39};
    if (slot >= 8 && slot <= 10) return {88, 100};
    if (slot == 11 || slot == 12) return {61, 58};
    if (slot >= 13 && slot <= 22) return kVehicleSizes[slot - 13];
    if (slot >= 24 && slot <= 33) return kVehicleSizes[slot - 24];
    return {34, 31};
}

uint32_t Mix(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    return (v ^ v >> 16) & 0xFFFFFF;
}

// Stand-ins when the art is not built in: opaque noise for the scene, and
// red-keyed shapes for the objects (a disc for balls and fireballs, a hull on
// the bottom rows for vehicles).
void Synthesise(int slot, Sprite& sprite) {
    const Size s = SlotSize(slot);
    std::vector<uint32_t> px(static_cast<size_t>(s.w) * s.h);
    for (int y = 0; y < s.h; y++) {
        for (int x = 0; x < s.w; x++) {
            uint32_t colour = Mix(static_cast<uint32_t>(slot * 1000003 + y * s.w + x));
            if (colour == KEY_COLOUR) colour = 0xFE0000;
            bool shown = true;
            if (slot >= 4) {
                const bool disc = slot <= 12;
                const int cx = 2 * x + 1 - s.w;
                const int cy = 2 * y + 1 - s.h;
                const int r = disc ? (slot <= 7 ? 19 : s.w - 4) : 0;
                shown = disc ? cx * cx + cy * cy <= r * r
                             : y >= s.h / 3 && (y >= s.h - 8 || (x + y) % 7 != 0) && x >= (s.h - y) / 3;
            }
            px[static_cast<size_t>(y) * s.w + x] = shown ? colour : KEY_COLOUR;
        }
    }
    MakeSprite(sprite, s.w, s.h, px.data());
}

void LoadSprites(Scene& scene) {
    scene.embedded = true;
    for (int slot = 0; slot < SPRITE_COUNT; slot++) {
        ResourceData res;
        if (!ResourceBytes(FIRST_BITMAP_ID + slot, res) || !DecodeBmp24(res.data, res.size, scene.sprites[slot])) {
            scene.embedded = false;
            break;
        }
    }
    if (!scene.embedded) {
        for (int slot = 0; slot < SPRITE_COUNT; slot++) Synthesise(slot, scene.sprites[slot]);
    }
}

// 200 of each kind, placed by a fixed sequence; every tenth one straddles
// one of the four edges.
void PlaceObjects(Scene& scene) {
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < 600; i++) {
        const int kind = i % 3;
        int slot;
        int x;
        int y;
        if (kind == 0) {
            const int type = next(10);
            slot = next(2) ? 13 + type : 24 + type;
            x = next(CANVAS_WIDTH + 40) - 20;
            y = GROUND_Y - scene.sprites[slot].height;
        } else if (kind == 1) {
            slot = 4 + next(4);
            x = next(CANVAS_WIDTH) - 14;
            y = next(GROUND_Y) - 20;
        } else {
            slot = 8 + next(3);
            x = next(CANVAS_WIDTH - 44) - 22;
            y = GROUND_Y - 100 + 30;  // a fireball's foot at the burst point
        }
        const Sprite& s = scene.sprites[slot];
        if (i % 10 == 9) {
            int edge = next(4);
            if (kind == 1 && edge == 3) edge = 2;  // a ball that low has landed: the game draws none there
            switch (edge) {
            case 0: x = -s.width / 2; break;
            case 1: x = CANVAS_WIDTH - s.width / 2; break;
            case 2: y = -s.height / 2; break;
            default: y = CANVAS_HEIGHT - s.height / 2; break;
            }
        }
        if (x < 0 || y < 0 || x + s.width > CANVAS_WIDTH || y + s.height > CANVAS_HEIGHT) scene.clipped++;
        scene.objects.push_back(Placed{slot, x, y});
    }
}

Scene& TheScene() {
    static Scene scene;
    static bool made = false;
    if (!made) {
        LoadSprites(scene);
        PlaceObjects(scene);
        made = true;
    }
    return scene;
}

// 1. Our blitter.
struct Ours {
    OwnedCanvas target;
    explicit Ours() { MakeCanvas(target, CANVAS_WIDTH, CANVAS_HEIGHT); }
    void Compose(const Scene& scene) {
        Canvas* c = &target.canvas;
        BlitOpaque(c, &scene.sprites[3], 0);
        BlitOpaque(c, &scene.sprites[2], GROUND_Y);
        for (const Placed& p : scene.objects) DrawSprite(c, p.x, p.y, &scene.sprites[p.slot]);
    }
    uint32_t Pixel(int x, int y) const { return target.storage[static_cast<size_t>(y) * CANVAS_WIDTH + x]; }
};

// 2. SDL2: 32-bit surfaces, the key set with RLE acceleration.
struct Sdl {
    SDL_Surface* target = nullptr;
    SDL_Surface* surfaces[SPRITE_COUNT] = {};
    explicit Sdl(const Scene& scene) {
        target = SDL_CreateRGBSurfaceWithFormat(0, CANVAS_WIDTH, CANVAS_HEIGHT, 32, SDL_PIXELFORMAT_XRGB8888);
        if (target == nullptr) Fail(SDL_GetError());
        for (int slot = 0; slot < SPRITE_COUNT; slot++) {
            const Sprite& s = scene.sprites[slot];
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, s.width, s.height, 32, SDL_PIXELFORMAT_XRGB8888);
            if (surface == nullptr) Fail(SDL_GetError());
            for (int y = 0; y < s.height; y++) {
                std::memcpy(static_cast<char*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                            s.pixels.data() + static_cast<size_t>(y) * s.width, static_cast<size_t>(s.width) * 4);
            }
            if (slot != 2 && slot != 3) {
                SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGB(surface->format, 255, 0, 0));
                SDL_SetSurfaceRLE(surface, 1);
            }
            surfaces[slot] = surface;
        }
        Compose(scene);  // the RLE encoding happens on each surface's first blit
    }
    ~Sdl() {
        for (SDL_Surface* s : surfaces) SDL_FreeSurface(s);
        SDL_FreeSurface(target);
    }
    Sdl(const Sdl&) = delete;
    Sdl& operator=(const Sdl&) = delete;
    [[noreturn]] static void Fail(const char* why) {
        std::fprintf(stderr, "blit_bench: SDL: %s\n", why);
        std::exit(1);
    }
    void Blit(int slot, int x, int y) {
        SDL_Rect at{x, y, 0, 0};
        SDL_BlitSurface(surfaces[slot], nullptr, target, &at);
    }
    void Compose(const Scene& scene) {
        Blit(3, 0, 0);
        Blit(2, 0, GROUND_Y);
        for (const Placed& p : scene.objects) Blit(p.slot, p.x, p.y);
    }
    uint32_t Pixel(int x, int y) const {
        return static_cast<const uint32_t*>(target->pixels)[static_cast<size_t>(y) * (target->pitch / 4) + x];
    }
};

// 4. The game's own frame with the same objects in its pools, each drawn
// where the scene has it (the game draws balls 14 and 20 pixels up and left
// of their place, fireballs 20 and 30). The pools are put back before each
// frame, which FrameTick moves on. The order of drawing is the game's
// (explosions, vehicles, balls), so the pixels differ from the others'.
struct GameScene {
    Enemy enemiesAtStart[POOL_SIZE] = {};
    Shell shellsAtStart[POOL_SIZE] = {};
    Effect effectsAtStart[POOL_SIZE] = {};
    SDL_Surface* surface = nullptr;
    explicit GameScene(const Scene& scene) {
        GameConfig config;
        config.seed = 1;
        GameCreate(config);
        OnKeyDown(KEY_ENTER);
        game.life = 1000000;
        int vehicles = 0;
        int balls = 0;
        int explosions = 0;
        for (const Placed& p : scene.objects) {
            if (p.slot >= SPR_VEHICLE_LEFT_0 && p.slot <= SPR_VEHICLE_RIGHT_10) {
                const bool fromLeft = p.slot >= SPR_VEHICLE_RIGHT_0;
                const int type = p.slot - (fromLeft ? SPR_VEHICLE_RIGHT_0 : SPR_VEHICLE_LEFT_0);
                enemiesAtStart[vehicles++] = Enemy{p.x, p.y, type, 1, fromLeft, true};
            } else if (p.slot >= SPR_BALL_0 && p.slot <= SPR_BALL_3) {
                const int x = p.x + 14;
                const int y = p.y + 20;
                shellsAtStart[balls++] = Shell{x, 276, x, y, 100, 45, p.slot - SPR_BALL_0, 0.0, true, true};
            } else {
                const int frame = (p.slot - SPR_FIREBALL_0) * EFFECT_TICKS_PER_SPRITE;
                effectsAtStart[explosions++] = Effect{p.x + 20, p.y + 30, frame, EFFECT_DESTROYED, true};
            }
        }
        surface = SDL_CreateRGBSurfaceWithFormat(0, CANVAS_WIDTH, CANVAS_HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
        if (surface == nullptr) Sdl::Fail(SDL_GetError());
    }
    ~GameScene() { SDL_FreeSurface(surface); }
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;
    void Compose(const Scene&) {
        std::memcpy(enemies, enemiesAtStart, sizeof enemies);
        std::memcpy(shells, shellsAtStart, sizeof shells);
        std::memcpy(effects, effectsAtStart, sizeof effects);
        FrameTick();
    }
    void Present() {
        SDL_Rect rects[CANVAS_MAX_CHANGES];
        int count;
        CopyFrameToSurface(BackBuffer(), surface, FramePlace{1, 0, 0, CANVAS_WIDTH, CANVAS_HEIGHT}, rects, count);
        benchmark::DoNotOptimize(rects);
    }
};

// 3. The floor: the finished frame's bytes copied once.
struct Floor {
    std::vector<uint32_t> finished;
    OwnedCanvas target;
    explicit Floor(const Ours& ours) : finished(ours.target.storage) { MakeCanvas(target, CANVAS_WIDTH, CANVAS_HEIGHT); }
    void Compose(const Scene&) { std::memcpy(target.storage.data(), finished.data(), finished.size() * sizeof(uint32_t)); }
    uint32_t Pixel(int x, int y) const { return target.storage[static_cast<size_t>(y) * CANVAS_WIDTH + x]; }
};

template <typename A, typename B>
long Differences(const A& a, const B& b, const char* name) {
    long diff = 0;
    for (int y = 0; y < CANVAS_HEIGHT; y++) {
        for (int x = 0; x < CANVAS_WIDTH; x++) {
            const uint32_t pa = a.Pixel(x, y) & 0xFFFFFF;
            const uint32_t pb = b.Pixel(x, y) & 0xFFFFFF;
            if (pa == pb) continue;
            if (diff == 0) std::fprintf(stderr, "blit_bench: %s differs first at (%d, %d): %06X, ours %06X\n", name, x, y, pb, pa);
            diff++;
        }
    }
    return diff;
}

// All three compositions must give the same frame; anything else is a bug in
// one of the blitters and makes the timings meaningless.
bool CheckPixels() {
    const Scene& scene = TheScene();
    Ours ours;
    ours.Compose(scene);
    Sdl sdl(scene);
    for (uint32_t& p : ours.target.storage) p ^= 0x5A5A5A;  // compose again over a spoiled frame
    ours.Compose(scene);
    sdl.Compose(scene);
    Floor floor(ours);
    floor.Compose(scene);
    const long sdlDiff = Differences(ours, sdl, "SDL's frame");
    const long floorDiff = Differences(ours, floor, "the copied frame");
    size_t runs = 0;
    size_t rows = 0;
    for (const Placed& p : scene.objects) {
        runs += scene.sprites[p.slot].runs.size();
        rows += static_cast<size_t>(scene.sprites[p.slot].height);
    }
    std::printf("blit_bench: %s sprites, %zu objects (%zu rows, %zu opaque runs), %d across an edge; "
                "SDL differs in %ld pixels, the copy in %ld\n",
                scene.embedded ? "embedded" : "stand-in", scene.objects.size(), rows, runs, scene.clipped, sdlDiff, floorDiff);
    if (sdlDiff != 0 || floorDiff != 0 || scene.objects.size() != 600 || scene.clipped == 0) {
        std::fprintf(stderr, "blit_bench: FAILED: the three compositions do not give the same frame\n");
        return false;
    }
    return true;
}

void BM_OurBlitter(benchmark::State& state) {
    const Scene& scene = TheScene();
    Ours ours;
    for (auto _ : state) {
        ours.Compose(scene);
        benchmark::DoNotOptimize(ours.target.storage.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OurBlitter);

void BM_SdlRleColourKey(benchmark::State& state) {
    const Scene& scene = TheScene();
    Sdl sdl(scene);
    for (auto _ : state) {
        sdl.Compose(scene);
        benchmark::DoNotOptimize(sdl.target->pixels);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SdlRleColourKey);

void BM_MemcpyFloor(benchmark::State& state) {
    const Scene& scene = TheScene();
    Ours ours;
    ours.Compose(scene);
    Floor floor(ours);
    for (auto _ : state) {
        floor.Compose(scene);
        benchmark::DoNotOptimize(floor.target.storage.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFloor);

void BM_GameFrame(benchmark::State& state) {
    const Scene& scene = TheScene();
    GameScene frame(scene);
    for (auto _ : state) {
        frame.Compose(scene);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GameFrame);

void BM_GameFrameAndPresent(benchmark::State& state) {
    const Scene& scene = TheScene();
    GameScene frame(scene);
    for (auto _ : state) {
        frame.Compose(scene);
        frame.Present();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GameFrameAndPresent);

// Composes `frames` frames one way, with callgrind collecting only meanwhile.
template <typename Way>
void Count(Way& way, const Scene& scene, int frames) {
    way.Compose(scene);  // warm: SDL's RLE encoding, first touch of the pages
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < frames; i++) way.Compose(scene);
    CALLGRIND_TOGGLE_COLLECT;
}

// The present step after each game frame, collected on its own.
void CountPresent(GameScene& frame, const Scene& scene, int frames) {
    frame.Compose(scene);
    frame.Present();
    for (int i = 0; i < frames; i++) {
        frame.Compose(scene);
        CALLGRIND_TOGGLE_COLLECT;
        frame.Present();
        CALLGRIND_TOGGLE_COLLECT;
    }
}

int CountMode(const std::string& way, int frames) {
    const Scene& scene = TheScene();
    Ours ours;
    if (way == "ours") {
        Count(ours, scene, frames);
    } else if (way == "sdl") {
        Sdl sdl(scene);
        Count(sdl, scene, frames);
    } else if (way == "memcpy") {
        ours.Compose(scene);
        Floor floor(ours);
        Count(floor, scene, frames);
    } else if (way == "frame") {
        GameScene frame(scene);
        Count(frame, scene, frames);
    } else if (way == "present") {
        GameScene frame(scene);
        CountPresent(frame, scene, frames);
    } else {
        std::fprintf(stderr, "blit_bench: --count needs ours, sdl, memcpy, frame or present, not '%s'\n", way.c_str());
        return 2;
    }
    std::printf("blit_bench: composed %d frames (%s)\n", frames, way.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool checkOnly = false;
    const auto check = [&](const std::string& arg) {
        if (arg != "--check") return false;
        checkOnly = true;
        return true;
    };
    const auto before = [&] {
        if (!CheckPixels()) return 1;
        return checkOnly ? 0 : -1;
    };
    return BenchMain("blit_bench", argc, argv, CountMode, check, before);
}
