#pragma once
// The line renderers turn a polyline into a textured ribbon that always faces the camera.
//
// The ribbon is built in camera space from planes through the eye: each segment has two edge planes
// (each holding the eye and one long edge of the segment's ribbon), each point two rays from the eye
// where the edge planes of its segments meet, and each vertex lies on its ray at its point's depth.
// Joins are therefore mitred on screen and the ribbon is equally wide on screen along the whole line,
// whatever its direction in depth. Where the ribbon's edge folds over itself (a tight zig-zag) the
// crossing edge entries can be merged.
//
// Lines are drawn in chunks of (128 >> level) + 1 input points that share their end points, so a
// chunk never holds more than 129 subdivided points and every draw stays far within the 16-bit
// limits. Subdivision levels are 0..7.
//
// LineStripRendererClass draws a line of constant width with optional per-point colours, texture
// mapping modes, scrolling texture offsets, random midpoint subdivision and merging.
// StreakStripRendererClass draws the same ribbon with a width and a colour per point. Neither is a
// render object; render thread only.

#include <cstdint>
#include <vector>

#include "BaseLib/Boxes.h"
#include "BaseLib/Matrix3D.h"
#include "BaseLib/Vector3.h"
#include "BaseLib/Vector4.h"
#include "Renderer/YY3D2/Common/renderdevice/LineDrawing.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"

class RenderInfoClass;
class TextureClass;

// The line settings of a particle emitter file (64 bytes as stored).
struct EmitterLinePropertiesRecord {
    uint32_t Flags;
    uint32_t SubdivisionLevel;
    float NoiseAmplitude;
    float MergeAbortFactor;
    float TextureTileFactor;
    float UPerSec;
    float VPerSec;
    uint8_t Reserved[36];
};
static_assert(sizeof(EmitterLinePropertiesRecord) == 64);

// The settings both renderers share.
class LineRendererSettings {
public:
    // Option bits.
    static constexpr uint32_t LINE_OPT_MERGE = 1u << 0;
    static constexpr uint32_t LINE_OPT_FIXED_NOISE = 1u << 1;
    static constexpr uint32_t LINE_OPT_UNSORTED = 1u << 2;
    // Kept for the emitter record, not read.
    static constexpr uint32_t LINE_OPT_RESERVED = 1u << 3;
    static constexpr uint32_t MAPPING_SHIFT = 24;
    static constexpr uint32_t MAX_SUBDIVISION_LEVEL = 7;
    static constexpr uint32_t DEFAULT_SHADER = 0x94033;
    // Points of a chunk after subdivision.
    static constexpr int32_t MAX_CHUNK_POINTS = 129;

    LineRendererSettings() = default;
    LineRendererSettings(const LineRendererSettings& other);
    LineRendererSettings& operator=(const LineRendererSettings& other);
    ~LineRendererSettings();

    void Set_Texture(TextureClass* texture);
    TextureClass* Get_Texture() const;
    TextureClass* Peek_Texture() const { return texture; }
    void Set_Shader(const ShaderClass& word) { shader = word; }
    const ShaderClass& Get_Shader() const { return shader; }
    void Set_Width(float value) { width = value; }
    float Get_Width() const { return width; }
    void Set_Color(const Vector3& value) { colour = value; }
    const Vector3& Get_Color() const { return colour; }
    void Set_Opacity(float value) { opacity = value; }
    float Get_Opacity() const { return opacity; }
    // Clamped to 0..7 (a larger level would make chunks of one point).
    void Set_Subdivision_Level(uint32_t level);
    uint32_t Get_Subdivision_Level() const { return subdivisionLevel; }
    void Set_Noise_Amplitude(float value) { noiseAmplitude = value; }
    float Get_Noise_Amplitude() const { return noiseAmplitude; }
    void Set_Merge_Abort_Factor(float value) { mergeAbortFactor = value; }
    float Get_Merge_Abort_Factor() const { return mergeAbortFactor; }
    void Set_Options(uint32_t value) { options = value; }
    uint32_t Get_Options() const { return options; }
    void Set_Option(uint32_t bit, bool on) { options = on ? (options | bit) : (options & ~bit); }

    // Midpoint subdivision of `count` points (with one scalar and, when given, one colour each) to
    // the subdivision level: (count - 1) x 2^level + 1 points out. Midpoints are moved by noise
    // (fixed per call with LINE_OPT_FIXED_NOISE, else from the shared generator) scaled by the noise
    // amplitude, halved at every level. The outputs hold MAX_CHUNK_POINTS entries at least.
    void Subdivide(int32_t count, const Vector3* points, const float* scalars, const Vector4* colours,
                   int32_t& outCount, Vector3* outPoints, float* outScalars, Vector4* outColours) const;

protected:
    // Sorted unless unsorted is asked for; translucent, not alpha-tested words only.
    bool Is_Sorted() const;
    // The word drawn with: gradient modulate, texturing exactly with a texture, no culling.
    ShaderClass Draw_Shader() const;

    TextureClass* texture = nullptr;
    ShaderClass shader{DEFAULT_SHADER};
    float width = 0.0f;
    Vector3 colour{1.0f, 1.0f, 1.0f};
    float opacity = 1.0f;
    uint32_t subdivisionLevel = 0;
    float noiseAmplitude = 0.0f;
    float mergeAbortFactor = 1.5f;
    uint32_t options = LINE_OPT_MERGE;
};

// What one chunk of a ribbon produced: vertices (camera space, each with its edge, the along-line
// coordinate and colour of its edge entry) and triangles.
struct RibbonChunk {
    struct Vertex {
        Vector3 position;
        bool top;
        float coordinate;
        Vector4 colour;
    };
    std::vector<Vertex> vertices;
    std::vector<uint16_t> triangles;
};

class LineStripRendererClass : public LineRendererSettings {
public:
    enum MappingModeEnum : uint32_t { LINE_MAP_ACROSS = 0, LINE_MAP_ALONG = 1, LINE_MAP_BOTH = 2 };
    static constexpr float MAX_TILE_FACTOR = 50.0f;

    // Last update time: the current sync time.
    LineStripRendererClass();
    // Settings, scroll offsets and last update time, the texture with a reference; no scratch vertices.
    LineStripRendererClass(const LineStripRendererClass& other);
    LineStripRendererClass& operator=(const LineStripRendererClass& other);

    void Init_From_Line_Properties(const EmitterLinePropertiesRecord& record);
    // Width and noise amplitude times the factor.
    void Scale(float factor);

    void Set_Texture_Mapping_Mode(uint32_t mode);
    uint32_t Get_Texture_Mapping_Mode() const { return options >> MAPPING_SHIFT; }
    // Clamped to 0..50.
    void Set_Texture_Tile_Factor(float factor);
    float Get_Texture_Tile_Factor() const { return tileFactor; }
    // Offset change per millisecond.
    void Set_UV_Offset_Rate_Per_Millisecond(float u, float v);
    float Get_U_Rate() const { return uRate; }
    float Get_V_Rate() const { return vRate; }
    void Set_Current_UV_Offset(float u, float v);
    float Get_U_Offset() const { return uOffset; }
    float Get_V_Offset() const { return vOffset; }
    void Reset_Scroll();
    uint32_t Get_Last_Update_Time() const { return lastUpdateTime; }

    // Draws the ribbon through `count` object-space points; `colours` (one per point) or null for the
    // renderer's colour and opacity. The sort sphere is in object space.
    void Render(RenderInfoClass& info, const Matrix3D& transform, int32_t count, const Vector3* points,
                const SphereClass& sortSphere, const Vector4* colours = nullptr);

    // What the last Render drew, chunk by chunk: vertex and triangle counts (for tests).
    struct ChunkReport {
        int32_t inputPoints;
        uint32_t vertices;
        uint32_t triangles;
    };
    const std::vector<ChunkReport>& Last_Chunks() const { return lastChunks; }
    const std::vector<LineVertex>& Last_Vertices() const { return scratch; }

private:
    float tileFactor = 1.0f;
    uint32_t lastUpdateTime = 0;
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    float uRate = 0.0f;
    float vRate = 0.0f;
    std::vector<LineVertex> scratch;
    std::vector<ChunkReport> lastChunks;
};

class StreakStripRendererClass : public LineRendererSettings {
public:
    StreakStripRendererClass() = default;
    StreakStripRendererClass(const StreakStripRendererClass& other) : LineRendererSettings(other) {}
    StreakStripRendererClass& operator=(const StreakStripRendererClass& other);

    // Draws the ribbon with a colour and a half width per point; bit 0 of `words[i]` is the v
    // coordinate of the interior point i - 1 (null: 0).
    void Render(RenderInfoClass& info, const Matrix3D& transform, int32_t count, const Vector3* points,
                const Vector4* colours, const float* widths, const SphereClass& sortSphere, const uint32_t* words);

    const std::vector<LineStripRendererClass::ChunkReport>& Last_Chunks() const { return lastChunks; }
    const std::vector<LineVertex>& Last_Vertices() const { return scratch; }

private:
    std::vector<LineVertex> scratch;
    std::vector<LineStripRendererClass::ChunkReport> lastChunks;
};
