// The lobby game record: peer keys and pair keys, key wiping, the host's setup text keeping login and
// computer names by player name, and acceptance reset.

#include "GameEngine/Network/Lobby/LANGameInfo.h"
#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Network/Lobby/LobbyScreens.h"
#include "Tests/GameEngine/Common/GameSetup/SetupTestSupport.h"
#include "Tests/Support/FakeGameLobby.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class LANGameInfoTest : public Tests::SetupWorld {
protected:
    // A record in setup with humans in `humans` (address 0x100 + slot) seen from the machine in
    // `localSlot`.
    static void seat(LANGameInfo& game, std::initializer_list<int> humans, int localSlot)
    {
        game.enterSetup();
        game.setSeed(0x01020304);
        for (int slot : humans) {
            const std::u16string name = std::u16string(u"P") + char16_t(u'0' + slot);
            game.getLANSlot(slot)->setState(SLOT_PLAYER, UnicodeString(name.c_str()), 0x100 + slot);
        }
        // 0x999 matches no seat (those are 0x100 to 0x107), so a negative localSlot gives a record
        // without a local player.
        game.setLocalAddress(localSlot >= 0 ? 0x100 + localSlot : 0x999);
    }

    static KeyPair newKeys()
    {
        KeyPair keys;
        EXPECT_TRUE(generateKeyPair(&keys));
        return keys;
    }

    static std::vector<uint8_t> bytesOf(const KeyPair& keys)
    {
        // setLocalKeyPair reads one block, secret key first and public key after it. The callers'
        // temporary vector lives only until the end of the call, so the record has to copy the
        // bytes.
        std::vector<uint8_t> bytes(keys.secretKey, keys.secretKey + KeyBytes);
        bytes.insert(bytes.end(), keys.publicKey, keys.publicKey + KeyBytes);
        return bytes;
    }
};

TEST_F(LANGameInfoTest, AZeroPeerKeyReadsBackNullAndDerivesNothing)
{
    LANGameInfo game;
    seat(game, {0, 1}, 0);
    const KeyPair local = newKeys();
    game.setLocalKeyPair(bytesOf(local).data());
    const uint8_t zero[KeyBytes] = {};
    game.storePeerPublicKey(1, zero);
    EXPECT_EQ(game.peerPublicKey(1), nullptr);
    EXPECT_FALSE(game.derivePairKey(1));
    EXPECT_EQ(game.pairKey(1), nullptr);
    EXPECT_EQ(game.setPeerPublicKey(1, zero), nullptr);

    // Out of range: null, false, nothing changed.
    EXPECT_EQ(game.getLANSlot(8), nullptr);
    EXPECT_EQ(game.getLANSlot(-1), nullptr);
    EXPECT_EQ(game.peerPublicKey(8), nullptr);
    EXPECT_EQ(game.setPeerPublicKey(-1, local.publicKey), nullptr);
    EXPECT_FALSE(game.touchSlot(9, 5));
}

TEST_F(LANGameInfoTest, TheLocalSlotStoresItsKeyButHasNoPairKey)
{
    LANGameInfo game;
    seat(game, {0, 1}, 1);
    const KeyPair local = newKeys();
    game.setLocalKeyPair(bytesOf(local).data());
    // Null here means only that no pair key was made; the key itself is stored, as the next checks
    // show. A player needs no pair key with himself.
    EXPECT_EQ(game.setPeerPublicKey(1, local.publicKey), nullptr);
    ASSERT_NE(game.peerPublicKey(1), nullptr);
    EXPECT_EQ(std::memcmp(game.peerPublicKey(1), local.publicKey, KeyBytes), 0);
}

TEST_F(LANGameInfoTest, WithoutALocalSlotKeyPairsFailOnlyWhenHumansAreSeated)
{
    const KeyPair local = newKeys();
    LANGameInfo empty;
    seat(empty, {}, -1);
    // With no humans seated there is nothing to derive, so the missing local slot does no harm; a
    // human in slot 3 turns the same call into a failure.
    EXPECT_TRUE(empty.setLocalKeyPair(bytesOf(local).data()));

    LANGameInfo withHuman;
    seat(withHuman, {3}, -1);
    EXPECT_FALSE(withHuman.setLocalKeyPair(bytesOf(local).data()));
}

TEST_F(LANGameInfoTest, TwoMachinesDeriveTheSamePairKeyWithHalvesSwapped)
{
    const KeyPair two = newKeys();
    const KeyPair five = newKeys();
    LANGameInfo atTwo;
    LANGameInfo atFive;
    seat(atTwo, {0, 2, 5}, 2);
    seat(atFive, {0, 2, 5}, 5);
    // Neither call can succeed at this point, as no other player has a key yet, but the local keys
    // are stored all the same and serve the derivations below.
    atTwo.setLocalKeyPair(bytesOf(two).data());
    atFive.setLocalKeyPair(bytesOf(five).data());

    // Storing the peer's key also derives the pair key and returns it, so the order is own keys
    // first, then the peer's.
    const uint8_t* keyAtTwo = atTwo.setPeerPublicKey(5, five.publicKey);
    const uint8_t* keyAtFive = atFive.setPeerPublicKey(2, two.publicKey);
    ASSERT_NE(keyAtTwo, nullptr);
    ASSERT_NE(keyAtFive, nullptr);
    // The first half at one machine is the second half at the other, so the two can use a separate
    // key for each direction.
    EXPECT_EQ(std::memcmp(keyAtTwo, keyAtFive + KeyBytes, KeyBytes), 0);
    EXPECT_EQ(std::memcmp(keyAtTwo + KeyBytes, keyAtFive, KeyBytes), 0);

    // The context is the game's seed and the two slots, lower first, on both machines.
    uint8_t context[PairKeyContextBytes];
    // The slots go in as 5, 2 and the result still has to match what the record derived, so the
    // order of the arguments must not matter.
    pairKeyContext(0x01020304, 5, 2, context);
    uint8_t expected[PacketKeyPairBytes];
    ASSERT_TRUE(deriveSessionKeys(two, five.publicKey, context, sizeof context, expected));
    EXPECT_EQ(std::memcmp(keyAtTwo, expected, PacketKeyPairBytes), 0);

    // Every human but the local one keyed: true; a seated human without a key: false.
    EXPECT_FALSE(atTwo.setLocalKeyPair(bytesOf(two).data())); // slot 0 has no key yet
}

TEST_F(LANGameInfoTest, RecomputingWipesTheOldPairKey)
{
    const KeyPair local = newKeys();
    const KeyPair peer = newKeys();
    LANGameInfo game;
    seat(game, {0, 1}, 0);
    game.setLocalKeyPair(bytesOf(local).data());
    // The pointer leads into the record's own storage, which is why it can show below whether the
    // old bytes were wiped.
    const uint8_t* key = game.setPeerPublicKey(1, peer.publicKey);
    ASSERT_NE(key, nullptr);
    game.getLANSlot(0)->setState(SLOT_OPEN); // no local slot any more: no pair key can be made
    EXPECT_FALSE(game.derivePairKey(1));
    EXPECT_EQ(game.pairKey(1), nullptr);
    const uint8_t zeros[PacketKeyPairBytes] = {};
    EXPECT_EQ(std::memcmp(key, zeros, PacketKeyPairBytes), 0); // the same storage, now wiped
}

TEST_F(LANGameInfoTest, HostSetupTextKeepsNamesByPlayerName)
{
    Tests::FakeGameLobby lobby;
    lobby.localPeerId = 0x102;
    LANGameInfo host;
    seat(host, {0, 1, 2}, 0);
    host.setMap(FOO_MAP);
    host.getLANSlot(1)->setName(u"Kept");
    // The member knows slot 2 under another name, so the host's text replaces that player and his
    // login and computer names no longer apply; slot 1 is called the same on both sides and keeps
    // them.
    host.getLANSlot(2)->setName(u"Renamed");

    LANGameInfo member;
    seat(member, {0, 1, 2}, 2);
    member.setMap(FOO_MAP);
    member.getLANSlot(1)->setName(u"Kept");
    member.getLANSlot(2)->setName(u"Old");
    for (int slot : {1, 2}) {
        member.getLANSlot(slot)->player.loginName = u"login";
        member.getLANSlot(slot)->player.computerName = u"box";
    }

    ASSERT_TRUE(member.applyHostSetupText(formatGameInfoText(&host).str(), 777));
    EXPECT_EQ(member.getLANSlot(1)->player.loginName, UnicodeString(u"login"));
    EXPECT_EQ(member.getLANSlot(1)->player.computerName, UnicodeString(u"box"));
    EXPECT_TRUE(member.getLANSlot(2)->player.loginName.isEmpty());
    EXPECT_TRUE(member.getLANSlot(2)->player.computerName.isEmpty());
    // The time given is stamped on the seated host, while slot 3 has no player and stays at 0.
    EXPECT_EQ(member.getLANSlot(0)->lastHeard, 777u);
    EXPECT_EQ(member.getLANSlot(3)->lastHeard, 0u);

    EXPECT_FALSE(member.applyHostSetupText("not a setup", 778));
    EXPECT_EQ(member.getLANSlot(0)->lastHeard, 777u);
}

TEST_F(LANGameInfoTest, WithoutALobbyTheHostTextIsRefusedAndNothingIsLocal)
{
    LANGameInfo game;
    seat(game, {0}, 0);
    // The text is the record's own valid setup, so it is the absence of a lobby that makes the
    // call fail.
    EXPECT_FALSE(game.applyHostSetupText(formatGameInfoText(&game).str(), 1));
    EXPECT_FALSE(isLocalHostGame(&game));
    EXPECT_EQ(hostSetupText(), "");
    EXPECT_FALSE(game.getLANSlot(0)->isLocalPlayer());
}

TEST_F(LANGameInfoTest, HostSetupTextOnlyForTheGameTheLocalPlayerHosts)
{
    Tests::FakeGameLobby lobby;
    lobby.localPeerId = 0x100;
    LANGameInfo game;
    seat(game, {0, 1}, 0);
    lobby.current = &game;
    EXPECT_TRUE(isLocalHostGame(&game));
    EXPECT_EQ(hostSetupText(), formatGameInfoText(&game));
    // The local player is now the one in slot 1. The game is still current, but he is not its
    // host, so no text is given out.
    lobby.localPeerId = 0x101;
    EXPECT_FALSE(isLocalHostGame(&game));
    EXPECT_EQ(hostSetupText(), "");
}

TEST_F(LANGameInfoTest, ResetAcceptedClearsTheHostToo)
{
    Tests::FakeGameLobby lobby;
    LANGameInfo game;
    seat(game, {0, 1}, 0);
    game.getLANSlot(0)->setAccepted();
    game.getLANSlot(1)->setAccepted();
    game.resetAccepted();
    EXPECT_FALSE(game.getLANSlot(0)->isAccepted());
    EXPECT_FALSE(game.getLANSlot(1)->isAccepted());
    EXPECT_EQ(lobby.countdownCancels, 1);
}

TEST_F(LANGameInfoTest, SlotsAreAssignedTouchedAndFoundByName)
{
    LANGameInfo game;
    seat(game, {0}, 0);
    LANGameSlot joined;
    joined.setState(SLOT_PLAYER, u"Anna", 0x300);
    joined.player.loginName = u"anna";
    joined.extraText = "extra";
    joined.lastHeard = 40;
    game.assignLANSlot(3, joined);
    game.assignLANSlot(8, joined); // ignored
    EXPECT_EQ(game.getLANSlot(3)->player.loginName, UnicodeString(u"anna"));
    EXPECT_EQ(game.getLANSlot(3)->extraText, "extra");
    // Names are compared without regard to case, and -1 says that no human has the name.
    EXPECT_EQ(game.findHumanSlotByName(u"ANNA"), 3);
    EXPECT_EQ(game.findHumanSlotByName(u"Bert"), -1);
    EXPECT_TRUE(game.touchSlot(3, 90));
    EXPECT_FALSE(game.touchSlot(4, 90));
    // The slot's current address, name and time are gathered into the player record here, so
    // lastHeard is the 90 from touchSlot and not the 40 assigned.
    const LobbyPlayer* player = game.getLANSlot(3)->refreshPlayerInfo();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->lastHeard, 90u);
    EXPECT_EQ(player->address, 0x300u);
    EXPECT_EQ(player->name, UnicodeString(u"Anna"));
    EXPECT_EQ(game.getLANSlot(4)->refreshPlayerInfo(), nullptr);
}

} // namespace

namespace {

// The screens' side of the lobby's list boxes, recording the rows.
class RecordingScreens final : public NullLobbyScreens {
public:
    // The object registers itself as TheLobbyScreens and clears the pointer when it goes, so it
    // must live for as long as list boxes are filled and only one may exist at a time.
    RecordingScreens() { TheLobbyScreens = this; }
    ~RecordingScreens() override { TheLobbyScreens = nullptr; }

    struct Row {
        std::u16string text;
        uint32_t color;
        const void* item;
    };
    std::vector<Row> rows;
    int selectedRow = -1;
    bool informationHidden = false;

    // Clearing also forgets the selection, so code that wants to restore it has to ask for the
    // selected item first.
    void clearListBox(LobbyListBox*) override { rows.clear(), selectedRow = -1; }
    int addListBoxRow(LobbyListBox*, const UnicodeString& text, uint32_t color, const void* item) override
    {
        rows.push_back({text.str(), color, item});
        return static_cast<int>(rows.size()) - 1;
    }
    const void* selectedListBoxItem(const LobbyListBox*) const override
    {
        // The item is the game's address, not its row, and so still identifies the game after the
        // rows have moved.
        return selectedRow >= 0 ? rows[static_cast<std::size_t>(selectedRow)].item : nullptr;
    }
    void selectListBoxRow(LobbyListBox*, int row) override { selectedRow = row; }
    void hideGameInformation() override { informationHidden = true; }
};

TEST_F(LANGameInfoTest, GameListRowsShowStateAndCompatibility)
{
    Tests::FakeGameLobby lobby;
    RecordingScreens screens;
    LobbyListBox* const listBox = reinterpret_cast<LobbyListBox*>(&screens); // any non-null handle
    // Everything that is compared is set to the local values, so each game below is compatible
    // until one field is changed.
    const auto named = [&](LANGameInfo& game, const char16_t* name) {
        game.gameName = name;
        game.protocolVersion = LANGameInfo::PROTOCOL_VERSION;
        game.versionHash = foldStamp(global.getProgramCRC());
        game.dataHash = foldStamp(global.getGameDataCRC());
    };
    LANGameInfo open, running, otherVersion, otherData, otherMods;
    named(open, u"Open");
    named(running, u"Running");
    running.startGame(1);
    named(otherVersion, u"Old");
    otherVersion.protocolVersion = 7;
    named(otherData, u"Data");
    otherData.dataHash ^= 1;
    named(otherMods, u"Mods");
    otherMods.dataHash ^= 1;
    // The data hash differs exactly as in otherData; the mod list alone turns the note into
    // OtherMods.
    otherMods.setModList("Red Dawn");
    // nextGame chains the records, and the filler follows it from the game it is given, so
    // starting at `running` leaves out the first.
    open.nextGame = &running;
    running.nextGame = &otherVersion;
    otherVersion.nextGame = &otherData;
    otherData.nextGame = &otherMods;

    fillGameListBox(listBox, &open);
    ASSERT_EQ(screens.rows.size(), 5u);
    EXPECT_EQ(screens.rows[0].text, u"Open");
    EXPECT_EQ(screens.rows[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(screens.rows[1].text, u"[Running]");
    EXPECT_EQ(screens.rows[1].color, 0xFF808080u);
    EXPECT_EQ(screens.rows[2].text, u"Old ORV:LanGameOtherVersion");
    EXPECT_EQ(screens.rows[2].color, 0xFFC87878u);
    EXPECT_EQ(screens.rows[3].text, u"Data ORV:LanGameOtherData");
    EXPECT_EQ(screens.rows[4].text, u"Mods ORV:LanGameOtherMods");
    EXPECT_EQ(screens.rows[3].item, &otherData);
    EXPECT_TRUE(screens.informationHidden); // nothing was selected

    // The selected game stays selected where it now stands; once it is gone the window is hidden.
    screens.selectedRow = 3;
    screens.informationHidden = false;
    // Row 3 was otherData. From `running` the rows are running, otherVersion and otherData, which
    // puts it at row 2.
    fillGameListBox(listBox, &running);
    EXPECT_EQ(screens.rows.size(), 4u);
    EXPECT_EQ(screens.selectedRow, 2);
    EXPECT_FALSE(screens.informationHidden);
    fillGameListBox(listBox, &otherMods);
    EXPECT_TRUE(screens.informationHidden);

    fillGameListBox(nullptr, &open); // no list box: nothing happens
    EXPECT_EQ(screens.rows.size(), 1u);
}

TEST_F(LANGameInfoTest, AGameInProgressThatIsIncompatibleIsLightRedInBrackets)
{
    RecordingScreens screens;
    LANGameInfo game;
    game.gameName = u"G";
    // Neither protocol version nor hashes are set to the local ones, so a lobby finds the game
    // incompatible.
    game.startGame(1);
    {
        // The inner block ends the fake lobby's life, so the second filling runs without one.
        Tests::FakeGameLobby lobby;
        fillGameListBox(reinterpret_cast<LobbyListBox*>(&screens), &game);
        ASSERT_EQ(screens.rows.size(), 1u);
        EXPECT_EQ(screens.rows[0].text, u"[G] ORV:LanGameOtherVersion");
        // Incompatible wins over running for the colour; the brackets still show that the game has
        // begun.
        EXPECT_EQ(screens.rows[0].color, 0xFFC87878u);
    }
    // Without a lobby no compatibility is asked.
    fillGameListBox(reinterpret_cast<LobbyListBox*>(&screens), &game);
    EXPECT_EQ(screens.rows[0].text, u"[G]");
    EXPECT_EQ(screens.rows[0].color, 0xFF808080u);
}

} // namespace
