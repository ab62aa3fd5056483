#include "GameEngine/GameClient/GUI/Image.h"

#include "GameEngine/Common/INI/INI.h"

#include <cstddef>
#include <strings.h>
#include <utility>

namespace {

const char* const ImageStatusNames[] = {"ROTATED_90_CLOCKWISE", "RAW_TEXTURE", nullptr};

// "Coords Left:x1 Top:y1 Right:x2 Bottom:y2": the texture coordinates as fractions of the texture
// size set before in the block (a size of 0 keeps the pixel value), and the image size in pixels.
void parseImageCoords(INI& ini, void* instance, void*, const void*)
{
    ImageDefinition& image = *static_cast<ImageDefinition*>(instance);
    const int32_t left = INI::scanIntToken(ini.nextLabeledToken("Left"));
    const int32_t top = INI::scanIntToken(ini.nextLabeledToken("Top"));
    const int32_t right = INI::scanIntToken(ini.nextLabeledToken("Right"));
    const int32_t bottom = INI::scanIntToken(ini.nextLabeledToken("Bottom"));
    const auto fraction = [](int32_t pixels, int32_t size) {
        return size != 0 ? static_cast<float>(pixels) / static_cast<float>(size) : static_cast<float>(pixels);
    };
    image.uv.lo.x = fraction(left, image.textureSize.x);
    image.uv.lo.y = fraction(top, image.textureSize.y);
    image.uv.hi.x = fraction(right, image.textureSize.x);
    image.uv.hi.y = fraction(bottom, image.textureSize.y);
    image.imageSize.x = static_cast<int32_t>(static_cast<int64_t>(right) - left);
    image.imageSize.y = static_cast<int32_t>(static_cast<int64_t>(bottom) - top);
}

// "Status ROTATED_90_CLOCKWISE+RAW_TEXTURE" or "NONE": ORs the named bits in; a rotated image has
// its width and height swapped.
void parseImageStatus(INI& ini, void* instance, void*, const void*)
{
    ImageDefinition& image = *static_cast<ImageDefinition*>(instance);
    static constexpr const char* Separators = " \n\r\t=+";
    uint32_t bits = 0;
    while (const char* token = ini.nextTokenOrNull(Separators)) {
        if (strcasecmp(token, "NONE") == 0)
            continue;
        bits |= 1u << INI::lookupNameIndex(token, ImageStatusNames);
    }
    image.status |= bits;
    if ((image.status & IMAGE_STATUS_ROTATED_90_CLOCKWISE) != 0)
        std::swap(image.imageSize.x, image.imageSize.y);
}

} // namespace

const FieldParse* Image::getFieldParse()
{
    static const FieldParse table[] = {
        {"Texture", INI::parseAsciiString, nullptr, offsetof(ImageDefinition, filename)},
        {"TextureWidth", INI::parseInt, nullptr, offsetof(ImageDefinition, textureSize.x)},
        {"TextureHeight", INI::parseInt, nullptr, offsetof(ImageDefinition, textureSize.y)},
        {"Coords", parseImageCoords, nullptr, 0},
        {"Status", parseImageStatus, nullptr, 0},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}
