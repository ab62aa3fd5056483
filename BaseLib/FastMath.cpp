/*
 * Answers sine, cosine and arc functions from one shared set of tables. Fast_Sin blends two
 * neighbouring entries and Fast_Cos reuses it a quarter turn ahead, while the arc functions share
 * arcIndex and return a single entry.
 */
#include "BaseLib/FastMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

FastMathTables buildTables()
{
    FastMathTables tables{};
    for (int i = 0; i < FAST_TABLE_SIZE; ++i) {
        tables.Sin[i] = static_cast<float>(std::sin(i * (2.0 * std::numbers::pi / FAST_TABLE_SIZE)));
        const double x = -1.0 + i / 512.0;
        tables.Arc_Cos[i] = static_cast<float>(std::acos(x));
        tables.Arc_Sin[i] = static_cast<float>(std::asin(x));
        const double s = std::sqrt(1.0 - x * x);
        tables.Reciprocal_Sin[i] = s > 0.0 ? static_cast<float>(1.0 / s) : 0.0f;
    }
    return tables;
}

int arcIndex(float x)
{
    if (!(x > -1.0f)) { // also catches NaN
        return 0;
    }
    // x = 0.5 gives 1.5 * 512 = 768, the entry for acos(0.5). x = 1 gives 1024, one past the end,
    // so it is held to 1023 and Fast_Acos(1) answers about 0.0625 rather than 0.
    const float scaled = std::nearbyint((x + 1.0f) * FAST_ARC_INDEX_SCALE);
    return std::min(static_cast<int>(scaled), FAST_TABLE_SIZE - 1);
}

} // namespace

const FastMathTables& Get_Fast_Math_Tables()
{
    static const FastMathTables tables = buildTables();
    return tables;
}

float Fast_Sin(float angle)
{
    // Angles so large that the table position is no longer finite answer like infinite ones.
    const float position = angle * FAST_SIN_INDEX_SCALE;
    if (!std::isfinite(position)) {
        return 0.0f;
    }
    const float* table = Get_Fast_Math_Tables().Sin;
    // Rounding down keeps the fraction in range for negative angles: position -0.25 gives whole -1
    // and fraction 0.75, the mask turns -1 into entry 1023, and its neighbour wraps to entry 0.
    const float whole = std::floor(position);
    const float fraction = position - whole;
    // fmod keeps huge angles inside the integer range before masking.
    const int index = static_cast<int>(std::fmod(whole, static_cast<float>(FAST_TABLE_SIZE))) & (FAST_TABLE_SIZE - 1);
    const float a = table[index];
    const float b = table[(index + 1) & (FAST_TABLE_SIZE - 1)];
    return a + (b - a) * fraction;
}

float Fast_Cos(float angle)
{
    return Fast_Sin(angle + std::numbers::pi_v<float> / 2.0f);
}

float Fast_Acos(float x)
{
    return Get_Fast_Math_Tables().Arc_Cos[arcIndex(x)];
}

float Fast_Asin(float x)
{
    return Get_Fast_Math_Tables().Arc_Sin[arcIndex(x)];
}

float Fast_Inv_Sin_Of_Acos(float x)
{
    return Get_Fast_Math_Tables().Reciprocal_Sin[arcIndex(x)];
}

uint32_t gcd(uint32_t a, uint32_t b)
{
    return std::gcd(a, b);
}

uint32_t Next_Power_Of_Two(uint32_t n)
{
    // std::bit_ceil is undefined when its result does not fit, so larger values are caught first.
    return n > 0x80000000u ? 0x80000000u : std::bit_ceil(n);
}
