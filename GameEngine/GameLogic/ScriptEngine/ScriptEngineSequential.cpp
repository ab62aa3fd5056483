// The sequential-script table of the game's script engine: queuing, stopping, waits and the pass
// that advances every owner's running script once per logic frame.
//
// A sequential action may stop its own script, its queue or its team (or destroy the team) and may
// queue new scripts while the runner still uses the script: stops inside an action only mark the
// scripts, the runner deletes them when the action returns, and slots are addressed by position,
// never by a held reference. Owners are looked up by id at every visit.
//
// The idle test of a team reads its members directly (a team is idle when it has no members or
// every member with an AI is idle or effectively dead): no AI group is made for the test, so a
// team following a path as one group keeps its group.
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActionTypes.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace {

bool isTeamIdle(const Team& team)
{
    for (const Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember())
        if (member->getAI() != nullptr && !member->isEffectivelyDead() && !member->getAI()->isIdle())
            return false;
    return true;
}

// No members counts as all dead.
bool isTeamDead(const Team& team)
{
    for (const Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember())
        if (!member->isEffectivelyDead())
            return false;
    return true;
}

ScriptAction* nthAction(ScriptAction* first, int32_t index)
{
    if (index < 0)
        return nullptr;
    ScriptAction* action = first;
    for (int32_t i = 0; action != nullptr && i < index; ++i)
        action = action->next;
    return action;
}

// The first script of the slot not stopped during the running action (null: none).
SequentialScript* liveFront(const GameScriptEngine::SequentialSlot& slot)
{
    for (const auto& script : slot)
        if (!script->stopped)
            return script.get();
    return nullptr;
}

} // namespace

Team* GameScriptEngine::sequentialTeam(const SequentialScript& script)
{
    return script.teamId != 0 && TheTeamFactory != nullptr ? TheTeamFactory->findTeamByID(script.teamId) : nullptr;
}

Object* GameScriptEngine::sequentialUnit(const SequentialScript& script)
{
    return script.unitId != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(script.unitId)
                                                                  : nullptr;
}

void GameScriptEngine::queueSequentialScript(const SequentialScript& model)
{
    auto copy = std::make_unique<SequentialScript>(model);
    copy->actionIndex = -1;
    for (SequentialSlot& slot : m_sequentialScripts) {
        const SequentialScript* first = liveFront(slot);
        if (first != nullptr && ((first->unitId != INVALID_ID && first->unitId == copy->unitId) ||
                                 (first->teamId != 0 && first->teamId == copy->teamId))) {
            slot.push_back(std::move(copy));
            return;
        }
    }
    m_sequentialScripts.emplace_back();
    m_sequentialScripts.back().push_back(std::move(copy));
}

void GameScriptEngine::stopTeamSequentialScripts(const Team& team)
{
    const uint32_t id = team.getTeamID();
    for (std::size_t i = 0; i < m_sequentialScripts.size();) {
        const SequentialScript* first = liveFront(m_sequentialScripts[i]);
        if (id != 0 && first != nullptr && first->teamId == id)
            i = dropSequentialScriptSlot(i, true) + (m_sequentialActionDepth > 0 ? 1 : 0);
        else
            ++i;
    }
    if (m_currentTeam == &team)
        m_currentTeam = nullptr;
    if (m_currentTeamInstance == &team)
        m_currentTeamInstance = nullptr;
}

void GameScriptEngine::stopUnitSequentialScripts(ObjectID unitId)
{
    for (std::size_t i = 0; i < m_sequentialScripts.size();) {
        const SequentialScript* first = liveFront(m_sequentialScripts[i]);
        if (unitId != INVALID_ID && first != nullptr && first->unitId == unitId)
            i = dropSequentialScriptSlot(i, true) + (m_sequentialActionDepth > 0 ? 1 : 0);
        else
            ++i;
    }
}

void GameScriptEngine::setTeamSequentialWait(const Team& team, int32_t frames)
{
    const uint32_t id = team.getTeamID();
    for (const SequentialSlot& slot : m_sequentialScripts)
        if (SequentialScript* first = liveFront(slot); id != 0 && first != nullptr && first->teamId == id) {
            first->waitFrames = frames;
            return;
        }
}

void GameScriptEngine::setUnitSequentialWait(ObjectID unitId, int32_t frames)
{
    for (const SequentialSlot& slot : m_sequentialScripts)
        if (SequentialScript* first = liveFront(slot);
            unitId != INVALID_ID && first != nullptr && first->unitId == unitId) {
            first->waitFrames = frames;
            return;
        }
}

std::size_t GameScriptEngine::dropSequentialScriptSlot(std::size_t position, bool wholeQueue)
{
    if (position >= m_sequentialScripts.size())
        return position;
    SequentialSlot& slot = m_sequentialScripts[position];
    if (m_sequentialActionDepth > 0) {
        // An action is running: its script and slot stay until the runner sweeps.
        for (const auto& script : slot) {
            if (script->stopped)
                continue;
            script->stopped = true;
            m_sequentialSweepPending = true;
            if (!wholeQueue)
                break;
        }
        return position;
    }
    if (wholeQueue)
        slot.clear();
    else if (!slot.empty())
        slot.pop_front();
    if (slot.empty())
        m_sequentialScripts.erase(m_sequentialScripts.begin() + static_cast<std::ptrdiff_t>(position));
    return position;
}

void GameScriptEngine::sweepStoppedSequentialScripts()
{
    m_sequentialSweepPending = false;
    for (SequentialSlot& slot : m_sequentialScripts)
        slot.erase(std::remove_if(slot.begin(), slot.end(), [](const auto& script) { return script->stopped; }),
                   slot.end());
    m_sequentialScripts.erase(std::remove_if(m_sequentialScripts.begin(), m_sequentialScripts.end(),
                                             [](const SequentialSlot& slot) { return slot.empty(); }),
                              m_sequentialScripts.end());
}

void GameScriptEngine::clearSequentialScripts()
{
    for (std::size_t i = 0; i < m_sequentialScripts.size();)
        i = dropSequentialScriptSlot(i, true) + (m_sequentialActionDepth > 0 ? 1 : 0);
}

void GameScriptEngine::runSequentialAction(SequentialScript& script, ScriptAction& action, Team* team, Object* unit)
{
    // The action runs alone, with the owner as "<This Team>" and "<This Object>"; everything is put
    // back on every way out.
    struct Scope {
        GameScriptEngine& engine;
        ScriptAction& action;
        ScriptAction* next;
        Team* team;
        Object* object;
        ~Scope()
        {
            action.next = next;
            engine.m_currentTeam = team;
            engine.m_currentObject = object;
            --engine.m_sequentialActionDepth;
        }
    } scope{*this, action, action.next, m_currentTeam, m_currentObject};
    action.next = nullptr;
    m_currentTeam = team;
    m_currentObject = unit;
    ++m_sequentialActionDepth;

    using namespace ScriptActionType;
    switch (action.type) {
    case SKIRMISH_WAIT_FOR_COMMANDBUTTON_AVAILABLE_ALL:
    case SKIRMISH_WAIT_FOR_COMMANDBUTTON_AVAILABLE_PARTIAL: {
        const bool all = action.type == SKIRMISH_WAIT_FOR_COMMANDBUTTON_AVAILABLE_ALL;
        if (TheScriptConditions == nullptr ||
            !TheScriptConditions->isCommandButtonReady(action.getParameter(0), action.getParameter(1),
                                                       action.getParameter(2), all))
            script.holdAction = true;
        break;
    }
    case TEAM_WAIT_FOR_NOT_CONTAINED_ALL:
    case TEAM_WAIT_FOR_NOT_CONTAINED_PARTIAL:
        if (TheScriptConditions != nullptr &&
            TheScriptConditions->isTeamContained(action.getParameter(0),
                                                 action.type == TEAM_WAIT_FOR_NOT_CONTAINED_ALL))
            script.holdAction = true;
        break;
    default: executeActions(&action); break;
    }
}

void GameScriptEngine::runSequentialScripts()
{
    std::size_t i = 0;
    std::size_t previous = SIZE_MAX;
    int32_t repeats = 0;
    while (i < m_sequentialScripts.size()) {
        // One position is visited at most MAX_SEQUENTIAL_VISITS times in a row per pass.
        repeats = i == previous ? repeats + 1 : 0;
        previous = i;
        if (repeats >= MAX_SEQUENTIAL_VISITS) {
            ++i;
            continue;
        }
        SequentialScript* script = m_sequentialScripts[i].front().get();
        Object* unit = sequentialUnit(*script);
        Team* team = sequentialTeam(*script);
        if (unit == nullptr && team == nullptr) {
            dropSequentialScriptSlot(i, false);
            continue;
        }
        Player* owner = unit != nullptr ? unit->getControllingPlayer() : team->getControllingPlayer();
        m_currentPlayer = owner != nullptr && owner->isSkirmishAIPlayer() ? owner : nullptr;
        AIUpdateInterface* ai = unit != nullptr ? unit->getAI() : nullptr;
        if (ai == nullptr && team == nullptr) {
            ++i;
            continue;
        }
        bool idle = (ai != nullptr && ai->isIdle()) || (team != nullptr && isTeamIdle(*team));
        if (!((idle && script->waitFrames < 1) || script->waitFrames == 0)) {
            if (script->waitFrames > 0)
                --script->waitFrames;
            ++i;
            continue;
        }

        const bool newStep = !script->holdAction;
        if (script->holdAction)
            script->holdAction = false;
        else
            ++script->actionIndex;
        ScriptAction* action =
            script->script != nullptr ? nthAction(script->script->trueActions, script->actionIndex) : nullptr;
        if (action == nullptr) {
            // The run is over: again behind the owner's other queued scripts, or gone.
            if (script->repeatsLeft != 0 && script->script != nullptr) {
                if (script->repeatsLeft > 0)
                    --script->repeatsLeft;
                script->waitFrames = -1;
                queueSequentialScript(*script);
            }
            dropSequentialScriptSlot(i, false);
            continue;
        }

        // The report is made before the action runs: the action may end the team it names.
        std::string report;
        if (newStep) {
            const AsciiString ownerName = unit != nullptr ? unit->getName() : team->getPrototypeName();
            report = std::string("Advancing SeqScript '") + script->script->name.str() + "' on " + ownerName.str() +
                     " -- " + action->displayText(m_templates).str();
        }
        script->waitFrames = -1;
        runSequentialAction(*script, *action, team, unit);
        if (newStep)
            appendDebugMessage(AsciiString(report.c_str()), false);

        if (m_sequentialSweepPending) {
            const bool stopped = script->stopped;
            sweepStoppedSequentialScripts();
            if (stopped) {
                // The script is gone: whatever now holds its position is visited.
                i = std::min(i, m_sequentialScripts.size());
                continue;
            }
            for (std::size_t at = 0; at < m_sequentialScripts.size(); ++at)
                if (m_sequentialScripts[at].front().get() == script)
                    i = at;
        }
        if (script->holdAction) {
            ++i;
            continue;
        }
        unit = sequentialUnit(*script);
        team = sequentialTeam(*script);
        if (unit == nullptr && team == nullptr)
            continue; // dropped at the next visit
        ai = unit != nullptr ? unit->getAI() : nullptr;
        if (ai == nullptr && team == nullptr) {
            ++i;
            continue;
        }
        idle = (ai != nullptr && ai->isIdle()) || (team != nullptr && isTeamIdle(*team));
        if (!idle) {
            ++i;
            continue;
        }
        const bool dead = unit != nullptr ? unit->isEffectivelyDead() : isTeamDead(*team);
        if (dead)
            dropSequentialScriptSlot(i, true);
        // Idle and alive: the next action runs in this frame.
    }
    m_currentPlayer = nullptr;
}
