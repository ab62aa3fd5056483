/*
 * Runs a scene's frame, keeps its lists of objects, stores its settings in chunks, and draws the
 * objects queued by static sort level. Render sets the fog and calls Customized_Render once, or a
 * second time as a wireframe overlay, then lets the objects on the release list leave.
 * Customized_Render relies on the shown flags set by Visibility_Check; it runs that check itself
 * unless visibilityChecked says it was already done, and uses the flag up. Registered lights reach
 * the objects through the light environment in the render info.
 */
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/Frustum.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/LightEnvironment.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObjPersist.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

constexpr uint32_t SCENE_STATE_FILL_MODE = 8;
constexpr uint32_t SCENE_FILL_WIREFRAME = 2;
constexpr uint32_t SCENE_COLLISION_TYPE_VISIBILITY = 4;

// 255 x channel, integer part; channels outside 0..1 are held to a byte.
uint32_t Fog_Channel(float value)
{
    return uint32_t(std::clamp(value * 255.0f, 0.0f, 255.0f));
}

} // namespace

SimpleSceneClass::~SimpleSceneClass()
{
    // Emptying the list here lets each object receive On_Removed_From_Scene. Inside a destructor
    // the call resolves to this class's version, even for a derived scene.
    Remove_All_Render_Objects();
}

void SimpleSceneClass::Add_Render_Object(RenderObjClass* object)
{
    if (object == nullptr)
        return;
    object->On_Added_To_Scene(this);
    renderList.Add_Tail(object, true);
}

void SimpleSceneClass::Remove_Render_Object(RenderObjClass* object)
{
    if (object == nullptr)
        return;
    // The list's reference keeps the object alive through the call.
    object->On_Removed_From_Scene(this);
    renderList.Remove(object);
}

void SimpleSceneClass::Remove_All_Render_Objects()
{
    // The head is fetched afresh each round, so a callback that changes the list cannot leave a
    // stale position behind.
    while (RenderObjClass* object = renderList.Peek_Head()) {
        object->On_Removed_From_Scene(this);
        renderList.Remove(object);
    }
}

RefMultiListClass<RenderObjClass>* SimpleSceneClass::List_Of(RegType kind)
{
    switch (kind) {
    case ON_FRAME_UPDATE: return &updateList;
    case LIGHT: return &lightList;
    case RELEASE: return &releaseList;
    default: return nullptr;
    }
}

void SimpleSceneClass::Register(RenderObjClass* object, RegType kind)
{
    RefMultiListClass<RenderObjClass>* list = List_Of(kind);
    if (list == nullptr || object == nullptr)
        return;
    // Lights go to the head, so Customized_Render offers the one registered last to the
    // environment first.
    if (kind == LIGHT)
        list->Add_Head(object, true);
    else
        list->Add_Tail(object, true);
}

void SimpleSceneClass::Unregister(RenderObjClass* object, RegType kind)
{
    RefMultiListClass<RenderObjClass>* list = List_Of(kind);
    if (list != nullptr && object != nullptr)
        list->Remove(object);
}

float SimpleSceneClass::Compute_Point_Visibility(RenderInfoClass& info, const Vector3& point)
{
    CollisionResult result;
    // 1.0 means that the ray from the camera reached the point. Any other fraction counts as
    // blocked, so there is nothing between 1 and 0: a hit at 0.4 gives 0.
    result.Fraction = 1.0f;
    RayCollisionQuery query(LineSegmentClass(info.Camera.Get_Position(), point), &result,
                            SCENE_COLLISION_TYPE_VISIBILITY);
    for (RefMultiListIterator<RenderObjClass> it(renderList); !it.Is_Done(); it.Next())
        it.Peek_Obj()->Cast_Ray(query);
    return result.Fraction == 1.0f ? 1.0f : 0.0f;
}

bool SimpleSceneClass::Save(ChunkWriterClass& writer)
{
    using RenderObjPersist::Write_Micro_Chunk;
    const float ambient[3] = {ambientLight.X, ambientLight.Y, ambientLight.Z};
    const float fog[3] = {fogColor.X, fogColor.Y, fogColor.Z};
    const uint8_t fogOn = fogEnabled ? 1 : 0;
    if (!writer.Start_Chunk(CHUNK_SCENE))
        return false;
    const bool saved = Write_Micro_Chunk(writer, MICRO_AMBIENT, ambient, sizeof(ambient)) &&
                       Write_Micro_Chunk(writer, MICRO_POLYGON_MODE, &polygonMode, sizeof(polygonMode)) &&
                       Write_Micro_Chunk(writer, MICRO_FOG_COLOR, fog, sizeof(fog)) &&
                       Write_Micro_Chunk(writer, MICRO_FOG_ENABLED, &fogOn, sizeof(fogOn)) &&
                       Write_Micro_Chunk(writer, MICRO_FOG_START, &fogStart, sizeof(fogStart)) &&
                       Write_Micro_Chunk(writer, MICRO_FOG_END, &fogEnd, sizeof(fogEnd));
    // Finish_Chunk stands first so that the chunk is closed even when a field failed to write;
    // with the operands swapped, a failure would leave it open.
    return writer.Finish_Chunk() && saved;
}

bool SimpleSceneClass::Load(ChunkReaderClass& reader)
{
    // False means only that there was no chunk to read. A chunk with another id is skipped and
    // still gives true, and fields not found keep their present values.
    if (!reader.Next_Chunk())
        return false;
    if (reader.Chunk_Id() == CHUNK_SCENE) {
        while (reader.Next_Micro_Chunk()) {
            // Each field is taken only from a micro chunk that holds it whole.
            float values[3];
            const int size = reader.Micro_Chunk_Size();
            // The buffer holds 12 bytes, the largest count asked for. An 8-byte ambient micro
            // chunk changes nothing, while a longer one gives its first 12 bytes.
            auto read = [&](int count) { return size >= count && reader.Read_Bytes(values, count) == count; };
            switch (reader.Micro_Chunk_Id()) {
            case MICRO_AMBIENT:
                if (read(12))
                    ambientLight = Vector3(values[0], values[1], values[2]);
                break;
            case MICRO_POLYGON_MODE:
                if (read(4))
                    std::memcpy(&polygonMode, values, 4);
                break;
            case MICRO_FOG_COLOR:
                if (read(12))
                    fogColor = Vector3(values[0], values[1], values[2]);
                break;
            case MICRO_FOG_ENABLED:
                if (read(1))
                    fogEnabled = reinterpret_cast<const uint8_t*>(values)[0] != 0;
                break;
            case MICRO_FOG_START:
                if (read(4))
                    fogStart = values[0];
                break;
            case MICRO_FOG_END:
                if (read(4))
                    fogEnd = values[0];
                break;
            default: break;
            }
            reader.Leave_Micro_Chunk();
        }
    }
    reader.Leave_Chunk();
    return true;
}

void SimpleSceneClass::Render(RenderInfoClass& info)
{
    Pre_Render_Processing(info);
    RenderDevice::Set_Fog_Enable(fogEnabled);
    ShaderClass::Invalidate();
    // Red goes into bits 16 to 23, green into 8 to 15 and blue into 0 to 7: (1, 0.5, 0) gives
    // 0xFF7F00, since 127.5 is cut to 127.
    RenderDevice::Set_Fog_Color((Fog_Channel(fogColor.X) << 16) | (Fog_Channel(fogColor.Y) << 8) |
                                Fog_Channel(fogColor.Z));
    // Render states take 32-bit words, so the float's bits are passed unchanged instead of being
    // converted to an integer.
    RenderDevice::Set_Render_State(STATE_FOG_START, std::bit_cast<uint32_t>(fogStart));
    RenderDevice::Set_Render_State(STATE_FOG_END, std::bit_cast<uint32_t>(fogEnd));

    if (extraPassMode == EXTRA_PASS_DISABLE) {
        Customized_Render(info);
    } else {
        // The texturing switch lies outside the scene, so it is remembered before the passes and
        // put back after them; the wireframe pass turns it off.
        const bool texturing = YY3D::Is_Texturing_Enabled();
        RenderDevice::Set_Render_State(STATE_DEPTH_BIAS, std::bit_cast<uint32_t>(-0.0f));
        Customized_Render(info);
        if (extraPassMode == EXTRA_PASS_LINE || extraPassMode == EXTRA_PASS_CLEAR_LINE) {
            if (extraPassMode == EXTRA_PASS_CLEAR_LINE)
                RenderDevice::Clear(true, false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0);
            YY3D::Enable_Texturing(false);
            RenderDevice::Set_Render_State(SCENE_STATE_FILL_MODE, SCENE_FILL_WIREFRAME);
            RenderDevice::Set_Render_State(STATE_DEPTH_BIAS, WIREFRAME_DEPTH_BIAS);
            // The first pass used up visibilityChecked, so this one checks visibility and runs the
            // frame updates again, but it reuses the light environment left in info.
            Customized_Render(info);
        }
        YY3D::Enable_Texturing(texturing);
    }
    Post_Render_Processing(info);
}

LightEnvironmentClass& SimpleSceneClass::Shared_Light_Environment()
{
    static LightEnvironmentClass environment;
    return environment;
}

void SimpleSceneClass::Customized_Render(RenderInfoClass& info)
{
    if (!visibilityChecked)
        Visibility_Check(&info.Camera);
    // Cleared at once, so a check made ahead by the caller serves one pass only and the next pass
    // tests against the camera again.
    visibilityChecked = false;
    for (RefMultiListIterator<RenderObjClass> it(updateList); !it.Is_Done(); it.Next())
        it.Peek_Obj()->On_Frame_Update();
    for (uint32_t i = 0; i < LightEnvironmentClass::MAX_LIGHTS; ++i)
        RenderDevice::Set_Light(i, nullptr);

    // An environment given by the caller wins. Otherwise the shared one is reset first, because it
    // still holds the lights of its previous use, and info keeps pointing at it after the return.
    if (info.LightEnvironment == nullptr) {
        LightEnvironmentClass& environment = Shared_Light_Environment();
        environment.Reset(Vector3(0.0f, 0.0f, 0.0f), ambientLight);
        for (RefMultiListIterator<RenderObjClass> it(lightList); !it.Is_Done(); it.Next())
            if (it.Peek_Obj()->Get_Class_Id() == RenderObjClass::CLASS_ID_LIGHT)
                environment.Add_Light(*static_cast<LightClass*>(it.Peek_Obj()));
        environment.Pre_Render_Update(info.Camera.Get_Transform());
        info.LightEnvironment = &environment;
    }

    for (RefMultiListIterator<RenderObjClass> it(renderList); !it.Is_Done(); it.Next()) {
        RenderObjClass* object = it.Peek_Obj();
        if (object->Is_Fully_Shown())
            object->Render_With_Hook(info);
    }
}

void SimpleSceneClass::Visibility_Check(CameraClass* camera)
{
    if (camera == nullptr)
        return;
    for (RefMultiListIterator<RenderObjClass> it(renderList); !it.Is_Done(); it.Next()) {
        RenderObjClass* object = it.Peek_Obj();
        // Forced objects skip the frustum test. For the others, a sphere that is partly inside
        // counts as shown; only the outside result hides the object.
        if (object->Is_Forced_Shown()) {
            object->Set_Shown(true);
        } else {
            camera->Update_Frustum();
            const SphereClass& sphere = object->Get_Bounding_Sphere();
            object->Set_Shown(testSphereAgainstFrustum(camera->Get_Frustum(), sphere.Center, sphere.Radius) !=
                              FRUSTUM_OUTSIDE);
        }
        if (object->Is_Fully_Shown() && (object->Get_Flags() & FLAG_SKIP_LOD_PREPARATION) == 0)
            object->Update_LOD_Costs(*camera);
    }
    visibilityChecked = true;
}

void SimpleSceneClass::Post_Render_Processing(RenderInfoClass&)
{
    // Leaving may change the lists: the members are taken first, held by the release list.
    std::vector<RenderObjClass*> leaving;
    for (RefMultiListIterator<RenderObjClass> it(releaseList); !it.Is_Done(); it.Next())
        leaving.push_back(it.Peek_Obj());
    // An object inside a container is taken out of that container, a free-standing one out of the
    // scene.
    for (RenderObjClass* object : leaving) {
        if (object->Get_Container() != nullptr)
            object->Get_Container()->Remove_Sub_Object(object);
        else
            object->Remove_From_Scene();
    }
    // The list is emptied only after the loop, since its references keep the collected pointers
    // valid.
    releaseList.Reset_List();
}

void DefaultStaticSortListClass::Add_To_List(RenderObjClass* object, uint32_t sortLevel)
{
    // The range check also guards the array index: 33 slots take levels up to 32, and slot 0 stays
    // empty because minLevel is 1.
    if (object == nullptr || sortLevel < minLevel || sortLevel > maxLevel)
        return;
    lists[sortLevel].Add_Head(object, false);
}

void DefaultStaticSortListClass::Render_And_Clear(RenderInfoClass& info)
{
    for (uint32_t level = maxLevel; level >= minLevel; --level) {
        bool drew = false;
        while (RenderObjClass* object = lists[level].Remove_Head()) {
            // The call stands left of the || so that every object is rendered, even when drew is
            // already true. The reference taken over from the list is released afterwards.
            drew = object->Render_With_Hook(info) || drew;
            object->Release_Ref();
        }
        if (drew && RenderDevice::Get_Device_Layer_Hooks().flushMeshRenderer != nullptr)
            RenderDevice::Get_Device_Layer_Hooks().flushMeshRenderer();
        // The level is unsigned: with a minLevel of 0 the loop condition would always hold, and
        // stepping down from 0 would wrap to a huge index.
        if (level == 0)
            break;
    }
}

void Install_Sorting_Hooks(DeviceLayerHooks& hooks)
{
    // The list is looked up on each call, so one set later is used, and without a list nothing is
    // drawn.
    hooks.renderStaticSortList = [](RenderInfoClass& info) {
        if (StaticSortListClass* list = YY3D::Get_Static_Sort_List())
            list->Render_And_Clear(info);
    };
    hooks.flushSortingRenderer = &SortingRendererClass::Flush;
    hooks.shutdownSortingRenderer = &SortingRendererClass::Deinit;
    RenderDevice::Set_Sorted_Triangles_Hook(
        [](uint16_t firstIndex, uint16_t polygonCount, uint16_t minVertexIndex, uint16_t vertexCount) {
            SortingRendererClass::Insert_Triangles(firstIndex, polygonCount, minVertexIndex, vertexCount);
        });
}
