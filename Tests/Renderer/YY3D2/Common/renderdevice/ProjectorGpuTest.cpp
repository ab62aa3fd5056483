// Decals on Mesa's CPU Vulkan renderer through the library front (128 x 96, validation layer on),
// read back from the window: a projector's box cut out of a flat mesh and drawn as the decal. A
// projection maps camera units to 40 pixels around the picture's centre (64, 48), y up. The picture
// is saved as gpu-pictures/projector-decal.png.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

#include "Renderer/BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/renderdevice/DecalMesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"
#include "Renderer/YY3D2/Common/renderdevice/Projector.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshFixture.h"
#include "Tests/Support/EngineFrameHarness.h"
#include "Tests/Support/ShotCheck.h"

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
};

TEST_F(ProjectorGpuTest, ADecalCoversTheProjectorsBoxOfAFlatMesh)
{
  GpuTest::EngineFrame frame(WIDTH, HEIGHT);
  ASSERT_EQ(frame.Start(), "");
  // A 2 × 2 square at depth 5, centred on the view.
  MeshDef def;
  def.Header.Name = "Ground";
  def.Shape = Grid_Shape(4, 4, 0.5f, -5.0f);
  auto mesh = mesh_fixture::Load_Mesh(Mesh_Chunk(def));
  ASSERT_NE(mesh, nullptr);
  Matrix3D centred;
  centred.Set_Translation({-1.0f, -1.0f, 0.0f});
  mesh->Set_Transform(centred);

  // Looking down -z over x in [-0.5, 0.5], y in [-0.25, 0.75].
  DecalGeneratorClass generator(1);
  Matrix3D above;
  above.Set_Translation({0.0f, 0.0f, 10.0f});
  generator.Set_Transform(above);
  generator.Set_Ortho_Projection(-0.5f, 0.5f, -0.25f, 0.75f, 1.0f, 30.0f);
  generator.Peek_Material_Pass()->Set_Shader(ShaderClass(OPAQUE_SHADER));
  auto* material = new VertexMaterialClass();
  material->Set_Lighting(false);
  generator.Peek_Material_Pass()->Set_Material(material);
  material->Release_Ref();
  mesh->Create_Decal(&generator);
  ASSERT_NE(mesh->Peek_Decal_Mesh(), nullptr);
  ASSERT_EQ(mesh->Peek_Decal_Mesh()->Decal_Count(), 1);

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
  ASSERT_EQ(pixels.size(), size_t(WIDTH) * HEIGHT * 4);
  Tests::Save_Shot("projector-decal", pixels, WIDTH, HEIGHT);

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

} // namespace
