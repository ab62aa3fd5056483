/*
 * Keeps the upgrade templates, gives each a bit in the upgrade mask and reads "Upgrade" blocks
 * straight into them. New templates, from blocks or from init's veterancy levels, come from
 * newUpgrade. While a map loads, readUpgradeBlock records what reset needs to undo it: a copy of a
 * template it alters, a pointer to one it creates and the next free bit. reset also resolves the
 * button images once an image lookup exists.
 */
#include "GameEngine/Common/RTS/Upgrade.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Settings/SaveCode.h"

#include <algorithm>

#include <cstddef>
#include <cstdint>

const char* const UpgradeTypeNames[] = {"PLAYER", "OBJECT", nullptr};

namespace {

#define UPGRADE_FIELD(member)                                                                     \
    ([]() constexpr {                                                                             \
        _Pragma("GCC diagnostic push")                                                            \
            _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") return static_cast<int32_t>( \
                offsetof(UpgradeTemplate, member));                                               \
        _Pragma("GCC diagnostic pop")                                                             \
    }())

constexpr const char* DefaultUpgradeName = "DefaultUpgrade";
constexpr const char* VeterancyUpgradePrefix = "Upgrade_Veterancy_";
// Logic frames to the second.
constexpr float UPGRADE_FRAMES_PER_SECOND = 30.0f;

void readUpgrade(INI& ini, void* store)
{
    static_cast<UpgradeCenter*>(store)->readUpgradeBlock(ini);
}

// Bit 70 becomes bit 6 of word 1. The 64-bit one is needed because shifting a plain int that far
// is undefined. newUpgrade keeps the bit below MAX_TEMPLATES.
UpgradeMaskType upgradeBit(int32_t bit)
{
    UpgradeMaskType mask;
    mask.words[bit / 64] = uint64_t{1} << (bit % 64);
    return mask;
}

} // namespace

// Offsets count from the template itself, so a block writes into the live object. Name, key and
// mask have no row; setIdentity sets them instead.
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

// Seconds become whole frames with the fraction cut off: 2.55 seconds are about 76.5 frames and
// give 76.
int32_t UpgradeTemplate::calcTimeToBuild(bool instantBuild) const
{
    if (instantBuild)
        return 1;
    // Definitions come with maps: a time beyond the frame count's range is held at its ends.
    const double frames = static_cast<double>(m_buildTime) * UPGRADE_FRAMES_PER_SECOND;
    // Negated so that NaN, for which the comparison is false, comes in here too; converting NaN or
    // an out-of-range value to int32_t is undefined.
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

void UpgradeTemplate::resolveButtonImage()
{
    if (m_buttonImageName.isEmpty())
        return;
    m_buttonImage = findDefinition<Image>(DefinitionKind::MAPPED_IMAGE, m_buttonImageName);
    m_buttonImageName.clear();
}

void Upgrade::xfer(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    // The status travels as a 32-bit copy, so a value outside the enum's range is refused before
    // it reaches m_status.
    int32_t status = m_status;
    xfer.xferUser(&status, static_cast<int32_t>(sizeof(status)));
    if (status < STATUS_NONE || status > STATUS_COMPLETE)
        throw SAVE_CODE_INVALID_DATA;
    m_status = static_cast<Status>(status);
}

// Expects a template from newUpgrade, whose mask bit it keeps, and a level that is a valid index
// into VeterancyNames. The clearing below undoes what a default template passed on.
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
    installDefinitionStore(this, {{"Upgrade", &readUpgrade}}, DefinitionKind::UPGRADE, this);
}

UpgradeCenter::~UpgradeCenter()
{
    removeDefinitionStore(TheUpgradeCenter, this, "Upgrade", DefinitionKind::UPGRADE, this);
}

void UpgradeCenter::init()
{
    // A second run would add three more templates under the same names and use up three more bits.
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
    // The copy brings the default's name, key and mask along, so setIdentity has to come after it.
    if (const UpgradeTemplate* defaults = findUpgrade(AsciiString(DefaultUpgradeName)))
        *upgrade = *defaults;
    upgrade->setIdentity(name, upgradeBit(m_nextUpgradeBit++));
    // Newest first, so indices shift with each addition, while pointers stay good because each
    // template has its own heap allocation.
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

bool UpgradeCenter::canAffordUpgrade(const UpgradeBuyer* player, const UpgradeTemplate* upgrade, bool showMessage) const
{
    if (player == nullptr || upgrade == nullptr)
        return false;
    if (player->getMoneyAmount() >= static_cast<uint32_t>(upgrade->getBuildCost()))
        return true;
    if (showMessage && player->isLocalBuyer() && TheLogicToClient != nullptr)
        TheLogicToClient->uiMessage(AsciiString("GUI:NotEnoughMoneyToUpgrade"));
    return false;
}

void UpgradeCenter::reset()
{
    // Restored in place, so pointers to these templates held elsewhere stay valid; those to
    // map-created ones, erased next, don't.
    for (auto& [upgrade, backup] : m_mapOverrides) {
        UpgradeTemplate restored = *backup;
        *upgrade = restored;
    }
    m_mapOverrides.clear();
    for (UpgradeTemplate* created : m_mapCreated)
        m_templates.erase(std::remove_if(m_templates.begin(), m_templates.end(),
                                         [created](const std::unique_ptr<UpgradeTemplate>& upgrade) {
                                             return upgrade.get() == created;
                                         }),
                          m_templates.end());
    m_mapCreated.clear();
    // -1 means no bit was saved. If the map took bits 40 to 42, the next free bit goes back to 40
    // and later templates reuse them.
    if (m_savedNextUpgradeBit != -1) {
        m_nextUpgradeBit = m_savedNextUpgradeBit;
        m_savedNextUpgradeBit = -1;
    }
    // Comes after the restore, which would otherwise overwrite the images found with the backups'
    // values. Without an image lookup, the next reset tries again.
    if (!m_imagesResolved && definitionLookup(DefinitionKind::MAPPED_IMAGE) != nullptr) {
        for (const std::unique_ptr<UpgradeTemplate>& upgrade : m_templates)
            upgrade->resolveButtonImage();
        m_imagesResolved = true;
    }
}

// Outside a map load, a repeated name changes the existing template with no backup. The name key
// generator must exist by now.
void UpgradeCenter::readUpgradeBlock(INI& ini)
{
    const AsciiString name = ini.nextToken();
    const bool mapLoad = ini.getLoadMode() == INI_LOAD_OVERRIDE;
    UpgradeTemplate* upgrade = findMutable(TheNameKeyGenerator->nameToKey(name));
    if (upgrade != nullptr && mapLoad) {
        const bool mapMade = std::find(m_mapCreated.begin(), m_mapCreated.end(), upgrade) != m_mapCreated.end();
        const bool backedUp = std::any_of(m_mapOverrides.begin(), m_mapOverrides.end(),
                                          [upgrade](const auto& entry) { return entry.first == upgrade; });
        // Only the first change is backed up; a later copy would already hold the map's values.
        // Templates the map made need none, since reset drops them.
        if (!mapMade && !backedUp)
            m_mapOverrides.emplace_back(upgrade, std::make_unique<UpgradeTemplate>(*upgrade));
    }
    if (upgrade == nullptr) {
        const int32_t bitBefore = m_nextUpgradeBit;
        upgrade = newUpgrade(name);
        if (upgrade != nullptr && mapLoad) {
            if (m_savedNextUpgradeBit == -1)
                m_savedNextUpgradeBit = bitBefore;
            m_mapCreated.push_back(upgrade);
        }
    }
    if (upgrade == nullptr)
        throw ERROR_BAD_INI; // the reader reports it with the file and the block's line
    // The backup and creation records are already in place, so reset can undo a map's block that
    // fails halfway.
    ini.parseFields(upgrade, UpgradeTemplate::getFieldParse());
}
