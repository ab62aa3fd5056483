/*
 * Builds stencil shadow volumes for registered casters and darkens the pixels they cover. Each
 * shadow holds one volume per mesh of its model, with geometry shared by model name through a
 * cache. Once a frame, drawFrame updates the enabled shadows: updateShadow picks the light and the
 * floor the volume must reach, and updateMesh rebuilds a volume only when rotation, light or
 * height changed enough, then links its node into a draw list. Volumes with buffer slots wait in
 * their vertex block's list, while dynamic ones are copied into a shared streaming buffer for each
 * draw. All adding faces are drawn before the subtracting ones, and a view-sized quad then
 * multiplies the marked pixels by the shadow colour.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DVolumetricShadow.h"

#include "BaseLib/Frustum.h"
#include "BaseLib/LineSeg.h"
#include "BaseLib/Matrix4x4.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/CollisionQueries.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace Y3DDeviceStates;

// Cosine of 0.2 degrees, about 0.999994. Unit vectors whose dot product falls below it have turned
// by more than that and force a rebuild.
const float Y3DVolumetricShadowManager::CHANGE_THRESHOLD = std::cos(0.2f * PI / 180.0f);

namespace {

constexpr float DEGREES = PI / 180.0f;
// Device capability word 19 bit 0x80: the colour-write mask (render state 168) is honoured.
constexpr uint32_t CAPS_COLOR_WRITE_MASK = 0x80;
constexpr uint32_t UNSET_RENDER_STATE = 0x12345678;
constexpr uint32_t POSITION_ONLY = 2;
constexpr uint32_t POSITION_STRIDE = 12;
// An object this close to the ground tests the view box with its radius and keeps its margin.
constexpr float ON_GROUND = 2.0f;
// Reach of the rays cast from a caster's top corners to find where its shadow meets the terrain.
constexpr float RAY_LENGTH = 5120.0f;
// Longest horizontal distance between two ground samples on the way to that point.
constexpr float WALK_STEP = 20.0f;
// Ground lying further than this below the caster's base counts as a cliff edge.
constexpr float CLIFF_DROP = 5.0f;
// Height drift since the last build that a volume tolerates while the light stays the same.
constexpr float HEIGHT_CHANGE = 0.1f;

Vector3 normalized(Vector3 v)
{
    // A zero vector comes back unchanged, so callers may pass the difference of two equal points.
    if (v.Length2() != 0.0f)
        v.Normalize();
    return v;
}

bool outsideBox(const AxisBoxClass& box, const Vector3& p, float radius)
{
    // The box is widened by the radius on each axis, so a sphere that merely touches it counts as
    // inside. This may keep a sphere near a corner that does not really overlap.
    return std::fabs(p.X - box.Center.X) > radius + box.Extent.X ||
           std::fabs(p.Y - box.Center.Y) > radius + box.Extent.Y ||
           std::fabs(p.Z - box.Center.Z) > radius + box.Extent.Z;
}

float groundHeight(float x, float y)
{
    // Without a terrain the ground is taken as flat at height 0.
    return TheTerrainRenderObject != nullptr ? TheTerrainRenderObject->heightAndNormalAt(x, y, nullptr) : 0.0f;
}

void toMatrix4(const Matrix3D& m, float out[4][4])
{
    // The three rows carry rotation and, in column 3, translation; the fixed last row makes the
    // matrix affine so that it can be inverted as 4x4.
    for (int r = 0; r < 3; ++r) {
        out[r][0] = m[r].X;
        out[r][1] = m[r].Y;
        out[r][2] = m[r].Z;
        out[r][3] = m[r].W;
    }
    out[3][0] = out[3][1] = out[3][2] = 0.0f;
    out[3][3] = 1.0f;
}

// 1 outside, else 2 or 8 (the box is tested only when the sphere overlaps).
int32_t frustumTest(const FrustumClass& frustum, const Vector3& centre, const Vector3& extent, float radius)
{
    const int32_t sphere = testSphereAgainstFrustum(frustum, centre, radius);
    // Only an overlapping sphere (8) is undecided. The tighter box can then still reject a long,
    // thin shadow whose sphere reaches into the view.
    if (sphere != 8)
        return sphere;
    return testBoxAgainstFrustum(frustum, centre, extent);
}

} // namespace

// ---- shadows ----

Y3DVolumetricShadow::Y3DVolumetricShadow(Y3DVolumetricShadowManager& manager, Y3DShadowGeometry* geometry,
                                         RenderObjClass* model)
    : m_manager(&manager), m_geometry(geometry), m_model(model)
{
    // Sized once, here. Draw lists point straight at the nodes inside these elements, so the
    // vector must not grow or move while a node is linked.
    m_meshes.resize(size_t(geometry->getMeshCount()));
    for (int32_t i = 0; i < geometry->getMeshCount(); ++i) {
        MeshVolume& mesh = m_meshes[size_t(i)];
        mesh.silhouette = ShadowSilhouette(geometry->getMesh(i).getSilhouetteCapacity());
        mesh.node.shadow = this;
        mesh.node.meshIndex = static_cast<uint8_t>(i);
    }
}

Y3DVolumetricShadow::~Y3DVolumetricShadow()
{
    // The manager pointer is null once the manager has gone; the slots went with its allocator, so
    // only the geometry reference remains to be given back.
    if (m_manager != nullptr) {
        for (MeshVolume& mesh : m_meshes) {
            m_manager->getAllocator().releaseVertexSlot(mesh.vertexSlot);
            m_manager->getAllocator().releaseIndexSlot(mesh.indexSlot);
        }
    }
    if (m_geometry != nullptr)
        m_geometry->Release_Ref();
}

void Y3DVolumetricShadow::release()
{
    // Either way the shadow is deleted, so the caller must not touch it afterwards. Without a
    // manager there is no list to leave.
    if (m_manager != nullptr)
        m_manager->unlink(this);
    else
        delete this;
}

// ---- the manager ----

Y3DVolumetricShadowManager::Y3DVolumetricShadowManager() : m_allocator(std::make_unique<Y3DBufferSlotAllocator>())
{
    TheBufferSlotAllocator = m_allocator.get();
}

Y3DVolumetricShadowManager::~Y3DVolumetricShadowManager()
{
    // Shadows still held by their owners (model draws released after the terrain visual) stay
    // alive without slots until those owners give them back.
    while (m_shadows != nullptr) {
        // The next pointer is read before it is cleared. With the manager pointer null, a later
        // release deletes the shadow directly instead of calling into a destroyed manager.
        Y3DVolumetricShadow* shadow = m_shadows;
        m_shadows = shadow->m_next;
        shadow->m_next = nullptr;
        shadow->m_manager = nullptr;
        for (Y3DVolumetricShadow::MeshVolume& mesh : shadow->m_meshes) {
            mesh.vertexSlot = nullptr;
            mesh.indexSlot = nullptr;
        }
    }
    // Runs after the shadow list was emptied, so it touches no detached shadow.
    releaseDeviceResources();
    m_geometryCache.freeAllGeometry();
    // Done in the body, while the allocator is still alive; the member itself is destroyed
    // afterwards.
    clearSingleton(TheBufferSlotAllocator, m_allocator.get());
}

void Y3DVolumetricShadowManager::unlink(Y3DVolumetricShadow* shadow)
{
    // Walks the addresses of the links rather than the shadows, so removing the head needs no
    // special case. A shadow that is not in the list is left alone.
    for (Y3DVolumetricShadow** link = &m_shadows; *link != nullptr; link = &(*link)->m_next) {
        if (*link == shadow) {
            *link = shadow->m_next;
            // The shadow still has its manager pointer here, so its destructor can return its
            // slots to the allocator.
            delete shadow;
            return;
        }
    }
}

Y3DVolumetricShadow* Y3DVolumetricShadowManager::addShadow(RenderObjClass* model, const ShadowTypeInfo* info,
                                                           Drawable* drawable)
{
    if (RenderDevice::Get_Render_Backend() == nullptr || model == nullptr || TheWritableGlobalData == nullptr ||
        !TheWritableGlobalData->useShadowVolumes)
        return nullptr;
    // The model name is the cache key, so models of the same name share one geometry, and a model
    // without a name cannot cast a volume.
    const char* name = model->Get_Name();
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    Y3DShadowGeometry* geometry = m_geometryCache.getGeometry(name);
    if (geometry == nullptr) {
        // Loading only fills the cache. The second lookup supplies the pointer and shows whether
        // anything was loaded.
        m_geometryCache.loadGeometry(model, name);
        geometry = m_geometryCache.getGeometry(name);
        if (geometry == nullptr)
            return nullptr;
    }
    auto* shadow = new Y3DVolumetricShadow(*this, geometry, model);
    SphereClass sphere;
    model->Get_Local_Sphere(sphere);
    shadow->m_radius = sphere.Radius;
    // Here sizeX is an angle in degrees: the lowest elevation the light may have for this shadow.
    // For 45 the tangent is 1, so the light is lifted at least as high as its horizontal distance.
    // Zero leaves the scale as it was.
    if (info != nullptr && info->sizeX != 0.0f)
        shadow->m_lengthScale = std::tan(info->sizeX * DEGREES);
    if (drawable != nullptr && drawable->hasKindOf(KindOfMaskType::bitOf("IMMOBILE")))
        shadow->markImmobile();
    shadow->m_next = m_shadows;
    m_shadows = shadow;
    return shadow;
}

bool Y3DVolumetricShadowManager::acquireDeviceResources()
{
    // Only missing buffers are created, so repeated calls leak nothing.
    if (m_dynamicIndices == nullptr)
        m_dynamicIndices = new DeviceIndexBufferClass(DYNAMIC_INDICES, USAGE_DYNAMIC);
    if (m_dynamicVertices == nullptr)
        m_dynamicVertices = new DeviceVertexBufferClass(POSITION_ONLY, DYNAMIC_VERTICES, USAGE_DYNAMIC);
    // A wrapper can exist without a device buffer behind it. That counts as failure, and the slot
    // allocator is then not asked.
    if (m_dynamicIndices->Get_Core_Buffer() == nullptr || m_dynamicVertices->Get_Core_Buffer() == nullptr)
        return false;
    return m_allocator->acquireDeviceResources();
}

void Y3DVolumetricShadowManager::releaseDeviceResources()
{
    if (m_dynamicIndices != nullptr)
        m_dynamicIndices->Release_Ref();
    if (m_dynamicVertices != nullptr)
        m_dynamicVertices->Release_Ref();
    m_dynamicIndices = nullptr;
    m_dynamicVertices = nullptr;
    // Forgotten together with the buffers. A later buffer at the same address would otherwise look
    // already bound and drawNode would skip binding it.
    m_lastVertexBuffer = nullptr;
    m_allocator->releaseDeviceResources();
    // Every volume is rebuilt on its next update.
    for (Y3DVolumetricShadow* shadow = m_shadows; shadow != nullptr; shadow = shadow->m_next)
        for (Y3DVolumetricShadow::MeshVolume& mesh : shadow->m_meshes)
            mesh.cachedLight = Vector3(0.0f, 0.0f, 0.0f);
}

void Y3DVolumetricShadowManager::reset()
{
    // Shadows still alive lose their slots before the allocator forgets them (their records would
    // otherwise be handed out again while these still point at them); they rebuild on next use.
    for (Y3DVolumetricShadow* shadow = m_shadows; shadow != nullptr; shadow = shadow->m_next) {
        for (Y3DVolumetricShadow::MeshVolume& mesh : shadow->m_meshes) {
            mesh.vertexSlot = nullptr;
            mesh.indexSlot = nullptr;
            mesh.volume.reset();
            mesh.cachedLight = Vector3(0.0f, 0.0f, 0.0f);
        }
    }
    // Runs after the slots were dropped. Live shadows keep their geometry pointer, and each gives
    // its reference back only when destroyed.
    m_geometryCache.freeAllGeometry();
    m_allocator->reset();
}

// ---- per-frame update ----

float Y3DVolumetricShadowManager::immobileMargin(Y3DVolumetricShadow& shadow, const Vector3& position,
                                                 const Vector3& light)
{
    // Finds how far below its base a caster standing on the ground must extrude its volume. A ray
    // from each top corner, directed away from the light, finds the landing point, and the ground
    // on the way there is sampled for its lowest height. Ground that drops away like a cliff
    // raises the shadow's length scale instead, which shortens the shadow.
    const AxisBoxClass& box = shadow.m_model->Get_Bounding_Box();
    float lowest = position.Z;
    Vector3 lowestPoint = position;
    for (int32_t corner = 0; corner < 4 && TheTerrainRenderObject != nullptr; ++corner) {
        const Vector3 k(box.Center.X + ((corner & 1) != 0 ? box.Extent.X : -box.Extent.X),
                        box.Center.Y + ((corner & 2) != 0 ? box.Extent.Y : -box.Extent.Y), box.Center.Z + box.Extent.Z);
        const Vector3 end = k + normalized(k - light) * RAY_LENGTH;
        CollisionResult result;
        result.ComputeContactPoint = true;
        RayCollisionQuery query(LineSegmentClass(k, end), &result);
        // A corner whose ray misses the terrain or starts inside it tells nothing about the
        // ground, so it is passed over.
        if (!TheTerrainRenderObject->Cast_Ray(query) || result.StartBad)
            continue;
        const Vector3 hit = k + (end - k) * result.Fraction;
        const float distance = std::hypot(hit.X - k.X, hit.Y - k.Y);
        // A landing point 50 units away gives ceil(2.5) = 3 steps of about 16.7 units. The minimum
        // of 1 keeps the division below valid when the ray falls straight down.
        const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil(distance / WALK_STEP)));
        for (int32_t step = 1; step <= steps; ++step) {
            const float f = static_cast<float>(step) / static_cast<float>(steps);
            // The last sample uses the hit itself, so rounding cannot shift the end point.
            Vector3 sample = step == steps ? hit : k + (hit - k) * f;
            sample.Z = groundHeight(sample.X, sample.Y);
            if (sample.Z < position.Z - CLIFF_DROP) {
                // The drop begins at the first sample, so the light is put at a steep 80 degrees
                // (scale about 5.67) to keep the shadow close to the caster.
                if (step == 1) {
                    shadow.m_lengthScale = std::tan(80.0f * DEGREES);
                    if (sample.Z < lowest) {
                        lowest = sample.Z;
                        lowestPoint = sample;
                    }
                } else {
                    // The drop begins further out, so the light is steepened to the angle from
                    // this corner down to the lowest ground found before the edge. With a height
                    // difference of 30 over a length of 50, asin(0.6) is 36.9 degrees and the
                    // scale 0.75. The maximum lets later corners only steepen it further.
                    const float length = (k - lowestPoint).Length();
                    float angle = length > 0.0f
                                      ? std::asin(std::clamp((k.Z - lowestPoint.Z) / length, -1.0f, 1.0f)) / DEGREES
                                      : 0.0f;
                    if (!(angle > 0.0f && angle < 90.0f))
                        angle = 80.0f;
                    shadow.m_lengthScale = std::max(shadow.m_lengthScale, std::tan(angle * DEGREES));
                }
                // The walk stops at the edge; ground beyond it does not deepen the volume.
                break;
            }
            if (sample.Z < lowest) {
                lowest = sample.Z;
                lowestPoint = sample;
            }
        }
    }
    // The extra 0.1 puts the floor slightly under the lowest ground. As the lowest height starts
    // at the base, the result is at least about 0.1, never the 0 that means not yet computed.
    return position.Z - lowest + 0.1f;
}

void Y3DVolumetricShadowManager::updateShadow(Y3DVolumetricShadow& shadow, CameraClass& camera,
                                              const Vector3& worldLight)
{
    if (shadow.m_geometry == nullptr)
        return;
    const Vector3 position = shadow.m_model->Get_Position();
    // A caster exactly at the origin is passed over. Any early return here leaves its nodes
    // unlinked, so it draws nothing this frame.
    if (position.X == 0.0f && position.Y == 0.0f && position.Z == 0.0f)
        return;
    // Lifts the light to the shadow's minimum elevation, which limits the shadow's length. With
    // the light 8000 away horizontally and a scale of 1, its height becomes at least 8000. The
    // scale is read at each call, not when the lambda is made.
    auto raised = [&](Vector3 light) {
        if (shadow.m_lengthScale != 0.0f)
            light.Z = std::max(light.Z, std::hypot(light.X, light.Y) * shadow.m_lengthScale);
        return light;
    };
    const float ground = groundHeight(position.X, position.Y);
    if (std::fabs(position.Z - ground) < ON_GROUND) {
        if (outsideBox(m_viewBox, position, shadow.m_radius))
            return;
        // The terrain rays are costly, so the margin is computed once and then kept; zero marks it
        // as missing.
        if (shadow.m_margin == 0.0f)
            shadow.m_margin = immobileMargin(shadow, position, raised(worldLight));
    } else {
        if (outsideBox(m_viewBox, position, 1.5f * shadow.m_radius))
            return;
        // A caster off the ground may throw its shadow anywhere below, so the volume reaches down
        // to the terrain's lowest point. At height 60 over a minimum of 10 the margin is 50.1 and
        // the floor 9.9. It is worked out anew on each update because the height may change.
        const float lowest = TheTerrainRenderObject != nullptr ? TheTerrainRenderObject->getMinHeight() : 0.0f;
        shadow.m_margin = std::fabs(position.Z - lowest) + 0.1f;
    }
    const float floor = position.Z - shadow.m_margin;
    // Computed again after the margin, because immobileMargin may have raised the length scale.
    const Vector3 light = raised(worldLight);
    for (int32_t i = 0; i < shadow.getMeshCount(); ++i)
        updateMesh(shadow, i, camera, light, floor);
}

void Y3DVolumetricShadowManager::updateMesh(Y3DVolumetricShadow& shadow, int32_t index, CameraClass& camera,
                                            const Vector3& light, float floor)
{
    Y3DVolumetricShadow::MeshVolume& mesh = shadow.m_meshes[size_t(index)];
    Y3DShadowGeometryMesh& geometry = shadow.m_geometry->getMesh(index);
    RenderObjClass* object = Y3DShadowGeometry::meshObject(shadow.m_model, geometry.getSubObjectIndex());
    // Returning before the node is linked is enough to keep a hidden mesh's volume from being
    // drawn.
    if (object == nullptr || !object->Is_Not_Hidden())
        return;
    const Matrix3D& transform = object->Get_Transform();
    const Vector3 translation = transform.Get_Translation();
    const FrustumClass& frustum = camera.Get_Frustum();

    bool rotationChanged = false;
    for (int r = 0; r < 3; ++r) {
        // Compares each rotation row with the row stored at the last build. Slow turning therefore
        // adds up until it passes the threshold, rather than being lost from frame to frame.
        const float dot = transform[r].X * mesh.cachedTransform[r][0] + transform[r].Y * mesh.cachedTransform[r][1] +
                          transform[r].Z * mesh.cachedTransform[r][2];
        rotationChanged = rotationChanged || std::fabs(dot) < CHANGE_THRESHOLD;
    }
    bool lightChanged = false;
    if (light.X == mesh.cachedLight.X && light.Y == mesh.cachedLight.Y && light.Z == mesh.cachedLight.Z) {
        // With the same light, sideways movement keeps the volume, which simply moves with the
        // object. A change of height does not, since the volume would no longer end at the right
        // floor.
        lightChanged = std::fabs(translation.Z - mesh.cachedTransform[2][3]) > HEIGHT_CHANGE;
    } else {
        const float dot =
            Vector3::Dot_Product(normalized(translation - light), normalized(translation - mesh.cachedLight));
        // For a moved light, what counts is the angle between the old and new directions from
        // light to object.
        lightChanged = std::fabs(dot) < CHANGE_THRESHOLD;
    }

    ShadowVolumeGeometry* volume = mesh.volume.get();
    if (!rotationChanged && !lightChanged) {
        if (volume != nullptr)
            volume->visibility = ShadowVolumeGeometry::VISIBILITY_TEST;
    } else {
        float matrix[4][4];
        float inverse[4][4];
        toMatrix4(transform, matrix);
        // A transform that cannot be inverted skips the mesh. The cached state stays as it was, so
        // the next frame tries again.
        if (!invertMatrix4(matrix, inverse))
            return;
        // The light is brought into the mesh's own space, where the silhouette is found and the
        // volume built. The world transform set in drawNode brings the result back.
        const Vector3 objectLight(
            inverse[0][0] * light.X + inverse[0][1] * light.Y + inverse[0][2] * light.Z + inverse[0][3],
            inverse[1][0] * light.X + inverse[1][1] * light.Y + inverse[1][2] * light.Z + inverse[1][3],
            inverse[2][0] * light.X + inverse[2][1] * light.Y + inverse[2][2] * light.Z + inverse[2][3]);
        // The top of the mesh's world box projected along the light onto the extrusion floor.
        const AxisBoxClass& bounds = object->Get_Bounding_Box();
        const float top = bounds.Center.Z + bounds.Extent.Z;
        Vector3 lo(1e30f, 1e30f, 1e30f);
        Vector3 hi(-1e30f, -1e30f, -1e30f);
        float scale = 0.0f;
        auto grow = [&](const Vector3& p) {
            lo = Vector3(std::min(lo.X, p.X), std::min(lo.Y, p.Y), std::min(lo.Z, p.Z));
            hi = Vector3(std::max(hi.X, p.X), std::max(hi.Y, p.Y), std::max(hi.Z, p.Z));
        };
        for (int32_t corner = 0; corner < 4; ++corner) {
            const Vector3 k(bounds.Center.X + ((corner & 1) != 0 ? bounds.Extent.X : -bounds.Extent.X),
                            bounds.Center.Y + ((corner & 2) != 0 ? bounds.Extent.Y : -bounds.Extent.Y), top);
            const Vector3 toCorner = k - light;
            const Vector3 direction = normalized(toCorner);
            // Distance along the light ray from the box top to the floor. A horizontal ray never
            // gets there, so it adds no length.
            const float t = direction.Z != 0.0f ? std::fabs((top - floor) / direction.Z) : 0.0f;
            const float length = toCorner.Length();
            // Extrusion as a fraction of the distance from the light; the corner needing most
            // decides. With the light 9950 above a corner and the floor 50 below it, the scale is
            // 50 / 9950, about 0.005.
            if (length > 0.0f)
                scale = std::max(scale, t / length);
            grow(k);
            grow(k + direction * t);
        }
        const Vector3 centre = (lo + hi) * 0.5f;
        const Vector3 extent = (hi - lo) * 0.5f;
        const float radius = extent.Length();
        auto store = [&](ShadowVolumeGeometry& v, int32_t visibility) {
            // Centres are stored relative to the object's position so that a reused volume can be
            // tested wherever the object has moved since. The extents stay aligned to the world
            // axes.
            v.boxCenter = centre - translation;
            v.boxExtent = extent;
            v.sphereCenter = centre - translation;
            v.sphereRadius = radius;
            v.visibility = visibility;
        };
        if (frustumTest(frustum, centre, extent, radius) == 1) {
            if (volume != nullptr)
                store(*volume, ShadowVolumeGeometry::VISIBILITY_OUTSIDE);
            // Leaves without updating the cached transform and light, so the change is still
            // noticed, and the rebuild made, once the shadow comes into view.
            return;
        }
        mesh.silhouette.count = 0;
        buildSilhouette(geometry, mesh.silhouette, objectLight);
        if (volume == nullptr) {
            mesh.volume = std::make_unique<ShadowVolumeGeometry>();
            volume = mesh.volume.get();
            volume->prepare(geometry.getSilhouetteCapacity());
        } else if (mesh.vertexSlot != nullptr) {
            // A caster that turns after its volume got slots becomes dynamic: from now on its
            // volume is built outside the static buffers and streamed at each draw. A change of
            // light or height alone keeps it static.
            if (rotationChanged)
                volume->flags |= ShadowVolumeGeometry::FLAG_DYNAMIC;
            // The old slots go back before the new volume is built, so that the allocator can
            // reuse them and none is lost.
            m_allocator->releaseVertexSlot(mesh.vertexSlot);
            m_allocator->releaseIndexSlot(mesh.indexSlot);
            mesh.vertexSlot = nullptr;
            mesh.indexSlot = nullptr;
            volume->prepare(geometry.getSilhouetteCapacity());
        }
        if (volume->isDynamic())
            constructVolume(geometry, mesh.silhouette, objectLight, scale, *volume);
        else
            constructVolumeInSlots(geometry, mesh.silhouette, objectLight, scale, *volume, *m_allocator,
                                   mesh.vertexSlot, mesh.indexSlot);
        // Stored only after a build, so the comparisons above measure drift from the geometry
        // actually in use.
        toMatrix4(transform, mesh.cachedTransform);
        mesh.cachedLight = light;
        store(*volume, ShadowVolumeGeometry::VISIBILITY_VISIBLE);
        ++mesh.builds;
    }
    if (volume == nullptr)
        return;
    if (volume->visibility == ShadowVolumeGeometry::VISIBILITY_TEST) {
        // A model that reports itself fully shown skips the frustum test.
        if (shadow.m_model->Is_Fully_Shown()) {
            volume->visibility = ShadowVolumeGeometry::VISIBILITY_VISIBLE;
        } else {
            // Reused volumes were not tested in this frame yet, and the camera or object may have
            // moved, so the stored bounds are placed at the current position.
            const int32_t test =
                frustumTest(frustum, volume->sphereCenter + translation, volume->boxExtent, volume->sphereRadius);
            volume->visibility =
                test == 1 ? ShadowVolumeGeometry::VISIBILITY_OUTSIDE : ShadowVolumeGeometry::VISIBILITY_VISIBLE;
        }
    }
    if (volume->visibility != ShadowVolumeGeometry::VISIBILITY_VISIBLE)
        return;
    // The node goes to the head of one list: its vertex block's, which groups draws sharing a
    // buffer, or the dynamic list. A static volume that got no slot is linked nowhere and is not
    // drawn.
    if (mesh.vertexSlot != nullptr) {
        mesh.node.next = mesh.vertexSlot->block->drawList;
        mesh.vertexSlot->block->drawList = &mesh.node;
    } else if (volume->isDynamic()) {
        mesh.node.next = m_dynamicList;
        m_dynamicList = &mesh.node;
    }
}

// ---- drawing ----

void Y3DVolumetricShadowManager::drawDynamic(const ShadowVolumeGeometry& volume)
{
    // A volume larger than the whole streaming buffer could not fit even after a restart, so it is
    // counted as skipped.
    if (volume.vertexCount > DYNAMIC_VERTICES || 3 * volume.polygonCount > DYNAMIC_INDICES) {
        ++m_skippedVolumes;
        return;
    }
    if (drawDynamicTriangles(volume.vertices.data(), volume.vertexCount, volume.indices.data(), volume.polygonCount))
        ++m_drawnVolumes;
}

bool Y3DVolumetricShadowManager::drawDynamicTriangles(const Vector3* vertices, int32_t vertexCount,
                                                      const uint16_t* indices, int32_t polygonCount)
{
    const int32_t v = vertexCount;
    const int32_t indexCount = 3 * polygonCount;
    // Also turns away empty input, so no zero-sized lock is requested.
    if (v > DYNAMIC_VERTICES || indexCount > DYNAMIC_INDICES || v <= 0 || indexCount <= 0)
        return false;
    if (m_dynamicVertices == nullptr || m_dynamicIndices == nullptr)
        acquireDeviceResources();
    if (m_dynamicVertices == nullptr || m_dynamicIndices == nullptr ||
        m_dynamicVertices->Get_Core_Buffer() == nullptr || m_dynamicIndices->Get_Core_Buffer() == nullptr)
        return false;
    uint32_t vertexFlags = LOCK_NOOVERWRITE;
    // The buffers are filled front to back. If a buffer held 1000 vertices and 900 were used, 200
    // more would not fit (800 < 900), so writing restarts at 0 with a discard. Otherwise the
    // no-overwrite lock promises to leave alone the data that earlier draws may still be reading.
    if (DYNAMIC_VERTICES - v < m_vertexPosition) {
        m_vertexPosition = 0;
        vertexFlags = LOCK_DISCARD;
    }
    uint32_t indexFlags = LOCK_NOOVERWRITE;
    if (DYNAMIC_INDICES - indexCount < m_indexPosition) {
        m_indexPosition = 0;
        indexFlags = LOCK_DISCARD;
    }
    void* data = nullptr;
    CoreBuffer* vertexBuffer = m_dynamicVertices->Get_Core_Buffer();
    if (RenderDevice::Lock_Vertex_Buffer(vertexBuffer, uint32_t(m_vertexPosition) * POSITION_STRIDE,
                                         uint32_t(v) * POSITION_STRIDE, &data, vertexFlags) != YY3D_OK)
        return false;
    // A raw copy, so Vector3 must be exactly three packed floats to match the 12-byte stride.
    std::memcpy(data, vertices, size_t(v) * sizeof(Vector3));
    RenderDevice::Unlock_Vertex_Buffer(vertexBuffer);
    CoreBuffer* indexBuffer = m_dynamicIndices->Get_Core_Buffer();
    if (RenderDevice::Lock_Index_Buffer(indexBuffer, uint32_t(m_indexPosition) * 2, uint32_t(indexCount) * 2, &data,
                                        indexFlags) != YY3D_OK)
        return false;
    std::memcpy(data, indices, size_t(indexCount) * sizeof(uint16_t));
    RenderDevice::Unlock_Index_Buffer(indexBuffer);
    // The vertex position serves as base vertex, so each volume's indices can count from 0
    // wherever its vertices landed.
    RenderDevice::Set_Index_Buffer(m_dynamicIndices, static_cast<uint16_t>(m_vertexPosition));
    // Other drawing (the decals) binds its own buffers between these draws: bind every time.
    RenderDevice::Set_Vertex_Buffer(m_dynamicVertices);
    // Recorded so that the next slot volume sees a different buffer bound and binds its own.
    m_lastVertexBuffer = m_dynamicVertices;
    RenderDevice::Draw_Triangles(static_cast<uint16_t>(m_indexPosition), static_cast<uint16_t>(polygonCount), 0,
                                 static_cast<uint16_t>(v));
    // The positions advance only after a draw; a failed lock leaves them for the next volume to
    // reuse.
    m_vertexPosition += v;
    m_indexPosition += indexCount;
    return true;
}

void Y3DVolumetricShadowManager::drawNode(const ShadowDrawNode& node)
{
    Y3DVolumetricShadow& shadow = *node.shadow;
    Y3DVolumetricShadow::MeshVolume& mesh = shadow.m_meshes[node.meshIndex];
    RenderObjClass* object =
        Y3DShadowGeometry::meshObject(shadow.m_model, shadow.m_geometry->getMesh(node.meshIndex).getSubObjectIndex());
    const ShadowVolumeGeometry* volume = mesh.volume.get();
    if (object == nullptr || volume == nullptr || volume->vertexCount == 0 || volume->polygonCount == 0)
        return;
    // Volume vertices are in the mesh's own space, so its current transform places them. This is
    // what lets a volume be reused while its object slides along.
    RenderDevice::Set_Transform(TRANSFORM_WORLD, object->Get_Transform());
    if (mesh.vertexSlot == nullptr) {
        drawDynamic(*volume);
        return;
    }
    DeviceVertexBufferClass* vertices = mesh.vertexSlot->block->buffer;
    DeviceIndexBufferClass* indices = mesh.indexSlot->block->buffer;
    if (vertices == nullptr || indices == nullptr)
        return;
    // Nodes of one block follow one another, so most of them find their vertex buffer already
    // bound.
    if (m_lastVertexBuffer != vertices) {
        RenderDevice::Set_Vertex_Buffer(vertices);
        m_lastVertexBuffer = vertices;
    }
    // The slot's start is the base vertex, so the indices stored in the index slot are relative to
    // the volume's own first vertex.
    RenderDevice::Set_Index_Buffer(indices, static_cast<uint16_t>(mesh.vertexSlot->start));
    RenderDevice::Draw_Triangles(static_cast<uint16_t>(mesh.indexSlot->start),
                                 static_cast<uint16_t>(volume->polygonCount), 0,
                                 static_cast<uint16_t>(volume->vertexCount));
    ++m_drawnVolumes;
}

void Y3DVolumetricShadowManager::drawBlockLists()
{
    // Used for both stencil passes, so it must leave the lists intact; drawFrame empties them
    // afterwards.
    for (auto* block = m_allocator->getFirstVertexBlock(0); block != nullptr; block = block->next)
        for (ShadowDrawNode* node = block->drawList; node != nullptr; node = node->next)
            drawNode(*node);
}

void Y3DVolumetricShadowManager::drawDynamicList()
{
    for (ShadowDrawNode* node = m_dynamicList; node != nullptr; node = node->next)
        drawNode(*node);
}

void Y3DVolumetricShadowManager::darkenShadowedPixels(uint32_t colour, uint32_t stencilMask)
{
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    RTS3DScene::viewRectangle(x, y, w, h);
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    static_assert(sizeof(Vertex) == 16);
    // All four corners have the same colour, which is why flat shading is enough.
    const Vertex quad[4] = {
        {x + w, y + h, 0.0f, colour}, {x + w, 0.0f, 0.0f, colour}, {x, y + h, 0.0f, colour}, {x, 0.0f, 0.0f, colour}};
    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
    RenderDevice::Apply_Dirty_State();
    RenderDevice::Set_Render_State(BLEND_ENABLE, 1);
    // Destination colour times source plus zero multiplies the picture by the shadow colour. A
    // channel of 0xA0 (160) turns a pixel value of 200 into 200 x 160 / 255, about 125.
    RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_DEST_COLOR);
    RenderDevice::Set_Render_State(DEST_BLEND, BLEND_ZERO);
    RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_ALWAYS);
    RenderDevice::Set_Render_State(STENCIL_ENABLE, 1);
    // Passes where the reference 1 is at most the stencil value, both taken without the scene's
    // own bits. A volume count of 1 or more darkens the pixel once, however many shadows overlap
    // there.
    RenderDevice::Set_Render_State(STENCIL_FUNC, CMP_LESS_EQUAL);
    RenderDevice::Set_Render_State(STENCIL_REF, 1);
    RenderDevice::Set_Render_State(STENCIL_MASK, ~stencilMask);
    RenderDevice::Set_Render_State(STENCIL_PASS, STENCIL_KEEP);
    RenderDevice::Set_Render_State(SHADE_MODE, SHADE_FLAT);
    RenderDevice::Set_Screen_Space_Projection(quad, sizeof(Vertex), FORMAT_POSITION_COLOR);
    RenderDevice::Set_Render_State(SHADE_MODE, SHADE_GOURAUD);
    RenderDevice::Set_Render_State(BLEND_ENABLE, 0);
    RenderDevice::Set_Render_State(STENCIL_ENABLE, 0);
}

void Y3DVolumetricShadowManager::renderShadows(CameraClass& camera)
{
    if (RenderDevice::Is_Device_Ready())
        drawFrame(camera);
}

void Y3DVolumetricShadowManager::drawFrame(CameraClass& camera)
{
    // The counters describe one frame, and both stencil passes add to them, so a volume drawn in
    // each counts twice.
    m_drawnVolumes = 0;
    m_skippedVolumes = 0;
    if (TheTerrainRenderObject != nullptr)
        TheTerrainRenderObject->cameraTerrainBox(camera, &m_viewBox);
    else
        m_viewBox = AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(1e30f, 1e30f, 1e30f));
    if (m_shadows == nullptr || TheWritableGlobalData == nullptr || !TheWritableGlobalData->useShadowVolumes ||
        TheShadowManager == nullptr)
        return;
    if (m_dynamicVertices == nullptr || m_dynamicIndices == nullptr)
        acquireDeviceResources();
    const uint32_t stencilMask = TheShadowManager->getStencilMask();
    const Vector3 light = TheShadowManager->getLightPosWorld(0);
    // Normally past any position that still fits, so the frame's first dynamic draw restarts at 0
    // with a discard instead of appending after the last frame's data.
    m_vertexPosition = 0xFFFF;
    m_indexPosition = 0xFFFF;
    m_lastVertexBuffer = nullptr;
    m_dynamicList = nullptr;

    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(0));
    RenderDevice::Set_Shader(ShaderClass(ShaderClass::OPAQUE_DEFAULT));
    RenderDevice::Set_Engine_Texture(0, nullptr);
    RenderDevice::Set_Engine_Texture(1, nullptr);
    RenderDevice::Set_World_Identity();
    RenderDevice::Apply_Dirty_State();
    RenderDevice::Set_Render_State(DEPTH_ENABLE, 1);
    RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_LESS_EQUAL);
    // Volumes are tested against the scene's depth but must not write it, or they would hide one
    // another and spoil the counts.
    RenderDevice::Set_Render_State(DEPTH_WRITE, 0);
    RenderDevice::Set_Render_State(ALPHA_TEST, 0);
    RenderDevice::Set_Render_State(FOG_ENABLE, 0);
    RenderDevice::Set_Render_State(SHADE_MODE, SHADE_FLAT);
    RenderDevice::Set_Render_State(LIGHTING, 0);
    RenderDevice::Set_Texture_Stage_State(0, STAGE_COLOR_OP, TOP_SELECT_ARG2);
    RenderDevice::Set_Texture_Stage_State(0, STAGE_COLOR_ARG1, TA_TEXTURE);
    RenderDevice::Set_Texture_Stage_State(0, STAGE_COLOR_ARG2, TA_DIFFUSE);
    RenderDevice::Set_Texture_Stage_State(0, STAGE_ALPHA_OP, TOP_DISABLE);
    RenderDevice::Set_Texture_Stage_State(0, STAGE_TEXCOORD_INDEX, 0);
    RenderDevice::Set_Texture_Stage_State(1, STAGE_COLOR_OP, TOP_DISABLE);
    RenderDevice::Set_Texture_Stage_State(1, STAGE_ALPHA_OP, TOP_DISABLE);
    RenderDevice::Set_Texture_Stage_State(1, STAGE_TEXCOORD_INDEX, 1);
    const bool colourMask = (Device_Caps::Get_Value(Device_Caps::RAW_CAPS) & CAPS_COLOR_WRITE_MASK) != 0;
    uint32_t savedColourWrite = COLOR_WRITE_ALL;
    if (colourMask) {
        savedColourWrite = RenderDevice::Get_Render_State(COLOR_WRITE);
        // A state that was never set reads back as this marker, which must not be written to the
        // device later; all channels are restored instead.
        if (savedColourWrite == UNSET_RENDER_STATE)
            savedColourWrite = COLOR_WRITE_ALL;
        RenderDevice::Set_Render_State(COLOR_WRITE, 0);
    } else {
        // Without a colour mask, zero times source plus one times destination leaves the picture
        // unchanged, so only the stencil is affected.
        RenderDevice::Set_Render_State(BLEND_ENABLE, 1);
        RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_ZERO);
        RenderDevice::Set_Render_State(DEST_BLEND, BLEND_ONE);
    }
    RenderDevice::Set_Render_State(STENCIL_ENABLE, 1);
    // With a mask of 0x80808080 the test fails where the stencil's 0x80 bit is set, so pixels the
    // scene marked that way take no shadow. With a mask of 0 both sides are 0 and each pixel
    // passes.
    RenderDevice::Set_Render_State(STENCIL_FUNC, stencilMask == 0x80808080u ? CMP_NOT_EQUAL : CMP_GREATER_EQUAL);
    RenderDevice::Set_Render_State(STENCIL_REF, 0x80808080u);
    RenderDevice::Set_Render_State(STENCIL_MASK, stencilMask);
    RenderDevice::Set_Render_State(STENCIL_WRITE_MASK, 0xFFFFFFFFu);
    RenderDevice::Set_Render_State(STENCIL_FAIL, STENCIL_KEEP);
    RenderDevice::Set_Render_State(STENCIL_DEPTH_FAIL, STENCIL_KEEP);
    // Counting happens only where the depth test passes. A surface inside a volume lies behind its
    // near face but before its far face, so it gets +1 and stays at 1. A surface behind the whole
    // volume gets +1 and -1 and ends at 0.
    RenderDevice::Set_Render_State(STENCIL_PASS, STENCIL_INCR);
    RenderDevice::Set_Render_State(CULL_MODE, CULL_CW);

    for (Y3DVolumetricShadow* shadow = m_shadows; shadow != nullptr; shadow = shadow->m_next) {
        if (shadow->enabled == 0 || shadow->obscuredByShroud != 0)
            continue;
        // New nodes go to the head of the list, so walking from the head to the old one visits
        // just the nodes this shadow added. They are drawn for the adding pass at once and stay
        // listed for the subtracting pass.
        ShadowDrawNode* before = m_dynamicList;
        updateShadow(*shadow, camera, light);
        for (ShadowDrawNode* node = m_dynamicList; node != before; node = node->next)
            drawNode(*node);
    }
    // Slot volumes get their adding pass here, after the loop has linked and built all of them.
    drawBlockLists();
    // Subtraction starts only when all additions are done, because it stops at zero. A far face
    // drawn before its near face would take nothing away and leave a false count of 1.
    RenderDevice::Set_Render_State(STENCIL_PASS, STENCIL_DECR_SAT);
    RenderDevice::Set_Render_State(CULL_MODE, CULL_CCW);
    drawBlockLists();
    drawDynamicList();
    // The lists point into the shadows themselves, which may be released before the next frame,
    // and updateMesh adds to whatever head it finds. They must therefore end each frame empty.
    for (auto* block = m_allocator->getFirstVertexBlock(0); block != nullptr; block = block->next)
        block->drawList = nullptr;
    m_dynamicList = nullptr;
    RenderDevice::Set_Render_State(CULL_MODE, CULL_CW);
    if (colourMask)
        RenderDevice::Set_Render_State(COLOR_WRITE, savedColourWrite);
    else
        RenderDevice::Set_Render_State(BLEND_ENABLE, 0);

    // Needs the finished counts and colour writing switched back on, so it follows the restore
    // above.
    darkenShadowedPixels(TheShadowManager->getShadowColor(), stencilMask);
    RenderDevice::Set_Render_State(SHADE_MODE, SHADE_GOURAUD);
    RenderDevice::Set_Render_State(BLEND_ENABLE, 0);
    RenderDevice::Set_Render_State(LIGHTING, 0);
    // Many states were set directly here, so the cached ones are dropped and later drawing sets
    // its own again.
    RenderDevice::Invalidate_Cached_State();
    ShaderClass::Invalidate();
}
