#pragma once
// A match of a human and a computer player with the progression stores, for the progression save
// fuzz target and its seeds: the human has an upgrade, sciences of every kind (owned, disabled,
// hidden), a rank, a kind-of cost change, a shared ready frame and a score keeper with counts per
// type. `valid` holds the human's block and its score keeper's block; start() begins a new match on
// the same players (as a load expects them).

#include "GameEngine/Common/RTS/Rank.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PlayerFixtures.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

class ProgressionMatch {
public:
    ProgressionMatch()
    {
        TheUpgradeCenter = &upgrades;
        TheThingFactory = &things;
        tank = things.newTemplate(AsciiString("Tank"));
        Tests::loadDefinitions("Science SCIENCE_Base\nEnd\n"
                               "Science SCIENCE_Rank\nEnd\n"
                               "Science SCIENCE_Hidden\n  SciencePurchasePointCost = 1\nEnd\n"
                               "Science SCIENCE_Off\n  SciencePurchasePointCost = 1\nEnd\n"
                               "Rank 1\n  SciencesGranted = SCIENCE_Rank\nEnd\n"
                               "Rank 2\n  SkillPointsNeeded = 10\n  SciencePurchasePointsGranted = 2\nEnd\n"
                               "SpecialPower PowerShared\n  SharedSyncedTimer = Yes\n  ReloadTime = 1000\nEnd\n"
                               "Upgrade Upgrade_Armor\n  BuildCost = 100\nEnd\n"
                               "PlayerTemplate FactionBlue\n  Side = Blue\n  StartMoney = 400\n"
                               "  IntrinsicSciences = SCIENCE_Base\nEnd\n");
        sides.addSide(world.side("PlyrHuman", "FactionBlue", true));
        sides.addSide(world.side("PlyrComputer", "FactionBlue", false));
        start();
        GamePlayer& player = human();
        player.addUpgrade(upgrades.findUpgrade(AsciiString("Upgrade_Armor")), Upgrade::STATUS_COMPLETE);
        player.addSkillPoints(12);
        player.setScienceAvailability(science("SCIENCE_Hidden"), 2);
        player.setScienceAvailability(science("SCIENCE_Off"), 1);
        KindOfMaskType vehicles;
        vehicles.set(KindOfMaskType::bitOf("VEHICLE"));
        player.addKindOfProductionCostChange(vehicles, 0.1f);
        player.addKindOfProductionCostChange(vehicles, 0.1f);
        player.setSpecialPowerReadyFrame(powers.findTemplate(AsciiString("PowerShared")), 900);
        ScoreKeeper& score = player.getScoreKeeper();
        score.objectsBuilt()[tank] = 3;
        score.objectsDestroyed(2)[tank] = 1;
        score.addMoneyEarned(250);
        score.calculateScore();
        valid[0] = saved(player);
        valid[1] = saved(score);
    }
    ~ProgressionMatch()
    {
        TheThingFactory = nullptr;
        TheUpgradeCenter = nullptr;
    }
    ProgressionMatch(const ProgressionMatch&) = delete;
    ProgressionMatch& operator=(const ProgressionMatch&) = delete;

    void start()
    {
        world.teams.teams.clear();
        world.players.newGame();
    }
    GamePlayer& human() { return *world.players.playerAt(1); }
    // 0 the human's block, 1 its score keeper's.
    ::Snapshot& block(int index)
    {
        if (index == 0)
            return human();
        return human().getScoreKeeper();
    }
    ScienceType science(const char* name) { return static_cast<ScienceType>(world.keys.nameToKey(name)); }

    static std::vector<uint8_t> saved(::Snapshot& snapshot)
    {
        Tests::SaveMemoryXfer out;
        snapshot.xfer(out);
        return out.bytes();
    }

    ScienceStore sciences;
    RankInfoStore ranks;
    SpecialPowerStore powers;
    UpgradeCenter upgrades;
    ThingFactory things;
    Tests::PlayerWorld world;
    SidesList sides;
    const ThingTemplate* tank = nullptr;
    std::array<std::vector<uint8_t>, 2> valid;
};

} // namespace Fuzz
