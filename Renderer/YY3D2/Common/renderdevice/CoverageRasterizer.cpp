/*
 * Turns triangles into zeroed bytes of a width by height mask, one row at a time. Callers pass
 * clip-space points through To_Raster first, because Fill_Triangle works in raster units. Drawing
 * only clears bytes, so the order of triangles does not matter and overlaps are harmless.
 */
#include "Renderer/YY3D2/Common/renderdevice/CoverageRasterizer.h"

#include <algorithm>
#include <cmath>

CoverageRasterizerClass::CoverageRasterizerClass(int32_t newWidth, int32_t newHeight, uint8_t fill)
    : width(std::max(newWidth, 0)), height(std::max(newHeight, 0)), mask(size_t(width) * size_t(height), fill)
{}

Vector2 CoverageRasterizerClass::To_Raster(float x, float y) const
{
    const float halfWidth = float(width) * 0.5f;
    const float halfHeight = float(height) * 0.5f;
    return Vector2(halfWidth * x + halfWidth, halfHeight * y + halfHeight);
}

void CoverageRasterizerClass::Fill_Triangle(const Vector2& p0, const Vector2& p1, const Vector2& p2)
{
    // A NaN would break the ordering std::sort relies on, so one bad corner drops the triangle.
    for (const Vector2* p : {&p0, &p1, &p2})
        if (!std::isfinite(p->X) || !std::isfinite(p->Y))
            return;
    const Vector2* corner[3] = {&p0, &p1, &p2};
    std::sort(std::begin(corner), std::end(corner), [](const Vector2* a, const Vector2* b) { return a->Y < b->Y; });
    const Vector2& top = *corner[0];
    const Vector2& middle = *corner[1];
    const Vector2& bottom = *corner[2];
    // Far outside the mask the rows are clipped anyway; the limits keep the integer steps defined.
    const auto row_of = [&](float y) { return int64_t(std::lround(std::clamp(y, -1.0f, float(height) + 1.0f))); };
    const int64_t yTop = row_of(top.Y);
    const int64_t yMiddle = row_of(middle.Y);
    const int64_t yBottom = row_of(bottom.Y);
    // This also keeps the division for longSlope away from zero.
    if (yBottom <= yTop)
        return;
    const float longSlope = (bottom.X - top.X) / float(yBottom - yTop);
    // A flat upper or lower part gets slope 0, which no row then uses.
    const float upperSlope = yMiddle > yTop ? (middle.X - top.X) / float(yMiddle - yTop) : 0.0f;
    const float lowerSlope = yBottom > yMiddle ? (bottom.X - middle.X) / float(yBottom - yMiddle) : 0.0f;
    // Corners (0,0), (4,2), (0,4) clear nothing in row 0, then x 0..1, 0..3 and 0..1.
    for (int64_t y = std::max<int64_t>(yTop, 0); y < std::min<int64_t>(yBottom, height); ++y) {
        const float longX = top.X + float(y - yTop) * longSlope;
        const float shortX =
            y < yMiddle ? top.X + float(y - yTop) * upperSlope : middle.X + float(y - yMiddle) * lowerSlope;
        // The middle corner may lie on either side of the long edge, hence min and max.
        const float left = std::clamp(std::min(longX, shortX), 0.0f, float(width));
        const float right = std::clamp(std::max(longX, shortX), 0.0f, float(width));
        const int64_t from = std::lround(left);
        const int64_t to = std::lround(right);
        uint8_t* row = mask.data() + size_t(y) * size_t(width);
        for (int64_t x = from; x < to; ++x)
            row[x] = 0;
    }
}
