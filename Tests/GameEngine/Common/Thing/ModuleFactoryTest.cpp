// The module registry: the kind table's masks and counts, decorated names, declared and built
// kinds, data ownership with the load mark, transfers and the post-load upgrade check.
#include "GameEngine/Common/Thing/ModuleFactory.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/Module.h"
#include "GameEngine/Common/Thing/Y3DModuleFactory.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/GameEngine/Settings/XferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Tests::readModuleBlocks;
using Tests::thrownErrorCode;

// Counts the records alive, to see which ones the registry deletes.
class CountedData : public ModuleData {
public:
    CountedData() { ++alive; }
    // The registry deletes records through the base class; the virtual destructor makes sure that
    // such a deletion is counted.
    ~CountedData() override { --alive; }
    // Shared by all tests of the program, so a test that compares the count sets it to zero first.
    static inline int alive = 0;
};

// Carries the name of a kind in the built-in table, which its build row needs. Its data class is
// the counting one, so each record made for this kind can be followed.
class ActiveBody : public ObjectModule {
    MODULE_GLUE(ActiveBody, CountedData)
public:
    ActiveBody(Thing* thing, const ModuleData* data) : ObjectModule(thing, data) {}
};

// A kind whose class lacks glue of its own: it answers its parent's name.
class ForgetfulBody : public ActiveBody {
public:
    using ActiveBody::ActiveBody;
    // Hides the parent's function, so the object made is really a ForgetfulBody. Its name and its
    // memory pool still come from the glue of ActiveBody.
    static Module* createInstance(Thing* thing, const ModuleData* data) { return new ForgetfulBody(thing, data); }
};

// The kinds' table rows give their module lists and masks; InactiveBody's class forgot its glue.
const ModuleKindBuild BUILDS[] = {
    moduleKindBuild<ActiveBody>(),
    {"InactiveBody", MODULE_KIND_BEHAVIOR, &ForgetfulBody::createInstance, &createModuleDataOf<ModuleData>},
    {"ArmorUpgrade", MODULE_KIND_BEHAVIOR, nullptr, &createModuleDataOf<UpgradeModuleData>},
};

class ModuleFactoryTest : public Tests::ModuleTestBase {
protected:
    // Each test gets a registry of its own, filled here, so kind and record counts do not carry
    // over from one test to the next.
    void SetUp() override { factory.init(); }
    ModuleFactory factory{BUILDS};
};

// Checks the same names against the plain and the device registry. A mask of 0 is the answer for a
// name that is not registered, so the lookup does not throw, and name and kind type together form
// the key.
TEST_F(ModuleFactoryTest, MasksComeFromTheKindTable)
{
    Y3DModuleFactory device;
    device.init();
    struct Case {
        const char* name;
        ModuleKindType type;
        int32_t plainMask;
        int32_t deviceMask;
    } const cases[] = {
        {"OpenContain", MODULE_KIND_BEHAVIOR, 0x57, 0x57},
        {"CaveContain", MODULE_KIND_BEHAVIOR, 0x5F, 0x5F},
        {"LeafletDropBehavior", MODULE_KIND_BEHAVIOR, 0x001, 0x001},
        {"FireOCLAfterWeaponCooldownUpdate", MODULE_KIND_BEHAVIOR, 0x001, 0x001},
        {"WeaponBonusUpgrade", MODULE_KIND_BEHAVIOR, 0x080, 0x080},
        {"ActiveBody", MODULE_KIND_BEHAVIOR, 0x020, 0x020},
        {"LaserUpdate", MODULE_KIND_CLIENT_UPDATE, 0x800, 0x800},
        {"Y3DModelDraw", MODULE_KIND_DRAW, 0, 0x400},
        {"OpenContain", MODULE_KIND_DRAW, 0, 0}, // another kind type is another name
        {"LaserUpdate", MODULE_KIND_BEHAVIOR, 0, 0},
        {"opencontain", MODULE_KIND_BEHAVIOR, 0, 0}, // case-sensitive
        {"", MODULE_KIND_BEHAVIOR, 0, 0},
        {"NoSuchModule", MODULE_KIND_BEHAVIOR, 0, 0},
    };
    for (const Case& c : cases) {
        // The name and type are printed because a failure inside the loop would not tell which row
        // it belongs to.
        EXPECT_EQ(factory.interfaceMaskOf(c.name, c.type), c.plainMask) << c.name << " " << c.type;
        EXPECT_EQ(device.interfaceMaskOf(c.name, c.type), c.deviceMask) << c.name << " " << c.type;
    }
}

TEST_F(ModuleFactoryTest, PlainAndDeviceRegistriesHoldEveryKindOnce)
{
    // The table has one row more than the plain registry has entries, and the device registry has
    // 19 entries more than the plain one. Adding a kind means updating the counts it touches: a
    // draw kind changes only the last.
    EXPECT_EQ(builtInModuleKinds().size(), 199u);
    EXPECT_EQ(factory.getKindCount(), 198u);
    Y3DModuleFactory device;
    device.init();
    EXPECT_EQ(device.getKindCount(), 217u);
    for (const ModuleKindDecl& kind : drawModuleKinds())
        EXPECT_EQ(kind.kindType, MODULE_KIND_DRAW);
}

TEST_F(ModuleFactoryTest, EveryKindHasAPoolSizeRow)
{
    // Goes over both tables, including kinds that are declared but cannot be built yet, so a new
    // kind without a pool size row is reported here by name before a module of it is made.
    for (auto kinds : {builtInModuleKinds(), drawModuleKinds()})
        for (const ModuleKindDecl& kind : kinds)
            EXPECT_TRUE(theMemoryPoolRegistry().hasPoolSizeRow(kind.name)) << kind.name;
}

TEST_F(ModuleFactoryTest, NamesEqualInTheirFirst254CharactersShareAnEntry)
{
    // 253 characters plus one letter make exactly 254, so "A" and "B" are the last characters that
    // count. The tails lie beyond the limit, and "tail1" and "tail2" therefore find the same
    // entry.
    const std::string stem(253, 'k');
    factory.registerModuleKind(nullptr, nullptr, MODULE_KIND_BEHAVIOR, (stem + "A" + "tail1").c_str(), 0x8);
    EXPECT_EQ(factory.interfaceMaskOf((stem + "A" + "tail2").c_str(), MODULE_KIND_BEHAVIOR), 0x8);
    EXPECT_EQ(factory.interfaceMaskOf((stem + "B" + "tail1").c_str(), MODULE_KIND_BEHAVIOR), 0);
    // A second registration replaces the entry's values.
    factory.registerModuleKind(nullptr, nullptr, MODULE_KIND_BEHAVIOR, (stem + "A").c_str(), 0x10);
    // The result is 0x10 and not 0x18: the new mask replaces the old one and is not joined to it.
    EXPECT_EQ(factory.interfaceMaskOf((stem + "A" + "tail1").c_str(), MODULE_KIND_BEHAVIOR), 0x10);
    // Three names were used but only one entry was added to the 198.
    EXPECT_EQ(factory.getKindCount(), 199u);
}

TEST_F(ModuleFactoryTest, DeclaredKindsAreADefinitionErrorNamingTheKind)
{
    // OpenContain is in the kind table, but this factory got no build row for it. That is reported
    // by an exception, unlike an unregistered name or kind type, which gives null.
    EXPECT_EQ(thrownErrorCode([&] { factory.createModuleData(nullptr, "OpenContain", MODULE_KIND_BEHAVIOR, "Tag"); }),
              ERROR_BAD_INI);
    const auto lines = theEngineLog().recentLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Module kind 'OpenContain' is not available yet") != std::string::npos;
    }));
    // A valid record is passed, so the error can only be about the kind.
    ModuleData data;
    EXPECT_EQ(thrownErrorCode([&] { factory.createModule(nullptr, "OpenContain", &data, MODULE_KIND_BEHAVIOR); }),
              ERROR_BAD_INI);
    EXPECT_EQ(factory.getModuleDataCount(), 0u);
}

TEST_F(ModuleFactoryTest, BuiltKindsMakeDataAndModulesOfTheirKindTypeOnly)
{
    // The factory owns the record, so the test must not delete it.
    ModuleData* data = factory.createModuleData(nullptr, "ActiveBody", MODULE_KIND_BEHAVIOR, "ModuleTag_Body");
    ASSERT_NE(data, nullptr);
    EXPECT_NE(dynamic_cast<CountedData*>(data), nullptr);
    EXPECT_EQ(data->getModuleTagNameKey(), TheNameKeyGenerator->nameToKey("ModuleTag_Body"));
    EXPECT_EQ(factory.getModuleDataCount(), 1u);

    // A module belongs to its caller, unlike its data. It is destroyed at the end of the test,
    // before the fixture's factory and with it the record it points to.
    std::unique_ptr<Module> module(factory.createModule(nullptr, "ActiveBody", data, MODULE_KIND_BEHAVIOR));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->getModuleNameKey(), TheNameKeyGenerator->nameToKey("ActiveBody"));
    EXPECT_EQ(module->getModuleTagNameKey(), data->getModuleTagNameKey());
    // A wrong kind type or an empty name gives null without an exception, so callers have to check
    // the result.
    EXPECT_EQ(factory.createModule(nullptr, "ActiveBody", data, MODULE_KIND_DRAW), nullptr);
    EXPECT_EQ(factory.createModule(nullptr, "", data, MODULE_KIND_BEHAVIOR), nullptr);

    EXPECT_EQ(factory.createModuleData(nullptr, "ActiveBody", MODULE_KIND_DRAW, "Tag"), nullptr);
    EXPECT_EQ(factory.createModuleData(nullptr, "", MODULE_KIND_BEHAVIOR, "Tag"), nullptr);
    // The two refused requests left no record behind.
    EXPECT_EQ(factory.getModuleDataCount(), 1u);
    // An empty tag is allowed and becomes the invalid key; it is not entered as a name.
    EXPECT_EQ(factory.createModuleData(nullptr, "ActiveBody", MODULE_KIND_BEHAVIOR, "")->getModuleTagNameKey(),
              NAMEKEY_INVALID);
}

TEST_F(ModuleFactoryTest, AKindWhoseModuleAnswersAnotherNameIsAProgrammingError)
{
    ModuleData data;
    // ForgetfulBody has no pool of its own, so the block of the rejected module is taken from the
    // pool of ActiveBody. The count is compared with its value before the call because pools
    // outlive a single test.
    MemoryPool* pool = ActiveBody::getClassMemoryPool();
    const std::size_t inUse = pool->getUsedBlockCount();
    EXPECT_EQ(thrownErrorCode([&] { factory.createModule(nullptr, "InactiveBody", &data, MODULE_KIND_BEHAVIOR); }),
              ERROR_BUG);
    EXPECT_EQ(pool->getUsedBlockCount(), inUse) << "the module made is deleted";
    const auto lines = theEngineLog().recentLines();
    // The whole recent log is searched, since the wanted line need not be the last one.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Module kind 'InactiveBody' made a module that answers the name 'ActiveBody'") !=
               std::string::npos;
    })) << (lines.empty() ? std::string("no lines") : lines.back());
}

TEST_F(ModuleFactoryTest, ABuildMustNameAKindOfTheTable)
{
    // The name exists, but only as a behavior, so name and kind type must both match a table row.
    // The check is made in the constructor, before init is called.
    const ModuleKindBuild wrongType[] = {{"ActiveBody", MODULE_KIND_DRAW, nullptr, nullptr}};
    const ModuleKindBuild unknown[] = {{"NoSuchModule", MODULE_KIND_BEHAVIOR, nullptr, nullptr}};
    EXPECT_EQ(thrownErrorCode([&] { ModuleFactory bad(wrongType); }), ERROR_BUG);
    EXPECT_EQ(thrownErrorCode([&] { ModuleFactory bad(unknown); }), ERROR_BUG);
}

// Follows the counts step by step: two records, the mark at 2, two more records, then a reset that
// deletes the last two. The number alive is checked beside the registry's own count to prove that
// the records are really deleted.
TEST_F(ModuleFactoryTest, ResetDropsExactlyTheRecordsMadeAfterTheFirstMark)
{
    CountedData::alive = 0;
    auto make = [&] { factory.createModuleData(nullptr, "ActiveBody", MODULE_KIND_BEHAVIOR, "Tag"); };
    make();
    make();
    factory.reset(); // no mark: nothing
    EXPECT_EQ(factory.getModuleDataCount(), 2u);

    factory.markLoadEnd();
    make();
    // This call comes with three records present, yet the mark stays at 2, so the third record is
    // still dropped by the reset.
    factory.markLoadEnd(); // the first mark stays
    EXPECT_EQ(factory.getLoadMark(), 2);
    make();
    EXPECT_EQ(CountedData::alive, 4);

    factory.reset();
    EXPECT_EQ(factory.getModuleDataCount(), 2u);
    EXPECT_EQ(CountedData::alive, 2);
    // A reset uses up the mark, which is why the next one finds nothing to drop.
    EXPECT_EQ(factory.getLoadMark(), -1);
    factory.reset();
    EXPECT_EQ(factory.getModuleDataCount(), 2u);

    // Deleting every record, the start-up ones too, also clears a mark.
    factory.markLoadEnd();
    factory.deleteAllModuleData();
    EXPECT_EQ(factory.getModuleDataCount(), 0u);
    EXPECT_EQ(CountedData::alive, 0);
    EXPECT_EQ(factory.getLoadMark(), -1);
    // Only the data goes; the registered kinds stay, so new records can still be made.
    EXPECT_NE(factory.findModuleKind("ActiveBody", MODULE_KIND_BEHAVIOR), nullptr);
}

TEST_F(ModuleFactoryTest, XferWritesItsVersionAndRecordsAddNothing)
{
    // A record exists on purpose: the output must still be the single version byte, and crc adds
    // nothing to it.
    factory.createModuleData(nullptr, "ActiveBody", MODULE_KIND_BEHAVIOR, "Tag");
    Tests::RecordingXfer xfer;
    factory.xfer(xfer);
    factory.crc(xfer);
    EXPECT_EQ(xfer.bytes(), std::vector<uint8_t>{1});
}

TEST_F(ModuleFactoryTest, PlainDataKindsRejectEveryFieldLineAndKeepNothing)
{
    std::string message;
    // The record is taken back when its block fails, and the message names the block so that the
    // line can be found.
    EXPECT_EQ(readModuleBlocks(factory, "Behavior InactiveBody Tag\n  AnyField = 1\nEnd\n", &message), ERROR_BAD_INI);
    EXPECT_NE(message.find("Behavior InactiveBody Tag"), std::string::npos) << message;
    EXPECT_EQ(factory.getModuleDataCount(), 0u);
    EXPECT_EQ(readModuleBlocks(factory, "Behavior InactiveBody Tag\nEnd\n"), ErrorCode(0));
    EXPECT_EQ(factory.getModuleDataCount(), 1u);
}

TEST_F(ModuleFactoryTest, PostLoadStepNamesTheLineOfAnUnknownUpgrade)
{
    FakeXferServices services;
    services.upgrades.push_back({"Upgrade_Known", UpgradeMaskType{{0x4, 0}}});
    XferServices* previous = TheXferServices;
    TheXferServices = &services;

    // The fake services must be in place before the load step below, which looks the names up. A
    // known name and the word None both pass it.
    ASSERT_EQ(readModuleBlocks(factory, "Behavior ArmorUpgrade A\n  TriggeredBy = Upgrade_Known\nEnd\n"
                                        "Behavior ArmorUpgrade B\n  RemovesUpgrades = None\nEnd\n"),
              ErrorCode(0));
    factory.postProcessLoad();

    ASSERT_EQ(
        readModuleBlocks(factory, "Behavior ArmorUpgrade C\n\n  ConflictsWith = Upgrade_Known Upgrade_Typo\nEnd\n"),
        ErrorCode(0));
    // Stays empty when nothing is thrown, so the comparison below fails in that case too.
    std::string message;
    try {
        factory.postProcessLoad();
    } catch (const INIException& error) {
        message = error.what();
    }
    EXPECT_EQ(message, "Error parsing INI file 'Module.ini' (Line: 3): no upgrade named 'Upgrade_Typo'\n");
    TheXferServices = previous;
}

} // namespace
