// The radar of a headless skirmish on the sample map: the computer player's units are sent against
// the local player's; every attack report stands alone in its 300-frame window and its 250-unit
// area, each with one "RADAR:UnitUnderAttack" line, and the radar block saved mid-game loads back
// to the same bytes.
#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Radar.h"
#include "Tests/Support/HeadlessMatch.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

// The computer's units attack one of the local player's, in turn.
void sendComputerAgainstLocal(int32_t round)
{
    // Dead objects and those without a playable owner are skipped. Objects of the other side count
    // as attackers if they have an AI, while a target needs none, so the local player's buildings
    // can be chosen too.
    const Player* local = ThePlayerList->getLocalPlayer();
    std::vector<ObjectID> attackers, targets;
    int32_t attacker = -1;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        const Player* owner = object->getControllingPlayer();
        if (owner == nullptr || !owner->isPlayableSide() || object->isEffectivelyDead())
            continue;
        if (owner == local) {
            targets.push_back(object->getID());
        } else if (object->getAI() != nullptr) {
            attackers.push_back(object->getID());
            attacker = owner->getPlayerIndex();
        }
    }
    // Early or late in the match a side may have nothing left to use, and the round is then
    // skipped. This also keeps the modulo below from dividing by zero.
    if (attackers.empty() || targets.empty())
        return;
    // The attack message carries just the target's id, so the group that attacks has to be
    // selected first, by the same player index and earlier in the stream.
    auto* select = new GameMessage(MSG_CREATE_SELECTED_GROUP, attacker);
    select->pushBoolean(true);
    for (ObjectID id : attackers)
        select->pushObjectId(id);
    TheMessageStream->pushBack(select);
    auto* attack = new GameMessage(MSG_DO_ATTACK_OBJECT, attacker);
    // With two targets, rounds 0, 1 and 2 pick entries 0, 1 and 0. The list is built anew each
    // round, so the index never reaches past the objects alive now.
    attack->pushObjectId(targets[static_cast<std::size_t>(round) % targets.size()]);
    TheMessageStream->pushBack(attack);
}

// A copy of what the checks need from an event, since a ring slot can be overwritten before the
// match ends.
struct Report {
    uint32_t frame;
    Coord3D position;
};

} // namespace

TEST(RadarHeadless, AttackReports)
{
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_NE(TheRadar, nullptr) << "the engine makes the radar at its step";
    ASSERT_TRUE(match.start(Tests::blueAgainstRedSetup(), 4242));
    // The orders fall at frames 30, 230 and 430. The closure runs long after the loop has moved
    // on, so it captures the round by value.
    for (int32_t round = 0; round < 3; ++round)
        match.at(30 + 200 * static_cast<uint32_t>(round), [round] { sendComputerAgainstLocal(round); });

    const UnicodeString unitLine = TheGameText->lookUp("RADAR:UnitUnderAttack");
    ClientInGameUI* ui = TheGameClient->inGameUI();
    std::vector<Report> reports;
    int32_t unitLines = 0;
    std::vector<uint8_t> savedRadar, reloadedRadar;
    uint32_t lastSeen = 0;
    uint32_t lineStamp = 0;
    for (uint32_t step = 0; step < 620 && match.fatal().empty(); ++step) {
        match.run(1);
        for (int32_t slot = 0; slot < Radar::MAX_EVENTS; ++slot) {
            const RadarEvent& event = TheRadar->event(slot);
            // A slot keeps its event over many steps, so an event counts once: with lastSeen at
            // 230, one created in frame 230 is passed over and one of frame 231 is taken. lastSeen
            // may move on only after the whole ring has been scanned.
            if (event.kind == RADAR_EVENT_ATTACKED && event.createFrame > lastSeen)
                reports.push_back({event.createFrame, event.worldPosition});
        }
        lastSeen = TheGameLogic->getFrame();
        if (ui != nullptr && ui->messageLine(0).timestamp != lineStamp &&
            std::u16string(ui->messageLine(0).fullText.str()) == unitLine.str()) {
            lineStamp = ui->messageLine(0).timestamp;
            ++unitLines;
        }
        if (step == 400) { // mid-game: saved, loaded into another radar, saved again
            Tests::SaveMemoryXfer save;
            TheRadar->xfer(save);
            savedRadar = save.bytes();
            // The block goes into a separate radar, so the running match keeps its own state and
            // the remaining steps are not disturbed.
            Radar loaded;
            Tests::LoadMemoryXfer load(savedRadar);
            loaded.xfer(load);
            Tests::SaveMemoryXfer again;
            loaded.xfer(again);
            reloadedRadar = again.bytes();
        }
    }
    ASSERT_EQ(match.fatal(), "");
    ASSERT_FALSE(reports.empty()) << "the computer's attack reached the local player";

    std::map<uint32_t, int32_t> perWindow;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // The windows serve the printout: frame 640 falls into window 2, printed as 600-899. The
        // rule itself is checked pair by pair below, so reports at frames 299 and 301 in one area
        // would fail although their windows differ.
        ++perWindow[reports[i].frame / 300];
        for (std::size_t j = 0; j < i; ++j) {
            const float dx = reports[i].position.x - reports[j].position.x;
            const float dy = reports[i].position.y - reports[j].position.y;
            // Squared values are compared, which needs no root, and height is left out. Offsets of
            // 150 and 200 give 62500, exactly the limit, and still count as the same area.
            if (dx * dx + dy * dy <= 250.0f * 250.0f) {
                EXPECT_GE(reports[i].frame - reports[j].frame, 300u)
                    << "reports at frames " << reports[j].frame << " and " << reports[i].frame;
            }
        }
    }
    for (const auto& [window, count] : perWindow)
        std::printf("radar: frames %u-%u: %d attack report(s)\n", window * 300, window * 300 + 299, count);
    std::printf("radar: %zu attack reports, %d \"RADAR:UnitUnderAttack\" lines\n", reports.size(), unitLines);
    EXPECT_LE(unitLines, static_cast<int32_t>(reports.size()));

    // Two empty blocks would compare equal, so the equality below means something only once a
    // block was really saved.
    ASSERT_FALSE(savedRadar.empty());
    std::printf("radar: block of %zu bytes saved mid-game, loaded and saved again: %s\n", savedRadar.size(),
                reloadedRadar == savedRadar ? "equal" : "different");
    EXPECT_EQ(reloadedRadar, savedRadar);
}
