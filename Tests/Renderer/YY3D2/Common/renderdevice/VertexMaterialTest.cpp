// Vertex materials over a recording render core: defaults, colour sources, CRCs and copies, loading
// model-writer material chunks with mapper argument texts, lighting override, the shader record
// conversions and the presets' life through the device layer's entries.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "BaseLib/ChunkIO.h"
#include "DeviceLayerFixture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureMapper.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

// Both numbers are compared with the second argument of the recorded stage-state calls;
// Stage_States_Sent does the filtering.
constexpr uint32_t TSS_TEXCOORDINDEX = 11;
constexpr uint32_t TSS_TEXTURETRANSFORMFLAGS = 24;

// Gives the tests a device layer whose traffic lands in `backend`, and two helpers around it: one
// turns a definition into a loaded material, the other reads back what was sent for a stage.
class VertexMaterialTest : public DeviceLayerTest {
protected:
    // The clock and the lighting override belong to YY3D, not to the fixture object, so they
    // outlive a test. Setting them here keeps a test that moved them, as with Sync(250), from
    // changing the result of the next.
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        YY3D::Sync(0);
        YY3D::Set_Lighting_Override(0);
    }

    // A material loaded from the chunk the model writer makes of the definition; the load's result.
    static VertexMaterialClass* Load(const VertexMaterialDef& definition, int32_t* result = nullptr)
    {
        ModelFileBuilder builder;
        builder.Vertex_Material(definition);
        Tests::MemoryFileClass file(builder.Bytes(), "material.y3d");
        file.Open();
        ChunkReaderClass reader(&file);
        // Load_Y3D expects the reader to stand inside the material chunk, so that chunk is entered
        // first. This is also why the depth after the load is 1 and not 0: the outer chunk is
        // still open.
        EXPECT_TRUE(reader.Next_Chunk());
        auto* material = new VertexMaterialClass;
        const int32_t loaded = material->Load_Y3D(reader);
        EXPECT_EQ(reader.Depth(), 1) << "the load leaves every sub-chunk it entered";
        if (result != nullptr)
            *result = loaded;
        // The caller owns the one reference and must release it. The material is returned even
        // when the load failed, so a test can look at what the failure left in it.
        return material;
    }

    // Values of one stage state of a stage, in the order sent.
    std::vector<uint32_t> Stage_States_Sent(uint32_t stage, uint32_t state) const
    {
        // The recorder keeps the calls of the whole test, so the list grows with later Apply
        // calls. Use back() for the latest value and compare the whole list when nothing else may
        // have been sent.
        std::vector<uint32_t> values;
        for (const RecordedCall& call : backend.Calls_Of(35))
            if (call.args[0] == stage && call.args[1] == state)
                values.push_back(call.args[2]);
        return values;
    }
};

void Expect_Colour(const Vector3& actual, float r, float g, float b)
{
    EXPECT_FLOAT_EQ(actual.X, r);
    EXPECT_FLOAT_EQ(actual.Y, g);
    EXPECT_FLOAT_EQ(actual.Z, b);
}

TEST_F(VertexMaterialTest, NewMaterialHasTheDefaultSettings)
{
    VertexMaterialClass material;
    Expect_Colour(material.Get_Diffuse(), 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(material.Get_Opacity(), 1.0f);
    Expect_Colour(material.Get_Ambient(), 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(material.Peek_Device_Material().ambient.a, 0.0f);
    Expect_Colour(material.Get_Specular(), 0.0f, 0.0f, 0.0f);
    Expect_Colour(material.Get_Emissive(), 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(material.Get_Shininess(), 0.0f);
    EXPECT_FALSE(material.Get_Lighting());
    // The sources are unsigned and hold 0, 1 or 2, so a sum of 0 means that the three are each 0.
    EXPECT_EQ(material.Get_Ambient_Color_Source() + material.Get_Diffuse_Color_Source() +
                  material.Get_Emissive_Color_Source(),
              0u);
    // A stage without a mapper takes the texture coordinates that carry its own number.
    for (uint32_t stage = 0; stage < VertexMaterialClass::MAX_STAGES; ++stage) {
        EXPECT_EQ(material.Get_UV_Source(stage), stage);
        EXPECT_EQ(material.Get_Mapper(stage), nullptr);
    }
    // The CRC is made on demand: a new material starts dirty and the first Get_CRC clears the
    // flag.
    EXPECT_TRUE(material.Is_CRC_Dirty());
    EXPECT_EQ(material.Num_Refs(), 1);
}

TEST_F(VertexMaterialTest, ColourSourcesKeepOneAndTwoOnly)
{
    // Pairs of given and stored value. The 3 matters: masking with the low two bits would let it
    // through, while the setter must turn it into 0.
    const uint32_t cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {7, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& [given, stored] : cases) {
        VertexMaterialClass material;
        material.Set_Diffuse_Color_Source(given);
        material.Set_Ambient_Color_Source(given);
        material.Set_Emissive_Color_Source(given);
        EXPECT_EQ(material.Get_Diffuse_Color_Source(), stored) << given;
        EXPECT_EQ(material.Get_Ambient_Color_Source(), stored) << given;
        EXPECT_EQ(material.Get_Emissive_Color_Source(), stored) << given;
    }
}

TEST_F(VertexMaterialTest, CrcsMatchForEqualSettingsAndDifferForUniqueOrClonedMappers)
{
    VertexMaterialDef definition;
    definition.Attributes = 0x5;
    // 128 / 255 is about 0.5, so the two materials agree on a loaded value and not just on
    // constructor defaults.
    definition.Diffuse[1] = 128;
    VertexMaterialClass* first = Load(definition);
    VertexMaterialClass* second = Load(definition);
    EXPECT_EQ(first->Get_Flags(), 0x5u);
    EXPECT_EQ(first->Get_CRC(), second->Get_CRC());
    // Get_CRC on the line above made the CRC and cleared the flag as a side effect.
    EXPECT_FALSE(first->Is_CRC_Dirty());
    // The unique id counts in the CRC, so a material made unique stops matching one with the same
    // settings.
    second->Make_Unique();
    EXPECT_NE(second->Get_Unique_Id(), 0);
    EXPECT_NE(first->Get_CRC(), second->Get_CRC());
    first->Release_Ref();
    second->Release_Ref();

    // A copy of a material with a stage-1 mapper gets its own mapper of that kind.
    definition.Attributes = 0x0400;
    definition.Stage1Arguments = "UPerSec=0.25";
    VertexMaterialClass* original = Load(definition);
    ASSERT_NE(original->Get_Mapper(1), nullptr);
    auto* copy = new VertexMaterialClass(*original);
    ASSERT_NE(copy->Get_Mapper(1), nullptr);
    EXPECT_NE(copy->Get_Mapper(1), original->Get_Mapper(1));
    EXPECT_EQ(copy->Get_Mapper(1)->Mapper_ID(), 1);
    EXPECT_EQ(copy->Get_Mapper(1)->Num_Refs(), 1);
    // Colours and mapper arguments are equal here, so what differs is the mapper object. Two
    // mappers of one kind with the same arguments do not make two materials equal.
    EXPECT_NE(copy->Get_CRC(), original->Get_CRC());
    // Assignment replaces the mappers with fresh clones.
    VertexMaterialClass assigned;
    assigned = *original;
    EXPECT_NE(assigned.Get_Mapper(1), nullptr);
    EXPECT_NE(assigned.Get_Mapper(1), original->Get_Mapper(1));
    // `assigned` is still alive while the other two are released. That works because it holds its
    // own clone and does not share the original's mapper.
    copy->Release_Ref();
    original->Release_Ref();
}

TEST_F(VertexMaterialTest, EverySetterMakesTheCrcAgain)
{
    // Two materials that differ only in what a setter changed after the CRC was taken are never
    // taken for one.
    VertexMaterialDef withMapper;
    withMapper.Attributes = 0x0400;
    withMapper.Stage1Arguments = "UPerSec=0.25";
    VertexMaterialClass* source = Load(withMapper);
    // A borrowed pointer: the Set_Mapper entry below captures it, so `source` must stay alive
    // until the loop over the setters has ended.
    TextureMapperClass* mapper = source->Get_Mapper(1);
    ASSERT_NE(mapper, nullptr);
    // An entry has to move its setting away from the default, or the CRC would rightly stay the
    // same. Stage 3, for example, reads coordinates 3 by default and is given 5. A new setter that
    // counts in the CRC needs an entry here.
    const struct {
        const char* name;
        std::function<void(VertexMaterialClass&)> change;
    } setters[] = {
        {"Set_Ambient", [](VertexMaterialClass& m) { m.Set_Ambient(0.5f, 0.25f, 0.125f); }},
        {"Set_Diffuse", [](VertexMaterialClass& m) { m.Set_Diffuse(0.5f, 0.25f, 0.125f); }},
        {"Set_Emissive", [](VertexMaterialClass& m) { m.Set_Emissive(0.5f, 0.25f, 0.125f); }},
        {"Set_Specular", [](VertexMaterialClass& m) { m.Set_Specular(0.5f, 0.25f, 0.125f); }},
        {"Set_Opacity", [](VertexMaterialClass& m) { m.Set_Opacity(0.5f); }},
        {"Set_Shininess", [](VertexMaterialClass& m) { m.Set_Shininess(8.0f); }},
        {"Set_Ambient_Color_Source", [](VertexMaterialClass& m) { m.Set_Ambient_Color_Source(1); }},
        {"Set_Diffuse_Color_Source", [](VertexMaterialClass& m) { m.Set_Diffuse_Color_Source(2); }},
        {"Set_Emissive_Color_Source", [](VertexMaterialClass& m) { m.Set_Emissive_Color_Source(1); }},
        {"Set_UV_Source", [](VertexMaterialClass& m) { m.Set_UV_Source(3, 5); }},
        {"Set_Lighting", [](VertexMaterialClass& m) { m.Set_Lighting(true); }},
        {"Set_Mapper", [mapper](VertexMaterialClass& m) { m.Set_Mapper(mapper, 0); }},
    };
    for (const auto& setter : setters) {
        VertexMaterialClass material;
        // Taking the CRC first clears the dirty flag, so a flag seen after the change can come
        // from the setter alone.
        const uint32_t before = material.Get_CRC();
        ASSERT_FALSE(material.Is_CRC_Dirty());
        setter.change(material);
        // Must come before the next check, since that Get_CRC call clears the flag again.
        EXPECT_TRUE(material.Is_CRC_Dirty()) << setter.name;
        EXPECT_NE(material.Get_CRC(), before) << setter.name;
    }
    source->Release_Ref();
}

TEST_F(VertexMaterialTest, AttributeKindsBuildTheMappersOfTheirStages)
{
    // One attribute word with its stage-0 arguments, and the mapper ids expected on stages 0 and
    // 1. A null argument text leaves the definition's own default in place.
    struct Case {
        uint32_t attributes;
        const char* stage0;
        int32_t stage0Id; // -1: no mapper
        int32_t stage1Id;
    };
    // Byte 2 of the attributes picks the kind for stage 0 and byte 1 the kind for stage 1.
    // 0x00140100 thus asks for kind 0x14 on stage 0, which gives id 22, and kind 0x01 on stage 1,
    // which gives id 3. Kinds 0, 5 and 0x15 build no mapper, even when arguments are given.
    const Case cases[] = {
        {0x00040000, "UPerSec=1.0", 1, -1}, {0x00050000, "UPerSec=1.0", -1, -1}, {0x00000000, nullptr, -1, -1},
        {0x00150000, nullptr, -1, -1},      {0x00070700, nullptr, 9, 9},         {0x00140100, "Axis=x", 22, 3},
    };
    for (const Case& c : cases) {
        VertexMaterialDef definition;
        definition.Attributes = c.attributes;
        if (c.stage0 != nullptr)
            definition.Stage0Arguments = c.stage0;
        VertexMaterialClass* material = Load(definition);
        const int32_t ids[2] = {c.stage0Id, c.stage1Id};
        for (uint32_t stage = 0; stage < 2; ++stage) {
            TextureMapperClass* mapper = material->Get_Mapper(stage);
            // A negative id expects an empty stage, and the checks further down would read through
            // the null mapper.
            if (ids[stage] < 0) {
                EXPECT_EQ(mapper, nullptr) << std::hex << c.attributes << " stage " << stage;
                continue;
            }
            ASSERT_NE(mapper, nullptr) << std::hex << c.attributes << " stage " << stage;
            EXPECT_EQ(mapper->Mapper_ID(), ids[stage]);
            EXPECT_EQ(mapper->Get_Stage(), stage);
            EXPECT_EQ(mapper->Num_Refs(), 1) << "the material holds the only reference";
        }
        material->Release_Ref();
    }

    // UPerSec 1 moves stage 0 by one unit a second: a quarter after 250 ms (wrapped into [0, 1)).
    VertexMaterialDef moving;
    moving.Attributes = 0x00040000;
    moving.Stage0Arguments = "UPerSec=1.0";
    // Loaded while the clock still stands at the 0 from SetUp, so Sync(250) makes exactly 250 ms
    // pass for the mapper.
    VertexMaterialClass* material = Load(moving);
    YY3D::Sync(250);
    Matrix4x4 matrix;
    material->Get_Mapper(0)->Calculate_Texture_Matrix(matrix);
    // The offset runs backwards: 0 - 1.0 * 0.25 = -0.25, which wraps to 0.75. It sits in the third
    // component of the first row.
    EXPECT_NEAR(matrix[0].Z, 0.75f, 1e-6f);
    material->Release_Ref();
}

TEST_F(VertexMaterialTest, RecordColoursAndAMissingRecord)
{
    // Colour bytes load as byte / 255: 51 gives 0.2 and 102 gives 0.4. Components not set here
    // keep the definition's defaults, 255 for ambient and diffuse and 0 for specular and emissive.
    VertexMaterialDef definition;
    definition.Name = "Glass";
    definition.Ambient[0] = 51;
    definition.Diffuse[2] = 0;
    definition.Specular[1] = 255;
    definition.Emissive[0] = 102;
    definition.Shininess = 8.0f;
    definition.Opacity = 0.5f;
    VertexMaterialClass* material = Load(definition);
    EXPECT_STREQ(material->Get_Name(), "Glass");
    Expect_Colour(material->Get_Ambient(), 0.2f, 1.0f, 1.0f);
    Expect_Colour(material->Get_Diffuse(), 1.0f, 1.0f, 0.0f);
    Expect_Colour(material->Get_Specular(), 0.0f, 1.0f, 0.0f);
    Expect_Colour(material->Get_Emissive(), 0.4f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(material->Get_Shininess(), 8.0f);
    EXPECT_FLOAT_EQ(material->Get_Opacity(), 0.5f);
    material->Release_Ref();

    // Without the info record the load puts zeros in the settings. That differs from the
    // constructor, which leaves diffuse, ambient and opacity at 1, so a chunk with no record does
    // not look like a new material.
    definition.HasInfo = false;
    material = Load(definition);
    for (const Vector3& colour :
         {material->Get_Ambient(), material->Get_Diffuse(), material->Get_Specular(), material->Get_Emissive()})
        Expect_Colour(colour, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(material->Get_Opacity(), 0.0f);
    EXPECT_FLOAT_EQ(material->Get_Shininess(), 0.0f);
    material->Release_Ref();
}

TEST_F(VertexMaterialTest, ShortRecordsAndLongNames)
{
    // A record of 20 bytes fails the load; nothing of it is taken.
    VertexMaterialDef shortRecord;
    shortRecord.InfoBytes = 20;
    // Differs from the constructor's 1.0 on purpose: if any of the cut record were taken, red
    // would show up as 0 below.
    shortRecord.Diffuse[0] = 0;
    int32_t result = -1;
    VertexMaterialClass* material = Load(shortRecord, &result);
    EXPECT_EQ(result, VertexMaterialClass::LOAD_ERROR);
    Expect_Colour(material->Get_Diffuse(), 1.0f, 1.0f, 1.0f);
    material->Release_Ref();

    // A name of 300 bytes is cut to 255.
    VertexMaterialDef longName;
    longName.Name = std::string(300, 'n');
    material = Load(longName, &result);
    // An overlong name is shortened without failing the load, unlike the short record above.
    EXPECT_EQ(result, VertexMaterialClass::LOAD_OK);
    EXPECT_EQ(std::string(material->Get_Name()), std::string(255, 'n'));
    material->Release_Ref();
}

TEST_F(VertexMaterialTest, LegacyRecordMultipliesColours)
{
    // Six colours of three bytes lie at offsets 4, 8, 12, 16, 20 and 24, the fourth byte of each
    // staying 0, followed by two floats at 28 and 32. The floats go in with memcpy because a byte
    // array promises no float alignment.
    uint8_t record[VertexMaterialClass::LEGACY_RECORD_SIZE] = {};
    const uint8_t colours[][3] = {{255, 51, 0}, {255, 255, 255}, {102, 0, 0}, {0, 0, 255}, {51, 255, 255}, {0, 255, 0}};
    for (int i = 0; i < 6; ++i)
        std::memcpy(record + 4 + 4 * i, colours[i], 3);
    const float power = 4.0f;
    const float opacity = 0.25f;
    std::memcpy(record + 28, &power, 4);
    std::memcpy(record + 32, &opacity, 4);
    VertexMaterialClass material;
    material.Init_From_Legacy_Material(record);
    // Diffuse is colour 0 times colour 4: (1, 0.2, 0) * (0.2, 1, 1) = (0.2, 0.2, 0). Specular is
    // made the same way from colours 1 and 5, (1, 1, 1) * (0, 1, 0). Emissive and ambient are
    // colours 2 and 3 as they stand.
    Expect_Colour(material.Get_Diffuse(), 0.2f, 0.2f, 0.0f);
    Expect_Colour(material.Get_Specular(), 0.0f, 1.0f, 0.0f);
    Expect_Colour(material.Get_Emissive(), 0.4f, 0.0f, 0.0f);
    Expect_Colour(material.Get_Ambient(), 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(material.Get_Shininess(), 4.0f);
    EXPECT_FLOAT_EQ(material.Get_Opacity(), 0.25f);
}

TEST_F(VertexMaterialTest, ApplySendsLightingSourcesAndStages)
{
    VertexMaterialDef definition;
    // Kind 6 in byte 2 puts a mapper on stage 0 and leaves stage 1 bare, so one Apply shows both
    // paths.
    definition.Attributes = 0x00060000;
    VertexMaterialClass* material = Load(definition);
    material->Set_Lighting(true);
    material->Set_Diffuse_Color_Source(2);
    material->Set_UV_Source(1, 3);
    material->Apply();
    EXPECT_EQ(RenderDevice::Get_Render_State(137), 1u);
    EXPECT_EQ(RenderDevice::Get_Render_State(145), 2u);
    // Comparing the whole list also proves that the value was sent once. Stage 1 has no mapper, so
    // its transform flags go out as 0, against 2 for stage 0 below.
    EXPECT_EQ(Stage_States_Sent(1, TSS_TEXCOORDINDEX), std::vector<uint32_t>{3});
    EXPECT_EQ(Stage_States_Sent(1, TSS_TEXTURETRANSFORMFLAGS), std::vector<uint32_t>{0});
    // The stage-0 scale mapper sends its transform and counted coordinates.
    ASSERT_FALSE(backend.transformsSent.empty());
    EXPECT_EQ(backend.transformsSent.back().first, 16u);
    EXPECT_EQ(Stage_States_Sent(0, TSS_TEXTURETRANSFORMFLAGS), std::vector<uint32_t>{2});

    // The lighting override sends 0 even for a lit material.
    YY3D::Set_Lighting_Override(1);
    material->Apply();
    EXPECT_EQ(RenderDevice::Get_Render_State(137), 0u);
    // Put back at once so that the rest of the test runs without the override.
    YY3D::Set_Lighting_Override(0);
    material->Release_Ref();

    // Applying no material returns the device to the defaults of a new one: diffuse source 0 and
    // stage 1 reading coordinates 1. The 3 sent earlier is still in the recorded list, hence
    // back().
    VertexMaterialClass::Apply_Null();
    EXPECT_EQ(RenderDevice::Get_Render_State(145), 0u);
    EXPECT_EQ(Stage_States_Sent(1, TSS_TEXCOORDINDEX).back(), 1u);
}

TEST_F(VertexMaterialTest, ShaderRecordBytesNineAndTenComeBackInThirteenAndFourteen)
{
    // Bytes 9 and 10 get the distinct values 5 and 3, so a swap on the way through the word would
    // show.
    uint8_t record[Y3DShaderUtil::RECORD_SIZE] = {};
    record[0] = 2;
    record[1] = 1;
    record[3] = 5;
    record[5] = 3;
    record[6] = 1;
    record[7] = 2;
    record[8] = 1;
    record[9] = 5;
    record[10] = 3;
    record[12] = 1;
    // The default word has bit 19 set; bits 17 and 27-31 are set here to show they stay.
    uint32_t word = 0x8441B | (1u << 17) | 0xF8000000u;
    // The word is changed in place: the conversion writes the bits the record covers and must keep
    // the others. Bits 8 and 9 have to end up clear and bit 4 set.
    Y3DShaderUtil::Convert_Shader_Record(record, word);
    EXPECT_EQ(word & ((1u << 17) | (1u << 19) | 0xF8000000u), (1u << 17) | (1u << 19) | 0xF8000000u);
    EXPECT_EQ(word & 0x300u, 0u);
    EXPECT_NE(word & 0x10u, 0u);
    uint8_t back[Y3DShaderUtil::RECORD_SIZE] = {};
    Y3DShaderUtil::Convert_Shader_Word(word, back);
    // Bytes 0 to 8 and 12 return to their places, while 9 and 10 read 0 and their values 5 and 3
    // appear in 13 and 14. A record is therefore not restored byte for byte by a round trip.
    const uint8_t expected[Y3DShaderUtil::RECORD_SIZE] = {2, 1, 0, 5, 0, 3, 1, 2, 1, 0, 0, 0, 1, 5, 3, 0};
    EXPECT_EQ(std::memcmp(back, expected, sizeof back), 0);
}

TEST_F(VertexMaterialTest, PresetsLiveBetweenTheDeviceEntries)
{
    // The hooks are called by hand on a local structure, which lets the test look at the presets
    // before, between and after the entries.
    DeviceLayerHooks hooks;
    VertexMaterialClass::Install_Hooks(hooks);
    ASSERT_NE(hooks.createPresetMaterials, nullptr);
    EXPECT_EQ(VertexMaterialClass::Get_Preset(0), nullptr);
    hooks.createDefaultMaterial();
    hooks.createPresetMaterials();
    // Get_Preset adds a reference for its caller, so both pointers must be released at the end.
    VertexMaterialClass* presets[2] = {VertexMaterialClass::Get_Preset(0), VertexMaterialClass::Get_Preset(1)};
    ASSERT_NE(presets[0], nullptr);
    ASSERT_NE(presets[1], nullptr);
    EXPECT_EQ(presets[0]->Get_Diffuse_Color_Source(), 1u);
    EXPECT_EQ(presets[1]->Get_Diffuse_Color_Source(), 0u);
    EXPECT_FALSE(presets[0]->Get_Lighting() || presets[1]->Get_Lighting());
    EXPECT_EQ(presets[0]->Num_Refs(), 2) << "the caller's reference and the table's";
    // The table holds two presets; an index past them gives null.
    EXPECT_EQ(VertexMaterialClass::Get_Preset(2), nullptr);
    hooks.releasePresetMaterials();
    hooks.releaseDefaultMaterial();
    EXPECT_EQ(VertexMaterialClass::Get_Preset(0), nullptr);
    EXPECT_EQ(VertexMaterialClass::Get_Preset(1), nullptr);
    // Releasing the presets empties the table and drops its reference, but a caller's reference
    // keeps the material alive.
    EXPECT_EQ(presets[0]->Num_Refs(), 1);
    for (VertexMaterialClass* preset : presets)
        preset->Release_Ref();
}

} // namespace
