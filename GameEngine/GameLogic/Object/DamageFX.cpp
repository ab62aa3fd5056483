/*
 * Fills a table of effects per damage type and attacker veterancy level from INI lines, then picks
 * the effect of a hit from it. The lines of a block write over ranges of the table in file order,
 * so a later line wins where ranges overlap. A hit goes through chooseFX, which answers a major
 * effect, a minor one or none, and doDamageFX queues the answer for the client by object id. The
 * store registers itself on construction and takes itself out on destruction.
 */
#include "GameEngine/GameLogic/Object/DamageFX.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Object/Object.h"

#include <strings.h>

namespace {

// A missing source gives level 0, a valid column of the table. getDamageFXThrottleTime relies on
// this, as it checks only the damage type before indexing.
int32_t levelOf(const Object* source)
{
    return source != nullptr ? source->getVeterancyLevel() : 0;
}

const FXList* lookupFXList(const char* name)
{
    // "None" in any letter case stands for no effect and skips the definition lookup.
    if (strcasecmp(name, "None") == 0)
        return nullptr;
    return findDefinition<FXList>(DefinitionKind::FX_LIST, AsciiString(name));
}

enum class EntryField { AMOUNT, MAJOR, MINOR, THROTTLE };

// "<type or Default> <value>" for every level (userData: the field), or with a leading veterancy
// level name for that level alone.
template <EntryField field, bool perLevel>
void parseEntryLine(INI& ini, void* instance, void*, const void*)
{
    int32_t firstLevel = 0;
    int32_t endLevel = VETERANCY_LEVEL_COUNT;
    if constexpr (perLevel) {
        // One level becomes a half-open range: index 2 gives 2 to 3, so the inner loop below runs
        // once.
        firstLevel = INI::lookupNameIndex(ini.nextToken(), VeterancyNames);
        endLevel = firstLevel + 1;
    }
    int32_t firstType = 0;
    int32_t endType = 0;
    damageTypeRange(ini.nextToken(), firstType, endType);
    // The value is read once, before the loops, because the token is shared by every entry in the
    // range. An effect list travels in majorFX for both effect fields; the loop copies it to
    // minorFX for a MINOR line.
    DamageFX::Entry value;
    const char* token = ini.nextToken();
    if constexpr (field == EntryField::AMOUNT)
        value.amountForMajorFX = INI::scanRealToken(token);
    else if constexpr (field == EntryField::THROTTLE)
        value.throttleTime = INI::millisecondsToFrames(INI::scanUnsignedToken(token));
    else
        value.majorFX = lookupFXList(token);
    auto* fx = static_cast<DamageFX*>(instance);
    for (int32_t type = firstType; type < endType; ++type) {
        for (int32_t level = firstLevel; level < endLevel; ++level) {
            DamageFX::Entry& entry = fx->entry(type, level);
            // Only the line's own field is written, so the entry's other three keep what earlier
            // lines set. A Default amount of 10 followed by a veterancy amount of 25 for level 2
            // leaves 10 at the other levels.
            if constexpr (field == EntryField::AMOUNT)
                entry.amountForMajorFX = value.amountForMajorFX;
            else if constexpr (field == EntryField::MAJOR)
                entry.majorFX = value.majorFX;
            else if constexpr (field == EntryField::MINOR)
                entry.minorFX = value.majorFX;
            else
                entry.throttleTime = value.throttleTime;
        }
    }
}

} // namespace

void DamageFX::clear()
{
    for (auto& row : m_entries)
        row.fill(Entry{});
}

const FXList* DamageFX::chooseFX(int32_t damageType, float amount, int32_t level) const
{
    // The range tests protect entry(), which indexes the arrays without a check of its own.
    if (amount == 0.0f || damageType < 0 || damageType >= DAMAGE_TYPE_COUNT || level < 0 ||
        level >= VETERANCY_LEVEL_COUNT)
        return nullptr;
    const Entry& chosen = entry(damageType, level);
    // With a major amount of 20, a hit of 20 plays the major effect and one of 19.5 the minor. The
    // cleared threshold of 0 makes every positive amount major, so a minor effect needs a
    // threshold above the hit.
    return amount >= chosen.amountForMajorFX ? chosen.majorFX : chosen.minorFX;
}

void DamageFX::doDamageFX(int32_t damageType, float amount, const Object* source, const Object* victim) const
{
    const FXList* fx = chooseFX(damageType, amount, levelOf(source));
    if (fx == nullptr || victim == nullptr || TheLogicToClient == nullptr)
        return;
    // The request carries ids, not object pointers; a hit without a source sends INVALID_ID.
    TheLogicToClient->playFXListAtObject(fx, victim->getID(), source != nullptr ? source->getID() : INVALID_ID);
}

uint32_t DamageFX::getDamageFXThrottleTime(int32_t damageType, const Object* source) const
{
    if (damageType < 0 || damageType >= DAMAGE_TYPE_COUNT)
        return 0;
    return entry(damageType, levelOf(source)).throttleTime;
}

DamageFXStore::DamageFXStore()
{
    // The destructor passes the same global, block name and definition kind, so the two calls must
    // be changed together.
    installDefinitionStore(TheDamageFXStore, this, "DamageFX", &DamageFXStore::readDamageFXBlock,
                           DefinitionKind::DAMAGE_FX, this);
}

DamageFXStore::~DamageFXStore()
{
    removeDefinitionStore(TheDamageFXStore, this, "DamageFX", DefinitionKind::DAMAGE_FX, this);
}

const DamageFX* DamageFXStore::findDamageFX(const AsciiString& name) const
{
    if (TheNameKeyGenerator == nullptr)
        return nullptr;
    return m_definitions.find(TheNameKeyGenerator->nameToKey(name));
}

// `store` is the `this` pointer handed over in the constructor.
void DamageFXStore::readDamageFXBlock(INI& ini, void* store)
{
    static_cast<DamageFXStore*>(store)->parseDamageFXDefinition(ini);
}

void DamageFXStore::parseDamageFXDefinition(INI& ini)
{
    static const FieldParse fields[] = {
        {"AmountForMajorFX", &parseEntryLine<EntryField::AMOUNT, false>, nullptr, 0},
        {"MajorFX", &parseEntryLine<EntryField::MAJOR, false>, nullptr, 0},
        {"MinorFX", &parseEntryLine<EntryField::MINOR, false>, nullptr, 0},
        {"ThrottleTime", &parseEntryLine<EntryField::THROTTLE, false>, nullptr, 0},
        {"VeterancyAmountForMajorFX", &parseEntryLine<EntryField::AMOUNT, true>, nullptr, 0},
        {"VeterancyMajorFX", &parseEntryLine<EntryField::MAJOR, true>, nullptr, 0},
        {"VeterancyMinorFX", &parseEntryLine<EntryField::MINOR, true>, nullptr, 0},
        {"VeterancyThrottleTime", &parseEntryLine<EntryField::THROTTLE, true>, nullptr, 0},
        {nullptr, nullptr, nullptr, 0},
    };
    const AsciiString name(ini.nextToken());
    DamageFX& fx =
        m_definitions.beginBlock(TheNameKeyGenerator->nameToKey(name), ini.getLoadMode() == INI_LOAD_OVERRIDE);
    // An override block starts empty too: it inherits nothing from the definition it replaces and
    // must repeat the lines it wants to keep.
    fx.clear();
    ini.parseFields(&fx, fields);
}
