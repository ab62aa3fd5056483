// The in-game interface's hints: the area-selection rectangle, the ring of move markers, the
// garrison flash, the tooltip of the object under the mouse and the cursor each command hint asks
// for. The hint spy translator hands the messages over; none is destroyed here.
#include "GameEngine/GameClient/ClientInGameUI.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/GameMessageTypes.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

namespace {

// These numbers go to setMouseCursor and share one index space with what Mouse::cursorIndexOf
// returns, because cursorOrTarget mixes the two. None may be negative: createCommandHint uses -1
// for "leave the cursor alone".
enum HintCursor : int32_t {
    CURSOR_ARROW = 2,
    CURSOR_TARGET = 4,
    CURSOR_MOVE = 5,
    CURSOR_ATTACK_MOVE = 6,
    CURSOR_ATTACK_OBJECT = 7,
    CURSOR_FORCE_ATTACK_OBJECT = 8,
    CURSOR_FORCE_ATTACK_GROUND = 9,
    CURSOR_BUILD = 10,
    CURSOR_INVALID_BUILD = 11,
    CURSOR_GENERIC_INVALID = 12,
    CURSOR_SELECT = 13,
    CURSOR_ENTER_FRIENDLY = 14,
    CURSOR_ENTER_AGGRESSIVE = 15,
    CURSOR_SET_RALLY_POINT = 16,
    CURSOR_GET_REPAIRED = 17,
    CURSOR_GET_HEALED = 18,
    CURSOR_DO_REPAIR = 19,
    CURSOR_RESUME_CONSTRUCTION = 20,
    CURSOR_CAPTURE_BUILDING = 21,
    CURSOR_DEFECTOR = 28,
    CURSOR_DOCK = 29,
    CURSOR_WAYPOINT = 34,
    CURSOR_OUT_RANGE = 35,
    CURSOR_HACK = 38,
    CURSOR_PARTICLE_UPLINK_CANNON = 39,
};

// Hints the command translator makes without a name of their own.
constexpr int32_t OutOfRangeTargetHint = 162;
// This and the constant above are case labels beside the MSG_ values in createCommandHint, so a
// number equal to another label there would not compile.
constexpr int32_t RedirectSpecialPowerHint = 182;
// The window status bit of a window the world shows through.
constexpr uint32_t SeeThroughStatus = 0x10000;
// Shroud status of an object the local player cannot see at all.
constexpr int32_t FullyShrouded = 4;
// One matching bit is enough, because the test is for a non-zero result: options of 0x20 pass,
// while 0x18 shares no bit with the mask and fails.
constexpr uint32_t TargetOptionMask = 0x227;

// The name is looked up again on every call, so the spelling at the call site has to match the
// kind's name exactly; the compiler cannot check it.
KindOfType hintKind(const char* name)
{
    return KindOfMaskType::bitOf(name);
}

// The result is null before a player list or a local player exists, so callers test it before use.
const Player* hintLocalPlayer()
{
    return ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
}

// The middle test matters when there is no local player: without it an object with no controlling
// player would compare null with null and count as local.
bool isHintLocal(const Object* object)
{
    return object != nullptr && hintLocalPlayer() != nullptr && object->getControllingPlayer() == hintLocalPlayer();
}

// Hints keep ids rather than pointers and resolve them here at each use. A null result is an
// ordinary outcome that callers have to handle.
Drawable* hintDrawable(DrawableID id)
{
    return TheGameClient != nullptr && id != INVALID_DRAWABLE_ID ? TheGameClient->findDrawable(id) : nullptr;
}

// A negative index means the name matched no cursor; the target cursor then stands in, so the
// result can go straight to setMouseCursor.
int32_t cursorOrTarget(const AsciiString& name)
{
    const int32_t index = Mouse::cursorIndexOf(name.str());
    return index < 0 ? CURSOR_TARGET : index;
}

} // namespace

bool ClientInGameUI::isReplayPlayback() const
{
    return TheGameLogic != nullptr && TheGameLogic->getGameMode() == GAME_REPLAY;
}

// The radar is recognised by its input function, not by a window name or id. The window must not
// be null, since it is dereferenced at once.
bool ClientInGameUI::isRadarWindow(const GameWindow* window) const
{
    if (TheFunctionLexicon == nullptr || TheNameKeyGenerator == nullptr || window->getInputFunction() == nullptr)
        return false;
    const FunctionLexicon::Function radar = TheFunctionLexicon->findFunction(
        TheNameKeyGenerator->nameToKey("LeftHUDInput"), FunctionLexicon::TABLE_GAME_WIN_INPUT);
    // The cast only makes the two pointer types comparable; the function is not called through it.
    return radar != nullptr && reinterpret_cast<FunctionLexicon::Function>(window->getInputFunction()) == radar;
}

// True needs both conditions: the mouse is over the radar and the radar cannot be used. Away from
// the radar the answer is false, so a false result does not mean that the radar works.
bool ClientInGameUI::isMouseOverUnusableRadar() const
{
    if (TheWindowManager == nullptr || TheMouse == nullptr)
        return false;
    bool overRadar = false;
    // The cursor may be on a child of the radar window, so the parents are searched as well, up to
    // the first match.
    for (const GameWindow* window = TheWindowManager->getWindowUnderCursor(TheMouse->state().x, TheMouse->state().y);
         window != nullptr && !overRadar; window = window->getParent())
        overRadar = isRadarWindow(window);
    if (!overRadar)
        return false;
    // Unusable unless forced on: hidden, or the local player has no radar.
    if (TheRadar == nullptr)
        return true;
    // Forcing is tested before the rest, so a forced radar counts as usable even when it is hidden
    // or the player has none.
    if (TheRadar->isForced())
        return false;
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    return TheRadar->isHidden() || local == nullptr || !local->hasRadar();
}

// Walks from the window under the cursor towards the root. The first window that is the radar or
// lacks the see-through bit decides; with no window, or nothing but see-through ones, the mouse is
// over the world.
bool ClientInGameUI::isMouseOverOpaqueWindow() const
{
    if (TheWindowManager == nullptr || TheMouse == nullptr)
        return false;
    for (const GameWindow* window = TheWindowManager->getWindowUnderCursor(TheMouse->state().x, TheMouse->state().y);
         window != nullptr; window = window->getParent()) {
        // This has to come before the status test, because a radar window without the see-through
        // bit would otherwise block the move and attack cursors over the radar.
        if (isRadarWindow(window))
            return false;
        if ((window->getStatus() & SeeThroughStatus) == 0)
            return true;
    }
    return false;
}

// ---- Area selection, move markers and the garrison flash.

void ClientInGameUI::beginAreaSelectHint(const GameMessage& message)
{
    // The message's region replaces the stored one whole, so no earlier corner survives. This
    // method raises the flag but does not lower it.
    m_dragSelectActive = true;
    m_dragSelectRegion = message.pixelRegionAt(0);
}

// Markers fill a fixed ring: the slot at m_moveHintIndex is overwritten and the index moves on, so
// a new marker replaces the oldest once the ring is full.
void ClientInGameUI::createMoveHint(const GameMessage& message)
{
    // The immobile test covers a selection of exactly one. With two or more drawables selected a
    // marker is placed whatever they are.
    if (m_selectedDrawables.size() == 1) {
        const Object* object = m_selectedDrawables.front()->getObject();
        if (object != nullptr && object->hasKindOf(hintKind("IMMOBILE")))
            return;
    }
    MoveHintInfo& hint = m_moveHints[static_cast<std::size_t>(m_moveHintIndex)];
    hint.frame = TheGameClient != nullptr ? TheGameClient->frameNumber() : 0u;
    hint.position = message.locationAt(0);
    // The remainder keeps the index within the array: after slot MOVE_HINT_COUNT - 1 comes slot 0.
    m_moveHintIndex = (m_moveHintIndex + 1) % MOVE_HINT_COUNT;
}

void ClientInGameUI::createGarrisonHint(const GameMessage& message)
{
    if (Drawable* drawable = hintDrawable(message.drawableIdAt(0)))
        drawable->flashAsSelected();
}

// ---- The tooltip of the object under the mouse.

void ClientInGameUI::clearMouseOverHint()
{
    if (TheMouse != nullptr)
        TheMouse->showCursorText(UnicodeString(), -1, nullptr, 1.0f);
    // With the id forgotten, the next hint over the same object counts as a change in
    // buildObjectTooltip and restarts the tooltip delay.
    m_mousedOverDrawableID = INVALID_DRAWABLE_ID;
}

// Works in two halves: first it finds the object under the mouse and shows its text, then it picks
// the cursor for the case where nothing is selected. The id it stores is what createCommandHint
// later reads, so this hint has to be handled first for the same mouse position.
void ClientInGameUI::buildObjectTooltip(const GameMessage& message)
{
    if (m_scrolling || m_selecting)
        return;
    if (isMouseOverOpaqueWindow()) {
        // The stored id stays as it was, so returning from the window to the same object does not
        // restart the tooltip delay.
        setMouseCursor(CURSOR_ARROW);
        return;
    }
    // Saved now because the id is reset below before it is worked out again; the comparison near
    // the end needs the old value.
    const DrawableID previous = m_mousedOverDrawableID;
    if (message.getType() == MSG_MOUSEOVER_DRAWABLE_HINT) {
        if (TheMouse != nullptr)
            TheMouse->showCursorText(UnicodeString(), -1, nullptr, 1.0f);
        m_mousedOverDrawableID = INVALID_DRAWABLE_ID;
        const Drawable* drawable = hintDrawable(message.drawableIdAt(0));
        const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
        if (object != nullptr) {
            m_mousedOverDrawableID = drawable->drawableId();
            // Only the id moves to the master, so selection and cursor follow it. The text below
            // is still built from the member itself.
            if (object->hasKindOf(hintKind("IGNORED_IN_GUI"))) {
                // A mob member stands for its master.
                m_mousedOverDrawableID = INVALID_DRAWABLE_ID;
                for (BehaviorModule* module : object->getModules())
                    if (SlavedUpdateInterface* slaved = module->getSlavedUpdate()) {
                        const Object* master =
                            TheGameLogic != nullptr ? TheGameLogic->findObjectByID(slaved->getMasterID()) : nullptr;
                        if (master != nullptr && master->getDrawable() != nullptr)
                            m_mousedOverDrawableID = master->getDrawable()->drawableId();
                        // The first module with a slaved interface settles the matter, even when
                        // its master cannot be found; the id then stays invalid.
                        break;
                    }
            }
            const Player* local = hintLocalPlayer();
            const ContainModuleInterface* contain = object->getContain();
            const Player* apparent = contain != nullptr ? contain->getApparentControllingPlayer(local) : nullptr;
            // A container may show a different owner to the local player. That apparent owner
            // takes precedence for both the name and the colour.
            const Player* owner = apparent != nullptr ? apparent : object->getControllingPlayer();
            const ThingTemplate* thing = object->resolvedTemplate();
            bool disguised = false;
            Color colour = 0;
            const StealthUpdateInterface* stealth = object->getStealth();
            // The disguise holds for a local player who is in play and not allied with the owner.
            // An ally, or a local player not in play, gets the real name and owner.
            if (object->hasKindOf(hintKind("DISGUISER")) && stealth != nullptr &&
                stealth->getDisguisedTemplate() != nullptr && owner != nullptr && local != nullptr &&
                local->relationWithTeam(owner->getDefaultTeam()) != ALLIES && local->isInPlay()) {
                thing = stealth->getDisguisedTemplate();
                // ThePlayerList needs no test here: local is not null, and it was obtained through
                // that list.
                if (const Player* posed = ThePlayerList->getNthPlayer(stealth->getDisguisedPlayerIndex())) {
                    owner = posed;
                    colour = posed->getPlayerColor();
                    disguised = true;
                }
            }
            UnicodeString name = thing->getDisplayName();
            // A template without a display name falls back to the text stored under its internal
            // name, so a template named Foo is looked up as "ThingTemplate:Foo".
            if (name.isEmpty())
                name = lookUpText(AsciiString(("ThingTemplate:" + std::string(thing->getName().str())).c_str()));
            for (BehaviorModule* module : object->getModules())
                if (const auto* warehouse = dynamic_cast<const SupplyWarehouseDockInterface*>(module)) {
                    // The looked-up warehouse text is itself the format string and has to take one
                    // integer. With 20 boxes stored at 75 each, it receives 1500.
                    const int32_t perBox =
                        TheWritableGlobalData != nullptr ? TheWritableGlobalData->valuePerSupplyBox : 0;
                    name = UnicodeString().format(
                        u"%ls%ls", name,
                        UnicodeString().format(lookUpText(AsciiString("TOOLTIP:SupplyWarehouse")),
                                               perBox * warehouse->getBoxesStored()));
                    break;
                }
            // The owner's line goes into a separate string because the prop test below compares
            // the bare name.
            UnicodeString text = name;
            const bool multiplayer = TheGameLogic != nullptr && (TheGameLogic->isInMultiplayerGame() ||
                                                                 TheGameLogic->getGameMode() == GAME_REPLAY);
            if (owner != nullptr && multiplayer && owner->isPlayableSide())
                text = UnicodeString().format(u"%ls\n%ls", name, owner->getPlayerDisplayName());
            // An object without an owner, or in a cell the local player cannot see clearly, gets
            // no text, though its id stays recorded.
            if (owner != nullptr && isClearForLocalPlayer(*object->getPosition())) {
                // A disguised object keeps the posed player's colour; its own indicator colour
                // would give it away.
                if (!disguised) {
                    colour = object->getIndicatorColor();
                    if (apparent != nullptr)
                        colour = apparent->getPlayerColor();
                }
                if (!(name == lookUpText(AsciiString("OBJECT:Prop"))) && TheMouse != nullptr)
                    TheMouse->showCursorText(text, -1, &colour, 1.0f);
            }
        }
    } else {
        m_mousedOverDrawableID = INVALID_DRAWABLE_ID;
    }
    // Restarting only on a change lets the delay run out while the mouse rests on one object.
    // Members of one mob share their master's id, so moving between them does not restart it
    // either.
    if (m_mousedOverDrawableID != previous && TheMouse != nullptr)
        TheMouse->restartTooltipDelay();

    // With something selected, the cursor is left to createCommandHint. A pending command gets its
    // current cursor set again, so hovering does not replace it.
    if (m_mouseMode != MOUSEMODE_NORMAL || m_scrolling || m_selecting || !m_selectedDrawables.empty()) {
        if (m_mouseMode == MOUSEMODE_GUI_COMMAND)
            setMouseCursor(m_currentCursor);
        return;
    }
    const Drawable* over = hintDrawable(m_mousedOverDrawableID);
    const bool selectable =
        over != nullptr && over->getObject() != nullptr && over->isSelectable() && isHintLocal(over->getObject());
    setMouseCursor(selectable ? CURSOR_SELECT : CURSOR_ARROW);
}

// ---- The cursor of a command hint.

void ClientInGameUI::createCommandHint(const GameMessage& message)
{
    if (m_scrolling || m_selecting || isReplayPlayback())
        return;
    // The object comes from the last mouse-over hint, not from this message.
    const Drawable* hinted = hintDrawable(m_mousedOverDrawableID);
    const Object* hintedObject = hinted != nullptr ? hinted->getObject() : nullptr;
    int32_t type = message.getType();
    // An attack cursor would betray an object the local player cannot see, so the hint is treated
    // as a plain move from here on, in build placement too.
    if ((type == MSG_DO_ATTACK_OBJECT_HINT || type == MSG_DO_ATTACK_OBJECT_AFTER_MOVING_HINT) &&
        hintedObject != nullptr && hintLocalPlayer() != nullptr &&
        hintedObject->getShroudedStatus(hintLocalPlayer()->getPlayerIndex()) >= FullyShrouded)
        type = MSG_DO_MOVETO_HINT;
    // Cleared up front so that a path which sets no radius cursor leaves none behind from the
    // previous hint.
    setRadiusCursorNone();
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->doubleClickAttackMove) {
        // Counted per hint, not per frame. From 3, the next two hints leave 2 and 1 and show the
        // force-attack cursor; the third reaches 0 and is handled normally.
        --m_radiusHoldFrames;
        if (m_radiusHoldFrames > 0) {
            setMouseCursor(CURSOR_FORCE_ATTACK_GROUND);
            setRadiusCursor(4, nullptr, 0);
            return;
        }
    }
    const bool opaque = isMouseOverOpaqueWindow();
    const bool selectable = hinted != nullptr && hintedObject != nullptr && hinted->isSelectable();
    const Object* single = m_selectedDrawables.size() == 1 ? m_selectedDrawables.front()->getObject() : nullptr;

    // Stays at -1 for hints that should leave the current cursor in place.
    int32_t cursor = -1;
    if (m_mouseMode == MOUSEMODE_GUI_COMMAND) {
        if (opaque) {
            setMouseCursor(CURSOR_ARROW);
            return;
        }
        const CommandButton* command = m_pendingGUICommand;
        if (command == nullptr)
            return;
        const CommandButtonDefinition& definition = command->definition();
        // These commands have a second cursor for a bad target: any type other than
        // MSG_VALID_GUICOMMAND_HINT selects the invalid one.
        if (command->isContextCommand() || definition.command == GUI_COMMAND_SPECIAL_POWER ||
            definition.command == GUI_COMMAND_SPECIAL_POWER_FROM_SHORTCUT) {
            cursor = cursorOrTarget(type == MSG_VALID_GUICOMMAND_HINT ? definition.cursorName
                                                                      : definition.invalidCursorName);
        } else if ((definition.options & TargetOptionMask) != 0) {
            cursor = cursorOrTarget(definition.cursorName);
        } else {
            setRadiusCursorNone();
            return;
        }
        // Reached for valid and invalid targets alike, so the radius stays visible while the
        // player looks for a valid spot.
        setRadiusCursor(definition.radiusCursor, definition.specialPower, definition.weaponSlot);
    } else if (m_mouseMode == MOUSEMODE_BUILD_PLACE) {
        if (opaque)
            cursor = CURSOR_ARROW;
        else if (type == MSG_DO_ATTACK_OBJECT_HINT || type == MSG_DO_ATTACK_OBJECT_AFTER_MOVING_HINT)
            cursor = CURSOR_INVALID_BUILD;
        else if (type == MSG_DO_MOVETO_HINT || type == MSG_DO_ATTACKMOVETO_HINT || type == MSG_ADD_WAYPOINT)
            cursor = CURSOR_BUILD;
    } else if (opaque || (single != nullptr && !isHintLocal(single))) {
        // One selected object of another player can take no orders, so it gets no command cursor.
        // Selections of several objects are not tested here.
        cursor = CURSOR_ARROW;
    } else {
        switch (type) {
        case MSG_DO_ATTACK_OBJECT_HINT: cursor = CURSOR_ATTACK_OBJECT; break;
        case OutOfRangeTargetHint: cursor = CURSOR_GENERIC_INVALID; break;
        case MSG_DO_FORCE_ATTACK_OBJECT_HINT: cursor = CURSOR_FORCE_ATTACK_OBJECT; break;
        case MSG_DO_FORCE_ATTACK_GROUND_HINT: cursor = CURSOR_FORCE_ATTACK_GROUND; break;
        case MSG_GET_REPAIRED_HINT: cursor = CURSOR_GET_REPAIRED; break;
        case MSG_GET_HEALED_HINT: cursor = CURSOR_GET_HEALED; break;
        case MSG_DO_REPAIR_HINT: cursor = CURSOR_DO_REPAIR; break;
        case MSG_RESUME_CONSTRUCTION_HINT: cursor = CURSOR_RESUME_CONSTRUCTION; break;
        case MSG_ENTER_HINT: cursor = CURSOR_ENTER_FRIENDLY; break;
        case MSG_DOCK_HINT: cursor = CURSOR_DOCK; break;
        case MSG_DO_MOVETO_HINT:
            // The order of these tests decides. With an own structure selected, open ground gives
            // the invalid cursor, but another own selectable object gives the select cursor
            // because that test comes first. Own mines skip it and can show the move cursor.
            if (selectable && isHintLocal(hintedObject) && !hintedObject->hasKindOf(hintKind("MINE")))
                cursor = CURSOR_SELECT;
            else if (!selectable && single != nullptr && isHintLocal(single) &&
                     single->hasKindOf(hintKind("STRUCTURE")))
                cursor = CURSOR_GENERIC_INVALID;
            else if (isMouseOverUnusableRadar())
                cursor = CURSOR_ARROW;
            else
                cursor = CURSOR_MOVE;
            break;
        case MSG_DO_ATTACKMOVETO_HINT:
            cursor = selectable && isHintLocal(hintedObject) ? CURSOR_SELECT : CURSOR_ATTACK_MOVE;
            break;
        case MSG_ADD_WAYPOINT_HINT: cursor = CURSOR_WAYPOINT; break;
        case MSG_HIJACK_HINT:
        case MSG_SABOTAGE_HINT:
        case MSG_CONVERT_TO_CARBOMB_HINT: cursor = CURSOR_ENTER_AGGRESSIVE; break;
        case MSG_CAPTUREBUILDING_HINT: cursor = CURSOR_CAPTURE_BUILDING; break;
        case MSG_DEFECTOR_HINT: cursor = CURSOR_DEFECTOR; break;
        // Ownership is not tested here: any selectable object under the mouse gives the select
        // cursor.
        case MSG_SET_RALLY_POINT_HINT: cursor = selectable ? CURSOR_SELECT : CURSOR_SET_RALLY_POINT; break;
        case RedirectSpecialPowerHint: cursor = CURSOR_PARTICLE_UPLINK_CANNON; break;
        case MSG_DO_SALVAGE_HINT: cursor = CURSOR_MOVE; break;
        case MSG_DO_INVALID_HINT: cursor = CURSOR_GENERIC_INVALID; break;
        case MSG_DO_ATTACK_OBJECT_AFTER_MOVING_HINT: cursor = CURSOR_OUT_RANGE; break;
        case MSG_HACK_HINT: cursor = CURSOR_HACK; break;
        default: break; // the fire-bomb and snipe hints and the rest leave the cursor
        }
    }
    if (cursor >= 0)
        setMouseCursor(cursor);
}
