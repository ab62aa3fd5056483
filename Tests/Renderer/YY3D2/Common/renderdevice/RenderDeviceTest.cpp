// The device layer's caches, dirty-state application, draws and error lines on a recording render
// core.

#include <cstring>

#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/FrameStatistics.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/DeviceLayerFixture.h"

namespace {

// Sets state through the static RenderDevice and checks what arrives at the recording core,
// `backend`. Render states go out as they are set, while the world transform, lights and buffer
// bindings wait for Apply_Dirty_State or a draw. Tests therefore often apply once, clear the
// record and then look at what the next step sends. The statistics tests build on the same fixture
// and read their figures after the frame has been ended. Effect settings, the reset hook and the
// instancing switch are static, so the tests that change them put them back.
constexpr uint32_t VERTEX_SIZE = 44;

class RenderDeviceTest : public DeviceLayerTest {
protected:
    // Binds a static vertex and index buffer and applies, so a test starts from a clean record.
    void Bind_Static_Buffers()
    {
        // The fixture keeps the creation reference to both buffers until TearDown, apart from
        // whatever the device layer holds while they are bound.
        vertices = new DeviceVertexBufferClass(DYNAMIC_FVF_TYPE, 100, 0);
        indices = new DeviceIndexBufferClass(300, 0);
        RenderDevice::Set_Vertex_Buffer(vertices);
        RenderDevice::Set_Index_Buffer(indices, 0);
        // Applying before the record is cleared uses up the pending bindings, so that they do not
        // turn up among the calls of the test itself.
        RenderDevice::Apply_Dirty_State();
        backend.Clear_Calls();
    }

    void TearDown() override
    {
        // The pointers stay null in tests that did not call Bind_Static_Buffers.
        if (vertices != nullptr)
            vertices->Release_Ref();
        if (indices != nullptr)
            indices->Release_Ref();
        // The base goes last, so the buffers are released while the device layer is still set up.
        DeviceLayerTest::TearDown();
    }

    VertexBufferClass* vertices = nullptr;
    IndexBufferClass* indices = nullptr;
};

TEST_F(RenderDeviceTest, ARenderStateIsSentOnlyWhenItChangesAndAgainAfterInvalidation)
{
    RenderDevice::Set_Render_State(7, 1);
    RenderDevice::Set_Render_State(7, 1);
    EXPECT_EQ(backend.Count(33), 1u);
    // Forgetting the cached values means that the next set cannot be filtered out, even though the
    // value is the same.
    RenderDevice::Invalidate_Cached_State();
    RenderDevice::Set_Render_State(7, 1);
    EXPECT_EQ(backend.Count(33), 2u);
    // The counter follows what was sent: three sets were asked for and two went out.
    EXPECT_EQ(RenderDevice::Get_Counters().renderStates, 2u);
}

TEST_F(RenderDeviceTest, TwoDrawsWithoutAChangeSendOnlyTheDraws)
{
    Bind_Static_Buffers();
    RenderDevice::Set_Shader(ShaderClass(ShaderClass::OPAQUE_DEFAULT));
    RenderDevice::Set_World_Identity();
    // The first draw sends the pending shader and world state, which leaves nothing but draws for
    // the two that follow.
    RenderDevice::Draw_Triangles(0, 10, 0, 30);
    backend.Clear_Calls();
    RenderDevice::Draw_Triangles(0, 10, 0, 30);
    // A different start index is an argument of the draw and does not call for a new index buffer
    // binding.
    RenderDevice::Draw_Triangles(30, 10, 0, 30);
    ASSERT_EQ(backend.calls.size(), 2u);
    EXPECT_EQ(backend.calls[0].slot, 46u);
    EXPECT_EQ(backend.calls[1].args[4], 30u);
}

TEST_F(RenderDeviceTest, ADrawOfNoVerticesOnADynamicRangeUsesTheRangesCount)
{
    {
        // Takes seven vertices and gives them up at the end of the scope, so the next range starts
        // at vertex 7 of the dynamic buffer. With a range at 0 a missing base vertex would go
        // unnoticed.
        DynamicVBAccessClass earlier(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 7);
    }
    DynamicVBAccessClass vertexRange(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 12);
    DynamicIBAccessClass indexRange(BUFFER_TYPE_DYNAMIC_DEVICE, 6);
    RenderDevice::Set_Dynamic_Vertex_Buffer(vertexRange);
    RenderDevice::Set_Dynamic_Index_Buffer(indexRange, 0);
    // The count of 0 asks for the whole range. The minimum index of 5 is then replaced too: the
    // draw goes out with minimum 0 and count 12.
    RenderDevice::Draw_Triangles(0, 2, 5, 0);
    const std::vector<RecordedCall> draws = backend.Calls_Of(46);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[1], 7u);  // base vertex: the range's first vertex
    EXPECT_EQ(draws[0].args[2], 0u);  // minimum vertex index
    EXPECT_EQ(draws[0].args[3], 12u); // the range's count
}

TEST_F(RenderDeviceTest, AStripFromSortingArraysIsCopiedRebasedAndDrawnAsAStrip)
{
    auto* sortingVertices = new SortingVertexBufferClass(10);
    auto* sortingIndices = new SortingIndexBufferClass(10);
    // Each vertex is filled with its own number, so one byte of a copied vertex tells which source
    // vertex it came from.
    for (uint32_t v = 0; v < 10; ++v)
        std::memset(sortingVertices->Get_Array() + v * VERTEX_SIZE, int(v), VERTEX_SIZE);
    // The nines lie outside the part that is drawn. Any of them in the result would mean a wrong
    // start or length.
    const uint16_t strip[] = {9, 9, 4, 5, 6, 7, 9};
    std::memcpy(sortingIndices->Get_Array(), strip, sizeof strip);
    RenderDevice::Set_Vertex_Buffer(sortingVertices);
    RenderDevice::Set_Index_Buffer(sortingIndices, 0);
    // The bindings hold references of their own, so the arrays last until the draw.
    sortingVertices->Release_Ref();
    sortingIndices->Release_Ref();

    // Starts at index 2 and draws two triangles over the four vertices from 4 on. A strip needs
    // two indices more than it has triangles, so 4, 5, 6 and 7 are read.
    RenderDevice::Draw_Strip(2, 2, 4, 4);

    const std::vector<RecordedCall> draws = backend.Calls_Of(46);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], 5u); // strip
    EXPECT_EQ(draws[0].args[2], 0u);
    EXPECT_EQ(draws[0].args[3], 4u);
    EXPECT_EQ(draws[0].args[5], 2u);
    const RecordedCall indexBinding = backend.Calls_Of(45).back();
    auto* written = reinterpret_cast<const uint16_t*>(
        backend.Buffer_Bytes(static_cast<CoreBuffer*>(const_cast<void*>(indexBinding.pointer))).data());
    // The lowest vertex, 4, is subtracted from each index, which lets the copied vertices start at
    // 0.
    EXPECT_EQ(std::vector<uint16_t>(written, written + 4), (std::vector<uint16_t>{0, 1, 2, 3}));
    const RecordedCall vertexBinding = backend.Calls_Of(44).back();
    EXPECT_EQ(vertexBinding.args[2], VERTEX_SIZE);
    const uint8_t* copied =
        backend.Buffer_Bytes(static_cast<CoreBuffer*>(const_cast<void*>(vertexBinding.pointer))).data();
    // Source vertex 4 has become the first copied vertex and source vertex 7 the fourth.
    EXPECT_EQ(copied[0], 4);
    EXPECT_EQ(copied[3 * VERTEX_SIZE], 7);
}

TEST_F(RenderDeviceTest, TheWorldReadsAsIdentityWhileItIsSetToIdentity)
{
    Matrix3D moved;
    // In this matrix form the translation sits in the last column, so this is a move of 5 along x.
    moved.Row[0].W = 5.0f;
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, moved);
    Matrix4x4 world;
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_WORLD, world);
    EXPECT_EQ(world[0].W, 5.0f);
    RenderDevice::Set_World_Identity();
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_WORLD, world);
    // A default-constructed Matrix4x4 is the identity.
    EXPECT_EQ(world, Matrix4x4());
    // The render core gets the row-vector form.
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, moved);
    RenderDevice::Apply_Dirty_State();
    // Index 256 is the world transform. The matrix is transposed on its way out, which takes the
    // translation from row 0, W to row 3, X.
    EXPECT_EQ(backend.transforms[256][3].X, 5.0f);
}

TEST_F(RenderDeviceTest, ALightEnvironmentWithTwoLightsSwitchesTheOthersOff)
{
    // All four slots are filled first, so that there is something for the environment to switch
    // off.
    for (uint32_t i = 0; i < 4; ++i)
        RenderDevice::Set_Light(i, &backend.lights[0]);
    RenderDevice::Apply_Dirty_State();
    backend.Clear_Calls();

    LightEnvironmentClass environment;
    environment.ambient[0] = 0.5f;
    environment.lightCount = 2;
    environment.lights[0].direction[2] = 1.0f;
    environment.lights[1].point = true;
    environment.lights[1].farAttenuationStart = 10.0f;
    environment.lights[1].farAttenuationEnd = 20.0f;
    RenderDevice::Set_Light_Environment(&environment);
    // The four lights have neighbouring dirty bits, and multiplying the first by 15 covers them
    // all.
    const uint32_t lightBits = RenderDevice::DIRTY_LIGHT0 * 0xF;
    // Slots 2 and 3 are marked as well. Without that their old lights would stay on in the core.
    EXPECT_EQ(RenderDevice::Get_Dirty_Bits() & lightBits, lightBits);
    // Only red is set: 0.5 × 255 = 127.5 is cut to 127, or 0x7F, and lands in bits 16 to 23.
    EXPECT_EQ(RenderDevice::Get_Render_State(139), 0x7F0000u);
    RenderDevice::Apply_Dirty_State();

    const std::vector<RecordedCall> lights = backend.Calls_Of(39);
    ASSERT_EQ(lights.size(), 4u);
    EXPECT_EQ(lights[2].args[1], 0u); // sent as none
    EXPECT_EQ(lights[3].args[1], 0u);
    EXPECT_EQ(backend.lights[0].type, YY3D_LIGHT_DIRECTIONAL);
    // The direction changes sign on the way to the core, from 1 to -1.
    EXPECT_EQ(backend.lights[0].direction.z, -1.0f);
    EXPECT_EQ(backend.lights[0].specular.r, 1.0f);
    EXPECT_EQ(backend.lights[1].type, YY3D_LIGHT_POINT);
    EXPECT_FLOAT_EQ(backend.lights[1].attenuation1, 0.01f);
    // The divisor is the end distance of 20 squared.
    EXPECT_FLOAT_EQ(backend.lights[1].attenuation2, 8.0f / 400.0f);

    // The same ambient again leaves the material clean.
    RenderDevice::Set_Light_Environment(&environment);
    // Apply_Dirty_State cleared the material bit above, and an unchanged ambient must not set it
    // again.
    EXPECT_EQ(RenderDevice::Get_Dirty_Bits() & RenderDevice::DIRTY_MATERIAL, 0u);
}

TEST_F(RenderDeviceTest, PixelConstantsOutsideTheRegistersAreIgnored)
{
    // Room for 33 registers of four floats, more than the 32 that the largest case covers.
    const float data[33 * 4] = {1.0f};
    struct Case {
        int32_t first;
        int32_t count;
        size_t sent;
    };
    // The first register plus the count may reach 32 but not pass it: 31 + 1 is sent and 1 + 32 is
    // not. A range that is partly outside is dropped whole, not shortened to fit.
    const Case cases[] = {{-1, 1, 0}, {0, 0, 0}, {1, 32, 0}, {31, 1, 1}, {0, 32, 1}};
    for (const Case& c : cases) {
        RenderDevice::Set_Render_Backend(&backend);
        backend.Clear_Calls();
        RenderDevice::Set_Pixel_Shader_Constants(c.first, data, c.count);
        EXPECT_EQ(backend.Count(51), c.sent) << c.first << " + " << c.count;
    }
}

TEST_F(RenderDeviceTest, AScreenQuadProjectsPixelsOfTheViewportAndRestoresTheProjection)
{
    backend.viewport = {10, 20, 200, 100, 0.0f, 1.0f};
    Matrix4x4 old;
    old[0].X = 3.0f;
    // Placed directly in the core and not set through the device layer, so the draw has to fetch
    // the old projection from the core to restore it.
    backend.transforms[3] = old;
    // Four vertices of seven floats, which gives the stride of 28 bytes passed below.
    const float quad[4 * 7] = {};
    RenderDevice::Draw_Screen_Quad(quad, 28, 0x44);

    std::vector<Matrix4x4> projections;
    for (const auto& [index, matrix] : backend.transformsSent)
        if (index == 3)
            projections.push_back(matrix);
    // One projection is sent for the quad and one puts the old matrix back.
    ASSERT_EQ(projections.size(), 2u);
    // The scales are 2/200 = 0.01 and -2/100 = -0.02. The offsets allow for the viewport's origin:
    // -1 - 10 × 0.01 = -1.1 and 1 + 20 × 0.02 = 1.4. Pixel (10, 20) thus lands on (-1, 1) and
    // pixel (210, 120) on (1, -1).
    const Matrix4x4 expected(Vector4(0.01f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, -0.02f, 0.0f, 0.0f),
                             Vector4(0.0f, 0.0f, 1.0f, 0.0f), Vector4(-1.1f, 1.4f, 0.0f, 1.0f));
    for (int row = 0; row < 4; ++row) {
        EXPECT_FLOAT_EQ(projections[0][row].X, expected[row].X) << row;
        EXPECT_FLOAT_EQ(projections[0][row].Y, expected[row].Y) << row;
        EXPECT_FLOAT_EQ(projections[0][row].Z, expected[row].Z) << row;
        EXPECT_FLOAT_EQ(projections[0][row].W, expected[row].W) << row;
    }
    EXPECT_EQ(projections[1], old);
    EXPECT_EQ(backend.Count(47), 1u);
    EXPECT_EQ(RenderDevice::Get_Dirty_Bits() & 3u, 3u);
}

TEST_F(RenderDeviceTest, ClearTruncatesTheColourChannels)
{
    RenderDevice::Clear(true, true, 0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_EQ(backend.Count(20), 1u);
    // The products with 255 are 63.75, 127.5 and 191.25, cut to 0x3F, 0x7F and 0xBF. Rounding
    // would give 0x40 and 0x80 for the first two.
    EXPECT_EQ(backend.Calls_Of(20)[0].args[2], 0xFF3F7FBFu);
}

TEST_F(RenderDeviceTest, ErrorLinesNameTheCode)
{
    RenderDevice::Report_Error(YY3D_ERR_INVALIDCALL);
    // A code without a known name still gets its line, with the number in full.
    RenderDevice::Report_Error(static_cast<YY3DResult>(0x80001234u));
    EXPECT_EQ(errorLines(), (std::vector<std::string>{"DX Error: 0x8876086C (YY3D_ERR_INVALIDCALL)",
                                                      "DX Error: 0x80001234 (unknown)"}));
}

TEST_F(RenderDeviceTest, AVertexFormatBeyondTheDeclarationCacheSkipsItsDraws)
{
    // Shifting the counter above the low 16 bits makes each format different, so each takes a
    // cache entry of its own until the cache is full.
    for (uint32_t set = 0; set < RenderDevice::MAX_VERTEX_DECLARATIONS; ++set)
        ASSERT_NE(RenderDevice::Get_Vertex_Declaration(FVF_XYZ | (set << 16)), nullptr);
    // A new format gets null when the cache is full. No older declaration is thrown out for it, as
    // the unchanged count below shows.
    EXPECT_EQ(RenderDevice::Get_Vertex_Declaration(FVF_XYZ | FVF_NORMAL), nullptr);
    EXPECT_EQ(backend.Live_Declarations(), RenderDevice::MAX_VERTEX_DECLARATIONS);

    auto* buffer = new DeviceVertexBufferClass(FVF_XYZ | FVF_NORMAL, 10, 0);
    auto* index = new DeviceIndexBufferClass(30, 0);
    RenderDevice::Set_Vertex_Buffer(buffer);
    RenderDevice::Set_Index_Buffer(index, 0);
    buffer->Release_Ref();
    index->Release_Ref();
    // With no declaration to bind, the draw is left out altogether and not sent with the layout of
    // an earlier one.
    RenderDevice::Draw_Triangles(0, 1, 0, 3);
    EXPECT_EQ(backend.Count(46), 0u);
}

TEST_F(RenderDeviceTest, BoundTexturesAndBuffersAreReleasedAtTheFrameEnd)
{
    auto* texture = new TextureBaseClass();
    // The address serves as a unique, non-null handle for counting references. There is no texture
    // behind it.
    CoreTexture* core = reinterpret_cast<CoreTexture*>(&backend);
    texture->Set_Device_Texture(core);
    RenderDevice::Set_Engine_Texture(0, texture);
    Bind_Static_Buffers();
    // One reference belongs to the texture object and one to the device layer's binding.
    EXPECT_EQ(backend.textureReferences[core], 2);
    EXPECT_EQ(vertices->Engine_Refs(), 1u);
    RenderDevice::End_Scene(true);
    // Engine references are counted apart from ordinary ones: the frame end drops the binding's,
    // while the test's own remains.
    EXPECT_EQ(vertices->Engine_Refs(), 0u);
    EXPECT_EQ(vertices->Num_Refs(), 1);
    RenderDevice::Invalidate_Cached_State();
    EXPECT_EQ(backend.textureReferences[core], 1);
    EXPECT_EQ(texture->Num_Refs(), 1);
    texture->Release_Ref();
    // Releasing the last reference to the texture object also gives up its device texture.
    EXPECT_EQ(backend.textureReferences[core], 0);
}

TEST_F(RenderDeviceTest, FlexibleVertexFormatLayoutAndDeclaration)
{
    const FVFInfoClass info(0x252);
    // Position 12, normal 12, diffuse 4 and two texture sets of 8 bytes each add up to 44.
    EXPECT_EQ(info.Get_FVF_Size(), 44u);
    EXPECT_EQ(info.Get_Normal_Offset(), 12u);
    EXPECT_EQ(info.Get_Diffuse_Offset(), 24u);
    // This format has no specular colour. Its offset is the place where it would go, which the
    // first texture set occupies instead.
    EXPECT_EQ(info.Get_Specular_Offset(), 28u);
    EXPECT_EQ(info.Get_Tex_Offset(0), 28u);
    EXPECT_EQ(info.Get_Tex_Offset(1), 36u);

    YY3DVertexElement elements[5];
    // The returned count leaves out the end marker, so four elements need an array of five.
    ASSERT_EQ(Build_Vertex_Declaration(0x152, elements, 5), 4u);
    const uint16_t offsets[] = {0, 12, 24, 28};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(elements[i].offset, offsets[i]) << i;
    EXPECT_EQ(elements[4].stream, 0xFF);
    EXPECT_EQ(elements[4].type, YY3D_DECLTYPE_UNUSED);
    // With room for four the marker still gets its place and the texture element is dropped, which
    // leaves the colour as the last one.
    ASSERT_EQ(Build_Vertex_Declaration(0x152, elements, 4), 3u);
    EXPECT_EQ(elements[3].type, YY3D_DECLTYPE_UNUSED);
    EXPECT_EQ(elements[2].usage, YY3D_DECLUSAGE_COLOUR);
}

TEST_F(RenderDeviceTest, DefaultStatesStoreFloatsByTheirBits)
{
    RenderDevice::Set_Default_Render_States();
    EXPECT_EQ(RenderDevice::Get_Render_State(140), 3u);
    EXPECT_EQ(RenderDevice::Get_Render_State(141), 1u);
    bool bumpScaleSent = false;
    // The flag is overwritten at each match, so the last value sent decides. 0x3F800000 is the bit
    // pattern of 1.0f; a converted number would have arrived as 1.
    for (const RecordedCall& call : backend.Calls_Of(35))
        if (call.args[0] == 1 && call.args[1] == 22)
            bumpScaleSent = call.args[2] == 0x3F800000u;
    EXPECT_TRUE(bumpScaleSent);
}

} // namespace

namespace {

// Opens a statistics frame around each test on top of the device fixture. The tests end the frame
// themselves, because the last-frame figures change at that point.
class FrameStatisticsTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        RenderDeviceTest::SetUp();
        FrameStatistics::Begin_Frame();
    }
    void TearDown() override
    {
        // Mode and patch settings are static and would otherwise carry over into the next test.
        FrameStatistics::Set_Mode(FrameStatistics::MODE_OFF);
        FrameStatistics::Set_Patches(false, 1);
        FrameStatistics::Shutdown();
        RenderDeviceTest::TearDown();
    }
};

TEST_F(FrameStatisticsTest, PatchedPassesCountTheirSubdividedPolygonsAndCasterDrawsNone)
{
    Bind_Static_Buffers();
    // At level 3 each triangle counts as 3 × 3 = 9, so the first draw of 10 triangles adds 90
    // polygons.
    FrameStatistics::Set_Patches(true, 3);
    RenderDevice::Set_Shader(ShaderClass(ShaderClass::OPAQUE_DEFAULT | ShaderClass::PATCH_FLAG));
    RenderDevice::Draw_Triangles(0, 10, 0, 30);
    RenderDevice::Set_Shader(ShaderClass(ShaderClass::OPAQUE_DEFAULT));
    RenderDevice::Draw_Triangles(0, 10, 0, 30);

    // Together with the caster-only switch this leaves the third draw out of the statistics,
    // although it still reaches the core as one of the three counted below.
    backend.shadowMapActive = true;
    RenderDevice::Set_Shadow_Caster_Only(true);
    RenderDevice::Draw_Triangles(0, 10, 0, 30);
    RenderDevice::Set_Shadow_Caster_Only(false);
    EXPECT_EQ(backend.Count(46), 3u);

    EXPECT_EQ(FrameStatistics::Get_Last_Frame_Polygons(), 0u); // still the frame before
    FrameStatistics::End_Frame();
    EXPECT_EQ(FrameStatistics::Get_Last_Frame_Polygons(), 90u + 10u);
    // Vertices are counted as submitted, 30 for each of two draws. Subdivision does not multiply
    // them.
    EXPECT_EQ(FrameStatistics::Get_Last_Frame_Vertices(), 60u);
    EXPECT_EQ(FrameStatistics::Get_Last_Frame_Draw_Events(), 2u);
}

TEST_F(FrameStatisticsTest, TheTextureReportCountsRefsAndChangesPerTexture)
{
    FrameStatistics::Set_Mode(FrameStatistics::MODE_TEXTURE_REPORT);
    auto* grass = new TextureBaseClass();
    grass->Set_Name("grass.tga");
    grass->Set_Texture_Memory_Usage(4096);
    // The rock texture is left without this flag and gets the star in the report.
    grass->Set_Ready(true);
    auto* rock = new TextureBaseClass();
    rock->Set_Name("rock.tga");
    // The second grass in a row is a bind but not a change, so four binds make three changes: two
    // to grass and one to rock.
    for (TextureBaseClass* texture : {grass, grass, rock, grass})
        texture->Apply(0);
    FrameStatistics::End_Frame();

    EXPECT_EQ(FrameStatistics::Get_Last_Frame_Texture_Binds(), 4u);
    EXPECT_EQ(FrameStatistics::Get_Last_Frame_Texture_Changes(), 3u);
    EXPECT_EQ(FrameStatistics::Get_Last_Frame_Textures(), 2u);
    // Just the grass texture was given a size. Its 4096 bytes appear as 4kb in the report.
    EXPECT_EQ(FrameStatistics::Get_Last_Frame_Texture_Memory(), 4096u);
    const std::string& report = FrameStatistics::Get_Report();
    const std::string header =
        "Set_Device_Texture count: 4\nactual changes: 3\n\nid      refs changes  size      name\n"
        "--------------------------------------\n";
    ASSERT_EQ(report.substr(0, header.size()), header);
    EXPECT_NE(report.find("0000  003   002          0004kb         grass.tga\n"), std::string::npos) << report;
    EXPECT_NE(report.find("0000  001   001        *0000kb         rock.tga\n"), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - 21), "\n* = not loaded yet\n\n");
    grass->Release_Ref();
    rock->Release_Ref();
}

} // namespace

namespace {

TEST_F(RenderDeviceTest, PresentHandsALostDeviceToTheResetAndReportsOtherFailures)
{
    static int resets;
    // The counter is static so that the hook's lambda can reach it without a capture, and it keeps
    // its value if the test is repeated in the same process.
    resets = 0;
    RenderDevice::Set_Device_Reset_Hook([] { ++resets; });
    backend.presentResult = YY3D_ERR_DEVICELOST;
    // A lost device that is ready for a reset goes to the hook once, and no error line is written.
    backend.testDeviceResult = YY3D_ERR_DEVICENOTRESET;
    RenderDevice::End_Scene(true);
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(errorLines().empty());

    // The test result still says that a reset is due, yet the hook stays at one call: the result
    // of the present decides which way is taken.
    backend.presentResult = YY3D_ERR_OUTOFVIDEOMEMORY;
    RenderDevice::End_Scene(true);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(errorLines(), (std::vector<std::string>{"DX Error: 0x8876017C (YY3D_ERR_OUTOFVIDEOMEMORY)"}));
    RenderDevice::Set_Device_Reset_Hook(nullptr);
}

TEST_F(RenderDeviceTest, MeshInstancingIsOnUnlessTheCommandLineSwitchesItOff)
{
    RenderDevice::Read_Mesh_Instancing_Switch({"game", "-win"});
    EXPECT_TRUE(RenderDevice::Get_Mesh_Instancing());
    RenderDevice::Read_Mesh_Instancing_Switch({"game", "-noMeshInstancing"});
    EXPECT_FALSE(RenderDevice::Get_Mesh_Instancing());
    RenderDevice::Set_Mesh_Instancing(true);
}

} // namespace

namespace {

TEST_F(RenderDeviceTest, EffectOperationsReachTheRenderCoreOnlyWithTheirEffectOn)
{
    // Default settings have none of these effects on, so the calls below must leave the record
    // empty and the displacement at zero.
    EffectSettings settings;
    RenderDevice::Set_Effect_Settings(settings);
    backend.Clear_Calls();
    RenderDevice::Set_Terrain_Tessellation(true);
    RenderDevice::End_Terrain_Shadow_Casters();
    EXPECT_EQ(RenderDevice::Get_Terrain_Displacement(), 0.0f);
    EXPECT_TRUE(backend.calls.empty());

    settings.flags = EFFECT_TERRAIN_TESS | EFFECT_SHADOW_MAP;
    RenderDevice::Set_Effect_Settings(settings);
    RenderDevice::Set_Terrain_Tessellation(true);
    RenderDevice::End_Terrain_Shadow_Casters();
    EXPECT_EQ(RenderDevice::Get_Terrain_Displacement(), 2.5f);
    // The three slots are added together, so this checks for three calls in all and not for one in
    // each.
    EXPECT_EQ(backend.Count(124) + backend.Count(114) + backend.Count(125), 3u);
    RenderDevice::Set_Effect_Settings(EffectSettings{});
}

TEST_F(RenderDeviceTest, TheShadowPassOpensWithTheCurrentViewAndProjection)
{
    Matrix4x4 view;
    // A turn with a translation is not symmetric, so a view passed on without being transposed
    // would fail the comparison.
    view[0] = {0, 1, 0, 5};
    view[1] = {-1, 0, 0, 6};
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, view);
    Matrix4x4 projection;
    projection[1] = {0, 2, 0, 0};
    backend.transforms[3] = projection;
    ShadowLightDesc light = {{-1.0f, -0.5f, 2.0f}, {1, 1, 1}, 0.0f, 20.0f, {}, {}};
    backend.Clear_Calls();
    RenderDevice::Begin_Shadow_Map(&light);
    EXPECT_EQ(backend.Count(113), 0u) << "not without the shadow-map effect";

    EffectSettings settings;
    settings.flags = EFFECT_SHADOW_MAP;
    RenderDevice::Set_Effect_Settings(settings);
    RenderDevice::Begin_Shadow_Map(&light);
    ASSERT_EQ(backend.Count(113), 1u);
    // The view was set through the device layer and has to be transposed for the core. The
    // projection was placed in the core already in its form and is expected back unchanged.
    const Matrix4x4 rowView = view.Transpose();
    // Compares all sixteen floats bit for bit, so the matrix must be passed on without being
    // recalculated.
    EXPECT_EQ(std::memcmp(backend.lastShadowLight.view, &rowView, 64), 0) << "the view as the render core takes it";
    EXPECT_EQ(std::memcmp(backend.lastShadowLight.projection, &projection, 64), 0);
    EXPECT_FLOAT_EQ(backend.lastShadowLight.direction[2], 2.0f);
    RenderDevice::Set_Effect_Settings(EffectSettings{});
}

} // namespace
