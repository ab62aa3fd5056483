#pragma once
// The setup window's copy: copyGames on a thread of its own, with a detailed log file in the target
// folder, reporting to the window only through posted events (SetupUi::post), WM_SETUP_DONE last.

#include "Tools/Setup/SetupRecords.h"
#include "Tools/Setup/SetupUi.h"
#include "Tools/Setup/SetupWindowText.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace orvsetup {

// The log file written directly in the target folder.
inline constexpr std::string_view setupLogFileName = "OrvaneEinrichtung.log";

// What one copy works on. The texts and the cancel flag belong to the window, which outlives the
// thread; everything else is the thread's own copy.
struct CopyJob {
    const SetupTexts* texts = nullptr;                  // texts 11, 18 and 19
    const std::atomic<bool>* cancelRequested = nullptr; // read only
    SetupUi* ui = nullptr;                              // receives every event
    std::uint64_t totalBytes = 0;                       // the progress denominator
    Installation base;
    Installation expansion;
    std::filesystem::path target;
};

// The progress bar's position 0..1000 for `processed` of `total` bytes: 0 when the total is 0,
// rounded down, never above 1000.
int copyProgressPosition(std::uint64_t processed, std::uint64_t total);

// The thread body: refuses a target that overlaps an installation before writing anything, creates
// the target and truncates its log file, posts text 18, copies, writes the closing line ("done: ...",
// "cancelled" or "error: ..."), posts text 19 or the error line, and posts WM_SETUP_DONE with 0
// (success), 1 (error) or 2 (cancelled) as its last event.
void runCopyJob(const CopyJob& job);

} // namespace orvsetup
