/*
 * Turns contacts into weapon fire or crushing damage. FireWeaponCollide builds one Weapon from its
 * data in the constructor, owns it until destruction and fires it from onCollide when mayFire
 * agrees; m_fired remembers the shot across saves. SquishCollide keeps no state: a contact runs
 * from simple exclusions to a geometry test and a direction test, and only one that passes them
 * all reaches attemptDamage.
 */
#include "GameEngine/GameLogic/Object/Collide/CollideModule.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionGeometry.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <cstring>

void CollideModule::xfer(Xfer& xfer)
{
    xferVersionAndBase<BehaviorModule>(this, xfer);
}

// --- FireWeaponCollide ---

void FireWeaponCollideModuleData::buildFieldParse(FieldParseChain& chain)
{
    CollideModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"CollideWeapon", &INI::parseWeaponTemplate, nullptr,
         MODULE_DATA_OFFSET(FireWeaponCollideModuleData, collideWeapon)},
        {"RequiredStatus", &INI::parseObjectStatusMask, nullptr,
         MODULE_DATA_OFFSET(FireWeaponCollideModuleData, requiredStatus)},
        {"ForbiddenStatus", &INI::parseObjectStatusMask, nullptr,
         MODULE_DATA_OFFSET(FireWeaponCollideModuleData, forbiddenStatus)},
        {"FireOnce", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(FireWeaponCollideModuleData, fireOnce)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

FireWeaponCollide::FireWeaponCollide(Thing* thing, const ModuleData* moduleData) : CollideModule(thing, moduleData)
{
    // m_weapon stays null without a template or a store, and onCollide then ignores contacts.
    if (getData().collideWeapon != nullptr && TheWeaponStore != nullptr)
        m_weapon = TheWeaponStore->createWeapon(getData().collideWeapon, 0);
}

FireWeaponCollide::~FireWeaponCollide()
{
    delete m_weapon;
}

bool FireWeaponCollide::mayFire() const
{
    const Object* object = getObject();
    if (object == nullptr)
        return false;
    const uint64_t status = object->getStatusBits();
    // Bits outside the defined set are dropped, so that they cannot block the weapon. All
    // remaining bits must be present: status 2 against required 6 leaves 2, which differs from 6,
    // so the weapon holds fire.
    const uint64_t required = getData().requiredStatus & OBJECT_STATUS_DEFINED_BITS;
    if ((status & required) != required || (status & getData().forbiddenStatus) != 0)
        return false;
    // m_fired is set after every shot but matters only with fireOnce; without it each contact may
    // fire again.
    return !m_fired || !getData().fireOnce;
}

void FireWeaponCollide::onCollide(Object* other, const Coord3D*, const Coord3D*)
{
    if (other == nullptr || m_weapon == nullptr || !mayFire())
        return;
    Object* object = getObject();
    // Loading comes before each shot, so firing does not wait on ammunition left from an earlier
    // contact.
    m_weapon->loadAmmoNow(object);
    m_weapon->fireWeapon(object, other, nullptr);
    m_fired = true;
}

void FireWeaponCollide::xfer(Xfer& xfer)
{
    xferVersionAndBase<CollideModule>(this, xfer);
    // Saving writes this flag; loading overwrites it, and the comparison then catches a save whose
    // weapon presence differs from what the constructor built.
    bool hasWeapon = m_weapon != nullptr;
    xfer.xferBool(hasWeapon);
    if (hasWeapon != (m_weapon != nullptr))
        throw SAVE_CODE_INVALID_DATA;
    if (m_weapon != nullptr) {
        // Taken before xferSnapshot, because a load may change the weapon's template.
        const WeaponTemplate* own = m_weapon->getTemplate();
        xfer.xferSnapshot(m_weapon);
        // The block must name the data's own weapon.
        if (xfer.mode() == XFER_MODE_LOAD && m_weapon->getTemplate() != own)
            throw SAVE_CODE_INVALID_DATA;
    }
    xfer.xferBool(m_fired);
}

// --- SquishCollide ---

namespace {

// Returns the position of the name in the null-terminated table, or SPECIAL_INVALID when it is not
// there.
int32_t squishPowerTypeOf(const char* name)
{
    for (int32_t index = 0; SpecialPowerTypeNames[index] != nullptr; ++index)
        if (std::strcmp(SpecialPowerTypeNames[index], name) == 0)
            return index;
    return SPECIAL_INVALID;
}

} // namespace

bool SquishCollide::isRunningAt(const Object& victim, const Object& other) const
{
    const auto* ai = dynamic_cast<const AIUpdate*>(victim.getAI());
    // Only the object that is the victim's current AI goal can be spared here; another vehicle can
    // still crush a running hijacker.
    if (ai == nullptr || ai->getStateMachine() == nullptr || ai->getStateMachine()->getGoalObjectID() != other.getID())
        return false;
    static const LazyNameKey hijacker("HijackerUpdate");
    if (victim.findModuleByNameKey(hijacker.key()) != nullptr)
        return true;
    static const int32_t tntAttack = squishPowerTypeOf("SPECIAL_TANKHUNTER_TNT_ATTACK");
    const SpecialPowerUpdateInterface* tnt = victim.findSpecialPowerUpdate(tntAttack);
    return tnt != nullptr && tnt->isActive();
}

void SquishCollide::onCollide(Object* other, const Coord3D*, const Coord3D*)
{
    Object* victim = getObject();
    if (other == nullptr || victim == nullptr || isRunningAt(*victim, *other))
        return;
    if (other->getCrusherLevel() == 0 || other->getRelationshipTo(victim) == ALLIES)
        return;
    const auto* physics = dynamic_cast<const PhysicsBehaviorInterface*>(other->getPhysics());
    if (physics == nullptr)
        return;
    const GeometryInfo& own = victim->getGeometryInfo();
    // Keeps the victim's shape and height but shrinks the other two dimensions to 1.0, so touching
    // the edge of its real geometry is not enough.
    GeometryInfo footprint(own.getGeomType(), own.getIsSmall(), own.getMaxHeightAbovePosition(), 1.0f, 1.0f);
    if (!placedGeometriesCollide({*other->getPosition(), other->getGeometryInfo(), other->getOrientation()},
                                 {*victim->getPosition(), footprint, victim->getOrientation()}, nullptr))
        return;
    const Coord3D velocity = physics->getVelocity();
    const Coord3D& at = *victim->getPosition();
    const Coord3D& from = *other->getPosition();
    // The dot product of the crusher-to-victim offset and the velocity, in the ground plane.
    // Offset (10, 0) with velocity (2, 0) gives 20 and crushes; velocity (-2, 0) gives -20 and
    // standing still gives 0, and both spare the victim.
    if ((at.x - from.x) * velocity.x + (at.y - from.y) * velocity.y <= 0.0f)
        return;
    DamageInfo damage;
    damage.in.sourceID = other->getID();
    damage.in.damageType = DAMAGE_CRUSH;
    damage.in.deathType = DEATH_CRUSHED;
    damage.in.amount = 999999.0f;
    victim->attemptDamage(damage);
    victim->setNeutralOverride(false);
}
