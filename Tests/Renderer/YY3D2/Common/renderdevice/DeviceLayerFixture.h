#pragma once
// A device layer bound to a RecordingBackend; everything the device layer and the shared dynamic
// buffers hold is released at the end of each test.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Support/RecordingBackend.h"

class DeviceLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        errorLines().clear();
        RenderDevice::Set_Error_Line_Sink([](const char* line) { errorLines().emplace_back(line); });
        ShaderClass::Invert_Backface_Culling(false);
        RenderDevice::Set_Render_Backend(&backend);
    }

    void TearDown() override
    {
        DynamicVBAccessClass::Deinit();
        DynamicIBAccessClass::Deinit();
        RenderDevice::Set_Render_Backend(nullptr);
        RenderDevice::Set_Error_Line_Sink(nullptr);
        RenderDevice::Set_Mesh_Cache_Hook(nullptr);
    }

    static std::vector<std::string>& errorLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    // (state, value) of every render state sent since the last Clear_Calls.
    std::vector<std::pair<uint32_t, uint32_t>> Render_States_Sent() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> states;
        for (const RecordedCall& call : backend.Calls_Of(33))
            states.emplace_back(call.args[0], call.args[1]);
        return states;
    }

    RecordingBackend backend;
};
