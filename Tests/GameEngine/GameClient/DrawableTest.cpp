/*
 * Drives drawables through their public calls and judges the outcome from their getters and from a
 * shared log, drawCalls(), that recording draw modules write to. A ClientHarness makes the
 * drawables and supplies the client, the UI and the players and objects they are bound to. A
 * condition change only marks the drawable dirty; the modules hear of it later, on a module walk
 * or when a freeze begins, so the tests act first and read the log afterwards. Since the log is
 * shared, a test clears it right before the step it measures. Tests that depend on global pointers
 * install a local object and put the saved pointer back at the end.
 */
#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameClient/LanguageFilter.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/LangDataWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace Tests;

namespace {

// How often the first recording module got the condition set pushed.
int conditionPushes()
{
    int pushes = 0;
    // rfind with position 0 can match only at the start of the string, so this is a prefix test.
    // The pushed bits that follow the prefix do not matter, and entries of a second module ("draw
    // 2: ...") are not counted.
    for (const std::string& call : drawCalls())
        pushes += call.rfind("draw 1: conditions", 0) == 0 ? 1 : 0;
    return pushes;
}

// Gives each test a new harness with one tank. The harness must be declared before the tank,
// because the tank's initialiser calls it and members are initialised in declaration order.
class DrawableConditionTest : public ::testing::Test {
protected:
    ClientHarness c;
    Drawable* tank = c.make("TestTank");
};

TEST_F(DrawableConditionTest, ChangesArePushedOnceWhenTheModulesAreWalked)
{
    // A new drawable still owes its modules the first push. Walking them here and then clearing
    // the log leaves only pushes caused by the changes below.
    tank->drawModules(); // the initial empty set
    drawCalls().clear();

    // The first argument is the bit to clear, the second the bit to set, and -1 stands for no bit.
    // After both calls the set equals the one already pushed, yet the drawable stays dirty: the
    // flag records that a change happened, not that the result differs.
    tank->changeModelConditionBit(-1, 49); // MOVING
    tank->changeModelConditionBit(49, -1); // and back within the frame
    EXPECT_TRUE(tank->isModelConditionDirty());
    tank->drawModules();
    // The second walk finds the flag cleared by the first, so the count stays at 1.
    tank->drawModules();
    EXPECT_EQ(conditionPushes(), 1);
    EXPECT_FALSE(tank->isModelConditionDirty());

    // The value it already has leaves the flag alone; (-1, -1) changes nothing.
    tank->changeModelConditionBit(49, -1);
    tank->changeModelConditionBit(-1, -1);
    EXPECT_FALSE(tank->isModelConditionDirty());
}

TEST_F(DrawableConditionTest, BitsOutsideTheTableAreRefusedAndTheHighBitsStayClear)
{
    // Valid bits run from 0 to 116, so 117 is the first index to be refused. Bit 116 lies in the
    // second word at 116 - 64 = 52, and shifting that word right by 53 leaves just the 11 bits
    // that must stay zero.
    EXPECT_THROW(tank->changeModelConditionBit(-1, 117), std::out_of_range);
    tank->setModelConditionBit(116); // DISGUISED, the last
    EXPECT_EQ(tank->modelConditions().words()[1] >> 53, 0u);
    EXPECT_TRUE(tank->modelConditions().test(116));

    // A request of the logic with every bit set keeps the 11 high bits clear as well.
    DrawableRequest request;
    request.kind = DrawableRequest::CHANGE_MODEL_CONDITIONS;
    request.setConditions[0] = ~uint64_t{0};
    request.setConditions[1] = ~uint64_t{0};
    // A request carries whole 64-bit words instead of bit indices, so no index check can stop the
    // surplus bits; they have to be masked off. The first word has no surplus and must arrive
    // complete.
    tank->applyRequest(request);
    EXPECT_EQ(tank->modelConditions().words()[1] >> 53, 0u);
    EXPECT_EQ(tank->modelConditions().words()[0], ~uint64_t{0});
}

TEST_F(DrawableConditionTest, AFreezeHoldsPushesUntilTheNextBeginAtDepthZero)
{
    Drawable* other = c.make("TestBare");
    tank->drawModules();
    other->drawModules();
    drawCalls().clear();

    // Nothing is dirty at this point, so this begin has nothing to push. The bits are set after it
    // to make sure that they are held back by the freeze.
    Drawable::beginModelConditionFreeze();
    tank->setModelConditionBit(3);
    other->setModelConditionBit(4);
    tank->drawModules();
    EXPECT_TRUE(drawCalls().empty());
    Drawable::endModelConditionFreeze();
    // Ending the freeze only lowers the depth; the held changes stay dirty. The depth is shared by
    // the drawables, so an unmatched begin would carry over into later tests.
    EXPECT_EQ(Drawable::modelConditionFreezeDepth(), 0);

    Drawable::beginModelConditionFreeze(); // pushes every dirty drawable of the list
    Drawable::endModelConditionFreeze();
    EXPECT_FALSE(tank->isModelConditionDirty());
    EXPECT_FALSE(other->isModelConditionDirty());
    // Module numbers start at 1 for each drawable, so both first modules log as "draw 1" and the
    // prefix count sees the two pushes together.
    EXPECT_EQ(conditionPushes(), 2); // the tank's module 1 and the bare one's
}

TEST(DrawableConstructionTest, ModulesFollowTheTemplateAndTheDetailSwitches)
{
    struct Case {
        const char* type;
        bool extraAnimationsOff;
        bool treeSway;
        int drawModules;
        int clientUpdates; // -1: no array
    };
    const Case cases[] = {
        {"TestShrub", true, false, 0, 0},  // only "SwayClientUpdate": the array holds just its end
        {"TestShrub", false, false, 0, 1}, // extra animations on: trees sway
        {"TestBare", false, false, 1, -1}, // no client update entries: no array
        {"TestTank", true, true, 1, 1},    // the High module is skipped at Medium with reduced animations
        {"TestTank", false, true, 2, 1},   // and kept without
        {"TestGap", false, true, 2, -1},   // the unbuildable one between is skipped, both others kept
    };
    // The detail switches are read through global pointers while a drawable is being built. Both
    // objects must therefore be installed before the first make, and they outlive the harness,
    // which is created and destroyed inside the loop.
    GlobalData data;
    GlobalData* savedData = TheWritableGlobalData;
    GameLODManager lod;
    lod.setStaticLevel(STATIC_GAME_LOD_MEDIUM);
    GameLODManager* savedLod = TheGameLODManager;
    TheWritableGlobalData = &data;
    TheGameLODManager = &lod;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.type) + (test.extraAnimationsOff ? " reduced" : " full"));
        ClientHarness c;
        // Set before make, because the module arrays are fixed at construction. Changing the
        // switches on a finished drawable would not test the selection.
        data.extraAnimationsDisabled = test.extraAnimationsOff;
        data.useTreeSway = test.treeSway;
        Drawable* drawable = c.make(test.type);
        int draws = 0;
        // Both module arrays end with a null pointer, which is how they are counted. This accessor
        // reads the draw modules without pushing a dirty condition set as a side effect.
        for (DrawModule* const* module = drawable->drawModulesWithoutPush(); *module != nullptr; ++module)
            ++draws;
        EXPECT_EQ(draws, test.drawModules);
        ClientUpdateModule* const* updates = drawable->clientUpdateModules();
        // No array and an empty array are different results: a null pointer against a valid
        // pointer whose first entry is null. The shrub with reduced animations gives the second,
        // the bare type the first.
        if (test.clientUpdates < 0) {
            EXPECT_EQ(updates, nullptr);
        } else {
            ASSERT_NE(updates, nullptr);
            int count = 0;
            while (updates[count] != nullptr)
                ++count;
            EXPECT_EQ(count, test.clientUpdates);
        }
        // The labels show that the survivors close up in template order. With the middle module
        // skipped, indices 0 and 1 hold labels 1 and 3, with no null in between that would end the
        // walk early.
        if (std::string(test.type) == "TestGap") {
            EXPECT_EQ(ClientHarness::draw(drawable, 0)->getData().label, 1);
            EXPECT_EQ(ClientHarness::draw(drawable, 1)->getData().label, 3);
        }
    }
    TheWritableGlobalData = savedData;
    TheGameLODManager = savedLod;
}

class DrawableLookTest : public ::testing::Test {
protected:
    ClientHarness c;
};

TEST_F(DrawableLookTest, StealthLooksSetHidingGlowAndOpacity)
{
    struct Case {
        const char* type;
        int32_t look;
        bool hidden;
        float glow;
        float opacity;
    };
    const float friendly = 0.5f; // the global StealthFriendlyOpacity without global data
    const Case cases[] = {
        {"TestTank", STEALTHLOOK_NONE, false, 0.0f, 1.0f},
        {"TestTank", STEALTHLOOK_VISIBLE_FRIENDLY, false, 0.0f, friendly},
        {"TestTank", STEALTHLOOK_DISGUISED_ENEMY, false, 0.0f, 1.0f},
        {"TestTank", STEALTHLOOK_VISIBLE_DETECTED, false, 1.0f, 1.0f},
        {"TestTank", STEALTHLOOK_VISIBLE_FRIENDLY_DETECTED, false, 1.0f, friendly},
        {"TestTank", STEALTHLOOK_INVISIBLE, true, 0.0f, 1.0f},
        {"TestMine", STEALTHLOOK_VISIBLE_DETECTED, false, 0.0f, 1.0f},
        {"TestMine", STEALTHLOOK_VISIBLE_FRIENDLY_DETECTED, false, 0.0f, friendly},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.type) + " look " + std::to_string(test.look));
        Drawable* drawable = c.make(test.type);
        // Starts from a look other than the tested one so that the next call is a real change.
        // Starting from invisible also proves that the other looks lift the hiding again. This
        // preparation may itself deselect the drawable, hence the clear that follows.
        drawable->setStealthLook(STEALTHLOOK_INVISIBLE == test.look ? STEALTHLOOK_NONE : STEALTHLOOK_INVISIBLE);
        c.ui.deselected.clear();
        drawable->setStealthLook(test.look);
        EXPECT_EQ(drawable->isHiddenByStealth(), test.hidden);
        EXPECT_FLOAT_EQ(drawable->detectedGlow(), test.glow);
        EXPECT_FLOAT_EQ(drawable->stealthOpacity(), test.opacity);
        EXPECT_EQ(c.ui.deselected.size(), test.hidden ? 1u : 0u);
        c.client.discardDrawable(drawable);
    }
}

TEST_F(DrawableLookTest, OpacityDecalIdAndRecoilEdges)
{
    Drawable* tank = c.make("TestTank");
    // The numbers fit opacity + pulse * (1 - opacity): 0.2 + 0.5 * 0.8 = 0.6, and the returned 0.8
    // is the room above the opacity. In the second call the pulse 2.0 is clamped to 1 and -1 keeps
    // 0.2, which gives 0.2 + 0.8 = 1.
    EXPECT_FLOAT_EQ(tank->setEffectiveOpacity(0.5f, 0.2f), 0.8f);
    EXPECT_FLOAT_EQ(tank->effectiveStealthOpacity(), 0.6f);
    EXPECT_FLOAT_EQ(tank->setEffectiveOpacity(2.0f, -1.0f), 0.8f); // pulse clamped, opacity kept
    EXPECT_FLOAT_EQ(tank->effectiveStealthOpacity(), 1.0f);

    drawCalls().clear();
    tank->setDecalType(TERRAIN_DECAL_CRATE);
    tank->setDecalType(TERRAIN_DECAL_CRATE);
    int decals = 0;
    for (const std::string& call : drawCalls())
        decals += call.find("decal") != std::string::npos ? 1 : 0;
    EXPECT_EQ(decals, 1); // the same type again does not reach the module; only the first module

    const DrawableID id = tank->drawableId();
    ASSERT_EQ(c.client.drawableById(id), tank);
    // Taking the invalid id removes the drawable from the lookup under its old one. Looking up the
    // invalid id must still find nothing, even though the tank now carries it. Setting the old id
    // again registers the drawable anew.
    tank->setDrawableId(INVALID_DRAWABLE_ID);
    EXPECT_EQ(c.client.drawableById(id), nullptr);
    EXPECT_EQ(c.client.drawableById(INVALID_DRAWABLE_ID), nullptr);
    tank->setDrawableId(id);

    // No client physics: the recoil moves nothing, the fire effects still play.
    drawCalls().clear();
    EXPECT_TRUE(tank->handleWeaponFireEffects(1, 0, nullptr, 1.0f, 2.0f, 0.5f, nullptr, 0.0f));
    // Compares the whole log, so a second module that also played the effect, or an extra call to
    // the first, would fail the test.
    EXPECT_EQ(drawCalls(), std::vector<std::string>{"draw 1: fire 1"});
}

TEST_F(DrawableLookTest, TransformHistoryCountsClientFramesBetweenChanges)
{
    struct Case {
        uint32_t first;
        uint32_t second;
        int32_t gap;
    };
    // Distances of 3 and 4 updates are stored as they are, but 16 - 10 = 6 is too long a pause and
    // is stored as 1.
    for (const Case& test : {Case{10, 16, 1}, Case{10, 13, 3}, Case{10, 14, 4}}) {
        SCOPED_TRACE(std::to_string(test.first) + " then " + std::to_string(test.second));
        ClientHarness fresh; // its update count starts at 0
        Drawable* tank = fresh.make("TestTank");
        while (fresh.client.updateCount() < test.first)
            fresh.client.update();
        tank->setPosition(Coord3D{1.0f, 0.0f, 0.0f});
        while (fresh.client.updateCount() < test.second)
            fresh.client.update();
        // Copied by value, because the next setPosition overwrites the matrix behind the pointer.
        // W of row 0 is the x translation, so the previous transform must still show the first
        // position.
        const Matrix3D before = *tank->getTransformMatrix();
        tank->setPosition(Coord3D{2.0f, 0.0f, 0.0f});
        EXPECT_EQ(tank->transformFrameGap(), test.gap);
        EXPECT_EQ((*tank->previousTransform())[0].W, before[0].W);
    }
}

TEST_F(DrawableLookTest, BarrelsAndBonesCollectAcrossTheDrawInterfaces)
{
    Drawable* tank = c.make("TestTank");
    ClientHarness::draw(tank, 1)->barrels[0] = 2;
    ClientHarness::draw(tank, 0)->bones = 2;
    ClientHarness::draw(tank, 1)->bones = 3;
    EXPECT_EQ(tank->weaponBarrelCount(0), 2); // the first non-zero count
    Coord3D positions[4];
    // Starts at bone 1 and has room for four. Module 1 fills slots 0 and 1, so only two of module
    // 2's three bones still fit.
    EXPECT_EQ(tank->collectBonePositions("Muzzle", 1, positions, nullptr, 4), 4);
    EXPECT_EQ(positions[1].x, 1.0f); // module 1's two
    EXPECT_EQ(positions[2].x, 2.0f); // then module 2's, up to the maximum
    EXPECT_EQ(positions[3].y, 1.0f);
}

// Binding applies the owner's indicator colour (the night one at night) and shows a fake
// structure's decal only to the local player's friends and neutrals; a team change re-applies both.
TEST_F(DrawableLookTest, BindingAppliesTheIndicatorColourAndTheFakeStructureDecal)
{
    constexpr int32_t LOCAL = 1;
    constexpr int32_t OWNER = 2;
    c.h.players.player(OWNER).colour = 0xFF102030u;
    c.h.players.player(OWNER).nightColour = 0xFF405060u;
    struct Case {
        const char* type;
        Relationship relation;
        bool night;
        int32_t decal;
        Color colour;
    };
    const Case cases[] = {
        {"TestFake", ENEMIES, false, TERRAIN_DECAL_NONE, 0xFF102030u},
        {"TestFake", NEUTRAL, false, TERRAIN_DECAL_SHADOW_TEXTURE, 0xFF102030u},
        {"TestFake", ALLIES, true, TERRAIN_DECAL_SHADOW_TEXTURE, 0xFF405060u},
        {"TestTank", ALLIES, false, TERRAIN_DECAL_NONE, 0xFF102030u}, // not a fake structure
    };
    GlobalData data;
    GlobalData* const saved = TheWritableGlobalData;
    TheWritableGlobalData = &data;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.type) + " relation " + std::to_string(test.relation));
        c.h.players.setRelation(LOCAL, OWNER, test.relation);
        // The time of day and the relation must be in place before the bind, which reads both to
        // choose the colour and the decal.
        data.timeOfDay = test.night ? TIME_OF_DAY_NIGHT : TIME_OF_DAY_AFTERNOON;
        Object* object = c.h.create(test.type, c.h.players.player(OWNER).getDefaultTeam());
        Drawable* drawable = c.make(test.type);
        drawCalls().clear();
        drawable->bindToObject(object);
        EXPECT_EQ(drawable->decalType(), test.decal);
        // The log holds the colour as a decimal number, so 0xFF102030 is searched for as
        // 4279246896.
        EXPECT_NE(std::find(drawCalls().begin(), drawCalls().end(), "draw 1: colour " + std::to_string(test.colour)),
                  drawCalls().end());

        // The owner's team now stands the other way to the local player.
        c.h.players.setRelation(LOCAL, OWNER, test.relation == ENEMIES ? ALLIES : ENEMIES);
        drawable->updateIndicatorColor();
        const bool fake = std::string(test.type) == "TestFake";
        // The relation was just flipped, so the expected decal is the reverse of the first one: a
        // fake that started with an enemy owner now shows it, the others lose it. A type that is
        // not a fake structure never has one.
        EXPECT_EQ(drawable->decalType(),
                  !fake || test.relation != ENEMIES ? TERRAIN_DECAL_NONE : TERRAIN_DECAL_SHADOW_TEXTURE);
        drawable->bindToObject(nullptr);
        c.client.discardDrawable(drawable);
    }
    TheWritableGlobalData = saved;
}

// The selection flash colour: none without an object, white or the house colour saturated by the
// global factor otherwise.
TEST_F(DrawableLookTest, SelectionFlashColourIsTheSaturatedHouseColour)
{
    Drawable* loose = c.make("TestTank");
    // The value 9 is a marker that no flash colour would produce, so the comparison below shows
    // that a refused call leaves the output alone.
    RGBColor colour{9.0f, 9.0f, 9.0f};
    EXPECT_FALSE(loose->defaultSelectionFlashColor(&colour));
    EXPECT_EQ(colour, (RGBColor{9.0f, 9.0f, 9.0f}));

    c.h.players.player(2).colour = 0xFFFF0000u;
    Object* object = c.h.create("TestTank", c.h.players.player(2).getDefaultTeam());
    Drawable* tank = c.make("TestTank");
    tank->bindToObject(object);
    GlobalData* const saved = TheWritableGlobalData;
    // With no global data the built-in defaults apply, so the owner's red is ignored in favour of
    // white.
    TheWritableGlobalData = nullptr;
    ASSERT_TRUE(tank->defaultSelectionFlashColor(&colour));
    EXPECT_EQ(colour, (RGBColor{0.25f, 0.25f, 0.25f})); // white at the default factor 0.5

    GlobalData data;
    data.selectionFlashHouseColor = true;
    data.selectionFlashSaturationFactor = 0.8f;
    TheWritableGlobalData = &data;
    ASSERT_TRUE(tank->defaultSelectionFlashColor(&colour));
    // The results fit c * f - f / 2 for each channel. At 0.8, red gives 0.8 - 0.4 = 0.4 and the
    // empty channels give 0 - 0.4 = -0.4; white at 0.5 gives 0.5 - 0.25 = 0.25. Negative channels
    // are intended and are not clamped.
    EXPECT_FLOAT_EQ(colour.red, 0.4f);
    EXPECT_FLOAT_EQ(colour.green, -0.4f);
    EXPECT_FLOAT_EQ(colour.blue, -0.4f);
    TheWritableGlobalData = saved;
    tank->bindToObject(nullptr);
}

// A caption goes through the language filter; an empty one clears it.
TEST_F(DrawableLookTest, CaptionsAreFilteredAndAnEmptyTextClearsThem)
{
    LanguageFilter filter;
    ASSERT_TRUE(filter.loadWordList(LangDataWriter().word(u"gribble").bytes()));
    LanguageFilter* const saved = TheLanguageFilter;
    // The caption is filtered when it is set, so the filter has to be installed before
    // setCaptionText.
    TheLanguageFilter = &filter;
    Drawable* tank = c.make("TestTank");
    tank->setCaptionText(UnicodeString(u"Gribble here"));
    // The list holds the word in lower case, so the match ignores case. Each of the seven letters
    // becomes one star and the rest of the text is kept.
    EXPECT_EQ(std::u16string(tank->captionText().str()), u"******* here");
    tank->setCaptionText(UnicodeString());
    EXPECT_TRUE(tank->captionText().isEmpty());
    TheLanguageFilter = saved;
}

} // namespace
