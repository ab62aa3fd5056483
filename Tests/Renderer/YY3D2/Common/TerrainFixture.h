#pragma once
// The render core on the CPU fake back end drawing terrain: a terrain pixel shader that keeps its
// source, the layer files written into a folder of the test's own, a height field, a detail table and
// the relief and class atlases as core textures.
#include <cstdint>
#include <string>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"
#include "Renderer/YY3D2/Common/ShadowPass.h"
#include "Renderer/YY3D2/Common/TerrainRecords.h"
#include "Tests/Renderer/YY3D2/Common/DrawFixture.h"
#include "Tests/Renderer/YY3D2/Common/ShadowCamera.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"

class TerrainTest : public DrawTest {
protected:
    static constexpr uint32_t FORMAT_R8G8B8A8 = 28;
    static constexpr uint32_t ENGINE_A8R8G8B8 = 21;

    void TearDown() override
    {
        if (terrainShader != nullptr)
            core->Release_Pixel_Shader(terrainShader);
        for (CoreTexture* texture : textures)
            core->Release_Texture(texture);
        core->Set_Terrain_Data_Folder("");
        DrawTest::TearDown();
    }
    // Drawing with the terrain's own pixel shader set, the layer files below the test's folder.
    bool Start_Terrain()
    {
        files.Add("shaders\\sm4\\terraintess.hs.hlsl", "// hull\n");
        files.Add("shaders\\sm4\\terraintess.ds.hlsl", "// domain\n");
        files.Add("shaders\\sm4\\terraintessprobe.ps.hlsl", "// probe\n");
        for (const char* file :
             {"fullscreen.vs.hlsl", "depthresolve.ps.hlsl", "shadow.vs.hlsl", "shadow.ps.hlsl", "shadowmask.ps.hlsl"}) {
            files.Add(std::string("shaders\\sm4\\") + file, std::string("// ") + file + "\n");
        }
        if (!Start_Drawing())
            return false;
        core->Set_Terrain_Data_Folder(data.path());
        return New_Terrain_Shader();
    }
    // A new terrain shader record (no variants yet) in place of the current one.
    bool New_Terrain_Shader()
    {
        if (terrainShader != nullptr)
            core->Release_Pixel_Shader(terrainShader);
        terrainShader = nullptr;
        const std::string source = "// terrain\n";
        if (core->Create_Pixel_Shader(source.c_str(), static_cast<uint32_t>(source.size()), "terrain.ps.hlsl",
                                      &terrainShader) != YY3D_OK) {
            return false;
        }
        core->Set_Pixel_Shader(terrainShader);
        return true;
    }
    // A valid layer file of one colour.
    static std::string Layer_File(ArtWriter::Rgba colour, uint32_t size = 4, uint32_t levels = 1)
    {
        ArtWriter::DdsDescription description;
        description.width = description.height = size;
        description.format = FORMAT_R8G8B8A8;
        description.mipLevels = levels;
        description.levels = {ArtWriter::Fill::Solid(colour)};
        return ArtWriter::Write_Dds(description);
    }
    void Write_Detail_Files(ArtWriter::Rgba a = {200, 60, 30, 255}, ArtWriter::Rgba b = {20, 220, 90, 255})
    {
        data.writeFile("ProjectData/Textures/BodenDetail/detail_a.dds", Layer_File(a));
        data.writeFile("ProjectData/Textures/BodenDetail/detail_b.dds", Layer_File(b));
    }
    void Write_Rock_Files()
    {
        data.writeFile("ProjectData/Textures/Berge/fels_grob.dds", Layer_File({90, 90, 90, 255}));
        data.writeFile("ProjectData/Textures/Berge/fels_fein.dds", Layer_File({150, 140, 130, 255}));
    }
    // A table of the atlas the terrain renderer builds (2048 texels, pitch 72, tile 64).
    static TerrainDetailTable Table(int32_t columns, int32_t rows, uint32_t detailClass = 1, float pitch = 72.0f)
    {
        TerrainDetailTable table = {};
        table.atlasWidth = 2048.0f;
        table.atlasHeight = 2048.0f;
        table.tilePitch = pitch;
        table.tileSize = 64.0f;
        table.columns = columns;
        table.rows = rows;
        for (uint32_t i = 0; i < TERRAIN_DETAIL_CELLS; ++i) {
            table.classWords[i] = detailClass;
            table.averageColours[i] = 0xFF808080u;
        }
        return table;
    }
    void Set_Height_Field(uint32_t width = 8, uint32_t height = 8, uint8_t fill = 40)
    {
        heights.assign(size_t(width) * height, fill);
        core->Set_Terrain_Height_Field(heights.data(), width, height, 2, 10.0f, 0.625f);
    }
    // A 4 × 4 A8R8G8B8 core texture (released at the end).
    CoreTexture* Atlas()
    {
        CoreTexture* texture = nullptr;
        if (core->Create_Texture(4, 4, 1, 0, ENGINE_A8R8G8B8, 0, &texture) != YY3D_OK)
            return nullptr;
        textures.push_back(texture);
        return texture;
    }
    void Draw(uint32_t type = TRIANGLE_LIST, uint32_t primitives = 1)
    {
        struct Vertex {
            float position[3];
            uint32_t colour;
        };
        std::vector<Vertex> vertices(3 * primitives, Vertex{{0, 0, 0}, 0xFF808080u}); // enough for any type
        core->Draw_Primitive_User(type, primitives, vertices.data(), sizeof(Vertex));
    }
    // The pixel shader the last draw bound.
    const void* Last_Pixel_Shader() const
    {
        const std::vector<FakeGpu::Call> bound = Gpu().Calls_Named("PSSetShader");
        return bound.empty() ? nullptr : bound.back().object;
    }
    const void* Variant(uint32_t slot) const
    {
        return terrainShader->derived[slot] != nullptr ? terrainShader->derived[slot]->shader : nullptr;
    }
    // Buffers bound at a slot of a stage ("PSSetConstantBuffers", "VSSetShaderResources" ...) since a mark.
    std::vector<const void*> Bound_At(size_t mark, const char* call, uint32_t slot) const
    {
        std::vector<const void*> bound;
        for (const FakeGpu::Call& found : Since(mark, call)) {
            if (found.value == slot && !found.objects.empty())
                bound.push_back(found.objects[0]);
        }
        return bound;
    }
    const TerrainPassState& Terrain() const { return core->Get_Terrain_State(); }

    // A frame with the shadow map (flag EFFECT_SHADOW_MAP set by the caller): a camera above the
    // origin, the sun, one caster, the end of the scene (maps, mask and atmosphere).
    void Shadow_Frame()
    {
        Matrix4x4 view;
        Matrix4x4 projection;
        ShadowCamera::Look_At_Origin(0.0f, -300.0f, 400.0f, 1000.0f, &view, &projection);
        core->Set_Transform(2, view);
        core->Set_Transform(3, projection);
        ShadowLightDesc light = {};
        light.direction[0] = -1.0f;
        light.direction[1] = -0.5f;
        light.direction[2] = 2.0f;
        light.colour[0] = light.colour[1] = light.colour[2] = 1.0f;
        light.maxHeight = 20.0f;
        std::memcpy(light.view, &view, 64);
        std::memcpy(light.projection, &projection, 64);
        core->Begin_Shadow_Map(&light);
        Draw();
        core->Finish_Scene_Effects();
    }
    // The shadow mask's (and the atmosphere's) constants as last uploaded.
    float Mask_Constant(uint32_t index) const
    {
        return Float_At(Bytes_Of(core->Get_Shadow_State().maskBuffer.Get()), index);
    }

    Tests::TempFolder data;
    CorePixelShader* terrainShader = nullptr;
    std::vector<CoreTexture*> textures;
    std::vector<uint8_t> heights;
};
