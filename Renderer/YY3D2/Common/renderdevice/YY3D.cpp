/*
 * Puts the steps of a frame in order and passes the work on to RenderDevice and to hooks that
 * other subsystems install. Begin_Render checks the device and opens the scene, Render or
 * Render_Object applies a camera and draws, and End_Render closes the scene and counts the frame.
 * Both render calls finish in Flush, which empties the mesh batches, the static sort list and the
 * sorted geometry in that order. The state is static and shared by the whole process; until a
 * non-lite Init succeeds, the frame calls return YY3D_ERROR_OK without doing anything.
 */
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

#include <algorithm>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/FrameStatistics.h"
#include "Renderer/YY3D2/Common/renderdevice/LODOptimizer.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

namespace {

const DeviceLayerHooks& Hooks()
{
    return RenderDevice::Get_Device_Layer_Hooks();
}

// Takes hooks without arguments; those with parameters are tested for null where they are called.
void Run(void (*step)())
{
    if (step != nullptr)
        step();
}

constexpr uint32_t STATE_FILL_MODE = 8;
constexpr uint32_t STATE_AMBIENT = 139;
constexpr uint32_t FILL_POINT = 1;
constexpr uint32_t FILL_WIREFRAME = 2;
constexpr uint32_t FILL_SOLID = 3;

// 0x00RRGGBB; each channel is clamped so that a value above 1 cannot spill into its neighbour.
uint32_t Ambient_Colour(const Vector3& colour)
{
    // The conversion truncates, so (0.5, 1.0, 2.0) gives 127, 255 and 255, packed as 0x007FFFFF.
    auto channel = [](float value) { return uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
    return (channel(colour.X) << 16) | (channel(colour.Y) << 8) | channel(colour.Z);
}

void Set_Mesh_Renderer_Camera(CameraClass& camera)
{
    if (Hooks().setMeshRendererCamera != nullptr)
        Hooks().setMeshRendererCamera(&camera);
}

} // namespace

int32_t YY3D::Init(Os::Window* newWindow, bool liteMode)
{
    // Both values are stored before the device layer starts and keep their new values even when it
    // fails.
    window = newWindow;
    lite = liteMode;
    // The format tables are constant data; the 1 ms timer resolution needs no call on this platform.
    if (!RenderDevice::Init_Device_Layer(newWindow, liteMode))
        return YY3D_ERROR_INITIALIZATION_FAILED;
    if (!liteMode)
        Run(Hooks().loadDazzleTypes);
    // The null test lets a repeated Init keep the existing list, with whatever is queued on it,
    // instead of leaking it.
    if (staticSortList == nullptr)
        staticSortList = new DefaultStaticSortListClass;
    // A lite start leaves this false, so Begin_Render, Render and End_Render return early and the
    // frame count stands still.
    if (!liteMode)
        initialized = true;
    return YY3D_ERROR_OK;
}

int32_t YY3D::Shutdown()
{
    const DeviceLayerHooks& hooks = Hooks();
    // The loader queues go before the assets, and the sort list is deleted after both.
    Run(hooks.freeLoaderQueues);
    if (!lite)
        Run(hooks.freeDazzleTypes);
    Run(hooks.freeAssets);
    RenderDevice::Clear_Texture_Trackers();
    LODOptimizer::Free();
    delete staticSortList;
    // Null makes a later Add_To_Static_Sort_List do nothing and lets the next Init create a new
    // list.
    staticSortList = nullptr;
    if (!lite)
        RenderDevice::Shutdown_Device_Layer();
    rendering = false;
    initialized = false;
    return YY3D_ERROR_OK;
}

int32_t YY3D::Set_Device(int32_t index, int32_t width, int32_t height, int32_t bits, int32_t windowed,
                         bool resizeWindow, bool reset, bool reload)
{
    return RenderDevice::Set_Device(index, width, height, bits, windowed, resizeWindow, reset, reload)
               ? YY3D_ERROR_OK
               : YY3D_ERROR_INITIALIZATION_FAILED;
}

int32_t YY3D::Set_Resolution(int32_t width, int32_t height, int32_t bits, int32_t windowed, bool resizeWindow)
{
    return RenderDevice::Set_Resolution(width, height, bits, windowed, resizeWindow) ? YY3D_ERROR_OK
                                                                                     : YY3D_ERROR_INITIALIZATION_FAILED;
}

int32_t YY3D::Begin_Render(bool clearColour, bool clearDepth, const float colour[3], float alpha, void (*callback)())
{
    if (!initialized)
        return YY3D_ERROR_OK;
    if (RenderDevice::Is_Device_Ready()) {
        const YY3DResult state = RenderDevice::Test_Device_State();
        if (state != YY3D_OK) {
            // Even after a reset this frame is still skipped; drawing can resume at the next
            // Begin_Render that finds the device in order. The return comes before the counters
            // are reset and the scene is opened.
            if (state == YY3D_ERR_DEVICENOTRESET)
                RenderDevice::Reset_Device(true);
            return FRAME_SKIPPED;
        }
    }
    if (Hooks().updateTextureLoader != nullptr)
        Hooks().updateTextureLoader(callback);
    DynamicVBAccessClass::Reset(true);
    DynamicIBAccessClass::Reset(true);
    FrameStatistics::Begin_Frame();
    RenderDevice::Reset_Counters();
    rendering = true;
    if (clearColour || clearDepth) {
        int32_t width = 0;
        int32_t height = 0;
        int32_t bits = 0;
        bool windowed = false;
        RenderDevice::Get_Render_Target_Resolution(width, height, bits, windowed);
        // The viewport is set to the whole render target with the full depth range first, so the
        // clear does not run under one left by an earlier camera.
        YY3DViewport viewport = {0, 0, uint32_t(width), uint32_t(height), 0.0f, 1.0f};
        RenderDevice::Set_Viewport(viewport);
        // The colour array is read even when depth alone is cleared, so the caller must pass a
        // valid pointer whenever either flag is set.
        RenderDevice::Clear(clearColour, clearDepth, colour[0], colour[1], colour[2], alpha, 1.0f, 0);
    }
    RenderDevice::Begin_Scene();
    return YY3D_ERROR_OK;
}

int32_t YY3D::End_Render(bool present)
{
    if (!initialized)
        return YY3D_ERROR_OK;
    // Sorted geometry queued since the last Flush has to be drawn before the scene ends.
    Run(Hooks().flushSortingRenderer);
    rendering = false;
    RenderDevice::End_Scene(present);
    // Frames ended with present false are counted too.
    ++frameCount;
    FrameStatistics::End_Frame();
    RenderDevice::Invalidate_Cached_State();
    // The objects reported for this frame's level-of-detail choice go back to their owners.
    LODOptimizer::Clear();
    return YY3D_ERROR_OK;
}

int32_t YY3D::Render(SceneClass& scene, CameraClass& camera, bool clearColour, bool clearDepth, const float colour[3])
{
    if (!initialized)
        return YY3D_ERROR_OK;
    camera.On_Frame_Update();
    RenderInfoClass info(camera);
    camera.Apply();
    if (clearColour || clearDepth) {
        const float black[3] = {0.0f, 0.0f, 0.0f};
        // Unlike in Begin_Render, a null colour is allowed here and means black.
        const float* clear = colour != nullptr ? colour : black;
        RenderDevice::Clear(clearColour, clearDepth, clear[0], clear[1], clear[2], 0.0f, 1.0f, 0);
    }
    switch (scene.Get_Polygon_Mode()) {
    case SceneClass::POINT: RenderDevice::Set_Render_State(STATE_FILL_MODE, FILL_POINT); break;
    case SceneClass::LINE: RenderDevice::Set_Render_State(STATE_FILL_MODE, FILL_WIREFRAME); break;
    case SceneClass::FILL: RenderDevice::Set_Render_State(STATE_FILL_MODE, FILL_SOLID); break;
    // Any other mode leaves the fill state as the previous draw set it.
    default: break;
    }
    // Kept after the call, so Get_Ambient_Light still answers with this scene's value until the
    // next Render.
    ambientLight = scene.Get_Ambient_Light();
    RenderDevice::Set_Render_State(STATE_AMBIENT, Ambient_Colour(ambientLight));
    Set_Mesh_Renderer_Camera(camera);
    scene.Render(info);
    Flush(info);
    return YY3D_ERROR_OK;
}

int32_t YY3D::Render_Object(RenderObjClass& object, RenderInfoClass& info)
{
    if (!initialized)
        return YY3D_ERROR_OK;
    info.Camera.On_Frame_Update();
    info.Camera.Apply();
    RenderDevice::Set_Render_State(STATE_FILL_MODE, FILL_SOLID);
    // Without a light environment the device keeps the one it had. The ambient state is not
    // touched here either, so the value of the last Render still applies.
    if (info.LightEnvironment != nullptr)
        RenderDevice::Set_Light_Environment(info.LightEnvironment);
    Set_Mesh_Renderer_Camera(info.Camera);
    object.Render(info);
    Flush(info);
    return YY3D_ERROR_OK;
}

void YY3D::Flush(RenderInfoClass& info)
{
    const DeviceLayerHooks& hooks = Hooks();
    const StatisticsPassScope counted(STATISTICS_MODELS);
    Run(hooks.flushMeshRenderer);
    Render_Static_Sort_Lists(info);
    Run(hooks.flushSortingRenderer);
    // Runs last, once the mesh, static and sorted passes that precede it are done.
    Run(hooks.clearPendingDeletes);
}

void YY3D::Add_To_Static_Sort_List(RenderObjClass* object, uint32_t sortLevel)
{
    if (staticSortList != nullptr)
        staticSortList->Add_To_List(object, sortLevel);
}

void YY3D::Render_Static_Sort_Lists(RenderInfoClass& info)
{
    if (Hooks().renderStaticSortList == nullptr)
        return;
    // While the hook draws, Are_Static_Sort_Lists_Enabled answers false. The earlier value is put
    // back rather than true, so a caller that had static sorting off keeps it off.
    const bool wasSorting = staticSorting;
    staticSorting = false;
    Hooks().renderStaticSortList(info);
    staticSorting = wasSorting;
}

void YY3D::Sync(uint32_t milliseconds)
{
    // The old time is saved before it is overwritten: after Sync(100) and Sync(133) the previous
    // time is 100 and the current one 133, a step of 33 ms. Calling twice with the same time makes
    // the step 0.
    previousSyncTime = syncTime;
    syncTime = milliseconds;
}

void YY3D::Set_Texture_Reduction(int32_t reduction, int32_t minimumDimension)
{
    // Unchanged settings return early, which spares the wait for the loader and the rebuilding of
    // textures.
    if (reduction == textureReduction && minimumDimension == textureMinDimension)
        return;
    // Both settings are stored before the invalidation, so textures made again afterwards find the
    // new values.
    textureReduction = reduction;
    textureMinDimension = minimumDimension;
    Invalidate_Textures();
}

void YY3D::Set_Texture_Filter(int32_t level)
{
    // Out-of-range levels are pulled to the nearest end: 5 becomes 2 and -1 becomes 0. The hook
    // receives the clamped level, and runs even if it has not changed.
    textureFilter = std::clamp(level, 0, 2);
    if (Hooks().rebuildTextureFilters != nullptr)
        Hooks().rebuildTextureFilters(textureFilter);
}

void YY3D::Invalidate_Textures()
{
    // Without an asset manager there is nothing to invalidate.
    if (Hooks().invalidateTextures == nullptr)
        return;
    // The loader must finish first, so that the invalidation does not run while textures are still
    // being loaded.
    Run(Hooks().waitForTextureLoader);
    Hooks().invalidateTextures();
}

void YY3D::Invalidate_Mesh_Cache()
{
    RenderDevice::Invalidate_Mesh_Cache();
}
