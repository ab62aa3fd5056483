#pragma once
// Matrix3D: 3x4 float transform, rows (r00 r01 r02 tx), (r10 r11 r12 ty), (r20 r21 r22 tz).
// The left 3x3 is the rotation (its columns are the local x, y, z axes in world space), the last
// column the translation. A point p maps to R p + t.
//
// Simulation code uses the identity, the z-rotation setter, products, point and vector transforms,
// the in-place rotations, Get_Z_Rotation and Set_From_Direction: these feed the logic CRC. They are
// written with a fixed order of operations and must be built with -ffp-contract=off and without
// fast-math so every peer computes the same bits.

#include "BaseLib/Matrix3x3.h"
#include "BaseLib/Vector3.h"
#include "BaseLib/Vector4.h"

class Matrix3D {
public:
    Vector4 Row[3] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};

    Matrix3D() = default;
    Matrix3D(const Vector4& r0, const Vector4& r1, const Vector4& r2) : Row{r0, r1, r2} {}
    Matrix3D(const Matrix3x3& rotation, const Vector3& translation);

    Vector4& operator[](int i) { return Row[i]; }
    const Vector4& operator[](int i) const { return Row[i]; }
    bool operator==(const Matrix3D& m) const { return Row[0] == m.Row[0] && Row[1] == m.Row[1] && Row[2] == m.Row[2]; }

    void Make_Identity() { *this = Matrix3D(); }
    // Rotation by `angle` radians about z, at `position`:
    // rows (cos a, -sin a, 0, p.x), (sin a, cos a, 0, p.y), (0, 0, 1, p.z).
    void Set_Z_Rotation(float angle, const Vector3& position);

    Vector3 Get_Translation() const { return {Row[0].W, Row[1].W, Row[2].W}; }
    void Set_Translation(const Vector3& t)
    {
        Row[0].W = t.X;
        Row[1].W = t.Y;
        Row[2].W = t.Z;
    }
    Vector3 Get_X_Vector() const { return {Row[0].X, Row[1].X, Row[2].X}; }
    Vector3 Get_Y_Vector() const { return {Row[0].Y, Row[1].Y, Row[2].Y}; }
    Vector3 Get_Z_Vector() const { return {Row[0].Z, Row[1].Z, Row[2].Z}; }
    Matrix3x3 Get_Rotation() const;
    void Set_Rotation(const Matrix3x3& rotation);

    // Heading in radians, (-pi, pi]: atan2(r10, r00) evaluated in double precision, returned as float.
    float Get_Z_Rotation() const;

    // Rotations about the matrix's own axes (post-multiplication by the axis rotation), angles in radians.
    //  Y by a: c0' = c0 cos a - c2 sin a, c2' = c0 sin a + c2 cos a
    //  X by b: c1' = c1 cos b + c2 sin b, c2' = c2 cos b - c1 sin b
    //  Z by g: c0' = c0 cos g + c1 sin g, c1' = c1 cos g - c0 sin g
    void Rotate_X(float angle);
    void Rotate_Y(float angle);
    void Rotate_Z(float angle);
    // Rotations about the world axes through the matrix's own origin: the axis rotation is applied
    // before the transform's rotation (pre-multiplied); the translation stays where it is.
    void In_Place_Pre_Rotate_X(float angle);
    void In_Place_Pre_Rotate_Y(float angle);
    void In_Place_Pre_Rotate_Z(float angle);

    // Rotation part only (no translation).
    Vector3 Rotate_Vector(const Vector3& v) const;
    static void Rotate_Vector(const Matrix3D& m, const Vector3& v, Vector3& out) { out = m.Rotate_Vector(v); }
    // Full transform of a point.
    Vector3 Transform_Vector(const Vector3& p) const;
    static void Transform_Vector(const Matrix3D& m, const Vector3& p, Vector3& out) { out = m.Transform_Vector(p); }
    Vector3 operator*(const Vector3& p) const { return Transform_Vector(p); }

    // out = a x b (b applied first). `out` may be `a` or `b`.
    static void Multiply(const Matrix3D& a, const Matrix3D& b, Matrix3D& out);
    Matrix3D operator*(const Matrix3D& b) const;

    // Transform at `position` whose x axis points along `direction`: heading from its x and y, pitch
    // from its z, no roll (the y axis stays horizontal, the z axis as close to world up as possible).
    // A vertical direction keeps heading 0 (y axis = world y). A zero direction gives the identity
    // rotation at the position. Uses only products, sums, divisions and square roots.
    void Set_From_Direction(const Vector3& position, const Vector3& direction);
    static void Set_From_Direction(Matrix3D& out, const Vector3& position, const Vector3& direction)
    {
        out.Set_From_Direction(position, direction);
    }

    // General inverse: the 3x4 taken as 4x4 with last row (0 0 0 1), Gauss-Jordan elimination with
    // partial pivoting. Returns false and leaves `out` untouched when the matrix is singular.
    bool Get_Inverse(Matrix3D& out) const;
    // Inverse of a rigid transform: transposed rotation, translation -(R^T t).
    void Get_Orthogonal_Inverse(Matrix3D& out) const;

    // Object transform at `position` whose x axis points at `target`, then rolled by `roll` radians
    // about that axis. Position equal to target gives the identity rotation rolled about x.
    static void Object_Look_At(Matrix3D& out, const Vector3& position, const Vector3& target, float roll);
    // Camera transform at `eye` looking at `target` along its local -Z (+X right, +Y up, world z up),
    // turned by `roll` radians about the line of sight. Looking straight up or down keeps heading 0.
    static void Look_At(Matrix3D& out, const Vector3& eye, const Vector3& target, float roll);

    // Blend of two rigid transforms: rotation by slerpQuaternion of their rotations, translation
    // (1 - t) a + t b. t = 0 gives `from` and t = 1 gives `to` exactly. `out` may be an input.
    static void Interpolate(const Matrix3D& from, const Matrix3D& to, float t, Matrix3D& out);
    static void Lerp(const Matrix3D& a, const Matrix3D& b, float t, Matrix3D& out) { Interpolate(a, b, t, out); }

    // out = rotation part x `in`.
    void Multiply_3x3(const Matrix3x3& in, Matrix3x3& out) const;

    // Box given by centre and half extents: out centre = M centre; out extent_i = sum_j |M[i][j] e_j|.
    static void Transform_Center_Extent_AABox(const Matrix3D& m, const Vector3& center, const Vector3& extent,
                                              Vector3& outCenter, Vector3& outExtent);
    // Box given by min and max corners: bounds of the transformed box.
    void Transform_Min_Max_AABox(const Vector3& min, const Vector3& max, Vector3& outMin, Vector3& outMax) const;
    // dst[i] = m src[i] for i < count; `dst` and `src` must not overlap.
    static void Transform_Points(Vector3* dst, const Vector3* src, const Matrix3D& m, int count);
};
