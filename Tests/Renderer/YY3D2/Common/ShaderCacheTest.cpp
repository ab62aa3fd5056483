// The compiled-shader cache on the CPU fake back end: keys, the file format and what refuses a file,
// hits, the failure summary, the clean-up by age and size, and shader sources.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Os/NativeFiles.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/ShaderCompilerFixture.h"

namespace {

namespace fs = std::filesystem;

// Every use passes sizeof SOURCE - 1, so the terminating zero is neither compiled nor part of the
// key.
constexpr char SOURCE[] = "float4 main() : SV_Target { return 1; }";

// Returns an empty string when the file can't be opened, so a missing file shows up as a failed
// comparison rather than an error here.
std::string Read_File(const std::string& path)
{
    // Binary mode keeps each byte as stored; the tests compare whole cache files and their sizes.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write_File(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be aged or read straight afterwards. Truncating drops a longer earlier content.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets the last-write time of a file to `age` (FILETIME units) before `now`.
void Set_Age(const std::string& path, uint64_t now, uint64_t age)
{
    // The arithmetic is unsigned and wraps, so an age of 0 - 5 * DAY gives a time five days after
    // `now`.
    const uint64_t unix100ns = now - age - Os::FileTimeUnixEpoch;
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // last-write time. 10000000 units make a second, and each remaining unit is 100 nanoseconds.
    const timespec times[2] = {
        {0, UTIME_OMIT}, {static_cast<time_t>(unix100ns / 10000000), static_cast<long>(unix100ns % 10000000) * 100}};
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// 3600 seconds of 10000000 units each, the 100-nanosecond scale that Os::currentFileTime and
// Set_Age share.
constexpr uint64_t HOUR = 36000000000ull;
constexpr uint64_t DAY = 24 * HOUR;

// Compile, Key and Cache_File belong together: with the same defines and the default target they
// describe the same shader, so Cache_File(Key()) is the file that Compile() reads or writes. Key()
// also depends on the current state of Gpu(), so it has to be asked again after the compiler
// version or the binary kind changes.
class ShaderCacheTest : public ShaderCompilerTest {
protected:
    // Compiles SOURCE for ps_4_0; the code, or "" on failure.
    static std::string Compile(const char* name = "test.ps.hlsl", const GPU_SHADER_MACRO* defines = nullptr,
                               HRESULT* result = nullptr)
    {
        GpuBlob* code = nullptr;
        const HRESULT hr = Compile_Cached_Shader(SOURCE, sizeof SOURCE - 1, name, defines, "ps_4_0", &code);
        if (result != nullptr)
            *result = hr;
        if (code == nullptr)
            return {};
        // Copied with its size, since compiled code may contain zero bytes, and copied before the
        // blob is released below.
        std::string bytes(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize());
        code->Release();
        return bytes;
    }
    static uint64_t Key(const GPU_SHADER_MACRO* defines = nullptr, const char* target = "ps_4_0")
    {
        return Shader_Cache_Key(SOURCE, sizeof SOURCE - 1, "test.ps.hlsl", defines, target);
    }
    std::string Cache_Folder() const { return folder.path("SkvValdors/ShaderCache"); }
    std::string Cache_File(uint64_t key) const
    {
        char name[24];
        // 16 hexadecimal digits, ".cso" and the terminator take 21 of the 24 bytes. The leading
        // zeros matter: the tests look up files by this exact name.
        std::snprintf(name, sizeof name, "%016llx.cso", static_cast<unsigned long long>(key));
        return Cache_Folder() + "/" + name;
    }
};

TEST_F(ShaderCacheTest, AHitSkipsTheCompileAndRenewsTheFile)
{
    ASSERT_TRUE(Start_With_Compiler());
    const std::string code = Compile();
    ASSERT_FALSE(code.empty());
    const std::string path = Cache_File(Key());
    const std::string file = Read_File(path);
    ASSERT_EQ(file.size(), SHADER_CACHE_HEADER_BYTES + code.size());
    EXPECT_EQ(file.substr(0, 4), "KSC2");
    EXPECT_EQ(file.substr(SHADER_CACHE_HEADER_BYTES), code);

    const uint64_t now = Os::currentFileTime();
    // The file is made ten days old first. Without that the check for a renewed time would pass
    // even if the hit left the file alone.
    Set_Age(path, now, 10 * DAY);
    EXPECT_EQ(Compile(), code);
    EXPECT_EQ(Gpu().compileCount, 1u);
    EXPECT_GT(*Os::lastWriteFileTime(path), now - DAY) << "a hit renews the last-write time";
    // No temporary file may be left behind once a shader has been stored.
    EXPECT_TRUE(Os::listFolderFiles(Cache_Folder(), "*.tmp").empty());

    // Another compiler version (a new front end, or new layout passes of the compiler library) misses
    // and writes a file of its own; the old one is left to age out.
    ++Gpu().compilerVersion;
    EXPECT_EQ(Compile(), code);
    EXPECT_EQ(Gpu().compileCount, 2u);
    // Key() is computed anew here with the raised version, while `path` still holds the name from
    // before.
    EXPECT_NE(Cache_File(Key()), path);
    EXPECT_EQ(Os::listFolderFiles(Cache_Folder(), "*.cso").size(), 2u);
}

TEST_F(ShaderCacheTest, ForeignShortOrDamagedFilesAreNotUsedAndAreReplaced)
{
    ASSERT_TRUE(Start_With_Compiler());
    const std::string code = Compile();
    const std::string path = Cache_File(Key());
    const std::string good = Read_File(path);
    // Overwrites bytes in a copy of the good file without changing its length, so a case differs
    // from a valid file only in the field it names.
    auto with = [&](size_t offset, std::string bytes) {
        std::string file = good;
        file.replace(offset, bytes.size(), bytes);
        return file;
    };
    // The strings with zero bytes need their explicit lengths, or they would end at the first
    // zero. The length field is little-endian: 00 00 00 01 reads as 16777216, one above the
    // largest accepted value. The last case takes good[27] as the byte at
    // SHADER_CACHE_HEADER_BYTES + 3, which holds for a header of 24 bytes; the two have to change
    // together.
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"key field differs from the name", with(8, std::string("\x01", 1))},
        {"length 0", with(4, std::string("\0\0\0\0", 4))},
        {"length above 16777215", with(4, std::string("\0\0\0\x01", 4))},
        {"short body", good.substr(0, good.size() - 1)},
        {"short header", good.substr(0, 20)},
        {"older format", with(0, "KSC1")},
        {"bit-flipped code under a good header", with(SHADER_CACHE_HEADER_BYTES + 3, std::string(1, good[27] ^ 0x10))},
    };
    uint32_t compiles = Gpu().compileCount;
    // Each round overwrites the whole file, so no case depends on the one before. A refused file
    // costs exactly one compile, and the result must match the first file byte for byte.
    for (const Case& c : cases) {
        Write_File(path, c.file);
        EXPECT_EQ(Compile(), code) << c.what;
        EXPECT_EQ(Gpu().compileCount, ++compiles) << c.what << ": compiled again";
        EXPECT_EQ(Read_File(path), good) << c.what << ": replaced";
    }
}

TEST_F(ShaderCacheTest, KeysFollowThePreprocessedTextTargetAndBackEnd)
{
    ASSERT_TRUE(Start_With_Compiler());
    // A macro list has no count; the entry with a null name ends it.
    const GPU_SHADER_MACRO lit[] = {{"LIT", "1"}, {nullptr, nullptr}};
    Gpu().compilerVersion = 47;
    const uint64_t dxbc = Key();
    // The source name is not part of the key: the same text under another name shares one cache
    // file.
    EXPECT_EQ(Shader_Cache_Key(SOURCE, sizeof SOURCE - 1, "other name.hlsl", nullptr, "ps_4_0"), dxbc);
    // SOURCE never mentions LIT, yet defining it must still lead to a different key.
    EXPECT_NE(Key(lit), dxbc);
    EXPECT_NE(Key(nullptr, "vs_4_0"), dxbc);
    Gpu().shaderBinaryKind = "spirv";
    EXPECT_NE(Key(), dxbc);
    // The kind is put back before the version changes, so the last comparison shows the effect of
    // the version and not of the kind.
    Gpu().shaderBinaryKind = "dxbc";
    Gpu().compilerVersion = 48;
    EXPECT_NE(Key(), dxbc);
}

TEST_F(ShaderCacheTest, FailuresAreCountedAndListedOnceBelowTheLimit)
{
    ASSERT_TRUE(Start_With_Compiler());
    // Starts as "x" so that an empty result proves the function wrote to the buffer.
    char text[1024] = "x";
    Get_Shader_Error_Text(text, sizeof text);
    EXPECT_STREQ(text, "");

    Gpu().compileFailure = E_FAIL;
    HRESULT result = 0;
    GpuBlob* code = nullptr;
    // The same shader fails twice: the total goes to 2, but the name is listed once.
    for (int i = 0; i < 2; ++i) {
        result = Compile_Cached_Shader(SOURCE, sizeof SOURCE - 1, "ffp.vs.hlsl", nullptr, "vs_4_0", &code);
        EXPECT_EQ(result, E_FAIL);
        EXPECT_EQ(code, nullptr);
    }
    Get_Shader_Error_Text(text, sizeof text);
    EXPECT_STREQ(text, "SHADERFEHLER 2 ffp.vs.hlsl(vs_4_0)");
    EXPECT_TRUE(Os::listFolderFiles(Cache_Folder(), "*.cso").empty()) << "failures write nothing";

    // 15 more entries of 40 characters: 600 characters of failures.
    for (int i = 0; i < 15; ++i) {
        // The changing letter makes each name distinct, so each one gets an entry of its own.
        const std::string name = std::string(30, 'a' + i) + ".hlsl"; // " " + 35 + "(ps_4_0)" = 44
        Compile(name.c_str());
    }
    Get_Shader_Error_Text(text, sizeof text);
    const std::string summary = text;
    // rfind with position 0 only matches at the start, so this checks the prefix. The total is 2 +
    // 15 = 17 and counts failures whose names no longer fit in the list.
    EXPECT_EQ(summary.rfind("SHADERFEHLER 17 ffp.vs.hlsl(vs_4_0) aaaa", 0), 0u) << summary;
    // Length of the entries alone. The first takes 20 characters and each further one 44, so the
    // list grows 20, 64, 108 and would reach 680 with all 15; the limit must stop it earlier,
    // which is why the last name is absent.
    const size_t list = summary.size() - std::string("SHADERFEHLER 17").size();
    EXPECT_LT(list, SHADER_ERROR_LIST_LIMIT);
    EXPECT_GE(list + 44, SHADER_ERROR_LIST_LIMIT) << "entries are added while they fit";
    EXPECT_EQ(summary.find(std::string(30, 'a' + 14)), std::string::npos);

    // Seven characters and the terminator: a short buffer cuts the text and still ends it.
    char small[8];
    Get_Shader_Error_Text(small, sizeof small);
    EXPECT_STREQ(small, "SHADERF");
}

TEST_F(ShaderCacheTest, PruneRemovesOldFilesThenTheLeastRecentlyUsedAboveTheLimit)
{
    const std::string cache = folder.makeFolder("cache");
    const uint64_t now = Os::currentFileTime();
    // The ages lie on either side of each threshold: one day for temporary files, 30 days for
    // compiled ones. Extensions match in any case, other files stay however old they are, and a
    // time in the future must not wrap into a huge age.
    struct Case {
        const char* name;
        uint64_t age;
        bool stays;
    } cases[] = {
        {"a.tmp", 23 * HOUR, true},   {"b.TMP", 25 * HOUR, false}, {"c.cso", 29 * DAY, true},
        {"d.CSO", 31 * DAY, false},   {"e.txt", 400 * DAY, true},  {"f.cso", 0, true},
        {"g.cso", 0 - 5 * DAY, true}, // written in the future
    };
    for (const Case& c : cases) {
        Write_File(cache + "/" + c.name, "x");
        Set_Age(cache + "/" + c.name, now, c.age);
    }
    Prune_Shader_Cache(cache, now);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(cache + "/" + c.name), c.stays) << c.name;

    // 20 files of 1 MiB, file i written i hours ago: the four oldest go.
    const std::string full = folder.makeFolder("full");
    // The ages run from 1 to 20 hours, far below the age limit for .cso files, so only the size
    // limit can remove any. 16 files of 1 MiB remain, and those with i from 16 to 19 are the
    // oldest.
    for (int i = 0; i < 20; ++i) {
        const std::string path = full + "/" + std::to_string(100 + i) + ".cso";
        Write_File(path, std::string(1 << 20, 'c'));
        Set_Age(path, now, static_cast<uint64_t>(i + 1) * HOUR);
    }
    Prune_Shader_Cache(full, now);
    uint64_t total = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string path = full + "/" + std::to_string(100 + i) + ".cso";
        EXPECT_EQ(fs::exists(path), i < 16) << path;
        if (fs::exists(path))
            total += fs::file_size(path);
    }
    EXPECT_LE(total, SHADER_CACHE_SIZE_LIMIT);
}

TEST_F(ShaderCacheTest, WithoutADeviceNothingIsReadAndTheCompileFails)
{
    // A non-null start value shows that the failing call clears the pointer itself.
    GpuBlob* code = reinterpret_cast<GpuBlob*>(1);
    EXPECT_EQ(Shader_Cache_Key(SOURCE, sizeof SOURCE - 1, "a.hlsl", nullptr, "ps_4_0"), 0u);
    EXPECT_EQ(Compile_Cached_Shader(SOURCE, sizeof SOURCE - 1, "a.hlsl", nullptr, "ps_4_0", &code), E_FAIL);
    EXPECT_EQ(code, nullptr);
    EXPECT_FALSE(fs::exists(folder.path("SkvValdors"))) << "the cache folder is not even looked up";
}

TEST_F(ShaderCacheTest, WithoutAUsableFolderCompilesStillWork)
{
    // Has to be in place before the first compile: a plain file of this name keeps the cache
    // folder from being created below it.
    Write_File(folder.path("SkvValdors"), "a file where the folder belongs");
    ASSERT_TRUE(Start_With_Compiler());
    EXPECT_FALSE(Compile().empty());
    EXPECT_FALSE(Compile().empty());
    // Nothing could be stored, so the second call compiles again instead of finding a hit.
    EXPECT_EQ(Gpu().compileCount, 2u);
}

TEST_F(ShaderCacheTest, SourcesAndIncludesComeFromTheShaderFolder)
{
    Tests::MemoryFileFactoryClass files;
    files.Add("shaders\\sm4\\common.hlsl", "float4 tint;");
    files.Add("shaders\\sm4\\empty.hlsl", "");
    uint32_t length = 99;
    std::unique_ptr<char[]> text = Load_Shader_Source("common.hlsl", &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(length, 12u);
    // The text ends with a zero that the reported length of 12 does not count.
    EXPECT_STREQ(text.get(), "float4 tint;");
    // An empty file counts as missing. The name is relative to the shader folder, so a name that
    // already includes the folder is not found either. `length` still holds 12 at the first miss,
    // which shows that a failure resets it.
    for (const char* missing : {"empty.hlsl", "absent.hlsl", "shaders\\sm4\\common.hlsl"}) {
        EXPECT_EQ(Load_Shader_Source(missing, &length), nullptr) << missing;
        EXPECT_EQ(length, 0u);
    }

    RenderShaderInclude include;
    const void* data = nullptr;
    uint32_t bytes = 0;
    ASSERT_EQ(include.Open("common.hlsl", &data, &bytes), 0);
    // Built from pointer and byte count, before Close gives the data back.
    EXPECT_EQ(std::string(static_cast<const char*>(data), bytes), "float4 tint;");
    include.Close(data);
    // `data` still holds the closed pointer here, so the null below shows that a failed Open
    // clears it.
    EXPECT_EQ(include.Open("absent.hlsl", &data, &bytes), E_FAIL);
    EXPECT_EQ(data, nullptr);
}

} // namespace
