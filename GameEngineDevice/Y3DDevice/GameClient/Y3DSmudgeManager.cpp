/*
 * Turns the used smudges into one vertex list and draws it over the scene, textured with a copy of
 * that scene. For each smudge, render calls projectSmudge and then smudgeVertices; the order
 * matters, because the second reads the positions and texture coordinates that the first stores in
 * the smudge. A draw-and-read-back test runs once while the scene goes into a texture, and its
 * stored result decides whether later calls draw. Test and drawing share copyFrameToTexture, whose
 * texture is made on demand, while the index buffer comes from reAcquireResources. The manager
 * owns both and drops them in releaseResources.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DSmudgeManager.h"

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DTerrainShaders.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DViewSpaceDraw.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Y3DDeviceStates;

namespace {

constexpr uint32_t TEST_EDGE = 8;
// Eight rows of eight pixels at 4 bytes each fill exactly 256 bytes. With a wider format the read
// stops after the rows that fit, for example four rows at 8 bytes a pixel.
constexpr uint32_t READ_BACK_LIMIT = 256;
constexpr uint32_t TEST_COLOUR = 0x12345678;
// Source alpha over inverse source alpha, no depth write, depth less-or-equal, colour write,
// textured, vertex colour modulated.
constexpr uint32_t SMUDGE_SHADER = ShaderClass::PASS_LEQUAL | ShaderClass::COLOR_WRITE |
                                   (ShaderClass::DSTBLEND_ONE_MINUS_SRC_ALPHA << ShaderClass::DST_BLEND_SHIFT) |
                                   (1u << ShaderClass::PRIMARY_GRADIENT_SHIFT) |
                                   (ShaderClass::SRCBLEND_SRC_ALPHA << ShaderClass::SRC_BLEND_SHIFT) |
                                   ShaderClass::TEXTURING;
// The fan of four triangles around vertex 4.
constexpr uint16_t FAN[12] = {0, 4, 3, 3, 4, 2, 2, 4, 1, 1, 4, 0};

// One matrix row applied to a point whose fourth coordinate is 1, which is why row.W is added
// unscaled.
float dot4(const Vector4& row, const Vector3& p)
{
    return row.X * p.X + row.Y * p.Y + row.Z * p.Z + row.W;
}

} // namespace

Y3DSmudgeManager::~Y3DSmudgeManager()
{
    // A virtual call in a destructor goes no further than this class, so an override in a derived
    // class would not run here.
    releaseResources();
}

void Y3DSmudgeManager::releaseResources()
{
    // Both pointers are nulled after their release, so calling this twice in a row, or before
    // anything was acquired, does nothing more.
    if (m_frameCopy != nullptr)
        RenderDevice::Release_Texture(m_frameCopy);
    m_frameCopy = nullptr;
    // drawTestQuad reads a zero size as "no copy yet" and then uses 1 as its texture extent.
    m_frameCopyWidth = m_frameCopyHeight = m_frameCopyFormat = 0;
    if (m_indexBuffer != nullptr)
        m_indexBuffer->Release_Ref();
    m_indexBuffer = nullptr;
}

void Y3DSmudgeManager::reAcquireResources()
{
    // Releasing first keeps a repeated call from losing the reference to the earlier index buffer.
    releaseResources();
    int32_t width = 0, height = 0, bits = 0;
    bool windowed = false;
    RenderDevice::Get_Render_Target_Resolution(width, height, bits, windowed);
    // Used by drawTestQuad to convert pixels into screen coordinates.
    m_backBufferWidth = static_cast<float>(width);
    m_backBufferHeight = static_cast<float>(height);
    // Five vertices and twelve indices per smudge. The draw call in render passes the same batch
    // size with 5 vertices and 4 triangles, so these numbers must change together.
    m_indexBuffer = makeItemIndexBuffer(SMUDGES_PER_BATCH, 5, FAN, 12);
}

// The returned texture stays owned by the manager and callers do not release it. The pointer holds
// until the target's size or format changes or the resources are released.
CoreTexture* Y3DSmudgeManager::copyFrameToTexture()
{
    CoreSurface* target = nullptr;
    // From here on the surface reference is ours, and each later return path gives it back.
    if (RenderDevice::Get_Render_Target(&target) != 0 || target == nullptr)
        return nullptr;
    YY3DSurfaceDesc desc{};
    if (RenderDevice::Get_Surface_Desc(target, &desc) != 0 || desc.width == 0 || desc.height == 0) {
        RenderDevice::Release_Surface(target);
        return nullptr;
    }
    if (m_frameCopy == nullptr || m_frameCopyWidth != desc.width || m_frameCopyHeight != desc.height ||
        m_frameCopyFormat != desc.format) {
        if (m_frameCopy != nullptr)
            RenderDevice::Release_Texture(m_frameCopy);
        m_frameCopy = nullptr;
        if (RenderDevice::Create_Render_Target(desc.width, desc.height, desc.format, &m_frameCopy) != 0 ||
            m_frameCopy == nullptr) {
            // The stored size may still describe the previous copy after a failure, but the null
            // pointer alone forces a new attempt on the next call.
            m_frameCopy = nullptr;
            RenderDevice::Release_Surface(target);
            return nullptr;
        }
        m_frameCopyWidth = desc.width;
        m_frameCopyHeight = desc.height;
        m_frameCopyFormat = desc.format;
    }
    CoreSurface* level = nullptr;
    bool copied = false;
    if (RenderDevice::Get_Surface_Level(m_frameCopy, 0, &level) == 0 && level != nullptr) {
        copied = RenderDevice::Copy_Surface(level, nullptr, target, nullptr, 0) == 0;
        RenderDevice::Release_Surface(level);
    }
    RenderDevice::Release_Surface(target);
    // After a failed copy the texture is kept for the next call, but null is returned so that the
    // caller does not draw an older frame.
    return copied ? m_frameCopy : nullptr;
}

// Copies the corner square into a small image surface of the same format and reads it from there,
// so the bytes are the target's raw pixels without conversion. A target smaller than 8 pixels on
// either side fails.
bool Y3DSmudgeManager::readBackPixels(uint8_t* out, uint32_t capacity, uint32_t& written)
{
    written = 0;
    CoreSurface* target = nullptr;
    if (RenderDevice::Get_Render_Target(&target) != 0 || target == nullptr)
        return false;
    YY3DSurfaceDesc desc{};
    bool ok = false;
    if (RenderDevice::Get_Surface_Desc(target, &desc) == 0 && desc.width >= TEST_EDGE && desc.height >= TEST_EDGE) {
        if (CoreSurface* copy = nullptr;
            RenderDevice::Create_Image_Surface(TEST_EDGE, TEST_EDGE, desc.format, &copy) == 0 && copy != nullptr) {
            const RECT rect{0, 0, static_cast<int32_t>(TEST_EDGE), static_cast<int32_t>(TEST_EDGE)};
            if (RenderDevice::Copy_Surface(copy, nullptr, target, &rect, 0) == 0) {
                YY3DLockedRect locked{};
                if (RenderDevice::Lock_Surface(copy, &locked, nullptr, 0) == 0 && locked.bits != nullptr) {
                    const uint32_t unit = RenderDevice::Get_Format_Unit_Size(desc.format);
                    const uint32_t row = unit * TEST_EDGE;
                    // Only whole rows are written; a row that would pass the capacity ends the
                    // loop.
                    for (uint32_t y = 0; y < TEST_EDGE && written + row <= capacity; ++y) {
                        // The surface's pitch can be larger than the row, so rows are packed
                        // together here. Padding bytes would otherwise enter the comparison in
                        // testHardwareSupport.
                        std::memcpy(out + written,
                                    static_cast<const uint8_t*>(locked.bits) + size_t(y) * uint32_t(locked.pitch), row);
                        written += row;
                    }
                    RenderDevice::Unlock_Surface(copy);
                    // A capacity too small for even one row counts as failure, so success always
                    // means at least one row to compare.
                    ok = written > 0;
                }
            }
            RenderDevice::Release_Surface(copy);
        }
    }
    RenderDevice::Release_Surface(target);
    return ok;
}

void Y3DSmudgeManager::drawTestQuad(CoreTexture* texture, uint32_t colour)
{
    const float w = m_backBufferWidth > 0.0f ? m_backBufferWidth : static_cast<float>(TEST_EDGE);
    const float h = m_backBufferHeight > 0.0f ? m_backBufferHeight : static_cast<float>(TEST_EDGE);
    // Eight pixels expressed in the -1..1 screen range, which is 2 units wide. On an 800 x 600
    // target x1 is -1 + 16/800 = -0.98 and y1 is 1 - 16/600, about 0.973.
    const float x1 = -1.0f + 2.0f * TEST_EDGE / w;
    const float y1 = 1.0f - 2.0f * TEST_EDGE / h;
    // The same eight pixels as a share of the frame copy, 8/800 = 0.01, so each texel lands on the
    // pixel it was copied from.
    const float us = m_frameCopyWidth > 0 ? TEST_EDGE / static_cast<float>(m_frameCopyWidth) : 1.0f;
    const float vs = m_frameCopyHeight > 0 ? TEST_EDGE / static_cast<float>(m_frameCopyHeight) : 1.0f;
    const float corners[4][4] = {
        {-1.0f, 1.0f, 0.0f, 0.0f}, {-1.0f, y1, 0.0f, vs}, {x1, y1, us, vs}, {x1, 1.0f, us, 0.0f}};
    std::vector<ViewSpaceVertex> quad(4);
    for (int i = 0; i < 4; ++i)
        quad[size_t(i)] = {corners[i][0], corners[i][1], 0.0f, 0, 0, 0, colour, corners[i][2], corners[i][3], 0, 0};
    // Opaque, depth test always, no depth write, the texture when one is given.
    uint32_t bits = (ShaderClass::OPAQUE_DEFAULT & ~ShaderClass::DEPTH_COMPARE_MASK & ~ShaderClass::DEPTH_WRITE &
                     ~ShaderClass::CULL) |
                    ShaderClass::PASS_ALWAYS;
    if (texture != nullptr)
        bits |= ShaderClass::TEXTURING;
    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
    RenderDevice::Set_Shader(ShaderClass(bits));
    // The engine texture is cleared and the pending state applied before the device texture is
    // bound directly, so that this change is not still outstanding when the direct binding is
    // made.
    RenderDevice::Set_Engine_Texture(0, nullptr);
    RenderDevice::Apply_Dirty_State();
    RenderDevice::Set_Texture(0, texture);
    static const uint16_t QUAD[6] = {3, 0, 2, 2, 0, 1};
    // The buffer serves this one quad and is released at once; without it nothing is drawn.
    if (IndexBufferClass* indices = makeItemIndexBuffer(1, 4, QUAD, 6)) {
        drawViewSpaceItems(quad, 4, 2, 1, indices);
        indices->Release_Ref();
    }
    RenderDevice::Set_Texture(0, nullptr);
}

bool Y3DSmudgeManager::testHardwareSupport()
{
    // A stored result is final, so the drawing below happens only while the state is untested.
    if (m_hardwareSupport != SUPPORT_UNTESTED)
        return m_hardwareSupport == SUPPORT_PRESENT;
    // A missing render-target texture is recorded as no support, whereas being outside
    // render-to-texture records nothing and leaves the test for a later call.
    if (Y3DShaderManager::getRenderTargetTexture() == nullptr) {
        m_hardwareSupport = SUPPORT_NONE;
        return false;
    }
    if (!Y3DShaderManager::isRenderingToTexture())
        return false;
    // The quad drawn in a known colour at the top-left corner and read back; then the frame copied
    // and the quad drawn again from the copy, textured in white: both reads must be byte-equal.
    Matrix4x4 world, view, projection;
    // The test quad is placed directly in screen coordinates, so the scene's three transforms are
    // saved here and put back before the result is stored.
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_WORLD, world);
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, view);
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_PROJECTION, projection);
    RenderDevice::Set_World_Identity();
    RenderDevice::Set_View_Identity();
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, Matrix4x4());
    uint8_t first[READ_BACK_LIMIT];
    uint8_t second[READ_BACK_LIMIT];
    uint32_t firstBytes = 0, secondBytes = 0;
    bool equal = false;
    drawTestQuad(nullptr, TEST_COLOUR);
    if (readBackPixels(first, sizeof(first), firstBytes)) {
        if (CoreTexture* copy = copyFrameToTexture()) {
            drawTestQuad(copy, 0xFFFFFFFFu);
            // The byte counts are compared first, so memcmp reads only bytes that both reads have
            // filled.
            equal = readBackPixels(second, sizeof(second), secondBytes) && secondBytes == firstBytes &&
                    std::memcmp(first, second, firstBytes) == 0;
        }
    }
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, world);
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, view);
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, projection);
    ShaderClass::Invalidate();
    m_hardwareSupport = equal ? SUPPORT_PRESENT : SUPPORT_NONE;
    return equal;
}

void Y3DSmudgeManager::projectSmudge(Smudge& smudge, const Matrix3D& view, const Matrix4x4& projection, float us,
                                     float vs)
{
    // The corners are spread from the centre in view space, so the square faces the camera
    // whatever its direction. The size is the full edge length.
    const Vector3 c = view * smudge.position;
    const float h = smudge.size * 0.5f;
    const Vector3 corners[4] = {Vector3(c.X - h, c.Y + h, c.Z), Vector3(c.X - h, c.Y - h, c.Z),
                                Vector3(c.X + h, c.Y - h, c.Z), Vector3(c.X + h, c.Y + h, c.Z)};
    bool outU = false;
    bool outV = false;
    for (int i = 0; i < 4; ++i) {
        const Vector3& p = corners[i];
        const float wDot = dot4(projection[3], p);
        // A zero divisor gives w = 0, which places the corner at the middle of the view, (us/2,
        // vs/2), instead of dividing by zero.
        const float w = wDot != 0.0f ? 1.0f / wDot : 0.0f;
        // Maps the screen range -1..1 to 0..us, and for v to 0..vs with the axis flipped, as
        // texture rows run downwards. With us = vs = 1, the point (-0.5, 0.5) becomes (0.25,
        // 0.25).
        const float u = (dot4(projection[0], p) * w + 1.0f) * us * 0.5f;
        const float v = (1.0f - dot4(projection[1], p) * w) * vs * 0.5f;
        smudge.vertices[i].position = p;
        smudge.vertices[i].uv = Vector2(u, v);
        // Written as a negated range test so that a NaN coordinate also counts as outside.
        outU = outU || !(u >= 0.0f && u <= us);
        outV = outV || !(v >= 0.0f && v <= vs);
    }
    // The axes are handled separately: a smudge crossing the left edge loses its horizontal
    // displacement but keeps the vertical one. The zero is written into the smudge itself.
    if (outU)
        smudge.offset.X = 0.0f;
    if (outV)
        smudge.offset.Y = 0.0f;
    smudge.vertices[4].position = c;
    const Vector2& c0 = smudge.vertices[0].uv;
    // Offset 0 gives the midpoint of the corners, hence no distortion. With u running from 0.2 to
    // 0.4 and an offset of 0.25, the centre samples 0.2 + 0.75 x 0.2 = 0.35 instead of 0.3.
    smudge.vertices[4].uv = Vector2(c0.X + (smudge.offset.X + 0.5f) * (smudge.vertices[3].uv.X - c0.X),
                                    c0.Y + (smudge.offset.Y + 0.5f) * (smudge.vertices[1].uv.Y - c0.Y));
}

void Y3DSmudgeManager::smudgeVertices(const Smudge& smudge, ViewSpaceVertex out[5])
{
    for (int i = 0; i < 5; ++i) {
        const Smudge::Vertex& v = smudge.vertices[i];
        uint32_t colour = CORNER_COLOUR;
        if (i == 4) {
            // Clamping first keeps the value within the eight alpha bits. An opacity of 0.5 gives
            // 127.5, cut to 127, and 2.0 gives 255. The corners keep the alpha of 0 in
            // CORNER_COLOUR, so the smudge fades out towards its edge.
            const float alpha = std::clamp(smudge.opacity, 0.0f, 1.0f) * 255.0f;
            colour = (static_cast<uint32_t>(alpha) << 24) | (CORNER_COLOUR & 0xFFFFFFu);
        }
        out[i] = {v.position.X, v.position.Y, v.position.Z, 0.0f, 0.0f, 0.0f, colour, v.uv.X, v.uv.Y, 0.0f, 0.0f};
    }
}

void Y3DSmudgeManager::render(RenderInfoClass& info)
{
    // The second check is needed because a stored pass returns true even when the scene is not
    // being rendered to a texture.
    if (!testHardwareSupport() || !Y3DShaderManager::isRenderingToTexture())
        return;
    TextureClass* target = Y3DShaderManager::getRenderTargetTexture();
    if (target == nullptr || target->Get_Width() == 0 || target->Get_Height() == 0)
        return;
    const Matrix3D& view = info.Camera.Get_View_Matrix();
    const Matrix4x4& projection = info.Camera.Get_Projection_Matrix();
    int32_t width = 0, height = 0, bits = 0;
    bool windowed = false;
    RenderDevice::Get_Render_Target_Resolution(width, height, bits, windowed);
    // The view may fill only part of the texture: 800 pixels in a 1024-wide texture give us =
    // 0.78125, the right-hand limit for projectSmudge.
    const float us = static_cast<float>(width) / static_cast<float>(target->Get_Width());
    const float vs = static_cast<float>(height) / static_cast<float>(target->Get_Height());
    // Geometry still waiting in the sorting renderer has to reach the target before the frame is
    // copied, or it would be missing inside the smudges.
    SortingRendererClass::Flush();

    std::vector<ViewSpaceVertex> vertices;
    for (SmudgeSet* set = m_usedSets.Head(); set != nullptr; set = set->Next())
        for (Smudge* smudge = set->smudges().Head(); smudge != nullptr; smudge = smudge->Next()) {
            projectSmudge(*smudge, view, projection, us, vs);
            ViewSpaceVertex five[5];
            smudgeVertices(*smudge, five);
            vertices.insert(vertices.end(), five, five + 5);
        }
    // Leaves before any render state is changed or a frame is copied.
    if (vertices.empty())
        return;

    const StatisticsPassScope counted(STATISTICS_HEAT_HAZE);
    // The vertices are already in view space, so only the projection may still act on them.
    RenderDevice::Set_World_Identity();
    RenderDevice::Set_View_Identity();
    RenderDevice::Set_Shader(ShaderClass(SMUDGE_SHADER));
    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
    RenderDevice::Set_Engine_Texture(0, nullptr);
    RenderDevice::Apply_Dirty_State();
    // Taken after the flush and before the first smudge is drawn, so no smudge appears in the
    // image that the others sample.
    CoreTexture* frame = copyFrameToTexture();
    RenderDevice::Set_Texture(0, frame != nullptr ? frame : target->Peek_Device_Texture());
    // A displaced centre near the border repeats the edge texels instead of wrapping to the
    // opposite side.
    for (uint32_t state : {SAMPLER_ADDRESS_U, SAMPLER_ADDRESS_V, SAMPLER_ADDRESS_W})
        RenderDevice::Set_Sampler_State(0, state, ADDRESS_CLAMP);
    RenderDevice::Set_Sampler_State(0, SAMPLER_MIN_FILTER, FILTER_LINEAR);
    RenderDevice::Set_Sampler_State(0, SAMPLER_MAG_FILTER, FILTER_LINEAR);
    // copyFrameToTexture fills level 0 only, so no other level may be sampled.
    RenderDevice::Set_Sampler_State(0, SAMPLER_MIP_FILTER, FILTER_NONE);
    // The frame's colour as it stands; the alpha from the vertex colour (opaque at the centre, clear
    // at the corners).
    RenderDevice::Set_Texture_Stage_State(0, TerrainStageState::COLOR_OP, TerrainStageState::OP_SELECT_ARG1);
    RenderDevice::Set_Texture_Stage_State(0, TerrainStageState::COLOR_ARG1, TerrainStageState::ARG_TEXTURE);
    RenderDevice::Set_Texture_Stage_State(0, TerrainStageState::ALPHA_OP, TerrainStageState::OP_SELECT_ARG1);
    RenderDevice::Set_Texture_Stage_State(0, TerrainStageState::ALPHA_ARG1, TerrainStageState::ARG_DIFFUSE);
    drawViewSpaceItems(vertices, 5, 4, SMUDGES_PER_BATCH, m_indexBuffer);
    // Puts the modulate operations back, since the select operations above would otherwise carry
    // over to later draws on this stage.
    RenderDevice::Set_Texture_Stage_State(0, TerrainStageState::COLOR_OP, TerrainStageState::OP_MODULATE);
    RenderDevice::Set_Texture_Stage_State(0, TerrainStageState::ALPHA_OP, TerrainStageState::OP_MODULATE);
    RenderDevice::Set_Texture(0, nullptr);
    ShaderClass::Invalidate();
}
