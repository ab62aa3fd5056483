/*
 * Drives the save and load screen in two variants: a full-screen one on the shell stack and a
 * popup over other windows. Both share one state record, which the Init functions fill with the
 * windows of the variant being shown, so Init must run before the system, input and update
 * handlers. The game state fills the list through a small adapter and hangs its own entry on each
 * save row; the handlers read the selected entry back. A load passes the mod and data checks,
 * which may park the file name until a message box is answered. Saves and deletes go through
 * confirm panels that disable the menu while they ask.
 */
#include "GameEngine/GameClient/Menus/SaveLoadMenu.h"

#include "GameEngine/GameClient/Menus/OptionsModsPage.h"

#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/Mods.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "GameEngine/GameClient/Menus/QuitMenu.h"
#include "GameEngine/GameClient/Menus/ReplayMenu.h"
#include "GameEngine/GameClient/Menus/ScoreScreen.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "Platform/Os/NativeFiles.h"

#include <string>

namespace {

constexpr const char* SaveLoadFadeGroup = "SaveLoadMenuFade";
// Counted in updates: the first update takes 2 down to 1, the second finds 1 and starts the fade.
constexpr int32_t SaveLoadFadeCountdown = 2;
// A pending load's file name keeps at most this many bytes.
constexpr std::size_t MaxPendingFileBytes = 259;

// The list box as the game state fills it; each save row's data is the game state's entry.
class ListBoxSaveList final : public SaveListBox {
public:
    explicit ListBoxSaveList(GameWindow* listBox) : m_listBox(listBox) {}
    void clear() override { listBoxClear(m_listBox); }
    int32_t addText(const UnicodeString& text, uint32_t color, int32_t row, int32_t column) override
    {
        return listBoxAddText(m_listBox, text, color, row, column, row >= 0);
    }
    void setRowData(int32_t row, const SaveGameEntry* entry) override
    {
        // The list box keeps an untyped, non-const pointer, hence the cast; saveOfRow hands it
        // back as const. Column 0 here must match the column saveOfRow reads.
        listBoxSetDataAt(m_listBox, const_cast<SaveGameEntry*>(entry), row, 0);
    }
    void select(int32_t row) override { listBoxSelect(m_listBox, row); }

private:
    // Borrowed: the adapter is made for one fill and must not outlive the list box.
    GameWindow* m_listBox;
};

// Shared by both variants and kept between showings, so whatever a new showing depends on has to
// be set again by its Init. The window pointers are borrowed, and one stays null when its layout
// has no such window; users check for that.
struct SaveLoadState {
    int32_t mode = SAVE_LOAD_MODE_LOAD_ONLY;
    bool isPopup = false;
    WindowLayout* layout = nullptr;
    GameWindow* parent = nullptr;
    GameWindow* buttonFrame = nullptr;
    GameWindow* list = nullptr;
    GameWindow* overwriteParent = nullptr;
    GameWindow* loadParent = nullptr;
    GameWindow* saveDescParent = nullptr;
    GameWindow* deleteParent = nullptr;
    GameWindow* entryDesc = nullptr;
    std::string prefix; // "SaveLoad.wnd:" or "PopupSaveLoad.wnd:"
    // A file name and not an entry pointer, since a refill of the list drops the entries while the
    // question is open. Empty means that no load waits for an answer.
    AsciiString pendingLoadFile;
    bool fadePending = false;
    int32_t fadeCountdown = 0;
    ScreenLeaving leaving;
};

// Built on first use, so no order of static initialisation matters.
SaveLoadState& saveLoad()
{
    static SaveLoadState state;
    return state;
}

// Window names carry their layout, so the same short name finds a different window per variant:
// "ButtonLoad" becomes "SaveLoad.wnd:ButtonLoad" or "PopupSaveLoad.wnd:ButtonLoad". The prefix
// must be set before the first call.
GameWindow* saveLoadWindow(const char* name, GameWindow* under)
{
    return findMenuWindow(under, (saveLoad().prefix + name).c_str());
}

// Compares ids and not window pointers, with the prefix of the variant on show, so one message
// handler serves both layouts.
bool isSaveLoadButton(WindowMsgData data1, const char* name)
{
    return controlWindowId(data1) == menuKey((saveLoad().prefix + name).c_str());
}

void showPanel(GameWindow* panel, bool shown)
{
    if (panel != nullptr)
        panel->hide(!shown);
}

// The list and the button frame take input again (or not, while a panel asks).
void enableSaveLoadMenu(bool enabled)
{
    SaveLoadState& state = saveLoad();
    if (state.list != nullptr)
        state.list->enable(enabled);
    if (state.buttonFrame != nullptr)
        state.buttonFrame->enable(enabled);
}

// Null when there is no list, no selection or no entry on the row. The result points at the game
// state's entry and is good only until the list is filled again; copy it before anything that may
// refill.
const SaveGameEntry* selectedSaveRow()
{
    SaveLoadState& state = saveLoad();
    return state.list != nullptr ? saveOfRow(state.list, listBoxSelection(state.list)) : nullptr;
}

// Only the save-and-load mode makes normal saves; any other mode gives a mission save.
int32_t newSaveKind()
{
    return saveLoad().mode == SAVE_LOAD_MODE_SAVE_AND_LOAD ? SAVE_FILE_TYPE_NORMAL : SAVE_FILE_TYPE_MISSION;
}

void fillSaveLoadList()
{
    SaveLoadState& state = saveLoad();
    if (TheGameState == nullptr || state.list == nullptr)
        return;
    // The adapter lives on the stack for this one call. Filling can move the selection, so callers
    // refresh the buttons afterwards.
    ListBoxSaveList rows(state.list);
    TheGameState->fillSaveList(&rows, state.mode);
}

void updateSaveLoadButtons()
{
    SaveLoadState& state = saveLoad();
    // Load and delete need a row with a save. Save depends on the mode alone, because a row
    // without an entry is how a new save is started.
    const bool hasSave = selectedSaveRow() != nullptr;
    if (GameWindow* save = saveLoadWindow("ButtonSave", state.parent))
        save->enable(state.mode != SAVE_LOAD_MODE_LOAD_ONLY);
    if (GameWindow* load = saveLoadWindow("ButtonLoad", state.parent))
        load->enable(hasSave);
    if (GameWindow* remove = saveLoadWindow("ButtonDelete", state.parent))
        remove->enable(hasSave);
}

// A panel's confirm or cancel: the panel hides, the menu takes input again.
void closeSaveLoadPanel(GameWindow* panel)
{
    showPanel(panel, false);
    enableSaveLoadMenu(true);
    // Refreshed last: a confirmed delete has refilled the list by now, so the selection may differ
    // from the one the panel was opened for.
    updateSaveLoadButtons();
}

void hideSaveLoadPopup()
{
    SaveLoadState& state = saveLoad();
    if (state.layout != nullptr)
        state.layout->setHidden(true);
    // A hidden popup must not keep the windows below it from their input.
    if (TheWindowManager != nullptr && state.parent != nullptr)
        TheWindowManager->unsetModal(state.parent);
}

void closeSaveLoadMenu()
{
    // The popup is only hidden, not destroyed, and its next showing runs Init again. The
    // full-screen variant sets the whole shell aside, unlike the Back button, which pops just this
    // screen.
    if (saveLoad().isPopup)
        hideSaveLoadPopup();
    else if (TheShell != nullptr)
        TheShell->setAsideShell();
}

bool isLoadingFromShell()
{
    return TheShell != nullptr && TheShell->isShellActive();
}

void loadSaveGameNow(const SaveGameEntry& save)
{
    // The screen closes only once the load goes ahead: a warning answered No leaves it as it was.
    const bool fromShell = isLoadingFromShell();
    // The shell was asked before this call because closing the full-screen variant sets the shell
    // aside, which could change the answer and pick the wrong branch below.
    closeSaveLoadMenu();
    if (fromShell) {
        if (TheTransitionHandler != nullptr) {
            TheTransitionHandler->stopGroup(AsciiString("MainMenuLoadReplayMenu"), false);
            TheTransitionHandler->stopGroup(AsciiString("MainMenuLoadReplayMenuBack"), false);
        }
        // Coming from the shell, a single player game is prepared before the save is read into it.
        // Inside a running game the quit menu is torn down instead.
        if (TheGameLogic != nullptr)
            TheGameLogic->prepareNewGame(GAME_SINGLE_PLAYER, 1, 0);
    } else {
        destroyQuitMenu();
    }
    if (TheGameState == nullptr)
        return;
    const SaveCode code = TheGameState->loadGame(save);
    if (code == SAVE_CODE_OK) {
        logFormat(LogCategory::Client, LogLevel::Info, "save/load: %s loaded", save.fileName.str());
        return;
    }
    logFormat(LogCategory::Client, LogLevel::Error, "save/load: %s did not load (save code %d)", save.fileName.str(),
              static_cast<int>(code));
    // A failed load may stop half way, so the way back is in order: end a game if one is on, reset
    // the engine, then bring the shell back.
    if (TheGameLogic != nullptr && TheGameLogic->getGameMode() != GAME_NONE)
        TheGameLogic->endGame(false);
    if (TheGameEngine != nullptr)
        TheGameEngine->reset();
    if (TheShell != nullptr)
        TheShell->bringBackShell(true);
}

// The Yes answer of either warning. An empty pending name makes it do nothing, so a second call
// cannot load twice.
void onLoadDespiteWarning()
{
    SaveLoadState& state = saveLoad();
    if (state.pendingLoadFile.isEmpty() || TheGameState == nullptr)
        return;
    SaveGameEntry save;
    save.fileName = state.pendingLoadFile;
    state.pendingLoadFile.clear();
    try {
        // The entry is rebuilt from the file name alone; its details are read from disk again, as
        // the listed entry may be gone.
        TheGameState->readSaveGameInfo(TheGameState->savePath(save.fileName), &save.info);
    } catch (...) {
        // Gone or damaged since it was listed: the load itself reports it.
    }
    // Goes straight to the load: passing through checkAndLoadSave again would raise the same
    // warning without end.
    loadSaveGameNow(save);
}

void onSkipLoadWarning()
{
    saveLoad().pendingLoadFile.clear();
}

void askBeforeLoading(const SaveGameEntry& save, const char* titleLabel, const UnicodeString& message)
{
    std::string file(save.fileName.str());
    if (file.size() > MaxPendingFileBytes)
        file.resize(MaxPendingFileBytes);
    saveLoad().pendingLoadFile = AsciiString(file.c_str());
    if (GameWindow* box = showYesNoMessageBox(menuText(titleLabel), message, onLoadDespiteWarning, onSkipLoadWarning))
        fitMessageBoxToText(box);
}

// Asks at most one question. The mod lists are compared first, and a Yes there loads without the
// data check being reached.
void checkAndLoadSave(const SaveGameEntry& save)
{
    const AsciiString mounted =
        TheArchiveFileSystem != nullptr ? TheArchiveFileSystem->mountedModList() : AsciiString();
    if (!modListsMatch(mounted.str(), save.info.modTag.str())) {
        // The text comes from the string files: only ever a checked format of two texts.
        const UnicodeString message = UnicodeString().format(
            menuText("ORV:SaveMods"), modsDisplayText(save.info.modTag), modsDisplayText(mounted));
        askBeforeLoading(save, "ORV:SaveModsTitle", message);
        return;
    }
    const uint32_t dataCRC = TheWritableGlobalData != nullptr ? TheWritableGlobalData->getGameDataCRC() : 0;
    // A stored CRC of 0 counts as unknown and never warns. With a running CRC of 7, a save holding
    // 7 or 0 loads at once and one holding 5 asks first. Without global data the running value is
    // 0, so any non-zero save asks.
    if (save.info.gameDataCRC != 0 && save.info.gameDataCRC != dataCRC) {
        askBeforeLoading(save, "ORV:SaveDataTitle", menuText("ORV:SaveData"));
        return;
    }
    loadSaveGameNow(save);
}

void loadSelectedSave()
{
    const SaveGameEntry* selected = selectedSaveRow();
    if (selected == nullptr)
        return;
    // From the shell the checks start right away. In a running game the load panel asks first, and
    // its confirm button runs the same checks.
    if (isLoadingFromShell()) {
        // A refill of the list drops its entries: the load works on a copy.
        checkAndLoadSave(SaveGameEntry(*selected));
        return;
    }
    enableSaveLoadMenu(false);
    showPanel(saveLoad().loadParent, true);
}

// A null row means a new save and passes an empty file name. A row passed in should be the
// caller's copy, as both callers do, not an entry still owned by the list.
void saveIntoRow(const SaveGameEntry* row, const UnicodeString& description)
{
    const AsciiString file = row != nullptr ? row->fileName : AsciiString();
    const int32_t kind = newSaveKind();
    closeSaveLoadMenu();
    if (TheGameState != nullptr)
        TheGameState->saveGame(file, description, kind);
}

void deleteSelectedSave()
{
    if (const SaveGameEntry* save = selectedSaveRow(); save != nullptr && TheGameState != nullptr)
        Os::removeFile(TheGameState->savePath(save->fileName).str()); // a failed delete shows again in the list
    // Refilled even when nothing was deleted, so the list shows what the game state finds now. The
    // buttons are left to closeSaveLoadPanel, which the caller runs next.
    fillSaveLoadList();
}

// The windows of the variant whose names start with `prefix`; the parent among the top windows.
void findSaveLoadWindows(WindowLayout* layout, const char* prefix, bool deleteAmongAll)
{
    SaveLoadState& state = saveLoad();
    state.layout = layout;
    // Set before any lookup, since saveLoadWindow builds every name from it; the parent comes next
    // because the other searches start from it.
    state.prefix = prefix;
    state.parent = saveLoadWindow("SaveLoadMenu", nullptr);
    state.buttonFrame = saveLoadWindow("MenuButtonFrame", state.parent);
    state.list = saveLoadWindow("ListboxGames", state.parent);
    state.overwriteParent = saveLoadWindow("OverwriteConfirmParent", state.parent);
    state.loadParent = saveLoadWindow("LoadConfirmParent", state.parent);
    state.saveDescParent = saveLoadWindow("SaveDescParent", state.parent);
    state.entryDesc = saveLoadWindow("EntryDesc", state.parent);
    // For the popup this search starts from no parent, so it also finds a delete panel that lies
    // outside the menu's own window.
    state.deleteParent = saveLoadWindow("DeleteConfirmParent", deleteAmongAll ? nullptr : state.parent);
    if (TheWindowManager != nullptr && state.parent != nullptr)
        TheWindowManager->setFocus(state.parent);
    // An earlier showing may have ended with a panel open and the frame still disabled.
    if (state.buttonFrame != nullptr)
        state.buttonFrame->enable(true);
    showPanel(state.overwriteParent, false);
    showPanel(state.loadParent, false);
    showPanel(state.saveDescParent, false);
    // Drops a question left from an earlier showing, so its late answer cannot start a load.
    state.pendingLoadFile.clear();
}

// The mode is read through the pointer at once and the pointer is not kept, so the caller's
// variable need only live through Init.
int32_t saveLoadModeOf(const void* userData, int32_t otherwise)
{
    return userData != nullptr ? *static_cast<const int32_t*>(userData) : otherwise;
}

} // namespace

const SaveGameEntry* saveOfRow(GameWindow* listBox, int32_t row)
{
    // A negative row stands for no selection and never reaches the list box.
    if (listBox == nullptr || row < 0)
        return nullptr;
    return static_cast<const SaveGameEntry*>(listBoxDataAt(listBox, row, 0));
}

UnicodeString defaultSaveDescription()
{
    const Campaign* campaign = TheCampaignManager != nullptr ? TheCampaignManager->currentCampaign() : nullptr;
    // The mission index counts from zero: index 0 of a campaign is shown as its name followed by
    // 1.
    if (campaign != nullptr) {
        // The campaign's name is game text: an argument, never the format.
        return UnicodeString().format(u"%s %d", menuText(campaign->m_campaignNameLabel.str()),
                                      TheCampaignManager->currentMissionIndex() + 1);
    }
    std::string name =
        TheWritableGlobalData != nullptr ? std::string(TheWritableGlobalData->mapName.str()) : std::string();
    if (const std::size_t slash = name.find_last_of('\\'); slash != std::string::npos)
        name.erase(0, slash + 1);
    // Strips a dot and three characters after the folder is cut: "Maps\Foo\Foo.map" becomes
    // "Foo.map", then "Foo". Names of up to three characters stay whole, which also keeps the
    // index from running below zero.
    if (name.size() > 3 && name[name.size() - 4] == '.')
        name.resize(name.size() - 4);
    std::u16string wide;
    for (const char c : name)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return UnicodeString(wide.c_str(), static_cast<int>(wide.size()));
}

void SaveLoadMenuFullScreenInit(WindowLayout* layout, void* userData)
{
    SaveLoadState& state = saveLoad();
    if (TheShell != nullptr)
        TheShell->toggleShellMap(true);
    state.isPopup = false;
    state.mode = saveLoadModeOf(userData, SAVE_LOAD_MODE_LOAD_ONLY);
    findSaveLoadWindows(layout, "SaveLoad.wnd:", false);
    fillSaveLoadList();
    updateSaveLoadButtons();
    if (layout != nullptr)
        layout->setHidden(false);
    state.fadePending = true;
    state.fadeCountdown = SaveLoadFadeCountdown;
    // The layout is shown but its parent stays hidden until the fade group, started by a later
    // update, brings the screen in.
    if (state.parent != nullptr)
        state.parent->hide(true);
    state.leaving.clear();
}

void SaveLoadMenuInit(WindowLayout* layout, void* userData)
{
    SaveLoadState& state = saveLoad();
    state.isPopup = true;
    state.mode = saveLoadModeOf(userData, SAVE_LOAD_MODE_SAVE_AND_LOAD);
    findSaveLoadWindows(layout, "PopupSaveLoad.wnd:", true);
    if (TheWindowManager != nullptr && state.parent != nullptr) {
        // Each showing runs Init again: the popup is on the modal stack once.
        TheWindowManager->unsetModal(state.parent);
        TheWindowManager->setModal(state.parent);
    }
    fillSaveLoadList();
    updateSaveLoadButtons();
    state.fadePending = false;
    state.leaving.clear();
}

void SaveLoadMenuUpdate(WindowLayout* layout, void* /*userData*/)
{
    SaveLoadState& state = saveLoad();
    // With the score screen up the fade is dropped for good and not put off.
    if (state.fadePending && isScoreScreenUp()) {
        state.fadePending = false;
    } else if (state.fadePending) {
        if (state.fadeCountdown == 1) {
            if (TheTransitionHandler != nullptr) {
                TheTransitionHandler->stopGroup(AsciiString("MainMenuDefaultMenuLogoFade"), false);
                TheTransitionHandler->startGroup(AsciiString(SaveLoadFadeGroup), false);
            }
            state.fadePending = false;
        } else {
            --state.fadeCountdown;
        }
    }
    // Runs on every update, whatever the fade did, because a shutdown begun with a fade is
    // finished from here.
    state.leaving.update(layout);
}

void SaveLoadMenuShutdown(WindowLayout* layout, void* userData)
{
    SaveLoadState& state = saveLoad();
    // An immediate shutdown finishes within this call. Otherwise the fade plays backwards and
    // leaving is only marked pending, to be completed by SaveLoadMenuUpdate.
    if (shutdownImmediately(userData)) {
        state.leaving.shutdown(layout, userData);
        return;
    }
    if (TheTransitionHandler != nullptr)
        TheTransitionHandler->playGroupBackwards(AsciiString(SaveLoadFadeGroup));
    state.leaving.setPending();
}

WindowMsgHandledType SaveLoadMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    SaveLoadState& state = saveLoad();
    // The key code is in the low byte of data1. Escape takes the delete question away and gives
    // the menu its input back, then still goes on to the Back button handling below.
    if (message == WMSG_KEY && (data1 & 0xFFu) == KEY_ESC && (data2 & 1u) != 0) {
        showPanel(state.deleteParent, false);
        enableSaveLoadMenu(true);
    }
    return escapeAsBackButton(window, (state.prefix + "ButtonBack").c_str(), message, data1, data2);
}

WindowMsgHandledType SaveLoadMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                        WindowMsgData data2)
{
    SaveLoadState& state = saveLoad();
    // Comes first: a message claimed here must not be taken for a list or button event.
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    switch (message) {
    case WMSG_LISTBOX_SELECTED:
        if (isControlWindow(data1, state.list))
            updateSaveLoadButtons();
        return MSG_HANDLED;
    case WMSG_LISTBOX_DOUBLE_CLICKED:
        if (isControlWindow(data1, state.list)) {
            // The double-clicked row arrives in data2 and is selected first, since
            // loadSelectedSave works on the selection.
            listBoxSelect(state.list, static_cast<int32_t>(data2));
            loadSelectedSave();
        }
        return MSG_HANDLED;
    case WMSG_SELECTED: break;
    default: return MSG_IGNORED;
    }

    if (isSaveLoadButton(data1, "ButtonLoad")) {
        loadSelectedSave();
    } else if (isSaveLoadButton(data1, "ButtonSave")) {
        // A row with a save asks about overwriting; any other selection asks for a description and
        // creates a new save.
        if (selectedSaveRow() != nullptr) {
            enableSaveLoadMenu(false);
            showPanel(state.overwriteParent, true);
        } else {
            if (state.list != nullptr)
                state.list->enable(false);
            showPanel(state.saveDescParent, true);
            textEntryPut(state.entryDesc, defaultSaveDescription());
            if (TheWindowManager != nullptr && state.entryDesc != nullptr)
                TheWindowManager->setFocus(state.entryDesc);
        }
    } else if (isSaveLoadButton(data1, "ButtonDelete")) {
        if (selectedSaveRow() != nullptr) {
            enableSaveLoadMenu(false);
            showPanel(state.deleteParent, true);
        }
    } else if (isSaveLoadButton(data1, "ButtonBack")) {
        if (state.isPopup)
            hideSaveLoadPopup();
        else if (TheShell != nullptr)
            TheShell->popScreen();
    } else if (isSaveLoadButton(data1, "ButtonDeleteConfirm")) {
        // Deletes before closing, as the panel's close refreshes the buttons from the refilled
        // list.
        deleteSelectedSave();
        closeSaveLoadPanel(state.deleteParent);
    } else if (isSaveLoadButton(data1, "ButtonDeleteCancel")) {
        closeSaveLoadPanel(state.deleteParent);
    } else if (isSaveLoadButton(data1, "ButtonOverwriteConfirm")) {
        // Overwriting keeps the save's file and description.
        const SaveGameEntry* row = selectedSaveRow();
        // Copied before the panel and the menu close, so the save no longer depends on the list's
        // entry. Afterwards row is only compared with null, never read through.
        const SaveGameEntry save = row != nullptr ? *row : SaveGameEntry{};
        closeSaveLoadPanel(state.overwriteParent);
        if (row != nullptr)
            saveIntoRow(&save, save.info.description);
    } else if (isSaveLoadButton(data1, "ButtonOverwriteCancel")) {
        closeSaveLoadPanel(state.overwriteParent);
    } else if (isSaveLoadButton(data1, "ButtonSaveDescConfirm")) {
        // What the user typed is the description only: the file name is the game state's.
        const UnicodeString description = textEntryContents(state.entryDesc);
        const SaveGameEntry* row = selectedSaveRow();
        const SaveGameEntry save = row != nullptr ? *row : SaveGameEntry{};
        closeSaveLoadPanel(state.saveDescParent);
        // Without a selected save the null goes on to saveIntoRow, which then asks for a new file.
        saveIntoRow(row != nullptr ? &save : nullptr, description);
    } else if (isSaveLoadButton(data1, "ButtonSaveDescCancel")) {
        closeSaveLoadPanel(state.saveDescParent);
    } else if (isSaveLoadButton(data1, "ButtonLoadConfirm")) {
        const SaveGameEntry* row = selectedSaveRow();
        const SaveGameEntry save = row != nullptr ? *row : SaveGameEntry{};
        // The panel is gone and the menu enabled before the checks, since these may put up a
        // message box of their own.
        closeSaveLoadPanel(state.loadParent);
        if (row != nullptr)
            checkAndLoadSave(save);
    } else if (isSaveLoadButton(data1, "ButtonLoadCancel")) {
        closeSaveLoadPanel(state.loadParent);
    }
    // Every button press ends as handled, even one that matched no name above.
    return MSG_HANDLED;
}
