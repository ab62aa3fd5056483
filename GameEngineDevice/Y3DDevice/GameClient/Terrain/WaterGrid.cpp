// The vertex water grid of the water object: sizing, placement, the velocity and height pokes, the
// vertices of a frame and the save block. Its drawing sits with the water areas (WaterAreaDraw.cpp),
// whose standing-water state it shares; its settling is the water object's update.
//
// Save block, version 2: a "has cells" byte, W and H, then, with cells, every cell in array order
// (height, velocity, flags, rest height). Version 1 (W and H, then the live grid's cells) still
// loads. A size or "has cells" that differs from the live grid, or cells beyond the bytes the save
// holds, is XFER_STATUS_BAD_VALUE.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"

#include "BaseLib/FastMath.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t GRID_VERTEX_FORMAT = 0x242; // position, diffuse, two coordinate pairs
// Two 4-byte reals and two single bytes, as xfer writes them for each cell.
constexpr int64_t SAVED_CELL_BYTES = 10;

// Cells across or down as the scripts give them: truncated, within 1..254 (NaN gives 1).
int32_t gridCells(float cells)
{
    if (!(cells >= 1.0f))
        return 1;
    // The upper limit is tested before the cast, because casting a float too large for the integer
    // is undefined.
    return cells >= static_cast<float>(WaterRenderObjClass::GRID_MAX_CELLS) ? WaterRenderObjClass::GRID_MAX_CELLS
                                                                            : static_cast<int32_t>(cells);
}

} // namespace

void WaterRenderObjClass::rebuildGridCells()
{
    // A grid of X by Y cells has X + 1 by Y + 1 points, and one more point on every side as a
    // border. A 10 x 10 grid therefore holds 13 x 13 = 169 entries, all reset here.
    m_mesh.assign(static_cast<std::size_t>((m_meshX + 3) * (m_meshY + 3)), MeshPoint{});
    clearWaterState();
    if (m_waterType == 2)
        return; // the sea mesh holds the buffers; the grid is not drawn on the sea
    // The old buffers must go first: createGridBuffers keeps whatever buffers exist, and they
    // would still have the former size.
    releaseGridBuffers();
    createGridBuffers();
}

void WaterRenderObjClass::enableGrid(bool on)
{
    m_meshEnabled = on;
    clearAreaFlags();
    // Cells are made the first time the grid is switched on. Switching it off keeps them, so their
    // heights are still there when it comes back.
    if (on && m_mesh.empty())
        rebuildGridCells();
}

void WaterRenderObjClass::setGridResolution(float cellsX, float cellsY, float cellSize)
{
    // The cell size is taken even when the counts stay the same, and needs no rebuild because the
    // cells do not store it. An unusable size keeps the previous one.
    if (std::isfinite(cellSize) && cellSize > 0.0f)
        m_gridCellSize = cellSize;
    if (cellsX == static_cast<float>(m_meshX) && cellsY == static_cast<float>(m_meshY))
        return;
    m_meshX = gridCells(cellsX);
    m_meshY = gridCells(cellsY);
    // Without cells there is nothing to resize; the new counts wait for the first enableGrid.
    if (m_mesh.empty())
        return;
    // enableGrid rebuilds when the mesh is empty but also sets the enabled flag, so the flag is
    // saved and put back. Changing the resolution discards all heights and velocities.
    const bool enabled = m_meshEnabled;
    m_mesh.clear();
    enableGrid(true);
    m_meshEnabled = enabled;
}

void WaterRenderObjClass::setGridTransform(float angle, float x, float y, float z)
{
    m_gridX = x;
    m_gridY = y;
    // Kept beside the matrix so that gridCover can turn world positions back into grid positions
    // without inverting it.
    m_gridCos = std::cos(angle);
    m_gridSin = std::sin(angle);
    Set_Transform(Matrix3D(Vector4(m_gridCos, -m_gridSin, 0.0f, x), Vector4(m_gridSin, m_gridCos, 0.0f, y),
                           Vector4(0.0f, 0.0f, 1.0f, z)));
}

void WaterRenderObjClass::getGridTransform(Matrix3D* transform) const
{
    if (transform != nullptr)
        *transform = Get_Transform();
}

// The limits are applied when addGridHeight next changes a cell; heights already in the grid are
// not touched here.
void WaterRenderObjClass::setGridHeightClamps(float low, float high)
{
    m_gridClampLow = low;
    m_gridClampHigh = high;
}

void WaterRenderObjClass::setGridChangeAttenuationFactors(float a, float b, float c, float range)
{
    // The first three are the constant, linear and squared terms of the divisor in addGridHeight.
    // The range is in cells and bounds the area that both pokes reach.
    m_gridKa = a;
    m_gridKb = b;
    m_gridKc = c;
    m_gridRange = range;
}

// Finds the grid position of a world point and the block of points around it, ends included. When
// it returns false the row and column limits are not set and must not be used.
bool WaterRenderObjClass::gridCover(float x, float y, GridCover& cover) const
{
    if (m_mesh.empty())
        return false;
    const float dx = x - m_gridX;
    const float dy = y - m_gridY;
    // Moves to the grid's origin, turns by the opposite angle and divides by the cell size. With
    // no rotation, an origin at 100 and cells of 10, x = 150 gives gx = 5.
    cover.gx = (dx * m_gridCos + dy * m_gridSin) / m_gridCellSize;
    cover.gy = (dx * -m_gridSin + dy * m_gridCos) / m_gridCellSize;
    // Written so that NaN is outside too.
    if (!(cover.gx >= 0.0f && cover.gx <= static_cast<float>(m_meshX - 1) && cover.gy >= 0.0f &&
          cover.gy <= static_cast<float>(m_meshY - 1)))
        return false;
    // A negative or non-finite range counts as 0, leaving just the points around the position. At
    // gx = 5 a range of 1.5 gives columns 3 to 7, cut to the grid's edges.
    const float range = std::isfinite(m_gridRange) ? std::max(m_gridRange, 0.0f) : 0.0f;
    const auto low = [range](float g) { return static_cast<int32_t>(std::max(0.0f, std::floor(g - range))); };
    const auto high = [range](float g, int32_t limit) {
        return static_cast<int32_t>(std::min(static_cast<float>(limit), std::ceil(g + range)));
    };
    cover.row0 = low(cover.gy);
    cover.row1 = high(cover.gy, m_meshY);
    cover.column0 = low(cover.gx);
    cover.column1 = high(cover.gx, m_meshX);
    return true;
}

void WaterRenderObjClass::addGridVelocity(float x, float y, float amount, float restHeight)
{
    GridCover cover;
    // Unlike addGridHeight, this does nothing while the grid is switched off.
    if (!m_meshEnabled || !gridCover(x, y, cover))
        return;
    m_gridTouched = true;
    // Stored as a whole number in one byte, so 12.9 becomes 12; a non-finite height becomes 0.
    const auto rest = static_cast<uint8_t>(static_cast<int32_t>(std::isfinite(restHeight) ? restHeight : 0.0f) & 0xFF);
    for (int32_t row = cover.row0; row <= cover.row1; ++row)
        for (int32_t column = cover.column0; column <= cover.column1; ++column) {
            MeshPoint& cell = gridCell(column, row);
            // Every point in the block gets the full amount, with no falloff by distance.
            cell.velocity += amount;
            cell.flags = static_cast<uint8_t>(cell.flags | MESH_MOVING);
            cell.restHeight = rest;
        }
    m_meshChanged = true;
}

void WaterRenderObjClass::addGridHeight(float x, float y, float amount)
{
    GridCover cover;
    if (!gridCover(x, y, cover))
        return;
    for (int32_t row = cover.row0; row <= cover.row1; ++row)
        for (int32_t column = cover.column0; column <= cover.column1; ++column) {
            const float ex = cover.gx - static_cast<float>(column);
            const float ey = cover.gy - static_cast<float>(row);
            const float d = std::sqrt(ex * ex + ey * ey);
            MeshPoint& cell = gridCell(column, row);
            // The change fades with the distance d in cells. With factors 1, 0.5 and 0.25 and d =
            // 2 the divisor is 3, so an amount of 6 raises the point by 2.
            const float height = cell.height + amount / (m_gridKa + m_gridKb * d + m_gridKc * d * d);
            // A NaN, such as 0 / 0 from zero factors, would stick in the cell for good, so the old
            // height stays. The upper limit is raised to the lower one if needed, because
            // std::clamp requires them in order.
            if (!std::isnan(height))
                cell.height = std::clamp(height, m_gridClampLow, std::max(m_gridClampLow, m_gridClampHigh));
        }
}

std::vector<WaterRenderObjClass::GridVertex> WaterRenderObjClass::gridVertices() const
{
    std::vector<GridVertex> vertices;
    if (m_mesh.empty())
        return vertices;
    const TimeOfDaySet& set = m_settings[static_cast<std::size_t>(std::clamp(m_timeOfDay, 0, 4))];
    const float t = m_flowOffset;
    const float b = m_gridCellSize;
    // A repeat count of 0 would make g zero and v' infinite: it draws as 1.
    const float repeat = static_cast<float>(std::max(set.waterRepeatCount, 1));
    // Texture advance per cell. A repeat of 32 with cells of 10 gives 0.25 * 1 * 0.2 = 0.05, one
    // repeat every 20 cells.
    const float g = repeat / 128.0f * (b / 10.0f) * 0.2f;
    const uint32_t colour = (set.diffuse & 0x00FFFFFFu) | (((set.diffuse >> 24) - 0x20u) & 0xFFu) << 24;
    vertices.reserve(static_cast<std::size_t>((m_meshX + 1) * (m_meshY + 1)));
    const float wobble = 0.02f * std::cos(3.0f * t);
    for (int32_t row = 0; row <= m_meshY; ++row) {
        const float r = static_cast<float>(row);
        const float v = r * g + t + wobble * Fast_Sin(25.0f * t + PI * r * b / 80.0f);
        // Dividing t by g turns the scroll of v into rows, so both coordinate sets move over the
        // grid at the same speed.
        const float v2 = (r + t / g) * b / 50.0f + 0.3f * r * b / 50.0f;
        for (int32_t column = 0; column <= m_meshX; ++column) {
            const float c = static_cast<float>(column);
            // The added ones step over the border, which is stored but not drawn.
            const MeshPoint& cell = m_mesh[static_cast<std::size_t>((row + 1) * (m_meshX + 3) + column + 1)];
            // Positions are local to the grid; the transform from setGridTransform places them in
            // the world.
            vertices.push_back({c * b, r * b, cell.height, colour, c * g, v, c * b / 50.0f, v2});
        }
    }
    return vertices;
}

bool WaterRenderObjClass::createGridBuffers()
{
    if (m_gridIndexBuffer != nullptr && m_gridVertexBuffer != nullptr)
        return true;
    const int32_t a = m_meshX + 1;
    const int32_t b = m_meshY + 1;
    // The indices and the buffer's vertex count are 16-bit. The largest grid, 254 x 254 cells,
    // needs 255 * 255 = 65,025 vertices and fits.
    if (a * b > 65535)
        return false;
    const std::vector<uint16_t> strip = gridStrip(a, b, &m_gridStripCount);
    if (strip.empty() || strip.size() > 65535)
        return false;
    if (m_gridIndexBuffer == nullptr) {
        m_gridIndexBuffer = new DeviceIndexBufferClass(static_cast<uint16_t>(strip.size()), 0);
        IndexBufferLockClass lock(m_gridIndexBuffer, 0);
        if (lock.Get_Index_Array() == nullptr)
            return false;
        std::copy(strip.begin(), strip.end(), lock.Get_Index_Array());
    }
    // The vertex buffer is only allocated here and has no contents yet.
    if (m_gridVertexBuffer == nullptr)
        m_gridVertexBuffer = new DeviceVertexBufferClass(GRID_VERTEX_FORMAT, static_cast<uint16_t>(a * b),
                                                         USAGE_DYNAMIC, sizeof(GridVertex));
    m_gridVertexCount = a * b;
    return true;
}

void WaterRenderObjClass::xfer(Xfer& xfer)
{
    XferVersion version = GRID_SAVE_VERSION;
    xfer.xferVersion(version, GRID_SAVE_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    bool hasCells = !m_mesh.empty();
    if (version >= 2) {
        xfer.xferBool(hasCells);
        // Loading never creates or removes the grid, so the live object must already be in the
        // saved state. For version 1 the flag keeps the live value.
        if (hasCells != !m_mesh.empty())
            throw XFER_STATUS_BAD_VALUE;
    }
    int32_t cellsX = m_meshX;
    int32_t cellsY = m_meshY;
    xfer.xferInt(cellsX);
    xfer.xferInt(cellsY);
    // The cells carry no position of their own, so equal sizes are what puts each one back in its
    // place.
    if (cellsX != m_meshX || cellsY != m_meshY)
        throw XFER_STATUS_BAD_VALUE;
    if (m_mesh.empty())
        return;
    // Saving uses -1, which turns the length check off.
    const int64_t left = loading ? xfer.bytesLeftToRead() : -1;
    // Checked before the first cell is read, so a save that is too short leaves the live cells
    // unchanged. A 10 x 10 grid needs 169 * 10 = 1,690 bytes.
    if (left >= 0 && left < static_cast<int64_t>(m_mesh.size()) * SAVED_CELL_BYTES)
        throw XFER_STATUS_BAD_VALUE;
    bool moving = false;
    for (MeshPoint& cell : m_mesh) {
        xfer.xferReal(cell.height);
        xfer.xferReal(cell.velocity);
        xfer.xferUnsignedByte(cell.flags);
        xfer.xferUnsignedByte(cell.restHeight);
        moving = moving || (cell.flags & MESH_MOVING) != 0;
    }
    // The changed flag is not saved; it is worked out from the loaded cells, so that a grid with
    // moving points is marked as changed again. Saving leaves it alone.
    if (loading)
        m_meshChanged = moving;
}
