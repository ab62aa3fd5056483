#pragma once
// Collections: a composite render object that groups independent render objects, each made by
// name, under one transform, with proxies (named places for other objects) and snap points for its
// owner. Described by chunk 0x420 of a model file, kept by a prototype that makes a collection on
// every request. The members are on no bone: they simply take the collection's transform.
//
// The chunk is outside input: names and proxy records are read only when the chunk holds them.

#include <cstdint>
#include <string>
#include <vector>

#include "BaseLib/Vector.h"
#include "Renderer/YY3D2/Common/renderdevice/Composite.h"
#include "Renderer/YY3D2/Common/renderdevice/HLod.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"

class SnapPointsClass;

// What the collection chunk describes.
class CollectionDefClass {
public:
    static constexpr uint32_t CHUNK_COLLECTION = 0x420;
    static constexpr uint32_t CHUNK_HEADER = 0x421;
    static constexpr uint32_t CHUNK_SUB_OBJECT = 0x422;
    static constexpr uint32_t CHUNK_PROXY = 0x423;
    static constexpr uint32_t HEADER_SIZE = 32;
    static constexpr uint32_t PROXY_HEAD_SIZE = 56;
    // Largest announced member count room is made for up front.
    static constexpr uint32_t MAX_RESERVED = 4096;

    CollectionDefClass() = default;
    ~CollectionDefClass();
    CollectionDefClass(const CollectionDefClass&) = delete;
    CollectionDefClass& operator=(const CollectionDefClass&) = delete;

    // False only for a missing or short header; damage after it skips the damaged record.
    bool Load(ChunkReaderClass& reader);
    void Free();

    const char* Get_Name() const { return name; }
    const std::vector<std::string>& Peek_Object_Names() const { return objectNames; }
    const std::vector<ProxyClass>& Peek_Proxies() const { return proxies; }
    SnapPointsClass* Peek_Snap_Points() const { return snapPoints; }

private:
    char name[16] = {};
    std::vector<std::string> objectNames;
    SnapPointsClass* snapPoints = nullptr;
    std::vector<ProxyClass> proxies;
};

class CollectionClass : public CompositeRenderObjClass {
public:
    explicit CollectionClass(const CollectionDefClass& definition);
    CollectionClass(const CollectionClass& source);
    CollectionClass& operator=(const CollectionClass&) = delete;

    RenderObjClass* Clone() const override { return new CollectionClass(*this); }
    int32_t Get_Class_Id() const override { return CLASS_ID_COLLECTION; }
    void Render(RenderInfoClass& info) override;
    void Render_Special(SpecialRenderInfoClass& info) override;
    void Set_Transform(const Matrix3D& matrix) override;
    bool Set_Position(const Vector3& position) override;
    int32_t Get_Num_Sub_Objects() const override { return subObjects.Count(); }
    RenderObjClass* Get_Sub_Object(int32_t index) const override;
    int32_t Add_Sub_Object(RenderObjClass* object) override;
    int32_t Remove_Sub_Object(RenderObjClass* object) override;
    void Update_Sub_Object_Transforms() override;
    // The members' bounds in the collection's own frame; a box of half-extent -3.4028235e38 when no
    // member has an extent.
    void Update_Local_Bounds() override;
    void Get_Snap_Point(int32_t index, Vector3* point) override;
    void Scale_Non_Uniform(float x, float y, float z) override;
    void Scale(float factor) override;

    int32_t Get_Proxy_Count() const { return int32_t(proxies.size()); }
    // False for an index out of range (the proxy is left as it is).
    bool Get_Proxy(int32_t index, ProxyClass& proxy) const;
    int32_t Get_Snap_Point_Count() const;

protected:
    ~CollectionClass() override;

private:
    DynamicVectorClass<RenderObjClass*> subObjects{0, nullptr, 10};
    std::vector<ProxyClass> proxies;
    SnapPointsClass* snapPoints = nullptr;
};

class CollectionPrototypeClass : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE(CollectionPrototypeClass)
public:
    // Owns the definition.
    explicit CollectionPrototypeClass(CollectionDefClass* definition) : definition(definition) {}
    ~CollectionPrototypeClass() override { delete definition; }
    const char* Get_Name() const override { return definition->Get_Name(); }
    int32_t Get_Class_Id() const override { return RenderObjClass::CLASS_ID_COLLECTION; }
    RenderObjClass* Create() override { return new CollectionClass(*definition); }

private:
    CollectionDefClass* definition;
};

class CollectionLoaderClass final : public PrototypeLoaderClass {
public:
    uint32_t Chunk_Type() const override { return CollectionDefClass::CHUNK_COLLECTION; }
    PrototypeClass* Load(ChunkReaderClass& reader) override;
    const char* Last_Failure() const override;
};
