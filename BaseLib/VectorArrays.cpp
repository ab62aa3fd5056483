/*
 * Runs simple element-by-element loops over arrays that the caller owns and has sized; nothing is
 * allocated and no state is kept. One group clears, measures, normalises, clamps or copies
 * vectors, another joins colours and alphas into four-component vectors, and the last collects
 * elements through an index list. A count of 0 or less falls through the loops or is caught by a
 * test up front.
 */
#include "BaseLib/VectorArrays.h"

#include <algorithm>

void Vector3_Array_Clear(Vector3* array, int count)
{
    for (int i = 0; i < count; ++i) {
        array[i] = Vector3();
    }
}

void Vector3_Array_Min_Max(const Vector3* array, Vector3& outMin, Vector3& outMax, int count)
{
    if (count <= 0) {
        return;
    }
    // Starting from the first element rather than from zero keeps the origin out of the result.
    // (1, 5, 2) and (3, 4, 2) give the minimum (1, 4, 2) and the maximum (3, 5, 2).
    Vector3 lo = array[0];
    Vector3 hi = array[0];
    for (int i = 1; i < count; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::min(lo[axis], array[i][axis]);
            hi[axis] = std::max(hi[axis], array[i][axis]);
        }
    }
    outMin = lo;
    outMax = hi;
}

void Vector3_Array_Normalize(Vector3* array, int count)
{
    for (int i = 0; i < count; ++i) {
        array[i].Normalize();
    }
}

void Vector4_Clamp_Array(Vector4* dst, const Vector4* src, float low, float high, int count)
{
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) {
            // std::clamp requires low <= high. With 0 and 1, (-0.5, 0.3, 2, 1) becomes (0, 0.3, 1,
            // 1).
            dst[i][c] = std::clamp(src[i][c], low, high);
        }
    }
}

void Vector4_From_Color_And_Alphas(Vector4* dst, const Vector3& color, const float* alphas, int count)
{
    for (int i = 0; i < count; ++i) {
        dst[i] = Vector4(color, alphas[i]);
    }
}

void Vector4_From_Colors_And_Alpha(Vector4* dst, const Vector3* colors, float alpha, int count)
{
    for (int i = 0; i < count; ++i) {
        dst[i] = Vector4(colors[i], alpha);
    }
}

void Vector4_From_Colors_And_Alphas(Vector4* dst, const Vector3* colors, const float* alphas, int count)
{
    for (int i = 0; i < count; ++i) {
        dst[i] = Vector4(colors[i], alphas[i]);
    }
}

void Vector4_Copy_Array(Vector4* dst, const Vector4* src, int count)
{
    // A negative count would put the end of the range before its start, so it must not reach
    // std::copy.
    if (count > 0) {
        std::copy(src, src + count, dst);
    }
}

namespace {

// An index may occur more than once: indices 2, 0, 2 write src[2], src[0], src[2].
template <typename T>
void gatherIndexed(T* dst, const T* src, const uint32_t* indices, int count)
{
    for (int i = 0; i < count; ++i) {
        dst[i] = src[indices[i]];
    }
}

} // namespace

void Gather_Indexed_Bytes(uint8_t* dst, const uint8_t* src, const uint32_t* indices, int count)
{
    gatherIndexed(dst, src, indices, count);
}

void Gather_Indexed_Floats(float* dst, const float* src, const uint32_t* indices, int count)
{
    int i = 0;
    // Handles whole groups of four and leaves the rest to the loop below. With count 10 the groups
    // start at 0 and 4, and elements 8 and 9 follow singly; a count below 4 skips this loop.
    for (; i + 4 <= count; i += 4) {
        dst[i] = src[indices[i]];
        dst[i + 1] = src[indices[i + 1]];
        dst[i + 2] = src[indices[i + 2]];
        dst[i + 3] = src[indices[i + 3]];
    }
    for (; i < count; ++i) {
        dst[i] = src[indices[i]];
    }
}

void Gather_Indexed_Vector3(Vector3* dst, const Vector3* src, const uint32_t* indices, int count)
{
    gatherIndexed(dst, src, indices, count);
}

void Gather_Indexed_Vector4(Vector4* dst, const Vector4* src, const uint32_t* indices, int count)
{
    gatherIndexed(dst, src, indices, count);
}
