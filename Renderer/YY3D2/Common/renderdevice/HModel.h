#pragma once
// The hierarchical model of a model file (chunk 0x300): a hierarchy name and render objects named
// "<model>.<node>" on its bones, kept by a prototype that makes a one-level HLodClass from it.
//
// The chunk is outside input: the node table holds at most the header's count (node records beyond
// it are ignored), sized by the bytes the chunk can hold, and names are cut with a terminator.

#include <cstdint>

#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"

class HModelDescClass;

class HModelPrototypeClass : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE(HModelPrototypeClass)
public:
    // Owns the definition.
    explicit HModelPrototypeClass(HModelDescClass* definition) : definition(definition) {}
    ~HModelPrototypeClass() override;
    const char* Get_Name() const override;
    int32_t Get_Class_Id() const override;
    RenderObjClass* Create() override;
    const char* Get_HTree_Name() const override;
    const HModelDescClass& Peek_Definition() const { return *definition; }

private:
    HModelDescClass* definition;
};

class HModelLoaderClass final : public PrototypeLoaderClass {
public:
    static constexpr uint32_t CHUNK_HMODEL = 0x300;
    static constexpr uint32_t CHUNK_HEADER = 0x301;
    static constexpr uint32_t CHUNK_NODE = 0x302;
    static constexpr uint32_t CHUNK_COLLISION_NODE = 0x303;
    static constexpr uint32_t CHUNK_SKIN_NODE = 0x304;
    static constexpr uint32_t HEADER_SIZE = 40;
    static constexpr uint32_t NODE_SIZE = 18;
    // From this version on node pivots count the root; older files store them without it.
    static constexpr uint32_t VERSION_WITH_ROOT = 0x30000;

    uint32_t Chunk_Type() const override { return CHUNK_HMODEL; }
    // A chunk without sub-chunks gives a definition without a name (which the asset manager drops).
    PrototypeClass* Load(ChunkReaderClass& reader) override;
    const char* Last_Failure() const override;
};
