#pragma once
// GameBuildAssistant: the build assistant of the match (TheBuildAssistant, made at the engine's
// "TheBuildAssistant" step). It answers whether a builder may build a type (canMakeUnit) and
// whether the type may stand at a place (checkPlacement), places new objects at once or hands them
// to a dozer, builds wall lines, clears a building site and sells structures.
//
// Placement reads logic data only (terrain logic heights and terrain types, the pathfinder's cells,
// the partition's objects and shroud); every look it asks for (foundation highlights, prop removal,
// deselection, draw-module animation lengths) is a LogicToClient request.
//
// Selling: the structure's construction percent is set to 99.9; from 45 frames after the sale it
// drops by 100/90 a frame; past 0 it shows as sold, at -50 the owner is refunded (RefundValue, or
// the cost x SellPercentage) and the structure is destroyed (at the sale frame + 179).
//
// Save: the sell list is part of the game logic's block (xferSellList): a 32-bit count, then per
// entry the object id and the sell frame. A loaded id naming no object, or naming one twice, is
// XFER_STATUS_BAD_VALUE.
//
// Logic thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <cstdint>
#include <vector>

class GeometryInfo;

class GameBuildAssistant : public SubsystemInterface, public BuildAssistant {
public:
    // Frames between the sale and the first deconstruction step, and the steps down from 100 to 0.
    static constexpr uint32_t SELL_DELAY_FRAMES = 45;
    static constexpr float SELL_STEPS_TO_ZERO = 90.0f;
    static constexpr float SELL_START_PERCENT = 99.9f;
    static constexpr float SELL_REMOVE_PERCENT = -50.0f;
    // The footprint sampling grids (world units), the skirmish computer player's minimum bib and the
    // pathfinder's cell size.
    static constexpr float COARSE_SAMPLE_STEP = 30.0f;
    static constexpr float FINE_SAMPLE_STEP = 10.0f;
    static constexpr float SKIRMISH_BIB = 30.0f;
    static constexpr float PATHFIND_CELL_SIZE = 10.0f;

    struct ObjectSellInfo {
        ObjectID id = INVALID_ID;
        uint32_t sellFrame = 0;
    };

    GameBuildAssistant();
    // Clears TheBuildAssistant when it names this one.
    ~GameBuildAssistant() override;

    // --- Subsystem ---
    // Sizes the line buffer for MaxLineBuildObjects.
    void init() override;
    // Forgets every sale.
    void reset() override;
    // The sell processing of one frame.
    void update() override;

    // --- BuildAssistant ---
    int32_t canMakeUnit(const Object* builder, const ThingTemplate* thing) const override;
    Object* buildObjectNow(Object* builder, const ThingTemplate* thing, const Coord3D& position, float angle,
                           Player* owner) override;
    void buildObjectLineNow(Object* builder, const ThingTemplate* thing, const Coord3D& start, const Coord3D& end,
                            float angle, Player* owner) override;
    int32_t checkPlacement(const Coord3D& position, const ThingTemplate* thing, float angle, uint32_t options,
                           const Object* builder, const Player* player) override;
    int32_t checkObjectsAtSite(const Coord3D& position, const ThingTemplate* thing, float angle, const Object* builder,
                               uint32_t options, const Player* player) override;
    void highlightNearbyFoundations(const Coord3D& position, const ThingTemplate* thing) override;
    bool clearSite(const ThingTemplate* thing, const Coord3D& position, float angle, Player* owner) override;
    const std::vector<Coord3D>& computeLinePositions(const ThingTemplate* thing, float angle, const Coord3D& start,
                                                     const Coord3D& end, float tileSize, int32_t maxCount,
                                                     const Object* builder) override;
    bool isLineTemplate(const ThingTemplate* thing) const override;
    bool isBuildableFromCommandSet(const Object* builder, const ThingTemplate* thing) const override;
    void sellObject(Object* object) override;
    void xferSellList(Xfer& xfer) override;

    const std::vector<ObjectSellInfo>& getSellList() const { return m_sellList; }
    // The positions of the last computed line.
    const std::vector<Coord3D>& getLinePositions() const { return m_linePositions; }

private:
    // The footprint sampling of one grid; false when a sample is bad. `lowest`/`highest` collect the
    // sampled ground heights.
    bool sampleFootprint(const Coord3D& position, const ThingTemplate& thing, float angle, float step, float& lowest,
                         float& highest) const;
    bool isBadSample(const Coord3D& point) const;
    // Destroys the removable objects in the footprint (trees, CLEARED_BY_BUILD, the dead).
    void removeShrubbery(const ThingTemplate& thing, const Coord3D& position, float angle) const;
    Object* placeObjectNow(Object* builder, const ThingTemplate& thing, const Coord3D& position, float angle,
                           Player& owner) const;
    // Every draw module of the object's drawable takes `frames` for its animation.
    static void setAnimationFrames(const Object& object, int32_t frames);

    std::vector<Coord3D> m_linePositions;
    std::vector<ObjectSellInfo> m_sellList;
};
