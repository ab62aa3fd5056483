// The audio definition files are data files a mod may replace: any text read as AudioEvent,
// DialogEvent, MusicTrack, AudioSettings and MiscAudio blocks must end in a clean load or a reported
// error, never a crash, and leave the manager consistent (every description found by its name, with
// a sound type and a priority among the names, every listed track described, speaker types in range).
// Each input byte picks one line of the vocabulary below (Fuzz/Support/DefinitionLines.h).
#include "Fuzz/Support/DefinitionLines.h"
#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "Tests/Support/RecordingAudioDevice.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// 60 lines; keep Fuzz/CorpusWriter/AudioDefinitionSeeds.cpp in step with their order.
const char* const Lines[] = {
    "AudioEvent DefaultSoundEffect",
    "AudioEvent SampleClick",
    "AudioEvent Boom",
    "DialogEvent DefaultDialog",
    "DialogEvent Line",
    "MusicTrack DefaultMusicTrack",
    "MusicTrack SampleTheme",
    "AudioSettings",
    "MiscAudio",
    "End",
    "  Filename = theme.wav",
    "  Volume = ",
    "  VolumeShift = -",
    "  MinVolume = ",
    "  PitchShift = -5 ",
    "  PitchShift = ",
    "  Delay = 100 ",
    "  Delay = ",
    "  Limit = ",
    "  LoopCount = ",
    "  Priority = high",
    "  Priority = URGENT",
    "  Type = +WORLD -UI",
    "  Type = UI PLAYER",
    "  Type = NONE",
    "  Control = LOOP RANDOM",
    "  Sounds = a, b c",
    "  SoundsNight = n",
    "  SoundsEvening = e",
    "  SoundsMorning = m",
    "  Attack = x, y",
    "  Decay = z",
    "  MinRange = ",
    "  MaxRange = 1e30",
    "  LowPassCutoff = ",
    "  AudioRoot = Data\\Audio",
    "  SoundsExtension = wav",
    "  UseDigital = Yes",
    "  SampleCount2D = ",
    "  TimeToFadeAudio = ",
    "  TimeBetweenDrawableSounds = 4294967295",
    "  AudioFootprintInBytes = -",
    "  MinSampleVolume = ",
    "  Preferred3DSW = Soft",
    "  Relative2DVolume = -",
    "  DefaultSoundVolume = ",
    "  Default3DSoundVolume = ",
    "  DefaultMusicVolume = ",
    "  Default2DSpeakerType = 5.1 Surround",
    "  Default3DSpeakerType = Headphones",
    "  Default2DSpeakerType = ",
    "  ZoomSoundVolumePercentageAmount = ",
    "  MicrophoneDesiredHeightAboveTerrain = ",
    "  GUIClickSound = SampleClick",
    "  CrateMoney = NoSound",
    "  AircraftWheelScreech = Boom",
    "  Unknown = 1",
    "  Default2DSpeakerType = 7.1 Surround",
    "  DefaultSpeechVolume = ",
    "  RadarNotifyUnitUnderAttackSound = Line",
};
static_assert(std::size(Lines) == 60);

void check(const Tests::RecordingAudioDevice& audio)
{
    std::vector<AudioEventInfo*> infos;
    for (const int32_t type : {AT_Music, AT_Streaming, AT_SoundEffect})
        audio.collectEventInfosOfType(type, infos);
    if (infos.size() != audio.eventInfoCount())
        std::abort();
    for (const AudioEventInfo* info : infos)
        if (audio.findEventInfo(info->m_audioName) != info || info->m_priority < AP_LOWEST ||
            info->m_priority > AP_CRITICAL)
            std::abort();
    for (const AsciiString& track : audio.musicTrackNames())
        if (audio.findEventInfo(track) == nullptr)
            std::abort();
    const AudioSettings& settings = audio.audioSettings();
    for (const int32_t speaker : {settings.default2DSpeakerType, settings.default3DSpeakerType})
        if (speaker < 0 || speaker > 5)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Tests::RecordingAudioDevice audio(AudioManagerSetup{});
    Fuzz::loadDefinitionLines(data, size, Lines, 192, 150, INI_LOAD_NORMAL);
    check(audio);
    Fuzz::loadDefinitionLines(data, size, Lines, 192, 150, INI_LOAD_OVERRIDE);
    check(audio);
    return 0;
}
