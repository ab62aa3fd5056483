/*
 * Collects measured milliseconds tick by tick and turns them into three lines of text. A tick is
 * opened by beginTick, filled by addPhase and addModuleUpdate, and closed by endTick, which needs
 * that tick's phase times to be complete. Totals and the maxima per phase and module type include
 * the start-up ticks, while the peak tick and the longest single update are taken only after them.
 * format only reads what was gathered.
 */
#include "GameEngine/GameLogic/System/LogicTimingReport.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

// Indexed by Phase, so the order must follow the enum: entry 3 labels UPDATES.
const char* const LogicTimingReport::PHASE_NAMES[PHASE_COUNT] = {"skript", "gelaende", "befehle",   "updates",
                                                                 "ki",     "bau",      "partition", "tickende"};

namespace {

// The arguments end up in a C variadic call, so a std::string has to be passed as c_str().
template <typename... Args>
void appendFormat(std::string& out, const char* format, Args... args)
{
    char buffer[512];
    const int written = std::snprintf(buffer, sizeof(buffer), format, args...);
    // snprintf returns the length the full text would have had: for 600 characters only the 511 in
    // the buffer are appended. An error gives a negative value and appends nothing.
    if (written > 0)
        out.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(written), sizeof(buffer) - 1));
}

std::string nameOfKey(NameKeyType key)
{
    return TheNameKeyGenerator != nullptr ? TheNameKeyGenerator->keyToName(key).str() : std::string();
}

} // namespace

void LogicTimingReport::beginTick()
{
    // Counted at the start, so the 31st tick is the first that can set a peak.
    ++m_ticks;
    m_tick.fill(0.0);
}

void LogicTimingReport::addPhase(Phase phase, double milliseconds)
{
    // A phase may be added several times in a tick: 2 ms and 3 ms raise both sums by 5, but the
    // longest value is that of one call, 3.
    m_phaseTotal[phase] += milliseconds;
    m_tick[phase] += milliseconds;
    m_phaseLongest[phase] = std::max(m_phaseLongest[phase], milliseconds);
}

void LogicTimingReport::addModuleUpdate(NameKeyType moduleType, double milliseconds, uint32_t frame,
                                        const char* templateName)
{
    // The first update of a type creates its entry with zeros.
    ModuleTiming& timing = m_modules[moduleType];
    timing.total += milliseconds;
    timing.longest = std::max(timing.longest, milliseconds);
    ++timing.calls;
    if (milliseconds > m_longestUpdate && m_ticks > WARM_UP_TICKS) {
        m_longestUpdate = milliseconds;
        m_longestUpdateFrame = frame;
        m_longestUpdateType = moduleType;
        // Copied into a string, so the caller's name need not outlive the call.
        m_longestUpdateTemplate = templateName != nullptr ? templateName : "?";
        m_hasLongestUpdate = true;
    }
}

void LogicTimingReport::endTick(uint32_t frame)
{
    const double sum = std::accumulate(m_tick.begin(), m_tick.end(), 0.0);
    // Strictly greater: of two equal ticks the earlier one stays the peak.
    if (sum > m_peakSum && m_ticks > WARM_UP_TICKS) {
        m_peakSum = sum;
        m_peakFrame = frame;
        m_peak = m_tick;
    }
}

bool LogicTimingReport::format(std::string& phases, std::string& modules, std::string& peak) const
{
    if (m_ticks == 0)
        return false;
    // A double keeps the divisions below fractional: 3 calls in 2 ticks give 1.5.
    const double ticks = m_ticks;
    phases.clear();
    appendFormat(phases, "LOGIKPHASEN %u Ticks, %.4f ms je Tick (Mittel/hoechstens ms):", m_ticks,
                 std::accumulate(m_phaseTotal.begin(), m_phaseTotal.end(), 0.0) / ticks);
    for (int i = 0; i < PHASE_COUNT; ++i)
        appendFormat(phases, " %s %.4f/%.3f", PHASE_NAMES[i], m_phaseTotal[i] / ticks, m_phaseLongest[i]);

    std::vector<std::pair<NameKeyType, ModuleTiming>> sorted(m_modules.begin(), m_modules.end());
    // The key breaks ties, because the map's own order is unspecified and would make the report
    // vary.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.second.total != b.second.total ? a.second.total > b.second.total : a.first < b.first;
    });
    modules.clear();
    // Counts all the types seen, although at most MAX_MODULE_TYPES of them are listed.
    appendFormat(modules, "LOGIKMODULE %u Typen (ms je Tick, Aufrufe je Tick, laengster Aufruf ms):",
                 static_cast<unsigned>(m_modules.size()));
    for (std::size_t i = 0; i < sorted.size() && i < MAX_MODULE_TYPES; ++i)
        appendFormat(modules, " %s %.4f %.1f %.3f", nameOfKey(sorted[i].first).c_str(), sorted[i].second.total / ticks,
                     sorted[i].second.calls / ticks, sorted[i].second.longest);

    peak.clear();
    appendFormat(peak, "LOGIKSPITZE ab Tick %u: laengster Tick %u %.3f ms:", WARM_UP_TICKS + 1, m_peakFrame, m_peakSum);
    for (int i = 0; i < PHASE_COUNT; ++i)
        appendFormat(peak, " %s %.3f", PHASE_NAMES[i], m_peak[i]);
    if (m_hasLongestUpdate)
        appendFormat(peak, "; laengstes Update %.3f ms Tick %u %s an %s", m_longestUpdate, m_longestUpdateFrame,
                     nameOfKey(m_longestUpdateType).c_str(), m_longestUpdateTemplate.c_str());
    return true;
}
