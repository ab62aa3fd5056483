// Segmented and streak lines as render objects: bounds, polygon counts and levels of detail, ray
// casts, clones, which renderer a streak draws with, and saving through the render-object factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/Persist.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObjPersist.h"
#include "Renderer/YY3D2/Common/renderdevice/SegmentedLine.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/LineDrawFixture.h"
#include "Tests/Support/MemoryFileClass.h"

// Builds lines and streaks from a few evenly spaced points and checks them against figures that
// can be worked out by hand: box extents, polygon counts, ray hits, drawn triangles and saved
// bytes. Most tests question the object directly; the streak test renders with the fixture's info
// and adds up the triangles in the recorded draw calls. The info is built from the camera, so the
// camera has to stay declared before it. Lines are reference counted, and the tests release both
// what they create and what they clone or load.
class SegmentedLineTest : public LineDrawTest {
protected:
    CameraClass camera;
    RenderInfoClass info{camera};
};

namespace {

const Vector3 THREE_POINTS[3] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}};

// The caller owns the returned reference. The points lie one unit apart on the x axis, giving two
// segments.
SegmentedLineClass* Three_Point_Line(float width)
{
    auto* line = new SegmentedLineClass();
    line->Set_Points(3, THREE_POINTS);
    line->Set_Width(width);
    line->Set_Shader(ShaderClass(OPAQUE_WORD));
    return line;
}

void Expect_Box(const RenderObjClass& object, const Vector3& centre, const Vector3& extent)
{
    AxisBoxClass box;
    object.Get_Local_Box(box);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(box.Center[axis], centre[axis], 1e-5f) << "axis " << axis;
        EXPECT_NEAR(box.Extent[axis], extent[axis], 1e-5f) << "axis " << axis;
    }
}

// A ray along z through (x, y, -5) .. (x, y, 5).
bool Ray_Hits(RenderObjClass& line, float x, float y)
{
    // The query writes through this pointer, so the result has to live as long as the query. Its
    // surface type is read only after a reported hit that names this very line.
    CollisionResult result;
    RayCollisionQuery query(LineSegmentClass(Vector3(x, y, -5.0f), Vector3(x, y, 5.0f)), &result);
    return line.Cast_Ray(query) && query.CollidedRenderObj == &line && result.SurfaceType == 13;
}

} // namespace

TEST_F(SegmentedLineTest, BoundsAndPolygonsFollowTheLevel)
{
    SegmentedLineClass* line = Three_Point_Line(0.5f);
    EXPECT_EQ(line->Get_Class_Id(), 28);
    // The points span x from 0 to 2, so the half size is 1; half the width, 0.25, is added on each
    // axis.
    Expect_Box(*line, {1.0f, 0.0f, 0.0f}, {1.25f, 0.25f, 0.25f});
    // Two segments of two triangles each.
    EXPECT_EQ(line->Get_Polygon_Count(), 4);

    line->Set_Max_Subdivision_Level(2);
    line->Peek_Line_Renderer().Set_Noise_Amplitude(0.1f);
    line->Set_LOD_Level(2);
    // Each level halves the segments: at level 2 both become four, and 2 x 4 x 2 gives 16.
    EXPECT_EQ(line->Get_Polygon_Count(), 16);
    // With noise 0.1 at level 2 the box grows by 0.2 in y and z, from 0.25 to 0.45, while x keeps
    // its 1.25.
    Expect_Box(*line, {1.0f, 0.0f, 0.0f}, {1.25f, 0.45f, 0.45f});
    // At the highest level there is no next one, which is reported as -1, and incrementing stays
    // at 2.
    EXPECT_FLOAT_EQ(line->Get_Next_LOD_Value(), -1.0f);
    line->Increment_LOD();
    EXPECT_EQ(line->Get_LOD_Level(), 2);
    // Levels below zero are held to 0, whose value is the largest finite float.
    line->Set_LOD_Level(-3);
    EXPECT_EQ(line->Get_LOD_Level(), 0);
    EXPECT_FLOAT_EQ(line->Get_LOD_Value(), 3.4028235e38f);
    EXPECT_EQ(line->Get_LOD_Count(), 2);

    SegmentedLineClass* empty = new SegmentedLineClass();
    // One point makes no segment, so the box falls back to a unit half size about the origin.
    empty->Set_Points(1, THREE_POINTS);
    Expect_Box(*empty, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    empty->Release_Ref();
    line->Release_Ref();
}

TEST_F(SegmentedLineTest, RaysHitWithinTheFullWidthOfTheUnboundedSegments)
{
    SegmentedLineClass* line = Three_Point_Line(1.0f);
    // The reach on each side is the full width of 1.0, not half of it: 0.9 hits and 1.1 misses.
    EXPECT_TRUE(Ray_Hits(*line, 1.0f, 0.9f));
    EXPECT_FALSE(Ray_Hits(*line, 1.0f, 1.1f));
    EXPECT_TRUE(Ray_Hits(*line, 3.5f, 0.0f)) << "beyond the last point, on the segment's continuation";
    line->Set_Collision_Mask(0);
    CollisionResult result;
    // The ray passes straight through the middle point, so only the collision type, 2 against a
    // mask of 0, can make it miss.
    RayCollisionQuery query(LineSegmentClass(Vector3(1, 0, -5), Vector3(1, 0, 5)), &result, 2);
    EXPECT_FALSE(line->Cast_Ray(query)) << "a collision type the line does not answer";
    line->Release_Ref();
}

TEST_F(SegmentedLineTest, CloneOwnsItsPoints)
{
    SegmentedLineClass* line = Three_Point_Line(0.5f);
    auto* copy = static_cast<SegmentedLineClass*>(line->Clone());
    const Vector3 moved[2] = {{5.0f, 5.0f, 5.0f}, {6.0f, 5.0f, 5.0f}};
    copy->Set_Points(2, moved);
    EXPECT_EQ(line->Get_Num_Points(), 3);
    EXPECT_EQ(line->Get_Point(2), THREE_POINTS[2]);
    EXPECT_FLOAT_EQ(copy->Get_Width(), 0.5f);
    // The original goes first, so the read that follows would fail if the copy still leaned on the
    // original's points.
    line->Release_Ref();
    EXPECT_EQ(copy->Get_Point(1), moved[1]);
    copy->Release_Ref();
}

TEST_F(SegmentedLineTest, StreakDrawsOnlyWithMatchingArrays)
{
    std::vector<Vector3> points;
    // Ten points make nine segments, hence the 18 triangles expected from either renderer.
    for (int i = 0; i < 10; ++i)
        points.emplace_back(float(i), 0.0f, -10.0f);
    const std::vector<Vector4> colours(10, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    const std::vector<float> widths(10, 0.2f);
    struct Case {
        int32_t colours;
        int32_t widths;
        uint32_t triangles;
    };
    // 10/10/10: the streak renderer; 10/9: nothing; no per-point arrays: the line renderer.
    for (const Case& c : {Case{10, 10, 18}, Case{9, 10, 0}, Case{0, 0, 18}}) {
        // Each case has to count only its own draws.
        core.Clear_Calls();
        auto* streak = new StreakLineClass();
        streak->Set_Shader(ShaderClass(OPAQUE_WORD));
        streak->Peek_Line_Renderer().Set_Width(0.3f);
        if (c.colours > 0)
            streak->Set_Locs(c.colours, points.data(), nullptr, colours.data(), nullptr);
        // The null colour array leaves the colours of the first call in place, so the second case
        // has nine colours for ten points and draws nothing.
        streak->Set_Locs(10, points.data(), c.widths > 0 ? widths.data() : nullptr, nullptr, nullptr);
        streak->Render(info);
        // Summed over the draws, so the check holds however the triangles are split among them.
        uint32_t triangles = 0;
        for (const RecordedCall& draw : core.Calls_Of(46))
            triangles += draw.args[5];
        EXPECT_EQ(triangles, c.triangles) << c.colours << "/" << c.widths;
        auto* copy = static_cast<StreakLineClass*>(streak->Clone());
        EXPECT_EQ(copy->Get_Num_Colors(), streak->Get_Num_Colors());
        streak->Release_Ref();
        copy->Release_Ref();
    }
}

TEST_F(SegmentedLineTest, SaveLoadSaveGivesTheSameBytes)
{
    {
        YY3DAssetManager manager;
        SegmentedLineClass* line = Three_Point_Line(0.5f);
        manager.Add_Prototype(new PrimitivePrototypeClass(line));
        Matrix3D placed;
        // A rotation and an offset, so that the saved transform is not just the identity.
        placed.Set_Z_Rotation(0.25f, Vector3(3.0f, 4.0f, 5.0f));
        line->Set_Transform(placed);

        SaveLoadSystemClass system;
        system.Register_Factory(RenderObjPersistFactoryClass::Instance());
        auto save = [&](PersistClass& object) {
            Tests::MemoryFileClass file;
            file.Open(FileClass::WRITE);
            ChunkWriterClass writer(&file);
            EXPECT_TRUE(system.Save_Object(writer, object));
            std::string bytes = file.Data();
            // The saved identity is the object's address: its 8 bytes follow the object chunk's header
            // and the identity micro chunk's header; they are blanked for the comparison.
            const size_t at = bytes.find(std::string("\x40\x50\x55\x00", 4));
            EXPECT_NE(at, std::string::npos);
            // EXPECT_NE does not stop the function, so this guard keeps replace from throwing when
            // the marker is absent. The eight bytes start 10 after the match and so need at + 18
            // bytes in all.
            if (at != std::string::npos && at + 18 <= bytes.size())
                bytes.replace(at + 10, 8, 8, '\0');
            return bytes;
        };
        const std::string first = save(*line);
        Tests::MemoryFileClass file(first);
        file.Open(FileClass::READ);
        ChunkReaderClass reader(&file);
        std::vector<PersistClass*> loaded;
        system.Load_Objects(reader, loaded);
        // Fatal, because the next line reads the first element.
        ASSERT_EQ(loaded.size(), 1u);
        auto* back = static_cast<RenderObjClass*>(loaded[0]);
        EXPECT_EQ(back->Get_Class_Id(), 28);
        EXPECT_NE(back, line);
        // The loaded object has another address, so without the blanking the two byte strings
        // would differ in the identity alone.
        EXPECT_EQ(save(*back), first);
        back->Release_Ref();
        line->Release_Ref();
    }
    // Placed after the inner block so that the manager's destructor has already run when the hooks
    // are set again.
    RenderDevice::Set_Device_Layer_Hooks(hooks);
}
