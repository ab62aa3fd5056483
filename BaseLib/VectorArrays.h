#pragma once
// Bulk operations over vector arrays. Counts are signed: a count of 0 or less does nothing.
// Source and destination arrays may not overlap unless stated otherwise.

#include "BaseLib/Vector3.h"
#include "BaseLib/Vector4.h"

#include <cstdint>

void Vector3_Array_Clear(Vector3* array, int count);
// Component-wise minimum and maximum of `count` vectors; outputs untouched for count <= 0.
void Vector3_Array_Min_Max(const Vector3* array, Vector3& outMin, Vector3& outMax, int count);
// Scales every vector of non-zero length to unit length; zero vectors stay zero.
void Vector3_Array_Normalize(Vector3* array, int count);

// Every component clamped to [low, high].
void Vector4_Clamp_Array(Vector4* dst, const Vector4* src, float low, float high, int count);
// dst[i] = (color, alphas[i]).
void Vector4_From_Color_And_Alphas(Vector4* dst, const Vector3& color, const float* alphas, int count);
// dst[i] = (colors[i], alpha).
void Vector4_From_Colors_And_Alpha(Vector4* dst, const Vector3* colors, float alpha, int count);
// dst[i] = (colors[i], alphas[i]).
void Vector4_From_Colors_And_Alphas(Vector4* dst, const Vector3* colors, const float* alphas, int count);
void Vector4_Copy_Array(Vector4* dst, const Vector4* src, int count);

// dst[i] = src[indices[i]] for i < count. Indices are trusted (callers build them from checked data).
void Gather_Indexed_Bytes(uint8_t* dst, const uint8_t* src, const uint32_t* indices, int count);
void Gather_Indexed_Floats(float* dst, const float* src, const uint32_t* indices, int count);
void Gather_Indexed_Vector3(Vector3* dst, const Vector3* src, const uint32_t* indices, int count);
void Gather_Indexed_Vector4(Vector4* dst, const Vector4* src, const uint32_t* indices, int count);
