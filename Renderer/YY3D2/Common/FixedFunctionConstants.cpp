/*
 * Turns the stored device state, plus a few inputs that belong to the current draw, into the
 * blocks the shaders read. The two Build functions clear their block first and then write only
 * what applies, so padding and skipped fields are zero. Matrices are rows one after the other with
 * the translation in elements 12 to 14, and products run world × view × projection. Render, stage
 * and transform entries are picked by device index, and the small helpers decode the packed or
 * bit-cast ones. Nothing is cached here: the result depends on the arguments alone.
 */
#include "Renderer/YY3D2/Common/FixedFunctionConstants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Renderer/YY3D2/Common/FixedFunctionState.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Renderer/YY3D2/Common/StateTranslation.h"

// Black returns before the saturation division and greys before the hue division, so neither
// divides by zero; both leave hue -1 and saturation 0. For 0xFF8000 red is highest and the range
// is 1, so the hue is 0.502 × 60, about 30 degrees, at saturation 1.
void House_Colour_Hue_Saturation(uint32_t rgb, float* hue, float* saturation)
{
    const float r = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
    const float g = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>(rgb & 0xFF) / 255.0f;
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    *hue = -1.0f;
    *saturation = 0.0f;
    if (high == 0.0f)
        return;
    *saturation = (high - low) / high;
    if (*saturation == 0.0f)
        return;
    const float range = high - low;
    float h;
    // The highest channel picks the 120-degree sector: red around 0, green around 120 (+2), blue
    // around 240 (+4). On a tie the earlier test wins, which gives the same angle: yellow is 60 by
    // either formula.
    if (high == r) {
        h = (g - b) / range;
    } else if (high == g) {
        h = (b - r) / range + 2.0f;
    } else {
        h = (r - g) / range + 4.0f;
    }
    h *= 60.0f;
    // Only the red case with more blue than green goes negative: 0xFF0080 gives about -30, which
    // becomes 330. This keeps -1 free to mean that there is no hue.
    if (h < 0.0f)
        h += 360.0f;
    *hue = h;
}

float Upper_Cofactors(const float matrix[16], float cofactor[3][3])
{
    // Row r and column c take rows r + 1, r + 2 and columns c + 1, c + 2 (modulo 3), written out.
    const float a = matrix[0], b = matrix[1], c = matrix[2];
    const float d = matrix[4], e = matrix[5], f = matrix[6];
    const float g = matrix[8], h = matrix[9], i = matrix[10];
    // The cyclic choice of rows and columns already contains the alternating signs, so no term
    // needs a separate minus.
    cofactor[0][0] = e * i - f * h;
    cofactor[0][1] = f * g - d * i;
    cofactor[0][2] = d * h - e * g;
    cofactor[1][0] = h * c - i * b;
    cofactor[1][1] = i * a - g * c;
    cofactor[1][2] = g * b - h * a;
    cofactor[2][0] = b * f - c * e;
    cofactor[2][1] = c * d - a * f;
    cofactor[2][2] = a * e - b * d;
    // Expansion along the first row reuses the cofactors just computed.
    return a * cofactor[0][0] + b * cofactor[0][1] + c * cofactor[0][2];
}

void Normal_Matrix(const float world[16], float out[16])
{
    // The inverse transposed of the upper 3 × 3 block is its cofactor matrix / determinant.
    float cofactor[3][3];
    const float determinant = Upper_Cofactors(world, cofactor);
    // A world matrix that flattens an axis has no inverse; the unscaled cofactors are used then,
    // so no infinities reach the shader. For a scale of (2, 1, 1) the determinant is 2 and the
    // cofactor diagonal (1, 2, 2), giving (0.5, 1, 1).
    const float reciprocal = std::fabs(determinant) <= 1e-12f ? 1.0f : 1.0f / determinant;
    std::memset(out, 0, 16 * sizeof(float));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            out[row * 4 + column] = cofactor[row][column] * reciprocal;
    }
    out[15] = 1.0f;
}

namespace {

// The block of one light whose cone cosines are already known, written into a zeroed block (its
// padding stays as it is).
void Fill_Light_Constants(const YY3DLight& light, float cosHalfTheta, float cosHalfPhi, LightConstants* out)
{
    out->position[0] = light.position.x;
    out->position[1] = light.position.y;
    out->position[2] = light.position.z;
    out->type = static_cast<float>(light.type);
    out->direction[0] = light.direction.x;
    out->direction[1] = light.direction.y;
    out->direction[2] = light.direction.z;
    // YY3DColourValue is four consecutive floats, r to a, so it copies straight into a float4.
    std::memcpy(out->diffuse, &light.diffuse, sizeof out->diffuse);
    std::memcpy(out->specular, &light.specular, sizeof out->specular);
    std::memcpy(out->ambient, &light.ambient, sizeof out->ambient);
    out->range = light.range;
    out->attenuation[0] = light.attenuation0;
    out->attenuation[1] = light.attenuation1;
    out->attenuation[2] = light.attenuation2;
    out->falloff = light.falloff;
    out->cosHalfTheta = cosHalfTheta;
    out->cosHalfPhi = cosHalfPhi;
}

} // namespace

void Light_Constants(const YY3DLight& light, LightConstants* out)
{
    *out = {};
    // Theta and phi are full cone angles, so the half angle goes into the cosine.
    // Build_Fixed_Function_Constants skips this step and passes the cosines that Set_Light stored.
    Fill_Light_Constants(light, std::cos(light.theta / 2.0f), std::cos(light.phi / 2.0f), out);
}

void Multiply_Matrices(const float a[16], const float b[16], float out[16])
{
    // Row by row, the four columns side by side (the same sums in the same order as element by element).
    for (int row = 0; row < 4; ++row) {
        // A row is gathered here before out is written. Each row of the result needs all of b, so
        // writing over b would spoil the rows still to come.
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 4; ++k) {
            const float factor = a[row * 4 + k];
            for (int column = 0; column < 4; ++column)
                sum[column] += factor * b[k * 4 + column];
        }
        for (int column = 0; column < 4; ++column)
            out[row * 4 + column] = sum[column];
    }
}

namespace {

constexpr uint32_t BLEND_ONE = 2;
constexpr uint32_t SCENE_FORMAT_WITHOUT_ALPHA = 26; // R11G11B10 float

// Render states are stored as 32-bit integers, and float-valued ones hold the bit pattern:
// 0x3F800000 reads back as 1.0. A numeric cast would give a huge number instead.
float Float_Of(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void Copy_Colour(const YY3DColourValue& colour, float out[4])
{
    out[0] = colour.r;
    out[1] = colour.g;
    out[2] = colour.b;
    out[3] = colour.a;
}

// Components of texture-coordinate set `set` in the declaration: 1 to 3 for one to three floats, 4 for
// any other type; 0 when the declaration has no such set.
float Texture_Set_Components(const CoreVertexDeclaration* declaration, uint32_t set)
{
    if (declaration == nullptr)
        return 0.0f;
    // The first matching element decides. The result relies on FLOAT1 to FLOAT3 being numbered 0
    // to 2, so FLOAT2 (1) gives 2.
    for (uint32_t i = 0; i < declaration->elementCount; ++i) {
        const YY3DVertexElement& element = declaration->elements[i];
        if (element.usage != YY3D_DECLUSAGE_TEXCOORD || element.usageIndex != set)
            continue;
        return element.type <= YY3D_DECLTYPE_FLOAT3 ? static_cast<float>(element.type + 1) : 4.0f;
    }
    return 0.0f;
}

void Stage_Constants(const uint32_t states[33], const CoreVertexDeclaration* declaration, bool textured,
                     StageConstants* out)
{
    *out = {};
    out->colourOperation = static_cast<int32_t>(states[1]);
    out->colourArguments[0] = static_cast<int32_t>(states[2]);
    out->colourArguments[1] = static_cast<int32_t>(states[3]);
    // The third argument of each operation lives apart from the other two, in states 26 and 27,
    // and goes into the last slot.
    out->colourArguments[2] = static_cast<int32_t>(states[26]);
    out->alphaOperation = static_cast<int32_t>(states[4]);
    out->alphaArguments[0] = static_cast<int32_t>(states[5]);
    out->alphaArguments[1] = static_cast<int32_t>(states[6]);
    out->alphaArguments[2] = static_cast<int32_t>(states[27]);
    // State 11 packs two values: the generation mode in the upper half and the coordinate set in
    // the lower. 0x00020001 means mode 2 with set 1. Modes of 4 and above fall back to 0, so a 4
    // in the block can only come from worldOnStage3.
    const uint32_t generation = states[11] >> 16;
    out->coordinateGeneration = generation >= 4 ? 0 : static_cast<int32_t>(generation);
    out->coordinateSet = static_cast<int32_t>(states[11] & 0xFFFF);
    // The low byte is the number of transformed coordinates and bit 8 the projection flag: 0x103
    // gives a count of 3, projected.
    out->transformCount = static_cast<int32_t>(states[24] & 0xFF);
    out->projected = static_cast<int32_t>((states[24] >> 8) & 1);
    // The bump values are passed on as raw bits, without conversion, which is why their fields are
    // unsigned integers.
    for (int i = 0; i < 4; ++i)
        out->bumpMatrix[i] = states[7 + i];
    out->bumpLuminance[0] = states[22];
    out->bumpLuminance[1] = states[23];
    out->components = Texture_Set_Components(declaration, states[11] & 0xFFFF);
    out->textured = textured ? 1.0f : 0.0f;
}

} // namespace

// A scene format with alpha takes mode 0 whatever else is set. With HDR active, blending gives 5
// for a BLEND_ONE state 20 with a weight other than 1, else 0; without blending, the format
// lacking alpha gives 4 and others 0. Without HDR, blending gives 2, the format lacking alpha 3
// and others 1.
uint32_t Alpha_Output_Mode(const uint32_t renderStates[256], uint32_t sceneFormat, bool hdrActive,
                           float additiveLightWeight)
{
    if (sceneFormat == SCENE_FORMAT_WITH_ALPHA)
        return 0;
    const bool blending = renderStates[27] != 0;
    if (hdrActive) {
        if (blending)
            return renderStates[20] == BLEND_ONE && additiveLightWeight != 1.0f ? 5 : 0;
        return sceneFormat == SCENE_FORMAT_WITHOUT_ALPHA ? 4 : 0;
    }
    if (blending)
        return 2;
    return sceneFormat == SCENE_FORMAT_WITHOUT_ALPHA ? 3 : 1;
}

void Build_Per_View_Constants(const FixedFunctionState& state, const PerViewInputs& inputs, PerViewConstants* out)
{
    *out = {};
    const float* view = state.transforms[2];
    // An override replaces the stored projection in both the projection and the viewProjection
    // matrix, so the two agree. The fixed-function block has its own override, which has to be the
    // same matrix for positions from both blocks to match.
    const float* projection = inputs.projection != nullptr ? inputs.projection : state.transforms[3];
    std::memcpy(out->view, view, sizeof out->view);
    std::memcpy(out->projection, projection, sizeof out->projection);
    Multiply_Matrices(view, projection, out->viewProjection);
    Unpack_Colour(state.renderStates[34], out->fogColour);
    out->fogStart = Float_Of(state.renderStates[36]);
    out->fogEnd = Float_Of(state.renderStates[37]);
    out->fogOn = state.renderStates[28] != 0 ? 1.0f : 0.0f;
    // The camera sits where the view's translation row t maps to the origin: -(t · R) per rotation row.
    for (int axis = 0; axis < 3; ++axis) {
        float dot = 0.0f;
        for (int i = 0; i < 3; ++i)
            dot += view[12 + i] * view[axis * 4 + i];
        out->cameraPosition[axis] = -dot;
    }
    out->one = 1.0f;
    if (inputs.terrainLighting != nullptr)
        std::memcpy(out->terrainLighting, inputs.terrainLighting, sizeof out->terrainLighting);
    if (inputs.viewport != nullptr) {
        const YY3DViewport& viewport = *inputs.viewport;
        out->viewport[0] = static_cast<float>(viewport.x);
        out->viewport[1] = static_cast<float>(viewport.y);
        out->viewport[2] = static_cast<float>(viewport.width);
        out->viewport[3] = static_cast<float>(viewport.height);
        out->depthRange[0] = viewport.minZ;
        out->depthRange[1] = viewport.maxZ;
        // An empty or inverted depth range takes a scale of 1 instead of a division by zero or a
        // negative scale. A range of 0 to 0.5 gives 2.
        out->depthScale = viewport.minZ < viewport.maxZ ? 1.0f / (viewport.maxZ - viewport.minZ) : 1.0f;
    } else {
        out->depthScale = 1.0f;
    }
    out->additiveLightWeight = inputs.additiveLightWeight;
}

void Build_Fixed_Function_Constants(const FixedFunctionState& state, const FixedFunctionInputs& inputs,
                                    FixedFunctionConstants* out)
{
    *out = {};
    const uint32_t* rs = state.renderStates;
    const float* view = state.transforms[2];
    const float* projection = inputs.projection != nullptr ? inputs.projection : state.transforms[3];
    std::memcpy(out->world, state.world, sizeof out->world);
    Multiply_Matrices(state.world, view, out->worldView);
    Multiply_Matrices(out->worldView, projection, out->worldViewProjection);
    Normal_Matrix(state.world, out->normalMatrix);

    Copy_Colour(state.material.diffuse, out->materialDiffuse);
    Copy_Colour(state.material.ambient, out->materialAmbient);
    Copy_Colour(state.material.specular, out->materialSpecular);
    Copy_Colour(state.material.emissive, out->materialEmissive);
    out->materialPower = state.material.power;
    Unpack_Colour(rs[139], out->ambient);
    Unpack_Colour(rs[60], out->textureFactor);
    // Only the low byte of the reference counts: 0x80 becomes 128 / 255, about 0.502.
    out->alphaReference = static_cast<float>(rs[24] & 0xFF) / 255.0f;

    // Disabled lights are written too; the bit mask alone tells them apart, so lights 0 and 2 give
    // 5. The same constant bounds lights and stages, and both arrays in the block have four
    // entries.
    for (uint32_t light = 0; light < FFP_CONSTANT_STAGES; ++light) {
        if (state.lightEnabled[light])
            out->lightEnables |= 1 << light;
        Fill_Light_Constants(state.lights[light], state.lightCones[light][0], state.lightCones[light][1],
                             &out->lights[light]);
    }
    out->lighting = rs[137] != 0;
    out->specular = static_cast<int32_t>(rs[29]);
    out->localViewer = static_cast<int32_t>(rs[142]);
    // With state 141 at zero all four sources stay 0. The states are not read in numeric order:
    // 146 goes into the last slot, for specular.
    if (rs[141] != 0) {
        out->materialSources[0] = static_cast<int32_t>(rs[145]);
        out->materialSources[1] = static_cast<int32_t>(rs[147]);
        out->materialSources[2] = static_cast<int32_t>(rs[148]);
        out->materialSources[3] = static_cast<int32_t>(rs[146]);
    }
    out->alphaTest = static_cast<int32_t>(rs[15]);
    out->alphaFunction = static_cast<int32_t>(rs[25]);
    // Counts of 0 and 1 both become 0, so a nonzero value means a multisampled target.
    out->sampleCount = inputs.sampleCount >= 2 ? static_cast<int32_t>(inputs.sampleCount) : 0;
    out->normalizeNormals = static_cast<int32_t>(rs[143]);
    out->colourVertex = static_cast<int32_t>(rs[141]);
    out->alphaOutputMode =
        static_cast<int32_t>(Alpha_Output_Mode(rs, inputs.sceneFormat, inputs.hdrActive, inputs.additiveLightWeight));
    out->targetMode = static_cast<int32_t>(inputs.targetMode);

    for (uint32_t stage = 0; stage < FFP_CONSTANT_STAGES; ++stage) {
        Stage_Constants(state.stageStates[stage], inputs.declaration, state.textures[stage] != nullptr,
                        &out->stages[stage]);
        std::memcpy(out->textureTransforms[stage], state.transforms[16 + stage], sizeof out->textureTransforms[stage]);
    }

    // Zero would be a valid hue (red), so the cleared field needs an explicit -1.
    out->houseHue = -1.0f;
    const uint32_t house0 = state.textures[0] != nullptr ? state.textures[0]->houseColour : 0;
    const uint32_t house1 = state.textures[1] != nullptr ? state.textures[1]->houseColour : 0;
    // A house colour of 0 counts as none. Stage 0 wins when both stages have one, while houseMode
    // still records both: bit 0 for stage 0, bit 1 for stage 1, so 3 for both.
    if (house0 != 0 || house1 != 0) {
        House_Colour_Hue_Saturation(house0 != 0 ? house0 : house1, &out->houseHue, &out->houseSaturation);
    }
    out->houseMode = (house0 != 0 ? 1 : 0) | (house1 != 0 ? 2 : 0);
    out->terrainNormalMap = inputs.terrainNormalMap ? 1.0f : 0.0f;
    // This has to follow the stage loop, which would overwrite it.
    if (inputs.worldOnStage3) {
        StageConstants& stage = out->stages[3];
        stage.coordinateGeneration = 4;
        stage.transformCount = 0;
        stage.projected = 0;
    }
}
