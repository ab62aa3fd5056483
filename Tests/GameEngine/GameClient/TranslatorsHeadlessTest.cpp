// The translator chain of a headless skirmish on the sample data, driven by window messages: the
// local player's workshop trains two more rovers; a drag box around the three rovers selects them
// (and nothing else), and a right click with the alternate mouse sends them to a point. Two runs give
// the same CRCs, and the replay the first run recorded plays back to the same CRCs.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Platform/Os/NativeFiles.h"
#include "Tests/Support/HeadlessMatch.h"
#include "Tests/Support/MessageScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t Seed = 1931;
constexpr uint32_t TrainedBy = 900; // the frame by which the two rovers stand outside the workshop
constexpr uint32_t MoveFrames = 300;
constexpr uint32_t JoinFrames = 300; // the starting rover's drive to the trained ones

std::vector<Object*> ownObjectsOf(const char* type)
{
    return Tests::localObjectsOfType(type);
}

void post(GameMessage* message)
{
    TheMessageStream->pushBack(message);
}

GameMessage* localMessage(int32_t type)
{
    return new GameMessage(type, ThePlayerList->getLocalPlayer()->getPlayerIndex());
}

// The troopers and the dozer walk off; the workshop trains two rovers.
void orderTraining()
{
    const std::vector<Object*> workshops = ownObjectsOf("SampleWorkshop");
    std::vector<Object*> walkersToSend = ownObjectsOf("SampleTrooper");
    for (Object* dozer : ownObjectsOf("SampleDozer"))
        walkersToSend.push_back(dozer);
    ASSERT_EQ(workshops.size(), 1u);
    GameMessage* walkers = localMessage(MSG_CREATE_SELECTED_GROUP);
    walkers->pushBoolean(true);
    for (Object* walker : walkersToSend)
        walkers->pushObjectId(walker->getID());
    post(walkers);
    const Coord3D& base = *workshops[0]->getPosition();
    GameMessage* walk = localMessage(MSG_DO_MOVETO);
    const float away = base.x > TheGameLogic->getMapWidth() * 0.5f ? -250.0f : 250.0f;
    walk->pushLocation({base.x + away, base.y, base.z});
    post(walk);
    GameMessage* select = localMessage(MSG_CREATE_SELECTED_GROUP);
    select->pushBoolean(true);
    select->pushObjectId(workshops[0]->getID());
    post(select);
    const ThingTemplate* rover = TheThingFactory->findTemplateByName(AsciiString("SampleRover"));
    ASSERT_NE(rover, nullptr);
    for (int32_t production = 1; production <= 2; ++production) {
        GameMessage* queue = localMessage(MSG_QUEUE_UNIT_CREATE);
        queue->pushInteger(rover->getTemplateID());
        queue->pushInteger(production);
        post(queue);
    }
}

struct MatchRun {
    std::map<uint32_t, uint32_t> crcs; // by logic frame
    std::vector<float> startDistances;
    std::vector<Coord3D> startPositions;
    std::vector<float> distances;
    int32_t selected = 0;
    bool onlyRovers = false;
    std::string replay;
};

std::map<uint32_t, uint32_t> runFrames(Tests::HeadlessMatch& match, uint32_t frames)
{
    std::map<uint32_t, uint32_t> crcs;
    for (uint32_t i = 0; i < frames && match.fatal().empty(); ++i) {
        const std::vector<uint32_t> crc = match.run(1);
        if (!crc.empty() && TheGameLogic->isInGame())
            crcs[TheGameLogic->getFrame()] = crc.back();
    }
    return crcs;
}

MatchRun playMatch()
{
    MatchRun result;
    Tests::HeadlessMatch match({});
    EXPECT_EQ(match.fatal(), "");
    TheWritableGlobalData->useAlternateMouse = true; // the left button selects, the right one orders
    if (!match.start(Tests::blueAgainstIdleRedSetup(), Seed))
        return result;
    match.at(2, [] { orderTraining(); });
    result.crcs = runFrames(match, TrainedBy);

    std::vector<Object*> rovers = ownObjectsOf("SampleRover");
    EXPECT_EQ(rovers.size(), 3u) << "the starting rover and the two trained";
    if (rovers.size() != 3u)
        return result;
    {
        // The starting rover, placed on the far side of the workshop by the start, joins the two
        // trained ones first, so the three stand together as a box can take them.
        const Object* starting = *std::min_element(
            rovers.begin(), rovers.end(), [](const Object* a, const Object* b) { return a->getID() < b->getID(); });
        Coord3D beside{};
        for (const Object* rover : rovers)
            if (rover != starting) {
                beside.x += rover->getPosition()->x / 2.0f;
                beside.y += rover->getPosition()->y / 2.0f;
            }
        beside.y += 30.0f;
        GameMessage* group = localMessage(MSG_CREATE_SELECTED_GROUP);
        group->pushBoolean(true);
        group->pushObjectId(starting->getID());
        post(group);
        GameMessage* join = localMessage(MSG_DO_MOVETO);
        join->pushLocation(beside);
        post(join);
        for (const auto& [frame, crc] : runFrames(match, JoinFrames))
            result.crcs[frame] = crc;
    }
    Coord3D centre{};
    for (const Object* rover : rovers) {
        centre.x += rover->getPosition()->x / 3.0f;
        centre.y += rover->getPosition()->y / 3.0f;
    }
    Tests::MessageScript script([&](const Os::WindowMessage& m) { return match.engine().mainWindowProc(m); },
                                [&] {
                                    for (const auto& [frame, crc] : runFrames(match, 1))
                                        result.crcs[frame] = crc;
                                });
    // The cursor leaves the screen's corner first: resting in the border it scrolls the camera.
    script.moveTo({TheTacticalView->getWidth() / 2, TheTacticalView->getHeight() / 2});
    for (const auto& [frame, crc] : runFrames(match, 1)) // its position message stops the scroll
        result.crcs[frame] = crc;
    TheTacticalView->lookAt(centre);
    ICoord2D low{1 << 20, 1 << 20};
    ICoord2D high{-(1 << 20), -(1 << 20)};
    for (const Object* rover : rovers) {
        ICoord2D pixel{};
        EXPECT_EQ(TheTacticalView->worldToScreen(rover->getPosition(), &pixel), 0) << "on screen";
        low = {std::min(low.x, pixel.x - 16), std::min(low.y, pixel.y - 16)};
        high = {std::max(high.x, pixel.x + 16), std::max(high.y, pixel.y + 16)};
    }
    // Open ground 150 units from the rovers along the map's x axis, towards its middle.
    const float towardX = centre.x < TheGameLogic->getMapWidth() * 0.5f ? 150.0f : -150.0f;
    const Coord3D goal{centre.x + towardX, centre.y, 0.0f};
    for (const Object* rover : rovers) {
        const float dx = rover->getPosition()->x - goal.x;
        const float dy = rover->getPosition()->y - goal.y;
        result.startDistances.push_back(std::sqrt(dx * dx + dy * dy));
        result.startPositions.push_back(*rover->getPosition());
    }
    ICoord2D goalPixel{};
    EXPECT_EQ(TheTacticalView->worldToScreen(&goal, &goalPixel), 0);

    script.drag(low, high);
    ClientInGameUI* ui = TheGameClient->inGameUI();
    result.selected = ui->getSelectCount();
    result.onlyRovers =
        std::all_of(ui->selectedDrawables().begin(), ui->selectedDrawables().end(), [&](const Drawable* d) {
            return std::find(rovers.begin(), rovers.end(), d->getObject()) != rovers.end();
        });
    script.rightClick(goalPixel);
    const std::vector<int32_t> sent = script.taken();
    EXPECT_NE(std::find(sent.begin(), sent.end(), MSG_DO_MOVETO), sent.end()) << "the right click ordered the move";

    for (const auto& [frame, crc] : runFrames(match, MoveFrames))
        result.crcs[frame] = crc;
    for (const Object* rover : rovers) {
        const float dx = rover->getPosition()->x - goal.x;
        const float dy = rover->getPosition()->y - goal.y;
        result.distances.push_back(std::sqrt(dx * dx + dy * dy));
    }
    match.finish();
    result.replay = match.replayBytes();
    TheWritableGlobalData->useAlternateMouse = false;
    return result;
}

std::map<uint32_t, uint32_t> playBack(const std::string& replay, uint32_t frames)
{
    Tests::HeadlessMatch match({});
    EXPECT_EQ(match.fatal(), "");
    ReplayRecorder* recorder = theReplayRecorder();
    EXPECT_NE(recorder, nullptr);
    if (recorder == nullptr)
        return {};
    Os::createFolders(recorder->replayFolder().str());
    Os::writeFileAtomically(std::string(recorder->replayFolder().str()) + "BoxSelect.rep", replay);
    EXPECT_TRUE(recorder->startPlayback("BoxSelect.rep"));
    return runFrames(match, frames);
}

// Frames both maps hold, and how many of them agree.
std::pair<int32_t, int32_t> compare(const std::map<uint32_t, uint32_t>& a, const std::map<uint32_t, uint32_t>& b)
{
    int32_t both = 0;
    int32_t equal = 0;
    for (const auto& [frame, crc] : a)
        if (const auto other = b.find(frame); other != b.end()) {
            ++both;
            equal += other->second == crc ? 1 : 0;
        }
    return {both, equal};
}

TEST(TranslatorsHeadless, BoxSelectAndMove)
{
    const MatchRun first = playMatch();
    ASSERT_EQ(first.distances.size(), 3u);
    EXPECT_EQ(first.selected, 3);
    EXPECT_TRUE(first.onlyRovers);
    // Three vehicles are too few for columns: the rover nearest the point goes to it, every other
    // keeps its direction and distance from that one, up to six body radii (the rover's box of
    // 12 x 7 has a bounding circle of radius 13.9, so 83.4 units).
    const std::size_t leader = static_cast<std::size_t>(
        std::min_element(first.startDistances.begin(), first.startDistances.end()) - first.startDistances.begin());
    for (std::size_t i = 0; i < first.distances.size(); ++i) {
        const float dx = first.startPositions[i].x - first.startPositions[leader].x;
        const float dy = first.startPositions[i].y - first.startPositions[leader].y;
        const float expected = std::min(83.4f, std::sqrt(dx * dx + dy * dy));
        std::printf("translators: rover %zu stands %.1f units from the point (%.1f before the order, %.1f from "
                    "the leader)\n",
                    i, first.distances[i], first.startDistances[i], expected);
        EXPECT_LT(first.distances[i], first.startDistances[i] * 0.6f) << i;
        EXPECT_NEAR(first.distances[i], expected, 10.0f) << i; // the goal is adjusted to free cells
    }
    EXPECT_LE(first.distances[leader], 30.0f);

    const MatchRun second = playMatch();
    const auto [runsBoth, runsEqual] = compare(first.crcs, second.crcs);
    std::printf("translators: two runs: %d frames compared, %d equal CRCs\n", runsBoth, runsEqual);
    EXPECT_GE(runsBoth, static_cast<int32_t>(TrainedBy + JoinFrames + MoveFrames));
    EXPECT_EQ(runsEqual, runsBoth);

    ASSERT_FALSE(first.replay.empty());
    const std::map<uint32_t, uint32_t> played = playBack(first.replay, TrainedBy + JoinFrames + MoveFrames + 40);
    const auto [replayBoth, replayEqual] = compare(first.crcs, played);
    std::printf("translators: replay: %d frames compared, %d equal CRCs\n", replayBoth, replayEqual);
    EXPECT_GE(replayBoth, static_cast<int32_t>(TrainedBy + JoinFrames + MoveFrames));
    EXPECT_EQ(replayEqual, replayBoth);
}

} // namespace
