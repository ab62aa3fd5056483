/*
 * Rebuilds the snow as camera-facing quads on each draw and keeps no flake between frames. A
 * flake's place follows from its grid cell, that cell's phase, the shared fall time and the
 * camera. update only moves the fall time on; render chooses the camera and the visible area, lets
 * buildFlakes fill a vertex list and draws it. The texture and index buffer are counted
 * references, acquired only while snow is enabled and dropped in releaseResources.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DSnowManager.h"

#include "BaseLib/Boxes.h"
#include "GameEngine/Common/INI/WeatherSetting.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DViewSpaceDraw.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <strings.h>

namespace {

constexpr uint16_t QUAD[6] = {3, 0, 2, 2, 0, 1};
// Flakes are tested against the scene's depth but do not write it, so terrain hides them while
// they blend over one another.
constexpr uint32_t SNOW_SHADER = ShaderClass::PASS_LEQUAL | ShaderClass::COLOR_WRITE |
                                 (ShaderClass::DSTBLEND_ONE_MINUS_SRC_ALPHA << ShaderClass::DST_BLEND_SHIFT) |
                                 (1u << ShaderClass::PRIMARY_GRADIENT_SHIFT) |
                                 (ShaderClass::SRCBLEND_SRC_ALPHA << ShaderClass::SRC_BLEND_SHIFT) |
                                 ShaderClass::TEXTURING;

// Filled on the first call. The extra last entry lets tableSine read base + 1 without wrapping.
const std::array<float, Y3DSnowManager::SINE_TABLE_SIZE + 1>& sineTable()
{
    static const auto table = [] {
        std::array<float, Y3DSnowManager::SINE_TABLE_SIZE + 1> t{};
        for (uint32_t i = 0; i <= Y3DSnowManager::SINE_TABLE_SIZE; ++i)
            t[i] = std::sin(static_cast<float>(i) * TWO_PI / Y3DSnowManager::SINE_TABLE_SIZE);
        return t;
    }();
    return table;
}

float positiveModulo(float value, float modulus)
{
    // The negated test also catches a NaN modulus; a zero, negative or NaN modulus gives 0.
    if (!(modulus > 0.0f))
        return 0.0f;
    const float r = std::fmod(value, modulus);
    // fmod keeps the sign of the value, so -1 with modulus 10 comes back as -1 and is lifted to 9.
    return r < 0.0f ? r + modulus : r;
}

// A grid cell index, kept far inside the 64-bit range whatever the settings and the camera.
int64_t cellOf(double value)
{
    constexpr double LIMIT = 1099511627776.0; // 2^40
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // Floor rather than truncation keeps cells the same width across zero: -0.5 belongs to cell
    // -1, not 0.
    return static_cast<int64_t>(std::floor(std::clamp(value, -LIMIT, LIMIT)));
}

} // namespace

Y3DSnowManager::Y3DSnowManager() = default;

Y3DSnowManager::~Y3DSnowManager()
{
    releaseResources();
}

void Y3DSnowManager::init()
{
    SnowManager::init();
    reAcquireResources();
}

void Y3DSnowManager::reset()
{
    SnowManager::reset();
    m_haveLastUpdate = false;
}

void Y3DSnowManager::releaseResources()
{
    if (m_texture != nullptr)
        m_texture->Release_Ref();
    m_texture = nullptr;
    m_textureName.clear();
    if (m_indexBuffer != nullptr)
        m_indexBuffer->Release_Ref();
    m_indexBuffer = nullptr;
}

void Y3DSnowManager::loadTexture()
{
    if (m_texture != nullptr)
        m_texture->Release_Ref();
    m_texture = nullptr;
    // The name is kept even when no texture results, so updateIniSettings does not try the same
    // name again each time.
    m_textureName = WeatherSetting::inEffect().snowTexture;
    if (TheAssetManager != nullptr && !m_textureName.isEmpty())
        m_texture = TheAssetManager->Get_Texture(m_textureName.str());
    ++m_textureLoads;
}

void Y3DSnowManager::reAcquireResources()
{
    releaseResources();
    if (!WeatherSetting::inEffect().snowEnabled)
        return;
    m_indexBuffer = makeItemIndexBuffer(QUADS_PER_BATCH, 4, QUAD, 6);
    loadTexture();
}

void Y3DSnowManager::updateIniSettings()
{
    SnowManager::updateIniSettings();
    const AsciiString& name = WeatherSetting::inEffect().snowTexture;
    // The load counter is not cleared on release, so it tells whether a load was ever made. Until
    // then a changed name loads nothing, and names differing only in case count as equal.
    if (m_textureLoads > 0 && strcasecmp(m_textureName.str(), name.str()) != 0)
        loadTexture();
}

void Y3DSnowManager::advance(uint32_t nowMs)
{
    // Unsigned subtraction survives the clock's wrap: from 4294967290 to 10 is 16 ms. The first
    // call, and the first after reset, counts the whole clock value, which the modulo below folds
    // into one fall cycle.
    const uint32_t elapsed = m_haveLastUpdate ? nowMs - m_lastUpdateMs : nowMs;
    m_lastUpdateMs = nowMs;
    m_haveLastUpdate = true;
    m_fallTime = positiveModulo(m_fallTime + static_cast<float>(elapsed) / 1000.0f, m_fullFallTime);
}

void Y3DSnowManager::update()
{
    advance(YY3D::Get_Sync_Time());
}

float Y3DSnowManager::tableSine(float angle)
{
    const float index = positiveModulo(angle, TWO_PI) * SINE_TABLE_SIZE / TWO_PI;
    // An infinite or NaN angle ends here as 0 instead of reaching the integer conversion.
    if (!std::isfinite(index))
        return 0.0f;
    // Rounding can bring the index up to the table size itself. The cap then keeps base + 1 on the
    // last entry, with t = 1.
    const auto base = std::min<uint32_t>(static_cast<uint32_t>(index), SINE_TABLE_SIZE - 1);
    const float t = index - static_cast<float>(base);
    const auto& table = sineTable();
    return table[base] + t * (table[base + 1] - table[base]);
}

bool Y3DSnowManager::buildFlakes(const Vector3& camera, const Vector3& boxCentre, const Vector3& boxExtent,
                                 const Matrix3D& view, std::vector<ViewSpaceVertex>& out) const
{
    out.clear();
    const float g = m_inverseDensity;
    const float box = m_boxDimensions;
    if (!(g > 0.0f) || !(box >= 1.0f) || !std::isfinite(camera.X) || !std::isfinite(camera.Y) ||
        !std::isfinite(camera.Z))
        return false;
    // The flakes are capped anyway: a larger grid than 2^20 cells a side draws nothing more.
    const int64_t r = std::min<int64_t>(cellOf(double(box) / g * 0.5), int64_t(1) << 20);
    // Cells are counted from the world origin, so a moving camera changes which cells are drawn
    // but not where their flakes stand.
    const int64_t cx = cellOf(double(camera.X) / g);
    const int64_t cy = cellOf(double(camera.Y) / g);
    int64_t x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
    // The margin covers the flake's size and sway, so a flake centred just outside the visible box
    // is still drawn when it reaches in.
    const float ex = boxExtent.X + m_quadSize + m_amplitude;
    const float ey = boxExtent.Y + m_quadSize + m_amplitude;
    auto clip = [g](int64_t& lower, int64_t& upper, float centre, float extent) {
        const float low = centre - extent;
        const float high = centre + extent;
        // Only ever narrows the range. With g = 2, a lower cell of -10 (world -20) and low = -7,
        // the new lower cell is floor(-3.5) = -4.
        if (low > static_cast<float>(lower) * g)
            lower = cellOf(double(low) / g);
        if (static_cast<float>(upper) * g > high)
            upper = cellOf(double(high) / g);
    };
    if (std::isfinite(boxExtent.X) && std::isfinite(boxExtent.Y)) {
        clip(x0, x1, boxCentre.X, ex);
        clip(y0, y1, boxCentre.Y, ey);
    }
    const int64_t xs = x1 - x0;
    const int64_t ys = y1 - y0;
    // The signs are tested separately because two negative spans would give a positive product.
    // Upper cells are exclusive, so equal ends mean an empty grid.
    if (xs < 0 || ys < 0 || double(xs) * double(ys) < 1.0)
        return false;

    const float top = box * 0.5f + camera.Z;
    // Adding the camera's height cancels its movement in top, so flakes keep their world height.
    // With a box of 100 and phase plus fall of 30, camera heights 10 and 15 give 60 - 40 and 65 -
    // 45, both 20.
    const float shift = m_velocity * m_fallTime + positiveModulo(camera.Z, box);
    const float q = m_quadSize * 0.5f;
    out.reserve(static_cast<size_t>(std::min<int64_t>(xs * ys, MAX_FLAKES)) * 4);
    uint32_t flakes = 0;
    for (int64_t j = y0; j < y1 && flakes < MAX_FLAKES; ++j) {
        for (int64_t i = x0; i < x1 && flakes < MAX_FLAKES; ++i, ++flakes) {
            // Phases repeat every 64 cells. The mask also works for negative cells: i = -33 gives
            // -1 & 63 = 63.
            const float h = positiveModulo(
                phase(static_cast<int32_t>((i + 32) & 63), static_cast<int32_t>((j + 32) & 63)) + shift, box);
            const float z = top - h;
            Vector3 p = view * Vector3(g * static_cast<float>(i), g * static_cast<float>(j), z);
            // The sway is added after the view transform, so it runs along the screen's axes. The
            // cell index in the angle keeps neighbouring flakes out of step.
            p.X += tableSine(z * m_frequencyScaleX + static_cast<float>(i)) * m_amplitude;
            p.Y += tableSine(z * m_frequencyScaleY + static_cast<float>(j)) * m_amplitude;
            out.push_back({p.X - q, p.Y + q, p.Z, 0, 0, 0, 0xFFFFFFFFu, 0.0f, 0.0f, 0, 0});
            out.push_back({p.X - q, p.Y - q, p.Z, 0, 0, 0, 0xFFFFFFFFu, 0.0f, 1.0f, 0, 0});
            out.push_back({p.X + q, p.Y - q, p.Z, 0, 0, 0, 0xFFFFFFFFu, 1.0f, 1.0f, 0, 0});
            out.push_back({p.X + q, p.Y + q, p.Z, 0, 0, 0, 0xFFFFFFFFu, 1.0f, 0.0f, 0, 0});
        }
    }
    return !out.empty();
}

void Y3DSnowManager::render(RenderInfoClass& info)
{
    // Cleared before the early returns, so a frame without snow reports no flakes.
    m_lastFlakeCount = 0;
    if (!WeatherSetting::inEffect().snowEnabled || !m_showWeather)
        return;
    Vector3 camera = info.Camera.Get_Transform().Get_Translation();
    if (TheTacticalView != nullptr) {
        const Coord3D at = TheTacticalView->get3DCameraPosition();
        camera = Vector3(at.x, at.y, at.z);
    }
    Vector3 centre(camera.X, camera.Y, 0.0f);
    Vector3 extent(1.0e30f, 1.0e30f, 1.0e30f);
    AxisBoxClass visible;
    if (TheTerrainRenderObject != nullptr && TheTerrainRenderObject->cameraTerrainBox(info.Camera, &visible)) {
        centre = visible.Center;
        extent = visible.Extent;
    } else {
        // Without a terrain box this extent is twice the grid's half-width, so the clipping in
        // buildFlakes removes nothing.
        extent = Vector3(m_boxDimensions, m_boxDimensions, m_boxDimensions);
    }
    std::vector<ViewSpaceVertex> vertices;
    if (!buildFlakes(camera, centre, extent, info.Camera.Get_View_Matrix(), vertices))
        return;
    m_lastFlakeCount = static_cast<uint32_t>(vertices.size() / 4);
    RenderDevice::Set_World_Identity();
    RenderDevice::Set_Shader(ShaderClass(SNOW_SHADER));
    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
    // Needed when snow was switched on after reAcquireResources had returned early.
    if (m_indexBuffer == nullptr)
        m_indexBuffer = makeItemIndexBuffer(QUADS_PER_BATCH, 4, QUAD, 6);
    RenderDevice::Set_Engine_Texture(0, m_texture);
    // buildFlakes has already applied the view matrix; leaving it set would apply it twice.
    RenderDevice::Set_View_Identity();
    drawViewSpaceItems(vertices, 4, 2, QUADS_PER_BATCH, m_indexBuffer);
    ShaderClass::Invalidate();
}
