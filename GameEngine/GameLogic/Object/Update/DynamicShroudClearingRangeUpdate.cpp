/*
 * Steps an object's shroud-clearing range through growing, holding and shrinking by comparing one
 * countdown with thresholds fixed at construction. An update picks the phase, adjusts the working
 * range, lowers the countdown and, at intervals, passes the range to the object. The ring of
 * decals is created in the first update, moved by sweepRing and cleared when the range holds or
 * the run ends. Saving keeps the countdown and the thresholds, from which a loaded module works
 * out its phase again.
 */
#include "GameEngine/GameLogic/Object/Update/DynamicShroudClearingRangeUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cmath>

namespace {

using LogicHelpers::currentFrame;

// The ring's decals stand 12 degrees apart; their corners snap to a grid of 23.
constexpr float RING_STEP = 0.20943952f;
constexpr int32_t RING_GRID = 23;
constexpr float RING_DECAL_RADIUS = 100.0f;

// The whole-number remainder, taken in floating point: a loaded range may put a corner far outside
// the integer range.
float snapToRing(float value)
{
    // Only the whole part enters the remainder, so the fraction stays: 250.7 has the remainder 20
    // and becomes 230.7. fmod keeps the sign, so negative values move toward zero: -30.5 becomes
    // -23.5.
    return value - std::fmod(std::trunc(value), static_cast<float>(RING_GRID));
}

// A threshold of the countdown: the frames left when a phase begins, negative when it would begin
// after the module's lifetime.
int32_t countdownThreshold(uint32_t frames)
{
    // Unsigned subtraction wraps, and this cast turns the wrapped value back into a negative one:
    // 100 - 120 comes out as -20, which a positive countdown cannot reach.
    return static_cast<int32_t>(frames);
}

} // namespace

void DynamicShroudClearingRangeUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using Data = DynamicShroudClearingRangeUpdateModuleData;
    static const FieldParse table[] = {
        {"ShrinkDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(Data, shrinkDelay)},
        {"ShrinkTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(Data, shrinkTime)},
        {"GrowDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(Data, growDelay)},
        {"GrowTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(Data, growTime)},
        {"FinalVision", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(Data, finalVision)},
        {"ChangeInterval", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(Data, changeInterval)},
        {"GrowInterval", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(Data, growInterval)},
        {"GridDecalTemplate", &RadiusDecalTemplate::parseRadiusDecalTemplate, nullptr,
         MODULE_DATA_OFFSET(Data, gridDecalTemplate)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// The thresholds count frames left, not frames passed. With ShrinkDelay 300, ShrinkTime 100,
// GrowDelay 10 and GrowTime 50 the lifetime is 400, and growing, sustaining and shrinking start
// with 390, 340 and 100 frames left.
DynamicShroudClearingRangeUpdate::DynamicShroudClearingRangeUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    const DynamicShroudClearingRangeUpdateModuleData& data = getData();
    const uint32_t lifetime = data.shrinkDelay + data.shrinkTime;
    m_countdown = static_cast<int32_t>(lifetime);
    // At least 1 even for a zero lifetime, because xfer rejects a smaller total.
    m_total = std::max(1, m_countdown);
    m_growStart = lifetime - data.growDelay;
    m_sustainStart = lifetime - data.growDelay - data.growTime;
    m_shrinkStart = lifetime - data.shrinkDelay;
    m_endFrame = currentFrame() + lifetime;
    const Object* object = getObject();
    m_nativeRange = object != nullptr && object->getControllingPlayer() != nullptr ? object->getShroudClearingRange()
                                                                                   : NO_PLAYER_RANGE;
}

void DynamicShroudClearingRangeUpdate::removeDecals()
{
    for (RadiusDecal& decal : m_decals)
        decal.clear();
}

// Moves the ring with the range from before this step, then adds an even share: 300 over 50 frames
// is 6 a frame. Switching to SUSTAINING at the native range makes a hand-over in the same update
// use ChangeInterval; the next update takes the phase from the countdown again.
void DynamicShroudClearingRangeUpdate::grow()
{
    sweepRing();
    m_currentRange += m_nativeRange / static_cast<float>(std::max<uint32_t>(1, getData().growTime));
    if (m_currentRange >= m_nativeRange)
        m_state = SUSTAINING;
}

// Takes off an equal step: from 300 to a FinalVision of 50 over 100 frames is 2.5 a frame.
// Rounding left by the steps disappears when update sets FinalVision exactly at the end.
void DynamicShroudClearingRangeUpdate::shrink()
{
    const DynamicShroudClearingRangeUpdateModuleData& data = getData();
    m_currentRange -= (m_nativeRange - data.finalVision) / static_cast<float>(std::max<uint32_t>(1, data.shrinkTime));
}

void DynamicShroudClearingRangeUpdate::sweepRing()
{
    const Object* object = getObject();
    if (object == nullptr)
        return;
    const Coord3D& centre = *object->getPosition();
    // The frames already run count double, so the ring moves 2 units a frame on top of the range's
    // own growth: 20 frames in, a range of 60 puts it at 100.
    const float radius = static_cast<float>(m_total - m_countdown) * 2.0f + m_currentRange;
    // A native range of 0 has nothing to fade towards: the ring stays opaque.
    const float opacity = m_nativeRange > 0.0f ? 1.0f - m_currentRange / m_nativeRange : 1.0f;
    for (int32_t index = 0; index < RING_DECALS; ++index) {
        // Index 0 lies on the +y side of the centre, since x takes the sine and y the cosine.
        const float angle = static_cast<float>(index) * RING_STEP;
        const Coord3D at{snapToRing(centre.x + GameMath::sin(angle) * radius),
                         snapToRing(centre.y + GameMath::cos(angle) * radius), centre.z};
        m_decals[index].setPosition(at);
        m_decals[index].setOpacity(opacity);
    }
}

UpdateSleepTime DynamicShroudClearingRangeUpdate::update()
{
    if (m_state == DONE)
        return UPDATE_SLEEP_NONE;
    Object* object = getObject();
    if (object == nullptr)
        return UPDATE_SLEEP_NONE;
    const DynamicShroudClearingRangeUpdateModuleData& data = getData();
    // m_decalsPlaced is saved, so a loaded module that had its ring does not create it again.
    // Without a controlling player the decals are created with no owner.
    if (!m_decalsPlaced) {
        const Player* player = object->getControllingPlayer();
        const RadiusDecalOwner owner{player != nullptr ? player->getPlayerIndex() : -1,
                                     player != nullptr ? player->getPlayerColor() : 0};
        for (RadiusDecal& decal : m_decals)
            data.gridDecalTemplate.createDecal(*object->getPosition(), RING_DECAL_RADIUS,
                                               player != nullptr ? &owner : nullptr, decal);
        m_decalsPlaced = true;
    }
    const int32_t c = m_countdown;
    // The thresholds are tested from the latest phase to the earliest, since a low countdown lies
    // below the earlier ones too. With starts at 390, 340 and 100, a countdown of 200 fails the
    // shrink test and sustains. The end frame finishes the run even if the countdown has frames
    // left.
    if (c <= 0 || m_endFrame < currentFrame()) {
        m_state = SHRUNK;
        removeDecals();
        m_currentRange = data.finalVision;
    } else if (c <= countdownThreshold(m_shrinkStart)) {
        m_state = SHRINKING;
        shrink();
    } else if (c <= countdownThreshold(m_sustainStart)) {
        m_state = SUSTAINING;
        m_currentRange = m_nativeRange;
        removeDecals();
    } else if (c <= countdownThreshold(m_growStart)) {
        m_state = GROWING;
        grow();
    } else {
        // Before the growth: the current state's step again.
        switch (m_state) {
        case NOT_STARTED: sweepRing(); break;
        case GROWING: grow(); break;
        case SUSTAINING:
            m_currentRange = m_nativeRange;
            removeDecals();
            break;
        case SHRINKING: shrink(); break;
        default:
            m_currentRange = data.finalVision;
            removeDecals();
            break;
        }
    }
    // Stops at 0, which keeps the countdown within the bounds xfer accepts.
    if (m_countdown > 0)
        --m_countdown;
    // Starts at 0, so the first update hands over at once. A new interval is chosen only at a
    // hand-over, so a wait begun before the growth runs out before GrowInterval applies.
    if (m_handOverCountdown != 0) {
        --m_handOverCountdown;
    } else {
        m_handOverCountdown = m_state == GROWING ? data.growInterval : data.changeInterval;
        object->setShroudClearingRange(m_currentRange);
        // DONE waits for this hand-over; otherwise update would return early and the last range
        // would not reach the object.
        if (m_state == SHRUNK)
            m_state = DONE;
    }
    return UPDATE_SLEEP_NONE;
}

void DynamicShroudClearingRangeUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferInt(m_countdown);
    xfer.xferInt(m_total);
    // sweepRing takes total minus countdown as the frames passed, and these bounds keep that
    // figure from going negative.
    if (m_total < 1 || m_countdown < 0 || m_countdown > m_total)
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferUnsignedInt(m_growStart);
    xfer.xferUnsignedInt(m_sustainStart);
    xfer.xferUnsignedInt(m_shrinkStart);
    xfer.xferUnsignedInt(m_endFrame);
    xfer.xferUnsignedInt(m_handOverCountdown);
    xfer.xferBool(m_decalsPlaced);
    float reserved = 0.0f; // always 0; read and dropped
    xfer.xferReal(reserved);
    xfer.xferReal(m_nativeRange);
    xfer.xferReal(m_currentRange);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // A run that had already finished goes through SHRUNK once more, hands over FinalVision
        // and returns to DONE.
        m_state = NOT_STARTED;
        for (RadiusDecal& decal : m_decals)
            decal.xfer(xfer);
    }
}
