// The platform engine's factory operations: each subsystem it makes fills its singleton slots while
// it exists and leaves them empty once destroyed; the module registry is the device layer's one.
// Its start-up on the sample data: the definition stores with their values (the client's and the
// audio manager's records among them), the object types, the switches and settings in the global
// data, and the reset that drops a map's overrides.

#include "Main/Win32GameEngine.h"
#include "GameEngine/Common/CommandLine.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/RTS/Rank.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/Common/Thing/ModuleInfo.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/Common/Thing/Y3DModuleFactory.h"
#include "GameEngine/FileSystem/FileSystemSubsystems.h"
#include "GameEngine/GameClient/DrawGroupInfo.h"
#include "GameEngine/GameClient/FXList.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Input/Win32Mouse.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/System/Anim2D.h"
#include "GameEngine/GameClient/Video/VideoPlayer.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Object/Armor.h"
#include "GameEngine/GameLogic/Object/DamageFX.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/System/CrateSystem.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawModuleData.h"
#include "Tests/Support/MeasuredDisplayStrings.h"
#include "Tests/Support/WindowInputDriver.h"

#include "GameEngineDevice/XAudio2Device/XAudio2AudioManager.h"
#include "Tests/GameEngine/Common/Thing/ModuleListDump.h"
#include "Tests/Main/SampleData.h"
#include "Tests/Support/FakeXAudio2.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/RecordingAudioDevice.h"
#include "Tests/Support/TempFolder.h"

#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Settings/XferServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// SDL's audio start-up under a display connects to the session bus once and keeps that message
// buffer for the process.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer calls this function by its fixed name and takes the returned text as
    // suppression lines: a leak whose stack passes through a module or function matching the
    // pattern after "leak:" is not reported. The two nested conditions are needed because a
    // compiler without __has_feature could not parse the second one if it stood in the same line
    // as the first.
    return "leak:libdbus-1.so\n";
}
#endif
#endif

namespace {

// Opens the engine's factory operations to the tests through using-declarations. The tests with
// this class do not call init(), so a subsystem exists here only when a test asks a factory for
// it, and its effect on the global slots can be seen by itself.
class FactoryEngine : public Win32GameEngine {
public:
    FactoryEngine() : Win32GameEngine(nullptr) {}
    ~FactoryEngine() override { shutdown(); }
    using Win32GameEngine::createArchiveFileSystem;
    using Win32GameEngine::createLocalFileSystem;
    using Win32GameEngine::createModuleFactory;
    using Win32GameEngine::createThingFactory;
};

// The subsystems live in an inner block while the engine outlives them. That shows that it is the
// end of a subsystem, and not the end of the engine, which empties its slot.
TEST(Win32GameEngine, FactoriesFillTheirSlotsWhileTheirSubsystemsExist)
{
    FactoryEngine engine;
    {
        const auto local = engine.createLocalFileSystem();
        const auto archives = engine.createArchiveFileSystem();
        const auto modules = engine.createModuleFactory();
        const auto things = engine.createThingFactory();
        ASSERT_TRUE(local && archives && modules && things);
        EXPECT_NE(TheLocalFileSystem, nullptr);
        // None of the four calls is named after this slot; it is filled and emptied along with the
        // file system subsystems made above.
        EXPECT_NE(TheFileSystem, nullptr);
        EXPECT_NE(TheArchiveFileSystem, nullptr);
        // The cast finds the ModuleFactory part inside the subsystem object. The slot holds a
        // pointer to that part, which need not have the same address as the object the factory
        // returned.
        EXPECT_EQ(TheModuleFactory, dynamic_cast<ModuleFactory*>(modules.get()));
        EXPECT_EQ(TheThingFactory, dynamic_cast<ThingFactory*>(things.get()));
    }
    // The block has ended, so the four were destroyed in reverse order of creation: things,
    // modules, archives, local files. Each slot must be null again, or later code would follow a
    // pointer to a destroyed object.
    EXPECT_EQ(TheLocalFileSystem, nullptr);
    EXPECT_EQ(TheFileSystem, nullptr);
    EXPECT_EQ(TheArchiveFileSystem, nullptr);
    EXPECT_EQ(TheModuleFactory, nullptr);
    EXPECT_EQ(TheThingFactory, nullptr);
}

TEST(Win32GameEngine, ModuleRegistryKnowsTheDrawKinds)
{
    NameKeyGenerator nameKeys;
    NameKeyGenerator* const previous = TheNameKeyGenerator;
    // The generator goes into its slot before the engine and the module factory are made, and the
    // former pointer returns after the inner block has destroyed both. Within their whole lifetime
    // the slot therefore points at a live generator.
    TheNameKeyGenerator = &nameKeys;
    {
        FactoryEngine engine;
        const auto modules = engine.createModuleFactory();
        modules->init();
        ASSERT_NE(dynamic_cast<Y3DModuleFactory*>(modules.get()), nullptr);
        // The lookup goes by class name and module kind together and yields a mask of interface
        // bits. A model draw registered as a draw module must offer the draw interface and nothing
        // besides, hence the test for equality and not for a single bit.
        EXPECT_EQ(TheModuleFactory->interfaceMaskOf("Y3DModelDraw", MODULE_KIND_DRAW), MODULE_IFACE_DRAW);
    }
    TheNameKeyGenerator = previous;
}

// The platform engine started in-process on a copy of the sample data: its working folder and home
// are the test's own; settings come from a fixed table and fatal errors are recorded.
class SampleDataEngine : public Win32GameEngine {
public:
    SampleDataEngine() : Win32GameEngine(nullptr) {}
    // Shutting down here lets virtual calls made on the way still reach settingValue and
    // reportFatalError of this class, whose members are alive until this body ends. In a class
    // derived from this one, the derived part is already gone by now. Several tests call
    // shutdown() themselves before this runs, so a second call has to be harmless.
    ~SampleDataEngine() override { shutdown(); }
    using Win32GameEngine::commandLineTarget;
    using Win32GameEngine::definitionLoader;
    using Win32GameEngine::propagateMessages;

    // The lookup order is the test's own map, then the fixed scroll factor, then no value. An
    // entry in the map counts even when its text is empty. With an empty map
    // "Controls.ScrollFactor" gives "80", which the start-up test finds again as 0.8 in the global
    // data, and another key gives nullopt. The key is wrapped in a string_view because comparing
    // the bare pointers would compare addresses.
    std::optional<std::string> settingValue(const char* key) override
    {
        if (const auto found = settings.find(key); found != settings.end())
            return found->second;
        if (std::string_view(key) == "Controls.ScrollFactor")
            return std::string("80");
        return std::nullopt;
    }
    // Keeps the text so that a test can check it after init() or update(). A later error replaces
    // an earlier one, and an empty text means that none has been reported.
    void reportFatalError(const std::string& text) override { fatal = text; }

    std::string fatal;
    std::map<std::string, std::string> settings; // answered before the fixed table
};

// A copy of the sample data in a temporary folder that is the working folder (and home) while this
// exists, with `arguments` as the process command line.
class SampleDataFolder {
public:
    // Changes three things that belong to the whole process: the working folder, HOME and the
    // command line. Two of these objects must therefore not overlap in time unless the inner one
    // ends first. The old working folder is read in the initialiser list, before the body moves
    // away from it.
    explicit SampleDataFolder(std::vector<std::string> arguments) : m_previousFolder(std::filesystem::current_path())
    {
        Tests::copySampleData(m_folder);
        m_folder.makeFolder("home");
        const char* home = std::getenv("HOME");
        // The value is copied into a string because the pointer from getenv may become invalid
        // once setenv changes the variable below.
        m_savedHome = home != nullptr ? home : "";
        // From here on relative paths such as "Data/INI/Terrain.ini" refer to the copy, so a test
        // may add, change or remove files without touching the original sample data.
        std::filesystem::current_path(m_folder.path());
        ::setenv("HOME", m_folder.path("home").c_str(), 1);
        // A process command line begins with the program's name, so one is put in front of the
        // test's switches: {"-xres", "640"} becomes {"OrvaneTC", "-xres", "640"}.
        arguments.insert(arguments.begin(), "OrvaneTC");
        setProcessCommandLine(arguments);
    }
    // The body runs before the members are destroyed, so the process has left the temporary folder
    // by the time m_folder goes away. The command line is replaced by an empty one, so that no
    // switch carries over into the next test.
    ~SampleDataFolder()
    {
        setProcessCommandLine(std::vector<std::string>{});
        ::setenv("HOME", m_savedHome.c_str(), 1);
        std::filesystem::current_path(m_previousFolder);
    }
    // A copy would restore the process state a second time, possibly after another object had
    // changed it, so copying is ruled out.
    SampleDataFolder(const SampleDataFolder&) = delete;
    SampleDataFolder& operator=(const SampleDataFolder&) = delete;

    // The folder is handed out as const, yet files can still be written into it: the constness
    // covers the object and not what lies on disk.
    const Tests::TempFolder& folder() const { return m_folder; }

private:
    Tests::TempFolder m_folder;
    std::filesystem::path m_previousFolder;
    std::string m_savedHome;
};

// The engine (SampleDataEngine or a class derived from it) started on a copy of the sample data with
// `arguments` on its command line; `prepare` changes the copy before the engine exists. Start-up's
// fatal error, if any, is in engine.fatal.
template <typename Engine = SampleDataEngine>
struct StartedOnSampleData {
    // Once the constructor returns, start-up has been tried but has not necessarily succeeded. A
    // failure shows only in engine.fatal, so a test checks that before it uses the engine or one
    // of the global pointers.
    explicit StartedOnSampleData(std::vector<std::string> arguments,
                                 const std::function<void(const Tests::TempFolder&)>& prepare = nullptr)
        : data(std::move(arguments)), prepared(prepareCopy(data, prepare))
    {
        engine.init();
    }

    // The return value carries no information. It exists so that the call can initialise a member,
    // which is what places the preparation between the making of the folder and the making of the
    // engine.
    static bool prepareCopy(const SampleDataFolder& copy, const std::function<void(const Tests::TempFolder&)>& prepare)
    {
        if (prepare)
            prepare(copy.folder());
        return true;
    }

    // The order of these three members is a rule, since members are initialised as declared and
    // destroyed in reverse. The folder is copied, then prepared, and only then is the engine
    // constructed inside it; at the end the engine goes first, while its working folder and
    // command line are still in place. Moving `engine` up would construct it before the copy is
    // ready.
    const SampleDataFolder data;
    const bool prepared;
    Engine engine;
};

// Four sources of values meet in one global data object: the default file, the normal file, a
// command line switch and a stored setting. The test then stacks a map's definitions on top and
// lets the engine's reset take them off again, comparing object addresses as well as values.
TEST(Win32GameEngine, StartsOnSampleDataWithDefinitionsSwitchesAndSettingsInTheGlobalData)
{
    // MapOverride.ini lies in the copy from the beginning, but start-up does not read it:
    // maxCameraHeight is still 340 below although the file says 500. It takes effect only through
    // the explicit load in CreateOverrides mode.
    StartedOnSampleData<> started({"-maxZoom", "1.1", "-xres", "640"}, [&](const Tests::TempFolder& folder) {
        folder.writeFile(
            "Data/INI/MapOverride.ini",
            "GameData\n  MaxCameraHeight = 500.0\nEnd\nWaterTransparency\n  TransparentWaterDepth = 9.0\nEnd\n");
    });
    SampleDataEngine& engine = started.engine;
    ASSERT_EQ(engine.fatal, "");
    ASSERT_NE(TheWritableGlobalData, nullptr);
    // The reference keeps hold of the object that start-up filled. The slot itself will point
    // elsewhere while an override is active, and the comparison with this address shows that reset
    // brings back the same object and not just equal values.
    GlobalData& base = *TheWritableGlobalData;
    EXPECT_EQ(engine.commandLineTarget(), static_cast<CommandLineTarget*>(&base));
    EXPECT_FLOAT_EQ(base.minCameraHeight, 120.0f); // default file only
    EXPECT_FLOAT_EQ(base.maxCameraHeight, 340.0f); // normal file over the default file
    EXPECT_FLOAT_EQ(base.maxZoomFactor, 1.1f);     // the switch, after the files
    EXPECT_EQ(base.xResolution, 640);
    EXPECT_FLOAT_EQ(base.keyboardScrollSpeedFactor, 0.8f); // the setting, at the end of each block
    EXPECT_NE(base.getGameDataCRC(), 0u);
    ASSERT_NE(engine.waterSettings().getTransparency(), nullptr);
    EXPECT_FLOAT_EQ(engine.waterSettings().getTransparency()->transparentWaterDepth, 4.0f);

    // A map's own definitions stack overrides; the engine's reset drops them again.
    engine.definitionLoader()->loadFile("Data\\INI\\MapOverride.ini", DefinitionLoadMode::CreateOverrides, nullptr);
    // The override is a separate object that takes the place of the base in the slot. It starts
    // from the values of the object below it: the file sets only the maximum height, now 500,
    // while the minimum is still 120.
    EXPECT_NE(TheWritableGlobalData, &base);
    EXPECT_FLOAT_EQ(TheWritableGlobalData->maxCameraHeight, 500.0f);
    EXPECT_FLOAT_EQ(TheWritableGlobalData->minCameraHeight, 120.0f);
    // The water settings are outside the global data and stack their own overrides. One
    // WaterTransparency block was loaded, so the count is 1; reset has to clear this stack too,
    // and the depth is 4.0 again instead of the map's 9.0.
    EXPECT_EQ(engine.waterSettings().overrideCount(), 1u);
    engine.reset();
    EXPECT_EQ(TheWritableGlobalData, &base);
    EXPECT_FLOAT_EQ(TheWritableGlobalData->maxCameraHeight, 340.0f);
    EXPECT_EQ(engine.waterSettings().overrideCount(), 0u);
    EXPECT_FLOAT_EQ(engine.waterSettings().getTransparency()->transparentWaterDepth, 4.0f);
    // Called by hand, although the destructor would do it as well, so that the empty slot can be
    // checked while the test is still running.
    engine.shutdown();
    EXPECT_EQ(TheWritableGlobalData, nullptr);
}

// The message stream's step makes the stream and the command list; propagation runs the translators
// and moves what survives to the command list, which the logic step of the same update consumes and
// the engine's reset empties.
TEST(Win32GameEngine, StartsWithTheMessageStreamAndPropagatesItsMessagesEachUpdate)
{
    StartedOnSampleData<> started({});
    SampleDataEngine& engine = started.engine;
    ASSERT_EQ(engine.fatal, "");
    ASSERT_NE(TheMessageStream, nullptr);
    ASSERT_NE(TheCommandList, nullptr);
    // The step's subsystem and the global slot must name the same object. The cast converts the
    // slot's pointer to the base type first, so that both sides are addresses of the same part of
    // it.
    EXPECT_EQ(engine.subsystem(StartUpStep::MessageStream), static_cast<SubsystemInterface*>(TheMessageStream));
    EXPECT_EQ(engine.subsystemList()->find("TheCommandList"), static_cast<SubsystemInterface*>(TheCommandList));

    // The stream takes over the translator through the unique_ptr. The priority settles its place
    // among the other translators, so the class's own constant is passed and not a number chosen
    // here.
    TheMessageStream->addTranslator(std::make_unique<GameClientMessageDispatcher>(),
                                    GameClientMessageDispatcher::PRIORITY);
    // One message of raw input and one command go in. The raw key does not survive the
    // translators, while MSG_DO_STOP does, so the command list must hold exactly that one message:
    // the first is MSG_DO_STOP and it has no successor.
    TheMessageStream->newMessage(MSG_RAW_KEY_DOWN);
    TheMessageStream->newMessage(MSG_DO_STOP);
    engine.propagateMessages();
    EXPECT_TRUE(TheMessageStream->isEmpty());
    ASSERT_NE(TheCommandList->getFirstMessage(), nullptr);
    EXPECT_EQ(TheCommandList->getFirstMessage()->getType(), MSG_DO_STOP);
    EXPECT_EQ(TheCommandList->getFirstMessage()->next(), nullptr);

    // An update propagates too: the stream is empty after it.
    TheMessageStream->newMessage(MSG_DO_STOP);
    engine.update();
    ASSERT_EQ(engine.fatal, "");
    EXPECT_TRUE(TheMessageStream->isEmpty());

    // The message goes straight into the command list, past the stream and without a propagation.
    // Whatever empties the list afterwards is therefore the reset and not the logic step of an
    // update.
    TheCommandList->pushBack(new GameMessage(MSG_DO_STOP));
    engine.reset();
    EXPECT_TRUE(TheCommandList->isEmpty());
    engine.shutdown();
    EXPECT_EQ(TheMessageStream, nullptr);
    EXPECT_EQ(TheCommandList, nullptr);
}

// Window messages handed to the engine's window procedure reach a window through the keyboard or
// the mouse, the client's frame and the window translator: a click on a button, and a key press
// while it has the focus.
TEST(Win32GameEngine, WindowMessagesReachAWindowThroughTheClientsInput)
{
    StartedOnSampleData<> started({});
    SampleDataEngine& engine = started.engine;
    ASSERT_EQ(engine.fatal, "");
    ASSERT_NE(TheWindowManager, nullptr);
    // The driver plays the part of the operating system: its mouse and key calls become window
    // messages, which the function set below hands to the engine's own window procedure. Nothing
    // is put into the window manager directly, so the whole path from message to window is
    // exercised.
    Tests::WindowInputDriver driver(*TheWindowManager);
    driver.setWindowProcedure([&engine](const Os::WindowMessage& message) { return engine.mainWindowProc(message); });
    // The button starts at (30, 30) and is 40 by 20 in size, so it reaches to x = 70 and y = 50.
    // The pointer position (40, 40) used below lies well inside it.
    GameWindow* button = TheWindowManager->winCreate(nullptr, WIN_STATUS_ENABLED, 30, 30, 40, 20, nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    auto& watched = driver.watch(button, "Button");
    watched.uses = {WMSG_LEFT_DOWN, WMSG_LEFT_UP, WMSG_KEY};
    watched.takesFocus = true;

    // Move, press and release are all delivered before the one update. The client's frame must
    // keep them apart and in order, and not reduce them to the final state, in which the mouse
    // button is up again.
    driver.windowMouse(Os::WM_MOUSEMOVE, 40, 40);
    driver.windowMouse(Os::WM_LBUTTONDOWN, 40, 40, Os::MK_LBUTTON);
    driver.windowMouse(Os::WM_LBUTTONUP, 40, 40);
    engine.update();
    ASSERT_EQ(engine.fatal, "");
    // The focus is given by the test between the two updates, which is why the WMSG_INPUT_FOCUS
    // line stands after the click's lines and before the key's.
    TheWindowManager->setFocus(button);
    // The number is a scan code and not a character: 0x1E is 30 in decimal, and that 30 is what
    // the expected WMSG_KEY line shows.
    driver.windowKey(Os::WM_KEYDOWN, 0x1E); // A
    engine.update();
    ASSERT_EQ(engine.fatal, "");
    // The pointer came in the click's own frame, so the button hears it enter before the press; the
    // key's frame brings the position of the click's frame end.
    EXPECT_EQ(driver.linesOf("Button"),
              (std::vector<std::string>{"input Button WMSG_MOUSE_ENTERING 40,40", "input Button WMSG_LEFT_DOWN 40,40",
                                        "input Button WMSG_LEFT_UP 40,40", "system Button WMSG_INPUT_FOCUS 1",
                                        "input Button WMSG_KEY 30 2", "input Button WMSG_MOUSE_POSITION 40,40"}));
    // The window is destroyed while its manager still exists, which is no longer so after the
    // shutdown at the end of the test.
    TheWindowManager->winDestroy(button);

    // The scroll lock asks the setting each time (any case of "no" keeps the cursor free).
    engine.pumpWindowMessages();
    ASSERT_NE(TheWin32Mouse, nullptr);
    // The two values are tried on the same running engine, so a value read once and kept would
    // fail the second round. "No" is written with a capital to show that case does not matter;
    // with it the lock is refused, and with "yes" it is taken.
    for (const char* value : {"No", "yes"}) {
        engine.settings["Controls.HideCursorWhileDragging"] = value;
        TheWin32Mouse->setScrollLock(true);
        EXPECT_EQ(TheWin32Mouse->isScrollLocked(), std::string(value) == "yes") << value;
        // The lock is released after each value so that the next round does not start from a lock
        // the previous one left.
        TheWin32Mouse->setScrollLock(false);
    }
    engine.shutdown();
}

// Keys and typed characters reach a focused text entry in the order they were pressed, though the
// characters come with the window messages and the keys with the client frame's key list: a
// Backspace, an "x" and the Backspace's release in one pump turn "abc" into "abx"; then two
// Backspaces, a "y" and a "z" give "ayz".
TEST(Win32GameEngine, KeysAndTypedCharactersReachATextEntryInTheirOrder)
{
    StartedOnSampleData<> started({});
    SampleDataEngine& engine = started.engine;
    ASSERT_EQ(engine.fatal, "");
    ASSERT_NE(TheWindowManager, nullptr);
    Tests::WindowInputDriver driver(*TheWindowManager);
    driver.setWindowProcedure([&engine](const Os::WindowMessage& message) { return engine.mainWindowProc(message); });
    // (The engine without a display has no display strings: the entry's text needs some.)
    const Tests::MeasuredDisplayStringManager strings;
    // The instance data marks the window as an entry field, and the record carries what belongs to
    // a text entry alone. A maximum length of 64 keeps the limit far from the few characters typed
    // here, so no character is lost to it.
    WinInstanceData instance;
    instance.m_style = GWS_ENTRY_FIELD;
    TextEntryData record;
    record.maxTextLen = 64;
    GameWindow* entry = TheWindowManager->createTextEntry(nullptr, WIN_STATUS_ENABLED, 20, 20, 200, 20, &instance,
                                                          &record, nullptr, false);
    ASSERT_NE(entry, nullptr);
    TheWindowManager->setFocus(entry);
    // Sends one character message for each UTF-16 unit. It only queues input: the entry's text is
    // looked at after the following update.
    const auto type = [&](const std::u16string& text) {
        for (const char16_t unit : text)
            driver.windowCharacter(unit);
    };
    // The scan code of the Backspace key. Keys are passed as scan codes and typed characters as
    // text, which are the two separate routes whose order this test is about.
    constexpr uint8_t Backspace = 14;
    type(u"abc");
    engine.update();
    ASSERT_EQ(engine.fatal, "");
    ASSERT_EQ(std::u16string(textEntryContents(entry).str()), u"abc");

    // In the right order "abc" loses its c and gains an x: "abx". If the characters were handled
    // before the keys, "abcx" would lose the x again and the text would stay "abc".
    driver.windowKey(Os::WM_KEYDOWN, Backspace);
    type(u"x");
    driver.windowKey(Os::WM_KEYUP, Backspace);
    engine.update();
    EXPECT_EQ(std::u16string(textEntryContents(entry).str()), u"abx");

    // The two removals leave "a" of "abx", and the typed characters make it "ayz". With the
    // characters handled first, "abxyz" would lose its last two and end as "abx", so the result
    // again tells the two orders apart.
    for (int i = 0; i < 2; ++i) {
        driver.windowKey(Os::WM_KEYDOWN, Backspace);
        driver.windowKey(Os::WM_KEYUP, Backspace);
    }
    type(u"yz");
    engine.update();
    EXPECT_EQ(std::u16string(textEntryContents(entry).str()), u"ayz");
    // The entry must go before `strings`, which supplies its display text and is destroyed at the
    // end of this scope, earlier than the engine and its windows.
    TheWindowManager->winDestroy(entry);
    engine.shutdown();
}

// The client's and the audio manager's records start up from the sample data: the user's mapped
// images first with the game's over them, default files before normal files; a map's own particle
// systems and command buttons are undone by the engine's reset.
TEST(Win32GameEngine, StartsOnSampleDataWithTheClientAndAudioDefinitionRecords)
{
    Tests::TempFolder user;
    // One name clashes with an image of the game and one does not. The clash shows which file
    // wins: UserOwn.tga must not remain as the texture. UserBadge shows that the user's file was
    // read at all, for without it a file that had been ignored would pass the first check too.
    user.writeFile("INI/MappedImages/UserImages.ini",
                   "MappedImage SampleButtonStop\n  Texture = UserOwn.tga\nEnd\nMappedImage UserBadge\nEnd\n");
    StartedOnSampleData<> started({"-benutzerdaten", user.path()}, [&](const Tests::TempFolder& folder) {
        // The file mixes changes to known definitions with a new one. SampleDustPuff, the stop
        // button and the workshop's set must return to their old values on reset, whereas MapSpark
        // must disappear.
        folder.writeFile("Data/INI/MapOverride.ini",
                         "ParticleSystem SampleDustPuff\n  Gravity = -1.0\nEnd\nParticleSystem MapSpark\nEnd\n"
                         "CommandButton SampleCommand_Stop\n  TextLabel = MAP:Stop\nEnd\n"
                         "CommandSet SampleWorkshopCommandSet\n  1 = SampleCommand_Sell\nEnd\n");
    });
    SampleDataEngine& engine = started.engine;
    ASSERT_EQ(engine.fatal, "");
    // Every run has the audio device (silent without a sound output) and the logic's queue to it.
    ASSERT_NE(dynamic_cast<XAudio2AudioManager*>(TheAudio), nullptr);
    EXPECT_NE(TheLogicAudioQueue, nullptr);
    ClientDefinitionStores& client = engine.clientDefinitions();
    ASSERT_NE(TheGameClient, nullptr);
    ASSERT_NE(TheGameClient->images(), nullptr);
    EXPECT_EQ(TheMappedImageCollection, TheGameClient->images());
    EXPECT_EQ(TheAnim2DCollection, TheGameClient->animations());

    ImageCollection& images = *TheGameClient->images();
    // Three files speak about this image. The user's names one texture, the texture-size file
    // replaces it, and the hand-made file settles the size, so the result shows the order in which
    // they are read.
    const Image* stop = images.findImageByName("SampleButtonStop");
    ASSERT_NE(stop, nullptr);
    EXPECT_STREQ(stop->getFilename().str(), "SampleInterface512.tga"); // texture-size file over the user's
    EXPECT_EQ(stop->getImageSize(), (ICoord2D{64, 64}));               // hand-made file over both
    EXPECT_NE(images.findImageByName("UserBadge"), nullptr);
    ASSERT_NE(images.findImageByName("SampleBarBackground"), nullptr);
    EXPECT_NE(images.findImageByName("SampleBarBackground")->getStatus(), 0u);

    const Anim2DTemplate* pulse = TheGameClient->animations()->findTemplateByName("SampleBeaconPulse");
    ASSERT_NE(pulse, nullptr);
    ASSERT_EQ(pulse->getNumFrames(), 2);
    // Frames count from 0, so this is the second of the two. The frame must be the very image
    // object of the collection, which means that the name in the animation file was resolved
    // against it and no copy was made.
    EXPECT_EQ(pulse->getFrame(1), images.findImageByName("SampleBeacon2"));

    ASSERT_NE(TheParticleSystemManager, nullptr); // its init read the particle systems
    // This pointer is kept for the rest of the test. The map's file and the reset are both
    // observed through it, without another lookup.
    const ParticleSystemTemplate* dust = TheParticleSystemManager->findTemplateByName("SampleDustPuff");
    ASSERT_NE(dust, nullptr);
    EXPECT_FLOAT_EQ(dust->gravity, -0.05f);
    EXPECT_TRUE(dust->isOneShot);

    const CommandButton* stopButton = client.commandButtons().findCommandButton("SampleCommand_Stop");
    ASSERT_NE(stopButton, nullptr);
    // Two files contribute to the same button: the label from the default file survives although
    // the normal file adds the tooltip. A later block thus adds to the button here, while the
    // control bar scheme below is emptied by its second block.
    EXPECT_STREQ(stopButton->definition().textLabel.str(), "SAMPLE:Stop");            // default file
    EXPECT_STREQ(stopButton->definition().descriptLabel.str(), "SAMPLE:StopTooltip"); // normal file
    EXPECT_NE(client.commandButtons().findCommandButton("SampleCommand_Sell"), nullptr);

    // The default file's scheme, and the normal file's sample factions and observers.
    ASSERT_EQ(client.controlBarSchemes().getSchemes().size(), 4u);
    ASSERT_NE(client.controlBarSchemes().findScheme("SampleObserverScheme"), nullptr);
    const ControlBarScheme& scheme = *client.controlBarSchemes().getSchemes().front();
    EXPECT_EQ(scheme.screenCreationRes, (ICoord2D{1024, 768}));
    EXPECT_EQ(scheme.queueButtonImage, nullptr); // the normal file's block emptied the scheme
    // Layers are counted from 0. The single image in layer 2 must be the object from the image
    // collection, so the images have to be loaded before the schemes that name them.
    ASSERT_EQ(scheme.layers[2].size(), 1u);
    EXPECT_EQ(scheme.layers[2].front()->image, images.findImageByName("SampleBarBackground"));

    // The group-number look of its file, with the language's group-number font over the file's.
    ASSERT_NE(TheGameClient->drawGroupInfo(), nullptr);
    const DrawGroupInfo& groups = *TheGameClient->drawGroupInfo();
    EXPECT_STREQ(groups.fontName.str(), "Arial");
    EXPECT_EQ(groups.fontSize, 10);
    EXPECT_TRUE(groups.fontIsBold);
    EXPECT_TRUE(groups.positionY.isPixels);
    EXPECT_EQ(groups.positionY.pixels, -12);

    // The video player reads both movie lists at the client's step.
    ASSERT_NE(TheVideoPlayer, nullptr);
    ASSERT_EQ(TheVideoPlayer->videoCount(), 2);
    const Video* intro = TheVideoPlayer->findVideo("SampleIntro");
    ASSERT_NE(intro, nullptr);
    EXPECT_STREQ(intro->fileName.str(), "SampleIntroShort");
    EXPECT_TRUE(intro->comment.isEmpty()); // each block reads a new record

    // The path is written with backslashes, although the test created the file with forward
    // slashes. The load succeeds, as the changed values below show, so both spellings lead to the
    // same file.
    engine.definitionLoader()->loadFile("Data\\INI\\MapOverride.ini", DefinitionLoadMode::CreateOverrides, nullptr);
    // The pointer from before the load already shows the map's value. A particle system is
    // therefore changed in a way that existing pointers follow, and code that holds a template
    // sees the map's gravity of -1.0 at once.
    EXPECT_FLOAT_EQ(dust->gravity, -1.0f);
    EXPECT_NE(TheParticleSystemManager->findTemplateByName("MapSpark"), nullptr);
    EXPECT_STREQ(client.commandButtons().findCommandButton("SampleCommand_Stop")->definition().textLabel.str(),
                 "MAP:Stop");
    const CommandSet* workshopSet = client.commandSets().findCommandSet("SampleWorkshopCommandSet");
    ASSERT_NE(workshopSet, nullptr);
    // The map's block does not alter the game's set but leaves a temporary one in force under the
    // same name. Entry 1 in the file is slot 0 here and now holds the sell button; slot 1, which
    // the block does not mention, still has the trooper button of the game's set.
    EXPECT_TRUE(workshopSet->isTemporary());
    EXPECT_EQ(workshopSet->buttonAt(0), client.commandButtons().findCommandButton("SampleCommand_Sell"));
    EXPECT_EQ(workshopSet->buttonAt(1), client.commandButtons().findCommandButton("SampleCommand_BuildTrooper"));
    engine.reset();
    // The set is looked up afresh, since the earlier pointer named the temporary set that the
    // reset drops.
    workshopSet = client.commandSets().findCommandSet("SampleWorkshopCommandSet");
    ASSERT_NE(workshopSet, nullptr);
    EXPECT_FALSE(workshopSet->isTemporary()) << "the reset between games drops the map's set";
    EXPECT_EQ(workshopSet->buttonAt(0), client.commandButtons().findCommandButton("SampleCommand_BuildRover"));
    // The old pointer remains usable after the reset and shows the file's value again, whereas the
    // system that only the map defined can no longer be found.
    EXPECT_FLOAT_EQ(dust->gravity, -0.05f);
    EXPECT_EQ(TheParticleSystemManager->findTemplateByName("MapSpark"), nullptr);
    EXPECT_STREQ(client.commandButtons().findCommandButton("SampleCommand_Stop")->definition().textLabel.str(),
                 "SAMPLE:Stop");
}

// Sciences, ranks and special powers are made at their start-up steps and read their files; a map's
// own definitions override them until the reset between games.
TEST(Win32GameEngine, StartsWithTheSampleSciencesRanksAndSpecialPowers)
{
    // The map file changes an existing rank and adds a new special power, which are the two ways
    // in which a map can differ from the game's own definitions. Start-up leaves the file alone.
    StartedOnSampleData<> started({}, [&](const Tests::TempFolder& folder) {
        folder.writeFile("Data/INI/MapProgression.ini",
                         "Rank 2\n  SkillPointsNeeded = 1\nEnd\nSpecialPower MapStrike\nEnd\n");
    });
    SampleDataEngine& engine = started.engine;
    ASSERT_EQ(engine.fatal, "");
    ASSERT_TRUE(TheScienceStore != nullptr && TheRankInfoStore != nullptr && TheSpecialPowerStore != nullptr);
    // The whole list is compared, so a missing name, an additional one or a different order fails.
    // A new science in the sample data has to be entered here too.
    EXPECT_EQ(TheScienceStore->allScienceNames(),
              (std::vector<AsciiString>{"SCIENCE_SampleFaction", "SCIENCE_SampleRank1", "SCIENCE_SampleStrike"}));
    EXPECT_EQ(TheRankInfoStore->rankLevelCount(), 3);
    const SpecialPowerTemplate* strike = TheSpecialPowerStore->findTemplate("SuperweaponSampleStrike");
    ASSERT_NE(strike, nullptr);
    // The power stores the science as a resolved value and not as a name, so the sciences must be
    // known by the time the special powers are read.
    EXPECT_EQ(strike->getRequiredScience(), TheScienceStore->scienceTypeOfName("SCIENCE_SampleStrike"));
    // Times are held in frames. With 30 frames to the second, 20 seconds are 20 * 30 = 600.
    EXPECT_EQ(TheSpecialPowerStore->findTemplate("SpecialAbilitySampleScan")->definition().detectionTime,
              600u); // 20 seconds from the default template

    engine.definitionLoader()->loadFile("Data\\INI\\MapProgression.ini", DefinitionLoadMode::CreateOverrides, nullptr);
    // The rank is looked up again after each change and no pointer is kept, because an override
    // may stand in front of the original. The map's value is 1, and after the reset the file's 200
    // is back.
    EXPECT_EQ(TheRankInfoStore->rankInfo(2)->definition().skillPointsNeeded, 1);
    EXPECT_NE(TheSpecialPowerStore->findTemplate("MapStrike"), nullptr);
    engine.reset();
    EXPECT_EQ(TheRankInfoStore->rankInfo(2)->definition().skillPointsNeeded, 200);
    EXPECT_EQ(TheSpecialPowerStore->findTemplate("MapStrike"), nullptr);
    engine.shutdown();
    EXPECT_EQ(TheScienceStore, nullptr);
    EXPECT_EQ(TheSpecialPowerStore, nullptr);
}

// The AI is made at its start-up step and reads the default AI file, then the normal one.
TEST(Win32GameEngine, StartsWithTheSampleAIData)
{
    StartedOnSampleData<> started({});
    SampleDataEngine& engine = started.engine;
    ASSERT_EQ(engine.fatal, "");
    ASSERT_NE(TheAI, nullptr);
    const TAiData& ai = TheAI->getAiData();
    // At 30 frames a second, 67 ms are 2.01 frames. The stored value is 3, so the conversion
    // rounds up and a wait is not cut short.
    EXPECT_EQ(ai.forceIdleFrames, 3u);                      // default file: 67 ms
    EXPECT_EQ(ai.skirmishBaseDefenseExtraDistance, 150.0f); // normal file
    ASSERT_NE(ai.findSideInfo("SampleFaction"), nullptr);
    const AISkillSet& skills = ai.findSideInfo("SampleFaction")->skillSets[0];
    ASSERT_EQ(skills.count, 1);
    // The name in the AI file became the same science value that the store gives out, so the AI
    // data has to be read after the sciences.
    EXPECT_EQ(skills.sciences[0], TheScienceStore->scienceTypeOfName("SCIENCE_SampleStrike"));
    const AISideBuildList* builds = ai.findBuildList("SampleFaction");
    ASSERT_TRUE(builds != nullptr && builds->buildList != nullptr);
    // The first entry of the side's build list is looked at; it refers to its building by name.
    EXPECT_EQ(builds->buildList->templateName, "SampleWorkshop");
    EXPECT_EQ(TheAI->getPathfinder(), nullptr); // no map yet
    engine.shutdown();
    EXPECT_EQ(TheAI, nullptr);
}

// The sample object set loads at start-up (the default object file, then the object folder) with
// the bodies of its types; a module entry of a kind that is not built yet stops start-up.
TEST(Win32GameEngine, StartsOnSampleDataWithTheObjectTypes)
{
    {
        // The inner block ends the first engine, its folder and its command line before the second
        // start-up at the end of the test, since both runs set the same global slots and the same
        // process state.
        StartedOnSampleData<> started({});
        SampleDataEngine& engine = started.engine;
        ASSERT_EQ(engine.fatal, "");
        ASSERT_NE(TheThingFactory, nullptr);
        ThingFactory& things = *TheThingFactory;

        // Each type's name, then one line per entry of its final module lists (shown in the log).
        std::string dump;
        // The factory's chain begins with the type added last. Each new piece is put in front of
        // the text collected so far, which turns the order round: with A loaded before B, the loop
        // meets B and then A and ends with "A B". The text below thus follows the order of
        // loading.
        for (const ThingTemplate* thing = things.firstTemplate(); thing != nullptr;
             thing = thing->friend_getNextTemplate())
            dump = thing->getName().str() + (":\n" + Tests::moduleListDump(*thing)) + dump; // newest first
        std::printf("%s", dump.c_str());
        // A type contributes its name and then a line for each module: the list it is in, the
        // class, the tag and a hexadecimal number. "inherited" marks modules that a reskinned type
        // took over, as with SampleRoverDesert, and a type without modules, such as SampleStump,
        // has its name line alone. The text is compared as a whole, so a type or module added to
        // the sample data, or put in another order, has to be changed here as well.
        EXPECT_EQ(dump, "DefaultThingTemplate:\n"
                        "GenericBridge:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior BridgeBehavior ModuleTag_Bridge 0x007\n"
                        "SampleFootBridgeTower:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior BridgeTowerBehavior ModuleTag_Tower 0x006\n"
                        "SampleFootBridgeScaffold:\nBehavior BridgeScaffoldBehavior ModuleTag_Scaffold 0x001\n"
                        "SampleFootBridgeScaffoldSupport:\nBehavior BridgeScaffoldBehavior ModuleTag_Scaffold 0x001\n"
                        "SampleWorkshop:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior RadarUpgrade ModuleTag_RadarUpgrade 0x080\n"
                        "Behavior RadarUpdate ModuleTag_RadarUpdate 0x001\n"
                        "Behavior GrantUpgradeCreate ModuleTag_GrantRadar 0x008\n"
                        "Behavior AutoDepositUpdate ModuleTag_Deposit 0x001\n"
                        "Behavior StructureCollapseUpdate ModuleTag_Collapse 0x003\n"
                        "Behavior CreateCrateDie ModuleTag_Crate 0x002\n"
                        "Behavior ProductionUpdate ModuleTag_Production 0x003\n"
                        "Behavior QueueProductionExitUpdate ModuleTag_Exit 0x001\n"
                        "Behavior BaseRegenerateUpdate ModuleTag_Regen 0x005\n"
                        "Behavior OCLSpecialPower ModuleTag_AirDrop 0x100\n"
                        "Behavior SpecialPowerCreate ModuleTag_PowerCreate 0x008\n"
                        "Behavior SupplyCenterDockUpdate ModuleTag_SupplyDock 0x001\n"
                        "Behavior SupplyCenterCreate ModuleTag_SupplyCreate 0x008\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleDerrick:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior AutoDepositUpdate ModuleTag_Deposit 0x001\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SamplePowerPlant:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior PowerPlantUpgrade ModuleTag_PowerPlantUpgrade 0x080\n"
                        "Behavior OverchargeBehavior ModuleTag_Overcharge 0x005\n"
                        "Behavior PowerPlantUpdate ModuleTag_Rods 0x001\n"
                        "Behavior DestroyDie ModuleTag_Death 0x002\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleDepot:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior TransitionDamageFX ModuleTag_DamageFX 0x004\n"
                        "Behavior BoneFXUpdate ModuleTag_BoneFX 0x001\n"
                        "Behavior BoneFXDamage ModuleTag_BoneFXDamage 0x004\n"
                        "Behavior FlammableUpdate ModuleTag_Flammable 0x005\n"
                        "Behavior FireSpreadUpdate ModuleTag_FireSpread 0x001\n"
                        "Behavior DestroyDie ModuleTag_Death 0x002\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleDropZone:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior OCLUpdate ModuleTag_Drop 0x001\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleBeacon:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleBunker:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior GarrisonContain ModuleTag_Contain 0x057\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleDetectorTower:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior StealthDetectorUpdate ModuleTag_Detector 0x001\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleHealPad:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior AutoHealBehavior ModuleTag_Heal 0x085\n"
                        "SampleMine:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior MinefieldBehavior ModuleTag_Mine 0x017\n"
                        "SampleTunnel:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior TunnelContain ModuleTag_Contain 0x05F\n"
                        "SampleWarehouse:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior SupplyWarehouseDockUpdate ModuleTag_Dock 0x001\n"
                        "Behavior SupplyWarehouseCreate ModuleTag_SupplyCreate 0x008\n"
                        "Behavior SupplyWarehouseCripplingBehavior ModuleTag_Crippling 0x005\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleSupplyYard:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior SupplyWarehouseDockUpdate ModuleTag_Dock 0x001\n"
                        "Behavior SupplyWarehouseCreate ModuleTag_SupplyCreate 0x008\n"
                        "Behavior SupplyWarehouseCripplingBehavior ModuleTag_Crippling 0x005\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleSupplyCenter:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior SupplyCenterDockUpdate ModuleTag_SupplyDock 0x001\n"
                        "Behavior SupplyCenterCreate ModuleTag_SupplyCreate 0x008\n"
                        "Behavior DestroyDie ModuleTag_Death 0x002\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleRepairPad:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior RepairDockUpdate ModuleTag_Dock 0x001\n"
                        "SampleStrategyCenter:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior SpecialAbility ModuleTag_PlanPower 0x100\n"
                        "Behavior BattlePlanUpdate ModuleTag_Plans 0x001\n"
                        "Behavior StealthDetectorUpdate ModuleTag_Detector 0x001\n"
                        "SampleLauncher:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior OCLSpecialPower ModuleTag_Strike 0x100\n"
                        "Behavior MissileLauncherBuildingUpdate ModuleTag_Doors 0x001\n"
                        "Behavior SpecialPowerCreate ModuleTag_PowerCreate 0x008\n"
                        "SampleAirfield:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior ProductionUpdate ModuleTag_Production 0x003\n"
                        "Behavior ParkingPlaceBehavior ModuleTag_Parking 0x003\n"
                        "SampleWall:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior DestroyDie ModuleTag_Death 0x002\n"
                        // The commander's hacker building and special income building
                        "SampleInternetCenter:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior ProductionUpdate ModuleTag_Production 0x003\n"
                        "Behavior QueueProductionExitUpdate ModuleTag_Exit 0x001\n"
                        "Behavior InternetHackContain ModuleTag_Contain 0x057\n"
                        "Behavior DestroyDie ModuleTag_Death 0x002\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleBlackMarket:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior AutoDepositUpdate ModuleTag_Deposit 0x001\n"
                        "Behavior DestroyDie ModuleTag_Death 0x002\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleRover:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior ArmorUpgrade ModuleTag_ArmorUpgrade 0x080\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior CreateObjectDie ModuleTag_Hulk 0x002\n"
                        "Behavior InstantDeathBehavior ModuleTag_Death 0x002\n"
                        "Behavior EnemyNearUpdate ModuleTag_EnemyNear 0x001\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleTrooper:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior SlowDeathBehavior ModuleTag_Death 0x003\n"
                        "Behavior SquishCollide ModuleTag_Squish 0x010\n"
                        "Behavior PoisonedBehavior ModuleTag_Poison 0x005\n"
                        "Behavior ProneUpdate ModuleTag_Prone 0x001\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleRoverHulk:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior DestroyDie ModuleTag_Death 0x002\n"
                        "Behavior LifetimeUpdate ModuleTag_Lifetime 0x001\n"
                        "SampleSupplyCrate:\nBehavior MoneyCrateCollide ModuleTag_Crate 0x010\n"
                        "SampleRoverDesert:\nBehavior ActiveBody ModuleTag_Body 0x020 inherited\n"
                        "Behavior ArmorUpgrade ModuleTag_ArmorUpgrade 0x080 inherited\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001 inherited\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011 inherited\n"
                        "Behavior CreateObjectDie ModuleTag_Hulk 0x002 inherited\n"
                        "Behavior InstantDeathBehavior ModuleTag_Death 0x002 inherited\n"
                        "Behavior EnemyNearUpdate ModuleTag_EnemyNear 0x001 inherited\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400 inherited\n"
                        "SampleTree:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior ToppleUpdate ModuleTag_Topple 0x011\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleStump:\n"
                        "SampleTransport:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior TransportContain ModuleTag_Contain 0x057\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleInfiltrator:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior StealthUpdate ModuleTag_Stealth 0x001\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleArtillery:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior DeployStyleAIUpdate ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior InstantDeathBehavior ModuleTag_Death 0x002\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleTracer:\n"
                        "SampleShell:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior DumbProjectileBehavior ModuleTag_Flight 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior HeightDieUpdate ModuleTag_HeightDie 0x001\n"
                        "SampleParachute:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior ParachuteContain ModuleTag_Contain 0x057\n"
                        "Behavior DestroyDie ModuleTag_Death 0x002\n"
                        "SampleDrone:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior SlavedUpdate ModuleTag_Slaved 0x001\n"
                        "SampleDroneCarrier:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior SpawnBehavior ModuleTag_Spawn 0x007\n"
                        "Behavior DefaultProductionExitUpdate ModuleTag_Exit 0x001\n"
                        "SampleSaboteur:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior SpecialAbility ModuleTag_CapturePower 0x100\n"
                        "Behavior SpecialAbilityUpdate ModuleTag_Capture 0x001\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleSapper:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior SpecialAbility ModuleTag_CapturePower 0x100\n"
                        "Behavior SpecialAbilityUpdate ModuleTag_Capture 0x001\n"
                        "Behavior SquishCollide ModuleTag_Squish 0x010\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleHijacker:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior ConvertToHijackedVehicleCrateCollide ModuleTag_Hijack 0x010\n"
                        "Behavior HijackerUpdate ModuleTag_Hijacker 0x001\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleSupplyTruck:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior SupplyTruckAIUpdate ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior DestroyDie ModuleTag_Death 0x002\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleDozer:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior DozerAIUpdate ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior DestroyDie ModuleTag_Death 0x002\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleWorker:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior WorkerAIUpdate ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleJet:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior JetAIUpdate ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "SampleHelicopter:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior JetAIUpdate ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "SampleMissileLauncher:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleMissile:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior MissileAIUpdate ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "SampleLocomotive:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior RailroadBehavior ModuleTag_Rail 0x011\n"
                        "SampleCarriage:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior RailroadBehavior ModuleTag_Rail 0x011\n"
                        "SampleRailedTransport:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior RailedTransportAIUpdate ModuleTag_AI 0x001\n"
                        "Behavior RailedTransportDockUpdate ModuleTag_Dock 0x001\n"
                        "Behavior RailedTransportContain ModuleTag_Contain 0x057\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "SampleCargoPlane:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior DeliverPayloadAIUpdate ModuleTag_AI 0x001\n"
                        "Behavior TransportContain ModuleTag_Contain 0x057\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "SampleBoobyTrap:\nBehavior StickyBombUpdate ModuleTag_Sticky 0x001\n"
                        // Hackers and assault transports
                        "SampleHacker:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior HackInternetAIUpdate ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleAssaultTransport:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior AssaultTransportAIUpdate ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior TransportContain ModuleTag_Contain 0x057\n"
                        // Transport helicopter
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleTransportHelicopter:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior ChinookAIUpdate ModuleTag_AI 0x001\n"
                        "Behavior TransportContain ModuleTag_Contain 0x057\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "SampleRope:\n"
                        // The commander's anti-air and detector vehicles, base defence and second
                        // war factory
                        "SampleFlakTrack:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleScoutCar:\nBehavior ActiveBody ModuleTag_Body 0x020\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Behavior PhysicsBehavior ModuleTag_Physics 0x011\n"
                        "Behavior StealthDetectorUpdate ModuleTag_Detector 0x001\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleTurret:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n"
                        "SampleVehicleBay:\nBehavior StructureBody ModuleTag_Body 0x020\n"
                        "Behavior ProductionUpdate ModuleTag_Production 0x003\n"
                        "Behavior QueueProductionExitUpdate ModuleTag_Exit 0x001\n"
                        "Draw Y3DModelDraw ModuleTag_Draw 0x400\n");

        // The rover is drawn by a model draw of both its states, and the engine installed the bone
        // source the logic reads them through (bones resolve only in logic time: none are known here).
        ASSERT_NE(TheBoneSource, nullptr);
        const ThingTemplate* boned = things.findTemplateByName("SampleRover");
        ASSERT_NE(boned, nullptr);
        const ModuleInfo::Entry& drawEntry = boned->getDrawModuleInfo().entries().at(0);
        // Both conditions stand in one assertion, in this order, so that the second is not
        // evaluated on an entry without data. It also guards the next lines, which use the model
        // draw's data directly.
        ASSERT_TRUE(drawEntry.data != nullptr && drawEntry.data->getAsModelDrawModuleData() != nullptr);
        EXPECT_EQ(drawEntry.data->getAsModelDrawModuleData()->conditionStates().size(), 2u);
        // The count is 0 although the model has barrels, because the game is neither running its
        // logic nor being loaded here. The barrel test further down asks the same question with
        // loading switched on and gets 2.
        EXPECT_EQ(TheBoneSource->getBarrelCount(*boned, ModelConditionFlags(), 0), 0);

        // The upgrade centre read both upgrade files after its veterancy upgrades (bits 0 to 2), and
        // the upgrade names of the object types resolved through it at start-up.
        ASSERT_NE(TheUpgradeCenter, nullptr);
        const UpgradeTemplate* armorUpgrade = TheUpgradeCenter->findUpgrade(AsciiString("Upgrade_SampleArmor"));
        ASSERT_NE(armorUpgrade, nullptr);
        // The veterancy upgrades occupy bits 0 to 2 and DefaultUpgrade takes bit 3, so this one
        // gets bit 4, a mask of 16. The bit depends on the order of the upgrade files; an upgrade
        // placed before it would move it.
        EXPECT_EQ(armorUpgrade->getUpgradeMask().words[0], uint64_t{1} << 4); // after DefaultUpgrade
        EXPECT_EQ(armorUpgrade->getUpgradeType(), UPGRADE_TYPE_PLAYER);
        ASSERT_NE(TheUpgradeCenter->findUpgrade(AsciiString("Upgrade_SampleRadar")), nullptr);
        EXPECT_EQ(TheUpgradeCenter->findUpgrade(AsciiString("Upgrade_SampleRadar"))->getUpgradeType(),
                  UPGRADE_TYPE_OBJECT);
        UpgradeMaskType resolved;
        ASSERT_NE(TheXferServices, nullptr);
        // This is the route by which other code turns an upgrade's name into a mask without
        // knowing the upgrade centre. The return value says whether the name was found.
        EXPECT_TRUE(TheXferServices->findUpgradeMask(AsciiString("Upgrade_SampleArmor"), resolved));

        // The factions: every "PlayerTemplate" block read, none skipped.
        ASSERT_NE(ThePlayerTemplateStore, nullptr);
        // The count and the names are checked together: four templates and these four names, so
        // there is none besides them. A name that is not found gives a negative index.
        EXPECT_EQ(ThePlayerTemplateStore->templateCount(), 4);
        for (const char* faction : {"SampleBlue", "SampleRed", "FactionCivilian", "FactionObserver"})
            EXPECT_GE(ThePlayerTemplateStore->indexOfName(AsciiString(faction)), 0) << faction;
        // A block that cannot be read is skipped with a line in the engine log and does not stop
        // start-up, so a clean start alone does not prove that everything was read. The lines are
        // fetched once, after start-up, and searched again below for the command sets and the
        // crates.
        const std::vector<std::string> logLines = theEngineLog().recentLines();
        // Both pieces of text must occur in the same line. A line that only mentions such a block,
        // or that reports something else as skipped, does not count.
        EXPECT_TRUE(std::none_of(logLines.begin(), logLines.end(), [](const std::string& line) {
            return line.find("PlayerTemplate block") != std::string::npos && line.find("skipped") != std::string::npos;
        }));

        // The command sets are logic data without a window too: the workshop's set holds its
        // unit-build buttons in the slots the set file gives them, and no set block was skipped.
        ASSERT_TRUE(TheCommandSetStore != nullptr && TheCommandButtonStore != nullptr);
        const CommandSet* workshopSet = TheCommandSetStore->findCommandSet("SampleWorkshopCommandSet");
        ASSERT_NE(workshopSet, nullptr);
        // The slots are checked for null before they are used below. A comparison of an empty slot
        // with a button that was not found would otherwise hold, with null on both sides.
        ASSERT_TRUE(workshopSet->buttonAt(0) != nullptr && workshopSet->buttonAt(1) != nullptr);
        EXPECT_EQ(workshopSet->buttonAt(0), TheCommandButtonStore->findCommandButton("SampleCommand_BuildRover"));
        EXPECT_EQ(workshopSet->buttonAt(1), TheCommandButtonStore->findCommandButton("SampleCommand_BuildTrooper"));
        // The button refers to the type itself and not to its name. Buttons and object types come
        // from different files, so the reference is complete only once both have been read.
        EXPECT_EQ(workshopSet->buttonAt(0)->definition().thingTemplate, things.findTemplateByName("SampleRover"));
        EXPECT_EQ(workshopSet->buttonAt(1)->definition().thingTemplate, things.findTemplateByName("SampleTrooper"));
        EXPECT_EQ(workshopSet->buttonAt(2), TheCommandButtonStore->findCommandButton("SampleCommand_BuildDozer"));
        EXPECT_EQ(workshopSet->buttonAt(3), TheCommandButtonStore->findCommandButton("SampleCommand_BuildSapper"));
        // What every context of the command bar needs is buildable: the workshop makes a carrier
        // with its exit buttons, the dozer a bunker and a drop zone, and each faction has a beacon.
        ASSERT_NE(workshopSet->buttonAt(5), nullptr);
        // Naming the type here ties the slot to what it builds: a button in the right place but
        // with another type would fail.
        EXPECT_EQ(workshopSet->buttonAt(5)->definition().thingTemplate, things.findTemplateByName("SampleTransport"));
        const CommandSet* carrierSet = TheCommandSetStore->findCommandSet("SampleTransportCommandSet");
        ASSERT_NE(carrierSet, nullptr);
        EXPECT_EQ(carrierSet->buttonAt(0), TheCommandButtonStore->findCommandButton("Command_TransportExit"));
        // The dozer's set constructs the workshop, the bunker and the drop zone.
        const CommandSet* dozerSet = TheCommandSetStore->findCommandSet("SampleDozerCommandSet");
        ASSERT_TRUE(dozerSet != nullptr && dozerSet->buttonAt(0) != nullptr);
        EXPECT_EQ(dozerSet->buttonAt(0)->definition().thingTemplate, things.findTemplateByName("SampleWorkshop"));
        ASSERT_TRUE(dozerSet->buttonAt(4) != nullptr && dozerSet->buttonAt(5) != nullptr);
        EXPECT_EQ(dozerSet->buttonAt(4)->definition().thingTemplate, things.findTemplateByName("SampleBunker"));
        EXPECT_EQ(dozerSet->buttonAt(5)->definition().thingTemplate, things.findTemplateByName("SampleDropZone"));
        EXPECT_STREQ(things.findTemplateByName("SampleBunker")->getCommandSetString().str(), "SampleBunkerCommandSet");
        // The template is fetched by the index that belongs to the name. That the index is not
        // negative was tested above for both factions.
        for (const char* faction : {"SampleBlue", "SampleRed"})
            EXPECT_STREQ(ThePlayerTemplateStore->templateAt(ThePlayerTemplateStore->indexOfName(AsciiString(faction)))
                             ->getBeaconName()
                             .str(),
                         "SampleBeacon")
                << faction;
        EXPECT_STREQ(things.findTemplateByName("SampleWorkshop")->getCommandSetString().str(),
                     "SampleWorkshopCommandSet");
        EXPECT_TRUE(std::none_of(logLines.begin(), logLines.end(), [](const std::string& line) {
            return line.find("CommandSet block") != std::string::npos && line.find("skipped") != std::string::npos;
        }));

        const ThingTemplate* workshop = things.findTemplateByName("SampleWorkshop");
        const ThingTemplate* rover = things.findTemplateByName("SampleRover");
        const ThingTemplate* trooper = things.findTemplateByName("SampleTrooper");
        const ThingTemplate* desert = things.findTemplateByName("SampleRoverDesert");
        // The four pointers are checked together because nearly all of the assertions that follow
        // read through one of them.
        ASSERT_TRUE(workshop && rover && trooper && desert);
        EXPECT_TRUE(workshop->isBuildFacility());
        EXPECT_EQ(workshop->getArmorTemplateSets().size(), 1u);
        EXPECT_EQ(rover->getVisionRange(), 100.0f); // from the default type
        // The armor store read Armor.ini before the object types named its armors.
        ASSERT_EQ(rover->getArmorTemplateSets().size(), 2u);
        ASSERT_NE(TheArmorStore, nullptr);
        EXPECT_EQ(rover->getArmorTemplateSets()[0].armor, TheArmorStore->findArmorTemplate("SampleVehicleArmor"));
        EXPECT_EQ(rover->getArmorTemplateSets()[1].armor, TheArmorStore->findArmorTemplate("SampleUpgradedArmor"));
        // The comparisons with the store would also hold if neither side had found an armor, null
        // being equal to null. These checks rule that out.
        EXPECT_NE(rover->getArmorTemplateSets()[0].armor, nullptr);
        EXPECT_NE(rover->getArmorTemplateSets()[1].armor, nullptr);
        EXPECT_NE(workshop->getArmorTemplateSets()[0].armor, nullptr);
        ASSERT_NE(TheDamageFXStore, nullptr);
        EXPECT_NE(TheDamageFXStore->findDamageFX("SampleDamageFX"), nullptr);
        ASSERT_EQ(rover->getWeaponTemplateSets().size(), 2u);
        // Conditions of 0 mark the set that applies without a special state. The second set has
        // conditions of its own, which is what allows the rover to carry other weapons in that
        // state.
        EXPECT_EQ(rover->getWeaponTemplateSets()[0].getConditions(), 0u);
        EXPECT_NE(rover->getWeaponTemplateSets()[1].getConditions(), 0u);
        EXPECT_TRUE(rover->getWeaponTemplateSets()[1].isShareWeaponReloadTime());
        ASSERT_EQ(trooper->getPrerequisites().size(), 1u);
        // While the types are being loaded, a prerequisite may name one that has not been read
        // yet. The name is therefore turned into a pointer in a later pass, and here it must be
        // the workshop itself.
        EXPECT_EQ(trooper->getPrerequisites()[0].getUnit(0), workshop); // resolved after loading
        EXPECT_TRUE(trooper->isKindOf(KindOfMaskType::bitOf("INFANTRY")));
        // A reskinned type remembers its origin and counts as the same type, so a question about
        // the rover holds for the desert version too. It also took over both weapon sets.
        EXPECT_EQ(desert->getReskinnedFrom(), rover);
        EXPECT_TRUE(desert->isSameTypeAs(rover));
        EXPECT_EQ(desert->getWeaponTemplateSets().size(), 2u);
        EXPECT_EQ(desert->getTemplateGeometryInfo().getMajorRadius(), 13.0f);

        // The weapon store read the sample weapons before the object types named them.
        ASSERT_NE(TheWeaponStore, nullptr);
        const WeaponTemplateSet& veteran = rover->getWeaponTemplateSets()[1];
        // The set must have both weapons before their names can be read. The first set is examined
        // further down through its fire effect.
        ASSERT_NE(veteran.getNth(PRIMARY_WEAPON), nullptr);
        ASSERT_NE(veteran.getNth(SECONDARY_WEAPON), nullptr);
        EXPECT_STREQ(veteran.getNth(PRIMARY_WEAPON)->getName().str(), "SampleHeavyCannon");
        EXPECT_STREQ(veteran.getNth(SECONDARY_WEAPON)->getName().str(), "SampleMachineGun");
        ASSERT_NE(trooper->getWeaponTemplateSets()[0].getNth(PRIMARY_WEAPON), nullptr);
        EXPECT_STREQ(trooper->getWeaponTemplateSets()[0].getNth(PRIMARY_WEAPON)->getName().str(), "SampleRifle");

        // The locomotor store read the sample locomotors at its own step.
        ASSERT_NE(TheLocomotorStore, nullptr);
        // The count covers the whole of the sample locomotors, so adding one to the data means
        // changing this number.
        EXPECT_EQ(TheLocomotorStore->getTemplateCount(), 9u);
        const LocomotorTemplate* wheels =
            TheLocomotorStore->findTemplate(TheNameKeyGenerator->nameToKey("SampleRoverWheels"));
        ASSERT_NE(wheels, nullptr);
        EXPECT_EQ(wheels->values().appearance, LOCO_WHEELS_FOUR);
        EXPECT_TRUE(wheels->values().canMoveBackward);
        // The creation lists of both files, by name.
        ASSERT_NE(TheObjectCreationListStore, nullptr);
        EXPECT_NE(TheObjectCreationListStore->findByName("OCL_SampleNothing"), nullptr);
        ASSERT_NE(TheObjectCreationListStore->findByName("OCL_SampleRoverWreck"), nullptr);
        EXPECT_EQ(TheObjectCreationListStore->findByName("OCL_SampleRoverWreck")->getNuggets().size(), 3u);
        EXPECT_NE(TheObjectCreationListStore->findByName("OCL_SampleRoverHulk"), nullptr);
        // The effect lists of both files; the sample cannon names its fire effect.
        ASSERT_NE(TheFXListStore, nullptr);
        EXPECT_NE(TheFXListStore->findByName("FX_SampleNothing"), nullptr);
        ASSERT_NE(TheFXListStore->findByName("SampleCannonFire"), nullptr);
        EXPECT_EQ(TheFXListStore->findByName("SampleCannonFire")->nuggets().size(), 3u);
        // The weapon holds the effect list itself, found by name when the weapon was read. Since
        // the list was checked for null above, equal pointers mean that the cannon really has its
        // effect.
        EXPECT_EQ(rover->getWeaponTemplateSets()[0].getNth(PRIMARY_WEAPON)->findFireFX(0),
                  TheFXListStore->findByName("SampleCannonFire"));
        // The crate store read both crate files; no crate block was skipped.
        ASSERT_NE(TheCrateSystem, nullptr);
        ASSERT_NE(TheCrateSystem->findCrateTemplate(AsciiString("DefaultCrate")), nullptr);
        const CrateTemplate* sampleCrate = TheCrateSystem->findCrateTemplate(AsciiString("SampleCrateData"));
        ASSERT_NE(sampleCrate, nullptr);
        // 0.5 has an exact binary form, so plain equality is enough and no tolerance is needed.
        EXPECT_EQ(sampleCrate->values().creationChance, 0.5f);
        ASSERT_EQ(sampleCrate->values().crateObjects.size(), 1u);
        // The crate names the object it drops as text. SampleSupplyCrate is also among the types
        // in the module list above, so the name leads to an existing type.
        EXPECT_STREQ(sampleCrate->values().crateObjects[0].first.str(), "SampleSupplyCrate");
        EXPECT_TRUE(std::none_of(logLines.begin(), logLines.end(), [](const std::string& line) {
            return line.find("CrateData block") != std::string::npos && line.find("skipped") != std::string::npos;
        }));
        engine.shutdown();
        EXPECT_EQ(TheThingFactory, nullptr);
    }

    // Every behaviour kind has its class now: a module name that no kind has stops start-up.
    StartedOnSampleData<> started({}, [&](const Tests::TempFolder& folder) {
        // Object files are collected from their folder, so putting the file there is enough to
        // have it read. Its module class does not exist, and apart from this file the run equals
        // the first one, so the failure must come from it.
        folder.writeFile("Data/INI/Object/Extra.ini",
                         "Object Extra\n  Behavior = NoSuchUpdate ModuleTag_AI\n  End\nEnd\n");
    });
    SampleDataEngine& engine = started.engine;
    // It is only required that start-up reported an error; the wording is left open.
    EXPECT_NE(engine.fatal, "");
}

TEST(Win32GameEngine, ReadsTheRoversBarrelsThroughTheBoneSource)
{
    StartedOnSampleData<> started({});
    SampleDataEngine& engine = started.engine;
    ASSERT_EQ(engine.fatal, "");
    ASSERT_NE(TheThingFactory, nullptr);
    ThingFactory& things = *TheThingFactory;
    // The rover's bones come from its model through the engine's bone source, with no drawable:
    // both states of its draw, two primary barrels (BARREL01-02) launching from their muzzles.
    // Bones resolve only in logic time (a game being loaded is one); outside it nothing is known.
    ASSERT_NE(TheBoneSource, nullptr);
    ASSERT_NE(TheGameLogic, nullptr);
    const ThingTemplate* boned = things.findTemplateByName("SampleRover");
    ASSERT_NE(boned, nullptr);
    // Marks the game as being loaded, which makes bones available without running a logic frame.
    // The mark is taken back at the end of the test, before the engine shuts down.
    TheGameLogic->setLoadingGame(true);
    // The last argument is the weapon slot: slot 0, the primary weapon, has two barrels and slot 1
    // has none.
    EXPECT_EQ(TheBoneSource->getBarrelCount(*boned, ModelConditionFlags(), 0), 2);
    EXPECT_EQ(TheBoneSource->getBarrelCount(*boned, ModelConditionFlags(), 1), 0);
    Matrix3D muzzle;
    // The arguments after the state are the weapon slot and the barrel, both counted from 0, so
    // barrel 1 is BARREL02. The offsets of turret, barrel and muzzle add up along the chain of
    // bones, which the sums beside the next lines show.
    EXPECT_TRUE(TheBoneSource->findLaunchBone(*boned, ModelConditionFlags(), 0, 1, muzzle));
    EXPECT_FLOAT_EQ(muzzle.Get_Translation().X, 8.0f);  // turret 0 + barrel 2 + muzzle 6
    EXPECT_FLOAT_EQ(muzzle.Get_Translation().Y, -1.0f); // BARREL02
    EXPECT_FLOAT_EQ(muzzle.Get_Translation().Z, 7.5f);  // turret 6 + barrel 1.5
    float restAngle = -1.0f;
    float restPitch = -1.0f;
    // A turret at rest has angles of its own, returned through the last two arguments. The test
    // asks only whether the model has such a turret, as the return value says.
    EXPECT_TRUE(TheBoneSource->getTurretRestAngles(*boned, ModelConditionFlags(), 0, restAngle, restPitch));
    // Badly damaged, the bones are those of the recoil's last frame: BARREL01 half a unit back.
    ModelConditionFlags wrecked;
    wrecked.set(ModelConditionFlags::bitOf("REALLYDAMAGED"));
    EXPECT_EQ(TheBoneSource->getBarrelCount(*boned, wrecked, 0), 2);
    // Now barrel 0 is asked for, that is BARREL01. Its muzzle would lie at 0 + 2 + 6 = 8 along X,
    // and the recoil takes half a unit off: 7.5. Y is 1.0 where BARREL02 had -1.0, the two barrels
    // lying on either side of the middle.
    EXPECT_TRUE(TheBoneSource->findLaunchBone(*boned, wrecked, 0, 0, muzzle));
    EXPECT_FLOAT_EQ(muzzle.Get_Translation().X, 7.5f);
    EXPECT_FLOAT_EQ(muzzle.Get_Translation().Y, 1.0f);
    TheGameLogic->setLoadingGame(false);
}

// The client's and the audio manager's files stay out of the game data CRC, but each is required:
// a missing one stops start-up.
TEST(Win32GameEngine, ClientAndAudioDefinitionFilesAreRequiredButOutsideTheGameDataCRC)
{
    // Starts a whole engine on a fresh copy in which one file has been written, and returns the
    // resulting checksum. The value is read before the engine is destroyed at the end of the
    // function. 0 stands for a run without global data.
    const auto gameDataCRC = [](const char* file, const char* content) {
        StartedOnSampleData<> started({}, [&](const Tests::TempFolder& folder) { folder.writeFile(file, content); });
        SampleDataEngine& engine = started.engine;
        EXPECT_EQ(engine.fatal, "") << file;
        return TheWritableGlobalData != nullptr ? TheWritableGlobalData->getGameDataCRC() : 0u;
    };
    // The reference run writes a file too, but one whose content plays no part in start-up. The
    // runs to be compared thus differ only in which file was written.
    const uint32_t base = gameDataCRC("Data/Unread.txt", "");
    // Without this check, runs that all failed to produce a checksum would agree on 0 and the
    // comparisons below would say nothing.
    ASSERT_NE(base, 0u);
    // The first case writes different content under a name that start-up requires, and the second
    // adds a file to a folder. Neither a change nor an addition may move the checksum.
    EXPECT_EQ(gameDataCRC("Data/INI/ParticleSystem.ini", "ParticleSystem Other\n  Gravity = 2\nEnd\n"), base);
    EXPECT_EQ(gameDataCRC("Data/INI/MappedImages/HandCreated/More.ini", "MappedImage More\nEnd\n"), base);

    for (const char* file : {"Data/INI/ParticleSystem.ini", "Data/INI/Default/Video.ini", "Data/INI/DrawGroupInfo.ini",
                             "Data/INI/Default/ControlBarScheme.ini"}) {
        // Each round works on its own copy, so exactly one file is missing at a time and the error
        // can be put down to it.
        StartedOnSampleData<> started(
            {}, [&](const Tests::TempFolder& folder) { std::filesystem::remove(folder.path(file)); });
        SampleDataEngine& engine = started.engine;
        EXPECT_NE(engine.fatal, "") << file;
        // The bare error code names no file; the engine log does.
        const std::string name = std::filesystem::path(file).filename().string();
        const std::vector<std::string> lines = theEngineLog().recentLines();
        // The line is searched for in two pieces, because the folder and the kind of slash in
        // front of the file name are left open. The quote after the name makes sure that the name
        // ends there. The four names differ, so a line left from an earlier round does not satisfy
        // a later one.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("definition file '") != std::string::npos &&
                   line.find(name + "' not found") != std::string::npos;
        })) << file;
    }
}

// The platform engine with its own settings store over the user data folder of the command line.
class StoreSettingsEngine : public Win32GameEngine {
public:
    // settingValue is not overridden here, in contrast to SampleDataEngine. That is the point of
    // the class: questions about settings take the engine's normal way to the store.
    StoreSettingsEngine() : Win32GameEngine(nullptr) {}
    void reportFatalError(const std::string& text) override { fatal = text; }

    std::string fatal;
};

// The user's Settings.ini reaches the global data, the mounts and the prefetch; a switch wins over
// it for the run; a change is saved at shutdown unless the run is a test run.
TEST(Win32GameEngine, TakesSettingsFromTheStoreAndSavesThemAtShutdown)
{
    // The folder is made outside both blocks because the second run has to find what the first one
    // saved.
    Tests::TempFolder user;
    user.writeFile("Settings.ini", "[Controls]\r\nScrollFactor = 40\r\n[Display]\r\nGamma = 70\r\n"
                                   "[System]\r\nPrefetchArchives = no\r\n[Mods]\r\nActive = Demo\r\n");
    user.writeFile("Mods/Demo/mod.txt", "name=Demo\nversion=1\n");
    user.writeFile("Mods/Other/mod.txt", "name=Other\nversion=1\n");
    // Returns the tag of the mounted mods as a string of its own, so that it can still be used
    // after the engine has gone. "none" means that there is no archive subsystem; it contains
    // neither mod's name, so a search for one fails as it should.
    const auto mountedMods = [](StoreSettingsEngine& engine) {
        auto* archives = static_cast<ArchiveFileSystemSubsystem*>(engine.subsystem(StartUpStep::ArchiveFileSystem));
        return archives != nullptr ? std::string(archives->archives().getModTag().str()) : std::string("none");
    };
    {
        StartedOnSampleData<StoreSettingsEngine> started({"-benutzerdaten", user.path()});
        StoreSettingsEngine& engine = started.engine;
        ASSERT_EQ(engine.fatal, "");
        const GlobalData& base = *TheWritableGlobalData;
        // The setting is a percentage: 40 becomes a factor of 0.4.
        EXPECT_FLOAT_EQ(base.keyboardScrollSpeedFactor, 0.4f);
        // The expected value is computed with the function that belongs to the setting, so the
        // test does not depend on the shape of the gamma curve. What it checks is that the 70 from
        // the file arrived.
        EXPECT_FLOAT_EQ(base.gammaFactor, GlobalData::gammaFactorFromSetting(70));
        EXPECT_NE(mountedMods(engine).find("Demo"), std::string::npos);
        auto* archives = static_cast<ArchiveFileSystemSubsystem*>(engine.subsystem(StartUpStep::ArchiveFileSystem));
        ASSERT_NE(archives, nullptr);
        // Prefetching is switched off in the file, so this shows that the setting is known by the
        // time the archives are mounted.
        EXPECT_FALSE(archives->isPrefetching());
        // The change is made to the store while the engine is running. It is meant for the file,
        // which is read again only after the shutdown below.
        ASSERT_TRUE(SettingsStore::instance().setValue("Controls.ScrollFactor", "55"));
        engine.shutdown();
    }
    const std::string saved = Tests::readFileText(user.path("Settings.ini"));
    // The new value must be in the file, and so must the gamma that nobody changed: saving keeps
    // the other entries.
    EXPECT_NE(saved.find("ScrollFactor = 55\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Gamma = 70\r\n"), std::string::npos) << saved;
    {
        // The switches go against two entries of the file, gamma 70 and the mod Demo. The scroll
        // factor has no switch and must therefore come from the file, as the 55 that the first run
        // saved.
        StartedOnSampleData<StoreSettingsEngine> started(
            {"-benutzerdaten", user.path(), "-gamma", "30", "-mod", "Other", "-runner"});
        StoreSettingsEngine& engine = started.engine;
        ASSERT_EQ(engine.fatal, "");
        EXPECT_FLOAT_EQ(TheWritableGlobalData->gammaFactor, GlobalData::gammaFactorFromSetting(30));
        EXPECT_FLOAT_EQ(TheWritableGlobalData->keyboardScrollSpeedFactor, 0.55f);
        const std::string mods = mountedMods(engine);
        EXPECT_NE(mods.find("Other"), std::string::npos) << mods;
        // The mod from the switch replaces the one in the settings; the two are not mounted side
        // by side.
        EXPECT_EQ(mods.find("Demo"), std::string::npos) << mods;
        ASSERT_TRUE(SettingsStore::instance().setValue("Controls.ScrollFactor", "10"));
    }
    // The whole file is compared with its state after the first run. Neither the 10 set above nor
    // the values of the switches may have reached it.
    EXPECT_EQ(Tests::readFileText(user.path("Settings.ini")), saved);
    // The store ends with its engine. If it stayed, the next engine would meet settings from a
    // folder that no longer exists.
    EXPECT_EQ(SettingsStore::existing(), nullptr);
}

// With an audio device the engine wires its manager: the logic-audio queue over it, the category
// switches from the global data, window focus, and a reset that empties the queue first.
class QueueWatchingAudioDevice : public Tests::RecordingAudioDevice {
public:
    using RecordingAudioDevice::RecordingAudioDevice;
    // Looks at the queue before passing the call on, so the number is the state in which the
    // engine hands over to the device. The base class must still be called, since it does the
    // actual reset and recording.
    void reset() override
    {
        queuedAtReset = TheLogicAudioQueue != nullptr ? static_cast<int>(TheLogicAudioQueue->pendingRecordCount()) : -1;
        RecordingAudioDevice::reset();
    }
    // Stays at -1 until a reset arrives, and is set to -1 again if there is no queue by then. A 0
    // therefore means that a queue existed and was empty.
    int queuedAtReset = -1;
};

class AudioEngine : public SampleDataEngine {
public:
    // Makes the recording device in place of the real one and keeps a plain pointer to it. The
    // pointer is taken before the unique_ptr is returned, as the engine owns the device from then
    // on; it is valid only until the engine destroys the device.
    std::unique_ptr<AudioManager> createAudioDevice(AudioManagerSetup setup) override
    {
        setup.definitions = nullptr; // the sample data holds no event definitions yet
        auto device = std::make_unique<QueueWatchingAudioDevice>(std::move(setup));
        audio = device.get();
        return device;
    }
    QueueWatchingAudioDevice* audio = nullptr;
};

TEST(Win32GameEngineAudioTest, WiresTheAudioManager)
{
    StartedOnSampleData<AudioEngine> started({"-noaudio"});
    AudioEngine& engine = started.engine;
    ASSERT_EQ(engine.fatal, "");
    ASSERT_NE(engine.audio, nullptr);
    EXPECT_EQ(TheAudio, engine.audio);
    // The switch turns the categories off but does not remove the device: the manager exists, and
    // each of the four categories reports that it is off.
    for (const uint32_t category :
         {AUDIO_CATEGORY_MUSIC, AUDIO_CATEGORY_SOUND, AUDIO_CATEGORY_SOUND_3D, AUDIO_CATEGORY_SPEECH})
        EXPECT_FALSE(engine.audio->isCategoryOn(category)) << category;

    // The third field is the message's first parameter: 0 says that the application is losing the
    // focus, 1 below that it is getting it back. Posting only puts the message in a queue; the
    // window procedure sees it during the pump.
    engine.postWindowMessage({0, Os::WM_ACTIVATEAPP, 0, 0, 0});
    engine.pumpWindowMessages();
    EXPECT_FALSE(engine.isAppActive());
    engine.postWindowMessage({0, Os::WM_ACTIVATEAPP, 1, 0, 0});
    engine.pumpWindowMessages();
    EXPECT_TRUE(engine.isAppActive());
    // The full list of calls is compared. One call for each change is expected, in this order, and
    // nothing else may have been recorded since the device was made.
    EXPECT_EQ(engine.audio->calls, (std::vector<std::string>{"loseFocus", "regainFocus"}));

    ASSERT_NE(TheLogicAudioQueue, nullptr);
    // Puts a record into the queue. Without it the queue would be empty in any case, and the 0
    // below would not show that the engine cleared it before it reset the device.
    TheLogicAudioQueue->pauseAudio(AUDIO_CATEGORY_SOUND);
    engine.reset();
    EXPECT_EQ(engine.audio->queuedAtReset, 0);
}

// Without an audio engine the program starts and runs silent: nothing gets a voice.
TEST(Win32GameEngineAudioTest, RunsSilentWhenTheAudioEngineCannotBeCreated)
{
    Tests::FakeXAudio2 failing;
    failing.creationResult = E_FAIL;
    StartedOnSampleData<> started({});
    SampleDataEngine& engine = started.engine;
    ASSERT_EQ(engine.fatal, "");
    auto* audio = dynamic_cast<XAudio2AudioManager*>(TheAudio);
    ASSERT_NE(audio, nullptr);
    // One attempt was made and its failure accepted; the creation is not tried again during
    // start-up.
    EXPECT_EQ(failing.creations, 1);
    // The manager itself exists even without a device, so the rest of the program can go on
    // calling TheAudio and need not test for it.
    EXPECT_EQ(audio->device(), nullptr);
    ASSERT_NE(TheLogicAudioQueue, nullptr);
    // A whole update must pass without a device as well, since the audio manager takes part in it.
    // Afterwards there is neither a playing sound nor a voice.
    engine.update();
    EXPECT_TRUE(audio->playing2D().empty());
    EXPECT_TRUE(failing.voices().empty());
}

} // namespace
