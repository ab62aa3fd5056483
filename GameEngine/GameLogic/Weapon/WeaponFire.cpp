// One shot of a weapon and the damage it deals: range test, fire effects, scatter, the four ways a
// shot is delivered (laser, immediate damage, delayed damage, projectile), area damage with its
// filters, the projectile collision rule and the launch placement.

#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// RadiusDamageAffects bits (WeaponAffectsMaskNames).
constexpr uint32_t AFFECTS_SELF = 0x01;
constexpr uint32_t AFFECTS_ALLIES = 0x02;
constexpr uint32_t AFFECTS_ENEMIES = 0x04;
constexpr uint32_t AFFECTS_NEUTRALS = 0x08;
constexpr uint32_t AFFECTS_SUICIDE = 0x10;
// This bit and the next narrow the set instead of widening it: they drop candidates that the
// relationship bits would let through.
constexpr uint32_t AFFECTS_NOT_SIMILAR = 0x20;
constexpr uint32_t AFFECTS_NOT_AIRBORNE = 0x40;

// ProjectileCollidesWith bits (WeaponCollideMaskNames).
constexpr uint32_t COLLIDE_ALLIES = 0x001;
constexpr uint32_t COLLIDE_ENEMIES = 0x002;
constexpr uint32_t COLLIDE_STRUCTURES = 0x004;
constexpr uint32_t COLLIDE_SHRUBBERY = 0x008;
constexpr uint32_t COLLIDE_PROJECTILES = 0x010;
constexpr uint32_t COLLIDE_WALLS = 0x020;
constexpr uint32_t COLLIDE_SMALL_MISSILES = 0x040;
constexpr uint32_t COLLIDE_BALLISTIC_MISSILES = 0x080;
// Set in place of COLLIDE_STRUCTURES when the structure and the projectile have the same
// controlling player, so a weapon can treat its owner's buildings differently from all others.
constexpr uint32_t COLLIDE_CONTROLLED_STRUCTURES = 0x100;

// RadiusDamageAngle at or above this makes no cone test.
constexpr float FULL_CIRCLE_ANGLE = PI;
// The airfield kind-of (named differently by the two programs).
constexpr int AIRFIELD_KIND_INDEX = 106;
// A laser's end point above a ground victim.
constexpr float LASER_VICTIM_RAISE = 10.0f;

using LogicHelpers::kindOf;

using LogicHelpers::currentFrame;

using LogicHelpers::findObject;

// The default team of the source's controlling player; null (the neutral side) without one.
Team* sideTeamOf(const Object* source)
{
    const Player* player = source != nullptr ? source->getControllingPlayer() : nullptr;
    return player != nullptr ? player->getDefaultTeam() : nullptr;
}

// Gives one bit per player index, so index 3 yields 0x0008. The 16-bit result has room for indices
// 0 to 15. Without a source or a controlling player the mask is 0.
uint16_t playerMaskOf(const Object* source)
{
    const Player* player = source != nullptr ? source->getControllingPlayer() : nullptr;
    return player != nullptr ? static_cast<uint16_t>(1u << player->getPlayerIndex()) : 0;
}

using LogicHelpers::distance2D;

using LogicHelpers::distance3D;

// The squared map-plane distance between bounding circles.
float shotDistanceSquared(const Object& source, const Object* victim, const Coord3D& target)
{
    // A position shot counts as a circle of radius zero, so its range runs from the edge of the
    // source's circle to the point itself.
    const float victimRadius = victim != nullptr ? victim->getGeometryInfo().getBoundingCircleRadius() : 0.0f;
    return partitionDistanceSquared(*source.getPosition(), source.getGeometryInfo().getBoundingCircleRadius(), target,
                                    victimRadius, FROM_BOUNDINGSPHERE_2D, nullptr);
}

// An empty name means that no effect is configured, so the lookup is skipped and callers get null.
const FXList* findFXList(const AsciiString& name)
{
    return name.isEmpty() ? nullptr : findDefinition<FXList>(DefinitionKind::FX_LIST, name);
}

// Whether other players see the effects of a shot by `source`.
bool showsFireEffects(const Object& source, bool playWhenStealthed)
{
    static const KindOfType mine = kindOf("MINE");
    const Player* player = source.getControllingPlayer();
    // Both pointers are tested first, so a source without a controlling player never counts as
    // local, even when there is no local player either.
    const bool local = player != nullptr && ThePlayerList != nullptr && ThePlayerList->getLocalPlayer() == player;
    return local || !source.testStatus(OBJECT_STATUS_STEALTHED) || source.testStatus(OBJECT_STATUS_DETECTED) ||
           source.testStatus(OBJECT_STATUS_DISGUISED) || source.hasKindOf(mine) || playWhenStealthed;
}

} // namespace

// The level indexes the name array directly and is not checked, so it must be a valid veterancy
// level.
const FXList* WeaponTemplate::findFireFX(int level) const
{
    return findFXList(m_fireFXNames[level]);
}

// Runs one shot from range test to delivery. The result is a frame number: the current frame when
// the shot lands at once, the due frame when its damage is delayed. Zero covers a refused shot,
// but also a successful projectile launch and a delayed shot that is to inflict no damage, so a
// caller can't read zero as failure. A launch is recognised by projectileId instead.
uint32_t WeaponTemplate::fireWeaponTemplate(Object* source, int32_t slot, int32_t barrel, Object* victim,
                                            const Coord3D* position, const WeaponBonus& bonus,
                                            bool isProjectileDetonation, bool ignoreRanges, Weapon* firingWeapon,
                                            ObjectID* projectileId, bool inflictDamage) const
{
    // Cleared before any early return, so the caller never reads a stale id after a shot that made
    // no projectile.
    if (projectileId != nullptr)
        *projectileId = INVALID_ID;
    if (source == nullptr || (victim == nullptr && position == nullptr))
        return 0;

    // Target and distance. A victim that asks attackers to aim beside it becomes a position shot.
    Coord3D target{};
    if (victim != nullptr) {
        Coord3D offset{};
        AIUpdateInterface* ai = victim->getAI();
        target = *victim->getPosition();
        // Dropping the victim here affects everything after it: the range uses a zero target
        // radius, the infantry scatter is not added, and lasers, damage and projectiles are given
        // a point and no object.
        if (ai != nullptr && ai->getAttackerAimOffset(offset)) {
            target.x += offset.x;
            target.y += offset.y;
            target.z += offset.z;
            victim = nullptr;
        }
    } else {
        target = *position;
    }
    const ObjectID victimId = victim != nullptr ? victim->getID() : INVALID_ID;
    const float distanceSquared = shotDistanceSquared(*source, victim, target);

    if (!ignoreRanges) {
        const float range = getAttackRange(bonus);
        // Squares are compared to avoid a root: with range 100, a distance of 120 gives 14400 >
        // 10000 and the shot is refused. A leech range weapon skips this maximum but still has to
        // respect the minimum below.
        if (!m_leechRangeWeapon && distanceSquared > range * range)
            return 0;
        const float minimum = getMinimumAttackRange();
        // A detonation goes off where the projectile is, often right beside its target, so the
        // minimum range must not stop it.
        if (!isProjectileDetonation && distanceSquared < minimum * minimum)
            return 0;
    }

    const uint32_t now = currentFrame();
    const int32_t level = source->getVeterancyLevel();
    if (source->getDrawable() != nullptr && TheLogicToClient != nullptr &&
        showsFireEffects(*source, m_playFXWhenStealthed)) {
        WeaponFireEffect effect;
        effect.slot = slot;
        effect.barrel = barrel;
        if (victim != nullptr)
            victim->getGeometryInfo().centerPosition(*victim->getPosition(), effect.aimPoint);
        else
            effect.aimPoint = target;
        const Coord3D* from = source->getPosition();
        // The angle is the direction from source to target in the map plane, worked out only for a
        // weapon that has recoil.
        effect.recoilAngle = m_weaponRecoil != 0.0f ? std::atan2(target.y - from->y, target.x - from->x) : 0.0f;
        const bool suspended = firingWeapon != nullptr && now < firingWeapon->getSuspendFXFrame();
        // Suspension withholds just the effect list. Recoil, aim point and the other values are
        // still sent to the drawable.
        if (!suspended)
            effect.fx =
                findFXList(isProjectileDetonation ? m_projectileDetonationFXNames[level] : m_fireFXNames[level]);
        effect.weaponSpeed = m_weaponSpeed;
        effect.recoilAmount = m_weaponRecoil;
        effect.radius = getPrimaryDamageRadius(bonus);
        effect.contactWeapon = isContactWeapon();
        TheLogicToClient->drawableFireWeapon(source->getDrawable(), effect);
    }
    // The creation list of the shot runs at the source whether or not effects were shown.
    if (const ObjectCreationList* list = isProjectileDetonation ? m_projectileDetonationOCLs[level] : m_fireOCLs[level])
        list->createAtObject(source, nullptr);

    // Scatter.
    float scatter = m_scatterRadius;
    static const KindOfType infantry = kindOf("INFANTRY");
    // The infantry value is added to the general one, not used in its place: 5 and 10 give a
    // scatter radius of 15. A weapon with no general scatter can therefore still scatter against
    // infantry.
    if (victim != nullptr && victim->hasKindOf(infantry) && m_scatterRadiusVsInfantry > 0.0f)
        scatter += m_scatterRadiusVsInfantry;
    Coord3D scattered = target;
    float miss = 0.0f;
    if (scatter > 0.0f) {
        // The distance of the miss is kept apart from the angle because it is used again below: a
        // laser compares it with the damage radii, and a projectile loses its victim when it is
        // above zero. A miss of 3 at a quarter turn moves the point by 3 along y.
        miss = getLogicRandomReal(0.0f, scatter, __FILE__, __LINE__);
        const float angle = getLogicRandomReal(0.0f, TWO_PI, __FILE__, __LINE__);
        scattered.x += miss * std::cos(angle);
        scattered.y += miss * std::sin(angle);
        // The moved point lies over different ground, so its height is read again on the victim's
        // layer, or on layer 1 for a position shot. Without terrain logic the target's height is
        // kept.
        if (TheTerrainLogic != nullptr)
            scattered.z =
                TheTerrainLogic->getLayerHeight(scattered.x, scattered.y, victim != nullptr ? victim->getLayer() : 1);
    }

    // A detonation takes this branch even though its template has a projectile. Otherwise each
    // detonation would launch another projectile instead of dealing damage.
    if (m_projectileTemplate == nullptr || isProjectileDetonation) {
        const float travel = distance3D(*source->getPosition(), target);
        // The victim has to be withheld along with the position, because dealDamageInternal
        // centres the damage on a victim it can find and would ignore the source's position.
        ObjectID damageVictim = m_damageDealtAtSelfPosition ? INVALID_ID : victimId;
        if (!m_laserName.isEmpty()) {
            Coord3D end = scattered;
            // The beam hits when the miss lies within either damage radius: a miss of 4 hits with
            // a radius of 5, and without scatter the miss is 0. On a hit the beam ends at the
            // victim's position. On a miss it ends at the scattered point and the victim is
            // withheld, so that area damage is centred there.
            const bool hit = miss <= getPrimaryDamageRadius(bonus) || miss <= getSecondaryDamageRadius(bonus);
            if (hit && victim != nullptr)
                end = *victim->getPosition();
            else if (!hit)
                damageVictim = INVALID_ID;
            if (firingWeapon != nullptr)
                firingWeapon->createLaser(source, hit ? victim : nullptr, end);
            if (inflictDamage)
                dealDamageInternal(source->getID(), damageVictim, end, bonus, isProjectileDetonation);
            return now;
        }
        // This point comes from the unscattered target; the scattered one serves lasers and
        // projectiles.
        const Coord3D damagePoint = m_damageDealtAtSelfPosition ? *source->getPosition() : target;
        const float frames = travel / m_weaponSpeed;
        // Less than one frame of travel counts as instant. A distance of 30 at speed 60 is half a
        // frame and lands now, while 90 is 1.5 frames, rounded up to land two frames from now.
        if (frames >= 1.0f) {
            if (!inflictDamage || TheWeaponStore == nullptr)
                return 0;
            // A target so far away that its travel outlasts every frame number is due at the last one.
            const double travelFrames = std::ceil(static_cast<double>(frames));
            // The comparison is made in double before the cast, since converting a value too large
            // for uint32_t is undefined and the sum could wrap to an early frame. With ten frames
            // left before the maximum, a travel of 20 frames is due at UINT32_MAX.
            const uint32_t due = travelFrames < static_cast<double>(UINT32_MAX - now)
                                     ? now + static_cast<uint32_t>(travelFrames)
                                     : UINT32_MAX;
            TheWeaponStore->setDelayedDamage(this, damagePoint, due, source->getID(), damageVictim, bonus);
            return due;
        }
        if (inflictDamage)
            dealDamageInternal(source->getID(), damageVictim, damagePoint, bonus, isProjectileDetonation);
        return now;
    }

    // A projectile of the source's side, produced by the source.
    if (TheThingFactory == nullptr)
        return 0;
    // The projectile joins the default team of the source's controlling player, which need not be
    // the team the source itself is on.
    Object* projectile = TheThingFactory->createObject(m_projectileTemplate, sideTeamOf(source));
    if (projectile == nullptr)
        return 0;
    // The producer link is what later lets dealDamageInternal spare the launcher from its own
    // projectile's blast.
    projectile->setProducer(source);
    if (Player* player = source->getControllingPlayer(); player != nullptr && player->getBattlePlansActive() > 0)
        player->changeBattlePlanBonuses(*projectile);
    if (projectileId != nullptr)
        *projectileId = projectile->getID();
    // The special-power completion hand-over follows with its die module.
    if (firingWeapon != nullptr)
        firingWeapon->addProjectileToStream(source, projectile, victim, target);
    // After a miss the flight module gets a null victim and just the scattered point, so it has no
    // object to follow. An object without such a module is simply placed at that point.
    if (ProjectileUpdateInterface* flight = projectile->findProjectileUpdate())
        flight->launchFrom(miss > 0.0f ? nullptr : victim, &scattered, source, slot, barrel, this,
                           getProjectileExhaustName(source->getVeterancyLevel()));
    else
        projectile->setPosition(scattered);
    // Zero is also the result of a successful launch, because the moment of impact is not known
    // here.
    return 0;
}

// Deals the damage of a shot in three steps: it updates the history of recent hits, gathers the
// candidates, then filters them one by one and damages those that remain. The source is passed as
// an id because it may be gone when delayed damage falls due. Damage is still dealt then, but the
// relationship filters are skipped and a cone weapon hits nothing.
void WeaponTemplate::dealDamageInternal(ObjectID sourceId, ObjectID victimId, const Coord3D& position,
                                        const WeaponBonus& bonus, bool isProjectileDetonation) const
{
    if (sourceId == INVALID_ID)
        return;
    Object* source = findObject(sourceId);
    const uint32_t now = currentFrame();

    // Historic bonus: enough hits close together in time and place fire the bonus weapon.
    const uint32_t limit = TheWritableGlobalData != nullptr ? TheWritableGlobalData->historicDamageLimit : 0;
    // Hits are appended in frame order, so expired ones sit at the front and the loop can stop at
    // the first that is still valid. The sum is done in 64 bits so that a late frame can't wrap.
    // The list belongs to the template, so hits from different sources using it count together.
    while (!m_historicDamage.empty() && uint64_t{m_historicDamage.front().frame} + limit <= now)
        m_historicDamage.pop_front();
    // A weapon named as its own bonus is left out, since firing it from here would lead straight
    // back into this method.
    if (m_historicBonusCount > 0 && m_historicBonusWeapon != this) {
        int32_t count = 0;
        for (const HistoricDamageEntry& entry : m_historicDamage)
            if (uint64_t{entry.frame} + m_historicBonusTime >= now &&
                distance2D(entry.position, position) <= m_historicBonusRadius)
                ++count;
        // The current hit is not in the list yet, hence the minus one. With a bonus count of 3,
        // the first two hits are stored, and the third finds two neighbours and fires the bonus.
        // The list is emptied before firing, so the next bonus needs a full set of new hits.
        if (count < m_historicBonusCount - 1) {
            m_historicDamage.push_back({now, position});
        } else {
            // A bonus whose source is gone is skipped; the hits it counted are used up all the same.
            m_historicDamage.clear();
            if (m_historicBonusWeapon != nullptr && source != nullptr && TheWeaponStore != nullptr)
                TheWeaponStore->createAndFireTemporaryWeapon(m_historicBonusWeapon, source, position);
        }
    }

    Object* victim = findObject(victimId);
    // A victim that still exists is hit where it stands now, so delayed damage follows one that
    // has moved. The stored position serves once the victim is gone or when there was none.
    const Coord3D where = victim != nullptr ? *victim->getPosition() : position;
    if (m_projectileTemplate != nullptr && !isProjectileDetonation)
        return; // the projectile's detonation deals the damage

    const float primaryRadius = getPrimaryDamageRadius(bonus);
    const float secondaryRadius = getSecondaryDamageRadius(bonus);
    const float radius = primaryRadius > secondaryRadius ? primaryRadius : secondaryRadius;
    // Candidates are collected before anyone is damaged, so the partition search is finished and
    // released before attemptDamage can change the world.
    std::vector<std::pair<Object*, float>> candidates;
    // A suicide weapon without a radius hits its own source and nothing else.
    const bool suicideOnly = radius <= 0.0f && (m_affectsMask & AFFECTS_SUICIDE) != 0;
    if (radius > 0.0f) {
        if (ThePartitionManager != nullptr) {
            SimpleObjectIterator* found = ThePartitionManager->iterateObjectsNearPosition(
                where, radius, FROM_BOUNDINGSPHERE_3D, nullptr, ITER_FASTEST);
            float distanceSquared = 0.0f;
            // A fresh iterator starts at its first entry.
            while (Object* other = found != nullptr ? found->nextWithDistance(&distanceSquared) : nullptr)
                candidates.emplace_back(other, distanceSquared);
            // The iterator belongs to this method and must be released here; deleting null is
            // harmless when no search was returned.
            delete found;
        }
    } else if (suicideOnly) {
        if (source != nullptr)
            candidates.emplace_back(source, 0.0f);
    } else if (victim != nullptr) {
        candidates.emplace_back(victim, 0.0f);
    }

    static const KindOfType projectileKind = kindOf("PROJECTILE");
    for (const auto& [candidate, distanceSquared] : candidates) {
        bool killSelf = suicideOnly;
        // The filters concern bystanders. The intended victim bypasses them, so an ally that is
        // shot at directly is damaged even when the mask leaves allies out.
        if (source != nullptr && candidate != victim && !killSelf) {
            if ((m_affectsMask & AFFECTS_SUICIDE) != 0 && candidate == source) {
                killSelf = true;
            } else {
                // The producer is spared together with the source: when a projectile detonates,
                // its producer is the unit that launched it.
                if ((m_affectsMask & AFFECTS_SELF) == 0 &&
                    (candidate == source || candidate->getID() == source->getProducerID()))
                    continue;
                // Both conditions must hold: an enemy of the same type is still hit, and so is an
                // ally of another type if the mask admits allies.
                if ((m_affectsMask & AFFECTS_NOT_SIMILAR) != 0 &&
                    candidate->resolvedTemplate()->isSameTypeAs(source->resolvedTemplate()) &&
                    source->getRelationshipTo(candidate) == ALLIES)
                    continue;
                if ((m_affectsMask & AFFECTS_NOT_AIRBORNE) != 0 && candidate->isSignificantlyAirborne())
                    continue;
                // The relationship is read from the candidate's side, and anything that is neither
                // ally nor enemy needs the neutral bit.
                const Relationship relation = candidate->getRelationshipTo(source);
                const uint32_t needed = relation == ALLIES    ? AFFECTS_ALLIES
                                        : relation == ENEMIES ? AFFECTS_ENEMIES
                                                              : AFFECTS_NEUTRALS;
                if ((m_affectsMask & needed) == 0)
                    continue;
            }
        }

        DamageInfo damage;
        damage.in.damageType = m_damageType;
        damage.in.deathType = m_deathType;
        damage.in.sourceID = sourceId;
        damage.in.sourceTemplate = source != nullptr ? source->resolvedTemplate() : nullptr;
        damage.in.damageStatusType = m_damageStatusType;
        damage.in.sourcePlayerMask = playerMaskOf(source);
        // The inner radius decides the amount. With radii 10 and 25, a candidate at distance 15
        // has 225 > 100 and takes secondary damage. A lone victim of a weapon without a radius was
        // stored with distance 0 and so takes primary damage.
        if (killSelf)
            damage.in.amount = HUGE_DAMAGE_AMOUNT;
        else if (distanceSquared <= primaryRadius * primaryRadius)
            damage.in.amount = getPrimaryDamage(bonus);
        else
            damage.in.amount = getSecondaryDamage(bonus);

        // The cone is applied to every candidate, the intended victim included, and it needs the
        // source's facing, so without a source nobody is hit.
        if (m_radiusDamageAngle < FULL_CIRCLE_ANGLE) {
            if (source == nullptr)
                continue;
            Coord3D facing{};
            source->unitDirectionVector3D(facing);
            Coord3D toCandidate{candidate->getPosition()->x - source->getPosition()->x,
                                candidate->getPosition()->y - source->getPosition()->y,
                                candidate->getPosition()->z - source->getPosition()->z};
            const float length = std::sqrt(toCandidate.x * toCandidate.x + toCandidate.y * toCandidate.y +
                                           toCandidate.z * toCandidate.z);
            // A candidate at the source's own position lies on no side of it: it stays in.
            if (length > 0.0f) {
                const float cosine =
                    (facing.x * toCandidate.x + facing.y * toCandidate.y + facing.z * toCandidate.z) / length;
                // The angle is measured to either side of the facing, so the full cone is twice as
                // wide. At PI/4 the limit is about 0.71: a candidate straight ahead has cosine 1
                // and stays, one directly to the side has 0 and is skipped.
                if (cosine < std::cos(m_radiusDamageAngle))
                    continue;
            }
        }

        if (m_shockWaveAmount > 0.0f) {
            // The push points from the source to the candidate, not from the centre of the damage.
            // If the source is gone or both share a place, the vector would be zero, so it is
            // turned straight up to give it a direction.
            Coord3D push{};
            if (source != nullptr)
                push = {candidate->getPosition()->x - source->getPosition()->x,
                        candidate->getPosition()->y - source->getPosition()->y,
                        candidate->getPosition()->z - source->getPosition()->z};
            if (std::fabs(push.x) < 0.0001f && std::fabs(push.y) < 0.0001f && std::fabs(push.z) < 0.0001f)
                push.z = 1.0f;
            damage.in.shockWaveVector = push;
            damage.in.shockWaveAmount = m_shockWaveAmount;
            damage.in.shockWaveRadius = m_shockWaveRadius;
            damage.in.shockWaveTaperOff = m_shockWaveTaperOff;
        }

        // A projectile's kills count for its launcher.
        if (source != nullptr && source->hasKindOf(projectileKind))
            if (ProjectileUpdateInterface* flight = source->findProjectileUpdate())
                damage.in.sourceID = flight->getLauncherId();

        // For a projectile with a flight module, sourceID now names the launcher, while the
        // template and player mask filled in above still describe the projectile.
        candidate->attemptDamage(damage);
    }
}

// Decides in order of priority: the intended target always collides, then several exemptions let
// the projectile pass, and what remains is matched against the weapon's collide mask. Moving the
// target test down would let an exemption protect the very object aimed at.
bool WeaponTemplate::shouldProjectileCollideWith(const Object* launcher, const Object* projectile,
                                                 const Object* candidate, ObjectID targetVictim) const
{
    if (projectile == nullptr || candidate == nullptr)
        return false;
    if (candidate->getID() == targetVictim)
        return true;
    // The launcher's container is exempt as well, because a shot fired from inside starts within
    // or next to it.
    if (launcher != nullptr && (candidate == launcher || candidate == launcher->getContainedBy()))
        return false;
    // Fire and particle beams pass through what has already burned, so burned objects don't shield
    // those behind them.
    if ((m_damageType == DAMAGE_FLAME || m_damageType == DAMAGE_PARTICLE_BEAM) &&
        candidate->testStatus(OBJECT_STATUS_BURNED))
        return false;
    static const KindOfType airfield = kindOf(kindOfNames()[AIRFIELD_KIND_INDEX]);
    // An airfield that holds a space for the target lets the shot through, so a parked aircraft
    // can be hit without the building absorbing it.
    if (candidate->hasKindOf(airfield))
        for (BehaviorModule* module : candidate->getModules())
            if (ParkingPlaceBehaviorInterface* parking = module->getParkingPlace())
                if (parking->hasReservedSpace(targetVictim))
                    return false;
    Coord3D offset{};
    // Only the answer matters here, the offset itself is discarded. An object that makes attackers
    // aim beside it is not struck by projectiles meant for something else.
    if (candidate->getAI() != nullptr && candidate->getAI()->getAttackerAimOffset(offset))
        return false;

    static const KindOfType structure = kindOf("STRUCTURE");
    static const KindOfType shrubbery = kindOf("SHRUBBERY");
    static const KindOfType projectileKind = kindOf("PROJECTILE");
    static const KindOfType smallMissile = kindOf("SMALL_MISSILE");
    static const KindOfType ballisticMissile = kindOf("BALLISTIC_MISSILE");
    uint32_t mask = 0;
    // A neutral relationship sets no bit, so a neutral candidate can collide only through what it
    // is, such as a structure or a wall.
    const Relationship relation = projectile->getRelationshipTo(candidate);
    if (relation == ALLIES)
        mask |= COLLIDE_ALLIES;
    else if (relation == ENEMIES)
        mask |= COLLIDE_ENEMIES;
    if (candidate->hasKindOf(structure))
        mask |= candidate->getControllingPlayer() == projectile->getControllingPlayer() ? COLLIDE_CONTROLLED_STRUCTURES
                                                                                        : COLLIDE_STRUCTURES;
    if (candidate->hasKindOf(shrubbery))
        mask |= COLLIDE_SHRUBBERY;
    if (candidate->hasKindOf(projectileKind))
        mask |= COLLIDE_PROJECTILES;
    if (candidate->resolvedTemplate()->getFenceWidth() > 0.0f)
        mask |= COLLIDE_WALLS;
    if (candidate->hasKindOf(smallMissile))
        mask |= COLLIDE_SMALL_MISSILES;
    if (candidate->hasKindOf(ballisticMissile))
        mask |= COLLIDE_BALLISTIC_MISSILES;
    // One shared bit is enough. An enemy's structure gives 0x002 | 0x004 = 0x006, so a weapon that
    // lists structures but not enemies still collides with it.
    return (mask & m_collideMask) != 0;
}

// Only creates and describes the beam; the damage is dealt separately by fireWeaponTemplate. The
// victim may be null, in which case the beam ends exactly at the target point.
void Weapon::createLaser(const Object* source, const Object* victim, const Coord3D& target) const
{
    if (m_template == nullptr || source == nullptr || TheThingFactory == nullptr)
        return;
    const ThingTemplate* laserType = TheThingFactory->findTemplateByName(m_template->getLaserName());
    if (laserType == nullptr)
        return;
    Object* laser = TheThingFactory->createObject(laserType, sideTeamOf(source));
    if (laser == nullptr)
        return;
    laser->setPosition(*source->getPosition());
    if (laser->getDrawable() == nullptr || TheLogicToClient == nullptr)
        return;
    static const KindOfType projectileKind = kindOf("PROJECTILE");
    LaserBeamRequest beam;
    beam.laser = laser->getID();
    beam.source = source->getID();
    beam.start = *source->getPosition();
    beam.end = target;
    if (victim != nullptr) {
        beam.victim = victim->getID();
        // A ground victim's position is raised so that the beam doesn't end at its base: at height
        // 0 the beam ends at 10. Projectiles and airborne targets keep their own height.
        if (!victim->hasKindOf(projectileKind) && !victim->testStatus(OBJECT_STATUS_AIRBORNE_TARGET))
            beam.end.z += LASER_VICTIM_RAISE;
    }
    beam.boneName = m_template->getLaserBoneName();
    TheLogicToClient->setupLaserBeam(beam);
}

void Weapon::addProjectileToStream(const Object* source, const Object* projectile, const Object* victim,
                                   const Coord3D& target)
{
    if (m_template == nullptr || m_template->getProjectileStreamName().isEmpty() || source == nullptr ||
        projectile == nullptr)
        return;
    // The weapon remembers its stream by id and looks it up on each shot. A stream destroyed in
    // the meantime is simply not found, and a new one is made and remembered in its place.
    Object* stream = findObject(m_projectileStreamID);
    if (stream == nullptr) {
        const ThingTemplate* streamType =
            TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(m_template->getProjectileStreamName())
                                       : nullptr;
        stream = streamType != nullptr ? TheThingFactory->createObject(streamType, sideTeamOf(source)) : nullptr;
        if (stream == nullptr)
            return;
        m_projectileStreamID = stream->getID();
    }
    static const LazyNameKey streamKey("ProjectileStreamUpdate");
    BehaviorModule* module = stream->findModuleByNameKey(streamKey.key());
    ProjectileStreamUpdateInterface* update = module != nullptr ? module->getProjectileStreamUpdate() : nullptr;
    if (update == nullptr)
        return;
    // The stream object is moved to the source with each shot, since the source may have moved
    // since the last one.
    stream->setPosition(*source->getPosition());
    update->addProjectile(source->getID(), projectile->getID(), victim != nullptr ? victim->getID() : INVALID_ID,
                          target);
}

// The launcher must not be null here; positionProjectileForLaunch checks that before calling.
void Weapon::calcProjectileLaunchPosition(const Object* launcher, int32_t slot, int32_t barrel, Matrix3D& transform,
                                          Coord3D& position)
{
    // A launcher fully enclosed by its container shoots from the container's own transform, with
    // no bone or turret applied. One in an open container goes on to use its own bones.
    if (const Object* container = launcher->getContainedBy()) {
        ContainModuleInterface* contain = container->getContain();
        if (contain != nullptr && contain->isEnclosingContainerFor(launcher)) {
            transform = *container->getTransformMatrix();
            position = *container->getPosition();
            return;
        }
    }
    // The barrel's launch bone relative to the launcher (the origin without one), turned by the
    // slot's turret about the launcher's origin: first its pitch (up is positive), then its angle.
    Matrix3D local;
    if (TheBoneSource == nullptr ||
        !TheBoneSource->findLaunchBone(*launcher->getTemplate(), launcher->getModelConditionFlags(), slot, barrel,
                                       local))
        local.Make_Identity();
    float angle = 0.0f;
    float pitch = 0.0f;
    // A negative result means that no turret carries this slot, and the bone is then used as
    // found.
    if (AIUpdateInterface* ai = launcher->getAI();
        ai != nullptr && ai->getWhichTurretForWeaponSlot(slot, &angle, &pitch) >= 0) {
        Matrix3D turret;
        turret.Rotate_Z(angle);
        turret.Rotate_Y(-pitch);
        // With the turret on the left, the bone's offset swings around the launcher's origin along
        // with its direction. The reverse order would turn the muzzle on the spot and leave it
        // where it was.
        local = turret * local;
    }
    // The launcher's transform goes on last and takes the result from launcher space to the world.
    // An unrotated launcher at (100, 50, 0) with a muzzle offset of (10, 0, 5) launches from (110,
    // 50, 5).
    transform = *launcher->getTransformMatrix() * local;
    const Vector3 at = transform.Get_Translation();
    position = {at.X, at.Y, at.Z};
}

void Weapon::positionProjectileForLaunch(Object* projectile, const Object* launcher, int32_t slot, int32_t barrel)
{
    if (projectile == nullptr)
        return;
    // Without a launcher there is no place to start from, so the projectile is destroyed, and the
    // caller must not go on using it.
    if (launcher == nullptr) {
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(projectile);
        return;
    }
    Matrix3D transform;
    Coord3D position{};
    calcProjectileLaunchPosition(launcher, slot, barrel, transform, position);
    projectile->setTransform(transform);
    projectile->setPosition(position);
    // Experience the projectile earns is directed to its launcher, which outlasts the shot.
    if (ExperienceTracker* tracker = projectile->getExperienceTracker())
        tracker->setExperienceSink(launcher->getID());
    PhysicsBehaviorInterface* from = physicsOf(*launcher);
    PhysicsBehaviorInterface* to = physicsOf(*projectile);
    if (from != nullptr && to != nullptr) {
        // The projectile takes over the launcher's motion, which needs physics on both sides. The
        // exemption set next keeps it from colliding with the launcher, as it starts at or inside
        // the launcher's own body.
        from->transferVelocityTo(*to);
        to->setCollisionExemptObject(launcher);
    }
}
