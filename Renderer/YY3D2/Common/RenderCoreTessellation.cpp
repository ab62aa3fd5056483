// Terrain tessellation: the class set and its height image, the mask, the hull, domain and probe
// shaders, the TERRAIN_TESS vertex shaders, the 4224-byte constants, the displacement bounds, the
// per-draw patch binding and the ring of 32 pipeline-statistics queries.
#include <algorithm>
#include <cstring>

#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"

namespace {

// Direct3D 11 numbers its patch lists from 33 for one control point, so three control points give
// 35.
constexpr uint32_t TESS_PATCH_LIST = 35; // three-control-point patch list
constexpr uint32_t TESS_TRIANGLE_LIST = 4;
// Pipeline statistics are eleven 64-bit counters, 11 * 8 = 88 bytes. The constants below are
// indices into them: clipper invocations, hull shader invocations and domain shader invocations.
constexpr uint32_t TESS_STATISTICS_BYTES = 88;
constexpr uint32_t STATISTIC_CLIPPER = 5;
constexpr uint32_t STATISTIC_HULL = 8;
constexpr uint32_t STATISTIC_DOMAIN = 9;

// Compiles a render-core shader file with no defines through the cache; null on any failure.
GpuBlob* Compile_File(const char* file, const char* profile)
{
    // The caller owns the returned blob and has to release it.
    uint32_t length = 0;
    const std::unique_ptr<char[]> source = Load_Shader_Source(file, &length);
    if (!source)
        return nullptr;
    // The define list ends at an entry with a null name, so a single null entry means no defines.
    const GPU_SHADER_MACRO none[1] = {{nullptr, nullptr}};
    GpuBlob* code = nullptr;
    if (Compile_Cached_Shader(source.get(), length, file, none, profile, &code) < 0)
        return nullptr;
    return code;
}

} // namespace

float RenderCore::Probe_Scale() const
{
    // The probe enlarges displacements eightfold. The rock height, the class amount and the bounds
    // all take this factor, so the bounds grow along with the surface.
    return Effects().terrainTessProbe != 0 ? 8.0f : 1.0f;
}

// ---- 126 ----

void RenderCore::Set_Tessellation_Classes(const TessellationClassSet* classes, bool set)
{
    TerrainPassState& t = state->terrain;
    if (!set) {
        // An unset counts only for the set in use. If another set has replaced it in the meantime,
        // the late unset is ignored and the newer set stays.
        if (classes == nullptr || classes->texture != t.classRecord)
            return;
        t.classView.Reset();
        t.classRecord = nullptr;
        t.classHeights.clear();
        t.mask.clear();
        t.classWidth = t.classHeight = 0;
        t.classHeightTexture.Reset();
        t.maskTexture.Reset();
        return;
    }
    if (classes == nullptr)
        return;
    t.classView.Reset();
    t.classRecord = classes->texture;
    // The record may not have a view yet. Use_Terrain_Tessellation asks again while classView is
    // empty.
    t.classView = GpuRef<GpuShaderResourceView>::Share(Terrain_Record_View(classes->texture));
    t.scaleU = classes->scaleU;
    t.scaleV = classes->scaleV;
    const uint32_t count = std::min(classes->classCount, TESSELLATION_CLASSES);
    // Turned on by a class with a positive fourth value. While it is false,
    // Write_Tessellation_Header sends a displacement amount of 0.
    t.anyDisplacement = false;
    // The class table follows the header in the same constant array, four floats per class.
    float* entries = t.tessConstants + TESSELLATION_HEADER_FLOATS;
    for (uint32_t i = 0; i < TESSELLATION_CLASSES; ++i) {
        const float* entry = classes->classes[i];
        float* out = entries + 4 * i;
        // Unused classes, and those whose third value is not positive, get the neutral entry 0, 0,
        // 2, 0, so the third value in the table stays above zero.
        if (i < count && entry[2] > 0.0f) {
            std::copy(entry, entry + 4, out);
        } else {
            out[0] = out[1] = out[3] = 0.0f;
            out[2] = 2.0f;
        }
        if (i < count && entry[3] > 0.0f)
            t.anyDisplacement = true;
    }
    // Dropping the textures makes Create_Tessellation_Resources build new ones from the new image.
    // If no image is given or it is refused, classHeights stays empty and the terrain is drawn
    // without tessellation.
    t.classHeightTexture.Reset();
    t.maskTexture.Reset();
    t.classHeights.clear();
    t.mask.clear();
    t.classWidth = t.classHeight = 0;
    if (classes->heights != nullptr && classes->width > 0 && classes->height > 0) {
        // Sizes in 64 bits; a side above the map limit is refused.
        if (static_cast<uint32_t>(classes->width) > TERRAIN_MAX_SIDE ||
            static_cast<uint32_t>(classes->height) > TERRAIN_MAX_SIDE) {
            logFormat(LogCategory::Client, LogLevel::Warn,
                      "tessellation class image %d x %d refused: a side is above %u", classes->width, classes->height,
                      TERRAIN_MAX_SIDE);
        } else {
            const uint64_t texels = static_cast<uint64_t>(classes->width) * static_cast<uint64_t>(classes->height);
            // The image has four bytes per texel and is copied here, because the texture is made
            // later. A 256 x 256 image takes 262144 bytes.
            t.classHeights.assign(classes->heights, classes->heights + texels * 4);
            // The mask has one byte per texel and starts at 255 everywhere, until
            // Upload_Tessellation_Mask replaces it.
            t.mask.assign(texels, 255);
            t.classWidth = static_cast<uint32_t>(classes->width);
            t.classHeight = static_cast<uint32_t>(classes->height);
        }
    }
    t.tessDirty = true;
    state->counters.tessHeights = t.anyDisplacement ? 1 : 0;
}

// ---- 127 ----

void RenderCore::Upload_Tessellation_Mask(const uint8_t* mask, uint32_t width, uint32_t height)
{
    TerrainPassState& t = state->terrain;
    // The mask must match the class image exactly, since the copy below takes its length from the
    // stored mask and not from the arguments.
    if (mask == nullptr || t.mask.empty() || width != t.classWidth || height != t.classHeight)
        return;
    std::memcpy(t.mask.data(), mask, t.mask.size());
    // If the texture does not exist yet, the stored copy is enough: Create_Tessellation_Resources
    // uses it as the initial data. The row pitch equals the width at one byte per texel.
    if (t.maskTexture.texture && state->context != nullptr) {
        Call().UpdateSubresource(t.maskTexture.texture.Get(), 0, nullptr, t.mask.data(), width, 0);
        UploadTrace::Record_Upload("tessmask", t.maskTexture.texture.Get(), 0, t.mask.data(),
                                   static_cast<uint32_t>(t.mask.size()), false);
    }
}

// ---- resources ----

bool RenderCore::Create_Tessellation_Resources()
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    // A failure is remembered, so shaders that do not compile are not tried again for each draw.
    // Release_Tessellation_Resources leaves this flag set.
    if (t.tessFailed || s.device == nullptr)
        return false;
    // Shaders, constants and samplers are made once and outlive a change of class set. The two
    // class textures further down are rebuilt for each set.
    if (!t.resourcesMade) {
        bool ok = true;
        if (GpuBlob* code = Compile_File("terraintess.hs.hlsl", "hs_5_0")) {
            ok = SUCCEEDED(s.device->CreateHullShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr,
                                                      t.hullShader.Put())) &&
                 t.hullShader;
            // The device keeps its own copy of the bytecode, so the blob can go whether or not the
            // shader was created.
            code->Release();
        } else {
            ok = false;
        }
        if (ok) {
            if (GpuBlob* code = Compile_File("terraintess.ds.hlsl", "ds_5_0")) {
                ok = SUCCEEDED(s.device->CreateDomainShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr,
                                                            t.domainShader.Put())) &&
                     t.domainShader;
                code->Release();
            } else {
                ok = false;
            }
        }
        if (ok && Effects().terrainTessProbe != 0 && t.probeShader == nullptr) {
            // The probe is optional: without it the tessellated terrain draws with its own shaders.
            if (GpuPixelShader* probe = Compile_Effect_Pixel_Shader("terraintessprobe.ps.hlsl", nullptr, "ps_4_0")) {
                t.probeShader = new CorePixelShader;
                t.probeShader->shader = probe;
            }
        }
        ok = ok && Make_Terrain_Constant_Buffer(TESSELLATION_CONSTANT_BYTES, &t.tessBuffer) &&
             Make_Linear_Sampler(D3D11_TEXTURE_ADDRESS_CLAMP, 0, 0.0f, &t.tessClamp) &&
             Make_Linear_Sampler(D3D11_TEXTURE_ADDRESS_WRAP, 0, 0.0f, &t.tessWrap);
        if (!ok) {
            logFormat(LogCategory::Client, LogLevel::Warn,
                      "terrain tessellation off: its hull or domain shader, constants or samplers could not be made");
            // Some of the objects may already exist at this point, so the whole group is released
            // and no half-made set is left behind.
            Release_Tessellation_Resources();
            t.tessFailed = true;
            return false;
        }
        t.resourcesMade = true;
        // The new buffer is empty, so the next Bind_Terrain_Tessellation has to fill it even if
        // the constants have not changed.
        t.tessDirty = true;
    }
    // Runs for the first use and again after Set_Tessellation_Classes has dropped the textures.
    if (!t.classHeightTexture.view && !t.classHeights.empty()) {
        t.classHeightTexture.Reset();
        t.maskTexture.Reset();
        // The heights do not change during the life of a set, so their texture is immutable. The
        // mask is updated in place by UpdateSubresource, which an immutable texture does not
        // allow, so it uses default usage.
        const GPU_TEXTURE2D_DESC heights = Texture_Desc(t.classWidth, t.classHeight, GPU_FORMAT_R8G8B8A8_UNORM, 1,
                                                        D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE);
        const GPU_SUBRESOURCE_DATA heightData = {t.classHeights.data(), 4 * t.classWidth, 0};
        const GPU_TEXTURE2D_DESC mask = Texture_Desc(t.classWidth, t.classHeight, GPU_FORMAT_R8_UNORM, 1,
                                                     D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE);
        const GPU_SUBRESOURCE_DATA maskData = {t.mask.data(), t.classWidth, 0};
        auto make = [&](const GPU_TEXTURE2D_DESC& desc, const GPU_SUBRESOURCE_DATA& data, TerrainTexture* out) {
            // A texture without a view is of no use to the draw, so if either step fails both are
            // dropped and the check on the views at the end returns false.
            if (FAILED(s.device->CreateTexture2D(&desc, &data, out->texture.Put())) || !out->texture ||
                FAILED(s.device->CreateShaderResourceView(out->texture.Get(), nullptr, out->view.Put())) ||
                !out->view) {
                out->Reset();
            }
        };
        make(heights, heightData, &t.classHeightTexture);
        make(mask, maskData, &t.maskTexture);
    }
    return t.classHeightTexture.view && t.maskTexture.view && Update_Terrain_Height_Texture();
}

void RenderCore::Release_Tessellation_Resources()
{
    TerrainPassState& t = state->terrain;
    // The stages are unbound before their shaders are released. Unbinding needs a context, which
    // may already be gone when this runs.
    if (state->context != nullptr)
        Unbind_Tessellation();
    t.hullShader.Reset();
    t.domainShader.Reset();
    Release_Pixel_Shader_Record(t.probeShader);
    t.probeShader = nullptr;
    for (CoreVertexShader*& shader : t.vertexVariants) {
        Release_Vertex_Shader_Record(shader);
        shader = nullptr;
    }
    t.tessBuffer.Reset();
    t.tessClamp.Reset();
    t.tessWrap.Reset();
    t.classHeightTexture.Reset();
    t.maskTexture.Reset();
    for (auto& query : t.queries)
        query.Reset();
    // The query objects are gone, so every slot goes back to free and the running index to -1.
    // Otherwise End_Tessellation_Query would index an empty slot.
    std::fill(std::begin(t.queryState), std::end(t.queryState), TESS_QUERY_FREE);
    t.runningQuery = -1;
    t.resourcesMade = false;
    t.stagesBound = false;
}

// ---- use ----

bool RenderCore::Use_Terrain_Tessellation()
{
    const RenderCoreState& s = *state;
    TerrainPassState& t = state->terrain;
    const EffectSettings& e = Effects();
    // The class texture may have received its view after the set was handed over, so it is looked
    // up again until there is one.
    if (!t.classView && t.classRecord != nullptr)
        t.classView = GpuRef<GpuShaderResourceView>::Share(Terrain_Record_View(t.classRecord));
    // The cheap tests come first, because the last one may compile shaders and create textures. A
    // strength of exactly 0 passes, so patches are still drawn, with a class displacement of 0.
    return (e.flags & EFFECT_TERRAIN_TESS) != 0 && e.tessellation >= 0.0f && t.classRecord != nullptr && t.classView &&
           !t.classHeights.empty() && !t.heights.empty() && !Off_Screen_Target_Bound() && s.context != nullptr &&
           Create_Tessellation_Resources();
}

float RenderCore::Rock_Displacement_Height()
{
    const EffectSettings& e = Effects();
    if ((e.flags & EFFECT_ROCK_TESS) == 0 || e.rockTessellation <= 0.0f || !Use_Terrain_Rock())
        return 0.0f;
    // The strength is capped at 2 and the rock amount at 1. A strength of 1 with a rock amount of
    // 0.5 gives 1 * 0.5 * 4 = 2 units, or 16 with the probe.
    return std::min(2.0f, e.rockTessellation) * std::min(1.0f, e.terrainRock) * 4.0f * Probe_Scale();
}

float RenderCore::Terrain_Displacement_Bound(float rock) const
{
    // The larger of the two displacements counts, not their sum. A rock height of 2 and a strength
    // of 1 without the probe give max(1.2, 0.45) = 1.2.
    return std::max(0.6f * rock, Probe_Scale() * 0.45f * Effects().tessellation);
}

// Besides returning the bound, this stores the rock height that Terrain_Shadow_Displacement_Bound
// reads later.
float RenderCore::Get_Terrain_Displacement()
{
    if (!Use_Terrain_Tessellation())
        return 0.0f;
    TerrainPassState& t = state->terrain;
    t.rockDisplacement = Rock_Displacement_Height();
    state->counters.tessRock = t.rockDisplacement;
    return Terrain_Displacement_Bound(t.rockDisplacement);
}

float RenderCore::Terrain_Shadow_Displacement_Bound() const
{
    const TerrainPassState& t = state->terrain;
    // This const query creates nothing. It returns 0 until the resources have been made, and
    // afterwards uses the rock height that was stored last.
    if ((Effects().flags & EFFECT_TERRAIN_TESS) == 0 || t.classRecord == nullptr || !t.resourcesMade)
        return 0.0f;
    return Terrain_Displacement_Bound(t.rockDisplacement);
}

CoreVertexShader* RenderCore::Get_Tessellation_Vertex_Shader(uint32_t key)
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    // The range is tested before the key indexes the variant array. The shift binds tighter than
    // the &, so this picks the one bit that marks the key as failed.
    if (key >= TESSELLATION_VERTEX_KEYS || (t.vertexFailed >> (key % 64) & 1) != 0)
        return nullptr;
    if (t.vertexVariants[key] != nullptr)
        return t.vertexVariants[key];
    uint32_t length = 0;
    const char* source = s.fixedFunction->Vertex_Source(&length);
    // A missing source or device is not recorded as a failure, so the same key can succeed on a
    // later draw.
    if (source == nullptr || s.device == nullptr)
        return nullptr;
    FfpDefines defines;
    Fixed_Function_Defines(key & 0x3F, &defines);
    // At most six fixed-function defines are copied. With TERRAIN_TESS that makes seven, and the
    // eighth entry stays zero as the terminator the compiler needs.
    GPU_SHADER_MACRO list[8] = {};
    uint32_t count = 0;
    for (const GPU_SHADER_MACRO* define = defines.list; define->Name != nullptr && count < 6; ++define) {
        list[count++] = *define;
    }
    list[count++] = {"TERRAIN_TESS", "1"};
    GpuBlob* code = nullptr;
    GpuVertexShader* shader = nullptr;
    if (Compile_Cached_Shader(source, length, "ffp.vs.hlsl", list, "vs_5_0", &code) >= 0 && code != nullptr &&
        (FAILED(s.device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader)) ||
         shader == nullptr)) {
        shader = nullptr;
    }
    if (shader == nullptr) {
        // Compilation may have succeeded although the shader could not be created, so the blob
        // still has to be released here.
        if (code != nullptr)
            code->Release();
        // Marks the key so that later draws with it return at once and stay plain instead of
        // compiling again.
        t.vertexFailed |= 1ull << (key % 64);
        return nullptr;
    }
    auto* record = new CoreVertexShader;
    record->shader = shader;
    // The record takes over the bytecode, which Direct3D needs again to match an input layout to
    // the vertex shader.
    record->code = code;
    t.vertexVariants[key] = record;
    return record;
}

// The tessellated form of the draw: its vertex shader (or null when the draw stays plain).
CoreVertexShader* RenderCore::Choose_Tessellation_Vertex_Shader(uint32_t topology)
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    // Cleared before the tests, so a draw that returns early does not inherit the state of the one
    // before it.
    t.drawTessellated = false;
    // Only a triangle list can be drawn as patches here: each group of three vertices becomes one
    // three-point patch with the same vertex and index data. User shaders, particles and instanced
    // draws stay plain.
    if (!t.tessOn || s.draw.userVertexShader != nullptr || s.particles.particleDraw || s.particles.instancedDraw ||
        topology != TESS_TRIANGLE_LIST || !Use_Terrain_Tessellation()) {
        return nullptr;
    }
    CoreVertexShader* shader = Get_Tessellation_Vertex_Shader(Vertex_Shader_Key(s.vertexDeclaration));
    t.drawTessellated = shader != nullptr;
    return shader;
}

uint32_t RenderCore::Tessellation_Topology() const
{
    // With a hull shader bound, Direct3D accepts only patch lists, so a tessellated draw has to
    // swap its triangle list for this topology.
    return TESS_PATCH_LIST;
}

CorePixelShader* RenderCore::Select_Tessellation_Probe(CorePixelShader* chosen)
{
    TerrainPassState& t = state->terrain;
    if (!t.drawTessellated || Effects().terrainTessProbe == 0 || t.probeShader == nullptr)
        return chosen;
    // The probe replaces the whole pixel shader, so the layer flags are cleared.
    // Select_Terrain_Light_Shader then sees no layers and keeps the probe.
    t.drawDetail = t.drawRock = t.drawRelief = false;
    return t.probeShader;
}

void RenderCore::Write_Tessellation_Header(float* c)
{
    const RenderCoreState& s = *state;
    const TerrainPassState& t = s.terrain;
    const EffectSettings& e = Effects();
    // Before a viewport has been set, the requested size stands in for it, so the half sizes are
    // not taken from an empty viewport.
    const bool viewSet = s.viewport.width > 0 && s.viewport.height > 0;
    const float width = static_cast<float>(viewSet ? s.viewport.width : s.requestedWidth);
    const float height = static_cast<float>(viewSet ? s.viewport.height : s.requestedHeight);
    // The floor of 1 keeps the reciprocal below finite, and 64 in the next line is the highest
    // tessellation factor Direct3D 11 supports.
    const float pixels = std::max(e.terrainTessPixels, 1.0f);
    const float factor = std::clamp(e.terrainTessMax, 1.0f, 64.0f);
    // Grows with the viewport height and with one element of the transform. A height of 1000 and
    // an element of 2 give 20000; with 10 pixels the second to last header value is then 10 * 20 /
    // 20000 = 0.01.
    const float lod = height * 10.0f * s.fixedState.transforms[3][5];
    // A strength of 1 gives 0.9, and half of that is the 0.45 used in Terrain_Displacement_Bound.
    // Strengths above 2 add nothing here.
    const float amount = t.anyDisplacement ? std::min(e.tessellation, 2.0f) * 0.9f * Probe_Scale() : 0.0f;
    const float cell = t.cellSize > 0.0f ? t.cellSize : 10.0f;
    // The order is the layout of the constant buffer, so values must not be moved. The fourteenth
    // is the displacement bound plus one unit of margin: a rock height of 2 and an amount of 0.9
    // give max(1.2, 0.45) + 1 = 2.2.
    const float values[TESSELLATION_HEADER_FLOATS] = {width * 0.5f,
                                                      height * 0.5f,
                                                      1.0f / pixels,
                                                      factor,
                                                      lod,
                                                      40.0f,
                                                      1.0f / 60.0f,
                                                      amount,
                                                      Reciprocal_Cell_Size(),
                                                      static_cast<float>(t.heightBorder),
                                                      t.classWidth > 0 ? 1.0f / static_cast<float>(t.classWidth) : 1.0f,
                                                      t.classHeight > 0 ? 1.0f / static_cast<float>(t.classHeight)
                                                                        : 1.0f,
                                                      t.heightScale * 255.0f,
                                                      std::max(0.6f * t.rockDisplacement, 0.5f * amount) + 1.0f,
                                                      0.13f,
                                                      20.0f,
                                                      t.scaleU,
                                                      t.scaleV,
                                                      e.terrainTessProbe != 0 ? 1.0f : 0.0f,
                                                      t.anyDisplacement ? 1.0f : 0.0f,
                                                      t.rockDisplacement,
                                                      0.2f,
                                                      10.0f,
                                                      0.35f,
                                                      1.0f / 64.0f,
                                                      0.0625f,
                                                      20.0f,
                                                      1.0f / 30.0f,
                                                      0.5f,
                                                      cell / factor,
                                                      lod > 0.0f ? pixels * 20.0f / lod : 0.0f,
                                                      0.0f};
    std::copy(values, values + TESSELLATION_HEADER_FLOATS, c);
}

void RenderCore::Bind_Terrain_Tessellation()
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    DrawState& d = s.draw;
    // Has to come before the header is written, because Write_Tessellation_Header takes the rock
    // height from the pass state.
    t.rockDisplacement = Rock_Displacement_Height();
    s.counters.tessRock = t.rockDisplacement;
    float header[TESSELLATION_HEADER_FLOATS];
    Write_Tessellation_Header(header);
    // Only the header is compared. The class table behind it changes in Set_Tessellation_Classes,
    // which sets tessDirty for it.
    if (t.tessDirty || std::memcmp(header, t.tessConstants, sizeof header) != 0) {
        std::copy(header, header + TESSELLATION_HEADER_FLOATS, t.tessConstants);
        if (Write_Constants(t.tessBuffer.Get(), t.tessConstants, TESSELLATION_CONSTANT_BYTES, "tessellation")) {
            t.tessDirty = false;
        }
    }
    const bool rock = t.rockDisplacement > 0.0f;
    GpuBuffer* perView = d.constants[0].Get();
    GpuBuffer* tessellation = t.tessBuffer.Get();
    Call().HSSetShader(t.hullShader.Get());
    Call().DSSetShader(t.domainShader.Get());
    // Each shader stage has its own binding slots, so the per-view block and the tessellation
    // constants are bound to the hull and the domain stage separately.
    Call().HSSetConstantBuffers(0, 1, &perView);
    Call().HSSetConstantBuffers(TESSELLATION_CONSTANT_SLOT, 1, &tessellation);
    Call().DSSetConstantBuffers(0, 1, &perView);
    Call().DSSetConstantBuffers(TESSELLATION_CONSTANT_SLOT, 1, &tessellation);
    GpuShaderResourceView* height = t.heightTexture.view.Get();
    GpuSamplerState* clamp = t.tessClamp.Get();
    // The hull stage gets the height texture and its sampler only when rock is displaced.
    if (rock) {
        Call().HSSetShaderResources(0, 1, &height);
        Call().HSSetSamplers(0, 1, &clamp);
    }
    // The order gives the domain shader's texture slots: terrain height, class heights, mask,
    // class view and then the two rock textures. Without rock just the first four are bound, and
    // the wrap sampler is left out too.
    GpuShaderResourceView* views[6] = {height,
                                       t.classHeightTexture.view.Get(),
                                       t.maskTexture.view.Get(),
                                       t.classView.Get(),
                                       rock ? t.rockCoarse.view.Get() : nullptr,
                                       rock ? t.rockFine.view.Get() : nullptr};
    Call().DSSetShaderResources(0, rock ? 6 : 4, views);
    GpuSamplerState* samplers[2] = {clamp, t.tessWrap.Get()};
    Call().DSSetSamplers(0, rock ? 2 : 1, samplers);
    // Tells Unbind_Tessellation that there is something to take off; without it the hull and
    // domain shaders would stay on for later draws.
    t.stagesBound = true;
    t.drawnThisFrame = true;
    s.counters.tessDraws += 1;
}

void RenderCore::Unbind_Tessellation()
{
    TerrainPassState& t = state->terrain;
    // Repeated calls cost nothing, and no device call is made if nothing was bound. Otherwise
    // callers need a context, which is why several of them test for one first.
    if (!t.stagesBound)
        return;
    // Removing the two shaders is enough to switch tessellation off, so their constants, textures
    // and samplers stay bound.
    Call().HSSetShader(nullptr);
    Call().DSSetShader(nullptr);
    t.stagesBound = false;
}

// ---- 124 and the statistics queries ----

void RenderCore::Collect_Tessellation_Queries()
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    if (s.context == nullptr)
        return;
    for (uint32_t i = 0; i < TESSELLATION_QUERIES; ++i) {
        // Slots that are free or still running are skipped, since results exist only for a query
        // that has been ended.
        if (t.queryState[i] != TESS_QUERY_ENDED || !t.queries[i])
            continue;
        uint64_t statistics[TESS_STATISTICS_BYTES / 8] = {};
        // GetData does not wait. A query whose result is not ready returns something other than
        // S_OK and keeps its ended state, so a later call picks it up.
        if (Call().GetData(t.queries[i].Get(), statistics, TESS_STATISTICS_BYTES, 0) != S_OK)
            continue;
        s.counters.tessPatches += static_cast<double>(statistics[STATISTIC_HULL]);
        s.counters.tessPoints += static_cast<double>(statistics[STATISTIC_DOMAIN]);
        s.counters.tessTriangles += static_cast<double>(statistics[STATISTIC_CLIPPER]);
        s.counters.tessMeasured += 1;
        // The result has been added to the counters, so the slot can be used for a new section.
        t.queryState[i] = TESS_QUERY_FREE;
    }
}

void RenderCore::End_Tessellation_Query()
{
    TerrainPassState& t = state->terrain;
    // With no query running this does nothing, so both Set_Terrain_Tessellation and
    // Finish_Terrain_Frame can call it without knowing whether one is open.
    if (t.runningQuery < 0 || state->context == nullptr)
        return;
    Call().End(t.queries[t.runningQuery].Get());
    t.queryState[t.runningQuery] = TESS_QUERY_ENDED;
    t.runningQuery = -1;
}

void RenderCore::Set_Terrain_Tessellation(bool on)
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    t.tessOn = on;
    if (!on) {
        // The query is ended before the stages are unbound, so it covers the draws made since the
        // section was switched on.
        End_Tessellation_Query();
        if (s.context != nullptr)
            Unbind_Tessellation();
        return;
    }
    // A running query means the section is already open, so switching on twice does not start a
    // second measurement.
    if (t.runningQuery >= 0 || !Use_Terrain_Tessellation())
        return;
    // Collecting first frees the slots whose results have arrived, which makes it more likely that
    // the search below finds one.
    Collect_Tessellation_Queries();
    // Counted even if no query can be started, so tessSections may be higher than tessMeasured.
    s.counters.tessSections += 1;
    for (uint32_t i = 0; i < TESSELLATION_QUERIES; ++i) {
        if (t.queryState[i] != TESS_QUERY_FREE)
            continue;
        // Query objects are made on first use and then kept, so a slot that is never reached costs
        // nothing.
        if (!t.queries[i]) {
            GPU_QUERY_DESC desc = {};
            desc.Query = D3D11_QUERY_PIPELINE_STATISTICS;
            if (FAILED(s.device->CreateQuery(&desc, t.queries[i].Put())) || !t.queries[i]) {
                t.queries[i].Reset();
                // The slot stays free, so the next section tries to create the query again. The
                // terrain is still tessellated, just not measured.
                return; // no measurement this time
            }
        }
        Call().Begin(t.queries[i].Get());
        t.queryState[i] = TESS_QUERY_RUNNING;
        t.runningQuery = static_cast<int32_t>(i);
        // One query per section. If all slots are waiting for results, the loop runs out and the
        // section goes unmeasured.
        return;
    }
}

// ---- the frame's end ----

void RenderCore::Finish_Terrain_Frame()
{
    RenderCoreState& s = *state;
    TerrainPassState& t = s.terrain;
    Set_Terrain_Pass(false); // closes "gelaende" when it is open
    End_Tessellation_Query();
    // The query ended just above is often not finished yet. It keeps its slot and is read in a
    // later frame or by the next section.
    Collect_Tessellation_Queries();
    if (s.context != nullptr)
        Unbind_Tessellation();
    // The switches apply to a single frame, so lights and tessellation must be enabled again in
    // the next one. The light block, class set and textures are kept.
    t.terrainPass = false;
    t.tessOn = false;
    t.drawnThisFrame = false;
    t.lightsEnabled = false;
}
