// Weather blocks come with downloaded maps (their own "map.ini"): any text read as Weather blocks,
// first as start-up definitions and then as a map's overrides, must end in a clean load or a
// reported error; the settings in effect must always keep a box of at least 1 and a velocity and a
// density above 0 (the snow divides by them), and removing the overrides must leave the base.
//
// Each input byte picks one line of the vocabulary below (with a small number after it for the
// high bytes), so every run reads real blocks and fields in arbitrary order.
#include "Fuzz/Support/DefinitionLines.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/WeatherSetting.h"
#include "GameEngine/Common/Singletons.h"

#include <cstdint>
#include <cstdlib>

namespace {

const char* const Lines[] = {
    "Weather",
    "End",
    "  SnowEnabled = Yes",
    "  SnowEnabled = No",
    "  SnowTexture = EXSnowFlake.tga",
    "  SnowTexture =",
    "  SnowFrequencyScaleX = 0.05",
    "  SnowFrequencyScaleY = nan",
    "  SnowAmplitude = 1e30",
    "  SnowPointSize = 2",
    "  SnowMaxPointSize = 64",
    "  SnowMinPointSize = -1",
    "  SnowQuadSize = 0.5",
    "  SnowBoxDimensions = 200",
    "  SnowBoxDimensions = 0.5",
    "  SnowBoxDimensions = inf",
    "  SnowBoxDensity = 0",
    "  SnowBoxDensity = 0.1",
    "  SnowVelocity = -4",
    "  SnowVelocity = 4",
    "  SnowPointSprites = maybe",
    "  SnowBoxDimensions = ",
    "  SnowVelocity = ",
    "  Unknown = 1",
};

void check()
{
    const WeatherValues& values = WeatherSetting::inEffect();
    if (!(values.snowBoxDimensions >= 1.0f) || !(values.snowVelocity > 0.0f) || !(values.snowBoxDensity > 0.0f))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    WeatherSetting::deleteAll();
    Fuzz::loadDefinitionLines(data, size, Lines, 224, 9, INI_LOAD_NORMAL);
    check();
    Fuzz::loadDefinitionLines(data, size, Lines, 224, 9, INI_LOAD_OVERRIDE);
    check();
    WeatherSetting::removeOverrides();
    check();
    if (TheWeatherSetting != nullptr && TheWeatherSetting->nextOverride() != nullptr)
        std::abort();
    WeatherSetting::deleteAll();
    return 0;
}
