#pragma once
// A recorded match's replay played back by the program (OrvaneTC -replay FILE -runner) in a folder of
// its own (a copy of the sample data, extra maps and the program), with a CRC log every 30 frames,
// compared with the CRC log the recording peer wrote. Prepare every folder before starting any
// playback: a child started while another thread still writes a program copy inherits that file
// open for writing, and the copy then cannot be run.

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/FileText.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace Tests {

// The "frame CRC" lines of a CRC log by frame.
inline std::map<uint32_t, std::string> crcLines(const std::string& path)
{
    std::map<uint32_t, std::string> lines;
    std::istringstream text(readFileText(path));
    for (std::string line; std::getline(text, line);) {
        unsigned frame = 0;
        char crc[9] = {};
        if (std::sscanf(line.c_str(), "%u %8[0-9A-F]", &frame, crc) == 2 && line == std::to_string(frame) + " " + crc)
            lines[frame] = crc;
    }
    return lines;
}

// Its exit code and the frames whose CRCs both logs hold, and how many of them agree.
struct ReplayPlayback {
    int exitCode = -1;
    bool timedOut = false;
    int both = 0;
    int equal = 0;
    std::string output;
};

// The playback folder `root`: the sample data, the maps below `maps` (when given) and a copy of
// `program`; prepared once.
inline void prepareReplayPlayback(const std::filesystem::path& root, const std::string& program,
                                  const std::string& sampleData,
                                  const std::optional<std::filesystem::path>& maps = std::nullopt)
{
    if (std::filesystem::exists(root / "OrvaneTC"))
        return;
    std::filesystem::create_directories(root / "home");
    std::filesystem::create_directories(root / "run");
    for (const char* part : {"Data", "Maps", "Window", "Art"})
        std::filesystem::copy(std::filesystem::path(sampleData) / part, root / part,
                              std::filesystem::copy_options::recursive);
    std::error_code none;
    if (maps)
        std::filesystem::copy(*maps, root / "Maps",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing,
                              none);
    std::filesystem::copy_file(program, root / "OrvaneTC");
}

inline ReplayPlayback runReplayPlayback(const std::filesystem::path& root, const std::string& replay,
                                        const std::string& liveCrcLog)
{
    ChildRun child;
    child.program = (root / "OrvaneTC").string();
    child.arguments = {"-replay", replay, "-runner", "-crcLog", (root / "pb.txt").string(), "-crcLogInterval", "30"};
    child.environment = {{"HOME", (root / "home").string()},
                         {"XDG_RUNTIME_DIR", (root / "run").string()},
                         {"XDG_CONFIG_HOME", (root / "home/.config").string()},
                         {"SDL_VIDEODRIVER", "dummy"},
                         {"SDL_AUDIODRIVER", "dummy"},
                         {"DISPLAY", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt}};
    child.outputFile = (root / "output.txt").string();
    child.timeoutSeconds = 300;
    const ChildResult result = runChild(child);
    ReplayPlayback playback{result.exitCode, result.timedOut, 0, 0, result.output};
    const auto live = crcLines(liveCrcLog);
    for (const auto& [frame, crc] : crcLines((root / "pb.txt").string()))
        if (const auto at = live.find(frame); at != live.end()) {
            ++playback.both;
            playback.equal += at->second == crc ? 1 : 0;
        }
    return playback;
}

} // namespace Tests
