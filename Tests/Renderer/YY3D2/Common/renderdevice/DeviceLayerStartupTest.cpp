// Device layer start-up over scripted back ends: the choice of back end, the fall-back when a device
// cannot be made, the adapter list, the start-failure message, resets and releases, and the mapping
// of window positions into the back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Tests/Support/RecordingBackend.h"

namespace {

// What the scripted back ends answer and what happened to them.
struct Script {
    // The arrays here are indexed by back end: 0 for d3d11, 1 for fake, 2 for vulkan, the same
    // numbers that Scripted_Probe and Index_Of use.
    bool probePasses[3] = {true, true, true};
    std::string probeReason[3];
    std::vector<int> probed;
    std::vector<std::string> events;
    // The script owns the cores; the binder only hands out plain pointers to them, so they must
    // outlive the device layer's use of them.
    std::unique_ptr<RecordingBackend> cores[3];
    std::vector<std::string> boxes;
};
// The probes are plain functions and the binder's lambdas capture nothing, so they reach the
// running test's script through this pointer. It is valid only between SetUp and TearDown.
Script* script = nullptr;

// Each descriptor gets its own instance, because the probe's arguments do not say which back end
// is meant. The reason is written only on failure; a passing probe leaves the text buffer as it
// was.
template <int N>
bool Scripted_Probe(char* text, uint32_t size)
{
    script->probed.push_back(N);
    if (!script->probePasses[N])
        std::snprintf(text, size, "%s", script->probeReason[N].c_str());
    return script->probePasses[N];
}

const GpuBackendDesc D3D11_Desc = {"d3d11", "Direct3D 11", "feature level 11.0", 0, Scripted_Probe<0>,
                                   nullptr, nullptr};
const GpuBackendDesc Fake_Desc = {"fake", "Fake", "nothing", 5, Scripted_Probe<1>, nullptr, nullptr};
const GpuBackendDesc Vulkan_Desc = {"vulkan", "Vulkan", "Vulkan 1.3", 10, Scripted_Probe<2>, nullptr, nullptr};

// Descriptors are told apart by address, and one that is neither of the first two counts as
// Vulkan. A fourth descriptor needs its own case here and larger arrays in Script.
int Index_Of(const GpuBackendDesc* descriptor)
{
    return descriptor == &D3D11_Desc ? 0 : descriptor == &Fake_Desc ? 1 : 2;
}

// Answers the layer's window questions without a real window. The client size starts at 0 × 0 and
// is reported as a success, the two rectangle queries fail and leave their arrays untouched, and a
// start-failure box is stored as "title|text" instead of being shown.
class RecordingPlatform final : public DeviceLayerPlatform {
public:
    int32_t client[2] = {0, 0};
    bool Client_Size(Os::Window*, int32_t* width, int32_t* height) override
    {
        *width = client[0];
        *height = client[1];
        return true;
    }
    void Set_Client_Size(Os::Window*, int32_t, int32_t) override {}
    bool Monitor_Rect(Os::Window*, int32_t[4]) override { return false; }
    bool Window_Rect(Os::Window*, int32_t[4]) override { return false; }
    void Move_Window(Os::Window*, const int32_t[4]) override {}
    void Show_Start_Failure(Os::Window*, const char* text, const char* title) override
    {
        script->boxes.push_back(std::string(title) + "|" + text);
    }
};

// A window handle the device layer only passes on.
Os::Window* const Test_Window = reinterpret_cast<Os::Window*>(uintptr_t(0x1000));

class DeviceLayerStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        script = &scripted;
        for (auto& core : scripted.cores)
            core = std::make_unique<RecordingBackend>();
        // Registered in the reverse of the order in which they should be tried, so a choice that
        // followed registration order would pick Vulkan and fail the tests.
        registry.Register(&Vulkan_Desc);
        registry.Register(&Fake_Desc);
        registry.Register(&D3D11_Desc);
        RenderDevice::Set_Back_End_Registry(&registry);
        RenderCoreBinder binder;
        // bind hands over the core without initializing it; the layer does that itself after
        // passing on the window.
        binder.bind = [](const GpuBackendDesc* descriptor) -> RenderBackend* {
            script->events.push_back(std::string("bind ") + descriptor->name);
            return script->cores[Index_Of(descriptor)].get();
        };
        // rebind differs from bind in that it must return a core already initialized, or null when
        // Init fails. It serves the fall-back from a back end that could not make a device.
        binder.rebind = [](RenderBackend*, const GpuBackendDesc* descriptor) -> RenderBackend* {
            script->events.push_back(std::string("rebind ") + descriptor->name);
            RecordingBackend* core = script->cores[Index_Of(descriptor)].get();
            return core->Init() ? core : nullptr;
        };
        RenderDevice::Set_Render_Core_Binder(binder);
        RenderDevice::Set_Platform(&platform);
        RenderDevice::Set_Back_End_Name(nullptr);
    }

    // The layer shuts down first, while its hooks, platform, binder, registry and cores are still
    // in place. The script pointer goes last, since the callbacks read it.
    void TearDown() override
    {
        RenderDevice::Shutdown_Device_Layer();
        RenderDevice::Set_Device_Layer_Hooks({});
        RenderDevice::Set_Back_End_Name(nullptr);
        RenderDevice::Set_Platform(nullptr);
        RenderDevice::Set_Render_Core_Binder({});
        RenderDevice::Set_Back_End_Registry(nullptr);
        script = nullptr;
    }

    RecordingBackend& Core(const GpuBackendDesc& descriptor) { return *scripted.cores[Index_Of(&descriptor)]; }

    Script scripted;
    GpuBackEndRegistryClass registry;
    RecordingPlatform platform;
};

TEST_F(DeviceLayerStartup, WithoutAConfiguredNameTheLowestPriorityIsProbedFirstAndChosen)
{
    ASSERT_TRUE(RenderDevice::Init_Device_Layer(Test_Window, false));
    // Probing stops at the first back end that passes, so neither fake nor vulkan is asked.
    EXPECT_EQ(scripted.probed, std::vector<int>({0}));
    EXPECT_EQ(RenderDevice::Get_Back_End_Name(), "d3d11");
    // Back-end names are compared without regard to case.
    EXPECT_TRUE(RenderDevice::Is_Back_End("D3D11"));
    EXPECT_EQ(RenderDevice::Get_Failure_Reason(), "");
    // The core got the window before its Init.
    const RecordingBackend& core = Core(D3D11_Desc);
    ASSERT_GE(core.calls.size(), 2u);
    EXPECT_EQ(core.calls[0].slot, 3u);
    EXPECT_EQ(core.calls[0].pointer, Test_Window);
    EXPECT_EQ(core.calls[1].slot, 1u);
}

TEST_F(DeviceLayerStartup, AConfiguredNameIsProbedFirstAndAFailedOneIsNotProbedAgain)
{
    struct Case {
        const char* configured;
        bool vulkanPasses;
        const char* vulkanReason;
        std::vector<int> probed;
        const char* chosen;
        const char* reason;
    };
    // An unknown name has no descriptor, so nothing is probed for it and the choice goes on by
    // priority. When vulkan fails, d3d11 is probed next and passes, so fake is not reached. A
    // probe that fails without giving a text is reported as "unknown reason".
    const Case cases[] = {
        {"vulkan", true, "", {2}, "vulkan", ""},
        {"nosuch", true, "", {0}, "d3d11", "nosuch is not built into this program"},
        {"Vulkan", false, "no Vulkan 1.3 driver", {2, 0}, "d3d11", "no Vulkan 1.3 driver"},
        {"vulkan", false, "", {2, 0}, "d3d11", "unknown reason"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.configured) + " " + c.reason);
        // The script lives for the whole test, so the record of probes is emptied for each case;
        // otherwise the second case would see {2, 0} instead of {0}.
        scripted.probed.clear();
        scripted.probePasses[2] = c.vulkanPasses;
        scripted.probeReason[2] = c.vulkanReason;
        RenderDevice::Set_Back_End_Name(c.configured);
        ASSERT_TRUE(RenderDevice::Init_Device_Layer(Test_Window, false));
        EXPECT_EQ(scripted.probed, c.probed);
        EXPECT_EQ(RenderDevice::Get_Back_End_Name(), c.chosen);
        EXPECT_EQ(RenderDevice::Get_Failure_Reason(), c.reason);
        // Each case must start from an uninitialized layer, so that the next Init chooses a back
        // end anew.
        RenderDevice::Shutdown_Device_Layer();
    }
}

TEST_F(DeviceLayerStartup, AFailedDeviceCreationFallsBackToTheNextWorkingBackEnd)
{
    scripted.probePasses[1] = false; // "fake" is skipped by the fall-back
    // The probe of d3d11 still passes, so Init binds it. The failure shows only when Set_Device
    // asks for the device, and that is what starts the fall-back.
    Core(D3D11_Desc).createDeviceResult = false;
    // Only the Vulkan core lists an adapter. The count going from 0 to 1 therefore shows that the
    // list was read again after the switch.
    Core(Vulkan_Desc).adapters.push_back({{"driver", "Vulkan adapter", 0, 0, 0, 0, 0, 0}, {{800, 600, 22}}});
    ASSERT_TRUE(RenderDevice::Init_Device_Layer(Test_Window, false));
    EXPECT_EQ(RenderDevice::Get_Render_Device_Count(), 0u);
    ASSERT_TRUE(RenderDevice::Set_Device(0, 128, 96, 32, 1, false, false, false));
    EXPECT_EQ(RenderDevice::Get_Back_End_Name(), "vulkan");
    // The reason is put together from the descriptor's display name and the cause. The core gave
    // no cause, hence "unknown reason".
    EXPECT_EQ(RenderDevice::Get_Failure_Reason(), "Direct3D 11 device could not be created: unknown reason");
    // The fake back end is missing here because its probe failed, so the binder was not called for
    // it.
    EXPECT_EQ(scripted.events, std::vector<std::string>({"bind d3d11", "rebind vulkan"}));
    EXPECT_TRUE(RenderDevice::Is_Device_Ready());
    EXPECT_EQ(Core(Vulkan_Desc).Count(12), 1u);
    EXPECT_EQ(Core(Vulkan_Desc).Count(101), 1u);
    // The device list is that of the back end now running.
    ASSERT_EQ(RenderDevice::Get_Render_Device_Count(), 1u);
    // An index of -1 asks for the device now in use.
    EXPECT_EQ(RenderDevice::Get_Render_Device_Desc(-1).Get_Device_Name(), "Vulkan adapter");
    EXPECT_TRUE(scripted.boxes.empty());
}

TEST_F(DeviceLayerStartup, TheStartFailureMessageIsShownOnceARun)
{
    scripted.probePasses[0] = scripted.probePasses[1] = scripted.probePasses[2] = false;
    EXPECT_FALSE(RenderDevice::Init_Device_Layer(Test_Window, false));
    EXPECT_EQ(RenderDevice::Get_Back_End_Name(), "");
    // The second start fails just like the first, but must not add another box.
    EXPECT_FALSE(RenderDevice::Init_Device_Layer(Test_Window, false));
    ASSERT_EQ(scripted.boxes.size(), 1u);
    // All three probes failed, yet the message speaks of Direct3D 11, the first by priority. Its
    // name and the minimum come from that descriptor.
    EXPECT_EQ(scripted.boxes[0],
              "Direct3D 11 not available|Direct3D 11 could not be started.\n\nThe minimum is feature level 11.0.");
}

TEST_F(DeviceLayerStartup, AdaptersListOnlyDistinctModesOfSixteenOrThirtyTwoBits)
{
    RecordingBackend& core = Core(D3D11_Desc);
    // None of this adapter's modes is usable, so the adapter is dropped as a whole. That is why
    // "Good" below has index 0.
    core.adapters.push_back({{"drv", "Only odd modes", 0, 0, 0, 0, 0, 0}, {{640, 480, 32}, {800, 600, 50}}});
    // Five modes shrink to two: the two 640 × 480 entries merge into one of 32 bits, and the three
    // 800 × 600 entries leave one of 16 bits. The driver version packs four 16-bit parts, highest
    // first, which gives 1.2.3.4.
    core.adapters.push_back({{"drv.so", "Good", 0x0001000200030004ull, 0, 0, 0, 0, 0},
                             {{640, 480, 22}, {640, 480, 21}, {800, 600, 23}, {800, 600, 75}, {800, 600, 24}}});
    ASSERT_TRUE(RenderDevice::Init_Device_Layer(Test_Window, false));
    ASSERT_EQ(RenderDevice::Get_Render_Device_Count(), 1u);
    const RenderDeviceDescClass& desc = RenderDevice::Get_Render_Device_Desc(0);
    EXPECT_EQ(desc.Get_Device_Name(), "Good");
    EXPECT_EQ(desc.Get_Driver_Name(), "drv.so");
    EXPECT_EQ(desc.Get_Driver_Version(), "1.2.3.4");
    const std::vector<ResolutionDescClass>& modes = desc.Enumerate_Resolutions();
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0], (ResolutionDescClass{640, 480, 32, 0}));
    EXPECT_EQ(modes[1], (ResolutionDescClass{800, 600, 16, 0}));
    EXPECT_EQ(RenderDevice::Get_Render_Device_Names(), std::vector<std::string>({"Good"}));
    EXPECT_EQ(RenderDevice::Get_Render_Device_Short_Names(), std::vector<std::string>({"Good"}));
    // Past the list, or with nothing listed, an empty description instead of a read past the end.
    EXPECT_EQ(RenderDevice::Get_Render_Device_Desc(3).Get_Device_Name(), "");
    core.adapters.clear();
    RenderDevice::Enumerate_Devices();
    EXPECT_EQ(RenderDevice::Get_Render_Device_Desc(-1).Get_Device_Name(), "");
}

TEST_F(DeviceLayerStartup, SetDeviceKeepsWhatIsNotGivenAndAFailureKeepsThePreviousValues)
{
    ASSERT_TRUE(RenderDevice::Init_Device_Layer(Test_Window, false));
    // An index of -1 with no device chosen yet ends up as device 0.
    ASSERT_TRUE(RenderDevice::Set_Device(-1, 1024, 768, 32, 1, false, false, false));
    EXPECT_EQ(RenderDevice::Get_Device_Index(), 0);
    RecordingBackend& core = Core(D3D11_Desc);
    core.presentationResult = false;
    // This call asks for width 640 and full screen, but the core refuses the presentation
    // settings. Nothing of the request may stick: the size stays 1024 × 768 and the mode windowed.
    EXPECT_FALSE(RenderDevice::Set_Device(-1, 640, -1, -1, 0, false, true, false));
    int32_t width = 0, height = 0, bits = 0;
    bool windowed = false;
    RenderDevice::Get_Device_Resolution(width, height, bits, windowed);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_TRUE(windowed);
    core.presentationResult = true;
    core.Clear_Calls();
    // Only the width is given; each -1 keeps the current value. The core must therefore get 640
    // with the earlier height of 768 and the windowed flag still 1.
    ASSERT_TRUE(RenderDevice::Set_Device(-1, 640, -1, -1, -1, false, true, true));
    const std::vector<RecordedCall> sent = core.Calls_Of(11);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].args[0], 640u);
    EXPECT_EQ(sent[0].args[1], 768u);
    EXPECT_EQ(sent[0].args[3], 1u);
    // The reset flag resets instead of making a device.
    EXPECT_EQ(core.Count(12), 0u);
    EXPECT_EQ(core.Count(14), 1u);
}

// The hooks are lambdas without captures, so they reach the test's local log through this pointer.
// It must be set before a hook can run.
std::vector<std::string>* hookLog = nullptr;
// Makes a hook that only writes its name to the log, for the steps that take no argument and
// return nothing.
#define HOOK(name) [] { hookLog->push_back(name); }

TEST_F(DeviceLayerStartup, DeviceStepsRunInOrderAndALostDeviceIsNotReset)
{
    std::vector<std::string> log;
    hookLog = &log;
    DeviceLayerHooks hooks;
    hooks.initTextureFilters = [](int32_t) { hookLog->push_back("filters"); };
    hooks.createDefaultMaterial = HOOK("default material");
    hooks.prepareShatterPlanes = HOOK("shatter planes");
    hooks.initBoxRenderObjects = HOOK("boxes");
    hooks.startTextureLoader = HOOK("loader start");
    // This hook has to return a bool: the comma operator logs first and then yields true.
    hooks.stopTextureLoader = [] { return hookLog->push_back("loader stop"), true; };
    hooks.releaseShatterPlanes = HOOK("shatter release");
    hooks.shutdownBoxRenderObjects = HOOK("boxes shut down");
    hooks.shutdownMeshRenderer = HOOK("mesh renderer");
    hooks.invalidateTextures = HOOK("invalidate");
    hooks.resetListenerRelease = HOOK("listener release");
    hooks.resetListenerReacquire = HOOK("listener reacquire");
    RenderDevice::Set_Device_Layer_Hooks(hooks);
    // There is no device yet, so the reset fails. The log is not cleared after this, and the exact
    // comparison below also shows that the failed reset ran no hook.
    EXPECT_FALSE(RenderDevice::Reset_Device(true));
    ASSERT_TRUE(RenderDevice::Init_Device_Layer(Test_Window, false));
    ASSERT_TRUE(RenderDevice::Set_Device(0, 800, 600, 32, 1, false, false, false));
    EXPECT_EQ(log,
              std::vector<std::string>({"filters", "default material", "shatter planes", "boxes", "loader start"}));
    // The missing texture came first, after the capabilities.
    const RecordingBackend& made = Core(D3D11_Desc);
    const auto caps =
        std::find_if(made.calls.begin(), made.calls.end(), [](const RecordedCall& c) { return c.slot == 101; });
    ASSERT_NE(caps, made.calls.end());
    ASSERT_NE(caps + 1, made.calls.end());
    EXPECT_EQ((caps + 1)->slot, 56u);

    log.clear();
    ASSERT_TRUE(RenderDevice::Reset_Device(true));
    // The listener lets go of its resources before the device is reset and gets them back
    // afterwards.
    EXPECT_EQ(log, std::vector<std::string>({"invalidate", "listener release", "listener reacquire"}));

    log.clear();
    RecordingBackend& core = Core(D3D11_Desc);
    // With the device lost, the textures are invalidated and the listener releases, but the reset
    // itself is not sent and the listener does not reacquire. It has to wait for a later reset
    // that succeeds.
    core.testDeviceResult = YY3D_ERR_DEVICELOST;
    core.Clear_Calls();
    EXPECT_FALSE(RenderDevice::Reset_Device(true));
    EXPECT_EQ(core.Count(14), 0u);
    EXPECT_EQ(log, std::vector<std::string>({"invalidate", "listener release"}));

    log.clear();
    core.Clear_Calls();
    RenderDevice::Release_Device();
    // The loader is stopped before the other resources are released, mirroring the start, where it
    // came last.
    EXPECT_EQ(log, std::vector<std::string>({"loader stop", "shatter release", "boxes shut down", "mesh renderer"}));
    EXPECT_EQ(core.Count(13), 1u);
    EXPECT_FALSE(RenderDevice::Is_Device_Ready());
    EXPECT_FALSE(RenderDevice::Test_Device());
    EXPECT_EQ(RenderDevice::Test_Device_State(), YY3D_ERR_INVALIDCALL);
    // The log is local to this test, so the pointer must not outlive it.
    hookLog = nullptr;
}

TEST_F(DeviceLayerStartup, ClientPositionsMapIntoTheBackBuffer)
{
    ASSERT_TRUE(RenderDevice::Init_Device_Layer(Test_Window, false));
    platform.client[0] = platform.client[1] = 1000;
    // The 1280 × 720 picture sits in a 1280 × 1280 area, 280 below its top. The client is 1000 ×
    // 1000, so positions are scaled by 1.28 and then moved up by 280.
    Core(D3D11_Desc).displayModeDesc = {1280, 720, 1280, 1280, 0, 280};
    struct Case {
        int32_t x, y, mappedX, mappedY;
    };
    // For the middle, 500 × 1.28 = 640, and 640 - 280 = 360 in y. The corners lie in the bands
    // above and below the picture: y = 0 gives -280 and is held at 0, y = 999 gives about 999 and
    // is held at 719. In x, 999 becomes 1278.72 and comes out as 1279.
    const Case cases[] = {{500, 500, 640, 360}, {0, 0, 0, 0}, {999, 999, 1279, 719}};
    for (const Case& c : cases) {
        // The mapping overwrites its arguments, so each case works on copies.
        int32_t x = c.x;
        int32_t y = c.y;
        RenderDevice::Map_Client_To_Buffer(x, y);
        EXPECT_EQ(x, c.mappedX) << c.x;
        EXPECT_EQ(y, c.mappedY) << c.y;
    }
    // A client the size of the buffer without offsets, or an empty one, changes nothing.
    for (const YY3DDisplayModeDesc& mode : {YY3DDisplayModeDesc{800, 600, 1000, 1000, 0, 0}, YY3DDisplayModeDesc{}}) {
        Core(D3D11_Desc).displayModeDesc = mode;
        int32_t x = 700;
        int32_t y = 900;
        RenderDevice::Map_Client_To_Buffer(x, y);
        EXPECT_EQ(x, 700);
        EXPECT_EQ(y, 900);
    }
}

} // namespace

namespace {

// Starts each test with a device already made on the d3d11 core at 800 × 600, for tests about what
// the layer creates and holds. Calls made during that start are in the core's record, so tests
// that count calls clear it first.
class DeviceLayerResources : public DeviceLayerStartup {
protected:
    void SetUp() override
    {
        DeviceLayerStartup::SetUp();
        ASSERT_TRUE(RenderDevice::Init_Device_Layer(Test_Window, false));
        ASSERT_TRUE(RenderDevice::Set_Device(0, 800, 600, 32, 1, false, false, false));
    }
    RecordingBackend& core() { return Core(D3D11_Desc); }
};

TEST_F(DeviceLayerResources, TheMissingTextureIsHalfTransparentMagentaInEveryLevel)
{
    CoreTexture* missing = RenderDevice::Get_Missing_Texture();
    ASSERT_NE(missing, nullptr);
    const RecordingBackend::FakeTexture& texture = core().Texture(missing);
    EXPECT_EQ(texture.width, 128u);
    // A full chain from 128 down to 1 has eight levels: 128, 64, 32, 16, 8, 4, 2, 1.
    ASSERT_EQ(texture.levels.size(), 8u);
    for (size_t level = 0; level < texture.levels.size(); ++level)
        EXPECT_EQ(std::count(texture.levels[level].begin(), texture.levels[level].end(), 0x7FFF00FFu),
                  ptrdiff_t(texture.levels[level].size()))
            << "level " << level;
    // One reference is the layer's own, the other was added for the caller by Get_Missing_Texture.
    // The caller's is given back here, so releasing the device must bring the count to zero.
    EXPECT_EQ(core().textureReferences[missing], 2);
    core().Release_Texture(missing);
    RenderDevice::Release_Device();
    EXPECT_EQ(core().textureReferences[missing], 0);
    EXPECT_EQ(RenderDevice::Get_Missing_Texture(), nullptr);
}

TEST_F(DeviceLayerResources, OutOfVideoMemoryEmptiesTheMeshCachesAndTriesOnce)
{
    // The hook and the sink cannot capture, so they use static locals. These keep their values
    // between runs of the test and are set again at its start.
    static int meshCacheCalls;
    meshCacheCalls = 0;
    RenderDevice::Set_Mesh_Cache_Hook([] { ++meshCacheCalls; });
    std::vector<std::string> lines;
    static std::vector<std::string>* errorLines;
    errorLines = &lines;
    RenderDevice::Set_Error_Line_Sink([](const char* line) { errorLines->emplace_back(line); });
    core().Clear_Calls();
    // Each creation takes the next scripted answer. Both the first try and the retry run out of
    // memory, so there are two creations, one emptying of the mesh caches and a single error line
    // for the final failure.
    core().textureCreationResults = {YY3D_ERR_OUTOFVIDEOMEMORY, YY3D_ERR_OUTOFVIDEOMEMORY};
    EXPECT_EQ(RenderDevice::Create_Texture(64, 64, 2, 1, 0, true), nullptr);
    EXPECT_EQ(meshCacheCalls, 1);
    EXPECT_EQ(core().Count(56), 2u);
    EXPECT_EQ(lines, std::vector<std::string>({"DX Error: 0x8876017C (YY3D_ERR_OUTOFVIDEOMEMORY)"}));
    // One out-of-memory answer: the retry succeeds.
    core().textureCreationResults = {YY3D_ERR_OUTOFVIDEOMEMORY};
    CoreTexture* texture = RenderDevice::Create_Texture(64, 64, 2, 1, 0, false);
    EXPECT_NE(texture, nullptr);
    core().Release_Texture(texture);
    // The fixture's TearDown does not clear these two, and the sink writes to a vector local to
    // this test.
    RenderDevice::Set_Mesh_Cache_Hook(nullptr);
    RenderDevice::Set_Error_Line_Sink(nullptr);
}

TEST_F(DeviceLayerResources, BindingTheDefaultColourRestoresTheDefaultTargetAndDropsIt)
{
    // These are made-up addresses that serve only as identities; nothing may be read through them.
    CoreSurface* const target = reinterpret_cast<CoreSurface*>(uintptr_t(0x51));
    CoreSurface* const depth = reinterpret_cast<CoreSurface*>(uintptr_t(0x52));
    RenderDevice::Set_Render_Target_With_Depth(target, depth);
    EXPECT_FALSE(RenderDevice::Is_Default_Render_Target());
    RenderDevice::Set_Render_Target(target, true); // already bound: nothing sent
    RenderDevice::Set_Render_Target(RecordingBackend::Default_Colour(), false);
    EXPECT_TRUE(RenderDevice::Is_Default_Render_Target());
    const auto& sent = core().targetsSent;
    // Three calls but only two sends: binding the same target again is skipped. The last call
    // passed the default colour without asking for the default depth, and still both defaults are
    // sent.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], std::make_pair(target, depth));
    EXPECT_EQ(sent[1], std::make_pair(RecordingBackend::Default_Colour(), RecordingBackend::Default_Depth()));
    // Every reference taken was given back.
    for (const auto& [surface, references] : core().surfaceReferences)
        EXPECT_EQ(references, 0) << surface;
    // A target bound with the default depth sends that depth but holds no reference to it.
    RenderDevice::Set_Render_Target(target, true);
    EXPECT_EQ(core().targetsSent.back(), std::make_pair(target, RecordingBackend::Default_Depth()));
    RenderDevice::Set_Render_Target(nullptr, false);
    for (const auto& [surface, references] : core().surfaceReferences)
        EXPECT_EQ(references, 0) << surface;
}

// A new device can sit at the old one's address, so the missing texture is made again after every
// reset, never left on a dead device.
TEST_F(DeviceLayerResources, EveryResetMakesTheMissingTextureAgain)
{
    CoreTexture* before = RenderDevice::Get_Missing_Texture();
    // The caller's reference is given back at once. Only the layer's own is left, so the count of
    // the old texture can reach zero when the reset lets go of it.
    core().Release_Texture(before);
    // The reset is done without reloading textures; the missing texture must be made again even
    // so.
    ASSERT_TRUE(RenderDevice::Reset_Device(false));
    CoreTexture* after = RenderDevice::Get_Missing_Texture();
    EXPECT_NE(after, before);
    EXPECT_EQ(core().textureReferences[before], 0);
    EXPECT_EQ(core().Texture(after).levels[0][0], RenderDevice::MISSING_TEXTURE_TEXEL);
    core().Release_Texture(after);
}

TEST_F(DeviceLayerResources, ATextureTargetIsTimedAndHoldsNoLevelSurfaceOfItsOwn)
{
    CoreTexture* colour = RenderDevice::Create_Texture(64, 64, 2, 1, 0, true);
    CoreTexture* depth = RenderDevice::Create_Texture(64, 64, 2, 1, 0, true);
    // The first pass binds a depth texture. The second passes none, and the layer then uses the
    // default depth surface.
    for (CoreTexture* depthTexture : {depth, static_cast<CoreTexture*>(nullptr)}) {
        core().Clear_Calls();
        RenderDevice::Set_Render_Target_Texture(7, colour, depthTexture);
        const CoreSurface* expectedDepth =
            depthTexture != nullptr ? RecordingBackend::Level_Surface(depth, 0) : RecordingBackend::Default_Depth();
        // The cast only makes the pair's type match the recorded one; the surface is not changed.
        EXPECT_EQ(core().targetsSent.back(),
                  std::make_pair(RecordingBackend::Level_Surface(colour, 0), const_cast<CoreSurface*>(expectedDepth)));
        RenderDevice::Restore_Render_Target(7);
        EXPECT_TRUE(RenderDevice::Is_Default_Render_Target());
        // Each bind and restore must send exactly two section marks, one for the start with 0 and
        // one for the end with 1.
        const std::vector<RecordedCall> sections = core().Calls_Of(115);
        ASSERT_EQ(sections.size(), 2u);
        EXPECT_EQ(sections[0].args[1], 0u);
        EXPECT_EQ(sections[1].args[1], 1u);
        for (const auto& [surface, references] : core().surfaceReferences)
            EXPECT_EQ(references, 0) << surface;
    }
    core().Release_Texture(colour);
    core().Release_Texture(depth);
    RenderDevice::Release_Device();
    // Without a device, the sections answer with an error instead of reaching for a core's device.
    EXPECT_EQ(RenderDevice::Begin_Target_Section(1, nullptr, nullptr), YY3D_ERR_INVALIDCALL);
    EXPECT_EQ(RenderDevice::End_Target_Section(1, nullptr, nullptr), YY3D_ERR_INVALIDCALL);
}

TEST_F(DeviceLayerResources, RenderTargetTexturesAreSquareOfTheSmallerSidesPowerOfTwo)
{
    // The capabilities are set by hand, so the expected sizes do not depend on what the recording
    // core reports. They are shared by the whole process, hence the Reset at the end.
    uint32_t caps[DEVICE_CAPS_VALUE_COUNT] = {1, 0, 0, 0, 1, 1, 1024, 1024, 8, 512, 512, 16, 1, 1, 1, 1, 1, 0, 0, 128};
    Device_Caps::Set_Device_Caps(caps);
    Device_Caps::Set_Format_Support(2, true);
    struct Case {
        int32_t width, height;
        uint32_t size;
    };
    // The smaller side is rounded up to a power of two: 200 gives 256, whichever side it is. A
    // height of 0 does not lead to a zero size but to 512. For 2000 × 1500 the smaller side would
    // round to 2048 and is held at 512.
    for (const Case& c : {Case{300, 200, 256}, Case{200, 300, 256}, Case{300, 0, 512}, Case{2000, 1500, 512}}) {
        TextureClass* texture = RenderDevice::Create_Render_Target_Texture(c.width, c.height, 2);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Get_Width(), c.size) << c.width << "x" << c.height;
        EXPECT_EQ(core().Texture(texture->Peek_Device_Texture()).width, c.size);
        texture->Release_Ref();
    }
    // Each texture was tracked when it was made; giving up its last reference must take it off the
    // tracker list as well.
    EXPECT_EQ(RenderDevice::Get_Texture_Tracker_Count(), 0u);
    // No device texture: none is returned and nothing stays tracked.
    core().textureCreationResults = {YY3D_ERR_INVALIDCALL};
    EXPECT_EQ(RenderDevice::Create_Render_Target_Texture(64, 64, 2), nullptr);
    EXPECT_EQ(RenderDevice::Get_Texture_Tracker_Count(), 0u);
    // A format without support gives null too, even though the core would now create the texture.
    Device_Caps::Set_Format_Support(2, false);
    EXPECT_EQ(RenderDevice::Create_Render_Target_Texture(64, 64, 2), nullptr);
    Device_Caps::Reset();
}

// A bare texture with no loading of its own, so a device texture can only come from its tracker.
class TrackedTexture final : public TextureBaseClass {
public:
    ~TrackedTexture() override = default;
};

TEST_F(DeviceLayerResources, TrackedTexturesHaveDeviceTexturesAgainAfterAResetWithReload)
{
    TrackedTexture* textures[2] = {new TrackedTexture, new TrackedTexture};
    for (TrackedTexture* texture : textures) {
        // The tracker is handed over to the layer; the test does not delete it. It carries the
        // size and format needed to make the device texture again.
        RenderDevice::Add_Texture_Tracker(new DeviceTextureTrackerClass(texture, 64, 32, 2, 1, true));
        // Both textures start without a device texture, so the one found after the reset must have
        // been made by it.
        texture->Set_Device_Texture(nullptr);
    }
    ASSERT_TRUE(RenderDevice::Reset_Device(true));
    for (TrackedTexture* texture : textures) {
        ASSERT_NE(texture->Peek_Device_Texture(), nullptr);
        EXPECT_EQ(core().Texture(texture->Peek_Device_Texture()).width, 64u);
        // The single reference belongs to the texture object: making it again must not leave an
        // extra one behind.
        EXPECT_EQ(core().textureReferences[texture->Peek_Device_Texture()], 1);
        EXPECT_TRUE(texture->Is_Ready());
    }
    // Without reloading they stay without one.
    ASSERT_TRUE(RenderDevice::Reset_Device(false));
    EXPECT_EQ(textures[0]->Peek_Device_Texture(), nullptr);
    // The trackers are taken off, one by name and the rest together, before the textures they
    // point to are released.
    RenderDevice::Remove_Texture_Tracker(textures[0]);
    EXPECT_EQ(RenderDevice::Get_Texture_Tracker_Count(), 1u);
    RenderDevice::Clear_Texture_Trackers();
    for (TrackedTexture* texture : textures)
        texture->Release_Ref();
}

} // namespace
