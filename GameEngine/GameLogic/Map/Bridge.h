#pragma once
// Bridge: one walkable deck of the map with its own path layer. The terrain logic keeps a list of
// them, built from the map's road bridges (the logic reads their points from the map itself) while
// the map loads and from the landmark bridge objects when the game starts. A bridge's health, damage state and towers belong
// to the game object that stands for it (`bridgeObjectID`). Not saved: the map makes them again.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"

#include <cstdint>

// Towers stand at the deck's corners in this order.
enum BridgeTowerType : int32_t {
    BRIDGE_TOWER_FROM_LEFT = 0,
    BRIDGE_TOWER_FROM_RIGHT = 1,
    BRIDGE_TOWER_TO_LEFT = 2,
    BRIDGE_TOWER_TO_RIGHT = 3,
    BRIDGE_MAX_TOWERS = 4,
};

// The deck geometry and the objects of one bridge.
struct BridgeInfo {
    Coord3D from;             // centre of the start end of the deck
    Coord3D to;               // centre of the other end
    float bridgeWidth = 0.0f; // deck width
    Coord3D fromLeft;
    Coord3D fromRight;
    Coord3D toLeft;
    Coord3D toRight;
    int32_t bridgeIndex = 0;    // index among the map's built road bridges; only carried
    int32_t curDamageState = 0; // the bridge object's body damage state, 0 pristine .. 3 rubble
    ObjectID bridgeObjectID = INVALID_ID;
    ObjectID towerObjectID[BRIDGE_MAX_TOWERS] = {INVALID_ID, INVALID_ID, INVALID_ID, INVALID_ID};
    // Set by the last damage-state check when the state crossed into or out of rubble.
    int32_t damageStateChanged = 0;

    void clearBridgeGeometry() { *this = BridgeInfo{}; }
};

// The point halfway between two deck corners (or any two points of the deck).
inline Coord3D deckMidpoint(const Coord3D& a, const Coord3D& b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

// The deck of a road bridge from `start` to `end`: its ends are the two points, its corners lie
// across the line at `minY` and `maxY` model units (times `scale`), the left side (maxY) to the left
// of the direction from start to end. Two equal points give corners on the points themselves.
BridgeInfo roadBridgeDeck(const Coord3D& start, const Coord3D& end, float minY, float maxY, float scale);

// BridgeGeometrySource (TheBridgeGeometrySource): the decks of road bridges from the bridge types'
// models. The model files are loaded by every peer, headless included, so every peer gets the same
// decks; without a source (or without a model) the terrain logic uses a stand-in deck 40 model
// units wide. Logic thread.
class BridgeGeometrySource {
public:
    virtual ~BridgeGeometrySource() = default;
    // Fills the ends, width and corners of `info` for a bridge of the named bridge type between the
    // points, from the type's intact model; false when the type, its model or the model's left end
    // piece is missing (`info` is left as it was).
    virtual bool bridgeGeometry(const AsciiString& typeName, const Coord3D& start, const Coord3D& end,
                                BridgeInfo& info) const = 0;
};

// The program's source; null: every road bridge gets the stand-in deck.
extern const BridgeGeometrySource* TheBridgeGeometrySource;

class Bridge : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(Bridge, "Bridge")
public:
    // Copies the record and computes the bounds; the damage state starts pristine.
    Bridge(const BridgeInfo& info, const AsciiString& templateName);

    Bridge* getNext() const { return m_next; }
    void setNext(Bridge* next) { m_next = next; }
    const AsciiString& getTemplateName() const { return m_templateName; }
    const BridgeInfo& getInfo() const { return m_info; }
    BridgeInfo& getInfo() { return m_info; }
    const Region2D& getBounds() const { return m_bounds; }
    int32_t getLayer() const { return m_layer; }
    void setLayer(int32_t layer) { m_layer = layer; }

    // Whether (x, y) lies on the deck, edges included.
    bool isPointOnBridge(const Coord3D& position) const;
    // The height at (x, y) of the deck's plane (through fromLeft, fromRight and toLeft), with its
    // unit normal; (0, 0, 1) when the three corners lie on one line.
    float getDeckHeight(const Coord3D& position, Coord3D* normal) const;

    // Edge tests of a rectangle (a cell or an object's square) against the deck: the railings
    // (both sides, 5.1 and 10.2 units out), the two end lines, and the lines 5 units beyond the ends.
    bool isRectOnSide(const Region2D& rect) const;
    bool isRectOnEndLine(const Region2D& rect) const;
    bool isRectOnApproach(const Region2D& rect) const;

private:
    void computeBounds();

    Bridge* m_next = nullptr;
    AsciiString m_templateName;
    BridgeInfo m_info;
    Region2D m_bounds;
    int32_t m_layer = 0;
};
