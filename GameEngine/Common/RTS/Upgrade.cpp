#include "GameEngine/Common/RTS/Upgrade.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <cstddef>
#include <cstdint>

const char* const UpgradeTypeNames[] = {"PLAYER", "OBJECT", nullptr};

namespace {

#define UPGRADE_FIELD(member)                                                                 \
    ([]() constexpr {                                                                        \
        _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
        return static_cast<int32_t>(offsetof(UpgradeTemplate, member));                      \
        _Pragma("GCC diagnostic pop")                                                        \
    }())

constexpr const char* DefaultUpgradeName = "DefaultUpgrade";
constexpr const char* VeterancyUpgradePrefix = "Upgrade_Veterancy_";
// Logic frames to the second.
constexpr float UPGRADE_FRAMES_PER_SECOND = 30.0f;

void readUpgrade(INI& ini, void* store)
{
    static_cast<UpgradeCenter*>(store)->readUpgradeBlock(ini);
}

UpgradeMaskType upgradeBit(int32_t bit)
{
    UpgradeMaskType mask;
    mask.words[bit / 64] = uint64_t{1} << (bit % 64);
    return mask;
}

} // namespace

const FieldParse* UpgradeTemplate::getFieldParse()
{
    static const FieldParse fields[] = {
        {"DisplayName", INI::parseAsciiString, nullptr, UPGRADE_FIELD(m_displayName)},
        {"Type", INI::parseNameIndex, UpgradeTypeNames, UPGRADE_FIELD(m_type)},
        {"BuildTime", INI::parseReal, nullptr, UPGRADE_FIELD(m_buildTime)},
        {"BuildCost", INI::parseInt, nullptr, UPGRADE_FIELD(m_buildCost)},
        {"ButtonImage", INI::parseAsciiString, nullptr, UPGRADE_FIELD(m_buttonImageName)},
        {"ResearchSound", INI::parseAudioEvent, nullptr, UPGRADE_FIELD(m_researchSound)},
        {"UnitSpecificSound", INI::parseAudioEvent, nullptr, UPGRADE_FIELD(m_unitSpecificSound)},
        {"AcademyClassify", INI::parseNameIndex, AcademyClassificationTypeNames, UPGRADE_FIELD(m_academyClassify)},
        {nullptr, nullptr, nullptr, 0},
    };
    return fields;
}

#undef UPGRADE_FIELD

int32_t UpgradeTemplate::calcTimeToBuild(bool instantBuild) const
{
    if (instantBuild)
        return 1;
    // Definitions come with maps: a time beyond the frame count's range is held at its ends.
    const double frames = static_cast<double>(m_buildTime) * UPGRADE_FRAMES_PER_SECOND;
    if (!(frames > static_cast<double>(INT32_MIN)))
        return frames != frames ? 0 : INT32_MIN; // NaN counts as no time
    if (frames >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(frames);
}

void UpgradeTemplate::setIdentity(const AsciiString& name, const UpgradeMaskType& mask)
{
    m_name = name;
    m_nameKey = TheNameKeyGenerator != nullptr ? TheNameKeyGenerator->nameToKey(name) : NameKeyType{};
    m_mask = mask;
}

void UpgradeTemplate::setupVeterancyUpgrade(int32_t level)
{
    m_type = UPGRADE_TYPE_OBJECT;
    AsciiString name(VeterancyUpgradePrefix);
    name.concat(VeterancyNames[level]);
    setIdentity(name, m_mask);
    m_displayName.clear();
    m_buildTime = 0.0f;
    m_buildCost = 0;
}

UpgradeCenter::UpgradeCenter()
{
    installBlockReader("Upgrade", &readUpgrade, this);
    installDefinitionLookup(DefinitionKind::UPGRADE, this);
}

UpgradeCenter::~UpgradeCenter()
{
    clearSingleton(TheUpgradeCenter, this);
    removeDefinitionLookup(DefinitionKind::UPGRADE, this);
    removeBlockReader("Upgrade", this);
}

void UpgradeCenter::init()
{
    if (m_veterancyMade)
        return;
    m_veterancyMade = true;
    for (int32_t level = 1; level <= 3; ++level)
        if (UpgradeTemplate* upgrade = newUpgrade(AsciiString()))
            upgrade->setupVeterancyUpgrade(level);
}

UpgradeTemplate* UpgradeCenter::findMutable(NameKeyType key) const
{
    for (const std::unique_ptr<UpgradeTemplate>& upgrade : m_templates)
        if (upgrade->getUpgradeNameKey() == key)
            return upgrade.get();
    return nullptr;
}

UpgradeTemplate* UpgradeCenter::newUpgrade(const AsciiString& name)
{
    if (m_nextUpgradeBit >= MAX_TEMPLATES)
        return nullptr;
    auto upgrade = std::make_unique<UpgradeTemplate>();
    if (const UpgradeTemplate* defaults = findUpgrade(AsciiString(DefaultUpgradeName)))
        *upgrade = *defaults;
    upgrade->setIdentity(name, upgradeBit(m_nextUpgradeBit++));
    m_templates.insert(m_templates.begin(), std::move(upgrade));
    return m_templates.front().get();
}

const UpgradeTemplate* UpgradeCenter::findUpgrade(const AsciiString& name) const
{
    if (TheNameKeyGenerator == nullptr || name.isEmpty())
        return nullptr;
    return findMutable(TheNameKeyGenerator->nameToKey(name));
}

const UpgradeTemplate* UpgradeCenter::templateAt(int32_t index) const
{
    if (index < 0 || index >= templateCount())
        return nullptr;
    return m_templates[static_cast<std::size_t>(index)].get();
}

const UpgradeTemplate* UpgradeCenter::findVeterancyUpgrade(int32_t level) const
{
    if (level < 0 || level > 3)
        return nullptr;
    AsciiString name(VeterancyUpgradePrefix);
    name.concat(VeterancyNames[level]);
    return findUpgrade(name);
}

const UpgradeTemplate* UpgradeCenter::findUpgradeByKey(NameKeyType key) const
{
    return findMutable(key);
}

void UpgradeCenter::readUpgradeBlock(INI& ini)
{
    const AsciiString name = ini.nextToken();
    UpgradeTemplate* upgrade = findMutable(TheNameKeyGenerator->nameToKey(name));
    if (upgrade == nullptr)
        upgrade = newUpgrade(name);
    if (upgrade == nullptr)
        throw ERROR_BAD_INI; // the reader reports it with the file and the block's line
    ini.parseFields(upgrade, UpgradeTemplate::getFieldParse());
}
