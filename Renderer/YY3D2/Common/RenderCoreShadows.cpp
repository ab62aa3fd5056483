// The sun's shadow maps: the light projection, the maps and their resources, the replay of the casters
// recorded during the scene, the shadow mask over the scene and the atmosphere pass after it.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "BaseLib/Matrix4x4.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Renderer/YY3D2/Common/UploadTrace.h"

namespace {

// Typeless storage lets one texture be written as 32-bit depth and later read as 32-bit float;
// Create_Shadow_Map makes one view for each use.
constexpr uint32_t GPU_FORMAT_R32_TYPELESS = 39;
constexpr uint32_t GPU_FORMAT_R32_FLOAT = 41;
// Each section takes two timestamp slots, the value here for its start and the value plus one for
// its end. The three numbers are therefore two apart: 6/7, 8/9 and 10/11.
constexpr uint32_t STAMP_SHADOW_MAP = 6;     // section "schattenkarte"
constexpr uint32_t STAMP_SHADOW_MASK = 8;    // section "schattenmaske"
constexpr uint32_t STAMP_TERRAIN_DEPTH = 10; // section "gelaendetiefe"
// Bind_Shadow_Views fills four slots from here on, so slots 2 to 5 belong to the shadow maps
// during the mask and the atmosphere pass.
constexpr uint32_t SHADOW_VIEW_SLOT = 2;
constexpr uint32_t COMPARISON_SAMPLER_SLOT = 1;
// One 4x4 float matrix per instance. Write_Shadow_Instances steps by the same 16 floats, so the
// two have to change together.
constexpr uint32_t INSTANCE_STRIDE = 64;

float Dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross3(const float a[3], const float b[3], float out[3])
{
    // The results wait in locals until all three are known, so out may be the same array as a or
    // b.
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// (x, y, z, 1) × m, divided by w; false when w is within ±1e-12.
bool Unproject(const float m[16], float x, float y, float z, float out[3])
{
    float p[4];
    for (int j = 0; j < 4; ++j)
        p[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
    // A w this close to zero means the point lies practically at infinity, and the division would
    // give huge or infinite coordinates.
    if (std::fabs(p[3]) <= 1e-12f)
        return false;
    for (int j = 0; j < 3; ++j)
        out[j] = p[j] / p[3];
    return true;
}

// The fraction of the centre ray that the distance covers.
float Ray_Fraction(float distance, float rayLength)
{
    // A distance of 100 on a ray of 400 gives 0.25. A ray no longer than the distance is used
    // whole, so the result stops at 1 and the bounds don't run past the far plane.
    return rayLength > distance ? distance / rayLength : 1.0f;
}

} // namespace

// ---- light-projection arithmetic ----

bool Shadow_Light_Axes(const float direction[3], ShadowAxes* axes)
{
    // The direction points from the scene towards the sun, with z as height. Anything flatter than
    // a sine of 0.08, about 4.6 degrees above the horizon, is refused, as is a zero vector; the
    // length test comes first so that the division can't be by zero.
    const float length = std::sqrt(Dot3(direction, direction));
    if (length < 1e-12f || direction[2] / length < 0.08f)
        return false;
    for (int k = 0; k < 3; ++k)
        axes->forward[k] = -direction[k] / length;
    const float auxiliary[2][3] = {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    // Crossing z with a nearly vertical forward would give a vector close to zero, so y steps in
    // there. A sun straight overhead, (0, 0, 1), gives forward (0, 0, -1), right (-1, 0, 0) and up
    // (0, 1, 0).
    const float* a = std::fabs(axes->forward[2]) > 0.99f ? auxiliary[0] : auxiliary[1];
    Cross3(a, axes->forward, axes->right);
    const float rightLength = std::sqrt(Dot3(axes->right, axes->right));
    if (rightLength < 1e-12f)
        return false;
    for (float& value : axes->right)
        value /= rightLength;
    // Forward and right are unit vectors at right angles, so their cross product already has
    // length 1.
    Cross3(axes->forward, axes->right, axes->up);
    return true;
}

// Encloses the visible part of the world in a box along the light axes. It sends 32 rays through
// the border of the screen, cuts each to the first t of its length and to the height range of the
// terrain, and collects both ends. Rays through the inside of the screen lie within the hull of
// the border rays and would add nothing. The box is left unset when no ray survives, so callers
// may read it only after true.
bool Shadow_Frustum_Bounds(const float inverseViewProjection[16], const ShadowAxes& axes, float minHeight,
                           float maxHeight, float t, ShadowBox* box)
{
    // The first corner is repeated at the end, so edge + 1 closes the loop without a modulo.
    const float corners[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    // The slab reaches 5 units below the lowest and 60 above the highest given height, which
    // leaves room for things that stand on the ground. Heights 0 to 50 give a slab from -5 to 110.
    const float low = minHeight - 5.0f;
    const float high = maxHeight + 60.0f;
    uint32_t points = 0;
    for (int edge = 0; edge < 4; ++edge) {
        for (int step = 0; step < 8; ++step) {
            // The fraction runs from 0 to 0.875; the far corner of an edge is the first point of
            // the next one and isn't sampled twice.
            const float f = static_cast<float>(step) / 8.0f;
            const float x = corners[edge][0] + (corners[edge + 1][0] - corners[edge][0]) * f;
            const float y = corners[edge][1] + (corners[edge + 1][1] - corners[edge][1]) * f;
            float a[3], b[3];
            // Depth 0 is the near plane and 1 the far plane. A ray with either end at infinity is
            // left out and the others still count.
            if (!Unproject(inverseViewProjection, x, y, 0.0f, a) || !Unproject(inverseViewProjection, x, y, 1.0f, b)) {
                continue;
            }
            const float dz = b[2] - a[2];
            float from = 0.0f;
            float to = t;
            // A level ray doesn't cross the slab's planes, so dividing by dz makes no sense: it is
            // either inside for its whole length or outside.
            if (std::fabs(dz) <= 1e-6f) {
                if (a[2] < low || a[2] > high)
                    continue;
            } else {
                float s0 = (low - a[2]) / dz;
                float s1 = (high - a[2]) / dz;
                // A ray that goes down meets the upper plane first. From height 100 to -300 with
                // the slab -5 to 110, s0 is 0.2625 and s1 is -0.025; swapped and clipped, the ray
                // counts from 0 to 0.2625, or to t if that is smaller.
                if (s0 > s1)
                    std::swap(s0, s1);
                from = std::max(from, s0);
                to = std::min(to, s1);
            }
            // The ray enters the slab only beyond t, or leaves it before the near plane.
            if (from > to)
                continue;
            for (const float s : {from, to}) {
                const float p[3] = {a[0] + (b[0] - a[0]) * s, a[1] + (b[1] - a[1]) * s, a[2] + (b[2] - a[2]) * s};
                const float light[3] = {Dot3(p, axes.right), Dot3(p, axes.up), Dot3(p, axes.forward)};
                for (int k = 0; k < 3; ++k) {
                    // The first point sets both bounds, so the caller needn't initialise the box
                    // and may use it again for a second call.
                    box->min[k] = points == 0 ? light[k] : std::min(box->min[k], light[k]);
                    box->max[k] = points == 0 ? light[k] : std::max(box->max[k], light[k]);
                }
                ++points;
            }
        }
    }
    // Each surviving ray adds two points, so more than two means that at least two rays hit the
    // slab.
    return points > 2;
}

// Adds 4 percent and 8 units of margin and rounds up to the next eighth of a power of two. An
// extent of 100 becomes 112 and then 2^6.875, about 117.4. The steps of roughly 9 percent keep the
// size, and with it the texel size, constant while the camera moves a little; a size that changed
// with every frame would make the shadow edges crawl.
float Shadow_Map_Extent(float extent)
{
    return std::exp2(std::ceil(8.0f * std::log2(extent * 1.04f + 8.0f)) / 8.0f);
}

// Returns the lower edge of the map, not its centre, rounded down to a whole texel. With centre
// 100.3, size 64 and texel 0.5 the edge 68.3 becomes 68. The map then moves over the world in
// whole texels, so a shadow edge keeps falling on the same texel pattern as the camera travels.
float Shadow_Snap(float centre, float size, float texelWorld)
{
    return std::floor((centre - size / 2.0f) / texelWorld) * texelWorld;
}

// Turns a matrix into the main map's clip space into one for the cascade. Only x and y change; z
// and w are copied, so both maps share one depth range.
void Apply_Cascade_Transform(const float in[16], float scale, float offsetX, float offsetY, float out[16])
{
    // Working on a copy allows in and out to be the same matrix.
    float result[16];
    std::memcpy(result, in, sizeof result);
    for (int row = 0; row < 4; ++row) {
        // With row vectors the fourth column yields w, so adding offset times w moves the result
        // by the offset after projection. In an affine matrix only the last row has w = 1, and the
        // offset lands in the translation.
        const float w = in[row * 4 + 3];
        result[row * 4 + 0] = scale * in[row * 4 + 0] + offsetX * w;
        result[row * 4 + 1] = scale * in[row * 4 + 1] + offsetY * w;
    }
    std::memcpy(out, result, sizeof result);
}

// Clamps before the cast, so a negative setting becomes 512 and not a huge unsigned size. The
// value isn't rounded to a power of two.
uint32_t Shadow_Map_Size(int32_t setting)
{
    return static_cast<uint32_t>(std::clamp(setting, 512, 8192));
}

// ---- 113, 116, 117 ----

bool RenderCore::Is_Shadow_Map_Active()
{
    return state->shadows.active;
}

void RenderCore::Set_Shadow_Caster_Only(bool on)
{
    ShadowPassState& sh = state->shadows;
    // Switching on has an effect only while a shadow map is being recorded; switching off works at
    // any time.
    sh.casterOnly = on && sh.active;
}

// Opens the recording of casters for a frame. Everything from the frame before is reset first, so
// whichever check fails below, the frame is left without shadows and not with half of the old
// state.
void RenderCore::Begin_Shadow_Map(const ShadowLightDesc* light)
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    sh.active = false;
    sh.splitValid = false;
    sh.splitCount = 0;
    if (sh.casterCount != 0)
        Clear_Shadow_Casters();
    // A null light means no shadows this frame. The calls that create resources stand behind the
    // cheap tests, so nothing is allocated while the effect is off or an off-screen target is
    // bound. The frame test refuses a start once finishedFrame holds the current counter plus one.
    if (light == nullptr || (Effects().flags & EFFECT_SHADOW_MAP) == 0 || s.context == nullptr ||
        Off_Screen_Target_Bound() || !s.sceneTargetView || s.deviceLost || sh.failed || s.effects.unavailable ||
        s.effects.finishedFrame == s.frameCounter + 1 || !Ensure_Fullscreen_Resources() || !Create_Shadow_Resources() ||
        !Can_Read_Scene_Depth()) {
        return;
    }
    // The matrices are copied because Build_Shadow_Mask_Constants and Apply_Atmosphere need the
    // very camera the maps were fitted to, even if the scene has changed its own since.
    std::memcpy(sh.savedView, light->view, sizeof sh.savedView);
    std::memcpy(sh.savedProjection, light->projection, sizeof sh.savedProjection);
    std::copy(light->colour, light->colour + 3, sh.lightColour);
    sh.minHeight = light->minHeight;
    sh.maxHeight = light->maxHeight;
    // Active is set last, after the light matrix is complete, because casters are recorded on the
    // strength of it.
    if (Fit_Shadow_Projection(light->direction))
        sh.active = true;
}

// Fits the light's orthographic projection around the visible ground and, if it pays, a second and
// finer one around its nearer part. False means that no usable main projection exists. Trouble
// with the cascade still returns true, since the main map works alone.
bool RenderCore::Fit_Shadow_Projection(const float direction[3])
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    const EffectSettings& settings = Effects();
    ShadowAxes axes;
    if (!Shadow_Light_Axes(direction, &axes))
        return false;
    // Forward runs from the sun into the scene; lightDir is its opposite, the unit vector back to
    // the sun.
    for (int k = 0; k < 3; ++k)
        sh.lightDir[k] = -axes.forward[k];

    float viewProjection[16];
    float inverse[16];
    // The result is the middle argument: view times projection goes into viewProjection.
    multiplyMatrix4(Shadow_Rows(sh.savedView), Shadow_Rows(viewProjection), Shadow_Rows(sh.savedProjection));
    if (!Invert_Matrix4(Shadow_Rows(viewProjection), Shadow_Rows(inverse)))
        return false;
    // The ray through the middle of the screen converts a distance in world units into the
    // fraction t, which is then applied to each border ray. Equal fractions lie on one plane
    // parallel to the near plane, so the cut is flat.
    float near[3], far[3];
    if (!Unproject(inverse, 0.0f, 0.0f, 0.0f, near) || !Unproject(inverse, 0.0f, 0.0f, 1.0f, far))
        return false;
    const float ray[3] = {far[0] - near[0], far[1] - near[1], far[2] - near[2]};
    const float rayLength = std::sqrt(Dot3(ray, ray));
    if (rayLength < 0.001f)
        return false;
    // The cascade map is created the first time it is wanted. If that fails, the frame falls back
    // to one map and the plain distance.
    const bool cascades = (settings.flags & EFFECT_SHADOW_CASCADES) != 0 && Create_Cascade_Shadow_Map();
    // With a second map for the foreground the main one can cover twice the distance. A setting of
    // 100 on a ray of 1000 gives t = 0.2 with cascades and 0.1 without.
    sh.distance = settings.shadowDistance * (cascades ? 2.0f : 1.0f);
    const float t = Ray_Fraction(sh.distance, rayLength);

    ShadowBox box;
    if (!Shadow_Frustum_Bounds(inverse, axes, sh.minHeight, sh.maxHeight, t, &box))
        return false;
    // The map is square, so the longer side decides and the shorter one gets spare room.
    const float extent = std::max(box.max[0] - box.min[0], box.max[1] - box.min[1]);
    if (extent < 1.0f)
        return false;
    const float size = Shadow_Map_Extent(extent);
    // Twenty units of margin at both ends keep geometry at the edge of the box off the depth
    // limits. They also make depthRange at least 40, so the divisions by it below are never by
    // zero.
    const float depthMin = box.min[2] - 20.0f;
    sh.depthRange = (box.max[2] + 20.0f) - depthMin;
    // The world size of a texel has to be known before snapping, which works on that grid.
    sh.texelWorld = size / static_cast<float>(sh.mapSize);
    const float left = Shadow_Snap((box.min[0] + box.max[0]) / 2.0f, size, sh.texelWorld);
    const float bottom = Shadow_Snap((box.min[1] + box.max[1]) / 2.0f, size, sh.texelWorld);
    // Each axis fills one column, because points are row vectors multiplied from the left. The
    // factor 2 / size maps the map's width onto the two units of clip space, while depth is scaled
    // to 0 to 1.
    for (int k = 0; k < 3; ++k) {
        sh.lightMatrix[k * 4 + 0] = axes.right[k] * 2.0f / size;
        sh.lightMatrix[k * 4 + 1] = axes.up[k] * 2.0f / size;
        sh.lightMatrix[k * 4 + 2] = axes.forward[k] / sh.depthRange;
        sh.lightMatrix[k * 4 + 3] = 0.0f;
    }
    // Moves the lower edge to -1. With size 200 and left 40, a point at 40 comes out at -1 and one
    // at 240 at +1.
    sh.lightMatrix[12] = -2.0f * left / size - 1.0f;
    sh.lightMatrix[13] = -2.0f * bottom / size - 1.0f;
    sh.lightMatrix[14] = -depthMin / sh.depthRange;
    sh.lightMatrix[15] = 1.0f;
    s.counters.shadowEdge += size;
    // Cleared before the early returns below, so a cascade from the last frame can't be drawn with
    // old factors.
    sh.cascadeActive = false;

    if (!cascades)
        return true;
    // The cascade covers 0.6 of the setting, which is 30 percent of the doubled distance. On a
    // very short ray both fractions become 1, and a second map of the same region would gain
    // nothing.
    const float tn = Ray_Fraction(0.6f * settings.shadowDistance, rayLength);
    if (tn >= t || !Shadow_Frustum_Bounds(inverse, axes, sh.minHeight, sh.maxHeight, tn, &box))
        return true;
    const float extentN = std::max(box.max[0] - box.min[0], box.max[1] - box.min[1]);
    if (extentN < 1.0f)
        return true;
    const float sizeN = Shadow_Map_Extent(extentN);
    // A cascade that isn't at least 10 percent smaller would hardly be sharper, yet cost a second
    // replay of the casters.
    if (sizeN >= 0.9f * size)
        return true;
    const float texel = sizeN / static_cast<float>(sh.mapSize);
    const float leftN = Shadow_Snap((box.min[0] + box.max[0]) / 2.0f, sizeN, texel);
    const float bottomN = Shadow_Snap((box.min[1] + box.max[1]) / 2.0f, sizeN, texel);
    // These factors lead from the main map's clip space straight to the cascade's, so each caster
    // stores just one matrix. With size 200, left 0, sizeN 50 and leftN 100 the scale is 4 and the
    // x offset -1: world x 100 is 0 in the main map and -1 in the cascade, 150 is 0.5 and becomes
    // +1.
    sh.cascadeScale = size / sizeN;
    sh.cascadeOffsetX = (left - leftN) * 2.0f / sizeN + size / sizeN - 1.0f;
    sh.cascadeOffsetY = (bottom - bottomN) * 2.0f / sizeN + size / sizeN - 1.0f;
    sh.cascadeActive = true;
    return true;
}

// ---- resources ----

bool RenderCore::Create_Shadow_Map(ShadowMap* map)
{
    RenderCoreState& s = *state;
    const uint32_t size = s.shadows.mapSize;
    const GPU_TEXTURE2D_DESC desc = Texture_Desc(size, size, GPU_FORMAT_R32_TYPELESS, 1, D3D11_USAGE_DEFAULT,
                                                 D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE);
    GPU_DEPTH_STENCIL_VIEW_DESC depthDesc = {};
    depthDesc.Format = GPU_FORMAT_D32_FLOAT;
    depthDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    GPU_SHADER_RESOURCE_VIEW_DESC viewDesc = {};
    viewDesc.Format = GPU_FORMAT_R32_FLOAT;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D.MipLevels = 1;
    if (s.device != nullptr && SUCCEEDED(s.device->CreateTexture2D(&desc, nullptr, map->texture.Put())) &&
        map->texture &&
        SUCCEEDED(s.device->CreateDepthStencilView(map->texture.Get(), &depthDesc, map->depthView.Put())) &&
        map->depthView &&
        SUCCEEDED(s.device->CreateShaderResourceView(map->texture.Get(), &viewDesc, map->view.Put())) && map->view) {
        return true;
    }
    *map = ShadowMap{};
    return false;
}

// Creates the cascade on demand and remembers a failure, so the attempt isn't repeated each frame.
// Release_Shadow_Resources clears that memory.
bool RenderCore::Create_Cascade_Shadow_Map()
{
    ShadowPassState& sh = state->shadows;
    if (sh.cascade.texture)
        return true;
    if (sh.cascadeFailed)
        return false;
    if (Create_Shadow_Map(&sh.cascade))
        return true;
    sh.cascadeFailed = true;
    return false;
}

// Creates everything the shadow passes need, all or nothing apart from the instance buffer. It
// runs each frame from Begin_Shadow_Map and returns at once when the main map exists.
bool RenderCore::Create_Shadow_Resources()
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    if (sh.main.texture)
        return true;
    if (sh.failed || s.device == nullptr)
        return false;
    GpuDevice& device = *s.device;
    // The size is read only here, before the first map is made. The cascade and the terrain map
    // take the same value later, and a changed setting has no effect until the resources have been
    // released.
    sh.mapSize = Shadow_Map_Size(Effects().shadowMapSize);
    bool ok = Create_Shadow_Map(&sh.main) &&
              Make_Effect_Constant_Buffer(device, SHADOW_CASTER_BYTES, &sh.casterBuffer) &&
              Make_Effect_Constant_Buffer(device, SHADOW_MASK_FLOATS * 4, &sh.maskBuffer);
    if (ok) {
        GPU_RASTERIZER_DESC rasterizer = {};
        rasterizer.FillMode = 3;
        rasterizer.CullMode = 1;
        // The slope-scaled bias pushes surfaces that are steep to the light away from it, against
        // shadows they would cast on themselves. The clamp keeps nearly edge-on triangles from
        // being moved so far that their shadow comes loose.
        rasterizer.DepthBiasClamp = 0.01f;
        rasterizer.SlopeScaledDepthBias = 1.5f;
        ok = SUCCEEDED(device.CreateRasterizerState(&rasterizer, sh.rasterizer.Put())) && sh.rasterizer;
    }
    if (ok) {
        GPU_DEPTH_STENCIL_DESC depth = {};
        depth.DepthEnable = 1;
        depth.DepthWriteMask = 1;
        depth.DepthFunc = D3D11_COMPARISON_LESS;
        ok = SUCCEEDED(device.CreateDepthStencilState(&depth, sh.depthStencil.Put())) && sh.depthStencil;
    }
    if (ok) {
        // Outside the map the border supplies depth 1, and the less-or-equal test passes for any
        // reference up to 1, so ground the map doesn't cover counts as lit.
        GPU_SAMPLER_DESC comparison = {};
        comparison.Filter = D3D11_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT;
        comparison.AddressU = comparison.AddressV = comparison.AddressW = D3D11_TEXTURE_ADDRESS_BORDER;
        comparison.ComparisonFunc = D3D11_COMPARISON_LESS_EQUAL;
        std::fill(comparison.BorderColor, comparison.BorderColor + 4, 1.0f);
        comparison.MaxLOD = FLT_MAX;
        // This one reads the alpha textures of casters, whose coordinates may repeat beyond 0 to
        // 1.
        GPU_SAMPLER_DESC wrap = {};
        wrap.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
        wrap.AddressU = wrap.AddressV = wrap.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
        wrap.ComparisonFunc = D3D11_COMPARISON_NEVER;
        wrap.MaxLOD = FLT_MAX;
        ok = SUCCEEDED(device.CreateSamplerState(&comparison, sh.comparisonSampler.Put())) && sh.comparisonSampler &&
             SUCCEEDED(device.CreateSamplerState(&wrap, sh.wrapSampler.Put())) && sh.wrapSampler;
    }
    if (ok) {
        // The mask and the atmosphere are two builds of the same source, told apart by this
        // define. The empty pair ends the list.
        static const GPU_SHADER_MACRO ATMOSPHERE[] = {{"ATMOSPHERE", "1"}, {nullptr, nullptr}};
        sh.casterShader =
            GpuRef<GpuPixelShader>::Adopt(Compile_Effect_Pixel_Shader("shadow.ps.hlsl", nullptr, "ps_4_0"));
        sh.maskShader =
            GpuRef<GpuPixelShader>::Adopt(Compile_Effect_Pixel_Shader("shadowmask.ps.hlsl", nullptr, "ps_4_0"));
        sh.atmosphereShader =
            GpuRef<GpuPixelShader>::Adopt(Compile_Effect_Pixel_Shader("shadowmask.ps.hlsl", ATMOSPHERE, "ps_4_0"));
        ok = sh.casterShader && sh.maskShader && sh.atmosphereShader;
    }
    if (ok) {
        sh.casters.reset(new ShadowCaster[MAX_SHADOW_CASTERS]());
        sh.treeBlocks.reset(new float[SHADOW_TREE_BLOCKS * SHADOW_TREE_FLOAT4 * 4]());
        sh.boneStore.reset(new float[SHADOW_BONE_FLOAT4 * 4]());
        ok = Make_Effect_Constant_Buffer(device, SHADOW_BONE_BYTES, &sh.boneBuffer);
    }
    // A partial set is given back at once. The failed flag is what stops Begin_Shadow_Map from
    // compiling and allocating again in the next frame.
    if (!ok) {
        Release_Shadow_Resources();
        sh.failed = true;
        return false;
    }
    GPU_BUFFER_DESC instances = {};
    instances.ByteWidth = SHADOW_INSTANCE_BYTES;
    instances.Usage = D3D11_USAGE_DYNAMIC;
    instances.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    instances.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    // This buffer is optional: without it Render_Shadow_Map draws the casters one by one.
    if (FAILED(device.CreateBuffer(&instances, nullptr, sh.instanceBuffer.Put())))
        sh.instanceBuffer.Reset();
    sh.casterCount = sh.treeCount = sh.boneFill = sh.retainedTaken = 0;
    if (sh.frameId == 0)
        sh.frameId = 1;
    return true;
}

// Returns the shadow state to what it was before the first creation, except for the failed flag
// and the record of logged drops, which stay. It also has to cope with a half-built set, since
// Create_Shadow_Resources calls it after a failure.
void RenderCore::Release_Shadow_Resources()
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    sh.active = false;
    sh.casterOnly = false;
    // The casters are cleared while their array still exists; after a failed creation there may be
    // no array at all.
    if (sh.casters)
        Clear_Shadow_Casters();
    sh.casters.reset();
    sh.treeBlocks.reset();
    sh.boneStore.reset();
    sh.main = ShadowMap{};
    sh.cascade = ShadowMap{};
    sh.terrain = ShadowMap{};
    Release_Terrain_Depth_Copy();
    // The slot is emptied in the same step as the record is handed over, so no stale pointer is
    // left for Get_Shadow_Vertex_Shader to return.
    for (CoreVertexShader*& shader : sh.vertexShaders)
        Release_Vertex_Shader(std::exchange(shader, nullptr));
    sh.casterShader.Reset();
    sh.maskShader.Reset();
    sh.atmosphereShader.Reset();
    sh.casterBuffer.Reset();
    sh.maskBuffer.Reset();
    sh.boneBuffer.Reset();
    sh.instanceBuffer.Reset();
    sh.rasterizer.Reset();
    sh.depthStencil.Reset();
    sh.comparisonSampler.Reset();
    sh.wrapSampler.Reset();
    for (RetainedShadowBuffer& retained : sh.retained)
        retained = RetainedShadowBuffer{};
    sh.retainedTaken = 0;
    sh.splitValid = false;
    sh.splitCount = 0;
    sh.cascadeActive = false;
    sh.cascadeFailed = false;
    sh.terrainFailed = false;
    // With the failure bits cleared, each vertex shader permutation gets a new chance after the
    // next creation.
    sh.vertexFailed = 0;
    sh.maskValid = false;
}

void RenderCore::Release_Terrain_Depth_Copy()
{
    ShadowPassState& sh = state->shadows;
    sh.terrainDepthView.Reset();
    sh.terrainDepthTarget.Reset();
    sh.terrainDepth.Reset();
}

// Compiles a permutation at its first use and keeps it. Indices from SHADOW_INSTANCED upwards are
// the instanced twins of the lower ones. Null means out of range, no device or failed; a failure
// sets the permutation's bit in vertexFailed, so it isn't compiled again for each caster.
CoreVertexShader* RenderCore::Get_Shadow_Vertex_Shader(uint32_t index)
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    if (index >= SHADOW_PERMUTATIONS || (sh.vertexFailed >> index & 1) != 0)
        return nullptr;
    if (sh.vertexShaders[index] != nullptr)
        return sh.vertexShaders[index];
    if (s.device == nullptr)
        return nullptr;
    static const char* const UV_DIGITS[4] = {"0", "1", "2", "3"};
    // The zeroed array carries its own terminator: one define for the kind and one for instancing
    // fill at most two of the three entries, provided that the tree and skin permutations lie
    // outside 1 to 4.
    GPU_SHADER_MACRO defines[3] = {};
    uint32_t count = 0;
    const uint32_t base = index >= SHADOW_INSTANCED ? index - SHADOW_INSTANCED : index;
    // Base 1 to 4 stands for SHADOW_UV 0 to 3, so base 3 defines SHADOW_UV as 2. Base 0 defines
    // nothing here.
    if (base >= 1 && base <= 4)
        defines[count++] = {"SHADOW_UV", UV_DIGITS[base - 1]};
    if (base == SHADOW_PERMUTATION_TREES)
        defines[count++] = {"SHADOW_TREES", "1"};
    if (base == SHADOW_PERMUTATION_SKIN)
        defines[count++] = {"SHADOW_SKIN", "1"};
    if (index >= SHADOW_INSTANCED)
        defines[count++] = {"SHADOW_INSTANCED", "1"};

    uint32_t length = 0;
    std::unique_ptr<char[]> source = Load_Shader_Source("shadow.vs.hlsl", &length);
    GpuBlob* code = nullptr;
    GpuVertexShader* shader = nullptr;
    if (source && Compile_Cached_Shader(source.get(), length, "shadow.vs.hlsl", defines, "vs_4_0", &code) >= 0 &&
        code != nullptr &&
        FAILED(s.device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader))) {
        shader = nullptr;
    }
    // Covers a missing source, a failed compile and a failed creation alike. The byte code may
    // exist even so and has to be released here, as no record takes it over.
    if (shader == nullptr) {
        if (code != nullptr)
            code->Release();
        sh.vertexFailed |= 1u << index;
        Log_Shadow_Drop(SHADOW_DROP_PERMUTATION);
        return nullptr;
    }
    auto* record = new CoreVertexShader;
    // The record now holds the shader and its byte code until Release_Shadow_Resources passes it
    // to Release_Vertex_Shader.
    record->shader = shader;
    record->code = code;
    record->inputKind = index >= SHADOW_INSTANCED ? SHADER_INPUT_INSTANCE_WORLD : SHADER_INPUT_PLAIN;
    sh.vertexShaders[index] = record;
    return record;
}

// Expects a single reason bit. The bit is kept, so a reason that comes up with every caster is
// written to the log only once.
void RenderCore::Log_Shadow_Drop(uint32_t drop)
{
    ShadowPassState& sh = state->shadows;
    if ((sh.dropsLogged & drop) != 0)
        return;
    sh.dropsLogged |= drop;
    const char* what = drop == SHADOW_DROP_CASTERS    ? "more than 8192 casters in a frame"
                       : drop == SHADOW_DROP_BONES    ? "the bone store of skinned casters is full"
                       : drop == SHADOW_DROP_TREES    ? "more than 16 tree constant blocks in a frame"
                       : drop == SHADOW_DROP_RETAINED ? "no buffer left to keep overwritten caster geometry"
                                                      : "a shadow vertex shader permutation failed";
    logFormat(LogCategory::Client, LogLevel::Warn, "shadow casters dropped: %s (said once)", what);
}

// ---- 114: the terrain casters ----

void RenderCore::End_Terrain_Shadow_Casters()
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    // At practically full terrain shadow strength a separate map would change nothing, so all
    // casters share the main one.
    if (!sh.active || Off_Screen_Target_Bound() || !s.depthTexture || Effects().shadowTerrain >= 0.999f)
        return;
    // Only the first successful call in a frame sets the split; later ones leave it alone.
    if (sh.splitValid || sh.terrainFailed || s.device == nullptr || s.context == nullptr || !sh.main.texture)
        return;
    const bool multisampled = s.sampleCount > 1;
    if (!sh.terrain.texture && !Create_Shadow_Map(&sh.terrain)) {
        sh.terrainFailed = true;
        return;
    }
    // The terrain map is of no use without the depth copy, so both are given up together, and the
    // flag prevents another attempt until the resources are released.
    if (!sh.terrainDepth && !Create_Depth_Copy_Target(&sh.terrainDepth, &sh.terrainDepthTarget, &sh.terrainDepthView)) {
        sh.terrain = ShadowMap{};
        Release_Terrain_Depth_Copy();
        sh.terrainFailed = true;
        return;
    }
    Write_Timestamp(STAMP_TERRAIN_DEPTH);
    bool copied = true;
    // CopyResource needs equal sample counts on both sides, so a multisampled depth buffer has to
    // be resolved instead.
    if (multisampled) {
        copied = Resolve_Depth_Into(sh.terrainDepthTarget.Get());
    } else {
        Call().CopyResource(sh.terrainDepth.Get(), s.depthTexture.Get());
    }
    Write_Timestamp(STAMP_TERRAIN_DEPTH + 1);
    if (!copied)
        return;
    // The split becomes valid only with a finished copy. With 300 casters recorded, 0 to 299 go to
    // the terrain map and those from 300 on to the main map.
    sh.splitCount = sh.casterCount;
    sh.splitValid = true;
}

// ---- the replay into the maps ----

void RenderCore::Render_Shadow_Map()
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    if (s.context == nullptr || !sh.main.texture)
        return;
    Write_Timestamp(STAMP_SHADOW_MAP);
    sh.replaying = true;
    Undo_Target_Mode();
    GpuShaderResourceView* none[3] = {};
    // A texture can't be shader input and depth target at once, so views left in these slots go
    // before the maps are bound for writing.
    Call().PSSetShaderResources(0, 3, none);
    const float size = static_cast<float>(sh.mapSize);
    const GPU_VIEWPORT viewport = {0.0f, 0.0f, size, size, 0.0f, 1.0f};
    Call().RSSetViewports(1, &viewport);
    Call().RSSetState(sh.rasterizer.Get());
    Call().OMSetDepthStencilState(sh.depthStencil.Get(), 0);
    Call().OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
    // One block serves both stages: the matrices for the vertex shader and the alpha test for the
    // pixel shader.
    GpuBuffer* casterBuffer = sh.casterBuffer.Get();
    Call().VSSetConstantBuffers(SHADOW_SLOT, 1, &casterBuffer);
    Call().PSSetConstantBuffers(SHADOW_SLOT, 1, &casterBuffer);
    GpuSamplerState* wrap = sh.wrapSampler.Get();
    Call().PSSetSamplers(0, 1, &wrap);

    // If the buffer is missing or can't be mapped, the replay goes on with single draws.
    bool instancing = sh.instanceBuffer && sh.casterCount != 0 && Write_Shadow_Instances(false);
    if (instancing) {
        GpuBuffer* instances = sh.instanceBuffer.Get();
        const uint32_t stride = INSTANCE_STRIDE;
        const uint32_t offset = 0;
        // Stream 1 carries a matrix per instance, while stream 0 stays with the caster's own
        // vertices.
        Call().IASetVertexBuffers(1, 1, &instances, &stride, &offset);
    }

    // Remembers what the replay has bound so that repeated calls are left out. One object serves
    // all maps, since changing the depth target doesn't touch those bindings.
    ShadowReplay replay;
    uint32_t drawn = 0;
    const bool split = sh.splitValid && sh.terrain.texture;
    // Limited to the casters that exist, so the split can't lead past the end of the list.
    const uint32_t first = split ? std::min(sh.splitCount, sh.casterCount) : 0;
    if (split) {
        Call().OMSetRenderTargets(0, nullptr, sh.terrain.depthView.Get());
        Call().ClearDepthStencilView(sh.terrain.depthView.Get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
        drawn += Draw_Shadow_Casters(0, first, false, instancing, &replay);
    }
    Call().OMSetRenderTargets(0, nullptr, sh.main.depthView.Get());
    // The clear also matters without casters: depth 1 everywhere means no shadow, while the old
    // contents would show last frame's.
    Call().ClearDepthStencilView(sh.main.depthView.Get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
    drawn += Draw_Shadow_Casters(first, sh.casterCount, false, instancing, &replay);
    if (sh.cascadeActive && sh.cascade.texture) {
        if (instancing)
            instancing = Write_Shadow_Instances(true);
        Call().OMSetRenderTargets(0, nullptr, sh.cascade.depthView.Get());
        Call().ClearDepthStencilView(sh.cascade.depthView.Get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
        drawn += Draw_Shadow_Casters(first, sh.casterCount, true, instancing, &replay);
    }

    s.counters.shadowFrames += 1;
    s.counters.shadowCasters += drawn;
    s.counters.shadowDraws += replay.draws;
    // The replay has overwritten stream 0 and the index buffer, so both are put back from the
    // recorded draw state.
    DrawState& d = s.draw;
    GpuBuffer* stream = d.streamBuffer;
    Call().IASetVertexBuffers(0, 1, &stream, &d.streamStride, &d.streamOffset);
    GpuBuffer* indices = d.indexBuffer != nullptr ? d.indexBuffer->buffer.Get() : nullptr;
    Call().IASetIndexBuffer(indices, DXGI_FORMAT_R16_UINT, 0);
    GpuShaderResourceView* noView = nullptr;
    Call().PSSetShaderResources(0, 1, &noView);
    GpuBuffer* noBuffer = nullptr;
    const uint32_t zero = 0;
    // Empties the instance stream, so later draws don't find the shadow matrices there.
    Call().IASetVertexBuffers(1, 1, &noBuffer, &zero, &zero);
    sh.replaying = false;
    Reset_Pass_State();
    Forget_Bound_State();
    Write_Timestamp(STAMP_SHADOW_MAP + 1);
}

// Writes the matrix of each caster at its own index, batched or not. That way a batch can start at
// its first caster's index without any table. The caster count times 64 has to fit the instance
// buffer.
bool RenderCore::Write_Shadow_Instances(bool cascade)
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    GpuBuffer* buffer = sh.instanceBuffer.Get();
    GPU_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(Call().Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)) || mapped.pData == nullptr)
        return false;
    auto* out = static_cast<float*>(mapped.pData);
    for (uint32_t i = 0; i < sh.casterCount; ++i) {
        const float* matrix = sh.casters[i].worldLight;
        if (cascade) {
            Apply_Cascade_Transform(matrix, sh.cascadeScale, sh.cascadeOffsetX, sh.cascadeOffsetY, out + i * 16);
        } else {
            std::memcpy(out + i * 16, matrix, 64);
        }
    }
    // The trace reads through the mapped pointer, which is no longer valid after Unmap.
    UploadTrace::Record_Upload("shadow", buffer, 0, mapped.pData, sh.casterCount * 64, true);
    Call().Unmap(buffer, 0);
    return true;
}

// Whether caster b joins the batch that caster a opened.
static bool Same_Batch(const ShadowCaster& a, const ShadowCaster& b)
{
    // World matrices may differ, since they come from the instance stream; whatever a single draw
    // call shares must be equal. Skinned casters don't batch, because their bones sit in a
    // constant block per draw. The texture matrix counts only with an alpha texture, as it isn't
    // sent otherwise.
    return a.vertexBuffer == b.vertexBuffer && a.indexBuffer == b.indexBuffer && a.inputLayout == b.inputLayout &&
           a.alphaTexture == b.alphaTexture && a.offset == b.offset && a.stride == b.stride &&
           a.topology == b.topology && a.count == b.count && a.startIndex == b.startIndex &&
           a.baseVertex == b.baseVertex && a.permutation == b.permutation && a.instancedLayout == b.instancedLayout &&
           a.boneCount == 0 && b.boneCount == 0 && a.uvTransformed == b.uvTransformed &&
           a.uvComponents == b.uvComponents && a.alphaRef == b.alphaRef && a.alphaFunc == b.alphaFunc &&
           (a.alphaTexture == nullptr || std::memcmp(a.textureMatrix, b.textureMatrix, sizeof a.textureMatrix) == 0);
}

// Uploads a constant block for the slot: through the ring (offset binding) when it exists, else into
// the plain buffer. `last` holds what went up last in this replay and `lastWraps` the ring's wrap
// count then; unchanged bytes are not sent again.
bool RenderCore::Upload_Shadow_Block(uint32_t slot, GpuBuffer* plain, const void* data, uint32_t length,
                                     std::vector<uint8_t>* last, uint32_t* lastWraps, bool pixelToo)
{
    DrawState& d = state->draw;
    // Equal bytes alone aren't enough: after a wrap the ring may have overwritten the place where
    // they lay, so they have to be sent again.
    if (last->size() == length && std::memcmp(last->data(), data, length) == 0 && *lastWraps == d.ringWraps)
        return true;
    if (d.offsetPath) {
        // Ring_Write reports where the data went, and exactly that section of the ring is bound.
        uint32_t first = 0;
        uint32_t count = 0;
        if (!Ring_Write(data, length, &first, &count))
            return false;
        GpuBuffer* ring = d.ring.Get();
        Call().VSSetConstantBuffers1(slot, 1, &ring, &first, &count);
        if (pixelToo)
            Call().PSSetConstantBuffers1(slot, 1, &ring, &first, &count);
    } else {
        if (!Write_Constants(plain, data, length, "shadow"))
            return false;
        Call().VSSetConstantBuffers(slot, 1, &plain);
        if (pixelToo)
            Call().PSSetConstantBuffers(slot, 1, &plain);
    }
    // Recorded only after success, so a failed upload is tried again by the next caster with the
    // same data.
    last->assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    *lastWraps = d.ringWraps;
    return true;
}

// Draws the casters from first up to but not including last and returns how many were drawn,
// counting each member of a batch. The number of draw calls goes into replay->draws and can be
// much lower.
uint32_t RenderCore::Draw_Shadow_Casters(uint32_t first, uint32_t last, bool cascade, bool instancing,
                                         ShadowReplay* replay)
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    ShadowReplay& r = *replay;
    uint32_t drawn = 0;
    for (uint32_t i = first; i < last;) {
        const ShadowCaster& caster = sh.casters[i];
        // Read straight from the table: a permutation that wasn't loaded before the replay isn't
        // compiled here, its casters are skipped.
        CoreVertexShader* plainShader = sh.vertexShaders[caster.permutation];
        if (caster.count == 0 || caster.vertexBuffer == nullptr || plainShader == nullptr) {
            ++i;
            continue;
        }
        uint32_t batch = 1;
        CoreVertexShader* shader = plainShader;
        GpuInputLayout* layout = caster.inputLayout;
        // The range test stands before the lookup and keeps the index of the instanced twin inside
        // the table.
        if (instancing && caster.instancedLayout != nullptr && caster.permutation < SHADOW_INSTANCED &&
            sh.vertexShaders[caster.permutation + SHADOW_INSTANCED] != nullptr) {
            // Only neighbours in the list join, and not beyond last, so a batch can't cross the
            // terrain split. If casters 5, 6 and 7 match and 8 doesn't, the batch is 3 and the
            // loop continues at 8.
            while (i + batch < last && Same_Batch(caster, sh.casters[i + batch]))
                ++batch;
            if (batch >= 2) {
                shader = sh.vertexShaders[caster.permutation + SHADOW_INSTANCED];
                layout = caster.instancedLayout;
            } else {
                batch = 1;
            }
        }
        if (layout != r.layout)
            Call().IASetInputLayout(r.layout = layout);
        if (caster.topology != r.topology)
            Call().IASetPrimitiveTopology(r.topology = caster.topology);
        if (shader->shader != r.vertexShader)
            Call().VSSetShader(r.vertexShader = shader->shader);
        // Opaque casters run without a pixel shader, because depth alone is enough; only cut-out
        // textures need one to discard pixels.
        GpuPixelShader* pixel = caster.alphaTexture != nullptr ? sh.casterShader.Get() : nullptr;
        // Null is a real value here, so comparing pointers can't tell "none bound yet" from "bound
        // to none". The flag forces the first call and removes a shader left over from the scene.
        if (!r.pixelBound || pixel != r.pixelShader) {
            Call().PSSetShader(r.pixelShader = pixel);
            r.pixelBound = true;
        }
        if (caster.alphaTexture != nullptr && caster.alphaTexture != r.texture) {
            GpuShaderResourceView* texture = r.texture = caster.alphaTexture;
            Call().PSSetShaderResources(0, 1, &texture);
        }
        if (caster.vertexBuffer != r.vertexBuffer || caster.offset != r.offset || caster.stride != r.stride) {
            GpuBuffer* vertices = r.vertexBuffer = caster.vertexBuffer;
            r.offset = caster.offset;
            r.stride = caster.stride;
            Call().IASetVertexBuffers(0, 1, &vertices, &caster.stride, &caster.offset);
        }
        if (caster.indexBuffer != nullptr && caster.indexBuffer != r.indexBuffer) {
            Call().IASetIndexBuffer(r.indexBuffer = caster.indexBuffer, DXGI_FORMAT_R16_UINT, 0);
        }

        // Zeroing matters for the byte comparison in Upload_Shadow_Block: unused fields are equal
        // from caster to caster. For a batch the matrix stays zero as well, as the instances bring
        // their own.
        ShadowCasterConstants block = {};
        if (batch == 1) {
            if (cascade) {
                Apply_Cascade_Transform(caster.worldLight, sh.cascadeScale, sh.cascadeOffsetX, sh.cascadeOffsetY,
                                        block.worldLight);
            } else {
                std::memcpy(block.worldLight, caster.worldLight, sizeof block.worldLight);
            }
        }
        if (caster.alphaTexture != nullptr) {
            std::memcpy(block.textureMatrix, caster.textureMatrix, sizeof block.textureMatrix);
            block.uvSetup[0] = caster.uvTransformed;
            block.uvSetup[1] = caster.uvComponents;
            block.alphaTest[0] = caster.alphaRef;
            block.alphaTest[1] = caster.alphaFunc;
        }
        if (caster.permutation == SHADOW_PERMUTATION_TREES) {
            // The tree block index counts whole blocks of SHADOW_TREE_FLOAT4 vectors with four
            // floats each.
            std::memcpy(block.tree, sh.treeBlocks.get() + caster.treeBlock * SHADOW_TREE_FLOAT4 * 4, sizeof block.tree);
        }
        float bones[SHADOW_BONE_BYTES / 4] = {};
        if (caster.boneCount != 0) {
            // The first vector holds the bone count and the matrices follow from float 4 on. A
            // bone takes 48 bytes, three vectors, while boneStart counts single vectors. Twenty
            // bones make 16 + 960 = 976 bytes, and the total must stay within SHADOW_BONE_BYTES.
            bones[0] = static_cast<float>(caster.boneCount);
            std::memcpy(bones + 4, sh.boneStore.get() + caster.boneStart * 4, caster.boneCount * 48);
        }
        // A wrap of the constant ring on the way leaves the block bound before it behind: both go up again.
        bool ready = true;
        // Say the bones wrap the ring after the block went up: the second round sees an outdated
        // wrap count for the block and sends it again, while the bones are current and are left
        // alone. Without a wrap the first round is enough.
        for (int attempt = 0; attempt < 2 && ready; ++attempt) {
            const uint32_t wraps = s.draw.ringWraps;
            ready = Upload_Shadow_Block(SHADOW_SLOT, sh.casterBuffer.Get(), &block, sizeof block, &r.lastBlock,
                                        &r.lastBlockWraps, true) &&
                    (caster.boneCount == 0 ||
                     Upload_Shadow_Block(SHADOW_BONE_SLOT, sh.boneBuffer.Get(), bones, 16 + caster.boneCount * 48,
                                         &r.lastBones, &r.lastBonesWraps, false));
            if (s.draw.ringWraps == wraps)
                break;
        }
        // A failed upload costs only this caster or batch; drawing it with the previous block
        // would put it in the wrong place.
        if (ready) {
            if (batch >= 2) {
                // The start instance i selects the first caster's matrix in stream 1, and the
                // batch reads on from there.
                Call().DrawIndexedInstanced(caster.count, batch, caster.startIndex, caster.baseVertex, i);
            } else if (caster.indexBuffer != nullptr) {
                Call().DrawIndexed(caster.count, caster.startIndex, caster.baseVertex);
            } else {
                Call().Draw(caster.count, 0);
            }
            ++r.draws;
            drawn += batch;
        }
        i += batch;
    }
    return drawn;
}

// ---- the mask and the atmosphere ----

void RenderCore::Build_Shadow_Mask_Constants(float c[SHADOW_MASK_FLOATS])
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    const EffectSettings& settings = Effects();
    std::fill(c, c + SHADOW_MASK_FLOATS, 0.0f);
    float viewProjection[16];
    float inverse[16] = {};
    multiplyMatrix4(Shadow_Rows(sh.savedView), Shadow_Rows(viewProjection), Shadow_Rows(sh.savedProjection));
    // The result isn't tested, because Fit_Shadow_Projection has already inverted the product of
    // the same two matrices.
    Invert_Matrix4(Shadow_Rows(viewProjection), Shadow_Rows(inverse));
    // The first 16 floats lead from the camera's clip space through the world into the light's
    // clip space in one step.
    multiplyMatrix4(Shadow_Rows(inverse), Shadow_Rows(c), Shadow_Rows(sh.lightMatrix));
    float v[3];
    for (int j = 0; j < 3; ++j) {
        // Turns the direction to the sun into view space. Only the upper three rows are used,
        // since a direction has no position.
        v[j] = sh.lightDir[0] * sh.savedView[j] + sh.lightDir[1] * sh.savedView[4 + j] +
               sh.lightDir[2] * sh.savedView[8 + j];
    }
    const float length = std::sqrt(Dot3(v, v));
    if (length >= 1e-12f) {
        for (float& value : v)
            value /= length;
    }
    std::copy(v, v + 3, c + 16);
    c[19] = sh.texelWorld * 1.2f;
    std::copy(sh.lightColour, sh.lightColour + 3, c + 20);
    const float range = sh.depthRange;
    // Half a texel plus a quarter unit, expressed in the map's 0 to 1 depth. A texel of 0.1 and a
    // range of 300 give 0.3 / 300 = 0.001.
    c[23] = range > 0.0f ? (sh.texelWorld * 0.5f + 0.25f) / range : 0.0f;
    // The width of a texel in texture coordinates.
    c[24] = 1.0f / static_cast<float>(sh.mapSize);
    c[25] = 1.0f;
    c[26] = 0.03f;
    c[27] = 0.5f;
    c[28] = sh.distance;
    // The inverse of the last 15 percent of the distance: 200 gives 1 / 30. A distance of zero
    // gives 0 and no division.
    c[29] = sh.distance > 0.0f ? 1.0f / (sh.distance * 0.15f) : 0.0f;
    const float displacement = Terrain_Shadow_Displacement_Bound();
    c[30] = range > 0.0f && displacement > 0.0f ? displacement / range : 0.0f;
    const bool soft =
        (settings.flags & EFFECT_SOFT_SHADOWS) != 0 && settings.softShadows > 0.0f && sh.texelWorld > 0.0f;
    c[31] = soft && range > 0.0f ? 2.0f * sh.texelWorld / range : 0.0f;
    const bool split = sh.splitValid && sh.terrain.texture && sh.terrainDepthView;
    // Without a split the terrain lies in the main map, so its strength must be 1 and the flag
    // beside it 0.
    c[32] = split ? std::clamp(settings.shadowTerrain, 0.0f, 1.0f) : 1.0f;
    c[33] = split ? 1.0f : 0.0f;
    c[34] = 0.25f;
    c[35] = 0.001f;
    if (soft) {
        // Converts a difference in map depth into a width in texels: times range gives world
        // units, 0.04 and the setting scale them, and the texel size divides. Range 300, setting 1
        // and texel 0.1 give 120. The divisor isn't zero, as soft requires a positive texel size.
        c[36] = range * 0.04f * settings.softShadows / sh.texelWorld;
        c[37] = 2.0f;
        // Eight world units in texels, kept between 2 and 32: a texel of 1 gives 8, one of 0.1
        // would give 80 and is cut to 32.
        c[38] = std::max(2.0f, std::min(32.0f, 8.0f / sh.texelWorld));
        c[39] = 1.0f;
    }
    if ((settings.flags & EFFECT_CONTACT_SHADOWS) != 0) {
        c[40] = 8.0f;
        c[41] = 4.0f;
        c[42] = 0.002f;
        c[43] = 1.0f;
    }
    // A scale from the fit is greater than 1, so the zero left in c[44] can't be mistaken for a
    // cascade.
    if (sh.cascadeActive) {
        c[44] = sh.cascadeScale;
        c[45] = sh.cascadeOffsetX;
        c[46] = sh.cascadeOffsetY;
        c[47] = 0.1f;
    }
}

PixelRect RenderCore::Current_View_Rect() const
{
    const YY3DViewport& v = state->viewport;
    // The casts cut off fractions, so a viewport at 10.7 starts at pixel 10.
    return {static_cast<int32_t>(v.x), static_cast<int32_t>(v.y), static_cast<int32_t>(v.width),
            static_cast<int32_t>(v.height)};
}

// The mask block, the four shadow views from slot 2 and the comparison sampler. A map that is not in
// use this frame (no terrain split, no cascade) is replaced by the main map: the shader does not read
// it then, and a back end that checks what a comparison sampler reads sees a depth view there too.
void RenderCore::Bind_Shadow_Views()
{
    ShadowPassState& sh = state->shadows;
    GpuBuffer* mask = sh.maskBuffer.Get();
    Call().PSSetConstantBuffers(SHADOW_SLOT, 1, &mask);
    const bool split = sh.splitValid && sh.terrain.view && sh.terrainDepthView;
    GpuShaderResourceView* main = sh.main.view.Get();
    // The order is fixed by the slots: 2 main map, 3 terrain map, 4 copied terrain depth, 5
    // cascade.
    GpuShaderResourceView* views[4] = {main, split ? sh.terrain.view.Get() : main,
                                       split ? sh.terrainDepthView.Get() : main,
                                       sh.cascadeActive && sh.cascade.view ? sh.cascade.view.Get() : main};
    Call().PSSetShaderResources(SHADOW_VIEW_SLOT, 4, views);
    GpuSamplerState* comparison = sh.comparisonSampler.Get();
    Call().PSSetSamplers(COMPARISON_SAMPLER_SLOT, 1, &comparison);
}

// Darkens the scene by drawing the mask over it with multiplying blend. It has to run after
// Render_Shadow_Map and needs the copy of the scene depth to find the world position behind each
// pixel.
void RenderCore::Apply_Shadow_Mask()
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    EffectPassState& e = s.effects;
    if (s.context == nullptr || !e.depthReady || e.depthCopyObject == nullptr || !sh.maskShader)
        return;
    Write_Timestamp(STAMP_SHADOW_MASK);
    // The values stay in the state and not in a local, because Apply_Atmosphere starts from them.
    Build_Shadow_Mask_Constants(sh.maskConstants);
    if (!Write_Constants(sh.maskBuffer.Get(), sh.maskConstants, sizeof sh.maskConstants, "shadowmask")) {
        // The section is closed on this path too, so its start doesn't remain without an end.
        Write_Timestamp(STAMP_SHADOW_MASK + 1);
        return;
    }
    sh.maskValid = true;
    if (e.constantsChanged)
        Upload_Effect_Constants();
    Bind_Shadow_Views();
    Draw_Fullscreen(s.sceneTargetView.Get(), Current_View_Rect(), sh.maskShader.Get(), nullptr,
                    e.depthCopyObject->view.Get(), e.blendMultiply.Get());
    // The maps are taken off the shader slots again, since the next frame binds them as depth
    // targets.
    GpuShaderResourceView* none[4] = {};
    Call().PSSetShaderResources(SHADOW_VIEW_SLOT, 4, none);
    Reset_Pass_State();
    Forget_Bound_State();
    Write_Timestamp(STAMP_SHADOW_MASK + 1);
}

// Adds height fog and sun shafts over the scene. It relies on Apply_Shadow_Mask having filled
// maskConstants for this frame, because the shafts read the shadow maps with the same matrices and
// factors.
void RenderCore::Apply_Atmosphere()
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    EffectPassState& e = s.effects;
    const EffectSettings& settings = Effects();
    // Both strengths are capped at 2, whatever the settings say; if neither is above zero, the
    // pass is left out.
    const float fog = std::min(settings.heightFog, 2.0f);
    const float shafts = std::min(settings.sunShafts, 2.0f);
    if ((settings.flags & EFFECT_HEIGHT_FOG_SUN_SHAFTS) == 0 || !sh.atmosphereShader || !e.blendPremultiplied ||
        (fog <= 0.0f && shafts <= 0.0f) || s.context == nullptr || !e.depthReady || e.depthCopyObject == nullptr) {
        return;
    }
    // A local copy, so the additions from c[48] on don't alter the stored mask values.
    float c[SHADOW_MASK_FLOATS];
    std::memcpy(c, sh.maskConstants, sizeof c);
    float viewProjection[16];
    float inverse[16] = {};
    multiplyMatrix4(Shadow_Rows(sh.savedView), Shadow_Rows(viewProjection), Shadow_Rows(sh.savedProjection));
    Invert_Matrix4(Shadow_Rows(viewProjection), Shadow_Rows(inverse));
    // The third column of the inverse. A clip position multiplied by it gives the world height
    // before the division by w, which spares the shader a whole matrix for the fog.
    for (int row = 0; row < 4; ++row)
        c[48 + row] = inverse[row * 4 + 2];
    c[52] = fog > 0.0f ? 0.001f * fog : 1.0f;
    c[53] = 1.0f / 30.0f;
    c[54] = Terrain_Lowest_Height();
    c[55] = shafts;
    float sun[3];
    float ambient[3];
    Terrain_Atmosphere_Light(sun, ambient);
    const float tint[3] = {0.86f, 0.92f, 1.0f};
    // Sunlight and ambient light are limited to 1 before tinting, so the tint survives in bright
    // scenes. Sun 1 and ambient 0.5 make 1.1, cut to 1, and red becomes 0.86.
    for (int k = 0; k < 3; ++k)
        c[56 + k] = std::min(1.0f, sun[k] * 0.6f + ambient[k]) * tint[k];
    c[59] = fog > 0.0f ? 0.85f : 0.0f;
    std::copy(sun, sun + 3, c + 60);
    c[63] = 0.5f;
    // Reuses the mask's constant buffer. The mask is already drawn by then, so its contents are no
    // longer needed.
    if (!Write_Constants(sh.maskBuffer.Get(), c, sizeof c, "atmosphere"))
        return;
    if (e.constantsChanged)
        Upload_Effect_Constants();
    Bind_Shadow_Views();
    Draw_Fullscreen(s.sceneTargetView.Get(), Current_View_Rect(), sh.atmosphereShader.Get(), nullptr,
                    e.depthCopyObject->view.Get(), e.blendPremultiplied.Get());
    GpuShaderResourceView* none[4] = {};
    Call().PSSetShaderResources(SHADOW_VIEW_SLOT, 4, none);
    Reset_Pass_State();
    Forget_Bound_State();
    s.counters.atmosphereFrames += 1;
}

// ---- the frame's end ----

void RenderCore::Finish_Shadow_Frame()
{
    ShadowPassState& sh = state->shadows;
    sh.active = false;
    sh.casterOnly = false;
    sh.splitValid = false;
    sh.splitCount = 0;
    if (sh.casterCount != 0)
        Clear_Shadow_Casters();
}

const ShadowPassState& RenderCore::Get_Shadow_State() const
{
    // A reference to the live state and not a copy, so what the caller sees changes as the frame
    // goes on.
    return state->shadows;
}
