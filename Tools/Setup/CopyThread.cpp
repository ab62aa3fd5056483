#include "Tools/Setup/CopyThread.h"

#include "Tools/Setup/GameCopy.h"

#include <exception>
#include <fstream>
#include <string>
#include <system_error>

namespace orvsetup {

namespace {

enum CopyOutcome : std::uint64_t { copySucceeded = 0, copyFailed = 1, copyWasCancelled = 2 };

void postLine(const CopyJob& job, std::string line)
{
    job.ui->post({WM_SETUP_LOG, 0, std::move(line)});
}

// The error line for the window; the text may hold any bytes.
void postError(const CopyJob& job, std::string_view what)
{
    postLine(job, std::string((*job.texts)[11]) + displayText(what));
}

// Writes one line of the log file, ending in CR LF.
void writeLogLine(std::ofstream& log, std::string_view line)
{
    log << line << "\r\n";
}

} // namespace

int copyProgressPosition(std::uint64_t processed, std::uint64_t total)
{
    if (total == 0)
        return 0;
    if (processed >= total)
        return 1000;
    // In 128 bits, so no count is too large to scale.
    return static_cast<int>(static_cast<unsigned __int128>(processed) * 1000 / total);
}

void runCopyJob(const CopyJob& job)
{
    // Nothing is written, not even the log, when the copy would land in an installation.
    try {
        refuseCopyIntoInstallations(job.base, job.expansion, job.target);
    } catch (const std::exception& error) {
        postError(job, error.what());
        job.ui->post({WM_SETUP_DONE, copyFailed, {}});
        return;
    }

    const std::filesystem::path logPath = job.target / setupLogFileName;
    std::error_code ignored; // the copy reports a target it cannot create
    std::filesystem::create_directories(job.target, ignored);
    // Written in place and truncated at every copy: the user may read it while it grows.
    std::ofstream log(logPath, std::ios::binary | std::ios::trunc);
    postLine(job, fillSetupText((*job.texts)[18], {logPath.native()}));

    const CopyLog writeLine = [&log](const std::string& line) { writeLogLine(log, line); };
    const CopyProgress progress = [&job](std::uint64_t processed) {
        job.ui->post(
            {WM_SETUP_PROGRESS, static_cast<std::uint64_t>(copyProgressPosition(processed, job.totalBytes)), {}});
        return !job.cancelRequested->load();
    };

    std::uint64_t outcome = copyFailed;
    try {
        const CopyResult result = copyGames(job.base, job.expansion, job.target, writeLine, progress);
        writeLogLine(log, "done: " + std::to_string(result.filesCopied) + " files copied, " +
                              std::to_string(result.bytesCopied) + " bytes, " + std::to_string(result.hardLinks) +
                              " linked");
        postLine(job, fillSetupText((*job.texts)[19], {formatSize(result.bytesCopied)}));
        outcome = copySucceeded;
    } catch (const CopyCancelled&) {
        writeLogLine(log, "cancelled");
        outcome = copyWasCancelled;
    } catch (const std::exception& error) {
        writeLogLine(log, std::string("error: ") + error.what());
        postError(job, error.what());
    } catch (...) {
        // Whatever ends the copy, the window hears of it and leaves its busy state.
        writeLogLine(log, "error: unknown error");
        postError(job, "unknown error");
    }
    job.ui->post({WM_SETUP_DONE, outcome, {}});
}

} // namespace orvsetup
