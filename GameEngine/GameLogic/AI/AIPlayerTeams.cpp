// AIPlayer: building, recruiting, training and activating teams; the factory search; the map start.

#include "GameEngine/GameLogic/AI/AIPlayer.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Gives null when there is no team factory. Callers test the result before they build a queue
// entry around it.
GameTeam* createTeamOf(const AsciiString& name)
{
    TeamFactory* teams = TheTeamFactory;
    return teams != nullptr ? teams->createTeam(name) : nullptr;
}

// Deletes the team instance (its destruction takes its entries out of the opponents' queues).
void deleteTeamInstance(GameTeam* team)
{
    // The factory is reached through the team's own prototype, so this call has to come before the
    // delete.
    team->getPrototype().getFactory().removeOverridesToTeam(team);
    delete team;
}

// A delay divided by a pacing rate of the AI data, truncated. A rate that is not above 0 (the data
// leaves it out) keeps the delay, and the quotient is held within the int range.
int32_t dividedDelay(int32_t delay, float rate)
{
    // Written as a negated comparison so that a NaN rate also keeps the delay. With a delay of
    // 900, a rate of 2.0 gives 450, a rate of 0.5 gives 1800, and a rate of 0 leaves 900.
    if (!(rate > 0.0f))
        return delay;
    const double quotient = static_cast<double>(static_cast<float>(delay) / rate);
    // The clamp comes before the cast because converting an out-of-range floating value to an
    // integer is undefined. It works in double because INT32_MAX has no exact float value.
    return static_cast<int32_t>(std::clamp(quotient, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

float maxRecruitRadius()
{
    return TheAI != nullptr ? TheAI->getAiData().maxRecruitRadius : 0.0f;
}

// The empty name for an object without a team only ends up in the recruiting message of
// takeRecruit.
AsciiString teamNameOf(const Object& object)
{
    const Team* team = object.getTeam();
    return team != nullptr ? team->getPrototypeName() : AsciiString();
}

// The cast yields null both for a unit without an AI and for an AI that takes no commands. Such a
// unit gets no order and stays where it is.
void orderMove(Object& unit, const Coord3D& position)
{
    if (auto* orders = dynamic_cast<AICommandInterface*>(unit.getAI()))
        orders->commandMoveToPosition(position, CMD_FROM_AI);
}

void orderIdle(Object& unit)
{
    if (AIUpdateInterface* ai = unit.getAI())
        ai->aiIdle(CMD_FROM_AI);
}

// Decides whether a team still has something worth reinforcing: a member that is dead, destroyed
// or without a template does not count, nor does a structure, projectile or mine. The kind bits
// are looked up by name once, on the first call.
bool isLiveUnit(const Object& object)
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    if (object.isEffectivelyDead() || object.testStatus(OBJECT_STATUS_DESTROYED) || object.getTemplate() == nullptr)
        return false;
    const ThingTemplate& thing = *object.getTemplate();
    return !thing.isKindOf(structure) && !thing.isKindOf(projectile) && !thing.isKindOf(mine);
}

// A member that is dead or has no AI counts as idle; otherwise it could hold back the activation
// of its team until the timeout.
bool isMemberIdle(const Object& member)
{
    const AIUpdateInterface* ai = member.getAI();
    return ai == nullptr || member.isEffectivelyDead() || ai->isIdle();
}

// False for a team without members, whereas the all-idle test in checkReadyTeams is true for one.
bool isAnyMemberIdle(const GameTeam& team)
{
    bool anyIdle = false;
    team.iterateMembers([&](Object& member) { anyIdle = anyIdle || isMemberIdle(member); });
    return anyIdle;
}

// The prototype's production condition script when its true actions run on the team's creation;
// null otherwise.
const Script* onCreateScript(const TeamPrototype& prototype)
{
    const TeamTemplateInfo& info = prototype.getTemplateInfo();
    if (!info.executeActions || TheScriptEngine == nullptr || info.productionCondition.isEmpty())
        return nullptr;
    return TheScriptEngine->findScript(info.productionCondition);
}

// The script may exist without true actions, so both are tested. The actions run with this team as
// their context and may destroy it, so a caller must not rely on the team afterwards.
void runOnCreateActions(GameTeam& team)
{
    if (const Script* script = onCreateScript(team.getPrototype()); script != nullptr && script->trueActions != nullptr)
        TheScriptEngine->executeActions(script->trueActions, &team);
}

// A unit fresh from `factory` walks on from where its exit sends it to the team's home.
void sendProducedUnitHome(Object& unit, Object& factory, const Coord3D& home)
{
    auto* orders = dynamic_cast<AICommandInterface*>(unit.getAI());
    if (orders == nullptr)
        return;
    const AIUpdate* ai = aiUpdateOf(&unit);
    // The goal is read before the new command is dispatched, while the state machine still holds
    // the one the exit gave. Without a state machine the unit's present position becomes the first
    // point of the path.
    const Coord3D goal = ai != nullptr && ai->getStateMachine() != nullptr ? *ai->getStateMachine()->getGoalPosition()
                                                                           : *unit.getPosition();
    AICommandRecord command(AICMD_FOLLOW_EXIT_PATH, CMD_FROM_AI);
    // Two points in order: first clear of the factory, then home. The factory is passed along as
    // the object whose exit is being followed.
    command.positionList = {goal, home};
    command.object = &factory;
    orders->dispatchCommand(command);
}

// What the map says of an entry's structure: its script name, object script, initial health and
// whether it may be sold (the entry's second map flag).
void applyBuildListProperties(const BuildListInfo& entry, Object& structure)
{
    NameKeyDictionary properties;
    properties.setAsciiString(LogicHelpers::key("objectName"), entry.buildingName);
    properties.setAsciiString(LogicHelpers::key("objectScriptAttachment"), entry.script);
    properties.setInt(LogicHelpers::key("objectInitialHealth"), entry.health);
    // The flag is handed over without negation: mapFlag2 being true marks the structure as
    // unsellable.
    properties.setBool(LogicHelpers::key("objectUnsellable"), entry.mapFlag2);
    structure.applyMapProperties(properties);
}

} // namespace

// Looks at the build queue alone; a team waiting in the ready queue is not found. A reinforcement
// entry counts as well, since its team belongs to the same prototype.
bool AIPlayer::isTeamQueued(const TeamPrototype& prototype) const
{
    for (const auto& entry : m_teamBuildQueue)
        if (entry->team != nullptr && &entry->team->getPrototype() == &prototype)
            return true;
    return false;
}

void AIPlayer::takeRecruit(Object& recruit, GameTeam& team, const AsciiString& teamName)
{
    // The message has to precede setTeam, because teamNameOf reads the team the recruit is about
    // to leave.
    debugMessage({"Team '", teamName.str(), "' recruits ", recruit.getTemplate()->getName().str(), " from team '",
                  teamNameOf(recruit).str(), "'"});
    recruit.setTeam(&team);
}

// --- Queueing and choosing teams --------------------------------------------------------------------

void AIPlayer::buildSpecificAITeam(TeamPrototype* prototype, bool priorityBuild)
{
    if (prototype == nullptr || !plays())
        return;
    const AsciiString& name = prototype->getName();
    if (!m_player->getCanBuildUnits()) {
        debugMessage({"Can't build team '", name.str(), "' because build units is disabled."});
        return;
    }
    // Existing singletons are refused here for priority builds. An ordinary build from
    // selectTeamToBuild has already passed isAllowedToBuildTeam, which compares the number of
    // teams with maxInstances.
    GameTeam* existing = prototype->isSingleton() ? prototype->getFirstTeam() : nullptr;
    if (priorityBuild && existing != nullptr && existing->hasAnyUnits()) {
        debugMessage({"Unable to build singleton team '", name.str(), "' because team already exists."});
        return;
    }
    bool moneyLacking = false;
    // Busy factories are good enough here, as no idle one is asked for. Of the reasons for
    // failure, a lack of money does not stop the queueing: the orders can wait for it, but not for
    // a factory that does not exist.
    if (!isPossibleToBuildTeam(*prototype, false, moneyLacking)) {
        if (!moneyLacking) {
            debugMessage({"Unable to build team '", name.str(), "' because required factories/tech don't exist."});
            return;
        }
        debugMessage({"Note - queueing team '", name.str(), "' but there is not enough money."});
    }
    const TeamTemplateInfo& info = prototype->getTemplateInfo();
    std::list<WorkOrder> orders;
    // The first loop makes the optional orders, for the units between minimum and maximum. As both
    // loops push to the front, the required orders of the second loop end up ahead of these.
    // Example: A with 1 to 3 units and B with exactly 2 give the list B x2 required, A x1
    // required, A x2 optional.
    for (int32_t i = 0; i < info.numUnitsInfo; ++i) {
        const auto& unit = info.unitsInfo[static_cast<std::size_t>(i)];
        const ThingTemplate* thing = findThing(unit.unitThingName);
        if (thing == nullptr || unit.maxUnits - unit.minUnits <= 0)
            continue;
        WorkOrder order;
        order.thing = thing;
        order.numRequired = unit.maxUnits - unit.minUnits;
        orders.push_front(order);
    }
    for (int32_t i = 0; i < info.numUnitsInfo; ++i) {
        const auto& unit = info.unitsInfo[static_cast<std::size_t>(i)];
        const ThingTemplate* thing = findThing(unit.unitThingName);
        if (thing == nullptr)
            continue;
        WorkOrder order;
        order.thing = thing;
        // A minimum of 0 still gives a required order, one that needs no units. The list is
        // therefore empty only when no unit name of the prototype has a template.
        order.numRequired = unit.minUnits;
        order.required = true;
        orders.push_front(order);
    }
    if (orders.empty()) {
        debugMessage({name.str(), " - contains 0 buildable units."}, true);
        return;
    }
    // The instance is created after the checks above, so a refused build leaves no empty team
    // behind.
    GameTeam* team = createTeamOf(name);
    if (team == nullptr)
        return;
    auto entry = std::make_unique<TeamInQueue>();
    entry->priorityBuild = priorityBuild;
    entry->workOrders = std::move(orders);
    entry->frameStarted = frameNow();
    entry->team = team;
    // checkTeamProduction and onUnitProduced walk the queue from the front, so a priority team
    // gets first call on recruits, factories and finished units.
    if (priorityBuild)
        m_teamBuildQueue.push_front(std::move(entry));
    else
        m_teamBuildQueue.push_back(std::move(entry));
    debugMessage({name.str(), " - starting team build."});
    m_teamTimer = 0;
    // Comes last because the actions may destroy the team and with it the queue entry; nothing
    // after this line uses either.
    runOnCreateActions(*team);
}

// Tests factories first and money second. A false result with moneyLacking set means that money
// alone is short; with moneyLacking clear, a factory is missing or, when an idle one is required,
// they are all busy.
bool AIPlayer::isPossibleToBuildTeam(const TeamPrototype& prototype, bool requireIdleFactory, bool& moneyLacking)
{
    moneyLacking = false;
    int32_t cost = 0;
    bool anyIdle = false;
    const TeamTemplateInfo& info = prototype.getTemplateInfo();
    for (int32_t i = 0; i < info.numUnitsInfo; ++i) {
        const auto& unit = info.unitsInfo[static_cast<std::size_t>(i)];
        const ThingTemplate* thing = findThing(unit.unitThingName);
        if (thing == nullptr)
            continue;
        // One unit type that no factory can make rules out the whole team, while a name without a
        // template is passed over.
        if (findFactory(thing, true) == nullptr)
            return false;
        // An idle factory for a single one of the unit types is enough; the others may be busy.
        if (findFactory(thing, false) != nullptr)
            anyIdle = true;
        // Single precision, truncated after each entry.
        const float entryCost = static_cast<float>(unit.minUnits + unit.maxUnits) * 0.5f *
                                static_cast<float>(thing->calcCostForPlayer(m_player));
        // The cost is that of the average team size. Example: 1 to 3 units at 800 give 4 * 0.5 *
        // 800 = 1600; then 0 to 1 unit at 225 adds 112.5, and 1712.5 is cut to 1712.
        cost = static_cast<int32_t>(entryCost + static_cast<float>(cost));
    }
    const float toStart = TheAI != nullptr ? TheAI->getAiData().teamResourcesToStart : 0.0f;
    // A share of the cost must be in hand, not the full sum: 1712 with a share of 0.25 needs 428.
    // Without AI data the share is 0 and the money test passes.
    const int64_t needed = static_cast<int64_t>(static_cast<float>(cost) * toStart);
    if (static_cast<int64_t>(m_player->getMoneyAmount()) >= needed)
        return anyIdle || !requireIdleFactory;
    moneyLacking = true;
    return false;
}

bool AIPlayer::isAllowedToBuildTeam(const TeamPrototype& prototype)
{
    // The const is cast away because evaluating the condition is done on a mutable prototype. The
    // condition is tested first, so a prototype that fails it is turned down without a message.
    auto& mutablePrototype = const_cast<TeamPrototype&>(prototype);
    if (!mutablePrototype.evaluateProductionCondition())
        return false;
    const int32_t count = prototype.countTeams();
    if (count >= prototype.getTemplateInfo().maxInstances) {
        debugMessage(
            {AsciiString().format("Team %s not chosen - %d already exist.", prototype.getName().str(), count).str()},
            true);
        return false;
    }
    // A prototype has at most one ordinary build under way from this path, even if maxInstances
    // would allow more teams.
    if (isTeamQueued(prototype))
        return false;
    bool moneyLacking = false;
    if (isPossibleToBuildTeam(prototype, true, moneyLacking))
        return true;
    debugMessage({AsciiString()
                      .format(moneyLacking ? "Team %s not chosen - Not enough money."
                                           : "Team %s not chosen - Factory/tech missing or busy.",
                              prototype.getName().str())
                      .str()},
                 true);
    return false;
}

bool AIPlayer::selectTeamToBuild()
{
    // Stands for "no candidate". With no team to build, reinforcement then has to beat just this
    // value.
    constexpr int32_t NO_PRIORITY = -99999;
    std::vector<TeamPrototype*> candidates;
    int32_t top = NO_PRIORITY;
    for (TeamPrototype* prototype : m_player->getTeamPrototypes()) {
        if (!isAllowedToBuildTeam(*prototype))
            continue;
        candidates.push_back(prototype);
        top = std::max(top, prototype->getTemplateInfo().productionPriority);
    }
    // Reinforcement is tried before a new team but must have a strictly higher priority. If the
    // best candidate has 10, a team to reinforce with 10 loses and one with 11 wins.
    if (selectTeamToReinforce(top))
        return true;
    if (candidates.empty())
        return false;
    debugMessage({"**AI** Selecting team to build"}, true);
    std::vector<TeamPrototype*> best;
    for (TeamPrototype* prototype : candidates)
        if (prototype->getTemplateInfo().productionPriority == top)
            best.push_back(prototype);
    // Candidates with the same top priority have equal chances. A random number is drawn even when
    // there is just one.
    TeamPrototype* chosen =
        best[static_cast<std::size_t>(getLogicRandomInt(0, static_cast<int>(best.size()) - 1, __FILE__, __LINE__))];
    if (!chosen->getTemplateInfo().hasHomeLocation && !isSkirmishAI())
        debugMessage({"Error : team '", chosen->getName().str(), "' has no Home Position (or Origin)."});
    buildSpecificAITeam(chosen, false);
    m_teamBuildReady = false;
    // The product is formed in 64 bits and clamped, since the seconds times 30 could overflow an
    // int. 10 seconds give 300; below the poor limit a rate of 0.5 makes that 600, above the
    // wealthy limit a rate of 2 makes it 150. Money exactly on a limit changes nothing.
    m_teamDelay = static_cast<int32_t>(std::clamp<int64_t>(int64_t{m_teamSeconds} * 30, INT32_MIN, INT32_MAX));
    if (TheAI != nullptr) {
        const auto& data = TheAI->getAiData();
        const int64_t money = m_player->getMoneyAmount();
        if (money < data.poor)
            m_teamDelay = dividedDelay(m_teamDelay, data.teamsPoorRate);
        else if (money > data.wealthy)
            m_teamDelay = dividedDelay(m_teamDelay, data.teamsWealthyRate);
    }
    return true;
}

// Picks one existing team that lacks a unit, puts an entry for that single unit at the front of
// the build queue and fills it by recruiting or, failing that, by training. Returns false and
// changes no queue when nothing beats minimumPriority.
bool AIPlayer::selectTeamToReinforce(int32_t minimumPriority)
{
    int32_t bar = minimumPriority;
    GameTeam* chosenTeam = nullptr;
    const ThingTemplate* chosenThing = nullptr;
    TeamPrototype* chosenPrototype = nullptr;
    for (TeamPrototype* prototype : m_player->getTeamPrototypes()) {
        const TeamTemplateInfo& info = prototype->getTemplateInfo();
        // The bar rises to the priority of the latest find, so of two prototypes with equal
        // priority the earlier one keeps the choice. A prototype that is already queued is left
        // out, which keeps a second reinforcement from being stacked on the first.
        if (isTeamQueued(*prototype) || !info.automaticallyReinforce || info.productionPriority <= bar)
            continue;
        for (GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam()) {
            bool anyLive = false;
            team->iterateMembers([&](Object& member) { anyLive = anyLive || isLiveUnit(member); });
            // A team with no live unit is not revived here; it would have to be built anew.
            if (!anyLive)
                continue;
            for (int32_t i = 0; i < info.numUnitsInfo; ++i) {
                const auto& unit = info.unitsInfo[static_cast<std::size_t>(i)];
                const ThingTemplate* thing = findThing(unit.unitThingName);
                if (unit.maxUnits <= 0 || thing == nullptr)
                    continue;
                int32_t count = 0;
                // Members are matched by template name, and one still under construction is not
                // counted.
                team->iterateMembers([&](Object& member) {
                    if (member.getTemplate() != nullptr && member.getTemplate()->getName() == thing->getName() &&
                        !member.testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
                        ++count;
                });
                // An idle factory is demanded even though a recruit may fill the place later. The
                // priority is compared per prototype, not here, so within one prototype the last
                // team and unit type that fit replace earlier finds.
                if (count < unit.maxUnits && findFactory(thing, false) != nullptr) {
                    chosenTeam = team;
                    chosenThing = thing;
                    chosenPrototype = prototype;
                    bar = info.productionPriority;
                }
            }
        }
    }
    if (chosenTeam == nullptr)
        return false;
    auto entry = std::make_unique<TeamInQueue>();
    entry->isReinforcement = true;
    WorkOrder order;
    order.thing = chosenThing;
    order.numRequired = 1;
    order.required = true;
    entry->workOrders.push_back(order);
    entry->frameStarted = frameNow();
    entry->team = chosenTeam;
    // Taken before the move. The entry lives on the heap, so the reference stays good after the
    // queue owns it.
    TeamInQueue& queued = *entry;
    m_teamBuildQueue.push_front(std::move(entry));
    const AsciiString& name = chosenPrototype->getName();
    debugMessage({name.str(), " - AutoReinforcing one ", chosenThing->getName().str()});
    const TeamTemplateInfo& info = chosenPrototype->getTemplateInfo();
    Coord3D near = info.homeLocation;
    // The search is centred on the team's first member when there is one, so that the recruit
    // comes from close by; the home location is the fallback.
    if (const Coord3D* first = chosenTeam->firstMemberPosition())
        near = *first;
    WorkOrder& open = queued.workOrders.front();
    if (Object* recruit = chosenTeam->findRecruitCandidate(chosenThing, near, maxRecruitRadius())) {
        // One of one required units is now there, so the order is filled without a factory.
        open.numCompleted = 1;
        takeRecruit(*recruit, *chosenTeam, name);
        // checkReadyTeams watches this id, not the whole team, to tell when the newcomer has
        // settled. For a trained unit onUnitProduced fills it in.
        queued.reinforcementId = recruit->getID();
        orderIdle(*recruit);
    } else {
        // The result can be ignored: if training does not start, the order keeps no factory and
        // checkTeamProduction tries again.
        startTraining(open, false, name);
    }
    m_teamTimer = 0;
    return true;
}

// --- Production, build time and activation ----------------------------------------------------------

namespace {

// Whether the factory's queue holds a unit of the type.
bool isTypeInProduction(const Object& factory, const ThingTemplate* thing)
{
    const ProductionUpdateInterface* production = factory.findProductionUpdate();
    if (production == nullptr || thing == nullptr)
        return false;
    // Any unit of the type counts, whichever order it was queued for.
    for (const ProductionEntry* entry = production->firstProduction(); entry != nullptr;
         entry = production->nextProduction(entry))
        if (entry->thing != nullptr && entry->thing->isSameTypeAs(thing))
            return true;
    return false;
}

} // namespace

// For each order recruiting comes first, then the check that the assigned factory still holds,
// then training. The order of steps matters: an order released by the factory check can be given
// to a new factory in the same pass.
void AIPlayer::checkTeamProduction()
{
    queueSupplyTruck();
    for (auto& entry : m_teamBuildQueue) {
        if (entry->team == nullptr)
            continue;
        GameTeam& team = *entry->team;
        const TeamPrototype& prototype = team.getPrototype();
        const TeamTemplateInfo& info = prototype.getTemplateInfo();
        const Coord3D home = info.hasHomeLocation ? info.homeLocation : m_baseCenter;
        // Without a home location and without a valid base centre there is no sensible place to
        // send a recruit, so it is set idle where it stands.
        const bool sendHome = info.hasHomeLocation || m_baseCenterValid;
        for (WorkOrder& order : entry->workOrders) {
            // An order already given to a factory is not recruited for, or the same place would be
            // filled twice. The loop ends when the order is full or no candidate is left.
            while (order.factoryId == INVALID_ID && order.numCompleted < order.numRequired) {
                Object* recruit = team.findRecruitCandidate(order.thing, home, maxRecruitRadius());
                if (recruit == nullptr)
                    break;
                ++order.numCompleted;
                takeRecruit(*recruit, team, prototype.getName());
                if (sendHome)
                    orderMove(*recruit, home);
                else
                    orderIdle(*recruit);
            }
            if (order.factoryId != INVALID_ID) {
                const Object* factory =
                    TheGameLogic != nullptr ? TheGameLogic->findObjectByID(order.factoryId) : nullptr;
                // A factory that is gone or has changed hands will not deliver, so the order lets
                // go of it.
                if (factory == nullptr || factory->getControllingPlayer() != m_player)
                    order.factoryId = INVALID_ID;
                // A new centre's own first truck that has not come (a centre without a truck of its
                // own to deliver) is trained after all, else the opponent would wait for ever.
                else if (order.isResourceGatherer && frameNow() - entry->frameStarted >= FIRST_TRUCK_WAIT_FRAMES &&
                         !isTypeInProduction(*factory, order.thing))
                    order.factoryId = INVALID_ID;
            }
            // Priority teams may queue behind other work in a busy factory; ordinary ones wait for
            // an idle one.
            if (order.isWaitingToBuild())
                startTraining(order, entry->priorityBuild, prototype.getName());
        }
    }
}

void AIPlayer::onUnitProduced(Object* factory, Object& unit)
{
    if (factory == nullptr || !plays())
        return;
    const WorkOrder* credited = nullptr;
    // The first entry that accepts the unit gets it and the walk stops, so one unit cannot fill
    // two orders. If none accepts it, credited is null after the loop.
    for (auto& entry : m_teamBuildQueue) {
        credited = entry->creditProducedUnit(*factory, unit);
        if (credited == nullptr)
            continue;
        // An entry can have no team; the unit is then credited but its team is not changed.
        if (entry->team != nullptr) {
            unit.setTeam(entry->team);
            if (entry->isReinforcement)
                entry->reinforcementId = unit.getID();
            const TeamTemplateInfo& info = entry->team->getPrototype().getTemplateInfo();
            if (info.hasHomeLocation)
                sendProducedUnitHome(unit, *factory, info.homeLocation);
        }
        break;
    }
    const bool placedAsTruck = takeProducedTruck(unit, credited != nullptr && credited->isResourceGatherer);
    if (!placedAsTruck && unit.getTemplate() != nullptr &&
        unit.getTemplate()->isKindOf(KindOfMaskType::bitOf("DOZER"))) {
        // The repair request is used up by the first dozer that arrives. A further dozer takes the
        // other branch and resets the timing of structure building.
        if (m_dozerQueuedForRepair) {
            m_repairDozer = unit.getID();
            m_dozerQueuedForRepair = false;
        } else {
            m_structureTimer = 0;
            m_structureDelay = 1;
        }
    }
    m_teamTimer = 0;
}

void AIPlayer::disband(std::unique_ptr<TeamInQueue> entry)
{
    // The entry is out of the queue already. It lets go of a team that is to be deleted before the
    // deletion, so the team's destruction finds nothing of it in the queues and the entry's
    // destructor touches no deleted team; a team that stays is made active by that destructor.
    GameTeam* team = entry->team;
    if (team != nullptr) {
        debugMessage({team->getPrototype().getName().str(), " - team disbanded, build time expired."});
        auto* defaultTeam = dynamic_cast<GameTeam*>(m_player->getDefaultTeam());
        if (team != defaultTeam) {
            // The members move to the default team before the instance is deleted, so the units
            // outlive their team. The default team itself is neither emptied nor deleted.
            team->transferMembersTo(defaultTeam);
            // A singleton's instance is kept, and the entry keeps its pointer to it.
            if (!team->getPrototype().isSingleton()) {
                entry->team = nullptr;
                deleteTeamInstance(team);
            }
        }
    }
    entry.reset();
}

void AIPlayer::checkQueuedTeams()
{
    const uint32_t now = frameNow();
    // Pass 1: build time limits. Entries to disband are collected and dealt with after the walk.
    std::vector<std::unique_ptr<TeamInQueue>> disbanded;
    for (auto it = m_teamBuildQueue.begin(); it != m_teamBuildQueue.end();) {
        TeamInQueue& entry = **it;
        // An entry without a team gets a limit of 0, and a limit of 0 or below means that it does
        // not expire.
        const int32_t limit =
            entry.team != nullptr ? entry.team->getPrototype().getTemplateInfo().initialIdleFrames : 0;
        // The limit frame itself still belongs to the build time. Started at frame 100 with a
        // limit of 300, an entry stays through frame 400 and is dealt with from 401 on.
        if (limit <= 0 || entry.frameStarted + static_cast<uint32_t>(limit) >= now) {
            ++it;
            continue;
        }
        // An expired entry without its required units is disbanded. With them it goes ahead
        // without the optional ones, unless something is still in production, in which case it
        // stays for that unit to arrive.
        if (entry.isMissingRequiredUnits()) {
            disbanded.push_back(std::move(*it));
        } else if (!entry.isAnyInProduction()) {
            m_teamReadyQueue.push_front(std::move(*it));
        } else {
            ++it;
            continue;
        }
        m_teamBuildQueue.erase(it);
        it = m_teamBuildQueue.empty() ? m_teamBuildQueue.end() : std::next(m_teamBuildQueue.begin());
    }
    for (auto& entry : disbanded)
        disband(std::move(entry));

    // Pass 2: filled teams go to the ready queue; a team still filling with an idle member runs its
    // on-create actions again. The actions run after the walk (they may destroy teams, and so
    // entries), on the teams that still exist then.
    std::vector<uint32_t> toRun;
    for (auto it = m_teamBuildQueue.begin(); it != m_teamBuildQueue.end();) {
        if ((*it)->areBuildsComplete()) {
            m_teamReadyQueue.push_front(std::move(*it));
            m_teamBuildQueue.erase(it);
            it = m_teamBuildQueue.empty() ? m_teamBuildQueue.end() : std::next(m_teamBuildQueue.begin());
            continue;
        }
        const GameTeam* team = (*it)->team;
        // Team ids are collected instead of pointers, because one team's actions may delete
        // another team on the list.
        if (team != nullptr && onCreateScript(team->getPrototype()) != nullptr && isAnyMemberIdle(*team))
            toRun.push_back(team->getTeamID());
        ++it;
    }
    const TeamFactory* teams = TheTeamFactory;
    // An id whose team is gone finds nothing and is passed over.
    for (uint32_t id : toRun)
        if (GameTeam* team = teams != nullptr ? teams->findTeamById(id) : nullptr)
            runOnCreateActions(*team);
}

void AIPlayer::checkReadyTeams()
{
    const uint32_t now = frameNow();
    for (auto it = m_teamReadyQueue.begin(); it != m_teamReadyQueue.end();) {
        TeamInQueue& entry = **it;
        bool ready = false;
        if (entry.isReinforcement) {
            const Object* unit =
                TheGameLogic != nullptr ? TheGameLogic->findObjectByID(entry.reinforcementId) : nullptr;
            // A reinforcement that has died or has no AI counts as ready, so its entry does not
            // linger.
            ready = unit == nullptr || unit->getAI() == nullptr || unit->getAI()->isIdle();
        } else if (entry.team != nullptr) {
            // Starts as true, so a team that has lost all its members is ready at once.
            bool allIdle = true;
            entry.team->iterateMembers([&](Object& member) { allIdle = allIdle && isMemberIdle(member); });
            const Script* onCreate = onCreateScript(entry.team->getPrototype());
            // With on-create actions one idle member is enough, since those actions may keep other
            // members busy.
            ready =
                allIdle || (onCreate != nullptr && onCreate->trueActions != nullptr && isAnyMemberIdle(*entry.team));
        } else {
            ready = true;
        }
        // The timeout counts from the frame the entry was started, not from its arrival in the
        // ready queue. A team that took long to build may thus be activated on its first check
        // here.
        if (!ready && entry.frameStarted + READY_TIMEOUT_FRAMES >= now) {
            ++it;
            continue;
        }
        // Ownership leaves the queue before activation, so the entry is no longer in the list
        // while its team is set active.
        std::unique_ptr<TeamInQueue> done = std::move(*it);
        m_teamReadyQueue.erase(it);
        done->activated = true;
        if (done->isReinforcement) {
            // The unit is already a member: it takes over what its team mates are doing.
            done->team = nullptr;
            Object* unit = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(done->reinforcementId) : nullptr;
            if (AIUpdate* ai = aiUpdateOf(unit))
                ai->joinTeamMateOrders();
        } else if (done->team != nullptr) {
            done->team->setActive();
            debugMessage({done->team->getPrototype().getName().str(), " - team activated."}, true);
        }
        done.reset();
        it = m_teamReadyQueue.empty() ? m_teamReadyQueue.end() : std::next(m_teamReadyQueue.begin());
    }
}

void AIPlayer::recruitSpecificAITeam(TeamPrototype* prototype, float radius)
{
    if (prototype == nullptr || !plays())
        return;
    const AsciiString& name = prototype->getName();
    // A singleton may be recruited again once its earlier instance has no units left.
    GameTeam* existing = prototype->isSingleton() ? prototype->getFirstTeam() : nullptr;
    if (existing != nullptr && existing->hasAnyUnits()) {
        debugMessage({"Unable to recruit singleton team '", name.str(), "' because team already exists."});
        return;
    }
    const TeamTemplateInfo& info = prototype->getTemplateInfo();
    if (!info.hasHomeLocation && !isSkirmishAI())
        debugMessage({"Error : team '", name.str(), "' has no Home Position (or Origin)."});
    // The team has to exist before the search, because candidates are looked for through it and
    // join it one by one.
    GameTeam* team = createTeamOf(name);
    if (team == nullptr)
        return;
    debugMessage({name.str(), " - Recruiting."});
    // A radius below 1 stands for practically the whole map; 0 becomes 99999, while 250 is used as
    // given.
    const float searchRadius = radius < 1.0f ? 99999.0f : radius;
    int32_t recruited = 0;
    for (int32_t i = 0; i < info.numUnitsInfo; ++i) {
        const auto& unit = info.unitsInfo[static_cast<std::size_t>(i)];
        const ThingTemplate* thing = findThing(unit.unitThingName);
        if (thing == nullptr)
            continue;
        // Takes up to the maximum of each type. The minimum is not consulted, so a single recruit
        // of any type is enough to keep the team.
        for (int32_t n = 0; n < unit.maxUnits; ++n) {
            Object* recruit = team->findRecruitCandidate(thing, info.homeLocation, searchRadius);
            if (recruit == nullptr)
                break;
            // The recruit changes team before the next search, which therefore starts from the
            // updated membership.
            takeRecruit(*recruit, *team, name);
            orderMove(*recruit, info.homeLocation);
            ++recruited;
        }
    }
    if (recruited > 0) {
        auto entry = std::make_unique<TeamInQueue>();
        entry->frameStarted = frameNow();
        entry->team = team;
        // There is nothing to produce, so the entry skips the build queue. checkReadyTeams
        // activates the team once its members have arrived and are idle, or after the timeout.
        m_teamReadyQueue.push_front(std::move(entry));
        debugMessage({name.str(), " - Finished recruiting."});
        return;
    }
    // A singleton's empty instance is kept, as in disband.
    if (!prototype->isSingleton())
        deleteTeamInstance(team);
    debugMessage({name.str(), " - Recruited 0 units, disbanding."});
}

// --- Factories --------------------------------------------------------------------------------------

Object* AIPlayer::findFactory(const ThingTemplate* thing, bool busyAllowed)
{
    if (thing == nullptr || m_player == nullptr || TheGameLogic == nullptr)
        return nullptr;
    // The first idle factory in build list order is returned at once. Busy ones are merely
    // remembered, the last one winning, and count only if the caller allows them.
    Object* busy = nullptr;
    for (BuildListInfo* entry = m_player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        Object* factory = TheGameLogic->findObjectByID(entry->objectID);
        if (factory == nullptr)
            continue;
        // The search also tidies the list: an entry whose structure now belongs to another player
        // loses its object id.
        if (factory->getControllingPlayer() != m_player) {
            entry->objectID = INVALID_ID;
            continue;
        }
        // A factory that is unfinished or being sold cannot take new work, though its entry keeps
        // the id.
        if (factory->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) || factory->testStatus(OBJECT_STATUS_SOLD))
            continue;
        ProductionUpdateInterface* production = factory->findProductionUpdate();
        if (production == nullptr || TheBuildAssistant == nullptr ||
            TheBuildAssistant->canMakeUnit(factory, thing) != BuildAssistant::CANMAKE_OK)
            continue;
        if (production->getProductionCount() == 0)
            return factory;
        busy = factory;
    }
    return busyAllowed ? busy : nullptr;
}

bool AIPlayer::startTraining(WorkOrder& order, bool busyAllowed, const AsciiString& teamName)
{
    Object* factory = findFactory(order.thing, busyAllowed);
    if (factory == nullptr)
        return false;
    ProductionUpdateInterface* production = factory->findProductionUpdate();
    if (production == nullptr || !production->queueCreateUnit(order.thing, production->requestUniqueUnitID()))
        return false;
    // Set only after the factory has accepted the unit. On failure the order is unchanged and can
    // be tried again later.
    order.factoryId = factory->getID();
    debugMessage({"Queuing ", order.thing->getName().str(), " for ", teamName.str()}, true);
    return true;
}

// --- Map start --------------------------------------------------------------------------------------

void AIPlayer::newMap()
{
    if (!plays() || TheGameLogic == nullptr)
        return;
    // The head is noted before entries are added for structures already on the map. Should an
    // added entry be put in front of it, the walk in buildInitialEntries does not visit it.
    BuildListInfo* const mapEntries = m_player->getBuildList();
    // Only objects of this player that can produce are entered, which makes them visible to
    // findFactory.
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object->getControllingPlayer() == m_player && object->findProductionUpdate() != nullptr)
            m_player->addBuildListEntryForObject(*object);
    // Comes after the additions, so that structures already standing on the map count towards the
    // centre as well.
    computeBaseCenter(m_baseCenter, m_baseRadius);
    buildInitialEntries(mapEntries);
}

void AIPlayer::buildInitialEntries(BuildListInfo* first)
{
    for (BuildListInfo* entry = first; entry != nullptr; entry = entry->getNext()) {
        const ThingTemplate* thing = findThing(entry->templateName);
        if (thing == nullptr)
            continue;
        // An entry not built at the start is granted one more rebuild, to pay for its first
        // construction: 2 becomes 3. The highest value is left alone, since adding 1 would wrap it
        // to 0.
        if (entry->isInitiallyBuilt)
            buildStructureNow(thing, *entry);
        else if (entry->numRebuilds != 0xFFFFFFFFu)
            ++entry->numRebuilds;
    }
}

// The centre is the plain mean of the entries' positions, and the radius reaches the farthest
// entry including part of its size. Entries without a template are skipped in both loops, so that
// the count and the extent rest on the same set.
void AIPlayer::computeBaseCenter(Coord3D& center, float& radius)
{
    float sumX = 0.0f;
    float sumY = 0.0f;
    int32_t count = 0;
    for (BuildListInfo* entry = m_player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        if (findThing(entry->templateName) == nullptr)
            continue;
        sumX += entry->location.x;
        sumY += entry->location.y;
        ++count;
    }
    radius = 0.0f;
    m_baseCenterValid = count > 0;
    // With nothing to average, the centre keeps its former value and the radius is 0.
    // m_baseCenterValid tells checkTeamProduction not to send recruits there.
    if (count == 0)
        return;
    center.x = sumX / static_cast<float>(count);
    center.y = sumY / static_cast<float>(count);
    float largest = 0.0f;
    for (BuildListInfo* entry = m_player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        const ThingTemplate* thing = findThing(entry->templateName);
        if (thing == nullptr)
            continue;
        // Two entries at (0,0) and (100,0) with a bounding radius of 25 give the centre (50,0) and
        // r = 10. Then dx = 60, dy = 10, and the base radius is the root of 3700, about 60.8.
        const float r = 0.4f * thing->getTemplateGeometryInfo().getBoundingCircleRadius();
        const float dx = std::fabs(entry->location.x - center.x) + r;
        const float dy = std::fabs(entry->location.y - center.y) + r;
        // Squares are compared, so that the root is taken once at the end.
        largest = std::max(largest, dx * dx + dy * dy);
    }
    radius = std::sqrt(largest);
}

Object* AIPlayer::buildStructureNow(const ThingTemplate* thing, BuildListInfo& entry)
{
    if (TheBuildAssistant == nullptr)
        return nullptr;
    Object* structure = TheBuildAssistant->buildObjectNow(nullptr, thing, entry.location, entry.angle, m_player);
    if (structure == nullptr)
        return nullptr;
    // The id links the entry to the structure, which is how findFactory reaches it. On failure
    // above, the entry stays untouched.
    entry.objectID = structure->getID();
    entry.objectTimestamp = frameNow() + 1;
    completeStructure(entry, *structure);
    return structure;
}

void AIPlayer::completeStructure(BuildListInfo& entry, Object& structure)
{
    // The properties come first because they carry the script name, which the structure should
    // have before the script engine is told of it.
    applyBuildListProperties(entry, structure);
    // Clears both states. While the first is set, findFactory passes the structure over.
    structure.setStatus(
        objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION) | objectStatusBit(OBJECT_STATUS_RECONSTRUCTING), false);
    structure.updateUpgradeModules();
    debugMessage({entry.templateName.str(), " - Building completed."}, true);
    if (ScriptEngine* scripts = TheScriptEngine) {
        // The name is settled before the entry's subroutine runs, so a script that refers to the
        // structure by name can find it.
        scripts->reassignDeadObjectName(&structure);
        scripts->callSubroutineForObject(entry.script, &structure);
    }
    setSupplyGatherers(entry, structure);
}
