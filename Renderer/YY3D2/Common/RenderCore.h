#pragma once
// RenderCore: the one implementation of RenderBackend, bound to the GPU back end chosen at start-up
// and working only through GpuOutput, GpuDevice and GpuContext.
//
// The object and its implementation record live in static storage for the whole run; binding to a
// back end (Get_Render_Core, Rebind_Render_Core) clears the record. States: bound → output ready
// (Init) → device (Create_Device) ⇄ device lost (Present / Test_Device see it; Reset_Device
// re-creates everything) → output ready (Release_Device) → bound (Shutdown).
//
// The render core draws each frame into frame targets of its own (scene colour, depth, the optional
// scene-alpha and multisample resolve targets) and copies the frame into the back buffer at present,
// letterboxed so the image keeps the requested aspect inside the window's client area.
//
// Render thread only; debug builds check that the thread that bound the core is the one calling it.

#include <cstdint>
#include <string>
#include <vector>

#include "GameEngine/Common/INI/EffectSettings.h"
#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/Gpu/GpuInterfaces.h"
#include "Renderer/YY3D2/Common/EffectPasses.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/ShadowPass.h"
#include "Renderer/YY3D2/Common/StateObjectCache.h"
#include "Renderer/YY3D2/Common/TerrainRecords.h"
#include "Renderer/YY3D2/Common/UploadTrace.h"

namespace Os {
class DisplayServices;
}
class CapabilitySink;
struct RenderCoreState;
struct TerrainPassState;
struct EffectCounters;
struct LayerSampler;

class RenderCore final : public RenderBackend {
public:
    // ---- 1 to 32: device and presentation ----
    bool Init() override;
    void Shutdown() override;
    void Set_Window_Handle(Os::Window* window) override;
    void* Get_Native_Output() override;
    GpuDevice* Get_Device() override;
    bool Has_Device() override; // 128: whether a device exists
    uint32_t Get_Adapter_Count() override;
    bool Get_Adapter_Identifier(uint32_t adapter, YY3DAdapterIdentifier* identifier) override;
    uint32_t Get_Mode_Count(uint32_t adapter, uint32_t format) override;
    bool Enum_Mode(uint32_t adapter, uint32_t format, uint32_t index, uint32_t* width, uint32_t* height,
                   uint32_t* formatOut) override;
    bool Get_Display_Mode(uint32_t adapter, uint32_t* width, uint32_t* height, uint32_t* format) override;
    bool Set_Presentation_Parameters(YY3DPresentParameters* parameters) override;
    bool Create_Device() override;
    void Release_Device() override;
    YY3DResult Reset_Device() override;
    YY3DResult Test_Device() override;
    bool Check_Draw_State() override { return true; }
    void Begin_Scene() override {}
    void End_Scene() override {}
    YY3DResult Present() override;
    void Clear(bool clearColour, bool clearDepth, uint32_t colour, float depth, uint32_t stencil) override;
    void Set_Viewport(const YY3DViewport* viewport) override;
    void Get_Viewport(YY3DViewport* viewport) override;
    void Set_Gamma(float gamma, float brightness, float contrast, float ignored, bool contrastCurve) override;
    void Set_Swap_Interval(uint32_t interval) override;
    uint32_t Get_Swap_Interval() override;
    void Set_Resolution(int32_t width, int32_t height) override;
    void Get_Display_Mode_Desc(YY3DDisplayModeDesc* desc) override;
    uint32_t Get_Shader_Level() override { return 2; }
    bool Has_Stencil_Buffer() override { return true; } // both depth formats carry stencil
    YY3DResult Create_Additional_Swap_Chain(YY3DPresentParameters* parameters, void** swapChain) override;
    bool Save_Screenshot(const char* path) override;
    void Request_Screenshot(const char* path) override;

    // ---- 33 to 55: fixed-function state, draws, shaders and declarations ----
    void Set_Render_State(uint32_t state, uint32_t value) override;
    void Get_Render_State(uint32_t state, uint32_t* value) override;
    void Set_Texture_Stage_State(uint32_t stage, uint32_t state, uint32_t value) override;
    void Set_Sampler_State(uint32_t stage, uint32_t state, uint32_t value) override;
    void Set_Texture(uint32_t stage, CoreTexture* texture) override;
    void Set_Material(const YY3DMaterial* material) override;
    void Set_Light(uint32_t index, const YY3DLight* light) override;
    void Set_Clip_Plane(uint32_t index, const float plane[4]) override {}
    void Set_Transform(uint32_t index, const Matrix4x4& matrix) override;
    void Get_Transform(uint32_t index, Matrix4x4& matrix) override;
    void Set_Vertex_Buffer(uint32_t stream, CoreBuffer* buffer, uint32_t offset, uint32_t stride) override;
    void Set_Index_Buffer(CoreBuffer* buffer) override;
    void Draw_Indexed_Primitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                uint32_t startIndex, uint32_t primitiveCount) override;
    void Draw_Primitive_User(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) override;
    YY3DResult Set_Vertex_Shader(CoreVertexShader* shader) override;
    YY3DResult Set_Pixel_Shader(CorePixelShader* shader) override;
    void Set_Vertex_Shader_Constant(uint32_t first, const float* data, uint32_t count) override;
    void Set_Pixel_Shader_Constant(uint32_t first, const float* data, uint32_t count) override;
    YY3DResult Create_Vertex_Shader(const char* source, uint32_t length, const char* name,
                                    CoreVertexShader** shader) override;
    YY3DResult Create_Pixel_Shader(const char* source, uint32_t length, const char* name,
                                   CorePixelShader** shader) override;
    YY3DResult Create_Vertex_Declaration(const YY3DVertexElement* elements,
                                         CoreVertexDeclaration** declaration) override;
    void Set_Vertex_Declaration(CoreVertexDeclaration* declaration) override;

    // ---- 56 to 87: resources, locks and copies ----
    // A record whose GPU objects belong to an earlier device is made again at its first use (see
    // Revive_Texture, Revive_Buffer).
    YY3DResult Create_Texture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                              uint32_t pool, CoreTexture** texture) override;
    YY3DResult Create_Vertex_Buffer(uint32_t size, uint32_t usage, uint32_t vertexFormat, uint32_t pool,
                                    CoreBuffer** buffer) override;
    YY3DResult Create_Index_Buffer(uint32_t size, uint32_t usage, uint32_t indexFormat, uint32_t pool,
                                   CoreBuffer** buffer) override;
    CoreSurface* Create_Image_Surface(uint32_t width, uint32_t height, uint32_t format) override;
    YY3DResult Get_Surface_Level(CoreTexture* texture, uint32_t level, CoreSurface** surface) override;
    YY3DResult Get_Level_Desc(CoreTexture* texture, uint32_t level, YY3DSurfaceDesc* desc) override;
    YY3DResult Get_Surface_Desc(CoreSurface* surface, YY3DSurfaceDesc* desc) override;
    uint32_t Get_Level_Count(CoreTexture* texture) override;
    uint32_t Reserved_65() override { return 0; }
    uint32_t Reserved_66() override { return 0; }
    CoreTexture* Create_Texture_Variant(CoreTexture* texture, uint32_t houseColour) override;
    void Set_Texture_LOD(CoreTexture* texture, uint32_t level) override;
    YY3DResult Lock_Surface(CoreSurface* surface, YY3DLockedRect* locked, const RECT* rect, uint32_t flags) override;
    YY3DResult Unlock_Surface(CoreSurface* surface) override;
    YY3DResult Lock_Texture_Level(CoreTexture* texture, uint32_t level, YY3DLockedRect* locked, const RECT* rect,
                                  uint32_t flags) override;
    YY3DResult Unlock_Texture_Level(CoreTexture* texture, uint32_t level) override;
    YY3DResult Lock_Vertex_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                  uint32_t flags) override;
    YY3DResult Unlock_Vertex_Buffer(CoreBuffer* buffer) override;
    YY3DResult Lock_Index_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                 uint32_t flags) override;
    YY3DResult Unlock_Index_Buffer(CoreBuffer* buffer) override;
    void Add_Ref_Surface(CoreSurface* surface) override;
    void Add_Ref_Texture(CoreTexture* texture) override;
    void Release_Index_Buffer(CoreBuffer* buffer) override { Release_Buffer(buffer); }
    void Release_Vertex_Buffer(CoreBuffer* buffer) override { Release_Buffer(buffer); }
    void Release_Vertex_Declaration(CoreVertexDeclaration* declaration) override;
    void Release_Pixel_Shader(CorePixelShader* shader) override;
    void Release_Vertex_Shader(CoreVertexShader* shader) override;
    void Release_Surface(CoreSurface* surface) override;
    void Release_Texture(CoreTexture* texture) override;
    void Copy_Rects(CoreSurface* source, const RECT* rects, uint32_t count, CoreSurface* destination,
                    const YY3DPoint* points) override;
    void Update_Texture(CoreTexture* source, CoreTexture* destination) override;
    bool Copy_Scene_To_Texture(CoreTexture* texture) override;

    // ---- 88 to 101: render targets, read-back, cursor, capabilities ----
    YY3DResult Get_Render_Target(CoreSurface** surface) override;
    YY3DResult Get_Depth_Stencil_Surface(CoreSurface** surface) override;
    YY3DResult Set_Render_Target_Surface(CoreSurface* surface, CoreSurface* depth) override;
    YY3DResult Set_Render_Target(CoreSurface* surface) override { return Set_Render_Target_Surface(surface, nullptr); }
    void Set_Render_Target_Swap_Chain(void* swapChain) override {}
    void Evict_Resources() override {}
    CoreSurface* Get_Current_Target() override;
    CoreSurface* Get_Front_Buffer() override;
    YY3DResult Read_Back_Buffer(uint32_t ignored, CoreSurface** surface) override;
    uint64_t Get_Available_Texture_Memory() override;
    bool Show_Cursor(bool show) override;
    YY3DResult Set_Cursor_Image(uint32_t hotX, uint32_t hotY, CoreSurface* surface) override;
    void Set_Cursor_Position(int32_t x, int32_t y, uint32_t flags) override {}
    void Fill_Caps() override;

    // ---- 102 to 110: views, scene targets and the effect passes ----
    void Set_Soft_Draw(bool on) override;
    void Finish_Scene_Effects() override;
    void End_View(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void Begin_View(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void Get_Render_Scale(float* x, float* y) override;
    void Request_Scene_Copies(uint32_t bits) override;
    void Set_Point_Lights(const PointLightRecord* lights, uint32_t count) override;
    CoreTexture* Get_Scene_Depth_Texture() override;
    CoreTexture* Get_Scene_Colour_Copy() override;

    void Set_Normal_Map(CoreTexture* texture, CoreTexture* normalMap) override; // 123

    // ---- 118 to 131: terrain shading, terrain lights and tessellation ----
    void Set_Terrain_Detail_Grid(const TerrainDetailTable* table) override;
    void Set_Terrain_Pass(bool on) override;
    // A side above 16384 is refused (one log line, nothing stored).
    void Set_Terrain_Height_Field(const uint8_t* heights, uint32_t width, uint32_t height, uint32_t border,
                                  float cellSize, float heightScale) override;
    void Set_Terrain_Lighting(const TerrainLightSet* lights) override;
    void Set_Terrain_Texture(const TerrainTextureRecord* texture, bool set) override;
    void Set_Terrain_Tessellation(bool on) override;
    float Get_Terrain_Displacement() override;
    void Set_Tessellation_Classes(const TessellationClassSet* classes, bool set) override;
    void Upload_Tessellation_Mask(const uint8_t* mask, uint32_t width, uint32_t height) override;
    void Set_Terrain_Lights(const TerrainLightRecord* lights, uint32_t count) override;
    void Enable_Terrain_Lights(bool on) override;
    void Set_Terrain_Light_Set(const TerrainLightSet* lights) override;

    // ---- 132 to 141: skin bones, mesh instancing and particles ----
    uint32_t Get_Max_Skin_Bones() override;
    void Set_Skin_Bones(const float* matrices, uint32_t count) override;
    bool Can_Instance_Particles() override;
    void Begin_Instancing() override;
    void End_Instancing() override;
    void Set_Particle_Tables(const ParticleTables* first, const ParticleTables* second) override;
    void Draw_Particles(const float* records, uint32_t count, const ParticleDrawData* data) override;
    bool Upload_Particles(const ParticleDrawData* records, uint32_t count) override;
    void Draw_Particle_Range(uint32_t first, uint32_t count, const ParticleDrawData* data) override;
    void Set_Particle_Tint(const float* tint) override;

    // ---- 113, 114, 116, 117: the shadow pass ----
    void Begin_Shadow_Map(const ShadowLightDesc* light) override;
    void End_Terrain_Shadow_Casters() override;
    bool Is_Shadow_Map_Active() override;
    void Set_Shadow_Caster_Only(bool on) override;

    // ---- 111, 112, 115: statistics and timing sections ----
    void Get_Frame_Statistics_Text(char* text, uint32_t capacity) override;
    void Get_Device_Statistics_Text(char* text, uint32_t capacity) override;
    void Mark_Section(uint32_t section, bool end) override;

    // ---- 142 to 144: pipeline statistics of the frame's passes ----
    void Enable_Pass_Statistics(bool on) override;
    uint32_t Set_Statistics_Pass(uint32_t pass) override;
    void Get_Pass_Statistics_Text(char* text, uint32_t capacity) override;

    // ---- revival after a re-created device ----
    // Makes the record's GPU objects again when they belong to an earlier device: a static buffer
    // from its CPU shadow, a dynamic one empty; a texture from its description with every level it
    // holds in CPU memory uploaded. YY3D_OK when the record is current; the creation's code else.
    YY3DResult Revive_Texture(CoreTexture* texture);
    YY3DResult Revive_Buffer(CoreBuffer* buffer);

    // ---- shadow maps and their casters ----
    // The shadow state (tests and the statistics read it).
    const ShadowPassState& Get_Shadow_State() const;
    // Made once: false at once after a failure, which keeps shadows off for the life of the core.
    bool Create_Shadow_Resources();
    void Release_Shadow_Resources();
    // The light matrix, texel size and depth range of this frame from the saved camera; false when the
    // sun is too low or the view degenerate.
    bool Fit_Shadow_Projection(const float direction[3]);
    // The casters drawn into the maps (end of scene), then the mask over the scene colour.
    void Render_Shadow_Map();
    void Apply_Shadow_Mask();
    // Height fog and sun shafts from the mask constants of this frame.
    void Apply_Atmosphere();
    // The permutation's vertex shader, compiled on first request; null for 12 and above and after a
    // failure of that index.
    CoreVertexShader* Get_Shadow_Vertex_Shader(uint32_t index);
    // A draw of the current state recorded for the replay (while the shadow pass is open).
    void Record_Shadow_Caster(bool indexed, uint32_t count, uint32_t startIndex, int32_t baseVertex, uint32_t minIndex,
                              uint32_t numVertices, uint32_t ringOffset, uint32_t ringStride);
    // Before a buffer's bytes change (a lock, a release: 0, 0, discard): the bytes casters use are kept.
    void Protect_Shadow_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, bool discard, uint32_t kind);
    void Retain_Shadow_Buffer_Range(GpuBuffer* source, uint32_t start, uint32_t end, uint32_t kind);
    void Clear_Shadow_Casters();

    // ---- terrain passes ----
    // The terrain state (tests and the statistics read it).
    const TerrainPassState& Get_Terrain_State() const;
    // What the effect passes counted since the core was bound (the sums behind the statistics text).
    const EffectCounters& Get_Effect_Counters() const;
    // Where the terrain layers' texture files are read below ("ProjectData\Textures\..."); empty: the
    // program's folder.
    void Set_Terrain_Data_Folder(const std::string& folder);
    // Brings the height texture up to date; whether a height view exists.
    bool Update_Terrain_Height_Texture();
    // The terrain-light block prepared and uploaded (the particles' terrain lighting); whether it can be used.
    bool Prepare_Terrain_Light_Constants();
    // The largest upward displacement for a rock displacement height: max(0.6 × rock, probe × 0.45 × amount).
    float Terrain_Displacement_Bound(float rock) const;
    // Hull, domain (and probe) shaders, constants, samplers and the class textures; false once failed.
    bool Create_Tessellation_Resources();
    // The TERRAIN_TESS permutation of ffp.vs for a vertex key; null for 256 and above or after a failure.
    CoreVertexShader* Get_Tessellation_Vertex_Shader(uint32_t key);

    // ---- GPU timing ----
    // Effect flags set, render scale other than 1 or the GPU-timing option (-gpuTiming) on.
    bool Needs_Gpu_Timing() const;
    // Stamp 2i opens section i, 2i + 1 closes it (only while this frame is timed).
    void Write_Timestamp(uint32_t stamp);
    // At present: ends the frame's timing, reads the slot written four frames ago and starts the next.
    void Collect_Gpu_Timings();
    // At present: closes the frame's statistics segment, adds the frame written TIMING_SLOTS frames
    // ago when all its segments read back and opens the next frame's first segment.
    void Collect_Pass_Statistics();
    void Open_Statistics_Segment();
    void Close_Statistics_Segment();
    // The draw-record step of the upload trace over what the draw preparation holds.
    void Record_Draw(const UploadTrace::DrawInputs& inputs) { UploadTrace::Record_Draw(inputs); }

    // ---- scene targets shared with the effect passes ----
    // The texture that holds the frame as B8G8R8A8 (the scene itself, or its resolve); null without a
    // scene target or while the scene is in another format (its conversion comes with the post chain).
    GpuTexture2D* Convert_Scene_To_Display_Format(bool tonemap);
    // Undoes the end-of-view switch to the display-format target, after the frame went to the back buffer.
    void Restore_Scene_Target();
    // HDR targets made, flag hdr, scene not converted, scene format not B8G8R8A8 and one sample.
    bool Is_Hdr_Active() const;
    // Flag hdr and fewer than 2 samples requested.
    bool Wants_Hdr_Targets() const;

    // ---- fullscreen effect passes ----
    // Compiles "shaders\sm4\<file>" with the defines (ending in a null name) through the shader cache
    // and creates the pixel shader; null on any failure.
    GpuPixelShader* Compile_Effect_Pixel_Shader(const char* file, const GPU_SHADER_MACRO* defines, const char* profile);
    // The kit: vertex shader, EffectConstants buffer, sampler and states. A failure releases the effect
    // resources, sets effects-unavailable (until the core is bound again) and logs one line.
    bool Ensure_Fullscreen_Resources();
    bool Are_Effects_Unavailable() const;
    // One fullscreen triangle into the target over the rectangle.
    void Draw_Fullscreen(GpuRenderTargetView* target, const PixelRect& rect, GpuPixelShader* shader,
                         GpuShaderResourceView* texture0, GpuShaderResourceView* texture1, GpuBlendState* blend);
    // Rebinds the current targets and viewport and makes the fixed-function draws send their state again.
    void Reset_Pass_State();
    void Unbind_Pixel_Textures();
    void Upload_Effect_Constants();
    // The EffectConstants image (tests and the passes of later tracks write entries of it).
    EffectConstants& Effect_Constants();
    // Draws the scene converted into the target (tone mapped on request).
    bool Convert_Scene(GpuRenderTargetView* target, const PixelRect& rect, bool tonemap);
    // At the end of a view: an HDR or 16-bit scene is converted to B8G8R8A8 and drawn on from there.
    void Switch_To_Converted_Scene();
    // The gamma pass over the window (at present, when the gamma setting is not neutral).
    bool Apply_Gamma();
    // Makes the scene depth readable (the depth copy) and saves view and projection.
    void Resolve_Scene_Depth();
    // Resolves the multisampled depth into a caller's target; false when it cannot.
    bool Resolve_Depth_Into(GpuRenderTargetView* target);
    bool Can_Read_Scene_Depth() const;
    // The scene copy target (B8G8R8A8 at scene size) and, with multisampling, the resolve views.
    bool Ensure_Scene_Copy();
    void Release_Effect_Resources();
    void Release_Size_Dependent_Targets();
    // The post chain over a view rectangle, and the bloom built from the HDR scene before conversion.
    void Run_Post_Chain(int32_t x, int32_t y, int32_t width, int32_t height);
    void Run_Early_Bloom();
    // The shader of a pass word (1-127; 16 the heat apply), compiled once; null for other words.
    GpuPixelShader* Get_Post_Shader(uint32_t passWord);
    // Maps a window rectangle to the render-scaled target.
    PixelRect Scale_Rect(const PixelRect& rect) const;
    // The default target surface reports the scene size (true) or the window size.
    void Select_Reported_Size(bool scene);
    bool Upscale_View(const PixelRect& source, const PixelRect& destination);
    bool Ensure_Upscale_Resources();
    void Release_Upscale_Resources();
    float Get_Render_Scale_Lod_Bias() const { return Render_Scale_Lod_Bias(); }
    // The projection the fixed-function blocks use: jittered by this frame's sub-pixel offset while
    // temporal anti-aliasing is wanted for the view, else the projection transform.
    const float* Get_Jittered_Projection();
    // Pipeline state changes of the fullscreen passes since the core was bound.
    double Get_Effect_State_Changes() const;
    // Where the heat phase reads the frame time in milliseconds (the device layer's, which the display
    // hands over each frame); null: the platform clock's millisecond tick.
    void Set_Frame_Time_Source(uint32_t (*source)()) { frameTimeSource = source; }

    // ---- wiring and queries ----
    // The effect settings the core reads (the device layer's copy); null: the defaults.
    void Set_Effect_Settings(const EffectSettings* settings) { effectSettings = settings; }
    // The display's 32-bit depth option (D32 float with stencil instead of D24 with stencil).
    void Set_Depth_32(bool on) { depth32 = on; }
    // Display modes, monitor, window size and cursor; null: the system's.
    void Set_Display_Services(Os::DisplayServices* services) { displayServices = services; }
    // Where Fill_Caps publishes; null: nothing is published.
    void Set_Capability_Sink(CapabilitySink* sink) { capabilitySink = sink; }
    // The display's switch for the constant-buffer offset path (on by default); read when a device's
    // per-frame resources are made, and used only where the context supports offsets.
    void Set_Constant_Offsets_Allowed(bool allowed);
    // Map-discards of constant data since the core was bound: of the ring, and of the plain buffers.
    void Get_Constant_Discards(uint64_t* ring, uint64_t* plain) const;
    // Whether this device's register blocks go through the constant ring.
    bool Is_Offset_Path_On() const;

    GpuContext* Get_Context() const;
    uint32_t Get_Scene_Width() const;
    uint32_t Get_Scene_Height() const;
    uint32_t Get_Scene_Format() const;
    // Samples of the frame targets (1 = none).
    uint32_t Get_Sample_Count() const;
    bool Is_Device_Lost() const;
    // 1 / gamma, brightness, contrast and the contrast-curve term as stored by Set_Gamma.
    void Get_Gamma_Values(float values[4]) const;
    bool Is_Gamma_Pass_Enabled() const;
    // The generation of the current device's GPU objects; 0 without a device.
    uint32_t Get_Device_Generation() const;

    // Process-wide: calls made on the context for drawing, binding, mapping, copying or clearing.
    static uint64_t Get_Api_Call_Count();
    // Process-wide: the current device (null when there is none).
    static GpuDevice* Get_Current_Device();
    static const GpuBackendDesc* Get_Bound_Descriptor();
    // Screen-space water reflection does not exist here: there is no reflection texture, and the
    // water's parameters for it are taken and dropped.
    static CoreTexture* Get_Reflection_Texture() { return nullptr; }
    static void Set_Water_Parameter(uint32_t index, float value) {}

private:
    friend RenderCore* Get_Render_Core(const GpuBackendDesc* descriptor);
    friend bool Rebind_Render_Core(RenderCore* core, const GpuBackendDesc* descriptor);

    RenderCore();
    ~RenderCore() override;

    void Bind(const GpuBackendDesc* descriptor);
    void Assert_Render_Thread() const;
    Os::DisplayServices& Display() const;
    const EffectSettings& Effects() const;
    // The context with the API call counter advanced by one; the caller has checked there is one.
    GpuContext& Call() const;

    void Apply_Default_State();
    void Compute_Back_Buffer_Geometry();
    bool Create_Back_Buffer_View();
    YY3DResult Resize();
    void Release_Device_Objects();
    void Release_Device_Resources();
    YY3DResult Create_Buffer(uint32_t size, uint32_t usage, uint32_t bindFlags, CoreBuffer** buffer);
    YY3DResult Make_Gpu_Buffer(CoreBuffer& buffer, bool withShadow);
    YY3DResult Lock_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data, uint32_t flags);
    YY3DResult Unlock_Buffer(CoreBuffer* buffer, const char* name);
    void Release_Buffer(CoreBuffer* buffer);
    YY3DResult Make_Texture_Objects(CoreTexture& texture, uint32_t levels);
    YY3DResult Lock_Level_Copy(CoreTexture& texture, uint32_t level, YY3DLockedRect* locked, const RECT* rect,
                               bool readOnly);
    bool Read_Back_Level(CoreTexture& texture, uint32_t level);
    // Frees the CPU copies of the texture's levels in the mask so later locks see the GPU data; false
    // (nothing freed) when one of them is locked right now.
    bool Drop_Level_Copies(CoreTexture& texture, uint32_t levels, const char* operation);
    void Copy_Rect(CoreSurface& source, RECT rect, CoreSurface& destination, int32_t x, int32_t y);
    void Release_Timing_Queries();
    void Destroy_Cursor();

    // Fixed-function draws.
    void Forget_Bound_State();
    bool Create_Frame_Resources();
    void Release_Frame_Resources();
    bool Write_Constants(GpuBuffer* buffer, const void* data, uint32_t size, const char* traceName);
    void Build_Fixed_Function_Block();
    const void* Block_Data(uint32_t block) const;
    bool& Block_Dirty(uint32_t block);
    void Wrap_Ring();
    bool Ring_Allocate(uint32_t block);
    bool Ring_Upload_Dirty_Blocks();
    void Upload_Constants();
    void Bind_Constant_Buffers();
    template <class Object, class Make>
    Object* Find_State_Object(StateObjectCache<Object>& cache, const StateObjectKey& key, Make make,
                              const void** boundMemory);
    void Choose_State_Objects();
    void Bind_State_Objects();
    GpuSamplerState* Sampler_For(const StateObjectKey& key, const uint32_t samplerStates[16], float bias,
                                 bool* emptied);
    void Bind_Samplers_And_Textures();
    float Render_Scale_Lod_Bias() const;
    uint32_t Choose_Target_Mode() const;
    void Bind_Target_Mode();
    void Undo_Target_Mode();
    // Without `pixelLight` the per-pixel-lighting permutation is never taken.
    CoreVertexShader* Choose_Vertex_Shader(bool pixelLight = true);
    bool Wants_Pixel_Lighting() const;
    void Bind_Normal_Map();
    CorePixelShader* Choose_Pixel_Shader();
    bool Prepare_Draw(uint32_t primitiveType);

    // Particles, instancing and bones.
    bool Ensure_Particle_Resources();
    void Release_Particle_Resources();
    void Release_Particles_And_Instancing();
    bool Prepare_Particle_Draw(const ParticleDrawData& parameters);
    // Copies into the shared dynamic vertex buffer (discarded when full); false when it cannot.
    bool Upload_Dynamic_Vertices(const void* data, uint32_t bytes, const char* traceName, uint32_t* offset);
    void Draw_Particle_Instances(uint32_t offset, uint32_t count, uint32_t first);
    // True: the draw joined the batch and the caller draws nothing.
    bool Queue_Instanced_Draw(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                              uint32_t startIndex, uint32_t indexCount);
    void Flush_Instanced_Draws();
    bool Ensure_Instance_Ids();
    void Latch_Instancing_Failed(const char* what);
    bool Bind_Skin_Bones();
    // The ffp.ps variants.
    int32_t Get_Soft_Particle_Mode() const;
    void Bind_Soft_Particle_Inputs(int32_t mode);
    CorePixelShader* Get_Pixel_Variant(uint32_t variant);
    CorePixelShader* Get_Soft_Particle_Shader() { return Get_Pixel_Variant(0); }
    CorePixelShader* Get_Alpha_Coverage_Shader() { return Get_Pixel_Variant(1); }
    CorePixelShader* Get_Pixel_Light_Shader(bool coverage) { return Get_Pixel_Variant(coverage ? 3 : 2); }
    bool Wants_Alpha_Coverage() const;
    void Release_Pixel_Variants();

    // Terrain passes (internal steps).
    bool Make_Terrain_Constant_Buffer(uint32_t bytes, GpuRef<GpuBuffer>* buffer);
    bool Make_Linear_Sampler(uint32_t address, uint32_t anisotropy, float bias, GpuRef<GpuSamplerState>* sampler);
    void Update_Layer_Sampler(LayerSampler* layer);
    bool Ensure_Terrain_Clamp_Sampler();
    std::string Terrain_Data_Folder() const;
    bool Terrain_Layer_Context() const;
    bool Load_Terrain_Detail();
    bool Load_Terrain_Rock();
    bool Use_Terrain_Detail();
    bool Use_Terrain_Rock();
    bool Use_Terrain_Relief();
    CorePixelShader* Get_Terrain_Variant(CorePixelShader* shader, uint32_t slot, bool detail, bool rock, bool normal);
    CorePixelShader* Select_Terrain_Shader(CorePixelShader* current, CorePixelShader* chosen);
    void Upload_Terrain_Detail_Constants();
    void Bind_Terrain_Detail();
    void Bind_Terrain_Rock(bool detailBound);
    void Bind_Terrain_Relief();
    void Bind_Terrain_Layers();
    void Release_Terrain_Detail();
    void Release_Terrain_Rock();
    void Release_Terrain_Resources();
    // With the device: the light block, the height texture and the views taken of the terrain's
    // atlases (taken again from their records at the next use).
    void Release_Terrain_Device_Objects();
    // The shader view of a texture record the terrain handed over; null when it has none now.
    GpuShaderResourceView* Terrain_Record_View(const TerrainTextureRecord* record);
    float Reciprocal_Cell_Size() const;
    CorePixelShader* Select_Terrain_Light_Shader(CorePixelShader* current, CorePixelShader* chosen);
    void Bind_Terrain_Light();
    void Bind_Terrain_Light_Vertex();
    bool Terrain_Light_Available() const;
    float Probe_Scale() const;
    bool Use_Terrain_Tessellation();
    float Rock_Displacement_Height();
    CoreVertexShader* Choose_Tessellation_Vertex_Shader(uint32_t topology);
    uint32_t Tessellation_Topology() const;
    CorePixelShader* Select_Tessellation_Probe(CorePixelShader* chosen);
    void Write_Tessellation_Header(float* header);
    void Bind_Terrain_Tessellation();
    void Unbind_Tessellation();
    void Release_Tessellation_Resources();
    void Collect_Tessellation_Queries();
    void End_Tessellation_Query();
    // At present: "gelaende" closed, the statistics query ended, hull and domain unbound, the terrain
    // pass, tessellation and the terrain lights off.
    void Finish_Terrain_Frame();

    // Shadow pass (internal steps).
    struct ShadowReplay {
        GpuInputLayout* layout = nullptr;
        uint32_t topology = 0xFFFFFFFF;
        GpuVertexShader* vertexShader = nullptr;
        GpuPixelShader* pixelShader = nullptr;
        bool pixelBound = false;
        GpuShaderResourceView* texture = nullptr;
        GpuBuffer* vertexBuffer = nullptr;
        uint32_t offset = 0, stride = 0;
        GpuBuffer* indexBuffer = nullptr;
        std::vector<uint8_t> lastBlock, lastBones;
        uint32_t lastBlockWraps = 0, lastBonesWraps = 0;
        uint32_t draws = 0;
    };
    bool Create_Shadow_Map(ShadowMap* map);
    bool Create_Cascade_Shadow_Map();
    void Release_Terrain_Depth_Copy();
    bool Write_Shadow_Instances(bool cascade);
    uint32_t Draw_Shadow_Casters(uint32_t first, uint32_t last, bool cascade, bool instancing, ShadowReplay* replay);
    bool Upload_Shadow_Block(uint32_t slot, GpuBuffer* plain, const void* data, uint32_t length,
                             std::vector<uint8_t>* last, uint32_t* lastWraps, bool pixelToo);
    void Build_Shadow_Mask_Constants(float constants[SHADOW_MASK_FLOATS]);
    PixelRect Current_View_Rect() const;
    void Bind_Shadow_Views();
    void Log_Shadow_Drop(uint32_t drop);
    void Retain_Shadow_Ring();
    // At present: the frame's shadow flags and casters are cleared.
    void Finish_Shadow_Frame();
    float Terrain_Shadow_Displacement_Bound() const;
    float Terrain_Lowest_Height() const;
    void Terrain_Atmosphere_Light(float sun[3], float ambient[3]) const;
    // Writes a block into the constant ring; its first constant and count for the offset binding.
    bool Ring_Write(const void* data, uint32_t length, uint32_t* first, uint32_t* count);
    // A readable copy target of the scene depth (made as the effect passes' depth copy is).
    bool Create_Depth_Copy_Target(GpuRef<GpuTexture2D>* texture, GpuRef<GpuRenderTargetView>* target,
                                  GpuRef<GpuShaderResourceView>* view);

    // Effect passes (internal steps).
    void Latch_Effects_Unavailable(const char* what, const GPU_SHADER_MACRO* defines);
    GpuShaderResourceView* Scene_As_Texture();
    GpuPixelShader* Get_Bloom_Shader(uint32_t index);
    bool Ensure_Bloom_Targets();
    void Draw_Bloom_Step(uint32_t target, GpuPixelShader* shader, GpuShaderResourceView* source, uint32_t sourceWidth,
                         uint32_t sourceHeight, GpuBlendState* blend);
    void Run_Bloom_Chain(GpuShaderResourceView* source);
    void Set_Target_Constants(uint32_t width, uint32_t height);
    bool Make_Depth_Copy();
    bool Make_Colour_Copy();
    bool Msaa_Depth_Allowed() const;
    bool Off_Screen_Target_Bound() const;
    void Swap_Display_Target();
    void End_Scaled_View(int32_t x, int32_t y, int32_t width, int32_t height);
    float Time_Phase() const;

    // Ambient occlusion (GTAO before SSAO) and temporal anti-aliasing.
    bool Ensure_Ssao_Targets();
    // Null for a pass above 2 or when the pass does not compile (which switches the effect passes off).
    GpuPixelShader* Get_Ssao_Shader(uint32_t pass);
    // Null for a pass above 1, while GTAO has failed or when the pass does not compile (GTAO alone stops).
    GpuPixelShader* Get_Gtao_Shader(uint32_t pass);
    void Write_Ambient_Occlusion_Constants(bool gtao);
    PixelRect Ambient_Occlusion_Rect() const;
    void Run_Ambient_Occlusion();
    void Run_Ssao();
    void Run_Gtao();
    void Release_Gtao_Shaders();
    void Release_Gtao_Targets();
    void Release_Ambient_Occlusion_Targets();
    void Release_Ambient_Occlusion_Shaders();
    void Begin_Temporal_AA_View();
    void End_Temporal_AA_View();
    void Resolve_Temporal_AA(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    bool Create_Temporal_AA_Resources();
    void Release_Temporal_AA_Histories();
    void Release_Temporal_AA();

    // Frame targets.
    void Wanted_Scene_Size(uint32_t width, uint32_t height, uint32_t* sceneWidth, uint32_t* sceneHeight) const;
    bool Create_Frame_Targets(uint32_t width, uint32_t height);
    bool Create_Frame_Target_Objects(uint32_t width, uint32_t height);
    void Release_Frame_Targets();
    void Bind_Targets(GpuRenderTargetView* target, GpuDepthStencilView* depth);
    uint32_t Depth_Format() const;

    CoreSurface* New_Surface() const;
    bool Write_Screenshot(const char* path, const YY3DLockedRect& locked, uint32_t width, uint32_t height) const;

    RenderCoreState* state;
    const EffectSettings* effectSettings = nullptr;
    Os::DisplayServices* displayServices = nullptr;
    CapabilitySink* capabilitySink = nullptr;
    bool depth32 = false;
    bool constantOffsetsAllowed = true;
    uint32_t (*frameTimeSource)() = nullptr;
    std::string terrainDataFolder;
};

// Binds the render core to the descriptor's back end, clearing its record, and returns it. The first
// call makes the render core (after every back end's output object, so they outlive it).
RenderCore* Get_Render_Core(const GpuBackendDesc* descriptor);
// Moves the render core to another back end: releases the device, drops the old output when it
// differs, binds the new descriptor and its output and returns Init. False for a null core.
bool Rebind_Render_Core(RenderCore* core, const GpuBackendDesc* descriptor);
