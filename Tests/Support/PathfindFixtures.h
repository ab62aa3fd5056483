#pragma once
// Pathfinder tests: the logic harness with a GridPathfinder answered by TheAI's pathfinder slot, a height
// field written as ASCII art through MapWriter (water from the harness terrain's level over that
// field), object types for structures, fences, wall pieces, mines and units (two of them armed:
// the harness answers every weapon name), and a picture of the
// ground grid for failure messages.

#include "GameEngine/Common/Map/HeightFieldQueries.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tests {

// A ground unit that does not crush: the mover most searches are asked for.
inline constexpr PathfindMover GROUND_MOVER{LOCOMOTORSURFACE_GROUND, false};

inline const char* pathfindObjectTypes()
{
    return "Object Hut\n"
           "  KindOf = STRUCTURE IMMOBILE\n"
           "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 10\n"
           "  Body = ActiveBody ModuleTag_Body\n  End\n"
           "End\n"
           "Object Silo\n"
           "  KindOf = STRUCTURE IMMOBILE\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 15\n  GeometryHeight = 10\n"
           "  Body = ActiveBody ModuleTag_Body\n  End\n"
           "End\n"
           "Object Fence\n"
           "  KindOf = STRUCTURE IMMOBILE\n"
           "  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 1\n  GeometryHeight = 5\n"
           "  FenceWidth = 40\n  FenceXOffset = 20\n"
           "End\n"
           "Object WallPiece\n"
           "  KindOf = STRUCTURE IMMOBILE WALK_ON_TOP_OF_WALL\n"
           "  Geometry = BOX\n  GeometryMajorRadius = 30\n  GeometryMinorRadius = 30\n  GeometryHeight = 30\n"
           "End\n"
           "Object Mine\n"
           "  KindOf = STRUCTURE IMMOBILE MINE\n"
           "  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 20\n  GeometryHeight = 2\n"
           "End\n"
           "Object Bomb\n"
           "  KindOf = STRUCTURE IMMOBILE PROJECTILE\n"
           "  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 20\n  GeometryHeight = 2\n"
           "End\n"
           "Object Tower\n"
           "  KindOf = STRUCTURE IMMOBILE BRIDGE_TOWER\n"
           "  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 20\n  GeometryHeight = 2\n"
           "End\n"
           "Object Trooper\n"
           "  KindOf = INFANTRY\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
           "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
           "End\n"
           "Object Climber\n"
           "  KindOf = INFANTRY\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
           "  Body = ActiveBody ModuleTag_Body\n  End\n"
           "End\n"
           "Object Lattice\n"
           "  KindOf = STRUCTURE IMMOBILE CAN_SEE_THROUGH_STRUCTURE\n"
           "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 10\n"
           "End\n"
           "Object Gunner\n"
           "  KindOf = INFANTRY ATTACK_NEEDS_LINE_OF_SIGHT\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
           "End\n"
           "Object Rifleman\n"
           "  KindOf = INFANTRY ATTACK_NEEDS_LINE_OF_SIGHT\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 6\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Rifle\n  End\n"
           "End\n"
           "Object Emplacement\n"
           "  KindOf = IMMOBILE ATTACK_NEEDS_LINE_OF_SIGHT\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 6\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Rifle\n  End\n"
           "End\n"
           "Object Buggy\n"
           "  KindOf = VEHICLE\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
           "  CrusherLevel = 2\n"
           "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
           "End\n"
           "Object Harvester\n"
           "  KindOf = VEHICLE HARVESTER\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
           "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
           "End\n"
           "Object Cart\n"
           "  KindOf = VEHICLE\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
           "  CrushableLevel = 1\n"
           "End\n";
}

// The centre of cell (x, y).
inline Coord3D at(int32_t x, int32_t y)
{
    return {static_cast<float>(x) * 10.0f + 5.0f, static_cast<float>(y) * 10.0f + 5.0f, 0.0f};
}

// The harness AI fake of a unit type that has one.
inline TestAIUpdate* aiOf(Object* object)
{
    return dynamic_cast<TestAIUpdate*>(object->getAI());
}

// Reads the map `writer` writes into `heightMap`, gives it to the pathfinder and makes the terrain's
// ground heights follow the field.
inline void loadWrittenMap(const MapWriter& writer, std::unique_ptr<WorldHeightMap>& heightMap,
                           GridPathfinder& pathfinder, FlatTerrain& terrain)
{
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(writer.write()));
    heightMap = std::make_unique<WorldHeightMap>(stream);
    ASSERT_FALSE(heightMap->loadFailed()) << heightMap->loadError();
    pathfinder.setHeightMap(heightMap.get());
    const WorldHeightMap* field = heightMap.get();
    terrain.height = [field](float x, float y) { return heightAndNormalAt(field, x, y, nullptr); };
}

// Writes a map from height art (first row = highest y, no border) through MapWriter and loads it as
// loadWrittenMap does.
inline void loadHeightArtMap(const std::vector<std::string>& rows, std::unique_ptr<WorldHeightMap>& heightMap,
                             GridPathfinder& pathfinder, FlatTerrain& terrain)
{
    MapWriter writer;
    writer.setHeightsFromArt(rows, 0);
    // The written map holds no objects and no triggers, so the map's global lists stay empty.
    loadWrittenMap(writer, heightMap, pathfinder, terrain);
}

class PathfindHarness {
public:
    PathfindHarness()
    {
        logic.load(pathfindObjectTypes());
        TheGameLogic = &logic.logic;
        logic.ai.installedPathfinder = &pathfinder;
    }
    ~PathfindHarness()
    {
        logic.logic.reset(); // every object leaves the grid while it exists
        logic.ai.installedPathfinder = nullptr;
        pathfinder.reset();
    }

    // A map from height art (first row = highest y), no border; ground heights follow the field.
    void setMap(const std::vector<std::string>& rows) { loadHeightArtMap(rows, heightMap, pathfinder, logic.terrain); }
    // A flat map of `width` x `height` cells.
    void setFlatMap(int32_t width, int32_t height)
    {
        setMap(std::vector<std::string>(static_cast<std::size_t>(height),
                                        std::string(static_cast<std::size_t>(width), '0')));
    }

    Object* place(const char* type, float x, float y, float angle = 0.0f, Team* team = nullptr)
    {
        Object* object = logic.create(type, team);
        object->setPosition({x, y, 0.0f});
        object->setFacingAngle(angle);
        return object;
    }
    Team* teamOf(int32_t player) { return &logic.players.player(player).team; }

    PathfindCellType typeAt(int32_t x, int32_t y, int32_t layer = LAYER_GROUND)
    {
        const PathfindCell* cell =
            layer == LAYER_GROUND ? pathfinder.cellAt(LAYER_GROUND, x, y) : pathfinder.getLayer(layer).getRawCell(x, y);
        return cell != nullptr ? cell->getType() : static_cast<PathfindCellType>(15);
    }
    std::string picture() const { return "\n" + pathfinder.describeGround(); }

    LogicTestHarness logic;
    std::unique_ptr<WorldHeightMap> heightMap;
    GridPathfinder pathfinder;
};

} // namespace Tests
