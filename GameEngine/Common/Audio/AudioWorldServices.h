#pragma once
// What the audio manager needs of the world to admit and place sounds: the players (who listens,
// who is allied to whom), the shroud, the ground height, the tactical view and the logic frame. The
// game logic and the game client each install an implementation of their half; the one installed
// here answers for both. While the slot is empty there is no local player, the shroud is clear,
// there is no view and the logic frame is 0.
//
// Only the audio side reads these answers; nothing read here feeds a logic decision or the CRC.
// Main thread, or the thread that runs the logic step while the main thread waits.

#include "GameEngine/Common/System/Coord.h"

#include <cstdint>

enum class AudioRelationship : int32_t { Enemies = 0, Neutral = 1, Allies = 2 };

// Where the tactical view looks from and at.
struct AudioViewState {
    Coord3D lookAt;         // the point the view looks at
    float angle = 0.0f;     // radians
    Coord3D cameraPosition; // the camera in the world
};

class AudioWorldServices {
public:
    virtual ~AudioWorldServices() = default;
    // The player list's local player; -1 when there is none.
    virtual int32_t localPlayerIndex() const = 0;
    // Whether the player is still in play (not an observer, not defeated).
    virtual bool isPlayerInPlay(int32_t playerIndex) const = 0;
    // The player an observer follows in the command bar's observer list; -1 when none is chosen.
    virtual int32_t observedPlayerIndex() const = 0;
    virtual bool hasDefaultTeam(int32_t playerIndex) const = 0;
    // How `playerIndex` regards the default team of `otherPlayerIndex`.
    virtual AudioRelationship relationshipToDefaultTeam(int32_t playerIndex, int32_t otherPlayerIndex) const = 0;
    // Whether the position is clear (neither fogged nor shrouded) for the player.
    virtual bool isShroudClear(const Coord3D& position, int32_t playerIndex) const = 0;
    virtual float groundHeight(float x, float y) const = 0;
    // Writes the tactical view's state; false when there is no view.
    virtual bool viewState(AudioViewState& view) const = 0;
    virtual uint32_t logicFrame() const = 0;
};

// Installs the services (replacing any other); removes them only while they are still installed.
void installAudioWorldServices(const AudioWorldServices* services);
void removeAudioWorldServices(const AudioWorldServices* services);
// The installed services, or null.
const AudioWorldServices* audioWorldServices();
