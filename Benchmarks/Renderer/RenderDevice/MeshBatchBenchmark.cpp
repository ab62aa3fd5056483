// 5,000 meshes of 50 box models (five shaders, ten models each) queued and flushed through the mesh
// batcher into a recording render core, against a baseline in the same run that draws the same
// meshes one by one in the same order, each with its full state (its own buffers, textures,
// material, shader and transform sent after the device layer forgot what was bound). The batched
// flush is meant to send at most a tenth of the state calls and take at most half the time; the
// file's own main prints both ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "Benchmarks/Support/RatioReporter.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

// Clone i is made from model i % 50, so every model gets 5000 / 50 = 100 clones. The baseline uses
// the same remainder to find a mesh's shader and buffers, so both places must change together.
constexpr int MODELS = 50;
constexpr int MESHES = 5000;
constexpr int SHADERS = 5;

// Render-core calls that are not draws or instancing brackets.
size_t State_Calls(const RecordingBackend& core)
{
    // Counts whatever the core has recorded since the last Clear_Calls, so a caller that wants the
    // figure for one pass has to clear after each pass.
    size_t count = 0;
    for (const RecordedCall& call : core.calls)
        if (call.slot != 46 && call.slot != 135 && call.slot != 136)
            ++count;
    return count;
}

// The scene both benchmarks draw, built outside the timed loop. It owns one reference to every
// mesh and buffer, and it keeps its recording core installed as the render backend for its whole
// life, so two scenes must not be alive at once.
struct Meshes {
    Meshes()
    {
        // The core is installed before any mesh or device buffer is made; the destructor removes
        // it only after they have been released.
        RenderDevice::Set_Render_Backend(&core);
        DeviceLayerHooks hooks;
        Install_Mesh_Renderer_Hooks(hooks);
        batcher = Peek_Mesh_Renderer_Instance();
        batcher->Init_Skin_Container_List();
        batcher->Set_Camera(&camera);
        MeshDef def;
        def.Header.Name = "Box";
        def.Shape = Box_Shape(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
        ModelFileBuilder builder;
        builder.Chunk(Mesh_Chunk(def));
        // The box is serialised once and every model is loaded from these same bytes, so the
        // models differ in their shader but not in their geometry.
        const std::string bytes = builder.Bytes();
        for (int m = 0; m < MODELS; ++m) {
            // A new file and reader for each model start again at the first byte. Next_Chunk then
            // steps into the mesh chunk, which must be open before Load_Y3D reads from it.
            Tests::MemoryFileClass file(bytes, "box.y3d");
            file.Open(FileClass::READ);
            ChunkReaderClass reader(&file);
            reader.Next_Chunk();
            auto* mesh = new MeshClass;
            mesh->Load_Y3D(reader);
            // Model 7 puts 7 % 5 = 2 into the detail colour bits, as do models 2, 12 and so on.
            // The shader is set before Register_Mesh_Type so that the batcher registers the model
            // with its final shader.
            const ShaderClass shader(ShaderClass::OPAQUE_DEFAULT |
                                     (uint32_t(m % SHADERS) << ShaderClass::DETAIL_COLOR_SHIFT));
            mesh->Peek_Model()->Peek_Current_Description()->Set_Single_Shader(shader, 0);
            batcher->Register_Mesh_Type(mesh->Peek_Model());
            prototypes.push_back(mesh);
            shaders.push_back(shader);
            // The unbatched form: the model's own buffers.
            ownVertices.push_back(new DeviceVertexBufferClass(0x252, 8, 0));
            // 36 indices are the 12 triangles of a box, and the vertex buffer has its 8 corners;
            // the baseline's draw call uses the same numbers. No vertex or index data is written,
            // since only the calls and their cost are measured.
            ownIndices.push_back(new DeviceIndexBufferClass(36, 0));
        }
        // Neighbouring clones come from different models, so meshes arrive at the batcher unsorted
        // by model or shader. They stand on a grid 70 wide with unit spacing: clone 75 is at x =
        // 5, y = 1.
        for (int i = 0; i < MESHES; ++i) {
            auto* mesh = static_cast<MeshClass*>(prototypes[size_t(i % MODELS)]->Clone());
            Matrix3D place;
            place.Set_Translation(Vector3(float(i % 70), float(i / 70), 0.0f));
            mesh->Set_Transform(place);
            meshes.push_back(mesh);
        }
        // Reserved before timing starts, so that less of the measured time goes into growing the
        // call list.
        core.calls.reserve(65536);
    }
    // The meshes and buffers go first, while the batcher and the core are still in place. The
    // batcher outlives this object, so its pointer to the camera member is cleared before that
    // member is destroyed.
    ~Meshes()
    {
        for (MeshClass* mesh : meshes)
            mesh->Release_Ref();
        for (MeshClass* mesh : prototypes)
            mesh->Release_Ref();
        for (VertexBufferClass* buffer : ownVertices)
            buffer->Release_Ref();
        for (IndexBufferClass* buffer : ownIndices)
            buffer->Release_Ref();
        batcher->Set_Camera(nullptr);
        batcher->Shutdown();
        RenderDevice::Set_Render_Backend(nullptr);
    }
    void Clear_Calls()
    {
        core.calls.clear();
        core.transformsSent.clear();
    }

    // Declared first and therefore destroyed last, after the asset manager and the camera.
    RecordingBackend core;
    YY3DAssetManager manager;
    CameraClass camera;
    // Borrowed from the renderer module: shut down by the destructor, but not released or deleted
    // here.
    MeshRendererClass* batcher = nullptr;
    // Entry m of prototypes, shaders, ownVertices and ownIndices belongs to model m; meshes is
    // indexed by clone instead.
    std::vector<MeshClass*> prototypes;
    std::vector<ShaderClass> shaders;
    std::vector<MeshClass*> meshes;
    std::vector<VertexBufferClass*> ownVertices;
    std::vector<IndexBufferClass*> ownIndices;
};

void BM_BatchedFlush(benchmark::State& state)
{
    Meshes scene;
    size_t calls = 0;
    for (auto _ : state) {
        // Every pass starts with nothing remembered as bound. Otherwise later passes could skip
        // states left over from the one before and the count would depend on the pass.
        RenderDevice::Invalidate_Cached_State();
        // Only the prototypes' models were registered, so this relies on a clone's model carrying
        // the polygon renderers from that registration. A mesh is queued once for each of its
        // renderers.
        for (MeshClass* mesh : scene.meshes)
            for (MultiListIterator<PolygonRendererClass> it(mesh->Peek_Model()->Get_Polygon_Renderers()); !it.Is_Done();
                 it.Next())
                scene.batcher->Add_Visible_Mesh(it.Peek_Obj(), mesh);
        scene.batcher->Flush();
        // Sends whatever the flush left pending, so that it is counted in this pass.
        RenderDevice::Apply_Dirty_State();
        calls = State_Calls(scene.core);
        scene.Clear_Calls();
    }
    // A plain counter, not a rate: it holds the calls of the last pass, not a sum over passes or a
    // figure per second.
    state.counters["state_calls"] = double(calls);
    state.SetItemsProcessed(state.iterations() * MESHES);
}
BENCHMARK(BM_BatchedFlush)->Unit(benchmark::kMillisecond);

void BM_OneByOneBaseline(benchmark::State& state)
{
    Meshes scene;
    size_t calls = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < scene.meshes.size(); ++i) {
            const size_t model = i % MODELS;
            MeshClass* mesh = scene.meshes[i];
            // The reset is inside the mesh loop, unlike in the batched run, where it happens once
            // a pass. This is what makes each mesh pay for its full state, including the empty
            // textures and material set below.
            RenderDevice::Invalidate_Cached_State();
            ShaderClass::Invalidate();
            RenderDevice::Set_Vertex_Buffer(scene.ownVertices[model], 0);
            RenderDevice::Set_Index_Buffer(scene.ownIndices[model], 0);
            RenderDevice::Set_Engine_Texture(0, nullptr);
            RenderDevice::Set_Engine_Texture(1, nullptr);
            RenderDevice::Set_Material(nullptr);
            RenderDevice::Set_Shader(scene.shaders[model]);
            RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, mesh->Get_Transform());
            RenderDevice::Draw_Triangles(0, 12, 0, 8);
        }
        calls = State_Calls(scene.core);
        scene.Clear_Calls();
    }
    state.counters["state_calls"] = double(calls);
    state.SetItemsProcessed(state.iterations() * MESHES);
}
BENCHMARK(BM_OneByOneBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.printTimeRatio("BM_BatchedFlush", "BM_OneByOneBaseline", 0.5);
        const double batched = reporter.rate("BM_BatchedFlush", "state_calls");
        const double baseline = reporter.rate("BM_OneByOneBaseline", "state_calls");
        // Without a baseline count there is nothing to divide by, so the line is left out. As an
        // example, 3,000 calls against 40,000 give 0.075 and print "met".
        if (baseline > 0.0) {
            const double ratio = batched / baseline;
            std::printf(
                "BM_BatchedFlush against BM_OneByOneBaseline: state calls %.0f / %.0f = %.3f x (goal: at most 0.10 x) %s\n",
                batched, baseline, ratio, ratio <= 0.10 ? "met" : "NOT MET");
        }
    });
}
