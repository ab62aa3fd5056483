// The breaking formation: an undamaged piece's checks, the slide and the rubble after it, the spread
// of the break to the pieces around, a linked piece that never climbs, and the save.

#include "GameEngine/GameLogic/Object/Update/TensileFormationUpdate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// The module is given no settings, so the tests depend on its defaults and on its constants such
// as SLIDE_FRAMES. A piece needs a body, since the break is started and read through the body's
// damage state.
const char* const PIECE_TYPE =
    "Object Piece\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 2\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = TensileFormationUpdate ModuleTag_Tensile\n  End\nEnd\n";

// Pieces are placed by each test itself, as their number and distance are what decides the links
// and the spread. The static helpers work on any piece that carries the module and a body.
struct FormationWorld {
    FormationWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(PIECE_TYPE);
    }
    static TensileFormationUpdate& tensile(const Object* piece)
    {
        return *DamageTestHarness::module<TensileFormationUpdate>(piece);
    }
    static BodyDamageType state(const Object* piece) { return piece->getBodyModule()->getDamageState(); }
    // The state is set on the body directly instead of dealing damage, so no health threshold
    // matters and the same call can also put a rubble piece back to BODY_DAMAGED.
    static void crack(Object* piece) { piece->getBodyModule()->setDamageState(BODY_DAMAGED); }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }

    DamageTestHarness harness;
};

TEST(TensileFormationUpdateTest, ADamagedPieceSlidesItsFramesThenIsRubbleForGood)
{
    FormationWorld world;
    Object* piece = world.harness.place("Piece", 1, {});
    // 100 frames hold at least three of the 30-frame looks, and none of them may start an
    // undamaged piece.
    world.run(100);
    EXPECT_FALSE(FormationWorld::tensile(piece).isActive());
    EXPECT_EQ(FormationWorld::tensile(piece).getLifeCounter(), 0u);

    FormationWorld::crack(piece);
    // The undamaged piece looks every 30 frames: within 30 it has begun.
    world.run(30);
    ASSERT_TRUE(FormationWorld::tensile(piece).isActive());
    // The slide began at some point within the 30 frames before, so another SLIDE_FRAMES are sure
    // to bring it to its end.
    world.run(TensileFormationUpdate::SLIDE_FRAMES);
    EXPECT_EQ(FormationWorld::state(piece), BODY_RUBBLE);
    const uint32_t counter = FormationWorld::tensile(piece).getLifeCounter();
    // The counter stops one past the slide. That value marks a finished piece, and it is the
    // highest one that a save may hold.
    EXPECT_EQ(counter, TensileFormationUpdate::SLIDE_FRAMES + 1);
    // The body is set back to damaged on purpose. The module must go by its own counter, or the
    // finished piece would begin a second slide.
    FormationWorld::crack(piece);
    world.run(100);
    EXPECT_EQ(FormationWorld::tensile(piece).getLifeCounter(), counter) << "rubble never moves again";
}

TEST(TensileFormationUpdateTest, TheBreakSpreadsToThePiecesAround)
{
    FormationWorld world;
    Object* first = world.harness.place("Piece", 1, {});
    Object* near = world.harness.place("Piece", 1, {50.0f, 0.0f, 0.0f});
    // Beyond both the link search and the spread.
    Object* far = world.harness.place("Piece", 1, {1500.0f, 0.0f, 0.0f});
    // The pieces need these frames to find their neighbours before anything breaks.
    world.run(2);
    FormationWorld::crack(first);
    // Up to 30 frames pass until the first piece notices its damage, then up to CHECK_FRAMES until
    // the break reaches the one 50 away.
    world.run(30 + TensileFormationUpdate::CHECK_FRAMES);
    EXPECT_EQ(FormationWorld::state(near), BODY_DAMAGED);
    EXPECT_EQ(FormationWorld::state(far), BODY_PRISTINE);
}

// Ground rising to the east; the neighbour moved east after the links were made pulls the piece up
// the slope, but never higher than it was.
TEST(TensileFormationUpdateTest, ALinkedPieceNeverRisesAboveItsLastHeight)
{
    FormationWorld world;
    // The ground climbs half a unit for each unit east of the origin, so x = 20 lies at height 10
    // and x = 120 at 60. Both positions of the neighbour below are therefore on the ground.
    world.harness.terrain.height = [](float x, float) { return 0.5f * (x - DamageTestHarness::ORIGIN.x); };
    Object* piece = world.harness.place("Piece", 1, {});
    Object* neighbour = world.harness.place("Piece", 1, {20.0f, 0.0f, 10.0f});
    world.run(2);
    // The rest of the test needs this link: without it nothing would pull the piece east, and its
    // height would prove nothing.
    ASSERT_EQ(FormationWorld::tensile(piece).getLinks()[0].neighbour, neighbour->getID());
    // The link is kept by id, so the neighbour can be moved 100 further up the slope and still be
    // the one that pulls.
    neighbour->setPosition(DamageTestHarness::at({120.0f, 0.0f, 60.0f}));
    FormationWorld::crack(piece);
    world.run(30);
    ASSERT_TRUE(FormationWorld::tensile(piece).isActive());
    float lastX = piece->getPosition()->x;
    float lastZ = piece->getPosition()->z;
    for (int frame = 0; frame < 20; ++frame) {
        world.harness.runFrame();
        // The piece must move east on every frame, where the ground is higher. Only with this
        // strict check does the next one show that the height is held down and not merely
        // unchanged for want of movement.
        EXPECT_GT(piece->getPosition()->x, lastX) << frame;
        EXPECT_LE(piece->getPosition()->z, lastZ) << frame;
        lastX = piece->getPosition()->x;
        lastZ = piece->getPosition()->z;
    }
}

TEST(TensileFormationUpdateTest, SaveRoundTripsMidSlideAndRefusesACounterPastTheSlide)
{
    Tests::ModuleBenchCase bench;
    bench.definitions =
        std::string(PIECE_TYPE) + "Object Other\n  Behavior = TensileFormationUpdate ModuleTag_T\n  End\nEnd\n";
    bench.typeName = "Piece";
    bench.moduleTag = "ModuleTag_Tensile";
    bench.setup = [](DamageTestHarness& harness, Object& piece) {
        // The second object stands 15 away and carries the same module, so the saved piece has a
        // neighbour and not just empty links.
        harness.place("Other", 1, {15.0f, 0.0f, 0.0f});
        FormationWorld::crack(&piece);
    };
    // The cracked piece begins within 30 frames, so at 40 the save holds a slide in progress, and
    // the 40 after it compare how it goes on.
    bench.framesBefore = 40;
    bench.framesAfter = 40;
    Tests::checkSaveRoundTrip(bench);

    FormationWorld world;
    Object* piece = world.harness.place("Piece", 1, {});
    std::vector<uint8_t> bytes = Tests::savedBytes(FormationWorld::tensile(piece));
    // The counter: before the lowest height, the block's last four bytes.
    const uint32_t past = TensileFormationUpdate::SLIDE_FRAMES + 2;
    // The last eight bytes are the four of the counter and the four of the height, hence size - 8.
    // A field added after the counter would move this offset.
    std::memcpy(&bytes[bytes.size() - 8], &past, sizeof past);
    EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(FormationWorld::tensile(piece), bytes); }),
              SAVE_CODE_INVALID_DATA);
}

} // namespace
