/*
 * Runs the skirmish computer player: it chooses an enemy, fits its side's stock build list to the
 * real start position, spreads defences around the base and raises the listed buildings with
 * dozers. At map start newMap places the list and computes the base centre and radius, from which
 * the defence and mine positions are then measured. The chosen enemy is looked at again at
 * intervals through getAIEnemy and serves as a fallback direction when the map has no matching
 * waypoint path. Defence counters and angles live on between calls and in saved games, so each new
 * defence continues where the last one ended.
 */
#include "GameEngine/GameLogic/AI/AISkirmishPlayer.h"

#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/ScoreKeeper.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using LogicHelpers::kindOf;

// The defence search ends once the next angle lies beyond this (radians).
constexpr float DEFENSE_ANGLE_LIMIT = 1.0471976f;
// Placement checks of base defences: terrain restrictions and object overlap.
constexpr uint32_t PLACE_DEFENSE = BuildAssistant::TERRAIN_RESTRICTIONS | BuildAssistant::NO_OBJECT_OVERLAP; // 5
// The build list pass asks only about overlap with enemy objects, so terrain or the player's own
// units in the way don't rule an entry out at that stage.
constexpr uint32_t SKIRMISH_PLACE_ENEMY_FREE = BuildAssistant::NO_ENEMY_OBJECT_OVERLAP;
// Far enemies (no mobile unit or no prerequisite building) score this instead of a distance.
constexpr double FAR_ENEMY_SCORE = 5e11;
// Lies above FAR_ENEMY_SCORE, so that an enemy with only the far score can still be chosen when
// there is no better one.
constexpr double NO_CHOICE_SCORE = 1e12;
// This and the discount are added to squared distances. An enemy 1000 away scores 1,000,000; once
// another skirmish AI has the same target it scores 1,250,000, as if it stood about 1118 away.
constexpr double SHARED_ENEMY_SURCHARGE = 250000.0;
constexpr double MUTUAL_ENEMY_DISCOUNT = 625.0;

// Gives null for an empty name, without a factory or for an unknown template, so callers need just
// one test.
const ThingTemplate* skirmishTemplateNamed(const AsciiString& name)
{
    return (TheThingFactory != nullptr && !name.isEmpty()) ? TheThingFactory->findTemplateByName(name) : nullptr;
}

GamePlayerList* skirmishPlayerList()
{
    // The cast gives null both when there is no list and when the list is of another type, so each
    // caller must test the result.
    return dynamic_cast<GamePlayerList*>(ThePlayerList);
}

// A player that can still fight: a living mobile unit and a prerequisite building or command centre.
bool skirmishCanStillFight(const GamePlayer& player)
{
    // Both halves are required: buildings without mobile units don't count as able to fight, nor
    // do mobile units without one of the buildings.
    if (!player.hasAnyNonStructureUnits())
        return false;
    KindOfMaskType commandCenter;
    commandCenter.set(kindOf("COMMANDCENTER"));
    return player.hasAnyPrerequisiteObject() || player.hasAnyBuildings(commandCenter);
}

// The index of the first human player of the list; -1 without one.
int32_t skirmishFirstHumanIndex()
{
    const GamePlayerList* players = skirmishPlayerList();
    if (players == nullptr)
        return -1;
    for (int32_t i = 0; i < players->getPlayerCount(); ++i) {
        const Player* player = players->getNthPlayer(i);
        if (player != nullptr && player->getPlayerType() == PLAYER_HUMAN && player != players->getNeutralPlayer())
            return i;
    }
    return -1;
}

} // namespace

AISkirmishPlayer::AISkirmishPlayer(int32_t ownerIndex, int32_t kind, int32_t personality, int32_t difficulty,
                                   GamePlayer* owner)
    : AIPlayer(ownerIndex, true, kind, personality, difficulty, owner)
{
    m_lastStructureFrame = frameNow();
    if (owner != nullptr)
        owner->setCanBuildUnits(true);
}

// --- Enemy choice -----------------------------------------------------------------------------------

Player* AISkirmishPlayer::getAIEnemy()
{
    const uint32_t now = frameNow();
    if (now >= m_nextEnemyChoiceFrame) {
        // The next frame must be set before choosing. chooseEnemy asks other skirmish AIs for
        // their enemies through this same method, and they may ask back; with the time already
        // moved on, the inner call returns the stored enemy instead of recursing without end.
        m_nextEnemyChoiceFrame = now + ENEMY_CHOICE_FRAMES;
        chooseEnemy();
    }
    return m_currentEnemy;
}

// Scores every hostile player and takes the lowest score. An enemy that can still fight is kept,
// so the target does not jump around as scores change. If nobody qualifies, the old enemy stays in
// place.
void AISkirmishPlayer::chooseEnemy()
{
    GamePlayerList* players = skirmishPlayerList();
    if (players == nullptr || m_player == nullptr)
        return;
    if (const auto* current = gamePlayerOf(m_currentEnemy); current != nullptr && skirmishCanStillFight(*current))
        return;
    double best = NO_CHOICE_SCORE;
    Player* choice = nullptr;
    for (int32_t i = 0; i < players->getPlayerCount(); ++i) {
        auto* candidate = gamePlayerOf(players->getNthPlayer(i));
        if (candidate == nullptr || candidate == m_player || candidate->getDefaultTeam() == nullptr)
            continue;
        if (m_player->relationWithTeam(candidate->getDefaultTeam()) != ENEMIES || !candidate->hasAnyUnits())
            continue;
        // Starts from the far score and replaces it with a distance only for players that can
        // still fight. A crippled player is thus normally chosen only when no able one is left.
        double d = FAR_ENEMY_SCORE;
        if (skirmishCanStillFight(*candidate)) {
            const Coord3D centre = structureCentre(i);
            const double dx = static_cast<double>(centre.x - m_baseCenter.x);
            const double dy = static_cast<double>(centre.y - m_baseCenter.y);
            // The distance stays squared, since only the order of the scores counts, and it is
            // rounded to float precision before the adjustments are made in double.
            d = static_cast<double>(static_cast<float>(dx * dx + dy * dy));
        }
        // Looks at whom the other skirmish AIs are after. Each one already hunting this candidate
        // adds the surcharge, which spreads the AIs over different enemies. The discount stops at
        // 0, so a score is never negative. Asking an AI may make it choose its own enemy first.
        for (int32_t j = 0; j < players->getPlayerCount(); ++j) {
            auto* other = gamePlayerOf(players->getNthPlayer(j));
            if (other == nullptr || other == m_player || other->getComputerOpponent() == nullptr ||
                !other->getComputerOpponent()->isSkirmishAI())
                continue;
            const Player* theirs = other->getComputerOpponent()->getAIEnemy();
            if (theirs == candidate)
                d += SHARED_ENEMY_SURCHARGE;
            else if (theirs == m_player)
                d = d > MUTUAL_ENEMY_DISCOUNT ? d - MUTUAL_ENEMY_DISCOUNT : 0.0;
        }
        if (d < best) {
            best = d;
            choice = candidate;
        }
    }
    if (choice != nullptr && choice != m_currentEnemy) {
        m_currentEnemy = choice;
        debugMessage(
            {m_player->getPlayerName().str(), " acquiring target enemy player: ", choice->getPlayerName().str()});
    }
}

// Falls back in steps: the chosen enemy, then the first human player, then the player count, which
// is one past the last valid index. It reads the stored enemy and does not trigger a new choice.
int32_t AISkirmishPlayer::enemyPlayerIndex() const
{
    const GamePlayerList* players = skirmishPlayerList();
    const int32_t count = players != nullptr ? players->getPlayerCount() : 0;
    if (m_currentEnemy != nullptr)
        return m_currentEnemy->getPlayerIndex();
    const int32_t human = skirmishFirstHumanIndex();
    return human >= 0 ? human : count;
}

// --- Map start --------------------------------------------------------------------------------------

void AISkirmishPlayer::newMap()
{
    if (!plays() || TheGameLogic == nullptr || TheAI == nullptr)
        return;
    const AISideBuildList* list = TheAI->getAiData().findBuildList(m_player->getSide());
    if (list != nullptr) {
        // The side's list belongs to the shared AI data, and adjustBuildList overwrites locations
        // and flags, so it works on a duplicate. Without the copy, two players of the same side
        // would move each other's entries.
        BuildListInfo* copy = list->buildList != nullptr ? list->buildList->duplicate() : nullptr;
        adjustBuildList(copy);
        m_player->setBuildList(copy);
        computeBaseCenter(m_baseCenter, m_baseRadius);
    }
    // Must come after the adjustment, which marks the command centre as initially built. A side
    // without a stock list goes on with the build list the player already has.
    buildInitialEntries(m_player->getBuildList());
}

// Takes the command centre standing on the map as the anchor, removes it, and turns and shifts the
// whole list so that the list's own command centre lands on that spot. If the player has no
// command centre on the map, the list is left untouched.
void AISkirmishPlayer::adjustBuildList(BuildListInfo* list)
{
    if (TheGameLogic == nullptr || m_player == nullptr)
        return;
    static const KindOfType commandCenterKind = kindOf("COMMANDCENTER");
    Object* centre = nullptr;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object->getControllingPlayer() == m_player && object->hasKindOf(commandCenterKind)) {
            centre = object;
            break;
        }
    if (centre == nullptr)
        return;
    // The position is copied now because the centre is destroyed a few lines further on.
    const float x0 = centre->getPosition()->x;
    const float y0 = centre->getPosition()->y;
    // The list supplies its own command centre, so the placed one is taken out of the score and
    // out of the pathfinder's obstacles while the object still exists.
    m_player->getScoreKeeper().removeObjectBuilt(*centre);
    if (TheAI != nullptr && TheAI->getPathfinder() != nullptr)
        TheAI->getPathfinder()->updateObstacleForObject(*centre, false);
    TheGameLogic->destroyObject(centre);

    float px = 0.0f;
    float py = 0.0f;
    // Finds the pivot of the list. Each command centre entry is marked as initially built, and
    // with several of them the last one supplies the pivot.
    for (BuildListInfo* entry = list; entry != nullptr; entry = entry->getNext()) {
        const ThingTemplate* thing = skirmishTemplateNamed(entry->templateName);
        if (thing != nullptr && thing->isKindOf(commandCenterKind)) {
            entry->isInitiallyBuilt = true;
            px = entry->location.x;
            py = entry->location.y;
        }
    }

    Region3D extent{};
    if (TheTerrainLogic != nullptr)
        TheTerrainLogic->getExtent(extent);
    const float w = extent.hi.x - extent.lo.x;
    const float h = extent.hi.y - extent.lo.y;
    // Divides the map into a three by three grid, numbered from 0 at the low corner along x and
    // then along y. On a map from 0 to 900 both ways, a start at (700, 100) passes both x thirds
    // and no y third, which gives region 2; (450, 450) gives 4, the middle.
    const int32_t region = (x0 > extent.lo.x + w / 3.0f ? 1 : 0) + (x0 > extent.lo.x + 2.0f * w / 3.0f ? 1 : 0) +
                           3 * ((y0 > extent.lo.y + h / 3.0f ? 1 : 0) + (y0 > extent.lo.y + 2.0f * h / 3.0f ? 1 : 0));
    float angle = 0.0f;
    // Turns the base according to its region. Regions 0 and 4 take the default and add no turn.
    if (TheAI != nullptr && TheAI->getAiData().rotateSkirmishBases) {
        switch (region) {
        case 1: angle = PI / 4.0f; break;
        case 2: angle = PI / 2.0f; break;
        case 3: angle = -PI / 4.0f; break;
        case 5: angle = 3.0f * PI / 4.0f; break;
        case 6: angle = -PI / 2.0f; break;
        case 7: angle = -3.0f * PI / 4.0f; break;
        case 8: angle = PI; break;
        default: break;
        }
    }
    // This eighth-turn multiple of 135 degrees is added in every case, even with base rotation
    // switched off. In region 0 an entry 100 along x from the pivot therefore ends up about 70.7
    // lower in x and 70.7 higher in y than the anchor.
    angle += 3.0f * PI / 4.0f;
    const float c = GameMath::cos(angle);
    const float s = GameMath::sin(angle);
    for (BuildListInfo* entry = list; entry != nullptr; entry = entry->getNext()) {
        if (skirmishTemplateNamed(entry->templateName) == nullptr)
            continue;
        // Both offsets are taken before either coordinate is written, because the new y needs the
        // old x. The pivot entry has offsets of 0 and lands exactly on the anchor.
        const float dx = entry->location.x - px;
        const float dy = entry->location.y - py;
        entry->location.x = x0 + dx * c - dy * s;
        entry->location.y = y0 + dy * c + dx * s;
    }
}

// --- Base defences and specific buildings -----------------------------------------------------------

void AISkirmishPlayer::buildAIBaseDefense(bool flank)
{
    if (m_player == nullptr || TheAI == nullptr)
        return;
    const AISideInfo* info = TheAI->getAiData().findSideInfo(m_player->getSide());
    if (info != nullptr)
        buildAIBaseDefenseStructure(info->baseDefenseStructure1, flank);
}

// Finds the point nearest the base on the waypoint path named for this player's start. On failure
// the target keeps its old value, so callers must check the result.
bool AISkirmishPlayer::pathTarget(const char* label, Coord3D& target) const
{
    if (TheTerrainLogic == nullptr || m_player == nullptr)
        return false;
    char name[64];
    // Start indices count from 0 and path names from 1: label Flank with start index 0 looks for
    // Flank1.
    std::snprintf(name, sizeof(name), "%s%d", label, m_player->getMultiplayerStartIndex() + 1);
    const Waypoint* waypoint = TheTerrainLogic->getClosestWaypointOnPath(m_baseCenter, AsciiString(name));
    if (waypoint == nullptr)
        return false;
    target = *waypoint->getLocation();
    return true;
}

// Looks for a free place on a circle around the base, going outwards from the direction of the
// target by turns on either side. The place found is only put on the priority build list;
// construction comes later. Angles and counters are members, so the next call goes on from the
// last place tried.
void AISkirmishPlayer::buildAIBaseDefenseStructure(const AsciiString& name, bool flank)
{
    const ThingTemplate* thing = findThing(name);
    if (thing == nullptr || m_player == nullptr)
        return;
    // Each try moves one angle by a finite positive step; a step that is not (zero radius, zero,
    // negative or NaN distance) would try the same place for ever, so the call ends at once, and
    // no call tries more than MAX_DEFENSE_TRIES places.
    for (int32_t tries = 0; tries < MAX_DEFENSE_TRIES; ++tries) {
        // For flank defences the low bit of the count picks the path and the next bit the side.
        // Counts 0 to 3 give Backdoor positive, Flank positive, Backdoor negative and Flank
        // negative, and then the cycle starts again.
        const char* label = !flank ? "Center" : ((m_flankDefenseCount & 1) != 0 ? "Flank" : "Backdoor");
        Coord3D target{};
        if (!pathTarget(label, target)) {
            // A flank defence makes no sense without its path and is given up. A centre defence
            // faces the enemy's buildings instead, or the map origin when there is no enemy index.
            if (flank)
                return;
            const int32_t enemy =
                m_currentEnemy != nullptr ? m_currentEnemy->getPlayerIndex() : skirmishFirstHumanIndex();
            target = enemy >= 0 ? structureCentre(enemy) : Coord3D{};
        }
        const Coord3D direction = planeDirection(m_baseCenter, target);
        static const TAiDataValues defaults;
        const TAiDataValues& data = TheAI != nullptr ? TheAI->getAiData() : defaults;
        const float g = data.skirmishBaseDefenseExtraDistance + m_baseRadius;
        // Comes to four bounding radii divided by the circle's radius, the angle for an arc of two
        // building widths. A radius of 20 on a circle of 200 gives 0.4 radians.
        const float step =
            4.0f * thing->getTemplateGeometryInfo().getBoundingCircleRadius() / (2.0f * PI * g) * 2.0f * PI;
        if (!(std::isfinite(step) && step > 0.0f))
            return;
        float angle = 0.0f;
        // Even counts take the positive side and odd counts the negative. The positive angle is
        // used before it is moved on, the negative one after, so 0 is tried only once. With a step
        // of 0.4 the order is 0, -0.4, 0.4, -0.8, 0.8, -1.2, and then 1.2 ends the search.
        if (!flank) {
            if ((m_centerDefenseCount & 1) != 0) {
                m_centerAngleNegative -= step;
                angle = m_centerAngleNegative;
            } else {
                angle = m_centerAnglePositive;
                m_centerAnglePositive += step;
            }
        } else {
            float& positive = (m_flankDefenseCount & 1) != 0 ? m_flankAnglePositive : m_backdoorAnglePositive;
            float& negative = (m_flankDefenseCount & 1) != 0 ? m_flankAngleNegative : m_backdoorAngleNegative;
            if ((m_flankDefenseCount & 2) != 0) {
                negative -= step;
                angle = negative;
            } else {
                angle = positive;
                positive += step;
            }
        }
        // Returns without raising the count, so the next call comes back to this same side, where
        // the stored angle is larger still, and ends here as well.
        if (angle > DEFENSE_ANGLE_LIMIT)
            return;
        const float c = GameMath::cos(angle);
        const float s = GameMath::sin(angle);
        // Turns the unit direction by the angle and scales it to the circle. Angle 0 lies straight
        // between the base and the target.
        const Coord3D position{m_baseCenter.x + g * (direction.x * c - direction.y * s),
                               m_baseCenter.y + g * (direction.y * c + direction.x * s), m_baseCenter.z};
        const float placeAngle = thing->getPlacementViewAngle();
        const bool legal =
            checkPlacement(position, thing, placeAngle, PLACE_DEFENSE, nullptr) == BuildAssistant::LBC_OK;
        // Counts refused places too. Otherwise the loop would stay on one side instead of
        // alternating.
        ++(flank ? m_flankDefenseCount : m_centerDefenseCount);
        if (legal) {
            m_player->addToPriorityBuildList(name, position, placeAngle);
            return;
        }
    }
}

// Marks one entry of that name as urgent, the first that neither stands nor is already marked.
// Calling it again therefore queues the next copy in the list, if there is one.
void AISkirmishPlayer::buildSpecificAIBuilding(const AsciiString& name)
{
    if (m_player == nullptr)
        return;
    bool matched = false;
    for (BuildListInfo* entry = m_player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        if (entry->templateName != name || findThing(entry->templateName) == nullptr)
            continue;
        matched = true;
        if (findObject(entry->objectID) != nullptr || entry->priorityBuild)
            continue;
        entry->priorityBuild = true;
        // Clears the wait, so that the marked entry does not have to sit out the structure timer.
        m_structureTimer = 0;
        debugMessage({"Queueing building '", name.str(), "' for construction."});
        return;
    }
    if (matched)
        debugMessage({"Warning - all instances of building '", name.str(),
                      "' are already built or queued for build, not queueing."});
    else
        debugMessage({"Error - could not find building '", name.str(), "' in the building template list."});
}

// --- Steps ------------------------------------------------------------------------------------------

void AISkirmishPlayer::processBaseBuilding()
{
    // Goes through the build list once, tending unfinished buildings on the way and noting two
    // candidates, the general choice and a power plant. At most one new building is started per
    // call.
    if (!m_structureBuildReady || TheGameLogic == nullptr)
        return;
    static const KindOfType powerKind = kindOf("FS_POWER");
    static const KindOfType cashKind = kindOf("CASH_GENERATOR");
    const uint32_t now = frameNow();
    const bool powerSufficient = m_player->hasSufficientPower();
    bool powerPlantUnderConstruction = false;
    BuildListInfo* chosen = nullptr;
    BuildListInfo* power = nullptr;
    // Buildings that also generate cash are not treated as power plants, although they carry the
    // power kind.
    const auto isPowerPlant = [&](const ThingTemplate* thing) {
        return thing->isKindOf(powerKind) && !thing->isKindOf(cashKind);
    };
    const auto hasRebuilds = [](const BuildListInfo& entry) {
        return entry.numRebuilds > 0;
    }; // 0xFFFFFFFF: without limit
    for (BuildListInfo* entry = m_player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        const ThingTemplate* thing = findThing(entry->templateName);
        if (thing == nullptr)
            continue;
        if (Object* standing = checkEntryObject(*entry, now)) {
            if (standing->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION)) {
                if (isPowerPlant(standing->getTemplate()))
                    powerPlantUnderConstruction = true;
                Object* builder = findObject(standing->getBuilderID());
                // The builder is kept only if it still exists, still belongs to this player and is
                // not unmanned. A captured or abandoned dozer would otherwise hold up the site.
                if (builder != nullptr && builder->getControllingPlayer() == m_player &&
                    !builder->isDisabledByType(DISABLED_UNMANNED)) {
                    resumeConstruction(builder, *standing);
                } else {
                    // The old builder is detached before a replacement is sought, and a new dozer
                    // is queued as well, in case no other one can take over.
                    standing->setBuilder(nullptr);
                    queueDozer();
                    resumeConstruction(findDozer(*standing->getPosition()), *standing);
                }
            }
        }
        if (isWaitingForRebuild(*entry, now))
            continue;
        if (findObject(entry->objectID) != nullptr)
            continue;
        // A superweapon limit of 0 switches this check off.
        if (TheGameLogic->getSuperweaponLimit() > 0 && !m_player->canBuildMoreOfType(thing))
            continue;
        if (checkPlacement(entry->location, thing, entry->angle, SKIRMISH_PLACE_ENEMY_FREE, nullptr) !=
            BuildAssistant::LBC_OK)
            continue;
        // A priority entry displaces an automatic one picked earlier in the list, but not another
        // priority entry, so among those the list order decides.
        if (entry->priorityBuild && hasRebuilds(*entry) && m_player->canBuild(thing) &&
            (chosen == nullptr || !chosen->priorityBuild))
            chosen = entry;
        // Keeps the first suitable plant. While power is short, even a plant not marked for
        // automatic building qualifies.
        if (power == nullptr && isPowerPlant(thing) && (!powerSufficient || entry->automaticallyBuild))
            power = entry;
        if (entry->automaticallyBuild) {
            Object* dozer = findDozer(entry->location);
            // A missing dozer passes the entry over. This branch orders a new one only when power
            // is short.
            if (dozer == nullptr) {
                if (!powerSufficient)
                    queueDozer();
            } else if (TheBuildAssistant != nullptr && hasRebuilds(*entry)) {
                // An automatic entry is taken only when nothing has been chosen yet and a dozer
                // could make it now.
                if (TheBuildAssistant->canMakeUnit(dozer, thing) != BuildAssistant::CANMAKE_OK)
                    debugMessage({thing->getName().str(), " - Dozer unable to build - money or technology missing."});
                else if (chosen == nullptr)
                    chosen = entry;
            }
        }
    }
    BuildListInfo* choice = chosen;
    // A needed power plant goes ahead of everything, priority entries included, unless one is
    // already being built. If the chosen entry is of the same type, it stays, since it brings the
    // power anyway.
    if (power != nullptr && !powerPlantUnderConstruction) {
        const ThingTemplate* powerThing = findThing(power->templateName);
        const ThingTemplate* chosenThing = chosen != nullptr ? findThing(chosen->templateName) : nullptr;
        if (chosenThing == nullptr || !powerThing->isSameTypeAs(chosenThing))
            choice = power;
    }
    if (choice == nullptr)
        return;
    Object* started = buildStructureWithDozer(findThing(choice->templateName), *choice);
    // Only a building that was really begun is noted.
    if (started != nullptr)
        noteStructureStarted(*choice, *started);
}

// --- Bridges and superweapons -----------------------------------------------------------------------

bool AISkirmishPlayer::checkBridges(Object* unit, const Waypoint* path)
{
    auto* grid = TheAI != nullptr ? dynamic_cast<GridPathfinder*>(TheAI->getPathfinder()) : nullptr;
    const AIUpdate* ai = unit != nullptr ? aiUpdateOf(unit) : nullptr;
    if (grid == nullptr || ai == nullptr)
        return false;
    const PathfindMover mover = PathfindMover::of(ai->getLocomotorSet());
    // The path's waypoints along their first links; a path that loops back ends at its start again.
    int32_t steps = 0;
    // The cap on steps also ends paths that loop without coming back through their first waypoint,
    // which the test for the start would miss.
    for (const Waypoint* waypoint = path; waypoint != nullptr && steps < MAX_BRIDGE_CHECK_WAYPOINTS;
         waypoint = waypoint->getLink(0), ++steps) {
        if (steps > 0 && waypoint == path)
            break;
        // Every waypoint is tested from where the unit stands now, not from the waypoint before
        // it.
        if (grid->isGoalReachable(mover, *unit->getPosition(), *waypoint->getLocation()))
            continue;
        ObjectID bridge = INVALID_ID;
        // A waypoint can be out of reach for other reasons than a bridge; the walk then simply
        // goes on to the next one.
        if (grid->findBrokenBridge(mover, *unit->getPosition(), *waypoint->getLocation(), &bridge)) {
            repairStructure(bridge);
            return true;
        }
    }
    return false;
}

// Handles the two cluster mine powers itself and leaves all others to the base class. Mines go to
// the edge of the player's own base, on the side an attack would come from, so the enemy index and
// weapon radius passed in play no part.
bool AISkirmishPlayer::computeSuperweaponTarget(const SpecialPowerTemplate* power, Coord3D* position,
                                                int32_t enemyIndex, float weaponRadius)
{
    if (power != nullptr && position != nullptr) {
        const int32_t type = power->getSpecialPowerType();
        // The type is checked against the table's bounds before it is used as an index.
        const char* name = type >= 0 && type < SPECIALPOWER_COUNT ? SpecialPowerTypeNames[type] : "";
        if (std::strcmp(name, "SPECIAL_CLUSTER_MINES") == 0 || std::strcmp(name, "NUKE_SPECIAL_CLUSTER_MINES") == 0) {
            const int32_t pick = getLogicRandomInt(0, 2, __FILE__, __LINE__);
            const char* label = pick == 1 ? "Flank" : (pick == 2 ? "Backdoor" : "Center");
            Coord3D target{};
            // Without a matching path the direction comes from this player's own enemy choice with
            // its fallbacks.
            if (!pathTarget(label, target))
                target = structureCentre(enemyPlayerIndex());
            const Coord3D direction = planeDirection(m_baseCenter, target);
            // Goes one base radius from the centre towards the target. Centre (500, 500), radius
            // 200 and direction (0.6, 0.8) give (620, 660).
            position->x = m_baseCenter.x + m_baseRadius * direction.x;
            position->y = m_baseCenter.y + m_baseRadius * direction.y;
            position->z =
                TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(position->x, position->y) : 0.0f;
            return true;
        }
    }
    return AIPlayer::computeSuperweaponTarget(power, position, enemyIndex, weaponRadius);
}

// --- Save -------------------------------------------------------------------------------------------

void AISkirmishPlayer::xfer(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 2;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    AIPlayer::xfer(xfer);
    xfer.xferInt(m_centerDefenseCount);
    xfer.xferInt(m_flankDefenseCount);
    xfer.xferReal(m_centerAnglePositive);
    xfer.xferReal(m_centerAngleNegative);
    xfer.xferReal(m_flankAnglePositive);
    xfer.xferReal(m_flankAngleNegative);
    xfer.xferReal(m_backdoorAnglePositive);
    xfer.xferReal(m_backdoorAngleNegative);
    // Version 1 data ends here. The enemy is cleared and the choice frame set to 0, so the next
    // getAIEnemy call chooses afresh.
    if (version < 2) {
        if (xfer.mode() == XFER_MODE_LOAD) {
            m_currentEnemy = nullptr;
            m_nextEnemyChoiceFrame = 0;
        }
        return;
    }
    const GamePlayerList* players = skirmishPlayerList();
    const int32_t count = players != nullptr ? players->getPlayerCount() : 0;
    // A pointer means nothing in a later session, so the enemy is stored as a player index, with
    // -1 for none.
    int32_t enemy = m_currentEnemy != nullptr ? m_currentEnemy->getPlayerIndex() : -1;
    xfer.xferInt(enemy);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // Checked before the lookup. Without a player list the count is 0, so any index from 0 up
        // throws here and the null list is never used.
        if (enemy < -1 || enemy >= count)
            throw XFER_STATUS_BAD_VALUE;
        m_currentEnemy = enemy >= 0 ? players->getNthPlayer(enemy) : nullptr;
    }
    xfer.xferUnsignedInt(m_nextEnemyChoiceFrame);
}
