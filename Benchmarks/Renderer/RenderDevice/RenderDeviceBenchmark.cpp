// 10,000 draws with four changed states each (world transform, shader word, one render state and
// the stage-0 texture) into a recording render core: through the device layer's dirty state and
// caches, against a baseline in the same run that sends the whole state record before every draw.
// The cached path is meant to be at least 4 times faster.

#include <benchmark/benchmark.h>

#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Support/RecordingBackend.h"

namespace {

constexpr int DRAW_COUNT = 10000;

// A bound device layer with static buffers and two engine textures to alternate.
struct Scene {
    Scene()
    {
        RenderDevice::Set_Render_Backend(&backend);
        vertices = new DeviceVertexBufferClass(DYNAMIC_FVF_TYPE, 1000, 0);
        indices = new DeviceIndexBufferClass(3000, 0);
        for (int i = 0; i < 2; ++i) {
            textures[i] = new TextureBaseClass();
            textures[i]->Set_Device_Texture(reinterpret_cast<CoreTexture*>(&cores[i]));
        }
        RenderDevice::Set_Vertex_Buffer(vertices);
        RenderDevice::Set_Index_Buffer(indices, 0);
        backend.calls.reserve(4096);
    }
    ~Scene()
    {
        RenderDevice::Set_Render_Backend(nullptr);
        vertices->Release_Ref();
        indices->Release_Ref();
        for (TextureBaseClass* texture : textures)
            texture->Release_Ref();
    }

    RecordingBackend backend;
    VertexBufferClass* vertices;
    IndexBufferClass* indices;
    TextureBaseClass* textures[2];
    int cores[2] = {};
};

Matrix3D World_For(int draw)
{
    Matrix3D world;
    world.Row[0].W = static_cast<float>(draw);
    return world;
}

void BM_CachedDraws(benchmark::State& benchmarkState)
{
    Scene scene;
    const ShaderClass shaders[2] = {ShaderClass(ShaderClass::OPAQUE_DEFAULT),
                                    ShaderClass(ShaderClass::OPAQUE_DEFAULT | ShaderClass::ALPHA_TEST)};
    for (auto _ : benchmarkState) {
        for (int draw = 0; draw < DRAW_COUNT; ++draw) {
            RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, World_For(draw));
            RenderDevice::Set_Shader(shaders[draw & 1]);
            RenderDevice::Set_Render_State(7, static_cast<uint32_t>(draw & 1));
            RenderDevice::Set_Engine_Texture(0, scene.textures[draw & 1]);
            RenderDevice::Draw_Triangles(0, 100, 0, 300);
            scene.backend.calls.clear();
            scene.backend.transformsSent.clear();
        }
    }
    benchmarkState.SetItemsProcessed(benchmarkState.iterations() * DRAW_COUNT);
}
BENCHMARK(BM_CachedDraws)->Unit(benchmark::kMillisecond);

// Baseline: no record and no caches; every draw sends every render state, stage and sampler state,
// texture, light, the transforms and the buffers.
void BM_WholeRecordBaseline(benchmark::State& benchmarkState)
{
    Scene scene;
    RenderBackend& core = scene.backend;
    CoreBuffer* vertexBuffer = static_cast<DeviceVertexBufferClass*>(scene.vertices)->Get_Core_Buffer();
    CoreBuffer* indexBuffer = static_cast<DeviceIndexBufferClass*>(scene.indices)->Get_Core_Buffer();
    const YY3DLight light = {};
    const YY3DMaterial material = {};
    uint32_t renderStates[256] = {};
    const Matrix4x4 view;
    for (auto _ : benchmarkState) {
        for (int draw = 0; draw < DRAW_COUNT; ++draw) {
            renderStates[7] = static_cast<uint32_t>(draw & 1);
            for (uint32_t state = 0; state < 256; ++state)
                core.Set_Render_State(state, renderStates[state]);
            for (uint32_t stage = 0; stage < 8; ++stage) {
                for (uint32_t state = 0; state < 33; ++state)
                    core.Set_Texture_Stage_State(stage, state, 0);
                for (uint32_t state = 0; state < 16; ++state)
                    core.Set_Sampler_State(stage, state, 0);
                core.Set_Texture(stage, stage == 0 ? scene.textures[draw & 1]->Peek_Device_Texture() : nullptr);
            }
            core.Set_Material(&material);
            for (uint32_t index = 0; index < 4; ++index)
                core.Set_Light(index, &light);
            core.Set_Transform(RenderDevice::TRANSFORM_WORLD,
                               Matrix4x4(World_For(draw).Row[0], World_For(draw).Row[1], World_For(draw).Row[2],
                                         Vector4(0.0f, 0.0f, 0.0f, 1.0f))
                                   .Transpose());
            core.Set_Transform(RenderDevice::TRANSFORM_VIEW, view);
            core.Set_Vertex_Buffer(0, vertexBuffer, 0, 44);
            core.Set_Vertex_Buffer(1, nullptr, 0, 0);
            core.Set_Index_Buffer(indexBuffer);
            core.Draw_Indexed_Primitive(4, 0, 0, 300, 0, 100);
            scene.backend.calls.clear();
            scene.backend.transformsSent.clear();
        }
    }
    benchmarkState.SetItemsProcessed(benchmarkState.iterations() * DRAW_COUNT);
}
BENCHMARK(BM_WholeRecordBaseline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
