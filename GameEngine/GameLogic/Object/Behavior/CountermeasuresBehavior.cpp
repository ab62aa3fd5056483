/*
 * Works from timers held as absolute frame numbers, where 0 means nothing is scheduled. Missile
 * reports only change counters, the missile's decoy delay and the reaction frame; update() acts on
 * those timers, throwing the flares through launchVolley() and refilling the supply. Flares are
 * kept as object IDs and looked up on each use, so one that has gone is simply dropped. The module
 * sleeps until its upgrade is applied, and goes back to sleep when its owner is dead.
 */
#include "GameEngine/GameLogic/Object/Behavior/CountermeasuresBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <limits>

namespace {
using LogicHelpers::currentFrame;
using LogicHelpers::findObject;
} // namespace

void CountermeasuresBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = CountermeasuresBehaviorModuleData;
    // The trigger's table is added at the offset of the embedded upgradeMuxData, so its keys land
    // inside that member. The table below is added at 0 because its offsets already count from the
    // start of the module data.
    chain.add(UpgradeMuxData::fieldParseTable(), MODULE_DATA_OFFSET(D, upgradeMuxData));
    static const FieldParse table[] = {
        {"FlareTemplateName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, flareTemplateName)},
        {"FlareBoneBaseName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, flareBoneBaseName)},
        {"VolleySize", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, volleySize)},
        {"VolleyArcAngle", &INI::parseDegreesToRadians, nullptr, MODULE_DATA_OFFSET(D, volleyArcAngle)},
        {"VolleyVelocityFactor", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, volleyVelocityFactor)},
        {"DelayBetweenVolleys", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, delayBetweenVolleys)},
        {"NumberOfVolleys", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, numberOfVolleys)},
        {"ReloadTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, reloadTime)},
        {"EvasionRate", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, evasionRate)},
        {"MustReloadAtAirfield", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, mustReloadAtAirfield)},
        {"MissileDecoyDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, missileDecoyDelay)},
        {"ReactionLaunchLatency", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, reactionLaunchLatency)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// The supply counts single flares, not volleys: 3 volleys of 4 start with 12.
CountermeasuresBehavior::CountermeasuresBehavior(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData), m_available(getData().numberOfVolleys * getData().volleySize)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

void CountermeasuresBehavior::upgradeImplementation()
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

void CountermeasuresBehavior::reportMissileForCountermeasures(Object* missile)
{
    if (missile == nullptr)
        return;
    ++m_reported;
    // With no flare left to throw and none in the air there is nothing to turn to, so the report
    // is counted but draws no random number.
    if (m_available + m_active == 0)
        return;
    const Data& data = getData();
    // A rate of 0.3 diverts the missile when the draw is below 0.3, about three reports in ten; a
    // rate of 0 diverts none.
    if (data.evasionRate > getLogicRandomReal(0.0f, 1.0f, __FILE__, __LINE__)) {
        if (ProjectileUpdateInterface* flight = missile->findProjectileUpdate())
            flight->setDecoyDelay(data.missileDecoyDelay);
        ++m_diverted;
        // Later reports do not push back a reaction that is already pending.
        if (m_active == 0 && m_reactionFrame == 0)
            m_reactionFrame = currentFrame() + data.reactionLaunchLatency;
    }
}

// Searches from the back of the list, where the newest flares are, and stops after one volley's
// worth of existing ones. Flares that have gone do not use up that quota: with a VolleySize of 4
// and the last two gone, the third to sixth from the end are compared. Returns INVALID_ID when no
// flare is left.
ObjectID CountermeasuresBehavior::calcCountermeasureToDivertTo(const Object& missile)
{
    const uint32_t newest = std::max<uint32_t>(getData().volleySize, 1);
    uint32_t counted = 0;
    ObjectID best = INVALID_ID;
    float bestDistance = std::numeric_limits<float>::max();
    for (auto it = m_flares.rbegin(); it != m_flares.rend() && counted < newest; ++it) {
        const Object* flare = findObject(*it);
        if (flare == nullptr)
            continue;
        ++counted;
        const float distance = LogicHelpers::distanceSquared2D(*flare->getPosition(), *missile.getPosition());
        // Squared distances sort like true ones, so no root is needed. On a tie the newer flare
        // stays chosen.
        if (best == INVALID_ID || distance < bestDistance) {
            best = *it;
            bestDistance = distance;
        }
    }
    return best;
}

void CountermeasuresBehavior::reloadCountermeasures()
{
    m_available = getData().numberOfVolleys * getData().volleySize;
    m_reloadFrame = 0;
}

UpdateSleepTime CountermeasuresBehavior::update()
{
    const Object* object = getObject();
    if (object->isEffectivelyDead() || !hasApplied())
        return UPDATE_SLEEP_FOREVER;
    const Data& data = getData();
    const uint32_t now = currentFrame();

    // erase() returns the next element, so the iterator is advanced only in the other branch. The
    // test on m_active keeps the unsigned count from wrapping below 0.
    for (auto it = m_flares.begin(); it != m_flares.end();) {
        if (findObject(*it) == nullptr) {
            it = m_flares.erase(it);
            if (m_active > 0)
                --m_active;
        } else {
            ++it;
        }
    }

    // Off the ground or not, the due frames are kept, so a reaction that falls due while the owner
    // is no airborne target fires at the first update after it becomes one.
    if (object->testStatus(OBJECT_STATUS_AIRBORNE_TARGET) && m_available > 0) {
        if (m_reactionFrame != 0 && now >= m_reactionFrame) {
            launchVolley();
            // Counted from now, not from the frame that was due, so a late volley shifts the
            // following ones instead of bunching them. A report on frame 100 with a latency of 10
            // and a delay of 30 gives volleys on 110, 140 and 170 while flares last.
            m_nextVolleyFrame = now + data.delayBetweenVolleys;
            m_reactionFrame = 0;
        }
        if (m_nextVolleyFrame != 0 && now >= m_nextVolleyFrame && m_available > 0) {
            launchVolley();
            m_nextVolleyFrame = now + data.delayBetweenVolleys;
        }
    }

    // Placed after the launches so that the update which throws the last flare also starts the
    // reload clock: empty on frame 170 with a reload of 300 means full on 470. The refill sets the
    // frame back to 0, ready for the next time the supply runs out.
    if (m_available == 0 && data.reloadTime != 0) {
        if (m_reloadFrame == 0)
            m_reloadFrame = now + data.reloadTime;
        if (now >= m_reloadFrame)
            reloadCountermeasures();
    }
    return UPDATE_SLEEP_NONE;
}

void CountermeasuresBehavior::launchVolley()
{
    const Data& data = getData();
    if (data.volleySize == 0)
        return;
    Object* object = getObject();
    const ThingTemplate* flareType = TheThingFactory != nullptr && !data.flareTemplateName.isEmpty()
                                         ? TheThingFactory->findTemplateByName(data.flareTemplateName)
                                         : nullptr;
    const Player* player = object->getControllingPlayer();
    PhysicsBehaviorInterface* physics = physicsOf(*object);

    Coord3D forward;
    object->unitDirectionVector3D(forward);
    // The fan lies in the horizontal plane, so pitch is dropped and the rest is scaled back to
    // length 1. A vertical direction leaves a zero vector, which the length test keeps from a
    // division by 0.
    forward.z = 0.0f;
    const float length = GameMath::sqrt(forward.x * forward.x + forward.y * forward.y);
    if (length > 0.0f) {
        forward.x /= length;
        forward.y /= length;
    }
    float speed = physics != nullptr ? physics->speedMagnitude() : 0.0f;
    // An owner without physics counts as speed 0 and takes this branch too.
    if (speed < 1.0f)
        speed = SLOW_FLARE_SPEED;
    speed *= data.volleyVelocityFactor;

    const uint32_t count = data.volleySize;
    for (uint32_t index = 0; index < count; ++index) {
        // Spreads the index over -1 to 1: four flares get -1, -1/3, 1/3 and 1, so an arc angle of
        // 30 degrees fans them over 60. A single flare goes straight along the axis, which also
        // avoids dividing by count - 1 = 0.
        const float spread = count > 1 ? 2.0f * static_cast<float>(index) / static_cast<float>(count - 1) - 1.0f : 0.0f;
        const float angle = spread * data.volleyArcAngle;
        const float c = GameMath::cos(angle);
        const float s = GameMath::sin(angle);
        const Coord3D push{(forward.x * c - forward.y * s) * speed, (forward.x * s + forward.y * c) * speed, 0.0f};
        if (flareType == nullptr || player == nullptr)
            continue;
        Object* flare = TheThingFactory->createObject(flareType, player->getDefaultTeam());
        if (flare == nullptr)
            continue;
        flare->setPosition(*object->getPosition());
        flare->setFacingAngle(object->getOrientation());
        if (PhysicsBehaviorInterface* flarePhysics = physicsOf(*flare)) {
            if (physics != nullptr)
                physics->transferVelocityTo(*flarePhysics);
            flarePhysics->applyDrivingForce(push);
        }
        ++m_active;
        // A volley is thrown whole even when fewer flares are left, so the count stops at 0
        // instead of wrapping.
        if (m_available > 0)
            --m_available;
        // Appending keeps the list oldest first, which the backward search in
        // calcCountermeasureToDivertTo() relies on.
        m_flares.push_back(flare->getID());
    }
}

void CountermeasuresBehavior::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xferUpgradeMux(xfer);
    xfer.xferObjectIDVector(m_flares);
    xfer.xferUnsignedInt(m_available);
    xfer.xferUnsignedInt(m_active);
    xfer.xferUnsignedInt(m_diverted);
    xfer.xferUnsignedInt(m_reported);
    xfer.xferUnsignedInt(m_reactionFrame);
    xfer.xferUnsignedInt(m_nextVolleyFrame);
    // With the frame at 0, an owner loaded with an empty supply starts a full reload time at its
    // next running update.
    if (version >= 3)
        xfer.xferUnsignedInt(m_reloadFrame);
    else if (xfer.mode() == XFER_MODE_LOAD)
        m_reloadFrame = 0;
}
