// The effect-list store, its block reader and the nuggets' field tables (playing: FXNuggets.cpp).
#include "GameEngine/GameClient/FXList.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/ModuleData.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr const char* BlockKeyword = "FXList";

// The null row ends the table, because the field table hands over only a pointer and no length.
const LookupListRec ShakeTypeNames[] = {
    {"SUBTLE", 0}, {"NORMAL", 1}, {"STRONG", 2}, {"SEVERE", 3}, {"CINE_EXTREME", 4}, {"CINE_INSANE", 5}, {nullptr, 0},
};

// RANDOM is stored as a value of its own; no scorch is picked while the block is read.
const LookupListRec ScorchTypeNames[] = {
    {"SCORCH_1", 0}, {"SCORCH_2", 1},      {"SCORCH_3", 2},
    {"SCORCH_4", 3}, {"SHADOW_SCORCH", 4}, {"RANDOM", TerrainScorchFXNugget::RANDOM_SCORCH},
    {nullptr, 0},
};

// "FX" of FXListAtBonePos: the list of that name in the store reading the block.
void parseStoreFXList(INI& ini, void*, void* store, const void*)
{
    // The name is resolved while reading, so a list can refer only to lists already in the store;
    // a name defined further on gives null.
    const AsciiString name(ini.nextToken());
    *static_cast<const FXList**>(store) = TheFXListStore != nullptr ? TheFXListStore->findByName(name) : nullptr;
}

// Count of a ParticleSystem step: a map's definitions come from its host, so a count above the
// limit is read as the limit (logged once).
void parseParticleCount(INI& ini, void* instance, void* store, const void* userData)
{
    INI::parseInt(ini, instance, store, userData);
    int32_t& count = *static_cast<int32_t*>(store);
    if (count > MAX_FX_PARTICLE_SYSTEM_COUNT) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            logText(LogCategory::Client, LogLevel::Warn,
                    "FXList ParticleSystem Count " + std::to_string(count) + " read as " +
                        std::to_string(MAX_FX_PARTICLE_SYSTEM_COUNT));
        }
        // The cut comes after the log line, which reports the count as it was written. Later
        // counts above the limit are cut without a message.
        count = MAX_FX_PARTICLE_SYSTEM_COUNT;
    }
}

// Builds one step of the given kind from its own field table. The caller owns the result; until
// the return nothing else points to the nugget, so a failed read has to delete it here before
// passing the exception on.
template <typename Nugget>
FXNugget* parseNugget(INI& ini)
{
    auto* nugget = new Nugget; // from the kind's own pool
    try {
        ini.parseFields(nugget, Nugget::getFieldParse());
    } catch (...) {
        delete nugget;
        throw;
    }
    return nugget;
}

struct NuggetKind {
    const char* token;
    FXNugget* (*parse)(INI& ini);
};

// A new kind of step needs a row here and a static getFieldParse in its class. These tokens are
// matched with exact case, unlike the end token of the block.
const NuggetKind NuggetKinds[] = {
    {"Sound", &parseNugget<SoundFXNugget>},
    {"Tracer", &parseNugget<TracerFXNugget>},
    {"RayEffect", &parseNugget<RayEffectFXNugget>},
    {"LightPulse", &parseNugget<LightPulseFXNugget>},
    {"ViewShake", &parseNugget<ViewShakeFXNugget>},
    {"TerrainScorch", &parseNugget<TerrainScorchFXNugget>},
    {"ParticleSystem", &parseNugget<ParticleSystemFXNugget>},
    {"FXListAtBonePos", &parseNugget<FXListAtBonePosFXNugget>},
};

// Reading a block cannot go on without a key, so a missing generator throws here, whereas
// findByName treats it as "not found".
NameKeyType keyOf(const AsciiString& name)
{
    if (TheNameKeyGenerator == nullptr)
        throw ERROR_BUG;
    return TheNameKeyGenerator->nameToKey(name);
}

} // namespace

// --- Field tables ---

const FieldParse* SoundFXNugget::getFieldParse()
{
    static const FieldParse table[] = {
        {"Name", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(SoundFXNugget, name)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

const FieldParse* TracerFXNugget::getFieldParse()
{
    static const FieldParse table[] = {
        {"TracerName", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(TracerFXNugget, tracerName)},
        {"BoneName", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(TracerFXNugget, boneName)},
        {"Speed", INI::parsePerSecond, nullptr, MODULE_DATA_OFFSET(TracerFXNugget, speed)},
        {"DecayAt", INI::parseReal, nullptr, MODULE_DATA_OFFSET(TracerFXNugget, decayAt)},
        {"Length", INI::parseReal, nullptr, MODULE_DATA_OFFSET(TracerFXNugget, length)},
        {"Width", INI::parseReal, nullptr, MODULE_DATA_OFFSET(TracerFXNugget, width)},
        {"Color", INI::parseColorReal, nullptr, MODULE_DATA_OFFSET(TracerFXNugget, color)},
        {"Probability", INI::parseReal, nullptr, MODULE_DATA_OFFSET(TracerFXNugget, probability)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

const FieldParse* RayEffectFXNugget::getFieldParse()
{
    static const FieldParse table[] = {
        {"Name", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(RayEffectFXNugget, name)},
        {"PrimaryOffset", INI::parseCoord3D, nullptr, MODULE_DATA_OFFSET(RayEffectFXNugget, primaryOffset)},
        {"SecondaryOffset", INI::parseCoord3D, nullptr, MODULE_DATA_OFFSET(RayEffectFXNugget, secondaryOffset)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

const FieldParse* LightPulseFXNugget::getFieldParse()
{
    // The two times are written in milliseconds but held as frames, so code that uses them must
    // not convert again.
    static const FieldParse table[] = {
        {"Color", INI::parseColorReal, nullptr, MODULE_DATA_OFFSET(LightPulseFXNugget, color)},
        {"Radius", INI::parseReal, nullptr, MODULE_DATA_OFFSET(LightPulseFXNugget, radius)},
        {"RadiusAsPercentOfObjectSize", INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(LightPulseFXNugget, radiusPercent)},
        {"IncreaseTime", INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(LightPulseFXNugget, increaseFrames)},
        {"DecreaseTime", INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(LightPulseFXNugget, decreaseFrames)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

const FieldParse* ViewShakeFXNugget::getFieldParse()
{
    static const FieldParse table[] = {
        {"Type", INI::parseNameValue, ShakeTypeNames, MODULE_DATA_OFFSET(ViewShakeFXNugget, type)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

const FieldParse* TerrainScorchFXNugget::getFieldParse()
{
    static const FieldParse table[] = {
        {"Type", INI::parseNameValue, ScorchTypeNames, MODULE_DATA_OFFSET(TerrainScorchFXNugget, type)},
        {"Radius", INI::parseReal, nullptr, MODULE_DATA_OFFSET(TerrainScorchFXNugget, radius)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

const FieldParse* ParticleSystemFXNugget::getFieldParse()
{
    // Angles are written in degrees and held in radians, so 180 becomes about 3.14. Count has a
    // parser of its own to apply the limit, and InitialDelay is read as a range, not through the
    // millisecond parser that the light pulse times use.
    static const FieldParse table[] = {
        {"Name", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(ParticleSystemFXNugget, name)},
        {"Count", parseParticleCount, nullptr, MODULE_DATA_OFFSET(ParticleSystemFXNugget, count)},
        {"Offset", INI::parseCoord3D, nullptr, MODULE_DATA_OFFSET(ParticleSystemFXNugget, offset)},
        {"Radius", INI::parseRandomRange, nullptr, MODULE_DATA_OFFSET(ParticleSystemFXNugget, radius)},
        {"Height", INI::parseRandomRange, nullptr, MODULE_DATA_OFFSET(ParticleSystemFXNugget, height)},
        {"InitialDelay", INI::parseRandomRange, nullptr, MODULE_DATA_OFFSET(ParticleSystemFXNugget, initialDelay)},
        {"RotateX", INI::parseDegreesToRadians, nullptr, MODULE_DATA_OFFSET(ParticleSystemFXNugget, rotateX)},
        {"RotateY", INI::parseDegreesToRadians, nullptr, MODULE_DATA_OFFSET(ParticleSystemFXNugget, rotateY)},
        {"RotateZ", INI::parseDegreesToRadians, nullptr, MODULE_DATA_OFFSET(ParticleSystemFXNugget, rotateZ)},
        {"OrientToObject", INI::parseBool, nullptr, MODULE_DATA_OFFSET(ParticleSystemFXNugget, orientToObject)},
        {"AttachToObject", INI::parseBool, nullptr, MODULE_DATA_OFFSET(ParticleSystemFXNugget, attachToObject)},
        {"CreateAtGroundHeight", INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(ParticleSystemFXNugget, createAtGroundHeight)},
        {"UseCallersRadius", INI::parseBool, nullptr, MODULE_DATA_OFFSET(ParticleSystemFXNugget, useCallersRadius)},
        {"Ricochet", INI::parseBool, nullptr, MODULE_DATA_OFFSET(ParticleSystemFXNugget, ricochet)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

const FieldParse* FXListAtBonePosFXNugget::getFieldParse()
{
    // FX ends up as a pointer to a list in the store, not as a name, so nothing has to be looked
    // up when the step plays.
    static const FieldParse table[] = {
        {"FX", parseStoreFXList, nullptr, MODULE_DATA_OFFSET(FXListAtBonePosFXNugget, fx)},
        {"BoneName", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(FXListAtBonePosFXNugget, boneName)},
        {"OrientToBone", INI::parseBool, nullptr, MODULE_DATA_OFFSET(FXListAtBonePosFXNugget, orientToBone)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

// --- List ---

void FXList::clear()
{
    // The list owns its nuggets. The pointers are dropped right after the deletes, so a second
    // clear finds nothing to free.
    for (FXNugget* nugget : m_nuggets)
        delete nugget;
    m_nuggets.clear();
}

// --- Store ---

FXListStore::FXListStore()
{
    installDefinitionStore(TheFXListStore, this, BlockKeyword, &FXListStore::readBlock, DefinitionKind::FX_LIST,
                           &m_lookup);
}

FXListStore::~FXListStore()
{
    // The arguments mirror those of the constructor, so the reader and the lookup registered there
    // are the ones taken out.
    removeDefinitionStore(TheFXListStore, this, BlockKeyword, DefinitionKind::FX_LIST, &m_lookup);
}

void FXListStore::postProcessLoad()
{
    // This counts names, not blocks: a list defined twice counts once.
    logText(LogCategory::Client, LogLevel::Info, "effect lists read: " + std::to_string(m_lists.size()));
}

// "None" in any case and an unknown name both give null, so a caller cannot tell them apart. A
// later block for the same name changes the list in place and the pointer then shows the new
// steps, but a list first created by a map is erased in reset, and pointers to it must not outlive
// that.
const FXList* FXListStore::findByName(const AsciiString& name) const
{
    if (strcasecmp(name.str(), "None") == 0 || TheNameKeyGenerator == nullptr)
        return nullptr;
    const auto found = m_lists.find(TheNameKeyGenerator->nameToKey(name));
    return found != m_lists.end() ? &found->second : nullptr;
}

// Records what reset has to undo, and must run before the block's steps go into m_lists. Suppose a
// list has 3 steps and a map redefines it with 2, then with 1: the first call saves the 3, the
// second changes nothing, and reset brings the 3 back. A name that did not exist is only noted, to
// be erased later.
void FXListStore::noteMapOverride(NameKeyType key)
{
    // Only the first override of a name may save. A second swap would put the map's own steps into
    // the saved list and hand the original ones back to the live list, where parseBlock deletes
    // them.
    if (m_savedLists.count(key) != 0 ||
        std::find(m_createdByMap.begin(), m_createdByMap.end(), key) != m_createdByMap.end())
        return;
    const auto existing = m_lists.find(key);
    if (existing == m_lists.end()) {
        m_createdByMap.push_back(key);
        return;
    }
    // The saved list starts out empty, so the swap moves the original steps out and leaves the
    // live list empty.
    m_savedLists[key].swapNuggets(existing->second);
}

void FXListStore::readBlock(INI& ini, void* store)
{
    static_cast<FXListStore*>(store)->parseBlock(ini);
}

void FXListStore::parseBlock(INI& ini)
{
    const AsciiString name(ini.nextToken());
    const NameKeyType key = keyOf(name);

    // The nuggets are read into a list of their own first, so a block that fails part-way leaves
    // the list of that name as it was.
    FXList read;
    for (;;) {
        ini.readLine();
        const char* token = ini.nextTokenOrNull();
        if (token == nullptr) {
            // No token means a blank line or the end of the file. Without this check an unfinished
            // block would keep the loop running forever.
            if (ini.isEOF())
                ini.failAtLine(("the file ends inside the FXList block '" + std::string(name.str()) + "'").c_str());
            continue;
        }
        if (strcasecmp(token, INI::END_TOKEN) == 0)
            break;
        const NuggetKind* kind = nullptr;
        for (const NuggetKind& row : NuggetKinds)
            if (std::strcmp(row.token, token) == 0)
                kind = &row;
        // The call to kind->parse below relies on failAtLine not returning, as kind is null here.
        if (kind == nullptr)
            ini.failAtLine(("unknown FXList step '" + std::string(token) + "'").c_str());
        // The nugget's parser reads its fields together with their end token, so the end token
        // seen by this loop is the one closing the whole list.
        read.addNugget(kind->parse(ini));
    }

    // This has to precede m_lists[key], which creates a missing entry and would make a list new in
    // the map look like an existing one. In other load modes nothing is recorded, and the
    // replacement survives reset.
    if (ini.getLoadMode() == INI_LOAD_OVERRIDE)
        noteMapOverride(key);
    FXList& list = m_lists[key];
    // A second block replaces the whole list; steps are not merged. Clearing first means the swap
    // leaves nothing behind in the temporary list.
    list.clear();
    list.swapNuggets(read);
}

void FXListStore::reset()
{
    // Restores in place, so pointers to these lists stay good. The map's steps are deleted before
    // the original ones are swapped back in.
    for (auto& [key, saved] : m_savedLists) {
        FXList& list = m_lists[key];
        list.clear();
        list.swapNuggets(saved);
    }
    // Emptying both records lets the next map save afresh; a key left behind would make
    // noteMapOverride return early and the original steps would be lost.
    m_savedLists.clear();
    for (const NameKeyType key : m_createdByMap)
        m_lists.erase(key);
    m_createdByMap.clear();
}
