/*
 * Runs a mine object that stands for several virtual mines and keeps its health and their count in
 * step. A contact that passes the filters of onCollide reaches detonate, which fires the weapon,
 * lowers the count and cuts the health to match. Damage and healing come from the other side:
 * followHealth derives the count from the health. m_ignoreDamage keeps the cuts of damageSelfTo
 * from being read as fresh damage. update moves a scooting mine, frees immune slots, checks the
 * creator and applies decay, and sleepTime decides when it must run next.
 */
#include "GameEngine/GameLogic/Object/Behavior/MinefieldBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Behavior/AutoHealBehavior.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using LogicHelpers::currentFrame;
using LogicHelpers::findObject;
using LogicHelpers::key;
using LogicHelpers::kindOf;

// Logic frames to the second: the decay's divisor.
constexpr float MINE_FRAMES_PER_SECOND = 30.0f;
// Below these a scoot has nothing to cover.
constexpr float SCOOT_MIN_DISTANCE = 0.1f;
// A contact refreshes an immune slot for this many frames after it.
constexpr uint32_t IMMUNITY_FRAMES = 2;

const char* const DETONATED_BY_NAMES[] = {"ENEMIES", "NEUTRAL", "ALLIES", nullptr};

// NumVirtualMines: at least one, since every share of the health is one over it.
void parseVirtualMineCount(INI& ini, void* instance, void* store, const void* userData)
{
    // The value is stored before it is checked, so the test reads the field itself; store must
    // point at a uint32_t.
    INI::parseUnsignedInt(ini, instance, store, userData);
    if (*static_cast<uint32_t*>(store) == 0)
        throw ERROR_BAD_INI;
}

} // namespace

void MinefieldBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = MinefieldBehaviorModuleData;
    static const FieldParse table[] = {
        {"DetonationWeapon", &INI::parseWeaponTemplate, nullptr, MODULE_DATA_OFFSET(D, detonationWeapon)},
        {"DetonatedBy", &INI::parseNameFlagsByte, DETONATED_BY_NAMES, MODULE_DATA_OFFSET(D, detonatedBy)},
        {"StopsRegenAfterCreatorDies", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, stopsRegenAfterCreatorDies)},
        {"Regenerates", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, regenerates)},
        {"WorkersDetonate", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, workersDetonate)},
        {"CreatorDeathCheckRate", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, creatorDeathCheckRate)},
        {"ScootFromStartingPointTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, scootFromStartingPointTime)},
        {"NumVirtualMines", &parseVirtualMineCount, nullptr, MODULE_DATA_OFFSET(D, numVirtualMines)},
        {"RepeatDetonateMoveThresh", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, repeatDetonateMoveThresh)},
        {"DegenPercentPerSecondAfterCreatorDies", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(D, degenPercentPerSecondAfterCreatorDies)},
        {"CreationList", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(D, creationList)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

MinefieldBehavior::MinefieldBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    // Both are copied from the shared data because they change per mine: shots and healing move
    // the count, and checkCreator switches regeneration off for this mine alone.
    m_virtualMinesLeft = getData().numVirtualMines;
    m_regenerates = getData().regenerates;
    Object* mine = getObject();
    setWakeFrame(mine, UPDATE_SLEEP_NONE);
    mine->setStatus(objectStatusBit(OBJECT_STATUS_NO_ATTACK_FROM_AI));
}

// Free slots appear as INVALID_ID, so the result can have gaps between used entries.
std::array<ObjectID, MinefieldBehavior::IMMUNE_SLOT_COUNT> MinefieldBehavior::getImmuneIDs() const
{
    std::array<ObjectID, IMMUNE_SLOT_COUNT> ids{};
    for (std::size_t slot = 0; slot < IMMUNE_SLOT_COUNT; ++slot)
        ids[slot] = m_immune[slot].id;
    return ids;
}

// Works out the longest sleep that misses nothing. Decay, a scoot and immune slots need every
// frame; otherwise only the next creator check matters, and a mine that has none to make sleeps
// until something wakes it. On frame 100 with the check due on frame 160, it sleeps 60 frames.
UpdateSleepTime MinefieldBehavior::sleepTime() const
{
    const bool immuneInUse =
        std::any_of(m_immune.begin(), m_immune.end(), [](const ImmuneSlot& slot) { return slot.id != INVALID_ID; });
    if (m_decaying || m_scootFramesLeft > 0 || immuneInUse)
        return UPDATE_SLEEP_NONE;
    if (!m_regenerates || !getData().stopsRegenAfterCreatorDies)
        return UPDATE_SLEEP_FOREVER;
    const uint32_t now = currentFrame();
    if (m_nextCreatorCheckFrame < now)
        return UPDATE_SLEEP_FOREVER;
    if (m_nextCreatorCheckFrame == now)
        return UPDATE_SLEEP_NONE;
    const uint32_t frames = m_nextCreatorCheckFrame - now;
    return frames >= static_cast<uint32_t>(UPDATE_SLEEP_FOREVER) ? UPDATE_SLEEP_FOREVER
                                                                 : static_cast<UpdateSleepTime>(frames);
}

// True for an attacker whose current weapon has the WEAPON_ANTI_MINE bit and whose AI has a goal
// object. The goal need not be this mine, so a clearer at work on one mine is also spared by the
// neighbours it touches.
bool MinefieldBehavior::isClearingMines(const Object& other)
{
    if (!other.testStatus(OBJECT_STATUS_IS_ATTACKING))
        return false;
    const Weapon* weapon = other.getCurrentWeapon();
    if (weapon == nullptr || weapon->getTemplate() == nullptr ||
        (weapon->getTemplate()->getAntiMask() & WEAPON_ANTI_MINE) == 0)
        return false;
    const auto* ai = dynamic_cast<const AIUpdate*>(other.getAI());
    return ai != nullptr && ai->getStateMachine() != nullptr && ai->getStateMachine()->getGoalObjectID() != INVALID_ID;
}

// Takes the first slot that is free or already holds this object. onCollide handles objects that
// own a slot before it gets here, so no object ends up in two slots. False means that all slots
// are taken by others.
bool MinefieldBehavior::recordImmune(const Object& other, uint32_t now)
{
    for (ImmuneSlot& slot : m_immune)
        if (slot.id == INVALID_ID || slot.id == other.getID()) {
            slot.id = other.getID();
            slot.lastContactFrame = now;
            return true;
        }
    return false;
}

// Decides whether a contact counts as a new one, and records it if so. The distance is measured
// from the place of the last counted contact, not of the last touch, so slow creeping adds up:
// with a threshold of 1, steps of 0.4 from the recorded spot count again at the third step, at
// 1.2. An object standing still sets off one shot at most through this path.
bool MinefieldBehavior::noteDetonator(const Object& other)
{
    const Coord3D& at = *other.getPosition();
    for (Detonator& detonator : m_detonators)
        if (detonator.id == other.getID()) {
            if (LogicHelpers::distance3D(at, detonator.position) <= getData().repeatDetonateMoveThresh)
                return false;
            detonator.position = at;
            return true;
        }
    m_detonators.push_back({other.getID(), at});
    return true;
}

// Filters a contact in order from cheap rejections to the one that changes state. A mine with no
// virtual mines left ignores contacts until healing gives it a share back.
void MinefieldBehavior::onCollide(Object* other, const Coord3D*, const Coord3D*)
{
    Object* mine = getObject();
    if (other == nullptr || mine == nullptr || other->isEffectivelyDead() || m_virtualMinesLeft == 0)
        return;
    const uint32_t now = currentFrame();
    // This comes before the clearing test, so an object that has a slot stays immune while it
    // keeps touching the mine, even after it stops attacking.
    for (ImmuneSlot& slot : m_immune)
        if (slot.id == other->getID()) {
            slot.lastContactFrame = now;
            return;
        }
    const Data& data = getData();
    static const KindOfType infantry = kindOf("INFANTRY");
    static const KindOfType dozer = kindOf("DOZER");
    // A worker here is an object with both kinds; a dozer that is not infantry is not exempt.
    if (!data.workersDetonate && other->hasKindOf(infantry) && other->hasKindOf(dozer))
        return;
    const Relationship relation = mine->getRelationshipTo(other);
    // Any relationship other than ENEMIES or NEUTRAL falls under the allies bit.
    const uint8_t bit = relation == ENEMIES   ? MinefieldBehaviorModuleData::DETONATED_BY_ENEMIES
                        : relation == NEUTRAL ? MinefieldBehaviorModuleData::DETONATED_BY_NEUTRAL
                                              : MinefieldBehaviorModuleData::DETONATED_BY_ALLIES;
    if ((data.detonatedBy & bit) == 0 || m_scootFramesLeft > 0)
        return;
    // A clearer causes no shot even when the slots are full. When it does get a slot, the mine
    // must be woken, since update is what frees the slot again.
    if (isClearingMines(*other)) {
        if (recordImmune(*other, now))
            setWakeFrame(mine, sleepTime());
        return;
    }
    // Must stay the last filter, because it records the position: called earlier, a contact
    // refused for another reason would use up the spot and silence a later valid one.
    if (!noteDetonator(*other))
        return;
    Coord3D point = *other->getPosition();
    // The other object's centre may lie outside the mine, so the shot is moved to the mine's own
    // footprint.
    mine->getGeometryInfo().clipPointToFootprint(*mine->getPosition(), point);
    detonate(*mine, point);
}

// Lowers the health to the given value and never raises it: from 200 to 150 it deals 50, while a
// mine already at 120 is left alone. The flag is up during the call so that followHealth does not
// answer the cut with further detonations.
void MinefieldBehavior::damageSelfTo(Object& mine, float health, int32_t deathType)
{
    const BodyModuleInterface* body = mine.getBodyModule();
    if (body == nullptr || body->getHealth() <= health)
        return;
    DamageInfo damage;
    damage.in.damageType = DAMAGE_UNRESISTABLE;
    damage.in.deathType = deathType;
    damage.in.sourceID = mine.getID();
    damage.in.amount = body->getHealth() - health;
    m_ignoreDamage = true;
    mine.attemptDamage(damage);
    m_ignoreDamage = false;
}

// Shows whether any virtual mine is left. It works in both directions, so a mine that healed back
// a share loses its rubble look and its masking again.
void MinefieldBehavior::showSpent(Object& mine) const
{
    static const int rubble = ModelConditionFlags::bitOf("RUBBLE");
    const bool spent = m_virtualMinesLeft == 0;
    if (spent)
        mine.setModelConditionState(rubble);
    else
        mine.clearModelConditionState(rubble);
    mine.setStatus(objectStatusBit(OBJECT_STATUS_MASKED), spent);
}

// Fires one virtual mine at the point and settles the count and health afterwards. Both onCollide
// and followHealth come through here, so the weapon and the creation list act once per virtual
// mine spent.
void MinefieldBehavior::detonate(Object& mine, const Coord3D& point)
{
    const Data& data = getData();
    if (data.detonationWeapon != nullptr && TheWeaponStore != nullptr)
        TheWeaponStore->createAndFireTemporaryWeapon(data.detonationWeapon, &mine, point);
    if (m_virtualMinesLeft > 0)
        --m_virtualMinesLeft;
    // The last shot removes a mine that does not regenerate. A regenerating one is kept at
    // SPENT_HEALTH or more, since a share of zero would kill it before it could heal. With 4
    // virtual mines and 200 health, the first shot leaves 3 and cuts the health to 150.
    if (m_virtualMinesLeft == 0 && !m_regenerates) {
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(&mine);
    } else if (const BodyModuleInterface* body = mine.getBodyModule()) {
        const float share =
            body->getMaxHealth() * static_cast<float>(m_virtualMinesLeft) / static_cast<float>(data.numVirtualMines);
        damageSelfTo(mine, std::max(SPENT_HEALTH, share), DEATH_NONE);
    }
    showSpent(mine);
    if (data.creationList != nullptr)
        data.creationList->createAtObject(&mine, &mine);
}

// Brings the count in line with the health after damage or healing. Missing shares are added in
// one step without a shot, while surplus ones are fired one by one through detonate, with the
// health read afresh before each.
void MinefieldBehavior::followHealth(const DamageInfo& damage)
{
    Object* mine = getObject();
    BodyModuleInterface* body = mine != nullptr ? mine->getBodyModule() : nullptr;
    if (m_ignoreDamage || body == nullptr || body->getMaxHealth() <= 0.0f)
        return;
    const uint32_t count = getData().numVirtualMines;
    // Decay is recognised by its type and by the mine being its own source; its shares vanish
    // without firing the weapon.
    const bool ownDecay =
        m_decaying && damage.in.damageType == DAMAGE_UNRESISTABLE && damage.in.sourceID == mine->getID();
    // Each pass settles one share at most: no more passes than there are shares.
    for (uint32_t pass = 0; pass <= count && !mine->testStatus(OBJECT_STATUS_DESTROYED); ++pass) {
        const float exact = body->getHealth() * static_cast<float>(count) / body->getMaxHealth();
        // Damage rounds up, so a share is lost only when its last health is gone; healing rounds
        // down, so a share returns only when whole. With 4 virtual mines and 60 of 100 health the
        // exact value is 2.4: damage gives 3, healing 2.
        const float rounded = damage.in.damageType == DAMAGE_HEALING ? std::floor(exact) : std::ceil(exact);
        // Clamped before the cast, as converting a float outside the integer's range is undefined.
        // The negated test also sends a NaN to 0.
        const uint32_t target = !(rounded > 0.0f)                      ? 0u
                                : rounded >= static_cast<float>(count) ? count
                                                                       : static_cast<uint32_t>(rounded);
        if (m_virtualMinesLeft < target)
            m_virtualMinesLeft = target;
        if (m_virtualMinesLeft == target)
            break;
        if (ownDecay)
            --m_virtualMinesLeft;
        else
            detonate(*mine, *mine->getPosition());
    }
    if (mine->testStatus(OBJECT_STATUS_DESTROYED))
        return;
    // Lifts a spent but regenerating mine back to the floor, so that there is health left to heal
    // from.
    if (m_virtualMinesLeft == 0 && m_regenerates && body->getHealth() < SPENT_HEALTH)
        body->changeHealth(SPENT_HEALTH - body->getHealth());
    showSpent(*mine);
}

void MinefieldBehavior::onDie(const DamageInfo&)
{
    if (TheGameLogic != nullptr)
        TheGameLogic->destroyObject(getObject());
}

// Starts the mine's way from start to end, or places it at the end at once when there is no time
// or distance to cover. The scoot lasts as long as the longer of the configured time and the fall
// to the ground.
void MinefieldBehavior::setScootParameters(const Coord3D& start, const Coord3D& end)
{
    Object* mine = getObject();
    uint32_t frames = getData().scootFromStartingPointTime;
    const float ground = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(end.x, end.y) : 0.0f;
    const float gravity = TheWritableGlobalData != nullptr ? TheWritableGlobalData->gravity : 0.0f;
    // Without gravity nothing falls: the scoot time alone counts.
    if (start.z > ground && gravity != 0.0f) {
        // Time to fall from rest, rounded up: 50 units at a gravity of -1 take 10 frames, which
        // win over a scoot time of 4. The cap below keeps the cast within uint32_t.
        const float fall = std::ceil(std::sqrt(2.0f * (start.z - ground) / std::fabs(gravity)));
        frames = std::max(frames, fall >= 4.0e9f ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(fall));
    }
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (frames > 0 && (distance > SCOOT_MIN_DISTANCE || std::fabs(start.z - ground) > SCOOT_MIN_DISTANCE)) {
        Coord3D direction{};
        // A purely vertical drop keeps a zero direction; dividing by its tiny distance would give
        // a meaningless one.
        if (distance > SCOOT_MIN_DISTANCE)
            direction = {dx / distance, dy / distance, 0.0f};
        const float count = static_cast<float>(frames);
        // Units per frame: 60 units in 30 frames make 2. frames is known to be above zero here,
        // which this division relies on.
        const float speed = distance / count;
        m_scootVelocity.x = direction.x * speed;
        m_scootVelocity.y = direction.y * speed;
        const float brake = std::fabs((distance - count * speed) * 2.0f / (count * count));
        m_scootAcceleration = {-direction.x * brake, -direction.y * brake, gravity};
        mine->setPosition(start);
        m_scootFramesLeft = frames;
        // The mine may be asleep, and the scoot advances only in update.
        setWakeFrame(mine, sleepTime());
        return;
    }
    mine->setPosition({end.x, end.y, ground});
    m_scootFramesLeft = 0;
}

// Takes the mine out of action without firing anything. A regenerating one drops to SPENT_HEALTH
// and can come back by healing; the count is set by hand because damageSelfTo keeps followHealth
// from doing it.
void MinefieldBehavior::disarm()
{
    Object* mine = getObject();
    if (!m_regenerates) {
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(mine);
        return;
    }
    damageSelfTo(*mine, SPENT_HEALTH, DEATH_NONE);
    m_virtualMinesLeft = 0;
    showSpent(*mine);
}

// Looks for the creator at intervals and, once it is dead or gone, turns regeneration into decay
// for good. A mine without a producer never starts to decay this way.
void MinefieldBehavior::checkCreator(Object& mine)
{
    const Data& data = getData();
    const uint32_t now = currentFrame();
    if (now < m_nextCreatorCheckFrame || !m_regenerates || !data.stopsRegenAfterCreatorDies)
        return;
    // Moved on before the early returns below, so that sleepTime finds a frame that is not in the
    // past.
    m_nextCreatorCheckFrame = LogicHelpers::framesAfter(now, data.creatorDeathCheckRate);
    const ObjectID producer = mine.getProducerID();
    if (producer == INVALID_ID)
        return;
    const Object* creator = findObject(producer);
    if (creator != nullptr && !creator->isEffectivelyDead())
        return;
    m_regenerates = false;
    m_decaying = true;
    // Healing has to stop too, or it would work against the decay.
    if (auto* heal =
            dynamic_cast<AutoHealBehavior*>(mine.findModuleByNameKey(AutoHealBehavior::getModuleNameKeyStatic())))
        heal->haltHealing();
}

// The scoot and the slots are settled before sleepTime is asked, so its answer reflects this
// frame's state.
UpdateSleepTime MinefieldBehavior::update()
{
    Object* mine = getObject();
    if (mine == nullptr)
        return UPDATE_SLEEP_FOREVER;
    const uint32_t now = currentFrame();
    if (m_scootFramesLeft > 0) {
        // Velocity changes before position, so the first step already includes one frame of
        // acceleration.
        m_scootVelocity.x += m_scootAcceleration.x;
        m_scootVelocity.y += m_scootAcceleration.y;
        m_scootVelocity.z += m_scootAcceleration.z;
        Coord3D at = *mine->getPosition();
        at.x += m_scootVelocity.x;
        at.y += m_scootVelocity.y;
        at.z += m_scootVelocity.z;
        const int32_t layer = TheTerrainLogic != nullptr ? TheTerrainLogic->chooseLayerAtDestination(at, false)
                                                         : static_cast<int32_t>(LAYER_GROUND);
        mine->setLayer(layer);
        float surface = TheTerrainLogic != nullptr ? TheTerrainLogic->getLayerHeight(at.x, at.y, layer) : 0.0f;
        // On a layer other than the ground the mine rests one unit above the surface.
        if (layer != LAYER_GROUND)
            surface += 1.0f;
        // The last frame puts the mine on the surface even if it is still in the air; an earlier
        // touch stops it from sinking while it goes on sliding.
        if (surface > at.z || m_scootFramesLeft == 1)
            at.z = surface;
        mine->setPosition(at);
        --m_scootFramesLeft;
    }
    // A contact on frame 100 protects through frame 102, and the slot is freed on frame 103. A
    // vanished object loses its slot at once.
    for (ImmuneSlot& slot : m_immune)
        if (slot.id != INVALID_ID && (findObject(slot.id) == nullptr || slot.lastContactFrame + IMMUNITY_FRAMES < now))
            slot = ImmuneSlot{};
    checkCreator(*mine);
    if (m_decaying) {
        if (const BodyModuleInterface* body = mine->getBodyModule()) {
            DamageInfo damage;
            damage.in.damageType = DAMAGE_UNRESISTABLE;
            damage.in.deathType = DEATH_NORMAL;
            damage.in.sourceID = mine->getID();
            // The yearly-free form of the rate is a fraction of the maximum health per second: 300
            // health at 0.1 per second loses 1 per frame.
            damage.in.amount =
                body->getMaxHealth() * getData().degenPercentPerSecondAfterCreatorDies / MINE_FRAMES_PER_SECOND;
            mine->attemptDamage(damage);
        }
        return UPDATE_SLEEP_NONE;
    }
    return sleepTime();
}

void MinefieldBehavior::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    xfer.xferUnsignedInt(m_virtualMinesLeft);
    // A count above the defined number would break the rule that a share of the health is at most
    // the whole.
    if (loading && m_virtualMinesLeft > getData().numVirtualMines)
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferUnsignedInt(m_nextCreatorCheckFrame);
    xfer.xferUnsignedInt(m_scootFramesLeft);
    xfer.xferCoord3D(m_scootVelocity);
    xfer.xferCoord3D(m_scootAcceleration);
    xfer.xferBool(m_ignoreDamage);
    xfer.xferBool(m_regenerates);
    xfer.xferBool(m_decaying);
    uint8_t slots = IMMUNE_SLOT_COUNT;
    xfer.xferUnsignedByte(slots);
    // The array has a fixed size, so a block with another slot count cannot be read into it.
    if (slots != IMMUNE_SLOT_COUNT)
        throw SAVE_CODE_INVALID_DATA;
    for (ImmuneSlot& slot : m_immune) {
        xfer.xferObjectID(slot.id);
        xfer.xferUnsignedInt(slot.lastContactFrame);
    }
    // Cleared before the version test, so that a version 1 block, which holds no list, leaves none
    // from before the load.
    if (loading)
        m_detonators.clear();
    if (version < 2)
        return;
    // The count is written in 16 bits; a longer list is refused, since a cut-off count would not
    // match the entries that follow.
    if (!loading && m_detonators.size() > UINT16_MAX)
        throw SAVE_CODE_INVALID_DATA;
    uint16_t count = static_cast<uint16_t>(m_detonators.size());
    xfer.xferUnsignedShort(count);
    // Sized first, so that the same loop fills the entries when loading and writes them when
    // saving.
    if (loading)
        m_detonators.resize(count);
    for (Detonator& detonator : m_detonators) {
        xfer.xferObjectID(detonator.id);
        xfer.xferCoord3D(detonator.position);
    }
}
