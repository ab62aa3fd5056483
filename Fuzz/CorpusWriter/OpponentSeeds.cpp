// Seeds of the computer opponent's load fuzzer: its valid block with an entry in each queue and the
// block with a structure waiting for repair and the supply check state, and a skirmish opponent's
// block with its chosen enemy (selector 5: bit 2 picks the skirmish opponent), each whole behind its
// selector byte, and the first again as a valid half followed by its own second half. Then the
// commander's blocks (selector 9: bit 3 picks the commander, the block whole) of a commander in the
// middle of an attack on the human, with sightings, a defence site, a build order and a beacon, in
// the versions 1, 5, 11, 16, 19 and 20 of its block; its decision step is due at the fuzzer's first
// update.

#include "Fuzz/Support/OpponentWorld.h"
#include "Fuzz/Support/SaveBlockInput.h"
#include "Tests/Support/CommanderBlockWriter.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void writeCommanderSeeds(const std::filesystem::path& folder, Fuzz::OpponentWorld& world)
{
    const int32_t human = world.human().getPlayerIndex();
    Tests::CommanderState attacking(world.computer().getPlayerIndex(), 3, 1, &world.computer());
    attacking.setPersonality(3);
    attacking.getAIEnemy();
    attacking.m_nextStepFrame = 1;
    attacking.m_attackPhase = 2;
    attacking.m_attackTargetPlayer = human;
    attacking.m_gatherPosition = {200.0f, 200.0f, 0.0f};
    attacking.m_attackTargetPosition = {600.0f, 600.0f, 0.0f};
    attacking.m_attackTargetId = static_cast<ObjectID>(3);
    attacking.m_attackPhaseStartFrame = 1;
    attacking.m_attackStartValue = 900.0f;
    attacking.m_attackGathered = true;
    attacking.m_attackCount = 1;
    attacking.m_attackUnits = {static_cast<ObjectID>(1), static_cast<ObjectID>(2)};
    attacking.m_sightings = {{static_cast<ObjectID>(3), human, {600.0f, 600.0f, 0.0f}, 1, 300.0f, true},
                             {static_cast<ObjectID>(4), human, {550.0f, 620.0f, 0.0f}, 1, 50.0f, false}};
    attacking.m_defenseSites = {{{260.0f, 240.0f, 0.0f}, 1}};
    attacking.m_buildOrders = {{AsciiString("Barracks"), {280.0f, 200.0f, 0.0f}, 1}};
    attacking.m_ownBeaconId = static_cast<ObjectID>(5);
    attacking.m_ownBeaconKind = 0;
    attacking.m_ownBeaconExpiry = 900;
    for (int version : {1, 5, 11, 16, 19, 20}) {
        std::vector<uint8_t> seed{9};
        const std::vector<uint8_t> block = attacking.writeBlock(version);
        seed.insert(seed.end(), block.begin(), block.end());
        const std::string name = version == 20 ? "commander-attacking" : "commander-v" + std::to_string(version);
        std::ofstream(folder / (name + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    }
}

} // namespace

void writeOpponentSeeds(const std::filesystem::path& root)
{
    Fuzz::OpponentWorld world;
    Fuzz::writeSaveBlockSeeds(root / "AIPlayerLoadFuzzer", {"opponent", "opponent-repairs", "skirmish-opponent"},
                              {&world.valid, &world.repairs, &world.skirmish});
    writeCommanderSeeds(root / "AIPlayerLoadFuzzer", world);
}
