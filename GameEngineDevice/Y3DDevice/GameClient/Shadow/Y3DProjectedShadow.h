#pragma once
// Projected shadows and shadow decals: every shadow that is not a stencil volume.
//
// - A decal is a texture laid on the terrain: under an object (it follows the caster's position and
//   heading), at a free map position (the interface's radius decals), or detached (the tree buffer
//   owns one and draws it under every tree). The patch follows the height field cell by cell.
// - A projection renders its caster from the light into a 512 x 512 target, copies the picture into
//   its own texture and projects that onto the terrain patch under the caster and onto the nearby
//   models. The picture is rendered again only when the light moves; the projector is re-aimed only
//   when the caster moves.
//
// Y3DShadowTexture is one texture per name, shared by all shadows of that name through the cache
// (keyed by the whole name, case-insensitively). Lists keep shadows of one texture next to each
// other, so the drawing batches them.
//
// Y3DShadowManager makes this manager (TheProjectedShadowManager and TheProjectedDecalInterface
// while it lives) and routes the DECAL and PROJECTION requests here. Display-only: nothing here
// feeds the simulation. Main thread only.

#include "BaseLib/Boxes.h"
#include "BaseLib/RefCount.h"
#include "BaseLib/Vector3.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DRadiusDecalClient.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class CameraClass;
class DeviceIndexBufferClass;
class DeviceVertexBufferClass;
class LightEnvironmentClass;
class RenderInfoClass;
class RenderObjClass;
class TexProjectClass;
class TextureClass;
class WorldHeightMap;
class Y3DProjectedShadowManager;

class Y3DShadowTexture : public RefCountClass {
public:
    // Takes one reference of `texture`.
    Y3DShadowTexture(const std::string& name, TextureClass* texture);

    const std::string& getName() const { return m_name; }
    TextureClass* peekTexture() const { return m_texture; }
    // The light position the projection picture was rendered for; (0, 0, 0): render it again.
    Vector3 lastLight;
    // The projection's box and sphere, relative to the caster's position.
    Vector3 boxCenter;
    Vector3 boxExtent;
    Vector3 sphereCenter;
    float sphereRadius = 0.0f;

protected:
    ~Y3DShadowTexture() override;

private:
    std::string m_name;
    TextureClass* m_texture = nullptr;
};

// The texture cache: one reference per cached texture.
class Y3DShadowTextureManager {
public:
    Y3DShadowTextureManager() = default;
    ~Y3DShadowTextureManager() { releaseAll(); }
    Y3DShadowTextureManager(const Y3DShadowTextureManager&) = delete;
    Y3DShadowTextureManager& operator=(const Y3DShadowTextureManager&) = delete;

    // No reference added; null when absent.
    Y3DShadowTexture* find(const std::string& name) const;
    // Keeps a reference of its own; false (nothing kept) when the name is taken.
    bool add(Y3DShadowTexture* texture);
    // Drops the cache's reference on every texture.
    void releaseAll();
    template <typename Visit>
    void forEach(Visit visit) const
    {
        for (const auto& [key, texture] : m_textures)
            visit(*texture);
    }
    std::size_t size() const { return m_textures.size(); }

private:
    static std::string keyOf(const std::string& name);
    std::unordered_map<std::string, Y3DShadowTexture*> m_textures;
};

// Also the handle of a radius decal (ProjectedDecalInterface::Decal).
class Y3DProjectedShadow : public Shadow, public ProjectedDecalInterface::Decal {
public:
    ~Y3DProjectedShadow() override;
    // Leaves the manager's list that holds it and is deleted; a shadow in neither list (or whose
    // manager is gone) is left alone.
    void release() override;
    void setAngle(float value) override { angle = value; }
    void setColor(Color colour) override { diffuse = colour; }
    void setPosition(const Coord3D& at) override { position = Vector3(at.x, at.y, at.z); }
    // A new size (world units); the inverse of a zero size is 0.
    void setSize(float x, float y);

    Y3DShadowTexture* getTexture() const { return m_texture; }
    TexProjectClass* getProjector() const { return m_projector.get(); }
    RenderObjClass* getCaster() const { return m_caster; }
    float getOffsetU() const { return m_offsetU; }
    float getOffsetV() const { return m_offsetV; }
    Y3DProjectedShadow* getNext() const { return m_next; }

private:
    friend class Y3DProjectedShadowManager;
    Y3DProjectedShadow(Y3DProjectedShadowManager* manager, Y3DShadowTexture* texture, RenderObjClass* caster);

    Y3DProjectedShadowManager* m_manager = nullptr;
    Y3DShadowTexture* m_texture = nullptr; // one reference
    std::unique_ptr<TexProjectClass> m_projector;
    RenderObjClass* m_caster = nullptr; // not held
    Vector3 m_lastObjectPosition;
    Y3DProjectedShadow* m_next = nullptr;
    float m_offsetU = 0.0f;
    float m_offsetV = 0.0f;
};

class Y3DProjectedShadowManager : public ProjectedShadowManager, public ProjectedDecalInterface {
public:
    static constexpr int32_t TARGET_SIZE = 512;
    static constexpr int32_t DECAL_VERTICES = 32768;
    // The decal index buffer: 65,535 entries, the most a device buffer's 16-bit count holds.
    static constexpr int32_t DECAL_INDICES = 65535;
    static constexpr int32_t DECAL_VERTEX_BYTES = 24;
    // A decal covers at most this many cells per side (104 x 104 vertices).
    static constexpr int32_t MAX_DECAL_CELLS = 103;
    static constexpr float PROJECTOR_DISTANCE = 2000.0f;
    static constexpr float PROJECTION_INTENSITY = 0.4f;
    static constexpr float BRIDGE_LIFT = 1.5f;
    static constexpr float GROUND_LIFT = 0.099999994f;

    struct DecalVertex {
        float x, y, z;
        uint32_t diffuse;
        float u, v;
    };
    static_assert(sizeof(DecalVertex) == DECAL_VERTEX_BYTES);

    // Counters of the last renderShadows (tests and diagnostics).
    struct FrameCounts {
        int32_t decals = 0;         // decals queued
        int32_t projections = 0;    // projection patches drawn
        int32_t receivers = 0;      // models that received a projection
        int32_t skippedPatches = 0; // projection patches too large for the buffers
        int32_t batches = 0;        // decal batches drawn
        int32_t decalVertices = 0;
        int32_t decalIndices = 0;
    };

    Y3DProjectedShadowManager();
    ~Y3DProjectedShadowManager() override;
    Y3DProjectedShadowManager(const Y3DProjectedShadowManager&) = delete;
    Y3DProjectedShadowManager& operator=(const Y3DProjectedShadowManager&) = delete;

    // A new texture cache, the shadow camera and its render info; always true.
    bool initialize();
    // The render target (A8R8G8B8, else the display's format) and the decal buffers; false when
    // the decal buffers cannot be made.
    bool acquireDeviceResources();
    // Every projection picture is rendered again once the device is back.
    void releaseDeviceResources();
    // Drops the cache's references; shadows keep their own.
    void releaseTextureCache();

    // Decals and projections of draw modules: null without a render target, a caster, or with
    // decals switched off ("Detail.UseShadowDecals"); other kinds than DECAL and PROJECTION: null.
    Y3DProjectedShadow* addObjectShadow(RenderObjClass* caster, const ShadowTypeInfo* info, Drawable* drawable);
    Shadow* addFreeDecal(const ShadowTypeInfo* info) override;
    Shadow* addObjectDecal(RenderObjClass* caster, const ShadowTypeInfo* info) override;
    // In no list: the caller owns it and deletes it.
    Y3DProjectedShadow* createDetachedDecal(const ShadowTypeInfo* info);

    // ProjectedDecalInterface: the interface's radius decals, as free decals.
    ProjectedDecalInterface::Decal* addDecal(const ProjectedDecalInterface::Request& request) override;

    // Once per frame before the scene: re-renders projection pictures for a moved light and
    // re-aims the projectors of moved casters.
    void updateProjections();
    void updateProjectionTexture(Y3DProjectedShadow& shadow, const Vector3& light);

    // Once per scene: every decal and projection; the number of shadows drawn. Nothing while the
    // device is not ready.
    int32_t renderShadows(RenderInfoClass& info);
    // The frame's work once the device is known to be ready (what renderShadows runs).
    int32_t drawShadows(RenderInfoClass& info);

    // One detached decal at its position (the tree buffer's): queued into the current batch; call
    // beginDecals once before a run of them and flushDecals after it.
    void beginDecals();
    void queueDecal(Y3DProjectedShadow& decal);
    void flushDecals(Y3DProjectedShadow& decal);

    Y3DProjectedShadow* getFirstShadow() const { return m_shadows; }
    Y3DProjectedShadow* getFirstDecal() const { return m_decals; }
    int32_t getProjectionCount() const { return m_projectionCount; }
    TextureClass* peekRenderTarget() const { return m_renderTarget; }
    Y3DShadowTextureManager* getTextureCache() const { return m_cache.get(); }
    const FrameCounts& getFrameCounts() const { return m_counts; }
    // How many times a projection picture was rendered.
    int32_t getProjectionRenders() const { return m_projectionRenders; }
    DeviceVertexBufferClass* peekDecalVertices() const { return m_decalVertices; }
    DeviceIndexBufferClass* peekDecalIndices() const { return m_decalIndices; }

    // The texture name of a decal request: the description's name + ".tga" (at most 63
    // characters); names shorter than 2 characters give "shadow.tga" when `defaultForShort`.
    static std::string decalTextureName(const char* name, bool defaultForShort);
    // The projection bounds of the caster's world box from the light, relative to the caster.
    static void computeProjectionBounds(Y3DShadowTexture& texture, const Vector3& light, RenderObjClass& caster);

private:
    friend class Y3DProjectedShadow;
    struct Batch;

    Y3DShadowTexture* decalTexture(const std::string& name);
    Y3DShadowTexture* createProjectionTexture(const std::string& name);
    // A PROJECTION shadow's projector: intensity 0.4, the shadow's texture.
    static void giveProjector(Y3DProjectedShadow& shadow);
    void insert(Y3DProjectedShadow*& list, Y3DProjectedShadow* shadow);
    bool unlink(Y3DProjectedShadow* shadow);
    void aimProjector(Y3DProjectedShadow& shadow, const Vector3& light, const Vector3& position);

    // Drawing (Y3DProjectedShadowDraw.cpp).
    void walkDecalList(Y3DProjectedShadow* list, RenderInfoClass& info, bool projections);
    void drawProjection(Y3DProjectedShadow& shadow, RenderInfoClass& info);
    bool drawProjectionPatch(const Vector3& center, const Vector3& extent);
    void drawReceivers(Y3DProjectedShadow& shadow, RenderInfoClass& info, const Vector3& center, float radius,
                       const AxisBoxClass& box);
    void flushBatch(Y3DShadowTexture* texture, uint8_t kind);
    void setVisibleWindow();

    Y3DProjectedShadow* m_shadows = nullptr;
    Y3DProjectedShadow* m_decals = nullptr;
    TextureClass* m_renderTarget = nullptr;
    CameraClass* m_camera = nullptr;
    std::unique_ptr<LightEnvironmentClass> m_lights;
    std::unique_ptr<RenderInfoClass> m_renderInfo;
    std::unique_ptr<Y3DShadowTextureManager> m_cache;
    int32_t m_projectionCount = 0;
    int32_t m_projectionRenders = 0;
    DeviceVertexBufferClass* m_decalVertices = nullptr;
    DeviceIndexBufferClass* m_decalIndices = nullptr;

    // The frame's decal batch.
    int32_t m_vertexFill = 0;
    int32_t m_indexFill = 0;
    int32_t m_batchFirstVertex = 0;
    int32_t m_batchFirstIndex = 0;
    int32_t m_batchVertices = 0;
    int32_t m_batchTriangles = 0;
    int32_t m_windowX0 = 0;
    int32_t m_windowY0 = 0;
    int32_t m_windowX1 = 0;
    int32_t m_windowY1 = 0;
    FrameCounts m_counts;
};
