/*
 * Creates and tracks shadows that are drawn as a texture laid on the ground, either a loaded decal
 * picture or a picture of the caster rendered from the light. The add methods obtain a texture
 * from the name-keyed cache, work out size and offset factors, and link the shadow into the caster
 * shadow list or the decal list. updateProjections then walks the caster list, renders pictures
 * whose light has changed and re-aims projectors whose object has moved. Textures are reference
 * counted and shared: the cache holds one reference and each shadow another. A projection needs
 * initialize and acquireDeviceResources to have run first, since it is drawn into the shared
 * render target and copied out.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DProjectedShadow.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/LightEnvironment.h"
#include "Renderer/YY3D2/Common/renderdevice/Projector.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t DECAL_VERTEX_FORMAT = 0x142; // position, diffuse, one coordinate pair
constexpr uint32_t ADDRESS_CLAMP = 1;
// The GPU timing section of the projection pictures.
constexpr uint32_t PROJECTION_SECTION = 6;
constexpr const char* DEFAULT_DECAL_TEXTURE = "shadow.tga";
// Longest texture name in characters; cut and decalTextureName both hold names to it.
constexpr std::size_t MAX_NAME = 63;

// Missing global data counts as decals switched off.
bool decalsOn()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->useShadowDecals;
}

// A size of 0 would make an infinite inverse: it counts as 1 unit.
float atLeastOneUnit(float size)
{
    return size != 0.0f ? size : 1.0f;
}

bool isZero(const Vector3& v)
{
    return v.X == 0.0f && v.Y == 0.0f && v.Z == 0.0f;
}

// Reads at most 63 characters, so a longer name is shortened; null gives an empty name.
std::string cut(const char* name)
{
    return name != nullptr ? std::string(name, strnlen(name, MAX_NAME)) : std::string();
}

} // namespace

// ---- textures ----

Y3DShadowTexture::Y3DShadowTexture(const std::string& name, TextureClass* texture) : m_name(name), m_texture(texture)
{
    // Takes a reference of its own, so a creator still has to drop the one it holds.
    if (m_texture != nullptr)
        m_texture->Add_Ref();
}

Y3DShadowTexture::~Y3DShadowTexture()
{
    if (m_texture != nullptr)
        m_texture->Release_Ref();
}

// Makes lookups ignore case: "Tank.TGA" and "tank.tga" share one entry.
std::string Y3DShadowTextureManager::keyOf(const std::string& name)
{
    std::string key = name;
    // The cast to unsigned char matters because tolower is undefined for negative values, which a
    // plain char above 127 may have.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// The result is borrowed: a caller that keeps it must add a reference.
Y3DShadowTexture* Y3DShadowTextureManager::find(const std::string& name) const
{
    const auto found = m_textures.find(keyOf(name));
    return found != m_textures.end() ? found->second : nullptr;
}

bool Y3DShadowTextureManager::add(Y3DShadowTexture* texture)
{
    // A name already present leaves the existing entry in place and takes no reference on the new
    // texture.
    if (!m_textures.emplace(keyOf(texture->getName()), texture).second)
        return false;
    texture->Add_Ref();
    return true;
}

void Y3DShadowTextureManager::releaseAll()
{
    // This drops only the cache's references; a texture that a shadow still holds lives on, but a
    // later request for its name builds a new one.
    for (auto& [key, texture] : m_textures)
        texture->Release_Ref();
    m_textures.clear();
}

// ---- shadows ----

Y3DProjectedShadow::Y3DProjectedShadow(Y3DProjectedShadowManager* manager, Y3DShadowTexture* texture,
                                       RenderObjClass* caster)
    : m_manager(manager), m_texture(texture), m_caster(caster)
{}

Y3DProjectedShadow::~Y3DProjectedShadow()
{
    // The constructor adopted the caller's reference without adding one, so exactly that one is
    // given back here.
    if (m_texture != nullptr)
        m_texture->Release_Ref();
}

// Deletes the shadow only if its manager finds it in a list. A detached decal, or a shadow that
// outlived its manager, has a null manager and is left untouched.
void Y3DProjectedShadow::release()
{
    if (m_manager != nullptr && m_manager->unlink(this))
        delete this;
}

void Y3DProjectedShadow::setSize(float x, float y)
{
    sizeX = x;
    sizeY = y;
    // A size of 0 gives an inverse of 0 here, whereas the add methods replace it: setSize(20, 0)
    // stores 0.05 and 0.
    inverseSizeX = x != 0.0f ? 1.0f / x : 0.0f;
    inverseSizeY = y != 0.0f ? 1.0f / y : 0.0f;
}

// ---- the manager ----

Y3DProjectedShadowManager::Y3DProjectedShadowManager()
{
    TheProjectedShadowManager = this;
    TheProjectedDecalInterface = this;
}

Y3DProjectedShadowManager::~Y3DProjectedShadowManager()
{
    releaseDeviceResources();
    // The render info was built on the camera, so it goes before the camera is released.
    m_renderInfo.reset();
    if (m_camera != nullptr)
        m_camera->Release_Ref();
    m_cache.reset();
    // Shadows still held by their owners stay alive outside any list until those owners give them
    // back (release then leaves them alone; detached decals are deleted by their owners).
    for (Y3DProjectedShadow* list : {m_shadows, m_decals})
        for (Y3DProjectedShadow* shadow = list; shadow != nullptr; shadow = shadow->m_next)
            shadow->m_manager = nullptr;
    clearSingleton(TheProjectedShadowManager, this);
    clearSingleton(TheProjectedDecalInterface, this);
}

bool Y3DProjectedShadowManager::initialize()
{
    m_cache = std::make_unique<Y3DShadowTextureManager>();
    // Dropped first because it refers to the camera and lights that are replaced below.
    m_renderInfo.reset();
    if (m_camera != nullptr)
        m_camera->Release_Ref();
    m_camera = new CameraClass();
    m_lights = std::make_unique<LightEnvironmentClass>();
    m_renderInfo = std::make_unique<RenderInfoClass>(*m_camera);
    // A plain pointer: m_lights keeps ownership and has to outlive its use through the render
    // info.
    m_renderInfo->LightEnvironment = m_lights.get();
    return true;
}

bool Y3DProjectedShadowManager::acquireDeviceResources()
{
    // The result of this method depends on the two decal buffers alone. If neither attempt yields
    // a target it stays null, and addObjectShadow then refuses new shadows.
    if (m_renderTarget == nullptr) {
        m_renderTarget = RenderDevice::Create_Render_Target_Texture(TARGET_SIZE, TARGET_SIZE, YY3D_FORMAT_A8R8G8B8);
        if (m_renderTarget == nullptr)
            m_renderTarget = RenderDevice::Create_Render_Target_Texture(TARGET_SIZE, TARGET_SIZE, 0);
    }
    if (m_decalIndices == nullptr)
        m_decalIndices = new DeviceIndexBufferClass(static_cast<uint16_t>(DECAL_INDICES), USAGE_DYNAMIC);
    if (m_decalIndices->Get_Core_Buffer() == nullptr)
        return false;
    if (m_decalVertices == nullptr)
        m_decalVertices = new DeviceVertexBufferClass(DECAL_VERTEX_FORMAT, static_cast<uint16_t>(DECAL_VERTICES),
                                                      USAGE_DYNAMIC, DECAL_VERTEX_BYTES);
    return m_decalVertices->Get_Core_Buffer() != nullptr;
}

void Y3DProjectedShadowManager::releaseDeviceResources()
{
    // A zero light marks the picture as out of date: updateProjections sees that it differs from
    // the current light and renders it again.
    if (m_cache != nullptr)
        m_cache->forEach([](Y3DShadowTexture& texture) { texture.lastLight = Vector3(0.0f, 0.0f, 0.0f); });
    // Textures only shadows still hold are rendered again too.
    for (Y3DProjectedShadow* shadow = m_shadows; shadow != nullptr; shadow = shadow->m_next)
        if (shadow->m_texture != nullptr)
            shadow->m_texture->lastLight = Vector3(0.0f, 0.0f, 0.0f);
    for (auto** held : {&m_renderTarget})
        if (*held != nullptr) {
            (*held)->Release_Ref();
            *held = nullptr;
        }
    if (m_decalVertices != nullptr)
        m_decalVertices->Release_Ref();
    if (m_decalIndices != nullptr)
        m_decalIndices->Release_Ref();
    m_decalVertices = nullptr;
    m_decalIndices = nullptr;
}

void Y3DProjectedShadowManager::releaseTextureCache()
{
    if (m_cache != nullptr)
        m_cache->releaseAll();
}

// With defaultForShort, an empty or one-character name becomes the default texture; otherwise
// "scorch" becomes "scorch.tga". The limit covers the suffix too, so a base of up to 59 characters
// keeps it whole.
std::string Y3DProjectedShadowManager::decalTextureName(const char* name, bool defaultForShort)
{
    const std::string base = cut(name);
    if (defaultForShort && base.size() < 2)
        return DEFAULT_DECAL_TEXTURE;
    return (base + ".tga").substr(0, MAX_NAME);
}

// Returns a reference that belongs to the caller, on both paths: a hit adds one, and a new texture
// hands over its first one while the cache adds its own.
Y3DShadowTexture* Y3DProjectedShadowManager::decalTexture(const std::string& name)
{
    if (m_cache == nullptr)
        m_cache = std::make_unique<Y3DShadowTextureManager>();
    if (Y3DShadowTexture* found = m_cache->find(name)) {
        found->Add_Ref();
        return found;
    }
    // If nothing can be loaded, an entry without a picture is cached, so the same name is not
    // looked up again until the cache is emptied.
    TextureClass* loaded = TheAssetManager != nullptr ? TheAssetManager->Get_Texture(name.c_str()) : nullptr;
    if (loaded != nullptr) {
        // Clamping keeps the picture from repeating where coordinates leave 0..1.
        loaded->Get_Filter().UAddressMode = ADDRESS_CLAMP;
        loaded->Get_Filter().VAddressMode = ADDRESS_CLAMP;
        loaded->Get_Filter().MinFilter = 0;
    }
    auto* texture = new Y3DShadowTexture(name, loaded);
    // The Y3DShadowTexture holds its own reference by now, so the loader's is dropped.
    if (loaded != nullptr)
        loaded->Release_Ref();
    m_cache->add(texture);
    return texture;
}

// Requires a render target, which addObjectShadow checks. Unlike decalTexture, the result is
// borrowed from the cache.
Y3DShadowTexture* Y3DProjectedShadowManager::createProjectionTexture(const std::string& name)
{
    SurfaceClass::SurfaceDescription level = {};
    // The copy takes its size and format from the target, so updateProjectionTexture can copy the
    // whole surface without scaling.
    m_renderTarget->Get_Level_Description(level, 0);
    auto* picture =
        new TextureClass(level.Width, level.Height, level.Format, 1, TextureBaseClass::POOL_MANAGED, false, false);
    auto* texture = new Y3DShadowTexture(name, picture);
    picture->Release_Ref();
    if (m_cache == nullptr)
        m_cache = std::make_unique<Y3DShadowTextureManager>();
    m_cache->add(texture);
    texture->Release_Ref(); // the cache's reference is the one that stays
    return m_cache->find(name);
}

// Needs the type and texture already set, so the add methods call it after filling those in. Other
// types keep a null projector, and the update code touches it only for SHADOW_PROJECTION.
void Y3DProjectedShadowManager::giveProjector(Y3DProjectedShadow& shadow)
{
    if (shadow.type != SHADOW_PROJECTION)
        return;
    shadow.m_projector = std::make_unique<TexProjectClass>();
    shadow.m_projector->Set_Intensity(PROJECTION_INTENSITY, true);
    shadow.m_projector->Set_Texture(shadow.m_texture->peekTexture());
}

// Keeps shadows with the same texture next to each other: adding another A to A1 A2 B1 gives A3 A1
// A2 B1.
void Y3DProjectedShadowManager::insert(Y3DProjectedShadow*& list, Y3DProjectedShadow* shadow)
{
    Y3DProjectedShadow** link = &list;
    while (*link != nullptr && (*link)->m_texture != shadow->m_texture)
        link = &(*link)->m_next;
    // With no shadow of this texture in the list, the new one goes to the front, not the end.
    if (*link == nullptr)
        link = &list;
    shadow->m_next = *link;
    *link = shadow;
    // Counted by type here and in unlink, so the type must be set before insertion and stay the
    // same while linked; otherwise the count that lets updateProjections return early drifts.
    if (shadow->type == SHADOW_PROJECTION)
        ++m_projectionCount;
}

bool Y3DProjectedShadowManager::unlink(Y3DProjectedShadow* shadow)
{
    // Both lists are searched because the shadow does not record which one it is in.
    for (Y3DProjectedShadow** list : {&m_decals, &m_shadows})
        for (Y3DProjectedShadow** link = list; *link != nullptr; link = &(*link)->m_next)
            if (*link == shadow) {
                *link = shadow->m_next;
                if (shadow->type == SHADOW_PROJECTION)
                    --m_projectionCount;
                return true;
            }
    return false;
}

// Null info asks for a projection. The result is null when decals are off, when there is no caster
// or render target, or when the type is neither decal nor projection.
Y3DProjectedShadow* Y3DProjectedShadowManager::addObjectShadow(RenderObjClass* caster, const ShadowTypeInfo* info,
                                                               Drawable* drawable)
{
    (void)drawable;
    if (m_renderTarget == nullptr || caster == nullptr || !decalsOn())
        return nullptr;
    Y3DShadowTexture* texture = nullptr;
    uint8_t kind = 0;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    if (info != nullptr && info->type == SHADOW_DECAL) {
        texture = decalTexture(decalTextureName(info->textureName, true));
        kind = SHADOW_DECAL;
        sizeX = info->sizeX;
        sizeY = info->sizeY;
        offsetX = info->offsetX;
        offsetY = info->offsetY;
    } else if (info == nullptr || info->type == SHADOW_PROJECTION) {
        // Without a texture name the caster's name is the key, so casters of the same name share
        // one rendered picture.
        const std::string name =
            info != nullptr && info->textureName[0] != '\0' ? cut(info->textureName) : cut(caster->Get_Name());
        texture = m_cache != nullptr ? m_cache->find(name) : nullptr;
        if (texture == nullptr)
            texture = createProjectionTexture(name);
        if (texture == nullptr)
            return nullptr;
        // Both find and createProjectionTexture return a borrowed texture, but the shadow releases
        // one when destroyed, so it needs a reference here.
        texture->Add_Ref();
        kind = SHADOW_PROJECTION;
    } else {
        return nullptr;
    }
    auto* shadow = new Y3DProjectedShadow(this, texture, caster);
    shadow->type = kind;
    AxisBoxClass box;
    caster->Get_Local_Box(box);
    // A size of 0 falls back to the full width of the caster's local box, twice its half extent:
    // an extent of 15 gives 30 units and an inverse of 1/30.
    shadow->inverseSizeX = 1.0f / atLeastOneUnit(sizeX != 0.0f ? sizeX : 2.0f * box.Extent.X);
    // The sign flips the V direction, and sizeY turns negative with it: a size of 40 gives an
    // inverse of -0.025 and a sizeY of -40.
    shadow->inverseSizeY = -1.0f / atLeastOneUnit(sizeY != 0.0f ? sizeY : 2.0f * box.Extent.Y);
    shadow->sizeX = 1.0f / shadow->inverseSizeX;
    shadow->sizeY = 1.0f / shadow->inverseSizeY;
    // Offsets become fractions of the picture. At size 40 an offset of 10 gives U -0.25, but V
    // +0.25 because the Y inverse is already negative.
    shadow->m_offsetU = offsetX != 0.0f ? -offsetX * shadow->inverseSizeX : 0.0f;
    shadow->m_offsetV = offsetY != 0.0f ? -offsetY * shadow->inverseSizeY : 0.0f;
    giveProjector(*shadow);
    insert(m_shadows, shadow);
    return shadow;
}

// A decal without a caster. Both sizes are kept as given, with no V flip, 0 counts as 1 unit, and
// the offsets in the info are not used.
Shadow* Y3DProjectedShadowManager::addFreeDecal(const ShadowTypeInfo* info)
{
    if (info == nullptr)
        return nullptr;
    auto* shadow = new Y3DProjectedShadow(this, decalTexture(decalTextureName(info->textureName, false)), nullptr);
    shadow->type = info->type;
    shadow->sizeX = atLeastOneUnit(info->sizeX);
    shadow->sizeY = atLeastOneUnit(info->sizeY);
    shadow->inverseSizeX = 1.0f / shadow->sizeX;
    shadow->inverseSizeY = 1.0f / shadow->sizeY;
    giveProjector(*shadow);
    // Goes into the decal list, which updateProjections does not walk.
    insert(m_decals, shadow);
    return shadow;
}

// Like addFreeDecal, but a size of 0 is taken from the caster's local box.
Shadow* Y3DProjectedShadowManager::addObjectDecal(RenderObjClass* caster, const ShadowTypeInfo* info)
{
    if (caster == nullptr || info == nullptr)
        return nullptr;
    auto* shadow = new Y3DProjectedShadow(this, decalTexture(decalTextureName(info->textureName, false)), caster);
    shadow->type = info->type;
    AxisBoxClass box;
    caster->Get_Local_Box(box);
    shadow->sizeX = atLeastOneUnit(info->sizeX != 0.0f ? info->sizeX : 2.0f * box.Extent.X);
    shadow->sizeY = atLeastOneUnit(info->sizeY != 0.0f ? info->sizeY : 2.0f * box.Extent.Y);
    shadow->inverseSizeX = 1.0f / shadow->sizeX;
    shadow->inverseSizeY = 1.0f / shadow->sizeY;
    // Here the offset keeps its sign, unlike in addObjectShadow: 10 units at size 40 give +0.25.
    shadow->m_offsetU = info->offsetX != 0.0f ? info->offsetX * shadow->inverseSizeX : 0.0f;
    shadow->m_offsetV = info->offsetY != 0.0f ? info->offsetY * shadow->inverseSizeY : 0.0f;
    giveProjector(*shadow);
    insert(m_decals, shadow);
    return shadow;
}

// The null manager keeps this decal out of both lists, so release does not delete it; its owner
// does.
Y3DProjectedShadow* Y3DProjectedShadowManager::createDetachedDecal(const ShadowTypeInfo* info)
{
    if (info == nullptr)
        return nullptr;
    auto* shadow = new Y3DProjectedShadow(nullptr, decalTexture(decalTextureName(info->textureName, true)), nullptr);
    shadow->type = SHADOW_DECAL;
    // A 20-unit decal when no size is given.
    shadow->inverseSizeX = info->sizeX != 0.0f ? 1.0f / info->sizeX : 0.05f;
    // Y is flipped as in addObjectShadow; the default of -0.05 gives a sizeY of -20.
    shadow->inverseSizeY = info->sizeY != 0.0f ? -1.0f / info->sizeY : -0.05f;
    shadow->sizeX = 1.0f / shadow->inverseSizeX;
    shadow->sizeY = 1.0f / shadow->inverseSizeY;
    shadow->m_offsetU = info->offsetX != 0.0f ? -info->offsetX * shadow->inverseSizeX : 0.0f;
    shadow->m_offsetV = info->offsetY != 0.0f ? -info->offsetY * shadow->inverseSizeY : 0.0f;
    return shadow;
}

ProjectedDecalInterface::Decal* Y3DProjectedShadowManager::addDecal(const ProjectedDecalInterface::Request& request)
{
    ShadowTypeInfo info;
    std::strncpy(info.textureName, request.texture.str(), sizeof(info.textureName) - 1);
    info.type = static_cast<uint8_t>(request.shadowType);
    info.sizeX = request.sizeX;
    info.sizeY = request.sizeY;
    // The cast goes through the full shadow type because addFreeDecal returns the Shadow base,
    // while the caller wants the Decal base of the same object.
    return static_cast<Y3DProjectedShadow*>(addFreeDecal(&info));
}

// ---- projections ----

void Y3DProjectedShadowManager::aimProjector(Y3DProjectedShadow& shadow, const Vector3& light, const Vector3& position)
{
    Vector3 direction = light - position;
    // With the light exactly at the object the direction stays zero, which avoids dividing by a
    // zero length.
    if (direction.Length2() != 0.0f)
        direction.Normalize();
    shadow.m_projector->Compute_Perspective_Fit(*shadow.m_caster, position + direction * PROJECTOR_DISTANCE, -1.0f,
                                                -1.0f);
}

void Y3DProjectedShadowManager::updateProjections()
{
    // The projection count spares walking a list that holds decals alone.
    if (m_shadows == nullptr || !decalsOn() || m_projectionCount == 0 || TheShadowManager == nullptr)
        return;
    const Vector3 light = TheShadowManager->getLightPosWorld(0);
    RenderDevice::Begin_Section(PROJECTION_SECTION);
    for (Y3DProjectedShadow* shadow = m_shadows; shadow != nullptr; shadow = shadow->m_next) {
        if (shadow->type == SHADOW_DECAL)
            continue;
        // The light is remembered per texture, not per shadow: once the first shadow has rendered
        // the shared picture, others with the same texture in this pass find it up to date.
        const Vector3& last = shadow->m_texture->lastLight;
        if (last.X != light.X || last.Y != light.Y || last.Z != light.Z)
            updateProjectionTexture(*shadow, light);
        const Vector3 position = shadow->m_caster->Get_Position();
        const Vector3& before = shadow->m_lastObjectPosition;
        // While the object stands still its projector is left as it was.
        if (position.X != before.X || position.Y != before.Y || position.Z != before.Z) {
            if (shadow->type == SHADOW_PROJECTION)
                aimProjector(*shadow, light, position);
            shadow->m_lastObjectPosition = position;
        }
    }
    RenderDevice::End_Section(PROJECTION_SECTION);
}

void Y3DProjectedShadowManager::updateProjectionTexture(Y3DProjectedShadow& shadow, const Vector3& light)
{
    Y3DShadowTexture& texture = *shadow.m_texture;
    if (shadow.type == SHADOW_PROJECTION) {
        const Vector3 position = shadow.m_caster->Get_Position();
        // Returning before lastLight is stored leaves the picture out of date, so the next update
        // tries again.
        if (isZero(position) || m_renderTarget == nullptr || m_renderInfo == nullptr)
            return;
        TexProjectClass& projector = *shadow.m_projector;
        // The view has to be fitted before rendering, since the picture is drawn through it.
        aimProjector(shadow, light, position);
        projector.Set_Render_Target(m_renderTarget);
        m_lights->Reset(position, Vector3(0.0f, 0.0f, 0.0f));
        projector.Render_Projection(*shadow.m_caster, *m_renderInfo);
        ++m_projectionRenders;
        // The projector draws the shadow's own copy, not the shared target.
        projector.Set_Render_Target(nullptr);
        projector.Set_Texture(texture.peekTexture());
        if (TextureClass* picture = texture.peekTexture()) {
            // Both start as null so that whichever surface was obtained can be released, even if
            // the second request or the copy fails.
            CoreSurface* from = nullptr;
            CoreSurface* to = nullptr;
            if (RenderDevice::Get_Surface_Level(m_renderTarget->Peek_Device_Texture(), 0, &from) == YY3D_OK &&
                RenderDevice::Get_Surface_Level(picture->Peek_Device_Texture(), 0, &to) == YY3D_OK && from != nullptr &&
                to != nullptr)
                RenderDevice::Copy_Rects(from, nullptr, 0, to, nullptr);
            if (from != nullptr)
                RenderDevice::Release_Surface(from);
            if (to != nullptr)
                RenderDevice::Release_Surface(to);
        }
        computeProjectionBounds(texture, light, *shadow.m_caster);
    }
    // Stored last, once the picture and its bounds match this light; it is what stops the render
    // from repeating every frame.
    texture.lastLight = light;
}

// Bounds the caster's top and its shadow: the four top corners of the bounding box plus the points
// where light rays through them reach the floor.
void Y3DProjectedShadowManager::computeProjectionBounds(Y3DShadowTexture& texture, const Vector3& light,
                                                        RenderObjClass& caster)
{
    const AxisBoxClass& box = caster.Get_Bounding_Box();
    const Vector3 p = caster.Get_Position();
    // The floor lies 2 units below the object's position.
    const float floor = p.Z - 2.0f;
    const float top = box.Center.Z + box.Extent.Z;
    // Starts inside out, so the first point given to grow sets both limits.
    Vector3 lo(1e30f, 1e30f, 1e30f);
    Vector3 hi(-1e30f, -1e30f, -1e30f);
    auto grow = [&](const Vector3& v) {
        lo = Vector3(std::min(lo.X, v.X), std::min(lo.Y, v.Y), std::min(lo.Z, v.Z));
        hi = Vector3(std::max(hi.X, v.X), std::max(hi.Y, v.Y), std::max(hi.Z, v.Z));
    };
    for (int32_t corner = 0; corner < 4; ++corner) {
        // Bit 0 picks the X side and bit 1 the Y side: corner 0 is (-, -), 1 is (+, -), 2 is (-,
        // +) and 3 is (+, +).
        const Vector3 k(box.Center.X + ((corner & 1) != 0 ? box.Extent.X : -box.Extent.X),
                        box.Center.Y + ((corner & 2) != 0 ? box.Extent.Y : -box.Extent.Y), top);
        Vector3 d = k - light;
        if (d.Length2() != 0.0f)
            d.Normalize();
        grow(k);
        // Follows the ray until its height has changed by top - floor. With top 20, floor -2 and d
        // = (0.6, 0, -0.8) the step is 22 / 0.8 = 27.5, which moves X by 16.5 and Z by -22. A
        // level ray would never arrive, so the corner itself is used.
        grow(d.Z != 0.0f ? k + d * std::fabs((top - floor) / d.Z) : k);
    }
    const Vector3 centre = (lo + hi) * 0.5f;
    texture.boxExtent = (hi - lo) * 0.5f;
    // Stored relative to the object's position, so the bounds do not depend on where the rendered
    // caster stood.
    texture.boxCenter = centre - p;
    texture.sphereCenter = centre - p;
    // Half the box diagonal, so the sphere encloses the box: extents 3, 4 and 12 give a radius of
    // 13.
    texture.sphereRadius = texture.boxExtent.Length();
}
