#pragma once
// The setup window's logic: it runs the detection once, offers one list of found installations per
// game, lets the user add a folder by hand, shows how much will be copied and how much room the
// target has, and runs the copy on a thread of its own (CopyThread.h). The toolkit behind SetupUi
// draws it. States: Detecting until the window is shown, then Idle and Copying, Closed once the
// window is destroyed. The exit code starts at 1, becomes 0 when the target is already set up and is
// then the last copy's outcome (0 success, 1 error, 2 cancelled).

#include "Tools/Setup/CandidateSources.h"
#include "Tools/Setup/SetupRecords.h"
#include "Tools/Setup/SetupUi.h"
#include "Tools/Setup/SetupWindowText.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace orvsetup {

// What the window reads from outside; tests replace each part.
struct SetupWindowEnvironment {
    DetectionEnvironment detection;
    // Bytes free for the user on the drive of an existing folder; none when it cannot be measured.
    std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> freeSpace;
    // Starts the copy thread; throws std::system_error when it cannot.
    std::function<std::thread(std::function<void()>)> startThread;
};
// The process's detection environment, Os::freeDiskSpace and std::thread.
SetupWindowEnvironment processSetupWindowEnvironment();

enum class SetupWindowState { Detecting, Idle, Copying, Closed };

// The client area and the controls in pixels at `scale`: each unit value times the scale plus 0.5,
// truncated.
int scaledSetupPixels(int units, double scale);
inline constexpr int setupClientWidth = 760;
inline constexpr int setupClientHeight = 470;
std::vector<SetupControlSpec> setupControls(const SetupTexts& texts, const std::filesystem::path& target, double scale);

// The index of the first entry of `list` whose folder is the chosen one's (sameFolderText); 0 when
// there is no chosen installation or none matches.
std::size_t indexOfInstallation(const std::vector<Installation>& list, const std::optional<Installation>& chosen);
// Two folders are the same as texts: root names equal, '\' and '/' the same separator, a run of
// separators one, every other character exact (letter case counts).
bool sameFolderText(const std::filesystem::path& a, const std::filesystem::path& b);

class SetupWindow final : public SetupUiHandler {
public:
    SetupWindow(SetupUi& ui, std::filesystem::path target, const SetupTexts& texts, SetupWindowEnvironment environment);
    ~SetupWindow() override;
    SetupWindow(const SetupWindow&) = delete;
    SetupWindow& operator=(const SetupWindow&) = delete;

    // Creates and shows the window (open), runs the loop until it is destroyed, returns the exit code.
    int run();
    // Creates the window and its controls, loads the state and shows it; false (exit code 1) when
    // the window cannot be created.
    bool open();

    void command(int id) override;
    void closeBox() override;
    void event(const SetupEvent& event) override;

    void loadState();
    void chooseFolder(Game game);
    void start();
    void updateStartButton();
    void setBusy(bool busy);
    void appendLog(const std::string& text);
    void onCopyFinished(std::uint64_t result);

    SetupWindowState state() const { return m_state; }
    int exitCode() const { return m_exitCode; }
    double scale() const { return m_scale; }
    std::uint64_t totalBytes() const { return m_totalBytes; }
    const std::vector<Installation>& baseInstallations() const { return m_baseInstallations; }
    const std::vector<Installation>& expansionInstallations() const { return m_expansionInstallations; }

private:
    void fillCombo(SetupControl list, const std::vector<Installation>& installations, std::size_t selected);
    const Installation* selectedInstallation(SetupControl list, const std::vector<Installation>& installations) const;
    void updateStartButtonUnchecked();
    // Where the folder picker opens: the Wine prefix's drive C when it exists, else the home folder.
    std::filesystem::path folderPickerStart() const;
    void appendError(const char* what);
    void joinCopyThread();
    void destroy();

    SetupUi& m_ui;
    std::filesystem::path m_target;
    const SetupTexts* m_texts;
    SetupWindowEnvironment m_environment;
    double m_scale = 1.0;
    std::vector<Installation> m_baseInstallations;
    std::vector<Installation> m_expansionInstallations;
    std::uint64_t m_totalBytes = 0;
    std::thread m_copyThread;
    std::atomic<bool> m_cancelRequested{false};
    bool m_busy = false;
    bool m_closeWhenDone = false;
    int m_exitCode = 1;
    SetupWindowState m_state = SetupWindowState::Detecting;
};

} // namespace orvsetup
