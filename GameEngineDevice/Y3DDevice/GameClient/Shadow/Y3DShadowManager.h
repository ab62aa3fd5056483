#pragma once
// Y3DShadowManager (TheShadowManager): the device layer's front for the two shadow techniques:
// projected shadows and shadow decals, and stencil shadow volumes. It keeps the shadow colour
// (0x7FA0A0A0 until a map's "GlobalLighting" sets another, which then lasts into later maps), the
// stencil mask the scene's own passes used, the one shadow-casting light position and the pass
// flag, and routes shadow requests by kind: DECAL and PROJECTION to the projected manager, VOLUME
// (or a request without a description) to the volumetric one (Y3DVolumetricShadow.h), made with
// this manager, which also makes the projected one (Y3DProjectedShadow.h).
//
// Main thread only.

#include "BaseLib/Vector3.h"

#include <cstdint>
#include <memory>

class RenderObjClass;
class Drawable;
class CameraClass;
class Y3DVolumetricShadowManager;
class Y3DProjectedShadowManager;
class RenderInfoClass;

// One shadow request of a draw module (a shadow description).
struct ShadowTypeInfo {
    uint8_t type = 0; // one shadow bit (ShadowTypeBits)
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    char textureName[64] = {};
};

// A shadow handed out by a manager; release gives it back. Drawn only while enabled and not
// obscured; both are the owner's. The rest describes a decal: its vertex colour, free position and
// heading, and its size with the inverse (texture units per world unit).
class Shadow {
public:
    virtual ~Shadow() = default;
    virtual void release() = 0;
    uint8_t enabled = 1;
    uint8_t obscuredByShroud = 0;
    uint8_t type = 0; // one shadow bit
    int32_t opacity = 255;
    uint32_t color = 0xFFFFFFFFu;
    uint32_t diffuse = 0xFFFFFFFFu;
    Vector3 position;
    float inverseSizeX = 0.0f;
    float inverseSizeY = 0.0f;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    float angle = 0.0f; // radians about the vertical, of a free decal
};

// The device-independent face of the projected shadows (TheProjectedShadowManager): decals at a
// free position and decals under an object. Null when the request cannot be met.
class ProjectedShadowManager {
public:
    virtual ~ProjectedShadowManager() = default;
    virtual Shadow* addFreeDecal(const ShadowTypeInfo* info) = 0;
    virtual Shadow* addObjectDecal(RenderObjClass* caster, const ShadowTypeInfo* info) = 0;
};

class Y3DShadowManager {
public:
    static constexpr uint32_t DEFAULT_SHADOW_COLOR = 0x7FA0A0A0u;
    // The light sits this far from the origin, against the light's direction.
    static constexpr float LIGHT_DISTANCE = 10000.0f;
    // What renderShadows asked to draw.
    static constexpr uint32_t DREW_PROJECTED = 1;
    static constexpr uint32_t DREW_VOLUMES = 2;

    // Light from the first current terrain light; records itself in TheShadowManager.
    Y3DShadowManager();
    ~Y3DShadowManager();
    Y3DShadowManager(const Y3DShadowManager&) = delete;
    Y3DShadowManager& operator=(const Y3DShadowManager&) = delete;

    // The volumes' device resources, the projected manager's set-up and device resources.
    bool init();
    // Both managers' resources again; true when both succeeded.
    bool reAcquireResources();
    void releaseResources();
    // Between maps: the volumes' slots and geometry, and the projected shadows' texture cache.
    void reset();

    // Light position from object light 1 of time of day t (1 morning .. 4 night).
    void setTimeOfDay(int32_t timeOfDay);
    const Vector3& getLightPosWorld(int32_t index) const { return m_lightPosition; }
    // -normalize(direction) x 10,000; a zero direction gives (0, 0, 0).
    static Vector3 lightPositionFor(const Vector3& direction);

    Shadow* addShadow(RenderObjClass* object, const ShadowTypeInfo* info, Drawable* drawable);
    void removeShadow(Shadow* shadow);

    // Hands the render core the shadow-map pass description (light, shadow colour, the terrain's
    // height range) when the shadow-map effect is on and a terrain render object exists.
    void prepareShadowMapPass();
    // Pass 0: projected shadows and decals (drawn with `info`); pass 1: shadow volumes (seen
    // through `camera`) unless the shadow-map pass is active. Every pass but 0 clears the pass flag.
    // Answers what it asked to draw.
    uint32_t renderShadows(int32_t pass, CameraClass* camera = nullptr, RenderInfoClass* info = nullptr);

    void setShadowPassPending(bool on) { m_shadowPassPending = on; }
    bool isShadowPassPending() const { return m_shadowPassPending; }
    uint32_t getShadowColor() const { return m_shadowColor; }
    void setShadowColor(uint32_t colour) { m_shadowColor = colour; }
    uint32_t getStencilMask() const { return m_stencilMask; }
    void setStencilMask(uint32_t mask) { m_stencilMask = mask; }
    Y3DVolumetricShadowManager* getVolumetricShadowManager() const { return m_volumetric.get(); }
    Y3DProjectedShadowManager* getProjectedShadowManager() const { return m_projected.get(); }

private:
    bool m_shadowPassPending = false;
    uint32_t m_shadowColor = DEFAULT_SHADOW_COLOR;
    uint32_t m_stencilMask = 0;
    Vector3 m_lightPosition;
    std::unique_ptr<Y3DVolumetricShadowManager> m_volumetric;
    std::unique_ptr<Y3DProjectedShadowManager> m_projected;
};
