#pragma once
// Units and conversions the terrain's drawing, lighting and mask share: a cell is 10 world units,
// a height byte 0.625 units, a block row 128 vertices.

#include <algorithm>
#include <cstdint>

namespace TerrainUnits {

inline constexpr float CELL_UNITS = 10.0f;
inline constexpr float HEIGHT_UNITS = 0.625f;
inline constexpr int32_t ROW_VERTICES = 128;

inline int32_t positiveModulo(int32_t value, int32_t modulus)
{
    return ((value % modulus) + modulus) % modulus;
}

// The one float-to-int conversion for positions that particles and scripts set: truncation toward
// zero, saturating at +-2^24, NaN gives 0.
inline int32_t saturatingInt(float value)
{
    if (!(value == value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, -16777216.0f, 16777216.0f));
}

} // namespace TerrainUnits
