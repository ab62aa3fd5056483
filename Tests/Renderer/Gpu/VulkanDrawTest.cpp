// Draws on the Vulkan device object under the validation layer: pictures computed in the test, the
// pipeline and descriptor-set caches, empty slots, the draw rules, queries and samplers. Shaders are
// the fixture shaders, compiled by the HLSL compiler library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Renderer/Gpu/Vulkan/VulkanState.h"
#include "Tests/Renderer/Gpu/HlslCompiler/FixtureShaderInclude.h"
#include "Tests/Renderer/Gpu/VulkanDrawSupport.h"
#include "Tests/Support/GpuTestHarness.h"

namespace {

using DrawTest::HEIGHT;
using DrawTest::Vertex;
using DrawTest::WIDTH;

// One scene, and with it one device, serves the whole suite, so pipelines and counters left by one
// test are still there in the next. The tests therefore read a count before a step and compare the
// change afterwards, and they unbind the objects they made before those go.
class VulkanDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite() { scene = new DrawTest::Scene(); }
    static void TearDownTestSuite()
    {
        delete scene;
        scene = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests use
        // the scene without checking it again. The reset then removes what an earlier test left
        // bound on the shared device.
        ASSERT_TRUE(scene->Ready()) << scene->Failure();
        scene->Reset_State();
    }
    static vkdev::Gpu& Gpu() { return scene->Gpu(); }

    static DrawTest::Scene* scene;
};

DrawTest::Scene* VulkanDraw::scene = nullptr;

// Builds two triangles, a-b-c and a-c-d, which share the diagonal from bottom left to top right.
// Positions are in clip space, where y grows upwards, so top is the larger number; the texture's v
// runs the other way, 0 at the top and 1 at the bottom. The result holds six vertices, with d at
// index 5, which the strip in the first test relies on.
std::vector<Vertex> Quad_List(float left, float top, float right, float bottom, const float colour[4], float z = 0)
{
    // Clockwise on the screen (y grows downwards there), as Direct3D's default front face wants.
    const Vertex a = {left, bottom, z, {colour[0], colour[1], colour[2], colour[3]}, {0, 1}};
    const Vertex b = {left, top, z, {colour[0], colour[1], colour[2], colour[3]}, {0, 0}};
    const Vertex c = {right, top, z, {colour[0], colour[1], colour[2], colour[3]}, {1, 0}};
    const Vertex d = {right, bottom, z, {colour[0], colour[1], colour[2], colour[3]}, {1, 1}};
    return {a, b, c, a, c, d};
}

// The quad spans x from -1 to 0 and y from 1 to 0, the left half and the top half of clip space.
// The expected picture is filled in by plain loops and compared with tolerance 0, so an edge that
// is off by one pixel fails.
TEST_F(VulkanDraw, TwoTrianglesFillExactlyTheTopLeftQuarterAndListAndStripShareAPipeline)
{
    const float red[4] = {1, 0, 0, 1};
    scene->Clear(0, 0, 1, 1);
    scene->Use_Shaders("draw.vs.hlsl", "colour.ps.hlsl");
    scene->Draw(Quad_List(-1, 1, 0, 0, red), 4);
    // Taken after the list draw, so that this draw's own pipeline is already counted when the
    // strip is checked against it.
    const size_t pipelines = Gpu().Pipeline_Count();

    // Solid takes blue, green, red, alpha, while Clear takes red, green, blue, alpha. Both calls
    // here mean opaque blue.
    std::vector<uint8_t> expected = GpuTest::Solid(WIDTH, HEIGHT, 255, 0, 0, 255);
    for (int y = 0; y < HEIGHT / 2; ++y) {
        for (int x = 0; x < WIDTH / 2; ++x) {
            // Four bytes per pixel, rows packed without padding. Byte 0 is blue and byte 2 is red,
            // so clearing one and setting the other turns the pixel from blue to red.
            uint8_t* pixel = &expected[(static_cast<size_t>(y) * WIDTH + x) * 4];
            pixel[0] = 0;
            pixel[2] = 255;
        }
    }
    const std::vector<uint8_t> frame = scene->Read();
    EXPECT_TRUE(GpuTest::Pixels_Near(frame, expected, WIDTH, HEIGHT, 0, "vk-draw-quarter"));
    // The read-back, for the reviewer: the bounding box of the red pixels.
    int minX = WIDTH, minY = HEIGHT, maxX = -1, maxY = -1, redPixels = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const uint8_t* pixel = &frame[(static_cast<size_t>(y) * WIDTH + x) * 4];
            // Just the pure red pixels count. With none found, the box keeps its starting values
            // and prints an inverted range that ends at -1.
            if (pixel[2] != 255 || pixel[0] != 0)
                continue;
            ++redPixels;
            minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        }
    }
    std::printf("quarter-red frame %dx%d: %d red pixels in x %d..%d, y %d..%d; the rest blue\n", WIDTH, HEIGHT,
                redPixels, minX, maxX, minY, maxY);

    // The same quad as a strip: another topology of the same class, so the same pipeline.
    const std::vector<Vertex> list = Quad_List(-1, 1, 0, 0, red);
    // Indices 0, 1, 5, 2 give bottom left, top left, bottom right, top right. A strip makes a-b-d
    // first and then the triangle of b, d and c with its winding turned round, so both stay
    // clockwise and neither is culled.
    scene->Draw({list[0], list[1], list[5], list[2]}, 5);
    EXPECT_EQ(Gpu().Pipeline_Count(), pipelines);
    EXPECT_TRUE(GpuTest::Pixels_Near(scene->Read(), expected, WIDTH, HEIGHT, 0, "vk-draw-quarter-strip"));

    ASSERT_EQ(Gpu().Present(0), S_OK);
    char line[1024];
    Gpu().Get_Statistics_Text(line, sizeof line);
    // The 23 characters compared are the fixed start of the line, its trailing space included. The
    // numbers behind it vary from run to run and are merely printed.
    EXPECT_EQ(std::strncmp(line, "VULKANPIPELINES frames ", 23), 0);
    std::printf("%s\npipeline cache file at start-up: %s\n", line, Gpu().Pipeline_Cache_Load_Result());
}

// Black at the left edge and white at the right edge must give a straight ramp. The strip covers
// the whole window, so no clear is needed first.
TEST_F(VulkanDraw, AColourRampInterpolatesAcrossTheWindow)
{
    scene->Use_Shaders("draw.vs.hlsl", "colour.ps.hlsl");
    const Vertex strip[4] = {{-1, -1, 0, {0, 0, 0, 1}, {0, 0}},
                             {-1, 1, 0, {0, 0, 0, 1}, {0, 0}},
                             {1, -1, 0, {1, 1, 1, 1}, {0, 0}},
                             {1, 1, 0, {1, 1, 1, 1}, {0, 0}}};
    scene->Draw({strip[0], strip[1], strip[2], strip[3]}, 5);
    std::vector<uint8_t> expected(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            // A pixel is shaded at its centre, hence x + 0.5: column 0 already has the value 127.5
            // / WIDTH rather than 0. Leaving out the half would shift the whole ramp by half a
            // pixel.
            const auto value = static_cast<uint8_t>(std::lround(255.0 * (x + 0.5) / WIDTH));
            uint8_t* pixel = &expected[(static_cast<size_t>(y) * WIDTH + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = value;
            pixel[3] = 255;
        }
    }
    // The tolerance of 2 leaves room for differences in interpolation and rounding between
    // drivers.
    EXPECT_TRUE(GpuTest::Pixels_Near(scene->Read(), expected, WIDTH, HEIGHT, 2, "vk-draw-ramp"));
}

// Draws a 2 × 2 texture with coordinates running to 2 and checks which texel each pixel got. Since
// sampling is by point, a pixel shows one texel unmixed and can be compared exactly.
TEST_F(VulkanDraw, PointSampledTextureWrapsOrClamps)
{
    // Texels red, green / blue, white (R, G, B, A bytes).
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GpuRef<GpuShaderResourceView> view = scene->Texture_View(2, 2, texels);
    ASSERT_TRUE(view);
    scene->Use_Shaders("draw.vs.hlsl", "texture.ps.hlsl");
    GpuShaderResourceView* views[1] = {view.Get()};
    Gpu().PSSetShaderResources(0, 1, views);
    // 64 × 64 pixels at the top left, texture coordinates 0..2.
    const float white[4] = {1, 1, 1, 1};
    // Clip space is 2 high over HEIGHT pixels, so 2 * 64 / HEIGHT is 64 pixels measured down from
    // the top. The right edge at 0 is the middle of the window, which the checks below take to be
    // column 64.
    std::vector<Vertex> quad = Quad_List(-1, 1, 0, 1 - 2.0f * 64 / HEIGHT, white);
    // With the coordinates doubled, the 64 pixels span two texture widths of two texels each, so
    // every texel column or row is 16 pixels wide.
    for (Vertex& vertex : quad) {
        vertex.uv[0] *= 2;
        vertex.uv[1] *= 2;
    }
    struct Mode {
        uint32_t address;
        int texelOfColumn[4]; // texel column of each 16-pixel cell
    };
    // Address mode 1 repeats the texture, giving columns 0, 1, 0, 1. Mode 3 holds the last texel
    // beyond coordinate 1, giving 0, 1, 1, 1.
    const Mode modes[] = {{1, {0, 1, 0, 1}}, {3, {0, 1, 1, 1}}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.address);
        // The filter stays zero, which in Direct3D 11 is point sampling for minification,
        // magnification and mip levels.
        GPU_SAMPLER_DESC samplerDesc = {};
        samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = mode.address;
        samplerDesc.MaxLOD = 1000;
        GpuRef<GpuSamplerState> sampler;
        ASSERT_EQ(Gpu().CreateSamplerState(&samplerDesc, sampler.Put()), S_OK);
        GpuSamplerState* samplers[1] = {sampler.Get()};
        Gpu().PSSetSamplers(0, 1, samplers);
        scene->Clear(0, 0, 0, 1);
        scene->Draw(quad, 4);
        const std::vector<uint8_t> frame = scene->Read();
        // These are the middle rows of the four 16-pixel cells, away from the borders where
        // rounding could pick either texel.
        for (int y : {8, 24, 40, 56}) {
            // Rows wrap (cells of 16) or clamp (16 rows of the first texel row, then the second).
            const int row = mode.address == 1 ? (y / 16) % 2 : (y < 16 ? 0 : 1);
            for (int x = 0; x < 64; ++x) {
                // At pixel (40, 40) the column cell is 2. Wrapping gives row 0, column 0 and byte
                // offset 0, red; clamping gives row 1, column 1 and byte offset 12, white.
                const uint8_t* texel = &texels[(row * 2 + mode.texelOfColumn[x / 16]) * 4];
                const uint8_t* pixel = &frame[(static_cast<size_t>(y) * WIDTH + x) * 4];
                // The texels are stored red first and the frame blue first, so bytes 0 and 2 are
                // compared crosswise. The fatal assertion stops at the first wrong pixel instead
                // of reporting thousands.
                ASSERT_TRUE(pixel[2] == texel[0] && pixel[1] == texel[1] && pixel[0] == texel[2])
                    << "pixel " << x << ", " << y;
            }
        }
    }
}

// The near quad is green at depth 0.5 and the far one red at 0.7, both over the whole window. The
// final colour therefore tells which of the two draws was kept.
TEST_F(VulkanDraw, DepthTestKeepsTheNearerQuadInEitherOrderAndOffDrawsTheLast)
{
    GpuRef<GpuTexture2D> depthTexture = GpuTest::Make_Texture(Gpu(), WIDTH, HEIGHT, DXGI_FORMAT_D24_UNORM_S8_UINT,
                                                              D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL);
    GpuRef<GpuDepthStencilView> depthView;
    ASSERT_EQ(Gpu().CreateDepthStencilView(depthTexture.Get(), nullptr, depthView.Put()), S_OK);
    scene->Use_Shaders("draw.vs.hlsl", "colour.ps.hlsl");
    const float green[4] = {0, 1, 0, 1};
    const float red[4] = {1, 0, 0, 1};
    const std::vector<Vertex> near = Quad_List(-1, 1, 1, -1, green, 0.5f);
    const std::vector<Vertex> far = Quad_List(-1, 1, 1, -1, red, 0.7f);
    // Zeroing the description leaves the depth test switched off, and this is what the last two
    // cases need.
    GPU_DEPTH_STENCIL_DESC off = {};
    off.DepthFunc = 2;
    GpuRef<GpuDepthStencilState> noDepthTest;
    ASSERT_EQ(Gpu().CreateDepthStencilState(&off, noDepthTest.Put()), S_OK);
    struct Case {
        bool nearFirst;
        GpuDepthStencilState* state; // null: the default, less-than with writes
        bool greenWins;
    };
    // With the default state green wins in either order. With the test off the later draw wins, so
    // near first ends red and far first ends green.
    const Case cases[] = {{true, nullptr, true},
                          {false, nullptr, true},
                          {true, noDepthTest.Get(), false},
                          {false, noDepthTest.Get(), true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "near first " << test.nearFirst << ", test " << (test.state == nullptr));
        GpuRenderTargetView* targets[1] = {scene->Target_View()};
        Gpu().OMSetRenderTargets(1, targets, depthView.Get());
        // The depth must be cleared for each case. Otherwise the 0.5 left by the case before would
        // reject the green quad, as 0.5 is not less than 0.5.
        Gpu().ClearDepthStencilView(depthView.Get(), 1, 1.0f, 0);
        scene->Clear(0, 0, 1, 1);
        Gpu().OMSetDepthStencilState(test.state, 0);
        scene->Draw(test.nearFirst ? near : far, 4);
        scene->Draw(test.nearFirst ? far : near, 4);
        const std::vector<uint8_t> expected = test.greenWins ? GpuTest::Solid(WIDTH, HEIGHT, 0, 255, 0, 255)
                                                             : GpuTest::Solid(WIDTH, HEIGHT, 0, 0, 255, 255);
        EXPECT_TRUE(GpuTest::Pixels_Near(scene->Read(), expected, WIDTH, HEIGHT, 0, "vk-draw-depth"));
    }
    // The state and the depth view belong to this test, so both are unbound before their
    // references go out of scope. The scene's colour target stays bound without depth.
    Gpu().OMSetDepthStencilState(nullptr, 0);
    GpuRenderTargetView* targets[1] = {scene->Target_View()};
    Gpu().OMSetRenderTargets(1, targets, nullptr);
}

// Gives the multiplier that a blend factor number stands for, as the test's own reference for the
// device's result. Factors 5 and 6 use the source alpha for every channel, while 14 and 15 use the
// constant of the channel asked for.
double Factor(uint32_t factor, const float source[4], const float destination[4], const float constant[4], int channel)
{
    switch (factor) {
    case 1: return 0;
    case 2: return 1;
    case 5: return source[3];
    case 6: return 1 - source[3];
    case 14: return constant[channel];
    case 15: return 1 - constant[channel];
    // A row with a factor not listed here fails the test but still gets a number, so the remaining
    // rows run. A new row in the table may need a new case here.
    default: ADD_FAILURE() << "factor " << factor << " has no row in the test"; return 0;
    }
}

// Each row is drawn over the same destination and compared with source * factor + destination *
// factor worked out on the CPU. In the first row red is 1 * 0.5 and blue is 1 * (1 - 0.5); both
// are 127.5, which rounds to 128.
TEST_F(VulkanDraw, BlendRowsGiveTheColoursTheirFactorsCompute)
{
    struct Row {
        const char* name;
        uint32_t source, destination, sourceAlpha, destinationAlpha;
        int32_t enable;
        uint8_t writeMask;
        float factor[4];
    };
    const Row rows[] = {
        {"source alpha 0.5", 5, 6, 2, 1, 1, 0xF, {1, 1, 1, 1}},
        {"one, one", 2, 2, 2, 2, 1, 0xF, {1, 1, 1, 1}},
        {"blend factor 0.25", 14, 15, 14, 15, 1, 0xF, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"write mask red only", 2, 1, 2, 1, 0, 0x1, {1, 1, 1, 1}},
    };
    const float source[4] = {1, 0, 0, 0.5f};
    const float destination[4] = {0, 0, 1, 1};
    scene->Use_Shaders("draw.vs.hlsl", "colour.ps.hlsl");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GPU_BLEND_DESC desc = {};
        // The order is enable, colour source, destination and operation, then the same three for
        // alpha, then the write mask. The operations stay at 1 because the sum below adds the two
        // products.
        desc.RenderTarget[0] = {row.enable,           row.source, row.destination, 1, row.sourceAlpha,
                                row.destinationAlpha, 1,          row.writeMask};
        GpuRef<GpuBlendState> blend;
        ASSERT_EQ(Gpu().CreateBlendState(&desc, blend.Put()), S_OK);
        // The factor array is the blend constant and affects the result just for factors 14 and
        // 15. The sample mask has every bit set, so no sample is dropped.
        Gpu().OMSetBlendState(blend.Get(), row.factor, 0xFFFFFFFF);
        scene->Clear(destination[0], destination[1], destination[2], destination[3]);
        scene->Draw(Quad_List(-1, 1, 1, -1, source), 4);
        double result[4];
        for (int channel = 0; channel < 4; ++channel) {
            // With blending disabled the source colour replaces the destination, so this is
            // already the final value before the write mask.
            double value = source[channel];
            if (row.enable) {
                // Alpha has its own pair of factors. In the first row it is 0.5 * 1 + 1 * 0 = 0.5,
                // whereas the colour channels use source alpha and its complement.
                const bool alpha = channel == 3;
                value = source[channel] *
                            Factor(alpha ? row.sourceAlpha : row.source, source, destination, row.factor, channel) +
                        destination[channel] * Factor(alpha ? row.destinationAlpha : row.destination, source,
                                                      destination, row.factor, channel);
            }
            // The mask acts after blending, with bit 0 for red. For mask 0x1 red becomes 1 from
            // the source, while green, blue and alpha keep the destination's 0, 1 and 1.
            if ((row.writeMask & (1u << channel)) == 0)
                value = destination[channel];
            // A normalised 8-bit target cannot hold more than 1. In the "one, one" row alpha sums
            // to 1.5 and is stored as 255.
            result[channel] = std::min(1.0, value) * 255.0;
        }
        // The results are in red, green, blue, alpha order and Solid wants blue first, so indices
        // 2, 1, 0, 3 are passed. The comparison allows 1 because a value such as 127.5 may be
        // rounded either way.
        const std::vector<uint8_t> expected = GpuTest::Solid(
            WIDTH, HEIGHT, static_cast<uint8_t>(std::lround(result[2])), static_cast<uint8_t>(std::lround(result[1])),
            static_cast<uint8_t>(std::lround(result[0])), static_cast<uint8_t>(std::lround(result[3])));
        EXPECT_TRUE(GpuTest::Pixels_Near(scene->Read(), expected, WIDTH, HEIGHT, 1, "vk-draw-blend"));
    }
    Gpu().OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
}

// The pixel shader combines the constants in slot 1 with the texture in slot 3. Each case takes
// away one input and the resulting colour shows what the shader read in its place.
TEST_F(VulkanDraw, EmptySlotsReadZerosAndAConstantRangePastTheEndBindsTheFallback)
{
    // The buffer is 16 bytes long, exactly one shader constant. A range starting at constant 1
    // therefore begins at byte 16, where the buffer ends.
    const float tint[4] = {1, 0, 0, 1};
    GpuRef<GpuBuffer> constants = scene->Buffer(tint, sizeof tint, D3D11_BIND_CONSTANT_BUFFER);
    const uint8_t whiteTexel[4] = {255, 255, 255, 255};
    GpuRef<GpuShaderResourceView> whiteView = scene->Texture_View(1, 1, whiteTexel);
    ASSERT_TRUE(whiteView);
    scene->Use_Shaders("fullscreen.vs.hlsl", "slots.ps.hlsl");
    GpuBuffer* buffers[1] = {constants.Get()};
    struct Case {
        const char* name;
        GpuShaderResourceView* t3;
        uint32_t firstConstant;
        uint8_t b, g, r, a;
    };
    // An empty t3 leaves the red tint alone. In the last case alpha is 0 too, which shows that the
    // tint itself was read as zeros.
    const Case cases[] = {
        {"t3 holds white", whiteView.Get(), 0, 255, 255, 255, 255},
        {"t3 empty reads the zero texture", nullptr, 0, 0, 0, 255, 255},
        {"first constant past the end reads zeros", nullptr, 1, 0, 0, 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        GpuShaderResourceView* views[1] = {test.t3};
        Gpu().PSSetShaderResources(3, 1, views);
        const uint32_t first[1] = {test.firstConstant};
        const uint32_t count[1] = {0};
        Gpu().PSSetConstantBuffers1(1, 1, buffers, first, count);
        // Blue is not the expected colour of any case, so a draw that was dropped cannot pass for
        // a correct one.
        scene->Clear(0, 0, 1, 1);
        Gpu().Draw(3, 0);
        EXPECT_TRUE(GpuTest::Pixels_Near(scene->Read(), GpuTest::Solid(WIDTH, HEIGHT, test.b, test.g, test.r, test.a),
                                         WIDTH, HEIGHT, 0, "vk-draw-slots"));
    }
}

// Counts how often the device binds pipelines and takes descriptor sets. Each part starts after a
// Present, because the bindings of a command buffer do not carry over into the next one.
TEST_F(VulkanDraw, IdenticalDrawsBindOncePoolsOverflowAndUnusedTessellationStagesWriteNothing)
{
    const float tint[4] = {0, 1, 0, 1};
    // The two buffers hold the same tint but are different objects. Switching between them changes
    // the descriptor content without changing the picture.
    GpuRef<GpuBuffer> first = scene->Buffer(tint, sizeof tint, D3D11_BIND_CONSTANT_BUFFER);
    GpuRef<GpuBuffer> second = scene->Buffer(tint, sizeof tint, D3D11_BIND_CONSTANT_BUFFER);
    scene->Use_Shaders("fullscreen.vs.hlsl", "slots.ps.hlsl");
    GpuBuffer* buffers[1] = {first.Get()};
    Gpu().PSSetConstantBuffers(1, 1, buffers);
    ASSERT_EQ(Gpu().Present(0), S_OK); // a fresh command buffer: nothing bound yet
    uint64_t binds = Gpu().Pipeline_Bind_Count();
    uint64_t sets = Gpu().Descriptor_Set_Count();
    Gpu().Draw(3, 0);
    // The second draw has the same state as the first, so it must add neither a pipeline bind nor
    // a descriptor set.
    Gpu().Draw(3, 0);
    EXPECT_EQ(Gpu().Pipeline_Bind_Count() - binds, 1u);
    EXPECT_EQ(Gpu().Descriptor_Set_Count() - sets, 2u); // vertex and pixel stage, once each

    // Hull and domain shaders bound with a triangle list take no part.
    GpuRef<GpuHullShader> hull = scene->Hull_Shader("patch.hs.hlsl");
    GpuRef<GpuDomainShader> domain = scene->Domain_Shader("patch.ds.hlsl");
    ASSERT_TRUE(hull && domain);
    Gpu().HSSetShader(hull.Get());
    Gpu().DSSetShader(domain.Get());
    ASSERT_EQ(Gpu().Present(0), S_OK);
    sets = Gpu().Descriptor_Set_Count();
    scene->Clear(0, 0, 1, 1);
    Gpu().Draw(3, 0);
    // Had the hull and domain stages been served as well, the count would be higher than the two
    // sets of the vertex and pixel stages.
    EXPECT_EQ(Gpu().Descriptor_Set_Count() - sets, 2u);
    EXPECT_TRUE(GpuTest::Pixels_Near(scene->Read(), GpuTest::Solid(WIDTH, HEIGHT, 0, 255, 0, 255), WIDTH, HEIGHT, 0,
                                     "vk-draw-no-tessellation"));
    Gpu().HSSetShader(nullptr);
    Gpu().DSSetShader(nullptr);

    // Every draw below changes the pixel stage's content: its 257th set of the frame needs a second pool.
    ASSERT_EQ(Gpu().Present(0), S_OK);
    EXPECT_EQ(Gpu().Current_Frame().descriptorPoolCursor, 0u);
    // The first buffer is still bound from above, so draw 0 starts with the second one. That way
    // the very first draw changes the content too, and the loop needs 257 sets for the pixel
    // stage.
    for (int draw = 0; draw < 257; ++draw) {
        GpuBuffer* alternate[1] = {draw % 2 == 0 ? second.Get() : first.Get()};
        Gpu().PSSetConstantBuffers(1, 1, alternate);
        Gpu().Draw(3, 0);
    }
    EXPECT_EQ(Gpu().Current_Frame().descriptorPoolCursor, 1u);
    // The cursor says which pool is in use, while the list may hold more pools than that, so the
    // size is checked as a lower bound.
    EXPECT_GE(Gpu().Current_Frame().descriptorPools.size(), 2u);
    EXPECT_TRUE(GpuTest::Pixels_Near(scene->Read(), GpuTest::Solid(WIDTH, HEIGHT, 0, 255, 0, 255), WIDTH, HEIGHT, 0,
                                     "vk-draw-pools"));
}

// Covers draws that cannot produce a pixel. The device must drop them before it starts rendering
// or builds a pipeline, and must draw normally once the state is usable again.
TEST_F(VulkanDraw, DrawsWithoutAttachmentsOrWithAnEmptyViewportRecordNothing)
{
    const float tint[4] = {0, 1, 0, 1};
    GpuRef<GpuBuffer> constants = scene->Buffer(tint, sizeof tint, D3D11_BIND_CONSTANT_BUFFER);
    scene->Use_Shaders("fullscreen.vs.hlsl", "slots.ps.hlsl");
    GpuBuffer* buffers[1] = {constants.Get()};
    Gpu().PSSetConstantBuffers(1, 1, buffers);
    // The clear has to come while the target is still bound; its blue is what the later
    // comparisons find if a draw was dropped.
    scene->Clear(0, 0, 1, 1);

    Gpu().OMSetRenderTargets(0, nullptr, nullptr);
    const uint64_t renderings = Gpu().Rendering_Count();
    // Built and failed are added together, so an attempt to build a pipeline would show whether or
    // not it succeeded.
    const uint32_t builds = Gpu().Statistics().built + Gpu().Statistics().failed;
    Gpu().Draw(3, 0);
    EXPECT_EQ(Gpu().Rendering_Count(), renderings);
    EXPECT_EQ(Gpu().Statistics().built + Gpu().Statistics().failed, builds);

    GpuRenderTargetView* targets[1] = {scene->Target_View()};
    Gpu().OMSetRenderTargets(1, targets, nullptr);
    // The viewport keeps its full width but has height 0, so one empty side is enough to drop the
    // draw.
    const GPU_VIEWPORT empty = {0, 0, WIDTH, 0, 0, 1};
    Gpu().RSSetViewports(1, &empty);
    Gpu().Draw(3, 0);
    EXPECT_TRUE(GpuTest::Pixels_Near(scene->Read(), GpuTest::Solid(WIDTH, HEIGHT, 255, 0, 0, 255), WIDTH, HEIGHT, 0,
                                     "vk-draw-empty-viewport"));
    // Nothing but the viewport changes before this draw. Green now proves that the blue above came
    // from the empty viewport and not from a missing binding.
    const GPU_VIEWPORT whole = {0, 0, WIDTH, HEIGHT, 0, 1};
    Gpu().RSSetViewports(1, &whole);
    Gpu().Draw(3, 0);
    EXPECT_TRUE(GpuTest::Pixels_Near(scene->Read(), GpuTest::Solid(WIDTH, HEIGHT, 0, 255, 0, 255), WIDTH, HEIGHT, 0,
                                     "vk-draw-viewport-again"));
}

// A pipeline that could not be built stays in the cache as a failed entry, so that the same state
// is not compiled again on each draw. Entries must also leave the cache together with a shader or
// state they were built from.
TEST_F(VulkanDraw, FailedBuildsAreNotRetriedAndDestroyedObjectsTakeTheirPipelines)
{
    // The draw shader reads vertex inputs; without an input layout its pipeline cannot be built.
    scene->Use_Shaders("draw.vs.hlsl", "colour.ps.hlsl");
    Gpu().IASetInputLayout(nullptr);
    const uint32_t failed = Gpu().Statistics().failed;
    const size_t before = Gpu().Pipeline_Count();
    Gpu().Draw(3, 0);
    Gpu().Draw(3, 0);
    // Two draws add one failure: the second finds the failed entry, which also counts in
    // Pipeline_Count.
    EXPECT_EQ(Gpu().Statistics().failed, failed + 1);
    EXPECT_EQ(Gpu().Pipeline_Count(), before + 1);
    // A fresh shader object gets its own cache entry even though its source is the same. It can be
    // destroyed here without touching the shader that the scene shares between tests.
    GpuRef<GpuVertexShader> own = scene->Vertex_Shader("draw.vs.hlsl", /*fresh*/ true);
    Gpu().VSSetShader(own.Get());
    Gpu().Draw(3, 0);
    EXPECT_EQ(Gpu().Pipeline_Count(), before + 2);
    // The shader is unbound first, so that the device's state no longer refers to it when the last
    // reference goes.
    Gpu().VSSetShader(nullptr);
    own.Reset(); // the failed entry of this shader goes with it
    EXPECT_EQ(Gpu().Pipeline_Count(), before + 1);

    // Two pipelines built with one blend state go when it goes; a new state builds anew.
    scene->Reset_State();
    GPU_BLEND_DESC desc = {};
    desc.RenderTarget[0].RenderTargetWriteMask = 0xF;
    GpuRef<GpuBlendState> blend;
    ASSERT_EQ(Gpu().CreateBlendState(&desc, blend.Put()), S_OK);
    Gpu().OMSetBlendState(blend.Get(), nullptr, 0xFFFFFFFF);
    const float red[4] = {1, 0, 0, 1};
    scene->Use_Shaders("draw.vs.hlsl", "colour.ps.hlsl");
    scene->Draw(Quad_List(-1, 1, 1, -1, red), 4);
    // A second pixel shader with the same blend state makes the second pipeline. Both depend on
    // that state, so releasing it must remove two entries.
    scene->Use_Shaders("draw.vs.hlsl", "texture.ps.hlsl");
    scene->Draw(Quad_List(-1, 1, 1, -1, red), 4);
    const size_t withBlend = Gpu().Pipeline_Count();
    Gpu().OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
    blend.Reset();
    EXPECT_EQ(Gpu().Pipeline_Count(), withBlend - 2);
    // The description is the same as before but the object is new. The build counter must rise by
    // one, which shows that no entry of the released state was reused.
    ASSERT_EQ(Gpu().CreateBlendState(&desc, blend.Put()), S_OK);
    Gpu().OMSetBlendState(blend.Get(), nullptr, 0xFFFFFFFF);
    const uint32_t built = Gpu().Statistics().built;
    scene->Draw(Quad_List(-1, 1, 1, -1, red), 4);
    EXPECT_EQ(Gpu().Statistics().built, built + 1);
    Gpu().OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
}

// A missing description is an error, whereas a missing output pointer with a valid description
// just asks whether creation would succeed, and Direct3D 11 answers S_FALSE to that.
TEST_F(VulkanDraw, SamplerAndQueryCreationRefuseMissingArguments)
{
    GPU_SAMPLER_DESC samplerDesc = {};
    const GPU_QUERY_DESC queryDesc = {vkdev::QUERY_TIMESTAMP, 0};
    GpuRef<GpuSamplerState> sampler;
    GpuRef<GpuQuery> query;
    EXPECT_EQ(Gpu().CreateSamplerState(nullptr, sampler.Put()), E_INVALIDARG);
    EXPECT_EQ(Gpu().CreateQuery(nullptr, query.Put()), E_INVALIDARG);
    // Read before the two S_FALSE calls, to show that they leave no object behind.
    const uint32_t live = Gpu().Get_Live_Object_Count();
    EXPECT_EQ(Gpu().CreateSamplerState(&samplerDesc, nullptr), S_FALSE);
    EXPECT_EQ(Gpu().CreateQuery(&queryDesc, nullptr), S_FALSE);
    EXPECT_EQ(Gpu().Get_Live_Object_Count(), live);
    EXPECT_EQ(Gpu().GetData(nullptr, nullptr, 0, 0), E_INVALIDARG);
}

// Follows each query kind from End through submission to its result. The order matters: results
// are asked for once before any Present, when they cannot be ready, and again after three.
TEST_F(VulkanDraw, QueriesAnswerAsDirect3DDoes)
{
    GpuRef<GpuQuery> timestamp, disjoint, event, statistics, other;
    const GPU_QUERY_DESC descs[] = {{vkdev::QUERY_TIMESTAMP, 0},
                                    {vkdev::QUERY_TIMESTAMP_DISJOINT, 0},
                                    {vkdev::QUERY_EVENT, 0},
                                    {vkdev::QUERY_PIPELINE_STATISTICS, 0},
                                    {vkdev::QUERY_PIPELINE_STATISTICS, 0}};
    GpuRef<GpuQuery>* queries[] = {&timestamp, &disjoint, &event, &statistics, &other};
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Gpu().CreateQuery(&descs[i], queries[i]->Put()), S_OK);

    Gpu().Begin(statistics.Get());
    Gpu().Begin(other.Get()); // another is active: nothing
    // Pipeline statistics are an optional device feature. Without it the checks on those counters
    // are left out, and the rest of the test still runs.
    const bool statisticsAvailable = Gpu().Pipeline_Statistics_Query();
    if (statisticsAvailable) {
        EXPECT_EQ(Gpu().Active_Statistics_Query(), vkdev::Native_Of<vkdev::Query>(statistics.Get()));
        EXPECT_FALSE(vkdev::Native_Of<vkdev::Query>(other.Get())->active);
    }
    scene->Clear(0, 0, 1, 1);
    scene->Use_Shaders("fullscreen.vs.hlsl", "colour.ps.hlsl");
    Gpu().Draw(3, 0);
    Gpu().End(statistics.Get());
    // Timestamp, disjoint and event queries are used here with End alone; just the statistics
    // queries have a Begin.
    Gpu().End(timestamp.Get());
    const uint64_t firstEnd = vkdev::Native_Of<vkdev::Query>(timestamp.Get())->endSerial;
    Gpu().End(disjoint.Get());
    Gpu().End(event.Get());
    uint64_t ticks = 0;
    // The commands holding this timestamp have not been submitted yet, so there is no result and
    // the call must return at once instead of waiting.
    EXPECT_EQ(Gpu().GetData(timestamp.Get(), &ticks, sizeof ticks, 0), S_FALSE);
    ASSERT_EQ(Gpu().Present(0), S_OK);
    Gpu().End(timestamp.Get()); // the first End is still in flight: ignored
    EXPECT_EQ(vkdev::Native_Of<vkdev::Query>(timestamp.Get())->endSerial, firstEnd);
    ASSERT_EQ(Gpu().Present(0), S_OK);
    ASSERT_EQ(Gpu().Present(0), S_OK);

    EXPECT_EQ(Gpu().GetData(timestamp.Get(), &ticks, sizeof ticks, 0), S_OK);
    EXPECT_NE(ticks, 0u);
    // Laid out like Direct3D's disjoint data, with the padding making it 16 bytes. Disjoint starts
    // at 1, so the 0 expected below must have been written by GetData.
    struct {
        uint64_t frequency;
        uint32_t disjoint;
        uint32_t pad;
    } disjointData = {0, 1, 0};
    EXPECT_EQ(Gpu().GetData(disjoint.Get(), &disjointData, sizeof disjointData, 0), S_OK);
    const float period = Gpu().Properties().limits.timestampPeriod;
    // The period is in nanoseconds per tick, so a period of 1 gives 1,000,000,000 ticks per
    // second. The cast cuts off the fraction.
    EXPECT_EQ(disjointData.frequency, static_cast<uint64_t>(1e9 / period));
    EXPECT_EQ(disjointData.disjoint, 0u);
    EXPECT_EQ(Gpu().GetData(event.Get(), nullptr, 0, 0), S_FALSE); // never completes here
    if (statisticsAvailable) {
        // Direct3D 11 reports eleven 64-bit counters in a fixed order, and the indices below
        // follow that order.
        uint64_t counts[11] = {};
        EXPECT_EQ(Gpu().GetData(statistics.Get(), counts, sizeof counts, 0), S_OK);
        // The single Draw(3, 0) supplies all three vertices, so the clear inside the same query
        // must not add any.
        EXPECT_EQ(counts[0], 3u); // input-assembly vertices
        EXPECT_EQ(counts[3], 0u); // no geometry shaders
        EXPECT_GT(counts[7], 0u); // pixel-shader invocations
        // A statistics query still active at a submission is ended within its command buffer.
        Gpu().Begin(other.Get());
        // This Begin takes effect, unlike the first one for this query, because the earlier
        // statistics query has ended.
        EXPECT_EQ(Gpu().Active_Statistics_Query(), vkdev::Native_Of<vkdev::Query>(other.Get()));
        ASSERT_EQ(Gpu().Present(0), S_OK);
        EXPECT_EQ(Gpu().Active_Statistics_Query(), nullptr);
        EXPECT_TRUE(vkdev::Native_Of<vkdev::Query>(other.Get())->ended);
    }
}

} // namespace
