// The shadow map on the Vulkan back end (Mesa's CPU renderer under the validation layers, virtual X
// server), read back from the window: a cube over a floor throws the shadow the sun's direction gives
// it, a caster-only cube throws one without being seen, a cube drawn from a buffer that is overwritten
// before the end of the scene still throws its own, equal cubes replayed as one instanced draw throw
// theirs, and an alpha-tested wall throws the shadow of its opaque half only.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "GameEngine/Common/INI/EffectSettings.h"
#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Renderer/YY3D2/Common/ShadowPass.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Tests/Renderer/YY3D2/Common/ShadowCamera.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/RenderCoreTestDevice.h"

namespace {

// These tests render small frames and compare the window's pixels with shapes worked out on the
// CPU. A test fills its buffers and hands Show a frame function, which calls Begin_Frame and then
// draws; Show finishes and presents the frame twice and returns the pixels. Footprint and
// Cube_Outline project the expected shadow and cube with the same view and projection the core was
// given. Measure sorts the floor's pixels by their distance from those polygons, and Expect_Shadow
// judges the result.
constexpr int WIDTH = 128;
// 128 by 96 is 4:3, the shape ShadowCamera's projection is built for.
constexpr int HEIGHT = 96;
constexpr uint32_t TRIANGLE_LIST = 4;
// The channels are equal, so Measure can judge brightness from a single one.
constexpr uint32_t FLOOR_COLOUR = 0xFFC8C8C8; // 200 grey
constexpr uint32_t CUBE_COLOUR = 0xFF2050A0;
// Points from the ground towards the sun, so shadows run along its negative. Its z must be above
// 0, since Footprint divides by it.
constexpr float SUN[3] = {-1.0f, -0.5f, 2.0f};
constexpr float CUBE_SIZE = 40.0f;
constexpr float CUBE_HEIGHT = 80.0f;
constexpr float FLOOR_EXTENT = 400.0f;
// About 536 units from the origin, well before the far plane. x and y must not both be 0, because
// Look_At_Origin divides by their length.
constexpr float CAMERA[3] = {260.0f, -300.0f, 360.0f};
constexpr float FAR = 1000.0f;

// 16 bytes, laid out as POSITION_COLOUR says: the position at 0, the colour at 12. Its size is
// also the stride of the draws.
struct Vertex {
    float x, y, z;
    uint32_t colour;
};
const YY3DVertexElement POSITION_COLOUR[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                             {0, 12, YY3D_DECLTYPE_COLOUR, 0, YY3D_DECLUSAGE_COLOUR, 0},
                                             {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};

// In pixels of the window, y downwards, when it comes from Screen.
struct Point {
    double x, y;
};

// The floor (4 vertices, 2 triangles) and a box standing on it (8 vertices, 12 triangles).
std::vector<Vertex> Floor_Vertices()
{
    const float e = FLOOR_EXTENT;
    return {{-e, -e, 0, FLOOR_COLOUR}, {e, -e, 0, FLOOR_COLOUR}, {e, e, 0, FLOOR_COLOUR}, {-e, e, 0, FLOOR_COLOUR}};
}
std::vector<Vertex> Cube_Vertices(float cx, float cy)
{
    std::vector<Vertex> vertices;
    const float h = CUBE_SIZE / 2;
    // The bottom four corners come first, then the top four in the same order. INDICES relies on
    // this: after the floor's four vertices they are 4 to 7 and 8 to 11.
    for (const float z : {0.0f, CUBE_HEIGHT}) {
        for (const auto& [dx, dy] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}})
            vertices.push_back({cx + dx, cy + dy, z, CUBE_COLOUR});
    }
    return vertices;
}
// The indices count from the start of a buffer holding the floor and then the cube, so both are
// drawn with base vertex 0. The first 6 are the floor's, the other 36 the cube's.
const std::vector<uint16_t> INDICES = { // floor
    0, 1, 2, 0, 2, 3,
    // cube (base 4, the cube's vertices from 4 on)
    4, 6, 5, 4, 7, 6, 8, 9, 10, 8, 10, 11, 4, 5, 9, 4, 9, 8, 5, 6, 10, 5, 10, 9, 6, 7, 11, 6, 11, 10, 7, 4, 8, 7, 8,
    11};

// Convex hull, counter-clockwise.
std::vector<Point> Hull(std::vector<Point> points)
{
    // Sorted by x, then y, the points can be walked once forwards for one chain of the hull and
    // once backwards for the other.
    std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Point> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // The last point goes unless the turn to the new one is strictly to the left. Points on a
        // straight line and repeated points go too, so Inside_Distance gets no edge of length 0 to
        // divide by.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // Begins at the last point but one, as the last is already on the hull. The bound t keeps this
    // walk from removing points of the first chain. The vector must not be empty, or size() - 1
    // would wrap round.
    for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    // The second walk ends on the starting point again, so that copy is cut off.
    hull.resize(k - 1);
    return hull;
}

// Signed distance of p from a counter-clockwise convex polygon: positive inside.
double Inside_Distance(const std::vector<Point>& polygon, Point p)
{
    // Two distances are kept: to the edges' lines, right for a point inside, and to the edges
    // themselves, right for one outside. For the square from 0 to 10, (5, 2) gives 2. For (13, 14)
    // the lines are only 3 and 4 away, but the nearest corner is 5 away, so the result is -5.
    double inside = 1e30;
    double outside = 1e30;
    bool in = true;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point a = polygon[i];
        const Point b = polygon[(i + 1) % polygon.size()];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double length = std::sqrt(ex * ex + ey * ey);
        // Positive to the left of the edge, which is the inner side in the order Hull returns. One
        // negative side puts the point outside.
        const double side = (ex * (p.y - a.y) - ey * (p.x - a.x)) / length;
        if (side < 0)
            in = false;
        inside = std::min(inside, side);
        // Clamped to the edge's two ends, so that beyond a corner the distance to the corner
        // counts.
        const double t = std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (length * length), 0.0, 1.0);
        outside = std::min(outside, std::hypot(p.x - (a.x + t * ex), p.y - (a.y + t * ey)));
    }
    return in ? inside : -outside;
}

class ShadowGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GpuTest::Use_Shaders_Beside_Program();
        device = std::make_unique<GpuTest::RenderCoreDevice>(WIDTH, HEIGHT, WIDTH, HEIGHT);
        // A failure here skips the test body, but TearDown still runs, so it has to cope with a
        // device that is not ready.
        ASSERT_TRUE(device->Ready()) << device->Failure();
        effects.flags = EFFECT_SHADOW_MAP;
        core().Set_Effect_Settings(&effects);
        // The one source of both matrices: the core, the light and the expected outlines all use
        // these members.
        ShadowCamera::Look_At_Origin(CAMERA[0], CAMERA[1], CAMERA[2], FAR, &view, &projection);
        ASSERT_EQ(core().Create_Vertex_Declaration(POSITION_COLOUR, &declaration), YY3D_OK);
        indices = Buffer(static_cast<uint32_t>(INDICES.size() * 2), true, false);
        Fill(indices, INDICES.data(), static_cast<uint32_t>(INDICES.size() * 2), 0);
    }
    void TearDown() override
    {
        // Nothing below was created if the device never became ready. Otherwise the bindings are
        // dropped before the objects are released, and the objects before the device.
        if (device && device->Ready()) {
            core().Set_Vertex_Buffer(0, nullptr, 0, 0);
            core().Set_Index_Buffer(nullptr);
            core().Set_Vertex_Declaration(nullptr);
            for (CoreBuffer* buffer : buffers)
                core().Release_Vertex_Buffer(buffer);
            if (declaration != nullptr)
                core().Release_Vertex_Declaration(declaration);
            core().Set_Effect_Settings(nullptr);
        }
        device.reset();
        // Only after the device is gone, so that the next test starts with neither.
        Reset_Shader_Cache();
    }
    RenderCore& core() { return device->Core(); }

    CoreBuffer* Buffer(uint32_t size, bool index, bool dynamic)
    {
        CoreBuffer* buffer = nullptr;
        const uint32_t usage = dynamic ? 0x200 : 0;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(index ? core().Create_Index_Buffer(size, usage, 101, 0, &buffer)
                        : core().Create_Vertex_Buffer(size, usage, 0, 0, &buffer),
                  YY3D_OK);
        // The fixture owns the buffer from here on and TearDown releases it; tests must not.
        buffers.push_back(buffer);
        return buffer;
    }
    // Also fills the index buffer, through the same lock call. A failed ASSERT leaves only this
    // function, not the test.
    void Fill(CoreBuffer* buffer, const void* data, uint32_t size, uint32_t flags)
    {
        void* bits = nullptr;
        ASSERT_EQ(core().Lock_Vertex_Buffer(buffer, 0, size, &bits, flags), YY3D_OK);
        std::memcpy(bits, data, size);
        ASSERT_EQ(core().Unlock_Vertex_Buffer(buffer), YY3D_OK);
    }
    // A static buffer with the floor and a cube at (cx, cy).
    CoreBuffer* Scene_Buffer(float cx, float cy, bool dynamic = false)
    {
        std::vector<Vertex> vertices = Floor_Vertices();
        const std::vector<Vertex> cube = Cube_Vertices(cx, cy);
        // The floor has to come first, as INDICES expects: 4 + 8 vertices, 192 bytes.
        vertices.insert(vertices.end(), cube.begin(), cube.end());
        CoreBuffer* buffer = Buffer(static_cast<uint32_t>(vertices.size() * sizeof(Vertex)), false, dynamic);
        Fill(buffer, vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(Vertex)),
             dynamic ? YY3D_LOCK_DISCARD : 0);
        // Filled once here; a dynamic buffer can be filled again with the same size.
        return buffer;
    }

    // Opens the frame: clear, camera, states, the shadow pass.
    void Begin_Frame()
    {
        core().Clear(true, true, 0xFF000000, 1.0f, 0);
        core().Set_Transform(2, view);
        core().Set_Transform(3, projection);
        core().Set_Transform(256, Matrix4x4());
        // Set on each run because the wall test leaves another declaration bound, and Show runs
        // its frame twice.
        core().Set_Vertex_Declaration(declaration);
        core().Set_Render_State(22, 1);  // no culling
        core().Set_Render_State(137, 0); // no lighting: the vertex colours
        core().Set_Render_State(7, 1);
        core().Set_Render_State(14, 1);
        ShadowLightDesc light = {};
        std::copy(SUN, SUN + 3, light.direction);
        light.colour[0] = light.colour[1] = light.colour[2] = 1.0f;
        // The range spans the tallest thing drawn, from the floor to the cubes' top.
        light.minHeight = 0.0f;
        light.maxHeight = CUBE_HEIGHT;
        // The light must carry the same matrices as the draws: a draw whose projection differs
        // from the pass's is not recorded as a caster.
        std::memcpy(light.view, &view, 64);
        std::memcpy(light.projection, &projection, 64);
        core().Begin_Shadow_Map(&light);
        ASSERT_TRUE(core().Is_Shadow_Map_Active());
    }
    void Draw_Floor(CoreBuffer* vertices)
    {
        core().Set_Vertex_Buffer(0, vertices, 0, sizeof(Vertex));
        core().Set_Index_Buffer(indices);
        // Vertices 0 to 3 and the first 6 indices. The wall test reuses this range for its own
        // four corners.
        core().Draw_Indexed_Primitive(TRIANGLE_LIST, 0, 0, 4, 0, 2);
    }
    void Draw_Cube(CoreBuffer* vertices)
    {
        core().Set_Vertex_Buffer(0, vertices, 0, sizeof(Vertex));
        core().Set_Index_Buffer(indices);
        // Vertices 4 to 11, with the indices from 6 on, just behind the floor's.
        core().Draw_Indexed_Primitive(TRIANGLE_LIST, 0, 4, 8, 6, 12);
    }
    // Runs the frame twice (FIFO shows a frame by the next one's fence) and reads the window.
    template <class Frame>
    std::vector<uint8_t> Show(Frame frame)
    {
        for (int i = 0; i < 2; ++i) {
            // The function runs twice, so it must set all it needs and leave no state that would
            // change its second run.
            frame();
            // After the frame's last draw and before Present. Whatever the frame function does to
            // its buffers has therefore happened by now.
            core().Finish_Scene_Effects();
            EXPECT_EQ(core().Present(), S_OK);
        }
        char text[4096];
        core().Get_Frame_Statistics_Text(text, sizeof text);
        std::cout << "statistics: " << text << std::endl;
        return GpuTest::Read_Window(device->Window(), WIDTH, HEIGHT);
    }

    // Follows a world point through view and projection as row vectors, divides by w and flips y,
    // giving window pixels. The origin, which the camera looks at, lands on (64, 48). The point
    // must lie in front of the camera, where w is positive.
    Point Screen(double x, double y, double z) const
    {
        double clip[4] = {};
        const double p[4] = {x, y, z, 1.0};
        double v[4] = {};
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i)
                v[j] += p[i] * view[i][j];
        }
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i)
                clip[j] += v[i] * projection[i][j];
        }
        return {(clip[0] / clip[3] + 1.0) / 2.0 * WIDTH, (1.0 - clip[1] / clip[3]) / 2.0 * HEIGHT};
    }
    // The cube's footprint on the floor in the sun: its base and its top moved along the light.
    std::vector<Point> Footprint(float cx, float cy) const
    {
        std::vector<Point> points;
        for (const Vertex& v : Cube_Vertices(cx, cy)) {
            // The steps along the sun's direction that bring the corner down to z = 0. A top
            // corner (20, 20, 80) has t = 40 and lands on (60, 40); a base corner has t = 0 and
            // stays.
            const double t = v.z / SUN[2];
            points.push_back(Screen(v.x - t * SUN[0], v.y - t * SUN[1], 0.0));
        }
        // Straight lines stay straight under the projection, so the hull of the projected points
        // is the projected shadow.
        return Hull(points);
    }
    std::vector<Point> Cube_Outline(float cx, float cy) const
    {
        std::vector<Point> points;
        for (const Vertex& v : Cube_Vertices(cx, cy))
            points.push_back(Screen(v.x, v.y, v.z));
        // The box is convex, so the hull of its eight projected corners is its whole silhouette.
        return Hull(points);
    }

    // Whether the pixel shows the floor: its ray meets the floor inside its edges and before the far
    // plane, with a margin.
    bool Floor_Pixel(int x, int y) const
    {
        // Screen in reverse, from the pixel's centre: first back to the range -1 to 1, then along
        // a ray into the world.
        const double nx = (x + 0.5) / WIDTH * 2.0 - 1.0;
        const double ny = 1.0 - (y + 0.5) / HEIGHT * 2.0;
        double direction[3];
        for (int k = 0; k < 3; ++k) {
            // The view's columns hold the camera's right, up and backward axes.
            direction[k] = nx / projection[0][0] * view[k][0] + ny / projection[1][1] * view[k][1] - view[k][2];
        }
        // A level or rising ray never meets the floor, and the division below needs a falling one.
        if (direction[2] >= 0.0)
            return false;
        // In the middle of the picture direction[2] is about -0.672, so t is about 536, the
        // camera's distance from the origin.
        const double t = -CAMERA[2] / direction[2]; // the forward component is 1: t is the view depth
        const double hx = CAMERA[0] + t * direction[0];
        const double hy = CAMERA[1] + t * direction[1];
        return t < FAR - 20.0 && std::abs(hx) < FLOOR_EXTENT - 10.0 && std::abs(hy) < FLOOR_EXTENT - 10.0;
    }

    // Both means hold sums while Measure runs and are divided at its end; with no pixels they stay
    // 0. litOff counts lit pixels that are more than 3 from the floor's colour.
    struct Regions {
        double shadowMean = 0, litMean = 0;
        size_t shadowPixels = 0, litPixels = 0, litOff = 0;
        int worstLit = 0;
    };
    // Floor pixels inside the footprints shrunk by 2 pixels, and outside every footprint grown by 3;
    // pixels near a cube's outline are left out.
    Regions Measure(const std::vector<uint8_t>& pixels, const std::vector<std::vector<Point>>& shadows,
                    const std::vector<std::vector<Point>>& cubes)
    {
        Regions r;
        const int lit = FLOOR_COLOUR & 0xFF;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const Point p = {x + 0.5, y + 0.5};
                bool nearCube = false;
                // Takes in the cube's inside and a band of 2 pixels round it, where its edge could
                // mix with the floor.
                for (const auto& cube : cubes)
                    nearCube |= Inside_Distance(cube, p) > -2.0;
                if (nearCube || !Floor_Pixel(x, y))
                    continue;
                // Four bytes a pixel; the second is green, which is 200 on the lit floor.
                const int grey = pixels[(y * WIDTH + x) * 4 + 1];
                // The greatest value over the footprints: one footprint is enough to put a pixel
                // in shadow, but it is lit only when it is clear of them all.
                double deepest = -1e30;
                for (const auto& shadow : shadows)
                    deepest = std::max(deepest, Inside_Distance(shadow, p));
                // Pixels from 3 outside to 2 inside count for neither side, since the shadow's
                // edge may be soft or slightly displaced. One 1.5 pixels inside is skipped.
                if (deepest >= 2.0) {
                    r.shadowMean += grey;
                    ++r.shadowPixels;
                } else if (deepest < -3.0) {
                    r.litMean += grey;
                    ++r.litPixels;
                    r.worstLit = std::max(r.worstLit, std::abs(grey - lit));
                    r.litOff += std::abs(grey - lit) > 3;
                }
            }
        }
        // Without pixels the mean stays 0 instead of becoming a division by zero; Expect_Shadow
        // catches that case by its pixel counts.
        if (r.shadowPixels != 0)
            r.shadowMean /= r.shadowPixels;
        if (r.litPixels != 0)
            r.litMean /= r.litPixels;
        return r;
    }
    void Expect_Shadow(const Regions& r, const char* name)
    {
        std::cout << name << ": mean brightness inside the footprint " << r.shadowMean << " (" << r.shadowPixels
                  << " pixels), outside " << r.litMean << " (" << r.litPixels << " pixels, largest difference from "
                  << (FLOOR_COLOUR & 0xFF) << ": " << r.worstLit << ")" << std::endl;
        // The counts guard the checks below: with no shadow pixels the mean would be 0 and pass as
        // dark.
        EXPECT_GE(r.shadowPixels, 20u) << name;
        EXPECT_GE(r.litPixels, 1000u) << name;
        // The limit is 160 for the floor's 200, while lit pixels must stay between 197 and 203.
        EXPECT_LE(r.shadowMean, 0.8 * (FLOOR_COLOUR & 0xFF)) << name << ": at least 20 % darker";
        EXPECT_EQ(r.litOff, 0u) << name << ": the lit floor keeps its colour within 3";
    }

    std::unique_ptr<GpuTest::RenderCoreDevice> device;
    EffectSettings effects;
    Matrix4x4 view, projection;
    CoreVertexDeclaration* declaration = nullptr;
    CoreBuffer* indices = nullptr;
    // Holds what Buffer made, the index buffer included.
    std::vector<CoreBuffer*> buffers;
};

TEST_F(ShadowGpuTest, ACubeThrowsItsShadowOnTheFloor)
{
    CoreBuffer* scene = Scene_Buffer(0.0f, 0.0f);
    const std::vector<uint8_t> pixels = Show([&] {
        Begin_Frame();
        Draw_Floor(scene);
        Draw_Cube(scene);
    });
    ASSERT_EQ(pixels.size(), static_cast<size_t>(WIDTH * HEIGHT * 4));
    // The cube hides part of its own shadow from the camera; its outline takes those pixels out,
    // and the rest must be dark.
    Expect_Shadow(Measure(pixels, {Footprint(0, 0)}, {Cube_Outline(0, 0)}), "cube");
}

TEST_F(ShadowGpuTest, ACasterOnlyCubeIsNotSeenButThrowsItsShadow)
{
    CoreBuffer* scene = Scene_Buffer(-60.0f, 40.0f);
    // This buffer has a floor of its own too, but only its cube is drawn.
    CoreBuffer* hidden = Scene_Buffer(80.0f, -60.0f);
    const std::vector<uint8_t> pixels = Show([&] {
        Begin_Frame();
        Draw_Floor(scene);
        Draw_Cube(scene);
        core().Set_Shadow_Caster_Only(true);
        Draw_Cube(hidden);
        // Switched off again so that the flag covers this one cube and nothing after it.
        core().Set_Shadow_Caster_Only(false);
    });
    ASSERT_EQ(pixels.size(), static_cast<size_t>(WIDTH * HEIGHT * 4));
    // No pixel of the hidden cube's colour where it would stand.
    size_t cubeColoured = 0;
    const std::vector<Point> outline = Cube_Outline(80.0f, -60.0f);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            // Only pixels at least 1 inside the outline are looked at. The visible cube has the
            // same colour, so the two must stand clear of each other in the picture.
            if (Inside_Distance(outline, {x + 0.5, y + 0.5}) < 1.0)
                continue;
            // The bytes run blue, green, red: 0xA0, 0x50 and 0x20 for the cube's colour, each
            // allowed to be up to 7 off.
            const uint8_t* p = &pixels[(y * WIDTH + x) * 4];
            cubeColoured += std::abs(p[0] - 0xA0) < 8 && std::abs(p[1] - 0x50) < 8 && std::abs(p[2] - 0x20) < 8;
        }
    }
    EXPECT_EQ(cubeColoured, 0u);
    // The hidden cube's own outline is floor: shadowed or lit, never the cube.
    Expect_Shadow(Measure(pixels, {Footprint(-60, 40), Footprint(80, -60)}, {Cube_Outline(-60, 40)}), "caster-only");
}

TEST_F(ShadowGpuTest, ACubeFromAnOverwrittenBufferThrowsTheShadowAsDrawn)
{
    // The floor has a buffer that is never refilled, so only the cube depends on the dynamic one.
    CoreBuffer* floor = Scene_Buffer(0.0f, 0.0f); // its cube is not drawn
    CoreBuffer* dynamic = Scene_Buffer(0.0f, 0.0f, true);
    std::vector<Vertex> moved = Floor_Vertices();
    const std::vector<Vertex> elsewhere = Cube_Vertices(-80.0f, 60.0f);
    moved.insert(moved.end(), elsewhere.begin(), elsewhere.end());
    std::vector<Vertex> first = Floor_Vertices();
    const std::vector<Vertex> firstCube = Cube_Vertices(0.0f, 0.0f);
    first.insert(first.end(), firstCube.begin(), firstCube.end());
    // Good for both fills, since both vectors hold the floor and one cube.
    const uint32_t bytes = static_cast<uint32_t>(moved.size() * sizeof(Vertex));
    const std::vector<uint8_t> pixels = Show([&] {
        // Needed on each run, because the run before left the moved cube in the buffer.
        Fill(dynamic, first.data(), bytes, YY3D_LOCK_DISCARD);
        Begin_Frame();
        Draw_Floor(floor);
        Draw_Cube(dynamic);
        // After the draw but before Show finishes the scene. If the shadow were made from the
        // buffer's contents at that point, it would appear at the moved cube's place.
        Fill(dynamic, moved.data(), bytes, YY3D_LOCK_DISCARD); // not drawn
    });
    ASSERT_EQ(pixels.size(), static_cast<size_t>(WIDTH * HEIGHT * 4));
    // The shadow is the first cube's, and the floor where the refilled cube would throw one stays lit.
    Expect_Shadow(Measure(pixels, {Footprint(0, 0)}, {Cube_Outline(0, 0)}), "overwritten buffer");
}

TEST_F(ShadowGpuTest, EqualCubesReplayedAsOneInstancedDrawThrowTheirOwnShadows)
{
    CoreBuffer* scene = Scene_Buffer(0.0f, 0.0f);
    // Far enough apart to give three separate footprints, with the buffer and index range the same
    // for each.
    const float places[3][2] = {{-90.0f, 60.0f}, {0.0f, 0.0f}, {90.0f, -60.0f}};
    const std::vector<uint8_t> pixels = Show([&] {
        Begin_Frame();
        Draw_Floor(scene);
        for (const auto& place : places) {
            Matrix4x4 world;
            // Row 3 carries the translation, as vectors are rows. The world matrix is all that
            // differs between the three draws, which is what lets them be replayed as one.
            world[3] = {place[0], place[1], 0.0f, 1.0f};
            core().Set_Transform(256, world);
            Draw_Cube(scene);
        }
        core().Set_Transform(256, Matrix4x4());
    });
    ASSERT_EQ(pixels.size(), static_cast<size_t>(WIDTH * HEIGHT * 4));
    std::vector<std::vector<Point>> shadows, cubes;
    for (const auto& place : places) {
        shadows.push_back(Footprint(place[0], place[1]));
        cubes.push_back(Cube_Outline(place[0], place[1]));
    }
    // Measured together, so that a pixel in one cube's shadow is not taken for lit floor by
    // another's footprint.
    Expect_Shadow(Measure(pixels, shadows, cubes), "three equal cubes");
    char text[4096];
    core().Get_Frame_Statistics_Text(text, sizeof text);
    // Casters, then draws, for the last frame alone: four draws were recorded and two replayed.
    // The spaces round the numbers keep 14 or 20 from matching.
    EXPECT_NE(std::string(text).find(" schattenwerfer 4 zeichnungen 2 "), std::string::npos)
        << "the floor, then the three cubes in one draw: " << text;
}

TEST_F(ShadowGpuTest, AnAlphaTestedWallThrowsTheShadowOfItsOpaqueHalfOnly)
{
    // A wall in the plane x = 0 from y = -70 to 70, as high as the cubes; its texture opaque on the
    // half towards -y.
    struct TexturedVertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    const YY3DVertexElement TEXTURED[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                          {0, 12, YY3D_DECLTYPE_COLOUR, 0, YY3D_DECLUSAGE_COLOUR, 0},
                                          {0, 16, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 0},
                                          {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};
    // u runs between the outer texels' centres, so the wrapping filter never mixes the two ends.
    const float u0 = 1.0f / 16.0f;
    const float u1 = 15.0f / 16.0f;
    // The corners go round in the floor's order, so the floor's six indices draw the wall as well.
    const TexturedVertex wall[4] = {{0, -70, 0, CUBE_COLOUR, u0, 1},
                                    {0, 70, 0, CUBE_COLOUR, u1, 1},
                                    {0, 70, CUBE_HEIGHT, CUBE_COLOUR, u1, 0},
                                    {0, -70, CUBE_HEIGHT, CUBE_COLOUR, u0, 0}};
    CoreBuffer* wallBuffer = Buffer(sizeof wall, false, false);
    Fill(wallBuffer, wall, sizeof wall, 0);
    CoreVertexDeclaration* textured = nullptr;
    ASSERT_EQ(core().Create_Vertex_Declaration(TEXTURED, &textured), YY3D_OK);
    CoreTexture* texture = nullptr;
    ASSERT_EQ(core().Create_Texture(8, 1, 1, 0, YY3D_FMT_A8R8G8B8, 0, &texture), YY3D_OK);
    YY3DLockedRect locked = {};
    ASSERT_EQ(core().Lock_Texture_Level(texture, 0, &locked, nullptr, 0), YY3D_OK);
    // The texture has a single row, so its pitch does not matter. The texels differ only in alpha;
    // all are white.
    for (int i = 0; i < 8; ++i)
        static_cast<uint32_t*>(locked.bits)[i] = i < 4 ? 0xFFFFFFFF : 0x00FFFFFF;
    ASSERT_EQ(core().Unlock_Texture_Level(texture, 0), YY3D_OK);
    CoreBuffer* scene = Scene_Buffer(0.0f, 0.0f);

    const std::vector<uint8_t> pixels = Show([&] {
        Begin_Frame();
        Draw_Floor(scene);
        core().Set_Vertex_Declaration(textured);
        core().Set_Vertex_Buffer(0, wallBuffer, 0, sizeof(TexturedVertex));
        core().Set_Index_Buffer(indices);
        core().Set_Texture(0, texture);
        core().Set_Render_State(15, 1);   // alpha test
        core().Set_Render_State(24, 128); // reference
        core().Set_Render_State(25, 7);   // greater or equal
        core().Draw_Indexed_Primitive(TRIANGLE_LIST, 0, 0, 4, 0, 2);
        // Alpha test and texture are put back here because Begin_Frame does not set them, and the
        // second run draws its floor first.
        core().Set_Render_State(15, 0);
        core().Set_Texture(0, nullptr);
    });
    ASSERT_EQ(pixels.size(), static_cast<size_t>(WIDTH * HEIGHT * 4));
    std::vector<Point> half;
    std::vector<Point> outline;
    // 40 steps, which move the wall's top edge by (40, 20) on the floor.
    const double t = CUBE_HEIGHT / SUN[2];
    // Only the opaque half, y from -70 to 0: its shadow has the corners (0, -70), (0, 0), (40,
    // -50) and (40, 20). Floor that the clear half would darken counts as lit, so a shadow there
    // fails the test.
    for (const double y : {-70.0, 0.0}) {
        half.push_back(Screen(0.0, y, 0.0));
        half.push_back(Screen(-t * SUN[0], y - t * SUN[1], 0.0));
    }
    // The outline takes in both halves of the wall, so no wall pixel is measured as floor.
    for (const double y : {-70.0, 70.0}) {
        outline.push_back(Screen(0.0, y, 0.0));
        outline.push_back(Screen(0.0, y, CUBE_HEIGHT));
    }
    Expect_Shadow(Measure(pixels, {Hull(half)}, {Hull(outline)}), "alpha-tested wall");
    // The fixture's declaration is bound again before the wall's is released; the texture was
    // already unbound at the end of the frame.
    core().Set_Vertex_Declaration(declaration);
    core().Release_Vertex_Declaration(textured);
    core().Release_Texture(texture);
}

} // namespace
