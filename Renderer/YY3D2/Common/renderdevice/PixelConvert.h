#pragma once
// Pixel conversion between engine formats on plain memory: texels decoded into one 32-bit colour
// (alpha in the top byte, then red, green, blue), optionally shifted in hue, saturation and value,
// and encoded into the destination's format; nearest-texel resampling when the sizes differ; and a
// reduce pass that leaves the next smaller mip level in the top-left quarter of the source.
// No device calls; any thread.

#include <cstdint>

// The colour of one texel; false for a format that is not decoded (the palette is read for P8 only,
// with entries of 3 bytes red, green, blue or 4 bytes alpha, red, green, blue).
bool Decode_Texel(uint32_t engineFormat, const uint8_t* texel, const uint8_t* palette, uint32_t paletteEntrySize,
                  uint32_t& argb);
// Writes the colour in the format; false (nothing written) for a format that is not encoded.
bool Encode_Texel(uint32_t engineFormat, uint32_t argb, uint8_t* texel);
// Bytes of one texel for the formats converted here; 0 for the others.
uint32_t Texel_Bytes(uint32_t engineFormat);
// Whether any of the three shift values is not 0.
bool Has_Colour_Shift(const float* shift);
// The colour shifted in hue (degrees), saturation and value; alpha kept.
uint32_t Shift_Colour(uint32_t argb, const float* shift);

// Copies the source into the destination (resampled by nearest texel when the sizes differ). A bump
// destination (U8V8, L6V5U5, X8L8V8U8) receives the offset map of the source's luminance instead. With
// `reduce` and equal sizes the source also receives, in its own format, the 2 × 2 means of itself at
// half size in its top-left corner (channels' low two bits dropped before adding). shift may be null.
void Convert_Pixels(uint8_t* destination, uint32_t destinationWidth, uint32_t destinationHeight,
                    uint32_t destinationPitch, uint32_t destinationFormat, uint8_t* source, uint32_t sourceWidth,
                    uint32_t sourceHeight, uint32_t sourcePitch, uint32_t sourceFormat, const uint8_t* palette,
                    uint32_t paletteEntrySize, bool reduce, const float* shift);
