#pragma once
// The water's textures and its quality look: which textures the water uses (the game data's or the
// program's own in "ProjectData\Textures\Wasser"), the strict reader of the own DDS files, the test
// that decides whether the quality look is drawn this frame, and small queries about the water that
// the display and the terrain renderer ask.
//
// Own DDS files: uncompressed 32-bit BGRA (masks R 0x00FF0000, G 0x0000FF00, B 0x000000FF,
// A 0xFF000000), 4..2048 texels a side, at most 12 mip levels and at least as many as the device
// makes for the full chain. Later levels cut off by the file's end stay as created.
//
// Display-only: nothing here feeds the simulation. Main thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TextureClass;

// The classic look (forces the game data's water textures and, unless its exception is set, turns
// the quality water off). Both off unless something sets them; nothing in the engine does yet.
struct WaterClassicLook {
    bool on = false;
    bool qualityWaterException = false;
};
WaterClassicLook& waterClassicLook();

// True when the program's own water textures are in use. Decided at the first question (the
// classic look forces the game textures; else the setting "Detail.WaterTexture", "ngx" in any case
// selecting the game's) and stored in the global data's water texture source.
bool useFreeWaterTextures();

// The own texture "ProjectData\Textures\Wasser\<fileName>": through the file system, else from the
// program's folder; null when missing or refused.
TextureClass* loadOwnWaterTexture(const char* fileName);
// The own texture when own textures are selected and it loads, else the game texture.
TextureClass* loadWaterTexture(const char* ownName, const char* gameName);

// The quality water test of this frame, and the same with the quality textures loaded.
bool isQualityWaterAvailable();
bool isQualityWaterActive();

// 1.0 under the quality look, else the minimum opacity of the transparency setting in effect.
float getWaterMinOpacity();
// 3 × the effective turbidity depth clamped to 16..160 (30 without a setting).
float getWaterTurbidityRange();

// The measurement values from the environment, read once: a non-zero selector answers the repeat
// count (SKV_WASSER_MESSUNG: 1..200, 1 when missing, 0 or negative), zero the variant
// (SKV_WASSER_FASSUNG, 0 when missing).
int32_t getWaterTestValue(int32_t selector);

namespace WaterTextureDetail {
// The water texture source for the classic-look flag and the setting's text: 0 game textures, 1 own.
int32_t waterTextureSourceFor(bool classicLook, std::string_view setting);
// The texture made from a whole own DDS file's bytes, or null (with the reason when given).
TextureClass* textureFromOwnDds(const uint8_t* bytes, std::size_t size, std::string* reason = nullptr);
// `folder` + "/" + the relative name (either separator); empty when the result leaves `folder`.
std::string pathInsideFolder(const std::string& folder, std::string_view relative);
// The environment texts as read (null: unset).
int32_t repeatCountFromText(const char* text);
int32_t variantFromText(const char* text);
// Forgets the environment values, so the next question reads them again (tests).
void forgetWaterTestValues();
} // namespace WaterTextureDetail
