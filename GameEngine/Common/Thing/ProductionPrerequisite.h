#pragma once
// ProductionPrerequisite: one condition for building an object type: a group of object types of
// which the player must own at least one (each entry may be an alternative to the one before it),
// and sciences the player must own. The object names are resolved to templates through the thing
// factory after every definition is read.
//
// ProductionPlayer: what building an object type asks of a player (costs, time, power, counts).
// The player class provides it; tests use a fake.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <vector>

class KindOfMaskType;
class ThingTemplate;

enum HandicapType : int32_t {
    HANDICAP_BUILDCOST = 0,
    HANDICAP_BUILDTIME = 1,
};

class ProductionPlayer {
public:
    // Test-aid flag that makes every build take one frame.
    static constexpr uint32_t TEST_AID_INSTANT_BUILD = 4;

    virtual ~ProductionPlayer() = default;
    // The player's build-cost and build-time change for that object type as a fraction; 0 when none.
    virtual float getProductionCostChangePercent(const AsciiString& templateName) const = 0;
    virtual float getProductionTimeChangePercent(const AsciiString& templateName) const = 0;
    // Product of (1 + percent) over the player's kind-of cost changes whose set lies wholly in
    // `kindOf`; 1.0 when none.
    virtual float getProductionCostChangeBasedOnKindOf(const KindOfMaskType& kindOf) const = 0;
    // The handicap factor of that type for `thing` (one value for structures, one for the rest).
    virtual float getHandicap(HandicapType type, const ThingTemplate& thing) const = 0;
    // Power produced over power consumed; at least 1 with unlimited power.
    virtual float getEnergySupplyRatio() const = 0;
    // The player's test-aid flags (TEST_AID_INSTANT_BUILD).
    virtual uint32_t getTestAidFlags() const = 0;
    // Number of the player's objects of that type.
    virtual int32_t countObjectsOfType(const ThingTemplate* thing) const = 0;
};

class ProductionPrerequisite {
public:
    // Most templates of the first alternative group.
    static constexpr int MAX_BUILD_FACILITIES = 32;

    // Appends an object type; `orWithPrevious` makes it an alternative to the entry before.
    void addUnit(const AsciiString& name, bool orWithPrevious);
    void addScience(ScienceType science);

    // Resolves every object name through TheThingFactory (a name no template has stays unresolved).
    void resolveNames();

    // The resolved templates of the first alternative group, at most `limit`; answers the count.
    int getAllPossibleBuildFacilityTemplates(const ThingTemplate* out[], int limit) const;
    // The first template of the first alternative group of which the player owns one, or null.
    const ThingTemplate* getExistingBuildFacilityTemplate(const ProductionPlayer& player) const;

    int getUnitCount() const { return static_cast<int>(m_units.size()); }
    const AsciiString& getUnitName(int index) const { return m_units[index].name; }
    const ThingTemplate* getUnit(int index) const { return m_units[index].unit; }
    bool isUnitAlternative(int index) const { return m_units[index].orWithPrevious; }
    const ScienceVec& getSciences() const { return m_sciences; }

private:
    struct UnitEntry {
        AsciiString name;
        const ThingTemplate* unit = nullptr;
        bool orWithPrevious = false;
    };
    std::vector<UnitEntry> m_units;
    ScienceVec m_sciences;
};
