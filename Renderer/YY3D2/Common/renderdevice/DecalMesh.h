#pragma once
// Decal meshes: the decals placed on one mesh render object — triangles of the mesh copied out under
// a projector's box and drawn with the projector's material. The rigid kind clips the triangles to
// the box and stores positions; the skin kind keeps whole triangles and follows the mesh's deformed
// vertices each frame.
//
// Principles:
// - Decals follow each other in creation order; each one's vertices and triangles are contiguous.
// - Indices are 16-bit: a decal mesh holds at most MAX_VERTICES vertices and MAX_TRIANGLES triangles
//   (three indices each, so every draw stays inside 16-bit index ranges). A decal that would pass
//   either evicts the oldest decals until it fits, and one that cannot fit alone is refused.
// - The work polygons and the skin scratch arrays are shared: render thread only.

#include <cstdint>
#include <vector>

#include "BaseLib/RefCount.h"
#include "BaseLib/Vector2.h"
#include "BaseLib/Vector3.h"
#include "BaseLib/Vector3i.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"

class DecalGeneratorClass;
class MeshClass;
class OrientedBoxClass;
class TextureClass;
class VertexMaterialClass;

class DecalMeshClass : public RefCountClass {
public:
    static constexpr uint32_t MAX_VERTICES = 65535;
    static constexpr uint32_t MAX_TRIANGLES = 21845;

    struct DecalStruct {
        uint32_t DecalId;
        uint16_t FirstVertex;
        uint16_t VertexCount;
        uint16_t FirstTriangle;
        uint16_t TriangleCount;
    };

    explicit DecalMeshClass(MeshClass* parent) : parent(parent) {}
    DecalMeshClass(const DecalMeshClass&) = delete;
    DecalMeshClass& operator=(const DecalMeshClass&) = delete;

    // Makes the generator's decal from the candidate triangles of the mesh inside `box` (rigid: in the
    // mesh's object space; skin: unused, the deformed positions are world positions). True when the
    // decal received a triangle.
    virtual bool Create_Decal(DecalGeneratorClass& generator, const OrientedBoxClass& box, const uint32_t* candidates,
                              uint32_t candidateCount, const Vector3* deformedPositions) = 0;
    // Removes the first decal of the id; true when one was removed.
    bool Delete_Decal(uint32_t id);
    int32_t Decal_Count() const { return int32_t(decals.size()); }
    int32_t Get_Decal_Count() const { return Decal_Count(); }
    uint32_t Get_Decal_Id(int32_t index) const;
    const std::vector<DecalStruct>& Peek_Decals() const { return decals; }
    uint32_t Get_Vertex_Count() const { return uint32_t(uvs.size()); }
    uint32_t Get_Triangle_Count() const { return uint32_t(triangles.size()); }
    const std::vector<Vector3i16>& Peek_Triangles() const { return triangles; }
    const std::vector<Vector2>& Peek_UVs() const { return uvs; }
    // Draws the decals with the device state the batcher set (depth bias), in runs of one texture,
    // shader and material.
    void Render();
    MeshClass* Peek_Parent() const { return parent; }

    // The render core's decal switch (on by default): off, nothing is drawn but decals stay stored.
    static void Enable_Decals(bool on) { decalsEnabled = on; }
    static bool Are_Decals_Enabled() { return decalsEnabled; }

protected:
    ~DecalMeshClass() override;

    // Makes room for a decal of the counts by evicting the oldest decals; false (logged) when it cannot
    // fit alone.
    bool Make_Room(uint32_t vertexCount, uint32_t triangleCount);
    // Appends a triangle with the pass's shader and (a reference to) its stage-0 texture.
    void Add_Triangle(uint16_t a, uint16_t b, uint16_t c, ShaderClass shader, TextureClass* texture);
    // Appends the per-vertex entries the kinds share: (a reference to) the material and the uv.
    void Add_Vertex_Material(VertexMaterialClass* material, const Vector2& uv);
    // Appends the decal of the ranges since the counts noted before it was made.
    void Add_Decal(uint32_t id, uint32_t firstVertex, uint32_t firstTriangle);
    // The kind's own per-vertex arrays.
    virtual void Erase_Kind_Vertices(uint32_t first, uint32_t count) = 0;
    // Prepares the positions and normals of a frame; false draws nothing.
    virtual bool Begin_Render() = 0;
    virtual void Get_Vertex(uint32_t index, Vector3& position, Vector3& normal) const = 0;
    // The world transform of the draws.
    virtual void Set_World_Transform() const = 0;

    MeshClass* parent;
    std::vector<Vector3i16> triangles;
    std::vector<ShaderClass> shaders;
    std::vector<TextureClass*> textures;
    std::vector<VertexMaterialClass*> materials;
    std::vector<Vector2> uvs;
    std::vector<DecalStruct> decals;

private:
    static inline bool decalsEnabled = true;
};

class RigidDecalMeshClass final : public DecalMeshClass {
public:
    explicit RigidDecalMeshClass(MeshClass* parent) : DecalMeshClass(parent) {}
    bool Create_Decal(DecalGeneratorClass& generator, const OrientedBoxClass& box, const uint32_t* candidates,
                      uint32_t candidateCount, const Vector3* deformedPositions) override;
    const std::vector<Vector3>& Peek_Positions() const { return positions; }

private:
    void Erase_Kind_Vertices(uint32_t first, uint32_t count) override;
    bool Begin_Render() override { return true; }
    void Get_Vertex(uint32_t index, Vector3& position, Vector3& normal) const override;
    void Set_World_Transform() const override;

    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
};

class SkinDecalMeshClass final : public DecalMeshClass {
public:
    explicit SkinDecalMeshClass(MeshClass* parent) : DecalMeshClass(parent) {}
    bool Create_Decal(DecalGeneratorClass& generator, const OrientedBoxClass& box, const uint32_t* candidates,
                      uint32_t candidateCount, const Vector3* deformedPositions) override;
    const std::vector<uint32_t>& Peek_Vertex_Indices() const { return vertexIndices; }

private:
    void Erase_Kind_Vertices(uint32_t first, uint32_t count) override;
    bool Begin_Render() override;
    void Get_Vertex(uint32_t index, Vector3& position, Vector3& normal) const override;
    void Set_World_Transform() const override;

    std::vector<uint32_t> vertexIndices;
};
