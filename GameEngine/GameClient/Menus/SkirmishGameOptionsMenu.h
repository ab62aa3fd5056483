#pragma once
// The skirmish game options screen ("Menus/SkirmishGameOptionsMenu.wnd"): the player sets up a game
// against computer players on this machine and starts it. The screen owns the skirmish setup (the
// start services' skirmish record): its first Init makes it, a game keeps it, Back deletes it. The
// setup is filled from the remembered "Skirmish." settings, edited through the slot controls (slot
// states, colours, sides, teams, start positions on the map preview), the money, grace period,
// superweapon limit and game speed controls, and started with MSG_NEW_GAME once Start finds the map
// in the map cache and no more players than its start positions. Every window of the layout is
// optional. Main thread only.

#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

class WindowLayout;

constexpr const char* SkirmishGameOptionsLayoutFile = "Menus/SkirmishGameOptionsMenu.wnd";
// The skirmish map selection overlay, loaded over this screen by its Select Map button.
constexpr const char* SkirmishMapSelectLayoutFile = "Menus/SkirmishMapSelectMenu.wnd";

void SkirmishGameOptionsMenuInit(WindowLayout* layout, void* userData);
void SkirmishGameOptionsMenuUpdate(WindowLayout* layout, void* userData);
void SkirmishGameOptionsMenuShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType SkirmishGameOptionsMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                   WindowMsgData data2);
WindowMsgHandledType SkirmishGameOptionsMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                  WindowMsgData data2);

// The slot controls show the setup again (the map name, the local player's name, every slot's
// combo boxes and the start-position labels); nothing while Init runs or a refresh is running.
void refreshSkirmishSlots();
// The preview shows the setup's map (none while the local slot lacks the map), then the map's
// options: player rows for a multiplayer map, hidden with slots 1..7 opened for a mission map.
void refreshSkirmishMapPreview();
// The game speed label for a slider position: "%2d" up to 60 (greyed at the global frame limit),
// "--" above.
void showGameSpeed(int32_t position);
// Destroys the map selection overlay when it is open (its windows go with the window manager's next
// update, after the running callback).
void closeSkirmishMapSelection();
// The remembered "Skirmish." settings from the setup and the speed slider, then the store saved.
void saveSkirmishSettings();

// The logic rate a slider position starts the match at: above 60 no limit (1000), below 15 15; no
// slider (-1) 15.
int32_t skirmishLogicRate(int32_t sliderPosition);
// The computer difficulty (slot state 2 easy, 3 medium, 4 hard) the second slot starts with after
// `wins` skirmish wins.
int32_t skirmishOpponentState(int32_t wins);
