/*
 * Reads three kinds of block into the object in TheMultiplayerSettings and answers questions about
 * its colours and starting money. The settings block creates that object if needed, so colour and
 * money blocks read before any object exists are lost. Colours sit in a map under consecutive
 * indexes from 0, and their packed form is recomputed from the real one after parsing.
 */
#include "GameEngine/Common/INI/MultiplayerSettings.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"

#include <cstddef>

namespace {

// Channels are cut, not rounded: 0.5 * 255 = 127.5 gives 127. The mask keeps a channel within its
// own 8 bits, so the additions cannot carry over, but a value above 1 wraps: 2.0 gives 510 and
// then 254.
Color packColor(const RGBColor& color)
{
    const auto channel = [](float value) { return static_cast<Color>(static_cast<int32_t>(value * 255.0f)) & 0xFFu; };
    return 0xFF000000u + (channel(color.red) << 16) + (channel(color.green) << 8) + channel(color.blue);
}

} // namespace

void MultiplayerColorDefinition::setColor(const RGBColor& value)
{
    rgbColor = value;
    color = packColor(value);
}

void MultiplayerColorDefinition::setNightColor(const RGBColor& value)
{
    rgbNightColor = value;
    nightColor = packColor(value);
}

MultiplayerSettings::MultiplayerSettings()
{
    if (TheMultiplayerSettings == nullptr)
        TheMultiplayerSettings = this;
}

MultiplayerSettings::~MultiplayerSettings()
{
    clearSingleton(TheMultiplayerSettings, this);
}

// A cached 0 doubles as "not counted yet", so an empty map is measured again on the next call.
int32_t MultiplayerSettings::colorCount() const
{
    if (m_colorCount == 0)
        m_colorCount = static_cast<int32_t>(m_colors.size());
    return m_colorCount;
}

const MultiplayerColorDefinition* MultiplayerSettings::colorByIndex(int32_t index) const
{
    // The two special indexes are negative, so they must be answered before the range check turns
    // negatives away.
    if (index == -1)
        return &m_randomColor;
    if (index == -2)
        return &m_observerColor;
    if (index < 0 || index >= colorCount())
        return nullptr;
    const auto found = m_colors.find(index);
    return found != m_colors.end() ? &found->second : nullptr;
}

MultiplayerColorDefinition* MultiplayerSettings::findColorByTooltipName(const AsciiString& name)
{
    for (auto& [index, color] : m_colors)
        if (color.tooltipName == name)
            return &color;
    return nullptr;
}

// With colours 0 to 2 present, the new one gets key 3 and the cached count becomes 4. Without that
// refresh the next call would hand out key 3 again. Map elements don't move, so the pointer
// survives later additions.
MultiplayerColorDefinition* MultiplayerSettings::newColorDefinition()
{
    MultiplayerColorDefinition* added = &m_colors[colorCount()];
    m_colorCount = static_cast<int32_t>(m_colors.size());
    return added;
}

void MultiplayerSettings::addStartingMoneyChoice(const Money& money, bool isDefault)
{
    m_startingMoneyChoices.push_back(money);
    // The flag is kept apart from the amount so that a chosen default of 0 still beats the global
    // data's value.
    if (isDefault) {
        m_defaultStartingMoney = money;
        m_defaultStartingMoneyChosen = true;
    }
}

Money MultiplayerSettings::getDefaultStartingMoney() const
{
    return m_defaultStartingMoneyChosen ? m_defaultStartingMoney : defaultStartingMoney();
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
    // A match is refilled under its old index, so repeating a colour does not raise the count.
    MultiplayerColorDefinition* found = TheMultiplayerSettings->findColorByTooltipName(name);
    MultiplayerColorDefinition& color = found != nullptr ? *found : *TheMultiplayerSettings->newColorDefinition();
    static const FieldParse table[] = {
        {"TooltipName", INI::parseAsciiString, nullptr, offsetof(MultiplayerColorDefinition, tooltipName)},
        {"RGBColor", INI::parseColorReal, nullptr, offsetof(MultiplayerColorDefinition, rgbColor)},
        {"RGBNightColor", INI::parseColorReal, nullptr, offsetof(MultiplayerColorDefinition, rgbNightColor)},
        {nullptr, nullptr, nullptr, 0},
    };
    ini.parseFields(&color, table);
    // parseFields is given the offsets of the real colours and bypasses the setters, so the packed
    // ones are brought up to date here.
    color.setColor(color.rgbColor);
    color.setNightColor(color.rgbNightColor);
}

void MultiplayerSettings::parseStartingMoneyChoiceDefinition(INI& ini)
{
    if (TheMultiplayerSettings == nullptr) {
        skipBlock(ini, "MultiplayerStartingMoneyChoice");
        return;
    }
    // Money keeps its amount private, so the parsed values land in this local struct first.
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
    TheMultiplayerSettings->addStartingMoneyChoice(Money(choice.amount, 0), choice.isDefault);
}
