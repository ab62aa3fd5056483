#pragma once
// MeshLoadContextClass: the scratch state of one mesh load (MeshModelClass::Load_Y3D) — the header,
// the material-info counts, the lists of shaders, vertex materials and textures the material chunks
// index into, the legacy materials, the alternate description a prelit variant fills, and the pass
// and stage counters. Private to the loading call; it never outlives it.

#include <cstdint>
#include <string>
#include <vector>

#include "BaseLib/StringClass.h"
#include "BaseLib/Vector.h"
#include "BaseLib/Vector2.h"
#include "BaseLib/Vector3.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"

class TextureClass;
class VertexMaterialClass;

// The 116-byte mesh header (chunk 0x1F).
struct MeshHeaderRecord {
    static constexpr uint32_t SIZE = 116;
    static constexpr int32_t NAME_LENGTH = 16;
    uint32_t Version = 0;
    uint32_t Attributes = 0;
    char MeshName[NAME_LENGTH + 1] = {};
    char ContainerName[NAME_LENGTH + 1] = {};
    uint32_t PolygonCount = 0;
    uint32_t VertexCount = 0;
    uint32_t LegacyMaterialCount = 0;
    uint8_t SortLevel = 0;
    Vector3 BoxMin;
    Vector3 BoxMax;
    Vector3 SphereCenter;
    float SphereRadius = 0.0f;

    // From the record's little-endian bytes; names get a terminator after 16 characters.
    static MeshHeaderRecord Parse(const uint8_t bytes[SIZE]);
};

class MeshLoadContextClass : public Y3DMPO {
    MEMORY_POOL_GLUE_WITH_NAME(MeshLoadContextClass, "MeshLoadContextClass")
public:
    // One material of the legacy format, as indices into the context's lists (-1: none).
    class LegacyMaterialClass {
    public:
        StringClass Name;
        int32_t VertexMaterialIndex = -1;
        int32_t ShaderIndex = -1;
        int32_t TextureIndex = -1;
    };

    MeshLoadContextClass() = default;
    MeshLoadContextClass(const MeshLoadContextClass&) = delete;
    MeshLoadContextClass& operator=(const MeshLoadContextClass&) = delete;
    // Releases the listed materials and textures and deletes the legacy entries.
    ~MeshLoadContextClass() override;

    // Enters the shader (by word), the material (by CRC, with a reference) and the texture (by identity
    // or name ignoring case, with a reference) once each, and appends a legacy entry of their indices.
    void Add_Legacy_Material(ShaderClass shader, VertexMaterialClass* material, TextureClass* texture);

    // Records the first failure (later ones keep it) and answers the load's error code.
    int32_t Fail(const char* reason);

    MeshHeaderRecord Header;
    // Pass count, vertex material count, shader count, texture count (chunk 0x28).
    uint32_t MaterialInfo[4] = {};
    // The one prelit variant chunk to read (0x23 to 0x26), -1 for none.
    int32_t PrelitChunkId = -1;
    int32_t CurrentPass = 0;
    int32_t CurrentStage = 0;
    // The positions (0x2) and the triangles (0x20) were read: a mesh without either is refused.
    bool PositionsRead = false;
    bool TrianglesRead = false;
    DynamicVectorClass<LegacyMaterialClass*> LegacyMaterials{0, nullptr, 10};
    DynamicVectorClass<ShaderClass> Shaders{0, nullptr, 10};
    DynamicVectorClass<VertexMaterialClass*> VertexMaterials{0, nullptr, 10};
    DynamicVectorClass<uint32_t> VertexMaterialCrcs{0, nullptr, 10};
    DynamicVectorClass<TextureClass*> Textures{0, nullptr, 10};
    MeshMatDescClass AlternateDesc;
    std::vector<Vector2> TexCoords;
    bool ModulatedColorsSeen = false;

    // Where reading stands, for the failure text: the index and id of the mesh's sub-chunk, and the id
    // of the innermost chunk being read.
    int32_t SubChunkIndex = -1;
    uint32_t SubChunkId = 0;
    uint32_t InnerChunkId = 0;
    std::string Failure;
};
