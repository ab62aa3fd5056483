#include "BaseLib/Matrix3D.h"

#include "BaseLib/Matrix4x4.h"
#include "BaseLib/Quaternion.h"

#include <cmath>

Matrix3D::Matrix3D(const Matrix3x3& rotation, const Vector3& translation)
{
    Set_Rotation(rotation);
    Set_Translation(translation);
}

void Matrix3D::Set_Z_Rotation(float angle, const Vector3& position)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Row[0].Set(c, -s, 0.0f, position.X);
    Row[1].Set(s, c, 0.0f, position.Y);
    Row[2].Set(0.0f, 0.0f, 1.0f, position.Z);
}

Matrix3x3 Matrix3D::Get_Rotation() const
{
    return {{Row[0].X, Row[0].Y, Row[0].Z}, {Row[1].X, Row[1].Y, Row[1].Z}, {Row[2].X, Row[2].Y, Row[2].Z}};
}

void Matrix3D::Set_Rotation(const Matrix3x3& rotation)
{
    for (int i = 0; i < 3; ++i) {
        Row[i].X = rotation[i].X;
        Row[i].Y = rotation[i].Y;
        Row[i].Z = rotation[i].Z;
    }
}

float Matrix3D::Get_Z_Rotation() const
{
    return static_cast<float>(std::atan2(static_cast<double>(Row[1].X), static_cast<double>(Row[0].X)));
}

namespace {

// Replaces columns a and b of the 3x3 by (ca cos + cb sin, cb cos - ca sin).
void rotateColumns(Matrix3D& m, int a, int b, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int i = 0; i < 3; ++i) {
        const float va = m[i][a];
        const float vb = m[i][b];
        m[i][a] = va * c + vb * s;
        m[i][b] = vb * c - va * s;
    }
}

// Rows a and b of the 3x3 become (ra cos - rb sin, ra sin + rb cos): the axis rotation applied
// on the left. The translation column is left alone.
void preRotateRows(Matrix3D& m, int a, int b, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int j = 0; j < 3; ++j) {
        const float va = m[a][j];
        const float vb = m[b][j];
        m[a][j] = va * c - vb * s;
        m[b][j] = va * s + vb * c;
    }
}

} // namespace

void Matrix3D::Rotate_X(float angle)
{
    rotateColumns(*this, 1, 2, angle);
}
// About Y the pair is (c2, c0): c2' = c2 cos + c0 sin, c0' = c0 cos - c2 sin.
void Matrix3D::Rotate_Y(float angle)
{
    rotateColumns(*this, 2, 0, angle);
}
void Matrix3D::Rotate_Z(float angle)
{
    rotateColumns(*this, 0, 1, angle);
}
void Matrix3D::In_Place_Pre_Rotate_X(float angle)
{
    preRotateRows(*this, 1, 2, angle);
}
void Matrix3D::In_Place_Pre_Rotate_Y(float angle)
{
    preRotateRows(*this, 2, 0, angle);
}
void Matrix3D::In_Place_Pre_Rotate_Z(float angle)
{
    preRotateRows(*this, 0, 1, angle);
}

Vector3 Matrix3D::Rotate_Vector(const Vector3& v) const
{
    return {Row[0].X * v.X + Row[0].Y * v.Y + Row[0].Z * v.Z, Row[1].X * v.X + Row[1].Y * v.Y + Row[1].Z * v.Z,
            Row[2].X * v.X + Row[2].Y * v.Y + Row[2].Z * v.Z};
}

Vector3 Matrix3D::Transform_Vector(const Vector3& p) const
{
    return {Row[0].X * p.X + Row[0].Y * p.Y + Row[0].Z * p.Z + Row[0].W,
            Row[1].X * p.X + Row[1].Y * p.Y + Row[1].Z * p.Z + Row[1].W,
            Row[2].X * p.X + Row[2].Y * p.Y + Row[2].Z * p.Z + Row[2].W};
}

void Matrix3D::Multiply(const Matrix3D& a, const Matrix3D& b, Matrix3D& out)
{
    Matrix3D result;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            result[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        }
        result[i][3] += a[i][3];
    }
    out = result;
}

Matrix3D Matrix3D::operator*(const Matrix3D& b) const
{
    Matrix3D out;
    Multiply(*this, b, out);
    return out;
}

void Matrix3D::Set_From_Direction(const Vector3& position, const Vector3& direction)
{
    const float horizontal2 = direction.X * direction.X + direction.Y * direction.Y;
    const float length2 = horizontal2 + direction.Z * direction.Z;
    if (length2 == 0.0f) {
        Make_Identity();
        Set_Translation(position);
        return;
    }
    const float length = std::sqrt(length2);
    const float horizontal = std::sqrt(horizontal2);
    // cos/sin of heading and pitch without evaluating any angle.
    float cosHeading = 1.0f;
    float sinHeading = 0.0f;
    if (horizontal > 0.0f) {
        cosHeading = direction.X / horizontal;
        sinHeading = direction.Y / horizontal;
    }
    const float cosPitch = horizontal / length;
    const float sinPitch = direction.Z / length;

    // Columns: x = (ch cp, sh cp, sp), y = (-sh, ch, 0), z = x cross y = (-ch sp, -sh sp, cp).
    Row[0].Set(cosHeading * cosPitch, -sinHeading, -cosHeading * sinPitch, position.X);
    Row[1].Set(sinHeading * cosPitch, cosHeading, -sinHeading * sinPitch, position.Y);
    Row[2].Set(sinPitch, 0.0f, cosPitch, position.Z);
}

bool Matrix3D::Get_Inverse(Matrix3D& out) const
{
    float full[4][4] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            full[i][j] = Row[i][j];
        }
    }
    full[3][3] = 1.0f;
    if (!invertMatrix4(full, full)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        out[i].Set(full[i][0], full[i][1], full[i][2], full[i][3]);
    }
    return true;
}

void Matrix3D::Get_Orthogonal_Inverse(Matrix3D& out) const
{
    const Matrix3x3 transposed = Get_Rotation().Transpose();
    const Vector3 translation = -(transposed * Get_Translation());
    out = Matrix3D(transposed, translation);
}

void Matrix3D::Object_Look_At(Matrix3D& out, const Vector3& position, const Vector3& target, float roll)
{
    out.Set_From_Direction(position, target - position);
    out.Rotate_X(roll);
}

void Matrix3D::Look_At(Matrix3D& out, const Vector3& eye, const Vector3& target, float roll)
{
    Vector3 forward = target - eye;
    forward.Normalize();
    if (forward.Length2() == 0.0f) {
        forward.Set(1.0f, 0.0f, 0.0f);
    }
    const float horizontal = std::sqrt(forward.X * forward.X + forward.Y * forward.Y);
    // Right = forward x world up, horizontal; heading 0 (looking along +x) when vertical.
    Vector3 right(0.0f, -1.0f, 0.0f);
    if (horizontal > 0.0f) {
        right.Set(forward.Y / horizontal, -forward.X / horizontal, 0.0f);
    }
    const Vector3 back = -forward;
    const Vector3 up = Vector3::Cross_Product(back, right);
    out = Matrix3D(Matrix3x3(right, up, back).Transpose(), eye);
    out.Rotate_Z(roll);
}

void Matrix3D::Interpolate(const Matrix3D& from, const Matrix3D& to, float t, Matrix3D& out)
{
    if (t == 0.0f) {
        out = from;
        return;
    }
    if (t == 1.0f) {
        out = to;
        return;
    }
    Quaternion q;
    slerpQuaternion(q, Build_Quaternion(from), Build_Quaternion(to), t);
    const Vector3 translation = from.Get_Translation() * (1.0f - t) + to.Get_Translation() * t;
    out = Matrix3D(Build_Matrix3x3(q), translation);
}

void Matrix3D::Multiply_3x3(const Matrix3x3& in, Matrix3x3& out) const
{
    out = Get_Rotation() * in;
}

void Matrix3D::Transform_Center_Extent_AABox(const Matrix3D& m, const Vector3& center, const Vector3& extent,
                                             Vector3& outCenter, Vector3& outExtent)
{
    const Vector3 c = m.Transform_Vector(center);
    Vector3 e;
    for (int i = 0; i < 3; ++i) {
        e[i] = std::fabs(m[i][0] * extent.X) + std::fabs(m[i][1] * extent.Y) + std::fabs(m[i][2] * extent.Z);
    }
    outCenter = c;
    outExtent = e;
}

void Matrix3D::Transform_Min_Max_AABox(const Vector3& min, const Vector3& max, Vector3& outMin, Vector3& outMax) const
{
    Vector3 lo = Get_Translation();
    Vector3 hi = lo;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const float a = Row[i][j] * min[j];
            const float b = Row[i][j] * max[j];
            lo[i] += a < b ? a : b;
            hi[i] += a < b ? b : a;
        }
    }
    outMin = lo;
    outMax = hi;
}

namespace {

// The twelve matrix elements held by value: stores through the destination can then never force a
// reload of the matrix.
struct PointTransform {
    float m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23;

    void Apply(const Vector3& p, Vector3& out) const
    {
        const float x = p.X, y = p.Y, z = p.Z;
        out.X = m00 * x + m01 * y + m02 * z + m03;
        out.Y = m10 * x + m11 * y + m12 * z + m13;
        out.Z = m20 * x + m21 * y + m22 * z + m23;
    }
};

} // namespace

void Matrix3D::Transform_Points(Vector3* __restrict dst, const Vector3* __restrict src, const Matrix3D& m, int count)
{
    const PointTransform t{m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1],
                           m[1][2], m[1][3], m[2][0], m[2][1], m[2][2], m[2][3]};
    // Whole blocks of eight points first: a loop with a fixed trip count is vectorised at the
    // default optimisation level (eight lanes of a 256-bit register), an open-ended one is not.
    // Every lane performs the same multiplies and adds in the same order as the scalar tail, so
    // the results are bit-identical whichever path a point takes.
    constexpr int BLOCK = 8;
    int i = 0;
    for (; i + BLOCK <= count; i += BLOCK) {
        for (int k = 0; k < BLOCK; ++k) {
            t.Apply(src[i + k], dst[i + k]);
        }
    }
    for (; i < count; ++i) {
        t.Apply(src[i], dst[i]);
    }
}
