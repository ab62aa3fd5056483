/*
 * Turns shared arrays of head and tail points into small closed solids and draws them in batches.
 * Render derives the shader word and the corner offsets, then appends the vertices and indices of
 * each segment to two lists that are flushed whenever a batch is full. Shape_Of supplies the sizes
 * and index pattern of a mode, and both Render and Segments_Per_Batch rely on it. The view
 * transform may be replaced while drawing and is put back at the end; the world transform is left
 * as identity.
 */
#include "Renderer/YY3D2/Common/renderdevice/LineGroup.h"

#include <algorithm>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/renderdevice/LineDrawing.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

namespace LineGroupDetail {

// Unit vectors in the plane z = 0 at 90, 210 and 330 degrees.
const Vector3 BASE_OFFSETS[3] = {{0.0f, 1.0f, 0.0f}, {-0.8660254f, -0.5f, 0.0f}, {0.8660254f, -0.5f, 0.0f}};

// Vertex 0 is the tail point and 1 to 3 are the head triangle. The last triple closes the head
// end.
constexpr uint16_t PYRAMID_INDICES[12] = {0, 2, 1, 0, 3, 2, 0, 1, 3, 1, 2, 3};
// Vertices 0 to 2 are the head triangle and 3 to 5 the tail one. The first and last triples are
// the end caps; the six between them make three sides of two triangles each.
constexpr uint16_t PRISM_INDICES[24] = {0, 1, 2, 0, 3, 1, 1, 3, 4, 1, 4, 5, 1, 5, 2, 0, 2, 5, 0, 5, 3, 3, 5, 4};

// The index pattern holds three entries per triangle, numbered from the segment's own first
// vertex.
struct ModeShape {
    uint32_t vertices;
    uint32_t triangles;
    const uint16_t* indices;
};

ModeShape Shape_Of(uint32_t mode)
{
    if (mode == LineGroupClass::LINE_MODE_PYRAMIDS)
        return {4, 4, PYRAMID_INDICES};
    if (mode == LineGroupClass::LINE_MODE_PRISMS)
        return {6, 8, PRISM_INDICES};
    // An unknown mode gives zero vertices, which callers must test before dividing by the shape's
    // sizes.
    return {0, 0, nullptr};
}

} // namespace LineGroupDetail

using namespace LineGroupDetail;

LineGroupClass::~LineGroupClass()
{
    Ref_Ptr_Release(heads);
    Ref_Ptr_Release(tails);
    Ref_Ptr_Release(headColours);
    Ref_Ptr_Release(tailColours);
    Ref_Ptr_Release(indices);
    Ref_Ptr_Release(sizes);
    Ref_Ptr_Release(frames);
    Ref_Ptr_Release(texture);
}

void LineGroupClass::Set_Arrays(ShareBufferClass<Vector3>* newHeads, ShareBufferClass<Vector3>* newTails,
                                ShareBufferClass<Vector4>* newHeadColours, ShareBufferClass<Vector4>* newTailColours,
                                ShareBufferClass<uint32_t>* newIndices, ShareBufferClass<float>* newSizes,
                                ShareBufferClass<float>* newFrames, int32_t newCount)
{
    Ref_Ptr_Set(heads, newHeads);
    Ref_Ptr_Set(tails, newTails);
    Ref_Ptr_Set(headColours, newHeadColours);
    Ref_Ptr_Set(tailColours, newTailColours);
    Ref_Ptr_Set(indices, newIndices);
    Ref_Ptr_Set(sizes, newSizes);
    Ref_Ptr_Set(frames, newFrames);
    count = newCount;
    // Tests the list just stored. With an index list a negative count stays negative, and Render
    // then draws nothing.
    if (indices == nullptr && count < 0)
        count = heads != nullptr ? heads->Get_Count() : 0;
}

void LineGroupClass::Set_Flag(uint32_t bit, bool on)
{
    // The argument is a bit number, not a mask: 0 gives mask 1, and 32 wraps round to bit 0.
    const uint32_t mask = 1u << (bit & 31u);
    flags = on ? (flags | mask) : (flags & ~mask);
}

void LineGroupClass::Set_Texture(TextureClass* newTexture)
{
    Ref_Ptr_Set(texture, newTexture);
}

TextureClass* LineGroupClass::Get_Texture() const
{
    // The caller receives a reference of its own and has to release it.
    if (texture != nullptr)
        texture->Add_Ref();
    return texture;
}

uint32_t LineGroupClass::Segments_Per_Batch(uint32_t mode)
{
    const ModeShape shape = Shape_Of(mode);
    if (shape.vertices == 0)
        return 0;
    // The triangle limit decides in both modes: pyramids get min(65535 / 4, 21845 / 4) = 5461
    // segments, prisms min(65535 / 6, 21845 / 8) = 2730.
    return std::min(SortingRendererClass::MAX_BATCH_VERTICES / shape.vertices,
                    SortingRendererClass::MAX_BATCH_TRIANGLES / shape.triangles);
}

void LineGroupClass::Render(RenderInfoClass&)
{
    if (count <= 0 || heads == nullptr || tails == nullptr)
        return;
    const ModeShape shape = Shape_Of(lineMode);
    if (shape.vertices == 0)
        return;

    // The gradient field is cleared before it is chosen afresh, because the result is stored back
    // in the member and would otherwise carry over from the previous draw.
    uint32_t bits = (shader.Get_Bits() & ~(LineShaderBits::GRADIENT | ShaderClass::CULL)) | ShaderClass::CULL;
    const bool white = headColour.X > LineShaderBits::FULL_COMPONENT && headColour.Y > LineShaderBits::FULL_COMPONENT &&
                       headColour.Z > LineShaderBits::FULL_COMPONENT && headColour.W > LineShaderBits::FULL_COMPONENT;
    // The field stays 0 only with a texture, no head colour array and a default head colour that
    // is full in all four components. A component of 254/255, about 0.99608, is not full.
    if (headColours != nullptr || !white || texture == nullptr)
        bits |= 1u << ShaderClass::PRIMARY_GRADIENT_SHIFT;
    bits = texture != nullptr ? (bits | ShaderClass::TEXTURING) : (bits & ~ShaderClass::TEXTURING);
    shader = ShaderClass(bits);

    Apply_Line_State(shader, texture);
    Matrix4x4 view;
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, view);
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, Matrix4x4());

    Vector3 offsets[3];
    if ((flags & (1u << FLAG_WORLD_SPACE)) != 0) {
        // Across the view direction in world space: the offsets through the inverse of the view's
        // rotation (its transpose).
        for (int k = 0; k < 3; ++k) {
            const Vector3& o = BASE_OFFSETS[k];
            // Each offset is a sum of the view's rows. The first, (0, 1, 0), becomes row 1, the
            // camera's up axis in world space. This holds while the view's rotation part has no
            // scale.
            offsets[k] = {view[0].X * o.X + view[1].X * o.Y + view[2].X * o.Z,
                          view[0].Y * o.X + view[1].Y * o.Y + view[2].Y * o.Z,
                          view[0].Z * o.X + view[1].Z * o.Y + view[2].Z * o.Z};
        }
    } else {
        // Positions are already in camera space, so the view must be identity and the offsets need
        // no turning.
        RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, Matrix4x4());
        std::copy(BASE_OFFSETS, BASE_OFFSETS + 3, offsets);
    }

    const bool sorted = (bits & LineShaderBits::DST_BLEND) != 0 && !shader.Get_Alpha_Test();
    // Arrays shorter than the head positions bound what can be drawn; listed indices beyond them are
    // passed over.
    int32_t limit = std::min(heads->Get_Count(), tails->Get_Count());
    if (headColours != nullptr)
        limit = std::min(limit, headColours->Get_Count());
    if (tailColours != nullptr)
        limit = std::min(limit, tailColours->Get_Count());
    if (sizes != nullptr)
        limit = std::min(limit, sizes->Get_Count());
    if (frames != nullptr)
        limit = std::min(limit, frames->Get_Count());
    // A list may name a segment more than once, so it is bounded by its own length and not by
    // limit. A count of 10 with 6 listed indices gives 6.
    const int32_t wanted = indices != nullptr ? std::min(count, indices->Get_Count()) : std::min(count, limit);

    const uint32_t perBatch = Segments_Per_Batch(lineMode);
    std::vector<LineVertex> vertices;
    std::vector<uint16_t> triangleIndices;
    vertices.reserve(size_t(std::min<uint32_t>(uint32_t(wanted), perBatch)) * shape.vertices);
    triangleIndices.reserve(size_t(std::min<uint32_t>(uint32_t(wanted), perBatch)) * shape.triangles * 3);
    const SphereClass sphere(Vector3(0.0f, 0.0f, 0.0f), 0.0f);
    // A batch that could not be drawn is dropped: the result is ignored and the lists are emptied
    // for the next one.
    auto flush = [&] {
        Draw_Line_Triangles(vertices.data(), uint32_t(vertices.size()), triangleIndices.data(),
                            uint32_t(triangleIndices.size() / 3), sorted, sphere);
        vertices.clear();
        triangleIndices.clear();
    };

    for (int32_t i = 0; i < wanted; ++i) {
        const uint32_t v = indices != nullptr ? indices->Get_Array()[i] : uint32_t(i);
        if (v >= uint32_t(limit))
            continue;
        const float s = sizes != nullptr ? sizes->Get_Array()[v] : defaultSize;
        const uint32_t head = Pack_Line_Colour(headColours != nullptr ? headColours->Get_Array()[v] : headColour);
        const uint32_t tail = Pack_Line_Colour(tailColours != nullptr ? tailColours->Get_Array()[v] : tailColour);
        const float u = frames != nullptr ? frames->Get_Array()[v] : defaultFrame;
        const Vector3& h = heads->Get_Array()[v];
        const Vector3& t = tails->Get_Array()[v];
        // Fits 16 bits because a full batch is flushed at once: pyramids reach at most 5461 * 4 =
        // 21,844 vertices.
        const uint16_t first = uint16_t(vertices.size());
        if (lineMode == LINE_MODE_PYRAMIDS) {
            // The push order must match the index patterns: the tail point first here, the head
            // triangle first for prisms. The size is the distance from the point to each corner,
            // and v runs from 0 at the head to 1 at the tail.
            vertices.push_back({t, tail, u, 1.0f});
            for (const Vector3& o : offsets)
                vertices.push_back({h + o * s, head, u, 0.0f});
        } else {
            for (const Vector3& o : offsets)
                vertices.push_back({h + o * s, head, u, 0.0f});
            for (const Vector3& o : offsets)
                vertices.push_back({t + o * s, tail, u, 1.0f});
        }
        // For a second prism first is 6, so the triple 0, 3, 1 becomes 6, 9, 7.
        for (uint32_t k = 0; k < shape.triangles * 3; ++k)
            triangleIndices.push_back(uint16_t(first + shape.indices[k]));
        if (vertices.size() / shape.vertices == perBatch)
            flush();
    }
    if (!vertices.empty())
        flush();
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, view);
}
