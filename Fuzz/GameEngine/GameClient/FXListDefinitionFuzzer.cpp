// A map's own definitions come with downloaded maps: any bytes read as a map's "FXList" blocks must
// end in a clean load or a reported error, every list read must play at a position and without
// objects without a crash (missing templates, views and sounds do nothing; counts are bounded), and
// the reset between games must bring back the lists read before and remove the map's own.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/FXList.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* BaseDefinitions = "ParticleSystem FuzzDust\n  Lifetime = 5 5\n  BurstCount = 2 2\n"
                                        "  VolumeType = SPHERE\n  VolSphereRadius = 3\nEnd\n"
                                        "FXList FX_Base\n  Sound\n    Name = Base\n  End\n"
                                        "  ParticleSystem\n    Name = FuzzDust\n  End\nEnd\n";

// Names the fuzzed text is likely to use; each is played when it names a list.
const char* const PlayedNames[] = {"FX_Base", "FX_A", "FX_B", "FX_Fuzz", "SampleCannonFire"};

struct FXListDefinitionWorld {
    FXListDefinitionWorld()
    {
        Fuzz::useScratchEngineLog();
        TheNameKeyGenerator = &keys;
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
    NameKeyGenerator keys;
    GlobalData data;
    HeadlessParticleSystemManager manager;
    FXListStore store;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FXListDefinitionWorld* world = new FXListDefinitionWorld();
    try {
        world->load(std::string_view(reinterpret_cast<const char*>(data), size), INI_LOAD_OVERRIDE);
    } catch (const INIException&) {
    } catch (ErrorCode) {
    }
    const Coord3D here{10.0f, 20.0f, 0.0f};
    const Coord3D there{40.0f, -5.0f, 3.0f};
    for (const char* name : PlayedNames) {
        const FXList* list = world->store.findByName(AsciiString(name));
        if (list == nullptr)
            continue;
        list->playAtPosition(&here, nullptr, 2.0f, &there, 5.0f);
        list->playAtObject(nullptr, nullptr);
    }
    world->manager.reset();
    world->store.reset();
    const FXList* base = world->store.findByName(AsciiString("FX_Base"));
    if (world->store.listCount() != 1 || base == nullptr || base->nuggets().size() != 2)
        std::abort(); // the reset between games undoes the map's definitions
    return 0;
}
