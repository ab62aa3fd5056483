#pragma once
// The render core on the CPU fake back end ready for the shadow pass: the fake compiler, the draw and
// effect shader files, the shadow-map effect bit, a camera above the ground looking down at the
// origin, and a triangle in a static vertex and index buffer to draw as a caster.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/ShadowPass.h"
#include "Tests/Renderer/YY3D2/Common/DrawFixture.h"
#include "Tests/Renderer/YY3D2/Common/ShadowCamera.h"

class ShadowTest : public DrawTest {
protected:
    static constexpr uint32_t VIEW = 2;
    static constexpr uint32_t PROJECTION = 3;
    static constexpr uint32_t WORLD = 256;

    void TearDown() override
    {
        for (CoreBuffer* buffer : buffers)
            core->Release_Vertex_Buffer(buffer);
        buffers.clear();
        DrawTest::TearDown();
    }

    bool Start_Shadows(uint32_t extraFlags = 0)
    {
        for (const char* file :
             {"fullscreen.vs.hlsl", "depthresolve.ps.hlsl", "shadow.vs.hlsl", "shadow.ps.hlsl", "shadowmask.ps.hlsl"}) {
            files.Add(std::string("shaders\\sm4\\") + file, std::string("// ") + file + "\n");
        }
        effects.flags = EFFECT_SHADOW_MAP | extraFlags;
        if (!Start_Drawing())
            return false;
        Set_Camera(0.0f, -300.0f, 400.0f, 1000.0f);
        vertices = Make_Buffer(4096, false, false);
        indices = Make_Buffer(1024, true, false);
        core->Set_Vertex_Buffer(0, vertices, 0, 16);
        core->Set_Index_Buffer(indices);
        return vertices != nullptr && indices != nullptr;
    }

    // A camera at (x, y, z) looking at the origin.
    void Set_Camera(float x, float y, float z, float far)
    {
        Matrix4x4 view;
        Matrix4x4 projection;
        ShadowCamera::Look_At_Origin(x, y, z, far, &view, &projection);
        core->Set_Transform(VIEW, view);
        core->Set_Transform(PROJECTION, projection);
        std::memcpy(light.view, &view, 64);
        std::memcpy(light.projection, &projection, 64);
    }

    // Opens the frame's shadow pass with the sun's direction; heights 0..20.
    bool Begin(float dx = -1.0f, float dy = -0.5f, float dz = 2.0f, float minHeight = 0.0f, float maxHeight = 20.0f)
    {
        light.direction[0] = dx;
        light.direction[1] = dy;
        light.direction[2] = dz;
        light.colour[0] = light.colour[1] = light.colour[2] = 1.0f;
        light.minHeight = minHeight;
        light.maxHeight = maxHeight;
        core->Begin_Shadow_Map(&light);
        return core->Is_Shadow_Map_Active();
    }

    CoreBuffer* Make_Buffer(uint32_t size, bool index, bool dynamic)
    {
        CoreBuffer* buffer = nullptr;
        const uint32_t usage = dynamic ? 0x200 : 0;
        const YY3DResult made = index ? core->Create_Index_Buffer(size, usage, 101, 0, &buffer)
                                      : core->Create_Vertex_Buffer(size, usage, 0, 0, &buffer);
        if (made != YY3D_OK)
            return nullptr;
        buffers.push_back(buffer);
        return buffer;
    }
    void Release_Buffer(CoreBuffer* buffer)
    {
        buffers.erase(std::find(buffers.begin(), buffers.end(), buffer));
        core->Release_Vertex_Buffer(buffer);
    }

    // One triangle list of `triangles` from the bound buffers.
    void Draw(uint32_t startIndex = 0, int32_t baseVertex = 0, uint32_t triangles = 1)
    {
        core->Draw_Indexed_Primitive(TRIANGLE_LIST, baseVertex, 0, 3 * triangles, startIndex, triangles);
    }
    void Move_Object(float x)
    {
        Matrix4x4 world;
        world[3] = {x, 0, 0, 1};
        core->Set_Transform(WORLD, world);
    }

    const ShadowPassState& Shadows() const { return core->Get_Shadow_State(); }
    uint32_t Casters() const { return Shadows().casterCount; }
    const ShadowCaster& Caster(uint32_t i) const { return Shadows().casters[i]; }

    // The mask constants as last uploaded to the 256-byte buffer.
    float Mask_Constant(uint32_t index) const { return Float_At(Bytes_Of(Shadows().maskBuffer.Get()), index); }

    ShadowLightDesc light = {};
    CoreBuffer* vertices = nullptr;
    CoreBuffer* indices = nullptr;
    std::vector<CoreBuffer*> buffers;
};
