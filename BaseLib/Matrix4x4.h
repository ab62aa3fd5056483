#pragma once
// Matrix4x4: 4x4 float matrix stored as four rows. Transforms here treat points as columns
// (p' = M p) unless stated otherwise; the plain helpers at the end use the row-vector convention
// of texture and water transforms (p' = p M, translation in the last row).

#include "BaseLib/Vector3.h"
#include "BaseLib/Vector4.h"

class Matrix3D;

class Matrix4x4 {
public:
    Vector4 Row[4] = {
        {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};

    Matrix4x4() = default;
    Matrix4x4(const Vector4& r0, const Vector4& r1, const Vector4& r2, const Vector4& r3) : Row{r0, r1, r2, r3} {}
    explicit Matrix4x4(const Matrix3D& m);

    Vector4& operator[](int i) { return Row[i]; }
    const Vector4& operator[](int i) const { return Row[i]; }
    bool operator==(const Matrix4x4& m) const;

    void Make_Identity() { *this = Matrix4x4(); }
    Matrix4x4 Transpose() const;
    Matrix4x4 operator*(const Matrix4x4& b) const;

    // out = a x b with b taken as 4x4 whose last row is (0, 0, 0, 1). `out` may be `a`.
    static void Multiply_Matrix3D(const Matrix4x4& a, const Matrix3D& b, Matrix4x4& out);
    // out[i] = m (in[i], 1) for i < count; arrays must not overlap.
    static void Transform_Vector3_Array(Vector4* out, const Vector3* in, const Matrix4x4& m, int count);
    // Rows (cos, sin, 0, 0), (-sin, cos, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1); radians.
    static void Make_Z_Rotation(Matrix4x4& out, float radians);
};

// Row-vector helpers over plain float[4][4] arrays (texture-coordinate and water transforms).
// out = a x b; `out` may alias either input.
void multiplyMatrix4(const float a[4][4], float out[4][4], const float b[4][4]);
// General inverse by Gauss-Jordan elimination with partial pivoting; false and `out` untouched
// when singular. `out` may alias `m`.
bool invertMatrix4(const float m[4][4], float out[4][4]);
void makeScaleMatrix4(float out[4][4], float sx, float sy, float sz);
// Translation in the last row: (x, y, z, 1) maps to (x + tx, y + ty, z + tz, 1).
void makeTranslationMatrix4(float out[4][4], float tx, float ty, float tz);
