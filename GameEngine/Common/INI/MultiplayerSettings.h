#pragma once
// Multiplayer settings (TheMultiplayerSettings): what the "MultiplayerSettings", "MultiplayerColor"
// and "MultiplayerStartingMoneyChoice" blocks of "Data\INI\Default\Multiplayer.ini" and
// "Data\INI\Multiplayer.ini" fill: player colours by index, starting-money choices, the start
// countdown, the beacon limit and which random choices stay hidden from opponents. Nothing changes
// the settings after loading.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/Money.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <map>
#include <vector>

class INI;

// One player colour. The packed colours follow the real ones: 0xFF000000 + (r << 16) + (g << 8) + b,
// each channel times 255 cut to a whole number (so they equal the integers of the INI line).
class MultiplayerColorDefinition {
public:
    AsciiString tooltipName; // string-table key of the colour's name
    RGBColor rgbColor{1.0f, 1.0f, 1.0f};
    Color color = 0xFFFFFFFFu;
    RGBColor rgbNightColor{1.0f, 1.0f, 1.0f};
    Color nightColor = 0xFFFFFFFFu;

    void setColor(const RGBColor& value);
    void setNightColor(const RGBColor& value);
};

class MultiplayerSettings : public SubsystemInterface {
public:
    // Installs itself as TheMultiplayerSettings while the slot is empty.
    MultiplayerSettings();
    ~MultiplayerSettings() override;

    int32_t initialCreditsMin = 5000;
    int32_t initialCreditsMax = 10000;
    int32_t startCountdownTimer = 0; // seconds counted down before a lobby match starts; 0: at once
    int32_t maxBeaconsPerPlayer = 3;
    bool useShroud = true;
    bool showRandomPlayerTemplate = true; // opponents see "random" instead of the drawn faction
    bool showRandomStartPos = true;       // opponents see the requested start position
    bool showRandomColor = true;          // opponents see the requested colour

    // The number of colour definitions (cached once counted).
    int32_t colorCount() const;
    // -1: the random colour, -2: the observer colour (both white); other negative indexes and indexes
    // at or above the count: null.
    const MultiplayerColorDefinition* colorByIndex(int32_t index) const;
    // The first colour in index order whose tooltip name equals `name` exactly, else null.
    MultiplayerColorDefinition* findColorByTooltipName(const AsciiString& name);
    // A white definition under the next index.
    MultiplayerColorDefinition* newColorDefinition();

    // Starting-money choices in the order read; the default is the last one marked "Default".
    const std::vector<Money>& getStartingMoneyChoices() const { return m_startingMoneyChoices; }
    void addStartingMoneyChoice(const Money& money, bool isDefault);
    // The choice marked "Default", else the global data's default starting money.
    Money getDefaultStartingMoney() const;

    // Block handlers. The settings block makes the settings object when there is none; the colour
    // and money blocks are skipped without one.
    static void parseMultiplayerSettingsDefinition(INI& ini);
    static void parseMultiplayerColorDefinition(INI& ini);
    static void parseStartingMoneyChoiceDefinition(INI& ini);

private:
    std::map<int32_t, MultiplayerColorDefinition> m_colors;
    mutable int32_t m_colorCount = 0;
    MultiplayerColorDefinition m_observerColor;
    MultiplayerColorDefinition m_randomColor;
    std::vector<Money> m_startingMoneyChoices;
    Money m_defaultStartingMoney;
    bool m_defaultStartingMoneyChosen = false;
};
