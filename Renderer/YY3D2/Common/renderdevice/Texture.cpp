// Engine textures: the four ways of making one, loading through the loader hooks, binding with the
// companion normal map, the sampling tables and the mesh's texture definition chunk.
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/File.h"
#include "Renderer/YY3D2/Common/StateTranslation.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/FrameStatistics.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

// Textures made from a size, a device texture or a surface are ready at once, while a named one
// starts without a device texture and asks the loader through these hooks. Take_Device_Texture
// accepts a device texture and, when told to, marks the texture ready with the size and format of
// level 0. Apply repeats the request for a texture that is not ready, binds what there is and then
// sets the sampler states from the sampling tables. The hooks and those tables are shared by all
// textures, and a null hook is skipped.
TextureLoaderHooks loaderHooks;

// The two tests below are range checks, so they depend on the order of the engine's format
// numbers: a format placed between two of these ends is classed with them.
constexpr uint32_t FIRST_BUMP_FORMAT = YY3D_FORMAT_U8V8;
constexpr uint32_t LAST_BUMP_FORMAT = YY3D_FORMAT_X8L8V8U8;
constexpr uint32_t FIRST_COMPRESSED_FORMAT = YY3D_FORMAT_DXT1;
constexpr uint32_t LAST_COMPRESSED_FORMAT = YY3D_FORMAT_BC7;

bool Is_Compressed_Format(uint32_t format)
{
    return format >= FIRST_COMPRESSED_FORMAT && format <= LAST_COMPRESSED_FORMAT;
}
bool Is_Bump_Format(uint32_t format)
{
    return format >= FIRST_BUMP_FORMAT && format <= LAST_BUMP_FORMAT;
}

// The main thread's id is kept as a hash, so the current thread's id is hashed in the same way
// before the comparison.
bool On_Render_Thread()
{
    return RenderDevice::Get_Main_Thread_Id() == std::hash<std::thread::id>{}(std::this_thread::get_id());
}

// The device pool of a pool kind: managed and system memory as they are, everything else default.
uint32_t Device_Pool_Of(uint32_t kind)
{
    return kind == TextureBaseClass::POOL_MANAGED || kind == TextureBaseClass::POOL_SYSTEMMEM
               ? kind
               : TextureBaseClass::POOL_DEFAULT;
}

// A level of a device texture; false (the failure reported) when it cannot be described.
bool Describe_Level(CoreTexture* texture, uint32_t level, YY3DSurfaceDesc& desc)
{
    if (texture == nullptr)
        return false;
    const YY3DResult result = RenderDevice::Get_Level_Desc(texture, level, &desc);
    if (result == YY3D_OK)
        return true;
    RenderDevice::Report_Error(result);
    return false;
}

// ---- sampling tables ----

constexpr uint32_t SAMPLING_STAGES = RenderDevice::MAX_TEXTURE_STAGES;
constexpr int32_t SAMPLING_VALUES = 4; // none, fast, best, default
constexpr uint32_t FILTER_NONE = 0;
constexpr uint32_t FILTER_POINT = 1;
constexpr uint32_t FILTER_LINEAR = 2;
constexpr uint32_t FILTER_ANISOTROPIC = 3;

struct SamplingTables {
    uint32_t minification[SAMPLING_STAGES][SAMPLING_VALUES];
    uint32_t magnification[SAMPLING_STAGES][SAMPLING_VALUES];
    uint32_t mip[SAMPLING_STAGES][SAMPLING_VALUES];
};

// Mode 0 filters linearly within a level, mode 1 adds linear filtering between levels and mode 2
// adds anisotropy, each where the caps bit allows it. In mode 2 with bits 9, 10, 17 and 25 set but
// not 26, stage 0 gets anisotropic minification, linear magnification and linear mips, and stage 1
// gets linear for all three.
SamplingTables Build_Sampling_Tables(int32_t mode, uint32_t caps)
{
    const auto has = [caps](uint32_t bit) { return (caps & (1u << bit)) != 0; };
    uint32_t bestMin = has(9) ? FILTER_LINEAR : FILTER_POINT;
    if (mode == 2 && has(10))
        bestMin = FILTER_ANISOTROPIC;
    uint32_t bestMag = has(25) ? FILTER_LINEAR : FILTER_POINT;
    if (mode == 2 && has(26))
        bestMag = FILTER_ANISOTROPIC;
    const uint32_t bestMip = (mode == 1 || mode == 2) && has(17) ? FILTER_LINEAR : FILTER_POINT;
    // Only stage 0 filters anisotropically.
    const auto forStage = [](uint32_t best, uint32_t stage) {
        return stage > 0 && best == FILTER_ANISOTROPIC ? FILTER_LINEAR : best;
    };
    SamplingTables tables = {};
    for (uint32_t stage = 0; stage < SAMPLING_STAGES; ++stage) {
        const uint32_t min = forStage(bestMin, stage);
        const uint32_t mag = forStage(bestMag, stage);
        // The columns are the filter codes in the order none, fast, best, default, so the last two
        // always agree. Code 0 still samples by point within a level; in the mip row it switches
        // the levels off.
        const uint32_t minRow[SAMPLING_VALUES] = {FILTER_POINT, FILTER_LINEAR, min, min};
        const uint32_t magRow[SAMPLING_VALUES] = {FILTER_POINT, FILTER_LINEAR, mag, mag};
        const uint32_t mipRow[SAMPLING_VALUES] = {FILTER_NONE, FILTER_POINT, bestMip, bestMip};
        std::copy_n(minRow, SAMPLING_VALUES, tables.minification[stage]);
        std::copy_n(magRow, SAMPLING_VALUES, tables.magnification[stage]);
        std::copy_n(mipRow, SAMPLING_VALUES, tables.mip[stage]);
    }
    return tables;
}

// Before any device: filter level 0 on a device without linear or anisotropic filters.
SamplingTables samplingTables = Build_Sampling_Tables(0, 0);

} // namespace

// ---- sampling ----

void TextureClass::Init_Texture_Filter_Tables(int32_t mode)
{
    // Reads the device's caps, so it has to run again when the device or the mode changes. Sampler
    // filters already set keep their values until the next TextureFilterSettingsClass::Apply.
    samplingTables = Build_Sampling_Tables(mode, Device_Caps::Get_Filter_Caps());
    // A reported 0 becomes 1, and 32 becomes 16.
    const uint32_t anisotropy = std::clamp(Device_Caps::Get_Max_Anisotropy(), 1u, 16u);
    for (uint32_t stage = 0; stage < SAMPLING_STAGES; ++stage)
        RenderDevice::Set_Sampler_State(stage, YY3D_SAMP_MAXANISOTROPY, anisotropy);
}

void TextureFilterSettingsClass::Apply(uint32_t stage) const
{
    // The tables have one row for each stage, so a higher stage would read past them.
    if (stage >= SAMPLING_STAGES)
        return;
    const auto set = [stage](uint32_t state, const uint32_t(&row)[SAMPLING_VALUES], int32_t code) {
        // A code outside 0 to 3 leaves the stage's sampler state as the last texture set it;
        // address modes other than 0 and 1 do the same below.
        if (code >= 0 && code < SAMPLING_VALUES)
            RenderDevice::Set_Sampler_State(stage, state, row[code]);
    };
    set(YY3D_SAMP_MINFILTER, samplingTables.minification[stage], MinFilter);
    set(YY3D_SAMP_MAGFILTER, samplingTables.magnification[stage], MagFilter);
    set(YY3D_SAMP_MIPFILTER, samplingTables.mip[stage], MipFilter);
    constexpr uint32_t ADDRESS_WRAP = 1;
    constexpr uint32_t ADDRESS_CLAMP = 3;
    const auto address = [stage](uint32_t state, int32_t mode) {
        if (mode == 0 || mode == 1)
            RenderDevice::Set_Sampler_State(stage, state, mode == 0 ? ADDRESS_WRAP : ADDRESS_CLAMP);
    };
    address(YY3D_SAMP_ADDRESSU, UAddressMode);
    address(YY3D_SAMP_ADDRESSV, VAddressMode);
}

// ---- construction ----

TextureClass::TextureClass(uint32_t width, uint32_t height, uint32_t engineFormat, uint32_t mipLevels, uint32_t pool,
                           bool renderTarget, bool)
    : TextureBaseClass(width, height, int32_t(mipLevels), pool, false), format(engineFormat), filter(int32_t(mipLevels))
{
    pinned = true;
    // The image does not come from the loader, so the texture counts as loaded and Request_Load
    // returns at once.
    ready = true;
    compressible = Is_Compressed_Format(engineFormat);
    CoreTexture* made =
        RenderDevice::Create_Texture(width, height, engineFormat, mipLevels, Device_Pool_Of(pool), renderTarget);
    // This must come before the release below, or the new texture could lose its last reference
    // before this object holds one.
    Set_Device_Texture(made);
    // The texture keeps its own reference.
    if (made != nullptr)
        RenderDevice::Release_Texture(made);
    if (pool == POOL_DEFAULT) {
        // The tracker is given the same size, format, levels and target flag that made the
        // texture.
        hasTracker = true;
        RenderDevice::Add_Texture_Tracker(
            new DeviceTextureTrackerClass(this, width, height, engineFormat, mipLevels, renderTarget));
    }
    Stamp();
}

TextureClass::TextureClass(CoreTexture* deviceTexture)
    : TextureBaseClass(0, 0, int32_t(RenderDevice::Get_Level_Count(deviceTexture)), POOL_MANAGED, false),
      filter(int32_t(RenderDevice::Get_Level_Count(deviceTexture)))
{
    pinned = true;
    ready = true;
    // The caller's reference is left alone, so no release follows here, unlike in the constructors
    // that create the device texture themselves.
    Set_Device_Texture(deviceTexture);
    YY3DSurfaceDesc desc = {};
    if (Describe_Level(deviceTexture, 0, desc)) {
        width = desc.width;
        height = desc.height;
        format = Device_To_Engine_Format(desc.format);
    }
    compressible = Is_Compressed_Format(format);
}

TextureClass::TextureClass(SurfaceClass* surface, uint32_t mipLevels)
    : TextureBaseClass(0, 0, int32_t(mipLevels), POOL_MANAGED, false), filter(int32_t(mipLevels))
{
    pinned = true;
    ready = true;
    // Without a surface the texture is still ready, with a size of 0 x 0 and no device texture.
    if (surface == nullptr)
        return;
    SurfaceClass::SurfaceDescription description;
    surface->Get_Description(description);
    width = description.Width;
    height = description.Height;
    format = description.Format;
    compressible = Is_Compressed_Format(format);
    CoreTexture* made = RenderDevice::Create_Texture_From_Surface(surface->Peek_Surface(), mipLevels);
    Set_Device_Texture(made);
    if (made != nullptr)
        RenderDevice::Release_Texture(made);
}

TextureClass::TextureClass(const char* name, const char* fullPath, int32_t mipLevels, uint32_t engineFormat,
                           bool allowCompression, bool reducible)
    : TextureBaseClass(0, 0, mipLevels, POOL_MANAGED, reducible), format(engineFormat), filter(mipLevels)
{
    compressible = allowCompression;
    // A bump format stays when the device supports it, and then means no compression, a single
    // level and no mip filter. A compressed format, in the branch after it, overrides
    // allowCompression.
    if (Is_Bump_Format(format)) {
        if (RenderDevice::Is_Device_Ready() && Device_Caps::Is_Format_Supported(format)) {
            compressible = false;
            levelsWanted = 1;
            filter.MipFilter = 0;
        } else {
            // The file decides.
            format = 0;
        }
    } else if (Is_Compressed_Format(format)) {
        compressible = true;
    }
    // A plus sign anywhere in the name replaces the best filters with code 1: linear within a
    // level and the nearest level. A texture of one level keeps the mip code it has, so a bump
    // texture stays at 0.
    if (name != nullptr && std::strchr(name, '+') != nullptr) {
        plusNamed = true;
        filter.MinFilter = 1;
        filter.MagFilter = 1;
        if (levelsWanted != 1)
            filter.MipFilter = 1;
    }
    Set_Name(name);
    if (fullPath != nullptr)
        this->fullPath = fullPath;
    // Headless: the texture never loads.
    if (!YY3D::Is_Texturing_Enabled())
        ready = true;
    Stamp();
    // This stays last because the loader receives this object, whose name, path, format and filter
    // must be settled by then. A texture made on another thread asks for nothing here; its first
    // Apply or Request_Load does.
    if (On_Render_Thread() && !ready)
        Ask_Loader();
}

TextureClass::~TextureClass()
{
    // A pending task refers to this texture, so the loader has to forget it before the object
    // goes.
    if (pendingTask != nullptr && loaderHooks.forgetTask != nullptr)
        loaderHooks.forgetTask(this);
    // Gives back the reference that came with the companion from getTexture in Bind_Normal_Map.
    if (normalMap != nullptr)
        normalMap->Release_Ref();
}

// ---- loading ----

void TextureClass::Set_Loader_Hooks(const TextureLoaderHooks& hooks)
{
    loaderHooks = hooks;
}
const TextureLoaderHooks& TextureClass::Get_Loader_Hooks()
{
    return loaderHooks;
}

void TextureClass::Ask_Loader()
{
    // The foreground request is made when there is no device texture at all. It may finish the
    // load, so ready is tested again afterwards, and the background request follows only if it is
    // still false.
    if (Device_Texture() == nullptr && loaderHooks.requestForeground != nullptr)
        loaderHooks.requestForeground(this);
    if (!ready && loaderHooks.requestBackground != nullptr)
        loaderHooks.requestBackground(this);
    Stamp();
}

void TextureClass::Request_Load()
{
    if (ready)
        return;
    Ask_Loader();
}

void TextureClass::Take_Device_Texture(CoreTexture* texture, bool markReady, bool)
{
    Set_Device_Texture(texture);
    // Without markReady the image is swapped but size, format and ready stay, so a texture that
    // was not ready goes on asking the loader.
    if (!markReady)
        return;
    // Set before the description is read, so a texture whose level 0 cannot be described still
    // counts as ready and is not requested again.
    ready = true;
    YY3DSurfaceDesc desc = {};
    if (!Describe_Level(texture, 0, desc))
        return;
    format = Device_To_Engine_Format(desc.format);
    width = desc.width;
    height = desc.height;
}

// Adds up the levels that can be described and skips the others. A 256 x 256 DXT1 level counts 64
// x 64 blocks of 8 bytes, 32768 in all.
uint32_t TextureClass::Get_Texture_Memory_Usage() const
{
    CoreTexture* texture = Device_Texture();
    if (texture == nullptr)
        return 0;
    uint32_t bytes = 0;
    const uint32_t levels = RenderDevice::Get_Level_Count(texture);
    for (uint32_t level = 0; level < levels; ++level) {
        YY3DSurfaceDesc desc = {};
        if (!Describe_Level(texture, level, desc))
            continue;
        const uint32_t levelFormat = Device_To_Engine_Format(desc.format);
        if (Is_Compressed_Format(levelFormat)) {
            // Partial blocks round up, so even a 1 x 1 level takes a whole block.
            const uint32_t blockBytes = levelFormat == YY3D_FORMAT_DXT1 ? 8 : 16;
            bytes += ((desc.width + 3) / 4) * ((desc.height + 3) / 4) * blockBytes;
        } else {
            bytes += desc.width * desc.height * Get_Bytes_Per_Pixel(levelFormat);
        }
    }
    return bytes;
}

// ---- levels ----

CoreSurface* TextureClass::Get_Device_Surface_Level(uint32_t level)
{
    CoreTexture* texture = Peek_Device_Texture();
    if (texture == nullptr)
        return nullptr;
    // Stays null when the call fails. A surface that is returned carries a reference the caller
    // must release, as Get_Surface_Level does.
    CoreSurface* surface = nullptr;
    const YY3DResult result = RenderDevice::Get_Surface_Level(texture, level, &surface);
    if (result != YY3D_OK)
        RenderDevice::Report_Error(result);
    return surface;
}

SurfaceClass* TextureClass::Get_Surface_Level(uint32_t level)
{
    CoreSurface* surface = Get_Device_Surface_Level(level);
    if (surface == nullptr)
        return nullptr;
    // The wrapper takes its own reference, so the one from the level query is released after it.
    // The caller owns the wrapper and ends it with Release_Ref.
    auto* wrapped = new SurfaceClass(surface);
    RenderDevice::Release_Surface(surface);
    return wrapped;
}

void TextureClass::Get_Level_Description(SurfaceClass::SurfaceDescription& description, uint32_t level)
{
    SurfaceClass* surface = Get_Surface_Level(level);
    // The description is left as it was when there is no such level, so the caller should set it
    // beforehand.
    if (surface == nullptr)
        return;
    surface->Get_Description(description);
    surface->Release_Ref();
}

// ---- binding ----

void TextureClass::Apply(uint32_t stage)
{
    // The request does not hold up the draw: binding goes on with whatever device texture is there
    // after it.
    if (!ready)
        Request_Load();
    if (YY3D::Is_Texturing_Enabled()) {
        TextureBaseClass::Apply(stage);
        // One normal map goes with the base texture, so the other stages do not look for one.
        if (stage == 0)
            Bind_Normal_Map();
    } else {
        // With texturing off the use is still stamped and counted, but nothing is bound to the
        // stage.
        Stamp();
        FrameStatistics::Record_Set_Texture(this);
        Apply_Null(stage);
    }
    filter.Apply(stage);
}

void TextureClass::Bind_Normal_Map()
{
    // With the effect off nothing is looked up, so the single search below waits until the effect
    // is first on.
    if ((RenderDevice::Get_Effect_Settings().flags & NORMAL_MAP_EFFECT_BIT) == 0)
        return;
    if (!normalMapChecked) {
        // Set before the search, so a missing file is looked for once and not at each bind. A
        // companion that turns up later is not noticed by this texture.
        normalMapChecked = true;
        const size_t dot = name.rfind('.');
        const size_t baseLength = dot != std::string::npos ? dot : name.size();
        // brick.dds looks for brick_n.dds, while brick_n.dds is itself a normal map and looks for
        // nothing, which keeps brick_n_n.dds from being sought. A name without a dot is used
        // whole.
        const bool isNormalMap = baseLength >= 2 && name[baseLength - 2] == '_' &&
                                 (name[baseLength - 1] == 'n' || name[baseLength - 1] == 'N');
        const DeviceLayerHooks& hooks = RenderDevice::Get_Device_Layer_Hooks();
        if (baseLength >= 1 && !isNormalMap && TheFileFactory != nullptr && hooks.getTexture != nullptr) {
            const std::string companion = name.substr(0, baseLength) + "_n.dds";
            FileClass* file = TheFileFactory->Get_File(companion.c_str());
            if (file != nullptr) {
                if (file->Is_Available())
                    normalMap = hooks.getTexture(companion.c_str(), 0, 0, true, false, true);
                // The file was opened by name just to learn whether it exists, and goes back to
                // the factory in both cases.
                TheFileFactory->Return_File(file);
            }
        }
    }
    if (normalMap != nullptr && !normalMap->Is_Ready())
        normalMap->Request_Load();
    // The companion stays null until its device texture arrives, and the pair is passed on all the
    // same.
    CoreTexture* companion = normalMap != nullptr ? normalMap->Peek_Device_Texture() : nullptr;
    RenderDevice::Set_Normal_Map(Peek_Device_Texture(), companion);
}

// ---- the texture definition chunk ----

TextureClass* TextureClass::Load_Texture_Chunk(ChunkReaderClass& reader)
{
    if (!reader.Next_Chunk())
        return nullptr;
    if (reader.Chunk_Id() != CHUNK_TEXTURE) {
        // Each chunk that is entered must be left again, even one with the wrong id, or the reader
        // would stay inside it for the caller's next read.
        reader.Leave_Chunk();
        return nullptr;
    }
    char name[MAX_CHUNK_NAME + 1] = {};
    uint8_t info[12] = {};
    bool hasInfo = false;
    while (reader.Next_Chunk()) {
        if (reader.Chunk_Id() == CHUNK_TEXTURE_NAME) {
            // The buffer has one byte more than this limit for the terminator, so a longer name is
            // cut. A failed read counts as 0 bytes and leaves the name empty, which ends in a null
            // texture below.
            const int count = int(std::min<uint32_t>(reader.Chunk_Size(), MAX_CHUNK_NAME));
            const int read = std::max(reader.Read_Bytes(name, count), 0);
            name[std::min(read, MAX_CHUNK_NAME)] = '\0';
        } else if (reader.Chunk_Id() == CHUNK_TEXTURE_INFO) {
            // A short info chunk counts as none, and the texture is then asked for with the
            // default settings.
            hasInfo = reader.Read_Bytes(info, int(sizeof(info))) == int(sizeof(info));
        }
        reader.Leave_Chunk();
    }
    reader.Leave_Chunk();
    const DeviceLayerHooks& hooks = RenderDevice::Get_Device_Layer_Hooks();
    if (name[0] == '\0' || hooks.getTexture == nullptr)
        return nullptr;
    if (!hasInfo)
        return hooks.getTexture(name, 0, 0, true, false, true);

    // The first two bytes form a little-endian word: 0x85 0x01 gives 0x0185. The other ten are
    // read but not used.
    const uint32_t attributes = uint32_t(info[0]) | uint32_t(info[1]) << 8;
    uint32_t levels = 0;
    // This bit wins over the level count in the mask; a mask of 0 passes 0 levels on.
    if ((attributes & ATTRIBUTE_NO_LOD) != 0) {
        levels = 1;
    } else {
        switch (attributes & ATTRIBUTE_LEVELS_MASK) {
        case 0x40: levels = 2; break;
        case 0x80: levels = 3; break;
        case 0xC0: levels = 4; break;
        default: levels = 0; break;
        }
    }
    uint32_t format = 0;
    if ((attributes & ATTRIBUTE_BUMP) != 0 && RenderDevice::Is_Device_Ready() && Device_Caps::Supports_Bump_Mapping()) {
        levels = 1;
        // The first supported format in this order is taken. If there is none, format stays 0 but
        // the single level remains.
        for (uint32_t bump :
             {uint32_t(YY3D_FORMAT_U8V8), uint32_t(YY3D_FORMAT_X8L8V8U8), uint32_t(YY3D_FORMAT_L6V5U5)}) {
            if (Device_Caps::Is_Format_Supported(bump)) {
                format = bump;
                break;
            }
        }
    }
    TextureClass* texture = hooks.getTexture(name, levels, format, true, false, true);
    if (texture == nullptr)
        return nullptr;
    // The filter fields are changed on the finished texture, since getTexture takes no such
    // arguments. They reach the device with the next Apply.
    if ((attributes & ATTRIBUTE_NO_LOD) != 0)
        texture->filter.MipFilter = 0;
    texture->filter.UAddressMode = (attributes & ATTRIBUTE_CLAMP_U) != 0 ? 1 : 0;
    texture->filter.VAddressMode = (attributes & ATTRIBUTE_CLAMP_V) != 0 ? 1 : 0;
    return texture;
}
