/*
 * Loads effect lists from definition text, plays them at objects, positions and bones, and checks
 * what reaches the client. Each test builds its own EffectWorld, which points the engine's globals
 * at a real cell partition and at recorders, and puts the globals back when it ends. Sounds and
 * scorch marks land in the shared effectLog() in the order they play, while the recorders keep
 * details such as positions, radii and owners. Since a list plays only where the local player sees
 * clear, a test has to reveal its spot before it can expect any effect.
 */
#include "GameEngine/GameClient/FXList.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "Tests/Support/ParticleFixtures.h"
#include "Tests/Support/PartitionTestSupport.h"
#include "Tests/Support/RecordingEffects.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Tests;

namespace {

constexpr uint16_t LOCAL_PLAYER_MASK = 1u << 1; // the fake player list's local player is index 1

// FXTarget's radius of 10 is what the light pulse test scales from. FXBoned names the draw module
// that EffectWorld registers, so these types can load only after that registration.
const char* const EffectTypes = "Object FXTarget\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n"
                                "  GeometryHeight = 5\nEnd\n"
                                "Object FXTracer\nEnd\n"
                                "Object FXBoned\n  Draw = FXBoneDraw ModuleTag_Draw\n  End\nEnd\n";

// A model whose bones "Muzzle" (start index 0) and "Muzzle01", "Muzzle02" (start index 1) lie at
// x = 1, 2 and 100; it keeps every question it is asked.
class BoneTableDraw : public DrawModule, public ObjectDrawInterface {
    MODULE_GLUE_WITH_NAMES(BoneTableDraw, ModuleData, "FXBoneDraw", "TestFXBoneDraw")
public:
    BoneTableDraw(Thing* thing, const ModuleData* data) : DrawModule(thing, data) {}
    // Hands the drawable's callers the bone and weapon-fire answers below.
    ObjectDrawInterface* getObjectDrawInterface() override { return this; }
    void doDrawModule(const Matrix3D*) override {}
    void replaceModelConditionState(const ModelConditionFlags&) override {}
    void setHidden(bool) override {}
    void replaceIndicatorColor(Color) override {}
    void setTerrainDecal(int32_t) override {}
    void setTerrainDecalOpacity(float) override {}
    void setShadowsEnabled(bool) override {}
    // The answer depends on startIndex alone: 0 gives the one bone at x = 1, any other value the
    // two at x = 2 and x = 100. The name and the maximum are only written to the log. Positions
    // are relative to the model, so an object at x = 55 has its first bone at 56.
    int32_t getCurrentBonePositions(const char* boneName, int32_t startIndex, Coord3D* positions, Matrix3D* transforms,
                                    int32_t maximum) const override
    {
        asked().push_back(std::string(boneName) + " " + std::to_string(startIndex) + " " + std::to_string(maximum));
        const std::vector<float> xs = startIndex == 0 ? std::vector<float>{1.0f} : std::vector<float>{2.0f, 100.0f};
        for (std::size_t bone = 0; bone < xs.size(); ++bone) {
            positions[bone] = Coord3D{xs[bone], 0.0f, 0.0f};
            transforms[bone].Make_Identity();
        }
        return static_cast<int32_t>(xs.size());
    }
    // The model plays a weapon's fire effects itself (at its muzzle bones).
    bool handleWeaponFireFX(const WeaponFireFXInfo& shot) override
    {
        asked().push_back("fire slot " + std::to_string(shot.slot));
        // True tells the caller that the shot's effect is taken care of, so the weapon's own list
        // must not play as well.
        return true;
    }
    // One log for all instances, so a test can read it without reaching the module, and a const
    // method can add to it. It outlives the worlds, which is why EffectWorld clears it on
    // construction.
    static std::vector<std::string>& asked()
    {
        static std::vector<std::string> questions;
        return questions;
    }
};

// The effect-list store over a client with particles, a real cell partition (cells of 10) for the
// shroud tests, and recorders for sounds, light pulses and scorch marks.
class EffectWorld {
public:
    EffectWorld()
    {
        effectLog().clear();
        BoneTableDraw::asked().clear();
        // The pool registry is global and outlasts this world, so the row is added by the first
        // world only.
        if (!theMemoryPoolRegistry().hasPoolSizeRow("TestFXBoneDraw"))
            theMemoryPoolRegistry().addPoolSizeRow("TestFXBoneDraw", 16, 16);
        // Has to come before the types are loaded, because FXBoned refers to this module by name.
        particles.c.h.modules.registerModuleKind(&BoneTableDraw::createInstance, &createModuleDataOf<ModuleData>,
                                                 MODULE_KIND_DRAW, "FXBoneDraw", MODULE_IFACE_DRAW);
        particles.c.h.load(EffectTypes);
        // Set before grid.init() so that the cells are 10 units wide; the tests' usual spot (55,
        // 55) is then the middle of a cell.
        particles.data.partitionCellSize = 10.0f;
        // Taken before any of these globals is replaced. The values fill Saved by position, so the
        // order here has to follow its fields. TheThingClient is not among them: the destructor
        // points it back at the harness's client.
        m_saved = {ThePartitionManager, TheTerrainLogic, TheGhostObjectManager, TheAudio, TheDisplay, TheGameClient};
        TheTerrainLogic = &terrain;
        TheGhostObjectManager = &ghosts;
        ThePartitionManager = &grid;
        grid.init();
        TheAudio = &audio;
        TheDisplay = &display;
        TheGameClient = &client;
    }
    ~EffectWorld()
    {
        // The harness inside `particles` is destroyed after `client`, so the global must not go on
        // pointing at `client`. Where makeRealDrawables() was not called, this changes nothing.
        TheThingClient = &particles.c.h.client;
        // Discarding takes the drawable off the list, so the loop reads the head afresh instead of
        // stepping through next().
        while (client.drawableListHead() != nullptr)
            client.discardDrawable(client.drawableListHead());
        store.reset();
        ThePartitionManager = m_saved.partition;
        TheTerrainLogic = m_saved.terrain;
        TheGhostObjectManager = m_saved.ghosts;
        TheAudio = m_saved.audio;
        TheDisplay = m_saved.display;
        TheGameClient = m_saved.client;
    }
    EffectWorld(const EffectWorld&) = delete;
    EffectWorld& operator=(const EffectWorld&) = delete;

    // An override load is given a map's path, a normal one the game's data path. A failed
    // ASSERT_EQ leaves only this function, not the test that called it, so the test runs on with
    // whatever was defined before.
    void load(const std::string& text, INILoadMode mode = INI_LOAD_NORMAL)
    {
        ASSERT_EQ(
            loadDefinitions(text, mode, mode == INI_LOAD_OVERRIDE ? "Maps\\Test\\map.ini" : "Data\\INI\\Test.ini"), "");
    }
    const FXList* fx(const char* name) const { return store.findByName(AsciiString(name)); }
    // One list named FX_Test holding one step.
    const FXList* single(const std::string& step)
    {
        // Each call redefines the same FX_Test, and a redefined list keeps its address. A pointer
        // from an earlier call therefore plays the newest step, so a test has to finish with one
        // list before it asks for the next.
        load("FXList FX_Test\n" + step + "End\n");
        return fx("FX_Test");
    }
    Object* place(float x, float y)
    {
        Object* object = particles.c.h.create("FXTarget");
        object->setPosition({x, y, 0.0f});
        // Brings the partition up to date with the new position, along with any reveal made just
        // before.
        grid.update();
        return object;
    }
    // Reaches 15 units: around x = 55 that is 40 to 70, so 56 and 57 are seen and 155 is not.
    void reveal(float x, float y) { grid.revealAreaForPlayerMask(x, y, 15.0f, LOCAL_PLAYER_MASK); }
    // Takes back one reveal() and so needs the same spot and radius.
    void unreveal(float x, float y) { grid.undoRevealAreaForPlayerMask(x, y, 15.0f, LOCAL_PLAYER_MASK); }
    // Drawables are real client drawables from here on (tracers).
    void makeRealDrawables() { TheThingClient = &client; }

    // Declared first, so the harness exists before the members below and is destroyed after them.
    ParticleWorld particles;
    PartitionTerrain terrain;
    RecordingGhostManager ghosts;
    CellPartitionManager grid;
    RecordingEffectsAudio audio;
    RecordingEffectsDisplay display;
    EffectsClient client;
    FXListStore store;

private:
    struct Saved {
        PartitionManager* partition;
        TerrainLogic* terrain;
        GhostObjectManager* ghosts;
        AudioManager* audio;
        Display* display;
        GameClient* client;
    } m_saved{};
};

// Covers the name that means no effect, and redefinition in a normal load, where the later block
// does not add to the earlier one.
TEST(FXListTest, NoneInAnyCaseIsNoListAndALaterBlockReplacesTheWholeList)
{
    EffectWorld world;
    world.load("FXList None\n  Sound\n    Name = A\n  End\nEnd\n"
               "FXList FX_Two\n  Sound\n    Name = A\n  End\n  Sound\n    Name = B\n  End\nEnd\n");
    for (const char* none : {"None", "none", "NONE"})
        EXPECT_EQ(world.fx(none), nullptr) << none;
    const FXList* two = world.fx("FX_Two");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->nuggets().size(), 2u);

    world.load("FXList FX_Two\n  TerrainScorch\n    Type = SCORCH_2\n  End\nEnd\n");
    EXPECT_EQ(world.fx("FX_Two"), two) << "the list keeps its address";
    // Read through the old pointer: both sounds are gone and only the scorch mark is left.
    ASSERT_EQ(two->nuggets().size(), 1u);
    // Scorch types are stored from zero, so SCORCH_2 is 1.
    EXPECT_EQ(dynamic_cast<const TerrainScorchFXNugget*>(two->nuggets()[0])->type, 1);
    EXPECT_EQ(findDefinition<FXList>(DefinitionKind::FX_LIST, AsciiString("FX_Two")), two);
}

TEST(FXListTest, UnknownStepsFieldsAndValuesAreDefinitionErrorsThatKeepTheEarlierList)
{
    EffectWorld world;
    world.load("FXList FX_Keep\n  Sound\n    Name = Kept\n  End\nEnd\n");
    // An unknown step, an unknown field and two unknown values. Each follows a valid Sound step
    // named New, so a list changed while it was still being read would show New, or two steps, in
    // the checks below.
    for (const char* bad : {"  Smoke\n  End\n", "  Sound\n    Volume = 3\n  End\n",
                            "  ViewShake\n    Type = HUGE\n  End\n", "  TerrainScorch\n    Type = SCORCH_5\n  End\n"})
        EXPECT_NE(loadDefinitions(std::string("FXList FX_Keep\n  Sound\n    Name = New\n  End\n") + bad + "End\n"), "")
            << bad;
    ASSERT_EQ(world.fx("FX_Keep")->nuggets().size(), 1u);
    EXPECT_EQ(dynamic_cast<const SoundFXNugget*>(world.fx("FX_Keep")->nuggets()[0])->name, AsciiString("Kept"));
}

TEST(FXListTest, NothingPlaysWhereTheLocalPlayerDoesNotSeeClear)
{
    EffectWorld world;
    const FXList* list = world.single("  Sound\n    Name = Boom\n  End\n  TerrainScorch\n    Type = SCORCH_1\n  End\n");
    Object* target = world.place(55.0f, 55.0f);
    const Coord3D spot{55.0f, 55.0f, 0.0f};

    // The object stands in the partition already, but nothing has been revealed yet.
    list->playAtObject(target, nullptr);
    list->playAtPosition(&spot);
    EXPECT_TRUE(effectLog().empty()) << "shrouded";

    world.reveal(55.0f, 55.0f);
    world.grid.update();
    list->playAtObject(target, nullptr);
    list->playAtPosition(&spot);
    // Steps play in the order they are written, first for the object and then for the position.
    // SCORCH_1 is logged as 0.
    EXPECT_EQ(effectLog(), (std::vector<std::string>{"sound Boom", "scorch 0", "sound Boom", "scorch 0"}));
    ASSERT_EQ(world.audio.events.size(), 2u);
    // A sound played at an object carries its owner's player index; one played at a position
    // carries the coordinates.
    EXPECT_EQ(world.audio.events[0].playerIndex, target->getControllingPlayer()->getPlayerIndex());
    EXPECT_EQ(world.audio.events[1].position.x, 55.0f);

    effectLog().clear();
    // The spot has now been seen once and is out of sight again, which must silence the list just
    // as the untouched shroud did.
    world.unreveal(55.0f, 55.0f);
    world.grid.update();
    list->playAtObject(target, nullptr);
    list->playAtPosition(&spot);
    list->playAtPosition(nullptr);
    EXPECT_TRUE(effectLog().empty()) << "fogged";
}

TEST(FXListTest, TheGameClientPlaysTheListsTheLogicQueues)
{
    EffectWorld world;
    world.reveal(55.0f, 55.0f);
    const FXList* list = world.single("  Sound\n    Name = Queued\n  End\n");
    Object* target = world.place(55.0f, 55.0f);
    LogicToClient queue(&world.client);
    queue.playFXListAtObject(list, target->getID(), INVALID_ID);
    queue.playFXListAtPosition(list, Coord3D{60.0f, 50.0f, 0.0f});
    // A request without a list is accepted and leaves nothing to play: three requests, two sounds.
    queue.playFXListAtPosition(nullptr, Coord3D{60.0f, 50.0f, 0.0f});
    EXPECT_TRUE(effectLog().empty()) << "nothing before the client's turn";
    queue.flush();
    ASSERT_EQ(world.audio.events.size(), 2u);
    EXPECT_EQ(world.audio.events[0].playerIndex, target->getControllingPlayer()->getPlayerIndex());
    EXPECT_EQ(world.audio.events[1].position.x, 60.0f);
}

TEST(FXListTest, AWeaponsFireEffectPlaysAtTheShooterOrForAContactWeaponAtTheAimPoint)
{
    EffectWorld world;
    // Has to come before the objects are placed, so that their drawables are made by the client
    // that will play the effects.
    world.makeRealDrawables();
    world.reveal(55.0f, 55.0f);
    const FXList* list = world.single("  Sound\n    Name = Bang\n  End\n");
    Object* shooter = world.place(55.0f, 55.0f);
    shooter->getDrawable()->setPosition({55.0f, 55.0f, 0.0f});
    LogicToClient queue(&world.client);
    WeaponFireEffect effect;
    effect.fx = list;
    // At x = 155 it is 100 units from the shooter, far outside the revealed 15, so sound or
    // silence tells which of the two points was used.
    effect.aimPoint = {155.0f, 55.0f, 0.0f}; // not seen by the local player

    queue.drawableFireWeapon(shooter->getDrawable(), effect);
    EXPECT_TRUE(effectLog().empty()) << "nothing before the client's turn";
    queue.flush();
    ASSERT_EQ(effectLog(), (std::vector<std::string>{"sound Bang"}));
    EXPECT_EQ(world.audio.events[0].position.x, 55.0f) << "at the shooter";

    effect.contactWeapon = true;
    queue.drawableFireWeapon(shooter->getDrawable(), effect);
    queue.flush();
    // The count stays at 1 although the shooter itself is in plain sight: for a contact weapon the
    // aim point alone decides.
    EXPECT_EQ(effectLog().size(), 1u) << "a contact weapon plays at its unseen aim point: nothing";
    world.reveal(155.0f, 55.0f);
    world.grid.update();
    queue.drawableFireWeapon(shooter->getDrawable(), effect);
    queue.flush();
    ASSERT_EQ(effectLog().size(), 2u);
    EXPECT_EQ(world.audio.events[1].position.x, 155.0f);

    // A model that plays the fire effect itself takes it: the list does not play again.
    Object* boned = world.particles.c.h.create("FXBoned");
    boned->getDrawable()->setPosition({55.0f, 55.0f, 0.0f});
    effect.slot = 1;
    // The effect is still a contact one and its aim point is now revealed, so the list would be
    // heard if it played; silence can only come from the model taking the shot.
    queue.drawableFireWeapon(boned->getDrawable(), effect);
    queue.flush();
    EXPECT_EQ(effectLog().size(), 2u);
    EXPECT_EQ(BoneTableDraw::asked(), (std::vector<std::string>{"fire slot 1"}));
    // The objects go while their drawables are still this client's.
    world.particles.c.h.logic.reset();
}

TEST(FXListTest, TracerProbabilityTravelTimeAndAMissingType)
{
    EffectWorld world;
    world.makeRealDrawables();
    world.reveal(55.0f, 55.0f);
    const Coord3D from{55.0f, 55.0f, 0.0f};

    const FXList* never = world.single("  Tracer\n    TracerName = FXTracer\n    Probability = 0\n  End\n");
    // A hundred plays, so that even a small chance of a tracer would most likely show.
    for (int play = 0; play < 100; ++play)
        never->playAtPosition(&from, nullptr, 0.0f, &from);
    EXPECT_EQ(world.client.drawableCount(), 0u);

    // `callerSpeed` is the speed handed in with the play call, used by the rows that define no
    // Speed; `frames` is the tracer's expected life.
    struct Case {
        const char* fields;
        Coord3D to;
        float callerSpeed;
        uint32_t frames;
    };
    // Life is the distance less the tracer's length, divided by the speed per frame and multiplied
    // by DecayAt. A defined Speed is per second, so 300 is 10 a frame; the caller's speed is per
    // frame already. The third row gives 20 / 4 x 1.5 = 7.5, which becomes 8. With no distance or
    // no speed the life is one frame.
    const Case cases[] = {
        {"    Speed = 300\n    Length = 10\n", from, 0.0f, 1},                   // equal positions
        {"    Speed = 300\n    Length = 10\n", {85.0f, 55.0f, 0.0f}, 0.0f, 2},   // (30 - 10) / 10
        {"    Length = 10\n    DecayAt = 1.5\n", {85.0f, 55.0f, 0.0f}, 4.0f, 8}, // 20 / 4 x 1.5
        {"    Length = 10\n", {85.0f, 55.0f, 0.0f}, 0.0f, 1},                    // no speed at all
    };
    for (const Case& row : cases) {
        const FXList* tracer =
            world.single(std::string("  Tracer\n    TracerName = FXTracer\n") + row.fields + "  End\n");
        tracer->playAtPosition(&from, nullptr, row.callerSpeed, &row.to);
        Drawable* made = world.client.drawableListHead();
        ASSERT_NE(made, nullptr) << row.fields;
        EXPECT_EQ(made->expirationFrame(), world.particles.c.h.frame() + row.frames) << row.fields;
        EXPECT_EQ(made->getPosition()->x, 55.0f);
        // Empties the client again, so the list head in the next round is that round's tracer.
        world.client.discardDrawable(made);
    }

    // The step with the unknown type comes first, so the sound is heard only if the failure does
    // not end the list.
    const FXList* missing =
        world.single("  Tracer\n    TracerName = NoSuchTracer\n  End\n  Sound\n    Name = After\n  End\n");
    EXPECT_NO_THROW(missing->playAtPosition(&from, nullptr, 0.0f, &from));
    EXPECT_EQ(world.client.drawableCount(), 0u);
    EXPECT_EQ(effectLog(), std::vector<std::string>{"sound After"}) << "the list plays on";
}

TEST(FXListTest, RandomScorchIsOneOfTheFourScorchKinds)
{
    EffectWorld world;
    world.reveal(55.0f, 55.0f);
    // With no Type given, each play draws one of the four kinds; the radius goes to the client as
    // written.
    const FXList* list = world.single("  TerrainScorch\n    Radius = 12\n  End\n");
    const Coord3D spot{55.0f, 55.0f, 0.0f};
    for (int play = 0; play < 1000; ++play)
        list->playAtPosition(&spot);
    ASSERT_EQ(world.client.scorchKinds.size(), 1000u);
    const std::set<int32_t> kinds(world.client.scorchKinds.begin(), world.client.scorchKinds.end());
    EXPECT_EQ(kinds, (std::set<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(world.client.scorchRadii[0], 12.0f);
}

TEST(FXListTest, ParticleSystemDelayCountAndCallersRadius)
{
    EffectWorld world;
    world.reveal(55.0f, 55.0f);
    // The template counts its delay in frames (20), while a list's InitialDelay is in
    // milliseconds.
    world.particles.define("FXDust", std::string(LastingParticles) +
                                         "  InitialDelay = 20 20\n  VolumeType = SPHERE\n  VolSphereRadius = 2\n");
    const Coord3D spot{55.0f, 55.0f, 0.0f};
    struct Case {
        const char* fields;
        float overrideRadius;
        int systems;
        uint32_t delay;
        float volumeRadius;
    };
    // A list's own delay replaces the template's. The caller's radius counts only with
    // UseCallersRadius and a value other than 0: 7 replaces the template's 2, while 0 leaves it. A
    // Count of 100 makes 64 systems.
    const Case cases[] = {
        {"    InitialDelay = 100 100\n", 0.0f, 1, 3, 2.0f}, // 100 ms is 3 frames
        {"", 0.0f, 1, 20, 2.0f},                            // the template's delay
        {"    Count = 3\n    UseCallersRadius = Yes\n", 7.0f, 3, 20, 7.0f},
        {"    UseCallersRadius = Yes\n", 0.0f, 1, 20, 2.0f},
        {"    Count = 100\n", 0.0f, 64, 20, 2.0f}, // a map's count is bounded
    };
    for (const Case& row : cases) {
        // Removes the previous row's systems, which would otherwise be counted again below.
        world.particles.manager.reset();
        const FXList* list =
            world.single(std::string("  ParticleSystem\n    Name = FXDust\n") + row.fields + "  End\n");
        list->playAtPosition(&spot, nullptr, 0.0f, nullptr, row.overrideRadius);
        int made = 0;
        for (ParticleSystem* system = world.particles.manager.firstSystem(); system != nullptr;
             system = system->nextSystem()) {
            ++made;
            EXPECT_EQ(system->getInitialDelayLeft(), row.delay) << row.fields;
            EXPECT_EQ(system->volumeFirst.x, row.volumeRadius) << row.fields;
        }
        EXPECT_EQ(made, row.systems) << row.fields;
    }
}

TEST(FXListTest, LightPulseRadiusFromTheObjectsSize)
{
    EffectWorld world;
    world.reveal(55.0f, 55.0f);
    Object* target = world.place(55.0f, 55.0f);
    const FXList* scaled = world.single("  LightPulse\n    Radius = 30\n    RadiusAsPercentOfObjectSize = 150%\n"
                                        "    IncreaseTime = 100\n  End\n");
    // Played before the second list is built, because both are FX_Test and share one address.
    scaled->playAtObject(target, nullptr);
    const FXList* plain = world.single("  LightPulse\n    Radius = 30\n  End\n");
    plain->playAtObject(target, nullptr);
    ASSERT_EQ(world.display.pulses.size(), 2u);
    // The percentage takes the place of the written Radius of 30: 150% of FXTarget's radius of 10
    // is 15.
    EXPECT_FLOAT_EQ(world.display.pulses[0].radius, 15.0f); // 1.5 x 10
    EXPECT_EQ(world.display.pulses[0].innerRadius, 1.0f);
    // 100 ms at 30 frames a second is 3 frames.
    EXPECT_EQ(world.display.pulses[0].increase, 3u);
    EXPECT_FLOAT_EQ(world.display.pulses[1].radius, 30.0f);
}

TEST(FXListTest, BoneEffectsPlayAtTheExactBoneThenAtTheNumberedOnesTheLocalPlayerSees)
{
    EffectWorld world;
    world.reveal(55.0f, 55.0f);
    world.load("FXList FX_AtBone\n  Sound\n    Name = Spark\n  End\nEnd\n"
               "FXList FX_Bones\n  FXListAtBonePos\n    FX = FX_AtBone\n    BoneName = Muzzle\n  End\nEnd\n");
    Object* target = world.place(55.0f, 55.0f);
    Drawable* recorded = target->getDrawable();
    Drawable* model = world.client.allocateDrawable(world.particles.c.h.thing("FXBoned"), 0);
    // Swaps in the drawable with the bone model for the two plays; the object's own is put back
    // afterwards, and the world's destructor discards the model with the client's other drawables.
    target->setDrawable(model);

    world.fx("FX_Bones")->playAtObject(target, nullptr);
    world.fx("FX_Bones")->playAtPosition(target->getPosition());
    target->setDrawable(recorded);

    // Two questions for two plays: the object play asks for the exact bone (start index 0) and
    // then for the numbered ones (from 1), each with room for 40, and the position play asks for
    // none.
    EXPECT_EQ(BoneTableDraw::asked(), (std::vector<std::string>{"Muzzle 0 40", "Muzzle 1 40"}))
        << "played at a position, the step does nothing";
    // Each bone is tested for sight on its own: 55 + 1 and 55 + 2 are inside the revealed area, 55
    // + 100 is not.
    ASSERT_EQ(world.audio.events.size(), 2u) << "the bone at x 100 lies in the shroud";
    EXPECT_EQ(world.audio.events[0].position.x, 56.0f);
    EXPECT_EQ(world.audio.events[1].position.x, 57.0f);
}

TEST(FXListTest, ResetUndoesWhatAMapsDefinitionsChanged)
{
    EffectWorld world;
    world.reveal(55.0f, 55.0f);
    world.load("FXList FX_Old\n  Sound\n    Name = Original\n  End\nEnd\n");
    const FXList* old = world.fx("FX_Old");
    // Two override blocks for one list, so that reset() has to go back past both to Original and
    // not merely to MapOne.
    world.load("FXList FX_Old\n  Sound\n    Name = MapOne\n  End\nEnd\n"
               "FXList FX_Old\n  Sound\n    Name = MapTwo\n  End\nEnd\n"
               "FXList FX_Added\n  Sound\n    Name = Added\n  End\nEnd\n",
               INI_LOAD_OVERRIDE);
    const Coord3D spot{55.0f, 55.0f, 0.0f};
    ASSERT_NE(world.fx("FX_Added"), nullptr);
    old->playAtPosition(&spot);

    world.store.reset();
    EXPECT_EQ(world.fx("FX_Added"), nullptr);
    // Code that kept a pointer to the list can go on using it after the reset; a list that only
    // the map added is no longer found.
    ASSERT_EQ(world.fx("FX_Old"), old);
    old->playAtPosition(&spot);
    EXPECT_EQ(effectLog(), (std::vector<std::string>{"sound MapTwo", "sound Original"}));
}

} // namespace
