#pragma once
// The save/load screen in its two variants, which share every callback and all state: full screen
// ("Menus/SaveLoad.wnd", pushed from the main menu, load only unless told otherwise) and the popup
// over a running game ("Menus/PopupSaveLoad.wnd", opened from the quit menu, which keeps the layout
// and runs its Init again on each showing). The list shows the save folder through the game state;
// saving, overwriting and deleting ask in inline panels of the layout, and a load made with other
// mods or other game data asks in a Yes/No box first. Saving and loading close the screen before
// the game state is called. Main thread only.

#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

class WindowLayout;
struct SaveGameEntry;

// The menu kinds the user data of both Inits may point to.
inline constexpr int32_t SAVE_LOAD_MODE_SAVE_AND_LOAD = 1;
inline constexpr int32_t SAVE_LOAD_MODE_LOAD_ONLY = 2;

void SaveLoadMenuFullScreenInit(WindowLayout* layout, void* userData);
void SaveLoadMenuInit(WindowLayout* layout, void* userData);
void SaveLoadMenuUpdate(WindowLayout* layout, void* userData);
void SaveLoadMenuShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType SaveLoadMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType SaveLoadMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);

// What Save offers as the new save's description: the campaign's name and the mission's number in a
// campaign, else the map's file name without its extension.
UnicodeString defaultSaveDescription();
// The save of a list row (none for the new-save row or no row).
const SaveGameEntry* saveOfRow(GameWindow* listBox, int32_t row);
