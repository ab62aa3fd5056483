// Every module kind the logic builds, each alone on an object made from a minimal definition: the
// object runs a few frames, its match saves, loads into a fresh logic and saves the same bytes
// again, and destroying it leaves the wake-up heap valid and empty. A kind added to the logic's list
// is covered here without a test of its own.
#include "GameEngine/GameLogic/Object/LogicModuleKinds.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MatchSave.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Tests;

constexpr int FRAMES = 5;

class ModuleKindRoundTripTest : public ::testing::TestWithParam<ModuleKindBuild> {
protected:
    // A fresh logic that knows the one object type "Holder", holding the kind under test.
    LogicTestHarness& fresh()
    {
        harness.reset();
        harness.emplace();
        const ModuleKindBuild& kind = GetParam();
        const bool body = (harness->modules.interfaceMaskOf(kind.name, kind.kindType) & MODULE_IFACE_BODY) != 0;
        harness->load(std::string("Object Holder\n  ") + (body ? "Body" : "Behavior") + " = " + kind.name +
                      " ModuleTag_Kind\n  End\nEnd\n");
        return *harness;
    }

    std::optional<LogicTestHarness> harness;
};

TEST_P(ModuleKindRoundTripTest, RunsSavesLoadsAndSavesTheSameBytesThenLeavesTheHeap)
{
    const char* name = GetParam().name;
    LogicTestHarness& first = fresh();
    Object* made = first.create("Holder");
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->findModuleByNameKey(TheNameKeyGenerator->nameToKey(name)), nullptr) << name;
    // A DeletionUpdate without a lifetime removes its object in the frame after its creation: it is
    // saved before that frame.
    const int frames = std::string(name) == "DeletionUpdate" ? 0 : FRAMES;
    for (int i = 0; i < frames; ++i)
        first.runFrame();
    const ObjectID id = made->getID();
    const std::vector<uint8_t> saved = saveMatch(first.logic);

    LogicTestHarness& second = fresh();
    loadMatch(second, saved);
    EXPECT_EQ(saveMatch(second.logic), saved) << name << ": save, load, save gives other bytes";
    EXPECT_TRUE(second.sleepyHeapIsValid());

    Object* loaded = second.logic.findObjectByID(id);
    ASSERT_NE(loaded, nullptr);
    second.runFrame();
    // The loaded DeletionUpdate removes its object in that frame.
    if (Object* left = second.logic.findObjectByID(id)) {
        second.logic.destroyObject(left);
        second.logic.processDestroyList();
    }
    EXPECT_TRUE(second.sleepyHeapIsValid());
    EXPECT_TRUE(second.logic.getSleepyHeap().empty()) << name << ": a module of the destroyed object stays scheduled";
}

INSTANTIATE_TEST_SUITE_P(LogicKinds, ModuleKindRoundTripTest, ::testing::ValuesIn(logicModuleKindBuilds()),
                         [](const ::testing::TestParamInfo<ModuleKindBuild>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
