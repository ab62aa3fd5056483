// Stencil shadow volumes on the recording render back end.
// - Neighbours of a 5,000-polygon mesh (a 50 x 50 grid of the model writer): the corner index
//   (weld, normals and neighbours of a fresh mesh record each time) against the pairwise search of
//   every ordered polygon pair. Both records are compared entry by entry before the runs (the
//   benchmark stops when they differ). Goal: the index at most 0.1 x the pairwise time.
// - One frame of 500 still towers (volumes in buffer slots, only visibility-tested) against one of
//   500 turning towers (rebuilt in memory and copied into the dynamic buffers every frame); the
//   ratio is printed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowGeometry.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DVolumetricShadow.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Tests/GameEngineDevice/Y3DDevice/ShadowVolumeFixtures.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

// Two measurements share this program: the neighbour search on one mesh, and whole shadow frames
// over a field of towers. main first calls recordsAgree, which also loads the shared grid outside
// the timed loops and ends the program with code 1 on failure. Both frame benchmarks go through
// runFrames: it sets up a TowerField, draws one untimed frame, times the rest and then takes the
// field down in a fixed order. A field installs process-wide pointers to its own members, so only
// one may be alive at a time.
constexpr int SHADOWS = 500;

// Writes the grid as a model file in memory and reads it back through the chunk loader. The caller
// receives the reference made by new; a failed load drops it and returns null.
MeshModelClass* gridModel()
{
    MeshDef def;
    def.Header.Name = "Grid";
    def.Shape = Grid_Shape(50, 50, 2.0f);
    ModelFileBuilder builder;
    builder.Chunk(Mesh_Chunk(def));
    Tests::MemoryFileClass file(builder.Bytes(), "grid.y3d");
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    auto* model = new MeshModelClass;
    if (!reader.Next_Chunk() || model->Load_Y3D(reader, nullptr) != MeshModelClass::LOAD_OK) {
        model->Release_Ref();
        return nullptr;
    }
    return model;
}

// The static is set on the first call and keeps its reference for the rest of the run. A failed
// load is kept too, so later calls return null without another try.
MeshModelClass* sharedGrid()
{
    static MeshModelClass* model = gridModel();
    return model;
}

void BM_NeighboursByCornerIndex(benchmark::State& state)
{
    int64_t entries = 0;
    for (auto _ : state) {
        Y3DShadowGeometryMesh mesh;
        mesh.build(sharedGrid(), -1, nullptr);
        mesh.buildPolygonNeighbors();
        entries += static_cast<int64_t>(mesh.getNeighbors().size());
        benchmark::DoNotOptimize(mesh.getNeighbors().data());
    }
    state.counters["polygons"] = static_cast<double>(entries) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NeighboursByCornerIndex)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_NeighboursPairwise(benchmark::State& state)
{
    // build() stays outside the loop, so only the search is timed here, while the corner index
    // benchmark pays for build() in each pass.
    Y3DShadowGeometryMesh mesh;
    mesh.build(sharedGrid(), -1, nullptr);
    for (auto _ : state) {
        std::vector<PolygonNeighbor> records = mesh.pairwiseNeighbors();
        benchmark::DoNotOptimize(records.data());
    }
}
// The fixed iterations and the repetitions become part of the reported name
// (/iterations:2/repeats:3), by which main looks up the time. Change them together.
BENCHMARK(BM_NeighboursPairwise)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// 500 towers (2 x 2 x 8) in a 25 x 20 grid under one camera, on the recording core.
struct TowerField {
    // The back end and the global data are declared first, so they are destroyed last, after the
    // manager that works with them. The camera and the towers are counted references with no
    // destructor here to drop them; runFrames releases them.
    RecordingBackend backend;
    GlobalData global;
    std::unique_ptr<Y3DShadowManager> shadows;
    YY3DAssetManager assets;
    CameraClass* camera = new CameraClass();
    std::vector<RenderObjClass*> towers;
    float angle = 0.0f;

    TowerField()
    {
        // Both process-wide pointers are set before the manager is created and acquires its
        // resources.
        RenderDevice::Set_Render_Backend(&backend);
        TheWritableGlobalData = &global;
        global.useShadowVolumes = true;
        global.currentTerrainLighting[0].lightPos = {0.4f, 0.3f, -1.0f};
        shadows = std::make_unique<Y3DShadowManager>();
        shadows->reAcquireResources();
        {
            Tests::MemoryFileFactoryClass files;
            files.Add("tower.y3d", Tests::shadowTowerFile());
            assets.Load_3D_Assets("tower.y3d");
        }
        camera->Set_View_Plane(Vector2(-0.6f, -0.6f), Vector2(0.6f, 0.6f));
        camera->Set_Clip_Planes(1.0f, 3000.0f);
        Matrix3D eye;
        eye.Set_Translation(Vector3(250.0f, 200.0f, 600.0f));
        camera->Set_Transform(eye);
        ShadowTypeInfo info;
        info.type = SHADOW_VOLUME;
        for (int i = 0; i < SHADOWS; ++i) {
            RenderObjClass* object = assets.Create_Render_Obj("Tower");
            if (object == nullptr)
                continue;
            place(*object, i, 0.0f);
            shadows->addShadow(object, &info, nullptr);
            towers.push_back(object);
        }
    }
    // Builds the whole matrix from the slot and the absolute turn, so no rounding error piles up
    // over the frames. Slots run 25 to a row, 20 units apart: index 37 gives x = 12 * 20 = 240 and
    // y = 1 * 20 = 20, and the last, 499, gives (480, 380).
    static void place(RenderObjClass& object, int index, float turn)
    {
        Matrix3D at;
        at.Set_Translation(
            Vector3(20.0f * static_cast<float>(index % 25), 20.0f * static_cast<float>(index / 25), 0.0f));
        at.Rotate_Z(turn);
        object.Set_Transform(at);
    }
    void frame(bool turning)
    {
        if (turning) {
            angle += 0.01f;
            for (size_t i = 0; i < towers.size(); ++i)
                place(*towers[i], static_cast<int>(i), angle);
        }
        // Drops the calls recorded by the previous frame, so the record does not grow with the
        // number of iterations.
        backend.Clear_Calls();
        shadows->getVolumetricShadowManager()->drawFrame(*camera);
    }
};

void runFrames(benchmark::State& state, bool turning)
{
    TowerField field;
    // One frame before the clock starts keeps the first building of the volumes out of the timing.
    field.frame(turning);
    for (auto _ : state)
        field.frame(turning);
    state.counters["drawn"] = field.shadows->getVolumetricShadowManager()->getDrawnVolumes();
    Y3DVolumetricShadowManager* manager = field.shadows->getVolumetricShadowManager();
    // The loop ends only because release() takes the shadow off the manager's list. It runs while
    // the manager still exists; the manager goes next, and only then the towers that the shadows
    // were made for.
    while (Y3DVolumetricShadow* shadow = manager->getFirstShadow())
        shadow->release();
    field.shadows.reset();
    for (RenderObjClass* tower : field.towers)
        tower->Release_Ref();
    field.camera->Release_Ref();
    field.assets.Free_Assets();
    // The pointers are cleared before field goes out of scope, as they point at its members.
    RenderDevice::Set_Render_Backend(nullptr);
    TheWritableGlobalData = nullptr;
}

void BM_FrameOfStillShadows(benchmark::State& state)
{
    runFrames(state, false);
}
BENCHMARK(BM_FrameOfStillShadows)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FrameOfTurningShadows(benchmark::State& state)
{
    runFrames(state, true);
}
BENCHMARK(BM_FrameOfTurningShadows)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

bool recordsAgree()
{
    MeshModelClass* model = sharedGrid();
    if (model == nullptr)
        return false;
    Y3DShadowGeometryMesh mesh;
    if (!mesh.build(model, -1, nullptr))
        return false;
    const std::vector<PolygonNeighbor> pairwise = mesh.pairwiseNeighbors();
    mesh.buildPolygonNeighbors();
    if (pairwise.size() != mesh.getNeighbors().size())
        return false;
    for (size_t p = 0; p < pairwise.size(); ++p)
        if (!(pairwise[p].entries == mesh.getNeighbors()[p].entries))
            return false;
    std::printf("neighbours: %zu polygons, every entry equal to the pairwise search\n", pairwise.size());
    // The exact count (50 x 50 cells of two triangles) keeps two empty or short records from
    // passing as agreement.
    return pairwise.size() == 5000;
}

} // namespace

int main(int argc, char** argv)
{
    if (!recordsAgree()) {
        std::fprintf(stderr, "the corner index and the pairwise search disagree\n");
        return 1;
    }
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.printTimeRatio("BM_NeighboursByCornerIndex/repeats:3", "BM_NeighboursPairwise/iterations:2/repeats:3",
                                0.1);
        const double still = reporter.realTime("BM_FrameOfStillShadows/repeats:3");
        const double turning = reporter.realTime("BM_FrameOfTurningShadows/repeats:3");
        // The test guards the division. Times of 2 ms still and 30 ms turning would print 15.00 x;
        // no goal is attached to this ratio.
        if (still > 0.0)
            std::printf("a frame of %d turning shadows against %d still ones: time %.2f x\n", SHADOWS, SHADOWS,
                        turning / still);
    });
}
