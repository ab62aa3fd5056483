// A map's own definitions come with downloaded maps: any bytes read as a map's "ParticleSystem"
// blocks must end in a clean load or a reported error, and the systems made from whatever was read
// must step without a crash or a hang (bursts are cut, divisions by zero give rates of 0). The reset
// between games then undoes every change.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* BaseDefinitions = "ParticleSystem Base\n  Lifetime = 5 5\n  BurstCount = 2 2\n"
                                        "  Shader = ALPHA_TEST\n  SlaveSystem = Base2\nEnd\n"
                                        "ParticleSystem Base2\n  Lifetime = 3 3\nEnd\n";

struct ParticleDefinitionWorld {
    ParticleDefinitionWorld()
    {
        Fuzz::useScratchEngineLog();
        data.maxParticleCount = 2000;
        TheWritableGlobalData = &data;
        manager.init();
        load(BaseDefinitions, INI_LOAD_NORMAL);
    }
    void load(std::string_view text, INILoadMode mode)
    {
        INI ini(definitionBlockTable());
        ini.loadOpenFile(Tests::memoryFile(text, "Maps\\Fuzz\\map.ini"), "Maps\\Fuzz\\map.ini", mode, nullptr);
    }
    GlobalData data;
    HeadlessParticleSystemManager manager;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ParticleDefinitionWorld* world = new ParticleDefinitionWorld();
    ParticleSystemManager& manager = world->manager;
    try {
        world->load(std::string_view(reinterpret_cast<const char*>(data), size), INI_LOAD_OVERRIDE);
    } catch (const INIException&) {
    } catch (ErrorCode) {
    }
    std::vector<const ParticleSystemTemplate*> read;
    manager.templates().forEachTemplate([&read](const ParticleSystemTemplate& particleTemplate) {
        if (read.size() < 8)
            read.push_back(&particleTemplate);
    });
    for (const ParticleSystemTemplate* particleTemplate : read)
        manager.createSystem(particleTemplate, true);
    // Six frames of every system, those made on the way included.
    for (int frame = 0; frame < 6; ++frame)
        for (ParticleSystem* system = manager.firstSystem(); system != nullptr; system = system->nextSystem())
            system->update(0);
    manager.reset();
    if (manager.templates().getTemplateCount() != 2 || manager.findTemplateByName("Base") == nullptr)
        std::abort(); // the reset between games undoes the map's definitions
    return 0;
}
