#pragma once
// BoneSource: the bones of an object type's model as the game logic sees them. For a type and a
// model-condition state it answers the pristine bones (the model posed at its first frame, never by
// the clock) as transforms relative to the object, the weapon launch bones with their barrel counts,
// and the turrets' rest angles. The logic reads bones only through TheBoneSource, so every peer
// answers the same; the model draw data provides the program's source, BoneTable a fixed one.
//
// Logic thread only.

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/ModelCondition.h"

#include <cstdint>
#include <vector>

class ThingTemplate;

class BoneSource {
public:
    virtual ~BoneSource() = default;
    // The named bone (name compared ignoring case); false when the model has no such bone or the
    // source knows no model for the type.
    virtual bool findBone(const ThingTemplate& thing, const ModelConditionFlags& state, const AsciiString& boneName,
                          Matrix3D& transform) const = 0;
    // The launch bones of a weapon slot: how many barrels, and the transform of one (barrel 0 and up).
    virtual int32_t getBarrelCount(const ThingTemplate& thing, const ModelConditionFlags& state,
                                   int32_t weaponSlot) const
    {
        (void)thing;
        (void)state;
        (void)weaponSlot;
        return 0;
    }
    virtual bool findLaunchBone(const ThingTemplate& thing, const ModelConditionFlags& state, int32_t weaponSlot,
                                int32_t barrel, Matrix3D& transform) const
    {
        (void)thing;
        (void)state;
        (void)weaponSlot;
        (void)barrel;
        (void)transform;
        return false;
    }
    // A turret's angle and pitch at rest (radians); false when the model has no such turret.
    virtual bool getTurretRestAngles(const ThingTemplate& thing, const ModelConditionFlags& state, int32_t turret,
                                     float& angle, float& pitch) const
    {
        (void)thing;
        (void)state;
        (void)turret;
        (void)angle;
        (void)pitch;
        return false;
    }
};

// The program's bone source; null: no object has bones.
extern const BoneSource* TheBoneSource;

// A bone source from a table. Each state of a type lists the model conditions it requires; a
// question is answered from the type's state whose required conditions are all set and that
// requires the most of them (the first such state on a tie), as the draw modules choose states.
class BoneTable : public BoneSource {
public:
    struct Bone {
        AsciiString name;
        Matrix3D transform;
    };
    struct LaunchBones {
        int32_t slot = 0;
        std::vector<Matrix3D> barrels;
    };
    struct Turret {
        int32_t turret = 0;
        float angle = 0.0f;
        float pitch = 0.0f;
    };
    struct State {
        AsciiString thingName;
        ModelConditionFlags required;
        std::vector<Bone> bones;
        std::vector<LaunchBones> weapons;
        std::vector<Turret> turrets;
    };

    void addState(State state) { m_states.push_back(std::move(state)); }

    bool findBone(const ThingTemplate& thing, const ModelConditionFlags& state, const AsciiString& boneName,
                  Matrix3D& transform) const override;
    int32_t getBarrelCount(const ThingTemplate& thing, const ModelConditionFlags& state,
                           int32_t weaponSlot) const override;
    bool findLaunchBone(const ThingTemplate& thing, const ModelConditionFlags& state, int32_t weaponSlot,
                        int32_t barrel, Matrix3D& transform) const override;
    bool getTurretRestAngles(const ThingTemplate& thing, const ModelConditionFlags& state, int32_t turret, float& angle,
                             float& pitch) const override;

private:
    // The best-fitting state of the type, or null.
    const State* chooseState(const ThingTemplate& thing, const ModelConditionFlags& state) const;
    const LaunchBones* findLaunchBones(const ThingTemplate& thing, const ModelConditionFlags& state,
                                       int32_t weaponSlot) const;

    std::vector<State> m_states;
};
