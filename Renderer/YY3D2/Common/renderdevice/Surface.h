#pragma once
// SurfaceClass: a reference-counted handle on one 2D image of the render core (a system-memory
// image, a texture level or an image loaded by name) with locks and a few pixel operations: clear,
// pixels and horizontal lines, copies with format conversion, bounding boxes of opaque pixels.
// Colour arguments are raw pixel values of the surface's format.
//
// A drawing lock (Begin_Drawing .. End_Drawing) keeps the whole image locked; the pixel operations
// write through it when one is open, else they lock only the part of the image they touch. Writes
// never leave the image: both paths clip to its size. Failing render-core calls are reported
// through RenderDevice::Report_Error and the operation writes nothing.
//
// Render thread only.

#include <cstdint>

#include "BaseLib/RefCount.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

class SurfaceClass : public Y3DMPO, public RefCountClass {
    MEMORY_POOL_GLUE_WITH_NAME(SurfaceClass, "SurfaceClass")

public:
    struct SurfaceDescription {
        uint32_t Format = 0; // engine format
        uint32_t Width = 0;
        uint32_t Height = 0;
    };

    // A system-memory image of the engine format.
    SurfaceClass(uint32_t width, uint32_t height, uint32_t engineFormat);
    // Takes a reference on the render-core surface.
    explicit SurfaceClass(CoreSurface* surface);
    // An image file through RenderDevice::Load_Surface (the missing-texture image when absent).
    explicit SurfaceClass(const char* fileName);
    SurfaceClass(const SurfaceClass&) = delete;
    SurfaceClass& operator=(const SurfaceClass&) = delete;

    void Delete_This() override { delete this; }

    void Get_Description(SurfaceDescription& description) const;
    uint32_t Get_Format() const { return format; }
    // The render-core surface, without a reference (null when creation failed).
    CoreSurface* Peek_Surface() const { return surface; }

    // The whole image with lock flags 0; null when the lock failed. Unlock closes it.
    void* Lock(int32_t* pitch);
    void Unlock();
    // Opens the drawing lock unless one is open; End_Drawing closes it.
    void Begin_Drawing();
    void End_Drawing();
    bool Is_Drawing() const { return drawBits != nullptr; }

    void Clear();
    void Draw_Pixel(uint32_t x, uint32_t y, uint32_t colour);
    // x1 and x2 inclusive.
    void Draw_HLine(uint32_t y, uint32_t x1, uint32_t x2, uint32_t colour);
    // The source rectangle at (srcX, srcY) of width × height, cut at the source's edges, to
    // (destX, destY): a plain copy between surfaces of one format and size, else a converting copy.
    void Copy(uint32_t destX, uint32_t destY, uint32_t srcX, uint32_t srcY, uint32_t width, uint32_t height,
              SurfaceClass* source);
    // The bounding box (inclusive) of the pixels with alpha inside min .. max (exclusive); with no
    // such pixel min and max trade places.
    void Find_BB(int32_t min[2], int32_t max[2]);
    bool Is_Transparent_Column(uint32_t column);

private:
    ~SurfaceClass() override;
    // Locks rect (clipped to the image; false when empty or refused) read-only or for writing.
    bool Lock_Rect(RECT rect, uint32_t flags, YY3DLockedRect& locked, SurfaceDescription& description);
    uint32_t Pixel_Alpha(const uint8_t* pixel, uint32_t bytesPerPixel) const;

    CoreSurface* surface = nullptr;
    uint32_t format = 0;
    uint8_t* drawBits = nullptr;
    int32_t drawPitch = 0;
    uint8_t drawBytesPerPixel = 0;
    uint32_t drawWidth = 0;
    uint32_t drawHeight = 0;
};

// Bytes per pixel of an engine format as the pixel operations see it: 3, 4, 1 or 2 for formats 1 to
// 16, 0 for 0 and the formats above 16.
uint32_t Bytes_Per_Pixel(uint32_t engineFormat);
// Alpha bits of an engine format: 8, 4, 1 or 0.
uint32_t Alpha_Bits(uint32_t engineFormat);
// Writes the colour (three floats 0..1) into the pixel in the description's format; formats other
// than R8G8B8, A8R8G8B8, X8R8G8B8, R5G6B5, A1R5G5B5 and A4R4G4B4 leave it unchanged. Alpha bits
// are kept.
void Convert_Pixel(uint8_t* pixel, const SurfaceClass::SurfaceDescription& description, const float colour[3]);
// Shifts the colour's hue (degrees), saturation and value; grey keeps hue and saturation.
void Recolor_HSV(float colour[3], float hueShift, float saturationShift, float valueShift);

// RenderDevice::Copy_Surface: the pixel operations' converting copy (callers pass filter 0, point).
YY3DResult Load_Surface_From_Surface(CoreSurface* destination, const RECT* destinationRect, CoreSurface* source,
                                     const RECT* sourceRect, uint32_t filter);
