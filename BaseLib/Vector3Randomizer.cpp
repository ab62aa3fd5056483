/*
 * Produces random vectors by drawing signed unit values from one shared generator and scaling them
 * to the size of the volume. The box maps three draws directly, while the sphere and cylinder
 * shapes redraw until a point falls inside the unit ball or disc, so the number of values they use
 * varies. Sizes are kept non-negative on construction and on scaling. As the generator is shared,
 * each vector drawn shifts the sequence for its other users.
 */
#include "BaseLib/Vector3Randomizer.h"

#include "BaseLib/Random.h"

#include <algorithm>

namespace {

float draw()
{
    return Get_Shared_Counter_Random().Signed_Unit();
}

// The comparison is also false for NaN, so NaN becomes 0 just as a negative value does.
float nonNegative(float value)
{
    return value > 0.0f ? value : 0.0f;
}

// A point of the unit ball; with `rejectCentre` the exact centre is drawn again.
Vector3 unitBallPoint(bool rejectCentre)
{
    for (;;) {
        // Separate statements fix the draw order x, y, z; as arguments of one call the order would
        // be left to the compiler.
        const float x = draw();
        const float y = draw();
        const float z = draw();
        const Vector3 p(x, y, z);
        const float length2 = p.Length2();
        // The ball fills about 52 % of its cube (pi / 6), so a point takes about two rounds on
        // average.
        if (length2 <= 1.0f && !(rejectCentre && length2 == 0.0f)) {
            return p;
        }
    }
}

} // namespace

Vector3SolidBoxRandomizer::Vector3SolidBoxRandomizer(const Vector3& halfExtents)
    : Extents(nonNegative(halfExtents.X), nonNegative(halfExtents.Y), nonNegative(halfExtents.Z))
{}

void Vector3SolidBoxRandomizer::Get_Vector(Vector3& out)
{
    const float x = draw();
    const float y = draw();
    const float z = draw();
    out.Set(x * Extents.X, y * Extents.Y, z * Extents.Z);
}

float Vector3SolidBoxRandomizer::Get_Maximum_Extent() const
{
    return std::max({Extents.X, Extents.Y, Extents.Z});
}

void Vector3SolidBoxRandomizer::Scale(float factor)
{
    // A factor of 0 collapses the box to the origin for good, since later scaling only multiplies
    // that 0.
    Extents *= nonNegative(factor);
}

std::unique_ptr<Vector3Randomizer> Vector3SolidBoxRandomizer::Clone() const
{
    // Only the size is copied; the clone goes on drawing from the same shared generator.
    return std::make_unique<Vector3SolidBoxRandomizer>(*this);
}

Vector3SolidSphereRandomizer::Vector3SolidSphereRandomizer(float radius) : Radius(nonNegative(radius)) {}

void Vector3SolidSphereRandomizer::Get_Vector(Vector3& out)
{
    out = unitBallPoint(false) * Radius;
}

void Vector3SolidSphereRandomizer::Scale(float factor)
{
    Radius *= nonNegative(factor);
}

std::unique_ptr<Vector3Randomizer> Vector3SolidSphereRandomizer::Clone() const
{
    return std::make_unique<Vector3SolidSphereRandomizer>(*this);
}

Vector3HollowSphereRandomizer::Vector3HollowSphereRandomizer(float radius) : Radius(nonNegative(radius)) {}

void Vector3HollowSphereRandomizer::Get_Vector(Vector3& out)
{
    // The centre has no direction: Normalize would leave it at zero and the result would miss the
    // surface.
    Vector3 p = unitBallPoint(true);
    p.Normalize();
    out = p * Radius;
}

void Vector3HollowSphereRandomizer::Scale(float factor)
{
    Radius *= nonNegative(factor);
}

std::unique_ptr<Vector3Randomizer> Vector3HollowSphereRandomizer::Clone() const
{
    return std::make_unique<Vector3HollowSphereRandomizer>(*this);
}

Vector3SolidCylinderRandomizer::Vector3SolidCylinderRandomizer(float halfLength, float radius)
    : HalfLength(nonNegative(halfLength)), Radius(nonNegative(radius))
{}

void Vector3SolidCylinderRandomizer::Get_Vector(Vector3& out)
{
    // x does not depend on the disc, so it is drawn once and only y and z are repeated.
    out.X = draw() * HalfLength;
    for (;;) {
        const float y = draw();
        const float z = draw();
        if (y * y + z * z <= 1.0f) {
            out.Y = y * Radius;
            out.Z = z * Radius;
            return;
        }
    }
}

float Vector3SolidCylinderRandomizer::Get_Maximum_Extent() const
{
    // Per axis, not the distance to the rim: half length 5 and radius 2 give 5, though the rim is
    // about 5.39 from the origin.
    return std::max(HalfLength, Radius);
}

void Vector3SolidCylinderRandomizer::Scale(float factor)
{
    const float f = nonNegative(factor);
    HalfLength *= f;
    Radius *= f;
}

std::unique_ptr<Vector3Randomizer> Vector3SolidCylinderRandomizer::Clone() const
{
    return std::make_unique<Vector3SolidCylinderRandomizer>(*this);
}
