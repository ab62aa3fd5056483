#pragma once
// MeshMatDescClass: everything that colours one mesh apart from its shape. Up to MAX_PASSES render
// passes, each with up to MAX_TEX_STAGES texture stages; per pass a vertex material, a shader and per
// stage a texture, each either one value for the whole mesh or an array (materials per vertex,
// textures and shaders per polygon); up to MAX_UV_ARRAYS texture-coordinate buffers with the buffer
// each stage reads; two per-vertex colour arrays (0xAARRGGBB) and the colour source each pass gives
// its materials.
//
// Principles:
// - Buffers, single textures and single materials hold references and may be shared with other
//   descriptions; the texture, material and shader arrays belong to one description (a copy gets
//   arrays of its own holding the same values).
// - Coordinate buffers are shared by content: installing an array whose CRC matches a buffer already
//   present reuses that buffer.
// - Indexes are the caller's to keep in range: vertex below the vertex count, polygon below the
//   polygon count, pass below MAX_PASSES, stage below MAX_TEX_STAGES. Render thread only.

#include <cstdint>

#include "BaseLib/Vector2.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/ShareBuffer.h"

class TextureClass;
class VertexMaterialClass;

// One texture per polygon; every element holds a reference, released with the buffer.
class TexBufferClass : public ShareBufferClass<TextureClass*> {
    MEMORY_POOL_GLUE_WITH_NAME(TexBufferClass, "TexBufferClass")
public:
    explicit TexBufferClass(int32_t count, const char* label = nullptr);
    // The same textures, each with one more reference.
    TexBufferClass(const TexBufferClass& source);
    ~TexBufferClass() override;
    // Adds a reference to the new texture and releases the old one.
    void Set_Element(int32_t index, TextureClass* texture);
    // No reference added.
    TextureClass* Peek_Element(int32_t index) const { return array[index]; }

protected:
    void Delete_This() override { delete this; }
};

// One material per vertex; every element holds a reference, released with the buffer.
class MatBufferClass : public ShareBufferClass<VertexMaterialClass*> {
    MEMORY_POOL_GLUE_WITH_NAME(MatBufferClass, "MatBufferClass")
public:
    explicit MatBufferClass(int32_t count, const char* label = nullptr);
    MatBufferClass(const MatBufferClass& source);
    ~MatBufferClass() override;
    void Set_Element(int32_t index, VertexMaterialClass* material);
    VertexMaterialClass* Peek_Element(int32_t index) const { return array[index]; }

protected:
    void Delete_This() override { delete this; }
};

class MeshMatDescClass : public Y3DMPO {
    MEMORY_POOL_GLUE_WITH_NAME(MeshMatDescClass, "MeshMatDescClass")
public:
    static constexpr int32_t MAX_PASSES = 4;
    static constexpr int32_t MAX_TEX_STAGES = 2;
    static constexpr int32_t MAX_UV_ARRAYS = 8;
    static constexpr int32_t MAX_COLOR_ARRAYS = 2;

    // One pass, no counts, nothing installed, every coordinate source -1, colour sources and shaders 0.
    MeshMatDescClass();
    // Shares the buffers, single textures and single materials; copies counts, sources and single
    // shaders; makes new texture, material and shader arrays holding the source's values.
    MeshMatDescClass(const MeshMatDescClass& source);
    MeshMatDescClass& operator=(const MeshMatDescClass& source);
    ~MeshMatDescClass() override;

    // Stores the counts and releases everything held; sources back to -1 and 0, shaders to 0.
    void Reset(int32_t polygonCount, int32_t vertexCount, int32_t passCount);

    // ---- counts ----
    int32_t Get_Pass_Count() const { return passCount; }
    void Set_Pass_Count(int32_t count) { passCount = count; }
    int32_t Get_Vertex_Count() const { return vertexCount; }
    int32_t Get_Polygon_Count() const { return polygonCount; }

    // ---- getters ----
    // The pass's material for the vertex: the array's element when the pass has an array, else the
    // single material. Get_ adds a reference for the caller, Peek_ does not.
    VertexMaterialClass* Get_Material(int32_t vertex, int32_t pass) const;
    VertexMaterialClass* Peek_Material(int32_t vertex, int32_t pass) const;
    TextureClass* Get_Texture(int32_t polygon, int32_t pass, int32_t stage) const;
    TextureClass* Peek_Texture(int32_t polygon, int32_t pass, int32_t stage) const;
    ShaderClass Get_Shader(int32_t polygon, int32_t pass) const;
    VertexMaterialClass* Peek_Single_Material(int32_t pass) const { return singleMaterial[pass]; }
    TextureClass* Peek_Single_Texture(int32_t pass, int32_t stage) const { return singleTexture[pass][stage]; }
    ShaderClass Get_Single_Shader(int32_t pass) const { return singleShader[pass]; }
    bool Has_Material_Array(int32_t pass) const { return materialArray[pass] != nullptr; }
    bool Has_Texture_Array(int32_t pass, int32_t stage) const { return textureArray[pass][stage] != nullptr; }
    bool Has_Shader_Array(int32_t pass) const { return shaderArray[pass] != nullptr; }
    MatBufferClass* Peek_Material_Array(int32_t pass) const { return materialArray[pass]; }
    TexBufferClass* Peek_Texture_Array(int32_t pass, int32_t stage) const { return textureArray[pass][stage]; }
    // Colour array 0 or 1; with `create`, a missing array is first made with vertex-count zero
    // entries for the caller to fill. Null when missing and not created.
    uint32_t* Get_Color_Array(int32_t index, bool create);
    // Null when the slot is empty; no reference added.
    UVBufferClass* Peek_UV_Array_By_Index(int32_t index) const { return uvArrays[index]; }
    // The buffer slot the stage reads, -1 for none.
    int32_t Get_UV_Source(int32_t pass, int32_t stage) const { return uvSource[pass][stage]; }
    // The pass's coordinates for the stage; null without a source.
    const Vector2* Get_UV_Array(int32_t pass, int32_t stage) const;
    uint32_t Get_Diffuse_Color_Source(int32_t pass) const { return diffuseSource[pass]; }
    uint32_t Get_Emissive_Color_Source(int32_t pass) const { return emissiveSource[pass]; }
    // True when nothing but shaders is set.
    bool Is_Empty() const;

    // ---- setters (each adds a reference to the new value and releases the old one) ----
    void Set_Single_Material(VertexMaterialClass* material, int32_t pass);
    void Set_Single_Texture(TextureClass* texture, int32_t pass, int32_t stage);
    void Set_Single_Shader(ShaderClass shader, int32_t pass) { singleShader[pass] = shader; }
    // Each makes the pass's array (all null or 0) when it has none, then sets the element.
    void Set_Material(int32_t vertex, VertexMaterialClass* material, int32_t pass);
    void Set_Shader(int32_t polygon, ShaderClass shader, int32_t pass);
    void Set_Texture(int32_t polygon, TextureClass* texture, int32_t pass, int32_t stage);
    void Set_Diffuse_Color_Source(int32_t pass, uint32_t source) { diffuseSource[pass] = source; }
    void Set_Emissive_Color_Source(int32_t pass, uint32_t source) { emissiveSource[pass] = source; }
    // Gives the stage the buffer of these coordinates: an installed buffer with the same CRC, else a
    // new buffer in the first empty slot. With every slot in use the stage's source stays as it was.
    void Install_UV_Array(int32_t pass, int32_t stage, const Vector2* coordinates, int32_t count);

    // ---- for the mesh model ----
    // True when a mapper of a material some pass uses needs vertex normals.
    bool Do_Mappers_Need_Normals() const;
    // Builds this description from a mesh's default description and the alternate one read from its
    // alternate material chunks: what the alternate sets wins, the rest comes from the default.
    void Init_Alternate(const MeshMatDescClass& defaultDesc, const MeshMatDescClass& alternateDesc);
    // After loading: gives every pass a material, hands the materials the pass's colour and coordinate
    // sources and the lighting switch, and folds material colours into the vertex colours.
    void Post_Load_Process(bool lighting);

private:
    void Release_All();
    // Calls `visit` once for each run of equal consecutive non-null materials of the pass's array, or
    // for its single material when it has no array.
    template <typename Visit>
    void For_Each_Pass_Material(int32_t pass, Visit&& visit) const;
    // The first slot holding a buffer with this CRC, or -1.
    int32_t Find_UV_Array(uint32_t crc) const;
    int32_t First_Empty_UV_Slot() const;
    void Fold_Material_Colors(int32_t pass);

    int32_t passCount = 1;
    int32_t vertexCount = 0;
    int32_t polygonCount = 0;
    UVBufferClass* uvArrays[MAX_UV_ARRAYS] = {};
    int32_t uvSource[MAX_PASSES][MAX_TEX_STAGES];
    ShareBufferClass<uint32_t>* colorArrays[MAX_COLOR_ARRAYS] = {};
    uint32_t diffuseSource[MAX_PASSES] = {};
    uint32_t emissiveSource[MAX_PASSES] = {};
    TextureClass* singleTexture[MAX_PASSES][MAX_TEX_STAGES] = {};
    ShaderClass singleShader[MAX_PASSES] = {ShaderClass(0), ShaderClass(0), ShaderClass(0), ShaderClass(0)};
    VertexMaterialClass* singleMaterial[MAX_PASSES] = {};
    TexBufferClass* textureArray[MAX_PASSES][MAX_TEX_STAGES] = {};
    MatBufferClass* materialArray[MAX_PASSES] = {};
    ShareBufferClass<ShaderClass>* shaderArray[MAX_PASSES] = {};
};
