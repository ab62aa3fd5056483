// House-colour textures: the render core's variant of the device texture where it makes one, else a
// recoloured copy of level 0 (hue recolour, palette strip or palette replacement).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

namespace {

// Intensities of the 16 entries of a palette strip, brightest first.
constexpr uint8_t STRIP_INTENSITIES[16] = {255, 239, 223, 211, 195, 174, 167, 151, 135, 123, 107, 91, 79, 63, 47, 35};
// Must equal the number of entries in the intensity table, which is indexed up to this length.
constexpr uint32_t STRIP_LENGTH = 16;

// The brightness of the colour is left out because the recolour takes it from each texel.
struct Hsv {
    float Hue;        // degrees, -1 for grey
    float Saturation; // 0..1
};

// Finds the hue from the strongest channel and the difference of the other two. For 0x800080 red
// is strongest, 60 * (0 - 128) / 128 gives -60, and the wrap turns it into 300.
Hsv Colour_Hue(uint32_t colour)
{
    const float r = float((colour >> 16) & 0xFF);
    const float g = float((colour >> 8) & 0xFF);
    const float b = float(colour & 0xFF);
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    Hsv hsv{-1.0f, high == 0.0f ? 0.0f : (high - low) / high};
    // Black and greys end here, which also keeps the division by delta below from dividing by
    // zero.
    if (hsv.Saturation == 0.0f)
        return hsv;
    const float delta = high - low;
    if (r == high)
        hsv.Hue = 60.0f * ((g - b) / delta);
    else if (g == high)
        hsv.Hue = 60.0f * ((b - r) / delta + 2.0f);
    else
        hsv.Hue = 60.0f * ((r - g) / delta + 4.0f);
    if (hsv.Hue < 0.0f)
        hsv.Hue += 360.0f;
    return hsv;
}

// The texel's channels (0..maximum) recoloured: hue of the colour, saturation scaled by the
// colour's, value kept. Values stay on the channel scale, so a grey keeps its exact value.
void Recolor_Texel(uint32_t channels[3], const Hsv& colour, uint32_t maximum)
{
    const float r = float(channels[0]);
    const float g = float(channels[1]);
    const float b = float(channels[2]);
    const float v = std::max({r, g, b});
    const float low = std::min({r, g, b});
    const float s = v == 0.0f ? 0.0f : (v - low) / v;
    const float scaled = s * colour.Saturation;
    float out[3] = {v, v, v};
    // A grey texel or a grey colour gives 0 and keeps v in all three channels. The hue of -1
    // belongs to a saturation of 0, so it never reaches the sector arithmetic.
    if (scaled != 0.0f) {
        // Adding 360 to a tiny negative hue can round to exactly 360, which belongs to sector 0.
        const float hue = colour.Hue >= 360.0f ? 0.0f : colour.Hue;
        const float sector = std::floor(hue / 60.0f);
        const float f = hue / 60.0f - sector;
        const float p = (1.0f - scaled) * v;
        const float q = (1.0f - f * scaled) * v;
        const float t = (1.0f - (1.0f - f) * scaled) * v;
        // One row per 60 degrees of hue. Channels 200, 100, 100 with pure blue give hue 240,
        // sector 4, v 200 and scaled 0.5, so p and t are 100 and the result is 100, 100, 200.
        const float sectors[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
        const float* chosen = sectors[std::clamp(int(sector), 0, 5)];
        std::copy(chosen, chosen + 3, out);
    }
    // A negative float must not be converted to unsigned, hence the floor at 0; the conversion
    // drops the fraction.
    for (int k = 0; k < 3; ++k)
        channels[k] = std::min(maximum, uint32_t(std::max(out[k], 0.0f)));
}

// One loop over both texel sizes: `bits` channel bits, alpha on top.
template <typename Texel, uint32_t bits>
void Recolor_Rows(uint8_t* rows, int32_t pitch, uint32_t width, uint32_t height, uint32_t colour)
{
    constexpr uint32_t maximum = (1u << bits) - 1u;
    const Hsv hsv = Colour_Hue(colour);
    for (uint32_t y = 0; y < height; ++y) {
        // The pitch counts bytes, so it is applied before the cast to texels. The signed, wider
        // type keeps the product from overflowing and allows a negative pitch.
        auto* row = reinterpret_cast<Texel*>(rows + ptrdiff_t(y) * pitch);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t texel = row[x];
            uint32_t channels[3] = {(texel >> (2 * bits)) & maximum, (texel >> bits) & maximum, texel & maximum};
            // Alpha selects the texels to recolour. With pure blue, 0x80C86464 becomes 0xFF6464C8,
            // while 0xFFC86464 stays as it is.
            if (((texel >> (3 * bits)) & maximum) < maximum)
                Recolor_Texel(channels, hsv, maximum);
            row[x] = Texel(maximum << (3 * bits) | channels[0] << (2 * bits) | channels[1] << bits | channels[2]);
        }
    }
}

// The raw value of strip entry i in the surface's format, with the highest alpha.
uint32_t Strip_Texel(const SurfaceClass::SurfaceDescription& description, uint32_t colour, uint32_t index)
{
    // Entry 0 has intensity 1 and so carries the colour itself; entry 15 carries 35/255 of it,
    // about 0.137.
    const float intensity = float(STRIP_INTENSITIES[index]) / 255.0f;
    const float rgb[3] = {intensity * float((colour >> 16) & 0xFF) / 255.0f,
                          intensity * float((colour >> 8) & 0xFF) / 255.0f, intensity * float(colour & 0xFF) / 255.0f};
    uint32_t texel = 0;
    // The alpha bits are set before Convert_Pixel works on the same word. Formats with another
    // alpha width start from 0.
    switch (Alpha_Bits(description.Format)) {
    case 8: texel = 0xFF000000u; break;
    case 4: texel = 0xF000u; break;
    case 1: texel = 0x8000u; break;
    default: break;
    }
    Convert_Pixel(reinterpret_cast<uint8_t*>(&texel), description, rgb);
    return texel;
}

// Writes row 0 alone and leaves the other rows as copied. A surface 8 texels wide gets the first 8
// entries, down to intensity 151.
template <typename Texel>
void Write_Strip(uint8_t* bits, const SurfaceClass::SurfaceDescription& description, uint32_t colour)
{
    auto* row = reinterpret_cast<Texel*>(bits);
    for (uint32_t i = 0; i < std::min(STRIP_LENGTH, description.Width); ++i)
        row[i] = Texel(Strip_Texel(description, colour, i));
}

// Treats the start of row 0 as the source's palette and recolours the rows below by position in
// it: a texel equal to entry 3 becomes the colour at intensity 211.
template <typename Texel>
void Replace_Palette(uint8_t* bits, int32_t pitch, const SurfaceClass::SurfaceDescription& description, uint32_t colour)
{
    const uint32_t length = std::min(STRIP_LENGTH, description.Width);
    Texel palette[STRIP_LENGTH] = {};
    Texel gradient[STRIP_LENGTH] = {};
    std::memcpy(palette, bits, length * sizeof(Texel));
    for (uint32_t i = 0; i < length; ++i)
        gradient[i] = Texel(Strip_Texel(description, colour, i));
    // Row 0 is skipped, so the palette itself stays as the source has it.
    for (uint32_t y = 1; y < description.Height; ++y) {
        auto* row = reinterpret_cast<Texel*>(bits + ptrdiff_t(y) * pitch);
        for (uint32_t x = 0; x < description.Width; ++x) {
            // The raw values must match exactly, alpha included. With duplicate palette entries
            // the first, brighter one wins, and texels outside the palette are kept. The search
            // stops at length so that the zero filling of a short palette is never matched.
            const Texel* match = std::find(palette, palette + length, row[x]);
            if (match != palette + length)
                row[x] = gradient[match - palette];
        }
    }
}

// Whether the method changes texels of the format: false leaves the copy as it was.
bool Recolor_Surface(uint8_t* bits, int32_t pitch, const SurfaceClass::SurfaceDescription& description, char method,
                     uint32_t colour)
{
    const uint32_t bytes = Bytes_Per_Pixel(description.Format);
    if (method == 'A') {
        // The 16-bit hue path reads 4-bit channels: other 16-bit layouts are not recoloured.
        if (description.Format == YY3D_FORMAT_A8R8G8B8 || description.Format == YY3D_FORMAT_X8R8G8B8) {
            Recolor_Pixels_32(bits, pitch, description.Width, description.Height, colour);
            return true;
        }
        if (description.Format == YY3D_FORMAT_A4R4G4B4 || description.Format == YY3D_FORMAT_X4R4G4B4) {
            Recolor_Pixels_16(bits, pitch, description.Width, description.Height, colour);
            return true;
        }
        return false;
    }
    // The strip and palette code handles whole texels as uint16_t or uint32_t, so other sizes are
    // turned away before a type is chosen.
    if (bytes != 2 && bytes != 4)
        return false;
    if (method == 'D') {
        if (bytes == 2)
            Write_Strip<uint16_t>(bits, description, colour);
        else
            Write_Strip<uint32_t>(bits, description, colour);
    } else {
        if (bytes == 2)
            Replace_Palette<uint16_t>(bits, pitch, description, colour);
        else
            Replace_Palette<uint32_t>(bits, pitch, description, colour);
    }
    return true;
}

} // namespace

void Recolor_Pixels_32(uint8_t* bits, int32_t pitch, uint32_t width, uint32_t height, uint32_t colour)
{
    Recolor_Rows<uint32_t, 8>(bits, pitch, width, height, colour);
}

void Recolor_Pixels_16(uint8_t* bits, int32_t pitch, uint32_t width, uint32_t height, uint32_t colour)
{
    Recolor_Rows<uint16_t, 4>(bits, pitch, width, height, colour);
}

// Method "A" first asks the device for a variant; the other methods, and "A" when that yields
// nothing, recolour a copy of level 0 on the CPU. Either way the result passes through the same
// naming and registration at the end.
TextureClass* Y3DAssetManager::Create_House_Color_Texture(TextureClass* source, uint32_t colour)
{
    if (source == nullptr)
        return nullptr;
    const std::string& sourceName = source->Get_Texture_Name();
    // The method is read from the fourth character, so shorter names are refused before that
    // access.
    if (sourceName.empty() || sourceName[0] == '!' || sourceName.size() < 4)
        return nullptr;
    // Loaded now through the texture's own loader (none is installed before the device starts).
    if (const TextureLoaderHooks& loader = TextureClass::Get_Loader_Hooks();
        !source->Is_Ready() && loader.requestForeground != nullptr)
        loader.requestForeground(source);
    const char method = char(std::toupper(static_cast<unsigned char>(sourceName[3])));
    const std::string name = House_Color_Texture_Name(sourceName.c_str(), colour);

    TextureClass* made = nullptr;
    if (method == 'A') {
        if (CoreTexture* variant = RenderDevice::Create_Texture_Variant(source->Device_Texture(), colour)) {
            made = new TextureClass(variant);
            RenderDevice::Release_Texture(variant);
        }
    }
    if (made == nullptr) {
        SurfaceClass::SurfaceDescription description;
        source->Get_Level_Description(description, 0);
        // The surface is requested only when a device texture exists; a source without one ends in
        // the log message below.
        SurfaceClass* level = source->Device_Texture() != nullptr ? source->Get_Surface_Level(0) : nullptr;
        if (level == nullptr || description.Width == 0 || description.Height == 0) {
            if (level != nullptr)
                level->Release_Ref();
            logFormat(LogCategory::Client, LogLevel::Debug,
                      "house colour of \"%s\" not made: the texture has no pixels", sourceName.c_str());
            return nullptr;
        }
        // The work is done on a copy because the source may be in use by other models, which must
        // keep their colours.
        auto* copy = new SurfaceClass(description.Width, description.Height, description.Format);
        copy->Copy(0, 0, 0, 0, description.Width, description.Height, level);
        level->Release_Ref();
        int32_t pitch = 0;
        auto* bits = static_cast<uint8_t*>(copy->Lock(&pitch));
        if (bits == nullptr) {
            copy->Release_Ref();
            return nullptr;
        }
        Recolor_Surface(bits, pitch, description, method, colour);
        // The surface is unlocked before a texture is built from it.
        copy->Unlock();
        // The new texture is asked for as many levels as the source has, although only level 0 was
        // recoloured here.
        made = new TextureClass(copy, RenderDevice::Get_Level_Count(source->Device_Texture()));
        copy->Release_Ref();
        // A wrapper without a device texture is dropped before it can enter the table, where later
        // lookups would find it.
        if (made->Device_Texture() == nullptr) {
            made->Release_Ref();
            return nullptr;
        }
    }
    made->Get_Filter() = source->Get_Filter();
    // The name is set before Add_Texture so that the texture is entered under the generated name,
    // the one Recolor_Render_Obj looks up before calling here again.
    made->Set_Name(name.c_str());
    Add_Texture(made);
    return made;
}
