#pragma once
// Y3DModelDrawBoneSource: the program's bone source (TheBoneSource) over the model draw data of the
// object types. It answers from a type's first model draw (Y3DModelDrawModuleData), never through a
// drawable, so every process answers alike, headless ones included. The first question about a type
// resolves the bones of every condition state and transition of that draw in definition order, with
// the models made through the asset manager; that happens only while the logic runs its frame or a
// saved game loads (the logic asks from there), so the module data's checksum is the same on every
// peer. Outside those times a type whose bones are not resolved yet answers nothing.
//
// The state asked about is the draw's best state for the model conditions (findBestState).
//
// Logic thread (or the main thread while it waits), like the asset manager.

#include "GameEngine/Common/Thing/BoneSource.h"

struct ModelConditionState;
class Y3DModelDrawModuleData;

class Y3DModelDrawBoneSource : public BoneSource {
public:
    bool findBone(const ThingTemplate& thing, const ModelConditionFlags& state, const AsciiString& boneName,
                  Matrix3D& transform) const override;
    int32_t getBarrelCount(const ThingTemplate& thing, const ModelConditionFlags& state,
                           int32_t weaponSlot) const override;
    bool findLaunchBone(const ThingTemplate& thing, const ModelConditionFlags& state, int32_t weaponSlot,
                        int32_t barrel, Matrix3D& transform) const override;
    bool getTurretRestAngles(const ThingTemplate& thing, const ModelConditionFlags& state, int32_t turret, float& angle,
                             float& pitch) const override;

    // The type's first model draw data, or null.
    static const Y3DModelDrawModuleData* modelDrawDataOf(const ThingTemplate& thing);

private:
    // The resolved state for the conditions, or null (no model draw, or not resolved yet).
    static const ModelConditionState* resolvedState(const ThingTemplate& thing, const ModelConditionFlags& state);
};
