#pragma once
// The terrain object on the recording render core: global data with a plain sun, a flat or sloped
// map bound with its whole window, a game scene it belongs to, a camera and helpers that read the
// blocks' vertex colours back from the device buffers.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDynamicLight.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/OverheadTerrainLight.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tools/MapWriter/MapWriter.h"

namespace Tests {

// Counts the full-window rebuilds and answers every listed 3-way cell with tile (0.25, 0.5).
class DrawnTerrain final : public HeightMapRenderObjClass {
public:
    void updateBlock(int32_t x0, int32_t y0, int32_t x1, int32_t y1, WorldHeightMap* map,
                     SceneIterator* lights) override
    {
        if (x0 == 0 && y0 == 0 && x1 == getDrawWidth() - 1 && y1 == getDrawHeight() - 1)
            ++fullUpdates;
        HeightMapRenderObjClass::updateBlock(x0, y0, x1, y1, map, lights);
    }
    bool threeWayCell(int32_t, int32_t, float u[4], float v[4], uint8_t alpha[4], bool* flip,
                      bool* diagonal) const override
    {
        for (int k = 0; k < 4; ++k) {
            u[k] = 0.25f;
            v[k] = 0.5f;
            alpha[k] = 200;
        }
        *flip = false;
        *diagonal = false;
        return true;
    }
    int fullUpdates = 0;
};

class TerrainDrawFixture : public ::testing::Test {
protected:
    TerrainDrawFixture() : previousGlobal(TheWritableGlobalData)
    {
        TheWritableGlobalData = &global;
        Tests::lightTerrainFromAbove(global, 0.25f, 0.5f);
        RenderDevice::Set_Render_Backend(&backend);
        HeightMapRenderObjClass::setThreeWayBudget(HeightMapRenderObjClass::THREE_WAY_FIRST_BUDGET);
        scene = new RTS3DScene();
        terrain = new DrawnTerrain();
        camera = new CameraClass();
        camera->Set_View_Plane(Vector2(-0.5f, -0.375f), Vector2(0.5f, 0.375f));
        camera->Set_Clip_Planes(1.0f, 5000.0f);
    }
    ~TerrainDrawFixture() override
    {
        camera->Release_Ref();
        if (terrain->Peek_Scene() != nullptr)
            scene->Remove_Render_Object(terrain);
        terrain->Release_Ref();
        scene->Release_Ref();
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = previousGlobal;
    }
    // A flat map of side x side cells (border 4) at height byte 20, or the writer's map.
    void makeMap(int32_t side)
    {
        map = std::make_unique<WorldHeightMap>(side, side, 4);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                map->setRawHeight(x, y, 20);
    }
    // The writer's map in render mode (its blend tiles kept) over the logic map it reads heights from.
    void readMap(const MapWriter& writer)
    {
        const std::string bytes = writer.write();
        logicMap = Tests::readMap(bytes);
        ASSERT_NE(logicMap, nullptr);
        CachedFileInputStream stream;
        ASSERT_TRUE(stream.openBytes(bytes));
        map = std::make_unique<WorldHeightMap>(stream, *logicMap);
        ASSERT_FALSE(map->loadFailed()) << map->loadError();
    }
    // Binds the whole map as the window and puts the terrain into the scene.
    void bind()
    {
        map->setDrawSize(map->getXExtent(), map->getYExtent());
        terrain->attachHeightMap(map->getDrawWidth(), map->getDrawHeight(), map.get(), nullptr, true);
        if (terrain->Peek_Scene() == nullptr)
            scene->Add_Render_Object(terrain);
    }
    // A camera `height` above world (x, y) looking straight down.
    void placeCamera(float x, float y, float height)
    {
        Matrix3D placement;
        placement.Set_Translation(Vector3(x, y, height));
        camera->Set_Transform(placement);
    }
    Y3DDynamicLight* addLight(float x, float y, float inner, float outer, const Vector3& diffuse)
    {
        Y3DDynamicLight* light = scene->acquireDynamicLight();
        Matrix3D placement;
        placement.Set_Translation(Vector3(x, y, 20.0f));
        light->Set_Transform(placement);
        light->Set_Far_Attenuation_Range(inner, outer);
        light->Set_Diffuse(diffuse);
        light->Set_Ambient(Vector3(0.0f, 0.0f, 0.0f));
        return light;
    }
    // The vertex colours of every block as the device buffers hold them.
    std::vector<uint32_t> deviceColours() const
    {
        std::vector<uint32_t> colours;
        for (int32_t b = 0; b < terrain->getBlockCount(); ++b) {
            VertexBufferLockClass lock(terrain->peekBlockVertexBuffer(b), 0, 4096);
            const auto* vertices = static_cast<const TerrainVertex*>(lock.Get_Data());
            for (int i = 0; i < 4096; ++i)
                colours.push_back(vertices[i].diffuse);
        }
        return colours;
    }
    // The static colours the CPU copies keep.
    std::vector<uint32_t> staticColours() const
    {
        std::vector<uint32_t> colours;
        for (int32_t b = 0; b < terrain->getBlockCount(); ++b)
            for (int i = 0; i < 4096; ++i)
                colours.push_back(terrain->blockVertices(b)[i].diffuse);
        return colours;
    }
    // Draw calls of the block pattern (2,048 triangles of 4,096 vertices).
    size_t blockDraws() const
    {
        size_t draws = 0;
        for (const RecordedCall& call : backend.Calls_Of(46))
            if (call.args[5] == 2048 && call.args[3] == 4096)
                ++draws;
        return draws;
    }

    Tests::MapReadScope reading;
    GlobalData global;
    GlobalData* previousGlobal;
    RecordingBackend backend;
    std::unique_ptr<WorldHeightMap> logicMap;
    std::unique_ptr<WorldHeightMap> map;
    RTS3DScene* scene = nullptr;
    DrawnTerrain* terrain = nullptr;
    CameraClass* camera = nullptr;
};

} // namespace Tests
