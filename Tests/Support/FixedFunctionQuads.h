#pragma once
// For GPU tests that draw with the render core's fixed-function shaders: the vertex of their quads
// (position, normal, texture coordinates) with its declaration, and the start that finds the shaders
// beside the test program and keeps their compiled forms in a cache folder of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Tests/Support/TempFolder.h"

namespace GpuTest {

struct QuadVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

inline const YY3DVertexElement QUAD_VERTEX_ELEMENTS[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                                         {0, 12, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_NORMAL, 0},
                                                         {0, 24, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 0},
                                                         {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};

// The shader cache folder of this test program: inside its process's own folder.
inline std::filesystem::path Shader_Cache_Root()
{
    return Tests::Process_Temp_Folder().path("shader-cache");
}

// Makes the program's folder the working folder (the build places the shaders there, as beside the
// game's) and points the shader cache at this process's own folder; false when the program's folder
// cannot be entered.
inline bool Enter_Program_Folder()
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0 || chdir(std::filesystem::path(self).parent_path().c_str()) != 0)
        return false;
    setenv("LOCALAPPDATA", Shader_Cache_Root().c_str(), 1);
    return true;
}

// Enter_Program_Folder, checked, with the cache started afresh. Call from SetUp.
inline void Use_Shaders_Beside_Program()
{
    ASSERT_TRUE(Enter_Program_Folder());
    ASSERT_TRUE(std::filesystem::exists("shaders/sm4/ffp.vs.hlsl"))
        << "the build places the shaders beside the programs";
    Reset_Shader_Cache();
}

// Draws the quad (a triangle strip, its four corners in the order top left, top right, bottom left,
// bottom right) in one colour: unlit, not culled, stage 0 selecting the texture factor.
inline void Draw_Flat_Quad(RenderCore& core, const QuadVertex quad[4], uint32_t colour)
{
    CoreVertexDeclaration* declaration = nullptr;
    ASSERT_EQ(core.Create_Vertex_Declaration(QUAD_VERTEX_ELEMENTS, &declaration), YY3D_OK);
    core.Set_Vertex_Declaration(declaration);
    core.Set_Render_State(22, 1);          // no culling
    core.Set_Render_State(137, 0);         // no lighting
    core.Set_Render_State(60, colour);     // the texture factor
    core.Set_Texture_Stage_State(0, 1, 2); // colour: argument 1,
    core.Set_Texture_Stage_State(0, 2, 3); // the texture factor
    core.Draw_Primitive_User(5, 2, quad, sizeof(QuadVertex));
    core.Set_Vertex_Declaration(nullptr);
    core.Release_Vertex_Declaration(declaration);
}

} // namespace GpuTest
