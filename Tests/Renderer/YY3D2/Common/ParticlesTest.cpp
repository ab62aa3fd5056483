// Particle draws on the CPU fake back end: chunking into instanced draws, the uploaded range, the
// particle constants and tables, and the resources that are never made again after a failure.
#include <gtest/gtest.h>

#include <vector>

#include "Renderer/YY3D2/Common/FixedFunctionDraw.h"
#include "Tests/Renderer/YY3D2/Common/DrawFixture.h"

namespace {

// Feeds zeroed particle records to the core and checks the instanced draws, buffer maps and
// constants that reach the fake GPU. Start_Particles must come first, as it sets the two tables
// that particle draws need. The effects settings and the parameters can change between draws and
// are picked up by the next one.
class ParticlesTest : public DrawTest {
protected:
    bool Start_Particles(bool withShader = true)
    {
        if (!Start_Drawing(withShader))
            return false;
        // 512 and 256 entries of four floats make 8192 and 4096 bytes, together the 12288-byte
        // upload that a later test looks for.
        tableA.assign(512, ParticleTables{{0.5f, 0.5f, -0.5f, 0.5f}});
        tableB.assign(256, ParticleTables{{1.0f, 0.0f, 0.0f, 1.0f}});
        core->Set_Particle_Tables(tableA.data(), tableB.data());
        return true;
    }
    // Six floats, or 24 bytes, per record. The pointer holds only until the next call, which
    // refills the same vector.
    const float* Records(uint32_t count)
    {
        records.assign(static_cast<size_t>(count) * 6, 0.0f);
        return records.data();
    }
    // The particle constants as last uploaded.
    std::vector<uint8_t> Last_Constants() const { return Bytes_Of(Maps_Of_Size(64).back().object); }

    std::vector<ParticleTables> tableA, tableB;
    std::vector<float> records;
    ParticleDrawData parameters = {};
};

TEST_F(ParticlesTest, OneDrawIsSplitIntoInstancedDrawsThatFitTheDynamicBuffer)
{
    ASSERT_TRUE(Start_Particles());
    const size_t mark = Gpu().calls.size();
    core->Draw_Particles(Records(25000), 25000, &parameters);

    const std::vector<FakeGpu::Call> draws = Since(mark, "DrawInstanced");
    ASSERT_EQ(draws.size(), 3u);
    // 10922 records of 24 bytes take 262128 bytes. Two such chunks leave 25000 - 21844 = 3156 for
    // the last.
    const uint32_t expected[3] = {10922, 10922, 3156};
    for (size_t i = 0; i < 3; ++i) {
        // Six vertices per particle, two triangles; the count is the number of particles.
        EXPECT_EQ(draws[i].value, 6u);
        EXPECT_EQ(draws[i].count, expected[i]);
    }
    // A full chunk fills the shared buffer: the next one starts it again with a discard, and each chunk
    // is bound where it was written.
    std::vector<uint32_t> mapKinds;
    for (const FakeGpu::Call& call : Since(mark, "Map")) {
        // Constants and tables are mapped as well, so the size picks out the vertex buffer.
        if (call.count == USER_VERTEX_BYTES)
            mapKinds.push_back(call.value);
    }
    // In Direct3D 11, 5 is a map without overwrite and 4 a map with discard. The first chunk goes
    // into the untouched buffer, the other two each start it afresh, hence the three zero offsets.
    EXPECT_EQ(mapKinds, (std::vector<uint32_t>{5, 4, 4}));
    std::vector<uint32_t> offsets;
    for (const FakeGpu::Call& call : Since(mark, "IASetVertexBuffers"))
        offsets.push_back(call.value);
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 0, 0}));
}

TEST_F(ParticlesTest, TheUploadedRangeBoundsWhatARangeDrawMayDraw)
{
    ASSERT_TRUE(Start_Particles());
    // One record more than a chunk can hold, so the upload is refused as a whole and not split as
    // Draw_Particles would do.
    EXPECT_FALSE(core->Upload_Particles(reinterpret_cast<const ParticleDrawData*>(Records(10923)), 10923));
    core->Draw_Particle_Range(0, 1, &parameters);
    EXPECT_EQ(Count("DrawInstanced"), 0u) << "a refused upload leaves no range";

    ASSERT_TRUE(core->Upload_Particles(reinterpret_cast<const ParticleDrawData*>(Records(100)), 100));
    core->Draw_Particle_Range(90, 11, &parameters);
    EXPECT_EQ(Count("DrawInstanced"), 0u) << "first + count above the uploaded count";
    // 90 + 10 is exactly the 100 uploaded, the highest end a range may have. One more, as above,
    // draws nothing.
    core->Draw_Particle_Range(90, 10, &parameters);
    ASSERT_EQ(Count("DrawInstanced"), 1u);
    const FakeGpu::Call draw = Gpu().Calls_Named("DrawInstanced").back();
    EXPECT_EQ(draw.count, 10u);
    EXPECT_EQ(draw.numbers, std::vector<uint32_t>{90});

    // A whole draw empties the uploaded range.
    core->Draw_Particles(Records(5), 5, &parameters);
    core->Draw_Particle_Range(0, 1, &parameters);
    // The range draw and the whole draw make 2; the last call adds none.
    EXPECT_EQ(Count("DrawInstanced"), 2u);
}

TEST_F(ParticlesTest, ConstantsAreUploadedOnlyWhenTheyChange)
{
    ASSERT_TRUE(Start_Particles());
    core->Draw_Particles(Records(4), 4, &parameters);
    core->Draw_Particles(Records(4), 4, &parameters);
    EXPECT_EQ(Maps_Of_Size(64).size(), 1u);
    EXPECT_EQ(Maps_Of_Size(12288).size(), 1u) << "the tables once, until they are set again";
    // The tint was never set: white.
    std::vector<uint8_t> constants = Last_Constants();
    EXPECT_EQ(Float_At(constants, 12), 1.0f);
    EXPECT_EQ(Float_At(constants, 13), 1.0f);
    EXPECT_EQ(Float_At(constants, 14), 1.0f);

    const float tint[3] = {0.25f, 0.5f, 0.75f};
    core->Set_Particle_Tint(tint);
    // A null tint is ignored and leaves the former one in place, as the values 0.25 and 0.75 below
    // show.
    core->Set_Particle_Tint(nullptr);
    parameters.soft = 1;
    // The bit pattern of 1.0f, which arrives in the constants as the float at index 4.
    parameters.values[0] = 0x3F800000;
    core->Draw_Particles(Records(4), 4, &parameters);
    // Tint, soft flag and value all changed, yet the next draw sends them in one upload.
    ASSERT_EQ(Maps_Of_Size(64).size(), 2u);
    constants = Last_Constants();
    EXPECT_EQ(Float_At(constants, 0), 1.0f) << "camera facing with the soft flag";
    EXPECT_EQ(Float_At(constants, 4), 1.0f);
    EXPECT_EQ(Float_At(constants, 12), 0.25f);
    EXPECT_EQ(Float_At(constants, 14), 0.75f);
}

TEST_F(ParticlesTest, LightingNeedsTheRequestTheFlagAndAPositiveLightValue)
{
    struct Case {
        uint8_t requested;
        uint32_t flags;
        float value;
        float lit;
    };
    // The first row meets all three conditions, and the others each miss one.
    const Case cases[] = {{1, EFFECT_PARTICLE_LIGHT, 1.0f, 1.0f},
                          {0, EFFECT_PARTICLE_LIGHT, 1.0f, 0.0f},
                          {1, 0, 1.0f, 0.0f},
                          {1, EFFECT_PARTICLE_LIGHT, 0.0f, 0.0f}};
    ASSERT_TRUE(Start_Particles());
    for (const Case& c : cases) {
        effects.flags = c.flags;
        effects.particleLight = c.value;
        parameters.lighting = c.requested;
        core->Draw_Particles(Records(1), 1, &parameters);
        const std::vector<uint8_t> constants = Last_Constants();
        EXPECT_EQ(Float_At(constants, 1), c.lit) << int(c.requested) << " " << c.flags << " " << c.value;
        // The light value is passed on even when the particle is not lit.
        EXPECT_EQ(Float_At(constants, 15), c.value);
    }
}

TEST_F(ParticlesTest, AFailedParticleShaderIsNeverTriedAgain)
{
    ASSERT_TRUE(Start_Particles(false));
    // This first question makes the attempt that fails. The file added afterwards could let a new
    // attempt succeed, so the unchanged compile count proves that none is made.
    EXPECT_FALSE(core->Can_Instance_Particles());
    const uint32_t compiles = Gpu().compileCount;
    files.Add("shaders\\sm4\\particles.vs.hlsl", "// particles\n");
    core->Draw_Particles(Records(4), 4, &parameters);
    EXPECT_FALSE(core->Can_Instance_Particles());
    EXPECT_EQ(Count("DrawInstanced"), 0u);
    EXPECT_EQ(Gpu().compileCount, compiles);
}

TEST_F(ParticlesTest, ParticlesNeedBothTables)
{
    // Start_Drawing and not Start_Particles, which would already set both tables.
    ASSERT_TRUE(Start_Drawing());
    std::vector<ParticleTables> table(512);
    core->Set_Particle_Tables(table.data(), nullptr);
    // Two calls with one table each do not add up to a pair; both must come in the same call.
    core->Set_Particle_Tables(nullptr, table.data());
    EXPECT_FALSE(core->Can_Instance_Particles());
    core->Set_Particle_Tables(table.data(), table.data());
    EXPECT_TRUE(core->Can_Instance_Particles());
    EXPECT_EQ(Gpu().createdLayouts.back().size(), 3u) << "the particle record's three elements";
}

} // namespace
