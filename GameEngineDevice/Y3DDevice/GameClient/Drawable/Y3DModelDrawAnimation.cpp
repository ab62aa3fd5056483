// The animation side of the model draw: which of a state's animations plays, from which frame, in
// which mode and at which speed; durations asked for by the logic; pausing; sub-object visibility;
// and the particle systems a state attaches to bones. Choices draw from the client generator only.

#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

#include <cmath>
#include <cstring>

namespace {

// Each of these bits marks a group of states that hand the animation position on. Two states
// continue one another only when both carry the same bit, so sharing the mask as a whole is not
// enough.
constexpr uint32_t MAINTAIN_FLAGS =
    MODEL_ANIMFLAG_MAINTAIN_FRAME_ACROSS_STATES | MODEL_ANIMFLAG_MAINTAIN_FRAME_ACROSS_STATES2 |
    MODEL_ANIMFLAG_MAINTAIN_FRAME_ACROSS_STATES3 | MODEL_ANIMFLAG_MAINTAIN_FRAME_ACROSS_STATES4;

// True when `bone` lies strictly below `ancestor` in the tree.
bool boneIsBelow(const HTreeClass& tree, int32_t bone, int32_t ancestor)
{
    if (bone <= 0)
        return false; // the root is below nothing
    // The step limit ends the walk even when the parent indices form a loop.
    for (int32_t at = tree.Get_Parent_Index(bone), steps = 0; at >= 0 && steps < 1024;
         at = tree.Get_Parent_Index(at), ++steps) {
        if (at == ancestor)
            return true;
        // Comes after the comparison, so that the root still counts as an ancestor.
        if (at == 0)
            break;
    }
    return false;
}

} // namespace

HAnimClass* Y3DModelDraw::animationOf(const ModelConditionState::Animation& entry) const
{
    if (TheAssetManager == nullptr || entry.name.isEmpty())
        return nullptr;
    HAnimClass* animation = TheAssetManager->Get_HAnim(entry.name.str());
    // A negative duration means not computed yet. The result is kept in the state's own entry,
    // hence the const_cast, and later calls skip the division: 45 frames at 30 per second give
    // 1500 ms. Without a positive frame rate it stays negative, which callers read as unknown.
    if (animation != nullptr && entry.durationMs < 0.0f && animation->Get_Frame_Rate() > 0.0f)
        const_cast<ModelConditionState::Animation&>(entry).durationMs =
            static_cast<float>(animation->Get_Num_Frames()) * 1000.0f / animation->Get_Frame_Rate();
    return animation;
}

// Picks one of the current state's animations, then its start frame, mode and speed. `previous` is
// the state being left, or the current state itself when an animation restarts; `progress` is the
// fraction reached there, negative when there is none to carry over.
void Y3DModelDraw::startStateAnimation(const ModelConditionState* previous, float progress)
{
    const ModelConditionState* state = m_curState;
    if (state == nullptr)
        return;
    if (state->animations.empty()) {
        // The index and the watch flag change together, or watchAnimation would go on running for
        // an animation the state does not have.
        m_curAnimationIndex = -1;
        m_animationWatched = false;
        return;
    }
    const int32_t count = static_cast<int32_t>(state->animations.size());
    int32_t index = 0;
    if (count > 1) {
        if (previous == state) {
            // A restart within the same state never repeats the animation just played; with two
            // animations they alternate. The loop ends only because there are at least two to
            // choose from.
            do {
                index = getClientRandomInt(0, count - 1);
            } while (index == m_curAnimationIndex);
        } else {
            index = getClientRandomInt(0, count - 1);
        }
    }
    m_curAnimationIndex = index;
    m_animationWatched = needsWatching(*state, state->animations[static_cast<std::size_t>(index)]);
    HAnimClass* animation = animationOf(state->animations[static_cast<std::size_t>(index)]);
    if (animation == nullptr)
        return;
    if (m_renderObject == nullptr) {
        // animationOf hands over a reference, so each path after a successful lookup has to
        // release it.
        animation->Release_Ref();
        return;
    }
    const int32_t frames = animation->Get_Num_Frames();
    const int32_t mode = state->animationMode;
    // Backward modes begin at the last frame, 29 of 30, unless one of the flags below chooses
    // otherwise.
    float start = (mode == MODEL_ANIM_LOOP_BACKWARDS || mode == MODEL_ANIM_ONCE_BACKWARDS)
                      ? static_cast<float>(frames - 1)
                      : 0.0f;
    // The first matching flag wins: a random start beats a fixed first or last frame, and those
    // beat continuing from the previous state.
    const uint32_t flags = state->animationFlags;
    if ((flags & MODEL_ANIMFLAG_RANDOMSTART) != 0) {
        start = static_cast<float>(getClientRandomInt(0, frames - 1));
    } else if ((flags & MODEL_ANIMFLAG_START_FRAME_FIRST) != 0) {
        start = 0.0f;
    } else if ((flags & MODEL_ANIMFLAG_START_FRAME_LAST) != 0) {
        start = static_cast<float>(frames - 1);
    } else if ((flags & MAINTAIN_FLAGS) != 0 && previous != nullptr && previous != state &&
               (previous->animationFlags & flags & MAINTAIN_FLAGS) != 0 && progress >= 0.0f) {
        // With 30 frames and a progress of 0.5 this gives 15 - 1 = 14; a progress of 1 gives 29,
        // the last frame.
        start = std::trunc(static_cast<float>(frames) * progress - 1.0f);
        if (start < 0.0f)
            start = 0.0f; // a progress of 0 starts at the first frame
    }
    m_renderObject->Set_Animation(animation, start, mode);
    animation->Release_Ref();
    if (Animatable3DObjClass* playing = animatable(); playing != nullptr) {
        const float low = state->animationSpeedFactorMin;
        const float high = state->animationSpeedFactorMax;
        // Equal limits take the fixed factor and draw no number from the client generator.
        playing->Set_Animation_Speed(high > low ? getClientRandomReal(low, high) : high);
    }
}

// Has to be asked while the old state and its animation are still in place, as it reads both. The
// -1 makes startStateAnimation ignore the progress.
float Y3DModelDraw::currentAnimationProgress() const
{
    if (m_curState == nullptr || (m_curState->animationFlags & MAINTAIN_FLAGS) == 0)
        return -1.0f;
    Animatable3DObjClass* playing = animatable();
    float frame = 0.0f;
    int32_t frames = 0;
    int32_t mode = 0;
    float speed = 1.0f;
    if (playing == nullptr || playing->Peek_Animation_And_Info(frame, frames, mode, speed) == nullptr)
        return -1.0f;
    frame = playing->Compute_Current_Frame();
    if (frame < 0.0f)
        return 0.0f;
    if (frame >= static_cast<float>(frames))
        return 1.0f;
    // Frame 15 of 31 gives 15 / 30 = 0.5. A single-frame animation would divide by zero, so it
    // reports 0.
    return frames > 1 ? frame / static_cast<float>(frames - 1) : 0.0f;
}

void Y3DModelDraw::setAnimationLoopDuration(uint32_t frames)
{
    // A new duration cancels the remainder that setAnimationCompletionTime kept for the next
    // state.
    m_pendingCompletionFrames = -1;
    // Rounded up to whole milliseconds: 10 frames are 333.33 ms and become 334.
    setAnimationDurationMs(std::ceil(static_cast<float>(frames) * MS_PER_FRAME));
}

bool Y3DModelDraw::setAnimationDurationMs(float milliseconds)
{
    Animatable3DObjClass* playing = animatable();
    if (playing == nullptr)
        return false;
    HAnimClass* animation = playing->Peek_Animation();
    if (animation == nullptr || animation->Get_Frame_Rate() <= 0.0f)
        return false;
    // The speed is a factor on the natural length: 60 frames at 30 per second last 2000 ms, so a
    // request for 1000 ms sets 2.0. Zero or negative lengths are refused, which keeps the division
    // valid.
    const float natural = static_cast<float>(animation->Get_Num_Frames()) * 1000.0f / animation->Get_Frame_Rate();
    if (natural <= 0.0f || milliseconds <= 0.0f)
        return false;
    playing->Set_Animation_Speed(natural / milliseconds);
    return true;
}

// Measures the first listed animation, whichever one the state actually plays. Returns a negative
// value when there is no animation or its length is unknown.
float Y3DModelDraw::firstAnimationDuration(const ModelConditionState& state) const
{
    if (state.animations.empty())
        return -1.0f;
    HAnimClass* animation = animationOf(state.animations.front());
    if (animation == nullptr)
        return -1.0f;
    // Only the duration stored by animationOf is needed, so the reference can go before it is
    // read.
    animation->Release_Ref();
    return state.animations.front().durationMs;
}

// When a transition leads to a waiting ordinary state, the time is shared between the two in
// proportion to their natural lengths. If either length is unknown, the current animation gets all
// of it.
void Y3DModelDraw::setAnimationCompletionTime(uint32_t frames)
{
    if (isTransitionState(m_curState) && m_nextState != nullptr && !isTransitionState(m_nextState)) {
        const float first = firstAnimationDuration(*m_curState);
        const float second = firstAnimationDuration(*m_nextState);
        if (first > 0.0f && second > 0.0f) {
            // For 30 frames with lengths of 1000 and 2000 ms, the transition gets 10 and the next
            // state 20. Rounding down leaves the odd frame to the next state, so the parts still
            // add up to the request.
            const uint32_t part =
                static_cast<uint32_t>(std::floor(static_cast<float>(frames) * first / (first + second)));
            setAnimationLoopDuration(part);
            // Must follow setAnimationLoopDuration, which resets this field to -1.
            m_pendingCompletionFrames = static_cast<int32_t>(frames - part);
            return;
        }
    }
    setAnimationLoopDuration(frames);
}

void Y3DModelDraw::setAnimationFrame(int32_t frame)
{
    if (m_renderObject == nullptr || m_curState == nullptr || m_curAnimationIndex < 0 ||
        static_cast<std::size_t>(m_curAnimationIndex) >= m_curState->animations.size())
        return;
    HAnimClass* animation = animationOf(m_curState->animations[static_cast<std::size_t>(m_curAnimationIndex)]);
    if (animation == nullptr)
        return;
    // Manual mode holds the given frame, so the animation no longer advances by itself.
    m_renderObject->Set_Animation(animation, static_cast<float>(frame), MODEL_ANIM_MANUAL);
    animation->Release_Ref();
}

void Y3DModelDraw::setPauseAnimation(bool pause)
{
    // A second pause must not get through: it would store the manual mode as the one to return to.
    if (m_animationPaused == pause)
        return;
    m_animationPaused = pause;
    Animatable3DObjClass* playing = animatable();
    if (playing == nullptr)
        return;
    float frame = 0.0f;
    int32_t frames = 0;
    int32_t mode = 0;
    float speed = 1.0f;
    HAnimClass* animation = playing->Peek_Animation_And_Info(frame, frames, mode, speed);
    if (animation == nullptr)
        return;
    // The frame is computed for this moment, so that pausing and resuming both continue from the
    // pose on show and not from the frame the animation was started at.
    const float now = playing->Compute_Current_Frame();
    if (pause) {
        m_pausedMode = mode;
        playing->Set_Animation(animation, now, MODEL_ANIM_MANUAL);
    } else {
        playing->Set_Animation(animation, now, m_pausedMode);
    }
}

void Y3DModelDraw::watchAnimation()
{
    const ModelConditionState::Animation* current = currentAnimation();
    if (current != nullptr &&
        (current->isIdle || (m_curState->animationFlags & MODEL_ANIMFLAG_RESTART_ANIM_WHEN_COMPLETE) != 0) &&
        m_renderObject != nullptr && animatable() != nullptr && animatable()->Is_Animation_Complete()) {
        startStateAnimation(m_curState, -1.0f);
        // The restart may have chosen another animation, so the entry is read again; otherwise the
        // speed would be matched to the old one's distance.
        current = currentAnimation();
    }
    if (current != nullptr && current->distanceCovered > 0.0f)
        matchAnimationToSpeed(current->distanceCovered);
}

void Y3DModelDraw::matchAnimationToSpeed(float distance)
{
    const Object* object = drawable() != nullptr ? drawable()->getObject() : nullptr;
    if (object == nullptr)
        return;
    const PhysicsBehaviorInterface* physics = physicsOf(*object);
    const float speed = physics != nullptr ? physics->speedMagnitude() : 0.0f;
    // Distance over speed is a count of logic frames: a distance of 20 at speed 2 takes 10 frames,
    // about 333 ms. An object at rest keeps the last animation speed, which also avoids dividing
    // by zero.
    if (speed > 0.0f)
        setAnimationDurationMs(distance / speed * MS_PER_FRAME);
}

// ---- Sub-objects.

void Y3DModelDraw::setSubObjectTreeHidden(RenderObjClass& sub, bool hidden)
{
    sub.Set_Hidden(hidden);
    const HTreeClass* tree = m_renderObject->Get_HTree();
    if (tree == nullptr)
        return;
    const int32_t bone = m_renderObject->Get_Sub_Object_Bone_Index(&sub);
    const int32_t count = m_renderObject->Get_Num_Sub_Objects();
    for (int32_t i = 0; i < count; ++i) {
        RenderObjClass* other = m_renderObject->Get_Sub_Object(i);
        if (other == nullptr)
            continue;
        if (boneIsBelow(*tree, m_renderObject->Get_Sub_Object_Bone_Index(other), bone))
            other->Set_Hidden(hidden);
        // Get_Sub_Object gives a reference, released on each turn of the loop.
        other->Release_Ref();
    }
}

void Y3DModelDraw::applySubObjects(const std::vector<ModelConditionState::SubObject>& list)
{
    if (m_renderObject == nullptr)
        return;
    // Entries apply in list order, so a later one for a child overrides what an earlier one did to
    // its parent's whole tree.
    for (const ModelConditionState::SubObject& entry : list) {
        RenderObjClass* sub = m_renderObject->Find_Sub_Object(entry.name.str());
        if (sub == nullptr)
            continue;
        setSubObjectTreeHidden(*sub, entry.hidden);
        sub->Release_Ref();
    }
}

// Only records the wish; nothing changes on screen until updateSubObjects runs. Names match
// without regard to case, and a repeated call changes the existing entry, so the list does not
// grow.
void Y3DModelDraw::showSubObject(const AsciiString& name, bool show)
{
    if (name.isEmpty())
        return;
    bool found = false;
    for (SubObjectOverride& entry : m_subObjectOverrides) {
        if (entry.name.compareNoCase(name.str()) == 0) {
            entry.hidden = !show;
            found = true;
        }
    }
    if (!found)
        m_subObjectOverrides.push_back({name, !show});
}

void Y3DModelDraw::updateSubObjects()
{
    if (m_renderObject == nullptr)
        return;
    for (const SubObjectOverride& entry : m_subObjectOverrides) {
        RenderObjClass* sub = m_renderObject->Find_Sub_Object(entry.name.str());
        if (sub == nullptr)
            continue;
        setSubObjectTreeHidden(*sub, entry.hidden);
        sub->Release_Ref();
    }
}

void Y3DModelDraw::updateHeadlights(bool hidden)
{
    // Stored even without a render object, so the wish is not lost.
    m_headlightsHidden = hidden;
    if (m_renderObject == nullptr)
        return;
    const int32_t count = m_renderObject->Get_Num_Sub_Objects();
    for (int32_t i = 0; i < count; ++i) {
        RenderObjClass* sub = m_renderObject->Get_Sub_Object(i);
        if (sub == nullptr)
            continue;
        // Matches the text anywhere in the name, in capitals only.
        if (std::strstr(sub->Get_Name(), "HEADLIGHT") != nullptr)
            sub->Set_Hidden(hidden);
        sub->Release_Ref();
    }
}

// ---- Particle systems on bones (decoration: never saved).

void Y3DModelDraw::createBoneParticleSystems()
{
    // Cleared before the checks, so a refused attempt does not stay pending.
    m_particleSystemsPending = false;
    Drawable* owner = drawable();
    if (owner == nullptr || m_curState == nullptr || TheParticleSystemManager == nullptr ||
        (owner->statusBits() & STATUS_NO_STATE_PARTICLES) != 0)
        return;
    const bool quiet = drawableHidden() || m_fullyObscuredByShroud;
    for (const ModelConditionState::ParticleSysBone& entry : m_curState->particleSysBones) {
        ParticleSystem* system = TheParticleSystemManager->createSystem(entry.particleSystem, true);
        if (system == nullptr)
            continue;
        Coord3D at{0.0f, 0.0f, 0.0f};
        float angle = 0.0f;
        int32_t bone = 0;
        if (m_renderObject != nullptr) {
            bone = m_renderObject->Get_Bone_Index(entry.boneName.str());
            // Bone 0 stands for no usable bone: the system then stays at the drawable's origin,
            // and updateBonesForClientParticleSystems passes over it.
            if (bone != 0) {
                const Matrix3D saved = m_renderObject->Get_Transform();
                Matrix3D scaled;
                const float scale = owner->scale();
                scaled.Row[0].X = scale;
                scaled.Row[1].Y = scale;
                scaled.Row[2].Z = scale;
                // The object is briefly placed with the scale alone, so the bone's position comes
                // out relative to the drawable, as a system that follows it needs. The saved
                // transform must be put back before anything else uses the object.
                m_renderObject->Set_Transform(scaled);
                const Matrix3D boneTransform = m_renderObject->Get_Bone_Transform(bone);
                m_renderObject->Set_Transform(saved);
                const Vector3 position = boneTransform.Get_Translation();
                at = Coord3D{position.X, position.Y, position.Z};
                // The heading of the bone's X axis about Z: an axis pointing along Y gives
                // atan2(1, 0), a quarter turn.
                angle = GameMath::atan2(boneTransform.Row[1].X, boneTransform.Row[0].X);
            }
        }
        system->moveTo(at);
        system->rotateLocalTransformZ(angle);
        system->followDrawable(owner);
        system->setKeepInSaveGame(false);
        // A hidden or shrouded drawable still gets its systems, only silent, so that
        // updateAttachedParticleSystemsEmission can start them later.
        if (quiet)
            system->stopEmission();
        // The id is kept and not the pointer, because a system may end by itself; each later use
        // looks it up and skips those that are gone.
        m_particleSystems.push_back({system->getSystemID(), bone});
    }
}

bool Y3DModelDraw::updateBonesForClientParticleSystems()
{
    if (m_curState == nullptr || m_renderObject == nullptr || TheParticleSystemManager == nullptr)
        return true;
    for (const AttachedParticleSystem& entry : m_particleSystems) {
        ParticleSystem* system = TheParticleSystemManager->findSystemById(entry.id);
        if (system == nullptr || entry.boneIndex == 0)
            continue;
        // Unlike at creation, the object's real transform applies here, so the bone is in world
        // space and the system is told so below.
        const Matrix3D bone = m_renderObject->Get_Bone_Transform(entry.boneIndex);
        const Vector3 position = bone.Get_Translation();
        system->moveTo(Coord3D{position.X, position.Y, position.Z});
        system->rotateLocalTransformZ(GameMath::atan2(bone.Row[1].X, bone.Row[0].X));
        system->setOffsetTransform(bone);
        system->setLocalTransformIsWorld(true);
    }
    return true;
}

void Y3DModelDraw::stopAttachedParticleSystems()
{
    if (TheParticleSystemManager != nullptr)
        for (const AttachedParticleSystem& entry : m_particleSystems)
            if (ParticleSystem* system = TheParticleSystemManager->findSystemById(entry.id); system != nullptr)
                system->markDestroyed();
    // The ids are dropped even without a manager, so no later pass looks for systems of the old
    // state.
    m_particleSystems.clear();
}

void Y3DModelDraw::updateAttachedParticleSystemsEmission()
{
    if (TheParticleSystemManager == nullptr)
        return;
    // The same test as at creation; to be called when the hidden or shroud state changes, since
    // the systems do not check it themselves.
    const bool quiet = drawableHidden() || m_fullyObscuredByShroud;
    for (const AttachedParticleSystem& entry : m_particleSystems) {
        ParticleSystem* system = TheParticleSystemManager->findSystemById(entry.id);
        if (system == nullptr)
            continue;
        if (quiet)
            system->stopEmission();
        else
            system->startEmission();
    }
}
