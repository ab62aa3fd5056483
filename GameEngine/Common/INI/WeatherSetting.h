#pragma once
// WeatherSetting ("Weather" blocks): the falling-snow look, read from "Data\INI\Default\Weather.ini"
// and "Data\INI\Weather.ini" at start-up, each only when it exists. TheWeatherSetting is the base
// record; a map's own definitions (override mode) append overrides to its chain, each starting from
// the base values, and readers use the last one (lastOverride).
//
// Ownership: the engine's definitions own the chain. They create the base with the defaults after
// the start-up files when no block made one (createDefaultsIfMissing), drop a map's overrides at the
// engine reset (removeOverrides) and delete the chain at engine shutdown (deleteAll). The snow
// manager only reads it.
//
// A block read while a snow manager exists asks it to re-read the settings through the refresh
// hook; the hook never calls the client directly from the definition reader (which may run on the
// logic thread), it posts the refresh through the logic-to-client queue when there is one.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"

class INI;

// The values of one block, with the values a record starts from.
struct WeatherValues {
    AsciiString snowTexture = "EXSnowFlake.tga";
    float snowFrequencyScaleX = 0.0533f; // sway frequency along x per unit of fall
    float snowFrequencyScaleY = 0.0275f;
    float snowAmplitude = 5.0f;       // sway, world units
    float snowPointSize = 1.0f;       // read, not drawn (flakes are quads)
    float snowMaxPointSize = 64.0f;   // likewise
    float snowMinPointSize = 0.0f;    // likewise
    float snowQuadSize = 0.5f;        // flake edge, world units
    float snowBoxDimensions = 200.0f; // edge and height of the snow box, world units; at least 1
    float snowBoxDensity = 1.0f;      // flakes per world unit along x and y; above 0
    float snowVelocity = 4.0f;        // fall, world units per second; above 0
    bool snowPointSprites = true;     // read, not drawn
    bool snowEnabled = false;
};

class WeatherSetting : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(WeatherSetting, "WeatherSetting")

public:
    WeatherSetting() = default;
    // Deletes the overrides that follow it.
    ~WeatherSetting() override;
    WeatherSetting(const WeatherSetting&) = delete;
    WeatherSetting& operator=(const WeatherSetting&) = delete;

    WeatherValues values;

    bool isOverride() const { return m_isOverride; }
    WeatherSetting* nextOverride() const { return m_nextOverride; }
    // The last record of the chain (itself when it has no override).
    const WeatherSetting* lastOverride() const;
    WeatherSetting* lastOverride();

    // The "Weather" block (the keyword already read). A block while a base exists is an error
    // (0xDEAD0006) outside override loading; in override loading it appends an override copied from
    // the base values. SnowBoxDimensions below 1 and SnowVelocity or SnowBoxDensity of 0 or less
    // fail with 0xDEAD0006 naming the field, file and line.
    static void parseWeatherDefinition(INI& ini);
    static const FieldParse* getFieldParse();

    // The values in effect: the last override of TheWeatherSetting, the defaults while none exists.
    static const WeatherValues& inEffect();
    static void createDefaultsIfMissing();
    // Deletes every override (the whole chain when TheWeatherSetting is itself an override).
    static void removeOverrides();
    static void deleteAll();

    // What a read block calls when a snow manager exists; null for nothing (the snow manager
    // installs it while it lives).
    using RefreshHook = void (*)();
    static void setRefreshHook(RefreshHook hook);

private:
    WeatherSetting* m_nextOverride = nullptr;
    bool m_isOverride = false;
};
