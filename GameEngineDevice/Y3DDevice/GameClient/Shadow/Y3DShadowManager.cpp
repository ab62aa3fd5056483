/*
 * Creates and owns the two shadow managers and forwards requests, device loss and frame passes to
 * them. One light position is kept here, worked out from the terrain lighting at construction and
 * again on each valid change of time of day; the volume drawing and the shadow-map pass both read
 * it. A frame with shadows needs the pass flag set first, then pass 0 for the projected shadows,
 * then pass 1 for the volumes, which also ends the request by clearing the flag.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"

#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DProjectedShadow.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DVolumetricShadow.h"

#include "GameEngine/Common/INI/EffectSettings.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "Renderer/YY3D2/Common/ShadowPass.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"

namespace {

Vector3 toVector(const Coord3D& c)
{
    return Vector3(c.x, c.y, c.z);
}

} // namespace

Y3DShadowManager::Y3DShadowManager()
    : m_volumetric(std::make_unique<Y3DVolumetricShadowManager>()),
      m_projected(std::make_unique<Y3DProjectedShadowManager>())
{
    if (TheWritableGlobalData != nullptr)
        m_lightPosition = lightPositionFor(toVector(TheWritableGlobalData->currentTerrainLighting[0].lightPos));
    TheShadowManager = this;
}

Y3DShadowManager::~Y3DShadowManager()
{
    // Both managers go while TheShadowManager still points here. Left to the implicit member
    // destruction, they would go after the singleton had been cleared.
    m_volumetric.reset();
    m_projected.reset();
    clearSingleton(TheShadowManager, this);
}

Vector3 Y3DShadowManager::lightPositionFor(const Vector3& direction)
{
    const float length = direction.Length();
    // The length test avoids dividing by zero. For example, direction (0, 0, -2) becomes (0, 0,
    // -1), and the light lands at (0, 0, 10000), overhead for a light that shines down.
    const Vector3 unit = length > 0.0f ? direction / length : direction;
    return unit * -LIGHT_DISTANCE;
}

bool Y3DShadowManager::init()
{
    if (RenderDevice::Get_Render_Backend() != nullptr)
        m_volumetric->acquireDeviceResources();
    // The projected manager is set up even without a render backend; its device resources wait
    // until there is one.
    if (m_projected->initialize() && RenderDevice::Get_Render_Backend() != nullptr)
        m_projected->acquireDeviceResources();
    return true;
}

bool Y3DShadowManager::reAcquireResources()
{
    // Each result is taken into a variable first, so a failure of the volumes does not
    // short-circuit the projected manager's attempt.
    const bool volumes = m_volumetric->acquireDeviceResources();
    const bool projected = m_projected->acquireDeviceResources();
    return volumes && projected;
}

void Y3DShadowManager::releaseResources()
{
    m_volumetric->releaseDeviceResources();
    m_projected->releaseDeviceResources();
}

void Y3DShadowManager::reset()
{
    m_volumetric->reset();
    m_projected->releaseTextureCache();
}

void Y3DShadowManager::setTimeOfDay(int32_t timeOfDay)
{
    // The range check also guards the array index below; an unusable value keeps the previous
    // light.
    if (TheWritableGlobalData == nullptr || timeOfDay < TIME_OF_DAY_MORNING || timeOfDay >= TIME_OF_DAY_COUNT)
        return;
    m_lightPosition = lightPositionFor(toVector(TheWritableGlobalData->terrainObjectsLighting[timeOfDay][0].lightPos));
}

Shadow* Y3DShadowManager::addShadow(RenderObjClass* object, const ShadowTypeInfo* info, Drawable* drawable)
{
    // Volumes (and requests without a description) go to the volumetric manager; decals and
    // projections to the projected one; other kinds get no shadow.
    if (info == nullptr || info->type == SHADOW_VOLUME)
        return m_volumetric->addShadow(object, info, drawable);
    if (info->type == SHADOW_DECAL || info->type == SHADOW_PROJECTION)
        return m_projected->addObjectShadow(object, info, drawable);
    return nullptr;
}

void Y3DShadowManager::removeShadow(Shadow* shadow)
{
    if (shadow != nullptr)
        shadow->release();
}

void Y3DShadowManager::prepareShadowMapPass()
{
    if (TheTerrainRenderObject == nullptr || TheWritableGlobalData == nullptr ||
        (TheWritableGlobalData->effectMask & EFFECT_SHADOW_MAP) == 0)
        return;
    ShadowLightDesc light = {};
    // This is the position 10,000 units out, so it points from the origin towards the light and is
    // not of unit length.
    light.direction[0] = m_lightPosition.X;
    light.direction[1] = m_lightPosition.Y;
    light.direction[2] = m_lightPosition.Z;
    // Bytes are taken as red, green, blue from bit 16 downwards and the top byte is ignored: 0xA0
    // is 160, giving about 0.627.
    light.colour[0] = static_cast<float>((m_shadowColor >> 16) & 0xFF) / 255.0f;
    light.colour[1] = static_cast<float>((m_shadowColor >> 8) & 0xFF) / 255.0f;
    light.colour[2] = static_cast<float>(m_shadowColor & 0xFF) / 255.0f;
    light.minHeight = TheTerrainRenderObject->getMinHeight();
    light.maxHeight = TheTerrainRenderObject->getMaxHeight();
    RenderDevice::Begin_Shadow_Map(&light);
}

uint32_t Y3DShadowManager::renderShadows(int32_t pass, CameraClass* camera, RenderInfoClass* info)
{
    uint32_t drew = 0;
    if (pass == 0) {
        // The flag stays set here because pass 1 still has to see it. The answer reports the
        // request, even when no render info came with it.
        if (m_shadowPassPending) {
            drew |= DREW_PROJECTED;
            if (info != nullptr)
                m_projected->renderShadows(*info);
        }
        return drew;
    }
    if (pass == 1 && m_shadowPassPending && !RenderDevice::Is_Shadow_Map_Active()) {
        drew |= DREW_VOLUMES;
        if (camera != nullptr)
            m_volumetric->renderShadows(*camera);
    }
    m_shadowPassPending = false;
    return drew;
}
