#pragma once
// MaterialPassClass: an extra drawing of an object's triangles with textures, vertex material and
// shader of its own. Render code pushes passes on the render info; meshes draw each pass over their
// base draws after Install_Materials put the pass's state into the device layer.

#include <cstdint>

#include "BaseLib/RefCount.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"

class TextureClass;
class VertexMaterialClass;

class MaterialPassClass : public RefCountClass {
public:
    static constexpr uint32_t MAX_TEX_STAGES = 8;

    // No textures, no material, shader 0, applied to meshes with their own lighting.
    MaterialPassClass() = default;
    MaterialPassClass(const MaterialPassClass&) = delete;
    MaterialPassClass& operator=(const MaterialPassClass&) = delete;

    // Into the device layer's caches (sent with the next draw): the material, the shader, and each
    // stage's texture below the device's stage count (a stage without one ends with none).
    virtual void Install_Materials() const;
    virtual void UnInstall_Materials() const {}

    // The new texture is counted before the old one is released; stages above 7 are ignored.
    void Set_Texture(TextureClass* texture, uint32_t stage = 0);
    // With a reference added; null for none or a stage above 7.
    TextureClass* Get_Texture(uint32_t stage = 0) const;
    TextureClass* Peek_Texture(uint32_t stage = 0) const { return stage < MAX_TEX_STAGES ? textures[stage] : nullptr; }
    void Set_Material(VertexMaterialClass* material);
    // With a reference added; null for none.
    VertexMaterialClass* Get_Material() const;
    VertexMaterialClass* Peek_Material() const { return material; }
    // Stores the word and chooses its fog field from its blend fields.
    void Set_Shader(ShaderClass newShader);
    ShaderClass Peek_Shader() const { return shader; }

    bool Is_Enabled_On_Translucent_Meshes() const { return enableOnTranslucentMeshes; }
    void Enable_On_Translucent_Meshes(bool on) { enableOnTranslucentMeshes = on; }
    // Set by a texture projector to its projection (not owned).
    void* Peek_Projection() const { return projection; }
    void Set_Projection(void* value) { projection = value; }

protected:
    ~MaterialPassClass() override;

private:
    TextureClass* textures[MAX_TEX_STAGES] = {};
    ShaderClass shader{0u};
    VertexMaterialClass* material = nullptr;
    bool enableOnTranslucentMeshes = true;
    void* projection = nullptr;
};
