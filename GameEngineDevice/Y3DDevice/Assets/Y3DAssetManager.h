#pragma once
// Y3DAssetManager: the asset manager the game creates (the display with a window, the headless
// client with texturing off). On top of YY3DAssetManager it makes house-coloured, rescaled and
// re-textured variants of models, skips a file load when the file's model is registered already,
// keeps palette-strip textures ("TQCD...") out of the reduction, and runs the model check.
//
// - Variants are prototypes named "#<colour>!<scale>!<new texture>#<model>" (colour as a signed
//   decimal, model lower-cased); a second request for the same variant clones the registered one.
//   They go with Free_Assets like every prototype.
// - House-colour textures are entered in the texture table as "#<colour>#<texture>". A texture
//   takes part when its name begins with "TQC" (ignoring case); the fourth letter picks the method:
//   "A" recolours by hue, "D" writes a palette strip, any other replaces the palette colours. A mesh
//   takes part when the part of its name after the first "." begins with "HOUSECOLOR".
// - The model check loads every model file under "Art\Y3D\" and opens every DDS file under
//   "Art\Textures\" of the game file system and writes one line per problem and a summary.
// - Its construction registers the aggregate loader (chunk 0x600).
//
// Render thread only, like its base.

#include <cstdint>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"

class RenderObjClass;
class TextureClass;

class Y3DAssetManager : public YY3DAssetManager {
public:
    // Longest file name Load_3D_Assets looks at, in characters.
    static constexpr size_t MAX_LOAD_NAME = 511;
    // Longest model or texture name taken into a variant name, in characters.
    static constexpr size_t MAX_VARIANT_NAME = 254;
    // A rescale counts when the scale differs from 1 by more than this.
    static constexpr float SCALE_TOLERANCE = 0.01f;

    Y3DAssetManager();
    ~Y3DAssetManager() override;

    // True at once when a prototype of the file's base name (the name cut at its last ".") is
    // registered; otherwise the base load.
    bool Load_3D_Assets(const char* fileName) override;
    RenderObjClass* Create_Render_Obj(const char* name) override;
    HAnimClass* Get_HAnim(const char* name) override;
    // Names beginning with "TQCD" (ignoring case) are never reduced.
    TextureClass* Get_Texture(const char* name, uint32_t mipLevels = 0, uint32_t format = 0,
                              bool allowCompression = true, bool noCreate = false, bool allowReduction = true) override;

    // The plain object when the colour's low 24 bits are 0, the scale is within 1 ± 0.01 and no pair
    // of texture names is given; otherwise a new object of the variant, built once per variant name.
    // Null for an unknown model. The object's house-colour field holds the colour.
    virtual RenderObjClass* Create_Render_Obj_Variant(const char* name, float scale, uint32_t colour,
                                                      const char* oldTexture = nullptr,
                                                      const char* newTexture = nullptr);
    // Replaces every use of the old texture by the new one in the object and its sub-objects; true
    // when any use was replaced.
    bool Replace_Texture_By_Name(RenderObjClass* object, const char* oldName, const char* newName);
    // The house-colour texture of the source in the colour, entered in the texture table, with the
    // caller's reference; null for generated ("!") textures, formats the method cannot change and
    // failures (the source is left as it is).
    TextureClass* Create_House_Color_Texture(TextureClass* source, uint32_t colour);

    // Writes the model-check log (replacing it) and answers the rejected total: unreadable files,
    // rejected chunks and rejected DDS files; -1 when the log cannot be written or there is no game
    // file system. The assets loaded by the check stay loaded.
    int32_t Run_Model_Check(const char* logPath);

    // The variant names.
    static std::string Variant_Name(const char* model, float scale, uint32_t colour, const char* newTexture);
    static std::string House_Color_Texture_Name(const char* texture, uint32_t colour);

private:
    // Makes meshes that will be coloured private (and their materials unique for house-colour
    // meshes); descends into hierarchical LOD models.
    void Prepare_Variant(RenderObjClass& object, bool rescaled, bool coloured);
    bool Recolor_Render_Obj(RenderObjClass& object, uint32_t colour);
    bool Replace_Texture_In_Render_Obj(RenderObjClass& object, TextureClass* oldTexture, TextureClass* newTexture);
};

// The hue recolour of house-colour textures over rows of A8R8G8B8 (32) or A4R4G4B4 (16) texels:
// every texel whose alpha is below the maximum takes the colour's hue, its saturation scaled by the
// colour's and keeps its value; every texel leaves with the maximum alpha.
void Recolor_Pixels_32(uint8_t* bits, int32_t pitch, uint32_t width, uint32_t height, uint32_t colour);
void Recolor_Pixels_16(uint8_t* bits, int32_t pitch, uint32_t width, uint32_t height, uint32_t colour);

// One top-level chunk of a model file as the model check expects it: its id and the name its first
// record gives ("" when it gives none).
struct ModelChunkEntry {
    uint32_t Id;
    std::string Name;
};
// The top-level chunks of the bytes, up to the first chunk that runs past the end.
std::vector<ModelChunkEntry> Scan_Model_File(const uint8_t* bytes, size_t size);
