// Command sets and buttons as the logic reads them from the real stores, without a control bar:
// slot overrides, the factory's "does my set build this" question, the saved override table and its
// refusals, and whether a button is ready for an object.
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MatchSave.h"
#include "Tests/Support/ProductionTestModules.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

using namespace Tests;

// Defines a small factory, its buttons and its command set as definition text, then checks how
// per-match slot overrides change what the set answers. The definitions live in stores owned by
// the fixture, while the overrides live in the game logic, so a test can replace the logic and
// load a save into it with the definitions intact. The fixture swaps its stores into the engine's
// globals and puts the old ones back afterwards. Slots count from 1 in the text and from 0 in the
// code.
const char* const SetTypes = "SpecialPower Strike\nEnd\n"
                             "Object Tank\nEnd\n"
                             "Object Factory\n"
                             "  CommandSet = SetA\n"
                             "  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = Strike\n  End\n"
                             "  Behavior = TestUpgrade ModuleTag_Upgrade\n  End\n"
                             "End\n"
                             "CommandButton BuildTank\n  Command = UNIT_BUILD\n  Object = Tank\nEnd\n"
                             "CommandButton Stop\n  Command = STOP\nEnd\n"
                             "CommandButton Fire\n  Command = SPECIAL_POWER\n  SpecialPower = Strike\nEnd\n"
                             "CommandSet SetA\n  1 = Stop\n  4 = BuildTank\nEnd\n";

class CommandSetLogicTest : public ::testing::Test {
protected:
    // The globals are switched before the definitions load, so the buttons and sets land in the
    // fixture's stores. The previous pointers are kept for the destructor.
    CommandSetLogicTest()
    {
        m_previousButtons = TheCommandButtonStore;
        m_previousSets = TheCommandSetStore;
        m_previousBar = TheControlBar;
        TheCommandButtonStore = &buttons;
        TheCommandSetStore = &sets;
        TheControlBar = nullptr;
        fresh();
        harness->load(SetTypes);
    }
    ~CommandSetLogicTest() override
    {
        // The logic goes first, while the globals still point at the stores it was using.
        harness.reset();
        TheCommandButtonStore = m_previousButtons;
        TheCommandSetStore = m_previousSets;
        TheControlBar = m_previousBar;
    }

    // A new game logic and its neighbours; the stores (which outlive matches) stay.
    LogicTestHarness& fresh()
    {
        harness.reset();
        harness.emplace();
        // Each new harness starts with its own module registry, so the test modules are registered
        // again here, before any object definition that names them is loaded.
        registerProductionTestModules(harness->modules);
        return *harness;
    }
    const CommandButton* button(const char* name) const { return buttons.findCommandButton(AsciiString(name)); }

    SpecialPowerStore powers;
    CommandButtonStore buttons;
    // Built on the button store, so it has to be declared after it.
    CommandSetStore sets{buttons};
    // Optional so that a test can replace the whole logic midway. Being declared last, it is also
    // destroyed before the stores.
    std::optional<LogicTestHarness> harness;

private:
    CommandButtonStore* m_previousButtons = nullptr;
    CommandSetStore* m_previousSets = nullptr;
    ControlBar* m_previousBar = nullptr;
};

TEST_F(CommandSetLogicTest, SlotOverridesComeBeforeTheDefinedSlot)
{
    const CommandSet* set = sets.findCommandSet(AsciiString("SetA"));
    ASSERT_NE(set, nullptr);
    // The text's "4 = BuildTank" is slot 3 here.
    EXPECT_EQ(set->buttonAt(3), button("BuildTank"));
    harness->logic.setCommandButtonOverride(AsciiString("SetA"), 3, nullptr);
    EXPECT_EQ(set->buttonAt(3), nullptr) << "an override by no button empties the slot";
    // The definition itself is untouched; this lookup ignores overrides.
    EXPECT_EQ(set->definedButtonAt(3), button("BuildTank"));

    harness->logic.setCommandButtonOverride(AsciiString("SetA"), 10, button("Fire"));
    // Slot 1 is empty in the definition, since the text fills only its slots 1 and 4, which are 0
    // and 3 here. An override can fill such a slot too.
    harness->logic.setCommandButtonOverride(AsciiString("SetA"), 1, button("Stop"));
    EXPECT_EQ(set->buttonAt(10), button("Fire"));
    EXPECT_EQ(set->buttonAt(1), button("Stop"));
    harness->logic.setCommandButtonOverride(AsciiString("SetA"), 18, button("Fire")); // no such slot
    EXPECT_EQ(set->buttonAt(18), nullptr);

    const std::vector<uint8_t> bytes = saveMatch(harness->logic);
    // Looks for a saved key, which is one character for the slot followed by the set's name. The
    // character is '0' plus the slot: slot 3 gives '3', slot 10 gives ':' and slot 17 gives 'A'.
    // Matching the length byte as well keeps a key from being found inside a longer string.
    const auto holds = [&bytes](const std::string& key) {
        const std::string entry = static_cast<char>(key.size()) + key; // length byte, then the text
        return std::search(bytes.begin(), bytes.end(), entry.begin(), entry.end()) != bytes.end();
    };
    EXPECT_TRUE(holds(":SetA")) << "slot 10";
    EXPECT_TRUE(holds("1SetA"));
    EXPECT_TRUE(holds("3SetA"));
    // 'B' is '0' plus 18, the character slot 18 would have had.
    EXPECT_FALSE(holds("BSetA")) << "slot 18 was never stored";
}

TEST_F(CommandSetLogicTest, TheFactoryAsksTheRealSetWithoutAControlBar)
{
    Object* factory = harness->create("Factory");
    ASSERT_NE(factory, nullptr);
    const ThingTemplate* tank = harness->thing("Tank");
    EXPECT_TRUE(factory->commandSetHasButtonForUnit(tank));
    harness->logic.setCommandButtonOverride(AsciiString("SetA"), 3, nullptr);
    EXPECT_FALSE(factory->commandSetHasButtonForUnit(tank));
    // Slot 17 is the last one, so this also shows that the search runs to the end of the set and
    // sees buttons that exist only as overrides.
    harness->logic.setCommandButtonOverride(AsciiString("SetA"), 17, button("BuildTank"));
    EXPECT_TRUE(factory->commandSetHasButtonForUnit(tank));
}

TEST_F(CommandSetLogicTest, TheOverrideTableSurvivesSaveAndLoadAndRefusesWhatNamesNothing)
{
    std::string error;
    // Loaded as an override from a map, which makes the button temporary: it lasts only until the
    // store's temporary overrides are removed.
    ASSERT_EQ(loadDefinitionText(definitionBlockTable(), "CommandButton MapOnly\n  Command = SELL\nEnd\n", &error,
                                 INI_LOAD_OVERRIDE, "map.ini"),
              ErrorCode{})
        << error;
    harness->logic.setCommandButtonOverride(AsciiString("SetA"), 0, button("Fire"));
    harness->logic.setCommandButtonOverride(AsciiString("SetA"), 3, nullptr);
    // No command set called SetB is defined. The table is keyed by name, so the entry is stored
    // and saved all the same.
    harness->logic.setCommandButtonOverride(AsciiString("SetB"), 17, button("MapOnly"));
    const std::vector<uint8_t> bytes = saveMatch(harness->logic);

    // A fresh logic has no overrides of its own, so whatever is found below came from the bytes.
    // The buttons are still in the stores, where the load finds them by name.
    loadMatch(fresh(), bytes);
    const CommandButton* loaded = nullptr;
    EXPECT_TRUE(harness->logic.getCommandButtonOverride(AsciiString("SetA"), 0, loaded));
    EXPECT_EQ(loaded, button("Fire"));
    // The return value says whether an override exists and the last argument says which button it
    // holds. True with null is thus a slot emptied on purpose, unlike a slot with no override.
    EXPECT_TRUE(harness->logic.getCommandButtonOverride(AsciiString("SetA"), 3, loaded));
    EXPECT_EQ(loaded, nullptr);
    EXPECT_TRUE(harness->logic.getCommandButtonOverride(AsciiString("SetB"), 17, loaded));
    EXPECT_EQ(loaded, button("MapOnly"));
    EXPECT_EQ(saveMatch(harness->logic), bytes) << "save, load, save gives the same bytes";

    // A slot character past "A" (slot 17) names no slot.
    std::vector<uint8_t> farSlot = bytes;
    // The key of the slot 0 override. Changing only its first character keeps the lengths intact,
    // so the load fails on the slot alone: 'Z' minus '0' is 42, far beyond 17.
    const std::string key = "0SetA";
    const auto at = std::search(farSlot.begin(), farSlot.end(), key.begin(), key.end());
    ASSERT_NE(at, farSlot.end());
    *at = 'Z';
    EXPECT_EQ(thrownSaveCode([&] { loadMatch(fresh(), farSlot); }), SAVE_CODE_INVALID_DATA);

    // The map's button is gone after the reset between games.
    buttons.removeTemporaryOverrides();
    // The same bytes loaded above; now the name MapOnly finds no button, and the load is refused
    // instead of leaving the slot empty.
    EXPECT_EQ(thrownSaveCode([&] { loadMatch(fresh(), bytes); }), SAVE_CODE_INVALID_DATA);
}

TEST_F(CommandSetLogicTest, ReadyForAnObject)
{
    const UpgradeTemplate armor(AsciiString("Upgrade_Armor"), UpgradeMaskType{{1u << 4, 0}}, UPGRADE_TYPE_OBJECT);
    Object* factory = harness->create("Factory");
    ASSERT_NE(factory, nullptr);
    auto* power = dynamic_cast<TestSpecialPower*>(factory->findSpecialPowerModule(powers.findTemplate("Strike")));
    ASSERT_NE(power, nullptr);
    const CommandButton* fire = button("Fire");

    power->percentReady = 0.99f;
    // A power button is ready only at full charge; 0.99 is not rounded up.
    EXPECT_FALSE(fire->isReadyFor(factory));
    power->percentReady = 1.0f;
    EXPECT_TRUE(fire->isReadyFor(factory));
    EXPECT_FALSE(fire->isReadyFor(nullptr));

    // Stop has neither a power nor an upgrade, so it can be turned into an upgrade button through
    // its editable definition.
    CommandButton* upgradeButton = buttons.findBaseCommandButton(AsciiString("Stop"));
    EXPECT_FALSE(upgradeButton->isReadyFor(factory)) << "neither a power nor an upgrade";
    upgradeButton->definition().upgradeTemplate = &armor;
    EXPECT_FALSE(upgradeButton->isReadyFor(factory)) << "not affected by the upgrade";
    // Makes the factory's upgrade module respond to the armor's mask bit, so that the object
    // counts as affected by the upgrade.
    for (BehaviorModule* module : factory->getModules())
        if (auto* upgrade = dynamic_cast<TestUpgrade*>(module))
            upgrade->trigger = armor.getUpgradeMask();
    EXPECT_TRUE(upgradeButton->isReadyFor(factory)) << "affected and lacking it";
    // Owning the upgrade ends readiness, although the module still responds to it.
    factory->giveUpgrade(armor.getUpgradeMask());
    EXPECT_FALSE(upgradeButton->isReadyFor(factory)) << "already owned";
}

} // namespace
