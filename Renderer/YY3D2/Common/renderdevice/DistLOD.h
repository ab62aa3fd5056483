#pragma once
// Distance LOD: a list of models of one object, most detailed first, each with two switching
// distances (chunk 0x400). Its prototype reports class id 2 but makes a hierarchical LOD model of
// the models, least detailed first; DistLODClass is only the composite through which the models are
// gathered. The distances are kept and not used: the HLod chooses its level by its own rules.
//
// The chunk is outside input: the level count is checked against the chunk's bytes before anything
// is allocated, and names are cut with a forced terminator.

#include <cstdint>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Composite.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"

class DistLODDefClass {
public:
    static constexpr uint32_t CHUNK_DIST_LOD = 0x400;
    static constexpr uint32_t CHUNK_HEADER = 0x401;
    static constexpr uint32_t CHUNK_LEVEL = 0x402;
    static constexpr uint32_t HEADER_SIZE = 24;
    static constexpr uint32_t LEVEL_SIZE = 40;

    struct LevelStruct {
        std::string ModelName;
        float FarDistance = 0.0f;
        float NearDistance = 0.0f;
    };

    // False (and empty) for a missing or short header, fewer level records than announced or a short
    // one; the reason in `failure`.
    bool Load(ChunkReaderClass& reader, const char*& failure);

    const char* Get_Name() const { return name.c_str(); }
    const std::vector<LevelStruct>& Peek_Levels() const { return levels; }

private:
    std::string name;
    std::vector<LevelStruct> levels;
};

class DistLODClass : public CompositeRenderObjClass {
public:
    // Each level's model made by name through the asset manager; names that make nothing are left
    // out with one log line.
    explicit DistLODClass(const DistLODDefClass& definition);
    DistLODClass(const DistLODClass& source);
    DistLODClass& operator=(const DistLODClass&) = delete;

    RenderObjClass* Clone() const override { return new DistLODClass(*this); }
    int32_t Get_Class_Id() const override { return CLASS_ID_DISTANCE_LOD; }
    // Draws the current level's model.
    void Render(RenderInfoClass& info) override;
    int32_t Get_Num_Sub_Objects() const override { return int32_t(levels.size()); }
    RenderObjClass* Get_Sub_Object(int32_t index) const override;

protected:
    ~DistLODClass() override;

private:
    struct LevelStruct {
        RenderObjClass* Model = nullptr;
        float NearDistance = 0.0f;
        float FarDistance = 0.0f;
    };
    std::vector<LevelStruct> levels;
    int32_t currentLevel = 0;
};

class DistLODPrototypeClass : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE(DistLODPrototypeClass)
public:
    explicit DistLODPrototypeClass(DistLODDefClass* definition) : definition(definition) {}
    ~DistLODPrototypeClass() override { delete definition; }
    const char* Get_Name() const override { return definition->Get_Name(); }
    int32_t Get_Class_Id() const override;
    // An HLod whose level i is the file's level count - 1 - i; null when no level's model was made.
    RenderObjClass* Create() override;

private:
    DistLODDefClass* definition;
};

class DistLODLoaderClass final : public PrototypeLoaderClass {
public:
    uint32_t Chunk_Type() const override { return DistLODDefClass::CHUNK_DIST_LOD; }
    PrototypeClass* Load(ChunkReaderClass& reader) override;
    const char* Last_Failure() const override;
};
