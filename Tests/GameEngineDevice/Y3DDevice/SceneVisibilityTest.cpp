// The game scene's sorting of visible objects into its lists, the shroud grace of fogged objects,
// the stencil codes of hidden units' player buckets and the lights each drawn object gets.

#include <gtest/gtest.h>

#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngineDevice/Y3DDevice/GameClient/SceneRules.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDynamicLight.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"
#include "Tests/Support/RecordingBackend.h"

using namespace Tests;

namespace {

// A player's unit that can be hidden behind structures. With occlusionStart 0 it qualifies at
// once; a later frame holds it back until the occlusion threshold gets there.
SceneObjectFacts unitFacts(int32_t player = 0, uint32_t occlusionStart = 0)
{
    SceneObjectFacts facts;
    facts.hasDrawable = true;
    facts.hasObject = true;
    facts.scoreKind = true;
    facts.occlusionStart = occlusionStart;
    facts.playerIndex = player;
    facts.playerColor = 0xFF0000;
    return facts;
}

SceneObjectFacts structureFacts()
{
    SceneObjectFacts facts;
    facts.hasDrawable = true;
    facts.hasObject = true;
    facts.structure = true;
    return facts;
}

// Each test gets its own recording backend, camera and scene data. The scene is a local of the
// test, so it is destroyed before the infos its boxes point to and before the backend.
class SceneVisibilityTest : public ::testing::Test {
protected:
    SceneVisibilityTest() { RenderDevice::Set_Render_Backend(&backend); }
    // The backend is a member and dies after this body, so the device must let go of the pointer
    // here or it would be left dangling for the next test.
    ~SceneVisibilityTest() override { RenderDevice::Set_Render_Backend(nullptr); }

    // A box in front of the camera with user data and the given facts.
    TestBox* add(FactScene& scene, const SceneObjectFacts& facts, float x = 0.0f)
    {
        auto* box = new TestBox(inFront(x));
        // Each info is allocated on its own because the box keeps its raw address. Infos stored by
        // value would move when the vector grows.
        infos.push_back(std::make_unique<DrawableRenderInfo>());
        box->Set_User_Data(infos.back().get());
        scene.facts[box] = facts;
        scene.Add_Render_Object(box);
        // The scene now holds the box, so the creation reference is given up. The returned pointer
        // is borrowed and stays valid only while the box is in the scene.
        box->Release_Ref();
        return box;
    }
    // Scene ambient 0.1 and, in global slot 0, a directional light of diffuse `diffuse` and no ambient.
    static LightClass* lightWithSun(RTS3DScene& scene, float diffuse)
    {
        auto* sun = new LightClass(LightClass::DIRECTIONAL);
        sun->Set_Diffuse(Vector3(diffuse, diffuse, diffuse));
        sun->Set_Ambient(Vector3(0.0f, 0.0f, 0.0f));
        scene.Set_Ambient_Light(Vector3(0.1f, 0.1f, 0.1f));
        scene.setGlobalLight(sun, 0);
        // The caller receives the creation reference and must release it, which the tests do with
        // Held. The slot keeps a reference of its own.
        return sun;
    }
    static uint32_t flagsOf(TestBox* box)
    {
        return static_cast<DrawableRenderInfo*>(box->Get_User_Data())->renderFlags;
    }

    SceneDataScope scope;
    RecordingBackend backend;
    CameraClass* camera = new CameraClass();
    // Takes over the creation reference of the camera declared just above. The order matters,
    // because members are initialised in the order of declaration.
    Held<CameraClass> heldCamera{camera};
    std::vector<std::unique_ptr<DrawableRenderInfo>> infos;
};

TEST_F(SceneVisibilityTest, ATranslucentStructureIsFlaggedBothWaysButStaysOutOfTheOccluders)
{
    Held<FactScene> scene(new FactScene());
    SceneObjectFacts facts = structureFacts();
    facts.effectiveOpacity = 0.5f;
    TestBox* box = add(*scene, facts);
    scene->Visibility_Check(camera);
    // 0xA is two bits, 0x8 and 0x2, so the structure carries both marks although only the
    // translucent count goes up.
    EXPECT_EQ(flagsOf(box), 0xAu);
    EXPECT_EQ(scene->translucentCount(), 1);
    EXPECT_EQ(scene->occluderCount(), 0) << "a translucent structure is drawn with the translucent list only";
    EXPECT_TRUE(box->Is_Fully_Shown());
}

TEST_F(SceneVisibilityTest, AUnitBecomesAnOccludeeOnlyOnceItsOcclusionStartHasCome)
{
    struct Case {
        uint32_t logicFrame;
        uint32_t expectedFlags;
    };
    // Default occlusion delay 90: at frame 50 the threshold is 91, at frame 200 the frame itself.
    for (const Case& c : {Case{50, 0x10}, Case{200, 0x4}}) {
        scope.logic.setFrame(c.logicFrame);
        Held<FactScene> scene(new FactScene());
        // The unit may be occluded from frame 100. At frame 50 the threshold 91 is still short of
        // that; at frame 200 the threshold 200 is past it, and flag 0x10 gives way to 0x4.
        TestBox* unit = add(*scene, unitFacts(0, 100));
        scene->Visibility_Check(camera);
        EXPECT_EQ(flagsOf(unit), c.expectedFlags) << "logic frame " << c.logicFrame;
    }
    // The three values fit max(frame, delay + 1): 91 for frames 50 and 91, then the frame number
    // itself.
    EXPECT_EQ(SceneRules::occlusionThreshold(50, 90), 91u);
    EXPECT_EQ(SceneRules::occlusionThreshold(91, 90), 91u);
    EXPECT_EQ(SceneRules::occlusionThreshold(200, 90), 200u);
}

TEST_F(SceneVisibilityTest, FullListsSendFurtherObjectsToTheNormalLoop)
{
    // Room for two objects per list, so the third plain box overflows.
    Held<FactScene> scene(new FactScene(2));
    SceneObjectFacts plain;
    plain.hasDrawable = true;
    TestBox* boxes[3] = {add(*scene, plain, -2.0f), add(*scene, plain, 0.0f), add(*scene, plain, 2.0f)};
    RenderInfoClass info(*camera);
    // No Visibility_Check comes first, so Render_Objects has to sort the objects itself before it
    // draws. The count of 2 below depends on that.
    scene->Render_Objects(info);
    EXPECT_EQ(scene->otherCount(), 2);
    EXPECT_EQ(flagsOf(boxes[2]), 0u);
    EXPECT_EQ(boxes[0]->draws, 0) << "listed objects wait for the list passes";
    EXPECT_EQ(boxes[1]->draws, 0);
    EXPECT_EQ(boxes[2]->draws, 1) << "the third object found the list full and is drawn by the object loop";

    // An object taken out of the scene between the check and the object loop is not drawn.
    Held<TestBox> leaving(boxes[2]);
    // Held takes over a reference without adding one, so this call supplies it. Otherwise the
    // removal below could free the box before its draw count is read.
    leaving->Add_Ref();
    // Here the check runs on its own, which lets the removal fall between sorting and drawing.
    scene->Visibility_Check(camera);
    scene->Remove_Render_Object(boxes[2]);
    scene->Render_Objects(info);
    EXPECT_EQ(boxes[2]->draws, 1) << "drawn only in the first frame";
}

TEST_F(SceneVisibilityTest, HiddenAndObscuredDrawablesAreNotShown)
{
    Held<FactScene> scene(new FactScene());
    SceneObjectFacts hidden = unitFacts();
    hidden.hidden = true;
    SceneObjectFacts obscured = unitFacts();
    obscured.shroudObscured = true;
    TestBox* a = add(*scene, hidden);
    TestBox* b = add(*scene, obscured);
    // This box lies on the far side of the camera from inFront and has no user data, so the check
    // must also cope with objects that carry no info.
    auto* behind = new TestBox(Vector3(0.0f, 0.0f, 50.0f));
    scene->Add_Render_Object(behind);
    behind->Release_Ref();
    scene->Visibility_Check(camera);
    EXPECT_FALSE(a->Is_Fully_Shown());
    EXPECT_FALSE(b->Is_Fully_Shown());
    EXPECT_FALSE(behind->Is_Fully_Shown()) << "outside the frustum";
    // Both units would count as occludees by their other facts, so zero shows that hiding and
    // shroud are tested before the sorting.
    EXPECT_EQ(scene->occludeeCount(), 0);
}

TEST(SceneShroudRule, AFoggedObjectStaysPartlyClearForItsGracePeriod)
{
    struct Case {
        int32_t cached;
        uint32_t frame;
        uint32_t lastSeen;
        bool longGrace;
        int32_t expected;
    };
    // The short grace covers fewer than 60 frames and the long one fewer than 150: 1059 - 1000 =
    // 59 still gives 2, while 60 gives 3. State 4 is softened to 2 as well. A last-seen frame of 0
    // means never seen, so frame 5 gets no grace although only 5 frames have passed.
    const Case cases[] = {
        {3, 1059, 1000, false, 2}, {3, 1060, 1000, false, 3}, {3, 1149, 1000, true, 2},
        {3, 1150, 1000, true, 3},  {4, 1010, 1000, false, 2}, {3, 5, 0, false, 3},
    };
    for (const Case& c : cases) {
        // A copy, because the rule takes this argument by reference and writes the frame into it
        // for a clear object. The table is const.
        uint32_t lastSeen = c.lastSeen;
        EXPECT_EQ(SceneRules::shroudStateForDraw(c.cached, c.frame, lastSeen, c.longGrace), c.expected)
            << "state " << c.cached << " at frame " << c.frame << " last seen " << c.lastSeen;
    }
    uint32_t lastSeen = 0;
    EXPECT_EQ(SceneRules::shroudStateForDraw(1, 1000, lastSeen, false), 1);
    EXPECT_EQ(lastSeen, 1000u) << "a clear object records the frame";
}

TEST(SceneBuckets, CodesAreTheReversedLowBitsAndOnlyFifteenAreCoded)
{
    // The four low bits are read backwards: bucket 1 is 0001 and gives 1000 = 8, bucket 3 is 0011
    // and gives 1100 = 12. Bucket 16 has no low bits set, so its code is 0, which stands for
    // uncoded.
    const uint32_t expected[16] = {8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15, 0};
    for (uint32_t n = 1; n <= 16; ++n)
        EXPECT_EQ(SceneRules::bucketCode(n), expected[n - 1]) << "bucket " << n;
}

TEST_F(SceneVisibilityTest, ASixteenthPlayersHiddenUnitIsDrawnUncoded)
{
    Held<FactScene> scene(new FactScene());
    add(*scene, structureFacts());
    std::vector<TestBox*> units;
    // One unit for each player, so each lands in a bucket of its own. The small step in x keeps
    // all sixteen in view, the last at 1.5.
    for (int32_t player = 0; player < 16; ++player)
        units.push_back(add(*scene, unitFacts(player), 0.1f * player));
    scene->Visibility_Check(camera);
    ASSERT_EQ(scene->occludeeCount(), 16);
    RenderInfoClass info(*camera);
    scene->renderOccludedObjects(info);
    const auto& buckets = scene->lastCodedBuckets();
    // Buckets follow the player order and the index is one below the bucket number: buckets[3] is
    // bucket 4, 0100 reversed to 0010 = 2.
    ASSERT_EQ(buckets.size(), 15u);
    EXPECT_EQ(buckets[0].code, 8u);
    EXPECT_EQ(buckets[3].code, 2u);
    EXPECT_EQ(buckets[14].code, 15u);
    EXPECT_EQ(buckets[14].playerIndex, 14);
    EXPECT_EQ(scene->lastUncodedOccludees(), 1) << "player 15's unit has no code and is drawn as an ordinary object";
    // Exactly one draw each, whether coded or not: a unit must neither be skipped for want of a
    // code nor drawn a second time by another pass.
    for (TestBox* unit : units)
        EXPECT_EQ(unit->draws, 1);
}

TEST_F(SceneVisibilityTest, OnlyATranslucentHiddenUnitWritesItsCodeWhereverItIsDrawn)
{
    // Stencil function 56 set to "never" (1), so that the failing test writes the code.
    for (const bool translucent : {false, true}) {
        SCOPED_TRACE(translucent ? "translucent unit" : "opaque unit");
        Held<FactScene> scene(new FactScene());
        add(*scene, structureFacts());
        add(*scene, unitFacts(0), -1.0f);
        SceneObjectFacts second = unitFacts(1);
        if (translucent)
            second.effectiveOpacity = 0.5f;
        add(*scene, second, 1.0f);
        scene->Visibility_Check(camera);
        ASSERT_EQ(scene->occludeeCount(), 2);
        // Drops whatever the setup and the check recorded, so that only calls made by the occluded
        // pass are counted.
        backend.Clear_Calls();
        RenderInfoClass info(*camera);
        scene->renderOccludedObjects(info);
        int neverCalls = 0;
        for (const RecordedCall& call : backend.Calls_Of(33))
            neverCalls += call.args[0] == 56 && call.args[1] == 1 ? 1 : 0;
        // Player 0's unit is opaque in both rounds, so the single call can only come from the
        // translucent second unit.
        EXPECT_EQ(neverCalls, translucent ? 1 : 0);
    }
}

TEST_F(SceneVisibilityTest, TheShadowStencilMaskCollectsTheFillsAndEightBucketsClearIt)
{
    struct Case {
        int32_t players;
        bool shadowVolumes;
        uint32_t mask;
    };
    // Codes 8, 4, 12, 2, 10, 6, 14 fill (c | 0x10) x 8: 0xC0 | 0xA0 | 0xE0 | 0x90 | 0xD0 | 0xB0 | 0xF0 = 0xF0;
    // the eighth (code 1) adds 0x88; eight buckets with shadow volumes clear to the shadow bits.
    for (const Case& c : {Case{7, true, 0xF0u}, Case{8, false, 0xF8u}, Case{8, true, 0x80808080u}}) {
        SCOPED_TRACE(std::to_string(c.players) + " players, shadow volumes " + std::to_string(c.shadowVolumes));
        scope.data->useShadowVolumes = c.shadowVolumes;
        Held<FactScene> scene(new FactScene());
        add(*scene, structureFacts());
        for (int32_t player = 0; player < c.players; ++player)
            add(*scene, unitFacts(player), 0.1f * player);
        scene->Visibility_Check(camera);
        RenderInfoClass info(*camera);
        scene->renderOccludedObjects(info);
        // Fatal on purpose: the mask is only meaningful if every player got a bucket.
        ASSERT_EQ(scene->lastCodedBuckets().size(), static_cast<size_t>(c.players));
        EXPECT_EQ(scene->shadowStencilMask(), c.mask);
    }
}

TEST_F(SceneVisibilityTest, ASilhouetteKeepsHueAndSaturationAndScalesTheValue)
{
    Held<FactScene> scene(new FactScene());
    // Red at full value, scale 0.5 → value 0.5: (127, 0, 0), alpha 0x7F.
    EXPECT_EQ(scene->silhouetteColor(0xFF0000), 0x7F7F0000u);
    const Vector3 red = SceneRules::hsvToRgb(Vector3(0.0f, 1.0f, 0.5f));
    EXPECT_FLOAT_EQ(red.X, 0.5f);
    EXPECT_FLOAT_EQ(red.Y, 0.0f);
}

TEST(SceneColour, HsvToRgbTakes360AsZeroAndSaturationZeroAsGrey)
{
    // 360 / 60 would select a seventh sector after the six of the colour wheel, so the hue has to
    // wrap to 0. The results are compared exactly because both hues must give the same colour.
    const Vector3 at360 = SceneRules::hsvToRgb(Vector3(360.0f, 1.0f, 1.0f));
    const Vector3 at0 = SceneRules::hsvToRgb(Vector3(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(at360.X, at0.X);
    EXPECT_EQ(at360.Y, at0.Y);
    EXPECT_EQ(at360.Z, at0.Z);
    EXPECT_FLOAT_EQ(at0.X, 1.0f);
    // Without saturation the hue of 200 must have no effect, and each channel equals the value.
    const Vector3 grey = SceneRules::hsvToRgb(Vector3(200.0f, 0.0f, 0.4f));
    EXPECT_FLOAT_EQ(grey.X, 0.4f);
    EXPECT_FLOAT_EQ(grey.Y, 0.4f);
    EXPECT_FLOAT_EQ(grey.Z, 0.4f);
    const Vector3 cyan = SceneRules::hsvToRgb(Vector3(180.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(cyan.X, 0.0f);
    EXPECT_FLOAT_EQ(cyan.Y, 1.0f);
    EXPECT_FLOAT_EQ(cyan.Z, 1.0f);
}

TEST_F(SceneVisibilityTest, EachObjectIsLitByTheGlobalLightsAndTheLightsItsSphereMeets)
{
    Held<FactScene> scene(new FactScene());
    Held<LightClass> sun(lightWithSun(*scene, 0.6f));
    auto placeLight = [](LightClass& light, float x) {
        Matrix3D placement;
        placement.Set_Translation(inFront(x));
        light.Set_Transform(placement);
        light.Set_Diffuse(Vector3(1.0f, 1.0f, 1.0f));
        light.Set_Ambient(Vector3(0.0f, 0.0f, 0.0f));
        // The light ends 4 units from its centre. With the lights at 20 and -20, boxes at 21, -21
        // and -19 are 1 unit away and within reach, while those at 0 and 5 are at least 15 away.
        light.Set_Far_Attenuation_Range(3.0f, 4.0f);
        light.Set_Far_Attenuation(true);
    };
    Held<LightClass> lamp(new LightClass(LightClass::POINT));
    placeLight(*lamp, 20.0f);
    // Registered as an ordinary scene light, so it takes a different path from the flash, which
    // comes out of the scene's own dynamic lights.
    scene->Register(lamp.object, SceneClass::LIGHT);
    Y3DDynamicLight* flash = scene->acquireDynamicLight();
    placeLight(*flash, -20.0f);

    SceneObjectFacts plain;
    plain.hasDrawable = true;
    SceneObjectFacts unlit = plain;
    unlit.receivesDynamicLights = false;
    SceneObjectFacts tinted = plain;
    tinted.hasTint = true;
    tinted.tint = Vector3(0.25f, 0.0f, 0.0f);
    TestBox* away = add(*scene, plain, 0.0f);
    TestBox* byLamp = add(*scene, plain, 21.0f);
    TestBox* byFlash = add(*scene, plain, -21.0f);
    // It stands as near to the flash as byFlash does, so only the receivesDynamicLights fact can
    // keep the light off it.
    TestBox* shielded = add(*scene, unlit, -19.0f);
    TestBox* red = add(*scene, tinted, 5.0f);
    RenderInfoClass info(*camera);
    // All three steps are needed: objects sorted into a list are passed over by Render_Objects and
    // drawn by renderOccludedObjects.
    auto drawFrame = [&] {
        scene->Visibility_Check(camera);
        scene->Render_Objects(info);
        scene->renderOccludedObjects(info);
    };
    drawFrame();
    EXPECT_EQ(away->lights, 1u) << "the global light only";
    EXPECT_EQ(byLamp->lights, 2u) << "the scene's point light reaches it";
    EXPECT_EQ(byFlash->lights, 2u) << "the dynamic light reaches it";
    EXPECT_EQ(shielded->lights, 1u) << "it takes no dynamic lights";
    EXPECT_EQ(red->lights, 1u);
    EXPECT_NEAR(red->ambient.X - away->ambient.X, 0.25f, 1e-6f) << "the tint adds to the ambient";
    EXPECT_NEAR(red->ambient.Y, away->ambient.Y, 1e-6f);

    // Taking away two lights drops byFlash from 2 to 0 and byLamp from 2 to 1. Any light set kept
    // from the first frame would show up as a higher count.
    flash->setEnabled(false);
    scene->setGlobalLight(nullptr, 0);
    drawFrame();
    EXPECT_EQ(byFlash->lights, 0u) << "the next frame sees the disabled light and the emptied slot";
    EXPECT_EQ(byLamp->lights, 1u);
}

TEST_F(SceneVisibilityTest, ObjectsNoOtherLightReachesShareThePassLightsAndClearOnesAreSeen)
{
    // Frame 300 is beyond both grace periods, so the fogged object, never seen clear, is drawn
    // fogged.
    scope.logic.setFrame(300);
    scope.data->timeOfDay = TIME_OF_DAY_NIGHT;
    // Only the night entry is set, so the time of day must match for the soldier to get 0.5 x 1.5
    // = 0.75.
    scope.data->infantryLightScale[TIME_OF_DAY_NIGHT] = 1.5f;
    Held<FactScene> scene(new FactScene());
    Held<LightClass> sun(lightWithSun(*scene, 0.5f));
    Y3DDynamicLight* flash = scene->acquireDynamicLight();
    Matrix3D placement;
    placement.Set_Translation(inFront(-20.0f));
    flash->Set_Transform(placement);
    flash->Set_Far_Attenuation_Range(3.0f, 4.0f);
    flash->Set_Far_Attenuation(true);

    SceneObjectFacts seen;
    seen.hasDrawable = true;
    seen.hasObject = true;
    SceneObjectFacts soldier = seen;
    soldier.infantry = true;
    SceneObjectFacts unlit = seen;
    unlit.receivesDynamicLights = false;
    SceneObjectFacts fogged = seen;
    fogged.cachedShroud = SceneRules::SHROUD_FOGGED;
    // hasObject stays false. Such a prop gets the shroud pass only when fogged or worse, so its
    // partial state adds no pass, and no last-seen frame is recorded for it.
    SceneObjectFacts prop;
    prop.hasDrawable = true;
    prop.cachedShroud = SceneRules::SHROUD_PARTIAL;
    TestBox* away = add(*scene, seen, 0.0f);
    TestBox* man = add(*scene, soldier, 5.0f);
    TestBox* shielded = add(*scene, unlit, -19.0f);
    TestBox* byFlash = add(*scene, seen, -21.0f);
    TestBox* fog = add(*scene, fogged, 10.0f);
    TestBox* propBox = add(*scene, prop, -5.0f);
    auto infoOf = [](TestBox* box) { return static_cast<DrawableRenderInfo*>(box->Get_User_Data()); };
    RenderInfoClass info(*camera);
    auto drawFrame = [&] {
        // Refreshes the infantry copies and the pass's lights before the objects are sorted and
        // drawn with them.
        scene->updateLightEnvironments(info);
        scene->Visibility_Check(camera);
        scene->Render_Objects(info);
        scene->renderOccludedObjects(info);
    };
    drawFrame();
    EXPECT_EQ(away->lights, 1u);
    EXPECT_NEAR(away->diffuse.X, 0.5f, 1e-6f);
    EXPECT_NEAR(man->diffuse.X, 0.75f, 1e-6f) << "infantry take the infantry copy of the sun";
    EXPECT_EQ(shielded->lights, 1u) << "in the flash's reach but it takes no dynamic lights";
    EXPECT_EQ(byFlash->lights, 2u);
    EXPECT_EQ(away->passes, 0);
    EXPECT_EQ(fog->passes, 1) << "fogged: drawn with the shroud pass";
    EXPECT_EQ(propBox->passes, 0) << "without an object only fogged and worse is shrouded";
    EXPECT_EQ(infoOf(away)->lastSeenClear, 300u) << "drawn clear at logic frame 300";
    EXPECT_EQ(infoOf(shielded)->lastSeenClear, 300u);
    EXPECT_EQ(infoOf(fog)->lastSeenClear, 0u);
    EXPECT_EQ(infoOf(propBox)->lastSeenClear, 0u) << "only objects are seen";

    // Without the flash no object needs more than the pass's lights.
    flash->setEnabled(false);
    // The frame moves on by one so that a fresh last-seen stamp, 301, can be told from the one
    // left by the first draw.
    scope.logic.setFrame(301);
    drawFrame();
    EXPECT_EQ(byFlash->lights, 1u) << "the flash is off";
    EXPECT_NEAR(man->diffuse.X, 0.75f, 1e-6f);
    EXPECT_EQ(fog->passes, 1);
    for (TestBox* box : {away, man, byFlash})
        EXPECT_EQ(infoOf(box)->lastSeenClear, 301u);
    EXPECT_EQ(infoOf(fog)->lastSeenClear, 0u);
    EXPECT_EQ(infoOf(propBox)->lastSeenClear, 0u);
}

TEST_F(SceneVisibilityTest, ADrawablesSelectionFlashAndColourTintAreAddedToItsLightsTogether)
{
    // The plain scene class is used instead of FactScene, so the tint comes from the Drawable in
    // each box's info and not from a table of facts.
    Held<RTS3DScene> scene(new RTS3DScene());
    Held<LightClass> sun(lightWithSun(*scene, 0.5f));
    Drawable plain(nullptr, 0), tinted(nullptr, 0);
    // Red is in both colours, green only in the tint and blue only in the flash, so losing either
    // colour, or letting one replace the other, changes the sum.
    const RGBColor flash{0.125f, 0.0f, 0.25f};
    const RGBColor tint{0.25f, 0.0625f, 0.0f};
    tinted.flashAsSelected(&flash);
    tinted.setColorTint(&tint);
    tinted.clientUpdate(); // the envelopes reach their colours
    const std::optional<RGBColor> flashNow = tinted.selectionFlashColor();
    const std::optional<RGBColor> tintNow = tinted.colorTint();
    // Fatal, because the lines below dereference both optionals.
    ASSERT_TRUE(flashNow && tintNow) << "both envelopes play";
    const Vector3 sum(flashNow->red + tintNow->red, flashNow->green + tintNow->green, flashNow->blue + tintNow->blue);
    // Guards against an empty proof: with a sum near zero the comparisons below would pass even if
    // no tint were applied.
    ASSERT_GT(sum.Length(), 0.1f);
    auto addDrawn = [&](Drawable& drawable, float x) {
        auto* box = new TestBox(inFront(x));
        infos.push_back(std::make_unique<DrawableRenderInfo>());
        infos.back()->drawable = &drawable;
        box->Set_User_Data(infos.back().get());
        scene->Add_Render_Object(box);
        box->Release_Ref();
        return box;
    };
    TestBox* plainBox = addDrawn(plain, 0.0f);
    TestBox* tintedBox = addDrawn(tinted, 5.0f);
    RenderInfoClass info(*camera);
    scene->Visibility_Check(camera);
    scene->Render_Objects(info);
    scene->renderOccludedObjects(info);
    ASSERT_EQ(plainBox->lights, 1u);
    ASSERT_EQ(tintedBox->lights, 1u);
    for (int c = 0; c < 3; ++c) {
        // Taking the difference from the untinted box cancels the scene ambient of 0.1 and the
        // sun's 0.5, leaving just what was added. The sum goes in full to both the ambient and the
        // light's diffuse.
        EXPECT_NEAR(tintedBox->ambient[c] - plainBox->ambient[c], sum[c], 1e-6f) << "ambient channel " << c;
        EXPECT_NEAR(tintedBox->diffuse[c] - plainBox->diffuse[c], sum[c], 1e-6f) << "light diffuse channel " << c;
    }
    // The sun is shared by all objects, so a tint left in it would colour whatever is drawn next
    // and build up from frame to frame.
    EXPECT_NEAR(sun->Get_Diffuse().X, 0.5f, 1e-6f) << "the light itself is restored";
}

} // namespace
