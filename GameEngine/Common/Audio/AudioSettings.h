#pragma once
// AudioSettings: the audio manager's settings record, read from the "AudioSettings" block: where the
// audio files are, the device limits, the admission threshold, the default volumes, and the rules of
// the listener's height and of the camera-zoom volume. Created zero-filled: every field the block
// does not give stays 0, empty or off. The four user volumes come from the user settings store.
//
// AudioFileNaming: what building an admitted event's file names needs from the audio manager.

#include "GameEngine/Common/System/AsciiString.h"

#include <cstdint>

struct AudioSettings {
    AsciiString audioRoot;
    AsciiString soundsFolder; // sound effects, attack and decay files
    AsciiString musicFolder;
    AsciiString streamingFolder; // speech
    AsciiString soundsExtension; // appended to variant, attack and decay names
    bool useDigital = false;
    bool useMidi = false;
    int32_t outputRate = 0;
    int32_t outputBits = 0;
    int32_t outputChannels = 0;
    int32_t sampleCount2D = 0;
    int32_t sampleCount3D = 0;
    int32_t streamCount = 0;
    int32_t globalMinRange = 0;
    int32_t globalMaxRange = 0;
    int32_t timeBetweenDrawableSounds = 0; // logic frames
    int32_t timeToFadeAudio = 0;           // logic frames
    uint32_t audioFootprintInBytes = 0;
    float minSampleVolume = 0.0f; // events below it are not played
    AsciiString preferred3DHW[4];
    AsciiString preferred3DSW;
    float relative2DVolume = 0.0f;
    float defaultSoundVolume = 0.0f;
    float default3DSoundVolume = 0.0f;
    float defaultSpeechVolume = 0.0f;
    float defaultMusicVolume = 0.0f;
    int32_t default2DSpeakerType = 0;
    int32_t default3DSpeakerType = 0;
    // The user's volumes, 0..1.
    float userSoundVolume = 0.0f;
    float user3DSoundVolume = 0.0f;
    float userSpeechVolume = 0.0f;
    float userMusicVolume = 0.0f;
    float microphoneDesiredHeightAboveTerrain = 0.0f;
    float microphoneMaxPercentageBetweenGroundAndCamera = 0.0f; // fraction
    float zoomMinDistance = 0.0f;
    float zoomMaxDistance = 0.0f;
    float zoomSoundVolumePercentageAmount = 0.0f; // fraction
};

class AudioFileNaming {
public:
    virtual ~AudioFileNaming() = default;
    virtual const AudioSettings& audioSettings() const = 0;
    // Whether the game's file system holds the file (a game path with backslashes).
    virtual bool audioFileExists(const AsciiString& path) const = 0;
    // The current language's name, the folder of localized audio files.
    virtual AsciiString audioLanguageName() const = 0;
};
