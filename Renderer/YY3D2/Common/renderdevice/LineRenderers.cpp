/*
 * Draws polylines as flat ribbons that face the camera, with optional subdivision, noise and
 * merging of crossing edges. Each Render takes its points to camera space one chunk at a time,
 * passes them through Subdivide and Build_Ribbon, copies the result into scratch and hands it to
 * Draw_Line_Triangles. A SavedView keeps the device's world and view transforms at identity
 * meanwhile, since the vertices are already in camera space with the eye at the origin. The two
 * renderers share the settings class and the chunk loop; the segmented-line one also scrolls its
 * texture over time, while the streak one takes colours and widths per point.
 */
#include "Renderer/YY3D2/Common/renderdevice/LineRenderers.h"

#include <algorithm>
#include <cmath>

#include "BaseLib/Matrix4x4.h"
#include "BaseLib/Random.h"
#include "BaseLib/Vector3Randomizer.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShareBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace LineRendererDetail {

// Stack arrays of this size hold a chunk both before and after subdivision, so it must cover the
// 129 points that For_Each_Chunk can lead to.
constexpr int32_t MAX_POINTS = LineRendererSettings::MAX_CHUNK_POINTS;

using V3 = Vector3;

float Dot(const V3& a, const V3& b)
{
    return V3::Dot_Product(a, b);
}
V3 Cross(const V3& a, const V3& b)
{
    return V3::Cross_Product(a, b);
}
// Never normalises a zero vector (it stays as it is).
V3 Unit(V3 v)
{
    v.Normalize();
    return v;
}
// The point with its part along the unit normal removed.
V3 Without(const V3& point, const V3& normal)
{
    return point - normal * Dot(point, normal);
}

// Segment k runs from point k - 1 to point k. Its top and bottom are normals of the planes through
// the eye and the ribbon's two edges. Records 0 and n stand for the caps, so the merge can read a
// plane beyond either end.
struct SegmentRecord {
    // Starts as the segment's unit direction; Build_Ribbon later overwrites it with the normal of
    // the join plane at the segment's start, which is what Merge_Pass tests against.
    V3 direction;
    V3 top;
    V3 bottom;
};

// One corner of a ribbon edge, held as a unit ray from the eye. The vertex is placed on that ray
// only when the strip is built.
struct EdgeRecord {
    // How many points the entry stands for. Merging adds the counts, so those of a list always sum
    // to the number of points, and the strip walk depends on that.
    int32_t count = 1;
    // The segment that starts at this entry. Its edge plane follows the entry; the plane before it
    // comes from the index of the previous entry.
    int32_t index = 0;
    V3 ray{1.0f, 0.0f, 0.0f};
    V3 position;
    float coordinate = 0.0f;
    Vector4 colour;
    // Set on the end entries and where the line doubles back. Merge_Pass skips the crossing test
    // that belongs to a flagged entry.
    bool fold = true;
    bool parallel = false;
};

// One edge list: entry 0 is the empty entry, entries 1..size - 1 the points.
struct EdgeList {
    EdgeRecord entries[MAX_POINTS + 1];
    int32_t size = 0;
};

struct RibbonInput {
    V3* points; // camera space; a zero-length segment's end is moved
    const float* coordinates;
    const Vector4* colours;
    int32_t count;
    // Half width of segment k (1..count - 1).
    const float* halfWidths;
    // Times abortHalfWidth, this is how far a merge may move an edge corner; at zero or below no
    // merge is refused.
    float abortFactor;
    float abortHalfWidth;
    bool merge;
};

const V3& Normal_Of(const SegmentRecord* segments, int32_t index, bool top)
{
    return top ? segments[index].top : segments[index].bottom;
}

// A ray where two edge planes meet (or, nearly parallel, in their averaged plane) through `point`.
V3 Join_Ray(const V3& a, const V3& b, const V3& point, bool& parallel)
{
    const float ab = Dot(a, b);
    // Below 0.9 the planes differ enough for their cross product to give a steady line of
    // intersection, which is then turned towards the point. Closer planes would give a cross
    // product near zero.
    if (std::fabs(ab) < 0.9f) {
        V3 ray = Unit(Cross(a, b));
        if (Dot(ray, point) < 0.0f)
            ray = -ray;
        parallel = false;
        return ray;
    }
    // The sign keeps nearly opposite normals from cancelling. With a = b = (0, 1, 0) and point (0,
    // 0.5, -2), n is (0, 1, 0) and the ray becomes (0, 0, -1).
    const V3 n = Unit(ab > 0.0f ? a + b : a - b);
    parallel = true;
    return Unit(Without(point, n));
}

float Distance_From_Ray(const V3& point, const V3& ray)
{
    // Needs a unit ray: for point (3, 0, -4) and ray (0, 0, -1) the part along the ray is (0, 0,
    // -4), leaving a distance of 3.
    return (point - ray * Dot(ray, point)).Length();
}

// One merging pass over a list; answers whether anything merged.
bool Merge_Pass(EdgeList& list, const SegmentRecord* segments, bool top, const RibbonInput& in)
{
    if (list.size <= 2)
        return false;
    EdgeRecord kept[MAX_POINTS + 1];
    int32_t keptCount = 1;
    kept[0] = list.entries[0];
    bool merged = false;
    // r is the pending entry. It is compared with the next one, s, and reaches kept only when the
    // two do not merge, so one entry can absorb several neighbours in a single pass.
    EdgeRecord r = list.entries[1];
    for (int32_t j = 2; j < list.size; ++j) {
        const EdgeRecord& s = list.entries[j];
        const EdgeRecord& p = kept[keptCount - 1];
        const V3& nS = Normal_Of(segments, s.index, top);
        const V3& nP = Normal_Of(segments, p.index, top);
        // Two neighbours cross when the ray of one lies past the join plane of the other and on
        // the positive side of the edge plane beyond it. The second line is the mirror of the
        // first.
        const bool cross = (!s.fold && Dot(r.ray, segments[s.index].direction) > 0.0f && Dot(r.ray, nS) > 0.0f) ||
                           (!r.fold && Dot(s.ray, -segments[r.index].direction) > 0.0f && Dot(s.ray, nP) > 0.0f);
        if (cross) {
            const float total = float(r.count + s.count);
            // Weighting by count makes the result the mean over the original points: with counts 3
            // and 1 and coordinates 0 and 4, the merged coordinate is 0 * 0.75 + 4 * 0.25 = 1.
            const float wr = float(r.count) / total;
            const float ws = float(s.count) / total;
            const V3 position = r.position * wr + s.position * ws;
            bool parallel = false;
            V3 ray;
            const float ab = Dot(nP, nS);
            // The merged corner lies where the outer planes meet, the one before r and the one
            // after s; the edge between r and s drops out.
            if (std::fabs(ab) < 0.9f) {
                ray = Unit(Cross(nP, nS));
                if (Dot(ray, position) < 0.0f)
                    ray = -ray;
            } else {
                const V3 m = Unit(ab > 0.0f ? nP + nS : nP - nS);
                // With nearly parallel outer planes there is no steady intersection, so the ray is
                // placed in their averaged plane, from r's own ray if that was made the same way,
                // else from where r's edge plane cuts it.
                ray = Unit(r.parallel ? Without(r.ray, m) : Cross(Normal_Of(segments, r.index, top), m));
                parallel = true;
            }
            const float limit = in.abortFactor * in.abortHalfWidth;
            // With a factor of 2 and a half width of 0.5 the limit is 1: if either old position is
            // further than that from the new ray, both entries stay apart.
            const bool abort = in.abortFactor > 0.0f && (Distance_From_Ray(r.position, ray) > limit ||
                                                         Distance_From_Ray(s.position, ray) > limit);
            if (!abort) {
                EdgeRecord m;
                m.count = r.count + s.count;
                m.position = position;
                m.coordinate = r.coordinate * wr + s.coordinate * ws;
                m.colour = r.colour * wr + s.colour * ws;
                m.ray = ray;
                m.parallel = parallel;
                // The merged entry ends where s did, so the edge that follows it is the one after
                // s.
                m.index = s.index;
                m.fold = r.fold || s.fold;
                r = m;
                merged = true;
                continue;
            }
        }
        kept[keptCount++] = r;
        r = s;
    }
    kept[keptCount++] = r;
    // Written back only now, since s refers into the list throughout the loop.
    std::copy(kept, kept + keptCount, list.entries);
    list.size = keptCount;
    return merged;
}

// Edge planes, rays, joins, merging and the strip of one chunk.
void Build_Ribbon(const RibbonInput& in, RibbonChunk& out)
{
    // Emptied before the size test, so too few points leave an empty ribbon and not the previous
    // chunk's.
    out.vertices.clear();
    out.triangles.clear();
    const int32_t n = in.count;
    if (n < 2)
        return;
    V3* p = in.points;
    SegmentRecord segments[MAX_POINTS + 1];
    EdgeList lists[2];
    for (EdgeList& list : lists) {
        list.size = n + 1;
        list.entries[0] = EdgeRecord{};
        list.entries[0].count = 0;
    }

    bool folded = false;
    for (int32_t k = 1; k < n; ++k) {
        const V3& a = p[k - 1];
        V3& b = p[k];
        if (std::fabs(b.X - a.X) < 0.0001f && std::fabs(b.Y - a.Y) < 0.0001f && std::fabs(b.Z - a.Z) < 0.0001f)
            b.X += 0.001f;
        const V3 d = Unit(b - a);
        // c is the point of the segment's line nearest the eye and w the sideways direction across
        // the view. For a = (0, 0, -10) and b = (1, 0, -10), d is (1, 0, 0), c is (0, 0, -10) and
        // w is (0, 1, 0). With h = 1 the normals follow (0, -10, -1) and (0, 10, -1), both
        // pointing in towards the middle of the ribbon.
        const V3 c = a - d * Dot(a, d);
        const V3 w = Unit(Cross(d, c));
        const float h = in.halfWidths[k];
        V3 top = Unit(Cross(c + w * h, d));
        V3 bottom = Unit(Cross(d, c - w * h));
        if (k >= 2) {
            const V3 before = Unit(Cross(p[k - 2], p[k - 1]));
            const V3 after = Unit(Cross(p[k - 1], b));
            // Compares the planes through the eye and each of the two segments. A negative product
            // means that the line, as seen from the eye, doubles back at point k - 1.
            const bool turns = Dot(before, after) < 0.0f;
            if (turns)
                folded = !folded;
            lists[0].entries[k].fold = turns;
            lists[1].entries[k].fold = turns;
        }
        // After a turn the sideways direction flips, so the edges swap places to keep each list on
        // its own side. The swap lasts until the next turn: turns at k = 3 and k = 5 swap segments
        // 3 and 4.
        if (folded) {
            const V3 oldTop = top;
            top = -bottom;
            bottom = -oldTop;
        }
        segments[k] = {d, top, bottom};
    }

    // Leaves ray, parallel and fold alone; the fold flags of the interior entries were already set
    // in the segment loop.
    auto set_entry = [&](int32_t entry, int32_t point) {
        for (EdgeList& list : lists) {
            EdgeRecord& e = list.entries[entry];
            e.count = 1;
            e.index = entry;
            e.position = p[point];
            e.coordinate = in.coordinates[point];
            e.colour = in.colours[point];
        }
    };
    // Start cap.
    set_entry(1, 0);
    {
        EdgeRecord& t = lists[0].entries[1];
        EdgeRecord& b = lists[1].entries[1];
        t.ray = Unit(Without(p[0], segments[1].top));
        b.ray = Unit(Without(p[0], segments[1].bottom));
        t.fold = b.fold = true;
        t.parallel = b.parallel = false;
        // The cap plane holds both end rays, and its normal is turned to point along the line.
        // That test needs the segment's own direction, which is overwritten just below.
        V3 cap = Unit(Cross(t.ray, b.ray));
        if (Dot(cap, segments[1].direction) <= 0.0f)
            cap = -cap;
        segments[0] = {cap, cap, cap};
        segments[1].direction = cap;
    }
    // End cap.
    set_entry(n, n - 1);
    {
        EdgeRecord& t = lists[0].entries[n];
        EdgeRecord& b = lists[1].entries[n];
        t.ray = Unit(Without(p[n - 1], segments[n - 1].top));
        b.ray = Unit(Without(p[n - 1], segments[n - 1].bottom));
        t.fold = b.fold = true;
        t.parallel = b.parallel = false;
        V3 cap = Unit(Cross(t.ray, b.ray));
        if (Dot(cap, segments[n - 1].direction) <= 0.0f)
            cap = -cap;
        // Entry n has index n, one past the last real segment, so this record must exist before
        // merging.
        segments[n] = {cap, cap, cap};
    }
    // Interior joins.
    for (int32_t k = 2; k < n; ++k) {
        // Entry k is point k - 1, where segments k - 1 and k meet: five points give joins at
        // entries 2 to 4.
        set_entry(k, k - 1);
        for (int32_t side = 0; side < 2; ++side) {
            EdgeRecord& e = lists[side].entries[k];
            const bool top = side == 0;
            e.ray = Join_Ray(Normal_Of(segments, k - 1, top), Normal_Of(segments, k, top), p[k - 1], e.parallel);
        }
        V3 join = Unit(Cross(lists[0].entries[k].ray, lists[1].entries[k].ray));
        if (!(Dot(join, segments[k].direction) > 0.0f))
            join = -join;
        // Replaces the segment's direction with the join plane's normal, turned to agree with it,
        // for the crossing test in Merge_Pass.
        segments[k].direction = join;
    }

    if (in.merge) {
        bool again = true;
        // A merge can bring new neighbours together, so passes repeat until neither list changes.
        // This ends because each merge shortens a list.
        while (again) {
            const bool top = Merge_Pass(lists[0], segments, true, in);
            const bool bottom = Merge_Pass(lists[1], segments, false, in);
            again = top || bottom;
        }
    }

    // The strip: both lists walked together along the points.
    auto add_vertex = [&](const EdgeRecord& e, bool top, const V3& point) {
        // The vertex is the foot of the point on the ray: ray (0, 0.6, -0.8) and point (0, 0, -10)
        // give 8 along the ray, so (0, 4.8, -6.4).
        out.vertices.push_back({e.ray * Dot(e.ray, point), top, e.coordinate, e.colour});
        return uint16_t(out.vertices.size() - 1);
    };
    const EdgeList& topList = lists[0];
    const EdgeList& bottomList = lists[1];
    int32_t topEntry = 1;
    int32_t bottomEntry = 1;
    uint16_t topVertex = add_vertex(topList.entries[1], true, p[0]);
    uint16_t bottomVertex = add_vertex(bottomList.entries[1], false, p[0]);
    // The counts left include the current point, and 1 means the entry ends there. Starting counts
    // of 3 and 2 put current at point 1, with 2 and 1 left.
    int32_t topLeft = topList.entries[1].count;
    int32_t bottomLeft = bottomList.entries[1].count;
    int32_t current = std::min(topLeft, bottomLeft) - 1;
    topLeft -= current;
    bottomLeft -= current;
    const int32_t lastTop = topList.size - 1;
    const int32_t lastBottom = bottomList.size - 1;
    while (current + 1 < n) {
        const V3& next = p[current + 1];
        // Both entries end here, so both edges step forward and two triangles fill the gap. In the
        // branches below only the edge that has run out steps, with one triangle, while the other
        // corner stays and uses up a point.
        if (topLeft == 1 && bottomLeft == 1) {
            if (topEntry >= lastTop || bottomEntry >= lastBottom)
                break;
            ++topEntry;
            ++bottomEntry;
            const uint16_t newTop = add_vertex(topList.entries[topEntry], true, next);
            const uint16_t newBottom = add_vertex(bottomList.entries[bottomEntry], false, next);
            out.triangles.insert(out.triangles.end(),
                                 {topVertex, bottomVertex, newTop, bottomVertex, newBottom, newTop});
            topVertex = newTop;
            bottomVertex = newBottom;
            topLeft = topList.entries[topEntry].count;
            bottomLeft = bottomList.entries[bottomEntry].count;
        } else if (topLeft < 2) {
            if (topEntry >= lastTop)
                break;
            ++topEntry;
            const uint16_t added = add_vertex(topList.entries[topEntry], true, next);
            out.triangles.insert(out.triangles.end(), {topVertex, bottomVertex, added});
            topVertex = added;
            topLeft = topList.entries[topEntry].count;
            bottomLeft -= 1;
        } else {
            if (bottomEntry >= lastBottom)
                break;
            ++bottomEntry;
            const uint16_t added = add_vertex(bottomList.entries[bottomEntry], false, next);
            out.triangles.insert(out.triangles.end(), {topVertex, bottomVertex, added});
            bottomVertex = added;
            bottomLeft = bottomList.entries[bottomEntry].count;
            topLeft -= 1;
        }
        // The counts of both lists sum to the same total, so once the last entry of one list is
        // covered by the other's current entry, both edges have reached the end.
        if ((topEntry == lastTop && topLeft <= bottomLeft) || (bottomEntry == lastBottom && bottomLeft <= topLeft))
            break;
        // Skips to the last point that both entries cover. New counts of 2 and 3 move current by 2
        // and leave 1 and 2, so at least one side is at 1 when the loop comes round.
        const int32_t m = std::min(topLeft, bottomLeft);
        current += m;
        topLeft -= m - 1;
        bottomLeft -= m - 1;
    }
}

// The view and object transforms combined, as a 3x4.
Matrix3D Camera_Transform(const Matrix4x4& view, const Matrix3D& object)
{
    Matrix4x4 combined;
    Matrix4x4::Multiply_Matrix3D(view, object, combined);
    Matrix3D result;
    // Only the first three rows are kept, which is enough while the view's last row is 0, 0, 0, 1.
    for (int row = 0; row < 3; ++row)
        result[row] = combined[row];
    return result;
}

// The chunk loop both renderers share: chunk size from the level, overlapping end points.
template <typename ChunkFunction>
void For_Each_Chunk(int32_t count, uint32_t level, ChunkFunction&& draw)
{
    // Chunks shrink as the level rises so that the subdivided size stays bounded: at level 2 a
    // chunk has 33 points, which become 32 * 4 + 1 = 129. At level 0, 300 points give chunks of
    // 129, 129 and 44, starting at 0, 128 and 256.
    const int32_t chunkSize = std::min((128 >> level) + 1, count);
    // One point makes no segment, and the step of the loop below would be zero.
    if (chunkSize < 2)
        return;
    for (int32_t first = 0; first < count - 1; first += chunkSize - 1)
        draw(first, std::min(count - first, chunkSize));
}

// Holds the device at identity for as long as it lives and restores the view on every way out. The
// world transform stays at identity afterwards.
struct SavedView {
    Matrix4x4 view;
    SavedView()
    {
        RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, view);
        RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, Matrix4x4());
        RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, Matrix4x4());
    }
    ~SavedView() { RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, view); }
};

// The sort sphere taken to camera space, where the vertices are.
SphereClass Camera_Sphere(const Matrix3D& camera, const SphereClass& sphere)
{
    return SphereClass(camera.Transform_Vector(sphere.Center), sphere.Radius);
}

void Grow_Scratch(std::vector<LineVertex>& scratch, size_t need)
{
    // Only ever grows, with half as much again to spare: a need of 100 gives 150. Callers must
    // keep their own vertex count, as the size says nothing about it.
    if (scratch.size() < need)
        scratch.resize(need + need / 2);
}

} // namespace LineRendererDetail

using namespace LineRendererDetail;

// ---- shared settings ----

LineRendererSettings::LineRendererSettings(const LineRendererSettings& other)
    : texture(nullptr), shader(other.shader), width(other.width), colour(other.colour), opacity(other.opacity),
      subdivisionLevel(other.subdivisionLevel), noiseAmplitude(other.noiseAmplitude),
      mergeAbortFactor(other.mergeAbortFactor), options(other.options)
{
    // The initialiser list sets the pointer to null first, so this call finds no old texture to
    // release.
    Ref_Ptr_Set(texture, other.texture);
}

LineRendererSettings& LineRendererSettings::operator=(const LineRendererSettings& other)
{
    if (this == &other)
        return *this;
    Ref_Ptr_Set(texture, other.texture);
    shader = other.shader;
    width = other.width;
    colour = other.colour;
    opacity = other.opacity;
    subdivisionLevel = other.subdivisionLevel;
    noiseAmplitude = other.noiseAmplitude;
    mergeAbortFactor = other.mergeAbortFactor;
    options = other.options;
    return *this;
}

LineRendererSettings::~LineRendererSettings()
{
    Ref_Ptr_Release(texture);
}

void LineRendererSettings::Set_Texture(TextureClass* newTexture)
{
    Ref_Ptr_Set(texture, newTexture);
}

TextureClass* LineRendererSettings::Get_Texture() const
{
    if (texture != nullptr)
        texture->Add_Ref();
    return texture;
}

void LineRendererSettings::Set_Subdivision_Level(uint32_t level)
{
    // The stack in Subdivide and the chunk arithmetic both depend on this bound.
    subdivisionLevel = std::min(level, MAX_SUBDIVISION_LEVEL);
}

bool LineRendererSettings::Is_Sorted() const
{
    return (options & LINE_OPT_UNSORTED) == 0 && (shader.Get_Bits() & LineShaderBits::DST_BLEND) != 0 &&
           !shader.Get_Alpha_Test();
}

ShaderClass LineRendererSettings::Draw_Shader() const
{
    // Works on a copy of the word, so the shader that was set stays as given. The cull bit is
    // cleared because a ribbon is a single sheet whose winding can change where it folds.
    uint32_t bits = shader.Get_Bits() & ~(LineShaderBits::GRADIENT | ShaderClass::CULL);
    bits |= 1u << ShaderClass::PRIMARY_GRADIENT_SHIFT;
    bits = texture != nullptr ? (bits | ShaderClass::TEXTURING) : (bits & ~ShaderClass::TEXTURING);
    return ShaderClass(bits);
}

void LineRendererSettings::Subdivide(int32_t count, const Vector3* points, const float* scalars, const Vector4* colours,
                                     int32_t& outCount, Vector3* outPoints, float* outScalars,
                                     Vector4* outColours) const
{
    outCount = 0;
    if (count <= 0)
        return;
    // The output holds (count - 1) * 2^level + 1 points, and the caller's arrays must have room
    // for them.
    const uint32_t level = std::min(subdivisionLevel, MAX_SUBDIVISION_LEVEL);
    const bool fixedNoise = (options & LINE_OPT_FIXED_NOISE) != 0;
    // Made anew with the same seed on each call, so fixed noise gives the same offsets from one
    // draw to the next.
    CounterRandomClass fixedRandom(0, 0);
    Vector3SolidBoxRandomizer sharedRandom(Vector3(1.0f, 1.0f, 1.0f));
    auto noise = [&] {
        Vector3 offset;
        if (fixedNoise) {
            // The order of the draws decides which axis gets which number; changing it would
            // change every fixed-noise shape.
            offset.Z = fixedRandom.Signed_Unit();
            offset.Y = fixedRandom.Signed_Unit();
            offset.X = fixedRandom.Signed_Unit();
        } else {
            sharedRandom.Get_Vector(offset);
        }
        return offset;
    };
    struct Entry {
        Vector3 start, end;
        float startScalar, endScalar;
        Vector4 startColour, endColour;
        float amplitude;
        uint32_t level;
    };
    const Vector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    auto emit = [&](const Vector3& point, float scalar, const Vector4& colour) {
        outPoints[outCount] = point;
        outScalars[outCount] = scalar;
        if (outColours != nullptr)
            outColours[outCount] = colour;
        ++outCount;
    };
    // Works as a depth-first walk with one waiting second half per level, so at most level + 1
    // entries are in use.
    Entry stack[MAX_SUBDIVISION_LEVEL + 2];
    for (int32_t j = 1; j < count; ++j) {
        int32_t top = 0;
        stack[0] = {points[j - 1],
                    points[j],
                    scalars[j - 1],
                    scalars[j],
                    colours != nullptr ? colours[j - 1] : white,
                    colours != nullptr ? colours[j] : white,
                    noiseAmplitude,
                    0};
        while (top >= 0) {
            Entry& e = stack[top];
            if (e.level >= level) {
                // Only the start is written, because the end is the start of the next piece; the
                // very last point is added after the loop.
                emit(e.start, e.startScalar, e.startColour);
                --top;
                continue;
            }
            // Only midpoints are displaced, so the given points, including those that neighbouring
            // chunks share, stay in place. The amplitude halves with each level: 4, then 2, then
            // 1.
            const Vector3 mid = (e.start + e.end) * 0.5f + noise() * e.amplitude;
            const float midScalar = (e.startScalar + e.endScalar) * 0.5f;
            const Vector4 midColour = (e.startColour + e.endColour) * 0.5f;
            // Must be built before the next statement, which overwrites e in its stack slot with
            // the second half.
            const Entry firstHalf{e.start,       mid,       e.startScalar,      midScalar,
                                  e.startColour, midColour, e.amplitude * 0.5f, e.level + 1};
            e = {mid, e.end, midScalar, e.endScalar, midColour, e.endColour, e.amplitude * 0.5f, e.level + 1};
            // The first half goes on top and is finished first, so points come out in line order.
            // At level 1 the segment from A to B yields A and the midpoint, and B follows last.
            stack[++top] = firstHalf;
        }
    }
    emit(points[count - 1], scalars[count - 1], colours != nullptr ? colours[count - 1] : white);
}

// ---- the segmented-line renderer ----

LineStripRendererClass::LineStripRendererClass() : lastUpdateTime(YY3D::Get_Sync_Time()) {}

LineStripRendererClass::LineStripRendererClass(const LineStripRendererClass& other)
    : LineRendererSettings(other), tileFactor(other.tileFactor), lastUpdateTime(other.lastUpdateTime),
      uOffset(other.uOffset), vOffset(other.vOffset), uRate(other.uRate), vRate(other.vRate)
{}

LineStripRendererClass& LineStripRendererClass::operator=(const LineStripRendererClass& other)
{
    if (this == &other)
        return *this;
    // Also takes care of the texture reference.
    LineRendererSettings::operator=(other);
    tileFactor = other.tileFactor;
    lastUpdateTime = other.lastUpdateTime;
    uOffset = other.uOffset;
    vOffset = other.vOffset;
    uRate = other.uRate;
    vRate = other.vRate;
    return *this;
}

void LineStripRendererClass::Init_From_Line_Properties(const EmitterLinePropertiesRecord& record)
{
    for (uint32_t bit : {LINE_OPT_MERGE, LINE_OPT_FIXED_NOISE, LINE_OPT_UNSORTED, LINE_OPT_RESERVED})
        Set_Option(bit, (record.Flags & bit) != 0);
    const uint32_t mode = record.Flags >> MAPPING_SHIFT;
    // A mode beyond the known ones is ignored and the current mapping stays.
    if (mode <= LINE_MAP_BOTH)
        Set_Texture_Mapping_Mode(mode);
    Set_Subdivision_Level(record.SubdivisionLevel);
    noiseAmplitude = record.NoiseAmplitude;
    mergeAbortFactor = record.MergeAbortFactor;
    Set_Texture_Tile_Factor(record.TextureTileFactor);
    // The record holds rates per second, the renderer rates per millisecond: 2 becomes 0.002.
    uRate = record.UPerSec * 0.001f;
    vRate = record.VPerSec * 0.001f;
}

void LineStripRendererClass::Scale(float factor)
{
    width *= factor;
    // Noise is a distance like the width, so both scale together and the line keeps its
    // proportions.
    noiseAmplitude *= factor;
}

void LineStripRendererClass::Set_Texture_Mapping_Mode(uint32_t mode)
{
    // The mode shares the options word with the flags, in an eight-bit field of its own, so the
    // other bits are preserved.
    options = (options & ~(0xFFu << MAPPING_SHIFT)) | ((mode & 0xFFu) << MAPPING_SHIFT);
}

void LineStripRendererClass::Set_Texture_Tile_Factor(float factor)
{
    tileFactor = std::clamp(factor, 0.0f, MAX_TILE_FACTOR);
}

void LineStripRendererClass::Set_UV_Offset_Rate_Per_Millisecond(float u, float v)
{
    uRate = u;
    vRate = v;
}

void LineStripRendererClass::Set_Current_UV_Offset(float u, float v)
{
    uOffset = u;
    vOffset = v;
}

void LineStripRendererClass::Reset_Scroll()
{
    uOffset = 0.0f;
    vOffset = 0.0f;
    // Without a new time stamp the next Render would add the scroll for all the time before the
    // reset.
    lastUpdateTime = YY3D::Get_Sync_Time();
}

void LineStripRendererClass::Render(RenderInfoClass&, const Matrix3D& transform, int32_t count, const Vector3* points,
                                    const SphereClass& sortSphere, const Vector4* colours)
{
    lastChunks.clear();
    const SavedView saved;
    // The scroll advances before the points are checked, so it keeps pace even on calls that draw
    // nothing.
    const uint32_t now = YY3D::Get_Sync_Time();
    const float elapsed = float(now - lastUpdateTime);
    const float u = elapsed * uRate + uOffset;
    const float v = elapsed * vRate + vOffset;
    // Keeps the offset within one texture repeat, also for negative rates: 2.25 becomes 0.25 and
    // -0.25 becomes 0.75.
    uOffset = u - std::floor(u);
    vOffset = v - std::floor(v);
    lastUpdateTime = now;
    if (points == nullptr || count < 2)
        return;

    const uint32_t mode = Get_Texture_Mapping_Mode();
    const bool along = mode == LINE_MAP_ALONG || mode == LINE_MAP_BOTH;
    // When the texture only runs along the line, both edges get the same u; otherwise u goes from
    // 0 at the top edge to 1 at the bottom.
    const float bottomAcross = mode == LINE_MAP_ALONG ? 0.0f : 1.0f;
    const Matrix3D camera = Camera_Transform(saved.view, transform);
    const SphereClass sphere = Camera_Sphere(camera, sortSphere);
    const Vector4 plain(colour, opacity);
    const bool sorted = Is_Sorted();
    const ShaderClass drawShader = Draw_Shader();
    const float halfWidth = width * 0.5f;
    float halfWidths[MAX_POINTS + 1];
    std::fill(std::begin(halfWidths), std::end(halfWidths), halfWidth);

    RibbonChunk ribbon;
    For_Each_Chunk(count, subdivisionLevel, [&](int32_t first, int32_t n) {
        Vector3 chunk[MAX_POINTS];
        float coordinates[MAX_POINTS];
        Vector4 chunkColours[MAX_POINTS];
        Matrix3D::Transform_Points(chunk, points + first, camera, n);
        for (int32_t i = 0; i < n; ++i) {
            // Counts from the start of the whole line, so the texture runs on across chunks: with
            // a tile factor of 0.5, point 128 gets 64 both as the end of one chunk and as the
            // start of the next.
            coordinates[i] = along ? float(first + i) * tileFactor : 0.0f;
            chunkColours[i] = colours != nullptr ? colours[first + i] : plain;
        }
        Vector3 subdivided[MAX_POINTS];
        float subdividedCoordinates[MAX_POINTS];
        Vector4 subdividedColours[MAX_POINTS];
        int32_t total = 0;
        Subdivide(n, chunk, coordinates, chunkColours, total, subdivided, subdividedCoordinates, subdividedColours);
        const RibbonInput input{subdivided, subdividedCoordinates, subdividedColours, total,
                                halfWidths, mergeAbortFactor,      halfWidth,         (options & LINE_OPT_MERGE) != 0};
        Build_Ribbon(input, ribbon);

        const uint32_t vertexCount = uint32_t(ribbon.vertices.size());
        Grow_Scratch(scratch, vertexCount);
        for (uint32_t i = 0; i < vertexCount; ++i) {
            const RibbonChunk::Vertex& r = ribbon.vertices[i];
            scratch[i] = {r.position, Pack_Line_Colour(r.colour), uOffset + (r.top ? 0.0f : bottomAcross),
                          vOffset + r.coordinate};
        }
        const uint32_t triangles = uint32_t(ribbon.triangles.size() / 3);
        lastChunks.push_back({n, vertexCount, triangles});
        Apply_Line_State(drawShader, texture);
        // The result is ignored: a chunk that finds no buffer space is left out and the rest are
        // still drawn.
        Draw_Line_Triangles(scratch.data(), vertexCount, ribbon.triangles.data(), triangles, sorted, sphere);
    });
}

// ---- the streak renderer ----

StreakStripRendererClass& StreakStripRendererClass::operator=(const StreakStripRendererClass& other)
{
    // The base assignment checks for self-assignment itself.
    LineRendererSettings::operator=(other);
    return *this;
}

void StreakStripRendererClass::Render(RenderInfoClass&, const Matrix3D& transform, int32_t count, const Vector3* points,
                                      const Vector4* colours, const float* widths, const SphereClass& sortSphere,
                                      const uint32_t* words)
{
    lastChunks.clear();
    // Comes before SavedView, so a rejected call leaves the device's transforms untouched.
    if (points == nullptr || colours == nullptr || widths == nullptr || count < 2)
        return;
    const SavedView saved;
    const Matrix3D camera = Camera_Transform(saved.view, transform);
    const SphereClass sphere = Camera_Sphere(camera, sortSphere);
    const bool sorted = Is_Sorted();
    const ShaderClass drawShader = Draw_Shader();
    const uint32_t level = subdivisionLevel;

    RibbonChunk ribbon;
    For_Each_Chunk(count, level, [&](int32_t first, int32_t n) {
        Vector3 chunk[MAX_POINTS];
        const float zeros[MAX_POINTS] = {};
        Matrix3D::Transform_Points(chunk, points + first, camera, n);
        Vector3 subdivided[MAX_POINTS];
        float scalars[MAX_POINTS];
        Vector4 unusedColours[MAX_POINTS];
        int32_t total = 0;
        Subdivide(n, chunk, zeros, nullptr, total, subdivided, scalars, nullptr);
        // Each segment's half width is the width of its end point.
        float halfWidths[MAX_POINTS + 1] = {};
        for (int32_t k = 1; k < total; ++k) {
            // Rounds k / 2^level up, so all pieces of one original segment share a width: at level
            // 2, k = 1 to 4 use point 1 and k = 5 uses point 2. The width is not halved, unlike in
            // the segmented-line renderer.
            const int32_t point = std::min(int32_t((uint32_t(k) + (1u << level) - 1u) >> level), n - 1);
            halfWidths[k] = widths[first + point];
        }
        // v of interior entries: bit 0 of the word of the following point.
        for (int32_t k = 2; k < total; ++k)
            scalars[k - 1] = words != nullptr ? float(words[first + k] & 1u) : 0.0f;
        scalars[0] = 0.0f;
        scalars[total - 1] = 0.0f;
        // Build_Ribbon needs a colour array, but its colours go unused here: the vertex colours
        // are read straight from the caller's array below.
        std::fill(unusedColours, unusedColours + total, Vector4());
        // Widths vary along a streak, so the merge limit is based on that of the chunk's last
        // segment.
        const RibbonInput input{subdivided, scalars,          unusedColours,         total,
                                halfWidths, mergeAbortFactor, halfWidths[total - 1], (options & LINE_OPT_MERGE) != 0};
        Build_Ribbon(input, ribbon);

        const uint32_t vertexCount = uint32_t(ribbon.vertices.size());
        Grow_Scratch(scratch, vertexCount);
        for (uint32_t j = 0; j < vertexCount; ++j) {
            const RibbonChunk::Vertex& r = ribbon.vertices[j];
            const int32_t point = std::min(int32_t(j / 2), n - 1);
            scratch[j] = {r.position, Pack_Line_Colour(colours[first + point]), r.top ? 0.0f : 1.0f, r.coordinate};
        }
        const uint32_t triangles = uint32_t(ribbon.triangles.size() / 3);
        lastChunks.push_back({n, vertexCount, triangles});
        Apply_Line_State(drawShader, texture);
        Draw_Line_Triangles(scratch.data(), vertexCount, ribbon.triangles.data(), triangles, sorted, sphere);
    });
}
