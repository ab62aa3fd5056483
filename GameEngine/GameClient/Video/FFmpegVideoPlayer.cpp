#include "GameEngine/GameClient/Video/FFmpegVideoPlayer.h"

#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/GameClient/Video/FFmpegFileSource.h"
#include "GameEngine/GameClient/Video/FFmpegVideoStream.h"

#include <cstdio>

namespace {

float speechVolume()
{
    return TheAudio != nullptr ? TheAudio->getVolume(AUDIO_CATEGORY_SPEECH) : 0.0f;
}

} // namespace

FFmpegVideoPlayer::FFmpegVideoPlayer(Os::Clock& clock, FFmpegVideoPlayerSetup setup)
    : VideoPlayer(setup.definitions), m_clock(clock), m_setup(std::move(setup))
{
}

VideoStream* FFmpegVideoPlayer::open(const AsciiString& internalName)
{
    const Video* video = findVideo(internalName);
    if (video == nullptr)
        return nullptr;
    const std::string fileName = std::string(video->fileName.str()) + "." + MovieExtension;
    const std::string moviePath = std::string(MovieFolder) + "\\" + fileName;
    // The record's file name comes from data: it may name files below the movie folders only.
    if (!isContainedRelativePath(moviePath))
        return nullptr;

    auto stream = [&](std::unique_ptr<FFmpegFileSource> source) -> VideoStream* {
        IXAudio2* device = TheAudio != nullptr ? static_cast<IXAudio2*>(TheAudio->device()) : nullptr;
        std::unique_ptr<FFmpegVideoStream> made =
            FFmpegVideoStream::create(std::move(source), m_clock, device, &speechVolume);
        return made ? attachStream(std::move(made)) : nullptr;
    };
    const char* demuxers = m_setup.demuxers.c_str();

    if (TheArchiveFileSystem != nullptr) {
        if (File* modFile = TheArchiveFileSystem->openModFile(moviePath)) {
            auto source = std::make_unique<FFmpegFileSource>();
            const bool opened = source->openOn(modFile, demuxers);
            char line[LogLineLimit + 1];
            std::snprintf(line, sizeof line, "MOD film %s %s", moviePath.c_str(), opened ? "geladen" : "nicht lesbar");
            writeLogLine(line);
            if (opened)
                return stream(std::move(source));
        }
    }

    const std::string language = m_setup.languageName ? m_setup.languageName() : std::string();
    if (!language.empty()) {
        const std::string languagePath = "Data/" + language + "/Movies/" + fileName;
        auto source = std::make_unique<FFmpegFileSource>();
        if (isContainedRelativePath(languagePath) && source->openFile(languagePath, demuxers))
            return stream(std::move(source));
    }

    auto source = std::make_unique<FFmpegFileSource>();
    if (source->openFile(moviePath, demuxers))
        return stream(std::move(source));
    return nullptr;
}

VideoStream* FFmpegVideoPlayer::load(const AsciiString& internalName)
{
    return open(internalName);
}
