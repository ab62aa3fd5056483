/*
 * Gives the function lexicon two tables of device-specific callbacks, one for window draws and one
 * for layout inits, so that a window or layout can refer to a function by its name. The
 * constructor builds both tables from fixed name lists and then binds functions to the draw names.
 * A later call to init runs the base class's init and loads the two tables under their table
 * indices. Lookups by index go through ownedTable, which answers for these two indices and leaves
 * other indices to the base class.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DFunctionLexicon.h"

#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGadgetDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindow.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DHudDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DShellMenuDraws.h"

#include <utility>

namespace {

// Names of the draw table, 46 in all, each with one bind call in the constructor. A new draw
// therefore needs two edits: its name here and its function there. The order need not match the
// order of the binds, because bind is given a name and no position: Y3DNoDraw stands next to last
// here but is bound third. The closing nullptr marks the end of the list, so new names go before
// it.
const char* const DeviceDrawNames[] = {"GameWinDefaultDraw",
                                       "Y3DGameWinDefaultDraw",
                                       "Y3DGadgetPushButtonDraw",
                                       "Y3DGadgetPushButtonImageDraw",
                                       "Y3DGadgetCheckBoxDraw",
                                       "Y3DGadgetCheckBoxImageDraw",
                                       "Y3DGadgetRadioButtonDraw",
                                       "Y3DGadgetRadioButtonImageDraw",
                                       "Y3DGadgetTabControlDraw",
                                       "Y3DGadgetTabControlImageDraw",
                                       "Y3DGadgetListBoxDraw",
                                       "Y3DGadgetListBoxImageDraw",
                                       "Y3DGadgetComboBoxDraw",
                                       "Y3DGadgetComboBoxImageDraw",
                                       "Y3DGadgetHorizontalSliderDraw",
                                       "Y3DGadgetHorizontalSliderImageDraw",
                                       "Y3DGadgetVerticalSliderDraw",
                                       "Y3DGadgetVerticalSliderImageDraw",
                                       "Y3DGadgetProgressBarDraw",
                                       "Y3DGadgetProgressBarImageDraw",
                                       "Y3DGadgetStaticTextDraw",
                                       "Y3DGadgetStaticTextImageDraw",
                                       "Y3DGadgetTextEntryDraw",
                                       "Y3DGadgetTextEntryImageDraw",
                                       "Y3DLeftHUDDraw",
                                       "Y3DCameoMovieDraw",
                                       "Y3DRightHUDDraw",
                                       "Y3DPowerDraw",
                                       "Y3DMainMenuDraw",
                                       "Y3DMainMenuFourDraw",
                                       "Y3DMetalBarMenuDraw",
                                       "Y3DCreditsMenuDraw",
                                       "Y3DClockDraw",
                                       "Y3DMainMenuMapBorder",
                                       "Y3DMainMenuButtonDropShadowDraw",
                                       "Y3DMainMenuRandomTextDraw",
                                       "Y3DThinBorderDraw",
                                       "Y3DShellMenuSchemeDraw",
                                       "Y3DCommandBarBackgroundDraw",
                                       "Y3DCommandBarTopDraw",
                                       "Y3DCommandBarGenExpDraw",
                                       "Y3DCommandBarHelpPopupDraw",
                                       "Y3DCommandBarGridDraw",
                                       "Y3DCommandBarForegroundDraw",
                                       "Y3DNoDraw",
                                       "Y3DDrawMapPreview",
                                       nullptr};

// Same form as the draw names: one name, then the nullptr that ends the list.
const char* const DeviceLayoutInitNames[] = {"Y3DMainMenuInit", nullptr};

} // namespace

// Both tables are filled in the initializer list, so the names are already in place when the first
// bind in the body runs. Binding belongs to construction and loading to init, so the functions are
// attached before loadTable sees the tables.
Y3DFunctionLexicon::Y3DFunctionLexicon()
    : m_deviceDrawTable(makeTable(DeviceDrawNames)), m_deviceLayoutInitTable(makeTable(DeviceLayoutInitNames))
{
    // The plain name and the Y3D name on the next line are separate entries with separate
    // functions; binding one does not cover the other.
    bind(TABLE_GAME_WIN_DEVICEDRAW, "GameWinDefaultDraw", GameWinDefaultDraw);
    bind(TABLE_GAME_WIN_DEVICEDRAW, "Y3DGameWinDefaultDraw", Y3DGameWinDefaultDraw);
    bind(TABLE_GAME_WIN_DEVICEDRAW, "Y3DNoDraw", Y3DNoDraw);
    bind(TABLE_GAME_WIN_DEVICEDRAW, "Y3DShellMenuSchemeDraw", Y3DShellMenuSchemeDraw);
    bind(TABLE_GAME_WIN_DEVICEDRAW, "Y3DCreditsMenuDraw", Y3DCreditsMenuDraw);
    // The pair type turns each function into a WindowDrawCallback, so a draw with an unsuitable
    // signature fails to compile here. The array lives only until the constructor returns, but the
    // names are string literals and stay valid for the whole run.
    const std::pair<const char*, WindowDrawCallback> shellDraws[] = {
        {"Y3DClockDraw", Y3DClockDraw},
        {"Y3DMainMenuDraw", Y3DMainMenuDraw},
        {"Y3DMainMenuFourDraw", Y3DMainMenuFourDraw},
        {"Y3DMainMenuMapBorder", Y3DMainMenuMapBorder},
        {"Y3DMainMenuButtonDropShadowDraw", Y3DMainMenuButtonDropShadowDraw},
        {"Y3DMainMenuRandomTextDraw", Y3DMainMenuRandomTextDraw},
        {"Y3DMetalBarMenuDraw", Y3DMetalBarMenuDraw},
        {"Y3DThinBorderDraw", Y3DThinBorderDraw},
    };
    // Eight binds come from this loop; with the five above and the 33 below they make up the 46
    // names of the draw table.
    for (const auto& [name, draw] : shellDraws)
        bind(TABLE_GAME_WIN_DEVICEDRAW, name, draw);
    // Holds more than gadgets: the power, command bar, cameo, HUD and map preview draws are bound
    // from this list too.
    const std::pair<const char*, WindowDrawCallback> gadgetDraws[] = {
        {"Y3DGadgetPushButtonDraw", Y3DGadgetPushButtonDraw},
        {"Y3DGadgetPushButtonImageDraw", Y3DGadgetPushButtonImageDraw},
        {"Y3DGadgetCheckBoxDraw", Y3DGadgetCheckBoxDraw},
        {"Y3DGadgetCheckBoxImageDraw", Y3DGadgetCheckBoxImageDraw},
        {"Y3DGadgetRadioButtonDraw", Y3DGadgetRadioButtonDraw},
        {"Y3DGadgetRadioButtonImageDraw", Y3DGadgetRadioButtonImageDraw},
        {"Y3DGadgetTabControlDraw", Y3DGadgetTabControlDraw},
        {"Y3DGadgetTabControlImageDraw", Y3DGadgetTabControlImageDraw},
        {"Y3DGadgetListBoxDraw", Y3DGadgetListBoxDraw},
        {"Y3DGadgetListBoxImageDraw", Y3DGadgetListBoxImageDraw},
        {"Y3DGadgetComboBoxDraw", Y3DGadgetComboBoxDraw},
        {"Y3DGadgetComboBoxImageDraw", Y3DGadgetComboBoxImageDraw},
        {"Y3DGadgetHorizontalSliderDraw", Y3DGadgetHorizontalSliderDraw},
        {"Y3DGadgetHorizontalSliderImageDraw", Y3DGadgetHorizontalSliderImageDraw},
        {"Y3DGadgetVerticalSliderDraw", Y3DGadgetHorizontalSliderDraw},
        {"Y3DGadgetVerticalSliderImageDraw", Y3DGadgetVerticalSliderImageDraw},
        {"Y3DGadgetProgressBarDraw", Y3DGadgetProgressBarDraw},
        {"Y3DGadgetProgressBarImageDraw", Y3DGadgetProgressBarImageDraw},
        {"Y3DGadgetStaticTextDraw", Y3DGadgetStaticTextDraw},
        {"Y3DGadgetStaticTextImageDraw", Y3DGadgetStaticTextImageDraw},
        {"Y3DGadgetTextEntryDraw", Y3DGadgetTextEntryDraw},
        {"Y3DGadgetTextEntryImageDraw", Y3DGadgetTextEntryImageDraw},
        {"Y3DPowerDraw", Y3DPowerDraw},
        {"Y3DCommandBarBackgroundDraw", Y3DCommandBarBackgroundDraw},
        {"Y3DCommandBarForegroundDraw", Y3DCommandBarForegroundDraw},
        {"Y3DCommandBarGridDraw", Y3DCommandBarGridDraw},
        {"Y3DCommandBarGenExpDraw", Y3DCommandBarGenExpDraw},
        {"Y3DCommandBarHelpPopupDraw", Y3DCommandBarHelpPopupDraw},
        {"Y3DCommandBarTopDraw", Y3DCommandBarTopDraw},
        {"Y3DCameoMovieDraw", Y3DCameoMovieDraw},
        {"Y3DLeftHUDDraw", Y3DLeftHUDDraw},
        {"Y3DRightHUDDraw", Y3DRightHUDDraw},
        {"Y3DDrawMapPreview", Y3DDrawMapPreview},
    };
    for (const auto& [name, draw] : gadgetDraws)
        bind(TABLE_GAME_WIN_DEVICEDRAW, name, draw);
}

// Maps a table index to the table this class holds for it. The result points at the member vector
// itself, not a copy, so changes made through it reach the lexicon, and it must not be used after
// the lexicon is destroyed.
std::vector<FunctionLexicon::TableEntry>* Y3DFunctionLexicon::ownedTable(int32_t index)
{
    // These pairs of index and table must agree with those passed to loadTable in init; a new
    // device table needs a case here as well as a load there.
    switch (index) {
    case TABLE_GAME_WIN_DEVICEDRAW: return &m_deviceDrawTable;
    case TABLE_WIN_LAYOUT_DEVICEINIT: return &m_deviceLayoutInitTable;
    // The base class qualifier is needed: an unqualified call would enter this same function again
    // and never end.
    default: return FunctionLexicon::ownedTable(index);
    }
}

// Relies on the constructor having built and bound the tables; nothing is named or bound here.
void Y3DFunctionLexicon::init()
{
    FunctionLexicon::init();
    // The device tables are handed over only after the base init has finished. Each is passed by
    // address with the index that ownedTable answers for it, so a lookup by that index reaches the
    // same vector.
    loadTable(&m_deviceDrawTable, TABLE_GAME_WIN_DEVICEDRAW);
    loadTable(&m_deviceLayoutInitTable, TABLE_WIN_LAYOUT_DEVICEINIT);
}
