/*
 * Turns numbered INI sections into two parallel arrays, lighting values and textures, so that one
 * index serves both lookups. The constructor counts the sections, takes the texture format from
 * the device's colour depth and fills both arrays in the same order. The depth is read once, so a
 * later change of display mode does not alter the table. The table keeps one reference to each
 * texture until it is destroyed.
 */
#include "Renderer/YY3D2/Common/renderdevice/MetalTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BaseLib/INIClass.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

namespace {

constexpr int32_t SIXTEEN_BITS = 16;

// A value that is not a number counts as the low end.
float Clamp_Read(float value, float low, float high)
{
    // NaN needs its own test: its comparisons are all false, so std::clamp would hand it back
    // unchanged.
    return std::isnan(value) ? low : std::clamp(value, low, high);
}

void Read_Colour(const INIClass& ini, const char* section, const char* key, float colour[3])
{
    // A missing key reads as 255 and gives full white, 1.0. A component of 51 gives 0.2, 300 gives
    // 1.0 and -5 gives 0.
    const Vector3 read = ini.Get_Point(section, key, Vector3(255.0f, 255.0f, 255.0f));
    const float components[3] = {read.X, read.Y, read.Z};
    for (int i = 0; i < 3; ++i)
        colour[i] = Clamp_Read(components[i] / 255.0f, 0.0f, 1.0f);
}

} // namespace

MetalTableClass::MetalTableClass(const INIClass& ini)
{
    char section[24];
    const auto sectionOf = [&section](int32_t index) {
        std::snprintf(section, sizeof(section), "Metal%02d", int(index));
        return section;
    };
    int32_t count = 0;
    while (ini.Is_Present(sectionOf(count)))
        ++count;

    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    bool windowed = false;
    RenderDevice::Get_Device_Resolution(width, height, bits, windowed);
    sixteenBit = bits <= SIXTEEN_BITS;
    const uint32_t format = sixteenBit ? YY3D_FORMAT_A4R4G4B4 : YY3D_FORMAT_A8R8G8B8;

    materials.resize(size_t(count));
    textures.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        MetalMaterialStruct& material = materials[size_t(i)];
        // Rewrites the shared buffer, which the counting loop left on the first absent section:
        // "Metal03" when there are three metals.
        sectionOf(i);
        Read_Colour(ini, section, "AmbientColor", material.Ambient);
        Read_Colour(ini, section, "DiffuseColor", material.Diffuse);
        Read_Colour(ini, section, "SpecularColor", material.Specular);
        material.Shininess = Clamp_Read(ini.Get_Float(section, "Shininess", 0.0f), 0.0f, MAX_SHININESS);
        auto* texture =
            new TextureClass(TEXTURE_SIZE, TEXTURE_SIZE, format, 1, TextureClass::POOL_MANAGED, false, false);
        texture->Get_Filter().UAddressMode = 1;
        texture->Get_Filter().VAddressMode = 1;
        char name[24];
        std::snprintf(name, sizeof(name), "!m%02d.tga", int(i));
        texture->Set_Name(name);
        textures.push_back(texture);
    }
}

MetalTableClass::~MetalTableClass()
{
    // Drops the table's own reference only; a caller that still holds one from Get_Metal_Texture
    // keeps its texture.
    for (TextureClass* texture : textures)
        texture->Release_Ref();
}

TextureClass* MetalTableClass::Get_Metal_Texture(int32_t index) const
{
    if (index < 0 || index >= Get_Count())
        return nullptr;
    TextureClass* texture = textures[size_t(index)];
    texture->Add_Ref();
    return texture;
}

const MetalMaterialStruct* MetalTableClass::Peek_Metal_Material(int32_t index) const
{
    // Points into the table's vector, so it is valid only while the table lives.
    return index >= 0 && index < Get_Count() ? &materials[size_t(index)] : nullptr;
}
