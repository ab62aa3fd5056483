#pragma once
// FileMediaLengths: the media length lookup over the game file system. Event descriptions and the
// audio settings come from the audio manager of the moment (TheAudio; none: sounds answer 0). Sound
// files are read from the base-language folders of the audio settings (".mp3" files through FFmpeg's mp3 demuxer, the
// rest as RIFF/WAVE headers); movies through FFmpegFileSource with the movie demuxers.

#include "GameEngine/Common/Audio/MediaLengthLookup.h"

#include <string>

class FileMediaLengths : public MediaLengthLookup {
public:
    uint32_t soundLengthMs(const AsciiString& eventName) const override;
    uint32_t movieLengthMs(const AsciiString& movieName) const override;

    // The length of one sound file in milliseconds; 0 when it cannot be read.
    static uint32_t fileLengthMs(const std::string& path);
};
