#pragma once
// MeshRendererInterface: what the mesh model and the mesh render object ask of the mesh batcher.
// The batcher (MeshRendererClass) collects meshes by vertex format and texture category and draws
// each category together; it implements this interface and is installed with YY3D::Set_Mesh_Renderer.
//
// - With no batcher installed a mesh registers and queues nothing: the headless form.
// - Every call runs on the render thread; queued entries live until the batcher's next flush.
// - Pointers are not owned by the caller's call: the batcher adds its own references where it keeps
//   objects past the call.

class DecalMeshClass;
class FVFCategoryContainer;
class MaterialPassClass;
class MeshClass;
class MeshModelClass;
class PolygonRendererClass;
class TextureClass;

class MeshRendererInterface {
public:
    // Enters the model in the categories its vertex format and textures fall into; the batcher creates
    // the model's PolygonRendererClass registrations.
    virtual void Register_Mesh_Type(MeshModelClass* model) = 0;
    // Deletes the model's registrations and its spare object.
    virtual void Unregister_Mesh_Type(MeshModelClass* model) = 0;
    // Queues the mesh for the registration's draw this frame.
    virtual void Add_Visible_Mesh(PolygonRendererClass* registration, MeshClass* mesh) = 0;
    // Queues an extra material pass with the mesh on the container; `containerOwn` is true when the
    // container's own operation is asked for (override flag 0x4), false for the category base's.
    virtual void Add_Visible_Material_Pass(FVFCategoryContainer* container, MaterialPassClass* pass, MeshClass* mesh,
                                           bool containerOwn) = 0;
    // Adds the skin mesh once to the container's visible skins of this frame.
    virtual void Add_Visible_Skin(FVFCategoryContainer* container, MeshClass* mesh) = 0;
    // Queues the decal mesh for this frame.
    virtual void Add_Decal_Mesh(DecalMeshClass* decals) = 0;
    // Replaces `oldTexture` by `newTexture` in what the container has queued for the model.
    virtual void Change_Polygon_Renderer_Texture(FVFCategoryContainer* container, MeshModelClass* model,
                                                 TextureClass* oldTexture, TextureClass* newTexture) = 0;

protected:
    ~MeshRendererInterface() = default;
};
