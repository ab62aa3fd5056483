// The replay-save popup of the score screen (declared in ReplayMenu.h).

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "GameEngine/GameClient/Menus/ReplayMenu.h"
#include "GameEngine/GameClient/Menus/ScoreScreen.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "Platform/Os/Clock.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathEncoding.h"

#include <string>

namespace {

// The "saved" notice stays this long before the popup closes itself.
constexpr uint32_t SavedNoticeMs = 1000;

// Shared by the popup's callbacks, which carry no pointer of their own to it. `target` is filled
// by saveLastReplayAs and read by writeLastReplayCopy, because the message box's OK callback takes
// no arguments and the path has to wait here while the question is open.
struct PopupReplayState {
    WindowLayout* layout = nullptr;
    GameWindow* parent = nullptr;
    GameWindow* saved = nullptr;
    GameWindow* buttonFrame = nullptr;
    GameWindow* buttonBack = nullptr;
    GameWindow* buttonSave = nullptr;
    GameWindow* list = nullptr;
    GameWindow* entry = nullptr;
    std::string target;
    GameWindow* overwriteQuestion = nullptr;
    bool savedPending = false;
    uint32_t savedAt = 0;
};

PopupReplayState& popupReplay()
{
    static PopupReplayState state;
    return state;
}

// Only hides the layout and gives the score screen its buttons back; the windows stay alive, so
// PopupReplayUpdate can call this while still running on them.
void closePopup()
{
    PopupReplayState& state = popupReplay();
    if (state.layout != nullptr)
        state.layout->setHidden(true);
    setScoreScreenButtonsEnabled(true);
}

// The overwrite question's Cancel callback: the box gives up its modal hold and is forgotten.
// `target` keeps its value, which does no harm because the next save writes it again before using
// it.
void releaseOverwriteQuestion()
{
    PopupReplayState& state = popupReplay();
    if (state.overwriteQuestion != nullptr && TheWindowManager != nullptr)
        TheWindowManager->unsetModal(state.overwriteQuestion);
    state.overwriteQuestion = nullptr;
}

// Both the Save button and Enter in the text entry end here. The name is checked again because
// Enter arrives even while the button is disabled, for example with an empty entry.
void saveFromEntry()
{
    PopupReplayState& state = popupReplay();
    if (state.entry == nullptr)
        return;
    const UnicodeString name = textEntryContents(state.entry);
    if (isSavableReplayName(name))
        saveLastReplayAs(name);
}

void refreshSaveButton()
{
    PopupReplayState& state = popupReplay();
    if (state.buttonSave != nullptr && state.entry != nullptr)
        state.buttonSave->enable(isSavableReplayName(textEntryContents(state.entry)));
}

} // namespace

void saveLastReplayAs(const UnicodeString& name)
{
    PopupReplayState& state = popupReplay();
    // The list shows the last replay under a translated label instead of its file name, so that
    // label is turned back into the real name here. Any other text is taken as typed: "Final"
    // becomes the replay folder, "Final" and the replay extension joined together.
    const std::string base =
        name == menuText("GUI:LastReplay")
            ? std::string(scoreScreenLastReplayName().str())
            : Os::narrowPath(std::u16string_view(name.str(), static_cast<std::size_t>(name.getLength())));
    state.target = replayFolderPath() + base + ReplayRecorder::replayExtension().str();
    // An existing file is not touched until the user agrees. The function returns with the box
    // open, and writeLastReplayCopy then runs as its OK callback, using the path stored above.
    if (Os::fileExists(state.target)) {
        state.overwriteQuestion =
            showOkCancelMessageBox(menuText("GUI:OverwriteReplayTitle"), menuText("GUI:OverwriteReplay"),
                                   writeLastReplayCopy, releaseOverwriteQuestion);
        return;
    }
    writeLastReplayCopy();
}

void writeLastReplayCopy()
{
    PopupReplayState& state = popupReplay();
    const std::string source =
        replayFolderPath() + scoreScreenLastReplayName().str() + ReplayRecorder::replayExtension().str();
    // Choosing the last replay itself makes both paths equal. Nothing needs copying then, and the
    // file must not be copied onto itself; the "saved" notice is not started either.
    if (source == state.target)
        return;
    // The copy goes through a temporary beside the target, which is replaced only once it is whole.
    const int error = Os::copyDiskFileReplacing(Os::pathAsUtf8(source), Os::pathAsUtf8(state.target));
    // The question's box goes when its callback returns; it is no longer ours either way.
    state.overwriteQuestion = nullptr;
    // A failed copy shows the system's text for the error and leaves the popup open, so another
    // name can be tried. The list is filled again on both outcomes to match what the folder now
    // holds.
    if (error != 0) {
        showOkMessageBox(menuText("GUI:Error"), systemErrorText(error), nullptr);
        populateReplayList(state.list);
        return;
    }
    populateReplayList(state.list);
    if (state.saved != nullptr)
        state.saved->hide(false);
    // Starts the notice's clock; PopupReplayUpdate does the closing. With savedAt 5000 the popup
    // closes at the first update whose time is 6000 or later.
    state.savedPending = true;
    state.savedAt = currentTimeMs();
}

void PopupReplayInit(WindowLayout* layout, void* /*userData*/)
{
    PopupReplayState& state = popupReplay();
    state.layout = layout;
    state.parent = findMenuWindow(nullptr, "PopupReplay.wnd:PopupReplayMenu");
    state.saved = findMenuWindow(state.parent, "PopupReplay.wnd:PopupReplaySaved");
    state.buttonFrame = findMenuWindow(state.parent, "PopupReplay.wnd:MenuButtonFrame");
    state.buttonBack = findMenuWindow(state.parent, "PopupReplay.wnd:ButtonBack");
    state.buttonSave = findMenuWindow(state.parent, "PopupReplay.wnd:ButtonSave");
    state.list = findMenuWindow(state.parent, "PopupReplay.wnd:ListboxGames");
    state.entry = findMenuWindow(state.parent, "PopupReplay.wnd:TextEntryReplayName");
    state.overwriteQuestion = nullptr;
    state.savedPending = false;
    if (state.parent != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setFocus(state.parent);
    if (state.saved != nullptr)
        state.saved->hide(true);
    if (state.buttonFrame != nullptr)
        state.buttonFrame->enable(true);
    populateReplayList(state.list);
    // An empty name is not savable, so clearing the entry goes together with the disabled Save
    // button below. The entry takes the focus after the parent did, which lets the user type at
    // once; without an entry the parent keeps it.
    if (state.entry != nullptr) {
        textEntryPut(state.entry, UnicodeString());
        if (TheWindowManager != nullptr)
            TheWindowManager->setFocus(state.entry);
    }
    if (state.buttonSave != nullptr)
        state.buttonSave->enable(false);
}

void PopupReplayUpdate(WindowLayout* /*layout*/, void* /*userData*/)
{
    PopupReplayState& state = popupReplay();
    if (!state.savedPending || Os::elapsedMilliseconds(currentTimeMs(), state.savedAt) < SavedNoticeMs)
        return;
    // Cleared before closing, so the popup closes once per save and a later opening is not shut by
    // an old notice.
    state.savedPending = false;
    if (state.saved != nullptr)
        state.saved->hide(true);
    closePopup();
}

void PopupReplayShutdown(WindowLayout* /*layout*/, void* /*userData*/)
{
    popupReplay().parent = nullptr;
}

WindowMsgHandledType PopupReplaySystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                       WindowMsgData data2)
{
    PopupReplayState& state = popupReplay();
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    switch (message) {
    case WMSG_SELECTED:
        if (isControlWindow(data1, state.buttonSave))
            saveFromEntry();
        else if (isControlWindow(data1, state.buttonBack))
            closePopup();
        return MSG_HANDLED;
    case WMSG_ENTRY_DONE:
        if (isControlWindow(data1, state.entry))
            saveFromEntry();
        return MSG_HANDLED;
    case WMSG_LISTBOX_SELECTED: {
        const int32_t row = static_cast<int32_t>(data2);
        // A negative row means that no entry is selected. Column 0 holds the shown name without
        // extension, or the last replay's label, and saveLastReplayAs accepts both forms. The
        // button is refreshed explicitly, so it does not depend on the entry reporting a text set
        // by code.
        if (isControlWindow(data1, state.list) && row >= 0 && state.entry != nullptr) {
            textEntryPut(state.entry, listBoxTextAt(state.list, row, 0));
            refreshSaveButton();
        }
        return MSG_HANDLED;
    }
    case WMSG_ENTRY_CHANGED:
        if (isControlWindow(data1, state.entry))
            refreshSaveButton();
        return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType PopupReplayInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    return escapeAsBackButton(window, "PopupReplay.wnd:ButtonBack", message, data1, data2);
}
