// SPDX-License-Identifier: MIT
#include "notice_logic.h"

// A press remembers whether it was on the button; the release dismisses only when both were, and
// any other release forgets the press.
bool NoticeClickedOk(NoticeClick& click, const SDL_Event& event, const Rect& button) {
    if (event.button.button != SDL_BUTTON_LEFT) return false;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        click.buttonDown = Inside(button, event.button.x, event.button.y);
        return false;
    }
    if (event.type != SDL_MOUSEBUTTONUP) return false;
    if (click.buttonDown && Inside(button, event.button.x, event.button.y)) return true;
    click.buttonDown = false;
    return false;
}
