#pragma once
// RenderDevice: the device layer in front of the render core. It keeps a render-state record that
// render code fills cheaply (shader, material, textures, lights, world and view, buffers) and sends
// it as render-core calls only when a draw is issued (Apply_Dirty_State), and it keeps a copy of
// what the render core last received so that unchanged states are not sent again.
//
// Principles:
// - One process-wide state, render thread only; exactly one render core (Set_Render_Backend).
// - Deferred setters store into the record and mark dirty bits; cached setters compare with the
//   cache and send only changes; direct setters send every time.
// - The state caches are filled with 0x12345678 when invalidated (frame end, device reset), so the
//   next set of any real value is sent.
// - Engine matrices are column-vector (3x4 or 4x4); the render core gets row-vector 4x4 matrices.

#include <cstdint>
#include <string>
#include <vector>

#include "BaseLib/Matrix3D.h"
#include "BaseLib/Matrix4x4.h"
#include "GameEngine/Common/INI/EffectSettings.h"
#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"

class TextureBaseClass;
class VertexMaterialClass;
class GpuBackEndRegistryClass;
struct GpuBackendDesc;
namespace Os {
class Window;
}
namespace TexConv {
struct Image;
}
class LightEnvironmentClass;
class VertexBufferClass;
class IndexBufferClass;
class DynamicVBAccessClass;
class DynamicIBAccessClass;
class CameraClass;
class RenderInfoClass;
class SurfaceClass;
class TextureClass;

// Ten stage states set together: -1 leaves an entry unchanged.
struct TextureStageBlock {
    int32_t colourOp = -1;
    int32_t colourArg1 = -1;
    int32_t colourArg2 = -1;
    int32_t colourArg0 = -1;
    int32_t alphaOp = -1;
    int32_t alphaArg1 = -1;
    int32_t alphaArg2 = -1;
    int32_t alphaArg0 = -1;
    int32_t texCoordIndex = -1;
    int32_t transformFlags = -1;
};

// Per-frame counters of what reached the render core.
struct RenderDeviceCounters {
    uint32_t transforms = 0;
    uint32_t materials = 0;
    uint32_t vertexBuffers = 0;
    uint32_t indexBuffers = 0;
    uint32_t lights = 0;
    uint32_t textures = 0;
    uint32_t renderStates = 0;
    uint32_t stageStates = 0;
    uint32_t drawCalls = 0;
    uint32_t coreCalls = 0;
};

// One display mode of an adapter. Two entries are equal when width, height and bit depth match.
struct ResolutionDescClass {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitDepth = 0;
    // The render core's mode query reports no refresh rate; nothing reads it.
    int32_t RefreshRate = 60;

    bool operator==(const ResolutionDescClass& other) const
    {
        return Width == other.Width && Height == other.Height && BitDepth == other.BitDepth;
    }
};

// One usable adapter: its texts (0 the device name, 3 the driver name, 5 the driver version), the
// identifier the render core reported and its 16- and 32-bit modes.
class RenderDeviceDescClass {
public:
    static constexpr uint32_t TEXT_COUNT = 9;
    static constexpr uint32_t DEVICE_NAME = 0;
    static constexpr uint32_t DRIVER_NAME = 3;
    static constexpr uint32_t DRIVER_VERSION = 5;

    const std::string& Get_Device_Name() const { return texts[DEVICE_NAME]; }
    const std::string& Get_Driver_Name() const { return texts[DRIVER_NAME]; }
    const std::string& Get_Driver_Version() const { return texts[DRIVER_VERSION]; }
    const std::string& Get_Text(uint32_t index) const { return texts[index < TEXT_COUNT ? index : 0]; }
    const YY3DAdapterIdentifier& Get_Adapter_Identifier() const { return identifier; }
    const std::vector<ResolutionDescClass>& Enumerate_Resolutions() const { return resolutions; }

private:
    friend class RenderDevice;
    std::string texts[TEXT_COUNT];
    YY3DAdapterIdentifier identifier = {};
    std::vector<ResolutionDescClass> resolutions;
};

// The steps other subsystems run when a device is made, reset and released. A null entry is
// skipped; later subsystems fill theirs as they are built.
struct DeviceLayerHooks {
    // At device creation, in this order after the capabilities and the missing texture.
    void (*initTextureFilters)(int32_t level) = nullptr;
    void (*createSkinContainers)() = nullptr;
    void (*createDefaultMaterial)() = nullptr;
    void (*createPresetMaterials)() = nullptr;
    void (*buildPointGroups)() = nullptr;
    void (*prepareShatterPlanes)() = nullptr;
    void (*initBoxRenderObjects)() = nullptr;
    void (*startTextureLoader)() = nullptr;
    // At device release, in this order. The loader's stop answers whether its thread stopped.
    bool (*stopTextureLoader)() = nullptr;
    void (*shutdownSortingRenderer)() = nullptr;
    void (*releaseShatterPlanes)() = nullptr;
    void (*shutdownBoxRenderObjects)() = nullptr;
    void (*releasePointGroups)() = nullptr;
    void (*releasePresetMaterials)() = nullptr;
    void (*releaseDefaultMaterial)() = nullptr;
    void (*shutdownMeshRenderer)() = nullptr;
    // Around a reset: every texture of the asset manager loses its device texture; the terrain's
    // listener drops and re-acquires what it keeps on the device.
    void (*invalidateTextures)() = nullptr;
    void (*resetListenerRelease)() = nullptr;
    void (*resetListenerReacquire)() = nullptr;
    // The library's start and stop (YY3D): dazzle types from "DAZZLE.INI", the loader's queues, the
    // asset manager's assets and the texture trackers.
    void (*loadDazzleTypes)() = nullptr;
    void (*freeDazzleTypes)() = nullptr;
    void (*freeLoaderQueues)() = nullptr;
    void (*freeAssets)() = nullptr;
    // Per frame: the loader hands finished loads over (with the frame callback); the sorting renderer
    // flushes; the mesh renderer flushes and deletes emptied batches.
    void (*updateTextureLoader)(void (*callback)()) = nullptr;
    void (*flushSortingRenderer)() = nullptr;
    void (*flushMeshRenderer)() = nullptr;
    void (*clearPendingDeletes)() = nullptr;
    // Rendering a scene or an object: the mesh renderer takes the camera; the current static sort
    // list is rendered and emptied (static sorting is off meanwhile).
    void (*setMeshRendererCamera)(CameraClass* camera) = nullptr;
    void (*renderStaticSortList)(RenderInfoClass& info) = nullptr;
    // Textures: waiting for the loader's queues to empty, and the texture filter tables rebuilt.
    void (*waitForTextureLoader)() = nullptr;
    void (*rebuildTextureFilters)(int32_t level) = nullptr;
    // The asset manager's texture of a name (mip levels 0: all; format 0: as stored), made when it is
    // missing unless noCreate is set, with a reference for the caller; null for none.
    TextureClass* (*getTexture)(const char* name, uint32_t mipLevels, uint32_t format, bool allowCompression,
                                bool noCreate, bool allowReduction) = nullptr;
};

// How the device layer gets the render core of a back end: the process's render core unless a test
// installs its own.
struct RenderCoreBinder {
    // Binds the render core to the descriptor and returns it (null: none).
    RenderBackend* (*bind)(const GpuBackendDesc* descriptor) = nullptr;
    // Moves the bound render core to another descriptor and initialises it; answers the render core
    // now bound, null on failure.
    RenderBackend* (*rebind)(RenderBackend* core, const GpuBackendDesc* descriptor) = nullptr;
};

// Window placement and the start-failure message, as the device layer needs them from the platform.
class DeviceLayerPlatform {
public:
    virtual ~DeviceLayerPlatform() = default;
    // Client (drawable) size; false when it cannot be read.
    virtual bool Client_Size(Os::Window* window, int32_t* width, int32_t* height) = 0;
    // Sets the window's client size without moving it or changing its z-order.
    virtual void Set_Client_Size(Os::Window* window, int32_t width, int32_t height) = 0;
    // Rectangle (x, y, width, height) of the monitor nearest the window; false when unknown.
    virtual bool Monitor_Rect(Os::Window* window, int32_t rect[4]) = 0;
    virtual bool Window_Rect(Os::Window* window, int32_t rect[4]) = 0;
    // Moves and sizes the window without activating it or changing its z-order.
    virtual void Move_Window(Os::Window* window, const int32_t rect[4]) = 0;
    // The start-failure message: an error box owned by the window where one can be shown, else the
    // text goes to the log and the standard error stream.
    virtual void Show_Start_Failure(Os::Window* window, const char* text, const char* title) = 0;
};

// Remembers how a texture of the default pool was made so that it can be made again after a device
// reset.
class TextureTrackerClass {
public:
    explicit TextureTrackerClass(TextureBaseClass* texture) : texture(texture) {}
    virtual ~TextureTrackerClass() = default;
    virtual void Recreate() = 0;
    TextureBaseClass* Get_Texture() const { return texture; }

protected:
    TextureBaseClass* texture;
};

class DeviceTextureTrackerClass final : public TextureTrackerClass {
public:
    DeviceTextureTrackerClass(TextureBaseClass* texture, uint32_t width, uint32_t height, uint32_t engineFormat,
                              uint32_t levels, bool renderTarget)
        : TextureTrackerClass(texture), width(width), height(height), format(engineFormat), levels(levels),
          renderTarget(renderTarget)
    {}
    // Makes the device texture again with the remembered values and gives it to the texture.
    void Recreate() override;

private:
    uint32_t width;
    uint32_t height;
    uint32_t format;
    uint32_t levels;
    bool renderTarget;
};

// The device layer's render-state record: what the deferred setters fill and Apply_Dirty_State
// sends. World and view are in the render core's row-vector form. The sorting renderer keeps copies
// of it (Capture_State, Load_State).
struct RenderStateRecord {
    ShaderClass shader;
    VertexMaterialClass* material = nullptr;
    TextureBaseClass* textures[8] = {};
    YY3DLight lights[4] = {};
    bool lightEnabled[4] = {};
    Matrix4x4 world;
    Matrix4x4 view;
    uint32_t vertexBufferTypes[2] = {4, 4};
    uint32_t indexBufferType = 4;
    uint16_t vertexRangeOffset = 0;
    uint16_t vertexRangeCount = 0;
    uint16_t indexRangeOffset = 0;
    VertexBufferClass* vertexBuffers[2] = {};
    IndexBufferClass* indexBuffer = nullptr;
    uint16_t indexBaseOffset = 0;
    bool softDraw = false;
};

class RenderDevice {
public:
    // Transform indices.
    static constexpr uint32_t TRANSFORM_VIEW = 2;
    static constexpr uint32_t TRANSFORM_PROJECTION = 3;
    static constexpr uint32_t TRANSFORM_WORLD = 256;
    // Dirty bits of the record.
    static constexpr uint32_t DIRTY_WORLD = 1u << 0;
    static constexpr uint32_t DIRTY_VIEW = 1u << 1;
    static constexpr uint32_t DIRTY_LIGHT0 = 1u << 2;
    static constexpr uint32_t DIRTY_TEXTURE0 = 1u << 6;
    static constexpr uint32_t DIRTY_MATERIAL = 1u << 14;
    static constexpr uint32_t DIRTY_SHADER = 1u << 15;
    static constexpr uint32_t DIRTY_VERTEX_BUFFERS = 1u << 16;
    static constexpr uint32_t DIRTY_INDEX_BUFFER = 1u << 17;
    static constexpr uint32_t WORLD_IDENTITY = 1u << 18;
    static constexpr uint32_t VIEW_IDENTITY = 1u << 19;
    static constexpr uint32_t INVALID_STATE = 0x12345678;
    static constexpr uint32_t MAX_TEXTURE_STAGES = 8;
    static constexpr uint32_t MAX_LIGHTS = 4;
    static constexpr uint32_t MAX_VERTEX_DECLARATIONS = 32;

    // ---- start-up ----
    // Binds the render core (null: none), zeroes the record and the caches and invalidates them.
    // Everything the record held is released first.
    static void Set_Render_Backend(RenderBackend* backend);
    static RenderBackend* Get_Render_Backend() { return backend; }
    // Releases what the record and the declaration cache hold; the render core stays bound.
    static void Release_State();
    // Before a device reset: releases the record's vertex and index buffers and zeroes the shader
    // constant caches.
    static void Release_Buffers_For_Reset();
    // Releases every cached vertex declaration and forgets the current one.
    static void Release_Declarations();
    // Releases the record's buffers, material and textures.
    static void Release_Record_Resources();
    // Copies the record into a snapshot, taking counted references to its material, buffers and
    // textures (releasing what the snapshot held); lights are copied from light 0 while enabled.
    static void Capture_State(RenderStateRecord& snapshot);
    // Loads a snapshot into the record (references taken) and marks every part of it changed.
    static void Load_State(const RenderStateRecord& snapshot);
    // Releases a snapshot's references and sets them to none.
    static void Release_Snapshot(RenderStateRecord& snapshot);

    // ---- device layer start-up (the render core is chosen from a back-end registry) ----
    // The registry walked at start-up and fall-back; null: the process-wide one.
    static void Set_Back_End_Registry(const GpuBackEndRegistryClass* registry);
    static void Set_Render_Core_Binder(const RenderCoreBinder& binder);
    static void Set_Device_Layer_Hooks(const DeviceLayerHooks& hooks);
    static const DeviceLayerHooks& Get_Device_Layer_Hooks();
    // Null: the system's.
    static void Set_Platform(DeviceLayerPlatform* platform);
    // Under the test runner the start-failure text goes to the log and standard error, never a box.
    static void Set_Runner_Mode(bool on);
    static void Set_Back_End_Name(const char* name);
    static std::string Get_Back_End_Name();
    static bool Is_Back_End(const char* name);
    static const GpuBackendDesc* Get_Back_End_Desc();
    static const std::string& Get_Failure_Reason();
    static bool Init_Device_Layer(Os::Window* window, bool lite);
    static void Shutdown_Device_Layer();
    static bool Is_Initialized();
    // Lists the adapters of the render core and their 16- and 32-bit modes.
    static void Enumerate_Devices();
    static uint32_t Get_Render_Device_Count();
    // -1: the current device (device 0 when none was chosen). An index without a description, or an
    // empty list, answers an empty description.
    static const RenderDeviceDescClass& Get_Render_Device_Desc(int32_t index = -1);
    static const std::vector<std::string>& Get_Render_Device_Names();
    static const std::vector<std::string>& Get_Render_Device_Short_Names();
    // Any argument -1 keeps the current value.
    static bool Set_Device(int32_t index, int32_t width, int32_t height, int32_t bits, int32_t windowed,
                           bool resizeWindow, bool reset, bool reload);
    static bool Reset_Device(bool reload);
    // How many resets went through since start. A reset may have made a new device, and a texture
    // level written once through the GPU (not held in CPU memory) comes back from it blank: whoever
    // wrote such a texture compares the count with the one of its last write and writes it again.
    static uint32_t Get_Reset_Count();
    static void Release_Device();
    static bool Set_Resolution(int32_t width, int32_t height, int32_t bits, int32_t windowed, bool resizeWindow);
    static void Set_Swap_Interval(int32_t interval);
    static int32_t Get_Swap_Interval();
    static void Set_Sample_Count(int32_t count);
    static int32_t Get_Sample_Count();
    static void Set_Fullscreen_Size_Limit(int32_t width, int32_t height);
    static bool Test_Device();
    static YY3DResult Test_Device_State();
    static bool Is_Device_Ready();
    static int32_t Get_Device_Index();
    static void Get_Device_Resolution(int32_t& width, int32_t& height, int32_t& bits, bool& windowed);
    static void Resize_Window(bool windowed);
    // Turns a window client position into a back-buffer pixel.
    static void Map_Client_To_Buffer(int32_t& x, int32_t& y);
    static Os::Window* Get_Window();
    static uint64_t Get_Main_Thread_Id();
    static GpuDevice* Get_Gpu_Device();
    // Shows the start-failure message of the chosen (else the first registered) back end, once a run.
    static void Report_Start_Failure();

    // ---- textures, render targets and texture trackers ----
    // A texture of the engine format (levels 0: the full chain) in the pool; render targets get
    // usage 1. Out of video memory empties the mesh caches and tries once more; failures are reported
    // and answer null.
    static CoreTexture* Create_Texture(uint32_t width, uint32_t height, uint32_t engineFormat, uint32_t levels,
                                       uint32_t pool, bool renderTarget);
    // 128 × 128 A8R8G8B8 with its full chain, every texel 0x7FFF00FF; made with the device.
    static void Create_Missing_Texture();
    static void Release_Missing_Texture();
    // With a reference added for the caller; null without a device.
    static CoreTexture* Get_Missing_Texture();
    static constexpr uint32_t MISSING_TEXTURE_SIZE = 128;
    static constexpr uint32_t MISSING_TEXTURE_TEXEL = 0x7FFF00FF;
    // Binds colour (null or the default colour: the default target again) with the remembered
    // default depth or none.
    static void Set_Render_Target(CoreSurface* colour, bool useDefaultDepth);
    static void Set_Render_Target_With_Depth(CoreSurface* colour, CoreSurface* depth);
    static bool Is_Default_Render_Target() { return defaultColour == nullptr; }
    // A square texture of the next power of two at or above the smaller side (height counts only
    // when it is above 0 and below width), capped by the device's maximum texture size; engine format
    // 0: the display mode's. Null when the format is not supported or no device texture was made.
    static TextureClass* Create_Render_Target_Texture(int32_t width, int32_t height, uint32_t engineFormat);
    // Starts the GPU timing section and binds level 0 of the texture (with level 0 of the depth
    // texture, else the default depth).
    static void Set_Render_Target_Texture(uint32_t section, CoreTexture* texture, CoreTexture* depthTexture);
    // The default target again, then the timing section ends.
    static void Restore_Render_Target(uint32_t section);
    // Binds the surfaces directly and starts the timing section; invalid call without a device.
    static YY3DResult Begin_Target_Section(uint32_t section, CoreSurface* surface, CoreSurface* depth);
    // Ends the timing section and binds the surfaces given back; invalid call without a device.
    static YY3DResult End_Target_Section(uint32_t section, CoreSurface* surface, CoreSurface* depth);
    // The bound colour target's size when one other than the default is bound, else the device's.
    static void Get_Render_Target_Resolution(int32_t& width, int32_t& height, int32_t& bits, bool& windowed);
    // The tracker list owns its trackers.
    static void Add_Texture_Tracker(TextureTrackerClass* tracker);
    static void Remove_Texture_Tracker(TextureBaseClass* texture);
    static void Clear_Texture_Trackers();
    static void Release_Tracked_Textures();
    static void Recreate_Tracked_Textures();
    static uint32_t Get_Texture_Tracker_Count();

    // ---- surfaces and resource calls forwarded to the render core ----
    // A missing pointer argument answers 0x80070057; calls marked "device" answer invalid call (and
    // clear the output) before a device exists. Without a render core the others answer invalid call.
    // One level, render-target usage, default pool; device.
    static YY3DResult Create_Render_Target(uint32_t width, uint32_t height, uint32_t deviceFormat,
                                           CoreTexture** texture);
    // Device; 0x80004005 when no surface comes back.
    static YY3DResult Create_Image_Surface(uint32_t width, uint32_t height, uint32_t deviceFormat,
                                           CoreSurface** surface);
    static CoreSurface* Create_Image_Surface_Engine(uint32_t width, uint32_t height, uint32_t engineFormat);
    // Null for no texture or no render core.
    static CoreTexture* Create_Texture_Variant(CoreTexture* texture, uint32_t key);
    static YY3DResult Get_Surface_Level(CoreTexture* texture, uint32_t level, CoreSurface** surface);
    static YY3DResult Get_Level_Desc(CoreTexture* texture, uint32_t level, YY3DSurfaceDesc* desc);
    static YY3DResult Get_Surface_Desc(CoreSurface* surface, YY3DSurfaceDesc* desc);
    // 0 for no texture.
    static uint32_t Get_Level_Count(CoreTexture* texture);
    static YY3DResult Lock_Surface(CoreSurface* surface, YY3DLockedRect* locked, const RECT* rect, uint32_t flags);
    static YY3DResult Unlock_Surface(CoreSurface* surface);
    static YY3DResult Lock_Texture_Level(CoreTexture* texture, uint32_t level, YY3DLockedRect* locked, const RECT* rect,
                                         uint32_t flags);
    static YY3DResult Unlock_Texture_Level(CoreTexture* texture, uint32_t level);
    static void Release_Surface(CoreSurface* surface);
    static void Release_Texture(CoreTexture* texture);
    static void Copy_Rects(CoreSurface* source, const RECT* rects, uint32_t count, CoreSurface* destination,
                           const YY3DPoint* points);
    // Device.
    static YY3DResult Get_Render_Target(CoreSurface** surface);
    static YY3DResult Get_Depth_Stencil_Surface(CoreSurface** surface);
    // Copies a rectangle of one surface into a rectangle of another (null: the whole surface),
    // converting format and size on the way. Filter kinds: 0 and 1 point, 2 box, 3 triangle (any other
    // is point). Rectangles are clipped to their surfaces (a negative left or top becomes 0); an empty
    // one copies nothing and answers 0. A block format's rectangle must start on a block (else
    // 0x80070057). One format and one size: the rows are copied as they are (rows of 4 × 4 blocks for
    // a block format). Otherwise the source rectangle is decompressed, resized with the filter and
    // converted or compressed into the destination's format; a format without a GPU counterpart
    // answers 0x80004001. Rows are written at the destination's locked pitch. A failed copy leaves
    // the destination as it was. A null surface answers 0x80070057.
    static YY3DResult Copy_Surface(CoreSurface* destination, const RECT* destinationRect, CoreSurface* source,
                                   const RECT* sourceRect, uint32_t filter);
    // Makes levels 1.. again from level 0 (nothing below two levels) with the filter kind of
    // Copy_Surface, each level from the one above; a box filter that cannot make a level (an odd size)
    // is retried once with linear filtering. A format without a GPU counterpart answers 0x80004001; a
    // failure at level i leaves the levels above it rebuilt and answers its code.
    static YY3DResult Convert_Texture_Format(CoreTexture* texture, uint32_t filter);
    // The GPU (DXGI) format of a device format; 0 for one without.
    static uint32_t Device_To_DXGI_Format(uint32_t deviceFormat);
    // Bytes per pixel of a device format, or per 4 × 4 block of a block format; 0 when unknown.
    static uint32_t Get_Format_Unit_Size(uint32_t deviceFormat);
    // DXT1 to DXT5 and BC7.
    static bool Is_Block_Format(uint32_t deviceFormat);
    // Copies width × height pixels from (sourceX, sourceY) to (destinationX, destinationY), each side
    // at its own pitch. For a block format the positions are divided by 4 and the sizes rounded up to
    // whole blocks: a row is a row of blocks.
    static void Copy_Format_Rows(uint32_t deviceFormat, const void* source, uint32_t sourcePitch, uint32_t sourceX,
                                 uint32_t sourceY, void* destination, uint32_t destinationPitch, uint32_t destinationX,
                                 uint32_t destinationY, uint32_t width, uint32_t height);
    // The image of the rectangle at (x, y) of width × height inside locked bits of the pitch (for a
    // block format the start is offset by blocks and the slice pitch is pitch × ceil(height / 4)).
    static TexConv::Image Make_Image_Descriptor(uint32_t deviceFormat, uint32_t dxgiFormat, void* bits, uint32_t pitch,
                                                uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    // A texture of the surface's size and format in the managed pool with level 0 copied from it and,
    // unless one level is asked for, the further levels filtered from that.
    static CoreTexture* Create_Texture_From_Surface(CoreSurface* surface, uint32_t levels);
    // A system-memory copy of the missing texture's level 0; null without the missing texture.
    static CoreSurface* Create_Missing_Surface();
    // Loads an image file into a new surface (engine format 0: any); null on failure. The texture
    // loader installs it.
    using SurfaceFileLoader = CoreSurface* (*)(const char* name, uint32_t engineFormat, bool allowCompressed);
    static void Set_Surface_File_Loader(SurfaceFileLoader loader);
    static SurfaceFileLoader Get_Surface_File_Loader();
    // The file through the loader. A missing "x.tga" is looked for as "x.dds"; without that either,
    // a copy of the missing texture's level 0 comes back.
    static CoreSurface* Load_Surface(const char* name);
    // A new surface over the last presented frame read back from the render core (B8G8R8A8 at the
    // requested size); null when there is nothing to read. The caller releases it.
    static SurfaceClass* Get_Frame_Surface(uint32_t buffer = 0);

    // ---- deferred setters ----
    static void Set_Shader(const ShaderClass& shader);
    static const ShaderClass& Get_Shader();
    static void Set_Material(VertexMaterialClass* material);
    static void Set_Engine_Texture(uint32_t stage, TextureBaseClass* texture);
    // The cached material and stage textures (null for none or a stage above 7).
    static VertexMaterialClass* Peek_Material();
    static TextureBaseClass* Peek_Engine_Texture(uint32_t stage);
    static void Set_Transform(uint32_t index, const Matrix3D& matrix);
    static void Set_Transform_4x4(uint32_t index, const Matrix4x4& matrix);
    static void Set_World_Identity();
    static void Set_View_Identity();
    static void Set_Light(uint32_t index, const YY3DLight* light);
    static void Set_Light_Environment(const LightEnvironmentClass* environment);
    static const LightEnvironmentClass* Get_Light_Environment();
    static void Set_Vertex_Buffer(VertexBufferClass* buffer, uint32_t stream = 0);
    static void Set_Dynamic_Vertex_Buffer(const DynamicVBAccessClass& range);
    static void Set_Index_Buffer(IndexBufferClass* buffer, uint16_t baseVertexOffset);
    static void Set_Dynamic_Index_Buffer(const DynamicIBAccessClass& range, uint16_t baseVertexOffset);
    static void Set_Soft_Draw(bool on);

    // ---- immediate, cached setters ----
    static void Set_Render_State(uint32_t state, uint32_t value);
    // The cached value (0x12345678 after invalidation).
    static uint32_t Get_Render_State(uint32_t state);
    static void Set_Texture_Stage_State(uint32_t stage, uint32_t state, uint32_t value);
    static void Set_Texture_Stage_Block(uint32_t stage, const TextureStageBlock& block);
    static void Disable_Texture_Stage(uint32_t stage);
    static void Set_Sampler_State(uint32_t stage, uint32_t state, uint32_t value);
    static void Set_Texture(uint32_t stage, CoreTexture* texture);
    static void Set_Vertex_Shader_Constants(int32_t first, const float* data, int32_t count);
    static void Set_Pixel_Shader_Constants(int32_t first, const float* data, int32_t count);
    static void Set_Vertex_Declaration(CoreVertexDeclaration* declaration);
    static void Set_FVF(uint32_t code);
    static void Set_Pixel_Shader_Id(uint32_t id);

    // ---- immediate, uncached ----
    static void Set_Transform_Direct(uint32_t index, const Matrix4x4& rowVectorMatrix);
    static void Set_Light_Direct(uint32_t index, const YY3DLight* light);
    static void Set_Material_Direct(const YY3DMaterial& material);
    static void Set_Vertex_Buffer_Direct(uint32_t stream, CoreBuffer* buffer, uint32_t offset, uint32_t stride);
    static void Set_Index_Buffer_Direct(CoreBuffer* buffer);
    static YY3DResult Set_Vertex_Shader(CoreVertexShader* shader);
    static YY3DResult Set_Pixel_Shader(CorePixelShader* shader);
    static void Set_Viewport(const YY3DViewport& viewport);
    // The render core's row-vector matrix as it holds it.
    static void Get_Device_Transform(uint32_t index, Matrix4x4& rowVectorMatrix);
    static void Set_Projection_Transform_With_Z_Bias(const Matrix4x4& matrix, float znear, float zfar);
    static float Get_Z_Near() { return zNear; }
    static float Get_Z_Far() { return zFar; }

    // ---- queries ----
    // Engine (column-vector) form; world and view from the record, others from the render core.
    static void Get_Transform(uint32_t index, Matrix4x4& matrix);
    // The declaration of a vertex format code, created on first use; null when the cache is full or
    // creation failed.
    static CoreVertexDeclaration* Get_Vertex_Declaration(uint32_t code);

    // ---- draws ----
    static void Draw(uint32_t type, uint16_t firstIndex, uint16_t polygonCount, uint16_t minVertexIndex,
                     uint16_t vertexCount);
    static void Draw_Triangles(uint16_t firstIndex, uint16_t polygonCount, uint16_t minVertexIndex,
                               uint16_t vertexCount);
    static void Draw_Strip(uint16_t firstIndex, uint16_t polygonCount, uint16_t minVertexIndex, uint16_t vertexCount);
    // Sorting buffer types (1 and 3) go to the sorting renderer's hook; without one they draw now.
    static void Draw_Sorted_Triangles(uint32_t bufferType, uint16_t firstIndex, uint16_t polygonCount,
                                      uint16_t minVertexIndex, uint16_t vertexCount);
    static void Draw_Indexed_Direct(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                    uint32_t firstIndex, uint32_t polygonCount);
    // Two triangles as a strip in pixel coordinates of the current viewport.
    static void Draw_Screen_Quad(const void* vertices, uint32_t stride, uint32_t code);
    // The same draw under the name the shadow darkening uses: a pixel-exact projection for the current
    // viewport and render scale, the vertices as a strip of two triangles with lighting and fog off,
    // then the previous transforms and states back.
    static void Set_Screen_Space_Projection(const void* vertices, uint32_t stride, uint32_t code)
    {
        Draw_Screen_Quad(vertices, stride, code);
    }
    static void Draw_Particles(const float* positions, uint32_t count, const ParticleDrawData* data);
    static void Draw_Particle_Range(uint32_t first, uint32_t count, const ParticleDrawData* data);
    static bool Upload_Particles(const ParticleDrawData* data, uint32_t count);
    static void Enable_Drawing(bool on) { drawingEnabled = on; }
    static bool Is_Drawing_Enabled() { return drawingEnabled; }

    // ---- maintenance ----
    static void Apply_Dirty_State();
    static void Invalidate_Cached_State();
    static void Set_Default_Render_States();
    static uint32_t Get_Dirty_Bits();

    // ---- scene and frame ----
    static void Begin_Scene();
    static void End_Scene(bool present);
    static void Clear(bool clearColour, bool clearDepth, float red, float green, float blue, float alpha,
                      float depth = 1.0f, uint32_t stencil = 0);
    // Opens the frame's shadow pass (with the shadow-map effect bit): the description's view and
    // projection are filled from the current transforms first.
    static void Begin_Shadow_Map(ShadowLightDesc* light);
    static void Set_Shadow_Caster_Only(bool on);
    static bool Is_Shadow_Caster_Only() { return shadowCasterOnly; }
    static void Set_Fog_Enable(bool on) { fogEnabled = on; }
    static bool Get_Fog_Enable() { return fogEnabled; }
    static void Set_Fog_Color(uint32_t colour) { fogColour = colour; }
    static uint32_t Get_Fog_Color() { return fogColour; }

    // ---- time ----
    // Once an override is set, Get_Time answers it; before, the system's millisecond timer.
    static void Set_Time_Override(uint32_t milliseconds);
    static uint32_t Get_Time();

    // ---- forwarding to the render core ----
    // Each sends one render-core operation. Without a render core they do nothing and answer 0,
    // false or null; "device" operations also need a device, the terrain tessellation ones the
    // tessellation effect bit and End_Terrain_Shadow_Casters the shadow-map bit.
    static void Add_Ref_Surface(CoreSurface* surface);
    static void Add_Ref_Texture(CoreTexture* texture);
    // Mesh instancing is on unless switched off (the command line's "-noMeshInstancing").
    static void Set_Mesh_Instancing(bool on) { meshInstancing = on; }
    static bool Get_Mesh_Instancing() { return meshInstancing; }
    static void Read_Mesh_Instancing_Switch(const std::vector<std::string>& commandLine);
    // GPU skinning of batched skins is on unless switched off (the command line's "-cpuSkinning").
    static void Set_Gpu_Skinning(bool on) { gpuSkinning = on; }
    static bool Get_Gpu_Skinning() { return gpuSkinning; }
    static void Read_Gpu_Skinning_Switch(const std::vector<std::string>& commandLine);
    static void Begin_Instancing();
    static void End_Instancing();
    static void Set_Skin_Bones(const float* matrices, uint32_t count);
    static uint32_t Get_Max_Skin_Bones();
    static bool Can_Instance_Particles();
    static void Set_Particle_Tables(const ParticleTables* first, const ParticleTables* second);
    static void Set_Particle_Tint(const float* tint);
    static void Set_Point_Lights(const PointLightRecord* lights, uint32_t count);
    static void Set_Normal_Map(CoreTexture* texture, CoreTexture* normalMap);
    static void Request_Scene_Copies(uint32_t bits);
    static CoreTexture* Get_Scene_Depth_Texture();
    static bool Copy_Scene_To_Texture(CoreTexture* texture);
    static void End_View(int32_t x, int32_t y, int32_t width, int32_t height);
    static void Begin_View(int32_t x, int32_t y, int32_t width, int32_t height);
    static void Finish_Scene_Effects();
    static void Begin_Section(uint32_t section);
    static void End_Section(uint32_t section);
    // Pipeline statistics of the frame's passes (-passStatistics): the draws from here on count for
    // `pass` (a StatisticsPass); answers the pass they counted for before.
    static void Enable_Pass_Statistics(bool on);
    static uint32_t Set_Statistics_Pass(uint32_t pass);
    static void Get_Pass_Statistics_Text(char* text, uint32_t capacity);
    static bool Is_Shadow_Map_Active();
    static void End_Terrain_Shadow_Casters();
    static void Set_Terrain_Detail_Grid(const TerrainDetailTable* table);
    static void Set_Terrain_Pass(bool on);
    static void Set_Terrain_Height_Field(const uint8_t* heights, uint32_t width, uint32_t height, uint32_t border,
                                         float cellSize, float heightScale);
    static void Set_Terrain_Lighting(const TerrainLightSet* lights);
    static void Set_Terrain_Texture(const TerrainTextureRecord* texture, bool set);
    static void Set_Terrain_Tessellation(bool on);
    static float Get_Terrain_Displacement();
    static void Set_Tessellation_Classes(const TessellationClassSet* classes, bool set);
    static void Upload_Tessellation_Mask(const uint8_t* mask, uint32_t width, uint32_t height);
    static bool Has_Device();
    static void Set_Terrain_Lights(const TerrainLightRecord* lights, uint32_t count);
    static void Enable_Terrain_Lights(bool on);
    static void Set_Terrain_Light_Set(const TerrainLightSet* lights);
    static void Set_Texture_LOD(CoreTexture* texture, uint32_t level);
    static void Get_Projection_Transform(Matrix4x4& rowVectorMatrix);
    static uint32_t Get_Shader_Level();
    static bool Has_Stencil_Buffer();
    static void Get_Frame_Statistics_Text(char* text, uint32_t capacity);
    static void Get_Device_Statistics_Text(char* text, uint32_t capacity);
    static void Request_Screenshot(const char* path);
    static void Set_Gamma(float gamma, float brightness, float contrast, bool contrastCurve);
    static bool Show_Cursor(bool show);
    static YY3DResult Set_Cursor_Image(uint32_t hotX, uint32_t hotY, CoreSurface* surface);
    static void Set_Cursor_Position(int32_t x, int32_t y, uint32_t flags);
    static uint64_t Get_Available_Texture_Memory();

    // ---- effect settings ----
    static void Set_Effect_Settings(const EffectSettings& settings);
    static const EffectSettings& Get_Effect_Settings();

    // ---- errors ----
    // Writes "DX Error: 0x{:08X} ({name})" to the diagnostic log.
    static void Report_Error(YY3DResult code);
    static const char* Get_Error_Name(YY3DResult code);
    // Where reported lines go (the diagnostic log unless replaced; null restores it).
    using ErrorLineSink = void (*)(const char* line);
    static void Set_Error_Line_Sink(ErrorLineSink sink);

    // ---- hooks of later subsystems ----
    // Mesh batching drops its buffers when a buffer creation fails (run before the one retry).
    using MeshCacheHook = void (*)();
    static void Set_Mesh_Cache_Hook(MeshCacheHook hook) { meshCacheHook = hook; }
    static void Invalidate_Mesh_Cache();
    // The sorting renderer takes sorted triangles of sorting buffers.
    using SortedTrianglesHook = void (*)(uint16_t firstIndex, uint16_t polygonCount, uint16_t minVertexIndex,
                                         uint16_t vertexCount);
    static void Set_Sorted_Triangles_Hook(SortedTrianglesHook hook) { sortedTrianglesHook = hook; }
    // Start-up resets the device (with reloading) when a present finds it lost and ready to reset.
    using DeviceResetHook = void (*)();
    static void Set_Device_Reset_Hook(DeviceResetHook hook) { deviceResetHook = hook; }

    // ---- counters ----
    static const RenderDeviceCounters& Get_Counters();
    static void Reset_Counters();

    // ---- buffer wrappers ----
    // Without a render core (or a null handle where one is needed) these answer invalid call; other
    // non-zero results are reported.
    static YY3DResult Create_Vertex_Buffer(uint32_t size, uint32_t usage, uint32_t fvf, uint32_t pool,
                                           CoreBuffer** buffer);
    static YY3DResult Create_Index_Buffer(uint32_t size, uint32_t usage, uint32_t format, uint32_t pool,
                                          CoreBuffer** buffer);
    static YY3DResult Lock_Vertex_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                         uint32_t flags);
    static YY3DResult Unlock_Vertex_Buffer(CoreBuffer* buffer);
    static YY3DResult Lock_Index_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                        uint32_t flags);
    static YY3DResult Unlock_Index_Buffer(CoreBuffer* buffer);
    static void Release_Vertex_Buffer(CoreBuffer* buffer);
    static void Release_Index_Buffer(CoreBuffer* buffer);

private:
    static void Bind_Render_Target(CoreSurface* colour, CoreSurface* depth, bool useDefaultDepth);
    // Levels 1.. of a 32-bit texture, each the 2 × 2 box filter of the level above.
    static YY3DResult Box_Filter_Levels(CoreTexture* texture, uint32_t width, uint32_t height);

    static inline RenderBackend* backend = nullptr;
    static inline bool drawingEnabled = true;
    static inline bool meshInstancing = true;
    static inline bool gpuSkinning = true;
    static inline bool timeOverridden = false;
    static inline uint32_t timeOverride = 0;
    static inline bool fogEnabled = false;
    static inline uint32_t fogColour = 0;
    static inline bool shadowCasterOnly = false;
    static inline float zNear = 0.0f;
    static inline float zFar = 0.0f;
    static inline MeshCacheHook meshCacheHook = nullptr;
    static inline SortedTrianglesHook sortedTrianglesHook = nullptr;
    static inline DeviceResetHook deviceResetHook = nullptr;
    static inline CoreSurface* defaultColour = nullptr;
    static inline CoreSurface* defaultDepth = nullptr;
    static inline CoreSurface* currentColour = nullptr;
    static inline CoreSurface* currentDepth = nullptr;
    static inline CoreTexture* missingTexture = nullptr;
};

// The draws of a scope count for one pass of the pass statistics; the pass before comes back at its end.
class StatisticsPassScope {
public:
    explicit StatisticsPassScope(uint32_t pass) : previous(RenderDevice::Set_Statistics_Pass(pass)) {}
    ~StatisticsPassScope() { RenderDevice::Set_Statistics_Pass(previous); }
    StatisticsPassScope(const StatisticsPassScope&) = delete;
    StatisticsPassScope& operator=(const StatisticsPassScope&) = delete;

private:
    uint32_t previous;
};
