#pragma once
// The save fixtures of the hacker, deploy-style and assault-transport AI modules, shared by their
// save test and the load fuzzer's world and seeds: the definitions and one module bench per kind
// (a hacker ordered to hack, saved while it unpacks; a gun saved while it deploys; an assault
// transport with three passengers recruited).

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DeployStyleAIUpdate.h"
#include "Tests/Support/ModuleBench.h"

#include <vector>

namespace Tests {

inline const char* const UNIT_KIND_AI_DEFINITIONS =
    "Object UkHacker\n  KindOf = INFANTRY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = HackInternetAIUpdate ModuleTag_AI\n    UnpackTime = 400\n    PackTime = 400\n"
    "    PackUnpackVariationFactor = 0.5\n    CashUpdateDelay = 200\n    CashUpdateDelayFast = 100\n"
    "    RegularCashAmount = 7\n    XpPerCashUpdate = 2\n  End\nEnd\n"
    "Object UkGun\n  KindOf = VEHICLE\n  Geometry = BOX\n  GeometryMajorRadius = 6\n  GeometryMinorRadius = 4\n"
    "  GeometryHeight = 4\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = DeployStyleAIUpdate ModuleTag_AI\n    UnpackTime = 1000\n    PackTime = 500\n"
    "    ManualDeployAnimations = Yes\n  End\nEnd\n"
    "Object UkCarrier\n  KindOf = VEHICLE\n  Geometry = BOX\n  GeometryMajorRadius = 8\n  GeometryMinorRadius = 4\n"
    "  GeometryHeight = 4\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = AssaultTransportAIUpdate ModuleTag_AI\n    MembersGetHealedAtLifeRatio = 0.5\n  End\n"
    "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 10\n  End\nEnd\n";

// The preparations, also used by the fuzzer's world.
inline void prepareUnitKindHacker(DamageTestHarness&, Object& hacker)
{
    if (AIUpdate* ai = aiUpdateOf(&hacker))
        ai->dispatchCommand(AICommandRecord(AICMD_HACK_INTERNET, CMD_FROM_PLAYER));
}
inline void prepareUnitKindGun(DamageTestHarness&, Object& gun)
{
    if (auto* ai = dynamic_cast<DeployStyleAIUpdate*>(aiUpdateOf(&gun)))
        ai->setDeployState(DEPLOY_UNPACKING, false);
}
inline void prepareUnitKindCarrier(DamageTestHarness& harness, Object& carrier)
{
    for (int i = 0; i < 3; ++i)
        if (Object* rider = harness.create("UkHacker", carrier.getTeam()))
            carrier.getContain()->addToContain(rider);
}

inline ModuleBenchCase unitKindBench(const char* type, uint32_t before, uint32_t after,
                                     std::function<void(DamageTestHarness&, Object&)> prepare)
{
    ModuleBenchCase bench;
    bench.definitions = UNIT_KIND_AI_DEFINITIONS;
    bench.typeName = type;
    bench.moduleTag = "ModuleTag_AI";
    bench.setup = std::move(prepare);
    bench.framesBefore = before;
    bench.framesAfter = after;
    return bench;
}

// The hacker saved 5 frames into its unpacking runs on to hack and be paid; the gun saved half-way
// through deploying ends it; the carrier saved with its team.
inline std::vector<ModuleBenchCase> unitKindAIBenches()
{
    return {unitKindBench("UkHacker", 5, 40, prepareUnitKindHacker), unitKindBench("UkGun", 15, 25, prepareUnitKindGun),
            unitKindBench("UkCarrier", 3, 10, prepareUnitKindCarrier)};
}

} // namespace Tests
