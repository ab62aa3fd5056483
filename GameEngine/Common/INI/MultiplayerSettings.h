#pragma once
// Multiplayer settings (TheMultiplayerSettings), minimal form: what the "MultiplayerSettings",
// "MultiplayerColor" and "MultiplayerStartingMoneyChoice" blocks of "Data\INI\Default\Multiplayer.ini"
// and "Data\INI\Multiplayer.ini" fill. The lobby reads it.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <vector>

class INI;

// One player colour; the packed colours follow the float ones (0xFF000000 | r << 16 | g << 8 | b,
// each channel x 255 cut to a whole number).
struct MultiplayerColorDefinition {
    AsciiString name;
    AsciiString tooltipName;
    RGBColor rgbColor{1.0f, 1.0f, 1.0f};
    RGBColor rgbNightColor{1.0f, 1.0f, 1.0f};
    Color color = 0xFFFFFFFFu;
    Color nightColor = 0xFFFFFFFFu;
};

class MultiplayerSettings : public SubsystemInterface {
public:
    // Installs itself as TheMultiplayerSettings while the slot is empty.
    MultiplayerSettings();
    ~MultiplayerSettings() override;

    int32_t initialCreditsMin = 0;
    int32_t initialCreditsMax = 0;
    int32_t startCountdownTimer = 0;
    int32_t maxBeaconsPerPlayer = 0;
    bool useShroud = false;
    bool showRandomPlayerTemplate = false;
    bool showRandomStartPos = false;
    bool showRandomColor = false;

    // Colours in index order (the index is the position).
    const std::vector<MultiplayerColorDefinition>& getColors() const { return m_colors; }
    const MultiplayerColorDefinition* findColor(const AsciiString& name) const;
    // The colour of that name, else a new white one under the next index.
    MultiplayerColorDefinition& findOrAddColor(const AsciiString& name);

    // Starting-money amounts in the order read; the default is the last one marked "Default".
    const std::vector<uint32_t>& getStartingMoneyChoices() const { return m_startingMoney; }
    uint32_t getDefaultStartingMoney() const { return m_defaultStartingMoney; }
    void addStartingMoneyChoice(uint32_t amount, bool isDefault);

    // Block handlers. The settings block makes the settings object when there is none; the colour
    // and money blocks are skipped without one.
    static void parseMultiplayerSettingsDefinition(INI& ini);
    static void parseMultiplayerColorDefinition(INI& ini);
    static void parseStartingMoneyChoiceDefinition(INI& ini);

private:
    std::vector<MultiplayerColorDefinition> m_colors;
    std::vector<uint32_t> m_startingMoney;
    uint32_t m_defaultStartingMoney = 0;
};
