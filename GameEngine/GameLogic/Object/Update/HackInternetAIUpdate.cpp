/*
 * Runs an earning unit as a chain of timed states that share one countdown, and holds back orders
 * that arrive while the chain cannot be cut short. The states keep only their frames left; they
 * reach the AI module through their machine's owner for times, random variation and payment
 * amounts. An order enters through dispatchCommand, which either passes it to AIUpdate or stores
 * it and lets packing run out. The module's update then sends the stored order through
 * dispatchCommand again once the base AI is idle, so it must keep being called every frame.
 */
#include "GameEngine/GameLogic/Object/Update/HackInternetAIUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicSound.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cmath>

namespace {

// Gives null when the owner's AI is of another type or absent. Callers test for it: the states
// fail, and a load skips its range check.
HackInternetAIUpdate* hackerOf(const State& state)
{
    return dynamic_cast<HackInternetAIUpdate*>(aiUpdateOf(state.getMachineOwner()));
}

int hackConditionBit(const char* name)
{
    return ModelConditionFlags::bitOf(name);
}

void playHackerSound(const Object& object, const char* name)
{
    if (const ThingTemplate* type = object.getTemplate())
        playLogicSoundAttached(type->findPerUnitSound(AsciiString(name)), object);
}

// Whether the local player may see the unit's cash text.
bool cashTextVisible(const Object& unit)
{
    const Object* container = unit.getContainedBy();
    // A container's flags count as the unit's own. A plain unit inside a stealthed container
    // therefore shows no text to other players, until either of the two is detected.
    const bool stealthed = unit.testStatus(OBJECT_STATUS_STEALTHED) ||
                           (container != nullptr && container->testStatus(OBJECT_STATUS_STEALTHED));
    const bool detected = unit.testStatus(OBJECT_STATUS_DETECTED) ||
                          (container != nullptr && container->testStatus(OBJECT_STATUS_DETECTED));
    return !stealthed || unit.isLocallyControlled() || detected;
}

void showCash(const Object& unit, uint32_t amount)
{
    if (TheLogicToClient == nullptr || !cashTextVisible(unit))
        return;
    // Works on a copy, so lifting and scattering the text never moves the unit.
    Coord3D position = *unit.getPosition();
    position.z += 20.0f;
    if (const Object* container = unit.getContainedBy()) {
        // A visual only: the client's generator, never the logic's.
        const int32_t xRange = static_cast<int32_t>(0.3f * container->getGeometryInfo().getMajorRadius());
        // The cast drops the fraction: a minor radius of 25 gives 7.5, so the offset lies between
        // -7 and 7. Passengers of one container paid together thus don't stack their texts on one
        // spot.
        const int32_t yRange = static_cast<int32_t>(0.3f * container->getGeometryInfo().getMinorRadius());
        position.x += static_cast<float>(getClientRandomInt(-xRange, xRange));
        position.y += static_cast<float>(getClientRandomInt(-yRange, yRange));
    }
    TheLogicToClient->uiCashTextInColour(static_cast<int32_t>(amount), position, 0xFF00FF00u);
}

// The three states share their one field, the frames left, and its save.
class HackTimedState : public State {
public:
    HackTimedState(StateMachine* machine, const char* name) : State(machine, name) {}

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
        xfer.xferUnsignedInt(m_framesLeft);
        if (xfer.mode() == XFER_MODE_LOAD) {
            // Only a load is checked. The limit comes from the current module data, so a save made
            // with longer times than the data now allows is rejected.
            const HackInternetAIUpdate* hacker = hackerOf(*this);
            if (hacker != nullptr && m_framesLeft > longestTime(*hacker))
                throw XFER_STATUS_BAD_VALUE;
        }
    }
    void loadPostProcess() override {}
    uint32_t getFramesLeft() const { return m_framesLeft; }

protected:
    // The most frames the state's entry can set.
    virtual uint32_t longestTime(const HackInternetAIUpdate& hacker) const = 0;
    // Frames left 0: success; else one less.
    StateReturnType countDown()
    {
        // The test comes before the decrement, so a count of 3 continues for three updates and
        // succeeds on the fourth. A count of 0 succeeds on the first update, and the unsigned
        // value never wraps.
        if (m_framesLeft == 0)
            return STATE_SUCCESS;
        --m_framesLeft;
        return STATE_CONTINUE;
    }

    uint32_t m_framesLeft = 0;
};

class UnpackingState : public HackTimedState {
    MEMORY_POOL_GLUE(UnpackingState)
public:
    explicit UnpackingState(StateMachine* machine) : HackTimedState(machine, "UnpackingState") {}

    StateReturnType onEnter() override
    {
        HackInternetAIUpdate* hacker = hackerOf(*this);
        if (hacker == nullptr)
            return STATE_FAILURE;
        Object& unit = *getMachineOwner();
        unit.clearModelConditionState(hackConditionBit("FIRING_A"));
        unit.clearModelConditionState(hackConditionBit("PACKING"));
        unit.clearModelConditionState(hackConditionBit("UNPACKING"));
        unit.setModelConditionState(hackConditionBit("UNPACKING"));
        playHackerSound(unit, "UnitUnpack");
        // Drawn once and kept: the countdown and the animation below must get the same number, or
        // the movement would end before or after the state does.
        m_framesLeft = hacker->variedTime(hacker->getData().unpackTime);
        LogicHelpers::setAnimationFrames(unit, m_framesLeft);
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        // Set again on every update, so the flag holds even if other code cleared it after entry.
        getMachineOwner()->setModelConditionState(hackConditionBit("UNPACKING"));
        return countDown();
    }
    void onExit(StateExitType) override { getMachineOwner()->clearModelConditionState(hackConditionBit("UNPACKING")); }

protected:
    uint32_t longestTime(const HackInternetAIUpdate& hacker) const override
    {
        return hacker.longestVariedTime(hacker.getData().unpackTime);
    }
};

class HackInternetState : public HackTimedState {
    MEMORY_POOL_GLUE(HackInternetState)
public:
    explicit HackInternetState(StateMachine* machine) : HackTimedState(machine, "HackInternetState") {}

    StateReturnType onEnter() override
    {
        const HackInternetAIUpdate* hacker = hackerOf(*this);
        if (hacker == nullptr)
            return STATE_FAILURE;
        Object& unit = *getMachineOwner();
        unit.clearModelConditionState(hackConditionBit("UNPACKING"));
        unit.setModelConditionState(hackConditionBit("FIRING_A"));
        m_framesLeft = delay(*hacker);
        return STATE_CONTINUE;
    }
    // Never reports success, so the unit goes on earning until an order moves the machine to
    // another state or the module can't be found.
    StateReturnType update() override
    {
        const HackInternetAIUpdate* hacker = hackerOf(*this);
        if (hacker == nullptr)
            return STATE_FAILURE;
        Object& unit = *getMachineOwner();
        // Returns before the countdown, so being hacked freezes the wait instead of using it up;
        // afterwards it goes on from the same count.
        if (unit.isDisabledByType(DISABLED_HACKED))
            return STATE_CONTINUE;
        if (m_framesLeft > 0) {
            --m_framesLeft;
            return STATE_CONTINUE;
        }
        pay(*hacker, unit);
        // The delay is chosen anew after each payment. A unit that enters or leaves a container in
        // mid-wait finishes the old wait first. With a delay of 2, two updates count down and the
        // third pays.
        m_framesLeft = delay(*hacker);
        return STATE_CONTINUE;
    }
    void onExit(StateExitType) override { getMachineOwner()->clearModelConditionState(hackConditionBit("FIRING_A")); }

protected:
    uint32_t longestTime(const HackInternetAIUpdate& hacker) const override
    {
        // The larger of the two, because the unit may have entered or left a container since the
        // count was set.
        return std::max(hacker.getData().cashUpdateDelay, hacker.getData().cashUpdateDelayFast);
    }

private:
    uint32_t delay(const HackInternetAIUpdate& hacker) const
    {
        return getMachineOwner()->getContainedBy() != nullptr ? hacker.getData().cashUpdateDelayFast
                                                              : hacker.getData().cashUpdateDelay;
    }
    static void pay(const HackInternetAIUpdate& hacker, Object& unit)
    {
        Player* player = unit.getControllingPlayer();
        ExperienceTracker* experience = unit.getExperienceTracker();
        // Without a player or a tracker nothing is paid, but the caller still starts a new wait.
        if (player == nullptr || experience == nullptr)
            return;
        // The level is read before the experience is added, so a promotion earned by this payment
        // raises the next one, not this one.
        const uint32_t amount = hacker.cashAmountFor(experience->getVeterancyLevel());
        player->depositMoney(amount, true);
        player->addMoneyEarned(amount);
        experience->addExperience(static_cast<int32_t>(hacker.getData().xpPerCashUpdate), true);
        showCash(unit, amount);
        playHackerSound(unit, "UnitCashPing");
    }
};

class PackingState : public HackTimedState {
    MEMORY_POOL_GLUE(PackingState)
public:
    explicit PackingState(StateMachine* machine) : HackTimedState(machine, "PackingState") {}

    StateReturnType onEnter() override
    {
        const HackInternetAIUpdate* hacker = hackerOf(*this);
        if (hacker == nullptr)
            return STATE_FAILURE;
        Object& unit = *getMachineOwner();
        unit.clearModelConditionState(hackConditionBit("FIRING_A"));
        unit.setModelConditionState(hackConditionBit("PACKING"));
        playHackerSound(unit, "UnitPack");
        // Inside a container the count is 0 and no logic random number is drawn. Adding a draw
        // here would shift the results of all later logic draws.
        m_framesLeft = unit.getContainedBy() != nullptr ? 0u : hacker->variedTime(hacker->getData().packTime);
        LogicHelpers::setAnimationFrames(unit, m_framesLeft);
        return STATE_CONTINUE;
    }
    StateReturnType update() override { return countDown(); }
    void onExit(StateExitType) override { getMachineOwner()->clearModelConditionState(hackConditionBit("PACKING")); }

protected:
    uint32_t longestTime(const HackInternetAIUpdate& hacker) const override
    {
        return hacker.longestVariedTime(hacker.getData().packTime);
    }
};

} // namespace

// -------------------------------------------------------------------------------------------------

void HackInternetAIUpdateModuleData::parseVariationFactor(INI& ini, void* instance, void* store, const void* userData)
{
    INI::parseReal(ini, instance, store, userData);
    float& factor = *static_cast<float*>(store);
    // Dropping the sign keeps the lower bound of the random range at or below the upper one, and
    // makes 1 + factor the true maximum that the load check relies on.
    factor = std::fabs(factor);
}

// Times are given in milliseconds and stored as frames, so nothing else here converts units. An
// amount left out stays 0, which cashAmountFor treats as missing.
void HackInternetAIUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    AIUpdateModuleData::buildFieldParse(chain);
    using D = HackInternetAIUpdateModuleData;
    static const FieldParse table[] = {
        {"UnpackTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, unpackTime)},
        {"PackTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, packTime)},
        {"PackUnpackVariationFactor", &D::parseVariationFactor, nullptr,
         MODULE_DATA_OFFSET(D, packUnpackVariationFactor)},
        {"CashUpdateDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, cashUpdateDelay)},
        {"CashUpdateDelayFast", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, cashUpdateDelayFast)},
        {"RegularCashAmount", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, regularCashAmount)},
        {"VeteranCashAmount", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, veteranCashAmount)},
        {"EliteCashAmount", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, eliteCashAmount)},
        {"HeroicCashAmount", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, heroicCashAmount)},
        {"XpPerCashUpdate", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, xpPerCashUpdate)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// Success and failure lead to the same next state in each line, so a failing state still moves the
// chain on towards idle.
HackInternetStateMachine::HackInternetStateMachine(Object* owner) : AIStateMachine(owner, "HackInternetStateMachine")
{
    defineState(HACK_UNPACKING, new UnpackingState(this), HACK_HACKING, HACK_HACKING);
    defineState(HACK_HACKING, new HackInternetState(this), HACK_PACKING, HACK_PACKING);
    defineState(HACK_PACKING, new PackingState(this), AI_IDLE, AI_IDLE);
}

HackInternetAIUpdate::HackInternetAIUpdate(Thing* thing, const ModuleData* moduleData) : AIUpdate(thing, moduleData) {}

AIStateMachine* HackInternetAIUpdate::makeStateMachine()
{
    return new HackInternetStateMachine(getObject());
}

uint32_t HackInternetAIUpdate::variedTime(uint32_t frames) const
{
    const float factor = getData().packUnpackVariationFactor;
    // With 100 frames and a factor of 0.5 the result lies between 50 and 150. A factor above 1 can
    // make the product negative, and converting that to unsigned is undefined, hence the test
    // below.
    const float scaled = static_cast<float>(frames) * getLogicRandomReal(1.0f - factor, 1.0f + factor);
    return scaled > 0.0f ? static_cast<uint32_t>(scaled) : 0u;
}

uint32_t HackInternetAIUpdate::longestVariedTime(uint32_t frames) const
{
    // Must keep the same float arithmetic and truncation as variedTime, or a valid count could
    // fail the check on loading.
    return static_cast<uint32_t>(static_cast<float>(frames) * (1.0f + getData().packUnpackVariationFactor));
}

uint32_t HackInternetAIUpdate::cashAmountFor(int32_t level) const
{
    const Data& data = getData();
    // Each level's amount, then the lower levels' in turn.
    const uint32_t amounts[] = {data.regularCashAmount, data.veteranCashAmount, data.eliteCashAmount,
                                data.heroicCashAmount};
    // With amounts 5, 0, 10, 0 a heroic unit falls back to 10 and a veteran to 5. A level out of
    // range skips the loop, which also guards the array index, and gets 1.
    uint32_t amount = 0;
    if (level >= LEVEL_REGULAR && level <= LEVEL_HEROIC)
        for (int32_t at = level; at >= LEVEL_REGULAR && amount == 0; --at)
            amount = amounts[at];
    return amount == 0 ? 1u : amount;
}

void HackInternetAIUpdate::hackInternet()
{
    getStateMachine()->setState(HACK_UNPACKING);
}

void HackInternetAIUpdate::hackInternetCommand(CommandSourceType source)
{
    // The base handler runs first, so the switch to unpacking is the last change of state.
    AIUpdate::hackInternetCommand(source);
    hackInternet();
}

bool HackInternetAIUpdate::isHackingPackingOrUnpacking() const
{
    const StateID state = currentStateId();
    return state == HACK_UNPACKING || state == HACK_HACKING || state == HACK_PACKING;
}

bool HackInternetAIUpdate::isIdle() const
{
    // A unit with a stored order counts as busy, even in the moment between the end of packing and
    // the order being sent.
    return !m_commandPending && AIUpdate::isIdle();
}

void HackInternetAIUpdate::dispatchCommand(const AICommandRecord& command)
{
    // Tested before anything changes, so a refused order neither interrupts the hacking nor
    // replaces a stored one.
    if (!mayTakeCommand(command))
        return;
    const StateID state = currentStateId();
    if (state == HACK_HACKING || state == HACK_PACKING) {
        m_pendingCommand.store(command);
        m_commandPending = true;
        // Only hacking has to be switched to packing. During packing just the stored order
        // changes, and the pack time runs on without a restart.
        if (state == HACK_HACKING) {
            getStateMachine()->clear();
            setLastCommandSource(CMD_FROM_AI);
            getStateMachine()->setState(HACK_PACKING);
        }
        return;
    }
    // An order that runs now makes an older stored one obsolete; left pending, that one would run
    // later, after the newer.
    m_commandPending = false;
    AIUpdate::dispatchCommand(command);
}

UpdateSleepTime HackInternetAIUpdate::update()
{
    // Asks the base class, because this class's own isIdle is false while an order is pending and
    // the order would never be sent.
    if (AIUpdate::isIdle() && m_commandPending) {
        AICommandRecord command;
        m_pendingCommand.reconstitute(command);
        // Cleared before sending, since dispatchCommand returns early on a refused order without
        // touching the flag. The order would otherwise be tried again every frame.
        m_commandPending = false;
        dispatchCommand(command);
    }
    (void)AIUpdate::update();
    return UPDATE_SLEEP_NONE;
}

void HackInternetAIUpdate::xfer(Xfer& xfer)
{
    xferVersionAndAIPart(xfer, CURRENT_VERSION, false);
    // The flag goes first because a load decides by the value just read whether a stored order
    // follows.
    xfer.xferBool(m_commandPending);
    if (m_commandPending)
        m_pendingCommand.xfer(xfer);
}
