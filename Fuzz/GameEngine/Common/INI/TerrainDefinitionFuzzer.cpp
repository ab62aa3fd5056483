// Terrain and road types come from definition files that mods replace: any text read with the
// stores of "Terrain", "Road" and "Bridge" blocks in place, as start-up definitions and then as a
// map's overrides, must end in a clean load or a reported error, and every type read is found by
// its name.
#include "Fuzz/Support/DefinitionText.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Singletons.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    TerrainTypeCollection terrains;
    TerrainRoadCollection roads;
    Fuzz::check(TheTerrainTypes == &terrains && TheTerrainRoads == &roads);
    Fuzz::loadDefinitionTextTwice(data, size, "Terrain.ini");
    for (const TerrainType* type = terrains.firstTerrain(); type != nullptr; type = type->friend_getNext())
        Fuzz::check(terrains.findTerrain(type->getName()) != nullptr);
    return 0;
}
