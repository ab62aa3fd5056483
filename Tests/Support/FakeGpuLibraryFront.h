#pragma once
// The process's render core bound to the CPU fake back end with fake display services and effect
// settings, and a back-end registry holding only that back end, so that YY3D start-up finds it.
// Bind before YY3D::Init; Release shuts the library front down and leaves no GPU object behind.
#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/FakeDisplayServices.h"
#include "Tests/Support/FakeGpu.h"

struct FakeGpuLibraryFront {
    void Bind()
    {
        FakeGpu::The_Output().Reset();
        RenderCore* core = Get_Render_Core(&FakeGpu::Fake_Back_End_Desc);
        core->Set_Display_Services(&display);
        core->Set_Effect_Settings(&effects);
        registry.Register(&FakeGpu::Fake_Back_End_Desc);
        RenderDevice::Set_Back_End_Registry(&registry);
    }

    // YY3D::Init and a windowed width × height device; false when either failed.
    bool Start(int32_t width, int32_t height)
    {
        return YY3D::Init(nullptr) == 0 && YY3D::Set_Device(0, width, height, 32, 1, false, false, true) == 0;
    }

    void Release()
    {
        YY3D::Shutdown();
        RenderDevice::Set_Back_End_Registry(nullptr);
        RenderCore* core = Get_Render_Core(&FakeGpu::Fake_Back_End_Desc);
        core->Release_Device();
        core->Set_Display_Services(nullptr);
        core->Set_Effect_Settings(nullptr);
        FakeGpu::The_Output().Reset();
    }

    FakeDisplayServices display;
    EffectSettings effects;
    GpuBackEndRegistryClass registry;
};
