/*
 * Builds small models and meshes in code and runs them through the mesh batcher, with a recording
 * core in place of a device, so tests can look at containers and draw calls. Make_Model turns a
 * ModelSpec into a bare model whose vertex format, shaders and sort flag decide how it is batched.
 * MeshBatchTest installs the batcher during SetUp and empties it in TearDown, because it is a
 * single instance shared by all tests. MeshFrameTest adds a camera and loads meshes from written
 * chunks, which a test places, renders and then checks through the recorded draws.
 */
#pragma once
// The mesh batcher installed over the recording render core, models made in code and a box mesh
// from the model writer's chunks, seen by a fixed camera.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshFixture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"

namespace mesh_batch_fixture {

using mesh_fixture::Held;

// The defaults give the smallest model: one triangle on three vertices, no colours or texture
// coordinates, one shader. A test changes just the field whose effect on batching it checks.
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

inline Held<MeshModelClass> Make_Model(const ModelSpec& spec)
{
    Held<MeshModelClass> model(new MeshModelClass);
    model->Initialize(spec.Triangles, spec.Vertices, 1);
    Vector3* positions = model->Get_Vertex_Array();
    // y alternates between 0 and 1, so three neighbouring vertices never lie on one line and their
    // triangle has an area.
    for (int32_t v = 0; v < spec.Vertices; ++v)
        positions[v] = Vector3(float(v), float(v % 2), 0.0f);
    Vector3i16* triangles = model->Get_Polygon_Array();
    // Indices run on through the vertices and wrap at the end: with 5 vertices, triangle 1 is 3,
    // 4, 0. With 3 vertices every triangle is 0, 1, 2.
    for (int32_t t = 0; t < spec.Triangles; ++t)
        triangles[t] = {uint16_t((3 * t) % spec.Vertices), uint16_t((3 * t + 1) % spec.Vertices),
                        uint16_t((3 * t + 2) % spec.Vertices)};
    MeshMatDescClass& description = *model->Peek_Current_Description();
    if (spec.Colours0) {
        uint32_t* colours = description.Get_Color_Array(0, true);
        // Each vertex gets a different colour, so a test can tell which vertex a copied value came
        // from.
        for (int32_t v = 0; v < spec.Vertices; ++v)
            colours[v] = 0xFF102030u + uint32_t(v);
    }
    if (spec.Colours1)
        description.Get_Color_Array(1, true);
    for (int32_t set = 0; set < spec.UvSets; ++set) {
        // The first component names the set: 0.25 in set 0, 0.5 in set 1, and so on.
        std::vector<Vector2> uv(size_t(spec.Vertices), Vector2(0.25f * float(set + 1), 0.5f));
        description.Install_UV_Array(0, set, uv.data(), spec.Vertices);
    }
    for (int32_t t = 0; t < spec.Triangles; ++t)
        description.Set_Shader(t, ShaderClass(spec.ShaderBase + uint32_t(t % spec.Shaders)), 0);
    model->Set_Flag(MeshGeometryClass::SORT, spec.Sorted);
    return model;
}

inline int32_t Renderer_Count(MeshModelClass& model)
{
    return model.Get_Polygon_Renderers().Count();
}

// The batcher installed over the recording core, its skin list made as at device set-up.
class MeshBatchTest : public YY3DFrame {
protected:
    // The hooks are filled before they are handed to the device layer, and the batcher is set
    // before its skin list is made. The base SetUp comes first because it brings up the layer all
    // of this works on.
    void SetUp() override
    {
        YY3DFrame::SetUp();
        Install_Mesh_Renderer_Hooks(hooks);
        RenderDevice::Set_Device_Layer_Hooks(hooks);
        batcher = Peek_Mesh_Renderer_Instance();
        YY3D::Set_Mesh_Renderer(batcher);
        batcher->Init_Skin_Container_List();
    }
    // Camera and containers are dropped while the device layer is still up. The pointer in YY3D is
    // cleared only after the base TearDown, so the batcher can still be reached during it.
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

inline MeshDef Box_Mesh()
{
    MeshDef mesh;
    mesh.Header.Name = "Box";
    mesh.Shape = Box_Shape(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
    return mesh;
}

class MeshFrameTest : public MeshBatchTest {
protected:
    void SetUp() override
    {
        MeshBatchTest::SetUp();
        // 1.0471976 is 60 degrees in radians, for both directions.
        camera.Set_View_Plane(1.0471976f, 1.0471976f);
        Matrix3D transform;
        transform.Set_Translation({0.0f, 0.0f, 10.0f});
        // The camera stands at z = 10 and looks along -z, so a mesh at the origin is 10 units in
        // front of it.
        camera.Set_Transform(transform);
    }
    void Render(MeshClass& mesh, float opacity = 1.0f)
    {
        RenderInfoClass info(camera);
        info.OpacityOverride = opacity;
        mesh.Render(info);
    }
    // A loaded mesh at (x, 0, 0) with the opaque default shader; null when the load failed.
    Held<MeshClass> Mesh_At(const MeshDef& def, float x = 0.0f)
    {
        // Held takes over the loaded mesh's reference, so a test need not release it.
        Held<MeshClass> mesh = mesh_fixture::Load_Mesh(Mesh_Chunk(def));
        if (mesh != nullptr) {
            mesh->Peek_Model()->Peek_Current_Description()->Set_Single_Shader(ShaderClass(ShaderClass::OPAQUE_DEFAULT),
                                                                              0);
            Matrix3D transform;
            transform.Set_Translation({x, 0.0f, 0.0f});
            mesh->Set_Transform(transform);
        }
        return mesh;
    }
    // The first index and base vertex of each indexed draw, in order.
    std::vector<std::pair<uint32_t, uint32_t>> Draws() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> draws;
        // Calls numbered 46 are the indexed draws; of each, argument 4 is the first index and
        // argument 1 the base vertex.
        for (const RecordedCall& call : core.Calls_Of(46))
            draws.emplace_back(call.args[4], call.args[1]);
        return draws;
    }
    CameraClass camera;
    YY3DAssetManager manager;
};

} // namespace mesh_batch_fixture
