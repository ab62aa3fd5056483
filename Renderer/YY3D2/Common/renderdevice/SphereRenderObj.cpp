/*
 * Builds ten unit-sphere meshes once, shares them among the sphere objects, and draws each object
 * by scaling the mesh of its level of detail. Render advances the animated colour, alpha, scale
 * and fade axis, writes them into the object's material and the device transforms, and
 * Render_Sphere copies the shared mesh into temporary vertices for the draw. The fade colours live
 * in the shared mesh and belong to whichever sphere set them last, so they must be brought up to
 * date right before that copy. The loader reads a definition into a prototype, which creates the
 * sphere objects.
 */
#include "Renderer/YY3D2/Common/renderdevice/SphereRenderObj.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "BaseLib/Matrix4x4.h"
#include "GameEngine/Common/System/GameMath.h"
#include "Renderer/YY3D2/Common/renderdevice/PrimitiveDrawing.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

namespace {

// Index 0 has a cost but no mesh, because Render draws nothing at level 0; the meshes use indices
// 1 to LEVELS.
struct SphereLevels {
    bool built = false;
    SphereMeshLevel levels[SphereRenderObjClass::LEVELS + 1];
    float costs[SphereRenderObjClass::LEVELS + 1] = {};
};

SphereLevels& Levels()
{
    static SphereLevels shared;
    return shared;
}

// Called while the base constructor's arguments are evaluated, so the levels and costs exist
// before the base class gets the pointer. The array is static, so its address never changes.
const float* Sphere_Costs()
{
    SphereRenderObjClass::Init_Sphere_Levels(AlphaVectorStruct{});
    return Levels().costs;
}

// One text per thread: Last_Failure has to run on the thread that called Load.
thread_local std::string sphereFailure;

} // namespace

// ---- shared levels ----

void SphereMeshLevel::Generate(float radius, int32_t slices, int32_t stacks)
{
    Radius = radius;
    Slices = slices;
    Stacks = stacks;
    // Two pole fans of `slices` triangles plus stacks - 1 strips of 2 x slices. With 7 slices and
    // 7 stacks that is 14 + 84 = 98 triangles, on 7 x 8 + 2 = 58 vertices.
    TriangleCount = 2 * slices * stacks;
    VertexCount = stacks * (slices + 1) + 2;
    Positions.assign(size_t(VertexCount), Vector3());
    Normals.assign(size_t(VertexCount), Vector3());
    UV.assign(size_t(VertexCount), Vector2());
    Colours.assign(size_t(VertexCount), Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    size_t v = 0;
    Positions[v] = Vector3(0.0f, 0.0f, radius);
    UV[v++] = Vector2(0.5f, 0.0f);
    for (int32_t i = 0; i < stacks; ++i) {
        // The rings leave out the poles: with 7 stacks c runs from 1/8 to 7/8, so no ring shrinks
        // to a point. c also serves as the v coordinate.
        const float c = float(i + 1) / float(stacks + 1);
        const float phi = c * PI;
        // The last step repeats the ring's first position with u = 1. Without this second seam
        // vertex the last segment would squeeze the whole texture backwards.
        for (int32_t j = 0; j <= slices; ++j) {
            const float theta = float(j) / float(slices) * 2.0f * PI;
            Positions[v] = Vector3(radius * std::sin(phi) * std::sin(theta), -radius * std::sin(phi) * std::cos(theta),
                                   radius * std::cos(phi));
            UV[v++] = Vector2(float(j) / float(slices), c);
        }
    }
    Positions[v] = Vector3(0.0f, 0.0f, -radius);
    UV[v] = Vector2(0.5f, 1.0f);
    for (size_t n = 0; n < Positions.size(); ++n) {
        const float length = Positions[n].Length();
        // A radius of 0 gives zero normals instead of a division by zero.
        Normals[n] = length > 0.0f ? Positions[n] * (1.0f / length) : Vector3();
    }

    FanCount = 2;
    FanLength = slices + 2;
    Fans.assign(size_t(FanCount * FanLength), 0);
    for (int32_t l = 0; l < FanLength; ++l) {
        Fans[size_t(l)] = l;
        // The second fan starts at the south pole, the last vertex, and walks the last ring
        // backwards, so one corner order in the triangle loop gives both caps the same winding
        // seen from outside.
        Fans[size_t(FanLength + l)] = VertexCount - 1 - l;
    }
    StripCount = stacks > 1 ? stacks - 1 : 0;
    StripLength = 2 * slices + 2;
    Strips.assign(size_t(StripCount * StripLength), 0);
    for (int32_t s = 0; s < StripCount; ++s)
        for (int32_t l = 0; l <= slices; ++l) {
            // The 1 skips the north pole; adding slices + 1 reaches the vertex straight below.
            // With 7 slices the first strip begins 9, 1, 10, 2.
            const int32_t m = s * (slices + 1) + 1 + l;
            Strips[size_t(s * StripLength + 2 * l)] = m + slices + 1;
            Strips[size_t(s * StripLength + 2 * l + 1)] = m;
        }

    Triangles.clear();
    Triangles.reserve(size_t(3 * TriangleCount));
    // Indices are cut to 16 bits, so a mesh must not exceed 65536 vertices. The largest shared
    // level, 16 by 16, has 274.
    auto add = [this](int32_t a, int32_t b, int32_t c) {
        Triangles.push_back(uint16_t(a));
        Triangles.push_back(uint16_t(b));
        Triangles.push_back(uint16_t(c));
    };
    for (int32_t s = 0; s < StripCount; ++s) {
        const int32_t* strip = &Strips[size_t(s * StripLength)];
        for (int32_t l = 0; l < StripLength - 2; l += 2) {
            // Each step of two covers one quad. The second triangle takes its corners as l + 1, l
            // + 3, l + 2 to keep the winding of the first.
            add(strip[l], strip[l + 1], strip[l + 2]);
            if (l + 1 < StripLength - 2)
                add(strip[l + 1], strip[l + 3], strip[l + 2]);
        }
    }
    for (int32_t f = 0; f < FanCount; ++f) {
        const int32_t* fan = &Fans[size_t(f * FanLength)];
        for (int32_t l = 0; l < FanLength - 2; ++l)
            add(fan[0], fan[l + 2], fan[l + 1]);
    }
    // Forced because the arguments are the cached values themselves: the comparison would find no
    // change and leave the new colours white.
    Set_Alpha_Vector(CachedAlphaVector, CachedInverse, CachedAdditive, true);
}

void SphereMeshLevel::Set_Alpha_Vector(const AlphaVectorStruct& vector, bool inverse, bool additive, bool force)
{
    const Quaternion& q = vector.Rotation;
    const Quaternion& cached = CachedAlphaVector.Rotation;
    if (!force && q.X == cached.X && q.Y == cached.Y && q.Z == cached.Z &&
        vector.Intensity == CachedAlphaVector.Intensity && inverse == CachedInverse && additive == CachedAdditive)
        return;
    CachedAlphaVector = vector;
    CachedInverse = inverse;
    CachedAdditive = additive;
    // The X axis turned by the quaternion, taken as unit length; the identity rotation gives (1,
    // 0, 0).
    const Vector3 axis(q.W * q.W + q.X * q.X - q.Y * q.Y - q.Z * q.Z, 2.0f * (q.X * q.Y + q.W * q.Z),
                       2.0f * (q.X * q.Z - q.W * q.Y));
    for (size_t v = 0; v < Normals.size(); ++v) {
        // With a dot product of 0.3 and intensity 2, d is 0.6; the value is then 0.6 with
        // `inverse` and 0.4 without.
        const float d = std::min(std::fabs(Vector3::Dot_Product(Normals[v], axis) * vector.Intensity), 1.0f);
        const float value = inverse ? d : 1.0f - d;
        Colours[v] = additive ? Vector4(value, value, value, 0.0f) : Vector4(1.0f, 1.0f, 1.0f, value);
    }
}

void SphereRenderObjClass::Init_Sphere_Levels(const AlphaVectorStruct& vector)
{
    SphereLevels& shared = Levels();
    // Only the first call builds anything, so the vector of a later call has no effect.
    if (shared.built)
        return;
    shared.built = true;
    shared.costs[0] = 0.000001f;
    for (int32_t k = 1; k <= LEVELS; ++k) {
        SphereMeshLevel& level = shared.levels[k];
        level.Generate(1.0f, 6 + k, 6 + k);
        shared.costs[k] = float(level.TriangleCount);
        level.Set_Alpha_Vector(vector, false, false, true);
    }
}

SphereMeshLevel& SphereRenderObjClass::Get_Level(int32_t level)
{
    Init_Sphere_Levels(AlphaVectorStruct{});
    // Out-of-range levels are clamped: 0 gives level 1, and 11 gives level 10.
    return Levels().levels[std::clamp(level, 1, LEVELS)];
}

// ---- construction ----

SphereRenderObjClass::SphereRenderObjClass() : PrimitiveRenderObjClass(Sphere_Costs(), LEVELS, true)
{
    Create_Material();
}

SphereRenderObjClass::SphereRenderObjClass(const SphereRecord& record, const SphereChannels& keys)
    : SphereRenderObjClass()
{
    Set_Common(record.Name, record.Centre, record.Extent, record.TextureName, sizeof record.TextureName);
    // The delegated constructor has already set a default shader word, so the record's shader must
    // be applied after it.
    Y3DShaderUtil::Convert_Shader_Record(record.Shader, shaderWord);
    colour = Vector3(record.Colour[0], record.Colour[1], record.Colour[2]);
    scale3 = Vector3(record.Scale[0], record.Scale[1], record.Scale[2]);
    alphaVector.Rotation =
        Quaternion(record.AlphaVector[0], record.AlphaVector[1], record.AlphaVector[2], record.AlphaVector[3]);
    alphaVector.Intensity = record.AlphaVector[4];
    animationDuration = record.Duration;
    animationTime = 0.0f;
    alpha = record.Alpha;
    attributes = record.Attributes;
    channels = keys;
    Invalidate_Bounds();
}

SphereRenderObjClass::SphereRenderObjClass(const SphereRenderObjClass& source) : PrimitiveRenderObjClass(source, true)
{
    // Create_Material resets the shader word, so the copied one is saved around it. The copy needs
    // its own material because Render writes this sphere's colour and alpha there.
    const uint32_t word = shaderWord;
    Create_Material();
    shaderWord = word;
    channels = source.channels;
    colour = source.colour;
    alpha = source.alpha;
    scale3 = source.scale3;
    alphaVector = source.alphaVector;
}

void SphereRenderObjClass::Create_Material()
{
    material = new VertexMaterialClass;
    material->Set_Ambient(0.0f, 0.0f, 0.0f);
    material->Set_Diffuse(0.0f, 0.0f, 0.0f);
    material->Set_Specular(0.0f, 0.0f, 0.0f);
    // The sphere's colour comes from the emissive term alone, with the other terms black; Render
    // replaces it and, for non-additive shaders, the opacity on each draw.
    material->Set_Emissive(1.0f, 1.0f, 1.0f);
    material->Set_Opacity(0.25f);
    material->Set_Shininess(0.0f);
    material->Set_Lighting(true);
    shaderWord = PRIMITIVE_TEXTURED_WORD & ~ShaderClass::CULL;
}

// ---- scaling and bounds ----

void SphereRenderObjClass::Scale(float factor)
{
    if (factor == 1.0f)
        return;
    Scale_Non_Uniform(factor, factor, factor);
}

void SphereRenderObjClass::Scale_Non_Uniform(float x, float y, float z)
{
    auto scale = [x, y, z](Vector3& value) { value = Vector3(value.X * x, value.Y * y, value.Z * z); };
    scale(scale3);
    // The keys are scaled too, because Animate overwrites scale3 from them and would otherwise
    // undo the change.
    for (auto& key : channels.Scale.Keys())
        scale(key.Val);
    Invalidate_Bounds();
}

void SphereRenderObjClass::Refresh_Bounds() const
{
    const Vector3 worldExtent(extent.X * scale3.X, extent.Y * scale3.Y, extent.Z * scale3.Z);
    const Vector3 worldCentre = centre + Get_Transform().Get_Translation();
    worldBox = AxisBoxClass(worldCentre, worldExtent);
    // The radius is the box's half diagonal, so the sphere encloses the box: a scaled extent of
    // (1, 2, 2) gives 3.
    worldSphere = SphereClass(worldCentre, worldExtent.Length());
    flags |= FLAG_BOUNDS_VALID;
}

// ---- drawing ----

void SphereRenderObjClass::Animate()
{
    if (channels.Colour.Get_Key_Count() == 0 && channels.Alpha.Get_Key_Count() == 0 &&
        channels.Scale.Get_Key_Count() == 0 && channels.AlphaVector.Get_Key_Count() == 0)
        return;
    if (!Advance_Time((attributes & SphereRecord::LOOPING) != 0))
        return;
    if (channels.Colour.Get_Key_Count() > 0)
        colour = channels.Colour.Evaluate(animationTime);
    if (channels.Alpha.Get_Key_Count() > 0)
        alpha = channels.Alpha.Evaluate(animationTime);
    if (channels.Scale.Get_Key_Count() > 0) {
        scale3 = channels.Scale.Evaluate(animationTime);
        // The bounds depend on scale3, and Render_Sphere hands the bounding sphere to the draw
        // later in the same frame.
        Refresh_Bounds();
    }
    if (channels.AlphaVector.Get_Key_Count() > 0)
        alphaVector = channels.AlphaVector.Evaluate(animationTime);
}

void SphereRenderObjClass::Render(RenderInfoClass&)
{
    // A hidden sphere, or one at level 0, returns before Animate, so its channels are not
    // evaluated.
    if (lodLevel == 0 || !Is_Not_Hidden())
        return;
    // The sorting renderer is always available: translucent spheres are sorted there and never wait
    // on the static sort list.
    Animate();
    const float h = scale3.X * extent.X;
    const float e = scale3.Y * extent.Y;
    const float c = scale3.Z * extent.Z;
    // For additive shaders alpha darkens the emissive colour instead of setting the opacity:
    // colour (0.8, 0.4, 0.2) at alpha 0.5 becomes (0.4, 0.2, 0.1).
    if (Is_Additive_Word()) {
        material->Set_Emissive(colour * alpha);
    } else {
        material->Set_Opacity(alpha);
        material->Set_Emissive(colour);
    }
    SphereMeshLevel& level = Get_Level(lodLevel);
    // Under lighting the vertices' alpha counts only with the vertex colour as diffuse source: the
    // fade takes it while the alpha vector is on (and carries the sphere's alpha itself then).
    const bool faded = (attributes & SphereRecord::ALPHA_VECTOR) != 0;
    material->Set_Diffuse_Color_Source(faded ? VertexMaterialClass::SOURCE_COLOR1
                                             : VertexMaterialClass::SOURCE_MATERIAL);
    // Another sphere at this level may have left its own fade in the shared colours, so this must
    // come before Render_Sphere reads them.
    if (faded)
        level.Set_Alpha_Vector(alphaVector, (attributes & SphereRecord::INVERSE_ALPHA) != 0, Is_Additive_Word(), false);
    if ((attributes & SphereRecord::CAMERA_ALIGNED) == 0) {
        Matrix3D world = Get_Transform();
        // Scaling the columns applies the size along the sphere's own axes, before its rotation,
        // and leaves the translation in W alone.
        for (int row = 0; row < 3; ++row) {
            world[row].X *= h;
            world[row].Y *= e;
            world[row].Z *= c;
        }
        RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, world);
        Render_Sphere(level);
        return;
    }
    Matrix4x4 savedView;
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, savedView);
    const Vector3 p = Get_Transform().Get_Translation();
    auto row = [&](int i) {
        return savedView[i].X * p.X + savedView[i].Y * p.Y + savedView[i].Z * p.Z + savedView[i].W;
    };
    // Only the position goes through the real view. The sphere's y axis lies along view x, its z
    // along view y and its x along view depth, whatever the object's rotation.
    const Matrix3D view(Vector4(0.0f, e, 0.0f, row(0)), Vector4(0.0f, 0.0f, c, row(1)), Vector4(h, 0.0f, 0.0f, row(2)));
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, Matrix4x4());
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_VIEW, view);
    Render_Sphere(level);
    // The replaced view must last until Render_Sphere has issued its draw, and must be put back
    // for the draws that follow.
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, savedView);
}

void SphereRenderObjClass::Render_Sphere(SphereMeshLevel& level)
{
    const bool sorted = Apply_Draw_State();
    const bool faded = (attributes & SphereRecord::ALPHA_VECTOR) != 0;
    std::vector<PrimitiveVertex> vertices(size_t(level.VertexCount));
    for (size_t v = 0; v < vertices.size(); ++v) {
        vertices[v].position = level.Positions[v];
        vertices[v].normal = level.Normals[v];
        const Vector4& fade = level.Colours[v];
        // In a faded draw the vertex alpha stands in for the material's opacity, so the sphere's
        // alpha is multiplied in: 0.4 x 0.5 = 0.2. Additive fades keep their alpha of 0.
        const float fadeAlpha = Is_Additive_Word() ? fade.W : fade.W * std::clamp(alpha, 0.0f, 1.0f);
        vertices[v].colour = faded ? Pack_Primitive_Colour(fade.X, fade.Y, fade.Z, fadeAlpha) : 0xFFFFFFFFu;
        vertices[v].uv = level.UV[v];
    }
    Draw_Primitive_Triangles(vertices.data(), uint32_t(level.VertexCount), level.Triangles.data(),
                             uint32_t(level.TriangleCount), true, texture != nullptr, sorted, Get_Bounding_Sphere());
}

// ---- prototype and loader ----

SpherePrototypeClass::SpherePrototypeClass(const SphereRecord& source, const SphereChannels& keys)
    : record(source), channels(keys)
{
    // A name that fills all 32 bytes loses its last character. Get_Name returns a pointer into
    // this record, valid as long as the prototype lives.
    record.Name[sizeof record.Name - 1] = '\0';
    record.TextureName[sizeof record.TextureName - 1] = '\0';
}

PrototypeClass* SphereLoaderClass::Load(ChunkReaderClass& reader)
{
    SphereRecord record = {};
    SphereChannels channels;
    const bool read = Read_Primitive_Definition(
        reader, &record, sizeof record,
        [&](uint32_t id) {
            switch (id) {
            case 2: return channels.Colour.Load(reader);
            case 3: return channels.Alpha.Load(reader);
            case 4: return channels.Scale.Load(reader);
            // Any id other than 2, 3 or 4 that reaches this callback is read as the alpha vector
            // channel.
            default: return channels.AlphaVector.Load(reader);
            }
        },
        sphereFailure);
    return read ? new SpherePrototypeClass(record, channels) : nullptr;
}

const char* SphereLoaderClass::Last_Failure() const
{
    // The pointer refers to this thread's string and can become invalid when a later Load changes
    // it.
    return sphereFailure.empty() ? nullptr : sphereFailure.c_str();
}
