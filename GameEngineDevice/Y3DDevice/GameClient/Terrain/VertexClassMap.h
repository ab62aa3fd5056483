#pragma once
// The per-vertex class map of the terrain tessellation: for every vertex of the map, the two texture
// classes that cover the cells around it most (with their blend and extra-blend weights) and
// their shares as bytes {class 1, share 1, class 2, share 2}; {0, 0, 0, 0} next to a cliff cell or
// where no class covers it.
//
// Main thread only.

#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainAtlas.h"

#include <cstdint>
#include <vector>

struct VertexClassMap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> entries; // width x height entries of 4 bytes, row-major
    // Cells whose tile index is not the one their class's tiling puts there.
    int32_t deviatingCells = 0;
};

VertexClassMap buildVertexClassMap(const WorldHeightMap& map, const TerrainAtlas& atlas);
