// Terrain lights: the global lighting of the terrain in the per-view block, the 2464-byte block of
// dynamic lights, the map's light set and the height field, bound per vertex while the terrain
// lights are enabled or per pixel through the terrain shader's LIGHT variants.
#include <algorithm>
#include <cstring>

#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"

namespace {

// Float offsets of the block (bytes / 4).
constexpr uint32_t ROW_DYNAMIC_POSITION = 8;  // byte 32
// Each dynamic array starts 80 floats after the one before it, which is room for 20 rows of four
// floats, so light i begins at its array's offset plus 4 * i.
constexpr uint32_t ROW_DYNAMIC_RANGE = 88;    // byte 352
constexpr uint32_t ROW_DYNAMIC_COLOUR1 = 168; // byte 672
constexpr uint32_t ROW_DYNAMIC_COLOUR2 = 248; // byte 992
// The first float here is 1 while a light set is present, and the next two hold its directional
// and point light counts, stored as floats.
constexpr uint32_t ROW_SET = 328;             // byte 1312
constexpr uint32_t ROW_AMBIENT = 332;         // byte 1328
constexpr uint32_t ROW_DIRECTIONS = 336;      // byte 1344
constexpr uint32_t ROW_COLOURS = 348;         // byte 1392
constexpr uint32_t ROW_POINT_POSITION = 360;  // byte 1440
constexpr uint32_t ROW_POINT_RANGE = 424;     // byte 1696
constexpr uint32_t ROW_POINT_COLOUR1 = 488;   // byte 1952
constexpr uint32_t ROW_POINT_COLOUR2 = 552;   // byte 2208
constexpr uint32_t BLOCK_FLOATS = TERRAIN_LIGHT_CONSTANT_BYTES / 4;
// The last array has to end exactly at the end of the block: 552 + 4 * 16 = 616 floats, which is
// 2464 bytes. Changing a light limit without moving the offsets fails the build here.
static_assert(ROW_POINT_COLOUR2 + 4 * TERRAIN_POINT_LIGHTS == BLOCK_FLOATS);

// One light into its four rows (a null light zeroes them).
void Write_Light(float* block, uint32_t positionRow, uint32_t rangeRow, uint32_t colour1Row, uint32_t colour2Row,
                 uint32_t index, const TerrainLightRecord* light)
{
    float* position = block + positionRow + 4 * index;
    float* range = block + rangeRow + 4 * index;
    float* colour1 = block + colour1Row + 4 * index;
    float* colour2 = block + colour2Row + 4 * index;
    // Clearing all four rows first also zeroes the components that no light fills, such as
    // range[2] and range[3], so the callers' byte comparison sees no leftovers.
    std::fill(position, position + 4, 0.0f);
    std::fill(range, range + 4, 0.0f);
    std::fill(colour1, colour1 + 4, 0.0f);
    std::fill(colour2, colour2 + 4, 0.0f);
    if (light == nullptr)
        return;
    std::copy(light->position, light->position + 3, position);
    position[3] = light->directional;
    range[0] = light->attenuation[0];
    range[1] = light->attenuation[1];
    std::copy(light->colour1, light->colour1 + 3, colour1);
    std::copy(light->colour2, light->colour2 + 3, colour2);
}

uint32_t Capped(int32_t count, uint32_t cap)
{
    // The sign is tested before the cast, because -1 as an unsigned number would be huge and would
    // come out as the full cap instead of 0.
    return count <= 0 ? 0u : std::min(static_cast<uint32_t>(count), cap);
}

} // namespace

// ---- 121 ----

void RenderCore::Set_Terrain_Lighting(const TerrainLightSet* lights)
{
    if (lights == nullptr)
        return;
    TerrainPassState& t = state->terrain;
    // Seven rows of four floats: the ambient colour at 0, three directions from 4 and three
    // colours from 16. The fourth component of each direction row is that light's on flag.
    float rows[28] = {};
    std::copy(lights->ambient, lights->ambient + 3, rows);
    const uint32_t count = Capped(lights->directionalCount, TERRAIN_DIRECTIONAL_LIGHTS);
    for (uint32_t i = 0; i < TERRAIN_DIRECTIONAL_LIGHTS; ++i) {
        std::copy(lights->directions[i], lights->directions[i] + 3, rows + 4 + 4 * i);
        // Lights past the count are still copied and differ only in this flag. With a count of 1,
        // rows[7] is 1 while rows[11] and rows[15] are 0.
        rows[7 + 4 * i] = i < count ? 1.0f : 0.0f;
        std::copy(lights->colours[i], lights->colours[i] + 3, rows + 16 + 4 * i);
    }
    // Setting the same lighting again costs no upload, since the per-view block is marked dirty
    // only when a byte differs.
    if (std::memcmp(rows, t.terrainLighting, sizeof rows) == 0)
        return;
    std::memcpy(t.terrainLighting, rows, sizeof rows);
    state->fixedState.dirty.perView = true;
}

void RenderCore::Terrain_Atmosphere_Light(float sun[3], float ambient[3]) const
{
    const float* rows = state->terrain.terrainLighting;
    // The sun is the colour of directional light 0, taken from the rows that Set_Terrain_Lighting
    // stored. Its on flag is not looked at, so the colour is returned even if the light count was
    // 0.
    std::copy(rows + 16, rows + 19, sun);
    std::copy(rows, rows + 3, ambient);
}

// ---- 129 ----

void RenderCore::Set_Terrain_Lights(const TerrainLightRecord* lights, uint32_t count)
{
    TerrainPassState& t = state->terrain;
    // A null array counts as no lights whatever count says, and a count above the limit drops the
    // lights at the end of the array.
    const uint32_t n = lights == nullptr ? 0 : std::min(count, TERRAIN_DYNAMIC_LIGHTS);
    t.mostLights = std::max(t.mostLights, n);
    state->counters.mostLights = t.mostLights;
    float image[BLOCK_FLOATS];
    // The new state is built on a copy of the whole block, so the header and the map's light set
    // in the other rows are carried over unchanged.
    std::memcpy(image, t.lightBlock, sizeof image);
    // The block itself is where the light count is kept. Prepare_Terrain_Light_Constants reads it
    // back from here to decide whether there is anything to light.
    image[3] = static_cast<float>(n);
    for (uint32_t i = 0; i < TERRAIN_DYNAMIC_LIGHTS; ++i) {
        // Slots from n upwards are written as zeros, so lights of an earlier, longer list do not
        // stay in the block.
        Write_Light(image, ROW_DYNAMIC_POSITION, ROW_DYNAMIC_RANGE, ROW_DYNAMIC_COLOUR1, ROW_DYNAMIC_COLOUR2, i,
                    i < n ? &lights[i] : nullptr);
    }
    if (std::memcmp(image, t.lightBlock, sizeof image) == 0)
        return;
    std::memcpy(t.lightBlock, image, sizeof image);
    t.lightDirty = true;
}

// ---- 131 ----

void RenderCore::Set_Terrain_Light_Set(const TerrainLightSet* lights)
{
    TerrainPassState& t = state->terrain;
    float image[BLOCK_FLOATS];
    std::memcpy(image, t.lightBlock, sizeof image);
    const uint32_t directional = lights != nullptr ? Capped(lights->directionalCount, TERRAIN_DIRECTIONAL_LIGHTS) : 0;
    const uint32_t points = lights != nullptr ? Capped(lights->pointCount, TERRAIN_POINT_LIGHTS) : 0;
    // Clears the flag row, the ambient row, the directions and the colours in one go, floats 328
    // to 359. A null set stops there, which leaves the flag at 0 and turns the set off.
    std::fill(image + ROW_SET, image + ROW_POINT_POSITION, 0.0f);
    if (lights != nullptr) {
        // The flag is set even when both counts are 0, so a set with nothing but an ambient colour
        // still counts as a light set.
        image[ROW_SET] = 1.0f;
        image[ROW_SET + 1] = static_cast<float>(directional);
        image[ROW_SET + 2] = static_cast<float>(points);
        std::copy(lights->ambient, lights->ambient + 3, image + ROW_AMBIENT);
        for (uint32_t i = 0; i < directional; ++i) {
            std::copy(lights->directions[i], lights->directions[i] + 3, image + ROW_DIRECTIONS + 4 * i);
            std::copy(lights->colours[i], lights->colours[i] + 3, image + ROW_COLOURS + 4 * i);
        }
    }
    for (uint32_t i = 0; i < TERRAIN_POINT_LIGHTS; ++i) {
        Write_Light(image, ROW_POINT_POSITION, ROW_POINT_RANGE, ROW_POINT_COLOUR1, ROW_POINT_COLOUR2, i,
                    i < points ? &lights->points[i] : nullptr);
    }
    // Counted per call, before the comparison, so handing over an unchanged set is counted too.
    state->counters.prelitDraws += 1;
    if (std::memcmp(image, t.lightBlock, sizeof image) == 0)
        return;
    std::memcpy(t.lightBlock, image, sizeof image);
    t.lightDirty = true;
}

// ---- 130 ----

void RenderCore::Enable_Terrain_Lights(bool on)
{
    TerrainPassState& t = state->terrain;
    // Cleared before the attempt, so the lights count as enabled only after the buffer and the
    // height texture were made ready.
    t.lightsEnabled = false;
    if (on)
        t.lightsEnabled = Prepare_Terrain_Light_Constants();
}

// Brings the light buffer and height texture up to date with the CPU copies. It returns false when
// there is no light, no device or no height field, or when a resource could not be made or
// written.
bool RenderCore::Prepare_Terrain_Light_Constants()
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    const bool anyLight = t.lightBlock[3] > 0.0f || t.lightBlock[ROW_SET] > 0.0f;
    if (!anyLight || s.device == nullptr || s.context == nullptr || t.heights.empty())
        return false;
    if (!t.lightBuffer) {
        if (!Make_Terrain_Constant_Buffer(TERRAIN_LIGHT_CONSTANT_BYTES, &t.lightBuffer))
            return false;
        // A new buffer holds none of the block yet, so it must be filled even if no light has
        // changed.
        t.lightDirty = true;
    }
    if (!Update_Terrain_Height_Texture())
        return false;
    // Only the first four values are compared and copied. The fourth is the light count read from
    // the block itself, so rewriting the header keeps what Set_Terrain_Lights stored.
    const float rows[8] = {Reciprocal_Cell_Size(),
                           static_cast<float>(t.heightBorder),
                           t.heightScale * 255.0f,
                           t.lightBlock[3],
                           0.0f,
                           0.0f,
                           0.0f,
                           0.0f};
    float* block = t.lightBlock;
    if (std::memcmp(block, rows, 4 * sizeof(float)) != 0) {
        std::copy(rows, rows + 4, block);
        t.lightDirty = true;
    }
    // The map size goes into floats 4 to 7 as raw integer bits. It is compared and copied as bytes
    // because a float conversion would change the bit pattern.
    const int32_t size[4] = {static_cast<int32_t>(t.heightWidth), static_cast<int32_t>(t.heightHeight), 0, 0};
    if (std::memcmp(block + 4, size, sizeof size) != 0) {
        std::memcpy(block + 4, size, sizeof size);
        t.lightDirty = true;
    }
    if (t.lightDirty) {
        // After a failed write lightDirty stays set, so the next call that gets this far tries the
        // upload again.
        if (!Write_Constants(t.lightBuffer.Get(), block, TERRAIN_LIGHT_CONSTANT_BYTES, "terrainlights"))
            return false;
        t.lightDirty = false;
    }
    return true;
}

float RenderCore::Reciprocal_Cell_Size() const
{
    const float cell = state->terrain.cellSize;
    // A cell size that is not positive falls back to 0.1, the reciprocal of the 10-unit cell that
    // Write_Tessellation_Header falls back to.
    return cell > 0.0f ? 1.0f / cell : 0.1f;
}

// ---- per draw ----

CorePixelShader* RenderCore::Select_Terrain_Light_Shader(CorePixelShader* current, CorePixelShader* chosen)
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    // Cleared first so that each early return leaves the draw marked as not lit per pixel.
    // Bind_Terrain_Light_Vertex reads this flag to decide whether the vertex stage has to do the
    // lighting.
    t.drawLight = false;
    if (!t.terrainPass || current == nullptr || !current->source)
        return chosen;
    // A chosen shader that differs from the current one without any layer flag is some other
    // replacement, such as the tessellation probe, and is kept as it is.
    const bool layered = t.drawDetail || t.drawRock || t.drawRelief;
    if (chosen != current && !layered)
        return chosen;
    // Per-pixel lighting needs the map's light set. Dynamic lights alone do not pass this test,
    // and such a draw is left to the vertex stage.
    if ((Effects().flags & EFFECT_TERRAIN_LIGHT) == 0 || !t.lightsEnabled || t.lightBlock[ROW_SET] <= 0.0f ||
        !t.lightBuffer || !t.heightTexture.view || !Terrain_Layer_Context() || !Ensure_Terrain_Clamp_Sampler()) {
        return chosen;
    }
    // Each layer adds its own bit, giving eight variants from 0 to 7. Detail with relief, for
    // example, is 1 + 4 = 5.
    const uint32_t index = (t.drawDetail ? 1 : 0) + 2 * (t.drawRock ? 1 : 0) + 4 * (t.drawRelief ? 1 : 0);
    CorePixelShader* variant =
        Get_Terrain_Variant(current, TERRAIN_VARIANT_LIGHT + index, t.drawDetail, t.drawRock, t.drawRelief);
    // Without the variant the draw keeps the shader chosen before, and drawLight stays false so
    // the vertex stage still lights it.
    if (variant == nullptr)
        return chosen;
    t.drawLight = true;
    s.counters.perPixelDraws += 1;
    return variant;
}

// Binds for the pixel stage what Select_Terrain_Light_Shader checked before it set drawLight. The
// clamp sampler uses the same slot number as the height texture.
void RenderCore::Bind_Terrain_Light()
{
    TerrainPassState& t = state->terrain;
    GpuBuffer* buffer = t.lightBuffer.Get();
    Call().PSSetConstantBuffers(TERRAIN_LIGHT_CONSTANT_SLOT, 1, &buffer);
    GpuShaderResourceView* height = t.heightTexture.view.Get();
    Call().PSSetShaderResources(TERRAIN_HEIGHT_RESOURCE_SLOT, 1, &height);
    GpuSamplerState* clamp = t.clampSampler.Get();
    Call().PSSetSamplers(TERRAIN_HEIGHT_RESOURCE_SLOT, 1, &clamp);
}

// The vertex stage's slot 8 and 11: the block and the height texture while the lights are on (or a
// particle draw asks for them) and the draw is not lit per pixel; else the neutral block of zeros.
// Until a light block was first bound the slot is empty, which reads the same zeros on every back
// end, so the neutral block goes there only to replace the light block.
void RenderCore::Bind_Terrain_Light_Vertex()
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    const bool wanted = t.lightsEnabled || s.particles.particleTerrainLight;
    const bool use = wanted && t.lightBuffer && t.heightTexture.view && !t.drawLight;
    // With no light block on the vertex stage there is nothing to replace, so unlit draws make no
    // device calls here.
    if (!use && !t.lightBlockOnVertex)
        return;
    GpuBuffer* block = use ? t.lightBuffer.Get() : s.draw.effectConstants[0].Get();
    // The last bound buffer is remembered, so consecutive draws with the same state do not bind it
    // again.
    if (block != t.vertexBlockBound) {
        Call().VSSetConstantBuffers(TERRAIN_LIGHT_CONSTANT_SLOT, 1, &block);
        t.vertexBlockBound = block;
    }
    t.lightBlockOnVertex = use;
    if (use) {
        // The height texture is left bound when the lights go off; only the constant block is
        // replaced then.
        GpuShaderResourceView* height = t.heightTexture.view.Get();
        if (height != t.vertexHeightBound) {
            Call().VSSetShaderResources(TERRAIN_HEIGHT_RESOURCE_SLOT, 1, &height);
            t.vertexHeightBound = height;
        }
        // A particle draw that asked for the block while the terrain lights are off binds it
        // without being counted.
        if (t.lightsEnabled)
            s.counters.terrainLightDraws += 1;
    }
}

bool RenderCore::Terrain_Light_Available() const
{
    // Tells whether the resources exist, not whether the lights are enabled.
    const TerrainPassState& t = state->terrain;
    return t.lightBuffer && t.heightTexture.view;
}
