// Scenes (membership, lists, visibility, lighting, passes, fog, saving) and static sort lists, over
// the library front on a recording render core.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/LightEnvironment.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

// Checks scenes and static sort lists largely by what reaches a text log: test objects append
// their names when rendered, hooks append "post " and "flush ", and tests compare the whole
// string, so order and repetition count as much as presence. The fixture gives each test an empty
// log, a new scene and a camera, while device effects are read back from RenderDevice state or
// from the recorded calls. The log is shared by objects and hooks, so a test that compares it
// after a second render has to clear it in between.
std::string sceneLog;

// Logs its renders as "<name> " (with the fill mode and depth bias when asked), its LOD
// preparations, and lowers a ray's fraction when asked.
class LoggingObject : public RenderObjClass {
public:
    // The default place, 10 units down -z, is in view of an unmoved camera with the fixture's clip
    // planes of 1 and 1000.
    explicit LoggingObject(std::string objectName, Vector3 at = {0.0f, 0.0f, -10.0f}) : name(std::move(objectName))
    {
        Set_Position(at);
    }
    RenderObjClass* Clone() const override { return nullptr; }
    void Render(RenderInfoClass& info) override
    {
        sceneLog += name;
        if (logStates)
            sceneLog += "(" + std::to_string(RenderDevice::Get_Render_State(8)) + "," +
                        std::to_string(RenderDevice::Get_Render_State(195)) + ")";
        sceneLog += " ";
        // Only the pointer is kept, so a test may compare its identity, and reading through it
        // later shows the environment as it is then, not as it was during the render.
        environment = info.LightEnvironment;
    }
    void Get_Local_Sphere(SphereClass& sphere) const override { sphere = SphereClass(Vector3(0, 0, 0), 1.0f); }
    void Update_LOD_Costs(CameraClass&) override { ++lodPreparations; }
    // Without blocks the query is left untouched, so the ray keeps whatever fraction it started
    // with.
    bool Cast_Ray(RayCollisionQuery& query) override
    {
        if (blocks)
            query.Result->Fraction = 0.5f;
        return blocks;
    }
    void Skip_LOD(bool on) { Set_Flag(SimpleSceneClass::FLAG_SKIP_LOD_PREPARATION, on); }

    std::string name;
    bool logStates = false;
    bool blocks = false;
    int lodPreparations = 0;
    LightEnvironmentClass* environment = nullptr;
};

// With answer left false, Pre_Render refuses the object's own render; Post_Render logs either way,
// which lets a test see that it is called even for a refused object.
class Hook : public RenderHookClass {
public:
    bool Pre_Render(RenderObjClass*, RenderInfoClass&) override { return answer; }
    void Post_Render(RenderObjClass*, RenderInfoClass&) override { sceneLog += "post "; }
    bool answer = false;
};

class SceneTest : public YY3DFrame {
protected:
    void SetUp() override
    {
        YY3DFrame::SetUp();
        // The log is a global that outlives a test, so text from the previous one would otherwise
        // lead the next comparison.
        sceneLog.clear();
        camera.Set_Clip_Planes(1.0f, 1000.0f);
    }
    void TearDown() override
    {
        // Drops the fixture's reference before the base class tears down what its SetUp prepared.
        scene->Release_Ref();
        YY3DFrame::TearDown();
    }
    // Gives up the creator's reference, so the scene's is the one that keeps the object alive. The
    // returned pointer is borrowed and must not be used once the object has left the scene.
    LoggingObject* Add(const char* name, Vector3 at = {0.0f, 0.0f, -10.0f})
    {
        auto* object = new LoggingObject(name, at);
        scene->Add_Render_Object(object);
        object->Release_Ref();
        return object;
    }

    CameraClass camera;
    SimpleSceneClass* scene = new SimpleSceneClass;
};

using StaticSortListTest = SceneTest;

std::string Saved(SimpleSceneClass& scene)
{
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(scene.Save(writer));
    return file.Data();
}

void Load_Into(SimpleSceneClass& scene, const std::string& bytes)
{
    Tests::MemoryFileClass file(bytes);
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    scene.Load(reader);
}

TEST_F(SceneTest, MembershipAndRegistration)
{
    auto* object = new LoggingObject("a");
    scene->Add_Render_Object(object);
    scene->Add_Render_Object(object);
    // One reference is the test's and one the scene's; adding the same object again takes no
    // third.
    EXPECT_EQ(object->Num_Refs(), 2);
    // Kind 3 is no list; kind 0 puts it on the update list once.
    scene->Register(object, SceneClass::RegType(3));
    EXPECT_EQ(object->Num_Refs(), 2);
    scene->Register(object, SceneClass::ON_FRAME_UPDATE);
    scene->Register(object, SceneClass::ON_FRAME_UPDATE);
    // The update list holds a reference of its own, taken once although the object was registered
    // twice.
    EXPECT_EQ(object->Num_Refs(), 3);
    scene->Unregister(object, SceneClass::ON_FRAME_UPDATE);
    // Walking the scene shows that the second add left no duplicate entry. The iterator goes back
    // to the scene that created it.
    SceneIterator* iterator = scene->Create_Iterator();
    int count = 0;
    for (iterator->First(); !iterator->Is_Done(); iterator->Next()) {
        EXPECT_EQ(iterator->Current_Item(), object);
        ++count;
    }
    scene->Destroy_Iterator(iterator);
    EXPECT_EQ(count, 1);
    scene->Remove_Render_Object(object);
    EXPECT_EQ(object->Num_Refs(), 1);
    EXPECT_EQ(object->Peek_Scene(), nullptr);
    object->Release_Ref();
}

TEST_F(SceneTest, FogAndTheWireframeOverlayAfterABlackClear)
{
    LoggingObject* object = Add("a");
    object->logStates = true;
    scene->Set_Fog_Enable(true);
    scene->Set_Fog_Color(Vector3(1.0f, 0.5f, 0.25f));
    scene->Set_Fog_Range(10.0f, 20.0f);
    scene->Set_Extra_Pass_Polygon_Mode(SceneClass::EXTRA_PASS_CLEAR_LINE);
    YY3D::Enable_Texturing(true);
    RenderInfoClass info(camera);
    // Drops calls recorded so far, so that the clears counted below come from the scene's render.
    core.Clear_Calls();
    RenderDevice::Set_Render_State(8, 3);
    scene->Render(info);
    // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 0x7F, 0.25 gives
    // 63.75 and so 0x3F. The top byte stays 0.
    EXPECT_EQ(RenderDevice::Get_Fog_Color(), 0x00FF7F3Fu);
    EXPECT_TRUE(RenderDevice::Get_Fog_Enable());
    // Render states are 32-bit words, so the fog distances are held as float bit patterns; 10.0f
    // is 0x41200000.
    EXPECT_EQ(RenderDevice::Get_Render_State(36), std::bit_cast<uint32_t>(10.0f));
    EXPECT_EQ(RenderDevice::Get_Render_State(37), std::bit_cast<uint32_t>(20.0f));
    // The first pass, then the overlay in wireframe with the bias.
    EXPECT_EQ(sceneLog, "a(3,2147483648) a(2," + std::to_string(0xB812CCF6u) + ") ");
    const std::vector<RecordedCall> clears = core.Calls_Of(20);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].args[0], 1u); // colour
    EXPECT_EQ(clears[0].args[1], 0u); // not depth
    EXPECT_EQ(clears[0].args[2], 0u); // black
    // Texturing was on before the render and has to be on again after the overlay pass.
    EXPECT_TRUE(YY3D::Is_Texturing_Enabled());
}

TEST_F(SceneTest, WithoutAnEnvironmentTheSceneLightsAreGatheredAtTheOrigin)
{
    LoggingObject* object = Add("a");
    scene->Set_Ambient_Light(Vector3(0.25f, 0.5f, 0.75f));
    LightClass* light = new LightClass(LightClass::DIRECTIONAL);
    scene->Add_Render_Object(light);
    RenderInfoClass info(camera);
    scene->Render(info);
    // The info came without an environment, so the scene lends its shared one; the check is on the
    // address, not on equal contents.
    ASSERT_EQ(object->environment, &SimpleSceneClass::Shared_Light_Environment());
    const LightEnvironmentClass& environment = *object->environment;
    EXPECT_EQ(environment.lightCount, 1u);
    // The light's own ambient (1, 1, 1) added to the scene's, held to 1.
    EXPECT_EQ(environment.ambient[0], 1.0f);
    // The object stands at z = -10, so a 0 here tells the origin apart from the object's own
    // position.
    EXPECT_EQ(environment.objectCenter[2], 0.0f);
    scene->Remove_Render_Object(light);
    light->Release_Ref();

    // Without lights the ambient is the scene's.
    scene->Render(info);
    EXPECT_EQ(environment.lightCount, 1u); // the info keeps the environment it was given
    // A new info carries no environment, so the gathering runs again, now with no light to add to
    // the scene's ambient.
    RenderInfoClass fresh(camera);
    scene->Render(fresh);
    EXPECT_EQ(object->environment->lightCount, 0u);
    EXPECT_EQ(object->environment->ambient[1], 0.5f);
}

TEST_F(SceneTest, VisibilityHidesSpheresOutsideTheFrustum)
{
    LoggingObject* inside = Add("inside");
    // The camera looks down -z from the origin, so a unit sphere at z = 50 lies wholly behind it.
    LoggingObject* behind = Add("behind", Vector3(0.0f, 0.0f, 50.0f));
    LoggingObject* forced = Add("forced", Vector3(0.0f, 0.0f, 50.0f));
    forced->Set_Forced_Shown(true);
    LoggingObject* skipping = Add("skipping");
    skipping->Skip_LOD(true);
    RenderInfoClass info(camera);
    scene->Render(info);
    EXPECT_EQ(sceneLog, "inside forced skipping ");
    EXPECT_FALSE(behind->Is_Shown());
    // Level-of-detail work is done for the visible object, but not for the culled one, nor for the
    // flagged one even though it is drawn.
    EXPECT_EQ(inside->lodPreparations, 1);
    EXPECT_EQ(behind->lodPreparations, 0);
    EXPECT_EQ(skipping->lodPreparations, 0);
}

TEST_F(SceneTest, PointVisibility)
{
    LoggingObject* object = Add("a");
    RenderInfoClass info(camera);
    EXPECT_EQ(scene->Compute_Point_Visibility(info, Vector3(0.0f, 0.0f, -20.0f)), 1.0f);
    object->blocks = true;
    // The object cuts the ray at fraction 0.5, yet the result is 0: a blocked point counts as
    // fully hidden, not as half visible.
    EXPECT_EQ(scene->Compute_Point_Visibility(info, Vector3(0.0f, 0.0f, -20.0f)), 0.0f);
}

TEST_F(SceneTest, SaveLoadRoundTripsAndForeignChunksChangeNothing)
{
    // Ambient light and polygon mode differ from the 0.5 and FILL a new scene starts with, so a
    // value that was not loaded can't pass for a loaded one.
    scene->Set_Ambient_Light(Vector3(0.1f, 0.2f, 0.3f));
    scene->Set_Polygon_Mode(SceneClass::LINE);
    scene->Set_Fog_Enable(true);
    scene->Set_Fog_Color(Vector3(0.4f, 0.5f, 0.6f));
    scene->Set_Fog_Range(3.0f, 4.0f);
    const std::string bytes = Saved(*scene);

    auto* copy = new SimpleSceneClass;
    std::string foreign = bytes;
    foreign[0] = 0x01; // chunk id 0x42301
    Load_Into(*copy, foreign);
    // The changed id makes the load skip the chunk, and the copy keeps its starting values.
    EXPECT_TRUE(copy->Get_Ambient_Light() == Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(copy->Get_Polygon_Mode(), SceneClass::FILL);

    Load_Into(*copy, bytes);
    EXPECT_TRUE(copy->Get_Ambient_Light() == Vector3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(copy->Get_Polygon_Mode(), SceneClass::LINE);
    EXPECT_TRUE(copy->Get_Fog_Enable());
    EXPECT_TRUE(copy->Get_Fog_Color() == Vector3(0.4f, 0.5f, 0.6f));
    float start = 0.0f, end = 0.0f;
    copy->Get_Fog_Range(start, end);
    EXPECT_EQ(start, 3.0f);
    EXPECT_EQ(end, 4.0f);
    copy->Release_Ref();
}

TEST_F(SceneTest, TheFrameDriverDrawsTheSceneAndFlushes)
{
    Add("a");
    int flushes = 0;
    static int* counter = nullptr;
    // The hook lambda captures nothing, so it reaches this test's local count through the static
    // pointer.
    counter = &flushes;
    Install_Sorting_Hooks(hooks);
    // Set after Install_Sorting_Hooks so that this entry is the one that stands when the table is
    // handed to the device layer.
    hooks.flushSortingRenderer = [] { ++*counter; };
    RenderDevice::Set_Device_Layer_Hooks(hooks);
    ASSERT_EQ(YY3D::Begin_Render(false, false, blue), 0);
    ASSERT_EQ(YY3D::Render(*scene, camera), 0);
    EXPECT_EQ(sceneLog, "a ");
    // Checked before End_Render, so the flush belongs to the scene's render call.
    EXPECT_EQ(flushes, 1);
    YY3D::End_Render(false);
}

TEST_F(StaticSortListTest, LevelsDrawHighestFirstAndLastQueuedFirst)
{
    ASSERT_NE(YY3D::Get_Static_Sort_List(), nullptr);
    static int meshFlushes = 0;
    meshFlushes = 0;
    hooks.flushMeshRenderer = [] {
        sceneLog += "flush ";
        ++meshFlushes;
    };
    Install_Sorting_Hooks(hooks);
    RenderDevice::Set_Device_Layer_Hooks(hooks);

    auto* low = new LoggingObject("low");
    auto* high = new LoggingObject("high");
    auto* first = new LoggingObject("first");
    auto* skipped = new LoggingObject("skipped");
    auto* outside = new LoggingObject("outside");
    Hook hook;
    skipped->Set_Render_Hook(&hook);
    // Levels run from 1 to 32; 0 and 33 are refused without taking a reference, which is why the
    // count stays at 1.
    YY3D::Add_To_Static_Sort_List(outside, 0);
    YY3D::Add_To_Static_Sort_List(outside, 33);
    EXPECT_EQ(outside->Num_Refs(), 1);
    YY3D::Add_To_Static_Sort_List(low, 1);
    YY3D::Add_To_Static_Sort_List(first, 32);
    YY3D::Add_To_Static_Sort_List(high, 32);
    YY3D::Add_To_Static_Sort_List(skipped, 5);
    EXPECT_EQ(high->Num_Refs(), 2);
    RenderInfoClass info(camera);
    // Level 32 comes first, with high before first because it was queued later, then one flush for
    // the whole level; level 5 and level 1 follow.
    YY3D::Render_Static_Sort_Lists(info);
    // Level 5 drew nothing: its post-render call runs, no flush follows.
    EXPECT_EQ(sceneLog, "high first flush post low flush ");
    // Rendering empties the lists and returns their references, so the second call below has
    // nothing to draw.
    EXPECT_EQ(high->Num_Refs(), 1);
    sceneLog.clear();
    YY3D::Render_Static_Sort_Lists(info);
    EXPECT_EQ(sceneLog, "");
    for (LoggingObject* object : {low, high, first, skipped, outside})
        object->Release_Ref();

    // Shutdown frees the default list (the sanitizer run checks nothing leaks).
    YY3D::Shutdown();
    EXPECT_EQ(YY3D::Get_Static_Sort_List(), nullptr);
    // Starting again makes a new default list and leaves the library running, as it was when the
    // test began.
    ASSERT_EQ(YY3D::Init(nullptr), 0);
    EXPECT_NE(YY3D::Get_Static_Sort_List(), nullptr);
}

} // namespace
