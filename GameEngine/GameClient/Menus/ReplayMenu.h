#pragma once
// The replay screens. The replay menu ("Menus/ReplayMenu.wnd") lists the replay files of the replay
// folder, starts the playback of one (after a mods and a version warning), copies one to the
// desktop or deletes one; copy and delete run on the update after the Yes answer. The replay-save
// popup ("Menus/PopupReplay.wnd"), opened from the score screen, saves a copy of the finished game's
// replay under a typed name. Both fill their list with populateReplayList; every row keeps its file
// name as row data, so replayFileOfRow never depends on what the row shows. Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>
#include <string>

class WindowLayout;

// Row colours: the running program's checks, and another program's.
inline constexpr Color REPLAY_ROW_COLOR = 0xFFFFFFFFu;
inline constexpr Color REPLAY_OTHER_BUILD_COLOR = 0xFF808080u;

// Clears the list and adds one row per readable replay (name, time of day, version, map) in the
// order of the folder listing, then selects row 0. Nothing without a map cache or a replay recorder.
void populateReplayList(GameWindow* listBox);
// The file (relative to the replay folder, with ".rep") of the row; empty for a row without one.
UnicodeString replayFileOfRow(GameWindow* listBox, int32_t row);
// A typed replay name the popup may save under: not empty, no '\', '/', ':' or control character,
// not "." or "..". The text of "GUI:LastReplay" is always accepted (it names the last replay).
bool isSavableReplayName(const UnicodeString& name);
// The replay folder (the recorder's, with its separator); empty without a replay recorder.
std::string replayFolderPath();
// A mod list as the load warnings show it (the text of "ORV:ModsNoneShort" for none).
UnicodeString modListDisplayText(const AsciiString& list);
// The operating system's message for an error number, trimmed.
UnicodeString systemErrorText(int error);

void ReplayMenuInit(WindowLayout* layout, void* userData);
void ReplayMenuUpdate(WindowLayout* layout, void* userData);
void ReplayMenuShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType ReplayMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType ReplayMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
// The Ok answer of the mods and version warnings: loads the row selected now.
void loadSelectedReplayAnyway();

void PopupReplayInit(WindowLayout* layout, void* userData);
void PopupReplayUpdate(WindowLayout* layout, void* userData);
void PopupReplayShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType PopupReplaySystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType PopupReplayInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
// Saves the last replay under the typed name: asks first when the file exists.
void saveLastReplayAs(const UnicodeString& name);
// Copies the last replay over the pending target (through a temporary, replaced only when complete).
void writeLastReplayCopy();
