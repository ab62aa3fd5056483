// The Direct3D 11 back end over the recording fake runtime: device and swap-chain set-up and its
// clean-up, presentation, memory and adapter reports, the creating rules and wrappers, array
// conversion, the 11.1 paths, shader compilation and device destruction.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Renderer/Gpu/D3D11/D3D11GpuDevice.h"
#include "Renderer/Gpu/D3D11/D3D11Output.h"
#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/Gpu/GpuRef.h"
#include "Tests/Renderer/Gpu/D3D11/CountingAllocator.h"
#include "Tests/Support/FakeD3D11Runtime.h"

namespace {

using Strings = std::vector<std::string>;

// Only the address is used: it gives a non-null pointer for a window, and later for stale device,
// context and object pointers that a call has to overwrite.
int windowStandIn = 0;
Os::Window* const kWindow = reinterpret_cast<Os::Window*>(&windowStandIn);

// Each test gets its own fake runtime and an output that has no factory or device yet. A test sets
// the runtime's options, drives the output, and compares the runtime's record of platform calls.
// The destructor adds a leak check to every test of the fixture, so a wrapper or platform object
// left over fails the test even when its own checks pass.
class D3D11BackEnd : public ::testing::Test {
protected:
    // Locals of the test body, such as GpuRef holders, are gone by now, so the live count shows
    // what the output or the test failed to release.
    ~D3D11BackEnd() override
    {
        // Allocation failures are switched off first, so that a test which stopped early cannot
        // disturb the clean-up.
        CountingAllocator::Fail_Nothrow_After(-1);
        if (device != nullptr || context != nullptr)
            output->Destroy_Device(&device, &context);
        // Comes after Destroy_Device and before the count, because the factory lives until
        // Shutdown and would be counted as one live object.
        output->Shutdown();
        EXPECT_EQ(runtime.Live(), 0) << "objects of the runtime left behind";
    }

    // Creates the device; the record starts after it.
    void Start()
    {
        // An ASSERT in a helper leaves only the helper; the calling test goes on after a failure
        // here.
        ASSERT_TRUE(output->Create_Device(kWindow, 128, 96, &device, &context));
        ASSERT_NE(device, nullptr);
        ASSERT_NE(context, nullptr);
        // Dropping the set-up calls lets a test compare the whole record with an exact list.
        runtime.calls.clear();
    }
    // A fresh output over a runtime with the options set since.
    void Restart_Output()
    {
        // The device has to go while its output still exists. Destroy_Device also sets both
        // pointers to null, so the fixture does not destroy them a second time.
        if (device != nullptr || context != nullptr)
            output->Destroy_Device(&device, &context);
        output->Shutdown();
        output = std::make_unique<D3D11Output>();
    }
    // A null wrapper is looked up as a null pointer, so the gaps of an array get a name too.
    std::string Name(GpuObject* object) const
    {
        return runtime.Name(object != nullptr ? object->Get_Native() : nullptr);
    }

    // Declared before the output: members are destroyed in reverse order, so the runtime is still
    // there when the output's destructor runs.
    FakeD3D11::Runtime runtime;
    std::unique_ptr<D3D11Output> output = std::make_unique<D3D11Output>();
    GpuDevice* device = nullptr;
    GpuContext* context = nullptr;
};

TEST_F(D3D11BackEnd, CreateDeviceAsksForOneFeatureLevelAndAFlipDiscardChainOfTwoBuffers)
{
    for (bool tearing : {false, true}) {
        SCOPED_TRACE(tearing ? "tearing" : "no tearing");
        Restart_Output();
        runtime.options.tearing = tearing;
        runtime.calls.clear();
        ASSERT_TRUE(output->Create_Device(kWindow, 128, 96, &device, &context));
        // In order: default adapter, hardware driver, no software module, BGRA support (0x20), the
        // single feature level 11_0 (0xB000) and SDK version 7.
        EXPECT_EQ(runtime.Calls_Starting("D3D11CreateDevice"),
                  Strings{"D3D11CreateDevice(null,1,null,0x20,[0xB000],7)"});
        Strings chains = runtime.Calls_Starting("CreateSwapChainForHwnd");
        // Has to stop the test on failure, since chains[0] is read next.
        ASSERT_EQ(chains.size(), 1u);
        // Device, window, 128 × 96, B8G8R8A8, no stereo, one sample, render-target output, two buffers,
        // stretch, flip-discard, alpha unspecified, the tearing flag, no full-screen record, no output.
        std::string tail =
            std::string(",ptr,128,96,87,0,1,0,0x20,2,0,4,0,") + (tearing ? "0x800" : "0x0") + ",null,null)";
        // Only the end is compared; the arguments in front of it are the device and the window.
        EXPECT_EQ(chains[0].substr(chains[0].size() - tail.size()), tail);
        // 2 is DXGI's flag that stops Alt+Enter from switching to full screen.
        EXPECT_EQ(runtime.Calls_Starting("MakeWindowAssociation"), Strings{"MakeWindowAssociation(ptr,2)"});
        EXPECT_EQ(runtime.Calls_Starting("SetMaximumFrameLatency"), Strings{"SetMaximumFrameLatency(1)"});
        EXPECT_EQ(output->Supports_Tearing(), tearing);
    }
}

// Breaks Create_Device at one step after the other and checks that each failure undoes the steps
// before it, while the output itself stays usable for another try.
TEST_F(D3D11BackEnd, AFailedStepOfCreateDeviceLeavesOnlyTheFactory)
{
    struct Case {
        const char* name;
        std::function<void(FakeD3D11::Options&)> set;
        // Number of non-throwing allocations that succeed before the failure. Create_Device
        // allocates the device object first and the context object second, so 0 hits the device
        // and 1 hits the context; -1 leaves the allocator alone.
        long nothrowAllowed;
    };
    const Case cases[] = {
        {"device creation fails", [](FakeD3D11::Options& o) { o.createDeviceResult = DXGI_ERROR_UNSUPPORTED; }, -1},
        {"no IDXGIFactory2", [](FakeD3D11::Options& o) { o.factory2 = false; }, -1},
        {"swap chain fails", [](FakeD3D11::Options& o) { o.swapChainResult = E_INVALIDARG; }, -1},
        {"device object not allocated", [](FakeD3D11::Options&) {}, 0},
        {"context object not allocated", [](FakeD3D11::Options&) {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart_Output();
        // Back to the defaults, so that each case has just its own fault.
        runtime.options = {};
        c.set(runtime.options);
        // Stale values show that a failing call writes null itself. They must not survive: the
        // next Restart_Output would hand a non-null pointer to Destroy_Device.
        device = reinterpret_cast<GpuDevice*>(&windowStandIn);
        context = reinterpret_cast<GpuContext*>(&windowStandIn);
        CountingAllocator::Fail_Nothrow_After(c.nothrowAllowed);
        EXPECT_FALSE(output->Create_Device(kWindow, 128, 96, &device, &context));
        // Switched off before the checks, so that the failure reaches nothing but Create_Device.
        CountingAllocator::Fail_Nothrow_After(-1);
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(context, nullptr);
        EXPECT_EQ(runtime.Live(), 1); // the factory
        EXPECT_NE(output->Get_Native(), nullptr);
        // The swap chain is gone as well, including in the two cases where it had been created
        // before the allocation failed.
        EXPECT_EQ(output->Present(0), E_FAIL);
        EXPECT_EQ(output->Get_Back_Buffer(), nullptr);
    }
}

// The tearing flag is valid for DXGI only with interval 0, so interval 1 has to present with flags
// 0 even on a tearing swap chain.
TEST_F(D3D11BackEnd, PresentAllowsTearingOnlyAtIntervalZeroAndResizeKeepsCountAndFormat)
{
    EXPECT_EQ(output->Present(0), E_FAIL); // no swap chain yet
    EXPECT_EQ(output->Resize_Buffers(640, 480), E_FAIL);
    for (bool tearing : {false, true}) {
        SCOPED_TRACE(tearing ? "tearing" : "no tearing");
        Restart_Output();
        runtime.options.tearing = tearing;
        // A failure code as the result shows that Present hands the platform's answer on
        // unchanged.
        runtime.options.presentResult = DXGI_ERROR_DEVICE_REMOVED;
        Start();
        EXPECT_EQ(output->Present(0), DXGI_ERROR_DEVICE_REMOVED);
        EXPECT_EQ(output->Present(1), DXGI_ERROR_DEVICE_REMOVED);
        // For DXGI a count of 0 and format 0 keep the present ones. The flags are not kept that
        // way: 0x800 has to be repeated, because ResizeBuffers cannot add or remove the tearing
        // flag.
        EXPECT_EQ(output->Resize_Buffers(640, 480), S_OK);
        EXPECT_EQ(runtime.calls,
                  (Strings{tearing ? "Present(0,0x200)" : "Present(0,0x0)", "Present(1,0x0)",
                           tearing ? "ResizeBuffers(0,640,480,0,0x800)" : "ResizeBuffers(0,640,480,0,0x0)"}));
    }
}

TEST_F(D3D11BackEnd, DeviceLossCodesAndRemoval)
{
    // The two codes are DXGI's device removed and device reset. The next one, 0x887A0006, is
    // device hung and does not count as lost here.
    EXPECT_TRUE(output->Is_Device_Lost_Code(static_cast<HRESULT>(0x887A0005u)));
    EXPECT_TRUE(output->Is_Device_Lost_Code(static_cast<HRESULT>(0x887A0007u)));
    EXPECT_FALSE(output->Is_Device_Lost_Code(static_cast<HRESULT>(0x887A0006u)));
    EXPECT_FALSE(output->Is_Device_Lost_Code(E_FAIL));
    EXPECT_FALSE(output->Is_Device_Removed()); // no device
    Start();
    EXPECT_FALSE(output->Is_Device_Removed());
    // Changed after the device was made: the answer has to come from asking the device at each
    // call, not from a value kept at creation.
    runtime.options.deviceRemovedReason = DXGI_ERROR_DEVICE_REMOVED;
    EXPECT_TRUE(output->Is_Device_Removed());
}

TEST_F(D3D11BackEnd, DestroyDeviceClearsAndFlushesBeforeReleasing)
{
    Start();
    // Direct3D 11 may put off destroying objects that are still bound or queued. Clearing the
    // state and flushing lets the swap chain really go, which a new flip-model chain on the same
    // window depends on.
    output->Destroy_Device(&device, &context);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(context, nullptr);
    // The context object first, then the output's own immediate context.
    EXPECT_EQ(runtime.calls, (Strings{"ClearState()", "Flush()", "ClearState()", "Flush()"}));
    EXPECT_EQ(runtime.Live(), 1); // only the factory
    EXPECT_FALSE(output->Is_Device_Removed());
    // A new device starts from the beginning.
    Start();
}

// The answer is budget minus usage, held at 0. Without IDXGIAdapter3, or when its query fails, a
// fixed 256 MiB is reported; without an adapter or a factory the answer is 0.
TEST_F(D3D11BackEnd, AvailableVideoMemory)
{
    EXPECT_EQ(output->Get_Available_Video_Memory(), 0u); // no factory
    struct Case {
        const char* name;
        bool adapter3;
        HRESULT infoResult;
        uint64_t budget, usage;
        uint32_t adapters;
        uint64_t expected;
    };
    // With a budget of 1000 and a usage of 400 the result is 600. With a usage of 1400 the
    // unsigned difference would wrap to a huge number, so 0 is expected.
    const Case cases[] = {
        {"budget minus usage", true, S_OK, 1000, 400, 1, 600},
        {"usage above budget", true, S_OK, 1000, 1400, 1, 0},
        {"usage equal to budget", true, S_OK, 1000, 1000, 1, 0},
        {"no IDXGIAdapter3", false, S_OK, 1000, 400, 1, 256u << 20},
        {"memory query fails", true, E_FAIL, 1000, 400, 1, 256u << 20},
        {"no adapter", true, S_OK, 1000, 400, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runtime.options.adapter3 = c.adapter3;
        runtime.options.memoryInfoResult = c.infoResult;
        runtime.options.budget = c.budget;
        runtime.options.usage = c.usage;
        runtime.options.adapterCount = c.adapters;
        // Init runs again on the same output in each pass; the fixture's live count would show a
        // factory left over from an earlier pass.
        ASSERT_TRUE(output->Init());
        EXPECT_EQ(output->Get_Available_Video_Memory(), c.expected);
    }
}

TEST_F(D3D11BackEnd, AdapterCountAndDescriptions)
{
    GPU_ADAPTER_DESC desc;
    // The pattern makes sure the zeros compared below were written by the failing call. The
    // comparison covers the whole structure, so every byte has to be cleared.
    std::memset(&desc, 0xAB, sizeof(desc));
    const GPU_ADAPTER_DESC zero{};
    EXPECT_EQ(output->Get_Adapter_Count(), 0u); // no factory
    EXPECT_FALSE(output->Get_Adapter_Desc(0, &desc));
    EXPECT_EQ(std::memcmp(&desc, &zero, sizeof(desc)), 0);

    runtime.options.adapterCount = 2;
    // One two-byte character and one outside the basic plane: U+00C4 becomes C3 84, and the
    // surrogate pair of U+1D11E has to be joined into the four bytes F0 9D 84 9E instead of being
    // converted half by half.
    runtime.options.adapterName = u"Karte \u00C4 \U0001D11E";
    ASSERT_TRUE(output->Init());
    EXPECT_EQ(output->Get_Adapter_Count(), 2u);
    ASSERT_TRUE(output->Get_Adapter_Desc(1, &desc));
    EXPECT_STREQ(desc.Name, "Karte \xC3\x84 \xF0\x9D\x84\x9E");
    EXPECT_EQ(desc.VendorId, 0x1234u);
    EXPECT_EQ(desc.DeviceId, 0x5678u);
    EXPECT_EQ(desc.SubSysId, 0x9ABCu);
    EXPECT_EQ(desc.Revision, 3u);

    std::memset(&desc, 0xAB, sizeof(desc));
    EXPECT_FALSE(output->Get_Adapter_Desc(2, &desc)); // past the last adapter
    EXPECT_EQ(std::memcmp(&desc, &zero, sizeof(desc)), 0);

    // 128 two-byte characters: the name keeps the 63 whole ones that fit before the terminator.
    runtime.options.adapterName = std::u16string(128, u'\u00E9');
    ASSERT_TRUE(output->Get_Adapter_Desc(0, &desc));
    std::string expected;
    // 63 characters take 126 bytes. A 64th would need 128 bytes and leave no room for the
    // terminator; cutting it in half would leave invalid UTF-8.
    for (int i = 0; i < 63; ++i)
        expected += "\xC3\xA9";
    EXPECT_EQ(std::string(desc.Name), expected);
}

// One creating operation with or without an output; answers the object made.
using Creator = std::function<HRESULT(GpuDevice*, GpuResource*, bool, GpuObject**)>;

// Turns a typed creating call into a Creator, so that one loop can test them all. T is the wrapper
// type the call creates; it is given explicitly, while Call is deduced.
template <class T, class Call>
Creator Make_Creator(Call call)
{
    return [call](GpuDevice* device, GpuResource* resource, bool withOutput, GpuObject** made) {
        // A T** does not convert to GpuObject**, so the call writes to a typed local and the
        // pointer is converted afterwards. Without an output the local stays null, and so does the
        // object answered.
        T* object = nullptr;
        HRESULT result = call(device, resource, withOutput ? &object : nullptr);
        *made = object;
        return result;
    };
}

// Pairs a name for the failure trace with each creating operation of the device. The view creators
// use the resource passed in; the others ignore it.
std::vector<std::pair<const char*, Creator>> All_Creators()
{
    // Static, because the lambdas use these descriptions without capturing them and run after this
    // function has returned.
    static const GPU_BUFFER_DESC buffer = {64, 0, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    static const GPU_TEXTURE2D_DESC texture = {4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, 0, 0x28, 0, 0};
    static const uint8_t code[4] = {1, 2, 3, 4};
    static const GPU_INPUT_ELEMENT_DESC element = {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, 0, 0};
    static const GPU_BLEND_DESC blend{};
    static const GPU_DEPTH_STENCIL_DESC depth{};
    static const GPU_RASTERIZER_DESC raster{};
    static const GPU_SAMPLER_DESC sampler{};
    static const GPU_QUERY_DESC query = {0, 0};
    return {
        {"buffer", Make_Creator<GpuBuffer>(
                       [](GpuDevice* d, GpuResource*, GpuBuffer** o) { return d->CreateBuffer(&buffer, nullptr, o); })},
        {"texture", Make_Creator<GpuTexture2D>([](GpuDevice* d, GpuResource*, GpuTexture2D** o) {
             return d->CreateTexture2D(&texture, nullptr, o);
         })},
        {"shader resource view",
         Make_Creator<GpuShaderResourceView>([](GpuDevice* d, GpuResource* r, GpuShaderResourceView** o) {
             return d->CreateShaderResourceView(r, nullptr, o);
         })},
        {"render target view",
         Make_Creator<GpuRenderTargetView>([](GpuDevice* d, GpuResource* r, GpuRenderTargetView** o) {
             return d->CreateRenderTargetView(r, nullptr, o);
         })},
        {"depth stencil view",
         Make_Creator<GpuDepthStencilView>([](GpuDevice* d, GpuResource* r, GpuDepthStencilView** o) {
             return d->CreateDepthStencilView(r, nullptr, o);
         })},
        {"vertex shader", Make_Creator<GpuVertexShader>([](GpuDevice* d, GpuResource*, GpuVertexShader** o) {
             return d->CreateVertexShader(code, 4, nullptr, o);
         })},
        {"pixel shader", Make_Creator<GpuPixelShader>([](GpuDevice* d, GpuResource*, GpuPixelShader** o) {
             return d->CreatePixelShader(code, 4, nullptr, o);
         })},
        {"hull shader", Make_Creator<GpuHullShader>([](GpuDevice* d, GpuResource*, GpuHullShader** o) {
             return d->CreateHullShader(code, 4, nullptr, o);
         })},
        {"domain shader", Make_Creator<GpuDomainShader>([](GpuDevice* d, GpuResource*, GpuDomainShader** o) {
             return d->CreateDomainShader(code, 4, nullptr, o);
         })},
        {"input layout", Make_Creator<GpuInputLayout>([](GpuDevice* d, GpuResource*, GpuInputLayout** o) {
             return d->CreateInputLayout(&element, 1, code, 4, o);
         })},
        {"blend state", Make_Creator<GpuBlendState>([](GpuDevice* d, GpuResource*, GpuBlendState** o) {
             return d->CreateBlendState(&blend, o);
         })},
        {"depth stencil state",
         Make_Creator<GpuDepthStencilState>([](GpuDevice* d, GpuResource*, GpuDepthStencilState** o) {
             return d->CreateDepthStencilState(&depth, o);
         })},
        {"rasterizer state", Make_Creator<GpuRasterizerState>([](GpuDevice* d, GpuResource*, GpuRasterizerState** o) {
             return d->CreateRasterizerState(&raster, o);
         })},
        {"sampler state", Make_Creator<GpuSamplerState>([](GpuDevice* d, GpuResource*, GpuSamplerState** o) {
             return d->CreateSamplerState(&sampler, o);
         })},
        {"query",
         Make_Creator<GpuQuery>([](GpuDevice* d, GpuResource*, GpuQuery** o) { return d->CreateQuery(&query, o); })},
    };
}

// Runs every creator through the same sequence: no output, platform failure, success without an
// object, failed wrapper allocation, and a full life from creation to last release. A new creating
// method belongs in All_Creators to be held to these rules.
TEST_F(D3D11BackEnd, EveryCreatingOperationFollowsTheOutputRules)
{
    Start();
    const GPU_TEXTURE2D_DESC desc = {4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, 0, 0x28, 0, 0};
    GpuRef<GpuTexture2D> resource;
    ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, resource.Put()), S_OK);
    // Counted after the shared texture is made, so that a creator leaves the count unchanged when
    // it cleans up after itself.
    const int base = runtime.Live();
    for (const auto& [name, create] : All_Creators()) {
        SCOPED_TRACE(name);
        // Stale at first, so that the null checks below prove that the output is written.
        GpuObject* made = reinterpret_cast<GpuObject*>(&windowStandIn);
        runtime.options = {};

        // Without an output only the description is checked: the platform's result, nothing made.
        runtime.calls.clear();
        // S_FALSE is Direct3D 11's answer to a valid description with no output pointer. It has to
        // reach the caller as it is, not be turned into S_OK or a failure.
        EXPECT_EQ(create(device, resource.Get(), false, &made), S_FALSE);
        ASSERT_EQ(runtime.calls.size(), 1u);
        // The six characters of \",null)\" close the recorded call: the platform itself was given
        // a null output, so it could not create an object.
        EXPECT_EQ(runtime.calls[0].substr(runtime.calls[0].size() - 6), ",null)") << "a target was passed";
        EXPECT_EQ(runtime.Live(), base);

        // The platform's failure comes back with a null output.
        runtime.options.createResult = E_INVALIDARG;
        EXPECT_EQ(create(device, resource.Get(), true, &made), E_INVALIDARG);
        EXPECT_EQ(made, nullptr);

        // A success without an object is a failure.
        runtime.options.createResult = S_OK;
        runtime.options.createProducesObject = false;
        EXPECT_EQ(create(device, resource.Get(), true, &made), E_FAIL);
        EXPECT_EQ(made, nullptr);

        // A wrapper that cannot be allocated: the platform object is released again.
        runtime.options.createProducesObject = true;
        // The first non-throwing allocation fails. By then the platform object exists, so this is
        // the case that could leak it; the live count below has to be back at its base.
        CountingAllocator::Fail_Nothrow_After(0);
        HRESULT result = create(device, resource.Get(), true, &made);
        CountingAllocator::Fail_Nothrow_After(-1);
        EXPECT_EQ(result, E_OUTOFMEMORY);
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(runtime.Live(), base);

        // Made: one reference for the caller; the last release releases the platform object once.
        ASSERT_EQ(create(device, resource.Get(), true, &made), S_OK);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Get_Back_End_Tag(), GpuBackEndTag::D3D11);
        // The number identifies the platform object after it is destroyed, when its wrapper can no
        // longer be asked.
        uint32_t number = runtime.Number_Of(made->Get_Native());
        ASSERT_NE(number, 0u);
        // The count goes 1, 2, 1, 0. The platform object must survive the step to 1 and be
        // destroyed exactly once at 0; the wrapper's references are not passed on to it one by
        // one.
        EXPECT_EQ(made->AddRef(), 2u);
        EXPECT_EQ(made->Release(), 1u);
        EXPECT_EQ(runtime.Destroyed(number), 0);
        EXPECT_EQ(made->Release(), 0u);
        EXPECT_EQ(runtime.Destroyed(number), 1);
        EXPECT_EQ(runtime.Live(), base);
    }
}

TEST_F(D3D11BackEnd, ShadersAreCreatedWithoutClassLinkageAndSetWithoutInstances)
{
    Start();
    const uint8_t code[4] = {};
    GpuRef<GpuPixelShader> shader;
    // A non-null class linkage is passed on purpose; the record must still show null in its place.
    ASSERT_EQ(device->CreatePixelShader(code, 4, reinterpret_cast<void*>(&windowStandIn), shader.Put()), S_OK);
    context->PSSetShader(shader.Get());
    context->PSSetShader(nullptr);
    Strings calls = runtime.calls;
    ASSERT_EQ(calls.size(), 3u);
    // Only the end is searched for, since the arguments before it are not the subject here.
    EXPECT_NE(calls[0].find(",4,null,ptr)"), std::string::npos) << calls[0];
    EXPECT_EQ(calls[1], "PSSetShader(" + Name(shader.Get()) + ",null,0)");
    EXPECT_EQ(calls[2], "PSSetShader(null,null,0)");
}

TEST_F(D3D11BackEnd, ObjectArraysPassAsNativePointersWithTheirGaps)
{
    Start();
    const GPU_BUFFER_DESC desc = {16, 0, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    GpuRef<GpuBuffer> buffers[3];
    for (auto& buffer : buffers)
        ASSERT_EQ(device->CreateBuffer(&desc, nullptr, buffer.Put()), S_OK);
    // First, middle and last slot are filled. The 13 gaps have to arrive as nulls in their places:
    // closing them up would bind buffer 7 to slot 1.
    GpuBuffer* array[16] = {};
    array[0] = buffers[0].Get();
    array[7] = buffers[1].Get();
    array[15] = buffers[2].Get();
    runtime.calls.clear();
    context->PSSetConstantBuffers(0, 16, array);
    context->VSSetConstantBuffers(2, 2, nullptr); // a null array unbinds
    context->OMSetRenderTargets(0, nullptr, nullptr);
    std::string expected = "PSSetConstantBuffers(0,16,[";
    for (int i = 0; i < 16; ++i)
        expected += std::string(i != 0 ? "," : "") + Name(array[i]);
    expected += "])";
    EXPECT_EQ(runtime.calls,
              (Strings{expected, "VSSetConstantBuffers(2,2,[null,null])", "OMSetRenderTargets(0,null,null)"}));

    // An object of an earlier device is never unwrapped.
    runtime.calls.clear();
    // The buffers outlive their device through their own references, which makes them objects of
    // an earlier device once Start has created the next one.
    output->Destroy_Device(&device, &context);
    GpuRef<GpuBuffer> old = buffers[0];
    Start();
    // Binding a foreign object acts like binding null, while the format (57 is R16_UINT) and the
    // offset still pass.
    context->IASetIndexBuffer(old.Get(), DXGI_FORMAT_R16_UINT, 0);
    EXPECT_EQ(runtime.calls, Strings{"IASetIndexBuffer(null,57,0)"});
    GpuShaderResourceView* view = nullptr;
    // Creating from a foreign object is refused before the platform is called, so the record still
    // holds just the one call from above.
    EXPECT_EQ(device->CreateShaderResourceView(old.Get(), nullptr, &view), E_INVALIDARG);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(runtime.calls.size(), 1u) << "the platform saw the object of the earlier device";

    // A second Create_Device without Destroy_Device releases what the output held of the first one (the
    // fixture's last check sees a leak).
    GpuDevice* secondDevice = nullptr;
    GpuContext* secondContext = nullptr;
    ASSERT_TRUE(output->Create_Device(kWindow, 64, 64, &secondDevice, &secondContext));
    // Deleted by hand, since the fixture knows nothing of this pair; the context goes first, as it
    // does in Destroy_Device.
    delete secondContext;
    delete secondDevice;
}

// Binding runs many times a frame, so the conversion of object arrays to native pointers must not
// touch the heap, even with all 16 slots in use.
TEST_F(D3D11BackEnd, ContextSlotsDoNotAllocate)
{
    Start();
    // Recording builds strings, and their allocations would be counted along with the context's
    // own.
    runtime.recording = false;
    GpuBuffer* buffers[16] = {};
    GpuShaderResourceView* views[16] = {};
    GpuSamplerState* samplers[16] = {};
    GpuRenderTargetView* targets[8] = {};
    const uint32_t numbers[16] = {};
    const float colour[4] = {};
    // Placed after the set-up and directly before the calls to be measured.
    CountingAllocator::Reset();
    context->IASetVertexBuffers(0, 16, buffers, numbers, numbers);
    context->VSSetConstantBuffers(0, 16, buffers);
    context->VSSetConstantBuffers1(0, 16, buffers, numbers, numbers);
    context->PSSetConstantBuffers1(0, 16, buffers, numbers, numbers);
    context->HSSetShaderResources(0, 16, views);
    context->DSSetSamplers(0, 16, samplers);
    context->PSSetShaderResources(0, 16, views);
    context->OMSetRenderTargets(8, targets, nullptr);
    context->ClearView(nullptr, colour, nullptr, 0);
    context->Draw(3, 0);
    EXPECT_EQ(CountingAllocator::Count(), 0);
}

// ClearView needs the 11.1 context and its own option. Constant-buffer offsets need the context
// and both offsetting and no-overwrite mapping, so one of the two is not enough. A failed options
// query counts as having none.
TEST_F(D3D11BackEnd, ElevenOnePathsNeedTheirOptions)
{
    struct Case {
        const char* name;
        bool context1, clearView, offsetting, noOverwrite;
        HRESULT optionsResult;
        bool expectClearView, expectOffsets;
    };
    const Case cases[] = {
        {"all options", true, true, true, true, S_OK, true, true},
        {"no 11.1 context", false, true, true, true, S_OK, false, false},
        {"options query fails", true, true, true, true, E_FAIL, false, false},
        {"offsetting without no-overwrite", true, true, true, false, S_OK, true, false},
        {"no-overwrite without offsetting", true, false, false, true, S_OK, false, false},
    };
    const float colour[4] = {1, 0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart_Output();
        runtime.options.context1 = c.context1;
        runtime.options.clearView = c.clearView;
        runtime.options.constantBufferOffsetting = c.offsetting;
        runtime.options.mapNoOverwriteOnDynamicConstantBuffer = c.noOverwrite;
        runtime.options.optionsResult = c.optionsResult;
        Start();
        EXPECT_EQ(context->Supports_Clear_View(), c.expectClearView);
        EXPECT_EQ(context->Supports_Constant_Buffer_Offsets(), c.expectOffsets);
        // Called in every case: without support it has to do nothing, not reach a missing
        // interface.
        context->ClearView(nullptr, colour, nullptr, 0);
        EXPECT_EQ(runtime.Calls_Starting("ClearView").size(), c.expectClearView ? 1u : 0u);
        // The offset forms go to the 11.1 interface whenever it exists.
        GpuBuffer* none[1] = {};
        // Both values count shader constants of 16 bytes, so this is a range of 512 bytes starting
        // at byte 256.
        const uint32_t first[1] = {16}, count[1] = {32};
        context->VSSetConstantBuffers1(1, 1, none, first, count);
        EXPECT_EQ(runtime.Calls_Starting("VSSetConstantBuffers1(1,1,[null],").size(), c.context1 ? 1u : 0u);
    }
}

// Answers each include with one byte and records what it was asked. Close fails on purpose, to
// show what the bridge does with that. The data is a literal, so there is nothing to free.
class CountingInclude final : public GpuShaderInclude {
public:
    HRESULT Open(const char* fileName, const void** data, uint32_t* bytes) override
    {
        opened = fileName;
        *data = "x";
        *bytes = 1;
        return S_OK;
    }
    HRESULT Close(const void*) override
    {
        ++closed;
        return E_FAIL;
    }
    std::string opened;
    int closed = 0;
};

TEST(D3D11IncludeBridge, AnswersWithoutAResolverAndAlwaysClosesWithSuccess)
{
    const void* data = nullptr;
    uint32_t bytes = 0;
    // A bridge without a resolver stands for a compile without include support: an include fails
    // to open, and closing still succeeds.
    Include_Bridge empty(nullptr);
    EXPECT_EQ(empty.Open(0, "common.hlsl", nullptr, &data, &bytes), E_FAIL);
    EXPECT_EQ(empty.Close(nullptr), S_OK);

    CountingInclude resolver;
    Include_Bridge bridge(&resolver);
    // The include type and the parent data end at the bridge; the resolver's Open takes just the
    // name.
    EXPECT_EQ(bridge.Open(1, "lights.hlsl", "parent", &data, &bytes), S_OK);
    EXPECT_EQ(resolver.opened, "lights.hlsl");
    EXPECT_EQ(bytes, 1u);
    EXPECT_EQ(bridge.Close(data), S_OK); // the resolver's failure is not passed on
    EXPECT_EQ(resolver.closed, 1);
}

TEST_F(D3D11BackEnd, CompileReturnsBothBlobsEvenOnFailureAndPreprocessOnlyOnSuccess)
{
    Start();
    // The array holds 40 bytes with its terminator. The calls below pass sizeof - 1, which gives
    // the 39 in the recorded call.
    const char source[] = "float4 main() : SV_Target { return 0; }";
    EXPECT_STREQ(device->Get_Shader_Binary_Kind(), "dxbc");
    EXPECT_EQ(device->Get_Compiler_Version(), 47u);

    runtime.options.compileResult = E_FAIL;
    runtime.options.compileErrors = true;
    GpuRef<GpuBlob> code, errors;
    // Compilation fails, yet the blobs are handed out, since the error text matters most in just
    // this case.
    EXPECT_EQ(device->Compile_Shader(source, sizeof(source) - 1, "a.hlsl", nullptr, nullptr, "main", "ps_5_0", 0x800,
                                     code.Put(), errors.Put()),
              E_FAIL);
    ASSERT_TRUE(errors);
    ASSERT_TRUE(code);
    EXPECT_EQ(std::string(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize()), "errors");
    EXPECT_EQ(code->GetBufferSize(), 4u);
    // The bridge is always passed; the second flag word is 0.
    EXPECT_EQ(runtime.Calls_Starting("D3DCompile"), Strings{"D3DCompile(39,a.hlsl,null,include,main,ps_5_0,0x800,0)"});
    code.Reset();
    errors.Reset();

    // Blobs the caller did not ask for are released.
    EXPECT_EQ(device->Compile_Shader(source, sizeof(source) - 1, "a.hlsl", nullptr, nullptr, "main", "ps_5_0", 0,
                                     code.Put(), nullptr),
              E_FAIL);
    // The runtime still produces errors here although no place was given for them; a blob kept by
    // the device would show up in the fixture's live count.
    EXPECT_TRUE(code);
    code.Reset();

    GpuRef<GpuBlob> text;
    // Unlike compilation, a failed preprocess has to leave the output empty.
    runtime.options.preprocessResult = E_FAIL;
    EXPECT_EQ(device->Preprocess_Shader(source, sizeof(source) - 1, "a.hlsl", nullptr, nullptr, text.Put()), E_FAIL);
    EXPECT_FALSE(text);
    runtime.options.preprocessResult = S_OK;
    EXPECT_EQ(device->Preprocess_Shader(source, sizeof(source) - 1, "a.hlsl", nullptr, nullptr, text.Put()), S_OK);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(static_cast<const char*>(text->GetBufferPointer()), text->GetBufferSize()), "text");
}

TEST_F(D3D11BackEnd, BackBufferClearAndReadBackReachTheRuntimesMemory)
{
    Start();
    // Get_Back_Buffer hands over a reference of the caller's own; Adopt takes it without adding
    // another, so each holder releases its wrapper once.
    GpuRef<GpuTexture2D> back = GpuRef<GpuTexture2D>::Adopt(output->Get_Back_Buffer());
    ASSERT_TRUE(back);
    GpuRef<GpuTexture2D> again = GpuRef<GpuTexture2D>::Adopt(output->Get_Back_Buffer());
    EXPECT_NE(again.Get(), back.Get()); // a new wrapper each time, over the same texture
    EXPECT_EQ(again->Get_Native(), back->Get_Native());
    GPU_TEXTURE2D_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 128u);
    EXPECT_EQ(desc.Height, 96u);
    EXPECT_EQ(desc.Format, static_cast<uint32_t>(DXGI_FORMAT_B8G8R8A8_UNORM));

    GpuRef<GpuRenderTargetView> target;
    ASSERT_EQ(device->CreateRenderTargetView(back.Get(), nullptr, target.Put()), S_OK);
    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    context->ClearRenderTargetView(target.Get(), colour);
    // The back buffer's description is reused, because CopyResource needs matching size and
    // format. A staging texture may have no bind flags and needs CPU read access to be mapped.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    GpuRef<GpuTexture2D> staging;
    ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, staging.Put()), S_OK);
    context->CopyResource(staging.Get(), back.Get());
    GPU_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
    // The last pixel of the 128 × 96 image: row 95, column 127, 4 bytes each. The row step has to
    // be RowPitch, which may be larger than 128 * 4 = 512.
    const uint8_t* pixel = static_cast<const uint8_t*>(mapped.pData) + 95 * mapped.RowPitch + 127 * 4;
    EXPECT_EQ(pixel[0], 0);   // blue
    // 0.5 * 255 = 127.5, rounded up to 128. The bytes lie in the order of the format, blue first.
    EXPECT_EQ(pixel[1], 128); // green
    EXPECT_EQ(pixel[2], 255); // red
    context->Unmap(staging.Get(), 0);
}

TEST_F(D3D11BackEnd, DescriptorProbeAsksTheRuntimeForAnAdapter)
{
    char text[128] = "";
    // The probe works without an initialised output. It writes a reason when it answers false, and
    // the live count at the end shows that it keeps no runtime object.
    EXPECT_TRUE(D3D11_Back_End_Desc.probe(text, sizeof(text)));
    EXPECT_STREQ(text, "");
    runtime.options.adapterCount = 0;
    EXPECT_FALSE(D3D11_Back_End_Desc.probe(text, sizeof(text)));
    EXPECT_STREQ(text, "no Direct3D 11 adapter on this system");
    EXPECT_EQ(runtime.Live(), 0);
}

// A plain TEST with no fake runtime, so the calls reach the functions the program has on this
// platform. Init succeeds all the same, and the absence of Direct3D shows as zero adapters and a
// Create_Device that fails with null outputs.
TEST(D3D11ProductionRuntime, OffersNoDirect3D11)
{
    D3D11Output output;
    ASSERT_TRUE(output.Init());
    EXPECT_EQ(output.Get_Adapter_Count(), 0u);
    GPU_ADAPTER_DESC desc{};
    EXPECT_FALSE(output.Get_Adapter_Desc(0, &desc));
    EXPECT_EQ(output.Get_Available_Video_Memory(), 0u);
    GpuDevice* device = nullptr;
    GpuContext* context = nullptr;
    EXPECT_FALSE(output.Create_Device(kWindow, 128, 96, &device, &context));
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(context, nullptr);
    output.Shutdown();

    ID3D11Device* platformDevice = nullptr;
    ID3D11DeviceContext* platformContext = nullptr;
    // 0x887A0004 is DXGI_ERROR_UNSUPPORTED.
    EXPECT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                &platformDevice, nullptr, &platformContext),
              static_cast<HRESULT>(0x887A0004u));
    EXPECT_EQ(platformDevice, nullptr);
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    // The failure still comes with an error blob, which the caller owns and releases below. Its
    // text is compared as a C string, so it has to end with a terminator.
    EXPECT_EQ(D3DCompile("x", 1, "x", nullptr, nullptr, "main", "ps_5_0", 0, 0, &code, &errors), E_NOTIMPL);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_STREQ(static_cast<const char*>(errors->GetBufferPointer()), "no Direct3D shader compiler on this system");
    errors->Release();
}

} // namespace
