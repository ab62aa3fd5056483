#pragma once
// Random vectors inside simple volumes (particle emitter positions and velocities). Every draw comes
// from the shared counter generator (Get_Shared_Counter_Random), each taken as signed 32 bits x 2^-31.
// Display-side only.

#include "BaseLib/Vector3.h"

#include <memory>

class Vector3Randomizer {
public:
    enum ClassType {
        CLASSID_SOLIDBOX = 0,
        CLASSID_SOLIDSPHERE = 1,
        CLASSID_HOLLOWSPHERE = 2,
        CLASSID_SOLIDCYLINDER = 3,
    };

    virtual ~Vector3Randomizer() = default;
    virtual ClassType Class_ID() const = 0;
    virtual void Get_Vector(Vector3& out) = 0;
    // Largest distance of a generated vector from the origin along any axis.
    virtual float Get_Maximum_Extent() const = 0;
    // Multiplies the size parameters; a negative factor counts as 0.
    virtual void Scale(float factor) = 0;
    virtual std::unique_ptr<Vector3Randomizer> Clone() const = 0;
};

// Uniform in the box [-extent, extent) on each axis; draws x, y, z in that order.
class Vector3SolidBoxRandomizer final : public Vector3Randomizer {
public:
    explicit Vector3SolidBoxRandomizer(const Vector3& halfExtents);
    ClassType Class_ID() const override { return CLASSID_SOLIDBOX; }
    void Get_Vector(Vector3& out) override;
    float Get_Maximum_Extent() const override;
    void Scale(float factor) override;
    std::unique_ptr<Vector3Randomizer> Clone() const override;
    const Vector3& Get_Extents() const { return Extents; }

private:
    Vector3 Extents;
};

// Uniform inside the sphere (rejection sampling in the enclosing cube).
class Vector3SolidSphereRandomizer final : public Vector3Randomizer {
public:
    explicit Vector3SolidSphereRandomizer(float radius);
    ClassType Class_ID() const override { return CLASSID_SOLIDSPHERE; }
    void Get_Vector(Vector3& out) override;
    float Get_Maximum_Extent() const override { return Radius; }
    void Scale(float factor) override;
    std::unique_ptr<Vector3Randomizer> Clone() const override;
    float Get_Radius() const { return Radius; }

private:
    float Radius;
};

// On the sphere surface: a unit-ball point (rejected outside the ball or at the centre), normalised
// and scaled to the radius.
class Vector3HollowSphereRandomizer final : public Vector3Randomizer {
public:
    explicit Vector3HollowSphereRandomizer(float radius);
    ClassType Class_ID() const override { return CLASSID_HOLLOWSPHERE; }
    void Get_Vector(Vector3& out) override;
    float Get_Maximum_Extent() const override { return Radius; }
    void Scale(float factor) override;
    std::unique_ptr<Vector3Randomizer> Clone() const override;
    float Get_Radius() const { return Radius; }

private:
    float Radius;
};

// Cylinder along x: x uniform in [-halfLength, halfLength), (y, z) uniform in the disc (rejection).
class Vector3SolidCylinderRandomizer final : public Vector3Randomizer {
public:
    Vector3SolidCylinderRandomizer(float halfLength, float radius);
    ClassType Class_ID() const override { return CLASSID_SOLIDCYLINDER; }
    void Get_Vector(Vector3& out) override;
    float Get_Maximum_Extent() const override;
    void Scale(float factor) override;
    std::unique_ptr<Vector3Randomizer> Clone() const override;
    float Get_Radius() const { return Radius; }
    float Get_Half_Length() const { return HalfLength; }

private:
    float HalfLength;
    float Radius;
};
