#pragma once
// The collision queries render objects answer: a ray, a moving axis-aligned or oriented box (sweeps,
// reporting into a CollisionResult) and the overlap of a still box. Each carries the mask of
// collision types it asks for; the casts also receive the object that was hit.
//
// Sweeps keep the bounds of the whole move (SweepMin .. SweepMax), computed when made: the box
// trees and the object-space moves reject by them before any triangle is tested. Whoever changes
// Box or Move afterwards calls Compute_Sweep_Bounds.

#include <cstdint>

#include "BaseLib/Boxes.h"
#include "BaseLib/LineSeg.h"

class RenderObjClass;

class RayCollisionQuery {
public:
    RayCollisionQuery(const LineSegmentClass& ray, CollisionResult* result, int32_t collisionType = 1)
        : Ray(ray), Result(result), CollisionType(collisionType)
    {}
    LineSegmentClass Ray;
    CollisionResult* Result;
    // Mask of the collision types asked for.
    int32_t CollisionType;
    // The object hit, written by the object that took the hit.
    RenderObjClass* CollidedRenderObj = nullptr;
    // Meshes: translucent ones are passed over when set; hidden ones are tested only when set.
    bool SkipTranslucent = false;
    bool IncludeHidden = false;
};

class AABoxCollisionTestClass {
public:
    AABoxCollisionTestClass(const AxisBoxClass& box, const Vector3& move, CollisionResult* result,
                            int32_t collisionType = 1)
        : Box(box), Move(move), Result(result), CollisionType(collisionType)
    {
        Compute_Sweep_Bounds();
    }
    // The bounds of the box over its whole move.
    void Compute_Sweep_Bounds();

    AxisBoxClass Box;
    Vector3 Move;
    CollisionResult* Result;
    int32_t CollisionType;
    RenderObjClass* CollidedRenderObj = nullptr;
    Vector3 SweepMin;
    Vector3 SweepMax;
};

class OBBoxCollisionTestClass {
public:
    OBBoxCollisionTestClass(const OrientedBoxClass& box, const Vector3& move, CollisionResult* result,
                            int32_t collisionType = 1)
        : Box(box), Move(move), Result(result), CollisionType(collisionType)
    {
        Compute_Sweep_Bounds();
    }
    // The bounds of the box over its whole move (the box's axis-aligned extent at both ends).
    void Compute_Sweep_Bounds();

    OrientedBoxClass Box;
    Vector3 Move;
    CollisionResult* Result;
    int32_t CollisionType;
    RenderObjClass* CollidedRenderObj = nullptr;
    Vector3 SweepMin;
    Vector3 SweepMax;
};

class AABoxIntersectionTestClass {
public:
    AABoxIntersectionTestClass(const AxisBoxClass& box, int32_t collisionType = 1)
        : Box(box), CollisionType(collisionType)
    {}
    AxisBoxClass Box;
    int32_t CollisionType;
};

class OBBoxIntersectionTestClass {
public:
    OBBoxIntersectionTestClass(const OrientedBoxClass& box, int32_t collisionType = 1)
        : Box(box), CollisionType(collisionType)
    {}
    OrientedBoxClass Box;
    int32_t CollisionType;
};

// Half extents along the world axes of an oriented box: extent_i = sum_j |Basis[i][j]| e_j.
Vector3 Oriented_Box_World_Extent(const OrientedBoxClass& box);
