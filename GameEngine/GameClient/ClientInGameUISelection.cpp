// The in-game interface's selection: selecting and deselecting drawables, the queries over the
// selection, the select-all-by-type and select-matching queries with the selection limit, the group
// messages that tell the logic, and the idle-worker lists with their button.
//
// The selection is local to this machine; the logic learns of it only through MSG_CREATE_SELECTED_GROUP,
// MSG_CREATE_SELECTED_GROUP_NO_SOUND and MSG_DESTROY_SELECTED_GROUP on the message stream.
#include "GameEngine/GameClient/ClientInGameUI.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/GameMessageTypes.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/AttackTypes.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

KindOfType selectionKind(const char* name)
{
    return KindOfMaskType::bitOf(name);
}

bool isLocalPlayersObject(const Object* object)
{
    return object != nullptr && ThePlayerList != nullptr && ThePlayerList->getLocalPlayer() != nullptr &&
           object->getControllingPlayer() == ThePlayerList->getLocalPlayer();
}

const ThingTemplate* finalTemplateOf(const Object* object)
{
    return object != nullptr ? object->resolvedTemplate() : nullptr;
}

// The order of the templates in a matching query: by address, as the set of templates holds them.
struct TemplateAddressLess {
    bool operator()(const ThingTemplate* a, const ThingTemplate* b) const { return std::less<>()(a, b); }
};

} // namespace

struct ClientInGameUI::AreaSelectContext {
    KindOfMaskType required;
    KindOfMaskType forbidden;
    const ThingTemplate* thing = nullptr;
    bool carBombSelected = false;
    bool skipUnderControlBar = false;
    std::vector<Drawable*> added;
    ClientInGameUI* ui = nullptr;
    bool matching = false;
};

// ---- Selecting and deselecting.

void ClientInGameUI::selectDrawable(Drawable* drawable)
{
    if (drawable == nullptr || drawable->isSelected())
        return;
    m_frameSelectionChanged = currentFrame();
    drawable->onSelected();
    m_selectedDrawables.insert(m_selectedDrawables.begin(), drawable);
    updateSoleMobNexus(drawable);
    if (m_controlBar != nullptr)
        m_controlBar->onDrawableSelected(drawable);
}

void ClientInGameUI::deselectDrawable(Drawable* drawable)
{
    if (drawable == nullptr || !drawable->isSelected())
        return;
    m_frameSelectionChanged = currentFrame();
    drawable->onUnselected();
    std::erase(m_selectedDrawables, drawable);
    std::erase(m_selectedLocalDrawables, drawable);
    updateSoleMobNexus(nullptr);
    if (m_controlBar != nullptr)
        m_controlBar->onDrawableDeselected(drawable);
}

void ClientInGameUI::deselectAllDrawables(bool postMessage)
{
    const std::vector<Drawable*> selected = m_selectedDrawables;
    for (Drawable* drawable : selected)
        deselectDrawable(drawable);
    m_selectedDrawables.clear();
    m_selectedLocalDrawables.clear();
    m_soleMobNexusDrawableID = INVALID_DRAWABLE_ID;
    if (postMessage && TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_DESTROY_SELECTED_GROUP)->pushBoolean(true);
}

void ClientInGameUI::selectDrawableOf(ObjectID object)
{
    const Object* found = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(object) : nullptr;
    if (found != nullptr)
        selectDrawable(found->getDrawable());
}

void ClientInGameUI::deselectDrawableOf(ObjectID object)
{
    const Object* found = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(object) : nullptr;
    if (found != nullptr)
        deselectDrawable(found->getDrawable());
}

void ClientInGameUI::logLocalObjects()
{
    const GlobalData* data = TheWritableGlobalData;
    if (data == nullptr || data->diagnosticLogFile.empty() || TheGameLogic == nullptr || ThePlayerList == nullptr ||
        !TheGameLogic->isInGame() || TheGameLogic->isInShellGame())
        return;
    const uint32_t frame = TheGameLogic->getFrame();
    if (frame == m_lastObjectLogFrame || frame % static_cast<uint32_t>(std::max(data->crcLogInterval, 1)) != 0)
        return;
    m_lastObjectLogFrame = frame;
    const Player* local = ThePlayerList->getLocalPlayer();
    for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (local == nullptr || object->getControllingPlayer() != local || object->isEffectivelyDead())
            continue;
        const Coord3D* at = object->getPosition();
        PixelPoint pixel{0, 0};
        const int32_t onScreen = TheTacticalView != nullptr ? TheTacticalView->worldToScreen(at, &pixel) : 2;
        const Drawable* drawable = object->getDrawable();
        char line[256];
        std::snprintf(line, sizeof(line), "OBJECT %u %u %s %.1f %.1f %.1f facing %.0f screen %d %d %s%s", frame,
                      static_cast<unsigned>(object->getID()), object->getTemplate()->getName().str(), at->x, at->y,
                      at->z, object->getOrientation() * 180.0f / PI, pixel.x, pixel.y,
                      onScreen == 0 ? "inside" : "outside",
                      drawable != nullptr && drawable->isSelected() ? " selected" : "");
        writeLogLine(line);
    }
    // The ground under the pointer, for aiming a command at a place.
    if (TheMouse != nullptr && TheTacticalView != nullptr) {
        const PixelPoint pointer{TheMouse->state().x, TheMouse->state().y};
        Coord3D ground{};
        TheTacticalView->screenToTerrain(&pointer, &ground);
        char line[128];
        std::snprintf(line, sizeof(line), "POINTER %u screen %d %d ground %.1f %.1f %.1f", frame, pointer.x, pointer.y,
                      ground.x, ground.y, ground.z);
        writeLogLine(line);
    }
}

void ClientInGameUI::updateSoleMobNexus(const Drawable* drawable)
{
    m_soleMobNexusDrawableID = INVALID_DRAWABLE_ID;
    if (drawable != nullptr) {
        const Object* object = drawable->getObject();
        if (object != nullptr && !object->hasKindOf(selectionKind("MOB_NEXUS")) &&
            !object->hasKindOf(selectionKind("IGNORED_IN_GUI")))
            return;
    }
    for (const Drawable* selected : m_selectedDrawables) {
        const Object* object = selected->getObject();
        if (object == nullptr)
            continue;
        if (object->hasKindOf(selectionKind("MOB_NEXUS"))) {
            if (m_soleMobNexusDrawableID != INVALID_DRAWABLE_ID) {
                m_soleMobNexusDrawableID = INVALID_DRAWABLE_ID;
                return;
            }
            m_soleMobNexusDrawableID = selected->drawableId();
        } else if (!object->hasKindOf(selectionKind("IGNORED_IN_GUI"))) {
            m_soleMobNexusDrawableID = INVALID_DRAWABLE_ID;
            return;
        }
    }
}

// ---- Queries.

const std::vector<Drawable*>& ClientInGameUI::getAllSelectedLocalDrawables()
{
    m_selectedLocalDrawables.clear();
    for (Drawable* drawable : m_selectedDrawables)
        if (isLocalPlayersObject(drawable->getObject()))
            m_selectedLocalDrawables.push_back(drawable);
    return m_selectedLocalDrawables;
}

bool ClientInGameUI::isDrawableSelected(DrawableID id) const
{
    return std::any_of(m_selectedDrawables.begin(), m_selectedDrawables.end(),
                       [id](const Drawable* drawable) { return drawable->drawableId() == id; });
}

bool ClientInGameUI::isAnySelectedKindOf(KindOfType bit) const
{
    return std::any_of(m_selectedDrawables.begin(), m_selectedDrawables.end(),
                       [bit](const Drawable* drawable) { return drawable->hasKindOf(bit); });
}

bool ClientInGameUI::isAllSelectedKindOf(KindOfType bit) const
{
    return std::all_of(m_selectedDrawables.begin(), m_selectedDrawables.end(),
                       [bit](const Drawable* drawable) { return drawable->hasKindOf(bit); });
}

bool ClientInGameUI::selectionAreControllable() const
{
    return !m_selectedDrawables.empty() && isLocalPlayersObject(m_selectedDrawables.front()->getObject());
}

namespace {

// Mode 0: the first object that passes; mode 1: every object (and at least one).
template <typename Test>
bool selectionPasses(const std::vector<Drawable*>& selection, int32_t mode, Test test)
{
    bool any = false;
    for (const Drawable* drawable : selection) {
        const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
        const bool passes = object != nullptr && test(*object);
        if (passes && mode == 0)
            return true;
        if (!passes && mode == 1)
            return false;
        any = any || passes;
    }
    return mode == 1 && any;
}

// The command's target needs; false without a command or an action manager, or when a target the
// command needs is missing.
bool commandTargetsGiven(const CommandButton* command, const Object* target, const Coord3D* position, bool& needsObject,
                         bool& needsPosition)
{
    if (command == nullptr || TheActionManager == nullptr)
        return false;
    const uint32_t needs = command->definition().options;
    needsObject = (needs & NEED_TARGET_OBJECT_OPTIONS) != 0;
    needsPosition = (needs & NEED_TARGET_POS) != 0;
    return !(needsObject && target == nullptr) && !(needsPosition && position == nullptr);
}

} // namespace

namespace {

// Type 15 (rally point) takes no target; every other type needs one.
bool actionTargetRuleHolds(int32_t actionType, const Object* target)
{
    constexpr int32_t RallyPointAction = 15;
    return (actionType == RallyPointAction) == (target == nullptr);
}

} // namespace

bool ClientInGameUI::selectionCanDoAction(int32_t actionType, const Object* target, int32_t mode, bool flag) const
{
    constexpr int32_t LastAction = 17;
    if (!actionTargetRuleHolds(actionType, target) || actionType < 0 || actionType > LastAction ||
        TheActionManager == nullptr)
        return false;
    return selectionPasses(m_selectedDrawables, mode, [&](const Object& object) {
        if (actionType == ACTIONTYPE_ENTER_OBJECT)
            return TheActionManager->canEnterObject(&object, target, CMD_FROM_PLAYER,
                                                    flag ? ENTER_NORMAL : ENTER_WITHOUT_CAPACITY_CHECK);
        return TheActionManager->isActionAllowed(static_cast<ActionKind>(actionType), &object, target, CMD_FROM_PLAYER);
    });
}

int32_t ClientInGameUI::selectionActionRangeState(int32_t actionType, const Object* target, bool takeMinimum,
                                                  bool flag) const
{
    constexpr int32_t AttackRangeAction = 1;
    if (!actionTargetRuleHolds(actionType, target) || m_selectedDrawables.empty())
        return 0;
    if (actionType != AttackRangeAction)
        return 1;
    if (TheActionManager == nullptr)
        return 0;
    int32_t result = takeMinimum ? ATTACK_POSSIBLE : ATTACK_NOT_POSSIBLE;
    for (const Drawable* drawable : m_selectedDrawables) {
        const Object* object = drawable->getObject();
        if (object == nullptr)
            continue;
        const int32_t state = TheActionManager->classifyAttackOn(object, target, CMD_FROM_PLAYER,
                                                                 flag ? ATTACK_NEW_TARGET_FORCED : ATTACK_NEW_TARGET);
        result = takeMinimum ? std::min(result, state) : std::max(result, state);
    }
    return result;
}

bool ClientInGameUI::selectionCanRedirectSpecialPower(const Coord3D* position, int32_t mode, int32_t powerType) const
{
    if (TheActionManager == nullptr)
        return false;
    return selectionPasses(m_selectedDrawables, mode, [&](const Object& object) {
        return TheActionManager->canRedirectSpecialPower(&object, position, powerType);
    });
}

bool ClientInGameUI::selectionCanUseSpecialPower(const CommandButton* command, const Object* target,
                                                 const Coord3D* position, int32_t mode, uint32_t options,
                                                 const Object* source) const
{
    bool needsObject = false;
    bool needsPosition = false;
    if (!commandTargetsGiven(command, target, position, needsObject, needsPosition))
        return false;
    const SpecialPowerTemplate* power = command->definition().specialPower;
    const auto test = [&](const Object& object) {
        if (needsObject)
            return TheActionManager->canDoSpecialPowerAtObject(&object, target, CMD_FROM_PLAYER, power, options, true);
        if (needsPosition)
            return TheActionManager->canDoSpecialPowerAtLocation(&object, position, CMD_FROM_PLAYER, power, nullptr,
                                                                 options, true);
        return TheActionManager->canDoSpecialPower(&object, power, CMD_FROM_PLAYER, options, true);
    };
    if (source != nullptr)
        return selectionPasses(std::vector<Drawable*>{source->getDrawable()}, mode, test);
    return selectionPasses(m_selectedDrawables, mode, test);
}

bool ClientInGameUI::selectionCanUseWeapon(const CommandButton* command, const Object* target, const Coord3D* position,
                                           int32_t mode) const
{
    bool needsObject = false;
    bool needsPosition = false;
    if (!commandTargetsGiven(command, target, position, needsObject, needsPosition))
        return false;
    const int32_t slot = command->definition().weaponSlot;
    return selectionPasses(m_selectedDrawables, mode, [&](const Object& object) {
        if (needsObject)
            return TheActionManager->canFireWeaponAtObject(&object, target, CMD_FROM_PLAYER, slot);
        if (needsPosition)
            return TheActionManager->canFireWeaponAtLocation(&object, position, CMD_FROM_PLAYER, slot);
        return TheActionManager->canFireWeapon(&object, slot);
    });
}

// ---- The area queries.

bool ClientInGameUI::isOverControlBar(const Drawable* drawable) const
{
    if (drawable == nullptr || TheWindowManager == nullptr || TheNameKeyGenerator == nullptr ||
        TheTacticalView == nullptr)
        return false;
    PixelPoint pixel{0, 0};
    if (TheTacticalView->worldToScreen(drawable->getPosition(), &pixel) == 2)
        return false;
    int32_t viewX = 0;
    int32_t viewY = 0;
    TheTacticalView->getScreenPosition(&viewX, &viewY);
    // On the view: at or above its bottom edge.
    if (pixel.y > viewY + TheTacticalView->getHeight())
        return false;
    const GameWindow* bar = controlBarWindow("ControlBarParent");
    if (bar == nullptr || bar->isHidden())
        return false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bar->getScreenPosition(&x, &y);
    bar->getSize(&width, &height);
    return pixel.x >= x && pixel.x < x + width && pixel.y >= y && pixel.y < y + height;
}

void ClientInGameUI::buildRegion(const ICoord2D& a, const ICoord2D& b, IRegion2D* region)
{
    if (region == nullptr)
        return;
    region->lo = {std::min(a.x, b.x), std::min(a.y, b.y)};
    region->hi = {std::max(a.x, b.x), std::max(a.y, b.y)};
}

void ClientInGameUI::screenRegion(IRegion2D* region) const
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    if (TheTacticalView != nullptr) {
        TheTacticalView->getScreenPosition(&x, &y);
        width = TheTacticalView->getWidth();
        height = TheTacticalView->getHeight();
    }
    if (TheDisplay != nullptr && TheDisplay->needsSideMargins())
        height = std::max(height, static_cast<int32_t>(TheDisplay->height()) - y);
    buildRegion({x, y}, {width, height}, region);
}

bool ClientInGameUI::admitUnderLimit(Drawable* drawable, AreaSelectContext& context)
{
    const Object* object = drawable->getObject();
    if (object->getContainedBy() != nullptr || drawable->isSelected())
        return false;
    if (!context.matching && object->isEffectivelyDead())
        return false;
    if (!object->isSelectable() || object->hasKindOf(selectionKind("STRUCTURE")))
        return false;
    if (object->isOffMap())
        return false;
    if (context.skipUnderControlBar && isOverControlBar(drawable))
        return false;
    const int32_t limit = getMaxSelectCount();
    if (limit > 0 && getSelectCount() >= limit) {
        if (!m_displayedMaxWarning) {
            m_displayedMaxWarning = true;
            messageLabel(AsciiString("GUI:MaxSelectionSize"), limit);
        }
        return false;
    }
    selectDrawable(drawable);
    m_displayedMaxWarning = false;
    context.added.push_back(drawable);
    return true;
}

bool ClientInGameUI::considerForAreaSelect(Drawable* drawable, AreaSelectContext& context)
{
    const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
    if (object == nullptr || !object->matchesKindOfMasks(context.required, context.forbidden) ||
        !isLocalPlayersObject(object))
        return false;
    return admitUnderLimit(drawable, context);
}

bool ClientInGameUI::considerForMatchingSelect(Drawable* drawable, AreaSelectContext& context)
{
    const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
    if (object == nullptr)
        return false;
    const bool sameKind = finalTemplateOf(object) == context.thing ||
                          (context.carBombSelected && object->testStatus(OBJECT_STATUS_IS_CARBOMB));
    if (!sameKind || !isLocalPlayersObject(object))
        return false;
    return admitUnderLimit(drawable, context);
}

void ClientInGameUI::runAreaQuery(const IRegion2D* region, AreaSelectContext& context, bool matching)
{
    context.ui = this;
    context.matching = matching;
    context.skipUnderControlBar = region != nullptr;
    if (region != nullptr) {
        if (TheTacticalView == nullptr)
            return;
        TheTacticalView->iterateDrawablesInRegion(
            region,
            [](Drawable* drawable, void* userData) {
                auto* query = static_cast<AreaSelectContext*>(userData);
                return query->matching ? query->ui->considerForMatchingSelect(drawable, *query)
                                       : query->ui->considerForAreaSelect(drawable, *query);
            },
            &context);
        return;
    }
    if (TheGameClient == nullptr)
        return;
    // A selection only flags drawables: the list does not change while it is walked.
    for (Drawable* drawable = TheGameClient->drawableListHead(); drawable != nullptr; drawable = drawable->next()) {
        if (matching)
            considerForMatchingSelect(drawable, context);
        else
            considerForAreaSelect(drawable, context);
    }
}

void ClientInGameUI::postSelectedGroup(int32_t type, bool newGroup, const std::vector<ObjectID>& ids)
{
    if (TheMessageStream == nullptr || ids.empty())
        return;
    // A message carries at most 255 arguments: each holds the flag and up to 254 ids, and every
    // message after the first adds to the group it began.
    for (std::size_t first = 0; first < ids.size(); first += MAX_IDS_PER_GROUP_MESSAGE) {
        GameMessage* message = TheMessageStream->newMessage(type);
        message->pushBoolean(first == 0 ? newGroup : false);
        const std::size_t end = std::min(ids.size(), first + MAX_IDS_PER_GROUP_MESSAGE);
        for (std::size_t i = first; i < end; ++i)
            message->pushObjectId(ids[i]);
    }
}

namespace {

std::vector<ObjectID> objectIdsOf(const std::vector<Drawable*>& drawables)
{
    std::vector<ObjectID> ids;
    ids.reserve(drawables.size());
    for (const Drawable* drawable : drawables)
        ids.push_back(drawable->getObject()->getID());
    return ids;
}

} // namespace

int32_t ClientInGameUI::selectAllUnitsByTypeAcrossRegion(const IRegion2D* region, const KindOfMaskType& required,
                                                         const KindOfMaskType& forbidden)
{
    const bool wasEmpty = m_selectedDrawables.empty();
    AreaSelectContext context;
    context.required = required;
    context.forbidden = forbidden;
    runAreaQuery(region, context, false);
    m_displayedMaxWarning = false;
    postSelectedGroup(MSG_CREATE_SELECTED_GROUP, wasEmpty, objectIdsOf(context.added));
    return static_cast<int32_t>(context.added.size());
}

int32_t ClientInGameUI::selectMatchingAcrossRegion(const IRegion2D* region)
{
    std::set<const ThingTemplate*, TemplateAddressLess> templates;
    bool carBomb = false;
    for (const Drawable* drawable : m_selectedDrawables) {
        const Object* object = drawable->getObject();
        if (!isLocalPlayersObject(object))
            continue;
        templates.insert(finalTemplateOf(object));
        carBomb = carBomb || object->testStatus(OBJECT_STATUS_IS_CARBOMB);
    }
    if (templates.empty())
        return -1;
    std::vector<Drawable*> added;
    for (const ThingTemplate* thing : templates) {
        AreaSelectContext context;
        context.thing = thing;
        context.carBombSelected = carBomb;
        runAreaQuery(region, context, true);
        m_displayedMaxWarning = false;
        added.insert(added.end(), context.added.begin(), context.added.end());
    }
    postSelectedGroup(MSG_CREATE_SELECTED_GROUP_NO_SOUND, false, objectIdsOf(added));
    return static_cast<int32_t>(added.size());
}

void ClientInGameUI::selectionWrapperMessage(int32_t result, bool screen)
{
    if (result < 0) {
        messageLabel(AsciiString("GUI:NothingSelected"));
        return;
    }
    if (screen) {
        if (result > 0)
            messageLabel(AsciiString("GUI:SelectedAcrossScreen"));
        return;
    }
    if (result == 0) {
        const Drawable* first = firstSelectedDrawable();
        const Object* object = first != nullptr ? first->getObject() : nullptr;
        if (object != nullptr && object->hasKindOf(selectionKind("STRUCTURE")))
            return;
    }
    messageLabel(AsciiString("GUI:SelectedAcrossMap"));
}

int32_t ClientInGameUI::selectAllUnitsByTypeAcrossScreen(const KindOfMaskType& required,
                                                         const KindOfMaskType& forbidden)
{
    IRegion2D region;
    screenRegion(&region);
    const int32_t result = selectAllUnitsByTypeAcrossRegion(&region, required, forbidden);
    selectionWrapperMessage(result, true);
    return result;
}

int32_t ClientInGameUI::selectAllUnitsByTypeAcrossMap(const KindOfMaskType& required, const KindOfMaskType& forbidden)
{
    const int32_t result = selectAllUnitsByTypeAcrossRegion(nullptr, required, forbidden);
    selectionWrapperMessage(result, false);
    return result;
}

int32_t ClientInGameUI::selectAllUnitsByType(const KindOfMaskType& required, const KindOfMaskType& forbidden)
{
    const int32_t result = selectAllUnitsByTypeAcrossScreen(required, forbidden);
    return result == 0 ? selectAllUnitsByTypeAcrossMap(required, forbidden) : result;
}

int32_t ClientInGameUI::selectMatchingAcrossScreen()
{
    IRegion2D region;
    screenRegion(&region);
    const int32_t result = selectMatchingAcrossRegion(&region);
    selectionWrapperMessage(result, true);
    return result;
}

int32_t ClientInGameUI::selectMatchingAcrossMap()
{
    const int32_t result = selectMatchingAcrossRegion(nullptr);
    selectionWrapperMessage(result, false);
    return result;
}

int32_t ClientInGameUI::selectMatchingUnits()
{
    const int32_t result = selectMatchingAcrossScreen();
    return result == 0 ? selectMatchingAcrossMap() : result;
}

// ---- Idle workers.

void ClientInGameUI::addIdleWorker(Object& object)
{
    const Player* player = object.getControllingPlayer();
    const int32_t index = player != nullptr ? player->getPlayerIndex() : -1;
    if (index < 0 || index >= MAX_PLAYER_COUNT)
        return;
    std::vector<Object*>& list = m_idleWorkers[static_cast<std::size_t>(index)];
    if (std::find(list.begin(), list.end(), &object) == list.end())
        list.push_back(&object);
}

void ClientInGameUI::removeIdleWorker(const Object* object, int32_t playerIndex)
{
    if (object == nullptr || playerIndex < 0 || playerIndex >= MAX_PLAYER_COUNT)
        return;
    std::vector<Object*>& list = m_idleWorkers[static_cast<std::size_t>(playerIndex)];
    const auto found = std::find(list.begin(), list.end(), object);
    if (found != list.end())
        list.erase(found);
}

void ClientInGameUI::removeIdleWorker(ObjectID object, int32_t playerIndex)
{
    // The request names the object by id (it may be gone): its entry is found by id.
    if (playerIndex < 0 || playerIndex >= MAX_PLAYER_COUNT)
        return;
    std::vector<Object*>& list = m_idleWorkers[static_cast<std::size_t>(playerIndex)];
    const auto found =
        std::find_if(list.begin(), list.end(), [object](const Object* worker) { return worker->getID() == object; });
    if (found != list.end())
        list.erase(found);
}

bool ClientInGameUI::findIdleWorker(const Object* object) const
{
    const Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    const int32_t index = player != nullptr ? player->getPlayerIndex() : -1;
    if (index < 0 || index >= MAX_PLAYER_COUNT)
        return false;
    const std::vector<Object*>& list = m_idleWorkers[static_cast<std::size_t>(index)];
    return std::find(list.begin(), list.end(), object) != list.end();
}

int32_t ClientInGameUI::getIdleWorkerCount() const
{
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    const int32_t index = local != nullptr ? local->getPlayerIndex() : -1;
    if (index < 0 || index >= MAX_PLAYER_COUNT)
        return 0;
    return static_cast<int32_t>(m_idleWorkers[static_cast<std::size_t>(index)].size());
}

void ClientInGameUI::selectNextIdleWorker()
{
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    const int32_t index = local != nullptr ? local->getPlayerIndex() : -1;
    if (index < 0 || index >= MAX_PLAYER_COUNT)
        return;
    const std::vector<Object*>& list = m_idleWorkers[static_cast<std::size_t>(index)];
    if (list.empty())
        return;
    Object* chosen = list.front();
    if (m_selectedDrawables.size() == 1) {
        const Object* selected = m_selectedDrawables.front()->getObject();
        const auto found = std::find(list.begin(), list.end(), selected);
        if (found != list.end())
            chosen = std::next(found) != list.end() ? *std::next(found) : list.front();
    }
    Object* target = chosen->getContainedBy() != nullptr ? chosen->getContainedBy() : chosen;
    deselectAllDrawables(true);
    if (TheMessageStream != nullptr) {
        GameMessage* group = TheMessageStream->newMessage(MSG_CREATE_SELECTED_GROUP);
        group->pushBoolean(true);
        group->pushObjectId(target->getID());
    }
    selectDrawable(target->getDrawable());
    if (TheTacticalView != nullptr)
        TheTacticalView->lookAt(*target->getPosition());
}

GameWindow* ClientInGameUI::idleWorkerButton() const
{
    return TheWindowManager != nullptr ? TheWindowManager->resolve(m_idleWorkerButton) : nullptr;
}

void ClientInGameUI::showIdleWorkerLayout()
{
    GameWindow* button = idleWorkerButton();
    if (button == nullptr) {
        if (TheWindowManager != nullptr)
            m_idleWorkerButton = TheWindowManager->refOf(controlBarWindow("ButtonIdleWorker"));
        return;
    }
    button->enable(true);
    m_lastIdleWorkerCount = getIdleWorkerCount();
}

void ClientInGameUI::hideIdleWorkerLayout()
{
    GameWindow* button = idleWorkerButton();
    if (button == nullptr)
        return;
    button->setText(UnicodeString());
    button->enable(false);
    m_lastIdleWorkerCount = -1;
}

void ClientInGameUI::updateIdleWorker()
{
    const int32_t count = getIdleWorkerCount();
    if (count < 1)
        if (GameWindow* button = idleWorkerButton())
            button->hide(true);
    if (count != m_lastIdleWorkerCount && m_inputEnabled)
        showIdleWorkerLayout();
    if (!m_inputEnabled)
        hideIdleWorkerLayout();
}

WindowMsgHandledType IdleWorkerSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    (void)window;
    if (message == WMSG_INPUT_FOCUS) {
        if (data1 == 1)
            if (auto* accept = parameterPointer<bool>(data2))
                *accept = false;
        return MSG_HANDLED;
    }
    if (message != WMSG_SELECTED)
        return MSG_IGNORED;
    static const NameKeyType button = TheNameKeyGenerator != nullptr
                                          ? TheNameKeyGenerator->nameToKey("IdleWorker.wnd:ButtonSelectNextIdleWorker")
                                          : NAMEKEY_INVALID;
    const GameWindow* control = parameterPointer<GameWindow>(data1);
    InGameUI* ui = TheInGameUI;
    if (control != nullptr && ui != nullptr && control->getId() == static_cast<int32_t>(button))
        ui->selectNextIdleWorker();
    return MSG_HANDLED;
}

void ClientInGameUI::resetIdleWorker()
{
    if (GameWindow* button = idleWorkerButton())
        button->setText(UnicodeString());
    m_lastIdleWorkerCount = -1;
    for (std::vector<Object*>& list : m_idleWorkers)
        list.clear();
}
