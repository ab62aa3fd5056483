#pragma once
// A particle world for the client tests: the client and logic harness, a global data with a
// particle limit, a detail-level manager and an installed headless particle manager, with the
// project's own ParticleSystem.ini fixture (and its map override) at hand.

#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/FileText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Tests {

inline std::string particleFixture(const char* name)
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    return readFileText(std::string(root != nullptr ? root : ".") + "/Tests/Fixtures/GameEngine/GameClient/Particles/" +
                        name);
}

// One particle a burst that lives until it is destroyed: no age limit, a shader that never hides it.
inline constexpr const char* LastingParticles = "  Shader = ALPHA_TEST\n  BurstCount = 1 1\n  Alpha1 = 1 1 0\n";

// `Manager` is the installed manager's class (the headless one, or a device layer's).
template <typename Manager = HeadlessParticleSystemManager>
class BasicParticleWorld {
public:
    explicit BasicParticleWorld(int maxParticles = 5000)
    {
        data.maxParticleCount = maxParticles;
        m_savedData = TheWritableGlobalData;
        TheWritableGlobalData = &data;
        m_savedLevels = TheGameLODManager;
        TheGameLODManager = &levels;
        m_savedManager = TheParticleSystemManager;
        manager.init();
        seedRandom(1234);
    }
    ~BasicParticleWorld()
    {
        manager.reset();
        TheParticleSystemManager = m_savedManager;
        TheGameLODManager = m_savedLevels;
        TheWritableGlobalData = m_savedData;
    }
    BasicParticleWorld(const BasicParticleWorld&) = delete;
    BasicParticleWorld& operator=(const BasicParticleWorld&) = delete;

    // Reads the fixture's ParticleSystem.ini (or another text) into the manager's templates.
    void loadTemplates(const std::string& text = particleFixture("ParticleSystem.ini"),
                       INILoadMode mode = INI_LOAD_NORMAL)
    {
        ASSERT_FALSE(text.empty()) << "no definitions (is ORVANE_SOURCE_DIR set?)";
        ASSERT_EQ(
            loadDefinitions(text, mode, mode == INI_LOAD_OVERRIDE ? "Maps\\Test\\map.ini" : "Data\\INI\\Test.ini"), "");
    }
    // A new template of that name with the fields of `block` ("Field = value" lines).
    const ParticleSystemTemplate* define(const char* name, const std::string& block)
    {
        loadTemplates(std::string("ParticleSystem ") + name + "\n" + block + "End\n");
        return manager.findTemplateByName(name);
    }
    ParticleSystem* create(const char* name, bool slaves = true)
    {
        return manager.createSystem(manager.findTemplateByName(name), slaves);
    }
    // One logic frame: the logic and client frames advance, then the manager steps.
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            c.h.runFrame();
            c.client.setFrame(c.h.frame());
            manager.update();
        }
    }

    GlobalData data;
    GameLODManager levels;
    ClientHarness c;
    Manager manager;

private:
    GlobalData* m_savedData;
    GameLODManager* m_savedLevels;
    ParticleSystemManager* m_savedManager;
};

using ParticleWorld = BasicParticleWorld<>;

} // namespace Tests
