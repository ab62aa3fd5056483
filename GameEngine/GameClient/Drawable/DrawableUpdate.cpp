// The time-driven side of a drawable: its client update once per logic frame and its drawing.
#include "GameEngine/GameClient/Drawable/Drawable.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

namespace {

// Frames between two timed flashes of the colour tint.
constexpr uint32_t FLASH_INTERVAL = 15;
// A drawable that moved this far (squared) since its previous transform is drawn unblended.
constexpr float BLEND_DISTANCE_SQUARED = 10000.0f;

// Unpacks the low 24 bits, red uppermost, and ignores the top byte: 0x00FF8000 gives red 1.0,
// green 128/255 (about 0.5) and blue 0.
RGBColor colourOf(Color argb)
{
    return RGBColor{static_cast<float>((argb >> 16) & 0xFFu) / 255.0f, static_cast<float>((argb >> 8) & 0xFFu) / 255.0f,
                    static_cast<float>(argb & 0xFFu) / 255.0f};
}

} // namespace

// The order matters: modules run first, expiry returns before anything later touches this
// drawable, and the envelopes step last, so a flash or status tint started in this call already
// takes its first step here.
void Drawable::clientUpdate()
{
    if (ClientUpdateModule* const* updates = clientUpdateModules())
        for (; *updates != nullptr; ++updates)
            (*updates)->clientUpdate();

    if (m_fadeMode != FADE_NONE) {
        // Fading in counts up and fading out counts down. With a length of 10, frame 3 gives
        // opacity 0.3 when fading in and 0.7 when fading out.
        const uint32_t done = m_fadeMode == FADE_IN ? m_fadeFrame : m_fadeLength - m_fadeFrame;
        m_explicitOpacity = m_fadeLength != 0 ? static_cast<float>(done) / static_cast<float>(m_fadeLength) : 1.0f;
        // Tested after the increment, so the step at which m_fadeFrame equals m_fadeLength still
        // sets the final opacity before the mode is cleared.
        if (++m_fadeFrame > m_fadeLength)
            m_fadeMode = FADE_NONE;
    }

    stepDecalFade();

    // An expiration frame of 0 means the drawable does not expire.
    if (m_expirationFrame != 0 && TheGameLogic != nullptr && TheGameLogic->getFrame() >= m_expirationFrame) {
        if (TheGameClient != nullptr) {
            TheGameClient->discardDrawable(this);
            return; // this drawable is gone
        }
    }

    // Flashes fall on multiples of FLASH_INTERVAL, not at a fixed delay after the request: a count
    // of 3 set at frame 20 fires at 30, 45 and 60. One flash rises in a single step and decays
    // over 4, so it is over before the next begins.
    if (m_flashCount > 0 && TheGameClient != nullptr && TheGameClient->frameNumber() % FLASH_INTERVAL == 0) {
        tintEnvelope().play(colourOf(m_flashColor), 0, 4, 0);
        m_status &= ~uint32_t{DRAWABLE_STATUS_TINT_COLOR_LOCKED};
        --m_flashCount;
    }

    // Acts on a change only. Playing the tint again each frame would recompute the attack from the
    // current colour each time, and the peak would be approached but not reached on schedule.
    if (m_tintStatus != m_previousTintStatus)
        stepStatusTint();
    m_previousTintStatus = m_tintStatus;
    // Cleared after the copy above, so the poisoned bit has to be set again for each update. Its
    // removal counts as a change at the next update.
    if (m_object != nullptr && !m_object->isEffectivelyDead())
        m_tintStatus &= ~uint32_t{TINT_STATUS_POISONED};

    if (m_colorTintEnvelope != nullptr)
        m_colorTintEnvelope->update();
    if (m_selectionFlashEnvelope != nullptr)
        m_selectionFlashEnvelope->update();

    keepAmbientSoundAlive();
}

// Fades the terrain decal through the first draw module only; a drawable without modules keeps its
// fade state untouched.
void Drawable::stepDecalFade()
{
    if (m_decalType == TERRAIN_DECAL_NONE) {
        m_decalOpacity = 0.0f;
        return;
    }
    DrawModule* const* modules = drawModules();
    DrawModule* first = modules[0];
    if (first == nullptr)
        return;
    if (m_decalFadeStep != 0.0f) {
        // The module gets the opacity from before this step. With a step of 0.25 from 0.5, it is
        // sent 0.5, then 0.75, and the closing branch sends the final 1.0. A fade-out ends by
        // removing the decal instead.
        first->setTerrainDecalOpacity(m_decalOpacity);
        m_decalOpacity += m_decalFadeStep;
    }
    if (m_decalFadeStep < 0.0f && m_decalOpacity <= 0.0f) {
        m_decalFadeStep = 0.0f;
        m_decalOpacity = 0.0f;
        if (m_decalType != TERRAIN_DECAL_NONE) {
            m_decalType = TERRAIN_DECAL_NONE;
            first->setTerrainDecal(TERRAIN_DECAL_NONE);
        }
    } else if (m_decalFadeStep > 0.0f && m_decalOpacity >= 1.0f) {
        m_decalOpacity = 1.0f;
        m_decalFadeStep = 0.0f;
        first->setTerrainDecalOpacity(1.0f);
    }
}

// Picks one tint by priority: disabled, then subdued, then frenzy. Other status bits have no tint
// here and lead to the release.
void Drawable::stepStatusTint()
{
    constexpr uint32_t UNTIL_RELEASED = TintEnvelope::SUSTAIN_UNTIL_RELEASED;
    if ((m_tintStatus & TINT_STATUS_DISABLED) != 0) {
        tintEnvelope().play(RGBColor{-0.5f, -0.5f, -0.5f}, 30, 30, UNTIL_RELEASED);
    } else if ((m_tintStatus & TINT_STATUS_SUBDUED) != 0) {
        tintEnvelope().play(RGBColor{-0.2f, -0.2f, 0.8f}, 150, 150, UNTIL_RELEASED);
    } else if ((m_tintStatus & TINT_STATUS_FRENZY) != 0) {
        static const KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");
        const bool isInfantry = resolvedTemplate() != nullptr && resolvedTemplate()->isKindOf(infantry);
        tintEnvelope().play(isInfantry ? RGBColor{0.0f, -0.7f, -0.7f} : RGBColor{0.2f, -0.2f, -0.2f}, 30, 30,
                            UNTIL_RELEASED);
    } else {
        // Decay keeps the rate set by the last play, so a subdued tint takes about 150 updates to
        // vanish from its peak and a disabled one about 30.
        tintEnvelope().release();
    }
}

void Drawable::draw()
{
    const bool liveObject = m_object != nullptr && !m_object->isEffectivelyDead();
    // Runs before the hidden test, so the glow also fades while nothing is drawn. From 1.0 it goes
    // 0.8, 0.64 and so on, and is cut to 0 once it is at most 0.001; frenzy holds it still.
    if ((m_tintStatus & TINT_STATUS_FRENZY) == 0) {
        if ((m_object != nullptr && m_object->isEffectivelyDead()) || m_detectedGlow <= 0.001f)
            m_detectedGlow = 0.0f;
        else if (TheGameClient == nullptr || !TheGameClient->isExplicitRenderOnlyFrame())
            m_detectedGlow *= 0.8f;
    }
    if (m_hidden || m_hiddenByStealth || m_shroudHidden)
        return;

    if (liveObject) {
        const bool shadows = m_stealthLook != STEALTHLOOK_VISIBLE_DETECTED;
        if (shadows)
            m_status |= DRAWABLE_STATUS_SHADOWS;
        else
            m_status &= ~uint32_t{DRAWABLE_STATUS_SHADOWS};
        for (DrawModule* const* module = drawModules(); *module != nullptr; ++module)
            (*module)->setShadowsEnabled(shadows);
    }

    // Works on a copy, so blending and client physics do not alter the drawable's own transform.
    // The instance matrix and physics are applied after the blend, on top of the blended position.
    Matrix3D transform = *getTransform();
    float fraction = 0.0f;
    if (renderInterpolationFraction(&fraction))
        Matrix3D::Interpolate(m_previousTransform, transform, fraction, transform);
    if (!m_instanceIsIdentity)
        transform = transform * m_instance;
    applyClientPhysics(transform);
    for (DrawModule* const* module = drawModules(); *module != nullptr; ++module)
        (*module)->doDrawModule(&transform);
}

// Finds how far between the previous and the current transform this render frame lies. With the
// last transform at update 100, a gap of 2, update 101 and a blend of 0.5, the fraction is (1 +
// 0.5) / 2 = 0.75. The output may be written even when the answer is false, so use it only on
// true.
bool Drawable::renderInterpolationFraction(float* fraction) const
{
    const GameClient* client = TheGameClient;
    // The last test also keeps the unsigned subtraction below from wrapping.
    if (client == nullptr || !client->isRenderOnlyFrame() || m_lastTransformFrame == 0 ||
        client->updateCount() < m_lastTransformFrame)
        return false;
    float value = (static_cast<float>(client->updateCount() - m_lastTransformFrame) + client->renderBlend()) /
                  static_cast<float>(m_transformFrameGap);
    if (value >= 1.0f)
        return false;
    if (value < 0.0f)
        value = 0.0f;
    if (fraction != nullptr)
        *fraction = value;
    const Coord3D* current = m_object != nullptr ? m_object->getPosition() : getPosition();
    const Vector3 previous = m_previousTransform.Get_Translation();
    const float dx = current->x - previous.X;
    const float dy = current->y - previous.Y;
    const float dz = current->z - previous.Z;
    // A jump is shown at once instead of as a slide: a move of 60 by 80 gives exactly 10000 and is
    // not blended.
    return dx * dx + dy * dy + dz * dz < BLEND_DISTANCE_SQUARED;
}

void Drawable::renderInterpolationOffset(Coord3D* offset) const
{
    if (offset == nullptr)
        return;
    *offset = Coord3D{};
    float fraction = 0.0f;
    if (!renderInterpolationFraction(&fraction))
        return;
    const Vector3 current = getTransform()->Get_Translation();
    const Vector3 previous = m_previousTransform.Get_Translation();
    // The offset leads back from the current position to the blended one: with a fraction of 0.75
    // and a move of 8 along x, it is -2.
    const float scale = fraction - 1.0f;
    *offset =
        Coord3D{(current.X - previous.X) * scale, (current.Y - previous.Y) * scale, (current.Z - previous.Z) * scale};
}
