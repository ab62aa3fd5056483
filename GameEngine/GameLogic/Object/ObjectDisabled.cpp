// Disabled states of an object: each state runs until its frame or until cleared; the edges from
// and to "not disabled at all" tell the modules.

#include "GameEngine/GameLogic/Object/Object.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <stdexcept>

namespace {

bool isValidType(DisabledType type)
{
    return type >= DISABLED_DEFAULT && type < DISABLED_COUNT;
}

DisabledMaskType bitOf(DisabledType type)
{
    return DisabledMaskType{1} << type;
}

uint32_t currentFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

} // namespace

bool Object::isDisabledByType(DisabledType type) const
{
    if (!isValidType(type))
        throw std::out_of_range("disabled type out of range");
    return (m_disabledMask & bitOf(type)) != 0;
}

uint32_t Object::getDisabledUntil(DisabledType type) const
{
    return isValidType(type) ? m_disabledUntil[type] : 0;
}

void Object::setDisabledUntil(DisabledType type, uint32_t frame)
{
    if (!isValidType(type))
        return;
    const DisabledMaskType oldMask = m_disabledMask;
    if (m_disabledUntil[type] != frame) {
        m_disabledUntil[type] = frame;
        if (currentFrame() < frame)
            m_disabledMask |= bitOf(type);
        else
            m_disabledMask &= ~bitOf(type);
    }
    if (oldMask == 0 && m_disabledMask != 0)
        onDisabledEdge(true);
}

bool Object::clearDisabled(DisabledType type)
{
    if (!isValidType(type) || (m_disabledMask & bitOf(type)) == 0)
        return false;
    m_disabledUntil[type] = 0;
    m_disabledMask &= ~bitOf(type);
    checkDisabledStatus();
    if (m_disabledMask == 0)
        onDisabledEdge(false);
    return true;
}

void Object::checkDisabledStatus()
{
    const uint32_t now = currentFrame();
    for (int32_t i = 0; i < DISABLED_COUNT; ++i) {
        const auto type = static_cast<DisabledType>(i);
        if ((m_disabledMask & bitOf(type)) != 0 && now >= m_disabledUntil[type])
            clearDisabled(type);
    }
}

void Object::onDisabledEdge(bool becomingDisabled)
{
    for (BehaviorModule* module : m_modules)
        module->onDisabledEdge(becomingDisabled);
}
