/*
 * Keeps the snow values as a chain of records hanging from TheWeatherSetting, the last of which is
 * in effect. parseWeatherDefinition makes the base from the first block, appends later override
 * blocks at the end and then calls the refresh hook; inEffect walks to the end of the chain.
 * removeOverrides and deleteAll free records, so a reference got from inEffect must not be kept
 * across them.
 */
#include "GameEngine/Common/INI/WeatherSetting.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <cmath>
#include <cstddef>

namespace {

WeatherSetting::RefreshHook refreshHook = nullptr;

float& realField(void* store)
{
    return *static_cast<float*>(store);
}

// At least 1 and finite: the phase table's modulus is the truncated box edge.
void parseBoxDimensions(INI& ini, void*, void* store, const void*)
{
    const float value = INI::scanRealToken(ini.nextToken());
    // The comparison is negated so that NaN, for which it is false, is refused too; isfinite
    // catches infinity.
    if (!(value >= 1.0f) || !std::isfinite(value))
        ini.failAtLine("SnowBoxDimensions must be at least 1");
    realField(store) = value;
}

// Above 0 and finite: the grid spacing and the loop period divide by them.
void parseAboveZero(INI& ini, void*, void* store, const void* userData)
{
    const float value = INI::scanRealToken(ini.nextToken());
    // userData holds the row's own error text from the field table, so a new row using this parser
    // must supply one.
    if (!(value > 0.0f) || !std::isfinite(value))
        ini.failAtLine(static_cast<const char*>(userData));
    realField(store) = value;
}

} // namespace

WeatherSetting::~WeatherSetting()
{
    // Iterative, so a long chain of overrides does not recurse.
    WeatherSetting* next = m_nextOverride;
    m_nextOverride = nullptr;
    while (next != nullptr) {
        WeatherSetting* after = next->m_nextOverride;
        // Unlinked first, so the nested destructor finds no followers and this loop alone deletes
        // the rest.
        next->m_nextOverride = nullptr;
        delete next;
        next = after;
    }
}

const WeatherSetting* WeatherSetting::lastOverride() const
{
    const WeatherSetting* last = this;
    while (last->m_nextOverride != nullptr)
        last = last->m_nextOverride;
    return last;
}

WeatherSetting* WeatherSetting::lastOverride()
{
    WeatherSetting* last = this;
    while (last->m_nextOverride != nullptr)
        last = last->m_nextOverride;
    return last;
}

const FieldParse* WeatherSetting::getFieldParse()
{
    using W = WeatherValues;
    // Offsets count from WeatherValues, so parseFields must be given the address of values, not of
    // the record.
    static const FieldParse table[] = {
        {"SnowTexture", INI::parseAsciiString, nullptr, offsetof(W, snowTexture)},
        {"SnowFrequencyScaleX", INI::parseReal, nullptr, offsetof(W, snowFrequencyScaleX)},
        {"SnowFrequencyScaleY", INI::parseReal, nullptr, offsetof(W, snowFrequencyScaleY)},
        {"SnowAmplitude", INI::parseReal, nullptr, offsetof(W, snowAmplitude)},
        {"SnowPointSize", INI::parseReal, nullptr, offsetof(W, snowPointSize)},
        {"SnowMaxPointSize", INI::parseReal, nullptr, offsetof(W, snowMaxPointSize)},
        {"SnowMinPointSize", INI::parseReal, nullptr, offsetof(W, snowMinPointSize)},
        {"SnowQuadSize", INI::parseReal, nullptr, offsetof(W, snowQuadSize)},
        {"SnowBoxDimensions", parseBoxDimensions, nullptr, offsetof(W, snowBoxDimensions)},
        {"SnowBoxDensity", parseAboveZero, "SnowBoxDensity must be above 0", offsetof(W, snowBoxDensity)},
        {"SnowVelocity", parseAboveZero, "SnowVelocity must be above 0", offsetof(W, snowVelocity)},
        {"SnowPointSprites", INI::parseBool, nullptr, offsetof(W, snowPointSprites)},
        {"SnowEnabled", INI::parseBool, nullptr, offsetof(W, snowEnabled)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

void WeatherSetting::parseWeatherDefinition(INI& ini)
{
    WeatherSetting* target = nullptr;
    if (TheWeatherSetting != nullptr) {
        if (ini.getLoadMode() != INI_LOAD_OVERRIDE)
            ini.failAtLine("a second Weather block outside a map's own definitions");
        // Every override starts from the base values, not from an earlier override's.
        auto* added = new WeatherSetting;
        // If the base has velocity 4, one override sets 8 and a later one sets only the amplitude,
        // the velocity in effect is 4 again.
        added->values = TheWeatherSetting->values;
        added->m_isOverride = true;
        TheWeatherSetting->lastOverride()->m_nextOverride = added;
        target = added;
    } else {
        TheWeatherSetting = new WeatherSetting;
        // A base first made by a map's own definitions is marked as an override, which makes
        // removeOverrides drop it with the whole chain.
        TheWeatherSetting->m_isOverride = ini.getLoadMode() == INI_LOAD_OVERRIDE;
        target = TheWeatherSetting;
    }
    ini.parseFields(&target->values, getFieldParse());
    // Called after the fields are read, so that a re-read finds the new values.
    if (refreshHook != nullptr)
        refreshHook();
}

const WeatherValues& WeatherSetting::inEffect()
{
    static const WeatherValues defaults;
    return TheWeatherSetting != nullptr ? TheWeatherSetting->lastOverride()->values : defaults;
}

void WeatherSetting::createDefaultsIfMissing()
{
    if (TheWeatherSetting == nullptr)
        TheWeatherSetting = new WeatherSetting;
}

void WeatherSetting::removeOverrides()
{
    if (TheWeatherSetting == nullptr)
        return;
    if (TheWeatherSetting->m_isOverride) {
        deleteAll();
        return;
    }
    WeatherSetting* first = TheWeatherSetting->m_nextOverride;
    // Cut before the delete, so the base does not point at freed records; without overrides the
    // delete gets null and does nothing.
    TheWeatherSetting->m_nextOverride = nullptr;
    delete first; // and the overrides after it
}

void WeatherSetting::deleteAll()
{
    WeatherSetting* base = TheWeatherSetting;
    // Cleared first, so the global does not point at a record being deleted.
    TheWeatherSetting = nullptr;
    delete base;
}

void WeatherSetting::setRefreshHook(RefreshHook hook)
{
    refreshHook = hook;
}
