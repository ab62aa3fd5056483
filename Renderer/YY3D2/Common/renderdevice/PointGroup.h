#pragma once
// PointGroupClass: a set of points drawn as small camera-facing (or ground-aligned) sprites, one
// triangle or quad per point, each rotated by an orientation byte (256 steps per turn), scaled by its
// size, tinted by its colour and cut from a 2^n by 2^n grid of animation frames. It is not a render
// object: its owner hands it shared point arrays every frame and asks it to draw.
//
// Two paths draw the points. The vertex path builds three or four camera-space vertices per point on
// the processor and draws them from the shared dynamic vertex buffer with prebuilt index buffers, in
// batches of at most 2,048 vertices that hold whole points (512 quads or 682 triangles). The sprite
// path hands one 24-byte record per point to the render core's instanced particle draw, which
// expands the sprites from two orientation tables uploaded once.
//
// Tables, index buffers and scratch arrays are static and shared by every point group; Init makes
// them when the device starts and Shutdown frees them. Scratch arrays grow to twice the need and are
// never shrunk, so steady drawing allocates nothing. Render thread only; two point groups never draw
// at the same time.

#include <cstdint>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "BaseLib/Vector2.h"
#include "BaseLib/Vector3.h"
#include "BaseLib/Vector4.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/ShareBuffer.h"

class TextureClass;
class RenderInfoClass;
struct DeviceLayerHooks;

class PointGroupClass {
public:
    enum PointModeEnum : int32_t { POINT_MODE_TRIANGLES = 0, POINT_MODE_QUADS = 1, POINT_MODE_SCREEN = 2 };
    // Bit numbers of the flags.
    static constexpr uint32_t POINT_FLAG_WORLD_SPACE = 0;
    // The render state every group starts with (and the line renderers use too).
    static constexpr uint32_t DEFAULT_SHADER = 0x94033;
    static constexpr uint32_t MAX_FRAME_ROW_EXPONENT = 4;
    // Vertices per batch: whole quads (512) or whole triangles (682).
    static constexpr uint32_t QUAD_BATCH_VERTICES = 2048;
    static constexpr uint32_t TRIANGLE_BATCH_VERTICES = 2046;
    static constexpr uint32_t MAX_VOLUME_LAYERS = 16;

    // One sprite handed to the render core: world position, size, colour A8R8G8B8, orientation, zeros.
    struct Sprite_Record {
        float position[3];
        float size;
        uint32_t colour;
        uint8_t orientation;
        uint8_t zero;
        uint16_t zeroWord;
    };
    static_assert(sizeof(Sprite_Record) == 24);

    PointGroupClass();
    virtual ~PointGroupClass();
    PointGroupClass(const PointGroupClass&) = delete;
    PointGroupClass& operator=(const PointGroupClass&) = delete;

    // Stores the six arrays (a reference added to each new one, the old one released), the count and
    // the screen rectangle. Without an index list a negative count becomes the number of positions.
    void Set_Arrays(ShareBufferClass<Vector3>* positions, ShareBufferClass<Vector4>* colours,
                    ShareBufferClass<uint32_t>* indices, ShareBufferClass<float>* sizes,
                    ShareBufferClass<uint8_t>* orientations, ShareBufferClass<uint8_t>* frames, int32_t activeCount,
                    float x0 = 0.0f, float y0 = 0.0f, float x1 = 0.0f, float y1 = 0.0f);
    // Only the low 5 bits of the bit number are used.
    void Set_Flag(uint32_t bit, bool on);
    bool Get_Flag(uint32_t bit) const { return (flags & (1u << (bit & 31u))) != 0; }
    void Set_Point_Mode(int32_t mode) { pointMode = mode; }
    int32_t Get_Point_Mode() const { return pointMode; }
    // 4 and above become 4.
    void Set_Frame_Row_Exponent(uint8_t exponent);
    uint8_t Get_Frame_Row_Exponent() const { return frameRowExponent; }
    void Set_Point_Size(float size) { defaultSize = size; }
    float Get_Point_Size() const { return defaultSize; }
    void Set_Point_Color(const Vector3& colour) { defaultColour = colour; }
    void Set_Point_Alpha(float alpha) { defaultAlpha = alpha; }
    void Set_Point_Orientation(uint8_t orientation) { defaultOrientation = orientation; }
    void Set_Point_Frame(uint8_t frame) { defaultFrame = frame; }
    void Set_Billboard(bool on) { billboard = on; }
    bool Get_Billboard() const { return billboard; }
    void Set_Shader(const ShaderClass& word) { shader = word; }
    const ShaderClass& Get_Shader() const { return shader; }
    void Set_Texture(TextureClass* texture);
    // With a reference added (null for none).
    TextureClass* Get_Texture() const;
    TextureClass* Peek_Texture() const { return texture; }
    int32_t Get_Active_Count() const { return activeCount; }

    // Draws the active points.
    void Render();
    // Draws the points min(layers, 16) times, each layer moved toward the render information's camera
    // by layer × size × 0.1 / layers (size: the first entry of the size array, else the default size).
    // 0 or 1 layers draw as Render.
    void Render_Volume(RenderInfoClass& info, uint32_t layers);
    // Draws records the caller built through the sprite path.
    void Render_Sprite_Records(const Sprite_Record* records, uint32_t count);

    // Makes sure the render core holds the sprite tables; true when it does.
    static bool Upload_Sprite_Tables();
    // The static tables, index buffers and the vertex material; Shutdown frees everything.
    static void Init();
    static void Shutdown();
    static bool Is_Initialized();
    // Fills the device layer's point-group entries (Init_Point_Group_Tables, Release_Point_Group_Tables).
    static void Install_Hooks(DeviceLayerHooks& hooks);

    // ---- vertex generation, open for tests and benchmarks ----
    // What one draw generates: vertices and polygons, and the arrays they were written to.
    struct GeneratedVertices {
        uint32_t vertexCount = 0;
        uint32_t polygonCount = 0;
        const Vector3* positions = nullptr;
        const Vector4* colours = nullptr;
        const Vector2* texCoords = nullptr;
    };
    // The arrays a draw reads (after gathering); null where the group has none.
    struct PointArrays {
        const Vector3* positions = nullptr;
        const Vector4* colours = nullptr;
        const float* sizes = nullptr;
        const uint8_t* orientations = nullptr;
        const uint8_t* frames = nullptr;
        int32_t count = 0;
        int32_t positionCount = 0;
    };
    // Vertex positions, texture coordinates and colours of `points` with the group's settings,
    // through the specialised loops (or, `perPoint`, one generic loop that tests every case for every
    // point; the benchmark's baseline). `view` is used by ground-aligned quads.
    GeneratedVertices Update_Arrays(const PointArrays& points, const Matrix4x4& view, bool perPoint = false) const;
    // The corner table of an orientation (3 corners in triangle mode, 4 in quad mode).
    static const Vector3* Triangle_Corners(uint8_t orientation);
    static const Vector3* Quad_Corners(uint8_t orientation);
    // Texture coordinates of frame `frame` of exponent n: 3 pairs (triangles) or 4 pairs (quads).
    static const Vector2* Triangle_Frame(uint32_t exponent, uint32_t frame);
    static const Vector2* Quad_Frame(uint32_t exponent, uint32_t frame);
    // A colour clamped to 0..1, times 255, truncated, packed A8R8G8B8.
    static uint32_t Pack_Colour(const Vector4& colour);

private:
    void Adjust_Shader();
    // The arrays of the draw: gathered through the index list into the scratch arrays, or the
    // group's own.
    PointArrays Gather() const;
    bool Sprite_Path_Applies(const PointArrays& points) const;
    void Draw_Sprite_Records(const Sprite_Record* records, uint32_t count);
    // Steps 6-9 of a vertex-path draw: vertices, render state, batches.
    void Draw_Vertices(const PointArrays& points, const Matrix4x4& view);
    uint32_t Default_Colour_Word() const;

    ShareBufferClass<Vector3>* positions = nullptr;
    ShareBufferClass<Vector4>* colours = nullptr;
    ShareBufferClass<uint32_t>* indices = nullptr;
    ShareBufferClass<float>* sizes = nullptr;
    ShareBufferClass<uint8_t>* orientations = nullptr;
    ShareBufferClass<uint8_t>* frames = nullptr;
    int32_t activeCount = 0;
    uint8_t frameRowExponent = 0;
    TextureClass* texture = nullptr;
    ShaderClass shader{DEFAULT_SHADER};
    int32_t pointMode = POINT_MODE_TRIANGLES;
    uint32_t flags = 0;
    float defaultSize = 0.0f;
    Vector3 defaultColour{1.0f, 1.0f, 1.0f};
    float defaultAlpha = 1.0f;
    uint8_t defaultOrientation = 0;
    uint8_t defaultFrame = 0;
    float screenRect[4] = {};
    bool billboard = false;
};

// The device layer's point-group steps at device creation and release.
void Init_Point_Group_Tables();
void Release_Point_Group_Tables();
