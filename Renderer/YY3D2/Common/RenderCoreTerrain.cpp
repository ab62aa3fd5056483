// Terrain surface shading: the detail table, the height field and its texture, the relief atlas, the
// three layers (detail, rock, relief) with their files, constants and samplers, and the choice of the
// terrain shader's variant for each draw of the terrain pass.
#include <algorithm>
#include <cfloat>
#include <cstring>

#include "GameEngine/Common/System/EngineLog.h"
#include "Platform/Os/Processes.h"
#include "Renderer/YY3D2/Common/RawDds.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"

namespace {

// Keeps CPU copies of the terrain's detail table and heights, builds the GPU objects from them
// when a draw first needs them, and binds what that draw uses. Setters only store data and raise
// dirty or rebuild flags; the bind methods compare those flags and the current settings with the
// last constants before they write. For a draw, Select_Terrain_Shader has to run first: it loads
// the wanted layers, picks a shader variant and leaves the drawDetail, drawRock and drawRelief
// flags that Bind_Terrain_Layers follows. The height texture and the clamp sampler are shared by
// rock and relief, so releasing one layer can touch the other.
constexpr uint32_t STAMP_TERRAIN = 12;      // section "gelaende"
constexpr uint32_t DETAIL_TEXTURE_SLOT = 9; // detail_a; detail_b at 10
constexpr uint32_t ROCK_TEXTURE_SLOT = 12;  // fels_grob; fels_fein at 13
constexpr uint32_t RELIEF_TEXTURE_SLOT = 14;
constexpr uint32_t DETAIL_SAMPLER_SLOT = 9;
constexpr uint32_t ROCK_SAMPLER_SLOT = 10;
constexpr uint32_t CLAMP_SAMPLER_SLOT = 11;
constexpr const char* DETAIL_FILES[2] = {"ProjectData\\Textures\\BodenDetail\\detail_a.dds",
                                         "ProjectData\\Textures\\BodenDetail\\detail_b.dds"};
constexpr const char* ROCK_FILES[2] = {"ProjectData\\Textures\\Berge\\fels_grob.dds",
                                       "ProjectData\\Textures\\Berge\\fels_fein.dds"};

// Zero, negative and NaN inputs fail the comparison and give the fallback, so no division by zero
// reaches the constants. A value of 4 gives 0.25.
float Reciprocal_Or(float value, float fallback)
{
    return value > 0.0f ? 1.0f / value : fallback;
}

// The detail block is an array of 32-bit words that mixes floats and integers, so floats go in by
// their bit pattern: 1.0f becomes 0x3F800000.
uint32_t Float_Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

} // namespace

// ---- shared pieces of the terrain passes ----

bool RenderCore::Make_Terrain_Constant_Buffer(uint32_t bytes, GpuRef<GpuBuffer>* buffer)
{
    RenderCoreState& s = *state;
    // An existing buffer is kept without a look at its size, so each buffer must be asked for with
    // the same byte count every time.
    if (*buffer)
        return true;
    if (s.device == nullptr)
        return false;
    GPU_BUFFER_DESC desc = {};
    desc.ByteWidth = bytes;
    // Dynamic usage with CPU write access lets the block be rewritten by mapping it whenever its
    // values change.
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    if (FAILED(s.device->CreateBuffer(&desc, nullptr, buffer->Put())) || !*buffer) {
        buffer->Reset();
        return false;
    }
    return true;
}

bool RenderCore::Make_Linear_Sampler(uint32_t address, uint32_t anisotropy, float bias,
                                     GpuRef<GpuSamplerState>* sampler)
{
    GPU_SAMPLER_DESC desc = {};
    // An anisotropy below 2 means plain trilinear filtering, and MaxAnisotropy is then set to 1.
    desc.Filter = anisotropy >= 2 ? D3D11_FILTER_ANISOTROPIC : D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    desc.AddressU = desc.AddressV = desc.AddressW = address;
    desc.MipLODBias = bias;
    desc.MaxAnisotropy = anisotropy >= 2 ? anisotropy : 1;
    desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    desc.MinLOD = 0.0f;
    desc.MaxLOD = FLT_MAX;
    // The old sampler goes first, so after a failure the caller is left with an empty reference
    // and not with a sampler of the old settings.
    sampler->Reset();
    if (state->device == nullptr || FAILED(state->device->CreateSamplerState(&desc, sampler->Put())) || !*sampler) {
        sampler->Reset();
        return false;
    }
    return true;
}

void RenderCore::Update_Layer_Sampler(LayerSampler* layer)
{
    const int32_t wanted = Effects().terrainAnisotropy;
    // The test against 2 is made on the signed value, so a negative setting becomes 0 and not a
    // huge unsigned number. The top is 16, the Direct3D 11 limit: 32 gives 16, and 1 gives 0.
    const uint32_t anisotropy = wanted < 2 ? 0u : static_cast<uint32_t>(std::min(wanted, 16));
    const float bias = Effects().textureLodBias;
    // A sampler that could not be made is empty, so this test fails and the next bind tries again
    // even with unchanged settings.
    if (layer->sampler && layer->anisotropy == anisotropy && layer->bias == bias)
        return;
    layer->anisotropy = anisotropy;
    layer->bias = bias;
    Make_Linear_Sampler(D3D11_TEXTURE_ADDRESS_WRAP, anisotropy, bias, &layer->sampler);
}

bool RenderCore::Ensure_Terrain_Clamp_Sampler()
{
    TerrainPassState& t = state->terrain;
    return t.clampSampler || Make_Linear_Sampler(D3D11_TEXTURE_ADDRESS_CLAMP, 0, 0.0f, &t.clampSampler);
}

void RenderCore::Set_Terrain_Data_Folder(const std::string& folder)
{
    terrainDataFolder = folder;
}

std::string RenderCore::Terrain_Data_Folder() const
{
    return terrainDataFolder.empty() ? Os::programFolder() : terrainDataFolder;
}

const TerrainPassState& RenderCore::Get_Terrain_State() const
{
    return state->terrain;
}
const EffectCounters& RenderCore::Get_Effect_Counters() const
{
    return state->counters;
}

// ---- 118 ----

void RenderCore::Set_Terrain_Detail_Grid(const TerrainDetailTable* table)
{
    // A null table leaves the previous grid in force; it does not clear it.
    if (table == nullptr)
        return;
    TerrainPassState& t = state->terrain;
    const int32_t columns = table->columns;
    int32_t rows = table->rows;
    // rows × columns in 64 bits, capped at the 1024 cells the table holds.
    if (columns <= 0 || rows < 0) {
        rows = columns == 0 ? 0 : std::max(rows, 0);
    } else if (static_cast<int64_t>(rows) * columns > TERRAIN_DETAIL_CELLS) {
        // Whole rows are cut off so that the cells still fit: 48 columns and 30 rows would be 1440
        // cells, so 1024 / 48 leaves 21 rows, or 1008 cells. More than 1024 columns leave 0 rows,
        // which makes the grid invalid.
        rows = static_cast<int32_t>(TERRAIN_DETAIL_CELLS / static_cast<uint32_t>(columns));
    }
    t.columns = columns;
    t.rows = rows;
    // Without a valid grid neither detail nor rock is drawn, since both Use methods test this
    // flag. Relief does not depend on it.
    t.gridValid = columns > 0 && rows > 0 && table->tilePitch > 0.0f && table->tileSize > 0.0f;
    t.atlasWidth = table->atlasWidth;
    t.atlasHeight = table->atlasHeight;
    t.inversePitch = Reciprocal_Or(table->tilePitch, 0.0f);
    t.inverseTileSize = Reciprocal_Or(table->tileSize, 0.0f);
    const int64_t cells = columns > 0 && rows > 0 ? static_cast<int64_t>(rows) * columns : 0;
    t.classCount = 0;
    t.snowCount = 0;
    uint64_t sums[3] = {};
    // The loop runs over the full table and not just the grid, so that cells beyond the new grid
    // are zeroed and keep nothing from a larger earlier one.
    for (uint32_t i = 0; i < TERRAIN_DETAIL_CELLS; ++i) {
        const bool inside = i < cells;
        t.classWords[i] = inside ? table->classWords[i] : 0;
        t.averageColours[i] = inside ? table->averageColours[i] : 0;
        const uint32_t detailClass = t.classWords[i] & 0xFF;
        if (detailClass != 0)
            ++t.classCount;
        // The comparison holds when the top byte of the colour is not zero. Snow cells with a zero
        // top byte stay out of both the count and the sums.
        if (detailClass == TERRAIN_DETAIL_SNOW_CLASS && t.averageColours[i] > 0x00FFFFFFu) {
            ++t.snowCount;
            sums[0] += t.averageColours[i] >> 16 & 0xFF;
            sums[1] += t.averageColours[i] >> 8 & 0xFF;
            sums[2] += t.averageColours[i] & 0xFF;
        }
    }
    for (int k = 0; k < 3; ++k) {
        // The mean is scaled to 0 to 1: two snow cells with red 200 and 250 give 450 / (2 * 255) =
        // 0.88. Without snow cells the colour is 0, and Bind_Terrain_Rock then keeps flat snow
        // off.
        t.snowColour[k] =
            t.snowCount > 0 ? static_cast<float>(sums[k]) / (static_cast<float>(t.snowCount) * 255.0f) : 0.0f;
    }
    t.detailDirty = true;
    // The rock block carries the average colours and the snow colour, so a new detail table makes
    // it stale as well.
    t.rockDirty = true;
    EffectCounters& c = state->counters;
    c.detailFields = t.classCount;
    c.detailTable = t.gridValid ? 1 : 0;
}

// ---- 119 ----

void RenderCore::Set_Terrain_Pass(bool on)
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    t.terrainPass = on;
    if (on) {
        // The start stamp is written at most once per frame, so a second terrain pass in the same
        // frame is not timed. passTimedOnce keeps passTimedFrame from being compared before a
        // frame has been stored in it.
        if (t.passTimed || (t.passTimedOnce && t.passTimedFrame == s.frameCounter) || Off_Screen_Target_Bound() ||
            Effects().flags == 0) {
            return;
        }
        Write_Timestamp(STAMP_TERRAIN);
        t.passTimed = true;
        t.passTimedOnce = true;
        t.passTimedFrame = s.frameCounter;
    } else if (t.passTimed) {
        Write_Timestamp(STAMP_TERRAIN + 1);
        t.passTimed = false;
    }
}

// ---- 120 ----

void RenderCore::Set_Terrain_Height_Field(const uint8_t* heights, uint32_t width, uint32_t height, uint32_t border,
                                          float cellSize, float heightScale)
{
    if (heights == nullptr || width <= 1 || height <= 1)
        return;
    TerrainPassState& t = state->terrain;
    // The sides arrive as the map's 32-bit values: a negative one reads as a huge one here.
    if (width > TERRAIN_MAX_SIDE || height > TERRAIN_MAX_SIDE) {
        logFormat(LogCategory::Client, LogLevel::Warn, "terrain height field %u x %u refused: a side is above %u",
                  width, height, TERRAIN_MAX_SIDE);
        return;
    }
    const uint64_t bytes = static_cast<uint64_t>(width) * height;
    // The same field handed in again must not cause a new texture. The size test comes before
    // memcmp, so the comparison never reads past the stored copy.
    if (width == t.heightWidth && height == t.heightHeight && border == t.heightBorder && cellSize == t.cellSize &&
        heightScale == t.heightScale && t.heights.size() == bytes &&
        std::memcmp(t.heights.data(), heights, bytes) == 0) {
        return;
    }
    // The heights are copied, so the caller's array is not needed afterwards and the texture can
    // be built again from the copy after a release.
    t.heights.assign(heights, heights + bytes);
    const uint8_t lowest = *std::min_element(t.heights.begin(), t.heights.end());
    t.heightWidth = width;
    t.heightHeight = height;
    t.heightBorder = border;
    t.cellSize = cellSize;
    t.heightScale = heightScale;
    t.lowestHeight = static_cast<float>(lowest) * heightScale;
    // Only the flag is set here. Update_Terrain_Height_Texture builds the texture at the next use,
    // when a device is present.
    t.rebuildHeight = true;
    t.rockDirty = true;
    state->counters.rockFieldWidth = static_cast<int32_t>(width);
    state->counters.rockFieldHeight = static_cast<int32_t>(height);
}

bool RenderCore::Update_Terrain_Height_Texture()
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    if (t.rebuildHeight && !t.heights.empty() && s.device != nullptr) {
        t.heightTexture.Reset();
        std::vector<uint16_t> texels(t.heights.size());
        // Multiplying by 257 spreads a byte over the full 16 bits: 0 stays 0, 128 becomes 32896
        // and 255 becomes 65535. The shader therefore reads exactly height / 255.
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<uint16_t>(t.heights[i] * 257u);
        const GPU_TEXTURE2D_DESC desc = Texture_Desc(t.heightWidth, t.heightHeight, GPU_FORMAT_R16_UNORM, 1,
                                                     D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE);
        // The row pitch is in bytes, two for each 16-bit texel.
        const GPU_SUBRESOURCE_DATA initial = {texels.data(), 2 * t.heightWidth, 0};
        if (SUCCEEDED(s.device->CreateTexture2D(&desc, &initial, t.heightTexture.texture.Put())) &&
            t.heightTexture.texture &&
            (FAILED(s.device->CreateShaderResourceView(t.heightTexture.texture.Get(), nullptr,
                                                       t.heightTexture.view.Put())) ||
             !t.heightTexture.view)) {
            t.heightTexture.Reset();
        }
        // The flag is cleared even when the texture could not be made, so a failure is not
        // repeated for each draw. A changed height field or a release sets it again.
        t.rebuildHeight = false;
        t.rockDirty = true;
        t.lightDirty = true;
    }
    return static_cast<bool>(t.heightTexture.view);
}

float RenderCore::Terrain_Lowest_Height() const
{
    return state->terrain.lowestHeight;
}

// ---- 122 ----

void RenderCore::Set_Terrain_Texture(const TerrainTextureRecord* texture, bool set)
{
    TerrainPassState& t = state->terrain;
    if (set) {
        // The record is remembered even if it has no view yet; Use_Terrain_Relief asks for the
        // view again later.
        t.reliefView.Reset();
        t.reliefRecord = texture;
        t.reliefView = GpuRef<GpuShaderResourceView>::Share(Terrain_Record_View(texture));
        t.reliefDirty = true;
    } else if (texture == t.reliefRecord) {
        t.reliefView.Reset();
        t.reliefRecord = nullptr;
    }
    state->counters.reliefAtlas = t.reliefView ? 1 : 0;
}

GpuShaderResourceView* RenderCore::Terrain_Record_View(const TerrainTextureRecord* record)
{
    // The texture is revived before its view is taken. The returned pointer is borrowed from the
    // record, and the callers wrap it with Share to hold it.
    if (record == nullptr || record->texture == nullptr || state->device == nullptr ||
        Revive_Texture(record->texture) != YY3D_OK) {
        return nullptr;
    }
    return record->texture->view.Get();
}

// ---- the layers ----

bool RenderCore::Terrain_Layer_Context() const
{
    const RenderCoreState& s = *state;
    return !Off_Screen_Target_Bound() && s.context != nullptr && s.device != nullptr;
}

bool RenderCore::Load_Terrain_Detail()
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    if (t.detailLoaded)
        return true;
    // A failed load is remembered, so the files are not opened again for every terrain draw.
    if (t.detailFailed)
        return false;
    const std::string folder = Terrain_Data_Folder();
    std::string reason;
    // The second file is tried only if the first has loaded, so reason belongs to the file that
    // failed.
    bool ok = Load_Raw_Dds_Texture(s.device, folder, DETAIL_FILES[0], &t.detailA.texture, &t.detailA.view, &reason) &&
              Load_Raw_Dds_Texture(s.device, folder, DETAIL_FILES[1], &t.detailB.texture, &t.detailB.view, &reason);
    if (!ok) {
        logFormat(LogCategory::Client, LogLevel::Warn, "terrain detail layer off: %s", reason.c_str());
    }
    ok = ok && Make_Terrain_Constant_Buffer(TERRAIN_DETAIL_CONSTANT_BYTES, &t.detailBuffer);
    if (!ok) {
        Release_Terrain_Detail();
        t.detailFailed = true;
        s.counters.detailTextures = TERRAIN_TEXTURES_FAILED;
        return false;
    }
    t.detailLoaded = true;
    t.detailDirty = true;
    s.counters.detailTextures = TERRAIN_TEXTURES_LOADED;
    return true;
}

bool RenderCore::Load_Terrain_Rock()
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    // The textures stay loaded, but the height field may have changed since, so the height texture
    // is brought up to date on each use.
    if (t.rockLoaded)
        return Update_Terrain_Height_Texture();
    if (t.rockFailed)
        return false;
    const std::string folder = Terrain_Data_Folder();
    std::string reason;
    bool ok =
        Load_Raw_Dds_Texture(s.device, folder, ROCK_FILES[0], &t.rockCoarse.texture, &t.rockCoarse.view, &reason) &&
        Load_Raw_Dds_Texture(s.device, folder, ROCK_FILES[1], &t.rockFine.texture, &t.rockFine.view, &reason);
    if (!ok)
        logFormat(LogCategory::Client, LogLevel::Warn, "terrain rock layer off: %s", reason.c_str());
    ok = ok && Ensure_Terrain_Clamp_Sampler() &&
         Make_Terrain_Constant_Buffer(TERRAIN_ROCK_CONSTANT_BYTES, &t.rockBuffer) && Update_Terrain_Height_Texture();
    if (!ok) {
        // Whatever part of the layer was made before the failure is dropped again. The shared
        // height texture goes too and is marked for a rebuild, so relief can still make it.
        Release_Terrain_Rock();
        t.rockFailed = true;
        s.counters.rockTextures = TERRAIN_TEXTURES_FAILED;
        return false;
    }
    t.rockLoaded = true;
    t.rockDirty = true;
    s.counters.rockTextures = TERRAIN_TEXTURES_LOADED;
    return true;
}

bool RenderCore::Use_Terrain_Detail()
{
    const TerrainPassState& t = state->terrain;
    const EffectSettings& e = Effects();
    // The order matters: settings and state are tested first, and loading comes last, so files are
    // read only for a layer that can be drawn.
    return (e.flags & EFFECT_TERRAIN_DETAIL) != 0 && e.terrainDetail > 0.0f && t.gridValid && Terrain_Layer_Context() &&
           Load_Terrain_Detail();
}

bool RenderCore::Use_Terrain_Rock()
{
    const TerrainPassState& t = state->terrain;
    const EffectSettings& e = Effects();
    return (e.flags & EFFECT_TERRAIN_ROCK) != 0 && e.terrainRock > 0.0f && t.gridValid && !t.heights.empty() &&
           Terrain_Layer_Context() && Load_Terrain_Rock();
}

bool RenderCore::Use_Terrain_Relief()
{
    TerrainPassState& t = state->terrain;
    const EffectSettings& e = Effects();
    // A device release drops the view but keeps the record, and this is where the view comes back.
    if (!t.reliefView && t.reliefRecord != nullptr)
        t.reliefView = GpuRef<GpuShaderResourceView>::Share(Terrain_Record_View(t.reliefRecord));
    if ((e.flags & EFFECT_TERRAIN_NORMAL) == 0 || e.relief <= 0.0f || !t.reliefView || t.heights.empty() ||
        t.reliefFailed || !Terrain_Layer_Context()) {
        return false;
    }
    if (!Make_Terrain_Constant_Buffer(TERRAIN_RELIEF_CONSTANT_BYTES, &t.reliefBuffer) ||
        !Ensure_Terrain_Clamp_Sampler()) {
        t.reliefFailed = true;
        return false;
    }
    return Update_Terrain_Height_Texture();
}

// The terrain shader's variant in its derived slot, compiled once from its kept source; a failure is
// kept in the slot's failed byte.
CorePixelShader* RenderCore::Get_Terrain_Variant(CorePixelShader* shader, uint32_t slot, bool detail, bool rock,
                                                 bool normal)
{
    // The kept source is needed to compile a variant, so a shader without one has none and the
    // caller goes on with its own choice.
    if (slot >= TERRAIN_VARIANTS || shader == nullptr || !shader->source)
        return nullptr;
    // The slot alone is the key here, and the flags count only at the first compile. Callers must
    // therefore pass a slot that matches its flags.
    if (shader->derived[slot] != nullptr)
        return shader->derived[slot];
    if (shader->derivedFailed[slot] || state->device == nullptr)
        return nullptr;
    // Four defines at most are filled in; the zeroed fifth entry ends the list.
    GPU_SHADER_MACRO defines[5] = {};
    uint32_t count = 0;
    const GPU_SHADER_MACRO one[4] = {
        {"TERRAIN_LIGHT", "1"}, {"TERRAIN_DETAIL", "1"}, {"TERRAIN_ROCK", "1"}, {"TERRAIN_NORMAL", "1"}};
    // The slot ranges are tested from the highest start down. Each range sets its own define
    // whatever the flag says, which is why Select_Terrain_Shader can pass false for normal with a
    // slot of the normal range.
    if (slot >= TERRAIN_VARIANT_LIGHT) {
        defines[count++] = one[0];
        if (detail)
            defines[count++] = one[1];
        if (rock)
            defines[count++] = one[2];
        if (normal)
            defines[count++] = one[3];
    } else if (slot >= TERRAIN_VARIANT_NORMAL) {
        defines[count++] = one[3];
        if (detail)
            defines[count++] = one[1];
        if (rock)
            defines[count++] = one[2];
    } else if (slot >= TERRAIN_VARIANT_ROCK) {
        defines[count++] = one[2];
        if (detail)
            defines[count++] = one[1];
    } else {
        defines[count++] = one[1];
    }
    GpuBlob* code = nullptr;
    GpuPixelShader* made = nullptr;
    if (Compile_Cached_Shader(shader->source.get(), shader->sourceLength, shader->sourceName.c_str(), defines, "ps_4_0",
                              &code) >= 0 &&
        code != nullptr) {
        if (FAILED(state->device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &made))) {
            made = nullptr;
        }
        code->Release();
    }
    if (made == nullptr) {
        // The failure is noted for this slot only; other variants of the same shader can still be
        // compiled.
        shader->derivedFailed[slot] = true;
        return nullptr;
    }
    auto* record = new CorePixelShader;
    record->shader = made;
    shader->derived[slot] = record;
    // The count covers the whole slot range and not the number compiled, so null entries may lie
    // between filled ones.
    shader->derivedCount = TERRAIN_VARIANTS;
    return record;
}

CorePixelShader* RenderCore::Select_Terrain_Shader(CorePixelShader* current, CorePixelShader* chosen)
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    // The flags are cleared before any early return, so a draw outside the terrain pass does not
    // bind the layers of the draw before it.
    t.drawDetail = t.drawRock = t.drawRelief = false;
    if (!t.terrainPass)
        return chosen;
    s.counters.detailCandidates += 1;
    // A variant can stand in only for the current shader. If another one was chosen, or the source
    // is not kept, the choice is left alone.
    if (chosen != current || current == nullptr || !current->source)
        return chosen;
    bool detail = Use_Terrain_Detail();
    // Rock is asked before relief because a failed rock load drops the height texture, which
    // Use_Terrain_Relief then builds again.
    bool rock = Use_Terrain_Rock();
    const uint32_t d = detail ? 1 : 0;
    const uint32_t r = rock ? 1 : 0;
    CorePixelShader* result = chosen;
    CorePixelShader* variant = nullptr;
    // Variants are tried from richest to plainest: relief, then rock, then detail, then the plain
    // shader. The slot adds 1 for detail and 2 for rock, so relief with both uses
    // TERRAIN_VARIANT_NORMAL + 3.
    if (Use_Terrain_Relief() &&
        (variant = Get_Terrain_Variant(current, TERRAIN_VARIANT_NORMAL + d + 2 * r, detail, rock, false)) != nullptr) {
        result = variant;
        t.drawRelief = true;
        s.counters.reliefDraws += 1;
        if (rock)
            s.counters.rockDraws += 1;
    } else if (rock &&
               (variant = Get_Terrain_Variant(current, TERRAIN_VARIANT_ROCK + d, detail, true, false)) != nullptr) {
        result = variant;
        s.counters.rockDraws += 1;
    } else if (detail &&
               (variant = Get_Terrain_Variant(current, TERRAIN_VARIANT_DETAIL, true, false, false)) != nullptr) {
        result = variant;
        // Rock can still be set here if its variant did not compile. The detail variant has no
        // rock code, so its bindings are switched off.
        rock = false;
    } else {
        detail = rock = false;
    }
    if (detail)
        s.counters.detailDraws += 1;
    t.drawDetail = detail;
    t.drawRock = rock;
    return result;
}

void RenderCore::Bind_Terrain_Detail()
{
    TerrainPassState& t = state->terrain;
    Update_Layer_Sampler(&t.detailSampler);
    Upload_Terrain_Detail_Constants();
    GpuBuffer* buffer = t.detailBuffer.Get();
    Call().PSSetConstantBuffers(TERRAIN_DETAIL_CONSTANT_SLOT, 1, &buffer);
    // Two views from slot 9 on fill detail_a and detail_b in one call.
    GpuShaderResourceView* views[2] = {t.detailA.view.Get(), t.detailB.view.Get()};
    Call().PSSetShaderResources(DETAIL_TEXTURE_SLOT, 2, views);
    GpuSamplerState* sampler = t.detailSampler.sampler.Get();
    Call().PSSetSamplers(DETAIL_SAMPLER_SLOT, 1, &sampler);
}

// Words 4-19 of the detail block and the upload when they or the table changed.
void RenderCore::Upload_Terrain_Detail_Constants()
{
    TerrainPassState& t = state->terrain;
    uint32_t* c = t.detailConstants;
    const uint32_t fixed[4] = {Float_Bits(40.0f), Float_Bits(1.0f / 70.0f), Float_Bits(Effects().terrainDetail), 0};
    // Of these four words only the detail strength can change; changes to the table arrive through
    // detailDirty.
    if (!t.detailDirty && std::memcmp(c + 4, fixed, sizeof fixed) == 0)
        return;
    c[0] = Float_Bits(t.atlasWidth);
    c[1] = Float_Bits(t.atlasHeight);
    c[2] = Float_Bits(t.inversePitch);
    c[3] = Float_Bits(t.inverseTileSize);
    std::memcpy(c + 4, fixed, sizeof fixed);
    for (uint32_t i = 8; i < 16; ++i)
        c[i] = Float_Bits(1.0f);
    c[16] = Float_Bits(3.0f);
    c[17] = Float_Bits(1.0f);
    c[18] = c[19] = 0;
    // Columns and rows go in as plain integers, unlike the float words before them.
    c[20] = static_cast<uint32_t>(t.columns);
    c[21] = static_cast<uint32_t>(t.rows);
    c[22] = c[23] = 0;
    std::memcpy(c + TERRAIN_DETAIL_HEADER_WORDS, t.classWords, sizeof t.classWords);
    if (t.detailBuffer && Write_Constants(t.detailBuffer.Get(), c, TERRAIN_DETAIL_CONSTANT_BYTES, "terraindetail")) {
        t.detailDirty = false;
    }
}

void RenderCore::Bind_Terrain_Rock(bool detailBound)
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    const EffectSettings& e = Effects();
    Update_Layer_Sampler(&t.rockSampler);
    float* c = t.rockConstants;
    const float strength = std::min(e.terrainRock, 1.0f);
    const float fixed[4] = {1.0f / 64.0f, 0.0625f, 4.0f, strength};
    // Flat snow needs at least one counted snow cell, since snowColour would otherwise be black.
    const bool flatSnow = (e.flags & EFFECT_FLAT_SNOW) != 0 && t.snowCount > 0;
    const float snow = flatSnow ? std::clamp(e.flatSnow, 0.0f, 1.0f) : 0.0f;
    // Words 8 to 11 and word 27 follow the settings and are compared here. The others come from
    // the height field and the table, whose setters raise rockDirty.
    if (t.rockDirty || std::memcmp(c + 8, fixed, sizeof fixed) != 0 || c[27] != snow) {
        c[0] = t.heightWidth > 0 ? 1.0f / static_cast<float>(t.heightWidth) : 0.0f;
        c[1] = t.heightHeight > 0 ? 1.0f / static_cast<float>(t.heightHeight) : 0.0f;
        // The half moves from a texel's edge to its centre: a border of 8 gives 8.5.
        c[2] = static_cast<float>(t.heightBorder) + 0.5f;
        c[3] = Reciprocal_Or(t.cellSize, 0.1f);
        const float middle[4] = {0.13f, 0.25f, 10.0f, 0.35f};
        std::copy(middle, middle + 4, c + 4);
        std::copy(fixed, fixed + 4, c + 8);
        c[12] = 1.2f;
        // The texture yields height / 255, so this factor leads back to the scaled height. A byte
        // of 100 with a scale of 0.5 gives 100 / 255 * 127.5 = 50, in step with lowestHeight.
        c[13] = t.heightScale * 255.0f;
        const float tail[10] = {0.5f, 1.5f, 0.5f, 0.4f, 0.2f, 0.85f, 1.12f, 0.9939884f, 0.02f, 0.06f};
        std::copy(tail, tail + 10, c + 14);
        std::copy(t.snowColour, t.snowColour + 3, c + 24);
        c[27] = snow;
        std::memcpy(c + TERRAIN_ROCK_HEADER_WORDS, t.averageColours, sizeof t.averageColours);
        if (Write_Constants(t.rockBuffer.Get(), c, TERRAIN_ROCK_CONSTANT_BYTES, "terrainrock"))
            t.rockDirty = false;
    }
    // The detail block has to be at its slot for the rock layer even when detail is not drawn. Its
    // buffer may not exist yet, as only a detail load would have made it.
    if (!detailBound && Make_Terrain_Constant_Buffer(TERRAIN_DETAIL_CONSTANT_BYTES, &t.detailBuffer)) {
        Upload_Terrain_Detail_Constants();
        GpuBuffer* detail = t.detailBuffer.Get();
        Call().PSSetConstantBuffers(TERRAIN_DETAIL_CONSTANT_SLOT, 1, &detail);
    }
    GpuBuffer* buffer = t.rockBuffer.Get();
    Call().PSSetConstantBuffers(TERRAIN_ROCK_CONSTANT_SLOT, 1, &buffer);
    GpuShaderResourceView* height = t.heightTexture.view.Get();
    Call().PSSetShaderResources(TERRAIN_HEIGHT_RESOURCE_SLOT, 1, &height);
    GpuShaderResourceView* views[2] = {t.rockCoarse.view.Get(), t.rockFine.view.Get()};
    Call().PSSetShaderResources(ROCK_TEXTURE_SLOT, 2, views);
    // The clamp sampler lands in slot 11, right after the rock sampler, which is the slot
    // Bind_Terrain_Relief uses for it too.
    GpuSamplerState* samplers[2] = {t.rockSampler.sampler.Get(), t.clampSampler.Get()};
    Call().PSSetSamplers(ROCK_SAMPLER_SLOT, 2, samplers);
}

void RenderCore::Bind_Terrain_Relief()
{
    TerrainPassState& t = state->terrain;
    const float strength = std::min(Effects().relief, 2.0f);
    // The first four values are the same height field mapping as in the rock block. Strength goes
    // up to 2, but two later words cap it at 1: a relief of 1.6 gives 1.6, then 0.25 and 1.
    const float values[16] = {t.heightWidth > 0 ? 1.0f / static_cast<float>(t.heightWidth) : 0.0f,
                              t.heightHeight > 0 ? 1.0f / static_cast<float>(t.heightHeight) : 0.0f,
                              static_cast<float>(t.heightBorder) + 0.5f,
                              Reciprocal_Or(t.cellSize, 0.1f),
                              strength,
                              t.heightScale * 255.0f,
                              0.5f,
                              1.5f,
                              0.15f,
                              2.857143f,
                              std::min(1.0f, strength) * 0.25f,
                              48.0f,
                              -0.58441556f,
                              0.58441556f,
                              std::min(1.0f, strength),
                              0.0f};
    if (t.reliefDirty || std::memcmp(values, t.reliefConstants, sizeof values) != 0) {
        std::memcpy(t.reliefConstants, values, sizeof values);
        if (Write_Constants(t.reliefBuffer.Get(), values, sizeof values, "terrainrelief"))
            t.reliefDirty = false;
    }
    GpuBuffer* buffer = t.reliefBuffer.Get();
    Call().PSSetConstantBuffers(TERRAIN_RELIEF_CONSTANT_SLOT, 1, &buffer);
    GpuShaderResourceView* height = t.heightTexture.view.Get();
    // The height texture is bound here as well, because relief can be drawn without the rock
    // layer.
    Call().PSSetShaderResources(TERRAIN_HEIGHT_RESOURCE_SLOT, 1, &height);
    GpuShaderResourceView* atlas = t.reliefView.Get();
    Call().PSSetShaderResources(RELIEF_TEXTURE_SLOT, 1, &atlas);
    GpuSamplerState* clamp = t.clampSampler.Get();
    Call().PSSetSamplers(CLAMP_SAMPLER_SLOT, 1, &clamp);
}

void RenderCore::Bind_Terrain_Layers()
{
    const TerrainPassState& t = state->terrain;
    // Detail comes before rock, and rock is told whether the detail block is already bound.
    if (t.drawDetail)
        Bind_Terrain_Detail();
    if (t.drawRock)
        Bind_Terrain_Rock(t.drawDetail);
    if (t.drawRelief)
        Bind_Terrain_Relief();
    if (t.drawLight)
        Bind_Terrain_Light();
}

// ---- release ----

void RenderCore::Release_Terrain_Detail()
{
    TerrainPassState& t = state->terrain;
    t.detailA.Reset();
    t.detailB.Reset();
    t.detailSampler = LayerSampler{};
    t.detailBuffer.Reset();
    t.detailLoaded = false;
}

void RenderCore::Release_Terrain_Rock()
{
    TerrainPassState& t = state->terrain;
    t.rockCoarse.Reset();
    t.rockFine.Reset();
    t.rockSampler = LayerSampler{};
    t.rockBuffer.Reset();
    t.rockLoaded = false;
    t.heightTexture.Reset();
    // The rebuild is asked for only if heights are stored; the CPU copy outlives the texture.
    t.rebuildHeight = !t.heights.empty();
}

void RenderCore::Release_Terrain_Device_Objects()
{
    TerrainPassState& t = state->terrain;
    // What hangs on the device goes, while the heights, the detail table and the relief record
    // stay, so the layers can be built again without new calls to the setters.
    Release_Terrain_Resources();
    t.lightBuffer.Reset();
    t.lightBlockOnVertex = false;
    t.lightDirty = true;
    t.lightsEnabled = false;
    t.heightTexture.Reset();
    t.rebuildHeight = !t.heights.empty();
    t.reliefView.Reset();
    t.classView.Reset();
}

void RenderCore::Release_Terrain_Resources()
{
    TerrainPassState& t = state->terrain;
    Release_Terrain_Detail();
    Release_Terrain_Rock();
    t.clampSampler.Reset();
    t.reliefBuffer.Reset();
    // New buffers start without the old contents, so each block has to be written in full at its
    // next bind.
    t.detailDirty = t.rockDirty = t.reliefDirty = true;
    Release_Tessellation_Resources();
}
