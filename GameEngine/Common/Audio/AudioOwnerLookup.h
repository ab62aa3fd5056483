#pragma once
// How audio events find the objects and drawables that own them. The game logic installs the object
// lookup and the game client the drawable lookup while they exist; while a slot is empty, no object
// (drawable) is found and an event whose owner cannot be found keeps its last known position.
//
// Only the audio side reads owners this way, to place and admit sounds; nothing read here feeds a
// logic decision or the CRC. Main thread, or the thread that runs the logic step while the main
// thread waits.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"

#include <cstdint>

class AudioObjectLookup {
public:
    virtual ~AudioObjectLookup() = default;
    // Writes the position of the object of that id; false when there is no such object.
    virtual bool objectPosition(ObjectID id, Coord3D& position) const = 0;
    // The index of the player controlling the object; -1 when there is no such object or it has no
    // controlling player.
    virtual int32_t controllingPlayerIndex(ObjectID id) const = 0;
};

class AudioDrawableLookup {
public:
    virtual ~AudioDrawableLookup() = default;
    // Writes the position of the drawable of that id; false when there is no such drawable.
    virtual bool drawablePosition(DrawableID id, Coord3D& position) const = 0;
    // The id of the drawable's object; INVALID_ID when there is no such drawable or it has no object.
    virtual ObjectID drawableObjectId(DrawableID id) const = 0;
};

// Install (replacing any other) and remove (only while still installed) the lookups.
void installAudioObjectLookup(const AudioObjectLookup* lookup);
void removeAudioObjectLookup(const AudioObjectLookup* lookup);
void installAudioDrawableLookup(const AudioDrawableLookup* lookup);
void removeAudioDrawableLookup(const AudioDrawableLookup* lookup);
// The installed lookups, or null.
const AudioObjectLookup* audioObjectLookup();
const AudioDrawableLookup* audioDrawableLookup();
