#pragma once
// Render2DClass: screen-space quads, triangles, lines, outlines and bordered rectangles with one
// texture and one pass state, drawn in one indexed call through the shared dynamic buffers.
// Positions are given in the caller's coordinate range (usually screen pixels, y down) and turned
// into device coordinates when added; Render draws them with identity transforms and keeps them,
// so the owner redraws them each frame and calls Reset before building new ones.
//
// The screen rectangle, the half-pixel bias switch and the mip flag are set by the display.
// Render thread only.

#include <cstdint>
#include <vector>

#include "BaseLib/Vector.h"
#include "BaseLib/Vector2.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

class TextureClass;

// A rectangle of floats: left, top, right, bottom.
struct RectClass {
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;

    constexpr RectClass() = default;
    constexpr RectClass(float left, float top, float right, float bottom)
        : Left(left), Top(top), Right(right), Bottom(bottom)
    {}
    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    bool operator==(const RectClass&) const = default;
};

class Render2DClass : public Y3DMPO {
    MEMORY_POOL_GLUE_WITH_NAME(Render2DClass, "Render2DClass")

public:
    // Depth always, no depth write, colour write, source alpha over one minus source alpha,
    // primary gradient modulate, texturing, culling.
    static constexpr uint32_t DEFAULT_SHADER = 0x984B7;
    // Depth less-or-equal with depth write, colour write, opaque, primary gradient modulate,
    // texturing, culling: the grey-scale pass.
    static constexpr uint32_t GRAYSCALE_SHADER = 0x9441B;
    static constexpr uint32_t GRAYSCALE_TEXTURE_FACTOR = 0x80A5CA8E;
    static constexpr int PREALLOCATED = 60;

    explicit Render2DClass(TextureClass* texture = nullptr);
    ~Render2DClass() override;
    Render2DClass(const Render2DClass&) = delete;
    Render2DClass& operator=(const Render2DClass&) = delete;

    static ShaderClass Get_Default_Shader() { return ShaderClass(DEFAULT_SHADER); }

    // ---- set-up ----
    void Set_Coordinate_Range(const RectClass& range);
    void Update_Bias();
    static void Set_Screen_Resolution(const RectClass& screen) { screenResolution = screen; }
    static const RectClass& Get_Screen_Resolution() { return screenResolution; }
    static void Enable_Pixel_Bias(bool on) { pixelBias = on; }
    static bool Is_Pixel_Bias_Enabled() { return pixelBias; }
    static void Set_Mipmap_Textures(bool on) { mipmapTextures = on; }
    void Use_Pixel_Bias(bool on) { usePixelBias = on; }

    void Set_Texture(TextureClass* texture);
    // The asset manager's texture of that name (all levels with the mip flag on, else one); no
    // texture when there is no asset manager or no such texture.
    void Set_Texture(const char* fileName);
    TextureClass* Peek_Texture() const { return texture; }
    ShaderClass* Get_Shader() { return &shader; }
    void Set_Shader(const ShaderClass& newShader) { shader = newShader; }

    void Enable_Alpha(bool on);
    void Enable_Additive(bool on);
    void Enable_Grayscale(bool on) { grayscale = on; }
    void Enable_Texturing(bool on);
    bool Is_Grayscale() const { return grayscale; }
    void Enable_Hidden(bool on) { hidden = on; }
    bool Is_Hidden() const { return hidden; }
    void Set_Z_Value(float z)
    {
        zValue = z;
        vertexBytesStale = true;
    }

    // ---- primitives ----
    void Add_Quad(const RectClass& screen, const RectClass& uv, uint32_t colour = 0xFFFFFFFFu);
    void Add_Quad(const RectClass& screen, uint32_t colour = 0xFFFFFFFFu);
    void Add_Tri(const Vector2 positions[3], const Vector2 uvs[3], uint32_t colour = 0xFFFFFFFFu);
    void Add_Line(const Vector2& a, const Vector2& b, float width, uint32_t colour = 0xFFFFFFFFu);
    void Add_Line(const Vector2& a, const Vector2& b, float width, uint32_t colourA, uint32_t colourB);
    void Add_Outline(const RectClass& rect, float width = 1.0f, uint32_t colour = 0xFFFFFFFFu);
    void Add_Rect(const RectClass& rect, float borderWidth = 1.0f, uint32_t borderColour = 0xFF000000u,
                  uint32_t fillColour = 0xFFFFFFFFu);

    // Empties the primitives (their storage stays) and takes up a changed screen resolution.
    virtual void Reset();
    void Render();

    // ---- what was added, in device units ----
    int Vertex_Count() const { return vertices.Count(); }
    int Index_Count() const { return indices.Count(); }
    const Vector2& Vertex(int i) const { return vertices[i]; }
    const Vector2& UV(int i) const { return uvCoordinates[i]; }
    uint32_t Colour(int i) const { return colours[i]; }
    uint16_t Index(int i) const { return indices[i]; }
    // A point of the caller's range in device units.
    Vector2 Convert(const Vector2& point) const;

private:
    void Add_Quad_Vertices(const Vector2& v0, const Vector2& v1, const Vector2& v2, const Vector2& v3,
                           const RectClass& uv, uint32_t colour0, uint32_t colour1);
    void Add_Quad_Indices(uint16_t first);
    // The primitives in the dynamic buffer's vertex format, made again only after they change.
    const std::vector<uint8_t>& Vertex_Bytes(const FVFInfoClass& format);

    Vector2 coordinateScale{1.0f, 1.0f};
    Vector2 coordinateOffset{0.0f, 0.0f};
    Vector2 biasedCoordinateOffset{0.0f, 0.0f};
    bool usePixelBias = true;
    TextureClass* texture = nullptr;
    ShaderClass shader{DEFAULT_SHADER};
    uint16_t preIndices[PREALLOCATED] = {};
    Vector2 preVertices[PREALLOCATED];
    Vector2 preUVs[PREALLOCATED];
    uint32_t preColours[PREALLOCATED] = {};
    DynamicVectorClass<uint16_t> indices{PREALLOCATED, preIndices};
    DynamicVectorClass<Vector2> vertices{PREALLOCATED, preVertices};
    DynamicVectorClass<Vector2> uvCoordinates{PREALLOCATED, preUVs};
    DynamicVectorClass<uint32_t> colours{PREALLOCATED, preColours};
    bool hidden = false;
    bool grayscale = false;
    float zValue = 0.0f;
    // Redrawing unchanged primitives copies these bytes instead of formatting every vertex again.
    std::vector<uint8_t> vertexBytes;
    uint32_t vertexBytesStride = 0;
    bool vertexBytesStale = true;

    static inline RectClass screenResolution;
    static inline bool pixelBias = false;
    static inline bool mipmapTextures = false;
};
