/*
 * Keeps one render object showing the drawable's current model condition state, and keeps the
 * shadow, terrain decal, tread marks, recoil and bone particle systems in step with it. Condition
 * changes reach setModelState, which reuses or rebuilds the render object and can leave a state
 * waiting in m_nextState; doDrawModule switches to that state once the playing animation is
 * complete. Shadow and decal are made from the render object, so they are released before it and
 * made again for its successor. Flags such as m_shadowsEnabled and m_fullyObscuredByShroud outlive
 * those objects, so that replacements start out alike. Saving and loading share one routine, whose
 * order of calls is the stream layout.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"

#include "BaseLib/Boxes.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DRadiusDecalClient.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTracks.h"
#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The texture names of decal types 0 to 7.
constexpr const char* DecalTextures[8] = {"TERRAIN_DECAL_DEMORALIZED_OBSOLETE",
                                          "EXHorde",
                                          "EXHorde_UP",
                                          "EXHordeB",
                                          "EXHordeB_UP",
                                          "EXJunkCrate",
                                          "EXHordeC_UP",
                                          "EXChemSuit"};
// One past the last index of DecalTextures, so a type from 0 to 7 can index the table directly.
constexpr int32_t DECAL_NONE = 8;
// Takes its texture name from the thing template's shadow texture instead of the table.
constexpr int32_t DECAL_SHADOW_TEXTURE = 9;
// Collision mask bits.
constexpr uint32_t COLLIDE_SELECTABLE = 0x4;
constexpr uint32_t COLLIDE_SHRUBBERY = 0x8;
constexpr uint32_t COLLIDE_MINE = 0x10;
constexpr uint32_t COLLIDE_FORCEATTACKABLE = 0x20;

// A null template has no kind at all, so callers can pass an unresolved one.
bool kindOf(const ThingTemplate* type, const char* name)
{
    return type != nullptr && type->isKindOf(KindOfMaskType::bitOf(name));
}

void copyTextureName(char (&out)[64], const AsciiString& name)
{
    // strncpy writes no terminator when the name fills the whole count; this fill leaves the zero
    // at index 63.
    std::memset(out, 0, sizeof(out));
    std::strncpy(out, name.str(), sizeof(out) - 1); // cut to 63 characters
}

} // namespace

Y3DModelDraw::Y3DModelDraw(Thing* thing, const ModuleData* moduleData) : DrawModule(thing, moduleData)
{
    Drawable* owner = drawable();
    m_renderInfo.drawable = owner;
    // Must come before findBestState, so that the states are resolved for scale, time of day and
    // weather before one is picked.
    resolveEnvironment();
    // Empty flags ask for the default state. Data without one is refused here, so a constructed
    // module has always been given a state to show.
    const ModelConditionState* initial = getData().findBestState(ModelConditionFlags());
    if (initial == nullptr)
        throw ERROR_BAD_INI;
    if (owner != nullptr && owner->getObject() != nullptr) {
        const Object& object = *owner->getObject();
        const bool night = TheWritableGlobalData != nullptr && TheWritableGlobalData->timeOfDay == TIME_OF_DAY_NIGHT;
        // Chosen before setModelState below, because the colour is handed over when the render
        // object is created.
        m_indicatorColor = night ? object.getNightIndicatorColor() : object.getIndicatorColor();
    }
    // Only ever switches the lights off; a drawable whose data allows them keeps its own setting.
    if (!getData().receivesDynamicLights() && owner != nullptr)
        owner->setReceivesDynamicLights(false);
    setModelState(initial);
}

Y3DModelDraw::~Y3DModelDraw()
{
    // The track belongs to its manager, so it is detached only while the manager exists; the
    // pointer is dropped either way.
    if (m_treadMarks != nullptr && TheTerrainTracksManager != nullptr)
        TerrainTracksRenderObjClassSystem::detachFromDrawable(m_treadMarks);
    m_treadMarks = nullptr;
    stopAttachedParticleSystems();
    releaseRenderObject(nullptr);
}

// Missing global data counts as day without snow, and a missing drawable as scale 1.
void Y3DModelDraw::resolveEnvironment() const
{
    const bool night = TheWritableGlobalData != nullptr && TheWritableGlobalData->timeOfDay == TIME_OF_DAY_NIGHT;
    const bool snow = TheWritableGlobalData != nullptr && TheWritableGlobalData->weather == WEATHER_SNOWY;
    getData().resolveStatesForEnvironment(drawable() != nullptr ? drawable()->scale() : 1.0f, night, snow);
}

void Y3DModelDraw::preloadAssets(uint32_t timeOfDay)
{
    (void)timeOfDay;
    getData().preloadModels();
}

void Y3DModelDraw::setRenderObject(RenderObjClass* object)
{
    // Both pointers change together, so m_animatable is either null or the same object as
    // m_renderObject. The bone control source points at a member of this module, which is why
    // releaseRenderObject has to clear it before letting the object go.
    m_renderObject = object;
    m_animatable = object != nullptr && object->Get_Class_Id() == RenderObjClass::CLASS_ID_HLOD
                       ? dynamic_cast<Animatable3DObjClass*>(object)
                       : nullptr;
    if (m_animatable != nullptr)
        m_animatable->Set_Bone_Control_Source(&m_recoilControls);
}

bool Y3DModelDraw::drawableHidden() const
{
    const Drawable* owner = drawable();
    return owner != nullptr && (owner->isHidden() || owner->isHiddenByStealth());
}

// Compares addresses, not contents: setModelState points m_curState straight at the map entry, so
// identity is enough to recognise a transition.
bool Y3DModelDraw::isTransitionState(const ModelConditionState* state) const
{
    if (state == nullptr)
        return false;
    for (const auto& entry : getData().transitionStates())
        if (&entry.second == state)
            return true;
    return false;
}

// ---- Condition states.

void Y3DModelDraw::replaceModelConditionState(const ModelConditionFlags& conditions)
{
    // Stored first because setModelState also applies this flag when it switches states.
    m_headlightsHidden = !conditions.test(ModelConditionFlags::bitOf("NIGHT"));
    setModelState(getData().findBestState(conditions));
    // Repeated here because setModelState can return early, when the state is unchanged or has to
    // wait, and the night condition may still have changed.
    updateHeadlights(m_headlightsHidden);
}

// A request ends in one of four ways: ignored as already shown or waiting, left waiting in
// m_nextState, routed through a transition state, or switched to at once. A null state is ignored,
// so the current one stays.
void Y3DModelDraw::setModelState(const ModelConditionState* state)
{
    if (state == nullptr)
        return;
    const ModelConditionState* next = nullptr;
    if (m_curState != nullptr) {
        // Asking for the current state while another one waits does not return here; it runs on
        // and replaces the waiting entry.
        if ((state == m_curState && m_nextState == nullptr) || state == m_nextState)
            return;
        // The new state names the key of a state it must not interrupt. It waits in m_nextState,
        // and doDrawModule calls this method again when the animation is complete, at which point
        // this test no longer holds it back.
        if (state != m_curState && state->waitForStateToFinishKey != NAMEKEY_INVALID &&
            state->waitForStateToFinishKey == m_curState->transitionKey) {
            const Animatable3DObjClass* playing = animatable();
            if (playing != nullptr && !playing->Is_Animation_Complete()) {
                m_nextState = state;
                m_pendingCompletionFrames = -1;
                return;
            }
        }
        if (m_curState->transitionKey != NAMEKEY_INVALID && state->transitionKey != NAMEKEY_INVALID) {
            // The key to leave goes in the high half and the key to enter in the low half, so
            // going from 5 to 9 looks up 0x0000000500000009. The 32-bit unsigned cast stops a
            // negative key from spreading its sign into the high half.
            const uint64_t key = (static_cast<uint64_t>(m_curState->transitionKey) << 32) |
                                 static_cast<uint64_t>(static_cast<uint32_t>(state->transitionKey));
            const auto& transitions = getData().transitionStates();
            if (const auto found = transitions.find(key); found != transitions.end()) {
                // The transition is shown first and the requested state becomes the waiting one.
                next = state;
                state = &found->second;
            }
        }
    }

    // Read while the old animation is still there; the release below would lose it.
    // startStateAnimation receives it at the end.
    const float progress = currentAnimationProgress();
    Drawable* owner = drawable();
    // Only marks the work. The systems are created in doDrawModule, after the bones have been
    // placed.
    if (owner == nullptr || (owner->statusBits() & STATUS_NO_STATE_PARTICLES) == 0)
        m_particleSystemsPending = true;
    stopAttachedParticleSystems();
    hideMuzzleFlashes(*state);

    const auto sameTurrets = [](const ModelConditionState& a, const ModelConditionState& b) {
        // States whose turrets are not yet validated count as different, so they take the rebuild
        // path rather than being compared on unresolved keys.
        if ((a.validationFlags & MODEL_STATE_TURRETS) == 0 || (b.validationFlags & MODEL_STATE_TURRETS) == 0)
            return false;
        for (int32_t i = 0; i < MODEL_DRAW_TURRETS; ++i)
            if (a.turrets[i].turretNameKey != b.turrets[i].turretNameKey ||
                a.turrets[i].pitchNameKey != b.turrets[i].pitchNameKey)
                return false;
        return true;
    };
    if (m_curState != nullptr && state->modelName == m_curState->modelName && sameTurrets(*state, *m_curState)) {
        // With the same model and turrets the render object stays, and with it the transform,
        // shadow and decal.
        prepareState(*state);
    } else {
        m_animationPaused = false;
        releaseShadows();
        setTerrainDecal(DECAL_NONE);
        Matrix3D transform;
        // Hands back where the old object stood, so the new one appears in the same place. On the
        // first call there is no old object and the drawable's transform is used.
        releaseRenderObject(&transform);
        const float scale = owner != nullptr ? owner->scale() : 1.0f;
        // A state may have no model. m_renderObject then stays null, and the steps below that need
        // an object are skipped.
        if (!state->modelName.isEmpty()) {
            // The object joins the draw modules' scene with the drawable's record as its user data.
            setRenderObject(createDrawModuleRenderObject(state->modelName, scale, m_indicatorColor, &m_renderInfo));
            if (m_renderObject != nullptr)
                ++m_renderObjectsMade;
        }
        // Runs before the shadow is made and the object placed, so sub-object visibility is
        // already settled by then.
        prepareState(*state);
        if (m_renderObject != nullptr && m_treadMarks == nullptr && TheWritableGlobalData != nullptr &&
            TheWritableGlobalData->makeTrackMarks && TheTerrainTracksManager != nullptr &&
            !getData().trackMarks().isEmpty()) {
            // Bound only when no track is held. releaseRenderObject leaves the track alone, so a
            // later model change does not bind a second one.
            m_treadMarks = TheTerrainTracksManager->bindTrack(m_renderObject, 10.0f, getData().trackMarks().str());
            if (m_treadMarks != nullptr)
                m_treadMarks->setDrawable(owner);
        }
        if (m_renderObject != nullptr) {
            m_shadow = makeShadow(owner);
            applyRenderObjectSetUp(transform);
        }
    }

    updateHeadlights(m_headlightsHidden);
    // Kept because startStateAnimation needs the old state as well as the new m_curState, which
    // has to be set before the call.
    const ModelConditionState* previous = m_curState;
    m_nextState = next;
    m_curState = state;
    m_pendingCompletionFrames = -1;
    startStateAnimation(previous, progress);
}

// Readies a state for the current render object, which may be null for a state without a model.
// The state belongs to the module data, not to this drawable, so anything resolved here is seen by
// other users of the same data.
void Y3DModelDraw::prepareState(const ModelConditionState& state)
{
    auto& writable = const_cast<ModelConditionState&>(state); // the shared bone caches
    writable.resolveBones(m_renderObject, drawable() != nullptr ? drawable()->scale() : 1.0f,
                          getData().extraPublicBones());
    resetRecoil(state);
    if (m_renderObject != nullptr) {
        writable.checkSubObjects(*m_renderObject);
        applySubObjects(state.subObjectStates);
        // Follows the state's own sub-object settings so that this module's overrides have the
        // last word.
        if (!m_subObjectOverrides.empty())
            updateSubObjects();
    }
}

uint32_t Y3DModelDraw::collisionMaskFor() const
{
    const Drawable* owner = drawable();
    const ThingTemplate* type = owner != nullptr ? owner->resolvedTemplate() : nullptr;
    // Each match below assigns the mask instead of adding to it, so the last one wins: a type that
    // is both SELECTABLE and MINE gets 0x10, not 0x14. CLICK_THROUGH comes last and clears
    // whatever was found.
    uint32_t mask = 0;
    if (kindOf(type, "SELECTABLE"))
        mask = COLLIDE_SELECTABLE;
    if (kindOf(type, "SHRUBBERY"))
        mask = COLLIDE_SHRUBBERY;
    if (kindOf(type, "MINE"))
        mask = COLLIDE_MINE;
    if (kindOf(type, "FORCEATTACKABLE"))
        mask = COLLIDE_FORCEATTACKABLE;
    if (kindOf(type, "CLICK_THROUGH"))
        mask = 0;
    const Object* object = owner != nullptr ? owner->getObject() : nullptr;
    // Bridges and their towers keep their mask even when dead; other objects lose it when dead, or
    // when they are structures in the RUBBLE condition.
    if (object != nullptr && !kindOf(type, "BRIDGE") && !kindOf(type, "BRIDGE_TOWER")) {
        const bool rubble =
            kindOf(type, "STRUCTURE") && owner->modelConditions().test(ModelConditionFlags::bitOf("RUBBLE"));
        if (rubble || object->isEffectivelyDead())
            mask = 0;
    }
    return mask;
}

// Needs a render object; setModelState checks for one before calling.
void Y3DModelDraw::applyRenderObjectSetUp(const Matrix3D& transform)
{
    m_renderObject->Set_Collision_Mask(collisionMaskFor());
    setTerrainDecal(drawable() != nullptr ? drawable()->decalType() : DECAL_NONE);
    // A new object has to be told that its drawable is hidden, since setHidden acted on the
    // previous one.
    if (drawableHidden()) {
        m_renderObject->Set_Hidden(true);
        if (m_shadow != nullptr)
            m_shadow->enabled = 0;
        m_shadowsEnabled = false;
    }
    m_renderObject->Set_Transform(transform);
    onRenderObjectReplaced();
}

// Can be called with nothing to release. A transform is still delivered if asked for: the
// object's, else the drawable's, else a default matrix.
void Y3DModelDraw::releaseRenderObject(Matrix3D* transformOut)
{
    m_animationPaused = false;
    releaseShadows();
    if (m_terrainDecal != nullptr) {
        m_terrainDecal->release();
        m_terrainDecal = nullptr;
    }
    if (m_renderObject != nullptr) {
        // Copied out before the release below, after which the object must not be touched.
        if (transformOut != nullptr)
            *transformOut = m_renderObject->Get_Transform();
        if (m_animatable != nullptr) {
            // Others may keep the object: it carries the recoil as set so far.
            m_animatable->Apply_Requested_Bone_Controls();
            // Anyone who keeps the object must not be left with a pointer into this module.
            m_animatable->Set_Bone_Control_Source(nullptr);
        }
        releaseDrawModuleRenderObject(m_renderObject);
        setRenderObject(nullptr);
    } else if (transformOut != nullptr) {
        *transformOut = drawable() != nullptr ? *drawable()->getTransformMatrix() : Matrix3D();
    }
}

// ---- Colour, visibility, bounds.

void Y3DModelDraw::replaceIndicatorColor(Color colour)
{
    if (!getData().okToChangeModelColor() || m_renderObject == nullptr)
        return;
    // Zero stays zero; any other colour is made opaque, so 0x00336699 becomes 0xFF336699.
    // Comparing after this step means that a change in alpha alone causes no rebuild.
    const Color wanted = colour == 0 ? 0 : static_cast<Color>(static_cast<uint32_t>(colour) | 0xFF000000u);
    if (wanted == m_indicatorColor)
        return;
    m_indicatorColor = wanted;
    const ModelConditionState* state = m_curState;
    // Creation is where the colour is applied, so the object must be rebuilt. With m_curState
    // null, setModelState can take neither its early return nor the path that reuses the object.
    m_curState = nullptr;
    m_nextState = nullptr;
    m_pendingCompletionFrames = -1;
    setModelState(state);
}

void Y3DModelDraw::setHidden(bool hidden)
{
    if (m_renderObject != nullptr)
        m_renderObject->Set_Hidden(hidden);
    if (m_shadow != nullptr)
        m_shadow->enabled = hidden ? 0 : 1;
    if (m_terrainDecal != nullptr)
        m_terrainDecal->enabled = hidden ? 0 : 1;
    // Remembered for shadows and decals made later, while the drawable is still hidden or shown.
    m_shadowsEnabled = !hidden;
    if (hidden && m_treadMarks != nullptr && TheTerrainTracksManager != nullptr && drawable() != nullptr)
        m_treadMarks->endTrack(drawable()->getPosition()->x, drawable()->getPosition()->y);
    updateAttachedParticleSystemsEmission();
}

void Y3DModelDraw::setSelectable(bool selectable)
{
    if (m_renderObject == nullptr)
        return;
    const uint32_t mask = m_renderObject->Get_Collision_Mask();
    // Touches the one bit and keeps the rest: clearing it in 0x24 leaves 0x20.
    m_renderObject->Set_Collision_Mask(selectable ? (mask | COLLIDE_SELECTABLE) : (mask & ~COLLIDE_SELECTABLE));
}

// Each output is optional. On false none of them has been written.
bool Y3DModelDraw::clientOnlyGetRenderObjInfo(Coord3D* position, float* radius, Matrix3D* transform) const
{
    if (m_renderObject == nullptr)
        return false;
    const Vector3 at = m_renderObject->Get_Position();
    if (position != nullptr)
        *position = Coord3D{at.X, at.Y, at.Z};
    if (radius != nullptr)
        *radius = m_renderObject->Get_Bounding_Sphere().Radius;
    if (transform != nullptr)
        *transform = m_renderObject->Get_Transform();
    return true;
}

bool Y3DModelDraw::getRenderObjectBox(Vector3& centre, Vector3& extent, Matrix3x3& axes) const
{
    if (m_renderObject == nullptr)
        return false;
    AxisBoxClass local;
    m_renderObject->Get_Local_Box(local);
    const Matrix3D& transform = m_renderObject->Get_Transform();
    // The result is an oriented box: the centre is moved into world space, while the extent stays
    // measured along the object's own axes, whose directions are returned in axes.
    centre = transform.Transform_Vector(local.Center);
    extent = local.Extent;
    axes = transform.Get_Rotation();
    return true;
}

bool Y3DModelDraw::isVisible() const
{
    return m_renderObject != nullptr && m_renderObject->Is_Fully_Shown();
}

// ---- Placement and drawing.

void Y3DModelDraw::adjustTransform(Matrix3D& transform) const
{
    Drawable* owner = drawable();
    if (owner == nullptr)
        return;
    const Y3DModelDrawModuleData& data = getData();
    if (const Coord3D* offset = data.attachToBoneInAnotherModule().isEmpty() ? nullptr : data.attachBoneOffset(*owner);
        offset != nullptr) {
        // The offset is given in the drawable's own space, so it is turned with the drawable
        // before being added to the world position.
        const Vector3 turned = transform.Rotate_Vector(Vector3(offset->x, offset->y, offset->z));
        transform.Set_Translation(transform.Get_Translation() + turned);
    }
    if (m_curState == nullptr ||
        (m_curState->animationFlags & MODEL_ANIMFLAG_ADJUST_HEIGHT_BY_CONSTRUCTION_PERCENT) == 0)
        return;
    if (const Object* object = owner->getObject(); object != nullptr && object->getConstructionPercent() >= 0.0f) {
        const GeometryInfo& geometry = object->getGeometryInfo();
        const float height =
            geometry.getGeomType() == GEOMETRY_SPHERE ? geometry.getMajorRadius() : geometry.getHeight();
        // Sinks the model by the part not yet built: at height 40 and 25 percent this is 40 * 25 /
        // 100 - 40 = -30, and at 100 percent it is 0. A negative percentage is filtered out above
        // and leaves the height alone.
        const float lower = height * object->getConstructionPercent() / 100.0f - height;
        transform.Set_Translation(transform.Get_Translation() + transform.Get_Z_Vector() * lower);
    }
}

void Y3DModelDraw::reactToTransformChange(const Matrix3D*, const Coord3D*, float)
{
    if (m_renderObject == nullptr || drawable() == nullptr)
        return;
    // Works from the drawable's present matrix; the arguments are not used.
    Matrix3D transform = *drawable()->getTransformMatrix();
    adjustTransform(transform);
    m_renderObject->Set_Transform(transform);
    // The tracks go with their manager (terrain visual teardown).
    if (m_treadMarks != nullptr && TheTerrainTracksManager != nullptr) {
        const Drawable* owner = drawable();
        const Object* object = owner->getObject();
        const Coord3D& at = *owner->getPosition();
        // A drawable under the shroud or stealthed must not give its path away, so its track is
        // ended instead of extended.
        if (!m_fullyObscuredByShroud && (object == nullptr || !object->testStatus(OBJECT_STATUS_STEALTHED))) {
            if (object != nullptr && object->isSignificantlyAirborne())
                m_treadMarks->setAirborne();
            m_treadMarks->addTrackPoint(at.x, at.y);
        } else {
            m_treadMarks->endTrack(at.x, at.y);
        }
    }
}

void Y3DModelDraw::doDrawModule(const Matrix3D* transform)
{
    Drawable* owner = drawable();
    // Without a drawable nothing can forbid the animation, so it runs.
    const bool mayRun = owner == nullptr || owner->mayAnimate(getData().animationsRequirePower());
    // Equal values mean a mismatch: paused although it may run, or running although it may not.
    // Only then is the pause switched.
    if (m_animationPaused == mayRun)
        setPauseAnimation(!mayRun);

    Matrix3D posed = transform != nullptr ? *transform : (owner != nullptr ? *owner->getTransformMatrix() : Matrix3D());
    const float scale = owner != nullptr ? owner->scale() : 1.0f;
    if (scale != 1.0f) {
        posed = scaledRotation(posed, scale);
        if (m_renderObject != nullptr)
            m_renderObject->Set_Object_Scale(scale);
    }

    // Whether the animation is complete is asked only of what waits for it: a waiting state, and an
    // idle animation or one of a state that restarts its animation, which starts again (watched).
    if (m_nextState != nullptr &&
        (m_renderObject == nullptr || animatable() == nullptr || animatable()->Is_Animation_Complete())) {
        // setModelState resets this to -1, so it is saved first and applied to the new animation
        // afterwards.
        const int32_t frames = m_pendingCompletionFrames;
        const ModelConditionState* next = m_nextState;
        // Must be cleared before the call: setModelState returns at once when asked for the state
        // that is already waiting.
        m_nextState = nullptr;
        m_pendingCompletionFrames = -1;
        setModelState(next);
        if (frames != -1)
            setAnimationLoopDuration(static_cast<uint32_t>(frames));
    }
    if (m_animationWatched)
        watchAnimation();
    if (m_renderObject != nullptr) {
        // Done after the possible state change, which may have replaced the render object and the
        // animation flags that adjustTransform reads.
        adjustTransform(posed);
        m_renderObject->Set_Transform(posed);
    }
    // Turrets are posed before particle systems are created on or moved with bones, so those see
    // this frame's pose.
    poseTurrets();
    if (m_particleSystemsPending)
        createBoneParticleSystems();
    if (getData().particlesAttachedToAnimatedBones())
        updateBonesForClientParticleSystems();
    if (m_recoilActive)
        updateRecoil();
}

// ---- Shadows and decals.

Shadow* Y3DModelDraw::makeShadow(Drawable* owner)
{
    // The shadow comes from this module's drawable's template; `owner` (may be null) is handed on.
    const Drawable* source = owner != nullptr ? owner : drawable();
    const ThingTemplate* type = source != nullptr ? source->resolvedTemplate() : nullptr;
    // No shadow is a normal outcome, and callers store the null.
    if (TheShadowManager == nullptr || type == nullptr || type->getShadowType() == 0 || m_renderObject == nullptr)
        return nullptr;
    ShadowTypeInfo info;
    copyTextureName(info.textureName, type->getShadowTextureName());
    info.type = type->getShadowType();
    info.sizeX = type->getShadowSizeX();
    info.sizeY = type->getShadowSizeY();
    info.offsetX = type->getShadowOffsetX();
    info.offsetY = type->getShadowOffsetY();
    Shadow* shadow = TheShadowManager->addShadow(m_renderObject, &info, owner);
    if (shadow != nullptr) {
        shadow->obscuredByShroud = m_fullyObscuredByShroud ? 1 : 0;
        // The stored flag alone is not enough, since the object itself may have been hidden.
        shadow->enabled = (m_shadowsEnabled && !m_renderObject->Is_Hidden()) ? 1 : 0;
    }
    return shadow;
}

void Y3DModelDraw::allocateShadows()
{
    // Does nothing while a shadow exists, so repeated calls do not leak or double it.
    if (m_shadow == nullptr && m_renderObject != nullptr)
        m_shadow = makeShadow(nullptr);
}

void Y3DModelDraw::setShadowsEnabled(bool enabled)
{
    if (m_shadow != nullptr)
        m_shadow->enabled = enabled ? 1 : 0;
    m_shadowsEnabled = enabled;
}

// Clearing the pointer makes a second call harmless; setModelState and then releaseRenderObject
// both make one.
void Y3DModelDraw::releaseShadows()
{
    if (m_shadow != nullptr)
        m_shadow->release();
    m_shadow = nullptr;
}

void Y3DModelDraw::setFullyObscuredByShroud(bool obscured)
{
    if (obscured == m_fullyObscuredByShroud)
        return;
    // Kept so that a shadow or decal made later starts with the same setting.
    m_fullyObscuredByShroud = obscured;
    if (m_shadow != nullptr)
        m_shadow->obscuredByShroud = obscured ? 1 : 0;
    if (m_terrainDecal != nullptr)
        m_terrainDecal->obscuredByShroud = obscured ? 1 : 0;
    updateAttachedParticleSystemsEmission();
}

void Y3DModelDraw::setTerrainDecal(int32_t type)
{
    // The old decal goes first, whatever the new type, so DECAL_NONE or an invalid type works as
    // plain removal.
    if (m_terrainDecal != nullptr)
        m_terrainDecal->release();
    m_terrainDecal = nullptr;
    m_decalTexture.clear();
    // Lets through 0 to 7, which index the table, and 9, which uses the template's texture.
    if (type < 0 || type == DECAL_NONE || type > DECAL_SHADOW_TEXTURE || m_renderObject == nullptr)
        return;
    const Drawable* owner = drawable();
    const ThingTemplate* thing = owner != nullptr ? owner->resolvedTemplate() : nullptr;
    if (type == DECAL_SHADOW_TEXTURE) {
        if (thing == nullptr)
            return;
        m_decalTexture = thing->getShadowTextureName();
    } else {
        // Recorded before the manager is checked, so the chosen name is kept even when no decal
        // can be made.
        m_decalTexture = DecalTextures[type];
    }
    if (TheProjectedShadowManager == nullptr || thing == nullptr)
        return;
    ShadowTypeInfo info;
    copyTextureName(info.textureName, m_decalTexture);
    info.type = SHADOW_ALPHA_DECAL;
    info.sizeX = thing->getShadowSizeX();
    info.sizeY = thing->getShadowSizeY();
    info.offsetX = thing->getShadowOffsetX();
    info.offsetY = thing->getShadowOffsetY();
    m_terrainDecal = TheProjectedShadowManager->addObjectDecal(m_renderObject, &info);
    if (m_terrainDecal != nullptr) {
        m_terrainDecal->obscuredByShroud = m_fullyObscuredByShroud ? 1 : 0;
        m_terrainDecal->enabled = m_shadowsEnabled ? 1 : 0;
    }
}

// Changes the live decal only; the next setTerrainDecal starts again from the template's shadow
// size.
void Y3DModelDraw::setTerrainDecalSize(float width, float height)
{
    if (m_terrainDecal == nullptr)
        return;
    m_terrainDecal->sizeX = width;
    m_terrainDecal->sizeY = height;
    // The inverse is stored along with the size and must match it: width 50 gives 0.02. Zero maps
    // to zero to avoid a division by zero.
    m_terrainDecal->inverseSizeX = width != 0.0f ? 1.0f / width : 0.0f;
    m_terrainDecal->inverseSizeY = height != 0.0f ? 1.0f / height : 0.0f;
}

void Y3DModelDraw::setTerrainDecalOpacity(float opacity)
{
    if (m_terrainDecal == nullptr)
        return;
    // Truncates, so 0.5 becomes 127. The stored value is not limited, only the byte used for the
    // colour: 2.0 stores 510 but draws with 255.
    m_terrainDecal->opacity = static_cast<int32_t>(opacity * 255.0f);
    const auto byte = static_cast<uint8_t>(std::clamp(m_terrainDecal->opacity, 0, 255));
    if ((m_terrainDecal->type & (SHADOW_ALPHA_DECAL | SHADOW_ADDITIVE_DECAL)) != 0)
        m_terrainDecal->diffuse = Y3DRadiusDecalClient::drawnColor(m_terrainDecal->type, m_terrainDecal->color, byte);
}

// ---- Save.

void Y3DModelDraw::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<DrawModule>(this, xfer);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    // Refuses a count whose records cannot all be in the bytes left.
    const auto checkCount = [&xfer](uint8_t count, int64_t recordBytes) {
        const int64_t left = xfer.bytesLeftToRead();
        // Checked before anything is resized: 5 records of 12 bytes need 60, so 50 bytes left
        // throws. A negative number of bytes left skips the check.
        if (left >= 0 && static_cast<int64_t>(count) * recordBytes > left)
            throw XFER_STATUS_BAD_VALUE;
    };

    if (loading)
        applyPendingRecoilControls();
    else
        storeMovingBarrels(m_recoil);
    std::array<std::vector<RecoilInfo>, MODEL_DRAW_WEAPON_SLOTS> loaded; // loading: each slot's records
    for (std::size_t slot = 0; slot < loaded.size(); ++slot) {
        std::span<RecoilInfo> records = m_recoil[slot];
        // The count is one byte in the stream, so at most 255 records per slot are written.
        uint8_t count = static_cast<uint8_t>(std::min<std::size_t>(records.size(), 255));
        xfer.xferUnsignedByte(count);
        if (loading) {
            checkCount(count, 12);
            // The loaded records replace the list; records of the same barrels keep their bones.
            loaded[slot].resize(count);
            for (std::size_t i = 0; i < count && i < records.size(); ++i) {
                // Flash and recoil bone are not in the stream, so they come from the present
                // records. Loaded records beyond the present ones keep their defaults.
                loaded[slot][i].flash = records[i].flash;
                loaded[slot][i].recoilBone = records[i].recoilBone;
            }
            // From here the span points at the loaded list, so the loop below serves both
            // directions.
            records = loaded[slot];
        }
        for (std::size_t i = 0; i < count; ++i) {
            RecoilInfo& record = records[i];
            // Four bytes of state and two reals make up the 12 bytes that checkCount is given.
            xfer.xferUser(&record.state, 4);
            xfer.xferReal(record.shift);
            xfer.xferReal(record.speed);
        }
    }
    if (loading) {
        std::array<std::size_t, MODEL_DRAW_WEAPON_SLOTS> counts{};
        for (std::size_t slot = 0; slot < loaded.size(); ++slot)
            counts[slot] = loaded[slot].size();
        m_movingBarrelCount = 0;
        m_recordControlsPending = false;
        // Sizes every slot to its loaded count; the copies below rely on that room.
        m_recoil.assign(counts);
        for (std::size_t slot = 0; slot < loaded.size(); ++slot)
            std::copy(loaded[slot].begin(), loaded[slot].end(), m_recoil[slot].begin());
        // Any loaded barrel may be in mid-recoil, so the next doDrawModule has to run
        // updateRecoil.
        m_recoilActive = true;
        m_walkAllBarrels = true;
    }

    uint8_t overrides = static_cast<uint8_t>(std::min<std::size_t>(m_subObjectOverrides.size(), 255));
    xfer.xferUnsignedByte(overrides);
    if (loading) {
        checkCount(overrides, 2); // at least a length byte and the flag
        // Gives the loop below its entries to read into.
        m_subObjectOverrides.assign(overrides, SubObjectOverride{});
    }
    for (std::size_t i = 0; i < overrides; ++i) {
        xfer.xferAsciiString(m_subObjectOverrides[i].name);
        xfer.xferBool(m_subObjectOverrides[i].hidden);
    }

    if (version >= 2) {
        Animatable3DObjClass* playing = animatable();
        float frame = 0.0f;
        int32_t frameCount = 0;
        int32_t mode = 0;
        float speed = 1.0f;
        HAnimClass* animation =
            playing != nullptr ? playing->Peek_Animation_And_Info(frame, frameCount, mode, speed) : nullptr;
        // When saving, a transition state's animation is left out. When loading, the value read
        // from the stream replaces this one.
        bool present = animation != nullptr && !isTransitionState(m_curState);
        xfer.xferBool(present);
        if (present) {
            // Saved as a fraction so that it fits an animation of another length: frame 5 of 11 is
            // 0.5, which becomes frame 10 in one of 21. A single frame gives 0 instead of dividing
            // by zero.
            float fraction = frameCount > 1 ? frame / static_cast<float>(frameCount - 1) : 0.0f;
            xfer.xferInt(mode);
            xfer.xferReal(fraction);
            if (loading) {
                // Saved games are outside input: a fraction outside 0..1 is clamped, a non-finite one is 0.
                fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
                if (playing != nullptr) {
                    float nowFrame = 0.0f;
                    int32_t nowCount = 0;
                    int32_t nowMode = 0;
                    float nowSpeed = 1.0f;
                    if (HAnimClass* current = playing->Peek_Animation_And_Info(nowFrame, nowCount, nowMode, nowSpeed);
                        current != nullptr)
                        playing->Set_Animation(current, static_cast<float>(nowCount - 1) * fraction, nowMode);
                }
                // Kept even if nothing is playing at this moment.
                m_loadedAnimationFraction = fraction;
            }
        }
    }
    // The list was just replaced, so it has to be applied to the render object again.
    if (loading && !m_subObjectOverrides.empty())
        updateSubObjects();
}
