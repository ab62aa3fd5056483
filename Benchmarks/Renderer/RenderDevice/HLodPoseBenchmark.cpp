// 1,000 hierarchical LOD models of the two-bone arm playing its looping swing, each moved and posed
// every frame for 100 frames (frame advance, tree pose, both boxes moved to their bones), against
// the same objects only moved (Set_Transform). Posing is meant to cost at most 20 times the move;
// the file's own main prints the ratio and the time of one pose.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/HLod.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

constexpr int OBJECTS = 1000;
constexpr int FRAMES = 100;
// One frame at 30 frames per second, in milliseconds.
constexpr uint32_t FRAME_TIME = 33;

// The arms, each playing the swing from its own frame, and their places.
struct Arms {
    Arms()
    {
        Tests::MemoryFileClass file(Sample_Arm_File(), "Arm.y3d");
        manager.Load_Asset_File(file);
        HAnimClass* swing = manager.Get_HAnim("Arm.Swing");
        for (int i = 0; i < OBJECTS; ++i) {
            auto* arm = static_cast<HLodClass*>(manager.Create_Render_Obj("Arm"));
            arm->Set_Animation(swing, float(i % 30), Animatable3DObjClass::ANIM_MODE_LOOP);
            objects.push_back(arm);
            Matrix3D place;
            place.Set_Translation(Vector3(float(i % 40), float(i / 40), 0.0f));
            places.push_back(place);
        }
        swing->Release_Ref();
    }
    ~Arms()
    {
        for (HLodClass* arm : objects)
            arm->Release_Ref();
    }
    YY3DAssetManager manager;
    std::vector<HLodClass*> objects;
    std::vector<Matrix3D> places;
};

// FRAMES frames of sync time, `step` on every arm in each; items: one step of one arm.
template <typename Step>
void Run_Frames(benchmark::State& state, Step&& step)
{
    Arms arms;
    uint32_t now = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; ++frame) {
            YY3D::Sync(now += FRAME_TIME);
            for (int i = 0; i < OBJECTS; ++i)
                step(*arms.objects[size_t(i)], arms.places[size_t(i)]);
        }
        sum += arms.objects[0]->Peek_Lod_Model(0, 1)->Get_Transform().Get_Translation().X;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * OBJECTS * FRAMES);
}

void BM_PoseAnimatedHLods(benchmark::State& state)
{
    Run_Frames(state, [](HLodClass& arm, const Matrix3D& place) {
        arm.Set_Transform(place);
        arm.Update_Sub_Object_Transforms();
    });
}
BENCHMARK(BM_PoseAnimatedHLods)->Unit(benchmark::kMillisecond);

void BM_MoveHLods(benchmark::State& state)
{
    Run_Frames(state, [](HLodClass& arm, const Matrix3D& place) { arm.Set_Transform(place); });
}
BENCHMARK(BM_MoveHLods)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.printTimeRatio("BM_PoseAnimatedHLods", "BM_MoveHLods", 20.0);
        const double milliseconds = reporter.realTime("BM_PoseAnimatedHLods");
        if (milliseconds > 0.0)
            std::printf("one pose (move, frame, tree and two boxes): %.0f ns\n",
                        milliseconds * 1e6 / (OBJECTS * FRAMES));
    });
}
