/*
 * Keeps a list of shakers and sums their decaying rotations at a given point. Each shaker is built
 * inside a slot of one static pool that all shake systems share. Advance ages the shakers and
 * retires the expired ones, while the summing methods only read the list. Every removal goes
 * through Return_To_Pool, which ends the shaker's life before its slot is freed.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/CameraShakeSystem.h"

#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"

#include <cmath>
#include <new>

namespace {

constexpr float ShakeDegreesToRadians = PI / 180.0f;
// Frequencies of 25 pi ... 30 pi radians a second.
constexpr float MinFrequency = 78.53982f;
constexpr float FrequencySpan = 15.70797f;

// Uniform in 0 ... 1 in steps of 1 / 4095, from the client generator: the low 12 bits of a draw.
float shakeUnitRandom()
{
    return static_cast<float>(getClientRandomInt(0, 4095)) / 4095.0f;
}

} // namespace

CameraShakeSystemClass::CameraShakerClass::CameraShakerClass(const Coord3D& position, float radius, float duration,
                                                             float intensity)
    : position(position), radius(radius), duration(duration), intensity(intensity * ShakeDegreesToRadians)
{
    // Takes six draws from the client generator for each shaker, frequency before phase on each
    // axis.
    for (int axis = 0; axis < 3; ++axis) {
        frequencies[axis] = MinFrequency + shakeUnitRandom() * FrequencySpan;
        phases[axis] = shakeUnitRandom() * TWO_PI;
    }
}

float CameraShakeSystemClass::CameraShakerClass::Amplitude_At(const Vector3& point) const
{
    const float dx = point.X - position.x;
    const float dy = point.Y - position.y;
    const float dz = point.Z - position.z;
    const float distanceSquared = dx * dx + dy * dy + dz * dz;
    // A radius of 0 reaches nothing (and is never divided by).
    if (!(radius > 0.0f) || distanceSquared > radius * radius || !(duration > 0.0f))
        return 0.0f;
    // Both falloffs multiply: at distance 25 of radius 100 and 0.5 of 2 seconds, 0.75 * 0.75
    // leaves 0.5625 of the intensity.
    return (1.0f - std::sqrt(distanceSquared) / radius) * intensity * (1.0f - elapsed / duration);
}

void CameraShakeSystemClass::CameraShakerClass::Rotation_At(const Vector3& point, Vector3& angles) const
{
    const float amplitude = Amplitude_At(point);
    // Leaves before any random draw, so a shaker out of reach does not advance the client
    // generator.
    if (amplitude == 0.0f)
        return;
    const float t = elapsed;
    static constexpr float Scales[3] = {AXIS_SCALE_X, AXIS_SCALE_Y, AXIS_SCALE_Z};
    float* out[3] = {&angles.X, &angles.Y, &angles.Z};
    for (int axis = 0; axis < 3; ++axis) {
        // The oscillation slows with age: its rate is w at t = 0 and has fallen to 2 pi at t =
        // 0.5.
        const float w = frequencies[axis];
        *out[axis] += std::sin(((TWO_PI - w) * t + w) * t + phases[axis]) * amplitude * Scales[axis];
    }
    // Jitter of up to half the amplitude either way, not scaled per axis. It is drawn anew on each
    // call, so two sums at the same point differ.
    for (float* angle : out)
        *angle += shakeUnitRandom() * amplitude - amplitude / 2.0f;
}

CameraShakeSystemClass::~CameraShakeSystemClass()
{
    Remove_All();
}

NodePoolClass<CameraShakeSystemClass::ShakerSlot>& CameraShakeSystemClass::Pool()
{
    static NodePoolClass<ShakerSlot>* const pool = new NodePoolClass<ShakerSlot>; // outlives every shake system
    return *pool;
}

int CameraShakeSystemClass::Pool_Total_Slots()
{
    return Pool().Total_Count();
}

int CameraShakeSystemClass::Pool_Free_Slots()
{
    return Pool().Free_Count();
}

void CameraShakeSystemClass::Add_Shaker(const Coord3D& position, float radius, float duration, float intensity)
{
    ShakerSlot* slot = Pool().Allocate();
    // The bytes are the slot's only member, so both share one address, and Return_To_Pool can cast
    // the shaker back to its slot.
    auto* shaker = new (slot->bytes) CameraShakerClass(position, radius, duration, intensity);
    shakers.Add(shaker);
}

void CameraShakeSystemClass::Return_To_Pool(CameraShakerClass* shaker)
{
    shaker->~CameraShakerClass(); // leaves every list
    Pool().Free(reinterpret_cast<ShakerSlot*>(shaker));
}

void CameraShakeSystemClass::Advance(float seconds)
{
    // Expired shakers are gathered first, because destroying one during the walk would take away
    // the node the iterator stands on.
    MultiListClass<CameraShakerClass> expired;
    for (MultiListIterator<CameraShakerClass> it(shakers); !it.Is_Done(); it.Next()) {
        CameraShakerClass* shaker = it.Peek_Obj();
        shaker->Age(seconds);
        if (shaker->Is_Expired())
            expired.Add(shaker);
    }
    while (CameraShakerClass* shaker = expired.Remove_Head())
        Return_To_Pool(shaker);
    if (shakers.Is_Empty())
        Pool().Release_Blocks_If_Unused();
}

Vector3 CameraShakeSystemClass::Sum_Rotations(const Vector3& point) const
{
    Vector3 angles(0.0f, 0.0f, 0.0f);
    for (MultiListIterator<CameraShakerClass> it(shakers); !it.Is_Done(); it.Next())
        it.Peek_Obj()->Rotation_At(point, angles);
    return angles;
}

// Draws no random numbers, so repeated calls between two Advance calls give the same sum.
float CameraShakeSystemClass::Sum_Amplitudes(const Vector3& point) const
{
    float sum = 0.0f;
    for (MultiListIterator<CameraShakerClass> it(shakers); !it.Is_Done(); it.Next())
        sum += it.Peek_Obj()->Amplitude_At(point);
    return sum;
}

void CameraShakeSystemClass::Remove_All()
{
    while (CameraShakerClass* shaker = shakers.Remove_Head())
        Return_To_Pool(shaker);
    // Blocks stay if another shake system still holds slots in the shared pool.
    Pool().Release_Blocks_If_Unused();
}

CameraShakeSystemClass& CameraShakeSystem()
{
    static CameraShakeSystemClass system;
    return system;
}
