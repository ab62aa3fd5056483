#pragma once
// AudioEventRTS: one playable audio event, a value object that definitions, modules and the
// interface hold by value and hand to the audio manager to play. It names an event description
// (AudioEventInfo, owned by the audio manager), says where the sound comes from (a world position,
// an object, a drawable, or nowhere) and carries the per-play overrides (volume, player index).
// Once admitted, the audio manager's copy also carries the per-play choices the device needs: the
// files to play, the variant chosen, pitch and volume-shift factors, delay, loops and play portion.
//
// Owner rules: an event has at most one owner. setPosition, attachToObject and setDrawableId take
// effect only while the owner kind is their own kind or none. Owners are found through the owner
// lookups (AudioOwnerLookup.h); an owner that is no longer found leaves its last known position.
//
// Audio handles are local to this machine: the playing handle, the description and the owner
// position never feed a logic decision, the CRC or a logic save.

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/LogicAudioQueue.h" // AudioHandle

#include <cstdint>

// An event description of the audio manager; events only point at it.
class AudioFileNaming;

enum AudioOwnerKind : int32_t {
    AUDIO_OWNER_POSITION = 0, // plays at the stored world position
    AUDIO_OWNER_DRAWABLE = 1, // follows the drawable of the owner id
    AUDIO_OWNER_OBJECT = 2,   // follows the object of the owner id
    AUDIO_OWNER_GONE = 3,     // the owner is gone: the last known position is kept
    AUDIO_OWNER_NONE = 4,
};

// Where an admitted event is in its play: attack, the sound itself, decay, done.
enum PortionToPlay : int32_t { PP_Attack = 0, PP_Sound = 1, PP_Decay = 2, PP_Done = 3 };

class AudioEventRTS {
public:
    // No name, no owner, no description, volume -1 (the description's), player index -1, handle 0.
    AudioEventRTS() = default;
    explicit AudioEventRTS(const AsciiString& eventName) : m_eventName(eventName) {}
    // Plays at the position (a null position leaves the event without owner).
    AudioEventRTS(const AsciiString& eventName, const Coord3D* position);
    // Follows the object; object id 0 leaves the event without owner.
    AudioEventRTS(const AsciiString& eventName, ObjectID ownerId);
    // Copies like the assignment.
    AudioEventRTS(const AudioEventRTS& other);
    // Copies every field; of the owner data only the position (owner kinds 0 and 3) or the owner id
    // (kinds 1 and 2).
    AudioEventRTS& operator=(const AudioEventRTS& other);

    const AsciiString& getEventName() const { return m_eventName; }
    // A name different from the current one drops the attached description.
    void setEventName(const AsciiString& name);

    // The attached description while its name is the event name; otherwise the attachment is
    // dropped and the answer is null. Attached by the audio manager (loadEventInfo).
    // Inline: the usual case, a description sharing the event's name text, is one comparison.
    const AudioEventInfo* getEventInfo() const
    {
        if (m_eventInfo == nullptr || m_eventInfo->m_audioName.str() == m_eventName.str())
            return m_eventInfo;
        return checkedEventInfo();
    }
    void setEventInfo(const AudioEventInfo* info);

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
    // owner is gone or was last found, else (0, 0, 0).
    const Coord3D& getStoredPosition() const { return m_position; }
    // Where the sound comes from now, or null without owner. A drawable or object owner is looked
    // up and its position stored; when it is not found the owner kind becomes AUDIO_OWNER_GONE and
    // the last known position is the answer.
    const Coord3D* getPosition()
    {
        if (m_ownerKind == AUDIO_OWNER_POSITION || m_ownerKind == AUDIO_OWNER_GONE)
            return &m_position;
        return ownerPosition();
    }

    // The index of the player controlling the owner object (a drawable's object for a drawable
    // owner); the event's own index when there is no owner object, it is not found or has no
    // controlling player.
    int32_t getPlayerIndex() const;
    void setPlayerIndex(int32_t index) { m_playerIndex = index; }

    // The event's own volume unless it is -1; else the description's; without one 0.5.
    float getVolume() const
    {
        if (m_volume != -1.0f)
            return m_volume;
        const AudioEventInfo* info = getEventInfo();
        return info != nullptr ? info->m_volume : VolumeWithoutDescription;
    }
    // The volume of an event that has neither its own volume nor a description.
    static constexpr float VolumeWithoutDescription = 0.5f;
    void setVolume(float volume) { m_volume = volume; }

    // Whether the sound is placed in the world: it has no description or a WORLD one, and an owner
    // that is a position or has a non-zero id.
    bool isPositional() const;

    AudioHandle getPlayingHandle() const { return m_playingHandle; }
    void setPlayingHandle(AudioHandle handle) { m_playingHandle = handle; }
    // Whether the audio manager still plays the playing handle; false while no audio manager exists.
    bool isPlaying() const;
    // The handle of a playing sound this event replaces (set by the device's limit test); 0: none.
    AudioHandle getHandleToReplace() const { return m_handleToReplace; }
    void setHandleToReplace(AudioHandle handle) { m_handleToReplace = handle; }

    // --- Play choices of an admitted event: the audio manager makes them when it admits the event
    // (file names, pitch, volume shift, delay, loops, variant), the device reads and advances them. ---
    const AsciiString& getFileName() const { return m_fileName; }
    const AsciiString& getAttackFileName() const { return m_attackFileName; }
    const AsciiString& getDecayFileName() const { return m_decayFileName; }
    float getPitch() const { return m_pitch; }
    float getVolumeShift() const { return m_volumeShift; }
    // Milliseconds to wait before playing.
    float getDelay() const { return m_delay; }
    void decreaseDelay(float milliseconds) { m_delay -= milliseconds; }
    // Loops left: 0 loops forever, -1 is finished.
    int32_t getLoopCount() const { return m_loopCount; }
    void setLoopCount(int32_t count) { m_loopCount = count; }
    // 1 becomes -1 (finished); above 1 one less; 0 (forever) and finished stay.
    void decreaseLoopCount();
    // False only once the loops are finished (-1).
    bool hasMoreLoops() const { return m_loopCount >= 0; }
    int32_t getVariantIndex() const { return m_variantIndex; }
    void setVariantIndex(int32_t index) { m_variantIndex = index; }
    int32_t getSoundsPlayed() const { return m_soundsPlayed; }
    PortionToPlay getPlayPortion() const { return m_playPortion; }
    void setPlayPortion(PortionToPlay portion) { m_playPortion = portion; }
    // Attack -> sound -> decay (skipped without a decay file) -> done; leaving the sound counts one
    // more sound played for descriptions with ALL.
    void advancePlayPortion();
    bool isLogicalAudio() const { return m_logicalAudio; }
    void setIsLogicalAudio(bool logical) { m_logicalAudio = logical; }
    bool isUninterruptible() const { return m_uninterruptible; }
    // Speech that must not overlap other speech is uninterruptible.
    void setUninterruptible(bool uninterruptible) { m_uninterruptible = uninterruptible; }
    // Music only: the track fades in.
    bool getShouldFade() const { return m_shouldFade; }
    void setShouldFade(bool fade) { m_shouldFade = fade; }
    // The global data's TimeOfDay (0 none, 1 morning, 2 afternoon, 3 evening, 4 night), set by the
    // drawable; stored and copied only.
    int32_t getTimeOfDay() const { return m_timeOfDay; }
    void setTimeOfDay(int32_t timeOfDay) { m_timeOfDay = timeOfDay; }

    // The file to play: music and speech play the description's file, sound effects the next
    // variant of Sounds (in order, or a random one that does not repeat the last with three or more
    // variants under RANDOM); a localized copy replaces the path when it exists. Sound effects also
    // draw their delay. Nothing happens without a description. Every random choice uses the audio
    // generator: the logical-audio flag selects nothing, so local state never moves the logic's.
    void generateFileName(const AudioFileNaming& naming);
    // Pitch, volume shift, loop count, play portion and the attack and decay files; clears the
    // logical-audio flag. Nothing happens without a description.
    void generatePlayInfo(const AudioFileNaming& naming);

private:
    const AudioEventInfo* checkedEventInfo() const;
    const Coord3D* ownerPosition();
    // Every field but the owner data.
    void copyPlayData(const AudioEventRTS& other);

    AsciiString m_fileName;
    mutable const AudioEventInfo* m_eventInfo = nullptr; // valid while its name is the event name
    AudioHandle m_playingHandle = AHSV_NoSound;
    AudioHandle m_handleToReplace = AHSV_NoSound;
    AsciiString m_eventName;
    AsciiString m_attackFileName;
    AsciiString m_decayFileName;
    float m_volume = -1.0f;
    int32_t m_timeOfDay = 2; // afternoon
    Coord3D m_position;
    uint32_t m_ownerId = 0; // object id (owner kind 2) or drawable id (owner kind 1)
    AudioOwnerKind m_ownerKind = AUDIO_OWNER_NONE;
    bool m_logicalAudio = false;
    bool m_uninterruptible = false;
    bool m_shouldFade = false;
    float m_pitch = 1.0f;
    float m_volumeShift = 0.0f;
    float m_delay = 0.0f;
    int32_t m_loopCount = 1;
    int32_t m_variantIndex = -1;
    int32_t m_soundsPlayed = 0;
    int32_t m_playerIndex = -1;
    PortionToPlay m_playPortion = PP_Attack;
};
