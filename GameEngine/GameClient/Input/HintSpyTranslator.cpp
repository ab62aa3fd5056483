/*
 * Watches the message stream and passes hints and orders to the in-game interface for display.
 * Pure hints are destroyed once shown, while area selection, enter and move messages are kept
 * because they still have work to do further on.
 */
#include "GameEngine/GameClient/Input/HintSpyTranslator.h"

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/GameClient/Input/TranslatorSupport.h"

namespace {

bool isCommandHint(int32_t type)
{
    // The two range tests rely on the enumeration's order: a message type inserted between the end
    // points would count as a command hint and be destroyed.
    return type == MSG_VALID_GUICOMMAND_HINT || type == MSG_INVALID_GUICOMMAND_HINT ||
           (type >= MSG_DO_ATTACK_OBJECT_HINT && type <= MSG_SABOTAGE_HINT) || type == MSG_CONVERT_TO_CARBOMB_HINT ||
           type == MSG_CAPTUREBUILDING_HINT || (type >= MSG_DEFECTOR_HINT && type <= MSG_HACK_HINT);
}

} // namespace

TranslatorVerdict HintSpyTranslator::translate(GameMessage& message)
{
    ClientInGameUI* ui = Translators::clientUI();
    if (ui == nullptr)
        return VERDICT_KEEP;
    const int32_t type = message.getType();
    switch (type) {
    case MSG_MOUSEOVER_DRAWABLE_HINT:
    case MSG_MOUSEOVER_LOCATION_HINT: ui->buildObjectTooltip(message); return VERDICT_DESTROY;
    case MSG_AREA_SELECTION_HINT: ui->beginAreaSelectHint(message); return VERDICT_KEEP;
    case MSG_AREA_SELECTION: ui->endAreaSelectHint(); return VERDICT_KEEP;
    case MSG_ENTER: ui->createGarrisonHint(message); return VERDICT_KEEP;
    case MSG_DO_MOVETO:
    case MSG_DO_ATTACKMOVETO:
    case MSG_DO_FORCEMOVETO:
    case MSG_ADD_WAYPOINT: ui->createMoveHint(message); return VERDICT_KEEP;
    // The attack markers are drawn by the device interface; the headless one has none.
    default: break;
    }
    // Only types the switch did not return for get here; other messages pass untouched.
    if (isCommandHint(type)) {
        ui->createCommandHint(message);
        return VERDICT_DESTROY;
    }
    return VERDICT_KEEP;
}
