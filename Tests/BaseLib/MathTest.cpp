#include "BaseLib/FastMath.h"
#include "BaseLib/Matrix3D.h"
#include "BaseLib/Matrix4x4.h"
#include "BaseLib/Quaternion.h"
#include "Tests/BaseLib/VectorExpectations.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <numbers>

namespace {

using Tests::PI;

using Tests::expectNear;

void expectNear(const Matrix3D& actual, const Matrix3D& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance) << "element " << i << "," << j;
        }
    }
}

Matrix3D skewedTransform()
{
    return Matrix3D({2.0f, 0.5f, 0.0f, 3.0f}, {0.0f, 1.0f, -1.5f, -2.0f}, {0.25f, 0.0f, 4.0f, 7.0f});
}

} // namespace

TEST(Matrix3DTest, ZRotationRoundTripsThroughHeading)
{
    // Headings across the whole circle, close to both ends of (-pi, pi].
    for (const float angle : {0.0f, 0.1f, 1.0f, PI / 2.0f, 3.0f, 3.14f, -0.5f, -PI / 2.0f, -3.14f}) {
        Matrix3D m;
        m.Set_Z_Rotation(angle, {1.0f, 2.0f, 3.0f});
        EXPECT_FLOAT_EQ(m.Get_Z_Rotation(), angle) << angle;
        EXPECT_EQ(m.Get_Translation(), Vector3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(m[0][1], -m[1][0]);
    }
    // The heading reads the first column only: pitch and roll about other axes leave it alone.
    Matrix3D tilted;
    tilted.Set_Z_Rotation(1.25f, {});
    tilted.Rotate_X(0.7f);
    EXPECT_FLOAT_EQ(tilted.Get_Z_Rotation(), 1.25f);
    // Evaluated in double: the float result is atan2 rounded once.
    const Matrix3D m({0.6f, 0.0f, 0.0f, 0.0f}, {0.8f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f});
    EXPECT_EQ(m.Get_Z_Rotation(), static_cast<float>(std::atan2(double(0.8f), double(0.6f))));
    // A heading where single-precision atan2 rounds the other way: only the double evaluation gives
    // the value every peer computes.
    volatile float inputs[2] = {-0.321380615234375f, -0.231475830078125f}; // not folded at compile time
    const float x = inputs[0];
    const float y = inputs[1];
    const Matrix3D apart({x, 0.0f, 0.0f, 0.0f}, {y, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f});
    EXPECT_EQ(apart.Get_Z_Rotation(), -0x1.423a3ap+1f);
    EXPECT_NE(std::atan2(y, x), -0x1.423a3ap+1f); // the case tells the two precisions apart
}

TEST(Matrix3DTest, InverseUndoesTheTransform)
{
    Matrix3D rigid;
    rigid.Set_Z_Rotation(0.8f, {10.0f, -4.0f, 2.5f});
    rigid.Rotate_Y(0.3f);
    rigid.Rotate_X(-1.1f);

    for (const Matrix3D& m : {rigid, skewedTransform()}) {
        Matrix3D inverse;
        ASSERT_TRUE(m.Get_Inverse(inverse));
        expectNear(inverse * m, Matrix3D());
        expectNear(m * inverse, Matrix3D());
        const Vector3 p(1.5f, -2.0f, 0.25f);
        expectNear(inverse * (m * p), p, 1e-4f);
    }

    Matrix3D orthogonal;
    rigid.Get_Orthogonal_Inverse(orthogonal);
    Matrix3D general;
    ASSERT_TRUE(rigid.Get_Inverse(general));
    expectNear(orthogonal, general);

    // A singular matrix has no inverse: reported, output untouched.
    const Matrix3D flat({1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f, 3.0f});
    Matrix3D untouched = skewedTransform();
    EXPECT_FALSE(flat.Get_Inverse(untouched));
    EXPECT_EQ(untouched, skewedTransform());
}

TEST(Matrix3DTest, OwnAxisRotationsFollowTheColumnRules)
{
    // Rotating an identity about its own z by 90 degrees turns x into y.
    Matrix3D m;
    m.Rotate_Z(PI / 2.0f);
    expectNear(m.Get_X_Vector(), {0.0f, 1.0f, 0.0f});
    m.Make_Identity();
    m.Rotate_Y(PI / 2.0f); // x axis tips down to -z
    expectNear(m.Get_X_Vector(), {0.0f, 0.0f, -1.0f});
    m.Make_Identity();
    m.Rotate_X(PI / 2.0f); // y axis tips up to +z
    expectNear(m.Get_Y_Vector(), {0.0f, 0.0f, 1.0f});

    // Own-axis rotation composes on the right, world-axis rotation on the left and keeps the origin.
    Matrix3D base;
    base.Set_Z_Rotation(0.4f, {5.0f, 6.0f, 7.0f});
    Matrix3D own = base;
    own.Rotate_X(0.9f);
    Matrix3D rx;
    rx.Rotate_X(0.9f);
    expectNear(own, base * rx);
    Matrix3D world = base;
    world.In_Place_Pre_Rotate_Y(0.9f);
    Matrix3D ry;
    ry.Rotate_Y(0.9f);
    Matrix3D expected(ry.Get_Rotation() * base.Get_Rotation(), base.Get_Translation());
    expectNear(world, expected);
}

TEST(Matrix3DTest, SetFromDirection)
{
    struct Case {
        Vector3 direction;
        Vector3 xAxis;
        Vector3 yAxis;
    };
    const Case cases[] = {
        {{3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{0.0f, -2.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{1.0f, 1.0f, std::sqrt(2.0f)}, {0.5f, 0.5f, std::sqrt(0.5f)}, {-std::sqrt(0.5f), std::sqrt(0.5f), 0.0f}},
        {{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}}, // straight up: heading 0
        {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, // zero: identity rotation
    };
    const Vector3 position(4.0f, -1.0f, 2.0f);
    for (const Case& c : cases) {
        Matrix3D m;
        Matrix3D::Set_From_Direction(m, position, c.direction);
        SCOPED_TRACE(testing::Message() << c.direction.X << "," << c.direction.Y << "," << c.direction.Z);
        EXPECT_EQ(m.Get_Translation(), position);
        expectNear(m.Get_X_Vector(), c.xAxis);
        expectNear(m.Get_Y_Vector(), c.yAxis);
        // No roll: the y axis stays horizontal and the frame stays right-handed and orthonormal.
        EXPECT_EQ(m.Get_Y_Vector().Z, 0.0f);
        expectNear(m.Get_Z_Vector(), Vector3::Cross_Product(m.Get_X_Vector(), m.Get_Y_Vector()));
        EXPECT_GE(m.Get_Z_Vector().Z, 0.0f);
    }
}

TEST(Matrix3DTest, LookAtConventions)
{
    const Vector3 eye(1.0f, 2.0f, 3.0f);
    const Vector3 target(1.0f, 12.0f, 3.0f);
    Matrix3D camera;
    Matrix3D::Look_At(camera, eye, target, 0.0f);
    // Camera looks along local -Z, +X right, +Y up (world z).
    expectNear(camera.Get_Z_Vector(), {0.0f, -1.0f, 0.0f});
    expectNear(camera.Get_X_Vector(), {1.0f, 0.0f, 0.0f});
    expectNear(camera.Get_Y_Vector(), {0.0f, 0.0f, 1.0f});
    Matrix3D rolled;
    Matrix3D::Look_At(rolled, eye, target, PI / 2.0f);
    expectNear(rolled.Get_Z_Vector(), {0.0f, -1.0f, 0.0f});
    expectNear(rolled.Get_X_Vector(), {0.0f, 0.0f, 1.0f});

    Matrix3D object;
    Matrix3D::Object_Look_At(object, eye, target, 0.0f);
    expectNear(object.Get_X_Vector(), {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(object.Get_Translation(), eye);
}

TEST(Matrix3DTest, InterpolateEndsExactlyAndSlerpsBetween)
{
    Matrix3D a;
    a.Set_Z_Rotation(0.2f, {0.0f, 0.0f, 0.0f});
    Matrix3D b;
    b.Set_Z_Rotation(1.4f, {10.0f, -6.0f, 2.0f});
    Matrix3D out;
    Matrix3D::Interpolate(a, b, 0.0f, out);
    EXPECT_EQ(out, a);
    Matrix3D::Lerp(a, b, 1.0f, out);
    EXPECT_EQ(out, b);
    Matrix3D::Interpolate(a, b, 0.5f, out);
    EXPECT_NEAR(out.Get_Z_Rotation(), 0.8f, 2e-3f); // table-driven slerp
    expectNear(out.Get_Translation(), {5.0f, -3.0f, 1.0f});
    // Output aliasing an input.
    Matrix3D alias = a;
    Matrix3D::Interpolate(alias, b, 0.5f, alias);
    expectNear(alias, out);
}

TEST(Matrix3DTest, BoxTransforms)
{
    Matrix3D m;
    m.Set_Z_Rotation(PI / 2.0f, {10.0f, 0.0f, 0.0f});
    Vector3 center, extent;
    Matrix3D::Transform_Center_Extent_AABox(m, {1.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}, center, extent);
    expectNear(center, {10.0f, 1.0f, 0.0f});
    expectNear(extent, {2.0f, 1.0f, 3.0f});
    Vector3 lo, hi;
    m.Transform_Min_Max_AABox({0.0f, -2.0f, -3.0f}, {2.0f, 2.0f, 3.0f}, lo, hi);
    expectNear(lo, {8.0f, 0.0f, -3.0f});
    expectNear(hi, {12.0f, 2.0f, 3.0f});
}

TEST(Matrix3DTest, TransformPointsMatchesTheSinglePointTransformExactly)
{
    // Counts around the eight-point blocks: tail only, one block, blocks plus a tail.
    const Matrix3D m = skewedTransform();
    Vector3 src[19];
    for (int i = 0; i < 19; ++i) {
        src[i].Set(0.1f * static_cast<float>(i) - 0.7f, 1.0f / static_cast<float>(i + 3),
                   -3.3f * static_cast<float>(i));
    }
    for (const int count : {0, 7, 8, 19}) {
        Vector3 dst[20];
        dst[count].Set(42.0f, 42.0f, 42.0f);
        Matrix3D::Transform_Points(dst, src, m, count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(dst[i], m.Transform_Vector(src[i])) << "count " << count << ", point " << i;
        }
        EXPECT_EQ(dst[count], Vector3(42.0f, 42.0f, 42.0f)) << "count " << count;
    }
}

TEST(Matrix4x4Test, ProductsAndInverse)
{
    const Matrix3D t = skewedTransform();
    Matrix4x4 out;
    Matrix4x4::Multiply_Matrix3D(Matrix4x4(), t, out);
    EXPECT_EQ(out, Matrix4x4(t));

    Matrix4x4 rotation;
    Matrix4x4::Make_Z_Rotation(rotation, PI / 2.0f);
    EXPECT_FLOAT_EQ(rotation[0][1], 1.0f);
    EXPECT_FLOAT_EQ(rotation[1][0], -1.0f);

    const Vector3 points[2] = {{1.0f, 2.0f, 3.0f}, {-1.0f, 0.0f, 0.5f}};
    Vector4 projected[2];
    Matrix4x4::Transform_Vector3_Array(projected, points, Matrix4x4(t), 2);
    for (int i = 0; i < 2; ++i) {
        expectNear(Vector3(projected[i].X, projected[i].Y, projected[i].Z), t * points[i]);
        EXPECT_EQ(projected[i].W, 1.0f);
    }

    // Row-vector helpers: scale then translate, inverted back to the identity.
    float scale[4][4], move[4][4], both[4][4], inverse[4][4], product[4][4];
    makeScaleMatrix4(scale, 2.0f, 4.0f, 8.0f);
    makeTranslationMatrix4(move, 1.0f, 2.0f, 3.0f);
    multiplyMatrix4(scale, both, move);
    EXPECT_FLOAT_EQ(both[3][1], 2.0f);
    EXPECT_FLOAT_EQ(both[1][1], 4.0f);
    ASSERT_TRUE(invertMatrix4(both, inverse));
    multiplyMatrix4(both, product, inverse);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(product[i][j], i == j ? 1.0f : 0.0f, 1e-6f);
        }
    }
    float zero[4][4] = {};
    EXPECT_FALSE(invertMatrix4(zero, inverse));
}

TEST(QuaternionTest, BuildAndSlerp)
{
    // Each branch of the matrix-to-quaternion conversion round-trips (trace, and each leading axis).
    for (const Vector3& axis : {Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}) {
        for (const float angle : {0.3f, 3.0f}) {
            Matrix3D m;
            if (axis.X != 0.0f)
                m.Rotate_X(angle);
            if (axis.Y != 0.0f)
                m.Rotate_Y(angle);
            if (axis.Z != 0.0f)
                m.Rotate_Z(angle);
            const Quaternion q = Build_Quaternion(m);
            EXPECT_NEAR(Quaternion::Dot_Product(q, q), 1.0f, 1e-5f);
            expectNear(Matrix3D(Build_Matrix3x3(q), {}), m);
        }
    }

    const Quaternion a(0.0f, 0.0f, 0.0f, 1.0f);
    const Quaternion b(0.0f, 0.0f, std::sin(0.5f), std::cos(0.5f)); // 1 radian about z
    Quaternion out;
    slerpQuaternion(out, a, b, 0.5f);
    EXPECT_NEAR(out.Z, std::sin(0.25f), 2e-3f);
    EXPECT_NEAR(out.W, std::cos(0.25f), 2e-3f);
    // The shorter arc: -b is the same rotation and gives the same result.
    Quaternion viaNegated;
    slerpQuaternion(viaNegated, a, Quaternion(-b.X, -b.Y, -b.Z, -b.W), 0.5f);
    EXPECT_FLOAT_EQ(viaNegated.Z, out.Z);
    EXPECT_FLOAT_EQ(viaNegated.W, out.W);

    SlerpInfoStruct info;
    Slerp_Setup(a, Quaternion(-b.X, -b.Y, -b.Z, -b.W), info);
    EXPECT_TRUE(info.Flip);
    EXPECT_FALSE(info.Linear);
    Quaternion cached;
    Cached_Slerp(a, Quaternion(-b.X, -b.Y, -b.Z, -b.W), 0.5f, info, cached);
    EXPECT_NEAR(cached.Z, std::sin(0.25f), 1e-6f);
    Slerp_Setup(a, a, info);
    EXPECT_TRUE(info.Linear);
}

TEST(FastMathTest, TablesAndIntegers)
{
    for (const float angle : {0.0f, 0.5f, 2.0f, -1.0f, -7.5f, 100.0f}) {
        EXPECT_NEAR(Fast_Sin(angle), std::sin(angle), 1e-4f) << angle;
        EXPECT_NEAR(Fast_Cos(angle), std::cos(angle), 1e-4f) << angle;
    }
    EXPECT_EQ(Fast_Sin(0.0f), 0.0f);
    // Angles whose table position overflows answer 0 like infinite ones (no out-of-range index).
    EXPECT_EQ(Fast_Sin(3.0e38f), 0.0f);
    EXPECT_EQ(Fast_Cos(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Callers that index the table themselves: a quarter turn is entry 256.
    EXPECT_EQ(SinTable(), Fast_Sin_Table());
    EXPECT_FLOAT_EQ(Fast_Sin_Table()[256], 1.0f);
    EXPECT_FLOAT_EQ(Fast_Sin_Table()[768], -1.0f);
    // Arc tables take the nearest entry of a 1/512 grid; inputs outside -1..1 clamp.
    EXPECT_NEAR(Fast_Acos(0.5f), std::acos(0.5f), 1e-6f);
    EXPECT_NEAR(Fast_Acos(0.3f), std::acos(0.3f), 2e-3f);
    EXPECT_NEAR(Fast_Asin(-0.5f), std::asin(-0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(Fast_Acos(-2.0f), PI);
    EXPECT_NEAR(Fast_Acos(2.0f), 0.0625f, 1e-3f); // last entry, acos(1 - 1/512)
    EXPECT_NEAR(Fast_Inv_Sin_Of_Acos(0.0f), 1.0f, 1e-6f);

    const struct {
        uint32_t in, out;
    } powers[] = {{0, 1},
                  {1, 1},
                  {2, 2},
                  {3, 4},
                  {200, 256},
                  {256, 256},
                  {257, 512},
                  {0x80000000u, 0x80000000u},
                  {0xFFFFFFFFu, 0x80000000u}};
    for (const auto& p : powers) {
        EXPECT_EQ(Next_Power_Of_Two(p.in), p.out) << p.in;
        EXPECT_EQ(nearestPowerOfTwo(p.in), p.out) << p.in;
    }
    EXPECT_EQ(gcd(12, 0), 12u);
    EXPECT_EQ(gcd(0, 12), 12u);
    EXPECT_EQ(gcd(1071, 462), 21u);
}
