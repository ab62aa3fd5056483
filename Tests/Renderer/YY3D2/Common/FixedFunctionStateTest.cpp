// The stored fixed-function state: defaults, what each setter stores and which dirty flag it sets.
#include <gtest/gtest.h>

#include <cstring>

#include "Renderer/YY3D2/Common/FixedFunctionState.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Tests/Support/FakeRenderCore.h"

namespace {

// Passed as the scene format where SCENE_FORMAT_WITH_ALPHA would not do; the two cases for state
// 27 differ in nothing else.
constexpr uint32_t SCENE_WITHOUT_ALPHA = 26;

// A state with every flag clean, as after a draw.
FixedFunctionState Clean()
{
    FixedFunctionState state;
    // The braces fill the five flags by position. Clearing them here means that a flag seen later
    // was set by the setter under test.
    state.dirty = {false, false, false, false, false};
    return state;
}

// Joins the names of the set flags in a fixed order, each with a trailing space, so one comparison
// also proves that the other flags stayed clean: fixedFunction plus stateObjects gives "ffp
// objects ".
std::string Flags(const FixedFunctionDirty& dirty)
{
    std::string text;
    if (dirty.perView)
        text += "view ";
    if (dirty.fixedFunction)
        text += "ffp ";
    if (dirty.vertexRegisters)
        text += "vs ";
    if (dirty.pixelRegisters)
        text += "ps ";
    if (dirty.stateObjects)
        text += "objects ";
    return text;
}

TEST(FixedFunctionState, RenderStatesSetOnlyTheirOwnFlag)
{
    struct Case {
        uint32_t state, value, sceneFormat;
        const char* flags;
    } cases[] = {
        {300, 5, SCENE_FORMAT_WITH_ALPHA, ""},              // out of range
        {7, 1, SCENE_FORMAT_WITH_ALPHA, ""},                // unchanged: depth test is on by default
        {34, 0xFF102030, SCENE_FORMAT_WITH_ALPHA, "view "}, // fog colour
        {137, 0, SCENE_FORMAT_WITH_ALPHA, "ffp "},          // lighting
        {19, 5, SCENE_FORMAT_WITH_ALPHA, "objects "},       // source blend
        {27, 1, SCENE_FORMAT_WITH_ALPHA, "objects "},       // blending on a scene with alpha
        {27, 1, SCENE_WITHOUT_ALPHA, "ffp objects "},       // ... and without: the alpha output mode changes
    };
    for (const Case& c : cases) {
        // A new state for each case, so flags do not add up and the "unchanged" case really meets
        // the default value.
        FixedFunctionState state = Clean();
        state.Set_Render_State(c.state, c.value, c.sceneFormat);
        EXPECT_EQ(Flags(state.dirty), c.flags) << c.state;
        // State 300 lies past the 256 stored ones, so its write is dropped and it reads back as 0.
        EXPECT_EQ(state.Get_Render_State(c.state), c.state < 256 ? c.value : 0u) << c.state;
    }
}

TEST(FixedFunctionState, StagesLightsTexturesAndTransformsDirtyTheConstantsOfTheFirstFour)
{
    FixedFunctionState state = Clean();
    YY3DLight light = {};
    light.type = YY3D_LIGHT_DIRECTIONAL;
    state.Set_Light(5, &light);
    EXPECT_TRUE(state.lightEnabled[5]);
    EXPECT_EQ(Flags(state.dirty), "") << "lights 4 to 7 are stored only";
    state.Set_Light(2, &light);
    EXPECT_EQ(Flags(state.dirty), "ffp ");
    // A null light switches the slot off.
    state.Set_Light(2, nullptr);
    EXPECT_FALSE(state.lightEnabled[2]);

    // Starts over because "ffp " is already set and would hide a wrong flag from the next calls.
    state = Clean();
    state.Set_Texture_Stage_State(5, 1, 4);
    state.Set_Texture_Stage_State(0, 1, 4); // unchanged: stage 0 modulates by default
    state.Set_Sampler_State(0, 5, 2);
    EXPECT_EQ(Flags(state.dirty), "");
    EXPECT_EQ(state.samplerStates[0][5], 2u);
    state.Set_Texture_Stage_State(3, 1, 4);
    EXPECT_EQ(Flags(state.dirty), "ffp ");

    CoreTexture plain, housed, housedToo;
    housed.houseColour = 0xFF0000;
    housedToo.houseColour = 0xFF0000;
    state = Clean();
    state.Set_Texture(0, &plain);
    EXPECT_TRUE(state.dirty.fixedFunction) << "empty to bound";
    // Clears the flags but keeps the bound texture, since the next check depends on the change
    // from plain to housed; Clean() would start from an empty stage again.
    state.dirty = {false, false, false, false, false};
    state.Set_Texture(0, &housed);
    EXPECT_TRUE(state.dirty.fixedFunction) << "another house colour";
    state.dirty = {false, false, false, false, false};
    // A different texture object with an equal house colour: the flag follows the colour, not the
    // pointer.
    state.Set_Texture(0, &housedToo);
    EXPECT_FALSE(state.dirty.fixedFunction) << "same house colour, both bound";

    state = Clean();
    Matrix4x4 view;
    view[3][1] = 7.0f;
    state.Set_Transform(2, view);
    EXPECT_EQ(Flags(state.dirty), "view ffp ");
    Matrix4x4 back;
    state.Get_Transform(2, back);
    EXPECT_EQ(back[3][1], 7.0f);
    // back still holds the view matrix from the call before, so the zero shows that the getter
    // overwrites its output even for an unknown index.
    state.Get_Transform(40, back);
    EXPECT_EQ(back[0][0], 0.0f) << "unknown transforms read as zero";
}

TEST(FixedFunctionState, RegistersAreStoredWithinTheirFiles)
{
    FixedFunctionState state = Clean();
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Two registers starting at the last one: the first four floats land in 255, the other four
    // are dropped.
    state.Set_Vertex_Registers(255, values, 2);
    EXPECT_EQ(state.vertexRegisters[255][3], 4.0f);
    EXPECT_EQ(state.vertexRegisters[0][0], 0.0f) << "nothing written past the end";
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, so a range check on that sum alone would let the write
    // through.
    state.Set_Pixel_Registers(0xFFFFFFFF, values, 2);
    EXPECT_EQ(state.pixelRegisters[0][0], 0.0f) << "a first register that wraps writes nothing";
    state.Set_Pixel_Registers(223, values, 1);
    EXPECT_EQ(state.pixelRegisters[223][0], 1.0f);
    EXPECT_TRUE(state.dirty.vertexRegisters && state.dirty.pixelRegisters);
}

using FixedFunctionCoreTest = FakeRenderCoreTest;

TEST_F(FixedFunctionCoreTest, TheCoreStartsFromTheDefaultState)
{
    struct Case {
        uint32_t state, value;
    } cases[] = {{7, 1}, {22, 3}, {23, 4}, {37, 0x3F800000}, {58, 0xFFFFFFFF}, {168, 15}, {171, 1}, {27, 0}, {400, 0}};
    for (const Case& c : cases) {
        // A start value that no case expects, so a getter that leaves the output untouched fails,
        // even where 0 is expected.
        uint32_t value = 12345;
        core->Get_Render_State(c.state, &value);
        EXPECT_EQ(value, c.value) << c.state;
    }
    core->Set_Render_State(27, 1);
    uint32_t value = 0;
    core->Get_Render_State(27, &value);
    EXPECT_EQ(value, 1u);
}

} // namespace
