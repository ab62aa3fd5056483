/*
 * Lets an object's controlling player see through the units of enemy players, for a set time,
 * without limit or in a repeating on and off cycle. Activation, an upgrade or a change in the
 * disabled state sets the wake frame, and update then ends the vision, starts it or picks the next
 * sleep. Switching goes through setSpyVision, which keeps m_spiedFor as the record of the players
 * for whom the spied counts are raised. Capture and deletion use it too, so that raised counts are
 * taken back from the right player.
 */
#include "GameEngine/GameLogic/Object/Update/SpyVisionUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

namespace {

using LogicHelpers::currentFrame;

constexpr int32_t SPY_PLAYER_COUNT = 16; // the players an object's spied-by mask holds

UpdateSleepTime spySleep(uint32_t frames)
{
    // Longer waits are cut to UPDATE_SLEEP_FOREVER, which matters for a disabled period that lasts
    // until NEVER.
    return static_cast<UpdateSleepTime>(std::min<uint32_t>(frames, UPDATE_SLEEP_FOREVER));
}

uint16_t spyPlayerBit(int32_t index)
{
    // Index 3 gives 8. An index outside 0 to 15 gives 0, which setSpyVision takes as a player
    // whose counts must not be touched.
    return index >= 0 && index < SPY_PLAYER_COUNT ? static_cast<uint16_t>(1u << index) : 0;
}

} // namespace

SpyVisionUpdateModuleData::SpyVisionUpdateModuleData()
{
    // All kinds are spied on unless the data narrows the mask.
    for (KindOfType bit = 0; bit < KindOfMaskType::BIT_COUNT; ++bit)
        spyOnKindOf.set(bit);
}

void SpyVisionUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    // The shared upgrade table measures its offsets from UpgradeMuxData, so the position of that
    // member has to be added here; the module's own table needs no such shift.
    chain.add(UpgradeMuxData::fieldParseTable(), MODULE_DATA_OFFSET(SpyVisionUpdateModuleData, upgradeMuxData));
    using D = SpyVisionUpdateModuleData;
    static const FieldParse table[] = {
        {"NeedsUpgrade", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, needsUpgrade)},
        {"SelfPowered", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, selfPowered)},
        {"SelfPoweredDuration", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, selfPoweredDuration)},
        {"SelfPoweredInterval", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, selfPoweredInterval)},
        {"SpyOnKindof", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, spyOnKindOf)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

SpyVisionUpdate::SpyVisionUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    // Being self-powered does not start the cycle by itself; the first wake comes from
    // activateSpyVision, upgradeImplementation or setDisabledUntil.
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

Player* SpyVisionUpdate::controllingPlayer() const
{
    return getObject()->getControllingPlayer();
}

void SpyVisionUpdate::setSpyVision(Player* player, bool on)
{
    // With no player the call changes nothing, m_visionOn included.
    if (player == nullptr || ThePlayerList == nullptr)
        return;
    const uint16_t bit = spyPlayerBit(player->getPlayerIndex());
    // Counts are raised once per player the vision is on for: a second switch-on (or a switch-off
    // of a vision that is off) would leave objects sharing their vision for good.
    if (bit != 0 && ((m_spiedFor & bit) != 0) != on) {
        for (int32_t index = 0; index < ThePlayerList->getPlayerCount(); ++index) {
            Player* other = ThePlayerList->getNthPlayer(index);
            if (other != nullptr && player->relationWithTeam(other->getDefaultTeam()) == ENEMIES)
                other->setUnitsVisionSpied(on, getData().spyOnKindOf, player->getPlayerIndex());
        }
        // For player 3, switching on turns a mask of 0 into 8, and switching off clears that bit
        // while leaving other players' bits alone.
        m_spiedFor = static_cast<uint16_t>(on ? m_spiedFor | bit : m_spiedFor & ~bit);
    }
    m_visionOn = on;
}

void SpyVisionUpdate::activateSpyVision(uint32_t frames)
{
    // A count of 0 means no time limit: the deactivation frame is NEVER and no wake is planned.
    m_deactivateFrame = frames == 0 ? NEVER : LogicHelpers::framesAfter(currentFrame(), frames);
    setSpyVision(controllingPlayer(), true);
    setWakeFrame(getObject(), frames == 0 ? UPDATE_SLEEP_FOREVER : spySleep(frames));
}

void SpyVisionUpdate::setDisabledUntil(uint32_t frame)
{
    const uint32_t now = currentFrame();
    // A frame still ahead switches the vision off and sleeps until then: at frame 1200, a limit of
    // 1500 sleeps 300 frames. A frame already reached is raised to the current one and update is
    // woken.
    if (frame > now) {
        if (m_visionOn)
            setSpyVision(controllingPlayer(), false);
        setWakeFrame(getObject(), spySleep(frame - now));
    } else {
        frame = now;
        setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
    }
    m_disabledUntil = frame;
    m_restartPending = true;
}

void SpyVisionUpdate::onDisabledEdge(bool becomingDisabled)
{
    // The 0 is never later than the current frame, so leaving the disabled state takes the waking
    // branch of setDisabledUntil.
    setDisabledUntil(becomingDisabled ? NEVER : 0);
}

void SpyVisionUpdate::onCapture(Player* oldOwner, Player* newOwner)
{
    if (!m_visionOn)
        return;
    // The old owner goes first because the last call decides m_visionOn. If the new owner is null,
    // the second call returns early and the vision stays off.
    setSpyVision(oldOwner, false);
    setSpyVision(newOwner, true);
}

void SpyVisionUpdate::onDelete()
{
    // Takes back the raised counts while the object can still name its player; otherwise nothing
    // would lower them after it is gone.
    if (m_visionOn)
        setSpyVision(controllingPlayer(), false);
}

void SpyVisionUpdate::switchOnForDuration()
{
    const uint32_t duration = getData().selfPoweredDuration;
    // Sets no wake frame itself: upgradeImplementation does so afterwards, and update returns the
    // sleep time.
    m_deactivateFrame = duration == 0 ? NEVER : LogicHelpers::framesAfter(currentFrame(), duration);
    setSpyVision(controllingPlayer(), true);
}

void SpyVisionUpdate::upgradeImplementation()
{
    if (!getData().needsUpgrade || hasApplied())
        return;
    switchOnForDuration();
    const uint32_t duration = getData().selfPoweredDuration;
    setWakeFrame(getObject(), duration == 0 ? UPDATE_SLEEP_FOREVER : spySleep(duration));
}

UpdateSleepTime SpyVisionUpdate::update()
{
    const SpyVisionUpdateModuleData& data = getData();
    if (m_restartPending) {
        // Cleared before the early returns so that the wait after a disabled period happens once;
        // the next update then finds the vision off and starts the cycle.
        m_restartPending = false;
        if (data.selfPowered) {
            // Back from a disabled period: a cycle waits one interval; without one it stays on.
            if (data.selfPoweredInterval != 0)
                return spySleep(data.selfPoweredInterval);
            setSpyVision(controllingPlayer(), true);
            return UPDATE_SLEEP_FOREVER;
        }
    }
    if (m_visionOn) {
        // Checks the frame because a wake can come from another cause before the time is up.
        if (currentFrame() >= m_deactivateFrame) {
            setSpyVision(controllingPlayer(), false);
            m_deactivateFrame = 0;
        }
    } else {
        if (!data.selfPowered)
            return UPDATE_SLEEP_FOREVER;
        switchOnForDuration();
    }
    if (!data.selfPowered)
        return UPDATE_SLEEP_FOREVER;
    // Reads m_visionOn after the switch above. With a duration of 300 and an interval of 600, the
    // update that switches on sleeps 300 and the one that switches off sleeps 600.
    return spySleep(m_visionOn ? data.selfPoweredDuration : data.selfPoweredInterval);
}

void SpyVisionUpdate::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUnsignedInt(m_deactivateFrame);
    xfer.xferBool(m_visionOn);
    // Fields are read in the order they were added, and older data ends sooner, so a new field
    // belongs behind a higher version test.
    if (version >= 2) {
        xfer.xferBool(m_restartPending);
        xfer.xferUnsignedInt(m_disabledUntil);
    }
    if (version >= 3) {
        xferUpgradeMux(xfer);
        xfer.xferUnsignedShort(m_spiedFor);
    } else if (xfer.mode() == XFER_MODE_LOAD) {
        const Player* owner = controllingPlayer();
        // Older data has no mask, so it is rebuilt from the flag read above: vision on for player
        // 2 gives 4. Left at 0, the next switch-off would look already done and skip the counts.
        m_spiedFor = m_visionOn && owner != nullptr ? spyPlayerBit(owner->getPlayerIndex()) : 0;
    }
}
