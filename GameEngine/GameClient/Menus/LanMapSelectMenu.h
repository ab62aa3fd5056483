#pragma once
// The LAN map selection ("Menus/LanMapSelectMenu.wnd"): an overlay the LAN game options screen loads
// over its own windows for the host. It hides the setup's slot columns and map, lists the
// multiplayer maps of the system or the user folder (the choice stored in "Lan.UseSystemMapDir"),
// shows the selected map's preview, and OK gives the lobby's game the map (with its checksum, size,
// the host's has-map mark, every start position reset and the slots fitted to the map when the map
// cache knows it). Back, Esc and OK close it through the setup screen's onLanMapChanged. Map keys
// of list rows are used only as map cache keys and game file system paths. Every window is
// optional. Main thread only.

#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

class WindowLayout;

void LanMapSelectMenuInit(WindowLayout* layout, void* userData);
void LanMapSelectMenuUpdate(WindowLayout* layout, void* userData);
void LanMapSelectMenuShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType LanMapSelectMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2);
WindowMsgHandledType LanMapSelectMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                           WindowMsgData data2);
