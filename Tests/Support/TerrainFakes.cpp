// The out-of-line parts of the terrain fakes (see LogicTestHarness.cpp).
#include "Tests/Support/TerrainFakes.h"

namespace Tests {

// Turns calls on the terrain's collaborators into text lines or stored values that a test can
// compare. The terrain client and the drowning damage record into their own object's list, while
// the partition and the ghost manager append to the one list of boundarySteps, so the order
// between those two can be checked. Partition adds and removals and drowning damage are also
// passed on to the base class; the other recorded calls end here.
void RecordingTerrainClient::loadTerrainVisual(const AsciiString& mapFile)
{
    calls.push_back(std::string("load ") + mapFile.str());
}

void RecordingTerrainClient::newMap()
{
    calls.push_back("newMap");
}

void RecordingTerrainClient::setTimeOfDay(int32_t timeOfDay)
{
    calls.push_back("timeOfDay " + std::to_string(timeOfDay));
}

void RecordingTerrainClient::setWaterGrid(const WaterGridSetting& setting)
{
    // The cast drops the fraction, so a height of 7.9 is recorded as 7.
    calls.push_back("waterGrid " + std::to_string(static_cast<int>(setting.zPosition)));
}

void RecordingTerrainClient::enableWaterGrid(bool enable)
{
    calls.push_back(enable ? "gridOn" : "gridOff");
}

void RecordingTerrainClient::lowerHeightSample(int32_t x, int32_t y, uint8_t height)
{
    calls.push_back("lower " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(height));
}

void RecordingTerrainClient::refitCamera()
{
    calls.push_back("camera");
}

int32_t WallPathfinder::addBridge(const Bridge* bridge)
{
    // The lowest free layer wins: with 2 and 3 taken, the next bridge gets 4. The same bridge
    // added twice takes two layers.
    for (int32_t layer = 2; layer <= 15; ++layer)
        if (bridges.count(layer) == 0) {
            bridges[layer] = bridge;
            return layer;
        }
    // With all fourteen layers taken the bridge shares the ground layer and is not entered in the
    // map.
    return 1;
}

void WallPathfinder::changeBridgeState(int32_t layer, bool repaired)
{
    bridgeCalls.push_back((repaired ? "open " : "close ") + std::to_string(layer));
}

WallAI::WallAI()
{
    data.attackUsesLineOfSight = false;
}

void WallAI::writeStatistics(uint32_t) {}

void TestBridgeBehavior::assignTower(int32_t towerIndex, Object* tower)
{
    towers[towerIndex] = tower->getID();
}

void TestBridgeTowerBehavior::linkBridge(Object* bridge)
{
    bridgeID = bridge->getID();
}

void registerBridgeTestModules(ModuleFactory& modules)
{
    // The check for an existing row lets this run again for another factory without adding a
    // pool's size row twice.
    for (const char* pool : {"TestBridgeBehavior", "TestBridgeTowerBehavior"})
        if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
            theMemoryPoolRegistry().addPoolSizeRow(pool, 16, 16);
    modules.registerModuleKind(&TestBridgeBehavior::createInstance, &createModuleDataOf<ModuleData>,
                               MODULE_KIND_BEHAVIOR, "TestBridgeBehavior", MODULE_IFACE_NONE);
    modules.registerModuleKind(&TestBridgeTowerBehavior::createInstance, &createModuleDataOf<ModuleData>,
                               MODULE_KIND_BEHAVIOR, "TestBridgeTowerBehavior", MODULE_IFACE_NONE);
}

std::vector<std::string>& boundarySteps()
{
    // Lives until the program ends, so steps of an earlier test remain unless the caller clears
    // them.
    static std::vector<std::string> steps;
    return steps;
}

void BoundaryRecordingPartition::storeShroudSnapshot()
{
    boundarySteps().push_back("store shroud");
}

void BoundaryRecordingPartition::resetForExtent(const Region3D& extent)
{
    boundarySteps().push_back("partition extent " + std::to_string(static_cast<int>(extent.hi.x)));
}

void BoundaryRecordingPartition::restoreShroudSnapshot(bool afterObjects)
{
    boundarySteps().push_back(afterObjects ? "restore shroud after" : "restore shroud");
}

void BoundaryRecordingPartition::addObject(Object& object)
{
    // Recorded before the base class acts, so any step that the base call causes comes later in
    // the list.
    boundarySteps().push_back("add " + std::to_string(object.getID()));
    RecordingPartition::addObject(object);
}

void BoundaryRecordingPartition::removeObject(Object& object)
{
    boundarySteps().push_back("remove " + std::to_string(object.getID()));
    RecordingPartition::removeObject(object);
}

void RecordingGhosts::releaseAllPartitionData()
{
    boundarySteps().push_back("ghosts release");
}

void RecordingGhosts::restoreAllPartitionData()
{
    boundarySteps().push_back("ghosts restore");
}

void RecordingGhosts::setUpdatingMapBoundary(bool suppress)
{
    boundarySteps().push_back(suppress ? "ghosts suppress" : "ghosts allow");
}

void DamageRecordingTerrain::applyDrowningDamage(Object& object, float amount)
{
    // Object 7 taking 2.5 in frame 30 gives "7 2 @30"; without a game logic the frame reads 0.
    damage.push_back(std::to_string(object.getID()) + " " + std::to_string(static_cast<int>(amount)) + " @" +
                     std::to_string(TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0));
    Y3DTerrainLogic::applyDrowningDamage(object, amount);
}

} // namespace Tests
