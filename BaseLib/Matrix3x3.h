/*
 * Rows are dotted with column vectors, so in a product the right-hand factor acts on the vector
 * first: (a * b) * v matches a * (b * v) up to rounding. For a pure rotation, Transpose gives the
 * inverse.
 */
#pragma once
// 3x3 float matrix stored as three rows (a rotation or an oriented box's basis).

#include "BaseLib/Vector3.h"

class Matrix3x3 {
public:
    Vector3 Row[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    Matrix3x3() = default;
    Matrix3x3(const Vector3& r0, const Vector3& r1, const Vector3& r2) : Row{r0, r1, r2} {}

    Vector3& operator[](int i) { return Row[i]; }
    const Vector3& operator[](int i) const { return Row[i]; }

    void Make_Identity() { *this = Matrix3x3(); }

    Matrix3x3 Transpose() const
    {
        return {{Row[0].X, Row[1].X, Row[2].X}, {Row[0].Y, Row[1].Y, Row[2].Y}, {Row[0].Z, Row[1].Z, Row[2].Z}};
    }

    Vector3 operator*(const Vector3& v) const
    {
        return {Vector3::Dot_Product(Row[0], v), Vector3::Dot_Product(Row[1], v), Vector3::Dot_Product(Row[2], v)};
    }

    Matrix3x3 operator*(const Matrix3x3& b) const
    {
        // Collects the product in a separate matrix, so m = m * m still reads the unchanged
        // operands for every element.
        Matrix3x3 out;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                out[i][j] = Row[i][0] * b[0][j] + Row[i][1] * b[1][j] + Row[i][2] * b[2][j];
            }
        }
        return out;
    }
};
