// The fixed-function draws on the CPU fake back end: the user-vertex buffer, skipped draws, what of
// the register files is sent, texture and sampler binding, the constant ring and its fall-back, state
// objects under the target modes and emptied caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/UploadTrace.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/ShaderCompilerFixture.h"

namespace {

constexpr uint32_t POINT_LIST = 1;
constexpr uint32_t TRIANGLE_LIST = 4;
constexpr uint32_t TRIANGLE_FAN = 6;
constexpr uint32_t MAP_DISCARD = 4;
constexpr uint32_t MAP_NO_OVERWRITE = 5;

const YY3DVertexElement POSITION_COLOUR[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                             {0, 12, YY3D_DECLTYPE_COLOUR, 0, YY3D_DECLUSAGE_COLOUR, 0},
                                             {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};

class FixedFunctionDrawTest : public ShaderCompilerTest {
protected:
    void TearDown() override
    {
        if (declaration != nullptr)
            core->Release_Vertex_Declaration(declaration);
        ShaderCompilerTest::TearDown();
    }
    // Started with the fake compiler and a position-and-colour declaration set.
    bool Start_Drawing(bool withPixelShader = true)
    {
        files.Add("shaders\\sm4\\ffp.vs.hlsl", "// vertices\n");
        if (withPixelShader)
            files.Add("shaders\\sm4\\ffp.ps.hlsl", "// pixels\n");
        if (!Start_With_Compiler())
            return false;
        Gpu().constantOffsets = offsets;
        if (core->Create_Vertex_Declaration(POSITION_COLOUR, &declaration) != YY3D_OK)
            return false;
        core->Set_Vertex_Declaration(declaration);
        return true;
    }
    // Draws points of the given total size from zeroed memory.
    void Draw_Points(uint32_t count, uint32_t stride)
    {
        vertices.assign(static_cast<size_t>(count) * stride, 0);
        core->Draw_Primitive_User(POINT_LIST, count, vertices.data(), stride);
    }
    void Draw_Triangle()
    {
        vertices.assign(3 * 16, 0);
        core->Draw_Primitive_User(TRIANGLE_LIST, 1, vertices.data(), 16);
    }
    size_t Count(const char* name) const { return Gpu().Calls_Named(name).size(); }
    FakeGpu::Call Last(const char* name) const { return Gpu().Calls_Named(name).back(); }
    static FakeGpu::Buffer* As_Buffer(const void* resource)
    {
        return static_cast<FakeGpu::Buffer*>(
            static_cast<GpuBuffer*>(const_cast<GpuResource*>(static_cast<const GpuResource*>(resource))));
    }
    // The maps of buffers of the given size so far, most recent last.
    std::vector<FakeGpu::Call> Maps_Of_Size(uint32_t size) const
    {
        std::vector<FakeGpu::Call> maps;
        for (const FakeGpu::Call& call : Gpu().Calls_Named("Map")) {
            if (call.count == size)
                maps.push_back(call);
        }
        return maps;
    }

    Tests::MemoryFileFactoryClass files;
    CoreVertexDeclaration* declaration = nullptr;
    std::vector<uint8_t> vertices;
    bool offsets = false;
};

TEST_F(FixedFunctionDrawTest, UserVerticesShareOneBufferDiscardedOnlyWhenFull)
{
    ASSERT_TRUE(Start_Drawing());
    core->Draw_Primitive_User(TRIANGLE_FAN, 4, vertices.data(), 16);
    vertices.assign(64, 0);
    core->Draw_Primitive_User(TRIANGLE_FAN, 2, vertices.data(), 16);
    EXPECT_EQ(Count("Draw"), 0u) << "fans are not drawn";

    Draw_Points(16384, 16); // exactly 262144 bytes
    ASSERT_EQ(Count("Draw"), 1u);
    EXPECT_EQ(Last("Draw").value, 16384u);
    Draw_Points(52429, 5); // 262145 bytes
    EXPECT_EQ(Count("Draw"), 1u) << "one byte more is dropped";

    // A full buffer: the next draw starts again at 0 with a discard.
    Draw_Points(12500, 16); // 200000 bytes
    EXPECT_EQ(Last("Map").value, static_cast<uint32_t>(MAP_DISCARD));
    Draw_Points(1, 12); // 12 bytes at 200000
    EXPECT_EQ(Last("Map").value, static_cast<uint32_t>(MAP_NO_OVERWRITE));
    EXPECT_EQ(Last("IASetVertexBuffers").value, 200000u);
    Draw_Points(3, 10); // 30 bytes at 200016 (rounded up to 16)
    EXPECT_EQ(Last("IASetVertexBuffers").value, 200016u);
    Draw_Points(6250, 16); // 100000 bytes do not fit behind 200046
    EXPECT_EQ(Last("Map").value, static_cast<uint32_t>(MAP_DISCARD));
    EXPECT_EQ(Last("IASetVertexBuffers").value, 0u) << "written at the start after the discard";
    EXPECT_EQ(Count("Draw"), 5u);
}

TEST_F(FixedFunctionDrawTest, ADrawWithoutInputLayoutOrShaderIsSkipped)
{
    ASSERT_TRUE(Start_Drawing());
    std::vector<CoreVertexShader*> shaders;
    for (int i = 0; i < 17; ++i) {
        const std::string source = "// user shader " + std::to_string(i);
        CoreVertexShader* shader = nullptr;
        ASSERT_EQ(
            core->Create_Vertex_Shader(source.c_str(), static_cast<uint32_t>(source.size()), "user.vs.hlsl", &shader),
            YY3D_OK);
        shaders.push_back(shader);
    }
    for (CoreVertexShader* shader : shaders) {
        core->Set_Vertex_Shader(shader);
        Draw_Triangle();
    }
    EXPECT_EQ(Count("Draw"), 16u) << "the 17th shader with one declaration has no input layout";
    core->Set_Vertex_Shader(nullptr);
    for (CoreVertexShader* shader : shaders)
        core->Release_Vertex_Shader(shader);
}

TEST_F(FixedFunctionDrawTest, WithoutTheFixedFunctionPixelShaderNothingIsDrawn)
{
    ASSERT_TRUE(Start_Drawing(false));
    Draw_Triangle();
    vertices.assign(6, 0);
    core->Draw_Indexed_Primitive(TRIANGLE_LIST, 0, 0, 3, 0, 1);
    EXPECT_EQ(Count("Draw") + Count("DrawIndexed"), 0u);
    files.Add("shaders\\sm4\\ffp.ps.hlsl", "// pixels\n");
    Draw_Triangle();
    EXPECT_EQ(Count("Draw"), 0u) << "a failed pixel shader is not tried again while the device lives";
}

TEST_F(FixedFunctionDrawTest, RegistersAboveTheSentRangesStayOnTheCpu)
{
    ASSERT_TRUE(Start_Drawing());
    const float marks[4][4] = {{95, 95, 95, 95}, {100, 100, 100, 100}, {31, 31, 31, 31}, {32, 32, 32, 32}};
    core->Set_Vertex_Shader_Constant(95, marks[0], 1);
    core->Set_Vertex_Shader_Constant(100, marks[1], 1);
    core->Set_Pixel_Shader_Constant(31, marks[2], 1);
    core->Set_Pixel_Shader_Constant(32, marks[3], 1);
    Draw_Triangle();
    ASSERT_EQ(Count("Draw"), 1u);

    const std::vector<FakeGpu::Call> vertexMaps = Maps_Of_Size(1536);
    const std::vector<FakeGpu::Call> pixelMaps = Maps_Of_Size(512);
    ASSERT_EQ(vertexMaps.size(), 1u);
    ASSERT_EQ(pixelMaps.size(), 1u);
    const std::vector<uint8_t>& vertexBytes = As_Buffer(vertexMaps[0].object)->bytes;
    const std::vector<uint8_t>& pixelBytes = As_Buffer(pixelMaps[0].object)->bytes;
    EXPECT_EQ(std::memcmp(vertexBytes.data() + 95 * 16, marks[0], 16), 0) << "register 95 is the last one sent";
    EXPECT_EQ(std::memcmp(pixelBytes.data() + 31 * 16, marks[2], 16), 0) << "pixel register 31 is sent";
    // The four blocks are bound on both stages at slots 0 to 3 (no offsets on this context).
    EXPECT_EQ(Last("VSSetConstantBuffers").objects.size(), 4u);
    EXPECT_EQ(Last("PSSetConstantBuffers").objects.size(), 4u);

    // Unchanged registers are not sent again; a changed one is.
    Draw_Triangle();
    EXPECT_EQ(Maps_Of_Size(1536).size(), 1u);
    core->Set_Vertex_Shader_Constant(100, marks[0], 1);
    Draw_Triangle();
    EXPECT_EQ(Maps_Of_Size(1536).size(), 2u) << "a set register marks its file dirty";
    EXPECT_EQ(Count("VSSetConstantBuffers"), 1u) << "buffers stay bound";
}

TEST_F(FixedFunctionDrawTest, StagesBindTheirTextureTheWhiteTextureOrNothingWhenRenderedTo)
{
    ASSERT_TRUE(Start_Drawing());
    CoreTexture* target = nullptr;
    ASSERT_EQ(core->Create_Texture(16, 16, 1, 0x1, YY3D_FMT_A8R8G8B8, 0, &target), YY3D_OK);
    CoreTexture* plain = nullptr;
    ASSERT_EQ(core->Create_Texture(16, 16, 1, 0, YY3D_FMT_A8R8G8B8, 0, &plain), YY3D_OK);
    core->Set_Texture(0, target);
    core->Set_Texture(1, plain);
    Draw_Triangle();
    FakeGpu::Call views = Last("PSSetShaderResources");
    ASSERT_EQ(views.objects.size(), 8u);
    EXPECT_EQ(views.objects[0], target->view.Get());
    EXPECT_EQ(views.objects[1], plain->view.Get());
    const void* white = views.objects[2];
    EXPECT_NE(white, nullptr);
    EXPECT_EQ(views.objects[7], white) << "empty stages read the white texture";
    EXPECT_EQ(Count("PSSetSamplers"), 1u);

    CoreSurface* level = nullptr;
    ASSERT_EQ(core->Get_Surface_Level(target, 0, &level), YY3D_OK);
    ASSERT_EQ(core->Set_Render_Target_Surface(level, nullptr), YY3D_OK);
    Draw_Triangle();
    views = Last("PSSetShaderResources");
    EXPECT_EQ(views.objects[0], nullptr) << "a texture is never read while drawn into";
    EXPECT_EQ(views.objects[1], plain->view.Get());

    // Unchanged stages bind nothing; a changed sampler state binds the samplers again.
    const size_t viewBinds = Count("PSSetShaderResources");
    Draw_Triangle();
    EXPECT_EQ(Count("PSSetShaderResources"), viewBinds);
    const size_t samplerBinds = Count("PSSetSamplers");
    core->Set_Sampler_State(3, 5, 2);
    Draw_Triangle();
    EXPECT_EQ(Count("PSSetSamplers"), samplerBinds + 1);

    core->Set_Render_Target_Surface(nullptr, nullptr);
    core->Set_Texture(0, nullptr);
    core->Set_Texture(1, nullptr);
    core->Release_Surface(level);
    core->Release_Texture(target);
    core->Release_Texture(plain);
}

TEST_F(FixedFunctionDrawTest, AfterANewDeviceOnlyItsOwnObjectsAreBound)
{
    ASSERT_TRUE(Start_Drawing());
    CoreTexture* texture = nullptr;
    ASSERT_EQ(core->Create_Texture(4, 4, 1, 0, YY3D_FMT_A8R8G8B8, 0, &texture), YY3D_OK);
    core->Set_Texture(0, texture);
    Draw_Triangle();
    ASSERT_EQ(Gpu().createdLayouts.size(), 1u);

    // A lost device is made again; the engine sets its state again.
    auto renew = [&]() {
        Output().presentResult = DXGI_ERROR_DEVICE_REMOVED;
        EXPECT_EQ(core->Present(), YY3D_ERR_DEVICELOST);
        Output().presentResult = S_OK;
        ASSERT_EQ(core->Reset_Device(), YY3D_OK);
        Gpu().compilerWorks = true;
        core->Set_Texture(0, texture);
    };
    ASSERT_NO_FATAL_FAILURE(renew());
    Draw_Triangle();
    ASSERT_EQ(Count("Draw"), 1u);
    EXPECT_EQ(Gpu().createdLayouts.size(), 1u);
    ASSERT_EQ(declaration->layoutCount, 1u) << "the layout of the earlier device is dropped";
    EXPECT_EQ(declaration->layouts[0]->Get_Device_Generation(), core->Get_Device_Generation());
    EXPECT_EQ(texture->deviceGeneration, core->Get_Device_Generation()) << "the texture was made again";
    EXPECT_EQ(Last("PSSetShaderResources").objects[0], texture->view.Get());

    // A texture that cannot be made again reads as white.
    ASSERT_NO_FATAL_FAILURE(renew());
    Gpu().failTextureCreation = Gpu().textureCreations + 1; // the white texture first, then the revival
    Draw_Triangle();
    ASSERT_EQ(Count("Draw"), 1u);
    const FakeGpu::Call views = Last("PSSetShaderResources");
    EXPECT_NE(views.objects[0], nullptr);
    EXPECT_EQ(views.objects[0], views.objects[7]) << "the white texture";
    core->Set_Texture(0, nullptr);
    core->Release_Texture(texture);
}

TEST_F(FixedFunctionDrawTest, TheRingWrapsWithADiscardAndFailingFallsBackToThePlainPath)
{
    offsets = true;
    ASSERT_TRUE(Start_Drawing());
    const float value[4] = {1, 2, 3, 4};
    core->Set_Vertex_Shader_Constant(0, value, 1);
    Draw_Triangle();
    ASSERT_TRUE(core->Is_Offset_Path_On());
    FakeGpu::Call ring = Last("VSSetConstantBuffers1");
    ASSERT_EQ(ring.numbers.size(), 3u);
    // Fixed-function block at 0 (1488 → 1536 bytes), vertex registers behind it, pixel registers after.
    EXPECT_EQ(ring.numbers, (std::vector<uint32_t>{0, 96, 192}));
    EXPECT_EQ(Last("VSSetConstantBuffers").objects.size(), 1u) << "slot 0 only beside the ring";

    // Each draw writes 1536 bytes of registers behind the first 3584; after 2727 more, 2048 bytes are
    // left, fewer than the 3584 a draw may need.
    for (int i = 0; i < 2727; ++i) {
        core->Set_Vertex_Shader_Constant(0, value, 1);
        Draw_Triangle();
    }
    uint64_t ringDiscards = 0;
    core->Get_Constant_Discards(&ringDiscards, nullptr);
    EXPECT_EQ(ringDiscards, 0u);
    core->Set_Vertex_Shader_Constant(0, value, 1);
    Draw_Triangle();
    core->Get_Constant_Discards(&ringDiscards, nullptr);
    EXPECT_EQ(ringDiscards, 1u);
    const std::vector<FakeGpu::Call> ringMaps = Maps_Of_Size(0x400000);
    EXPECT_EQ(ringMaps[ringMaps.size() - 4].value, static_cast<uint32_t>(MAP_DISCARD)) << "the wrap";
    EXPECT_EQ(Last("VSSetConstantBuffers1").numbers, (std::vector<uint32_t>{0, 96, 192})) << "all three again from 0";
    EXPECT_EQ(Count("Draw"), 2729u);

    // A ring that cannot be mapped is given up; the draw goes on through the plain buffers.
    Gpu().failMapByteWidth = 0x400000;
    core->Set_Pixel_Shader_Constant(0, value, 1);
    Draw_Triangle();
    EXPECT_FALSE(core->Is_Offset_Path_On());
    EXPECT_EQ(Count("Draw"), 2730u);
    EXPECT_EQ(Last("VSSetConstantBuffers").objects.size(), 4u);
    EXPECT_EQ(Maps_Of_Size(512).size(), 1u);
    EXPECT_EQ(Maps_Of_Size(1536).size(), 1u);
}

TEST_F(FixedFunctionDrawTest, StateObjectsFollowTheTargetModeAndAnEmptiedCacheBindsAgain)
{
    effects.flags |= EFFECT_HDR; // scene format 26 with its scene-alpha target
    ASSERT_TRUE(Start_Drawing());
    ASSERT_EQ(core->Get_Scene_Format(), 26u);
    core->Set_Render_State(27, 1);
    core->Set_Render_State(19, 7); // destination alpha
    core->Set_Render_State(20, 6); // inverse source alpha
    Draw_Triangle();
    ASSERT_FALSE(Gpu().createdBlends.empty());
    const GPU_RENDER_TARGET_BLEND_DESC& blend = Gpu().createdBlends.back().RenderTarget[0];
    EXPECT_EQ(blend.SrcBlend, 5u) << "destination alpha is read as source alpha";
    EXPECT_EQ(blend.DestBlend, 6u);
    std::vector<FakeGpu::Call> slot15;
    for (const FakeGpu::Call& call : Gpu().Calls_Named("PSSetShaderResources")) {
        if (call.value == 15)
            slot15.push_back(call);
    }
    ASSERT_EQ(slot15.size(), 2u) << "the scene-alpha target is read at slot 15 for the draw only";
    EXPECT_NE(slot15[0].objects[0], nullptr);
    EXPECT_EQ(slot15[1].objects[0], nullptr);

    // Writing alpha only draws into the scene-alpha target with red writes; the scene is bound after.
    core->Set_Render_State(27, 0);
    core->Set_Render_State(168, 8);
    const size_t targetBinds = Count("OMSetRenderTargets");
    Draw_Triangle();
    EXPECT_EQ(Gpu().createdBlends.back().RenderTarget[0].RenderTargetWriteMask, 1u);
    EXPECT_EQ(Count("OMSetRenderTargets"), targetBinds + 2) << "bound for the draw and undone after it";
    core->Set_Render_State(168, 15);

    // 128 distinct blend keys fill the cache; the 129th empties it and its object is bound.
    for (uint32_t key = 0; key < 129; ++key) {
        core->Set_Render_State(171, 100 + key); // blend operation: part of the key
        const size_t binds = Count("OMSetBlendState");
        Draw_Triangle();
        EXPECT_EQ(Count("OMSetBlendState"), binds + 1) << key;
    }
}

// A target switch or a release of the frame targets while a draw's scene-alpha binding is in place
// (the effect passes' per-draw hooks run there; the draw trace's line stands in for one) undoes that
// binding at once, before any new target is bound.
TEST_F(FixedFunctionDrawTest, LeavingTheTargetUndoesTheSceneAlphaBindingFirst)
{
    effects.flags |= EFFECT_HDR;
    ASSERT_TRUE(Start_Drawing());
    CoreTexture* texture = nullptr;
    ASSERT_EQ(core->Create_Texture(64, 64, 1, 1, YY3D_FMT_A8R8G8B8, 0, &texture), YY3D_OK);
    CoreSurface* surface = nullptr;
    ASSERT_EQ(core->Get_Surface_Level(texture, 0, &surface), YY3D_OK);

    struct Case {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"Set_Render_Target_Surface", [&] { EXPECT_EQ(core->Set_Render_Target_Surface(surface, nullptr), YY3D_OK); }},
        {"Reset_Device", [&] { EXPECT_EQ(core->Reset_Device(), YY3D_OK); }},
    };
    UploadTrace::Enable(true, -1);
    for (const Case& c : cases) {
        ASSERT_EQ(core->Set_Render_Target(nullptr), YY3D_OK) << c.name;
        core->Set_Render_State(27, 1);
        core->Set_Render_State(19, 7); // destination alpha: the scene-alpha target is read at slot 15
        size_t mark = SIZE_MAX;
        UploadTrace::Begin_Frame(
            [&](const char* line) {
                if (std::strncmp(line, "UPLOADS 1 D ", 12) != 0 || mark != SIZE_MAX)
                    return; // the draw's line
                mark = Gpu().calls.size();
                c.leave();
            },
            1, true);
        Draw_Triangle();
        UploadTrace::End_Frame();
        ASSERT_NE(mark, SIZE_MAX) << c.name;

        const std::vector<FakeGpu::Call>& calls = Gpu().calls;
        size_t undone = SIZE_MAX;
        size_t bound = SIZE_MAX;
        for (size_t i = mark; i < calls.size(); ++i) {
            if (undone == SIZE_MAX && calls[i].name == "PSSetShaderResources" && calls[i].value == 15 &&
                calls[i].objects.size() == 1 && calls[i].objects[0] == nullptr) {
                undone = i;
            }
            if (bound == SIZE_MAX && calls[i].name == "OMSetRenderTargets")
                bound = i;
        }
        ASSERT_NE(undone, SIZE_MAX) << c.name;
        EXPECT_LT(undone, bound) << c.name << ": slot 15 is emptied before the targets change";
        const auto slot15 = [](const FakeGpu::Call& call) {
            return call.name == "PSSetShaderResources" && call.value == 15;
        };
        EXPECT_EQ(std::count_if(calls.begin() + static_cast<std::ptrdiff_t>(undone) + 1, calls.end(), slot15), 0)
            << c.name << ": and only once";
    }
    UploadTrace::Enable(false, -1);
    core->Release_Surface(surface);
    core->Release_Texture(texture);
}

} // namespace
