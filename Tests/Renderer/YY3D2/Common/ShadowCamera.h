#pragma once
// The camera of the shadow tests: at a point above the ground (z up) looking at the origin, 50 degrees
// wide with a 4:3 picture, near 1; view and projection as the render core takes them (row vectors,
// depth 0..1).
#include <cmath>

#include "BaseLib/Matrix4x4.h"

namespace ShadowCamera {

inline void Look_At_Origin(float x, float y, float z, float far, Matrix4x4* view, Matrix4x4* projection)
{
    const float c[3] = {x, y, z};
    const float length = std::sqrt(x * x + y * y + z * z);
    const float f[3] = {-x / length, -y / length, -z / length};
    float r[3] = {f[1], -f[0], 0.0f}; // forward × (0, 0, 1)
    const float rl = std::sqrt(r[0] * r[0] + r[1] * r[1]);
    r[0] /= rl;
    r[1] /= rl;
    const float u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    const float back[3] = {-f[0], -f[1], -f[2]};
    auto dot = [&](const float* a) { return a[0] * c[0] + a[1] * c[1] + a[2] * c[2]; };
    for (int i = 0; i < 3; ++i)
        (*view)[i] = {r[i], u[i], back[i], 0.0f};
    (*view)[3] = {-dot(r), -dot(u), -dot(back), 1.0f};
    const float n = 1.0f;
    const float m00 = 1.0f / std::tan(25.0f * 3.14159265f / 180.0f);
    (*projection)[0] = {m00, 0, 0, 0};
    (*projection)[1] = {0, m00 * 4.0f / 3.0f, 0, 0};
    (*projection)[2] = {0, 0, -far / (far - n), -1.0f};
    (*projection)[3] = {0, 0, -far * n / (far - n), 0};
}

} // namespace ShadowCamera
