#pragma once
// Table-driven trigonometry for the renderer and small integer helpers.
// The tables are built once on first use and never change afterwards (safe to read from any thread).
// Display-side code only: simulation code uses the standard functions through Matrix3D.

#include <cstdint>

constexpr int FAST_TABLE_SIZE = 1024;
// Table index per radian of the sine table: 1024 / (2 pi).
constexpr float FAST_SIN_INDEX_SCALE = 162.97466f;
// Table steps per unit of the arc tables, which cover cosine/sine values -1 .. 1 - 1/512.
constexpr float FAST_ARC_INDEX_SCALE = 512.0f;

// The four 1,024-entry tables:
//  Sin[i]           = sin(i * 2 pi / 1024), one full turn;
//  Arc_Cos[i]       = acos(x_i), x_i = -1 + i / 512;
//  Arc_Sin[i]       = asin(x_i);
//  Reciprocal_Sin[i] = 1 / sin(acos(x_i)) = 1 / sqrt(1 - x_i^2); 0 at x = -1 where it has no value.
struct FastMathTables {
    float Sin[FAST_TABLE_SIZE];
    float Arc_Cos[FAST_TABLE_SIZE];
    float Arc_Sin[FAST_TABLE_SIZE];
    float Reciprocal_Sin[FAST_TABLE_SIZE];
};

const FastMathTables& Get_Fast_Math_Tables();

// The 1,024-entry sine table itself, for callers that index it: index = angle * 162.97466,
// rounded toward minus infinity, modulo 1024, interpolated linearly with the next entry (as
// Fast_Sin does). SinTable is the same table under the name the terrain code uses.
inline const float* Fast_Sin_Table()
{
    return Get_Fast_Math_Tables().Sin;
}
inline const float* SinTable()
{
    return Fast_Sin_Table();
}

// Sine by table: index = angle * 162.97466, rounded toward minus infinity, modulo 1024, then linear
// interpolation with the next entry. Any finite angle in radians; non-finite angles give 0.
float Fast_Sin(float angle);
// Cosine as Fast_Sin(angle + pi/2).
float Fast_Cos(float angle);
// Arc cosine and arc sine by table: the nearest entry (x rounded to the closest 1/512 step, values
// outside -1..1 clamped), no interpolation. Radians.
float Fast_Acos(float x);
float Fast_Asin(float x);
// 1 / sqrt(1 - x^2) by the same nearest-entry lookup.
float Fast_Inv_Sin_Of_Acos(float x);

// Greatest common divisor; gcd(a, 0) = a.
uint32_t gcd(uint32_t a, uint32_t b);

// 0 -> 1; a power of two -> itself; anything else -> the next higher power of two.
// Values above 2^31 have no 32-bit answer and give 0x80000000.
uint32_t Next_Power_Of_Two(uint32_t n);
inline uint32_t nearestPowerOfTwo(uint32_t n)
{
    return Next_Power_Of_Two(n);
}
