// Lights: defaults and bounds, their chunk form, loading through the light factory and the
// handling of short or unknown records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/RenderObjHolder.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

// Saving through the factory puts an identity chunk in front of the light's own chunks, which
// Factory_Load needs and ATTRIBUTES_OFFSET counts. A failed save is reported with EXPECT_TRUE,
// since the fatal ASSERT macros cannot be used in a function that returns a value.
std::string Factory_Bytes(LightClass& light)
{
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    EXPECT_TRUE(Light_Factory().Save(writer, &light));
    return file.Data();
}

// A light loaded by the factory from the bytes (one reference, the caller's), or null.
LightClass* Factory_Load(const std::string& bytes)
{
    Tests::MemoryFileClass file(bytes);
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    // The cast passes a null result through unchanged, so callers can test for a failed load.
    return static_cast<LightClass*>(Light_Factory().Load(reader));
}

// Offset of the light info's attributes in a factory save: identity chunk (16), object chunk,
// light data, light and light info headers (8 each).
constexpr size_t ATTRIBUTES_OFFSET = 16 + 4 * 8;

} // namespace

// Covers what a new light starts with, then what Clone and assignment carry over. The bounds are
// checked before far attenuation is switched on, so the order of the steps matters.
TEST(LightTest, DefaultsForcedShownAndBounds)
{
    LightClass* directional = new LightClass(LightClass::DIRECTIONAL);
    LightClass* point = new LightClass(LightClass::POINT);
    EXPECT_TRUE(directional->Is_Forced_Shown());
    EXPECT_FALSE(point->Is_Forced_Shown());
    EXPECT_EQ(point->Get_Class_Id(), 14);
    // The default cosine is the rounded 0.707 itself. A cosine computed from pi/4, 0.70710678,
    // would be too far off for this comparison.
    EXPECT_FLOAT_EQ(point->Get_Spot_Angle_Cos(), 0.707f);
    EXPECT_FALSE(point->Get_Far_Attenuation());

    // The bound follows the far end even with far attenuation off.
    point->Set_Far_Attenuation_Range(5.0f, 80.0f);
    SphereClass sphere;
    AxisBoxClass box;
    point->Get_Local_Sphere(sphere);
    point->Get_Local_Box(box);
    EXPECT_EQ(sphere.Radius, 80.0f);
    EXPECT_TRUE(sphere.Center == Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(box.Extent == Vector3(80.0f, 80.0f, 80.0f));

    // A clone keeps the light values and the type's render-object defaults; assignment copies the
    // light values.
    point->Set_Intensity(0.25f);
    point->Set_Far_Attenuation(true);
    // The fourth component of each row is the translation, so this puts the light at x = 7. The
    // clone must report x = 0, which shows that the placement is not copied.
    point->Set_Transform(Matrix3D(Vector4(1, 0, 0, 7), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0)));
    auto* clone = static_cast<LightClass*>(point->Clone());
    EXPECT_EQ(clone->Get_Intensity(), 0.25f);
    EXPECT_TRUE(clone->Get_Far_Attenuation());
    EXPECT_EQ(clone->Get_Position().X, 0.0f);
    *directional = *point;
    // The assignment runs from a point light to a directional one, so the values must copy across
    // types.
    EXPECT_EQ(directional->Get_Intensity(), 0.25f);
    float start = 0.0f, end = 0.0f;
    directional->Get_Far_Attenuation_Range(start, end);
    EXPECT_EQ(end, 80.0f);
    clone->Release_Ref();
    point->Release_Ref();
    directional->Release_Ref();
}

// Patches the type byte of a saved spot light and loads the result. Codes 2 and 3 select
// directional and spot, while 0, 1 and 4 all give a point light, so a code outside the known ones
// still loads.
TEST(LightTest, TypeCodesOfTheLightInfo)
{
    struct Case {
        uint8_t code;
        uint32_t type;
    } const cases[] = {{0, LightClass::POINT},
                       {4, LightClass::POINT},
                       {1, LightClass::POINT},
                       {2, LightClass::DIRECTIONAL},
                       {3, LightClass::SPOT}};
    for (const Case& test : cases) {
        LightClass* saved = new LightClass(LightClass::SPOT);
        std::string bytes = Factory_Bytes(*saved);
        // Proves that the offset really hits the type byte, which is 3 for a spot, before it is
        // overwritten. If the chunk layout changes, the test stops here instead of patching some
        // other byte.
        ASSERT_EQ(uint8_t(bytes[ATTRIBUTES_OFFSET]), 3u);
        bytes[ATTRIBUTES_OFFSET] = char(test.code);
        LightClass* loaded = Factory_Load(bytes);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Get_Type(), test.type) << int(test.code);
        // Only the constructor forces a directional light shown.
        EXPECT_FALSE(loaded->Is_Forced_Shown()) << int(test.code);
        loaded->Release_Ref();
        saved->Release_Ref();
    }
}

TEST(LightTest, PointLightChunksHoldOnlyTheLightInfoAndTransform)
{
    LightClass* light = new LightClass(LightClass::POINT);
    light->Set_Diffuse(Vector3(0.5f, 1.0f, 0.0f));
    light->Set_Cast_Shadows(true);
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    // The light writes itself without the factory, so there is no identity chunk and the stream
    // starts with the light data chunk.
    ASSERT_TRUE(light->Save(writer));
    light->Release_Ref();

    Tests::MemoryFileClass input(file.Data());
    input.Open(FileClass::READ);
    ChunkReaderClass reader(&input);
    // Successive Next_Chunk calls without a Leave_Chunk step inwards: light data, then light, then
    // light info. Each level must be left again before its next sibling can be read.
    ASSERT_TRUE(reader.Next_Chunk());
    EXPECT_EQ(reader.Chunk_Id(), LightClass::CHUNK_LIGHT_DATA);
    ASSERT_TRUE(reader.Next_Chunk());
    EXPECT_EQ(reader.Chunk_Id(), LightClass::CHUNK_LIGHT);
    ASSERT_TRUE(reader.Next_Chunk());
    EXPECT_EQ(reader.Chunk_Id(), LightClass::CHUNK_LIGHT_INFO);
    EXPECT_EQ(reader.Chunk_Size(), 24u);
    uint8_t info[24];
    ASSERT_EQ(reader.Read_Bytes(info, 24), 24);
    EXPECT_EQ(info[0], 1u);
    EXPECT_EQ(info[1], 1u); // cast shadows
    // Bytes 12 to 14 hold the diffuse colour. 0.5 x 255 = 127.5 is truncated to 127, not rounded
    // to 128.
    EXPECT_EQ(info[12], 127u);
    EXPECT_EQ(info[13], 255u);
    EXPECT_EQ(info[14], 0u);
    reader.Leave_Chunk();
    EXPECT_FALSE(reader.Next_Chunk()); // no spot info, no far attenuation
    // Now back at the light data level, where the light chunk must have no sibling. The
    // Leave_Chunk after that returns to the top level, where the transform follows.
    reader.Leave_Chunk();
    EXPECT_FALSE(reader.Next_Chunk());
    reader.Leave_Chunk();
    ASSERT_TRUE(reader.Next_Chunk());
    EXPECT_EQ(reader.Chunk_Id(), LightClass::CHUNK_TRANSFORM);
    ASSERT_TRUE(reader.Next_Micro_Chunk());
    EXPECT_EQ(reader.Micro_Chunk_Id(), 0u);
    // 48 bytes are twelve floats, the three rows of four of the transform.
    EXPECT_EQ(reader.Micro_Chunk_Size(), 48u);
    reader.Leave_Micro_Chunk();
    EXPECT_FALSE(reader.Next_Micro_Chunk());
}

TEST(LightTest, SaveLoadRestoresEveryFieldAndRedirectsReferences)
{
    LightClass* light = new LightClass(LightClass::SPOT);
    light->Set_Intensity(0.75f);
    light->Set_Ambient(Vector3(0.2f, 0.4f, 0.6f));
    light->Set_Diffuse(Vector3(1.0f, 0.5f, 0.0f));
    light->Set_Specular(Vector3(0.0f, 1.0f, 1.0f));
    light->Set_Far_Attenuation(true);
    light->Set_Far_Attenuation_Range(12.0f, 34.0f);
    light->Set_Spot_Angle(1.0471976f);
    light->Set_Spot_Exponent(3.0f);
    light->Set_Spot_Direction(Vector3(0.0f, -1.0f, 0.0f));
    light->Set_Cast_Shadows(true);
    // A quarter turn about z plus a move to (4, 5, 6), so both the rotation and the translation
    // have to survive the round trip.
    const Matrix3D placed(Vector4(0, -1, 0, 4), Vector4(1, 0, 0, 5), Vector4(0, 0, 1, 6));
    light->Set_Transform(placed);
    Tests::RenderObjHolderClass holder;
    holder.target = light;

    SaveLoadSystemClass system;
    // Both factories are registered because the stream holds objects of two classes, and the
    // system needs the matching factory to recreate each.
    system.Register_Factory(Light_Factory());
    system.Register_Factory(Tests::holderFactory);
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    ASSERT_TRUE(system.Save_Object(writer, *light));
    // The holder is saved after the light it points to, and the casts on loaded[0] and loaded[1]
    // below rely on this order.
    ASSERT_TRUE(system.Save_Object(writer, holder));
    Tests::MemoryFileClass input(file.Data());
    input.Open(FileClass::READ);
    ChunkReaderClass reader(&input);
    std::vector<PersistClass*> loaded;
    ASSERT_TRUE(system.Load_Objects(reader, loaded));
    ASSERT_EQ(loaded.size(), 2u);
    auto* copy = static_cast<LightClass*>(loaded[0]);
    auto* loadedHolder = static_cast<Tests::RenderObjHolderClass*>(loaded[1]);
    // The pointer must lead to the new light. The original is still alive here, so the two
    // addresses cannot be the same by chance.
    EXPECT_EQ(loadedHolder->target, copy);

    EXPECT_EQ(copy->Get_Type(), LightClass::SPOT);
    EXPECT_EQ(copy->Get_Intensity(), 0.75f);
    // Colours keep byte precision (channel x 255, truncated).
    EXPECT_NEAR(copy->Get_Ambient().Y, 0.4f, 1.0f / 255.0f);
    // Exact comparison works because the expected value goes through the same byte step: 0.5
    // becomes 127, then 127/255. The ambient 0.4 lands next to 102, where float rounding may
    // decide the byte, so that check allows one step.
    EXPECT_TRUE(copy->Get_Diffuse() == Vector3(1.0f, 127.0f / 255.0f, 0.0f));
    EXPECT_TRUE(copy->Get_Specular() == Vector3(0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(copy->Get_Far_Attenuation());
    float start = 0.0f, end = 0.0f;
    copy->Get_Far_Attenuation_Range(start, end);
    EXPECT_EQ(start, 12.0f);
    EXPECT_EQ(end, 34.0f);
    EXPECT_EQ(copy->Get_Spot_Angle(), 1.0471976f);
    // The angle is pi/3, whose cosine is 0.5, so the cosine must follow the loaded angle and not
    // keep its default of 0.707.
    EXPECT_NEAR(copy->Get_Spot_Angle_Cos(), 0.5f, 1e-4f);
    EXPECT_EQ(copy->Get_Spot_Exponent(), 3.0f);
    EXPECT_TRUE(copy->Get_Spot_Direction() == Vector3(0.0f, -1.0f, 0.0f));
    EXPECT_TRUE(copy->Get_Cast_Shadows());
    EXPECT_TRUE(copy->Get_Transform() == placed);
    EXPECT_EQ(&copy->Get_Factory(), &Light_Factory());
    copy->Release_Ref();
    // The holder is deleted directly, while the lights are given up through their reference
    // counts.
    delete loadedHolder;
    light->Release_Ref();
}

TEST(LightTest, ShortOrForeignRecordsLeaveTheDefaults)
{
    // A light info of 12 bytes, a 4-byte far attenuation and a 40-byte transform micro chunk.
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    // 12 bytes are half of a full light info. The first byte is the code for a spot on a
    // little-endian machine, so reading the short record anyway would change the type and fail the
    // test.
    const uint32_t shortInfo[3] = {3, 0, 0};
    const float farStart = 1.0f;
    // Ten zero floats, two short of a full matrix. Copying them would wipe most of the default
    // transform.
    const float transform[10] = {};
    writer.Start_Chunk(LightClass::CHUNK_LIGHT_DATA);
    writer.Start_Chunk(LightClass::CHUNK_LIGHT);
    writer.Start_Chunk(LightClass::CHUNK_LIGHT_INFO);
    writer.Write_Bytes(shortInfo, sizeof(shortInfo));
    writer.Finish_Chunk();
    writer.Start_Chunk(LightClass::CHUNK_FAR_ATTENUATION);
    writer.Write_Bytes(&farStart, sizeof(farStart));
    writer.Finish_Chunk();
    // The two bare Finish_Chunk calls close the light chunk and then the light data chunk, so the
    // transform is written as a sibling at the top level.
    writer.Finish_Chunk();
    writer.Finish_Chunk();
    writer.Start_Chunk(LightClass::CHUNK_TRANSFORM);
    writer.Start_Micro_Chunk(0);
    writer.Write_Bytes(transform, sizeof(transform));
    writer.Finish_Micro_Chunk();
    writer.Finish_Chunk();

    LightClass* light = new LightClass(LightClass::POINT);
    Tests::MemoryFileClass input(file.Data());
    input.Open(FileClass::READ);
    ChunkReaderClass reader(&input);
    // Load must report success: records of the wrong size are passed over and do not count as
    // errors.
    EXPECT_TRUE(light->Load(reader));
    EXPECT_EQ(light->Get_Type(), LightClass::POINT);
    EXPECT_EQ(light->Get_Intensity(), 1.0f);
    EXPECT_TRUE(light->Get_Diffuse() == Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(light->Get_Far_Attenuation());
    EXPECT_TRUE(light->Get_Transform() == Matrix3D());
    light->Release_Ref();
}
