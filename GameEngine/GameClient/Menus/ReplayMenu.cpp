/*
 * Lists the recorded games of the replay folder and plays, deletes or copies the selected one.
 * populateReplayList attaches each file name to its row, and the later actions go from a row back
 * to that name through replayFileOfRow. Confirmed deletes and copies only set a flag, which
 * ReplayMenuUpdate carries out. The Load button compares the replay's mods and build with the
 * running game and may ask first; loadSelectedReplayAnyway is the answer's callback. The list
 * filling, name check and folder helpers also serve the replay-save popup, whose list box has its
 * own set of names.
 */
#include "GameEngine/GameClient/Menus/ReplayMenu.h"

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/Mods.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "GameEngine/GameClient/Menus/OptionsModsPage.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "Platform/Os/KnownFolders.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathEncoding.h"

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* ReplayFadeGroup = "ReplayMenuFade";
constexpr const char* MainMenuLogoFadeGroup = "MainMenuDefaultMenuLogoFade";
// Counted in updates: the first one lowers 2 to 1, the second finds 1 and starts the fade.
constexpr int32_t ReplayFadeCountdown = 2;

// The file names behind the rows of each replay list (row data points into them).
using RowFiles = std::vector<std::unique_ptr<std::string>>;
// Keyed by list box, so filling one list leaves the names behind another's rows alone. Each string
// has its own allocation because the rows hold its address; strings stored directly in the vector
// would move when it grows.
std::map<const GameWindow*, RowFiles>& rowFiles()
{
    static std::map<const GameWindow*, RowFiles> files;
    return files;
}

struct ReplayMenuState {
    WindowLayout* layout = nullptr;
    GameWindow* parent = nullptr;
    GameWindow* buttonLoad = nullptr;
    GameWindow* buttonBack = nullptr;
    GameWindow* list = nullptr;
    GameWindow* buttonDelete = nullptr;
    GameWindow* buttonCopy = nullptr;
    bool fadePending = false;
    int32_t fadeCountdown = 0;
    // Set by the Yes callbacks and cleared by ReplayMenuUpdate, which does the work.
    bool copyPending = false;
    bool deletePending = false;
    ScreenLeaving leaving;
};

ReplayMenuState& replayMenu()
{
    static ReplayMenuState state;
    return state;
}

// The counterpart of wideName: file names are narrow on disk and in the row data, and wide in the
// list and the text entry. Both conversions pass the length along instead of searching for the
// end.
std::string narrowName(const UnicodeString& name)
{
    return Os::narrowPath(std::u16string_view(name.str(), static_cast<std::size_t>(name.getLength())));
}

UnicodeString wideName(std::string_view name)
{
    const std::u16string wide = Os::widenPath(name);
    return UnicodeString(wide.c_str(), static_cast<int>(wide.size()));
}

UnicodeString timeOfDayText(const ReplayStartDate& date)
{
    // Hour and minute, 24-hour clock: the short time form without seconds.
    return UnicodeString().format(u"%02u:%02u", static_cast<unsigned>(date[4]), static_cast<unsigned>(date[5]));
}

// A map in the cache gives its display name. For one the player does not have, the path stored in
// the replay is shown instead, so the column is still of use.
UnicodeString mapColumnText(const AsciiString& mapPath)
{
    if (TheMapCache != nullptr)
        if (const MapCacheEntry* entry = TheMapCache->entryForPath(
                std::string_view(mapPath.str(), static_cast<std::size_t>(mapPath.getLength()))))
            return entry->displayName;
    std::u16string wide;
    // Each byte becomes one character. The step through unsigned char matters where char is
    // signed: byte 0xE9 becomes U+00E9 instead of being sign-extended to 0xFFE9.
    for (const char* c = mapPath.str(); *c != 0; ++c)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return UnicodeString(wide.c_str(), static_cast<int>(wide.size()));
}

void noSelectionBox()
{
    showOkMessageBox(menuText("GUI:NoFileSelected"), menuText("GUI:PleaseSelectAFile"), nullptr);
}

void errorBox(int error)
{
    showOkMessageBox(menuText("GUI:Error"), systemErrorText(error), nullptr);
}

int32_t selectedRow(GameWindow* list)
{
    return list != nullptr ? listBoxSelection(list) : -1;
}

// The file of the menu's selected row (narrow, relative to the replay folder); without a selection
// the no-selection box and false.
bool selectedReplayFile(std::string& file)
{
    // Reads the selection at the moment of use, so an action that follows a question works on the
    // row selected then. Callers just return on false, as the user has already been told.
    ReplayMenuState& state = replayMenu();
    const int32_t row = selectedRow(state.list);
    if (row < 0) {
        noSelectionBox();
        return false;
    }
    file = narrowName(replayFileOfRow(state.list, row));
    return true;
}

void startReplay(const std::string& file)
{
    ReplayMenuState& state = replayMenu();
    if (ReplayRecorder* recorder = theReplayRecorder())
        recorder->startPlayback(file);
    if (state.parent != nullptr)
        state.parent->hide(true);
}

void loadSelectedReplay()
{
    std::string file;
    if (!selectedReplayFile(file))
        return;
    ReplayRecorder* recorder = theReplayRecorder();
    if (recorder == nullptr)
        return;
    AsciiString replayMods;
    const AsciiString loadedMods =
        TheArchiveFileSystem != nullptr ? TheArchiveFileSystem->mountedModList() : AsciiString();
    // The mods are compared first, since different mods explain more than a different build. Only
    // one question is asked: agreeing to it goes straight to playback without the build check.
    // When the mod list cannot be read, the build check below still applies.
    if (recorder->readReplayModList(AsciiString(file.c_str()), replayMods) &&
        !modListsMatch(replayMods.str(), loadedMods.str())) {
        // The text comes from the string files: only ever a checked format of two texts.
        const UnicodeString message = UnicodeString().format(menuText("ORV:ReplayMods"), modsDisplayText(replayMods),
                                                             modsDisplayText(loadedMods));
        if (GameWindow* box =
                showOkCancelMessageBox(menuText("ORV:ReplayModsTitle"), message, loadSelectedReplayAnyway, nullptr))
            fitMessageBoxToText(box);
        return;
    }
    if (recorder->isOtherBuild(AsciiString(file.c_str()))) {
        showOkCancelMessageBox(menuText("GUI:OlderReplayVersionTitle"), menuText("GUI:OlderReplayVersion"),
                               loadSelectedReplayAnyway, nullptr);
        return;
    }
    startReplay(file);
}

// Only marks the request, because this runs inside the message box's callback. The delete refills
// the list and may open an error box of its own, so it waits for the next update.
void onDeleteReplayConfirmed()
{
    replayMenu().deletePending = true;
}

void onCopyReplayConfirmed()
{
    replayMenu().copyPending = true;
}

void copyReplayToDesktop()
{
    std::string file;
    if (!selectedReplayFile(file))
        return;
    const std::string source = replayFolderPath() + file;
    // The copy keeps its file name and extension on the desktop, and a file of that name already
    // there is replaced.
    const std::string target = Os::desktopFolder(Os::currentFolderEnvironment()) + "/" + file;
    if (const int error = Os::copyDiskFileReplacing(Os::pathAsUtf8(source), Os::pathAsUtf8(target)); error != 0)
        errorBox(error);
}

// Like the platform's delete: a missing file is an error.
int deleteReplayFile(const std::string& path)
{
    if (!Os::fileExists(path))
        return ENOENT;
    // Cleared first, so that an older error is not reported as this one's. If the removal fails
    // without setting a code, EIO stands in, because 0 would read as success to the caller.
    errno = 0;
    if (Os::removeFile(path))
        return 0;
    return errno != 0 ? errno : EIO;
}

void deleteSelectedReplay()
{
    std::string file;
    if (!selectedReplayFile(file))
        return;
    if (const int error = deleteReplayFile(replayFolderPath() + file); error != 0)
        errorBox(error);
    // Refilled after a failure too, so the list shows what the folder really holds, for example
    // when the file had already gone.
    populateReplayList(replayMenu().list);
}

} // namespace

// Callers append a file name directly, so the recorder's folder has to end with a separator.
// Without a recorder the result is empty.
std::string replayFolderPath()
{
    const ReplayRecorder* recorder = theReplayRecorder();
    return recorder != nullptr ? std::string(recorder->replayFolder().str()) : std::string();
}

UnicodeString systemErrorText(int error)
{
    // The codes are errno values, which the generic category turns into text; ENOENT gives the
    // message for a missing file. The text is trimmed before it goes into a message box.
    const std::string text = std::generic_category().message(error);
    UnicodeString message = wideName(text);
    message.trim();
    return message;
}

bool isSavableReplayName(const UnicodeString& name)
{
    if (name.isEmpty())
        return false;
    // Accepted before the character checks, because the label is a translated text that never
    // becomes a file name: saveLastReplayAs replaces it.
    if (name == menuText("GUI:LastReplay"))
        return true;
    if (name == u"." || name == u"..")
        return false;
    // Separators and the colon would make the name point outside the replay folder or to a drive:
    // "a/b" is refused, "Match 1" passes. Control characters (below 32, and 127) are refused as
    // well.
    for (const char16_t* c = name.str(); *c != 0; ++c)
        if (*c < 32 || *c == 127 || *c == u'\\' || *c == u'/' || *c == u':')
            return false;
    return true;
}

void populateReplayList(GameWindow* listBox)
{
    if (TheMapCache == nullptr || listBox == nullptr)
        return;
    // The rows go before the strings they point to; clearing the names first would leave rows with
    // dangling data for a moment.
    listBoxClear(listBox);
    RowFiles& files = rowFiles()[listBox];
    files.clear();
    ReplayRecorder* recorder = theReplayRecorder();
    if (recorder == nullptr)
        return;
    const std::string folder(recorder->replayFolder().str());
    const std::string extension(ReplayRecorder::replayExtension().str());
    const std::vector<std::string> names = Os::listFolderFiles(folder, "*" + extension);
    // Brought up to date once before the loop, as mapColumnText looks up each replay's map in it.
    TheMapCache->refresh();
    const std::string lastReplay = std::string(recorder->runningReplayName().str()) + extension;
    const uint32_t programCRC = TheWritableGlobalData != nullptr ? TheWritableGlobalData->getProgramCRC() : 0;
    const uint32_t dataCRC = TheWritableGlobalData != nullptr ? TheWritableGlobalData->getGameDataCRC() : 0;
    for (const std::string& path : names) {
        // Cuts off the folder part at the last separator of either kind; a path without one is
        // already a bare name.
        const std::size_t slash = path.find_last_of("\\/");
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // Keeps the subtraction of the two lengths below from wrapping around, as both are
        // unsigned.
        if (name.size() < extension.size())
            continue;
        ReplayInfo info;
        info.fileName = AsciiString(name.c_str());
        // A file whose header or game setup cannot be read is left out of the list, and the others
        // still appear.
        if (!recorder->readReplayInfo(info))
            continue;
        ReplayGameInfo setup;
        setup.enterSetup();
        if (!parseGameInfoText(&setup, std::string_view(info.gameSetupText.str(),
                                                        static_cast<std::size_t>(info.gameSetupText.getLength()))))
            continue;
        // The comparison ignores case, so the last replay gets its label however the file system
        // spells it. Other names lose their extension: a 9-character name with a 4-character
        // extension shows its first 5 characters.
        const UnicodeString shown = AsciiString(name.c_str()).compareNoCase(lastReplay.c_str()) == 0
                                        ? menuText("GUI:LastReplay")
                                        : wideName(std::string_view(name).substr(0, name.size() - extension.size()));
        // Both checksums have to match for the normal colour; one difference, in the program or in
        // the game data, marks the row as coming from another build.
        const Color colour =
            info.programCRC == programCRC && info.gameDataCRC == dataCRC ? REPLAY_ROW_COLOR : REPLAY_OTHER_BUILD_COLOR;
        // Row -1 asks for a new row, and the returned index places the other three columns in it.
        // A negative result means no row was added, so no name is stored either.
        const int32_t row = listBoxAddText(listBox, shown, colour, -1, 0);
        if (row < 0)
            continue;
        listBoxAddText(listBox, timeOfDayText(info.startDate), colour, row, 1, true);
        listBoxAddText(listBox, info.versionText, colour, row, 2, true);
        listBoxAddText(listBox, mapColumnText(setup.getMap()), colour, row, 3, true);
        // The string is stored first, and the row then gets its address. This is the full file
        // name with extension, which the shown text cannot give back for the last replay.
        files.push_back(std::make_unique<std::string>(name));
        listBoxSetDataAt(listBox, files.back().get(), row, 0);
    }
    listBoxSelect(listBox, 0);
}

// An empty text stands for a missing list, a negative row or a row without data. Otherwise the
// result is the complete file name, relative to the replay folder.
UnicodeString replayFileOfRow(GameWindow* listBox, int32_t row)
{
    if (listBox == nullptr || row < 0)
        return UnicodeString();
    const auto* file = static_cast<const std::string*>(listBoxDataAt(listBox, row, 0));
    return file != nullptr ? wideName(*file) : UnicodeString();
}

void loadSelectedReplayAnyway()
{
    std::string file;
    if (selectedReplayFile(file))
        startReplay(file);
}

void ReplayMenuInit(WindowLayout* layout, void* /*userData*/)
{
    ReplayMenuState& state = replayMenu();
    state.layout = layout;
    if (TheShell != nullptr)
        TheShell->toggleShellMap(true);
    // Only the parent is searched for among all windows; the others are looked up below it, and
    // each user of these pointers has to allow for null.
    state.parent = findMenuWindow(nullptr, "ReplayMenu.wnd:ParentReplayMenu");
    state.buttonLoad = findMenuWindow(state.parent, "ReplayMenu.wnd:ButtonLoadReplay");
    state.buttonBack = findMenuWindow(state.parent, "ReplayMenu.wnd:ButtonBack");
    state.list = findMenuWindow(state.parent, "ReplayMenu.wnd:ListboxReplayFiles");
    state.buttonDelete = findMenuWindow(state.parent, "ReplayMenu.wnd:ButtonDeleteReplay");
    state.buttonCopy = findMenuWindow(state.parent, "ReplayMenu.wnd:ButtonCopyReplay");
    if (state.list != nullptr)
        listBoxClear(state.list);
    populateReplayList(state.list);
    if (layout != nullptr)
        layout->setHidden(false);
    if (state.parent != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setFocus(state.parent);
    if (GameWindow* gadgets = findMenuWindow(state.parent, "ReplayMenu.wnd:GadgetParent"))
        gadgets->hide(true);
    state.fadePending = true;
    state.fadeCountdown = ReplayFadeCountdown;
    // Reset on each opening, so that a delete or copy confirmed just before the screen last closed
    // is not carried out on the new list.
    state.copyPending = false;
    state.deletePending = false;
    state.leaving.clear();
}

void ReplayMenuUpdate(WindowLayout* layout, void* /*userData*/)
{
    ReplayMenuState& state = replayMenu();
    if (state.fadePending) {
        if (state.fadeCountdown == 1) {
            if (TheTransitionHandler != nullptr) {
                TheTransitionHandler->stopGroup(AsciiString(MainMenuLogoFadeGroup), false);
                TheTransitionHandler->startGroup(AsciiString(ReplayFadeGroup), false);
            }
            state.fadePending = false;
            state.fadeCountdown = ReplayFadeCountdown;
        } else {
            --state.fadeCountdown;
        }
    }
    if (state.copyPending) {
        // The flag is cleared before the work, so one confirmation leads to one attempt, even when
        // that attempt fails and opens an error box.
        state.copyPending = false;
        copyReplayToDesktop();
    }
    if (state.deletePending) {
        state.deletePending = false;
        deleteSelectedReplay();
    }
    state.leaving.update(layout);
}

void ReplayMenuShutdown(WindowLayout* layout, void* userData)
{
    ReplayMenuState& state = replayMenu();
    // An immediate shutdown finishes on the spot. Otherwise the fade plays backwards and the
    // leaving is only marked as pending; the update call at the end of ReplayMenuUpdate carries it
    // on, so updates must keep coming until then.
    if (shutdownImmediately(userData)) {
        state.leaving.shutdown(layout, userData);
        return;
    }
    if (TheTransitionHandler != nullptr)
        TheTransitionHandler->playGroupBackwards(AsciiString(ReplayFadeGroup));
    state.leaving.setPending();
}

WindowMsgHandledType ReplayMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                      WindowMsgData data2)
{
    ReplayMenuState& state = replayMenu();
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    switch (message) {
    case WMSG_LISTBOX_DOUBLE_CLICKED: {
        const int32_t row = static_cast<int32_t>(data2);
        // data2 carries the row, and a negative one means the click hit no entry. The row from the
        // message is used here, not the list's selection.
        if (isControlWindow(data1, state.list) && row >= 0)
            startReplay(narrowName(replayFileOfRow(state.list, row)));
        return MSG_HANDLED;
    }
    case WMSG_SELECTED:
        if (isControlWindow(data1, state.buttonBack)) {
            if (TheShell != nullptr)
                TheShell->popScreen();
        } else if (isControlWindow(data1, state.buttonLoad)) {
            loadSelectedReplay();
        } else if (isControlWindow(data1, state.buttonDelete)) {
            // Checked before asking, so the user is not asked to confirm an action on nothing.
            // selectedReplayFile checks again when the action runs, as the selection may have
            // changed meanwhile.
            if (selectedRow(state.list) < 0)
                noSelectionBox();
            else
                showYesNoMessageBox(menuText("GUI:DeleteFile"), menuText("GUI:AreYouSureDelete"),
                                    onDeleteReplayConfirmed, nullptr);
        } else if (isControlWindow(data1, state.buttonCopy)) {
            if (selectedRow(state.list) < 0)
                noSelectionBox();
            else
                showYesNoMessageBox(menuText("GUI:CopyReplay"), menuText("GUI:AreYouSureCopy"), onCopyReplayConfirmed,
                                    nullptr);
        }
        return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType ReplayMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    return escapeAsBackButton(window, "ReplayMenu.wnd:ButtonBack", message, data1, data2);
}
