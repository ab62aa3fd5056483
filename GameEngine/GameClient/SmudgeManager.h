#pragma once
// Heat-haze smudges: small screen-space patches that show a displaced piece of the frame already
// drawn. The particle renderer collects one frame's smudges in a SmudgeSet of the manager; the
// device layer (Y3DSmudgeManager) draws the used sets, then `reset` hands sets and smudges back to
// the free lists, so a steady frame allocates nothing.
//
// Recycling: free sets are reused first in first out, free smudges (one list shared by every set)
// last in first out. A smudge new from the "Smudge" pool is zero-filled; a recycled one keeps the
// values of its previous use, so the caller sets every field it needs. Blocks go back to the pools
// "Smudge" and "SmudgeSet" only when the manager is destroyed.
//
// Main thread.

#include "BaseLib/DLList.h"
#include "BaseLib/Vector2.h"
#include "BaseLib/Vector3.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"

#include <cstdint>

class Smudge : public MemoryPoolObject, public DLNodeClass<Smudge> {
    MEMORY_POOL_GLUE_WITH_NAME(Smudge, "Smudge")

public:
    // The corners (0 .. 3) and the centre (4) of the drawn sprite, in view space, with the texture
    // coordinate each samples. Written by the device layer when it draws.
    struct Vertex {
        Vector3 position;
        Vector2 uv;
    };

    Smudge() = default;
    // Leaves whatever list holds it (the node's destructor).
    ~Smudge() override = default;

    Vector3 position;  // world
    Vector2 offset;    // jitter of the centre's lookup: x in -0.06 .. 0.06, y in -0.03 .. 0.03
    float size = 0.0f; // world units
    float opacity = 0.0f;
    Vertex vertices[5];
};

class SmudgeSet : public MemoryPoolObject, public DLNodeClass<SmudgeSet> {
    MEMORY_POOL_GLUE_WITH_NAME(SmudgeSet, "SmudgeSet")

public:
    SmudgeSet() = default;
    // Returns its smudges to the free smudges first.
    ~SmudgeSet() override;

    // The first free smudge (unlinked from the free list), else a zero-filled one from the pool;
    // appended to this set.
    Smudge* addSmudge();
    // Every smudge of the set, first to last, goes to the front of the free smudges.
    void returnSmudges();
    DLListClass<Smudge>& smudges() { return m_smudges; }
    const DLListClass<Smudge>& smudges() const { return m_smudges; }

private:
    DLListClass<Smudge> m_smudges;
};

class SmudgeManager {
public:
    enum HardwareSupport : int32_t { SUPPORT_UNTESTED = 0, SUPPORT_NONE = 1, SUPPORT_PRESENT = 2 };

    SmudgeManager() = default;
    // As reset, then deletes every free set and every free smudge.
    virtual ~SmudgeManager();
    SmudgeManager(const SmudgeManager&) = delete;
    SmudgeManager& operator=(const SmudgeManager&) = delete;

    virtual void init() {}
    // Every used set, first to last, returns its smudges and goes to the end of the free sets.
    virtual void reset();
    virtual void releaseResources() {}
    virtual void reAcquireResources() {}

    // The first free set (unlinked), else a new empty one; appended to the used sets.
    SmudgeSet* addSmudgeSet();

    int32_t getHardwareSupport() const { return m_hardwareSupport; }
    int32_t getSmudgeCountLastFrame() const { return m_smudgeCountLastFrame; }
    void setSmudgeCountLastFrame(int32_t count) { m_smudgeCountLastFrame = count; }
    DLListClass<SmudgeSet>& usedSets() { return m_usedSets; }
    const DLListClass<SmudgeSet>& freeSets() const { return m_freeSets; }

    // The free smudges every set shares.
    static DLListClass<Smudge>& freeSmudges();

protected:
    int32_t m_hardwareSupport = SUPPORT_UNTESTED;
    DLListClass<SmudgeSet> m_usedSets;
    DLListClass<SmudgeSet> m_freeSets;
    int32_t m_smudgeCountLastFrame = 0;
};
