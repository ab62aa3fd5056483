#pragma once
// The camera shake system: shakers from explosions, script actions and effect lists, each a
// decaying rotation of the camera about its three axes that reaches `radius` world units from its
// centre for `duration` seconds. The view ages the shakers once per camera rebuild and adds up their
// rotations at its eye.
//
// Shakers are taken from a pool of blocks of 256 slots under one spin lock, so taking and returning
// a slot is safe from any thread; the list itself is used by the client thread only. Randomness
// (frequencies, phases, jitter) comes from the client generator, never from the logic.

#include "BaseLib/MultiList.h"
#include "BaseLib/NodePool.h"
#include "BaseLib/Vector3.h"
#include "GameEngine/Common/System/Coord.h"

class CameraShakeSystemClass {
public:
    // Rotation scales per camera axis: 7.5, 15 and 5 degrees.
    static constexpr float AXIS_SCALE_X = 0.1309f;
    static constexpr float AXIS_SCALE_Y = 0.2618f;
    static constexpr float AXIS_SCALE_Z = 0.0872665f;
    // The age a view adds each time it builds its camera: one frame at 30 frames a second.
    static constexpr float FRAME_SECONDS = 0.033333335f;

    class CameraShakerClass : public MultiListObjectClass {
    public:
        // Intensity in degrees.
        CameraShakerClass(const Coord3D& position, float radius, float duration, float intensity);
        // The peak rotation (radians) at `point` now: the intensity falling linearly with the distance
        // from the centre and with the age; 0 at or beyond the radius.
        float Amplitude_At(const Vector3& point) const;
        // Adds this shaker's rotations at `point` into `angles` (x, y, z in radians).
        void Rotation_At(const Vector3& point, Vector3& angles) const;
        bool Is_Expired() const { return elapsed >= duration; }
        void Age(float seconds) { elapsed += seconds; }

    private:
        Coord3D position;
        float radius;
        float duration;
        float intensity; // radians
        float elapsed = 0.0f;
        float frequencies[3];
        float phases[3];
    };

    CameraShakeSystemClass() = default;
    ~CameraShakeSystemClass();
    CameraShakeSystemClass(const CameraShakeSystemClass&) = delete;
    CameraShakeSystemClass& operator=(const CameraShakeSystemClass&) = delete;

    // Intensity in degrees.
    void Add_Shaker(const Coord3D& position, float radius, float duration, float intensity);
    // Ages every shaker and returns the expired ones to the pool.
    void Advance(float seconds);
    bool Has_Shakers() const { return !shakers.Is_Empty(); }
    int Shaker_Count() const { return shakers.Count(); }
    // The sum of every shaker's rotations at `point`; (0, 0, 0) without shakers.
    Vector3 Sum_Rotations(const Vector3& point) const;
    // The sum of the shakers' peak rotations at `point` (their envelopes, without the oscillation and
    // the jitter).
    float Sum_Amplitudes(const Vector3& point) const;
    // Every shaker returned to the pool; the pool's blocks are released when every slot is free.
    void Remove_All();

    // Slots of the pool (blocks of 256) and how many are free.
    static int Pool_Total_Slots();
    static int Pool_Free_Slots();

private:
    // Room for one shaker; the pool hands out plain storage the shaker is built in.
    struct ShakerSlot {
        alignas(CameraShakerClass) unsigned char bytes[sizeof(CameraShakerClass)];
    };
    static NodePoolClass<ShakerSlot>& Pool();
    void Return_To_Pool(CameraShakerClass* shaker);

    // Mutable so that summing (a read) can use the list's iterator.
    mutable MultiListClass<CameraShakerClass> shakers;
};

// The process's shake system.
CameraShakeSystemClass& CameraShakeSystem();
