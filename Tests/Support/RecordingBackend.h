/*
 * Implements the RenderBackend interface without a GPU: overrides that log go through Record,
 * which appends a slot number, up to six integers and sometimes a pointer to one ordered list.
 * Where that entry is too small for an argument, the override also copies the data into a typed
 * side list. Queries are answered from public fields a test sets beforehand, or with a fixed value
 * or refusal. Textures, buffers and declarations are heap objects whose addresses serve as
 * handles, held in maps that own them; textures stay until the backend is destroyed, while buffers
 * and declarations go at their release. Reference counts are plain tallies that free nothing.
 */
#pragma once
// RecordingBackend: a render core for device-layer tests and benchmarks. Every slot the device layer
// sends is recorded in order with its arguments; answers are settable (viewport, render scale,
// transforms read back, results of present, device test and creations). Buffers get real memory so
// locks can be written; declarations and buffers are opaque handles that the device layer never
// reads through.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/ShadowPass.h"
#include "Renderer/YY3D2/Common/TerrainRecords.h"

// One logged call. Arguments a slot does not pass stay 0, so a 0 may mean either a sent zero or an
// absent value. The pointer is kept as an identity to compare; what it points to may be gone by
// the time a test looks.
struct RecordedCall {
    uint32_t slot = 0;
    uint32_t args[6] = {};
    const void* pointer = nullptr;
};

// The slot numbers are literals in the overrides, and tests look calls up by the same numbers
// through Calls_Of and Count. Overrides that do not call Record, such as Get_Viewport, leave no
// trace in calls.
class RecordingBackend : public RenderBackend {
public:
    // ---- what was sent ----
    std::vector<RecordedCall> calls;
    // The description of the last Begin_Shadow_Map.
    ShadowLightDesc lastShadowLight = {};
    // Every Set_Transform in order: index and matrix.
    std::vector<std::pair<uint32_t, Matrix4x4>> transformsSent;
    // Replaced by each Create_Vertex_Declaration; the terminating element is not included.
    std::vector<YY3DVertexElement> lastDeclarationElements;
    std::vector<uint8_t> lastUserVertices;
    // Lock requests of buffers: offset, size, flags.
    struct LockCall {
        bool index;
        uint32_t offset;
        uint32_t size;
        uint32_t flags;
    };
    // Filled before the outcome of a lock is known, so refused locks are listed too. The size is
    // the one requested, so a whole-buffer lock shows 0.
    std::vector<LockCall> locks;
    // Buffer creations: size, usage, format, pool.
    struct BufferCreation {
        bool index;
        uint32_t size;
        uint32_t usage;
        uint32_t format;
        uint32_t pool;
    };
    // Includes creations that then failed, so its length can exceed the number of live buffers.
    // Clear_Calls leaves it alone.
    std::vector<BufferCreation> bufferCreations;
    // Starts at 1 when a texture is made, then follows Add_Ref_Texture and Release_Texture.
    // Reaching 0 does not remove the texture, so a test can still inspect it and the count
    // afterwards.
    std::map<const CoreTexture*, int> textureReferences;
    // Copies of what the terrain slots 118 and 126 carried (the class map's bytes beside each set).
    std::vector<TerrainDetailTable> detailGridsSent;
    // These are member-wise copies, so the heights pointer in them still refers to the sender's
    // memory. Read the heights from the entry with the same index in tessellationHeightsSent
    // instead.
    std::vector<TessellationClassSet> tessellationClassesSent;
    std::vector<std::vector<uint8_t>> tessellationHeightsSent;
    // Every Set_Normal_Map: the texture and its normal map.
    std::vector<std::pair<const CoreTexture*, const CoreTexture*>> normalMapsSent;

    // ---- answers ----
    YY3DViewport viewport = {};
    float renderScale[2] = {1.0f, 1.0f};
    YY3DResult presentResult = YY3D_OK;
    YY3DResult testDeviceResult = YY3D_OK;
    // The next this many buffer creations fail with out of video memory.
    int failingBufferCreations = 0;
    // Applies to each lock until a test changes it, unlike failingBufferCreations, which counts
    // down.
    YY3DResult lockResult = YY3D_OK;
    // Holds the last matrix sent for indices 0 to 256; Set_Transform and Get_Transform both check
    // against this size.
    Matrix4x4 transforms[257];
    bool shadowMapActive = false;
    // What Get_Device answers (never read through).
    GpuDevice* device = nullptr;
    // Whether image surfaces are made (opaque handles with a reference, never described or locked, so
    // a copy into one fails); by default their creation fails.
    bool makeImageSurfaces = false;
    bool initResult = true;
    bool presentationResult = true;
    bool createDeviceResult = true;
    YY3DDisplayModeDesc displayModeDesc = {};
    struct AdapterMode {
        uint32_t width;
        uint32_t height;
        uint32_t format;
    };
    struct Adapter {
        YY3DAdapterIdentifier identifier;
        std::vector<AdapterMode> modes;
    };
    std::vector<Adapter> adapters;
    // Results of the next texture creations (then success).
    std::deque<YY3DResult> textureCreationResults;
    // Counts start at 0 for the default targets and level surfaces, so a balanced get and release
    // brings them back to 0. An entry below 0 means more releases than references.
    std::map<const CoreSurface*, int> surfaceReferences;
    // Colour and depth of every Set_Render_Target_Surface.
    std::vector<std::pair<CoreSurface*, CoreSurface*>> targetsSent;
    // The default targets' handles (never read through).
    static CoreSurface* Default_Colour() { return reinterpret_cast<CoreSurface*>(uintptr_t(0xC0)); }
    static CoreSurface* Default_Depth() { return reinterpret_cast<CoreSurface*>(uintptr_t(0xD0)); }
    // Each texel takes one uint32_t whatever the format says, so the format is only reported back
    // and never shapes the storage.
    struct FakeTexture {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t format = 0;
        std::vector<std::vector<uint32_t>> levels;
    };
    // The key is the address of the FakeTexture it owns. Nothing erases entries, so a handle stays
    // valid and is not reused while the backend lives.
    std::map<const CoreTexture*, std::unique_ptr<FakeTexture>> textures;
    // Throws std::out_of_range for a handle that Create_Texture did not make.
    FakeTexture& Texture(const CoreTexture* texture) { return *textures.at(texture); }

    // Returns copies in sending order, so the result stays usable when further calls are recorded
    // or the log is cleared.
    std::vector<RecordedCall> Calls_Of(uint32_t slot) const
    {
        std::vector<RecordedCall> result;
        for (const RecordedCall& call : calls)
            if (call.slot == slot)
                result.push_back(call);
        return result;
    }
    size_t Count(uint32_t slot) const { return Calls_Of(slot).size(); }
    // Empties four logs only. Buffer creations, render targets, terrain and particle copies,
    // reference counts and the settable answers carry over, so a test that needs those fresh must
    // reset them itself or compare against an earlier value.
    void Clear_Calls()
    {
        calls.clear();
        transformsSent.clear();
        locks.clear();
        normalMapsSent.clear();
    }
    // The storage behind a buffer handle.
    std::vector<uint8_t>& Buffer_Bytes(CoreBuffer* buffer) { return *buffers.at(buffer); }
    // Drops with each release of a known handle, so comparing it before and after shows whether
    // buffers were left over.
    size_t Live_Buffers() const { return buffers.size(); }
    size_t Live_Declarations() const { return declarations.size(); }

    // ---- device set-up and presentation ----
    bool Init() override { return Record(1), initResult; }
    void Shutdown() override { Record(2); }
    void Set_Window_Handle(Os::Window* window) override { Record(3).pointer = window; }
    void* Get_Native_Output() override { return nullptr; }
    GpuDevice* Get_Device() override { return device; }
    uint32_t Get_Adapter_Count() override { return uint32_t(adapters.size()); }
    bool Get_Adapter_Identifier(uint32_t adapter, YY3DAdapterIdentifier* identifier) override
    {
        if (adapter >= adapters.size())
            return false;
        *identifier = adapters[adapter].identifier;
        return true;
    }
    // The format argument is ignored here and in Enum_Mode, so the count and the valid indices
    // agree: both cover an adapter's whole mode list. An unknown adapter has 0 modes.
    uint32_t Get_Mode_Count(uint32_t adapter, uint32_t) override
    {
        return adapter < adapters.size() ? uint32_t(adapters[adapter].modes.size()) : 0;
    }
    bool Enum_Mode(uint32_t adapter, uint32_t, uint32_t index, uint32_t* width, uint32_t* height,
                   uint32_t* format) override
    {
        if (adapter >= adapters.size() || index >= adapters[adapter].modes.size())
            return false;
        const AdapterMode& mode = adapters[adapter].modes[index];
        *width = mode.width;
        *height = mode.height;
        *format = mode.format;
        return true;
    }
    bool Get_Display_Mode(uint32_t, uint32_t*, uint32_t*, uint32_t*) override { return false; }
    bool Set_Presentation_Parameters(YY3DPresentParameters* parameters) override
    {
        Record(11, uint32_t(parameters->width), uint32_t(parameters->height), parameters->colourDepth,
               parameters->windowed ? 1u : 0u);
        return presentationResult;
    }
    // The comma operator logs the call first and then yields the answer, so a creation set to fail
    // is still recorded. The other one-line overrides of this form work the same way.
    bool Create_Device() override { return Record(12), createDeviceResult; }
    void Release_Device() override { Record(13); }
    YY3DResult Reset_Device() override { return Record(14), YY3D_OK; }
    YY3DResult Test_Device() override { return Record(15), testDeviceResult; }
    bool Check_Draw_State() override { return true; }
    void Begin_Scene() override { Record(17); }
    void End_Scene() override { Record(18); }
    YY3DResult Present() override { return Record(19), presentResult; }
    // The depth value is left out of the entry because the argument slots hold only integers; the
    // two flags are stored as 0 or 1.
    void Clear(bool clearColour, bool clearDepth, uint32_t colour, float, uint32_t stencil) override
    {
        Record(20, clearColour, clearDepth, colour, stencil);
    }
    // A null viewport is still logged but keeps the previous one. The four viewport values are not
    // in the log entry; read them from the viewport field.
    void Set_Viewport(const YY3DViewport* newViewport) override
    {
        Record(21);
        if (newViewport != nullptr)
            viewport = *newViewport;
    }
    void Get_Viewport(YY3DViewport* out) override
    {
        if (out != nullptr)
            *out = viewport;
    }
    void Set_Gamma(float, float, float, float, bool) override {}
    void Set_Swap_Interval(uint32_t interval) override { Record(24, interval); }
    uint32_t Get_Swap_Interval() override { return 0; }
    void Set_Resolution(int32_t width, int32_t height) override { Record(26, uint32_t(width), uint32_t(height)); }
    void Get_Display_Mode_Desc(YY3DDisplayModeDesc* desc) override { *desc = displayModeDesc; }
    uint32_t Get_Shader_Level() override { return 0; }
    bool Has_Stencil_Buffer() override { return true; }
    YY3DResult Create_Additional_Swap_Chain(YY3DPresentParameters*, void**) override { return YY3D_ERR_INVALIDCALL; }
    bool Save_Screenshot(const char*) override { return false; }
    void Request_Screenshot(const char*) override {}

    // ---- fixed-function state ----
    void Set_Render_State(uint32_t state, uint32_t value) override { Record(33, state, value); }
    // Answers 0 for each state, whatever was set before. To check a state, look at the calls of
    // slot 33.
    void Get_Render_State(uint32_t, uint32_t* value) override
    {
        if (value != nullptr)
            *value = 0;
    }
    void Set_Texture_Stage_State(uint32_t stage, uint32_t state, uint32_t value) override
    {
        Record(35, stage, state, value);
    }
    void Set_Sampler_State(uint32_t stage, uint32_t state, uint32_t value) override { Record(36, stage, state, value); }
    void Set_Texture(uint32_t stage, CoreTexture* texture) override { Record(37, stage).pointer = texture; }
    void Set_Material(const YY3DMaterial*) override { Record(38); }
    void Set_Light(uint32_t index, const YY3DLight* light) override
    {
        Record(39, index, light != nullptr).pointer = light;
        // Copies the light, since the logged pointer may not outlive the call. Only the low two
        // bits of the index choose the entry, so light 5 lands in lights[1] and replaces light 1;
        // the log keeps the full index.
        if (light != nullptr)
            lights[index & 3] = *light;
    }
    void Set_Clip_Plane(uint32_t, const float*) override {}
    void Set_Transform(uint32_t index, const Matrix4x4& matrix) override
    {
        Record(41, index);
        transformsSent.emplace_back(index, matrix);
        // An index of 257 or more is still logged and added to transformsSent, but not stored, so
        // reading it back gives a default-constructed matrix.
        if (index < 257)
            transforms[index] = matrix;
    }
    void Get_Transform(uint32_t index, Matrix4x4& matrix) override
    {
        matrix = index < 257 ? transforms[index] : Matrix4x4();
    }
    void Set_Vertex_Buffer(uint32_t stream, CoreBuffer* buffer, uint32_t offset, uint32_t stride) override
    {
        Record(44, stream, offset, stride).pointer = buffer;
    }
    void Set_Index_Buffer(CoreBuffer* buffer) override { Record(45).pointer = buffer; }
    void Draw_Indexed_Primitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                uint32_t startIndex, uint32_t primitiveCount) override
    {
        // Uses all six argument slots. A negative base vertex is stored as its unsigned pattern,
        // so -1 reads as 4294967295 and must be cast back to int32_t before comparing.
        Record(46, type, static_cast<uint32_t>(baseVertex), minIndex, vertexCount, startIndex, primitiveCount);
    }
    void Draw_Primitive_User(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) override
    {
        // Only the address of the vertices is kept, so a test must not read through it once the
        // caller's array is gone.
        Record(47, type, primitiveCount, stride).pointer = vertices;
    }
    YY3DResult Set_Vertex_Shader(CoreVertexShader* shader) override { return Record(48).pointer = shader, YY3D_OK; }
    YY3DResult Set_Pixel_Shader(CorePixelShader* shader) override { return Record(49).pointer = shader, YY3D_OK; }
    // The constant values are not kept, only the first register and the count; the same holds for
    // pixel shader constants.
    void Set_Vertex_Shader_Constant(uint32_t first, const float*, uint32_t count) override { Record(50, first, count); }
    void Set_Pixel_Shader_Constant(uint32_t first, const float*, uint32_t count) override { Record(51, first, count); }

    // ---- user shaders and vertex declarations ----
    // Fails unless a test gives the handle to hand out (the shader is never run).
    CoreVertexShader* vertexShaderToMake = nullptr;
    // Not logged, and hands out the same handle on each call. On failure the caller's output
    // pointer is left untouched.
    YY3DResult Create_Vertex_Shader(const char*, uint32_t, const char*, CoreVertexShader** shader) override
    {
        if (vertexShaderToMake == nullptr)
            return YY3D_ERR_INVALIDCALL;
        *shader = vertexShaderToMake;
        return YY3D_OK;
    }
    YY3DResult Create_Pixel_Shader(const char*, uint32_t, const char*, CorePixelShader**) override
    {
        return YY3D_ERR_INVALIDCALL;
    }
    YY3DResult Create_Vertex_Declaration(const YY3DVertexElement* elements,
                                         CoreVertexDeclaration** declaration) override
    {
        Record(54);
        lastDeclarationElements.clear();
        // The list must end with an element of type YY3D_DECLTYPE_UNUSED; nothing else stops this
        // loop.
        for (const YY3DVertexElement* element = elements; element->type != YY3D_DECLTYPE_UNUSED; ++element)
            lastDeclarationElements.push_back(*element);
        // The allocation exists for its address, which differs from that of each other live
        // declaration. The number inside is not read.
        auto handle = std::make_unique<uint64_t>(declarations.size());
        *declaration = reinterpret_cast<CoreVertexDeclaration*>(handle.get());
        // Moving the unique_ptr does not move the object, so the handle written just before stays
        // the address the map owns.
        declarations.emplace(*declaration, std::move(handle));
        return YY3D_OK;
    }
    void Set_Vertex_Declaration(CoreVertexDeclaration* declaration) override { Record(55).pointer = declaration; }

    // ---- resources and locks ----
    YY3DResult Create_Texture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                              uint32_t pool, CoreTexture** texture) override
    {
        // Logged before the level count is worked out, so a request for a full chain shows 0
        // levels here.
        Record(56, width, height, levels, usage, format, pool);
        *texture = nullptr;
        // Each creation takes one result from the front, and a YY3D_OK entry lets that creation go
        // ahead. Queueing YY3D_OK and then an error therefore makes the second texture fail. A
        // failed creation leaves the output null and adds no texture.
        if (!textureCreationResults.empty()) {
            const YY3DResult result = textureCreationResults.front();
            textureCreationResults.pop_front();
            if (result != YY3D_OK)
                return result;
        }
        auto made = std::make_unique<FakeTexture>();
        made->width = width;
        made->height = height;
        made->format = format;
        // Zero levels asks for the full chain, halving the larger side down to 1. An 8 x 2 texture
        // passes through 8, 4, 2 and 1, giving 4 levels.
        if (levels == 0)
            for (uint32_t size = std::max(width, height); size > 0; size /= 2)
                ++levels;
        // Each side is kept at 1 or more, since the shorter one shifts to 0 first: level 2 of 8 x
        // 2 is 2 x 1, so 2 texels. Texels start as 0.
        for (uint32_t level = 0; level < levels; ++level)
            made->levels.emplace_back(size_t(std::max(width >> level, 1u)) * std::max(height >> level, 1u), 0u);
        *texture = reinterpret_cast<CoreTexture*>(made.get());
        textureReferences[*texture] = 1;
        textures[*texture] = std::move(made);
        return YY3D_OK;
    }
    YY3DResult Create_Vertex_Buffer(uint32_t size, uint32_t usage, uint32_t format, uint32_t pool,
                                    CoreBuffer** buffer) override
    {
        Record(57, size, usage, format, pool);
        // Noted before New_Buffer decides, so failed attempts count as creations too.
        bufferCreations.push_back({false, size, usage, format, pool});
        return New_Buffer(size, buffer);
    }
    YY3DResult Create_Index_Buffer(uint32_t size, uint32_t usage, uint32_t format, uint32_t pool,
                                   CoreBuffer** buffer) override
    {
        Record(58, size, usage, format, pool);
        bufferCreations.push_back({true, size, usage, format, pool});
        return New_Buffer(size, buffer);
    }
    CoreSurface* Create_Image_Surface(uint32_t, uint32_t, uint32_t) override
    {
        if (!makeImageSurfaces)
            return nullptr;
        // The counter is raised first, so the handles run 0x1010, 0x1020 and so on, each distinct.
        // No memory lies behind them.
        CoreSurface* surface = reinterpret_cast<CoreSurface*>(uintptr_t(0x1000) + 16 * ++imageSurfaceCount);
        ++surfaceReferences[surface];
        return surface;
    }
    // A level's surface is a handle derived from the texture's (never read through), with a reference.
    YY3DResult Get_Surface_Level(CoreTexture* texture, uint32_t level, CoreSurface** surface) override
    {
        if (textures.count(texture) == 0)
            return YY3D_ERR_INVALIDCALL;
        *surface = Level_Surface(texture, level);
        ++surfaceReferences[*surface];
        return YY3D_OK;
    }
    // Asking twice for the same level gives the same handle, so its references add up under one
    // key. The added 1 keeps level 0 from having the same address as the texture itself.
    static CoreSurface* Level_Surface(const CoreTexture* texture, uint32_t level)
    {
        return reinterpret_cast<CoreSurface*>(reinterpret_cast<uintptr_t>(texture) + 1 + level);
    }
    void Mark_Section(uint32_t section, bool end) override { Record(115, section, end ? 1u : 0u); }
    // Made textures are described (device format, size of the level); other handles are refused.
    YY3DResult Get_Level_Desc(CoreTexture* texture, uint32_t level, YY3DSurfaceDesc* desc) override
    {
        const auto found = textures.find(texture);
        // The existence check must come first, because the second condition reads through the
        // iterator.
        if (found == textures.end() || level >= found->second->levels.size())
            return YY3D_ERR_INVALIDCALL;
        *desc = {};
        desc->format = found->second->format;
        desc->width = std::max(found->second->width >> level, 1u);
        desc->height = std::max(found->second->height >> level, 1u);
        return YY3D_OK;
    }
    YY3DResult Get_Surface_Desc(CoreSurface*, YY3DSurfaceDesc*) override { return YY3D_ERR_INVALIDCALL; }
    // Testing with count first keeps operator[] from inserting an empty entry for an unknown
    // handle.
    uint32_t Get_Level_Count(CoreTexture* texture) override
    {
        return textures.count(texture) != 0 ? uint32_t(textures[texture]->levels.size()) : 0;
    }
    uint32_t Reserved_65() override { return 0; }
    uint32_t Reserved_66() override { return 0; }
    void Set_Texture_LOD(CoreTexture*, uint32_t) override {}
    YY3DResult Lock_Surface(CoreSurface*, YY3DLockedRect*, const RECT*, uint32_t) override
    {
        return YY3D_ERR_INVALIDCALL;
    }
    YY3DResult Unlock_Surface(CoreSurface*) override { return YY3D_ERR_INVALIDCALL; }
    // Gives access to the whole level; the rectangle and flags are ignored and nothing is logged.
    YY3DResult Lock_Texture_Level(CoreTexture* texture, uint32_t level, YY3DLockedRect* locked, const RECT*,
                                  uint32_t) override
    {
        if (textures.count(texture) == 0 || level >= textures[texture]->levels.size())
            return YY3D_ERR_INVALIDCALL;
        // The pitch is in bytes and follows the four-byte texel storage, not the format: level 1
        // of a texture 8 wide has 4 texels per row, so a pitch of 16.
        locked->pitch = int32_t(std::max(textures[texture]->width >> level, 1u) * 4);
        locked->bits = textures[texture]->levels[level].data();
        return YY3D_OK;
    }
    YY3DResult Unlock_Texture_Level(CoreTexture* texture, uint32_t) override
    {
        return textures.count(texture) != 0 ? YY3D_OK : YY3D_ERR_INVALIDCALL;
    }
    YY3DResult Lock_Vertex_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                  uint32_t flags) override
    {
        return Lock(false, buffer, offset, size, data, flags);
    }
    // Only logs. Locks and unlocks are not paired up here, so a test that cares compares the
    // counts of slots 72 and 73, or 74 and 75 for index buffers.
    YY3DResult Unlock_Vertex_Buffer(CoreBuffer*) override { return Record(73), YY3D_OK; }
    YY3DResult Lock_Index_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                 uint32_t flags) override
    {
        return Lock(true, buffer, offset, size, data, flags);
    }
    YY3DResult Unlock_Index_Buffer(CoreBuffer*) override { return Record(75), YY3D_OK; }
    void Add_Ref_Surface(CoreSurface* surface) override
    {
        Record(76).pointer = surface;
        ++surfaceReferences[surface];
    }
    void Add_Ref_Texture(CoreTexture* texture) override
    {
        Record(77).pointer = texture;
        ++textureReferences[texture];
    }
    // The storage is freed at once, with no reference count, so pointers from earlier locks become
    // invalid. The comma makes the call logged before the erase, and an unknown handle erases
    // nothing.
    void Release_Index_Buffer(CoreBuffer* buffer) override { Record(78).pointer = buffer, buffers.erase(buffer); }
    void Release_Vertex_Buffer(CoreBuffer* buffer) override { Record(79).pointer = buffer, buffers.erase(buffer); }
    void Release_Vertex_Declaration(CoreVertexDeclaration* declaration) override
    {
        Record(80).pointer = declaration;
        declarations.erase(declaration);
    }
    void Release_Pixel_Shader(CorePixelShader*) override {}
    void Release_Vertex_Shader(CoreVertexShader*) override {}
    void Release_Surface(CoreSurface* surface) override
    {
        Record(83).pointer = surface;
        --surfaceReferences[surface];
    }
    void Release_Texture(CoreTexture* texture) override
    {
        Record(84).pointer = texture;
        --textureReferences[texture];
    }
    void Copy_Rects(CoreSurface*, const RECT*, uint32_t, CoreSurface*, const YY3DPoint*) override {}
    void Update_Texture(CoreTexture*, CoreTexture*) override {}
    bool Copy_Scene_To_Texture(CoreTexture*) override { return false; }

    // ---- render targets and the mouse cursor ----
    YY3DResult Get_Render_Target(CoreSurface** surface) override
    {
        *surface = Default_Colour();
        // The getter hands out a reference, as Direct3D getters do, so the caller has to balance
        // it with Release_Surface. The get itself is not logged, while the release is.
        ++surfaceReferences[*surface];
        return YY3D_OK;
    }
    YY3DResult Get_Depth_Stencil_Surface(CoreSurface** surface) override
    {
        *surface = Default_Depth();
        ++surfaceReferences[*surface];
        return YY3D_OK;
    }
    YY3DResult Set_Render_Target_Surface(CoreSurface* surface, CoreSurface* depth) override
    {
        RecordedCall& call = Record(90);
        call.pointer = surface;
        // A log entry has room for one pointer, which holds the colour surface, so the depth
        // surface is found only here. Setting targets does not change reference counts.
        targetsSent.emplace_back(surface, depth);
        return YY3D_OK;
    }
    YY3DResult Set_Render_Target(CoreSurface*) override { return YY3D_ERR_INVALIDCALL; }
    void Set_Render_Target_Swap_Chain(void*) override {}
    void Evict_Resources() override { Record(93); }
    CoreSurface* Get_Current_Target() override { return nullptr; }
    CoreSurface* Get_Front_Buffer() override { return nullptr; }
    YY3DResult Read_Back_Buffer(uint32_t, CoreSurface**) override { return YY3D_ERR_INVALIDCALL; }
    uint64_t Get_Available_Texture_Memory() override { return 0; }
    bool Show_Cursor(bool) override { return false; }
    YY3DResult Set_Cursor_Image(uint32_t, uint32_t, CoreSurface*) override { return YY3D_ERR_INVALIDCALL; }
    void Set_Cursor_Position(int32_t, int32_t, uint32_t) override {}
    void Fill_Caps() override { Record(101); }
    void Set_Normal_Map(CoreTexture* texture, CoreTexture* normalMap) override
    {
        Record(123);
        // The log entry for slot 123 carries no arguments, so this list is the only place that
        // shows which textures were sent.
        normalMapsSent.emplace_back(texture, normalMap);
    }

    // ---- effect passes the device layer reaches ----
    void Set_Soft_Draw(bool on) override { Record(102, on); }
    void Get_Render_Scale(float* x, float* y) override
    {
        if (x != nullptr)
            *x = renderScale[0];
        if (y != nullptr)
            *y = renderScale[1];
    }
    void Set_Terrain_Detail_Grid(const TerrainDetailTable* table) override
    {
        Record(118).pointer = table;
        // A null table is logged but adds no copy, so entries here need not line up one to one
        // with the calls of slot 118.
        if (table != nullptr)
            detailGridsSent.push_back(*table);
    }
    void Set_Terrain_Texture(const TerrainTextureRecord* texture, bool set) override
    {
        Record(122, set).pointer = texture;
    }
    void Set_Tessellation_Classes(const TessellationClassSet* classes, bool set) override
    {
        Record(126, set).pointer = classes;
        // Switching the classes off is logged only; the copies then still show the last sets sent.
        if (classes == nullptr || !set)
            return;
        tessellationClassesSent.push_back(*classes);
        // Four bytes per cell, so a 3 x 2 map copies 24. Negative sizes are raised to 0 before the
        // conversion, as they would otherwise turn into huge unsigned counts.
        const size_t bytes = classes->heights != nullptr
                                 ? size_t(std::max(classes->width, 0)) * size_t(std::max(classes->height, 0)) * 4
                                 : 0;
        // Added even when there are no heights, as an empty vector, so that both lists keep
        // matching indices.
        tessellationHeightsSent.emplace_back(classes->heights, classes->heights + bytes);
    }
    void Set_Terrain_Tessellation(bool on) override { Record(124, on); }
    // The terrain's switches and lights: slots 119 (on), 120 (width, height, border), 121, 127
    // (width, height), 129 (count), 130 (on) and 131 (1 with a set, 0 for none), with copies of what
    // the lights and masks carried.
    void Set_Terrain_Pass(bool on) override { Record(119, on); }
    // Only the three sizes are kept; the height bytes and the two scale-free float arguments are
    // dropped.
    void Set_Terrain_Height_Field(const uint8_t*, uint32_t width, uint32_t height, uint32_t border, float,
                                  float) override
    {
        Record(120, width, height, border);
    }
    void Set_Terrain_Lighting(const TerrainLightSet* lights) override
    {
        Record(121).pointer = lights;
        if (lights != nullptr)
            terrainLightingSent.push_back(*lights);
    }
    // Copies one byte per cell, so the mask must hold width times height bytes. Widening to size_t
    // first keeps the product from wrapping at 32 bits.
    void Upload_Tessellation_Mask(const uint8_t* mask, uint32_t width, uint32_t height) override
    {
        Record(127, width, height);
        masksUploaded.emplace_back(mask, mask + size_t(width) * height);
    }
    bool Has_Device() override { return hasDevice; }
    // Each call adds one list, even an empty one, so entry n belongs to the nth call of slot 129
    // as long as the log was not cleared.
    void Set_Terrain_Lights(const TerrainLightRecord* lights, uint32_t count) override
    {
        Record(129, count);
        terrainLightsSent.emplace_back(lights, lights + count);
    }
    void Enable_Terrain_Lights(bool on) override { Record(130, on); }
    // Unlike Set_Terrain_Lighting, no copy is made; only the pointer and whether there was one are
    // kept.
    void Set_Terrain_Light_Set(const TerrainLightSet* lights) override
    {
        Record(131, lights != nullptr).pointer = lights;
    }
    // Independent of Create_Device and Release_Device: a test sets it directly to choose what
    // Has_Device answers.
    bool hasDevice = false;
    std::vector<TerrainLightSet> terrainLightingSent;
    std::vector<std::vector<TerrainLightRecord>> terrainLightsSent;
    std::vector<std::vector<uint8_t>> masksUploaded;
    float Get_Terrain_Displacement() override { return Record(125), 2.5f; }
    void Begin_Shadow_Map(const ShadowLightDesc* light) override
    {
        // A null light is logged as well, but lastShadowLight then keeps the description from an
        // earlier call.
        Record(113);
        if (light != nullptr)
            lastShadowLight = *light;
    }
    void End_Terrain_Shadow_Casters() override { Record(114); }
    bool Is_Shadow_Map_Active() override { return shadowMapActive; }
    void Set_Shadow_Caster_Only(bool on) override { Record(117, on); }
    // Particle draws: the tables and the records and parameters of the last draw are kept; the
    // instanced path is offered once the tables arrived when particleInstancing is set.
    bool Can_Instance_Particles() override { return particleInstancing && particleTablesSet; }
    void Set_Particle_Tables(const ParticleTables* first, const ParticleTables* second) override
    {
        Record(137);
        // Both tables are needed. Sending a null one withdraws the instanced path again, although
        // the copies from an earlier call stay.
        particleTablesSet = first != nullptr && second != nullptr;
        if (particleTablesSet) {
            // The caller must supply 512 entries in the first table and 256 in the second, as
            // these counts are read without being passed in.
            particleTableA.assign(first, first + 512);
            particleTableB.assign(second, second + 256);
        }
    }
    void Draw_Particles(const float* records, uint32_t count, const ParticleDrawData* data) override
    {
        Record(138, count);
        // Viewed as bytes so that the end pointer can be counted in bytes: a record takes 24, or
        // six floats, so 3 records copy 72 bytes.
        const auto* bytes = reinterpret_cast<const uint8_t*>(records);
        lastParticleRecords.assign(bytes, bytes + size_t(count) * 24);
        if (data != nullptr)
            lastParticleData = *data;
    }
    // Does not touch lastParticleRecords or lastParticleData, which still describe the last
    // Draw_Particles.
    void Draw_Particle_Range(uint32_t first, uint32_t count, const ParticleDrawData*) override
    {
        Record(140, first, count);
    }
    void Begin_Instancing() override { Record(135); }
    void End_Instancing() override { Record(136); }
    uint32_t Get_Max_Skin_Bones() override { return maxSkinBones; }
    // The count, and the first palette's matrices kept in skinPalette.
    void Set_Skin_Bones(const float* matrices, uint32_t count) override
    {
        Record(133, count);
        // Twelve floats per bone, so 2 bones copy 24. Each call replaces the contents, so after
        // several calls this holds the most recent palette.
        skinPalette.assign(matrices, matrices + size_t(count) * 12);
    }

    bool particleInstancing = false;
    bool particleTablesSet = false;
    std::vector<ParticleTables> particleTableA;
    std::vector<ParticleTables> particleTableB;
    std::vector<uint8_t> lastParticleRecords;
    ParticleDrawData lastParticleData = {};

    YY3DLight lights[4] = {};
    // The bone palette size answered; the last palette sent (3 x 4 floats per bone).
    uint32_t maxSkinBones = 0;
    std::vector<float> skinPalette;


protected:
    // Appends an entry and returns a reference so that the caller can add the pointer in the same
    // statement. Use the reference before the next call is recorded, as the growing vector may
    // move its entries.
    RecordedCall& Record(uint32_t slot, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0, uint32_t e = 0,
                         uint32_t f = 0)
    {
        RecordedCall& call = calls.emplace_back();
        call.slot = slot;
        call.args[0] = a;
        call.args[1] = b;
        call.args[2] = c;
        call.args[3] = d;
        call.args[4] = e;
        call.args[5] = f;
        return call;
    }

private:
    uintptr_t imageSurfaceCount = 0;

    // Shared by vertex and index buffers, so one failure budget covers both: with
    // failingBufferCreations at 2, the next two creations of either kind fail and the third
    // succeeds. The output is nulled first, so a failed creation never leaves a stale handle.
    YY3DResult New_Buffer(uint32_t size, CoreBuffer** buffer)
    {
        *buffer = nullptr;
        if (failingBufferCreations > 0) {
            --failingBufferCreations;
            return YY3D_ERR_OUTOFVIDEOMEMORY;
        }
        // The bytes start as 0. The handle is the address of the vector object, not of its data,
        // and the move into the map does not change it.
        auto bytes = std::make_unique<std::vector<uint8_t>>(size);
        *buffer = reinterpret_cast<CoreBuffer*>(bytes.get());
        buffers.emplace(*buffer, std::move(bytes));
        return YY3D_OK;
    }

    // Common path of both buffer kinds, logged as slot 74 for index and 72 for vertex buffers. The
    // request is recorded and the output nulled before any result is chosen, so tests see refused
    // locks too.
    YY3DResult Lock(bool index, CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data, uint32_t flags)
    {
        Record(index ? 74 : 72, offset, size, flags);
        locks.push_back({index, offset, size, flags});
        *data = nullptr;
        // A forced error returns before the handle is looked up, so even an unknown handle gets
        // that answer.
        if (lockResult != YY3D_OK)
            return lockResult;
        // Throws std::out_of_range for a released or unknown handle, which ends a test loudly
        // instead of returning an error code.
        std::vector<uint8_t>& bytes = *buffers.at(buffer);
        // Size 0 means everything from the offset to the end: in a 100-byte buffer at offset 40
        // this becomes 60. The log entry above keeps the 0.
        if (size == 0)
            size = static_cast<uint32_t>(bytes.size()) - offset;
        if (offset + size > bytes.size())
            return YY3D_ERR_INVALIDCALL;
        *data = bytes.data() + offset;
        return YY3D_OK;
    }

    // Owns the storage behind the buffer handles. The extra heap allocation per vector gives an
    // address that stays fixed while the entry exists.
    std::map<const CoreBuffer*, std::unique_ptr<std::vector<uint8_t>>> buffers;
    std::map<const CoreVertexDeclaration*, std::unique_ptr<uint64_t>> declarations;
};
