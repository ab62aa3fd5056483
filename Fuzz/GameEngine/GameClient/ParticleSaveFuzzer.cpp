// Saved games come from disk: any bytes read as the "CHUNK_ParticleSystem" block must load or be
// refused with a save code, a transfer status or an engine error code, never crash or allocate by an
// unchecked count, and a refusal leaves the manager usable. A block that loads runs its post-load
// steps, is saved again and stepped for a few frames before the manager is reset.
//
// The manager lives for the whole run with the templates of the seed's scene.
#include "Fuzz/GameEngine/GameClient/ParticleSaveFuzz.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct ParticleSaveWorld {
    ParticleSaveWorld()
    {
        Fuzz::useScratchEngineLog();
        data.maxParticleCount = 3000;
        TheWritableGlobalData = &data;
        manager.init();
        INI ini(definitionBlockTable());
        ini.loadOpenFile(Tests::memoryFile(Fuzz::ParticleSaveTemplates, "Data\\INI\\ParticleSystem.ini"),
                         "Data\\INI\\ParticleSystem.ini", INI_LOAD_NORMAL, nullptr);
    }
    GlobalData data;
    HeadlessParticleSystemManager manager;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ParticleSaveWorld* world = new ParticleSaveWorld();
    ParticleSystemManager& manager = world->manager;
    manager.reset();
    try {
        Fuzz::loadParticleBlock(manager, std::vector<uint8_t>(data, data + size));
        Fuzz::saveParticleBlock(manager);
        manager.update(); // after a reset the first step always runs
    } catch (SaveCode) {
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    // Usable after any outcome.
    manager.reset();
    if (manager.getParticleSystemCount() != 0 || manager.getParticleCount() != 0)
        std::abort();
    if (manager.createSystem(manager.findTemplateByName("SaveSmoke"), true) == nullptr)
        std::abort();
    manager.update();
    manager.reset();
    return 0;
}
