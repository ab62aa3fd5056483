// The command bar of a headless skirmish on the sample data, driven by window messages: a click on
// the local player's workshop selects it, its command bar shows the workshop's set, and a click on
// the first command button queues a rover that comes out of the workshop later; the bar goes with
// a game's end and comes back with the next game.
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Tests/Support/HeadlessMatch.h"
#include "Tests/Support/MessageScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

TEST(ControlBarHeadless, FactoryQueuesUnit)
{
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_TRUE(match.start(Tests::blueAgainstRedSetup(), 1931));
    match.run(5);
    ASSERT_TRUE(TheGameLogic->isInGame());
    const std::vector<Object*> workshops = Tests::localObjectsOfType("SampleWorkshop");
    ASSERT_EQ(workshops.size(), 1u);
    const std::size_t roversBefore = Tests::localObjectsOfType("SampleRover").size();

    Tests::MessageScript script([&](const Os::WindowMessage& m) { return match.engine().mainWindowProc(m); },
                                [&] { match.run(1); });
    // Away from the screen's border first: resting there scrolls the camera.
    script.moveTo({TheTacticalView->getWidth() / 2, TheTacticalView->getHeight() / 3});

    // The radar: a click of the camera button (the right one in the classic mouse setting) centres
    // the view on that place of the map by the next frame, whatever is selected; a second one, at
    // another place, moves it again.
    GameWindow* radar = TheGameClient->inGameUI()->controlBarWindow("LeftHUD");
    ASSERT_NE(radar, nullptr);
    int32_t radarX = 0, radarY = 0, radarWidth = 0, radarHeight = 0;
    radar->getScreenPosition(&radarX, &radarY);
    radar->getSize(&radarWidth, &radarHeight);
    for (const int eighth : {3, 5}) {
        const ICoord2D inRadar{radarWidth * eighth / 8, radarHeight * eighth / 8};
        ICoord2D cell{};
        Coord3D world{};
        ASSERT_TRUE(TheRadar->windowPointToRadar(&inRadar, &cell) && TheRadar->radarToWorld(&cell, &world)) << eighth;
        match.run(60); // two seconds apart: no double click
        script.rightClick({radarX + inRadar.x, radarY + inRadar.y});
        match.run(1);
        ICoord2D shown{};
        ASSERT_EQ(TheTacticalView->worldToScreen(&world, &shown), 0) << "the clicked place is on screen: " << eighth;
        EXPECT_NEAR(shown.x, TheTacticalView->getWidth() / 2, TheTacticalView->getWidth() / 10) << eighth;
        EXPECT_NEAR(shown.y, TheTacticalView->getHeight() / 2, TheTacticalView->getHeight() / 10) << eighth;
    }
    TheTacticalView->lookAt(*workshops[0]->getPosition());
    match.run(1);
    ICoord2D pixel{};
    ASSERT_EQ(TheTacticalView->worldToScreen(workshops[0]->getPosition(), &pixel), 0) << "on screen";
    script.leftClick(pixel);
    match.run(1);
    ClientInGameUI* ui = TheGameClient->inGameUI();
    ASSERT_EQ(ui->getSelectCount(), 1);
    ASSERT_EQ(ui->firstSelectedDrawable()->getObject(), workshops[0]);
    ASSERT_EQ(TheControlBar->getCurrentContext(), CONTEXT_COMMAND);

    GameWindow* first = TheControlBar->commandWindow(0);
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->isHidden());
    ASSERT_TRUE(first->isEnabledBit());
    ASSERT_NE(pushButtonCommand(first), nullptr);
    EXPECT_EQ(pushButtonCommand(first)->getName(), "SampleCommand_BuildRover");
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    first->getScreenPosition(&x, &y);
    first->getSize(&width, &height);
    script.taken();
    script.leftClick({x + width / 2, y + height / 2});
    const std::vector<int32_t> sent = script.taken();
    const bool queued = std::find(sent.begin(), sent.end(), MSG_QUEUE_UNIT_CREATE) != sent.end();
    std::printf("control bar: the click on ButtonCommand01 %s MSG_QUEUE_UNIT_CREATE\n",
                queued ? "sent" : "did not send");
    EXPECT_TRUE(queued);

    uint32_t madeAt = 0;
    for (uint32_t frame = 0; frame < 1500 && madeAt == 0 && match.fatal().empty(); ++frame) {
        match.run(1);
        if (Tests::localObjectsOfType("SampleRover").size() > roversBefore)
            madeAt = TheGameLogic->getFrame();
    }
    std::printf("control bar: the queued rover stands at logic frame %u\n", madeAt);
    EXPECT_NE(madeAt, 0u) << "the rover was made";
    match.finish();
}

// The sample faction's carrier, drop zone, bunker and beacon each bring the bar their context: the
// carrier its two troopers on the first exit buttons, the drop zone its timer.
TEST(ControlBarHeadless, TheSampleFactionsObjectsReachTheirContexts)
{
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_TRUE(match.start(Tests::blueAgainstRedSetup(), 1931));
    match.run(5);
    Player* local = ThePlayerList->getLocalPlayer();
    const std::vector<Object*> workshops = Tests::localObjectsOfType("SampleWorkshop");
    ASSERT_EQ(workshops.size(), 1u);
    const Coord3D base = *workshops[0]->getPosition();
    ClientInGameUI* ui = TheGameClient->inGameUI();
    const auto contextOf = [&](const char* type, float dx) {
        const ThingTemplate* thing = TheThingFactory->findTemplateByName(AsciiString(type));
        EXPECT_NE(thing, nullptr) << type;
        Object* object = thing != nullptr ? TheThingFactory->createObject(thing, local->getDefaultTeam()) : nullptr;
        if (object == nullptr || object->getDrawable() == nullptr)
            return CONTEXT_NONE;
        const Coord3D at{base.x + dx, base.y + 90.0f, base.z};
        object->setPosition(at);
        match.run(2);
        ui->deselectAllDrawables(false);
        ui->selectDrawable(object->getDrawable());
        match.run(1);
        return TheControlBar->getCurrentContext();
    };
    EXPECT_EQ(contextOf("SampleTransport", -70.0f), CONTEXT_COMMAND);
    EXPECT_EQ(TheControlBar->displayedOccupantCount(), 2);
    ASSERT_NE(pushButtonCommand(TheControlBar->commandWindow(0)), nullptr);
    EXPECT_EQ(pushButtonCommand(TheControlBar->commandWindow(0))->getName(), "Command_TransportExit");
    EXPECT_NE(TheControlBar->exitSlot(1).object, INVALID_ID);
    EXPECT_EQ(contextOf("SampleDropZone", 0.0f), CONTEXT_OCL_TIMER);
    EXPECT_EQ(contextOf("SampleBunker", 70.0f), CONTEXT_COMMAND);
    ASSERT_NE(pushButtonCommand(TheControlBar->commandWindow(0)), nullptr);
    EXPECT_EQ(pushButtonCommand(TheControlBar->commandWindow(0))->getName(), "Command_BunkerExit");
    EXPECT_EQ(contextOf("SampleBeacon", 0.0f), CONTEXT_BEACON);
    match.finish();
}

// A game's end hides the bar; the next game shows it again.
TEST(ControlBarHeadless, AGameEndHidesTheBarAndTheNextGameShowsIt)
{
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    const auto barShown = [] {
        const GameWindow* parent = ControlBar::barWindow("ControlBarParent");
        return parent != nullptr && !parent->isHidden();
    };
    for (int game = 1; game <= 2; ++game) {
        ASSERT_TRUE(match.start(Tests::blueAgainstRedSetup(), 1931 + game));
        match.run(5);
        ASSERT_TRUE(TheGameLogic->isInGame());
        EXPECT_TRUE(barShown()) << "game " << game;
        match.finish();
        match.run(1);
        EXPECT_FALSE(TheGameLogic->isInGame());
        EXPECT_FALSE(barShown()) << "after game " << game;
    }
}

} // namespace
