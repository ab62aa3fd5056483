/*
 * Turns a left press, a mouse move and a click into one build order while the interface has a
 * building pending. translate() writes the start and end pixels of the press and the move into the
 * interface; click() reads them back, projects them onto the terrain and either posts the order or
 * reports the refusal. The steps hang on that anchor: moves and clicks that find none pass on to
 * the later translators. A message answered with VERDICT_DESTROY stops here, which keeps a placing
 * press from also starting a selection box.
 */
#include "GameEngine/GameClient/Input/PlaceEventTranslator.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/Eva.h"
#include "GameEngine/GameClient/EvaMessages.h"
#include "GameEngine/GameClient/Input/CommandTranslator.h"
#include "GameEngine/GameClient/Input/TranslatorSupport.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <cmath>

namespace tr = Translators;

namespace {

// The can-make answers that keep the placement waiting, with their message lines.
const char* keptRefusalLabel(int32_t reason)
{
    // A null answer means the refusal ends the placement; click() uses it to tell that case from
    // the ones that wait.
    switch (reason) {
    case 2: return "GUI:NotEnoughMoneyToBuild";
    case 4: return "GUI:ProductionQueueFull";
    case 5: return "GUI:ParkingPlacesFull";
    case 6: return "GUI:UnitMaxedOut";
    default: return nullptr;
    }
}

Coord3D terrainUnder(const ICoord2D& pixel)
{
    Coord3D world{};
    if (TheTacticalView != nullptr)
        TheTacticalView->screenToTerrain(&pixel, &world);
    return world;
}

// The event is taken by value because attaching it to an object changes it. With a null `at` it
// plays unattached, and an event with an empty name is dropped.
void playPlacementSound(AudioEventRTS event, const Object* at)
{
    if (TheAudio == nullptr || event.getEventName().isEmpty())
        return;
    if (at != nullptr)
        event.attachToObject(at->getID());
    TheAudio->addAudioEvent(event);
}

} // namespace

TranslatorVerdict PlaceEventTranslator::translate(GameMessage& message)
{
    ClientInGameUI* ui = tr::clientUI();
    if (ui == nullptr)
        return VERDICT_KEEP;
    switch (message.getType()) {
    case MSG_RAW_MOUSE_POSITION: {
        if (!ui->isPlacementAnchored())
            return VERDICT_KEEP;
        ICoord2D start{0, 0};
        ui->getPlacementPoints(&start, nullptr);
        const ICoord2D cursor = message.pixelAt(0);
        const float dx = static_cast<float>(cursor.x - start.x);
        const float dy = static_cast<float>(cursor.y - start.y);
        // An offset of (3, 3) is about 4.2 pixels and passes on; (3, 4) is exactly 5 and sets the
        // end point. Moving back inside the circle leaves the last end point as it was, since
        // nothing here clears it.
        if (std::sqrt(dx * dx + dy * dy) < END_POINT_DISTANCE)
            return VERDICT_KEEP;
        ui->setPlacementEnd(&cursor);
        return VERDICT_DESTROY;
    }
    case MSG_RAW_MOUSE_LEFT_BUTTON_DOWN: {
        // A second press while anchored is passed on, so it cannot move the start point.
        if (ui->getPendingPlaceType() == nullptr || ui->isPlacementAnchored())
            return VERDICT_KEEP;
        const Object* builder =
            TheGameLogic != nullptr ? TheGameLogic->findObjectByID(ui->getPendingPlaceSourceObjectID()) : nullptr;
        // The builder is looked up by id at each step because it may have died since the button
        // was chosen.
        if (builder == nullptr) {
            ui->placeBuildAvailable(nullptr, nullptr);
            return VERDICT_KEEP;
        }
        const ICoord2D press = message.pixelAt(0);
        ui->setPlacementStart(&press);
        return VERDICT_DESTROY;
    }
    case MSG_MOUSE_LEFT_CLICK:
    case MSG_MOUSE_LEFT_DOUBLE_CLICK:
        // Runs for each click that arrives here, before the test for a pending building.
        ui->setRadiusCursorNone();
        if (ui->getPendingPlaceType() == nullptr || !ui->isPlacementAnchored())
            return VERDICT_KEEP;
        return click();
    default: return VERDICT_KEEP;
    }
}

TranslatorVerdict PlaceEventTranslator::click()
{
    ClientInGameUI* ui = tr::clientUI();
    const ThingTemplate* thing = ui->getPendingPlaceType();
    const bool lineBuild = TheBuildAssistant != nullptr && TheBuildAssistant->isLineTemplate(thing);
    const float facing = ui->getPlacementAngle();
    ICoord2D start{0, 0};
    ICoord2D end{0, 0};
    ui->getPlacementPoints(&start, &end);
    const Coord3D world = terrainUnder(start);
    Object* builder =
        TheGameLogic != nullptr ? TheGameLogic->findObjectByID(ui->getPendingPlaceSourceObjectID()) : nullptr;

    // A missing build assistant counts as a refusal, so the code after this check can use
    // TheBuildAssistant without testing it again.
    const int32_t canMake = TheBuildAssistant != nullptr ? TheBuildAssistant->canMakeUnit(builder, thing)
                                                         : BuildAssistant::CANMAKE_NO_PREREQ;
    if (canMake != BuildAssistant::CANMAKE_OK) {
        const char* label = keptRefusalLabel(canMake);
        if (label == nullptr) {
            // No message line for this reason: waiting would not help, so the placement is
            // cancelled and the click passes on.
            ui->placeBuildAvailable(nullptr, nullptr);
            return VERDICT_KEEP;
        }
        if (canMake == BuildAssistant::CANMAKE_NO_MONEY && TheEva != nullptr)
            TheEva->setShouldPlay(EVA_INSUFFICIENT_FUNDS);
        ui->messageLabel(AsciiString(label));
        // Returns before the placement is cleared, so building, anchor and facing survive for
        // another try.
        return VERDICT_KEEP;
    }

    // Only the start point is tested here, also for a line build; the far end goes out with the
    // order.
    const int32_t legal =
        TheBuildAssistant->checkPlacement(world, thing, facing, PLACEMENT_CHECKS, builder,
                                          builder != nullptr ? builder->getControllingPlayer() : nullptr);
    if (legal != BuildAssistant::LBC_OK) {
        ui->displayCantBuildMessage(legal);
        if (builder != nullptr && builder->resolvedTemplate() != nullptr)
            playPlacementSound(builder->resolvedTemplate()->findPerUnitSound(AsciiString("VoiceNoBuild")), builder);
        playPlacementSound(AudioEventRTS(AsciiString("NoCanDoSound")), nullptr);
        // Drops the anchor but not the pending type, so the next press can choose another spot.
        ui->setPlacementStart(nullptr);
    } else {
        const ProductionUpdateInterface* production = builder != nullptr ? builder->findProductionUpdate() : nullptr;
        const CommandButton* construction =
            production != nullptr ? production->getSpecialPowerConstructionCommandButton() : nullptr;
        const SpecialPowerTemplate* power = construction != nullptr ? construction->definition().specialPower : nullptr;
        // A special power implies a production interface and therefore a builder, which is why the
        // order below reads the builder's id without a null test.
        if (power != nullptr) {
            if (GameMessage* order = TheMessageStream != nullptr
                                         ? TheMessageStream->newMessage(MSG_DO_SPECIAL_POWER_AT_LOCATION)
                                         : nullptr) {
                // The receiver reads the arguments by position, so their order is part of the
                // message: power, location, facing, object (none here), options, builder.
                order->pushInteger(static_cast<int32_t>(power->getID()));
                order->pushLocation(world);
                order->pushReal(facing);
                order->pushObjectId(INVALID_ID);
                order->pushInteger(static_cast<int32_t>(construction->definition().options));
                order->pushObjectId(builder->getID());
            }
        } else {
            const int32_t type = lineBuild ? MSG_DOZER_CONSTRUCT_LINE : MSG_DOZER_CONSTRUCT;
            if (GameMessage* order = TheMessageStream != nullptr ? TheMessageStream->newMessage(type) : nullptr) {
                order->pushInteger(thing->getTemplateID());
                order->pushLocation(world);
                order->pushReal(facing);
                // The line order is the plain order plus one last argument, the terrain point
                // under the end pixel.
                if (lineBuild)
                    order->pushLocation(terrainUnder(end));
            }
            if (builder != nullptr && builder->getDrawable() != nullptr)
                CommandTranslator::playOrderVoice({builder->getDrawable()}, type, nullptr);
        }
        // Reached after either kind of order, so one click places one building.
        ui->placeBuildAvailable(nullptr, nullptr);
    }
    // Attack-move is switched off after an illegal spot as well as after an order; the refusals
    // above return before this.
    ui->setCommandKey(COMMAND_KEY_ATTACK_MOVE, false);
    return VERDICT_DESTROY;
}
