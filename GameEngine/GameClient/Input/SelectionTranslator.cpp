/*
 * Turns raw left and right button events, finished clicks, hover hints and group keys into
 * selection changes. translate() dispatches by message type. A press is remembered, movement
 * beyond the drag tolerance opens a box, and the release posts the box as an area selection; the
 * click handlers then work on the region or point carried by the click message. A selection is
 * changed in two places that must agree: the interface's list of drawables at once, and the
 * player's group through messages that carry object ids. The press position, time and camera, the
 * open-box flag and the last group key are the state kept between messages.
 */
#include "GameEngine/GameClient/Input/SelectionTranslator.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Input/Keyboard.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/Input/TranslatorSupport.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameClient/SelectionHelpers.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tr = Translators;

namespace {

// The most recently constructed translator, handed out by current(); null when that one has been
// destroyed.
SelectionTranslator* g_current = nullptr;

// The click's pick kinds when only selectable units count (double clicks).
constexpr int32_t PICK_SELECTABLE_ONLY = 4;
// Mode 2 of the command translator: evaluate a click, make nothing.
constexpr int32_t COMMAND_EVALUATE = 2;

// Zero without a mouse, so a single pixel of movement then counts as a drag.
uint32_t dragTolerance()
{
    return TheMouse != nullptr ? TheMouse->settings().dragTolerance : 0;
}

bool anyModifierHeld()
{
    return TheKeyboard != nullptr &&
           (TheKeyboard->isShiftDown() || TheKeyboard->isCtrlDown() || TheKeyboard->isAltDown());
}

// The live members of the local player's group: its object ids looked up again.
std::vector<Object*> liveGroupMembers(int32_t group)
{
    std::vector<Object*> members;
    const Player* local = tr::localPlayer();
    // The group stores ids rather than pointers, so a member that died or vanished drops out at
    // the lookup below.
    std::vector<ObjectID> ids;
    if (local == nullptr || TheGameLogic == nullptr || !local->getHotkeyTeam(group, ids))
        return members;
    for (ObjectID id : ids)
        if (Object* object = TheGameLogic->findObjectByID(id); object != nullptr && !object->isEffectivelyDead())
            members.push_back(object);
    return members;
}

// A message of `type` per 254 ids (a removal or a new group).
void postIdChunks(int32_t type, const std::vector<ObjectID>& ids)
{
    if (TheMessageStream == nullptr)
        return;
    // 300 ids give two messages, of 254 and 46; an empty list posts nothing.
    for (std::size_t first = 0; first < ids.size(); first += ClientInGameUI::MAX_IDS_PER_GROUP_MESSAGE) {
        GameMessage* message = TheMessageStream->newMessage(type);
        const std::size_t end = std::min(ids.size(), first + ClientInGameUI::MAX_IDS_PER_GROUP_MESSAGE);
        for (std::size_t i = first; i < end; ++i)
            message->pushObjectId(ids[i]);
    }
}

// The one side a click selects from; leftClick() picks it and belongsTo() applies it to each
// clicked object.
enum class Chosen { OWN, ENEMY, NEUTRAL, ALLY };

// `takeStructures` matters for own objects only: a building of another side passes with its side,
// whatever the flag says.
bool belongsTo(const Object* object, Chosen chosen, bool takeStructures)
{
    switch (chosen) {
    case Chosen::OWN: return tr::isOwn(object) && (takeStructures || !tr::hasKind(object, "STRUCTURE"));
    case Chosen::ENEMY: return !tr::isOwn(object) && tr::relationToLocal(object) == ENEMIES;
    case Chosen::NEUTRAL: return !tr::isOwn(object) && tr::relationToLocal(object) == NEUTRAL;
    case Chosen::ALLY: return !tr::isOwn(object) && tr::relationToLocal(object) == ALLIES;
    }
    return false;
}

// Called when a click or box selected more than one object, for the player's academy statistics.
void noteMultiSelection()
{
    if (auto* player = gamePlayerOf(tr::localPlayer()))
        player->getAcademyStats().noteDragSelection();
}

} // namespace

SelectionTranslator::SelectionTranslator()
{
    g_current = this;
}

SelectionTranslator::~SelectionTranslator()
{
    // Only the registered instance clears the pointer, so destroying an older translator leaves a
    // newer one in place.
    if (g_current == this)
        g_current = nullptr;
}

SelectionTranslator* SelectionTranslator::current()
{
    return g_current;
}

// Decides whether a drawable may be selected at all, by a single click or, with `dragBox`, by a
// box. The box is stricter: it refuses structures and anything the local player does not own,
// while a click accepts objects of every side.
bool SelectionTranslator::canSelectDrawable(const Drawable* drawable, bool dragBox)
{
    const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
    if (object == nullptr)
        return false;
    // Dead objects are refused unless their kind keeps them selectable.
    if (object->isEffectivelyDead() && !tr::hasKind(object, "ALWAYS_SELECTABLE"))
        return false;
    if (tr::hasKind(object, "FORCEATTACKABLE") && !tr::hasKind(object, "SELECTABLE"))
        return false;
    if (drawable->isHidden())
        return false;
    if (TheWindowManager != nullptr && TheTacticalView != nullptr) {
        PixelPoint pixel{0, 0};
        // A drawable behind an interface window cannot be picked. The test is skipped when
        // worldToScreen answers 2.
        if (TheTacticalView->worldToScreen(drawable->getPosition(), &pixel) != 2 &&
            TheWindowManager->coversWorldAt(pixel))
            return false;
    }
    if (dragBox && tr::hasKind(object, "STRUCTURE"))
        return false;
    if (object->testStatus(OBJECT_STATUS_UNSELECTABLE) || object->testStatus(OBJECT_STATUS_MASKED))
        return false;
    if (!object->isSelectable())
        return false;
    return !dragBox || tr::isOwn(object);
}

// Undoes what mousePosition() did when it opened the box: the flag, the view's mouse lock and the
// interface's selecting mode, and also removes the drawn hint. Each way out of a box must come
// through here, or the view stays locked.
void SelectionTranslator::closeBox()
{
    m_dragSelecting = false;
    if (TheTacticalView != nullptr)
        TheTacticalView->setMouseLock(false);
    if (TheInGameUI != nullptr) {
        TheInGameUI->setSelecting(false);
        TheInGameUI->endAreaSelectHint();
    }
}

TranslatorVerdict SelectionTranslator::translate(GameMessage& message)
{
    ClientInGameUI* ui = tr::clientUI();
    if (ui == nullptr)
        return VERDICT_KEEP;
    if (!ui->getInputEnabled()) {
        // Input can be switched off in the middle of a drag; the box is closed without posting a
        // selection.
        if (m_dragSelecting)
            closeBox();
        return VERDICT_KEEP;
    }
    const int32_t type = message.getType();
    switch (type) {
    case MSG_RAW_MOUSE_POSITION: mousePosition(message); return VERDICT_KEEP;
    case MSG_RAW_MOUSE_LEFT_BUTTON_DOWN:
        // The press is only noted. It becomes a box in mousePosition() once the cursor has moved
        // far enough, and m_leftPress stays the fixed corner.
        m_leftButtonHeld = true;
        m_leftPress = message.pixelAt(0);
        return VERDICT_KEEP;
    case MSG_RAW_MOUSE_LEFT_BUTTON_UP:
        m_leftButtonHeld = false;
        // closeBox() clears the flag but not m_leftPress, so the region can still be built from
        // the press and this release.
        if (m_dragSelecting) {
            closeBox();
            if (TheMessageStream != nullptr)
                TheMessageStream->newMessage(MSG_AREA_SELECTION)->pushPixelRegion(m_leftPress, message.pixelAt(0));
        } else if (tr::alternateMouse() && ui->getGUICommand() == nullptr && !anyModifierHeld() &&
                   ui->getPendingPlaceType() == nullptr) {
            // With the alternate mouse a plain left release clears the selection. The flag spares
            // it once: it is reset here, so the following release deselects again. The tests above
            // exempt a waiting command, a held modifier and a pending building.
            if (ui->getKeepSelectionOnNextClick())
                ui->setKeepSelectionOnNextClick(false);
            else
                ui->deselectAllDrawables(true);
        }
        return VERDICT_KEEP;
    case MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN:
        // Position, time and camera place are all kept, because rightButtonUp() needs the three to
        // tell a click from a drag.
        m_rightPress = message.pixelAt(0);
        m_rightPressTime = static_cast<uint32_t>(message.integerAt(2));
        if (TheTacticalView != nullptr)
            TheTacticalView->position(&m_rightPressCamera);
        return VERDICT_KEEP;
    case MSG_RAW_MOUSE_RIGHT_BUTTON_UP: return rightButtonUp(message);
    case MSG_MOUSE_LEFT_CLICK: return leftClick(message);
    case MSG_MOUSE_LEFT_DOUBLE_CLICK: return leftDoubleClick(message);
    // Forgets the held button, so movement after this cannot open a new box.
    case MSG_META_OPTIONS: m_leftButtonHeld = false; return VERDICT_KEEP;
    case MSG_META_BEGIN_FORCEATTACK: ui->setCommandKey(COMMAND_KEY_FORCE_ATTACK, true); return VERDICT_KEEP;
    case MSG_META_END_FORCEATTACK: ui->setCommandKey(COMMAND_KEY_FORCE_ATTACK, false); return VERDICT_KEEP;
    case MSG_MOUSEOVER_DRAWABLE_HINT: return mouseOverHint(message);
    default: break;
    }
    // The ten messages of each group family are consecutive, so the difference is the group
    // number: MSG_META_CREATE_TEAM0 + 3 gives group 3. The three ranges below work the same way.
    if (type >= MSG_META_CREATE_TEAM0 && type <= MSG_META_CREATE_TEAM9) {
        createTeam(type - MSG_META_CREATE_TEAM0);
        return VERDICT_DESTROY;
    }
    if (type >= MSG_META_SELECT_TEAM0 && type <= MSG_META_SELECT_TEAM9) {
        selectTeam(type - MSG_META_SELECT_TEAM0, false);
        return VERDICT_DESTROY;
    }
    if (type >= MSG_META_ADD_TEAM0 && type <= MSG_META_ADD_TEAM9) {
        selectTeam(type - MSG_META_ADD_TEAM0, true);
        return VERDICT_DESTROY;
    }
    if (type >= MSG_META_VIEW_TEAM0 && type <= MSG_META_VIEW_TEAM9) {
        viewTeam(type - MSG_META_VIEW_TEAM0);
        return VERDICT_DESTROY;
    }
    return VERDICT_KEEP;
}

// With the left button held it opens and stretches the box; otherwise it posts a hint saying what
// lies under the cursor. The two never happen for the same message, so no hover hints are posted
// during a drag.
void SelectionTranslator::mousePosition(const GameMessage& message)
{
    const ICoord2D cursor = message.pixelAt(0);
    if (m_leftButtonHeld) {
        const int64_t tolerance = dragTolerance();
        // One axis is enough, and the limit itself is still a click: with a tolerance of 10,
        // moving 10 pixels does nothing and 11 opens the box. The 64-bit difference cannot
        // overflow and compares correctly with the unsigned setting. Once open, the box stays open
        // even if the cursor returns to the press point.
        if (!m_dragSelecting && (std::llabs(int64_t{cursor.x} - m_leftPress.x) > tolerance ||
                                 std::llabs(int64_t{cursor.y} - m_leftPress.y) > tolerance)) {
            m_dragSelecting = true;
            if (TheTacticalView != nullptr)
                TheTacticalView->setMouseLock(true);
            TheInGameUI->setSelecting(true);
        }
        if (m_dragSelecting && TheMessageStream != nullptr)
            TheMessageStream->newMessage(MSG_AREA_SELECTION_HINT)->pushPixelRegion(m_leftPress, cursor);
        return;
    }
    if (TheTacticalView == nullptr || TheMessageStream == nullptr || TheGameClient == nullptr)
        return;
    const bool forceAttack = TheInGameUI->isInForceAttackMode();
    const Drawable* picked = TheTacticalView->pickDrawable(
        &cursor, forceAttack, static_cast<int32_t>(TheGameClient->pickKindsForContext(forceAttack)));
    const Object* object = picked != nullptr ? picked->getObject() : nullptr;
    // A corpse counts as bare ground: unless its kind is always selectable, the location hint
    // below is posted instead.
    if (object != nullptr && (!object->isEffectivelyDead() || tr::hasKind(object, "ALWAYS_SELECTABLE"))) {
        // Carries the drawable's id rather than a pointer; mouseOverHint() looks it up again when
        // the hint is translated.
        TheMessageStream->newMessage(MSG_MOUSEOVER_DRAWABLE_HINT)->pushDrawableId(picked->drawableId());
        return;
    }
    Coord3D ground{};
    TheTacticalView->screenToTerrain(&cursor, &ground);
    TheMessageStream->newMessage(MSG_MOUSEOVER_LOCATION_HINT)->pushLocation(ground);
}

// A right release counts as a click only if the cursor, the clock and the camera all stayed within
// their tolerances since the press. A click first cancels a waiting command and, when there is
// none, may clear the selection.
TranslatorVerdict SelectionTranslator::rightButtonUp(const GameMessage& message)
{
    const ICoord2D release = message.pixelAt(0);
    const int64_t tolerance = dragTolerance();
    const uint32_t toleranceMs = TheMouse != nullptr ? TheMouse->settings().dragToleranceMs : 0;
    const float tolerance3D = TheMouse != nullptr ? static_cast<float>(TheMouse->settings().dragTolerance3D) : 0.0f;
    // Starting from the press position makes the camera travel zero when there is no view.
    Coord3D camera = m_rightPressCamera;
    if (TheTacticalView != nullptr)
        TheTacticalView->position(&camera);
    const float cx = camera.x - m_rightPressCamera.x;
    const float cy = camera.y - m_rightPressCamera.y;
    const float cz = camera.z - m_rightPressCamera.z;
    // The limits are inclusive. The unsigned time difference survives the wrap of the millisecond
    // clock: a press at 0xFFFFFFF0 and a release at 0x10 are 32 ms apart. Camera travel is
    // compared squared, which needs no square root; it rejects a release where the cursor rested
    // but the view moved.
    const bool click = std::llabs(int64_t{release.x} - m_rightPress.x) <= tolerance &&
                       std::llabs(int64_t{release.y} - m_rightPress.y) <= tolerance &&
                       static_cast<uint32_t>(message.integerAt(2)) - m_rightPressTime <= toleranceMs &&
                       cx * cx + cy * cy + cz * cz <= tolerance3D * tolerance3D;
    if (!click)
        return VERDICT_KEEP;
    ClientInGameUI* ui = tr::clientUI();
    // Cancelling the command uses up the click, so the selection it was meant for survives.
    if (ui->getGUICommand() != nullptr) {
        ui->setGUICommand(nullptr);
        ui->setScrolling(false);
        return VERDICT_DESTROY;
    }
    // With the alternate mouse a right click clears the selection only while a building is
    // pending.
    if (!tr::alternateMouse() || ui->getPendingPlaceType() != nullptr)
        ui->deselectAllDrawables(true);
    return VERDICT_KEEP;
}

// Selects what a left click or box covers, unless the click turns out to be an order. It settles
// in turn which side to take, whether structures count, and whether to add to the selection,
// replace it or remove from it. Returning VERDICT_KEEP leaves the selection alone and passes the
// click on.
TranslatorVerdict SelectionTranslator::leftClick(const GameMessage& message)
{
    ClientInGameUI* ui = tr::clientUI();
    if (ui->isQuitMenuVisible())
        return VERDICT_DESTROY;
    if (TheTacticalView == nullptr || TheGameClient == nullptr)
        return VERDICT_KEEP;
    const IRegion2D region = message.pixelRegionAt(0);
    // A click that is not a box has the same pixel in both corners.
    const bool point = region.lo.x == region.hi.x && region.lo.y == region.hi.y;
    std::vector<Drawable*> picked;
    TheGameClient->regionSelect(region, picked);
    if (picked.empty() || ui->getGUICommand() != nullptr)
        return VERDICT_KEEP;

    SelectionCounts counts;
    if (TheGameClient->clickAnalysis(&ui->selectedDrawables(), &picked, &counts, point))
        return VERDICT_KEEP; // an order: the command translator takes the click

    // Adding is possible only when the current selection holds no structure of the player's and
    // nothing of another side; an empty selection qualifies too. Otherwise the click replaces it,
    // so units are never mixed with those.
    bool addMode = counts.selectedEnemies == 0 && counts.selectedNeutrals == 0 && counts.selectedAllies == 0 &&
                   counts.selectedOwnStructures == 0 && ui->isInPreferSelectionMode();
    Chosen chosen = Chosen::OWN;
    bool takeStructures = false;
    // Own objects win over all others: with one of them in the region, the other sides are not
    // considered.
    if (counts.candidateOwn > 0) {
        // A lone own structure replaces the selection even in prefer-selection mode.
        if (counts.candidateOwn == 1 && counts.candidateOwnStructures == 1) {
            takeStructures = true;
            addMode = false;
        } else {
            // Every clicked structure is one drawable and nothing else clicked is selectable.
            const Drawable* structure = nullptr;
            bool oneStructure = true;
            bool otherSelectable = false;
            for (const Drawable* drawable : picked) {
                const Object* object = drawable->getObject();
                if (object == nullptr)
                    continue;
                if (tr::hasKind(object, "STRUCTURE")) {
                    oneStructure = oneStructure && (structure == nullptr || structure == drawable);
                    structure = drawable;
                } else if (drawable->isSelectable()) {
                    otherSelectable = true;
                }
            }
            // A box over a barracks and a tank takes only the tank, because the tank is otherwise
            // selectable. Two different structures together are not taken either.
            takeStructures = structure != nullptr && oneStructure && !otherSelectable;
        }
    } else {
        // Objects of other sides are selected only one at a time, and the first side with exactly
        // one candidate wins, in the order enemy, neutral, ally. Three enemies and one neutral
        // select the neutral; two enemies alone select nothing and keep the old selection.
        if (counts.candidateEnemies > 0 && counts.candidateNeutrals > 0 && counts.candidateAllies > 0)
            return VERDICT_KEEP;
        if (counts.candidateEnemies == 1)
            chosen = Chosen::ENEMY;
        else if (counts.candidateNeutrals == 1)
            chosen = Chosen::NEUTRAL;
        else if (counts.candidateAllies == 1)
            chosen = Chosen::ALLY;
        else
            return VERDICT_KEEP;
        addMode = false;
    }
    // After a selection by mouse, the next press of a group key counts as a first press and
    // selects the group instead of moving the view.
    m_lastGroup = -1;

    // The list is known not to be empty here; for an empty one all_of would answer true.
    const bool allSelected =
        std::all_of(picked.begin(), picked.end(), [](const Drawable* d) { return d->isSelected(); });
    // Clicking selected objects again in prefer-selection mode takes them out. A box never does
    // this.
    if (ui->isInPreferSelectionMode() && point && allSelected) {
        std::vector<ObjectID> removed;
        for (Drawable* drawable : picked) {
            if (drawable->getObject() != nullptr)
                removed.push_back(drawable->getObject()->getID());
            ui->deselectDrawable(drawable);
        }
        postIdChunks(MSG_REMOVE_FROM_SELECTED_GROUP, removed);
    } else {
        if (!addMode)
            ui->deselectAllDrawables(true);
        std::vector<ObjectID> ids;
        for (Drawable* drawable : picked) {
            const Object* object = drawable->getObject();
            // Objects inside a container are skipped, as are those the choices above ruled out.
            if (object == nullptr || object->getContainedBy() != nullptr || object->getID() == INVALID_ID ||
                !belongsTo(object, chosen, takeStructures))
                continue;
            // An object reached through several drawables is sent once, though each of its
            // drawables is selected.
            if (std::find(ids.begin(), ids.end(), object->getID()) == ids.end())
                ids.push_back(object->getID());
            ui->selectDrawable(drawable);
        }
        // The flag tells whether the group starts afresh or is extended, matching the deselection
        // above.
        ClientInGameUI::postSelectedGroup(MSG_CREATE_SELECTED_GROUP, !addMode, ids);
        if (ids.size() > 1)
            noteMultiSelection();
    }
    ui->setCommandKey(COMMAND_KEY_ATTACK_MOVE, false);
    return VERDICT_DESTROY;
}

// Selects the clicked unit and then everything matching it, on the screen or, with Alt held, on
// the whole map. It works only on a point, outside force-attack mode, and on an own unit that is
// not a structure.
TranslatorVerdict SelectionTranslator::leftDoubleClick(const GameMessage& message)
{
    ClientInGameUI* ui = tr::clientUI();
    const IRegion2D region = message.pixelRegionAt(0);
    if (ui->isInForceAttackMode() || region.lo.x != region.hi.x || region.lo.y != region.hi.y ||
        TheTacticalView == nullptr)
        return VERDICT_KEEP;
    Drawable* picked = TheTacticalView->pickDrawable(&region.lo, false, PICK_SELECTABLE_ONLY);
    const Object* object = picked != nullptr ? picked->getObject() : nullptr;
    if (object == nullptr || !object->isSelectable() || tr::hasKind(object, "STRUCTURE") || !tr::isOwn(object))
        return VERDICT_KEEP;
    const bool prefer = ui->isInPreferSelectionMode();
    // A copy, taken before the deselection empties the interface's list; in prefer-selection mode
    // it is added back at the end.
    const std::vector<Drawable*> saved = prefer ? ui->selectedDrawables() : std::vector<Drawable*>{};
    ui->deselectAllDrawables(true);
    ui->selectDrawable(picked);
    // The clicked unit must be selected first, in the interface and in the group, since the
    // matching calls below get no unit passed to them.
    ClientInGameUI::postSelectedGroup(MSG_CREATE_SELECTED_GROUP_NO_SOUND, true, {object->getID()});
    if ((static_cast<uint32_t>(message.integerAt(1)) & (KEY_BIT_LALT | KEY_BIT_RALT)) != 0)
        ui->selectMatchingAcrossMap();
    else
        ui->selectMatchingAcrossScreen();
    // This area selection carries a drawable id, unlike the one posted for a box, which carries a
    // pixel region.
    if (TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_AREA_SELECTION)->pushDrawableId(picked->drawableId());
    if (!saved.empty()) {
        std::vector<ObjectID> ids;
        for (Drawable* drawable : saved) {
            // The saved pointers are looked up again: a drawable may have gone since.
            if (TheGameClient == nullptr || TheGameClient->drawableById(drawable->drawableId()) != drawable ||
                !drawable->isSelectable())
                continue;
            ids.push_back(drawable->getObject()->getID());
            ui->selectDrawable(drawable);
        }
        // False extends the group just made, so the earlier selection joins the matching units.
        ClientInGameUI::postSelectedGroup(MSG_CREATE_SELECTED_GROUP_NO_SOUND, false, ids);
    }
    return VERDICT_DESTROY;
}

void SelectionTranslator::createTeam(int32_t group)
{
    if (TheGameClient == nullptr || TheMessageStream == nullptr)
        return;
    std::vector<ObjectID> ids;
    // Only own objects enter a group, even if something else is selected. With nothing suitable
    // selected the message still goes out, without ids.
    for (Drawable* drawable = TheGameClient->drawableListHead(); drawable != nullptr; drawable = drawable->next())
        if (drawable->isSelected() && tr::isOwn(drawable->getObject()))
            ids.push_back(drawable->getObject()->getID());
    // A new group replaces the old one whole, so it cannot come in pieces: the first 254 ids.
    if (ids.size() > static_cast<std::size_t>(ClientInGameUI::MAX_IDS_PER_GROUP_MESSAGE))
        ids.resize(ClientInGameUI::MAX_IDS_PER_GROUP_MESSAGE);
    GameMessage* message = TheMessageStream->newMessage(MSG_CREATE_TEAM0 + group);
    for (ObjectID id : ids)
        message->pushObjectId(id);
}

// Answers whether the same group key was pressed twice in quick succession, and if so moves the
// view to the group. Time is counted in logic frames. Each press is recorded, so a third quick
// press moves the view again.
bool SelectionTranslator::groupDoublePress(int32_t group)
{
    const uint32_t now = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    // Zero stands for no press so far; the gap then starts at zero and the group number alone
    // decides.
    if (m_lastGroupFrame == 0)
        m_lastGroupFrame = now;
    // If the frame counter has restarted, the unsigned gap becomes huge instead of negative: frame
    // 5 after frame 900 gives 4294966401.
    const bool again = now - m_lastGroupFrame < GROUP_DOUBLE_PRESS_FRAMES && group == m_lastGroup;
    m_lastGroupFrame = now;
    m_lastGroup = group;
    if (again)
        viewTeam(group);
    return again;
}

// Recalls a group, replacing the selection or, with `add`, extending it. A quick second press only
// moves the view, as the selection was made by the first.
void SelectionTranslator::selectTeam(int32_t group, bool add)
{
    ClientInGameUI* ui = tr::clientUI();
    if (groupDoublePress(group) || tr::localPlayer() == nullptr)
        return;
    const std::vector<Object*> members = liveGroupMembers(group);
    if (add) {
        const Drawable* first = ui->firstSelectedDrawable();
        // Units are not added to a selected structure: the structure is dropped and the group
        // takes its place. Only the first selected drawable is looked at.
        if (first != nullptr && tr::hasKind(first->getObject(), "STRUCTURE"))
            ui->deselectAllDrawables(true);
    } else {
        ui->deselectAllDrawables(false);
    }
    // Sent even when no member is alive; it names the group by number and carries no ids.
    if (TheMessageStream != nullptr)
        TheMessageStream->newMessage((add ? MSG_ADD_TEAM0 : MSG_SELECT_TEAM0) + group);
    for (Object* member : members)
        if (add || tr::isOwn(member))
            ui->selectDrawable(member->getDrawable());
}

void SelectionTranslator::viewTeam(int32_t group)
{
    const std::vector<Object*> members = liveGroupMembers(group);
    // The view centres on the last living member, not on the middle of the group; an empty group
    // leaves it where it is.
    if (!members.empty() && TheTacticalView != nullptr)
        TheTacticalView->lookAt(*members.back()->getPosition());
}

// Shows the tooltip and the select or arrow cursor for the object under the mouse, but only when a
// click there would not be taken by the command translator. In that case, while scrolling, or when
// the drawable has gone, the hint passes on.
TranslatorVerdict SelectionTranslator::mouseOverHint(const GameMessage& message)
{
    ClientInGameUI* ui = tr::clientUI();
    Drawable* drawable = TheGameClient != nullptr ? TheGameClient->drawableById(message.drawableIdAt(0)) : nullptr;
    if (ui->isScrolling() || drawable == nullptr ||
        TheGameClient->forwardToCommandTranslator(drawable, *drawable->getPosition(), COMMAND_EVALUATE) != 0)
        return VERDICT_KEEP;
    ui->buildObjectTooltip(message);
    const CommandButton* pending = ui->getGUICommand();
    const int32_t command = pending != nullptr ? pending->definition().command : GUI_COMMAND_NONE;
    const bool guardLike = command == GUI_COMMAND_ATTACK_MOVE || command == GUI_COMMAND_GUARD ||
                           command == GUI_COMMAND_GUARD_WITHOUT_PURSUIT ||
                           command == GUI_COMMAND_GUARD_FLYING_UNITS_ONLY;
    // Guard and attack-move commands keep the cursor they have, as does hovering over shrubbery;
    // the tooltip is built in either case. The cursor choice uses the rules for a click, not those
    // for a box.
    if (!guardLike && !tr::hasKind(drawable->getObject(), "SHRUBBERY"))
        ui->setMouseCursor(Mouse::cursorIndexOf(canSelectDrawable(drawable, false) ? "Select" : "Arrow"));
    return VERDICT_DESTROY;
}
