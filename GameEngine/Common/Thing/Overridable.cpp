/*
 * Maintains a chain of definition overrides in which deleting one link takes all later links
 * along.
 */
#include "GameEngine/Common/Thing/Overridable.h"

Overridable::~Overridable()
{
    delete m_nextOverride;
}

void Overridable::appendOverride(Overridable* link)
{
    lastOverride()->m_nextOverride = link;
}

Overridable* Overridable::removeTemporaryOverrides()
{
    // Iterative walk, so a long chain of overrides cannot exhaust the stack.
    if (m_temporary) {
        // The caller must go on with the returned null, as this object no longer exists.
        delete this;
        return nullptr;
    }
    Overridable* link = this;
    while (link->m_nextOverride != nullptr) {
        if (link->m_nextOverride->m_temporary) {
            // Later links go too, even those not marked temporary, so the walk ends here.
            delete link->m_nextOverride;
            link->m_nextOverride = nullptr;
            break;
        }
        link = link->m_nextOverride;
    }
    return this;
}
