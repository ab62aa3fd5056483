/*
 * Checks how lockstep reports turn into screen rows, chat lines, sounds and messages. Two free
 * functions, one for the row on the disconnect screen and one for the display of a chat line, are
 * tested directly with values. The other tests drive a GameLockstepEvents over a fake host, which
 * appends each effect as text to its call list. Comparing that whole list at the end checks the
 * order of effects as well as the absence of extra ones, so a report that should do nothing is
 * tested by leaving no entry.
 */
#include "GameEngine/Network/LockstepEvents.h"

#include "Tests/Support/FakeLockstepHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Slots below the local one keep their number and slots above it move up one row to close the gap.
// With local slot 2, slot 3 gets row 2; with local slot 0, slot 7 gets row 6, the last one. The
// local slot and numbers outside 0 to 7 give -1.
TEST(LockstepEventsTest, DisconnectScreenRowsLeaveOutTheLocalSlot)
{
    EXPECT_EQ(disconnectScreenRow(0, 2), 0);
    EXPECT_EQ(disconnectScreenRow(3, 2), 2);
    EXPECT_EQ(disconnectScreenRow(2, 2), -1);
    EXPECT_EQ(disconnectScreenRow(7, 0), 6);
    EXPECT_EQ(disconnectScreenRow(8, 0), -1);
    EXPECT_EQ(disconnectScreenRow(-1, 0), -1);
}

TEST(LockstepEventsTest, ChatVisibilityFollowsAddressAndWhoIsInPlay)
{
    const LockstepPlayer inPlay{true, 0};
    const LockstepPlayer out{false, 0};
    const struct {
        const char* what;
        std::optional<LockstepPlayer> sender;
        // Bit n addresses slot n. The calls below use local slot 2, so 0x04 addresses it and 0xFB
        // addresses all the others.
        uint8_t mask;
        bool localInPlay, senderMuted;
        ChatLineDisplay shown;
    } cases[] = {
        {"no sender player, not addressed", std::nullopt, 0x00, true, false, ChatLineDisplay::Plain},
        {"no sender player, muted", std::nullopt, 0x00, true, true, ChatLineDisplay::Plain},
        {"addressed, both in play", inPlay, 0x04, true, false, ChatLineDisplay::Colored},
        {"not addressed to the local slot", inPlay, 0xFB, true, false, ChatLineDisplay::Hidden},
        {"observer sees a defeated sender", out, 0x04, false, false, ChatLineDisplay::Colored},
        {"observer sees a muted sender", inPlay, 0x04, false, true, ChatLineDisplay::Colored},
        {"observer, not addressed", out, 0x01, false, false, ChatLineDisplay::Hidden},
        {"player in play, sender out of play", out, 0x04, true, false, ChatLineDisplay::Hidden},
        {"player in play, sender muted", inPlay, 0x04, true, true, ChatLineDisplay::Hidden},
    };
    // The table fixes which check wins: a missing sender player gives a plain line whatever the
    // mask or mute says, then the mask can hide the line, and sender state or muting hides it only
    // from a local player still in play.
    for (const auto& c : cases)
        EXPECT_EQ(chatLineDisplay(c.sender, c.mask, 2, c.localInPlay, c.senderMuted), c.shown) << c.what;
}

TEST(LockstepEventsTest, ChatLinesTakeThePlayerColourAndSound)
{
    Tests::FakeLockstepHost host;
    // The colour is 0xRRGGBB and is passed on as fractions of 255: 0xFF is 1.0000, 0x80 is 128 /
    // 255 = 0.5020 and 0x33 is 51 / 255 = 0.2000.
    host.players[5] = LockstepPlayer{true, 0x00FF8033};
    GameLockstepEvents events(&host);
    events.chatReceived(5, 0x02, 1, u"hi");
    // Slot 6 has no player entry, so its line comes out plain, without a sound, although the mask
    // addresses nobody.
    events.chatReceived(6, 0x00, 1, u"plain");
    EXPECT_EQ(host.calls, (Calls{"color hi 1.0000 0.5020 0.2000", "sound GUICommunicatorIncoming", "plain plain"}));
}

TEST(LockstepEventsTest, SetupSlotsMuteChatAndNameClosedReturns)
{
    Tests::FakeLockstepHost host;
    host.slots = {{4, {true, false, u"Dee"}}, {5, {true, true, u"Eve"}}, {6, {false, false, u"Computer"}}};
    host.players[4] = LockstepPlayer{true, 0};
    host.players[5] = LockstepPlayer{true, 0};
    host.formats["ORV:ReturnClosed"] = " %ls";
    GameLockstepEvents events(&host);
    // The mute flag here comes from the setup slot. The sender is in play and the mask names all
    // slots, so only that flag can keep the line out of the list.
    events.chatReceived(5, 0xFF, 0, u"from a muted slot");
    events.returnClosed(4);
    // A slot whose first flag is false and a slot with no entry both stay silent, which leaves the
    // single message for slot 4.
    events.returnClosed(6);
    events.returnClosed(7);
    EXPECT_EQ(host.calls, (Calls{"message <ORV:ReturnClosed> Dee"}));
}

TEST(LockstepEventsTest, ReportsReachTheirTargets)
{
    Tests::FakeLockstepHost host;
    host.local = 2;
    host.formats["Network:PlayerLeftGame"] = " %ls";
    host.formats["ORV:RemoveVote"] = " %ls %ls %d/%d";
    GameLockstepEvents events(&host);

    events.showDisconnectScreen(true);
    events.setPlayerNameAndVotes(3, u"Cy", 1);
    events.setPlayerTimeout(2, 500); // the local slot has no row
    events.playerLeft(3, u"Cy");
    events.removeVoteCast(0, 3, 2, 4);
    // The removed slot is the local one, so the message is about the local player and names
    // nobody.
    events.removedByVote(2, u"Me");
    events.fileTransferNotice(AsciiString("maps/a.map"));
    events.showDisconnectScreen(false);
    events.shutdown();
    // After shutdown no menu is left to hide, so this call must not add a second "menu hide".
    events.showDisconnectScreen(false);
    EXPECT_EQ(host.calls, (Calls{
                              "menu hide",
                              "menu show",
                              "menu hide router timeout",
                              "menu name 2 Cy",
                              "menu votes 2 1",
                              "menu left 2 Cy",
                              "message <Network:PlayerLeftGame> Cy",
                              "sound GUIMessageReceived",
                              "message <ORV:RemoveVote> P0 P3 2/4",
                              "sound GUIMessageReceived",
                              "message <ORV:YouWereRemoved>",
                              "lobby sendFile 0 maps/a.map 2",
                              "menu hide",
                          }));
}

TEST(LockstepEventsTest, EveryReportIsSafeWithNoTargetBehindTheHost)
{
    Tests::FakeLockstepHost host;
    host.withInterface = false;
    host.withLobby = false;
    host.canMakeMenu = false;
    host.players[1] = LockstepPlayer{true, 0xFFFFFF};
    GameLockstepEvents events(&host);
    // Built without a host, so nothing it does can show up in the call list; for this target the
    // test is that each call returns.
    GameLockstepEvents unbound;
    for (LockstepEvents* target : {static_cast<LockstepEvents*>(&events), static_cast<LockstepEvents*>(&unbound)}) {
        target->playerLeft(1, u"A");
        target->refreshPlayerList();
        target->chatReceived(1, 0xFF, 0, u"x");
        target->chatReceived(4, 0xFF, 0, u"x");
        target->disconnectChatReceived(u"x");
        target->fileTransferNotice(AsciiString("f"));
        target->showDisconnectScreen(true);
        target->setPlayerNameAndVotes(1, u"A", 1);
        target->setPlayerTimeout(1, 1);
        target->removeVoteCast(0, 1, 1, 1);
        target->removedByVote(1, u"A");
        target->playerReturned(1, u"A");
        target->returnClosed(1);
        target->showDisconnectScreen(false);
        target->shutdown();
    }
    // Sounds go straight to the host and so remain when the interface, lobby and menu are gone.
    // The chat from slot 4 adds none because that slot has no player.
    EXPECT_EQ(host.calls, (Calls{"sound GUIMessageReceived", "sound GUICommunicatorIncoming",
                                 "sound GUIMessageReceived", "sound GUIMessageReceived"}));
}

} // namespace
