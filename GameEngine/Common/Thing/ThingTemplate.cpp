/*
 * Carries the template's work beyond plain field access: copying definitions, finishing them after
 * loading, comparing types, and working out cost and build time for a player. Armour and weapon
 * lookups score the sets against a condition mask and remember the choice in mutable caches. Those
 * caches point into the set vectors, so a change to either vector must be followed by clearCaches.
 * The flags set by markModulesInherited make the first set block read afterwards drop the
 * inherited sets. resolveNames belongs after loading, because it follows prerequisites to other
 * templates and marks them.
 */
#include "GameEngine/Common/Thing/ThingTemplate.h"

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/ModuleFactory.h"
#include "GameEngine/Common/Thing/ThingGlobals.h"
#include "GameEngine/Common/Thing/ThingLogic.h"

#include <algorithm>
#include <bit>
#include <cmath>

// The position of a name is its bit number, so HERO at index 2 is the value 4. Reordering changes
// the meaning of stored condition masks, and a new name needs a higher ARMORSET_COUNT.
const char* const ArmorSetFlagNames[ARMORSET_COUNT + 1] = {
    "VETERAN",
    "ELITE",
    "HERO",
    "PLAYER_UPGRADE",
    "WEAK_VERSUS_BASEDEFENSES",
    "SECOND_LIFE",
    "CRATE_UPGRADE_ONE",
    "CRATE_UPGRADE_TWO",
    nullptr,
};

namespace {

// Truncation toward zero to a 32-bit integer.
int32_t truncate(float value)
{
    return static_cast<int32_t>(value);
}

// The best set for `wanted` among `sets` (conditions read by `conditionsOf`), counted within
// `bitMask`: most shared bits first, then fewest extra bits; the earlier set wins a tie.
template <typename Set, typename Flags, typename ConditionsOf>
const Set* findBestSet(const std::vector<Set>& sets, Flags wanted, uint32_t bitMask, ConditionsOf conditionsOf)
{
    const Set* best = nullptr;
    int bestMatches = 0;
    // Higher than the number of extra bits a 32-bit mask can hold, so the first set is taken even
    // with no shared bit. A list that is not empty therefore gives a result.
    int bestExtras = 999;
    for (const Set& set : sets) {
        const uint32_t conditions = conditionsOf(set) & bitMask;
        const int matches = std::popcount(conditions & wanted & bitMask);
        const int extras = std::popcount(conditions & ~wanted & bitMask);
        // Wanted bits that a set lacks cost it nothing. With wanted = 3 and sets 0, 1 and 5 in
        // that order, set 0 is taken first, set 1 replaces it with one match, and set 5 loses
        // because it also has one match but one extra bit.
        if (matches > bestMatches || (matches >= bestMatches && extras < bestExtras)) {
            best = &set;
            bestMatches = matches;
            bestExtras = extras;
        }
    }
    return best;
}

// The cached choice for `wanted`, else the best set, cached; an empty list answers null and caches
// nothing.
template <typename Set, typename ConditionsOf>
const Set* findCachedSet(std::map<uint32_t, const Set*>& cache, const std::vector<Set>& sets, uint32_t wanted,
                         uint32_t bitMask, ConditionsOf conditionsOf)
{
    // The key is the unmasked request, so two requests that differ only outside bitMask get
    // separate entries with the same choice.
    if (const auto cached = cache.find(wanted); cached != cache.end())
        return cached->second;
    if (sets.empty())
        return nullptr;
    const Set* best = findBestSet(sets, wanted, bitMask, conditionsOf);
    // The stored pointer is the address of a vector element and dangles once the vector
    // reallocates or is cleared.
    cache[wanted] = best;
    return best;
}

// The event of an empty audio slot and of an absent per-unit sound: no name, so nothing plays.
const AudioEventRTS& emptyAudioEvent()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const AudioEventRTS empty;
    return empty;
}

} // namespace

ThingTemplate::ThingTemplate()
{
    // Read at construction: a later change of the global default does not reach templates that
    // already exist.
    m_occlusionDelay = globalDefaultOcclusionDelay();
}

ThingTemplate::~ThingTemplate() = default;

void ThingTemplate::clearCaches()
{
    // Only the remembered choices go; the sets themselves stay, and the next lookup scores them
    // again.
    m_armorCache.clear();
    m_weaponCache.clear();
}

void ThingTemplate::copyDefinitionFrom(const ThingTemplate& source)
{
    if (&source == this)
        return;
    // The member-wise assignment would overwrite this link with the source's and so cut this
    // template off from its own successors in the list.
    ThingTemplate* const next = m_nextTemplate;
    *this = source; // member-wise: every container and audio event is copied, nothing is shared
    m_nextTemplate = next;
    // The assignment also copied the source's caches, whose pointers lead into the source's
    // vectors and not into the copies made here.
    clearCaches();
    for (WeaponTemplateSet& set : m_weaponSets)
        set.setOwner(this);
}

void ThingTemplate::copyForReskin(const ThingTemplate& source)
{
    // Both values are saved first because the copy overwrites them. m_reskinnedFrom is not saved:
    // it holds the source's own value until setReskinnedFrom is called.
    const AsciiString name = m_name;
    const uint16_t id = m_templateID;
    copyDefinitionFrom(source);
    m_name = name;
    m_templateID = id;
}

void ThingTemplate::markModulesInherited()
{
    // The inherited sets stay in place until the first own block is read. With three inherited
    // armour sets, a definition with two ArmorSet blocks ends with two, and one without any keeps
    // the three.
    m_armorResetPending = true;
    m_weaponResetPending = true;
    m_behaviorModuleInfo.setInheritedFlags(true);
    m_drawModuleInfo.setInheritedFlags(true);
    m_clientUpdateModuleInfo.setInheritedFlags(true);
}

void ThingTemplate::setDefaultShadowTexture()
{
    if (!m_shadowTextureName.isEmpty())
        return;
    // The choice depends on the geometry type, so this must run after the geometry and texture
    // rows have been read.
    m_shadowTextureName = m_geometryInfo.getGeomType() == GEOMETRY_BOX ? "shadows" : "shadow";
}

void ThingTemplate::resolveNames()
{
    // Names are resolved for the whole list first, because the next loop asks the prerequisites
    // for templates.
    for (ProductionPrerequisite& prerequisite : m_prerequisites)
        prerequisite.resolveObjectNames();

    // Every object type that can stand first in a prerequisite is a build facility.
    for (const ProductionPrerequisite& prerequisite : m_prerequisites) {
        // The mark is set on the required templates, not on this one, so isBuildFacility is
        // complete only after resolveNames has run for every template that may require the type.
        const ThingTemplate* facilities[ProductionPrerequisite::MAX_BUILD_FACILITIES];
        const int count = prerequisite.firstGroupTemplates(facilities, ProductionPrerequisite::MAX_BUILD_FACILITIES);
        for (int i = 0; i < count; ++i)
            if (facilities[i] != nullptr)
                const_cast<ThingTemplate*>(facilities[i])->m_isBuildFacility = true;
    }
    static const KindOfType commandCenter = KindOfMaskType::bitOf("COMMANDCENTER");
    if (m_kindOf.test(commandCenter))
        m_isBuildFacility = true;

    // Without a lookup for images the names are kept, so a later call can still resolve them.
    if (definitionLookup(DefinitionKind::MAPPED_IMAGE) != nullptr) {
        if (!m_selectPortraitImageName.isEmpty()) {
            m_selectedPortraitImage = findDefinition<Image>(DefinitionKind::MAPPED_IMAGE, m_selectPortraitImageName);
            // An emptied name keeps a repeated call from looking the image up again; from here on
            // only the pointer tells which portrait is used.
            m_selectPortraitImageName.clear();
        }
        if (!m_buttonImageName.isEmpty()) {
            m_buttonImage = findDefinition<Image>(DefinitionKind::MAPPED_IMAGE, m_buttonImageName);
            m_buttonImageName.clear();
        }
    }
}

bool ThingTemplate::isSameTypeAs(const ThingTemplate* other) const
{
    if (other == nullptr)
        return false;
    if (other == this || other->getFinalOverride() == getFinalOverride())
        return true;
    // Only one step of reskinning is followed: if C is reskinned from B and B from A, neither this
    // test nor the next one links C with A.
    if (m_reskinnedFrom == other || other->m_reskinnedFrom == this)
        return true;
    // The null test keeps two templates that are not reskins from matching through their equal
    // null pointers.
    if (m_reskinnedFrom != nullptr && m_reskinnedFrom == other->m_reskinnedFrom)
        return true;
    const auto listed = [](const std::vector<AsciiString>& variations, const AsciiString& name) {
        return std::any_of(variations.begin(), variations.end(),
                           [&](const AsciiString& variation) { return variation.compareNoCase(name.str()) == 0; });
    };
    // It is enough that one side lists the other, and the names are compared without regard to
    // case.
    return listed(m_buildVariations, other->m_name) || listed(other->m_buildVariations, m_name);
}

uint32_t ThingTemplate::calcCostForPlayer(const ProductionPlayer* player) const
{
    if (player == nullptr)
        return 0;
    const float percent = player->getProductionCostChangePercent(m_name);
    const float kindOfFactor = player->getProductionCostChangeBasedOnKindOf(m_kindOf);
    const float handicap = player->getHandicap(HANDICAP_BUILDCOST, *this);
    // The percentage is a relative change while the other two are plain factors. A cost of 1000
    // with a change of -0.25 and both factors at 1 gives 750; the conversion below drops any
    // fraction.
    const float cost = handicap * (static_cast<float>(m_buildCost) * (kindOfFactor * (percent + 1.0f)));
    return static_cast<uint32_t>(cost);
}

int32_t ThingTemplate::calcTimeForPlayer(const ProductionPlayer& player) const
{
    return calcTimeForPlayer(player, globalProductionSpeedRules());
}

int32_t ThingTemplate::calcTimeForPlayer(const ProductionPlayer& player, const ProductionSpeedRules& rules) const
{
    // With instant build the time starts at one frame but still passes through the energy and
    // factory steps, so half speed makes it two.
    int32_t frames = 1;
    if ((player.getTestAidFlags() & ProductionPlayer::TEST_AID_INSTANT_BUILD) == 0) {
        const float handicap = player.getHandicap(HANDICAP_BUILDTIME, *this);
        const float timeChange = player.getProductionTimeChangePercent(m_name);
        // Seconds become frames at 30 per second, and the fraction is dropped after each factor. A
        // base of 3 frames with handicap 0.5 and a time change of +1.0 gives 1 and then 2, where a
        // single truncation at the end would give 3.
        const int32_t baseFrames = truncate(m_buildTime * 30.0f);
        frames =
            truncate((1.0f + timeChange) * static_cast<float>(truncate(handicap * static_cast<float>(baseFrames))));
    }

    // Surplus energy brings no gain, because the ratio is capped at 1.
    const float ratio = std::min(1.0f, player.getEnergySupplyRatio());
    // With a ratio of 0.5 and a modifier of 0.5 the speed is 0.75, so 300 frames become 400 if the
    // limits below leave it alone.
    float speed = 1.0f - (1.0f - ratio) * rules.lowEnergyPenaltyModifier;
    // The lower limit comes first and the upper one second, so the upper one wins if they
    // conflict; it applies only when energy is short.
    speed = std::max(speed, rules.minLowEnergyProductionSpeed);
    if (ratio < 1.0f)
        speed = std::min(speed, rules.maxLowEnergyProductionSpeed);
    // Keeps the division below valid. Rules left at their zero defaults end here when energy is
    // short, and building then takes about a hundred times as long.
    if (speed <= 0.0f)
        speed = 0.01f;
    frames = truncate(static_cast<float>(frames) / speed);

    if (m_buildCompletion == BC_APPEARS_AT_RALLY_POINT && !m_prerequisites.empty()) {
        const ThingTemplate* facility = m_prerequisites.front().ownedFirstGroupTemplate(player);
        if (facility != nullptr && rules.multipleFactory > 0.0f) {
            const int32_t factories = player.countObjectsOfType(facility);
            // The first factory changes nothing and each further one multiplies the time again,
            // with truncation at every step: 400 frames with a factor of 0.5 and three factories
            // go to 200 and then 100.
            for (int32_t i = 1; i < factories; ++i)
                frames = truncate(static_cast<float>(frames) * rules.multipleFactory);
        }
    }
    return frames;
}

const ArmorTemplateSet* ThingTemplate::findArmorTemplateSet(ArmorSetFlags conditions) const
{
    // The mask covers the eight named conditions. The result is null only when there are no armour
    // sets, and it stays valid until the sets change.
    return findCachedSet(m_armorCache, m_armorSets, conditions, (1u << ARMORSET_COUNT) - 1,
                         [](const ArmorTemplateSet& set) { return set.conditions; });
}

const WeaponTemplateSet* ThingTemplate::findWeaponTemplateSet(WeaponSetFlags conditions) const
{
    return findCachedSet(m_weaponCache, m_weaponSets, conditions, (1u << WEAPONSET_COUNT) - 1,
                         [](const WeaponTemplateSet& set) { return set.getConditions(); });
}

bool ThingTemplate::canPossiblyHaveAnyWeapon() const
{
    return std::any_of(m_weaponSets.begin(), m_weaponSets.end(),
                       [](const WeaponTemplateSet& set) { return set.hasAnyWeapons(); });
}

int32_t ThingTemplate::getSkillPointValue(int level) const
{
    // The fallback works per level, so a definition may leave single levels at -999. The level
    // must lie from 0 to LEVEL_COUNT - 1, as the index is not checked.
    const int32_t value = m_skillPointValues[static_cast<std::size_t>(level)];
    return value == SKILL_POINT_UNSET ? m_experienceValues[static_cast<std::size_t>(level)] : value;
}

const AudioEventRTS& ThingTemplate::findPerUnitSound(const AsciiString& name) const
{
    if (name.isEmpty())
        return emptyAudioEvent();
    const auto found = m_perUnitSounds.find(name);
    // Both branches name a lasting object, so no temporary is bound; a reference into the map is
    // good until UnitSpecificSounds is read again or the template is overwritten.
    return found != m_perUnitSounds.end() ? found->second : emptyAudioEvent();
}

const AudioEventRTS& ThingTemplate::getAudio(ThingTemplateAudioType slot) const
{
    const DynamicAudioEventRTS* event = m_audio[static_cast<std::size_t>(slot)].get();
    return event != nullptr ? event->m_event : emptyAudioEvent();
}

const FXList* ThingTemplate::findPerUnitFX(const AsciiString& name) const
{
    if (name.isEmpty())
        return nullptr;
    const auto found = m_perUnitFX.find(name);
    return found != m_perUnitFX.end() ? found->second : nullptr;
}

const ModuleData* ThingTemplate::getAIModuleData() const
{
    const ModuleInfo::Entry* entry = m_behaviorModuleInfo.findAiEntry();
    // An entry without data gives the same answer as no entry, and parseLocomotorSet relies on
    // this one null test.
    return entry != nullptr ? entry->data : nullptr;
}

void ThingTemplate::initTestTemplate(const AsciiString& name)
{
    m_name = name;
    m_testModelName.clear();
    // Everything after the first slash is the model name, so "X/a/b" gives "a/b"; without a slash
    // it stays empty.
    for (const char* p = name.str(); *p != '\0'; ++p) {
        if (*p == '/') {
            m_testModelName = p + 1;
            break;
        }
    }

    // The lists are emptied first so that a repeated call does not add the three entries twice.
    m_behaviorModuleInfo.clear();
    m_drawModuleInfo.clear();
    m_clientUpdateModuleInfo.clear();
    struct AutoEntry {
        const char* kind;
        ModuleKindType kindType;
        int32_t mask;
        ModuleInfo* list;
    } const entries[] = {
        {"DestroyDie", MODULE_KIND_BEHAVIOR, MODULE_IFACE_DIE, &m_behaviorModuleInfo},
        {"InactiveBody", MODULE_KIND_BEHAVIOR, MODULE_IFACE_BODY, &m_behaviorModuleInfo},
        {"Y3DDefaultDraw", MODULE_KIND_DRAW, MODULE_IFACE_DRAW, &m_drawModuleInfo},
    };
    for (const AutoEntry& entry : entries) {
        AsciiString tag;
        // The tag joins the template name and the module kind, which keeps the three tags of one
        // template distinct.
        tag.format("LTA_%s%s", name.str(), entry.kind);
        const ModuleData* data = TheModuleFactory != nullptr
                                     ? TheModuleFactory->createModuleData(nullptr, entry.kind, entry.kindType, tag)
                                     : nullptr;
        entry.list->addModuleInfo({entry.kind, tag, data, entry.mask, false, false, false});
    }

    // From here on only the listed fields are set; others, such as cost, prerequisites and armour
    // sets, keep the values they had.
    m_armorResetPending = false;
    m_weaponResetPending = false;
    m_kindOf.clear();
    m_assetScale = 1.0f;
    m_instanceScaleFuzziness = 0.0f;
    m_structureRubbleHeight = 0;
    m_displayName.setFromAscii(name);
    m_shadowType = SHADOW_VOLUME;
    m_geometryInfo.set(GEOMETRY_SPHERE, false, 10.0f, 10.0f, 10.0f);
}

BuildableStatus ThingTemplate::getBuildable() const
{
    int32_t value = 0;
    // The local value counts only when the call returns true; otherwise the template's own setting
    // is used.
    if (TheThingLogic != nullptr && TheThingLogic->getBuildableStatusOverride(this, value))
        return static_cast<BuildableStatus>(value);
    return static_cast<BuildableStatus>(m_buildable);
}

uint16_t ThingTemplate::getMaxSimultaneousOfType() const
{
    // Without game logic a type limited this way falls through to its own maximum, which
    // parseMaxSimultaneous set to 0.
    if (m_maxSimultaneousBySuperweapon && TheThingLogic != nullptr)
        return TheThingLogic->getSuperweaponLimit();
    return m_maxSimultaneousOfType;
}
