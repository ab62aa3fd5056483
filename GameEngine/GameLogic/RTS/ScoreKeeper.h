#pragma once
// ScoreKeeper: what a player built, lost, destroyed and captured and the money it earned and spent,
// per object type and per opposing player, and the score made of them. Every count is skipped while
// the game logic's scoring switch is off (nothing missed is added when it comes on again).
//
// Classes: a scored building has STRUCTURE and SCORE (built: or SCORE_CREATE; destroyed and lost:
// or SCORE_DESTROY); a unit is INFANTRY or VEHICLE with SCORE (or the matching SCORE_ kind). An
// object under construction is never destroyed or lost here; captures count structures only.
//
// Save block, version 1: money earned and spent; units destroyed (16 × int32, 64 raw bytes); units
// built and lost; buildings destroyed (64 raw bytes); buildings built and lost, tech buildings and
// buildings captured, score, player index; the objects-built map; the player count (unsigned 16-bit,
// always 16) and the sixteen objects-destroyed maps; the objects-lost and objects-captured maps.
// A map: version byte 1, the entry count (unsigned 16-bit), each entry's type name and count in
// order of the types' ids. A loaded name that names no type, or another player count, fails with
// SaveCode 6.
//
// Logic thread only.

#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <map>

class KindOfMaskType;
class Object;
class ThingTemplate;

class ScoreKeeper : public ::Snapshot {
public:
    static constexpr int32_t PLAYER_COUNT = 16;

    // Orders the maps by the types' ids, so saves repeat from run to run.
    struct ByTemplateId {
        bool operator()(const ThingTemplate* a, const ThingTemplate* b) const;
    };
    using CountMap = std::map<const ThingTemplate*, int32_t, ByTemplateId>;

    // Every counter, the score and every map cleared; the owner's index set.
    void reset(int32_t playerIndex);

    int32_t getPlayerIndex() const { return m_playerIndex; }
    int32_t getMoneyEarned() const { return m_moneyEarned; }
    int32_t getMoneySpent() const { return m_moneySpent; }
    void addMoneyEarned(int32_t amount);
    void addMoneySpent(int32_t amount);

    // The counts of an object's class and type (see above).
    void addObjectBuilt(const Object& object);
    void removeObjectBuilt(const Object& object);
    // On the killer's side; the victim's controlling player picks the per-player counter.
    void addObjectDestroyed(const Object& victim);
    void addObjectLost(const Object& victim);
    void addObjectCaptured(const Object& object);
    // Money earned + 100 x (units and buildings built) + 100 x (units and buildings destroyed of every
    // other player); stored as the score.
    int32_t calculateScore();
    int32_t getScore() const { return m_score; }
    int32_t getUnitsBuilt() const { return m_unitsBuilt; }
    int32_t getUnitsLost() const { return m_unitsLost; }
    int32_t getBuildingsBuilt() const { return m_buildingsBuilt; }
    int32_t getBuildingsLost() const { return m_buildingsLost; }
    int32_t getTechBuildingsCaptured() const { return m_techBuildingsCaptured; }
    int32_t getBuildingsCaptured() const { return m_buildingsCaptured; }
    // Null-safe: 0 outside 0..15.
    int32_t getUnitsDestroyed(int32_t playerIndex) const;
    int32_t getBuildingsDestroyed(int32_t playerIndex) const;
    int32_t totalUnitsDestroyed() const;
    int32_t totalBuildingsDestroyed() const;
    // Entries of objects built of the same type as `thing` (entries, not their values).
    int32_t countBuiltOfType(const ThingTemplate* thing) const;
    // Objects built over the types with every required and no forbidden kind.
    int32_t countBuiltByKindOf(const KindOfMaskType& required, const KindOfMaskType& forbidden) const;
    const CountMap& getObjectsBuilt() const { return m_objectsBuilt; }
    // Test and tool access to the per-type counts.
    CountMap& objectsBuilt() { return m_objectsBuilt; }
    CountMap& objectsDestroyed(int32_t playerIndex)
    {
        return m_objectsDestroyed.at(static_cast<std::size_t>(playerIndex));
    }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    static void xferCountMap(Xfer& xfer, CountMap& map);
    // Counts the victim in `buildings` or `units` and `map`, by the destroyed class.
    static bool countDeath(const Object& victim, int32_t& buildings, int32_t& units, CountMap& map);

    int32_t m_moneyEarned = 0;
    int32_t m_moneySpent = 0;
    std::array<int32_t, PLAYER_COUNT> m_unitsDestroyed{};
    int32_t m_unitsBuilt = 0;
    int32_t m_unitsLost = 0;
    std::array<int32_t, PLAYER_COUNT> m_buildingsDestroyed{};
    int32_t m_buildingsBuilt = 0;
    int32_t m_buildingsLost = 0;
    int32_t m_techBuildingsCaptured = 0;
    int32_t m_buildingsCaptured = 0;
    int32_t m_score = 0;
    int32_t m_playerIndex = 0;
    CountMap m_objectsBuilt;
    std::array<CountMap, PLAYER_COUNT> m_objectsDestroyed;
    CountMap m_objectsLost;
    CountMap m_objectsCaptured;
};
