#pragma once
// The library's bounding volumes: axis-aligned box, oriented box and sphere (world units).

#include "BaseLib/Matrix3D.h"
#include "BaseLib/Matrix3x3.h"
#include "BaseLib/Vector3.h"

// Axis-aligned box: centre and extent (half sizes, each >= 0).
class AxisBoxClass {
public:
    Vector3 Center;
    Vector3 Extent;

    AxisBoxClass() = default;
    AxisBoxClass(const Vector3& center, const Vector3& extent) : Center(center), Extent(extent) {}
};

// Oriented box: Basis rows are the rotation of the box (box-local to world), centre and extent
// (half sizes along the box's own axes).
class OrientedBoxClass {
public:
    Matrix3x3 Basis;
    Vector3 Center;
    Vector3 Extent;

    OrientedBoxClass() = default;
    OrientedBoxClass(const Vector3& center, const Vector3& extent, const Matrix3x3& basis)
        : Basis(basis), Center(center), Extent(extent)
    {}

    // Copies the rotation part of `transform`, row by row; centre and extent stay.
    void Set_Basis(const Matrix3D& transform) { Basis = transform.Get_Rotation(); }
    static void Set_Basis_From_Transform(OrientedBoxClass& box, const Matrix3D& transform) { box.Set_Basis(transform); }
};

class SphereClass {
public:
    Vector3 Center;
    float Radius = 0.0f;

    SphereClass() = default;
    SphereClass(const Vector3& center, float radius) : Center(center), Radius(radius) {}
};
