#pragma once
// The light environment: the scene lights that reach one object, reduced to the four the
// fixed-function lighting takes per draw. Each light is evaluated at the object's centre (distance
// fade, spot cone, intensity); weak lights are folded into the ambient colour and the four strongest
// by diffuse colour are kept, strongest first. The device layer (RenderDevice::Set_Light_Environment)
// turns the kept records into device lights. A plain value: copies are plain assignments.

#include <cstdint>

#include "BaseLib/Matrix3D.h"
#include "BaseLib/Vector3.h"

class LightClass;

// One kept light as the device layer reads it.
struct LightEnvironmentLight {
    // Unit vector from the object centre towards the light (a directional light: the negated third
    // column of its transform).
    float direction[3] = {};
    // Colours after intensity and fade; the diffuse is zero when the light was folded.
    float ambient[3] = {};
    float diffuse[3] = {};
    // The diffuse part went into the ambient colour.
    bool folded = false;
    bool point = false;
    // Point and spot lights: position, far attenuation range and the colours before fade.
    float position[3] = {};
    float farAttenuationStart = 0.0f;
    float farAttenuationEnd = 0.0f;
    float ambientBeforeFade[3] = {};
    float diffuseBeforeFade[3] = {};
};

// A kept light relative to the camera, filled by Pre_Render_Update.
struct LightEnvironmentCameraLight {
    float direction[3] = {};
    float diffuse[3] = {};
};

class LightEnvironmentClass {
public:
    static constexpr uint32_t MAX_LIGHTS = 4;
    // Lights whose diffuse components are all below this are ignored.
    static constexpr float MIN_DIFFUSE = 0.05f;
    // Lights of at most this squared diffuse length are folded into the ambient colour.
    static constexpr float FOLD_STRENGTH = 0.25f;

    // No lights; everything zero.
    LightEnvironmentClass() = default;

    // No lights, lights evaluated at `center`, the accumulated ambient starting at `ambientColour`.
    void Reset(const Vector3& center, const Vector3& ambientColour);
    // Evaluates the light at the centre, adds its ambient part and places its record by strength.
    void Add_Light(const LightClass& light);
    // Fills the camera-relative records and holds the accumulated ambient to 0..1.
    void Pre_Render_Update(const Matrix3D& cameraTransform);

    uint32_t Get_Light_Count() const { return lightCount; }
    Vector3 Get_Equivalent_Ambient() const { return {ambient[0], ambient[1], ambient[2]}; }

    uint32_t lightCount = 0;
    float objectCenter[3] = {};
    LightEnvironmentLight lights[MAX_LIGHTS];
    // The accumulated ambient colour.
    float ambient[3] = {};
    LightEnvironmentCameraLight cameraLights[MAX_LIGHTS];

private:
    void Place(const LightEnvironmentLight& record);
};
