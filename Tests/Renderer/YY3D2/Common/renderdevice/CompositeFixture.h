#pragma once
// Parts for the composite render objects: a counting render object whose class id, name, polygon
// count and local bounds a test sets, prototypes that make such parts by name, and the asset manager
// over in-memory model files with the model writer's two-bone arm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/HLod.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/AssetManagerFixture.h"

namespace composite_fixture {

// A render object that records where it was drawn.
class PartClass : public RenderObjClass {
public:
    explicit PartClass(std::string name, int32_t classId = CLASS_ID_MESH, int32_t polygons = 0)
        : name(std::move(name)), classId(classId), polygons(polygons)
    {}
    PartClass(const PartClass& source)
        : RenderObjClass(source), name(source.name), classId(source.classId), polygons(source.polygons),
          sphere(source.sphere), box(source.box)
    {}
    RenderObjClass* Clone() const override { return new PartClass(*this); }
    int32_t Get_Class_Id() const override { return classId; }
    const char* Get_Name() const override { return name.c_str(); }
    int32_t Get_Polygon_Count() const override { return polygons; }
    void Render(RenderInfoClass&) override { drawnAt.push_back(Get_Transform().Get_Translation()); }
    void Get_Local_Sphere(SphereClass& out) const override { out = sphere; }
    void Get_Local_Box(AxisBoxClass& out) const override { out = box; }

    std::string name;
    int32_t classId;
    int32_t polygons;
    SphereClass sphere{Vector3(0.0f, 0.0f, 0.0f), 1.0f};
    AxisBoxClass box{Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f)};
    std::vector<Vector3> drawnAt;
};

// Makes parts of its name.
class PartPrototypeClass : public PrototypeClass {
public:
    explicit PartPrototypeClass(std::string name, int32_t polygons = 0) : name(std::move(name)), polygons(polygons) {}
    const char* Get_Name() const override { return name.c_str(); }
    int32_t Get_Class_Id() const override { return RenderObjClass::CLASS_ID_MESH; }
    RenderObjClass* Create() override { return new PartClass(name, RenderObjClass::CLASS_ID_MESH, polygons); }

private:
    std::string name;
    int32_t polygons;
};

// Owns one reference of a render object.
template <typename Object = RenderObjClass>
struct Held {
    explicit Held(RenderObjClass* made = nullptr) : object(static_cast<Object*>(made)) {}
    ~Held()
    {
        if (object != nullptr)
            object->Release_Ref();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Object* operator->() const { return object; }
    Object* get() const { return object; }
    Object* object;
};

class CompositeFixture : public AssetManagerFixture {
protected:
    // Registers a prototype of parts of the name.
    void Add_Parts(const std::string& name, int32_t polygons = 0)
    {
        manager.Add_Prototype(new PartPrototypeClass(name, polygons));
    }
    // A model file of one chunk.
    static std::string File_Of(const ChunkNode& chunk)
    {
        ModelFileBuilder builder;
        builder.Chunk(chunk);
        return builder.Bytes();
    }
    bool Load_Arm() { return Load("Arm.y3d", Sample_Arm_File()); }
    template <typename Object = HLodClass>
    Object* Make(const char* name)
    {
        return static_cast<Object*>(manager.Create_Render_Obj(name));
    }
};

} // namespace composite_fixture

using composite_fixture::CompositeFixture;
using composite_fixture::Held;
using composite_fixture::PartClass;
