/*
 * Carries out the interface's pending command at the point the player clicks. translate looks at
 * the raw press and the finished click, and hands the command with the click's pixel to orderAt.
 * That function combines the command's option bits, the current selection and what the view finds
 * under the pixel into one order message, then usually plays the matching voice. The command lives
 * in the ClientInGameUI and is cleared only after orderAt has returned, because orderAt still
 * reads its definition.
 */
#include "GameEngine/GameClient/Input/GUICommandTranslator.h"

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/Input/CommandTranslator.h"
#include "GameEngine/GameClient/Input/TranslatorSupport.h"
#include "GameEngine/GameClient/View.h"

namespace tr = Translators;

namespace {

// Pick kinds of a target under the click.
constexpr int32_t PICK_UNITS = 4;
constexpr int32_t PICK_SHRUBBERY = 8;
// The kinds are separate bits, so they can be combined: units, shrubbery and mines together are 4
// | 8 | 16 = 28.
constexpr int32_t PICK_MINES = 16;

GameMessage* newOrder(int32_t type)
{
    // The result is null without a message stream, so callers fill in the order only after a
    // check. A voice that follows plays either way.
    return TheMessageStream != nullptr ? TheMessageStream->newMessage(type) : nullptr;
}

// The object under the pixel that the command accepts as a target, or null.
const Object* validTargetAt(const CommandButton& command, const ICoord2D& pixel, int32_t pickKinds)
{
    if (TheTacticalView == nullptr)
        return nullptr;
    Drawable* drawable = TheTacticalView->pickDrawable(&pixel, false, pickKinds);
    const Object* target = drawable != nullptr ? drawable->getObject() : nullptr;
    // With nothing picked, or a drawable without an object, target is already null and the result
    // is null whatever the relationship test answers.
    return command.isValidRelationshipTarget(tr::localPlayer(), target) ? target : nullptr;
}

void voice(const std::vector<Drawable*>& selection, int32_t type, const OrderVoiceContext* context = nullptr)
{
    CommandTranslator::playOrderVoice(selection, type, context);
}

// The order of the pending command at the click; nothing for kinds without one.
void orderAt(const CommandButton& command, const ICoord2D& pixel, ClientInGameUI& ui)
{
    const CommandButtonDefinition& definition = command.definition();
    const std::vector<Drawable*>& selection = ui.selectedDrawables();
    // Only the front of the selection is looked at here; attack-move and rally point give up when
    // it has no object.
    const Drawable* first = selection.empty() ? nullptr : selection.front();
    const Object* firstObject = first != nullptr ? first->getObject() : nullptr;
    Coord3D ground{};
    if (TheTacticalView != nullptr)
        TheTacticalView->screenToTerrain(&pixel, &ground);
    const bool needsPosition = (definition.options & NEED_TARGET_POS) != 0;
    switch (definition.command) {
    case GUI_COMMAND_ATTACK_MOVE:
        if (firstObject == nullptr)
            return;
        if (GameMessage* order = newOrder(MSG_DO_ATTACKMOVETO))
            order->pushLocation(ground);
        voice(selection, MSG_DO_ATTACKMOVETO);
        return;
    case GUI_COMMAND_GUARD:
    case GUI_COMMAND_GUARD_WITHOUT_PURSUIT:
    case GUI_COMMAND_GUARD_FLYING_UNITS_ONLY: {
        if (selection.empty())
            return;
        // The mode is the distance from GUI_COMMAND_GUARD, so the plain guard sends 0. The other
        // two guard commands depend on their place in the enumeration, and reordering it would
        // change the modes sent.
        const int32_t mode = definition.command - GUI_COMMAND_GUARD;
        const Object* target = (definition.options & NEED_TARGET_OBJECT_OPTIONS) != 0
                                   ? validTargetAt(command, pixel, PICK_UNITS)
                                   : nullptr;
        // An accepted object under the click takes precedence; without one the command falls
        // through to guarding a position.
        if (target != nullptr) {
            if (GameMessage* order = newOrder(MSG_DO_GUARD_OBJECT)) {
                order->pushObjectId(target->getID());
                order->pushInteger(mode);
            }
            voice(selection, MSG_DO_GUARD_OBJECT);
            return;
        }
        Coord3D at = ground;
        // A guard that needs no clicked position is placed where the group stands, at the first
        // selected drawable that has an object. Unlike firstObject, this scan goes past entries
        // without one.
        if (!needsPosition) {
            const Object* guard = nullptr;
            for (const Drawable* drawable : selection)
                if (drawable != nullptr && drawable->getObject() != nullptr) {
                    guard = drawable->getObject();
                    break;
                }
            if (guard == nullptr)
                return;
            at = *guard->getPosition();
        }
        if (GameMessage* order = newOrder(MSG_DO_GUARD_POSITION)) {
            order->pushLocation(at);
            order->pushInteger(mode);
        }
        voice(selection, MSG_DO_GUARD_POSITION);
        return;
    }
    case GUI_COMMAND_EVACUATE:
        // Without NEED_TARGET_POS no order is sent from here, yet translate still consumes the
        // click and clears the command.
        if (!needsPosition)
            return;
        if (GameMessage* order = newOrder(MSG_EVACUATE))
            order->pushLocation(ground);
        voice(selection, MSG_EVACUATE);
        return;
    case GUI_COMMAND_SET_RALLY_POINT:
        if (firstObject == nullptr)
            return;
        if (GameMessage* order = newOrder(MSG_SET_RALLY_POINT)) {
            order->pushObjectId(firstObject->getID());
            order->pushLocation(ground);
        }
        return;
    case GUI_COMMAND_FIRE_WEAPON: {
        if (selection.size() == 1 && firstObject == nullptr)
            return;
        // The position option is tested first, so a command with both options fires at the ground
        // and the object is optional, sent as INVALID_ID when absent. With only the object option
        // a valid target is required, and with neither the weapon fires without a target.
        if (needsPosition) {
            const Object* target = validTargetAt(command, pixel, PICK_UNITS);
            if (GameMessage* order = newOrder(MSG_DO_WEAPON_AT_LOCATION)) {
                // The push order is the argument order of the message: slot, location, shots,
                // target. Whoever reads the order depends on it.
                order->pushInteger(definition.weaponSlot);
                order->pushLocation(ground);
                order->pushInteger(definition.maxShotsToFire);
                order->pushObjectId(target != nullptr ? target->getID() : INVALID_ID);
            }
        } else if ((definition.options & NEED_TARGET_OBJECT_OPTIONS) != 0) {
            int32_t kinds =
                (definition.options & ALLOW_SHRUBBERY_TARGET) != 0 ? PICK_UNITS | PICK_SHRUBBERY : PICK_UNITS;
            if ((definition.options & ALLOW_MINE_TARGET) != 0)
                kinds |= PICK_MINES;
            const Object* target = validTargetAt(command, pixel, kinds);
            if (target == nullptr)
                return;
            if (GameMessage* order = newOrder(MSG_DO_WEAPON_AT_OBJECT)) {
                order->pushInteger(definition.weaponSlot);
                order->pushObjectId(target->getID());
                order->pushInteger(definition.maxShotsToFire);
            }
        } else if (GameMessage* order = newOrder(MSG_DO_WEAPON)) {
            order->pushInteger(definition.weaponSlot);
            order->pushInteger(definition.maxShotsToFire);
        }
        OrderVoiceContext context;
        // The context points into the command's definition, so the command has to stay alive
        // during the voice call. All three forms of firing share the at-location voice type.
        context.weaponSlot = &definition.weaponSlot;
        voice(selection, MSG_DO_WEAPON_AT_LOCATION, &context);
        return;
    }
    case GUI_COMMAND_PLACE_BEACON:
        if (GameMessage* order = newOrder(MSG_PLACE_BEACON))
            order->pushLocation(ground);
        return;
    default: return;
    }
}

} // namespace

TranslatorVerdict GUICommandTranslator::translate(GameMessage& message)
{
    ClientInGameUI* ui = tr::clientUI();
    const CommandButton* command = ui != nullptr ? ui->getGUICommand() : nullptr;
    if (command == nullptr)
        return VERDICT_KEEP;
    switch (message.getType()) {
    case MSG_RAW_MOUSE_LEFT_BUTTON_DOWN:
        ui->setCommandKey(COMMAND_KEY_ATTACK_MOVE, false);
        // Destroying the press leaves the command pending; it is carried out by the click message
        // that follows.
        return VERDICT_DESTROY; // the pending command takes the press: no drag box starts
    case MSG_MOUSE_LEFT_CLICK:
    case MSG_MOUSE_LEFT_DOUBLE_CLICK: {
        const int32_t kind = command->definition().command;
        // These kinds keep both the click and the pending command, so that the command translator
        // can still find them.
        if (command->isContextCommand() || kind == GUI_COMMAND_SPECIAL_POWER ||
            kind == GUI_COMMAND_SPECIAL_POWER_FROM_SHORTCUT)
            return VERDICT_KEEP;
        // This has to come before setGUICommand(nullptr), since it works on the pending command.
        // The cleanup below runs even when orderAt returned without sending an order.
        orderAt(*command, message.pixelRegionAt(0).hi, *ui);
        ui->setKeepSelectionOnNextClick(true);
        ui->setGUICommand(nullptr);
        ui->setCommandKey(COMMAND_KEY_ATTACK_MOVE, false);
        return VERDICT_DESTROY;
    }
    default: return VERDICT_KEEP;
    }
}
