/*
 * Supplies value arithmetic on three floats: plain operators return new vectors, compound ones
 * change the left side. Distance, Lerp and Normalize are built from these operators and the length
 * functions, so a change to one of those carries through to them.
 */
#pragma once
// Three-component float vector: positions, directions, extents (world units) and colours (0..1).

#include <cmath>

class Vector3 {
public:
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : X(x), Y(y), Z(z) {}

    // Lets loops address a component by axis number: 0 is X, 1 is Y, 2 is Z. The three members
    // must keep this order and stay adjacent.
    float& operator[](int i) { return (&X)[i]; }
    const float& operator[](int i) const { return (&X)[i]; }

    void Set(float x, float y, float z)
    {
        X = x;
        Y = y;
        Z = z;
    }

    Vector3 operator-() const { return {-X, -Y, -Z}; }
    Vector3 operator+(const Vector3& v) const { return {X + v.X, Y + v.Y, Z + v.Z}; }
    Vector3 operator-(const Vector3& v) const { return {X - v.X, Y - v.Y, Z - v.Z}; }
    Vector3 operator*(float s) const { return {X * s, Y * s, Z * s}; }
    Vector3 operator/(float s) const { return {X / s, Y / s, Z / s}; }
    Vector3& operator+=(const Vector3& v)
    {
        X += v.X;
        Y += v.Y;
        Z += v.Z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v)
    {
        X -= v.X;
        Y -= v.Y;
        Z -= v.Z;
        return *this;
    }
    Vector3& operator*=(float s)
    {
        X *= s;
        Y *= s;
        Z *= s;
        return *this;
    }
    Vector3& operator/=(float s)
    {
        X /= s;
        Y /= s;
        Z /= s;
        return *this;
    }
    bool operator==(const Vector3& v) const { return X == v.X && Y == v.Y && Z == v.Z; }
    bool operator!=(const Vector3& v) const { return !(*this == v); }

    float Length2() const { return X * X + Y * Y + Z * Z; }
    float Length() const { return std::sqrt(Length2()); }

    // Scales to unit length; a zero vector stays zero.
    void Normalize()
    {
        // Testing the squared length keeps (0, 0, 0) away from the division, which would give NaN.
        // A vector so short that its squares underflow to 0 is also left as it is. For (3, 0, 4)
        // len2 is 25 and the result is (0.6, 0, 0.8).
        const float len2 = Length2();
        if (len2 != 0.0f) {
            *this /= std::sqrt(len2);
        }
    }

    static float Dot_Product(const Vector3& a, const Vector3& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
    static Vector3 Cross_Product(const Vector3& a, const Vector3& b)
    {
        // The order of the arguments sets the sign: (1, 0, 0) and (0, 1, 0) give (0, 0, 1),
        // swapped they give (0, 0, -1).
        return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Length(); }
    // a + (b - a) * t.
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
};

// A free function, because a member operator cannot have a float on its left side.
inline Vector3 operator*(float s, const Vector3& v)
{
    return v * s;
}
