/*
 * Keeps a CPU-side grid of shroud texels and copies it into a device texture that the shader
 * manager hands to the shroud pass. init sizes the grid from the height map, clears it and asks
 * the partition manager to push the levels again; setShroudLevel then writes single texels
 * straight into the locked memory. upload paints the border when it is dirty, lays the cells over
 * it and registers the texture. m_uploadCurrent links the two sides: writes that change a texel
 * clear it, upload sets it, and isClearOver trusts the source texels just while it holds.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The source surface is locked once at init and written directly afterwards.
constexpr uint32_t KEEP_LOCK_FLAG = 0x8000;

// Without global data the floor is 0, so levels pass through levelTexel unraised.
uint8_t shroudAlpha()
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->shroudAlpha : 0;
}

} // namespace

Y3DShroud::Y3DShroud() : m_borderLevel(shroudAlpha()) {}

Y3DShroud::~Y3DShroud()
{
    releaseTexture();
    releaseSource();
}

// With ShroudAlpha 128 and a white ShroudColor, level 0 is raised to 128; each channel becomes
// 128, packed as 16, 32 and 16, which gives 0x8410. Level 255 skips the colour altogether, so a
// clear cell is 0xFFFF even under a tinted ShroudColor, and isClearOver relies on exactly that
// value.
uint16_t Y3DShroud::levelTexel(uint8_t level)
{
    const uint32_t raised = std::max(level, shroudAlpha());
    if (raised == 255)
        return 0xFFFF;
    RGBColor colour{1.0f, 1.0f, 1.0f};
    if (TheWritableGlobalData != nullptr)
        colour = TheWritableGlobalData->shroudColor;
    const auto channel = [raised](float c) {
        const auto full = static_cast<uint32_t>(static_cast<int32_t>(c * 255.0f));
        return static_cast<uint32_t>(static_cast<float>(full) / 255.0f * static_cast<float>(raised));
    };
    const uint32_t red = channel(colour.red);
    const uint32_t green = channel(colour.green);
    const uint32_t blue = channel(colour.blue);
    return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// The cell counts stay as they are; the null m_sourceBits is what turns later level writes and
// uploads into no-ops. Clearing m_uploadCurrent makes isClearOver answer false from here on.
void Y3DShroud::releaseSource()
{
    if (m_source != nullptr)
        RenderDevice::Release_Surface(m_source);
    m_source = nullptr;
    m_sourceBits = nullptr;
    m_sourcePitch = 0;
    m_uploadCurrent = false;
}

bool Y3DShroud::createTexture()
{
    m_texture = new TextureClass(static_cast<uint32_t>(m_textureWidth), static_cast<uint32_t>(m_textureHeight),
                                 YY3D_FORMAT_R5G6B5, 1, 1, false, false);
    // Zeroing the stored size on failure makes the next init with a map see a size mismatch and
    // try again.
    if (m_texture->Peek_Device_Texture() == nullptr) {
        m_texture->Release_Ref();
        m_texture = nullptr;
        m_textureWidth = 0;
        m_textureHeight = 0;
        return false;
    }
    TextureFilterSettingsClass& filter = m_texture->Get_Filter();
    filter.UAddressMode = 1;
    filter.VAddressMode = 1;
    filter.MinFilter = 0;
    // A new texture holds no border colour yet, so the next upload has to paint it before the
    // cells.
    m_borderDirty = true;
    return true;
}

void Y3DShroud::init(const WorldHeightMap* map, float cellWidth, float cellHeight)
{
    m_cellWidth = cellWidth > 0.0f ? cellWidth : DEFAULT_CELL_SIZE;
    m_cellHeight = cellHeight > 0.0f ? cellHeight : DEFAULT_CELL_SIZE;
    m_uploadCurrent = false;
    uint32_t wantedWidth = 0;
    uint32_t wantedHeight = 0;
    if (map != nullptr) {
        const int32_t border = map->getBorderSize();
        // An extent of 200 with a border of 20 leaves 159 steps, or 1590 world units; cells 40
        // wide then give ceil(39.75) = 40 columns, and 42 texels are asked for so that a border
        // texel fits on either side.
        const float spanX = static_cast<float>(map->getXExtent() - 2 * border - 1) * 10.0f;
        const float spanY = static_cast<float>(map->getYExtent() - 2 * border - 1) * 10.0f;
        m_cellsX = std::max(0, static_cast<int32_t>(std::ceil(spanX / m_cellWidth)));
        m_cellsY = std::max(0, static_cast<int32_t>(std::ceil(spanY / m_cellHeight)));
        wantedWidth = static_cast<uint32_t>(m_cellsX + 2);
        wantedHeight = static_cast<uint32_t>(m_cellsY + 2);
        uint32_t depth = 0;
        TextureLoader::Fit_Texture_Size(wantedWidth, wantedHeight, depth);
    }
    // The old surface goes first because its size and pitch belong to the previous grid.
    releaseSource();
    if (m_cellsX > 0 && m_cellsY > 0) {
        m_source = RenderDevice::Create_Image_Surface_Engine(static_cast<uint32_t>(m_cellsX),
                                                             static_cast<uint32_t>(m_cellsY + 1), YY3D_FORMAT_R5G6B5);
        if (m_source != nullptr) {
            YY3DLockedRect locked{};
            if (RenderDevice::Lock_Surface(m_source, &locked, nullptr, KEEP_LOCK_FLAG) == YY3D_OK &&
                locked.bits != nullptr) {
                RenderDevice::Unlock_Surface(m_source);
                m_sourceBits = static_cast<uint8_t*>(locked.bits);
                m_sourcePitch = locked.pitch;
                std::memset(m_sourceBits, 0,
                            static_cast<std::size_t>(m_cellsY + 1) * static_cast<std::size_t>(m_sourcePitch));
            } else {
                releaseSource();
            }
        }
    }
    // A texture of the right size is kept across maps; a null map wants size 0, which drops the
    // texture and creates none.
    if (static_cast<int32_t>(wantedWidth) != m_textureWidth || static_cast<int32_t>(wantedHeight) != m_textureHeight)
        releaseTexture();
    if (m_texture == nullptr) {
        m_textureWidth = static_cast<int32_t>(wantedWidth);
        m_textureHeight = static_cast<int32_t>(wantedHeight);
        if (m_textureWidth != 0)
            createTexture();
    }
    // This has to come last: the source was just cleared, and setShroudLevel ignores levels until
    // m_sourceBits is set.
    if (ThePartitionManager != nullptr)
        ThePartitionManager->refreshShroudDisplay();
}

void Y3DShroud::setShroudLevel(int32_t x, int32_t y, uint8_t level)
{
    if (m_sourceBits == nullptr || x < 0 || y < 0 || x >= m_cellsX || y >= m_cellsY)
        return;
    const uint16_t texel = levelTexel(level);
    uint8_t* at = m_sourceBits + static_cast<std::ptrdiff_t>(y) * m_sourcePitch + 2 * x;
    // Writing the same texel again leaves m_uploadCurrent alone, so a refresh that changes nothing
    // does not force isClearOver to answer false.
    if (std::memcmp(at, &texel, sizeof(texel)) != 0)
        m_uploadCurrent = false;
    std::memcpy(at, &texel, sizeof(texel));
}

bool Y3DShroud::isClearOver(float x0, float y0, float x1, float y1) const
{
    constexpr int32_t REACH = 2;
    // The negated comparisons also turn away NaN coordinates, which a plain x0 > x1 test would let
    // through.
    if (!m_uploadCurrent || m_sourceBits == nullptr || !(x0 <= x1) || !(y0 <= y1))
        return false;
    const float columns[2] = {std::floor((x0 - m_offsetX) / m_cellWidth), std::floor((x1 - m_offsetX) / m_cellWidth)};
    const float rows[2] = {std::floor((y0 - m_offsetY) / m_cellHeight), std::floor((y1 - m_offsetY) / m_cellHeight)};
    // The range is checked as floats before the casts below, so far-off coordinates never reach an
    // integer conversion. With cells of 10, x from 35 to 48 covers columns 3 to 4 and, with the
    // reach, 1 to 6; that needs an uploaded width of at least 7.
    if (columns[0] - REACH < 0.0f || rows[0] - REACH < 0.0f ||
        columns[1] + REACH >= static_cast<float>(m_uploadedWidth) ||
        rows[1] + REACH >= static_cast<float>(m_uploadedHeight))
        return false;
    for (auto y = static_cast<int32_t>(rows[0]) - REACH; y <= static_cast<int32_t>(rows[1]) + REACH; ++y) {
        const uint8_t* row = m_sourceBits + static_cast<std::ptrdiff_t>(y) * m_sourcePitch;
        for (auto x = static_cast<int32_t>(columns[0]) - REACH; x <= static_cast<int32_t>(columns[1]) + REACH; ++x)
            if (row[2 * x] != 0xFF || row[2 * x + 1] != 0xFF)
                return false;
    }
    return true;
}

uint16_t Y3DShroud::sourceTexel(int32_t x, int32_t y) const
{
    // Row m_cellsY is let through on purpose: it is the scratch row that fillBorder writes.
    if (m_sourceBits == nullptr || x < 0 || y < 0 || x >= m_cellsX || y > m_cellsY)
        return 0;
    uint16_t texel = 0;
    std::memcpy(&texel, m_sourceBits + static_cast<std::ptrdiff_t>(y) * m_sourcePitch + 2 * x, sizeof(texel));
    return texel;
}

void Y3DShroud::setBorderShroudLevel(uint8_t level)
{
    m_borderLevel = level;
    m_borderDirty = true;
}

// Covers the whole texture, cell area included, so upload must copy the cells afterwards. The
// division by m_cellsX is sound because a source surface is created just for grids with at least
// one column.
void Y3DShroud::fillBorder(CoreSurface* destination)
{
    const uint16_t texel = levelTexel(m_borderLevel);
    uint8_t* scratch = m_sourceBits + static_cast<std::ptrdiff_t>(m_cellsY) * m_sourcePitch;
    for (int32_t x = 0; x < m_cellsX; ++x)
        std::memcpy(scratch + 2 * x, &texel, sizeof(texel));
    // A texture 64 wide over 40 cells takes one full copy of the scratch row and a rest of 24 per
    // line; a grid wider than the texture takes no full copy and a rest equal to the texture
    // width.
    const int32_t copies = m_textureWidth / m_cellsX;
    const int32_t rest = m_textureWidth % m_cellsX;
    for (int32_t j = 0; j < m_textureHeight; ++j) {
        const RECT whole{0, m_cellsY, m_cellsX, m_cellsY + 1};
        for (int32_t k = 0; k < copies; ++k) {
            const YY3DPoint at{k * m_cellsX, j};
            RenderDevice::Copy_Rects(m_source, &whole, 1, destination, &at);
        }
        if (rest != 0) {
            const RECT part{0, m_cellsY, rest, m_cellsY + 1};
            const YY3DPoint at{copies * m_cellsX, j};
            RenderDevice::Copy_Rects(m_source, &part, 1, destination, &at);
        }
    }
}

void Y3DShroud::render(CameraClass* camera)
{
    (void)camera;
    if (!RenderDevice::Test_Device())
        return;
    upload();
}

void Y3DShroud::upload()
{
    if (m_source == nullptr || m_sourceBits == nullptr || m_texture == nullptr)
        return;
    m_offsetX = 0.0f;
    m_offsetY = 0.0f;
    TextureFilterSettingsClass& filter = m_texture->Get_Filter();
    if (filter.MagFilter != m_filterMode) {
        filter.MagFilter = m_filterMode;
        filter.MinFilter = m_filterMode;
    }
    CoreSurface* level = m_texture->Get_Device_Surface_Level(0);
    if (level == nullptr)
        return;
    if (m_borderDirty) {
        m_borderDirty = false;
        fillBorder(level);
    }
    // A map whose cells do not fit the device's largest texture shows what fits; the rest of the
    // cells would land past the texture.
    const int32_t width = std::min(m_cellsX, m_textureWidth - 1);
    // One texel is held back because the cells start at texel 1: a texture 64 high shows at most
    // 63 rows of cells.
    const int32_t height = std::min(m_cellsY, m_textureHeight - 1);
    if ((width < m_cellsX || height < m_cellsY) && !m_cappedLogged) {
        m_cappedLogged = true;
        writeLogLine("Shroud: map cells exceed the largest texture; the shroud is cut to it");
    }
    if (width > 0 && height > 0) {
        const RECT cells{0, 0, width, height};
        const YY3DPoint at{1, 1};
        RenderDevice::Copy_Rects(m_source, &cells, 1, level, &at);
    }
    // The uploaded size is kept apart from the cell counts so that isClearOver never vouches for
    // cells that were cut off.
    m_uploadCurrent = width > 0 && height > 0;
    m_uploadedWidth = std::max(width, 0);
    m_uploadedHeight = std::max(height, 0);
    RenderDevice::Release_Surface(level);
    Y3DShaderManager::setShroudTexture(m_texture, m_cellWidth, m_cellHeight, m_offsetX, m_offsetY,
                                       static_cast<uint32_t>(m_textureWidth), static_cast<uint32_t>(m_textureHeight));
}

void Y3DShroud::releaseTexture()
{
    m_uploadCurrent = false;
    if (m_texture != nullptr) {
        // The shader manager is made to let go first, and just when it holds this very texture;
        // one registered by somebody else stays in place.
        if (Y3DShaderManager::peekShroudTexture() == m_texture)
            Y3DShaderManager::setShroudTexture(nullptr, m_cellWidth, m_cellHeight, 0.0f, 0.0f, 0, 0);
        m_texture->Release_Ref();
    }
    m_texture = nullptr;
}

bool Y3DShroud::reacquireTexture()
{
    if (m_textureWidth == 0)
        return true;
    releaseTexture();
    return createTexture();
}

// The texture survives, but its border is marked dirty so the first upload after the next init
// repaints all of it and leaves no cells of the old map behind.
void Y3DShroud::reset()
{
    releaseSource();
    m_borderDirty = true;
}
