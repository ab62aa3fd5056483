// The global data's value converters: zoom, gamma, render scale, scale filter and effect lists.

#include "GameEngine/Common/INI/GlobalData.h"

#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

// Also serves applySettings(), which passes its value through here after every block. A value
// already in range returns before the log line, so repeated calls stay quiet.
float GlobalData::clampZoomFactor(float zoom)
{
    if (zoom >= 1.0f && zoom <= MaxZoomLimit)
        return zoom;
    // A NaN fails every comparison, so it misses the early return above and ends at 1 here.
    const float used = zoom > MaxZoomLimit ? MaxZoomLimit : 1.0f;
    char line[128];
    formatChecked(line, sizeof(line), "MAXZOOM %.2f outside 1 to %.2f, using %.2f", static_cast<double>(zoom),
                  static_cast<double>(MaxZoomLimit), static_cast<double>(used));
    writeLogLine(line);
    return used;
}

// Two straight lines meet at 50: 75 gives 1 + 25/50 = 1.5, and 25 gives 1 - 25 * 0.4 / 50 = 0.8.
// Zero and negative settings end at 0.6, the value the lower line reaches at 0.
float GlobalData::gammaFactorFromSetting(int setting)
{
    if (setting > 50)
        return 1.0f + static_cast<float>(setting - 50) / 50.0f;
    if (setting == 50)
        return 1.0f;
    if (setting > 0)
        return 1.0f - static_cast<float>(50 - setting) * 0.4f / 50.0f;
    return 0.6f;
}

float GlobalData::renderScaleFromValue(float value)
{
    // 150 is read as 150 percent and becomes 1.5, while 4 is still a factor and is clamped to 2. A
    // small percentage such as 25 becomes 0.25 and is raised to 0.5.
    if (value > 4.0f)
        value *= 0.01f;
    // A NaN fails this test as it failed the one above, so it gives 1 and never reaches
    // std::clamp.
    if (value > 0.0f)
        return std::clamp(value, 0.5f, 2.0f);
    return 1.0f;
}

int GlobalData::scaleFilterFromName(std::string_view name)
{
    static constexpr std::pair<const char*, int> Names[] = {
        {"bilinear", 0},   {"linear", 0}, {"0", 0},   {"bicubic", 1}, {"bikubisch", 1},
        {"catmullrom", 1}, {"1", 1},      {"cas", 2}, {"2", 2},
    };
    for (const auto& [text, filter] : Names)
        if (Os::equalsIgnoringAsciiCase(name, text))
            return filter;
    return -1;
}

namespace {

// Says how parseEffectList() treats the text after "=": ignored, a clamped real, a clamped whole
// number, an unclamped sample count, or a real whose word shares its mask bit with another word.
enum class EffectValue { None, Real, Integer, MsaaSamples, HeightFogOrSunShafts };

// The kind decides which member pointer is used, and the parser follows it without a null test:
// Real and HeightFogOrSunShafts need `real`, Integer and MsaaSamples need `integer`. `low` and
// `high` are read only for the clamped kinds. A bit of 0 marks a word that carries a value but
// switches nothing in the mask.
struct EffectWord {
    const char* names[3]; // up to three spellings
    uint32_t bit;
    EffectValue value;
    float EffectListValues::*real;
    int32_t EffectListValues::*integer;
    float low;
    float high;
};

constexpr float NoRange = 0.0f;

// Spellings must be lower case, because the parser lowers its input and then compares exactly. A
// spelling may appear in one row only, as the first match wins.
const EffectWord EffectWords[] = {
    {{"fxaa"}, EFFECT_FXAA, EffectValue::None, nullptr, nullptr, NoRange, NoRange},
    {{"sharpen", "cas"}, EFFECT_SHARPEN, EffectValue::Real, &EffectListValues::sharpen, nullptr, 0.0f, 1.0f},
    {{"softparticles", "soft"}, EFFECT_SOFT_PARTICLES, EffectValue::None, nullptr, nullptr, NoRange, NoRange},
    {{"ssao"}, EFFECT_SSAO, EffectValue::None, nullptr, nullptr, NoRange, NoRange},
    {{"colorgrade", "grade"}, EFFECT_COLOR_GRADE, EffectValue::None, nullptr, nullptr, NoRange, NoRange},
    {{"msaa"}, 0, EffectValue::MsaaSamples, nullptr, &EffectListValues::msaaSamples, NoRange, NoRange},
    {{"shadowmap", "schatten"},
     EFFECT_SHADOW_MAP,
     EffectValue::Integer,
     nullptr,
     &EffectListValues::shadowMapSize,
     512.0f,
     8192.0f},
    {{"shadowterrain", "schattengelaende"},
     0,
     EffectValue::Real,
     &EffectListValues::shadowTerrain,
     nullptr,
     0.0f,
     1.0f},
    {{"terraindetail", "detailboden"},
     EFFECT_TERRAIN_DETAIL,
     EffectValue::Real,
     &EffectListValues::terrainDetail,
     nullptr,
     0.0f,
     2.0f},
    {{"terrainrock", "berge"},
     EFFECT_TERRAIN_ROCK,
     EffectValue::Real,
     &EffectListValues::terrainRock,
     nullptr,
     0.0f,
     1.0f},
    {{"bloom"}, EFFECT_BLOOM, EffectValue::Real, &EffectListValues::bloom, nullptr, 0.0f, 2.0f},
    {{"heat", "hitze"}, EFFECT_HEAT, EffectValue::Real, &EffectListValues::heat, nullptr, 0.0f, 2.0f},
    {{"haze", "dunst"}, EFFECT_HAZE, EffectValue::Real, &EffectListValues::haze, nullptr, 0.0f, 1.0f},
    {{"lights", "dynlights", "lichter"},
     EFFECT_LIGHTS,
     EffectValue::Real,
     &EffectListValues::lights,
     nullptr,
     0.0f,
     2.0f},
    {{"particlelight", "partikellicht"},
     EFFECT_PARTICLE_LIGHT,
     EffectValue::Real,
     &EffectListValues::particleLight,
     nullptr,
     0.0f,
     1.0f},
    {{"particleground", "partikelboden"},
     EFFECT_PARTICLE_GROUND,
     EffectValue::None,
     nullptr,
     nullptr,
     NoRange,
     NoRange},
    {{"terrainnormal", "relief"},
     EFFECT_TERRAIN_NORMAL,
     EffectValue::Real,
     &EffectListValues::terrainNormal,
     nullptr,
     0.0f,
     2.0f},
    {{"terraintess", "tessellation"},
     EFFECT_TERRAIN_TESS,
     EffectValue::Real,
     &EffectListValues::terrainTess,
     nullptr,
     0.0f,
     2.0f},
    {{"rocktess", "felstess"}, EFFECT_ROCK_TESS, EffectValue::Real, &EffectListValues::rockTess, nullptr, 0.0f, 2.0f},
    {{"alphacoverage", "a2c"}, EFFECT_ALPHA_COVERAGE, EffectValue::None, nullptr, nullptr, NoRange, NoRange},
    {{"softshadows", "weicheschatten"},
     EFFECT_SOFT_SHADOWS,
     EffectValue::Real,
     &EffectListValues::softShadows,
     nullptr,
     0.0f,
     2.0f},
    {{"contactshadows", "kontaktschatten"},
     EFFECT_CONTACT_SHADOWS,
     EffectValue::None,
     nullptr,
     nullptr,
     NoRange,
     NoRange},
    {{"shadowcascades", "schattenkaskaden"},
     EFFECT_SHADOW_CASCADES,
     EffectValue::None,
     nullptr,
     nullptr,
     NoRange,
     NoRange},
    {{"msaadepth", "msaatiefe"}, EFFECT_MSAA_DEPTH, EffectValue::None, nullptr, nullptr, NoRange, NoRange},
    {{"hdr"}, EFFECT_HDR, EffectValue::None, nullptr, nullptr, NoRange, NoRange},
    {{"deband", "entbaenderung"}, EFFECT_DEBAND, EffectValue::None, nullptr, nullptr, NoRange, NoRange},
    {{"waterssr", "wasserspiegelung"}, EFFECT_WATER_SSR, EffectValue::None, nullptr, nullptr, NoRange, NoRange},
    {{"gtao"}, EFFECT_GTAO, EffectValue::None, nullptr, nullptr, NoRange, NoRange},
    {{"taa"}, EFFECT_TAA, EffectValue::None, nullptr, nullptr, NoRange, NoRange},
    {{"terrainlight", "bodenlicht"}, EFFECT_TERRAIN_LIGHT, EffectValue::None, nullptr, nullptr, NoRange, NoRange},
    {{"flatsnow", "schneeflach"},
     EFFECT_FLAT_SNOW,
     EffectValue::Real,
     &EffectListValues::flatSnow,
     nullptr,
     0.0f,
     1.0f},
    {{"modellight", "modelllicht"}, EFFECT_MODEL_LIGHT, EffectValue::None, nullptr, nullptr, NoRange, NoRange},
    {{"heightfog", "hoehennebel"},
     EFFECT_HEIGHT_FOG_SUN_SHAFTS,
     EffectValue::HeightFogOrSunShafts,
     &EffectListValues::heightFog,
     nullptr,
     0.0f,
     2.0f},
    {{"sunshafts", "lichtstrahlen"},
     EFFECT_HEIGHT_FOG_SUN_SHAFTS,
     EffectValue::HeightFogOrSunShafts,
     &EffectListValues::sunShafts,
     nullptr,
     0.0f,
     2.0f},
};

// Rows with fewer than three spellings have null in the remaining places, which must be skipped
// before the comparison.
const EffectWord* findEffectWord(const std::string& name)
{
    for (const EffectWord& word : EffectWords)
        for (const char* spelling : word.names)
            if (spelling != nullptr && name == spelling)
                return &word;
    return nullptr;
}

// Counts the whole word including a leading "-" and the "=value" part; anything beyond it is cut
// off before the word is split.
constexpr std::size_t MaxEffectWordLength = 63;

} // namespace

// Collects the bits switched on and off separately and combines them after the last word. `result`
// is written even when the return value is false.
bool GlobalData::parseEffectList(std::string_view text, uint32_t& result, uint32_t baseMask, EffectListValues* values)
{
    uint32_t switchedOn = 0;
    uint32_t switchedOff = 0;
    bool anyOn = false;
    bool msaaDepthOff = false;
    bool allKnown = true;

    std::size_t pos = 0;
    while (pos < text.size()) {
        // "+" separates words like a comma does, so "fxaa+ssao" is two effects and a value cannot
        // carry a plus sign. Neighbouring separators, as in "fxaa, ssao", yield an empty piece
        // that is skipped below.
        const std::size_t end = text.find_first_of(" \t+,", pos);
        const std::string_view raw =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        if (raw.empty())
            continue;

        std::string word(raw.substr(0, MaxEffectWordLength));
        for (char& c : word)
            c = Os::asciiLower(c);
        // `word` has at least one character here because empty pieces were skipped. A lone "-"
        // leaves an empty name, which matches no effect and makes the result false.
        const bool off = word[0] == '-';
        if (off)
            word.erase(0, 1);
        std::string valueText;
        bool hasValue = false;
        if (const std::size_t equals = word.find('='); equals != std::string::npos) {
            valueText = word.substr(equals + 1);
            word.resize(equals);
            hasValue = true;
        }

        if (word == "none" || word == "off" || word == "aus") {
            // "none" drops what was switched on so far and still counts as a choice, so `baseMask`
            // is not used: "fxaa none bloom" leaves bloom alone. "-none" has no effect.
            if (!off) {
                switchedOn = 0;
                anyOn = true;
            }
            continue;
        }
        if (word == "all" || word == "alle") {
            if (off) {
                switchedOff |= EFFECT_ALL_BASIC;
            } else {
                switchedOn |= EFFECT_ALL_BASIC;
                anyOn = true;
            }
            continue;
        }
        const EffectWord* effect = findEffectWord(word);
        // "msaa" has nothing to switch without a number and a place to store it, so it then counts
        // as not recognised. The test also guards the store through `values` further down.
        if (effect == nullptr || (effect->value == EffectValue::MsaaSamples && (!hasValue || values == nullptr))) {
            allKnown = false;
            continue;
        }

        // Text that is no number reads as 0 and is then clamped like any other value.
        const float number = hasValue ? std::strtof(valueText.c_str(), nullptr) : 0.0f;
        switch (effect->value) {
        case EffectValue::None: break;
        case EffectValue::MsaaSamples:
            values->*(effect->integer) = static_cast<int32_t>(std::strtol(valueText.c_str(), nullptr, 10));
            break;
        case EffectValue::Real:
            if (hasValue && values != nullptr && !off)
                values->*(effect->real) = std::clamp(number, effect->low, effect->high);
            break;
        case EffectValue::Integer:
            // The whole number is read from the text again, not from `number`. "shadowmap=100"
            // stores 512 and "shadowmap=10000" stores 8192, while a bare "shadowmap" only sets the
            // bit.
            if (hasValue && values != nullptr && !off) {
                const long whole = std::strtol(valueText.c_str(), nullptr, 10);
                values->*(effect->integer) = static_cast<int32_t>(
                    std::clamp<long>(whole, static_cast<long>(effect->low), static_cast<long>(effect->high)));
            }
            break;
        case EffectValue::HeightFogOrSunShafts:
            // Unlike the other reals, these two are also written without a value: "heightfog"
            // stores 1 and "-heightfog" stores 0. After "heightfog -sunshafts" the shared bit is
            // on and the sun shafts' strength of 0 tells the two apart.
            if (values != nullptr)
                values->*(effect->real) =
                    off ? 0.0f : (hasValue ? std::clamp(number, effect->low, effect->high) : 1.0f);
            if (off)
                continue; // switching one of the two off leaves the shared bit alone
            break;
        }

        // "msaa" and "shadowterrain" end here, so a list holding only these leaves anyOn false and
        // keeps `baseMask`.
        if (effect->bit == 0)
            continue;
        if (off) {
            switchedOff |= effect->bit;
            if (effect->bit == EFFECT_MSAA_DEPTH)
                msaaDepthOff = true;
        } else {
            switchedOn |= effect->bit;
            anyOn = true;
        }
    }

    // Switching off wins whatever the order: "-ssao ssao" leaves it off. A list of only "-ssao"
    // takes `baseMask` and removes that one bit from it.
    uint32_t mask = anyOn ? switchedOn : baseMask;
    mask &= ~switchedOff;
    // Added after the removal, so the mask can tell "switched off by name" from "not mentioned".
    if (msaaDepthOff)
        mask |= EFFECT_MSAA_DEPTH_OFF;
    result = mask;
    return allKnown;
}
