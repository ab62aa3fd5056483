// Dazzles over a recording render core: types and lens flares from INI text (defaults, bounds,
// malformed rectangles, the sample file), the intensities by direction and distance, blinking, the
// smooth fade of a blocked dazzle, and the dazzle chunk's loader.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/INIClass.h"
#include "BaseLib/Persist.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Dazzle.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/ScreenIdRasterizer.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

// Feeds dazzle types from INI text into the static tables of DazzleRenderObjClass and checks what
// objects of those types compute, draw and save. The fixture clears the tables and reads Types
// before each test, so the type numbers 0, 1 and 2 used throughout are PLAIN, FACING and BLINK in
// list order. Tests of blinking and fading set the clock with YY3D::Sync, render, and then read
// the current intensities, in that order, because the result depends on the time between frames.
// Saved and Loaded pass bytes from one save system to another to check that a dazzle keeps its
// type by name.
void Read_Types(const std::string& text)
{
    Tests::MemoryFileClass file(text, "DAZZLE.INI");
    INIClass ini(file);
    DazzleRenderObjClass::Init_From_INI(ini);
}

// PLAIN sets nothing but its flare and so shows the defaults. FACING has power 1 and intensity 1,
// which keeps expected values easy to work out, and a history weight of 0.5 for the fade. FlareUV1
// has two numbers instead of four and HUGE has an enormous count, both on purpose, to reach the
// handling of malformed entries.
const char* const Types = R"(
[Lensflares_List]
0=FLARE
1=HUGE

[FLARE]
TextureName=flare.tga
FlareCount=2
FlareUV1=0.25,0.5
FlareUV2=0.1,0.2,0.3,0.4
FlareColor2=0.5,0.25,1

[HUGE]
FlareCount=1000000000

[Dazzles_List]
0=PLAIN
1=FACING
2=BLINK

[PLAIN]
LensflareName=FLARE

[FACING]
DazzleDirection=0,0,1
DazzleIntensityPow=1
DazzleIntensity=1
DazzleDirectionArea=0
HistoryWeight=0.5
HaloScaleX=0.1
HaloScaleY=0.1

[BLINK]
DazzleDirection=0,0,1
BlinkPeriod=2
BlinkOnTime=0.5
)";

// The view from (0, 0, 10) looking down -z.
class DazzleTest : public YY3DFrame {
protected:
    void SetUp() override
    {
        YY3DFrame::SetUp();
        // The types are static and outlive a test, so they are cleared before the new ones are
        // read; the numbers used below depend on it.
        DazzleRenderObjClass::Deinit();
        Read_Types(Types);
        Matrix3D eye;
        eye.Set_Translation({0.0f, 0.0f, 10.0f});
        camera.Set_Transform(eye);
        // The inverse of the camera's placement: the eye at z = 10 becomes a shift by -10. The two
        // describe the same eye and must be changed together.
        Matrix3D view;
        view.Set_Translation({0.0f, 0.0f, -10.0f});
        RenderDevice::Set_Transform(RenderDevice::TRANSFORM_VIEW, view);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, the types before the frame.
        DazzleRenderObjClass::Deinit();
        YY3DFrame::TearDown();
    }
    // Declared before info, which is built from it; members are constructed in this order.
    CameraClass camera;
    RenderInfoClass info{camera};
};

TEST_F(DazzleTest, TypesAndFlaresFromTheIni)
{
    ASSERT_EQ(DazzleRenderObjClass::Get_Type_Count(), 3);
    EXPECT_EQ(DazzleRenderObjClass::Get_Type_ID("FACING"), 1);
    EXPECT_EQ(DazzleRenderObjClass::Get_Type_ID("facing"), -1) << "names are exact";
    const DazzleTypeClass* plain = DazzleRenderObjClass::Get_Type(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Get_Lensflare_Index(), 0);
    // FACING names no lens flare, which gives -1 and not flare 0.
    EXPECT_EQ(DazzleRenderObjClass::Get_Type(1)->Get_Lensflare_Index(), -1);
    const DazzleTypeClass::Settings& s = plain->Get_Settings();
    // None of these is set in the text of PLAIN, so they are the defaults.
    EXPECT_TRUE(s.UseCameraTranslation);
    EXPECT_FLOAT_EQ(s.HaloIntensity, 0.95f);
    EXPECT_FLOAT_EQ(s.DazzleScaleX, 100.0f);
    EXPECT_FLOAT_EQ(s.FadeoutEnd, 50.0f);
    EXPECT_EQ(s.DazzleDirection, Vector3(0.0f, 0.0f, 0.0f));

    const LensflareTypeClass* flare = DazzleRenderObjClass::Get_Lensflare_Type(0);
    ASSERT_NE(flare, nullptr);
    ASSERT_EQ(flare->Get_Flares().size(), 2u);
    const float* uv1 = flare->Get_Flares()[0].UV;
    EXPECT_EQ(std::vector<float>(uv1, uv1 + 4), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}))
        << "two numbers: the default";
    const float* uv2 = flare->Get_Flares()[1].UV;
    EXPECT_EQ(std::vector<float>(uv2, uv2 + 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(flare->Get_Flares()[1].Color, Vector3(0.5f, 0.25f, 1.0f));
    // The text gives no size for any flare.
    EXPECT_FLOAT_EQ(flare->Get_Flares()[0].Size, 1.0f);
    EXPECT_EQ(DazzleRenderObjClass::Get_Lensflare_Type(1), nullptr) << "a count of 10^9 is refused";
}

TEST_F(DazzleTest, IntensitiesByDirectionAndDistance)
{
    // One call of Calculate_Intensities: w is the dazzle's direction, u a unit vector compared
    // with it, and distance is in plain units and squared at the call.
    struct Case {
        const char* name;
        int32_t type;
        Vector3 w;
        Vector3 u;
        float distance;
        float intensity;
        float halo;
    };
    // The camera looks down -z, so a dazzle direction of +z points straight back at it and the dot
    // product is -1.
    const Vector3 c{0.0f, 0.0f, -1.0f};
    // The fade-out ends at 50 and 37.5 is half way, so both values are halved there: 0.9 to 0.45
    // and 0.95 to 0.475. A zero direction takes away the dazzle but leaves the halo. The sideways
    // part of the third u is chosen to keep its length at 1.
    const Case cases[] = {
        {"a = 1, c · w = -1", 0, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, 1.0f, 0.9f, 0.95f},
        {"the default direction", 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 1.0f, 0.0f, 0.95f},
        {"a = 0.97", 1, {0.0f, 0.0f, 1.0f}, {std::sqrt(1.0f - 0.97f * 0.97f), 0.0f, 0.97f}, 1.0f, 0.4f, 0.95f},
        {"halfway through the fade-out", 0, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, 37.5f, 0.45f, 0.475f},
        {"beyond the fade-out end", 0, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, 50.5f, 0.0f, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // No case expects 1 for intensity or halo, so an output left unwritten would be noticed.
        float intensity = 1.0f;
        float size = 0.0f;
        float halo = 1.0f;
        // The function takes the squared distance, for example 1406.25 for 37.5.
        DazzleRenderObjClass::Get_Type(k.type)->Calculate_Intensities(intensity, size, halo, c, k.w, k.u,
                                                                      k.distance * k.distance);
        EXPECT_NEAR(intensity, k.intensity, 1e-4f);
        EXPECT_NEAR(halo, k.halo, 1e-4f);
    }
}

TEST_F(DazzleTest, BlinkingLeavesTheValuesWhileOff)
{
    // Period 2 s, on for 0.5 s of it. Between the frames the dazzle moves to 37.5 from the camera,
    // where a lit frame gives half the intensity.
    YY3D::Sync(1000);
    // Made after the sync to 1000, and the blink times below count from there.
    auto* dazzle = new DazzleRenderObjClass(2);
    dazzle->Set_Transform(Matrix3D());
    Matrix3D far;
    // The camera is at z = 10, so z = -27.5 is 37.5 away.
    far.Set_Translation({0.0f, 0.0f, -27.5f});
    struct Step {
        uint32_t time;
        float intensity;
        float halo;
    };
    // Counted from 1000, the frames fall at 0.4 s (lit), 1.0 s and 1.6 s (off), and 2.1 s, which
    // is 0.1 s into the second period and lit again.
    for (const Step& step :
         {Step{1400, 0.9f, 0.95f}, Step{2000, 0.9f, 0.95f}, Step{2600, 0.9f, 0.95f}, Step{3100, 0.45f, 0.475f}}) {
        SCOPED_TRACE(step.time);
        YY3D::Sync(step.time);
        dazzle->Render(info);
        EXPECT_NEAR(dazzle->Get_Current_Intensity(), step.intensity, 1e-5f);
        EXPECT_NEAR(dazzle->Get_Current_Halo_Intensity(), step.halo, 1e-5f);
        // Moved after the first frame has been checked. The two dark frames would give 0.45 if
        // they computed anew, but they keep the 0.9 of the last lit frame.
        dazzle->Set_Transform(far);
    }
    dazzle->Release_Ref();
}

// A scene in which every point is hidden.
class BlockedScene : public SimpleSceneClass {
public:
    float Compute_Point_Visibility(RenderInfoClass&, const Vector3&) override { return 0.0f; }
};

// A dazzle whose scene the test can swap between frames without adding it to one. The pointer is
// not owned here; the test releases the scene itself.
class ScenedDazzle : public DazzleRenderObjClass {
public:
    ScenedDazzle(int32_t type, SceneClass* scene) : DazzleRenderObjClass(type), scene(scene) {}
    SceneClass* Get_Scene() override
    {
        // The caller gets a reference of its own to release, so one is added for each call.
        if (scene != nullptr)
            scene->Add_Ref();
        return scene;
    }
    SceneClass* scene;
};

TEST_F(DazzleTest, ABlockedDazzleFadesOutOnSyncTime)
{
    YY3D::Sync(1000);
    // Type 1 is FACING, whose history weight of 0.5 halves a blocked dazzle's intensity each
    // millisecond.
    auto* dazzle = new ScenedDazzle(1, nullptr);
    dazzle->Set_Transform(Matrix3D());
    YY3D::Sync(1016);
    dazzle->Render(info);
    EXPECT_NEAR(dazzle->Get_Current_Intensity(), 1.0f, 1e-5f) << "no scene: visible";

    auto* scene = new BlockedScene();
    dazzle->scene = scene;
    // One millisecond after the last frame: 1 × 0.5 = 0.5.
    YY3D::Sync(1017);
    dazzle->Render(info);
    EXPECT_NEAR(dazzle->Get_Current_Intensity(), 0.5f, 1e-5f) << "1 ms at weight 0.5";
    // Another 33 halvings leave almost nothing, and what is below 0.05 is set to 0.
    YY3D::Sync(1050);
    dazzle->Render(info);
    EXPECT_EQ(dazzle->Get_Current_Intensity(), 0.0f) << "33 ms later: below 0.05, so 0";
    // Without a scene the dazzle counts as visible again. The weight slows only the fall, so the
    // next frame is back at 1.
    dazzle->scene = nullptr;
    YY3D::Sync(1051);
    dazzle->Render(info);
    EXPECT_NEAR(dazzle->Get_Current_Intensity(), 1.0f, 1e-5f) << "rises at once";
    // The dazzle's pointer was cleared above, so the scene can go first.
    scene->Release_Ref();
    dazzle->Release_Ref();
}

TEST_F(DazzleTest, TheScreenIdPassDrawsACameraFacingQuad)
{
    // Halo scale 0.1 at distance 10 under a 60-degree view: half sizes 10 × 0.1 / (2 tan 30°) = 0.866
    // against the view's 5.774 at that distance, so about (0.15 × 64)² = 92 of 64 × 64 pixels.
    camera.Set_View_Plane(1.0471976f, 1.0471976f);
    ScreenIdRasterizerClass rasterizer;
    rasterizer.Set_Camera(&camera);
    rasterizer.Get_Buffer().Set_Size(64, 64);
    rasterizer.Get_Buffer().Clear(0);
    // Differs from the 0 the buffer was cleared to.
    rasterizer.Get_Buffer().FrontId = 7;
    auto* dazzle = new DazzleRenderObjClass(1);
    dazzle->Set_Transform(Matrix3D());
    SpecialRenderInfoClass coverage(camera, SpecialRenderInfoClass::SPECIAL_RENDER_COVERAGE);
    // Set for this kind too, so that nothing is drawn because of the kind of pass and not for want
    // of a rasterizer.
    coverage.SpecialData = &rasterizer;
    dazzle->Render_Special(coverage);
    EXPECT_EQ(rasterizer.Get_Buffer().PixelCount, 0) << "other kinds draw nothing";
    SpecialRenderInfoClass special(camera, SpecialRenderInfoClass::SPECIAL_RENDER_SCREEN_ID);
    special.SpecialData = &rasterizer;
    dazzle->Render_Special(special);
    // The limits lie on both sides of the 92 worked out above, since whole pixels at the quad's
    // edges may or may not be covered.
    EXPECT_GT(rasterizer.Get_Buffer().PixelCount, 70);
    EXPECT_LT(rasterizer.Get_Buffer().PixelCount, 120);
    EXPECT_FALSE(rasterizer.Get_Buffer().TwoSided) << "two-sided only during the quad";
    dazzle->Release_Ref();
}

TEST_F(DazzleTest, TheChunkNamesTheTypeAndAnUnknownTypeIsTypeZero)
{
    struct Case {
        const char* type;
        int32_t index;
    };
    for (const Case& c : {Case{"FACING", 1}, Case{"MISSING", 0}}) {
        SCOPED_TRACE(c.type);
        // 0x901 holds the object's name and 0x902 the name of its type. The ending zero is added
        // by hand, since a std::string does not count one in its size.
        ChunkNode chunk{
            0x900,
            "",
            {ChunkNode{0x901, std::string("Lamp01") + '\0', {}}, ChunkNode{0x902, std::string(c.type) + '\0', {}}}};
        ModelFileBuilder builder;
        builder.Chunk(chunk);
        Tests::MemoryFileClass file(builder.Bytes(), "dazzle.y3d");
        file.Open(FileClass::READ);
        ChunkReaderClass reader(&file);
        // The loader reads from inside the dazzle chunk, so the reader has to enter it first.
        ASSERT_TRUE(reader.Next_Chunk());
        DazzleLoaderClass loader;
        PrototypeClass* prototype = loader.Load(reader);
        ASSERT_NE(prototype, nullptr);
        EXPECT_STREQ(prototype->Get_Name(), "Lamp01");
        EXPECT_EQ(prototype->Get_Class_Id(), 32);
        RenderObjClass* object = prototype->Create();
        EXPECT_EQ(static_cast<DazzleRenderObjClass*>(object)->Get_Dazzle_Type(), c.index);
        SphereClass sphere;
        object->Get_Local_Sphere(sphere);
        EXPECT_FLOAT_EQ(sphere.Radius, 1.0f);
        object->Release_Ref();
        // The prototype was never given to an asset manager, so the test owns it.
        delete prototype;
    }
}

// Saves each dazzle through a save system holding the dazzle factory; the bytes.
std::string Saved(const std::vector<DazzleRenderObjClass*>& dazzles)
{
    // A fresh system for each call, so that nothing but the bytes passes from a save to a load.
    SaveLoadSystemClass system;
    system.Register_Factory(DazzlePersistFactoryClass::Instance());
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    for (DazzleRenderObjClass* dazzle : dazzles)
        EXPECT_TRUE(system.Save_Object(writer, *dazzle));
    return file.Data();
}

// Makes new objects from the bytes of Saved. Each comes with a reference that the caller must
// release.
std::vector<PersistClass*> Loaded(const std::string& bytes)
{
    SaveLoadSystemClass system;
    system.Register_Factory(DazzlePersistFactoryClass::Instance());
    Tests::MemoryFileClass file(bytes);
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    std::vector<PersistClass*> loaded;
    system.Load_Objects(reader, loaded);
    return loaded;
}

TEST_F(DazzleTest, SavedDazzlesLoadBackByTypeName)
{
    Matrix3D placed;
    // With a turn as well as a shift, the comparison after loading covers the whole matrix.
    placed.Rotate_Z(0.5f);
    placed.Set_Translation({1.0f, 2.0f, 3.0f});
    auto* facing = new DazzleRenderObjClass(1);
    facing->Set_Transform(placed);
    // The types are 0 to 2, so 7 exists nowhere. It is saved under the name DEFAULT, and since
    // Types has no such name it loads as -1.
    auto* unknown = new DazzleRenderObjClass(7);
    const std::string first = Saved({facing, unknown});
    // The type is stored by its name and not by its number, with the ending zero.
    EXPECT_NE(first.find(std::string("FACING") + '\0'), std::string::npos);
    EXPECT_NE(first.find(std::string("DEFAULT") + '\0'), std::string::npos) << "a type that does not exist";

    std::vector<PersistClass*> loaded = Loaded(first);
    ASSERT_EQ(loaded.size(), 2u);
    auto* again = static_cast<DazzleRenderObjClass*>(loaded[0]);
    EXPECT_EQ(again->Get_Dazzle_Type(), 1);
    EXPECT_TRUE(again->Get_Transform() == placed);
    EXPECT_EQ(static_cast<DazzleRenderObjClass*>(loaded[1])->Get_Dazzle_Type(), -1) << "no type DEFAULT here";

    // Saved again: the same bytes but for the saved identities (the objects' addresses).
    auto* facingAgain = static_cast<DazzleRenderObjClass*>(loaded[0]);
    // The second entry is the same object as in the first save, so only the first one's address
    // can differ.
    const std::string second = Saved({facingAgain, unknown});
    ASSERT_EQ(second.size(), first.size());
    size_t differing = 0;
    // Starts at the largest value so that the first difference replaces it. With no difference it
    // stays there, which is why the check below tests for 0 first.
    size_t firstDiffering = std::string::npos;
    size_t lastDiffering = 0;
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i] != second[i]) {
            ++differing;
            firstDiffering = std::min(firstDiffering, i);
            lastDiffering = i;
        }
    // All differences must lie within 8 bytes, the room of one 64-bit address.
    EXPECT_TRUE(differing == 0 || lastDiffering - firstDiffering < 8) << differing << " bytes differ";
    for (PersistClass* object : loaded)
        static_cast<RenderObjClass*>(object)->Release_Ref();
    facing->Release_Ref();
    unknown->Release_Ref();
}

TEST_F(DazzleTest, TheSampleFileGivesItsTwoTypes)
{
    // Clears the three types read in SetUp, so that the count is that of the sample file.
    DazzleRenderObjClass::Deinit();
    INIClass ini;
    // ORVANE_SAMPLE_DATA has to be a string literal, as it is joined to the path at compile time.
    ASSERT_TRUE(ini.Load(ORVANE_SAMPLE_DATA "/Data/INI/DAZZLE.INI"));
    DazzleRenderObjClass::Init_From_INI(ini);
    ASSERT_EQ(DazzleRenderObjClass::Get_Type_Count(), 2);
    EXPECT_EQ(DazzleRenderObjClass::Get_Type_ID("DEFAULT"), 0);
    EXPECT_EQ(DazzleRenderObjClass::Get_Type_ID("BEACON"), 1);
    EXPECT_EQ(DazzleRenderObjClass::Get_Type(0)->Get_Lensflare_Index(), 0);
    EXPECT_FLOAT_EQ(DazzleRenderObjClass::Get_Type(1)->Get_Settings().BlinkPeriod, 2.0f);
}

} // namespace
