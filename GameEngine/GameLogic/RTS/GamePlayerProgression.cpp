// What a player can do and how it grows: sciences and ranks, upgrades, production changes, build
// legality, battle plans, the difficulty bonus, shared special-power recharge, the shortcut queries
// of the control bar and the notices of finished structures and units.

#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/RTS/Rank.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Announcer events the progression requests.
constexpr int32_t EVA_SUPERWEAPON_DETECTED_OWN_PARTICLECANNON = 2;
constexpr int32_t EVA_GENERAL_LEVEL_UP = 40;
// No next rank.
constexpr int32_t NO_NEXT_RANK = 0x7FFFFFFF;
// The ready frame of a member whose special power is disabled.
constexpr uint32_t DISABLED_READY_FRAME = 0xFFFFFFF5u;
// Test aid: special powers without cooldown.
constexpr uint32_t TEST_AID_NO_COOLDOWN = 8;

// Yields 0 while no game logic exists, so callers can stamp and compare ready frames without
// testing for it themselves.
uint32_t progressionFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

const RankInfo* rankLevel(int32_t level)
{
    return TheRankInfoStore != nullptr ? TheRankInfoStore->rankInfo(level) : nullptr;
}

// A missing store counts as zero ranks. setRankLevel raises that to 1, so a player without rank
// data stays at rank 1.
int32_t rankLevelCount()
{
    return TheRankInfoStore != nullptr ? TheRankInfoStore->rankLevelCount() : 0;
}

// The map's rank limit; a limit below 1 counts as 1.
int32_t rankLevelLimit()
{
    // Without game logic the limit falls back to 1000, which in practice leaves the number of
    // defined ranks as the bound.
    return std::max(1, TheGameLogic != nullptr ? TheGameLogic->getRankLevelLimit() : 1000);
}

// `missing` is the result for a level the store does not know. Callers pass NO_NEXT_RANK, so an
// absent rank reads as a threshold at the int32 maximum.
int32_t skillPointsNeeded(int32_t level, int32_t missing)
{
    const RankInfo* info = rankLevel(level);
    return info != nullptr ? info->definition().skillPointsNeeded : missing;
}

bool containsScience(const ScienceVec& sciences, ScienceType science)
{
    return std::find(sciences.begin(), sciences.end(), science) != sciences.end();
}

// Erases the first match only and reports whether there was one; setScienceAvailability uses that
// result to decide whether the second list needs a look.
bool removeScience(ScienceVec& sciences, ScienceType science)
{
    const auto found = std::find(sciences.begin(), sciences.end(), science);
    if (found == sciences.end())
        return false;
    sciences.erase(found);
    return true;
}

void recordScienceGained(int32_t playerIndex, ScienceType science)
{
    if (TheScriptEngine != nullptr)
        TheScriptEngine->recordScienceGained(playerIndex, science);
}

// A living member the shortcut queries look at: not under construction, not sold, not dead.
bool isShortcutCandidate(const Object& member)
{
    return !member.isEffectivelyDead() && !member.testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) &&
           !member.testStatus(OBJECT_STATUS_SOLD);
}

// The member's special-power module of the power type; null for none.
SpecialPowerModuleInterface* specialPowerModuleOfType(const Object& member, int32_t type)
{
    for (BehaviorModule* module : member.getModules())
        if (SpecialPowerModuleInterface* power = module->getSpecialPower();
            power != nullptr && power->getSpecialPowerTemplate() != nullptr &&
            power->getSpecialPowerTemplate()->getSpecialPowerType() == type)
            return power;
    return nullptr;
}

bool hasAnySpecialPowerModule(const Object& member)
{
    return std::any_of(member.getModules().begin(), member.getModules().end(),
                       [](BehaviorModule* module) { return module->getSpecialPower() != nullptr; });
}

// The ready frame the shortcut queries read: 0 with the no-cooldown test aid, the disabled frame for
// a disabled member (which wins).
uint32_t shortcutReadyFrame(const Object& member, const SpecialPowerModuleInterface& power)
{
    // The disabled frame lies just below 0xFFFFFFFF, so a disabled member sorts behind members
    // that are still recharging, yet findMostReadyShortcutSpecialPowerOfType can still return it
    // when nothing better exists. It never counts as ready.
    if (member.isDisabled())
        return DISABLED_READY_FRAME;
    const auto* owner = gamePlayerOf(member.getControllingPlayer());
    if (owner != nullptr && (owner->getTestAidFlags() & TEST_AID_NO_COOLDOWN) != 0)
        return 0;
    return power.getReadyFrame();
}

// Walks the name table up to its closing null pointer; the index of the name is the power type.
// The comparison is case-sensitive.
int32_t specialPowerTypeOf(const char* name)
{
    for (int32_t i = 0; SpecialPowerTypeNames[i] != nullptr; ++i)
        if (std::strcmp(SpecialPowerTypeNames[i], name) == 0)
            return i;
    return -1;
}

// 0 particle cannon, 1 nuke, 2 missile storm; -1 for a structure with none of these powers.
int32_t superweaponClass(const Object& structure)
{
    // Resolved once, on the first call, and kept for the rest of the run, so the power names are
    // not compared again for later structures.
    static const std::vector<std::pair<int32_t, int32_t>> classes = [] {
        std::vector<std::pair<int32_t, int32_t>> found;
        const std::pair<const char*, int32_t> names[] = {{"SPECIAL_PARTICLE_UPLINK_CANNON", 0},
                                                         {"SUPW_SPECIAL_PARTICLE_UPLINK_CANNON", 0},
                                                         {"LAZR_SPECIAL_PARTICLE_UPLINK_CANNON", 0},
                                                         {"SPECIAL_NEUTRON_MISSILE", 1},
                                                         {"NUKE_SPECIAL_NEUTRON_MISSILE", 1},
                                                         {"SUPW_SPECIAL_NEUTRON_MISSILE", 1},
                                                         {"SPECIAL_SCUD_STORM", 2}};
        // Names that are not in the table are dropped here. Otherwise their -1 would be stored as
        // if it were a real power type.
        for (const auto& [name, kind] : names)
            if (const int32_t type = specialPowerTypeOf(name); type >= 0)
                found.emplace_back(type, kind);
        return found;
    }();
    // The list order decides when a structure carries several of these powers: a particle cannon
    // wins over a nuke, and a nuke over a missile storm.
    for (const auto& [type, kind] : classes)
        if (specialPowerModuleOfType(structure, type) != nullptr)
            return kind;
    return -1;
}

} // namespace

// --- Control bar ---

void GamePlayer::markControlBarDirtyIfLocal() const
{
    if (isLocalPlayer() && TheLogicToClient != nullptr)
        TheLogicToClient->controlBarMarkUIDirty();
}

void GamePlayer::noteRankChanged(bool pointsChanged) const
{
    if (TheLogicToClient == nullptr)
        return;
    TheLogicToClient->controlBarOnPurchasePointsChanged(m_index);
    if (pointsChanged)
        TheLogicToClient->controlBarOnPurchasePointsChanged(m_index);
}

// --- Sciences ---

bool GamePlayer::hasScience(ScienceType science) const
{
    return containsScience(m_sciences, science);
}

bool GamePlayer::isScienceDisabled(ScienceType science) const
{
    return containsScience(m_disabledSciences, science);
}

bool GamePlayer::isScienceHidden(ScienceType science) const
{
    return containsScience(m_hiddenSciences, science);
}

// Adds the science without asking whether it may be granted or paid for; tryGrantScience and
// purchaseScience make those checks first. Returns false, with no side effects, when the player
// already has it.
bool GamePlayer::grantScience(ScienceType science)
{
    if (hasScience(science))
        return false;
    m_sciences.push_back(science);
    const uint32_t frame = progressionFrame();
    for (Object* member : members())
        for (BehaviorModule* module : member->getModules())
            if (SpecialPowerModuleInterface* power = module->getSpecialPower();
                power != nullptr && power->getRequiredScience() == science) {
                // Powers that waited for this science are started now. The ready frame is set
                // after the creation call, so the current frame is the value that stands and the
                // power begins without a recharge wait.
                power->onSpecialPowerCreation();
                power->setReadyFrame(frame);
            }
    if (TheLogicToClient != nullptr)
        TheLogicToClient->controlBarMarkUIDirty();
    recordScienceGained(m_index, science);
    return true;
}

// The checked way in: a science the store marks as not grantable is refused, and so is every
// science while there is no store. False can also mean that the player already had it.
bool GamePlayer::tryGrantScience(ScienceType science)
{
    if (TheScienceStore == nullptr || !TheScienceStore->isGrantable(science))
        return false;
    return grantScience(science);
}

bool GamePlayer::canPurchaseScience(ScienceType science) const
{
    // Disabled and hidden sciences are refused alike here; the two states differ only in which
    // list holds them.
    if (science == SCIENCE_INVALID || hasScience(science) || isScienceDisabled(science) || isScienceHidden(science))
        return false;
    if (TheScienceStore == nullptr || !TheScienceStore->playerHasPrerequisites(*this, science))
        return false;
    // A cost of 0 marks a science that cannot be bought, not one that is free. With 3 points, a
    // cost of 3 passes and a cost of 4 does not.
    const int32_t cost = TheScienceStore->purchaseCost(science);
    return cost != 0 && cost <= m_sciencePurchasePoints;
}

void GamePlayer::purchaseScience(ScienceType science)
{
    if (!canPurchaseScience(science))
        return;
    // The store needs no null test here, because canPurchaseScience has already returned false
    // without one.
    const int32_t cost = TheScienceStore->purchaseCost(science);
    addSciencePurchasePoints(-cost);
    m_academyStats.recordPurchasePointsSpent(static_cast<uint32_t>(std::max(cost, 0)));
    grantScience(science);
    markControlBarDirtyIfLocal();
}

void GamePlayer::setScienceAvailability(ScienceType science, int32_t state)
{
    // A science sits in at most one of the two lists. It is taken out of its old list before it
    // enters a new one, so repeated calls leave no duplicates.
    if (!removeScience(m_disabledSciences, science))
        removeScience(m_hiddenSciences, science);
    // State 1 disables and 2 hides. Any other value leaves the science in neither list, which
    // makes it available.
    if (state == 1)
        m_disabledSciences.push_back(science);
    else if (state == 2)
        m_hiddenSciences.push_back(science);
}

// The result is the state number setScienceAvailability expects: 0, 1 or 2, matched without regard
// to case. An unknown name gives -1, which that method would treat as available, so callers have
// to test for it.
int32_t GamePlayer::scienceAvailabilityFromName(const AsciiString& name)
{
    const char* const names[] = {"Available", "Disabled", "Hidden"};
    for (int32_t i = 0; i < 3; ++i)
        if (name.compareNoCase(names[i]) == 0)
            return i;
    return -1;
}

void GamePlayer::addSciencePurchasePoints(int32_t delta)
{
    const int32_t before = m_sciencePurchasePoints;
    // The sum is formed in 64 bits so that it cannot overflow before the clamp. With 2 points, a
    // delta of -5 ends at 0, not at -3.
    const int64_t points = static_cast<int64_t>(m_sciencePurchasePoints) + delta;
    m_sciencePurchasePoints = static_cast<int32_t>(std::clamp<int64_t>(points, 0, INT32_MAX));
    // The control bar hears of a real change only; a delta that the clamp swallows completely
    // stays silent.
    if (m_sciencePurchasePoints != before && TheLogicToClient != nullptr)
        TheLogicToClient->controlBarOnPurchasePointsChanged(m_index);
}

// --- Skill points and rank ---

bool GamePlayer::addSkillPoints(int32_t delta)
{
    // Rounds up, so a small positive award is not lost to a modifier below 1: 3 points at 0.5 give
    // 1.5 and count as 2.
    const int32_t gained = static_cast<int32_t>(std::ceil(static_cast<float>(delta) * m_skillPointsModifier));
    if (gained == 0)
        return false;
    // Points stop at the threshold of the highest rank that can be reached. With five ranks
    // defined and a map limit of 3, the cap is the threshold of rank 3.
    const int32_t cap = skillPointsNeeded(std::min(rankLevelCount(), rankLevelLimit()), NO_NEXT_RANK);
    m_skillPoints = static_cast<int32_t>(std::min<int64_t>(cap, static_cast<int64_t>(m_skillPoints) + gained));
    // One award may cross several thresholds, so the loop below climbs one rank at a time, and
    // setRankLevel refreshes the next threshold on each step. The result true says that the
    // threshold was met, even if the rank could not rise.
    if (m_skillPoints < m_skillPointsForNextRank)
        return false;
    // A level-up that changes nothing (the rank limit, a rank without a threshold) ends the loop.
    while (m_skillPoints >= m_skillPointsForNextRank)
        if (!setRankLevel(m_rankLevel + 1))
            break;
    return true;
}

void GamePlayer::addSkillPointsForKill(const Object& killer, const Object& victim)
{
    (void)killer;
    // A victim that was still being built earns the player nothing.
    if (victim.testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return;
    // The award depends on the victim's veterancy level as well as its type, and then passes
    // through the modifier and cap of addSkillPoints.
    addSkillPoints(victim.getTemplate()->getSkillPointValue(victim.getVeterancyLevel()));
}

// Moves to the given rank in either direction and returns false if the limits leave the rank where
// it is. addSkillPoints depends on that false to end its loop.
bool GamePlayer::setRankLevel(int32_t level)
{
    // First the level is held between 1 and the number of defined ranks, then the map's limit
    // lowers it further. Asking for 9 with five ranks and a limit of 4 gives 4.
    level = std::min(std::max(level, 1), std::max(rankLevelCount(), 1));
    const int32_t target = std::min(level, rankLevelLimit());
    if (target == m_rankLevel)
        return false;
    // Ranks cannot be undone one by one. Going down starts over at rank 1, and the loop below then
    // grants again from rank 2 up to the target; from 5 to 3 it runs for 2 and 3.
    if (target < m_rankLevel)
        resetRank();
    const int32_t pointsBefore = m_sciencePurchasePoints;
    // Each rank passed on the way hands out its own points and sciences, so a jump from 1 to 4
    // yields the grants of 2, 3 and 4. Rank 1 is never handled here; resetRank grants it.
    for (int32_t next = m_rankLevel + 1; next <= target; ++next) {
        const RankInfo* info = rankLevel(next);
        if (info == nullptr)
            continue;
        const RankDefinition& rank = info->definition();
        const int64_t points = static_cast<int64_t>(m_sciencePurchasePoints) + rank.sciencePurchasePointsGranted;
        m_sciencePurchasePoints = static_cast<int32_t>(std::clamp<int64_t>(points, 0, INT32_MAX));
        // When the rank is set directly, the skill points are lifted to the rank's threshold, so
        // they do not lag behind the rank. Points already above it are kept.
        m_skillPoints = std::max(m_skillPoints, rank.skillPointsNeeded);
        for (const ScienceType science : rank.sciencesGranted)
            grantScience(science);
        m_skillPointsForCurrentRank = rank.skillPointsNeeded;
    }
    // Above the highest defined rank there is no record, and the threshold becomes NO_NEXT_RANK.
    m_skillPointsForNextRank = skillPointsNeeded(target + 1, NO_NEXT_RANK);
    // Stored only after the loop, so the old rank is still in place while the sciences above are
    // granted and reported to the script engine.
    m_rankLevel = target;
    if (m_skillPointsForNextRank != 0) {
        ++m_levelUpAnnouncements;
        if (isLocalPlayer() && TheLogicToClient != nullptr)
            TheLogicToClient->evaSetShouldPlay(EVA_GENERAL_LEVEL_UP);
    }
    noteRankChanged(m_sciencePurchasePoints != pointsBefore);
    return true;
}

// Puts points, sciences and thresholds back to the start of rank 1. Sciences gained later by
// purchase or script are dropped, as the list is replaced and not merged.
void GamePlayer::resetRank()
{
    m_rankLevel = 1;
    m_skillPoints = 0;
    m_skillPointsForNextRank = skillPointsNeeded(2, NO_NEXT_RANK);
    m_skillPointsForCurrentRank = 0;
    const RankInfo* first = rankLevel(1);
    // The starting points are the template's own plus those of rank 1: 1 and 2 give 3. A missing
    // template or rank adds 0.
    const int64_t points =
        static_cast<int64_t>(m_template != nullptr ? m_template->getIntrinsicSciencePurchasePoints() : 0) +
        (first != nullptr ? first->definition().sciencePurchasePointsGranted : 0);
    m_sciencePurchasePoints = static_cast<int32_t>(std::clamp<int64_t>(points, 0, INT32_MAX));
    m_generalName = TheGameText != nullptr ? TheGameText->lookUp("SCIENCE:GeneralName") : UnicodeString();
    if (m_template != nullptr)
        m_sciences = m_template->getIntrinsicSciences();
    else
        m_sciences.clear();
    // The sciences of rank 1 join those of the template, and one named by both is kept once. They
    // are added directly, not through grantScience, so no special-power module is started here.
    if (first != nullptr)
        for (const ScienceType science : first->definition().sciencesGranted)
            if (!hasScience(science))
                m_sciences.push_back(science);
    for (const ScienceType science : m_sciences)
        recordScienceGained(m_index, science);
}

// --- Upgrades ---

Upgrade* GamePlayer::addUpgrade(const UpgradeTemplate* upgrade, int32_t status)
{
    if (upgrade == nullptr)
        return nullptr;
    // A player holds one record per upgrade; a later call with a new status changes that record
    // instead of adding a second.
    Upgrade& record = findOrAddUpgrade(*upgrade);
    record.setStatus(static_cast<Upgrade::Status>(status));
    if (status == Upgrade::STATUS_IN_PRODUCTION) {
        m_upgradesInProduction |= upgrade->getUpgradeMask();
    } else if (status == Upgrade::STATUS_COMPLETE) {
        // Completion moves the upgrade from one mask to the other, so hasUpgradeInProduction stops
        // reporting it as soon as hasUpgradeComplete starts to.
        m_upgradesInProduction.clearBits(upgrade->getUpgradeMask());
        m_upgradesCompleted |= upgrade->getUpgradeMask();
        // The members come last because the completed mask has to include the new upgrade before
        // their modules are refreshed.
        for (Object* member : members())
            member->updateUpgradeModules();
    }
    markControlBarDirtyIfLocal();
    return &record;
}

void GamePlayer::removeUpgrade(const UpgradeTemplate* upgrade)
{
    if (upgrade == nullptr)
        return;
    const auto found =
        std::find_if(m_upgrades.begin(), m_upgrades.end(),
                     [upgrade](const std::unique_ptr<Upgrade>& record) { return record->getTemplate() == upgrade; });
    // Erasing destroys the record, so a pointer that addUpgrade returned for it must not be used
    // after this.
    if (found != m_upgrades.end())
        m_upgrades.erase(found);
    // The masks are cleared even if no record was found, and whichever state the upgrade was in.
    m_upgradesInProduction.clearBits(upgrade->getUpgradeMask());
    m_upgradesCompleted.clearBits(upgrade->getUpgradeMask());
    markControlBarDirtyIfLocal();
}

bool GamePlayer::hasUpgradeComplete(const UpgradeTemplate* upgrade) const
{
    // A null template counts as not completed.
    return upgrade != nullptr && hasUpgradeComplete(upgrade->getUpgradeMask());
}

bool GamePlayer::hasUpgradeComplete(const UpgradeMaskType& mask) const
{
    return m_upgradesCompleted.containsAll(mask);
}

bool GamePlayer::hasUpgradeInProduction(const UpgradeTemplate* upgrade) const
{
    return upgrade != nullptr && m_upgradesInProduction.containsAll(upgrade->getUpgradeMask());
}

// --- Production changes ---

void GamePlayer::addKindOfProductionCostChange(const KindOfMaskType& kinds, float percent)
{
    // Equal changes share one entry with a reference count, so a second source of the same kinds
    // and percent does not alter the factor a second time.
    for (KindOfPercentProductionChange& change : m_kindOfProductionChanges)
        if (change.kindOf == kinds && change.percent == percent) {
            ++change.references;
            return;
        }
    m_kindOfProductionChanges.push_back({kinds, percent, 1});
}

// Has to be called with the same kinds and exactly the same float as the add, since the match is
// by equality. A change that was never added is ignored.
void GamePlayer::removeKindOfProductionCostChange(const KindOfMaskType& kinds, float percent)
{
    for (auto change = m_kindOfProductionChanges.begin(); change != m_kindOfProductionChanges.end(); ++change)
        if (change->kindOf == kinds && change->percent == percent) {
            // The entry goes when its last source does. Returning right after the erase also
            // matters, because the iterator is no longer valid.
            if (--change->references == 0)
                m_kindOfProductionChanges.erase(change);
            return;
        }
}

float GamePlayer::getProductionCostChangeBasedOnKindOf(const KindOfMaskType& kindOf) const
{
    float factor = 1.0f;
    // A change applies only if the thing has all the kinds it names. Factors multiply, not add:
    // -0.2 and -0.1 give 0.8 * 0.9 = 0.72, not 0.7. With no match the factor stays 1.
    for (const KindOfPercentProductionChange& change : m_kindOfProductionChanges)
        if (kindOf.containsAll(change.kindOf))
            factor *= 1.0f + change.percent;
    return factor;
}

void GamePlayer::countObjectsOfTypes(int32_t n, const ThingTemplate* const* templates, bool skipDead, int32_t* counts,
                                     bool skipUnderConstruction) const
{
    // `counts` belongs to the caller and needs room for n entries. It is zeroed once, before the
    // teams are visited, because the same array is handed to the count of each team.
    std::fill(counts, counts + n, 0);
    forEachTeam([&](Team& team) {
        countTeamMembersOfTypes(team.getFirstMember(), n, templates, skipDead, counts, skipUnderConstruction);
    });
}

// --- Build legality ---

bool GamePlayer::allowedToBuild(const ThingTemplate* thing) const
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    if (thing == nullptr)
        return false;
    // Structures and everything else have separate switches, so a player may be barred from
    // building a base and still produce units.
    return thing->isKindOf(structure) ? m_canBuildBase : m_canBuildUnits;
}

bool GamePlayer::canBuild(const ThingTemplate* thing) const
{
    if (thing == nullptr || !allowedToBuild(thing))
        return false;
    const BuildableStatus status = thing->getBuildable();
    if (status == BSTATUS_NO)
        return false;
    // This status skips the prerequisites and also the limit on simultaneous objects that is
    // tested at the end.
    if (status == BSTATUS_IGNORE_PREREQUISITES)
        return true;
    if (status == BSTATUS_ONLY_BY_AI && m_playerType != PLAYER_COMPUTER)
        return false;
    // The call stands to the left of &&, so each prerequisite is evaluated even after one has
    // failed.
    bool satisfied = true;
    for (const ProductionPrerequisite& prerequisite : thing->getPrerequisites())
        satisfied = prerequisite.isSatisfied(this) && satisfied;
    return satisfied && canBuildMoreOfType(thing);
}

// Compares the living members of the type, plus queued ones for units, with the type's limit. A
// limit of 0 means unlimited.
bool GamePlayer::canBuildMoreOfType(const ThingTemplate* thing) const
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    const uint32_t limit = thing->getMaxSimultaneousOfType();
    if (limit == 0)
        return true;
    // Types with the same link key share one limit: with a limit of 1, a living member of a linked
    // type blocks this one too. An unset key links nothing, or all types without a key would count
    // together.
    const NameKeyType link = thing->getMaxSimultaneousLinkKey();
    // Queued copies count for units only. With a limit of 3, two living units and one in a queue
    // already make the next one illegal.
    const bool countQueued = !thing->isKindOf(structure);
    uint32_t count = 0;
    for (const Object* member : members()) {
        if (member->isEffectivelyDead())
            continue;
        const ThingTemplate* type = member->getTemplate();
        if (type->isSameTypeAs(thing) ||
            (link != NAMEKEY_INVALID && link != NameKeyType{} && type->getMaxSimultaneousLinkKey() == link))
            ++count;
        if (countQueued)
            if (const ProductionUpdateInterface* production = member->findProductionUpdate())
                count += production->countUnitTypeInQueue(thing);
    }
    return count < limit;
}

bool GamePlayer::canAfford(const ThingTemplate* thing) const
{
    // Uses the price this player pays, not a fixed price of the type; having exactly that amount
    // is enough.
    return thing != nullptr && m_money.countMoney() >= thing->calcCostForPlayer(this);
}

// --- Battle plans ---

void GamePlayer::changeBattlePlan(int32_t plan, int32_t delta, BattlePlanBonuses& bonuses)
{
    // Plan numbers other than 1 to 3 are ignored without any change.
    int32_t* count = plan == 1   ? &m_bombardmentPlanCount
                     : plan == 2 ? &m_holdTheLinePlanCount
                     : plan == 3 ? &m_searchAndDestroyPlanCount
                                 : nullptr;
    if (count == nullptr)
        return;
    const int32_t before = *count;
    *count += delta;
    // Bonuses follow the first and the last source of a plan. Going from 0 to 1 applies them, 1 to
    // 2 and back to 1 only moves the count, and 1 to 0 takes them off.
    if (before == 0 && *count == 1) {
        applyBattlePlanBonuses(bonuses);
    } else if (*count == 0 && delta == -1) {
        // This overwrites the caller's object: after the last source is gone, `bonuses` holds the
        // inverse and not the values that were passed in.
        bonuses = bonuses.inverse(-1);
        applyBattlePlanBonuses(bonuses);
    }
}

void GamePlayer::applyBattlePlanBonuses(const BattlePlanBonuses& bonuses)
{
    // The running total is kept for objects that arrive later; changeBattlePlanBonuses applies it
    // to them. Scalars combine by multiplication, plan values by addition with a floor of 0.
    if (m_battlePlanBonuses == nullptr) {
        m_battlePlanBonuses = std::make_unique<BattlePlanBonuses>(bonuses);
    } else {
        BattlePlanBonuses& total = *m_battlePlanBonuses;
        total.armorScalar *= bonuses.armorScalar;
        total.sightRangeScalar *= bonuses.sightRangeScalar;
        total.bombardment = std::max(0, total.bombardment + bonuses.bombardment);
        total.holdTheLine = std::max(0, total.holdTheLine + bonuses.holdTheLine);
        total.searchAndDestroy = std::max(0, total.searchAndDestroy + bonuses.searchAndDestroy);
    }
    // Existing members receive the change and not the total, since their armor and sight already
    // carry the earlier scalars and would be scaled by them twice.
    for (Object* member : members())
        applyBattlePlanBonusesForObject(*member, bonuses);
}

void GamePlayer::applyBattlePlanBonusesForObject(Object& object, const BattlePlanBonuses& bonuses) const
{
    static const KindOfType projectileKind = KindOfMaskType::bitOf("PROJECTILE");
    const bool projectile = object.hasKindOf(projectileKind);
    const Object* reference = &object;
    // A projectile is judged by the kinds of the object that produced it. If that producer can no
    // longer be found, the projectile gets nothing.
    if (projectile)
        reference = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(object.getProducerID()) : nullptr;
    if (reference == nullptr)
        return;
    const KindOfMaskType& kinds = reference->getTemplate()->getKindOf();
    // One valid kind is enough to qualify, and one invalid kind is enough to exclude, even if a
    // valid one is present.
    if (!kinds.anyIntersectionWith(bonuses.validKindOf) || kinds.anyIntersectionWith(bonuses.invalidKindOf))
        return;
    // Armor and sight are scaled for real members only; a projectile takes just the weapon bonus
    // conditions below. A scalar of 1 is skipped because it changes nothing.
    if (!projectile) {
        if (bonuses.armorScalar != 1.0f)
            if (BodyModuleInterface* body = object.getBodyModule())
                body->applyDamageScalar(bonuses.armorScalar);
        if (bonuses.sightRangeScalar != 1.0f) {
            object.setVisionRange(object.getVisionRange() * bonuses.sightRangeScalar);
            object.setShroudClearingRange(object.getShroudClearingRange() * bonuses.sightRangeScalar);
        }
    }
    const std::pair<int32_t, int32_t> flags[] = {
        {WEAPONBONUSCONDITION_BATTLEPLAN_BOMBARDMENT, bonuses.bombardment},
        {WEAPONBONUSCONDITION_BATTLEPLAN_HOLDTHELINE, bonuses.holdTheLine},
        {WEAPONBONUSCONDITION_BATTLEPLAN_SEARCHANDDESTROY, bonuses.searchAndDestroy}};
    // A value above 0 sets the condition and anything else clears it, which is how the inverse
    // bonuses take a plan's condition off again.
    for (const auto& [flag, value] : flags) {
        if (value > 0)
            object.setWeaponBonusCondition(flag);
        else
            object.clearWeaponBonusCondition(flag);
    }
}

// Brings a single object up to the player's present total. Calling it twice for the same object
// would scale its sight range twice.
void GamePlayer::changeBattlePlanBonuses(Object& object)
{
    if (m_battlePlanBonuses != nullptr)
        applyBattlePlanBonusesForObject(object, *m_battlePlanBonuses);
}

// --- Difficulty ---

void GamePlayer::applyDifficultyBonusesForObject(Object& object, bool apply)
{
    // Outside single-player games and their replays nothing is touched, neither health nor weapon
    // bonus.
    if (TheGameLogic == nullptr || !TheGameLogic->isSingleGameOrItsReplay())
        return;
    const int32_t difficulty = std::clamp(getDifficulty(), 0, 2);
    // The table and the weapon bonus conditions share this order: three human entries, then three
    // for the computer. A player type of 1 at difficulty 2 gives 1 * 3 + 2 = 5, the hard computer
    // entry. A type above 1 would run past the six entries.
    const int32_t index = static_cast<int32_t>(m_playerType) * 3 + difficulty;
    if (TheWritableGlobalData != nullptr) {
        const float bonuses[] = {TheWritableGlobalData->humanSoloPlayerHealthBonusEasy,
                                 TheWritableGlobalData->humanSoloPlayerHealthBonusNormal,
                                 TheWritableGlobalData->humanSoloPlayerHealthBonusHard,
                                 TheWritableGlobalData->aiSoloPlayerHealthBonusEasy,
                                 TheWritableGlobalData->aiSoloPlayerHealthBonusNormal,
                                 TheWritableGlobalData->aiSoloPlayerHealthBonusHard};
        const float bonus = bonuses[index];
        BodyModuleInterface* body = object.getBodyModule();
        // Removing divides by the factor that applying multiplied with: 200 at 1.5 becomes 300,
        // and 300 / 1.5 is 200 again. The test for a bonus above 0 also keeps that division valid.
        // PRESERVE_RATIO keeps the current share of health.
        if (bonus != 1.0f && body != nullptr && bonus > 0.0f)
            body->setMaxHealth(apply ? body->getMaxHealth() * bonus : body->getMaxHealth() / bonus, PRESERVE_RATIO);
    }
    if (apply)
        object.setWeaponBonusCondition(WEAPONBONUSCONDITION_SOLO_HUMAN_EASY + index);
    else
        object.clearWeaponBonusCondition(WEAPONBONUSCONDITION_SOLO_HUMAN_EASY + index);
}

// --- Shared special-power recharge ---

uint32_t GamePlayer::getOrStartSpecialPowerReadyFrame(const SpecialPowerTemplate* power)
{
    // The first query for a power creates its shared entry at the current frame, and later queries
    // return that stored frame until it is set or reset.
    const uint32_t id = power->getID();
    for (const auto& [entry, frame] : m_specialPowerReadyFrames)
        if (entry == id)
            return frame;
    const uint32_t frame = progressionFrame();
    m_specialPowerReadyFrames.emplace_back(id, frame);
    return frame;
}

// Appends without looking for an existing entry. Lookups stop at the first match, so a second
// entry for the same power would never be read; setSpecialPowerReadyFrame is the call that
// replaces.
void GamePlayer::addSpecialPowerReadyFrame(const SpecialPowerTemplate* power, uint32_t frame)
{
    m_specialPowerReadyFrames.emplace_back(power->getID(), frame);
}

void GamePlayer::setSpecialPowerReadyFrame(const SpecialPowerTemplate* power, uint32_t frame)
{
    for (auto& entry : m_specialPowerReadyFrames)
        if (entry.first == power->getID()) {
            entry.second = frame;
            return;
        }
    addSpecialPowerReadyFrame(power, frame);
}

void GamePlayer::resetSpecialPowerReadyFrame(const SpecialPowerTemplate* power)
{
    for (auto& entry : m_specialPowerReadyFrames)
        if (entry.first == power->getID()) {
            // The reload time comes from the final override of the template, so map or mod
            // overrides count. At frame 1000 with a reload of 300, the power is ready at 1300.
            entry.second = progressionFrame() + power->finalOverride()->definition().reloadTime;
            return;
        }
    addSpecialPowerReadyFrame(power, progressionFrame());
}

// --- Shortcut queries ---

Object* GamePlayer::findMostReadyShortcutSpecialPowerOfType(int32_t type) const
{
    const uint32_t now = progressionFrame();
    Object* best = nullptr;
    uint32_t bestFrame = 0xFFFFFFFFu;
    for (Object* member : members()) {
        if (!isShortcutCandidate(*member))
            continue;
        // Type 0 is a special request: it takes the first member whose special-power update is
        // marked as a shortcut power, without looking at ready frames.
        if (type == 0 && hasAnySpecialPowerModule(*member)) {
            for (BehaviorModule* module : member->getModules())
                if (SpecialPowerUpdateInterface* update = module->getSpecialPowerUpdate();
                    update != nullptr && update->getSpecialPowerTemplate() != nullptr &&
                    update->getSpecialPowerTemplate()->finalOverride()->definition().shortcutPower)
                    return member;
            continue;
        }
        const SpecialPowerModuleInterface* power = specialPowerModuleOfType(*member, type);
        if (power == nullptr)
            continue;
        const uint32_t frame = shortcutReadyFrame(*member, *power);
        // A power that is already ready ends the search, so among several ready members the first
        // one wins. Otherwise the member with the earliest ready frame is returned. The comparison
        // is strict: a frame equal to the current one does not count yet.
        if (frame < now)
            return member;
        if (best == nullptr || frame < bestFrame) {
            best = member;
            bestFrame = frame;
        }
    }
    return best;
}

int32_t GamePlayer::countReadyShortcutSpecialPowersOfType(int32_t type) const
{
    const uint32_t now = progressionFrame();
    int32_t count = 0;
    for (const Object* member : members()) {
        if (!isShortcutCandidate(*member))
            continue;
        const SpecialPowerModuleInterface* power = specialPowerModuleOfType(*member, type);
        if (power == nullptr || shortcutReadyFrame(*member, *power) >= now)
            continue;
        const SpecialPowerTemplate* powerTemplate = power->getSpecialPowerTemplate();
        // Powers on a shared timer are ready together and are used as one, so once something has
        // been counted, further members add nothing. Three ready members with a shared timer give
        // 1, with timers of their own 3.
        if (count >= 1 && powerTemplate != nullptr && powerTemplate->finalOverride()->definition().sharedSyncedTimer)
            continue;
        ++count;
    }
    return count;
}

Object* GamePlayer::findMostReadyShortcutWeaponForThing(const ThingTemplate* thing, int32_t& percent) const
{
    Object* best = nullptr;
    percent = 0;
    for (Object* member : members()) {
        if (!isShortcutCandidate(*member) || !member->getTemplate()->isSameTypeAs(thing))
            continue;
        for (BehaviorModule* module : member->getModules()) {
            const SpecialPowerModuleInterface* power = module->getSpecialPower();
            if (power == nullptr)
                continue;
            // The fraction is cut, not rounded: 0.999 gives 99, so 100 appears only for a power
            // that is really ready.
            const int32_t ready = static_cast<int32_t>(power->getPercentReady() * 100.0f);
            // Strictly greater, so the first of several equal members is kept. If all stand at 0
            // percent, the result is null and `percent` is 0.
            if (ready > percent) {
                percent = ready;
                best = member;
            }
            // Only the first special-power module of a member is considered.
            break;
        }
        if (percent > 99)
            break;
    }
    return best;
}

// --- Construction and production notices ---

void GamePlayer::onStructureCompleted(Object* builder, Object& structure, bool isRebuild)
{
    if (m_computerOpponent != nullptr)
        m_computerOpponent->onStructureCompleted(builder, structure);
    if (TheScriptEngine != nullptr)
        TheScriptEngine->markObjectsChanged();
    if (TheAI != nullptr)
        if (Pathfinder* pathfinder = TheAI->getPathfinder()) {
            pathfinder->updateObstacleForObject(structure, false);
            pathfinder->updateObstacleForObject(structure, true);
        }
    // A rebuilt structure adds neither to the score nor to the money spent, while its power and
    // the academy's production record below are updated in both cases.
    if (!isRebuild) {
        m_scoreKeeper.addObjectBuilt(structure);
        m_scoreKeeper.addMoneySpent(static_cast<int32_t>(structure.getTemplate()->calcCostForPlayer(this)));
    }
    structure.adjustPowerForPlayer(true);
    m_academyStats.recordProduction(structure, builder);
    // What follows only informs the client; the game state is complete at this point.
    if (TheLogicToClient == nullptr)
        return;
    TheLogicToClient->controlBarMarkUIDirty();
    const Player* local = m_list.getLocalPlayer();
    const int32_t kind = superweaponClass(structure);
    if (local == nullptr || kind < 0)
        return;
    // Own, ally and enemy events follow each other in threes.
    const int32_t relation = local == structure.getControllingPlayer()                 ? 0
                             : local->relationWithTeam(structure.getTeam()) != ENEMIES ? 1
                                                                                       : 2;
    // Relation picks the group of three and kind the place in it: an own particle cannon is 2 + 0
    // + 0 = 2, an enemy nuke 2 + 2 * 3 + 1 = 9.
    TheLogicToClient->evaSetShouldPlay(EVA_SUPERWEAPON_DETECTED_OWN_PARTICLECANNON + relation * 3 + kind);
}

void GamePlayer::onUnitProduced(Object* factory, Object& unit)
{
    if (TheScriptEngine != nullptr)
        TheScriptEngine->markObjectsChanged();
    // Unlike a finished structure, a produced unit adds no money spent here.
    m_scoreKeeper.addObjectBuilt(unit);
    m_academyStats.recordProduction(unit, factory);
    if (m_computerOpponent != nullptr)
        m_computerOpponent->onUnitProduced(factory, unit);
}

void GamePlayer::logBuildOrder(Object* builder, Object* object) const
{
    // The order is logged by the object's type; without a builder, an object or game logic nothing
    // is written.
    if (builder != nullptr && object != nullptr && TheGameLogic != nullptr)
        TheGameLogic->aiEventLog().writeOrderLine(this, true, object->getTemplate());
}
