// SPIR-V reflection, rewriting and input-location linking on modules built word by word.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Renderer/Gpu/Vulkan/VulkanSpirv.h"
#include "Tests/Renderer/Gpu/HlslCompiler/SpirvModuleBuilder.h"

namespace {

using vkdev::ReflectSpirv;
using vkdev::SpirvReflection;

// Gives each variable its own id, location and semantic index, so the number of variables is the
// one thing that can make the module fail.
SpirvModuleBuilder Many_Interface_Variables(uint32_t storage, uint32_t count)
{
    SpirvModuleBuilder module;
    for (uint32_t i = 0; i < count; ++i)
        module.Interface(100 + i, storage, i, "TEXCOORD" + std::to_string(i));
    return module;
}

// ReflectSpirv must refuse each case, leave the words untouched and still reset the reflection.
TEST(SpirvReflect, RejectsModulesThatAreMalformedOrOutsideTheLayout)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
    };
    std::vector<uint32_t> truncated = SpirvModuleBuilder().Variable(5, SPV_INPUT).words;
    truncated.pop_back(); // the variable's last word is missing: it runs past the end
    std::vector<uint32_t> zeroCount = SpirvModuleBuilder().Variable(5, SPV_INPUT).words;
    zeroCount.push_back(0x00000000); // an instruction word with a word count of 0
    std::vector<uint32_t> badMagic = SpirvModuleBuilder().words;
    badMagic[0] = 0x03022307; // the magic of the other byte order

    const Case cases[] = {
        {"four words", {0x07230203, 0x00010600, 0, 1}},
        {"bad magic", badMagic},
        {"instruction past the end", truncated},
        {"word count 0", zeroCount},
        {"a resource in set 1", SpirvModuleBuilder().Resource(7, SPV_UNIFORM, 1, 0).words},
        {"a sampler at binding 48", SpirvModuleBuilder().Resource(7, SPV_UNIFORM_CONSTANT, 0, 48).words},
        {"a constant buffer at binding 14", SpirvModuleBuilder().Resource(7, SPV_UNIFORM, 0, 14).words},
        {"33 outputs", Many_Interface_Variables(SPV_OUTPUT, 33).words},
        {"33 inputs", Many_Interface_Variables(SPV_INPUT, 33).words},
    };
    for (const Case& c : cases) {
        // ReflectSpirv rewrites the vector it is given, so it works on a copy and c.words stays as
        // the reference.
        std::vector<uint32_t> words = c.words;
        SpirvReflection reflection;
        // Starts at a stale value, so the check for 0 below proves that a refused call clears the
        // count.
        reflection.inputCount = 99;
        EXPECT_FALSE(ReflectSpirv(words, 1, &reflection)) << c.what;
        EXPECT_EQ(words, c.words) << c.what << ": a rejected module stays as it was";
        EXPECT_EQ(reflection.inputCount, 0u) << c.what;
    }
    // The accepted side of the limit: 32 outputs pass where 33 were refused above.
    std::vector<uint32_t> full = Many_Interface_Variables(SPV_OUTPUT, 32).words;
    SpirvReflection reflection;
    EXPECT_TRUE(ReflectSpirv(full, 0, &reflection));
    EXPECT_EQ(reflection.outputCount, 32u);
}

// A mask bit is the binding less the start of its range, which is 0 for constant buffers, 16 for
// textures and 32 for samplers. Binding 31 is therefore texture bit 15, and binding 47 sampler bit
// 15. Both ends of each range are probed, and variables 16 and 17 must add no bit.
TEST(SpirvReflect, ResourceMasksFollowTheBindingRanges)
{
    SpirvModuleBuilder module;
    module
        .Resource(10, SPV_UNIFORM, 0, 0)           // b0
        .Resource(11, SPV_UNIFORM, 0, 13)          // b13
        .Resource(12, SPV_UNIFORM_CONSTANT, 0, 16) // t0
        .Resource(13, SPV_UNIFORM_CONSTANT, 0, 31) // t15
        .Resource(14, SPV_UNIFORM_CONSTANT, 0, 32) // s0
        .Resource(15, SPV_UNIFORM_CONSTANT, 0, 47) // s15
        .Variable(16, SPV_UNIFORM_CONSTANT)        // no binding: not a resource of the layout
        .Variable(17, 7)
        .Decorate(17, SPV_BINDING, 60); // function storage is not a resource
    SpirvReflection reflection;
    ASSERT_TRUE(ReflectSpirv(module.words, 1, &reflection));
    EXPECT_EQ(reflection.constantBufferMask, (1u << 0) | (1u << 13));
    EXPECT_EQ(reflection.textureMask, (1u << 0) | (1u << 15));
    EXPECT_EQ(reflection.samplerMask, (1u << 0) | (1u << 15));
}

// Covers how an entry is filled: the semantic is uppercased, its trailing digits become the index,
// and a location of -1 means that there is none to use.
TEST(SpirvReflect, InterfaceEntriesCarrySemanticNameIndexAndLocation)
{
    SpirvModuleBuilder module;
    module.Interface(20, SPV_INPUT, 3, "TEXCOORD12")
        .Variable(21, SPV_INPUT)
        .Built_In(21)
        .Decorate(21, SPV_LOCATION, 5)
        .Semantic(21, "SV_Position")
        .Variable(22, SPV_INPUT)
        .Semantic(22, "color1") // no Location decoration
        .Interface(23, SPV_OUTPUT, 0, "SV_Target")
        .Variable(24, SPV_OUTPUT)
        .Decorate(24, SPV_LOCATION, 1)
        .Op(5632, {24, 5635, 0x41414141, 0x41414141}); // semantic without a NUL inside the instruction
    SpirvReflection reflection;
    ASSERT_TRUE(ReflectSpirv(module.words, 1, &reflection));
    ASSERT_EQ(reflection.inputCount, 3u);
    ASSERT_EQ(reflection.outputCount, 2u);

    struct Expected {
        // Refers into the reflection, which has to outlive the table.
        const vkdev::SpirvInterfaceEntry& entry;
        const char* name;
        uint32_t index;
        int32_t location;
        uint32_t id;
    };
    // Input 21 expects -1 although it has Location 5, because the built-in decoration wins. Output
    // 24 keeps its entry and location, but its unterminated semantic gives an empty name.
    const Expected expected[] = {
        {reflection.inputs[0], "TEXCOORD", 12, 3, 20}, {reflection.inputs[1], "SV_POSITION", 0, -1, 21},
        {reflection.inputs[2], "COLOR", 1, -1, 22},    {reflection.outputs[0], "SV_TARGET", 0, 0, 23},
        {reflection.outputs[1], "", 0, 1, 24},
    };
    for (const Expected& e : expected) {
        EXPECT_STREQ(e.entry.semanticName, e.name) << e.id;
        EXPECT_EQ(e.entry.semanticIndex, e.index) << e.id;
        EXPECT_EQ(e.entry.location, e.location) << e.id;
        EXPECT_EQ(e.entry.variableId, e.id);
    }
}

// Only the digits at the very end form the index, so "A1b2" splits into "A1B" and 2. The capacity
// counts the NUL: with 4, "TEXCOORD7" is cut to "TEX", yet the index 7 is still read from the full
// name.
TEST(SpirvReflect, SplitSemanticTakesTrailingDigitsAndCutsTheName)
{
    struct Case {
        const char* name;
        size_t capacity;
        const char* prefix;
        uint32_t index;
    };
    const Case cases[] = {
        {"TEXCOORD12", 32, "TEXCOORD", 12},
        {"sv_target", 32, "SV_TARGET", 0},
        {"A1b2", 32, "A1B", 2},
        {"TEXCOORD7", 4, "TEX", 7},
        {"", 32, "", 0},
        {"123", 32, "", 123},
    };
    for (const Case& c : cases) {
        char out[32];
        // With no zero bytes in the buffer beforehand, the string comparison depends on
        // SplitSemantic writing its own terminator.
        std::memset(out, 'x', sizeof(out));
        // Differs from every expected index, so the cases that expect 0 show that it was written.
        uint32_t index = 99;
        vkdev::SplitSemantic(c.name, out, c.capacity, &index);
        EXPECT_STREQ(out, c.prefix) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

// The instructions of a module after the header, for searching.
struct Instruction {
    uint32_t opcode;
    std::vector<uint32_t> operands;
};
// Splits a module into opcode and operands. It expects well-formed words: a word count of 0 would
// keep the loop on the same instruction.
std::vector<Instruction> Instructions(const std::vector<uint32_t>& words)
{
    std::vector<Instruction> list;
    for (size_t at = 5; at < words.size(); at += words[at] >> 16) {
        const auto first = words.begin() + static_cast<std::ptrdiff_t>(at);
        list.push_back({words[at] & 0xFFFF, std::vector<uint32_t>(first + 1, first + (words[at] >> 16))});
    }
    return list;
}

// Passing stage index 3 should turn both set decorations from 0 into 3. The strings and
// decorations that serve only HLSL reflection go, while an unrelated extension stays.
TEST(SpirvReflect, RewriteDropsTheHlslExtensionsAndPutsResourcesIntoTheStageSet)
{
    SpirvModuleBuilder module;
    module.Extension("SPV_GOOGLE_hlsl_functionality1")
        .Extension("SPV_GOOGLE_user_type")
        .Extension("SPV_GOOGLE_decorate_string")
        .Extension("SPV_KHR_non_semantic_info")
        .Resource(10, SPV_UNIFORM, 0, 2)
        .Resource(11, SPV_UNIFORM_CONSTANT, 0, 20)
        .Decorate_String(11, 5636, "texture2d:<float4>") // user type
        .Member_Semantic(30, 0, "POSITION")
        .Counter_Buffer(10, 11)
        .Interface(12, SPV_INPUT, 0, "COLOR0");
    // Copied first, because the call below rewrites module.words in place.
    const uint32_t header[5] = {module.words[0], module.words[1], module.words[2], module.words[3], module.words[4]};
    SpirvReflection reflection;
    ASSERT_TRUE(ReflectSpirv(module.words, 3, &reflection));

    EXPECT_TRUE(std::equal(header, header + 5, module.words.begin()));
    int extensions = 0;
    int sets = 0;
    for (const Instruction& i : Instructions(module.words)) {
        if (i.opcode == 10) {
            ++extensions;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(i.operands.data())), "SPV_KHR_non_semantic_info");
        }
        EXPECT_NE(i.opcode, 5632u) << "semantic and user-type strings are removed";
        EXPECT_NE(i.opcode, 5633u);
        EXPECT_NE(i.opcode, 332u) << "counter-buffer decorations are removed";
        if (i.opcode == 71 && i.operands[1] == SPV_DESCRIPTOR_SET) {
            ++sets;
            EXPECT_EQ(i.operands[2], 3u) << "the set is the stage index";
        }
    }
    // The checks inside the loop would also pass if the instructions had vanished altogether.
    // These counts demand that one of the four extensions is left and that both resources still
    // have a set.
    EXPECT_EQ(extensions, 1);
    EXPECT_EQ(sets, 2);
    // What the reader extracted came from the module before the rewrite.
    EXPECT_STREQ(reflection.inputs[0].semanticName, "COLOR");
    EXPECT_EQ(reflection.constantBufferMask, 1u << 2);
    // Binding 20 is texture slot 20 - 16 = 4.
    EXPECT_EQ(reflection.textureMask, 1u << 4);
}

// Reads the Location decoration of one variable, or -1 if it has none, which no real location can
// equal.
int32_t Location_Of(const std::vector<uint32_t>& words, uint32_t id)
{
    for (const Instruction& i : Instructions(words))
        if (i.opcode == 71 && i.operands[0] == id && i.operands[1] == SPV_LOCATION)
            return static_cast<int32_t>(i.operands[2]);
    return -1;
}

// An input moves to the location at which the previous stage writes the same semantic name and
// index. FOG, for example, goes from 0 to 2 because the vertex module writes it at 2.
TEST(SpirvReflect, InputLocationsFollowThePreviousStageBySemantic)
{
    SpirvModuleBuilder vertex;
    vertex.Interface(1, SPV_OUTPUT, 0, "TEXCOORD0")
        .Interface(2, SPV_OUTPUT, 1, "COLOR0")
        .Interface(3, SPV_OUTPUT, 2, "FOG")
        .Interface(4, SPV_OUTPUT, 3, "COLOR1");
    SpirvModuleBuilder pixel;
    pixel.Interface(11, SPV_INPUT, 0, "FOG")
        .Interface(12, SPV_INPUT, 1, "TEXCOORD0")
        .Interface(13, SPV_INPUT, 2, "COLOR0")
        .Interface(14, SPV_INPUT, 4, "NORMAL0") // no such output: stays
        .Interface(15, SPV_INPUT, 3, "COLOR1"); // same location already
    SpirvReflection vertexReflection;
    SpirvReflection pixelReflection;
    ASSERT_TRUE(ReflectSpirv(vertex.words, 0, &vertexReflection));
    ASSERT_TRUE(ReflectSpirv(pixel.words, 1, &pixelReflection));

    // The patch goes into a copy, leaving the pixel module as its reflection describes it.
    std::vector<uint32_t> linked = pixel.words;
    EXPECT_TRUE(vkdev::PatchInputLocations(linked, pixelReflection, vertexReflection));
    EXPECT_EQ(Location_Of(linked, 11), 2);
    EXPECT_EQ(Location_Of(linked, 12), 0);
    EXPECT_EQ(Location_Of(linked, 13), 1);
    EXPECT_EQ(Location_Of(linked, 14), 4);
    EXPECT_EQ(Location_Of(linked, 15), 3);

    // COLOR0 is already at the vertex output's location 1, so the call reports no change and the
    // words stay identical.
    SpirvModuleBuilder matching;
    matching.Interface(21, SPV_INPUT, 1, "COLOR0");
    SpirvReflection matchingReflection;
    ASSERT_TRUE(ReflectSpirv(matching.words, 1, &matchingReflection));
    std::vector<uint32_t> unchanged = matching.words;
    EXPECT_FALSE(vkdev::PatchInputLocations(unchanged, matchingReflection, vertexReflection));
    EXPECT_EQ(unchanged, matching.words);

    // An input without an output keeps its location only while no moved input takes it.
    SpirvModuleBuilder crowded;
    // TEXCOORD0 moves from 2 to 0 and COLOR0 from 5 to 1, which pushes out both unmatched inputs.
    // Location 2 is free again once TEXCOORD0 has left it.
    crowded
        .Interface(31, SPV_INPUT, 0, "NORMAL0") // unmatched, but TEXCOORD0 moves onto 0
        .Interface(32, SPV_INPUT, 2, "TEXCOORD0")
        .Interface(33, SPV_INPUT, 1, "BINORMAL0") // unmatched, but COLOR0 moves onto 1
        .Interface(34, SPV_INPUT, 5, "COLOR0");
    SpirvReflection crowdedReflection;
    ASSERT_TRUE(ReflectSpirv(crowded.words, 1, &crowdedReflection));
    std::vector<uint32_t> relinked = crowded.words;
    EXPECT_TRUE(vkdev::PatchInputLocations(relinked, crowdedReflection, vertexReflection));
    EXPECT_EQ(Location_Of(relinked, 32), 0);
    EXPECT_EQ(Location_Of(relinked, 34), 1);
    EXPECT_EQ(Location_Of(relinked, 31), 2) << "the lowest location no input has";
    // Input 31 has just taken 2, so the next free location is 3. Each displaced input has to count
    // as occupying its new place before the next one is moved.
    EXPECT_EQ(Location_Of(relinked, 33), 3);
}

} // namespace
