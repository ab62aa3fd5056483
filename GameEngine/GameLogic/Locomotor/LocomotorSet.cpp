/*
 * Builds, searches, saves and frees the locomotors an object owns, and picks the one that is
 * current. chooseLocomotorSet empties the set, refills it from a template list and hands over to
 * chooseCurrentLocomotor, which looks for a match with findBySurfaces. The current locomotor is a
 * plain pointer into the set, so it must be dropped before the set is cleared. Saves refer to
 * locomotors by template name, and loading turns those names back into pointers.
 */
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "GameEngine/Settings/Xfer.h"

LocomotorSet::~LocomotorSet()
{
    clear();
}

void LocomotorSet::addLocomotor(const LocomotorTemplate* locomotorTemplate)
{
    if (locomotorTemplate == nullptr)
        return;
    // Each construction draws logic random numbers, so the number and order of calls must be the
    // same on every peer.
    auto* locomotor = new Locomotor(locomotorTemplate);
    m_locomotors.push_back(locomotor);
    const LocomotorTemplateValues& v = locomotorTemplate->resolved()->values();
    m_validSurfaces |= v.surfaces;
    // One downhill-only template marks the whole set; adding others later does not reset it.
    if (v.downhillOnly)
        m_downhillOnly = true;
}

void LocomotorSet::clear()
{
    for (Locomotor* locomotor : m_locomotors)
        delete locomotor;
    m_locomotors.clear();
    m_validSurfaces = 0;
    m_downhillOnly = false;
}

// The order of adding is the priority order. A mask of 0 matches nothing and gives null.
Locomotor* LocomotorSet::findBySurfaces(LocomotorSurfaceTypeMask surfaces) const
{
    for (Locomotor* locomotor : m_locomotors)
        if ((locomotor->getLegalSurfaces() & surfaces) != 0)
            return locomotor;
    return nullptr;
}

void LocomotorSet::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    uint16_t count = static_cast<uint16_t>(m_locomotors.size());
    xfer.xferUnsignedShort(count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // The loop below only appends, so loading over existing entries would mix old and new
        // locomotors.
        if (!m_locomotors.empty())
            throw XFER_STATUS_LIST_NOT_EMPTY;
        for (uint16_t index = 0; index < count; ++index) {
            AsciiString name;
            xfer.xferAsciiString(name);
            const NameKeyType key =
                name.isEmpty() || TheNameKeyGenerator == nullptr ? 0 : TheNameKeyGenerator->nameToKey(name);
            const LocomotorTemplate* found =
                TheLocomotorStore != nullptr ? TheLocomotorStore->findTemplate(key) : nullptr;
            if (found == nullptr)
                throw XFER_STATUS_UNKNOWN_NAME;
            // Built directly and not through addLocomotor, so the surface mask and downhill flag
            // are not gathered here; they are read from the save after the loop.
            auto* locomotor = new Locomotor(found);
            m_locomotors.push_back(locomotor); // owned before it reads, so a failed read frees it
            xfer.xferSnapshot(locomotor);
        }
    } else {
        for (Locomotor* locomotor : m_locomotors) {
            AsciiString name = locomotor->getTemplateName();
            xfer.xferAsciiString(name);
            xfer.xferSnapshot(locomotor);
        }
    }
    xfer.xferUnsignedInt(m_validSurfaces);
    xfer.xferBool(m_downhillOnly);
}

void LocomotorSet::xferCurrentLocomotor(Xfer& xfer, Locomotor*& current)
{
    xfer.xferSnapshot(this);
    // A null current is saved as an empty name. When loading, this first value is overwritten by
    // the saved one.
    AsciiString name = current != nullptr ? current->getTemplateName() : AsciiString();
    xfer.xferAsciiString(name);
    if (xfer.mode() != XFER_MODE_LOAD)
        return;
    current = nullptr;
    if (name.isEmpty())
        return;
    for (Locomotor* locomotor : m_locomotors) {
        if (locomotor->getTemplateName() == name) {
            current = locomotor;
            return;
        }
    }
    throw XFER_STATUS_UNKNOWN_NAME;
}

bool chooseLocomotorSet(LocomotorChoice& choice, const LocomotorTemplateLists& lists, LocomotorSetType type,
                        LocomotorSurfaceTypeMask cellSurfaces)
{
    // Only the normal type is redirected. If the upgraded list is empty, the call returns false
    // without falling back to the normal list.
    if (type == LOCOMOTORSET_NORMAL && choice.upgraded)
        type = LOCOMOTORSET_NORMAL_UPGRADED;
    if (type < 0 || type >= LOCOMOTORSET_COUNT || lists.lists[type].empty())
        return false;
    // Remember the template, not the locomotor: the clear below deletes the locomotor, while the
    // template pointer still identifies the same kind in the rebuilt set.
    const LocomotorTemplate* previousTemplate = choice.current != nullptr ? choice.current->getTemplate() : nullptr;
    choice.current = nullptr; // the set is about to delete it
    choice.set.clear();
    for (const LocomotorTemplate* locomotorTemplate : lists.lists[type])
        choice.set.addLocomotor(locomotorTemplate);
    choice.currentType = type;
    chooseCurrentLocomotor(choice, cellSurfaces, previousTemplate);
    return true;
}

void chooseCurrentLocomotor(LocomotorChoice& choice, LocomotorSurfaceTypeMask cellSurfaces,
                            const LocomotorTemplate* previousTemplate)
{
    // After a rebuild this is null, so whatever is chosen counts as a change and loses its flags.
    // Called without a rebuild, a locomotor that stays current keeps them.
    Locomotor* previous = choice.current;
    Locomotor* chosen = choice.set.findBySurfaces(cellSurfaces);
    if (chosen == nullptr && previousTemplate != nullptr) {
        for (std::size_t index = 0; index < choice.set.size() && chosen == nullptr; ++index)
            if (choice.set.getNth(index)->getTemplate() == previousTemplate)
                chosen = choice.set.getNth(index);
    }
    if (chosen == nullptr)
        chosen = choice.set.findBySurfaces(LOCOMOTORSURFACE_GROUND);
    // May be null when neither the cell, the previous template nor GROUND finds a match.
    choice.current = chosen;
    if (chosen != nullptr && chosen != previous)
        chosen->clearFlags(Locomotor::FLAGS_CLEARED_ON_CHANGE);
}
