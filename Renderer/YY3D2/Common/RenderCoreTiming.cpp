// GPU timing of the frame's sections, the statistics texts and the device layer's section marks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"

namespace {

// Measures how long the GPU spends on each section of a frame, counts shader and primitive work
// per pass, and prints both as text. Collect_Gpu_Timings is the frame boundary: it ends the old
// frame's queries, reads the oldest ring slot and starts the new frame in that same slot. Between
// two such calls, Write_Timestamp, Mark_Section and Set_Statistics_Pass issue queries into the
// current slot. Results are read only once the ring comes round, so they arrive several frames
// late. The text methods only read the accumulated sums, and Release_Timing_Queries drops the
// queries but keeps those sums.
const char* const SECTION_NAMES[TIMING_SECTIONS] = {
    "tiefe_ssao", "partikel",    "nachbearbeitung", "schattenkarte", "schattenmaske", "gelaendetiefe",
    "gelaende",   "glanz_hitze", "hochskalieren",   "szene",         "bild",          "spiegelung",
    "objekte",    "baeume",      "wasser",          "durchsichtig",  "oberflaeche",   "projektionsschatten",
    "bildfilter"};

// Section n owns stamps 2n (begin) and 2n + 1 (end), with n indexing SECTION_NAMES. Stamp 12
// therefore begins section 6, "gelaende", and stamp 20 begins section 10, "bild". Reordering the
// names without these constants would mislabel the times.
constexpr uint32_t STAMP_PARTICLES_BEGIN = 2;
constexpr uint32_t STAMP_TERRAIN_BEGIN = 12;
constexpr uint32_t STAMP_FRAME_BEGIN = 20;
constexpr uint32_t STAMP_DEVICE_SECTIONS = 22; // the device layer's sections 0 to 7
constexpr uint32_t DEVICE_SECTIONS = 8;

const char* const PASS_NAMES[STATISTICS_PASSES] = {"sonstiges",           "gelaende", "wasser",   "schattenvolumen",
                                                   "projektionsschatten", "modelle",  "partikel", "hitze",
                                                   "oberflaeche"};
// Places of the figures in a pipeline statistics record: fragment shader invocations, vertex shader
// invocations, primitives out of clipping.
constexpr uint32_t RECORD_FIGURES[STATISTICS_FIGURES] = {7, 2, 6};

// Appends a formatted piece of at most limit characters.
template <class... Values>
void Append(std::string& text, size_t limit, const char* format, Values... values)
{
    // A formatted piece is cut to 511 characters here, even when limit is SIZE_MAX.
    char piece[512];
    std::snprintf(piece, sizeof(piece), format, values...);
    text.append(piece, std::min(std::strlen(piece), limit));
}

} // namespace

// Any effect flag, a render scale away from 1 or the explicit switch turns timing on. The
// tolerance of 0.001 keeps a scale that is 1 but for rounding from counting as scaled.
bool RenderCore::Needs_Gpu_Timing() const
{
    const EffectSettings& effects = Effects();
    return effects.flags != 0 || effects.renderScale < 0.999f || effects.renderScale > 1.001f || effects.gpuTiming != 0;
}

// Does nothing unless Collect_Gpu_Timings has opened this frame's disjoint query. Queries are
// created on first use and kept in their slot, and a stamp written twice in one frame keeps the
// later time.
void RenderCore::Write_Timestamp(uint32_t stamp)
{
    RenderCoreState& s = *state;
    if (!s.timingThisFrame || s.device == nullptr || s.context == nullptr || stamp >= TIMING_STAMPS)
        return;
    TimingSlot& slot = s.timing[s.frameCounter % TIMING_SLOTS];
    if (!slot.stamps[stamp]) {
        const GPU_QUERY_DESC desc = {D3D11_QUERY_TIMESTAMP, 0};
        if (FAILED(s.device->CreateQuery(&desc, slot.stamps[stamp].Put())) || !slot.stamps[stamp]) {
            slot.stamps[stamp].Reset();
            return;
        }
    }
    // A timestamp query has no Begin; End alone records the time. The bit is set only after that,
    // so the collector never asks for a stamp that was not issued in this slot.
    Call().End(slot.stamps[stamp].Get());
    slot.written |= uint64_t(1) << stamp;
}

void RenderCore::Mark_Section(uint32_t section, bool end)
{
    if (section >= DEVICE_SECTIONS)
        return;
    // Device section 3 with end set gives 22 + 6 + 1 = 29, the end stamp of section 14, "wasser".
    Write_Timestamp(STAMP_DEVICE_SECTIONS + 2 * section + (end ? 1 : 0));
}

// Sums and frame count survive switching off, so switching on again continues the same averages.
void RenderCore::Enable_Pass_Statistics(bool on)
{
    RenderCoreState& s = *state;
    if (on == s.passStatistics)
        return;
    if (!on)
        Close_Statistics_Segment();
    // The flag has to be set before the call below, because Open_Statistics_Segment returns at
    // once while it is false.
    s.passStatistics = on;
    if (on)
        Open_Statistics_Segment();
}

// Returns the pass that was active before, so a caller can put it back afterwards. An out-of-range
// pass changes nothing. The choice is stored even while statistics are off and applies to the next
// segment opened.
uint32_t RenderCore::Set_Statistics_Pass(uint32_t pass)
{
    RenderCoreState& s = *state;
    const uint32_t previous = s.statisticsPass;
    if (pass >= STATISTICS_PASSES || pass == previous)
        return previous;
    // The running segment carries the old pass number, so it must end before the pass changes;
    // work drawn from here on is counted in a new segment.
    Close_Statistics_Segment();
    s.statisticsPass = pass;
    Open_Statistics_Segment();
    return previous;
}

void RenderCore::Open_Statistics_Segment()
{
    RenderCoreState& s = *state;
    if (!s.passStatistics || s.statisticsOpen || s.device == nullptr || s.context == nullptr)
        return;
    StatisticsSlot& slot = s.statistics[s.statisticsFrame % TIMING_SLOTS];
    // The slot's segments are a pool: used counts those issued this frame, and the vector grows
    // only when all are taken. If three exist from earlier frames, the fourth opened in a frame
    // creates a new query.
    if (slot.used == slot.segments.size()) {
        StatisticsSegment segment;
        const GPU_QUERY_DESC desc = {D3D11_QUERY_PIPELINE_STATISTICS, 0};
        // On failure statisticsOpen stays false, so work goes uncounted until a later call opens a
        // segment.
        if (FAILED(s.device->CreateQuery(&desc, segment.query.Put())) || !segment.query)
            return;
        slot.segments.push_back(std::move(segment));
    }
    StatisticsSegment& segment = slot.segments[slot.used++];
    segment.pass = s.statisticsPass;
    Call().Begin(segment.query.Get());
    s.statisticsOpen = true;
}

void RenderCore::Close_Statistics_Segment()
{
    RenderCoreState& s = *state;
    if (!s.statisticsOpen)
        return;
    s.statisticsOpen = false;
    StatisticsSlot& slot = s.statistics[s.statisticsFrame % TIMING_SLOTS];
    // The open segment is always the last one taken, at used - 1. This holds only while
    // statisticsFrame stays unchanged between opening and closing.
    if (slot.used > 0 && s.context != nullptr)
        Call().End(slot.segments[slot.used - 1].query.Get());
}

void RenderCore::Collect_Pass_Statistics()
{
    RenderCoreState& s = *state;
    if (!s.passStatistics)
        return;
    // Must come before the frame number advances, or the End would go to a segment of the wrong
    // slot.
    Close_Statistics_Segment();
    ++s.statisticsFrame;
    // The slot written TIMING_SLOTS frames ago: a frame counts only when every segment reads back.
    StatisticsSlot& slot = s.statistics[s.statisticsFrame % TIMING_SLOTS];
    if (slot.used > 0 && s.context != nullptr) {
        uint64_t frame[STATISTICS_PASSES][STATISTICS_FIGURES] = {};
        bool whole = true;
        for (uint32_t i = 0; i < slot.used && whole; ++i) {
            uint64_t record[11] = {};
            // Compared with S_OK because GetData reports a result that is not ready as S_FALSE,
            // which FAILED would let through. One missing segment drops the whole frame, so the
            // averages never include a partly counted one.
            whole = Call().GetData(slot.segments[i].query.Get(), record, sizeof(record), 0) == S_OK;
            for (uint32_t figure = 0; figure < STATISTICS_FIGURES; ++figure)
                frame[slot.segments[i].pass][figure] += record[RECORD_FIGURES[figure]];
        }
        if (whole) {
            for (uint32_t pass = 0; pass < STATISTICS_PASSES; ++pass)
                for (uint32_t figure = 0; figure < STATISTICS_FIGURES; ++figure)
                    s.passSums[pass][figure] += frame[pass][figure];
            ++s.statisticsFrames;
        }
    }
    // Only the count goes back to zero; the query objects stay for reuse. The segment opened next
    // belongs to whichever pass was set last, until Set_Statistics_Pass changes it.
    slot.used = 0;
    Open_Statistics_Segment();
}

void RenderCore::Get_Pass_Statistics_Text(char* text, uint32_t capacity)
{
    if (text == nullptr || capacity == 0)
        return;
    const RenderCoreState& s = *state;
    std::string result;
    if (s.passStatistics) {
        Append(result, SIZE_MAX, "PASSSTATISTIK bilder %u", s.statisticsFrames);
        // With no frame read back yet, dividing by 1 prints zeros instead of dividing by zero.
        const double frames = s.statisticsFrames > 0 ? s.statisticsFrames : 1;
        for (uint32_t pass = 0; pass < STATISTICS_PASSES; ++pass) {
            const uint64_t* sums = s.passSums[pass];
            Append(result, SIZE_MAX, " %s fragmente %.0f ecken %.0f dreiecke %.0f", PASS_NAMES[pass],
                   static_cast<double>(sums[0]) / frames, static_cast<double>(sums[1]) / frames,
                   static_cast<double>(sums[2]) / frames);
        }
    }
    const size_t length = std::min<size_t>(result.size(), capacity - 1);
    std::memcpy(text, result.data(), length);
    text[length] = '\0';
}

void RenderCore::Collect_Gpu_Timings()
{
    RenderCoreState& s = *state;
    // These two calls stand before the early returns, so they run each frame even when timing is
    // off.
    Finish_Shadow_Frame();
    Collect_Pass_Statistics();
    if (s.timingThisFrame) {
        // Sections still open at the end of the frame close here.
        const uint64_t written = s.timing[s.frameCounter % TIMING_SLOTS].written;
        for (const uint32_t begin : {STAMP_PARTICLES_BEGIN, STAMP_TERRAIN_BEGIN}) {
            // For the terrain, bit 12 set with bit 13 clear writes stamp 13. This needs
            // timingThisFrame still true and frameCounter not yet advanced, since Write_Timestamp
            // relies on both.
            if ((written >> begin & 1) != 0 && (written >> (begin + 1) & 1) == 0)
                Write_Timestamp(begin + 1);
        }
        TimingSlot& slot = s.timing[s.frameCounter % TIMING_SLOTS];
        // The disjoint query must enclose the frame's timestamps, so it ends after the last of
        // them.
        if (slot.disjoint && s.context != nullptr)
            Call().End(slot.disjoint.Get());
    }
    s.timingThisFrame = false;
    // Advances with timing off as well, because Get_Frame_Statistics_Text uses it as the divisor
    // for its per-frame averages.
    ++s.frameCounter;
    if (!Needs_Gpu_Timing() || s.device == nullptr || s.context == nullptr)
        return;

    // The slot written TIMING_SLOTS frames ago.
    TimingSlot& slot = s.timing[s.frameCounter % TIMING_SLOTS];
    if (slot.disjoint) {
        struct {
            uint64_t frequency;
            uint32_t disjoint;
        } result = {};
        // On return timingThisFrame is still false, so the new frame records no stamps. The slot
        // keeps its queries and written bits and is tried again when the ring next reaches it.
        if (Call().GetData(slot.disjoint.Get(), &result, sizeof(result), 1) != S_OK)
            return; // not ready: no timing
        // A disjoint result means the GPU clock was not steady over the frame, so tick differences
        // would be meaningless and the frame is dropped.
        if (slot.written != 0 && result.disjoint == 0 && result.frequency != 0) {
            for (uint32_t section = 0; section < TIMING_SECTIONS; ++section) {
                const uint32_t begin = 2 * section;
                // Both bits of the pair must be set. A section lacking one is skipped alone, so
                // its count can be lower than framesMeasured.
                if ((slot.written >> begin & 3) != 3)
                    continue;
                uint64_t from = 0;
                uint64_t to = 0;
                if (Call().GetData(slot.stamps[begin].Get(), &from, sizeof(from), 1) != S_OK ||
                    Call().GetData(slot.stamps[begin + 1].Get(), &to, sizeof(to), 1) != S_OK || to < from) {
                    continue;
                }
                // Ticks become milliseconds: 50,000 ticks at 25,000,000 per second add 2 ms.
                s.sectionSum[section] +=
                    static_cast<double>(to - from) * 1000.0 / static_cast<double>(result.frequency);
                ++s.sectionCount[section];
            }
            ++s.framesMeasured;
        }
    }
    slot.written = 0;
    if (!slot.disjoint) {
        const GPU_QUERY_DESC desc = {D3D11_QUERY_TIMESTAMP_DISJOINT, 0};
        if (FAILED(s.device->CreateQuery(&desc, slot.disjoint.Put())) || !slot.disjoint) {
            slot.disjoint.Reset();
            return;
        }
    }
    // Begin comes first, then the flag, then the frame stamp: Write_Timestamp refuses to work
    // without the flag, and the stamp has to lie inside the disjoint query.
    Call().Begin(slot.disjoint.Get());
    s.timingThisFrame = true;
    Write_Timestamp(STAMP_FRAME_BEGIN);
}

void RenderCore::Release_Timing_Queries()
{
    for (TimingSlot& slot : state->timing) {
        slot.disjoint.Reset();
        for (GpuRef<GpuQuery>& stamp : slot.stamps)
            stamp.Reset();
        // Without clearing the bits, the collector could later read stamps whose queries are gone.
        slot.written = 0;
    }
    state->timingThisFrame = false;
    // A new device starts the pass statistics' ring afresh; the sums stay.
    state->statisticsOpen = false;
    for (StatisticsSlot& slot : state->statistics) {
        slot.segments.clear();
        slot.used = 0;
    }
}

void RenderCore::Get_Frame_Statistics_Text(char* text, uint32_t capacity)
{
    if (text == nullptr || capacity == 0)
        return;
    text[0] = '\0';
    const RenderCoreState& s = *state;
    const EffectCounters& c = s.counters;
    const uint32_t flags = Effects().flags;
    // Counts all frames, timed or not, and falls back to 1 before the first one ends.
    const double frames = s.frameCounter > 0 ? s.frameCounter : 1;

    std::string result;
    Append(result, SIZE_MAX, "GPUEFFEKTE flags 0x%X samples %u bilder %u", flags, Get_Sample_Count(), s.framesMeasured);
    // Sections from 11 on, those Mark_Section writes, are gathered apart so that their total
    // length can be capped. The caps on these and on the light figures leave room in the caller's
    // buffer for what follows.
    std::string deviceSections;
    for (uint32_t section = 0; section < TIMING_SECTIONS; ++section) {
        if (s.sectionCount[section] == 0)
            continue;
        std::string& into = section < 11 ? result : deviceSections;
        // Averaged over the frames in which this section was measured; that number follows in
        // brackets.
        Append(into, 64, " %s %.4f ms (%u)", SECTION_NAMES[section], s.sectionSum[section] / s.sectionCount[section],
               s.sectionCount[section]);
    }
    result.append(deviceSections, 0, 512);
    if (c.shadowFrames > 0) {
        // Shadow figures are averaged over shadowFrames, not over all frames.
        const double own = c.shadowFrames;
        Append(result, SIZE_MAX, " schattenwerfer %.0f zeichnungen %.0f kopien %.1f kante %.0f", c.shadowCasters / own,
               c.shadowDraws / own, c.shadowCopies / own, c.shadowEdge / own);
    }
    if ((flags & EFFECT_TERRAIN_DETAIL) != 0) {
        Append(result, SIZE_MAX, " bodendetail zeichnungen %.1f von %.1f felder %u tabelle %d texturen %d",
               c.detailDraws / frames, c.detailCandidates / frames, c.detailFields, c.detailTable, c.detailTextures);
    }
    if ((flags & EFFECT_TERRAIN_ROCK) != 0) {
        Append(result, SIZE_MAX, " berge zeichnungen %.1f hoehenfeld %d x %d texturen %d", c.rockDraws / frames,
               c.rockFieldWidth, c.rockFieldHeight, c.rockTextures);
    }
    if ((flags & EFFECT_TERRAIN_NORMAL) != 0) {
        Append(result, SIZE_MAX, " relief zeichnungen %.1f atlas %d", c.reliefDraws / frames, c.reliefAtlas);
    }
    if ((flags & EFFECT_TERRAIN_TESS) != 0) {
        Append(result, SIZE_MAX,
               " tessellation zeichnungen %.1f abschnitte %.2f flecken %.0f punkte %.0f dreiecke %.0f gemessen %.0f "
               "hoehen %d fels %.2f",
               c.tessDraws / frames, c.tessSections / frames, c.tessPatches / frames, c.tessPoints / frames,
               c.tessTriangles / frames, c.tessMeasured / frames, c.tessHeights, c.tessRock);
    }
    if (c.terrainLightDraws > 0 || c.perPixelDraws > 0) {
        std::string lights;
        Append(lights, SIZE_MAX, " gelaendelichter zeichnungen %.1f vorbeleuchtung %.1f hoechstens %u je_pixel %.1f",
               c.terrainLightDraws / frames, c.prelitDraws / frames, c.mostLights, c.perPixelDraws / frames);
        if (c.modelLightDraws > 0 || c.modelNormalDraws > 0) {
            Append(lights, SIZE_MAX, " modelllicht zeichnungen %.1f normalen %.1f", c.modelLightDraws / frames,
                   c.modelNormalDraws / frames);
        }
        if (c.atmosphereFrames > 0)
            Append(lights, SIZE_MAX, " atmosphaere bilder %.0f", c.atmosphereFrames);
        result.append(lights, 0, 224);
    }
    if (c.ringWrites > 0) {
        Append(result, SIZE_MAX, " cbring schreiben %.1f umlaeufe %.2f", c.ringWrites / frames, c.ringWraps / frames);
    }
    if (c.skinnedDraws > 0) {
        Append(result, SIZE_MAX, " skinning zeichnungen %.1f knochen %.1f", c.skinnedDraws / frames,
               c.skinnedBones / frames);
    }
    if (c.particleDraws > 0) {
        Append(result, SIZE_MAX, " partikel zeichnungen %.1f anzahl %.1f", c.particleDraws / frames,
               c.particles / frames);
    }
    if (c.instancedDraws > 0) {
        Append(result, SIZE_MAX, " meshinstanzen zeichnungen %.1f statt %.1f", c.instancedDraws / frames,
               c.replacedDraws / frames);
    }
    if (c.upscaledViews > 0) {
        Append(result, SIZE_MAX, " renderskalierung %.3f filter %u bilder %.0f", Effects().renderScale,
               static_cast<uint32_t>(Effects().renderScaleFilter), c.upscaledViews);
    }
    // Text that does not fit is cut at the end, leaving one byte for the terminator; a capacity of
    // 1 yields an empty string.
    const size_t length = std::min<size_t>(result.size(), capacity - 1);
    std::memcpy(text, result.data(), length);
    text[length] = '\0';
}

void RenderCore::Get_Device_Statistics_Text(char* text, uint32_t capacity)
{
    if (text == nullptr || capacity == 0)
        return;
    text[0] = '\0';
    if (state->device != nullptr)
        state->device->Get_Statistics_Text(text, capacity);
}
