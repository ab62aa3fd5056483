// The command translator's meta messages: what the key bindings ask besides click orders.
#include "GameEngine/GameClient/Input/CommandTranslator.h"

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ProductionPrerequisite.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/InGameChat.h"
#include "GameEngine/GameClient/Input/TranslatorSupport.h"
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <vector>

namespace tr = Translators;

namespace {

// Carries out what key bindings ask for apart from click orders. Control enters at metaCommand,
// which switches on the message type, does small jobs in place or calls a helper, and answers
// whether the message stays in the stream. The work goes three ways: straight into client state
// (selection, camera, command keys), into the message stream as orders for the logic, or into the
// global settings. The engine singletons are tested for null before use, so a missing one makes a
// key do less or nothing. State kept here between two presses is the lower-details record. The
// test for a LAN or internet game gates chat, cheering and beacons.
bool isMultiplayerMode()
{
    const int32_t mode = TheGameLogic != nullptr ? TheGameLogic->getGameMode() : GAME_NONE;
    return mode == GAME_LAN || mode == GAME_INTERNET;
}

// The client's drawables, the newest first.
std::vector<Drawable*> drawableList()
{
    // Copying the linked list into a vector gives the cycling code an index it can step through
    // both ways and wrap around. The pointers are not owned and are used within the same key
    // press.
    std::vector<Drawable*> list;
    for (Drawable* drawable = TheGameClient != nullptr ? TheGameClient->drawableListHead() : nullptr;
         drawable != nullptr; drawable = drawable->next())
        list.push_back(drawable);
    return list;
}

// Units inside a container are left out, because the camera and the selection need something
// standing in the world. testNoSelect false also lets units of kind NO_SELECT through.
bool isUnitCandidate(const Object* object, bool testNoSelect)
{
    return tr::isOwn(object) && object->isMobile() && object->getContainedBy() == nullptr &&
           (!testNoSelect || !tr::hasKind(object, "NO_SELECT"));
}

// needMobile false also accepts a worker that cannot move at present; cycle asks for mobility when
// walking toward older workers.
bool isWorkerCandidate(const Object* object, bool needMobile)
{
    return tr::isOwn(object) && tr::hasKind(object, "DOZER") && object->getContainedBy() == nullptr &&
           (!needMobile || object->isMobile());
}

// The drawable must have an object, since its id goes into the group message; cycle checks this
// before calling.
void selectAndCentre(ClientInGameUI& ui, Drawable* drawable)
{
    ui.deselectAllDrawables(true);
    // The logic keeps its own selected group, so the change is sent as a message besides being
    // made in the interface. Selecting in the interface alone would leave later orders going to
    // the previous group.
    if (TheMessageStream != nullptr) {
        GameMessage* group = TheMessageStream->newMessage(MSG_CREATE_SELECTED_GROUP);
        group->pushBoolean(true);
        group->pushObjectId(drawable->getObject()->getID());
    }
    ui.selectDrawable(drawable);
    if (TheTacticalView != nullptr)
        TheTacticalView->lookAt(*drawable->getPosition());
}

// Cycling through units (or workers). `newer` walks toward newer drawables (next), else toward
// older ones (previous); the client's list holds the newest first.
void cycle(ClientInGameUI& ui, bool workers, bool newer)
{
    const std::vector<Drawable*> list = drawableList();
    const int32_t count = static_cast<int32_t>(list.size());
    // The two directions filter differently. Next worker accepts immobile workers and previous
    // worker does not. Previous unit, when something is already selected, skips the NO_SELECT
    // test; the other unit searches make it.
    const auto candidate = [&](const Object* object, bool withSelection) {
        if (workers)
            return isWorkerCandidate(object, !newer);
        return isUnitCandidate(object, !(withSelection && !newer));
    };
    const int32_t step = newer ? -1 : 1; // index 0 is the newest
    const Drawable* first = ui.firstSelectedDrawable();
    if (first != nullptr) {
        // With another player's object selected first the key does nothing, rather than jumping to
        // one of the local player's units.
        if (!tr::isOwn(first->getObject()))
            return;
        // The selected drawable's place in the list is where the walk starts. If it is not in the
        // list there is no place to walk from, and the selection stays as it is.
        int32_t start = -1;
        for (int32_t i = 0; i < count; ++i)
            if (list[static_cast<std::size_t>(i)] == first)
                start = i;
        if (start < 0)
            return;
        for (int32_t n = 1; n <= count; ++n) {
            // The remainder of a negative number is negative in C++, so count is added before the
            // second remainder. With 5 drawables, start 1 and step -1, n = 3 gives -2, then 3: the
            // walk passes the newest end and goes on from the oldest. At n = count it is back at
            // the start.
            const int32_t i = ((start + step * n) % count + count) % count;
            Drawable* drawable = list[static_cast<std::size_t>(i)];
            const Object* object = drawable->getObject();
            // Toward older drawables, selected ones are passed over, so a group selection is left
            // in one press. Toward newer ones they are not, so a lone candidate ends up selected
            // again and centred.
            if (object == nullptr || (!newer && ui.isDrawableSelected(drawable->drawableId())))
                continue;
            if (candidate(object, true)) {
                selectAndCentre(ui, drawable);
                return;
            }
        }
        return;
    }
    // Without a selection the walk starts at the far end of its direction and does not wrap. With
    // 4 drawables, next tries 3, 2, 1, 0 (oldest first) and previous tries 0, 1, 2, 3 (newest
    // first).
    for (int32_t n = 0; n < count; ++n) {
        Drawable* drawable = list[static_cast<std::size_t>(newer ? count - 1 - n : n)];
        const Object* object = drawable->getObject();
        if (object == nullptr)
            return;
        if (candidate(object, false)) {
            selectAndCentre(ui, drawable);
            return;
        }
    }
}

// The local player's objects in the game logic's order.
std::vector<Object*> localObjects()
{
    std::vector<Object*> own;
    if (TheGameLogic == nullptr)
        return own;
    // Effectively dead objects may still be in the logic's list; leaving them out keeps the camera
    // and the hero key from going to a wreck or corpse.
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
        if (tr::isOwn(object) && !object->isEffectivelyDead())
            own.push_back(object);
    return own;
}

// Looks at the command center, or at the costliest structure when the player has none. One pass
// collects both, so a command center wins whatever the other structures cost. With several command
// centers the last in the logic's order is taken. With no structure at all the camera stays.
void viewCommandCenter()
{
    const Object* centre = nullptr;
    const Object* dearest = nullptr;
    uint32_t highest = 0;
    const auto* buyer = dynamic_cast<const ProductionPlayer*>(tr::localPlayer());
    for (const Object* object : localObjects()) {
        if (tr::hasKind(object, "COMMANDCENTER"))
            centre = object;
        if (tr::hasKind(object, "STRUCTURE") && object->resolvedTemplate() != nullptr) {
            const uint32_t cost = object->resolvedTemplate()->calcCostForPlayer(buyer);
            // The null test lets the first structure in even at cost 0. The strict comparison
            // keeps the earlier of two equals: with costs 500, 2000, 2000 the second structure is
            // chosen.
            if (dearest == nullptr || cost > highest) {
                dearest = object;
                highest = cost;
            }
        }
    }
    const Object* target = centre != nullptr ? centre : dearest;
    if (target != nullptr && TheTacticalView != nullptr)
        TheTacticalView->lookAt(*target->getPosition());
}

// Takes the first living hero that can be shown. False tells metaCommand that nothing was
// selected, and it then keeps the message.
bool selectHero(ClientInGameUI& ui)
{
    for (const Object* object : localObjects()) {
        if (!tr::hasKind(object, "HERO"))
            continue;
        // A hero inside a building or vehicle has no place of its own in the world, so its
        // container is selected instead. One level is followed: the container's own container is
        // not looked up.
        const Object* shown = object->getContainedBy() != nullptr ? object->getContainedBy() : object;
        if (Drawable* drawable = shown->getDrawable()) {
            selectAndCentre(ui, drawable);
            return true;
        }
    }
    return false;
}

// Decides first whether the present selection fits the request, then asks the interface to select
// by kind. One unfitting object is enough to clear the whole selection: a worker among ten tanks
// drops all eleven before the new selection is made.
void selectAll(ClientInGameUI& ui, bool aircraft)
{
    bool drop = false;
    for (const Drawable* drawable : ui.selectedDrawables()) {
        const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
        if (object == nullptr)
            continue;
        // The first three kinds are the same as in the forbidden mask below; keep both lists
        // alike, or units the key refuses to select could stay selected from before. The last test
        // depends on the key: anything not an aircraft for the aircraft key, structures for the
        // other.
        if (tr::hasKind(object, "DOZER") || tr::hasKind(object, "HARVESTER") ||
            tr::hasKind(object, "IGNORES_SELECT_ALL") ||
            (aircraft ? !tr::hasKind(object, "AIRCRAFT") : tr::hasKind(object, "STRUCTURE")))
            drop = true;
    }
    if (drop)
        ui.deselectAllDrawables(true);
    // An empty required mask puts no demand on the kinds, which is how the plain select-all asks
    // for more than aircraft.
    KindOfMaskType required;
    if (aircraft)
        required.set(tr::kind("AIRCRAFT"));
    KindOfMaskType forbidden;
    forbidden.set(tr::kind("DOZER"));
    forbidden.set(tr::kind("HARVESTER"));
    forbidden.set(tr::kind("IGNORES_SELECT_ALL"));
    ui.selectAllUnitsByType(required, forbidden);
}

// The lower-details switch: off at start, alternating on each press, for the process.
struct LowerDetails {
    // True while the lowest settings are in force; the other fields hold the player's values from
    // then on and mean nothing while it is false.
    bool on = false;
    bool shadowVolumes = false;
    bool cloudMap = false;
    bool lightMap = false;
    int32_t maxParticles = 0;
    bool occlusion = false;
};
LowerDetails g_lowerDetails;

// The first press saves the settings and lowers them, the second puts them back. A particle limit
// of 2500 becomes 1000 and then 2500 again. A setting changed by other means between the two
// presses is overwritten by the saved value.
void toggleLowerDetails(ClientInGameUI& ui)
{
    GlobalData* data = TheWritableGlobalData;
    if (data == nullptr)
        return;
    LowerDetails& saved = g_lowerDetails;
    if (!saved.on) {
        // Saving must come before the assignments below and happen in this branch alone; saving
        // while already lowered would replace the player's settings with the low ones.
        saved.shadowVolumes = data->useShadowVolumes;
        saved.cloudMap = data->useCloudMap;
        saved.lightMap = data->useLightMap;
        saved.maxParticles = data->maxParticleCount;
        saved.occlusion = TheGameLogic != nullptr && TheGameLogic->isOcclusionEnabled();
        data->useShadowVolumes = false;
        data->useCloudMap = false;
        data->useLightMap = false;
        data->maxParticleCount = 1000;
        if (TheGameLogic != nullptr)
            TheGameLogic->setOcclusionEnabled(false);
        saved.on = true;
        ui.messageLabel(AsciiString("GUI:DetailsSetToLowest"));
        return;
    }
    data->useShadowVolumes = saved.shadowVolumes;
    data->useCloudMap = saved.cloudMap;
    data->useLightMap = saved.lightMap;
    data->maxParticleCount = saved.maxParticles;
    if (TheGameLogic != nullptr)
        TheGameLogic->setOcclusionEnabled(saved.occlusion);
    saved.on = false;
    ui.messageLabel(AsciiString("GUI:ReturnGraphicsToPreviousSettings"));
}

bool anotherHumanInTheGame()
{
    if (TheGameInfo == nullptr)
        return false;
    // Counts human slots without setting the local player apart, so two are needed. One human
    // against three computer players gives 1 and therefore false.
    int32_t humans = 0;
    for (int32_t slot = 0; slot < MAX_SLOTS; ++slot) {
        const GameSlot* held = TheGameInfo->slotAt(slot);
        if (held != nullptr && held->isHumanPlayer())
            ++humans;
    }
    return humans > 1;
}

// Arms the beacon button as the interface's current command; no order is posted here. It needs a
// LAN or internet game, a local player still in play and a second human.
void placeBeacon(ClientInGameUI& ui)
{
    Player* local = tr::localPlayer();
    if (!isMultiplayerMode() || local == nullptr || !local->isInPlay() || !anotherHumanInTheGame())
        return;
    const ThingTemplate* beacon =
        TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(local->getBeaconTemplateName()) : nullptr;
    const int32_t owned = beacon != nullptr ? local->countObjectsOfType(beacon) : 0;
    // Without multiplayer settings the limit is 0, so no beacon can be placed, even when the
    // beacon's type is not found and the owned count is 0. With a limit of 3, the player may own
    // at most 2 when pressing the key.
    const int32_t limit = TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->maxBeaconsPerPlayer : 0;
    if (owned >= limit || TheControlBar == nullptr)
        return;
    if (const CommandButton* button = TheControlBar->commandButtonByName(AsciiString("Command_PlaceBeacon")))
        ui.setGUICommand(button);
}

// For orders that carry no arguments; they concern whatever group the logic has selected.
void post(int32_t type)
{
    if (TheMessageStream != nullptr)
        TheMessageStream->newMessage(type);
}

// Sets or clears a held-key state in the interface and keeps the message, so translators further
// down the stream still see the press or release.
TranslatorVerdict commandKey(ClientInGameUI& ui, int32_t key, bool down)
{
    ui.setCommandKey(key, down);
    return VERDICT_KEEP;
}

} // namespace

TranslatorVerdict CommandTranslator::metaCommand(GameMessage& message, bool& handled)
{
    // Set first, so that each case can return directly; the default case takes it back for types
    // that are not key bindings.
    handled = true;
    ClientInGameUI* ui = tr::clientUI();
    if (ui == nullptr) {
        handled = false;
        return VERDICT_KEEP;
    }
    const int32_t type = message.getType();
    switch (type) {
    case MSG_META_SELECT_MATCHING_UNITS: ui->selectMatchingUnits(); return VERDICT_DESTROY;
    case MSG_META_SELECT_NEXT_UNIT:
    case MSG_META_SELECT_PREV_UNIT:
    case MSG_META_SELECT_NEXT_WORKER:
    case MSG_META_SELECT_PREV_WORKER:
        // With no drawables there is nothing to cycle through and the message is kept. Once cycle
        // runs, the message is destroyed whether or not a candidate was found.
        if (TheGameClient == nullptr || TheGameClient->drawableListHead() == nullptr)
            return VERDICT_KEEP;
        cycle(*ui, type == MSG_META_SELECT_NEXT_WORKER || type == MSG_META_SELECT_PREV_WORKER,
              type == MSG_META_SELECT_NEXT_UNIT || type == MSG_META_SELECT_NEXT_WORKER);
        return VERDICT_DESTROY;
    case MSG_META_VIEW_COMMAND_CENTER: viewCommandCenter(); return VERDICT_DESTROY;
    case MSG_META_VIEW_LAST_RADAR_EVENT: {
        Coord3D position{};
        // The position is valid only when the radar reports a last event, so the order of these
        // tests matters.
        if (TheRadar != nullptr && TheRadar->lastEventPosition(&position) && TheTacticalView != nullptr)
            TheTacticalView->lookAt(position);
        return VERDICT_DESTROY;
    }
    case MSG_META_SELECT_HERO:
        if (TheGameClient != nullptr && TheGameClient->drawableListHead() != nullptr && selectHero(*ui))
            return VERDICT_DESTROY;
        return VERDICT_KEEP;
    case MSG_META_SELECT_ALL:
    case MSG_META_SELECT_ALL_AIRCRAFT: selectAll(*ui, type == MSG_META_SELECT_ALL_AIRCRAFT); return VERDICT_DESTROY;
    case MSG_META_SCATTER: post(MSG_DO_SCATTER); return VERDICT_DESTROY;
    case MSG_META_STOP: post(MSG_DO_STOP); return VERDICT_DESTROY;
    case MSG_META_CREATE_FORMATION: post(MSG_CREATE_FORMATION); return VERDICT_DESTROY;
    // These keys have no action here, but the message is still consumed.
    case MSG_META_DEPLOY:
    case MSG_META_FOLLOW: return VERDICT_DESTROY;
    case MSG_META_CHAT_ALLIES:
    case MSG_META_CHAT_EVERYONE: {
        const Player* local = tr::localPlayer();
        // Outside a LAN or internet game, or once the local player is out of play, the key opens
        // nothing, yet the message is destroyed all the same.
        if (isMultiplayerMode() && local != nullptr && local->isInPlay()) {
            openInGameChat();
            setInGameChatType(type == MSG_META_CHAT_ALLIES ? INGAME_CHAT_ALLIES : INGAME_CHAT_EVERYONE);
        }
        return VERDICT_DESTROY;
    }
    case MSG_META_DIPLOMACY:
        if (diplomacyHooks().toggle != nullptr)
            diplomacyHooks().toggle();
        return VERDICT_DESTROY;
    case MSG_META_OPTIONS:
        if (quitMenuHooks().toggle != nullptr)
            quitMenuHooks().toggle();
        return VERDICT_DESTROY;
    case MSG_META_TOGGLE_LOWER_DETAILS: toggleLowerDetails(*ui); return VERDICT_DESTROY;
    case MSG_META_TOGGLE_CONTROL_BAR:
        if (TheControlBar != nullptr)
            TheControlBar->toggleBar(false);
        return VERDICT_DESTROY;
    case MSG_META_BEGIN_FORCEATTACK: return commandKey(*ui, COMMAND_KEY_FORCE_ATTACK, true);
    case MSG_META_END_FORCEATTACK: return commandKey(*ui, COMMAND_KEY_FORCE_ATTACK, false);
    case MSG_META_BEGIN_FORCEMOVE: return commandKey(*ui, COMMAND_KEY_FORCE_MOVE, true);
    case MSG_META_END_FORCEMOVE: return commandKey(*ui, COMMAND_KEY_FORCE_MOVE, false);
    case MSG_META_BEGIN_WAYPOINTS: return commandKey(*ui, COMMAND_KEY_WAYPOINT_MODE, true);
    case MSG_META_END_WAYPOINTS: return commandKey(*ui, COMMAND_KEY_WAYPOINT_MODE, false);
    case MSG_META_BEGIN_PREFER_SELECTION: return commandKey(*ui, COMMAND_KEY_PREFER_SELECTION, true);
    case MSG_META_END_PREFER_SELECTION: return commandKey(*ui, COMMAND_KEY_PREFER_SELECTION, false);
    // Attack-move has one message instead of a begin and end pair, so the new state is the
    // opposite of the interface's present mode.
    case MSG_META_TOGGLE_ATTACKMOVE: return commandKey(*ui, COMMAND_KEY_ATTACK_MOVE, !ui->isInAttackMoveMode());
    case MSG_META_BEGIN_CAMERA_ROTATE_LEFT: return commandKey(*ui, COMMAND_KEY_ROTATE_LEFT, true);
    case MSG_META_END_CAMERA_ROTATE_LEFT: return commandKey(*ui, COMMAND_KEY_ROTATE_LEFT, false);
    case MSG_META_BEGIN_CAMERA_ROTATE_RIGHT: return commandKey(*ui, COMMAND_KEY_ROTATE_RIGHT, true);
    case MSG_META_END_CAMERA_ROTATE_RIGHT: return commandKey(*ui, COMMAND_KEY_ROTATE_RIGHT, false);
    case MSG_META_BEGIN_CAMERA_ZOOM_IN: return commandKey(*ui, COMMAND_KEY_ZOOM_IN, true);
    case MSG_META_END_CAMERA_ZOOM_IN: return commandKey(*ui, COMMAND_KEY_ZOOM_IN, false);
    case MSG_META_BEGIN_CAMERA_ZOOM_OUT: return commandKey(*ui, COMMAND_KEY_ZOOM_OUT, true);
    case MSG_META_END_CAMERA_ZOOM_OUT: return commandKey(*ui, COMMAND_KEY_ZOOM_OUT, false);
    case MSG_META_CAMERA_RESET: ui->resetCamera(); return VERDICT_KEEP;
    case MSG_META_TOGGLE_CAMERA_TRACKING_DRAWABLE: return commandKey(*ui, COMMAND_KEY_TRACK_DRAWABLE, true);
    case MSG_META_TAKE_SCREENSHOT:
        if (TheDisplay != nullptr)
            TheDisplay->takeScreenShot();
        return VERDICT_DESTROY;
    case MSG_META_ALL_CHEER:
        if (!isMultiplayerMode())
            return VERDICT_KEEP;
        post(MSG_DO_CHEER);
        return VERDICT_DESTROY;
    case MSG_META_TOGGLE_FAST_FORWARD_REPLAY:
        if (TheGameLogic != nullptr && TheGameLogic->getGameMode() == GAME_REPLAY && TheWritableGlobalData != nullptr) {
            TheWritableGlobalData->replayFastForward = !TheWritableGlobalData->replayFastForward;
            ui->messageFormat(UnicodeString(u"m_TiVOFastMode: %s"),
                              TheWritableGlobalData->replayFastForward ? u"ON" : u"OFF");
        }
        return VERDICT_DESTROY;
    case MSG_META_DEMO_INSTANT_QUIT:
        // A running game is closed before the engine is told to quit, and a recording is stopped
        // before the game it records is ended. From the menus, where the mode is GAME_NONE, just
        // the quit flag is set.
        if (TheGameLogic != nullptr && TheGameLogic->getGameMode() != GAME_NONE) {
            if (TheRecorder != nullptr && TheRecorder->getMode() == RecorderClass::RECORDING)
                TheRecorder->stopRecording();
            TheGameLogic->endGame(false);
        }
        if (TheGameEngine != nullptr)
            TheGameEngine->setQuitting(true);
        return VERDICT_DESTROY;
    case MSG_META_PLACE_BEACON: placeBeacon(*ui); return VERDICT_DESTROY;
    case MSG_META_REMOVE_BEACON:
        if (isMultiplayerMode())
            post(MSG_REMOVE_BEACON);
        return VERDICT_DESTROY;
    default: handled = false; return VERDICT_KEEP;
    }
}
