#include "GameEngine/Common/RTS/Rank.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <cstddef>

namespace {

#define RANK_FIELD(member) static_cast<int32_t>(offsetof(RankDefinition, member))

const FieldParse RankFields[] = {
    {"RankName", INI::parseLabelText, nullptr, RANK_FIELD(rankName)},
    {"SkillPointsNeeded", INI::parseInt, nullptr, RANK_FIELD(skillPointsNeeded)},
    {"SciencesGranted", INI::parseScienceList, nullptr, RANK_FIELD(sciencesGranted)},
    {"SciencePurchasePointsGranted", INI::parseUnsignedInt, nullptr, RANK_FIELD(sciencePurchasePointsGranted)},
    {nullptr, nullptr, nullptr, 0},
};

#undef RANK_FIELD

void readRank(INI& ini, void* store)
{
    static_cast<RankInfoStore*>(store)->readRankBlock(ini);
}

} // namespace

const FieldParse* RankDefinition::getFieldParse()
{
    return RankFields;
}

RankInfoStore::RankInfoStore()
{
    installDefinitionStore(TheRankInfoStore, SlotRule::ALWAYS, this, {{"Rank", &readRank}});
}

RankInfoStore::~RankInfoStore()
{
    removeDefinitionStore(TheRankInfoStore, this, "Rank");
    deleteAll();
}

void RankInfoStore::deleteAll()
{
    for (RankInfo* level : m_levels)
        delete level; // and its overrides, each through its pool
    m_levels.clear();
}

void RankInfoStore::init()
{
    deleteAll();
}

void RankInfoStore::reset()
{
    // Levels come only from normal loads, so only override links can be temporary.
    for (RankInfo* level : m_levels)
        level->removeTemporaryOverrides();
}

const RankInfo* RankInfoStore::rankInfo(int32_t level) const
{
    if (level < 1 || level > rankLevelCount())
        return nullptr;
    return static_cast<const RankInfo*>(m_levels[static_cast<std::size_t>(level - 1)]->lastOverride());
}

void RankInfoStore::readRankBlock(INI& ini)
{
    const int32_t level = INI::scanIntToken(ini.nextToken());
    const bool overriding = ini.getLoadMode() == INI_LOAD_OVERRIDE;
    if (overriding ? level < 1 || level > rankLevelCount() : level != rankLevelCount() + 1)
        throw ERROR_BAD_INI; // levels are defined in order from 1; a map overrides existing ones
    RankInfo* base = overriding ? m_levels[static_cast<std::size_t>(level - 1)] : nullptr;

    // The block is read aside, so a block that fails leaves the store as it was.
    RankDefinition definition;
    if (base != nullptr)
        definition = static_cast<const RankInfo*>(base->lastOverride())->definition();
    ini.parseFields(&definition, RankDefinition::getFieldParse());

    auto* info = new RankInfo; // from the "RankInfo" pool
    info->definition() = std::move(definition);
    if (base != nullptr) {
        info->markAsTemporary();
        base->appendOverride(info);
    } else {
        m_levels.push_back(info);
    }
}
