// The platform engine's factory operations: each subsystem it makes fills its singleton slots while
// it exists and leaves them empty once destroyed; the module registry is the device layer's one.
// Its start-up on the sample data: the definition stores with their values, the switches and
// settings in the global data, and the reset that drops a map's overrides.

#include "GameEngine/Common/CommandLine.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/Y3DModuleFactory.h"
#include "Main/Win32GameEngine.h"

#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

class FactoryEngine : public Win32GameEngine {
public:
    FactoryEngine() : Win32GameEngine(nullptr) {}
    using Win32GameEngine::createArchiveFileSystem;
    using Win32GameEngine::createLocalFileSystem;
    using Win32GameEngine::createModuleFactory;
};

TEST(Win32GameEngine, FactoriesFillTheirSlotsWhileTheirSubsystemsExist)
{
    FactoryEngine engine;
    {
        const auto local = engine.createLocalFileSystem();
        const auto archives = engine.createArchiveFileSystem();
        const auto modules = engine.createModuleFactory();
        ASSERT_TRUE(local && archives && modules);
        EXPECT_NE(TheLocalFileSystem, nullptr);
        EXPECT_NE(TheFileSystem, nullptr);
        EXPECT_NE(TheArchiveFileSystem, nullptr);
        EXPECT_EQ(TheModuleFactory, dynamic_cast<ModuleFactory*>(modules.get()));
    }
    EXPECT_EQ(TheLocalFileSystem, nullptr);
    EXPECT_EQ(TheFileSystem, nullptr);
    EXPECT_EQ(TheArchiveFileSystem, nullptr);
    EXPECT_EQ(TheModuleFactory, nullptr);
}

TEST(Win32GameEngine, ModuleRegistryKnowsTheDrawKinds)
{
    NameKeyGenerator nameKeys;
    NameKeyGenerator* const previous = TheNameKeyGenerator;
    TheNameKeyGenerator = &nameKeys;
    {
        FactoryEngine engine;
        const auto modules = engine.createModuleFactory();
        modules->init();
        ASSERT_NE(dynamic_cast<Y3DModuleFactory*>(modules.get()), nullptr);
        EXPECT_EQ(TheModuleFactory->interfaceMaskOf("Y3DModelDraw", MODULE_KIND_DRAW), MODULE_IFACE_DRAW);
    }
    TheNameKeyGenerator = previous;
}

// The platform engine started in-process on a copy of the sample data: its working folder and home
// are the test's own; settings come from a fixed table and fatal errors are recorded.
class SampleDataEngine : public Win32GameEngine {
public:
    SampleDataEngine() : Win32GameEngine(nullptr) {}
    using Win32GameEngine::commandLineTarget;
    using Win32GameEngine::definitionLoader;

    std::optional<std::string> settingValue(const char* key) override
    {
        if (std::string_view(key) == "Controls.ScrollFactor")
            return std::string("80");
        return std::nullopt;
    }
    void reportFatalError(const std::string& text) override { fatal = text; }

    std::string fatal;
};

TEST(Win32GameEngine, StartsOnSampleDataWithDefinitionsSwitchesAndSettingsInTheGlobalData)
{
    Tests::TempFolder folder;
    std::filesystem::copy(ORVANE_SAMPLE_DATA "/Data", folder.path("Data"), std::filesystem::copy_options::recursive);
    folder.writeFile("Data/INI/MapOverride.ini",
                     "GameData\n  MaxCameraHeight = 500.0\nEnd\nWaterTransparency\n  TransparentWaterDepth = 9.0\nEnd\n");
    folder.makeFolder("home");
    const std::filesystem::path previousFolder = std::filesystem::current_path();
    const char* previousHome = std::getenv("HOME");
    const std::string savedHome = previousHome != nullptr ? previousHome : "";
    std::filesystem::current_path(folder.path());
    ::setenv("HOME", folder.path("home").c_str(), 1);
    setProcessCommandLine({"OrvaneTC", "-maxZoom", "1.1", "-xres", "640"});
    {
        SampleDataEngine engine;
        engine.init();
        ASSERT_EQ(engine.fatal, "");
        ASSERT_NE(TheWritableGlobalData, nullptr);
        GlobalData& base = *TheWritableGlobalData;
        EXPECT_EQ(engine.commandLineTarget(), static_cast<CommandLineTarget*>(&base));
        EXPECT_FLOAT_EQ(base.minCameraHeight, 120.0f);  // default file only
        EXPECT_FLOAT_EQ(base.maxCameraHeight, 340.0f); // normal file over the default file
        EXPECT_FLOAT_EQ(base.maxZoomFactor, 1.1f);     // the switch, after the files
        EXPECT_EQ(base.xResolution, 640);
        EXPECT_FLOAT_EQ(base.keyboardScrollSpeedFactor, 0.8f); // the setting, at the end of each block
        EXPECT_NE(base.getGameDataCRC(), 0u);
        ASSERT_NE(engine.waterSettings().getTransparency(), nullptr);
        EXPECT_FLOAT_EQ(engine.waterSettings().getTransparency()->transparentWaterDepth, 4.0f);

        // A map's own definitions stack overrides; the engine's reset drops them again.
        engine.definitionLoader()->loadFile("Data\\INI\\MapOverride.ini", DefinitionLoadMode::CreateOverrides, nullptr);
        EXPECT_NE(TheWritableGlobalData, &base);
        EXPECT_FLOAT_EQ(TheWritableGlobalData->maxCameraHeight, 500.0f);
        EXPECT_FLOAT_EQ(TheWritableGlobalData->minCameraHeight, 120.0f);
        EXPECT_EQ(engine.waterSettings().overrideCount(), 1u);
        engine.reset();
        EXPECT_EQ(TheWritableGlobalData, &base);
        EXPECT_FLOAT_EQ(TheWritableGlobalData->maxCameraHeight, 340.0f);
        EXPECT_EQ(engine.waterSettings().overrideCount(), 0u);
        EXPECT_FLOAT_EQ(engine.waterSettings().getTransparency()->transparentWaterDepth, 4.0f);
        engine.shutdown();
        EXPECT_EQ(TheWritableGlobalData, nullptr);
    }
    setProcessCommandLine(std::vector<std::string>{});
    ::setenv("HOME", savedHome.c_str(), 1);
    std::filesystem::current_path(previousFolder);
}

} // namespace
