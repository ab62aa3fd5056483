// The global data as the settings store's source: its user data folder, and the test and
// automation switches that keep a run from saving.

#include "DefinitionTestSupport.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Platform/Os/PathLookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Every row but the last sets one field on a fresh GlobalData, after which the store must still
// take a value but refuse to save. The row named "none" changes nothing and proves that the same
// steps do write a file.
TEST(GlobalDataSettingsSource, TestAndAutomationRunsDoNotSave)
{
    struct Case {
        const char* name;
        std::function<void(GlobalData&)> set;
    };
    const Case cases[] = {
        {"-netzLokal", [](GlobalData& d) { d.localNetworkTestCount = 2; }},
        {"-einstellungenNurLesen", [](GlobalData& d) { d.settingsReadOnly = true; }},
        {"-runner", [](GlobalData& d) { d.runnerMode = true; }},
        {"-maxFrames", [](GlobalData& d) { d.maxFrames = 100; }},
        {"-quitAfter", [](GlobalData& d) { d.quitAfterFrame = 30; }},
        {"-shotAfter", [](GlobalData& d) { d.screenshotFrames = {10}; }},
        {"-shotEvery", [](GlobalData& d) { d.screenshotEvery = 5; }},
        {"-shotEveryDraw", [](GlobalData& d) { d.screenshotEveryDraw = 5; }},
        {"-cameraPath", [](GlobalData& d) { d.cameraPathFile = "path.txt"; }},
        {"-testablauf", [](GlobalData& d) { d.automationScript = "script.txt"; }},
        {"none", [](GlobalData&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so a Settings.ini written by one row cannot be found by the
        // exists check of the next.
        Tests::TempFolder documents;
        {
            // The inner braces end its life before the check below them, which expects the
            // settings source to be gone with it.
            GlobalData data(Tests::testEnvironment(documents.path()));
            c.set(data);
            ASSERT_NE(settingsSource(), nullptr);
            SettingsStore& store = SettingsStore::instance();
            EXPECT_EQ(store.userDataFolder(), data.getUserDataFolder());
            ASSERT_TRUE(store.setValue("Display.Gamma", "60"));
            const bool testRun = std::string_view(c.name) != "none";
            EXPECT_EQ(SettingsStore::save(), !testRun);
            EXPECT_EQ(std::filesystem::exists(Os::diskPath(data.getUserDataFolder() + "Settings.ini")), !testRun);
            // Destroyed while the data still exists, so no value or folder of this row stays in
            // the store for the next.
            SettingsStore::destroyInstance();
        }
        EXPECT_EQ(settingsSource(), nullptr);
    }
}

} // namespace
