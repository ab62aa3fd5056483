/*
 * Checks the parts of the GPU layer that do not depend on one back end: reference holding, object
 * ownership and the list of back ends. A counting buffer stands in for a real GPU object and
 * reports its release through a counter owned by the test. The registry is tested twice, first as
 * a local object with made-up descriptors, then through the global functions that list the
 * program's own back ends.
 */
#include <gtest/gtest.h>

#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/Gpu/GpuObjects.h"
#include "Renderer/Gpu/GpuRef.h"

namespace {

// A GPU object that counts how often the thing it wraps was released.
class CountingBuffer final : public GpuBuffer {
public:
    // The counter has to outlive the object, which writes to it on its last release.
    CountingBuffer(GpuBackEndTag tag, uint32_t generation, int* releasedNative)
        : GpuBuffer(tag, generation), releasedNative(releasedNative)
    {}
    uint32_t AddRef() override { return ++count; }
    uint32_t Release() override
    {
        // Copied to a local, because the member is gone after delete this.
        uint32_t left = --count;
        if (left == 0) {
            ++*releasedNative;
            delete this;
        }
        return left;
    }
    void* Get_Native() override { return this; }
    void GetDesc(void*) override {}

private:
    // Starts at 1, the creator's own reference, which Put and Adopt take over without adding one.
    uint32_t count = 1;
    int* releasedNative;
};

TEST(GpuRef, ReleasesTheWrappedObjectExactlyOnceAcrossCopiesAndMoves)
{
    int released = 0;
    {
        GpuRef<GpuBuffer> first;
        *first.Put() = new CountingBuffer(GpuBackEndTag::Vulkan, 1, &released);
        GpuRef<GpuBuffer> copy = first;
        GpuRef<GpuBuffer> moved = std::move(first);
        EXPECT_FALSE(first);
        // Both sides already hold the same object; the assignment must leave the count at 2 and
        // not release it on the way.
        copy = moved;
        GpuRef<GpuResource> base = moved;
        moved.Reset();
        EXPECT_EQ(released, 0);
        // Share adds a reference, where Adopt would take over one that copy still owns. After
        // copy.Reset two holders remain, base and shared, and the end of the scope brings the
        // count to 0.
        GpuRef<GpuBuffer> shared = GpuRef<GpuBuffer>::Share(copy.Get());
        copy.Reset();
        EXPECT_EQ(released, 0);
        EXPECT_TRUE(base && shared);
    }
    EXPECT_EQ(released, 1);
}

TEST(GpuObject, OnlyObjectsOfTheSameBackEndAndDeviceGenerationAreOwn)
{
    // An object is own when both back-end tag and device generation match. Each of the other two
    // buffers differs in just one of them, so neither check can stand in for the other.
    int released = 0;
    uint32_t generation = Next_Gpu_Device_Generation();
    uint32_t later = Next_Gpu_Device_Generation();
    ASSERT_NE(generation, later);
    auto own = GpuRef<GpuBuffer>::Adopt(new CountingBuffer(GpuBackEndTag::Vulkan, generation, &released));
    auto foreign = GpuRef<GpuBuffer>::Adopt(new CountingBuffer(GpuBackEndTag::D3D11, generation, &released));
    auto stale = GpuRef<GpuBuffer>::Adopt(new CountingBuffer(GpuBackEndTag::Vulkan, later, &released));

    EXPECT_TRUE(Is_Own_Gpu_Object(own.Get(), GpuBackEndTag::Vulkan, generation));
    EXPECT_TRUE(Is_Own_Gpu_Object(nullptr, GpuBackEndTag::Vulkan, generation)); // null unbinds
    EXPECT_FALSE(Is_Own_Gpu_Object(foreign.Get(), GpuBackEndTag::Vulkan, generation));
    EXPECT_FALSE(Is_Own_Gpu_Object(stale.Get(), GpuBackEndTag::Vulkan, generation));
}

// The function pointers stay null, which is enough for tests that read only name and priority.
GpuBackendDesc Desc(const char* name, int32_t priority)
{
    return GpuBackendDesc{name, name, "", priority, nullptr, nullptr, nullptr};
}

TEST(GpuBackEndRegistry, SortsByPriorityKeepsEqualOrderAndIgnoresAFifth)
{
    // The fifth has the lowest priority value and would sort to the front, so its absence shows
    // that a full registry refuses it instead of pushing another out.
    GpuBackendDesc late = Desc("late", 20), first = Desc("first", 5), second = Desc("second", 5),
                   early = Desc("early", 0), fifth = Desc("fifth", -1);
    GpuBackEndRegistryClass registry;
    // The registry keeps the pointers themselves, as the address comparisons below show, so the
    // descriptors must outlive it.
    for (const GpuBackendDesc* desc : {&late, &first, &second, &early, &fifth})
        registry.Register(desc);

    ASSERT_EQ(registry.Count(), 4u);
    EXPECT_EQ(registry.Get(0), &early);
    EXPECT_EQ(registry.Get(1), &first);
    EXPECT_EQ(registry.Get(2), &second);
    EXPECT_EQ(registry.Get(3), &late);
    EXPECT_EQ(registry.Get(4), nullptr);
    EXPECT_EQ(registry.Find("fifth"), nullptr);
    EXPECT_EQ(registry.Find("SECOND"), &second);
    EXPECT_EQ(registry.Find(nullptr), nullptr);
}

TEST(GpuBackEndRegistry, FillsItselfWithDirect3DFirstAndVulkanFoundIgnoringCase)
{
    // Nothing is registered here: the global list has to be filled by the time of its first use.
    ASSERT_EQ(Get_Back_End_Count(), 2u);
    EXPECT_STREQ(Get_Back_End(0)->name, "d3d11");
    EXPECT_STREQ(Get_Back_End(1)->name, "vulkan");
    const GpuBackendDesc* vulkan = Find_Back_End("VULKAN");
    ASSERT_NE(vulkan, nullptr);
    EXPECT_STREQ(vulkan->name, "vulkan");
    EXPECT_EQ(vulkan->priority, 10);
    EXPECT_EQ(Find_Back_End("opengl"), nullptr);

    // This platform has no Direct3D 11 adapter: the probe answers false with the reason; the output is
    // one object for the process.
    const GpuBackendDesc* d3d11 = Find_Back_End("d3d11");
    // The starting text proves that the probe replaces the buffer's content with its reason.
    char text[512] = "untouched";
    EXPECT_FALSE(d3d11->probe(text, sizeof(text)));
    EXPECT_STREQ(text, "no Direct3D 11 adapter on this system");
    ASSERT_NE(d3d11->getOutput, nullptr);
    EXPECT_EQ(d3d11->getOutput(), d3d11->getOutput());
    EXPECT_FALSE(d3d11->probe(nullptr, 0)); // never writes through a null buffer
}

} // namespace
