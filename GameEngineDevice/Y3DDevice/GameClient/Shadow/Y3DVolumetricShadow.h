#pragma once
// Stencil shadow volumes. For every shadow-casting mesh of a model, the side walls swept by its
// silhouette away from the sun are drawn into the stencil buffer (one face orientation counting up,
// the other down), then one quad over the view multiplies every pixel whose count is not zero by
// the shadow colour.
//
// Y3DVolumetricShadowManager owns the shadows, the geometry cache and the buffer-slot allocator
// (published as TheBufferSlotAllocator while it lives); Y3DShadowManager creates it and hands it the
// SHADOW_VOLUME requests, the frame's drawing, device loss and map resets.
//
// A mesh volume lives in buffer slots (static: rebuilt only when the light direction or the mesh's
// height changes) until the mesh first turns; from then on it is dynamic: rebuilt in memory when it
// changes and copied each frame into one ring of 4,096 positions and 8,192 indices (no-overwrite
// locks, discarded when full). A dynamic volume larger than the ring is not drawn. Changes are
// tested against cos 0.2 degrees per rotation row and light direction, and 0.1 units of height.
//
// Display-only: nothing here feeds the simulation. Main thread only.

#include "BaseLib/Boxes.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DBufferSlotAllocator.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowGeometry.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"

#include <cstdint>
#include <memory>
#include <vector>

class CameraClass;
class Drawable;
class RenderObjClass;
class DeviceVertexBufferClass;
class DeviceIndexBufferClass;
class Y3DVolumetricShadow;
class Y3DVolumetricShadowManager;

// One queued mesh volume of a frame.
struct ShadowDrawNode {
    ShadowDrawNode* next = nullptr;
    Y3DVolumetricShadow* shadow = nullptr;
    uint8_t meshIndex = 0;
    uint8_t lightIndex = 0;
};

class Y3DVolumetricShadow : public Shadow {
public:
    // 0.1 for objects that move; 0 marks "not computed yet" for immobile ones.
    static constexpr float MOBILE_MARGIN = 0.1f;

    struct MeshVolume {
        std::unique_ptr<ShadowVolumeGeometry> volume;
        Y3DBufferSlotAllocator::VertexSlot* vertexSlot = nullptr;
        Y3DBufferSlotAllocator::IndexSlot* indexSlot = nullptr;
        ShadowDrawNode node;
        float cachedTransform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        Vector3 cachedLight;
        ShadowSilhouette silhouette;
        // How many times the volume was rebuilt (diagnostics and tests).
        int32_t builds = 0;
    };

    Y3DVolumetricShadow(Y3DVolumetricShadowManager& manager, Y3DShadowGeometry* geometry, RenderObjClass* model);
    ~Y3DVolumetricShadow() override;
    // Leaves the manager's list and is deleted; a shadow whose manager is gone is just deleted.
    void release() override;

    // An object that never moves: its extrusion margin (and, over a cliff, its length scale) is
    // worked out from the ground below it on its next update.
    void markImmobile() { m_margin = 0.0f; }

    int32_t getMeshCount() const { return static_cast<int32_t>(m_meshes.size()); }
    MeshVolume& getMeshVolume(int32_t index) { return m_meshes[size_t(index)]; }
    float getLengthScale() const { return m_lengthScale; }
    float getExtrusionMargin() const { return m_margin; }
    Y3DShadowGeometry* getGeometry() const { return m_geometry; }
    RenderObjClass* getRenderObject() const { return m_model; }

private:
    friend class Y3DVolumetricShadowManager;

    // Null once the manager is gone before the shadow's owner gave it back.
    Y3DVolumetricShadowManager* m_manager = nullptr;
    Y3DVolumetricShadow* m_next = nullptr;
    Y3DShadowGeometry* m_geometry = nullptr;
    RenderObjClass* m_model = nullptr;
    float m_lengthScale = 0.0f;
    float m_radius = 0.0f;
    float m_margin = MOBILE_MARGIN;
    std::vector<MeshVolume> m_meshes;
};

class Y3DVolumetricShadowManager {
public:
    static constexpr int32_t DYNAMIC_VERTICES = 4096;
    static constexpr int32_t DYNAMIC_INDICES = 8192;
    // cos(0.2 degrees).
    static const float CHANGE_THRESHOLD;

    Y3DVolumetricShadowManager();
    ~Y3DVolumetricShadowManager();
    Y3DVolumetricShadowManager(const Y3DVolumetricShadowManager&) = delete;
    Y3DVolumetricShadowManager& operator=(const Y3DVolumetricShadowManager&) = delete;

    // A new shadow, or null: no render core, no model, volumes off, an unnamed model or no usable
    // geometry. `drawable` (may be null) tells an IMMOBILE object.
    Y3DVolumetricShadow* addShadow(RenderObjClass* model, const ShadowTypeInfo* info, Drawable* drawable);
    // Updates and draws every shadow of the frame seen through `camera`; nothing while the device
    // is not ready.
    void renderShadows(CameraClass& camera);
    // The frame's work once the device is known to be ready (what renderShadows runs).
    void drawFrame(CameraClass& camera);

    void releaseDeviceResources();
    bool acquireDeviceResources();
    // Streams positions and 16-bit indices (numbered from 0) into the dynamic ring and draws them as
    // one triangle list with the current state and world transform; false, with nothing drawn, when
    // they exceed the ring (4,096 positions, 8,192 indices) or a lock fails. The projected shadows'
    // terrain patches share the ring this way.
    bool drawDynamicTriangles(const Vector3* vertices, int32_t vertexCount, const uint16_t* indices,
                              int32_t polygonCount);
    // Between maps: the cache's geometry references go, the allocator forgets its blocks.
    void reset();

    Y3DBufferSlotAllocator& getAllocator() { return *m_allocator; }
    Y3DShadowGeometryManager& getGeometryManager() { return m_geometryCache; }
    Y3DVolumetricShadow* getFirstShadow() const { return m_shadows; }
    // Mesh volumes drawn by the last frame (each drawn in both counting passes), and dynamic
    // volumes skipped because they exceed the ring.
    int32_t getDrawnVolumes() const { return m_drawnVolumes; }
    int32_t getSkippedVolumes() const { return m_skippedVolumes; }
    const AxisBoxClass& getViewBox() const { return m_viewBox; }
    DeviceVertexBufferClass* peekDynamicVertices() const { return m_dynamicVertices; }

private:
    friend class Y3DVolumetricShadow;

    void unlink(Y3DVolumetricShadow* shadow);
    void updateShadow(Y3DVolumetricShadow& shadow, CameraClass& camera, const Vector3& light);
    void updateMesh(Y3DVolumetricShadow& shadow, int32_t index, CameraClass& camera, const Vector3& light, float floor);
    float immobileMargin(Y3DVolumetricShadow& shadow, const Vector3& position, const Vector3& light);
    void drawNode(const ShadowDrawNode& node);
    void drawDynamic(const ShadowVolumeGeometry& volume);
    void drawBlockLists();
    void drawDynamicList();
    void darkenShadowedPixels(uint32_t colour, uint32_t stencilMask);

    std::unique_ptr<Y3DBufferSlotAllocator> m_allocator;
    Y3DShadowGeometryManager m_geometryCache;
    Y3DVolumetricShadow* m_shadows = nullptr;
    ShadowDrawNode* m_dynamicList = nullptr;
    DeviceVertexBufferClass* m_dynamicVertices = nullptr;
    DeviceIndexBufferClass* m_dynamicIndices = nullptr;
    int32_t m_vertexPosition = 0;
    int32_t m_indexPosition = 0;
    const void* m_lastVertexBuffer = nullptr;
    AxisBoxClass m_viewBox;
    int32_t m_drawnVolumes = 0;
    int32_t m_skippedVolumes = 0;
};
