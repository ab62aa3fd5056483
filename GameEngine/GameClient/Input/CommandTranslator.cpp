/*
 * Turns mouse clicks and mouse-over hints into orders and cursor hints for the current selection.
 * A message is first filtered and used to track the group state, then offered to the meta
 * commands, and only then read as a click or hover. Force attacks are settled at the click or
 * hover itself; other cases go through evaluateContextCommand, where hints and orders share one
 * decision tree and differ by the mode passed in. An answer is the type of a message, and 0 means
 * that nothing applied. The tests for a right click use the pixels and times stored from the raw
 * button messages, so those have to arrive before the click message.
 */
#include "GameEngine/GameClient/Input/CommandTranslator.h"

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/TestAids.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/Input/TranslatorSupport.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/Weapon/AttackTypes.h"

#include <cstring>

namespace tr = Translators;

namespace {

// The refusal hint of an attack the player can see is impossible (no name of its own).
constexpr int32_t MSG_ATTACK_REFUSED_HINT = 162;
// The redirected special power's order and its hint (no names of their own).
constexpr int32_t MSG_REDIRECT_SPECIAL_POWER = 1086;
constexpr int32_t MSG_REDIRECT_SPECIAL_POWER_HINT = 182;

// Maps a missing button to GUI_COMMAND_NONE, so callers can compare the pending command's kind
// without testing for null first.
int32_t commandKindOf(const CommandButton* button)
{
    return button != nullptr ? button->definition().command : GUI_COMMAND_NONE;
}

bool doubleClickGuards()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->doubleClickAttackMove;
}

// Gives null when there is no message stream, so a caller that pushes arguments has to test the
// result first. The arguments are read back by position, which makes the order of the push calls
// part of each message's format.
GameMessage* newOrderMessage(int32_t type)
{
    return TheMessageStream != nullptr ? TheMessageStream->newMessage(type) : nullptr;
}

// A hint with the target's id (0 without one), answered as its type.
int32_t hintWithId(int32_t type, const Object* target)
{
    if (GameMessage* message = newOrderMessage(type))
        message->pushObjectId(target != nullptr ? target->getID() : INVALID_ID);
    return type;
}

// Answers the type even when no message could be made, so what a caller decides from the answer
// does not depend on the stream being there.
int32_t hintAt(int32_t type, const Coord3D& position)
{
    if (GameMessage* message = newOrderMessage(type))
        message->pushLocation(position);
    return type;
}

const std::vector<Drawable*>& selectedList()
{
    // The empty list is static because the function returns a reference, which must stay valid
    // after the call when there is no UI.
    static const std::vector<Drawable*> none;
    return TheInGameUI != nullptr ? TheInGameUI->selectedDrawables() : none;
}

// Skips null drawables and drawables without an object. Several checks and orders below let this
// one object stand for the whole selection.
const Object* firstSelectedObject()
{
    for (const Drawable* drawable : selectedList())
        if (drawable != nullptr && drawable->getObject() != nullptr)
            return drawable->getObject();
    return nullptr;
}

// Walks the name table up to its null end marker and answers the index, which is the power's type.
// The match is exact and case-sensitive, and an unknown name gives SPECIAL_INVALID.
int32_t specialPowerTypeNamed(const char* name)
{
    for (int32_t i = 0; SpecialPowerTypeNames[i] != nullptr; ++i)
        if (std::strcmp(SpecialPowerTypeNames[i], name) == 0)
            return i;
    return SPECIAL_INVALID;
}

// The SPECIAL_POWER buttons of the first selected object's command set whose power is of a type.
std::vector<const CommandButton*> specialPowerButtons(const std::vector<int32_t>& types)
{
    // The result keeps slot order, so front() is the matching button in the lowest slot. With no
    // selected object, control bar or command set the list is empty.
    std::vector<const CommandButton*> buttons;
    const Object* first = firstSelectedObject();
    const CommandSet* set = first != nullptr && TheControlBar != nullptr
                                ? TheControlBar->commandSetByName(first->getCommandSetString())
                                : nullptr;
    if (set == nullptr)
        return buttons;
    for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT; ++slot) {
        const CommandButton* button = set->buttonAt(slot);
        const SpecialPowerTemplate* power = button != nullptr ? button->definition().specialPower : nullptr;
        if (commandKindOf(button) != GUI_COMMAND_SPECIAL_POWER || power == nullptr)
            continue;
        // A button is added once for each entry it matches, so a type listed twice would give its
        // button twice.
        for (int32_t type : types)
            if (power->getSpecialPowerType() == type)
                buttons.push_back(button);
    }
    return buttons;
}

// Whether a selected object could go to the clear ground point: its AI's locomotor may stand
// there, or it flies and the point is a cliff.
bool groundReachable(const Coord3D& position)
{
    // One able object is enough: the search stops at the first that can stand there. Objects
    // without an AI or a locomotor are passed over, so a selection made only of those answers
    // false.
    Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    for (const Drawable* drawable : selectedList()) {
        const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
        const AIUpdateInterface* ai = object != nullptr ? object->getAI() : nullptr;
        const Locomotor* locomotor = ai != nullptr ? ai->getCurLocomotor() : nullptr;
        if (locomotor == nullptr)
            continue;
        // Without a pathfinder nothing can rule the point out, so the first object with a
        // locomotor makes it reachable.
        if (pathfinder == nullptr || pathfinder->isCellUsableForSurfaces(LAYER_GROUND, *locomotor, position))
            return true;
        if ((locomotor->getLegalSurfaces() & LOCOMOTORSURFACE_AIR) != 0 && TheTerrainLogic != nullptr &&
            TheTerrainLogic->isCliffCell(position.x, position.y))
            return true;
    }
    return false;
}

// Fogged or shrouded ground counts as reachable: the player cannot know better.
bool hiddenFromLocalPlayer(const Coord3D& position)
{
    // Without a partition manager or a local player the ground counts as visible, and the caller
    // then goes on to test whether it can be reached.
    const PartitionManager* partition = ThePartitionManager;
    const int32_t player = tr::localPlayerIndexOrNone();
    return partition != nullptr && player >= 0 && partition->shroudStatusAtCell(player, position) != CELL_STATUS_CLEAR;
}

} // namespace

// ---- The chain.

TranslatorVerdict CommandTranslator::translate(GameMessage& message)
{
    // The two earlier stages report through this flag, not through their verdict, because
    // VERDICT_KEEP can mean either "done, pass it on" or "not mine, go on".
    bool handled = false;
    const TranslatorVerdict verdict = filterAndTrack(message, handled);
    if (handled)
        return verdict;
    const TranslatorVerdict meta = metaCommand(message, handled);
    if (handled)
        return meta;
    // The click and hover methods below use the client UI without testing it again, so this check
    // has to come before the switch.
    ClientInGameUI* ui = tr::clientUI();
    if (ui == nullptr)
        return VERDICT_KEEP;
    const int32_t type = message.getType();
    const int32_t pending = commandKindOf(ui->getGUICommand());
    switch (type) {
    // The press is only recorded here. Its pixel and time are compared with those of the release,
    // both on the raw button-up and later on the right click itself.
    case MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN:
        m_rightPress = message.pixelAt(0);
        m_rightPressTime = static_cast<uint32_t>(message.integerAt(2));
        return VERDICT_KEEP;
    case MSG_RAW_MOUSE_RIGHT_BUTTON_UP:
        m_rightRelease = message.pixelAt(0);
        m_rightReleaseTime = static_cast<uint32_t>(message.integerAt(2));
        // A right click that stays within the mouse's tolerance cancels a pending building
        // placement, whichever mouse mode is on. A longer drag leaves the placement alone. The
        // message is kept either way, so the right click can still be handled afterwards.
        if (TheMouse != nullptr &&
            TheMouse->withinClickTolerance(m_rightPress, m_rightRelease, m_rightPressTime, m_rightReleaseTime))
            ui->placeBuildAvailable(nullptr, nullptr);
        return VERDICT_KEEP;
    case MSG_MOUSE_LEFT_DOUBLE_CLICK:
        // In the standard mouse mode a left double click guards the clicked ground, if the option
        // is on. Otherwise it falls through and counts as one more left click.
        if (!tr::alternateMouse() && doubleClickGuards())
            return guardAtClick(message);
        [[fallthrough]];
    case MSG_MOUSE_LEFT_CLICK:
        if (!tr::alternateMouse())
            return orderAtClick(message);
        // With the alternate mouse, orders belong to the right button. The left button gives one
        // only while one of these commands waits for its target; otherwise the click is passed on.
        switch (pending) {
        case GUI_COMMAND_FIRE_WEAPON:
        case GUI_COMMAND_SPECIAL_POWER:
        case GUI_COMMAND_COMBATDROP:
        case GUI_COMMAND_HIJACK_VEHICLE:
        case GUI_COMMAND_CONVERT_TO_CARBOMB:
        case GUI_COMMAND_SPECIAL_POWER_FROM_SHORTCUT: return orderAtClick(message);
        default: return VERDICT_KEEP;
        }
    case MSG_MOUSE_RIGHT_DOUBLE_CLICK:
        // The mirror of the left double click: it guards only with the alternate mouse and the
        // option on, and otherwise falls through to the right click rules.
        if (tr::alternateMouse() && doubleClickGuards())
            return guardAtClick(message);
        [[fallthrough]];
    case MSG_MOUSE_RIGHT_CLICK:
        // A right click is an order only with the alternate mouse, and only if press and release
        // lie within the click tolerance. A right drag is therefore passed on and gives no order.
        if (!tr::alternateMouse() || TheMouse == nullptr ||
            !TheMouse->withinClickTolerance(m_rightPress, m_rightRelease, m_rightPressTime, m_rightReleaseTime))
            return VERDICT_KEEP;
        return orderAtClick(message);
    case MSG_MOUSEOVER_DRAWABLE_HINT:
    case MSG_MOUSEOVER_LOCATION_HINT: mouseOverHint(message); return VERDICT_KEEP;
    default: return VERDICT_KEEP;
    }
}

// Handles the messages that need no click logic. The flag is set at the start, so each early
// return ends the translation with its verdict; only the last lines clear it and let translate go
// on.
TranslatorVerdict CommandTranslator::filterAndTrack(GameMessage& message, bool& handled)
{
    handled = true;
    const int32_t type = message.getType();
    const InGameUI* ui = TheInGameUI;
    // While input is disabled, messages are destroyed except for those named here. The exceptions
    // still run through the tracking below, so a MSG_DESTROY_SELECTED_GROUP arriving in that time
    // still clears m_groupKnown.
    if (type != MSG_META_OPTIONS && type != MSG_CLEAR_GAME_DATA && ui != nullptr && !ui->getInputEnabled()) {
        switch (type) {
        case MSG_FRAME_TICK:
        case MSG_DESTROY_SELECTED_GROUP:
        case MSG_SET_REPLAY_CAMERA:
        case MSG_LOGIC_CRC:
        case MSG_TEST_AID:
        // A new game passes like the clear-game message: dropping it would lose the game's start.
        case MSG_NEW_GAME: break;
        default: return VERDICT_DESTROY;
        }
    }
    // Both ends of the range are included. The message is destroyed even without a game engine to
    // carry it out, so later translators do not see it.
    if (type >= MSG_META_TEST_AID_MENU && type <= MSG_META_TEST_AID_WIN) {
        if (TheGameEngine != nullptr)
            TheGameEngine->testAids().handleTestAidMessage(type);
        return VERDICT_DESTROY;
    }
    if (type == MSG_CREATE_SELECTED_GROUP || (type >= MSG_SELECT_TEAM0 && type <= MSG_SELECT_TEAM9)) {
        // Only the drawables of the local player's own objects answer by voice. Selecting another
        // player's object plays nothing, but the group still counts as known.
        std::vector<Drawable*> own;
        for (Drawable* drawable : selectedList())
            if (drawable != nullptr && tr::isOwn(drawable->getObject()))
                own.push_back(drawable);
        if (!own.empty())
            playOrderVoice(own, type, nullptr);
        m_groupKnown = true;
        return VERDICT_KEEP;
    }
    // Same tracking as above without the voice: a silent new group, or a team added to the
    // selection.
    if (type == MSG_CREATE_SELECTED_GROUP_NO_SOUND || (type >= MSG_ADD_TEAM0 && type <= MSG_ADD_TEAM9)) {
        m_groupKnown = true;
        return VERDICT_KEEP;
    }
    // From here until the next group message, enter orders are not sent and move orders go without
    // a message, since both test m_groupKnown.
    if (type == MSG_DESTROY_SELECTED_GROUP) {
        m_groupKnown = false;
        return VERDICT_KEEP;
    }
    // Orders already meant for the network are passed on untouched and marked as handled, so they
    // are not read as input again. The two bounds themselves are outside the range.
    if (type > MSG_BEGIN_NETWORK_MESSAGES && type < MSG_END_NETWORK_MESSAGES)
        return VERDICT_KEEP;
    handled = false;
    return VERDICT_KEEP;
}

// Sends a guard order for the ground under the click and notes the double click in the player's
// academy statistics. The verdict is VERDICT_KEEP, so the message also reaches later translators,
// unlike a click handled by orderAtClick.
TranslatorVerdict CommandTranslator::guardAtClick(const GameMessage& message)
{
    if (TheTacticalView == nullptr)
        return VERDICT_KEEP;
    // A click carries a pixel region; its low corner is taken as the clicked point and projected
    // onto the terrain.
    const IRegion2D region = message.pixelRegionAt(0);
    Coord3D ground{};
    TheTacticalView->screenToTerrain(&region.lo, &ground);
    if (GameMessage* guard = newOrderMessage(MSG_DO_GUARD_POSITION)) {
        guard->pushLocation(ground);
        guard->pushInteger(0);
    }
    if (auto* player = gamePlayerOf(tr::localPlayer()))
        player->getAcademyStats().noteDoubleClickOrder();
    if (ClientInGameUI* ui = tr::clientUI())
        ui->holdRadiusCursorAtMouse();
    return VERDICT_KEEP;
}

// Carries out a click as an order. The caller must have made sure that the client UI exists.
// VERDICT_KEEP means the click was not for this code; once past the checks it is destroyed, even
// if no order came out of it.
TranslatorVerdict CommandTranslator::orderAtClick(const GameMessage& message)
{
    ClientInGameUI* ui = tr::clientUI();
    const IRegion2D region = message.pixelRegionAt(0);
    // Only a region of a single pixel is a click. One from (100, 200) to (140, 260) is a drag box,
    // so it is left for others to handle.
    if (region.lo.x != region.hi.x || region.lo.y != region.hi.y || TheTacticalView == nullptr ||
        TheGameClient == nullptr)
        return VERDICT_KEEP;
    Coord3D ground{};
    TheTacticalView->screenToTerrain(&region.lo, &ground);
    // A special power from the shortcut does not come from the selection, so it may go on even
    // when the selected objects cannot be controlled.
    if (!ui->selectionAreControllable() &&
        commandKindOf(ui->getGUICommand()) != GUI_COMMAND_SPECIAL_POWER_FROM_SHORTCUT)
        return VERDICT_KEEP;
    const bool forceAttack = ui->isInForceAttackMode();
    // The kinds that can be picked depend on the force attack mode, so the same pixel may give a
    // different drawable, or none, in each mode.
    Drawable* picked = TheTacticalView->pickDrawable(
        &region.lo, forceAttack, static_cast<int32_t>(TheGameClient->pickKindsForContext(forceAttack)));
    if (forceAttack) {
        if (picked != nullptr) {
            // A picked drawable that has no object, or one that cannot be attacked, gives no order
            // at all. The click does not turn into an attack on the ground behind it.
            if (const Object* target = picked->getObject();
                target != nullptr &&
                canSelectionForceAttack(selectedList(), target, ground) >= ATTACK_POSSIBLE_AFTER_MOVING) {
                OrderVoiceContext context;
                context.target = picked;
                playOrderVoice(selectedList(), MSG_DO_FORCE_ATTACK_OBJECT, &context);
                if (GameMessage* order = newOrderMessage(MSG_DO_FORCE_ATTACK_OBJECT))
                    order->pushObjectId(target->getID());
            }
        } else if (canSelectionForceAttack(selectedList(), nullptr, ground) >= ATTACK_POSSIBLE_AFTER_MOVING) {
            playOrderVoice(selectedList(), MSG_DO_FORCE_ATTACK_GROUND, nullptr);
            if (GameMessage* order = newOrderMessage(MSG_DO_FORCE_ATTACK_GROUND))
                order->pushLocation(ground);
        }
    } else {
        evaluateContextCommand(picked, ground, DO_COMMAND);
    }
    // The attack-move key state lasts for one click: it is dropped here whether or not an order
    // was given. It has to come after the evaluation, which reads the mode to choose between a
    // move and an attack move.
    ui->setCommandKey(COMMAND_KEY_ATTACK_MOVE, false);
    return VERDICT_DESTROY;
}

// Answers a hover with a hint for the cursor. It follows the same split as orderAtClick: force
// attack is tested here, anything else goes to evaluateContextCommand in hint mode.
void CommandTranslator::mouseOverHint(const GameMessage& message)
{
    ClientInGameUI* ui = tr::clientUI();
    if (ui->getSelectCount() <= 0 && commandKindOf(ui->getGUICommand()) != GUI_COMMAND_SPECIAL_POWER_FROM_SHORTCUT)
        return;
    Drawable* drawable = nullptr;
    Coord3D position{};
    if (message.getType() == MSG_MOUSEOVER_DRAWABLE_HINT) {
        // The id is looked up again: a drawable gone since the hint was made counts as none.
        drawable = TheGameClient != nullptr ? TheGameClient->drawableById(message.drawableIdAt(0)) : nullptr;
        if (drawable == nullptr)
            return;
        position = *drawable->getPosition();
    } else {
        position = message.locationAt(0);
    }
    if (!ui->isInForceAttackMode()) {
        evaluateContextCommand(drawable, position, DO_HINT);
        return;
    }
    const Object* target = drawable != nullptr ? drawable->getObject() : nullptr;
    // A drawable without an object is no target. Without this return the null target would be
    // tested as an attack on the ground at that spot.
    if (drawable != nullptr && target == nullptr)
        return;
    const int32_t answer = canSelectionForceAttack(selectedList(), target, position);
    // An attack that can work now or after moving gets its hint. The answer 1 shows the refusal,
    // and other low answers leave the cursor without a hint.
    if (answer >= ATTACK_POSSIBLE_AFTER_MOVING)
        newOrderMessage(target != nullptr ? MSG_DO_FORCE_ATTACK_OBJECT_HINT : MSG_DO_FORCE_ATTACK_GROUND_HINT);
    else if (answer == 1)
        newOrderMessage(MSG_ATTACK_REFUSED_HINT);
}

// Tests the first selected object only and takes its answer for the whole selection. With a target
// the action manager classifies the attack; without one the attacker's weapons are tried against
// the position. Callers compare with ATTACK_POSSIBLE_AFTER_MOVING by >=, so they depend on the
// order of these values.
int32_t CommandTranslator::canSelectionForceAttack(const std::vector<Drawable*>& selected, const Object* target,
                                                   const Coord3D& position)
{
    const Object* attacker = nullptr;
    for (const Drawable* drawable : selected)
        if (drawable != nullptr && (attacker = drawable->getObject()) != nullptr)
            break;
    if (attacker == nullptr || !attacker->isAbleToAttack())
        return ATTACK_NOT_POSSIBLE;
    if (target != nullptr)
        return TheActionManager != nullptr
                   ? TheActionManager->classifyAttackOn(attacker, target, CMD_FROM_PLAYER, ATTACK_NEW_TARGET_FORCED)
                   : ATTACK_NOT_POSSIBLE;
    return attacker->getAbleToUseWeaponAgainstTarget(ATTACK_NEW_TARGET_FORCED, nullptr, &position, CMD_FROM_PLAYER);
}

// ---- The evaluation.

int32_t CommandTranslator::evaluateContextCommand(Drawable* drawable, const Coord3D& position, int32_t mode)
{
    ClientInGameUI* ui = tr::clientUI();
    if (ui == nullptr)
        return 0;
    Object* target = drawable != nullptr ? drawable->getObject() : nullptr;
    // Two kinds of object are not treated as targets: masked ones, unless they are shrubbery or
    // can be force attacked, and the local player's own mines.
    if (target != nullptr && ((target->testStatus(OBJECT_STATUS_MASKED) && !tr::hasKind(target, "SHRUBBERY") &&
                               !tr::hasKind(target, "FORCEATTACKABLE")) ||
                              (tr::hasKind(target, "MINE") && tr::isOwn(target))))
        target = nullptr;
    // A forced move ignores what lies under the cursor. Clearing the drawable as well as the
    // target makes groundActions treat the spot as bare ground, so a click on a tank sends a move
    // to its position.
    if (ui->isInForceMoveMode()) {
        drawable = nullptr;
        target = nullptr;
    } else if (ui->isInPreferSelectionMode() && tr::isOwn(target)) {
        return 0;
    }
    const CommandButton* pending = ui->getGUICommand();
    const int32_t kind = commandKindOf(pending);
    if (!ui->selectionAreControllable() && kind != GUI_COMMAND_SPECIAL_POWER_FROM_SHORTCUT)
        return 0;
    // Waypoint mode comes before the pending button and any target, so while it is on each valid
    // click adds a waypoint, even over an enemy.
    if (ui->isInWaypointMode()) {
        if (mode == DO_HINT)
            return hintAt(MSG_ADD_WAYPOINT_HINT, position);
        return TheTerrainLogic != nullptr ? moveOrder(position, drawable, mode) : 0;
    }
    // A pending context command or special power settles the click alone: its answer is returned
    // even if it is invalid, with no fallback to an attack or a move. The construct powers give
    // neither hint nor order here.
    if (pending != nullptr) {
        if (pending->isContextCommand() || kind == GUI_COMMAND_SPECIAL_POWER ||
            kind == GUI_COMMAND_SPECIAL_POWER_FROM_SHORTCUT)
            return pendingCommand(pending, drawable, target, position, mode);
        if (kind == GUI_COMMAND_SPECIAL_POWER_CONSTRUCT || kind == GUI_COMMAND_SPECIAL_POWER_CONSTRUCT_FROM_SHORTCUT)
            return 0;
    }
    // Redirecting a power comes before the target and ground actions, so while the selection can
    // do it a click does not attack or move. The evaluate-only mode answers the type without
    // sending anything.
    if (ui->selectionCanRedirectSpecialPower(&position, 0, 0)) {
        if (mode == DO_HINT) {
            newOrderMessage(MSG_REDIRECT_SPECIAL_POWER_HINT);
            return MSG_REDIRECT_SPECIAL_POWER_HINT;
        }
        if (mode == DO_COMMAND)
            if (GameMessage* order = newOrderMessage(MSG_REDIRECT_SPECIAL_POWER)) {
                order->pushLocation(position);
                order->pushInteger(0);
                order->pushObjectId(INVALID_ID);
            }
        return MSG_REDIRECT_SPECIAL_POWER;
    }
    if (drawable != nullptr && target != nullptr) {
        // An answer of 0 means that no action fits the target, and only then does the ground get
        // its turn.
        if (const int32_t answer = targetActions(drawable, target, position, mode); answer != 0)
            return answer;
    }
    return groundActions(drawable, position, mode);
}

// Checks the waiting button against the target, then answers with a hint or sends its order. An
// invalid click returns before the button is cleared, so the command stays pending and the player
// can try another target.
int32_t CommandTranslator::pendingCommand(const CommandButton* command, Drawable* drawable, const Object* target,
                                          const Coord3D& position, int32_t mode)
{
    (void)drawable;
    ClientInGameUI* ui = tr::clientUI();
    const uint32_t options = command->definition().options;
    if (target != nullptr) {
        // A target the button does not accept is dropped, not refused outright, so a command that
        // also works on a position can still use the ground there.
        const bool shrubberyRefused = tr::hasKind(target, "SHRUBBERY") && (options & ALLOW_SHRUBBERY_TARGET) == 0;
        const bool mineRefused = tr::hasKind(target, "MINE") && (options & ALLOW_MINE_TARGET) == 0;
        const Relationship relation = tr::relationToLocal(target);
        // The relation's value is used as a bit number in the options: a relation of value 2 needs
        // the bit 1 << 2 = 4. The test applies only to buttons that ask for some target object.
        const bool relationRefused =
            (options & NEED_TARGET_OBJECT_OPTIONS) != 0 && (options & (1u << static_cast<uint32_t>(relation))) == 0;
        if (shrubberyRefused || mineRefused || relationRefused)
            target = nullptr;
    }
    const Object* source = nullptr;
    bool possible = false;
    switch (command->definition().command) {
    case GUI_COMMAND_FIRE_WEAPON: possible = ui->selectionCanUseWeapon(command, target, &position, 0); break;
    case GUI_COMMAND_SPECIAL_POWER:
        possible = ui->selectionCanUseSpecialPower(command, target, &position, 0, options, nullptr);
        break;
    case GUI_COMMAND_SPECIAL_POWER_FROM_SHORTCUT:
        // The shortcut's source is the local player's object that holds the power; none is known
        // to the client here, so the shortcut is never possible.
        possible = source != nullptr && ui->selectionCanUseSpecialPower(command, target, &position, 0, options, source);
        break;
    case GUI_COMMAND_COMBATDROP:
        // Without a target the drop is onto the ground and needs no further check here;
        // combatDropOrder still looks at whether the button allows a position.
        possible = target == nullptr || ui->selectionCanDoAction(ACTIONTYPE_COMBATDROP_INTO, target, 0);
        break;
    case GUI_COMMAND_HIJACK_VEHICLE: possible = ui->selectionCanDoAction(ACTIONTYPE_HIJACK_VEHICLE, target, 0); break;
    case GUI_COMMAND_CONVERT_TO_CARBOMB:
        possible = ui->selectionCanDoAction(ACTIONTYPE_CONVERT_OBJECT_TO_CARBOMB, target, 0);
        break;
    case GUI_COMMAND_SABOTAGE_BUILDING:
        possible = ui->selectionCanDoAction(ACTIONTYPE_SABOTAGE_BUILDING, target, 0);
        break;
    default: return hintWithId(MSG_INVALID_GUICOMMAND_HINT, target);
    }
    if (!possible)
        return hintWithId(MSG_INVALID_GUICOMMAND_HINT, target);
    if (mode == DO_HINT)
        return hintWithId(MSG_VALID_GUICOMMAND_HINT, target);
    int32_t answer = 0;
    switch (command->definition().command) {
    case GUI_COMMAND_FIRE_WEAPON: answer = fireWeaponOrder(command, target, position, mode); break;
    case GUI_COMMAND_SPECIAL_POWER:
    case GUI_COMMAND_SPECIAL_POWER_FROM_SHORTCUT:
        answer = specialPowerOrder(command, target, position, source, mode);
        break;
    case GUI_COMMAND_COMBATDROP: answer = combatDropOrder(command, target, position, mode); break;
    // Only hijack, car bomb and sabotage get here, as other kinds have already returned from the
    // first switch. All three are carried out by sending the selection into the target.
    default: answer = enterOrder(target != nullptr ? target->getDrawable() : nullptr, mode); break;
    }
    // The command is used up by a real order only. Hints have returned above, and an evaluation
    // without an order leaves the button waiting.
    if (mode == DO_COMMAND)
        ui->setGUICommand(nullptr);
    return answer;
}

// Looks for the first thing the selection can do with the target, in this order: the table's
// actions, an attack, then the special powers. The target must not be null.
int32_t CommandTranslator::targetActions(Drawable* drawable, Object* target, const Coord3D& position, int32_t mode)
{
    ClientInGameUI* ui = tr::clientUI();
    const bool forceAttack = ui->isInForceAttackMode();
    if (!forceAttack) {
        struct TargetRow {
            ActionKind action;
            int32_t all;   // 1: every selected object must be able
            int32_t order; // 0: the enter order
            int32_t hint;
        };
        // The order of the rows is their priority. For a target where the selection could both
        // dock and enter, the dock row comes first and wins. Docking asks it of every selected
        // object, so a single one that cannot dock makes the search go on to the next rows.
        static constexpr TargetRow Rows[] = {
            {ACTIONTYPE_RESUME_CONSTRUCTION, 0, MSG_RESUME_CONSTRUCTION, MSG_RESUME_CONSTRUCTION_HINT},
            {ACTIONTYPE_DOCK_AT, 1, MSG_DOCK, MSG_DOCK_HINT},
            {ACTIONTYPE_REPAIR_OBJECT, 0, MSG_DO_REPAIR, MSG_DO_REPAIR_HINT},
            {ACTIONTYPE_GET_REPAIRED_AT, 0, MSG_GET_REPAIRED, MSG_GET_REPAIRED_HINT},
            {ACTIONTYPE_GET_HEALED_AT, 0, MSG_GET_HEALED, MSG_GET_HEALED_HINT},
            {ACTIONTYPE_HIJACK_VEHICLE, 0, 0, MSG_HIJACK_HINT},
            {ACTIONTYPE_CONVERT_OBJECT_TO_CARBOMB, 0, 0, MSG_CONVERT_TO_CARBOMB_HINT},
            {ACTIONTYPE_SABOTAGE_BUILDING, 0, 0, MSG_SABOTAGE_HINT},
            {ACTIONTYPE_ENTER_OBJECT, 0, 0, MSG_ENTER_HINT},
        };
        for (const TargetRow& row : Rows) {
            if (!ui->selectionCanDoAction(row.action, target, row.all))
                continue;
            if (mode == DO_HINT)
                return hintWithId(row.hint, target);
            return row.order != 0 ? targetOrder(row.order, target, mode) : enterOrder(drawable, mode);
        }
    }
    const int32_t range = ui->selectionActionRangeState(1, target, false, forceAttack);
    if (range == ATTACK_POSSIBLE || range == ATTACK_POSSIBLE_AFTER_MOVING) {
        if (mode == DO_HINT)
            return hintWithId(
                range == ATTACK_POSSIBLE ? MSG_DO_ATTACK_OBJECT_HINT : MSG_DO_ATTACK_OBJECT_AFTER_MOVING_HINT, target);
        return attackOrder(drawable, mode);
    }
    if (const int32_t answer = specialPowerActions(target, position, mode); answer != 0)
        return answer;
    // Reached only when no special power applied either. The nonzero answer stops
    // evaluateContextCommand from going on to the ground actions.
    if (range == 1)
        return hintAt(MSG_ATTACK_REFUSED_HINT, position);
    return 0;
}

// Finds the first special action possible on the target and looks up the matching button on the
// first selected object. The first possible row decides: if it has no button, the later rows are
// not tried.
int32_t CommandTranslator::specialPowerActions(const Object* target, const Coord3D& position, int32_t mode)
{
    ClientInGameUI* ui = tr::clientUI();
    struct PowerRow {
        ActionKind action;
        const char* types[2];
    };
    static constexpr PowerRow Rows[] = {
        {ACTIONTYPE_CAPTURE_BUILDING, {"SPECIAL_BLACKLOTUS_CAPTURE_BUILDING", "SPECIAL_INFANTRY_CAPTURE_BUILDING"}},
        {ACTIONTYPE_DISABLE_VEHICLE_VIA_HACKING, {"SPECIAL_BLACKLOTUS_DISABLE_VEHICLE_HACK", nullptr}},
        {ACTIONTYPE_STEAL_CASH_VIA_HACKING, {"SPECIAL_BLACKLOTUS_STEAL_CASH_HACK", nullptr}},
        {ACTIONTYPE_DISABLE_BUILDING_VIA_HACKING, {"SPECIAL_HACKER_DISABLE_BUILDING", nullptr}},
    };
    for (const PowerRow& row : Rows) {
        if (!ui->selectionCanDoAction(row.action, target, 0))
            continue;
        std::vector<int32_t> types;
        for (const char* name : row.types)
            if (name != nullptr)
                types.push_back(specialPowerTypeNamed(name));
        const std::vector<const CommandButton*> buttons = specialPowerButtons(types);
        // The order needs the button for its power and options, so without one the answer is 0.
        // With several matches the lowest slot is used.
        if (mode != DO_HINT)
            return buttons.empty() ? 0 : specialPowerOrder(buttons.front(), target, position, nullptr, mode);
        int32_t answer = 0;
        for (const CommandButton* button : buttons) {
            const bool infantryCapture = button->definition().specialPower->getSpecialPowerType() ==
                                         specialPowerTypeNamed("SPECIAL_INFANTRY_CAPTURE_BUILDING");
            answer = hintWithId(infantryCapture ? MSG_CAPTUREBUILDING_HINT : MSG_HACK_HINT, target);
        }
        // Without a matching button the three hacking actions still show the hack hint, while
        // capturing shows none and answers 0.
        if (answer == 0 && row.action != ACTIONTYPE_CAPTURE_BUILDING)
            answer = hintWithId(MSG_HACK_HINT, target);
        return answer;
    }
    return 0;
}

// The last step of the evaluation: a rally point if the selection can set one, otherwise a move.
// Hints also check whether the spot can be reached; orders are sent without that test.
int32_t CommandTranslator::groundActions(Drawable* drawable, const Coord3D& position, int32_t mode)
{
    ClientInGameUI* ui = tr::clientUI();
    const Object* target = drawable != nullptr ? drawable->getObject() : nullptr;
    if (target == nullptr && ui->selectionCanDoAction(ACTIONTYPE_SET_RALLY_POINT, nullptr, 0)) {
        if (mode == DO_HINT)
            return hintAt(MSG_SET_RALLY_POINT_HINT, position);
        // A rally point belongs to a single object, so each selected object gets its own message:
        // three selected factories give three orders with the same location.
        if (mode == DO_COMMAND)
            for (const Drawable* selected : selectedList())
                if (selected != nullptr && selected->getObject() != nullptr)
                    if (GameMessage* order = newOrderMessage(MSG_SET_RALLY_POINT)) {
                        order->pushObjectId(selected->getObject()->getID());
                        order->pushLocation(position);
                    }
        return MSG_SET_RALLY_POINT;
    }
    // A move is ordered only where there is no object; a click on an object that allowed no action
    // answers 0.
    if (mode != DO_HINT)
        return target != nullptr ? 0 : moveOrder(position, nullptr, mode);
    // The invalid hint needs ground that is visible and out of reach. On hidden ground the move
    // hint is shown, so the cursor gives nothing away about terrain the player cannot see.
    if (!hiddenFromLocalPlayer(position) && !groundReachable(position))
        return hintAt(MSG_DO_INVALID_HINT, position);
    if (ui->isInWaypointMode())
        return hintAt(MSG_ADD_WAYPOINT_HINT, position);
    return hintAt(ui->isInAttackMoveMode() ? MSG_DO_ATTACKMOVETO_HINT : MSG_DO_MOVETO_HINT, position);
}

// ---- The orders.

int32_t CommandTranslator::targetOrder(int32_t type, const Object* target, int32_t mode)
{
    if (mode != DO_COMMAND)
        return type;
    // The voice is given the target's drawable. The evaluate-only mode has returned above, so
    // asking what a click would do makes no sound.
    OrderVoiceContext context;
    context.target = target->getDrawable();
    playOrderVoice(selectedList(), type, &context);
    if (GameMessage* order = newOrderMessage(type))
        order->pushObjectId(target->getID());
    return type;
}

int32_t CommandTranslator::attackOrder(Drawable* target, int32_t mode)
{
    const Object* victim = target != nullptr ? target->getObject() : nullptr;
    if (mode != DO_COMMAND || victim == nullptr)
        return MSG_DO_ATTACK_OBJECT;
    if (m_groupKnown) {
        if (GameMessage* order = newOrderMessage(MSG_DO_ATTACK_OBJECT))
            order->pushObjectId(victim->getID());
    } else {
        for (const Drawable* selected : selectedList())
            if (selected != nullptr && selected->getObject() != nullptr)
                if (GameMessage* order = newOrderMessage(MSG_DO_ATTACK_OBJECT))
                    order->pushObjectId(victim->getID());
    }
    OrderVoiceContext context;
    context.target = target;
    // Passes on whether the victim is in the air, so that the choice of voice can take it into
    // account.
    context.targetIsAirborne = victim->testStatus(OBJECT_STATUS_AIRBORNE_TARGET);
    playOrderVoice(selectedList(), MSG_DO_ATTACK_OBJECT, &context);
    return MSG_DO_ATTACK_OBJECT;
}

// Sends the selection into the target's object. The answer is MSG_ENTER even when nothing is sent,
// for instance when no group is known, so it tells which order fits and not that one went out.
int32_t CommandTranslator::enterOrder(Drawable* target, int32_t mode)
{
    const Object* container = target != nullptr ? target->getObject() : nullptr;
    if (mode != DO_COMMAND || container == nullptr || !m_groupKnown)
        return MSG_ENTER;
    OrderVoiceContext context;
    context.target = target;
    playOrderVoice(selectedList(), MSG_ENTER, &context);
    if (GameMessage* order = newOrderMessage(MSG_ENTER)) {
        order->pushObjectId(INVALID_ID);
        order->pushObjectId(container->getID());
    }
    return MSG_ENTER;
}

// Picks the kind of move from the active mode. The modes are tested in a fixed order: waypoint
// wins over attack move, which wins over forced move, so with two of them on the earlier one
// decides.
int32_t CommandTranslator::moveOrder(const Coord3D& position, Drawable* target, int32_t mode)
{
    const ClientInGameUI* ui = tr::clientUI();
    const Object* targetObject = target != nullptr ? target->getObject() : nullptr;
    int32_t type = MSG_DO_MOVETO;
    if (ui->isInWaypointMode())
        type = MSG_ADD_WAYPOINT;
    else if (ui->isInAttackMoveMode())
        type = MSG_DO_ATTACKMOVETO;
    else if (ui->isInForceMoveMode())
        type = MSG_DO_FORCEMOVETO;
    else if (ui->isInForceAttackMode() && tr::hasKind(targetObject, "FORCEATTACKABLE"))
        type = MSG_DO_ATTACK_OBJECT;
    if (mode == EVALUATE_ONLY)
        return type;
    int32_t answer = 0;
    if (m_groupKnown && mode == DO_COMMAND) {
        if (GameMessage* order = newOrderMessage(type)) {
            if (type == MSG_DO_ATTACK_OBJECT)
                order->pushObjectId(targetObject->getID());
            else
                order->pushLocation(position);
        }
        answer = type;
    }
    // The voice is asked for as a plain move whichever type was sent, so waypoints, attack moves
    // and forced moves share it.
    if (mode == DO_COMMAND)
        playOrderVoice(selectedList(), MSG_DO_MOVETO, nullptr);
    return answer;
}

// Chooses one of three message forms from the button's options: at an object, at a location, or
// without a target. A button that needs an object answers 0 if there is none or if its relation to
// the first selected object does not fit.
int32_t CommandTranslator::fireWeaponOrder(const CommandButton* button, const Object* target, const Coord3D& position,
                                           int32_t mode)
{
    const CommandButtonDefinition& definition = button->definition();
    const uint32_t options = definition.options;
    const Object* first = firstSelectedObject();
    int32_t type = MSG_DO_WEAPON;
    if ((options & NEED_TARGET_OBJECT_OPTIONS) != 0) {
        if (target == nullptr || first == nullptr || !button->isValidRelationshipTarget(first, target->getDrawable()))
            return 0;
        // With ATTACK_OBJECTS_POSITION the object is still required and checked, but the shot is
        // aimed at the position. The order then carries the object's id as well.
        type = (options & ATTACK_OBJECTS_POSITION) != 0 ? MSG_DO_WEAPON_AT_LOCATION : MSG_DO_WEAPON_AT_OBJECT;
    } else if ((options & NEED_TARGET_POS) != 0) {
        type = MSG_DO_WEAPON_AT_LOCATION;
    }
    if (mode != DO_COMMAND)
        return type;
    GameMessage* order = newOrderMessage(type);
    if (order == nullptr)
        return type;
    // The slot comes first in all three forms. After it come id and shots for an object, location,
    // shots and id for a position, or the shots alone.
    order->pushInteger(definition.weaponSlot);
    if (type == MSG_DO_WEAPON_AT_OBJECT) {
        order->pushObjectId(target->getID());
        order->pushInteger(definition.maxShotsToFire);
    } else if (type == MSG_DO_WEAPON_AT_LOCATION) {
        order->pushLocation(position);
        order->pushInteger(definition.maxShotsToFire);
        order->pushObjectId(target != nullptr ? target->getID() : INVALID_ID);
    } else {
        order->pushInteger(definition.maxShotsToFire);
    }
    OrderVoiceContext context;
    context.target = target != nullptr ? target->getDrawable() : nullptr;
    context.weaponSlot = &definition.weaponSlot;
    playOrderVoice(selectedList(), type, &context);
    return type;
}

// Sends a special power in one of three forms, chosen from the options as for weapons. The
// relation is checked from the source object if there is one, otherwise from the first selected
// object. A button without a power answers 0.
int32_t CommandTranslator::specialPowerOrder(const CommandButton* button, const Object* target, const Coord3D& position,
                                             const Object* source, int32_t mode)
{
    const CommandButtonDefinition& definition = button->definition();
    const SpecialPowerTemplate* power = definition.specialPower;
    if (power == nullptr)
        return 0;
    const uint32_t options = definition.options;
    const Object* speaker = source != nullptr ? source : firstSelectedObject();
    int32_t type = MSG_DO_SPECIAL_POWER;
    if ((options & NEED_TARGET_OBJECT_OPTIONS) != 0) {
        if (target == nullptr || speaker == nullptr ||
            !button->isValidRelationshipTarget(speaker, target->getDrawable()))
            return 0;
        type = MSG_DO_SPECIAL_POWER_AT_OBJECT;
    } else if ((options & NEED_TARGET_POS) != 0) {
        type = MSG_DO_SPECIAL_POWER_AT_LOCATION;
    }
    if (mode != DO_COMMAND)
        return type;
    const ObjectID sourceId = source != nullptr ? source->getID() : INVALID_ID;
    if (GameMessage* order = newOrderMessage(type)) {
        // The power's id opens each form and the options follow the target data. A reader takes
        // them by position, so a new argument in one branch shifts the ones after it.
        order->pushInteger(static_cast<int32_t>(power->getID()));
        if (type == MSG_DO_SPECIAL_POWER_AT_OBJECT) {
            order->pushObjectId(target->getID());
            order->pushInteger(static_cast<int32_t>(options));
        } else if (type == MSG_DO_SPECIAL_POWER_AT_LOCATION) {
            order->pushLocation(position);
            order->pushReal(-100.0f);
            order->pushObjectId(target != nullptr ? target->getID() : INVALID_ID);
            order->pushInteger(static_cast<int32_t>(options));
        } else {
            order->pushInteger(static_cast<int32_t>(options));
        }
        // The source id closes all three forms. It is INVALID_ID when the power comes from the
        // selection and not from a separate source.
        order->pushObjectId(sourceId);
    }
    OrderVoiceContext context;
    context.target = target != nullptr ? target->getDrawable() : nullptr;
    context.specialPowerId = power->getID();
    playOrderVoice(selectedList(), type, &context);
    return type;
}

// Prefers the drop at an object and falls back to the location. Unlike the weapon and power
// orders, a target that does not fit is no failure if the button also accepts a position: the drop
// then goes to the clicked ground. With neither possible the answer is 0.
int32_t CommandTranslator::combatDropOrder(const CommandButton* button, const Object* target, const Coord3D& position,
                                           int32_t mode)
{
    const uint32_t options = button->definition().options;
    const Object* first = firstSelectedObject();
    int32_t type = 0;
    if (target != nullptr && first != nullptr && (options & NEED_TARGET_OBJECT_OPTIONS) != 0 &&
        button->isValidRelationshipTarget(first, target->getDrawable()))
        type = MSG_COMBATDROP_AT_OBJECT;
    else if ((options & NEED_TARGET_POS) != 0)
        type = MSG_COMBATDROP_AT_LOCATION;
    if (type == 0 || mode != DO_COMMAND)
        return type;
    if (GameMessage* order = newOrderMessage(type)) {
        if (type == MSG_COMBATDROP_AT_OBJECT)
            order->pushObjectId(target->getID());
        else
            order->pushLocation(position);
    }
    playOrderVoice(selectedList(), type, nullptr);
    return type;
}
