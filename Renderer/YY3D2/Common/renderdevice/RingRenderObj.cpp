/*
 * Builds, animates, scales and draws flat rings, and loads their definitions from chunks. The
 * loader fills a record and four keyframe channels, a prototype keeps them, and the rings it
 * creates take their colour, scales and radii from there. A ring owns no mesh: Render advances the
 * animation, rewrites the shared mesh of its detail level to its own radii and tiling, then copies
 * it into vertices and submits them. The shared mesh holds whatever the last ring left there, so
 * it must be set up before each draw.
 */
#include "Renderer/YY3D2/Common/renderdevice/RingRenderObj.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "GameEngine/Common/System/GameMath.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/PrimitiveDrawing.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

namespace {

struct RingLevels {
    bool built = false;
    RingMeshLevel levels[RingRenderObjClass::LEVELS + 1];
    float costs[RingRenderObjClass::LEVELS + 1] = {};
};

RingLevels& Levels()
{
    static RingLevels shared;
    return shared;
}

// Runs while the base class is being constructed, before the ring has members of its own, so the
// meshes are built here to give the base a filled cost table.
const float* Ring_Costs()
{
    RingRenderObjClass::Init_Ring_Levels();
    return Levels().costs;
}

thread_local std::string ringFailure;

} // namespace

// ---- shared levels ----

void RingRenderObjClass::Init_Ring_Levels()
{
    RingLevels& shared = Levels();
    if (shared.built)
        return;
    shared.built = true;
    shared.costs[0] = 0.000001f;
    for (int32_t k = 1; k <= LEVELS; ++k) {
        RingMeshLevel& level = shared.levels[k];
        // Level 1 has 10 segments, 20 triangles and 22 vertices; level 20 has 48, 96 and 98. The
        // extra vertex pair closes the ring: it lies on the first pair but needs its own u.
        const int32_t segments = 8 + 2 * k;
        level.Segments = segments;
        level.TriangleCount = 2 * segments;
        level.VertexCount = 2 * segments + 2;
        level.Positions.resize(size_t(level.VertexCount));
        level.Directions.resize(size_t(level.VertexCount));
        level.Normals.assign(size_t(level.VertexCount), Vector3(0.0f, 0.0f, 1.0f));
        level.UV.resize(size_t(level.VertexCount));
        const float step = 2.0f * PI / float(segments);
        float u = 0.0f;
        // CachedTiling is still 0 here, so every u starts as 0, in agreement with the cache; the
        // first Set_Tiling with another value writes the real coordinates.
        const float uStep = float(level.CachedTiling) / float(segments);
        for (int32_t j = 0; j <= segments; ++j) {
            const float theta = float(j) * step;
            const Vector2 direction(-std::sin(theta), std::cos(theta));
            for (int32_t side = 0; side < 2; ++side) {
                const size_t v = size_t(2 * j + side);
                level.Directions[v] = direction;
                level.Positions[v] = Vector3(direction.X, direction.Y, 0.0f);
                level.UV[v] = Vector2(u, float(side));
            }
            u += uStep;
        }
        level.Triangles.resize(size_t(3 * level.TriangleCount));
        for (int32_t i = 0; i < level.TriangleCount; ++i) {
            // Neighbouring triangles share two vertices, 0 1 2 then 1 2 3, so their winding
            // alternates. The last one starts at 2S - 1 and ends at 2S + 1, the last vertex.
            level.Triangles[size_t(3 * i)] = uint16_t(i);
            level.Triangles[size_t(3 * i + 1)] = uint16_t(i + 1);
            level.Triangles[size_t(3 * i + 2)] = uint16_t(i + 2);
        }
        shared.costs[k] = float(level.TriangleCount);
    }
}

RingMeshLevel& RingRenderObjClass::Get_Level(int32_t level)
{
    Init_Ring_Levels();
    return Levels().levels[std::clamp(level, 1, LEVELS)];
}

void RingMeshLevel::Set_Radii(const Vector2& inner, const Vector2& outer)
{
    // Each edge is rewritten only when its own radii differ from the cached pair. The result is
    // computed from the unit direction, not from the old position: direction (-1, 0) with inner
    // (0.5, 0.5) gives (-0.5, 0).
    if (!(inner == CachedInner)) {
        for (size_t v = 0; v < Positions.size(); v += 2)
            Positions[v] = Vector3(Directions[v].X * inner.X, Directions[v].Y * inner.Y, 0.0f);
        CachedInner = inner;
    }
    if (!(outer == CachedOuter)) {
        for (size_t v = 1; v < Positions.size(); v += 2)
            Positions[v] = Vector3(Directions[v].X * outer.X, Directions[v].Y * outer.Y, 0.0f);
        CachedOuter = outer;
    }
}

void RingMeshLevel::Set_Tiling(int32_t tiling)
{
    if (tiling == CachedTiling)
        return;
    CachedTiling = tiling;
    // With tiling 5 and 10 segments u grows by 0.5 per vertex pair and reaches 5 at the closing
    // pair, so the texture repeats five times.
    const float uStep = float(tiling) / float(Segments);
    float u = 0.0f;
    for (size_t v = 0; v + 1 < UV.size(); v += 2) {
        UV[v] = Vector2(u, 0.0f);
        UV[v + 1] = Vector2(u, 1.0f);
        u += uStep;
    }
}

// ---- construction ----

RingRenderObjClass::RingRenderObjClass() : PrimitiveRenderObjClass(Ring_Costs(), LEVELS, false)
{
    Create_Material();
}

RingRenderObjClass::RingRenderObjClass(const RingRecord& record, const RingChannels& channels) : RingRenderObjClass()
{
    Set_Common(record.Name, record.Centre, record.Extent, record.TextureName, sizeof record.TextureName);
    // The delegated constructor has already put the standard word in shaderWord, so the record's
    // shader must be converted after it.
    Y3DShaderUtil::Convert_Shader_Record(record.Shader, shaderWord);
    colour = Vector3(record.Colour[0], record.Colour[1], record.Colour[2]);
    innerScale = Vector2(record.InnerScale[0], record.InnerScale[1]);
    outerScale = Vector2(record.OuterScale[0], record.OuterScale[1]);
    alpha = record.Alpha;
    animationDuration = record.Duration;
    animationTime = 0.0f;
    attributes = record.Attributes;
    innerRadius = Vector2(record.InnerRadius[0], record.InnerRadius[1]);
    outerRadius = Vector2(record.OuterRadius[0], record.OuterRadius[1]);
    // The record's extent is replaced by the outer radius.
    Set_Local_Centre_Extent(centre, Vector3(outerRadius.X, outerRadius.Y, 0.0f));
    tiling = record.Tiling;
    colourChannel = channels.Colour;
    alphaChannel = channels.Alpha;
    innerScaleChannel = channels.InnerScale;
    outerScaleChannel = channels.OuterScale;
}

RingRenderObjClass::RingRenderObjClass(const RingRenderObjClass& source) : PrimitiveRenderObjClass(source, false)
{
    // Create_Material overwrites shaderWord, so the copied word is held aside and put back. The
    // copy gets a new material of its own.
    const uint32_t word = shaderWord;
    Create_Material();
    shaderWord = word;
    colour = source.colour;
    alpha = source.alpha;
    innerScale = source.innerScale;
    outerScale = source.outerScale;
    innerRadius = source.innerRadius;
    outerRadius = source.outerRadius;
    tiling = source.tiling;
    colourChannel = source.colourChannel;
    alphaChannel = source.alphaChannel;
    innerScaleChannel = source.innerScaleChannel;
    outerScaleChannel = source.outerScaleChannel;
}

void RingRenderObjClass::Create_Material()
{
    material = new VertexMaterialClass;
    material->Set_Ambient(0.0f, 0.0f, 0.0f);
    material->Set_Diffuse(0.0f, 0.0f, 0.0f);
    material->Set_Specular(0.0f, 0.0f, 0.0f);
    material->Set_Emissive(1.0f, 1.0f, 1.0f);
    material->Set_Opacity(0.25f);
    material->Set_Shininess(0.0f);
    material->Set_Lighting(false);
    shaderWord = PRIMITIVE_TEXTURED_WORD;
}

// ---- scaling ----

void RingRenderObjClass::Scale(float factor)
{
    if (factor == 1.0f)
        return;
    Scale_Non_Uniform(factor, factor, factor);
}

// Multiplies the scales, not the radii; z is ignored because a ring is flat. The channel keys are
// scaled too, since Animate replaces the current scales with channel values and would otherwise
// undo the change.
void RingRenderObjClass::Scale_Non_Uniform(float x, float y, float)
{
    auto scale = [x, y](Vector2& value) { value = Vector2(value.X * x, value.Y * y); };
    scale(innerScale);
    scale(outerScale);
    for (auto& key : innerScaleChannel.Keys())
        scale(key.Val);
    for (auto& key : outerScaleChannel.Keys())
        scale(key.Val);
}

// ---- drawing ----

void RingRenderObjClass::Animate()
{
    if (colourChannel.Get_Key_Count() == 0 && alphaChannel.Get_Key_Count() == 0 &&
        innerScaleChannel.Get_Key_Count() == 0 && outerScaleChannel.Get_Key_Count() == 0)
        return;
    if (!Advance_Time((attributes & RingRecord::LOOPING) != 0))
        return;
    // A channel without keys leaves its value alone, so a fixed colour or scale survives while the
    // others animate.
    if (colourChannel.Get_Key_Count() > 0)
        colour = colourChannel.Evaluate(animationTime);
    if (alphaChannel.Get_Key_Count() > 0)
        alpha = alphaChannel.Evaluate(animationTime);
    if (innerScaleChannel.Get_Key_Count() > 0)
        innerScale = innerScaleChannel.Evaluate(animationTime);
    if (outerScaleChannel.Get_Key_Count() > 0) {
        outerScale = outerScaleChannel.Evaluate(animationTime);
        // The extent is taken from the outer edge: scale 2 on radius 1.5 gives 3. The cached box
        // and the bounds then have to follow it.
        extent = Vector3(outerScale.X * outerRadius.X, outerScale.Y * outerRadius.Y, 0.0f);
        Update_Cached_Box();
        Refresh_Bounds();
    }
}

void RingRenderObjClass::Render(RenderInfoClass& info)
{
    // Returning before Animate means that a hidden ring, or one at level 0, does not advance its
    // time here.
    if (lodLevel == 0 || !Is_Not_Hidden())
        return;
    // The sorting renderer is always available: translucent rings are sorted there and never wait on
    // the static sort list.
    Animate();
    RingMeshLevel& level = Get_Level(lodLevel);
    // Scale and radius are multiplied per axis, so unequal values give an ellipse.
    level.Set_Radii(Vector2(innerScale.X * innerRadius.X, innerScale.Y * innerRadius.Y),
                    Vector2(outerScale.X * outerRadius.X, outerScale.Y * outerRadius.Y));
    if (texture != nullptr)
        level.Set_Tiling(tiling);
    if ((attributes & RingRecord::CAMERA_ALIGNED) != 0) {
        // Only the position of the object's transform is used; its rotation gives way to one that
        // looks along the camera's Z axis, for this draw alone.
        const Vector3 position = Get_Transform().Get_Translation();
        Matrix3D facing;
        Matrix3D::Look_At(facing, position, position + info.Camera.Get_Transform().Get_Z_Vector(), 0.0f);
        RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, facing);
    } else {
        RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, Get_Transform());
    }
    Render_Ring(info, level);
}

void RingRenderObjClass::Render_Ring(RenderInfoClass&, RingMeshLevel& level)
{
    const bool sorted = Apply_Draw_State();
    // With an additive word the colour is multiplied by alpha here and the alpha byte is forced to
    // full: colour 0.75 at alpha 0.5 goes out as 0.375. Other words send colour and alpha
    // separately.
    const uint32_t packed =
        Is_Additive_Word()
            ? (0xFF000000u | (Pack_Primitive_Colour(alpha * colour.X, alpha * colour.Y, alpha * colour.Z, 0.0f)))
            : Pack_Primitive_Colour(colour.X, colour.Y, colour.Z, alpha);
    std::vector<PrimitiveVertex> vertices(size_t(level.VertexCount));
    for (size_t v = 0; v < vertices.size(); ++v) {
        vertices[v].position = level.Positions[v];
        vertices[v].normal = level.Normals[v];
        vertices[v].colour = packed;
        vertices[v].uv = level.UV[v];
    }
    Draw_Primitive_Triangles(vertices.data(), uint32_t(level.VertexCount), level.Triangles.data(),
                             uint32_t(level.TriangleCount), true, texture != nullptr, sorted, Get_Bounding_Sphere());
}

// ---- prototype and loader ----

RingPrototypeClass::RingPrototypeClass(const RingRecord& source, const RingChannels& keys)
    : record(source), channels(keys)
{
    // A stored name may fill all 32 bytes without a terminator, so byte 31 is overwritten to make
    // string reads stop inside the field.
    record.Name[sizeof record.Name - 1] = '\0';
    record.TextureName[sizeof record.TextureName - 1] = '\0';
}

PrototypeClass* RingLoaderClass::Load(ChunkReaderClass& reader)
{
    RingRecord record = {};
    RingChannels channels;
    const bool read = Read_Primitive_Definition(
        reader, &record, sizeof record,
        [&](uint32_t id) {
            switch (id) {
            case 2: return channels.Colour.Load(reader);
            case 3: return channels.Alpha.Load(reader);
            case 4: return channels.InnerScale.Load(reader);
            default: return channels.OuterScale.Load(reader);
            }
        },
        ringFailure);
    // The prototype copies the record and the channels, so it does not depend on these locals.
    return read ? new RingPrototypeClass(record, channels) : nullptr;
}

const char* RingLoaderClass::Last_Failure() const
{
    // The pointer looks into this thread's string and holds only until that string changes, for
    // instance in a later Load.
    return ringFailure.empty() ? nullptr : ringFailure.c_str();
}
