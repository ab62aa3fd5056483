/*
 * Draws groups of points as triangles, quads or instanced sprites. Render adjusts the shader, lets
 * Gather resolve the optional index list, and then either fills sprite records for the render core
 * or has Update_Arrays expand the points into vertices that Draw_Vertices sends in batches. All
 * groups share one set of tables and scratch arrays, which Init must build before drawing and
 * which later draws overwrite. The vertex path works in camera space: Draw_Vertices sets the view
 * to identity and its callers put the real view back.
 */
#include "Renderer/YY3D2/Common/renderdevice/PointGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "BaseLib/FastMath.h"
#include "GameEngine/Common/System/GameMath.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/LineDrawing.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

namespace PointGroupDetail {

constexpr float ORIENTATION_STEP = 0.024543693f; // 2 pi / 256
// Bounds one batch: each batch uses the index list from its start, so a triangle batch may hold at
// most 682 whole triangles, or 2046 vertices.
constexpr uint32_t TRIANGLE_INDEX_COUNT = 2048;
// Six indices per quad make 512 quads, which address 2048 vertices.
constexpr uint32_t QUAD_INDEX_COUNT = 3072;

// Everything the point groups share.
struct PointGroupTables {
    // Set last in Init and cleared in Shutdown; Render and Render_Volume draw nothing while it is
    // false.
    bool initialized = false;
    // Corner offsets for size 1, one entry for each value of the orientation byte, so a byte can
    // index them without a range check.
    Vector3 triangles[256][3];
    Vector3 quads[256][4];
    // Frame texture coordinates of exponents 0..4: 3 or 4 pairs per frame.
    std::vector<Vector2> triangleFrames[PointGroupClass::MAX_FRAME_ROW_EXPONENT + 1];
    std::vector<Vector2> quadFrames[PointGroupClass::MAX_FRAME_ROW_EXPONENT + 1];
    // The two kinds of index buffer hold the same indices; the sorting pair serves draws that go
    // through SortingRendererClass, the other pair direct draws.
    IndexBufferClass* triangleIndices = nullptr;
    IndexBufferClass* quadIndices = nullptr;
    IndexBufferClass* sortingTriangleIndices = nullptr;
    IndexBufferClass* sortingQuadIndices = nullptr;
    VertexMaterialClass* material = nullptr;
    // Whether the sprite tables were handed to the render core since Init.
    bool spriteTablesSent = false;

    // Scratch arrays, grown and never shrunk.
    std::vector<Vector3> gatheredPositions;
    std::vector<Vector4> gatheredColours;
    std::vector<float> gatheredSizes;
    std::vector<uint8_t> gatheredOrientations;
    std::vector<uint8_t> gatheredFrames;
    // Holds the view-transformed centres of billboards, apart from the gathered positions, so the
    // world positions stay intact for the next volume layer.
    std::vector<Vector3> cameraPositions;
    std::vector<Vector3> vertexPositions;
    std::vector<Vector4> vertexColours;
    std::vector<Vector2> vertexTexCoords;
    std::vector<PointGroupClass::Sprite_Record> sprites;
};

// Every group gets the same object, so pointers that Gather or Update_Arrays return into it hold
// only until the next call that refills or grows the arrays.
PointGroupTables& Tables()
{
    static PointGroupTables tables;
    return tables;
}

// Resizes to twice the need, so size() says nothing about how many entries are valid; callers
// carry the count themselves. A need of 100 on an array of 50 gives 200. Growing can move the
// storage, so data() must be taken afterwards.
template <typename T>
void Grow(std::vector<T>& array, size_t need)
{
    if (array.size() < need)
        array.resize(2 * need);
}

// Takes the translation from the W of each row and leaves out the fourth row, so it suits affine
// matrices such as the view, not projections.
Vector3 Transform_Point(const Matrix4x4& m, const Vector3& p)
{
    return {m[0].X * p.X + m[0].Y * p.Y + m[0].Z * p.Z + m[0].W, m[1].X * p.X + m[1].Y * p.Y + m[1].Z * p.Z + m[1].W,
            m[2].X * p.X + m[2].Y * p.Y + m[2].Z * p.Z + m[2].W};
}

// The cosine is taken as the sine a quarter turn further on.
Vector3 Rotated(const Vector3& corner, float angle)
{
    const float s = Fast_Sin(angle);
    const float c = Fast_Sin(angle + 1.5707964f);
    return {corner.X * c - corner.Y * s, corner.X * s + corner.Y * c, 0.0f};
}

void Build_Orientation_Tables(PointGroupTables& t)
{
    // The triangle's corners lie 2 from the centre and the quad's side is 1, so a size s gives a
    // triangle radius of 2s and a quad side of s. The corner order must match the one in
    // Build_Frame_Tables, since position and texture coordinate are paired by index.
    const Vector3 triangle[3] = {{0.0f, -2.0f, 0.0f}, {-1.732f, 1.0f, 0.0f}, {1.732f, 1.0f, 0.0f}};
    const Vector3 quad[4] = {{-0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    for (int i = 0; i < 256; ++i) {
        // Orientation 64 is a quarter turn: the quad corner (-0.5, 0.5) moves to (-0.5, -0.5).
        const float angle = float(i) * ORIENTATION_STEP;
        for (int k = 0; k < 3; ++k)
            t.triangles[i][k] = Rotated(triangle[k], angle);
        for (int k = 0; k < 4; ++k)
            t.quads[i][k] = Rotated(quad[k], angle);
    }
}

void Build_Frame_Tables(PointGroupTables& t)
{
    for (uint32_t n = 0; n <= PointGroupClass::MAX_FRAME_ROW_EXPONENT; ++n) {
        // Exponent n splits the texture into 2^n by 2^n frames, numbered row by row. For n = 2,
        // frame 6 is row 1, column 2, so its quad starts at u = 0.5, v = 0.25 and at entry 24 of
        // the table.
        const uint32_t cells = 1u << n;
        const float w = 1.0f / float(cells);
        t.triangleFrames[n].clear();
        t.quadFrames[n].clear();
        for (uint32_t row = 0; row < cells; ++row) {
            for (uint32_t column = 0; column < cells; ++column) {
                const float u = float(column) * w;
                const float v = float(row) * w;
                t.triangleFrames[n].insert(t.triangleFrames[n].end(),
                                           {{u + w / 2.0f, v}, {u, v + 0.866f * w}, {u + w, v + 0.866f * w}});
                t.quadFrames[n].insert(t.quadFrames[n].end(), {{u, v}, {u, v + w}, {u + w, v + w}, {u + w, v}});
            }
        }
    }
}

void Fill_Indices(IndexBufferClass* buffer, bool quads)
{
    // The lock lasts until the function returns, so the buffer is released on the early exits too.
    // If no array is handed out, the buffer stays unfilled.
    IndexBufferLockClass lock(buffer, 0);
    uint16_t* out = lock.Get_Index_Array();
    if (out == nullptr)
        return;
    if (!quads) {
        for (uint32_t i = 0; i < TRIANGLE_INDEX_COUNT; ++i)
            out[i] = uint16_t(i);
        return;
    }
    for (uint32_t q = 0; q < QUAD_INDEX_COUNT / 6; ++q) {
        const uint16_t v = uint16_t(4 * q);
        // Each quad is split along its diagonal into corners 0, 1, 2 and 2, 3, 0. The highest
        // index is 4 × 511 + 3 = 2047, well inside 16 bits.
        const uint16_t quad[6] = {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2), uint16_t(v + 3), v};
        std::memcpy(out + 6 * q, quad, sizeof quad);
    }
}

bool Sorted(const ShaderClass& shader)
{
    // The sorting renderer is always available: translucent words are sorted unless alpha-tested.
    return (shader.Get_Bits() & LineShaderBits::DST_BLEND) != 0 && !shader.Get_Alpha_Test();
}

// A texture with exponent n has 4^n frames, a power of two, so masking wraps a frame number into
// range: exponent 2 gives 15, and frame 17 becomes frame 1.
uint32_t Frame_Mask(uint32_t exponent)
{
    return (1u << (2 * exponent)) - 1u;
}

// ---- the specialised vertex loops: one per mode and present arrays, no per-point tests ----

struct LoopInput {
    // The array pointers may be null for sizes and orientations; the single size and orientation
    // below then stand in. The output must have room for three or four vertices per point,
    // depending on the loop.
    const Vector3* positions;
    const float* sizes;
    const uint8_t* orientations;
    float size;
    uint8_t orientation;
    int32_t count;
    Vector3* out;
};

// The flags must agree with the pointers in the input: a true flag reads its array unchecked, a
// false one never touches it. Update_Arrays derives them from null tests.
template <bool HasSizes, bool HasOrientations>
void Triangle_Loop(const LoopInput& in, const Vector3 (*table)[3])
{
    Vector3* out = in.out;
    for (int32_t i = 0; i < in.count; ++i) {
        const float s = HasSizes ? in.sizes[i] : in.size;
        const Vector3* corners = table[HasOrientations ? in.orientations[i] : in.orientation];
        const Vector3& p = in.positions[i];
        out[0] = p + corners[0] * s;
        out[1] = p + corners[1] * s;
        out[2] = p + corners[2] * s;
        out += 3;
    }
}

template <bool HasSizes, bool HasOrientations>
void Quad_Loop(const LoopInput& in, const Vector3 (*table)[4])
{
    Vector3* out = in.out;
    for (int32_t i = 0; i < in.count; ++i) {
        const float s = HasSizes ? in.sizes[i] : in.size;
        const Vector3* corners = table[HasOrientations ? in.orientations[i] : in.orientation];
        const Vector3& p = in.positions[i];
        out[0] = p + corners[0] * s;
        out[1] = p + corners[1] * s;
        out[2] = p + corners[2] * s;
        out[3] = p + corners[3] * s;
        out += 4;
    }
}

// Quads lying in the world XY plane, taken to camera space: half-side s, twice the billboard quad.
void Ground_Quad(const Vector3& p, float s, uint8_t orientation, const Matrix4x4& view, Vector3* out)
{
    // The angle is divided by 255, so orientation 255 is a full turn and equals 0, unlike the
    // tables with their 256 steps. Upload_Sprite_Tables uses the same angle for its axes, which
    // must stay in step with this.
    const float theta = float(orientation) / 255.0f * TWO_PI;
    const float c = std::cos(theta);
    const float sn = std::sin(theta);
    const float ax = c * s, ay = -sn * s, bx = sn * s, by = c * s;
    // With s = 2 and orientation 0 the corners lie at (+2, +2), (+2, -2), (-2, -2) and (-2, +2)
    // from the point. They are turned in world space first and only then taken through the view.
    out[0] = Transform_Point(view, {p.X + ax + bx, p.Y + ay + by, p.Z});
    out[1] = Transform_Point(view, {p.X + ax - bx, p.Y + ay - by, p.Z});
    out[2] = Transform_Point(view, {p.X - ax - bx, p.Y - ay - by, p.Z});
    out[3] = Transform_Point(view, {p.X + bx - ax, p.Y + by - ay, p.Z});
}

// Reads sizes and orientations unchecked; Update_Arrays comes here only when both arrays are
// present.
void Ground_Loop(const LoopInput& in, const Matrix4x4& view)
{
    for (int32_t i = 0; i < in.count; ++i)
        Ground_Quad(in.positions[i], in.sizes[i], in.orientations[i], view, in.out + 4 * i);
}

// Screen-space triangles: offsets in pixels, the small triangle up to size 1.0.
void Screen_Corners(const Vector3& p, float size, const Vector2& pixel, Vector3* out)
{
    static const Vector2 small[3] = {{0.5f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    static const Vector2 large[3] = {{1.0f, -0.5f}, {2.7f, 2.0f}, {-0.7f, 2.0f}};
    // The size only selects one of the two shapes and does not scale them: 0.2 and 1.0 give the
    // same small triangle, 1.5 and 10 the same large one.
    const Vector2* offsets = size <= 1.0f ? small : large;
    for (int k = 0; k < 3; ++k)
        out[k] = {p.X + offsets[k].X * pixel.X, p.Y + offsets[k].Y * pixel.Y, p.Z - 1.0f};
}

void Screen_Loop(const LoopInput& in, const Vector2& pixel)
{
    for (int32_t i = 0; i < in.count; ++i)
        Screen_Corners(in.positions[i], in.sizes != nullptr ? in.sizes[i] : in.size, pixel, in.out + 3 * i);
}

// The extent of one device pixel in the units of the screen rectangle: a rectangle from -1 to 1 on
// a device 800 wide gives 0.0025. A resolution of zero gives zero instead of a division by it.
Vector2 Screen_Pixel(const float (&rect)[4])
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    bool windowed = false;
    RenderDevice::Get_Device_Resolution(width, height, bits, windowed);
    return {width > 0 ? (rect[2] - rect[0]) / float(width) : 0.0f,
            height > 0 ? (rect[3] - rect[1]) / float(height) : 0.0f};
}

} // namespace PointGroupDetail

using namespace PointGroupDetail;

// ---- construction and settings ----

PointGroupClass::PointGroupClass() = default;

PointGroupClass::~PointGroupClass()
{
    Ref_Ptr_Release(positions);
    Ref_Ptr_Release(colours);
    Ref_Ptr_Release(indices);
    Ref_Ptr_Release(sizes);
    Ref_Ptr_Release(orientations);
    Ref_Ptr_Release(frames);
    Ref_Ptr_Release(texture);
}

void PointGroupClass::Set_Arrays(ShareBufferClass<Vector3>* newPositions, ShareBufferClass<Vector4>* newColours,
                                 ShareBufferClass<uint32_t>* newIndices, ShareBufferClass<float>* newSizes,
                                 ShareBufferClass<uint8_t>* newOrientations, ShareBufferClass<uint8_t>* newFrames,
                                 int32_t count, float x0, float y0, float x1, float y1)
{
    Ref_Ptr_Set(positions, newPositions);
    Ref_Ptr_Set(colours, newColours);
    Ref_Ptr_Set(indices, newIndices);
    Ref_Ptr_Set(sizes, newSizes);
    Ref_Ptr_Set(orientations, newOrientations);
    Ref_Ptr_Set(frames, newFrames);
    activeCount = count;
    // Without an index list a negative count stands for the whole position array. With an index
    // list it stays negative, and Gather then returns no points. The members are read here, so
    // they must already have been set.
    if (indices == nullptr && count < 0)
        activeCount = positions != nullptr ? positions->Get_Count() : 0;
    screenRect[0] = x0;
    screenRect[1] = y0;
    screenRect[2] = x1;
    screenRect[3] = y1;
}

void PointGroupClass::Set_Flag(uint32_t bit, bool on)
{
    // The argument is a bit number, not a mask. Limiting it to 0..31 keeps the shift defined; 33
    // addresses bit 1.
    const uint32_t mask = 1u << (bit & 31u);
    flags = on ? (flags | mask) : (flags & ~mask);
}

void PointGroupClass::Set_Frame_Row_Exponent(uint8_t exponent)
{
    // Clamped on entry because Update_Arrays indexes the frame tables with this value directly.
    frameRowExponent = std::min<uint8_t>(exponent, uint8_t(MAX_FRAME_ROW_EXPONENT));
}

void PointGroupClass::Set_Texture(TextureClass* newTexture)
{
    Ref_Ptr_Set(texture, newTexture);
}

TextureClass* PointGroupClass::Get_Texture() const
{
    // The caller receives a reference of its own and has to release it.
    if (texture != nullptr)
        texture->Add_Ref();
    return texture;
}

uint32_t PointGroupClass::Pack_Colour(const Vector4& colour)
{
    return Pack_Line_Colour(colour);
}

uint32_t PointGroupClass::Default_Colour_Word() const
{
    return Pack_Colour(Vector4(defaultColour, defaultAlpha));
}

// ---- tables ----

const Vector3* PointGroupClass::Triangle_Corners(uint8_t orientation)
{
    return Tables().triangles[orientation];
}
const Vector3* PointGroupClass::Quad_Corners(uint8_t orientation)
{
    return Tables().quads[orientation];
}

// Points to three consecutive pairs. An exponent or frame beyond the range is brought back into
// it, so exponent 1 with frame 5 yields frame 1, entry 3. The tables are empty until Init and
// again after Shutdown, so this must be called in between.
const Vector2* PointGroupClass::Triangle_Frame(uint32_t exponent, uint32_t frame)
{
    exponent = std::min(exponent, MAX_FRAME_ROW_EXPONENT);
    return &Tables().triangleFrames[exponent][3 * (frame & Frame_Mask(exponent))];
}

const Vector2* PointGroupClass::Quad_Frame(uint32_t exponent, uint32_t frame)
{
    exponent = std::min(exponent, MAX_FRAME_ROW_EXPONENT);
    return &Tables().quadFrames[exponent][4 * (frame & Frame_Mask(exponent))];
}

void PointGroupClass::Init()
{
    PointGroupTables& t = Tables();
    // A repeated Init releases the earlier buffers and material first; otherwise the assignments
    // below would lose the only pointers to them.
    if (t.initialized)
        Shutdown();
    Build_Orientation_Tables(t);
    Build_Frame_Tables(t);
    t.triangleIndices = new DeviceIndexBufferClass(uint16_t(TRIANGLE_INDEX_COUNT), 0);
    t.quadIndices = new DeviceIndexBufferClass(uint16_t(QUAD_INDEX_COUNT), 0);
    t.sortingTriangleIndices = new SortingIndexBufferClass(uint16_t(TRIANGLE_INDEX_COUNT));
    t.sortingQuadIndices = new SortingIndexBufferClass(uint16_t(QUAD_INDEX_COUNT));
    Fill_Indices(t.triangleIndices, false);
    Fill_Indices(t.quadIndices, true);
    Fill_Indices(t.sortingTriangleIndices, false);
    Fill_Indices(t.sortingQuadIndices, true);
    t.material = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
    // A rebuilt set of tables has to be offered to the render core again.
    t.spriteTablesSent = false;
    t.initialized = true;
}

void PointGroupClass::Shutdown()
{
    PointGroupTables& t = Tables();
    for (auto* frameTables : {t.triangleFrames, t.quadFrames})
        for (uint32_t n = 0; n <= MAX_FRAME_ROW_EXPONENT; ++n)
            std::vector<Vector2>().swap(frameTables[n]);
    Ref_Ptr_Release(t.material);
    Ref_Ptr_Release(t.triangleIndices);
    Ref_Ptr_Release(t.quadIndices);
    Ref_Ptr_Release(t.sortingTriangleIndices);
    Ref_Ptr_Release(t.sortingQuadIndices);
    // Swapping with an empty vector gives the memory back, which clear() would not do. Pointers
    // into these arrays are invalid from here on.
    std::vector<Vector3>().swap(t.gatheredPositions);
    std::vector<Vector4>().swap(t.gatheredColours);
    std::vector<float>().swap(t.gatheredSizes);
    std::vector<uint8_t>().swap(t.gatheredOrientations);
    std::vector<uint8_t>().swap(t.gatheredFrames);
    std::vector<Vector3>().swap(t.cameraPositions);
    std::vector<Vector3>().swap(t.vertexPositions);
    std::vector<Vector4>().swap(t.vertexColours);
    std::vector<Vector2>().swap(t.vertexTexCoords);
    std::vector<Sprite_Record>().swap(t.sprites);
    t.spriteTablesSent = false;
    t.initialized = false;
}

bool PointGroupClass::Is_Initialized()
{
    return Tables().initialized;
}

void Init_Point_Group_Tables()
{
    PointGroupClass::Init();
}
void Release_Point_Group_Tables()
{
    PointGroupClass::Shutdown();
}

void PointGroupClass::Install_Hooks(DeviceLayerHooks& hooks)
{
    hooks.buildPointGroups = Init_Point_Group_Tables;
    hooks.releasePointGroups = Release_Point_Group_Tables;
}

bool PointGroupClass::Upload_Sprite_Tables()
{
    if (RenderDevice::Get_Render_Backend() == nullptr)
        return false;
    // Asked before the tables are looked at, so a render core that is already able to draw sprites
    // gets nothing sent twice.
    if (RenderDevice::Can_Instance_Particles())
        return true;
    PointGroupTables& t = Tables();
    // A render core that still says no after receiving the tables offers no sprite path.
    if (!t.initialized || t.spriteTablesSent)
        return false;
    // Each orientation takes two entries of two corners: orientation 3 fills entries 6 and 7 with
    // corners 0, 1 and 2, 3.
    std::vector<ParticleTables> corners(512);
    std::vector<ParticleTables> axes(256);
    for (int i = 0; i < 256; ++i) {
        const Vector3* q = t.quads[i];
        corners[2 * i] = {{q[0].X, q[0].Y, q[1].X, q[1].Y}};
        corners[2 * i + 1] = {{q[2].X, q[2].Y, q[3].X, q[3].Y}};
        // These are the unit axes of Ground_Quad, so sprites lying on the ground turn as its quads
        // do. The corner table above comes from the 256-step billboard quads instead.
        const float theta = float(i) / 255.0f * TWO_PI;
        axes[i] = {{std::cos(theta), -std::sin(theta), std::sin(theta), std::cos(theta)}};
    }
    RenderDevice::Set_Particle_Tables(corners.data(), axes.data());
    // Marked as sent whatever the answer below, so a refusal is not followed by a new upload on
    // every draw until Init runs again.
    t.spriteTablesSent = true;
    return RenderDevice::Can_Instance_Particles();
}

// ---- drawing ----

void PointGroupClass::Adjust_Shader()
{
    // The gradient is cleared first and set again only if the vertex colour matters: there is a
    // colour array, the default colour or alpha falls short of full, or no texture supplies the
    // colour. The result is stored in the group's own shader and so outlasts the draw.
    uint32_t bits = shader.Get_Bits() & ~(LineShaderBits::GRADIENT | ShaderClass::CULL);
    const bool defaultWhite =
        defaultColour.X > LineShaderBits::FULL_COMPONENT && defaultColour.Y > LineShaderBits::FULL_COMPONENT &&
        defaultColour.Z > LineShaderBits::FULL_COMPONENT && defaultAlpha > LineShaderBits::FULL_COMPONENT;
    if (colours != nullptr || !defaultWhite || texture == nullptr)
        bits |= 1u << ShaderClass::PRIMARY_GRADIENT_SHIFT;
    bits = texture != nullptr ? (bits | ShaderClass::TEXTURING) : (bits & ~ShaderClass::TEXTURING);
    shader = ShaderClass(bits);
}

PointGroupClass::PointArrays PointGroupClass::Gather() const
{
    PointArrays points;
    if (positions == nullptr || activeCount <= 0)
        return points;
    points.positionCount = positions->Get_Count();
    // Arrays shorter than the position array bound what can be drawn.
    int32_t limit = points.positionCount;
    if (colours != nullptr)
        limit = std::min(limit, colours->Get_Count());
    if (sizes != nullptr)
        limit = std::min(limit, sizes->Get_Count());
    if (orientations != nullptr)
        limit = std::min(limit, orientations->Get_Count());
    if (frames != nullptr)
        limit = std::min(limit, frames->Get_Count());

    // Without an index list nothing is copied: the result points into the group's shared arrays.
    // The count is the smaller of the requested one and the shortest array, so 100 positions with
    // 80 sizes and a count of 90 draw 80 points.
    if (indices == nullptr) {
        points.positions = positions->Get_Array();
        points.colours = colours != nullptr ? colours->Get_Array() : nullptr;
        points.sizes = sizes != nullptr ? sizes->Get_Array() : nullptr;
        points.orientations = orientations != nullptr ? orientations->Get_Array() : nullptr;
        points.frames = frames != nullptr ? frames->Get_Array() : nullptr;
        points.count = std::min(activeCount, limit);
        return points;
    }

    PointGroupTables& t = Tables();
    // The index list is an upper bound as well; this is the most points that can come out, and the
    // scratch arrays are sized for it.
    const int32_t wanted = std::min(activeCount, indices->Get_Count());
    Grow(t.gatheredPositions, size_t(wanted));
    if (colours != nullptr)
        Grow(t.gatheredColours, size_t(wanted));
    if (sizes != nullptr)
        Grow(t.gatheredSizes, size_t(wanted));
    if (orientations != nullptr)
        Grow(t.gatheredOrientations, size_t(wanted));
    if (frames != nullptr)
        Grow(t.gatheredFrames, size_t(wanted));
    int32_t count = 0;
    const uint32_t* list = indices->Get_Array();
    for (int32_t i = 0; i < wanted; ++i) {
        const uint32_t v = list[i];
        // An index outside the arrays names no point: it is passed over.
        if (v >= uint32_t(limit))
            continue;
        // Written at count, not at i, so skipped indices leave no gaps and the arrays stay aligned
        // with each other. The list 4, 900, 7 with a limit of 10 yields two points, from entries 4
        // and 7.
        t.gatheredPositions[size_t(count)] = positions->Get_Array()[v];
        if (colours != nullptr)
            t.gatheredColours[size_t(count)] = colours->Get_Array()[v];
        if (sizes != nullptr)
            t.gatheredSizes[size_t(count)] = sizes->Get_Array()[v];
        if (orientations != nullptr)
            t.gatheredOrientations[size_t(count)] = orientations->Get_Array()[v];
        if (frames != nullptr)
            t.gatheredFrames[size_t(count)] = frames->Get_Array()[v];
        ++count;
    }
    // Taken after the last Grow, since growing may have moved the storage.
    points.positions = t.gatheredPositions.data();
    points.colours = colours != nullptr ? t.gatheredColours.data() : nullptr;
    points.sizes = sizes != nullptr ? t.gatheredSizes.data() : nullptr;
    points.orientations = orientations != nullptr ? t.gatheredOrientations.data() : nullptr;
    points.frames = frames != nullptr ? t.gatheredFrames.data() : nullptr;
    points.count = count;
    return points;
}

// Per-point frames rule the sprite path out because Draw_Sprite_Records passes one frame for the
// whole draw. Without billboarding both sizes and orientations are required, the same condition
// under which Update_Arrays builds ground quads.
bool PointGroupClass::Sprite_Path_Applies(const PointArrays& points) const
{
    return pointMode == POINT_MODE_QUADS && Get_Flag(POINT_FLAG_WORLD_SPACE) && points.frames == nullptr &&
           (billboard || (points.sizes != nullptr && points.orientations != nullptr));
}

void PointGroupClass::Render()
{
    shader = ShaderClass(shader.Get_Bits() & ~ShaderClass::CULL);
    if (activeCount == 0)
        return;
    Adjust_Shader();
    const PointArrays points = Gather();
    if (points.count <= 0 || !Tables().initialized)
        return;

    // The order matters: the upload may send tables to the render core, so it is tried only for a
    // group that can use them.
    if (Sprite_Path_Applies(points) && Upload_Sprite_Tables()) {
        std::vector<Sprite_Record>& records = Tables().sprites;
        records.assign(size_t(points.count), Sprite_Record{});
        const uint32_t defaultWord = Default_Colour_Word();
        for (int32_t i = 0; i < points.count; ++i) {
            Sprite_Record& r = records[size_t(i)];
            r.position[0] = points.positions[i].X;
            r.position[1] = points.positions[i].Y;
            r.position[2] = points.positions[i].Z;
            r.size = points.sizes != nullptr ? points.sizes[i] : defaultSize;
            r.colour = points.colours != nullptr ? Pack_Colour(points.colours[i]) : defaultWord;
            r.orientation = points.orientations != nullptr ? points.orientations[i] : defaultOrientation;
        }
        // No view has to be restored on this path, since Draw_Sprite_Records replaces only the
        // world transform.
        Draw_Sprite_Records(records.data(), uint32_t(points.count));
        return;
    }

    Matrix4x4 view;
    // Must be read before Draw_Vertices overwrites it with identity; the same matrix is put back
    // at the end.
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, view);
    PointArrays drawn = points;
    // Billboard centres go to camera space first, so that corner offsets added in X and Y
    // afterwards always face the camera. Ground quads keep their world centres here because
    // Ground_Quad applies the view itself.
    if (Get_Flag(POINT_FLAG_WORLD_SPACE) && billboard) {
        std::vector<Vector3>& cameraSpace = Tables().cameraPositions;
        Grow(cameraSpace, size_t(points.count));
        for (int32_t i = 0; i < points.count; ++i)
            cameraSpace[size_t(i)] = Transform_Point(view, points.positions[i]);
        drawn.positions = cameraSpace.data();
    }
    Draw_Vertices(drawn, view);
    RenderDevice::Set_Soft_Draw(false);
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, view);
}

void PointGroupClass::Render_Volume(RenderInfoClass& info, uint32_t layerCount)
{
    // A count of 0 or 1 is a plain draw and may take the sprite path; more layers always go
    // through generated vertices.
    if (layerCount <= 1) {
        Render();
        return;
    }
    const uint32_t layers = std::min(layerCount, MAX_VOLUME_LAYERS);
    shader = ShaderClass(shader.Get_Bits() & ~ShaderClass::CULL);
    if (activeCount == 0)
        return;
    Adjust_Shader();
    if (!Tables().initialized)
        return;
    Matrix4x4 view;
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, view);
    const bool toCamera = Get_Flag(POINT_FLAG_WORLD_SPACE) && billboard;
    for (uint32_t k = 0; k < layers; ++k) {
        // Gathered anew for every layer because the positions pointer is redirected to the
        // camera-space copy below, while each layer must start from the world positions.
        PointArrays points = Gather();
        if (points.count <= 0)
            break;
        if (toCamera) {
            const Vector3 eye = info.Camera.Get_Position();
            // Without a size array the step uses the default size.
            const float size = points.sizes != nullptr ? points.sizes[0] : defaultSize;
            // Layer 0 stays in place and later ones move towards the eye, by less than a tenth of
            // the size. With size 2 and 4 layers, layer 3 moves 3 × 2 × 0.1 / 4 = 0.15. The first
            // point's size sets the step for the whole group.
            const float distance = float(k) * size * 0.1f / float(layers);
            std::vector<Vector3>& cameraSpace = Tables().cameraPositions;
            Grow(cameraSpace, size_t(points.count));
            for (int32_t i = 0; i < points.count; ++i) {
                Vector3 toEye = eye - points.positions[i];
                toEye.Normalize();
                cameraSpace[size_t(i)] = Transform_Point(view, points.positions[i] + toEye * distance);
            }
            points.positions = cameraSpace.data();
        }
        Draw_Vertices(points, view);
    }
    RenderDevice::Set_Soft_Draw(false);
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, view);
}

// Expands points into vertices held in the shared scratch arrays, so the result must be used
// before the next call. The per-point loop and the specialised loops have to produce the same
// vertices; a change to one case belongs in both.
PointGroupClass::GeneratedVertices PointGroupClass::Update_Arrays(const PointArrays& points, const Matrix4x4& view,
                                                                  bool perPoint) const
{
    PointGroupTables& t = Tables();
    GeneratedVertices result;
    const bool quads = pointMode == POINT_MODE_QUADS;
    const uint32_t perVertex = quads ? 4 : 3;
    const int32_t count = std::max(points.count, 0);
    result.vertexCount = uint32_t(count) * perVertex;
    result.polygonCount = uint32_t(count) * (quads ? 2 : 1);
    Grow(t.vertexPositions, result.vertexCount);
    Grow(t.vertexTexCoords, result.vertexCount);
    if (points.colours != nullptr)
        Grow(t.vertexColours, result.vertexCount);

    const bool ground = quads && points.sizes != nullptr && points.orientations != nullptr && !billboard;
    const Vector2 pixel = pointMode == POINT_MODE_SCREEN ? Screen_Pixel(screenRect) : Vector2();
    Vector3* out = t.vertexPositions.data();
    // Mask and table come from the same exponent, which keeps a masked frame inside the table for
    // any frame number.
    const uint32_t mask = Frame_Mask(frameRowExponent);
    const std::vector<Vector2>& frameTable =
        quads ? t.quadFrames[frameRowExponent] : t.triangleFrames[frameRowExponent];
    if (perPoint) {
        // The baseline: one loop that tests every case for every vertex.
        for (int32_t i = 0; i < count; ++i) {
            for (uint32_t k = 0; k < perVertex; ++k) {
                // Vertices of one point lie next to each other in corner order, which is what the
                // fixed index lists expect.
                const uint32_t v = perVertex * uint32_t(i) + k;
                const float s = points.sizes != nullptr ? points.sizes[i] : defaultSize;
                const uint8_t o = points.orientations != nullptr ? points.orientations[i] : defaultOrientation;
                const Vector3& p = points.positions[i];
                if (pointMode == POINT_MODE_SCREEN) {
                    Vector3 corners[3];
                    Screen_Corners(p, s, pixel, corners);
                    out[v] = corners[k];
                } else if (ground) {
                    Vector3 corners[4];
                    Ground_Quad(p, s, o, view, corners);
                    out[v] = corners[k];
                } else {
                    out[v] = p + (quads ? t.quads[o][k] : t.triangles[o][k]) * s;
                }
                const uint32_t frame = (points.frames != nullptr ? points.frames[i] : defaultFrame) & mask;
                t.vertexTexCoords[v] = frameTable[perVertex * frame + k];
                if (points.colours != nullptr)
                    t.vertexColours[v] = points.colours[i];
            }
        }
    } else {
        const LoopInput in{
            points.positions, points.sizes, points.orientations, defaultSize, defaultOrientation, count, out};
        const bool s = points.sizes != nullptr;
        const bool o = points.orientations != nullptr;
        if (pointMode == POINT_MODE_SCREEN) {
            Screen_Loop(in, pixel);
        } else if (ground) {
            Ground_Loop(in, view);
        } else if (quads) {
            if (s && o)
                Quad_Loop<true, true>(in, t.quads);
            else if (s)
                Quad_Loop<true, false>(in, t.quads);
            else if (o)
                Quad_Loop<false, true>(in, t.quads);
            else
                Quad_Loop<false, false>(in, t.quads);
        } else {
            if (s && o)
                Triangle_Loop<true, true>(in, t.triangles);
            else if (s)
                Triangle_Loop<true, false>(in, t.triangles);
            else if (o)
                Triangle_Loop<false, true>(in, t.triangles);
            else
                Triangle_Loop<false, false>(in, t.triangles);
        }
        Vector2* uv = t.vertexTexCoords.data();
        if (points.frames == nullptr) {
            // With no frame array the points share one frame, so its corners are looked up once
            // and copied for each point.
            const Vector2* corners = &frameTable[perVertex * (defaultFrame & mask)];
            for (int32_t i = 0; i < count; ++i, uv += perVertex)
                std::copy(corners, corners + perVertex, uv);
        } else {
            for (int32_t i = 0; i < count; ++i, uv += perVertex) {
                const Vector2* corners = &frameTable[perVertex * (points.frames[i] & mask)];
                std::copy(corners, corners + perVertex, uv);
            }
        }
        // The colour is repeated for every corner of its point, so a point is drawn in one flat
        // colour.
        if (points.colours != nullptr) {
            Vector4* colour = t.vertexColours.data();
            for (int32_t i = 0; i < count; ++i, colour += perVertex)
                std::fill(colour, colour + perVertex, points.colours[i]);
        }
    }
    result.positions = t.vertexPositions.data();
    result.texCoords = t.vertexTexCoords.data();
    // Null tells Draw_Vertices to use the default colour word; the scratch array may still hold
    // colours of an earlier draw.
    result.colours = points.colours != nullptr ? t.vertexColours.data() : nullptr;
    return result;
}

void PointGroupClass::Draw_Vertices(const PointArrays& points, const Matrix4x4& view)
{
    const PointGroupTables& t = Tables();
    const GeneratedVertices vertices = Update_Arrays(points, view);
    // The vertices are already in their final space, so world and view must both be identity or
    // the view would be applied twice.
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, Matrix4x4());
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, Matrix4x4());
    RenderDevice::Set_Material(t.material);
    RenderDevice::Set_Shader(shader);
    RenderDevice::Set_Engine_Texture(0, texture);
    RenderDevice::Set_Soft_Draw(Get_Flag(POINT_FLAG_WORLD_SPACE) && billboard);

    // One answer decides the index buffer, the vertex buffer type and the draw call, which have to
    // match each other.
    const bool sorted = Sorted(shader);
    const bool quads = pointMode == POINT_MODE_QUADS;
    IndexBufferClass* indexBuffer = quads ? (sorted ? t.sortingQuadIndices : t.quadIndices)
                                          : (sorted ? t.sortingTriangleIndices : t.triangleIndices);
    const uint32_t batchLimit = quads ? QUAD_BATCH_VERTICES : TRIANGLE_BATCH_VERTICES;
    const uint32_t defaultWord = Default_Colour_Word();
    // Each batch is copied to the start of a fresh range, so the same indices from 0 serve them
    // all. The batch limits must be whole multiples of the vertices per point and stay within the
    // fixed index lists, or a point would be split or indices would run out.
    for (uint32_t first = 0; first < vertices.vertexCount; first += batchLimit) {
        const uint32_t batch = std::min(batchLimit, vertices.vertexCount - first);
        DynamicVBAccessClass range(sorted ? BUFFER_TYPE_DYNAMIC_SORTING : BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE,
                                   batch);
        if (!range.Is_Valid())
            return;
        {
            // The inner block ends the lock before the range is bound and drawn.
            DynamicVBLockClass lock(&range);
            uint8_t* out = lock.Get_Formatted_Vertex_Array();
            if (out == nullptr)
                return;
            const FVFInfoClass& format = range.FVF_Info();
            const uint32_t stride = format.Get_FVF_Size();
            for (uint32_t v = 0; v < batch; ++v, out += stride) {
                const uint32_t source = first + v;
                const uint32_t colour =
                    vertices.colours != nullptr ? Pack_Colour(vertices.colours[source]) : defaultWord;
                // Offsets and stride come from the vertex format, not from a struct. The sizes are
                // three floats of position, one packed colour word and two floats of texture
                // coordinates.
                std::memcpy(out + format.Get_Location_Offset(), &vertices.positions[source], 12);
                std::memcpy(out + format.Get_Diffuse_Offset(), &colour, 4);
                std::memcpy(out + format.Get_Tex_Offset(0), &vertices.texCoords[source], 8);
            }
        }
        RenderDevice::Set_Index_Buffer(indexBuffer, 0);
        RenderDevice::Set_Dynamic_Vertex_Buffer(range);
        // Four vertices make two triangles, so 400 quad vertices give 200 polygons, while 300
        // triangle vertices give 100.
        const uint16_t polygons = uint16_t(quads ? batch / 2 : batch / 3);
        if (sorted)
            SortingRendererClass::Insert_Triangles(0, polygons, 0, uint16_t(batch));
        else
            RenderDevice::Draw_Triangles(0, polygons, 0, uint16_t(batch));
    }
}

// Draws records the caller has already filled, bypassing Gather. Init must have run, since the
// frame corners are read from the tables. The gradient is always switched on because the colour
// travels in the records; with no records only the culling bits are cleared.
void PointGroupClass::Render_Sprite_Records(const Sprite_Record* records, uint32_t count)
{
    uint32_t bits = shader.Get_Bits() & ~ShaderClass::CULL;
    if (count != 0 && records != nullptr) {
        bits = (bits & ~LineShaderBits::GRADIENT) | (1u << ShaderClass::PRIMARY_GRADIENT_SHIFT);
        bits = texture != nullptr ? (bits | ShaderClass::TEXTURING) : (bits & ~ShaderClass::TEXTURING);
        shader = ShaderClass(bits);
        Draw_Sprite_Records(records, count);
        return;
    }
    shader = ShaderClass(bits);
}

void PointGroupClass::Draw_Sprite_Records(const Sprite_Record* records, uint32_t count)
{
    const PointGroupTables& t = Tables();
    const uint32_t bits = shader.Get_Bits();
    const uint32_t destination = (bits & LineShaderBits::DST_BLEND) >> ShaderClass::DST_BLEND_SHIFT;
    ParticleDrawData settings = {};
    settings.soft = billboard ? 1 : 0;
    // The render core reads this byte as the lighting request: blended sprites that neither add nor
    // multiply ask for it.
    settings.lighting = (bits & LineShaderBits::SRC_BLEND) != 0 && destination != 1 && destination != 2 ? 1 : 0;
    // One frame applies to every sprite of the draw, taken from the group's default frame.
    const Vector2* corners = Quad_Frame(frameRowExponent, defaultFrame);
    std::memcpy(settings.values, corners, sizeof settings.values);

    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, Matrix4x4());
    RenderDevice::Set_Material(t.material);
    RenderDevice::Set_Shader(shader);
    RenderDevice::Set_Engine_Texture(0, texture);
    RenderDevice::Set_Soft_Draw(billboard);
    if (Sorted(shader)) {
        SortingParticleParameters parameters = {};
        // The sorted path carries the same settings as the direct one, copied into the parameter
        // block that goes with the records.
        std::memcpy(parameters.data, &settings, sizeof settings);
        // The cast below reinterprets the caller's records in place, so the two record types must
        // keep the same size and field layout; this catches a difference in size.
        static_assert(sizeof(SortingParticleRecord) == sizeof(Sprite_Record));
        SortingRendererClass::Insert_Particles(reinterpret_cast<const SortingParticleRecord*>(records), count,
                                               parameters);
    } else {
        RenderDevice::Draw_Particles(reinterpret_cast<const float*>(records), count, &settings);
    }
    // Switched off again so that the soft setting does not carry over to whatever is drawn next.
    RenderDevice::Set_Soft_Draw(false);
}
