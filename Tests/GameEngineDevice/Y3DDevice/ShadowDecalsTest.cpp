// Projected shadows and shadow decals on the recording render core: the manager's name and size
// rules, its texture cache and lists, the projection pictures and device reset; the decal patches
// (the 103-cell cap, the visible window, bridges, the buffer locks) and the projection patches.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/DrawableRenderInfo.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DProjectedShadow.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DVolumetricShadow.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/GameEngineDevice/Y3DDevice/ShadowVolumeFixtures.h"
#include "Tests/GameEngineDevice/Y3DDevice/TreeFixtures.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshFixture.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tools/ModelWriter/ModelWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace shadow_decals {

using namespace Tests;
using mesh_fixture::Held;

// A shown render object of no extent (its local box is the zero box).
class Marker : public RenderObjClass {
public:
    // Markers are not put in a scene here, so no visibility pass would set the flag for them.
    Marker() { Set_Shown(true); }
    RenderObjClass* Clone() const override { return nullptr; }
    // Draws nothing, so a projection render of a marker shows up in the manager's counters and not
    // as geometry.
    void Render(RenderInfoClass&) override {}
};

// Sets up a sloped terrain, the shadow manager and a camera looking at the map, all on the
// recording backend. A test builds a request, hands it to the projected shadow manager, places the
// caster or decal, and calls frame() to draw. It then reads the frame counts, the recorded buffer
// locks or the bytes of the vertex buffers. Decals and projected shadows made through the manager
// stay in its lists until released; the destructor releases those left over.
class ProjectedShadowTest : public ::testing::Test {
protected:
    static constexpr int32_t MAP = 60;
    static constexpr int32_t BORDER = 4;

    ProjectedShadowTest() : previousGlobal(TheWritableGlobalData)
    {
        // The backend and the format support come first, because the terrain and the shadow
        // manager make their buffers and the render target later in this constructor.
        RenderDevice::Set_Render_Backend(&backend);
        // The 512 x 512 target is made in A8R8G8B8.
        Device_Caps::Set_Format_Support(YY3D_FORMAT_A8R8G8B8, true);
        TheWritableGlobalData = &global;
        global.useShadowDecals = true;
        global.currentTerrainLighting[0].lightPos = {-0.3f, -0.2f, -1.0f};
        map = std::make_unique<WorldHeightMap>(MAP, MAP, BORDER);
        // A step in x adds 1 and a step in y adds 2, so swapped axes or a forgotten border give a
        // wrong height. The largest value is 59 + 118 = 177, which still fits a byte. One raw unit
        // is 0.625 in the world.
        for (int32_t y = 0; y < MAP; ++y)
            for (int32_t x = 0; x < MAP; ++x)
                map->setRawHeight(x, y, static_cast<uint8_t>(x + 2 * y));
        // The draw window covers the whole map, so decals are not cut by it unless a test narrows
        // it.
        map->setDrawSize(map->getXExtent(), map->getYExtent());
        terrain = new HeightMapRenderObjClass();
        terrain->attachHeightMap(map->getDrawWidth(), map->getDrawHeight(), map.get(), nullptr, true);
        shadows = std::make_unique<Y3DShadowManager>();
        // init must precede any use of manager(), which hands out the projected shadow manager of
        // this object.
        shadows->init();
        camera = new CameraClass();
        Matrix3D above;
        // High over a point near the middle of the map, well inside the far plane of 5,000, so the
        // casters on the ground are in view.
        above.Set_Translation(Vector3(250.0f, 250.0f, 900.0f));
        camera->Set_Transform(above);
        camera->Set_Clip_Planes(1.0f, 5000.0f);
        info = std::make_unique<RenderInfoClass>(*camera);
    }
    ~ProjectedShadowTest() override
    {
        // release() takes the shadow out of its list, so asking for the head again moves on to the
        // next one. Both loops need the manager and must run before it is reset.
        while (Y3DProjectedShadow* shadow = manager().getFirstShadow())
            shadow->release();
        while (Y3DProjectedShadow* decal = manager().getFirstDecal())
            decal->release();
        // Teardown runs against the order of construction: the render info refers to the camera,
        // and the terrain still has the map attached when it is released.
        info.reset();
        camera->Release_Ref();
        shadows.reset();
        terrain->Release_Ref();
        map.reset();
        TheWritableGlobalData = previousGlobal;
        // Format support is kept statically, so it is switched off again for tests that run later.
        Device_Caps::Set_Format_Support(YY3D_FORMAT_A8R8G8B8, false);
        RenderDevice::Set_Render_Backend(nullptr);
    }
    Y3DProjectedShadowManager& manager() { return *shadows->getProjectedShadowManager(); }
    static ShadowTypeInfo request(uint8_t type, const std::string& name, float sizeX = 0.0f, float sizeY = 0.0f)
    {
        ShadowTypeInfo info;
        info.type = type;
        // snprintf cuts a name that is too long for the field and still terminates it.
        std::snprintf(info.textureName, sizeof(info.textureName), "%s", name.c_str());
        info.sizeX = sizeX;
        info.sizeY = sizeY;
        return info;
    }
    Y3DProjectedShadow* freeDecal(const Vector3& at, float size, const std::string& name = "decal")
    {
        const ShadowTypeInfo info = request(SHADOW_DECAL, name, size, size);
        auto* decal = static_cast<Y3DProjectedShadow*>(manager().addFreeDecal(&info));
        // The request carries no position, so a free decal is placed after it has been made.
        decal->position = at;
        return decal;
    }
    int32_t frame()
    {
        // The recorded calls and locks are cleared first, so that what a test finds belongs to
        // this frame alone. The result counts the shadows taken up for drawing, including decals
        // that turn out to have no geometry.
        backend.Clear_Calls();
        backend.locks.clear();
        return manager().drawShadows(*info);
    }
    // The decal vertices written by the last frame, from the start of the decal buffer.
    const Y3DProjectedShadowManager::DecalVertex* decalVertices()
    {
        // With the recording backend the core buffer is itself a byte vector, which makes this
        // cast possible. Reading from its start is right because the first decal of a frame
        // discards the buffer and begins at offset 0.
        const auto* bytes =
            reinterpret_cast<const std::vector<uint8_t>*>(manager().peekDecalVertices()->Get_Core_Buffer());
        return reinterpret_cast<const Y3DProjectedShadowManager::DecalVertex*>(bytes->data());
    }
    static void place(RenderObjClass& object, const Vector3& at)
    {
        // The new matrix holds just a translation, so placing an object again replaces its old
        // position and does not add to it.
        Matrix3D placement;
        placement.Set_Translation(at);
        object.Set_Transform(placement);
    }
    // A projected shadow of `tower` at `at` whose bounds are the box (relative to the tower) and
    // the sphere round it; its picture is taken as up to date.
    Y3DProjectedShadow* projection(RenderObjClass& tower, const Vector3& at, const Vector3& boxCenter,
                                   const Vector3& boxExtent)
    {
        // The tower is moved before the shadow is made, since a caster left at the origin gets no
        // picture.
        place(tower, at);
        const ShadowTypeInfo info = request(SHADOW_PROJECTION, "tower");
        Y3DProjectedShadow* shadow = manager().addObjectShadow(&tower, &info, nullptr);
        if (shadow == nullptr)
            return nullptr;
        Y3DShadowTexture& texture = *shadow->getTexture();
        // A picture counts as current while its recorded light equals the present one. Without
        // this the next update would render it and could replace the bounds set below.
        texture.lastLight = shadows->getLightPosWorld(0);
        texture.boxCenter = boxCenter;
        texture.boxExtent = boxExtent;
        texture.sphereCenter = boxCenter;
        // Half the diagonal of the box, the smallest sphere about its centre that holds all
        // corners.
        texture.sphereRadius = boxExtent.Length();
        return shadow;
    }

    RecordingBackend backend;
    GlobalData global;
    GlobalData* previousGlobal;
    std::unique_ptr<WorldHeightMap> map;
    HeightMapRenderObjClass* terrain = nullptr;
    std::unique_ptr<Y3DShadowManager> shadows;
    CameraClass* camera = nullptr;
    std::unique_ptr<RenderInfoClass> info;
};

TEST_F(ProjectedShadowTest, ShortNamesGiveTheDefaultTextureOnlyToObjectShadowsAndDetachedDecals)
{
    Marker caster;
    struct Case {
        const char* name;
        const char* objectShadow;
        const char* freeDecal;
    };
    // Object shadows and detached decals need at least two characters, so "a" falls back to the
    // default while "ab" is kept. Free decals and object decals just get the ending added, even to
    // an empty name.
    for (const Case& c :
         {Case{"", "shadow.tga", ".tga"}, Case{"a", "shadow.tga", "a.tga"}, Case{"ab", "ab.tga", "ab.tga"}}) {
        const ShadowTypeInfo info = request(SHADOW_DECAL, c.name, 10.0f, 10.0f);
        Y3DProjectedShadow* object = manager().addObjectShadow(&caster, &info, nullptr);
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_EQ(object->getTexture()->getName(), c.objectShadow);
        // A detached decal belongs to the caller and not to the manager's lists, hence the
        // unique_ptr.
        std::unique_ptr<Y3DProjectedShadow> detached(manager().createDetachedDecal(&info));
        EXPECT_EQ(detached->getTexture()->getName(), c.objectShadow);
        auto* free = static_cast<Y3DProjectedShadow*>(manager().addFreeDecal(&info));
        EXPECT_EQ(free->getTexture()->getName(), c.freeDecal);
        auto* onObject = static_cast<Y3DProjectedShadow*>(manager().addObjectDecal(&caster, &info));
        EXPECT_EQ(onObject->getTexture()->getName(), c.freeDecal);
    }
    // The router: decals and projections come here, other kinds get no shadow.
    const ShadowTypeInfo additive = request(SHADOW_ADDITIVE_DECAL, "x");
    // The additive kind is refused by type before its name matters; the plain decal below with the
    // same name is accepted.
    EXPECT_EQ(shadows->addShadow(&caster, &additive, nullptr), nullptr);
    const ShadowTypeInfo decal = request(SHADOW_DECAL, "x");
    EXPECT_NE(dynamic_cast<Y3DProjectedShadow*>(shadows->addShadow(&caster, &decal, nullptr)), nullptr);
    // The switch is read when a shadow is requested, so it takes effect without a new init.
    global.useShadowDecals = false;
    EXPECT_EQ(manager().addObjectShadow(&caster, &decal, nullptr), nullptr) << "decals switched off";
}

TEST_F(ProjectedShadowTest, OneNameSharesOneTextureAndReleasingOneShadowLeavesTheOtherDrawing)
{
    // 40 letters and the four of ".tga" make the 44 characters of the key.
    const std::string longName(40, 'q');
    Y3DProjectedShadow* first = freeDecal(Vector3(100.0f, 100.0f, 0.0f), 20.0f, longName);
    Y3DProjectedShadow* second = freeDecal(Vector3(200.0f, 200.0f, 0.0f), 20.0f, longName);
    EXPECT_EQ(first->getTexture(), second->getTexture()) << "the whole 44-character name is the key";
    EXPECT_EQ(manager().getTextureCache()->size(), 1u);
    Y3DProjectedShadow* other = freeDecal(Vector3(150.0f, 150.0f, 0.0f), 20.0f, "other");
    EXPECT_EQ(other->getNext(), second) << "a new texture goes to the head";
    EXPECT_EQ(second->getNext(), first) << "one texture's shadows stay together";
    // Three decals over two textures: neighbours with the same texture share a batch, which is why
    // the list keeps them together.
    EXPECT_EQ(frame(), 3);
    EXPECT_EQ(manager().getFrameCounts().batches, 2) << "one batch per texture";

    // The texture is still used by the second decal, so releasing the first must not take it away.
    first->release();
    EXPECT_EQ(frame(), 2);
    EXPECT_GT(manager().getFrameCounts().decalVertices, 0);
    second->release();
    other->release();
    EXPECT_EQ(manager().getFirstDecal(), nullptr) << "release takes a free decal out of the decal list";
    EXPECT_EQ(frame(), 0);
}

TEST_F(ProjectedShadowTest, ACasterAtTheOriginIsNeverRenderedAndADeviceResetRendersEachPictureOnce)
{
    // Left at (0, 0, 0) on purpose; a projection caster at the origin is passed over as not yet
    // placed.
    Marker origin;
    Marker tower;
    place(tower, Vector3(200.0f, 200.0f, 10.0f));
    const ShadowTypeInfo atOrigin = request(SHADOW_PROJECTION, "origin");
    const ShadowTypeInfo towerShadow = request(SHADOW_PROJECTION, "tower");
    Y3DProjectedShadow* still = manager().addObjectShadow(&origin, &atOrigin, nullptr);
    Y3DProjectedShadow* moving = manager().addObjectShadow(&tower, &towerShadow, nullptr);
    ASSERT_NE(still, nullptr);
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(manager().getProjectionCount(), 2);
    manager().updateProjections();
    EXPECT_EQ(manager().getProjectionRenders(), 1) << "only the tower";
    const Vector3 zero(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(still->getTexture()->lastLight.X, zero.X) << "no light recorded for the caster at the origin";
    // The second update finds the recorded light unchanged and leaves the picture alone.
    manager().updateProjections();
    EXPECT_EQ(manager().getProjectionRenders(), 1) << "the light did not move";

    // A reset loses the contents of the pictures, so the tower's must be made again although the
    // light has not moved. Of the two updates that follow just the first renders, taking the count
    // from 1 to 2.
    shadows->releaseResources();
    ASSERT_TRUE(shadows->reAcquireResources());
    manager().updateProjections();
    manager().updateProjections();
    EXPECT_EQ(manager().getProjectionRenders(), 2) << "rendered again once after the reset";
    still->release();
    EXPECT_EQ(manager().getProjectionCount(), 1);
}

TEST_F(ProjectedShadowTest, ZeroSizesOfTheBoxOrTheDescriptionGiveFiniteTextureCoordinates)
{
    Marker caster;
    place(caster, Vector3(100.0f, 100.0f, 0.0f));
    // The request has no size and the marker's box is empty, so neither can supply one.
    const ShadowTypeInfo zero = request(SHADOW_DECAL, "blob");
    Y3DProjectedShadow* shadow = manager().addObjectShadow(&caster, &zero, nullptr);
    auto* onObject = static_cast<Y3DProjectedShadow*>(manager().addObjectDecal(&caster, &zero));
    auto* free = static_cast<Y3DProjectedShadow*>(manager().addFreeDecal(&zero));
    free->position = Vector3(150.0f, 150.0f, 0.0f);
    for (const Y3DProjectedShadow* s : {shadow, onObject, free}) {
        EXPECT_TRUE(std::isfinite(s->inverseSizeX) && std::isfinite(s->inverseSizeY));
        // A size of zero becomes 1, which keeps the inverse finite. The absolute value is taken
        // because a size can be stored negative.
        EXPECT_EQ(std::fabs(s->sizeX), 1.0f);
    }
    EXPECT_EQ(frame(), 3);
    const int32_t vertices = manager().getFrameCounts().decalVertices;
    // Without this check the loop below would pass on an empty buffer.
    ASSERT_GT(vertices, 0);
    const auto* v = decalVertices();
    for (int32_t i = 0; i < vertices; ++i)
        ASSERT_TRUE(std::isfinite(v[i].u) && std::isfinite(v[i].v)) << i;
}

// ---- drawing ----

using ShadowDecalTest = ProjectedShadowTest;

TEST_F(ShadowDecalTest, ADecalPatchFollowsTheHeightsAndIsCutToItsCentral103Cells)
{
    // 40 units wide at (95, 105): cells 9..14 by 10..15 of the world, lifted by 0.1.
    freeDecal(Vector3(100.0f, 110.0f, 0.0f), 40.0f);
    ASSERT_EQ(frame(), 1);
    // 40 units are 4 cells of 10, so there are 5 vertices a side.
    ASSERT_EQ(manager().getFrameCounts().decalVertices, 5 * 5);
    const auto* v = decalVertices();
    // Half the width to the left of the centre: 100 - 20.
    EXPECT_EQ(v[0].x, 80.0f);
    EXPECT_EQ(v[0].y, 90.0f);
    // Raw height 12 + 26 = 38, so z is 23.75 plus the lift of 0.1. The border counts in both array
    // indices.
    EXPECT_NEAR(v[0].z, float((8 + BORDER) + 2 * (9 + BORDER)) * 0.625f + 0.1f, 1e-4f);
    // Vertex 12 is row 2, column 2 of the 5 x 5 grid.
    EXPECT_NEAR(v[12].u, 0.5f, 1e-5f) << "the centre vertex maps to the texture's centre";
    EXPECT_NEAR(v[12].v, 0.5f, 1e-5f);
    EXPECT_NEAR(v[0].u, 0.0f, 1e-5f);

    // A larger map: a decal 2,000 wide over 200 cells keeps 103 of them, from the middle.
    map = std::make_unique<WorldHeightMap>(260, 260, BORDER);
    map->setDrawSize(260, 260);
    terrain->attachHeightMap(260, 260, map.get(), nullptr, true);
    // The decal from the first half is released so that the counts below describe the large one
    // alone.
    manager().getFirstDecal()->release();
    freeDecal(Vector3(1250.0f, 1250.0f, 0.0f), 2000.0f);
    ASSERT_EQ(frame(), 1);
    // 103 cells need 104 vertices a side, 10,816 in all, which 16-bit indices can still address.
    EXPECT_EQ(manager().getFrameCounts().decalVertices, 104 * 104);
    // Columns 25 + 4 .. 225 + 4 span 200: the start moves by 48, to world x (29 + 48 - 4) x 10.
    EXPECT_EQ(decalVertices()[0].x, 730.0f);
}

TEST_F(ShadowDecalTest, DecalsOutsideTheWindowOrAtNoFinitePlaceGiveNoGeometry)
{
    map->setDrawSize(20, 20); // cells 0..19 of the array
    // The window reaches array cell 19, world x 150 once the border is taken off, so a decal about
    // (400, 400) misses it.
    freeDecal(Vector3(400.0f, 400.0f, 0.0f), 30.0f);
    // A position that is not finite must be rejected before it is turned into cell numbers, since
    // such a conversion has no defined result.
    freeDecal(Vector3(std::numeric_limits<float>::quiet_NaN(), 100.0f, 0.0f), 30.0f);
    freeDecal(Vector3(std::numeric_limits<float>::infinity(), 100.0f, 0.0f), 30.0f);
    EXPECT_EQ(frame(), 3) << "queued, but without geometry";
    EXPECT_EQ(manager().getFrameCounts().decalVertices, 0);
    EXPECT_EQ(manager().getFrameCounts().batches, 0);
    // Spans 85 to 115, inside the window. It is drawn with the three others still in the list, so
    // these do not stop the rest of the frame.
    freeDecal(Vector3(100.0f, 100.0f, 0.0f), 30.0f);
    frame();
    EXPECT_GT(manager().getFrameCounts().decalVertices, 0);
}

// A bridge deck at height 25 over the whole map, on every layer but the ground.
class DeckTerrain : public TerrainLogic {
public:
    float getLayerHeight(float x, float y, int32_t layer, Coord3D* normal, bool clip) const override
    {
        // The ground keeps the base class's answer. For other layers the position is ignored and
        // normal is not written.
        return layer == LAYER_GROUND ? TerrainLogic::getLayerHeight(x, y, layer, normal, clip) : 25.0f;
    }
};

TEST_F(ShadowDecalTest, AnObjectOnABridgeLaysItsDecalOnTheDeckUnlessTheGroundIsHigher)
{
    LogicTestHarness logic;
    logic.load("Object Cart\n  KindOf = VEHICLE\nEnd\n");
    Object* cart = logic.create("Cart");
    Drawable drawable(nullptr);
    drawable.bindToObject(cart);
    // This is the path from a render object to its layer: the user data leads to the drawable, and
    // the drawable to the logic object it is bound to.
    DrawableRenderInfo user;
    user.drawable = &drawable;
    Marker caster;
    caster.Set_User_Data(&user);
    // Under the decal's 3 x 3 vertices the ground rises from 24.4 to 28.1: the deck lifted by 1.5
    // (26.5) lies above part of it.
    place(caster, Vector3(100.0f, 100.0f, 0.0f));
    const ShadowTypeInfo decal = request(SHADOW_DECAL, "blob", 20.0f, 20.0f);
    ASSERT_NE(manager().addObjectShadow(&caster, &decal, nullptr), nullptr);
    DeckTerrain deck;
    TerrainLogic* previousTerrain = TheTerrainLogic;
    // Replaced globally for the drawing below and put back before the local deck goes out of
    // scope.
    TheTerrainLogic = &deck;
    // The fixture's slope in world units: at (90, 90) it gives (13 + 26) * 0.625 = 24.375, at
    // (110, 110) 45 * 0.625 = 28.125.
    const auto groundAt = [](float x, float y) { return (x / 10.0f + BORDER + 2.0f * (y / 10.0f + BORDER)) * 0.625f; };
    for (const int32_t layer : {LAYER_GROUND, LAYER_TOP}) {
        // Changing the layer is enough; the same shadow is drawn again and picks its surface anew
        // in each frame.
        cart->setLayer(layer);
        ASSERT_EQ(frame(), 1);
        const int32_t count = manager().getFrameCounts().decalVertices;
        ASSERT_EQ(count, 3 * 3);
        int32_t onDeck = 0;
        for (int32_t i = 0; i < count; ++i) {
            const auto& v = decalVertices()[i];
            const float ground = groundAt(v.x, v.y);
            if (layer == LAYER_GROUND) {
                EXPECT_NEAR(v.z, ground + 0.1f, 1e-4f) << v.x << ", " << v.y;
                continue;
            }
            // Each vertex takes the higher of deck and ground. At (100, 100) the ground is 26.25,
            // so 26.5 wins; at (110, 100) it is 26.875 and the ground stays.
            EXPECT_NEAR(v.z, std::max(ground, 26.5f), 1e-4f) << v.x << ", " << v.y;
            onDeck += ground < 26.5f;
        }
        if (layer != LAYER_GROUND) {
            // Five of the nine vertices lie on the deck. Both bounds together make sure that the
            // two outcomes of the maximum were exercised.
            EXPECT_GT(onDeck, 0);
            EXPECT_LT(onDeck, count) << "some of the ground is above the deck";
        }
    }
    TheTerrainLogic = previousTerrain;
    // The user data points at a local, so the link is cut before the test ends.
    caster.Set_User_Data(nullptr);
}

TEST_F(ShadowDecalTest, TheFirstDecalOfAFrameDiscardsBothBuffersAndLaterOnesAppend)
{
    freeDecal(Vector3(100.0f, 100.0f, 0.0f), 30.0f);
    freeDecal(Vector3(200.0f, 200.0f, 0.0f), 30.0f);
    // The second round shows that the discard comes back with each new frame and not just with the
    // first use of the buffers.
    for (int round = 0; round < 2; ++round) {
        frame();
        // Two decals, each locking the vertex buffer and then the index buffer.
        ASSERT_EQ(backend.locks.size(), 4u);
        EXPECT_EQ(backend.locks[0].flags, LOCK_DISCARD);
        EXPECT_EQ(backend.locks[1].flags, LOCK_DISCARD);
        EXPECT_TRUE(backend.locks[1].index);
        // LOCK_NOOVERWRITE promises the device that data already written stays untouched, which
        // holds only if the new range starts behind the old one.
        EXPECT_EQ(backend.locks[2].flags, LOCK_NOOVERWRITE);
        EXPECT_EQ(backend.locks[3].flags, LOCK_NOOVERWRITE);
        EXPECT_EQ(backend.locks[2].offset, backend.locks[0].size) << "appended behind the first";
    }
    EXPECT_EQ(manager().getFrameCounts().batches, 1) << "one texture, one batch";
}

TEST_F(ShadowDecalTest, WithTheShadowMapPassActiveNoObjectDecalIsDrawnButFreeDecalsAre)
{
    Marker caster;
    place(caster, Vector3(100.0f, 100.0f, 0.0f));
    const ShadowTypeInfo decal = request(SHADOW_DECAL, "blob", 20.0f, 20.0f);
    ASSERT_NE(manager().addObjectShadow(&caster, &decal, nullptr), nullptr);
    freeDecal(Vector3(200.0f, 200.0f, 0.0f), 20.0f);
    EXPECT_EQ(frame(), 2);
    // The object decal drops out while this is set, leaving the free decal as the 1.
    backend.shadowMapActive = true;
    EXPECT_EQ(frame(), 1);
}

TEST_F(ShadowDecalTest, ProjectionsOutsideTheViewOrTooLargeForTheBuffersDrawNoPatch)
{
    Marker tower;
    // The box covers x and y 190 to 220 about the tower's offset centre, a patch small enough for
    // the ring.
    Y3DProjectedShadow* shadow =
        projection(tower, Vector3(200.0f, 200.0f, 20.0f), Vector3(5.0f, 5.0f, -10.0f), Vector3(15.0f, 15.0f, 12.0f));
    ASSERT_NE(shadow, nullptr);
    Y3DShadowTexture& texture = *shadow->getTexture();
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(manager().getFrameCounts().projections, 1);

    // Far outside the view: not drawn, not counted.
    place(tower, Vector3(200.0f, 200.0f, -20000.0f));
    EXPECT_EQ(frame(), 0);
    // 70 x 70 cells: more than the 4,096 positions of the shared ring.
    place(tower, Vector3(250.0f, 250.0f, 20.0f));
    // Written straight into the texture's bounds. 70 cells a side need 71 x 71 = 5,041 positions,
    // so the patch is left out whole and counted as skipped, unlike a decal, which is cut to its
    // middle.
    texture.boxExtent = Vector3(350.0f, 350.0f, 12.0f);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(manager().getFrameCounts().skippedPatches, 1);
}

// Models beside a tower, found through the partition: the one inside the projection's box takes the
// projection, the one outside it (though inside the search radius) and the one far away do not.
TEST_F(ShadowDecalTest, AProjectionFallsOnTheModelsInsideItsBoxBesideTheCaster)
{
    ClientHarness client;
    // The draw modules have to be registered before the load below, which names Y3DModelDraw in
    // its text.
    for (const ModuleKindBuild& build : drawModuleKindBuilds())
        client.h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                            MODULE_IFACE_DRAW);
    client.h.load("Object TestSlab\n  Draw = Y3DModelDraw ModuleTag_Draw\n    DefaultConditionState\n"
                  "      Model = Slab\n    End\n  End\nEnd\n");
    ThingClientInterface* previousClient = TheThingClient;
    TheThingClient = &client.client;
    MemoryFileFactoryClass files;
    // A slab 10 x 10 x 4 whose mesh has no collision flags: the box test is on its bounds.
    ModelFileBuilder slab;
    slab.Mesh(Glowing_Box_Mesh("Slab", "", Vector3(0.0f, 0.0f, 2.0f), Vector3(5.0f, 5.0f, 2.0f), 0xFFC0C0C0u));
    files.Add("slab.y3d", slab.Bytes());
    Y3DAssetManager assets;
    // Lets the first use of the model name Slab read slab.y3d from the memory files.
    assets.Set_Load_On_Demand(true);
    auto* scene = new SimpleSceneClass;
    // Set before the first model is made, since the draw modules take their scene from this
    // global.
    TheDrawModuleScene = scene;
    // Gives the object a position for the partition search and its render object the same place
    // through the draw module. Both are needed: one finds the model, the other supplies the bounds
    // for the box test.
    const auto model = [&](float x, float y) {
        Object* object = client.h.create("TestSlab");
        object->getDrawable()->bindToObject(object);
        object->setPosition(Coord3D{x, y, 0.0f});
        auto* draw = dynamic_cast<Y3DModelDraw*>(object->getDrawable()->drawModulesWithoutPush()[0]);
        Matrix3D placement;
        placement.Set_Translation(Vector3(x, y, 0.0f));
        draw->doDrawModule(&placement);
        draw->renderObject()->Set_Shown(true); // as the scene's visibility pass leaves what it sees
        return object;
    };
    // The slab covers x 210 to 220 and y 195 to 205, wholly inside the projection's box.
    Object* beside = model(215.0f, 200.0f);
    model(200.0f, 250.0f); // inside the search radius, outside the box
    model(400.0f, 400.0f);

    // The box x 190..230, y 190..210 over the heights; the sphere round it reaches 102 units.
    Marker tower;
    // The radius is the length of (20, 10, 100), about 102.5. The slab 50 units away is therefore
    // found by the search, and the box has to turn it down; the one at (400, 400) is about 283
    // away.
    Y3DProjectedShadow* shadow =
        projection(tower, Vector3(200.0f, 200.0f, 0.0f), Vector3(10.0f, 0.0f, 0.0f), Vector3(20.0f, 10.0f, 100.0f));
    ASSERT_NE(shadow, nullptr);
    ASSERT_EQ(frame(), 2) << "the terrain patch and one receiver";
    EXPECT_EQ(manager().getFrameCounts().receivers, 1);
    // Just the object's position changes, with no doDrawModule after it, yet the model drops out:
    // the search goes by the logic object.
    beside->setPosition(Coord3D{400.0f, 420.0f, 0.0f});
    EXPECT_EQ(frame(), 1) << "no model near the tower";
    EXPECT_EQ(manager().getFrameCounts().receivers, 0);

    // The shadow and the drawables go while the scene, the assets and the client they use still
    // exist; the scene is released last of these by hand.
    shadow->release();
    // Discarding the head takes it out of the list, so the loop ends when the list is empty.
    while (client.client.drawableListHead() != nullptr)
        client.client.discardDrawable(client.client.drawableListHead());
    TheDrawModuleScene = nullptr;
    scene->Release_Ref();
    TheThingClient = previousClient;
}

TEST_F(ShadowDecalTest, TheProjectionPatchSamplesTheCellsUnderTheCasterWithTheBorder)
{
    Marker tower;
    ASSERT_NE(
        projection(tower, Vector3(200.0f, 300.0f, 20.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(10.0f, 10.0f, 10.0f)),
        nullptr);
    ASSERT_EQ(frame(), 1);
    // The ring's positions: the patch's first vertex is the world corner (190, 290) at the height
    // of array cell (19 + 4, 29 + 4).
    const auto* ring = reinterpret_cast<const std::vector<uint8_t>*>(
        shadows->getVolumetricShadowManager()->peekDynamicVertices()->Get_Core_Buffer());
    ASSERT_NE(ring, nullptr);
    const auto* first = reinterpret_cast<const Vector3*>(ring->data());
    EXPECT_EQ(first->X, 190.0f);
    EXPECT_EQ(first->Y, 290.0f);
    // (23 + 66) * 0.625 = 55.625, with no lift, where a decal adds 0.1.
    EXPECT_NEAR(first->Z, float((19 + BORDER) + 2 * (29 + BORDER)) * 0.625f, 1e-4f);
    EXPECT_NEAR(terrain->heightAndNormalAt(190.0f, 290.0f, nullptr), first->Z, 1e-3f) << "the patch lies on the ground";
}

TEST_F(ShadowDecalTest, StandingVisibleTreesThatCastOneGetTheTreeBuffersShadowDecal)
{
    Tests::MemoryFileFactoryClass files;
    files.Add("Tree.y3d", Tests::treeModelFile());
    Y3DAssetManager assets;
    assets.Set_Load_On_Demand(true);
    // Two tree types that differ in texture and in doShadow, so the third tree tests the type's
    // flag.
    auto shady = Tests::treeData("Tree.CROWN", "Oak.tga");
    shady->doShadow = true;
    auto plain = Tests::treeData("Tree.CROWN", "Pine.tga");
    Y3DTreeBuffer& trees = *terrain->getTreeBuffer();
    trees.addTree(static_cast<DrawableID>(1), Coord3D{100.0f, 100.0f, 0.0f}, 1.0f, 0.0f, 0.0f, shady.get());
    trees.addTree(static_cast<DrawableID>(2), Coord3D{200.0f, 100.0f, 0.0f}, 1.0f, 0.0f, 0.0f, shady.get());
    trees.addTree(static_cast<DrawableID>(3), Coord3D{300.0f, 100.0f, 0.0f}, 1.0f, 0.0f, 0.0f, plain.get());
    // The indices used below rely on all three trees having been accepted.
    ASSERT_EQ(trees.getTreeCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        trees.getTree(i).visible = true;
    // Tree 1 is of the casting type but lies on the ground, and tree 2 stands but casts none,
    // which leaves tree 0.
    trees.getTree(1).toppleState = Y3DTreeBuffer::TOPPLE_DOWN;
    trees.fillBuffers();
    ASSERT_NE(trees.peekShadowDecal(), nullptr) << "made with the first fill";
    EXPECT_EQ(trees.peekShadowDecal()->getTexture()->getName(), "shadow.tga");
    // Filling the tree buffers may lock buffers too; clearing here leaves just the locks of the
    // shadow drawing.
    backend.locks.clear();
    trees.drawShadows();
    // One decal (the standing tree that casts one): the first of the frame discards both buffers.
    ASSERT_EQ(backend.locks.size(), 2u);
    EXPECT_EQ(backend.locks[0].flags, LOCK_DISCARD);
    const float size = trees.getType(0).shadowSize; // box 2 x 2: extent x + extent y
    EXPECT_EQ(size, 2.0f);
    EXPECT_EQ(trees.peekShadowDecal()->sizeX, size);
    // The y size is kept negative, the case for which the zero-size test compares absolute values.
    EXPECT_EQ(trees.peekShadowDecal()->sizeY, -size);
    global.useShadowDecals = false;
    backend.locks.clear();
    // The decal already exists by now, so the switch is honoured while drawing as well as when a
    // shadow is requested.
    trees.drawShadows();
    EXPECT_TRUE(backend.locks.empty()) << "decals switched off";
}

} // namespace shadow_decals
