/*
 * Drives a setup window through SetupUi: it detects installations, lets the user pick one per
 * game, and hands the copy to a thread. Input arrives through command, closeBox and event. Changes
 * to a selection, an installation list or the busy flag end in updateStartButton, which measures
 * again and decides whether a copy may start. The copy thread shares m_cancelRequested and m_ui
 * with the window by pointer, and its end is handled in onCopyFinished, which joins it before
 * leaving the busy state. Selections are indexes into the installation vectors, so lists on screen
 * must be refilled whenever a vector changes.
 */
#include "Tools/Setup/SetupWindow.h"

#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathText.h"
#include "Tools/Setup/CopyThread.h"
#include "Tools/Setup/DataManifest.h"
#include "Tools/Setup/Detection.h"
#include "Tools/Setup/GameCopy.h"
#include "Tools/Setup/InstallationScan.h"
#include "Tools/Setup/SetupFiles.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

namespace orvsetup {

namespace fs = std::filesystem;

namespace {

// Room left on the drive beyond the bytes still to copy.
constexpr std::uint64_t setupFreeSpaceHeadroom = 67108864;

// One line of the control table. `fixedText` is read only when `text` is negative, and the
// controls the user cannot operate carry id 0. The table's size is fixed by setupControlCount, so
// a forgotten row would still compile as a zeroed one, with text 0 and a null `fixedText`.
struct SetupControlRow {
    SetupControl control;
    SetupControlKind kind;
    int text; // index into the texts; -1: `fixedText`
    const char* fixedText;
    int x, y, width, height;
    int id;
    bool tabStop;
    bool defaultButton;
};

// In 96-dpi units; the target line's text is the target folder.
constexpr SetupControlRow setupControlRows[setupControlCount] = {
    {SetupControl::Introduction, SetupControlKind::Label, 1, "", 12, 12, 736, 48, 0, false, false},
    {SetupControl::BaseLabel, SetupControlKind::Label, -1, "Valdors:", 12, 75, 90, 20, 0, false, false},
    {SetupControl::BaseList, SetupControlKind::DropDownList, -1, "", 105, 71, 515, 200, 101, true, false},
    {SetupControl::BaseFolderButton, SetupControlKind::Button, 2, "", 628, 70, 120, 26, 103, true, false},
    {SetupControl::ExpansionLabel, SetupControlKind::Label, -1, "Tidecrest:", 12, 109, 90, 20, 0, false, false},
    {SetupControl::ExpansionList, SetupControlKind::DropDownList, -1, "", 105, 105, 515, 200, 102, true, false},
    {SetupControl::ExpansionFolderButton, SetupControlKind::Button, 2, "", 628, 104, 120, 26, 104, true, false},
    {SetupControl::TargetLabel, SetupControlKind::Label, 3, "", 12, 143, 90, 20, 0, false, false},
    {SetupControl::TargetLine, SetupControlKind::PathLabel, -1, "", 105, 143, 643, 20, 0, false, false},
    {SetupControl::SizeLine, SetupControlKind::Label, -1, "", 105, 167, 643, 20, 0, false, false},
    {SetupControl::ProgressBar, SetupControlKind::ProgressBar, -1, "", 12, 197, 736, 20, 0, false, false},
    {SetupControl::LogField, SetupControlKind::LogField, -1, "", 12, 227, 736, 192, 0, false, false},
    {SetupControl::StartButton, SetupControlKind::Button, 7, "", 512, 432, 115, 28, 105, true, true},
    {SetupControl::CloseButton, SetupControlKind::Button, 9, "", 633, 432, 115, 28, 106, true, false},
};

// The folder's text with every run of '\' and '/' written as one '/'.
std::string folderCompareText(const fs::path& folder)
{
    // A separator at the end is kept as one '/'. For example "/x//Data\" becomes "/x/Data/", which
    // differs from the text of "/x/Data".
    std::string text;
    for (const char c : folder.native()) {
        if (!Os::isPathSeparator(c))
            text += c;
        else if (text.empty() || text.back() != '/')
            text += '/';
    }
    return text;
}

// The nearest folder of `target` that exists, `target` itself included; at worst its root.
fs::path nearestExistingFolder(fs::path folder)
{
    // Walks up one parent at a time: for /opt/a/b with only /opt present, it tries /opt/a/b, then
    // /opt/a, and returns /opt. A folder whose status cannot be read is passed over like a missing
    // one. The root is its own parent, which ends the loop, and a lone relative name has an empty
    // parent and is returned unchanged.
    while (!folder.empty()) {
        std::error_code error;
        const fs::file_status status = fs::status(folder, error);
        if (!error && status.type() != fs::file_type::not_found)
            break;
        fs::path parent = folder.parent_path();
        if (parent.empty() || parent == folder)
            break;
        folder = std::move(parent);
    }
    return folder;
}

bool manifestExists(const fs::path& target, std::string_view game)
{
    // The error_code overload keeps an unreadable path from throwing; such a path counts as having
    // no manifest.
    std::error_code error;
    const fs::file_status status = fs::status(fixedPathBelow(fixedPathBelow(target, game), dataManifestName), error);
    return !error && status.type() != fs::file_type::not_found;
}

} // namespace

SetupWindowEnvironment processSetupWindowEnvironment()
{
    SetupWindowEnvironment environment;
    environment.detection = processDetectionEnvironment();
    // An environment without this function counts as a drive with 0 bytes free in
    // updateStartButtonUnchecked, so no copy can start from the button.
    environment.freeSpace = [](const fs::path& folder) { return Os::freeDiskSpace(folder.native()); };
    // The std::thread constructor throws std::system_error when no thread can be created; start()
    // catches it and leaves the busy state.
    environment.startThread = [](std::function<void()> body) { return std::thread(std::move(body)); };
    return environment;
}

int scaledSetupPixels(int units, double scale)
{
    // Adding 0.5 before the truncating cast rounds non-negative values to the nearest pixel: 71
    // units at scale 1.5 give 106.5, then 107.0, so 107.
    return static_cast<int>(units * scale + 0.5);
}

std::vector<SetupControlSpec> setupControls(const SetupTexts& texts, const fs::path& target, double scale)
{
    std::vector<SetupControlSpec> controls;
    for (const SetupControlRow& row : setupControlRows) {
        std::string text = row.text >= 0 ? std::string(texts[static_cast<std::size_t>(row.text)]) : row.fixedText;
        // The target comes from the file system and may hold bytes that are not UTF-8, so it goes
        // through displayText; the other rows use the program's own texts.
        if (row.control == SetupControl::TargetLine)
            text = displayText(target.native());
        controls.push_back({row.control,
                            row.kind,
                            std::move(text),
                            {scaledSetupPixels(row.x, scale), scaledSetupPixels(row.y, scale),
                             scaledSetupPixels(row.width, scale), scaledSetupPixels(row.height, scale)},
                            row.id,
                            row.tabStop,
                            row.defaultButton});
    }
    return controls;
}

bool sameFolderText(const fs::path& a, const fs::path& b)
{
    return folderCompareText(a) == folderCompareText(b);
}

std::size_t indexOfInstallation(const std::vector<Installation>& list, const std::optional<Installation>& chosen)
{
    if (!chosen)
        return 0;
    // An empty list also yields 0, which is then no valid index. fillCombo checks for an empty
    // list before it uses the selection.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (sameFolderText(list[i].folder, chosen->folder))
            return i;
    return 0;
}

SetupWindow::SetupWindow(SetupUi& ui, fs::path target, const SetupTexts& texts, SetupWindowEnvironment environment)
    : m_ui(ui), m_target(std::move(target)), m_texts(&texts), m_environment(std::move(environment))
{}

SetupWindow::~SetupWindow()
{
    // The window never ends during a copy; should its owner end it anyway, the copy stops first.
    if (m_copyThread.joinable()) {
        // The flag must be set before the join, or the join would wait for the whole copy. Without
        // the join, destroying a joinable std::thread would call std::terminate, and the job's
        // pointers to m_cancelRequested would outlive the member.
        m_cancelRequested.store(true);
        m_copyThread.join();
    }
}

int SetupWindow::run()
{
    if (!open())
        return 1;
    m_ui.runLoop();
    return m_exitCode;
}

bool SetupWindow::open()
{
    // The scale is read first because the window size and every control rectangle are computed
    // from it.
    m_scale = m_ui.scale();
    if (!m_ui.createWindow(std::string((*m_texts)[0]), scaledSetupPixels(setupClientWidth, m_scale),
                           scaledSetupPixels(setupClientHeight, m_scale), setupControls(*m_texts, m_target, m_scale),
                           *this))
        return false;
    // Needs the controls to exist, since it fills the lists and writes to the log. It runs before
    // showWindow, so the window first appears with its lists filled.
    loadState();
    m_ui.showWindow();
    m_state = SetupWindowState::Idle;
    return true;
}

void SetupWindow::command(int id)
{
    switch (id) {
    case setupCloseCommand:
    case setupEscapeCommand:
        // During a copy this button and Escape only ask the copy to stop. The window stays open
        // and becomes idle when the copy reports its end.
        if (m_busy)
            m_cancelRequested.store(true);
        else
            destroy();
        break;
    case setupBaseListCommand:
    case setupExpansionListCommand: updateStartButton(); break;
    case setupBaseFolderCommand: chooseFolder(Game::Base); break;
    case setupExpansionFolderCommand: chooseFolder(Game::Expansion); break;
    case setupStartCommand: start(); break;
    default: break;
    }
}

void SetupWindow::closeBox()
{
    // Unlike the close command, closing the window during a copy also remembers the wish to close.
    // onCopyFinished then destroys the window, whatever the copy's result.
    if (m_busy) {
        m_cancelRequested.store(true);
        m_closeWhenDone = true;
    } else {
        destroy();
    }
}

void SetupWindow::event(const SetupEvent& event)
{
    switch (event.message) {
    case WM_SETUP_LOG: appendLog(event.text); break;
    // The bar runs from 0 to 1000. The limit is applied to the 64-bit value before the cast, so a
    // large value cannot turn negative as an int.
    case WM_SETUP_PROGRESS: m_ui.setProgress(static_cast<int>(std::min<std::uint64_t>(event.value, 1000))); break;
    case WM_SETUP_DONE: onCopyFinished(event.value); break;
    default: break;
    }
}

void SetupWindow::loadState()
{
    std::size_t baseIndex = 0, expansionIndex = 0;
    try {
        // The found installations are appended to the member vectors, so these must be empty on
        // entry; open() calls this once. The preselected entries are looked up only after both
        // vectors are filled.
        const Detection detection = chooseInstallations(scanCandidates(findCandidates(m_environment.detection)));
        for (const Installation& installation : detection.installations)
            (installation.game == Game::Expansion ? m_expansionInstallations : m_baseInstallations)
                .push_back(installation);
        baseIndex = indexOfInstallation(m_baseInstallations, detection.base);
        expansionIndex = indexOfInstallation(m_expansionInstallations, detection.expansion);
    } catch (const std::exception& error) {
        // An exception may come after some entries were added. Clearing both vectors makes the
        // lists show "not found" instead of a partial result.
        m_baseInstallations.clear();
        m_expansionInstallations.clear();
        appendError(error.what());
    }
    // Both lists must be filled before updateStartButton below, because that reads the selection
    // back from the controls.
    fillCombo(SetupControl::BaseList, m_baseInstallations, baseIndex);
    fillCombo(SetupControl::ExpansionList, m_expansionInstallations, expansionIndex);
    // Both games need a manifest for the target to count as set up. The exit code is then 0 even
    // if the user closes the window without copying.
    if (manifestExists(m_target, "Valdors") && manifestExists(m_target, "Tidecrest")) {
        appendLog(std::string((*m_texts)[16]));
        m_exitCode = 0;
    }
    updateStartButton();
}

void SetupWindow::fillCombo(SetupControl list, const std::vector<Installation>& installations, std::size_t selected)
{
    if (installations.empty()) {
        // The "not found" text becomes the only entry of a disabled list. It stands for no
        // installation, so selectedInstallation must not map its index 0 to one.
        m_ui.setListEntries(list, {{std::string((*m_texts)[5]), {}}}, 0);
        m_ui.setEnabled(list, false);
        return;
    }
    // Entries keep the order of the vector, so an entry's position on screen is also its index in
    // `installations`.
    std::vector<SetupListEntry> entries;
    for (const Installation& installation : installations)
        entries.push_back(installationListEntry(installation, *m_texts));
    m_ui.setListEntries(list, entries, static_cast<int>(selected));
    m_ui.setEnabled(list, true);
}

const Installation* SetupWindow::selectedInstallation(SetupControl list,
                                                      const std::vector<Installation>& installations) const
{
    // The result points into the vector. It becomes invalid when chooseFolder adds an entry, so
    // callers use it at once or copy the installation.
    const int index = m_ui.selectedEntry(list);
    if (installations.empty() || index < 0 || static_cast<std::size_t>(index) >= installations.size())
        return nullptr;
    return &installations[static_cast<std::size_t>(index)];
}

void SetupWindow::chooseFolder(Game game)
{
    const std::string name = gameName(game);
    const std::optional<fs::path> folder = m_ui.chooseFolder(fillSetupText((*m_texts)[17], {name}),
                                                             folderPickerAcceptLabel(*m_texts), folderPickerStart());
    if (!folder || folder->empty())
        return;
    try {
        // The first installation of the game in walk order, unless a later one has a folder of its own
        // where the first is the base game kept inside the expansion.
        const Installation* picked = nullptr;
        // `picked` points into this vector, so `found` must live until the installation has been
        // copied into the list.
        const std::vector<Installation> found = scanCandidates({{*folder, "manual"}});
        for (const Installation& installation : found)
            if (installation.game == game && (!picked || (picked->partOfExpansion && !installation.partOfExpansion)))
                picked = &installation;
        if (!picked) {
            m_ui.showMessage(SetupMessageKind::Warning, std::string((*m_texts)[0]),
                             fillSetupText((*m_texts)[13], {name}), std::string((*m_texts)[setupOkText]));
            return;
        }
        std::vector<Installation>& list = game == Game::Expansion ? m_expansionInstallations : m_baseInstallations;
        std::size_t index = list.size();
        // Looks from the end for an entry with the same folder; `i-- > 0` lets the unsigned
        // counter reach 0 without wrapping. If there is none, `index` stays at the old size, which
        // is exactly the position push_back gives the new entry. A folder picked twice is thus
        // selected again, not listed twice.
        for (std::size_t i = list.size(); i-- > 0;)
            if (sameFolderText(list[i].folder, picked->folder)) {
                index = i;
                break;
            }
        if (index == list.size())
            list.push_back(*picked);
        fillCombo(game == Game::Expansion ? SetupControl::ExpansionList : SetupControl::BaseList, list, index);
    } catch (const std::exception& error) {
        appendError(error.what());
        return;
    }
    updateStartButton();
}

fs::path SetupWindow::folderPickerStart() const
{
    const DetectionEnvironment& detection = m_environment.detection;
    // Both lookups are optional functions and calling an empty std::function throws, so each is
    // tested first. If neither gives a folder, the result is an empty path.
    if (detection.diskPath) {
        std::error_code error;
        if (const std::optional<fs::path> driveC = detection.diskPath("C:\\");
            driveC && fs::is_directory(*driveC, error))
            return *driveC;
    }
    const std::optional<std::string> home = detection.variable ? detection.variable("HOME") : std::nullopt;
    return home ? fs::path(*home) : fs::path();
}

void SetupWindow::start()
{
    const Installation* base = selectedInstallation(SetupControl::BaseList, m_baseInstallations);
    const Installation* expansion = selectedInstallation(SetupControl::ExpansionList, m_expansionInstallations);
    if (!base || !expansion || m_busy)
        return;
    // An empty release marks an unknown one. The user is asked once, even if both installations
    // are unknown, and a "no" leaves everything unchanged.
    if ((base->release.empty() || expansion->release.empty()) &&
        !m_ui.askYesNo(std::string((*m_texts)[0]), std::string((*m_texts)[14]), std::string((*m_texts)[setupYesText]),
                       std::string((*m_texts)[setupNoText])))
        return;
    // The job copies both installations and the target, so the thread never reads the window's
    // vectors. The texts, the cancel flag and the UI are passed as pointers and must outlive the
    // thread.
    CopyJob job{m_texts, &m_cancelRequested, &m_ui, 0, *base, *expansion, m_target};
    // Assigning to a joinable std::thread calls std::terminate, so an earlier thread has to be
    // joined first. The cancel flag is cleared only afterwards, or an old copy still running could
    // miss its request to stop.
    joinCopyThread();
    // A cancelled copy leaves the flag set; without this the next copy would start out cancelled.
    m_cancelRequested.exchange(false);
    setBusy(true);
    m_ui.setProgress(0);
    // Set only after setBusy(true), whose call to updateStartButton measures again and renews
    // m_totalBytes.
    job.totalBytes = m_totalBytes;
    try {
        m_copyThread = m_environment.startThread([job = std::move(job)] { runCopyJob(job); });
    } catch (const std::exception& error) {
        // No thread will report, so the window leaves its busy state here.
        setBusy(false);
        // Comes after setBusy(false), which may enable the start button; appendError switches it
        // off again.
        appendError(error.what());
        m_exitCode = 1;
    }
}

void SetupWindow::updateStartButton()
{
    // Measuring touches the file system and may throw. Catching here lets command, setBusy and
    // loadState call this without handling errors: the size line is emptied, the error logged and
    // the button disabled.
    try {
        updateStartButtonUnchecked();
    } catch (const std::exception& error) {
        m_ui.setText(SetupControl::SizeLine, {});
        appendError(error.what());
    }
}

void SetupWindow::updateStartButtonUnchecked()
{
    const Installation* base = selectedInstallation(SetupControl::BaseList, m_baseInstallations);
    const Installation* expansion = selectedInstallation(SetupControl::ExpansionList, m_expansionInstallations);
    if (!base || !expansion) {
        m_ui.setText(SetupControl::SizeLine, {});
        m_ui.setEnabled(SetupControl::StartButton, false);
        return;
    }
    const CopySize size = estimateCopySize(*base, *expansion, m_target);
    m_totalBytes = size.total;
    // The target itself may not exist yet, so the space is measured at its nearest existing
    // parent. A failed measurement counts as 0 bytes free.
    const std::uint64_t free =
        m_environment.freeSpace ? m_environment.freeSpace(nearestExistingFolder(m_target)).value_or(0) : 0;
    std::string text = fillSetupText((*m_texts)[4], {formatSize(size.needed), formatSize(free)});
    // The first comparison keeps the unsigned subtraction from wrapping: 100 free and 500 needed
    // would otherwise give a huge remainder. With 3000000000 bytes needed, more than 3067108864
    // must be free.
    const bool enough = free > size.needed && free - size.needed > setupFreeSpaceHeadroom;
    if (!enough) {
        text += "  –  ";
        text += (*m_texts)[15];
    }
    m_ui.setText(SetupControl::SizeLine, text);
    m_ui.setEnabled(SetupControl::StartButton, enough && !m_busy);
}

void SetupWindow::setBusy(bool busy)
{
    m_busy = busy;
    // Closed is final: a later change of the busy flag does not bring the window back to Idle.
    if (m_state != SetupWindowState::Closed)
        m_state = busy ? SetupWindowState::Copying : SetupWindowState::Idle;
    for (const SetupControl control : {SetupControl::BaseList, SetupControl::ExpansionList,
                                       SetupControl::BaseFolderButton, SetupControl::ExpansionFolderButton})
        m_ui.setEnabled(control, !busy);
    // The loop above has enabled both lists, so one that holds only the "not found" entry is
    // disabled again. The folder buttons stay enabled.
    if (!busy) {
        m_ui.setEnabled(SetupControl::BaseList, !m_baseInstallations.empty());
        m_ui.setEnabled(SetupControl::ExpansionList, !m_expansionInstallations.empty());
    }
    m_ui.setText(SetupControl::CloseButton, std::string((*m_texts)[busy ? 8 : 9]));
    // Runs last because it reads m_busy: during a copy the start button stays off however much
    // space is free.
    updateStartButton();
}

void SetupWindow::appendLog(const std::string& text)
{
    m_ui.appendLogLine(displayText(text));
}

void SetupWindow::appendError(const char* what)
{
    // appendLog converts the whole line once more, which changes nothing, since displayText
    // returns valid UTF-8. The start button stays off until a later updateStartButton enables it.
    appendLog(std::string((*m_texts)[11]) + displayText(what));
    m_ui.setEnabled(SetupControl::StartButton, false);
}

void SetupWindow::onCopyFinished(std::uint64_t result)
{
    // The thread has reported its end, so this waits only for it to return. It must happen on the
    // window's thread, as a thread cannot join itself.
    joinCopyThread();
    if (result == 0) {
        m_ui.setProgress(1000);
        appendLog(std::string((*m_texts)[10]));
        m_exitCode = 0;
    } else if (result == 2) {
        appendLog(std::string((*m_texts)[12]));
        m_exitCode = 2;
    } else {
        m_exitCode = 1;
    }
    // The exit code is already set here, because destroy() below ends the loop and run() then
    // returns it. The busy state ends before the message box, so the window behind it is idle
    // again.
    setBusy(false);
    if (m_closeWhenDone)
        destroy();
    else if (result == 0)
        m_ui.showMessage(SetupMessageKind::Information, std::string((*m_texts)[0]), std::string((*m_texts)[10]),
                         std::string((*m_texts)[setupOkText]));
}

void SetupWindow::joinCopyThread()
{
    if (m_copyThread.joinable())
        m_copyThread.join();
}

void SetupWindow::destroy()
{
    m_state = SetupWindowState::Closed;
    m_ui.destroyWindow();
}

} // namespace orvsetup
