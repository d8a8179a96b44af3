// SPDX-License-Identifier: MIT
// One frame: the scene, the cannon with its aiming lines, the text display,
// then the three passes that draw and move everything on the field.
#include <cstdio>

#include "draw.h"
#include "game.h"
#include "notice_pause.h"
#include "tables.h"
#include "texts.h"

const Sprite* SpriteAt(int slot) {
    if (slot < 0 || slot >= SPRITE_COUNT) return nullptr;
    return sprites[slot];
}

// The angle is a whole number of degrees from 0 to 90.
static void DrawCannon(Canvas* canvas) {
    const int degrees = static_cast<int>(game.angle);
    const double sine = SIN_DEGREES[degrees < 0 ? 0 : degrees > MAX_DEGREES ? MAX_DEGREES : degrees];
    const double cosine = COS_DEGREES[degrees < 0 ? 0 : degrees > MAX_DEGREES ? MAX_DEGREES : degrees];
    const int cx = game.cannonX;
    const int cy = game.cannonY;
    if (game.facingLeft) {
        DrawSprite(canvas, cx, cy, sprites[SPR_CANNON_LEFT]);
        const int px = cx + 1;
        const int py = cy + 7;
        game.barrelTipX = px - cosine * 50;
        game.barrelTipY = py - sine * 50;
        DrawLine(canvas, px, py, cx - 30, cy + 7);
        // The left-facing vertical gauge starts one pixel lower.
        DrawLine(canvas, px, cy + 8, px, cy - 25);
        DrawLine(canvas, px, py, static_cast<int>(game.barrelTipX), static_cast<int>(game.barrelTipY));
    } else {
        DrawSprite(canvas, cx, cy, sprites[SPR_CANNON_RIGHT]);
        const int px = cx + 31;
        const int py = cy + 7;
        game.barrelTipX = cosine * 50 + px;
        game.barrelTipY = py - sine * 50;
        DrawLine(canvas, px, py, cx + 61, cy + 7);
        DrawLine(canvas, px, py, px, cy - 25);
        DrawLine(canvas, px, py, static_cast<int>(game.barrelTipX), static_cast<int>(game.barrelTipY));
    }
}

static void DrawDisplay(Canvas* canvas) {
    char text[64];
    std::snprintf(text, sizeof text, "Score: %d", game.score);
    DrawTextAt(canvas, 10, 45, text);
    std::snprintf(text, sizeof text, "HighScore: %d", game.highScore);
    DrawTextAt(canvas, 10, 10, text);
    std::snprintf(text, sizeof text, "Life: %d", game.life);
    DrawTextAt(canvas, 827, 45, text);
    std::snprintf(text, sizeof text, "Angle: %.0lf", game.angle);
    DrawTextAt(canvas, 800, 10, text);
    std::snprintf(text, sizeof text, "Stage %d", game.stage);
    DrawTextAt(canvas, 420, 10, text);
    if (!game.running) DrawTextAt(canvas, 250, 60, CurrentTexts().startPrompt);
}

// The background and the ground cover the canvas edge to edge; the window
// colour only shows where one of them is missing.
static bool SceneCoversCanvas() {
    const Sprite* background = sprites[SPR_BACKGROUND];
    const Sprite* ground = sprites[SPR_GROUND];
    return PictureWidth(background) >= SCREEN_WIDTH && PictureHeight(background) >= GROUND_Y &&
           PictureWidth(ground) >= SCREEN_WIDTH && PictureHeight(ground) >= SCREEN_HEIGHT - GROUND_Y;
}

void FrameTick() {
    Canvas* canvas = BackBuffer();
    if (!SceneCoversCanvas()) FillWindowColour(canvas);
    BlitOpaque(canvas, sprites[SPR_BACKGROUND], 0);
    BlitOpaque(canvas, sprites[SPR_GROUND], GROUND_Y);
    DrawCannon(canvas);
    DrawDisplay(canvas);
    EffectPass(canvas);
    EnemyPass(canvas);
    if (NoticeOpen()) return;  // finished when the notice closes
    FinishFrame(canvas);
}

void FinishFrame(Canvas* canvas) {
    ShellPass(canvas);
    AskToShow();
}
