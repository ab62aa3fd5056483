/*
 * Decides what the mouse may pick and whether a pick means an order. currentPickMask derives the
 * pickable types from the force-attack flag, the pending command button and the current selection.
 * The SelectionFilter constructor turns them into a kind mask, which collectSelectableDrawable
 * applies to one drawable at a time, appending what passes to the list the filter points to.
 * isCommandClick sorts a selection and a candidate list by their relation to the local player and
 * answers whether the input is an order. No order is issued here; the command translator is only
 * asked to evaluate one.
 */
#include "GameEngine/GameClient/SelectionHelpers.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

namespace {

// An object's shroud status from 3 on (fogged, shrouded) hides it from the player.
constexpr int32_t SELECTION_FOGGED_SHROUD = 3;
// Mode 2 of the command translator: evaluate a click, create nothing.
constexpr int32_t COMMAND_EVALUATE_ONLY = 2;

const Player* selectionLocalPlayer()
{
    return ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
}

KindOfType kindBit(const char* name)
{
    return KindOfMaskType::bitOf(name);
}

// Own (locally controlled), else the local player's relation to the object's team; without a local
// player everything counts as enemy.
enum SelectionClass { CLASS_ENEMY, CLASS_NEUTRAL, CLASS_ALLY, CLASS_OWN };

Relationship relationToLocal(const Object& object)
{
    const Player* local = selectionLocalPlayer();
    return local != nullptr ? local->relationWithTeam(object.getTeam()) : ENEMIES;
}

SelectionClass classOf(const Object& object)
{
    // Local control is tested before the relation, so an own object is never classed by its team.
    if (object.isLocallyControlled())
        return CLASS_OWN;
    switch (relationToLocal(object)) {
    case NEUTRAL: return CLASS_NEUTRAL;
    case ALLIES: return CLASS_ALLY;
    default: return CLASS_ENEMY;
    }
}

bool hasFlameWeapon(const Object& object)
{
    const WeaponSet* weapons = object.getWeaponSet();
    for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot) {
        const Weapon* weapon = weapons->weaponInSlot(slot);
        if (weapon != nullptr && weapon->getTemplate() != nullptr &&
            weapon->getTemplate()->getDamageType() == DAMAGE_FLAME)
            return true;
    }
    return false;
}

bool isSelectionLocallyControlled(const std::vector<Drawable*>& selection)
{
    // The first entry answers for the whole selection; later entries are not looked at.
    return !selection.empty() && selection.front() != nullptr && selection.front()->getObject() != nullptr &&
           selection.front()->getObject()->isLocallyControlled();
}

// What the command translator would order for a click on the drawable.
bool evaluatesToCommand(Drawable* drawable)
{
    return drawable != nullptr && TheGameClient != nullptr &&
           TheGameClient->forwardToCommandTranslator(drawable, *drawable->getPosition(), COMMAND_EVALUATE_ONLY) != 0;
}

} // namespace

uint32_t currentPickMask(bool forceAttack)
{
    uint32_t mask = PICK_TYPE_SELECTABLE;
    if (forceAttack)
        mask |= PICK_TYPE_FORCEATTACKABLE;
    if (TheInGameUI == nullptr)
        return mask;
    // A pending button settles the mask by its own options and returns, so the weapons of the
    // selection play no part while it waits for a target.
    if (const CommandButton* pending = TheInGameUI->pendingCommandButton()) {
        const uint32_t options = pending->definition().options;
        if ((options & ALLOW_SHRUBBERY_TARGET) != 0)
            mask |= PICK_TYPE_SHRUBBERY;
        if ((options & ALLOW_MINE_TARGET) != 0)
            mask |= PICK_TYPE_MINES;
        return mask;
    }
    const std::vector<Drawable*>& selection = TheInGameUI->selectedDrawables();
    if (!forceAttack || !isSelectionLocallyControlled(selection))
        return mask;
    // One flame weapon anywhere in the selection is enough to make shrubbery a target in
    // force-attack mode.
    for (const Drawable* drawable : selection) {
        const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
        if (object != nullptr && hasFlameWeapon(*object)) {
            mask |= PICK_TYPE_SHRUBBERY;
            break;
        }
    }
    return mask;
}

SelectionFilter::SelectionFilter()
{
    forceAttack = TheInGameUI != nullptr && TheInGameUI->isInForceAttackMode();
    const uint32_t pick = currentPickMask(forceAttack);
    kindMask.set(kindBit("SELECTABLE"));
    if ((pick & PICK_TYPE_SHRUBBERY) != 0)
        kindMask.set(kindBit("SHRUBBERY"));
    if ((pick & PICK_TYPE_MINES) != 0)
        kindMask.set(kindBit("MINE"));
    if ((pick & PICK_TYPE_FORCEATTACKABLE) != 0)
        kindMask.set(kindBit("FORCEATTACKABLE"));
    // Force attack trades one kind for another: FORCEATTACKABLE comes in through the pick mask and
    // ALWAYS_SELECTABLE stays out.
    if (!forceAttack)
        kindMask.set(kindBit("ALWAYS_SELECTABLE"));
}

// Returns true exactly when a drawable was appended. The filter's list pointer must be set
// beforehand, or nothing is accepted. The list is not searched for duplicates, so two riders that
// lead to the same container append it twice.
bool collectSelectableDrawable(Drawable* drawable, void* userData)
{
    auto* filter = static_cast<SelectionFilter*>(userData);
    if (filter == nullptr || filter->drawables == nullptr || drawable == nullptr)
        return false;
    Drawable* candidate = drawable;
    for (;;) {
        const ThingTemplate* thing = candidate->resolvedTemplate();
        // Runs again for each container reached, so a container must match the kind mask in its
        // own right.
        if (thing == nullptr || !thing->getKindOf().anyIntersectionWith(filter->kindMask))
            return false;
        if (candidate->isSelectable())
            break;
        const Object* object = candidate->getObject();
        const Object* container = object != nullptr ? object->getContainedBy() : nullptr;
        if (container == nullptr)
            return false;
        const ContainModuleInterface* contain = container->getContain();
        if (contain == nullptr || contain->isEnclosingContainerFor(object) || container->getDrawable() == nullptr)
            break;
        // A container that carries the object without enclosing it takes its place, and the loop
        // starts over with it; nested carriers are climbed the same way.
        candidate = container->getDrawable();
    }
    const Object* object = candidate->getObject();
    // Allies skip both visibility tests. Without a local player the relation is ENEMIES, so the
    // shroud test is passed over but the stealth test still applies.
    if (object != nullptr && relationToLocal(*object) != ALLIES) {
        const Player* local = selectionLocalPlayer();
        if (local != nullptr && object->getShroudedStatus(local->getPlayerIndex()) >= SELECTION_FOGGED_SHROUD)
            return false;
        if (object->testStatus(OBJECT_STATUS_STEALTHED) && !object->testStatus(OBJECT_STATUS_DETECTED))
            return false;
    }
    filter->drawables->push_back(candidate);
    return true;
}

// The counts are only added to, so they must be zero on entry. Null arguments and the force modes
// return before counting; every later exit leaves them filled, even when the answer is false.
bool isCommandClick(const std::vector<Drawable*>* selection, const std::vector<Drawable*>* candidates,
                    SelectionCounts* counts, bool isClick)
{
    if (selection == nullptr || candidates == nullptr || counts == nullptr)
        return false;
    if (TheInGameUI != nullptr && (TheInGameUI->isInForceAttackMode() || TheInGameUI->isInForceMoveMode()))
        return false;
    static const KindOfType infantry = kindBit("INFANTRY");
    static const KindOfType structure = kindBit("STRUCTURE");

    for (const Drawable* drawable : *selection) {
        const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
        if (object == nullptr)
            continue;
        switch (classOf(*object)) {
        case CLASS_OWN:
            ++counts->selectedOwn;
            // Infantry is tested first, so an object of both kinds counts as infantry only.
            if (object->hasKindOf(infantry))
                ++counts->selectedOwnInfantry;
            else if (object->hasKindOf(structure))
                ++counts->selectedOwnStructures;
            break;
        case CLASS_ENEMY: ++counts->selectedEnemies; break;
        case CLASS_NEUTRAL: ++counts->selectedNeutrals; break;
        case CLASS_ALLY: ++counts->selectedAllies; break;
        }
    }

    // Each pointer keeps the last candidate of its class. It is used only when that class counts
    // exactly 1, where the last is also the sole one.
    Drawable* enemy = nullptr;
    Drawable* own = nullptr;
    Drawable* ally = nullptr;
    Drawable* neutral = nullptr;
    const Player* local = selectionLocalPlayer();
    for (Drawable* drawable : *candidates) {
        const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
        if (object == nullptr)
            continue;
        // Counted besides the class below: one neutral building that can be garrisoned raises both
        // candidateGarrisonable and candidateNeutrals.
        if (TheActionManager != nullptr && local != nullptr &&
            TheActionManager->canGarrisonForPlayer(local, object, CMD_FROM_PLAYER))
            ++counts->candidateGarrisonable;
        switch (classOf(*object)) {
        case CLASS_OWN:
            ++counts->candidateOwn;
            if (object->hasKindOf(structure))
                ++counts->candidateOwnStructures;
            own = drawable;
            break;
        case CLASS_ENEMY:
            ++counts->candidateEnemies;
            enemy = drawable;
            break;
        case CLASS_NEUTRAL:
            ++counts->candidateNeutrals;
            neutral = drawable;
            break;
        case CLASS_ALLY:
            ++counts->candidateAllies;
            ally = drawable;
            break;
        }
    }

    // A single selected object that is not the player's own rules out an order for the whole
    // selection.
    if (counts->selectedEnemies > 0 || counts->selectedNeutrals > 0 || counts->selectedAllies > 0)
        return false;
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->useAlternateMouse)
        return false;
    if (counts->selectedOwn == 0)
        return false;
    // From here the first class present decides: enemies, own, allies, garrison, neutrals. One
    // enemy under a click is put to the translator; three enemies give true for a click and false
    // otherwise.
    if (counts->candidateEnemies > 0)
        return counts->candidateEnemies == 1 && isClick ? evaluatesToCommand(enemy) : isClick;
    if (counts->candidateOwn > 0) {
        const bool preferSelection = TheInGameUI != nullptr && TheInGameUI->isInPreferSelectionMode();
        return counts->candidateOwn == 1 && isClick && !preferSelection && evaluatesToCommand(own);
    }
    if (counts->candidateAllies > 0)
        return counts->candidateAllies == 1 && isClick && evaluatesToCommand(ally);
    // Reached only without enemy, own or allied candidates. With two own infantry selected and one
    // garrisonable building as candidate, the answer is true even when isClick is false, and the
    // translator is not asked.
    if (counts->selectedOwnInfantry > 0 && counts->candidateGarrisonable == 1)
        return true;
    if (counts->candidateNeutrals > 0)
        return counts->candidateNeutrals == 1 && isClick && evaluatesToCommand(neutral);
    // No candidate had an object, as on bare ground: with own objects selected, a click is an
    // order and anything else is not.
    return isClick;
}
