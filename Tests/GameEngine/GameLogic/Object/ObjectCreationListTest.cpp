// Object creation lists: reading the blocks, the store's override backups, and what each step
// creates, draws and tells the modules.
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/GenericObjectCreationNugget.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNuggets.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/ObjectCreationFakes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

using namespace Tests;

// Reads creation lists from text into a store, runs them with createAtPosition or createAtObject,
// and inspects the objects made and what the recording fakes were told. Tests of random behaviour
// save the logic random state, run the list, rewind and repeat the expected draws by hand; equal
// end states then show that the draws match, since one more or less would shift whatever is drawn
// later. Store tests load one name several times to follow replacement, overrides and reset. Some
// tests swap a global service for a local fake and put it back before that local dies.
constexpr float TWO_PI_F = 6.28318530717958647692f;

// The record a test block fills.
void*& holder()
{
    // Function-local so that the block parser in the store test, a lambda without captures, can
    // reach it. The reference lets the test point it at its own variable before reading.
    static void* object = nullptr;
    return object;
}

// One set of types for the tests here. Behaviours such as PhysicsBehavior and LifetimeUpdate are
// backed by fakes that record their calls, which the tests look up with moduleOf. Expected numbers
// lean on these entries: GenericDebris has two draw entries for two animation sets, Recruit
// reaches its third level at 200 experience, Crate is not trainable, and Depot's radius of 12
// picks the ground points it levels. Changing one entry can move results in several tests.
const char* const CreationTypes =
    "Object A\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
    "Object B\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
    "Object GenericDebris\n"
    "  Draw = Y3DDebrisDraw ModuleTag_Draw1\n  End\n"
    "  Draw = Y3DDebrisDraw ModuleTag_Draw2\n  End\n"
    "End\n"
    "Object Flier\n"
    "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
    "  Behavior = LifetimeUpdate ModuleTag_Life\n  End\n"
    "  Behavior = FloatUpdate ModuleTag_Float\n  End\n"
    "End\n"
    "Object Bunker\n  Behavior = TestAdmissionContain ModuleTag_Contain\n  End\nEnd\n"
    "Object Plane\n"
    "  Behavior = DeliverPayloadAIUpdate ModuleTag_AI\n  End\n"
    "  Behavior = SpecialPowerCompletionDie ModuleTag_Die\n  End\n"
    "  Behavior = TestAdmissionContain ModuleTag_Contain\n  End\n"
    "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
    "End\n"
    "Object Cargo\n  Behavior = SpecialPowerCompletionDie ModuleTag_Die\n  End\nEnd\n"
    "Object Gunship\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Gun\n    Weapon = SECONDARY Rocket\n  End\n"
    "  Behavior = TestCommandAI ModuleTag_AI\n  End\n"
    "  Behavior = RadiusDecalUpdate ModuleTag_Decal\n  End\n"
    "End\n"
    "Object Beacon\n  Behavior = RadiusDecalUpdate ModuleTag_Decal\n  End\nEnd\n"
    "Object Recruit\n  IsTrainable = Yes\n  ExperienceRequired = 0 100 200 400\n"
    "  Body = TestDamageBody ModuleTag_Body\n  End\n"
    "  Behavior = TestInvulnerability ModuleTag_Invulnerable\n  End\nEnd\n"
    "Object Crate\n  Body = TestDamageBody ModuleTag_Body\n  End\nEnd\n"
    "Object Depot\n  KindOf = STRUCTURE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 12\n"
    "  GeometryHeight = 10\nEnd\n";

class ObjectCreationListTest : public ::testing::Test {
protected:
    ObjectCreationListTest()
    {
        // The fakes go in before the types are loaded, because the type definitions name their
        // modules.
        installCreationFakes(harness);
        harness.load(CreationTypes);
    }

    ErrorCode read(const std::string& text, INILoadMode mode = INI_LOAD_NORMAL, std::string* message = nullptr)
    {
        // Answers an error code instead of throwing, so a test can expect a failure. The file name
        // given here is the one that turns up in the messages.
        return loadDefinitionText(definitionBlockTable(), text, message, mode, "ObjectCreationList.ini");
    }
    // Reads the text (which must succeed) and answers the list of that name.
    const ObjectCreationList& list(const std::string& text, const char* name)
    {
        std::string message;
        // A failure is reported with the reader's message and the test goes on; the shared empty
        // list below keeps the returned reference valid. The list itself belongs to the store: a
        // later definition of the same name or a reset changes what the reference shows.
        EXPECT_EQ(read(text, INI_LOAD_NORMAL, &message), 0) << message;
        const ObjectCreationList* found = store.findByName(name);
        EXPECT_NE(found, nullptr);
        static const ObjectCreationList empty;
        return found != nullptr ? *found : empty;
    }
    // What the reader recorded about the failure of reading `text`.
    static std::string errorDetailOf(const std::string& text)
    {
        // Uses a reader of its own because the detail stays in the reader after the throw. The
        // exception itself is dropped, as only the recorded text matters.
        INI ini(definitionBlockTable());
        try {
            ini.loadOpenFile(memoryFile(text, "ObjectCreationList.ini"), "ObjectCreationList.ini", INI_LOAD_NORMAL,
                             nullptr);
        } catch (...) {
        }
        return ini.errorDetail();
    }
    template <typename Nugget>
    const Nugget& only(const ObjectCreationList& list)
    {
        // Only an EXPECT is possible in a function that returns a value. With an empty list at(0)
        // throws, and with a step of another kind the reference cast throws std::bad_cast, so a
        // wrong list ends the test instead of being read as the wrong type.
        EXPECT_EQ(list.getNuggets().size(), 1u);
        return dynamic_cast<const Nugget&>(*list.getNuggets().at(0));
    }
    // Every live object in creation order.
    std::vector<Object*> objects() const
    {
        std::vector<Object*> all;
        // The logic's list starts with the newest object, hence the insertion at the front.
        // Objects marked destroyed stay in it until the destroy list is processed, so tests count
        // them too.
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            all.insert(all.begin(), object);
        return all;
    }

    // Installed by the tests that need them; declared first, so they outlive the harness's objects.
    SpotSearchPartition spots;
    LogicTestHarness harness;
    ObjectCreationListStore store;
};

// --- Reading ---

TEST_F(ObjectCreationListTest, NamesKeepEveryOtherTokenAndLevelsReadByName)
{
    const auto& pairs = only<GenericObjectCreationNugget>(
        list("ObjectCreationList L\n  CreateObject\n    ObjectNames = N1 N2 N3\n  End\nEnd\n", "L"));
    // The tokens come in pairs, of which the first is kept: N1 with N2, then N3 with no partner.
    // N2 is dropped, and the missing partner is no error.
    ASSERT_EQ(pairs.names.size(), 2u);
    EXPECT_STREQ(pairs.names[0].str(), "N1");
    EXPECT_STREQ(pairs.names[1].str(), "N3");
    EXPECT_TRUE(pairs.objectMode);

    // Level names ignore case. The quotes keep "Start A" as one token, and the End on the
    // AnimationSet line is taken as the third animation's name, not as the end of the step. Shadow
    // names are combined as bits, giving 3 for the two.
    const auto& single = only<GenericObjectCreationNugget>(
        list("ObjectCreationList S\n  CreateDebris\n    ModelNames = N1\n    MinLODRequired = veryhigh\n"
             "    AnimationSet = \"Start A\" Fly End\n    Shadow = SHADOW_DECAL SHADOW_VOLUME\n  End\nEnd\n",
             "S"));
    ASSERT_EQ(single.names.size(), 1u);
    EXPECT_STREQ(single.names[0].str(), "N1");
    EXPECT_FALSE(single.objectMode);
    EXPECT_EQ(single.minLODRequired, 3);
    ASSERT_EQ(single.animationSets.size(), 1u);
    EXPECT_STREQ(single.animationSets[0][0].str(), "Start A");
    EXPECT_STREQ(single.animationSets[0][2].str(), "End");
    EXPECT_EQ(single.shadowType, 3u);
    // Defaults of the shared table.
    EXPECT_EQ(single.disposition, static_cast<uint32_t>(ON_GROUND_ALIGNED));
    EXPECT_EQ(single.count, 1);
    EXPECT_FLOAT_EQ(single.spinRate, -1.0f);
    EXPECT_TRUE(single.preserveLayer);
}

TEST_F(ObjectCreationListTest, BadValuesFailWithTheirCodeAndLine)
{
    struct Case {
        const char* text;
        ErrorCode code;
    };
    const Case cases[] = {
        {"ObjectCreationList L\n  CreateDebris\n    MinLODRequired = Ultra\n  End\nEnd\n", ERROR_BAD_INI},
        {"ObjectCreationList L\n  Attack\n    WeaponSlot = QUATERNARY\n  End\nEnd\n", ERROR_BAD_INI},
        {"ObjectCreationList L\n  CreateObject\n    Disposition = SIDEWAYS\n  End\nEnd\n", ERROR_BAD_INI},
        // Counts from a map's own definitions are bounded.
        {"ObjectCreationList L\n  CreateObject\n    Count = 257\n  End\nEnd\n", ERROR_BUG},
        {"ObjectCreationList L\n  DeliverPayload\n    FormationSize = 257\n  End\nEnd\n", ERROR_BUG},
        {"ObjectCreationList L\n  DeliverPayload\n    Payload = Cargo 300\n  End\nEnd\n", ERROR_BUG},
    };
    // The cases share the name L and one store, so a block that got stored in spite of its error
    // would show up in its own case and in later ones.
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(read(c.text, INI_LOAD_NORMAL, &message), ERROR_BAD_INI) << c.text;
        // The field error's own code is in the message the reader logs; the block is not stored.
        EXPECT_NE(message.find("ObjectCreationList.ini"), std::string::npos) << c.text;
        EXPECT_EQ(store.findByName("L"), nullptr) << c.text;
    }
    // The read gives the same result for each of these bad fields, so the field's own code is
    // looked for in the detail text.
    const std::string detail = errorDetailOf("ObjectCreationList L\n  CreateObject\n    Count = 257\n  End\nEnd\n");
    EXPECT_NE(detail.find("DEAD0001"), std::string::npos) << detail;
}

TEST_F(ObjectCreationListTest, UnknownStepFailsNamingFileAndLine)
{
    const std::string detail = errorDetailOf("ObjectCreationList L\n  CreateObject\n  End\n  Explode\n  End\nEnd\n");
    EXPECT_NE(detail.find("line 4"), std::string::npos) << detail;
    EXPECT_NE(detail.find("ObjectCreationList.ini"), std::string::npos);
    EXPECT_NE(detail.find("Explode"), std::string::npos);
}

TEST_F(ObjectCreationListTest, EveryStepKindReadsItsFields)
{
    const ObjectCreationList& volley =
        list("ObjectCreationList V\n"
             "  ApplyRandomForce\n    SpinRate = 30\n    MinForceMagnitude = 1\n    MaxForceMagnitude = 2\n"
             "    MinForcePitch = 90\n    MaxForcePitch = 180\n  End\n"
             "  FireWeapon\n    Weapon = Gun\n  End\n"
             "  Attack\n    NumberOfShots = 4\n    WeaponSlot = TERTIARY\n    DeliveryDecalRadius = 12\n"
             "    DeliveryDecal\n      Texture = Ring\n      OpacityMin = 25%\n      OpacityThrobTime = 1000\n    End\n"
             "  End\n"
             "  DeliverPayload\n    Transport = Plane\n    FormationSize = 3\n    Payload = Cargo\n    Payload = A 2\n"
             "    StrafingWeaponSlot = SECONDARY\n    MaxAttempts = 3\n    DropDelay = 100\n"
             "    DeliveryDecal\n      Texture = Drop\n    End\n    DeliveryDecalRadius = 7\n"
             "  End\n"
             "End\n",
             "V");
    ASSERT_EQ(volley.getNuggets().size(), 4u);
    const auto& force = dynamic_cast<const ApplyRandomForceNugget&>(*volley.getNuggets()[0]);
    // Degrees a second become radians a frame: 30 degrees are a twelfth of a turn, 0.5236, and
    // over 30 frames that is 0.01745 a frame. Pitches are angles and are only turned into radians,
    // so 180 gives half of two pi.
    EXPECT_FLOAT_EQ(force.spinRate, 30.0f * TWO_PI_F / 360.0f / 30.0f);
    EXPECT_FLOAT_EQ(force.maxMagnitude, 2.0f);
    EXPECT_FLOAT_EQ(force.maxPitch, TWO_PI_F / 2.0f);
    EXPECT_NE(dynamic_cast<const FireWeaponNugget&>(*volley.getNuggets()[1]).weapon, nullptr);
    const auto& attack = dynamic_cast<const AttackNugget&>(*volley.getNuggets()[2]);
    EXPECT_EQ(attack.numberOfShots, 4);
    // Slot names become indices from 0: PRIMARY 0, SECONDARY 1, TERTIARY 2.
    EXPECT_EQ(attack.weaponSlot, 2);
    EXPECT_STREQ(attack.deliveryDecal.texture.str(), "Ring");
    // Percentages become fractions and milliseconds become frames: 25% is 0.25 and 1000 ms are 30
    // frames. OpacityMax and the style are absent from the text and show their defaults.
    EXPECT_FLOAT_EQ(attack.deliveryDecal.opacityMin, 0.25f);
    EXPECT_FLOAT_EQ(attack.deliveryDecal.opacityMax, 1.0f);
    EXPECT_EQ(attack.deliveryDecal.opacityThrobTime, 30u);
    EXPECT_EQ(attack.deliveryDecal.style, RADIUS_DECAL_DEFAULT_STYLE);
    EXPECT_FLOAT_EQ(attack.deliveryDecalRadius, 12.0f);
    const auto& drop = dynamic_cast<const DeliverPayloadNugget&>(*volley.getNuggets()[3]);
    EXPECT_EQ(drop.formationSize, 3u);
    // Each Payload line adds an entry instead of replacing the one before; a line without a number
    // counts 1.
    ASSERT_EQ(drop.payload.size(), 2u);
    EXPECT_EQ(drop.payload[0].count, 1);
    EXPECT_EQ(drop.payload[1].count, 2);
    EXPECT_EQ(drop.data.strafingWeaponSlot, 1);
    EXPECT_EQ(drop.data.maxAttempts, 3);
    EXPECT_EQ(drop.data.dropDelay, 3u);
    EXPECT_STREQ(drop.data.deliveryDecal.texture.str(), "Drop");
    EXPECT_FLOAT_EQ(drop.data.deliveryDecalRadius, 7.0f);
    EXPECT_TRUE(drop.startAtPreferredHeight);
    EXPECT_FLOAT_EQ(drop.formationSpacing, 25.0f);
}

// --- Store ---

TEST_F(ObjectCreationListTest, NamesResolveThroughTheStoreAndNoneIsNoList)
{
    list("ObjectCreationList Boom\n  FireWeapon\n    Weapon = Gun\n  End\nEnd\n", "Boom");
    // Boom is already in the store, so the null answers come from the names and not from an empty
    // store.
    EXPECT_EQ(store.findByName("NONE"), nullptr);
    EXPECT_EQ(store.findByName("Unknown"), nullptr);
    const ObjectCreationList* field = nullptr;
    INI ini(definitionBlockTable());
    // The offset is 0 and the holder points at the local variable itself, so the parser writes the
    // list pointer straight into it.
    static const FieldParse table[] = {{"OCL", INI::parseObjectCreationList, nullptr, 0},
                                       {nullptr, nullptr, nullptr, 0}};
    static const BlockParse blocks[] = {{"Holder", [](INI& reader) { reader.parseFields(holder(), table); }},
                                        {nullptr, nullptr}};
    holder() = static_cast<void*>(&field);
    ASSERT_EQ(loadDefinitionText(blocks, "Holder\n  OCL = Boom\nEnd\n"), 0);
    EXPECT_EQ(field, store.findByName("Boom"));
    EXPECT_NE(field, nullptr);
}

TEST_F(ObjectCreationListTest, LaterDefinitionReplacesAndOverridesComeBackAtReset)
{
    list("ObjectCreationList Keep\n  CreateObject\n    ObjectNames = A\n    Count = 2\n  End\n"
         "  FireWeapon\n    Weapon = Gun\n  End\nEnd\n",
         "Keep");
    // A second normal definition replaces the first entirely.
    const ObjectCreationList& replaced =
        list("ObjectCreationList Keep\n  CreateObject\n    ObjectNames = B\n    Count = 3\n  End\nEnd\n", "Keep");
    ASSERT_EQ(replaced.getNuggets().size(), 1u);
    EXPECT_EQ(only<GenericObjectCreationNugget>(replaced).count, 3);
    // The two steps of the first definition no longer count: 2 went, 1 came.
    EXPECT_EQ(store.getNuggetCount(), 1u);

    // The override load defines Keep twice, first with two steps and then with one. Only the list
    // as it stood before the load may be kept for the reset; a backup taken at the second
    // definition would bring back the two random forces. MapOnly had no earlier list, so the reset
    // has to remove it.
    ASSERT_EQ(read("ObjectCreationList Keep\n  ApplyRandomForce\n  End\n  ApplyRandomForce\n  End\nEnd\n"
                   "ObjectCreationList Keep\n  Attack\n  End\nEnd\n"
                   "ObjectCreationList MapOnly\n  Attack\n  End\nEnd\n",
                   INI_LOAD_OVERRIDE),
              0);
    ASSERT_EQ(store.findByName("Keep")->getNuggets().size(), 1u);
    EXPECT_NE(dynamic_cast<const AttackNugget*>(store.findByName("Keep")->getNuggets()[0]), nullptr);
    EXPECT_NE(store.findByName("MapOnly"), nullptr);

    store.reset();
    const ObjectCreationList* back = store.findByName("Keep");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back, &replaced); // referring fields keep their pointer
    const auto& nugget = only<GenericObjectCreationNugget>(*back);
    EXPECT_EQ(nugget.count, 3);
    ASSERT_EQ(nugget.names.size(), 1u);
    EXPECT_STREQ(nugget.names[0].str(), "B");
    EXPECT_EQ(store.findByName("MapOnly"), nullptr);
    EXPECT_EQ(store.getNuggetCount(), 1u);
    EXPECT_EQ(store.getListCount(), 1u);
}

TEST_F(ObjectCreationListTest, FailedBlockLeavesTheEarlierList)
{
    list("ObjectCreationList Keep\n  Attack\n  End\nEnd\n", "Keep");
    // The first step is good and the second fails, so the new list is half built when the read
    // stops. It must not reach the store, and its Attack must not stay in the nugget count.
    EXPECT_EQ(read("ObjectCreationList Keep\n  Attack\n  End\n  CreateObject\n    Count = many\n  End\nEnd\n"),
              ERROR_BAD_INI);
    ASSERT_NE(store.findByName("Keep"), nullptr);
    EXPECT_EQ(store.findByName("Keep")->getNuggets().size(), 1u);
    EXPECT_EQ(store.getNuggetCount(), 1u);
}

// --- Creation ---

TEST_F(ObjectCreationListTest, CountDrawsIndexHealthFacingPerPiece)
{
    // ObjectNames gives the two names A and B, the X tokens being dropped, so the index is drawn
    // from 0 to 1. MinHealth 50% makes the health draw run from 0.5 to 1.
    const ObjectCreationList& pieces =
        list("ObjectCreationList P\n  CreateObject\n    ObjectNames = A X B X\n    Count = 3\n"
             "    MinHealth = 50%\n  End\nEnd\n",
             "P");
    const RandomState before = getLogicRandomState();
    const Coord3D at{10.0f, 20.0f, 0.0f};
    Object* first = pieces.createAtPosition(nullptr, &at, nullptr);

    // The replica: index, health, facing for each piece, in that order.
    const RandomState after = getLogicRandomState();
    setLogicRandomState(before);
    std::vector<int> indices;
    std::vector<float> facings;
    // All three draws of a piece come before those of the next. Drawing the three indices first
    // would consume as many numbers but hand them to the wrong uses.
    for (int piece = 0; piece < 3; ++piece) {
        indices.push_back(getLogicRandomInt(0, 1));
        getLogicRandomReal(0.5f, 1.0f);
        facings.push_back(getLogicRandomReal(0.0f, TWO_PI_F));
    }
    EXPECT_EQ(getLogicRandomState(), after);

    const std::vector<Object*> made = objects();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(first, made[0]);
    for (std::size_t piece = 0; piece < 3; ++piece) {
        EXPECT_STREQ(made[piece]->getTemplate()->getName().str(), indices[piece] == 0 ? "A" : "B");
        // The draw spans 0 to two pi, while the object stores its facing normalized, so the
        // expected value goes through the same function.
        EXPECT_FLOAT_EQ(made[piece]->getOrientation(), normalizeAngle(facings[piece]));
        EXPECT_FLOAT_EQ(made[piece]->getPosition()->x, 10.0f);
    }
}

TEST_F(ObjectCreationListTest, LikeExistingUsesTheGivenAngleOrZero)
{
    const ObjectCreationList& same =
        list("ObjectCreationList L\n  CreateObject\n    ObjectNames = A\n    Disposition = LIKE_EXISTING\n  End\nEnd\n",
             "L");
    const Coord3D at{5.0f, 5.0f, 0.0f};
    // NO_ANGLE is a marker and not an angle: it must end as 0 and not reach the object's
    // orientation.
    Object* noAngle = same.createAtPosition(nullptr, &at, nullptr, ObjectCreationNugget::NO_ANGLE);
    Object* given = same.createAtPosition(nullptr, &at, nullptr, 1.0f);
    ASSERT_NE(noAngle, nullptr);
    ASSERT_NE(given, nullptr);
    EXPECT_FLOAT_EQ(noAngle->getOrientation(), 0.0f);
    EXPECT_FLOAT_EQ(given->getOrientation(), 1.0f);
}

TEST_F(ObjectCreationListTest, RequiresLivePlayerCreatesAndDrawsNothingForADefeatedOwner)
{
    const ObjectCreationList& reinforcements = list(
        "ObjectCreationList R\n  CreateObject\n    ObjectNames = A\n    RequiresLivePlayer = Yes\n  End\nEnd\n", "R");
    Object* owner = harness.create("B", &harness.players.player(3).team);
    harness.players.player(3).defeated = true;
    // The check on the player comes before any draw. If the index or health were drawn first, a
    // defeated owner would shift the random sequence.
    const RandomState before = getLogicRandomState();
    EXPECT_EQ(reinforcements.createAtObject(owner, nullptr), nullptr);
    EXPECT_EQ(getLogicRandomState(), before);
    EXPECT_EQ(objects().size(), 1u);

    // The same list creates again once the flag is cleared: nothing about the refusal is
    // remembered. The new object takes its owner's team and names the owner as producer.
    harness.players.player(3).defeated = false;
    Object* made = reinforcements.createAtObject(owner, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getTeam(), &harness.players.player(3).team);
    EXPECT_EQ(made->getProducerID(), owner->getID());
}

TEST_F(ObjectCreationListTest, FormationPlacesMembersOnTheSideVectors)
{
    const ObjectCreationList& drop =
        list("ObjectCreationList D\n  DeliverPayload\n    Transport = Plane\n    FormationSize = 3\n"
             "    FormationSpacing = 25\n    StartAtPreferredHeight = No\n    WeaponConvergenceFactor = 0.5\n"
             "    DeliveryDecalRadius = 9\n  End\nEnd\n",
             "D");
    Object* source = harness.create("A", &harness.players.player(2).team);
    const Coord3D start{0.0f, 0.0f, 0.0f};
    const Coord3D target{100.0f, 0.0f, 0.0f};
    Object* first = drop.createAtPosition(source, &start, &target);

    const std::vector<Object*> made = objects();
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(first, made[1]);
    // The flight goes along x, so members after the first fall back one spacing in x and move one
    // spacing aside in y, the second to the negative side and the third to the positive. For the
    // second, with factor 0.5: it starts at (-25, -25), flies to (75, -25) and aims at (87.5,
    // -12.5).
    const float expected[3][2] = {{0.0f, 0.0f}, {-25.0f, -25.0f}, {-25.0f, 25.0f}};
    for (int member = 0; member < 3; ++member) {
        Object* plane = made[static_cast<std::size_t>(member) + 1];
        SCOPED_TRACE(member);
        EXPECT_FLOAT_EQ(plane->getPosition()->x, expected[member][0]);
        EXPECT_FLOAT_EQ(plane->getPosition()->y, expected[member][1]);
        EXPECT_EQ(plane->getProducerID(), source->getID());
        EXPECT_EQ(plane->getTeam(), &harness.players.player(2).team);
        auto* ai = moduleOf<FakeDeliverPayloadAI>(plane);
        ASSERT_NE(ai, nullptr);
        ASSERT_EQ(ai->deliveries.size(), 1u);
        // The member flies to the target shifted by its offset; its aim moves by half the offset.
        EXPECT_FLOAT_EQ(ai->deliveries[0].moveTo.x, 100.0f + expected[member][0]);
        EXPECT_FLOAT_EQ(ai->deliveries[0].moveTo.y, expected[member][1]);
        EXPECT_FLOAT_EQ(ai->deliveries[0].target.x, 100.0f + 0.5f * expected[member][0]);
        EXPECT_FLOAT_EQ(ai->deliveries[0].target.y, 0.5f * expected[member][1]);
        // The decal marks the delivery once, so the later members get radius 0.
        EXPECT_FLOAT_EQ(ai->deliveries[0].decalRadius, member == 0 ? 9.0f : 0.0f);
        // Only the first member reports to the special power's completion.
        ASSERT_EQ(moduleOf<FakeCompletionDie>(plane)->creators.size(), 1u);
        EXPECT_EQ(moduleOf<FakeCompletionDie>(plane)->creators[0], member == 0 ? source->getID() : INVALID_ID);
    }
}

TEST_F(ObjectCreationListTest, FormationErrorRadiusDrawsForLaterMembersOnly)
{
    const ObjectCreationList& drop =
        list("ObjectCreationList D\n  DeliverPayload\n    Transport = Plane\n    FormationSize = 3\n"
             "    StartAtPreferredHeight = No\n    WeaponErrorRadius = 10\n  End\nEnd\n",
             "D");
    Object* source = harness.create("A");
    const Coord3D start{0.0f, 0.0f, 0.0f};
    const Coord3D target{100.0f, 0.0f, 0.0f};
    const RandomState before = getLogicRandomState();
    drop.createAtPosition(source, &start, &target);
    const RandomState after = getLogicRandomState();

    // Two draws, distance then angle, for each of the two later members. The first member draws
    // nothing and aims at the target itself.
    setLogicRandomState(before);
    float distance[2], angle[2];
    for (int member = 0; member < 2; ++member) {
        distance[member] = getLogicRandomReal(0.0f, 10.0f);
        angle[member] = getLogicRandomReal(0.0f, TWO_PI_F);
    }
    EXPECT_EQ(getLogicRandomState(), after);
    const std::vector<Object*> made = objects();
    ASSERT_EQ(made.size(), 4u);
    EXPECT_FLOAT_EQ(moduleOf<FakeDeliverPayloadAI>(made[1])->deliveries[0].target.x, 100.0f);
    const PayloadDelivery& second = moduleOf<FakeDeliverPayloadAI>(made[2])->deliveries[0];
    // No convergence factor is given, so the aim takes the whole offset of -25, and the error
    // comes on top of it.
    EXPECT_FLOAT_EQ(second.target.x, 100.0f - 25.0f + distance[0] * std::cos(angle[0]));
    EXPECT_FLOAT_EQ(second.target.y, -25.0f + distance[0] * std::sin(angle[0]));
}

TEST_F(ObjectCreationListTest, PayloadGoesIntoContainersAndTransports)
{
    const ObjectCreationList& drop =
        list("ObjectCreationList D\n  DeliverPayload\n    Transport = Plane\n    StartAtPreferredHeight = Yes\n"
             "    Payload = Cargo 2\n    PutInContainer = Bunker\n  End\nEnd\n",
             "D");
    // Ground at 3 and a preferred height of 50 give the 53 expected below; with
    // StartAtPreferredHeight the start position's z of 0 is not kept.
    harness.terrain.height = [](float, float) { return 3.0f; };
    Object* source = harness.create("A");
    const Coord3D start{0.0f, 0.0f, 0.0f};
    const Coord3D target{100.0f, 0.0f, 0.0f};
    Object* plane = drop.createAtPosition(source, &start, &target);
    ASSERT_NE(plane, nullptr);
    EXPECT_FLOAT_EQ(plane->getPosition()->z, 53.0f); // ground + preferred height
    // Plane, then (cargo, bunker) twice; the first bunker went into the plane, the second found
    // it full and stays where it was placed.
    const std::vector<Object*> made = objects();
    // Index 0 is the source, 1 the plane, 2 and 3 the first cargo and its bunker, 4 and 5 the
    // second pair. Each cargo ends in its bunker; the bunkers are what the plane is offered, and
    // its contain module takes one.
    ASSERT_EQ(made.size(), 6u);
    const auto* hold = moduleOf<AdmissionContain>(plane);
    ASSERT_EQ(hold->contained.size(), 1u);
    EXPECT_EQ(hold->contained.front(), made[3]);
    EXPECT_EQ(moduleOf<AdmissionContain>(made[3])->contained.front(), made[2]);
    EXPECT_EQ(moduleOf<AdmissionContain>(made[5])->contained.front(), made[4]);
    EXPECT_EQ(moduleOf<FakeCompletionDie>(made[2])->creators[0], source->getID());
    EXPECT_EQ(moduleOf<FakeCompletionDie>(made[4])->creators[0], INVALID_ID);
    EXPECT_EQ(made[2]->getProducerID(), plane->getID());
}

TEST_F(ObjectCreationListTest, UnknownTypesEndTheDeliveryWithNone)
{
    Object* source = harness.create("A");
    const Coord3D start{0.0f, 0.0f, 0.0f};
    const Coord3D target{100.0f, 0.0f, 0.0f};
    const ObjectCreationList& badPayload =
        list("ObjectCreationList D\n  DeliverPayload\n    Transport = Plane\n    Payload = Nothing\n  End\nEnd\n", "D");
    // The transport type exists here and only the payload's is unknown, yet the whole delivery
    // answers null.
    EXPECT_EQ(badPayload.createAtPosition(source, &start, &target), nullptr);
    const ObjectCreationList& badTransport =
        list("ObjectCreationList T\n  DeliverPayload\n    Transport = Nothing\n  End\nEnd\n", "T");
    // Counted after the first delivery, so whatever that one left does not matter. An unknown
    // transport must create nothing at all.
    const std::size_t before = objects().size();
    EXPECT_EQ(badTransport.createAtPosition(source, &start, &target), nullptr);
    EXPECT_EQ(objects().size(), before);
}

TEST_F(ObjectCreationListTest, RandomForceDrawsForceThenSpinRates)
{
    const ObjectCreationList& push =
        list("ObjectCreationList F\n  ApplyRandomForce\n    SpinRate = 900\n    MinForceMagnitude = 1\n"
             "    MaxForceMagnitude = 5\n    MinForcePitch = 10\n    MaxForcePitch = 80\n  End\nEnd\n",
             "F");
    Object* flier = harness.create("Flier");
    const RandomState before = getLogicRandomState();
    EXPECT_EQ(push.createAtPosition(flier, flier->getPosition(), nullptr), nullptr);
    EXPECT_EQ(getLogicRandomState(), before); // at a position it does nothing
    EXPECT_EQ(push.createAtObject(flier, nullptr), nullptr);

    setLogicRandomState(before);
    // The pitches come from the parsed nugget because the text gives degrees and the force needs
    // radians. makeRandomForce is called, not rewritten, so the test fixes its arguments and the
    // order, force before the three spin rates, but not the draws inside it.
    const auto& nugget = only<ApplyRandomForceNugget>(push);
    const Coord3D force = makeRandomForce(1.0f, 5.0f, nugget.minPitch, nugget.maxPitch);
    float rates[3];
    for (float& rate : rates)
        rate = getLogicRandomReal(-nugget.spinRate, nugget.spinRate);
    const auto* physics = moduleOf<FakePhysics>(flier);
    ASSERT_EQ(physics->forces.size(), 1u);
    EXPECT_EQ(physics->forces[0], force);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_FLOAT_EQ(physics->rates[axis], rates[axis]);
}

TEST_F(ObjectCreationListTest, AttackLocksTheSlotOrdersTheAIAndShowsTheDecal)
{
    const ObjectCreationList& attack =
        list("ObjectCreationList K\n  Attack\n    NumberOfShots = 3\n    WeaponSlot = SECONDARY\n"
             "    DeliveryDecalRadius = 20\n    DeliveryDecal\n      Texture = Ring\n    End\n  End\nEnd\n",
             "K");
    Object* gunship = harness.create("Gunship");
    const Coord3D target{40.0f, 50.0f, 0.0f};
    EXPECT_EQ(attack.createAtPosition(gunship, gunship->getPosition(), &target), nullptr);
    // The lock holds the weapon choice on slot 1, SECONDARY, for the order that follows; the
    // number of shots travels as the command's integer.
    EXPECT_EQ(gunship->getWeaponSet()->getWeaponLock(), LOCKED_TEMPORARILY);
    EXPECT_EQ(gunship->getWeaponSet()->getCurrentSlot(), 1);
    const auto* ai = moduleOf<CommandRecordingAI>(gunship);
    ASSERT_EQ(ai->commands.size(), 1u);
    EXPECT_EQ(ai->commands[0].command, AICMD_ATTACK_POSITION);
    EXPECT_EQ(ai->commands[0].source, CMD_FROM_AI);
    EXPECT_EQ(ai->commands[0].integer, 3);
    EXPECT_EQ(ai->commands[0].position, target);
    EXPECT_EQ(moduleOf<FakeRadiusDecalUpdate>(gunship)->texture, "Ring");

    // Without an AI the decal still shows.
    Object* beacon = harness.create("Beacon");
    // Beacon has neither weapons nor an AI, so the step must pass over the lock and the order and
    // still reach the decal.
    attack.createAtPosition(beacon, beacon->getPosition(), &target);
    const auto* decal = moduleOf<FakeRadiusDecalUpdate>(beacon);
    EXPECT_EQ(decal->shown, 1);
    EXPECT_FLOAT_EQ(decal->radius, 20.0f);
    EXPECT_EQ(decal->position, target);
    EXPECT_TRUE(decal->killWhenDone);
}

TEST_F(ObjectCreationListTest, LifetimeArgumentReplacesTheListsLifetime)
{
    const ObjectCreationList& brief =
        list("ObjectCreationList L\n  CreateObject\n    ObjectNames = Flier\n    MinLifetime = 1000\n"
             "    MaxLifetime = 2000\n    Disposition = FLOATING\n  End\nEnd\n",
             "L");
    const Coord3D at{1.0f, 1.0f, 0.0f};
    Object* own = brief.createAtPosition(nullptr, &at, nullptr);
    // NO_ANGLE is passed only to reach the lifetime parameter. That one is in frames: 7 sets both
    // ends of the range, whereas the list's 1000 and 2000 ms become 30 and 60.
    Object* given = brief.createAtPosition(nullptr, &at, nullptr, ObjectCreationNugget::NO_ANGLE, 7);
    using Range = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(moduleOf<FakeLifetimeUpdate>(own)->ranges, std::vector<Range>{Range(30, 60)});
    EXPECT_EQ(moduleOf<FakeLifetimeUpdate>(given)->ranges, std::vector<Range>{Range(7, 7)});
    EXPECT_TRUE(moduleOf<FakeFloatUpdate>(own)->enabled);
}

TEST_F(ObjectCreationListTest, ContainInsideSourceDestroysWhatTheSourceRefuses)
{
    const ObjectCreationList& garrison =
        list("ObjectCreationList G\n  CreateObject\n    ObjectNames = A\n    Count = 2\n"
             "    ContainInsideSourceObject = Yes\n  End\nEnd\n",
             "G");
    Object* bunker = harness.create("Bunker");
    // The bunker's contain module takes one object, so the second of the two is refused. It is
    // marked destroyed but still listed, as no destroy list is processed here, hence three
    // objects.
    garrison.createAtObject(bunker, nullptr);
    const std::vector<Object*> made = objects();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(moduleOf<AdmissionContain>(bunker)->contained.front(), made[1]);
    EXPECT_FALSE(made[1]->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_TRUE(made[2]->testStatus(OBJECT_STATUS_DESTROYED));

    // Without a source the object stays in place.
    const Coord3D at{3.0f, 4.0f, 0.0f};
    Object* alone = garrison.createAtPosition(nullptr, &at, nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_FALSE(alone->testStatus(OBJECT_STATUS_DESTROYED));
}

TEST_F(ObjectCreationListTest, LaunchDispositionsDrawInTheirOrder)
{
    // Each case: the disposition, and the replica of the draws after index and health that gives
    // the force and the three angular rates the physics module must receive.
    struct Launch {
        Coord3D force;
        float rates[3];
    };
    // Matches DispositionIntensity = 2 in the text below. The angular rate follows from the
    // intensity, so only this number and the text have to change together.
    const float i = 2.0f;
    const float r = i * 0.09817477f;
    struct Case {
        const char* disposition;
        Launch (*replica)(float intensity, float rate);
    };
    const Case cases[] = {
        {"SEND_IT_FLYING",
         [](float intensity, float rate) {
             Launch launch;
             for (float& value : launch.rates)
                 value = getLogicRandomReal(-rate, rate);
             // The angular rates are drawn before the force. At intensity 2 the push is -8 to 8
             // sideways and 1.98 to 6 upward.
             launch.force.x = getLogicRandomReal(-4.0f * intensity, 4.0f * intensity);
             launch.force.y = getLogicRandomReal(-4.0f * intensity, 4.0f * intensity);
             launch.force.z = getLogicRandomReal(0.33f * 3.0f * intensity, 3.0f * intensity);
             return launch;
         }},
        {"SEND_IT_UP",
         [](float intensity, float rate) {
             Launch launch;
             for (float& value : launch.rates)
                 value = getLogicRandomReal(-rate, rate);
             // Narrower and steeper than the launch above: at intensity 2 it is -4 to 4 sideways
             // and 6 to 8 upward.
             launch.force.x = getLogicRandomReal(-2.0f * intensity, 2.0f * intensity);
             launch.force.y = getLogicRandomReal(-2.0f * intensity, 2.0f * intensity);
             launch.force.z = getLogicRandomReal(0.75f * 4.0f * intensity, 4.0f * intensity);
             return launch;
         }},
        {"RANDOM_FORCE",
         [](float, float rate) {
             Launch launch;
             for (float& value : launch.rates)
                 value = getLogicRandomReal(-rate, rate);
             // The magnitudes are those of the text, 3 and 4, and are not scaled by the intensity.
             // No pitch is given there, so both limits are 0.
             launch.force = makeRandomForce(3.0f, 4.0f, 0.0f, 0.0f);
             return launch;
         }},
        {"WHIRLING",
         [](float intensity, float) {
             Launch launch;
             // Whirling uses the intensity itself as the rate limit, 2 instead of 0.196, and
             // applies no force, so launch.force is left alone here and not compared below.
             for (float& value : launch.rates)
                 value = getLogicRandomReal(-intensity, intensity);
             return launch;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disposition);
        const std::string name = std::string("Launch") + c.disposition;
        const ObjectCreationList& launch =
            list("ObjectCreationList " + name +
                     "\n  CreateObject\n    ObjectNames = Flier\n    Disposition = " + c.disposition +
                     "\n    DispositionIntensity = 2\n    MinForceMagnitude = 3\n"
                     "    MaxForceMagnitude = 4\n  End\nEnd\n",
                 name.c_str());
        const RandomState before = getLogicRandomState();
        const Coord3D at{1.0f, 2.0f, 0.0f};
        Object* flier = launch.createAtPosition(nullptr, &at, nullptr);
        ASSERT_NE(flier, nullptr);
        const RandomState after = getLogicRandomState();

        setLogicRandomState(before);
        // One name and full health still get their draws, so the replica repeats them with ranges
        // of a single value. No facing draw follows for these dispositions.
        getLogicRandomInt(0, 0);
        getLogicRandomReal(1.0f, 1.0f);
        const Launch expected = c.replica(i, r);
        EXPECT_EQ(getLogicRandomState(), after);
        const auto* physics = moduleOf<FakePhysics>(flier);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(physics->rates[axis], expected.rates[axis]);
        if (std::string(c.disposition) != "WHIRLING") {
            ASSERT_EQ(physics->forces.size(), 1u);
            EXPECT_EQ(physics->forces[0], expected.force);
            EXPECT_TRUE(physics->bouncing);
        } else {
            EXPECT_TRUE(physics->forces.empty());
        }
    }
}

TEST_F(ObjectCreationListTest, SpreadFormationTakesTheFreeSpotOrStaysAtThePosition)
{
    ThePartitionManager = &spots;
    const ObjectCreationList& spread =
        list("ObjectCreationList S\n  CreateObject\n    ObjectNames = A\n    SpreadFormation = Yes\n"
             "    MinDistanceAFormation = 5\n    MinDistanceBFormation = 8\n    MaxDistanceFormation = 30\n"
             "    Disposition = LIKE_EXISTING\n  End\nEnd\n",
             "S");
    const Coord3D at{50.0f, 60.0f, 0.0f};
    spots.spot = Coord3D{70.0f, 65.0f, 0.0f};
    const RandomState before = getLogicRandomState();
    Object* placed = spread.createAtPosition(nullptr, &at, nullptr);
    // Only the start of the sequence is repeated: the index, then the minimum radius, drawn
    // between distances A and B. The end states are not compared here.
    setLogicRandomState(before);
    getLogicRandomInt(0, 0);
    const float minRadius = getLogicRandomReal(5.0f, 8.0f);
    ASSERT_EQ(spots.searches.size(), 1u);
    EXPECT_FLOAT_EQ(spots.searches[0].minRadius, minRadius);
    EXPECT_FLOAT_EQ(spots.searches[0].maxRadius, 30.0f);
    EXPECT_EQ(spots.searches[0].flags, static_cast<uint32_t>(SPOT_CLEAR_CELLS_ONLY));
    EXPECT_FLOAT_EQ(spots.searches[0].startAngle, -99999.9f);
    EXPECT_FLOAT_EQ(placed->getPosition()->x, 70.0f);

    // A failed search is no error: the object is made all the same, at the position asked for.
    spots.found = false;
    Object* unplaced = spread.createAtPosition(nullptr, &at, nullptr);
    EXPECT_FLOAT_EQ(unplaced->getPosition()->x, 50.0f);
    EXPECT_FLOAT_EQ(unplaced->getPosition()->y, 60.0f);
}

TEST_F(ObjectCreationListTest, OnGroundAlignedStandsOnTheChosenLayer)
{
    // No disposition is given below, so the default, aligned on the ground, applies. Layer 3 lies
    // 20 above flat ground at 0, and an object there gets 1 more, 21 in all; on layer 1, the
    // ground, it stands at 0 with nothing added.
    harness.terrain.layerRise = 20.0f;
    harness.terrain.destinationLayer = 3;
    const ObjectCreationList& ground =
        list("ObjectCreationList G\n  CreateObject\n    ObjectNames = A\n  End\nEnd\n", "G");
    const Coord3D at{5.0f, 6.0f, 0.0f};
    Object* onBridge = ground.createAtPosition(nullptr, &at, nullptr);
    EXPECT_EQ(onBridge->getLayer(), 3);
    EXPECT_FLOAT_EQ(onBridge->getPosition()->z, 21.0f); // layer height + 1 off the ground layer
    harness.terrain.destinationLayer = 1;
    Object* onGround = ground.createAtPosition(nullptr, &at, nullptr);
    EXPECT_EQ(onGround->getLayer(), 1);
    EXPECT_FLOAT_EQ(onGround->getPosition()->z, 0.0f);
}

TEST_F(ObjectCreationListTest, LikeExistingTakesTheSourcesPlaceVelocityAndFall)
{
    const ObjectCreationList& eject =
        list("ObjectCreationList E\n  CreateObject\n    ObjectNames = Flier\n"
             "    Disposition = LIKE_EXISTING INHERIT_VELOCITY\n    IgnorePrimaryObstacle = Yes\n"
             "    Offset = X:10 Y:0 Z:0\n  End\nEnd\n",
             "E");
    Object* jet = harness.create("Flier");
    jet->setPosition(Coord3D{100.0f, 100.0f, 40.0f});
    // A quarter turn, so the offset of 10 along the jet's own x axis lands on the map's y: (100,
    // 100) becomes (100, 110). The check allows a small error because the cosine of the rounded
    // angle is not exactly 0.
    jet->setFacingAngle(TWO_PI_F / 4.0f);
    moduleOf<FakePhysics>(jet)->velocity = Coord3D{1.0f, 2.0f, 3.0f};
    Object* pilot = eject.createAtObject(jet, nullptr);
    ASSERT_NE(pilot, nullptr);
    const auto* physics = moduleOf<FakePhysics>(pilot);
    ASSERT_EQ(physics->forces.size(), 1u);
    // The velocity is handed over as one force with the same three numbers.
    EXPECT_EQ(physics->forces[0], (Coord3D{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(physics->exempt, jet);
    EXPECT_TRUE(physics->falling); // the source is in the air
    EXPECT_FLOAT_EQ(pilot->getOrientation(), jet->getOrientation());
    // The offset turns with the source's transform.
    EXPECT_NEAR(pilot->getPosition()->x, 100.0f, 1e-4f);
    EXPECT_NEAR(pilot->getPosition()->y, 110.0f, 1e-4f);
    EXPECT_FLOAT_EQ(pilot->getPosition()->z, 40.0f);
    EXPECT_EQ(pilot->getProducerID(), jet->getID());
}

TEST_F(ObjectCreationListTest, DebrisIsCreatedOnEveryMachineWhateverTheDetail)
{
    const std::string text =
        "ObjectCreationList D1\n  CreateDebris\n    ModelNames = Panel X Wheel X\n    Count = 2\n"
        "    AnimationSet = a1 b1 c1\n    AnimationSet = a2 b2 c2\n  End\nEnd\n"
        "ObjectCreationList D2\n  CreateDebris\n    ModelNames = Bolt\n    Count = 2\n  End\nEnd\n";
    list(text, "D1");
    const Coord3D at{1.0f, 1.0f, 0.0f};
    // Runs both lists with a skip mask; answers the ids, the random state after and the pieces shown.
    auto run = [&](uint32_t mask, bool withClient) {
        GameLODManager detail;
        // The mask may change what is shown, but not which objects are created or what is drawn
        // from the logic random state.
        detail.setDebrisSkipMask(mask);
        if (!withClient)
            TheThingClient = nullptr;
        seedLogicRandom(11);
        store.findByName("D1")->createAtPosition(nullptr, &at, nullptr);
        store.findByName("D2")->createAtPosition(nullptr, &at, nullptr);
        // Requests to the client wait in the queue; without the flush nothing would be shown yet.
        // The client is put back afterwards for the run that follows.
        harness.queue.flush();
        TheThingClient = &harness.client;
        // What the client was told for each piece, in the order the pieces were made.
        std::vector<std::pair<DrawableID, DebrisDrawSettings>> shown;
        for (const auto& [id, drawable] : harness.client.drawables)
            for (const DebrisDrawSettings& settings : drawable->debris)
                shown.emplace_back(id, settings);
        std::vector<ObjectID> ids;
        for (Object* object : objects())
            ids.push_back(object->getID());
        // The loop runs over a copy of the list, so destroying does not disturb it. The destroy
        // list is then processed so that the next run starts with no objects and again counts 4.
        for (Object* object : objects())
            harness.logic.destroyObject(object);
        harness.logic.processDestroyList();
        return std::make_tuple(ids, getLogicRandomState(), shown);
    };
    const auto all = run(0, true);
    const auto every2nd = run(1, true);
    const auto headless = run(0, false);
    ASSERT_EQ(std::get<0>(all).size(), 4u);
    EXPECT_EQ(std::get<0>(every2nd).size(), 4u);
    EXPECT_EQ(std::get<1>(every2nd), std::get<1>(all));
    EXPECT_EQ(std::get<1>(headless), std::get<1>(all));
    EXPECT_TRUE(std::get<2>(headless).empty());
    ASSERT_EQ(std::get<2>(all).size(), 4u);
    // Mask 1 shows the first and third requests (counter from 0).
    const auto& shown = std::get<2>(every2nd);
    // D1 asks for pieces 0 and 1, D2 for 2 and 3, and the count runs on across the lists. Mask 1
    // drops those with the lowest bit set, 1 and 3, so a D1 piece and a Bolt remain.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].second.modelName, std::get<2>(all)[0].second.modelName);
    EXPECT_STREQ(shown[1].second.modelName.str(), "Bolt");
    // One animation set for each of the two debris draw entries of GenericDebris.
    EXPECT_EQ(std::get<2>(all)[0].second.animations.size(), 2u);
    EXPECT_TRUE(std::get<2>(all)[2].second.animations.empty());
}

// A trainable object takes its source's level and script name; an untrainable one keeps its own.
TEST_F(ObjectCreationListTest, InheritedVeterancyGoesToTrainableObjectsWithTheScriptName)
{
    NameTransferScripts scripts;
    TheScriptEngine = &scripts;
    list("ObjectCreationList Heirs\n  CreateObject\n    ObjectNames = Recruit\n    InheritsVeterancy = Yes\n"
         "    InvulnerableTime = 1000\n  End\n  CreateObject\n    ObjectNames = Crate\n    InheritsVeterancy = Yes\n"
         "  End\nEnd\n"
         "ObjectCreationList Strangers\n  CreateObject\n    ObjectNames = Recruit\n  End\nEnd\n",
         "Heirs");
    Object* source = harness.create("Recruit", &harness.players.player(2).team);
    source->getExperienceTracker()->setVeterancyLevel(LEVEL_ELITE, false);

    Object* heir = store.findByName("Heirs")->createAtObject(source, nullptr);
    ASSERT_NE(heir, nullptr);
    EXPECT_EQ(heir->getVeterancyLevel(), LEVEL_ELITE);
    // The third entry of ExperienceRequired, 0 100 200 400, belongs to elite: the heir starts with
    // the experience of its level, not at 0.
    EXPECT_EQ(heir->getExperienceTracker()->getCurrentExperience(), 200);
    // createAtObject answered the first step's Recruit; the Crate of the second step is the newest
    // object.
    const Object* crate = objects().back();
    EXPECT_STREQ(crate->getTemplate()->getName().str(), "Crate");
    EXPECT_EQ(crate->getVeterancyLevel(), LEVEL_REGULAR);
    // Crate asks for veterancy too, but being untrainable it gets neither level nor name.
    ASSERT_EQ(scripts.transfers.size(), 1u);
    EXPECT_EQ(scripts.transfers[0], std::make_pair(source->getID(), heir->getID()));
    ASSERT_NE(moduleOf<FakeInvulnerability>(heir), nullptr);
    EXPECT_EQ(moduleOf<FakeInvulnerability>(heir)->frames, std::vector<uint32_t>{30});

    Object* stranger = store.findByName("Strangers")->createAtObject(source, nullptr);
    EXPECT_EQ(stranger->getVeterancyLevel(), LEVEL_REGULAR);
    EXPECT_EQ(scripts.transfers.size(), 1u);
    EXPECT_TRUE(moduleOf<FakeInvulnerability>(stranger)->frames.empty());
    // The scripts object is local to this test, so the global must not keep pointing at it.
    TheScriptEngine = &harness.scripts;
}

// In water up to 10 above the surface the object drowns; outside the map it is killed.
TEST_F(ObjectCreationListTest, BadLandDrownsOrKillsTheNewObject)
{
    list("ObjectCreationList Land\n  CreateObject\n    ObjectNames = Crate\n    Disposition = LIKE_EXISTING\n"
         "    DiesOnBadLand = Yes\n  End\nEnd\n"
         "ObjectCreationList Careless\n  CreateObject\n    ObjectNames = Crate\n    Disposition = LIKE_EXISTING\n"
         "  End\nEnd\n",
         "Land");
    // The water stands 5 deep over ground at 0 where x is below 100; from there on the ground is
    // at 50 and dry.
    harness.terrain.waterLevel = 5.0f;
    harness.terrain.height = [](float x, float) { return x < 100.0f ? 0.0f : 50.0f; };
    struct Case {
        const char* list;
        Coord3D at;
        int32_t damageType; // -1: no damage
        int32_t deathType;
        bool kill;
    } cases[] = {
        {"Land", {50, 50, 0}, DAMAGE_WATER, 7, false},                     // under water: FLOODED
        {"Land", {50, 50, 15}, DAMAGE_WATER, 7, false},                    // 10 above the surface
        {"Land", {50, 50, 15.5f}, -1, 0, false},                           // higher
        {"Land", {150, 50, 50}, -1, 0, false},                             // dry ground
        {"Land", {1200, 50, 50}, DAMAGE_UNRESISTABLE, DEATH_NORMAL, true}, // outside the map
        {"Careless", {50, 50, 0}, -1, 0, false},
    };
    // The bound is inclusive: 5 + 10 = 15 still drowns and 15.5 does not. LIKE_EXISTING keeps the
    // height given in the case; the default disposition would set the object on the ground and the
    // heights above the water could not be told apart.
    for (const Case& c : cases) {
        const Object* made = store.findByName(c.list)->createAtPosition(nullptr, &c.at, nullptr);
        ASSERT_NE(made, nullptr);
        // Crate's body only records what it receives, so the object can be examined after damage
        // that would have killed it.
        const auto& received = moduleOf<DamageRecordingBody>(made)->received;
        if (c.damageType < 0) {
            EXPECT_TRUE(received.empty()) << c.at.x << " " << c.at.z;
            continue;
        }
        ASSERT_EQ(received.size(), 1u) << c.at.x << " " << c.at.z;
        EXPECT_EQ(received[0].in.damageType, c.damageType);
        EXPECT_EQ(received[0].in.deathType, c.deathType);
        EXPECT_EQ(received[0].in.kill, c.kill);
        if (!c.kill) {
            EXPECT_FLOAT_EQ(received[0].in.amount, 999999.0f);
        }
    }
}

// A particle system is only asked of the client, by the object's id.
TEST_F(ObjectCreationListTest, AParticleSystemIsRequestedFromTheClient)
{
    // Static because the receiver below captures nothing; it is cleared since a static outlives
    // the test.
    static std::vector<std::pair<ObjectID, std::string>> requests;
    requests.clear();
    TheParticleSystemRequestReceiver = [](ObjectID object, const AsciiString& name) {
        requests.emplace_back(object, name.str());
    };
    const Coord3D at{5.0f, 5.0f, 0.0f};
    const RandomState before = getLogicRandomState();
    Object* smoking = list("ObjectCreationList Smoke\n  CreateObject\n    ObjectNames = Crate\n"
                           "    ParticleSystem = Smolder\n  End\nEnd\n",
                           "Smoke")
                          .createAtPosition(nullptr, &at, nullptr);
    const RandomState after = getLogicRandomState();
    EXPECT_TRUE(requests.empty()); // nothing before the client's turn
    harness.queue.flush();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], std::make_pair(smoking->getID(), std::string("Smolder")));
    // The same draws as a list without the system.
    setLogicRandomState(before);
    list("ObjectCreationList Plain\n  CreateObject\n    ObjectNames = Crate\n  End\nEnd\n", "Plain")
        .createAtPosition(nullptr, &at, nullptr);
    EXPECT_EQ(getLogicRandomState(), after);
    // Removed so that later tests do not report into this test's list.
    TheParticleSystemRequestReceiver = nullptr;
}

// A structure placed like its source levels the ground under it and stands on the ground there.
TEST_F(ObjectCreationListTest, APlacedStructureFlattensTheGroundUnderIt)
{
    // Records the levelling calls instead of changing any height, so ground heights read later are
    // unchanged.
    struct LevellingTerrain : FlatTerrain {
        void lowerRawHeight(int32_t x, int32_t y, int32_t height) override { lowered.push_back({x, y, height}); }
        std::vector<std::array<int32_t, 3>> lowered;
    } terrain;
    // The step at x = 100 puts one of the five grid points at 5 and the other four at 10, so the
    // mean differs from the height under the centre.
    terrain.height = [](float x, float) { return x < 100.0f ? 5.0f : 10.0f; };
    TheTerrainLogic = &terrain;
    const Coord3D at{100.0f, 100.0f, 40.0f};
    Object* depot = list("ObjectCreationList Build\n  CreateObject\n    ObjectNames = Depot\n"
                         "    Disposition = LIKE_EXISTING\n  End\nEnd\n",
                         "Build")
                        .createAtPosition(nullptr, &at, nullptr);
    // Put back before the first check: an ASSERT that fails leaves the function at once, and the
    // global would then point at a dead local.
    TheTerrainLogic = &harness.terrain;
    ASSERT_FALSE(terrain.lowered.empty());
    // Five grid points lie within 12 of (100, 100): (90, 100) at height 5, four at 10; the mean 9 is
    // 14 steps of 0.625, rounded.
    EXPECT_EQ(terrain.lowered.front()[2], 14);
    // The z of 40 given to the list is not used: the depot stands on the ground at (100, 100),
    // still 10 because the fake lowers nothing.
    EXPECT_FLOAT_EQ(depot->getPosition()->z, 10.0f);
}

} // namespace
