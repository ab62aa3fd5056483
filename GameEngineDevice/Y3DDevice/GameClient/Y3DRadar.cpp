/*
 * Keeps three N x N ARGB pictures in memory (terrain, object dots and shroud) and stacks them on
 * screen as the radar. The terrain picture is built when a map is loaded or refreshed, the dots
 * are redrawn inside draw() at a fixed client frame interval, and shroud cells are painted as
 * their levels are set. Changes touch only the memory pictures and raise a dirty flag;
 * uploadTextures() later copies the flagged ones to their textures. Cell y counts upward from the
 * map's low edge while the pictures store the top row first, so cell access flips y. draw() ends
 * with hero reticles, event markers and the view box, placed straight in screen pixels.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DRadar.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/GlobalDataValues.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/TerrainVisual.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/PixelConvert.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <immintrin.h>
#include <limits>
#include <numbers>

namespace {

constexpr int32_t N = Y3DRadar::TEXTURE_SIZE;
constexpr std::size_t TEXELS = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Truncates rather than rounds: 0.5 gives 127.5 and so 127. opaqueTexels truncates in the same
// way, so texels worked out singly (bridges, mixed water) match those made eight at a time.
uint32_t channelByte(float value)
{
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint32_t>(clamped * 255.0f);
}

uint32_t opaque(const RGBColor& colour)
{
    return argb(255, channelByte(colour.red), channelByte(colour.green), channelByte(colour.blue));
}

Player* localPlayer()
{
    return ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
}

uint32_t currentLogicFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0u;
}

// The audio manager's sink, for a radar whose tests give none.
ClientSoundSink& audioManagerSink()
{
    static ClientSoundSink sink;
    return sink;
}

} // namespace

// The overlay and shroud start at 0, which is fully transparent, so the terrain shows through
// them. No device object is made here; init() makes the textures.
Y3DRadar::Y3DRadar() : m_terrain(TEXELS, BLACK), m_overlay(TEXELS, 0), m_shroud(TEXELS, 0) {}

Y3DRadar::~Y3DRadar()
{
    releaseTextures();
}

// ---- Pictures --------------------------------------------------------------------------------

uint32_t Y3DRadar::texel(const std::vector<uint32_t>& picture, int32_t x, int32_t y)
{
    // Cell y = 0 is the bottom of the map but the last row of the vector. With N = 128, cell (5,
    // 0) is at index 127 * 128 + 5 = 16261. Reads outside the picture give 0.
    if (x < 0 || y < 0 || x >= N || y >= N)
        return 0;
    return picture[static_cast<std::size_t>(N - 1 - y) * N + static_cast<std::size_t>(x)];
}

void Y3DRadar::setTexel(std::vector<uint32_t>& picture, int32_t x, int32_t y, uint32_t colour)
{
    // Writes outside the picture are dropped. drawObjects depends on this, because worldToCell may
    // return -1 or N and its 2 x 2 dots may hang over an edge.
    if (x < 0 || y < 0 || x >= N || y >= N)
        return;
    picture[static_cast<std::size_t>(N - 1 - y) * N + static_cast<std::size_t>(x)] = colour;
}

// The list is in order of preference and the first supported format wins. A result of 0 means none
// is supported, and makeTexture then creates no texture.
int32_t Y3DRadar::firstSupportedFormat(std::initializer_list<int32_t> formats)
{
    for (const int32_t format : formats)
        if (Device_Caps::Is_Format_Supported(static_cast<uint32_t>(format)))
            return format;
    return 0;
}

void Y3DRadar::makeTexture(int32_t format, TextureClass*& texture, Image*& image, uint32_t addressMode)
{
    // Creates only what does not exist yet, so a second init() neither leaks nor replaces a live
    // texture. The image is made even when there is no texture.
    if (format != 0 && texture == nullptr) {
        texture = new TextureClass(TEXTURE_SIZE, TEXTURE_SIZE, static_cast<uint32_t>(format), 1, 1, false, false);
        // The wrapper can exist without a device texture behind it. Dropping it here leaves one
        // test for the rest of the class: a null pointer means there is nothing to filter or
        // upload to.
        if (texture->Peek_Device_Texture() == nullptr) {
            texture->Release_Ref();
            texture = nullptr;
        } else if (addressMode != 0) {
            // An address mode of 0 means that the texture's own setting is left alone.
            texture->Get_Filter().UAddressMode = addressMode;
            texture->Get_Filter().VAddressMode = addressMode;
        }
    }
    if (image == nullptr) {
        image = new Image();
        ImageDefinition& definition = image->definition();
        definition.textureSize = ICoord2D{TEXTURE_SIZE, TEXTURE_SIZE};
        definition.imageSize = ICoord2D{TEXTURE_SIZE, TEXTURE_SIZE};
        definition.uv = Region2D{{0.0f, 0.0f}, {1.0f, 1.0f}};
        image->setStatusBits(IMAGE_STATUS_RAW_TEXTURE);
    }
    // Runs on every call, so an image that already existed is pointed at the current texture, or
    // at null when none could be made.
    image->setRawTexture(texture);
}

// Textures are reference counted and give up one reference, while images are owned outright and
// deleted. The pointers are nulled so that a second call does nothing and makeTexture can build
// them again.
void Y3DRadar::releaseTextures()
{
    for (TextureClass** texture : {&m_terrainTexture, &m_overlayTexture, &m_shroudTexture}) {
        if (*texture != nullptr)
            (*texture)->Release_Ref();
        *texture = nullptr;
    }
    for (Image** image : {&m_terrainImage, &m_overlayImage, &m_shroudImage}) {
        delete *image;
        *image = nullptr;
    }
}

void Y3DRadar::init()
{
    Radar::init();
    // The terrain is the bottom layer and needs no alpha, so its candidates are formats without
    // it. The overlay and shroud are blended over it and accept only formats with an alpha
    // channel.
    m_terrainFormat =
        firstSupportedFormat({YY3D_FORMAT_R8G8B8, YY3D_FORMAT_X8R8G8B8, YY3D_FORMAT_R5G6B5, YY3D_FORMAT_X1R5G5B5});
    m_overlayFormat = firstSupportedFormat({YY3D_FORMAT_A8R8G8B8, YY3D_FORMAT_A4R4G4B4});
    m_shroudFormat = m_overlayFormat;
    makeTexture(m_terrainFormat, m_terrainTexture, m_terrainImage, 0);
    makeTexture(m_overlayFormat, m_overlayTexture, m_overlayImage, 0);
    makeTexture(m_shroudFormat, m_shroudTexture, m_shroudImage, 3);
    // The objects' 2 x 2 dots are sampled nearest: filtered, a picture drawn smaller than 128
    // pixels blends them into the ground.
    if (m_overlayTexture != nullptr)
        m_overlayTexture->Get_Filter().MinFilter = m_overlayTexture->Get_Filter().MagFilter = 0;
    // New textures hold none of the pictures yet, so all three are flagged for the next
    // uploadTextures().
    m_terrainUploadDirty = m_overlayDirty = m_shroudDirty = true;
}

void Y3DRadar::upload(TextureClass* texture, int32_t format, const std::vector<uint32_t>& picture) const
{
    // The texel size also serves as a check on the format: 0 bytes means it cannot be encoded, and
    // the function leaves before it takes a surface it would have to release.
    const uint32_t bytes = Texel_Bytes(static_cast<uint32_t>(format));
    if (texture == nullptr || bytes == 0)
        return;
    CoreSurface* level = texture->Get_Device_Surface_Level(0);
    if (level == nullptr)
        return;
    YY3DLockedRect locked{};
    // Unlock belongs only to a successful lock, but the surface reference must be given back
    // whether or not the lock worked, so the release stands outside this block.
    if (RenderDevice::Lock_Surface(level, &locked, nullptr, 0) == YY3D_OK && locked.bits != nullptr) {
        auto* rows = static_cast<uint8_t*>(locked.bits);
        // Rows are stepped by the locked pitch, which may be larger than N * bytes. The pictures
        // are already stored top row first, so no flip is needed here.
        for (int32_t row = 0; row < N; ++row)
            for (int32_t x = 0; x < N; ++x)
                Encode_Texel(static_cast<uint32_t>(format),
                             picture[static_cast<std::size_t>(row) * N + static_cast<std::size_t>(x)],
                             rows + static_cast<std::ptrdiff_t>(row) * locked.pitch +
                                 static_cast<std::ptrdiff_t>(x) * bytes);
        RenderDevice::Unlock_Surface(level);
    }
    RenderDevice::Release_Surface(level);
}

void Y3DRadar::uploadTextures()
{
    // A device reset can lose texture contents while the memory pictures survive. A changed reset
    // count therefore flags all three for upload, even if none of them was edited.
    if (const uint32_t resets = RenderDevice::Get_Reset_Count(); resets != m_uploadResetCount) {
        m_uploadResetCount = resets;
        m_terrainUploadDirty = m_overlayDirty = m_shroudDirty = true;
    }
    if (m_terrainUploadDirty)
        upload(m_terrainTexture, m_terrainFormat, m_terrain);
    if (m_overlayDirty)
        upload(m_overlayTexture, m_overlayFormat, m_overlay);
    // While a shroud batch is open the shroud is not uploaded, so a half-finished update never
    // reaches the screen. Its dirty flag is kept below for the same reason, and the upload happens
    // once the batch is closed.
    if (m_shroudDirty && !m_shroudBatch)
        upload(m_shroudTexture, m_shroudFormat, m_shroud);
    m_terrainUploadDirty = m_overlayDirty = false;
    if (!m_shroudBatch)
        m_shroudDirty = false;
}

// ---- Model overrides -------------------------------------------------------------------------

void Y3DRadar::reset()
{
    // The pictures are cleared along with the base model. The hero list holds copied positions,
    // not objects, so without the clear below old reticles would be drawn until the next overlay
    // rebuild. clearShroud() raises the shroud's own dirty flag.
    Radar::reset();
    std::fill(m_terrain.begin(), m_terrain.end(), BLACK);
    std::fill(m_overlay.begin(), m_overlay.end(), 0u);
    m_terrainUploadDirty = m_overlayDirty = true;
    m_heroes.clear();
    clearShroud();
}

void Y3DRadar::update()
{
    Radar::update();
}

void Y3DRadar::newMap(TerrainLogic* terrain)
{
    // The base class goes first because buildTerrainTexture reads the extent, the scales and the
    // average dry height from it. The next call names Radar explicitly, since the override would
    // build the terrain picture a second time.
    Radar::newMap(terrain);
    Radar::refreshTerrain(terrain); // clears the pending refresh
    // The view box offsets are measured in radar cells, whose world size depends on the map.
    // Without this flag, a new map viewed at the same zoom, angle and height would keep the old
    // map's offsets.
    m_viewBox.dirty = true;
    buildTerrainTexture(terrain);
}

void Y3DRadar::refreshTerrain(TerrainLogic* terrain)
{
    Radar::refreshTerrain(terrain);
    if (terrain != nullptr)
        buildTerrainTexture(terrain);
}

// ---- Terrain picture -------------------------------------------------------------------------

RGBColor Y3DRadar::shadeRadarColour(RGBColor colour, float value, float upper, float pivot, float lower)
{
    // These three adjustments keep the divisors below from being zero. With upper and pivot both
    // 10, upper becomes 10.1. The water shading relies on this, as it passes the water height for
    // both.
    if (upper == pivot)
        upper = pivot + 0.1f;
    if (pivot == lower)
        lower = pivot - 0.1f;
    if (upper == lower)
        upper = lower + 0.2f;
    // Worked example with lower 0, pivot 10 and upper 20: value 5 keeps 1 - 0.6 * 0.5 = 0.7, so a
    // channel of 0.5 becomes 0.35. Value 15 moves 0.95 * 0.5 = 0.475 of the way to white, so 0.5
    // becomes 0.7375. Values outside lower..upper overshoot, which is why the results are clamped.
    if (value < pivot) {
        // Toward black by up to 0.6.
        const float keep = 1.0f - 0.6f * ((pivot - value) / (pivot - lower));
        colour.red = std::clamp(colour.red * keep, 0.0f, 1.0f);
        colour.green = std::clamp(colour.green * keep, 0.0f, 1.0f);
        colour.blue = std::clamp(colour.blue * keep, 0.0f, 1.0f);
    } else {
        // Toward white by up to 0.95.
        const float toward = 0.95f * ((value - pivot) / (upper - pivot));
        colour.red = std::clamp(colour.red + (1.0f - colour.red) * toward, 0.0f, 1.0f);
        colour.green = std::clamp(colour.green + (1.0f - colour.green) * toward, 0.0f, 1.0f);
        colour.blue = std::clamp(colour.blue + (1.0f - colour.blue) * toward, 0.0f, 1.0f);
    }
    return colour;
}

namespace {

// std::clamp(v, 0, 1) of eight values (a NaN stays NaN, as there).
__m256 clampUnit(__m256 v)
{
    // The operand order matters: AVX min and max return their second operand when either is NaN,
    // so v must come second in both calls.
    return _mm256_min_ps(_mm256_set1_ps(1.0f), _mm256_max_ps(_mm256_setzero_ps(), v));
}

// Y3DRadar::shadeRadarColour of eight cells, operation for operation (each side of the pivot
// worked out only where a cell lies on it).
[[gnu::always_inline]] inline void shadeRadarColours(__m256& red, __m256& green, __m256& blue, __m256 value,
                                                     __m256 upper, __m256 pivot, __m256 lower)
{
    // Same three adjustments as the scalar function and in the same order, because the third reads
    // the results of the first two. Each blend changes only the lanes whose comparison is true.
    upper =
        _mm256_blendv_ps(upper, _mm256_add_ps(pivot, _mm256_set1_ps(0.1f)), _mm256_cmp_ps(upper, pivot, _CMP_EQ_OQ));
    lower =
        _mm256_blendv_ps(lower, _mm256_sub_ps(pivot, _mm256_set1_ps(0.1f)), _mm256_cmp_ps(pivot, lower, _CMP_EQ_OQ));
    upper =
        _mm256_blendv_ps(upper, _mm256_add_ps(lower, _mm256_set1_ps(0.2f)), _mm256_cmp_ps(upper, lower, _CMP_EQ_OQ));
    const __m256 one = _mm256_set1_ps(1.0f);
    // The ordered comparison is false for NaN, so such a lane takes the lightening side, just as
    // the scalar if / else does.
    const __m256 below = _mm256_cmp_ps(value, pivot, _CMP_LT_OQ);
    const int belowLanes = _mm256_movemask_ps(below);
    __m256* channels[3] = {&red, &green, &blue};
    // Each side is skipped when no lane needs it, which saves a division. Lightening must leave
    // the lanes below the pivot untouched, because the darkening step reads the same channel
    // registers afterwards.
    if (belowLanes != 0xFF) {
        // Toward white by up to 0.95.
        const __m256 toward = _mm256_mul_ps(_mm256_set1_ps(0.95f),
                                            _mm256_div_ps(_mm256_sub_ps(value, pivot), _mm256_sub_ps(upper, pivot)));
        for (__m256* channel : channels) {
            const __m256 lighter =
                clampUnit(_mm256_add_ps(*channel, _mm256_mul_ps(_mm256_sub_ps(one, *channel), toward)));
            // Cells below the pivot keep their colour for the darkening below.
            *channel = _mm256_blendv_ps(lighter, *channel, below);
        }
    }
    if (belowLanes != 0) {
        // Toward black by up to 0.6.
        const __m256 keep =
            _mm256_sub_ps(one, _mm256_mul_ps(_mm256_set1_ps(0.6f),
                                             _mm256_div_ps(_mm256_sub_ps(pivot, value), _mm256_sub_ps(pivot, lower))));
        for (__m256* channel : channels)
            *channel = _mm256_blendv_ps(*channel, clampUnit(_mm256_mul_ps(*channel, keep)), below);
    }
}

// Eight channel values 0..1 as the bytes of opaque ARGB texels (truncated, as channelByte).
__m256i opaqueTexels(__m256 red, __m256 green, __m256 blue)
{
    // Clamping to 0..1 before scaling keeps each byte within 0..255, so the shifted channels
    // cannot spill into one another and need no masks.
    const __m256 scale = _mm256_set1_ps(255.0f);
    const __m256i r = _mm256_cvttps_epi32(_mm256_mul_ps(clampUnit(red), scale));
    const __m256i g = _mm256_cvttps_epi32(_mm256_mul_ps(clampUnit(green), scale));
    const __m256i b = _mm256_cvttps_epi32(_mm256_mul_ps(clampUnit(blue), scale));
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)), _mm256_slli_epi32(r, 16)),
        _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
}

} // namespace

// The terrain picture is built row by row: each radar row is sampled (bridges, water, ground and
// terrain colour), shaded, and summed along the row over x - 1 .. x + 1; as soon as the row above
// is summed, a row's 3 x 3 means are three row sums. Only three rows are kept (about 36 KB), so the
// work stays in the nearest caches. The sums run eight cells at a time (the engine is built for
// AVX2; this is display work, never on the determinism path) in the same order of operations as
// cell by cell.
struct Y3DRadar::TerrainRows {
    // The planes of a row the means add up: the shaded land colour, the water colour shaded at the
    // cell's own water height (0 on dry cells; the mean of a wet cell shades its neighbours at its
    // own water height, so these serve wherever its wet neighbours stand in water of one height)
    // and the wet flag (1 or 0).
    enum Summed { LAND_R, LAND_G, LAND_B, WATER_R, WATER_G, WATER_B, WET, SUMMED };
    // A row's cells sit at FIRST .. FIRST + N - 1 with one padding cell on each side (0 in the
    // summed planes, +inf / -inf in the water height range), so that the row sums need no edges.
    static constexpr std::size_t FIRST = 8;
    // Eight spare floats on each side keep the width a multiple of 8. Every plane of the
    // two-dimensional arrays therefore starts on a 32-byte boundary, which the aligned loads and
    // stores require, and the unaligned loads at x - 1 and x + 1 stay inside the plane.
    static constexpr std::size_t WIDTH = FIRST + static_cast<std::size_t>(N) + 8;
    struct Row {
        alignas(32) float summed[SUMMED][WIDTH];
        alignas(32) float waterLo[WIDTH]; // a wet cell's water height, +inf on dry cells
        alignas(32) float waterHi[WIDTH]; // a wet cell's water height, -inf on dry cells
        alignas(32) float ground[WIDTH];
        alignas(32) float waterZ[WIDTH];
        // The sums along the row of `summed`, and the range along the row of the water heights.
        alignas(32) float across[SUMMED][WIDTH];
        alignas(32) float acrossLo[WIDTH];
        alignas(32) float acrossHi[WIDTH];
        // 0 can mark "no bridge" because a bridge texel comes from opaque() and has alpha 255,
        // even when it is black. The array has no alignment of its own, so it is read with
        // unaligned loads.
        uint32_t bridge[N]; // a standing bridge's texel, 0 for none

        // Turns the land planes, sampled as terrain colours, into them shaded at the ground
        // height, gives the water planes the water colour shaded at each wet cell's water height,
        // and sets the water height range planes.
        void shade(const RGBColor& water, float land, float top, float bottom);
        // The sums along the row over x - 1 .. x + 1 ((left + cell) + right) and the water height
        // range there (the cell's own value, then the left one, then the right one, as
        // std::min/max take them).
        void sumAlong();
    };
    static_assert(N % 8 == 0 && FIRST % 8 == 0, "rows are worked on eight aligned cells at a time");
    // A ring: row y lives in slot y % 3, so sampling row y overwrites row y - 3.
    Row rows[3];
};

// Needs the land colours, ground, waterZ and wet flags of the row to be filled already. It
// overwrites the land planes in place, so it must run exactly once for each sampled row.
void Y3DRadar::TerrainRows::Row::shade(const RGBColor& water, float land, float top, float bottom)
{
    constexpr float INF = std::numeric_limits<float>::infinity();
    const __m256 zero = _mm256_setzero_ps();
    for (std::size_t x = FIRST; x < FIRST + static_cast<std::size_t>(N); x += 8) {
        const __m256 height = _mm256_load_ps(ground + x);
        __m256 red = _mm256_load_ps(summed[LAND_R] + x);
        __m256 green = _mm256_load_ps(summed[LAND_G] + x);
        __m256 blue = _mm256_load_ps(summed[LAND_B] + x);
        shadeRadarColours(red, green, blue, height, _mm256_set1_ps(land), _mm256_set1_ps(top), _mm256_set1_ps(bottom));
        _mm256_store_ps(summed[LAND_R] + x, red);
        _mm256_store_ps(summed[LAND_G] + x, green);
        _mm256_store_ps(summed[LAND_B] + x, blue);

        const __m256 wet = _mm256_cmp_ps(_mm256_load_ps(summed[WET] + x), zero, _CMP_NEQ_OQ);
        const __m256 surface = _mm256_load_ps(waterZ + x);
        red = green = blue = zero;
        // Water is shaded by the ground height beneath it, with the surface as the pivot. With the
        // surface at 20, the map's lowest z at 0 and ground at 10, the water colour is scaled by 1
        // - 0.6 * 0.5 = 0.7. A block of eight dry cells skips the work and stays 0.
        if (_mm256_movemask_ps(wet) != 0) {
            red = _mm256_set1_ps(water.red);
            green = _mm256_set1_ps(water.green);
            blue = _mm256_set1_ps(water.blue);
            shadeRadarColours(red, green, blue, height, surface, surface, _mm256_set1_ps(bottom));
        }
        // Dry cells get infinities so that they never win a minimum or maximum, and a height range
        // over mixed cells covers only the wet ones.
        _mm256_store_ps(waterLo + x, _mm256_blendv_ps(_mm256_set1_ps(INF), surface, wet));
        _mm256_store_ps(waterHi + x, _mm256_blendv_ps(_mm256_set1_ps(-INF), surface, wet));
        // The mask zeroes dry lanes, so dry cells add nothing to a water sum.
        _mm256_store_ps(summed[WATER_R] + x, _mm256_and_ps(red, wet));
        _mm256_store_ps(summed[WATER_G] + x, _mm256_and_ps(green, wet));
        _mm256_store_ps(summed[WATER_B] + x, _mm256_and_ps(blue, wet));
    }
}

// Works on the planes as shade() leaves them. At the row's ends the neighbour loads read the
// padding cells, whose zeros and infinities leave the sums and ranges unaffected. The sum of the
// wet plane is the number of wet cells among the three.
void Y3DRadar::TerrainRows::Row::sumAlong()
{
    for (std::size_t plane = 0; plane < SUMMED; ++plane) {
        const float* in = summed[plane];
        float* out = across[plane];
        for (std::size_t x = FIRST; x < FIRST + static_cast<std::size_t>(N); x += 8)
            _mm256_store_ps(out + x, _mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(in + x - 1), _mm256_load_ps(in + x)),
                                                   _mm256_loadu_ps(in + x + 1)));
    }
    for (std::size_t x = FIRST; x < FIRST + static_cast<std::size_t>(N); x += 8) {
        __m256 lo = _mm256_load_ps(waterLo + x), hi = _mm256_load_ps(waterHi + x);
        lo = _mm256_min_ps(_mm256_loadu_ps(waterLo + x - 1), lo);
        hi = _mm256_max_ps(_mm256_loadu_ps(waterHi + x - 1), hi);
        _mm256_store_ps(acrossLo + x, _mm256_min_ps(_mm256_loadu_ps(waterLo + x + 1), lo));
        _mm256_store_ps(acrossHi + x, _mm256_max_ps(_mm256_loadu_ps(waterHi + x + 1), hi));
    }
}

void Y3DRadar::buildTerrainTexture(TerrainLogic* terrain)
{
    m_terrainDirty = true;
    m_terrainUploadDirty = true;
    // With no terrain or no extent, the picture keeps the texels it already had.
    if (terrain == nullptr || !hasExtent())
        return;
    RGBColor water{140.0f / 255.0f, 140.0f / 255.0f, 1.0f};
    // Without water settings, the light blue set above is used.
    if (TheWaterSettings != nullptr)
        water = TheWaterSettings->transparencyInEffect().radarColor;
    const float top = mapExtent().hi.z;
    const float bottom = mapExtent().lo.z;
    const float land = averageDryHeight();
    constexpr float INF = std::numeric_limits<float>::infinity();
    using Rows = TerrainRows;
    constexpr std::size_t FIRST = Rows::FIRST;

    // The rows are allocated on the first build and reused by later ones. The padding needs to be
    // set only once, because sampling, shading and summing write only the N real cells of a row.
    if (m_rows == nullptr) {
        m_rows = std::make_unique<Rows>();
        for (Rows::Row& row : m_rows->rows) {
            for (float* plane : row.summed)
                std::fill_n(plane, Rows::WIDTH, 0.0f);
            std::fill_n(row.waterLo, Rows::WIDTH, INF);
            std::fill_n(row.waterHi, Rows::WIDTH, -INF);
        }
    }
    // Does no check that the slot really holds row y. Callers may ask only for one of the three
    // rows sampled last.
    const auto rowOf = [&](int32_t y) -> Rows::Row& { return m_rows->rows[static_cast<std::size_t>(y) % 3]; };

    const TerrainVisual* visual = TheTerrainVisual;
    const auto sampleRow = [&](int32_t y) {
        Rows::Row& row = rowOf(y);
        for (int32_t x = 0; x < N; ++x) {
            const std::size_t c = FIRST + static_cast<std::size_t>(x);
            // A cell is sampled at its low corner, not its centre: cell 0 reads world position 0.
            const Coord3D point{static_cast<float>(x) * xScale(), static_cast<float>(y) * yScale(), 0.0f};
            // The slot still holds the bridge texels of an earlier row, so each cell is cleared
            // before the bridge test.
            row.bridge[x] = 0u;
            if (const Bridge* bridge = terrain->findBridgeAt(point)) {
                const BridgeInfo& info = bridge->getInfo();
                const Object* object =
                    TheGameLogic != nullptr ? TheGameLogic->findObjectByID(info.bridgeObjectID) : nullptr;
                const BodyModuleInterface* body = object != nullptr ? object->getBodyModule() : nullptr;
                // A bridge is drawn only while its object exists and is not rubble; an object
                // without a body module counts as standing. Otherwise the cell falls back to the
                // land or water sampled below.
                if (object != nullptr && (body == nullptr || body->getDamageState() != BODY_RUBBLE)) {
                    RGBColor colour{1.0f, 1.0f, 1.0f};
                    if (TheTerrainRoads != nullptr)
                        if (const TerrainRoadType* type = TheTerrainRoads->findBridge(bridge->getTemplateName()))
                            colour = type->radarColor;
                    // One height serves for the whole bridge: the mean of its four corners, so
                    // ends at 10 and 14 give 12. Every cell of the bridge thus gets the same
                    // colour.
                    const float height = (info.fromLeft.z + info.fromRight.z + info.toLeft.z + info.toRight.z) / 4.0f;
                    row.bridge[x] = opaque(shadeRadarColour(colour, height, land, top, bottom));
                }
            }
            // Land and water are sampled under bridges too, because the means of neighbouring
            // cells still count this cell.
            float waterZ = 0.0f, ground = 0.0f;
            const bool wet = terrain->isUnderwater(point.x, point.y, &waterZ, &ground);
            row.ground[c] = ground;
            row.waterZ[c] = waterZ;
            row.summed[Rows::WET][c] = wet ? 1.0f : 0.0f;
            RGBColor colour{1.0f, 1.0f, 1.0f};
            if (visual != nullptr)
                visual->getTerrainColorAt(point.x, point.y, &colour);
            row.summed[Rows::LAND_R][c] = colour.red;
            row.summed[Rows::LAND_G][c] = colour.green;
            row.summed[Rows::LAND_B][c] = colour.blue;
        }
        // The order is fixed: the sums must be taken from shaded colours, so shade() comes before
        // sumAlong().
        row.shade(water, land, top, bottom);
        row.sumAlong();
    };

    // A row's texels from the row sums of the rows below, at and above it: dry cells the mean of
    // the land colours around (3 x 3 less the picture's edges), wet cells the mean of the wet cells
    // around; bridges and wet cells beside water of another height are done cell by cell.
    const auto writeRow = [&](int32_t y) {
        const Rows::Row& middle = rowOf(y);
        // A row beyond the picture's edge must not be looked up, since its ring slot holds some
        // other row. A null pointer leaves it out of the sums instead.
        const Rows::Row* below = y > 0 ? &rowOf(y - 1) : nullptr;
        const Rows::Row* above = y + 1 < N ? &rowOf(y + 1) : nullptr;
        uint32_t* out = m_terrain.data() + static_cast<std::size_t>(N - 1 - y) * N;
        const float rowsAround = y > 0 && y < N - 1 ? 3.0f : 2.0f;
        for (int32_t x0 = 0; x0 < N; x0 += 8) {
            const std::size_t c = FIRST + static_cast<std::size_t>(x0);
            // The 3 x 3 sum of a plane: (below + middle) + above.
            const auto boxSum = [&](std::size_t plane) {
                __m256 sum = _mm256_load_ps(middle.across[plane] + c);
                if (below != nullptr)
                    sum = _mm256_add_ps(_mm256_load_ps(below->across[plane] + c), sum);
                if (above != nullptr)
                    sum = _mm256_add_ps(sum, _mm256_load_ps(above->across[plane] + c));
                return sum;
            };
            const __m256 wet =
                _mm256_cmp_ps(_mm256_load_ps(middle.summed[Rows::WET] + c), _mm256_setzero_ps(), _CMP_NEQ_OQ);
            const int wetLanes = _mm256_movemask_ps(wet);
            __m256 red = _mm256_setzero_ps(), green = red, blue = red;
            int mixedWater = 0;
            // The land mean counts all cells around, wet ones included, since each cell has a land
            // colour. A block that is wholly wet skips it.
            if (wetLanes != 0xFF) {
                // The land mean's divisor: 2 or 3 columns (edges) times 2 or 3 rows.
                const __m256 columns = _mm256_set_ps(x0 + 7 == N - 1 ? 2.0f : 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f,
                                                     x0 == 0 ? 2.0f : 3.0f);
                // An inner cell divides by 3 * 3 = 9, an edge cell by 6 and a corner cell by 4.
                // _mm256_set_ps takes its lanes from last to first, so the first argument above
                // belongs to cell x0 + 7 and the last to cell x0.
                const __m256 count = _mm256_mul_ps(columns, _mm256_set1_ps(rowsAround));
                red = _mm256_div_ps(boxSum(Rows::LAND_R), count);
                green = _mm256_div_ps(boxSum(Rows::LAND_G), count);
                blue = _mm256_div_ps(boxSum(Rows::LAND_B), count);
            }
            if (wetLanes != 0) {
                __m256 lo = _mm256_load_ps(middle.acrossLo + c), hi = _mm256_load_ps(middle.acrossHi + c);
                if (below != nullptr)
                    lo = _mm256_min_ps(_mm256_load_ps(below->acrossLo + c), lo),
                    hi = _mm256_max_ps(_mm256_load_ps(below->acrossHi + c), hi);
                if (above != nullptr)
                    lo = _mm256_min_ps(_mm256_load_ps(above->acrossLo + c), lo),
                    hi = _mm256_max_ps(_mm256_load_ps(above->acrossHi + c), hi);
                // The shared water sums are valid only if every wet cell around stands at this
                // cell's height, that is, if both ends of the 3 x 3 range equal it. With own water
                // at 20 and a neighbour at 25, hi is 25 and the cell is marked as mixed. Exact
                // comparison is right because the values are copies, not results of arithmetic.
                const __m256 ownWater = _mm256_load_ps(middle.waterZ + c);
                const __m256 oneHeight =
                    _mm256_and_ps(_mm256_cmp_ps(lo, ownWater, _CMP_EQ_OQ), _mm256_cmp_ps(hi, ownWater, _CMP_EQ_OQ));
                mixedWater = _mm256_movemask_ps(_mm256_andnot_ps(oneHeight, wet));
                // The lower limit of 1 avoids 0 / 0 in dry lanes with no wet neighbour. Wet lanes
                // count at least themselves, and dry lanes keep their land mean through the blends
                // below.
                const __m256 count = _mm256_max_ps(_mm256_set1_ps(1.0f), boxSum(Rows::WET));
                red = _mm256_blendv_ps(red, _mm256_div_ps(boxSum(Rows::WATER_R), count), wet);
                green = _mm256_blendv_ps(green, _mm256_div_ps(boxSum(Rows::WATER_G), count), wet);
                blue = _mm256_blendv_ps(blue, _mm256_div_ps(boxSum(Rows::WATER_B), count), wet);
            }
            const __m256i bridges = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(middle.bridge + x0));
            const __m256i noBridge = _mm256_cmpeq_epi32(bridges, _mm256_setzero_si256());
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x0),
                                _mm256_blendv_epi8(bridges, opaqueTexels(red, green, blue), noBridge));
            // Mixed cells that lie under a bridge are dropped, otherwise the loop below would
            // paint water over the bridge texel just stored.
            mixedWater &= _mm256_movemask_ps(_mm256_castsi256_ps(noBridge));
            // Visits the set bits from the lowest up, clearing one each time: 0b0110 handles x0 +
            // 1, becomes 0b0100, handles x0 + 2 and ends.
            for (; mixedWater != 0; mixedWater &= mixedWater - 1) {
                const int32_t x = x0 + std::countr_zero(static_cast<unsigned>(mixedWater));
                // Wet neighbours in water of another height: shaded at this cell's water height.
                const float ownZ = middle.waterZ[FIRST + static_cast<std::size_t>(x)];
                float r = 0.0f, g = 0.0f, b = 0.0f;
                int32_t counted = 0;
                for (int32_t j = std::max(0, y - 1); j <= std::min(N - 1, y + 1); ++j)
                    for (int32_t i = std::max(0, x - 1); i <= std::min(N - 1, x + 1); ++i) {
                        const Rows::Row& row = rowOf(j);
                        const std::size_t n = FIRST + static_cast<std::size_t>(i);
                        if (row.summed[Rows::WET][n] == 0.0f)
                            continue;
                        // Shades the water colour again from each wet neighbour's ground height,
                        // but with this cell's water height as the surface. The stored water
                        // planes cannot serve here, as they used each neighbour's own height.
                        const RGBColor colour = shadeRadarColour(water, row.ground[n], ownZ, ownZ, bottom);
                        r += colour.red;
                        g += colour.green;
                        b += colour.blue;
                        ++counted;
                    }
                const float n = static_cast<float>(std::max(counted, 1));
                out[x] = opaque(RGBColor{r / n, g / n, b / n});
            }
        }
    };

    // Writing lags one row behind sampling, because a row's means need the row above it. At y = 2,
    // row 2 is sampled and row 1 written from rows 0 to 2; only then may y = 3 reuse row 0's slot.
    // The last row has nothing above it and is written after the loop.
    for (int32_t y = 0; y < N; ++y) {
        sampleRow(y);
        if (y > 0)
            writeRow(y - 1);
    }
    writeRow(N - 1);
}

// ---- Cells -----------------------------------------------------------------------------------

bool Y3DRadar::cellOf(float world, float cellSize, int32_t& cell)
{
    // Written as a negated comparison so that a NaN cell size is refused as well as zero and
    // negative ones.
    if (!(cellSize > 0.0f) || !std::isfinite(world) || !std::isfinite(cellSize))
        return false;
    const float value = world / cellSize;
    // Positions off the map are pinned to -1 or N before the cast, because casting a float too
    // large for int32_t is undefined. The cast truncates toward zero, so 2.7 gives cell 2, and a
    // value between -1 and 0 gives cell 0.
    cell = value < -1.0f ? -1 : value >= static_cast<float>(N) ? N : static_cast<int32_t>(value);
    return true;
}

// If the x conversion fails, y is not attempted, so the cell may be only partly set. Callers must
// not use it when this returns false.
bool Y3DRadar::worldToCell(float x, float y, ICoord2D& cell) const
{
    return cellOf(x, xScale(), cell.x) && cellOf(y, yScale(), cell.y);
}

ICoord2D Y3DRadar::cellToPixel(float cx, float cy, const ICoord2D& ul, const ICoord2D& size)
{
    // Takes fractional cells, as the event markers need. With N = 128, ul.y = 100 and a picture
    // 256 pixels high, cy = 127 maps to pixel 100 and cy = 0 to 100 + 127 * 2 = 354.
    const float px = static_cast<float>(ul.x) + static_cast<float>(size.x) * cx / static_cast<float>(N);
    const float py = static_cast<float>(ul.y) +
                     (static_cast<float>(N - 1) - cy) * static_cast<float>(size.y) / static_cast<float>(N);
    // NaN becomes 0 and other values are limited to a million either way. This keeps the cast
    // defined and also keeps the coordinate differences in clipSegment from overflowing.
    const auto saturate = [](float v) { return v != v ? 0 : static_cast<int32_t>(std::clamp(v, -1.0e6f, 1.0e6f)); };
    return ICoord2D{saturate(px), saturate(py)};
}

// ---- Shroud ----------------------------------------------------------------------------------

void Y3DRadar::clearShroud()
{
    std::fill(m_shroud.begin(), m_shroud.end(), 0u);
    m_shroudDirty = true;
}

// Any status above 3 counts as fully shrouded, and any below 2 as clear.
void Y3DRadar::setShroudCell(int16_t x, int16_t y, int32_t status)
{
    // The partition's cell status: 1 clear, 2 fogged, 3 shrouded.
    setShroudLevel(x, y, status >= 3 ? 2 : status == 2 ? 1 : 0);
}

void Y3DRadar::beginSetShroudLevel()
{
    // Cell changes still go into the memory picture during a batch; only the upload waits. Each
    // call must be paired with endSetShroudLevel(), or later shroud changes never reach the
    // texture.
    m_shroudBatch = true;
}

void Y3DRadar::endSetShroudLevel()
{
    m_shroudBatch = false;
    m_shroudDirty = true;
}

void Y3DRadar::setShroudLevel(int32_t x, int32_t y, int32_t level)
{
    // The cell size comes from the first source that gives a positive width: the partition
    // manager, then the terrain's shroud, then the global data. If none does, the call changes
    // nothing.
    float width = 0.0f, height = 0.0f;
    if (ThePartitionManager != nullptr)
        width = height = ThePartitionManager->getCellSize();
    if (!(width > 0.0f) && TheTerrainRenderObject != nullptr && TheTerrainRenderObject->getShroud() != nullptr) {
        width = TheTerrainRenderObject->getShroud()->getCellWidth();
        height = TheTerrainRenderObject->getShroud()->getCellHeight();
    }
    if (!(width > 0.0f) && TheWritableGlobalData != nullptr)
        width = height = TheWritableGlobalData->partitionCellSize;
    ICoord2D lo{}, hi{};
    if (!(width > 0.0f) || !worldToCell(static_cast<float>(x) * width, static_cast<float>(y) * height, lo) ||
        !worldToCell(static_cast<float>(x + 1) * width, static_cast<float>(y + 1) * height, hi))
        return;
    // Level 2 is opaque black, level 1 is black at about half strength, and any other level is
    // transparent.
    const uint32_t colour = level == 2 ? argb(255, 0, 0, 0) : level == 1 ? argb(127, 0, 0, 0) : 0u;
    // The range includes the cell holding the far corner. With 40-unit shroud cells and 10-unit
    // radar cells, x = 2 paints columns 8 to 12 and x = 3 paints 12 to 16, so on a shared column
    // the later call wins. The limits cut off the -1 and N that worldToCell returns off the map.
    for (int32_t j = std::max(lo.y, 0); j <= std::min(hi.y, N - 1); ++j)
        for (int32_t i = std::max(lo.x, 0); i <= std::min(hi.x, N - 1); ++i)
            setTexel(m_shroud, i, j, colour);
    m_shroudDirty = true;
}

// ---- Objects ---------------------------------------------------------------------------------

uint8_t Y3DRadar::pulseAlpha(uint32_t frame)
{
    // A 30-frame triangle: 32 at frame 0, 255 at frame 15.
    const float e = static_cast<float>(frame % PULSE_FRAMES) / 15.0f;
    // Folds the second half of the cycle back down: frame 20 gives e = 1.33 and a wave of 0.67,
    // hence an alpha of 180.
    const float wave = e > 1.0f ? 2.0f - e : e;
    return static_cast<uint8_t>(std::clamp(wave * 223.0f + 32.0f, 32.0f, 255.0f));
}

void Y3DRadar::drawObjects(const RadarObject* list, bool rebuildHeroes)
{
    // Only a pass that rebuilds the hero list clears it, so a pass over the other list leaves the
    // recorded heroes in place.
    if (rebuildHeroes)
        m_heroes.clear();
    const Player* local = localPlayer();
    const int32_t localIndex = local != nullptr ? local->getPlayerIndex() : -1;
    const bool localInPlay = local != nullptr && local->isInPlay();
    for (const RadarObject* entry = list; entry != nullptr; entry = entry->next()) {
        const Object* object = entry->object();
        if (object == nullptr || entry->isHiddenFromRadar())
            continue;
        // Heroes are recorded before the shroud, priority and stealth tests, so one whose dot is
        // skipped by those tests still gets its reticle. Positions are copied, and so stay put
        // until the next rebuild.
        if (rebuildHeroes && object->isHeroOrHoldsHero())
            m_heroes.push_back(*object->getPosition());
        // Without a local player the index is -1 and no object is held back by shroud.
        if (localIndex >= 0 && object->getShroudedStatus(localIndex) > 2)
            continue;
        // Objects marked for their owner alone are skipped for others, except when the local
        // player is absent or not in play.
        if (object->getRadarPriority() == RADAR_PRIORITY_LOCAL_UNIT_ONLY && object->getControllingPlayer() != local &&
            localInPlay)
            continue;
        uint32_t colour = static_cast<uint32_t>(entry->colour());
        // Stealthed objects show to anyone who is not an enemy of their team, and to enemies once
        // detected. Only the alpha is replaced by the pulse; the colour bits stay. With no local
        // player, nobody counts as friendly.
        if (object->testStatus(OBJECT_STATUS_STEALTHED)) {
            const bool friendly = local != nullptr && local->relationWithTeam(object->getTeam()) != ENEMIES;
            if (!friendly && !object->testStatus(OBJECT_STATUS_DETECTED))
                continue;
            colour = (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(pulseAlpha(currentLogicFrame())) << 24);
        }
        ICoord2D cell{};
        if (!worldToCell(object->getPosition()->x, object->getPosition()->y, cell))
            continue;
        // The dot extends one cell right and one up from the object's cell. Later entries
        // overwrite earlier ones where dots overlap.
        for (int32_t j = cell.y; j <= cell.y + 1; ++j)
            for (int32_t i = cell.x; i <= cell.x + 1; ++i)
                setTexel(m_overlay, i, j, colour);
    }
    m_overlayDirty = true;
}

// ---- Drawing ---------------------------------------------------------------------------------

bool Y3DRadar::clipSegment(ICoord2D& a, ICoord2D& b, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Liang-Barsky on the closed rectangle.
    const float x0 = static_cast<float>(a.x), y0 = static_cast<float>(a.y);
    const float dx = static_cast<float>(b.x - a.x), dy = static_cast<float>(b.y - a.y);
    float t0 = 0.0f, t1 = 1.0f;
    // One entry for each edge: left, right, top, bottom. A negative p means the segment enters
    // across that edge and can raise t0; a positive p means it leaves and can lower t1. From (-10,
    // 5) to (10, 5) with left = 0, t0 becomes -10 / -20 = 0.5 and the start moves to x = 0.
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {x0 - static_cast<float>(left), static_cast<float>(right) - x0, y0 - static_cast<float>(top),
                        static_cast<float>(bottom) - y0};
    for (int k = 0; k < 4; ++k) {
        // The segment runs parallel to this edge, so it is either wholly outside it or not limited
        // by it. This also avoids a division by zero, and lets a segment of zero length through if
        // it lies inside.
        if (p[k] == 0.0f) {
            if (q[k] < 0.0f)
                return false;
            continue;
        }
        const float r = q[k] / p[k];
        if (p[k] < 0.0f)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    const ICoord2D start{static_cast<int32_t>(std::lround(x0 + t0 * dx)),
                         static_cast<int32_t>(std::lround(y0 + t0 * dy))};
    const ICoord2D end{static_cast<int32_t>(std::lround(x0 + t1 * dx)),
                       static_cast<int32_t>(std::lround(y0 + t1 * dy))};
    // The end points are written only on success; after a false return a and b are unchanged.
    a = start;
    b = end;
    return true;
}

bool Y3DRadar::eventMarkerCorners(int32_t slot, uint32_t frame, int32_t width, Coord2D corners[3]) const
{
    if (slot < 0 || slot >= MAX_EVENTS)
        return false;
    const RadarEvent& e = event(slot);
    if (!e.active || e.kind == RADAR_EVENT_UNIT_LOST)
        return false;
    // The frames are converted to float before subtracting, so a creation frame later than the
    // current one gives a negative t instead of a huge unsigned number.
    const float t = (static_cast<float>(frame) - static_cast<float>(e.createFrame)) / static_cast<float>(MARKER_FRAMES);
    const bool beacon = e.kind == RADAR_EVENT_BEACON;
    // One full turn in MARKER_FRAMES, with beacons turning the opposite way to other events.
    const float spin = (beacon ? 2.0f : -2.0f) * PI * t;
    const float reach = beacon ? static_cast<float>(width) / 10.0f : static_cast<float>(width) * 0.5f;
    // With a width of 200, an ordinary marker starts at 100 and is at 50 when t = 0.5; a beacon
    // goes from 20 to 10. Past t = 1 the value is negative, and the lower limit of 6 below holds
    // the marker at its smallest size.
    const float shrunk = reach * (1.0f - t);
    const int32_t radius =
        std::max(6, shrunk != shrunk ? 0 : static_cast<int32_t>(std::clamp(shrunk, -1.0e6f, 1.0e6f)));
    // The corners lie a third of a turn apart, making an equilateral triangle in cell coordinates.
    // They may fall outside the picture; drawEventMarker clips the edges.
    const float third = TWO_PI / 3.0f;
    const float angles[3] = {spin, third + spin, -third + spin};
    for (int k = 0; k < 3; ++k)
        corners[k] = Coord2D{static_cast<float>(e.cell.x) + static_cast<float>(radius) * std::cos(angles[k]),
                             static_cast<float>(e.cell.y) + static_cast<float>(radius) * std::sin(angles[k])};
    return true;
}

void Y3DRadar::drawEventMarker(int32_t slot, const ICoord2D& ul, const ICoord2D& size, int32_t width)
{
    const uint32_t frame = currentLogicFrame();
    Coord2D corners[3];
    if (TheDisplay == nullptr || !eventMarkerCorners(slot, frame, width, corners))
        return;
    const RadarEvent& e = event(slot);
    float fade = 1.0f;
    // Both tests are needed: the first keeps the unsigned subtraction from wrapping, the second
    // keeps the divisor above zero. With fadeFrame 100 and dieFrame 200, frame 150 gives a fade of
    // 0.5 and turns an alpha of 255 into 127.
    if (e.fadeFrame < frame && e.dieFrame > e.fadeFrame)
        fade = std::clamp(1.0f - static_cast<float>(frame - e.fadeFrame) / static_cast<float>(e.dieFrame - e.fadeFrame),
                          0.0f, 1.0f);
    const auto colourOf = [fade](const RGBAColorInt& c) {
        const auto byte = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
        const auto alpha = static_cast<uint32_t>(static_cast<float>(byte(c.alpha)) * fade);
        return argb(alpha, byte(c.red), byte(c.green), byte(c.blue));
    };
    const uint32_t first = colourOf(e.colour1);
    const uint32_t second = colourOf(e.colour2);
    // Draws the three sides, the last one back to corner 0. Each runs from the first colour to the
    // second and is cut to the picture, not the whole window.
    for (int k = 0; k < 3; ++k) {
        ICoord2D a = cellToPixel(corners[k].x, corners[k].y, ul, size);
        ICoord2D b = cellToPixel(corners[(k + 1) % 3].x, corners[(k + 1) % 3].y, ul, size);
        if (clipSegment(a, b, ul.x, ul.y, ul.x + size.x, ul.y + size.y))
            TheDisplay->drawLine2Colours(a.x, a.y, b.x, b.y, 1.0f, first, second);
    }
}

void Y3DRadar::refreshViewBox()
{
    View* view = TheTacticalView;
    if (view == nullptr)
        return;
    const float pivot = view->pivotTerrainHeight();
    // The box's shape depends on zoom, angle and pivot height, not on where the camera stands, so
    // plain scrolling reuses the stored offsets. Exact float comparison is enough, since any
    // change at all should trigger a refresh.
    if (!m_viewBox.dirty && view->getZoom() == m_viewBox.zoom && view->getAngle() == m_viewBox.angle &&
        pivot == m_viewBox.pivotHeight)
        return;
    m_viewBox.zoom = view->getZoom();
    m_viewBox.angle = view->getAngle();
    m_viewBox.pivotHeight = pivot;
    m_viewBox.dirty = false;
    ++m_viewBoxRefreshes;
    Coord3D corners[4];
    view->getScreenCornerWorldPoints(&corners[0], &corners[1], &corners[2], &corners[3], pivot);
    ICoord2D cells[4];
    for (int k = 0; k < 4; ++k)
        if (!worldToCell(corners[k].x, corners[k].y, cells[k]))
            cells[k] = ICoord2D{0, 0};
    // Three corner-to-corner steps describe all four corners, once drawViewBox supplies the
    // position of the first.
    for (int k = 0; k < 3; ++k)
        m_viewBox.offsets[k] = ICoord2D{cells[k + 1].x - cells[k].x, cells[k + 1].y - cells[k].y};
}

void Y3DRadar::drawViewBox(int32_t x, int32_t y, int32_t width, int32_t height, const ICoord2D& ul,
                           const ICoord2D& size)
{
    View* view = TheTacticalView;
    if (view == nullptr || TheDisplay == nullptr)
        return;
    int32_t sx = 0, sy = 0;
    view->getScreenPosition(&sx, &sy);
    const PixelPoint topLeft{sx, sy};
    Coord3D world{};
    // Only the top left corner is projected on each draw; the others follow by adding the stored
    // steps. From (40, 80), steps of (30, 0), (-5, -20) and (-20, 0) give (70, 80), (65, 60) and
    // (45, 60). refreshViewBox() must therefore run first.
    view->screenToWorldAtZ(&topLeft, &world, view->pivotTerrainHeight());
    ICoord2D p[4];
    if (!worldToCell(world.x, world.y, p[0]))
        return;
    for (int k = 0; k < 3; ++k)
        p[k + 1] = ICoord2D{p[k].x + m_viewBox.offsets[k].x, p[k].y + m_viewBox.offsets[k].y};
    // Start and end colour of each side in corner order, so the second and fourth sides fade
    // between the top and bottom colours.
    const uint32_t colours[4][2] = {
        {VIEW_TOP, VIEW_TOP}, {VIEW_TOP, VIEW_BOTTOM}, {VIEW_BOTTOM, VIEW_BOTTOM}, {VIEW_BOTTOM, VIEW_TOP}};
    for (int k = 0; k < 4; ++k) {
        ICoord2D a = cellToPixel(static_cast<float>(p[k].x), static_cast<float>(p[k].y), ul, size);
        ICoord2D b = cellToPixel(static_cast<float>(p[(k + 1) % 4].x), static_cast<float>(p[(k + 1) % 4].y), ul, size);
        // Clipped to the whole window, unlike the event markers, so the box may run over the black
        // strips beside the picture.
        if (clipSegment(a, b, x, y, x + width, y + height))
            TheDisplay->drawLine2Colours(a.x, a.y, b.x, b.y, 1.0f, colours[k][0], colours[k][1]);
    }
}

void Y3DRadar::draw(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const Player* local = localPlayer();
    // A forced radar is drawn even when there is no local player or the player has no radar.
    if ((local == nullptr || !local->hasRadar()) && !isForced())
        return;
    if (TheDisplay == nullptr || !hasExtent() || width <= 0 || height <= 0)
        return;
    const ICoord2D position{x, y};
    const ICoord2D windowSize{width, height};
    ICoord2D ul{}, lr{};
    fitImageInWindow(&position, &windowSize, &ul, &lr);
    // The picture keeps the place and size that fitImageInWindow chooses, and everything drawn in
    // cell coordinates is scaled by it.
    const ICoord2D size{lr.x - ul.x, lr.y - ul.y};
    if (size.x <= 0 || size.y <= 0)
        return;

    // The strips beside the picture, and the picture's edges toward them.
    if (ul.x > x) {
        TheDisplay->drawFillRect(x, y, ul.x - x, height, BLACK);
        TheDisplay->drawFillRect(lr.x, y, x + width - lr.x, height, BLACK);
        TheDisplay->drawLine(ul.x, ul.y, ul.x, lr.y, 1.0f, EDGE_GREY);
        TheDisplay->drawLine(lr.x, ul.y, lr.x, lr.y, 1.0f, EDGE_GREY);
    } else if (ul.y > y) {
        TheDisplay->drawFillRect(x, y, width, ul.y - y, BLACK);
        TheDisplay->drawFillRect(x, lr.y, width, y + height - lr.y, BLACK);
        TheDisplay->drawLine(ul.x, ul.y, lr.x, ul.y, 1.0f, EDGE_GREY);
        TheDisplay->drawLine(ul.x, lr.y, lr.x, lr.y, 1.0f, EDGE_GREY);
    }

    // The dots and the hero list are rebuilt only on every OVERLAY_FRAMES-th client frame and
    // reused in between. The local list is drawn second, so its dots lie on top, and it alone
    // fills the hero list.
    if (TheGameClient != nullptr && TheGameClient->frameNumber() % OVERLAY_FRAMES == 0) {
        std::fill(m_overlay.begin(), m_overlay.end(), 0u);
        drawObjects(otherObjects(), false);
        drawObjects(localObjects(), true);
    }
    // Must come after the overlay rebuild and before the images are drawn, or the screen would
    // show the previous dots. The images are then drawn bottom layer first, so the shroud covers
    // both the terrain and the dots.
    uploadTextures();
    TheDisplay->drawImage(m_terrainImage, ul.x, ul.y, lr.x, lr.y);
    TheDisplay->drawImage(m_overlayImage, ul.x, ul.y, lr.x, lr.y);
    TheDisplay->drawImage(m_shroudImage, ul.x, ul.y, lr.x, lr.y);

    if (TheMappedImageCollection != nullptr && !m_heroes.empty()) {
        // The lookup runs once, the first time there is a hero to mark, and its result is kept for
        // the rest of the run.
        static const Image* const reticle = TheMappedImageCollection->findImageByName(AsciiString("HeroReticle"));
        if (reticle != nullptr)
            for (const Coord3D& hero : m_heroes) {
                ICoord2D cell{};
                if (!worldToCell(hero.x, hero.y, cell))
                    continue;
                const ICoord2D reticleSize = reticle->getImageSize();
                // Centres the reticle on the hero's cell, one pixel to the right. With ul.x = 10,
                // a picture 256 wide, N = 128, cell 64 and a reticle 16 wide, left is 10 + 128 - 8
                // + 1 = 131. The vertical line flips y as cellToPixel does.
                const int32_t left = ul.x + size.x * cell.x / N - reticleSize.x / 2 + 1;
                const int32_t top = ul.y + (N - 1 - cell.y) * size.y / N - reticleSize.y / 2;
                TheDisplay->drawImage(reticle, left, top, left + reticleSize.x, top + reticleSize.y, 0xFFFFFFFFu,
                                      DRAW_IMAGE_ALPHA);
            }
    }

    ClientSoundSink& sounds = m_eventSounds != nullptr ? *m_eventSounds : audioManagerSink();
    for (int32_t slot = 0; slot < MAX_EVENTS; ++slot) {
        const RadarEvent& e = event(slot);
        if (!e.active || e.kind == RADAR_EVENT_UNIT_LOST)
            continue;
        // The sound belongs to the event, not to the frame: it plays on the first draw, and the
        // mark set below keeps later draws silent. Beacons are marked too but make no sound here.
        if (!e.soundPlayed && e.kind != RADAR_EVENT_BEACON) {
            AudioEventRTS sound{AsciiString("RadarEvent")};
            sounds.play(sound);
        }
        markEventSoundPlayed(slot);
        drawEventMarker(slot, ul, size, width);
    }

    // Brings the corner offsets up to date before they are used. The box is drawn last, so it lies
    // over the markers and reticles.
    refreshViewBox();
    drawViewBox(x, y, width, height, ul, size);
}
