/*
 * Records beam ends in slots searched from the front, a null drawable being the only mark of a
 * free slot; adding does not look for an earlier entry of the same drawable, so one added twice
 * needs two deletes.
 */
#include "GameEngine/GameClient/RayEffect.h"

void RayEffectSystem::init()
{
    m_effects.fill(RayEffectData{});
}

void RayEffectSystem::addRayEffect(Drawable* drawable, const Coord3D* start, const Coord3D* end)
{
    if (drawable == nullptr || start == nullptr || end == nullptr)
        return;
    for (RayEffectData& entry : m_effects) {
        if (entry.drawable == nullptr) {
            entry = RayEffectData{drawable, *start, *end};
            return;
        }
    }
}

void RayEffectSystem::deleteRayEffect(Drawable* drawable)
{
    if (drawable == nullptr)
        return;
    for (RayEffectData& entry : m_effects) {
        if (entry.drawable == drawable) {
            entry = RayEffectData{};
            return;
        }
    }
}

const RayEffectData* RayEffectSystem::findEntry(const Drawable* drawable) const
{
    // Null would otherwise match the first free slot and hand back a blank entry as if found.
    if (drawable == nullptr)
        return nullptr;
    for (const RayEffectData& entry : m_effects)
        if (entry.drawable == drawable)
            return &entry;
    return nullptr;
}

int RayEffectSystem::usedEntries() const
{
    int used = 0;
    for (const RayEffectData& entry : m_effects)
        used += entry.drawable != nullptr ? 1 : 0;
    return used;
}
