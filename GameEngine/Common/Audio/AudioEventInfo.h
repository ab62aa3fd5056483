#pragma once
// AudioEventInfo: the description of one sound the game can play (an "AudioEvent", "DialogEvent" or
// "MusicTrack" block), owned by the audio manager and named by events (AudioEventRTS). Copying a
// description copies every field, the lists included.
//
// DynamicAudioEventInfo: a per-object copy of a description whose name, loop flag, loop count,
// volumes, ranges and priority a map object or a drawable may override; the overrides are saved with
// the game (xferOverrides).
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"

#include <cstdint>
#include <vector>

class Xfer;
class DynamicAudioEventInfo;

// Priority names ("Priority", an index), then null.
enum AudioPriority : int32_t { AP_LOWEST = 0, AP_LOW = 1, AP_NORMAL = 2, AP_HIGH = 3, AP_CRITICAL = 4 };
extern const char* const AudioPriorityNames[];

// Type names ("Type", bit n for name n), then null.
enum SoundTypeBits : uint32_t {
    ST_UI = 0x0001,
    ST_WORLD = 0x0002,
    ST_SHROUDED = 0x0004,
    ST_GLOBAL = 0x0008,
    ST_VOICE = 0x0010,
    ST_PLAYER = 0x0020,
    ST_ALLIES = 0x0040,
    ST_ENEMIES = 0x0080,
    ST_EVERYONE = 0x0100,
};
extern const char* const SoundTypeNames[];

// Control names ("Control", bit n for name n), then null.
enum AudioControlBits : uint32_t {
    AC_LOOP = 0x0001,
    AC_RANDOM = 0x0002,
    AC_ALL = 0x0004,
    AC_POSTDELAY = 0x0008,
    AC_INTERRUPT = 0x0010,
};
extern const char* const AudioControlNames[];

// What kind of block defined a description.
enum AudioType : int32_t { AT_Music = 0, AT_Streaming = 1, AT_SoundEffect = 2 };

class AudioEventInfo : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(AudioEventInfo, "AudioEventInfo")

public:
    AudioEventInfo() = default;
    AudioEventInfo(const AudioEventInfo&) = default;
    AudioEventInfo& operator=(const AudioEventInfo&) = default;

    // False here; true for a DynamicAudioEventInfo.
    virtual bool isDynamic() const { return false; }
    // Null here; the description itself for a DynamicAudioEventInfo.
    virtual DynamicAudioEventInfo* asDynamic() { return nullptr; }
    virtual const DynamicAudioEventInfo* asDynamic() const { return nullptr; }

    AsciiString m_audioName;
    AsciiString m_filename;     // music and speech, relative to their folder
    float m_volume = 0.0f;      // 0..1
    float m_volumeShift = 0.0f; // lower bound of the random volume factor, as a fraction
    float m_minVolume = 0.0f;
    float m_pitchShiftMin = 0.0f; // lowest pitch factor
    float m_pitchShiftMax = 0.0f; // highest pitch factor
    int32_t m_delayMin = 0;       // milliseconds
    int32_t m_delayMax = 0;       // milliseconds
    int32_t m_limit = 0;          // most instances playing at once; 0: no limit
    int32_t m_loopCount = 0;      // 0: forever
    int32_t m_priority = AP_LOWEST;
    uint32_t m_type = 0;    // SoundTypeBits
    uint32_t m_control = 0; // AudioControlBits
    std::vector<AsciiString> m_soundsMorning;
    std::vector<AsciiString> m_sounds; // the variants
    std::vector<AsciiString> m_soundsNight;
    std::vector<AsciiString> m_soundsEvening;
    std::vector<AsciiString> m_attackSounds;
    std::vector<AsciiString> m_decaySounds;
    float m_lowPassFreq = 0.0f; // fraction
    float m_minDistance = 0.0f; // world units: full volume inside
    float m_maxDistance = 0.0f; // world units: silent beyond
    int32_t m_soundType = AT_Music;
};

class DynamicAudioEventInfo : public AudioEventInfo {
    MEMORY_POOL_GLUE_WITH_NAME(DynamicAudioEventInfo, "DynamicAudioEventInfo")

public:
    // Bits of the override mask.
    enum OverrideBits : uint32_t {
        OVERRIDE_NAME = 0x01,
        OVERRIDE_LOOP_FLAG = 0x02,
        OVERRIDE_LOOP_COUNT = 0x04,
        OVERRIDE_VOLUME = 0x08,
        OVERRIDE_MIN_VOLUME = 0x10,
        OVERRIDE_MIN_RANGE = 0x20,
        OVERRIDE_MAX_RANGE = 0x40,
        OVERRIDE_PRIORITY = 0x80,
    };

    // An empty description without overrides.
    DynamicAudioEventInfo() = default;
    // A copy of every field of `info`, without overrides.
    explicit DynamicAudioEventInfo(const AudioEventInfo& info) : AudioEventInfo(info) {}

    bool isDynamic() const override { return true; }
    DynamicAudioEventInfo* asDynamic() override { return this; }
    const DynamicAudioEventInfo* asDynamic() const override { return this; }

    // Keeps the current name as the base name and takes `name`.
    void overrideEventName(const AsciiString& name);
    void overrideLoopFlag(bool loop);
    void overrideLoopCount(int32_t count);
    void overrideVolume(float volume);
    void overrideMinVolume(float volume);
    void overrideMinRange(float range);
    void overrideMaxRange(float range);
    void overridePriority(int32_t priority);

    uint32_t overrideBits() const { return m_overrideBits; }
    bool isOverridden(OverrideBits bit) const { return (m_overrideBits & bit) != 0; }
    // The name before overrideEventName; the name itself when it was not overridden.
    const AsciiString& baseEventName() const;

    // Version 1: the version byte, one byte of override bits, then the overridden values in bit
    // order (loop flag as a bool, loop count as int, four reals, priority as one byte). The name adds
    // no data: its owner saves the base name and renames the description. A loaded priority outside
    // the priority names throws SAVE_CODE_INVALID_DATA.
    void xferOverrides(Xfer& xfer);

private:
    // Sets or clears LOOP in Control.
    void setLoopControl(bool loop);

    uint32_t m_overrideBits = 0;
    AsciiString m_baseName;
};
