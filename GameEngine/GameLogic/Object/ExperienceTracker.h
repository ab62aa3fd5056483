#pragma once
// ExperienceTracker (pool "ExperienceTrackerPool"): one object's veterancy: experience points, the
// level they reached (REGULAR 0 .. HEROIC 3), a scalar applied to gained experience, and an optional
// sink, the object to which this one passes its experience (a projectile passes it to its
// launcher). Thresholds come from the owner's type (ExperienceRequired, IsTrainable).
//
// Logic thread only.

#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/Thing/ThingTemplate.h" // VeterancyLevel
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>

class Object;

class ExperienceTracker : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(ExperienceTracker, "ExperienceTrackerPool")

public:
    explicit ExperienceTracker(Object* owner) : m_owner(owner) {}
    ~ExperienceTracker() override = default;
    ExperienceTracker(const ExperienceTracker&) = delete;
    ExperienceTracker& operator=(const ExperienceTracker&) = delete;

    int32_t getVeterancyLevel() const { return m_level; }
    int32_t getCurrentExperience() const { return m_experience; }
    float getExperienceScalar() const { return m_experienceScalar; }
    void setExperienceScalar(float scalar) { m_experienceScalar = scalar; }
    ObjectID getExperienceSink() const { return m_experienceSink; }
    void setExperienceSink(ObjectID sink) { m_experienceSink = sink; }

    // The owner's type is IsTrainable.
    bool isTrainable() const;
    // Trainable, or passing experience on to a sink.
    bool isAcceptingExperiencePoints() const { return isTrainable() || m_experienceSink != INVALID_ID; }

    // Follows the sink chain (each step scales the amount by the tracker it leaves, truncated) to
    // the last tracker whose sink still exists; there, for a trainable owner, the amount (scaled
    // again by that tracker when `applyScalar`) is added and the level recomputed. A chain that
    // comes back to a tracker already visited stops there.
    void addExperience(int32_t amount, bool applyScalar);
    // Sets the experience of the end of the sink chain (no scalars) and recomputes its level.
    void setExperienceAndLevel(int32_t experience, bool provideFeedback);
    // Sets the level and the experience it requires (also for an untrainable owner).
    void setVeterancyLevel(int32_t level, bool provideFeedback);
    // setVeterancyLevel with feedback, only when the level is higher than the current one.
    void setMinVeterancyLevel(int32_t level);
    // Adds the experience that reaches min(level + levels, HEROIC); false when already there.
    bool gainExpForLevel(int32_t levels, bool applyScalar);
    bool canGainExpForLevel(int32_t levels) const;
    // What killing the owner is worth to `killer`: 0 when the killer regards the owner as an ally,
    // else the owner type's ExperienceValue of the owner's level.
    int32_t getExperienceValue(const Object* killer) const;

    // The level `experience` reaches with the owner type's thresholds.
    int32_t levelForExperience(int32_t experience) const;

    // Experience, then level.
    void crc(Xfer& xfer) override;
    // Version 1: level, experience, sink, scalar. A level outside REGULAR..HEROIC is refused
    // (XFER_STATUS_BAD_VALUE).
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    // The tracker the sink chain ends at, scaling `amount` on the way when `amount` is given.
    ExperienceTracker* followSinks(int32_t* amount);
    void changeLevel(int32_t newLevel, bool provideFeedback);

    Object* m_owner;
    int32_t m_level = LEVEL_REGULAR;
    int32_t m_experience = 0;
    ObjectID m_experienceSink = INVALID_ID;
    float m_experienceScalar = 1.0f;
};
