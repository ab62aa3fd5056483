// Seeds of the definition fuzzers that pick vocabulary lines by byte (armor, weapons, locomotors,
// object creation lists, sciences, ranks and special powers), of the game-setup text and of the two
// renderer cache files. Each definition seed spells a few whole blocks: bytes below the fuzzer's
// number threshold pick a line as it stands, the ones above it add a small number to theirs.

#include "Renderer/Gpu/Fnv1a.h"
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

namespace fs = std::filesystem;

void write(const fs::path& root, const char* target, const char* name, const std::string& bytes)
{
    fs::create_directories(root / target);
    std::ofstream(root / target / name, std::ios::binary) << bytes;
}

std::string picks(std::initializer_list<int> lines)
{
    std::string out;
    for (const int line : lines)
        out += static_cast<char>(line);
    return out;
}

void definitionLineSeeds(const fs::path& root)
{
    // Armor: Plate with four coefficients, Skin with a default only.
    write(root, "ArmorDefinitionFuzzer", "armor", picks({0, 5, 6, 9, 4, 1, 10, 4}));
    // Damage effects: Sparks with every kind of field, Smoke with a bad number.
    write(root, "ArmorDefinitionFuzzer", "damage-fx", picks({2, 12, 14, 15, 16, 18, 20, 21, 4, 3, 13, 4}));
    // Weather: a full block with snow on, then a second block (an override in override loading).
    write(root, "WeatherBlockFuzzer", "snow", picks({0, 2, 4, 6, 8, 12, 13, 17, 19, 1, 0, 3, 1}));
    // Weather: refused values, each ending the load.
    write(root, "WeatherBlockFuzzer", "refused", picks({0, 14, 16, 18, 1}));
    // Weapons: Gun with clip, delays, scatter, bonuses and pre-attack; Cannon with the basics.
    write(root, "WeaponDefinitionFuzzer", "gun",
          picks({0, 4, 5, 7, 9, 10, 16, 18, 20, 21, 24, 26, 28, 30, 32, 33, 34, 3}));
    write(root, "WeaponDefinitionFuzzer", "cannon-and-history", picks({1, 4, 5, 35, 36, 37, 3, 0, 4, 3}));
    // Locomotors: a tracked walker and a winged flier.
    write(root, "LocomotorDefinitionFuzzer", "walk", picks({0, 4, 7, 11, 12, 15, 20, 22, 25, 34, 3}));
    write(root, "LocomotorDefinitionFuzzer", "fly", picks({1, 5, 7, 13, 14, 19, 23, 26, 27, 28, 3}));
    // Creation lists: objects, debris and a force in one list; a delivered payload in another.
    write(root, "ObjectCreationListFuzzer", "boom",
          picks({0, 4, 16, 19, 22, 32, 36, 38, 3, 5, 18, 19, 29, 31, 34, 35, 3, 6, 3, 3}));
    write(root, "ObjectCreationListFuzzer", "drop",
          picks({1, 7, 41, 42, 44, 48, 53, 54, 11, 12, 13, 14, 15, 3, 3, 8, 52, 3, 9, 51, 3, 3}));
    // Sciences with costs and prerequisites, a rank (201: "Rank 1"), a special power. Bytes 212 and
    // 215 give the cost and the skill points their numbers.
    write(root, "ProgressionDefinitionsFuzzer", "science-rank-power",
          picks({0, 212, 15, 16, 9, 1, 10, 212, 9, 201, 215, 18, 9, 7, 20, 23, 24, 26, 27, 9}));
}

void gameSetupSeeds(const fs::path& root)
{
    write(root, "GameSetupTextFuzzer", "one-human",
          "US=1;M=07maps/foo;MC=1A2B;MS=512;SD=42;C=100;SR=0;SC=10000;O=N;"
          "S=HPlayer,A000005,8088,TT,2,-1,-1,-1,1:X:X:X:X:X:X:X:;");
    write(root, "GameSetupTextFuzzer", "empty-slots",
          "US=1;M=00Maps/Foo;MC=0;MS=0;SD=0;C=250;SR=0;SC=0;O=N;S=X:X:X:X:X:X:X:X:;");
}

// The cache files spelled out as their writers lay them out: little-endian fields, the payload's
// 64-bit FNV-1a hash in the header.
void cacheFileSeeds(const fs::path& root)
{
    const std::string driverData = "driver pipeline cache bytes";
    std::string pipeline;
    Tests::putLittle32(pipeline, 0x4350564F); // "OVPC"
    Tests::putLittle32(pipeline, 1);          // version
    Tests::putLittle32(pipeline, 0x10005);    // vendor, as the fuzzer's device
    Tests::putLittle32(pipeline, 0);          // device
    pipeline.append(16, '\0');                // cache UUID
    Tests::putLittle32(pipeline, 1);          // driver version
    Tests::putLittle32(pipeline, 0);
    const uint64_t pipelineHash = Fnv1a64(driverData.data(), driverData.size());
    Tests::putLittle32(pipeline, static_cast<uint32_t>(driverData.size()));
    Tests::putLittle32(pipeline, 0);
    Tests::putLittle32(pipeline, static_cast<uint32_t>(pipelineHash));
    Tests::putLittle32(pipeline, static_cast<uint32_t>(pipelineHash >> 32));
    write(root, "PipelineCacheFileFuzzer", "one-device", pipeline + driverData);

    const std::string code = "compiled shader code";
    const uint64_t key = 0x0123456789abcdefull; // the fuzzer's key
    const uint64_t codeHash = Fnv1a64(code.data(), code.size());
    std::string shader = "KSC2";
    Tests::putLittle32(shader, static_cast<uint32_t>(code.size()));
    Tests::putLittle32(shader, static_cast<uint32_t>(key));
    Tests::putLittle32(shader, static_cast<uint32_t>(key >> 32));
    Tests::putLittle32(shader, static_cast<uint32_t>(codeHash));
    Tests::putLittle32(shader, static_cast<uint32_t>(codeHash >> 32));
    write(root, "ShaderCacheFileFuzzer", "matching-key", shader + code);
}

} // namespace

void writeLogicAndCacheSeeds(const fs::path& root)
{
    definitionLineSeeds(root);
    gameSetupSeeds(root);
    cacheFileSeeds(root);
}
