// Projectors on Mesa's CPU Vulkan renderer through the library front (128 x 96, validation layer
// on). A decal: a projector's box cut out of a flat mesh and drawn, read back from the window; a
// projection maps camera units to 40 pixels around the picture's centre (64, 48), y up. A
// render-to-texture: a cube drawn into the projector's 64 x 64 target from above, the target read
// back. The pictures are saved as gpu-pictures/projector-*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/DecalMesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/Projector.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshFixture.h"
#include "Tests/Support/CodeMadeTexture.h"
#include "Tests/Support/EngineFrameHarness.h"
#include "Tests/Support/ShotCheck.h"
#include "Tests/Support/TargetReadBack.h"

namespace {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
constexpr float PIXELS_PER_UNIT = 40.0f;
constexpr float CENTRE_X = 64.0f;
constexpr float CENTRE_Y = 48.0f;
constexpr uint32_t OPAQUE_SHADER = ShaderClass::PASS_ALWAYS | ShaderClass::COLOR_WRITE |
                                   (1u << ShaderClass::PRIMARY_GRADIENT_SHIFT) |
                                   (ShaderClass::SRCBLEND_ONE << ShaderClass::SRC_BLEND_SHIFT);

Matrix4x4 Projection()
{
    Matrix4x4 projection;
    projection[0] = {2.0f * PIXELS_PER_UNIT / WIDTH, 0, 0, 2.0f * CENTRE_X / WIDTH - 1.0f};
    projection[1] = {0, 2.0f * PIXELS_PER_UNIT / HEIGHT, 0, 1.0f - 2.0f * CENTRE_Y / HEIGHT};
    projection[2] = {0, 0, -0.01f, 0};
    projection[3] = {0, 0, 0, 1};
    return projection;
}

class ProjectorGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GpuTest::Use_Shaders_Beside_Program();
        DeviceLayerHooks hooks;
        VertexMaterialClass::Install_Hooks(hooks);
        RenderDevice::Set_Device_Layer_Hooks(hooks);
    }
    void TearDown() override { RenderDevice::Set_Device_Layer_Hooks({}); }

    // A 2 × 2 square at depth 5, centred on the view, with the decal of a generator looking down -z
    // over x in [-0.5, 0.5], y in [-0.25, 0.75]; its pass draws with the shader and stage-0 texture.
    // Drawn twice on black and presented; the window read back and saved under the name.
    std::vector<uint8_t> Draw_Decal(uint32_t shader, TextureClass* texture, const char* picture)
    {
        MeshDef def;
        def.Header.Name = "Ground";
        def.Shape = Grid_Shape(4, 4, 0.5f, -5.0f);
        auto mesh = mesh_fixture::Load_Mesh(Mesh_Chunk(def));
        EXPECT_NE(mesh, nullptr);
        if (mesh == nullptr)
            return {};
        Matrix3D centred;
        centred.Set_Translation({-1.0f, -1.0f, 0.0f});
        mesh->Set_Transform(centred);

        Matrix3D above;
        above.Set_Translation({0.0f, 0.0f, 10.0f});
        generator.Set_Transform(above);
        generator.Set_Ortho_Projection(-0.5f, 0.5f, -0.25f, 0.75f, 1.0f, 30.0f);
        generator.Peek_Material_Pass()->Set_Shader(ShaderClass(shader));
        if (texture != nullptr)
            generator.Peek_Material_Pass()->Set_Texture(texture, 0);
        auto* material = new VertexMaterialClass();
        material->Set_Lighting(false);
        generator.Peek_Material_Pass()->Set_Material(material);
        material->Release_Ref();
        mesh->Create_Decal(&generator);
        EXPECT_NE(mesh->Peek_Decal_Mesh(), nullptr);
        if (mesh->Peek_Decal_Mesh() == nullptr)
            return {};
        EXPECT_EQ(mesh->Peek_Decal_Mesh()->Decal_Count(), 1);

        const float black[3] = {0.0f, 0.0f, 0.0f};
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
            RenderDevice::Set_Viewport(YY3DViewport{0, 0, uint32_t(WIDTH), uint32_t(HEIGHT), 0.0f, 1.0f});
            RenderDevice::Set_View_Identity();
            RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, Projection());
            mesh->Peek_Decal_Mesh()->Render();
            EXPECT_EQ(YY3D::End_Render(true), 0);
        }
        std::vector<uint8_t> pixels = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
        EXPECT_EQ(pixels.size(), size_t(WIDTH) * HEIGHT * 4);
        if (pixels.size() == size_t(WIDTH) * HEIGHT * 4)
            Tests::Save_Shot(picture, pixels, WIDTH, HEIGHT);
        return pixels;
    }

    GpuTest::EngineFrame frame{WIDTH, HEIGHT};
    DecalGeneratorClass generator{1};
};

TEST_F(ProjectorGpuTest, ADecalCoversTheProjectorsBoxOfAFlatMesh)
{
    ASSERT_EQ(frame.Start(), "");
    const std::vector<uint8_t> pixels = Draw_Decal(OPAQUE_SHADER, nullptr, "projector-decal");
    ASSERT_EQ(pixels.size(), size_t(WIDTH) * HEIGHT * 4);

    // The box spans pixels x 44..83 and rows 18..57: its edge pixels are lit, the pixels just outside
    // are the background, and so is the rest of the mesh.
    struct Probe {
        int x;
        int y;
        bool lit;
    };
    const Probe probes[] = {{64, 38, true},  {44, 18, true},  {83, 57, true},  {43, 38, false}, {84, 38, false},
                            {64, 17, false}, {64, 58, false}, {30, 80, false}, {120, 90, false}};
    for (const Probe& p : probes) {
        const Tests::ShotColour read = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, p.x, p.y);
        std::cout << "pixel (" << p.x << ", " << p.y << ") read (" << read.r << ", " << read.g << ", " << read.b << ")"
                  << std::endl;
        if (p.lit) {
            EXPECT_GE(read.r, 250) << p.x << ", " << p.y;
            EXPECT_GE(read.g, 250) << p.x << ", " << p.y;
        } else {
            EXPECT_EQ(read.r + read.g + read.b, 0) << p.x << ", " << p.y;
        }
    }
}

// A 64 x 64 texture of four 32 x 32 blocks (A8R8G8B8 words): red, green on the top half; blue,
// yellow on the bottom one.
constexpr int QUADRANT_SIZE = 64;
constexpr uint32_t QUADRANTS[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFF00u}};

TextureClass* Make_Quadrant_Texture()
{
    constexpr uint32_t SIZE = QUADRANT_SIZE;
    return GpuTest::Make_Code_Texture(SIZE, SIZE, true,
                                      [](uint32_t x, uint32_t y) { return QUADRANTS[2 * y / SIZE][2 * x / SIZE]; });
}

TEST_F(ProjectorGpuTest, ATexturedDecalShowsTheTexelsOfTheProjectorMapping)
{
    ASSERT_EQ(frame.Start(), "");
    // The same box as the plain decal, now carrying the quadrant texture.
    TextureClass* texture = Make_Quadrant_Texture();
    const std::vector<uint8_t> pixels =
        Draw_Decal(OPAQUE_SHADER | ShaderClass::TEXTURING, texture, "projector-textured-decal");
    texture->Release_Ref();
    ASSERT_EQ(pixels.size(), size_t(WIDTH) * HEIGHT * 4);

    // Each probe's expected colour is the block holding the texel the generator's mapping gives the
    // mesh point under the pixel (object space: the mesh is moved by (-1, -1)); outside the box the
    // background stays black.
    struct Probe {
        int x;
        int y;
    };
    const Probe inside[] = {{54, 28}, {73, 28}, {54, 47}, {73, 47}};
    int blocksSeen = 0;
    for (const Probe& p : inside) {
        const Vector3 point((p.x + 0.5f - CENTRE_X) / PIXELS_PER_UNIT + 1.0f,
                            (CENTRE_Y - p.y - 0.5f) / PIXELS_PER_UNIT + 1.0f, -5.0f);
        const Vector3 mapped = generator.Compute_Texture_Coordinate(point);
        const float u = mapped.X / mapped.Z;
        const float v = mapped.Y / mapped.Z;
        const int column = std::clamp(int(std::floor(u * QUADRANT_SIZE)), 0, QUADRANT_SIZE - 1);
        const int row = std::clamp(int(std::floor(v * QUADRANT_SIZE)), 0, QUADRANT_SIZE - 1);
        const uint32_t word = QUADRANTS[2 * row / QUADRANT_SIZE][2 * column / QUADRANT_SIZE];
        blocksSeen |= 1 << (2 * (2 * row / QUADRANT_SIZE) + 2 * column / QUADRANT_SIZE);
        const Tests::ShotColour read = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, p.x, p.y);
        const int r = int(word >> 16 & 0xFF), g = int(word >> 8 & 0xFF), b = int(word & 0xFF);
        std::cout << "pixel (" << p.x << ", " << p.y << ") at (u, v) = (" << u << ", " << v << ") read (" << read.r
                  << ", " << read.g << ", " << read.b << "), computed (" << r << ", " << g << ", " << b << ")"
                  << std::endl;
        EXPECT_NEAR(read.r, r, 3) << p.x << ", " << p.y;
        EXPECT_NEAR(read.g, g, 3) << p.x << ", " << p.y;
        EXPECT_NEAR(read.b, b, 3) << p.x << ", " << p.y;
    }
    EXPECT_EQ(blocksSeen, 0xF) << "the four probes of the quarters see the four blocks";
    for (const Probe& p : {Probe{43, 38}, Probe{84, 38}, Probe{64, 17}, Probe{64, 58}}) {
        const Tests::ShotColour read = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, p.x, p.y);
        EXPECT_EQ(read.r + read.g + read.b, 0) << p.x << ", " << p.y;
    }
}

TEST_F(ProjectorGpuTest, ACubeRenderedIntoTheTargetShowsItsSilhouette)
{
    constexpr uint32_t TARGET = 64;
    constexpr uint32_t CUBE_COLOUR = 0xC04020FFu; // 0xRRGGBBAA as the colour chunk stores it
    YY3DAssetManager manager;                     // made before the device starts: the mesh renderer comes with it
    ASSERT_EQ(frame.Start(), "");

    // A cube of half extent 1 at the origin in its vertex colour, unlit and opaque.
    MeshDef def;
    def.Header.Name = "Cube";
    def.Shape = Box_Shape(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
    def.Chunks.push_back(Mesh_Colors_Chunk(0x0D, std::vector<uint32_t>(def.Shape.Vertices.size(), CUBE_COLOUR)));
    auto cube = mesh_fixture::Load_Mesh(Mesh_Chunk(def));
    ASSERT_NE(cube, nullptr);
    auto* material = new VertexMaterialClass();
    material->Set_Lighting(false);
    MeshMatDescClass& description = *cube->Peek_Model()->Peek_Current_Description();
    description.Set_Single_Material(material, 0);
    description.Set_Single_Shader(ShaderClass(ShaderClass::OPAQUE_DEFAULT), 0);
    material->Release_Ref();

    // Seen from 10 above, looking down -z over x and y in [-2, 2]: the cube's top face covers the
    // middle half of the target.
    TexProjectClass projector;
    Matrix3D above;
    above.Set_Translation({0.0f, 0.0f, 10.0f});
    projector.Set_Transform(above);
    projector.Set_Ortho_Projection(-2.0f, 2.0f, -2.0f, 2.0f, 1.0f, 30.0f);
    TextureClass* target = RenderDevice::Create_Render_Target_Texture(TARGET, TARGET, YY3D_FORMAT_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    projector.Set_Render_Target(target);
    target->Release_Ref();

    // No depth target: the projection draws with the default depth buffer, which it clears first (its
    // contents after the last present are undefined, so a depth-tested cube could vanish).
    CameraClass camera;
    RenderInfoClass info(camera);
    ASSERT_TRUE(projector.Render_Projection(*cube, info));
    const std::vector<uint8_t> texels = GpuTest::Read_Target(*projector.Peek_Render_Target(), TARGET);
    ASSERT_EQ(texels.size(), size_t(TARGET) * TARGET * 4);
    std::cout << "saved " << Tests::Save_Shot("projector-cube", texels, TARGET, TARGET).string() << std::endl;

    // The viewport keeps one texel free at each edge (x and y from 1 to 63): the cube spans texels
    // 16.5 .. 47.5 of the target's rows and columns; a non-additive projector clears to white.
    struct Probe {
        int x;
        int y;
        bool cube;
    };
    const Probe probes[] = {{32, 32, true},  {18, 18, true},  {45, 45, true},  {18, 45, true}, {14, 32, false},
                            {50, 32, false}, {32, 14, false}, {32, 50, false}, {2, 2, false},  {61, 61, false}};
    int silhouette = 0;
    for (int y = 0; y < int(TARGET); ++y)
        for (int x = 0; x < int(TARGET); ++x)
            if (Tests::Shot_Pixel(texels, TARGET, TARGET, x, y).b < 128)
                ++silhouette;
    std::cout << "cube texels " << silhouette << " (computed 31 x 31 = 961)" << std::endl;
    EXPECT_NEAR(silhouette, 961, 2 * 31 + 1);
    for (const Probe& p : probes) {
        const Tests::ShotColour read = Tests::Shot_Pixel(texels, TARGET, TARGET, p.x, p.y);
        std::cout << "texel (" << p.x << ", " << p.y << ") read (" << read.r << ", " << read.g << ", " << read.b << ")"
                  << std::endl;
        if (p.cube) {
            EXPECT_NEAR(read.r, 0xC0, 2) << p.x << ", " << p.y;
            EXPECT_NEAR(read.g, 0x40, 2) << p.x << ", " << p.y;
            EXPECT_NEAR(read.b, 0x20, 2) << p.x << ", " << p.y;
        } else {
            EXPECT_EQ(read.r + read.g + read.b, 3 * 255) << p.x << ", " << p.y;
        }
    }
}

} // namespace
