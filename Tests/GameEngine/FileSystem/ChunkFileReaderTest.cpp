/*
 * Builds chunk files in memory, with nested chunks, a name table and typed dictionary entries, and
 * checks that the reader returns what was written and refuses damaged input. ChunkWriter collects
 * names and body bytes separately and joins them at the end, so a name may first be used anywhere
 * in the body. The parser callbacks share one Seen object, handed down through the user data
 * pointer, and the tests compare it with the values written. The last test covers the stream
 * beneath the reader: unpacking tagged zlib data, and the size and magic checks made there.
 */
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// Writes chunk files as the reader expects them; sizes are patched when a chunk closes.
class ChunkWriter {
public:
    // Ids count up from 1 in order of first use, and a repeated name gets its earlier id. In the
    // sample file "Outer" becomes 1, "Inner" 2 and "playerName" 3.
    uint32_t id(const std::string& name)
    {
        const auto found = m_ids.find(name);
        if (found != m_ids.end())
            return found->second;
        const uint32_t next = static_cast<uint32_t>(m_ids.size()) + 1;
        m_ids[name] = next;
        return next;
    }
    void open(const std::string& label, uint16_t version)
    {
        Tests::putLittle32(m_body, id(label));
        Tests::putLittle16(m_body, version);
        // Remembers where the size field starts, not where the data starts; close() needs that
        // position to overwrite the placeholder zero. Chunks nest, so the positions form a stack,
        // and each open() needs a matching close().
        m_starts.push_back(m_body.size());
        Tests::putLittle32(m_body, 0);
    }
    // `extra` inflates the written size beyond the data (for damaged files).
    void close(uint32_t extra = 0)
    {
        const std::size_t at = m_starts.back();
        m_starts.pop_back();
        std::string size;
        // The size counts the data after the four-byte size field, including the full headers of
        // nested chunks. A chunk holding one int gets size 4, or 5 with `extra` set to 1.
        Tests::putLittle32(size, static_cast<uint32_t>(m_body.size() - at - 4) + extra);
        // Replaces four bytes with four, so the positions still on the stack for enclosing chunks
        // stay valid.
        m_body.replace(at, 4, size);
    }
    void putInt(int32_t value) { Tests::putLittle32(m_body, static_cast<uint32_t>(value)); }
    void putByte(uint8_t value) { m_body += static_cast<char>(value); }
    void putReal(float value)
    {
        uint32_t bits = 0;
        // Copies the bit pattern instead of converting the number: 2.5f is stored as 0x40200000,
        // not as 2.
        std::memcpy(&bits, &value, 4);
        Tests::putLittle32(m_body, bits);
    }
    void putAscii(const std::string& text)
    {
        Tests::putLittle16(m_body, static_cast<uint32_t>(text.size()));
        m_body += text;
    }
    void putUnicode(const std::u16string& text)
    {
        // The length counts UTF-16 units, not bytes, so the five units of the sample's display
        // name take 2 + 10 bytes.
        Tests::putLittle16(m_body, static_cast<uint32_t>(text.size()));
        for (const char16_t unit : text)
            Tests::putLittle16(m_body, unit);
    }
    // The name id fills the upper 24 bits and the value type the low byte. "teamCount" has id 5 in
    // the sample, so with type 1 its key is 5 * 256 + 1 = 1281.
    void putDictionaryKey(const std::string& name, uint8_t type) { Tests::putLittle32(m_body, id(name) << 8 | type); }
    void putCount16(uint32_t count) { Tests::putLittle16(m_body, count); }

    std::string finish() const
    {
        std::string out = "CkMp";
        Tests::putLittle32(out, static_cast<uint32_t>(m_ids.size()));
        // The map yields names alphabetically, not by id, which is why each entry carries its id.
        // The name length is a single byte, so names must stay within 255 characters.
        for (const auto& [name, value] : m_ids) {
            out += static_cast<char>(name.size());
            out += name;
            Tests::putLittle32(out, value);
        }
        return out + m_body;
    }

private:
    std::map<std::string, uint32_t> m_ids;
    std::string m_body;
    std::vector<std::size_t> m_starts;
};

struct Seen {
    std::vector<std::string> chunks; // "label/parent/version/size"
    int outerValue = 0;
    std::string innerText;
    NameKeyDictionary dictionary;
    NameKeyType key = NAMEKEY_INVALID;
    bool innerEndedAtEnd = false;
};

// Called at the start of a parser, so a parent is listed before its sub-chunks. The result is
// constant so that a parser can return it directly.
bool record(DataChunkInfo* info, Seen& seen)
{
    seen.chunks.push_back(std::string(info->label.str()) + "/" + info->parentLabel.str() + "/" +
                          std::to_string(info->version) + "/" + std::to_string(info->dataSize));
    return true;
}

// Reads must follow the order in which sampleFile() wrote the fields, because the data holds no
// field markers outside the dictionary.
bool parseInner(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    Seen& seen = *static_cast<Seen*>(userData);
    record(info, seen);
    EXPECT_EQ(file.currentChunkVersion(), 1);
    seen.innerText = file.readAsciiString().str();
    seen.key = file.readNameKey();
    seen.dictionary = file.readDictionary();
    // True only if the reads above used up the chunk exactly, so a wrong length in one of them
    // shows here.
    seen.innerEndedAtEnd = file.atEndOfChunk();
    return true;
}

bool parseOuter(ChunkFileReader& file, DataChunkInfo* info, void* userData)
{
    Seen& seen = *static_cast<Seen*>(userData);
    record(info, seen);
    seen.outerValue = file.readInt();
    // Descends into the chunks inside Outer, continuing after the int just read. Passing the user
    // data on is what lets parseInner fill the same Seen.
    const bool ok = file.parse(userData);
    EXPECT_EQ(file.currentChunkVersion(), 3); // back in the outer chunk
    return ok;
}

class ChunkFileReaderTest : public ::testing::Test {
protected:
    // The key generator is a global pointer to a fixture member. It has to be set before a test
    // reads names and cleared before the fixture goes away.
    void SetUp() override { TheNameKeyGenerator = &m_keys; }
    void TearDown() override { TheNameKeyGenerator = nullptr; }

    // Outer(v3){ int 42, Inner(v1){...}, Unknown(v9){ 3 bytes } }, Trailer(v2){}.
    static std::string sampleFile()
    {
        ChunkWriter writer;
        writer.open("Outer", 3);
        writer.putInt(42);
        writer.open("Inner", 1);
        writer.putAscii("waypoint");
        // A standalone name key has the same layout as a dictionary key, with zero in the type
        // byte: id 3 is written as 768.
        writer.putInt(static_cast<int32_t>(writer.id("playerName") << 8));
        writer.putCount16(5);
        writer.putDictionaryKey("isHuman", 0);
        writer.putByte(1);
        writer.putDictionaryKey("teamCount", 1);
        writer.putInt(-7);
        writer.putDictionaryKey("height", 2);
        writer.putReal(2.5f);
        writer.putDictionaryKey("mapName", 3);
        writer.putAscii("Wueste");
        writer.putDictionaryKey("displayName", 4);
        writer.putUnicode(u"W\u00fcste");
        writer.close();
        writer.open("Unknown", 9);
        writer.putByte(1);
        writer.putByte(2);
        writer.putByte(3);
        writer.close();
        writer.close();
        writer.open("Trailer", 2);
        writer.close();
        return writer.finish();
    }

    NameKeyGenerator m_keys;
};

TEST_F(ChunkFileReaderTest, ParsesNestedChunksDictionaryAndSkipsUnparsedChunks)
{
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(sampleFile()));
    ChunkFileReader reader(stream);
    ASSERT_TRUE(reader.isChunkFile());
    Seen seen;
    reader.registerParser("Outer", "", parseOuter);
    reader.registerParser("Inner", "Outer", parseInner);
    // If this second registration took effect, its false would stop the parse and fail the
    // assertion below.
    reader.registerParser("Inner", "Outer", [](ChunkFileReader&, DataChunkInfo*, void*) { return false; }); // ignored
    reader.registerParser("Trailer", "", [](ChunkFileReader&, DataChunkInfo* info, void* user) {
        return record(info, *static_cast<Seen*>(user));
    });
    ASSERT_TRUE(reader.parse(&seen));

    // Inner is 10 (text) + 4 (key) + 2 (count) + 5 + 8 + 8 + 12 + 16 (entries) = 65 bytes. Outer
    // is 4 for the int, 10 + 65 for Inner and 10 + 3 for Unknown, giving 92; a chunk header takes
    // 10 bytes. Unknown is absent from the list because no parser is registered for it.
    const std::vector<std::string> expected = {"Outer//3/92", "Inner/Outer/1/65", "Trailer//2/0"};
    EXPECT_EQ(seen.chunks, expected);
    EXPECT_EQ(seen.outerValue, 42);
    EXPECT_EQ(seen.innerText, "waypoint");
    EXPECT_EQ(seen.key, m_keys.nameToKey("playerName"));
    EXPECT_TRUE(seen.innerEndedAtEnd);
    const NameKeyDictionary& d = seen.dictionary;
    EXPECT_EQ(d.getPairCount(), 5);
    EXPECT_TRUE(d.getBool(m_keys.nameToKey("isHuman")));
    EXPECT_EQ(d.getInt(m_keys.nameToKey("teamCount")), -7);
    EXPECT_EQ(d.getReal(m_keys.nameToKey("height")), 2.5f);
    EXPECT_STREQ(d.getAsciiString(m_keys.nameToKey("mapName")).str(), "Wueste");
    EXPECT_EQ(std::u16string(d.getUnicodeString(m_keys.nameToKey("displayName")).str()), u"W\u00fcste");
    EXPECT_TRUE(stream.eof());
}

TEST_F(ChunkFileReaderTest, FalseFromAParserStopsTheParse)
{
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(sampleFile()));
    ChunkFileReader reader(stream);
    int calls = 0;
    reader.registerParser("Outer", "", [](ChunkFileReader&, DataChunkInfo*, void* user) {
        ++*static_cast<int*>(user);
        return false;
    });
    reader.registerParser("Trailer", "", [](ChunkFileReader&, DataChunkInfo*, void* user) {
        ++*static_cast<int*>(user);
        return true;
    });
    EXPECT_FALSE(reader.parse(&calls));
    // Trailer would raise the count to 2, so 1 shows that the parse did not go on to the next
    // chunk.
    EXPECT_EQ(calls, 1);
}

TEST_F(ChunkFileReaderTest, DamagedFilesThrowCorruptFile)
{
    struct Case {
        const char* what;
        std::string bytes;
        DataChunkParser outer;
    };
    ChunkWriter childTooBig;
    childTooBig.open("Outer", 1);
    childTooBig.open("Inner", 1);
    childTooBig.putInt(1);
    childTooBig.close(1); // one byte more than its parent holds
    childTooBig.close();
    ChunkWriter pastFile;
    pastFile.open("Outer", 1);
    // Claims 100 bytes of data although the file ends right after the size field.
    pastFile.close(100);
    ChunkWriter shortRead;
    shortRead.open("Outer", 1);
    shortRead.putByte(1);
    shortRead.close();
    ChunkWriter badType;
    badType.open("Outer", 1);
    badType.putCount16(1);
    // The sample file uses types 0 to 4 for its values; 7 is outside them.
    badType.putDictionaryKey("x", 7);
    badType.close();
    ChunkWriter unknownName;
    unknownName.open("Outer", 1);
    // The table holds just "Outer" with id 1, so id 99 cannot be resolved.
    unknownName.putInt(99 << 8);
    unknownName.close();

    auto descend = [](ChunkFileReader& file, DataChunkInfo*, void*) { return file.parse(); };
    auto readInt = [](ChunkFileReader& file, DataChunkInfo*, void*) { return file.readInt() != 12345; };
    auto readDictionary = [](ChunkFileReader& file, DataChunkInfo*, void*) {
        return file.readDictionary().getPairCount() > 0;
    };
    auto readKey = [](ChunkFileReader& file, DataChunkInfo*, void*) { return file.readNameKey() != 0; };
    const Case cases[] = {
        {"sub-chunk larger than its parent", childTooBig.finish(), descend},
        {"chunk larger than the file", pastFile.finish(), descend},
        {"read past the chunk's end", shortRead.finish(), readInt},
        {"unknown dictionary type", badType.finish(), readDictionary},
        {"name id missing from the table", unknownName.finish(), readKey},
    };
    for (const Case& c : cases) {
        CachedFileInputStream stream;
        ASSERT_TRUE(stream.openBytes(c.bytes));
        ChunkFileReader reader(stream);
        // Inner has no parser here, so its excessive size must be noticed by the parse itself.
        reader.registerParser("Outer", "", c.outer);
        EXPECT_EQ(Tests::thrownErrorCode([&] { reader.parse(); }), ERROR_CORRUPT_FILE) << c.what;
    }
}

TEST_F(ChunkFileReaderTest, NotAChunkFile)
{
    // The explicit lengths keep the zero bytes, which would otherwise end the literals. The inputs
    // are a wrong magic, a table announcing five names but holding none, and a file shorter than
    // the magic. These make parse() return false, while damage inside chunks throws.
    for (const std::string& bytes :
         {std::string("CkMq\0\0\0\0", 8), std::string("CkMp\x05\0\0\0", 8), std::string("Ck")}) {
        CachedFileInputStream stream;
        ASSERT_TRUE(stream.openBytes(bytes));
        ChunkFileReader reader(stream);
        EXPECT_FALSE(reader.isChunkFile());
        EXPECT_FALSE(reader.parse());
    }
}

TEST_F(ChunkFileReaderTest, TaggedCompressedFileUnpacksAndBadTagsAreDamaged)
{
    const std::string plain = sampleFile();
    // compressBound gives the worst-case packed size; compress then stores the real length in
    // packedSize, and the buffer is cut to it.
    std::string packed(compressBound(plain.size()), '\0');
    uLongf packedSize = packed.size();
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(plain.data()),
             plain.size());
    packed.resize(packedSize);
    // Puts a four-byte tag, whose last byte is zero, and the declared unpacked size before the
    // zlib stream.
    auto tagged = [&](uint32_t size, const std::string& stream) {
        std::string out("ZL5\0", 4);
        Tests::putLittle32(out, size);
        return out + stream;
    };

    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(tagged(static_cast<uint32_t>(plain.size()), packed)));
    EXPECT_EQ(std::string(stream.data(), stream.size()), plain);
    ChunkFileReader reader(stream);
    EXPECT_TRUE(reader.isChunkFile());

    std::string broken = packed;
    broken[broken.size() / 2] ^= 0x55;
    // The declared size must match exactly: one byte too few or too many is refused, as are a size
    // near 2 GiB and a stream with one altered byte.
    for (const std::string& bad : {tagged(static_cast<uint32_t>(plain.size()) - 1, packed),
                                   tagged(static_cast<uint32_t>(plain.size()) + 1, packed), tagged(0x7FFFFFF0u, packed),
                                   tagged(static_cast<uint32_t>(plain.size()), broken)}) {
        CachedFileInputStream damaged;
        EXPECT_EQ(Tests::thrownErrorCode([&] { damaged.openBytes(bad); }), ERROR_CORRUPT_FILE)
            << "damaged tagged data was accepted";
    }
    // A size above the cap is refused before anything is inflated, however well the data packs.
    CachedFileInputStream huge;
    // The cap is 67108864 bytes, and this declares one more. The 102400 bytes of padding keep the
    // declared size to roughly 650 times the packed data, a ratio deflate can reach, so the
    // refusal rests on the cap, as the log text confirms.
    EXPECT_EQ(Tests::thrownErrorCode([&] {
                  huge.openBytes(tagged(uint32_t(MaxUnpackedStreamBytes) + 1, packed + std::string(100 << 10, 'x')));
              }),
              ERROR_CORRUPT_FILE);
    EXPECT_NE(theEngineLog().recentLines().back().find("unpacks to 67108865 bytes, more than 64 MiB"),
              std::string::npos)
        << theEngineLog().recentLines().back();
    // A reader that knows its format's magic refuses other data before inflating the rest.
    ASSERT_TRUE(stream.openBytes(tagged(static_cast<uint32_t>(plain.size()), packed), "CkMp"));
    // The magic is compared with the unpacked content, which starts with "CkMp", not with the
    // compression tag in front of it.
    EXPECT_EQ(
        Tests::thrownErrorCode([&] { stream.openBytes(tagged(static_cast<uint32_t>(plain.size()), packed), "CkMz"); }),
        ERROR_CORRUPT_FILE);
    EXPECT_NE(theEngineLog().recentLines().back().find("does not begin with its format's magic"), std::string::npos);

    // Untagged data stays as it is; empty data opens nothing.
    ASSERT_TRUE(stream.openBytes(std::string("ZL0\0abcd", 8)));
    EXPECT_EQ(stream.size(), 8u);
    EXPECT_FALSE(stream.openBytes(""));
}

} // namespace
