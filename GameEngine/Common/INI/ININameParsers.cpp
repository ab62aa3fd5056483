// Name scanners and the boolean, name, set, random-range, text, science and reference field parsers
// of INI.

#include "GameEngine/Common/INI/INI.h"

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/INI/NamedSet.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace {

using FieldStore::field;

// The field's user data is taken as an array of names that must end with a null entry, since the
// lookup has no other way to find its end.
const char* const* nameList(const void* userData)
{
    return static_cast<const char* const*>(userData);
}

// How a reference parser treats the word "None" and a store that does not exist.
enum class NoneWord { NULL_REFERENCE, LOOKED_UP };
// NULL_REFERENCE writes null into the field, FIELD_UNCHANGED keeps the old pointer and BUG throws
// ERROR_BUG. This concerns only a store that is absent; for a name that an existing store does not
// know, the field takes whatever findByName returns.
enum class MissingStore { NULL_REFERENCE, FIELD_UNCHANGED, BUG };

// Reads one name and stores the definition of that name (null for none) into a pointer field.
void parseReference(INI& ini, void* store, DefinitionKind kind, NoneWord none, MissingStore missing)
{
    const char* token = ini.nextToken();
    const void* found = nullptr;
    // With LOOKED_UP the word "None" goes to the store like any other name. With NULL_REFERENCE it
    // skips the store altogether, so it works even where an absent store would throw.
    if (none == NoneWord::LOOKED_UP || strcasecmp(token, "None") != 0) {
        const DefinitionLookup* lookup = definitionLookup(kind);
        if (lookup != nullptr)
            found = lookup->findByName(AsciiString(token));
        else if (missing == MissingStore::BUG)
            throw ERROR_BUG;
        else if (missing == MissingStore::FIELD_UNCHANGED)
            return;
    }
    // The field is a pointer whose definition type is not known here, so the pointer is copied as
    // bytes instead of being written through a pointer of another type.
    std::memcpy(store, &found, sizeof(found));
}

// Every remaining token of the line, split at `separators`.
std::vector<AsciiString> remainingTokens(INI& ini, const char* separators)
{
    std::vector<AsciiString> tokens;
    while (const char* token = ini.nextTokenOrNull(separators))
        tokens.emplace_back(token);
    return tokens;
}

} // namespace

// Accepts only "yes" and "no", in any letter case; a null token or any other word, such as "true"
// or "1", throws ERROR_BAD_INI.
bool INI::scanBoolToken(const char* token)
{
    if (token != nullptr && strcasecmp(token, "yes") == 0)
        return true;
    if (token != nullptr && strcasecmp(token, "no") == 0)
        return false;
    throw ERROR_BAD_INI;
}

// Returns the position of the first name that matches in any letter case, so the order of a list
// decides the stored values. A missing token, a missing list and an unknown name all throw
// ERROR_BAD_INI.
int32_t INI::lookupNameIndex(const char* token, const char* const* names)
{
    if (token == nullptr || names == nullptr)
        throw ERROR_BAD_INI;
    for (int32_t index = 0; names[index] != nullptr; ++index)
        if (strcasecmp(token, names[index]) == 0)
            return index;
    throw ERROR_BAD_INI;
}

// Like lookupNameIndex, but returns the value kept in the matching row, so rows can be reordered
// without changing results as long as names are unique. The row with a null name ends the table.
int32_t INI::scanLookupToken(const char* token, const LookupListRec* rows)
{
    if (token == nullptr || rows == nullptr)
        throw ERROR_BAD_INI;
    for (; rows->name != nullptr; ++rows)
        if (strcasecmp(token, rows->name) == 0)
            return rows->value;
    throw ERROR_BAD_INI;
}

// An absent science store is ERROR_BUG and is tested first; a null token or an unknown name is
// ERROR_BAD_INI.
int32_t INI::scanScienceToken(const char* token)
{
    const DefinitionLookup* sciences = definitionLookup(DefinitionKind::SCIENCE);
    if (sciences == nullptr)
        throw ERROR_BUG;
    if (token == nullptr)
        throw ERROR_BAD_INI;
    const auto* science = static_cast<const ScienceType*>(sciences->findByName(AsciiString(token)));
    if (science == nullptr)
        throw ERROR_BAD_INI;
    return *science;
}

void INI::parseBool(INI& ini, void*, void* store, const void*)
{
    field<bool>(store) = scanBoolToken(ini.nextToken());
}

void INI::parseBoolBit(INI& ini, void*, void* store, const void* userData)
{
    // The user data is not an address here: the pointer value itself carries the mask. Only the
    // masked bits change, so several fields can share one word. With mask 0x4 and a stored 0x3,
    // "yes" gives 0x7 and "no" leaves 0x3.
    const auto mask = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(userData));
    if (scanBoolToken(ini.nextToken()))
        field<uint32_t>(store) |= mask;
    else
        field<uint32_t>(store) &= ~mask;
}

void INI::parseNameIndex(INI& ini, void*, void* store, const void* userData)
{
    field<int32_t>(store) = lookupNameIndex(ini.nextToken(), nameList(userData));
}

void INI::parseNameIndexByte(INI& ini, void*, void* store, const void* userData)
{
    const int32_t index = lookupNameIndex(ini.nextToken(), nameList(userData));
    // Index 255 still fits the byte; 256 throws before the field is written, where a plain cast
    // would have stored 0.
    if (index > 0xFF)
        throw ERROR_BUG;
    field<uint8_t>(store) = static_cast<uint8_t>(index);
}

void INI::parseNameValue(INI& ini, void*, void* store, const void* userData)
{
    field<int32_t>(store) = scanLookupToken(ini.nextToken(), static_cast<const LookupListRec*>(userData));
}

void INI::parseNameFlags(INI& ini, void*, void* store, const void* userData)
{
    // parseNamedSet works on 64 bits, so the present flags are widened into a local that it starts
    // from, and the result is narrowed again afterwards.
    uint64_t set = field<uint32_t>(store);
    parseNamedSet(ini, nameList(userData), &set, 32);
    field<uint32_t>(store) = static_cast<uint32_t>(set);
}

void INI::parseNameFlagsByte(INI& ini, void*, void* store, const void* userData)
{
    uint64_t set = field<uint8_t>(store);
    parseNamedSet(ini, nameList(userData), &set, 32);
    // Names are allowed up to 32 flags although the field has room for eight, so a set that uses a
    // higher bit is refused instead of being cut off.
    if (set > 0xFF)
        throw ERROR_BUG;
    field<uint8_t>(store) = static_cast<uint8_t>(set);
}

void INI::parseBitMask39(INI& ini, void*, void* store, const void*)
{
    // Damage types use the INDEX bit order and keep the full 64-bit result. Death types and
    // veterancy levels below use INDEX_MINUS_ONE and keep 32 bits, so code that tests these masks
    // must follow the order of the field it reads.
    field<uint64_t>(store) = parseFullStartSet(ini, DamageTypeNames, DAMAGE_TYPE_COUNT, SetBitOrder::INDEX);
}

void INI::parseDeathTypes(INI& ini, void*, void* store, const void*)
{
    field<uint32_t>(store) =
        static_cast<uint32_t>(parseFullStartSet(ini, DeathTypeNames, 32, SetBitOrder::INDEX_MINUS_ONE));
}

void INI::parseVeterancyLevels(INI& ini, void*, void* store, const void*)
{
    field<uint32_t>(store) =
        static_cast<uint32_t>(parseFullStartSet(ini, VeterancyNames, 32, SetBitOrder::INDEX_MINUS_ONE));
}

void INI::parseObjectStatusMask(INI& ini, void*, void* store, const void*)
{
    static_assert(OBJECT_STATUS_COUNT <= 64, "the status sets are 64-bit");
    // The field itself is handed over, with no local copy as in parseNameFlags, so it has to be a
    // full 64-bit word.
    parseNamedSet(ini, ObjectStatusNames, static_cast<uint64_t*>(store), OBJECT_STATUS_COUNT);
}

void INI::parseRandomRange(INI& ini, void*, void* store, const void*)
{
    // Both bounds are read in statements of their own because the evaluation order of function
    // arguments is unspecified, and low must be taken from the line first. The distribution name
    // after them is optional.
    const float low = scanRealToken(ini.nextToken());
    const float high = scanRealToken(ini.nextToken());
    auto distribution = RandomVariable::UNIFORM;
    if (const char* name = ini.nextTokenOrNull())
        distribution =
            static_cast<RandomVariable::DistributionType>(lookupNameIndex(name, RandomVariable::DistributionNames));
    field<RandomVariable>(store).setRange(low, high, distribution);
}

void INI::parseAsciiString(INI& ini, void*, void* store, const void*)
{
    // Set in place: no string of its own is built and shared for the field.
    const std::string_view text = ini.nextQuotedText();
    field<AsciiString>(store).set(text.data(), static_cast<int>(text.size()));
}

void INI::parseQuotedString(INI& ini, void*, void* store, const void*)
{
    field<AsciiString>(store) = ini.nextQuotedStringChecked();
}

void INI::parseLabelText(INI& ini, void*, void* store, const void*)
{
    const char* label = ini.nextToken();
    const UnicodeString* text = findDefinition<UnicodeString>(DefinitionKind::GAME_TEXT, AsciiString(label));
    // A label whose text is empty is refused just like an unknown label.
    if (text == nullptr || text->isEmpty())
        throw ERROR_BAD_INI;
    field<UnicodeString>(store) = *text;
}

void INI::parseStringList(INI& ini, void*, void* store, const void*)
{
    // Replaces the earlier contents: after "A B" a second line "C" leaves only C, while
    // parseStringListAppend would leave A, B and C.
    field<std::vector<AsciiString>>(store) = remainingTokens(ini, SEPS);
}

void INI::parseStringListAppend(INI& ini, void*, void* store, const void*)
{
    std::vector<AsciiString>& list = field<std::vector<AsciiString>>(store);
    // The temporary list lives until the loop ends and is not used afterwards, so its strings can
    // be moved out.
    for (AsciiString& token : remainingTokens(ini, SEPS))
        list.push_back(std::move(token));
}

void INI::parseCommaList(INI& ini, void*, void* store, const void*)
{
    // Commas split as well as blanks, tabs and equals signs, so "A,B C" gives three entries.
    field<std::vector<AsciiString>>(store) = remainingTokens(ini, " \t,=");
}

void INI::parseScience(INI& ini, void*, void* store, const void*)
{
    field<ScienceType>(store) = scanScienceToken(ini.nextToken());
}

void INI::parseScienceList(INI& ini, void*, void* store, const void*)
{
    // The list is built apart from the field, so an unknown science throws with the old list still
    // in place. A line without tokens stores an empty list.
    ScienceVec sciences;
    while (const char* token = ini.nextTokenOrNull()) {
        // "None" drops the sciences already gathered from this line and ends the reading, so "A
        // None B" stores an empty list and B is not looked up.
        if (strcasecmp(token, "None") == 0) {
            sciences.clear();
            break;
        }
        sciences.push_back(scanScienceToken(token));
    }
    field<ScienceVec>(store) = std::move(sciences);
}

void INI::parseArmorTemplate(INI& ini, void*, void* store, const void*)
{
    parseReference(ini, store, DefinitionKind::ARMOR, NoneWord::NULL_REFERENCE, MissingStore::NULL_REFERENCE);
}

void INI::parseDamageFX(INI& ini, void*, void* store, const void*)
{
    parseReference(ini, store, DefinitionKind::DAMAGE_FX, NoneWord::NULL_REFERENCE, MissingStore::NULL_REFERENCE);
}

void INI::parseWeaponTemplate(INI& ini, void*, void* store, const void*)
{
    parseReference(ini, store, DefinitionKind::WEAPON, NoneWord::NULL_REFERENCE, MissingStore::NULL_REFERENCE);
}

void INI::parseObjectCreationList(INI& ini, void*, void* store, const void*)
{
    parseReference(ini, store, DefinitionKind::OBJECT_CREATION_LIST, NoneWord::NULL_REFERENCE,
                   MissingStore::NULL_REFERENCE);
}

void INI::parseFXList(INI& ini, void*, void* store, const void*)
{
    parseReference(ini, store, DefinitionKind::FX_LIST, NoneWord::NULL_REFERENCE, MissingStore::NULL_REFERENCE);
}

void INI::parseParticleSystemTemplate(INI& ini, void*, void* store, const void*)
{
    // "None" has no special meaning here and is looked up as a particle system name.
    parseReference(ini, store, DefinitionKind::PARTICLE_SYSTEM, NoneWord::LOOKED_UP, MissingStore::NULL_REFERENCE);
}

void INI::parseMappedImage(INI& ini, void*, void* store, const void*)
{
    // Without an image store the token is still consumed, but the field keeps its earlier pointer.
    parseReference(ini, store, DefinitionKind::MAPPED_IMAGE, NoneWord::LOOKED_UP, MissingStore::FIELD_UNCHANGED);
}

void INI::parseThingTemplate(INI& ini, void*, void* store, const void*)
{
    // "None" gives null before the store is needed; any other name throws ERROR_BUG when there is
    // no store.
    parseReference(ini, store, DefinitionKind::THING_TEMPLATE, NoneWord::NULL_REFERENCE, MissingStore::BUG);
}

void INI::parseUpgradeTemplate(INI& ini, void*, void* store, const void*)
{
    // Unlike the thing and special power parsers, this one needs the store even for "None",
    // because that word is looked up too.
    parseReference(ini, store, DefinitionKind::UPGRADE, NoneWord::LOOKED_UP, MissingStore::BUG);
}

void INI::parseSpecialPowerTemplate(INI& ini, void*, void* store, const void*)
{
    parseReference(ini, store, DefinitionKind::SPECIAL_POWER, NoneWord::NULL_REFERENCE, MissingStore::BUG);
}
