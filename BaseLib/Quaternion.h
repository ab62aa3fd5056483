#pragma once
// Rotation quaternions, stored x, y, z, w (w = cos(angle / 2)), and their interpolation.

#include "BaseLib/Matrix3x3.h"

class Matrix3D;

class Quaternion {
public:
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : X(x), Y(y), Z(z), W(w) {}

    float& operator[](int i) { return (&X)[i]; }
    const float& operator[](int i) const { return (&X)[i]; }

    static float Dot_Product(const Quaternion& a, const Quaternion& b)
    {
        return a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W;
    }
};

// Unit quaternion of the rotation part of `m` (trace method; the largest diagonal element leads when
// the trace is not positive).
Quaternion Build_Quaternion(const Matrix3D& m);
Quaternion Build_Quaternion(const Matrix3x3& m);
// Rotation matrix of `q`; `q` need not be exactly unit length (it is normalised first; a zero
// quaternion gives the identity).
Matrix3x3 Build_Matrix3x3(const Quaternion& q);

// Spherical interpolation along the shorter arc. c = A.B; for c < 0 B's weight is negated and |c|
// used. 1 - |c| < 1e-8: weights 1 - t, t. Otherwise theta = acos|c| (table for |c| <= 0.975, exact
// above) and the weights sin((1 - t) theta) / sin theta and sin(t theta) / sin theta with table
// sines. The result is not renormalised. `out` may be an input.
void slerpQuaternion(Quaternion& out, const Quaternion& a, const Quaternion& b, float t);

// Set-up shared by many interpolations between the same pair (animation channels).
struct SlerpInfoStruct {
    bool Flip = false;   // q1 is negated (q0 . q1 < 0)
    bool Linear = false; // 1 - |q0 . q1| < 0.001: plain linear blend
    float Theta = 0.0f;  // acos |q0 . q1|, radians
    float SinT = 0.0f;   // sin(Theta)
};

void Slerp_Setup(const Quaternion& q0, const Quaternion& q1, SlerpInfoStruct& info);
// Linear: (1 - t) q0 + t q1'; otherwise (sin((1 - t) a) q0 + sin(t a) q1') / sin a, with q1' = q1
// with the cached sign and a the cached angle.
void Cached_Slerp(const Quaternion& q0, const Quaternion& q1, float t, const SlerpInfoStruct& info, Quaternion& out);
