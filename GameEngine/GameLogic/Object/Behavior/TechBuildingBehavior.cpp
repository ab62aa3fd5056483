/*
 * Keeps the building's captured look and pulse effect in step with its owner. The update reads the
 * current owner afresh each time, then either sleeps for one pulse interval or stops. Capture
 * wakes it again, so ownership changes need no polling.
 */
#include "GameEngine/GameLogic/Object/Behavior/TechBuildingBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"

namespace {

int capturedCondition()
{
    // The name is looked up once, on the first call, and the bit is reused by all buildings.
    static const int captured = ModelConditionFlags::bitOf("CAPTURED");
    return captured;
}

} // namespace

void TechBuildingBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"PulseFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(TechBuildingBehaviorModuleData, pulseFX)},
        {"PulseFXRate", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(TechBuildingBehaviorModuleData, pulseFXRate)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

TechBuildingBehavior::TechBuildingBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

UpdateSleepTime TechBuildingBehavior::update()
{
    Object* building = getObject();
    const Player* owner = building->getControllingPlayer();
    // A building with no owner counts as not captured, as does one held by a side that isn't
    // playable.
    const bool captured = owner != nullptr && owner->isPlayableSide();
    if (captured)
        building->setModelConditionState(capturedCondition());
    else
        building->clearModelConditionState(capturedCondition());
    const Data& data = getData();
    // The flag is already settled above, so a lost building drops it even though it then stops
    // pulsing.
    if (!captured || data.pulseFX == nullptr || data.pulseFXRate == 0)
        return UPDATE_SLEEP_FOREVER;
    if (TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtObject(data.pulseFX, building->getID(), INVALID_ID);
    // Rates at or beyond the forever value are capped to it before the cast. A rate of 60 pulses
    // now and again 60 frames later.
    return data.pulseFXRate >= static_cast<uint32_t>(UPDATE_SLEEP_FOREVER)
               ? UPDATE_SLEEP_FOREVER
               : static_cast<UpdateSleepTime>(data.pulseFXRate);
}

void TechBuildingBehavior::onDie(const DamageInfo&)
{
    Object* building = getObject();
    building->clearModelConditionState(capturedCondition());
    // Without a player list or neutral player the team stays as it was.
    const Player* neutral = ThePlayerList != nullptr ? ThePlayerList->getNeutralPlayer() : nullptr;
    if (neutral != nullptr)
        building->setTeam(neutral->getDefaultTeam());
}

void TechBuildingBehavior::onCapture(Player*, Player*)
{
    // The update may be asleep forever, so without this wake-up the flag would keep showing the
    // previous ownership.
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}
