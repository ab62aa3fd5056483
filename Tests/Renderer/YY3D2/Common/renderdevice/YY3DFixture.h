/*
 * Brings the library up for a test without a real device and takes it down again. SetUp registers
 * one scripted back end, binds it to the fixture's recording core and then starts YY3D, so later
 * device calls end up in `core`. The binder reaches that core through the shared pointer
 * `recording`, which is null between tests. `invalidations` counts the texture invalidation hook's
 * calls.
 */
#pragma once
// The library front started over one scripted back end and a recording render core at 800 x 600;
// a test adds device-layer hooks to `hooks` and installs them again with Set_Device_Layer_Hooks.
#include <gtest/gtest.h>

#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/RecordingBackend.h"

namespace yy3d_fixture {

inline RecordingBackend* recording = nullptr;
inline int invalidations = 0;

inline const GpuBackendDesc Recording_Desc = {
    "recording", "Recording", "nothing", 0, [](char*, uint32_t) { return true; }, nullptr, nullptr};

class YY3DFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        recording = &core;
        invalidations = 0;
        registry.Register(&Recording_Desc);
        // Registry, binder and hooks must be in place before Init and Set_Device, which run on
        // them.
        RenderDevice::Set_Back_End_Registry(&registry);
        RenderCoreBinder binder;
        binder.bind = [](const GpuBackendDesc*) -> RenderBackend* { return recording; };
        binder.rebind = [](RenderBackend*, const GpuBackendDesc*) -> RenderBackend* { return nullptr; };
        RenderDevice::Set_Render_Core_Binder(binder);
        hooks.invalidateTextures = [] { ++invalidations; };
        RenderDevice::Set_Device_Layer_Hooks(hooks);
        ASSERT_EQ(YY3D::Init(nullptr), 0);
        ASSERT_EQ(YY3D::Set_Device(0, 800, 600, 32, 1, false, false, true), 0);
        // Drops the calls made during start-up, so a test sees its own.
        core.Clear_Calls();
    }

    void TearDown() override
    {
        // Shut down first, while core and registry are still attached; both are members and die
        // with the fixture.
        YY3D::Shutdown();
        RenderDevice::Set_Device_Layer_Hooks({});
        RenderDevice::Set_Render_Core_Binder({});
        RenderDevice::Set_Back_End_Registry(nullptr);
        recording = nullptr;
    }

    DeviceLayerHooks hooks;
    RecordingBackend core;
    GpuBackEndRegistryClass registry;
    const float blue[3] = {0.0f, 0.0f, 1.0f};
};

} // namespace yy3d_fixture

using yy3d_fixture::YY3DFrame;
