/*
 * Holds four floats by value with component-wise arithmetic. W is treated like the other
 * components: nothing here divides by it, and the dot product includes it.
 */
#pragma once
// Four-component float vector: homogeneous points and colours with alpha (0..1).

#include "BaseLib/Vector3.h"

class Vector4 {
public:
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : X(x), Y(y), Z(z), W(w) {}
    // Extends a three-component vector by a fourth value, which is how the array functions join a
    // colour with its alpha.
    constexpr Vector4(const Vector3& v, float w) : X(v.X), Y(v.Y), Z(v.Z), W(w) {}

    // 0 to 3 give X, Y, Z, W; this relies on the members staying adjacent and in this order.
    float& operator[](int i) { return (&X)[i]; }
    const float& operator[](int i) const { return (&X)[i]; }

    void Set(float x, float y, float z, float w)
    {
        X = x;
        Y = y;
        Z = z;
        W = w;
    }

    Vector4 operator+(const Vector4& v) const { return {X + v.X, Y + v.Y, Z + v.Z, W + v.W}; }
    Vector4 operator-(const Vector4& v) const { return {X - v.X, Y - v.Y, Z - v.Z, W - v.W}; }
    Vector4 operator*(float s) const { return {X * s, Y * s, Z * s, W * s}; }
    bool operator==(const Vector4& v) const { return X == v.X && Y == v.Y && Z == v.Z && W == v.W; }

    static float Dot_Product(const Vector4& a, const Vector4& b)
    {
        return a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W;
    }
};
