// Light environments: which lights are kept, in which order, with which fade, and what the device
// layer sends of a completed environment.
#include <gtest/gtest.h>

#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/LightEnvironment.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/DeviceLayerFixture.h"

namespace {

// One light of a case: its type, position (directional: none), colours and ranges. The ambient
// red channel tells the records apart.
struct LightSpec {
    uint32_t type;
    Vector3 position;
    float diffuse;
    float ambientId;
    float farStart = -1.0f; // < 0: far attenuation off
    float farEnd = 0.0f;
    Vector3 spotDirection{0.0f, 0.0f, 1.0f};
};

// The caller gets the one reference and must release it. The transform is a pure move with no
// turn, so a directional light made here keeps the default axes.
LightClass* Make_Light(const LightSpec& spec)
{
    auto* light = new LightClass(spec.type);
    light->Set_Transform(Matrix3D(Vector4(1, 0, 0, spec.position.X), Vector4(0, 1, 0, spec.position.Y),
                                  Vector4(0, 0, 1, spec.position.Z)));
    light->Set_Diffuse(Vector3(spec.diffuse, spec.diffuse, spec.diffuse));
    light->Set_Ambient(Vector3(spec.ambientId, 0.0f, 0.0f));
    // A negative start leaves far attenuation off, and farEnd is then ignored.
    if (spec.farStart >= 0.0f) {
        light->Set_Far_Attenuation(true);
        light->Set_Far_Attenuation_Range(spec.farStart, spec.farEnd);
    }
    light->Set_Spot_Direction(spec.spotDirection);
    // The angle is pi/4 in radians. For a spot at (0, 0, 10) and an environment centred on the
    // origin, direction (0, 0, -1) puts the centre on the axis, while the default (0, 0, 1) points
    // away from it and the cone misses.
    light->Set_Spot_Angle(0.7853982f);
    return light;
}

// The centre is the origin and the scene ambient is black, so a light's distance is the length of
// its position and the ambient sum comes from the lights alone. Lights are added in the order
// listed, which decides between equal strengths.
LightEnvironmentClass Environment_Of(const std::vector<LightSpec>& specs)
{
    LightEnvironmentClass environment;
    environment.Reset(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    for (const LightSpec& spec : specs) {
        LightClass* light = Make_Light(spec);
        environment.Add_Light(*light);
        // The tests read the environment after this release, so the records are checked once the
        // helper's own hold on the light is gone.
        light->Release_Ref();
    }
    return environment;
}

constexpr uint32_t P = LightClass::POINT;
constexpr uint32_t D = LightClass::DIRECTIONAL;
constexpr uint32_t S = LightClass::SPOT;
const Vector3 NOWHERE(0.0f, 0.0f, 0.0f);

} // namespace

TEST(LightEnvironmentTest, LightsAreFadedFoldedAndKeptByStrength)
{
    struct Record {
        float ambientRed; // identifies the light (after fade)
        float diffuseRed;
        bool point;
        // Folding moves a weak light's diffuse into its ambient: the weak point light ends with
        // ambient 0.1 + 0.2 = 0.3 and diffuse 0. A directional of diffuse 0.5, squared length
        // 0.75, is strong enough to stay unfolded.
        bool folded;
    };
    struct Case {
        const char* name;
        std::vector<LightSpec> lights;
        std::vector<Record> records;
        // The sum also counts lights that got no record: 0.1 + 0.2 + 0.3 + 0.4 + 0.5 = 1.5,
        // although four records remain. Ambient enters after the fade, so a point light beyond its
        // far end adds 0.
        float accumulatedRed;
    } const cases[] = {
        {"a light of diffuse 0.04 adds nothing, not even ambient", {{P, {1, 0, 0}, 0.04f, 1.0f}}, {}, 0.0f},
        {"a point light beyond its far end is placed last with no diffuse",
         {{P, {150, 0, 0}, 1.0f, 0.5f, 50.0f, 100.0f}, {D, NOWHERE, 0.6f, 0.25f}},
         {{0.25f, 0.6f, false, false}, {0.0f, 0.0f, true, false}},
         0.25f},
        {"five equal directionals keep the first four",
         {{D, NOWHERE, 0.6f, 0.1f},
          {D, NOWHERE, 0.6f, 0.2f},
          {D, NOWHERE, 0.6f, 0.3f},
          {D, NOWHERE, 0.6f, 0.4f},
          {D, NOWHERE, 0.6f, 0.5f}},
         {{0.1f, 0.6f, false, false},
          {0.2f, 0.6f, false, false},
          {0.3f, 0.6f, false, false},
          {0.4f, 0.6f, false, false}},
         1.5f},
        {"start = end = 10: full strength at 10",
         {{P, {10, 0, 0}, 1.0f, 0.5f, 10.0f, 10.0f}},
         {{0.5f, 1.0f, true, false}},
         0.5f},
        {"start = end = 10: nothing at 10.5",
         {{P, {10.5f, 0, 0}, 1.0f, 0.5f, 10.0f, 10.0f}},
         {{0.0f, 0.0f, true, false}},
         0.0f},
        {"a stronger light goes first and the weakest falls off",
         {{D, NOWHERE, 0.5f, 0.1f},
          {D, NOWHERE, 0.6f, 0.2f},
          {D, NOWHERE, 0.7f, 0.3f},
          {D, NOWHERE, 0.8f, 0.4f},
          {D, NOWHERE, 0.9f, 0.5f}},
         {{0.5f, 0.9f, false, false},
          {0.4f, 0.8f, false, false},
          {0.3f, 0.7f, false, false},
          {0.2f, 0.6f, false, false}},
         1.5f},
        // Diffuse 0.2: squared length 0.12, folded; the ambient takes ambient + diffuse.
        {"a weak spot on its axis is folded and dropped",
         {{S, {0, 0, 10}, 0.2f, 0.1f, -1.0f, 0.0f, {0, 0, -1}}},
         {},
         0.3f},
        {"a weak spot whose cone misses adds nothing", {{S, {0, 0, 10}, 0.2f, 0.1f}}, {}, 0.0f},
        {"a weak point light is folded and kept", {{P, {0, 5, 0}, 0.2f, 0.1f}}, {{0.3f, 0.0f, true, true}}, 0.3f},
    };
    for (const Case& test : cases) {
        const LightEnvironmentClass environment = Environment_Of(test.lights);
        // A mismatch must end the test here, because the loop below indexes the kept lights by the
        // expected count.
        ASSERT_EQ(environment.lightCount, test.records.size()) << test.name;
        for (size_t i = 0; i < test.records.size(); ++i) {
            // The index matters, since the order is part of the result: strongest first, equal
            // lights as added. Diffuse 0.5, 0.6, 0.7, 0.8, 0.9 must come out as 0.9, 0.8, 0.7,
            // 0.6.
            const LightEnvironmentLight& record = environment.lights[i];
            EXPECT_NEAR(record.ambient[0], test.records[i].ambientRed, 1e-5f) << test.name << " record " << i;
            EXPECT_NEAR(record.diffuse[0], test.records[i].diffuseRed, 1e-5f) << test.name << " record " << i;
            EXPECT_EQ(record.point, test.records[i].point) << test.name << " record " << i;
            EXPECT_EQ(record.folded, test.records[i].folded) << test.name << " record " << i;
        }
        EXPECT_NEAR(environment.ambient[0], test.accumulatedRed, 1e-5f) << test.name;
    }
}

TEST(LightEnvironmentTest, PreRenderUpdateHoldsTheAmbientAndGivesEveryLightADirection)
{
    // A point light at the centre has no direction; the scene ambient is above 1.
    LightEnvironmentClass environment;
    // The three channels lie above, below and inside the range 0 to 1, and must end as 1, 0 and
    // 0.5.
    environment.Reset(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.5f, -0.5f, 0.5f));
    LightClass* light = Make_Light({P, NOWHERE, 1.0f, 0.0f});
    environment.Add_Light(*light);
    light->Release_Ref();
    // Diffuse 0.5 is weaker than the point light's 1.0, so this light takes index 1.
    LightClass* directional = Make_Light({D, NOWHERE, 0.5f, 0.0f});
    environment.Add_Light(*directional);
    directional->Release_Ref();
    Matrix3D camera;
    // A quarter turn tells world axes from camera axes. The centred point light must still get
    // exactly (1, 0) in x and y, so its substitute direction is not turned with the camera; a
    // world x axis would end up along y.
    camera.Set_Z_Rotation(1.5707964f, Vector3(0.0f, 0.0f, 0.0f));
    environment.Pre_Render_Update(camera);
    ASSERT_EQ(environment.lightCount, 2u);
    EXPECT_EQ(environment.cameraLights[0].direction[0], 1.0f);
    EXPECT_EQ(environment.cameraLights[0].direction[1], 0.0f);
    EXPECT_EQ(environment.cameraLights[0].diffuse[0], 1.0f);
    // The directional light points along -z of its transform, which the camera's turn keeps.
    EXPECT_NEAR(environment.cameraLights[1].direction[2], -1.0f, 1e-6f);
    EXPECT_EQ(environment.ambient[0], 1.0f);
    EXPECT_EQ(environment.ambient[1], 0.0f);
    EXPECT_EQ(environment.ambient[2], 0.5f);
}

class LightEnvironmentDeviceTest : public DeviceLayerTest {};

TEST_F(LightEnvironmentDeviceTest, TheDeviceLayerSendsTheKeptLights)
{
    LightEnvironmentClass environment =
        Environment_Of({{D, NOWHERE, 0.8f, 0.25f}, {P, {0, 0, 15}, 0.6f, 0.0f, 10.0f, 20.0f}});
    // With a default camera transform the directions stay as the lights were placed, so the
    // expected values below can be read straight from the specs.
    environment.Pre_Render_Update(Matrix3D());
    RenderDevice::Set_Light_Environment(&environment);
    // 0.25 x 255 = 63.75, truncated to 63 (0x3F) in the red byte. The point light has ambient 0
    // and adds nothing. The state is read before Apply_Dirty_State, so setting the environment is
    // enough to update it.
    EXPECT_EQ(RenderDevice::Get_Render_State(139), 0x3F0000u); // ambient 0.25 red
    // The backend's lights are checked after this call, which passes the pending state on.
    RenderDevice::Apply_Dirty_State();
    EXPECT_EQ(backend.lights[0].type, YY3D_LIGHT_DIRECTIONAL);
    EXPECT_EQ(backend.lights[0].direction.z, 1.0f); // the light lies towards -z and shines along +z
    EXPECT_FLOAT_EQ(backend.lights[0].diffuse.r, 0.8f);
    EXPECT_EQ(backend.lights[1].type, YY3D_LIGHT_POINT);
    EXPECT_FLOAT_EQ(backend.lights[1].diffuse.g, 0.6f); // before fade (the fade is 0.5 here)
    EXPECT_EQ(backend.lights[1].position.z, 15.0f);
    EXPECT_FLOAT_EQ(backend.lights[1].attenuation1, 0.01f);
    // The divisor 400 is the square of the far end 20, which gives 0.02.
    EXPECT_FLOAT_EQ(backend.lights[1].attenuation2, 8.0f / 400.0f);
}
