// The mesh batcher over a recording render core: vertex-format keys, containers and categories made
// by registration, the 16-bit refusal, deferred deletion, and what a flush sends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshFixture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"

namespace {

using mesh_fixture::Held;

struct ModelSpec {
  int32_t Triangles = 1;
  int32_t Vertices = 3;
  bool Colours0 = false;
  bool Colours1 = false;
  int32_t UvSets = 0;
  bool Sorted = false;
  // Triangle t gets shader ShaderBase + (t % Shaders) in pass 0.
  int32_t Shaders = 1;
  uint32_t ShaderBase = 0x0008441B;
};

Held<MeshModelClass> Make_Model(const ModelSpec& spec)
{
  Held<MeshModelClass> model(new MeshModelClass);
  model->Initialize(spec.Triangles, spec.Vertices, 1);
  Vector3* positions = model->Get_Vertex_Array();
  for (int32_t v = 0; v < spec.Vertices; ++v) positions[v] = Vector3(float(v), float(v % 2), 0.0f);
  Vector3i16* triangles = model->Get_Polygon_Array();
  for (int32_t t = 0; t < spec.Triangles; ++t)
    triangles[t] = {uint16_t((3 * t) % spec.Vertices), uint16_t((3 * t + 1) % spec.Vertices), uint16_t((3 * t + 2) % spec.Vertices)};
  MeshMatDescClass& description = *model->Peek_Current_Description();
  if (spec.Colours0) {
    uint32_t* colours = description.Get_Color_Array(0, true);
    for (int32_t v = 0; v < spec.Vertices; ++v) colours[v] = 0xFF102030u + uint32_t(v);
  }
  if (spec.Colours1) description.Get_Color_Array(1, true);
  for (int32_t set = 0; set < spec.UvSets; ++set) {
    std::vector<Vector2> uv(size_t(spec.Vertices), Vector2(0.25f * float(set + 1), 0.5f));
    description.Install_UV_Array(0, set, uv.data(), spec.Vertices);
  }
  for (int32_t t = 0; t < spec.Triangles; ++t)
    description.Set_Shader(t, ShaderClass(spec.ShaderBase + uint32_t(t % spec.Shaders)), 0);
  model->Set_Flag(MeshGeometryClass::SORT, spec.Sorted);
  return model;
}

int32_t Renderer_Count(MeshModelClass& model) { return model.Get_Polygon_Renderers().Count(); }

// The batcher installed over the recording core, its skin list made as at device set-up.
class MeshBatchTest : public YY3DFrame {
protected:
  void SetUp() override
  {
    YY3DFrame::SetUp();
    Install_Mesh_Renderer_Hooks(hooks);
    RenderDevice::Set_Device_Layer_Hooks(hooks);
    batcher = Peek_Mesh_Renderer_Instance();
    YY3D::Set_Mesh_Renderer(batcher);
    batcher->Init_Skin_Container_List();
  }
  void TearDown() override
  {
    batcher->Set_Camera(nullptr);
    batcher->Invalidate(false);
    YY3DFrame::TearDown();
    YY3D::Set_Mesh_Renderer(nullptr);
  }
  FVFCategoryContainer* First_Container(int32_t list = 0) { return batcher->Peek_FVF_List(list)->Peek_Head(); }

  MeshRendererClass* batcher = nullptr;
};

using MeshBatchRegistrationTest = MeshBatchTest;

TEST_F(MeshBatchRegistrationTest, VertexFormatKeysAndVertexContents)
{
  struct Case {
    ModelSpec Spec;
    uint32_t Key;
  };
  const Case cases[] = {
      {{.Colours0 = true, .Colours1 = true, .UvSets = 2}, 0x2D2},
      {{.Sorted = true}, 0x252},
      {{}, 0x012},
  };
  for (const Case& c : cases) {
    Held<MeshModelClass> model = Make_Model(c.Spec);
    batcher->Register_Mesh_Type(model.get());
    ASSERT_TRUE(model->Has_Polygon_Renderers());
    EXPECT_EQ(model->Peek_First_Polygon_Renderer()->Peek_Container()->Get_FVF(), c.Key);
    batcher->Unregister_Mesh_Type(model.get());
    batcher->Clear_Pending_Delete_Lists();
  }
  // A sorted model without colours has white vertices; its coordinate sets without arrays stay unwritten.
  Held<MeshModelClass> sorted = Make_Model({.Sorted = true});
  batcher->Register_Mesh_Type(sorted.get());
  auto* container = static_cast<RigidFVFCategoryContainer*>(sorted->Peek_First_Polygon_Renderer()->Peek_Container());
  auto* buffer = static_cast<SortingVertexBufferClass*>(container->Peek_Vertex_Buffer());
  ASSERT_NE(buffer, nullptr);
  uint32_t colour = 0;
  std::memcpy(&colour, buffer->Get_Array() + 44 + 24, 4);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  float u = 1.0f;
  std::memcpy(&u, buffer->Get_Array() + 44 + 28, 4);
  EXPECT_EQ(u, 0.0f) << "an unwritten set keeps the buffer's zeroes";
}

TEST_F(MeshBatchRegistrationTest, SameModelTwiceAddsNothingAndCombinationsMakeCategories)
{
  Held<MeshModelClass> model = Make_Model({.Triangles = 3, .Vertices = 9, .Shaders = 3});
  batcher->Register_Mesh_Type(model.get());
  EXPECT_EQ(Renderer_Count(*model), 3);
  const int32_t used = First_Container()->Used_Indices();
  batcher->Register_Mesh_Type(model.get());
  EXPECT_EQ(Renderer_Count(*model), 3);
  EXPECT_EQ(First_Container()->Used_Indices(), used);
  EXPECT_EQ(First_Container()->Pass_List(0).Count(), 3);
  // Same stage-0 texture for all: each new category goes right after the first, so A, C, B.
  MultiListIterator<TextureCategoryClass> it(First_Container()->Pass_List(0));
  std::vector<uint32_t> order;
  for (; !it.Is_Done(); it.Next()) order.push_back(it.Peek_Obj()->Key().Shader.Get_Bits());
  EXPECT_EQ(order, (std::vector<uint32_t>{0x0008441B, 0x0008441D, 0x0008441C}));

  Held<MeshModelClass> other = Make_Model({.ShaderBase = 0x0008441C});
  batcher->Register_Mesh_Type(other.get());
  EXPECT_EQ(First_Container()->Pass_List(0).Count(), 3);
  EXPECT_EQ(other->Peek_First_Polygon_Renderer()->Category->Renderers().Count(), 2);

  Held<MeshModelClass> many = Make_Model({.Triangles = 65, .Vertices = 195, .Shaders = 65, .ShaderBase = 0x00080000});
  batcher->Register_Mesh_Type(many.get());
  EXPECT_EQ(Renderer_Count(*many), 65) << "every combination is filed, past 64 too";
}

TEST_F(MeshBatchRegistrationTest, ModelThatDoesNotFitOpensANewContainerAtTheHead)
{
  Held<MeshModelClass> first = Make_Model({.Vertices = 3000});
  Held<MeshModelClass> second = Make_Model({.Vertices = 1500});
  batcher->Register_Mesh_Type(first.get());
  batcher->Register_Mesh_Type(second.get());
  EXPECT_EQ(batcher->Peek_FVF_List(0)->Count(), 2);
  EXPECT_EQ(First_Container(), second->Peek_First_Polygon_Renderer()->Peek_Container());
  EXPECT_NE(first->Peek_First_Polygon_Renderer()->Peek_Container(), second->Peek_First_Polygon_Renderer()->Peek_Container());
}

TEST_F(MeshBatchRegistrationTest, ModelsBeyondSixteenBitsAreRefused)
{
  Held<MeshModelClass> vertices = Make_Model({.Vertices = 65536});
  batcher->Register_Mesh_Type(vertices.get());
  EXPECT_FALSE(vertices->Has_Polygon_Renderers());
  Held<MeshModelClass> indices = Make_Model({.Triangles = 21846, .Vertices = 3});
  batcher->Register_Mesh_Type(indices.get());
  EXPECT_FALSE(indices->Has_Polygon_Renderers()) << "21846 x 3 = 65538 indices";
  Held<MeshModelClass> fits = Make_Model({.Triangles = 21845, .Vertices = 3});
  batcher->Register_Mesh_Type(fits.get());
  EXPECT_TRUE(fits->Has_Polygon_Renderers());
}

TEST_F(MeshBatchRegistrationTest, LastRendererQueuesCategoryAndContainerDestroyedAtTheNextClear)
{
  Held<MeshModelClass> model = Make_Model({});
  batcher->Register_Mesh_Type(model.get());
  batcher->Unregister_Mesh_Type(model.get());
  EXPECT_EQ(batcher->Pending_Category_Deletes(), 1);
  EXPECT_EQ(batcher->Pending_Container_Deletes(), 1);
  EXPECT_EQ(batcher->Peek_FVF_List(0)->Count(), 1) << "the container lives until the clear";
  batcher->Clear_Pending_Delete_Lists();
  EXPECT_EQ(batcher->Pending_Category_Deletes(), 0);
  EXPECT_EQ(batcher->Peek_FVF_List(0)->Count(), 0);
}

TEST_F(MeshBatchRegistrationTest, MeshCacheInvalidationReachesTheBatcher)
{
  Held<MeshModelClass> model = Make_Model({});
  batcher->Register_Mesh_Type(model.get());
  YY3D::Invalidate_Mesh_Cache();
  EXPECT_FALSE(model->Has_Polygon_Renderers());
  EXPECT_EQ(batcher->FVF_List_Count(), 0);
  EXPECT_NE(batcher->Peek_Skin_List(), nullptr);
}

// ---- flush ----

MeshDef Box_Mesh()
{
  MeshDef mesh;
  mesh.Header.Name = "Box";
  mesh.Shape = Box_Shape(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
  return mesh;
}

class MeshBatchFlushTest : public MeshBatchTest {
protected:
  void SetUp() override
  {
    MeshBatchTest::SetUp();
    camera.Set_View_Plane(1.0471976f, 1.0471976f);
    Matrix3D transform;
    transform.Set_Translation({0.0f, 0.0f, 10.0f});
    camera.Set_Transform(transform);
  }
  void Render(MeshClass& mesh, float opacity = 1.0f)
  {
    RenderInfoClass info(camera);
    info.OpacityOverride = opacity;
    mesh.Render(info);
  }
  CameraClass camera;
  YY3DAssetManager manager;
};

TEST_F(MeshBatchFlushTest, WithoutACameraNothingIsSentAndTheTasksStay)
{
  Held<MeshClass> mesh = mesh_fixture::Load_Mesh(Mesh_Chunk(Box_Mesh()));
  ASSERT_NE(mesh, nullptr);
  Render(*mesh);
  core.Clear_Calls();
  batcher->Flush();
  EXPECT_EQ(core.Count(46), 0u);
  batcher->Set_Camera(&camera);
  batcher->Flush();
  EXPECT_EQ(core.Count(46), 1u) << "the task queued before is drawn now";
  // The flush ends with stream 0 and the index buffer unbound.
  core.Clear_Calls();
  RenderDevice::Apply_Dirty_State();
  ASSERT_FALSE(core.Calls_Of(44).empty());
  ASSERT_FALSE(core.Calls_Of(45).empty());
  EXPECT_EQ(core.Calls_Of(44).back().pointer, nullptr);
  EXPECT_EQ(core.Calls_Of(45).back().pointer, nullptr);
}

TEST_F(MeshBatchFlushTest, HalfOpacityBlendsAndSetsAlphaReferenceThenRestoresIt)
{
  Held<MeshClass> mesh = mesh_fixture::Load_Mesh(Mesh_Chunk(Box_Mesh()));
  ASSERT_NE(mesh, nullptr);
  batcher->Set_Camera(&camera);
  Render(*mesh, 0.5f);
  core.Clear_Calls();
  batcher->Flush();
  std::vector<uint32_t> alphaReferences;
  for (const RecordedCall& call : core.Calls_Of(33))
    if (call.args[0] == 24) alphaReferences.push_back(call.args[1]);
  EXPECT_EQ(alphaReferences, (std::vector<uint32_t>{48, 96}));
  EXPECT_EQ(core.Count(46), 1u);
}

TEST_F(MeshBatchFlushTest, TwoTasksOfOneCategoryDrawInReverseQueuingOrder)
{
  Held<MeshClass> a = mesh_fixture::Load_Mesh(Mesh_Chunk(Box_Mesh()));
  ASSERT_NE(a, nullptr);
  Held<MeshClass> b(static_cast<MeshClass*>(a->Clone()));
  Matrix3D moved;
  moved.Set_Translation({2.0f, 0.0f, 0.0f});
  b->Set_Transform(moved);
  batcher->Set_Camera(&camera);
  Render(*a);
  Render(*b);
  core.transformsSent.clear();
  batcher->Flush();
  ASSERT_EQ(core.Count(46), 2u);
  std::vector<float> worldX;
  for (const auto& [index, matrix] : core.transformsSent)
    if (index == 256) worldX.push_back(matrix[3][0]);
  ASSERT_FALSE(worldX.empty());
  EXPECT_FLOAT_EQ(worldX.front(), 2.0f) << "the mesh queued last is drawn first";
}

} // namespace
