#include "GameEngine/Common/INI/MultiplayerSettings.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"

#include <cstddef>

namespace {

Color packColor(const RGBColor& color)
{
    const auto channel = [](float value) { return static_cast<Color>(static_cast<int32_t>(value * 255.0f)) & 0xFFu; };
    return 0xFF000000u | channel(color.red) << 16 | channel(color.green) << 8 | channel(color.blue);
}

} // namespace

MultiplayerSettings::MultiplayerSettings()
{
    if (TheMultiplayerSettings == nullptr)
        TheMultiplayerSettings = this;
}

MultiplayerSettings::~MultiplayerSettings()
{
    clearSingleton(TheMultiplayerSettings, this);
}

const MultiplayerColorDefinition* MultiplayerSettings::findColor(const AsciiString& name) const
{
    for (const MultiplayerColorDefinition& color : m_colors)
        if (color.name == name)
            return &color;
    return nullptr;
}

MultiplayerColorDefinition& MultiplayerSettings::findOrAddColor(const AsciiString& name)
{
    for (MultiplayerColorDefinition& color : m_colors)
        if (color.name == name)
            return color;
    MultiplayerColorDefinition& added = m_colors.emplace_back();
    added.name = name;
    return added;
}

void MultiplayerSettings::addStartingMoneyChoice(uint32_t amount, bool isDefault)
{
    m_startingMoney.push_back(amount);
    if (isDefault)
        m_defaultStartingMoney = amount;
}

void MultiplayerSettings::parseMultiplayerSettingsDefinition(INI& ini)
{
    if (TheMultiplayerSettings == nullptr)
        new MultiplayerSettings(); // installs itself; belongs to whoever clears the slot
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof" // a plain, non-virtual subsystem class
    static const FieldParse table[] = {
        {"InitialCreditsMin", INI::parseInt, nullptr, offsetof(MultiplayerSettings, initialCreditsMin)},
        {"InitialCreditsMax", INI::parseInt, nullptr, offsetof(MultiplayerSettings, initialCreditsMax)},
        {"StartCountdownTimer", INI::parseInt, nullptr, offsetof(MultiplayerSettings, startCountdownTimer)},
        {"MaxBeaconsPerPlayer", INI::parseInt, nullptr, offsetof(MultiplayerSettings, maxBeaconsPerPlayer)},
        {"UseShroud", INI::parseBool, nullptr, offsetof(MultiplayerSettings, useShroud)},
        {"ShowRandomPlayerTemplate", INI::parseBool, nullptr, offsetof(MultiplayerSettings, showRandomPlayerTemplate)},
        {"ShowRandomStartPos", INI::parseBool, nullptr, offsetof(MultiplayerSettings, showRandomStartPos)},
        {"ShowRandomColor", INI::parseBool, nullptr, offsetof(MultiplayerSettings, showRandomColor)},
        {nullptr, nullptr, nullptr, 0},
    };
#pragma GCC diagnostic pop
    ini.parseFields(TheMultiplayerSettings, table);
}

void MultiplayerSettings::parseMultiplayerColorDefinition(INI& ini)
{
    const AsciiString name = ini.nextToken();
    if (TheMultiplayerSettings == nullptr) {
        skipBlock(ini, "MultiplayerColor");
        return;
    }
    MultiplayerColorDefinition& color = TheMultiplayerSettings->findOrAddColor(name);
    static const FieldParse table[] = {
        {"TooltipName", INI::parseAsciiString, nullptr, offsetof(MultiplayerColorDefinition, tooltipName)},
        {"RGBColor", INI::parseColorReal, nullptr, offsetof(MultiplayerColorDefinition, rgbColor)},
        {"RGBNightColor", INI::parseColorReal, nullptr, offsetof(MultiplayerColorDefinition, rgbNightColor)},
        {nullptr, nullptr, nullptr, 0},
    };
    ini.parseFields(&color, table);
    color.color = packColor(color.rgbColor);
    color.nightColor = packColor(color.rgbNightColor);
}

void MultiplayerSettings::parseStartingMoneyChoiceDefinition(INI& ini)
{
    if (TheMultiplayerSettings == nullptr) {
        skipBlock(ini, "MultiplayerStartingMoneyChoice");
        return;
    }
    struct Choice {
        uint32_t amount = 0;
        bool isDefault = false;
    } choice;
    static const FieldParse table[] = {
        {"Value", INI::parseUnsignedInt, nullptr, offsetof(Choice, amount)},
        {"Default", INI::parseBool, nullptr, offsetof(Choice, isDefault)},
        {nullptr, nullptr, nullptr, 0},
    };
    ini.parseFields(&choice, table);
    TheMultiplayerSettings->addStartingMoneyChoice(choice.amount, choice.isDefault);
}
