/*
 * Draws the game's 3D scene in passes, with a small 2D scene that carries one status circle.
 * Visibility_Check tests each object against the camera, reads its facts and sorts it into lists;
 * Render_Objects then draws the terrain and the unsorted objects, and flushPasses draws the sorted
 * lists, shadows, translucent objects and particles. The lists, the light sets made by
 * preparePassLights and the stencil mask left by renderOccludedObjects are shared between these
 * steps, so their order matters. Silhouettes of units behind buildings come from player codes
 * written to the stencil buffer and then filled with colour over the view.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DParticleSystemManager.h"

#include <algorithm>
#include <bit>

#include "BaseLib/Frustum.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/SceneRules.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDynamicLight.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DMaterialPasses.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DStatusCircle.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/CollisionQueries.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

using namespace Y3DDeviceStates;

namespace {

// Device render states and values (fixed-function numbering of the render device).
// Only the pushed material passes draw, not the object's own.
constexpr uint32_t OVERRIDE_PASSES_ONLY = 4;
// 127 of 255, so the blend in fillStencilRegion leaves about half of the building visible through
// a silhouette.
constexpr uint32_t SILHOUETTE_ALPHA = 0x7F;
// The untextured additive glow: depth compare less-or-equal, no depth write, ONE/ONE.
constexpr uint32_t GLOW_SHADER_PRESET = 0x84433;
// Screen-space position and colour, 16 bytes a vertex.

int32_t Capacity(int32_t wanted)
{
    // A negative count becomes 0 before the constructor casts it to size_t, where it would turn
    // into a huge size.
    return std::max(0, wanted);
}

// Draws the meshes that are still queued. Queued meshes take the device state of the moment they
// are flushed, so this has to run before a state they depend on changes. Does nothing when the
// hook is not set.
void Flush_Meshes()
{
    if (auto flush = RenderDevice::Get_Device_Layer_Hooks().flushMeshRenderer)
        flush();
}

void Flush_Sorted()
{
    if (auto flush = RenderDevice::Get_Device_Layer_Hooks().flushSortingRenderer)
        flush();
}

// Compares squared lengths to save a square root. Spheres that only touch do not overlap: radii 3
// and 4 at a distance of 7 give 49 > 49, which is false.
bool Spheres_Overlap(const SphereClass& a, const SphereClass& b)
{
    const float reach = a.Radius + b.Radius;
    return reach * reach > (a.Center - b.Center).Length2();
}

// Clears the preset's depth compare and depth write bits before putting in the wanted compare, as
// or-ing it in alone would mix two compare values. The caller owns the returned reference.
MaterialPassClass* Make_Glow_Pass(VertexMaterialClass* material, uint32_t depthCompare)
{
    auto* pass = new MaterialPassClass();
    pass->Set_Material(material);
    const uint32_t bits =
        (GLOW_SHADER_PRESET & ~(ShaderClass::DEPTH_COMPARE_MASK | ShaderClass::DEPTH_WRITE)) | depthCompare;
    pass->Set_Shader(ShaderClass(bits));
    return pass;
}

// Numbers the visibility checks of every scene, so facts one scene read are never taken by another.
uint32_t Next_Facts_Check()
{
    // Numbers start at 1, and 0 is skipped when the counter wraps: after 0xFFFFFFFF the increment
    // gives 0, so 1 is returned. No check ever carries the number 0.
    static uint32_t last = 0;
    if (++last == 0)
        ++last;
    return last;
}

// The kind-of bits the scene sorts objects by, looked up by name once.
struct SceneKinds {
    KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    KindOfType score = KindOfMaskType::bitOf("SCORE");
    KindOfType scoreCreate = KindOfMaskType::bitOf("SCORE_CREATE");
    KindOfType scoreDestroy = KindOfMaskType::bitOf("SCORE_DESTROY");
    KindOfType countsForVictory = KindOfMaskType::bitOf("MP_COUNT_FOR_VICTORY");
    KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");
    KindOfType castsReflections = KindOfMaskType::bitOf("CAN_CAST_REFLECTIONS");
};

// A directional light reaches every object alike, so its share can be worked out once per pass.
// One point or spot light among the global lights makes preparePassLights give up that sharing.
bool Depends_On_Position(const LightClass& light)
{
    return light.Get_Type() == LightClass::POINT || light.Get_Type() == LightClass::SPOT;
}

} // namespace

// Allocates the lists and buckets up front, so that sorting a frame only moves counts. All
// infantry lights are created here and are never null, unlike the global lights, which stay empty
// until setGlobalLight fills them; the destructor relies on that difference.
RTS3DScene::RTS3DScene(int32_t listCapacity)
{
    const GlobalData* data = TheWritableGlobalData;
    translucentObjects.setCapacity(data ? data->maxTranslucentObjects : 512);
    occluders.setCapacity(listCapacity);
    occludees.setCapacity(listCapacity);
    others.setCapacity(listCapacity);
    buckets.resize(BUCKET_COUNT);
    for (Bucket& bucket : buckets)
        bucket.items.resize(BUCKET_CAPACITY);
    // Must not be smaller than the occludee list: renderOccludedObjects stores objects without a
    // valid player index here with no bound check.
    uncodedObjects.resize(static_cast<size_t>(Capacity(listCapacity)));
    codedBuckets.reserve(SceneRules::MAX_CODED_BUCKETS);
    fogLight = new LightClass(LightClass::DIRECTIONAL);
    for (LightClass*& light : infantryLights)
        light = new LightClass(LightClass::DIRECTIONAL);
    shroudPass = new Y3DShroudMaterialPassClass();
    maskPass = new Y3DMaskMaterialPassClass();
    maskPass->setAllowUninstall(true);
    auto* glowMaterial = new VertexMaterialClass();
    glowMaterial->Set_Lighting(true);
    glowMaterial->Set_Ambient(Vector3(0.0f, 0.0f, 0.0f));
    glowMaterial->Set_Diffuse(Vector3(0.02f, 0.01f, 0.0f));
    glowMaterial->Set_Emissive(Vector3(0.5f, 0.2f, 0.0f));
    // Pass A is drawn on top of the object's own passes, so it accepts just the depth they have
    // written. Pass B draws without them, has no depth of its own to match and must accept nearer
    // surfaces too.
    glowPassA = Make_Glow_Pass(glowMaterial, ShaderClass::PASS_EQUAL);
    glowPassB = Make_Glow_Pass(glowMaterial, ShaderClass::PASS_LEQUAL);
    glowMaterial->Release_Ref();
}

RTS3DScene::~RTS3DScene()
{
    for (LightClass*& light : globalLights)
        if (light != nullptr)
            light->Release_Ref();
    for (LightClass*& light : infantryLights)
        light->Release_Ref();
    fogLight->Release_Ref();
    shroudPass->Release_Ref();
    maskPass->Release_Ref();
    glowPassA->Release_Ref();
    glowPassB->Release_Ref();
    // Takes the head until the list is empty, so no iterator is held across a removal. The list
    // holds the reference to each light, since acquireDynamicLight gave up its own.
    while (RenderObjClass* light = dynamicLights.Peek_Head())
        dynamicLights.Remove(light);
}

void RTS3DScene::draw()
{
    if (pendingCamera == nullptr)
        return;
    YY3D::Render(*this, *pendingCamera, false, false);
}

bool RTS3DScene::renderWithCamera(CameraClass* camera)
{
    // The camera is set just for the length of this draw and cleared afterwards, so a later draw()
    // cannot use a camera that is gone. The result tells whether a camera was given, not whether
    // anything became visible.
    pendingCamera = camera;
    const bool drew = camera != nullptr;
    draw();
    pendingCamera = nullptr;
    return drew;
}

// Starts from default facts and fills each group only if its source exists: the drawable, its
// template, its object, the controlling player. Without a drawable hasDrawable stays false, which
// renderDescribedObject takes to mean a ghost object when render info is present.
void RTS3DScene::describeObject(RenderObjClass&, DrawableRenderInfo& info, SceneObjectFacts& facts)
{
    facts = SceneObjectFacts();
    const Drawable* drawable = info.drawable;
    if (drawable == nullptr)
        return;
    facts.hasDrawable = true;
    facts.hidden = drawable->isHidden();
    facts.stealthInvisible = drawable->isHiddenByStealth();
    facts.shroudObscured = drawable->isShroudHidden();
    facts.effectiveOpacity = drawable->effectiveStealthOpacity();
    facts.stealthLook = drawable->stealthLook();
    facts.receivesDynamicLights = drawable->receivesDynamicLights();
    facts.glowOpacity = drawable->detectedGlow();
    // The selection flash and the colour tint, each while it plays, summed.
    for (const std::optional<RGBColor>& colour : {drawable->selectionFlashColor(), drawable->colorTint()}) {
        if (!colour)
            continue;
        // Set even for a black colour, so the object takes the tinted light path as long as a
        // flash or tint plays. The sum is not clamped here: a flash of (0.8, 0, 0) and a tint of
        // (0.4, 0.2, 0) give (1.2, 0.2, 0).
        facts.hasTint = true;
        facts.tint += Vector3(colour->red, colour->green, colour->blue);
    }
    if (drawable->getTemplate() != nullptr) {
        // Built on the first drawable with a template, not at program start, so the kind names are
        // looked up only when objects are already being described.
        static const SceneKinds kinds;
        facts.structure = drawable->hasKindOf(kinds.structure);
        facts.scoreKind = drawable->hasKindOf(kinds.score) || drawable->hasKindOf(kinds.scoreCreate) ||
                          drawable->hasKindOf(kinds.scoreDestroy) || drawable->hasKindOf(kinds.countsForVictory);
        facts.infantry = drawable->hasKindOf(kinds.infantry);
        facts.castsReflections = drawable->hasKindOf(kinds.castsReflections);
        facts.occlusionStart = drawable->getTemplate()->getOcclusionDelay();
    }
    if (const Object* object = drawable->getObject()) {
        facts.hasObject = true;
        if (const Player* player = object->getControllingPlayer()) {
            facts.playerIndex = player->getPlayerIndex();
            facts.playerColor = static_cast<uint32_t>(player->getPlayerColor());
        }
    }
}

// Each change to the render list must raise this counter. Visibility_Check keeps a flat array of
// plain object pointers and rebuilds it only when the counter differs, so a removal that went
// uncounted would leave a dead pointer in it.
void RTS3DScene::Add_Render_Object(RenderObjClass* object)
{
    ++renderListChanges;
    SimpleSceneClass::Add_Render_Object(object);
}

void RTS3DScene::Remove_Render_Object(RenderObjClass* object)
{
    ++renderListChanges;
    SimpleSceneClass::Remove_Render_Object(object);
}

void RTS3DScene::Remove_All_Render_Objects()
{
    ++renderListChanges;
    SimpleSceneClass::Remove_All_Render_Objects();
}

// Uses plainDraw as an index into the light sets of the current pass, so preparePassLights must
// have run for this pass. Code 0 always finds null there and takes the full path, as do plain
// objects when extra lights might reach them.
inline void RTS3DScene::drawListed(RenderInfoClass& info, const ListedObject& listed)
{
    if (LightEnvironmentClass* plainLights = passLights.plain[listed.plainDraw]) {
        // What renderDescribedObject does for such an object, without deciding it again (the check
        // recorded the frame it was seen clear).
        info.LightEnvironment = plainLights;
        listed.object->Render(info);
        info.LightEnvironment = nullptr;
        return;
    }
    renderDescribedObject(info, listed.object, listed.info, frameFacts(*listed.object, *listed.info), inCheckedScene());
}

// Packs what the short path in drawListed needs into a small code, or 0 when the object needs its
// own passes or lights. The unsigned compare turns a negative shroud state into a large number, so
// it does not count as clear. Any new condition in renderDescribedObject that changes how a clear
// object is drawn has to be excluded here too.
inline uint32_t RTS3DScene::plainDrawOf(const SceneObjectFacts& facts)
{
    // As renderDescribedObject decides for a shown drawable: an object's cached state 0 counts as
    // clear; a drawable without an object is drawn shrouded from fogged on.
    const bool seenClear = facts.hasObject && static_cast<uint32_t>(facts.cachedShroud) <= SceneRules::SHROUD_CLEAR;
    const bool clear = facts.hasObject ? seenClear : facts.cachedShroud < SceneRules::SHROUD_FOGGED;
    if (!clear || facts.glowOpacity != 0.0f || facts.hasTint)
        return 0;
    return PLAIN | (facts.infantry ? PLAIN_INFANTRY : 0) |
           (facts.receivesDynamicLights ? 0 : PLAIN_WITHOUT_DYNAMIC_LIGHTS) | (seenClear ? PLAIN_SEEN_CLEAR : 0);
}

// Decides what is shown and which later step draws it. Must finish before drawing, because the
// lists, the render flags and the facts of this check are read by Render_Objects,
// renderOccludedObjects and flushPasses.
void RTS3DScene::Visibility_Check(CameraClass* camera)
{
    // Cleared first and set again only at the very end, so after a null camera or a reflection
    // check Render_Objects walks the whole render list and does not trust loopObjects.
    loopObjectsValid = false;
    if (camera == nullptr)
        return;
    loopObjects.count = 0;
    translucentObjects.count = 0;
    occluders.count = 0;
    occludees.count = 0;
    others.count = 0;
    const GlobalData* data = TheWritableGlobalData;
    const bool sortHidden = data == nullptr || data->useBehindBuildingMarker;
    const uint32_t logicFrame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    const uint32_t threshold = SceneRules::occlusionThreshold(logicFrame, data ? data->defaultOcclusionDelay : 90);
    camera->Update_Frustum();
    const FrustumClass& frustum = camera->Get_Frustum();
    factsCheck = Next_Facts_Check();
    static const SceneObjectFacts NO_FACTS;

    if (!renderObjectsValid || renderObjectsAt != renderListChanges) {
        renderObjects.clear();
        for (RefMultiListIterator<RenderObjClass> it(renderList); !it.Is_Done(); it.Next())
            renderObjects.push_back(it.Peek_Obj());
        // The real count is taken before the padding goes in. With 10 objects the loop below reads
        // up to index 9 + PREFETCH_AHEAD, which is exactly the last padded entry.
        renderObjectCount = renderObjects.size();
        // The extra entries repeat the last object: its lines are asked for again, never a null's.
        if (renderObjectCount > 0)
            renderObjects.resize(renderObjectCount + PREFETCH_AHEAD, renderObjects.back());
        // An object goes into the loop list at most once per check, so room for one entry per
        // render object is enough even if nothing is sorted elsewhere.
        loopObjects.setCapacity(static_cast<int32_t>(renderObjectCount));
        renderObjectsValid = true;
        renderObjectsAt = renderListChanges;
    }

    if (reflectionPass) {
        reflectionVisibilityCheck(frustum);
        visibilityChecked = true;
        return;
    }
    const size_t objectCount = renderObjectCount;
    for (size_t index = 0; index < objectCount; ++index) {
        // The first lines of the object: its flags, bounding sphere and user data.
        prefetchLines(renderObjects[index + PREFETCH_AHEAD], 3);
        RenderObjClass* object = renderObjects[index];
        // Kept as a lambda so that the sphere test runs only for objects that are neither forced
        // shown nor hidden.
        auto inside = [&] {
            const SphereClass& sphere = object->Get_Bounding_Sphere();
            return testSphereAgainstFrustum(frustum, sphere.Center, sphere.Radius) != FRUSTUM_OUTSIDE;
        };
        DrawableRenderInfo* info = renderInfoOf(*object);
        // Forced objects skip the hidden and frustum tests and get no facts here. Code 0 and
        // player -1 send them through the full decision when they are drawn.
        if (object->Is_Forced_Shown()) {
            object->Set_Shown(true);
            loopObjects.append(object, info, 0, false, -1);
            continue;
        }
        if (object->Is_Hidden() || !inside()) {
            object->Set_Shown(false);
            continue;
        }
        // Read afresh: this check's number is new (an object listed twice reads the same facts again).
        if (info != nullptr)
            readFacts(*object, *info);
        const SceneObjectFacts& facts = info != nullptr ? info->facts : NO_FACTS;
        if (!facts.hasDrawable) {
            object->Set_Shown(true);
            loopObjects.append(object, info, 0, false, -1);
            continue;
        }
        if (facts.hidden || facts.stealthInvisible || facts.shroudObscured) {
            // Flags from an earlier check must go, or the object would still count as a member of
            // a list.
            info->renderFlags = DrawableRenderInfo::RENDER_FLAG_NONE;
            object->Set_Shown(false);
            continue;
        }
        const uint32_t plainDraw = plainDrawOf(facts);
        if ((plainDraw & PLAIN_SEEN_CLEAR) != 0)
            info->lastSeenClear = logicFrame;
        uint32_t flags = DrawableRenderInfo::RENDER_FLAG_NONE;
        // The flag follows the append, not the opacity. When the translucent list is full, the
        // object stays unflagged, is sorted below like an opaque one and is still drawn.
        if (facts.effectiveOpacity != 1.0f &&
            translucentObjects.append(object, info, plainDraw, false, facts.playerIndex))
            flags = DrawableRenderInfo::RENDER_FLAG_TRANSLUCENT;
        const bool translucent = flags != DrawableRenderInfo::RENDER_FLAG_NONE;
        // Each object is in one list besides the translucent one; a translucent occluder only there.
        ObjectList* list = nullptr;
        if (sortHidden) {
            // The tests run in order, so a structure that finds the occluders full is tried as an
            // occludee and then as another object. What fits nowhere falls through to the loop
            // list, so a full list costs an object its silhouette role, not its drawing.
            if (facts.structure && !occluders.full()) {
                flags |= DrawableRenderInfo::RENDER_FLAG_OCCLUDER;
                if (!translucent)
                    list = &occluders;
            } else if (facts.scoreKind && facts.occlusionStart <= threshold && !occludees.full()) {
                // A translucent unit is put here as well as in the translucent list. This entry
                // only marks the stencil in renderOccludedObjects; the visible draw comes later
                // from flushPasses.
                flags |= DrawableRenderInfo::RENDER_FLAG_OCCLUDEE;
                list = &occludees;
            } else if (!translucent && !others.full()) {
                flags |= DrawableRenderInfo::RENDER_FLAG_OTHER;
                list = &others;
            }
        }
        if ((flags & DrawableRenderInfo::RENDER_FLAG_IN_LISTS) == 0)
            list = &loopObjects;
        // Still null for an object that the translucent list alone will draw, such as a
        // translucent building.
        if (list != nullptr)
            list->append(object, info, plainDraw, translucent, facts.playerIndex);
        info->renderFlags = flags;
        object->Set_Shown(true);
    }
    loopObjectsValid = true;
    loopObjectsAt = renderListChanges;
    visibilityChecked = true;
}

// Sets only the shown state and fills no list. An object with a drawable must be of a kind that
// casts reflections; one without a drawable needs just the frustum test. In the condition
// frameFacts is called before info->facts is read, so the facts belong to this check.
void RTS3DScene::reflectionVisibilityCheck(const FrustumClass& frustum)
{
    // Its object loop walks the render list.
    for (size_t index = 0; index < renderObjectCount; ++index) {
        RenderObjClass* object = renderObjects[index];
        DrawableRenderInfo* info = renderInfoOf(*object);
        if (object->Is_Forced_Shown()) {
            object->Set_Shown(true);
        } else if (info != nullptr && frameFacts(*object, *info).hasDrawable && !info->facts.castsReflections) {
            object->Set_Shown(false);
        } else {
            const SphereClass& sphere = object->Get_Bounding_Sphere();
            object->Set_Shown(testSphereAgainstFrustum(frustum, sphere.Center, sphere.Radius) != FRUSTUM_OUTSIDE);
        }
    }
}

// Runs the passes the two modes ask for: one lit pass, a mask pass into destination alpha, or a
// wireframe over a mask or depth pass. Each branch restores the fill mode, colour writes and
// texturing it changed.
void RTS3DScene::Render(RenderInfoClass& info)
{
    RenderDevice::Set_Fog_Enable(fogEnabled);
    RenderDevice::Set_Fog_Color(SceneRules::packColor(fogColor));
    // Render states are 32-bit integers, so a float is handed over as its bit pattern: 1.0f goes
    // in as 0x3F800000, not as 1.
    RenderDevice::Set_Render_State(STATE_FOG_START, std::bit_cast<uint32_t>(fogStart));
    RenderDevice::Set_Render_State(STATE_FOG_END, std::bit_cast<uint32_t>(fogEnd));
    // The fog states were set directly on the device, so the shader state remembered by
    // ShaderClass may no longer match and has to be sent again.
    ShaderClass::Invalidate();
    // Client data only: the logic never reads it.
    if (TheWritableGlobalData != nullptr && !RenderDevice::Has_Stencil_Buffer())
        TheWritableGlobalData->useBehindBuildingMarker = false;

    // Draws the scene into destination alpha alone. The mask pass stays installed from object to
    // object and is taken down once at the end, after flushPasses, because queued meshes still
    // need it until then. Colour writes come back without alpha, so the following draws leave the
    // mask untouched.
    auto maskOnlyPass = [&] {
        RenderDevice::Set_Render_State(COLOR_WRITE, COLOR_WRITE_ALPHA);
        RenderDevice::Set_Render_State(STATE_DEPTH_BIAS, std::bit_cast<uint32_t>(-0.0f));
        maskPass->setAllowUninstall(false);
        Render_Objects(info);
        flushPasses(info);
        maskPass->setAllowUninstall(true);
        maskPass->UnInstall_Materials();
        RenderDevice::Set_Render_State(COLOR_WRITE, COLOR_WRITE_RGB);
    };
    const bool texturing = YY3D::Is_Texturing_Enabled();
    if (extraPassMode == EXTRA_PASS_DISABLE) {
        if (passMode == PASS_NORMAL) {
            // Comes before the objects, since it fills the infantry lights and the fogged light
            // set they are drawn with.
            updateLightEnvironments(info);
            Render_Objects(info);
            flushPasses(info);
            return;
        }
        maskOnlyPass();
    } else if (extraPassMode == EXTRA_PASS_CLEAR_LINE) {
        RenderDevice::Clear(true, false, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0);
        // Also governs the wireframe draw below, because renderDescribedObject picks the material
        // pass by passMode.
        passMode = PASS_MASK_ONLY;
        maskOnlyPass();
        YY3D::Enable_Texturing(false);
        RenderDevice::Set_Render_State(FILL_MODE, FILL_WIREFRAME);
        Render_Objects(info);
        flushPasses(info);
        RenderDevice::Set_Render_State(FILL_MODE, FILL_SOLID);
        YY3D::Enable_Texturing(texturing);
    } else {
        // Lays down depth with colour writes off, so that in the line mode the wireframe is hidden
        // behind nearer surfaces.
        RenderDevice::Set_Render_State(COLOR_WRITE, 0);
        RenderDevice::Set_Render_State(STATE_DEPTH_BIAS, std::bit_cast<uint32_t>(-0.0f));
        Render_Objects(info);
        flushPasses(info);
        RenderDevice::Set_Render_State(COLOR_WRITE, COLOR_WRITE_RGB);
        if (extraPassMode == EXTRA_PASS_LINE) {
            YY3D::Enable_Texturing(false);
            RenderDevice::Set_Render_State(FILL_MODE, FILL_WIREFRAME);
            // Shifts the lines in depth so that they win against the surfaces they lie on, which
            // the first draw has already put into the depth buffer.
            RenderDevice::Set_Render_State(STATE_DEPTH_BIAS, WIREFRAME_DEPTH_BIAS);
            Render_Objects(info);
        }
        flushPasses(info);
        RenderDevice::Set_Render_State(FILL_MODE, FILL_SOLID);
        RenderDevice::Set_Render_State(STATE_DEPTH_BIAS, std::bit_cast<uint32_t>(-0.0f));
        YY3D::Enable_Texturing(texturing);
    }
    ShaderClass::Invalidate();
}

void RTS3DScene::Render_Objects(RenderInfoClass& info)
{
    if (!visibilityChecked)
        Visibility_Check(&info.Camera);
    // A check serves one draw. A second Render_Objects in the same frame, as for the wireframe,
    // therefore checks again.
    visibilityChecked = false;

    RenderObjClass* terrain = nullptr;
    // Finds the terrain and gives the registered objects their frame update. A reflection skips
    // the updates, or everything would advance twice in a frame that also draws a reflection. If
    // there are several height maps, the last one is used.
    for (RefMultiListIterator<RenderObjClass> it(updateList); !it.Is_Done(); it.Next()) {
        RenderObjClass* object = it.Peek_Obj();
        if (object->Get_Class_Id() == RenderObjClass::CLASS_ID_HEIGHT_MAP)
            terrain = object;
        if (!reflectionPass)
            object->On_Frame_Update();
    }
    // The ground is drawn first and on its own, with the shroud or the mask as an extra pass; the
    // object loop below skips it for that reason.
    if (terrain != nullptr) {
        info.LightEnvironment = nullptr;
        MaterialPassClass* pass = passMode == PASS_NORMAL ? static_cast<MaterialPassClass*>(shroudPass)
                                                          : static_cast<MaterialPassClass*>(maskPass);
        info.Push_Material_Pass(pass);
        {
            const StatisticsPassScope counted(STATISTICS_TERRAIN);
            terrain->Render(info);
        }
        info.Pop_Material_Pass();
        // Particles draw in this frame once the ground is down.
        if (!reflectionPass)
            if (auto* particles = dynamic_cast<Y3DParticleSystemManager*>(TheParticleSystemManager))
                particles->queueParticleRender();
    }
    if (drawTerrainOnly)
        return;
    // Has to come before the loop: drawListed and objectLights read the light sets made here.
    preparePassLights(info.Camera);
    auto drawInLoop = [&](const ListedObject& listed) {
        if (listed.object == terrain || !listed.object->Is_Fully_Shown())
            return;
        if (listed.info != nullptr)
            drawListed(info, listed);
        else
            drawObject(info, listed.object, false);
    };
    // Only the visibility check shows objects, so the objects it left for this loop (none of them
    // listed) are all the loop can draw, unless the frame updates changed the render list since.
    if (inCheckedScene()) {
        for (int32_t i = 0; i < loopObjects.count; ++i) {
            prefetchLines(loopObjects.items[static_cast<size_t>(i) + PREFETCH_AHEAD].object, 1);
            drawInLoop(loopObjects.items[static_cast<size_t>(i)]);
        }
    } else {
        // Slow path over the live list. Objects flagged as listed are skipped, because the sorted
        // lists draw them.
        for (RefMultiListIterator<RenderObjClass> it(renderList); !it.Is_Done(); it.Next()) {
            DrawableRenderInfo* user = renderInfoOf(*it.Peek_Obj());
            if (user != nullptr && (user->renderFlags & DrawableRenderInfo::RENDER_FLAG_IN_LISTS) != 0)
                continue;
            drawInLoop({it.Peek_Obj(), user});
        }
    }
}

// Collects the lights once per pass: index 0 holds the normal global lights, index 1 the brighter
// infantry ones. Must run again whenever lights, camera, pass mode or the render list have
// changed, since all of them enter the result.
void RTS3DScene::preparePassLights(const CameraClass& camera)
{
    passFrame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    passLights.shared = true;
    for (int kind = 0; kind < 2; ++kind) {
        LightClass* const* lights = kind == 1 ? infantryLights : globalLights;
        LightEnvironmentClass& base = passLights.base[kind];
        base.Reset(Vector3(0.0f, 0.0f, 0.0f), ambientLight);
        for (uint32_t i = 0; i < globalLightsInUse; ++i) {
            if (lights[i] == nullptr)
                continue;
            if (Depends_On_Position(*lights[i]))
                passLights.shared = false;
            base.Add_Light(*lights[i]);
        }
        // Two versions are kept. The base has not been through the camera update, so
        // gatherObjectLights can copy it and add lights; the ready one is finished and can be
        // handed to any number of objects.
        passLights.ready[kind] = base;
        passLights.ready[kind].Pre_Render_Update(camera.Get_Transform());
    }
    passLights.sceneLights.clear();
    for (RefMultiListIterator<RenderObjClass> it(lightList); !it.Is_Done(); it.Next()) {
        if (it.Peek_Obj()->Get_Class_Id() != RenderObjClass::CLASS_ID_LIGHT)
            continue;
        auto* light = static_cast<LightClass*>(it.Peek_Obj());
        // A dynamic light that is also in the scene's light list is left out here, or it would
        // light an object twice.
        if (!dynamicLights.Contains(light))
            passLights.sceneLights.push_back(light);
    }
    passLights.dynamicLights.clear();
    for (RefMultiListIterator<RenderObjClass> it(dynamicLights); !it.Is_Done(); it.Next()) {
        auto* light = static_cast<Y3DDynamicLight*>(it.Peek_Obj());
        // Disabled lights stay in the list so that acquireDynamicLight can hand them out again.
        if (light->isEnabled())
            passLights.dynamicLights.push_back(light);
    }
    // objectLights' choice for an untinted object, made once for the pass.
    const bool noOtherLights =
        passLights.shared && passLights.sceneLights.empty() && passMode != PASS_MASK_ONLY && inCheckedScene();
    // Fills one entry per code. With a dynamic light enabled, infantry that ignores dynamic lights
    // still gets ready[1], while infantry that receives them gets null and has its lights gathered
    // one by one.
    for (uint32_t code = 0; code < PLAIN_CODES; ++code) {
        const bool dynamic = (code & PLAIN_WITHOUT_DYNAMIC_LIGHTS) == 0;
        const bool plain = (code & PLAIN) != 0 && noOtherLights && (!dynamic || passLights.dynamicLights.empty());
        passLights.plain[code] = plain ? &passLights.ready[(code & PLAIN_INFANTRY) != 0 ? 1 : 0] : nullptr;
    }
}

// Adds lights to objectEnvironment, which the caller must have reset to the object's centre. Null
// facts mean an object without a drawable: normal global lights, no tint, dynamic lights allowed.
void RTS3DScene::addObjectLights(const SceneObjectFacts* facts, const SphereClass& sphere)
{
    LightClass* const* lights = facts != nullptr && facts->infantry ? infantryLights : globalLights;
    for (uint32_t i = 0; i < globalLightsInUse; ++i) {
        LightClass* light = lights[i];
        if (light == nullptr)
            continue;
        if (facts != nullptr && facts->hasTint) {
            const Vector3 diffuse = light->Get_Diffuse();
            // The tint goes into the shared light itself and is taken out right after Add_Light.
            // With diffuse (0.4, 0.4, 0.4) and tint (0.3, 0, 0) this object sees (0.7, 0.4, 0.4);
            // without the restore each later object would be tinted as well.
            light->Set_Diffuse(diffuse + facts->tint);
            objectEnvironment.Add_Light(*light);
            light->Set_Diffuse(diffuse);
        } else {
            objectEnvironment.Add_Light(*light);
        }
    }
    if (facts != nullptr && facts->hasTint)
        for (int c = 0; c < 3; ++c)
            objectEnvironment.ambient[c] += c == 0 ? facts->tint.X : c == 1 ? facts->tint.Y : facts->tint.Z;
    // Only point lights are tested against the object's sphere; scene lights of other types are
    // added to every object.
    for (LightClass* light : passLights.sceneLights)
        if (light->Get_Type() != LightClass::POINT || Spheres_Overlap(light->Get_Bounding_Sphere(), sphere))
            objectEnvironment.Add_Light(*light);
    if (facts == nullptr || facts->receivesDynamicLights)
        for (Y3DDynamicLight* light : passLights.dynamicLights)
            if (Spheres_Overlap(light->Get_Bounding_Sphere(), sphere))
                objectEnvironment.Add_Light(*light);
}

// Returns either the shared ready set or objectEnvironment. The latter is one member reused for
// each object, so the object has to be rendered before lights are gathered for the next one.
LightEnvironmentClass* RTS3DScene::gatherObjectLights(const SceneObjectFacts* facts, RenderObjClass& object,
                                                      const CameraClass& camera)
{
    const bool tinted = facts != nullptr && facts->hasTint;
    const bool dynamic = facts == nullptr || facts->receivesDynamicLights;
    const SphereClass& sphere = object.Get_Bounding_Sphere();
    if (!passLights.shared || tinted) {
        // Tinted lights, or a global light that depends on where the object is: gathered from the start.
        objectEnvironment.Reset(sphere.Center, ambientLight);
        addObjectLights(facts, sphere);
        objectEnvironment.Pre_Render_Update(camera.Get_Transform());
        return &objectEnvironment;
    }
    // The global lights are the same for every object; only the lights it overlaps are added.
    const int kind = facts != nullptr && facts->infantry ? 1 : 0;
    bool started = false;
    auto add = [&](const LightClass& light) {
        // The base set is copied only when the first extra light turns up, so an object no light
        // overlaps costs no copy. The centre must be replaced then, because the base was reset at
        // the origin.
        if (!started) {
            objectEnvironment = passLights.base[kind];
            objectEnvironment.objectCenter[0] = sphere.Center.X;
            objectEnvironment.objectCenter[1] = sphere.Center.Y;
            objectEnvironment.objectCenter[2] = sphere.Center.Z;
            started = true;
        }
        objectEnvironment.Add_Light(light);
    };
    for (LightClass* light : passLights.sceneLights)
        if (light->Get_Type() != LightClass::POINT || Spheres_Overlap(light->Get_Bounding_Sphere(), sphere))
            add(*light);
    if (dynamic)
        for (Y3DDynamicLight* light : passLights.dynamicLights)
            if (Spheres_Overlap(light->Get_Bounding_Sphere(), sphere))
                add(*light);
    if (!started)
        return &passLights.ready[kind];
    // Needed again after adding lights: the copied base has not been through the camera update.
    objectEnvironment.Pre_Render_Update(camera.Get_Transform());
    return &objectEnvironment;
}

// May be called outside Render, so it prepares the lights itself and describes the object anew,
// not trusting facts from the last visibility check.
void RTS3DScene::renderOneObject(RenderInfoClass& info, RenderObjClass* object, int32_t)
{
    preparePassLights(info.Camera);
    drawObject(info, object, true);
}

// With fresh set, the facts are read now into a local copy and the stored ones stay as they are;
// otherwise the facts of the current check are used. Passing false for inCheckedScene makes
// renderDescribedObject test that an object's model is still in the scene.
void RTS3DScene::drawObject(RenderInfoClass& info, RenderObjClass* object, bool fresh)
{
    DrawableRenderInfo* user = renderInfoOf(*object);
    if (user == nullptr) {
        renderDescribedObject(info, object, nullptr, SceneObjectFacts(), false);
    } else if (fresh) {
        SceneObjectFacts facts;
        describeObject(*object, *user, facts);
        renderDescribedObject(info, object, user, facts, false);
    } else {
        renderDescribedObject(info, object, user, frameFacts(*object, *user), false);
    }
}

// Draws one object with the lights and extra passes its facts call for. Every early return comes
// before the first push; a return added further down would leave a pass or an override flag on the
// stack for the objects after it.
void RTS3DScene::renderDescribedObject(RenderInfoClass& info, RenderObjClass* object, DrawableRenderInfo* user,
                                       const SceneObjectFacts& facts, bool inCheckedScene)
{
    // Terrain tracks carry no drawable's render info.
    if (user == nullptr && object->Get_Class_Id() == RenderObjClass::CLASS_ID_TERRAIN_TRACKS) {
        object->Render(info);
        return;
    }
    if (user != nullptr && !facts.hasDrawable) {
        // A ghost object: drawn fogged.
        info.LightEnvironment = &foggedEnvironment;
        object->Render(info);
        info.LightEnvironment = nullptr;
        return;
    }
    int32_t shroud = SceneRules::SHROUD_CLEAR;
    int pushedPasses = 0;
    bool pushedOverride = false;
    if (user != nullptr) {
        if (facts.hidden || facts.stealthInvisible)
            return;
        if (facts.hasObject) {
            // An object's state 0 is taken as clear, in step with plainDrawOf, so both drawing
            // paths agree on it.
            const int32_t cached = facts.cachedShroud != 0 ? facts.cachedShroud : SceneRules::SHROUD_CLEAR;
            shroud = SceneRules::shroudStateForDraw(cached, passFrame, user->lastSeenClear, facts.longShroudGrace);
            if (!inCheckedScene && !object->Is_In_Scene())
                return;
        } else {
            shroud = facts.cachedShroud >= SceneRules::SHROUD_FOGGED ? SceneRules::SHROUD_SHROUDED
                                                                     : SceneRules::SHROUD_CLEAR;
        }
        if (facts.glowOpacity != 0.0f) {
            info.OpacityOverride = facts.glowOpacity;
            // For this look the override flag suppresses the object's own passes and the glow
            // alone is drawn; for other looks the glow is added over the normal model.
            if (facts.stealthLook == STEALTHLOOK_VISIBLE_DETECTED) {
                info.Push_Override_Flags(OVERRIDE_PASSES_ONLY);
                pushedOverride = true;
                info.Push_Material_Pass(glowPassB);
            } else {
                info.Push_Material_Pass(glowPassA);
            }
            ++pushedPasses;
        }
    }
    info.LightEnvironment = objectLights(user != nullptr ? &facts : nullptr, *object, info.Camera);

    if (user == nullptr) {
        object->Render(info);
    } else if (passMode == PASS_MASK_ONLY) {
        info.Push_Material_Pass(maskPass);
        info.Push_Override_Flags(OVERRIDE_PASSES_ONLY);
        object->Render(info);
        info.Pop_Override_Flags();
        info.Pop_Material_Pass();
    } else if (shroud >= SceneRules::SHROUD_PARTIAL) {
        // The shroud is an additional pass over the object's own materials, so partly visible
        // objects are drawn and then darkened.
        info.Push_Material_Pass(shroudPass);
        object->Render(info);
        info.Pop_Material_Pass();
    } else {
        object->Render(info);
    }
    info.LightEnvironment = nullptr;
    // The mask or shroud pass pushed later has already been popped above, so the top of the stack
    // is the glow pass again.
    while (pushedPasses-- > 0)
        info.Pop_Material_Pass();
    if (pushedOverride)
        info.Pop_Override_Flags();
}

// The prefetch reads up to PREFETCH_AHEAD entries past the count, so the storage must be that much
// longer. Those entries may be left from an earlier check and are only prefetched, never drawn.
void RTS3DScene::drawList(RenderInfoClass& info, const ObjectList& list)
{
    const size_t count = static_cast<size_t>(list.count);
    for (size_t i = 0; i < count; ++i) {
        prefetchLines(list.items[i + PREFETCH_AHEAD].object, 1);
        drawListed(info, list.items[i]);
    }
}

// The order carries the picture: opaque meshes and silhouettes, projected shadows, trees,
// statically sorted meshes, shadow volumes, translucent objects, particles and last the sorted
// triangles. Translucent things need finished opaque depth and colour beneath them.
void RTS3DScene::flushPasses(RenderInfoClass& info)
{
    const bool normalPass = passMode == PASS_NORMAL && extraPassMode == EXTRA_PASS_DISABLE && !reflectionPass;
    const StatisticsPassScope counted(STATISTICS_MODELS);
    Flush_Meshes();
    // Sets the stencil mask that the shadow volumes below receive. With no stencil buffer, Render
    // has turned useBehindBuildingMarker off in the global data, so Visibility_Check left the
    // lists drawn here empty.
    if (RenderDevice::Has_Stencil_Buffer())
        renderOccludedObjects(info);
    // Projected shadows and decals after the opaque objects, so that the models a projection falls on
    // are drawn before it and do not cover it.
    if (TheShadowManager != nullptr && normalPass) {
        TheShadowManager->setShadowPassPending(true);
        RenderDevice::Set_Statistics_Pass(STATISTICS_PROJECTED_SHADOWS);
        TheShadowManager->renderShadows(0, &info.Camera, &info);
        RenderDevice::Set_Statistics_Pass(STATISTICS_MODELS);
    }
    if (normalPass)
        BaseHeightMapRenderObjClass::drawTreeBuffer(info);
    if (StaticSortListClass* list = YY3D::Get_Static_Sort_List())
        list->Render_And_Clear(info);
    if (passMode == PASS_NORMAL && extraPassMode == EXTRA_PASS_DISABLE) {
        // Shadow volumes darken the opaque scene before the translucent objects are drawn.
        if (TheShadowManager != nullptr && !reflectionPass) {
            TheShadowManager->setStencilMask(stencilShadowMask);
            TheShadowManager->setShadowPassPending(true);
            RenderDevice::Set_Statistics_Pass(STATISTICS_SHADOW_VOLUMES);
            TheShadowManager->renderShadows(1, &info.Camera);
            RenderDevice::Set_Statistics_Pass(STATISTICS_MODELS);
        }
        preparePassLights(info.Camera);
        for (int32_t i = 0; i < translucentObjects.count; ++i) {
            const ListedObject& listed = translucentObjects.items[static_cast<size_t>(i)];
            // listed.info is never null in this list, as Visibility_Check appends only objects
            // that have a drawable. The opacity is set anew for each object, so one object's value
            // does not carry over to the next.
            info.OpacityOverride = frameFacts(*listed.object, *listed.info).effectiveOpacity;
            drawListed(info, listed);
        }
        Flush_Meshes();
        if (StaticSortListClass* list = YY3D::Get_Static_Sort_List())
            list->Render_And_Clear(info);
        // Back to full opacity, or whatever is drawn next with this info would take the last
        // object's value.
        info.OpacityOverride = 1.0f;
        // Emptied once drawn, so another flush without a new visibility check does not draw these
        // objects twice.
        translucentObjects.count = 0;
        // Particles, snow and smudges after the translucent objects.
        if (!reflectionPass)
            if (auto* particles = dynamic_cast<Y3DParticleSystemManager*>(TheParticleSystemManager)) {
                RenderDevice::Set_Statistics_Pass(STATISTICS_PARTICLES);
                particles->doParticles(info);
            }
        RenderDevice::Set_Render_State(AMBIENT, SceneRules::packColor(ambientLight));
    }
    Flush_Sorted();
}

// Darkens or brightens the player's colour through the HSV value alone, so hue and saturation stay
// recognisable. With the default scale of 0.5 a value of 0.8 becomes 0.4.
uint32_t RTS3DScene::silhouetteColor(uint32_t playerColor) const
{
    Vector3 hsv = SceneRules::rgbToHsv(SceneRules::unpackColor(playerColor));
    hsv.Z *= TheWritableGlobalData != nullptr ? TheWritableGlobalData->occludedColorLuminanceScale : 0.5f;
    return (SILHOUETTE_ALPHA << 24) | SceneRules::packColor(SceneRules::hsvToRgb(hsv));
}

// Works in three steps. Units write their player's code to the stencil where they are visible;
// buildings then set bit 0x80 where they cover what is there; finally each pixel holding both a
// code and that bit is filled with the player's colour. Buildings must therefore come after the
// units.
void RTS3DScene::renderOccludedObjects(RenderInfoClass& info)
{
    codedBuckets.clear();
    uncodedOccludees = 0;
    // Must be 0 when no silhouettes are drawn, because flushPasses hands it to the shadow manager
    // either way.
    stencilShadowMask = 0;
    preparePassLights(info.Camera);
    if (occludees.count > 0 && occluders.count > 0) {
        // Per player, in player order; a player index outside 0..15 has no bucket.
        for (Bucket& bucket : buckets)
            bucket.count = 0;
        uncodedCount = 0;
        for (int32_t i = 0; i < occludees.count; ++i) {
            const ListedObject& listed = occludees.items[static_cast<size_t>(i)];
            if (listed.playerIndex < 0 || listed.playerIndex >= static_cast<int32_t>(BUCKET_COUNT)) {
                uncodedObjects[uncodedCount++] = listed;
                continue;
            }
            Bucket& bucket = buckets[static_cast<size_t>(listed.playerIndex)];
            // The first object in a bucket gives the colour for all of them, which holds because
            // they share one player.
            if (bucket.count == 0)
                bucket.colour = silhouetteColor(frameFacts(*listed.object, *listed.info).playerColor);
            if (bucket.count < BUCKET_CAPACITY)
                bucket.items[bucket.count++] = listed;
        }
        RenderDevice::Set_Render_State(STENCIL_ENABLE, 1);
        RenderDevice::Set_Render_State(DEPTH_ENABLE, 1);
        RenderDevice::Set_Render_State(STENCIL_MASK, 0xFFFFFFFFu);
        RenderDevice::Set_Render_State(STENCIL_WRITE_MASK, 0xFFFFFFFFu);
        // The stencil test always passes and the code is written only where the depth test passes
        // too. Where two units overlap, the one that ends up in front leaves its code.
        RenderDevice::Set_Render_State(STENCIL_FUNC, CMP_ALWAYS);
        RenderDevice::Set_Render_State(STENCIL_FAIL, STENCIL_KEEP);
        RenderDevice::Set_Render_State(STENCIL_DEPTH_FAIL, STENCIL_KEEP);
        RenderDevice::Set_Render_State(STENCIL_PASS, STENCIL_REPLACE);
        for (uint32_t player = 0; player < BUCKET_COUNT; ++player) {
            Bucket& bucket = buckets[player];
            if (bucket.count == 0)
                continue;
            // No codes are left, so this player's units are drawn below with the stencil off and
            // get no silhouette.
            if (codedBuckets.size() == SceneRules::MAX_CODED_BUCKETS) {
                for (uint32_t i = 0; i < bucket.count && uncodedCount < uncodedObjects.size(); ++i)
                    uncodedObjects[uncodedCount++] = bucket.items[i];
                continue;
            }
            // Codes are numbered from 1 in the order in which occupied buckets appear, so empty
            // players use up none.
            const uint32_t code = SceneRules::bucketCode(static_cast<uint32_t>(codedBuckets.size()) + 1);
            codedBuckets.push_back({code, static_cast<int32_t>(player), bucket.colour});
            // Times 8 keeps the low three stencil bits clear and, for codes below 16, leaves 0x80
            // free for the buildings: code 5 is written as 40, or 0x28.
            RenderDevice::Set_Render_State(STENCIL_REF, code * 8);
            for (uint32_t i = 0; i < bucket.count; ++i) {
                const ListedObject& listed = bucket.items[i];
                const bool translucent = listed.translucent;
                // With CMP_NEVER nothing reaches colour or depth, yet the fail operation still
                // writes the code over the unit's whole outline. The flushes on both sides keep
                // queued meshes of other units from being drawn under this state.
                if (translucent) {
                    Flush_Meshes();
                    RenderDevice::Set_Render_State(STENCIL_FUNC, CMP_NEVER);
                    RenderDevice::Set_Render_State(STENCIL_FAIL, STENCIL_REPLACE);
                }
                drawListed(info, listed);
                if (translucent) {
                    Flush_Meshes();
                    RenderDevice::Set_Render_State(STENCIL_FUNC, CMP_ALWAYS);
                    RenderDevice::Set_Render_State(STENCIL_FAIL, STENCIL_KEEP);
                }
            }
            // The codes of queued meshes must reach the stencil before STENCIL_REF changes for the
            // next player.
            Flush_Meshes();
        }
        RenderDevice::Set_Render_State(STENCIL_ENABLE, 0);
        for (uint32_t i = 0; i < uncodedCount; ++i)
            drawListed(info, uncodedObjects[i]);
        uncodedOccludees = static_cast<int32_t>(uncodedCount);
        drawList(info, others);
        Flush_Meshes();
        RenderDevice::Set_Render_State(STENCIL_ENABLE, 1);
        RenderDevice::Set_Render_State(STENCIL_REF, 0xFFFFFFFFu);
        RenderDevice::Set_Render_State(STENCIL_MASK, 0xFFFFFFFFu);
        // Only bit 0x80 can be written, so a building adds its mark and the player code below it
        // survives.
        RenderDevice::Set_Render_State(STENCIL_WRITE_MASK, 0x80);
        RenderDevice::Set_Render_State(STENCIL_FUNC, CMP_ALWAYS);
        RenderDevice::Set_Render_State(STENCIL_PASS, STENCIL_REPLACE);
        drawList(info, occluders);
        Flush_Meshes();
        for (const CodedBucket& bucket : codedBuckets) {
            // Code 3 was written as 0x18; a building over it makes 0x98, which is (3 | 0x10) * 8.
            // A unit still in view has no 0x80 and is not filled.
            const uint32_t value = (bucket.code | 0x10) * 8;
            fillStencilRegion(bucket.colour, value, false);
            // Gathers the bits used by all fills: codes 1 and 2 give 0x88 | 0x90 = 0x98.
            stencilShadowMask |= value;
        }
        // With eight or more coded buckets and shadow volumes on, the shadow drawing gets a stencil of
        // the shadow bit (0x80) where silhouettes were filled and 0 elsewhere.
        const GlobalData* data = TheWritableGlobalData;
        if (codedBuckets.size() >= 8 && data != nullptr && data->useShadowVolumes) {
            // Comes after the last silhouette fill, as it overwrites the codes those fills compare
            // with. It also reads the gathered stencilShadowMask, so the new mask may be set only
            // after the call.
            fillStencilRegion(0, 0, true);
            stencilShadowMask = 0x80808080u;
        }
        RenderDevice::Set_Render_State(STENCIL_ENABLE, 0);
    } else if (occludees.count > 0 || occluders.count > 0 || others.count > 0) {
        // Without both a unit and a building nothing can show through, so the lists are drawn
        // plainly and the stencil is left alone.
        drawList(info, occludees);
        drawList(info, occluders);
        drawList(info, others);
        Flush_Meshes();
    }
    RenderDevice::Set_Render_State(AMBIENT, SceneRules::packColor(ambientLight));
}

// Gives the tactical view's rectangle in pixels, or the whole render target when there is no view,
// so a fill does not spill over the rest of the screen.
void RTS3DScene::viewRectangle(float& x, float& y, float& width, float& height)
{
    x = 0.0f;
    y = 0.0f;
    if (TheTacticalView != nullptr) {
        int32_t left = 0, top = 0;
        TheTacticalView->getScreenPosition(&left, &top);
        x = static_cast<float>(left);
        y = static_cast<float>(top);
        width = static_cast<float>(TheTacticalView->getWidth());
        height = static_cast<float>(TheTacticalView->getHeight());
    } else {
        int32_t w = 0, h = 0, bits = 0;
        bool windowed = false;
        RenderDevice::Get_Render_Target_Resolution(w, h, bits, windowed);
        width = static_cast<float>(w);
        height = static_cast<float>(h);
    }
}

// Draws one quad over the view and lets the stencil pick the pixels. It either blends a colour
// where the stencil equals stencilValue, or, with clearShadowBits, rewrites the stencil and draws
// no colour. Meshes must be flushed beforehand, since the states are changed directly.
void RTS3DScene::fillStencilRegion(uint32_t colour, uint32_t stencilValue, bool clearShadowBits)
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    viewRectangle(x, y, width, height);
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    const Vertex quad[4] = {{x, y + height, 0.0f, colour},
                            {x, y, 0.0f, colour},
                            {x + width, y + height, 0.0f, colour},
                            {x + width, y, 0.0f, colour}};
    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
    RenderDevice::Set_Render_State(STENCIL_ENABLE, 1);
    RenderDevice::Set_Render_State(DEPTH_ENABLE, 1);
    if (clearShadowBits) {
        RenderDevice::Set_Render_State(STENCIL_REF, 0x80808080u);
        RenderDevice::Set_Render_State(STENCIL_MASK, stencilShadowMask);
        RenderDevice::Set_Render_State(STENCIL_WRITE_MASK, 0xFFFFFFFFu);
        // Passes where the masked reference is less than the masked stencil. With mask 0x98, a
        // silhouette pixel 0x98 passes (0x80 < 0x98) and becomes 0x80; a building alone (0x80) and
        // a visible unit (0x18) fail and become 0.
        RenderDevice::Set_Render_State(STENCIL_FUNC, CMP_LESS);
        RenderDevice::Set_Render_State(STENCIL_DEPTH_FAIL, STENCIL_REPLACE);
        RenderDevice::Set_Render_State(STENCIL_PASS, STENCIL_REPLACE);
        RenderDevice::Set_Render_State(STENCIL_FAIL, STENCIL_ZERO);
        // Every pixel that passes the stencil test now fails the depth test, so STENCIL_DEPTH_FAIL
        // does the writing and the depth buffer stays as it is.
        RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_NEVER);
        RenderDevice::Set_Render_State(COLOR_WRITE, 0);
    } else {
        RenderDevice::Set_Render_State(STENCIL_REF, stencilValue);
        RenderDevice::Set_Render_State(STENCIL_MASK, 0xFFFFFFFFu);
        RenderDevice::Set_Render_State(STENCIL_WRITE_MASK, 0xFFFFFFFFu);
        RenderDevice::Set_Render_State(STENCIL_FUNC, CMP_EQUAL);
        // The stencil is only read here, so the next player's fill and the shadow drawing still
        // find every code.
        RenderDevice::Set_Render_State(STENCIL_FAIL, STENCIL_KEEP);
        RenderDevice::Set_Render_State(STENCIL_DEPTH_FAIL, STENCIL_KEEP);
        RenderDevice::Set_Render_State(STENCIL_PASS, STENCIL_KEEP);
        RenderDevice::Set_Render_State(BLEND_ENABLE, 1);
        RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_SRC_ALPHA);
        RenderDevice::Set_Render_State(DEST_BLEND, BLEND_INV_SRC_ALPHA);
    }
    // The screen-quad draw sends no deferred state of its own.
    RenderDevice::Apply_Dirty_State();
    RenderDevice::Draw_Screen_Quad(quad, sizeof(Vertex), FORMAT_POSITION_COLOR);
    if (clearShadowBits)
        RenderDevice::Set_Render_State(COLOR_WRITE, COLOR_WRITE_ALL);
    RenderDevice::Set_Render_State(STENCIL_ENABLE, 0);
    RenderDevice::Set_Render_State(BLEND_ENABLE, 0);
    RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_ONE);
    RenderDevice::Set_Render_State(DEST_BLEND, BLEND_ZERO);
    RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_ALWAYS);
    // Blending and depth were set without going through ShaderClass, so its remembered state has
    // to be dropped before the next mesh is drawn.
    ShaderClass::Invalidate();
}

// Derives the fogged and the infantry lights from the global lights. Fog scales them by fogAlpha /
// clearAlpha, for example 127 / 255, about 0.5; a clearAlpha of 0 falls back to that same ratio
// and avoids the division.
void RTS3DScene::updateLightEnvironments(RenderInfoClass& info)
{
    const GlobalData* data = TheWritableGlobalData;
    const float fogRatio = data != nullptr && data->clearAlpha != 0
                               ? static_cast<float>(data->fogAlpha) / static_cast<float>(data->clearAlpha)
                               : 127.0f / 255.0f;
    float infantryScale = 1.5f;
    if (data != nullptr && data->timeOfDay > TIME_OF_DAY_INVALID && data->timeOfDay < TIME_OF_DAY_COUNT)
        infantryScale = data->infantryLightScale[data->timeOfDay];
    mainEnvironment.Reset(Vector3(0.0f, 0.0f, 0.0f), ambientLight);
    foggedEnvironment.Reset(Vector3(0.0f, 0.0f, 0.0f), ambientLight * fogRatio);
    // Limits scaled colours to -1..1: a diffuse of 0.8 times 1.5 is 1.2 and becomes 1. Negative
    // values are kept, so a light that subtracts still does.
    auto clamped = [](const Vector3& v) {
        return Vector3(std::clamp(v.X, -1.0f, 1.0f), std::clamp(v.Y, -1.0f, 1.0f), std::clamp(v.Z, -1.0f, 1.0f));
    };
    for (uint32_t i = 0; i < globalLightsInUse; ++i) {
        LightClass* light = globalLights[i];
        if (light == nullptr)
            continue;
        mainEnvironment.Add_Light(*light);
        // The whole light is copied first, type and position included, and only then are its
        // colours scaled; the other way round the copy would undo the scaling.
        LightClass* infantry = infantryLights[i];
        *infantry = *light;
        infantry->Set_Ambient(clamped(light->Get_Ambient() * infantryScale));
        infantry->Set_Diffuse(clamped(light->Get_Diffuse() * infantryScale));
        // One light stands in for each global light in turn, so its values must be in
        // foggedEnvironment before the next round overwrites them.
        fogLight->Set_Transform(light->Get_Transform());
        fogLight->Set_Diffuse(light->Get_Diffuse() * fogRatio);
        fogLight->Set_Ambient(light->Get_Ambient() * fogRatio);
        foggedEnvironment.Add_Light(*fogLight);
    }
    mainEnvironment.Pre_Render_Update(info.Camera.Get_Transform());
    foggedEnvironment.Pre_Render_Update(info.Camera.Get_Transform());
    savedAmbient = ambientLight;
}

// Puts a light, or null, into a slot and holds a reference to it; an index out of range is
// ignored. The count in use only grows: setting slot 2 first makes it 3 with slots 0 and 1 still
// null, which is why the light loops test for null.
void RTS3DScene::setGlobalLight(LightClass* light, uint32_t index)
{
    if (index >= MAX_GLOBAL_LIGHTS)
        return;
    globalLightsInUse = std::max(globalLightsInUse, index + 1);
    // The new light is referenced before the old one is released, so setting the same light again
    // cannot destroy it in between.
    if (light != nullptr)
        light->Add_Ref();
    if (globalLights[index] != nullptr)
        globalLights[index]->Release_Ref();
    globalLights[index] = light;
}

// Hands out the first disabled light or creates one, so the list grows to the largest number in
// use at once. The caller gets a borrowed pointer: the list keeps the reference and the light must
// not be released by the caller.
Y3DDynamicLight* RTS3DScene::acquireDynamicLight()
{
    for (RefMultiListIterator<RenderObjClass> it(dynamicLights); !it.Is_Done(); it.Next()) {
        auto* light = static_cast<Y3DDynamicLight*>(it.Peek_Obj());
        if (!light->isEnabled()) {
            light->resetFade();
            return light;
        }
    }
    auto* light = new Y3DDynamicLight();
    dynamicLights.Add_Tail(light, true);
    Register(light, ON_FRAME_UPDATE);
    light->Release_Ref();
    return light;
}

// Draws the models of the given drawables straight from the render list, without a visibility
// check and with facts read anew. A drawable with several models has each of them drawn; objects
// without a drawable are passed over.
void RTS3DScene::renderDrawables(RenderInfoClass& info, int32_t count, Drawable* const* drawables)
{
    preparePassLights(info.Camera);
    for (RefMultiListIterator<RenderObjClass> it(renderList); !it.Is_Done(); it.Next()) {
        const DrawableRenderInfo* user = renderInfoOf(*it.Peek_Obj());
        if (user == nullptr || user->drawable == nullptr)
            continue;
        if (std::find(drawables, drawables + count, user->drawable) != drawables + count)
            drawObject(info, it.Peek_Obj(), true);
    }
}

// Finds the nearest hit by shortening the ray at each hit. The caller's query is changed: after a
// hit the ray ends at the contact point and Fraction is 1, so the contact is read from the ray's
// end.
bool RTS3DScene::castRay(RayCollisionQuery& query, bool includeHidden, uint32_t collisionMask)
{
    bool hit = false;
    for (RefMultiListIterator<RenderObjClass> it(renderList); !it.Is_Done(); it.Next()) {
        RenderObjClass* object = it.Peek_Obj();
        if ((object->Get_Collision_Mask() & collisionMask) == 0)
            continue;
        if (!includeHidden && !object->Is_Fully_Shown())
            continue;
        const SphereClass& sphere = object->Get_Bounding_Sphere();
        // Distance of the sphere centre from the ray's line.
        const Vector3 toCentre = sphere.Center - query.Ray.Get_P0();
        // Splits the way to the centre into a part along the ray and the rest. For a ray from the
        // origin along x and a centre at (10, 4, 0) the rest is (0, 4, 0), so a radius of 5 passes
        // with 16 against 25. The test treats the ray as an endless line; Cast_Ray settles where
        // it really ends.
        const float along = Vector3::Dot_Product(toCentre, query.Ray.Get_Dir());
        if ((toCentre - query.Ray.Get_Dir() * along).Length2() > sphere.Radius * sphere.Radius)
            continue;
        if (!object->Cast_Ray(query))
            continue;
        hit = true;
        query.CollidedRenderObj = object;
        // The fraction counts along the current ray, so it goes back to 1 once the ray is cut. A
        // ray of 100 hit at 0.4 becomes 40 long; a later hit at 0.5 then lies at 20, and anything
        // beyond 40 no longer counts.
        const Vector3 contact = query.Ray.Get_P0() + query.Ray.Get_DP() * query.Result->Fraction;
        query.Ray.Set(query.Ray.Get_P0(), contact);
        query.Result->Fraction = 1.0f;
    }
    return hit;
}

// Owns a single status circle, drawn under full white ambient light. The scene keeps its own
// reference besides the render list, so the destructor both removes the circle and releases it.
RTS2DScene::RTS2DScene()
{
    Set_Ambient_Light(Vector3(1.0f, 1.0f, 1.0f));
    statusCircle = new Y3DStatusCircle();
    Add_Render_Object(statusCircle);
}

RTS2DScene::~RTS2DScene()
{
    Remove_Render_Object(statusCircle);
    statusCircle->Release_Ref();
}

void RTS2DScene::draw()
{
    if (pendingCamera != nullptr)
        YY3D::Render(*this, *pendingCamera, false, false);
}

// The camera is valid only during this call, as in the 3D scene; with null nothing is drawn and
// the result is false.
bool RTS2DScene::renderWithCamera(CameraClass* camera)
{
    pendingCamera = camera;
    draw();
    pendingCamera = nullptr;
    return camera != nullptr;
}
