#pragma once
// The challenge menu ("Menus/ChallengeMenu.wnd"): one medallion button per enabled persona of
// TheChallengeValdors, the hovered or selected persona's bio typed in two characters per update,
// the selected persona's preview sound, and Play, which starts the persona's challenge campaign on
// the campaign manager's challenge setup record (made or reset when the menu opens, deleted by the
// faded close; an immediate close, as at a game start, keeps it for the campaign). Main thread only.

#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

class WindowLayout;

void ChallengeMenuInit(WindowLayout* layout, void* userData);
void ChallengeMenuUpdate(WindowLayout* layout, void* userData);
void ChallengeMenuShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType ChallengeMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                         WindowMsgData data2);
WindowMsgHandledType ChallengeMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);

// The selected persona (0..11), or -1.
int32_t challengeMenuSelection();
