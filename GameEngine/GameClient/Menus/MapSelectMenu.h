#pragma once
// The map selection screens. The solo one ("Menus/MapSelectMenu.wnd") is pushed by the single-player
// menu: the player picks a single-player or multiplayer map of the system or the user folder and a
// computer difficulty, and OK starts a solo game on it once the screen's animations have run. The
// skirmish one ("Menus/SkirmishMapSelectMenu.wnd") is an overlay the skirmish setup screen loads
// over its own windows: it hides the setup's slot columns and map, lists the multiplayer maps
// (system folder) or the user's solo then multiplayer maps, shows the selected map's preview, and
// OK writes the map, its checksum and size into the skirmish setup with every start position reset.
// Both leave on Back or Esc. Map keys of list rows are used only as map cache keys and game file
// system paths. Every window of the layouts is optional. Main thread only.

#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

class WindowLayout;

constexpr const char* MapSelectLayoutFile = "Menus/MapSelectMenu.wnd";

void MapSelectMenuInit(WindowLayout* layout, void* userData);
void MapSelectMenuUpdate(WindowLayout* layout, void* userData);
void MapSelectMenuShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType MapSelectMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                         WindowMsgData data2);
WindowMsgHandledType MapSelectMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);

void SkirmishMapSelectMenuInit(WindowLayout* layout, void* userData);
void SkirmishMapSelectMenuUpdate(WindowLayout* layout, void* userData);
void SkirmishMapSelectMenuShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType SkirmishMapSelectMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                 WindowMsgData data2);
WindowMsgHandledType SkirmishMapSelectMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                WindowMsgData data2);
