// The particle key table copy, the texture filter settings, snap points and the reset of a
// hierarchical model's description.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Renderer/YY3D2/Common/renderdevice/RenderAssetHelpers.h"
#include "Renderer/YY3D2/Common/renderdevice/SnapPoints.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

// Checks who owns memory, and how much data is accepted, when render assets are copied, loaded and
// reset. Key tables are copied with Copy_Particle_Key_Table and released with
// Free_Particle_Key_Table. Snap points go through a chunk that Snap_Point_File builds in memory
// and Load_Snap_Points reads back. Reference counts show whether a shared object was let go
// exactly once.
struct Vector3 {
    float x, y, z;
};

TEST(RenderAssetHelpers, AnEmptyKeyTableCopiesStartAndSpreadWithoutArrays)
{
    const ParticleKeyTableStruct<Vector3> source = {{1, 2, 3}, {0.5f, 0.25f, 0.125f}, 0, nullptr, nullptr};
    ParticleKeyTableStruct<Vector3> copy = {};
    // No allocation lies at this address, so an attempt to free the old pointer would fail at
    // once. The copy must simply overwrite it.
    copy.KeyTimes = reinterpret_cast<float*>(uintptr_t(0x10)); // a holder's stale pointer is not freed
    Copy_Particle_Key_Table(copy, source);
    EXPECT_EQ(copy.Start.z, 3.0f);
    EXPECT_EQ(copy.Rand.y, 0.25f);
    EXPECT_EQ(copy.NumKeyFrames, 0u);
    EXPECT_EQ(copy.KeyTimes, nullptr);
    EXPECT_EQ(copy.Values, nullptr);
}

TEST(RenderAssetHelpers, ACopyOwnsItsArraysAndOutlivesItsSource)
{
    ParticleKeyTableStruct<float> source = {1.0f, 0.5f, 0, nullptr, nullptr};
    const float times[3] = {0.1f, 0.2f, 0.3f};
    const float values[3] = {4.0f, 5.0f, 6.0f};
    ParticleKeyTableStruct<float> staging = {1.0f, 0.5f, 3, const_cast<float*>(times), const_cast<float*>(values)};
    // The staging table points at arrays on the stack, which must not be freed. Copying it first
    // gives the source arrays that Free_Particle_Key_Table may release.
    Copy_Particle_Key_Table(source, staging);
    ParticleKeyTableStruct<float> copy = {};
    Copy_Particle_Key_Table(copy, source);
    EXPECT_NE(copy.KeyTimes, source.KeyTimes);
    // The source goes before the copy is read, so shared arrays would show up here.
    Free_Particle_Key_Table(source);
    ASSERT_EQ(copy.NumKeyFrames, 3u);
    EXPECT_EQ(copy.KeyTimes[2], 0.3f);
    EXPECT_EQ(copy.Values[0], 4.0f);
    Free_Particle_Key_Table(copy);
    EXPECT_EQ(copy.Values, nullptr);
}

TEST(RenderAssetHelpers, OnlyASingleMipLevelTurnsMipFilteringOff)
{
    // Zero levels count as having mips: both 0 and 2 give a mip filter of 3, and 1 alone gives 0.
    for (const auto& [levels, mipFilter] : {std::pair{1, 0}, std::pair{0, 3}, std::pair{2, 3}}) {
        const TextureFilterSettingsClass settings(levels);
        EXPECT_EQ(settings.MipFilter, mipFilter) << levels;
        EXPECT_EQ(settings.MinFilter, 3);
        EXPECT_EQ(settings.MagFilter, 3);
        EXPECT_EQ(settings.UAddressMode, 0);
        EXPECT_EQ(settings.VAddressMode, 0);
    }
}

} // namespace

namespace {

// A snap-point chunk holding `bytes` bytes of points 1, 2, 3, ...; `cut` bytes are then lost from
// the file's end.
std::string Snap_Point_File(int bytes, size_t cut = 0)
{
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    writer.Start_Chunk(SnapPointsClass::CHUNK_ID);
    for (int i = 0; i < bytes / 4; ++i) {
        const float value = float(i + 1);
        writer.Write_Bytes(&value, 4);
    }
    // Fills up to a size that is not a multiple of four: 30 bytes are seven floats and two zero
    // bytes.
    writer.Write_Bytes("\0\0\0", bytes % 4);
    writer.Finish_Chunk();
    // The cut comes after the chunk is finished, so its header still announces the full length and
    // the reader runs out of data early.
    return file.Data().substr(0, file.Data().size() - cut);
}

int32_t Load_Snap_Points(SnapPointsClass& points, const std::string& bytes)
{
    Tests::MemoryFileClass file(bytes);
    file.Open(FileClass::READ);
    // The reader has to be moved onto the chunk before Load can read from it.
    ChunkReaderClass reader(&file);
    EXPECT_TRUE(reader.Next_Chunk());
    return points.Load(reader);
}

TEST(RenderAssetHelpers, SnapPointsAreWholeTwelveByteRecords)
{
    SnapPointsClass* points = new SnapPointsClass;
    // Thirty bytes hold two records of twelve. The six left over are ignored without an error.
    EXPECT_EQ(Load_Snap_Points(*points, Snap_Point_File(30)), SnapPointsClass::LOAD_OK);
    ASSERT_EQ(points->Count(), 2);
    EXPECT_EQ((*points)[1].X, 4.0f);
    EXPECT_EQ((*points)[1].Z, 6.0f);
    SnapPointsClass* shortRead = new SnapPointsClass;
    // Of the 24 bytes announced 20 remain, so the second record is incomplete. The load fails but
    // keeps the first point.
    EXPECT_EQ(Load_Snap_Points(*shortRead, Snap_Point_File(24, 4)), SnapPointsClass::LOAD_ERROR);
    EXPECT_EQ(shortRead->Count(), 1);
    points->Release_Ref();
    shortRead->Release_Ref();
}

TEST(RenderAssetHelpers, ResettingAModelDescriptionFreesItsPartsOnceAndKeepsTheNames)
{
    auto* description = new HModelDescClass;
    EXPECT_EQ(description->Name[0], '\0');
    std::strcpy(description->Name, "TANK");
    description->SubObjectCount = 2;
    description->SubObjects =
        static_cast<HModelDescClass::SubObjectStruct*>(::operator new(2 * sizeof(HModelDescClass::SubObjectStruct)));
    SnapPointsClass* shared = new SnapPointsClass;
    shared->Add_Ref(); // another holder
    // The description takes over the creator's reference, so Reset should bring the count from 2
    // to 1.
    description->SnapPoints = shared;

    description->Reset();
    EXPECT_EQ(description->SubObjects, nullptr);
    EXPECT_EQ(description->SubObjectCount, 0);
    EXPECT_EQ(description->SnapPoints, nullptr);
    EXPECT_EQ(shared->Num_Refs(), 1);
    // A second reset finds the pointers already null and must not release the shared object again.
    description->Reset();
    EXPECT_EQ(shared->Num_Refs(), 1);
    EXPECT_STREQ(description->Name, "TANK");
    delete description;
    shared->Release_Ref();
}

} // namespace
