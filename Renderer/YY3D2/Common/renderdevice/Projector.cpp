/*
 * Projects textures onto receivers by building a matrix from receiver space to the projector's
 * clip space and handing it to a shared matrix mapper. The base projector owns the placement, the
 * projection and an oriented box around the projected volume. The texture projector adds a
 * material pass, an intensity that fades over time, a fit of the projection to an object, and
 * rendering of that object into the projected texture. The projection and transform have to be set
 * before the per-receiver update, which reads both. The decal generator feeds its mapper in the
 * same way and collects the meshes it is given.
 */
#include "Renderer/YY3D2/Common/renderdevice/Projector.h"

#include <algorithm>
#include <cmath>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureMapper.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

// The new reference is taken before the old one is dropped, so putting the same object into its
// slot again cannot destroy it in between. Null is accepted on both sides and empties the slot.
template <typename T>
void Replace_Reference(T*& slot, T* value)
{
    if (value != nullptr)
        value->Add_Ref();
    if (slot != nullptr)
        slot->Release_Ref();
    slot = value;
}

// Treats the point as having a fourth component of 1, so the row's W is the translation part.
float Dot4(const Vector4& row, const Vector3& p)
{
    return row.X * p.X + row.Y * p.Y + row.Z * p.Z + row.W;
}

// projection × (inverse of the rigid placement) × transform.
Matrix4x4 Projected(const Matrix4x4& projection, const Matrix3D& placement, const Matrix3D& transform)
{
    // Read from right to left, a point goes from receiver space to the world, then into projector
    // space, then through the projection. The cheap inverse holds only for a placement of rotation
    // and translation, so the projector's transform must carry no scale.
    Matrix3D inverse;
    placement.Get_Orthogonal_Inverse(inverse);
    Matrix4x4 out;
    Matrix4x4::Multiply_Matrix3D(projection, inverse * transform, out);
    return out;
}

// The modes are stored in the texture's own filter, so they apply wherever else that texture is
// drawn.
void Clamp_Addressing(TextureClass* texture)
{
    if (texture == nullptr)
        return;
    texture->Get_Filter().UAddressMode = 1;
    texture->Get_Filter().VAddressMode = 1;
}

// The render core's section of the projector's render-to-texture (GPU timing).
constexpr uint32_t PROJECTION_TARGET_SECTION = 3;

} // namespace

// ---- ProjectorClass ----

ProjectorClass::ProjectorClass() : mapper(new MatrixMapperClass(0)) {}

// The mapper was created here with one reference; this gives back only that one, and a material
// that uses the mapper keeps its own.
ProjectorClass::~ProjectorClass()
{
    mapper->Release_Ref();
}

void ProjectorClass::Set_Transform(const Matrix3D& value)
{
    transform = value;
    Update_World_Box();
}

// Angles are in radians. The projector looks down its negative Z axis, hence the -1 that puts the
// distance into W and the negative box centre: znear 1 and zfar 9 give a centre at Z -5 and a half
// depth of 4.
void ProjectorClass::Set_Perspective_Projection(float horizontalFov, float verticalFov, float znear, float zfar)
{
    mapper->mappingType = MatrixMapperClass::PERSPECTIVE_PROJECTION;
    projection = Matrix4x4({0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    projection[0].X = 1.0f / std::tan(horizontalFov * 0.5f);
    projection[1].Y = 1.0f / std::tan(verticalFov * 0.5f);
    // The depth rows use the fixed MATRIX_NEAR, so znear shapes only the box, and zfar must differ
    // from MATRIX_NEAR to avoid a division by zero.
    projection[2].Z = -(zfar + MATRIX_NEAR) / (zfar - MATRIX_NEAR);
    projection[2].W = -(2.0f * MATRIX_NEAR * zfar) / (zfar - MATRIX_NEAR);
    projection[3].Z = -1.0f;
    localBoxCenter = {0.0f, 0.0f, -(znear + zfar) * 0.5f};
    localBoxExtent = {zfar * std::tan(horizontalFov) * 0.5f, zfar * std::tan(verticalFov) * 0.5f,
                      (zfar - znear) * 0.5f};
    Update_World_Box();
}

// Maps the given ranges to -1..1: with xmin -2 and xmax 6 the scale is 0.25 and the offset -0.5,
// so -2 lands on -1 and 6 on 1. The minimum and maximum of an axis must differ, since their
// difference is the divisor.
void ProjectorClass::Set_Ortho_Projection(float xmin, float xmax, float ymin, float ymax, float znear, float zfar)
{
    mapper->mappingType = MatrixMapperClass::ORTHO_PROJECTION;
    projection = Matrix4x4({0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    projection[0].X = 2.0f / (xmax - xmin);
    projection[0].W = -(xmin + xmax) / (xmax - xmin);
    projection[1].Y = 2.0f / (ymax - ymin);
    projection[1].W = -(ymin + ymax) / (ymax - ymin);
    projection[2].Z = -2.0f / (zfar - MATRIX_NEAR);
    projection[2].W = -(zfar + MATRIX_NEAR) / (zfar - MATRIX_NEAR);
    projection[3].W = 1.0f;
    localBoxCenter = {(xmin + xmax) * 0.5f, (ymin + ymax) * 0.5f, -(znear + zfar) * 0.5f};
    localBoxExtent = {(xmax - xmin) * 0.5f, (ymax - ymin) * 0.5f, (zfar - znear) * 0.5f};
    Update_World_Box();
}

// Moves the centre and turns the axes but leaves the half sizes as they are, which again relies on
// a transform without scale. It has to run after each change of the transform or the local box.
void ProjectorClass::Update_World_Box()
{
    worldBox.Center = transform.Transform_Vector(localBoxCenter);
    worldBox.Set_Basis(transform);
    worldBox.Extent = localBoxExtent;
}

// Row 2 is left out and the third component comes from row 3, so Z is the divisor of a projective
// lookup and not a depth. No division is done here.
Vector3 ProjectorClass::Compute_Texture_Coordinate(const Vector3& point) const
{
    const Matrix4x4& m = mapper->Get_Texture_Matrix();
    return {Dot4(m[0], point), Dot4(m[1], point), Dot4(m[3], point)};
}

// ---- TexProjectClass ----

TexProjectClass::TexProjectClass() : pass(new MaterialPassClass())
{
    pass->Set_Projection(&worldBox);
    VertexMaterialClass* material = new VertexMaterialClass();
    material->Set_Mapper(mapper, 0);
    pass->Set_Material(material);
    // The pass keeps the material alive from here on, which is why the local pointer can still be
    // used for the settings below.
    material->Release_Ref();
    // Stage 1 gets no colour function and no texture: the depth-gradient form is not built.
    pass->Set_Shader(ShaderClass(PASS_SHADER & ~0x00F00000u));
    // The material's colours start black; of these, Pre_Render_Update later changes only the
    // emissive one, which carries the intensity.
    material->Set_Ambient(0.0f, 0.0f, 0.0f);
    material->Set_Diffuse(0.0f, 0.0f, 0.0f);
    material->Set_Specular(0.0f, 0.0f, 0.0f);
    material->Set_Emissive(0.0f, 0.0f, 0.0f);
    material->Set_Opacity(1.0f);
    // Lit, so that the colour added to the projected texels is the emissive strength of the pass on
    // every receiver, whatever colours its vertices carry.
    material->Set_Lighting(true);
    material->Set_Mapper(nullptr, 1);
}

TexProjectClass::~TexProjectClass()
{
    if (gradientMapper != nullptr)
        gradientMapper->Release_Ref();
    pass->Release_Ref();
    // The type has to be spelled out because a bare nullptr gives the template nothing to deduce
    // it from.
    Replace_Reference<TextureClass>(renderTarget, nullptr);
    Replace_Reference<TextureClass>(depthTarget, nullptr);
}

// The angles and planes are kept besides the matrix because Render_Projection sets up its camera
// from them. The flag tells it and Pre_Render_Update which kind of projection is in force.
void TexProjectClass::Set_Perspective_Projection(float horizontalFov, float verticalFov, float znear, float zfar)
{
    hFov = horizontalFov;
    vFov = verticalFov;
    zNear = znear;
    zFar = zfar;
    ProjectorClass::Set_Perspective_Projection(horizontalFov, verticalFov, znear, zfar);
    flags |= FLAG_PERSPECTIVE;
}

void TexProjectClass::Set_Ortho_Projection(float xmin, float xmax, float ymin, float ymax, float znear, float zfar)
{
    xMin = xmin;
    xMax = xmax;
    yMin = ymin;
    yMax = ymax;
    zNear = znear;
    zFar = zfar;
    ProjectorClass::Set_Ortho_Projection(xmin, xmax, ymin, ymax, znear, zfar);
    flags &= ~FLAG_PERSPECTIVE;
}

void TexProjectClass::Update_World_Box()
{
    ProjectorClass::Update_World_Box();
    const Matrix3x3& r = worldBox.Basis;
    const Vector3& e = worldBox.Extent;
    Vector3 extent;
    // Summing the absolute basis terms gives the smallest axis-aligned box around the turned one:
    // half sizes of 1 turned 45 degrees about Z give about 1.414 in X and Y and still 1 in Z.
    for (int i = 0; i < 3; ++i)
        extent[i] = std::fabs(r[i].X * e.X) + std::fabs(r[i].Y * e.Y) + std::fabs(r[i].Z * e.Z);
    Set_Cull_Box(AxisBoxClass(worldBox.Center, extent));
}

VertexMaterialClass* TexProjectClass::Peek_Vertex_Material() const
{
    return pass->Peek_Material();
}

// Without the immediate flag only the goal changes, and Pre_Render_Update moves the current value
// towards it.
void TexProjectClass::Set_Intensity(float value, bool immediately)
{
    desiredIntensity = value;
    if (immediately)
        intensity = value;
}

void TexProjectClass::Set_Additive(bool on)
{
    if (on)
        flags |= FLAG_ADDITIVE;
    else
        flags &= ~FLAG_ADDITIVE;
}

void TexProjectClass::Pre_Render_Update(const Matrix3D& receiverTransform)
{
    const Matrix4x4 m = Projected(projection, transform, receiverTransform);
    const float dt = static_cast<float>(YY3D::Get_Sync_Time() - YY3D::Get_Previous_Sync_Time()) / 1000.0f;
    // The fade runs at one unit per second and stops at the goal: from 0.2 towards 1, a step of 50
    // ms gives 0.25.
    if (intensity < desiredIntensity)
        intensity = std::min(desiredIntensity, intensity + dt);
    else
        intensity = std::max(desiredIntensity, intensity - dt);
    float value = intensity * intensityScale;
    // The plain form darkens, so its strength is inverted: an intensity of 0.25 at scale 1 gives
    // 0.75, and zero intensity gives white. The additive form uses 0.25 as it is, and zero gives
    // black.
    if ((flags & FLAG_ADDITIVE) == 0)
        value = 1.0f - value;
    if (VertexMaterialClass* material = pass->Peek_Material())
        material->Set_Emissive(value, value, value);
    mapper->mappingType = (flags & FLAG_PERSPECTIVE) != 0 ? MatrixMapperClass::PERSPECTIVE_PROJECTION
                                                          : MatrixMapperClass::ORTHO_PROJECTION;
    // The size is taken from the pass texture only while none is recorded; a size already in the
    // flags is kept.
    if (Get_Texture_Size() == 0)
        Update_Texture_Size(pass->Peek_Texture(0));
    const uint32_t size = Get_Texture_Size();
    // The texture matrix divides by the size: without a known size there is no mapping to make.
    if (size == 0)
        return;
    mapper->Set_View_Projection(m, static_cast<float>(size));
    if (gradientMapper != nullptr)
        gradientMapper->Set_View_Projection(m, static_cast<float>(size));
}

void TexProjectClass::Update_Texture_Size(TextureClass* texture)
{
    if (texture == nullptr)
        return;
    // The size shares the flags word with the other bits, so it is capped at the largest value its
    // field can hold and cannot spill over. Only the width is read, which suits square textures.
    const uint32_t size = std::min<uint32_t>(texture->Get_Width(), TEXTURE_SIZE_MASK >> TEXTURE_SIZE_SHIFT);
    flags = (flags & ~TEXTURE_SIZE_MASK) | (size << TEXTURE_SIZE_SHIFT);
}

void TexProjectClass::Set_Texture(TextureClass* texture)
{
    Clamp_Addressing(texture);
    pass->Set_Texture(texture, 0);
}

// The texture rendered into is also the one the pass projects. With a null texture the targets are
// released but the pass keeps the texture it had.
void TexProjectClass::Set_Render_Target(TextureClass* texture, TextureClass* depthTexture)
{
    Replace_Reference(renderTarget, texture);
    Replace_Reference(depthTarget, depthTexture);
    if (texture != nullptr) {
        Clamp_Addressing(texture);
        pass->Set_Texture(texture, 0);
    }
}

// Aims from the viewer at the box centre, measures the box in that view and derives angles and
// planes from it. An override of exactly -1 means that the plane is computed. On failure the
// projector keeps its former projection and transform.
bool TexProjectClass::Compute_Perspective_Fit(const AxisBoxClass& box, const Matrix3D& boxTransform,
                                              const Vector3& viewer, float nearOverride, float farOverride)
{
    const Vector3 worldCenter = boxTransform.Transform_Vector(box.Center);
    Matrix3D lookAt;
    Matrix3D::Look_At(lookAt, viewer, worldCenter, 0.0f);
    Matrix3D inverse;
    lookAt.Get_Orthogonal_Inverse(inverse);
    Vector3 center;
    Vector3 extent;
    Matrix3D::Transform_Center_Extent_AABox(inverse * boxTransform, box.Center, box.Extent, center, extent);
    // The view looks down negative Z, so a positive centre lies behind the viewer, and a depth
    // half size above the distance means that the box reaches past the viewer's plane. No
    // projection can frame either.
    if (center.Z > 0.0f || extent.Z > std::fabs(center.Z))
        return false;

    const float ex = std::fabs(box.Extent.X);
    const float ey = std::fabs(box.Extent.Y);
    const float ez = std::fabs(box.Extent.Z);
    const float larger = std::max(ex, ey);
    const float smaller = std::min(ex, ey);
    const float m = std::min(ez, larger);
    const float l = std::max(ez, larger);
    // Estimates the half diagonal without a square root: half sizes 3, 2 and 1 give 3 + 0.6875 +
    // 0.25 = 3.9375, against a true length of about 3.742.
    const float radius = l + 0.34375f * std::max(smaller, m) + 0.25f * m;
    const float znear = nearOverride != -1.0f ? nearOverride : -center.Z;
    // With the centre at Z -10 and that radius, the computed near plane is 10 and the far plane 2
    // * 13.9375 = 27.875.
    const float zfar = farOverride != -1.0f ? farOverride : 2.0f * (radius - center.Z);
    // The angle is measured at the box face nearest the viewer, where the box looks widest: a half
    // width of 3, a half depth of 2 and a centre at -10 give atan(3 / 8) for each side, about 41
    // degrees in all.
    const float horizontal = 2.0f * std::atan(std::fabs(extent.X / (extent.Z + center.Z)));
    const float vertical = 2.0f * std::atan(std::fabs(extent.Y / (extent.Z + center.Z)));
    Set_Perspective_Projection(horizontal, vertical, znear, zfar);
    Set_Transform(lookAt);
    return true;
}

bool TexProjectClass::Compute_Perspective_Fit(RenderObjClass& object, const Vector3& viewer, float nearOverride,
                                              float farOverride)
{
    AxisBoxClass box;
    object.Get_Local_Box(box);
    return Compute_Perspective_Fit(box, object.Get_Transform(), viewer, nearOverride, farOverride);
}

// Having no target is not an error: nothing is drawn and the result is true. A target of zero
// width fails before any device state is changed.
bool TexProjectClass::Render_Projection(RenderObjClass& object, RenderInfoClass& info)
{
    if (renderTarget == nullptr)
        return true;
    const uint32_t size = renderTarget->Get_Width();
    if (size == 0)
        return false;
    if (Get_Texture_Size() == 0)
        Update_Texture_Size(renderTarget);

    RenderDevice::Set_Render_Target_Texture(PROJECTION_TARGET_SECTION, renderTarget->Peek_Device_Texture(),
                                            depthTarget != nullptr ? depthTarget->Peek_Device_Texture() : nullptr);
    // This is a reference to the caller's camera, which keeps the projector's transform, planes
    // and viewport after the call.
    CameraClass& camera = info.Camera;
    camera.Set_Transform(transform);
    camera.Set_Clip_Planes(0.01f, zFar);
    if ((flags & FLAG_PERSPECTIVE) != 0) {
        camera.Set_Projection_Type(CameraClass::PERSPECTIVE);
        camera.Set_View_Plane(hFov, vFov);
    } else {
        camera.Set_Projection_Type(CameraClass::ORTHO);
        camera.Set_View_Plane(Vector2(xMin, yMin), Vector2(xMax, yMax));
    }
    // The one-texel inset, 1/256 to 255/256 for a width of 256, keeps the object off the outermost
    // texels, which clamped addressing repeats beyond the texture's edge.
    const float texel = 1.0f / static_cast<float>(size);
    camera.Set_Viewport(Vector2(texel, texel), Vector2(1.0f - texel, 1.0f - texel));
    const float white[3] = {1.0f, 1.0f, 1.0f};
    const float black[3] = {0.0f, 0.0f, 0.0f};
    // Depth is cleared also without a depth target: the device then binds its default depth buffer,
    // whose contents (undefined after a present, or the last frame's scene) must not hide the object.
    YY3D::Begin_Render(true, true, (flags & FLAG_ADDITIVE) != 0 ? black : white);
    YY3D::Render_Object(object, info);
    YY3D::End_Render(false);
    // Undoes the target change made above, so that later drawing does not land in the projection
    // texture.
    RenderDevice::Restore_Render_Target(PROJECTION_TARGET_SECTION);
    return true;
}

// ---- DecalGeneratorClass ----

DecalGeneratorClass::DecalGeneratorClass(uint32_t decalId) : decalId(decalId), pass(new MaterialPassClass()) {}

DecalGeneratorClass::~DecalGeneratorClass()
{
    pass->Release_Ref();
}

void DecalGeneratorClass::Set_Mesh_Transform(const Matrix3D& meshTransform)
{
    // With texturing off the mapper keeps its last matrix.
    if (!YY3D::Is_Texturing_Enabled())
        return;
    const Matrix4x4 m = Projected(projection, transform, meshTransform);
    TextureClass* texture = pass->Peek_Texture(0);
    // The mapper divides by the size, so the default stands in when the pass has no texture or one
    // of zero width.
    float size = DEFAULT_TEXTURE_SIZE;
    if (texture != nullptr && texture->Get_Width() > 0)
        size = static_cast<float>(texture->Get_Width());
    mapper->Set_View_Projection(m, size);
}

void DecalGeneratorClass::Add_Mesh(MeshClass* mesh)
{
    // A mesh added twice is kept once, at its first place in the list. The search is linear, so
    // the cost of an add grows with the number of meshes.
    if (std::find(meshes.begin(), meshes.end(), mesh) == meshes.end())
        meshes.push_back(mesh);
}
