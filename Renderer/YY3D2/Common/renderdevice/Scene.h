#pragma once
// Scenes and static sort lists.
//
// SimpleSceneClass keeps its render objects in a list, decides each frame which of them the camera
// sees, gathers the scene lights into a light environment when the caller gives none, and renders
// the visible objects, optionally a second time as a wireframe overlay. Its lists hold a counted
// reference to each member.
//
// Static sort lists hold objects whose models carry a fixed sort level (1 to 32): they are drawn
// after the scene's other geometry, highest level first, the mesh batches flushed after every level
// that drew something.
//
// Saved form of a scene: chunk 0x42300 of micro chunks 0 ambient (12 bytes), 1 polygon mode (4),
// 2 fog colour (12), 3 fog enabled (1), 4 fog start (4), 5 fog end (4). Loading takes a micro chunk
// only when it holds its whole field.

#include <cstdint>

#include "BaseLib/MultiList.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

struct DeviceLayerHooks;
class LightEnvironmentClass;

class SceneIterator {
public:
    virtual ~SceneIterator() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Is_Done() = 0;
    // The current object, without a reference.
    virtual RenderObjClass* Current_Item() = 0;
};

class SimpleSceneIterator : public SceneIterator {
public:
    SimpleSceneIterator(RefMultiListClass<RenderObjClass>& list, bool flag) : iterator(list), onlyVisible(flag) {}
    void First() override { iterator.First(); }
    void Next() override { iterator.Next(); }
    bool Is_Done() override { return iterator.Is_Done(); }
    RenderObjClass* Current_Item() override { return iterator.Peek_Obj(); }
    // Kept for the caller; no operation reads it.
    bool Get_Flag() const { return onlyVisible; }

private:
    RefMultiListIterator<RenderObjClass> iterator;
    bool onlyVisible;
};

class SimpleSceneClass : public SceneClass {
public:
    static constexpr uint32_t CHUNK_SCENE = 0x42300;
    enum : uint8_t {
        MICRO_AMBIENT = 0,
        MICRO_POLYGON_MODE = 1,
        MICRO_FOG_COLOR = 2,
        MICRO_FOG_ENABLED = 3,
        MICRO_FOG_START = 4,
        MICRO_FOG_END = 5,
    };
    // Render-object flag bit that skips the level-of-detail preparation of the visibility check.
    static constexpr uint32_t FLAG_SKIP_LOD_PREPARATION = 0x8000;
    // Depth bias of the wireframe overlay: the bits of -0.000035.
    static constexpr uint32_t WIREFRAME_DEPTH_BIAS = 0xB812CCF6u;
    static constexpr uint32_t STATE_DEPTH_BIAS = 195;
    static constexpr uint32_t STATE_FOG_START = 36;
    static constexpr uint32_t STATE_FOG_END = 37;

    SimpleSceneClass() = default;

    void Add_Render_Object(RenderObjClass* object) override;
    void Remove_Render_Object(RenderObjClass* object) override;
    SceneIterator* Create_Iterator(bool flag = false) override { return new SimpleSceneIterator(renderList, flag); }
    void Destroy_Iterator(SceneIterator* iterator) override { delete iterator; }
    void Set_Ambient_Light(const Vector3& colour) override { ambientLight = colour; }
    Vector3 Get_Ambient_Light() const override { return ambientLight; }
    void Set_Fog_Enable(bool on) override { fogEnabled = on; }
    bool Get_Fog_Enable() const override { return fogEnabled; }
    void Set_Fog_Color(const Vector3& colour) override { fogColor = colour; }
    Vector3 Get_Fog_Color() const override { return fogColor; }
    void Set_Fog_Range(float start, float end) override
    {
        fogStart = start;
        fogEnd = end;
    }
    void Get_Fog_Range(float& start, float& end) const override
    {
        start = fogStart;
        end = fogEnd;
    }
    // Kinds 0 update list (appended), 1 light list (at the head), 2 release list (appended); each
    // once; other kinds are ignored.
    void Register(RenderObjClass* object, RegType kind) override;
    void Unregister(RenderObjClass* object, RegType kind) override;
    float Compute_Point_Visibility(RenderInfoClass& info, const Vector3& point) override;
    bool Save(ChunkWriterClass& writer) override;
    bool Load(ChunkReaderClass& reader) override;
    void Render(RenderInfoClass& info) override;
    void Customized_Render(RenderInfoClass& info) override;
    void Post_Render_Processing(RenderInfoClass& info) override;
    void Remove_All_Render_Objects() override;
    void Visibility_Check(CameraClass* camera) override;
    int32_t Get_Polygon_Mode() const override { return polygonMode; }
    void Set_Polygon_Mode(int32_t mode) { polygonMode = mode; }
    int32_t Get_Extra_Pass_Polygon_Mode() const { return extraPassMode; }
    void Set_Extra_Pass_Polygon_Mode(int32_t mode) { extraPassMode = mode; }

    // The environment a render uses when its render info gives none (made on first use).
    static LightEnvironmentClass& Shared_Light_Environment();

protected:
    ~SimpleSceneClass() override;

    Vector3 ambientLight{0.5f, 0.5f, 0.5f};
    int32_t polygonMode = FILL;
    int32_t extraPassMode = EXTRA_PASS_DISABLE;
    bool fogEnabled = false;
    Vector3 fogColor{0.0f, 0.0f, 0.0f};
    float fogStart = 0.0f;
    float fogEnd = 1000.0f;
    bool visibilityChecked = false;
    RefMultiListClass<RenderObjClass> renderList;
    RefMultiListClass<RenderObjClass> updateList;
    RefMultiListClass<RenderObjClass> lightList;
    RefMultiListClass<RenderObjClass> releaseList;

private:
    RefMultiListClass<RenderObjClass>* List_Of(RegType kind);
};

class StaticSortListClass {
public:
    virtual ~StaticSortListClass() = default;
    virtual void Add_To_List(RenderObjClass* object, uint32_t sortLevel) = 0;
    virtual void Render_And_Clear(RenderInfoClass& info) = 0;
};

class DefaultStaticSortListClass : public StaticSortListClass {
public:
    static constexpr uint32_t MAX_SORT_LEVEL = 32;

    // Levels outside 1..32 are ignored; the object goes to the head of its level's list with a
    // reference added.
    void Add_To_List(RenderObjClass* object, uint32_t sortLevel) override;
    // Highest level first; within a level the object queued last draws first; the mesh batches are
    // flushed after every level that drew.
    void Render_And_Clear(RenderInfoClass& info) override;

private:
    uint32_t minLevel = 1;
    uint32_t maxLevel = MAX_SORT_LEVEL;
    RefMultiListClass<RenderObjClass> lists[MAX_SORT_LEVEL + 1];
};

// Fills the device-layer hook entries of scenes and sorting (the static sort list render, the
// sorting renderer's flush and shutdown) and installs the device layer's sorted-triangles hook.
void Install_Sorting_Hooks(DeviceLayerHooks& hooks);
