// SPDX-License-Identifier: MIT
#include "texts.h"

const char* const TEXT_START_PROMPT = "엔터를 누르시면 게임을 시작합니다.";
const char* const TEXT_RESTART_PROMPT = "엔터를 누르시면 게임을 다시 시작합니다.";
const char* const TEXT_DEFEAT = "패배했습니다.";
const char* const TEXT_NOTICE_CAPTION = "알림";
const char* const TEXT_PAUSED = "일시 정지";
const char* const TEXT_PAUSE_HINT = "P를 누르시면 게임을 계속합니다.";

const char* const GAME_TEXTS[6] = {TEXT_START_PROMPT, TEXT_RESTART_PROMPT, TEXT_DEFEAT,
                                   TEXT_NOTICE_CAPTION, TEXT_PAUSED, TEXT_PAUSE_HINT};
