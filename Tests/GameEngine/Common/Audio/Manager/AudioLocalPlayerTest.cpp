/*
 * Checks whether a sound is heard by the local player, given its type bits, the player it belongs
 * to and the relations between players. The fixture describes the players in the fake world, and
 * forLocal defines a sound, loads it into an event and asks the manager. The later tests change
 * the world between questions, so the answers must follow its current state.
 */
#include "Tests/GameEngine/Common/Audio/Manager/AudioManagerFixture.h"

namespace Tests {
namespace {

// Local player 0 (in play, with a team); player 1 is its ally, player 2 its enemy.
class AudioLocalPlayerTest : public AudioManagerFixture {
protected:
    AudioLocalPlayerTest()
    {
        world.localPlayer = 0;
        world.inPlay = {0, 1, 2};
        world.withTeam = {0, 1, 2};
        // The key is the asking player first, then the one whose team is judged. Pairs not listed,
        // such as {0, 0}, answer Neutral.
        world.relationships[{1, 0}] = AudioRelationship::Allies;
        world.relationships[{2, 0}] = AudioRelationship::Enemies;
    }

    bool forLocal(uint32_t type, int32_t playerIndex, int32_t soundType = AT_SoundEffect)
    {
        // A fresh name for each call, since a repeated name would return the earlier description
        // and change its type.
        const std::string name = "Event" + std::to_string(counter++);
        AudioEventInfo& info = describe(name.c_str(), soundType);
        info.m_type = type;
        AudioEventRTS event{AsciiString(name.c_str())};
        event.setPlayerIndex(playerIndex);
        // Attaches the description to the event; the type bits are set on the description, not on
        // the event.
        audio.loadEventInfo(event);
        return audio.isForLocalPlayer(event);
    }

    int counter = 0;
};

TEST_F(AudioLocalPlayerTest, AnswersByTypeAndRelationship)
{
    struct Row {
        const char* what;
        uint32_t type;
        int32_t player;
        bool expected;
    };
    // Indexes -1 and 16 both mean no valid player: with the UI bit the sound is heard, and with
    // ST_PLAYER alone and index -1 it is not.
    const Row rows[] = {
        {"no player bits", ST_WORLD, 1, true},
        {"everyone", ST_EVERYONE | ST_PLAYER, 2, true},
        {"player and UI without a player", ST_PLAYER | ST_UI, -1, true},
        {"player alone without a player", ST_PLAYER, -1, false},
        {"player index out of range", ST_PLAYER | ST_UI, 16, true},
        {"player: the local player", ST_PLAYER, 0, true},
        {"player: another player", ST_PLAYER, 1, false},
        {"allies: an ally", ST_ALLIES, 1, true},
        {"allies: the local player", ST_ALLIES, 0, false},
        {"allies: an enemy", ST_ALLIES, 2, false},
        {"enemies: an enemy", ST_ENEMIES, 2, true},
        {"enemies: an ally", ST_ENEMIES, 1, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(forLocal(row.type, row.player), row.expected) << row.what;
    // Music is heard although player 1 is not the local player, where a sound effect with the same
    // bits is not.
    EXPECT_TRUE(forLocal(ST_PLAYER, 1, AT_Music)) << "music";
}

TEST_F(AudioLocalPlayerTest, AnObserverHearsTheObservedPlayer)
{
    // Once out of play, the local player hears the sounds of the observed player instead of its
    // own.
    world.inPlay.erase(0);
    world.observedPlayer = 2;
    EXPECT_TRUE(forLocal(ST_PLAYER, 2));
    EXPECT_FALSE(forLocal(ST_PLAYER, 0));
    world.observedPlayer = -1;
    EXPECT_FALSE(forLocal(ST_PLAYER, 2));
}

TEST_F(AudioLocalPlayerTest, NoDefaultTeamOrNoWorldHearsNoPlayerSound)
{
    world.withTeam.erase(0);
    EXPECT_FALSE(forLocal(ST_PLAYER, 0));
    // The world's destructor will remove it a second time, so removal has to accept a world that
    // is no longer installed.
    removeAudioWorldServices(&world);
    EXPECT_FALSE(forLocal(ST_PLAYER, 0));
    EXPECT_TRUE(forLocal(ST_WORLD, 0));
}

} // namespace
} // namespace Tests
