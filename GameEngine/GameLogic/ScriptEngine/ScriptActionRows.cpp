// The rows of the action table that every executor has: the numbers that do nothing here and the
// numbers that share one operation. Each action group adds its own registration function to
// registerScriptActionRows.
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"

namespace {

using namespace ScriptActionType;

void registerNoEffectRows(ScriptActions& actions)
{
    // The runner performs these itself; one that reaches the executor does nothing.
    for (int32_t number : {SET_FLAG,
                           SET_COUNTER,
                           NO_OP,
                           SET_TIMER,
                           ENABLE_SCRIPT,
                           DISABLE_SCRIPT,
                           CALL_SUBROUTINE,
                           INCREMENT_COUNTER,
                           DECREMENT_COUNTER,
                           SET_MILLISECOND_TIMER,
                           SET_TREE_SWAY,
                           CAMERA_FADE_ADD,
                           CAMERA_FADE_SUBTRACT,
                           CAMERA_FADE_SATURATE,
                           CAMERA_FADE_MULTIPLY,
                           SET_ATTACK_PRIORITY_THING,
                           SET_ATTACK_PRIORITY_KIND_OF,
                           SET_DEFAULT_ATTACK_PRIORITY,
                           SET_RANDOM_TIMER,
                           SET_RANDOM_MSEC_TIMER,
                           STOP_TIMER,
                           RESTART_TIMER,
                           ADD_TO_MSEC_TIMER,
                           SUB_FROM_MSEC_TIMER})
        actions.setNoEffect(number);
    // Wait steps of sequential scripts: they hold a sequential script back and do nothing as actions.
    for (int32_t number :
         {SKIRMISH_WAIT_FOR_COMMANDBUTTON_AVAILABLE_ALL, SKIRMISH_WAIT_FOR_COMMANDBUTTON_AVAILABLE_PARTIAL,
          TEAM_WAIT_FOR_NOT_CONTAINED_ALL, TEAM_WAIT_FOR_NOT_CONTAINED_PARTIAL})
        actions.setNoEffect(number);
    for (int32_t number :
         {CAMERA_MOVE_HOME, TEAM_COLLECT_NEARBY_FOR_TEAM, CAMERA_SET_AUDIBLE_DISTANCE, DEBUG_CRASH_BOX})
        actions.setNoEffect(number);
    // Looks up the team its second parameter names and does nothing with it.
    actions.setRow(PLAYER_CREATE_TEAM_FROM_CAPTURED_UNITS, [](ScriptAction& action) {
        if (ScriptEngine* engine = TheScriptEngine)
            (void)engine->findTeam(ScriptParameters::textOf(action, 1));
    });
}

void registerSharedRows(ScriptActions& actions)
{
    // Guarding and idling for a number of frames are one operation.
    actions.shareRow(TEAM_IDLE_FOR_FRAMECOUNT, TEAM_GUARD_FOR_FRAMECOUNT);
}

} // namespace

void registerScriptActionRows(ScriptActions& actions)
{
    registerNoEffectRows(actions);
    registerSharedRows(actions);
    registerGameEndActionRows(actions);
    registerClientEffectActionRows(actions);
    registerCreationActionRows(actions);
    registerUnitPropertyActionRows(actions);
    registerMapActionRows(actions);
    registerTeamActionRows(actions);
    registerComputerPlayerActionRows(actions);
    registerOrderActions(actions);
    registerAbilityActions(actions);
    registerUnitStateAndPlayerActions(actions);
    registerCameraAndMediaActions(actions);
}
