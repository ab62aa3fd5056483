#pragma once
// MetalTableClass: the named metal materials of "metals.ini" (sections Metal00, Metal01, ... up to
// the first number missing), each with lighting colours, a shininess and a 16 × 16 texture named
// "!m00.tga", "!m01.tga", ... that models refer to like any other texture. Names beginning with "!"
// mark generated textures. The asset manager owns the table (Load_Procedural_Textures).
//
// The file is outside data: colours are divided by 255 and clamped to 0..1, the shininess to 0..127.

#include <cstdint>
#include <vector>

class INIClass;
class TextureClass;

struct MetalMaterialStruct {
    float Ambient[3];
    float Diffuse[3];
    float Specular[3];
    float Shininess;
};

class MetalTableClass {
public:
    static constexpr uint32_t TEXTURE_SIZE = 16;
    static constexpr float MAX_SHININESS = 127.0f;

    // Reads the metals and makes their textures (A4R4G4B4 on a device of 16 bits or less, else
    // A8R8G8B8; U and V clamped).
    explicit MetalTableClass(const INIClass& ini);
    ~MetalTableClass();
    MetalTableClass(const MetalTableClass&) = delete;
    MetalTableClass& operator=(const MetalTableClass&) = delete;

    int32_t Get_Count() const { return int32_t(materials.size()); }
    // The texture with a reference for the caller; null outside 0 .. count - 1.
    TextureClass* Get_Metal_Texture(int32_t index) const;
    // Null outside 0 .. count - 1.
    const MetalMaterialStruct* Peek_Metal_Material(int32_t index) const;
    bool Is_16_Bit() const { return sixteenBit; }

private:
    std::vector<TextureClass*> textures;
    std::vector<MetalMaterialStruct> materials;
    bool sixteenBit = false;
};
