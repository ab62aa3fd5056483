/*
 * Evaluates lights at one point and keeps the strongest, while each light that passes the
 * brightness test adds to a shared ambient sum. Reset comes first, as it sets the centre that
 * Add_Light measures from. Add_Light then runs once per light and hands its record to Place.
 * Pre_Render_Update comes last: it turns the kept directions into the camera's frame and clamps
 * the sum.
 */
#include "Renderer/YY3D2/Common/renderdevice/LightEnvironment.h"

#include <algorithm>
#include <cmath>

#include "Renderer/YY3D2/Common/renderdevice/Light.h"

namespace {

void Store_Vector(float (&target)[3], const Vector3& value)
{
    target[0] = value.X;
    target[1] = value.Y;
    target[2] = value.Z;
}

Vector3 Vector_Of(const float (&values)[3])
{
    return {values[0], values[1], values[2]};
}

// 0..1; a factor that is not a number (a spot cone of zero width) counts as 0.
float Clamp_Fade(float fade)
{
    // A NaN fails the comparison and takes the 0 branch; std::clamp would hand it through.
    return fade >= 0.0f ? std::min(fade, 1.0f) : 0.0f;
}

} // namespace

void LightEnvironmentClass::Reset(const Vector3& center, const Vector3& ambientColour)
{
    lightCount = 0;
    Store_Vector(objectCenter, center);
    Store_Vector(ambient, ambientColour);
}

void LightEnvironmentClass::Add_Light(const LightClass& light)
{
    const Vector3& lightDiffuse = light.Get_Diffuse();
    // Tests the colour before intensity, so a light with diffuse 0.04 is dropped, ambient
    // included, even at intensity 10.
    if (lightDiffuse.X < MIN_DIFFUSE && lightDiffuse.Y < MIN_DIFFUSE && lightDiffuse.Z < MIN_DIFFUSE)
        return;

    LightEnvironmentLight record;
    Vector3 recordAmbient(0.0f, 0.0f, 0.0f);
    Vector3 recordDiffuse(0.0f, 0.0f, 0.0f);
    const uint32_t type = light.Get_Type();
    if (type == LightClass::POINT || type == LightClass::SPOT) {
        const Vector3 position = light.Get_Position();
        Vector3 direction = position - Vector_Of(objectCenter);
        const float distance = direction.Length();
        // A light exactly at the centre keeps a zero direction instead of dividing by zero;
        // Pre_Render_Update replaces it later.
        if (distance > 0.0f)
            direction /= distance;

        float fade = 1.0f;
        if (light.Get_Far_Attenuation()) {
            float start = 0.0f, end = 0.0f;
            light.Get_Far_Attenuation_Range(start, end);
            // A range of almost no width would divide by nearly zero, so it acts as a hard edge.
            // Otherwise the fade is linear: with 50 to 100, distance 75 gives 0.5, and 120 gives
            // -0.4, held to 0.
            if (std::fabs(end - start) < 0.0001f)
                fade = distance > start ? 0.0f : 1.0f;
            else
                fade = Clamp_Fade(1.0f - (distance - start) / (end - start));
        }
        if (type == LightClass::SPOT) {
            light.Validate_Transform();
            const Vector3 axis = light.Get_Transform().Rotate_Vector(light.Get_Spot_Direction());
            const float cone = light.Get_Spot_Angle_Cos();
            // `direction` points to the light, so the negated dot product is the cosine of the
            // angle off the spot axis. With a cone cosine of 0.707, a cosine of 1 keeps the whole
            // distance fade, 0.85 keeps about 0.49 of it, and anything below 0.707 gives 0.
            fade = Clamp_Fade((-Vector3::Dot_Product(axis, direction) - cone) / (1.0f - cone) * fade);
        }

        recordAmbient = light.Get_Ambient() * light.Get_Intensity();
        recordDiffuse = lightDiffuse * light.Get_Intensity();
        Store_Vector(record.direction, direction);
        Store_Vector(record.position, position);
        Store_Vector(record.ambientBeforeFade, recordAmbient);
        Store_Vector(record.diffuseBeforeFade, recordDiffuse);
        light.Get_Far_Attenuation_Range(record.farAttenuationStart, record.farAttenuationEnd);
        record.point = type == LightClass::POINT;
        // Tested before the fade, so distance alone never turns a kept light into a folded one. A
        // grey diffuse of 0.6 at intensity 1 has squared length 1.08 and is kept; 0.25 has 0.1875
        // and is folded.
        if (recordDiffuse.Length2() > FOLD_STRENGTH) {
            recordAmbient *= fade;
            recordDiffuse *= fade;
        } else {
            recordAmbient = recordAmbient * fade + recordDiffuse * fade;
            recordDiffuse = Vector3(0.0f, 0.0f, 0.0f);
            record.folded = true;
        }
    } else if (type == LightClass::DIRECTIONAL) {
        light.Validate_Transform();
        Store_Vector(record.direction, -light.Get_Transform().Get_Z_Vector());
        recordAmbient = light.Get_Ambient();
        recordDiffuse = lightDiffuse;
    }
    Store_Vector(record.ambient, recordAmbient);
    Store_Vector(record.diffuse, recordDiffuse);

    // Added before Place, so a light that wins no slot still brightens the ambient.
    for (int channel = 0; channel < 3; ++channel)
        ambient[channel] += record.ambient[channel];
    // A folded spot light ends here. A folded point light goes on with zero diffuse, so it ranks
    // last and gets a slot only while one is free.
    if (record.folded && !record.point)
        return;
    Place(record);
}

void LightEnvironmentClass::Place(const LightEnvironmentLight& record)
{
    const float strength = Vector_Of(record.diffuse).Length2();
    uint32_t index = 0;
    // Using >= puts a newcomer behind lights of equal strength, so ties keep their order of
    // arrival.
    while (index < lightCount && Vector_Of(lights[index].diffuse).Length2() >= strength)
        ++index;
    if (index >= MAX_LIGHTS)
        return;
    // Moves from the back so no record is overwritten before it is copied. With strengths 0.9,
    // 0.7, 0.5, 0.3 and a new 0.6, index is 2: 0.5 moves to the last slot, 0.3 drops out and the
    // count stays 4.
    for (uint32_t move = std::min(lightCount, MAX_LIGHTS - 1); move > index; --move)
        lights[move] = lights[move - 1];
    lights[index] = record;
    lightCount = std::min(lightCount + 1, MAX_LIGHTS);
}

void LightEnvironmentClass::Pre_Render_Update(const Matrix3D& cameraTransform)
{
    const Vector3 columns[3] = {cameraTransform.Get_X_Vector(), cameraTransform.Get_Y_Vector(),
                                cameraTransform.Get_Z_Vector()};
    for (uint32_t i = 0; i < lightCount; ++i) {
        const Vector3 direction = Vector_Of(lights[i].direction);
        Vector3 relative(Vector3::Dot_Product(direction, columns[0]), Vector3::Dot_Product(direction, columns[1]),
                         Vector3::Dot_Product(direction, columns[2]));
        // Keeps a zero direction out of the camera records by substituting the x axis.
        if (relative == Vector3(0.0f, 0.0f, 0.0f))
            relative = Vector3(1.0f, 0.0f, 0.0f);
        Store_Vector(cameraLights[i].direction, relative);
        std::copy(std::begin(lights[i].diffuse), std::end(lights[i].diffuse), cameraLights[i].diffuse);
    }
    for (float& channel : ambient)
        channel = std::clamp(channel, 0.0f, 1.0f);
}
