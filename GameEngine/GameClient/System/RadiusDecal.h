#pragma once
// RadiusDecal: one live ground decal made from a RadiusDecalTemplate, owned by a logic module (a
// ring of a vision sweep, a delivery or attack-area marker) or by the interface (a radius cursor).
// The decal itself is logic state: its template and its "empty" flag. What is drawn belongs to the
// device: every operation reaches TheRadiusDecalClient through a closure on TheLogicToClient, keyed
// by the decal's address (a decal never moves in memory), so the logic never waits for or reads the
// device. Whether a decal shows on this machine (an owner-only decal of another player, a device
// that refuses it) is the device's decision and changes nothing in the logic.
//
// States: empty -> (createDecal with a player, a texture and a radius above 0) -> live ->
// (clear, destruction, load of a saved game, a new createDecal) -> empty.
//
// Saves: nothing; a loaded decal is empty until its owner creates it again.
//
// Logic thread, or the main thread for the interface's own decals.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/GameClient/System/RadiusDecalTemplate.h"

#include <cstdint>

class Xfer;

// The device side of the live decals (main thread).
class RadiusDecalClient {
public:
    virtual ~RadiusDecalClient() = default;
    struct Shape {
        AsciiString texture; // at most 63 characters
        uint32_t style = RADIUS_DECAL_DEFAULT_STYLE;
        float size = 0.0f;     // width and height: twice the radius
        Color color = 0;       // the template's colour or the player's, alpha byte cleared
        bool ownerOnly = true; // shown only when the owning player is the local player
        int32_t playerIndex = -1;
    };
    // Adds the decal at the position (angle 0, opacity 0 until set), or nothing when it is not shown
    // on this machine; a key already in use is replaced.
    virtual void addDecal(uintptr_t key, const Shape& shape, const Coord3D& position) = 0;
    // The calls below do nothing for a key the device does not show.
    virtual void moveDecal(uintptr_t key, const Coord3D& position) = 0;
    virtual void setDecalOpacity(uintptr_t key, uint8_t opacity) = 0;
    virtual void removeDecal(uintptr_t key) = 0;
};
extern RadiusDecalClient* TheRadiusDecalClient;

// The player a decal is made for, as the decal reads it.
struct RadiusDecalOwner {
    int32_t playerIndex = -1;
    Color color = 0;
};

class RadiusDecal {
public:
    RadiusDecal() = default;
    ~RadiusDecal() { clear(); }
    RadiusDecal(const RadiusDecal&) = delete;
    RadiusDecal& operator=(const RadiusDecal&) = delete;

    // Removes what the device shows, forgets the template and makes the decal empty.
    void clear();
    // Moves the decal's centre; nothing while empty.
    void setPosition(const Coord3D& position);
    // Opacity 0 to 1 (outside: the nearer end; not a number: 0), handed on as 0 to 255 (truncated);
    // nothing while empty.
    void setOpacity(float opacity);
    // Once a frame by the owner: the opacity throbs between the template's minimum and maximum,
    // s = sin((frame mod T) x 2 pi / T) for its throb time T (0 counts as 1 frame), opacity
    // min + (max - min) x (s + 1) / 2. Nothing while empty.
    void update(uint32_t logicFrame);
    bool isEmpty() const { return m_empty; }
    const RadiusDecalTemplate* getTemplate() const { return m_template; }

    // Nothing is written; a load clears the decal.
    void xfer(Xfer& xfer);

private:
    friend struct RadiusDecalTemplate;
    uintptr_t key() const { return reinterpret_cast<uintptr_t>(this); }

    const RadiusDecalTemplate* m_template = nullptr;
    bool m_empty = true;
};
