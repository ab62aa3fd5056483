/*
 * Steps a GameClient through logic frames inside a harness of fakes and reads their counters to
 * see what each update did. The fixture starts the client and adds one drawable whose run count
 * shows how often the drawable pass ran; the fake display counts draws and updates. Setting the
 * frame number before update() is what opens a new pass, so a test that repeats a frame expects
 * none. Other tests cover the id table, box queries, queued requests from the logic, asset warm-up
 * and the calls passed on to the interface and view. Tests that replace further globals do so
 * around the calls that need them.
 */
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/Input/ControlBarScheme.h"
#include "GameEngine/GameClient/RayEffect.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/DrawableFakes.h"

#include <gtest/gtest.h>

using namespace Tests;

namespace {

class GameClientUpdateTest : public ::testing::Test {
protected:
    GameClientUpdateTest()
    {
        c.client.init();
        tank = c.make("TestTank");
    }
    // Runs before the members are destroyed, so the global no longer points at data when data goes
    // away.
    ~GameClientUpdateTest() override { TheWritableGlobalData = m_savedData; }

    int passes() const { return ClientHarness::counter(tank)->runs; }
    // Opt-in: tests that do not call this run with whatever global data was already installed.
    void useGlobalData()
    {
        m_savedData = TheWritableGlobalData;
        TheWritableGlobalData = &data;
    }

    ClientHarness c;
    Drawable* tank = nullptr;
    GlobalData data;

private:
    // Starts as the current pointer, so the destructor writes back the same value in tests that
    // never switch.
    GlobalData* m_savedData = TheWritableGlobalData;
};

TEST_F(GameClientUpdateTest, TheDrawablePassRunsOncePerLogicFrame)
{
    c.client.setFrame(1);
    // Two updates in logic frame 1: the drawable pass runs for the first of them, while the
    // display draws for both.
    c.client.update();
    c.client.update();
    EXPECT_EQ(passes(), 1);
    EXPECT_EQ(c.client.countingDisplay()->draws, 2);
    c.client.setFrame(2);
    c.client.update();
    EXPECT_EQ(passes(), 2);
}

TEST_F(GameClientUpdateTest, FrozenTimeStopsDrawablesButNotTheDisplay)
{
    struct Freeze {
        const char* name;
        std::function<void(bool)> set;
    };
    const Freeze freezes[] = {
        {"pause", [&](bool on) { c.h.logic.setGamePaused(on, false); }},
        {"script freeze", [&](bool on) { c.h.scripts.timeFrozen = on; }},
        {"debug hold", [&](bool on) { c.h.scripts.heldByDebugWindow = on; }},
        {"camera freeze",
         [&](bool on) {
             // Both parts are needed: a frozen view holds time just while its camera movement is
             // unfinished.
             c.view.timeFrozen = on;
             c.view.cameraFinished = !on;
         }},
        {"scripts' camera clock", [&](bool on) { c.h.scripts.cameraHoldsTime = on; }},
    };
    // Keeps rising across the cases, two frames each, up to 10 after the fifth. A repeated number
    // would suppress the pass by itself and make the freeze check meaningless.
    uint32_t frame = 0;
    for (const Freeze& freeze : freezes) {
        SCOPED_TRACE(freeze.name);
        const int before = passes();
        const int draws = c.client.countingDisplay()->draws;
        freeze.set(true);
        c.client.setFrame(++frame);
        c.client.update();
        EXPECT_EQ(passes(), before);
        EXPECT_EQ(c.client.countingDisplay()->draws, draws + 1);
        freeze.set(false);
        // A fresh frame after the release shows that exactly one pass follows; the frame spent
        // frozen is not made up.
        c.client.setFrame(++frame);
        c.client.update();
        EXPECT_EQ(passes(), before + 1);
    }
    // A frozen view whose camera movement is finished does not stop time.
    c.view.timeFrozen = true;
    // The camera case above left cameraFinished true when it was switched off, which is the state
    // this last check relies on.
    c.client.setFrame(++frame);
    const int before = passes();
    c.client.update();
    EXPECT_EQ(passes(), before + 1);
}

TEST_F(GameClientUpdateTest, RunnerDrawsNothingAfterFrameZeroButParticlesStepOncePerLogicFrame)
{
    useGlobalData();
    data.runnerMode = true;
    c.client.setFrame(0);
    c.client.update();
    EXPECT_EQ(c.client.countingDisplay()->draws, 1); // frame 0 still draws
    // Each frame is updated twice, six updates in all, yet particles step three times because the
    // second update of a frame adds nothing.
    for (uint32_t frame = 1; frame <= 3; ++frame) {
        c.client.setFrame(frame);
        c.client.update();
        c.client.update();
    }
    EXPECT_EQ(c.client.countingDisplay()->draws, 1);
    EXPECT_EQ(c.client.countingDisplay()->updates, 1);
    EXPECT_EQ(c.client.particleSteps, 3);
    // One pass for frame 0 and one for each of frames 1 to 3: drawables keep running although
    // nothing is drawn.
    EXPECT_EQ(passes(), 4);

    data.jumpToFrame = 5; // drawing resumes at the frame to jump to
    c.client.setFrame(5);
    c.client.update();
    EXPECT_EQ(c.client.countingDisplay()->draws, 2);
}

TEST_F(GameClientUpdateTest, ADrawableMadeDuringThePassWaitsForTheNextOne)
{
    Drawable* made = nullptr;
    // The null test limits this to one new drawable; the tank runs again in frame 2 and would
    // otherwise make another.
    ClientHarness::counter(tank)->onRun = [&] {
        if (made == nullptr)
            made = c.make("TestTank");
    };
    c.client.setFrame(1);
    c.client.update();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ClientHarness::counter(made)->runs, 0);
    // The new drawable is already linked at the head of the list, so its zero runs come from its
    // place ahead of the pass, not from being absent.
    EXPECT_EQ(c.client.drawableListHead(), made);
    c.client.setFrame(2);
    c.client.update();
    EXPECT_EQ(ClientHarness::counter(made)->runs, 1);
}

TEST_F(GameClientUpdateTest, IdsTableAndResetKeepCountingIds)
{
    EXPECT_EQ(c.client.drawableById(INVALID_DRAWABLE_ID), nullptr);
    tank->setDrawableId(INVALID_DRAWABLE_ID);
    c.client.storeDrawableId(tank); // slot 0 filled by hand: still no drawable for id 0
    EXPECT_EQ(c.client.drawableById(INVALID_DRAWABLE_ID), nullptr);
    c.client.clearDrawableId(tank);

    // Reads the coming id without using it up: the first drawable made after the reset must
    // receive this same number.
    const DrawableID next = c.client.nextDrawableId();
    // Empties the drawable list, so tank must not be used from here on.
    c.client.reset();
    EXPECT_EQ(c.client.drawableListHead(), nullptr);
    EXPECT_EQ(c.client.idTableSize(), GameClient::INITIAL_ID_TABLE_SIZE);
    // ASSERT stops at the first bad slot instead of reporting every remaining one.
    for (uint32_t id = 0; id < GameClient::INITIAL_ID_TABLE_SIZE; ++id)
        ASSERT_EQ(c.client.drawableById(static_cast<DrawableID>(id)), nullptr);
    Drawable* after = c.make("TestBare");
    EXPECT_EQ(after->drawableId(), next);
    EXPECT_EQ(c.client.drawableById(next), after);

    // An id beyond the table grows it by doubling.
    after->setDrawableId(static_cast<DrawableID>(20000));
    // Id 20000 takes two doublings to fit, which gives four times the initial size. The growth
    // happens inside setDrawableId.
    EXPECT_EQ(c.client.idTableSize(), 4u * GameClient::INITIAL_ID_TABLE_SIZE);
    EXPECT_EQ(c.client.drawableById(static_cast<DrawableID>(20000)), after);
}

TEST_F(GameClientUpdateTest, BoxIterationIncludesTheFaces)
{
    // Lies exactly on the box's upper corner in x, y and z, while the second drawable is 0.5 past
    // the x face. The box has no height, so its lower and upper z faces coincide at 0.
    tank->setPosition(Coord3D{10.0f, 5.0f, 0.0f});
    Drawable* outside = c.make("TestBare");
    outside->setPosition(Coord3D{10.5f, 5.0f, 0.0f});
    const Region3D box{{0.0f, 0.0f, 0.0f}, {10.0f, 5.0f, 0.0f}};
    std::vector<Drawable*> seen;
    // Captures nothing, so it can convert to a plain function pointer; the result vector travels
    // through the user argument instead.
    auto collect = [](Drawable* drawable, void* user) {
        static_cast<std::vector<Drawable*>*>(user)->push_back(drawable);
    };
    c.client.forEachDrawableInBox(&box, collect, &seen);
    EXPECT_EQ(seen, std::vector<Drawable*>{tank});
    seen.clear();
    // A null box places no limit, so both drawables are visited. The vector is cleared first
    // because collect only appends.
    c.client.forEachDrawableInBox(nullptr, collect, &seen);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(GameClientUpdateTest, ARequestForADrawableDestroyedBeforeTheFlushIsSkipped)
{
    LogicToClient queue(&c.client);
    Drawable* doomed = c.make("TestBare");
    DrawableRequest hide;
    hide.kind = DrawableRequest::SET_HIDDEN;
    hide.flag = true;
    queue.drawableRequest(doomed, hide);
    // Queued behind the doomed drawable's request, so the check on tank also shows that skipping
    // one request does not stop the rest of the flush.
    queue.drawableRequest(tank, hide);
    c.client.discardDrawable(doomed);
    queue.flush();
    EXPECT_TRUE(tank->isHidden());
}

TEST_F(GameClientUpdateTest, AGarrisonGunIsKeptPerBuildingAndSlotUntilItIsRemoved)
{
    LogicToClient queue(&c.client);
    const size_t before = c.client.drawableCount();
    GarrisonGunRequest request;
    // Building and slot together identify a gun. One request object is edited and sent again
    // throughout, so each call has to take the values it holds at that moment.
    request.building = static_cast<ObjectID>(7);
    request.slot = 3;
    request.gunType = c.h.thing("TestBare");
    request.position = {40.0f, 5.0f, 0.0f};
    queue.garrisonGun(request);
    queue.garrisonGun(request); // the slot's gun is replaced, not doubled
    request.slot = 4;
    queue.garrisonGun(request);
    request.slot = 3;
    request.kind = GarrisonGunRequest::FIRING;
    request.firing = true;
    queue.garrisonGun(request);
    queue.flush();
    // Three requests to show a gun, two of them for slot 3, leave two new drawables.
    ASSERT_EQ(c.client.drawableCount(), before + 2);
    int shown = 0;
    c.client.forEachDrawableInBox(
        nullptr,
        [](Drawable* drawable, void* user) {
            // Both guns stand at x 40, so the position narrows the search to guns and the
            // condition flag tells the firing one apart.
            if (drawable->getPosition()->x == 40.0f &&
                drawable->modelConditions().test(ModelConditionFlags::bitOf("FIRING_A")))
                ++*static_cast<int*>(user);
        },
        &shown);
    EXPECT_EQ(shown, 1) << "only slot 3 flashes";

    request.kind = GarrisonGunRequest::REMOVE;
    queue.garrisonGun(request);
    request.slot = 4;
    queue.garrisonGun(request);
    queue.garrisonGun(request); // a gun already gone is nothing
    queue.flush();
    EXPECT_EQ(c.client.drawableCount(), before);
}

TEST_F(GameClientUpdateTest, RayEffectsAreDroppedWithTheirDrawable)
{
    const Coord3D start{0.0f, 0.0f, 0.0f};
    const Coord3D end{10.0f, 20.0f, 0.0f};
    // The ray's drawable is made from a thing template, so the global factory is pointed at the
    // harness's before the call.
    TheThingFactory = c.h.things.get();
    c.client.createRayEffect(&start, &end, c.h.thing("TestBare"));
    Drawable* ray = c.client.drawableListHead();
    // A new drawable goes to the head of the list; if none was made, the head would still be the
    // tank and the checks below would look at the wrong one.
    ASSERT_NE(ray, tank);
    // Halfway between y 0 and y 20.
    EXPECT_EQ(ray->getPosition()->y, 10.0f); // at the midpoint
    RayEffectData data;
    c.client.rayEffectData(ray, &data);
    EXPECT_EQ(data.endLoc.y, 20.0f);
    c.client.discardDrawable(ray);
    ASSERT_NE(TheRayEffects, nullptr);
    EXPECT_EQ(TheRayEffects->usedEntries(), 0);
}

// Warm-up preloads every drawable, then a drawable of each PRELOAD type that is discarded again,
// then the command bar's scheme textures and the interface art through the display.
TEST_F(GameClientUpdateTest, WarmUpPreloadsDrawablesPreloadTypesAndTheInterfaceArt)
{
    // Neither object is handed to the loader: the blocks below find the image collection and the
    // scheme manager that exist at that moment, so both must be created first.
    ImageCollection images;
    ControlBarSchemeManager schemes;
    ASSERT_EQ(Tests::loadDefinitions(
                  "MappedImage Queue\n  Texture = BarQueue.tga\n  Coords = Left:0 Top:0 Right:8 Bottom:8\nEnd\n"
                  "MappedImage Hud\n  Texture = BarHud.tga\n  Coords = Left:0 Top:0 Right:8 Bottom:8\nEnd\n"
                  "ControlBarScheme Blue\n  QueueButtonImage = Queue\n  RightHUDImage = Hud\nEnd\n"),
              "");
    ControlBar bar;
    ControlBar* const savedBar = TheControlBar;
    TheControlBar = &bar;
    // Drops calls logged while the fixture was set up, so what remains comes from the warm-up.
    drawCalls().clear();
    c.client.warmUpAssets(TIME_OF_DAY_NIGHT);
    TheControlBar = savedBar;
    std::vector<std::string> preloads;
    for (const std::string& call : drawCalls())
        if (call.find("preload") != std::string::npos)
            preloads.push_back(call);
    // Put into each expected line to show that the requested time of day reaches every preload.
    const std::string night = std::to_string(TIME_OF_DAY_NIGHT);
    EXPECT_EQ(preloads, (std::vector<std::string>{"draw 1: preload " + night, "draw 2: preload " + night,
                                                  "draw 4: preload " + night}));
    EXPECT_EQ(c.client.drawableCount(), 1u) << "the PRELOAD type's drawable is discarded";
    const std::vector<std::string>& textures = c.client.countingDisplay()->preloadedTextures;
    // Two scheme textures followed by 38 of interface art. The ASSERT also guards the indexing
    // below.
    ASSERT_EQ(textures.size(), 40u);
    EXPECT_EQ(textures[0], "BarQueue.tga");
    EXPECT_EQ(textures[1], "BarHud.tga");
    EXPECT_EQ(textures[2], "ptspruce01.tga");
    EXPECT_EQ(textures.back(), "pmcrates.tga");
}

// The logic's interface requests reach the in-game interface, and nothing happens without one.
TEST_F(GameClientUpdateTest, InterfaceRequestsGoToTheInGameInterface)
{
    Object* worker = c.h.create("TestBare");
    const Coord3D at{1.0f, 2.0f, 3.0f};
    // Kept in a lambda so that the identical fourteen calls can be made with and without an
    // interface.
    const auto sendAll = [&] {
        c.client.uiMessage(UnicodeString(u"hello"), 1);
        c.client.uiMilitarySubtitle(AsciiString("SUB:One"), 500, 1);
        c.client.uiFloatingText(UnicodeString(u"+100"), at, 0xE6FFFFFFu, 1);
        c.client.uiAddWorldAnimation(nullptr, at, 1, 1.0f, 0.0f, 1);
        c.client.uiAddNamedTimer(AsciiString("t"), UnicodeString(u"T"), true);
        c.client.uiRemoveNamedTimer(AsciiString("t"));
        c.client.uiShowNamedTimerDisplay(true);
        c.client.uiAddSuperweapon(1, AsciiString("Power"), worker->getID(), nullptr);
        c.client.uiRemoveSuperweapon(1, AsciiString("Power"), worker->getID(), nullptr);
        c.client.uiSetSuperweaponDisplayEnabledByScript(false);
        c.client.uiSetObjectSuperweaponHiddenByScript(worker->getID(), true);
        c.client.uiAddIdleWorker(*worker);
        c.client.uiRemoveIdleWorker(worker->getID(), 1);
        c.client.uiSetDisplayedMaxWarning(true);
    };
    sendAll();
    // The fake notes one word or phrase per call, so the list checks both that every request
    // arrives and that the order is kept.
    EXPECT_EQ(c.ui.shown, (std::vector<std::string>{"message", "subtitle", "floating text", "world animation",
                                                    "add timer", "remove timer", "timer display", "add superweapon",
                                                    "remove superweapon", "superweapon display", "superweapon hidden",
                                                    "add idle worker", "remove idle worker", "max warning"}));
    // With no interface each call must return without touching the null pointer. The count of 14
    // afterwards shows that the second round added nothing.
    TheInGameUI = nullptr;
    sendAll();
    TheInGameUI = &c.ui;
    EXPECT_EQ(c.ui.shown.size(), 14u);
}

// While the interface tracks, each update centres the view on the first selected drawable; with
// nothing selected the tracking ends.
TEST_F(GameClientUpdateTest, CameraTrackingFollowsTheFirstSelectedDrawable)
{
    tank->setPosition(Coord3D{5.0f, 6.0f, 7.0f});
    c.client.update();
    EXPECT_TRUE(c.view.lookedAt.empty()) << "no tracking asked";
    c.ui.cameraTracking = true;
    c.ui.selected = tank;
    // No test line sets a new frame here, so the tracking follows every update and not every logic
    // frame.
    c.client.update();
    ASSERT_EQ(c.view.lookedAt.size(), 1u);
    EXPECT_EQ(c.view.lookedAt[0].y, 6.0f);
    c.ui.selected = nullptr;
    // With the selection gone, this update clears the tracking flag and leaves the view where it
    // was, so the count of look-at calls stays at one.
    c.client.update();
    EXPECT_FALSE(c.ui.cameraTracking);
    EXPECT_EQ(c.view.lookedAt.size(), 1u);
}

} // namespace
