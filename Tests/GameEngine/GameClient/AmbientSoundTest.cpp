// A drawable's ambient sound: the event chosen by damage state and custom description, the two
// switches, the listener's range and the keep-alive, and the custom description's name.
#include "GameEngine/Common/Audio/DynamicAudioEventRTS.h"
#include "Tests/Support/AmbientAudio.h"
#include "Tests/Support/DrawableFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tests;

namespace {

// Each type lacks different sounds, so a case can tell a fallback from a direct choice: Generator
// has pristine and rubble, Shed only pristine, Hollow only damaged, and Beacon the event used for
// the range case.
const char* const SoundTypes = "Object Generator\n"
                               "  SoundAmbient = Hum\n  SoundAmbientRubble = Crackle\n"
                               "  Draw = RecordingDraw ModuleTag_Draw1\n    Label = 1\n  End\n"
                               "End\n"
                               "Object Shed\n"
                               "  SoundAmbient = Hum\n"
                               "  Draw = RecordingDraw ModuleTag_Draw1\n    Label = 1\n  End\n"
                               "End\n"
                               "Object Hollow\n"
                               "  SoundAmbientDamaged = Buzz\n"
                               "  Draw = RecordingDraw ModuleTag_Draw1\n    Label = 1\n  End\n"
                               "End\n"
                               "Object Beacon\n"
                               "  SoundAmbient = FarLoop\n"
                               "  Draw = RecordingDraw ModuleTag_Draw1\n    Label = 1\n  End\n"
                               "End\n";

// Loads the object types and describes the events before a test makes its first drawable, because
// a new drawable already starts its sound.
class AmbientSoundTest : public ::testing::Test {
protected:
    AmbientSoundTest()
    {
        c.h.load(SoundTypes);
        audio.describe("Hum", true, true);
        audio.describe("Crackle", true, true);
        audio.describe("Buzz", true, true);
        audio.describe("Song", true, true);
        audio.describe("FarLoop", true, false, 10.0f);
    }
    // Declared before the audio, so it is built first and destroyed last.
    ClientHarness c;
    InstalledAmbientAudio audio;
};

// One scenario: the object type to create, the calls to make on it, and the exact list of starts
// expected from those calls.
struct SoundCase {
    const char* name;
    const char* type;
    std::function<void(Drawable&, AmbientAudio&)> act;
    std::vector<std::string> plays; // what the act starts, in order
};

TEST_F(AmbientSoundTest, TheEventStartedFollowsStateCustomSoundSwitchesAndRange)
{
    // Lives outside the table because the first case captures it by reference and hands its
    // address to the drawable.
    DynamicAudioEventInfo song(*audio.findEventInfo(AsciiString("Song")));
    const SoundCase cases[] = {
        {"rubble plays the rubble sound over a custom one",
         "Generator",
         [&](Drawable& d, AmbientAudio&) {
             // Setting the custom sound starts "Song" at once; the rubble state then picks
             // "Crackle" over it.
             d.setCustomAmbientSound(&song);
             d.startAmbientSoundForState(3, 2);
         },
         {"Song", "Crackle"}},
        {"damaged without a damaged sound plays the pristine one",
         "Shed",
         [](Drawable& d, AmbientAudio&) { d.startAmbientSoundForState(1, 2); },
         {"Hum"}},
        {"pristine without a pristine sound plays nothing",
         "Hollow",
         [](Drawable& d, AmbientAudio&) { d.startAmbientSoundForState(0, 2); },
         {}},
        {"the switch off starts nothing",
         "Shed",
         [](Drawable& d, AmbientAudio&) {
             d.enableAmbientSound(false);
             d.startAmbientSound();
             // Both switches must be on, so turning this one on does not start a sound while the
             // other is off.
             d.enableAmbientSoundFromScript(true); // the other switch is still off
         },
         {}},
        {"the script's switch off starts nothing",
         "Shed",
         [](Drawable& d, AmbientAudio&) {
             d.enableAmbientSoundFromScript(false);
             d.startAmbientSound();
             // Resuming is held back by the script's switch just as starting is.
             d.resumeAmbientSound();
         },
         {}},
        {"a loop out of range waits; the keep-alive starts it once the listener comes near",
         "Beacon",
         [](Drawable& d, AmbientAudio& a) {
             // Far outside the range, so neither the start nor the two updates may play anything.
             a.setListenerPosition({500.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
             d.startAmbientSound();
             d.clientUpdate();
             d.clientUpdate();
             // A marker in the recorder's own list. "FarLoop" has to come after it, which proves
             // that the loop did not start while the listener was far away.
             a.plays.push_back("listener near");
             a.setListenerPosition({5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
             d.clientUpdate();
         },
         {"listener near", "FarLoop"}},
        {"no sound until the custom sound is cleared with a restart",
         "Shed",
         [](Drawable& d, AmbientAudio&) {
             // Silences the type's own "Hum" as well, through both a start and an update. Clearing
             // with true brings it back and starts it, so "Hum" appears exactly once.
             d.setCustomAmbientSoundNone();
             d.startAmbientSound();
             d.clientUpdate();
             d.clearCustomAmbientSound(true);
         },
         {"Hum"}},
    };
    for (const SoundCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The range case moves the listener, so each case begins from the same place.
        audio.setListenerPosition({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        Drawable* drawable = c.make(test.type);
        // Creating the drawable may already have started a sound; clearing here leaves only what
        // the act itself causes.
        audio.plays.clear();
        test.act(*drawable, audio);
        EXPECT_EQ(audio.plays, test.plays);
        c.client.discardDrawable(drawable);
    }
}

TEST_F(AmbientSoundTest, SilencingStopsThePlayingHandleAndACustomDescriptionIsNamedByTheDrawable)
{
    Drawable* shed = c.make("Shed");
    ASSERT_NE(shed->ambientSound(), nullptr) << "a new drawable starts its sound";
    // Read while the sound still plays, to compare with the stop recorded after silencing.
    const AudioHandle playing = shed->ambientSound()->getPlayingHandle();
    shed->setCustomAmbientSoundNone();
    EXPECT_EQ(audio.stops, std::vector<AudioHandle>{playing});

    // A fixed id makes the generated name predictable.
    c.client.claimDrawableId(shed, static_cast<DrawableID>(42));
    // A separate object, so the renaming does not touch the description held by the audio fake.
    DynamicAudioEventInfo hum(*audio.findEventInfo(AsciiString("Hum")));
    shed->nameCustomAmbientInfo(hum);
    // The name is built from a leading space, CUSTOM, the drawable's id and the event name;
    // baseEventName still gives the plain "Hum".
    EXPECT_STREQ(hum.m_audioName.str(), " CUSTOM 42 Hum");
    EXPECT_STREQ(hum.baseEventName().str(), "Hum");
}

} // namespace
