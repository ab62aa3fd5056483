#pragma once
// Automation runs: the last step of every engine update. It ends the program after a frame count
// (-quitAfter: engine frames since start-up; -maxFrames: logic frames), starts a -replay playback
// once no game runs, and in runner mode (-runner) ends the program when that playback has ended.
// A playback that cannot start logs "ERROR replay not found or invalid", sets exit code 3 and ends
// the program.

#include "GameEngine/Common/System/FatalError.h"

#include <cstdint>
#include <string>

// The recorder as the automation sees it; null while there is no recorder.
class ReplayControl {
public:
    virtual ~ReplayControl() = default;
    virtual bool isGameRunning() = 0;
    // False when the file is missing or not a valid replay.
    virtual bool startPlayback(const std::string& file) = 0;
    virtual bool isPlaybackRunning() = 0;
};

class Automation {
public:
    static constexpr int ReplayFailedExitCode = StartFailedExitCode;

    struct Settings {
        bool runner = false;
        int maxFrames = 0;      // 0: none
        int quitAfterFrame = 0; // 0: none
        std::string replayFile; // empty: none
    };

    explicit Automation(Settings settings) : m_settings(std::move(settings)) {}

    enum class Outcome { Continue, Quit };

    // `engineFrames`: engine updates run so far, this one included; `logicFrame`: the logic frame
    // reached. Sets the process exit code when a playback fails.
    Outcome frameStep(uint32_t engineFrames, uint32_t logicFrame, ReplayControl* replay);

    const Settings& settings() const { return m_settings; }
    bool playbackStarted() const { return m_playbackStarted; }

private:
    Settings m_settings;
    bool m_playbackStarted = false;
    bool m_playbackEnded = false;
};

// Copies the running replay into the -recordReplay folder (created when needed) under its own file
// name. False when there is nothing to copy or the copy failed; an empty folder or path does nothing.
bool copyRunningReplay(const std::string& runningReplayPath, const std::string& folder);
