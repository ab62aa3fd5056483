#pragma once
// Test objects of the game scene: a box render object (bounds, its own ray test, a count of its
// draws), a scene whose drawable facts the test sets per object, and a scope installing global data
// and a game logic for the scene to read.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "BaseLib/LineSeg.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/CollisionQueries.h"
#include "Renderer/YY3D2/Common/renderdevice/LightEnvironment.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Tests/Support/TempFolder.h"

namespace Tests {

// An axis-aligned box centred on its position, half size `half`.
class TestBox : public RenderObjClass {
public:
    explicit TestBox(const Vector3& centre, float half = 1.0f) : half(half)
    {
        Matrix3D placement;
        placement.Set_Translation(centre);
        Set_Transform(placement);
    }
    RenderObjClass* Clone() const override { return new TestBox(Get_Transform().Get_Translation(), half); }
    void Render(RenderInfoClass& info) override
    {
        ++draws;
        passes = info.Additional_Pass_Count();
        lights = info.LightEnvironment != nullptr ? info.LightEnvironment->Get_Light_Count() : 0;
        ambient = info.LightEnvironment != nullptr ? info.LightEnvironment->Get_Equivalent_Ambient() : Vector3(0, 0, 0);
        const float* first = lights > 0 ? info.LightEnvironment->lights[0].diffuse : nullptr;
        diffuse = first != nullptr ? Vector3(first[0], first[1], first[2]) : Vector3(0, 0, 0);
    }
    void Get_Local_Sphere(SphereClass& sphere) const override
    {
        sphere.Center = Vector3(0.0f, 0.0f, 0.0f);
        sphere.Radius = half * 1.7320508f;
    }
    void Get_Local_Box(AxisBoxClass& box) const override
    {
        box = AxisBoxClass(Vector3(0, 0, 0), Vector3(half, half, half));
    }
    // Slab test of the query's segment against the box; a hit nearer than the result's fraction
    // takes its place.
    bool Cast_Ray(RayCollisionQuery& query) override
    {
        const Vector3 centre = Get_Transform().Get_Translation();
        const Vector3 start = query.Ray.Get_P0();
        const Vector3 move = query.Ray.Get_DP();
        float enter = 0.0f;
        float leave = 1.0f;
        const float s[3] = {start.X, start.Y, start.Z};
        const float d[3] = {move.X, move.Y, move.Z};
        const float c[3] = {centre.X, centre.Y, centre.Z};
        for (int axis = 0; axis < 3; ++axis) {
            const float low = c[axis] - half - s[axis];
            const float high = c[axis] + half - s[axis];
            if (d[axis] == 0.0f) {
                if (low > 0.0f || high < 0.0f)
                    return false;
                continue;
            }
            float t0 = low / d[axis];
            float t1 = high / d[axis];
            if (t0 > t1)
                std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            if (enter > leave)
                return false;
        }
        if (enter >= query.Result->Fraction)
            return false;
        query.Result->Fraction = enter;
        return true;
    }
    int draws = 0;
    // The material passes pushed for the last draw.
    int passes = 0;
    // The light environment of the last draw.
    uint32_t lights = 0;
    Vector3 ambient{0.0f, 0.0f, 0.0f};
    // The first light's diffuse colour in that environment.
    Vector3 diffuse{0.0f, 0.0f, 0.0f};

protected:
    ~TestBox() override = default;

private:
    float half;
};

// A scene whose drawable facts come from the test.
class FactScene : public RTS3DScene {
public:
    explicit FactScene(int32_t listCapacity = BUCKET_CAPACITY) : RTS3DScene(listCapacity) {}
    void describeObject(RenderObjClass& object, DrawableRenderInfo&, SceneObjectFacts& out) override
    {
        auto found = facts.find(&object);
        out = found != facts.end() ? found->second : SceneObjectFacts();
    }
    using RTS3DScene::silhouetteColor;
    std::map<const RenderObjClass*, SceneObjectFacts> facts;

protected:
    ~FactScene() override = default;
};

// A reference to a ref-counted object released at scope end.
template <typename T>
struct Held {
    T* object;
    explicit Held(T* made) : object(made) {}
    ~Held() { object->Release_Ref(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
};

// Global data (user folder in a folder of this test) and a game logic in their slots.
class SceneDataScope {
public:
    SceneDataScope() : savedData(TheWritableGlobalData), savedLogic(TheGameLogic)
    {
        TheWritableGlobalData = nullptr;
        GlobalDataEnvironment environment;
        environment.commandLine = {"Orvane"};
        environment.documentsFolder = documents.path();
        data = std::make_unique<GlobalData>(environment);
        TheWritableGlobalData = data.get();
        TheGameLogic = &logic;
    }
    ~SceneDataScope()
    {
        TheGameLogic = savedLogic;
        data.reset();
        TheWritableGlobalData = savedData;
    }
    SceneDataScope(const SceneDataScope&) = delete;
    SceneDataScope& operator=(const SceneDataScope&) = delete;

    TempFolder documents;
    std::unique_ptr<GlobalData> data;
    GameLogic logic;

private:
    GlobalData* savedData;
    GameLogic* savedLogic;
};

// A camera at the origin looking down -z; objects at z = -50 are inside its frustum.
inline Vector3 inFront(float x = 0.0f, float y = 0.0f)
{
    return Vector3(x, y, -50.0f);
}

} // namespace Tests
