/*
 * Draws two overlays in normalised screen coordinates, a small dot and a full-screen fade quad,
 * from a colour and a fade setting that static setters write into state shared by the class.
 * Render creates the buffers on first use, rewrites the dot's vertices only when the changed flag
 * is up, and rewrites the fade quad at each draw. Both overlays use one index buffer and one
 * material, so the fade depends on applyDotState having run first.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DStatusCircle.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DTerrainShaders.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

using namespace Y3DDeviceStates;

namespace {

constexpr float DOT_RADIUS = 0.02f;
constexpr float DOT_X = 0.95f;
constexpr float DOT_Y = 0.67f;
constexpr uint32_t DOT_ALPHA = 127;
constexpr int32_t GAME_MODE_SHELL = 4;
constexpr int32_t GAME_MODE_NONE = 6;

bool Show_Team_Dot()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->showTeamDot;
}

} // namespace

Y3DStatusCircle::~Y3DStatusCircle()
{
    releaseBuffers();
}

void Y3DStatusCircle::Get_Local_Sphere(SphereClass& sphere) const
{
    sphere.Center = Vector3(500.0f, 500.0f, 0.0f);
    sphere.Radius = std::sqrt(500000.0f);
}

void Y3DStatusCircle::Get_Local_Box(AxisBoxClass& box) const
{
    box.Center = Vector3(0.0f, 0.0f, 0.0f);
    box.Extent = Vector3(1000.0f, 1000.0f, 1000.0f);
}

void Y3DStatusCircle::setStatusColor(uint32_t rgb)
{
    // Only the low 24 bits are kept; the dot's alpha comes from DOT_ALPHA. The flag goes up even
    // for an unchanged colour, which costs one vertex rewrite at the next dot draw.
    shared.colour = rgb & 0xFFFFFF;
    shared.changed = true;
}

void Y3DStatusCircle::setFade(int32_t kind, float value)
{
    shared.fadeKind = kind;
    shared.fadeValue = value;
}

void Y3DStatusCircle::buildDotVertices(uint32_t rgb, Vertex out[DOT_VERTEX_COUNT])
{
    const uint32_t colour = (DOT_ALPHA << 24) | (rgb & 0xFFFFFF);
    auto angle = [](int i) {
        // Rim points are 18 degrees apart. Index 20 returns exactly 0 instead of a rounded full
        // turn, so the last triangle ends on the very point where the first began and the circle
        // closes without a gap.
        return i == TRIANGLE_COUNT ? 0.0f : static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / TRIANGLE_COUNT;
    };
    for (int i = 0; i < TRIANGLE_COUNT; ++i) {
        const float a0 = angle(i);
        const float a1 = angle(i + 1);
        out[i * 3 + 0] = {0.0f, 0.0f, 0.0f, colour, 0.0f, 0.0f};
        out[i * 3 + 1] = {DOT_RADIUS * std::cos(a0), DOT_RADIUS * std::sin(a0), 0.0f, colour, 0.0f, 0.0f};
        out[i * 3 + 2] = {DOT_RADIUS * std::cos(a1), DOT_RADIUS * std::sin(a1), 0.0f, colour, 0.0f, 0.0f};
    }
}

void Y3DStatusCircle::buildFadeVertices(float value, Vertex out[FADE_VERTEX_COUNT])
{
    // Truncates: 0.5 gives 127 and 1.0 gives 255. The mask keeps one byte, so the value has to
    // stay within 0..1 for the grey to follow it.
    const uint32_t v = static_cast<uint32_t>(value * 255.0f) & 0xFF;
    const uint32_t colour = 0xFF000000u | (v << 16) | (v << 8) | v;
    const float corners[FADE_VERTEX_COUNT][2] = {{-1, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    for (uint32_t i = 0; i < FADE_VERTEX_COUNT; ++i)
        out[i] = {corners[i][0], corners[i][1], 0.0f, colour, 0.0f, 0.0f};
}

void Y3DStatusCircle::releaseBuffers()
{
    if (indexBuffer != nullptr)
        indexBuffer->Release_Ref();
    if (dotBuffer != nullptr)
        dotBuffer->Release_Ref();
    if (fadeBuffer != nullptr)
        fadeBuffer->Release_Ref();
    if (material != nullptr)
        material->Release_Ref();
    // Cleared pointers let this run again without a second release, and a null indexBuffer is what
    // makes Render build the buffers anew.
    indexBuffer = nullptr;
    dotBuffer = nullptr;
    fadeBuffer = nullptr;
    material = nullptr;
}

bool Y3DStatusCircle::createBuffers()
{
    // New buffers hold no dot yet, so the flag is raised to make the next dot draw fill them even
    // if the colour stayed the same.
    shared.changed = true;
    releaseBuffers();
    triangleCount = TRIANGLE_COUNT;
    auto* indices = new DeviceIndexBufferClass(DOT_VERTEX_COUNT, 0);
    indexBuffer = indices;
    auto* dots = new DeviceVertexBufferClass(VERTEX_FORMAT, DOT_VERTEX_COUNT, 0, sizeof(Vertex));
    dotBuffer = dots;
    auto* fade = new DeviceVertexBufferClass(VERTEX_FORMAT, FADE_VERTEX_COUNT, 0, sizeof(Vertex));
    fadeBuffer = fade;
    if (indices->Get_Core_Buffer() == nullptr || dots->Get_Core_Buffer() == nullptr ||
        fade->Get_Core_Buffer() == nullptr) {
        // One missing device buffer drops them all; indexBuffer is null again, so the next Render
        // that gets this far retries.
        releaseBuffers();
        return false;
    }
    {
        IndexBufferLockClass lock(indexBuffer, 0);
        // Indices simply count from 0 to 59, as the triangles share no vertices. The fade quad
        // uses the first six of them.
        if (uint16_t* data = lock.Get_Index_Array())
            for (uint16_t i = 0; i < DOT_VERTEX_COUNT; ++i)
                data[i] = i;
    }
    material = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
    // This reference is the one releaseBuffers gives back.
    if (material != nullptr)
        material->Add_Ref();
    shader = DOT_SHADER;
    return true;
}

void Y3DStatusCircle::applyDotState()
{
    RenderDevice::Set_Material(material);
    RenderDevice::Set_Shader(ShaderClass(DOT_SHADER));
    RenderDevice::Set_Engine_Texture(0, nullptr);
    RenderDevice::Set_Index_Buffer(indexBuffer, 0);
}

void Y3DStatusCircle::Render(RenderInfoClass&)
{
    lastDrawn = DREW_NOTHING;
    if (TheGameLogic != nullptr) {
        const int32_t mode = TheGameLogic->getGameMode();
        if (mode == GAME_MODE_SHELL || mode == GAME_MODE_NONE)
            return;
    }
    if (indexBuffer == nullptr && !createBuffers())
        return;

    const bool dot = Show_Team_Dot();
    if (dot) {
        if (shared.changed) {
            shared.changed = false;
            Vertex vertices[DOT_VERTEX_COUNT];
            buildDotVertices(shared.colour, vertices);
            VertexBufferLockClass lock(dotBuffer, 0);
            if (void* data = lock.Get_Data())
                std::memcpy(data, vertices, sizeof(vertices));
            ++rebuilds;
        }
        applyDotState();
        RenderDevice::Set_Vertex_Buffer(dotBuffer);
        Matrix3D world;
        world.Set_Translation(Vector3(DOT_X, DOT_Y, 0.0f));
        RenderDevice::Set_Transform(TRANSFORM_WORLD, world);
        RenderDevice::Draw_Triangles(0, static_cast<uint16_t>(triangleCount), 0, DOT_VERTEX_COUNT);
        lastDrawn |= DREW_DOT;
    }

    if (shared.fadeKind == 0)
        return;
    // Without the dot, the material, the empty texture stage and the index buffer that the quad
    // needs have not been set yet.
    if (!dot)
        applyDotState();
    // Removes the dot's translation, which would push the quad away from the screen's centre.
    RenderDevice::Set_World_Identity();
    Vertex vertices[FADE_VERTEX_COUNT];
    buildFadeVertices(shared.fadeValue, vertices);
    {
        VertexBufferLockClass lock(fadeBuffer, 0);
        if (void* data = lock.Get_Data())
            std::memcpy(data, vertices, sizeof(vertices));
    }
    RenderDevice::Set_Shader(ShaderClass(FADE_SHADER));
    RenderDevice::Set_Vertex_Buffer(fadeBuffer);
    // The shader's blending first, so the kinds below override it for their draws. The quad has no
    // texture: its colour is the vertex colour.
    RenderDevice::Apply_Dirty_State();
    RenderDevice::Set_Texture_Stage_State(0, TerrainStageState::COLOR_OP, TerrainStageState::OP_SELECT_ARG1);
    RenderDevice::Set_Texture_Stage_State(0, TerrainStageState::COLOR_ARG1, TerrainStageState::ARG_DIFFUSE);
    RenderDevice::Set_Texture_Stage_State(0, TerrainStageState::ALPHA_OP, TerrainStageState::OP_SELECT_ARG1);
    RenderDevice::Set_Texture_Stage_State(0, TerrainStageState::ALPHA_ARG1, TerrainStageState::ARG_DIFFUSE);
    auto drawQuad = [] { RenderDevice::Draw_Triangles(0, 2, 0, FADE_VERTEX_COUNT); };
    switch (shared.fadeKind) {
    case 1:
        RenderDevice::Set_Render_State(BLEND_OP, BLEND_OP_REVERSE_SUBTRACT);
        drawQuad();
        // Put back to add, since the blend operation would otherwise stay on subtract for later
        // draws.
        RenderDevice::Set_Render_State(BLEND_OP, BLEND_OP_ADD);
        break;
    case 3:
        RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_DEST_COLOR);
        RenderDevice::Set_Render_State(DEST_BLEND, BLEND_SRC_COLOR);
        // Source x destination is added twice, so each draw scales the frame by 2 x value. At 0.75
        // the byte is 191, the factor about 1.5, and two draws give about 2.24, with each result
        // capped at 1.
        drawQuad();
        drawQuad();
        break;
    case 4:
        RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_ZERO);
        RenderDevice::Set_Render_State(DEST_BLEND, BLEND_SRC_COLOR);
        drawQuad();
        break;
    default: drawQuad(); break;
    }
    lastDrawn |= DREW_FADE;
    // Blend and stage states were changed behind the shader word, so the remembered word no longer
    // matches the device.
    ShaderClass::Invalidate();
}
