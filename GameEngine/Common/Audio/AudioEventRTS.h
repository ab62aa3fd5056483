#pragma once
// AudioEventRTS: one playable audio event, a value object that definitions, modules and the
// interface hold by value and hand to the audio manager to play. It names an event description
// (AudioEventInfo, owned by the audio manager), says where the sound comes from (a world position,
// an object, a drawable, or nowhere) and carries the per-play overrides (volume, player index) and
// the playing handle the audio manager gave it.
//
// Owner rules: an event has at most one owner. setPosition, attachToObject and setDrawableId take
// effect only while the owner kind is their own kind or none.
//
// Audio handles are local to this machine: the playing handle, the description and the owner
// position never feed a logic decision, the CRC or a logic save.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/LogicAudioQueue.h" // AudioHandle

#include <cstdint>

// An event description of the audio manager; events only point at it.
class AudioEventInfo;

enum AudioOwnerKind : int32_t {
    AUDIO_OWNER_POSITION = 0, // plays at the stored world position
    AUDIO_OWNER_DRAWABLE = 1, // follows the drawable of the owner id
    AUDIO_OWNER_OBJECT = 2,   // follows the object of the owner id
    AUDIO_OWNER_GONE = 3,     // the owner is gone: the last known position is kept
    AUDIO_OWNER_NONE = 4,
};

class AudioEventRTS {
public:
    // Empty names, no owner, no description, volume 1.0, player index -1, handle 0.
    AudioEventRTS() = default;
    explicit AudioEventRTS(const AsciiString& eventName) : m_eventName(eventName) {}

    const AsciiString& getEventName() const { return m_eventName; }
    // A name different from the current one drops the attached description.
    void setEventName(const AsciiString& name);

    // The attached description, or null. Attached by the audio manager (loadEventInfo).
    const AudioEventInfo* getEventInfo() const { return m_eventInfo; }
    void setEventInfo(const AudioEventInfo* info) { m_eventInfo = info; }

    // The sound follows the object, unless the event already has another owner (a position or a
    // drawable).
    void attachToObject(ObjectID id);
    // The sound follows the drawable, unless the event already has another owner.
    void setDrawableId(DrawableID id);
    // The sound plays at the position, unless the event already has another owner; null is ignored.
    void setPosition(const Coord3D* position);

    AudioOwnerKind getOwnerKind() const { return m_ownerKind; }
    // The owner object's id when the owner is an object, else INVALID_ID.
    ObjectID getObjectId() const;
    // The owner drawable's id when the owner is a drawable, else INVALID_DRAWABLE_ID.
    DrawableID getDrawableId() const;
    // The stored position: the owner position for a position owner, the last known one after the
    // owner is gone, else (0, 0, 0).
    const Coord3D& getStoredPosition() const { return m_position; }

    // The event's own player index (-1: none), used when it has no owner object.
    int32_t getPlayerIndex() const { return m_playerIndex; }
    void setPlayerIndex(int32_t index) { m_playerIndex = index; }

    // The event's own volume, 0..1.
    float getVolume() const { return m_volume; }
    void setVolume(float volume) { m_volume = volume; }

    AudioHandle getPlayingHandle() const { return m_playingHandle; }
    void setPlayingHandle(AudioHandle handle) { m_playingHandle = handle; }
    // Whether the audio manager still plays the playing handle; false while no audio manager exists.
    bool isPlaying() const;

private:
    AsciiString m_eventName;
    const AudioEventInfo* m_eventInfo = nullptr;
    AudioHandle m_playingHandle = AHSV_NoSound;
    float m_volume = 1.0f;
    Coord3D m_position;
    uint32_t m_ownerId = 0; // object id (owner kind 2) or drawable id (owner kind 1)
    AudioOwnerKind m_ownerKind = AUDIO_OWNER_NONE;
    int32_t m_playerIndex = -1;
};
