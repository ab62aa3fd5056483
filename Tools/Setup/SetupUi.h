#pragma once
// The boundary between the setup window's logic (SetupWindow) and the toolkit that puts it on the
// screen. The logic describes the window and its controls and answers the user's commands; the
// toolkit draws, runs the loop and delivers the copy thread's events on the window's thread. Every
// text crossing it is UTF-8.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvsetup {

// The window's controls, in the order they are created; the value is the control's place in the
// control table.
enum class SetupControl : std::uint32_t {
    Introduction,
    BaseLabel,
    BaseList,
    BaseFolderButton,
    ExpansionLabel,
    ExpansionList,
    ExpansionFolderButton,
    TargetLabel,
    TargetLine,
    SizeLine,
    ProgressBar,
    LogField,
    StartButton,
    CloseButton,
};
inline constexpr std::size_t setupControlCount = 14;

enum class SetupControlKind {
    Label,        // one line of static text (the introduction wraps)
    PathLabel,    // static text showing a path, shortened in its middle when too long
    DropDownList, // a list to choose one entry from, with a scroll bar
    Button,
    ProgressBar, // range 0 to 1000
    LogField,    // read-only text of several lines with a scroll bar and a border
};

struct SetupRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const SetupRect&) const = default;
};

struct SetupControlSpec {
    SetupControl control;
    SetupControlKind kind;
    std::string text;
    SetupRect rect; // client pixels
    int id = 0;     // the command it sends; 0: none
    bool tabStop = false;
    bool defaultButton = false; // Enter presses it
};

// Command ids the toolkit hands to SetupUiHandler::command.
inline constexpr int setupEscapeCommand = 2;          // the Escape key
inline constexpr int setupBaseListCommand = 101;      // the selection of the base game's list changed
inline constexpr int setupExpansionListCommand = 102; // the selection of the expansion's list changed
inline constexpr int setupBaseFolderCommand = 103;
inline constexpr int setupExpansionFolderCommand = 104;
inline constexpr int setupStartCommand = 105;
inline constexpr int setupCloseCommand = 106;

// The copy thread's events, delivered on the window's thread in the order posted.
inline constexpr std::uint32_t WM_SETUP_LOG = 0x8001;      // text: one line for the log field
inline constexpr std::uint32_t WM_SETUP_PROGRESS = 0x8002; // value: position 0 to 1000
inline constexpr std::uint32_t WM_SETUP_DONE = 0x8003;     // value: 0 success, 1 error, 2 cancelled

struct SetupEvent {
    std::uint32_t message = 0;
    std::uint64_t value = 0;
    std::string text; // owned by the event
    bool operator==(const SetupEvent&) const = default;
};

// What the toolkit calls on the window's thread.
class SetupUiHandler {
public:
    virtual ~SetupUiHandler() = default;
    // A button, the Escape key, or a changed selection of one of the two lists (ids above).
    virtual void command(int id) = 0;
    // The window's close box.
    virtual void closeBox() = 0;
    // A posted event.
    virtual void event(const SetupEvent& event) = 0;
};

enum class SetupMessageKind { Warning, Information };

// One entry of a drop-down list: `text` shown whole, then `folder`, which alone is shortened in its
// middle when the entry is too wide; the folder in full is the list's tooltip while it is selected.
struct SetupListEntry {
    std::string text;
    std::string folder;
    bool operator==(const SetupListEntry&) const = default;
};

class SetupUi {
public:
    virtual ~SetupUi() = default;

    // The screen's resolution divided by 96.
    virtual double scale() const = 0;
    // Creates the (not yet shown) window of fixed client size with its controls; false when it cannot
    // be created. `handler` receives the commands and events until the window is destroyed.
    virtual bool createWindow(const std::string& title, int clientWidth, int clientHeight,
                              const std::vector<SetupControlSpec>& controls, SetupUiHandler& handler) = 0;
    virtual void showWindow() = 0;
    // Ends the window; runLoop returns once it is gone.
    virtual void destroyWindow() = 0;
    // Handles the user's input and the posted events until the window is destroyed.
    virtual void runLoop() = 0;

    virtual void setText(SetupControl control, const std::string& text) = 0;
    virtual void setEnabled(SetupControl control, bool enabled) = 0;
    // Replaces a list's entries and selects `selected` (none when outside the entries).
    virtual void setListEntries(SetupControl control, const std::vector<SetupListEntry>& entries, int selected) = 0;
    // The selected entry of a list; -1 when none.
    virtual int selectedEntry(SetupControl control) const = 0;
    virtual void setProgress(int position) = 0;
    // Appends a line to the log field, after a line break when it is not empty.
    virtual void appendLogLine(const std::string& line) = 0;

    // Modal boxes over the window, captioned `caption`, with buttons labelled as given (the window's
    // language, not the toolkit's).
    virtual void showMessage(SetupMessageKind kind, const std::string& caption, const std::string& text,
                             const std::string& okLabel) = 0;
    // True only when the user answers yes.
    virtual bool askYesNo(const std::string& caption, const std::string& text, const std::string& yesLabel,
                          const std::string& noLabel) = 0;
    // A folder picked by the user, the picker opening in `startFolder` with `acceptLabel` on its
    // accept button; none when cancelled or the picker could not be shown.
    virtual std::optional<std::filesystem::path> chooseFolder(const std::string& title, const std::string& acceptLabel,
                                                              const std::filesystem::path& startFolder) = 0;

    // Queues `event` for the window's thread. Callable from any thread; never drops an event.
    virtual void post(SetupEvent event) = 0;
};

} // namespace orvsetup
