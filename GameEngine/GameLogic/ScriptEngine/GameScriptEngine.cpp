/*
 * Runs the sides' map scripts once per logic update against the counters, flags and timers kept
 * here, and passes on the actions and conditions it does not handle itself to TheScriptActions and
 * TheScriptConditions. update calls updateScripts, which moves the timers, the fade and the movie
 * clocks first, then evaluates the sides' lists, then runs the sequential scripts. The player,
 * team and team instance a script works for are members that an evaluation sets and puts back.
 * newMap needs the sides' scripts in place, because it walks them to choose their teams and first
 * frames; clearState deletes those scripts. Random values come from the logic's generator, so the
 * order in which scripts are walked affects the game's result.
 */
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

// Action and condition numbers the engine handles itself.
enum : int32_t {
    // executeOwnAction compares these values with the type stored in a script action, so they must
    // agree with the numbers in the script data. A type without a case there goes to
    // TheScriptActions.
    ACTION_SET_FLAG = 1,
    ACTION_SET_COUNTER = 2,
    ACTION_NO_OP = 5,
    ACTION_SET_TIMER = 6,
    ACTION_ENABLE_SCRIPT = 8,
    ACTION_DISABLE_SCRIPT = 9,
    ACTION_CALL_SUBROUTINE = 10,
    ACTION_INCREMENT_COUNTER = 15,
    ACTION_DECREMENT_COUNTER = 16,
    ACTION_SET_MILLISECOND_TIMER = 20,
    ACTION_SET_TREE_SWAY = 100,
    ACTION_CAMERA_FADE_ADD = 121,
    ACTION_CAMERA_FADE_SUBTRACT = 122,
    ACTION_CAMERA_FADE_SATURATE = 123,
    ACTION_CAMERA_FADE_MULTIPLY = 124,
    ACTION_SET_ATTACK_PRIORITY_THING = 129,
    ACTION_SET_ATTACK_PRIORITY_KIND_OF = 130,
    ACTION_SET_DEFAULT_ATTACK_PRIORITY = 131,
    ACTION_SET_RANDOM_TIMER = 147,
    ACTION_SET_RANDOM_MSEC_TIMER = 148,
    ACTION_STOP_TIMER = 149,
    ACTION_RESTART_TIMER = 150,
    ACTION_ADD_TO_MSEC_TIMER = 151,
    ACTION_SUB_FROM_MSEC_TIMER = 152,

    // Conditions have their own numbering, which overlaps the actions': 1 is a counter test here
    // and a flag assignment above.
    CONDITION_FALSE = 0,
    CONDITION_COUNTER = 1,
    CONDITION_FLAG = 2,
    CONDITION_TRUE = 3,
    CONDITION_TIMER_EXPIRED = 4,
};

// Spread of the first evaluation frame of scripts with a delay.
constexpr int32_t START_FRAME_SPREAD = 60;
constexpr int32_t NEW_MAP_FADE_FRAMES = 33;

// The wind a reset restores: 60 degrees, a sway of 0.05497787 every 150 frames.
constexpr float DEFAULT_WIND_DIRECTION = 1.0471976f;
constexpr float DEFAULT_SWAY = 0.05497787f;
constexpr int16_t DEFAULT_SWAY_FRAMES = 150;
constexpr float DEFAULT_SWAY_RANDOMNESS = 0.2f;

// The comparison number comes straight from a script parameter, so an unknown one makes the
// condition false instead of failing. Example: compare(3, 1, 3) tests 3 <= 3 and is true.
bool compare(int32_t value, int32_t comparison, int32_t other)
{
    switch (comparison) {
    case 0: return value < other;
    case 1: return value <= other;
    case 2: return value == other;
    case 3: return value >= other;
    case 4: return value > other;
    case 5: return value != other;
    default: return false;
    }
}

} // namespace

GameScriptEngine::GameScriptEngine()
{
    // As after a reset, except: the fade all zero, both timers 0, the named objects to rebuild.
    m_wind = Wind{DEFAULT_WIND_DIRECTION,
                  GameMath::sin(DEFAULT_WIND_DIRECTION),
                  GameMath::cos(DEFAULT_WIND_DIRECTION),
                  DEFAULT_SWAY,
                  DEFAULT_SWAY,
                  DEFAULT_SWAY_RANDOMNESS,
                  DEFAULT_SWAY_FRAMES,
                  0};
    // The destructor undoes this on the same table, so the two calls must stay a pair.
    installScriptTemplateBlocks(m_templates);
}

GameScriptEngine::~GameScriptEngine()
{
    removeScriptTemplateBlocks(m_templates);
}

void GameScriptEngine::init()
{
    if (const GlobalData* data = TheWritableGlobalData)
        m_debugLink.open(data->windowed, data->scriptDebug);
    // The numbers are appended to the names the fill has just written, so the two calls cannot
    // change places.
    fillScriptTemplates(m_templates);
    appendTemplateNumbers(m_templates);
    clearState();
}

void GameScriptEngine::clearVariables()
{
    // The loops over counters and flags start at index 1, so a count of 1 means an empty table.
    m_numCounters = 1;
    m_numFlags = 1;
    m_counters.fill(Counter{});
    m_flags.fill(Flag{});
}

// Movie clocks still running are not dropped here, so they last through newMap; clearState clears
// them itself.
void GameScriptEngine::clearNotices()
{
    m_finishedMovies.clear();
    m_speechClocks.clear();
    m_soundClocks.clear();
    m_shellEventsThisFrame.clear();
    for (NoticeLists* lists : {&m_startedPowers, &m_midwayPowers, &m_finishedPowers, &m_builtUpgrades})
        for (auto& list : *lists)
            list.clear();
    for (ScienceVec& sciences : m_gainedSciences)
        sciences.clear();
}

// A limit of zero or less counts as not set and leaves the engine's current rate alone.
void GameScriptEngine::reset()
{
    // A script may have changed the logic rate: back to the definitions' limit when a game ends.
    if (TheGameEngine != nullptr && TheWritableGlobalData != nullptr && TheWritableGlobalData->framesPerSecondLimit > 0)
        TheGameEngine->setFramesPerSecondLimit(TheWritableGlobalData->framesPerSecondLimit);
    clearState();
}

// Shared by init and reset. It does not itself set the fade, the script frame count or the flag
// for rebuilding named objects; newMap sets the fade and that flag for the next map.
void GameScriptEngine::clearState()
{
    if (TheScriptActions != nullptr)
        TheScriptActions->reset();
    if (TheScriptConditions != nullptr)
        TheScriptConditions->reset();
    // Before the sides' scripts go: the table points at them.
    clearSequentialScripts();
    clearVariables();
    m_numPrioritySets = 1;
    for (AttackPrioritySet& set : m_prioritySets)
        set.clear();
    // -1 means not running. 0 is different: it means the timer has run out, and updateScripts then
    // still keeps the scripts stopped.
    m_endGameTimer = -1;
    m_closeWindowTimer = -1;
    m_currentPlayer = nullptr;
    m_currentTeam = nullptr;
    m_currentTeamInstance = nullptr;
    m_currentObject = nullptr;
    m_sequentialScriptObject = nullptr;
    m_lastObjectChangeFrame = 0;
    m_localDefeat = false;
    m_wind = Wind{DEFAULT_WIND_DIRECTION,
                  GameMath::sin(DEFAULT_WIND_DIRECTION),
                  GameMath::cos(DEFAULT_WIND_DIRECTION),
                  DEFAULT_SWAY,
                  DEFAULT_SWAY,
                  DEFAULT_SWAY_RANDOMNESS,
                  DEFAULT_SWAY_FRAMES,
                  0};
    m_timeFrozen = false;
    m_difficultyBonusesEnabled = true;
    m_victimUsesNormalDifficulty = false;
    m_objectTypeLists.clear();
    m_namedReveals.clear();
    m_namedObjects.clear();
    clearNotices();
    if (TheSidesList != nullptr)
        TheSidesList->deleteSideScripts();
    for (auto& counts : m_lostObjectCounts)
        counts.clear();
    m_toppleDirections.clear();
    m_unspecificTeamWarnings = 0;
    m_musicTrack.clear();
    m_cameraMovementEnd = 0;
    m_cameraFreezesTime = false;
    m_cameraHoldsUpdate = false;
    m_movieClocks.clear();
    m_musicPlays.clear();
}

void GameScriptEngine::startNewMapFade()
{
    // Replaces a fade that is still under way. updateScripts moves the new one on by one frame per
    // pass, and advanceFade switches it off when its frames are used up.
    m_fade = Fade{FADE_MULTIPLY, 1.0f, 0.0f, 0.0f, 0, 0, 0, NEW_MAP_FADE_FRAMES};
}

void GameScriptEngine::newMap()
{
    clearVariables();
    m_endGameTimer = -1;
    m_closeWindowTimer = -1;
    clearNotices();
    // Draws logic random numbers, so the logic's seed must be set before newMap runs, or machines
    // in one game would start their scripts on different frames.
    assignScriptTeams();
    // Only a flag is set here; the object list is read by the next script pass that is not held,
    // before its scripts look for names.
    m_rebuildNamedObjects = true;
    startNewMapFade();

    int32_t scripts = 0;
    int32_t groups = 0;
    const int32_t sides = TheSidesList != nullptr ? TheSidesList->getNumSides() : 0;
    for (int32_t i = 0; i < sides; ++i) {
        const ScriptList* list = TheSidesList->getSideInfo(i)->getScriptList();
        if (list == nullptr)
            continue;
        for (const Script* s = list->scripts; s != nullptr; s = s->next)
            ++scripts;
        for (const ScriptGroup* g = list->groups; g != nullptr; g = g->next) {
            ++groups;
            for (const Script* s = g->scripts; s != nullptr; s = s->next)
                ++scripts;
        }
    }
    logFormat(LogCategory::Engine, LogLevel::Info, "scripts: %d scripts in %d groups for %d sides", scripts, groups,
              sides);
}

uint32_t GameScriptEngine::currentFrame() const
{
    // Without a logic the frame is 0, so clocks and scripts due at a later frame simply wait.
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

void GameScriptEngine::markObjectsChanged()
{
    m_lastObjectChangeFrame = currentFrame();
}

void GameScriptEngine::appendDebugMessage(const char* text)
{
    // A null text becomes an empty message, so callers need not test for it.
    debugMessage(AsciiString(text != nullptr ? text : ""));
}

void GameScriptEngine::appendDebugMessage(const AsciiString& text, bool pause)
{
    // The sink gets the text alone; the frame and the pause request go only to the debug window's
    // link.
    if (m_debugSink)
        m_debugSink(text);
    m_debugLink.appendMessage(currentFrame(), text, pause);
}

void GameScriptEngine::debugMessage(const AsciiString& text)
{
    appendDebugMessage(text, false);
}

// A hold skips script work on this machine alone. In a network game its logic would part from the
// other players', and in a playback from the recording, so both ignore the window.
bool GameScriptEngine::isHeldByDebugWindow() const
{
    if (TheGameEngine != nullptr && TheGameEngine->isMultiplayerSession())
        return false;
    if (TheRecorder != nullptr && (TheRecorder->getMode() == RecorderClass::PLAYBACK || TheRecorder->isMultiplayer()))
        return false;
    return m_debugLink.isHeld(m_scriptFrameCount);
}

uint32_t GameScriptEngine::scriptedMoveSteps(int32_t milliseconds)
{
    // The result is at least 1: zero or negative times count as 1 ms, which gives 0 + 1. A move of
    // 1000 ms gives 30 + 1 = 31 steps.
    return static_cast<uint32_t>(std::max(milliseconds, 1) / 33) + 1;
}

void GameScriptEngine::startScriptedCameraMove(int32_t milliseconds)
{
    // The later end wins, so a short move started during a long one does not cut it off. At frame
    // 100 a move of 1000 ms ends at 131; one of 100 ms started then would end at 104 and changes
    // nothing.
    m_cameraMovementEnd = std::max(m_cameraMovementEnd, currentFrame() + scriptedMoveSteps(milliseconds));
}

void GameScriptEngine::startMovieClock(const AsciiString& name, uint32_t endFrame)
{
    // The same name may be added twice; both clocks then run and both leave a notice.
    m_movieClocks.push_back({name, endFrame});
}

void GameScriptEngine::setMusicPlays(const AsciiString& track, uint32_t plays)
{
    // Replaces the count instead of adding to it, which also keeps one entry per track.
    for (NameAndValue& entry : m_musicPlays)
        if (entry.name == track) {
            entry.value = plays;
            return;
        }
    m_musicPlays.push_back({track, plays});
}

bool GameScriptEngine::hasMusicTrackCompleted(const AsciiString& track, int32_t plays) const
{
    // Both sides are compared in 64 bits, because a negative number of plays would turn into a
    // huge unsigned one. A track without an entry has not completed, even when 0 plays are asked
    // for.
    for (const NameAndValue& entry : m_musicPlays)
        if (entry.name == track)
            return static_cast<int64_t>(entry.value) >= plays;
    return false;
}

void GameScriptEngine::advanceMovieClocks()
{
    // A clock ending at frame 120 finishes in the first pass at or after 120. This runs before the
    // scripts, so a condition can see the notice in the same pass. erase returns the following
    // entry, hence no step forward in that branch.
    const uint32_t frame = currentFrame();
    for (auto it = m_movieClocks.begin(); it != m_movieClocks.end();) {
        if (frame >= it->value) {
            m_finishedMovies.push_back(it->name);
            it = m_movieClocks.erase(it);
        } else {
            ++it;
        }
    }
}

void GameScriptEngine::reportVariables()
{
    // Leaves before the values are turned into text, as there is no window to show them.
    if (!m_debugLink.isLoaded())
        return;
    for (int32_t i = 1; i < m_numCounters; ++i) {
        const Counter& counter = m_counters[static_cast<std::size_t>(i)];
        m_debugLink.adjustVariable(counter.name, std::to_string(counter.value));
    }
    for (int32_t i = 1; i < m_numFlags; ++i) {
        const Flag& flag = m_flags[static_cast<std::size_t>(i)];
        m_debugLink.adjustVariable(flag.name, flag.value ? "1" : "0");
    }
}

// The end of the camera move is an absolute frame. While the frame stands still, taking 1 from the
// end has the effect of one frame passing: with frame 100 and end 103, three held updates bring
// the end to 100. The flag tested first still holds the previous update's decision.
void GameScriptEngine::update()
{
    // The frame did not advance under a held update, but the camera moved on through it.
    if (m_cameraHoldsUpdate && m_cameraMovementEnd > 0)
        --m_cameraMovementEnd;
    updateScripts();
    // Decided once the update's actions ran, so the order of the move and the freeze in a script
    // does not matter; a freeze without a move under way ends here.
    m_cameraHoldsUpdate = m_cameraFreezesTime && isCameraMoving();
    // While the move lasts, the request stays set and the next update decides again, so a script
    // needs to ask for the freeze once per move.
    m_cameraFreezesTime = m_cameraHoldsUpdate;
}

// Leaves early in two places: under a debug hold before anything has moved, and during the end of
// the game after the window timer, the fade and the movie clocks have moved but before any script
// runs.
void GameScriptEngine::updateScripts()
{
    m_debugLink.updateFrame(currentFrame());
    if (isHeldByDebugWindow()) {
        m_debugLink.askAgain(m_scriptFrameCount);
        return;
    }
    if (m_rebuildNamedObjects)
        rebuildNamedObjects();
    // The timer fires in the pass that brings it to 0, so a value of 3 closes the windows in the
    // third pass. At 0 or -1 it stays idle.
    if (m_closeWindowTimer > 0 && --m_closeWindowTimer == 0 && TheScriptActions != nullptr)
        TheScriptActions->closeWindows(false);
    // The game ends on the main thread: the message stream is the client's.
    if (m_endGameTimer > 0 && --m_endGameTimer == 0 && TheLogicToClient != nullptr)
        TheLogicToClient->push([] {
            // Tested when the queued call runs, not when it is queued, as the stream may be gone
            // by then.
            if (TheMessageStream != nullptr)
                TheMessageStream->newMessage(MSG_CLEAR_GAME_DATA);
        });
    if (m_fade.type != FADE_NONE)
        advanceFade();
    advanceMovieClocks();
    // 0 counts too: once the end-of-game timer has run out, scripts stay stopped until newMap or
    // clearState sets it back to -1.
    if (m_endGameTimer >= 0)
        return;
    if (TheScriptActions != nullptr)
        TheScriptActions->update();
    if (TheScriptConditions != nullptr)
        TheScriptConditions->update();
    // Timers tick before the scripts are evaluated. One set to 2 by a script reads 1 in the next
    // pass and 0 in the one after, where it counts as expired. Counting stops at -1, so an old
    // timer cannot wrap around.
    for (int32_t i = 1; i < m_numCounters; ++i) {
        Counter& timer = m_counters[static_cast<std::size_t>(i)];
        if (timer.countsDown && timer.value >= 0)
            --timer.value;
    }
    const int32_t sides = TheSidesList != nullptr ? TheSidesList->getNumSides() : 0;
    for (int32_t i = 0; i < sides; ++i) {
        const SideEntry* side = TheSidesList->getSideInfo(i);
        if (side == nullptr)
            throw ERROR_TEMPLATE_MISSING;
        // Side i belongs to player i: the two lists must keep the same order.
        m_currentPlayer = ThePlayerList != nullptr ? ThePlayerList->getNthPlayer(i) : nullptr;
        if (ScriptList* list = side->getScriptList()) {
            evaluateScriptList(list->scripts);
            // The flags are read as each group is reached, so a script that enables a later group
            // of its side has it evaluated in this same pass.
            for (ScriptGroup* group = list->groups; group != nullptr; group = group->next)
                if (group->active && !group->subroutine)
                    evaluateScriptList(group->scripts);
        }
        // Outside a side's turn there is no current player, and evaluateScript then falls back to
        // the global difficulty.
        m_currentPlayer = nullptr;
    }
    if (ThePlayerList != nullptr)
        ThePlayerList->updateTeamsAfterScripts();
    // Events have been seen by every side's scripts by now. The sequential scripts below no longer
    // see them. A pass that left early does not come here, so its events wait for the next full
    // pass.
    m_shellEventsThisFrame.clear();
    // A side's script may have started the end of the game in this frame.
    if (m_endGameTimer < 0)
        runSequentialScripts();
    reportVariables();
    // Counts full passes only. The debug hold is tested against this number, so it stays the same
    // for as long as the window holds the scripts.
    ++m_scriptFrameCount;
}

void GameScriptEngine::advanceFade()
{
    // Frame counts come from scripts and saves: the arithmetic is done in 64 bits.
    if (m_fade.frame < INT32_MAX)
        ++m_fade.frame;
    const int64_t f = m_fade.frame;
    const int64_t i = m_fade.increaseFrames;
    const int64_t h = m_fade.holdFrames;
    const int64_t d = m_fade.decreaseFrames;
    // With an increase of 10 frames from 0 to 1, frame 5 gives 0.5 and frame 10 gives 1. Without
    // an increase this branch is passed over, because a new fade is at frame 1 by now, and so
    // nothing is divided by 0.
    if (f <= i) {
        m_fade.current =
            m_fade.minimum + (m_fade.maximum - m_fade.minimum) * static_cast<float>(f) / static_cast<float>(i);
    } else if (f - i <= h) {
        // With an increase of 10 and a hold of 5, frames 11 to 15 stay at the maximum.
        m_fade.current = m_fade.maximum;
    } else if (f - i - h <= d) {
        // One more than the frame count, so the last step stops just short of the minimum. For a
        // decrease of 33 frames from maximum 0 to minimum 1, without increase or hold, the values
        // run from 1/34 to 33/34, and frame 34 ends the fade.
        const int64_t divisor = d + 1 != 0 ? d + 1 : 1;
        m_fade.current = m_fade.maximum + (m_fade.minimum - m_fade.maximum) * static_cast<float>(f - i - h) /
                                              static_cast<float>(divisor);
    } else {
        // current keeps its last value; readers have to go by the type, which also stops
        // updateScripts from calling this again.
        m_fade.type = FADE_NONE;
    }
}

void GameScriptEngine::rebuildNamedObjects()
{
    // Built from nothing out of the logic's object chain. Objects without a name are left out, and
    // two objects sharing a name get an entry each.
    m_namedObjects.clear();
    if (TheGameLogic != nullptr)
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
            if (!object->getName().isEmpty())
                m_namedObjects.push_back({object->getName(), object->getID(), object});
    m_rebuildNamedObjects = false;
}

void GameScriptEngine::assignScriptTeams()
{
    const int32_t sides = TheSidesList != nullptr ? TheSidesList->getNumSides() : 0;
    for (int32_t i = 0; i < sides; ++i) {
        const ScriptList* list = TheSidesList->getSideInfo(i)->getScriptList();
        if (list == nullptr)
            continue;
        // The order of this walk fixes which random draw each script gets.
        for (Script* s = list->scripts; s != nullptr; s = s->next)
            assignScriptTeam(*s);
        for (const ScriptGroup* g = list->groups; g != nullptr; g = g->next)
            for (Script* s = g->scripts; s != nullptr; s = s->next)
                assignScriptTeam(*s);
    }
}

void GameScriptEngine::assignScriptTeam(Script& script)
{
    // A script without an interval may run at once and makes no draw, so giving one an interval
    // shifts the draws that follow. The draw is a frame number of the game, not a delay from now,
    // and keeps scripts with equal intervals from falling due together.
    script.nextEvaluationFrame =
        script.intervalSeconds <= 0
            ? 0
            : static_cast<uint32_t>(getLogicRandomInt(0, START_FRAME_SPREAD, __FILE__, __LINE__));
    const TeamFactory* teams = TheTeamFactory;
    AsciiString multiInstance;
    AsciiString singleInstance;
    for (const OrCondition* alternative = script.orConditions; alternative != nullptr; alternative = alternative->next)
        for (const Condition* condition = alternative->firstAnd; condition != nullptr; condition = condition->next)
            for (int32_t p = 0; p < condition->getNumParameters(); ++p) {
                const Parameter* parameter = condition->getParameter(p);
                if (parameter->type != PARAM_TEAM || teams == nullptr)
                    continue;
                const TeamPrototype* prototype = teams->findPrototype(parameter->string);
                if (prototype == nullptr)
                    continue;
                // A prototype that can have several teams is kept apart from one with a single
                // team, as evaluateScript later runs the script once per team of the chosen
                // prototype.
                if (prototype->getTemplateInfo().maxInstances < 2 || prototype->isSingleton()) {
                    singleInstance = parameter->string;
                } else if (multiInstance.isEmpty()) {
                    multiInstance = parameter->string;
                } else if (multiInstance != parameter->string) {
                    // The warning changes nothing: the first name found stays the script's team.
                    debugMessage("***WARNING: Script contains multiple non-singleton team conditions::***");
                    debugMessage(script.name);
                    debugMessage(multiInstance);
                    debugMessage(parameter->string);
                }
            }
    // A team with several instances wins over single ones, and among single ones the last named
    // wins. Conditions naming singles A and B and then the multiple C give C; without C they give
    // B.
    script.teamName = !multiInstance.isEmpty() ? multiInstance : singleInstance;
}

// Subroutines are passed over here and run when an action calls them. The next pointer is read
// after the evaluation, so actions must not free scripts of the list being walked.
void GameScriptEngine::evaluateScriptList(Script* first)
{
    for (Script* script = first; script != nullptr; script = script->next)
        if (!script->subroutine)
            evaluateScript(*script);
}

void GameScriptEngine::runScriptActions(Script& script, ScriptAction* actions, bool trueActions)
{
    // Traced before the actions run, so the script's name comes ahead of the messages they write.
    m_debugLink.traceScriptRun(currentFrame(), script.name, trueActions, false);
    executeActions(actions);
}

// The cheap tests come first: a script that is inactive, not meant for the difficulty or not yet
// due leaves without changing anything, its next evaluation frame included.
void GameScriptEngine::evaluateScript(Script& script)
{
    if (!script.active)
        return;
    const int32_t difficulty = m_currentPlayer != nullptr ? m_currentPlayer->getDifficulty() : m_globalDifficulty;
    // A difficulty other than 0, 1 or 2 is not filtered, so the script runs.
    if ((difficulty == 0 && !script.easy) || (difficulty == 1 && !script.normal) || (difficulty == 2 && !script.hard))
        return;
    const uint32_t frame = currentFrame();
    if (frame < script.nextEvaluationFrame)
        return;
    // Set before the conditions are tested, so a false result waits out the interval as well. It
    // counts from the current frame at 30 frames a second: 5 seconds at frame 100 gives 250, and
    // missed turns are not made up.
    if (script.intervalSeconds > 0)
        script.nextEvaluationFrame = frame + static_cast<uint32_t>(script.intervalSeconds) * 30u;

    Team* const savedInstance = m_currentTeamInstance;
    const TeamFactory* teams = TheTeamFactory;
    const TeamPrototype* prototype =
        !script.teamName.isEmpty() && teams != nullptr ? teams->findPrototype(script.teamName) : nullptr;
    // The destructor puts the instance back on the early return, at the normal end and when an
    // action throws.
    struct InstanceRestore {
        GameScriptEngine& engine;
        Team* saved;
        ~InstanceRestore() { engine.m_currentTeamInstance = saved; }
    } restore{*this, savedInstance};

    // One evaluation for the current team instance. A one-shot script ends after its true actions;
    // after its false actions only outside a per-team pass, where every instance still gets its turn.
    const auto evaluateOnce = [this, &script](bool falseActionsEndOneShot) {
        if (evaluateConditions(script, nullptr, nullptr)) {
            if (script.trueActions != nullptr)
                runScriptActions(script, script.trueActions, true);
            // True conditions end a one-shot script even when it has no true actions; false ones
            // can end it only if it has false actions.
            if (script.oneShot)
                script.active = false;
        } else if (script.falseActions != nullptr) {
            runScriptActions(script, script.falseActions, false);
            if (script.oneShot && falseActionsEndOneShot)
                script.active = false;
        }
    };
    // A prototype without teams at the moment does not skip the script: it is evaluated once
    // below, without an instance.
    if (prototype != nullptr && prototype->getFirstTeam() != nullptr) {
        // The active flag is not tested again, so a one-shot script that ends at the first team
        // still runs for the others. The next team is read after the actions, so the current team
        // has to outlive them.
        for (GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam()) {
            m_currentTeamInstance = team;
            evaluateOnce(false);
        }
        return;
    }
    m_currentTeamInstance = nullptr;
    evaluateOnce(true);
}

// True when one alternative has all its conditions met. Empty alternatives are skipped, so a
// script without conditions is false and needs an explicit true condition to run. The player is
// taken from the team, then from the argument, and otherwise stays as it was.
bool GameScriptEngine::evaluateConditions(Script& script, Team* team, Player* player)
{
    const ContextGuard guard(*this);
    Player* const chosen = team != nullptr ? team->getControllingPlayer() : player;
    m_currentTeam = team;
    m_currentPlayer = chosen != nullptr ? chosen : m_currentPlayer;
    for (OrCondition* alternative = script.orConditions; alternative != nullptr; alternative = alternative->next) {
        if (alternative->firstAnd == nullptr)
            continue;
        bool all = true;
        // Stops at the first false condition; the rest of that alternative is not evaluated.
        for (Condition* condition = alternative->firstAnd; condition != nullptr && all; condition = condition->next)
            all = evaluateCondition(*condition);
        if (all)
            return true;
    }
    return false;
}

bool GameScriptEngine::evaluateCondition(Condition& condition)
{
    switch (condition.type) {
    case CONDITION_FALSE: return false;
    case CONDITION_TRUE: return true;
    case CONDITION_COUNTER: {
        const int32_t index = counterIndex(condition, 0);
        return compare(m_counters[static_cast<std::size_t>(index)].value, ScriptParameters::intOf(condition, 1),
                       ScriptParameters::intOf(condition, 2));
    }
    case CONDITION_FLAG: {
        const Flag& flag = m_flags[static_cast<std::size_t>(flagIndex(condition, 0))];
        if (flag.value == (ScriptParameters::intOf(condition, 1) != 0))
            return true;
        // An event with the flag's name meets the condition for this pass whichever value was
        // asked for, and the flag itself stays unchanged.
        for (const AsciiString& event : m_shellEventsThisFrame)
            if (event == flag.name)
                return true;
        return false;
    }
    case CONDITION_TIMER_EXPIRED: {
        const Counter& timer = m_counters[static_cast<std::size_t>(counterIndex(condition, 0))];
        // A stopped timer does not count as expired, even at 0, which also keeps plain counters
        // from matching.
        return timer.countsDown && timer.value < 1;
    }
    // Without a condition handler, a type unknown here is false.
    default: return TheScriptConditions != nullptr && TheScriptConditions->evaluateCondition(condition);
    }
}

// Unlike evaluateConditions, this does not keep the current player: without a team the actions run
// with no player.
void GameScriptEngine::executeActionsWithTeam(ScriptAction* first, Team* team)
{
    const ContextGuard guard(*this);
    m_currentTeam = team;
    m_currentPlayer = team != nullptr ? team->getControllingPlayer() : nullptr;
    executeActions(first);
}

void GameScriptEngine::executeActions(ScriptAction* first)
{
    // The engine's own actions are tried first. Without an action handler the remaining types are
    // dropped and the list goes on.
    for (ScriptAction* action = first; action != nullptr; action = action->next)
        if (!executeOwnAction(*action) && TheScriptActions != nullptr)
            TheScriptActions->executeAction(*action);
}

// Returns true once the type is handled here, even when nothing changed, for example for an
// unknown script name. Only false passes the action on.
bool GameScriptEngine::executeOwnAction(ScriptAction& action)
{
    using ScriptParameters::intOf;
    using ScriptParameters::realOf;
    using ScriptParameters::textOf;
    switch (action.type) {
    case ACTION_NO_OP: return true;
    case ACTION_SET_FLAG: {
        m_flags[static_cast<std::size_t>(flagIndex(action, 0))].value = intOf(action, 1) != 0;
        return true;
    }
    case ACTION_SET_COUNTER:
        // countsDown is left alone, so a running timer given a value this way keeps running.
        m_counters[static_cast<std::size_t>(counterIndex(action, 0))].value = intOf(action, 1);
        return true;
    case ACTION_INCREMENT_COUNTER:
    case ACTION_DECREMENT_COUNTER: {
        // Here the amount is parameter 0 and the counter parameter 1, the reverse of the set
        // actions.
        Counter& counter = m_counters[static_cast<std::size_t>(counterIndex(action, 1))];
        const int64_t change =
            action.type == ACTION_INCREMENT_COUNTER ? intOf(action, 0) : -static_cast<int64_t>(intOf(action, 0));
        // Added as unsigned numbers, so an overflow wraps instead of being undefined: 2147483647
        // plus 1 gives -2147483648.
        counter.value = static_cast<int32_t>(static_cast<uint32_t>(counter.value) + static_cast<uint32_t>(change));
        return true;
    }
    case ACTION_SET_TIMER: setTimer(action, intOf(action, 1)); return true;
    case ACTION_SET_MILLISECOND_TIMER: setTimer(action, secondsToFrames(realOf(action, 1))); return true;
    case ACTION_SET_RANDOM_TIMER:
    case ACTION_SET_RANDOM_MSEC_TIMER: {
        const bool seconds = action.type == ACTION_SET_RANDOM_MSEC_TIMER;
        // The bounds in seconds lose their fraction before the draw, so 2.9 counts as 2 and the
        // timer gets a whole number of seconds.
        int32_t low = seconds ? static_cast<int32_t>(realOf(action, 1)) : intOf(action, 1);
        int32_t high = seconds ? static_cast<int32_t>(realOf(action, 2)) : intOf(action, 2);
        // Scripts may give the bounds in either order; the draw gets the lower one first.
        if (low > high)
            std::swap(low, high);
        const int32_t drawn = getLogicRandomInt(low, high, __FILE__, __LINE__);
        setTimer(action, seconds ? secondsToFrames(static_cast<float>(drawn)) : drawn);
        return true;
    }
    case ACTION_STOP_TIMER:
        m_counters[static_cast<std::size_t>(counterIndex(action, 0))].countsDown = false;
        return true;
    case ACTION_RESTART_TIMER: {
        Counter& timer = m_counters[static_cast<std::size_t>(counterIndex(action, 0))];
        // A timer that has run out has nothing left to count and stays stopped; it must be set
        // again.
        if (timer.value > 0)
            timer.countsDown = true;
        return true;
    }
    case ACTION_ADD_TO_MSEC_TIMER:
    case ACTION_SUB_FROM_MSEC_TIMER: {
        Counter& timer = m_counters[static_cast<std::size_t>(counterIndex(action, 1))];
        // The sign is applied before the rounding up in secondsToFrames, so 0.05 seconds adds 2
        // frames but takes away 1.
        const float seconds = action.type == ACTION_ADD_TO_MSEC_TIMER ? realOf(action, 0) : -realOf(action, 0);
        const int64_t sum = static_cast<int64_t>(timer.value) + secondsToFrames(seconds);
        // Clamped, not wrapped: a large addition must not turn the timer negative and so expire
        // it. Whether it is running stays unchanged.
        timer.value = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
        return true;
    }
    case ACTION_SET_ATTACK_PRIORITY_THING: setAttackPriorityThing(action); return true;
    case ACTION_SET_ATTACK_PRIORITY_KIND_OF: setAttackPriorityKindOf(action); return true;
    case ACTION_SET_DEFAULT_ATTACK_PRIORITY: setDefaultAttackPriority(action); return true;
    case ACTION_ENABLE_SCRIPT:
    case ACTION_DISABLE_SCRIPT: {
        const bool enable = action.type == ACTION_ENABLE_SCRIPT;
        const AsciiString name = textOf(action, 0);
        // A group and a script of the same name are both switched. A group's flag does not touch
        // the flags of its scripts, which keep their own state.
        if (ScriptGroup* group = findGroup(name))
            group->active = enable;
        if (Script* script = findScript(name))
            script->active = enable;
        return true;
    }
    case ACTION_CALL_SUBROUTINE: runSubroutine(textOf(action, 0)); return true;
    case ACTION_SET_TREE_SWAY: setTreeSway(action); return true;
    case ACTION_CAMERA_FADE_ADD: startFade(action, FADE_ADD); return true;
    case ACTION_CAMERA_FADE_SUBTRACT: startFade(action, FADE_SUBTRACT); return true;
    case ACTION_CAMERA_FADE_SATURATE: startFade(action, FADE_SATURATE); return true;
    case ACTION_CAMERA_FADE_MULTIPLY: startFade(action, FADE_MULTIPLY); return true;
    default: return false;
    }
}

void GameScriptEngine::setTimer(ScriptAction& action, int32_t frames)
{
    // Sets the value and starts the countdown in one step. A value of 0 or less already counts as
    // expired for conditions evaluated later in this pass.
    Counter& timer = m_counters[static_cast<std::size_t>(counterIndex(action, 0))];
    timer.value = frames;
    timer.countsDown = true;
}

void GameScriptEngine::setTreeSway(ScriptAction& action)
{
    using ScriptParameters::intOf;
    using ScriptParameters::realOf;
    ++m_wind.version;
    m_wind.direction = realOf(action, 0);
    // Stored beside the direction, so both must be computed again whenever it changes.
    m_wind.sine = GameMath::sin(m_wind.direction);
    m_wind.cosine = GameMath::cos(m_wind.direction);
    m_wind.swayAmount = realOf(action, 1);
    m_wind.leanAmount = realOf(action, 2);
    // Clamped before it is narrowed to 16 bits, where 40000 would become negative; it gives 32767
    // instead, and 0 gives 1.
    m_wind.swayFrames = static_cast<int16_t>(std::clamp(intOf(action, 3), 1, static_cast<int32_t>(INT16_MAX)));
    m_wind.swayRandomness = realOf(action, 4);
}

void GameScriptEngine::startFade(ScriptAction& action, int32_t type)
{
    using ScriptParameters::intOf;
    using ScriptParameters::realOf;
    m_fade.type = type;
    m_fade.frame = 0;
    m_fade.minimum = realOf(action, 0);
    m_fade.maximum = realOf(action, 1);
    m_fade.increaseFrames = intOf(action, 2);
    m_fade.holdFrames = intOf(action, 3);
    m_fade.decreaseFrames = intOf(action, 4);
    m_fade.current = m_fade.minimum;
    // Without an increase the first step is taken at once, so the minimum is not shown for a
    // frame: with a hold of 10 the fade starts at the maximum. With all three counts 0 it ends
    // right here.
    if (m_fade.increaseFrames == 0)
        advanceFade();
}

int32_t GameScriptEngine::secondsToFrames(float seconds)
{
    // Rounds up at 30 frames a second: 1 second gives 30 frames, and 0.05 seconds is 1.5 frames
    // and gives 2.
    const float frames = std::ceil(seconds * 1000.0f * 0.03f);
    // Written as a negated comparison so that NaN, for which every such comparison is false, lands
    // here as well.
    if (!(frames > static_cast<float>(INT32_MIN)))
        return frames != frames ? 0 : INT32_MIN; // NaN counts as nothing
    // The bound is 2 to the power 31, because a float cannot hold INT32_MAX exactly. Converting a
    // value this large to an integer would be undefined.
    if (frames >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(frames);
}

void signalShellEvent(int32_t index)
{
    // The index is a position in this table, so the order must match the numbers callers pass: 0
    // is the first name, and a name put in the middle would shift those after it. Conditions match
    // the text against flag names, so the spelling counts too.
    static const char* const names[] = {
        "ShellMainMenuCampaignPushed",
        "ShellMainMenuCampaignHighlighted",
        "ShellMainMenuCampaignUnhighlighted",
        "ShellMainMenuSkirmishPushed",
        "ShellMainMenuSkirmishHighlighted",
        "ShellMainMenuSkirmishUnhighlighted",
        "ShellMainMenuOptionsPushed",
        "ShellMainMenuOptionsHighlighted",
        "ShellMainMenuOptionsUnhighlighted",
        "ShellMainMenuOnlinePushed",
        "ShellMainMenuOnlineHighlighted",
        "ShellMainMenuOnlineUnhighlighted",
        "ShellMainMenuNetworkPushed",
        "ShellMainMenuNetworkHighlighted",
        "ShellMainMenuNetworkUnhighlighted",
        "ShellMainMenuExitPushed",
        "ShellMainMenuExitHighlighted",
        "ShellMainMenuExitUnhighlighted",
        "ShellValdorsOnlineLogin",
        "ShellValdorsOnlineLogout",
        "ShellValdorsOnlineEnteredFromGame",
        "ShellOptionsOpened",
        "ShellOptionsClosed",
        "ShellSkirmishOpened",
        "ShellSkirmishClosed",
        "ShellSkirmishEnteredFromGame",
        "ShellLANOpened",
        "ShellLANClosed",
        "ShellLANEnteredFromGame",
    };
    // An index outside the table, or a missing script engine, drops the event silently.
    if (TheScriptEngine != nullptr && index >= 0 && index < static_cast<int32_t>(std::size(names)))
        TheScriptEngine->recordShellEvent(AsciiString(names[index]));
}
