/*
 * Converts between rotation matrices and quaternions and interpolates between two quaternions.
 * Both interpolation paths reduce to a weighted sum in blend; they differ in where the angle comes
 * from. slerpQuaternion works it out on each call, while Slerp_Setup stores angle, sine and sign
 * once for many Cached_Slerp calls, which must receive the same pair in the same order.
 */
#include "BaseLib/Quaternion.h"

#include "BaseLib/FastMath.h"
#include "BaseLib/Matrix3D.h"

#include <cmath>

Quaternion Build_Quaternion(const Matrix3x3& m)
{
    Quaternion q;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // With a positive trace W is at least one half, so dividing by s is well conditioned. The
    // identity has trace 3: s = 2, W = 1, and X, Y, Z are 0.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f);
        q.W = s * 0.5f;
        const float f = 0.5f / s;
        q.X = (m[2][1] - m[1][2]) * f;
        q.Y = (m[0][2] - m[2][0]) * f;
        q.Z = (m[1][0] - m[0][1]) * f;
        return q;
    }
    // Lead with the largest diagonal element i; j, k follow cyclically.
    int i = 0;
    if (m[1][1] > m[0][0]) {
        i = 1;
    }
    if (m[2][2] > m[i][i]) {
        i = 2;
    }
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    // For a half turn about x the diagonal is 1, -1, -1: i = 0, s = sqrt(1 + 2 + 1) = 2, so X = 1
    // and the other components are 0.
    const float s = std::sqrt((m[i][i] - (m[j][j] + m[k][k])) + 1.0f);
    q[i] = s * 0.5f;
    const float f = s != 0.0f ? 0.5f / s : 0.0f;
    q.W = (m[k][j] - m[j][k]) * f;
    q[j] = (m[j][i] + m[i][j]) * f;
    q[k] = (m[k][i] + m[i][k]) * f;
    return q;
}

Quaternion Build_Quaternion(const Matrix3D& m)
{
    return Build_Quaternion(m.Get_Rotation());
}

Matrix3x3 Build_Matrix3x3(const Quaternion& in)
{
    const float length2 = Quaternion::Dot_Product(in, in);
    if (length2 == 0.0f) {
        return Matrix3x3();
    }
    // Dividing by the squared length cancels the scale without a square root: (0, 0, 0, 2) gives s
    // = 0.5 and still the identity.
    const float s = 2.0f / length2;
    const float x = in.X, y = in.Y, z = in.Z, w = in.W;
    return {{1.0f - s * (y * y + z * z), s * (x * y - w * z), s * (x * z + w * y)},
            {s * (x * y + w * z), 1.0f - s * (x * x + z * z), s * (y * z - w * x)},
            {s * (x * z - w * y), s * (y * z + w * x), 1.0f - s * (x * x + y * y)}};
}

namespace {

constexpr float SLERP_TABLE_LIMIT = 0.975f;

Quaternion blend(const Quaternion& a, float wa, const Quaternion& b, float wb)
{
    return {wa * a.X + wb * b.X, wa * a.Y + wb * b.Y, wa * a.Z + wb * b.Z, wa * a.W + wb * b.W};
}

} // namespace

void slerpQuaternion(Quaternion& out, const Quaternion& a, const Quaternion& b, float t)
{
    float cosine = Quaternion::Dot_Product(a, b);
    float sign = 1.0f;
    // q and -q are the same rotation, so flipping one sign picks the shorter way round.
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    float weightA;
    float weightB;
    // Avoids dividing by a sine near 0. It also catches a cosine that rounding pushed above 1, for
    // which acos has no result.
    if (1.0f - cosine < 1e-8f) {
        weightA = 1.0f - t;
        weightB = t;
    } else {
        const float theta = cosine <= SLERP_TABLE_LIMIT ? Fast_Acos(cosine) : std::acos(cosine);
        const float sinTheta = Fast_Sin(theta);
        weightA = Fast_Sin((1.0f - t) * theta) / sinTheta;
        weightB = Fast_Sin(t * theta) / sinTheta;
    }
    out = blend(a, weightA, b, sign * weightB);
}

void Slerp_Setup(const Quaternion& q0, const Quaternion& q1, SlerpInfoStruct& info)
{
    float cosine = Quaternion::Dot_Product(q0, q1);
    info.Flip = cosine < 0.0f;
    if (info.Flip) {
        cosine = -cosine;
    }
    // 0.999 corresponds to about 2.6 degrees between the quaternions, where a straight blend is
    // close to the arc.
    info.Linear = 1.0f - cosine < 0.001f;
    if (info.Linear) {
        info.Theta = 0.0f;
        info.SinT = 0.0f;
    } else {
        info.Theta = std::acos(cosine);
        info.SinT = std::sin(info.Theta);
    }
}

void Cached_Slerp(const Quaternion& q0, const Quaternion& q1, float t, const SlerpInfoStruct& info, Quaternion& out)
{
    const float sign = info.Flip ? -1.0f : 1.0f;
    // This test must come before the division below, because SinT is 0 for a linear pair.
    if (info.Linear) {
        out = blend(q0, 1.0f - t, q1, sign * t);
        return;
    }
    const float inverseSin = 1.0f / info.SinT;
    const float weightA = std::sin((1.0f - t) * info.Theta) * inverseSin;
    const float weightB = std::sin(t * info.Theta) * inverseSin;
    out = blend(q0, weightA, q1, sign * weightB);
}
