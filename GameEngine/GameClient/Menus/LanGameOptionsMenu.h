#pragma once
// The LAN game options screen ("Menus/LanGameOptionsMenu.wnd"): the setup room of one network game,
// pushed by the lobby when the local player hosts or has joined a game. The game set up is the
// lobby's current game. The host edits everything (map, money, superweapon limit, grace period,
// maximum zoom, computer, open and closed slots, his own side, colour, team and start position),
// sends every change to the members as the setup text and starts the game; a member edits only his
// own side, colour, team and start position, applies each change at once, sends it to the host as a
// request ("Color=%d", "PlayerTemplate=%d", "StartPos=%d", "Team=%d") and accepts the setup.
//
// Every change of an option, a side, a team, a start position (host) or a computer slot clears every
// human's accept; a colour change does not. The lobby calls refreshLanSlots and refreshLanMapOptions
// after each setup text or player change. While the lobby leaves the game (the shared leaving flag)
// buttons, combo boxes and chat do nothing. Every window of the layout is optional. Main thread only.

#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

class WindowLayout;

constexpr const char* LanGameOptionsLayoutFile = "Menus/LanGameOptionsMenu.wnd";
// The LAN map selection overlay, loaded over this screen by its Select Map button.
constexpr const char* LanMapSelectLayoutFile = "Menus/LanMapSelectMenu.wnd";

void LanGameOptionsMenuInit(WindowLayout* layout, void* userData);
void LanGameOptionsMenuUpdate(WindowLayout* layout, void* userData);
void LanGameOptionsMenuShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType LanGameOptionsMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                              WindowMsgData data2);
WindowMsgHandledType LanGameOptionsMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2);
// Forgets the screen's windows, hides the layout and tells the shell the screen is done.
void finishLanGameOptionsShutdown();

// Every slot's controls and the start-position labels from the lobby's game; nothing while the
// screen is not ready or its Init runs.
void refreshLanSlots();
// The map name (the cached display name when the local slot has the map, else the path's last part),
// the preview when the name changed, and the grace, zoom, superweapon and money controls.
void refreshLanMapOptions();
// Enables or disables Start and Select Map.
void enableLanStartButtons(bool enable);
// The map selection closed: 0 a map was chosen (accepts and start positions reset, the setup sent),
// 1 without a choice (the preview again); other values do nothing.
void onLanMapChanged(int32_t how);
// Destroys the map selection overlay when it is open.
void closeLanMapSelection();

// The host's Start: the checks (players, humans, teams, the map and who has it), then the countdown
// or the start once everyone accepted, else the members are asked to accept.
void lanHostStartGame();
// The first slot from `first` to 7 without a start position that is the local slot (not an
// observer) or a computer; -1 when none or the local player does not host.
int lanNextSlotWithoutStartPosition(int first);
// Gives the slot the start position (-1 none): nothing when it holds it already or another slot
// holds a position 0 or more. The host sends the setup, a member his request.
void setLanStartPosition(int slot, int32_t position);
// The colour or side combo box of the slot changed.
void onLanColorChanged(int slot);
void onLanPlayerTemplateChanged(int slot);
// Tooltip callback of a slot combo box's edit box: "TOOLTIP:LANPlayer" for a human slot.
void lanGamePlayerTooltip(GameWindow* window, WinInstanceData* instance, uint32_t mousePosition);
