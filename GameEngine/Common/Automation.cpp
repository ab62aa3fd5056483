/*
 * Decides once per engine update whether the program goes on, moving a requested replay from
 * waiting to started to ended and then testing the two frame limits. The separate
 * copyRunningReplay saves a replay file into a folder.
 */
#include "GameEngine/Common/Automation.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FatalError.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathText.h"

#include <cstdio>

Automation::Outcome Automation::frameStep(uint32_t engineFrames, uint32_t logicFrame, ReplayControl* replay)
{
    if (!m_settings.replayFile.empty() && !m_playbackEnded) {
        if (!m_playbackStarted) {
            // While a game is running the start is put off, and the next call tries again.
            if (replay == nullptr || !replay->isGameRunning()) {
                if (replay == nullptr || !replay->startPlayback(m_settings.replayFile)) {
                    logText(LogCategory::Engine, LogLevel::Error, "ERROR replay not found or invalid");
                    setProcessExitCode(ReplayFailedExitCode);
                    m_playbackEnded = true;
                    return Outcome::Quit;
                }
                m_playbackStarted = true;
            }
        } else if (replay == nullptr || !replay->isPlaybackRunning()) {
            // Marking the end keeps this branch from running again; without runner mode the
            // program goes on until a frame limit stops it.
            m_playbackEnded = true;
            if (m_settings.runner) {
                // The runner's result line: in the engine log and on standard output.
                logFormat(LogCategory::Engine, LogLevel::Info, "END replay %u", logicFrame);
                std::printf("END replay %u\n", logicFrame);
                std::fflush(stdout);
                return Outcome::Quit;
            }
        }
    }
    // Testing for a positive limit first keeps 0 or a negative value from reaching the unsigned
    // cast. A limit of 100 quits when engineFrames reaches 100.
    if (m_settings.quitAfterFrame > 0 && engineFrames >= static_cast<uint32_t>(m_settings.quitAfterFrame))
        return Outcome::Quit;
    if (m_settings.maxFrames > 0 && logicFrame >= static_cast<uint32_t>(m_settings.maxFrames))
        return Outcome::Quit;
    return Outcome::Continue;
}

bool copyRunningReplay(const std::string& runningReplayPath, const std::string& folder)
{
    if (runningReplayPath.empty() || folder.empty() || !Os::fileExists(runningReplayPath))
        return false;
    if (!Os::createFolders(folder))
        return false;
    return Os::copyFileOver(runningReplayPath, Os::joinPath(folder, Os::fileNameOf(runningReplayPath)));
}
