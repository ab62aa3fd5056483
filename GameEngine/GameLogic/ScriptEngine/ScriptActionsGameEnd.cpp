// Actions that end the game, lock the player out, freeze time and flip engine-wide switches, and
// the camera, screen-filter and border requests of scripts. Everything the client owns (windows,
// interface, mouse, view, display, the engine's frame-rate limit, lighting) is asked for through the
// logic-to-client queue and happens on the main thread after the step; every value a request depends
// on (observer, local defeat, suppression) is decided here when the action runs.
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActionSupport.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace GameEndActions {

using namespace ScriptActionType;
using ScriptParameters::intOf;
using ScriptParameters::realOf;
using ScriptParameters::textOf;

using ScriptActionSupport::positionOf;
using ScriptActionSupport::scriptEngine;

// The audio kinds the background-sound actions pause and resume.
constexpr uint32_t BACKGROUND_AUDIO_MASK = 2;

// Each ending records its outcome here: true after a victory or quick victory, false after a
// defeat or local defeat. Without a campaign manager nothing is recorded and the ending carries
// on.
void setCampaignVictorious(bool victorious)
{
    if (TheCampaignManager != nullptr)
        TheCampaignManager->setVictorious(victorious);
}

// A missing player list or local player counts as not observing, so the ordinary result window is
// chosen then.
bool localPlayerIsObserver()
{
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    return local != nullptr && local->isObserver();
}

void closeInGameMenus()
{
    if (auto* logic = TheGameLogic)
        logic->closeWindows();
}

// The beginning every end of the game shares: an open result window goes, the menus close and the
// player is locked out.
void beginGameEnd(ScriptActions& actions)
{
    // The order is shared by victory, defeat and quick victory. Local defeat repeats the two
    // closing steps itself but leaves out the input lock, because its player goes on playing or
    // watching.
    actions.closeWindows(false);
    closeInGameMenus();
    actions.disableInput();
}

// Victory and defeat: the result window (the observer's when the local player only watches or was
// defeated locally), the campaign's flag and the countdown to the end.
void endGame(ScriptActions& actions, bool victory)
{
    // Has to come before the new window is requested, since it closes the result window that is
    // open at that time.
    beginGameEnd(actions);
    GameScriptEngine* engine = scriptEngine();
    // The second test reads the mark that localDefeat() set earlier in the game, so a player
    // already beaten is treated as a watcher when the game finally ends.
    const bool watching = localPlayerIsObserver() || (engine != nullptr && engine->isLocalDefeat());
    // Watching outranks the outcome: a player defeated locally whose side then wins gets
    // ObserverQuit, not Victorious. Only for a player still taking part does `victory` choose
    // between the other two.
    const char* layout = watching ? "Menus/ObserverQuit.wnd" : victory ? "Menus/Victorious.wnd" : "Menus/Defeat.wnd";
    actions.openEndWindow(AsciiString(layout));
    // Follows the script's outcome even when the observer's window is shown.
    setCampaignVictorious(victory);
    // Started last, once the window has been requested and the outcome recorded.
    if (engine != nullptr)
        engine->beginEndOfGameCountdown();
    logFormat(LogCategory::Logic, LogLevel::Info, "script %s: the game ends with %s", victory ? "victory" : "defeat",
              layout);
}

// Differs from endGame() in two ways: no result window is opened, and the quick countdown replaces
// the ordinary one.
void quickVictory(ScriptActions& actions)
{
    beginGameEnd(actions);
    setCampaignVictorious(true);
    if (GameScriptEngine* engine = scriptEngine())
        engine->beginQuickEndOfGameCountdown();
    logFormat(LogCategory::Logic, LogLevel::Info, "script quick victory: the game ends next frame");
}

// The local player lost but the game goes on: input stays, the window closes after the countdown.
void localDefeat(ScriptActions& actions)
{
    // The mark is set first and remains after this action; endGame() reads it later to pick the
    // observer's window.
    GameScriptEngine* engine = scriptEngine();
    if (engine != nullptr)
        engine->setLocalDefeat();
    actions.closeWindows(false);
    closeInGameMenus();
    // Asks the victory conditions, not the local player's own observer flag as endGame() does.
    // Without victory conditions the player counts as a participant and gets the window.
    const bool nonParticipant = TheVictoryConditions != nullptr && TheVictoryConditions->isLocalObserver();
    if (!nonParticipant)
        actions.openEndWindow(AsciiString("Menus/LocalDefeat.wnd"));
    // Recorded whether or not a window was shown.
    setCampaignVictorious(false);
    // This countdown closes the window; the ones started by the other endings end the game.
    if (engine != nullptr)
        engine->beginCloseWindowCountdown();
    logFormat(LogCategory::Logic, LogLevel::Info, "script local defeat: %s, the game goes on",
              nonParticipant ? "no window for a non-participant" : "Menus/LocalDefeat.wnd");
}

// Seconds as whole frames toward zero, saturated to the 32-bit range; negative: no override.
int32_t hulkLifetimeFrames(float seconds)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, is caught
    // together with negative numbers: -0.5 and NaN both give -1, while 0 passes and gives 0
    // frames.
    if (!(seconds >= 0.0f))
        return -1;
    // Thirty frames make a second. The product is taken in double before the fraction is cut off:
    // 5 seconds give 150 frames, 1.99 seconds give 59.7 and so 59.
    const double frames = std::trunc(static_cast<double>(seconds) * 30.0);
    // Converting a double beyond the integer's range is undefined in C++, so the limit is tested
    // before the cast. 80000000 seconds would be 2400000000 frames and become 2147483647; infinity
    // ends up there too.
    if (frames >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(frames);
}

void deleteAllUnmanned()
{
    auto* logic = TheGameLogic;
    if (logic == nullptr)
        return;
    for (Object* object = logic->getFirstObject(); object != nullptr;) {
        // The successor is read before the object may be destroyed, because afterwards its link
        // can no longer be relied on.
        Object* next = object->getNextObject();
        if (object->isDisabledByType(DISABLED_UNMANNED))
            logic->destroyObject(object);
        object = next;
    }
}

// The camera and view requests of this group pass through here. Without a client queue the request
// is dropped, so callers can build and send one without testing for it.
void queueView(const ViewRequest& request)
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->viewRequest(request);
}

// Sets the kind and one whole number, 0 unless given; the remaining fields keep their defaults,
// and callers fill in those their kind needs.
ViewRequest viewRequest(ViewRequest::Kind kind, int32_t integer = 0)
{
    ViewRequest request;
    request.kind = kind;
    request.integer = integer;
    return request;
}

// Copies the action's first three numbers, in script order, into the request. The zoom and pitch
// rows share it because their parameters have the same layout.
ViewRequest easedRequest(ViewRequest::Kind kind, const ScriptAction& action)
{
    ViewRequest request = viewRequest(kind);
    for (int32_t i = 0; i < 3; ++i)
        request.values[i] = realOf(action, i);
    return request;
}

// The team member of the type whose id is lowest is selected; with the third parameter the camera
// goes to it, and the fourth names the sound played.
void forceObjectSelection(const ScriptAction& action)
{
    GameScriptEngine* engine = scriptEngine();
    Team* team = engine != nullptr ? engine->findTeam(textOf(action, 0)) : nullptr;
    if (team == nullptr)
        return;
    const AsciiString typeName = textOf(action, 1);
    Object* chosen = nullptr;
    for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
        const ThingTemplate* type = member->resolvedTemplate();
        // The type must match by exact name; a member without a resolved template is skipped
        // before its name is read.
        if (type == nullptr || type->getName() != typeName)
            continue;
        // Comparing ids makes the choice independent of the order of the member list: with ids 41,
        // 17 and 30, the member with 17 is chosen wherever it stands.
        if (chosen == nullptr || member->getID() < chosen->getID())
            chosen = member;
    }
    // Checked before anything is requested, so a failed search or a member without a drawable
    // leaves the present selection, the sound and the camera alone.
    if (chosen == nullptr || chosen->getDrawable() == nullptr || TheLogicToClient == nullptr)
        return;
    // Queued ahead of the new selection, so the chosen object ends up as the sole one selected;
    // the other way round it would be deselected again.
    TheLogicToClient->uiDeselectAllDrawables();
    // The object is named by its id and not by pointer, as the request is carried out later on the
    // client's side.
    TheLogicToClient->uiSelectDrawableOf(chosen->getID());
    if (TheLogicAudioQueue != nullptr) {
        AudioEventRTS sound(textOf(action, 3));
        const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
        // The sound is tied to the local player, or to index 0 when there is none.
        sound.setPlayerIndex(local != nullptr ? local->getPlayerIndex() : 0);
        TheLogicAudioQueue->addAudioEvent(sound);
    }
    if (intOf(action, 2) != 0) {
        ViewRequest request = viewRequest(ViewRequest::MOVE_TO);
        // Holds the place where the object stands while the action runs; if it moves before the
        // request is carried out, the camera still goes to this spot.
        request.position = *chosen->getPosition();
        queueView(request);
    }
}

// The script gives waypoint, amplitude, seconds and radius, while the request wants radius,
// seconds and amplitude, so parameters 3, 2 and 1 fill values 0, 1 and 2. Without a waypoint of
// that name nothing is queued.
void cameraShake(const ScriptAction& action)
{
    const Waypoint* waypoint =
        TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByName(textOf(action, 0)) : nullptr;
    if (waypoint == nullptr)
        return;
    ViewRequest request = viewRequest(ViewRequest::SHAKE);
    request.position = *waypoint->getLocation();
    request.values[0] = realOf(action, 3); // radius
    request.values[1] = realOf(action, 2); // seconds
    request.values[2] = realOf(action, 1); // amplitude
    queueView(request);
}

} // namespace GameEndActions

void ScriptActions::openEndWindow(const AsciiString& layoutFile)
{
    // While end windows are suppressed the method does nothing at all, so a window already open is
    // left as it is.
    if (m_suppressEndWindows || TheLogicToClient == nullptr)
        return;
    // The previous window goes first, while m_endWindow still refers to it. After the next line
    // its holder has been replaced and could not be reached from here.
    closeWindows(false);
    // The window is loaded later, outside this step, so a shared holder stands in for it: this
    // object and the queued request both own it. It starts out null, and whoever reads it has to
    // expect null until the load is done. Each request gets a fresh holder, so an earlier one
    // cannot be mistaken for the new window's.
    m_endWindow = std::make_shared<GameWindow*>(nullptr);
    TheLogicToClient->uiLoadWindowFile(m_endWindow, layoutFile);
}

// Used by the row of the same purpose and by the endings that lock the player out; the
// ENABLE_INPUT row asks for the reverse.
void ScriptActions::disableInput()
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->uiDisableInput();
}

// The loop reaches just the objects that exist now. The engine is given the setting as well, so
// that it is not lost with them, and it gets it even when there is no game logic to walk.
void ScriptActions::setObjectDifficultyBonuses(bool enabled)
{
    if (auto* logic = TheGameLogic)
        for (Object* object = logic->getFirstObject(); object != nullptr; object = object->getNextObject())
            object->setReceivingDifficultyBonus(enabled);
    if (GameScriptEngine* engine = GameEndActions::scriptEngine())
        engine->setObjectsShouldReceiveDifficultyBonus(enabled);
}

void ScriptActions::doSetBorderShroud(bool on)
{
    // Runs through the same queue as the camera requests, with the flag carrying the on or off
    // state.
    ViewRequest request = GameEndActions::viewRequest(ViewRequest::BORDER_SHROUD);
    request.flag = on;
    GameEndActions::queueView(request);
}

namespace GameEndActions {

// Binds action numbers to the functions above. The rows that capture `actions` by reference call
// back into it when they run, so it has to outlive them.
void registerGameEndActionRowsIn(ScriptActions& actions)
{
    actions.setRow(VICTORY, [&actions](ScriptAction&) { endGame(actions, true); });
    actions.setRow(DEFEAT, [&actions](ScriptAction&) { endGame(actions, false); });
    actions.setRow(QUICKVICTORY, [&actions](ScriptAction&) { quickVictory(actions); });
    actions.setRow(LOCALDEFEAT, [&actions](ScriptAction&) { localDefeat(actions); });
    actions.setRow(DISABLE_INPUT, [&actions](ScriptAction&) { actions.disableInput(); });
    actions.setRow(ENABLE_INPUT, [](ScriptAction&) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->uiEnableInput();
    });
    actions.setRow(FREEZE_TIME, [](ScriptAction&) {
        if (GameScriptEngine* engine = scriptEngine())
            engine->setTimeFrozen();
    });
    actions.setRow(UNFREEZE_TIME, [](ScriptAction&) {
        if (GameScriptEngine* engine = scriptEngine())
            engine->clearTimeFrozen();
    });
    // 0 and below: the configured limit (the client reads it where it runs).
    actions.setRow(SET_FPS_LIMIT, [](ScriptAction& action) {
        // Negative numbers are raised to 0, so the client has a single value meaning the
        // configured limit: -5 and 0 both send 0, and 60 is sent as it is.
        if (TheLogicToClient != nullptr)
            TheLogicToClient->setFramesPerSecondLimit(std::max(intOf(action, 0), 0));
    });
    // Pausing and resuming use the same mask; if they differed, some sounds would stay paused
    // after the resume row.
    actions.setRow(SUSPEND_BACKGROUND_SOUNDS, [](ScriptAction&) {
        if (TheLogicAudioQueue != nullptr)
            TheLogicAudioQueue->pauseAudio(BACKGROUND_AUDIO_MASK);
    });
    actions.setRow(RESUME_BACKGROUND_SOUNDS, [](ScriptAction&) {
        if (TheLogicAudioQueue != nullptr)
            TheLogicAudioQueue->resumeAudio(BACKGROUND_AUDIO_MASK);
    });
    // The script gives seconds and the logic gets frames. A negative number arrives as -1 and
    // thereby takes an earlier override away.
    actions.setRow(SCRIPTING_OVERRIDE_HULK_LIFETIME, [](ScriptAction& action) {
        if (auto* logic = TheGameLogic)
            logic->setHulkLifetimeOverride(hulkLifetimeFrames(realOf(action, 0)));
    });
    actions.setRow(ENABLE_SCORING, [](ScriptAction&) {
        if (auto* logic = TheGameLogic)
            logic->setScoreKeepingEnabled(true);
    });
    actions.setRow(DISABLE_SCORING, [](ScriptAction&) {
        if (auto* logic = TheGameLogic)
            logic->setScoreKeepingEnabled(false);
    });
    actions.setRow(OBJECT_ALLOW_BONUSES,
                   [&actions](ScriptAction& action) { actions.setObjectDifficultyBonuses(intOf(action, 0) != 0); });
    actions.setRow(SET_INFANTRY_LIGHTING_OVERRIDE, [](ScriptAction& action) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->setInfantryLightingOverride(realOf(action, 0));
    });
    // A negative value is the sign for no override; the row above passes the script's number on as
    // it is.
    actions.setRow(RESET_INFANTRY_LIGHTING_OVERRIDE, [](ScriptAction&) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->setInfantryLightingOverride(-1.0f);
    });
    actions.setRow(DELETE_ALL_UNMANNED, [](ScriptAction&) { deleteAllUnmanned(); });
    actions.setRow(CHOOSE_VICTIM_ALWAYS_USES_NORMAL, [](ScriptAction& action) {
        if (GameScriptEngine* engine = scriptEngine())
            engine->setSquadVictimClosestFirst(intOf(action, 0) != 0);
    });
}

// Kept apart from the game-end rows, with its own registration function. Nearly all of these rows
// just build a view request and queue it.
void registerClientEffectActionRowsIn(ScriptActions& actions)
{
    // The logic holds time on its own camera clock, with or without a view; the view only learns of it.
    actions.setRow(CAMERA_MOD_FREEZE_TIME, [](ScriptAction&) {
        if (GameScriptEngine* engine = scriptEngine())
            engine->freezeTimeForCameraMove();
        queueView(viewRequest(ViewRequest::FREEZE_TIME));
    });
    actions.setRow(SET_VISUAL_SPEED_MULTIPLIER, [](ScriptAction& action) {
        queueView(viewRequest(ViewRequest::TIME_MULTIPLIER, intOf(action, 0)));
    });
    actions.setRow(CAMERA_MOD_SET_FINAL_ZOOM,
                   [](ScriptAction& action) { queueView(easedRequest(ViewRequest::FINAL_ZOOM, action)); });
    actions.setRow(CAMERA_MOD_SET_FINAL_PITCH,
                   [](ScriptAction& action) { queueView(easedRequest(ViewRequest::FINAL_PITCH, action)); });
    actions.setRow(CAMERA_MOD_FREEZE_ANGLE, [](ScriptAction&) { queueView(viewRequest(ViewRequest::FREEZE_ANGLE)); });
    actions.setRow(CAMERA_MOD_SET_FINAL_SPEED_MULTIPLIER,
                   [](ScriptAction& action) { queueView(viewRequest(ViewRequest::FINAL_SPEED, intOf(action, 0))); });
    // The number is raised to at least 1, as an average over no frames has no meaning: 0 and -3
    // both send 1, while 10 is sent unchanged.
    actions.setRow(CAMERA_MOD_SET_ROLLING_AVERAGE, [](ScriptAction& action) {
        queueView(viewRequest(ViewRequest::ROLLING_AVERAGE, std::max(intOf(action, 0), 1)));
    });
    // Filter modes: the follow blur's strength plus 14; 12 ends it.
    actions.setRow(CAMERA_MOTION_BLUR_FOLLOW,
                   [](ScriptAction& action) { queueView(viewRequest(ViewRequest::FILTER, intOf(action, 0) + 14)); });
    // Sends the fixed mode instead of one worked out from a strength: a follow blur of strength 5
    // is sent as 19, and this row then sends 12.
    actions.setRow(CAMERA_MOTION_BLUR_END_FOLLOW,
                   [](ScriptAction&) { queueView(viewRequest(ViewRequest::FILTER, 12)); });
    actions.setRow(DISABLE_BORDER_SHROUD, [&actions](ScriptAction&) { actions.doSetBorderShroud(false); });
    actions.setRow(ENABLE_BORDER_SHROUD, [&actions](ScriptAction&) { actions.doSetBorderShroud(true); });
    // Carries two names and no numbers, so it fills the request itself instead of using the helper
    // for three values.
    actions.setRow(CAMERA_ENABLE_SLAVE_MODE, [](ScriptAction& action) {
        ViewRequest request = viewRequest(ViewRequest::SLAVE_MODE);
        request.names[0] = textOf(action, 0);
        request.names[1] = textOf(action, 1);
        queueView(request);
    });
    actions.setRow(CAMERA_ADD_SHAKER_AT, [](ScriptAction& action) { cameraShake(action); });
    actions.setRow(OBJECT_FORCE_SELECT, [](ScriptAction& action) { forceObjectSelection(action); });
}

} // namespace GameEndActions

void registerGameEndActionRows(ScriptActions& actions)
{
    GameEndActions::registerGameEndActionRowsIn(actions);
}
void registerClientEffectActionRows(ScriptActions& actions)
{
    GameEndActions::registerClientEffectActionRowsIn(actions);
}
