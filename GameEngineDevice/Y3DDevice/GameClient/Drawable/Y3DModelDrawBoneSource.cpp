/*
 * Answers bone, barrel and turret questions about an object type straight from its model draw
 * data, without a drawable. Each query goes through resolvedState, which takes the type's first
 * model draw, asks it to resolve the bones of its states, picks the best state for the conditions
 * and hands it back only if its bones are loaded. The query then checks its own name or index and
 * copies the answer out. When a query returns false, its output arguments are left untouched.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawBoneSource.h"

#include "GameEngine/Common/Thing/ModuleInfo.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawModuleData.h"

const Y3DModelDrawModuleData* Y3DModelDrawBoneSource::modelDrawDataOf(const ThingTemplate& thing)
{
    for (const ModuleInfo::Entry& entry : thing.getDrawModuleInfo().entries())
        if (entry.data != nullptr)
            if (const Y3DModelDrawModuleData* data = entry.data->getAsModelDrawModuleData())
                return data;
    return nullptr;
}

const ModelConditionState* Y3DModelDrawBoneSource::resolvedState(const ThingTemplate& thing,
                                                                 const ModelConditionFlags& state)
{
    const Y3DModelDrawModuleData* data = modelDrawDataOf(thing);
    if (data == nullptr)
        return nullptr;
    // This does nothing outside bone resolution time, and states already resolved skip the work,
    // so repeating it on each query loads no model again. The flag test below turns a state that
    // is still unresolved into null.
    data->resolveAllStates(1.0f);
    const ModelConditionState* best = data->findBestState(state);
    if (best == nullptr || (best->validationFlags & MODEL_STATE_PRISTINE_BONES) == 0)
        return nullptr;
    return best;
}

bool Y3DModelDrawBoneSource::findBone(const ThingTemplate& thing, const ModelConditionFlags& state,
                                      const AsciiString& boneName, Matrix3D& transform) const
{
    const ModelConditionState* resolved = resolvedState(thing, state);
    if (resolved == nullptr || boneName.isEmpty())
        return false;
    // The pristine bone map is keyed by lower-cased names, so the query name is lowered the same
    // way.
    AsciiString name = boneName;
    name.toLower();
    const ModelConditionState::PristineBone* bone = resolved->findPristineBone(TheNameKeyGenerator->nameToKey(name));
    if (bone == nullptr)
        return false;
    transform = bone->transform;
    return true;
}

int32_t Y3DModelDrawBoneSource::getBarrelCount(const ThingTemplate& thing, const ModelConditionFlags& state,
                                               int32_t weaponSlot) const
{
    const ModelConditionState* resolved = resolvedState(thing, state);
    if (resolved == nullptr || weaponSlot < 0 || weaponSlot >= MODEL_DRAW_WEAPON_SLOTS)
        return 0;
    // Zero also stands for an unresolved type or a slot out of range, so it does not prove that
    // the slot has no weapon bones.
    return static_cast<int32_t>(resolved->weaponBarrels[static_cast<std::size_t>(weaponSlot)].size());
}

bool Y3DModelDrawBoneSource::findLaunchBone(const ThingTemplate& thing, const ModelConditionFlags& state,
                                            int32_t weaponSlot, int32_t barrel, Matrix3D& transform) const
{
    const ModelConditionState* resolved = resolvedState(thing, state);
    if (resolved == nullptr || weaponSlot < 0 || weaponSlot >= MODEL_DRAW_WEAPON_SLOTS)
        return false;
    const auto& barrels = resolved->weaponBarrels[static_cast<std::size_t>(weaponSlot)];
    if (barrel < 0 || barrel >= static_cast<int32_t>(barrels.size()))
        return false;
    // Barrel 0 is the one built from the bones numbered 01. A barrel without a launch bone holds a
    // default Matrix3D and still answers true.
    transform = barrels[static_cast<std::size_t>(barrel)].launchTransform;
    return true;
}

bool Y3DModelDrawBoneSource::getTurretRestAngles(const ThingTemplate& thing, const ModelConditionFlags& state,
                                                 int32_t turret, float& angle, float& pitch) const
{
    const ModelConditionState* resolved = resolvedState(thing, state);
    if (resolved == nullptr || turret < 0 || turret >= MODEL_DRAW_TURRETS)
        return false;
    const ModelConditionState::Turret& found = resolved->turrets[static_cast<std::size_t>(turret)];
    // The angles come from the definition, in radians, so the turret must have a bone name but the
    // model need not contain that bone.
    if (found.turretNameKey == NAMEKEY_INVALID)
        return false;
    angle = found.artAngle;
    pitch = found.artPitch;
    return true;
}
