#pragma once
// FFmpegVideoPlayer: opens a movie of the list as an FFmpegVideoStream. The file "<Filename>.bik" is
// looked for in this order:
//   1. "Data\Movies\<Filename>.bik" when a mounted mod serves it (the first source holding it in
//      mount order was mounted as a mod), opened through ArchiveFileSystem::openModFile; once its
//      stream is made (or refused) the diagnostic log gets "MOD film <path> geladen" or "MOD film
//      <path> nicht lesbar", and a mod copy that cannot play goes on to the next place;
//   2. "Data/<language>/Movies/<Filename>.bik" in the game file system;
//   3. "Data\Movies\<Filename>.bik" in the game file system.
// Only the demuxers of the player's list may take a file. A name without a record, a Filename that
// would leave the game folders ("..", rooted), a file that no place holds and a file without a
// usable video stream give null; nothing is thrown. Each open that gives null writes one warning to
// the engine log: "movie <internal name> not played: <path>: <reason>", the path being the last
// place that held a file (the game copy's path when none did) and the reason "not found",
// "container not allowed", "picture <w> x <h> beyond 4096", "no video stream", "no decoder for
// <codec>" and the like.
//
// The sound track plays on the audio manager's engine object (TheAudio's device; none: silent) at
// its speech volume.
//
// Main thread.

#include "GameEngine/GameClient/Video/VideoPlayer.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Os {
class Clock;
}

struct FFmpegVideoPlayerSetup {
    // Reads the movie files in init; null: nothing is read.
    DefinitionLoader* definitions = nullptr;
    // The current language's name ("english"); empty or absent: the language folder is skipped.
    std::function<std::string()> languageName;
    // The comma-separated demuxers a movie may use.
    std::string demuxers = "bink";
};

class FFmpegVideoPlayer final : public VideoPlayer {
public:
    static constexpr const char* MovieFolder = "Data\\Movies";
    static constexpr const char* MovieExtension = "bik";
    // Longest diagnostic line, in characters.
    static constexpr std::size_t LogLineLimit = 511;

    // Streams pace their frames by `clock`.
    FFmpegVideoPlayer(Os::Clock& clock, FFmpegVideoPlayerSetup setup);

    VideoStream* open(const AsciiString& internalName) override;
    // The same as open.
    VideoStream* load(const AsciiString& internalName) override;

    const std::string& demuxers() const { return m_setup.demuxers; }

private:
    static void logRefusal(const AsciiString& internalName, const std::string& path, const std::string& reason);

    Os::Clock& m_clock;
    FFmpegVideoPlayerSetup m_setup;
};
