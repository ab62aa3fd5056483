/*
 * Keeps the science definitions and answers questions about their names, texts, cost and whether
 * they can be granted. A science's value is the name key of its name, so the two convert through
 * TheNameKeyGenerator without searching the list. Each list entry is a base that may carry a chain
 * of overrides: queries read the last link, while readScienceBlock looks for the base to append
 * to. Override loads mark what they make as temporary, and reset drops it.
 */
#include "GameEngine/Common/RTS/Science.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <algorithm>
#include <cstddef>

namespace {

#define SCIENCE_FIELD(member) static_cast<int32_t>(offsetof(ScienceDefinition, member))

// Offsets count from ScienceDefinition, so parseFields must be given one of those and not a
// ScienceInfo. The science value and its roots have no row; readScienceBlock fills them in after
// parsing.
const FieldParse ScienceFields[] = {
    {"PrerequisiteSciences", INI::parseScienceList, nullptr, SCIENCE_FIELD(prerequisites)},
    {"SciencePurchasePointCost", INI::parseInt, nullptr, SCIENCE_FIELD(purchasePointCost)},
    {"IsGrantable", INI::parseBool, nullptr, SCIENCE_FIELD(grantable)},
    {"DisplayName", INI::parseLabelText, nullptr, SCIENCE_FIELD(displayName)},
    {"Description", INI::parseLabelText, nullptr, SCIENCE_FIELD(description)},
    {nullptr, nullptr, nullptr, 0},
};

#undef SCIENCE_FIELD

void readScience(INI& ini, void* store)
{
    static_cast<ScienceStore*>(store)->readScienceBlock(ini);
}

NameKeyType keyOf(const AsciiString& name)
{
    if (TheNameKeyGenerator == nullptr)
        throw ERROR_BUG;
    return TheNameKeyGenerator->nameToKey(name);
}

} // namespace

const FieldParse* ScienceDefinition::getFieldParse()
{
    return ScienceFields;
}

ScienceStore::ScienceStore()
{
    installDefinitionStore(TheScienceStore, SlotRule::ALWAYS, this, {{"Science", &readScience}},
                           DefinitionKind::SCIENCE, this);
}

ScienceStore::~ScienceStore()
{
    removeDefinitionStore(TheScienceStore, this, "Science", DefinitionKind::SCIENCE, this);
    deleteAll();
}

void ScienceStore::deleteAll()
{
    for (ScienceInfo* info : m_sciences)
        delete info; // and its overrides, each through its pool
    m_sciences.clear();
}

void ScienceStore::init()
{
    deleteAll();
}

void ScienceStore::reset()
{
    // An override load can add whole new sciences as well as links to existing ones, so the list
    // itself may shrink here.
    removeTemporaryEntries(m_sciences);
}

ScienceType ScienceStore::scienceFromName(const AsciiString& name) const
{
    // Any other name gives a value, whether or not such a science is defined; scienceTypeOfName is
    // the lookup that insists on a definition.
    if (name.isEmpty())
        return SCIENCE_INVALID;
    return static_cast<ScienceType>(keyOf(name));
}

ScienceType ScienceStore::scienceTypeOfName(const AsciiString& name) const
{
    const auto* science = static_cast<const ScienceType*>(findByName(name));
    if (science == nullptr)
        throw ERROR_BAD_INI;
    return *science;
}

AsciiString ScienceStore::nameOfScience(ScienceType science) const
{
    if (science == SCIENCE_INVALID || TheNameKeyGenerator == nullptr)
        return AsciiString();
    return TheNameKeyGenerator->keyToName(static_cast<NameKeyType>(science));
}

const ScienceInfo* ScienceStore::findScienceInfo(ScienceType science) const
{
    for (const ScienceInfo* base : m_sciences) {
        const ScienceInfo* info = base->finalOverride();
        if (info->definition().science == science)
            return info;
    }
    return nullptr;
}

bool ScienceStore::nameAndDescription(ScienceType science, UnicodeString& displayName, UnicodeString& description) const
{
    const ScienceInfo* info = findScienceInfo(science);
    if (info == nullptr)
        return false;
    displayName = info->definition().displayName;
    description = info->definition().description;
    return true;
}

std::vector<AsciiString> ScienceStore::allScienceNames() const
{
    std::vector<AsciiString> names;
    names.reserve(m_sciences.size());
    for (const ScienceInfo* base : m_sciences)
        names.push_back(nameOfScience(base->finalOverride()->definition().science));
    return names;
}

int32_t ScienceStore::purchaseCost(ScienceType science) const
{
    const ScienceInfo* info = findScienceInfo(science);
    // An unknown science also costs 0, so a zero does not show that the science exists.
    return info != nullptr ? info->definition().purchasePointCost : 0;
}

bool ScienceStore::isGrantable(ScienceType science) const
{
    const ScienceInfo* info = findScienceInfo(science);
    return info != nullptr && info->definition().grantable;
}

const void* ScienceStore::findByName(const AsciiString& name) const
{
    if (name.isEmpty())
        return nullptr;
    const ScienceInfo* info = findScienceInfo(scienceFromName(name));
    return info != nullptr ? &info->definition().science : nullptr;
}

ScienceInfo* ScienceStore::findBaseEntry(ScienceType science) const
{
    for (ScienceInfo* base : m_sciences)
        if (base->definition().science == science)
            return base;
    return nullptr;
}

void ScienceStore::computeRootSciences(ScienceDefinition& definition) const
{
    // With A and D free of prerequisites, each is its own root; B needing A gets {A}, and C
    // needing B and D gets {A, D}. The search keeps a root reached by two paths from appearing
    // twice.
    const auto add = [&definition](ScienceType science) {
        ScienceVec& roots = definition.rootSciences;
        if (std::find(roots.begin(), roots.end(), science) == roots.end())
            roots.push_back(science);
    };
    // An override starts as a copy that already has roots, so they are cleared before being
    // rebuilt.
    definition.rootSciences.clear();
    if (definition.prerequisites.empty()) {
        add(definition.science);
        return;
    }
    // A prerequisite's own roots were computed when it was read; one not defined yet adds nothing.
    for (const ScienceType prerequisite : definition.prerequisites)
        if (const ScienceInfo* info = findScienceInfo(prerequisite))
            for (const ScienceType root : info->definition().rootSciences)
                add(root);
}

void ScienceStore::readScienceBlock(INI& ini)
{
    const AsciiString name = ini.nextToken();
    const ScienceType science = scienceFromName(name);
    ScienceInfo* existing = findBaseEntry(science);
    const bool overriding = ini.getLoadMode() == INI_LOAD_OVERRIDE;
    if (existing != nullptr && !overriding)
        throw ERROR_BAD_INI; // a science may be defined once

    // The block is read aside, so a block that fails leaves the store as it was.
    ScienceDefinition definition;
    // Copying the last link rather than the base lets overrides stack: a field this block omits
    // keeps the value of the newest earlier override.
    if (existing != nullptr)
        definition = existing->finalOverride()->definition();
    ini.parseFields(&definition, ScienceDefinition::getFieldParse());
    // Must come before the roots are computed, because a science without prerequisites lists
    // itself as its root.
    definition.science = science;
    computeRootSciences(definition);

    // Allocated only after parsing, so an exception there leaves no object to free.
    auto* info = new ScienceInfo; // from the "ScienceInfo" pool
    info->definition() = std::move(definition);
    if (overriding)
        info->markAsTemporary();
    if (existing != nullptr)
        existing->appendOverride(info);
    else
        m_sciences.push_back(info);
}
