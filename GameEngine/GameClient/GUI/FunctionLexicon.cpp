/*
 * Holds the rows behind the callback names that layouts may use and answers look-ups by name key.
 * The constructor builds the tables from the name arrays and binds the first functions by
 * comparing text, while the slots in m_tables are still empty. init then writes the keys and puts
 * a pointer to each table in its slot. From there the find methods walk a slot's rows up to the
 * row without a name. Binding works before and after init, but a look-up finds nothing in a table
 * until it is installed.
 */
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"

#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/IMEManager.h"

#include <cstring>

namespace {

// A name must be listed here before it can be bound: bindFunction fills existing rows and never
// adds one. The closing nullptr is what stops makeTable, so new names go before it.
const char* const SystemNames[] = {"PassSelectedButtonsToParentSystem",
                                   "PassMessagesToParentSystem",
                                   "GameWinDefaultSystem",
                                   "GadgetPushButtonSystem",
                                   "GadgetCheckBoxSystem",
                                   "GadgetRadioButtonSystem",
                                   "GadgetTabControlSystem",
                                   "GadgetListBoxSystem",
                                   "GadgetComboBoxSystem",
                                   "GadgetHorizontalSliderSystem",
                                   "GadgetVerticalSliderSystem",
                                   "GadgetProgressBarSystem",
                                   "GadgetStaticTextSystem",
                                   "GadgetTextEntrySystem",
                                   "MessageBoxSystem",
                                   "QuitMessageBoxSystem",
                                   "ExtendedMessageBoxSystem",
                                   "MOTDSystem",
                                   "MainMenuSystem",
                                   "OptionsMenuSystem",
                                   "SinglePlayerMenuSystem",
                                   "QuitMenuSystem",
                                   "MapSelectMenuSystem",
                                   "ReplayMenuSystem",
                                   "CreditsMenuSystem",
                                   "LanLobbyMenuSystem",
                                   "LanGameOptionsMenuSystem",
                                   "LanMapSelectMenuSystem",
                                   "SkirmishGameOptionsMenuSystem",
                                   "SkirmishMapSelectMenuSystem",
                                   "ChallengeMenuSystem",
                                   "SaveLoadMenuSystem",
                                   "PopupCommunicatorSystem",
                                   "PopupReplaySystem",
                                   "KeyboardOptionsMenuSystem",
                                   "NetworkDirectConnectSystem",
                                   "InGamePopupMessageSystem",
                                   "ControlBarSystem",
                                   "ControlBarObserverSystem",
                                   "IMECandidateWindowSystem",
                                   "ReplayControlSystem",
                                   "InGameChatSystem",
                                   "DisconnectControlSystem",
                                   "DiplomacySystem",
                                   "ValdorsExpPointsSystem",
                                   "DifficultySelectSystem",
                                   "IdleWorkerSystem",
                                   "GameInfoWindowSystem",
                                   "ScoreScreenSystem",
                                   nullptr};

// Rows are not paired across tables, so an input name needs no system partner: LeftHUDInput has
// none, and GadgetProgressBarSystem has no input row.
const char* const InputNames[] = {"GameWinDefaultInput",
                                  "GameWinBlockInput",
                                  "GadgetPushButtonInput",
                                  "GadgetCheckBoxInput",
                                  "GadgetRadioButtonInput",
                                  "GadgetTabControlInput",
                                  "GadgetListBoxInput",
                                  "GadgetListBoxMultiInput",
                                  "GadgetComboBoxInput",
                                  "GadgetHorizontalSliderInput",
                                  "GadgetVerticalSliderInput",
                                  "GadgetStaticTextInput",
                                  "GadgetTextEntryInput",
                                  "MainMenuInput",
                                  "MapSelectMenuInput",
                                  "OptionsMenuInput",
                                  "SinglePlayerMenuInput",
                                  "LanLobbyMenuInput",
                                  "ReplayMenuInput",
                                  "CreditsMenuInput",
                                  "KeyboardOptionsMenuInput",
                                  "PopupCommunicatorInput",
                                  "LanGameOptionsMenuInput",
                                  "LanMapSelectMenuInput",
                                  "SkirmishGameOptionsMenuInput",
                                  "SkirmishMapSelectMenuInput",
                                  "ChallengeMenuInput",
                                  "NetworkDirectConnectInput",
                                  "InGamePopupMessageInput",
                                  "ControlBarInput",
                                  "ReplayControlInput",
                                  "InGameChatInput",
                                  "DisconnectControlInput",
                                  "DiplomacyInput",
                                  "LeftHUDInput",
                                  "ScoreScreenInput",
                                  "SaveLoadMenuInput",
                                  "BeaconWindowInput",
                                  "DifficultySelectInput",
                                  "PopupReplayInput",
                                  "ValdorsExpPointsInput",
                                  "IMECandidateWindowInput",
                                  nullptr};

// makeTable turns this single name into two rows, the named one and the end row; rowCount answers
// 1 once the table is installed.
const char* const TooltipNames[] = {"GameWinDefaultTooltip", nullptr};

const char* const DrawNames[] = {"IMECandidateMainDraw", "IMECandidateTextAreaDraw", nullptr};

// Two init rows, SaveLoadMenuInit and SaveLoadMenuFullScreenInit, stand against a single
// SaveLoadMenu row in each of the update and shutdown tables.
const char* const LayoutInitNames[] = {"MainMenuInit",
                                       "OptionsMenuInit",
                                       "SaveLoadMenuInit",
                                       "SaveLoadMenuFullScreenInit",
                                       "PopupCommunicatorInit",
                                       "KeyboardOptionsMenuInit",
                                       "SinglePlayerMenuInit",
                                       "MapSelectMenuInit",
                                       "LanLobbyMenuInit",
                                       "ReplayMenuInit",
                                       "CreditsMenuInit",
                                       "LanGameOptionsMenuInit",
                                       "LanMapSelectMenuInit",
                                       "SkirmishGameOptionsMenuInit",
                                       "SkirmishMapSelectMenuInit",
                                       "ChallengeMenuInit",
                                       "ZarnBuddyOverlayInit",
                                       "NetworkDirectConnectInit",
                                       "InGamePopupMessageInit",
                                       "GameInfoWindowInit",
                                       "ScoreScreenInit",
                                       "DifficultySelectInit",
                                       "PopupReplayInit",
                                       nullptr};

// Some layouts with an init row have none here, so binding PopupCommunicatorUpdate, for example,
// would answer false.
const char* const LayoutUpdateNames[] = {"MainMenuUpdate",
                                         "OptionsMenuUpdate",
                                         "SinglePlayerMenuUpdate",
                                         "MapSelectMenuUpdate",
                                         "LanLobbyMenuUpdate",
                                         "ReplayMenuUpdate",
                                         "SaveLoadMenuUpdate",
                                         "CreditsMenuUpdate",
                                         "LanGameOptionsMenuUpdate",
                                         "LanMapSelectMenuUpdate",
                                         "SkirmishGameOptionsMenuUpdate",
                                         "SkirmishMapSelectMenuUpdate",
                                         "ChallengeMenuUpdate",
                                         "ZarnBuddyOverlayUpdate",
                                         "NetworkDirectConnectUpdate",
                                         "ScoreScreenUpdate",
                                         "PopupReplayUpdate",
                                         nullptr};

// Each layout with an update row has a shutdown row too; PopupCommunicator and KeyboardOptionsMenu
// have a shutdown row but no update row.
const char* const LayoutShutdownNames[] = {"MainMenuShutdown",
                                           "OptionsMenuShutdown",
                                           "SaveLoadMenuShutdown",
                                           "PopupCommunicatorShutdown",
                                           "KeyboardOptionsMenuShutdown",
                                           "SinglePlayerMenuShutdown",
                                           "MapSelectMenuShutdown",
                                           "LanLobbyMenuShutdown",
                                           "ReplayMenuShutdown",
                                           "CreditsMenuShutdown",
                                           "LanGameOptionsMenuShutdown",
                                           "LanMapSelectMenuShutdown",
                                           "SkirmishGameOptionsMenuShutdown",
                                           "SkirmishMapSelectMenuShutdown",
                                           "ChallengeMenuShutdown",
                                           "ZarnBuddyOverlayShutdown",
                                           "NetworkDirectConnectShutdown",
                                           "ScoreScreenShutdown",
                                           "PopupReplayShutdown",
                                           nullptr};

} // namespace

// The tables must be complete before the body runs, since bind only fills rows it can find.
// m_tables starts with null slots, so the binds here reach their tables through ownedTable. That
// method is virtual, but a call made during this constructor runs this class's version, even when
// a derived lexicon is being built.
FunctionLexicon::FunctionLexicon()
    : m_systemTable(makeTable(SystemNames)), m_inputTable(makeTable(InputNames)),
      m_tooltipTable(makeTable(TooltipNames)), m_drawTable(makeTable(DrawNames)),
      m_layoutInitTable(makeTable(LayoutInitNames)), m_layoutUpdateTable(makeTable(LayoutUpdateNames)),
      m_layoutShutdownTable(makeTable(LayoutShutdownNames))
{
    // The window system's own callbacks (with the gadgets' and the input method's); every other row is
    // bound by its owner.
    bind(TABLE_GAME_WIN_SYSTEM, "PassSelectedButtonsToParentSystem", PassSelectedButtonsToParentSystem);
    // The text has to match the listed name exactly, capitals included; otherwise bind returns
    // false and the row stays unbound.
    bind(TABLE_GAME_WIN_SYSTEM, "PassMessagesToParentSystem", PassMessagesToParentSystem);
    bind(TABLE_GAME_WIN_SYSTEM, "GameWinDefaultSystem", GameWinDefaultSystem);
    bind(TABLE_GAME_WIN_INPUT, "GameWinDefaultInput", GameWinDefaultInput);
    bind(TABLE_GAME_WIN_INPUT, "GameWinBlockInput", GameWinBlockInput);
    bind(TABLE_GAME_WIN_TOOLTIP, "GameWinDefaultTooltip", GameWinDefaultTooltip);
    // Binds through the same route on this object, so it also relies on the tables being built
    // already.
    bindGadgetFunctions(*this);
    bindIMEFunctions(*this);
}

// Static, so the initialiser list can call it before the object is complete. Each row keeps the
// array's pointer, not a copy of the text, so the names must outlive the lexicon; string literals
// do. DrawNames, with two names, gives three rows.
std::vector<FunctionLexicon::TableEntry> FunctionLexicon::makeTable(const char* const* names)
{
    std::vector<TableEntry> table;
    for (const char* const* name = names; *name != nullptr; ++name)
        table.push_back(TableEntry{NAMEKEY_INVALID, *name, nullptr});
    // The default row has a null name, the one mark that stops rowCount and searchTable, which are
    // given no size. It must stay last.
    table.push_back(TableEntry{});
    return table;
}

// The order of the calls is free, since each writes its own slot. Slots 3 and 6 are not touched,
// so a table installed there stays in place through this method.
void FunctionLexicon::init()
{
    loadTable(&m_drawTable, TABLE_GAME_WIN_DRAW);
    loadTable(&m_systemTable, TABLE_GAME_WIN_SYSTEM);
    loadTable(&m_inputTable, TABLE_GAME_WIN_INPUT);
    loadTable(&m_tooltipTable, TABLE_GAME_WIN_TOOLTIP);
    loadTable(&m_layoutInitTable, TABLE_WIN_LAYOUT_INIT);
    loadTable(&m_layoutUpdateTable, TABLE_WIN_LAYOUT_UPDATE);
    loadTable(&m_layoutShutdownTable, TABLE_WIN_LAYOUT_SHUTDOWN);
}

// Stores a pointer to the caller's vector, so the vector must live as long as the slot is in use,
// and a function bound later shows up through the slot at once. A null table or an index outside 0
// to 8 changes nothing.
void FunctionLexicon::loadTable(std::vector<TableEntry>* table, int32_t index)
{
    if (table == nullptr || index < 0 || index >= MAX_FUNCTION_TABLES)
        return;
    // Without a name key generator the rows keep the keys they have, at first NAMEKEY_INVALID, yet
    // the table is still installed. Binding by name works in that state, while findFunction
    // refuses that key. Running init again once the generator exists fills the keys in.
    if (TheNameKeyGenerator != nullptr)
        for (TableEntry& row : *table)
            if (row.name != nullptr)
                row.key = TheNameKeyGenerator->nameToKey(row.name);
    m_tables[static_cast<std::size_t>(index)] = table;
}

// Goes by the name's text rather than its key, so owners can bind before any key exists. A second
// call for the same name replaces the function, and a null function makes the row unbound again.
// The result tells whether the row exists.
bool FunctionLexicon::bindFunction(int32_t index, const char* name, Function function)
{
    if (index < 0 || index >= MAX_FUNCTION_TABLES || name == nullptr)
        return false;
    // An installed table comes before the owned one, so that binding changes the rows the look-ups
    // read.
    std::vector<TableEntry>* table = m_tables[static_cast<std::size_t>(index)];
    // Before init the tables are not installed yet: bind in the one this index will hold.
    if (table == nullptr)
        table = ownedTable(index);
    // Still null for a slot with neither an installed table nor an owned one, as 3 and 6 are in
    // this class until something fills them.
    if (table == nullptr)
        return false;
    // The walk covers the whole vector, end row included, so the null test must come before
    // strcmp, which needs a real string. The first match ends it.
    for (TableEntry& row : *table)
        if (row.name != nullptr && std::strcmp(row.name, name) == 0) {
            row.function = function;
            return true;
        }
    return false;
}

// The pairs here must agree with those in init. If they differed, a function bound early would
// land in rows that init installs under another index. A derived class can override this to offer
// tables for further slots.
std::vector<FunctionLexicon::TableEntry>* FunctionLexicon::ownedTable(int32_t index)
{
    switch (index) {
    case TABLE_GAME_WIN_SYSTEM: return &m_systemTable;
    case TABLE_GAME_WIN_INPUT: return &m_inputTable;
    case TABLE_GAME_WIN_TOOLTIP: return &m_tooltipTable;
    case TABLE_GAME_WIN_DRAW: return &m_drawTable;
    case TABLE_WIN_LAYOUT_INIT: return &m_layoutInitTable;
    case TABLE_WIN_LAYOUT_UPDATE: return &m_layoutUpdateTable;
    case TABLE_WIN_LAYOUT_SHUTDOWN: return &m_layoutShutdownTable;
    // Indexes 3 and 6 land here: this class has a slot for each but no rows of its own.
    default: return nullptr;
    }
}

// Reads the slot only and never asks ownedTable, so before init it returns null even for a table
// that already has bound rows. The pointer leads into the vector's own storage and comes without a
// length; readers stop at the null name.
const FunctionLexicon::TableEntry* FunctionLexicon::getTable(int32_t index) const
{
    if (index < 0 || index >= MAX_FUNCTION_TABLES)
        return nullptr;
    const std::vector<TableEntry>* table = m_tables[static_cast<std::size_t>(index)];
    return table != nullptr ? table->data() : nullptr;
}

// Walks the rows on each call. A bad index or an empty slot gives 0; the draw table gives 2 after
// init, its end row not counted.
int32_t FunctionLexicon::rowCount(int32_t index) const
{
    const TableEntry* table = getTable(index);
    int32_t count = 0;
    while (table != nullptr && table[count].name != nullptr)
        ++count;
    return count;
}

// needFunction decides what an unbound row means. When false, the first row with the key settles
// the result, even with a null function. When true, an unbound row is passed over and the search
// goes on. A null result can mean no such row or no bound function, and the caller cannot tell
// which.
FunctionLexicon::Function FunctionLexicon::searchTable(int32_t index, NameKeyType key, bool needFunction) const
{
    for (const TableEntry* row = getTable(index); row != nullptr && row->name != nullptr; ++row)
        if (row->key == key && (!needFunction || row->function != nullptr))
            return row->function;
    return nullptr;
}

// With a fixed index only that table counts: a system row's key asked for at index 1 does not
// reach the system table. With TABLE_ANY the lowest index that has a bound match wins.
FunctionLexicon::Function FunctionLexicon::findFunction(NameKeyType key, int32_t index) const
{
    // Rows that are not keyed yet hold NAMEKEY_INVALID too, so without this test such a key would
    // match the first of them and return an unrelated function.
    if (key == NAMEKEY_INVALID)
        return nullptr;
    if (index >= 0 && index < MAX_FUNCTION_TABLES)
        return searchTable(index, key, false);
    // An index such as -2 or 9 is neither a table nor the wildcard, and must not fall into the
    // full search.
    if (index != TABLE_ANY)
        return nullptr;
    for (int32_t i = 0; i < MAX_FUNCTION_TABLES; ++i)
        if (Function function = searchTable(i, key, true))
            return function;
    return nullptr;
}

// Without a fixed index the search stays within the two draw tables, so a callback from another
// table cannot come back as a draw function, as it could from findFunction's full scan.
FunctionLexicon::Function FunctionLexicon::findDrawFunction(NameKeyType key, int32_t index) const
{
    if (index != TABLE_ANY)
        return findFunction(key, index);
    // findFunction makes this check itself, but the calls below go straight to searchTable, which
    // does not.
    if (key == NAMEKEY_INVALID)
        return nullptr;
    // A device row that has the key but no function does not end the search; table 4 is still
    // asked. When both are bound, table 3 wins.
    if (Function function = searchTable(TABLE_GAME_WIN_DEVICEDRAW, key, true))
        return function;
    return searchTable(TABLE_GAME_WIN_DRAW, key, true);
}

// Follows the pattern of findDrawFunction, with slot 6 before slot 5. Passing an index, even 5,
// skips that preference and reads the one table.
FunctionLexicon::Function FunctionLexicon::findLayoutInitFunction(NameKeyType key, int32_t index) const
{
    if (index != TABLE_ANY)
        return findFunction(key, index);
    if (key == NAMEKEY_INVALID)
        return nullptr;
    if (Function function = searchTable(TABLE_WIN_LAYOUT_DEVICEINIT, key, true))
        return function;
    return searchTable(TABLE_WIN_LAYOUT_INIT, key, true);
}
