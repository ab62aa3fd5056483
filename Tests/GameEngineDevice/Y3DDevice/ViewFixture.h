#pragma once
// The device tactical view over the client harness: global data (the scene tests' scope) with the
// camera of the game's definitions (pitch 37.5, yaw 0, height 310), a 2,000 x 2,000 map of level ground (the harness's
// terrain, whose height function a test may replace), the plane fake standing in for the terrain
// render object, and a 3D scene for drawable picks. The view is 800 x 600 at screen (0, 0), looking
// at the middle of the map at zoom 1 with the default pitch 0.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/CameraShakeSystem.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DView.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/TerrainFakes.h"

namespace Tests {

class ViewFixture : public ::testing::Test {
protected:
    static constexpr float MAP = 2000.0f;

    ViewFixture()
    {
        scope.data->cameraPitch = 37.5f;
        scope.data->cameraYaw = 0.0f;
        scope.data->cameraHeight = 310.0f;
        c.h.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {MAP, MAP, 0.0f}};
        terrain = new PlaneTerrainObject(0.0f);
        scene = new RTS3DScene();
        view = std::make_unique<Y3DView>();
        view->setTerrainObject(terrain);
        view->setScene(scene);
        view->init();
        view->setWidth(800);
        view->setHeight(600);
        view->updatePivotHeight();
        view->setZoom(1.0f);
        view->lookAt({MAP / 2.0f, MAP / 2.0f, 0.0f});
    }
    ~ViewFixture() override
    {
        view.reset();
        scene->Release_Ref();
        terrain->Release_Ref();
        CameraShakeSystem().Remove_All();
    }

    Vector3 eye() const { return view->camera()->Get_Transform().Get_Translation(); }
    Coord3D pivot() const
    {
        Coord3D at;
        view->position(&at);
        return at;
    }
    void zoomTo(float zoom)
    {
        view->setZoom(zoom);
        ASSERT_FLOAT_EQ(view->getZoom(), zoom);
    }

    // Before the harness, whose game logic takes the logic slot over while the harness lives.
    SceneDataScope scope;
    ClientHarness c;
    PlaneTerrainObject* terrain = nullptr;
    RTS3DScene* scene = nullptr;
    std::unique_ptr<Y3DView> view;
};

} // namespace Tests
