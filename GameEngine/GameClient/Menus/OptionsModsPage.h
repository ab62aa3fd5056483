#pragma once
// The options screen's mods page: the mods found in the user's mods folder together with those
// "Mods.Active" names, each switched on or off and moved up or down; Accept writes the names of the
// switched-on mods in list order (first = highest priority) into "Mods.Active". The mods are
// mounted at program start, so a change takes effect at the next start. With "-mod" the page shows
// exactly those mods, locked, and records nothing. Also the display text of a game's mods list for
// the other screens. Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>
#include <functional>

// Where the page goes: positions relative to `parent`, and the templates its windows copy.
struct ModsPageLayout {
    GameWindow* parent = nullptr;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    int32_t gap = 2, rowHeight = 20, headerHeight = 20;
    const GameWindow* checkTemplate = nullptr;
    const GameWindow* labelTemplate = nullptr;
    const GameWindow* headerTemplate = nullptr;
    const GameWindow* buttonTemplate = nullptr;
};
// Puts a window on the page with its font kind (0 button, 1 header, 2 label or check box).
using ModsPageRegister = std::function<void(GameWindow* window, int32_t fontKind)>;
// Records one change for Accept (the options screen's setPendingSetting).
using ModsPageRecorder = void (*)(const AsciiString& key, const AsciiString& value, bool reset);

// Builds the list (from the command line's mods, else the active names paired with the mods
// folder's) and the page's windows.
void buildModsPage(const ModsPageLayout& layout, const ModsPageRegister& registerWindow);
// Shows the list in the rows.
void refreshModsPage();
// 0: not a control of the page; 1: handled; 2: the page's Back.
int32_t handleModsPageButton(const GameWindow* control);
// Records "Mods.Active" when the list's text differs from the one it was built from (a reset when
// no mod is on); nothing with "-mod".
void recordModsChange(ModsPageRecorder record);
// "ORV:ModsSummary" with the number of mods listed and the number switched on.
UnicodeString modsSummaryText();
// Forgets the list and the windows.
void resetModsPage();

// A mods list for the player: the names with their versions (a long list cut with the number left
// out), or "ORV:ModsNoneShort" when there is none.
UnicodeString modsDisplayText(const AsciiString& list);
// A mod.txt text (UTF-8) as the page shows it.
UnicodeString modText(const AsciiString& utf8);
// The description the page shows for a mod: its description, then, when it names one, a line with
// "ORV:ModsAuthor" and the author (an argument, never a format).
UnicodeString modDescriptionText(const AsciiString& description, const AsciiString& author);
