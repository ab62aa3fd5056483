/*
 * Turns event names and movie names into playing lengths in milliseconds. A sound event is
 * resolved through the audio settings to one or more file paths, whose lengths come from
 * fileLengthMs and are added up; a movie's length comes from its frame count and rate. Nothing is
 * cached, so each lookup opens the files again. A result of 0 covers a missing name, an unreadable
 * file and an empty sound alike.
 */
#include "GameEngineDevice/XAudio2Device/FileMediaLengths.h"

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngineDevice/XAudio2Device/SoundDecoding.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cctype>
#include <cmath>

namespace {

bool hasMp3Suffix(const std::string& path)
{
    // A shorter name would make size() - 4 wrap round, and substr would throw.
    if (path.size() < 4)
        return false;
    std::string suffix = path.substr(path.size() - 4);
    for (char& c : suffix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return suffix == ".mp3";
}

} // namespace

uint32_t FileMediaLengths::fileLengthMs(const std::string& path)
{
    if (path.empty() || TheFileSystem == nullptr)
        return 0;
    if (hasMp3Suffix(path)) {
        FFmpegFileSource source;
        if (!source.openFile(path, FFmpegFileSource::SoundFormats) || source.audioStreamIndex() < 0)
            return 0;
        // FFmpeg counts this duration in microseconds, so 2500999 gives 2500 ms. An unknown
        // duration is negative and ends as 0.
        const int64_t duration = source.formatContext()->duration;
        return duration > 0 ? static_cast<uint32_t>(std::min<int64_t>(duration / 1000, UINT32_MAX)) : 0;
    }
    File* file = TheFileSystem->openFile(path, 0);
    if (file == nullptr)
        return 0;
    std::size_t size = 0;
    // The read also closes the file, so no path below closes it.
    const std::unique_ptr<char[]> bytes = file->readEntireAndClose(&size);
    return bytes != nullptr ? waveLengthMs(reinterpret_cast<const uint8_t*>(bytes.get()), size) : 0;
}

uint32_t FileMediaLengths::soundLengthMs(const AsciiString& eventName) const
{
    if (TheAudio == nullptr)
        return 0;
    const AudioEventInfo* info = TheAudio->findEventInfo(eventName);
    if (info == nullptr)
        return 0;
    const AudioSettings& settings = TheAudio->audioSettings();
    const int32_t type = info->m_soundType;
    const AsciiString& folder = type == AT_Music       ? settings.musicFolder
                                : type == AT_Streaming ? settings.streamingFolder
                                                       : settings.soundsFolder;
    const std::string prefix = std::string(settings.audioRoot.str()) + "\\" + folder.str() + "\\";
    const std::string suffix = type == AT_Music ? std::string() : "." + std::string(settings.soundsExtension.str());
    // Only the first name of a list is measured; it stands for the whole list.
    auto lengthOf = [&](const std::vector<AsciiString>& names) -> uint64_t {
        return names.empty() ? 0 : fileLengthMs(prefix + names.front().str() + suffix);
    };

    // Three 32-bit lengths can be added here, so the sum is kept in 64 bits and capped at the end
    // instead of wrapping.
    uint64_t total = 0;
    if (type == AT_Music || type == AT_Streaming)
        total += info->m_filename.isEmpty() ? 0 : fileLengthMs(prefix + info->m_filename.str());
    else
        total += lengthOf(info->m_sounds);
    total += lengthOf(info->m_attackSounds) + lengthOf(info->m_decaySounds);
    return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

uint32_t FileMediaLengths::movieLengthMs(const AsciiString& movieName) const
{
    if (movieName.isEmpty())
        return 0;
    FFmpegFileSource source;
    const std::string path = std::string("Data\\Movies\\") + movieName.str() + ".bik";
    if (!source.openFile(path, FFmpegFileSource::MovieFormats) || source.videoStreamIndex() < 0)
        return 0;
    // The exact frame duration: 30 frames at 30 fps last 1000 ms, not 30 x 33.
    const double milliseconds = std::floor(source.frameCount() * 1000.0 / source.framesPerSecond());
    // Compared before the cast, because converting a double beyond the range of uint32_t is
    // undefined.
    return milliseconds >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(milliseconds);
}
