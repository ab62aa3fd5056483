#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"

#include "GameEngine/Common/Singletons.h"

HeightMapRenderObjClass::HeightMapRenderObjClass() { TheHeightMapRenderObject = this; }

HeightMapRenderObjClass::~HeightMapRenderObjClass()
{
    if (TheHeightMapRenderObject == this)
        TheHeightMapRenderObject = nullptr;
}

void HeightMapRenderObjClass::Render(RenderInfoClass& info)
{
    // The ground itself is drawn here once the block renderer exists; then the companions follow in
    // their fixed order (each missing companion is passed over).
    m_steps.clear();
    m_steps.emplace_back("shoreline");
    m_steps.emplace_back("props");
    m_steps.emplace_back("scorches");
    drawScorches(info);
    m_steps.emplace_back("tracks");
    m_steps.emplace_back("waypoints");
    m_steps.emplace_back("trees");
    m_steps.emplace_back("roads");
    m_steps.emplace_back("bridges");
    m_partialUpdate = false;
    m_needFullUpdate = false;
}

void HeightMapRenderObjClass::updatePartialRegion(const IRegion2D&, WorldHeightMap*, SceneIterator*) {}

void HeightMapRenderObjClass::updateBlock(int32_t, int32_t, int32_t, int32_t, WorldHeightMap*, SceneIterator*) {}
