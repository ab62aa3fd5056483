// The in-game interface's building placement (the ghost that follows the mouse, anchoring, the line
// of ghosts of a wall, the legality check every other client frame), the refusal messages, the
// pending GUI command and the radius cursors.
//
// The placement check asks the build assistant, which reads logic state without changing it; the
// ghosts are drawables of this machine only.
#include "GameEngine/GameClient/ClientInGameUI.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/TerrainVisual.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

#include <algorithm>

namespace {

constexpr int32_t PlaceTargetCursor = 4;
constexpr int32_t PlaceArrowCursor = 2;
constexpr int32_t PlaceScrollCursor = 3;
// The drawable status of a placement ghost.
constexpr uint32_t PlacementGhostStatus = 0x8;
// The build assistant's checks of a placement preview.
constexpr uint32_t PreviewCheckOptions = 0x5F;
// The options that make a command wait for a target.
constexpr uint32_t TargetedCommandOptions = NEED_TARGET_ENEMY_OBJECT | NEED_TARGET_NEUTRAL_OBJECT |
                                            NEED_TARGET_ALLY_OBJECT | NEED_TARGET_POS | CONTEXTMODE_COMMAND;
constexpr int32_t LastRadiusCursorType = 29;

Object* findObject(ObjectID id)
{
    return TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
}

Coord3D terrainPointAt(const ICoord2D& pixel)
{
    Coord3D world{};
    if (TheTacticalView != nullptr)
        TheTacticalView->screenToTerrain(&pixel, &world);
    return world;
}

} // namespace

Coord3D ClientInGameUI::terrainPointUnderMouse() const
{
    const ICoord2D pixel = TheMouse != nullptr ? ICoord2D{TheMouse->state().x, TheMouse->state().y} : ICoord2D{0, 0};
    return terrainPointAt(pixel);
}

// ---- Placement.

void ClientInGameUI::addBib(Drawable& ghost, bool highlight)
{
    if (TheTerrainVisual != nullptr)
        TheTerrainVisual->addFactionBibDrawable(&ghost, highlight, 0.0f);
}

void ClientInGameUI::removeBib(Drawable& ghost)
{
    if (TheTerrainVisual != nullptr)
        TheTerrainVisual->removeFactionBibDrawable(&ghost);
}

void ClientInGameUI::removeAllBibs()
{
    if (TheTerrainVisual != nullptr)
        TheTerrainVisual->removeAllBibs();
}

Drawable* ClientInGameUI::createPlacementGhost(const Drawable* builder)
{
    Drawable* ghost = TheThingFactory != nullptr
                          ? TheThingFactory->createDrawable(m_pendingPlaceType, PlacementGhostStatus)
                          : nullptr;
    if (ghost == nullptr)
        return nullptr;
    const Object* source = builder != nullptr ? builder->getObject() : nullptr;
    const Player* owner = source != nullptr ? source->getControllingPlayer() : nullptr;
    if (owner != nullptr) {
        const bool night = TheWritableGlobalData != nullptr && TheWritableGlobalData->timeOfDay == TIME_OF_DAY_NIGHT;
        ghost->setModelColor(night ? owner->getPlayerNightColor() : owner->getPlayerColor());
    }
    ghost->setFacingAngle(m_pendingPlaceType->getPlacementViewAngle());
    ghost->setDrawableOpacity(PlacementGhostOpacity);
    return ghost;
}

void ClientInGameUI::destroyPlacementGhost(std::size_t index)
{
    Drawable*& ghost = m_placeIcons[index];
    if (ghost == nullptr)
        return;
    removeBib(*ghost);
    if (TheGameClient != nullptr)
        TheGameClient->destroyDrawable(ghost);
    ghost = nullptr;
}

void ClientInGameUI::disregardDrawable(Drawable* drawable)
{
    // The client discards every drawable before it deletes the interface: a ghost it took is
    // forgotten, not destroyed again.
    std::replace(m_placeIcons.begin(), m_placeIcons.end(), drawable, static_cast<Drawable*>(nullptr));
    deselectDrawable(drawable);
}

void ClientInGameUI::placeBuildAvailable(const ThingTemplate* thing, Drawable* builder)
{
    if (thing != nullptr) {
        setRadiusCursorNone();
        if (m_pendingPlaceType != nullptr)
            placeBuildAvailable(nullptr, nullptr);
    }
    setKeepSelectionOnNextClick(m_pendingPlaceSourceID != INVALID_ID);
    m_pendingPlaceType = thing;
    const Object* source = builder != nullptr ? builder->getObject() : nullptr;
    m_pendingPlaceSourceID = source != nullptr ? source->getID() : INVALID_ID;
    if (TheMouse == nullptr)
        return;
    if (thing != nullptr) {
        m_mouseMode = MOUSEMODE_BUILD_PLACE;
        m_currentCursor = PlaceTargetCursor;
        TheMouse->capture();
        TheMouse->setCursor(PlaceTargetCursor);
        if (m_placeIcons.empty())
            m_placeIcons.assign(1, nullptr);
        destroyPlacementGhost(0);
        m_placeIcons[0] = createPlacementGhost(builder);
        return;
    }
    if (m_mouseMode == MOUSEMODE_BUILD_PLACE) {
        m_mouseMode = MOUSEMODE_NORMAL;
        m_currentCursor = PlaceArrowCursor;
        TheMouse->releaseCapture();
        TheMouse->setCursor(PlaceArrowCursor);
    }
    setPlacementStart(nullptr);
    for (std::size_t index = 0; index < m_placeIcons.size(); ++index)
        destroyPlacementGhost(index);
    removeAllBibs();
    Object* builderObject = builder != nullptr ? builder->getObject() : nullptr;
    if (builderObject != nullptr)
        if (ProductionUpdateInterface* production = builderObject->findProductionUpdate())
            production->setSpecialPowerConstructionCommandButton(nullptr);
}

void ClientInGameUI::setPlacementStart(const ICoord2D* start)
{
    if (start == nullptr) {
        m_placementAnchored = false;
        return;
    }
    m_placementStart = *start;
    m_placementEnd = *start;
    m_placementAnchored = true;
}

void ClientInGameUI::setPlacementEnd(const ICoord2D* end)
{
    if (end != nullptr)
        m_placementEnd = *end;
}

void ClientInGameUI::getPlacementPoints(ICoord2D* start, ICoord2D* end) const
{
    if (start != nullptr)
        *start = m_placementStart;
    if (end != nullptr)
        *end = m_placementEnd;
}

float ClientInGameUI::getPlacementAngle() const
{
    const Drawable* ghost = m_placeIcons.empty() ? nullptr : m_placeIcons[0];
    return ghost != nullptr ? ghost->getOrientation() : 0.0f;
}

void ClientInGameUI::updatePlacementPreview()
{
    Drawable* ghost = m_placeIcons.empty() ? nullptr : m_placeIcons[0];
    if (m_pendingPlaceType == nullptr || ghost == nullptr)
        return;
    float angle = ghost->getOrientation();
    ICoord2D at{0, 0};
    if (m_placementAnchored) {
        if (!(m_placementStart == m_placementEnd)) {
            const Coord3D start = terrainPointAt(m_placementStart);
            const Coord3D end = terrainPointAt(m_placementEnd);
            angle = start.x == end.x && start.y == end.y ? 0.0f : GameMath::atan2(end.y - start.y, end.x - start.x);
        }
        at = m_placementStart;
    } else if (TheMouse != nullptr) {
        at = {TheMouse->state().x, TheMouse->state().y};
    }
    const Coord3D position = terrainPointAt(at);
    ghost->setPosition(position);
    ghost->setFacingAngle(angle);

    const uint32_t clientFrame = TheGameClient != nullptr ? TheGameClient->frameNumber() : 0u;
    if ((clientFrame & 1u) != 0) {
        removeAllBibs();
        const Object* builder = findObject(m_pendingPlaceSourceID);
        const int32_t code =
            TheBuildAssistant != nullptr
                ? TheBuildAssistant->checkPlacement(position, m_pendingPlaceType, angle, PreviewCheckOptions, builder,
                                                    builder != nullptr ? builder->getControllingPlayer() : nullptr)
                : BuildAssistant::LBC_OK;
        if (code != BuildAssistant::LBC_OK) {
            const RGBColor red{1.0f, 0.0f, 0.0f};
            ghost->colorTint(&red);
            addBib(*ghost, true);
        } else {
            ghost->colorTint(nullptr);
            removeBib(*ghost);
        }
    }

    if (!m_placementAnchored || TheBuildAssistant == nullptr || !TheBuildAssistant->isLineTemplate(m_pendingPlaceType))
        return;
    const Coord3D start = terrainPointAt(m_placementStart);
    const Coord3D end = terrainPointAt(m_placementEnd);
    // The ghosts were sized when the interface was made; a map that raises the line length later
    // is held to what was allocated.
    const int32_t allocated = static_cast<int32_t>(m_placeIcons.size());
    const float spacing = 2.0f * m_pendingPlaceType->getTemplateGeometryInfo().getMajorRadius();
    const std::vector<Coord3D>& tiles = TheBuildAssistant->computeLinePositions(
        m_pendingPlaceType, angle, start, end, spacing, allocated, findObject(m_pendingPlaceSourceID));
    const int32_t count = std::min(static_cast<int32_t>(tiles.size()), allocated);
    for (int32_t index = 0; index < count; ++index)
        if (m_placeIcons[static_cast<std::size_t>(index)] == nullptr)
            m_placeIcons[static_cast<std::size_t>(index)] = createPlacementGhost(nullptr);
    for (int32_t index = count; index < allocated; ++index)
        destroyPlacementGhost(static_cast<std::size_t>(index));
    for (int32_t index = 0; index < count; ++index) {
        Drawable* icon = m_placeIcons[static_cast<std::size_t>(index)];
        if (icon == nullptr)
            continue;
        icon->setPosition(tiles[static_cast<std::size_t>(index)]);
        icon->setDrawableOpacity(PlacementGhostOpacity);
        icon->setFacingAngle(angle);
    }
}

void ClientInGameUI::displayCantBuildMessage(int32_t reason)
{
    static const char* const Labels[] = {
        "GUI:CantBuildThere",
        "GUI:CantBuildRestrictedTerrain",
        "GUI:CantBuildNotFlatEnough",
        "GUI:CantBuildObjectsInTheWay",
        "GUI:CantBuildNoClearPath",
        "GUI:CantBuildShroud",
        "GUI:CantBuildTooCloseToSupplies",
    };
    const int32_t index = reason >= 1 && reason <= 6 ? reason : 0;
    messageLabel(AsciiString(Labels[index]));
}

// ---- The pending GUI command.

void ClientInGameUI::setGUICommand(const CommandButton* command)
{
    if (isReplayPlayback())
        return;
    if (command != nullptr) {
        const uint32_t options = command->definition().options;
        if ((options & TargetedCommandOptions) == 0) {
            m_pendingGUICommand = nullptr;
            m_mouseMode = MOUSEMODE_NORMAL;
            return;
        }
        m_mouseMode = MOUSEMODE_GUI_COMMAND;
        m_pendingGUICommand = command;
        if ((options & CONTEXTMODE_COMMAND) == 0) {
            setMouseCursor(PlaceArrowCursor);
            setRadiusCursor(command->definition().radiusCursor, command->definition().specialPower,
                            command->definition().weaponSlot);
            if (TheMouse != nullptr)
                m_currentCursor = TheMouse->getCursor();
            return;
        }
    } else {
        m_mouseMode = MOUSEMODE_NORMAL;
        m_pendingGUICommand = nullptr;
    }
    setMouseCursor(PlaceArrowCursor);
    setRadiusCursorNone();
    if (TheMouse != nullptr)
        m_currentCursor = TheMouse->getCursor();
}

void ClientInGameUI::setMouseCursor(int32_t cursor)
{
    if (TheMouse == nullptr)
        return;
    TheMouse->setCursor(cursor);
    if (m_mouseMode == MOUSEMODE_GUI_COMMAND && cursor != PlaceArrowCursor && cursor != PlaceScrollCursor)
        m_currentCursor = cursor;
}

// ---- Radius cursors.

void ClientInGameUI::setRadiusCursor(int32_t type, const SpecialPowerTemplate* power, int32_t weaponSlot)
{
    if (type == m_radiusCursorType)
        return;
    m_radiusCursor.clear();
    m_radiusCursorType = 0;
    if (type == 0)
        return;
    const Object* object = nullptr;
    if (m_pendingGUICommand != nullptr &&
        m_pendingGUICommand->definition().command == GUI_COMMAND_SPECIAL_POWER_FROM_SHORTCUT) {
        // The most ready of the local player's objects with that power.
        const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
        if (local == nullptr || power == nullptr || TheGameLogic == nullptr)
            return;
        float best = -1.0f;
        for (Object* candidate = TheGameLogic->getFirstObject(); candidate != nullptr;
             candidate = candidate->getNextObject()) {
            if (candidate->getControllingPlayer() != local)
                continue;
            const SpecialPowerModuleInterface* module = candidate->findSpecialPowerModule(power);
            if (module != nullptr && module->getPercentReady() > best) {
                best = module->getPercentReady();
                object = candidate;
            }
        }
    } else if (const Drawable* first = firstSelectedDrawable()) {
        object = first->getObject();
    }
    if (object == nullptr || object->getControllingPlayer() == nullptr || type < 1 || type > LastRadiusCursorType)
        return;
    float radius = 0.0f;
    const Weapon* weapon = object->getWeaponSet()->weaponInSlot(weaponSlot);
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 28:
        if (weapon == nullptr || weapon->getTemplate() == nullptr)
            return;
        if (type == 1)
            radius = weapon->getTemplate()->getPrimaryDamageRadius(weapon->computeBonus(object, 0u));
        else if (type == 2)
            radius = weapon->getTemplate()->getScatterRadius() + weapon->getTemplate()->getScatterTargetScalar();
        else
            radius = weapon->getTemplate()->getContinueAttackRange();
        break;
    case 4: radius = TheAI != nullptr ? TheAI->adjustedVisionRange(*object, VISION_GUARD) : 0.0f; break;
    default:
        if (power == nullptr)
            return;
        radius = power->finalOverride()->definition().radiusCursorRadius;
        break;
    }
    if (!(radius > 0.0f))
        return;
    const Player* owner = object->getControllingPlayer();
    const RadiusDecalOwner decalOwner{owner->getPlayerIndex(), owner->getPlayerColor()};
    m_data.radiusCursorTemplates[static_cast<std::size_t>(type)].createDecal(Coord3D{0.0f, 0.0f, 0.0f}, radius,
                                                                             &decalOwner, m_radiusCursor);
    m_radiusCursorType = type;
    updateRadiusCursorPosition();
}

void ClientInGameUI::updateRadiusCursorPosition()
{
    if (m_radiusCursor.isEmpty())
        return;
    const Coord3D point = terrainPointUnderMouse();
    const bool holding = TheWritableGlobalData != nullptr && TheWritableGlobalData->doubleClickAttackMove;
    if (holding && m_radiusHoldFrames > 0) {
        m_radiusCursor.setOpacity(static_cast<float>(m_radiusHoldFrames) * 0.1f);
        m_radiusCursor.setPosition(m_radiusHoldPosition);
        return;
    }
    m_radiusCursor.setPosition(point);
    m_radiusCursor.update(currentFrame());
}

void ClientInGameUI::holdRadiusCursorAtMouse()
{
    m_radiusHoldFrames = 11;
    m_radiusHoldPosition = terrainPointUnderMouse();
}
