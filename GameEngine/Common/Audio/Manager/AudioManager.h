#pragma once
// AudioManager: the engine's audio subsystem ("TheAudio"), everything of it that does not depend on
// the audio device. It owns the event descriptions (by name, kept in definition order), admits play
// requests (prepareAudioEvent) and hands admitted events to its music and sound managers, which
// queue requests for the device. It keeps the four category switches, the three volume layers (user
// volume, script factor, current volume), the per-name volume overrides, the muting while the game
// window has no focus, the listener and the camera-zoom volume factor, the music track list, the
// settings record and the miscellaneous sounds.
//
// The device class implements the pure virtual operations; its init calls this init and then opens
// the device; its reset calls this reset, its own clean-up, clearRequests and then
// removeDynamicEventInfos; its update calls this update, deviceFrameHook and processRequests.
//
// A description never moves and is never freed while an event may point at it: a redefinition
// overwrites the existing description in place, and per-object descriptions go only in the device's
// reset, after the logic and the client have reset.
//
// One thread at a time: the main thread, or during a logic step the thread that runs it (admission
// through the logic-audio queue) while the main thread waits. Admission calls nothing of the device
// but its answers about what plays.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/AudioEventServices.h"
#include "GameEngine/Common/Audio/AudioSettings.h"
#include "GameEngine/Common/Audio/Manager/AudioRequest.h"
#include "GameEngine/Common/Audio/Manager/MusicManager.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class AudioEventInfo;
class DynamicAudioEventInfo;

// Answers of admission besides a real handle (see also AHSV_NoSound, AHSV_StopTheMusic and
// AHSV_StopTheMusicFade).
inline constexpr AudioHandle AHSV_NotPlayed = 1;   // no name, "NoSound", category off, speech blocked
inline constexpr AudioHandle AHSV_Muted = 2;       // below the settings' MinSampleVolume
inline constexpr AudioHandle AHSV_NotForLocal = 3; // does not concern the local player
inline constexpr AudioHandle AHSV_FirstHandle = 6;

// What the engine gives the manager when it makes it.
struct AudioManagerSetup {
    // Reads the audio definition files and answers whether a game file exists; null: nothing is read
    // and no file exists.
    DefinitionLoader* definitions = nullptr;
    // The current language's name (localized audio files); empty without one.
    std::function<std::string()> languageName;
    // -audioLog: diagnostic lines "AUDIO <logic frame> <text>".
    bool audioLog = false;
};

class AudioManager : public SubsystemInterface,
                     public LogicAudioTarget,
                     public AudioEventServices,
                     public AudioFileNaming,
                     public DefaultAudioVolumeSource {
public:
    static constexpr int CATEGORY_COUNT = 4; // music, sound, 3D sound, speech
    static constexpr float NO_VOLUME_OVERRIDE = -1.0f;

    // Installs the readers of the audio definition blocks and the source of unset user volumes.
    explicit AudioManager(AudioManagerSetup setup);
    // Releases every request, then the descriptions.
    ~AudioManager() override;

    // Reads the ten audio definition files in order, makes the music and sound managers and takes the
    // user volumes from the settings.
    void init() override;
    // Clears the overrides and the uninterruptible-speech flag; volumes back to the user volumes.
    // Descriptions, music tracks and handles stay.
    void reset() override;
    // Listener position, orientation and zoom factor from the tactical view; unchanged without one.
    void update() override;

    // --- Device operations. ---
    void pauseAudio(uint32_t categoryMask) override = 0;
    void resumeAudio(uint32_t categoryMask) override = 0;
    void pauseAmbient(bool pause) override = 0;
    virtual void stopAudio(uint32_t categoryMask) = 0;
    virtual void killEventImmediately(AudioHandle handle) = 0;
    virtual void nextMusicTrack() = 0;
    virtual void prevMusicTrack() = 0;
    virtual bool isMusicPlaying() const = 0;
    // Whether that track plays and has completed at least `count` plays.
    virtual bool musicPlayCount(const AsciiString& trackName, int count) const = 0;
    virtual AsciiString currentMusicTrackName() const = 0;
    // The base answers true; the device searches its queues.
    bool isHandlePlaying(AudioHandle handle) const override;
    virtual void openDevice() = 0;
    virtual void closeDevice() = 0;
    virtual void* device() = 0;
    virtual int providerCount() const = 0;
    virtual AsciiString providerName(int index) const = 0;
    virtual int providerIndex(const AsciiString& name) const = 0;
    virtual int selectedProvider() const = 0;
    virtual void setSpeakerType(int index) = 0;
    virtual int speakerType() const = 0;
    virtual uint32_t max2DSamples() const = 0;
    virtual uint32_t max3DSamples() const = 0;
    virtual uint32_t maxStreams() const = 0;
    virtual bool violatesEventLimit(AudioEventRTS& event) = 0;
    virtual bool canReplaceLowerPriority(AudioEventRTS& event) = 0;
    virtual bool isAlreadyPlaying(const AudioEventRTS& event) const = 0;
    virtual bool isObjectSpeaking(ObjectID id) const = 0;
    virtual void applyVolumeToPlaying(const AsciiString& name, float volume) = 0;
    virtual void stopPlayingByName(const AsciiString& name) = 0;
    virtual void stopMutedPlaying() = 0;
    virtual bool isNonGameStreamPlaying() const = 0;
    virtual void playImmediately(const AudioEventRTS& event) = 0;
    virtual void setPreferredProvider(const AsciiString& name) = 0;
    virtual void setPreferredSpeaker(const AsciiString& name) = 0;
    virtual float fileLengthMs(const AsciiString& fileName) = 0;
    virtual void closeSamplesUsingFile(const void* cachedFile) = 0;
    // Per-frame step before the requests.
    virtual void deviceFrameHook() = 0;

    // --- Admission and requests. ---
    // Admission: writes the handle and returns an admitted copy owned by the caller until it is
    // dispatched or released, or null. The caller's event takes the copy's variant index.
    AudioEventRTS* prepareAudioEvent(AudioEventRTS& event, AudioHandle& handle) override;
    // To the music manager for music, else to the sound manager; takes ownership.
    void dispatchPreparedEvent(AudioEventRTS* admitted) override;
    // Admits a copy of the event and dispatches it; the caller keeps its event.
    virtual AudioHandle addAudioEvent(const AudioEventRTS& event);
    // 4 and 5: to the music manager; 0 to 3: nothing; above: a stop request.
    void removeAudioEvent(AudioHandle handle) override;
    void removeEventsByName(const AsciiString& name) override { stopPlayingByName(name); }
    void removeDisabledEvents() override { stopMutedPlaying(); }
    // Deletes an admitted event that will not be played; null is ignored.
    void releaseEvent(AudioEventRTS* admitted) override;
    bool isHandlePlaying(AudioHandle handle) override { return std::as_const(*this).isHandlePlaying(handle); }
    // A request taken from the pool.
    virtual AudioRequest* newRequest(bool ownsEvent);
    // Back to the pool; null is ignored.
    virtual void releaseRequest(AudioRequest* request);
    virtual void appendRequest(AudioRequest* request);
    // Nothing here; the device plays, delays and stops.
    virtual void processRequests() {}
    // Releases every request (and the events of play requests); the list is then empty.
    void clearRequests();
    const std::deque<AudioRequest*>& requests() const { return m_requests; }

    // --- Descriptions. ---
    // The description of that name; a new empty one when there is none (definition blocks fill it).
    virtual AudioEventInfo* newEventInfo(const AsciiString& name);
    // Takes the description. For a known name its fields are copied into the existing description
    // (which keeps its address) and the given one is freed. Returns the registered description.
    virtual AudioEventInfo& addEventInfo(std::unique_ptr<AudioEventInfo> info);
    virtual AudioEventInfo* findEventInfo(const AsciiString& name) const;
    void loadEventInfo(AudioEventRTS& event) override;
    bool isValidAudioEvent(const AudioEventRTS& event) override;
    void addDynamicAudioEventInfo(DynamicAudioEventInfo* info) override;
    // Frees every per-object description.
    virtual void removeDynamicEventInfos();
    // Appends every description of the sound type, in definition order.
    virtual void collectEventInfosOfType(int32_t soundType, std::vector<AudioEventInfo*>& infos) const;
    std::size_t eventInfoCount() const { return m_eventInfos.size(); }
    // The length of one play of the event (attack, sound and decay); 0 without a description.
    virtual float eventLengthMs(const AudioEventRTS& event);
    // Whether the file of the last music description exists.
    virtual bool isMusicPresent();

    // --- Switches and volumes. ---
    virtual bool isCategoryOn(uint32_t category) const;
    virtual void setCategoryOn(bool on, uint32_t categoryMask);
    // The script factor (or with AUDIO_VOLUME_USER the user volume) of each category in the mask.
    void setVolume(float volume, uint32_t categoryMask) override;
    virtual float getVolume(uint32_t category) const;
    virtual void setZoomVolumeFactor(float factor);
    float zoomVolumeFactor() const { return m_zoomFactor; }
    float userVolume(uint32_t category) const { return m_userVolume[categoryIndex(category)]; }
    float scriptFactor(uint32_t category) const { return m_scriptFactor[categoryIndex(category)]; }
    void setEventNameEnabled(const AsciiString& name, bool enabled) override;
    // -1 removes the name's override; an empty name clears them all.
    void setEventNameVolume(const AsciiString& name, float volume) override;
    std::size_t volumeOverrideCount() const { return m_volumeOverrides.size(); }
    // The volume of the first override of that name (case-sensitive); none without one.
    std::optional<float> volumeOverride(const AsciiString& name) const;
    // Mutes every category until regainFocus (a second call keeps the first saved volumes).
    virtual void loseFocus();
    virtual void regainFocus();
    bool volumesChanged() const { return (m_flags & FLAG_VOLUMES_CHANGED) != 0; }
    void clearVolumesChanged() { m_flags &= ~FLAG_VOLUMES_CHANGED; }
    bool isUninterruptibleSpeechPlaying() const { return (m_flags & FLAG_UNINTERRUPTIBLE_SPEECH) != 0; }
    void setUninterruptibleSpeechPlaying(bool playing);

    // --- Listener. ---
    virtual void setListenerPosition(const Coord3D& position, const Coord3D& orientation);
    virtual const Coord3D& listenerPosition() const { return m_listenerPosition; }
    const Coord3D& listenerOrientation() const { return m_listenerOrientation; }

    // --- Music tracks and speakers. ---
    void addMusicTrackName(const AsciiString& name) { m_musicTracks.push_back(name); }
    const std::vector<AsciiString>& musicTrackNames() const { return m_musicTracks; }
    // The track after (before) the first (last) one of that name; the first (last) track when it is
    // the last (first) or unknown; "" without tracks.
    AsciiString nextTrackName(const AsciiString& name) const;
    AsciiString prevTrackName(const AsciiString& name) const;
    virtual int speakerTypeIndex(const AsciiString& name) const;
    virtual AsciiString speakerTypeName(int index) const;
    virtual void setProviderHardware(bool hardware);
    virtual bool isProviderHardware() const { return (m_flags & FLAG_PROVIDER_HARDWARE) != 0; }
    virtual void setSpeakerMatches3D(bool matches);
    virtual bool speakerMatches3D() const { return (m_flags & FLAG_SPEAKER_MATCHES_3D) != 0; }
    virtual void refreshDeviceFlags();
    virtual bool checkProviderHardware() const;
    virtual bool checkSpeakerMatches3D() const;

    // Whether the event concerns the local player (or the observed one).
    virtual bool isForLocalPlayer(AudioEventRTS& event) const;
    virtual AudioHandle newHandle() { return m_nextHandle++; }

    // --- Records. ---
    AudioSettings& settings() { return m_settings; }
    const AudioSettings& audioSettings() const override { return m_settings; }
    bool audioFileExists(const AsciiString& path) const override;
    AsciiString audioLanguageName() const override;
    MiscAudio& miscAudio() { return m_miscAudio; }
    const MiscAudio* getMiscAudio() const override { return &m_miscAudio; }
    // The settings' default volume of the kind, 0..100: music and speech as they stand; sound lowered
    // by a negative Relative2DVolume r (x (1 + r)), 3D sound by a positive one (x (1 - r)).
    float defaultAudioVolume(AudioVolumeKind kind) const override;
    // An event without a name, for callers without an event of their own.
    const AudioEventRTS& emptyEvent() const { return m_emptyEvent; }
    MusicManager* musicManager() { return m_musicManager.get(); }
    SoundManager* soundManager() { return m_soundManager.get(); }

    // --- Diagnostics. ---
    bool isAudioLogOn() const { return m_setup.audioLog; }
    // With the audio log on: "AUDIO <logic frame> <text>", the text formatted printf-style.
    void audioLog(const char* format, ...) const __attribute__((format(printf, 2, 3)));

protected:
    // The request list itself, for the device that serves it; it releases what it removes.
    std::deque<AudioRequest*>& requestList() { return m_requests; }
    // Writes one finished diagnostic line (the engine's diagnostic log).
    virtual void writeAudioLogLine(const char* line) const;

private:
    enum Flags : uint8_t {
        FLAG_SPEECH_ON = 0x01,
        FLAG_SOUND_ON = 0x02,
        FLAG_SOUND_3D_ON = 0x04,
        FLAG_MUSIC_ON = 0x08,
        FLAG_VOLUMES_CHANGED = 0x10,
        FLAG_PROVIDER_HARDWARE = 0x20,
        FLAG_SPEAKER_MATCHES_3D = 0x40,
        FLAG_UNINTERRUPTIBLE_SPEECH = 0x80,
    };
    struct VolumeOverride {
        AsciiString name;
        float volume;
    };
    struct EventInfoDeleter {
        void operator()(AudioEventInfo* info) const;
    };

    // Index of the volume arrays: 0 music, 1 sound, 2 3D sound, 3 speech.
    static int categoryIndex(uint32_t category);
    static uint8_t categoryFlag(uint32_t category);
    void setFlag(uint8_t flag, bool on);
    // The reason a category switch refuses the sound type; null when it admits it.
    const char* categoryOffReason(int32_t soundType) const;

    AudioManagerSetup m_setup;
    AudioSettings m_settings;
    MiscAudio m_miscAudio;
    std::unique_ptr<MusicManager> m_musicManager;
    std::unique_ptr<SoundManager> m_soundManager;
    Coord3D m_listenerPosition;
    Coord3D m_listenerOrientation;
    std::deque<AudioRequest*> m_requests; // owned
    std::vector<AsciiString> m_musicTracks;
    // Descriptions in definition order, and their index by name (case-sensitive).
    std::vector<std::unique_ptr<AudioEventInfo, EventInfoDeleter>> m_eventInfos;
    std::unordered_map<std::string, AudioEventInfo*> m_eventInfoByName;
    AudioHandle m_nextHandle = AHSV_FirstHandle;
    std::vector<VolumeOverride> m_volumeOverrides;
    std::array<float, CATEGORY_COUNT> m_volume{};
    std::array<float, CATEGORY_COUNT> m_scriptFactor{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, CATEGORY_COUNT> m_userVolume{};
    float m_zoomFactor = 1.0f;
    AudioEventRTS m_emptyEvent;
    // The user volumes in force before the window lost focus; set only while it has no focus.
    std::optional<std::array<float, CATEGORY_COUNT>> m_savedFocusVolumes;
    uint8_t m_flags = FLAG_SPEECH_ON | FLAG_SOUND_ON | FLAG_SOUND_3D_ON | FLAG_MUSIC_ON;
};
