// Device layer surfaces: the resource calls forwarded to the render core, converting surface copies
// and mip levels rebuilt through the texture conversion library, textures made from surfaces, and
// surfaces loaded by name with the missing-texture image as the last resort.
#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "BaseLib/File.h"
#include "Platform/TexConv/TexConv.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"

namespace {

// An engine format number, not a device one: it has to pass through Engine_To_Device_Format before
// it reaches the render core, as Create_Missing_Surface does.
constexpr uint32_t ENGINE_FORMAT_A8R8G8B8 = 2;
constexpr uint32_t POOL_DEFAULT = 0;
constexpr uint32_t POOL_MANAGED = 1;
constexpr uint32_t USAGE_RENDER_TARGET = 1;

// Lives at file scope, so one loader serves every RenderDevice. While it is null, Load_Surface can
// return only the missing-texture image or null.
RenderDevice::SurfaceFileLoader surfaceFileLoader = nullptr;

// Whether the render core has made its device (the calls that need one answer invalid call before).
bool Device_Made(RenderBackend* backend)
{
    // Having a backend is not enough: it can exist before its device does, so the calls that
    // create or read device objects test both.
    return backend != nullptr && backend->Get_Device() != nullptr;
}

bool File_Exists(const char* name)
{
    AutoFileClass file(name);
    return file->Is_Available();
}

// The rectangle (null: the whole surface) cut to the surface; a negative left or top becomes 0.
RECT Clip_Rect(const RECT* rect, uint32_t width, uint32_t height)
{
    RECT clipped = rect != nullptr ? *rect : RECT{0, 0, LONG(width), LONG(height)};
    // Each edge is clamped on its own, so a rectangle wholly outside the surface comes back empty
    // or inverted, not as an error, and the caller has to test for that. On a surface 64 wide,
    // left -8 and right 100 become 0 and 64, while left 70 and right 80 become 70 and 64.
    clipped.left = std::max<LONG>(clipped.left, 0);
    clipped.top = std::max<LONG>(clipped.top, 0);
    clipped.right = std::min<LONG>(clipped.right, LONG(width));
    clipped.bottom = std::min<LONG>(clipped.bottom, LONG(height));
    return clipped;
}

// The conversion library's filter flags of a filter kind: 2 box, 3 triangle, any other point.
uint32_t Filter_Flags(uint32_t kind)
{
    const uint32_t mode = kind == 2   ? TexConv::FILTER_BOX
                          : kind == 3 ? TexConv::FILTER_TRIANGLE
                                      : TexConv::FILTER_POINT;
    // The extra flag keeps the library on its own filter code instead of the one that goes through
    // WIC.
    return mode | TexConv::FILTER_FORCE_NON_WIC;
}

} // namespace

// ---- resource calls ----

YY3DResult RenderDevice::Create_Render_Target(uint32_t width, uint32_t height, uint32_t deviceFormat,
                                              CoreTexture** texture)
{
    if (texture == nullptr)
        return E_INVALIDARG;
    *texture = nullptr;
    // The out pointer is already null here, so a caller that only looks at the texture sees the
    // failure too.
    if (!Device_Made(backend))
        return YY3D_ERR_INVALIDCALL;
    // Made with a single level, so Convert_Texture_Format has nothing to rebuild on it and returns
    // at once.
    return backend->Create_Texture(width, height, 1, USAGE_RENDER_TARGET, deviceFormat, POOL_DEFAULT, texture);
}

YY3DResult RenderDevice::Create_Image_Surface(uint32_t width, uint32_t height, uint32_t deviceFormat,
                                              CoreSurface** surface)
{
    if (surface == nullptr)
        return E_INVALIDARG;
    *surface = nullptr;
    if (!Device_Made(backend))
        return YY3D_ERR_INVALIDCALL;
    *surface = backend->Create_Image_Surface(width, height, deviceFormat);
    // The render core answers this call with a pointer alone, so a null is turned into a general
    // failure code here.
    return *surface != nullptr ? YY3D_OK : E_FAIL;
}

CoreSurface* RenderDevice::Create_Image_Surface_Engine(uint32_t width, uint32_t height, uint32_t engineFormat)
{
    CoreSurface* surface = nullptr;
    // The result code is dropped: Create_Image_Surface leaves the pointer null on failure, and
    // that null is all the caller learns.
    Create_Image_Surface(width, height, Engine_To_Device_Format(engineFormat), &surface);
    return surface;
}

CoreTexture* RenderDevice::Create_Texture_Variant(CoreTexture* texture, uint32_t key)
{
    if (texture == nullptr || backend == nullptr)
        return nullptr;
    return backend->Create_Texture_Variant(texture, key);
}

YY3DResult RenderDevice::Get_Surface_Level(CoreTexture* texture, uint32_t level, CoreSurface** surface)
{
    // Unlike the create calls, a rejected call leaves *surface untouched, so a caller that tests
    // the pointer afterwards has to start it at null, as Create_Missing_Surface does. A surface
    // obtained here is given back through Release_Surface.
    if (texture == nullptr || surface == nullptr)
        return E_INVALIDARG;
    if (backend == nullptr)
        return YY3D_ERR_INVALIDCALL;
    return backend->Get_Surface_Level(texture, level, surface);
}

YY3DResult RenderDevice::Get_Level_Desc(CoreTexture* texture, uint32_t level, YY3DSurfaceDesc* desc)
{
    if (texture == nullptr || desc == nullptr)
        return E_INVALIDARG;
    if (backend == nullptr)
        return YY3D_ERR_INVALIDCALL;
    return backend->Get_Level_Desc(texture, level, desc);
}

YY3DResult RenderDevice::Get_Surface_Desc(CoreSurface* surface, YY3DSurfaceDesc* desc)
{
    // Create_Texture_From_Surface relies on this test to turn away a null surface.
    if (surface == nullptr || desc == nullptr)
        return E_INVALIDARG;
    if (backend == nullptr)
        return YY3D_ERR_INVALIDCALL;
    return backend->Get_Surface_Desc(surface, desc);
}

uint32_t RenderDevice::Get_Level_Count(CoreTexture* texture)
{
    // Zero stands for a missing texture and a missing render core alike; a caller that loops over
    // levels then does nothing.
    if (texture == nullptr || backend == nullptr)
        return 0;
    return backend->Get_Level_Count(texture);
}

YY3DResult RenderDevice::Lock_Surface(CoreSurface* surface, YY3DLockedRect* locked, const RECT* rect, uint32_t flags)
{
    if (surface == nullptr || locked == nullptr)
        return E_INVALIDARG;
    if (backend == nullptr)
        return YY3D_ERR_INVALIDCALL;
    return backend->Lock_Surface(surface, locked, rect, flags);
}

YY3DResult RenderDevice::Unlock_Surface(CoreSurface* surface)
{
    if (surface == nullptr)
        return E_INVALIDARG;
    if (backend == nullptr)
        return YY3D_ERR_INVALIDCALL;
    return backend->Unlock_Surface(surface);
}

YY3DResult RenderDevice::Lock_Texture_Level(CoreTexture* texture, uint32_t level, YY3DLockedRect* locked,
                                            const RECT* rect, uint32_t flags)
{
    if (texture == nullptr || locked == nullptr)
        return E_INVALIDARG;
    if (backend == nullptr)
        return YY3D_ERR_INVALIDCALL;
    return backend->Lock_Texture_Level(texture, level, locked, rect, flags);
}

YY3DResult RenderDevice::Unlock_Texture_Level(CoreTexture* texture, uint32_t level)
{
    if (texture == nullptr)
        return E_INVALIDARG;
    if (backend == nullptr)
        return YY3D_ERR_INVALIDCALL;
    return backend->Unlock_Texture_Level(texture, level);
}

void RenderDevice::Release_Surface(CoreSurface* surface)
{
    // Null is accepted, so cleanup code may call this without testing first.
    if (surface != nullptr && backend != nullptr)
        backend->Release_Surface(surface);
}

void RenderDevice::Release_Texture(CoreTexture* texture)
{
    if (texture != nullptr && backend != nullptr)
        backend->Release_Texture(texture);
}

void RenderDevice::Copy_Rects(CoreSurface* source, const RECT* rects, uint32_t count, CoreSurface* destination,
                              const YY3DPoint* points)
{
    // Only the render core is tested; surfaces, rectangles and points are forwarded as given, and
    // no result comes back. Copy_Surface is the call that clips, converts and reports.
    if (backend != nullptr)
        backend->Copy_Rects(source, rects, count, destination, points);
}

YY3DResult RenderDevice::Get_Render_Target(CoreSurface** surface)
{
    if (surface == nullptr)
        return E_INVALIDARG;
    *surface = nullptr;
    // The current target exists only once there is a device, so this asks for the device and not
    // just for the backend.
    if (!Device_Made(backend))
        return YY3D_ERR_INVALIDCALL;
    return backend->Get_Render_Target(surface);
}

YY3DResult RenderDevice::Get_Depth_Stencil_Surface(CoreSurface** surface)
{
    if (surface == nullptr)
        return E_INVALIDARG;
    *surface = nullptr;
    if (!Device_Made(backend))
        return YY3D_ERR_INVALIDCALL;
    return backend->Get_Depth_Stencil_Surface(surface);
}

// ---- copies and mip levels ----

YY3DResult RenderDevice::Copy_Surface(CoreSurface* destination, const RECT* destinationRect, CoreSurface* source,
                                      const RECT* sourceRect, uint32_t filter)
{
    // Takes one of two routes after clipping. Equal sizes in one format of known unit size are
    // copied row by row with both surfaces locked. Everything else goes through the conversion
    // library with only the source locked, and the destination is locked once the finished pixels
    // are in memory, so a failed conversion leaves it unchanged.
    if (destination == nullptr || source == nullptr)
        return E_INVALIDARG;
    YY3DSurfaceDesc destinationDesc = {};
    YY3DSurfaceDesc sourceDesc = {};
    YY3DResult result = Get_Surface_Desc(destination, &destinationDesc);
    if (result == YY3D_OK)
        result = Get_Surface_Desc(source, &sourceDesc);
    if (result != YY3D_OK)
        return result;
    const RECT to = Clip_Rect(destinationRect, destinationDesc.width, destinationDesc.height);
    // The two rectangles are clipped separately, so cutting only one of them makes the sizes
    // differ and the copy resizes. A source 64 wide sent to columns 32 to 96 of a destination 64
    // wide is squeezed into the 32 columns that remain.
    const RECT from = Clip_Rect(sourceRect, sourceDesc.width, sourceDesc.height);
    // Nothing left after clipping counts as success, and neither surface is locked.
    if (to.left >= to.right || to.top >= to.bottom || from.left >= from.right || from.top >= from.bottom)
        return YY3D_OK;
    // Block formats store 4x4 pixel blocks, so a rectangle can start only on a block edge: left 8
    // passes, left 6 is refused. The test comes after clipping, so a left of -3 has already become
    // 0 and passes.
    if ((Is_Block_Format(sourceDesc.format) && (from.left % 4 != 0 || from.top % 4 != 0)) ||
        (Is_Block_Format(destinationDesc.format) && (to.left % 4 != 0 || to.top % 4 != 0))) {
        return E_INVALIDARG;
    }
    const uint32_t toWidth = uint32_t(to.right - to.left);
    const uint32_t toHeight = uint32_t(to.bottom - to.top);
    const uint32_t fromWidth = uint32_t(from.right - from.left);
    const uint32_t fromHeight = uint32_t(from.bottom - from.top);

    YY3DLockedRect in = {};
    // The whole surface is locked, so in.bits is its top left corner. The rectangle's offset is
    // added later, by Copy_Format_Rows or Make_Image_Descriptor; locking just the rectangle would
    // count that offset twice.
    result = Lock_Surface(source, &in, nullptr, YY3D_LOCK_READONLY);
    if (result != YY3D_OK)
        return result;
    YY3DLockedRect out = {};
    // A format whose unit size is unknown (0) cannot be copied by rows, so it takes the library
    // route even when formats and sizes agree.
    if (sourceDesc.format == destinationDesc.format && fromWidth == toWidth && fromHeight == toHeight &&
        Get_Format_Unit_Size(sourceDesc.format) != 0) {
        result = Lock_Surface(destination, &out, nullptr, 0);
        if (result != YY3D_OK) {
            // From here on the source is locked, so each way out has to unlock it first.
            Unlock_Surface(source);
            return result;
        }
        Copy_Format_Rows(sourceDesc.format, in.bits, uint32_t(in.pitch), uint32_t(from.left), uint32_t(from.top),
                         out.bits, uint32_t(out.pitch), uint32_t(to.left), uint32_t(to.top), toWidth, toHeight);
        // Both surfaces are unlocked before either result is looked at; if both fail, the
        // destination's code is the one returned.
        const YY3DResult unlocked = Unlock_Surface(destination);
        result = Unlock_Surface(source);
        return unlocked != YY3D_OK ? unlocked : result;
    }

    // Through the conversion library: decompress, resize, convert or compress, each only when needed.
    const uint32_t sourceFormat = Device_To_DXGI_Format(sourceDesc.format);
    const uint32_t destinationFormat = Device_To_DXGI_Format(destinationDesc.format);
    // Zero means the device format has no counterpart in the library, so no conversion is
    // possible.
    if (sourceFormat == 0 || destinationFormat == 0) {
        Unlock_Surface(source);
        return E_NOTIMPL;
    }
    const TexConv::Image rectangle =
        Make_Image_Descriptor(sourceDesc.format, sourceFormat, in.bits, uint32_t(in.pitch), uint32_t(from.left),
                              uint32_t(from.top), fromWidth, fromHeight);
    // Two images are needed because a step reads current, which may lie in image, while it writes
    // its result to made.
    TexConv::ScratchImage image;
    TexConv::ScratchImage made;
    const TexConv::Image* current = &rectangle;
    // Each step makes a new image from the current one, which it then replaces.
    HRESULT code = S_OK;
    // On success the result moves into image, which drops the previous pixels and frees made for
    // the next step. On failure image and current stay as they were, and code keeps the later
    // steps from running.
    const auto step = [&](HRESULT stepCode) {
        code = stepCode;
        if (FAILED(code))
            return;
        image = std::move(made);
        current = image.GetImage(0, 0, 0);
    };
    // Resizing and converting work on single pixels, so blocks are opened first. A compressed
    // 64x64 source copied to a 32x32 destination of the same format runs all three steps:
    // decompress, resize, and then compress, because current is by then B8G8R8A8.
    if (TexConv::IsCompressed(current->format))
        step(TexConv::Decompress(*current, TexConv::FORMAT_B8G8R8A8_UNORM, made));
    if (SUCCEEDED(code) && (fromWidth != toWidth || fromHeight != toHeight)) {
        step(TexConv::Resize(*current, toWidth, toHeight, Filter_Flags(filter), made));
    }
    // Compares with the current image, not with the source, since decompressing may already have
    // changed the format or even reached the wanted one.
    if (SUCCEEDED(code) && current->format != destinationFormat) {
        step(TexConv::IsCompressed(destinationFormat)
                 ? TexConv::Compress(*current, destinationFormat, TexConv::COMPRESS_DEFAULT, TexConv::THRESHOLD_DEFAULT,
                                     made)
                 : TexConv::Convert(*current, destinationFormat, TexConv::FILTER_FORCE_NON_WIC,
                                    TexConv::THRESHOLD_DEFAULT, made));
    }
    // Device formats that share a GPU format (X1R5G5B5 and A1R5G5B5) need no step: their rows are
    // copied out before the source is unlocked.
    if (SUCCEEDED(code) && current == &rectangle)
        step(made.InitializeFromImage(rectangle));
    // Until a step has succeeded, current points into the locked source. By now every successful
    // path has its pixels in image, so the lock can go; unlocking earlier would leave current
    // pointing at memory no longer held.
    Unlock_Surface(source);
    if (FAILED(code))
        return code;

    result = Lock_Surface(destination, &out, nullptr, 0);
    if (result != YY3D_OK)
        return result;
    // The image holds only the rectangle, so reading starts at 0, 0, while the destination was
    // locked whole and needs its offset.
    Copy_Format_Rows(destinationDesc.format, current->pixels, uint32_t(current->rowPitch), 0, 0, out.bits,
                     uint32_t(out.pitch), uint32_t(to.left), uint32_t(to.top), toWidth, toHeight);
    return Unlock_Surface(destination);
}

YY3DResult RenderDevice::Convert_Texture_Format(CoreTexture* texture, uint32_t filter)
{
    // Rebuilds levels 1 and up from level 0. Level 0 is only read, and each level keeps the format
    // it has: the chain is generated from an uncompressed copy of the top level, and each image
    // made is converted to its level's format before its rows are copied in.
    if (texture == nullptr)
        return E_INVALIDARG;
    if (backend == nullptr)
        return YY3D_ERR_INVALIDCALL;
    const uint32_t levels = Get_Level_Count(texture);
    // With a single level, or a count of 0, there is nothing below the top to rebuild.
    if (levels < 2)
        return YY3D_OK;
    YY3DSurfaceDesc desc = {};
    YY3DResult result = Get_Level_Desc(texture, 0, &desc);
    if (result != YY3D_OK)
        return result;
    const uint32_t format = Device_To_DXGI_Format(desc.format);
    if (format == 0)
        return E_NOTIMPL;

    YY3DLockedRect locked = {};
    result = Lock_Texture_Level(texture, 0, &locked, nullptr, YY3D_LOCK_READONLY);
    if (result != YY3D_OK)
        return result;
    const TexConv::Image first =
        Make_Image_Descriptor(desc.format, format, locked.bits, uint32_t(locked.pitch), 0, 0, desc.width, desc.height);
    TexConv::ScratchImage top;
    // Either branch leaves top with its own copy of the pixels, so level 0 can be unlocked before
    // the slower mip generation starts. Compressed levels are opened here because the mip filters
    // need single pixels.
    HRESULT code = TexConv::IsCompressed(format) ? TexConv::Decompress(first, TexConv::FORMAT_B8G8R8A8_UNORM, top)
                                                 : top.InitializeFromImage(first);
    Unlock_Texture_Level(texture, 0);
    if (FAILED(code))
        return code;

    TexConv::ScratchImage chain;
    // Separate alpha filters colour and alpha independently of each other.
    code = TexConv::GenerateMipMaps(*top.GetImage(0, 0, 0), Filter_Flags(filter) | TexConv::FILTER_SEPARATE_ALPHA,
                                    levels, chain);
    // Only the box filter gets a second try, with linear filtering, since it can refuse sizes that
    // linear accepts, such as those that are no power of two. The other kinds return their
    // failure.
    if (FAILED(code) && filter == 2) {
        code = TexConv::GenerateMipMaps(*top.GetImage(0, 0, 0), TexConv::FILTER_LINEAR | TexConv::FILTER_FORCE_NON_WIC,
                                        levels, chain);
    }
    if (FAILED(code))
        return code;

    // Bounded by both counts, so neither the texture nor the chain is read past its end. A failure
    // part way returns at once: the levels already written keep their new pixels and the rest keep
    // their old ones.
    for (uint32_t level = 1; level < levels && level < chain.GetImageCount(); ++level) {
        YY3DSurfaceDesc levelDesc = {};
        result = Get_Level_Desc(texture, level, &levelDesc);
        if (result != YY3D_OK)
            return result;
        const uint32_t levelFormat = Device_To_DXGI_Format(levelDesc.format);
        const TexConv::Image* made = chain.GetImage(level, 0, 0);
        // Declared outside the branch because made may point into it until the rows are copied.
        TexConv::ScratchImage converted;
        if (made->format != levelFormat) {
            code = TexConv::IsCompressed(levelFormat)
                       ? TexConv::Compress(*made, levelFormat, TexConv::COMPRESS_DEFAULT, TexConv::THRESHOLD_DEFAULT,
                                           converted)
                       : TexConv::Convert(*made, levelFormat, TexConv::FILTER_FORCE_NON_WIC, TexConv::THRESHOLD_DEFAULT,
                                          converted);
            if (FAILED(code))
                return code;
            made = converted.GetImage(0, 0, 0);
        }
        result = Lock_Texture_Level(texture, level, &locked, nullptr, 0);
        if (result != YY3D_OK)
            return result;
        // Taking the smaller of the two sizes keeps the copy inside both images should they round
        // a level differently.
        Copy_Format_Rows(levelDesc.format, made->pixels, uint32_t(made->rowPitch), 0, 0, locked.bits,
                         uint32_t(locked.pitch), 0, 0, std::min<uint32_t>(levelDesc.width, uint32_t(made->width)),
                         std::min<uint32_t>(levelDesc.height, uint32_t(made->height)));
        result = Unlock_Texture_Level(texture, level);
        if (result != YY3D_OK)
            return result;
    }
    return YY3D_OK;
}

// ---- textures from surfaces, surfaces from files ----

CoreTexture* RenderDevice::Create_Texture_From_Surface(CoreSurface* surface, uint32_t levels)
{
    // Null comes back only when the surface cannot be described or the texture cannot be made.
    // Later failures are reported and the texture is still returned, so a caller may get one whose
    // pixels or lower levels were not filled.
    YY3DSurfaceDesc desc = {};
    if (Get_Surface_Desc(surface, &desc) != YY3D_OK)
        return nullptr;
    CoreTexture* texture =
        Create_Texture(desc.width, desc.height, Device_To_Engine_Format(desc.format), levels, POOL_MANAGED, false);
    if (texture == nullptr)
        return nullptr;
    CoreSurface* level = nullptr;
    YY3DResult result = Get_Surface_Level(texture, 0, &level);
    if (result == YY3D_OK) {
        // Copy_Surface also covers the case where the texture was given another format than the
        // surface.
        result = Copy_Surface(level, nullptr, surface, nullptr, 2);
        Release_Surface(level);
    }
    if (result != YY3D_OK)
        Report_Error(result);
    // Only a request for exactly one level is skipped. A request for 0 goes through as well,
    // because Convert_Texture_Format asks the texture itself how many levels it has.
    if (levels != 1) {
        result = Convert_Texture_Format(texture, 2);
        if (result != YY3D_OK)
            Report_Error(result);
    }
    return texture;
}

CoreSurface* RenderDevice::Create_Missing_Surface()
{
    // Each call makes a new surface, so the caller can change or release its copy without touching
    // missingTexture.
    if (missingTexture == nullptr || backend == nullptr)
        return nullptr;
    // Stops at the first failed device call: a half-made copy is released, never handed out.
    CoreSurface* surface = nullptr;
    YY3DResult result = Create_Image_Surface(MISSING_TEXTURE_SIZE, MISSING_TEXTURE_SIZE,
                                             Engine_To_Device_Format(ENGINE_FORMAT_A8R8G8B8), &surface);
    CoreSurface* level = nullptr;
    if (result == YY3D_OK)
        result = Get_Surface_Level(missingTexture, 0, &level);
    if (result == YY3D_OK)
        result = Copy_Surface(surface, nullptr, level, nullptr, 0);
    // The level is needed only for the copy and is released on success and failure alike.
    if (level != nullptr)
        Release_Surface(level);
    if (result == YY3D_OK)
        return surface;
    Report_Error(result);
    if (surface != nullptr)
        Release_Surface(surface);
    return nullptr;
}

void RenderDevice::Set_Surface_File_Loader(SurfaceFileLoader loader)
{
    surfaceFileLoader = loader;
}
RenderDevice::SurfaceFileLoader RenderDevice::Get_Surface_File_Loader()
{
    return surfaceFileLoader;
}

CoreSurface* RenderDevice::Load_Surface(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::string path = name;
    if (!File_Exists(path.c_str())) {
        // A missing "name.tga" is looked for as "name.dds", and without that either the missing
        // texture's image stands in.
        const size_t dot = path.find('.');
        // For "wall.tga" the dot is at 4 and the size is 8, so four characters remain and the
        // extension is compared in any letter case; the name becomes "wall.dds". Other missing
        // names go on to the loader unchanged.
        if (dot != std::string::npos && path.size() - dot == 4 && strcasecmp(path.c_str() + dot + 1, "tga") == 0) {
            path.replace(dot + 1, 3, "dds");
            if (!File_Exists(path.c_str()))
                return Create_Missing_Surface();
        }
    }
    return surfaceFileLoader != nullptr ? surfaceFileLoader(path.c_str(), 0, true) : nullptr;
}

SurfaceClass* RenderDevice::Get_Frame_Surface(uint32_t buffer)
{
    if (!Device_Made(backend))
        return nullptr;
    CoreSurface* frame = nullptr;
    const YY3DResult result = backend->Read_Back_Buffer(buffer, &frame);
    // A read-back that succeeds without giving a surface is treated like a failed one.
    if (result != YY3D_OK || frame == nullptr)
        return nullptr;
    // The surface takes its own reference; the read-back's is given up.
    auto* surface = new SurfaceClass(frame);
    Release_Surface(frame);
    return surface;
}
