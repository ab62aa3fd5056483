#pragma once
// TintEnvelope: an attack-sustain-decay envelope of an RGB offset that a drawable adds to its
// model's colour (negative channels darken, positive ones brighten). The drawable keeps one for
// the selection flash and one for colour tints, status tints and timed flashes; it advances them
// once per client update. Client-side only: never read by the simulation.
//
// States: idle -> attack (play) -> sustain (peak reached with sustain frames left, or play at the
// peak) -> decay (sustain exhausted, or released) -> idle. The attack never snaps to the peak: it
// stops within one step of it.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>

class TintEnvelope : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(TintEnvelope, "TintEnvelope")

public:
    enum State : uint8_t { IDLE = 0, ATTACK = 1, DECAY = 2, SUSTAIN = 3 };
    // The "hold until released" sustain count (-2 as an unsigned count).
    static constexpr uint32_t SUSTAIN_UNTIL_RELEASED = 4294967294u;

    TintEnvelope() = default;

    // Heads for `colour` from the current colour over `attackFrames` (0 counts as 1), holds it
    // `sustainFrames` frames, then decays to nothing over `decayFrames` (0 counts as 1). Answers the
    // distance between the current colour and the new peak; at 0.001 or less it sustains at once.
    float play(const RGBColor& colour, uint32_t attackFrames, uint32_t decayFrames, uint32_t sustainFrames);
    // One frame.
    void update();

    // Releases the tint into decay, or drops it at the next update (idle).
    void release() { m_state = DECAY; }
    // Takes every value of the other envelope (rates, colours, sustain, state and the on flag), so
    // that a rider flashes and fades with its carrier.
    void copyStateFrom(const TintEnvelope& other)
    {
        m_attackRate = other.m_attackRate;
        m_decayRate = other.m_decayRate;
        m_peakColor = other.m_peakColor;
        m_currentColor = other.m_currentColor;
        m_sustainFrames = other.m_sustainFrames;
        m_state = other.m_state;
        m_active = other.m_active;
    }
    void setIdle() { m_state = IDLE; }

    State state() const { return m_state; }
    bool isActive() const { return m_active; }
    const RGBColor& currentColor() const { return m_currentColor; }
    const RGBColor& peakColor() const { return m_peakColor; }
    uint32_t sustainFrames() const { return m_sustainFrames; }

    // Version 1: the four colours (three reals each), sustain frames, active, then the state byte.
    // A loaded colour that is not finite or a state outside the four is XFER_STATUS_BAD_VALUE.
    void crc(Xfer& xfer) override { (void)xfer; }
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    RGBColor m_attackRate;
    RGBColor m_decayRate;
    RGBColor m_peakColor;
    RGBColor m_currentColor;
    uint32_t m_sustainFrames = 0;
    State m_state = IDLE;
    bool m_active = false;
};
