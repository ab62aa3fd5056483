#pragma once
// Helpers of the object-type tests: a module registry (TheModuleFactory) whose kinds used here make
// plain data records, a thing factory (TheThingFactory), definition texts read in a chosen load mode
// through "Object" and "ObjectReskin" blocks, and a production player fake.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/ProductionPrerequisite.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/Common/Thing/Y3DModuleFactory.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace Tests {

// The data of AI update kinds.
class TestAIModuleData : public ModuleData {
public:
    bool isAiModuleData() const override { return true; }
};

class ThingTestBase : public ModuleTestBase {
protected:
    ThingTestBase()
    {
        m_modules.init();
        for (const char* name : {"ActiveBody", "StructureBody", "InactiveBody", "DestroyDie", "AutoHealBehavior",
                                 "PhysicsBehavior", "SlowDeathBehavior", "LifetimeUpdate"})
            makeBuilt(name, MODULE_KIND_BEHAVIOR, &createModuleDataOf<ModuleData>);
        for (const char* name : {"AIUpdateInterface", "JetAIUpdate"})
            makeBuilt(name, MODULE_KIND_BEHAVIOR, &createModuleDataOf<TestAIModuleData>);
        makeBuilt("Y3DDefaultDraw", MODULE_KIND_DRAW, &createModuleDataOf<ModuleData>);
        makeBuilt("Y3DModelDraw", MODULE_KIND_DRAW, &createModuleDataOf<ModuleData>);
        m_previousModules = TheModuleFactory;
        m_previousThings = TheThingFactory;
        TheModuleFactory = &m_modules;
        m_things = std::make_unique<ThingFactory>();
        TheThingFactory = m_things.get();
    }
    ~ThingTestBase() override
    {
        TheThingFactory = m_previousThings;
        TheModuleFactory = m_previousModules;
    }

    void makeBuilt(const char* name, ModuleKindType type, ModuleDataFactory data)
    {
        m_modules.registerModuleKind(nullptr, data, type, name, m_modules.interfaceMaskOf(name, type));
    }

    // Reads `text` as one definition file `fileName` through the engine's block table (where the
    // thing factory installed its readers); answers the error code (0: none, an INIException counts
    // as ERROR_BAD_INI and leaves its text in `message`).
    ErrorCode load(const std::string& text, INILoadMode mode = INI_LOAD_NORMAL, std::string* message = nullptr,
                   const char* fileName = "Object.ini")
    {
        return loadDefinitionText(definitionBlockTable(), text, message, mode, fileName);
    }

    // The base template of that name (fails the test when missing).
    const ThingTemplate& thing(const char* name)
    {
        const ThingTemplate* found = m_things->findTemplateByName(name);
        EXPECT_NE(found, nullptr) << name;
        static ThingTemplate* const empty = new ThingTemplate;
        return found != nullptr ? *found : *empty;
    }

    // "name:tag" of every entry of a list, for compact expectations.
    static std::string entries(const ModuleInfo& list)
    {
        std::string text;
        for (const ModuleInfo::Entry& entry : list.entries())
            text += std::string(text.empty() ? "" : " ") + entry.moduleName.str() + ":" + entry.moduleTag.str();
        return text;
    }

    Y3DModuleFactory m_modules;
    std::unique_ptr<ThingFactory> m_things;

private:
    ModuleFactory* m_previousModules;
    ThingFactory* m_previousThings;
};

class FakeProductionPlayer : public ProductionPlayer {
public:
    float getProductionCostChangePercent(const AsciiString&) const override { return costChange; }
    float getProductionTimeChangePercent(const AsciiString&) const override { return timeChange; }
    float getProductionCostChangeBasedOnKindOf(const KindOfMaskType&) const override { return kindOfFactor; }
    float getHandicap(HandicapType type, const ThingTemplate&) const override
    {
        return type == HANDICAP_BUILDCOST ? costHandicap : timeHandicap;
    }
    float getEnergySupplyRatio() const override { return energyRatio; }
    uint32_t getTestAidFlags() const override { return testAidFlags; }
    int32_t countObjectsOfType(const ThingTemplate* thing) const override
    {
        const auto found = counts.find(thing);
        return found != counts.end() ? found->second : 0;
    }
    bool hasScience(ScienceType science) const override { return ownedSciences.count(science) != 0; }
    // Counts as the default does and remembers which objects the caller left out.
    void countObjectsOfTypes(int32_t n, const ThingTemplate* const* templates, bool skipDead, int32_t* out,
                             bool skipUnderConstruction) const override
    {
        countedSkipDead = skipDead;
        countedSkipUnderConstruction = skipUnderConstruction;
        ProductionPlayer::countObjectsOfTypes(n, templates, skipDead, out, skipUnderConstruction);
    }

    float costChange = 0.0f;
    float timeChange = 0.0f;
    float kindOfFactor = 1.0f;
    float costHandicap = 1.0f;
    float timeHandicap = 1.0f;
    float energyRatio = 1.0f;
    uint32_t testAidFlags = 0;
    std::map<const ThingTemplate*, int32_t> counts;
    std::set<ScienceType> ownedSciences;
    mutable bool countedSkipDead = true;
    mutable bool countedSkipUnderConstruction = false;
};

} // namespace Tests
