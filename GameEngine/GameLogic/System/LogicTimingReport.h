#pragma once
// The logic timing record of -crcLog runs: time per frame phase and per update-module type, the
// longest single module update and the peak frame. The first 30 ticks (start-up work) never set the
// longest update or the peak.
//
// Logic thread only.

#include "GameEngine/Common/System/NameKeyGenerator.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

class LogicTimingReport {
public:
    static constexpr int PHASE_COUNT = 8;
    enum Phase : int { SCRIPTS, TERRAIN, COMMANDS, UPDATES, AI, BUILD, PARTITION, END_OF_TICK };
    // Ticks before this one never set the longest update or the peak.
    static constexpr uint32_t WARM_UP_TICKS = 30;
    static constexpr std::size_t MAX_MODULE_TYPES = 12;
    static const char* const PHASE_NAMES[PHASE_COUNT];

    // A new tick: this tick's phase times start at 0.
    void beginTick();
    void addPhase(Phase phase, double milliseconds);
    void addModuleUpdate(NameKeyType moduleType, double milliseconds, uint32_t frame, const char* templateName);
    // After the last phase: this tick becomes the peak when its sum is the highest so far.
    void endTick(uint32_t frame);

    uint32_t ticks() const { return m_ticks; }
    double peakSum() const { return m_peakSum; }
    double longestUpdate() const { return m_longestUpdate; }

    // The three report lines; false with no tick.
    bool format(std::string& phases, std::string& modules, std::string& peak) const;

private:
    struct ModuleTiming {
        double total = 0.0;
        double longest = 0.0;
        uint32_t calls = 0;
    };

    std::array<double, PHASE_COUNT> m_phaseTotal{};
    std::array<double, PHASE_COUNT> m_phaseLongest{};
    std::array<double, PHASE_COUNT> m_tick{};
    uint32_t m_ticks = 0;
    std::unordered_map<NameKeyType, ModuleTiming> m_modules;
    double m_longestUpdate = 0.0;
    uint32_t m_longestUpdateFrame = 0;
    NameKeyType m_longestUpdateType = NAMEKEY_INVALID;
    std::string m_longestUpdateTemplate;
    bool m_hasLongestUpdate = false;
    double m_peakSum = 0.0;
    uint32_t m_peakFrame = 0;
    std::array<double, PHASE_COUNT> m_peak{};
};
