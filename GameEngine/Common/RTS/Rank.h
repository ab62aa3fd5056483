#pragma once
// Rank levels: what a player reaches at a number of skill points. The RankInfoStore reads the
// "Rank" blocks of "Data\INI\Rank.ini" (levels in order from 1) and of a map's own definitions
// (overrides of existing levels), and holds TheRankInfoStore while it exists.
//
// Main thread, or the thread that loads definitions while the main thread waits; the logic thread
// reads the store only while no definitions load.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Common/Thing/Overridable.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <vector>

class INI;

// What a "Rank" block sets (and a map override copies).
struct RankDefinition {
    UnicodeString rankName;
    int32_t skillPointsNeeded = 0;
    uint32_t sciencePurchasePointsGranted = 0;
    ScienceVec sciencesGranted;

    // The 4 rows of a "Rank" block.
    static const FieldParse* getFieldParse();
};

class RankInfo : public Overridable {
    MEMORY_POOL_GLUE_WITH_NAME(RankInfo, "RankInfo")

public:
    RankInfo() = default;

    RankDefinition& definition() { return m_definition; }
    const RankDefinition& definition() const { return m_definition; }

private:
    RankDefinition m_definition;
};

class RankInfoStore : public SubsystemInterface {
public:
    // Installs the "Rank" block reader; fills TheRankInfoStore.
    RankInfoStore();
    ~RankInfoStore() override; // deletes the levels with their overrides
    RankInfoStore(const RankInfoStore&) = delete;
    RankInfoStore& operator=(const RankInfoStore&) = delete;

    // Empties the store.
    void init() override;
    // Drops the overrides a map's own definitions made.
    void reset() override;

    // The last override of the level (1 = first), or null for 0 or below and above the count.
    const RankInfo* rankInfo(int32_t level) const;
    int32_t rankLevelCount() const { return static_cast<int32_t>(m_levels.size()); }

    // "Rank <level>": the next level in a normal load, an override of an existing level in a map's
    // own definitions; any other level is ERROR_BAD_INI.
    void readRankBlock(INI& ini);

private:
    void deleteAll();

    std::vector<RankInfo*> m_levels; // entry i is level i + 1; owned
};
