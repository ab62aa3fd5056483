// The 2D renderer: primitives converted to device units when added, drawn in one indexed call.
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

#include <cstring>

#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

namespace {

// Direct3D 9 numbers for the state and texture stage settings made by the grey-scale branch of
// Render.
constexpr uint32_t RS_TEXTUREFACTOR = 60;
constexpr int32_t TOP_MULTIPLYADD = 25;
constexpr int32_t TOP_DOTPRODUCT3 = 24;
constexpr int32_t TA_CURRENT = 1;
constexpr int32_t TA_TEXTURE = 2;
constexpr int32_t TA_TFACTOR = 3;
constexpr int32_t TA_ALPHAREPLICATE = 0x20;

// Replaces only the two blend fields and keeps the other shader bits. The factors are shifted in
// unmasked, so each must fit its field: two bits for the source, three for the destination.
ShaderClass With_Blend(ShaderClass shader, uint32_t source, uint32_t destination)
{
    uint32_t bits = shader.Get_Bits();
    bits &= ~(3u << ShaderClass::SRC_BLEND_SHIFT) & ~(7u << ShaderClass::DST_BLEND_SHIFT);
    bits |= source << ShaderClass::SRC_BLEND_SHIFT | destination << ShaderClass::DST_BLEND_SHIFT;
    return ShaderClass(bits);
}

} // namespace

Render2DClass::Render2DClass(TextureClass* newTexture)
{
    Set_Texture(newTexture);
    Update_Bias();
}

Render2DClass::~Render2DClass()
{
    if (texture != nullptr)
        texture->Release_Ref();
}

// ---- set-up ----

void Render2DClass::Set_Coordinate_Range(const RectClass& range)
{
    // Maps Left and Right to -1 and 1, Top and Bottom to 1 and -1. With 0, 0, 800, 600 the scale
    // is 0.0025 and -0.00333 and the offset -1 and 1, so (400, 300) lands on (0, 0). The range
    // needs a width and height other than zero.
    coordinateScale.X = 2.0f / (range.Right - range.Left);
    coordinateScale.Y = -2.0f / (range.Bottom - range.Top);
    coordinateOffset.X = -(coordinateScale.X * range.Left) - 1.0f;
    coordinateOffset.Y = 1.0f - coordinateScale.Y * range.Top;
    Update_Bias();
}

void Render2DClass::Update_Bias()
{
    // Starts again from the unbiased offset, so repeated calls do not add up. The bias setters
    // only store their flags; a change counts from the next Set_Coordinate_Range, Reset or direct
    // call, and only for primitives added after it.
    biasedCoordinateOffset = coordinateOffset;
    if (usePixelBias && pixelBias) {
        // Half a pixel left and up.
        biasedCoordinateOffset.X += -1.0f / (screenResolution.Right - screenResolution.Left);
        // Device space is 2 units across the screen, so half a pixel is 1 / width, or 0.00125 at
        // 800.
        biasedCoordinateOffset.Y += 1.0f / (screenResolution.Bottom - screenResolution.Top);
    }
}

void Render2DClass::Set_Texture(TextureClass* newTexture)
{
    if (newTexture == texture)
        return;
    // The new reference is taken before the old one is dropped.
    if (newTexture != nullptr)
        newTexture->Add_Ref();
    if (texture != nullptr)
        texture->Release_Ref();
    texture = newTexture;
}

void Render2DClass::Set_Texture(const char* fileName)
{
    const DeviceLayerHooks& hooks = RenderDevice::Get_Device_Layer_Hooks();
    TextureClass* found = nullptr;
    if (hooks.getTexture != nullptr && fileName != nullptr && fileName[0] != '\0')
        found = hooks.getTexture(fileName, mipmapTextures ? 0 : 1, 0, true, 0, true);
    // Runs after a failed look-up too, which clears the old texture. Set_Texture takes its own
    // reference, so the one from the hook is dropped below.
    Set_Texture(found);
    if (found != nullptr)
        found->Release_Ref();
}

// Off means opaque whichever blend was on before, so Enable_Additive(false) also ends alpha
// blending. Both calls leave grey-scale mode, in which Render does not use this shader.
void Render2DClass::Enable_Alpha(bool on)
{
    grayscale = false;
    shader = on ? With_Blend(shader, ShaderClass::SRCBLEND_SRC_ALPHA, ShaderClass::DSTBLEND_ONE_MINUS_SRC_ALPHA)
                : With_Blend(shader, ShaderClass::SRCBLEND_ONE, ShaderClass::DSTBLEND_ZERO);
}

void Render2DClass::Enable_Additive(bool on)
{
    grayscale = false;
    shader = on ? With_Blend(shader, ShaderClass::SRCBLEND_ONE, ShaderClass::DSTBLEND_ONE)
                : With_Blend(shader, ShaderClass::SRCBLEND_ONE, ShaderClass::DSTBLEND_ZERO);
}

void Render2DClass::Enable_Texturing(bool on)
{
    const uint32_t bits = shader.Get_Bits();
    shader = ShaderClass(on ? bits | ShaderClass::TEXTURING : bits & ~ShaderClass::TEXTURING);
}

// ---- primitives ----

Vector2 Render2DClass::Convert(const Vector2& point) const
{
    return {point.X * coordinateScale.X + biasedCoordinateOffset.X,
            point.Y * coordinateScale.Y + biasedCoordinateOffset.Y};
}

void Render2DClass::Add_Quad_Indices(uint16_t first)
{
    // Front-facing whichever way the range flips the axes.
    static constexpr uint16_t flipped[6] = {1, 0, 2, 1, 2, 3};
    static constexpr uint16_t plain[6] = {0, 1, 2, 2, 1, 3};
    // Both orders share the diagonal between corners 1 and 2. A y-down range makes the product
    // negative and takes plain: for first 4 that is 4, 5, 6, 6, 5, 7. The initial scale (1, 1)
    // takes flipped.
    const uint16_t* order = coordinateScale.X * coordinateScale.Y > 0.0f ? flipped : plain;
    for (int i = 0; i < 6; ++i)
        indices.Add(uint16_t(first + order[i]));
}

// The vertex, coordinate and colour arrays run in parallel, so each corner adds one entry to all
// three. The first index is read before the adds because the quad's indices count from it. Indices
// and the draw's vertex count are 16 bits wide, so a batch must stay below 65536 vertices.
void Render2DClass::Add_Quad_Vertices(const Vector2& v0, const Vector2& v1, const Vector2& v2, const Vector2& v3,
                                      const RectClass& uv, uint32_t colour0, uint32_t colour1)
{
    const uint16_t first = uint16_t(vertices.Count());
    vertexBytesStale = true;
    vertices.Add(Convert(v0));
    vertices.Add(Convert(v1));
    vertices.Add(Convert(v2));
    vertices.Add(Convert(v3));
    uvCoordinates.Add({uv.Left, uv.Top});
    uvCoordinates.Add({uv.Left, uv.Bottom});
    uvCoordinates.Add({uv.Right, uv.Top});
    uvCoordinates.Add({uv.Right, uv.Bottom});
    colours.Add(colour0);
    colours.Add(colour0);
    colours.Add(colour1);
    colours.Add(colour1);
    Add_Quad_Indices(first);
}

void Render2DClass::Add_Quad(const RectClass& screen, const RectClass& uv, uint32_t colour)
{
    Add_Quad_Vertices({screen.Left, screen.Top}, {screen.Left, screen.Bottom}, {screen.Right, screen.Top},
                      {screen.Right, screen.Bottom}, uv, colour, colour);
}

void Render2DClass::Add_Quad(const RectClass& screen, uint32_t colour)
{
    Add_Quad(screen, RectClass(0.0f, 0.0f, 1.0f, 1.0f), colour);
}

// Unlike with quads, the winding is the caller's: the indices go in as given, so with culling on a
// triangle facing away is not seen.
void Render2DClass::Add_Tri(const Vector2 positions[3], const Vector2 uvs[3], uint32_t colour)
{
    const uint16_t first = uint16_t(vertices.Count());
    vertexBytesStale = true;
    for (int i = 0; i < 3; ++i) {
        vertices.Add(Convert(positions[i]));
        uvCoordinates.Add(uvs[i]);
        colours.Add(colour);
        indices.Add(uint16_t(first + i));
    }
}

void Render2DClass::Add_Line(const Vector2& a, const Vector2& b, float width, uint32_t colour)
{
    Add_Line(a, b, width, colour, colour);
}

void Render2DClass::Add_Line(const Vector2& a, const Vector2& b, float width, uint32_t colourA, uint32_t colourB)
{
    // Half the width across the line; ends that coincide give a degenerate quad.
    Vector2 across(a.Y - b.Y, b.X - a.X);
    const float length = across.Length();
    // From (0, 0) to (10, 0) at width 2, across goes from (0, 10) to (0, 1), giving the corners
    // (0, -1), (0, 1), (10, -1) and (10, 1).
    if (length != 0.0f)
        across *= 1.0f / length;
    across *= width / 2.0f;
    Add_Quad_Vertices(a - across, a + across, b - across, b + across, RectClass(0.0f, 0.0f, 1.0f, 1.0f), colourA,
                      colourB);
}

// The left and top strokes sit one unit inside the rectangle, the right and bottom ones on its
// edge: for 10 to 20 the vertical strokes are centred on 11 and 20.
void Render2DClass::Add_Outline(const RectClass& rect, float width, uint32_t colour)
{
    // From pixel centre to pixel centre.
    Add_Line({rect.Left + 1.0f, rect.Bottom}, {rect.Left + 1.0f, rect.Top + 1.0f}, width, colour);
    Add_Line({rect.Left, rect.Top + 1.0f}, {rect.Right - 1.0f, rect.Top + 1.0f}, width, colour);
    Add_Line({rect.Right, rect.Top}, {rect.Right, rect.Bottom - 1.0f}, width, colour);
    Add_Line({rect.Right, rect.Bottom}, {rect.Left + 1.0f, rect.Bottom}, width, colour);
}

void Render2DClass::Add_Rect(const RectClass& rect, float borderWidth, uint32_t borderColour, uint32_t fillColour)
{
    RectClass fill = rect;
    if (borderWidth > 0.0f) {
        Add_Outline(rect, borderWidth, borderColour);
        // The insets follow the uneven placing of Add_Outline: border 1 on 10 to 20 fills 12 to
        // 20, border 3 fills 14 to 18.
        fill = RectClass(rect.Left + borderWidth + 1.0f, rect.Top + borderWidth + 1.0f,
                         rect.Right - (borderWidth - 1.0f), rect.Bottom - (borderWidth - 1.0f));
    }
    Add_Quad(fill, fillColour);
}

void Render2DClass::Reset()
{
    indices.Reset_Active();
    vertices.Reset_Active();
    uvCoordinates.Reset_Active();
    colours.Reset_Active();
    // The byte cache needs no mark here: Render stops while there are no indices, and the next
    // primitive marks it stale.
    Update_Bias();
}

// ---- drawing ----

const std::vector<uint8_t>& Render2DClass::Vertex_Bytes(const FVFInfoClass& format)
{
    const uint32_t stride = format.Get_FVF_Size();
    // The stride alone stands for the format, so formats of equal stride must share a layout.
    if (!vertexBytesStale && vertexBytesStride == stride)
        return vertexBytes;
    const int vertexCount = vertices.Count();
    vertexBytes.assign(size_t(vertexCount) * stride, 0);
    uint8_t* out = vertexBytes.data();
    for (int i = 0; i < vertexCount; ++i, out += stride) {
        const float position[3] = {vertices[i].X, vertices[i].Y, zValue};
        std::memcpy(out + format.Get_Location_Offset(), position, sizeof(position));
        std::memcpy(out + format.Get_Diffuse_Offset(), &colours[i], 4);
        const float uv[2] = {uvCoordinates[i].X, uvCoordinates[i].Y};
        std::memcpy(out + format.Get_Tex_Offset(0), uv, sizeof(uv));
    }
    vertexBytesStride = stride;
    vertexBytesStale = false;
    return vertexBytes;
}

void Render2DClass::Render()
{
    if (indices.Count() == 0 || hidden)
        return;
    // Kept for the end, because the identity transforms set below would otherwise stay for later
    // draws. World transform, viewport, texture and material are not put back, so a later draw
    // must set its own.
    Matrix4x4 view;
    Matrix4x4 projection;
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, view);
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_PROJECTION, projection);

    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    bool windowed = false;
    RenderDevice::Get_Device_Resolution(width, height, bits, windowed);
    RenderDevice::Set_Viewport(YY3DViewport{0, 0, uint32_t(width), uint32_t(height), 0.0f, 1.0f});

    RenderDevice::Set_Engine_Texture(0, texture);
    // Preset 0 (lighting off, diffuse from the vertex colours); outside the device's life there is
    // none and the draw goes without a material, which amounts to the same.
    VertexMaterialClass* preset = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
    RenderDevice::Set_Material(preset);
    if (preset != nullptr)
        preset->Release_Ref();
    RenderDevice::Set_World_Identity();
    RenderDevice::Set_View_Identity();
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, Matrix4x4());

    const int vertexCount = vertices.Count();
    const int indexCount = indices.Count();
    DynamicVBAccessClass vertexRange(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, uint32_t(vertexCount));
    {
        DynamicVBLockClass lock(&vertexRange);
        uint8_t* out = lock.Get_Formatted_Vertex_Array();
        if (out != nullptr) {
            const std::vector<uint8_t>& bytes = Vertex_Bytes(vertexRange.FVF_Info());
            std::memcpy(out, bytes.data(), bytes.size());
        }
    }
    DynamicIBAccessClass indexRange(BUFFER_TYPE_DYNAMIC_DEVICE, uint32_t(indexCount));
    {
        DynamicIBLockClass lock(&indexRange);
        uint16_t* out = lock.Get_Index_Array();
        if (out != nullptr)
            std::memcpy(out, &indices[0], size_t(indexCount) * sizeof(uint16_t));
    }
    RenderDevice::Set_Dynamic_Vertex_Buffer(vertexRange);
    RenderDevice::Set_Dynamic_Index_Buffer(indexRange, 0);

    if (grayscale) {
        RenderDevice::Set_Shader(ShaderClass(GRAYSCALE_SHADER));
        // Pending state goes out first, so that a later flush does not write the shader's stage
        // settings over the ones made here.
        RenderDevice::Apply_Dirty_State();
        RenderDevice::Set_Render_State(RS_TEXTUREFACTOR, GRAYSCALE_TEXTURE_FACTOR);
        TextureStageBlock stage0;
        // Stage 0 gives t * 0.5 + 0.5 for a texel t, as the factor's alpha, 0x80 / 255, is about
        // 0.5.
        stage0.colourOp = TOP_MULTIPLYADD;
        stage0.colourArg1 = TA_TEXTURE;
        stage0.colourArg2 = TA_TFACTOR | TA_ALPHAREPLICATE;
        stage0.colourArg0 = TA_TFACTOR | TA_ALPHAREPLICATE;
        RenderDevice::Set_Texture_Stage_Block(0, stage0);
        TextureStageBlock stage1;
        // The dot product sums 4 * (c - 0.5) * (f - 0.5) over the channels, which cancels stage
        // 0's offset and leaves t * 2 * (f - 0.5): weights of about 0.29 for red, 0.58 for green
        // and 0.11 for blue, so white comes out near 1.
        stage1.colourOp = TOP_DOTPRODUCT3;
        stage1.colourArg1 = TA_CURRENT;
        stage1.colourArg2 = TA_TFACTOR;
        RenderDevice::Set_Texture_Stage_Block(1, stage1);
    } else {
        RenderDevice::Set_Shader(shader);
    }
    RenderDevice::Draw_Triangles(0, uint16_t(indexCount / 3), 0, uint16_t(vertexCount));

    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, view);
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, projection);
    // The stage overrides must not leak into later draws.
    if (grayscale)
        ShaderClass::Invalidate();
}
