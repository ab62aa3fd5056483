// The ranged vertex-buffer lock over a recording render core: a device buffer locks the range's
// bytes, a sorting buffer answers its array at the range's first vertex; both keep a reference.
// A copy of the missing texture's first level that fails on the way answers null and keeps nothing.

#include "Tests/Renderer/YY3D2/Common/renderdevice/DeviceLayerFixture.h"

namespace {

using PlaceholderTest = DeviceLayerTest;

TEST_F(PlaceholderTest, RangedLocksCoverFirstTimesStrideForCountTimesStride)
{
    auto* device = new DeviceVertexBufferClass(DYNAMIC_FVF_TYPE, 100, 0);
    {
        VertexBufferLockClass lock(device, 10, 5);
        EXPECT_NE(lock.Get_Data(), nullptr);
        EXPECT_EQ(device->Num_Refs(), 2);
        ASSERT_EQ(backend.locks.size(), 1u);
        EXPECT_EQ(backend.locks[0].offset, 10u * 44);
        EXPECT_EQ(backend.locks[0].size, 5u * 44);
    }
    EXPECT_EQ(device->Num_Refs(), 1);
    device->Release_Ref();

    auto* sorting = new SortingVertexBufferClass(100);
    {
        VertexBufferLockClass lock(sorting, 7, 3);
        EXPECT_EQ(lock.Get_Data(), sorting->Get_Array() + 7 * 44);
        EXPECT_EQ(sorting->Num_Refs(), 2);
    }
    EXPECT_EQ(sorting->Num_Refs(), 1);
    EXPECT_EQ(backend.locks.size(), 1u);
    sorting->Release_Ref();
}

TEST_F(PlaceholderTest, AFailedMissingSurfaceCopyAnswersNullAndKeepsNothing)
{
    int device = 0;
    backend.device = reinterpret_cast<GpuDevice*>(&device);
    RenderDevice::Create_Missing_Texture();
    CoreTexture* missing = RenderDevice::Get_Missing_Texture();
    ASSERT_NE(missing, nullptr);
    RenderDevice::Release_Texture(missing);

    // First step: no image surface can be made.
    EXPECT_EQ(RenderDevice::Create_Missing_Surface(), nullptr);
    // Last step: the surface and the level are made, the copy between them fails (the recording core
    // describes neither); both are released and the failure is reported.
    backend.makeImageSurfaces = true;
    errorLines().clear();
    EXPECT_EQ(RenderDevice::Create_Missing_Surface(), nullptr);
    EXPECT_FALSE(errorLines().empty());
    EXPECT_GE(backend.surfaceReferences.size(), 2u) << "a surface and the level were made";
    for (const auto& [surface, references] : backend.surfaceReferences)
        EXPECT_EQ(references, 0) << surface;

    RenderDevice::Release_Missing_Texture();
    backend.device = nullptr;
}

} // namespace
