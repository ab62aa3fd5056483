/*
 * Declares the abstract renderer that callers drive through virtual calls, with the plain records
 * and codes those calls exchange. Callers hold resources as pointers to types that are only
 * forward-declared here, so they can pass them back but not look inside. State setters and binds
 * prepare what the later draw calls use, and resources travel from a create call through locks and
 * binds to a release call. The effect operations have bodies that do nothing or give a neutral
 * answer, so callers can use them without first asking whether they are implemented.
 */
#pragma once
// RenderBackend: the 3D library's renderer interface, 145 operations in a fixed order (the slot
// numbers in the comments). RenderCore is its only implementation; the device layer calls it after
// its state caches, other render code calls a few operations directly.
//
// Principles:
// - Results are 32-bit codes: 0 success, the YY3D_ERR_ values below on failure; operations without a
//   code do nothing when they cannot work (no device, null argument).
// - Formats are device formats (SurfaceFormats.h) unless an operation says otherwise.
// - Textures, surfaces, buffers, shaders and declarations are reference counted by their users; a
//   creating operation hands its one reference to the caller.
// - Slots 1 to 101 are the core and every implementation provides them; the effect slots 102 to 144
//   have do-nothing defaults (queries answer 0, false or null).
// - Render thread only; nothing here locks.

#include <cstdint>

#include "Platform/D3D11Shim/WinTypes.h"

namespace Os {
class Window;
}
// Forward declarations are enough because the interface uses these types only through pointers and
// references. Code that passes them on need not include their headers.
class GpuDevice;
class Matrix4x4;

using YY3DResult = HRESULT;

inline constexpr YY3DResult YY3D_OK = 0;
// The failure codes have the top bit set, so as signed 32-bit values they are negative and the
// FAILED test recognises them. They exceed the largest positive value, which is why each needs the
// cast. Test with FAILED or against YY3D_OK, not as a truth value, since success is 0.
inline constexpr YY3DResult YY3D_ERR_DEVICELOST = static_cast<YY3DResult>(0x88760868u);
inline constexpr YY3DResult YY3D_ERR_DEVICENOTRESET = static_cast<YY3DResult>(0x88760869u);
inline constexpr YY3DResult YY3D_ERR_INVALIDCALL = static_cast<YY3DResult>(0x8876086Cu);
inline constexpr YY3DResult YY3D_ERR_OUTOFVIDEOMEMORY = static_cast<YY3DResult>(0x8876017Cu);

// The frame's passes slots 142 to 144 keep pipeline statistics for (a debugging aid: the counts
// cost a query per pass change).
enum StatisticsPass : uint32_t {
    // This value is 0 and is also what the default of slot 143 answers.
    STATISTICS_OTHER,
    STATISTICS_TERRAIN,
    STATISTICS_WATER,
    STATISTICS_SHADOW_VOLUMES,
    STATISTICS_PROJECTED_SHADOWS,
    STATISTICS_MODELS,
    STATISTICS_PARTICLES,
    STATISTICS_HEAT_HAZE,
    STATISTICS_2D,
    // Not a pass but their number, 9, usable as an array size. New passes go before it, or the
    // count no longer covers them.
    STATISTICS_PASSES
};

// Lock flags of slots 68 to 75.
inline constexpr uint32_t YY3D_LOCK_READONLY = 0x10;
// The two flags are separate bits, so they can be tested independently: 0x2010 carries both.
inline constexpr uint32_t YY3D_LOCK_DISCARD = 0x2000;

// Records of the render core (defined with the render core).
struct CoreTexture;
struct CoreSurface;
struct CoreBuffer;
// Records of the fixed-function and shader parts (defined with them).
struct CoreVertexShader;
struct CorePixelShader;
struct CoreVertexDeclaration;
struct YY3DMaterial;
struct YY3DLight;
struct YY3DVertexElement;
struct ShadowLightDesc;
struct PointLightRecord;
struct TerrainDetailTable;
struct TerrainLightSet;
struct TerrainTextureRecord;
struct TerrainLightRecord;
struct TessellationClassSet;
// One float4 of the particle lookup tables (slot 137 takes 512 of table A and 256 of table B).
struct ParticleTables {
    // One entry is 16 bytes, so the two tables of slot 137 take 8192 and 4096 bytes.
    float value[4];
};
// The parameters of a particle draw: the soft flag (the value passed to slot 102), lighting
// requested, then eight values handed to the particle shader unchanged (the corners' texture
// coordinates).
struct ParticleDrawData {
    uint8_t soft;
    uint8_t lighting;
    // Fills the gap after the two flag bytes so that values starts at offset 4, where its
    // alignment puts it anyway. Naming the bytes lets a caller set them and keep the whole record
    // defined.
    uint8_t unused[2];
    uint32_t values[8];
};
// 1 + 1 + 2 + 8 * 4 = 36. Particle records are passed as arrays to slot 139, so a changed size
// would shift every record after the first for code that relies on the old stride.
static_assert(sizeof(ParticleDrawData) == 36);

// Slot 11: what the caller asks of the presentation; colourDepth is written back.
struct YY3DPresentParameters {
    // A plain pointer: the record does not own the window, and copying the record does not extend
    // the window's life.
    Os::Window* window;
    int32_t width;
    int32_t height;
    // Because this field is written back, the operations taking the record want a non-const
    // pointer. A caller that reuses one record for several calls passes on the changed depth.
    uint32_t colourDepth;
    bool windowed;
    uint32_t sampleCount;
    uint32_t swapInterval;
};

// Slots 21 and 22.
struct YY3DViewport {
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;
    // The depth range that goes with the rectangle. Direct3D takes both values within 0..1, with 0
    // and 1 for the full range.
    float minZ;
    float maxZ;
};

// Slot 7.
struct YY3DAdapterIdentifier {
    // The text is stored in the record itself, so a copy carries it along and there is nothing to
    // free. At more than 1 KB the record is better passed by pointer, as slot 7 does.
    char driver[512];
    char description[512];
    uint64_t driverVersion;
    uint32_t vendorId;
    uint32_t deviceId;
    uint32_t subSysId;
    uint32_t revision;
    uint32_t whqlLevel;
};

// Slot 27: the requested size, the back-buffer size and the image's offset inside the back buffer.
struct YY3DDisplayModeDesc {
    uint32_t requestedWidth;
    uint32_t requestedHeight;
    uint32_t backBufferWidth;
    uint32_t backBufferHeight;
    uint32_t offsetX;
    uint32_t offsetY;
};

// Slots 61 and 62.
struct YY3DSurfaceDesc {
    // Plain numbers, not the GpuFormat enumeration: a device format has to go through
    // Dxgi_From_Legacy_Format before it can be used as a DXGI format.
    uint32_t format;
    uint32_t type;
    uint32_t usage;
    uint32_t pool;
    uint32_t size;
    uint32_t multiSampleType;
    uint32_t width;
    uint32_t height;
};

// Slot 85: a destination corner.
struct YY3DPoint {
    int32_t x;
    int32_t y;
};

// Slots 68 and 70: the locked pixels.
struct YY3DLockedRect {
    // Bytes from one row to the next, which can be more than the pixels of a row need. Row y
    // starts at bits + y * pitch, so code that assumes width times pixel size writes to the wrong
    // rows when padding is present. For block-compressed formats a row is a row of 4 x 4 blocks.
    int32_t pitch;
    void* bits;
};

// The declaration order is part of the contract: a virtual function inserted or removed in the
// middle renumbers every slot after it. Slots 43 and 64 have bodies although they lie in the core
// range, so the compiler does not demand an override for them as it does for the pure ones.
class RenderBackend {
public:
    // Virtual so that deleting through a RenderBackend pointer runs the implementation's
    // destructor.
    virtual ~RenderBackend() = default; // 0

    // ---- device set-up and presentation ----
    virtual bool Init() = 0;                                                                      // 1
    virtual void Shutdown() = 0;                                                                  // 2
    virtual void Set_Window_Handle(Os::Window* window) = 0;                                       // 3
    // The type behind the pointer is not expressed here, so the caller must know which native
    // object the implementation returns before casting it.
    virtual void* Get_Native_Output() = 0;                                                        // 4
    // Gives access to the GPU device for code that makes its own resources, such as
    // Load_Raw_Dds_Texture, which refuses a null device itself.
    virtual GpuDevice* Get_Device() = 0;                                                          // 5
    virtual uint32_t Get_Adapter_Count() = 0;                                                     // 6
    virtual bool Get_Adapter_Identifier(uint32_t adapter, YY3DAdapterIdentifier* identifier) = 0; // 7
    virtual uint32_t Get_Mode_Count(uint32_t adapter, uint32_t format) = 0;                       // 8
    // Slots 8 and 9 belong together: the count applies to one adapter and format, so the
    // enumeration has to pass the same pair.
    virtual bool Enum_Mode(uint32_t adapter, uint32_t format, uint32_t index, uint32_t* width, uint32_t* height,
                           uint32_t* formatOut) = 0;                                                              // 9
    virtual bool Get_Display_Mode(uint32_t adapter, uint32_t* width, uint32_t* height, uint32_t* format) = 0;     // 10
    virtual bool Set_Presentation_Parameters(YY3DPresentParameters* parameters) = 0;                              // 11
    virtual bool Create_Device() = 0;                                                                             // 12
    virtual void Release_Device() = 0;                                                                            // 13
    // Reset and test return codes instead of a bool so that a lost device can be told from one
    // that is ready to be reset. In Direct3D 9, whose scheme the names follow, the caller polls
    // the test until it reports "not reset" and only then resets.
    virtual YY3DResult Reset_Device() = 0;                                                                        // 14
    virtual YY3DResult Test_Device() = 0;                                                                         // 15
    virtual bool Check_Draw_State() = 0;                                                                          // 16
    virtual void Begin_Scene() = 0;                                                                               // 17
    virtual void End_Scene() = 0;                                                                                 // 18
    virtual YY3DResult Present() = 0;                                                                             // 19
    // Colour and depth each have a switch, but stencil has only its value, so a caller cannot ask
    // for stencil separately.
    virtual void Clear(bool clearColour, bool clearDepth, uint32_t colour, float depth, uint32_t stencil) = 0;    // 20
    virtual void Set_Viewport(const YY3DViewport* viewport) = 0;                                                  // 21
    virtual void Get_Viewport(YY3DViewport* viewport) = 0;                                                        // 22
    // The fourth argument is named ignored but still holds its place. A bool converts silently to
    // float, so leaving out an argument before contrastCurve can give an error about the count,
    // while swapping the last two compiles.
    virtual void Set_Gamma(float gamma, float brightness, float contrast, float ignored, bool contrastCurve) = 0; // 23
    virtual void Set_Swap_Interval(uint32_t interval) = 0;                                                        // 24
    virtual uint32_t Get_Swap_Interval() = 0;                                                                     // 25
    virtual void Set_Resolution(int32_t width, int32_t height) = 0;                                               // 26
    virtual void Get_Display_Mode_Desc(YY3DDisplayModeDesc* desc) = 0;                                            // 27
    virtual uint32_t Get_Shader_Level() = 0;                                                                      // 28
    virtual bool Has_Stencil_Buffer() = 0;                                                                        // 29
    // The swap chain comes back as an untyped pointer; slot 92 takes the same kind of pointer to
    // draw into it. The code is the result to test, not the pointer.
    virtual YY3DResult Create_Additional_Swap_Chain(YY3DPresentParameters* parameters, void** swapChain) = 0;     // 30
    virtual bool Save_Screenshot(const char* path) = 0;                                                           // 31
    virtual void Request_Screenshot(const char* path) = 0;                                                        // 32

    // ---- fixed-function state ----
    virtual void Set_Render_State(uint32_t state, uint32_t value) = 0;                                         // 33
    virtual void Get_Render_State(uint32_t state, uint32_t* value) = 0;                                        // 34
    virtual void Set_Texture_Stage_State(uint32_t stage, uint32_t state, uint32_t value) = 0;                  // 35
    virtual void Set_Sampler_State(uint32_t stage, uint32_t state, uint32_t value) = 0;                        // 36
    // FixedFunctionState stores the pointer without taking a reference, so a texture must outlive
    // its binding. Releasing it while it is still bound would leave a dangling pointer for the
    // next draw.
    virtual void Set_Texture(uint32_t stage, CoreTexture* texture) = 0;                                        // 37
    virtual void Set_Material(const YY3DMaterial* material) = 0;                                               // 38
    // FixedFunctionState has room for eight lights, but only the first four reach the shader
    // constants, so callers should put the lights that matter at indices 0 to 3.
    virtual void Set_Light(uint32_t index, const YY3DLight* light) = 0;                                        // 39
    // The 4 in the parameter is not enforced: the array decays to a pointer, and the caller must
    // provide four readable floats.
    virtual void Set_Clip_Plane(uint32_t index, const float plane[4]) = 0;                                     // 40
    // FixedFunctionState keeps 24 numbered transforms and, apart from them, the world matrix under
    // number 256. Matrices follow the row-vector convention, so a combined transform is multiplied
    // in the order world, view, projection.
    virtual void Set_Transform(uint32_t index, const Matrix4x4& matrix) = 0;                                   // 41
    virtual void Get_Transform(uint32_t index, Matrix4x4& matrix) = 0;                                         // 42
    // Calls slot 42 virtually with 3, the number Direct3D gives the projection, so an
    // implementation that overrides only Get_Transform serves this one as well.
    virtual void Get_Projection_Transform(Matrix4x4& matrix) { Get_Transform(3, matrix); }                     // 43
    virtual void Set_Vertex_Buffer(uint32_t stream, CoreBuffer* buffer, uint32_t offset, uint32_t stride) = 0; // 44
    virtual void Set_Index_Buffer(CoreBuffer* buffer) = 0;                                                     // 45
    // The last argument counts primitives, not indices: a triangle list of 10 primitives uses 30
    // indices from startIndex on. In Direct3D baseVertex is added to each index, while minIndex
    // and vertexCount describe the vertex range before that addition.
    virtual void Draw_Indexed_Primitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                        uint32_t startIndex, uint32_t primitiveCount) = 0; // 46
    // The vertices come from the caller's memory and no byte size is passed, so the caller must
    // make sure enough are there. Two primitives of a triangle list with a stride of 24 read 6 *
    // 24 = 144 bytes.
    virtual void Draw_Primitive_User(uint32_t type, uint32_t primitiveCount, const void* vertices,
                                     uint32_t stride) = 0;                                          // 47
    virtual YY3DResult Set_Vertex_Shader(CoreVertexShader* shader) = 0;                             // 48
    virtual YY3DResult Set_Pixel_Shader(CorePixelShader* shader) = 0;                               // 49
    // Registers hold four floats each, so a count of 3 needs 12 floats. FixedFunctionState has 256
    // vertex registers and 224 pixel registers, so the same first and count can fit here and not
    // in slot 51.
    virtual void Set_Vertex_Shader_Constant(uint32_t first, const float* data, uint32_t count) = 0; // 50
    virtual void Set_Pixel_Shader_Constant(uint32_t first, const float* data, uint32_t count) = 0;  // 51

    // ---- user shaders and vertex declarations ----
    virtual YY3DResult Create_Vertex_Shader(const char* source, uint32_t length, const char* name,
                                            CoreVertexShader** shader) = 0; // 52
    virtual YY3DResult Create_Pixel_Shader(const char* source, uint32_t length, const char* name,
                                           CorePixelShader** shader) = 0; // 53
    // No element count is passed, so the array has to mark its own end, as Direct3D 9 declarations
    // do with a closing element.
    virtual YY3DResult Create_Vertex_Declaration(const YY3DVertexElement* elements,
                                                 CoreVertexDeclaration** declaration) = 0; // 54
    virtual void Set_Vertex_Declaration(CoreVertexDeclaration* declaration) = 0;           // 55

    // ---- resources and locks ----
    virtual YY3DResult Create_Texture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                      uint32_t pool, CoreTexture** texture) = 0; // 56
    virtual YY3DResult Create_Vertex_Buffer(uint32_t size, uint32_t usage, uint32_t vertexFormat, uint32_t pool,
                                            CoreBuffer** buffer) = 0; // 57
    virtual YY3DResult Create_Index_Buffer(uint32_t size, uint32_t usage, uint32_t indexFormat, uint32_t pool,
                                           CoreBuffer** buffer) = 0;                                            // 58
    // Returns the surface directly, so unlike the texture and buffer calls it cannot say why it
    // failed.
    virtual CoreSurface* Create_Image_Surface(uint32_t width, uint32_t height, uint32_t format) = 0;            // 59
    virtual YY3DResult Get_Surface_Level(CoreTexture* texture, uint32_t level, CoreSurface** surface) = 0;      // 60
    virtual YY3DResult Get_Level_Desc(CoreTexture* texture, uint32_t level, YY3DSurfaceDesc* desc) = 0;         // 61
    virtual YY3DResult Get_Surface_Desc(CoreSurface* surface, YY3DSurfaceDesc* desc) = 0;                       // 62
    virtual uint32_t Get_Level_Count(CoreTexture* texture) = 0;                                                 // 63
    // The default makes no variant, so a caller must be ready for null, for example by drawing
    // with the texture it already has.
    virtual CoreTexture* Create_Texture_Variant(CoreTexture* texture, uint32_t houseColour) { return nullptr; } // 64
    // The two reserved slots hold their places so that slot 67 and all later ones keep their
    // numbers. They are pure, so an implementation still has to define them.
    virtual uint32_t Reserved_65() = 0;                                                                         // 65
    virtual uint32_t Reserved_66() = 0;                                                                         // 66
    virtual void Set_Texture_LOD(CoreTexture* texture, uint32_t level) = 0;                                     // 67
    // A successful lock is to be paired with slot 69 on the same surface, and the pointer in
    // locked must not be used after that.
    virtual YY3DResult Lock_Surface(CoreSurface* surface, YY3DLockedRect* locked, const RECT* rect,
                                    uint32_t flags) = 0;         // 68
    virtual YY3DResult Unlock_Surface(CoreSurface* surface) = 0; // 69
    virtual YY3DResult Lock_Texture_Level(CoreTexture* texture, uint32_t level, YY3DLockedRect* locked,
                                          const RECT* rect,
                                          uint32_t flags) = 0;                         // 70
    virtual YY3DResult Unlock_Texture_Level(CoreTexture* texture, uint32_t level) = 0; // 71
    // Unlike the pixel locks, this one addresses a range of bytes and returns a bare pointer
    // without a pitch. The matching unlock is slot 73; index buffers have their own pair, slots 74
    // and 75.
    virtual YY3DResult Lock_Vertex_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                          uint32_t flags) = 0;       // 72
    virtual YY3DResult Unlock_Vertex_Buffer(CoreBuffer* buffer) = 0; // 73
    virtual YY3DResult Lock_Index_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                         uint32_t flags) = 0;                        // 74
    virtual YY3DResult Unlock_Index_Buffer(CoreBuffer* buffer) = 0;                  // 75
    // Only surfaces and textures can gain references through this interface. Buffers, shaders and
    // declarations have release calls but no add call, so code that shares one must agree on who
    // releases it.
    virtual void Add_Ref_Surface(CoreSurface* surface) = 0;                          // 76
    virtual void Add_Ref_Texture(CoreTexture* texture) = 0;                          // 77
    // Index and vertex buffers share the type CoreBuffer, so the compiler does not notice a buffer
    // handed to the wrong one of the two release calls.
    virtual void Release_Index_Buffer(CoreBuffer* buffer) = 0;                       // 78
    virtual void Release_Vertex_Buffer(CoreBuffer* buffer) = 0;                      // 79
    virtual void Release_Vertex_Declaration(CoreVertexDeclaration* declaration) = 0; // 80
    virtual void Release_Pixel_Shader(CorePixelShader* shader) = 0;                  // 81
    virtual void Release_Vertex_Shader(CoreVertexShader* shader) = 0;                // 82
    virtual void Release_Surface(CoreSurface* surface) = 0;                          // 83
    virtual void Release_Texture(CoreTexture* texture) = 0;                          // 84
    // rects and points are parallel arrays: points[i] is the corner where rects[i] lands, and
    // count applies to both. There is no result, so the caller is not told of a failed copy.
    virtual void Copy_Rects(CoreSurface* source, const RECT* rects, uint32_t count, CoreSurface* destination,
                            const YY3DPoint* points) = 0;                           // 85
    virtual void Update_Texture(CoreTexture* source, CoreTexture* destination) = 0; // 86
    virtual bool Copy_Scene_To_Texture(CoreTexture* texture) = 0;                   // 87

    // ---- render targets and the mouse cursor ----
    virtual YY3DResult Get_Render_Target(CoreSurface** surface) = 0;                             // 88
    virtual YY3DResult Get_Depth_Stencil_Surface(CoreSurface** surface) = 0;                     // 89
    virtual YY3DResult Set_Render_Target_Surface(CoreSurface* surface, CoreSurface* depth) = 0;  // 90
    virtual YY3DResult Set_Render_Target(CoreSurface* surface) = 0;                              // 91
    virtual void Set_Render_Target_Swap_Chain(void* swapChain) = 0;                              // 92
    virtual void Evict_Resources() = 0;                                                          // 93
    virtual CoreSurface* Get_Current_Target() = 0;                                               // 94
    virtual CoreSurface* Get_Front_Buffer() = 0;                                                 // 95
    virtual YY3DResult Read_Back_Buffer(uint32_t ignored, CoreSurface** surface) = 0;            // 96
    // 64 bits wide, since 4 GB or more does not fit in 32 bits; storing the answer in a uint32_t
    // would cut it off.
    virtual uint64_t Get_Available_Texture_Memory() = 0;                                         // 97
    virtual bool Show_Cursor(bool show) = 0;                                                     // 98
    virtual YY3DResult Set_Cursor_Image(uint32_t hotX, uint32_t hotY, CoreSurface* surface) = 0; // 99
    virtual void Set_Cursor_Position(int32_t x, int32_t y, uint32_t flags) = 0;                  // 100
    virtual void Fill_Caps() = 0;                                                                // 101

    // ---- effect passes ----
    virtual void Set_Soft_Draw(bool on) {}                                          // 102
    virtual void Finish_Scene_Effects() {}                                          // 103
    // The slot numbers are not a call order here: the end of a view comes before its beginning in
    // the list.
    virtual void End_View(int32_t x, int32_t y, int32_t width, int32_t height) {}   // 104
    virtual void Begin_View(int32_t x, int32_t y, int32_t width, int32_t height) {} // 105
    // The default scale of 1 leaves sizes unchanged when callers multiply by it, so they need no
    // special case. Either pointer may be null if only one axis is wanted.
    virtual void Get_Render_Scale(float* x, float* y)                               // 106
    {
        if (x != nullptr)
            *x = 1.0f;
        if (y != nullptr)
            *y = 1.0f;
    }
    virtual void Request_Scene_Copies(uint32_t bits) {}                                                    // 107
    virtual void Set_Point_Lights(const PointLightRecord* lights, uint32_t count) {}                       // 108
    // Null is the answer of an implementation without this texture, so callers must test it before
    // binding or reading it.
    virtual CoreTexture* Get_Scene_Depth_Texture() { return nullptr; }                                     // 109
    virtual CoreTexture* Get_Scene_Colour_Copy() { return nullptr; }                                       // 110
    // The default still writes a terminator, so the caller can print its buffer without having
    // cleared it first.
    virtual void Get_Frame_Statistics_Text(char* text, uint32_t capacity) { Empty_Text(text, capacity); }  // 111
    virtual void Get_Device_Statistics_Text(char* text, uint32_t capacity) { Empty_Text(text, capacity); } // 112
    virtual void Begin_Shadow_Map(const ShadowLightDesc* light) {}                                         // 113
    virtual void End_Terrain_Shadow_Casters() {}                                                           // 114
    virtual void Mark_Section(uint32_t section, bool end) {}                                               // 115
    virtual bool Is_Shadow_Map_Active() { return false; }                                                  // 116
    virtual void Set_Shadow_Caster_Only(bool on) {}                                                        // 117
    virtual void Set_Terrain_Detail_Grid(const TerrainDetailTable* table) {}                               // 118
    virtual void Set_Terrain_Pass(bool on) {}                                                              // 119
    virtual void Set_Terrain_Height_Field(const uint8_t* heights, uint32_t width, uint32_t height, uint32_t border,
                                          float cellSize, float heightScale)
    {}                                                                                                   // 120
    virtual void Set_Terrain_Lighting(const TerrainLightSet* lights) {}                                  // 121
    virtual void Set_Terrain_Texture(const TerrainTextureRecord* texture, bool set) {}                   // 122
    virtual void Set_Normal_Map(CoreTexture* texture, CoreTexture* normalMap) {}                         // 123
    virtual void Set_Terrain_Tessellation(bool on) {}                                                    // 124
    virtual float Get_Terrain_Displacement() { return 0.0f; }                                            // 125
    virtual void Set_Tessellation_Classes(const TessellationClassSet* classes, bool set) {}              // 126
    virtual void Upload_Tessellation_Mask(const uint8_t* mask, uint32_t width, uint32_t height) {}       // 127
    // Independent of slot 5: an implementation that does not override this answers false even
    // while Get_Device returns a device.
    virtual bool Has_Device() { return false; }                                                          // 128
    virtual void Set_Terrain_Lights(const TerrainLightRecord* lights, uint32_t count) {}                 // 129
    virtual void Enable_Terrain_Lights(bool on) {}                                                       // 130
    virtual void Set_Terrain_Light_Set(const TerrainLightSet* lights) {}                                 // 131
    // The default 0 tells the caller that no bones fit, so it should compare its bone count with
    // this answer before it uses slot 133, which reports nothing back.
    virtual uint32_t Get_Max_Skin_Bones() { return 0; }                                                  // 132
    virtual void Set_Skin_Bones(const float* matrices, uint32_t count) {}                                // 133
    virtual bool Can_Instance_Particles() { return false; }                                              // 134
    virtual void Begin_Instancing() {}                                                                   // 135
    virtual void End_Instancing() {}                                                                     // 136
    // Both parameters have the same type and no lengths, so swapped tables compile. The first must
    // hold 512 entries and the second 256; a swap would read past the end of the smaller one.
    virtual void Set_Particle_Tables(const ParticleTables* first, const ParticleTables* second) {}       // 137
    virtual void Draw_Particles(const float* positions, uint32_t count, const ParticleDrawData* data) {} // 138
    // The default's false means nothing was taken over, so a caller has to check the result before
    // it relies on slot 140 for drawing.
    virtual bool Upload_Particles(const ParticleDrawData* data, uint32_t count) { return false; }        // 139
    virtual void Draw_Particle_Range(uint32_t first, uint32_t count, const ParticleDrawData* data) {}    // 140
    virtual void Set_Particle_Tint(const float* tint) {}                                                 // 141
    virtual void Enable_Pass_Statistics(bool on) {}                                                      // 142
    // The default answer is itself a valid pass number, so a caller that later hands the answer
    // back to this slot passes a value in range.
    virtual uint32_t Set_Statistics_Pass(uint32_t pass) { return STATISTICS_OTHER; }                     // 143
    virtual void Get_Pass_Statistics_Text(char* text, uint32_t capacity) { Empty_Text(text, capacity); } // 144

protected:
    // Static because it touches no renderer state, and protected so that overrides of the text
    // queries can use it too.
    static void Empty_Text(char* text, uint32_t capacity)
    {
        // A capacity of 1 is enough, as only the terminator is written. With capacity 0 even that
        // byte would lie outside the buffer.
        if (text != nullptr && capacity != 0)
            text[0] = '\0';
    }
};
