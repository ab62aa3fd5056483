// Boxes from box chunks of the model writer over a recording render core: kinds and collision masks
// of the attributes, bounded names, short chunks, the world box of each kind, the display mask,
// the screen-ID pass, ray queries and the shared state's start-up and shut-down.
#include <gtest/gtest.h>

#include <cstring>

#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/BoxRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RingRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/ScreenIdRasterizer.h"
#include "Renderer/YY3D2/Common/renderdevice/SphereRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/LineDrawFixture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/PrimitiveFixture.h"

namespace {

// Loads boxes from records, wrapped as chunks and read by the real loader, then watches what they
// draw, rasterize and report to ray queries. A record passes through loader and prototype to
// become a render object, which the test must release. Drawing depends on two pieces of shared
// state: the box class's Init and Shutdown, and the global display mask. The fixture therefore
// sets up and clears both around each test. The calls that reach the render core are recorded and
// read back through Draws.
BoxRecord Record(uint32_t attributes, const char* name = "Box")
{
    BoxRecord record = {};
    record.Attributes = attributes;
    std::strncpy(record.Name, name, sizeof record.Name);
    record.Colour[0] = 255;
    record.Colour[1] = 51;
    record.Extent[0] = record.Extent[1] = record.Extent[2] = 1.0f;
    return record;
}

} // namespace

class BoxRenderObjTest : public LineDrawTest {
protected:
    void SetUp() override
    {
        LineDrawTest::SetUp();
        // Runs after the base set-up, and TearDown undoes the two in reverse order.
        BoxRenderObjClass::Init();
    }
    void TearDown() override
    {
        // A test may have shut the boxes down already, so Shutdown has to bear being called twice
        // in a row.
        BoxRenderObjClass::Shutdown();
        // The mask is global, so one left set would let boxes draw in a later test.
        YY3D::Set_Collision_Box_Display_Mask(0);
        LineDrawTest::TearDown();
    }

    RenderObjClass* Make(const BoxRecord& record)
    {
        // The prototype lives only for this call, so the object made from it must not depend on it
        // afterwards. Null means that the loader gave no prototype.
        PrototypePtr prototype(Load_Prototype(loader, Box_Chunk(record)));
        return prototype != nullptr ? prototype->Create() : nullptr;
    }

    BoxLoaderClass loader;
    CameraClass camera;
    // Built from the camera, which therefore has to be declared before it.
    RenderInfoClass info{camera};
};

TEST_F(BoxRenderObjTest, AttributesChooseTheKindAndTheCollisionMask)
{
    struct Case {
        uint32_t attributes;
        int32_t classId;
        uint32_t mask;
    };
    // Bit 0 picks the kind: 27 when set, 26 when clear. The seven bits from bit 4 up become
    // collision bits 1 to 7, and bit 0 of the mask is set in each case. So 0x7F1 gives 0x7F << 1 |
    // 1 = 0xFF and 0x10 gives 0x03, while the top nibble of 0xF00000F0 is ignored and leaves 0x1F.
    for (const Case& c : {Case{0x7F1, 27, 0xFF}, Case{0, 26, 0x01}, Case{0x10, 26, 0x03}, Case{0xF00000F0, 26, 0x1F}}) {
        RenderObjClass* box = Make(Record(c.attributes));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Get_Class_Id(), c.classId) << c.attributes;
        EXPECT_EQ(box->Get_Collision_Mask(), c.mask) << c.attributes;
        // Six faces of two triangles, for either kind.
        EXPECT_EQ(box->Get_Polygon_Count(), 12);
        box->Release_Ref();
    }
}

TEST_F(BoxRenderObjTest, NamesAreBoundedAndShortChunksGiveNothing)
{
    BoxRecord full = Record(0);
    // Fills the whole field and leaves no terminator, so the reader has to stop at the field's end
    // by itself.
    std::memset(full.Name, 'N', sizeof full.Name);
    RenderObjClass* box = Make(full);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->Get_Name()), std::string(31, 'N'));
    // The limit of 31 characters also holds for names set later, and the clone carries the
    // shortened name.
    box->Set_Name(std::string(40, 'M').c_str());
    EXPECT_EQ(std::string(box->Get_Name()), std::string(31, 'M'));
    RenderObjClass* copy = box->Clone();
    EXPECT_EQ(std::string(copy->Get_Name()), std::string(31, 'M'));
    copy->Release_Ref();
    box->Release_Ref();

    ChunkNode shortChunk = Box_Chunk(Record(0));
    // At 67 bytes the payload is too short for a whole record, and the loader gives no prototype
    // rather than a partly filled box.
    shortChunk.Bytes.resize(67);
    EXPECT_EQ(Load_Prototype(loader, shortChunk), nullptr);
}

TEST_F(BoxRenderObjTest, TheAxisAlignedBoxFollowsOnlyThePosition)
{
    BoxRecord record = Record(0);
    record.Centre[0] = 1.0f;
    record.Extent[0] = 3.0f;
    record.Extent[1] = 4.0f;
    record.Extent[2] = 0.0f;
    // The cast holds because attributes of 0 make the axis-aligned kind, class 26.
    auto* box = static_cast<AABoxRenderObjClass*>(Make(record));
    SphereClass sphere;
    box->Get_Local_Sphere(sphere);
    // The radius reaches the corner: sqrt(3*3 + 4*4 + 0*0) = 5. An extent of zero is allowed and
    // gives a flat box.
    EXPECT_FLOAT_EQ(sphere.Radius, 5.0f);

    Matrix3D turned;
    turned.Rotate_Z(0.7f);
    box->Set_Transform(turned);
    // The record's centre is an offset from the object's position. If the rotation applied to it,
    // (1, 0, 0) would turn to about (0.76, 0.64, 0).
    EXPECT_EQ(box->Get_Box().Center, Vector3(1.0f, 0.0f, 0.0f)) << "rotation changes nothing";
    EXPECT_EQ(box->Get_Box().Extent, Vector3(3.0f, 4.0f, 0.0f));
    box->Set_Position(Vector3(0.0f, 10.0f, 0.0f));
    // Position plus offset: (0, 10, 0) + (1, 0, 0).
    EXPECT_EQ(box->Get_Box().Center, Vector3(1.0f, 10.0f, 0.0f)) << "moving moves it";

    // Drawn, the world transform carries the translation only.
    YY3D::Set_Collision_Box_Display_Mask(1);
    box->Render(info);
    Matrix4x4 world;
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_WORLD, world);
    // A rotation of 0.7 would show here as about 0.76, and a scale by the extent as 3.
    EXPECT_FLOAT_EQ(world[0].X, 1.0f);
    EXPECT_FLOAT_EQ(world[0].Y, 0.0f);
    EXPECT_FLOAT_EQ(world[1].W, 10.0f);
    box->Release_Ref();
}

TEST_F(BoxRenderObjTest, TheDisplayMaskGatesDrawingButNotTheScreenIdPass)
{
    BoxRecord record = Record(0x20); // collision type bit 2
    RenderObjClass* box = Make(record);
    box->Render(info);
    EXPECT_TRUE(Draws().empty()) << "mask 0 after start-up";
    // The attributes 0x20 give the collision mask 0x05, which shares no bit with 0x02 but does
    // share one with 0x04.
    YY3D::Set_Collision_Box_Display_Mask(0x02);
    box->Render(info);
    EXPECT_TRUE(Draws().empty()) << "no type in common";
    YY3D::Set_Collision_Box_Display_Mask(0x04);
    box->Render(info);
    const std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // The eight corners are shared by the twelve triangles instead of being repeated for each
    // face.
    EXPECT_EQ(draws[0].vertexCount, 8u);
    EXPECT_EQ(draws[0].triangleCount, 12u);
    ASSERT_EQ(draws[0].vertices.size(), 8u);
    // Opacity 0.25 -> alpha 63; red 255, green 51 -> 0x3FFF3300.
    EXPECT_EQ(draws[0].vertices[0].colour, 0x3FFF3300u);
    // Pins the corner order that the triangles' indices rely on: corner 6 is the one with the
    // lowest x, y and z.
    EXPECT_EQ(draws[0].vertices[6].position, Vector3(-1.0f, -1.0f, -1.0f));

    YY3D::Set_Collision_Box_Display_Mask(0);
    CameraClass view;
    // 1.0471976 is pi / 3, a view of 60 degrees each way.
    view.Set_View_Plane(1.0471976f, 1.0471976f);
    Matrix3D back;
    // A camera looks down its own -Z, so from z = 10 it faces the box at the origin.
    back.Set_Translation(Vector3(0.0f, 0.0f, 10.0f));
    view.Set_Transform(back);
    ScreenIdRasterizerClass rasterizer;
    rasterizer.Set_Camera(&view);
    rasterizer.Get_Buffer().Set_Size(64, 64);
    rasterizer.Get_Buffer().Clear(0);
    rasterizer.Get_Buffer().FrontId = 7;
    SpecialRenderInfoClass special(view, SpecialRenderInfoClass::SPECIAL_RENDER_SCREEN_ID);
    // The pass finds its rasterizer through this pointer, so the rasterizer must outlive the
    // Render_Special call.
    special.SpecialData = &rasterizer;
    box->Render_Special(special);
    EXPECT_GT(rasterizer.Get_Buffer().PixelCount, 0) << "rasterized with the display mask 0";
    box->Release_Ref();
}

TEST_F(BoxRenderObjTest, RaysHitTheWorldBoxUnlessTheyStartedInside)
{
    // One value for each kind, axis-aligned and oriented, which must answer alike.
    for (uint32_t attributes : {0u, 1u}) {
        RenderObjClass* box = Make(Record(attributes));
        box->Set_Position(Vector3(5.0f, 0.0f, 0.0f));
        CollisionResult result;
        RayCollisionQuery ray(LineSegmentClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(10.0f, 0.0f, 0.0f)), &result);
        EXPECT_TRUE(box->Cast_Ray(ray)) << attributes;
        // The box spans x from 4 to 6 and the ray is 10 long, so it enters at 4 / 10.
        EXPECT_NEAR(result.Fraction, 0.4f, 1e-5f);
        EXPECT_EQ(ray.CollidedRenderObj, box);

        CollisionResult inside;
        // Marks the ray as having started inside something already; the same segment that hit
        // above is then not tested further.
        inside.StartBad = true;
        RayCollisionQuery started(LineSegmentClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(10.0f, 0.0f, 0.0f)), &inside);
        EXPECT_FALSE(box->Cast_Ray(started)) << attributes;
        EXPECT_EQ(started.CollidedRenderObj, nullptr) << "the hit object stays as it was";

        CollisionResult other;
        // The last argument is the query's collision type; 0x04 shares no bit with this box's mask
        // of 0x01.
        RayCollisionQuery wrongType(LineSegmentClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(10.0f, 0.0f, 0.0f)), &other,
                                    0x04);
        EXPECT_FALSE(box->Cast_Ray(wrongType)) << "type 3 is not the box's";
        box->Release_Ref();
    }
}

TEST_F(BoxRenderObjTest, NothingDrawsBeforeStartUpOrAfterShutDown)
{
    // Undoes the fixture's Init, to reach the state before start-up.
    BoxRenderObjClass::Shutdown();
    // With all eight low bits set the display mask cannot be what stops the drawing.
    YY3D::Set_Collision_Box_Display_Mask(0xFF);
    RenderObjClass* box = Make(Record(0));
    box->Render(info);
    EXPECT_TRUE(Draws().empty()) << "before start-up";
    BoxRenderObjClass::Init();
    // The box was made while the shared state was down and draws now, so that state is looked up
    // at render time and not kept from creation.
    box->Render(info);
    EXPECT_EQ(Draws().size(), 1u);
    // Drops the draw recorded above; otherwise the last check would find it.
    core.Clear_Calls();
    BoxRenderObjClass::Shutdown();
    EXPECT_FALSE(BoxRenderObjClass::Is_Initialized());
    box->Render(info);
    EXPECT_TRUE(Draws().empty()) << "after shut-down";
    box->Release_Ref();
}

TEST_F(BoxRenderObjTest, TheAssetManagerReadsBoxesRingsAndSpheres)
{
    RingRecord ring = {};
    // Five bytes take in the terminator of the four-letter name.
    std::memcpy(ring.Name, "Wave", 5);
    SphereRecord sphere = {};
    std::memcpy(sphere.Name, "Dome", 5);
    ModelFileBuilder file;
    file.Chunk(Box_Chunk(Record(1, "Crate"))).Chunk(Ring_Chunk(ring)).Chunk(Sphere_Chunk(sphere));
    Tests::MemoryFileClass memory(file.Bytes(), "primitives.y3d");
    {
        // The manager lives in its own block so that it is gone before the hooks are put back
        // below.
        YY3DAssetManager manager;
        ASSERT_TRUE(manager.Load_Asset_File(memory));
        struct Case {
            const char* name;
            int32_t classId;
        };
        // The class ids show that each chunk reached its own loader: 27 is a box with bit 0 set,
        // 30 a ring and 29 a sphere.
        for (const Case& c : {Case{"Crate", 27}, Case{"Wave", 30}, Case{"Dome", 29}}) {
            RenderObjClass* object = manager.Create_Render_Obj(c.name);
            ASSERT_NE(object, nullptr) << c.name;
            EXPECT_EQ(object->Get_Class_Id(), c.classId);
            EXPECT_STREQ(object->Get_Name(), c.name);
            object->Release_Ref();
        }
        // The manager fills the device layer's box and shatter steps.
        const DeviceLayerHooks& hooks = RenderDevice::Get_Device_Layer_Hooks();
        EXPECT_EQ(hooks.initBoxRenderObjects, &Init_Box_Render_Objects);
        EXPECT_EQ(hooks.shutdownBoxRenderObjects, &Shutdown_Box_Render_Objects);
        EXPECT_NE(hooks.prepareShatterPlanes, nullptr);
        EXPECT_NE(hooks.releaseShatterPlanes, nullptr);
    }
    // The local reference of the same name ended with the block, so this is the outer `hooks`,
    // installed in place of those the manager filled in.
    RenderDevice::Set_Device_Layer_Hooks(hooks);
}
