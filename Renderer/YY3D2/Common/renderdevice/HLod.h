#pragma once
// HLodClass: the hierarchical LOD model that game objects show. An animatable object whose bone
// tree carries several levels of detail (0 the least detailed), each a list of render objects
// attached to bones, plus additional models that hang on bones at every level. It draws one level,
// works out each level's cost and value for the LOD optimizer list, moves every attached model to
// its bone, unites their bounds (or uses an oriented box named "<model>.BOUNDINGBOX") and answers
// casts with its most detailed level.
//
// Principles:
// - The object holds one reference of every model and is each one's container.
// - Level, model and bone indices are range-checked: out of range answers null, 0 or the root.
// - Flag 0x20000 marks that the models must be moved to their bones again; Update_Sub_Object_
//   Transforms clears it.
// - Render thread only.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "BaseLib/RefCount.h"
#include "BaseLib/Vector.h"
#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

class HLodDefClass;
class HModelDescClass;
class SnapPointsClass;

// A named place of a model (bone and name), from the model file's proxy list.
struct ProxyRecordClass {
    uint32_t BoneIndex = 0;
    char Name[32] = {};
};

// The proxy records of a definition, shared by reference with the objects made from it.
class ProxyArrayClass : public Y3DMPO, public RefCountClass {
    MEMORY_POOL_GLUE(ProxyArrayClass)
public:
    // `count` zeroed records.
    explicit ProxyArrayClass(int32_t count) : records(size_t(count > 0 ? count : 0)) {}
    int32_t Count() const { return int32_t(records.size()); }
    // Keeps the first `count` records.
    void Truncate(int32_t count) { records.resize(size_t(std::clamp(count, 0, Count()))); }
    ProxyRecordClass& operator[](int32_t index) { return records[size_t(index)]; }
    const ProxyRecordClass& operator[](int32_t index) const { return records[size_t(index)]; }

private:
    ~ProxyArrayClass() override = default;
    std::vector<ProxyRecordClass> records;
};

// A proxy as the owner sees it: the name and the world transform of its bone.
class ProxyClass {
public:
    ProxyClass() = default;
    ProxyClass(const char* name, const Matrix3D& transform) : name(name), transform(transform) {}
    const char* Get_Name() const { return name; }
    void Set_Name(const char* text) { name = text != nullptr ? text : ""; }
    const Matrix3D& Get_Transform() const { return transform; }
    void Set_Transform(const Matrix3D& matrix) { transform = matrix; }
    // Equal names and all twelve transform values equal.
    bool operator==(const ProxyClass& other) const;
    bool operator!=(const ProxyClass& other) const { return !(*this == other); }

private:
    StringClass name;
    Matrix3D transform;
};

class HLodClass : public Y3DMPO, public Animatable3DObjClass {
    MEMORY_POOL_GLUE(HLodClass)
public:
    static constexpr float NO_MAX_SCREEN_SIZE = 3.4028235e38f;
    static constexpr float EMPTY_LEVEL_COST = 0.000001f;

    struct ModelNodeClass {
        RenderObjClass* Model = nullptr;
        int32_t BoneIndex = 0;
    };
    // One level of detail: its models on their bones, the largest screen size it may be used at and
    // its cost fields.
    class ModelArrayClass : public DynamicVectorClass<ModelNodeClass> {
    public:
        ModelArrayClass() : DynamicVectorClass<ModelNodeClass>(0, nullptr, 10) {}
        float MaxScreenSize = NO_MAX_SCREEN_SIZE;
        float NonPixelCost = 0.0f;
        float PixelCost = 0.0f;
        float BenefitFactor = 0.0f;
    };

    explicit HLodClass(const HLodDefClass& definition);
    explicit HLodClass(const HModelDescClass& definition);
    // Level i from object i (the objects keep their references; parts are moved out of composites).
    HLodClass(const char* name, RenderObjClass* const* objects, int32_t count);
    HLodClass(const HLodClass& source);
    HLodClass& operator=(const HLodClass&) = delete;

    // ---- levels and models ----
    virtual void Set_Max_Screen_Size(int32_t level, float size);
    virtual float Get_Max_Screen_Size(int32_t level) const;
    virtual int32_t Get_Lod_Count() const { return lodCount; }
    virtual int32_t Get_Lod_Model_Count(int32_t level) const;
    virtual RenderObjClass* Peek_Lod_Model(int32_t level, int32_t index) const;
    virtual RenderObjClass* Get_Lod_Model(int32_t level, int32_t index) const;
    virtual int32_t Get_Lod_Model_Bone(int32_t level, int32_t index) const;
    virtual int32_t Get_Additional_Model_Count() const { return additionalModels.Count(); }
    virtual RenderObjClass* Peek_Additional_Model(int32_t index) const;
    virtual RenderObjClass* Get_Additional_Model(int32_t index) const;
    virtual int32_t Get_Additional_Model_Bone(int32_t index) const;
    // A level out of range is ignored; a bone outside the tree becomes 0.
    virtual void Add_Lod_Model(int32_t level, RenderObjClass* model, int32_t bone);
    virtual bool Is_NULL_Lod_Included() const;
    virtual void Include_NULL_Lod(bool include);
    virtual int32_t Get_Proxy_Count() const;
    // False (empty name, identity) without proxies or for an index out of range.
    virtual bool Get_Proxy(int32_t index, ProxyClass& proxy);
    int32_t Get_Bounding_Box_Index() const { return boundingBoxIndex; }
    // Non-pixel cost and benefit factor of a level (the level must exist).
    float Get_Level_Cost(int32_t level) const { return levels[size_t(level)].NonPixelCost; }
    float Get_Level_Benefit(int32_t level) const { return levels[size_t(level)].BenefitFactor; }

    // ---- render-object slots ----
    RenderObjClass* Clone() const override;
    int32_t Get_Class_Id() const override { return CLASS_ID_HLOD; }
    int32_t Get_Polygon_Count() const override;
    void Render(RenderInfoClass& info) override;
    void Render_Special(SpecialRenderInfoClass& info) override;
    void Set_Transform(const Matrix3D& matrix) override;
    bool Set_Position(const Vector3& position) override;
    void On_Added_To_Scene(SceneClass* newScene) override;
    void On_Removed_From_Scene(SceneClass* oldScene) override;
    int32_t Get_Num_Sub_Objects() const override;
    RenderObjClass* Get_Sub_Object(int32_t index) const override;
    int32_t Add_Sub_Object(RenderObjClass* model) override { return Add_Sub_Object_To_Bone(model, 0); }
    int32_t Remove_Sub_Object(RenderObjClass* model) override;
    int32_t Get_Num_Sub_Objects_On_Bone(int32_t bone) const override;
    RenderObjClass* Get_Sub_Object_On_Bone(int32_t n, int32_t bone) const override;
    // 0 for a level or index out of range.
    int32_t Get_LOD_Sub_Object_Bone_Index(int32_t level, int32_t index) const override;
    int32_t Get_Sub_Object_Bone_Index(RenderObjClass* model) const override;
    // False (no reference taken) for a bone outside the tree.
    int32_t Add_Sub_Object_To_Bone(RenderObjClass* model, int32_t bone) override;
    void Update_Sub_Object_Transforms() override;
    void Set_Animation_Combo(HAnimComboClass* combination) override;
    void Set_Animation_Blend(HAnimClass* animA, float frameA, HAnimClass* animB, float frameB,
                             float percentage) override;
    void Set_Animation(HAnimClass* animation, float frame, int32_t animationMode) override;
    void Set_Base_Pose() override;
    bool Cast_Ray(RayCollisionQuery& query) override;
    bool Cast_AABox(AABoxCollisionTestClass& query) override;
    bool Cast_OBBox(OBBoxCollisionTestClass& query) override;
    bool Intersect_AABox(AABoxIntersectionTestClass& query) override;
    bool Intersect_OBBox(OBBoxIntersectionTestClass& query) override;
    const SphereClass& Get_Bounding_Sphere() const override;
    const AxisBoxClass& Get_Bounding_Box() const override;
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;
    void Update_Local_Bounds() override;
    // The frame's LOD preparation: the level allowed at the object's screen size, then the object
    // handed to the LOD optimizer list (or its cost added to the total with fewer than two levels).
    void Update_LOD_Costs(CameraClass& camera) override;
    void Increment_LOD() override;
    void Decrement_LOD() override;
    float Get_LOD_Cost() const override;
    float Get_LOD_Value() const override;
    float Get_Next_LOD_Value() const override;
    // Clamped to 0 .. LOD count - 1.
    void Set_LOD_Level(int32_t level) override;
    int32_t Get_LOD_Level() const override { return currentLod; }
    int32_t Get_LOD_Count() const override { return lodCount; }
    void Set_LOD_Bias(float bias) override;
    int32_t Fill_LOD_Cost_Arrays(CameraClass& camera, float* values, float* costs) const override;
    // Costs of every level at the screen size into `costs` (LOD count entries) and values into
    // `values` (LOD count + 1); answers the least detailed level allowed at that size.
    int32_t Fill_LOD_Cost_Arrays(float screenSize, float* values, float* costs) const;
    RenderObjClass* Get_Current_LOD() override;
    void Create_Decal(DecalGeneratorClass* generator) override;
    void Delete_Decal(uint32_t id) override;
    int32_t Get_Num_Snap_Points() override;
    void Get_Snap_Point(int32_t index, Vector3* point) override;
    void Scale(float factor) override;
    void Set_Hidden(bool on) override;
    void Set_HTree(const HTreeClass* source) override;

    // Every level's non-pixel cost and benefit from the polygons of its shown models.
    void Update_Level_Costs();

protected:
    ~HLodClass() override;

private:
    // Levels, costs and values for `count` levels.
    void Allocate_Levels(int32_t count);
    // The level allowed at screen size 1.0, flag 0x20000, sub-object flags and local bounds: the end
    // of every construction.
    void Finish_Construction();
    // Fill_LOD_Cost_Arrays at 1.0 into the own arrays, and the current level raised to the answer.
    void Raise_To_Allowed_Level();
    void Change_Level(int32_t level);
    // The level's models join or leave the scene.
    void Level_To_Scene(int32_t level, bool join);
    // Every model of the most detailed level and every additional model, asked with no early exit.
    template <typename Query>
    bool Cast_Detailed(Query& query, bool (RenderObjClass::*cast)(Query&));
    // Calls `step` on every node of every level, then on every additional node.
    template <typename Step>
    void For_Each_Node(Step&& step) const;
    bool Valid_Bone(int32_t bone) const;
    // The bounding-box index names an oriented box of the most detailed level.
    bool Has_Bounding_Box() const;
    void Attach(ModelArrayClass& list, RenderObjClass* model, int32_t bone, bool joinScene);

    int32_t lodCount = 0;
    int32_t currentLod = 0;
    std::vector<ModelArrayClass> levels;
    int32_t boundingBoxIndex = -1;
    std::vector<float> costs;
    std::vector<float> values;
    ModelArrayClass additionalModels;
    SnapPointsClass* snapPoints = nullptr;
    ProxyArrayClass* proxies = nullptr;
    float lodBias = 1.0f;
    mutable SphereClass boxSphere;
    mutable AxisBoxClass boxBox;
};
