#pragma once
// LogicAudioQueue: the only way logic code reaches audio. During the logic step every request is
// recorded; after the step the main thread hands the records in order to the audio manager.
//
// A sound is admitted at once (the audio manager prepares an admitted copy and gives its handle),
// so the logic gets the handle during the step; the admitted copy is handed over after the step. A
// sound removed within the same step is never handed over: its admitted copy is released. Every
// admitted copy still queued when the queue is cleared or destroyed is released too.
//
// The queue runs on the thread of the logic step while the main thread waits, and is flushed on the
// main thread: it takes no lock.

#include "GameEngine/Common/System/AsciiString.h"

#include <cstdint>
#include <vector>

class AudioEventRTS;
class DynamicAudioEventInfo;
class MiscAudio;

using AudioHandle = uint32_t;

// Special handles: 0 is no sound; removing 4 stops the current music, 5 fades it out. Handles of
// sounds are above 5.
inline constexpr AudioHandle AHSV_NoSound = 0;
inline constexpr AudioHandle AHSV_StopTheMusic = 4;
inline constexpr AudioHandle AHSV_StopTheMusicFade = 5;

// Category mask bits of pause, resume and volume requests.
enum AudioCategoryMask : uint32_t {
    AUDIO_CATEGORY_MUSIC = 0x1,
    AUDIO_CATEGORY_SOUND = 0x2,
    AUDIO_CATEGORY_SOUND_3D = 0x4,
    AUDIO_CATEGORY_SPEECH = 0x8,
    AUDIO_VOLUME_USER = 0x10, // setVolume: the user's volume instead of the script volume
};

// The audio manager operations the queue calls. Contract for the audio subsystem; all run on the
// thread that holds the logic (admission, isHandlePlaying, getMiscAudio) or on the main thread
// (everything else, during flush), never both at once.
class LogicAudioTarget {
public:
    virtual ~LogicAudioTarget() = default;
    // Admission: always writes the handle; returns an admitted copy owned by the caller until it is
    // dispatched or released, or null when the sound is not admitted. May change the caller's event
    // (its variant index).
    virtual AudioEventRTS* prepareAudioEvent(AudioEventRTS& event, AudioHandle& handle) = 0;
    virtual void dispatchPreparedEvent(AudioEventRTS* admitted) = 0; // takes ownership
    virtual void releaseEvent(AudioEventRTS* admitted) = 0;          // takes ownership
    virtual bool isHandlePlaying(AudioHandle handle) = 0;
    virtual const MiscAudio* getMiscAudio() const = 0;
    // Whether the event has a name and the audio manager holds a description of it.
    virtual bool isValidAudioEvent(const AudioEventRTS& event) = 0;
    // Registers a per-object description (takes ownership; the audio manager drops it at a reset).
    virtual void addDynamicAudioEventInfo(DynamicAudioEventInfo* info) = 0;

    virtual void removeAudioEvent(AudioHandle handle) = 0;
    virtual void removeEventsByName(const AsciiString& name) = 0;
    virtual void pauseAudio(uint32_t categoryMask) = 0;
    virtual void resumeAudio(uint32_t categoryMask) = 0;
    virtual void pauseAmbient(bool pause) = 0;
    virtual void setVolume(float volume, uint32_t categoryMask) = 0;
    virtual void setEventNameEnabled(const AsciiString& name, bool enabled) = 0;
    virtual void setEventNameVolume(const AsciiString& name, float volume) = 0;
    virtual void removeDisabledEvents() = 0;
};

class LogicAudioQueue {
public:
    enum RecordKind : int32_t {
        ADD_EVENT = 0,
        REMOVE_EVENT = 1,
        REMOVE_EVENTS_NAMED = 2,
        PAUSE_AUDIO = 3,
        RESUME_AUDIO = 4,
        PAUSE_AMBIENT = 5,
        SET_VOLUME = 6,
        SET_EVENT_TYPE_ENABLED = 7,
        SET_EVENT_VOLUME_OVERRIDE = 8,
        REMOVE_DISABLED_EVENTS = 9,
    };

    explicit LogicAudioQueue(LogicAudioTarget& target) : m_target(target) {}
    ~LogicAudioQueue(); // clear()
    LogicAudioQueue(const LogicAudioQueue&) = delete;
    LogicAudioQueue& operator=(const LogicAudioQueue&) = delete;

    // Admits the event now and records the admitted copy with its handle (kind 0); returns the handle
    // (written by the audio manager also when the sound is not admitted; nothing is recorded then).
    // Callers never pass an event without a name.
    AudioHandle addAudioEvent(AudioEventRTS& event);
    // 0: nothing. A handle above 5 whose add is still queued: the add is dropped and its admitted copy
    // released. Otherwise a kind 1 record (4 and 5 address the current music).
    void removeAudioEvent(AudioHandle handle);
    // True while an add of the handle is queued or the audio manager reports it playing.
    bool isHandlePlaying(AudioHandle handle);

    void pauseAudio(uint32_t categoryMask);  // kind 3
    void resumeAudio(uint32_t categoryMask); // kind 4
    void pauseAmbient(bool pause);           // kind 5
    // Kind 6; the volume is 0..1 (the caller converts a script percentage; values outside are
    // clamped).
    void setVolume(float volume, uint32_t categoryMask);
    void removeEventsNamed(const AsciiString& name);                    // kind 2
    void setEventTypeEnabled(const AsciiString& name, bool enabled);    // kind 7
    void setEventVolumeOverride(const AsciiString& name, float volume); // kind 8; -1.0 removes it
    // Appends an empty record of `kind` (9: remove disabled events).
    void append(RecordKind kind);

    const MiscAudio* getMiscAudio() const { return m_target.getMiscAudio(); }
    // Asked at once, like isHandlePlaying.
    bool isValidAudioEvent(const AudioEventRTS& event) { return m_target.isValidAudioEvent(event); }
    // Registered at once; the audio manager owns the description from now on.
    void addDynamicAudioEventInfo(DynamicAudioEventInfo* info) { m_target.addDynamicAudioEventInfo(info); }

    // Main thread, after the logic step: hands every record in order to the audio manager.
    void flush();
    // Drops every record, releasing the admitted copies.
    void clear();

    std::size_t pendingRecordCount() const { return m_records.size(); }

private:
    struct Record {
        explicit Record(RecordKind recordKind) : kind(recordKind) {}
        RecordKind kind;
        AudioEventRTS* admitted = nullptr; // kind 0, owned until dispatched or released
        AudioHandle handle = 0;
        uint32_t mask = 0;
        float value = 0.0f;
        bool flag = false;
        AsciiString name;
    };

    // The record of a queued, admitted add of `handle`; end() when there is none.
    std::vector<Record>::iterator findQueuedAdd(AudioHandle handle);

    LogicAudioTarget& m_target;
    std::vector<Record> m_records;
};
