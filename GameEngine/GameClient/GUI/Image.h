#pragma once
// Image: a named rectangle of a texture file, so that many small interface pictures share one
// texture. Pooled (pool "Image"); an ImageCollection owns the images it holds.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"

#include <cstdint>

class INI;

// Status bits of an image.
enum ImageStatus : uint32_t {
    IMAGE_STATUS_NONE = 0,
    IMAGE_STATUS_ROTATED_90_CLOCKWISE = 1u << 0, // the rectangle is stored rotated in the texture
    IMAGE_STATUS_RAW_TEXTURE = 1u << 1,          // drawn from a texture object given at run time
};

// What a "MappedImage" block sets.
struct ImageDefinition {
    AsciiString filename;                    // texture file
    ICoord2D textureSize{0, 0};              // pixels
    Region2D uv{{0.0f, 0.0f}, {1.0f, 1.0f}}; // lo: left/top, hi: right/bottom; 0..1 inside a texture
    ICoord2D imageSize{0, 0};                // pixels
    uint32_t status = IMAGE_STATUS_NONE;
};

class Image : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(Image, "Image")

public:
    Image() = default;

    const AsciiString& getName() const { return m_name; }
    void setName(const AsciiString& name) { m_name = name; }
    const AsciiString& getFilename() const { return m_definition.filename; }
    const ICoord2D& getTextureSize() const { return m_definition.textureSize; }
    const Region2D& getUV() const { return m_definition.uv; }
    const ICoord2D& getImageSize() const { return m_definition.imageSize; }
    uint32_t getStatus() const { return m_definition.status; }
    void setStatusBits(uint32_t bits) { m_definition.status |= bits; }
    // The texture object of a RAW_TEXTURE image; not owned.
    void* getRawTexture() const { return m_rawTexture; }
    void setRawTexture(void* texture) { m_rawTexture = texture; }

    ImageDefinition& definition() { return m_definition; }
    const ImageDefinition& definition() const { return m_definition; }

    // Field table of a "MappedImage" block over an ImageDefinition: Texture, TextureWidth,
    // TextureHeight, Coords, Status.
    static const FieldParse* getFieldParse();

private:
    AsciiString m_name;
    ImageDefinition m_definition;
    void* m_rawTexture = nullptr;
};
