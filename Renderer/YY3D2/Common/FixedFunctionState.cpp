/*
 * Holds the device state as the engine sets it and notes which derived data has gone stale. The
 * setters ignore indices out of range, store the value and raise flags in dirty; none of them
 * lowers a flag. Build_Per_View_Constants and Build_Fixed_Function_Constants later read these
 * arrays, so the choice of flag here has to follow what those two functions read.
 */
#include "Renderer/YY3D2/Common/FixedFunctionState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Renderer/YY3D2/Common/RenderCoreRecords.h"

namespace {

constexpr float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The counterpart of Float_Of: it stores a float default as the bit pattern that the constant
// builders read back.
uint32_t Float_Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Render states that feed the fixed-function constants, and those that feed the per-view constants.
bool Feeds_Fixed_Function(uint32_t state)
{
    // These are the states that Build_Fixed_Function_Constants reads directly. A state newly read
    // there needs a case here too, or changing it leaves the old block in use. State 27 is handled
    // in Set_Render_State because it matters only for some scene formats.
    switch (state) {
    case 15:
    case 24:
    case 25:
    case 29:
    case 60:
    case 137:
    case 139:
    case 141:
    case 142:
    case 143:
    case 145:
    case 146:
    case 147:
    case 148: return true;
    default: return false;
    }
}

bool Feeds_Per_View(uint32_t state)
{
    // The fog states: 28 switches it on, 34 is the colour, 36 and 37 are start and end as float
    // bits.
    return state == 28 || state == 34 || state == 36 || state == 37;
}

} // namespace

void FixedFunctionState::Reset()
{
    std::memset(renderStates, 0, sizeof renderStates);
    // States not listed stay at the zero written above. Float-valued entries go in as bit
    // patterns, so a plain 1 for state 37 would be read back as a tiny number close to 0.
    const struct {
        uint32_t state, value;
    } DEFAULTS[] = {{7, 1},
                    {8, 3},
                    {9, 2},
                    {14, 1},
                    {16, 1},
                    {19, 2},
                    {20, 1},
                    {22, 3},
                    {23, 4},
                    {25, 8},
                    {37, Float_Bits(1.0f)},
                    {38, Float_Bits(1.0f)},
                    {53, 1},
                    {54, 1},
                    {55, 1},
                    {56, 8},
                    {58, 0xFFFFFFFF},
                    {59, 0xFFFFFFFF},
                    {60, 0xFFFFFFFF},
                    {136, 1},
                    {137, 1},
                    {141, 1},
                    {142, 1},
                    {145, 1},
                    {146, 2},
                    {154, Float_Bits(1.0f)},
                    {161, 1},
                    {162, 0xFFFFFFFF},
                    {168, 15},
                    {171, 1}};
    for (const auto& entry : DEFAULTS)
        renderStates[entry.state] = entry.value;

    std::memset(stageStates, 0, sizeof stageStates);
    for (uint32_t stage = 0; stage < FFP_STAGES; ++stage) {
        uint32_t* states = stageStates[stage];
        states[1] = stage == 0 ? 4 : 1; // colour operation: modulate, else disable
        states[4] = stage == 0 ? 2 : 1; // alpha operation: select argument 1, else disable
        states[2] = states[5] = 2;      // arguments 1: texture
        states[3] = states[6] = states[26] = states[27] = states[28] = 1; // the others: current
        // With the upper half zero this also selects generation mode 0, so each stage reads the
        // coordinate set of its own number.
        states[11] = stage;                                               // coordinate index
    }
    std::memset(samplerStates, 0, sizeof samplerStates);
    for (uint32_t stage = 0; stage < FFP_STAGES; ++stage) {
        uint32_t* states = samplerStates[stage];
        states[1] = states[2] = states[3] = 1; // wrap
        states[5] = states[6] = 1;             // point
        states[10] = 1;                        // maximum anisotropy
    }
    std::fill(std::begin(textures), std::end(textures), nullptr);
    material = {};
    std::memset(lights, 0, sizeof lights);
    // The cones have to match the zeroed lights, because the constant builder takes these cosines
    // and never recomputes them from the angles.
    for (auto& cone : lightCones)
        cone[0] = cone[1] = 1.0f; // the cosines of the zero angles
    std::fill(std::begin(lightEnabled), std::end(lightEnabled), false);
    for (float* matrix : transforms)
        std::memcpy(matrix, IDENTITY, sizeof IDENTITY);
    std::memcpy(world, IDENTITY, sizeof IDENTITY);
    std::memset(vertexRegisters, 0, sizeof vertexRegisters);
    std::memset(pixelRegisters, 0, sizeof pixelRegisters);
    // The code above writes the arrays directly and raises no flags, so the default values of
    // FixedFunctionDirty alone decide what counts as stale after a reset.
    dirty = FixedFunctionDirty{};
}

void FixedFunctionState::Set_Render_State(uint32_t state, uint32_t value, uint32_t sceneFormat)
{
    // Setting the same value again raises no flag, which spares a rebuild for redundant calls.
    if (state >= FFP_RENDER_STATES || renderStates[state] == value)
        return;
    renderStates[state] = value;
    if (Feeds_Fixed_Function(state)) {
        dirty.fixedFunction = true;
    } else if (Feeds_Per_View(state)) {
        dirty.perView = true;
    } else {
        // A state that feeds neither block is taken to belong to the state objects. State 27 can
        // raise two flags, since Alpha_Output_Mode reads it as well.
        dirty.stateObjects = true;
        // Blending changes the alpha output mode of scenes without an alpha channel.
        if (state == 27 && sceneFormat != SCENE_FORMAT_WITH_ALPHA)
            dirty.fixedFunction = true;
    }
}

void FixedFunctionState::Set_Texture_Stage_State(uint32_t stage, uint32_t state, uint32_t value)
{
    if (stage >= FFP_STAGES || state >= FFP_STAGE_STATES || stageStates[stage][state] == value)
        return;
    stageStates[stage][state] = value;
    // Stages from FFP_CONSTANT_STAGES on are stored but have no entry in the block.
    if (stage < FFP_CONSTANT_STAGES)
        dirty.fixedFunction = true;
}

void FixedFunctionState::Set_Sampler_State(uint32_t stage, uint32_t state, uint32_t value)
{
    if (stage < FFP_STAGES && state < FFP_SAMPLER_STATES)
        samplerStates[stage][state] = value;
}

void FixedFunctionState::Set_Texture(uint32_t stage, CoreTexture* texture)
{
    if (stage >= FFP_STAGES)
        return;
    CoreTexture* old = textures[stage];
    if (stage < FFP_CONSTANT_STAGES) {
        // The block holds only whether a stage has a texture and the house colour, so swapping two
        // textures with equal house colours needs no rebuild. The previous texture is read through
        // its stored pointer here, so it must still exist when it is replaced.
        const uint32_t oldHouse = old != nullptr ? old->houseColour : 0;
        const uint32_t newHouse = texture != nullptr ? texture->houseColour : 0;
        if ((old == nullptr) != (texture == nullptr) || oldHouse != newHouse)
            dirty.fixedFunction = true;
    }
    textures[stage] = texture;
}

void FixedFunctionState::Set_Material(const YY3DMaterial* source)
{
    // Null keeps the current material.
    if (source == nullptr)
        return;
    material = *source;
    dirty.fixedFunction = true;
}

void FixedFunctionState::Set_Light(uint32_t index, const YY3DLight* light)
{
    if (index >= FFP_LIGHTS)
        return;
    // Null switches the light off but keeps its last values and cosines, which still go into the
    // block.
    lightEnabled[index] = light != nullptr;
    if (light != nullptr) {
        lights[index] = *light;
        // Computing the cosines here saves doing it at every rebuild of the block. A theta of 90
        // degrees, in radians, stores cos(45°), about 0.707.
        lightCones[index][0] = std::cos(light->theta / 2.0f);
        lightCones[index][1] = std::cos(light->phi / 2.0f);
    }
    if (index < FFP_CONSTANT_STAGES)
        dirty.fixedFunction = true;
}

void FixedFunctionState::Set_Transform(uint32_t index, const Matrix4x4& matrix)
{
    float* target = nullptr;
    // The world matrix has its own index and storage, so it is tested before the range check on
    // the transforms array.
    if (index == FFP_WORLD_TRANSFORM) {
        target = world;
    } else if (index < FFP_TRANSFORMS) {
        target = transforms[index];
        // View and projection feed both blocks, because the fixed-function block contains their
        // products with the world matrix. An unknown index returns before any flag is raised.
        if (index == 2 || index == 3)
            dirty.perView = true;
    } else {
        return;
    }
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            target[row * 4 + column] = matrix[row][column];
    }
    dirty.fixedFunction = true;
}

void FixedFunctionState::Get_Transform(uint32_t index, Matrix4x4& matrix) const
{
    // An unknown index yields a matrix of zeros, not the identity.
    const float* source = index == FFP_WORLD_TRANSFORM ? world : index < FFP_TRANSFORMS ? transforms[index] : nullptr;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            matrix[row][column] = source != nullptr ? source[row * 4 + column] : 0.0f;
    }
}

void FixedFunctionState::Set_Vertex_Registers(uint32_t first, const float* data, uint32_t count)
{
    if (data == nullptr)
        return;
    // Testing first before the subtraction matters: the values are unsigned, and a first beyond
    // the limit would wrap to a huge count. What runs past the end is dropped, so with a limit of
    // 96, first 94 and count 4 copy two registers of four floats each.
    for (uint32_t i = 0; first < FFP_VERTEX_REGISTERS && i < count && i < FFP_VERTEX_REGISTERS - first; ++i) {
        std::memcpy(vertexRegisters[first + i], data + 4 * i, 16);
    }
    dirty.vertexRegisters = true;
}

void FixedFunctionState::Set_Pixel_Registers(uint32_t first, const float* data, uint32_t count)
{
    if (data == nullptr)
        return;
    // The same clamping as for the vertex registers, against the pixel limit. The flag below is
    // raised for any non-null data, even when no register was copied.
    for (uint32_t i = 0; first < FFP_PIXEL_REGISTERS && i < count && i < FFP_PIXEL_REGISTERS - first; ++i) {
        std::memcpy(pixelRegisters[first + i], data + 4 * i, 16);
    }
    dirty.pixelRegisters = true;
}
