/*
 * Keeps count of what a player has and has not done during a match, and turns the gaps into a
 * gameplay hint. init clears the counters, update samples money and power at intervals, and the
 * record and note methods add events as they are reported. Drag selections and double-click orders
 * are first staged in atomics, and applyStagedNotes moves them into the ordinary counters.
 * calculateAcademyAdvice then reads the totals through three tiers of hints and adds one hint at
 * most. A player of an unsupported side gets no updates, production counts or advice. xfer carries
 * the counters through a saved game.
 */
#include "GameEngine/GameLogic/RTS/AcademyStats.h"

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/System/CommandSetLookup.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <vector>

namespace {

// Frames within which an early structure counts (30 frames a second).
constexpr uint32_t EARLY_BARRACKS_FRAME = 9000;
// Ten minutes at 30 frames a second.
constexpr uint32_t EARLY_WAR_FACTORY_FRAME = 18000;
// Fifteen minutes at 30 frames a second.
constexpr uint32_t EARLY_ADVANCED_TECH_FRAME = 27000;
// Gaps above these are worth a hint.
constexpr uint32_t IDLE_PRODUCTION_FRAMES = 9000;
// Ten minutes at 30 frames a second.
constexpr uint32_t LOW_POWER_FRAMES = 18000;
// Two minutes at 30 frames a second.
constexpr uint32_t NO_INCOME_FRAMES = 3600;

// Without game logic the time reads as frame 0.
uint32_t currentFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

KindOfType kind(const char* name)
{
    return KindOfMaskType::bitOf(name);
}

// Compares the whole name without regard to letter case.
bool sideIs(const AsciiString& side, const char* name)
{
    return side.compareNoCase(name) == 0;
}

// Gives null when no GamePlayer is found behind the player, so callers must check before reading a
// counter.
AcademyStats* statsOf(Player* player)
{
    auto* game = gamePlayerOf(player);
    return game != nullptr ? &game->getAcademyStats() : nullptr;
}

// One hint of a tier: its label and whether it applies.
struct Hint {
    // The key of the text to show, which is itself shown when there is no text table.
    const char* label;
    bool applies;
};

// Adds one of the applicable hints, each with equal probability: walking them in order, the hint
// with m applicable hints left (itself included) is taken when a client draw in [0, m - 1] is 0.
bool addOneHint(const std::vector<Hint>& hints, AcademyAdviceInfo& info)
{
    // With three hints applicable the first is taken with chance 1/3, the second with 2/3 * 1/2
    // and the last with 2/3 * 1/2 * 1, so each has 1/3.
    int32_t left =
        static_cast<int32_t>(std::count_if(hints.begin(), hints.end(), [](const Hint& h) { return h.applies; }));
    // Tells the caller that this tier is empty and the next one may be tried; no random number is
    // drawn.
    if (left == 0)
        return false;
    for (const Hint& hint : hints) {
        if (!hint.applies)
            continue;
        // For the last applicable hint the range is [0, 0], so a tier with something to say does
        // give a hint.
        if (getClientRandomInt(0, left - 1) == 0) {
            UnicodeString text;
            if (TheGameText != nullptr)
                text = TheGameText->lookUp(hint.label);
            else
                text.setFromAscii(AsciiString(hint.label));
            // Appended, so that the line breaks already in the text stay in front of the hint.
            info.text += text;
            ++info.tipCount;
            return true;
        }
        --left;
    }
    return false;
}

} // namespace

// Puts every statistic back to its starting value, then looks up the faction and its dozer.
// Without game logic or a player it stops after the reset, and the statistics stay inactive.
void AcademyStats::init(GamePlayer* player)
{
    m_player = player;
    m_nextUpdateFrame = 0;
    m_firstUpdate = false;
    m_dozerCommandSet = nullptr;
    // Starts as unsupported so that the early return below leaves update, recordProduction and
    // calculateAcademyAdvice switched off.
    m_unsupportedSide = true;
    m_commandCenterTemplate = nullptr;
    m_couldNotAffordSupplyCenter = false;
    m_supplyCentersBuilt = 0;
    m_supplyCenterTemplate = nullptr;
    // Stands in until findDozerCommandSet finds the player's real price.
    m_supplyCenterCost = DEFAULT_SUPPLY_CENTER_COST;
    m_researchedRadarUpgrade = false;
    m_dozersBuilt = m_structuresCaptured = m_purchasePointsSpent = m_superweaponsUsed = 0;
    m_structuresGarrisoned = m_longestProductionGap = m_lastProductionFrame = m_dragSelections = 0;
    m_upgradesResearched = m_longestLowPowerTime = m_lowPowerStartFrame = 0;
    // The match begins as if power were low since frame 0; the first update that sees enough power
    // closes that stretch.
    m_hadSufficientPower = false;
    m_gatherersBuilt = m_heroesBuilt = 0;
    m_hasStrategyCenter = m_pickedBattlePlan = m_hasTunnelNetwork = false;
    m_tunnelNetworkUses = m_hotkeySelections = m_secondaryIncomeBuildings = m_occupantsKilledByClearing = 0;
    m_salvagePickedUp = m_guardAbilityUses = m_doubleClickOrders = 0;
    m_builtBarracksEarly = m_builtWarFactoryEarly = m_builtAdvancedTechEarly = false;
    m_lastDepositFrame = m_longestIncomeGap = m_mineHintCount = m_minesCleared = 0;
    m_vehiclesRecovered = m_vehiclesMadeUnmanned = m_disguisersBuilt = m_disguisesUsed = m_firestormsCreated = 0;
    // Relaxed order is enough, because each staged counter stands alone and no other data is
    // published through it.
    m_stagedDragSelections.store(0, std::memory_order_relaxed);
    m_stagedDoubleClickOrders.store(0, std::memory_order_relaxed);
    if (TheGameLogic == nullptr || player == nullptr)
        return;
    m_nextUpdateFrame = currentFrame() + UPDATE_INTERVAL;
    m_firstUpdate = true;
    const PlayerTemplate* faction = player->getPlayerTemplate();
    // A player without a faction counts as unsupported too.
    m_unsupportedSide =
        faction == nullptr || !(sideIs(faction->getSide(), "USA") || sideIs(faction->getSide(), "China") ||
                                sideIs(faction->getSide(), "ZUV"));
    // Needs m_player to be set. It may find no dozer at this point, in which case the first update
    // tries again.
    findDozerCommandSet();
}

// Learns what the player's supply center costs by way of a dozer: the first one found in the teams
// leads to its command set, whose buttons name the things it can build. When no dozer or command
// set turns up, the earlier template and cost are kept.
void AcademyStats::findDozerCommandSet()
{
    static const KindOfType dozer = kind("DOZER");
    static const KindOfType supplyCenter = kind("FS_SUPPLY_CENTER");
    static const KindOfType commandCenter = kind("COMMANDCENTER");
    const Object* first = nullptr;
    // The walk over the teams is not cut short; once a dozer is found, the loop condition ends the
    // remaining teams' loops at once.
    m_player->forEachTeam([&](Team& team) {
        for (const Object* member = team.getFirstMember(); member != nullptr && first == nullptr;
             member = member->getNextTeamMember())
            if (member->hasKindOf(dozer))
                first = member;
    });
    m_dozerCommandSet = first != nullptr ? findLogicCommandSet(first->getCommandSetString()) : nullptr;
    if (m_dozerCommandSet == nullptr)
        return;
    for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT; ++slot) {
        const CommandButton* button = m_dozerCommandSet->buttonAt(slot);
        const ThingTemplate* thing = button != nullptr ? button->definition().thingTemplate : nullptr;
        if (thing == nullptr)
            continue;
        // The kind and the cost are read from the final override, so that they match the
        // definition in force.
        thing = thing->getFinalOverride();
        if (thing->isKindOf(supplyCenter)) {
            m_supplyCenterTemplate = thing;
            // The price is worked out once, here, and update compares against this stored figure.
            // If several buttons offer a supply center, the last slot wins.
            m_supplyCenterCost = thing->calcCostForPlayer(m_player);
        } else if (thing->isKindOf(commandCenter)) {
            m_commandCenterTemplate = thing;
        }
    }
}

// May be called every frame, but does its work only when the next update frame is reached. Power
// and money are therefore seen as samples, and a shortage that starts and ends between two updates
// goes unnoticed.
void AcademyStats::update()
{
    if (m_unsupportedSide || m_player == nullptr)
        return;
    const uint32_t now = currentFrame();
    if (now < m_nextUpdateFrame)
        return;
    // Counted from the current frame and not from the planned one, so a late update is not
    // followed by a burst of catching up.
    m_nextUpdateFrame = now + UPDATE_INTERVAL;
    if (m_firstUpdate) {
        // The player list's set-up resets the statistics before the starting units exist: the
        // dozer's command set is looked for again once they do.
        if (m_dozerCommandSet == nullptr)
            findDozerCommandSet();
        // The members are gathered first, which keeps the counting out of the walk over the team
        // lists.
        std::vector<const Object*> members;
        m_player->forEachTeam([&](Team& team) {
            for (const Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember())
                members.push_back(member);
        });
        // Starting units count as production. A player who begins with one dozer has m_dozersBuilt
        // at 1, which is why the hint about building more asks for 1 or fewer.
        for (const Object* member : members)
            recordProduction(*member, nullptr);
    }
    // Once set, the flag stays set, and the check ends for good when a supply center has been
    // recorded. With a cost of 2000, a single sample of 1500 is enough to set it.
    if (m_supplyCentersBuilt == 0 && !m_couldNotAffordSupplyCenter)
        m_couldNotAffordSupplyCenter = m_player->getMoney().countMoney() < m_supplyCenterCost;
    const bool sufficient = m_player->getEnergy().hasSufficientPower();
    // Acts only when the power state changes. Low power first seen at frame 3000 and ended at 5400
    // gives a stretch of 2400 frames.
    if (sufficient != m_hadSufficientPower) {
        if (!sufficient)
            m_lowPowerStartFrame = now;
        else
            m_longestLowPowerTime = std::max(m_longestLowPowerTime, now - m_lowPowerStartFrame);
    }
    // Must follow the comparison above, which needs the state of the previous update.
    m_hadSufficientPower = sufficient;
    m_firstUpdate = false;
}

// One object may raise several counters, since the kinds are tested independently. The builder has
// no influence on the counts.
void AcademyStats::recordProduction(const Object& object, const Object* builder)
{
    (void)builder;
    static const KindOfType supplyCenter = kind("FS_SUPPLY_CENTER");
    static const KindOfType dozer = kind("DOZER");
    static const KindOfType infantry = kind("INFANTRY");
    static const KindOfType vehicle = kind("VEHICLE");
    static const KindOfType harvester = kind("HARVESTER");
    static const KindOfType hero = kind("HERO");
    static const KindOfType strategyCenter = kind("FS_STRATEGY_CENTER");
    static const KindOfType moneyHacker = kind("MONEY_HACKER");
    static const KindOfType blackMarket = kind("FS_BLACK_MARKET");
    static const KindOfType supplyDropZone = kind("FS_SUPPLY_DROPZONE");
    static const KindOfType barracks = kind("FS_BARRACKS");
    static const KindOfType warFactory = kind("FS_WARFACTORY");
    static const KindOfType advancedTech = kind("FS_ADVANCED_TECH");
    static const KindOfType disguiser = kind("DISGUISER");
    if (m_unsupportedSide)
        return;
    const uint32_t now = currentFrame();
    if (object.hasKindOf(supplyCenter))
        ++m_supplyCentersBuilt;
    if (object.hasKindOf(dozer))
        ++m_dozersBuilt;
    // Dozers and harvesters are left out, so building workers does not interrupt an idle stretch.
    if ((object.hasKindOf(infantry) || object.hasKindOf(vehicle)) && !object.hasKindOf(dozer) &&
        !object.hasKindOf(harvester)) {
        // The gap is taken before the last frame moves on. Units at frames 3000 and 13500 leave a
        // gap of 10500, above the 9000 that bring the idle hint; the first unit is measured from
        // frame 0.
        m_longestProductionGap = std::max(m_longestProductionGap, now - m_lastProductionFrame);
        m_lastProductionFrame = now;
    }
    if (object.hasKindOf(harvester))
        ++m_gatherersBuilt;
    if (object.hasKindOf(hero))
        ++m_heroesBuilt;
    if (object.hasKindOf(strategyCenter))
        m_hasStrategyCenter = true;
    // Tunnels are recognised by their contain module and not by a kind.
    if (const ContainModuleInterface* contain = object.getContain(); contain != nullptr && contain->isTunnelContain())
        m_hasTunnelNetwork = true;
    // Counts an object once even if it matches more than one of these kinds.
    if (object.hasKindOf(moneyHacker) || object.hasKindOf(blackMarket) || object.hasKindOf(supplyDropZone))
        ++m_secondaryIncomeBuildings;
    // The limit itself still counts as early, here and in the two tests below.
    if (object.hasKindOf(barracks) && now <= EARLY_BARRACKS_FRAME)
        m_builtBarracksEarly = true;
    if (object.hasKindOf(warFactory) && now <= EARLY_WAR_FACTORY_FRAME)
        m_builtWarFactoryEarly = true;
    if (object.hasKindOf(advancedTech) && now <= EARLY_ADVANCED_TECH_FRAME)
        m_builtAdvancedTechEarly = true;
    if (object.hasKindOf(disguiser))
        ++m_disguisersBuilt;
}

// The gap must be measured before the last deposit frame is replaced, or it would come out as 0.
// Deposits at frames 1000 and 5000 give 4000, which is above the 3600 for the income hint.
void AcademyStats::noteDeposit()
{
    const uint32_t now = currentFrame();
    m_longestIncomeGap = std::max(m_longestIncomeGap, now - m_lastDepositFrame);
    m_lastDepositFrame = now;
}

// A granted radar upgrade still settles the radar hint, but only upgrades that were not granted
// add to the research count.
void AcademyStats::noteUpgradeResearched(const UpgradeTemplate* upgrade, bool granted)
{
    if (upgrade != nullptr && upgrade->getAcademyClassify() == ACT_UPGRADE_RADAR)
        m_researchedRadarUpgrade = true;
    if (!granted)
        ++m_upgradesResearched;
}

// Only powers classified as ACT_SUPERPOWER count; others pass without effect.
void AcademyStats::noteSpecialPowerUsed(const SpecialPowerTemplate* power)
{
    if (power != nullptr && power->definition().academyClassify == ACT_SUPERPOWER)
        ++m_superweaponsUsed;
}

// The exchange reads and clears in one step, so a note staged at the same moment lands in this
// total or in the next one and is not lost. Calling it again with nothing staged adds 0.
void AcademyStats::applyStagedNotes()
{
    m_dragSelections += m_stagedDragSelections.exchange(0, std::memory_order_relaxed);
    m_doubleClickOrders += m_stagedDoubleClickOrders.exchange(0, std::memory_order_relaxed);
}

// Uses the first tier with an applicable hint; later tiers are reached only when the earlier ones
// are empty. Staged selections and orders count here only after applyStagedNotes has run. A false
// result means no hint was added, though the info may already have been reset.
bool AcademyStats::calculateAcademyAdvice(AcademyAdviceInfo* info)
{
    if (m_unsupportedSide || info == nullptr || m_player == nullptr)
        return false;
    info->tipCount = 0;
    info->text = u"\n\n";
    const uint32_t now = currentFrame();
    const PlayerTemplate* faction = m_player->getPlayerTemplate();
    const AsciiString baseSide = faction != nullptr ? faction->getBaseSide() : AsciiString();

    // The stretch since the last unit is still open, so it is closed here for the comparison. With
    // the last unit at frame 12000 and the advice asked at 22000 it counts as 10000. Keeping the
    // maximum makes repeated calls harmless.
    m_longestProductionGap = std::max(m_longestProductionGap, now - m_lastProductionFrame);
    // update closes a low-power stretch only when power returns, so one that is still running has
    // to be added here.
    if (!m_player->getEnergy().hasSufficientPower())
        m_longestLowPowerTime = std::max(m_longestLowPowerTime, now - m_lowPowerStartFrame);
    // The conditions are evaluated while the list is built, so the gaps above must be brought up
    // to date first. A last production frame of 0 stands for no unit recorded yet.
    const std::vector<Hint> first = {
        {"ACADEMY:BuildSupplyCenterEarlier", m_couldNotAffordSupplyCenter},
        {"ACADEMY:TryBuildingRadar", !m_researchedRadarUpgrade},
        {"ACADEMY:BuildMorePeons", m_dozersBuilt <= 1},
        {"ACADEMY:TryCapturingStructures", m_structuresCaptured == 0},
        {"ACADEMY:SpendValdorsPoints", m_purchasePointsSpent == 0},
        {"ACADEMY:TryUsingSuperweapons", m_superweaponsUsed == 0},
        {"ACADEMY:TryGarrisoningAStructure", m_structuresGarrisoned == 0},
        {"ACADEMY:IdleBuildingUnits", m_longestProductionGap > IDLE_PRODUCTION_FRAMES || m_lastProductionFrame == 0},
        {"ACADEMY:TryDragSelectingUnits", m_dragSelections == 0},
        {"ACADEMY:ResearchUpgrades", m_upgradesResearched == 0},
        {"ACADEMY:RanOutOfPower", m_longestLowPowerTime > LOW_POWER_FRAMES},
        {"ACADEMY:BuildMoreGatherers", m_gatherersBuilt == 0},
        {"ACADEMY:BuildAHero", m_heroesBuilt == 0},
    };
    if (addOneHint(first, *info))
        return true;

    // Some of these hints depend on having the means: the battle plan needs a strategy center, the
    // tunnel hint a tunnel network, and the salvage hint a particular base side.
    const std::vector<Hint> second = {
        {"ACADEMY:PickStrategyCenterPlan", m_hasStrategyCenter && !m_pickedBattlePlan},
        {"ACADEMY:UseTunnelNetwork", m_hasTunnelNetwork && m_tunnelNetworkUses == 0},
        {"ACADEMY:UseControlGroups", m_hotkeySelections == 0},
        {"ACADEMY:UseSecondaryIncomeMethods", m_secondaryIncomeBuildings == 0},
        {"ACADEMY:ClearBuildings", m_occupantsKilledByClearing == 0},
        {"ACADEMY:PickUpSalvage", sideIs(baseSide, "ZUV") && m_salvagePickedUp == 0},
        {"ACADEMY:UseGuardAbility", m_guardAbilityUses == 0},
        {"ACADEMY:MultipleSupplyCenters", m_supplyCentersBuilt < 2},
    };
    if (addOneHint(second, *info))
        return true;

    // Closes the running income gap in the same way; only the third tier reads it.
    m_longestIncomeGap = std::max(m_longestIncomeGap, now - m_lastDepositFrame);
    // Two hints look at other players' counters: the mine count comes from the local player and
    // the unmanned vehicles from the neutral one. Where those statistics are not found, the hints
    // simply do not apply.
    const AcademyStats* local = ThePlayerList != nullptr ? statsOf(ThePlayerList->getLocalPlayer()) : nullptr;
    const AcademyStats* neutral = ThePlayerList != nullptr ? statsOf(ThePlayerList->getNeutralPlayer()) : nullptr;
    const std::vector<Hint> third = {
        {"ACADEMY:AlternateMouseInterface",
         TheWritableGlobalData == nullptr || !TheWritableGlobalData->useAlternateMouse},
        {"ACADEMY:DoubleClickAttackMoveGuard", m_doubleClickOrders == 0},
        {"ACADEMY:BuildBarracksSooner", !m_builtBarracksEarly},
        {"ACADEMY:BuildWarFactorySooner", !m_builtWarFactoryEarly},
        {"ACADEMY:BuildTechStructureSooner", !m_builtAdvancedTechEarly},
        {"ACADEMY:NoIncome", m_longestIncomeGap > NO_INCOME_FRAMES || m_lastDepositFrame == 0},
        {"ACADEMY:NoIncome", local != nullptr && local->m_mineHintCount > 0 && m_minesCleared == 0},
        {"ACADEMY:UnmannedVehicles",
         neutral != nullptr && neutral->m_vehiclesMadeUnmanned > 0 && m_vehiclesRecovered == 0},
        {"ACADEMY:DisguisedUnits", m_disguisersBuilt > 0 && m_disguisesUsed == 0},
        {"ACADEMY:Firestorm", sideIs(baseSide, "China") && m_firestormsCreated == 0},
    };
    // False here means that no tier had anything to suggest.
    return addOneHint(third, *info);
}

// The same sequence of calls serves both saving and loading, so the order and the types of the
// fields are the save format.
void AcademyStats::xfer(Xfer& xfer)
{
    // Only the ordinary counters are written, so staged notes must be moved into them first or
    // they would be missing from the save.
    if (xfer.mode() == XFER_MODE_SAVE)
        applyStagedNotes();
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    // The frame fields are absolute frame numbers and make sense only alongside the frame counter
    // of the same match.
    xfer.xferUnsignedInt(m_nextUpdateFrame);
    // Saved so that a match loaded after its first update does not count the player's existing
    // units as production again.
    xfer.xferBool(m_firstUpdate);
    xfer.xferBool(m_unsupportedSide);
    xfer.xferBool(m_couldNotAffordSupplyCenter);
    xfer.xferUnsignedInt(m_supplyCentersBuilt);
    // The price is saved, but the command set and the templates found with it are not; the
    // affordability check in update needs only the price.
    xfer.xferUnsignedInt(m_supplyCenterCost);
    xfer.xferBool(m_researchedRadarUpgrade);
    xfer.xferUnsignedInt(m_dozersBuilt);
    xfer.xferUnsignedInt(m_structuresCaptured);
    xfer.xferUnsignedInt(m_purchasePointsSpent);
    xfer.xferUnsignedInt(m_superweaponsUsed);
    xfer.xferUnsignedInt(m_structuresGarrisoned);
    xfer.xferUnsignedInt(m_longestProductionGap);
    xfer.xferUnsignedInt(m_lastProductionFrame);
    xfer.xferUnsignedInt(m_dragSelections);
    xfer.xferUnsignedInt(m_upgradesResearched);
    xfer.xferUnsignedInt(m_longestLowPowerTime);
    xfer.xferUnsignedInt(m_lowPowerStartFrame);
    xfer.xferBool(m_hadSufficientPower);
    xfer.xferUnsignedInt(m_gatherersBuilt);
    xfer.xferUnsignedInt(m_heroesBuilt);
    xfer.xferBool(m_hasStrategyCenter);
    xfer.xferBool(m_pickedBattlePlan);
    xfer.xferUnsignedInt(m_tunnelNetworkUses);
    // Comes after the use count, unlike the order in init; the position must stay as it is for
    // existing saves to read correctly.
    xfer.xferBool(m_hasTunnelNetwork);
    xfer.xferUnsignedInt(m_hotkeySelections);
    xfer.xferUnsignedInt(m_secondaryIncomeBuildings);
    xfer.xferUnsignedInt(m_occupantsKilledByClearing);
    xfer.xferUnsignedInt(m_salvagePickedUp);
    xfer.xferUnsignedInt(m_guardAbilityUses);
    xfer.xferUnsignedInt(m_doubleClickOrders);
    xfer.xferBool(m_builtBarracksEarly);
    xfer.xferBool(m_builtWarFactoryEarly);
    xfer.xferBool(m_builtAdvancedTechEarly);
    xfer.xferUnsignedInt(m_lastDepositFrame);
    xfer.xferUnsignedInt(m_longestIncomeGap);
    xfer.xferUnsignedInt(m_mineHintCount);
    xfer.xferUnsignedInt(m_minesCleared);
    xfer.xferUnsignedInt(m_vehiclesRecovered);
    xfer.xferUnsignedInt(m_vehiclesMadeUnmanned);
    xfer.xferUnsignedInt(m_disguisersBuilt);
    xfer.xferUnsignedInt(m_disguisesUsed);
    xfer.xferUnsignedInt(m_firestormsCreated);
}
