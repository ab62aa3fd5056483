/*
 * Both draw modules own a render object and may hold a shadow made for it; they pose the model at
 * each draw and give both back on destruction. The default draw makes its model in the
 * constructor. A debris piece stays empty until setModelName, gets its animations from
 * setAnimNames, and doDrawModule then moves it through its phases. The render object is given the
 * address of m_renderInfo, a member, so the module must stay in place while the model uses it.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDefaultDraw.h"

#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/FXList.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

#include <strings.h>

namespace {

// Without a drawable the model keeps its natural size.
float drawableScale(const Drawable* drawable)
{
    return drawable != nullptr ? drawable->scale() : 1.0f;
}

// A shadow of the kind for the model, with no sizes, carrying the draw's flags; null without a
// shadow manager or when the manager makes none.
Shadow* makeShadow(RenderObjClass* model, uint8_t type, Drawable* drawable, bool enabled, bool obscured)
{
    if (TheShadowManager == nullptr || model == nullptr)
        return nullptr;
    ShadowTypeInfo info;
    info.type = type;
    Shadow* shadow = TheShadowManager->addShadow(model, &info, drawable);
    // The flags are copied at once because the setters may have run before a shadow existed; the
    // module's own copies bridge that time.
    if (shadow != nullptr) {
        shadow->enabled = enabled ? 1 : 0;
        shadow->obscuredByShroud = obscured ? 1 : 0;
    }
    return shadow;
}

// Takes the pointer by reference and clears it, so a second call does nothing.
void releaseShadow(Shadow*& shadow)
{
    if (TheShadowManager != nullptr && shadow != nullptr)
        TheShadowManager->removeShadow(shadow);
    shadow = nullptr;
}

void setShadowFlags(Shadow* shadow, bool enabled, bool obscured)
{
    if (shadow == nullptr)
        return;
    shadow->enabled = enabled ? 1 : 0;
    shadow->obscuredByShroud = obscured ? 1 : 0;
}

} // namespace

// ---- Y3DDefaultDraw.

Y3DDefaultDraw::Y3DDefaultDraw(Thing* thing, const ModuleData* moduleData) : DrawModule(thing, moduleData)
{
    Drawable* drawable = getDrawable();
    // Set before the render object is made, since that call is handed this record.
    m_renderInfo.drawable = drawable;
    const ThingTemplate* type = drawable != nullptr ? drawable->resolvedTemplate() : nullptr;
    if (type == nullptr || type->getLTAName().isEmpty())
        return;
    m_renderObject = createDrawModuleRenderObject(type->getLTAName(), drawableScale(drawable), 0, &m_renderInfo);
    // Needs the model made above: makeShadow returns null for a null one, so a failed model also
    // means no shadow.
    m_shadow = makeShadow(m_renderObject, SHADOW_VOLUME, drawable, m_shadowsEnabled, m_obscuredByShroud);
}

Y3DDefaultDraw::~Y3DDefaultDraw()
{
    // The shadow goes first, while the model it was made for still exists.
    releaseShadow(m_shadow);
    releaseDrawModuleRenderObject(m_renderObject);
}

void Y3DDefaultDraw::setShadowsEnabled(bool enabled)
{
    m_shadowsEnabled = enabled;
    setShadowFlags(m_shadow, m_shadowsEnabled, m_obscuredByShroud);
}

void Y3DDefaultDraw::setFullyObscuredByShroud(bool obscured)
{
    m_obscuredByShroud = obscured;
    setShadowFlags(m_shadow, m_shadowsEnabled, m_obscuredByShroud);
}

void Y3DDefaultDraw::doDrawModule(const Matrix3D* transform)
{
    if (m_renderObject == nullptr || transform == nullptr)
        return;
    poseDrawModuleRenderObject(*m_renderObject, *transform, drawableScale(getDrawable()));
}

void Y3DDefaultDraw::reactToTransformChange(const Matrix3D*, const Coord3D*, float)
{
    // Uses the drawable's present matrix; the arguments describe the state before the change.
    if (m_renderObject != nullptr && getDrawable() != nullptr)
        m_renderObject->Set_Transform(*getDrawable()->getTransformMatrix());
}

void Y3DDefaultDraw::xfer(Xfer& xfer)
{
    // No state of its own is saved: the constructor makes the model from the drawable's type.
    xferVersionAndBase<DrawModule>(this, xfer);
}

// ---- Y3DDebrisDraw.

Y3DDebrisDraw::Y3DDebrisDraw(Thing* thing, const ModuleData* moduleData) : DrawModule(thing, moduleData)
{
    m_renderInfo.drawable = getDrawable();
}

Y3DDebrisDraw::~Y3DDebrisDraw()
{
    releaseShadow(m_shadow);
    releaseDrawModuleRenderObject(m_renderObject);
    releaseAnimations();
}

void Y3DDebrisDraw::setShadowsEnabled(bool enabled)
{
    m_shadowsEnabled = enabled;
    setShadowFlags(m_shadow, m_shadowsEnabled, m_obscuredByShroud);
}

void Y3DDebrisDraw::setFullyObscuredByShroud(bool obscured)
{
    m_obscuredByShroud = obscured;
    setShadowFlags(m_shadow, m_shadowsEnabled, m_obscuredByShroud);
}

void Y3DDebrisDraw::releaseAnimations()
{
    // Iterates by reference so that the slots are cleared too; setAnimNames refills them and the
    // destructor may find them already empty.
    for (HAnimClass*& animation : m_animations) {
        if (animation != nullptr)
            animation->Release_Ref();
        animation = nullptr;
    }
}

void Y3DDebrisDraw::setModelName(const AsciiString& name, Color colour, int32_t shadowType)
{
    // The first model stays: once there is a render object, later calls change nothing, not even
    // the stored name and colour.
    if (m_renderObject != nullptr || name.isEmpty())
        return;
    // Colour 0 means no tint. Other colours are made opaque: 0x00204060 becomes 0xFF204060.
    const uint32_t tint = colour != 0 ? (static_cast<uint32_t>(colour) | 0xFF000000u) : 0u;
    m_renderObject = createDrawModuleRenderObject(name, drawableScale(getDrawable()), tint, &m_renderInfo);
    releaseShadow(m_shadow);
    if (shadowType != 0)
        m_shadow = makeShadow(m_renderObject, static_cast<uint8_t>(shadowType), getDrawable(), m_shadowsEnabled,
                              m_obscuredByShroud);
    // Kept for xfer, which saves the name and colour and makes the model from them again.
    m_modelName = name;
    m_modelColour = colour;
}

void Y3DDebrisDraw::setAnimNames(const AsciiString& initial, const AsciiString& flying, const AsciiString& final,
                                 const FXList* finalFX)
{
    releaseAnimations();
    const auto find = [](const AsciiString& name) -> HAnimClass* {
        return name.isEmpty() || TheAssetManager == nullptr ? nullptr : TheAssetManager->Get_HAnim(name.str());
    };
    m_animations[PHASE_INITIAL] = find(initial);
    m_animations[PHASE_FLYING] = find(flying);
    // "STOP" is matched in any letter case. The flying animation is then looked up a second time
    // for the final slot, so each slot has its own reference to release.
    m_finalHold = final.compareNoCase("STOP") == 0;
    const AsciiString finalName = m_finalHold ? flying : final;
    m_animations[PHASE_FINAL] = find(finalName);
    // Starts the piece over, but plays nothing yet; the next real frame's doDrawModule sets the
    // animation.
    m_phase = PHASE_INITIAL;
    m_drawCount = 0;
    m_finalFX = finalFX;
    // Stores the resolved final name, so "STOP" itself is lost here and xfer has to save
    // m_finalHold separately.
    m_animationNames = {initial, flying, finalName};
}

void Y3DDebrisDraw::doDrawModule(const Matrix3D* transform)
{
    if (m_renderObject == nullptr || transform == nullptr)
        return;
    Drawable* drawable = getDrawable();
    // Posed before the test for render-only frames, so the piece still moves smoothly in frames
    // that leave its phase alone.
    poseDrawModuleRenderObject(*m_renderObject, *transform, drawableScale(drawable));
    if (TheGameClient != nullptr && TheGameClient->isRenderOnlyFrame())
        return;

    const int32_t previous = m_phase;
    const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
    // Landing can end the initial phase as well as the flying one. The count is raised at the end
    // of the method, so the first four real draws see 0 to 3 and cannot land; a piece thrown from
    // ground level gets time to rise.
    if (m_phase != PHASE_FINAL && object != nullptr && object->getHeightAboveTerrain() <= 0.0f && m_drawCount > 3) {
        m_phase = PHASE_FINAL;
    } else if (m_phase < PHASE_FINAL) {
        // A model that is not an HLOD is not asked about its animation and moves on one phase per
        // real draw. An HLOD waits until its animation is complete.
        if (m_renderObject->Get_Class_Id() != RenderObjClass::CLASS_ID_HLOD)
            ++m_phase;
        else if (const auto* animatable = dynamic_cast<const Animatable3DObjClass*>(m_renderObject);
                 animatable != nullptr && animatable->Is_Animation_Complete())
            ++m_phase;
    }

    HAnimClass* animation = m_animations[static_cast<std::size_t>(m_phase)];
    // Setting the animation restarts it at frame 0, so it is done only on a change. The phase is
    // compared too because under the final hold the flying and final slots name the same
    // animation, and the pointer alone would not show the change.
    if (animation != nullptr && (animation != m_renderObject->Peek_Animation() || m_phase != previous)) {
        static constexpr int32_t PhaseModes[3] = {Animatable3DObjClass::ANIM_MODE_ONCE,
                                                  Animatable3DObjClass::ANIM_MODE_LOOP,
                                                  Animatable3DObjClass::ANIM_MODE_ONCE};
        int32_t mode = PhaseModes[m_phase];
        // True only in the draw that enters the final phase, so the effect plays once. It sits
        // inside the animation test: with an empty final slot no effect is played.
        if (m_phase == PHASE_FINAL && previous != PHASE_FINAL) {
            if (m_finalFX != nullptr && drawable != nullptr)
                m_finalFX->playAtPosition(drawable->getPosition(), drawable->getTransformMatrix());
            // Manual mode does not advance by itself, so the flying animation stays at the frame 0
            // set below.
            if (m_finalHold)
                mode = Animatable3DObjClass::ANIM_MODE_MANUAL;
        }
        m_renderObject->Set_Animation(animation, 0.0f, mode);
    }
    ++m_drawCount;
}

void Y3DDebrisDraw::reactToTransformChange(const Matrix3D*, const Coord3D*, float)
{
    if (m_renderObject != nullptr && getDrawable() != nullptr)
        m_renderObject->Set_Transform(*getDrawable()->getTransformMatrix());
}

void Y3DDebrisDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<DrawModule>(this, xfer);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    AsciiString name = m_modelName;
    xfer.xferAsciiString(name);
    Color colour = m_modelColour;
    xfer.xferUnsignedInt(colour);
    // Type 0 asks for no shadow. setModelName ignores the call if the module already has a model.
    if (loading)
        setModelName(name, colour, 0);
    std::array<AsciiString, 3> names = m_animationNames;
    for (AsciiString& animation : names)
        xfer.xferAsciiString(animation);
    // Must come before the phase, count and hold are read, because setAnimNames resets all three.
    // The saved final name is never "STOP" after a hold, so the hold is false until it is read
    // below.
    if (loading)
        setAnimNames(names[0], names[1], names[2], nullptr);
    int32_t phase = m_phase;
    xfer.xferInt(phase);
    // The phase indexes the animation slots and the play modes, so a value outside 0 to 2 is
    // refused before it is stored.
    if (loading && (phase < PHASE_INITIAL || phase > PHASE_FINAL))
        throw XFER_STATUS_BAD_VALUE;
    m_phase = phase;
    xfer.xferInt(m_drawCount);
    xfer.xferBool(m_finalHold);
}
