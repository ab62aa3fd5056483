#pragma once
// The partition fuzzer's terrain: flat ground without water over a 40 x 40 map, so a 10-unit grid has
// 4 x 4 cells. Shared with the corpus writer, whose partition seeds must match that grid.

#include "GameEngine/GameLogic/Map/TerrainLogic.h"

#include <vector>

namespace Fuzz {

class FlatGround : public TerrainLogic {
public:
    float getGroundHeight(float, float) const override { return 0.0f; }
    float getLayerHeight(float, float, int32_t) const override { return 0.0f; }
    bool isUnderwater(float, float, float*, float*) const override { return false; }
    Region2D getActiveBoundary() const override { return {{0.0f, 0.0f}, {40.0f, 40.0f}}; }
    const std::vector<const PolygonTrigger*>& getPolygonTriggers() const override { return m_triggers; }
    void update() override {}
    void reset() override {}

private:
    std::vector<const PolygonTrigger*> m_triggers;
};

} // namespace Fuzz
