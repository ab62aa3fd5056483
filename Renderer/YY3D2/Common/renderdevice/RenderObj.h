#pragma once
// RenderObjClass: the base of everything the renderer can place in a scene. It carries the state
// every kind shares (reference count, flags, transform, cached world bounds, scene and container
// links, user data) and the virtual operations through which scenes, containers, the asset
// manager and game code drive any kind; kinds override only what concerns them.
//
// Principles:
// - Reference counted: Clone gives one reference, scenes and containers add their own.
// - An object is in at most one scene and one container; the container link wins for removal.
// - World bounds are refreshed lazily: a transform change only clears BOUNDS_VALID.
// - Rendering thread only; nothing is locked.

#include <cstdint>

#include "BaseLib/Boxes.h"
#include "BaseLib/LineSeg.h"
#include "BaseLib/Matrix3D.h"
#include "BaseLib/MultiList.h"
#include "BaseLib/Persist.h"
#include "BaseLib/RefCount.h"
#include "BaseLib/StringClass.h"
#include "BaseLib/Vector.h"
#include "Renderer/YY3D2/Common/renderdevice/CollisionQueries.h"

class RenderObjClass;
class RenderInfoClass;
class SpecialRenderInfoClass;
class CameraClass;
class HTreeClass;
class HAnimClass;
class HAnimComboClass;
class DecalGeneratorClass;
class MaterialInfoClass;
class ChunkReaderClass;
class ChunkWriterClass;

class SceneIterator;

// What a scene offers its render objects and the frame driver; SimpleSceneClass (Scene.h)
// implements all of it.
class SceneClass : public RefCountClass {
public:
    enum PolyRenderType { POINT = 0, LINE = 1, FILL = 2 };
    // The lists an object can register with besides the render list.
    enum RegType { ON_FRAME_UPDATE = 0, LIGHT = 1, RELEASE = 2 };
    // Passes drawn after the normal one.
    enum ExtraPassPolyRenderType { EXTRA_PASS_DISABLE = 0, EXTRA_PASS_LINE = 1, EXTRA_PASS_CLEAR_LINE = 2 };

    // Calls the object's On_Added_To_Scene, links it into the render list and adds a reference.
    virtual void Add_Render_Object(RenderObjClass* object) = 0;
    // Calls the object's On_Removed_From_Scene, unlinks it and drops the reference.
    virtual void Remove_Render_Object(RenderObjClass* object) = 0;
    // A new iterator over the render list (null: the scene has none); Destroy_Iterator deletes it.
    virtual SceneIterator* Create_Iterator(bool = false) { return nullptr; }
    virtual void Destroy_Iterator(SceneIterator*) {}
    virtual void Set_Ambient_Light(const Vector3&) {}
    virtual Vector3 Get_Ambient_Light() const { return {}; }
    virtual void Set_Fog_Enable(bool) {}
    virtual bool Get_Fog_Enable() const { return false; }
    virtual void Set_Fog_Color(const Vector3&) {}
    virtual Vector3 Get_Fog_Color() const { return {}; }
    virtual void Set_Fog_Range(float, float) {}
    virtual void Get_Fog_Range(float& start, float& end) const
    {
        start = 0.0f;
        end = 0.0f;
    }
    // Puts the object on / takes it off the list of the kind; scenes without such lists ignore it.
    virtual void Register(RenderObjClass*, RegType) {}
    virtual void Unregister(RenderObjClass*, RegType) {}
    // 1.0 when nothing of the scene lies between the camera and the point, else 0.0.
    virtual float Compute_Point_Visibility(RenderInfoClass&, const Vector3&) { return 1.0f; }
    virtual bool Save(ChunkWriterClass&) { return true; }
    virtual bool Load(ChunkReaderClass&) { return true; }
    // Draws the scene's objects with the render context.
    virtual void Render(RenderInfoClass& info) = 0;
    virtual void Customized_Render(RenderInfoClass&) {}
    virtual void Pre_Render_Processing(RenderInfoClass&) {}
    virtual void Post_Render_Processing(RenderInfoClass&) {}
    virtual void Remove_All_Render_Objects() {}
    virtual void Visibility_Check(CameraClass*) {}
    virtual int32_t Get_Polygon_Mode() const { return FILL; }
};

// A ray for the intersection tests: start, unit direction, an optional place for the surface
// normal and the longest distance that counts.
struct RayIntersectionRequest {
    Vector3 Start;
    Vector3 Direction;
    Vector3* Normal = nullptr;
    float MaxDistance = 0.0f;
};

struct RayIntersectionResult {
    static constexpr int32_t TYPE_NONE = 0;
    static constexpr int32_t TYPE_GENERIC = 1;
    RenderObjClass* Object = nullptr;
    Matrix3D Transform;
    Vector3 Point;
    float Distance = 0.0f;
    // Projection of the sphere centre onto the ray, and the discriminant of the sphere test.
    float CenterProjection = 0.0f;
    float Discriminant = 0.0f;
    bool Intersects = false;
    int32_t Type = TYPE_NONE;
};

// A render object's hook: the object is rendered only when Pre_Render answers true, and
// Post_Render follows in any case.
class RenderHookClass {
public:
    virtual ~RenderHookClass() = default;
    virtual bool Pre_Render(RenderObjClass* object, RenderInfoClass& info) = 0;
    virtual void Post_Render(RenderObjClass* object, RenderInfoClass& info) = 0;
};

// Anything a render object owns and deletes with itself.
class RenderObjAttachmentClass {
public:
    virtual ~RenderObjAttachmentClass() = default;
};

class RenderObjClass : public RefCountClass, public PersistClass, public MultiListObjectClass {
public:
    // Flag bits; the low byte is the collision mask.
    static constexpr uint32_t COLLISION_MASK = 0x000000FF;
    static constexpr uint32_t FLAG_SHOWN = 0x00000100;
    static constexpr uint32_t FLAG_NOT_HIDDEN = 0x00000200;
    static constexpr uint32_t FLAG_NOT_HIDDEN_BY_ANIMATION = 0x00000400;
    static constexpr uint32_t FLAG_FORCED_SHOWN = 0x00000800;
    static constexpr uint32_t FLAG_BOUNDS_VALID = 0x00002000;
    static constexpr uint32_t FLAG_ALPHA_TESTED = 0x00004000;
    static constexpr uint32_t FLAG_ATTACHMENTS_FOLLOW_LOD = 0x00010000;
    static constexpr uint32_t FLAG_SUB_OBJECT_TRANSFORMS_DIRTY = 0x00020000;
    static constexpr uint32_t FLAG_TRANSLUCENT = 0x00040000;
    static constexpr uint32_t FLAG_ADDITIVE = 0x00100000;
    static constexpr uint32_t FULLY_SHOWN = FLAG_SHOWN | FLAG_NOT_HIDDEN | FLAG_NOT_HIDDEN_BY_ANIMATION;
    static constexpr uint32_t NOT_HIDDEN = FLAG_NOT_HIDDEN | FLAG_NOT_HIDDEN_BY_ANIMATION;
    static constexpr uint32_t INITIAL_FLAGS = 0x601;

    // Class ids of the kinds.
    static constexpr int32_t CLASS_ID_UNKNOWN = -1;
    static constexpr int32_t CLASS_ID_MESH = 0;
    static constexpr int32_t CLASS_ID_DISTANCE_LOD = 2;
    static constexpr int32_t CLASS_ID_HEIGHT_MAP = 4;
    static constexpr int32_t CLASS_ID_TERRAIN_TRACKS = 5;
    static constexpr int32_t CLASS_ID_LINE3D = 6;
    static constexpr int32_t CLASS_ID_CAMERA = 8;
    static constexpr int32_t CLASS_ID_LIGHT = 14;
    static constexpr int32_t CLASS_ID_PARTICLE_EMITTER = 15;
    static constexpr int32_t CLASS_ID_PARTICLE_BUFFER = 16;
    static constexpr int32_t CLASS_ID_NULL = 22;
    static constexpr int32_t CLASS_ID_COLLECTION = 23;
    static constexpr int32_t CLASS_ID_HLOD = 25;
    static constexpr int32_t CLASS_ID_AXIS_BOX = 26;
    static constexpr int32_t CLASS_ID_ORIENTED_BOX = 27;
    static constexpr int32_t CLASS_ID_SEGMENTED_LINE = 28;
    static constexpr int32_t CLASS_ID_SPHERE = 29;
    static constexpr int32_t CLASS_ID_RING = 30;
    static constexpr int32_t CLASS_ID_DAZZLE = 32;

    // LOD values: an object at its lowest level, and one that has no next level.
    static constexpr float LOD_VALUE_LOWEST = 3.4028235e38f;
    static constexpr float LOD_VALUE_NONE = -1.0f;

    RenderObjClass();
    // A new object (one reference, in no list) with the source's flags, transform, bounds, scale and
    // identity flag; object scale 1, house colour 0, no scene, container, user data or attachment.
    RenderObjClass(const RenderObjClass& source);
    // Copies the hidden, hidden-by-animation and forced-shown states, the collision mask and the scale
    // through the slot operations (so overrides apply), then clears the identity flag.
    RenderObjClass& operator=(const RenderObjClass& source);

    // ---- identity ----
    // A new object equal to this one, with one reference.
    virtual RenderObjClass* Clone() const = 0;
    virtual int32_t Get_Class_Id() const { return CLASS_ID_UNKNOWN; }
    virtual const char* Get_Name() const { return "UNNAMED"; }
    virtual void Set_Name(const char*) {}
    virtual const char* Get_Base_Model_Name() const { return nullptr; }
    virtual void Set_Base_Model_Name(const char*) {}
    virtual int32_t Get_Polygon_Count() const { return 0; }

    // ---- rendering ----
    virtual void Render(RenderInfoClass& info) = 0;
    virtual void Render_Special(SpecialRenderInfoClass&) {}
    virtual void On_Frame_Update() {}
    virtual void Restart() {}

    // ---- scenes and containers ----
    // Stores the scene, then the scene adds the object (and calls On_Added_To_Scene).
    virtual void Add_To_Scene(SceneClass* newScene);
    // Through the container when there is one, else through the scene, else nothing.
    virtual void Remove_From_Scene();
    // The scene with one reference added, or null.
    virtual SceneClass* Get_Scene();
    virtual SceneClass* Peek_Scene() { return scene; }
    virtual void Set_Container(RenderObjClass* newContainer) { container = newContainer; }
    RenderObjClass* Get_Container() const { return container; }
    // Refreshes the transform through the outermost container when a dirty bit on the way up asks.
    virtual void Validate_Transform() const;
    virtual void Set_Transform(const Matrix3D& matrix);
    // Answers whether the transform is now exactly the identity.
    virtual bool Set_Position(const Vector3& position);
    virtual void On_Added_To_Scene(SceneClass* newScene) { scene = newScene; }
    virtual void On_Removed_From_Scene(SceneClass*) { scene = nullptr; }
    const Matrix3D& Get_Transform() const
    {
        Validate_Transform();
        return transform;
    }
    bool Is_Transform_Identity() const { return transformIsIdentity; }
    Vector3 Get_Position() const;

    // ---- sub-objects and bones ----
    virtual int32_t Get_Num_Sub_Objects() const { return 0; }
    // Overrides answer the sub-object with a reference added.
    virtual RenderObjClass* Get_Sub_Object(int32_t) const { return nullptr; }
    // Overrides answer non-zero when the object was added or removed.
    virtual int32_t Add_Sub_Object(RenderObjClass*) { return 0; }
    virtual int32_t Remove_Sub_Object(RenderObjClass*) { return 0; }
    // By name ignoring case, then by the part of each name after its first "."; with the caller's
    // reference, its index stored when a place is given; null when none matches.
    virtual RenderObjClass* Find_Sub_Object(const char* name, int32_t* index = nullptr) const;
    virtual int32_t Get_Num_Sub_Objects_On_Bone(int32_t) const { return 0; }
    virtual RenderObjClass* Get_Sub_Object_On_Bone(int32_t, int32_t) const { return nullptr; }
    virtual int32_t Get_LOD_Sub_Object_Bone_Index(int32_t, int32_t) const { return 0; }
    virtual int32_t Get_Sub_Object_Bone_Index(RenderObjClass*) const { return 0; }
    virtual int32_t Attach_To_Bone_Named(RenderObjClass* object, const char* boneName);
    virtual int32_t Add_Sub_Object_To_Bone(RenderObjClass*, int32_t) { return 0; }
    virtual int32_t Detach_From_Bone_Named(const char* boneName);
    // Removes every sub-object on the bone, last first; answers the sum of the removal results.
    virtual int32_t Detach_From_Bone(int32_t bone);
    virtual void Update_Sub_Object_Transforms() {}

    // ---- animation ----
    virtual void Set_Animation_Combo(HAnimComboClass*) {}
    virtual void Set_Animation_Blend(HAnimClass*, float, HAnimClass*, float, float) {}
    virtual void Set_Animation(HAnimClass*, float, int32_t) {}
    virtual void Set_Base_Pose() {}
    virtual HAnimClass* Peek_Animation() { return nullptr; }
    virtual int32_t Get_Num_Bones() { return 0; }
    virtual const char* Get_Bone_Name(int32_t) { return nullptr; }
    virtual int32_t Get_Bone_Index(const char*) { return 0; }
    virtual const Matrix3D& Get_Bone_Transform(int32_t) { return Get_Transform(); }
    virtual const Matrix3D& Get_Bone_Transform_Named(const char*) { return Get_Transform(); }
    virtual void Capture_Bone(int32_t) {}
    virtual void Release_Bone(int32_t) {}
    virtual bool Is_Bone_Captured(int32_t) const { return false; }
    virtual void Control_Bone(int32_t, const Matrix3D&, bool) {}
    virtual const HTreeClass* Get_HTree() const { return nullptr; }

    // ---- collision and intersection ----
    virtual bool Cast_Ray(RayCollisionQuery&) { return false; }
    virtual bool Cast_AABox(AABoxCollisionTestClass&) { return false; }
    virtual bool Cast_OBBox(OBBoxCollisionTestClass&) { return false; }
    virtual bool Intersect_AABox(AABoxIntersectionTestClass&) { return false; }
    virtual bool Intersect_OBBox(OBBoxIntersectionTestClass&) { return false; }
    // The quick sphere test, then a ray cast over the request's segment.
    virtual bool Intersect(RayIntersectionRequest& request, RayIntersectionResult& result);
    virtual bool Intersect_Sphere(RayIntersectionRequest& request, RayIntersectionResult& result);
    virtual bool Intersect_Sphere_Quick(RayIntersectionRequest& request, RayIntersectionResult& result);

    // ---- bounds ----
    virtual const SphereClass& Get_Bounding_Sphere() const;
    virtual const AxisBoxClass& Get_Bounding_Box() const;
    virtual void Get_Local_Sphere(SphereClass& sphere) const;
    virtual void Get_Local_Box(AxisBoxClass& box) const;
    virtual void Update_Local_Bounds() {}

    // ---- level of detail ----
    // Adds Get_LOD_Cost to the process-wide running total and answers the new total.
    virtual float Accumulate_LOD_Cost();
    virtual void Update_LOD_Costs(CameraClass&) {}
    virtual void Increment_LOD() {}
    virtual void Decrement_LOD() {}
    // The polygon count, never 0 (0.000001 then).
    virtual float Get_LOD_Cost() const;
    virtual float Get_LOD_Value() const { return LOD_VALUE_LOWEST; }
    virtual float Get_Next_LOD_Value() const { return LOD_VALUE_NONE; }
    virtual void Set_LOD_Level(int32_t) {}
    virtual int32_t Get_LOD_Level() const { return 0; }
    virtual int32_t Get_LOD_Count() const { return 1; }
    virtual void Set_LOD_Bias(float) {}
    // One entry: values {lowest, none}, costs {Get_LOD_Cost}; answers 0.
    virtual int32_t Fill_LOD_Cost_Arrays(CameraClass& camera, float* values, float* costs) const;
    // Itself with one reference added.
    virtual RenderObjClass* Get_Current_LOD();
    static float Get_LOD_Cost_Total() { return lodCostTotal; }
    static void Reset_LOD_Cost_Total() { lodCostTotal = 0.0f; }
    // Adds a cost to the running total and answers the new total (the LOD optimizer list's reports).
    static float Add_To_LOD_Cost_Total(float cost) { return lodCostTotal += cost; }

    // ---- dependencies ----
    // The sub-objects' files first when recursive; answers whether the list holds a name.
    virtual bool Build_Dependency_List(DynamicVectorClass<StringClass>& files, bool recursive);
    virtual bool Build_Texture_List(DynamicVectorClass<StringClass>& textures, bool recursive);

    // ---- decals and materials ----
    virtual void Create_Decal(DecalGeneratorClass*) {}
    virtual void Delete_Decal(uint32_t) {}
    virtual MaterialInfoClass* Get_Material_Info() { return nullptr; }

    // ---- user data and attachment ----
    // Composites also hand the pointer to their sub-objects when asked to.
    virtual void Set_User_Data(void* data, bool = false) { userData = data; }
    virtual void* Get_User_Data() { return userData; }
    // The object owns the attachment and deletes it with itself (an earlier one at once).
    void Set_Attachment(RenderObjAttachmentClass* value);
    RenderObjAttachmentClass* Peek_Attachment() const { return attachment; }
    // The hook is not owned; null for none.
    void Set_Render_Hook(RenderHookClass* hook) { renderHook = hook; }
    RenderHookClass* Get_Render_Hook() const { return renderHook; }
    // Renders the object through its hook when it has one; answers whether it was rendered.
    bool Render_With_Hook(RenderInfoClass& info);

    // ---- snap points, screen size, scale ----
    virtual int32_t Get_Num_Snap_Points() { return 0; }
    virtual void Get_Snap_Point(int32_t, Vector3*) {}
    // Share of the viewport the bounding sphere covers seen from the camera: pi w^2 sx sy.
    virtual float Get_Screen_Size(CameraClass& camera);
    virtual void Scale_Non_Uniform(float, float, float) {}
    virtual void Scale(float) {}
    virtual void Set_Object_Scale(float value) { objectScale = value; }
    float Get_Object_Scale() const { return objectScale; }
    uint32_t Get_House_Color() const { return houseColor; }
    void Set_House_Color(uint32_t colour) { houseColor = colour; }

    // ---- sorting and flags ----
    virtual int32_t Get_Sort_Level() const { return 0; }
    virtual void Set_Sort_Level(int32_t) {}
    virtual bool Is_Fully_Shown() const { return (flags & FULLY_SHOWN) == FULLY_SHOWN; }
    virtual bool Is_Not_Hidden() const { return (flags & NOT_HIDDEN) == NOT_HIDDEN; }
    virtual bool Is_Shown() const { return (flags & FLAG_SHOWN) != 0; }
    virtual void Set_Shown(bool on) { Set_Flag(FLAG_SHOWN, on); }
    virtual bool Is_Hidden() const { return (flags & FLAG_NOT_HIDDEN) == 0; }
    virtual void Set_Hidden(bool on) { Set_Flag(FLAG_NOT_HIDDEN, !on); }
    virtual bool Is_Hidden_By_Animation() const { return (flags & FLAG_NOT_HIDDEN_BY_ANIMATION) == 0; }
    virtual void Set_Hidden_By_Animation(bool on) { Set_Flag(FLAG_NOT_HIDDEN_BY_ANIMATION, !on); }
    virtual bool Is_Forced_Shown() const { return (flags & FLAG_FORCED_SHOWN) != 0; }
    virtual void Set_Forced_Shown(bool on) { Set_Flag(FLAG_FORCED_SHOWN, on); }
    virtual bool Is_Alpha_Tested() const { return (flags & FLAG_ALPHA_TESTED) != 0; }
    virtual void Set_Alpha_Tested(bool on) { Set_Flag(FLAG_ALPHA_TESTED, on); }
    virtual bool Is_Translucent() const { return (flags & FLAG_TRANSLUCENT) != 0; }
    virtual void Set_Translucent(bool on) { Set_Flag(FLAG_TRANSLUCENT, on); }
    virtual bool Is_Additive() const { return (flags & FLAG_ADDITIVE) != 0; }
    virtual void Set_Additive(bool on) { Set_Flag(FLAG_ADDITIVE, on); }
    virtual uint32_t Get_Collision_Mask() const { return flags & COLLISION_MASK; }
    // Bit 0 is always kept, so every object answers queries of type 1.
    virtual void Set_Collision_Mask(uint32_t mask)
    {
        flags = (flags & ~COLLISION_MASK) | ((mask | 1u) & COLLISION_MASK);
    }
    virtual bool Is_Complete() { return false; }
    virtual bool Is_In_Scene() { return scene != nullptr; }
    virtual float Get_Scale() const { return scale; }
    virtual void Set_Scale(float value) { scale = value; }
    uint32_t Get_Flags() const { return flags; }
    bool Are_Sub_Object_Transforms_Dirty() const { return (flags & FLAG_SUB_OBJECT_TRANSFORMS_DIRTY) != 0; }
    void Set_Sub_Object_Transforms_Dirty(bool on) { Set_Flag(FLAG_SUB_OBJECT_TRANSFORMS_DIRTY, on); }
    bool Do_Attachments_Follow_LOD() const { return (flags & FLAG_ATTACHMENTS_FOLLOW_LOD) != 0; }
    void Set_Attachments_Follow_LOD(bool on) { Set_Flag(FLAG_ATTACHMENTS_FOLLOW_LOD, on); }

    // ---- persistence: saved by the render-object factory as name and transform ----
    const PersistFactoryClass& Get_Factory() const override;
    bool Save(ChunkWriterClass&) override { return true; }
    bool Load(ChunkReaderClass&) override { return true; }
    void On_Post_Load() override {}
    // The factory every render object names; null restores the render-object persist factory.
    static void Set_Persist_Factory(const PersistFactoryClass* factory);

    // Appends the object's own file names; kinds with textures append theirs first, whatever the
    // flag, and then call this.
    virtual void Add_Dependencies_To_List(DynamicVectorClass<StringClass>& files, bool texturesOnly);
    // Fills the cached world sphere and box from the local ones and the transform.
    virtual void Refresh_Bounds() const;
    // ORs collision mask and blend states of the sub-objects into this object, then lets the
    // container do the same.
    virtual void Compute_Sub_Object_Flags();

protected:
    // Leaves every multi-list and deletes the attachment.
    ~RenderObjClass() override;

    void Set_Flag(uint32_t mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); }
    void Invalidate_Bounds() const { flags &= ~FLAG_BOUNDS_VALID; }
    // Bit for bit: the diagonal 1.0, every other value +0.0.
    static bool Is_Identity(const Matrix3D& matrix);

    mutable uint32_t flags = INITIAL_FLAGS;
    Matrix3D transform;
    float objectScale = 1.0f;
    uint32_t houseColor = 0;
    mutable SphereClass worldSphere{Vector3(0.0f, 0.0f, 0.0f), 1.0f};
    mutable AxisBoxClass worldBox{Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f)};
    float scale = 1.0f;
    mutable bool transformIsIdentity = false;
    SceneClass* scene = nullptr;
    RenderObjClass* container = nullptr;
    void* userData = nullptr;
    RenderObjAttachmentClass* attachment = nullptr;
    RenderHookClass* renderHook = nullptr;

private:
    using ListBuilder = bool (RenderObjClass::*)(DynamicVectorClass<StringClass>&, bool);
    // The sub-objects' lists through `builder` when recursive, then this object's names.
    bool Build_List(DynamicVectorClass<StringClass>& list, bool recursive, ListBuilder builder, bool texturesOnly);

    static inline float lodCostTotal = 0.0f;
};
