#pragma once
// RayEffectSystem ("TheRayEffects"): for each ray-effect drawable, the start and end of its beam,
// so that its draw module can stretch the model between them. A fixed table of 128 entries; a free
// entry has no drawable; a full table drops new rays. Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/Coord.h"

#include <array>

class Drawable;

struct RayEffectData {
    Drawable* drawable = nullptr;
    Coord3D startLoc{};
    Coord3D endLoc{};
};

class RayEffectSystem : public SubsystemInterface {
public:
    static constexpr int MAX_RAY_EFFECTS = 128;

    RayEffectSystem() { init(); }

    // Clears every entry.
    void init() override;
    void reset() override { init(); }

    // Fills the first free entry; nothing when an argument is null or every entry is in use.
    void addRayEffect(Drawable* drawable, const Coord3D* start, const Coord3D* end);
    // Clears the first entry of the drawable; nothing for null.
    void deleteRayEffect(Drawable* drawable);
    // The first entry of the drawable, or null.
    const RayEffectData* findEntry(const Drawable* drawable) const;
    int usedEntries() const;

private:
    std::array<RayEffectData, MAX_RAY_EFFECTS> m_effects{};
};
