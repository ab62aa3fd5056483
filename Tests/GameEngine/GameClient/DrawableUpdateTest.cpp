/*
 * Steps drawables and tint envelopes one update at a time and checks where each timed effect
 * stands after a known number of steps. The envelope tests drive a TintEnvelope directly through
 * attack, sustain, decay and idle; the update tests reach the same envelope through clientUpdate,
 * together with fades, flashes, decals and expiry. The blend tests move a drawable at chosen
 * client update counts and then check the transform that draw hands to the modules between two
 * updates. Frame numbers are set by hand or reached by updating the client, so the expected values
 * can be worked out exactly.
 */
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameClient/Drawable/TintEnvelope.h"
#include "Tests/Support/DrawableFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Tests;

namespace {

void expectColour(const RGBColor& actual, float red, float green, float blue, const char* what)
{
    // The envelope adds a small step per update, so rounding errors build up and an exact
    // comparison would fail.
    EXPECT_NEAR(actual.red, red, 1e-4f) << what;
    EXPECT_NEAR(actual.green, green, 1e-4f) << what;
    EXPECT_NEAR(actual.blue, blue, 1e-4f) << what;
}

int countOf(const std::string& call)
{
    // Matches complete log entries, including the module number, so "draw 1: decal 8" does not
    // also count the opacity entries.
    return static_cast<int>(std::count(drawCalls().begin(), drawCalls().end(), call));
}

// ---- TintEnvelope.

TEST(TintEnvelopeTest, AttackZeroReachesThePeakInOneUpdateThenSustainsThenDecays)
{
    TintEnvelope envelope;
    // After the peak colour come the attack, decay and sustain lengths, in that order. A change of
    // state takes an update of its own without moving the colour: update 1 reaches the peak, 2
    // enters sustain, 3 and 4 use up its frames, 5 enters decay, 6 to 9 take off 0.1 each and 10
    // goes idle.
    envelope.play(RGBColor{0.4f, 0.0f, -0.4f}, 0, 4, 2);
    envelope.update();
    expectColour(envelope.currentColor(), 0.4f, 0.0f, -0.4f, "peak after one update");
    envelope.update(); // at the peak: sustain
    EXPECT_EQ(envelope.state(), TintEnvelope::SUSTAIN);
    envelope.update();
    envelope.update(); // two sustain frames used up
    expectColour(envelope.currentColor(), 0.4f, 0.0f, -0.4f, "held");
    EXPECT_EQ(envelope.state(), TintEnvelope::SUSTAIN);
    envelope.update(); // into decay
    EXPECT_EQ(envelope.state(), TintEnvelope::DECAY);
    for (int frame = 1; frame <= 4; ++frame) {
        envelope.update();
        EXPECT_NEAR(envelope.currentColor().red, 0.4f - 0.1f * static_cast<float>(frame), 1e-4f) << frame;
    }
    envelope.update();
    EXPECT_EQ(envelope.state(), TintEnvelope::IDLE);
    EXPECT_FALSE(envelope.isActive());
}

TEST(TintEnvelopeTest, TheAttackStopsWithinOneStepOfThePeakWithoutSnapping)
{
    TintEnvelope envelope;
    envelope.play(RGBColor{1.0f, 0.0f, 0.0f}, 3, 1, 5);
    // Six updates are enough for three attack steps of 1/3 and the change to sustain, but too few
    // to use up the five sustain frames as well, so the state is still sustain whichever step the
    // attack stops at.
    for (int frame = 0; frame < 6; ++frame)
        envelope.update();
    EXPECT_EQ(envelope.state(), TintEnvelope::SUSTAIN);
    EXPECT_NEAR(envelope.currentColor().red, 1.0f, 1.0f / 3.0f);
    EXPECT_LE(envelope.currentColor().red, 1.0001f);
}

TEST(TintEnvelopeTest, PlayingTheCurrentColourSustainsAtOnce)
{
    TintEnvelope envelope;
    envelope.play(RGBColor{0.5f, 0.5f, 0.5f}, 0, 1, 3);
    envelope.update();
    // The envelope already shows this colour, so there is no distance to cover: the returned value
    // is about 0 and the attack of ten frames is skipped.
    EXPECT_NEAR(envelope.play(RGBColor{0.5f, 0.5f, 0.5f}, 10, 10, 3), 0.0f, 1e-6f);
    EXPECT_EQ(envelope.state(), TintEnvelope::SUSTAIN);
}

// ---- The drawable's client update.

class DrawableUpdateTest : public ::testing::Test {
protected:
    ClientHarness c;
    Drawable* tank = c.make("TestTank");
};

TEST_F(DrawableUpdateTest, AFadeInOfTenFramesReachesFullOpacityAfterElevenUpdates)
{
    tank->fadeIn(10);
    for (int update = 1; update <= 10; ++update) {
        tank->clientUpdate();
        // The first update shows the starting value, so the opacity lags by one: update 1 gives 0,
        // update 10 gives 0.9 and only update 11 gives 1 and ends the fade. For the same reason
        // the fade out of 4 frames below needs 5 updates.
        EXPECT_NEAR(tank->explicitOpacity(), static_cast<float>(update - 1) / 10.0f, 1e-6f) << update;
    }
    tank->clientUpdate();
    EXPECT_FLOAT_EQ(tank->explicitOpacity(), 1.0f);
    EXPECT_EQ(tank->fadeMode(), FADE_NONE);

    tank->fadeOut(4);
    for (int update = 0; update < 5; ++update)
        tank->clientUpdate();
    EXPECT_FLOAT_EQ(tank->explicitOpacity(), 0.0f);
    EXPECT_EQ(tank->fadeMode(), FADE_NONE);
}

TEST_F(DrawableUpdateTest, AnExpiredDrawableIsDestroyedBeforeItsFlashAndTintSteps)
{
    c.h.logic.setFrame(30);
    c.client.setFrame(30); // a flash would play on this frame
    tank->setFlashes(2, 0xFFFF0000u);
    tank->setTintStatus(TINT_STATUS_DISABLED);
    // An expiration frame equal to the current logic frame already counts as expired.
    tank->setExpirationFrame(30);
    // Kept because clientUpdate destroys the drawable. From then on the tank pointer must not be
    // used, and only a lookup by id can tell what happened.
    const DrawableID id = tank->drawableId();
    int modulesRun = 0;
    ClientHarness::counter(tank)->onRun = [&] { ++modulesRun; };
    tank->clientUpdate();
    EXPECT_EQ(modulesRun, 1); // the client update modules still ran first
    EXPECT_EQ(c.client.drawableById(id), nullptr);

    // The same drawable without expiry plays both steps.
    Drawable* other = c.make("TestTank");
    other->setFlashes(2, 0xFFFF0000u);
    // The client is still on frame 30, a multiple of 15, so this one update plays a flash and
    // brings the count from 2 to 1.
    other->clientUpdate();
    EXPECT_EQ(other->flashCount(), 1);
    ASSERT_NE(other->colorTintEnvelope(), nullptr);
}

TEST_F(DrawableUpdateTest, WithoutADecalNoOpacityReachesAModule)
{
    tank->setDecalFade(1.0f, 0.25f);
    drawCalls().clear();
    // Six updates are more than the four that steps of 0.25 would need to reach full opacity, so a
    // running fade would show up in the log.
    for (int update = 0; update < 6; ++update)
        tank->clientUpdate();
    for (const std::string& call : drawCalls())
        EXPECT_EQ(call.find("decal opacity"), std::string::npos) << call;
    EXPECT_FLOAT_EQ(tank->decalOpacity(), 0.0f);
}

TEST_F(DrawableUpdateTest, AFadeOutEndingAtZeroRemovesTheDecalOnce)
{
    tank->setDecalType(TERRAIN_DECAL_CRATE);
    tank->setDecalFade(1.0f, 0.5f); // up to full opacity
    tank->clientUpdate();
    tank->clientUpdate();
    tank->clientUpdate();
    EXPECT_FLOAT_EQ(tank->decalOpacity(), 1.0f);

    // The opacity is passed on before it is stepped, which is why 1.0 is logged once more after
    // the clear. Next comes 0.5, and once the value has reached 0 the decal is removed instead of
    // being drawn at zero. The remaining updates must not repeat the removal.
    tank->setDecalFade(0.0f, -0.5f);
    drawCalls().clear();
    for (int update = 0; update < 6; ++update)
        tank->clientUpdate();
    EXPECT_EQ(countOf("draw 1: decal 8"), 1);
    EXPECT_EQ(tank->decalType(), TERRAIN_DECAL_NONE);
    EXPECT_EQ(countOf("draw 1: decal opacity 1.000000"), 1);
    EXPECT_EQ(countOf("draw 1: decal opacity 0.500000"), 1);
}

TEST_F(DrawableUpdateTest, StatusTintsFollowTheirRules)
{
    // Darkened: attack 30 towards (-0.5, -0.5, -0.5), held until released.
    tank->setTintStatus(TINT_STATUS_DISABLED);
    // About 30 of the 40 updates go into the attack. The 9 or 10 left over each take one off the
    // sustain count, which is what the two bounds below allow for.
    for (int update = 0; update < 40; ++update)
        tank->clientUpdate();
    // The drawable keeps one envelope and replays it for each new tint, so this pointer stays
    // usable for the rest of the test.
    const TintEnvelope* envelope = tank->colorTintEnvelope();
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->state(), TintEnvelope::SUSTAIN);
    EXPECT_GE(envelope->sustainFrames(), 4294967294u - 10u); // held: the count hardly moved
    EXPECT_LE(envelope->sustainFrames(), 4294967294u - 9u);
    // Within one attack step of the peak (it stops there rather than snapping).
    EXPECT_NEAR(envelope->currentColor().red, -0.5f, 0.5f / 30.0f + 1e-5f);
    EXPECT_LT(envelope->currentColor().red, -0.45f);

    // Darkened to bluish: replayed from the dark colour, never through idle.
    const RGBColor dark = envelope->currentColor();
    tank->clearTintStatus(TINT_STATUS_DISABLED);
    // Both status changes come before a single update, so the drawable never sees a moment without
    // a status and does not start a release in between.
    tank->setTintStatus(TINT_STATUS_SUBDUED);
    tank->clientUpdate();
    EXPECT_EQ(envelope->state(), TintEnvelope::ATTACK);
    expectColour(envelope->currentColor(), dark.red + (-0.2f - dark.red) / 150.0f,
                 dark.green + (-0.2f - dark.green) / 150.0f, dark.blue + (0.8f - dark.blue) / 150.0f,
                 "one step from dark towards bluish");
    for (int update = 0; update < 200; ++update) {
        tank->clientUpdate();
        ASSERT_NE(envelope->state(), TintEnvelope::IDLE) << update;
    }
    // The tolerance is one attack step. Blue travels from about -0.5 to 0.8, so a step is at most
    // 1.3 / 150; red travels 0.3, so 0.3 / 150.
    EXPECT_NEAR(envelope->currentColor().blue, 0.8f, 1.3f / 150.0f + 1e-5f);
    EXPECT_NEAR(envelope->currentColor().red, -0.2f, 0.3f / 150.0f + 1e-5f);

    // Clearing every status releases it: the bluish tint fades over 150 frames.
    tank->clearTintStatus(TINT_STATUS_SUBDUED);
    tank->clientUpdate();
    EXPECT_EQ(envelope->state(), TintEnvelope::DECAY);
    // Starts at 1 to include the update above that began the decay. The limit of 400 in the loop
    // ends the test with a failure should the tint never go idle.
    int frames = 1;
    while (envelope->isActive() && frames < 400) {
        tank->clientUpdate();
        ++frames;
    }
    EXPECT_NEAR(frames, 151, 1);
}

TEST_F(DrawableUpdateTest, ADarkenedTintFadesOverThirtyFramesAndNoneDropsATintAtOnce)
{
    tank->setTintStatus(TINT_STATUS_DISABLED);
    for (int update = 0; update < 35; ++update)
        tank->clientUpdate();
    tank->clearTintStatus(TINT_STATUS_DISABLED);
    int frames = 0;
    do {
        tank->clientUpdate();
        ++frames;
    } while (tank->colorTintEnvelope()->isActive() && frames < 100);
    // One update starts the release and about 30 fade it, the decay length of the darkened tint,
    // against 150 for the bluish one.
    EXPECT_NEAR(frames, 31, 1);

    const RGBColor red{1.0f, 0.0f, 0.0f};
    tank->setColorTint(&red);
    tank->clientUpdate();
    ASSERT_TRUE(tank->colorTint().has_value());
    EXPECT_TRUE((tank->statusBits() & DRAWABLE_STATUS_TINT_COLOR_LOCKED) != 0);
    // Unlike a released status, which decays, a null tint clears the colour completely within one
    // update.
    tank->setColorTint(nullptr);
    tank->clientUpdate();
    EXPECT_FALSE(tank->colorTint().has_value());
    expectColour(tank->colorTintEnvelope()->currentColor(), 0.0f, 0.0f, 0.0f, "dropped");
}

TEST_F(DrawableUpdateTest, FlashesPlayEveryFifteenFramesAndTheClientFlashesAsSelected)
{
    tank->setFlashes(2, 0xFF00FF00u);
    // Only the client's frame is set here, so flashes follow that counter. 14 is not a multiple of
    // 15 and leaves the count alone; 15 plays one flash in the colour 0xFF00FF00, whose red, green
    // and blue bytes become 0, 1 and 0.
    c.client.setFrame(14);
    tank->clientUpdate();
    EXPECT_EQ(tank->flashCount(), 2);
    c.client.setFrame(15);
    tank->clientUpdate();
    EXPECT_EQ(tank->flashCount(), 1);
    expectColour(tank->colorTintEnvelope()->peakColor(), 0.0f, 1.0f, 0.0f, "flash colour");

    const RGBColor white{1.0f, 1.0f, 1.0f};
    c.client.flashDrawableAsSelected(*tank, &white);
    tank->clientUpdate();
    ASSERT_TRUE(tank->selectionFlashColor().has_value());
    expectColour(*tank->selectionFlashColor(), 1.0f, 1.0f, 1.0f, "selection flash");
}

TEST_F(DrawableUpdateTest, ThePoisonMarkLastsOneUpdateWhileTheObjectLives)
{
    Object* object = c.h.create("TestTank");
    tank->bindToObject(object);
    tank->setTintStatus(TINT_STATUS_POISONED);
    tank->clientUpdate();
    // With an object bound, the mark must be set again for each update in which the tint should go
    // on.
    EXPECT_EQ(tank->tintStatus() & TINT_STATUS_POISONED, 0u);
    tank->bindToObject(nullptr);
    tank->setTintStatus(TINT_STATUS_POISONED);
    tank->clientUpdate();
    EXPECT_NE(tank->tintStatus() & TINT_STATUS_POISONED, 0u); // no object: kept
}

// ---- Drawing and render interpolation.

class DrawableBlendTest : public ::testing::Test {
protected:
    void advanceTo(uint32_t updateCount)
    {
        // Runs forwards only: a count that has already been reached leaves the client as it is, so
        // moves have to be given in rising order.
        while (c.client.updateCount() < updateCount)
            c.client.update();
    }
    // Moves the drawable at the given client update count.
    void moveAt(uint32_t updateCount, const Coord3D& to)
    {
        advanceTo(updateCount);
        tank->setPosition(to);
    }

    ClientHarness c;
    Drawable* tank = c.make("TestTank");
};

TEST_F(DrawableBlendTest, TheFractionCountsFromTheLastTransformChange)
{
    // The transform is now at 20 from update 17 and goes to 30 at update 19, a gap of 2. At update
    // 20 with a blend of 0.5 the fraction is (20 - 19 + 0.5) / 2 = 0.75.
    moveAt(17, Coord3D{20.0f, 0.0f, 0.0f});
    moveAt(19, Coord3D{30.0f, 0.0f, 0.0f});
    EXPECT_EQ(tank->lastTransformFrame(), 19u);
    EXPECT_EQ(tank->transformFrameGap(), 2);
    advanceTo(20);
    c.client.setRenderBlend(0.5f);
    float fraction = -1.0f;
    EXPECT_FALSE(tank->renderInterpolationFraction(&fraction)); // not a render-only frame
    c.client.setRenderOnlyMarkers(false, true);
    ASSERT_TRUE(tank->renderInterpolationFraction(&fraction));
    EXPECT_FLOAT_EQ(fraction, 0.75f);

    // Drawn between the previous (20) and the current (30) position; the offset says the same.
    drawCalls().clear();
    tank->draw();
    // The blended x is 20 + 0.75 * 10 = 27.5, which the log rounds to 28. The offset is not
    // rounded and gives 27.5 - 30 = -2.5.
    EXPECT_EQ(countOf("draw 1: draw at 28 0 0"), 1);
    Coord3D offset;
    tank->renderInterpolationOffset(&offset);
    EXPECT_FLOAT_EQ(offset.x, -2.5f);
}

TEST_F(DrawableBlendTest, AMoveOfAHundredUnitsOrMoreDrawsTheCurrentTransform)
{
    moveAt(17, Coord3D{0.0f, 0.0f, 0.0f});
    // Exactly 100 units, to show that the limit itself already counts as a jump. Blending it would
    // draw the drawable sliding across the map.
    moveAt(19, Coord3D{100.0f, 0.0f, 0.0f});
    advanceTo(20);
    c.client.setRenderBlend(0.5f);
    c.client.setRenderOnlyMarkers(false, true);
    float fraction = 0.0f;
    EXPECT_FALSE(tank->renderInterpolationFraction(&fraction));
    drawCalls().clear();
    tank->draw();
    EXPECT_EQ(countOf("draw 1: draw at 100 0 0"), 1);
    // Filled with ones to prove that the call writes a zero offset rather than leaving the output
    // untouched.
    Coord3D offset{1.0f, 1.0f, 1.0f};
    tank->renderInterpolationOffset(&offset);
    EXPECT_EQ(offset, (Coord3D{0.0f, 0.0f, 0.0f}));
}

TEST_F(DrawableBlendTest, AHiddenDrawableStillLetsItsGlowDecayButDrawsNothing)
{
    tank->setPosition(Coord3D{10.0f, 0.0f, 0.0f});
    tank->setStealthLook(STEALTHLOOK_VISIBLE_DETECTED); // glow 1
    tank->setHidden(true);
    drawCalls().clear();
    tank->draw();
    // One draw lowers the glow from 1 to 0.8 even though nothing is shown, so the glow does not
    // wait at full strength until the drawable is visible again.
    EXPECT_FLOAT_EQ(tank->detectedGlow(), 0.8f);
    for (const std::string& call : drawCalls())
        EXPECT_EQ(call.find("draw at"), std::string::npos) << call;

    // The explicit render-only frame keeps the glow; the extra transform is applied on top.
    c.client.setRenderOnlyMarkers(true, true);
    tank->draw();
    EXPECT_FLOAT_EQ(tank->detectedGlow(), 0.8f);
    tank->setHidden(false);
    // Both markers are cleared so that this is an ordinary frame again, drawn at the current
    // position with the lift of 5 added to z.
    c.client.setRenderOnlyMarkers(false, false);
    Matrix3D lift;
    lift.Set_Translation(Vector3(0.0f, 0.0f, 5.0f));
    tank->setExtraTransform(&lift);
    drawCalls().clear();
    tank->draw();
    EXPECT_EQ(countOf("draw 1: draw at 10 0 5"), 1);
}

} // namespace
