#pragma once
// A mesh batcher that records every call with its arguments. Registering a model gives it one
// registration (pass 0) on a stand-in container, so meshes have something to queue with; unregistering
// deletes the model's registrations as the batcher does. Install it with YY3D::Set_Mesh_Renderer
// (Installed does both and takes it out again).
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshRendererInterface.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace Tests {

class RecordingMeshRenderer final : public MeshRendererInterface {
public:
    struct Call {
        std::string Kind;
        MeshModelClass* Model = nullptr;
        MeshClass* Mesh = nullptr;
        PolygonRendererClass* Registration = nullptr;
        FVFCategoryContainer* Container = nullptr;
        MaterialPassClass* Pass = nullptr;
        DecalMeshClass* Decals = nullptr;
        bool ContainerOwn = false;
        TextureClass* OldTexture = nullptr;
        TextureClass* NewTexture = nullptr;
        // The mesh's texture offset when it was queued.
        bool HasUVOffset = false;
        float U = 0.0f;
        float V = 0.0f;
    };

    RecordingMeshRenderer() { YY3D::Set_Mesh_Renderer(this); }
    ~RecordingMeshRenderer() { YY3D::Set_Mesh_Renderer(nullptr); }
    RecordingMeshRenderer(const RecordingMeshRenderer&) = delete;
    RecordingMeshRenderer& operator=(const RecordingMeshRenderer&) = delete;

    // The stand-in category container of every registration made here (never dereferenced).
    FVFCategoryContainer* Container() { return reinterpret_cast<FVFCategoryContainer*>(&containerTag); }

    void Register_Mesh_Type(MeshModelClass* model) override
    {
        calls.push_back({"register", model});
        new PolygonRendererClass(model, Container(), 0);
    }
    void Unregister_Mesh_Type(MeshModelClass* model) override
    {
        calls.push_back({"unregister", model});
        while (PolygonRendererClass* registration = model->Peek_First_Polygon_Renderer())
            delete registration;
    }
    void Add_Visible_Mesh(PolygonRendererClass* registration, MeshClass* mesh) override
    {
        Call call{"mesh", registration->Peek_Model(), mesh, registration, registration->Peek_Container()};
        call.HasUVOffset = mesh->Peek_UV_Offset(call.U, call.V);
        calls.push_back(call);
    }
    void Add_Visible_Material_Pass(FVFCategoryContainer* container, MaterialPassClass* pass, MeshClass* mesh,
                                   bool containerOwn) override
    {
        Call call{"pass", mesh->Peek_Model(), mesh, nullptr, container, pass};
        call.ContainerOwn = containerOwn;
        calls.push_back(call);
    }
    void Add_Visible_Skin(FVFCategoryContainer* container, MeshClass* mesh) override
    {
        calls.push_back({"skin", mesh->Peek_Model(), mesh, nullptr, container});
    }
    void Add_Decal_Mesh(DecalMeshClass* decals) override
    {
        Call call{"decal"};
        call.Decals = decals;
        calls.push_back(call);
    }
    void Change_Polygon_Renderer_Texture(FVFCategoryContainer* container, MeshModelClass* model,
                                         TextureClass* oldTexture, TextureClass* newTexture) override
    {
        Call call{"texture", model, nullptr, nullptr, container};
        call.OldTexture = oldTexture;
        call.NewTexture = newTexture;
        calls.push_back(call);
    }

    // The kinds of the calls in order, joined by spaces.
    std::string Kinds() const
    {
        std::string text;
        for (const Call& call : calls)
            text += (text.empty() ? "" : " ") + call.Kind;
        return text;
    }

    std::vector<Call> calls;

private:
    char containerTag = 0;
};

} // namespace Tests
