// The model draw's per-frame work on 2,000 tanks (the gun model of ModelDrawFixtures.h with three
// recoiling barrels, a turret and a pitch bone, a looping animation; each tank fires once a second,
// the tanks staggered over the frames) against Set_Transform alone on the same 2,000 render
// objects. The time ratio is printed after the runs; goal: posing costs at most 3 x the bare
// transform. The same tanks without shots are measured as well, to show what the recoil costs.

#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngineDevice/Y3DDevice/ModelDrawFixtures.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

constexpr int TANKS = 2000;

struct TankWorld {
    TankWorld()
    {
        for (const ModuleKindBuild& build : drawModuleKindBuilds())
            client.h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                                MODULE_IFACE_DRAW);
        client.h.load(Tests::gunTankType("BenchGun") +
                      "Object BenchAnimatedGun\n  Draw = Y3DModelDraw ModuleTag_Draw\n    DefaultConditionState\n"
                      "      Model = Gun\n      Animation = Tank.Swing\n      AnimationMode = LOOP\n" +
                      Tests::GunWeaponBones + "    End\n  End\nEnd\n");
        assets.Set_Load_On_Demand(true);
        files.Add("gun.y3d", Tests::gunModelFile());
        client.h.logic.setLoadingGame(true); // bone data is resolved while the logic runs
        for (int i = 0; i < TANKS; ++i) {
            Drawable* drawable = client.client.allocateDrawable(client.h.thing("BenchAnimatedGun"), 0);
            auto* draw = dynamic_cast<Y3DModelDraw*>(drawable->drawModulesWithoutPush()[0]);
            if (draw == nullptr || draw->renderObject() == nullptr || draw->getBarrelCount(0) != 3)
                std::abort();
            draws.push_back(draw);
            Matrix3D at;
            at.Set_Translation(Vector3(static_cast<float>(i % 50) * 20.0f, static_cast<float>(i / 50) * 20.0f, 0.0f));
            transforms.push_back(at);
        }
        client.h.logic.setLoadingGame(false);
    }
    ~TankWorld()
    {
        while (client.client.drawableListHead() != nullptr)
            client.client.discardDrawable(client.client.drawableListHead());
    }

    Tests::ClientHarness client;
    Tests::MemoryFileFactoryClass files;
    Y3DAssetManager assets;
    std::vector<Y3DModelDraw*> draws;
    std::vector<Matrix3D> transforms;
};

TankWorld& world()
{
    static TankWorld tanks;
    return tanks;
}

// Poses every tank once per iteration (one frame); with `shots`, each tank fires once every 30 frames.
void poseTanks(benchmark::State& state, bool shots)
{
    TankWorld& tanks = world();
    uint32_t frame = 0;
    for (auto _ : state) {
        YY3D::Sync(1000 + 33 * ++frame);
        for (int i = 0; i < TANKS; ++i) {
            Y3DModelDraw& draw = *tanks.draws[static_cast<std::size_t>(i)];
            if (shots && (static_cast<uint32_t>(i) + frame) % 30 == 0) {
                WeaponFireFXInfo shot;
                shot.shotIndex = static_cast<int32_t>(frame % 3);
                draw.handleWeaponFireFX(shot);
            }
            draw.doDrawModule(&tanks.transforms[static_cast<std::size_t>(i)]);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * TANKS);
}

void BM_PoseTanks(benchmark::State& state)
{
    poseTanks(state, true);
}
BENCHMARK(BM_PoseTanks)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PoseTanksWithoutShots(benchmark::State& state)
{
    poseTanks(state, false);
}
BENCHMARK(BM_PoseTanksWithoutShots)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SetTransformOnly(benchmark::State& state)
{
    TankWorld& tanks = world();
    for (auto _ : state)
        for (int i = 0; i < TANKS; ++i)
            tanks.draws[static_cast<std::size_t>(i)]->renderObject()->Set_Transform(
                tanks.transforms[static_cast<std::size_t>(i)]);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * TANKS);
}
BENCHMARK(BM_SetTransformOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTimeRatio("BM_PoseTanks/repeats:5", "BM_SetTransformOnly/repeats:5", 3.0);
    reporter.printTimeRatio("BM_PoseTanksWithoutShots/repeats:5", "BM_SetTransformOnly/repeats:5", 3.0);
    benchmark::Shutdown();
}
