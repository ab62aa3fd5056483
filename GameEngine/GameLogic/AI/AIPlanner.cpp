/*
 * Runs a repeating plan cycle for one player: copy the visible world into m_inputs, compute a plan
 * from that copy as a job, then publish the job's output as m_appliedResult at a fixed later
 * frame. tick drives the cycle through gatherInputs, startJob and collectResult, with
 * m_jobRunning, m_collectFrame and m_nextStartFrame as its state. m_inputs belongs to the job from
 * startJob until waitForJob returns, so it is rewritten only outside that span. bindToPlayer has
 * to come before loading, because the loaded block is checked against the type table and owner
 * index it sets. restartAfterLoad then follows the load, to compute the pending plan again.
 */
#include "GameEngine/GameLogic/AI/AIPlanner.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIEventLog.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Body/BodyModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/Partition/PartitionCell.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

namespace {

// Whole microseconds, rounded down: 1999 ns give 1. The values go into the timing sums and the
// log, not into a plan.
int64_t plannerMicrosSince(uint64_t startNanoseconds)
{
    return static_cast<int64_t>((monotonicNanoseconds() - startNanoseconds) / 1000u);
}

bool plannerStatisticsOn()
{
    // Without global data the statistics count as off. The setting controls log output only;
    // counters and sums advance either way.
    const GlobalData* data = TheWritableGlobalData;
    return data != nullptr && data->aiStatsInterval > 0;
}

// The shroud status (0 clear, 1 fogged, 2 shrouded) of the object's place for the player: the cell
// partition's, or the object's own record under a partition without cells.
int32_t plannerShroudStatus(const Object& object, int32_t playerIndex)
{
    // The cast also yields null when there is no partition manager, which leads to the object's
    // own record as well.
    if (const auto* cells = dynamic_cast<const CellPartitionManager*>(ThePartitionManager))
        return cells->shroudStatusAtCell(playerIndex, *object.getPosition());
    const int32_t shroudedness = object.getShroudedStatus(playerIndex);
    if (shroudedness == SHROUDEDNESS_SHROUDED)
        return CELL_STATUS_SHROUDED;
    return shroudedness == SHROUDEDNESS_FOGGED ? CELL_STATUS_FOGGED : CELL_STATUS_CLEAR;
}

// How the object stands to the planning player.
int32_t plannerRelationOf(const Object& object, const Player& planner)
{
    // Ownership is settled first, so the planner's own objects need no team. An object without an
    // owner, of the neutral player, or with a default team missing on either side ends as
    // PLANNER_OTHER, since the relation lookups below need both teams.
    const Player* owner = object.getControllingPlayer();
    if (owner == &planner)
        return PLANNER_OWN;
    const Player* neutral = ThePlayerList != nullptr ? ThePlayerList->getNeutralPlayer() : nullptr;
    if (owner == nullptr || owner == neutral || owner->getDefaultTeam() == nullptr ||
        planner.getDefaultTeam() == nullptr)
        return PLANNER_OTHER;
    switch (planner.relationWithTeam(owner->getDefaultTeam())) {
    case ENEMIES: return PLANNER_ENEMY;
    // An alliance counts only when both sides hold it. If the planner regards the owner as an ally
    // but not the reverse, the object becomes PLANNER_OTHER, and gatherInputs then drops it unless
    // it is a supply source or a capturable tech building. Enmity needs only the planner's side.
    case ALLIES: return owner->relationWithTeam(planner.getDefaultTeam()) == ALLIES ? PLANNER_ALLY : PLANNER_OTHER;
    default: return PLANNER_OTHER;
    }
}

// Loaded counts: refused when `count` elements of `elementBytes` cannot fit in what is left.
void plannerCheckCount(Xfer& xfer, uint32_t count, int64_t elementBytes)
{
    // A negative byte count switches the check off. The product is formed in 64 bits, so a huge
    // 32-bit count cannot wrap around: 10 ids of 4 bytes need 40 bytes and are refused with 39
    // left.
    const int64_t left = xfer.bytesLeftToRead();
    if (left >= 0 && static_cast<int64_t>(count) * elementBytes > left)
        throw XFER_STATUS_BAD_VALUE;
}

// A vector of 32-bit ids: the count, then each id.
void plannerXferIds(Xfer& xfer, std::vector<uint32_t>& ids)
{
    auto count = static_cast<uint32_t>(ids.size());
    xfer.xferUnsignedInt(count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // The check has to precede the resize, or a damaged count could ask for gigabytes of
        // memory before the first read fails.
        plannerCheckCount(xfer, count, 4);
        ids.assign(count, 0);
    }
    for (uint32_t& id : ids)
        xfer.xferUnsignedInt(id);
}

} // namespace

AIPlanner::~AIPlanner()
{
    // The job holds this object's address and writes its members, so the members must outlive it.
    waitForJob();
}

void AIPlanner::waitForJob()
{
    // Returns at once when nothing is outstanding. Without a job system the plan was computed
    // inside startJob, so there is nothing to wait for.
    if (m_jobCounter.load() > 0 && TheJobSystem != nullptr)
        TheJobSystem->wait(m_jobCounter);
}

void AIPlanner::bindToPlayer(const Player& player, uint32_t frame)
{
    m_ownerIndex = player.getPlayerIndex();
    // The offset spreads the planners of different players over different frames, so their
    // snapshots do not all fall on one. Player 3 bound at frame 0 starts first at 0 + 30 + 3 = 33,
    // then at 63. A negative index gets offset 0, as the conversion to unsigned would otherwise
    // turn it into a huge number.
    const auto offset = static_cast<uint32_t>(m_ownerIndex >= 0 ? m_ownerIndex % 30 : 0);
    m_nextStartFrame = frame + START_INTERVAL_FRAMES + offset;
    buildTypeTable(TheThingFactory != nullptr ? TheThingFactory->firstTemplate() : nullptr, m_typeTable,
                   m_typeIndexByTemplateId, m_typeTemplates);
}

bool AIPlanner::isStartDue(uint32_t frame) const
{
    // Mirrors the order in tick: a job whose collect frame has come no longer blocks a start,
    // because tick collects it first in that same frame. Change both together, or the commander
    // prepares inputs for the wrong frames.
    return !(m_jobRunning && frame < m_collectFrame) && frame >= m_nextStartFrame;
}

void AIPlanner::setInputs(const std::vector<PlannerCandidate>& candidates, int32_t focusEnemy,
                          const std::vector<ObjectID>& attackSquad, const std::vector<ObjectID>& raidSquad)
{
    // The values are parked in their own members rather than written to m_inputs, which a running
    // job may be reading. gatherInputs copies them over at the next start.
    m_candidateInput = candidates;
    m_focusEnemyInput = focusEnemy;
    m_attackSquadInput = attackSquad;
    m_raidSquadInput = raidSquad;
}

void AIPlanner::tick(const Player& player, uint32_t frame)
{
    // Collecting comes first because it clears m_jobRunning, which the start below requires. It
    // also leaves m_inputs free to be overwritten.
    if (m_jobRunning && frame >= m_collectFrame)
        collectResult(player, frame);
    if (!m_jobRunning && frame >= m_nextStartFrame) {
        gatherInputs(player, frame);
        startJob();
        m_jobRunning = true;
        // Both frames count from the actual start: a start at 33 is collected at 48 and followed
        // by the next at 63. A late start moves the later ones along instead of causing several in
        // quick succession.
        m_collectFrame = frame + COLLECT_DELAY_FRAMES;
        m_nextStartFrame = frame + START_INTERVAL_FRAMES;
    }
}

void AIPlanner::gatherInputs(const Player& player, uint32_t frame)
{
    // The kind bits are looked up by name once, on the first call, and kept for later snapshots.
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");
    static const KindOfType vehicle = KindOfMaskType::bitOf("VEHICLE");
    static const KindOfType aircraft = KindOfMaskType::bitOf("AIRCRAFT");
    static const KindOfType dozer = KindOfMaskType::bitOf("DOZER");
    static const KindOfType harvester = KindOfMaskType::bitOf("HARVESTER");
    static const KindOfType supplySource = KindOfMaskType::bitOf("SUPPLY_SOURCE");
    static const KindOfType techBuilding = KindOfMaskType::bitOf("TECH_BUILDING");
    static const KindOfType capturable = KindOfMaskType::bitOf("CAPTURABLE");
    static const KindOfType cashGenerator = KindOfMaskType::bitOf("CASH_GENERATOR");
    static const KindOfType supplyCenter = KindOfMaskType::bitOf("FS_SUPPLY_CENTER");
    static const KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    static const KindOfType ignoredInGui = KindOfMaskType::bitOf("IGNORED_IN_GUI");
    // Must not run while a job is outstanding, since everything below rewrites the block the job
    // reads. The clock is used for timing only.
    const uint64_t started = monotonicNanoseconds();

    const int32_t playerIndex = player.getPlayerIndex();
    m_inputs.playerIndex = playerIndex;
    m_inputs.frame = frame;
    m_inputs.money = static_cast<int32_t>(player.getMoneyAmount());
    m_inputs.focusEnemy = m_focusEnemyInput;
    m_inputs.candidates = m_candidateInput;
    m_inputs.attackSquad.assign(m_attackSquadInput.begin(), m_attackSquadInput.end());
    m_inputs.raidSquad.assign(m_raidSquadInput.begin(), m_raidSquadInput.end());
    // Without terrain the extent stays 0 by 0. Only the upper corner is passed on.
    Region3D extent{};
    if (TheTerrainLogic != nullptr)
        TheTerrainLogic->getExtent(extent);
    m_inputs.extentX = static_cast<int32_t>(extent.hi.x);
    m_inputs.extentY = static_cast<int32_t>(extent.hi.y);

    m_inputs.objects.clear();
    for (Object* object = TheGameLogic != nullptr ? TheGameLogic->getFirstObject() : nullptr; object != nullptr;
         object = object->getNextObject()) {
        // Dead objects, projectiles and objects ignored in the GUI are dropped whatever their
        // owner.
        if (object->isEffectivelyDead() || object->hasKindOf(projectile) || object->hasKindOf(ignoredInGui))
            continue;
        const int32_t relation = plannerRelationOf(*object, player);
        const bool isStructure = object->hasKindOf(structure);
        const bool isSupplySource = object->hasKindOf(supplySource);
        const bool isCapturableTech = object->hasKindOf(techBuilding) && object->hasKindOf(capturable);
        // Objects of neither side matter only as something to harvest or capture.
        if (relation == PLANNER_OTHER && !isSupplySource && !isCapturableTech)
            continue;
        if (relation == PLANNER_ENEMY || relation == PLANNER_OTHER) {
            // Visibility limits apply to enemies and unaligned objects; own and allied ones are
            // recorded even when stealthed or under shroud. A stealthed object counts again once
            // it is detected.
            if (object->testStatus(OBJECT_STATUS_STEALTHED) && !object->testStatus(OBJECT_STATUS_DETECTED))
                continue;
            const int32_t shroud = plannerShroudStatus(*object, playerIndex);
            // The condition groups as (structure or supply source) ? shrouded : not clear.
            // Structures and supply sources therefore stay in the snapshot under fog and are
            // dropped only under full shroud, while anything else must be in clear sight: a fogged
            // enemy building is recorded, a fogged enemy tank is not.
            if (isStructure || isSupplySource ? shroud == CELL_STATUS_SHROUDED : shroud != CELL_STATUS_CLEAR)
                continue;
        }

        const ThingTemplate* type = object->resolvedTemplate();
        PlannerObjectRecord record;
        record.id = object->getID();
        const Player* owner = object->getControllingPlayer();
        record.ownerIndex = owner != nullptr ? owner->getPlayerIndex() : -1;
        record.relation = relation;
        uint32_t flags = 0;
        flags |= isStructure ? PLANNER_FLAG_STRUCTURE : 0u;
        flags |= object->hasKindOf(infantry) ? PLANNER_FLAG_INFANTRY : 0u;
        flags |= object->hasKindOf(vehicle) ? PLANNER_FLAG_VEHICLE : 0u;
        flags |= object->hasKindOf(aircraft) ? PLANNER_FLAG_AIRCRAFT : 0u;
        flags |= object->hasKindOf(dozer) || object->hasKindOf(harvester) ? PLANNER_FLAG_WORKER : 0u;
        flags |= isSupplySource ? PLANNER_FLAG_SUPPLY_SOURCE : 0u;
        flags |= isCapturableTech ? PLANNER_FLAG_CAPTURABLE_TECH : 0u;
        flags |= object->isAbleToAttack() ? PLANNER_FLAG_CAN_ATTACK : 0u;
        // The superweapon and economic flags are given to structures only, so a unit never carries
        // them.
        flags |= isStructure && isSuperweaponTemplate(type) ? PLANNER_FLAG_SUPERWEAPON : 0u;
        flags |= isStructure && (object->hasKindOf(cashGenerator) || object->hasKindOf(supplyCenter))
                     ? PLANNER_FLAG_ECONOMIC
                     : 0u;
        record.flags = flags;
        record.buildCost = type != nullptr ? type->getBuildCost() : 0;
        // Positions are cut to whole units, 1234.9 becoming 1234. The save block stores these same
        // integers, so a job restarted after loading sees exactly the positions the first one saw.
        record.x = static_cast<int32_t>(object->getPosition()->x);
        record.y = static_cast<int32_t>(object->getPosition()->y);
        const BodyModuleInterface* body = object->getBodyModule();
        // Health in thousandths of the maximum: 250 of 400 gives 625. Without a body, or with a
        // maximum of 0, the record keeps its default of 1000, and the division by zero is avoided.
        if (body != nullptr && body->getMaxHealth() > 0.0f)
            record.healthPermille = static_cast<int32_t>(body->getHealth() / body->getMaxHealth() * 1000.0f);
        // The id is checked against the table size before it is used as an index. An id outside
        // the table leaves the type at -1.
        if (type != nullptr && type->getTemplateID() < m_typeIndexByTemplateId.size())
            record.typeIndex = m_typeIndexByTemplateId[type->getTemplateID()];
        m_inputs.objects.push_back(record);
    }

    const int64_t elapsed = plannerMicrosSince(started);
    m_snapshotMicrosSum += elapsed;
    m_snapshotMicrosMax = std::max(m_snapshotMicrosMax, elapsed);
    m_objectCountSum += static_cast<int64_t>(m_inputs.objects.size());
}

void AIPlanner::startJob()
{
    // There is one counter and one m_jobResult, so an older job must finish before another may
    // write there.
    waitForJob();
    if (TheJobSystem == nullptr) {
        // Without a job system the plan is computed here on the calling thread. tick still holds
        // it back until the collect frame, so it takes effect at the same time as with workers.
        runJob();
        return;
    }
    TheJobSystem->submit([this] { runJob(); }, m_jobCounter, JOB_PRIORITY);
}

void AIPlanner::runJob()
{
    // Normally runs on a worker thread and takes no lock. collectResult may read m_jobResult and
    // m_computeMicros only because it waits on the job counter first.
    const uint64_t started = monotonicNanoseconds();
    m_jobResult = computePlan(m_inputs, m_typeTable);
    m_computeMicros = plannerMicrosSince(started);
}

void AIPlanner::collectResult(const Player& player, uint32_t frame)
{
    const uint64_t started = monotonicNanoseconds();
    // The wait makes the collect frame binding: a slow job stalls the logic thread here instead of
    // delaying its plan to a later frame. The time measured around it is that stall, close to 0
    // when the job finished early.
    waitForJob();
    const int64_t waited = plannerMicrosSince(started);
    m_appliedResult = m_jobResult;
    m_resultValid = true;
    m_jobRunning = false;
    // Counted whether or not statistics are written, because the count goes into the save block
    // and must not depend on a logging option.
    ++m_collectCount;
    m_waitMicrosSum += waited;
    m_waitMicrosMax = std::max(m_waitMicrosMax, waited);
    m_computeMicrosSum += m_computeMicros;
    m_computeMicrosMax = std::max(m_computeMicrosMax, m_computeMicros);
    ++m_sampleCount;
    if (plannerStatisticsOn()) {
        writeResultLines(frame, player.getPlayerIndex());
        // The averages have to be written before the window is cleared below. Clearing happens
        // without statistics too, so the sums and maxima never cover more than one window.
        if (m_sampleCount >= TIMING_WINDOW)
            logTiming(frame, player.getPlayerIndex());
    }
    if (m_sampleCount >= TIMING_WINDOW)
        resetTimingWindow();
}

void AIPlanner::resetTimingWindow()
{
    m_sampleCount = 0;
    m_snapshotMicrosSum = m_snapshotMicrosMax = 0;
    m_computeMicrosSum = m_computeMicrosMax = 0;
    m_waitMicrosSum = m_waitMicrosMax = 0;
    m_objectCountSum = 0;
}

void AIPlanner::writeResultLines(uint32_t frame, int32_t player) const
{
    // m_inputs still holds the block this result was computed from, because tick collects before
    // it gathers again. That is why its object count, focus enemy and squad can be printed beside
    // the result.
    const PlannerResult& r = m_appliedResult;
    const auto f = static_cast<int32_t>(frame);
    writeOpponentLine<319>("KIPLAN %d spieler %d eingabe %d objekte %d pruefsumme %08X eigene %d wert %d gebaeude %d "
                           "verbuendet_wert %d feind_gesehen %d feind_wert %d feind_gebaeude %d lager %d",
                           f, player, static_cast<int32_t>(r.inputFrame), static_cast<int32_t>(m_inputs.objects.size()),
                           r.inputChecksum, r.ownUnitCount, r.ownUnitValue, r.ownStructureCount, r.allyUnitValue,
                           r.enemyUnitCount, r.enemyUnitValue, r.enemyStructureCount, r.supplySourceCount);
    // The count was raised just before, so the 10th, 20th and 30th plan pass. It is saved from
    // version 2 on, which keeps this rhythm across a load.
    if (m_collectCount % FORECAST_LINE_EVERY != 0)
        return;
    writeOpponentLine<319>(
        "KIPROGNOSE %d spieler %d gegner %d feld_sieger %d feld_rest %.2f feld_verhaeltnis %.2f basis_sieger %d "
        "basis_rest %.2f basis_verhaeltnis %.2f feind_leben %d bedrohung_max %.0f trupp %d ziel %d ziel_sieger %d "
        "ziel_verhaeltnis %.2f ort_sieger %d ort_verhaeltnis %.2f",
        f, player, m_inputs.focusEnemy, r.fieldWinner, r.fieldRest, r.fieldRatio, r.baseWinner, r.baseRest, r.baseRatio,
        r.enemyHealth, r.threatMax, static_cast<int32_t>(m_inputs.attackSquad.size()),
        static_cast<int32_t>(r.attackChoiceId), r.attackChoiceWinner, r.attackChoiceRatio, r.attackPlaceWinner,
        r.attackPlaceRatio);
    char line[512];
    std::size_t length =
        formatChecked(line, sizeof(line), "KIKONTER %d spieler %d kandidaten %d bewertet %d", f, player,
                      static_cast<int32_t>(m_inputs.candidates.size()), static_cast<int32_t>(r.counterScores.size()));
    // At most the first three entries, which are the best, as the list is sorted best first.
    const std::size_t shown = std::min<std::size_t>(3, r.counterScores.size());
    // The loop stops once there is room for no more than the terminator. This also keeps the
    // remaining size passed below from wrapping around, since it is unsigned.
    for (std::size_t i = 0; i < shown && length + 1 < sizeof(line); ++i) {
        const PlannerCounterEntry& entry = r.counterScores[i];
        // An index outside the template list prints as "?" instead of being used for access.
        const bool known = entry.typeIndex >= 0 && static_cast<std::size_t>(entry.typeIndex) < m_typeTemplates.size();
        const char* name = known ? m_typeTemplates[static_cast<std::size_t>(entry.typeIndex)]->getName().str() : "?";
        length += formatChecked(line + length, sizeof(line) - length, " %s %.5f", name, entry.score);
    }
    writeLogLine(line);
}

void AIPlanner::logTiming(uint32_t frame, int32_t player) const
{
    // At least 1, so an empty window does not divide by zero. Being 64 bits wide, it lets the sums
    // be divided at full width and narrowed only afterwards.
    const int64_t n = std::max<int32_t>(1, m_sampleCount);
    writeOpponentLine<319>(
        "KIZEIT %d spieler %d plaene %d worker %d objekte %d schnappschuss_us %d schnappschuss_max %d "
        "rechnen_us %d rechnen_max %d warten_us %d warten_max %d",
        static_cast<int32_t>(frame), player, m_sampleCount, TheJobSystem != nullptr ? TheJobSystem->workerCount() : 0,
        static_cast<int32_t>(m_objectCountSum / n), static_cast<int32_t>(m_snapshotMicrosSum / n),
        static_cast<int32_t>(m_snapshotMicrosMax), static_cast<int32_t>(m_computeMicrosSum / n),
        static_cast<int32_t>(m_computeMicrosMax), static_cast<int32_t>(m_waitMicrosSum / n),
        static_cast<int32_t>(m_waitMicrosMax));
}

void AIPlanner::restartAfterLoad()
{
    // The unfinished job's result is not part of the save, only its input block. Computing it
    // again from that block gives the same plan, which tick then collects at the saved collect
    // frame. The type table must already be built, since the job reads it.
    if (m_jobRunning)
        startJob();
}

float AIPlanner::counterScore(int32_t typeIndex) const
{
    if (!m_resultValid)
        return -1.0f;
    // Searches the applied plan, so the answers change only when a plan is collected, adopted or
    // loaded, not while a job is computing.
    for (const PlannerCounterEntry& entry : m_appliedResult.counterScores)
        if (entry.typeIndex == typeIndex)
            return entry.score;
    return -1.0f;
}

int32_t AIPlanner::typeIndexOf(const ThingTemplate* thing) const
{
    if (thing == nullptr || thing->getTemplateID() >= m_typeIndexByTemplateId.size())
        return -1;
    return m_typeIndexByTemplateId[thing->getTemplateID()];
}

void AIPlanner::checkLoadedTypeIndex(int32_t typeIndex) const
{
    // The table of the current session sets the limit: with 40 types, -1 to 39 pass. With an empty
    // table only -1 does, so loading needs the table built beforehand.
    if (typeIndex < -1 || typeIndex >= m_typeTable.typeCount())
        throw XFER_STATUS_BAD_VALUE;
}

void AIPlanner::checkLoadedCoordinate(int32_t value)
{
    if (value < -MAX_LOADED_COORDINATE || value > MAX_LOADED_COORDINATE)
        throw XFER_STATUS_BAD_VALUE;
}

void AIPlanner::xfer(Xfer& xfer)
{
    // Loading overwrites the inputs a job may still be reading, so none may be outstanding from
    // here on.
    waitForJob();
    if (xfer.mode() != XFER_MODE_LOAD) {
        transferState(xfer);
        return;
    }
    // A loaded planner starts from its construction defaults (what the block lacks stays so), and a
    // refused block leaves it there: nothing of it reaches a job.
    m_inputs = PlannerInputs{};
    m_appliedResult = PlannerResult{};
    m_collectCount = 0;
    resetTimingWindow();
    try {
        transferState(xfer);
    } catch (...) {
        // Part of the block may have been read before the failure. Clearing the running flag keeps
        // restartAfterLoad from submitting a job on it, and clearing the valid flag makes
        // counterScore answer -1. The error still reaches the caller.
        m_inputs = PlannerInputs{};
        m_appliedResult = PlannerResult{};
        m_jobRunning = false;
        m_resultValid = false;
        m_collectCount = 0;
        throw;
    }
}

void AIPlanner::transferState(Xfer& xfer)
{
    // One routine serves both directions, so the order of the calls below is the save format. When
    // saving, version stays the current one; when loading, it becomes the stored one, and the
    // version checks skip the fields an older block lacks. A new field needs a higher version and
    // its own check, or older saves would be read out of step.
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;

    xfer.xferBool(m_jobRunning);
    xfer.xferUnsignedInt(m_collectFrame);
    xfer.xferUnsignedInt(m_nextStartFrame);
    xfer.xferUnsignedInt(m_inputs.frame);
    xfer.xferInt(m_inputs.playerIndex);
    // -1 is accepted because a planner saved before its first snapshot has not yet set the index.
    if (loading && m_inputs.playerIndex != -1 && m_inputs.playerIndex != m_ownerIndex)
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferInt(m_inputs.money);

    auto objectCount = static_cast<uint32_t>(m_inputs.objects.size());
    xfer.xferUnsignedInt(objectCount);
    if (loading) {
        // A record is nine 4-byte fields, or eight without the type index of version 2. 100
        // records thus need 3600 bytes, or 3200 in a version 1 block.
        plannerCheckCount(xfer, objectCount, version >= 2 ? 36 : 32);
        m_inputs.objects.assign(objectCount, PlannerObjectRecord{});
    }
    for (PlannerObjectRecord& record : m_inputs.objects) {
        xfer.xferUnsignedInt(record.id);
        xfer.xferInt(record.ownerIndex);
        xfer.xferInt(record.relation);
        xfer.xferUnsignedInt(record.flags);
        xfer.xferInt(record.buildCost);
        xfer.xferInt(record.x);
        xfer.xferInt(record.y);
        xfer.xferInt(record.healthPermille);
        if (version >= 2)
            xfer.xferInt(record.typeIndex);
        // Checked record by record while reading, so a bad value ends the load before any job can
        // use it as an index or position. A version 1 record passes with its default type of -1.
        if (loading) {
            checkLoadedTypeIndex(record.typeIndex);
            checkLoadedCoordinate(record.x);
            checkLoadedCoordinate(record.y);
        }
    }
    if (version >= 2) {
        xfer.xferInt(m_inputs.focusEnemy);
        auto candidateCount = static_cast<uint32_t>(m_inputs.candidates.size());
        xfer.xferUnsignedInt(candidateCount);
        if (loading) {
            // Two 4-byte fields per candidate.
            plannerCheckCount(xfer, candidateCount, 8);
            m_inputs.candidates.assign(candidateCount, PlannerCandidate{});
        }
        for (PlannerCandidate& candidate : m_inputs.candidates) {
            xfer.xferInt(candidate.typeIndex);
            xfer.xferInt(candidate.playerCost);
            if (loading)
                checkLoadedTypeIndex(candidate.typeIndex);
        }
        xfer.xferInt(m_collectCount);
    }
    if (version >= 3) {
        xfer.xferInt(m_inputs.extentX);
        xfer.xferInt(m_inputs.extentY);
        // Tested only when the block carries an extent; older ones keep 0 by 0 and an empty attack
        // squad.
        if (loading && (m_inputs.extentX < 0 || m_inputs.extentX > MAX_LOADED_EXTENT || m_inputs.extentY < 0 ||
                        m_inputs.extentY > MAX_LOADED_EXTENT))
            throw XFER_STATUS_BAD_VALUE;
        plannerXferIds(xfer, m_inputs.attackSquad);
    }
    if (version >= 4)
        plannerXferIds(xfer, m_inputs.raidSquad);

    // The plan in force is saved in full, so after a load the commander goes on with the same one
    // until the next collect.
    xfer.xferBool(m_resultValid);
    PlannerResult& r = m_appliedResult;
    xfer.xferUnsignedInt(r.inputFrame);
    xfer.xferUnsignedInt(r.inputChecksum);
    // The order of this list is the stored order, so inserting or moving an entry changes the
    // format.
    for (int32_t* count : {&r.ownUnitCount, &r.ownUnitValue, &r.ownStructureCount, &r.allyUnitValue, &r.enemyUnitCount,
                           &r.enemyUnitValue, &r.enemyStructureCount, &r.supplySourceCount})
        xfer.xferInt(*count);
    if (version >= 2) {
        xfer.xferInt(r.fieldWinner);
        xfer.xferReal(r.fieldRest);
        xfer.xferReal(r.fieldRatio);
        xfer.xferInt(r.baseWinner);
        xfer.xferReal(r.baseRest);
        xfer.xferReal(r.baseRatio);
        xfer.xferInt(r.enemyHealth);
        auto entryCount = static_cast<uint32_t>(r.counterScores.size());
        xfer.xferUnsignedInt(entryCount);
        if (loading) {
            // Each entry is a 4-byte type index and a 4-byte score.
            plannerCheckCount(xfer, entryCount, 8);
            r.counterScores.assign(entryCount, PlannerCounterEntry{});
        }
        for (PlannerCounterEntry& entry : r.counterScores) {
            xfer.xferInt(entry.typeIndex);
            xfer.xferReal(entry.score);
            if (loading)
                checkLoadedTypeIndex(entry.typeIndex);
        }
    }
    if (version >= 3) {
        xfer.xferUnsignedInt(r.attackChoiceId);
        xfer.xferInt(r.attackChoiceX);
        xfer.xferInt(r.attackChoiceY);
        xfer.xferReal(r.attackChoiceRatio);
        xfer.xferInt(r.attackChoiceWinner);
        xfer.xferReal(r.attackPathThreat);
        xfer.xferInt(r.attackPlaceWinner);
        xfer.xferReal(r.attackPlaceRatio);
        xfer.xferInt(r.attackLocalEnemyHealth);
        xfer.xferReal(r.threatMax);
    }
    if (version >= 4) {
        xfer.xferUnsignedInt(r.raidChoiceId);
        xfer.xferInt(r.raidChoiceX);
        xfer.xferInt(r.raidChoiceY);
        xfer.xferInt(r.raidChoiceWinner);
        xfer.xferReal(r.raidChoiceRatio);
        xfer.xferInt(r.raidPlaceWinner);
        xfer.xferReal(r.raidPlaceRatio);
        xfer.xferInt(r.raidLocalEnemyHealth);
    }
}
