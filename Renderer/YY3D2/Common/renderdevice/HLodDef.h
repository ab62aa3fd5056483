#pragma once
// The description of a hierarchical LOD model read from its model chunk (0x700), the prototype that
// keeps it and makes HLodClass objects from it, and the chunk loader.
//
// The chunk is outside input: every count is checked against the bytes of its chunk before anything
// is allocated, and names are copied bounded with a forced terminator.

#include <cstdint>
#include <string>
#include <vector>

#include "BaseLib/StringClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"

class ChunkReaderClass;
class ProxyArrayClass;

class HLodDefClass : public Y3DMPO {
    MEMORY_POOL_GLUE(HLodDefClass)
public:
    static constexpr int32_t LOAD_OK = 0;
    static constexpr int32_t LOAD_ERROR = 2;
    static constexpr int32_t MAX_LOD_COUNT = 64;
    // Records of the chunk.
    static constexpr uint32_t CHUNK_HLOD = 0x700;
    static constexpr uint32_t CHUNK_HEADER = 0x701;
    static constexpr uint32_t CHUNK_LOD_ARRAY = 0x702;
    static constexpr uint32_t CHUNK_ARRAY_HEADER = 0x703;
    static constexpr uint32_t CHUNK_SUB_OBJECT = 0x704;
    static constexpr uint32_t CHUNK_AGGREGATE_ARRAY = 0x705;
    static constexpr uint32_t CHUNK_PROXY_ARRAY = 0x706;
    static constexpr uint32_t HEADER_SIZE = 40;
    static constexpr uint32_t ARRAY_HEADER_SIZE = 8;
    static constexpr uint32_t SUB_OBJECT_SIZE = 36;
    // A sub-object record with its chunk header.
    static constexpr uint32_t SUB_OBJECT_CHUNK_SIZE = 44;

    // The models of one level (or the additional models): names and bones, in file order.
    struct SubObjectArrayClass {
        float MaxScreenSize = 3.4028235e38f;
        std::vector<std::string> Names;
        std::vector<int32_t> BoneIndices;
        void Reset();
        int32_t Count() const { return int32_t(Names.size()); }
    };

    HLodDefClass() = default;
    ~HLodDefClass() override;
    HLodDefClass(const HLodDefClass&) = delete;
    HLodDefClass& operator=(const HLodDefClass&) = delete;

    // Reads the chunk the reader is inside: LOAD_OK, or LOAD_ERROR with the reason in Last_Failure.
    // A damaged proxy list keeps the proxies read before the damage and does not fail the load.
    int32_t Load(ChunkReaderClass& reader);
    void Free();

    const char* Get_Name() const { return name; }
    const char* Get_HTree_Name() const { return hierarchyName; }
    int32_t Get_Lod_Count() const { return int32_t(levels.size()); }
    const SubObjectArrayClass& Peek_Level(int32_t level) const { return levels[size_t(level)]; }
    const SubObjectArrayClass& Peek_Aggregates() const { return aggregates; }
    // Null without proxies.
    ProxyArrayClass* Peek_Proxies() const { return proxies; }
    const char* Last_Failure() const { return failure; }

private:
    // A 0x702 or 0x705 list (the reader inside it).
    bool Read_Sub_Objects(ChunkReaderClass& reader, SubObjectArrayClass& list);
    // A 0x706 list (the reader inside it).
    bool Read_Proxies(ChunkReaderClass& reader);
    int32_t Fail(const char* why)
    {
        failure = why;
        return LOAD_ERROR;
    }

    StringClass name;
    StringClass hierarchyName;
    std::vector<SubObjectArrayClass> levels;
    SubObjectArrayClass aggregates;
    ProxyArrayClass* proxies = nullptr;
    const char* failure = nullptr;
};

class HLodPrototypeClass : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE(HLodPrototypeClass)
public:
    // Owns the definition.
    explicit HLodPrototypeClass(HLodDefClass* definition) : definition(definition) {}
    ~HLodPrototypeClass() override;
    const char* Get_Name() const override { return definition->Get_Name(); }
    int32_t Get_Class_Id() const override;
    RenderObjClass* Create() override;
    const char* Get_HTree_Name() const override { return definition->Get_HTree_Name(); }
    const HLodDefClass& Peek_Definition() const { return *definition; }

private:
    HLodDefClass* definition;
};

class HLodLoaderClass final : public PrototypeLoaderClass {
public:
    uint32_t Chunk_Type() const override { return HLodDefClass::CHUNK_HLOD; }
    PrototypeClass* Load(ChunkReaderClass& reader) override;
    const char* Last_Failure() const override;
};
