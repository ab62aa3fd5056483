// Values computed into the fixed-function constant blocks: house colour, normal matrix, lights, the
// alpha output mode and the blocks built from the stored state.
#include <gtest/gtest.h>

#include <cmath>

#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/FixedFunctionConstants.h"
#include "Renderer/YY3D2/Common/FixedFunctionState.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/ShaderRecords.h"

namespace {

// The hue comes out in degrees and the saturation as (max - min) / max of the three channels:
// 0xFF8080 has 255 and 128, giving 127 / 255. A grey has no hue and reports -1 instead, which
// keeps it apart from red at 0. Black belongs to the greys, with saturation 0 although its largest
// channel is 0.
TEST(FixedFunctionConstants, HouseColourGivesHueAndSaturation)
{
    struct Case {
        uint32_t rgb;
        float hue, saturation;
    } cases[] = {
        {0xFF0000, 0.0f, 1.0f},  {0x00FF00, 120.0f, 1.0f}, {0x0000FF, 240.0f, 1.0f},          {0xFF00FF, 300.0f, 1.0f},
        {0x808080, -1.0f, 0.0f}, {0x000000, -1.0f, 0.0f},  {0xFF8080, 0.0f, 127.0f / 255.0f},
    };
    for (const Case& c : cases) {
        float hue = 0, saturation = 0;
        // Both outputs start at 0, which is also red's hue, so the cases with other hues are the
        // ones that prove the hue is written.
        House_Colour_Hue_Saturation(c.rgb, &hue, &saturation);
        EXPECT_FLOAT_EQ(hue, c.hue) << std::hex << c.rgb;
        EXPECT_FLOAT_EQ(saturation, c.saturation) << std::hex << c.rgb;
    }
}

// Checks the result by its defining property instead of by listed numbers, so the shear is covered
// as well as the scale. A plain copy of the world block would pass for a rotation but fails here.
TEST(FixedFunctionConstants, NormalMatrixIsTheInverseTransposeOfTheWorldBlock)
{
    // Scale (2, 4, 8), a shear of x into y, and a translation that must not matter.
    const float world[16] = {2, 1, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 5, 6, 7, 1};
    float normal[16];
    Normal_Matrix(world, normal);
    // The normal matrix times the world block's transpose is the identity.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float sum = 0;
            // Row i of the result against row j of the world block. Taking rows on both sides is
            // what brings in the transpose; only the first three columns count.
            for (int k = 0; k < 3; ++k)
                sum += normal[i * 4 + k] * world[j * 4 + k];
            EXPECT_NEAR(sum, i == j ? 1.0f : 0.0f, 1e-6f) << i << "," << j;
        }
        // Indices 3, 7 and 11 are the fourth column, 12 to 14 the fourth row. The zeros there show
        // that the translation (5, 6, 7) was dropped.
        EXPECT_EQ(normal[i * 4 + 3], 0.0f);
        EXPECT_EQ(normal[12 + i], 0.0f);
    }
    EXPECT_EQ(normal[15], 1.0f);

    // A determinant of 1e-15: the cofactors are used as they are.
    const float tiny[16] = {1e-5f, 0, 0, 0, 0, 1e-5f, 0, 0, 0, 0, 1e-5f, 0, 0, 0, 0, 1};
    Normal_Matrix(tiny, normal);
    // Each diagonal cofactor is 1e-5 × 1e-5 = 1e-10. Dividing by the determinant of 1e-15 would
    // give 1e5 instead.
    EXPECT_FLOAT_EQ(normal[0], 1e-10f);
    EXPECT_FLOAT_EQ(normal[5], 1e-10f);
}

// The light holds its cone angles in full and the block holds the cosine of half of each: theta
// 1.0 becomes cos(0.5), phi 2.0 becomes cos(1.0). The type is carried as a float.
TEST(FixedFunctionConstants, LightBlocksCarryHalfAngleCosines)
{
    YY3DLight light = {};
    light.type = YY3D_LIGHT_SPOT;
    light.diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    light.direction = {0, -1, 0};
    light.attenuation1 = 0.125f;
    light.theta = 1.0f;
    light.phi = 2.0f;
    LightConstants block;
    Light_Constants(light, &block);
    EXPECT_EQ(block.type, 2.0f);
    EXPECT_EQ(block.direction[1], -1.0f);
    EXPECT_EQ(block.diffuse[1], 0.25f);
    EXPECT_EQ(block.attenuation[1], 0.125f);
    EXPECT_FLOAT_EQ(block.cosHalfTheta, std::cos(0.5f));
    EXPECT_FLOAT_EQ(block.cosHalfPhi, std::cos(1.0f));
}

} // namespace

// With HDR, format 26 gives 4 unblended; blended it gives 5 only for destination blend 2 with an
// additive weight below 1, and a weight of 1.0 or destination 6 gives 0. Without HDR, format 26
// gives 2 blended and 3 unblended, while format 10 gives 1 unblended.
TEST(FixedFunctionConstants, AlphaOutputModeFollowsSceneFormatHdrAndBlending)
{
    struct Case {
        uint32_t sceneFormat;
        bool hdr, blending;
        uint32_t destinationBlend;
        float additiveWeight;
        uint32_t mode;
    } cases[] = {
        {87, true, true, 2, 0.5f, 0},  {26, true, true, 2, 0.5f, 5},   {26, true, true, 2, 1.0f, 0},
        {26, true, true, 6, 0.5f, 0},  {26, true, false, 2, 0.5f, 4},  {10, true, false, 2, 0.5f, 0},
        {26, false, true, 2, 0.5f, 2}, {26, false, false, 2, 0.5f, 3}, {10, false, false, 2, 0.5f, 1},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so only the two states set below differ from 0 and nothing
        // carries over from the case before.
        uint32_t states[256] = {};
        states[27] = c.blending;
        states[20] = c.destinationBlend;
        EXPECT_EQ(Alpha_Output_Mode(states, c.sceneFormat, c.hdr, c.additiveWeight), c.mode)
            << c.sceneFormat << " hdr " << c.hdr << " blending " << c.blending << " destination " << c.destinationBlend;
    }
}

// One stored state feeds both builders: the per-view block takes the view matrix and the viewport,
// the fixed-function block the transforms, render states, lights, textures and declaration.
TEST(FixedFunctionConstants, BlocksAreBuiltFromTheStoredState)
{
    FixedFunctionState state;
    // A view turned 90 degrees about y (x' = -z, z' = x) with the camera at (1, 2, 3).
    Matrix4x4 view;
    view[0] = {0, 0, 1, 0};
    view[1] = {0, 1, 0, 0};
    view[2] = {-1, 0, 0, 0};
    // The translation is the camera position taken through the rotation and negated: (1, 2, 3)
    // turns into (-3, 2, 1), hence (3, -2, -1). Getting the camera back needs the rotation undone
    // too, not just the sign changed.
    view[3] = {3, -2, -1, 1};
    state.Set_Transform(2, view);
    Matrix4x4 world;
    world[3] = {10, 0, 0, 1};
    state.Set_Transform(256, world);
    state.Set_Render_State(24, 0x160, 26); // only the low byte is the reference
    state.Set_Render_State(141, 0, 26);    // colour vertex off: material sources all 0
    YY3DLight light = {};
    state.Set_Light(1, &light);
    state.Set_Light(5, &light);
    CoreTexture red, green;
    red.houseColour = 0xFF0000;
    green.houseColour = 0x00FF00;
    state.Set_Texture(1, &red);
    state.Set_Texture(2, &green);
    state.Set_Texture_Stage_State(1, 11, 1); // stage 1 reads set 1, which the declaration lacks
    CoreVertexDeclaration declaration;
    declaration.elements[0] = {0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0};
    declaration.elements[1] = {0, 12, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 0};
    declaration.elementCount = 2;

    PerViewConstants perView;
    const YY3DViewport viewport = {0, 0, 640, 480, 0.25f, 0.75f};
    PerViewInputs viewInputs;
    viewInputs.viewport = &viewport;
    Build_Per_View_Constants(state, viewInputs, &perView);
    EXPECT_FLOAT_EQ(perView.cameraPosition[0], 1.0f);
    EXPECT_FLOAT_EQ(perView.cameraPosition[1], 2.0f);
    EXPECT_FLOAT_EQ(perView.cameraPosition[2], 3.0f);
    // The reciprocal of the viewport's depth range: 1 / (0.75 - 0.25) = 2.
    EXPECT_FLOAT_EQ(perView.depthScale, 2.0f);
    EXPECT_FLOAT_EQ(perView.fogEnd, 1.0f);

    FixedFunctionConstants block;
    FixedFunctionInputs inputs;
    inputs.declaration = &declaration;
    inputs.sceneFormat = 26;
    Build_Fixed_Function_Constants(state, inputs, &block);
    // World × view takes the world's origin (10, 0, 0) through the view: 10 × row 0 + row 3 = (3, -2, 9).
    EXPECT_FLOAT_EQ(block.worldView[12], 3.0f);
    EXPECT_FLOAT_EQ(block.worldView[14], 9.0f);
    // 0x160 masked to its low byte is 0x60, which is 96.
    EXPECT_FLOAT_EQ(block.alphaReference, 96.0f / 255.0f);
    EXPECT_EQ(block.materialSources[0], 0);
    // One bit per light: light 1 gives 1 << 1 = 2. Light 5 would have added 32.
    EXPECT_EQ(block.lightEnables, 2) << "lights 4 to 7 never reach the block";
    // The same result as the table's case of format 26 without HDR and without blending.
    EXPECT_EQ(block.alphaOutputMode, 3);
    EXPECT_FLOAT_EQ(block.stages[0].components, 2.0f);
    EXPECT_FLOAT_EQ(block.stages[1].components, 0.0f);
    // A stage with a texture counts as textured even when its coordinate set is missing; only its
    // component count drops to 0.
    EXPECT_FLOAT_EQ(block.stages[1].textured, 1.0f);
    // A bit per stage again, 1 << 1 for stage 1. The hue and saturation below are therefore those
    // of the red texture, not green's 120.
    EXPECT_EQ(block.houseMode, 2) << "stage 1 only; stage 2 has no house colour";
    EXPECT_FLOAT_EQ(block.houseHue, 0.0f);
    EXPECT_FLOAT_EQ(block.houseSaturation, 1.0f);
}

// Builds twice into the same block, so values left from the first build would show up as wrong
// cones in the second.
TEST(FixedFunctionConstants, TheBlockCarriesTheConeOfEachLightAsLastSet)
{
    FixedFunctionState state;
    FixedFunctionConstants block;
    Build_Fixed_Function_Constants(state, FixedFunctionInputs{}, &block);
    EXPECT_EQ(block.lights[2].cosHalfTheta, 1.0f) << "a light never set has cones of 0";
    YY3DLight spot = {};
    spot.theta = 1.0f;
    spot.phi = 2.0f;
    state.Set_Light(2, &spot);
    // The same struct is changed and reused for light 3. Light 2 must keep theta 1.0, so the state
    // has to store its own copy when a light is set.
    spot.theta = 0.5f;
    state.Set_Light(3, &spot);
    state.Set_Light(2, nullptr); // switched off: the stored light stays
    Build_Fixed_Function_Constants(state, FixedFunctionInputs{}, &block);
    EXPECT_EQ(block.lights[2].cosHalfTheta, std::cos(0.5f));
    EXPECT_EQ(block.lights[2].cosHalfPhi, std::cos(1.0f));
    EXPECT_EQ(block.lights[3].cosHalfTheta, std::cos(0.25f));
}
