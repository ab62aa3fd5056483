// The game scene's per-frame object work against a plain scene: 5,000 objects in view (a tenth
// structures, three tenths units of eight players, the rest other drawables) go through the game
// scene's visibility sort, object loop and hidden-unit passes (every object drawn once), against
// the plain scene's render of the same objects, both on the recording render back end. The time
// ratio is printed after the runs; goal: at most 1.5 x. Each frame's recorded device calls are
// dropped after it, as a back end consumes its command stream, so the record does not grow.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Tests/Support/RecordingBackend.h"

namespace {

constexpr int OBJECT_COUNT = 5000;

class BenchObject : public RenderObjClass {
public:
    explicit BenchObject(const Vector3& centre)
    {
        Matrix3D placement;
        placement.Set_Translation(centre);
        Set_Transform(placement);
    }
    RenderObjClass* Clone() const override { return new BenchObject(Get_Transform().Get_Translation()); }
    void Render(RenderInfoClass&) override { ++draws; }
    void Get_Local_Sphere(SphereClass& sphere) const override { sphere = SphereClass(Vector3(0, 0, 0), 1.0f); }
    int64_t draws = 0;
};

// Facts by the user data's id.
class BenchScene : public RTS3DScene {
public:
    void describeObject(RenderObjClass&, DrawableRenderInfo& info, SceneObjectFacts& out) override
    {
        out = facts[info.id];
    }
    std::vector<SceneObjectFacts> facts;
};

class PlainScene : public SimpleSceneClass {};

struct World {
    RecordingBackend backend;
    CameraClass* camera = new CameraClass();
    std::vector<BenchObject*> objects;
    std::vector<DrawableRenderInfo> infos = std::vector<DrawableRenderInfo>(OBJECT_COUNT);

    World()
    {
        RenderDevice::Set_Render_Backend(&backend);
        for (int i = 0; i < OBJECT_COUNT; ++i) {
            auto* object =
                new BenchObject(Vector3(static_cast<float>(i % 50) - 25.0f, static_cast<float>(i / 50 % 50) - 25.0f,
                                        -100.0f - static_cast<float>(i / 2500)));
            infos[i].id = static_cast<uint32_t>(i);
            object->Set_User_Data(&infos[i]);
            objects.push_back(object);
        }
    }
    ~World()
    {
        for (BenchObject* object : objects)
            object->Release_Ref();
        camera->Release_Ref();
        RenderDevice::Set_Render_Backend(nullptr);
    }
    static SceneObjectFacts factsOf(int i)
    {
        SceneObjectFacts facts;
        facts.hasDrawable = true;
        facts.hasObject = true;
        facts.playerIndex = i % 8;
        facts.playerColor = 0x20A0F0;
        if (i % 10 == 0)
            facts.structure = true;
        else if (i % 10 <= 3)
            facts.scoreKind = true;
        return facts;
    }
};

void BM_GameSceneObjects(benchmark::State& state)
{
    World world;
    auto* scene = new BenchScene();
    for (int i = 0; i < OBJECT_COUNT; ++i) {
        scene->facts.push_back(World::factsOf(i));
        scene->Add_Render_Object(world.objects[i]);
    }
    for (auto _ : state) {
        RenderInfoClass info(*world.camera);
        scene->Visibility_Check(world.camera);
        scene->Render_Objects(info);
        scene->renderOccludedObjects(info);
        world.backend.Clear_Calls();
    }
    state.counters["drawn"] = static_cast<double>(world.objects[1]->draws) / static_cast<double>(state.iterations());
    scene->Release_Ref();
}
BENCHMARK(BM_GameSceneObjects)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlainSceneObjects(benchmark::State& state)
{
    World world;
    auto* scene = new PlainScene();
    for (BenchObject* object : world.objects)
        scene->Add_Render_Object(object);
    for (auto _ : state) {
        RenderInfoClass info(*world.camera);
        scene->Render(info);
        world.backend.Clear_Calls();
    }
    state.counters["drawn"] = static_cast<double>(world.objects[1]->draws) / static_cast<double>(state.iterations());
    scene->Release_Ref();
}
BENCHMARK(BM_PlainSceneObjects)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTimeRatio("BM_GameSceneObjects/repeats:5", "BM_PlainSceneObjects/repeats:5", 1.5);
    benchmark::Shutdown();
    return 0;
}
