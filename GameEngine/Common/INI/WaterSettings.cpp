/*
 * Stores the water look: one set of values per time of day, and a stack of transparency settings.
 * Construction registers the two block readers, which forward to this store, and destruction
 * removes them. The first transparency block forms the base at the bottom of the stack; each
 * further one, allowed only in override mode, is pushed on top as an altered copy. The last entry
 * is the one in effect until removeOverrides cuts the stack back to the base.
 */
#include "GameEngine/Common/INI/WaterSettings.h"

#include <algorithm>
#include <cmath>

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"

#include <cstddef>

namespace {

// Adapter with the plain function signature that registration takes; the untyped pointer must be a
// WaterSettings.
void readWaterSetBlock(INI& ini, void* store)
{
    static_cast<WaterSettings*>(store)->readWaterSet(ini);
}

void readWaterTransparencyBlock(INI& ini, void* store)
{
    static_cast<WaterSettings*>(store)->readWaterTransparency(ini);
}

} // namespace

const FieldParse* WaterSettings::waterSetFieldTable()
{
    // Offsets are relative to WaterSetting, so this table goes only with an element of
    // m_waterSets; the transparency table has offsets into another struct.
    static const FieldParse table[] = {
        {"SkyTexture", INI::parseAsciiString, nullptr, offsetof(WaterSetting, skyTextureFile)},
        {"WaterTexture", INI::parseAsciiString, nullptr, offsetof(WaterSetting, waterTextureFile)},
        {"Vertex00Color", INI::parseColorIntAlt, nullptr, offsetof(WaterSetting, vertex00Diffuse)},
        {"Vertex10Color", INI::parseColorIntAlt, nullptr, offsetof(WaterSetting, vertex10Diffuse)},
        {"Vertex01Color", INI::parseColorIntAlt, nullptr, offsetof(WaterSetting, vertex01Diffuse)},
        {"Vertex11Color", INI::parseColorIntAlt, nullptr, offsetof(WaterSetting, vertex11Diffuse)},
        {"DiffuseColor", INI::parseColorIntAlt, nullptr, offsetof(WaterSetting, waterDiffuseColor)},
        {"TransparentDiffuseColor", INI::parseColorIntAlt, nullptr, offsetof(WaterSetting, transparentWaterDiffuse)},
        {"UScrollPerMS", INI::parseReal, nullptr, offsetof(WaterSetting, uScrollPerMs)},
        {"VScrollPerMS", INI::parseReal, nullptr, offsetof(WaterSetting, vScrollPerMs)},
        {"SkyTexelsPerUnit", INI::parseReal, nullptr, offsetof(WaterSetting, skyTexelsPerUnit)},
        {"WaterRepeatCount", INI::parseInt, nullptr, offsetof(WaterSetting, waterRepeatCount)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

const FieldParse* WaterSettings::transparencyFieldTable()
{
    using W = WaterTransparencySetting;
    static const FieldParse table[] = {
        {"TransparentWaterDepth", INI::parseReal, nullptr, offsetof(W, transparentWaterDepth)},
        {"TransparentWaterMinOpacity", INI::parseReal, nullptr, offsetof(W, minWaterOpacity)},
        {"StandingWaterColor", INI::parseColorReal, nullptr, offsetof(W, standingWaterColor)},
        {"StandingWaterTexture", INI::parseAsciiString, nullptr, offsetof(W, standingWaterTexture)},
        {"AdditiveBlending", INI::parseBool, nullptr, offsetof(W, additiveBlend)},
        {"RadarWaterColor", INI::parseColorReal, nullptr, offsetof(W, radarColor)},
        {"SkyboxTextureN", INI::parseAsciiString, nullptr, offsetof(W, skyboxTextureN)},
        {"SkyboxTextureE", INI::parseAsciiString, nullptr, offsetof(W, skyboxTextureE)},
        {"SkyboxTextureS", INI::parseAsciiString, nullptr, offsetof(W, skyboxTextureS)},
        {"SkyboxTextureW", INI::parseAsciiString, nullptr, offsetof(W, skyboxTextureW)},
        {"SkyboxTextureT", INI::parseAsciiString, nullptr, offsetof(W, skyboxTextureT)},
        {"TurbidityDepth", INI::parseReal, nullptr, offsetof(W, turbidityDepth)},
        {"TurbidityColor", INI::parseColorReal, nullptr, offsetof(W, turbidityColor)},
        {"RefractionStrength", INI::parseReal, nullptr, offsetof(W, refractionStrength)},
        {"ReflectionStrength", INI::parseReal, nullptr, offsetof(W, reflectionStrength)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

WaterSettings::WaterSettings()
{
    installDefinitionStore(TheWaterSettings, SlotRule::WHILE_EMPTY, this,
                           {{"WaterSet", &readWaterSetBlock}, {"WaterTransparency", &readWaterTransparencyBlock}});
}

WaterSettings::~WaterSettings()
{
    // The block names must match those registered in the constructor.
    removeDefinitionStore(TheWaterSettings, this, {"WaterSet", "WaterTransparency"});
}

const WaterTransparencySetting& WaterSettings::transparencyInEffect() const
{
    // Shared fallback, so callers get a usable reference even before any transparency block has
    // been read. The two getters below return null in that case instead.
    static const WaterTransparencySetting defaults;
    return m_transparency.empty() ? defaults : m_transparency.back();
}

const WaterTransparencySetting* WaterSettings::getBaseTransparency() const
{
    return m_transparency.empty() ? nullptr : &m_transparency.front();
}

const WaterTransparencySetting* WaterSettings::getTransparency() const
{
    return m_transparency.empty() ? nullptr : &m_transparency.back();
}

void WaterSettings::removeOverrides()
{
    // The size check also covers the empty stack, where resize(1) would create a default entry
    // that no block defined. Pointers to the removed overrides are invalid afterwards.
    if (m_transparency.size() > 1)
        m_transparency.resize(1);
}

void WaterSettings::readWaterSet(INI& ini)
{
    // The time-of-day name selects the element to fill. Reading a second block for the same time
    // writes over the fields it names, in any load mode.
    const int32_t timeOfDay = INI::lookupNameIndex(ini.nextToken(), TimeOfDayNames);
    ini.parseFields(&m_waterSets[timeOfDay], waterSetFieldTable());
}

void WaterSettings::readWaterTransparency(INI& ini)
{
    // The first block becomes the base whatever the load mode, so removeOverrides keeps it even
    // when it was read as an override.
    if (m_transparency.empty()) {
        m_transparency.emplace_back();
    } else {
        if (ini.getLoadMode() != INI_LOAD_OVERRIDE)
            throw ERROR_BAD_INI;
        // Starting from the current top lets an override name just the fields it changes. A base
        // and two override blocks give three entries, the third built on the second.
        WaterTransparencySetting copy = m_transparency.back();
        copy.isOverride = true;
        m_transparency.push_back(copy);
    }
    ini.parseFields(&m_transparency.back(), transparencyFieldTable());
}

float WaterTransparencySetting::effectiveTurbidityDepth() const
{
    const float depth = turbidityDepth;
    // The adjustment applies only to water set to be almost opaque with a positive depth. The
    // negated comparison also turns away a NaN depth.
    if (minWaterOpacity < 0.99f || !(transparentWaterDepth > 0.0f))
        return depth;
    // The clamp keeps the logarithm finite for 0 and strictly negative for 1, so k is not zero and
    // a turbidityDepth of 0 gives infinity, not NaN; the last line then returns that 0 unchanged.
    const auto channel = [](float c) { return std::log(std::clamp(c, 0.01f, 0.999f)); };
    // Average absorption per unit of depth, chosen so that light fades to turbidityColor, averaged
    // over the logarithms of the channels, across turbidityDepth.
    const float k =
        -(channel(turbidityColor.red) + channel(turbidityColor.green) + channel(turbidityColor.blue)) / (3.0f * depth);
    const float kMin = 1.609438f / (2.0f * transparentWaterDepth); // ln 5 over twice the depth
    // As k is inversely proportional to depth, scaling depth by k / kMin raises the absorption to
    // exactly kMin. With all channels 0.5, depth 100 and transparentWaterDepth 10, k is about
    // 0.0069 and kMin about 0.0805, so the result is about 8.6.
    return kMin > k ? depth * k / kMin : depth;
}
