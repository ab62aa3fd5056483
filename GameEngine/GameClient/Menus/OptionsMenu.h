#pragma once
// The options screen ("Menus/OptionsMenu.wnd"): display, detail, sound, control, replay-camera and
// game settings. It is not on the shell's screen stack: the shell keeps one options layout, and the
// main menu or the in-game quit menu runs its Init, shows it and brings it forward. Changes wait in
// a list of pending settings and reach the settings store only on Accept; Back discards them. Keys
// given on the command line are never written. A changed key that takes effect only at start-up
// asks for a restart. Init lets the page builder (OptionsPages.h) arrange the layout into tabbed
// pages; a layout without the windows the pages need stays one screen, its custom detail controls
// in a window of their own. Every window of the layout is optional. Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/Menus/MainMenu.h"

#include <vector>

class WindowLayout;

constexpr const char* OptionsMenuLayoutFile = "Menus/OptionsMenu.wnd";

// One change waiting for Accept: a value for the key, or (reset) the key back to its default.
struct PendingSetting {
    AsciiString key;
    AsciiString value;
    bool reset = false;
};

// Records a change: a key already waiting gets the new value and reset flag in place, a new key is
// appended. A key the store has from the command line is ignored.
void setPendingSetting(const AsciiString& key, const AsciiString& value, bool reset);
// setPendingSetting with "yes" or "no".
void setPendingBool(const AsciiString& key, bool on);
// The changes waiting (empty once written or discarded).
const std::vector<PendingSetting>& pendingSettings();

// Writes the pending changes into the store (values set, reset keys back to their defaults), saves
// it, applies the edge-scroll flag and the detail level's effects again, and asks for a restart when
// a written key takes effect only at start-up and now differs from its start value (a Yes/No box in
// the shell, an Ok box during a game). True when a restart is needed.
bool applyPendingSettings();

// Closes the screen: the options layout goes, the main menu's hidden windows and the quit menu the
// screen was opened from show again.
void closeOptionsScreen();

// The display modes of the last accepted mode change, and whether it changed the mode.
struct OptionsModeChange {
    MainMenuDisplayMode previous;
    MainMenuDisplayMode current;
    bool changed = false;
};
const OptionsModeChange& optionsModeChange();

// The retaliation check box for a layout that lacks it: the base game creates one like the
// alternate-mouse box, one spacing below the lowest check box of its column, when it fits; the
// expansion leaves it out (none).
GameWindow* createRetaliationCheckBox(GameWindow* alternateMouse, bool expansionBuild);

// A mode's list text: "%d x %d", with the aspect label in brackets when there is one.
UnicodeString displayModeText(int32_t width, int32_t height);

void OptionsMenuInit(WindowLayout* layout, void* userData);
void OptionsMenuUpdate(WindowLayout* layout, void* userData);
void OptionsMenuShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType OptionsMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType OptionsMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
