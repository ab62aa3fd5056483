/*
 * Drives a computer player's periodic decisions and keeps the picture of the enemy they rest on.
 * update() ticks the planner and combat on each call, then at set intervals runs a longer step
 * that starts by refreshing the sightings, derives the enemy model from them and goes on to base,
 * attack, raid, economy and production. Sightings live in a vector with an id-to-slot index beside
 * it, and the two must change together. Value sums, ally and enemy tests and unit filters are
 * shared helpers that weigh objects by build cost and respect what the owner can see. Object ids
 * are kept instead of pointers, so each use looks the object up again and copes with its being
 * gone. xfer() stores the state in a versioned, order-dependent layout.
 */
#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIEventLog.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/Partition/PartitionCell.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cstdio>

namespace {

// Indexed by m_commanderPersonality, which setPersonality() holds within 0 to 3. A new personality
// needs an entry here and a wider range there.
const char* const PERSONALITY_NAMES[] = {"standard", "aggressiv", "techniker", "igel"};
// The own beacon's kinds: their names in the log and their caption labels.
const char* const BEACON_KIND_NAMES[] = {"angriff", "hilfe", "rueckzug", "komme"};
// Both beacon arrays are indexed by the beacon kind, so their order is fixed: kind 1 is the help
// beacon that xfer() also stores as a bool. Kinds are checked against BEACON_KINDS before either
// array is read.
const char* const BEACON_CAPTION_LABELS[] = {"ORV:AIBeaconAttack", "ORV:AIBeaconHelp", "ORV:AIBeaconRetreat",
                                             "ORV:AIBeaconComing"};
// A beacon's sighting lies within this of the beacon (squared).
constexpr float BEACON_SIGHTING_REACH_SQUARED = 350.0f * 350.0f;

bool containsId(const std::vector<ObjectID>& ids, ObjectID id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Attacking with a weapon that clears mines.
bool isClearingMines(const Object& object)
{
    // The current weapon alone is not enough: a unit that holds a mine-clearing weapon but is not
    // attacking stays available for other work.
    if (!object.testStatus(OBJECT_STATUS_IS_ATTACKING))
        return false;
    const Weapon* weapon = object.getCurrentWeapon();
    return weapon != nullptr && weapon->getTemplate() != nullptr &&
           (weapon->getTemplate()->getAntiMask() & WEAPON_ANTI_MINE) != 0;
}

uint32_t commanderFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// Loaded counts: refused when `count` elements of at least `elementBytes` cannot fit in what is left.
void commanderCheckCount(Xfer& xfer, uint32_t count, int64_t elementBytes)
{
    // A negative byte count skips the check. The product is formed in 64 bits because a 32-bit
    // count times the element size can exceed 32 bits, and a wrapped product would let a huge
    // count pass.
    const int64_t left = xfer.bytesLeftToRead();
    if (left >= 0 && static_cast<int64_t>(count) * elementBytes > left)
        throw XFER_STATUS_BAD_VALUE;
}

// A list's 16-bit count; loading checks it and resizes the vector to it.
template <typename Element>
void commanderXferCount(Xfer& xfer, std::vector<Element>& list, int64_t elementBytes)
{
    auto count = static_cast<uint16_t>(list.size());
    xfer.xferUnsignedShort(count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // The check has to come before assign(), otherwise a damaged count would allocate memory
        // for elements the data cannot contain. When not loading, the list keeps its contents and
        // just its size is written.
        commanderCheckCount(xfer, count, elementBytes);
        list.assign(count, Element{});
    }
}

void commanderXferIds(Xfer& xfer, std::vector<ObjectID>& ids)
{
    // Four bytes is the size of one stored id, so a count of 100 needs at least 400 bytes left to
    // read.
    commanderXferCount(xfer, ids, 4);
    for (ObjectID& id : ids)
        xfer.xferObjectID(id);
}

} // namespace

AICommanderPlayer::AICommanderPlayer(int32_t ownerIndex, int32_t personality, int32_t difficulty, GamePlayer* owner)
    : AISkirmishPlayer(ownerIndex, KIND_COMMANDER, personality, difficulty, owner)
{
    const uint32_t frame = commanderFrame();
    if (owner != nullptr)
        m_planner.bindToPlayer(*owner, frame);
    // Adding the owner index staggers the first steps: players 2 and 3 created on the same frame
    // start one frame apart, which spreads the object walks of the long step over several frames.
    m_nextStepFrame = static_cast<uint32_t>(ownerIndex) + frame + FIRST_STEP_DELAY;
    if (const uint32_t off = featuresOff(); off != 0)
        writeOpponentLine<95>("KIOHNE %d spieler %d teile %u", static_cast<int32_t>(frame), ownerIndex, off);
}

void AICommanderPlayer::setPersonality(int32_t personality)
{
    // Anything outside 1 to 3 becomes 0, the standard personality. xfer() sends loaded values
    // through here too, so the name array is not indexed out of range.
    m_commanderPersonality = personality >= 1 && personality <= 3 ? personality : 0;
}

DifficultyParameters AICommanderPlayer::difficultyParameters() const
{
    return commanderDifficultyParameters(getDifficulty(), m_commanderPersonality);
}

uint32_t AICommanderPlayer::startingMoney()
{
    return TheGameInfo != nullptr ? TheGameInfo->getStartingMoney().countMoney() : DEFAULT_STARTING_MONEY;
}

// Scales with the starting money. Up to SCARCE_MONEY gives 0.75, below RICH_MONEY gives 1, and
// from there on it is money / 10000 held between 2 and 5: a rich start of 30000 gives 3.0, one of
// 80000 gives 5.0 instead of 8.0. Without game info the factor is 1, whatever startingMoney()
// falls back to.
float AICommanderPlayer::moneyFactor()
{
    if (TheGameInfo == nullptr)
        return 1.0f;
    const uint32_t money = startingMoney();
    if (money <= SCARCE_MONEY)
        return 0.75f;
    if (money < RICH_MONEY)
        return 1.0f;
    return std::clamp(static_cast<float>(money) / 10000.0f, 2.0f, 5.0f);
}

// The settings of the running game win over the global data, and the built-in default applies when
// neither exists. The result is a bit set in which a set bit means a part is switched off.
uint32_t AICommanderPlayer::featuresOff()
{
    if (TheGameInfo != nullptr)
        return TheGameInfo->getAiFeaturesOff();
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->aiFeaturesOff : GameInfo::DEFAULT_AI_FEATURES_OFF;
}

bool AICommanderPlayer::isGracePeriodOver(uint32_t frame)
{
    // The end frame itself already counts as over. Without game logic the end is 0, so the grace
    // period is over from the start.
    return frame >= (TheGameLogic != nullptr ? TheGameLogic->getGraceEndFrame() : 0);
}

bool AICommanderPlayer::graceEndsWithin(uint32_t frame, uint32_t frames)
{
    const uint32_t end = TheGameLogic != nullptr ? TheGameLogic->getGraceEndFrame() : 0;
    // The first test also guards the unsigned subtraction, which would wrap once the end has
    // passed. With the end at 900 and a span of 100, frame 800 is the first to give true and frame
    // 900 gives false again.
    return end > frame && end - frame <= frames;
}

void AICommanderPlayer::update()
{
    AISkirmishPlayer::update();
    GamePlayer* player = owner();
    if (player == nullptr)
        return;
    const uint32_t frame = commanderFrame();
    // The inputs must reach the planner before the tick in which its start is due, since that tick
    // is the one that can use them.
    if (m_planner.isStartDue(frame))
        handPlannerInputs();
    m_planner.tick(*player, frame);
    // Combat runs ahead of the interval test, so it is called on each update and not just on
    // decision steps.
    updateCombat();
    if (frame < m_nextStepFrame)
        return;
    // The next step is counted from the current frame, not from the planned one, so a late step
    // does not cause several steps in a row to catch up.
    m_nextStepFrame = frame + static_cast<uint32_t>(difficultyParameters().decisionInterval);
    if (!m_openingDone)
        runOpening(frame);
    // Sightings come first because updateEnemyModel() recognises a rush by sightings stamped with
    // this same frame. The steps after it then work with the refreshed model.
    updateSightings();
    updateEnemyModel();
    buildDetector();
    buildBaseDefenses();
    getAIEnemy();
    updateScouting();
    guardSuperweapon();
    defendBase();
    updateBeacons();
    checkBuildOrders();
    runAllyHelpStep();
    stepAttack();
    updateRaid();
    updateEconomy();
    buildExtraWarFactory();
    runProduction(frame);
}

void AICommanderPlayer::handPlannerInputs()
{
    const Player* enemy = getCurrentAIEnemy();
    std::vector<ObjectID> raid;
    // Transport and riders are named to the planner just in raid states 2 and 3; in other states
    // the raid list stays empty. The attack units are likewise passed on only while an attack
    // phase is running, and -1 stands for no current enemy.
    if (m_raidState == 2 || m_raidState == 3) {
        raid.push_back(m_raidTransportId);
        raid.insert(raid.end(), m_raidRiders.begin(), m_raidRiders.end());
    }
    std::vector<PlannerCandidate> producible;
    collectProducibleTypes(producible);
    m_planner.setInputs(producible, enemy != nullptr ? enemy->getPlayerIndex() : -1,
                        m_attackPhase != 0 ? m_attackUnits : std::vector<ObjectID>{}, raid);
}

void AICommanderPlayer::runOpening(uint32_t frame)
{
    // Marks the opening as done and writes log lines; it gives no orders. The owner is used
    // without a null test because update() has already returned when there is none.
    m_openingDone = true;
    const uint32_t money = startingMoney();
    // The class limits match those of moneyFactor(): exactly SCARCE_MONEY is still scarce and
    // exactly RICH_MONEY is already rich, so the logged class and factor agree.
    const char* moneyClass = money <= SCARCE_MONEY ? "knapp" : (money >= RICH_MONEY ? "reich" : "standard");
    const auto at = static_cast<int32_t>(frame);
    const int32_t index = owner()->getPlayerIndex();
    writeOpponentLine<159>("KIEROEFFNUNG %d spieler %d startkapital %d klasse %s geldfaktor %.2f", at, index,
                           static_cast<int32_t>(money), moneyClass, moneyFactor());
    if (m_commanderPersonality != 0)
        writeOpponentLine<159>("KIPERSOENLICHKEIT %d spieler %d art %s", at, index,
                               PERSONALITY_NAMES[m_commanderPersonality]);
}

bool AICommanderPlayer::isMoneyHacker(const Object& object)
{
    static const KindOfType moneyHacker = KindOfMaskType::bitOf("MONEY_HACKER");
    if (object.hasKindOf(moneyHacker))
        return true;
    // Types without the kind bit are still recognised by the hacking interface of their AI.
    const AIUpdateInterface* ai = object.getAI();
    return ai != nullptr && ai->getHackInternetAIInterface() != nullptr;
}

bool AICommanderPlayer::isCombatUnit(const Object& object)
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    // The masks are built once, on the first call, so that the kind names are not looked up for
    // each object tested.
    static const KindOfMaskType units = [] {
        KindOfMaskType mask;
        for (const char* name : {"INFANTRY", "VEHICLE"})
            mask.set(KindOfMaskType::bitOf(name));
        return mask;
    }();
    static const KindOfMaskType excluded = [] {
        KindOfMaskType mask;
        for (const char* name : {"DOZER", "HARVESTER", "DRONE", "IGNORED_IN_GUI", "PROJECTILE"})
            mask.set(KindOfMaskType::bitOf(name));
        return mask;
    }();
    // One look at the type's kinds: this runs for every object of several walks a step.
    const ThingTemplate* type = object.resolvedTemplate();
    if (type == nullptr || object.isEffectivelyDead())
        return false;
    const KindOfMaskType& kinds = type->getKindOf();
    // An exclusion beats a unit kind: a type that is both VEHICLE and DOZER is no combat unit. The
    // mask tests come before the hacker and attack tests, so most of the work is skipped for
    // objects whose kinds already rule them out.
    if (kinds.test(structure) || !kinds.anyIntersectionWith(units) || kinds.anyIntersectionWith(excluded))
        return false;
    return !isMoneyHacker(object) && object.isAbleToAttack();
}

const std::vector<AICommanderPlayer::StartPosition>& AICommanderPlayer::startPositions()
{
    if (m_startPositionsRead)
        return m_startPositionList;
    // Set before the search so that a map with no such waypoints is not searched again on each
    // step. The number is stored with each position because a gap is possible: if Player_2_Start
    // does not exist, the second entry has number 3.
    m_startPositionsRead = true;
    for (int32_t n = 1; n <= 8 && TheTerrainLogic != nullptr; ++n) {
        char name[32];
        std::snprintf(name, sizeof(name), "Player_%d_Start", n);
        if (const Waypoint* waypoint = TheTerrainLogic->getWaypointByName(AsciiString(name)))
            m_startPositionList.push_back({n, *waypoint->getLocation()});
    }
    return m_startPositionList;
}

bool AICommanderPlayer::isVisible(const Coord3D& position) const
{
    const PartitionManager* cells = ThePartitionManager;
    // Cells that are fogged or shrouded do not count; the cell must be clear for the owner at this
    // moment. Without a partition manager everything counts as visible.
    return cells == nullptr || cells->shroudStatusAtCell(owner()->getPlayerIndex(), position) == CELL_STATUS_CLEAR;
}

void AICommanderPlayer::rebuildSightingIndex()
{
    // The index maps an id to a slot in m_sightings. Erasing an element moves the later ones
    // forward, so after a removal or a load the whole index is built anew rather than patched.
    m_sightingIndex.clear();
    for (std::size_t i = 0; i < m_sightings.size(); ++i)
        m_sightingIndex.emplace(m_sightings[i].id, i);
}

// Walks all objects once, creates or refreshes a sighting for each visible enemy structure or
// combat unit, then drops the outdated ones. Returns without changes when the owner has no default
// team, because relations are asked by team.
void AICommanderPlayer::updateSightings()
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    const GamePlayer* self = owner();
    if (self == nullptr || self->getDefaultTeam() == nullptr || TheGameLogic == nullptr)
        return;
    // This frame doubles as a mark: after the walk, a sighting whose frameSeen equals it was
    // refreshed in this pass, any other was not.
    const uint32_t now = commanderFrame();
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        // Stealthed objects are ignored until detected, so the computer player learns nothing
        // about them that its owner could not see.
        if (object->isEffectivelyDead() ||
            (object->testStatus(OBJECT_STATUS_STEALTHED) && !object->testStatus(OBJECT_STATUS_DETECTED)))
            continue;
        const Player* other = object->getControllingPlayer();
        if (other == nullptr || other == self || other->getDefaultTeam() == nullptr ||
            self->relationWithTeam(other->getDefaultTeam()) != ENEMIES)
            continue;
        const bool isStructure = object->hasKindOf(structure) && !object->hasKindOf(mine);
        if (!isStructure && !isCombatUnit(*object))
            continue;
        if (!isVisible(*object->getPosition()))
            continue;
        auto found = m_sightingIndex.find(object->getID());
        if (found == m_sightingIndex.end()) {
            // The index gets the vector's size before push_back, which is the slot the new element
            // takes: with five sightings stored, the sixth lands in slot 5. Swapping the two steps
            // would make the index point one past the element.
            found = m_sightingIndex.emplace(object->getID(), m_sightings.size()).first;
            m_sightings.push_back(Sighting{});
            m_sightings.back().id = object->getID();
        }
        Sighting& sighting = m_sightings[found->second];
        sighting.ownerIndex = other->getPlayerIndex();
        sighting.position = *object->getPosition();
        sighting.frameSeen = now;
        sighting.value = unitValue(*object);
        sighting.isStructure = isStructure;
    }
    const auto gone = [&](const Sighting& sighting) {
        // A sighting not refreshed in this pass goes when its last known place is now in view,
        // since the object is evidently no longer there. Units are also forgotten after
        // UNIT_MEMORY_FRAMES, while structures in the fog are remembered without a time limit.
        return sighting.frameSeen != now && ((!sighting.isStructure && now - sighting.frameSeen > UNIT_MEMORY_FRAMES) ||
                                             isVisible(sighting.position));
    };
    m_sightings.erase(std::remove_if(m_sightings.begin(), m_sightings.end(), gone), m_sightings.end());
    rebuildSightingIndex();
    for (const StartPosition& start : startPositions())
        if (isVisible(start.position))
            m_seenStartPositions |= 1u << (start.number - 1);
}

// Sums the known enemy values, stamps the frame on which each behaviour was last observed and
// derives the flags from the age of those stamps. The sums cover remembered sightings of all
// enemies, not just those in view.
void AICommanderPlayer::updateEnemyModel()
{
    static const KindOfType aircraft = KindOfMaskType::bitOf("AIRCRAFT");
    const uint32_t now = commanderFrame();
    float army = 0.0f;
    float air = 0.0f;
    float stealth = 0.0f;
    float defence = 0.0f;
    if (!m_sightings.empty()) {
        const Coord3D& base = getBaseCenter();
        const float reach = getBaseRadius() + BASE_REACH;
        for (const Sighting& sighting : m_sightings) {
            // The object may be gone although its sighting is still remembered. Such a unit still
            // adds its stored value to the army, but it can no longer be recognised as aircraft or
            // stealth, and a structure without a living object adds no defence.
            const Object* object = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(sighting.id) : nullptr;
            if (!sighting.isStructure) {
                army += sighting.value;
                if (object != nullptr && object->hasKindOf(aircraft))
                    air += sighting.value;
                if (object != nullptr && object->testStatus(OBJECT_STATUS_CAN_STEALTH))
                    stealth += sighting.value;
                const float dx = sighting.position.x - base.x;
                const float dy = sighting.position.y - base.y;
                // A rush needs a unit seen in this very pass, close to a valid base centre, after
                // the grace period and before RUSH_END_FRAME. Remembered units do not count, as
                // they may long have left.
                if (isBaseCenterValid() && sighting.frameSeen == now && now < RUSH_END_FRAME &&
                    isGracePeriodOver(now) && dx * dx + dy * dy <= reach * reach)
                    m_rushSeenFrame = now;
            } else if (object != nullptr && !object->isEffectivelyDead() && object->isAbleToAttack()) {
                defence += sighting.value;
            }
        }
        // Two conditions: a minimum defence, without which a single armed building would count as
        // turtling while no army is known, and one and a half times the army. Against an army of
        // 4000 the defence has to reach 6000.
        if (defence >= TURTLE_DEFENCE && defence >= 1.5f * army)
            m_turtleSeenFrame = now;
        // A quarter of the army is enough: 2000 of 8000 counts as using aircraft. The army test
        // keeps 0 >= 0 from setting the stamp.
        if (army > 0.0f && air >= 0.25f * army)
            m_airSeenFrame = now;
        if (stealth >= STEALTH_VALUE)
            m_stealthSeenFrame = now;
        // With no unit known the last share is kept, which also avoids dividing by zero.
        if (army > 0.0f)
            m_enemyAirShare = air / army;
    }
    // Stamp 0 means not seen yet, so it must not be read as an observation on frame 0. A flag
    // holds until the given number of frames has passed, which keeps it from flickering when the
    // enemy drops out of sight for a while.
    const auto holds = [now](uint32_t seen, uint32_t frames) { return seen != 0 && now - seen < frames; };
    m_enemyRushes = holds(m_rushSeenFrame, UNIT_MEMORY_FRAMES);
    m_enemyTurtles = holds(m_turtleSeenFrame, MODEL_MEMORY_FRAMES);
    m_enemyUsesAir = holds(m_airSeenFrame, MODEL_MEMORY_FRAMES);
    m_enemyUsesStealth = holds(m_stealthSeenFrame, MODEL_MEMORY_FRAMES);
    // Packs the flags so that one comparison detects a change: rush and aircraft together give 1 +
    // 4 = 5. The log line is written on a change, not on each step.
    const int32_t bits =
        (m_enemyRushes ? 1 : 0) | (m_enemyTurtles ? 2 : 0) | (m_enemyUsesAir ? 4 : 0) | (m_enemyUsesStealth ? 8 : 0);
    if (bits == m_enemyModelFlags)
        return;
    m_enemyModelFlags = bits;
    writeOpponentLine<223>(
        "KIGEGNERMODELL %d spieler %d ansturm %d einigeln %d luft %d tarnung %d armee %.0f luftwert %.0f "
        "abwehr %.0f getarnt %.0f",
        static_cast<int32_t>(now), owner()->getPlayerIndex(), m_enemyRushes ? 1 : 0, m_enemyTurtles ? 1 : 0,
        m_enemyUsesAir ? 1 : 0, m_enemyUsesStealth ? 1 : 0, army, air, defence, stealth);
}

float AICommanderPlayer::unitValue(const Object& object)
{
    const ThingTemplate* type = object.resolvedTemplate();
    // The minimum gives free or very cheap types some weight, and it is also the value of an
    // object without a type.
    return static_cast<float>(std::max<int32_t>(UNIT_VALUE_MINIMUM, type != nullptr ? type->getBuildCost() : 0));
}

// Enemies are judged from the subject's side, which can be another player such as an ally, but
// visibility is still that of this commander's owner. The radius is measured on the ground plane
// and height is ignored.
float AICommanderPlayer::enemyValueNear(const Player& subject, const Coord3D& position, float radius,
                                        Coord3D* centre) const
{
    float value = 0.0f;
    float sumX = 0.0f;
    float sumY = 0.0f;
    const float radiusSquared = radius * radius;
    for (Object* object = TheGameLogic != nullptr ? TheGameLogic->getFirstObject() : nullptr; object != nullptr;
         object = object->getNextObject()) {
        // The distance first: it is the cheapest test and passes the fewest objects.
        const Coord3D& at = *object->getPosition();
        const float dx = at.x - position.x;
        const float dy = at.y - position.y;
        if (dx * dx + dy * dy > radiusSquared || !isCombatUnit(*object))
            continue;
        const Player* other = object->getControllingPlayer();
        if (other == nullptr || other == &subject || other->getDefaultTeam() == nullptr ||
            subject.relationWithTeam(other->getDefaultTeam()) != ENEMIES)
            continue;
        if (object->testStatus(OBJECT_STATUS_STEALTHED) && !object->testStatus(OBJECT_STATUS_DETECTED))
            continue;
        if (!isVisible(at))
            continue;
        const float worth = unitValue(*object);
        value += worth;
        sumX += worth * at.x;
        sumY += worth * at.y;
    }
    // The centre is weighted by value: 1000 at x 100 and 3000 at x 200 give x 175, nearer the
    // stronger group. With nothing found it is the searched position, so the caller gets a usable
    // point either way.
    if (centre != nullptr)
        *centre = value > 0.0f ? Coord3D{sumX / value, sumY / value, position.z} : position;
    return value;
}

// Ids of dead or vanished units are skipped but left in the list. The centre is weighted by value
// with height 0, and it keeps its initial value when no unit is left, so check the value before
// using it.
AICommanderPlayer::ArmyValue AICommanderPlayer::armyValue(const std::vector<ObjectID>& ids, const Coord3D& point,
                                                          float radius)
{
    ArmyValue army;
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (ObjectID id : ids) {
        const Object* member = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
        if (member == nullptr || member->isEffectivelyDead())
            continue;
        const float worth = unitValue(*member);
        const Coord3D& at = *member->getPosition();
        army.value += worth;
        sumX += worth * at.x;
        sumY += worth * at.y;
        const float dx = at.x - point.x;
        const float dy = at.y - point.y;
        if (dx * dx + dy * dy <= radius * radius)
            army.valueWithin += worth;
    }
    if (army.value > 0.0f)
        army.centre = {sumX / army.value, sumY / army.value, 0.0f};
    return army;
}

bool AICommanderPlayer::isLivingAlly(const Player* player) const
{
    const GamePlayer* self = owner();
    const Player* neutral = ThePlayerList != nullptr ? ThePlayerList->getNthPlayer(0) : nullptr;
    if (player == nullptr || self == nullptr || player == self || player == neutral || player->isObserver())
        return false;
    if (player->getDefaultTeam() == nullptr || self->getDefaultTeam() == nullptr)
        return false;
    // Both sides must regard each other as allies; a one-sided alliance does not count. A player
    // without any units left is no longer a living ally.
    return self->relationWithTeam(player->getDefaultTeam()) == ALLIES &&
           player->relationWithTeam(self->getDefaultTeam()) == ALLIES && player->hasAnyUnits();
}

bool AICommanderPlayer::hasHumanAlly() const
{
    for (int32_t i = 0; ThePlayerList != nullptr && i < ThePlayerList->getPlayerCount(); ++i) {
        const Player* player = ThePlayerList->getNthPlayer(i);
        if (player != nullptr && player->getPlayerType() == PLAYER_HUMAN && isLivingAlly(player))
            return true;
    }
    return false;
}

float AICommanderPlayer::ownBaseThreat() const
{
    // During the grace period the threat is reported as zero even if enemies stand in the base.
    // The reach is the same as in the rush test of updateEnemyModel().
    if (!isBaseCenterValid() || !isGracePeriodOver(commanderFrame()) || owner() == nullptr)
        return 0.0f;
    return enemyValueNear(*owner(), getBaseCenter(), getBaseRadius() + BASE_REACH);
}

bool AICommanderPlayer::isAssignedUnit(ObjectID id) const
{
    if (containsId(m_helpUnits, id) || containsId(m_attackUnits, id))
        return true;
    // The first test matters because a transport or scout field holding INVALID_ID would otherwise
    // match an invalid id and report it as assigned.
    return id != INVALID_ID && (id == m_raidTransportId || id == m_scoutId || containsId(m_raidRiders, id));
}

// Picks units that may be given a new task: the owner's own, on the ground, not carried, not
// disabled, not busy clearing mines, in an active team and without another assignment. Without the
// last test one unit could be claimed by help, attack and raid at once.
bool AICommanderPlayer::isAvailableCombatUnit(const Object& object) const
{
    static const KindOfType aircraft = KindOfMaskType::bitOf("AIRCRAFT");
    if (owner() == nullptr || object.getControllingPlayer() != owner() || !isCombatUnit(object))
        return false;
    if (object.hasKindOf(aircraft) || object.getContainedBy() != nullptr || object.isDisabled())
        return false;
    if (object.getAI() == nullptr || isClearingMines(object))
        return false;
    const auto* team = dynamic_cast<const GameTeam*>(object.getTeam());
    return team != nullptr && team->isActive() && !isAssignedUnit(object.getID());
}

bool AICommanderPlayer::isValidEnemy(const Player* player) const
{
    const GamePlayer* self = owner();
    const Player* neutral = ThePlayerList != nullptr ? ThePlayerList->getNthPlayer(0) : nullptr;
    if (player == nullptr || self == nullptr || player == self || player == neutral || player->isObserver())
        return false;
    // The owner's own view is enough here, unlike in isLivingAlly(), which asks both sides.
    return player->getDefaultTeam() != nullptr && self->relationWithTeam(player->getDefaultTeam()) == ENEMIES &&
           player->hasAnyUnits();
}

const AICommanderPlayer* AICommanderPlayer::alliedCommander(const Player* player) const
{
    const auto* other = gamePlayerOf(player);
    if (other == nullptr || !isLivingAlly(other))
        return nullptr;
    // The cast yields null when the ally is run by a human or by another kind of computer
    // opponent, so a result means an allied player with this same class behind it.
    return dynamic_cast<const AICommanderPlayer*>(other->getComputerOpponent());
}

const AICommanderPlayer::Sighting* AICommanderPlayer::nearestSightingNearBeacon(
    const Coord3D& place, const std::function<bool(const Sighting&)>& accept) const
{
    const Sighting* best = nullptr;
    float bestDistance = 0.0f;
    for (const Sighting& sighting : m_sightings) {
        const float dx = sighting.position.x - place.x;
        const float dy = sighting.position.y - place.y;
        const float distance = dx * dx + dy * dy;
        // Distances stay squared to save the root. The limit itself is outside: an offset of 210
        // by 280 is exactly 350 away, 44100 + 78400 = 122500, and is refused.
        if (distance >= BEACON_SIGHTING_REACH_SQUARED || !accept(sighting))
            continue;
        // Equal distances are decided by the lower id, so the choice does not depend on the order
        // of the vector, which changes as sightings come and go.
        if (best == nullptr || distance < bestDistance || (distance == bestDistance && sighting.id < best->id)) {
            best = &sighting;
            bestDistance = distance;
        }
    }
    return best;
}

// Searches around the beacon being followed for sightings of the given enemy. Position and id are
// left untouched when it returns false.
bool AICommanderPlayer::findSightingNearBeacon(const Player& enemy, Coord3D& position, ObjectID& id) const
{
    const int32_t index = enemy.getPlayerIndex();
    const Sighting* best = nearestSightingNearBeacon(
        m_followBeaconPosition, [index](const Sighting& sighting) { return sighting.ownerIndex == index; });
    if (best == nullptr)
        return false;
    position = best->position;
    id = best->id;
    return true;
}

// Returns the units to general use and empties the caller's list. Units that died or changed owner
// are left out, the rest become recruitable and attack-move to the base as one group, or go idle
// if no base centre is known.
void AICommanderPlayer::releaseAttackUnits(std::vector<ObjectID>& ids)
{
    AIGroup* group = nullptr;
    for (ObjectID id : ids) {
        Object* unit = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
        if (unit == nullptr || unit->isEffectivelyDead() || unit->getControllingPlayer() != owner() ||
            unit->getAI() == nullptr)
            continue;
        unit->getAI()->setRecruitable(true);
        // The group is created with the first usable unit, so a list of dead units leaves no empty
        // group behind.
        if (group == nullptr && TheAI != nullptr)
            group = TheAI->createGroup();
        if (group != nullptr)
            group->addMember(unit);
    }
    ids.clear();
    if (group == nullptr)
        return;
    if (group->isEmpty())
        TheAI->removeGroup(group);
    else if (isBaseCenterValid())
        group->groupAttackMoveToPosition(getBaseCenter(), AIGroup::UNLIMITED_SHOTS, CMD_FROM_AI);
    else
        group->groupIdle(CMD_FROM_AI);
}

const char* AICommanderPlayer::beaconCaptionLabel(int32_t kind)
{
    return kind >= 0 && kind < BEACON_KINDS ? BEACON_CAPTION_LABELS[kind] : nullptr;
}

bool AICommanderPlayer::isBeaconOfPlayer(const Object& object, const Player& player)
{
    const AsciiString name = player.getBeaconTemplateName();
    // A player without a beacon template name owns no beacon type; without the first test an empty
    // name could match an object whose template name is empty too.
    return !name.isEmpty() && object.getTemplate() != nullptr && object.getTemplate()->getName() == name;
}

void AICommanderPlayer::placeBeacon(const Coord3D& position, int32_t kind, uint32_t expiry)
{
    GamePlayer* self = owner();
    if (self == nullptr || kind < 0 || kind >= BEACON_KINDS)
        return;
    // One own beacon exists at a time, so the old one has to go before its id is overwritten;
    // afterwards nothing would refer to it. If placing the new one then fails, the player is left
    // without a beacon.
    if (m_ownBeaconId != INVALID_ID)
        removeBeacon("ersetzt");
    const auto at = static_cast<int32_t>(commanderFrame());
    Coord3D where = position;
    bool tooMany = false;
    Object* beacon = TheGameLogic != nullptr ? TheGameLogic->placeBeacon(self, where, tooMany) : nullptr;
    if (beacon == nullptr) {
        m_ownBeaconId = INVALID_ID;
        writeOpponentLine<191>("KIMARKIERUNG %d spieler %d setzen_fehlgeschlagen %s", at, self->getPlayerIndex(),
                               BEACON_KIND_NAMES[kind]);
        return;
    }
    m_ownBeaconId = beacon->getID();
    m_ownBeaconKind = kind;
    m_ownBeaconExpiry = expiry;
    // The client shows the caption; the request names the beacon by id, which may be gone by then.
    if (beacon->getDrawable() != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->uiSetBeaconCaption(beacon->getID(),
                                             TheLogicToClient->lookupText(AsciiString(beaconCaptionLabel(kind))));
    // Read back from the object, so the log shows where the beacon really stands.
    const Coord3D& placed = *beacon->getPosition();
    writeOpponentLine<191>("KIMARKIERUNG %d spieler %d setzt %s ort %.0f %.0f", at, self->getPlayerIndex(),
                           BEACON_KIND_NAMES[kind], placed.x, placed.y);
}

void AICommanderPlayer::removeBeacon(const char* reason)
{
    const GamePlayer* self = owner();
    if (self == nullptr)
        return;
    Object* beacon =
        m_ownBeaconId != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(m_ownBeaconId) : nullptr;
    // The stored id is checked against owner and type before anything is destroyed. The id is
    // cleared and the removal logged even if the beacon has already vanished.
    if (beacon != nullptr && beacon->getControllingPlayer() == self && isBeaconOfPlayer(*beacon, *self))
        TheGameLogic->destroyObject(beacon);
    m_ownBeaconId = INVALID_ID;
    writeOpponentLine<159>("KIMARKIERUNG %d spieler %d entfernt %s", static_cast<int32_t>(commanderFrame()),
                           self->getPlayerIndex(), reason);
}

void AICommanderPlayer::loadPostProcess()
{
    AISkirmishPlayer::loadPostProcess();
    m_planner.restartAfterLoad();
}

// The order of the calls is the data format. New fields go at the end under a higher version
// number; when older data is loaded, the blocks above its version are skipped and those members
// keep the values they had.
void AICommanderPlayer::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    AISkirmishPlayer::xfer(xfer);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;

    xfer.xferInt(m_helpAllyIndex);
    xfer.xferCoord3D(m_helpThreatPosition);
    xfer.xferCoord3D(m_helpAllyPosition);
    xfer.xferUnsignedInt(m_helpLastReinforceFrame);
    xfer.xferReal(m_helpThreatValue);
    xfer.xferUnsignedInt(m_helpStartFrame);
    xfer.xferUnsignedInt(m_helpLastThreatFrame);
    xfer.xferUnsignedInt(m_nextStepFrame);
    xfer.xferUnsignedInt(m_nextHelpFrame);
    xfer.xferInt(m_helpCount);
    commanderXferIds(xfer, m_helpUnits);
    if (version >= 2) {
        xfer.xferUnsignedInt(m_focusChangeFrame);
        xfer.xferInt(m_attackPhase);
        xfer.xferInt(m_attackTargetPlayer);
        xfer.xferCoord3D(m_gatherPosition);
        xfer.xferCoord3D(m_attackTargetPosition);
        xfer.xferObjectID(m_attackTargetId);
        xfer.xferUnsignedInt(m_attackPhaseStartFrame);
        xfer.xferReal(m_attackStartValue);
        xfer.xferUnsignedInt(m_attackReinforceFrame);
        xfer.xferUnsignedInt(m_nextAttackFrame);
        xfer.xferBool(m_attackGathered);
        xfer.xferInt(m_attackCount);
        commanderXferIds(xfer, m_attackUnits);
    }
    if (version >= 3) {
        xfer.xferInt(m_unitsOrdered);
        xfer.xferInt(m_upgradesOrdered);
    }
    if (version >= 4) {
        xfer.xferUnsignedInt(m_nextEconomyFrame);
        xfer.xferUnsignedInt(m_nextExpansionFrame);
        xfer.xferUnsignedInt(m_nextEconomyLogFrame);
        xfer.xferInt(m_economyOrders);
        xfer.xferInt(m_incomeOrderReserve);
        xfer.xferObjectID(m_captureUnitId);
        xfer.xferObjectID(m_captureTargetId);
        xfer.xferUnsignedInt(m_captureStartFrame);
        xfer.xferInt(m_captureCount);
    }
    if (version >= 5)
        m_planner.xfer(xfer);
    if (version >= 6) {
        xfer.xferReal(m_supplySampleStock);
        xfer.xferUnsignedInt(m_supplySampleFrame);
        xfer.xferReal(m_gatherRate);
        xfer.xferBool(m_hackerLeadActive);
    }
    if (version >= 7)
        xfer.xferUnsignedInt(m_attackTargetChangeFrame);
    if (version >= 8) {
        xfer.xferInt(m_raidState);
        xfer.xferObjectID(m_raidTransportId);
        commanderXferIds(xfer, m_raidRiders);
        xfer.xferObjectID(m_raidTargetObjectId);
        xfer.xferUnsignedInt(m_raidStateFrame);
        xfer.xferUnsignedInt(m_nextRaidFrame);
        xfer.xferUnsignedInt(m_raidTargetFrame);
        xfer.xferInt(m_raidRidersWanted);
        xfer.xferAsciiString(m_raidTransportTemplate);
        xfer.xferAsciiString(m_raidRiderTemplate);
        xfer.xferInt(m_raidCount);
    }
    if (version >= 9) {
        xfer.xferUnsignedInt(m_nextCombatFrame);
        xfer.xferUnsignedInt(m_nextScatterFrame);
        xfer.xferInt(m_combatFocusCount);
        xfer.xferInt(m_combatKiteCount);
        xfer.xferInt(m_combatScatterCount);
        xfer.xferUnsignedInt(m_nextCombatLogFrame);
    }
    if (version >= 10) {
        xfer.xferUnsignedInt(m_lastForecastFrame);
        xfer.xferInt(m_badForecastCount);
        xfer.xferReal(m_nextAttackMinValue);
        xfer.xferUnsignedInt(m_nextAttackMinValueUntil);
    }
    if (version >= 11) {
        auto count = static_cast<uint32_t>(m_sightings.size());
        xfer.xferUnsignedInt(count);
        if (loading) {
            // 29 bytes per sighting: id 4, owner 4, position 12, frame 4, value 4 and the bool 1.
            // The number has to change along with the fields transferred below, or the check no
            // longer fits the data.
            commanderCheckCount(xfer, count, 29);
            m_sightings.assign(count, Sighting{});
        }
        for (Sighting& sighting : m_sightings) {
            xfer.xferObjectID(sighting.id);
            xfer.xferInt(sighting.ownerIndex);
            xfer.xferCoord3D(sighting.position);
            xfer.xferUnsignedInt(sighting.frameSeen);
            xfer.xferReal(sighting.value);
            xfer.xferBool(sighting.isStructure);
        }
        // The index is not stored, since it follows from the list. It has to be rebuilt before the
        // next updateSightings(), which would otherwise add known objects a second time.
        if (loading)
            rebuildSightingIndex();
        xfer.xferObjectID(m_scoutId);
        xfer.xferCoord3D(m_scoutTarget);
        xfer.xferUnsignedInt(m_scoutOrderFrame);
        xfer.xferUnsignedInt(m_seenStartPositions);
    }
    if (version >= 12)
        xfer.xferUnsignedInt(m_rushSeenFrame);
    // The stamps are stored, not the flags: updateEnemyModel() derives the flags from them again
    // on the next step.
    if (version >= 13) {
        xfer.xferUnsignedInt(m_turtleSeenFrame);
        xfer.xferUnsignedInt(m_airSeenFrame);
        xfer.xferUnsignedInt(m_stealthSeenFrame);
    }
    if (version >= 14)
        xfer.xferUnsignedInt(m_superweaponWaitFrame);
    if (version >= 15) {
        xfer.xferInt(m_commanderPersonality);
        if (loading)
            setPersonality(m_commanderPersonality);
    }
    // The value has to be read although it is discarded, otherwise everything after it would be
    // read four bytes too early.
    if (version == 15 || version == 16) {
        int32_t dropped = 0; // a value only these versions stored
        xfer.xferInt(dropped);
    }
    if (version >= 16) {
        xfer.xferObjectID(m_lastAllyBeaconId);
        xfer.xferObjectID(m_followBeaconId);
        xfer.xferCoord3D(m_followBeaconPosition);
        xfer.xferUnsignedInt(m_followBeaconFrame);
        xfer.xferInt(m_followBeaconEnemy);
        xfer.xferObjectID(m_ownBeaconId);
        // This bool can tell just help from attack. Data of versions 16 to 18 therefore loads as
        // kind 1 or 0, while from version 19 the full number further down replaces it: a retreat
        // beacon, kind 2, is written as false here and as 2 there.
        bool helpBeacon = m_ownBeaconKind == 1;
        xfer.xferBool(helpBeacon);
        if (loading)
            m_ownBeaconKind = helpBeacon ? 1 : 0;
    }
    if (version >= 17) {
        // 16 bytes per site: 12 for the position and 4 for the frame.
        commanderXferCount(xfer, m_defenseSites, 16);
        for (DefenseSite& site : m_defenseSites) {
            xfer.xferCoord3D(site.position);
            xfer.xferUnsignedInt(site.orderFrame);
        }
    }
    if (version >= 18) {
        // A lower bound, as the name varies in length: 12 for the location and 4 for the frame
        // leave 1 byte for the name.
        commanderXferCount(xfer, m_buildOrders, 17);
        for (BuildOrder& order : m_buildOrders) {
            xfer.xferAsciiString(order.templateName);
            xfer.xferCoord3D(order.location);
            xfer.xferUnsignedInt(order.waitFrame);
        }
    }
    if (version >= 19) {
        xfer.xferInt(m_ownBeaconKind);
        // The kind later indexes the name and label arrays, so a value out of range ends the load
        // here instead of reading past them.
        if (loading && (m_ownBeaconKind < 0 || m_ownBeaconKind >= BEACON_KINDS))
            throw XFER_STATUS_BAD_VALUE;
        xfer.xferUnsignedInt(m_ownBeaconExpiry);
    }
    if (version >= 20) {
        xfer.xferReal(m_enemyAirShare);
        commanderXferIds(xfer, m_superweaponGuards);
    }
}
