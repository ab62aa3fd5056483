#pragma once
// YY3D: the static front of the 3D library that the game's display drives. It starts and stops the
// device layer, begins and ends each frame and holds the library-wide settings textures and render
// objects read (texture reduction and filter level, sync time, frame count).
//
// Principles:
// - Main thread only; one library state.
// - A frame is Begin_Render, any number of renders, then End_Render; a skipped frame (Begin_Render
//   answered 1) still allows End_Render.
// - Steps of other subsystems run through the device layer's hook record (a null hook is skipped).

#include <cstdint>

#include "BaseLib/Vector3.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"

class CameraClass;
class RenderInfoClass;
class RenderObjClass;
class StaticSortListClass;
class SceneClass;

class MeshRendererInterface;

class YY3D {
public:
    static constexpr int32_t YY3D_ERROR_OK = 0;
    static constexpr int32_t YY3D_ERROR_INITIALIZATION_FAILED = 5;
    static constexpr int32_t FRAME_SKIPPED = 1;

    // ---- start and stop ----
    static int32_t Init(Os::Window* window, bool lite = false);
    static int32_t Shutdown();
    static bool Is_Initted() { return initialized; }
    static bool Is_Lite() { return lite; }
    static int32_t Set_Device(int32_t index, int32_t width, int32_t height, int32_t bits, int32_t windowed,
                              bool resizeWindow, bool reset, bool reload);
    static int32_t Set_Resolution(int32_t width, int32_t height, int32_t bits, int32_t windowed, bool resizeWindow);
    static void Set_Swap_Interval(int32_t interval) { RenderDevice::Set_Swap_Interval(interval); }
    static void Get_Device_Resolution(int32_t& width, int32_t& height, int32_t& bits, bool& windowed)
    {
        RenderDevice::Get_Device_Resolution(width, height, bits, windowed);
    }
    static const RenderDeviceDescClass& Get_Render_Device_Desc(int32_t index)
    {
        return RenderDevice::Get_Render_Device_Desc(index);
    }
    // The bound render target's size, else the device's.
    static void Get_Render_Target_Resolution(int32_t& width, int32_t& height, int32_t& bits, bool& windowed)
    {
        RenderDevice::Get_Render_Target_Resolution(width, height, bits, windowed);
    }
    static Os::Window* Get_Window() { return window; }
    // The frame as presented, read back into a new surface (null when there is none).
    static SurfaceClass* Get_Frame_Surface(uint32_t buffer = 0) { return RenderDevice::Get_Frame_Surface(buffer); }

    // ---- frame ----
    // 0, or FRAME_SKIPPED when the device cannot draw this frame (a device waiting for its reset is
    // reset first).
    static int32_t Begin_Render(bool clearColour, bool clearDepth, const float colour[3], float alpha = 0.0f,
                                void (*callback)() = nullptr);
    static int32_t End_Render(bool present = true);
    // The scene through the camera: the camera applied, an optional clear, the scene's fill mode and
    // ambient light, the scene's objects, then the batched and sorted geometry flushed.
    static int32_t Render(SceneClass& scene, CameraClass& camera, bool clearColour = false, bool clearDepth = false,
                          const float colour[3] = nullptr);
    // One object through the render info's camera, solid, with the info's light environment.
    static int32_t Render_Object(RenderObjClass& object, RenderInfoClass& info);
    // The mesh renderer, the static sort list (static sorting off meanwhile), the sorting renderer,
    // then the mesh renderer's pending deletes.
    static void Flush(RenderInfoClass& info);
    static void Render_Static_Sort_Lists(RenderInfoClass& info);
    // The scene's ambient light during the last Render.
    static const Vector3& Get_Ambient_Light() { return ambientLight; }
    static bool Is_Rendering() { return rendering; }
    static uint32_t Get_Frame_Count() { return frameCount; }

    // ---- settings ----
    static void Sync(uint32_t milliseconds);
    static uint32_t Get_Sync_Time() { return syncTime; }
    static uint32_t Get_Previous_Sync_Time() { return previousSyncTime; }
    static void Set_Texture_Reduction(int32_t reduction, int32_t minimumDimension);
    static int32_t Get_Texture_Reduction() { return textureReduction; }
    static int32_t Get_Texture_Min_Dimension() { return textureMinDimension; }
    static void Set_Texture_Filter(int32_t level);
    static int32_t Get_Texture_Filter() { return textureFilter; }
    static void Enable_Texturing(bool on) { texturingEnabled = on; }
    static bool Is_Texturing_Enabled() { return texturingEnabled; }
    static void Set_Lighting_Override(int32_t value) { lightingOverride = value != 0; }
    static bool Get_Lighting_Override() { return lightingOverride; }
    static void Set_Collision_Box_Display_Mask(int32_t mask) { collisionBoxMask = mask; }
    static int32_t Get_Collision_Box_Display_Mask() { return collisionBoxMask; }
    static void Enable_Static_Sort_Lists(bool on) { staticSorting = on; }
    // Queues the object on the current static sort list (nothing without one).
    static void Add_To_Static_Sort_List(RenderObjClass* object, uint32_t sortLevel);
    // The current static sort list: the default one from Init to Shutdown.
    static StaticSortListClass* Get_Static_Sort_List() { return staticSortList; }
    static bool Are_Static_Sort_Lists_Enabled() { return staticSorting; }
    // Waits for the texture loader, then every texture of the asset manager makes its device texture
    // again at its next use.
    static void Invalidate_Textures();
    // Empties the mesh renderer's containers (the device layer's mesh-cache hook).
    static void Invalidate_Mesh_Cache();
    // Which prelit variant of a model file's meshes is loaded (0, 1 or 2; 1 by default, the value the
    // display sets at start-up), so headless and display processes load the same variant.
    static void Set_Prelit_Mode(int32_t mode) { prelitMode = mode; }
    static int32_t Get_Prelit_Mode() { return prelitMode; }
    // The mesh batcher meshes register with and queue on; null (nothing registered or queued) until
    // one is installed. Not owned.
    static void Set_Mesh_Renderer(MeshRendererInterface* renderer) { meshRenderer = renderer; }
    static MeshRendererInterface* Peek_Mesh_Renderer() { return meshRenderer; }

private:
    static inline bool initialized = false;
    static inline bool lite = false;
    static inline Os::Window* window = nullptr;
    static inline bool rendering = false;
    static inline uint32_t frameCount = 0;
    static inline uint32_t syncTime = 0;
    static inline uint32_t previousSyncTime = 0;
    static inline int32_t textureReduction = 0;
    static inline int32_t textureMinDimension = 1;
    static inline int32_t textureFilter = 0;
    static inline bool texturingEnabled = true;
    static inline bool lightingOverride = false;
    static inline int32_t collisionBoxMask = 0;
    static inline bool staticSorting = false;
    static inline StaticSortListClass* staticSortList = nullptr;
    static inline Vector3 ambientLight;
    static inline int32_t prelitMode = 1;
    static inline MeshRendererInterface* meshRenderer = nullptr;
};
