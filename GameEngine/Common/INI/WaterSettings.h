#pragma once
// The water looks by time of day ("WaterSet" blocks) and the water transparency and sky box
// setting ("WaterTransparency"), read from "Data\INI\Default\Water.ini" and "Data\INI\Water.ini"
// right after the global data. While it exists, a WaterSettings object is the reader of those two
// keywords (installBlockReader); the terrain renderer reads it.
//
// The transparency setting is defined once; a map's own definitions (override mode) stack a copy of
// the setting in effect changed by their block, and removeOverrides() drops those again.
//
// The first WaterSettings made is TheWaterSettings until it is destroyed; it owns every record (the
// water render object only reads them).
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalDataValues.h" // TimeOfDay
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <optional>
#include <vector>

class INI;

struct WaterSetting {
    AsciiString skyTextureFile;
    AsciiString waterTextureFile;
    RGBAColorInt vertex00Diffuse;
    RGBAColorInt vertex10Diffuse;
    RGBAColorInt vertex01Diffuse;
    RGBAColorInt vertex11Diffuse;
    RGBAColorInt waterDiffuseColor;
    RGBAColorInt transparentWaterDiffuse;
    float uScrollPerMs = 0.0f;
    float vScrollPerMs = 0.0f;
    float skyTexelsPerUnit = 0.0f;
    int32_t waterRepeatCount = 0;
};

// Defaults are the values a block starts from, and the setting in effect while no block was read.
// Colours are 0..1 (the definitions give 0..255).
struct WaterTransparencySetting {
    float transparentWaterDepth = 3.0f; // 0 switches the soft water edge off
    float minWaterOpacity = 1.0f;
    RGBColor standingWaterColor{1.0f, 1.0f, 1.0f};
    AsciiString standingWaterTexture = "TWWater01.tga";
    bool additiveBlend = false;
    RGBColor radarColor{140.0f / 255.0f, 140.0f / 255.0f, 1.0f};
    AsciiString skyboxTextureN = "TSMorningN.tga";
    AsciiString skyboxTextureE = "TSMorningE.tga";
    AsciiString skyboxTextureS = "TSMorningS.tga";
    AsciiString skyboxTextureW = "TSMorningW.tga";
    AsciiString skyboxTextureT = "TSMorningT.tga";
    float turbidityDepth = 10.0f;
    RGBColor turbidityColor{70.0f / 255.0f, 115.0f / 255.0f, 120.0f / 255.0f};
    float refractionStrength = 1.0f;
    float reflectionStrength = 1.0f;
    bool isOverride = false;

    // The turbidity depth corrected for the transparent depth: with full minimum opacity and a
    // transparent depth, a turbidity weaker than ln 5 over twice that depth is scaled up to it.
    float effectiveTurbidityDepth() const;
};

class WaterSettings {
public:
    // Installs itself as the reader of "WaterSet" and "WaterTransparency" blocks.
    WaterSettings();
    ~WaterSettings();
    WaterSettings(const WaterSettings&) = delete;
    WaterSettings& operator=(const WaterSettings&) = delete;

    // The look of a time of day; index 0 (NONE) included.
    const WaterSetting& getWaterSet(int timeOfDay) const { return m_waterSets[timeOfDay]; }

    // The base transparency setting; null until one is read.
    const WaterTransparencySetting* getBaseTransparency() const;
    // The setting in effect (the last override, else the base); null until one is read.
    const WaterTransparencySetting* getTransparency() const;
    // The setting in effect, or the defaults while none was read (what the terrain renderer reads).
    const WaterTransparencySetting& transparencyInEffect() const;
    std::size_t overrideCount() const { return m_transparency.empty() ? 0 : m_transparency.size() - 1; }
    // Drops the overrides: the base setting is in effect again.
    void removeOverrides();

    void readWaterSet(INI& ini);
    void readWaterTransparency(INI& ini);

    static const FieldParse* waterSetFieldTable();
    static const FieldParse* transparencyFieldTable();

private:
    WaterSetting m_waterSets[TIME_OF_DAY_COUNT];
    std::vector<WaterTransparencySetting> m_transparency; // base first, then overrides
};
