/*
 * Holds a pair of floats by value; the plain operators return new vectors and the compound ones
 * change the left side in place.
 */
#pragma once
// Two-component float vector of the renderer library (texture coordinates, screen points).

#include <cmath>

class Vector2 {
public:
    float X = 0.0f;
    float Y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : X(x), Y(y) {}

    // Counts floats from X, so 0 gives X and 1 gives Y. X and Y must stay adjacent and in this
    // order, and the index is not checked.
    float& operator[](int i) { return (&X)[i]; }
    const float& operator[](int i) const { return (&X)[i]; }

    void Set(float x, float y)
    {
        X = x;
        Y = y;
    }

    Vector2 operator+(const Vector2& v) const { return {X + v.X, Y + v.Y}; }
    Vector2 operator-(const Vector2& v) const { return {X - v.X, Y - v.Y}; }
    Vector2 operator*(float s) const { return {X * s, Y * s}; }
    Vector2& operator+=(const Vector2& v)
    {
        X += v.X;
        Y += v.Y;
        return *this;
    }
    Vector2& operator-=(const Vector2& v)
    {
        X -= v.X;
        Y -= v.Y;
        return *this;
    }
    Vector2& operator*=(float s)
    {
        X *= s;
        Y *= s;
        return *this;
    }
    // Compares exactly, without a tolerance, so a NaN component makes a vector unequal even to
    // itself.
    bool operator==(const Vector2& v) const { return X == v.X && Y == v.Y; }

    float Length2() const { return X * X + Y * Y; }
    float Length() const { return std::sqrt(Length2()); }

    static float Dot_Product(const Vector2& a, const Vector2& b) { return a.X * b.X + a.Y * b.Y; }
};
