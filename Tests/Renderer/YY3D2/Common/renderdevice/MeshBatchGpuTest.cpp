// The mesh batcher on Mesa's CPU Vulkan renderer through YY3D::Render (128 x 96, validation layer
// on): a vertex-coloured box seen by a fixed camera covers the rectangle its nearest face projects
// to, in its vertex colour, and 50 instances of one model give the same picture with mesh
// instancing on and off; a two-bone arm bent at its elbow looks the same skinned by the vertex shader
// and on the processor. Each read-back is saved as a PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Tests/Support/EngineFrameHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/ShotCheck.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

// Small enough to check pixel by pixel; the expected positions in the tests are all worked out
// from these two numbers.
constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
constexpr float PI = 3.14159265f;
// 0xRRGGBBAA as the colour chunk stores it.
constexpr uint32_t BOX_COLOUR = 0xC04020FFu;

// Writes the definition to chunks in memory and reads it back with the loader, so the mesh takes
// the same way as one from a file. The definition is taken by value because the colour chunk is
// added to it here. The caller owns the returned reference.
MeshClass* Load_Mesh(MeshDef def)
{
    // One colour for each vertex, counted from the finished shape, so all vertices must be in the
    // definition before this call.
    def.Chunks.push_back(Mesh_Colors_Chunk(0x0D, std::vector<uint32_t>(def.Shape.Vertices.size(), BOX_COLOUR)));
    ModelFileBuilder builder;
    builder.Chunk(Mesh_Chunk(def));
    Tests::MemoryFileClass file(builder.Bytes(), "box.y3d");
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    // Moves the reader into the mesh chunk, which Load_Y3D expects to be open. EXPECT is used
    // because ASSERT needs a function that returns void.
    EXPECT_TRUE(reader.Next_Chunk());
    auto* mesh = new MeshClass;
    EXPECT_EQ(mesh->Load_Y3D(reader), MeshClass::LOAD_OK);
    // Unlit, so the vertex colours are what is drawn; opaque.
    auto* material = new VertexMaterialClass;
    material->Set_Lighting(false);
    MeshMatDescClass& description = *mesh->Peek_Model()->Peek_Current_Description();
    description.Set_Single_Material(material, 0);
    description.Set_Single_Shader(ShaderClass(ShaderClass::OPAQUE_DEFAULT), 0);
    // The description holds its own reference by now, so the one from new is given up.
    material->Release_Ref();
    return mesh;
}

MeshClass* Load_Box(float extent)
{
    MeshDef def;
    def.Header.Name = "Box";
    def.Shape = Box_Shape(Vector3(0.0f, 0.0f, 0.0f), Vector3(extent, extent, extent));
    return Load_Mesh(def);
}

// Two boxes from 0 to 2 along x in their bones' spaces: the first on pivot 0, the second on pivot 1.
MeshClass* Load_Arm()
{
    MeshDef def;
    def.Header.Name = "Arm";
    // Centre 1 and half extent 1 along x give 0 to 2, so the segment starts at its bone's origin
    // and turns about its end.
    const MeshShapeDef segment = Box_Shape(Vector3(1.0f, 0.0f, 0.0f), Vector3(1.0f, 0.3f, 0.3f));
    std::vector<uint16_t> links;
    for (uint16_t bone = 0; bone < 2; ++bone) {
        // Taken before this segment's vertices are added: the number of vertices so far is what
        // its triangle indices must be shifted by. Read later, the second segment's triangles
        // would point past their own vertices.
        const auto base = uint16_t(def.Shape.Vertices.size());
        for (const Vector3& v : segment.Vertices) {
            def.Shape.Vertices.push_back(v);
            // One bone index for each vertex, pushed in step with the vertices, since the
            // influence chunk is matched to them by position.
            links.push_back(bone);
        }
        for (const Vector3i16& t : segment.Triangles)
            def.Shape.Triangles.push_back({uint16_t(t.I + base), uint16_t(t.J + base), uint16_t(t.K + base)});
        def.Shape.SurfaceTypes.insert(def.Shape.SurfaceTypes.end(), segment.SurfaceTypes.begin(),
                                      segment.SurfaceTypes.end());
    }
    def.Header.Attributes = 0x00020000; // skin
    // This assignment replaces the chunk list; Load_Mesh adds the colours behind it afterwards.
    def.Chunks = {Mesh_Influences_Chunk(links)};
    return Load_Mesh(def);
}

// The arm's pose: pivot 0 at the origin, pivot 1 at (2, 0, 0) of it, turned by 90 degrees about z.
class ArmPose : public RenderObjClass {
public:
    // The hierarchy is written and read back like the meshes. The first pivot has no parent
    // (0xFFFFFFFF), the second hangs on pivot 0. Its rotation is a quaternion with z = w = 0.7071,
    // sine and cosine of 45 degrees, which turns by 90 degrees. A point (1, 0, 0) of the lower
    // bone thus lands at (2, 1, 0).
    ArmPose()
    {
        HierarchyDef def{"ArmPose", 0x40000, {}};
        def.Pivots.push_back(PivotDef{"Upper", 0xFFFFFFFFu, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
        def.Pivots.push_back(PivotDef{"Lower", 0u, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.70710678f, 0.70710678f}});
        ModelFileBuilder builder;
        builder.Hierarchy(def);
        Tests::MemoryFileClass file(builder.Bytes(), "pose.y3d");
        file.Open(FileClass::READ);
        ChunkReaderClass reader(&file);
        EXPECT_TRUE(reader.Next_Chunk());
        tree.Load(reader);
        // Works out the pivots' transforms from the base pose with the root at the origin; the
        // tree holds no usable pose for skinning before this.
        tree.Pose_Base(Matrix3D());
    }
    // The object serves only as the arm's container, which supplies the bones through Get_HTree;
    // it is not put into a scene, so cloning and rendering stay empty.
    RenderObjClass* Clone() const override { return nullptr; }
    void Render(RenderInfoClass&) override {}
    const HTreeClass* Get_HTree() const override { return &tree; }
    HTreeClass tree;
};

class MeshBatchGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before Start, which needs to find the shaders when it brings up the device.
        GpuTest::Use_Shaders_Beside_Program();
        // Start returns an error text, empty on success, so a failure is printed with its reason
        // and stops the test before anything is drawn.
        ASSERT_EQ(frame.Start(), "");
        ASSERT_NE(Peek_Mesh_Renderer_Instance(), nullptr);
        ASSERT_EQ(YY3D::Peek_Mesh_Renderer(), Peek_Mesh_Renderer_Instance());
        // 60 degrees across; the vertical angle follows from the aspect so that pixels are square:
        // tan(30 degrees) * 96 / 128 = 0.433, about 46.8 degrees.
        camera.Set_View_Plane(PI / 3.0f, 2.0f * std::atan(std::tan(PI / 6.0f) * HEIGHT / WIDTH));
        camera.Set_Clip_Planes(1.0f, 100.0f);
        Matrix3D transform;
        transform.Set_Translation({0.0f, 0.0f, 10.0f});
        camera.Set_Transform(transform);
    }
    // The instancing switch is shared by the whole process, and TearDown also runs when a test
    // stops at a failed ASSERT, so the next test starts with it on.
    void TearDown() override { RenderDevice::Set_Mesh_Instancing(true); }

    // Two presented frames of the scene on black, then the window.
    std::vector<uint8_t> Draw(SimpleSceneClass& scene)
    {
        const float black[3] = {0.0f, 0.0f, 0.0f};
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
            EXPECT_EQ(YY3D::Render(scene, camera), 0);
            EXPECT_EQ(YY3D::End_Render(true), 0);
        }
        // Four bytes for each pixel in the order blue, green, red, alpha, row by row from the top;
        // the tests index by that.
        return GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
    }

    // Declared before frame, so it is destroyed after it: members go in reverse order.
    YY3DAssetManager manager;
    GpuTest::EngineFrame frame{WIDTH, HEIGHT};
    CameraClass camera;
};

TEST_F(MeshBatchGpuTest, BoxCoversItsProjectedNearFaceInItsVertexColour)
{
    // Made with new because the scene is reference counted and ends with its last Release_Ref.
    auto* scenePointer = new SimpleSceneClass;
    SimpleSceneClass& scene = *scenePointer;
    MeshClass* box = Load_Box(1.0f);
    scene.Add_Render_Object(box);
    const std::vector<uint8_t> pixels = Draw(scene);
    ASSERT_EQ(pixels.size(), size_t(WIDTH) * HEIGHT * 4);
    std::cout << "saved " << Tests::Save_Shot("mesh-batch-box", pixels, WIDTH, HEIGHT).string() << std::endl;

    // The near face (z = 1) at distance 9: half extent 1/9 over tan(30 degrees) of the half width.
    const float halfX = (1.0f / 9.0f) / std::tan(PI / 6.0f) * (WIDTH / 2.0f);
    const float halfY = halfX; // square pixels: the vertical field was made from the aspect
    const int expectLeft = int(std::lround(WIDTH / 2.0f - halfX));
    // One less because the measured right and bottom edges are the last lit pixel, not the one
    // after it.
    const int expectRight = int(std::lround(WIDTH / 2.0f + halfX)) - 1;
    const int expectTop = int(std::lround(HEIGHT / 2.0f - halfY));
    const int expectBottom = int(std::lround(HEIGHT / 2.0f + halfY)) - 1;
    // Starts inside out, so the first lit pixel sets all four edges. If nothing was drawn they
    // stay at 128 and -1 and the checks below fail.
    int left = WIDTH, right = -1, top = HEIGHT, bottom = -1;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const uint8_t* p = &pixels[(size_t(y) * WIDTH + x) * 4];
            // Alpha is left out of the sum, since the black background may carry any alpha.
            if (p[0] + p[1] + p[2] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    std::cout << "projected corners (" << expectLeft << ", " << expectTop << ") (" << expectRight << ", "
              << expectBottom << "), measured (" << left << ", " << top << ") (" << right << ", " << bottom << ")"
              << std::endl;
    EXPECT_NEAR(left, expectLeft, 1);
    EXPECT_NEAR(right, expectRight, 1);
    EXPECT_NEAR(top, expectTop, 1);
    EXPECT_NEAR(bottom, expectBottom, 1);
    const uint8_t* middle = &pixels[(size_t(HEIGHT / 2) * WIDTH + WIDTH / 2) * 4];
    // Red is byte 2 and blue byte 0, so the colour 0xC04020 is compared from back to front.
    EXPECT_NEAR(middle[2], 0xC0, 2);
    EXPECT_NEAR(middle[1], 0x40, 2);
    EXPECT_NEAR(middle[0], 0x20, 2);
    scene.Remove_Render_Object(box);
    box->Release_Ref();
    scenePointer->Release_Ref();
}

TEST_F(MeshBatchGpuTest, FiftyInstancesLookTheSameWithAndWithoutInstancing)
{
    auto* scenePointer = new SimpleSceneClass;
    SimpleSceneClass& scene = *scenePointer;
    MeshClass* model = Load_Box(0.3f);
    std::vector<MeshClass*> boxes;
    for (int i = 0; i < 50; ++i) {
        auto* box = static_cast<MeshClass*>(model->Clone());
        Matrix3D place;
        // A grid of 10 by 5 with spacing 1, from -4.5 to 4.5 and -2 to 2. The boxes are 0.6 wide,
        // so none hides another, and the whole grid fits the view, which is about 5.6 units to
        // each side at the near faces.
        place.Set_Translation({float(i % 10) - 4.5f, float(i / 10) - 2.0f, 0.0f});
        box->Set_Transform(place);
        scene.Add_Render_Object(box);
        boxes.push_back(box);
    }
    RenderDevice::Set_Mesh_Instancing(true);
    // Both pictures come from the same scene and camera; only the switch differs between them.
    const std::vector<uint8_t> instanced = Draw(scene);
    RenderDevice::Set_Mesh_Instancing(false);
    const std::vector<uint8_t> separate = Draw(scene);
    std::cout << "saved " << Tests::Save_Shot("mesh-batch-instanced", instanced, WIDTH, HEIGHT).string() << std::endl;
    std::cout << "saved " << Tests::Save_Shot("mesh-batch-separate", separate, WIDTH, HEIGHT).string() << std::endl;
    ASSERT_EQ(instanced.size(), separate.size());
    int differing = 0;
    int lit = 0;
    // Steps by whole pixels and compares the three colours, leaving out alpha.
    for (size_t i = 0; i < instanced.size(); i += 4) {
        if (instanced[i] != separate[i] || instanced[i + 1] != separate[i + 1] || instanced[i + 2] != separate[i + 2])
            ++differing;
        if (instanced[i + 2] > 0x80)
            ++lit;
    }
    EXPECT_LE(differing, 1);
    // Two black pictures would also be equal, so this sets a floor. Each near face is nearly 7
    // pixels wide, about 47 pixels in area, well above the 9 counted for each box.
    EXPECT_GT(lit, 50 * 9) << "every box drawn";
    for (MeshClass* box : boxes) {
        scene.Remove_Render_Object(box);
        box->Release_Ref();
    }
    model->Release_Ref();
    scenePointer->Release_Ref();
}

TEST_F(MeshBatchGpuTest, ProcessorSkinnedArmIsBentAtItsElbow)
{
    auto* scenePointer = new SimpleSceneClass;
    ArmPose pose;
    MeshClass* arm = Load_Arm();
    // The pose is a local object and the arm refers to it for its bones, so the arm is detached
    // from it again before the end of the test.
    arm->Set_Container(&pose);
    scenePointer->Add_Render_Object(arm);
    // Goes through the command-line switch, so this also covers the option that sends skinning to
    // the processor.
    RenderDevice::Read_Gpu_Skinning_Switch({"-cpuSkinning"});
    const std::vector<uint8_t> cpu = Draw(*scenePointer);
    // The switch is shared with the other tests and TearDown does not touch it, so it is put back
    // right after the draw.
    RenderDevice::Set_Gpu_Skinning(true);
    std::cout << "saved " << Tests::Save_Shot("mesh-batch-arm-cpu", cpu, WIDTH, HEIGHT).string() << std::endl;
    ASSERT_EQ(cpu.size(), size_t(WIDTH) * HEIGHT * 4);
    // Reads the red byte at a point of the plane z = 0. At distance 10, half the width covers 5.77
    // units, so one unit is about 11 pixels; y is subtracted because rows count downwards. The
    // point (2, 1.2) becomes column 86, row 34.
    const auto red = [&](float x, float y) {
        const float scale = (WIDTH / 2.0f) / (10.0f * std::tan(PI / 6.0f));
        const int px = int(WIDTH / 2.0f + x * scale);
        const int py = int(HEIGHT / 2.0f - y * scale);
        return int(cpu[(size_t(py) * WIDTH + px) * 4 + 2]);
    };
    // Upper segment along x from 0 to 2, the lower one turned upwards from the elbow at (2, 0); where
    // an unbent arm would go on along x stays empty.
    EXPECT_NEAR(red(1.0f, 0.0f), 0xC0, 2);
    // Lies on the lower segment only when it is bent: turned upwards, it covers x from 1.7 to 2.3
    // and y from 0 to 2. Unbent it would reach along x to 4 and light the point (3.2, 0) instead.
    EXPECT_NEAR(red(2.0f, 1.2f), 0xC0, 2);
    EXPECT_EQ(red(3.2f, 0.0f), 0);
    scenePointer->Remove_Render_Object(arm);
    arm->Set_Container(nullptr);
    arm->Release_Ref();
    scenePointer->Release_Ref();
}

// The same bent arm moved by its bones in the fixed-function vertex shader and on the processor.
TEST_F(MeshBatchGpuTest, BentArmLooksTheSameSkinnedOnTheGpuAndOnTheProcessor)
{
    auto* scenePointer = new SimpleSceneClass;
    ArmPose pose;
    MeshClass* arm = Load_Arm();
    arm->Set_Container(&pose);
    // Without this the arm could be skinned on the processor both times and the pictures would
    // agree without showing anything.
    ASSERT_TRUE(arm->Can_GPU_Skin()) << "two bones fit the palette";
    scenePointer->Add_Render_Object(arm);
    RenderDevice::Read_Gpu_Skinning_Switch({});
    const std::vector<uint8_t> gpu = Draw(*scenePointer);
    // Read before the second Draw, while the statistics still belong to the frames skinned by the
    // shader.
    char statistics[2048];
    RenderDevice::Get_Frame_Statistics_Text(statistics, sizeof statistics);
    EXPECT_NE(std::string(statistics).find(" skinning zeichnungen "), std::string::npos)
        << "the arm went to the render core with its bones: " << statistics;
    RenderDevice::Read_Gpu_Skinning_Switch({"-cpuSkinning"});
    const std::vector<uint8_t> cpu = Draw(*scenePointer);
    RenderDevice::Set_Gpu_Skinning(true);
    std::cout << "saved " << Tests::Save_Shot("mesh-batch-arm-gpu", gpu, WIDTH, HEIGHT).string() << std::endl;
    std::cout << "saved " << Tests::Save_Shot("mesh-batch-arm-gpu-reference", cpu, WIDTH, HEIGHT).string() << std::endl;
    ASSERT_EQ(gpu.size(), cpu.size());
    int differing = 0;
    for (size_t i = 0; i < gpu.size(); i += 4)
        if (gpu[i] != cpu[i] || gpu[i + 1] != cpu[i + 1] || gpu[i + 2] != cpu[i + 2])
            ++differing;
    // Shader and processor round differently, so a pixel on an edge may fall either way; two are
    // allowed in the whole picture.
    EXPECT_LE(differing, 2);
    scenePointer->Remove_Render_Object(arm);
    // The pose leaves scope at the end of the test, so the arm must not keep it as its container.
    arm->Set_Container(nullptr);
    arm->Release_Ref();
    scenePointer->Release_Ref();
}

} // namespace
