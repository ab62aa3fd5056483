// The announcer over the logic test harness's players and frame: priorities, the pause after a
// message played, expiry, low power, silent messages, side voices and switching it off; and the
// reading of its definition blocks.
#include "GameEngine/GameClient/Eva.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/Radar.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/LogicTestHarness.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace Tests {

namespace {

// Voices handed over by name; the last one "plays" while `playing` is set.
class VoiceSink : public ClientSoundSink {
public:
    uint32_t play(const AudioEventRTS& event) override
    {
        played.push_back(event.getEventName().str());
        // Handles count up from 1 and isPlaying() accepts the newest alone, so an earlier voice
        // counts as finished even while `playing` is set.
        return ++handle;
    }
    bool isPlaying(uint32_t h) const override { return playing && h == handle; }
    std::vector<std::string> played;
    uint32_t handle = 0;
    bool playing = false;
};

// Definitions as text: "Priority" etc. in milliseconds (30 frames a second).
constexpr const char* Definitions =
    "EvaEvent LowPower\n  Priority = 2\n  TimeBetweenChecksMS = 1000\n"
    "  ExpirationTimeMS = 500\n"
    "  SideSounds\n    Side = Blue\n    Sounds = PowerLow\n  End\nEnd\n"
    "EvaEvent BuildingLost\n  Priority = 3\n  TimeBetweenChecksMS = 2000\n"
    "  ExpirationTimeMS = 1000\n"
    "  SideSounds\n    Side = Red\n    Sounds = RedLost\n  End\n"
    "  SideSounds\n    Side = BLUE\n    Sounds = BuildingLost\n  End\nEnd\n"
    "EvaEvent BaseUnderAttack\n  Priority = 5\n  TimeBetweenChecksMS = 2000\n"
    "  ExpirationTimeMS = 1000\n"
    "  SideSounds\n    Side = Blue\n    Sounds = Attack1, Attack2 = Attack3\n  End\nEnd\n"
    "EvaEvent UnitLost\n  Priority = 0\nEnd\n"
    "EvaEvent SuperweaponLaunched_Nuke\n  Priority = 7\nEnd\n";

class EvaTest : public ::testing::Test {
protected:
    EvaTest()
    {
        eva.setSoundSink(&voices);
        EXPECT_EQ(read(Definitions), ErrorCode{});
        // The definition blocks spell this side `Blue` and `BLUE`, so its voices are found only if
        // sides compare without regard to case.
        h.players.player(1).side = "blue";
        h.logic.setFrame(10);
    }
    // The error code of reading the text (0: read).
    ErrorCode read(const std::string& text)
    {
        std::string message;
        const ErrorCode code = loadDefinitionText(definitionBlockTable(), text, &message, INI_LOAD_NORMAL, "Eva.ini");
        return code;
    }
    // Frames on, an update each.
    void run(uint32_t frames)
    {
        for (uint32_t i = 0; i < frames; ++i) {
            // The frame moves before the update, so a message raised at frame F is first looked at
            // in F + 1.
            h.logic.setFrame(h.logic.getFrame() + 1);
            eva.update();
        }
    }

    LogicTestHarness h;
    VoiceSink voices;
    // Declared last, so it is destroyed before the sink whose address it was given in the
    // constructor.
    Eva eva;
};

TEST_F(EvaTest, TheHigherPriorityPlaysFirstAndTheLowerAfterTheVoiceUnlessExpired)
{
    for (const bool outlived : {false, true}) {
        // The second pass starts 29 frames after the first attack voice, inside that message's
        // 60-frame pause; reset() has to end the pause or the pass would hear nothing.
        eva.reset();
        voices.played.clear();
        eva.setShouldPlay(EVA_BUILDING_LOST);     // priority 3, waits 30 frames at most
        eva.setShouldPlay(EVA_BASE_UNDER_ATTACK); // priority 5
        run(1);
        ASSERT_EQ(voices.played.size(), 1u);
        EXPECT_EQ(voices.played[0].substr(0, 6), "Attack");
        voices.playing = true;
        // With both raised at frame F, the attack voice starts at F + 1. After 28 more frames the
        // next update is at F + 30, the last at which the building message may play; after 29 it
        // is at F + 31 and the message has expired.
        run(outlived ? 29 : 28); // the voice plays on
        voices.playing = false;
        run(1);
        EXPECT_EQ(voices.played.size(), outlived ? 1u : 2u) << (outlived ? "expired" : "in time");
        if (!outlived) {
            EXPECT_EQ(voices.played[1], "BuildingLost") << "the side matches in any case";
        }
    }
}

TEST_F(EvaTest, AMessageRaisedInItsPauseDoesNotPlayAndLowPowerPlaysOncePerPause)
{
    eva.setShouldPlay(EVA_BUILDING_LOST);
    run(1);
    // The message played at frame 11; these raises fall in frames 11 to 69 and their updates in 12
    // to 70. A raise in the pause is dropped, not kept: one still waiting would speak in the run
    // below.
    for (int i = 0; i < 59; ++i) { // 2000 ms: 60 frames of pause
        eva.setShouldPlay(EVA_BUILDING_LOST);
        run(1);
    }
    EXPECT_EQ(voices.played, std::vector<std::string>{"BuildingLost"});

    voices.played.clear();
    h.players.player(1).sufficientPower = false;
    // Nothing is raised here: update() reads the player's power itself. Voices at frames 71, 101,
    // 131 and 161 make four within the 95 frames.
    run(95); // 1000 ms pause: 30 frames
    EXPECT_EQ(voices.played.size(), 4u);
    EXPECT_EQ(voices.played[0], "PowerLow");
}

TEST_F(EvaTest, SilentMessagesDisablingAndBadNumbersPlayNothing)
{
    eva.setShouldPlay(EVA_UNIT_LOST); // priority 0
    eva.setShouldPlay(-1);
    eva.setShouldPlay(53);
    run(5);
    EXPECT_TRUE(voices.played.empty());

    eva.setShouldPlay(EVA_BUILDING_LOST);
    eva.setEnabled(false);
    eva.setEnabled(true);
    // Five frames are far fewer than the 30 this message may wait, so the silence comes from the
    // switch-off and not from expiry.
    run(5);
    EXPECT_TRUE(voices.played.empty()) << "disabling drops what was raised";

    eva.setShouldPlay(EVA_BUILDING_LOST);
    eva.setEnabled(false);
    run(5);
    EXPECT_TRUE(voices.played.empty());
}

TEST_F(EvaTest, NothingHappensBeforeLogicFrameTwo)
{
    h.logic.setFrame(1);
    eva.setShouldPlay(EVA_BUILDING_LOST);
    // Called directly, since run() would first move the frame on to 2.
    eva.update();
    EXPECT_TRUE(voices.played.empty());
    EXPECT_TRUE(eva.pending().empty());
}

TEST_F(EvaTest, ThreeSideVoicesComeInRandomOrderOverRepeats)
{
    seedRandom(1234);
    std::vector<std::string> heard;
    for (int i = 0; i < 12; ++i) {
        // Clears the message's 60-frame pause; otherwise the raises after the first, a frame
        // apart, would play nothing.
        eva.reset();
        voices.played.clear();
        eva.setShouldPlay(EVA_BASE_UNDER_ATTACK);
        run(1);
        ASSERT_EQ(voices.played.size(), 1u);
        heard.push_back(voices.played[0]);
    }
    // The definition writes `Attack1, Attack2 = Attack3`, so hearing all three shows that the
    // comma and the equals sign both separate names.
    EXPECT_EQ(std::set<std::string>(heard.begin(), heard.end()),
              (std::set<std::string>{"Attack1", "Attack2", "Attack3"}));
}

TEST_F(EvaTest, OlderLaunchNamesDefineAllThreeAndASecondBlockIsRejected)
{
    // The single block `SuperweaponLaunched_Nuke` has to fill the own, ally and enemy messages
    // alike.
    for (const char* name :
         {"SUPERWEAPONLAUNCHED_OWN_NUKE", "SUPERWEAPONLAUNCHED_ALLY_NUKE", "SUPERWEAPONLAUNCHED_ENEMY_NUKE"}) {
        const EvaCheckInfo* info = eva.definitionFor(evaMessageFromName(name), false);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_EQ(info->priority, 7u) << name;
        EXPECT_EQ(info->framesBetweenChecks, 900u) << name << ": the default";
    }
    EXPECT_EQ(eva.definitionFor(EVA_LOW_POWER, false)->framesToExpire, 15u);
    // Names match in any case, so `lowpower` is a second block for a message already defined: the
    // read fails and priority 2 stays.
    EXPECT_EQ(read("EvaEvent lowpower\n  Priority = 9\nEnd\n"), ERROR_BAD_INI);
    EXPECT_EQ(eva.definitionFor(EVA_LOW_POWER, false)->priority, 2u);
    EXPECT_EQ(evaMessageFromName("beaconDetected"), 32);
    EXPECT_EQ(evaMessageFromName("EVA_INVALID"), -1);
}

} // namespace
} // namespace Tests
