#pragma once
// SnowManager ("TheSnowManager"): the device-independent part of the falling snow. It keeps a copy of
// the weather settings in effect (WeatherSetting::inEffect), a 64 x 64 table of random start heights
// of the flakes along the fall, the fall time that the device's update advances, and the
// show-weather switch of the scripts. The device layer derives from it and draws.
//
// The phase table is drawn from the client generator: display-dependent, never read by the logic.
// Main thread.

#include "GameEngine/Common/SubsystemInterface.h"

#include <array>
#include <cstdint>

class SnowManager : public SubsystemInterface {
public:
    static constexpr int32_t PHASE_TABLE_EDGE = 64;
    static constexpr int32_t PHASE_TABLE_SIZE = PHASE_TABLE_EDGE * PHASE_TABLE_EDGE;

    SnowManager();
    ~SnowManager() override;

    // Fall time 0, then updateIniSettings (the most derived one).
    void init() override;
    void postProcessLoad() override {}
    // Shows the weather again.
    void reset() override;
    void draw() override {}
    // Refills the phase table (whole numbers 0 .. trunc(SnowBoxDimensions) - 1) and copies the
    // settings in effect.
    virtual void updateIniSettings();

    void setVisible(bool visible) { m_showWeather = visible; }
    bool isVisible() const { return m_showWeather; }

    float phase(int32_t column, int32_t row) const
    {
        return m_phaseTable[static_cast<size_t>(row * PHASE_TABLE_EDGE + column)];
    }
    float fallTime() const { return m_fallTime; }
    float velocity() const { return m_velocity; }
    float fullFallTime() const { return m_fullFallTime; }
    float boxDimensions() const { return m_boxDimensions; }
    float gridSpacing() const { return m_inverseDensity; }
    float quadSize() const { return m_quadSize; }
    float amplitude() const { return m_amplitude; }
    float frequencyScaleX() const { return m_frequencyScaleX; }
    float frequencyScaleY() const { return m_frequencyScaleY; }

protected:
    std::array<float, PHASE_TABLE_SIZE> m_phaseTable{}; // world units along the fall
    float m_fallTime = 0.0f;                            // seconds, modulo the full fall time
    float m_velocity = 1.0f;                            // world units per second
    float m_fullFallTime = 0.0f;                        // box / velocity, seconds
    float m_frequencyScaleX = 0.0f;
    float m_frequencyScaleY = 0.0f;
    float m_amplitude = 0.0f;
    float m_pointSize = 0.0f;
    float m_maxPointSize = 0.0f;
    float m_minPointSize = 0.0f;
    float m_quadSize = 0.0f;
    float m_boxDimensions = 0.0f;
    float m_inverseDensity = 1.0f; // grid spacing, world units
    bool m_showWeather = true;
};
