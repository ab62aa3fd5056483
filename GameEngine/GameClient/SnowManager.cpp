#include "GameEngine/GameClient/SnowManager.h"

#include "GameEngine/Common/INI/WeatherSetting.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"

namespace {

// A read "Weather" block refreshes the manager; through the queue when there is one, since the
// definitions of a map may be read on the logic thread.
void refreshSnowManager()
{
    if (TheSnowManager == nullptr)
        return;
    if (TheLogicToClient != nullptr) {
        TheLogicToClient->withTarget([](LogicToClientTarget&) {
            if (TheSnowManager != nullptr)
                TheSnowManager->updateIniSettings();
        });
        return;
    }
    TheSnowManager->updateIniSettings();
}

} // namespace

SnowManager::SnowManager()
{
    WeatherSetting::setRefreshHook(&refreshSnowManager);
}

SnowManager::~SnowManager()
{
    // The settings belong to the definitions; only the hook goes.
    WeatherSetting::setRefreshHook(nullptr);
}

void SnowManager::init()
{
    m_fallTime = 0.0f;
    updateIniSettings();
}

void SnowManager::reset()
{
    m_showWeather = true;
}

void SnowManager::updateIniSettings()
{
    const WeatherValues& values = WeatherSetting::inEffect();
    // The block reader keeps the box at least 1; a default record is 200.
    const float box = values.snowBoxDimensions;
    const int32_t modulus = box >= 1.0f ? (box < 2147483520.0f ? static_cast<int32_t>(box) : 2147483520) : 1;
    for (float& entry : m_phaseTable)
        entry = static_cast<float>(getClientRandomInt(0, modulus - 1));
    m_velocity = values.snowVelocity;
    m_frequencyScaleX = values.snowFrequencyScaleX;
    m_frequencyScaleY = values.snowFrequencyScaleY;
    m_amplitude = values.snowAmplitude;
    m_pointSize = values.snowPointSize;
    m_quadSize = values.snowQuadSize;
    m_boxDimensions = values.snowBoxDimensions;
    m_inverseDensity = values.snowBoxDensity > 0.0f ? 1.0f / values.snowBoxDensity : 1.0f;
    m_maxPointSize = values.snowMaxPointSize;
    m_minPointSize = values.snowMinPointSize;
    m_fullFallTime = m_velocity > 0.0f ? m_boxDimensions / m_velocity : 0.0f;
}
