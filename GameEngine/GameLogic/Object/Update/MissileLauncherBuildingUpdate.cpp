/*
 * Moves a building's doors through five states, timed by the ready frame of its special-power
 * module. On each run update() first takes a timed change that is due, then lets a ready power or
 * the opening time start the next one. A firing comes in through initiateIntentToDoSpecialPower,
 * which starts the wait to close. Both go through enterDoorState, which sets the next state and
 * its frame, plays effects, handles the idle loop and fits the animation. Transition frame 0 means
 * no timed exit.
 */
#include "GameEngine/GameLogic/Object/Update/MissileLauncherBuildingUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <array>

namespace {

using LogicHelpers::currentFrame;

// The DOOR_1 conditions each door state clears and sets, by state.
struct LauncherDoorLook {
    ModelConditionFlags clear;
    ModelConditionFlags set;
};

// Built on the first call and then shared, so the condition names are resolved once. State 2 sets
// DOOR_1_WAITING_OPEN and clears the other three; state 0 sets none and clears all four.
const std::array<LauncherDoorLook, 5>& launcherDoorLooks()
{
    static const std::array<LauncherDoorLook, 5> looks = [] {
        const char* const names[] = {"DOOR_1_OPENING", "DOOR_1_WAITING_OPEN", "DOOR_1_WAITING_TO_CLOSE",
                                     "DOOR_1_CLOSING"};
        // The condition a state sets, as an index into `names` (-1: none).
        constexpr int setByState[5] = {-1, 0, 1, 2, 3};
        std::array<LauncherDoorLook, 5> built{};
        for (int state = 0; state < 5; ++state)
            for (int name = 0; name < 4; ++name) {
                const int bit = ModelConditionFlags::bitOf(names[name]);
                if (name == setByState[state])
                    built[state].set.set(bit);
                else
                    built[state].clear.set(bit);
            }
        return built;
    }();
    return looks;
}

} // namespace

void MissileLauncherBuildingUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = MissileLauncherBuildingUpdateModuleData;
    static const FieldParse table[] = {
        {"SpecialPowerTemplate", &INI::parseSpecialPowerTemplate, nullptr, MODULE_DATA_OFFSET(D, specialPower)},
        {"DoorOpenTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, doorOpenTime)},
        {"DoorWaitOpenTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, doorWaitOpenTime)},
        {"DoorCloseTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, doorCloseTime)},
        {"DoorOpeningFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, doorOpeningFX)},
        {"DoorOpenFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, doorOpenFX)},
        {"DoorWaitingToCloseFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, doorWaitingToCloseFX)},
        {"DoorClosingFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, doorClosingFX)},
        {"DoorClosedFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, doorClosedFX)},
        {"DoorOpenIdleAudio", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, doorOpenIdleAudio)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

MissileLauncherBuildingUpdate::MissileLauncherBuildingUpdate(Thing* thing, const ModuleData* moduleData)
    : SpecialPowerUpdateModule(thing, moduleData)
{}

void MissileLauncherBuildingUpdate::onDelete()
{
    stopIdleSound();
}

void MissileLauncherBuildingUpdate::stopIdleSound()
{
    if (m_idleSoundHandle != 0 && TheLogicAudioQueue != nullptr)
        TheLogicAudioQueue->removeAudioEvent(m_idleSoundHandle);
    m_idleSoundHandle = 0;
}

void MissileLauncherBuildingUpdate::enterDoorState(int32_t state)
{
    // Re-entering the current state would replay its effects and restart its timer.
    if (state == m_doorState)
        return;
    const MissileLauncherBuildingUpdateModuleData& data = getData();
    Object* object = getObject();
    const uint32_t now = currentFrame();
    const int64_t readyFrame = m_powerModule != nullptr ? m_powerModule->getReadyFrame() : 0;

    const FXList* fx = nullptr;
    switch (state) {
    case LAUNCHER_DOOR_CLOSED:
        fx = data.doorClosedFX;
        m_transitionFrame = 0;
        m_nextDoorState = LAUNCHER_DOOR_CLOSED;
        break;
    case LAUNCHER_DOOR_OPENING:
        fx = data.doorOpeningFX;
        // update() leaves a state once the current frame is past this one. With the power ready at
        // 1000 the value is 999, so the timed change to open falls on frame 1000.
        m_transitionFrame = static_cast<uint32_t>(readyFrame - 1);
        m_nextDoorState = LAUNCHER_DOOR_OPEN;
        break;
    case LAUNCHER_DOOR_OPEN:
        fx = data.doorOpenFX;
        // No timer: the doors stand open until a firing moves them on. Next equal to current also
        // makes isActive() false.
        m_transitionFrame = 0;
        m_nextDoorState = LAUNCHER_DOOR_OPEN;
        break;
    case LAUNCHER_DOOR_WAITING_TO_CLOSE:
        fx = data.doorWaitingToCloseFX;
        m_transitionFrame = LogicHelpers::framesAfter(now, data.doorWaitOpenTime);
        m_nextDoorState = LAUNCHER_DOOR_CLOSING;
        break;
    case LAUNCHER_DOOR_CLOSING: {
        fx = data.doorClosingFX;
        // Closed again before the doors must open for the next firing.
        const int64_t halfRecharge = (readyFrame - static_cast<int64_t>(now)) / 2;
        // The earlier of two limits wins. At frame 1000 with the power ready at 1100, a close time
        // of 80 would end at 1080, but half the recharge is 50, so the doors are shut at 1050 and
        // the other half is left for opening.
        const int64_t closeAt =
            std::min<int64_t>(static_cast<int64_t>(now) + data.doorCloseTime, static_cast<int64_t>(now) + halfRecharge);
        m_transitionFrame = static_cast<uint32_t>(closeAt);
        m_nextDoorState = LAUNCHER_DOOR_CLOSED;
        break;
    }
    // An unknown state leaves before anything is changed, which also keeps the table index further
    // down within 0..4.
    default: return;
    }

    if (fx != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtPosition(fx, *object->getPosition());
    if (state == LAUNCHER_DOOR_OPEN) {
        if (m_idleSoundHandle == 0 && TheLogicAudioQueue != nullptr &&
            !data.doorOpenIdleAudio.getEventName().isEmpty()) {
            AudioEventRTS idle(data.doorOpenIdleAudio);
            idle.attachToObject(object->getID());
            m_idleSoundHandle = TheLogicAudioQueue->addAudioEvent(idle);
        }
    } else {
        stopIdleSound();
    }
    m_doorState = state;
    const LauncherDoorLook& look = launcherDoorLooks()[static_cast<size_t>(state)];
    object->changeModelConditions(look.clear, look.set);
    // The frames left in a timed state become the length of its animation, so the movement ends
    // with the timer.
    if (m_transitionFrame != 0)
        LogicHelpers::setAnimationFrames(*object, m_transitionFrame - now);
}

bool MissileLauncherBuildingUpdate::initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object*,
                                                                   const Coord3D*, const Waypoint*, uint32_t)
{
    // The null test matters when the module data names no power: two nulls would otherwise compare
    // equal and the call would be accepted.
    if (power == nullptr || power != getData().specialPower)
        return false;
    if (m_doorState != LAUNCHER_DOOR_WAITING_TO_CLOSE)
        enterDoorState(LAUNCHER_DOOR_WAITING_TO_CLOSE);
    return true;
}

UpdateSleepTime MissileLauncherBuildingUpdate::update()
{
    Object* object = getObject();
    if (object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return UPDATE_SLEEP_NONE;
    if (m_powerModule == nullptr)
        m_powerModule = object->findSpecialPowerModule(getData().specialPower);
    if (m_powerModule == nullptr)
        return UPDATE_SLEEP_NONE;

    const uint32_t now = currentFrame();
    const uint32_t readyFrame = m_powerModule->getReadyFrame();
    // Clamped at 0 because the subtraction is unsigned. With an opening time of 90, ready at 1000
    // gives 910, while ready at 60 gives 0 and not a huge frame far in the future.
    const uint32_t openThreshold = readyFrame < getData().doorOpenTime ? 0 : readyFrame - getData().doorOpenTime;
    // Runs before the ready checks, so doors that finish closing on this frame can start opening
    // again in the same update if the threshold has passed.
    if (m_transitionFrame != 0 && now > m_transitionFrame)
        enterDoorState(m_nextDoorState);
    // A ready power opens the doors from any other state, cutting short whatever was left of its
    // timer.
    if (m_doorState != LAUNCHER_DOOR_OPEN && m_powerModule->isReady())
        enterDoorState(LAUNCHER_DOOR_OPEN);
    else if (m_doorState == LAUNCHER_DOOR_CLOSED && now >= openThreshold)
        enterDoorState(LAUNCHER_DOOR_OPENING);
    return UPDATE_SLEEP_NONE;
}

void MissileLauncherBuildingUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUser(&m_doorState, sizeof(m_doorState));
    xfer.xferUser(&m_nextDoorState, sizeof(m_nextDoorState));
    // Both values are checked as soon as they are transferred, since a door state out of range
    // would later index the look table.
    for (int32_t state : {m_doorState, m_nextDoorState})
        if (state < LAUNCHER_DOOR_CLOSED || state > LAUNCHER_DOOR_CLOSING)
            throw SAVE_CODE_INVALID_DATA;
    xfer.xferUnsignedInt(m_transitionFrame);
}
