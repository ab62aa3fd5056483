#pragma once
// The mission opponent's test world: the computer and human sides of the team fixture, Barracks
// (a production structure that makes Soldiers) on the computer's build list, and team dictionaries
// of Soldiers.

#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ProductionTestModules.h"
#include "Tests/Support/TeamFixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tests {

// An opponent's save block, and the status its load throws (XFER_STATUS_OK when it loads).
inline std::vector<uint8_t> saved(AIPlayer& opponent)
{
    SaveMemoryXfer out;
    opponent.xfer(out);
    return out.bytes();
}
inline XferStatus load(AIPlayer& opponent, const std::vector<uint8_t>& bytes)
{
    try {
        LoadMemoryXfer in(bytes);
        opponent.xfer(in);
    } catch (XferStatus status) {
        return status;
    }
    return XFER_STATUS_OK;
}

// Lets a Barracks make Soldiers.
class BarracksAssistant : public BuildAssistant {
public:
    void update() override {}
    int32_t canMakeUnit(const Object* builder, const ThingTemplate* thing) const override
    {
        return builder->getTemplate()->getName() == "Barracks" && thing->getName() == "Soldier" ? CANMAKE_OK
                                                                                                : CANMAKE_NO_PREREQ;
    }
    Object* buildObjectNow(Object*, const ThingTemplate* thing, const Coord3D& position, float, Player* owner) override
    {
        builtAt.push_back(position);
        return build ? build(thing, position, owner) : nullptr;
    }
    std::function<Object*(const ThingTemplate*, const Coord3D&, Player*)> build;
    std::vector<Coord3D> builtAt;
};

class MissionOpponentFixture : public TeamFixture {
public:
    MissionOpponentFixture()
    {
        registerProductionTestModules(harness.modules);
        harness.load("Object Barracks\n  KindOf = STRUCTURE\n"
                     "  Behavior = TestProduction ModuleTag_Production\n  End\nEnd\n");
        m_previousAssistant = TheBuildAssistant;
        TheBuildAssistant = &assistant;
    }
    ~MissionOpponentFixture() { TheBuildAssistant = m_previousAssistant; }

    // A Barracks of the computer with its build-list entry.
    Object* barracks()
    {
        Object* made = harness.create("Barracks", defaultTeam(computer()));
        auto* entry = new BuildListInfo();
        entry->templateName = AsciiString("Barracks");
        entry->objectID = made->getID();
        if (BuildListInfo* list = computer().getBuildList())
            list->appendToList(entry);
        else
            computer().setBuildList(entry);
        return made;
    }
    static TestProduction& production(Object* factory)
    {
        return *dynamic_cast<TestProduction*>(factory->findProductionUpdate());
    }

    BarracksAssistant assistant;
    BuildAssistant* m_previousAssistant = nullptr;

    // A computer team of Soldiers: `minimum` to `maximum`, at priority 5 with a home position.
    static std::function<void(NameKeyDictionary&)> soldiers(int minimum, int maximum, int idleFrames = 0)
    {
        return [=](NameKeyDictionary& team) {
            team.setAsciiString(key("teamUnitType1"), AsciiString("Soldier"));
            team.setInt(key("teamUnitMinCount1"), minimum);
            team.setInt(key("teamUnitMaxCount1"), maximum);
            team.setInt(key("teamProductionPriority"), 5);
            team.setInt(key("teamInitialIdleFrames"), idleFrames);
        };
    }
    AIPlayer& opponent() { return *computer().getComputerOpponent(); }
    TeamPrototype* prototype(const char* name) { return teams.findPrototype(AsciiString(name)); }
    std::vector<std::string> messages()
    {
        std::vector<std::string> made;
        made.swap(harness.scripts.debugMessages);
        return made;
    }
    bool saw(const std::string& text)
    {
        for (const std::string& message : harness.scripts.debugMessages)
            if (message == text)
                return true;
        return false;
    }
    // A Soldier of the computer's default team, not idle when `busy`.
    Object* idleSoldier(bool busy = false)
    {
        GameTeam* home = defaultTeam(computer());
        home->setActive();
        Object* soldier = harness.create("Soldier", home);
        if (auto* ai = dynamic_cast<TestAIUpdate*>(soldier->getAI()))
            ai->idle = !busy;
        return soldier;
    }
};

} // namespace Tests
