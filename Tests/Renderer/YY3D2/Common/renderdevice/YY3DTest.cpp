// The library front over one scripted back end and a recording render core: frames, skipped frames
// of a lost device, and the library settings.
#include <gtest/gtest.h>

#include <string>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"

namespace {

using yy3d_fixture::invalidations;

TEST_F(YY3DFrame, BeginRenderClearsOnlyWhenAskedAndEndRenderCountsAndInvalidates)
{
    // With both clear flags false the frame still opens, but calls 20 and 21 are not recorded; the
    // second Begin_Render, with both flags true, records each once.
    ASSERT_EQ(YY3D::Begin_Render(false, false, blue), 0);
    EXPECT_TRUE(YY3D::Is_Rendering());
    EXPECT_EQ(core.Count(21), 0u);
    EXPECT_EQ(core.Count(20), 0u);
    // Gives End_Render a state to drop: afterwards it reads INVALID_STATE, so a value set in one
    // frame cannot be relied on in the next.
    RenderDevice::Set_Render_State(7, 1);
    const uint32_t frames = YY3D::Get_Frame_Count();
    ASSERT_EQ(YY3D::End_Render(true), 0);
    EXPECT_EQ(YY3D::Get_Frame_Count(), frames + 1);
    EXPECT_EQ(RenderDevice::Get_Render_State(7), RenderDevice::INVALID_STATE);
    EXPECT_EQ(core.Count(19), 1u);

    ASSERT_EQ(YY3D::Begin_Render(true, true, blue, 1.0f), 0);
    ASSERT_EQ(core.Count(21), 1u);
    EXPECT_EQ(core.viewport.width, 800u);
    EXPECT_EQ(core.viewport.height, 600u);
    const std::vector<RecordedCall> clears = core.Calls_Of(20);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].args[2], 0xFF0000FFu);
    YY3D::End_Render(false);
}

// The scripted device result decides each Begin_Render: lost skips without a reset, not-reset
// tries one reset and still skips, and OK opens a frame again.
TEST_F(YY3DFrame, ALostDeviceSkipsFramesAndIsResetOnceItCanBe)
{
    core.testDeviceResult = YY3D_ERR_DEVICELOST;
    EXPECT_EQ(YY3D::Begin_Render(true, true, blue), YY3D::FRAME_SKIPPED);
    EXPECT_EQ(core.Count(14), 0u);
    EXPECT_EQ(core.Count(20), 0u);
    // Ending a skipped frame succeeds but is not required: the second skipped frame is never
    // ended, and the next Begin_Render still returns 0.
    EXPECT_EQ(YY3D::End_Render(true), 0);

    core.testDeviceResult = YY3D_ERR_DEVICENOTRESET;
    EXPECT_EQ(YY3D::Begin_Render(true, true, blue), YY3D::FRAME_SKIPPED);
    // The reset itself asks the device state and stops while it is not reset.
    EXPECT_EQ(core.Count(14), 1u);
    EXPECT_EQ(core.Count(20), 0u);
    EXPECT_EQ(invalidations, 1);
    core.testDeviceResult = YY3D_OK;
    EXPECT_EQ(YY3D::Begin_Render(false, false, blue), 0);
    YY3D::End_Render(false);
}

TEST_F(YY3DFrame, SettingsStoreWhatTheyAreGiven)
{
    YY3D::Set_Texture_Reduction(1, 32);
    // Repeating the same pair must not invalidate again, so the count stays 1; changing only the
    // second value from 32 to 16 raises it to 2.
    YY3D::Set_Texture_Reduction(1, 32);
    EXPECT_EQ(invalidations, 1);
    YY3D::Set_Texture_Reduction(1, 16);
    EXPECT_EQ(invalidations, 2);
    EXPECT_EQ(YY3D::Get_Texture_Min_Dimension(), 16);
    YY3D::Set_Texture_Reduction(0, 1);

    // Filter values outside the range are clamped, not refused: 7 becomes 2 and -3 becomes 0.
    YY3D::Set_Texture_Filter(7);
    EXPECT_EQ(YY3D::Get_Texture_Filter(), 2);
    YY3D::Set_Texture_Filter(-3);
    EXPECT_EQ(YY3D::Get_Texture_Filter(), 0);

    YY3D::Sync(100);
    YY3D::Sync(133);
    EXPECT_EQ(YY3D::Get_Previous_Sync_Time(), 100u);
    EXPECT_EQ(YY3D::Get_Sync_Time(), 133u);
}

// The steps of a render in the order they ran.
std::string steps;

class StepScene : public SceneClass {
public:
    void Add_Render_Object(RenderObjClass*) override {}
    void Remove_Render_Object(RenderObjClass*) override {}
    void Render(RenderInfoClass& info) override
    {
        steps += "scene ";
        // Checked during the draw, since the fill state has to be in place before the scene runs;
        // a check after Render could not show that order.
        EXPECT_EQ(RenderDevice::Get_Render_State(8), expectedFill);
        camera = &info.Camera;
    }
    int32_t Get_Polygon_Mode() const override { return mode; }
    Vector3 Get_Ambient_Light() const override { return ambient; }

    int32_t mode = FILL;
    uint32_t expectedFill = 3;
    // One channel in range at its limit, one between and one above it: 0.5 * 255 = 127.5 truncates
    // to 0x7F where rounding would give 0x80, and 2.0 clamps to 0xFF.
    Vector3 ambient{1.0f, 0.5f, 2.0f};
    CameraClass* camera = nullptr;
};

class StepObject : public RenderObjClass {
public:
    RenderObjClass* Clone() const override { return nullptr; }
    void Render(RenderInfoClass&) override { steps += "object "; }
};

class CountingCamera : public CameraClass {
public:
    void On_Frame_Update() override { steps += "camera "; }
};

void Install_Render_Hooks(DeviceLayerHooks& hooks)
{
    hooks.setMeshRendererCamera = [](CameraClass*) { steps += "mesh-camera "; };
    hooks.flushMeshRenderer = [] { steps += "mesh-flush "; };
    hooks.renderStaticSortList = [](RenderInfoClass&) {
        // Records the setting as it stands when the hook runs. The test enables sorting yet
        // expects the plain "sort-list", so Render must turn it off around this call and on again
        // afterwards.
        steps += YY3D::Are_Static_Sort_Lists_Enabled() ? "sort-list-sorting " : "sort-list ";
    };
    hooks.flushSortingRenderer = [] { steps += "sorting-flush "; };
    hooks.clearPendingDeletes = [] { steps += "pending-deletes "; };
    RenderDevice::Set_Device_Layer_Hooks(hooks);
}

TEST_F(YY3DFrame, RenderAppliesTheCameraSetsFillAndAmbientDrawsTheSceneThenFlushes)
{
    Install_Render_Hooks(hooks);
    YY3D::Enable_Static_Sort_Lists(true);
    CountingCamera camera;
    // The left edge at 0.5 of the 800-pixel width gives the viewport x of 400 expected below.
    camera.Set_Viewport(Vector2(0.5f, 0.0f), Vector2(1.0f, 1.0f));
    StepScene scene;
    steps.clear();
    ASSERT_EQ(YY3D::Render(scene, camera, false, true, blue), 0);
    EXPECT_EQ(steps, "camera mesh-camera scene mesh-flush sort-list sorting-flush pending-deletes ");
    EXPECT_TRUE(YY3D::Are_Static_Sort_Lists_Enabled());
    EXPECT_EQ(scene.camera, &camera);
    EXPECT_EQ(core.viewport.x, 400u);
    const std::vector<RecordedCall> clears = core.Calls_Of(20);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].args[0], 0u); // depth only
    // Each channel clamped to 0..1 and truncated: (255, 127, 255).
    EXPECT_EQ(RenderDevice::Get_Render_State(139), 0x00FF7FFFu);
    // The getter keeps the unpacked float; a value read back from the packed colour would be 127 /
    // 255, about 0.498.
    EXPECT_EQ(YY3D::Get_Ambient_Light().Y, 0.5f);

    // Points and lines; another mode leaves the fill state as it was.
    const std::pair<int32_t, uint32_t> modes[] = {{SceneClass::POINT, 1}, {SceneClass::LINE, 2}, {7, 2}};
    // The order matters: mode 7 sets nothing, so it expects the 2 left by LINE. Placed after POINT
    // it would have to expect 1.
    for (const auto& [mode, fill] : modes) {
        scene.mode = mode;
        scene.expectedFill = fill;
        YY3D::Render(scene, camera);
    }
    // Still the one clear from the first Render: the calls in the loop leave out the clear
    // arguments and add none.
    EXPECT_EQ(core.Calls_Of(20).size(), 1u);
    YY3D::Enable_Static_Sort_Lists(false);
}

TEST_F(YY3DFrame, RenderObjectDrawsSolidWithTheInfosLightEnvironment)
{
    Install_Render_Hooks(hooks);
    CountingCamera camera;
    LightEnvironmentClass lights;
    RenderInfoClass info(camera);
    info.LightEnvironment = &lights;
    // Starts from a value other than solid, so the 3 read afterwards can only come from
    // Render_Object.
    RenderDevice::Set_Render_State(8, 1);
    StepObject* object = new StepObject;
    steps.clear();
    ASSERT_EQ(YY3D::Render_Object(*object, info), 0);
    EXPECT_EQ(steps, "camera mesh-camera object mesh-flush sort-list sorting-flush pending-deletes ");
    EXPECT_EQ(RenderDevice::Get_Render_State(8), 3u);
    EXPECT_EQ(RenderDevice::Get_Light_Environment(), &lights);
    EXPECT_EQ(core.Count(21), 1u);
    object->Release_Ref();
    // The device layer still holds the address of the local light environment, which would dangle
    // once this test returns.
    RenderDevice::Set_Light_Environment(nullptr);

    // Nothing renders before the library is started.
    YY3D::Shutdown();
    steps.clear();
    StepScene scene;
    // The result is 0 here too, so a caller cannot tell from it that nothing was drawn; even the
    // camera update is left out.
    EXPECT_EQ(YY3D::Render(scene, camera), 0);
    EXPECT_EQ(steps, "");
}

TEST(RenderInfo, PassesBeyondThirtyOneOnlyCountAndThePopAfterThemDropsTheCount)
{
    CameraClass camera;
    MaterialPassClass* pass = new MaterialPassClass;
    {
        RenderInfoClass info(camera);
        EXPECT_EQ(info.ObjectValue, 1.0f);
        EXPECT_EQ(info.Current_Override_Flags(), 0u);
        for (int i = 0; i < 32; ++i)
            info.Push_Material_Pass(pass);
        EXPECT_EQ(info.Additional_Pass_Count(), 31);
        EXPECT_EQ(info.Get_Pass_Overflow_Count(), 1);
        // 31 references from the stored passes plus the one from new; the 32nd push takes none.
        EXPECT_EQ(pass->Num_Refs(), 32);
        // Uses up the overflow count first, so this pop matches the push that was not stored and
        // all 31 stored passes stay.
        info.Pop_Material_Pass();
        EXPECT_EQ(info.Get_Pass_Overflow_Count(), 0);
        EXPECT_EQ(info.Additional_Pass_Count(), 31);
        info.Pop_Material_Pass();
        EXPECT_EQ(info.Additional_Pass_Count(), 30);
        EXPECT_EQ(pass->Num_Refs(), 31);
        EXPECT_EQ(info.Peek_Additional_Pass(29), pass);
        EXPECT_EQ(info.Peek_Additional_Pass(30), nullptr);
    }
    // The passes still pushed are released with the render info.
    EXPECT_EQ(pass->Num_Refs(), 1);
    RenderInfoClass empty(camera);
    // Popping with nothing pushed leaves the count at 0 instead of going negative.
    empty.Pop_Material_Pass();
    EXPECT_EQ(empty.Additional_Pass_Count(), 0);
    pass->Release_Ref();
}

TEST(RenderInfo, OverrideFlagsStackOnTheirBottomEntry)
{
    CameraClass camera;
    SpecialRenderInfoClass info(camera, 3);
    EXPECT_EQ(info.RenderType, 3);
    info.Push_Override_Flags(0x4);
    // The call returns a reference to the top entry, so this changes it in place: 0x4 | 0x8 = 0xC.
    info.Current_Override_Flags() |= 0x8;
    EXPECT_EQ(info.Current_Override_Flags(), 0xCu);
    for (int i = 0; i < 40; ++i)
        info.Push_Override_Flags(0x100);
    info.Pop_Override_Flags();
    EXPECT_EQ(info.Current_Override_Flags(), 0x100u);
    // With the single pop above this makes 41 pops for 41 pushes, which also removes the 0xC entry
    // and uncovers the bottom 0.
    for (int i = 0; i < 40; ++i)
        info.Pop_Override_Flags();
    EXPECT_EQ(info.Current_Override_Flags(), 0u);
}

} // namespace
