/*
 * Reads an object type's model draw definition, finds the bones its models offer and picks the
 * state that suits a set of model conditions. The field tables fill one ModelConditionState per
 * block, starting from a copy of the default state if there is one, and checks around the block
 * reject combinations the later steps do not expect. During bone resolution time, resolveBones
 * poses the state's model at a fixed frame through PristinePose, stores the bones by name key and
 * derives turret bones and weapon barrels from that map. The state's validationFlags record the
 * finished steps so that resolveBones does not repeat them. Saving relies on the same resolved
 * shape.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawModuleData.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/FloatingPoint.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"
#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The position of a name is the slot index into the per-slot weapon arrays, so SECONDARY is 1. The
// null entry ends the table.
const char* const ModelDrawSlotNames[] = {"PRIMARY", "SECONDARY", "TERTIARY", nullptr};
const char* const AnimationModeNames[] = {"MANUAL",         "LOOP",           "ONCE", "LOOP_PINGPONG",
                                          "LOOP_BACKWARDS", "ONCE_BACKWARDS", nullptr};
const char* const AnimationFlagNames[] = {"RANDOMSTART",
                                          "START_FRAME_FIRST",
                                          "START_FRAME_LAST",
                                          "ADJUST_HEIGHT_BY_CONSTRUCTION_PERCENT",
                                          "PRISTINE_BONE_POS_IN_FINAL_FRAME",
                                          "MAINTAIN_FRAME_ACROSS_STATES",
                                          "RESTART_ANIM_WHEN_COMPLETE",
                                          "MAINTAIN_FRAME_ACROSS_STATES2",
                                          "MAINTAIN_FRAME_ACROSS_STATES3",
                                          "MAINTAIN_FRAME_ACROSS_STATES4",
                                          nullptr};
const char* const LODNames[] = {"Low", "Medium", "High", "VeryHigh", "Custom", nullptr};

// Travels as the user data pointer of the state blocks in buildFieldParse and is cast back to an
// integer in parseConditionState. KIND_CONDITION therefore arrives as a null pointer.
enum StateKind : int32_t { KIND_CONDITION = 0, KIND_DEFAULT = 1, KIND_TRANSITION = 2, KIND_ALIAS = 3 };

bool isNone(const AsciiString& text)
{
    return text.compareNoCase("None") == 0;
}

AsciiString lowered(AsciiString text)
{
    text.toLower();
    return text;
}

// Callers lower-case the name first, so spellings that differ only in case share one key.
NameKeyType keyOf(const AsciiString& name)
{
    return TheNameKeyGenerator->nameToKey(name);
}

// Bits 0 to 116 of the set that `mask` does not hold.
ModelConditionFlags masked(const ModelConditionFlags& bits, const ModelConditionFlags& mask)
{
    ModelConditionFlags result = bits;
    result.clearThenSet(mask, ModelConditionFlags());
    return result;
}

int popcount(const ModelConditionFlags& bits)
{
    return std::popcount(bits.words()[0]) + std::popcount(bits.words()[1]);
}

// Bits set in both.
int sharedBits(const ModelConditionFlags& a, const ModelConditionFlags& b)
{
    return std::popcount(a.words()[0] & b.words()[0]) + std::popcount(a.words()[1] & b.words()[1]);
}

bool intersects(const ModelConditionFlags& a, const ModelConditionFlags& b)
{
    return ((a.words()[0] & b.words()[0]) | (a.words()[1] & b.words()[1])) != 0;
}

// The field parsers receive the record being built as an untyped instance pointer;
// parseConditionState passes a ModelConditionState there.
ModelConditionState& stateOf(void* instance)
{
    return *static_cast<ModelConditionState*>(instance);
}

// ---- State field parsers.

void parseModel(INI& ini, void* instance, void*, const void*)
{
    // "None" stays as given until the block ends: a state must name its model, even as "None".
    stateOf(instance).modelName = lowered(ini.nextQuotedString());
}

// Stores the key of a turret or pitch bone and also registers the name as a public bone. The
// registration matters: loadPristineBones looks up only registered names, so without it
// resolveTurretBones would find nothing under this key. "None" or an empty name gives
// NAMEKEY_INVALID, which can also switch off a turret copied from the default state.
void parseBoneNameKey(INI& ini, void* instance, void* store, const void*)
{
    const AsciiString name = lowered(ini.nextQuotedString());
    stateOf(instance).addPublicBone(name);
    FieldStore::field<NameKeyType>(store) = name.isEmpty() || isNone(name) ? NAMEKEY_INVALID : keyOf(name);
}

void parseShowHideSubObject(INI& ini, void* instance, void*, const void* userData)
{
    // The table passes a non-null pointer for HideSubObject and null for ShowSubObject.
    const bool hidden = userData != nullptr;
    std::vector<ModelConditionState::SubObject>& list = stateOf(instance).subObjectStates;
    for (bool first = true;; first = false) {
        const AsciiString name = lowered(ini.nextQuotedString());
        if (name.isEmpty())
            return;
        // "None" clears the list, including entries copied from the default state, but only as the
        // first name on the line. Further along it is taken as an ordinary sub-object name.
        if (first && isNone(name)) {
            list.clear();
            return;
        }
        bool found = false;
        // A name already listed is changed in place, so a state can show what the default state
        // hides without leaving two conflicting entries.
        for (ModelConditionState::SubObject& entry : list)
            if (entry.name.compareNoCase(name.str()) == 0) {
                entry.hidden = hidden;
                found = true;
            }
        if (!found)
            list.push_back({name, hidden});
    }
}

// Writes a lower-cased bone name into one slot of the array the table entry points at, so one
// parser serves all the weapon bone fields. "None" becomes the empty string, which removes a name
// copied from the default state for that slot. addPublicBone ignores the empty name.
void parseWeaponBone(INI& ini, void* instance, void* store, const void*)
{
    const int32_t slot = INI::lookupNameIndex(ini.nextToken(), ModelDrawSlotNames);
    AsciiString name = lowered(ini.nextQuotedString());
    if (isNone(name))
        name = AsciiString();
    FieldStore::field<std::array<AsciiString, MODEL_DRAW_WEAPON_SLOTS>>(store)[slot] = name;
    stateOf(instance).addPublicBone(name);
}

void parseAnimation(INI& ini, void* instance, void*, const void* userData)
{
    ModelConditionState& state = stateOf(instance);
    const bool idle = userData != nullptr;
    const AsciiString name = lowered(ini.nextQuotedString());
    float distance = 0.0f;
    int32_t repeats = 1;
    // Distance and repeat count are both optional, but the count can only follow a distance. A
    // count of zero or less becomes 1.
    if (const char* token = ini.nextTokenOrNull()) {
        distance = INI::scanRealToken(token);
        if (const char* count = ini.nextTokenOrNull())
            repeats = std::max(1, INI::scanIntToken(count));
    }
    // The count weights the animation's share of the random choice; a count from the data that
    // would make the list huge is a definition error.
    constexpr int32_t MaxAnimationRepeats = 256;
    if (repeats > MaxAnimationRepeats)
        throw ERROR_BAD_INI;
    // The list still holds the default state's animations, so the first animation line of this
    // block replaces them. Clearing the inherited mark makes later lines in the same block append
    // instead. The normal and idle marks go too, otherwise an idle default followed by a normal
    // animation here would look like a forbidden mix.
    if ((state.animationListFlags & ModelConditionState::ANIMS_INHERITED) != 0) {
        state.animations.clear();
        state.animationListFlags &= ~(ModelConditionState::ANIMS_INHERITED | ModelConditionState::ANIMS_NORMAL |
                                      ModelConditionState::ANIMS_IDLE);
    }
    state.animationListFlags |= idle ? ModelConditionState::ANIMS_IDLE : ModelConditionState::ANIMS_NORMAL;
    // This comes after the inherited list is dropped, so "None" leaves the state with no animation
    // rather than the default's.
    if (name.isEmpty() || isNone(name))
        return;
    // Repeats are stored as separate entries: a count of 3 beside another animation with a count
    // of 1 fills three of four entries.
    for (int32_t i = 0; i < repeats; ++i)
        state.animations.push_back({name, distance, -1.0f, idle});
}

// Lower-cases the key as the TransitionState header does, so the two match whatever case the
// definition uses.
void parseNameKey(INI& ini, void*, void* store, const void*)
{
    FieldStore::field<NameKeyType>(store) = keyOf(lowered(AsciiString(ini.nextToken())));
}

// Each line adds an entry to the list, on top of those copied from the default state. The template
// parser writes into the local entry through its store pointer, so the entry is pushed once both
// parts are read.
void parseParticleSysBone(INI& ini, void* instance, void*, const void*)
{
    ModelConditionState::ParticleSysBone bone;
    bone.boneName = lowered(ini.nextQuotedString());
    INI::parseParticleSystemTemplate(ini, instance, &bone.particleSystem, nullptr);
    stateOf(instance).particleSysBones.push_back(bone);
}

void parseSpeedFactorRange(INI& ini, void* instance, void*, const void*)
{
    ModelConditionState& state = stateOf(instance);
    state.animationSpeedFactorMin = INI::scanRealToken(ini.nextToken());
    state.animationSpeedFactorMax = INI::scanRealToken(ini.nextToken());
}

// ---- Module field parsers.

void parseLowerCasedString(INI& ini, void*, void* store, const void*)
{
    FieldStore::field<AsciiString>(store) = lowered(ini.nextQuotedString());
}

// Stores the position in LODNames, so "High" gives 2.
void parseMinLOD(INI& ini, void*, void* store, const void*)
{
    FieldStore::field<int32_t>(store) = INI::lookupNameIndex(ini.nextToken(), LODNames);
}

void parseConditionBitsField(INI& ini, void*, void* store, const void*)
{
    FieldStore::field<ModelConditionFlags>(store) = parseModelConditionBits(ini);
}

// Writes the diagonal only; the other elements stay as the Matrix3D constructor leaves them.
Matrix3D uniformScale(float scale)
{
    Matrix3D matrix;
    matrix.Row[0].X = scale;
    matrix.Row[1].Y = scale;
    matrix.Row[2].Z = scale;
    return matrix;
}

// Appends the number with at least two digits: "barrel" and 1 give "barrel01", and 12 gives
// "barrel12". A result too long for the buffer is cut off by snprintf.
AsciiString numbered(const AsciiString& name, int32_t number)
{
    char text[AsciiString::MAX_FORMAT_LENGTH + 1];
    std::snprintf(text, sizeof text, "%s%02d", name.str(), number);
    return AsciiString(text);
}

// The pose of one render object the bones are read from: every bone's transform under a uniform
// scale, evaluated at a fixed frame (no clock, no LOD).
class PristinePose {
public:
    // Evaluates every bone once, up front, so that later lookups only index into m_bones. It keeps
    // a reference to the render object without owning it, so the object must outlive the pose.
    PristinePose(RenderObjClass& object, const ModelConditionState& state, float scale) : m_object(object)
    {
        HAnimClass* own = nullptr; // the state's first animation, with a reference
        if (!state.animations.empty() && TheAssetManager != nullptr)
            own = TheAssetManager->Get_HAnim(state.animations.front().name.str());
        auto* animatable = dynamic_cast<Animatable3DObjClass*>(&object);
        HAnimClass* animation = own;
        // Without an animation of its own the state is posed with the one the object already
        // carries. Peek_Animation adds no reference, which is why only `own` is released below.
        if (animation == nullptr && animatable != nullptr)
            animation = animatable->Peek_Animation();
        float frame = 0.0f;
        // The pose is taken at frame 0 unless the flag asks for the last one: an animation of 30
        // frames is then read at frame 29.
        if (animation != nullptr && (state.animationFlags & MODEL_ANIMFLAG_PRISTINE_BONE_POS_IN_FINAL_FRAME) != 0)
            frame = static_cast<float>(animation->Get_Num_Frames() - 1);
        std::vector<Matrix3D> objectSpace;
        if (animatable != nullptr)
            animatable->Evaluate_Bones_At_Frame(animation, frame, objectSpace);
        // The scale stands on the left, so it also stretches bone positions: with a scale of 1.5 a
        // bone at X = 2 ends up at X = 3.
        const Matrix3D scaled = uniformScale(scale);
        for (const Matrix3D& bone : objectSpace)
            m_bones.push_back(scaled * bone);
        // An object that yields no bones still gets one entry, the bare scale, so sub-objects can
        // be placed at index 0.
        if (m_bones.empty())
            m_bones.push_back(scaled);
        // The animation is needed until the bones are evaluated, so its reference is given back
        // only here.
        if (own != nullptr)
            own->Release_Ref();
    }

    // Adds the bone with the plain name and those numbered 01, 02 and so on up to the first gap:
    // with "gun01", "gun02" and "gun04" in the model, "gun" yields the first two. Sub-objects are
    // tried by the same scheme only when no bone matched at all. Keys come from the name as
    // passed, so callers give it in lower case.
    void findBones(const AsciiString& name, std::map<NameKeyType, ModelConditionState::PristineBone>& map)
    {
        if (name.isEmpty() || isNone(name))
            return;
        bool found = addBone(name, map);
        for (int32_t n = 1; n <= 99 && addBone(numbered(name, n), map); ++n)
            found = true;
        if (found)
            return;
        addSubObject(name, map);
        for (int32_t n = 1; n <= 99 && addSubObject(numbered(name, n), map); ++n) {
        }
    }

private:
    bool addBone(const AsciiString& name, std::map<NameKeyType, ModelConditionState::PristineBone>& map)
    {
        const int32_t index = m_object.Get_Bone_Index(name.str());
        // Index 0 counts as not found here. The turret and barrel fields likewise use 0 for "no
        // bone".
        if (index <= 0 || index >= static_cast<int32_t>(m_bones.size()))
            return false;
        map[keyOf(name)] = {m_bones[static_cast<std::size_t>(index)], index};
        return true;
    }

    bool addSubObject(const AsciiString& name, std::map<NameKeyType, ModelConditionState::PristineBone>& map)
    {
        RenderObjClass* sub = m_object.Find_Sub_Object(name.str());
        if (sub == nullptr)
            return false;
        int32_t bone = m_object.Get_Sub_Object_Bone_Index(sub);
        // Find_Sub_Object handed out a reference, so it is released as soon as the bone index is
        // known.
        sub->Release_Ref();
        // A sub-object whose bone index falls outside the pose is still recorded, placed at bone
        // 0.
        if (bone < 0 || bone >= static_cast<int32_t>(m_bones.size()))
            bone = 0;
        map[keyOf(name)] = {m_bones[static_cast<std::size_t>(bone)], bone};
        return true;
    }

    RenderObjClass& m_object;
    std::vector<Matrix3D> m_bones;
};

} // namespace

// Gate for everything that loads or derives bones. Other calls leave the states unresolved, so
// display code that runs earlier on one machine cannot change the module data there.
bool isBoneResolutionTime()
{
    return TheGameLogic != nullptr && (TheGameLogic->isInUpdate() || TheGameLogic->isLoadingGame());
}

// Reads the rest of the line as a set of model conditions. An empty line and "NONE" both give the
// empty set. An unknown name is reported as an error with its token, sign included.
ModelConditionFlags parseModelConditionBits(INI& ini)
{
    ModelConditionFlags bits;
    bool sawName = false;
    bool sawChange = false;
    for (bool first = true;; first = false) {
        const char* token = ini.nextTokenOrNull();
        if (token == nullptr)
            return bits;
        // Returns without reading on, so tokens after a leading "NONE" are not looked at here.
        if (strcasecmp(token, "NONE") == 0) {
            if (!first)
                ini.failAtLine("\"NONE\" may only stand first among the model conditions");
            return ModelConditionFlags();
        }
        const bool change = token[0] == '+' || token[0] == '-';
        // The first token settles the style: "NIGHT +SNOW" and "+NIGHT SNOW" are both errors,
        // while "NIGHT SNOW" and "+NIGHT +SNOW" give the same set.
        if (change ? sawName : sawChange)
            ini.failAtLine("model conditions are either plain names or '+'/'-' changes, not both");
        (change ? sawChange : sawName) = true;
        const int bit = ModelConditionFlags::bitOf(change ? token + 1 : token);
        if (bit == MODELCONDITION_INVALID)
            ini.failAtLine((std::string("unknown model condition '") + token + "'").c_str());
        bits.set(bit, token[0] != '-');
    }
}

// ---- ModelConditionState.

void ModelConditionState::addPublicBone(const AsciiString& name)
{
    const AsciiString bone = lowered(name);
    if (bone.isEmpty() || isNone(bone))
        return;
    // Names are kept once each, in order of first use. The comparison can be exact because stored
    // names are already lower case.
    for (const AsciiString& known : publicBoneNames)
        if (known == bone)
            return;
    publicBoneNames.push_back(bone);
}

// True when one of the state's keys has exactly this pair of night and snow bits; other conditions
// are ignored. A state with the single key NIGHT matches night without snow but not night with
// snow, and an alias can make one state match several environments.
bool ModelConditionState::matchesEnvironment(bool isNight, bool isSnowing) const
{
    for (const ModelConditionFlags& key : conditionKeys)
        if (key.test(MODELCONDITION_NIGHT) == isNight && key.test(MODELCONDITION_SNOW) == isSnowing)
            return true;
    return false;
}

// The pointer leads into pristineBones and is valid until that map is cleared or the state goes
// away.
const ModelConditionState::PristineBone* ModelConditionState::findPristineBone(NameKeyType key) const
{
    const auto found = pristineBones.find(key);
    return found != pristineBones.end() ? &found->second : nullptr;
}

bool ModelConditionState::pristineBonePosition(NameKeyType key, Coord3D& position) const
{
    // Set before the checks, so a caller that ignores the result reads the origin instead of an
    // old value.
    position = {0.0f, 0.0f, 0.0f};
    if ((validationFlags & MODEL_STATE_PRISTINE_BONES) == 0)
        return false;
    const PristineBone* bone = findPristineBone(key);
    if (bone == nullptr)
        return false;
    const Vector3 t = bone->transform.Get_Translation();
    position = {t.X, t.Y, t.Z};
    return true;
}

// Runs the resolving steps that are still open, in an order that matters: extra names must be
// registered before the bones are loaded, and turrets and barrels read the loaded map. Because
// finished steps are skipped, the scale of the first successful call stays in the stored
// transforms. With a null renderObject the state's own model is created for the purpose.
void ModelConditionState::resolveBones(RenderObjClass* renderObject, float scale,
                                       const std::vector<AsciiString>& extraPublicBones)
{
    // Nothing is flagged as done here, so a later call at a proper time still resolves the state.
    if (!isBoneResolutionTime()) {
        if ((validationFlags & MODEL_STATE_PRISTINE_BONES) == 0)
            pristineBones.clear();
        return;
    }
    // Has its own flag because the names stay registered once added; the list need not be walked
    // again.
    if ((validationFlags & MODEL_STATE_EXTRA_BONES) == 0) {
        for (const AsciiString& name : extraPublicBones)
            addPublicBone(name);
        validationFlags |= MODEL_STATE_EXTRA_BONES;
    }
    if ((validationFlags & MODEL_STATE_PRISTINE_BONES) == 0)
        loadPristineBones(renderObject, scale);
    if ((validationFlags & MODEL_STATE_TURRETS) == 0)
        resolveTurretBones();
    if ((validationFlags & MODEL_STATE_BARRELS) == 0)
        resolveWeaponBarrels();
}

// Fills the map from a given render object, or from one made from the model name and released
// again at the end.
void ModelConditionState::loadPristineBones(RenderObjClass* renderObject, float scale)
{
    if (!isBoneResolutionTime()) {
        pristineBones.clear();
        return;
    }
    // Bone transforms come from float arithmetic, so the floating-point state is reset first to
    // keep results independent of what ran before.
    resetFloatingPointState();
    pristineBones.clear();
    // Set before the model is created: a state without a model, or whose model cannot be made,
    // counts as resolved with an empty map and is not tried again by resolveBones.
    validationFlags |= MODEL_STATE_PRISTINE_BONES;

    RenderObjClass* made = nullptr;
    if (renderObject == nullptr) {
        if (modelName.isEmpty() || TheAssetManager == nullptr)
            return;
        made = TheAssetManager->Create_Render_Obj(modelName.str());
        if (made == nullptr)
            return;
        renderObject = made;
    }
    PristinePose pose(*renderObject, *this, scale);
    // Standard names from the global data come first, then the state's own. A name in both lists
    // is looked up twice and lands on the same key.
    if (TheWritableGlobalData != nullptr)
        for (const AsciiString& name : TheWritableGlobalData->standardPublicBones)
            pose.findBones(lowered(name), pristineBones);
    for (const AsciiString& name : publicBoneNames)
        pose.findBones(name, pristineBones);
    if (made != nullptr)
        made->Release_Ref();
}

// Turns the turret and pitch name keys into bone indexes of the loaded map. 0 means no bone, which
// covers an unnamed turret, a name the model lacks and a state without a model.
void ModelConditionState::resolveTurretBones()
{
    const bool loaded = (validationFlags & MODEL_STATE_PRISTINE_BONES) != 0;
    for (Turret& turret : turrets) {
        turret.turretBone = 0;
        turret.pitchBone = 0;
        if (modelName.isEmpty() || !loaded)
            continue;
        if (const PristineBone* bone =
                turret.turretNameKey != NAMEKEY_INVALID ? findPristineBone(turret.turretNameKey) : nullptr)
            turret.turretBone = bone->boneIndex;
        if (const PristineBone* bone =
                turret.pitchNameKey != NAMEKEY_INVALID ? findPristineBone(turret.pitchNameKey) : nullptr)
            turret.pitchBone = bone->boneIndex;
    }
    // Outside resolution time the indexes are refreshed but the step stays open, so it runs again
    // later.
    if (isBoneResolutionTime())
        validationFlags |= MODEL_STATE_TURRETS;
}

// Builds the barrel list of each weapon slot from the loaded bones. Numbered bones decide the
// count: recoil bones 01 and 02 give two barrels. Only without any numbered match are the plain
// names tried, giving at most one barrel.
void ModelConditionState::resolveWeaponBarrels()
{
    const auto boneIndex = [this](const AsciiString& name, bool* found) {
        const PristineBone* bone = name.isEmpty() ? nullptr : findPristineBone(keyOf(name));
        if (found != nullptr)
            *found = bone != nullptr;
        return bone != nullptr ? bone->boneIndex : 0;
    };
    for (int32_t slot = 0; slot < MODEL_DRAW_WEAPON_SLOTS; ++slot) {
        std::vector<Barrel>& barrels = weaponBarrels[static_cast<std::size_t>(slot)];
        barrels.clear();
        weaponHasRecoil[static_cast<std::size_t>(slot)] = false;
        const AsciiString& fireFX = weaponFireFXBone[static_cast<std::size_t>(slot)];
        const AsciiString& recoil = weaponRecoilBone[static_cast<std::size_t>(slot)];
        const AsciiString& muzzle = weaponMuzzleFlash[static_cast<std::size_t>(slot)];
        const AsciiString& launch = weaponLaunchBone[static_cast<std::size_t>(slot)];
        // No names for this slot: it keeps the empty barrel list and the cleared recoil mark set
        // above.
        if (fireFX.isEmpty() && recoil.isEmpty() && muzzle.isEmpty() && launch.isEmpty())
            continue;
        // One barrel from the names as given (with `number` 0) or numbered; false when none is found.
        const auto makeBarrel = [&](int32_t number, int32_t previousFireFX, Barrel& barrel) {
            const auto name = [number](const AsciiString& base) {
                return base.isEmpty() || number == 0 ? base : numbered(base, number);
            };
            bool hasRecoil = false;
            bool hasMuzzle = false;
            bool hasFireFX = false;
            barrel.recoilBone = boneIndex(name(recoil), &hasRecoil);
            barrel.muzzleFlashBone = boneIndex(name(muzzle), &hasMuzzle);
            barrel.fireFXBone = boneIndex(name(fireFX), &hasFireFX);
            // A barrel with a muzzle flash but no fire effect bone shares that of the barrel
            // before it. With muzzle flashes 01 and 02 and only one fire effect bone, numbered 01,
            // the second barrel fires from the first one's bone.
            if (!hasFireFX)
                barrel.fireFXBone = hasMuzzle ? previousFireFX : 0;
            const AsciiString launchName = name(launch);
            const PristineBone* launchBone = launchName.isEmpty() ? nullptr : findPristineBone(keyOf(launchName));
            // The whole transform is copied, so launch queries need no further bone lookup.
            barrel.launchTransform = launchBone != nullptr ? launchBone->transform : Matrix3D();
            return hasRecoil || hasMuzzle || hasFireFX || launchBone != nullptr;
        };
        int32_t previousFireFX = 0;
        for (int32_t n = 1; n <= 99; ++n) {
            Barrel barrel;
            // A number counts if any one of the four bones exists; the first number with none of
            // them ends the list, even if higher ones exist.
            if (!makeBarrel(n, previousFireFX, barrel))
                break;
            previousFireFX = barrel.fireFXBone;
            barrels.push_back(barrel);
        }
        if (barrels.empty()) {
            Barrel barrel;
            if (makeBarrel(0, 0, barrel))
                barrels.push_back(barrel);
        }
        // Muzzle flash bones count as well as recoil bones, so a slot with only muzzle flashes is
        // marked too.
        for (const Barrel& barrel : barrels)
            if (barrel.recoilBone != 0 || barrel.muzzleFlashBone != 0)
                weaponHasRecoil[static_cast<std::size_t>(slot)] = true;
    }
    validationFlags |= MODEL_STATE_BARRELS;
}

// Drops show and hide entries whose sub-object the given model does not have. It runs once per
// state, so the first render object passed in decides.
void ModelConditionState::checkSubObjects(const RenderObjClass& renderObject)
{
    if ((validationFlags & MODEL_STATE_SUB_OBJECTS) != 0)
        return;
    validationFlags |= MODEL_STATE_SUB_OBJECTS;
    std::erase_if(subObjectStates, [&](const SubObject& entry) {
        RenderObjClass* sub = renderObject.Find_Sub_Object(entry.name.str());
        // Only a found sub-object carries a reference to give back, hence the early return for
        // null.
        if (sub == nullptr)
            return true;
        sub->Release_Ref();
        return false;
    });
}

const FieldParse* ModelConditionState::fieldParseTable()
{
    using S = ModelConditionState;
    // A field of turret `index` (Turret is standard layout).
    const auto turretField = [](std::size_t index, std::size_t offset) {
        // Computes the offset by hand because the table needs a field inside an array element:
        // index 1 adds one sizeof(Turret) to reach the alternate turret.
        return MODULE_DATA_OFFSET(S, turrets) + static_cast<int32_t>(index * sizeof(S::Turret) + offset);
    };
    // Parsers listed with offset 0 work on the whole state through the instance pointer and ignore
    // the store pointer. The row of nulls ends the table.
    static const FieldParse table[] = {
        {"Model", parseModel, nullptr, 0},
        {"Turret", parseBoneNameKey, nullptr, turretField(0, offsetof(S::Turret, turretNameKey))},
        {"TurretArtAngle", INI::parseDegreesToRadians, nullptr, turretField(0, offsetof(S::Turret, artAngle))},
        {"TurretPitch", parseBoneNameKey, nullptr, turretField(0, offsetof(S::Turret, pitchNameKey))},
        {"TurretArtPitch", INI::parseDegreesToRadians, nullptr, turretField(0, offsetof(S::Turret, artPitch))},
        {"AltTurret", parseBoneNameKey, nullptr, turretField(1, offsetof(S::Turret, turretNameKey))},
        {"AltTurretArtAngle", INI::parseDegreesToRadians, nullptr, turretField(1, offsetof(S::Turret, artAngle))},
        {"AltTurretPitch", parseBoneNameKey, nullptr, turretField(1, offsetof(S::Turret, pitchNameKey))},
        {"AltTurretArtPitch", INI::parseDegreesToRadians, nullptr, turretField(1, offsetof(S::Turret, artPitch))},
        {"ShowSubObject", parseShowHideSubObject, nullptr, 0},
        {"HideSubObject", parseShowHideSubObject, reinterpret_cast<const void*>(1), 0},
        {"WeaponFireFXBone", parseWeaponBone, nullptr, MODULE_DATA_OFFSET(S, weaponFireFXBone)},
        {"WeaponRecoilBone", parseWeaponBone, nullptr, MODULE_DATA_OFFSET(S, weaponRecoilBone)},
        {"WeaponMuzzleFlash", parseWeaponBone, nullptr, MODULE_DATA_OFFSET(S, weaponMuzzleFlash)},
        {"WeaponLaunchBone", parseWeaponBone, nullptr, MODULE_DATA_OFFSET(S, weaponLaunchBone)},
        {"WeaponHideShowBone", parseWeaponBone, nullptr, MODULE_DATA_OFFSET(S, weaponHideShowBone)},
        {"Animation", parseAnimation, nullptr, 0},
        {"IdleAnimation", parseAnimation, reinterpret_cast<const void*>(1), 0},
        {"AnimationMode", INI::parseNameIndex, AnimationModeNames, MODULE_DATA_OFFSET(S, animationMode)},
        {"TransitionKey", parseNameKey, nullptr, MODULE_DATA_OFFSET(S, transitionKey)},
        {"WaitForStateToFinishIfPossible", parseNameKey, nullptr, MODULE_DATA_OFFSET(S, waitForStateToFinishKey)},
        {"Flags", INI::parseNameFlags, AnimationFlagNames, MODULE_DATA_OFFSET(S, animationFlags)},
        {"ParticleSysBone", parseParticleSysBone, nullptr, 0},
        {"AnimationSpeedFactorRange", parseSpeedFactorRange, nullptr, 0},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

// ---- Y3DModelDrawModuleData.

Y3DModelDrawModuleData::Y3DModelDrawModuleData() = default;

// The offset is allocated on first use by attachBoneOffset and owned by this object.
Y3DModelDrawModuleData::~Y3DModelDrawModuleData()
{
    delete m_attachBoneOffset;
}

// The state blocks use offset 0 because parseConditionState works on the module data as a whole;
// their user data tells it which kind of block it reads.
void Y3DModelDrawModuleData::buildFieldParse(FieldParseChain& chain)
{
    using D = Y3DModelDrawModuleData;
    static const FieldParse table[] = {
        {"InitialRecoilSpeed", INI::parsePerSecond, nullptr, MODULE_DATA_OFFSET(D, m_initialRecoilSpeed)},
        {"MaxRecoilDistance", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, m_maxRecoilDistance)},
        {"RecoilDamping", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, m_recoilDamping)},
        {"RecoilSettleSpeed", INI::parsePerSecond, nullptr, MODULE_DATA_OFFSET(D, m_recoilSettleSpeed)},
        {"OkToChangeModelColor", INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, m_okToChangeModelColor)},
        {"AnimationsRequirePower", INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, m_animationsRequirePower)},
        {"ParticlesAttachedToAnimatedBones", INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(D, m_particlesAttachedToAnimatedBones)},
        {"MinLODRequired", parseMinLOD, nullptr, MODULE_DATA_OFFSET(D, m_minLODRequired)},
        {"ProjectileBoneFeedbackEnabledSlots", INI::parseNameFlags, ModelDrawSlotNames,
         MODULE_DATA_OFFSET(D, m_projectileBoneFeedbackEnabledSlots)},
        {"DefaultConditionState", parseConditionState, reinterpret_cast<const void*>(KIND_DEFAULT), 0},
        {"ConditionState", parseConditionState, reinterpret_cast<const void*>(KIND_CONDITION), 0},
        {"AliasConditionState", parseConditionState, reinterpret_cast<const void*>(KIND_ALIAS), 0},
        {"TransitionState", parseConditionState, reinterpret_cast<const void*>(KIND_TRANSITION), 0},
        {"TrackMarks", parseLowerCasedString, nullptr, MODULE_DATA_OFFSET(D, m_trackMarks)},
        {"ExtraPublicBone", INI::parseStringListAppend, nullptr, MODULE_DATA_OFFSET(D, m_extraPublicBones)},
        {"AttachToBoneInAnotherModule", parseLowerCasedString, nullptr,
         MODULE_DATA_OFFSET(D, m_attachToBoneInAnotherModule)},
        {"IgnoreConditionStates", parseConditionBitsField, nullptr, MODULE_DATA_OFFSET(D, m_ignoreConditionStates)},
        {"ReceivesDynamicLights", INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, m_receivesDynamicLights)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void Y3DModelDrawModuleData::parseConditionState(INI& ini, void* instance, void*, const void* userData)
{
    static_cast<Y3DModelDrawModuleData*>(instance)->parseConditionState(
        ini, static_cast<int32_t>(reinterpret_cast<intptr_t>(userData)));
}

// Compares whole sets across all states, aliases included. This keeps keys unique, so no two
// states can claim the same conditions.
bool Y3DModelDrawModuleData::anyStateHasKey(const ModelConditionFlags& key) const
{
    for (const ModelConditionState& state : m_conditionStates)
        for (const ModelConditionFlags& existing : state.conditionKeys)
            if (existing == key)
                return true;
    return false;
}

// Reads one state block of the given kind. The header line is checked first, since it decides the
// keys and whether the default state is copied; then the fields are parsed over that copy, and the
// finished record is checked and stored. An alias has no block and returns early.
void Y3DModelDrawModuleData::parseConditionState(INI& ini, int32_t kind)
{
    const bool hasDefault = m_defaultStateIndex >= 0;
    ModelConditionState record;
    switch (kind) {
    case KIND_CONDITION: {
        if (hasDefault) {
            // Copying the default lets a block name only what differs from it. The animations are
            // marked as inherited so that the first animation line replaces them, and the keys are
            // cleared because the empty set belongs to the default alone.
            record = m_conditionStates[static_cast<std::size_t>(m_defaultStateIndex)];
            record.animationListFlags |= ModelConditionState::ANIMS_INHERITED;
            record.conditionKeys.clear();
        }
        const ModelConditionFlags bits = parseModelConditionBits(ini);
        if (intersects(bits, m_ignoreConditionStates))
            ini.failAtLine("a condition state names a model condition that IgnoreConditionStates ignores");
        // Without a default state the first one takes its role, so a state with the empty key
        // exists before any other and findBestState has something to fall back on.
        if (!hasDefault && m_conditionStates.empty() && bits.any())
            ini.failAtLine("the first condition state must be the empty set when there is no default state");
        if (hasDefault && !bits.any())
            ini.failAtLine("a condition state with no model conditions beside the default state");
        if (anyStateHasKey(bits))
            ini.failAtLine("a condition state repeats the model conditions of an earlier one");
        record.conditionKeys.push_back(bits);
        break;
    }
    case KIND_DEFAULT:
        if (hasDefault)
            ini.failAtLine("a second DefaultConditionState");
        if (ini.nextTokenOrNull() != nullptr)
            ini.failAtLine("DefaultConditionState takes no model conditions");
        // States copy the default when they are read, so one that came before it would have missed
        // its values.
        if (!m_conditionStates.empty())
            ini.failAtLine("DefaultConditionState must come before every other condition state");
        m_defaultStateIndex = static_cast<int32_t>(m_conditionStates.size());
        record.conditionKeys.push_back(ModelConditionFlags());
        break;
    case KIND_TRANSITION: {
        // Both keys are lower-cased as parseNameKey does for TransitionKey, so they can be
        // compared with the states' keys.
        const NameKeyType from = keyOf(lowered(AsciiString(ini.nextToken())));
        const NameKeyType to = keyOf(lowered(AsciiString(ini.nextToken())));
        if (from == to)
            ini.failAtLine("a transition state between a key and itself");
        if (hasDefault) {
            record = m_conditionStates[static_cast<std::size_t>(m_defaultStateIndex)];
            record.animationListFlags |= ModelConditionState::ANIMS_INHERITED;
            // The default's keys must not carry over: a transition may have neither, and an
            // inherited one would trip the check at the end.
            record.transitionKey = NAMEKEY_INVALID;
            record.waitForStateToFinishKey = NAMEKEY_INVALID;
        }
        // Packs the pair into one number, source key in the upper half: from 5 to 9 gives
        // 0x0000000500000009. resolveStatesForEnvironment unpacks it the same way.
        record.transitionSignature = (static_cast<uint64_t>(from) << 32) | static_cast<uint64_t>(to);
        break;
    }
    case KIND_ALIAS: {
        if (m_conditionStates.empty())
            ini.failAtLine("AliasConditionState before any condition state");
        const ModelConditionFlags bits = parseModelConditionBits(ini);
        if (intersects(bits, m_ignoreConditionStates))
            ini.failAtLine("an alias names a model condition that IgnoreConditionStates ignores");
        if (anyStateHasKey(bits))
            ini.failAtLine("an alias repeats the model conditions of an existing state");
        // The alias becomes one more key of the latest condition state. A TransitionState in
        // between does not change which one that is.
        if (bits.any() || !hasDefault)
            m_conditionStates.back().conditionKeys.push_back(bits);
        else
            ini.failAtLine("an alias with no model conditions beside the default state");
        return;
    }
    default: throw ERROR_BUG;
    }

    ini.parseFields(&record, ModelConditionState::fieldParseTable());

    // This must come before "None" is turned into the empty name, since an empty name here means
    // that neither the block nor the default gave a model.
    if (record.modelName.isEmpty())
        ini.failAtLine("a condition state without a Model");
    if (isNone(record.modelName))
        record.modelName = AsciiString();
    const bool idle = (record.animationListFlags & ModelConditionState::ANIMS_IDLE) != 0;
    const bool onceMode = record.animationMode == MODEL_ANIM_ONCE || record.animationMode == MODEL_ANIM_ONCE_BACKWARDS;
    // The inherited marks were cleared by the block's first animation line, so this catches a mix
    // within one block or within an untouched default, not a switch from one kind to the other.
    if (idle && (record.animationListFlags & ModelConditionState::ANIMS_NORMAL) != 0)
        ini.failAtLine("a condition state with both IdleAnimation and Animation lines");
    if (idle && !onceMode)
        ini.failAtLine("IdleAnimation needs the AnimationMode ONCE or ONCE_BACKWARDS");
    bool hasLaunchBone = false;
    for (const AsciiString& bone : record.weaponLaunchBone)
        hasLaunchBone = hasLaunchBone || !bone.isEmpty();
    // The flag may have been copied from the default, so it is set or cleared afresh from the
    // final bone names. A block that sets its launch bones to "None" must lose it.
    if (hasLaunchBone)
        record.validationFlags |= MODEL_STATE_HAS_LAUNCH_BONE;
    else
        record.validationFlags &= static_cast<uint8_t>(~MODEL_STATE_HAS_LAUNCH_BONE);

    if (kind != KIND_TRANSITION) {
        m_conditionStates.push_back(std::move(record));
        return;
    }
    if (idle)
        ini.failAtLine("a transition state with IdleAnimation lines");
    if (!onceMode)
        ini.failAtLine("a transition state needs the AnimationMode ONCE or ONCE_BACKWARDS");
    if (record.transitionKey != NAMEKEY_INVALID || record.waitForStateToFinishKey != NAMEKEY_INVALID)
        ini.failAtLine("a transition state with a TransitionKey or WaitForStateToFinishIfPossible of its own");
    // The signature is the key of the container, so a second transition for the same pair replaces
    // the first.
    m_transitionStates[record.transitionSignature] = std::move(record);
}

// Picks the state whose key shares the most conditions with the query and, among equals, has the
// fewest conditions the query lacks. For NIGHT and SNOW, the key NIGHT scores 1 shared and 0
// extra, while NIGHT, SNOW and a third condition score 2 shared and 1 extra and win. When nothing
// is shared, the empty key wins with no extras. Null only if there are no states.
const ModelConditionState* Y3DModelDrawModuleData::findBestState(const ModelConditionFlags& conditions) const
{
    if (m_conditionStates.empty())
        return nullptr;
    // Ignored conditions are removed first, so queries that differ only in those share one cache
    // entry.
    const ModelConditionFlags query = masked(conditions, m_ignoreConditionStates);
    const std::pair<uint64_t, uint64_t> cacheKey{query.words()[0], query.words()[1]};
    // Cached pointers lead into m_conditionStates, so they hold only as long as no state is added
    // to that container.
    if (const auto cached = m_bestStateCache.find(cacheKey); cached != m_bestStateCache.end())
        return cached->second;

    const ModelConditionState* best = nullptr;
    int bestMatches = 0;
    int bestExtras = 999;
    for (const ModelConditionState& state : m_conditionStates)
        for (auto key = state.conditionKeys.rbegin(); key != state.conditionKeys.rend(); ++key) {
            const int matches = sharedBits(*key, query);
            const int extras = popcount(*key) - matches;
            // The comparison is strict, so on a full tie the key visited first wins, which favours
            // the state defined earlier.
            if (matches > bestMatches || (matches == bestMatches && extras < bestExtras)) {
                best = &state;
                bestMatches = matches;
                bestExtras = extras;
            }
        }
    if (best == nullptr)
        best = &m_conditionStates.front(); // only states without keys, which the reader never makes
    m_bestStateCache.emplace(cacheKey, best);
    return best;
}

// Empty both when there are no states and when the chosen state's model is "None".
AsciiString Y3DModelDrawModuleData::bestModelNameFor(const ModelConditionFlags& conditions) const
{
    const ModelConditionState* state = findBestState(conditions);
    return state != nullptr ? state->modelName : AsciiString();
}

// Null means that no attach bone is defined. Otherwise the offset is taken from the first drawable
// that asks and kept for every later caller, whichever drawable it passes.
const Coord3D* Y3DModelDrawModuleData::attachBoneOffset(Drawable& drawable) const
{
    if (m_attachToBoneInAnotherModule.isEmpty())
        return nullptr;
    if (m_attachBoneOffset == nullptr) {
        Coord3D position{0.0f, 0.0f, 0.0f};
        Matrix3D transform;
        if (drawable.collectBonePositions(m_attachToBoneInAnotherModule.str(), 0, &position, &transform, 1) != 1) {
            // A failed lookup is stored as a zero offset too, so it is not repeated.
            position = {0.0f, 0.0f, 0.0f};
        } else {
            const Vector3 t = transform.Get_Translation();
            position = {t.X, t.Y, t.Z};
        }
        m_attachBoneOffset = new Coord3D(position);
    }
    return m_attachBoneOffset;
}

// Resolves just the states one time of day and weather can use. States for day without snow are
// always included, beside those of the environment asked for.
void Y3DModelDrawModuleData::resolveStatesForEnvironment(float scale, bool isNight, bool isSnowing) const
{
    if (!isBoneResolutionTime())
        return;
    const uint8_t bit = isSnowing ? (isNight ? ENVIRONMENT_NIGHT_SNOW : ENVIRONMENT_DAY_SNOW)
                                  : (isNight ? ENVIRONMENT_NIGHT : ENVIRONMENT_DAY);
    if ((m_resolvedEnvironments & bit) != 0)
        return;
    // One bit per environment. Once set, later calls for it return early, even with another scale.
    m_resolvedEnvironments |= bit;
    for (ModelConditionState& state : m_conditionStates)
        if (state.matchesEnvironment(false, false) || state.matchesEnvironment(isNight, isSnowing))
            state.resolveBones(nullptr, scale, m_extraPublicBones);
    // A transition key belongs to the environment when a state matching it carries that key.
    const auto isEnvironmentKey = [&](NameKeyType key) {
        for (const ModelConditionState& state : m_conditionStates)
            if (state.transitionKey == key && state.matchesEnvironment(isNight, isSnowing))
                return true;
        return false;
    };
    // A transition is resolved only if both of its ends belong to the environment. One leading
    // from a day-only state to a night-only state is skipped here; resolveAllStates covers it.
    for (auto& [signature, transition] : m_transitionStates)
        if (isEnvironmentKey(static_cast<NameKeyType>(signature >> 32)) &&
            isEnvironmentKey(static_cast<NameKeyType>(signature & 0xFFFFFFFFu)))
            transition.resolveBones(nullptr, scale, m_extraPublicBones);
}

// Resolves each condition state and transition regardless of environment, leaving
// m_resolvedEnvironments alone. A later resolveStatesForEnvironment call still walks its states,
// but finds their steps done.
void Y3DModelDrawModuleData::resolveAllStates(float scale) const
{
    if (!isBoneResolutionTime())
        return;
    for (ModelConditionState& state : m_conditionStates)
        state.resolveBones(nullptr, scale, m_extraPublicBones);
    for (auto& entry : m_transitionStates)
        entry.second.resolveBones(nullptr, scale, m_extraPublicBones);
}

// States with the model "None" have an empty name and are skipped. Transition models are not
// preloaded here.
void Y3DModelDrawModuleData::preloadModels() const
{
    if (TheDisplay == nullptr)
        return;
    for (const ModelConditionState& state : m_conditionStates)
        if (!state.modelName.isEmpty())
            TheDisplay->preloadModel(state.modelName);
}

// Saves and restores the resolved bone data of the condition states, in container order.
// Transition states are not written. The stream holds no names, keys or counts, so the loading
// side must first have the same bones and barrels in place and then overwrites their values.
void Y3DModelDrawModuleData::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    for (ModelConditionState& state : m_conditionStates) {
        // A copy is transferred, so loading leaves the state's own flags as this process set them.
        uint8_t flags = state.validationFlags;
        xfer.xferUnsignedByte(flags);
        if (loading) {
            // The bone data carries no counts: it must have the shape this process resolved (a game
            // being loaded is a time to resolve).
            const bool savedResolved = (flags & MODEL_STATE_PRISTINE_BONES) != 0;
            // If the save had bones and this state has none yet, they are resolved now, because
            // the loops below run over the containers of this process.
            if (savedResolved && (state.validationFlags & MODEL_STATE_PRISTINE_BONES) == 0)
                state.resolveBones(nullptr, 1.0f, m_extraPublicBones);
            // Whether bones are loaded, and whether any flag is set at all, must agree with the
            // save. Otherwise the loops below would consume a different number of bytes than were
            // written and everything after would be misread.
            if (savedResolved != ((state.validationFlags & MODEL_STATE_PRISTINE_BONES) != 0) ||
                (flags != 0) != (state.validationFlags != 0))
                throw XFER_STATUS_READ_FAILED;
        }
        // A state without flags has no body in the stream, on either side.
        if (flags == 0)
            continue;
        for (auto& [key, bone] : state.pristineBones) {
            xfer.xferInt(bone.boneIndex);
            xfer.xferUser(&bone.transform, static_cast<int32_t>(sizeof(Matrix3D)));
        }
        for (ModelConditionState::Turret& turret : state.turrets) {
            xfer.xferInt(turret.turretBone);
            xfer.xferInt(turret.pitchBone);
        }
        // Only the launch transforms are transferred; the other bone indexes of a barrel stay as
        // resolved here.
        for (std::vector<ModelConditionState::Barrel>& barrels : state.weaponBarrels)
            for (ModelConditionState::Barrel& barrel : barrels)
                xfer.xferUser(&barrel.launchTransform, static_cast<int32_t>(sizeof(Matrix3D)));
    }
}
