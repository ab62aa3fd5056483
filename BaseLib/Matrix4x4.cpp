/*
 * Builds, multiplies, transposes and inverts 4x4 matrices, both as the class and as plain float
 * arrays. Products sum row by column in either form, so the vector convention lies in how a matrix
 * is filled: the class constructor keeps a 3x4 translation in the last column, while
 * makeTranslationMatrix4 puts it in the last row. Results that may overlap an input are finished
 * in local storage before being stored.
 */
#include "BaseLib/Matrix4x4.h"

#include "BaseLib/Matrix3D.h"

#include <cmath>
#include <cstring>
#include <utility>

Matrix4x4::Matrix4x4(const Matrix3D& m) : Row{m[0], m[1], m[2], {0.0f, 0.0f, 0.0f, 1.0f}} {}

bool Matrix4x4::operator==(const Matrix4x4& m) const
{
    return Row[0] == m.Row[0] && Row[1] == m.Row[1] && Row[2] == m.Row[2] && Row[3] == m.Row[3];
}

Matrix4x4 Matrix4x4::Transpose() const
{
    Matrix4x4 out;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out[i][j] = Row[j][i];
        }
    }
    return out;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const
{
    Matrix4x4 out;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out[i][j] = Row[i][0] * b[0][j] + Row[i][1] * b[1][j] + Row[i][2] * b[2][j] + Row[i][3] * b[3][j];
        }
    }
    return out;
}

void Matrix4x4::Multiply_Matrix3D(const Matrix4x4& a, const Matrix3D& b, Matrix4x4& out)
{
    out = a * Matrix4x4(b);
}

void Matrix4x4::Transform_Vector3_Array(Vector4* out, const Vector3* in, const Matrix4x4& m, int count)
{
    const Matrix4x4 local = m; // stores through `out` could otherwise alias the matrix
    for (int i = 0; i < count; ++i) {
        // W = 1 makes the last column add in as translation. The result keeps its own W and is not
        // divided by it.
        const Vector4 p(in[i], 1.0f);
        out[i].Set(Vector4::Dot_Product(local[0], p), Vector4::Dot_Product(local[1], p),
                   Vector4::Dot_Product(local[2], p), Vector4::Dot_Product(local[3], p));
    }
}

void Matrix4x4::Make_Z_Rotation(Matrix4x4& out, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // At 90 degrees (c = 0, s = 1) the row product p M takes (1, 0) to (0, 1), while the column
    // product M p takes it to (0, -1).
    out = Matrix4x4({c, s, 0.0f, 0.0f}, {-s, c, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
}

void multiplyMatrix4(const float a[4][4], float out[4][4], const float b[4][4])
{
    float result[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            result[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
        }
    }
    std::memcpy(out, result, sizeof(result));
}

bool invertMatrix4(const float m[4][4], float out[4][4])
{
    // Left half holds m, right half the identity. Row operations that turn the left into the
    // identity turn the right into the inverse.
    double work[4][8] = {};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            work[i][j] = m[i][j];
        }
        work[i][4 + i] = 1.0;
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            // Dividing by the largest remaining entry limits rounding growth; on a tie the upper
            // row stays.
            if (std::fabs(work[r][col]) > std::fabs(work[pivot][col])) {
                pivot = r;
            }
        }
        // Only an exact zero counts as singular. Nothing has been written to the output yet, so it
        // stays untouched.
        if (work[pivot][col] == 0.0) {
            return false;
        }
        if (pivot != col) {
            std::swap(work[pivot], work[col]);
        }
        const double scale = 1.0 / work[col][col];
        for (int j = 0; j < 8; ++j) {
            work[col][j] *= scale;
        }
        // Clears the column above and below the pivot, so no back substitution is needed
        // afterwards.
        for (int r = 0; r < 4; ++r) {
            if (r != col && work[r][col] != 0.0) {
                const double factor = work[r][col];
                for (int j = 0; j < 8; ++j) {
                    work[r][j] -= factor * work[col][j];
                }
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out[i][j] = static_cast<float>(work[i][4 + j]);
        }
    }
    return true;
}

void makeScaleMatrix4(float out[4][4], float sx, float sy, float sz)
{
    std::memset(out, 0, sizeof(float) * 16);
    out[0][0] = sx;
    out[1][1] = sy;
    out[2][2] = sz;
    out[3][3] = 1.0f;
}

void makeTranslationMatrix4(float out[4][4], float tx, float ty, float tz)
{
    // Unit scale gives the identity and clears the last row before the offsets go in.
    makeScaleMatrix4(out, 1.0f, 1.0f, 1.0f);
    out[3][0] = tx;
    out[3][1] = ty;
    out[3][2] = tz;
}
