// Texture projectors over a recording render core: the projection matrices and boxes, the fade of
// the intensity on sync time and the pass's emissive colour, fitting a perspective projection to a
// box, rendering into a missing target, and a projector without a known texture size.
#include <gtest/gtest.h>

#include <cmath>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"
#include "Renderer/YY3D2/Common/renderdevice/Null3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Projector.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureMapper.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"

namespace {

// Drives texture projectors on the CPU and reads back what their setters leave in the projection
// matrix, the local, world and cull boxes, the mapper and the vertex material. The setters act at
// once on the matrix, the boxes and the mapping type, while a fade moves only when
// Pre_Render_Update runs after the clock has been synced. The tests share the fixture's recording
// core, which shows whether any drawing was asked for. Each test builds its own projectors, so no
// projector state passes between them.
constexpr float pi = 3.14159265f;

class TexProjectTest : public YY3DFrame {};

TEST_F(TexProjectTest, TheNearDistanceShapesOnlyTheBox)
{
    TexProjectClass a;
    TexProjectClass b;
    a.Set_Perspective_Projection(pi / 2.0f, pi / 3.0f, 5.0f, 100.0f);
    b.Set_Perspective_Projection(pi / 2.0f, pi / 3.0f, 1.0f, 100.0f);
    // Compared exactly, although the two near distances are 5 and 1: the requested near distance
    // must not reach the matrix.
    EXPECT_TRUE(a.Get_Projection() == b.Get_Projection());
    const Matrix4x4& m = a.Get_Projection();
    // 1 / tan(half the angle): 1 / tan(45°) = 1 across and 1 / tan(30°) = 1.7320508 down.
    EXPECT_NEAR(m[0].X, 1.0f, 1e-5f);
    EXPECT_NEAR(m[1].Y, 1.7320508f, 1e-5f);
    // Both depth terms come from a near distance of 0.1, with far at 100: -(100 + 0.1) / (100 -
    // 0.1) and -2 × 100 × 0.1 / (100 - 0.1).
    EXPECT_NEAR(m[2].Z, -100.1f / 99.9f, 1e-6f);
    EXPECT_NEAR(m[2].W, -20.0f / 99.9f, 1e-6f);
    EXPECT_EQ(m[3].Z, -1.0f);
    EXPECT_EQ(m[3].W, 0.0f);
    // The box does use the requested distances, along negative z: for 5 to 100 the centre is -(5 +
    // 100) / 2 = -52.5 and the half-depth (100 - 5) / 2 = 47.5.
    EXPECT_EQ(a.Get_Local_Box_Center().Z, -52.5f);
    EXPECT_EQ(b.Get_Local_Box_Center().Z, -50.5f);
    EXPECT_EQ(a.Get_Local_Box_Extent().Z, 47.5f);
    EXPECT_EQ(b.Get_Local_Box_Extent().Z, 49.5f);
    EXPECT_EQ(a.Get_Flags() & 0x1u, 0x1u);
    EXPECT_EQ(a.Peek_Mapper()->mappingType, 1u);

    // Orthographic: the flag cleared, mapping type 0, the cull box around the turned world box.
    Matrix3D turned;
    turned.Rotate_Z(pi / 2.0f);
    turned.Set_Translation({5.0f, 0.0f, 0.0f});
    a.Set_Transform(turned);
    a.Set_Ortho_Projection(-2.0f, 2.0f, -1.0f, 1.0f, 1.0f, 11.0f);
    EXPECT_EQ(a.Get_Flags() & 0x1u, 0u);
    EXPECT_EQ(a.Peek_Mapper()->mappingType, 0u);
    EXPECT_NEAR(a.Get_Projection()[0].X, 0.5f, 1e-6f);
    // The near distance of 0.1 applies here too: -2 / (11 - 0.1), not -2 / (11 - 1). The cull box
    // below still spans 1 to 11, centre -6 and half-depth 5.
    EXPECT_NEAR(a.Get_Projection()[2].Z, -2.0f / 10.9f, 1e-6f);
    EXPECT_EQ(a.Get_Projection()[3].W, 1.0f);
    const AxisBoxClass& cull = a.Get_Cull_Box();
    EXPECT_NEAR(cull.Center.X, 5.0f, 1e-5f);
    EXPECT_NEAR(cull.Center.Z, -6.0f, 1e-5f);
    EXPECT_NEAR(cull.Extent.X, 1.0f, 1e-5f) << "x and y swap under the quarter turn";
    EXPECT_NEAR(cull.Extent.Y, 2.0f, 1e-5f);
    EXPECT_NEAR(cull.Extent.Z, 5.0f, 1e-5f);
}

TEST_F(TexProjectTest, IntensityFadesOnSyncTimeAndSetsTheEmissiveColour)
{
    struct Case {
        bool additive;
        float start;
        float target;
        uint32_t step;
        float intensity;
        float emissive;
    };
    // The fade runs at 0.001 per millisecond, so 250 ms takes 1 to 0.75, and 2000 ms stops at the
    // target instead of passing it. The emissive colour is the intensity itself when additive and
    // 1 - intensity otherwise, so a faded-out projector ends at black or white.
    const Case cases[] = {
        {false, 1.0f, 0.0f, 250, 0.75f, 0.25f}, {false, 1.0f, 1.0f, 250, 1.0f, 0.0f},
        {false, 0.0f, 0.0f, 250, 0.0f, 1.0f},   {true, 1.0f, 0.0f, 250, 0.75f, 0.75f},
        {false, 0.0f, 1.0f, 2000, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.target) + (c.additive ? " additive" : ""));
        TexProjectClass projector;
        projector.Set_Additive(c.additive);
        // Passing true sets the intensity at once; the next call only sets the target to fade
        // towards.
        projector.Set_Intensity(c.start, true);
        projector.Set_Intensity(c.target);
        // Going back to 1000 for each case makes the second sync's step exactly c.step, whatever
        // time the previous case ended at.
        YY3D::Sync(1000);
        YY3D::Sync(1000 + c.step);
        projector.Pre_Render_Update(Matrix3D());
        EXPECT_NEAR(projector.Get_Intensity(), c.intensity, 1e-6f);
        const Vector3 emissive = projector.Peek_Vertex_Material()->Get_Emissive();
        EXPECT_NEAR(emissive.X, c.emissive, 1e-6f);
        EXPECT_NEAR(emissive.Z, c.emissive, 1e-6f);
    }
}

TEST_F(TexProjectTest, PassAndMaterialAsBuilt)
{
    TexProjectClass projector;
    EXPECT_EQ(projector.Get_Flags(), 0x70u);
    MaterialPassClass* pass = projector.Peek_Material_Pass();
    ASSERT_NE(pass, nullptr);
    // The fog field (bits 8-9) is the pass's choice from the blend fields.
    EXPECT_EQ(pass->Peek_Shader().Get_Bits() & 0xFF0FFCFFu, 0x90853u & 0xFF0FFCFFu);
    // The mask above also leaves out bits 20-23, so they are checked here on their own.
    EXPECT_EQ(pass->Peek_Shader().Get_Bits() & 0x00F00000u, 0u) << "no stage-1 colour function";
    EXPECT_EQ(pass->Peek_Texture(1), nullptr);
    VertexMaterialClass* material = projector.Peek_Vertex_Material();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->Get_Mapper(0), projector.Peek_Mapper());
    EXPECT_EQ(material->Get_Mapper(1), nullptr);
    EXPECT_EQ(material->Get_Diffuse(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(material->Get_Opacity(), 1.0f);
    // Addresses are compared: the pass must refer to the projector's own world box, not to a copy
    // of it.
    EXPECT_EQ(pass->Peek_Projection(), &projector.Get_World_Box());
}

TEST_F(TexProjectTest, PerspectiveFitAimsAtTheBoxOrRefuses)
{
    const AxisBoxClass box({0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.5f});
    Matrix3D place;
    place.Set_Translation({0.0f, 10.0f, 0.0f});
    TexProjectClass projector;
    projector.Set_Perspective_Projection(1.0f, 1.0f, 1.0f, 50.0f);
    // Copies by value, so they keep the state from before the refused call.
    const Matrix4x4 before = projector.Get_Projection();
    const Matrix3D placementBefore = projector.Get_Transform();

    // The viewer inside the box: refused, nothing changed.
    EXPECT_FALSE(projector.Compute_Perspective_Fit(box, place, {0.0f, 10.0f, 0.2f}));
    EXPECT_TRUE(projector.Get_Projection() == before);
    EXPECT_TRUE(projector.Get_Transform() == placementBefore);

    ASSERT_TRUE(projector.Compute_Perspective_Fit(box, place, {0.0f, 10.0f, 20.0f}));
    // Looking down from 20 above the box's centre: the near distance is the distance to the centre.
    const Vector3 eye = projector.Get_Transform().Get_Translation();
    EXPECT_NEAR(eye.Z, 20.0f, 1e-5f);
    // The projector looks along its negative z axis, hence the minus sign.
    const Vector3 look = -projector.Get_Transform().Get_Z_Vector();
    EXPECT_NEAR(look.Z, -1.0f, 1e-5f);
    // r = 2 + 0.34375 × 1 + 0.25 × 0.5 = 2.46875; far = 2 × (r + 20).
    EXPECT_NEAR(projector.Get_Local_Box_Center().Z, -(20.0f + 2.0f * 22.46875f) / 2.0f, 1e-4f);
    EXPECT_NEAR(projector.Get_Local_Box_Extent().Z, (2.0f * 22.46875f - 20.0f) / 2.0f, 1e-4f);
}

TEST_F(TexProjectTest, RenderingWithoutATargetDrawsNothing)
{
    CameraClass camera;
    RenderInfoClass info(camera);
    auto* object = new Null3DObjClass("nothing");
    TexProjectClass projector;
    // Drops whatever the setup above recorded, so that only calls made by Render_Projection count.
    core.Clear_Calls();
    // A missing target counts as success, not as a failure.
    EXPECT_TRUE(projector.Render_Projection(*object, info));
    EXPECT_TRUE(core.calls.empty());
    object->Release_Ref();
}

TEST_F(TexProjectTest, WithoutATextureSizeNoMappingIsMade)
{
    TexProjectClass projector;
    projector.Set_Perspective_Projection(1.0f, 1.0f, 1.0f, 50.0f);
    projector.Pre_Render_Update(Matrix3D());
    EXPECT_EQ(projector.Get_Texture_Size(), 0u);
    const Matrix4x4& texture = projector.Peek_Mapper()->Get_Texture_Matrix();
    // Walks the four consecutive floats of each row; a division by the zero size would show up
    // here as an infinity or NaN, with its row and column.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite((&texture[r].X)[c])) << r << " " << c;
    EXPECT_TRUE(texture == Matrix4x4()) << "left as it was";
}

} // namespace
