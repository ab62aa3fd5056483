// Writes the seed corpus of every fuzz target: small, well-formed inputs of each reader's format,
// made with the project's own writers where it has them (transfer files, nested chunk files, test
// archives) and spelled out byte by byte where it does not. scripts/fuzz-corpus.sh runs it and adds
// the seeds that come from other tools (definition files of the sample data, compiled shaders).
//
// Usage: FuzzCorpusWriter <corpus folder>; one sub-folder per target, one file per seed.

#include "BaseLib/ChunkIO.h"
#include "BaseLib/Matrix3D.h"
#include "Fuzz/CorpusWriter/LockstepSeeds.h"
#include "Fuzz/CorpusWriter/NetworkSettingsSeeds.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Settings/XferSave.h"
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"
#include "Tests/Support/CsfWriter.h"
#include "Tests/Support/LangDataWriter.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/SetupFixtures.h"
#include "Tests/Support/WinePrefixWriter.h"
#include "Tools/MapWriter/SampleMaps.h"
#include "Tools/Setup/SelfTest.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;

// Builds seed inputs in memory and writes them below one corpus folder, a sub-folder for each fuzz
// target. The functions in this namespace assemble bytes and hand them to seed, which finds the
// folder through this shared path, so main sets it before calling any of them. Generators defined
// elsewhere get either seed as a callback or the root path itself. Most inputs are well formed,
// but a few are broken on purpose so that the fuzzers also start near the error paths.
fs::path corpusRoot;

// Joins corpusRoot, target and name, and replaces a file that already has that name, so names must
// be unique within a target. The target folder may already exist; if it cannot be created,
// create_directories throws. The temporary stream closes at the end of its statement, so the file
// is complete on return.
void seed(const char* target, const std::string& name, const std::string& bytes)
{
    const fs::path folder = corpusRoot / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

// Returns the two bytes as a string so that headers can be put together with plain + expressions,
// low byte first: 5 becomes 05 00.
std::string little16(uint32_t value)
{
    std::string out;
    Tests::putLittle16(out, value);
    return out;
}

// Four-byte counterpart of little16, also used for reals by passing their IEEE bit pattern:
// 0x3F800000 comes out as 00 00 80 3F, which is 1.0.
std::string little32(uint32_t value)
{
    std::string out;
    Tests::putLittle32(out, value);
    return out;
}

// Packs text as one zlib stream without any length in front, so a caller whose format needs the
// unpacked size must write it itself.
std::string zlibPacked(const std::string& text)
{
    // compressBound gives the worst-case packed size, so compress has room even when the text does
    // not shrink.
    std::string packed(compressBound(text.size()), '\0');
    uLongf packedSize = packed.size();
    // packedSize goes in as the capacity of the buffer and comes back as the number of bytes
    // really used.
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(text.data()),
             text.size());
    // Cuts off the unused zero bytes, which would otherwise follow the stream in the seed.
    packed.resize(packedSize);
    return packed;
}

// ---- Archives.
void archives()
{
    seed("BigDirectoryFuzzer", "one-entry.big", Tests::makeBig({{"Data\\INI\\A.ini", "X"}}));
    seed("BigDirectoryFuzzer", "three-entries.big",
         Tests::makeBig({{"Data\\INI\\GameData.ini", "GameData\nEnd\n"},
                         {"Art\\Textures\\empty.tga", ""},
                         {"Maps\\Map One\\Map One.map", "CkMp"}}));
    const std::string twoEntries = Tests::makeBig({{"Data\\INI\\Object\\FactionUnit.ini", "Object A\nEnd\n"},
                                                   {"Data\\English\\CommandMap.ini", "CommandMap X\nEnd\n"}});
    seed("SetupBigDirectoryFuzzer", "two-entries.big", twoEntries);
    // Swaps only the four-byte signature, so the length and all the entry offsets after it still
    // fit.
    seed("SetupBigDirectoryFuzzer", "big4.big", "BIG4" + twoEntries.substr(4));
    seed("SetupBigDirectoryFuzzer", "empty.big", Tests::makeBig({}));
    std::string badOffset = Tests::makeBig({{"Data\\INI\\A.ini", "X"}});
    // The fixed header takes 16 bytes, so byte 16 starts the first entry, whose first field is its
    // offset, stored high byte first: 0x7FFFFFF0 here.
    badOffset.replace(16, 4, "\x7F\xFF\xFF\xF0"); // an offset far past the end
    seed("SetupBigDirectoryFuzzer", "bad-offset.big", badOffset);
    // Mixes a short text, a 601-byte run that packs well, an empty folder entry and an archive
    // comment, so one seed reaches several kinds of directory record.
    seed("ZipDirectoryFuzzer", "stored-and-deflated.zip",
         Tests::makeZip({{"Data/INI/Weapon.ini", "Weapon Gun\n  PrimaryDamage = 10\nEnd\n"},
                         {"Data/INI/Big.ini", std::string(600, 'a') + "\n", true},
                         {"Data/", ""},
                         {"mod.txt", "Name = Mod\n", true}},
                        "comment"));
    seed("ZipDirectoryFuzzer", "empty.zip", Tests::makeZip({}));
}

// ---- Chunk files of the file system ("CkMp", name table, chunks {id, version, size}).
std::string gameChunk(uint32_t id, uint16_t version, const std::string& data)
{
    // The header takes 4 + 2 + 4 = 10 bytes, and the size counts only the data after it. A chunk
    // holding one little32 value says 4 and is 14 bytes long. Nested chunks are passed as data
    // already built, so the outer size covers their headers too.
    return little32(id) + little16(version) + little32(static_cast<uint32_t>(data.size())) + data;
}

void gameChunkFiles()
{
    // The number here must equal the number of labels appended below, since the table states its
    // own length.
    std::string names = "CkMp" + little32(4);
    const char* const labels[] = {"WorldInfo", "ObjectsList", "Object", "Dict"};
    // Ids start at 1 while the array starts at 0, hence id - 1. Each entry is a length byte, the
    // label without a terminator, and the id: "Dict" becomes 04, the four letters, then 04 00 00
    // 00.
    for (uint32_t id = 1; id <= 4; ++id)
        names += std::string(1, char(std::strlen(labels[id - 1]))) + labels[id - 1] + little32(id);
    // A dictionary: count, then per pair (name id << 8 | type) and the value.
    const std::string dictionary = little16(5) + little32(1 << 8 | NameKeyDictionary::DICT_BOOL) +
                                   std::string(1, '\1') + little32(2 << 8 | NameKeyDictionary::DICT_INT) +
                                   little32(42) + little32(3 << 8 | NameKeyDictionary::DICT_REAL) +
                                   little32(0x3FC00000) + little32(4 << 8 | NameKeyDictionary::DICT_ASCIISTRING) +
                                   little16(4) + "text" + little32(1 << 8 | NameKeyDictionary::DICT_UNICODESTRING) +
                                   little16(2) + std::string("h\0i\0", 4);
    // The first length counts bytes and the second counts 16-bit units, so "wx" says 2 but takes 4
    // bytes. The explicit 4 keeps the zero bytes, at which a plain literal would be cut short.
    const std::string strings = little16(3) + "abc" + little16(2) + std::string("w\0x\0", 4);
    // The bit patterns of 1.0 and 2.0.
    const std::string reals = little32(0x3F800000) + little32(0x40000000);
    // The fuzz parser picks its reading by the chunk version (0 descend, 1 dictionary, 2 strings,
    // 3 name key, 4 reals, 5 bytes).
    const std::string inner =
        gameChunk(3, 2, strings) + gameChunk(3, 4, reals) + gameChunk(4, 3, little32(2)) + gameChunk(4, 5, "raw bytes");
    // Chunk 1 has version 1 and is read as a dictionary; chunk 2 has version 0, so the parser
    // descends into the four chunks of inner. The name table must come first, as the chunk ids
    // refer to it.
    const std::string file = names + gameChunk(1, 1, dictionary) + gameChunk(2, 0, inner);
    seed("ChunkFileFuzzer", "map.chunks", file);
    // The same file in packed form: a four-byte tag ending in a zero byte, the unpacked size, then
    // the zlib stream. The size is that of file, not of the packed bytes.
    seed("ChunkFileFuzzer", "map-tagged.chunks",
         std::string("ZL5\0", 4) + little32(uint32_t(file.size())) + zlibPacked(file));
}

// ---- Map files, written by the map writer as the sample data's maps are.
void mapFiles()
{
    for (const std::string& name : SampleMaps::names())
        seed("MapReadFuzzer", name + ".map", SampleMaps::sampleMap(name).write());
    // The same bytes serve a second target, since each target reads only its own sub-folder.
    for (const std::string& name : SampleMaps::names())
        seed("MapHeaderFuzzer", name + ".map", SampleMaps::sampleMap(name).write());
}

// ---- Nested chunk files of the base library, through its writer.
void baseChunkFiles()
{
    // Collects the output in memory; it must be open for writing before the writer is used and
    // closed before its data is taken.
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    // The parent of 0x101 and 0x102. It stays open until both children are finished, and every
    // start needs its finish in reverse order, or the nesting in the file would be wrong.
    writer.Start_Chunk(0x100);
    writer.Start_Chunk(0x101); // odd id: the fuzzer walks its micro chunks
    for (uint8_t micro = 1; micro <= 3; ++micro) {
        writer.Start_Micro_Chunk(micro);
        // Ten characters, so the terminating zero stays out of the chunk.
        writer.Write_Bytes("micro data", 10);
        writer.Finish_Micro_Chunk();
    }
    writer.Finish_Chunk();
    // An even id without children, which sends the fuzzer down its plain read and skip branch
    // instead of the micro chunk loop.
    writer.Start_Chunk(0x102);
    writer.Write_Bytes("plain chunk content", 19);
    writer.Finish_Chunk();
    // Closes the parent 0x100, so that 0x200 becomes its sibling at the top level.
    writer.Finish_Chunk();
    writer.Start_Chunk(0x200);
    // The last escape is octal, so \10 is the byte 8 and the literal holds exactly eight bytes.
    writer.Write_Bytes("\1\2\3\4\5\6\7\10", 8);
    writer.Finish_Chunk();
    file.Close();
    seed("ChunkReaderFuzzer", "model.chunks", file.Data());
}

// ---- Targa images: an 18-byte header, then palette and pixels.
std::string targaHeader(uint8_t mapType, uint8_t imageType, uint16_t mapLength, uint8_t mapDepth, uint16_t side,
                        uint8_t depth, uint8_t descriptor)
{
    // The fields add up to 3 + 2 + 2 + 1 + 2 + 2 + 2 + 2 + 1 + 1 = 18 bytes. The image id length,
    // first palette index and both origins are zero, and side serves as width and height, so every
    // image is square.
    return std::string{0, char(mapType), char(imageType)} + little16(0) + little16(mapLength) +
           std::string(1, char(mapDepth)) + little16(0) + little16(0) + little16(side) + little16(side) +
           std::string{char(depth), char(descriptor)};
}

void targaImages()
{
    seed("TargaImageFuzzer", "true-colour.tga", targaHeader(0, 2, 0, 0, 2, 24, 0) + std::string(2 * 2 * 3, '\x7f'));
    // Descriptor 0x28 joins 0x20, top row first, with 8 alpha bits for each pixel.
    seed("TargaImageFuzzer", "top-first-alpha.tga",
         targaHeader(0, 2, 0, 0, 2, 32, 0x28) + std::string(2 * 2 * 4, '\x40'));
    // Run-length: one run of four pixels, then a raw packet is not needed.
    seed("TargaImageFuzzer", "run-length.tga",
         targaHeader(0, 10, 0, 0, 2, 24, 0) + "\x83" + std::string("\x10\x20\x30", 3));
    // Two 24-bit palette entries, black and white, take 6 bytes; the four pixels after them are
    // indices 0, 1, 1, 0. Both lengths are given explicitly because the data contains zero bytes.
    seed("TargaImageFuzzer", "palette.tga",
         targaHeader(1, 1, 2, 24, 2, 8, 0) + std::string("\0\0\0\xff\xff\xff", 6) + std::string("\0\1\1\0", 4));
    seed("TargaImageFuzzer", "grey.tga", targaHeader(0, 3, 0, 0, 2, 8, 0) + std::string("\0\x40\x80\xff", 4));
}

// ---- Transfer files: the operation script, then a file written by XferSave in the same order.
void transferFiles(const fs::path& scratch)
{
    // Pairs the operation numbers the fuzzer replays with the calls that write matching data. Both
    // must keep the same order, or the loader would read one type where another was written.
    struct Script {
        const char* name;
        std::vector<uint8_t> operations; // the fuzzer's operation numbers
        std::function<void(XferSave&)> write;
    };
    // One operation can stand for several writer calls: strings-and-snapshot lists four numbers
    // for eight calls, while block-version-values matches seven to seven.
    const Script scripts[] = {
        {"block-version-values",
         {0, 4, 5, 6, 22, 23, 2},
         [](XferSave& save) {
             save.beginBlock();
             XferVersion version = 3;
             // Writes version 3 against a limit of 4, where the snapshot script below passes 3 for
             // both.
             save.xferVersion(version, 4);
             int64_t big = -5;
             save.xferInt64(big);
             bool flag = true;
             save.xferBool(flag);
             uint16_t small = 7;
             save.xferUnsignedShort(small);
             float real = 1.5f;
             save.xferReal(real);
             save.endBlock();
         }},
        {"strings-and-snapshot",
         {7, 8, 21, 1},
         [](XferSave& save) {
             AsciiString text("Player");
             save.xferAsciiString(text);
             UnicodeString wide(u"Spieler");
             save.xferUnicodeString(wide);
             XferVersion version = 3;
             save.xferVersion(version, 3);
             int32_t value = 9;
             save.xferInt(value);
             AsciiString name("snapshot");
             save.xferAsciiString(name);
             save.beginBlock();
             int32_t skipped = 1;
             save.xferInt(skipped);
             save.endBlock();
         }},
        {"containers",
         {9, 10, 11, 3},
         [](XferSave& save) {
             ObjectIDVector ids{ObjectID{1}, ObjectID{2}};
             save.xferObjectIDVector(ids);
             ObjectIDList list{ObjectID{3}};
             save.xferObjectIDList(list);
             IntList numbers{4, 5};
             save.xferIntList(&numbers);
             int32_t skip = 4;
             save.xferInt(skip);
             save.xferInt(skip);
         }},
        {"geometry-and-colours",
         {16, 18, 19, 20},
         [](XferSave& save) {
             Matrix3D matrix;
             save.xferMatrix3D(matrix);
             Region3D region{};
             save.xferCoord3DPair(region);
             RGBAColorInt colour{1, 2, 3, 4};
             save.xferIntColor4(colour);
             uint8_t raw[7] = {1, 2, 3, 4, 5, 6, 7};
             save.xferUser(raw, sizeof(raw));
         }},
    };
    for (const Script& script : scripts) {
        // Every script reuses this scratch path, so each file is read back and removed before the
        // next one is written.
        const fs::path path = scratch / "xfer-seed.bin";
        {
            // The inner scope ends the saver's life before the file is read, so nothing it holds
            // can still be pending.
            XferSave save;
            save.open(path.string().c_str());
            script.write(save);
            save.close();
        }
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator stop the compiler from taking this line
        // for a function declaration.
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // One byte holds the operation count, so a script can have at most 255 operations. The
        // first script starts 07 00 04 05 06 16 17 02 in hex, followed directly by the saved file.
        std::string bytes(1, char(script.operations.size()));
        bytes.append(script.operations.begin(), script.operations.end());
        seed("XferLoadFuzzer", script.name, bytes + file);
        fs::remove(path);
    }
}

// ---- String files.
void stringFiles()
{
    const auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    CsfWriter csf(3);
    csf.label("GUI:Ok").text(u"  OK  ");
    csf.label("GUI:Spoken", 2).text(u"Go\tnow", "voice01").text(u"second");
    // A label that announces no texts at all, next to one with a single text and one with two.
    csf.label("GUI:Empty", 0);
    seed("CsfStringsFuzzer", "three-labels", text(csf.bytes()));
    CsfWriter old(1, 1);
    // Stored characters are bit complements, so 'H' (0x0048) is kept as 0xFFB7. The cast is needed
    // because ~ widens to int. The raw 0x0000 in the middle is the complement of 0xFFFF, not an
    // encoded zero.
    old.label("GUI:Old").storedText({uint16_t(~u'H'), uint16_t(~u'i'), 0x0000, uint16_t(~u'x')});
    seed("CsfStringsFuzzer", "version-one", text(old.bytes()));

    // After C++ unescaping, the text still holds backslashes before the inner quotes and before
    // the n, so the parser under test has to resolve them itself.
    seed("StrStringsFuzzer", "entries",
         "// comment\n\nGUI:Ok\n\"OK\"\nEND\n\nGUI:Spoken\n\"say \\\"hi\\\"\\n  twice \" = voice01\nEND\n");
    // Covers a quoted text running over a real line break, a second text for one label, a
    // lower-case end, and a last entry that stops inside its open quotes.
    seed("StrStringsFuzzer", "multi-line", "MAP:Name\n\"first\nsecond\" name_\n\"ignored\"\nend\nMAP:Open\n\"open");

    // Word list, a zero unit, then the text as UTF-16 units.
    const auto withText = [&](std::vector<uint8_t> words, std::u16string_view line) {
        std::string bytes = text(words);
        // Two zero bytes make the single zero unit that separates the word list from the text.
        bytes.append(2, '\0');
        for (const char16_t c : line) {
            // Low byte first, so 'g' (0x0067) becomes 67 00.
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        return bytes;
    };
    seed("LanguageFilterFuzzer", "sample-words",
         withText(sampleLangData(), u"the GRIBBLE gri66le grib-ble, gribbleton"));
    // After the word ph00 comes a lone masked unit and then the end mark, so the list stops in the
    // middle of a word.
    seed("LanguageFilterFuzzer", "end-mark",
         withText(LangDataWriter().word(u"ph00").unit(u'x' ^ LANGDATA_WORD_MASK).unit(LANGDATA_END).bytes(),
                  u"foo; phoo"));
}

// ---- Definition text for the reader's own block table: the catch-all picks a field's parser by
// (first character + length) of its name, so one name per parser, with a value that parser takes.
void definitionTexts()
{
    // The position in this list is the parser number, so the order matters and the list must keep
    // as many entries as the loop below has passes.
    const char* const values[] = {
        "12",
        "500",
        "4000000000",
        "65535",
        "255",
        "1.5e2",
        "0.25",
        "50%",
        "90",
        "1000",
        "100",
        "Yes",
        "No",
        "EXPLOSION",
        "DESTROYED",
        "GROUND AIR",
        "HELD",
        "ALL -EXPLOSION",
        "NONE +CRUSHED",
        "VETERAN ELITE",
        "Gun",
        "Tank",
        "Image",
        "SCIENCE_A",
        "X:1 Y:2 Z:3",
        "X:4 Y:5",
        "R:255 G:128 B:0 A:255",
        "R:1 G:2 B:3",
        "R:0.5 G:0.25 B:1",
        "text",
        "\"Quoted words here\"",
        "LABEL:Name",
        "a b c",
        "d e",
        "a,b,c",
        "1 5 UNIFORM",
    };
    std::string text = "Object First\n";
    for (int choice = 0; choice < 36; ++choice) {
        // Solves ('F' + length) % 36 == choice for length. The second + 36 and % 36 are needed
        // because C++ keeps the sign of a negative remainder: for choice 0, -70 % 36 is -34, which
        // becomes 2, and 70 + 2 = 72 is divisible by 36.
        int length = ((choice - 'F') % 36 + 36) % 36;
        // Happens for choice 34. A name needs at least its F, so the next length with the same
        // remainder is taken: 70 + 36 = 106, and 106 % 36 = 34.
        if (length == 0)
            length = 36;
        // Pads the name with x to the wanted length: choice 35 gives length 1, the bare name F,
        // and choice 0 gives Fx.
        text += "  F" + std::string(std::size_t(length - 1), 'x') + " = " + values[choice] + " ; parser " +
                std::to_string(choice) + "\n";
    }
    text += "End\n";
    seed("INIReaderFuzzer", "every-parser.ini", text);
    seed("INIReaderFuzzer", "tokens.ini", "Tokens a:b c=d \"quoted text\" e\nWeapon \"Two Words\"\nEnd\n");
    // Three blocks with inner blocks two, two and four levels deep counting the outer one, each
    // closed by its own End, so skipping has to count nesting correctly.
    seed("INIReaderFuzzer", "nested-skip.ini",
         "\x01; the first byte chooses the engine's block table\nFXList Boom\n  Sound\n    Name = Bang\n  End\nEnd\n"
         "InGameUI\n  GuardAreaRadiusCursor\n    Texture = x.tga\n  End\nEnd\n"
         "Object Tank\n  AddModule\n    Behavior = Module Tag\n      Turret\n      End\n    End\n  End\nEnd\n");

    // Object definitions: each byte picks a line of the fuzzer's vocabulary (0 "Object Tank",
    // 6 "End", 7 kind-of, 12 a body module, 15 an AI module, 20 AddModule, 27 ArmorSet, 29 conditions,
    // 36 Prerequisites, 37 object line).
    seed("ObjectDefinitionFuzzer", "tank", std::string{0, 7, 10, 12, 6, 15, 6, 27, 29, 6, 36, 37, 6, 6});
    // Three definitions in a row, 0 7 6, then 3 20 16 6 6 6, then 4 21 6. The middle one opens
    // three blocks and so needs three End lines.
    seed("ObjectDefinitionFuzzer", "reskin-and-add", std::string{0, 7, 6, 3, 20, 16, 6, 6, 6, 4, 21, 6});
    // Command buttons and sets: the sample data's button and set files, line by line of the fuzzer's
    // vocabulary (0..24 are their lines; 5 "End").
    seed("CommandSetDefinitionFuzzer", "sample-buttons-and-sets",
         std::string{0,  1,  2,  3,  4, 5,  0,  6, 5,  7,  8, 9,  10, 5, 11, 12, 13, 14, 5,
                     15, 16, 17, 18, 5, 19, 18, 5, 20, 18, 5, 21, 22, 5, 23, 22, 24, 5});

    // Uses the sections Args and Metal00 because INIClassFuzzer asks for exactly those names; the
    // values suit its integer, bool, float, point and string getters.
    seed("INIClassFuzzer", "args.ini",
         "[Args]\nWidth=800\nFullscreen=yes\nScale=1.5\nPoint=3,4\nName=Player One\n"
         "[Metal00]\nColor=255,128,0\n; comment\n");
    // Besides ordinary size pairs, this holds a pair of zeros and a pool name meant to be unknown.
    seed("MemoryPoolsIniFuzzer", "pools.ini",
         "; pool sizes\nAutoHealBehavior 4096 256\nGrantStealthBehavior 33 7\n"
         "NeutronBlastBehavior 0 0\nUnknownPool 8 8\n");
    seed("ModManifestFuzzer", "mod.txt",
         "Name = Desert Storm\nVersion = 1.2\nAuthor = Someone\n"
         "Description = Sand everywhere\nGame = expansion\n");
    seed("ModManifestFuzzer", "list", "ModA;Mod B ; modc\n");
    // The leading byte is a literal of its own because a hex escape takes every hex digit after
    // it: joined with the path, \x0bC would be read as a single escape.
    seed("PathTextFuzzer", "windows-path",
         "\x0b"
         "C:\\Games\\Data\\INI\\*.ini");
    seed("PathTextFuzzer", "long-prefix", "\x07\\\\?\\C:\\Users\\Spieler\\Documents\\Maps\\Map?.map");
    seed("PathTextFuzzer", "user-dirs", "\x05XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"");
    // Underscore and two hex digits spell one byte: _20 is a space, and _C3_A9 is the two-byte
    // UTF-8 form of an accented e.
    seed("EscapeCodecsFuzzer", "names", "Player_20One_C3_A9");
    seed("StringFormatFuzzer", "conversions", "\x20%d %s %ls %hs %f %c %p %I64u %%");
    seed("StringFormatFuzzer", "widths", "\x08%-8.3d|%08X|%.2f|%5s|%S");
}

// ---- The setup program's outside texts: the prefix writer's registry files and the store client's
// library list and app manifest as the tests write them.
void setupTexts()
{
    // The four backslashes in the source are two in the text, as the prefix's registry files
    // double them in key paths.
    seed("WineRegistryFileFuzzer", "system.reg", Tests::registryText("\\\\Machine", Tests::sampleSystemRegistryKeys));
    seed("WineRegistryFileFuzzer", "user.reg",
         Tests::registryText("\\\\User\\\\S-1-5-21-0-0-0-1000", Tests::sampleUserRegistryKeys));
    // Two drive-letter paths and one Unix path, so both styles appear in a single list.
    seed("SetupStoreTextFuzzer", "libraryfolders.vdf",
         Tests::steamLibraryListText({"C:\\Program Files (x86)\\Steam", "D:\\SteamLibrary", "/home/user/Games"}));
    seed("SetupStoreTextFuzzer", "appmanifest.acf", Tests::steamAppManifestText("Steelvane Valdors - Tidecrest"));
    const std::string factionUnit = orvsetup::selfTestFactionUnitInput;
    std::string factionUnitLf = factionUnit;
    // Turns CRLF into LF by erasing the CR. Afterwards at points to the LF, so the search can go
    // on from there, and each pass shortens the text, so the loop ends. A CR without LF would
    // stay.
    for (std::size_t at = factionUnitLf.find("\r\n"); at != std::string::npos; at = factionUnitLf.find("\r\n", at))
        factionUnitLf.erase(at, 1);
    seed("FactionUnitFixFuzzer", "self-test.ini", factionUnit);
    seed("FactionUnitFixFuzzer", "self-test-lf.ini", factionUnitLf);
    // The already corrected text is a seed too, giving the fuzzer an input on which the fix has
    // been applied.
    seed("FactionUnitFixFuzzer", "already-fixed.ini", orvsetup::selfTestFactionUnitFixed);
}

} // namespace

// LogicAndCacheSeeds.cpp
void writeLogicAndCacheSeeds(const std::filesystem::path& root);
// LoadSeeds.cpp
void writeLoadSeeds(const std::filesystem::path& root);
// ModelSeeds.cpp
void writeModelSeeds(const std::filesystem::path& root);
// AABTreeSeeds.cpp
void writeAABTreeSeeds(const std::filesystem::path& root);
// TextureSeeds.cpp
void textureSeeds(const SeedWriter& seed);
// Takes the writer callback instead of a folder; main passes seed, so these files also land below
// corpusRoot.
void waterSeeds(const SeedWriter& seed);
// ScriptSeeds.cpp
void writeScriptSeeds(const std::filesystem::path& root);
// AudioDefinitionSeeds.cpp
void writeAudioDefinitionSeeds(const std::filesystem::path& root);
// BodySeeds.cpp
void writeBodySeeds(const std::filesystem::path& root);
// PlayerSeeds.cpp
void writePlayerSeeds(const std::filesystem::path& root);
void writeOpponentSeeds(const std::filesystem::path& root);
// ProgressionSeeds.cpp
void writeProgressionSeeds(const std::filesystem::path& root);
// UpgradeModuleSeeds.cpp
void writeUpgradeModuleSeeds(const std::filesystem::path& root);
// DieModuleSeeds.cpp
void writeDieModuleSeeds(const std::filesystem::path& root);
// PhysicsModuleSeeds.cpp
void writePhysicsModuleSeeds(const std::filesystem::path& root);
// DamageModuleSeeds.cpp
void writeDamageModuleSeeds(const std::filesystem::path& root);
// ProductionModuleSeeds.cpp
void writeProductionModuleSeeds(const std::filesystem::path& root);
// BridgeModuleSeeds.cpp
void writeBridgeModuleSeeds(const std::filesystem::path& root);
// ContainModuleSeeds.cpp
void writeContainModuleSeeds(const std::filesystem::path& root);
// StealthModuleSeeds.cpp
void writeStealthModuleSeeds(const std::filesystem::path& root);
// MineModuleSeeds.cpp
void writeMineModuleSeeds(const std::filesystem::path& root);
// ProjectileModuleSeeds.cpp
void writeProjectileModuleSeeds(const std::filesystem::path& root);
// PowerModuleSeeds.cpp
void writePowerModuleSeeds(const std::filesystem::path& root);
// SpawnModuleSeeds.cpp
void writeSpawnModuleSeeds(const std::filesystem::path& root);
// DockModuleSeeds.cpp
void writeDockModuleSeeds(const std::filesystem::path& root);
// UplinkCannonSeeds.cpp
void writeUplinkCannonSeeds(const std::filesystem::path& root);
// GunshipModuleSeeds.cpp
void writeGunshipModuleSeeds(const std::filesystem::path& root);
// ReplaySeeds.cpp
void replaySeeds(const SeedWriter& seed);
// SoundFileSeeds.cpp
void writeSoundFileSeeds(const std::filesystem::path& root);
// SuperweaponModuleSeeds.cpp
void writeSuperweaponModuleSeeds(const std::filesystem::path& root);
// RailAndMissileSeeds.cpp
void writeRailAndMissileSeeds(const std::filesystem::path& root);
// UnitKindAISeeds.cpp
void writeUnitKindAISeeds(const std::filesystem::path& root);
// Lights and scene settings (RenderSceneSeeds.cpp).
void writeRenderSceneSeeds(const std::filesystem::path& root);
// CrateModuleSeeds.cpp
void writeCrateModuleSeeds(const std::filesystem::path& root);
// UnitActionModuleSeeds.cpp
void writeUnitActionModuleSeeds(const std::filesystem::path& root);

int main(int argc, char** argv)
{
    // Exactly one argument is accepted; anything else prints the usage and returns 2 before any
    // file is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // Must come before the first generator: with an empty root, seed would create the target
    // folders in the current directory.
    corpusRoot = argv[1];
    archives();
    gameChunkFiles();
    mapFiles();
    baseChunkFiles();
    targaImages();
    // The scratch file goes to the system's temporary folder, so it never appears among the seeds.
    transferFiles(fs::temp_directory_path());
    definitionTexts();
    stringFiles();
    // Passing seed itself lets generators in other files write through the same folder logic
    // without seeing corpusRoot.
    networkAndSettingsSeeds(seed);
    lockstepSeeds(seed);
    setupTexts();
    // From here on, generators that take the root path build their target folder themselves, so
    // changes to seed do not reach them.
    writeLogicAndCacheSeeds(corpusRoot);
    writeLoadSeeds(corpusRoot);
    writeModelSeeds(corpusRoot);
    writeAABTreeSeeds(corpusRoot);
    writeRenderSceneSeeds(corpusRoot);
    textureSeeds(seed);
    waterSeeds(seed);
    writeScriptSeeds(corpusRoot);
    writeAudioDefinitionSeeds(corpusRoot);
    writeBodySeeds(corpusRoot);
    writePlayerSeeds(corpusRoot);
    writeOpponentSeeds(corpusRoot);
    writeProgressionSeeds(corpusRoot);
    writeUpgradeModuleSeeds(corpusRoot);
    writeDieModuleSeeds(corpusRoot);
    writePhysicsModuleSeeds(corpusRoot);
    writeDamageModuleSeeds(corpusRoot);
    writeProductionModuleSeeds(corpusRoot);
    writeBridgeModuleSeeds(corpusRoot);
    writeContainModuleSeeds(corpusRoot);
    writeStealthModuleSeeds(corpusRoot);
    writeMineModuleSeeds(corpusRoot);
    writeProjectileModuleSeeds(corpusRoot);
    writePowerModuleSeeds(corpusRoot);
    writeSpawnModuleSeeds(corpusRoot);
    writeDockModuleSeeds(corpusRoot);
    writeUplinkCannonSeeds(corpusRoot);
    writeGunshipModuleSeeds(corpusRoot);
    replaySeeds(seed);
    writeSoundFileSeeds(corpusRoot);
    writeCrateModuleSeeds(corpusRoot);
    writeSuperweaponModuleSeeds(corpusRoot);
    writeUnitActionModuleSeeds(corpusRoot);
    writeRailAndMissileSeeds(corpusRoot);
    writeUnitKindAISeeds(corpusRoot);
    return 0;
}
