// The options screen over the project's layout: what Accept writes and applies (volumes, gamma, the
// display mode, the detail level, the restart question), what Back leaves, and the screen's fills
// (mode labels, the resolution fallback, the language filter, the retaliation box).

#include "GameEngine/GameClient/Menus/OptionsMenu.h"
#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Menus/OptionsPages.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Tests/GameEngine/GameClient/Menus/OptionsFixture.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/RecordingAudioDevice.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace Tests {
namespace {

// Neither fixture adds anything to OptionsFixture. The two names only split the tests into suites,
// so a filter such as OptionsAcceptTest.* runs the Accept cases alone.
class OptionsAcceptTest : public OptionsFixture {};
class OptionsScreenTest : public OptionsFixture {};

TEST_F(OptionsAcceptTest, AcceptWithoutChangesWritesTheShownValuesAndAsksForNoRestart)
{
    // ASSERT_TRUE leaves the test body on failure, so without the source folder the test stops
    // here and does not go on to windows that were never loaded.
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // The store has to be filled before open(), because the screen reads its sliders from it while
    // opening. Values are kept as text, so the slider's 70 is compared with "70" later.
    SettingsStore::instance().setValue("Audio.MusicVolume", "70");
    SettingsStore::instance().setValue("Display.Gamma", "30");
    globals.keyboardScrollSpeedFactor = 0.25f;
    open();
    EXPECT_EQ(sliderAt("SliderMusicVolume"), 70);
    press("ButtonAccept");
    EXPECT_EQ(shell.getOptionsLayout(false), nullptr) << "Accept closes the screen";
    EXPECT_EQ(stored("Audio.MusicVolume"), "70");
    EXPECT_EQ(stored("Display.Gamma"), "30");
    // The setting was never in the store: the screen takes the factor 0.25 from the globals, shows
    // it as a percentage and writes that back, 0.25 * 100 = 25.
    EXPECT_EQ(stored("Controls.ScrollFactor"), "25");
    EXPECT_EQ(stored("Controls.UseAlternateMouse"), "no");
    EXPECT_EQ(stored("Detail.StaticGameLOD"), "<none>") << "the level in force is not applied again";
    // This looks at the file's text and not at the store, so it also proves that Accept saved to
    // disk.
    EXPECT_NE(settingsFile().find("MusicVolume"), std::string::npos) << "saved";
    EXPECT_EQ(find("MessageBox.wnd:MessageBoxParent"), nullptr) << "no restart key changed";
    EXPECT_TRUE(pendingSettings().empty());

    // A key that takes effect at the next start asks for a restart in the shell.
    open();
    // The index of the entry is itself the stored value here: entry 2 is written as "2".
    choose("ComboBoxAntiAliasing", 2);
    press("ButtonAccept");
    EXPECT_EQ(stored("Display.AntiAliasing"), "2");
    EXPECT_EQ(boxText(), "ORV:OptionsRestart");
}

TEST_F(OptionsAcceptTest, DuringAGameDetailAndModeAreFixedAndARestartWaits)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // The game mode must be in place before open(), since the enabled state of the detail and
    // resolution boxes is already checked right after it.
    logic.setGameMode(GAME_SKIRMISH);
    open();
    EXPECT_FALSE(w("ComboBoxDetail")->isEnabledBit());
    EXPECT_FALSE(w("ComboBoxResolution")->isEnabledBit());
    choose("ComboBoxAntiAliasing", 1);
    press("ButtonAccept");
    EXPECT_EQ(stored("Display.AntiAliasing"), "1");
    EXPECT_EQ(boxText(), "ORV:OptionsRestartLater") << "an Ok box: the change waits for the next start";
    // The box still contains a Yes button. It is hidden, which is how an Ok box differs from the
    // restart question asked in the shell.
    EXPECT_EQ(find("MessageBox.wnd:ButtonYes")->isHidden(), true);
}

// One slider feeds two volumes. The sign of the relative volume picks which of them is lowered,
// its size says by how much, and the other keeps the slider's value.
TEST_F(OptionsAcceptTest, SoundSliderIsSplitByTheRelative2DVolume)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    struct Case {
        float relative;
        const char* sound2D;
        const char* sound3D;
        float volume2D, volume3D;
    };
    // With the slider at 80, a relative volume of 0.25 keeps 2D at 80 and lowers 3D to 80 * (1 -
    // 0.25) = 60. With -0.25 the two change places.
    for (const Case& c : {Case{0.25f, "80", "60", 0.8f, 0.6f}, Case{-0.25f, "60", "80", 0.6f, 0.8f}}) {
        SCOPED_TRACE(c.relative);
        audio.settings().relative2DVolume = c.relative;
        // Each pass opens the screen anew, after the relative volume was set. Accept closed it at
        // the end of the pass before.
        open();
        slide("SliderSFXVolume", 80);
        press("ButtonAccept");
        EXPECT_EQ(stored("Audio.SFXVolume"), c.sound2D);
        EXPECT_EQ(stored("Audio.SFX3DVolume"), c.sound3D);
        // The store holds percentages and the audio manager fractions, so "80" there is 0.8 here.
        // The tolerance absorbs float rounding.
        EXPECT_NEAR(audio.userVolume(AUDIO_CATEGORY_SOUND), c.volume2D, 1e-5);
        EXPECT_NEAR(audio.userVolume(AUDIO_CATEGORY_SOUND_3D), c.volume3D, 1e-5);
    }
}

// The slider's middle is the neutral factor 1.0, and each half has its own linear slope. The lower
// half runs from 0.6 to 1.0, the upper half from 1.0 to 2.0.
TEST_F(OptionsAcceptTest, GammaSliderGivesTheGammaFactor)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // Worked values: slider 25 gives 0.6 + 0.4 * 25 / 50 = 0.8, and slider 75 gives 1.0 + 25 / 50
    // = 1.5. The ends and the middle pin down where the two slopes meet.
    for (const auto& [slider, gamma] : {std::pair{0, 0.6f}, {25, 0.8f}, {50, 1.0f}, {75, 1.5f}, {100, 2.0f}}) {
        SCOPED_TRACE(slider);
        // None of the cases expects 1.25, so a pass cannot succeed on a factor that Accept left
        // alone or that an earlier pass set.
        globals.gammaFactor = 1.25f;
        display.gammaCalls.clear();
        open();
        slide("SliderGamma", slider);
        press("ButtonAccept");
        EXPECT_EQ(stored("Display.Gamma"), std::to_string(slider));
        EXPECT_NEAR(globals.gammaFactor, gamma, 1e-5);
        // Accept must set the gamma exactly once. The check is an ASSERT because the next line
        // reads element 0, which an empty vector does not have.
        ASSERT_EQ(display.gammaCalls.size(), 1u);
        EXPECT_NEAR(display.gammaCalls[0], gamma, 1e-5);
    }
}

TEST_F(OptionsAcceptTest, GammaFromTheCommandLineIsDisabledAndNeverWritten)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // The override has to come before open(), which decides then whether the slider is enabled.
    ASSERT_TRUE(SettingsStore::instance().applyCommandLineOverride("Display.Gamma", "80", nullptr));
    open();
    EXPECT_FALSE(w("SliderGamma")->isEnabledBit());
    // The disabled slider cannot be moved by the user, so the test records a change directly to
    // show that the pending list turns the key away by itself.
    setPendingSetting(AsciiString("Display.Gamma"), AsciiString("20"), false);
    EXPECT_TRUE(pendingSettings().empty()) << "a command-line key is never recorded";
    press("ButtonAccept");
    // The 80 in force for this run does not count as a stored value. If Accept wrote it, a
    // one-time command-line choice would become permanent.
    EXPECT_EQ(stored("Display.Gamma"), "<none>");
    EXPECT_EQ(settingsFile().find("Gamma"), std::string::npos);
    EXPECT_TRUE(display.gammaCalls.empty());
}

TEST_F(OptionsAcceptTest, RefusedModeLeavesTheResolutionAndWritesTheRest)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // The display double turns down every mode request but still logs it, so the test can tell a
    // refused request from one never made.
    display.refuseModes = true;
    open();
    EXPECT_EQ(chosen("ComboBoxResolution"), 0) << "the display's 800 x 600";
    choose("ComboBoxResolution", 1);
    slide("SliderMusicVolume", 40);
    press("ButtonAccept");
    // One request, and no second one to go back, since a refused mode never took effect.
    EXPECT_EQ(display.modeRequests, std::vector<std::string>{"1024x768"});
    EXPECT_FALSE(optionsModeChange().changed);
    // The new resolution may only be stored once the display has taken it. Otherwise the next
    // start would ask for a mode that was just refused.
    EXPECT_EQ(stored("Display.Resolution"), "<none>");
    EXPECT_EQ(stored("Audio.MusicVolume"), "40");
    EXPECT_EQ(find("MessageBox.wnd:MessageBoxParent"), nullptr);
}

TEST_F(OptionsAcceptTest, AcceptedModeRebuildsTheShellAndAsksToKeepIt)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    // Entry 2 is the 1280 x 1024 mode, as the request logged below shows. The voice slider is
    // moved too, because its window disappears when the shell is rebuilt.
    choose("ComboBoxResolution", 2);
    slide("SliderVoiceVolume", 30);
    press("ButtonAccept");
    update(); // the old shell's windows are freed (the sanitizers see any later use)
    EXPECT_EQ(display.modeRequests, std::vector<std::string>{"1280x1024"});
    // The setting separates width and height by a space, while the display double logs the same
    // mode as "1280x1024".
    EXPECT_EQ(stored("Display.Resolution"), "1280 1024");
    EXPECT_EQ(stored("Audio.VoiceVolume"), "30") << "read before the shell was rebuilt";
    EXPECT_EQ(globals.xResolution, 1280);
    ASSERT_NE(shell.top(), nullptr);
    EXPECT_NE(find("MainMenu.wnd:MainMenuParent"), nullptr) << "the main menu is pushed again";
    EXPECT_EQ(shell.getOptionsLayout(false), nullptr);
    // Only the presence of the call is checked, not its place among the other interface calls, so
    // the rebuild may gain steps without breaking this test.
    EXPECT_NE(std::find(ui.calls.begin(), ui.calls.end(), "recreateControlBar"), ui.calls.end());
    EXPECT_NE(find("MessageBox.wnd:ButtonCancel"), nullptr) << "the resolution confirmation";
    EXPECT_FALSE(optionsModeChange().changed) << "taken by the confirmation";
    // Taking the change clears only the flag. The old and new sizes stay readable afterwards, so
    // the previous mode is still known while the confirmation is up.
    EXPECT_EQ(optionsModeChange().previous.width, 800);
    EXPECT_EQ(optionsModeChange().current.width, 1280);
}

TEST_F(OptionsAcceptTest, MusicSliderAt40IsSavedAndPlayed)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    slide("SliderMusicVolume", 40);
    press("ButtonAccept");
    std::istringstream lines(settingsFile());
    std::string musicLine;
    // The last line that mentions the key wins. If none does, musicLine stays empty and the search
    // for "40" fails.
    for (std::string line; std::getline(lines, line);)
        if (line.find("MusicVolume") != std::string::npos)
            musicLine = line;
    // Printed for whoever reads the test log; the two checks below decide the result.
    std::printf("Settings.ini: %s\naudio manager music volume: %.2f\n", musicLine.c_str(),
                audio.userVolume(AUDIO_CATEGORY_MUSIC));
    EXPECT_NE(musicLine.find("40"), std::string::npos) << musicLine;
    // Music has a category to itself, so unlike the sound slider nothing is split: 40 / 100 = 0.4.
    EXPECT_NEAR(audio.userVolume(AUDIO_CATEGORY_MUSIC), 0.4f, 1e-5);
}

TEST_F(OptionsScreenTest, CustomDetailChecksSwitchToCustomAndCustomShowsTheDetailsPage)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    // The entries run from the highest preset down: 0 is Very High, 1 High, 3 Low, and 4 is Custom
    // after the presets.
    EXPECT_EQ(chosen("ComboBoxDetail"), 1) << "High";
    EXPECT_EQ(currentOptionsPage(), 0);
    // Toggling the box acts like a user's click and so moves the detail choice to Custom. The page
    // must not jump, or the user would lose sight of the box just clicked.
    checkBoxToggle(w("Check3DShadows"));
    EXPECT_EQ(chosen("ComboBoxDetail"), 4) << "a custom box selects Custom";
    EXPECT_EQ(currentOptionsPage(), 0) << "without showing the custom controls";
    // A preset shows its values in the custom controls; Custom chosen by hand shows them.
    choose("ComboBoxDetail", 3);
    EXPECT_FALSE(checkBoxIsChecked(w("Check3DShadows"))) << "Low has no shadow volumes";
    EXPECT_EQ(sliderAt("ParticleCapSlider"), 1000);
    choose("ComboBoxDetail", 4);
    EXPECT_EQ(currentOptionsPage(), 1);
    EXPECT_FALSE(w("WinAdvancedDisplayOptions")->isHidden());

    slide("ParticleCapSlider", 2500);
    // The box and the setting have opposite senses: a checked "unlock" is stored as FPSLimit "no"
    // and clears useFPSLimit.
    checkBoxMark(w("CheckUnlockFPS"), true);
    press("ButtonAccept");
    EXPECT_EQ(stored("Detail.StaticGameLOD"), "Custom");
    EXPECT_EQ(stored("Detail.MaxParticleCount"), "2500");
    EXPECT_EQ(stored("Detail.FPSLimit"), "no");
    // Accept applies the custom values to the running globals as well as storing them, so no
    // restart is needed for them.
    EXPECT_EQ(globals.maxParticleCount, 2500);
    EXPECT_FALSE(globals.useFPSLimit);
    EXPECT_EQ(find("MessageBox.wnd:MessageBoxParent"), nullptr) << "Custom is no preset";
}

TEST_F(OptionsScreenTest, ALayoutWithoutThePagesWindowsKeepsItsOneScreen)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // The fixture the harness copied beside the project's layout takes its place.
    std::filesystem::copy_file(folder.path("Window/Menus/OptionsMenuSingleScreen.wnd"),
                               folder.path("Window/Menus/OptionsMenu.wnd"),
                               std::filesystem::copy_options::overwrite_existing);
    // Opening must follow the copy, because the layout is read from the file at that moment.
    open();
    EXPECT_FALSE(optionsPagesBuilt());
    EXPECT_EQ(find("OptionsMenu.wnd:ButtonTabDisplay"), nullptr);
    EXPECT_TRUE(w("WinAdvancedDisplayOptions")->isHidden());
    // This is the opposite of the paged screen, where the same toggle moves the detail choice to
    // Custom.
    checkBoxToggle(w("Check3DShadows"));
    EXPECT_EQ(chosen("ComboBoxDetail"), 1) << "without pages a custom box changes only itself";
    choose("ComboBoxDetail", 4);
    EXPECT_FALSE(w("WinAdvancedDisplayOptions")->isHidden()) << "Custom shows the custom controls";
    hover("OptionsMenu.wnd:ButtonAdvanceBack");
    click("OptionsMenu.wnd:ButtonAdvanceBack"); // the container hands its buttons' clicks to the screen
    EXPECT_TRUE(w("WinAdvancedDisplayOptions")->isHidden());
    // Leaving the custom controls without Accept undoes the choice of Custom, so the combo box
    // goes from 4 back to 1.
    EXPECT_EQ(chosen("ComboBoxDetail"), 1) << "back to the level in force";
}

TEST_F(OptionsScreenTest, PresetAcceptedInTheShellTellsOfTheNewLevel)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    struct Case {
        const char* name;
        int32_t entry;
        bool alsoRestartKey;
        const char* box;
    };
    // The level starts at High, entry 1. Entry 3 therefore changes it and is reported, while entry
    // 1 changes nothing and an empty text means no box. In the third case both reasons apply, and
    // only the restart question appears.
    for (const Case& c :
         {Case{"another preset", 3, false, "ORV:OptionsDetailChangedBody"}, Case{"the level in force", 1, false, ""},
          Case{"with a restart box", 0, true, "ORV:OptionsRestart"}}) {
        SCOPED_TRACE(c.name);
        // Accept in the previous pass may have changed the level and the anti-aliasing. Both go
        // back to a known start, the latter in the store and in the globals, or a later pass would
        // see no change.
        levels.setStaticLevel(STATIC_GAME_LOD_HIGH);
        SettingsStore::instance().resetValue("Display.AntiAliasing");
        globals.antiAliasingIndex = 0;
        open();
        choose("ComboBoxDetail", c.entry);
        if (c.alsoRestartKey)
            choose("ComboBoxAntiAliasing", 1);
        press("ButtonAccept");
        EXPECT_EQ(boxText(), c.box);
        // A box left open would be found by the next pass and pass for its own. update() then lets
        // the destroyed windows go.
        if (GameWindow* box = find("MessageBox.wnd:MessageBoxParent"))
            world.manager.winDestroy(box);
        update();
    }
    // The result of the last case: entry 0 became the level in force and was stored by name, not
    // by index.
    EXPECT_EQ(levels.getStaticLevel(), STATIC_GAME_LOD_VERY_HIGH);
    EXPECT_EQ(stored("Detail.StaticGameLOD"), "VeryHigh");
}

TEST_F(OptionsScreenTest, ModesAreListedWithTheirAspect)
{
    struct Case {
        int32_t width, height;
        const char* text;
    };
    // The label names the nearest common ratio within a tolerance: 1366 / 768 is 1.779 and still
    // counts as 16:9 (1.778). 2048 / 1080 is 1.896, close to none, and gets no label. A height of
    // 0 gets none either, so nothing may be divided by it.
    for (const Case& c : {Case{2560, 1080, "2560 x 1080 (21:9)"}, Case{1280, 1024, "1280 x 1024 (5:4)"},
                          Case{1366, 768, "1366 x 768 (16:9)"}, Case{1920, 1200, "1920 x 1200 (16:10)"},
                          Case{2048, 1080, "2048 x 1080"}, Case{1024, 768, "1024 x 768 (4:3)"},
                          Case{3840, 1080, "3840 x 1080 (32:9)"}, Case{640, 0, "640 x 0"}}) {
        const UnicodeString text = displayModeText(c.width, c.height);
        std::string ascii;
        // The temporary string lives until the loop ends, because a range-for binds it to a
        // reference. The cast is enough since the labels are plain ASCII.
        for (char16_t ch : std::u16string(text.str()))
            ascii += static_cast<char>(ch);
        EXPECT_EQ(ascii, c.text);
    }
}

TEST_F(OptionsScreenTest, ResolutionFallsBackTo800x600)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // With a size of 0 the display has no current mode to preselect, which leaves the stored
    // setting and the fallback to decide.
    display.setWidth(0);
    display.setHeight(0);
    // 800 x 600 is at index 1, so a fallback that simply took the first entry would show 0 and
    // fail.
    display.modes = {{1024, 768, 32}, {800, 600, 32}, {1280, 1024, 32}};
    struct Case {
        const char* stored;
        int32_t entry, width;
    };
    // The unset case has to run first, since a stored value stays for the passes after it. 1600 x
    // 1200 is a well-formed setting but not in the list, so it ends at 800 x 600 like the unset
    // one.
    for (const Case& c : {Case{nullptr, 1, 800}, Case{"1280 1024", 2, 1280}, Case{"1600 1200", 1, 800}}) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "unset");
        if (c.stored != nullptr) {
            ASSERT_TRUE(SettingsStore::instance().setValue("Display.Resolution", c.stored));
        }
        open();
        EXPECT_EQ(comboBoxEntryCount(w("ComboBoxResolution")), 3);
        EXPECT_EQ(chosen("ComboBoxResolution"), c.entry);
        // Opening the screen already puts the chosen width into the globals; Accept is not pressed
        // in this test.
        EXPECT_EQ(globals.xResolution, c.width);
        press("ButtonBack");
    }
}

TEST_F(OptionsScreenTest, BackKeepsTheImmediateChecksAndWritesNothing)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    EXPECT_TRUE(checkBoxIsChecked(w("CheckBoxSaveCamera"))) << "unset reads as yes";
    EXPECT_FALSE(checkBoxIsChecked(w("CheckBoxDrawAnchor")));
    // The anchor box on the Controls page, the camera box on the Game page.
    for (const char* name : {"OptionsMenu.wnd:ButtonTabControls", "OptionsMenu.wnd:CheckBoxDrawAnchor",
                             "OptionsMenu.wnd:ButtonTabGame", "OptionsMenu.wnd:CheckBoxSaveCamera"}) {
        // These are real mouse clicks, so the order of the names matters: a box can only be hit
        // once the tab before it has brought its page up.
        hover(name);
        EXPECT_EQ(click(name), 1) << name;
    }
    EXPECT_TRUE(ui.drawAnchor);
    EXPECT_FALSE(globals.saveReplayCamera);
    // Both boxes act at once and also leave a record for Accept to store. Back drops the records
    // but does not undo the effect.
    EXPECT_EQ(pendingSettings().size(), 2u);
    key(1, false);
    key(1, true); // Esc works as Back
    EXPECT_EQ(shell.getOptionsLayout(false), nullptr);
    EXPECT_TRUE(ui.drawAnchor) << "kept for this run";
    EXPECT_FALSE(globals.saveReplayCamera);
    EXPECT_EQ(stored("Controls.DrawScrollAnchor"), "<none>");
    EXPECT_EQ(stored("Replays.SaveCamera"), "<none>");
    EXPECT_TRUE(settingsFile().empty()) << "nothing saved";
    EXPECT_TRUE(pendingSettings().empty());
}

TEST_F(OptionsScreenTest, OnlyAcceptSetsTheLanguageFilter)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // It starts as true so that the clearing done by open() can be seen.
    globals.languageFilter = true;
    open();
    EXPECT_FALSE(globals.languageFilter) << "opening clears it";
    EXPECT_FALSE(checkBoxIsChecked(w("CheckLanguageFilter")));
    // Defaults only changes what the screen shows. The filter itself stays off until Accept, and
    // Back leaves it off.
    press("ButtonDefaults");
    EXPECT_TRUE(checkBoxIsChecked(w("CheckLanguageFilter")));
    EXPECT_FALSE(globals.languageFilter);
    press("ButtonBack");
    EXPECT_FALSE(globals.languageFilter);
    open();
    // Defaults has to be pressed again, because the reopened screen shows the box unchecked.
    press("ButtonDefaults");
    press("ButtonAccept");
    EXPECT_TRUE(globals.languageFilter);
}

TEST_F(OptionsScreenTest, TheBaseGameAddsTheRetaliationBoxBelowTheColumn)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // The layout is loaded without opening the options screen, so nothing has added the box yet
    // and the test can make it by hand. The test also owns the layout.
    WindowLayout* layout = world.manager.loadLayout(AsciiString("Menus/OptionsMenuNoRetaliation.wnd"));
    ASSERT_NE(layout, nullptr);
    GameWindow* alternate = w("CheckAlternateMouse");
    GameWindow* lowest = w("CheckLanguageFilter");
    ASSERT_NE(alternate, nullptr);
    ASSERT_NE(lowest, nullptr);
    EXPECT_EQ(w("Retaliation"), nullptr);
    // The second argument tells whether the expansion is running. This call comes first, while a
    // box made by mistake could not be confused with the real one.
    EXPECT_EQ(createRetaliationCheckBox(alternate, true), nullptr) << "the expansion leaves it out";
    GameWindow* box = createRetaliationCheckBox(alternate, false);
    ASSERT_NE(box, nullptr);
    int32_t ax = 0, ay = 0, lx = 0, ly = 0, bx = 0, by = 0;
    alternate->getPosition(&ax, &ay);
    lowest->getPosition(&lx, &ly);
    box->getPosition(&bx, &by);
    EXPECT_EQ(bx, ax);
    // The column's left edge comes from the alternate-mouse box, but the height from the language
    // filter, the lowest box. Placing it under the alternate-mouse box would cover the next row.
    EXPECT_EQ(by, ly + 26) << "one spacing of the column below its lowest box";
    // The new box can be found by name like one from the layout file.
    EXPECT_EQ(box, w("Retaliation"));
    // The windows go first and the layout object after them, as the layout is what knows which
    // windows to destroy.
    layout->destroyWindows();
    delete layout;
}

} // namespace
} // namespace Tests
