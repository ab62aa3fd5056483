#pragma once
// LineGroupClass: many independent segments drawn together, each from a head point to a tail point
// and given volume by a small triangle of width "size" around it: a pyramid (mode 0: the tail point
// and a triangle at the head, 4 vertices and 4 triangles) or a prism (mode 1: a triangle at each
// end, 6 vertices and 8 triangles). The particle buffer draws its streaks with it. Not a render
// object: its owner hands it shared arrays and asks it to draw.
//
// Each draw stays within the 16-bit limits (65,535 vertices, 21,845 triangles): larger groups are
// drawn in several batches. Render thread only.

#include <cstdint>

#include "BaseLib/Vector3.h"
#include "BaseLib/Vector4.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/ShareBuffer.h"

class RenderInfoClass;
class TextureClass;

class LineGroupClass {
public:
    enum LineModeEnum : uint32_t { LINE_MODE_PYRAMIDS = 0, LINE_MODE_PRISMS = 1 };
    static constexpr uint32_t FLAG_WORLD_SPACE = 0;
    static constexpr uint32_t DEFAULT_SHADER = 0x94033;

    LineGroupClass() = default;
    virtual ~LineGroupClass();
    LineGroupClass(const LineGroupClass&) = delete;
    LineGroupClass& operator=(const LineGroupClass&) = delete;

    // Takes a reference on each new array and releases the one it replaces. Without an index list a
    // negative count becomes the number of head positions.
    void Set_Arrays(ShareBufferClass<Vector3>* heads, ShareBufferClass<Vector3>* tails,
                    ShareBufferClass<Vector4>* headColours, ShareBufferClass<Vector4>* tailColours,
                    ShareBufferClass<uint32_t>* indices, ShareBufferClass<float>* sizes,
                    ShareBufferClass<float>* frames, int32_t count);
    void Set_Flag(uint32_t bit, bool on);
    void Set_Line_Color(float red, float green, float blue) { headColour = {red, green, blue, headColour.W}; }
    void Set_Line_Alpha(float alpha) { headColour.W = alpha; }
    void Set_Line_Size(float size) { defaultSize = size; }
    void Set_Line_Frame(float frame) { defaultFrame = frame; }
    void Set_Tail_Color(float red, float green, float blue, float alpha) { tailColour = {red, green, blue, alpha}; }
    void Set_Line_Mode(uint32_t mode) { lineMode = mode; }
    void Set_Shader(const ShaderClass& word) { shader = word; }
    const ShaderClass& Get_Shader() const { return shader; }
    void Set_Texture(TextureClass* texture);
    TextureClass* Get_Texture() const;

    // Draws the segments. With flag 0 the positions are world positions and the segments face the
    // camera of the current view; otherwise they are camera-space positions.
    void Render(RenderInfoClass& info);

    // Segments per draw: within 65,535 vertices and 21,845 triangles.
    static uint32_t Segments_Per_Batch(uint32_t mode);

private:
    ShareBufferClass<Vector3>* heads = nullptr;
    ShareBufferClass<Vector3>* tails = nullptr;
    ShareBufferClass<Vector4>* headColours = nullptr;
    ShareBufferClass<Vector4>* tailColours = nullptr;
    ShareBufferClass<uint32_t>* indices = nullptr;
    ShareBufferClass<float>* sizes = nullptr;
    ShareBufferClass<float>* frames = nullptr;
    int32_t count = 0;
    TextureClass* texture = nullptr;
    ShaderClass shader{DEFAULT_SHADER};
    uint32_t flags = 0;
    float defaultSize = 0.0f;
    Vector4 headColour{1.0f, 1.0f, 1.0f, 1.0f};
    float defaultFrame = 0.0f;
    Vector4 tailColour{0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t lineMode = LINE_MODE_PYRAMIDS;
};
