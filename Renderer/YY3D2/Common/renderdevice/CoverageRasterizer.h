#pragma once
// CoverageRasterizerClass: a byte mask that meshes draw their triangles into, for coverage questions
// asked without the graphics device (special render pass kind SPECIAL_RENDER_COVERAGE). The owner
// sizes it and fills it (typically with 0xFF); a drawn triangle sets the bytes of its pixels to 0.
// Render thread only.

#include <cstdint>
#include <vector>

#include "BaseLib/Vector2.h"

class CoverageRasterizerClass {
public:
    CoverageRasterizerClass(int32_t width, int32_t height, uint8_t fill = 0xFF);

    int32_t Get_Width() const { return width; }
    int32_t Get_Height() const { return height; }
    uint8_t Get_Byte(int32_t x, int32_t y) const { return mask[size_t(y) * size_t(width) + size_t(x)]; }
    const std::vector<uint8_t>& Peek_Mask() const { return mask; }
    void Clear(uint8_t fill) { mask.assign(mask.size(), fill); }

    // Maps clip-space x and y (-1..1) to raster units: v' = h v + h with h half the size.
    Vector2 To_Raster(float x, float y) const;
    // Fills the triangle given in raster units: corners sorted by y, rows from the top corner's
    // rounded y to the bottom one's (excluded), each row's span [left, right) rounded and clipped to
    // the mask. Bytes of covered pixels become 0.
    void Fill_Triangle(const Vector2& p0, const Vector2& p1, const Vector2& p2);

private:
    int32_t width;
    int32_t height;
    std::vector<uint8_t> mask;
};
