#pragma once
// The library front on a recording render core (800 x 600) with the point-group tables built, and
// what the tests read back: every indexed draw with its vertices (position, diffuse colour, first
// texture coordinates) taken from the recorded vertex buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/PointGroup.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"

// Opaque, no blending: drawn at once, never sorted.
inline constexpr uint32_t OPAQUE_WORD = 0x0008441B;

struct DrawnVertex {
    Vector3 position;
    uint32_t colour;
    float u;
    float v;
};

struct RecordedDraw {
    uint32_t vertexCount;
    uint32_t triangleCount;
    std::vector<DrawnVertex> vertices;
};

class LineDrawTest : public YY3DFrame {
protected:
    void SetUp() override
    {
        YY3DFrame::SetUp();
        PointGroupClass::Init();
        core.Clear_Calls();
    }
    void TearDown() override
    {
        SortingRendererClass::Deinit();
        PointGroupClass::Shutdown();
        YY3DFrame::TearDown();
    }

    // Every indexed draw (slot 46) since the last Clear_Calls.
    std::vector<RecordedDraw> Draws()
    {
        std::vector<RecordedDraw> draws;
        const RecordedCall* buffer = nullptr;
        for (const RecordedCall& call : core.calls) {
            if (call.slot == 44 && call.args[0] == 0)
                buffer = &call;
            if (call.slot != 46)
                continue;
            RecordedDraw draw{call.args[3], call.args[5], {}};
            if (buffer != nullptr && buffer->pointer != nullptr) {
                const uint32_t stride = buffer->args[2];
                const std::vector<uint8_t>& bytes =
                    core.Buffer_Bytes(static_cast<CoreBuffer*>(const_cast<void*>(buffer->pointer)));
                for (uint32_t i = 0; i < draw.vertexCount; ++i) {
                    const size_t at = size_t(call.args[1] + call.args[2] + i) * stride;
                    if (at + stride > bytes.size())
                        break;
                    DrawnVertex vertex;
                    std::memcpy(&vertex.position, &bytes[at], 12);
                    std::memcpy(&vertex.colour, &bytes[at + 24], 4);
                    std::memcpy(&vertex.u, &bytes[at + 28], 4);
                    std::memcpy(&vertex.v, &bytes[at + 32], 4);
                    draw.vertices.push_back(vertex);
                }
            }
            draws.push_back(std::move(draw));
        }
        return draws;
    }
};

// A share buffer filled from a list; the caller owns the one reference.
template <typename T>
ShareBufferClass<T>* Share_Of(const std::vector<T>& values)
{
    auto* buffer = new ShareBufferClass<T>(int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        buffer->Get_Array()[i] = values[i];
    return buffer;
}
