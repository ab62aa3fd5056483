#pragma once
// The game's scenes. RTS3DScene draws the world: it gathers lights per object, sorts the visible
// objects into occluders (structures), occludees (units that count for the score), translucent
// objects and the rest, draws units hidden behind buildings as player-coloured silhouettes through
// the stencil buffer, applies the shroud and mask material passes to the terrain and fogged objects,
// and owns the scene's dynamic lights. RTS2DScene draws screen-aligned objects after the world and
// owns the status circle; RTS3DInterfaceScene is a plain scene for interface models.
//
// The display creates and owns all three; everything here runs on the main thread. The lists are
// fixed arrays sized once from the global data; the record of objects left for the object loop is
// sized to the render list when it changed. Nothing else is allocated per frame.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/DrawableRenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/LightEnvironment.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"

class CameraClass;
class FrustumClass;
class LightClass;
class MaterialPassClass;
class Y3DDynamicLight;
class Y3DMaskMaterialPassClass;
class Y3DShroudMaterialPassClass;
class Y3DStatusCircle;
class RayCollisionQuery;

class RTS3DScene : public SimpleSceneClass, public SubsystemInterface {
public:
    static constexpr uint32_t MAX_GLOBAL_LIGHTS = 4;
    static constexpr uint32_t BUCKET_COUNT = 16;
    static constexpr uint32_t BUCKET_CAPACITY = 512;
    enum PassMode : int32_t { PASS_NORMAL = 0, PASS_MASK_ONLY = 1 };

    // The translucent list holds MaxTranslucentObjects (global data, 512 without it); the occluder,
    // occludee and other lists `listCapacity` each (no setting exists for them).
    explicit RTS3DScene(int32_t listCapacity = BUCKET_CAPACITY);

    void init() override {}
    void reset() override {}
    void update() override {}
    // Renders with the pending camera (nothing without one).
    void draw() override;

    void Render(RenderInfoClass& info) override;
    void Add_Render_Object(RenderObjClass* object) override;
    void Remove_Render_Object(RenderObjClass* object) override;
    void Remove_All_Render_Objects() override;
    void Customized_Render(RenderInfoClass& info) override { Render_Objects(info); }
    // Sets every object's shown flag and fills the four lists.
    void Visibility_Check(CameraClass* camera) override;
    void Render_Objects(RenderInfoClass& info);

    bool renderWithCamera(CameraClass* camera);
    void setGlobalLight(LightClass* light, uint32_t index);
    LightClass* peekGlobalLight(uint32_t index) const
    {
        return index < MAX_GLOBAL_LIGHTS ? globalLights[index] : nullptr;
    }
    uint32_t globalLightCount() const { return globalLightsInUse; }
    // A free dynamic light, enabled, without fade; the first disabled one is reused.
    Y3DDynamicLight* acquireDynamicLight();
    int32_t dynamicLightCount() const { return dynamicLights.Count(); }
    // The dynamic lights in the order they were made (each a Y3DDynamicLight).
    RefMultiListClass<RenderObjClass>& dynamicLightList() { return dynamicLights; }
    void renderDrawables(RenderInfoClass& info, int32_t count, Drawable* const* drawables);
    // Every shown (or, with `includeHidden`, every) object sharing a bit of `collisionMask` whose own
    // ray cast hits: the ray ends at each contact so later hits must be nearer. True when any hit;
    // the query carries the shortened ray and the object hit.
    bool castRay(RayCollisionQuery& query, bool includeHidden, uint32_t collisionMask);
    SceneIterator* createLightIterator() { return new SimpleSceneIterator(lightList, false); }
    void destroyLightIterator(SceneIterator* iterator) { delete iterator; }

    void flushPasses(RenderInfoClass& info);
    void renderOneObject(RenderInfoClass& info, RenderObjClass* object, int32_t localPlayerIndex);
    void renderOccludedObjects(RenderInfoClass& info);
    void updateLightEnvironments(RenderInfoClass& info);
    // A screen quad over the tactical view. `clearShadowBits`: the stencil of every pixel whose value
    // under the shadow stencil mask is above 0x80 becomes 0x80, every other pixel's 0 (colour writes
    // off); otherwise `colour` is blended where the stencil equals `stencilValue`.
    void fillStencilRegion(uint32_t colour, uint32_t stencilValue, bool clearShadowBits);
    // The tactical view's screen rectangle in pixels, or the whole render target without a view: what
    // the full-view quads over the scene cover.
    static void viewRectangle(float& x, float& y, float& width, float& height);
    // The stencil bits the silhouettes of the last renderOccludedObjects left for the shadow drawing:
    // the OR of the coded buckets' fill values, 0x80808080 once they were cleared (0 before a run).
    // Kept here until the shadow manager takes it.
    uint32_t shadowStencilMask() const { return stencilShadowMask; }
    void setShadowStencilMask(uint32_t mask) { stencilShadowMask = mask; }

    void setDrawTerrainOnly(bool on) { drawTerrainOnly = on; }
    bool isDrawTerrainOnly() const { return drawTerrainOnly; }
    void setPassMode(int32_t mode) { passMode = mode; }
    int32_t getPassMode() const { return passMode; }
    // Set while the water's reflection pass draws the scene.
    void setReflectionPass(bool on) { reflectionPass = on; }
    bool isReflectionPass() const { return reflectionPass; }

    // The lists of the last visibility check.
    int32_t translucentCount() const { return translucentObjects.count; }
    int32_t occluderCount() const { return occluders.count; }
    int32_t occludeeCount() const { return occludees.count; }
    int32_t otherCount() const { return others.count; }
    RenderObjClass* occluderAt(int32_t i) const { return occluders.items[i].object; }
    RenderObjClass* occludeeAt(int32_t i) const { return occludees.items[i].object; }
    RenderObjClass* otherAt(int32_t i) const { return others.items[i].object; }
    RenderObjClass* translucentAt(int32_t i) const { return translucentObjects.items[i].object; }

    // One coded bucket of hidden units: its stencil code, player and silhouette colour (0xAARRGGBB).
    struct CodedBucket {
        uint32_t code = 0;
        int32_t playerIndex = -1;
        uint32_t colour = 0;
    };
    // The buckets renderOccludedObjects coded in its last run (at most 15, see SceneRules).
    const std::vector<CodedBucket>& lastCodedBuckets() const { return codedBuckets; }
    // Occludees of the last run drawn uncoded (a sixteenth bucket, or no controlling player).
    int32_t lastUncodedOccludees() const { return uncodedOccludees; }

    const LightEnvironmentClass& mainLightEnvironment() const { return mainEnvironment; }
    const LightEnvironmentClass& foggedLightEnvironment() const { return foggedEnvironment; }
    LightClass* peekInfantryLight(uint32_t index) const
    {
        return index < MAX_GLOBAL_LIGHTS ? infantryLights[index] : nullptr;
    }
    LightClass* peekFogLight() const { return fogLight; }
    Y3DShroudMaterialPassClass* peekShroudPass() const { return shroudPass; }
    Y3DMaskMaterialPassClass* peekMaskPass() const { return maskPass; }

protected:
    ~RTS3DScene() override;
    // Reads the drawable behind the render object's user data into `facts`, every field (hasDrawable
    // false without one).
    virtual void describeObject(RenderObjClass& object, DrawableRenderInfo& info, SceneObjectFacts& facts);
    // The silhouette colour of a player: hue and saturation kept, value x OccludedColorLuminanceScale.
    uint32_t silhouetteColor(uint32_t playerColor) const;

private:
    // What the visibility check's facts say about drawing an object in the passes: bits of
    // ListedObject::plainDraw. PLAIN: no glow, no tint, not fogged, so the object is drawn with its
    // pass's shared light environment and no material pass, unless other lights can reach it.
    static constexpr uint32_t PLAIN = 0x1;
    static constexpr uint32_t PLAIN_INFANTRY = 0x2;
    static constexpr uint32_t PLAIN_WITHOUT_DYNAMIC_LIGHTS = 0x4;
    // The object is clear of the shroud: the check records the frame it was seen clear.
    static constexpr uint32_t PLAIN_SEEN_CLEAR = 0x8;
    static constexpr uint32_t PLAIN_CODES = 0x10;
    // For a drawable the check shows (neither hidden nor invisible by stealth).
    static uint32_t plainDrawOf(const SceneObjectFacts& facts);
    // The visibility check and the list passes walk arrays of objects spread over memory: they ask
    // for the first lines of the object this many entries ahead of the one at hand.
    // The arrays have this many entries more than they hold, so the asking needs no bounds test
    // (asking for lines never faults; for an entry past the count it only costs a look-up).
    static constexpr size_t PREFETCH_AHEAD = 8;
    // A listed object with its user data and what the passes read of its facts, so that drawing a
    // plain object reads neither the object's user data nor its render info.
    struct ListedObject {
        RenderObjClass* object = nullptr;
        DrawableRenderInfo* info = nullptr;
        // PlainDraw bits from the facts of the visibility check that listed the object (0 outside it).
        uint16_t plainDraw = 0;
        // Also in the translucent list (the occludee pass draws it with the stencil written on fail).
        bool translucent = false;
        // The controlling player's index (-1 for none), for the occludee buckets.
        int32_t playerIndex = -1;
    };
    struct ObjectList {
        std::vector<ListedObject> items;
        int32_t count = 0;
        int32_t capacity = 0;
        void setCapacity(int32_t wanted)
        {
            capacity = std::max(0, wanted);
            items.resize(static_cast<size_t>(capacity) + PREFETCH_AHEAD);
        }
        bool full() const { return count >= capacity; }
        // Written in place field by field: a record put together on the stack and copied would be read
        // back in wider words than it was written in, which stalls the copy.
        bool append(RenderObjClass* object, DrawableRenderInfo* info, uint32_t plainDraw, bool translucent,
                    int32_t playerIndex)
        {
            if (full())
                return false;
            ListedObject& listed = items[static_cast<size_t>(count++)];
            listed.object = object;
            listed.info = info;
            listed.plainDraw = static_cast<uint16_t>(plainDraw);
            listed.translucent = translucent;
            listed.playerIndex = playerIndex;
            return true;
        }
    };
    // Per-player bucket of hidden units, sized once.
    struct Bucket {
        std::vector<ListedObject> items;
        uint32_t count = 0;
        uint32_t colour = 0;
    };
    // The part of the object light environments that is the same for every object of one pass: the
    // global lights (plain and infantry) and the scene's own and enabled dynamic lights, gathered
    // once at the start of each pass.
    struct PassLights {
        // After the global lights, before the camera preparation: the start of an object's environment.
        LightEnvironmentClass base[2];
        // The same prepared for the camera: the environment of an object no other light reaches.
        LightEnvironmentClass ready[2];
        // False when a global light depends on the object's position: every object then gathers its own.
        bool shared = false;
        // By PlainDraw code: the environment a plain object is drawn with in this pass, or null when
        // its full rules must run (other lights may reach it, the pass draws the mask only, or the
        // render list changed since the visibility check).
        LightEnvironmentClass* plain[PLAIN_CODES] = {};
        std::vector<LightClass*> sceneLights;
        std::vector<Y3DDynamicLight*> dynamicLights;
    };
    static void prefetchLines(const void* start, size_t lines)
    {
        for (size_t line = 0; line < lines; ++line)
            __builtin_prefetch(static_cast<const char*>(start) + line * 64);
    }
    // While the render list is as the last visibility check saw it, every object that check listed
    // is still in this scene.
    bool inCheckedScene() const { return loopObjectsValid && loopObjectsAt == renderListChanges; }
    static DrawableRenderInfo* renderInfoOf(RenderObjClass& object)
    {
        return static_cast<DrawableRenderInfo*>(object.Get_User_Data());
    }
    // The facts of the last visibility check, read again only for objects that check did not reach.
    const SceneObjectFacts& frameFacts(RenderObjClass& object, DrawableRenderInfo& info)
    {
        if (info.factsCheck != factsCheck || factsCheck == 0)
            readFacts(object, info);
        return info.facts;
    }
    void readFacts(RenderObjClass& object, DrawableRenderInfo& info)
    {
        describeObject(object, info, info.facts);
        info.factsCheck = factsCheck;
    }
    // Draws one object; `fresh` reads its drawable now instead of taking the visibility check's facts.
    void drawObject(RenderInfoClass& info, RenderObjClass* object, bool fresh);
    void drawListed(RenderInfoClass& info, const ListedObject& listed);
    // `inCheckedScene`: the object is known to be in this scene (it need not be asked).
    void renderDescribedObject(RenderInfoClass& info, RenderObjClass* object, DrawableRenderInfo* user,
                               const SceneObjectFacts& facts, bool inCheckedScene);
    void preparePassLights(const CameraClass& camera);
    // The light environment of one object: the pass's shared one when no other light can reach it.
    LightEnvironmentClass* objectLights(const SceneObjectFacts* facts, RenderObjClass& object,
                                        const CameraClass& camera)
    {
        const bool tinted = facts != nullptr && facts->hasTint;
        const bool dynamic = facts == nullptr || facts->receivesDynamicLights;
        if (passLights.shared && !tinted && passLights.sceneLights.empty() &&
            (!dynamic || passLights.dynamicLights.empty()))
            return &passLights.ready[facts != nullptr && facts->infantry ? 1 : 0];
        return gatherObjectLights(facts, object, camera);
    }
    LightEnvironmentClass* gatherObjectLights(const SceneObjectFacts* facts, RenderObjClass& object,
                                              const CameraClass& camera);
    void addObjectLights(const SceneObjectFacts* facts, const SphereClass& sphere);
    void drawList(RenderInfoClass& info, const ObjectList& list);
    // The visibility check of the water's reflection pass: it sorts nothing.
    void reflectionVisibilityCheck(const FrustumClass& frustum);

    RefMultiListClass<RenderObjClass> dynamicLights;
    bool drawTerrainOnly = false;
    LightClass* globalLights[MAX_GLOBAL_LIGHTS] = {};
    uint32_t globalLightsInUse = 0;
    LightClass* fogLight = nullptr;
    Vector3 savedAmbient{0.0f, 0.0f, 0.0f};
    LightClass* infantryLights[MAX_GLOBAL_LIGHTS] = {};
    LightEnvironmentClass mainEnvironment;
    LightEnvironmentClass foggedEnvironment;
    LightEnvironmentClass objectEnvironment;
    PassLights passLights;
    uint32_t factsCheck = 0;
    // The logic frame, read at the start of each pass.
    uint32_t passFrame = 0;
    Y3DShroudMaterialPassClass* shroudPass = nullptr;
    Y3DMaskMaterialPassClass* maskPass = nullptr;
    MaterialPassClass* glowPassA = nullptr;
    MaterialPassClass* glowPassB = nullptr;
    int32_t passMode = PASS_NORMAL;
    bool reflectionPass = false;
    ObjectList translucentObjects;
    ObjectList occluders;
    ObjectList occludees;
    ObjectList others;
    CameraClass* pendingCamera = nullptr;
    std::vector<CodedBucket> codedBuckets;
    std::vector<Bucket> buckets;
    std::vector<ListedObject> uncodedObjects;
    // The shown objects the last visibility check left for the object loop, in render-list order;
    // valid while the render list is as it was then (`loopObjectsAt` equals `renderListChanges`). Room
    // for the whole render list.
    ObjectList loopObjects;
    // The render list as an array, for the visibility check to walk; rebuilt after it changed.
    std::vector<RenderObjClass*> renderObjects;
    size_t renderObjectCount = 0;
    uint32_t renderObjectsAt = 0;
    bool renderObjectsValid = false;
    uint32_t renderListChanges = 0;
    uint32_t loopObjectsAt = 0;
    bool loopObjectsValid = false;
    uint32_t uncodedCount = 0;
    int32_t uncodedOccludees = 0;
    uint32_t stencilShadowMask = 0;
};

class RTS2DScene : public SimpleSceneClass, public SubsystemInterface {
public:
    // Ambient (1, 1, 1); the status circle is made and added to the render list.
    RTS2DScene();
    void init() override {}
    void reset() override {}
    void update() override {}
    void draw() override;
    bool renderWithCamera(CameraClass* camera);
    Y3DStatusCircle* peekStatusCircle() const { return statusCircle; }

protected:
    ~RTS2DScene() override;

private:
    Y3DStatusCircle* statusCircle = nullptr;
    CameraClass* pendingCamera = nullptr;
};

class RTS3DInterfaceScene : public SimpleSceneClass {
public:
    RTS3DInterfaceScene() { Set_Ambient_Light(Vector3(1.0f, 1.0f, 1.0f)); }

protected:
    ~RTS3DInterfaceScene() override = default;
};
