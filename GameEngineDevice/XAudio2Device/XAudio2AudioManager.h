#pragma once
// XAudio2AudioManager: the audio manager's device ("TheAudio" in every run). It opens the output
// through the audio engine layer (Platform/XAudio2), serves the request list (one pass per logic
// frame, 1000/30 ms), plays each admitted sound effect as one source voice over the whole decoded
// file from its AudioFileCache, walks every playing sound through its attack, sound and decay
// portions and its loops, positions 3D sounds once per frame, fades music out and answers what is
// playing.
//
// Music and speech play as streams (SoundStream): their file is decoded ahead in blocks on a job
// worker (TheJobSystem; none: on this thread), and the stream's voice is made and started in the
// first pass that finds the first block decoded (at once when it already is). Until then the record
// is listed without a voice; a file that turns out missing or unreadable ends it with its no-voice
// line. Music goes back to its start at the end of the file, each completed play counting as a loop.
// A stream voice has no callback: each pass hands it the blocks decoded since, and a speech stream
// is finished once its voice has played its last block. Portions after the stream (a decay file)
// play from the cache as before.
//
// Routing: music to the music submix, 2D sounds to the sound submix, 3D sounds to the 3D submix,
// speech and playImmediately voices to the speech submix; the category volumes are applied to every
// source voice. Without an output (no engine library, creation or mastering voice failing) every
// category is switched off and the program runs silent.
//
// Threads: everything runs on the thread that owns the manager (see AudioManager) except the two
// voice callbacks of XAudio2SoundCallback, which the mixer thread calls: they only store into a
// record's two atomics. A record, and the cache data its voice plays, are given up only after
// DestroyVoice of that voice has returned.

#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngineDevice/XAudio2Device/SoundStream.h"
#include "Platform/XAudio2/XAudio2.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <memory>
#include <utility>
#include <vector>

class AudioEventInfo;
class AudioFileCache;

// One sound the device plays.
struct PlayingAudio {
    enum VoiceKind : uint32_t { Kind2D = 0, Kind3D = 1, KindStream = 2, KindNone = 3 };

    IXAudio2SourceVoice* sourceVoice = nullptr;
    uint32_t voiceKind = KindNone;
    std::atomic<uint32_t> finished{0}; // 1: the buffer ended (mixer thread) or the record is to retire
    AudioEventRTS* audioEvent = nullptr;
    const uint8_t* cachedFile = nullptr; // a reference held in the file cache
    bool stopped = false;                // never loop or restart again
    bool ownsEvent = true;
    int32_t fadeStep = 0;
    std::atomic<uint32_t> loopsCompleted{0}; // mixer thread
    int32_t loggedPlayCount = 0;
    uint32_t sourceChannels = 0;         // of the voice's format
    std::unique_ptr<SoundStream> stream; // music and speech; given up after the voice
};

// The one voice callback of every record voice: the context is the record.
class XAudio2SoundCallback final : public IXAudio2VoiceCallback {
public:
    void OnVoiceProcessingPassStart(UINT32 /*bytesRequired*/) override {}
    void OnVoiceProcessingPassEnd() override {}
    void OnStreamEnd() override {}
    void OnBufferStart(void* /*context*/) override {}
    void OnBufferEnd(void* context) override;
    void OnLoopEnd(void* context) override;
    void OnVoiceError(void* /*context*/, HRESULT /*error*/) override {}
};

class XAudio2AudioManager : public AudioManager {
public:
    using RecordList = std::list<std::unique_ptr<PlayingAudio>>;

    // One request pass per logic frame at 30 frames per second, as a 32-bit float.
    static constexpr float RequestPassMs = 1000.0f / 30.0f;
    static constexpr UINT32 MaxOutputChannels = 64;
    static constexpr float SpeedOfSound = 343.5f;
    static constexpr UINT32 DefaultOutputRate = 44100;
    static constexpr UINT32 EngineNtddiVersion = 0x0A000010;

    explicit XAudio2AudioManager(AudioManagerSetup setup);
    // Closes the device, deletes the file cache, then clears TheAudio.
    ~XAudio2AudioManager() override;

    void init() override;
    void postProcessLoad() override {}
    void reset() override;
    void update() override;

    void stopAudio(uint32_t categoryMask) override;
    void pauseAudio(uint32_t categoryMask) override;
    void resumeAudio(uint32_t categoryMask) override;
    void pauseAmbient(bool /*pause*/) override {}
    void killEventImmediately(AudioHandle handle) override;
    void nextMusicTrack() override;
    void prevMusicTrack() override;
    bool isMusicPlaying() const override;
    bool musicPlayCount(const AsciiString& trackName, int count) const override;
    AsciiString currentMusicTrackName() const override;
    bool isHandlePlaying(AudioHandle handle) const override;
    using AudioManager::isHandlePlaying;
    void openDevice() override;
    void closeDevice() override;
    void* device() override { return m_xaudio2; }
    int providerCount() const override { return 1; }
    AsciiString providerName(int index) const override;
    int providerIndex(const AsciiString& /*name*/) const override { return 0; }
    int selectedProvider() const override { return 0; }
    void setSpeakerType(int index) override { m_selectedSpeakerType = static_cast<uint32_t>(index); }
    int speakerType() const override { return static_cast<int>(m_selectedSpeakerType); }
    uint32_t max2DSamples() const override;
    uint32_t max3DSamples() const override;
    uint32_t maxStreams() const override;
    bool violatesEventLimit(AudioEventRTS& event) override;
    bool canReplaceLowerPriority(AudioEventRTS& event) override;
    bool isAlreadyPlaying(const AudioEventRTS& event) const override;
    bool isObjectSpeaking(ObjectID id) const override;
    void applyVolumeToPlaying(const AsciiString& name, float volume) override;
    void stopPlayingByName(const AsciiString& name) override;
    void stopMutedPlaying() override;
    bool isNonGameStreamPlaying() const override;
    void playImmediately(const AudioEventRTS& event) override;
    void processRequests() override;
    void setPreferredProvider(const AsciiString& name) override { m_preferredProvider = name; }
    void setPreferredSpeaker(const AsciiString& name) override { m_preferredSpeaker = name; }
    float fileLengthMs(const AsciiString& fileName) override;
    void closeSamplesUsingFile(const void* cachedFile) override;
    void deviceFrameHook() override {}

    // --- Device operations below the overrides. ---
    void startPlayingEvent(AudioEventRTS* event);
    const uint8_t* createVoice2D(AudioEventRTS& event, PlayingAudio& record);
    const uint8_t* createVoice3D(AudioEventRTS& event, PlayingAudio& record);
    // Success shows as a stream on the record (its voice follows once the first block is ready).
    void createStreamVoice(AudioEventRTS& event, PlayingAudio& record);
    void destroyPlayingAudio(std::unique_ptr<PlayingAudio> record);
    void releaseSourceVoice(PlayingAudio& record);
    void continueFinishedAudio(PlayingAudio& record);
    void updatePlayingAudio();
    float getEffectiveVolume(AudioEventRTS& event) const;
    void positionVoice3D(PlayingAudio& record, const Coord3D& position);
    void refreshVoiceVolume(PlayingAudio& record);
    void stopHandle(AudioHandle handle);
    void stopAllAudio();

    // --- State, for the owner and tests. ---
    AudioFileCache& fileCache() { return *m_fileCache; }
    const RecordList& playing2D() const { return m_playing2D; }
    const RecordList& playing3D() const { return m_playing3D; }
    const RecordList& playingStreams() const { return m_playingStreams; }
    const RecordList& fadingMusic() const { return m_fadingMusic; }
    std::size_t immediateVoiceCount() const { return m_immediateVoices.size(); }
    uint32_t outputChannels() const { return m_outputChannels; }
    // The speaker mask the 3D positioning was set up with.
    uint32_t positioningChannelMask() const { return m_channelMask; }
    IXAudio2SubmixVoice* musicSubmix() const { return m_musicSubmix; }
    IXAudio2SubmixVoice* soundSubmix() const { return m_soundSubmix; }
    IXAudio2SubmixVoice* sound3DSubmix() const { return m_sound3DSubmix; }
    IXAudio2SubmixVoice* speechSubmix() const { return m_speechSubmix; }
    IXAudio2MasteringVoice* masteringVoice() const { return m_masteringVoice; }
    void setOverrides(uint32_t samples2D, uint32_t samples3D, uint32_t streams);
    // True when a playing or fading stream holds `data` as one of its blocks.
    bool streamHoldsBlock(const void* data) const;

private:
    struct ImmediateVoice {
        IXAudio2SourceVoice* voice;
        const uint8_t* cachedFile;
    };
    enum class StreamCategory { Music, Speech, Other };

    // The shared steps of the three creations; the submix and the volume by kind come from the caller.
    // Null when no voice was made (the reference is then given back).
    const uint8_t* createVoice(AudioEventRTS& event, PlayingAudio& record, IXAudio2SubmixVoice* submix, float volume,
                               float pitch, const Coord3D* position, bool loopForever);
    IXAudio2SourceVoice* newSourceVoice(const uint8_t* data, IXAudio2VoiceCallback* callback,
                                        IXAudio2SubmixVoice* submix);
    IXAudio2SourceVoice* newSourceVoice(const WAVEFORMATEX& format, IXAudio2VoiceCallback* callback,
                                        IXAudio2SubmixVoice* submix);
    // Makes and starts a stream record's voice once its first block is ready; false when the stream
    // failed (its file is reported) or no voice could be made.
    bool startStreamVoice(PlayingAudio& record);
    // Keeps each stream of the list decoding and playing: starts voices, counts completed plays,
    // marks speech that has played out finished, and removes the records whose stream failed.
    void serviceStreams(RecordList& list);
    // True while the record's stream may still give a voice.
    static bool streamStarting(const PlayingAudio& record);
    // Destroys the voice, then gives the data back.
    void releaseVoiceAndFile(IXAudio2SourceVoice*& voice, const uint8_t*& data);
    RecordList& listOf(const AudioEventRTS& event);
    const RecordList& listOf(const AudioEventRTS& event) const;
    float categoryVolume(const PlayingAudio& record) const;
    // The listener of the 3D positioning from the manager's listener position and orientation.
    void refreshListener();
    // The emitter every 3D voice is positioned with; only its position changes per voice.
    void prepareEmitter();
    // The effective volume of a positional sound effect at `position`; `volume3D` is the 3D category's.
    float positionalVolume(const AudioEventRTS& event, const AudioEventInfo* info, const Coord3D& position,
                           float volume3D) const;
    // Removes (and destroys) the first record of `list` whose event has that handle; false: none.
    bool destroyFirstWithHandle(RecordList& list, AudioHandle handle);
    // Selects the voices of `mask` (bit 1 music, 2 sound, 4 3D sound, 8 speech).
    template <class Action>
    void forCategoryRecords(uint32_t mask, Action action);
    // Runs the finished and volume steps over one list; `extra` handles each live record of it and
    // answers false to remove it.
    template <class Extra>
    void passOver(RecordList& list, const char* endedLine, Extra extra);
    // Destroys each record of the lists that the predicate selects.
    template <class Predicate>
    void destroyWhere(std::initializer_list<RecordList*> lists, Predicate predicate);
    // Stops the music and plays the next (or previous) track.
    void switchMusicTrack(bool forward);
    // Destroys the playImmediately voices whose buffer has ended, then gives their data back.
    void retireImmediateVoices();
    void destroyList(RecordList& list);

    IXAudio2* m_xaudio2 = nullptr;
    IXAudio2MasteringVoice* m_masteringVoice = nullptr;
    IXAudio2SubmixVoice* m_musicSubmix = nullptr;
    IXAudio2SubmixVoice* m_soundSubmix = nullptr;
    IXAudio2SubmixVoice* m_sound3DSubmix = nullptr;
    IXAudio2SubmixVoice* m_speechSubmix = nullptr;
    X3DAUDIO_HANDLE m_x3dAudio{};
    uint32_t m_outputChannels = 2;
    uint32_t m_channelMask = 0;
    bool m_comInitialized = false;
    XAudio2Library m_library; // found by the first openDevice, reused by later ones
    AsciiString m_preferredProvider;
    AsciiString m_preferredSpeaker;
    uint32_t m_selectedSpeakerType = 0;
    RecordList m_playing2D;
    RecordList m_playing3D;
    RecordList m_playingStreams;
    RecordList m_fadingMusic;
    std::vector<ImmediateVoice> m_immediateVoices;
    std::unique_ptr<AudioFileCache> m_fileCache;
    uint32_t m_override2DSamples = 0;
    uint32_t m_override3DSamples = 0;
    uint32_t m_overrideStreams = 0;
    const PlayingAudio* m_destroying = nullptr; // out of its list while its voice goes
    XAudio2SoundCallback m_callback;
    std::vector<float> m_matrix; // room for 64 x 64 coefficients
    X3DAUDIO_LISTENER m_listener{};
    std::array<X3DAUDIO_DISTANCE_CURVE_POINT, 2> m_flatCurvePoints{{{0.0f, 1.0f}, {1.0f, 1.0f}}};
    X3DAUDIO_DISTANCE_CURVE m_emitterCurve{};
    X3DAUDIO_EMITTER m_emitter{};
    X3DAUDIO_DSP_SETTINGS m_dsp{};
};
