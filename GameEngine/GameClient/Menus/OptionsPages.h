#pragma once
// The options screen's pages: once per opening the page builder turns the layout's one screen of
// controls into six tabbed pages (display, details, sound, controls, game, effects) plus the mods
// page and an about page, moving the layout's controls and adding the option rows, headers and
// notes. Exactly one page shows while the pages are built. Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>
#include <vector>

// Builds the pages below the screen's parent; false (and no pages) when a window the pages need is
// missing, or a tab cannot be made.
bool buildOptionsPages(GameWindow* parent);
bool optionsPagesBuilt();
// Shows page 0..7 (6 the mods page, 7 the about page); nothing when the pages are not built.
void showOptionsPage(int32_t page);
int32_t currentOptionsPage();
// The windows shown with page 0..7, or with every page (8: the tabs and the screen's buttons).
const std::vector<GameWindow*>& optionsPageWindows(int32_t list);
// Fits the fonts of one page again (after its texts changed): each kind of window (buttons, headers
// 14 points, labels and controls 12, notes 10, scaled for the screen; buttons like Accept's)
// shrinks until its texts fit, a window that still does not fit down to 70 %.
void refitPageFonts(int32_t page);
// True when the control is one of the pages' own (a tab, the mods and about buttons, the effect
// list button, a mods page control): the screen does nothing more with the click.
bool handleOptionsPageButton(const GameWindow* control);
// Hands the pages' changes to `record` for Accept: the mods page's, the removed effect list, then
// every changed option row.
void recordOptionRows(void (*record)(const AsciiString& key, const AsciiString& value, bool reset));
// Forgets the pages, the rows and the mods page.
void resetOptionsPages();
