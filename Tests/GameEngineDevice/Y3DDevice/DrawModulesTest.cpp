// The device layer's draw kinds in the module registry, the default draw and the debris draw.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/Common/Thing/ModuleKindTable.h"
#include "GameEngine/Common/Thing/Y3DModuleFactory.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDefaultDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/GameEngineDevice/Y3DDevice/DefinitionReading.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tools/ModelWriter/ModelWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tests;

namespace {

// ---- The registry.

class DrawModuleFactoryTest : public ModuleTestBase {
protected:
    // The factory gets the device layer's table of kinds and must be initialised before a test
    // looks up a kind by name.
    DrawModuleFactoryTest() : modules(drawModuleKindBuilds()) { modules.init(); }
    Y3DModuleFactory modules;
};

// The test pins the order of the table as well as its names, because the checks at its end reach
// kinds by index. A kind added or moved has to be changed here too.
TEST_F(DrawModuleFactoryTest, TheNineteenDrawKindsComeInOrderWithTheDrawMask)
{
    const char* const names[] = {"Y3DDefaultDraw",
                                 "Y3DDebrisDraw",
                                 "Y3DModelDraw",
                                 "Y3DLaserDraw",
                                 "Y3DOverlordTankDraw",
                                 "Y3DOverlordTruckDraw",
                                 "Y3DOverlordAircraftDraw",
                                 "Y3DProjectileStreamDraw",
                                 "Y3DPoliceCarDraw",
                                 "Y3DRopeDraw",
                                 "Y3DScienceModelDraw",
                                 "Y3DSupplyDraw",
                                 "Y3DDependencyModelDraw",
                                 "Y3DTankDraw",
                                 "Y3DTruckDraw",
                                 "Y3DTracerDraw",
                                 "Y3DTankTruckDraw",
                                 "Y3DTreeDraw",
                                 "Y3DPropDraw"};
    // The size is asserted first, so the loop cannot read past the end of a shorter table.
    ASSERT_EQ(drawModuleKinds().size(), 19u);
    for (std::size_t i = 0; i < 19; ++i) {
        EXPECT_STREQ(drawModuleKinds()[i].name, names[i]);
        // The mask is asked from the factory and not from the table, which shows that the kind was
        // really registered under this name.
        EXPECT_EQ(modules.interfaceMaskOf(names[i], MODULE_KIND_DRAW), 0x400) << names[i];
    }
    // The four kinds without fields of their own read a bare record; the police car the truck's.
    EXPECT_STREQ(drawModuleKinds()[0].dataClass, "ModuleData");
    // Index 8 is Y3DPoliceCarDraw and index 15 is Y3DTracerDraw in the list above.
    EXPECT_STREQ(drawModuleKinds()[8].dataClass, "Y3DTruckDrawModuleData");
    EXPECT_STREQ(drawModuleKinds()[15].dataClass, "ModuleData");
}

// A kind without fields accepts an empty block, while any field in it stops the reading with an
// error that names the place.
TEST_F(DrawModuleFactoryTest, ABlockOfAKindWithoutFieldsRefusesAnyFieldWithFileAndLine)
{
    // The block parser below captures nothing, so it reaches the fixture's factory through this
    // static pointer. It must be set before the first definition is read, and again for each new
    // fixture.
    static Y3DModuleFactory* current = nullptr;
    // The row of null pointers ends the table.
    static const BlockParse blocks[] = {
        {"Draw",
         [](INI& ini) {
             const AsciiString kind = ini.nextToken();
             current->createModuleData(&ini, kind, MODULE_KIND_DRAW, "Tag");
         }},
        {nullptr, nullptr},
    };
    current = &modules;
    for (const char* kind : {"Y3DRopeDraw", "Y3DDefaultDraw", "Y3DDebrisDraw", "Y3DTracerDraw"}) {
        std::string message;
        // An empty block returns 0, so the error in the next check comes from the field and not
        // from the kind.
        EXPECT_EQ(readDefinitions(blocks, std::string("Draw ") + kind + "\nEnd\n", "Rope.ini", &message), 0) << kind;
        EXPECT_EQ(readDefinitions(blocks, std::string("Draw ") + kind + "\n  Length = 3\nEnd\n", "Rope.ini", &message),
                  ERROR_BAD_INI)
            << kind;
        EXPECT_NE(message.find("line 2 of 'Rope.ini'"), std::string::npos) << message;
    }
}

TEST_F(DrawModuleFactoryTest, DrawPoolsTakeTheirCountsAndTheNameKeyIsStable)
{
    // A registry of its own: the counts come from the pool-size table.
    MemoryPoolRegistry registry;
    // The zero counts leave the choice to the table, which gives this pool 256 blocks at first and
    // 32 more on each growth.
    MemoryPool* tank = registry.findOrCreatePool("Y3DTankDraw", 64, 0, 0);
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->getInitialCount(), 256);
    EXPECT_EQ(tank->getOverflowCount(), 32);
    std::vector<void*> blocks;
    for (int i = 0; i < 257; ++i)
        blocks.push_back(tank->allocateBlockZeroed());
    // One block more than the initial count forces a single growth: 256 + 32 is 288, though 257
    // are in use.
    EXPECT_EQ(tank->getTotalBlockCount(), 256u + 32u); // the 257th block grows the pool by 32
    // The blocks go back before the local registry is destroyed at the end of the test, since they
    // belong to its pool.
    for (void* block : blocks)
        tank->freeBlock(block);
    const struct {
        const char* pool;
        int initial;
        int overflow;
    } rows[] = {{"Y3DModelDraw", 4096, 512},
                {"Y3DDebrisDraw", 1024, 128},
                {"Y3DSupplyDraw", 40, 32},
                {"Y3DTankTruckDraw", 32, 16},
                {"Y3DPropDraw", 16, 16}};
    for (const auto& row : rows) {
        MemoryPool* pool = registry.findOrCreatePool(row.pool, 64, 0, 0);
        ASSERT_NE(pool, nullptr) << row.pool;
        EXPECT_EQ(pool->getInitialCount(), row.initial) << row.pool;
        EXPECT_EQ(pool->getOverflowCount(), row.overflow) << row.pool;
    }

    // The static key must equal the one the generator gives for the same text, and asking twice
    // must return the same value, because modules are found by comparing these keys.
    const NameKeyType key = Y3DDebrisDraw::getModuleNameKeyStatic();
    EXPECT_EQ(key, TheNameKeyGenerator->nameToKey("Y3DDebrisDraw"));
    EXPECT_EQ(Y3DDebrisDraw::getModuleNameKeyStatic(), key);
    EXPECT_EQ(Y3DDefaultDraw::getModuleNameKeyStatic(), TheNameKeyGenerator->nameToKey("Y3DDefaultDraw"));
}

// ---- Drawables with the device layer's draws, over models in memory.

constexpr const char* DrawTypes = "Object TestPiece\n"
                                  "  Draw = Y3DDebrisDraw ModuleTag_Debris\n  End\nEnd\n"
                                  "Object TestBigPiece\n  Scale = 2\n"
                                  "  Draw = Y3DDebrisDraw ModuleTag_Debris\n  End\nEnd\n";

// A world with a client, an asset manager and a scene, in which draw modules can be built over
// models held in memory. The constructor points the global variables at its own members and the
// destructor takes them back in the reverse sense, so the order in both matters.
class DrawWorld : public ::testing::Test {
protected:
    DrawWorld()
    {
        // The kinds have to be registered before the types are loaded, because the Draw lines in
        // those types name them.
        for (const ModuleKindBuild& build : drawModuleKindBuilds())
            client.h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                                MODULE_IFACE_DRAW);
        client.h.load(DrawTypes);
        // From here on drawables are looked up through this fixture's client instead of the
        // harness's own one, which the destructor puts back.
        TheThingClient = &client.client;
        // With loading on demand a model is read the first time its name is asked for. The two
        // files below are the source, so a test can name Cube and Arm without loading them first.
        assets.Set_Load_On_Demand(true);
        files.Add("Cube.y3d", Sample_Cube_File());
        files.Add("Arm.y3d", Sample_Arm_File());
        // The draws put their models into this scene, so it has to be set before the first
        // drawable is made.
        TheDrawModuleScene = scene;
    }
    // The loop in here ends because each discard takes the head off the list. The scene pointer is
    // cleared after that, and the reference from the member's new is released last.
    ~DrawWorld() override
    {
        // The drawables leave the scene before it goes.
        while (client.client.drawableListHead() != nullptr)
            client.client.discardDrawable(client.client.drawableListHead());
        TheDrawModuleScene = nullptr;
        scene->Release_Ref();
        TheThingClient = &client.h.client;
    }

    // A piece of the type at height z with its drawable bound.
    Object* place(const char* type, float z)
    {
        // The position is given to the object and to its drawable separately, because the debris
        // draw is tested against both: the object's height decides the landing, and no game loop
        // runs here to carry the position across.
        Object* object = client.h.create(type);
        object->setPosition({5.0f, 6.0f, z});
        object->getDrawable()->bindToObject(object);
        object->getDrawable()->setPosition({5.0f, 6.0f, z});
        return object;
    }
    // Gives the first draw module of the drawable, or null if it is of another kind; the types
    // above have a single one.
    static Y3DDebrisDraw* debris(Drawable* drawable)
    {
        return dynamic_cast<Y3DDebrisDraw*>(drawable->drawModulesWithoutPush()[0]);
    }
    static void draw(Y3DDebrisDraw* draw, const Matrix3D& transform = Matrix3D()) { draw->doDrawModule(&transform); }

    ClientHarness client;
    MemoryFileFactoryClass files;
    Y3DAssetManager assets;
    // The scene is counted by references and so is held by pointer; the destructor gives up this
    // reference instead of deleting it.
    SimpleSceneClass* scene = new SimpleSceneClass;
};

using DefaultDrawTest = DrawWorld;
using DebrisDrawTest = DrawWorld;

// The template name carries the model name after the slash. The default draw makes that model and
// puts it in the scene, and with nothing after the prefix it must do without one.
TEST_F(DefaultDrawTest, AModelTypeShowsItsModelAndAnEmptyNameMakesNothing)
{
    Drawable* drawable = client.client.allocateDrawable(TheThingFactory->findTemplateByName("***TESTING/Cube"), 0);
    ASSERT_NE(drawable, nullptr);
    auto* draw = dynamic_cast<Y3DDefaultDraw*>(drawable->drawModulesWithoutPush()[0]);
    ASSERT_NE(draw, nullptr);
    ASSERT_NE(draw->renderObject(), nullptr);
    EXPECT_EQ(draw->renderObject()->Peek_Scene(), scene);
    // The model's user data leads back to the drawable, so code that has just the render object
    // can find its owner.
    auto* info = static_cast<DrawableRenderInfo*>(draw->renderObject()->Get_User_Data());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->drawable, drawable);
    Matrix3D moved;
    moved.Set_Translation({1.0f, 2.0f, 3.0f});
    // The draw hands the given transform to the model: the Y of 2 in the translation must arrive
    // there.
    draw->doDrawModule(&moved);
    EXPECT_FLOAT_EQ(draw->renderObject()->Get_Transform().Get_Translation().Y, 2.0f);

    Drawable* empty = client.client.allocateDrawable(TheThingFactory->findTemplateByName("***TESTING"), 0);
    auto* nothing = dynamic_cast<Y3DDefaultDraw*>(empty->drawModulesWithoutPush()[0]);
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->renderObject(), nullptr);
    // There is no result to check here. The three calls must simply return when the draw has no
    // model.
    nothing->doDrawModule(&moved);
    nothing->reactToTransformChange(&moved, nullptr, 0.0f);
    nothing->setShadowsEnabled(false);
}

TEST_F(DefaultDrawTest, TheDrawsCastTheirShadowsAndPassTheirFlagsOn)
{
    // The test swaps the global settings for its own and restores the old pointer at the end, so
    // later tests don't read a destroyed object. Volume shadows are switched on before the first
    // draw is made, since the shadow is created along with the model.
    GlobalData global;
    GlobalData* previousGlobal = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    global.useShadowVolumes = true;
    RecordingBackend backend;
    // The backend is set before the shadow manager is built and taken away after the inner block
    // has destroyed it, so the manager has a backend for its whole life.
    RenderDevice::Set_Render_Backend(&backend);
    {
        Y3DShadowManager shadows;
        // The default draw's model casts a volume shadow.
        Drawable* cube = client.client.allocateDrawable(TheThingFactory->findTemplateByName("***TESTING/Cube"), 0);
        auto* draw = dynamic_cast<Y3DDefaultDraw*>(cube->drawModulesWithoutPush()[0]);
        ASSERT_NE(draw, nullptr);
        // The pointer is asserted before use: without a shadow the flag checks below would read
        // through null.
        ASSERT_NE(draw->shadow(), nullptr);
        EXPECT_EQ(draw->shadow()->enabled, 1);
        // The draw forwards both flags to the shadow it already has.
        draw->setShadowsEnabled(false);
        draw->setFullyObscuredByShroud(true);
        EXPECT_EQ(draw->shadow()->enabled, 0);
        EXPECT_EQ(draw->shadow()->obscuredByShroud, 1);

        // A debris piece casts the shadow it is given with its model, none for type 0.
        Object* shaded = place("TestPiece", 10.0f);
        Y3DDebrisDraw* piece = debris(shaded->getDrawable());
        // The flag is set while the piece has no model and no shadow yet. The draw has to remember
        // it and apply it when setModelName makes the shadow.
        piece->setShadowsEnabled(false);
        piece->setModelName("Cube", 0, SHADOW_VOLUME);
        ASSERT_NE(piece->shadow(), nullptr);
        EXPECT_EQ(piece->shadow()->enabled, 0) << "made with the draw's flag";
        piece->setShadowsEnabled(true);
        EXPECT_EQ(piece->shadow()->enabled, 1);
        Y3DDebrisDraw* plain = debris(place("TestPiece", 10.0f)->getDrawable());
        plain->setModelName("Cube", 0, 0);
        // Type 0 leaves out just the shadow; the model is still made.
        EXPECT_NE(plain->renderObject(), nullptr);
        EXPECT_EQ(plain->shadow(), nullptr);

        // The shadows go back to the manager with their draws, before it goes.
        while (client.client.drawableListHead() != nullptr)
            client.client.discardDrawable(client.client.drawableListHead());
    }
    RenderDevice::Set_Render_Backend(nullptr);
    TheWritableGlobalData = previousGlobal;
}

// The type's scale of 2 goes into the three rotation columns of the transform. The translation, in
// W, must stay as it is, or the piece would be drawn at 14, 16, 18 instead of 7, 8, 9.
TEST_F(DebrisDrawTest, ScaleTwoDoublesTheRotationColumnsAndKeepsTheTranslation)
{
    Object* piece = place("TestBigPiece", 10.0f);
    Y3DDebrisDraw* draw = debris(piece->getDrawable());
    ASSERT_NE(draw, nullptr);
    draw->setModelName("Cube", 0, 0);
    ASSERT_NE(draw->renderObject(), nullptr);
    Matrix3D turned;
    // A quarter turn about Z. Its entries lie off the diagonal, so scaling just the diagonal would
    // be noticed.
    turned.Row[0] = {0.0f, -1.0f, 0.0f, 7.0f};
    turned.Row[1] = {1.0f, 0.0f, 0.0f, 8.0f};
    turned.Row[2] = {0.0f, 0.0f, 1.0f, 9.0f};
    draw->doDrawModule(&turned);
    const Matrix3D& posed = draw->renderObject()->Get_Transform();
    // -1 x 2 is -2, and the other two columns are doubled in the same way.
    EXPECT_FLOAT_EQ(posed.Row[0].Y, -2.0f);
    EXPECT_FLOAT_EQ(posed.Row[1].X, 2.0f);
    EXPECT_FLOAT_EQ(posed.Row[2].Z, 2.0f);
    EXPECT_FLOAT_EQ(posed.Row[0].W, 7.0f);
    EXPECT_FLOAT_EQ(posed.Row[1].W, 8.0f);
    EXPECT_FLOAT_EQ(posed.Row[2].W, 9.0f);
}

// The piece lies at height 0, so it counts as landed as soon as the draw is willing to test for
// it. That makes the number of counted draws the single thing that holds the phase back.
TEST_F(DebrisDrawTest, TheModelIsSetOnceAndStopHoldsTheFlyingAnimationAfterLanding)
{
    Object* piece = place("TestPiece", 0.0f);
    Y3DDebrisDraw* draw = debris(piece->getDrawable());
    ASSERT_NE(draw, nullptr);
    draw->setModelName("Arm", 0x00112233, 0);
    RenderObjClass* model = draw->renderObject();
    ASSERT_NE(model, nullptr);
    draw->setModelName("Cube", 0x00445566, 0);
    EXPECT_EQ(draw->renderObject(), model); // a second model is ignored

    // The third name is the word for stopping, matched without regard to case. It loads no
    // animation: the final phase reuses the flying one and holds it.
    draw->setAnimNames("Arm.Swing", "Arm.Swing", "sToP", nullptr);
    EXPECT_TRUE(draw->finalHold());
    EXPECT_EQ(draw->animation(Y3DDebrisDraw::PHASE_FINAL), draw->animation(Y3DDebrisDraw::PHASE_FLYING));
    // On the ground from the start: the landing test needs more than three draws.
    for (int i = 1; i <= 4; ++i) {
        // The class name is needed because the local variable called draw hides the helper.
        DrawWorld::draw(draw);
        EXPECT_EQ(draw->phase(), Y3DDebrisDraw::PHASE_INITIAL) << "draw " << i;
    }
    // A render-only frame poses but counts nothing.
    client.client.setRenderOnlyMarkers(true, true);
    DrawWorld::draw(draw);
    client.client.setRenderOnlyMarkers(false, false);
    EXPECT_EQ(draw->drawCount(), 4);
    EXPECT_EQ(draw->phase(), Y3DDebrisDraw::PHASE_INITIAL);

    DrawWorld::draw(draw);
    // The fifth counted draw finds four before it, more than three, and goes straight from the
    // initial to the final phase without passing through flight.
    EXPECT_EQ(draw->phase(), Y3DDebrisDraw::PHASE_FINAL);
    auto* arm = dynamic_cast<Animatable3DObjClass*>(model);
    ASSERT_NE(arm, nullptr);
    // The starting values are ones the model would not report here, so the checks show that the
    // call filled them in.
    float frame = -1.0f;
    int32_t frames = 0;
    int32_t mode = -1;
    float speed = 0.0f;
    EXPECT_EQ(arm->Peek_Animation_And_Info(frame, frames, mode, speed), draw->animation(Y3DDebrisDraw::PHASE_FLYING));
    // Manual mode with frame 0 means the animation does not run by itself: the piece lies still in
    // the first pose of its flying animation.
    EXPECT_EQ(mode, Animatable3DObjClass::ANIM_MODE_MANUAL);
    EXPECT_FLOAT_EQ(frame, 0.0f);
}

// Landing is judged from the object, so a drawable without one has no landing to find. The phases
// can then move on just by the animations.
TEST_F(DebrisDrawTest, WithoutAnObjectAHierarchicalPieceStaysInFlight)
{
    Drawable* drawable = client.client.allocateDrawable(client.h.thing("TestPiece"), 0);
    Y3DDebrisDraw* draw = debris(drawable);
    ASSERT_NE(draw, nullptr);
    draw->setModelName("Arm", 0, 0);
    draw->setAnimNames("Arm.Swing", "Arm.Swing", "Arm.Swing", nullptr);
    DrawWorld::draw(draw);
    // Let the initial animation run to its end.
    YY3D::Sync(YY3D::Get_Sync_Time() + 5000);
    // The result is not used. Asking for a bone makes the model work out its pose at the new time,
    // so that the next draw sees the animation as finished.
    draw->renderObject()->Get_Bone_Transform(1);
    DrawWorld::draw(draw);
    EXPECT_EQ(draw->phase(), Y3DDebrisDraw::PHASE_FLYING);
    for (int i = 0; i < 20; ++i)
        DrawWorld::draw(draw);
    // Twenty more draws are far over the three that the landing test needs, so it is the missing
    // object that keeps the piece in flight.
    EXPECT_EQ(draw->phase(), Y3DDebrisDraw::PHASE_FLYING);

    // A mesh passes the first two phases in two draws.
    Drawable* other = client.client.allocateDrawable(client.h.thing("TestPiece"), 0);
    // The cube has no skeleton and no animation to wait for, so the first draw moves it to flying
    // and the second to final, even without an object.
    Y3DDebrisDraw* cube = debris(other);
    cube->setModelName("Cube", 0, 0);
    DrawWorld::draw(cube);
    DrawWorld::draw(cube);
    EXPECT_EQ(cube->phase(), Y3DDebrisDraw::PHASE_FINAL);
}

// This goes the way the game logic does, through the client and a settings record, instead of
// calling the draw directly. Model, colour and animations must all arrive in the one call.
TEST_F(DebrisDrawTest, TheLogicsDebrisLookReachesTheDraw)
{
    Object* piece = place("TestPiece", 20.0f);
    DebrisDrawSettings settings;
    settings.modelName = "Arm";
    settings.colour = 0x00334455;
    // The three names are for the initial, flying and final phases, in that order, and a final
    // name of Stop asks for the hold as above.
    settings.animations.push_back({"Arm.Swing", "Arm.Swing", "Stop"});
    client.client.drawableSetDebrisLook(*piece->getDrawable(), settings);
    Y3DDebrisDraw* draw = debris(piece->getDrawable());
    EXPECT_NE(draw->renderObject(), nullptr);
    EXPECT_NE(draw->animation(Y3DDebrisDraw::PHASE_INITIAL), nullptr);
    EXPECT_TRUE(draw->finalHold());
}

// Saving, loading into a new piece and saving again shows that what is written is also read back,
// in the same order. A field missed on either side would shift or change the bytes.
TEST_F(DebrisDrawTest, SaveLoadSaveGivesTheSameBytes)
{
    Object* piece = place("TestPiece", 20.0f);
    Y3DDebrisDraw* draw = debris(piece->getDrawable());
    draw->setModelName("Arm", 0x00102030, 0);
    draw->setAnimNames("Arm.Swing", "Arm.Swing", "STOP", nullptr);
    // The two draws move the draw count away from its starting value, so a loaded piece that kept
    // its own count would be noticed.
    DrawWorld::draw(draw);
    DrawWorld::draw(draw);
    SaveMemoryXfer saved;
    draw->xfer(saved);

    // The copy gets no model and no animations of its own, so whatever it has afterwards came from
    // the saved data.
    Drawable* copy = client.client.allocateDrawable(client.h.thing("TestPiece"), 0);
    Y3DDebrisDraw* loaded = debris(copy);
    LoadMemoryXfer reader(saved.bytes());
    loaded->xfer(reader);
    // The model itself is rebuilt during loading, ready for drawing without another setModelName.
    EXPECT_NE(loaded->renderObject(), nullptr);
    EXPECT_EQ(loaded->drawCount(), draw->drawCount());
    EXPECT_EQ(loaded->phase(), draw->phase());
    EXPECT_TRUE(loaded->finalHold());
    SaveMemoryXfer again;
    loaded->xfer(again);
    // This comparison also covers saved values that have no check of their own above, such as the
    // colour.
    EXPECT_EQ(again.bytes(), saved.bytes());
}

} // namespace
