#pragma once
// HeightMapRenderObjClass (TheHeightMapRenderObject): the terrain render object the visual makes.
// In this form it draws no ground of its own: its Render runs the companion steps after the ground
// in their order (shoreline, props, scorch marks, tread tracks, waypoint lines), sets the tree
// buffer's draw request and draws roads and bridges, and block rebuilds do nothing.
//
// Main thread only.

#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"

#include <string>
#include <vector>

class HeightMapRenderObjClass : public BaseHeightMapRenderObjClass {
public:
    // Registers itself as the current height-map render object.
    HeightMapRenderObjClass();

    void Render(RenderInfoClass& info) override;
    void updatePartialRegion(const IRegion2D& region, WorldHeightMap* map, SceneIterator* lights) override;
    void updateBlock(int32_t x0, int32_t y0, int32_t x1, int32_t y1, WorldHeightMap* map, SceneIterator* lights) override;

    // The steps the last Render ran, in order ("shoreline", "props", "scorches", "tracks",
    // "waypoints", "trees", "roads", "bridges").
    const std::vector<std::string>& lastRenderSteps() const { return m_steps; }

protected:
    ~HeightMapRenderObjClass() override;

private:
    std::vector<std::string> m_steps;
};
