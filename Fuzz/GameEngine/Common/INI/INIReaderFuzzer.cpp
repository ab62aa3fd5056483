// Definition files come with downloaded maps: any bytes must end in a clean load or a reported
// error (an error code or an INIException), never a crash or a hang, and the reader must be idle
// afterwards. Every block keyword below reads its fields through a table whose catch-all hands each
// field to one of the field parsers, chosen by the field name.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/FileSystem/RAMFile.h"
#include "GameEngine/Settings/XferCRC.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Fields {
    int64_t number = 0; // every numeric, set and reference parser writes at most 8 bytes
    Coord3D coord;
    RGBAColorInt color;
    RGBColor realColor;
    AsciiString text;
    std::vector<AsciiString> list;
    RandomVariable range;
};

struct Choice {
    INIFieldParseProc parse;
    int field; // 0 number, 1 coord, 2 color, 3 real colour, 4 text, 5 list, 6 range
    const void* userData;
};

const Choice Choices[] = {
    {INI::parseInt, 0, nullptr},
    {INI::parsePositiveInt, 0, nullptr},
    {INI::parseUnsignedInt, 0, nullptr},
    {INI::parseUnsignedShort, 0, nullptr},
    {INI::parseByte, 0, nullptr},
    {INI::parseReal, 0, nullptr},
    {INI::parsePositiveReal, 0, nullptr},
    {INI::parsePercentToReal, 0, nullptr},
    {INI::parseDegreesPerSecond, 0, nullptr},
    {INI::parseMillisecondsToFrames, 0, nullptr},
    {INI::parseMillisecondsToFramesShort, 0, nullptr},
    {INI::parseBool, 0, nullptr},
    {INI::parseBoolBit, 0, reinterpret_cast<const void*>(uintptr_t(4))},
    {INI::parseNameIndex, 0, DamageTypeNames},
    {INI::parseNameIndexByte, 0, ObjectStatusNames},
    {INI::parseNameFlags, 0, SurfaceTypeNames},
    {INI::parseNameFlagsByte, 0, DisabledTypeNames},
    {INI::parseBitMask39, 0, nullptr},
    {INI::parseDeathTypes, 0, nullptr},
    {INI::parseVeterancyLevels, 0, nullptr},
    {INI::parseWeaponTemplate, 0, nullptr},
    {INI::parseThingTemplate, 0, nullptr},
    {INI::parseMappedImage, 0, nullptr},
    {INI::parseScience, 0, nullptr},
    {INI::parseCoord3D, 1, nullptr},
    {INI::parseIntCoord2D, 1, nullptr},
    {INI::parseColorIntAlt, 2, nullptr},
    {INI::parseColorInt, 0, nullptr},
    {INI::parseColorReal, 3, nullptr},
    {INI::parseAsciiString, 4, nullptr},
    {INI::parseQuotedString, 4, nullptr},
    {INI::parseLabelText, 4, nullptr},
    {INI::parseStringList, 5, nullptr},
    {INI::parseStringListAppend, 5, nullptr},
    {INI::parseCommaList, 5, nullptr},
    {INI::parseRandomRange, 6, nullptr},
};

void* fieldOf(Fields& fields, int field)
{
    switch (field) {
    case 1: return &fields.coord;
    case 2: return &fields.color;
    case 3: return &fields.realColor;
    case 4: return &fields.text; // parseLabelText fails before it would store a UnicodeString
    case 5: return &fields.list;
    case 6: return &fields.range;
    default: return &fields.number;
    }
}

void anyField(INI& ini, void* object, void*, const void* token)
{
    const char* name = static_cast<const char*>(token);
    const std::size_t length = std::strlen(name);
    const Choice& choice = Choices[(static_cast<unsigned char>(name[0]) + length) % std::size(Choices)];
    Fields& fields = *static_cast<Fields*>(object);
    choice.parse(ini, object, fieldOf(fields, choice.field), choice.userData);
}

const FieldParse CatchAllFields[] = {{nullptr, anyField, nullptr, 0}};

void fieldsBlock(INI& ini)
{
    Fields fields;
    ini.nextQuotedString();
    ini.parseFields(&fields, CatchAllFields);
}

void tokensBlock(INI& ini)
{
    while (ini.nextTokenOrNull(ini.colonSeparators()) != nullptr) {
    }
    ini.nextQuotedStringChecked();
}

const BlockParse Blocks[] = {
    {"Object", fieldsBlock}, {"Weapon", fieldsBlock}, {"Tokens", tokensBlock}, {nullptr, nullptr}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    auto bytes = std::make_unique<char[]>(size + 1);
    if (size > 0)
        std::memcpy(bytes.get(), data, size);
    auto* file = new RAMFile;
    file->openFromBuffer("Fuzz.ini", std::move(bytes), size);

    // An input that begins with byte 1 is read with the engine's block table (its skipping of
    // blocks without a reader, nested blocks included); any other with the field-parser blocks.
    INI ini(size > 0 && data[0] == 1 ? definitionBlockTable() : Blocks);
    XferCRC crc;
    try {
        ini.loadOpenFile(file, "Fuzz.ini", INI_LOAD_NORMAL, &crc);
    } catch (ErrorCode) {
    } catch (const INIException&) {
    }
    if (std::strcmp(ini.getFilename().str(), "None") != 0 || ini.getLineNumber() != 0)
        std::abort();
    return 0;
}
