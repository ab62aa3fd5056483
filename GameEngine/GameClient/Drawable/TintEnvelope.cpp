/*
 * Steps a colour offset towards a peak, holds it there and fades it back to nothing. play() turns
 * frame counts into per-frame colour steps, and update() adds one such step per call and changes
 * state when less than a step is left. Distances are lengths in RGB space, so the three channels
 * arrive together.
 */
#include "GameEngine/GameClient/Drawable/TintEnvelope.h"

#include "GameEngine/Settings/Xfer.h"

#include <cmath>

namespace {

constexpr float CLOSE_ENOUGH = 0.001f;

float length(const RGBColor& c)
{
    return std::sqrt(c.red * c.red + c.green * c.green + c.blue * c.blue);
}

RGBColor difference(const RGBColor& a, const RGBColor& b)
{
    return RGBColor{a.red - b.red, a.green - b.green, a.blue - b.blue};
}

void add(RGBColor& to, const RGBColor& step)
{
    to.red += step.red;
    to.green += step.green;
    to.blue += step.blue;
}

} // namespace

float TintEnvelope::play(const RGBColor& colour, uint32_t attackFrames, uint32_t decayFrames, uint32_t sustainFrames)
{
    m_peakColor = colour;
    const float attack = static_cast<float>(attackFrames == 0 ? 1u : attackFrames);
    const float decay = static_cast<float>(decayFrames == 0 ? 1u : decayFrames);
    // The attack starts from the colour now shown, so a new tint can interrupt another without a
    // jump.
    const RGBColor toPeak = difference(colour, m_currentColor);
    m_attackRate = RGBColor{toPeak.red / attack, toPeak.green / attack, toPeak.blue / attack};
    // Based on the peak, not on the current colour: a red of 0.8 over 4 frames decays by 0.2 a
    // frame.
    m_decayRate = RGBColor{-colour.red / decay, -colour.green / decay, -colour.blue / decay};
    m_state = ATTACK;
    m_active = true;
    m_sustainFrames = sustainFrames;
    const float distance = length(difference(m_currentColor, colour));
    if (distance <= CLOSE_ENOUGH)
        m_state = SUSTAIN;
    return distance;
}

void TintEnvelope::update()
{
    switch (m_state) {
    case IDLE:
        // Clears the remainder of under one step that DECAY leaves behind.
        m_currentColor = RGBColor{};
        m_active = false;
        break;
    case ATTACK: {
        const float left = length(difference(m_currentColor, m_peakColor));
        if (left < length(m_attackRate) || left <= CLOSE_ENOUGH) {
            m_state = m_sustainFrames != 0 ? SUSTAIN : DECAY;
            break;
        }
        add(m_currentColor, m_attackRate);
        m_active = true;
        break;
    }
    case DECAY: {
        const float left = length(m_currentColor);
        if (left < length(m_decayRate) || left <= CLOSE_ENOUGH) {
            m_state = IDLE;
            m_active = false;
            break;
        }
        add(m_currentColor, m_decayRate);
        m_active = true;
        break;
    }
    case SUSTAIN:
        // SUSTAIN_UNTIL_RELEASED is counted down like any other value; it is merely too large to
        // run out in practice.
        if (m_sustainFrames != 0)
            --m_sustainFrames;
        else
            m_state = DECAY;
        break;
    }
}

void TintEnvelope::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    for (RGBColor* colour : {&m_attackRate, &m_decayRate, &m_peakColor, &m_currentColor}) {
        xfer.xferUser(colour, sizeof(RGBColor));
        // A NaN would fail the distance comparisons in update() and leave the envelope stuck in
        // its state.
        if (xfer.mode() == XFER_MODE_LOAD &&
            !(std::isfinite(colour->red) && std::isfinite(colour->green) && std::isfinite(colour->blue)))
            throw XFER_STATUS_BAD_VALUE;
    }
    xfer.xferUnsignedInt(m_sustainFrames);
    xfer.xferBool(m_active);
    uint8_t state = m_state;
    xfer.xferUnsignedByte(state);
    // Checked before the cast, so m_state does not take a value the switch cannot handle.
    if (state > SUSTAIN)
        throw XFER_STATUS_BAD_VALUE;
    m_state = static_cast<State>(state);
}
