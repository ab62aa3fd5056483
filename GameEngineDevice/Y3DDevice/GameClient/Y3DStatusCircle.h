#pragma once
// Y3DStatusCircle: a render object of the 2D scene drawing two screen-space overlays after the
// world, in normalised screen coordinates: the team dot near the top right (only with
// -showTeamDot) in the status-circle colour, and the full-screen fade quad through which map
// scripts fade the picture (kind 1 subtracts, 3 multiplies twice by about 2 x value, 4 multiplies by
// the value, other kinds use the fade shader's own blending).
//
// The colour and its changed flag, and the fade kind and value, are client-side values the game
// client and the script engine hand over here (display-side only; the logic never reads them).

#include <cstdint>

#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

class IndexBufferClass;
class VertexBufferClass;
class VertexMaterialClass;

class Y3DStatusCircle : public RenderObjClass {
public:
    static constexpr int16_t TRIANGLE_COUNT = 20;
    static constexpr uint32_t DOT_VERTEX_COUNT = 60;
    static constexpr uint32_t FADE_VERTEX_COUNT = 6;
    static constexpr uint32_t SHADER_AT_CONSTRUCTION = 541723;
    static constexpr uint32_t DOT_SHADER = 623799;
    static constexpr uint32_t FADE_SHADER = 606263;
    // Position, diffuse colour, one coordinate pair.
    static constexpr uint32_t VERTEX_FORMAT = 322;

    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };

    // Which overlays the last Render drew.
    enum DrawnParts : uint32_t { DREW_NOTHING = 0, DREW_DOT = 1, DREW_FADE = 2 };

    Y3DStatusCircle() = default;
    RenderObjClass* Clone() const override { return new Y3DStatusCircle(); }
    void Render(RenderInfoClass& info) override;
    // Centre (500, 500, 0), radius sqrt(500000): never culled.
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;

    // The status-circle colour (red x 65536 + green x 256 + blue); marks it changed.
    static void setStatusColor(uint32_t rgb);
    static uint32_t statusColor() { return shared.colour; }
    static bool isStatusColorChanged() { return shared.changed; }
    // The script fade: kind 0 none, value 0..1.
    static void setFade(int32_t kind, float value);

    // The 60 dot vertices for a colour: triangle i is the centre and the rim points at i and i + 1 of
    // 20 around a circle of radius 0.02, alpha 127.
    static void buildDotVertices(uint32_t rgb, Vertex out[DOT_VERTEX_COUNT]);
    // The 6 fade vertices for a value (colour (255, v, v, v), v = integer(value x 255)).
    static void buildFadeVertices(float value, Vertex out[FADE_VERTEX_COUNT]);

    uint32_t drawnParts() const { return lastDrawn; }
    // How often the dot's vertices were written.
    uint32_t dotRebuilds() const { return rebuilds; }
    uint32_t shaderWord() const { return shader; }

protected:
    ~Y3DStatusCircle() override;

private:
    struct SharedState {
        uint32_t colour;
        bool changed;
        int32_t fadeKind;
        float fadeValue;
    };
    static inline SharedState shared{0, true, 0, 0.0f};

    bool createBuffers();
    void releaseBuffers();
    void applyDotState();

    int16_t triangleCount = 0;
    IndexBufferClass* indexBuffer = nullptr;
    uint32_t shader = SHADER_AT_CONSTRUCTION;
    VertexMaterialClass* material = nullptr;
    VertexBufferClass* dotBuffer = nullptr;
    VertexBufferClass* fadeBuffer = nullptr;
    uint32_t lastDrawn = DREW_NOTHING;
    uint32_t rebuilds = 0;
};
