/*
 * Turns logic state into keyword lines for the diagnostic log and keeps the small per-object
 * memory those lines need. A statistics pass walks the objects once, files them under their
 * owner's index, spots units that have stayed put and then prints a line per listed side. The
 * loss, order and path failure writers handle single events and check their own conditions first.
 * Three tables indexed by object id link the calls: blockers are recorded as they are met and read
 * back for a stuck line, and path failures are remembered to space them out. A player's game slot
 * is found through the player's name.
 */
#include "GameEngine/GameLogic/AI/AIEventLog.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/ScoreKeeper.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

using LogicHelpers::kindOf;

// Bounds both the rows of the tally table and the indices asked of the score keeper. An object
// whose owner has an index outside 0 to 15 is left out of the tallies.
constexpr int32_t EVENT_LOG_PLAYERS = 16;
// Columns of one player's tally row. TALLY_COUNT sizes the row, so it has to stay last.
enum EventLogTally {
    TALLY_UNITS,
    TALLY_ARMY_VALUE,
    TALLY_IDLE,
    TALLY_WORKERS,
    TALLY_STRUCTURES,
    TALLY_STUCK,
    TALLY_COUNT
};

// The diagnostic log's file is named (-crcLog) and the global data exists.
bool eventLogFileNamed()
{
    const GlobalData* data = TheWritableGlobalData;
    return data != nullptr && !data->diagnosticLogFile.empty();
}

bool eventLogStatisticsOn()
{
    // The first test also proves that the global data exists, so the order matters: the interval
    // is read through the same pointer.
    return eventLogFileNamed() && TheWritableGlobalData->aiStatsInterval > 0;
}

GamePlayerList* eventLogPlayerList()
{
    // Null both when there is no list and when the list is of another type, so callers need one
    // test for either case.
    return dynamic_cast<GamePlayerList*>(ThePlayerList);
}

const char* eventLogTemplateName(const Object& object)
{
    const ThingTemplate* thing = object.getTemplate();
    return thing != nullptr ? thing->getName().str() : "";
}

// The name is the link from player to slot: "player3" leads to slot 3. Null for a name that is no
// slot name and when no game info exists; artValue and teamValue turn that into -1.
const GameSlot* eventLogSlotOf(const Player& player)
{
    const int32_t slot = AIEventLog::slotIndexFromName(player.getPlayerName());
    if (slot < 0 || TheGameInfo == nullptr)
        return nullptr;
    return TheGameInfo->slotAt(slot);
}

// Goes from the player to its computer opponent to that opponent's current enemy and gives -1 as
// soon as one link is missing.
int32_t eventLogEnemyIndex(const Player& player)
{
    const auto* game = gamePlayerOf(&player);
    const AIPlayer* opponent = game != nullptr ? game->getComputerOpponent() : nullptr;
    const Player* enemy = opponent != nullptr ? opponent->getCurrentAIEnemy() : nullptr;
    return enemy != nullptr ? enemy->getPlayerIndex() : -1;
}

// Within 1200 of the base centre of the player's computer opponent.
bool eventLogIsInBaseOf(const Player* player, const Object& object)
{
    const auto* game = gamePlayerOf(player);
    const AIPlayer* opponent = game != nullptr ? game->getComputerOpponent() : nullptr;
    Coord3D centre{};
    // Without a computer opponent or a known base centre there is no base to be in. Returning here
    // keeps the zeroed centre from being taken for a real place.
    if (opponent == nullptr || !opponent->getBaseCenter(&centre))
        return false;
    const float dx = object.getPosition()->x - centre.x;
    const float dy = object.getPosition()->y - centre.y;
    // Compares squares (1200 * 1200), which saves the root. Height is left out. A point 720 and
    // 960 away along the axes gives exactly 1440000 and still counts as inside.
    return dx * dx + dy * dy <= 1440000.0f;
}

// Cuts toward zero, so 12.9 prints as 12 and -12.9 as -12. The value must fit into 32 bits, since
// the conversion is undefined beyond that.
int32_t eventLogTruncated(float value)
{
    return static_cast<int32_t>(value);
}

} // namespace

// Empty is the state the other methods test for before they size a table, so the next tracked id
// starts again with default records.
void AIEventLog::clear()
{
    m_stuck = {};
    m_blocks = {};
    m_lastPathFailure = {};
}

// The range test has to come before the index. A slot that was never filled holds id 0 and is not
// reported, so it gives false for id 0 too.
bool AIEventLog::isStuckReported(ObjectID id) const
{
    return id < MAX_TRACKED_ID && !m_stuck.empty() && m_stuck[id].id == id && m_stuck[id].reported;
}

int32_t AIEventLog::slotIndexFromName(const AsciiString& name)
{
    const char* text = name.str();
    const std::size_t length = std::strlen(text);
    // Seven characters are the prefix and at least one digit, so a bare "player" is refused here.
    if (length < 7 || std::strncmp(text, "player", 6) != 0)
        return -1;
    int64_t number = 0;
    for (std::size_t i = 6; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        number = number * 10 + (text[i] - '0');
        // Leaving at the first value of 8 or more also keeps a long row of digits from
        // overflowing. "player12" reaches 1, then 12, and gives -1; "player07" reaches 0, then 7,
        // and gives 7.
        if (number >= 8)
            return -1;
    }
    return static_cast<int32_t>(number);
}

int32_t AIEventLog::artValue(const Player& player)
{
    const GameSlot* slot = eventLogSlotOf(player);
    return slot != nullptr && slot->isComputer() ? slot->getComputerKind() : -1;
}

int32_t AIEventLog::teamValue(const Player& player)
{
    const GameSlot* slot = eventLogSlotOf(player);
    return slot != nullptr ? slot->getTeam() : -1;
}

// The side is compared without regard to case. writeVictoryLine uses the same test, so a winner
// that is not listed here is missing from the KISIEG line as well.
bool AIEventLog::isListed(const Player& player)
{
    const GamePlayerList* players = eventLogPlayerList();
    const auto* game = gamePlayerOf(&player);
    if (game == nullptr || (players != nullptr && players->getNeutralPlayer() == &player))
        return false;
    if (game->getPlayerTemplate() == nullptr || game->isObserver())
        return false;
    return strcasecmp(game->getSide().str(), "Civilian") != 0;
}

// --- Statistics -------------------------------------------------------------------------------------

void AIEventLog::writeAiStatistics(uint32_t frame)
{
    GamePlayerList* players = eventLogPlayerList();
    // Asks for the file name but not for the statistics interval, so writeVictoryLine gets its
    // last pass even when the interval is 0.
    if (!eventLogFileNamed() || players == nullptr || TheGameLogic == nullptr)
        return;
    // Static, so the kind names are looked up in the first pass that gets here and not again per
    // object.
    static const KindOfType structure = kindOf("STRUCTURE");
    static const KindOfType dozer = kindOf("DOZER");
    static const KindOfType harvester = kindOf("HARVESTER");
    static const KindOfType infantry = kindOf("INFANTRY");
    static const KindOfType vehicle = kindOf("VEHICLE");
    static const KindOfType drone = kindOf("DRONE");
    static const KindOfType ignored = kindOf("IGNORED_IN_GUI");
    static const KindOfType projectile = kindOf("PROJECTILE");
    std::array<std::array<int32_t, TALLY_COUNT>, EVENT_LOG_PLAYERS> tallies{};
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        const Player* owner = object->getControllingPlayer();
        if (object->isEffectivelyDead() || owner == nullptr)
            continue;
        const int32_t index = owner->getPlayerIndex();
        if (index < 0 || index >= EVENT_LOG_PLAYERS)
            continue;
        auto& tally = tallies[static_cast<std::size_t>(index)];
        // The order of the tests puts an object into one group at most: structure, then worker,
        // then unit. A dozer that is also a vehicle counts as a worker and adds nothing to the
        // army value.
        if (object->hasKindOf(structure)) {
            ++tally[TALLY_STRUCTURES];
            continue;
        }
        if (object->hasKindOf(dozer) || object->hasKindOf(harvester)) {
            ++tally[TALLY_WORKERS];
            continue;
        }
        if (!(object->hasKindOf(infantry) || object->hasKindOf(vehicle)) || object->hasKindOf(drone) ||
            object->hasKindOf(ignored) || object->hasKindOf(projectile))
            continue;
        ++tally[TALLY_UNITS];
        const ThingTemplate* type = object->resolvedTemplate();
        tally[TALLY_ARMY_VALUE] += type != nullptr ? type->getBuildCost() : 0;
        const AIUpdate* ai = aiUpdateOf(object);
        // A unit without an AI has already been counted with its value, but it can be neither idle
        // nor stuck.
        if (ai == nullptr)
            continue;
        if (ai->isIdle())
            ++tally[TALLY_IDLE];
        const ObjectID id = object->getID();
        // Ids beyond the table still count as units and as idle; they just take no part in the
        // stuck test.
        if (id >= MAX_TRACKED_ID)
            continue;
        if (m_stuck.empty())
            m_stuck.resize(MAX_TRACKED_ID);
        // A reference into the table, so the changes below last until the next pass.
        StuckRecord& record = m_stuck[id];
        const Coord3D& at = *object->getPosition();
        const float dx = at.x - record.x;
        const float dy = at.y - record.y;
        // 9 is 3 units squared, measured from where the episode began and not from the last pass,
        // so slow creeping ends an episode too. An offset of (2, 2) gives 8 and goes on; (3, 0)
        // gives 9 and ends it. The id must match because an untouched record holds position 0, 0
        // of no object. Waiting for a path is not being stuck.
        if (record.id == id && ai->isBusyOrMoving() && !ai->isWaitingForPath() && dx * dx + dy * dy < 9.0f) {
            // A unit anchored at frame 1000 is not yet stuck in a pass at 1200 but is in one at
            // 1300. It then enters the tally in each further pass of the episode, while the line
            // is written once.
            if (frame - record.frame >= STUCK_FRAMES) {
                ++tally[TALLY_STUCK];
                if (!record.reported) {
                    record.reported = true;
                    writeStuckLine(frame, *object, record);
                }
            }
            // Leaves the record untouched, so the start frame and position of the episode stand.
            continue;
        }
        // The unit moved, is not trying to, waits for a path or is new to the table: a new episode
        // starts here and may be reported again.
        record = StuckRecord{id, at.x, at.y, frame, false};
    }
    for (int32_t i = 0; i < players->getPlayerCount(); ++i) {
        const Player* player = players->getNthPlayer(i);
        // Tallies were filed under the player's index and are read here by list position, so the
        // two have to agree. The minimum keeps a longer list inside the table.
        if (player != nullptr && isListed(*player))
            writeStatisticsLine(frame, *player,
                                tallies[static_cast<std::size_t>(std::min(i, EVENT_LOG_PLAYERS - 1))].data());
    }
}

void AIEventLog::writeStuckLine(uint32_t frame, const Object& unit, const StuckRecord& record) const
{
    const AIUpdate* ai = aiUpdateOf(&unit);
    const Player* owner = unit.getControllingPlayer();
    const StateMachine* machine = ai != nullptr ? ai->getStateMachine() : nullptr;
    const Coord3D goal = machine != nullptr ? *machine->getGoalPosition() : Coord3D{};
    const Coord3D& at = *unit.getPosition();
    const float gx = goal.x - at.x;
    const float gy = goal.y - at.y;
    const float goalDistance = std::sqrt(gx * gx + gy * gy);
    const BlockRecord empty{};
    // The id must be below MAX_TRACKED_ID; writeAiStatistics checks that before it calls. With no
    // table yet, the local default record stands in.
    const BlockRecord& block = m_blocks.empty() ? empty : m_blocks[unit.getID()];
    // An untouched record has blocker and frame 0, and vor_frames is then -1. Otherwise it is the
    // record's age: a blocker met at frame 900 and a line at 1300 give 400.
    const bool hasBlock = block.blocker != 0 || block.frame != 0;
    writeOpponentLine<447>(
        "STECKT %d id %d vorlage %s spieler %d seite %s x %d y %d seit %d blockiert %d haengt %d ziel %d %d abstand_ziel "
        "%d zustand %d blockierer %d faehrt %d gegenseitig %d prioritaet %d vor_frames %d",
        static_cast<int32_t>(frame), static_cast<int32_t>(unit.getID()), eventLogTemplateName(unit),
        owner != nullptr ? owner->getPlayerIndex() : -1, owner != nullptr ? owner->getSide().str() : "-",
        eventLogTruncated(at.x), eventLogTruncated(at.y), static_cast<int32_t>(record.frame),
        ai != nullptr ? ai->getBlockedFrames() : 0, ai != nullptr && ai->isBlocked() ? 1 : 0, eventLogTruncated(goal.x),
        eventLogTruncated(goal.y), eventLogTruncated(goalDistance),
        machine != nullptr ? static_cast<int32_t>(machine->getCurrentStateID()) : -1,
        static_cast<int32_t>(block.blocker), block.moving ? 1 : 0, block.mutual ? 1 : 0, block.rightOfWay ? 1 : 0,
        hasBlock ? static_cast<int32_t>(frame - block.frame) : -1);
}

// The tallies pointer must lead to a full row of TALLY_COUNT values. The rest of the line is read
// from the player at the moment of writing.
void AIEventLog::writeStatisticsLine(uint32_t frame, const Player& player, const int32_t* tallies) const
{
    auto* game = const_cast<GamePlayer*>(gamePlayerOf(&player));
    if (game == nullptr)
        return;
    const ScoreKeeper& score = game->getScoreKeeper();
    int32_t unitsDestroyed = 0;
    int32_t buildingsDestroyed = 0;
    // The score keeper splits these counts by player index; the line carries their sums.
    for (int32_t i = 0; i < EVENT_LOG_PLAYERS; ++i) {
        unitsDestroyed += score.getUnitsDestroyed(i);
        buildingsDestroyed += score.getBuildingsDestroyed(i);
    }
    // Without victory conditions nobody is reported as defeated, whatever the player itself says.
    const bool defeated = TheVictoryConditions != nullptr && game->isPlayerDead();
    writeOpponentLine<511>(
        "KISTAT %d spieler %d platz %d seite %s art %d team %d besiegt %d geld %d einnahmen %d ausgaben %d einheiten %d "
        "armeewert %d leerlauf %d arbeiter %d gebaeude %d gebaut_e %d gebaut_g %d verloren_e %d verloren_g %d "
        "zerstoert_e %d zerstoert_g %d punkte %d rang %d gegner %d steckt %d",
        static_cast<int32_t>(frame), player.getPlayerIndex(), slotIndexFromName(player.getPlayerName()),
        player.getSide().str(), artValue(player), teamValue(player), defeated ? 1 : 0,
        static_cast<int32_t>(game->getMoneyAmount()), score.getMoneyEarned(), score.getMoneySpent(),
        tallies[TALLY_UNITS], tallies[TALLY_ARMY_VALUE], tallies[TALLY_IDLE], tallies[TALLY_WORKERS],
        tallies[TALLY_STRUCTURES], score.getUnitsBuilt(), score.getBuildingsBuilt(), score.getUnitsLost(),
        score.getBuildingsLost(), unitsDestroyed, buildingsDestroyed, game->getSciencePurchasePoints(),
        game->getRankLevel(), eventLogEnemyIndex(player), tallies[TALLY_STUCK]);
}

// --- Events -----------------------------------------------------------------------------------------

void AIEventLog::writeLossLine(const Object* killer, const Object* victim)
{
    if (!eventLogStatisticsOn() || killer == nullptr || victim == nullptr || TheGameLogic == nullptr)
        return;
    const Player* killerPlayer = killer->getControllingPlayer();
    const Player* victimPlayer = victim->getControllingPlayer();
    // Losses without an owner on either side and losses to one's own objects are no fight between
    // players.
    if (killerPlayer == nullptr || victimPlayer == nullptr || killerPlayer == victimPlayer)
        return;
    if (!killerPlayer->isComputerPlayer() && !victimPlayer->isComputerPlayer())
        return;
    static const KindOfType structure = kindOf("STRUCTURE");
    // The victim's own base is asked first and so wins where two bases overlap. A player without a
    // computer opponent has no base here, which leaves "feld" for a loss at its buildings.
    const char* place = eventLogIsInBaseOf(victimPlayer, *victim)
                            ? "eigene_basis"
                            : (eventLogIsInBaseOf(killerPlayer, *victim) ? "feindbasis" : "feld");
    const ThingTemplate* victimType = victim->getTemplate();
    writeOpponentLine<255>("KIVERLUST %d spieler %d vorlage %s wert %d gebaeude %d von_spieler %d von_vorlage %s "
                           "von_gebaeude %d ort %s",
                           static_cast<int32_t>(TheGameLogic->getFrame()), victimPlayer->getPlayerIndex(),
                           eventLogTemplateName(*victim),
                           victimType != nullptr ? static_cast<int32_t>(victimType->getBuildCost()) : 0,
                           victim->hasKindOf(structure) ? 1 : 0, killerPlayer->getPlayerIndex(),
                           eventLogTemplateName(*killer), killer->hasKindOf(structure) ? 1 : 0, place);
}

// The cost is asked for this buyer, while the value in a KIVERLUST line is the template's build
// cost, so the two can differ for one template.
void AIEventLog::writeOrderLine(const Player* player, bool structure, const ThingTemplate* thing)
{
    if (!eventLogStatisticsOn() || player == nullptr || thing == nullptr || TheGameLogic == nullptr ||
        !player->isComputerPlayer())
        return;
    const auto* buyer = dynamic_cast<const ProductionPlayer*>(player);
    writeOpponentLine<223>("KIAUFTRAG %d spieler %d art %s vorlage %s kosten %d",
                           static_cast<int32_t>(TheGameLogic->getFrame()), player->getPlayerIndex(),
                           structure ? "gebaeude" : "einheit", thing->getName().str(),
                           static_cast<int32_t>(thing->calcCostForPlayer(buyer)));
}

void AIEventLog::writePathFailureLine(const Object* unit, const Coord3D* destination, bool destinationValid,
                                      bool reachable, const Coord3D* pathEnd)
{
    if (!eventLogFileNamed() || unit == nullptr || destination == nullptr || TheGameLogic == nullptr)
        return;
    const ObjectID id = unit->getID();
    if (id >= MAX_TRACKED_ID)
        return;
    if (m_lastPathFailure.empty())
        m_lastPathFailure.resize(MAX_TRACKED_ID);
    const uint32_t frame = TheGameLogic->getFrame();
    uint32_t& last = m_lastPathFailure[id];
    // 0 stands for no line yet. After a line at frame 500 the next can come at 800. Suppressed
    // calls leave the stored frame alone, so the wait runs from the last line written and repeated
    // failures cannot extend it.
    if (last != 0 && frame - last < PATH_FAILURE_FRAMES)
        return;
    last = frame;
    const Player* owner = unit->getControllingPlayer();
    // Stays -1 when there is no substitute path; otherwise it is how far that path ends from the
    // wish.
    int32_t endDistance = -1;
    if (pathEnd != nullptr) {
        const float dx = pathEnd->x - destination->x;
        const float dy = pathEnd->y - destination->y;
        endDistance = eventLogTruncated(std::sqrt(dx * dx + dy * dy));
    }
    const Coord3D& at = *unit->getPosition();
    writeOpponentLine<319>("WEGFEHL %d id %d vorlage %s spieler %d seite %s von %d %d nach %d %d ziel_gueltig %d "
                           "erreichbar %d ende_abstand %d",
                           static_cast<int32_t>(frame), static_cast<int32_t>(id), eventLogTemplateName(*unit),
                           owner != nullptr ? owner->getPlayerIndex() : -1,
                           owner != nullptr ? owner->getSide().str() : "-", eventLogTruncated(at.x),
                           eventLogTruncated(at.y), eventLogTruncated(destination->x),
                           eventLogTruncated(destination->y), destinationValid ? 1 : 0, reachable ? 1 : 0, endDistance);
}

bool AIEventLog::writeVictoryLine(uint32_t frame)
{
    GamePlayerList* players = eventLogPlayerList();
    // An end frame of 0 means that the game still runs.
    if (TheVictoryConditions == nullptr || players == nullptr || TheVictoryConditions->gameOverFrame() == 0)
        return false;
    // Runs before the KISIEG line so that the final figures stand ahead of it in the log.
    writeAiStatistics(frame);
    std::string winners;
    // Stays -2 when no listed winner has a slot, which sets it apart from the -1 of teamValue.
    // With several winners the last one's team is printed.
    int32_t team = -2;
    for (int32_t i = 0; i < players->getPlayerCount(); ++i) {
        const Player* player = players->getNthPlayer(i);
        if (player == nullptr || !isListed(*player) || !TheVictoryConditions->isWinner(player))
            continue;
        char piece[48];
        // List position, slot and computer kind: " 2/0/1" is the third player in the list, in slot
        // 0, with computer kind 1.
        formatChecked(piece, sizeof(piece), " %d/%d/%d", i, slotIndexFromName(player->getPlayerName()),
                      artValue(*player));
        winners += piece;
        if (const GameSlot* slot = eventLogSlotOf(*player))
            team = slot->getTeam();
    }
    // The leading space matters, because the format has none before its last %s.
    if (winners.empty())
        winners = " keiner";
    writeOpponentLine<255>("KISIEG %d ende %d team %d sieger(spieler/platz/art)%s", static_cast<int32_t>(frame),
                           static_cast<int32_t>(TheVictoryConditions->gameOverFrame()), team, winners.c_str());
    // Nothing here remembers that the line was written, so the caller has to stop asking once it
    // gets true.
    return true;
}

// Keeps the latest meeting per unit and overwrites the one before. The record is read when
// writeStuckLine reports the unit, which may be many frames later; hence the stored frame.
void AIEventLog::recordBlockingObject(const Object* unit, const Object* blocker, bool blockerMoving, bool mutual,
                                      bool rightOfWay)
{
    if (unit == nullptr || blocker == nullptr || TheGameLogic == nullptr || unit->getID() >= MAX_TRACKED_ID)
        return;
    if (m_blocks.empty())
        m_blocks.resize(MAX_TRACKED_ID);
    m_blocks[unit->getID()] =
        BlockRecord{TheGameLogic->getFrame(), blocker->getID(), blockerMoving, mutual, rightOfWay};
}
