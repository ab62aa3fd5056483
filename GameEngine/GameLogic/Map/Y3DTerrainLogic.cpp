/*
 * Answers terrain questions from one height field, which loadMap builds, measures and installs
 * before the base class loads the rest of the map. World coordinates start at the playable corner
 * while the field also holds a border around it, so cell lookups add the border size first. During
 * play lowerRawHeight changes single samples, and xfer carries the changed field through a save.
 * reset drops the field and everything measured from it.
 */
#include "GameEngine/GameLogic/Map/Y3DTerrainLogic.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/HeightFieldQueries.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

Y3DTerrainLogic::Y3DTerrainLogic()
{
    TheThingTerrain = this;
}

Y3DTerrainLogic::~Y3DTerrainLogic()
{
    clearSingleton(TheThingTerrain, this);
    // The map objects belong to MapObject's shared list, not to a member, so they need deleting by
    // hand.
    MapObject::deleteMapObjects();
}

void Y3DTerrainLogic::init()
{
    m_minHeight = 0.0f;
    m_maxHeight = 1.0f;
    m_heightMapWidth = m_heightMapHeight = 0;
}

void Y3DTerrainLogic::xfer(Xfer& xfer)
{
    XferVersion version = 2;
    xfer.xferVersion(version, 2);
    TerrainLogic::xfer(xfer);
    if (version < 2)
        return;
    // When saving, count goes out and comes back unchanged, so the check below can only fail on a
    // load, where it holds the saved size.
    int32_t count = m_heightMap != nullptr ? m_heightMap->getDataSize() : 0;
    xfer.xferInt(count);
    if (count != (m_heightMap != nullptr ? m_heightMap->getDataSize() : 0))
        throw SAVE_CODE_INVALID_DATA; // the save belongs to another map
    if (count == 0)
        return;
    // The copy gives a buffer of exactly count bytes for both directions: a save writes it out, a
    // load overwrites it and then puts it back cell by cell.
    std::vector<uint8_t> heights = m_heightMap->getHeights();
    xfer.xferUser(heights.data(), count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        const int32_t width = m_heightMap->getXExtent();
        // Samples run row by row: with a width of 100, sample 250 is x 50, y 2.
        for (int32_t i = 0; i < count; ++i)
            m_heightMap->setRawHeight(i % width, i / width, heights[static_cast<std::size_t>(i)]);
    }
}

void Y3DTerrainLogic::reset()
{
    TerrainLogic::reset();
    init();
    // Frees the field, so a pointer obtained from getHeightMap must not be kept across a reset.
    m_heightMap.reset();
    m_boundaries.clear();
    m_activeBoundary = 0;
    MapObject::deleteMapObjects();
}

bool Y3DTerrainLogic::loadMap(const AsciiString& filename, bool query)
{
    m_mapRefusal.clear();
    CachedFileInputStream stream;
    if (filename.isEmpty() || !stream.open(filename.str(), "CkMp"))
        return false;
    // A game's map brings its sides, teams, build lists and scripts; a query of the map's terrain
    // leaves the sides of the running game alone.
    SidesList* sides = query ? nullptr : TheSidesList;
    // The old sides must go before the read below, because that read fills them again.
    if (sides != nullptr)
        sides->reset();
    // The callback registers the sides' parsers on the same chunk reader, so terrain and sides
    // come from one reading of the stream.
    auto map = std::make_unique<WorldHeightMap>(stream, [sides](ChunkFileReader& file) {
        if (sides != nullptr)
            sides->registerParsers(file);
    });
    // The new field is still local here, so a refusal leaves the previous field, sizes and
    // boundaries as they were; only the sides have been emptied.
    if (map->loadFailed()) {
        if (sides != nullptr)
            sides->reset(); // no sides or scripts of a refused map stay
        m_mapRefusal = map->loadError();
        logText(LogCategory::Logic, LogLevel::Error,
                std::string("Map ") + filename.str() + " refused: " + m_mapRefusal);
        throw ERROR_CORRUPT_FILE;
    }
    m_heightMapWidth = map->getXExtent();
    m_heightMapHeight = map->getYExtent();
    m_boundaries = map->getAllBoundaries();
    m_activeBoundary = 0;
    // Dereferencing both results relies on an accepted map having at least one height sample.
    const auto [low, high] = std::minmax_element(map->getHeights().begin(), map->getHeights().end());
    m_minHeight = static_cast<float>(*low) * WorldHeightMap::HEIGHT_SCALE;
    m_maxHeight = static_cast<float>(*high) * WorldHeightMap::HEIGHT_SCALE;
    // The local pointer is empty after this move, so everything measured from it comes earlier.
    // The base load below already finds the new field in place.
    m_heightMap = std::move(map);
    if (sides != nullptr)
        sides->finishMapRead(filename);
    // Nothing is undone on this failure: the new field, sizes and boundaries stay installed.
    if (!TerrainLogic::loadMap(filename, query))
        return false;
    if (!query)
        addRoadBridges(m_heightMap->getRoadBridges());
    if (GlobalData* global = TheWritableGlobalData) {
        const int32_t timeOfDay = global->timeOfDay;
        // The client hears of the time of day only when the lighting was applied.
        if (global->applyTimeOfDayLighting(timeOfDay))
            toClient([timeOfDay](TerrainClient& client) { client.setTimeOfDay(timeOfDay); });
        logText(LogCategory::Logic, LogLevel::Info,
                std::string("Map ") + filename.str() + ": time of day " + std::to_string(timeOfDay) + ", " +
                    std::to_string(m_heightMap->countRestrictedCells()) + " cells restrict construction");
    }
    return true;
}

void Y3DTerrainLogic::newMap(bool query)
{
    toClient([](TerrainClient& client) { client.newMap(); });
    TerrainLogic::newMap(query);
    // The low corner is always 0, 0, so the high corner logged below is also the size.
    Region3D extent;
    getExtent(extent);
    int waypoints = 0;
    for (const Waypoint* waypoint = getFirstWaypoint(); waypoint != nullptr; waypoint = waypoint->getNext())
        ++waypoints;
    int bridges = 0;
    for (const Bridge* bridge = getFirstBridge(); bridge != nullptr; bridge = bridge->getNext())
        ++bridges;
    logText(LogCategory::Logic, LogLevel::Info,
            std::string("Terrain: ") + getSourceFilename().str() + ", extent " +
                std::to_string(static_cast<int>(extent.hi.x)) + " x " + std::to_string(static_cast<int>(extent.hi.y)) +
                ", " + std::to_string(waypoints) + " waypoints, " + std::to_string(bridges) + " bridges");
}

float Y3DTerrainLogic::getGroundHeight(float x, float y, Coord3D* normal) const
{
    return heightAndNormalAt(m_heightMap.get(), x, y, normal);
}

float Y3DTerrainLogic::getLayerHeight(float x, float y, int32_t layer, Coord3D* normal, bool clip) const
{
    // Ground height and normal are worked out first, as the answer for every case below that finds
    // no wall or bridge.
    const float ground = getGroundHeight(x, y, normal);
    if (m_heightMap == nullptr || layer == LAYER_GROUND)
        return ground;
    if (layer == LAYER_WALL) {
        const Pathfinder* finder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
        // Without clip the wall height is returned even for a point that is not on the wall.
        if (finder == nullptr || (clip && !finder->isPointOnWall({x, y, 0.0f})))
            return ground;
        return finder->getWallHeight();
    }
    const Coord3D position{x, y, 0.0f};
    const Bridge* bridge = findBridgeLayerAt(position, layer, clip);
    if (bridge == nullptr)
        return ground;
    // A local normal keeps the caller's ground normal intact until a bridge is known to be there.
    Coord3D deckNormal;
    const float deck = bridge->getDeckHeight(position, &deckNormal);
    if (normal != nullptr)
        *normal = deckNormal;
    // Ground that rises through the deck wins: ground 15 and deck 12 give 15.
    return std::max(ground, deck);
}

bool Y3DTerrainLogic::isClearLineOfSight(const Coord3D& from, const Coord3D& to) const
{
    return isLineOfSightClear(m_heightMap.get(), from, to);
}

bool Y3DTerrainLogic::isCliffCell(float x, float y) const
{
    return mapCliffStateAt(m_heightMap.get(), x, y);
}

const TerrainType* Y3DTerrainLogic::getTerrainTypeAt(float x, float y) const
{
    if (m_heightMap == nullptr)
        return nullptr;
    // Floor, unlike truncation, keeps a point just below zero out of cell 0. With a border of 5,
    // the first playable cell gives index 5, and a point six cells before it gives -1, which
    // becomes 0. Clamping happens in float because converting an out-of-range float to an integer
    // is undefined.
    const auto cell = [&](float world, int32_t extent) {
        const float index =
            std::floor(world / WorldHeightMap::CELL_SIZE) + static_cast<float>(m_heightMap->getBorderSize());
        return index > 0.0f ? static_cast<int32_t>(std::min(index, static_cast<float>(extent - 1))) : 0;
    };
    return m_heightMap->getTerrainType(cell(x, m_heightMap->getXExtent()), cell(y, m_heightMap->getYExtent()));
}

void Y3DTerrainLogic::getExtent(Region3D& extent) const
{
    extent.lo = {0.0f, 0.0f, m_minHeight};
    extent.hi = {0.0f, 0.0f, m_maxHeight};
    // Without boundaries the extent has no width or depth, only the height range.
    if (m_boundaries.empty())
        return;
    // m_activeBoundary must index an existing boundary; loadMap and reset both set it back to 0.
    const ICoord2D& boundary = m_boundaries[static_cast<std::size_t>(m_activeBoundary)];
    extent.hi.x = static_cast<float>(boundary.x) * WorldHeightMap::CELL_SIZE;
    extent.hi.y = static_cast<float>(boundary.y) * WorldHeightMap::CELL_SIZE;
}

void Y3DTerrainLogic::getMaximumPathfindExtent(Region3D& extent) const
{
    // Covers the border as well as the playable area: a field 120 cells wide with a border of 10
    // spans x from -100 to 1100. The z values are left as the caller had them.
    const float border = m_heightMap != nullptr ? static_cast<float>(m_heightMap->getBorderSize()) * 10.0f : 0.0f;
    extent.lo.x = extent.lo.y = -border;
    extent.hi.x = static_cast<float>(m_heightMapWidth) * 10.0f - border;
    extent.hi.y = static_cast<float>(m_heightMapHeight) * 10.0f - border;
}

void Y3DTerrainLogic::getLargestExtent(Region3D& extent) const
{
    extent.lo = {0.0f, 0.0f, m_minHeight};
    extent.hi = {0.0f, 0.0f, m_maxHeight};
    // Each axis takes its own maximum, so boundaries of 100 x 50 and 60 x 80 cells give 100 x 80,
    // which matches neither.
    for (const ICoord2D& boundary : m_boundaries) {
        extent.hi.x = std::max(extent.hi.x, static_cast<float>(boundary.x) * WorldHeightMap::CELL_SIZE);
        extent.hi.y = std::max(extent.hi.y, static_cast<float>(boundary.y) * WorldHeightMap::CELL_SIZE);
    }
}

Matrix3D Y3DTerrainLogic::alignOnTerrain(float angle, const Coord3D& position, bool stickToGround) const
{
    Matrix3D transform;
    TerrainLogic::alignOnTerrain(angle, position, stickToGround, transform);
    return transform;
}

bool Y3DTerrainLogic::getRawHeight(int32_t cellX, int32_t cellY, int32_t& height) const
{
    if (m_heightMap == nullptr)
        return false;
    // Cell 0, 0 is the playable corner, so with a border of 10 cell -10 is still valid and becomes
    // column 0. On failure height is not written.
    const int32_t x = cellX + m_heightMap->getBorderSize();
    const int32_t y = cellY + m_heightMap->getBorderSize();
    if (x < 0 || y < 0 || x >= m_heightMap->getXExtent() || y >= m_heightMap->getYExtent())
        return false;
    height = m_heightMap->getHeight(x, y);
    return true;
}

void Y3DTerrainLogic::lowerRawHeight(int32_t cellX, int32_t cellY, int32_t height)
{
    int32_t current;
    // Success here also proves that a field exists and the cell lies inside it, which the lines
    // below rely on.
    if (!getRawHeight(cellX, cellY, current) || height >= current)
        return; // shaping only ever lowers a sample
    const int32_t x = cellX + m_heightMap->getBorderSize();
    const int32_t y = cellY + m_heightMap->getBorderSize();
    // Only the low end needs a clamp, since height is already below the current sample: -3 is
    // stored as 0.
    const uint8_t lowered = static_cast<uint8_t>(std::max(height, 0));
    m_heightMap->setRawHeight(x, y, lowered);
    // The client gets field coordinates, border included, and the value after clamping.
    toClient([x, y, lowered](TerrainClient& client) { client.lowerHeightSample(x, y, lowered); });
}
