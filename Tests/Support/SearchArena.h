#pragma once
// The target-search arena: the partition fixture with a weapon store, armed scouts and targets of
// radius 1 (so the bounding-circle distance is the centre distance less 2), an attack-priority set
// with priorities by type name, and helpers to place objects for a player. Player 1 searches; 2 is
// its enemy, 3 its ally.
//
// Types: Scout (vision 100, a Gun of range 100, a unit AI), Grunt, Sixer, Brute, Dud (targets),
// Carrier (a vehicle with a test container), Shed (a STRUCTURE).

#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/PartitionTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace Tests {

class NamedPrioritySet : public AttackPriorityInfo {
public:
    int32_t priorityOf(const ThingTemplate* thing) const override
    {
        if (thing == nullptr)
            return defaultPriority;
        const auto found = priorities.find(thing->getName().str());
        return found != priorities.end() ? found->second : defaultPriority;
    }
    std::map<std::string, int32_t> priorities;
    int32_t defaultPriority = 1;
};

inline const char* searchArenaTypes()
{
    return "Object Scout\n  KindOf = INFANTRY SELECTABLE\n  VisionRange = 100\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n  GeometryHeight = 2\n"
           "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY SearchGun\n  End\n"
           "End\n"
           "Object Grunt\n  KindOf = INFANTRY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n  GeometryHeight = 2\nEnd\n"
           "Object Sixer\n  KindOf = INFANTRY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n  GeometryHeight = 2\nEnd\n"
           "Object Brute\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n  GeometryHeight = 2\nEnd\n"
           "Object Dud\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n  GeometryHeight = 2\nEnd\n"
           "Object Carrier\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n  GeometryHeight = 2\n"
           "  Behavior = TestContain ModuleTag_Contain\n  End\n"
           "End\n"
           "Object Shed\n  KindOf = STRUCTURE IMMOBILE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n"
           "  GeometryHeight = 2\nEnd\n";
}

class SearchArena {
public:
    SearchArena()
    {
        std::string message;
        const ErrorCode code = loadDefinitionText(definitionBlockTable(),
                                                  "Weapon SearchGun\n  PrimaryDamage = 10\n  AttackRange = 120\nEnd\n",
                                                  &message, INI_LOAD_NORMAL, "Weapon.ini");
        EXPECT_EQ(code, ErrorCode{}) << message;
        fixture.harness.load(searchArenaTypes());
        for (auto [a, b, relation] : {std::tuple{1, 2, ENEMIES}, {2, 1, ENEMIES}, {1, 3, ALLIES}, {3, 1, ALLIES}})
            fixture.harness.players.setRelation(a, b, relation);
    }
    ~SearchArena()
    {
        for (ObjectID id : m_made) // a test may have destroyed some
            if (Object* object = fixture.harness.logic.findObjectByID(id))
                object->friend_setContainedBy(nullptr);
        fixture.harness.logic.reset();
        store.reset();
    }

    // An object of `type` for `player` at (x, y); the partition files it at once.
    Object* place(const char* type, int32_t player, float x, float y = 200.0f)
    {
        Object* object = fixture.place(type, x, y, 0.0f, &fixture.harness.players.player(player).team);
        m_made.push_back(object->getID());
        fixture.grid.update();
        return object;
    }
    static void putInside(Object* passenger, Object* container)
    {
        passenger->friend_setContainedBy(container);
        findTestContain(container)->contained.push_back(passenger);
    }
    static TestContain* findTestContain(Object* container)
    {
        return dynamic_cast<TestContain*>(container->getContain());
    }
    FakeAI& ai() { return fixture.harness.ai; }

    PartitionFixture fixture;
    // After the harness: its weapon lookup is replaced by the store's.
    std::unique_ptr<WeaponStore> store = std::make_unique<WeaponStore>();

private:
    std::vector<ObjectID> m_made;
};

} // namespace Tests
