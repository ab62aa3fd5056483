#pragma once
// ProductionPrerequisite: one condition for building an object type: a group of object types of
// which the player must own at least one (each entry may be an alternative to the one before it),
// and sciences the player must own. The object names are resolved to templates through the thing
// factory after every definition is read.
//
// ProductionPlayer: what building an object type asks of a player (costs, time, power, counts).
// The player class provides it; tests use a fake.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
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
    // Whether the player owns the science.
    virtual bool hasScience(ScienceType science) const
    {
        (void)science;
        return false;
    }
    // counts[0..n-1] become the player's objects of each type (an object counts for the first type it
    // is the same type as); `skipDead` and `skipUnderConstruction` leave those objects out. The
    // default asks countObjectsOfType per type.
    virtual void countObjectsOfTypes(int32_t n, const ThingTemplate* const* templates, bool skipDead, int32_t* counts,
                                     bool skipUnderConstruction) const
    {
        (void)skipDead;
        (void)skipUnderConstruction;
        for (int32_t i = 0; i < n; ++i)
            counts[i] = templates[i] != nullptr ? countObjectsOfType(templates[i]) : 0;
    }
};

class ProductionPrerequisite {
public:
    // Most object entries that take part in the tests and the text; later ones are ignored.
    static constexpr int MAX_BUILD_FACILITIES = 32;

    // Appends an object type; `orWithPrevious` makes it an alternative to the entry before.
    void addObjectChoice(const AsciiString& name, bool orWithPrevious);
    void addScience(ScienceType science);

    // Resolves every object name not yet resolved through TheThingFactory (a name no template has
    // leaves the entry without one) and empties it.
    void resolveObjectNames();

    // The player's objects (not under construction; dead ones not yet removed included) of each entry's
    // type into `counts`, which has room for 32; answers the number of entries counted (at most 32).
    int32_t countOwnedObjects(const ProductionPlayer& player, int32_t* counts) const;
    // The templates of the first alternative group (null for unresolved entries), at most `limit`;
    // answers the count.
    int firstGroupTemplates(const ThingTemplate* out[], int limit) const;
    // The first template of the first alternative group of which the player owns one, or null.
    const ThingTemplate* ownedFirstGroupTemplate(const ProductionPlayer& player) const;
    // Every group met and every science owned; false without a player.
    bool isSatisfied(const ProductionPlayer* player) const;
    // One line per unmet group (the display names of its last two types around the OR text) and one
    // for missing sciences, joined by newlines; empty without a player or when nothing is missing.
    UnicodeString requirementText(const ProductionPlayer* player) const;

    int getUnitCount() const { return static_cast<int>(m_units.size()); }
    const AsciiString& getUnitName(int index) const { return m_units[index].name; }
    const ThingTemplate* getUnit(int index) const { return m_units[index].unit; }
    bool isUnitAlternative(int index) const { return (m_units[index].flags & OR_WITH_PREVIOUS) != 0; }
    const ScienceVec& getSciences() const { return m_sciences; }

private:
    static constexpr uint32_t OR_WITH_PREVIOUS = 1;
    struct UnitEntry {
        const ThingTemplate* unit = nullptr;
        uint32_t flags = 0;
        AsciiString name;
    };
    // Counts, then folds each group's total into its last entry (earlier members become -1).
    int32_t countAndFold(const ProductionPlayer& player, int32_t* counts) const;

    std::vector<UnitEntry> m_units;
    ScienceVec m_sciences;
};
