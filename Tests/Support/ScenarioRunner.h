#pragma once
// A unit-AI scenario on a real pathfinding grid: the locomotor harness (logic, locomotor store,
// recording physics), the unit AI module "AIUpdateInterface" of the logic's kinds, a GridPathfinder over a
// map written through MapWriter, and a frame loop that answers the light CRC after every frame.
//
//   ScenarioRunner s;
//   s.loadLocomotors("Locomotor Legs\n  Surfaces = GROUND\n  Speed = 20\nEnd\n");
//   s.loadTypes("Object Grunt\n  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
//               "  Locomotor = SET_NORMAL Legs\nEnd\n");
//   s.setFlatMap(32, 32);
//   Object* grunt = s.place("Grunt", 1, 55.0f, 55.0f);
//   s.at(10, [&] { s.ai(*grunt).commandMoveToPosition({200, 200, 0}, CMD_FROM_PLAYER); });
//   std::vector<uint32_t> crcs = s.run(300);
//
// s.setMap(SampleMaps::ridgeLake()) plays on a sample map instead.
//
// A frame runs the actions due at its number, the update modules, the pathfinder's request queue
// and the destroy list, moves the frame on, lets the client run the logic's requests and takes the
// light CRC. The partition is the
// harness's recording one unless a scenario installs another in ThePartitionManager before it
// places objects.

#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "Tests/Support/LocomotorFakes.h"
#include "Tests/Support/PathfindFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tests {

class ScenarioRunner {
public:
    ScenarioRunner()
    {
        TheGameLogic = &h.logic.logic;
        h.logic.ai.installedPathfinder = &pathfinder;
    }
    ~ScenarioRunner()
    {
        h.logic.logic.reset(); // every unit leaves the grid while it exists
        h.logic.ai.installedPathfinder = nullptr;
        pathfinder.reset();
    }
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Locomotor blocks first, then the object types that name them; a reading error fails the test.
    void loadLocomotors(const std::string& text) { EXPECT_EQ(h.loadLocomotors(text), ErrorCode{}) << h.message; }
    void loadTypes(const std::string& text) { h.logic.load(text); }

    // The map from height art (first row = highest y, digits are heights) or flat, `width` x
    // `height` cells of 10 units; the terrain's extent is the map's.
    void setMap(const std::vector<std::string>& rows)
    {
        loadHeightArtMap(rows, heightMap, pathfinder, h.terrain);
        pathfinder.newMap();
        const float width = rows.empty() ? 0.0f : static_cast<float>(rows.front().size()) * PATHFIND_CELL_SIZE;
        const float height = static_cast<float>(rows.size()) * PATHFIND_CELL_SIZE;
        h.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {width, height, 100.0f}};
    }
    // A map written by MapWriter (the sample maps); the terrain's extent is its playable area.
    void setMap(const MapWriter& map)
    {
        loadWrittenMap(map, heightMap, pathfinder, h.terrain);
        pathfinder.newMap();
        const float border = static_cast<float>(heightMap->getBorderSize());
        h.terrain.extent =
            Region3D{{0.0f, 0.0f, 0.0f},
                     {(static_cast<float>(heightMap->getXExtent()) - 2.0f * border) * PATHFIND_CELL_SIZE,
                      (static_cast<float>(heightMap->getYExtent()) - 2.0f * border) * PATHFIND_CELL_SIZE, 1000.0f}};
    }
    void setFlatMap(int32_t width, int32_t height)
    {
        setMap(std::vector<std::string>(static_cast<std::size_t>(height),
                                        std::string(static_cast<std::size_t>(width), '0')));
    }

    // An object of `player`'s default team at (x, y) on the ground, facing `angle`.
    Object* place(const char* type, int32_t player, float x, float y, float angle = 0.0f)
    {
        Object* object = h.logic.create(type, h.logic.players.player(player).getDefaultTeam());
        object->setPosition({x, y, h.terrain.getGroundHeight(x, y)});
        object->setFacingAngle(angle);
        return object;
    }
    // The object's unit AI module (fails the test when it has none).
    static AIUpdate& ai(Object& object)
    {
        AIUpdate* module = aiUpdateOf(&object);
        EXPECT_NE(module, nullptr) << "the object has no unit AI";
        return *module;
    }

    // Runs `action` at the start of frame `frame` (before the update modules); several actions of
    // one frame run in the order given.
    void at(uint32_t frame, std::function<void()> action) { m_actions.emplace(frame, std::move(action)); }

    // One logic frame; answers its light CRC.
    uint32_t step()
    {
        advance();
        return h.logic.logic.getCRC();
    }
    // One logic frame without the CRC.
    void advance()
    {
        GameLogic& logic = h.logic.logic;
        const auto due = m_actions.equal_range(logic.getFrame());
        for (auto it = due.first; it != due.second; ++it)
            it->second();
        m_actions.erase(due.first, due.second);
        logic.updateSleepyModules();
        pathfinder.processPathfindQueue();
        logic.processDestroyList();
        logic.setFrame(logic.getFrame() + 1);
        h.logic.queue.flush(); // the client's turn
    }
    // `frames` logic frames; the light CRC after each.
    std::vector<uint32_t> run(uint32_t frames)
    {
        std::vector<uint32_t> crcs;
        crcs.reserve(frames);
        for (uint32_t i = 0; i < frames; ++i)
            crcs.push_back(step());
        return crcs;
    }
    uint32_t frame() const { return h.logic.logic.getFrame(); }

    LocomotorHarness h;
    std::unique_ptr<WorldHeightMap> heightMap;
    GridPathfinder pathfinder;

private:
    std::multimap<uint32_t, std::function<void()>> m_actions;
};

} // namespace Tests
