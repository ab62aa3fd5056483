/*
 * Finds the file of a named movie and makes a stream from the first copy that plays. In open, one
 * local function opens a source at a place and a second turns that source into a stream. Both note
 * why a copy failed in the same pair of variables, which the closing warning prints.
 */
#include "GameEngine/GameClient/Video/FFmpegVideoPlayer.h"

#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/GameClient/Video/FFmpegVideoStream.h"

#include <cstdio>

namespace {

// Handed to each stream as a callback, so the stream needs no knowledge of the audio manager.
float speechVolume()
{
    return TheAudio != nullptr ? TheAudio->getVolume(AUDIO_CATEGORY_SPEECH) : 0.0f;
}

} // namespace

// The base is initialised before the members, so `setup.definitions` is read before `setup` is
// moved from.
FFmpegVideoPlayer::FFmpegVideoPlayer(Os::Clock& clock, FFmpegVideoPlayerSetup setup)
    : VideoPlayer(setup.definitions), m_clock(clock), m_setup(std::move(setup))
{}

void FFmpegVideoPlayer::logRefusal(const AsciiString& internalName, const std::string& path, const std::string& reason)
{
    logFormat(LogCategory::Client, LogLevel::Warn, "movie %s not played: %s: %s", internalName.str(), path.c_str(),
              reason.c_str());
}

VideoStream* FFmpegVideoPlayer::open(const AsciiString& internalName)
{
    const Video* video = findVideo(internalName);
    if (video == nullptr) {
        logRefusal(internalName, "-", "no Video definition");
        return nullptr;
    }
    // A record with the file name "intro" gives "Data\Movies\intro.bik".
    const std::string fileName = std::string(video->fileName.str()) + "." + MovieExtension;
    const std::string moviePath = std::string(MovieFolder) + "\\" + fileName;
    // The record's file name comes from data: it may name files below the movie folders only.
    if (!isContainedRelativePath(moviePath)) {
        logRefusal(internalName, moviePath, "the file name leaves the movie folders");
        return nullptr;
    }

    // The last place that held a file, and why it could not be played.
    std::string refusedPath = moviePath;
    std::string refusal = "not found";
    auto stream = [&](std::unique_ptr<FFmpegFileSource> source, const std::string& path) -> VideoStream* {
        // The device is looked up at each open, so a stream gets whatever audio engine exists at
        // that moment.
        IXAudio2* device = TheAudio != nullptr ? static_cast<IXAudio2*>(TheAudio->device()) : nullptr;
        std::string reason;
        std::unique_ptr<FFmpegVideoStream> made =
            FFmpegVideoStream::create(std::move(source), m_clock, device, &speechVolume, &reason);
        if (made)
            return attachStream(std::move(made));
        refusedPath = path;
        refusal = std::move(reason);
        return nullptr;
    };
    auto openAt = [&](const std::string& path, File* file) -> VideoStream* {
        auto source = std::make_unique<FFmpegFileSource>();
        const char* demuxers = m_setup.demuxers.c_str();
        if (file != nullptr ? source->openOn(file, demuxers) : source->openFile(path, demuxers))
            return stream(std::move(source), path);
        // A place without the file leaves the earlier reason alone: if the mod copy had no decoder
        // and the other copies are missing, the warning still names the mod copy. The comparison
        // depends on the exact text that FFmpegFileSource reports.
        if (source->failure() != "not found") {
            refusedPath = path;
            refusal = source->failure();
        }
        return nullptr;
    };

    if (TheArchiveFileSystem != nullptr) {
        if (File* modFile = TheArchiveFileSystem->openModFile(moviePath)) {
            VideoStream* made = openAt(moviePath, modFile);
            char line[LogLineLimit + 1];
            // A line that is too long is cut to LogLineLimit characters; the extra byte of the
            // array holds the terminator.
            std::snprintf(line, sizeof line, "MOD film %s %s", moviePath.c_str(),
                          made != nullptr ? "geladen" : "nicht lesbar");
            writeLogLine(line);
            if (made != nullptr)
                return made;
        }
    }

    const std::string language = m_setup.languageName ? m_setup.languageName() : std::string();
    if (!language.empty()) {
        const std::string languagePath = "Data/" + language + "/Movies/" + fileName;
        // The language name becomes part of the path, so the joined path is checked again; one
        // that fails is skipped without a log entry.
        if (isContainedRelativePath(languagePath))
            if (VideoStream* made = openAt(languagePath, nullptr))
                return made;
    }

    if (VideoStream* made = openAt(moviePath, nullptr))
        return made;
    logRefusal(internalName, refusedPath, refusal);
    return nullptr;
}

VideoStream* FFmpegVideoPlayer::load(const AsciiString& internalName)
{
    return open(internalName);
}
