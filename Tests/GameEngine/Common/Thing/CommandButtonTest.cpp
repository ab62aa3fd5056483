/*
 * Loads command button definitions from INI text and checks the fields they produce. A
 * CommandButtonStore has to exist before loadDefinitions runs, since the text is read into it
 * without the store being passed along; loadDefinitions returns an empty string on success and an
 * error text otherwise. The tests go from command words to field defaults and values, then to
 * repeated definitions and map overrides.
 */
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"

#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Tests::loadDefinitions;

// A thing store that knows one name.
class OneThing : public DefinitionLookup {
public:
    // Registers itself for as long as it lives, so it must be created before definitions that name
    // an Object are loaded.
    OneThing() { installDefinitionLookup(DefinitionKind::THING_TEMPLATE, this); }
    ~OneThing() override { removeDefinitionLookup(DefinitionKind::THING_TEMPLATE, this); }
    // The address only serves as a recognisable result: the test compares it and never reads a
    // template through it.
    const void* findByName(const AsciiString& name) const override { return name == "Tank" ? this : nullptr; }
};

int32_t commandOf(const char* word)
{
    // A fresh store for each word keeps button B from carrying over a command read earlier.
    CommandButtonStore store;
    if (!loadDefinitions(std::string("CommandButton B\n  Command = ") + word + "\nEnd\n").empty())
        return -1;
    return store.findCommandButton("B")->definition().command;
}

TEST(CommandButton, CommandKinds)
{
    // Words match without regard to case, and both special power words here read as the same kind,
    // 31. TELEPORT is not a known word, so the load fails and commandOf returns -1.
    const struct {
        const char* word;
        int32_t kind;
    } cases[] = {
        {"NONE", 0},
        {"unit_build", 3},
        {"SPECIAL_POWER_FROM_COMMAND_CENTER", 31},
        {"special_power_from_shortcut", 31},
        {"SELECT_ALL_UNITS_OF_TYPE", 34},
        {"TELEPORT", -1},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(commandOf(entry.word), entry.kind) << entry.word;
}

TEST(CommandButton, DefaultsAndFields)
{
    OneThing things;
    CommandButtonStore store;
    ASSERT_EQ(loadDefinitions("CommandButton Plain\nEnd\n"
                              "CommandButton Build\n  Command = UNIT_BUILD\n  Object = Tank\n"
                              "  Options = NEED_TARGET_POS OK_FOR_MULTI_SELECT\n  WeaponSlot = SECONDARY\n"
                              "  MaxShotsToFire = 3\n  TextLabel = CONTROLBAR:Tank\n  ButtonImage = TankIcon\n"
                              "  ButtonBorderType = UPGRADE\n  RadiusCursorType = AMBULANCE\n"
                              "  UnitSpecificSound = TankVoice\nEnd\n"),
              "");
    const CommandButtonDefinition& plain = store.findCommandButton("Plain")->definition();
    EXPECT_EQ(plain.command, GUI_COMMAND_NONE);
    // Without a MaxShotsToFire line the value is the largest int32_t.
    EXPECT_EQ(plain.maxShotsToFire, 2147483647);
    EXPECT_EQ(plain.options, 0u);
    EXPECT_EQ(plain.thingTemplate, nullptr);
    EXPECT_TRUE(plain.unitSpecificSound.getEventName().isEmpty());

    const CommandButtonDefinition& build = store.findCommandButton("Build")->definition();
    // Compared as plain addresses because the stored pointer really refers to the OneThing object.
    EXPECT_EQ(static_cast<const void*>(build.thingTemplate), static_cast<const void*>(&things));
    // Two options set two bits: 0x20 | 0x100 = 0x120.
    EXPECT_EQ(build.options, 0x120u);
    EXPECT_EQ(build.weaponSlot, 1);
    EXPECT_EQ(build.maxShotsToFire, 3);
    EXPECT_STREQ(build.textLabel.str(), "CONTROLBAR:Tank");
    EXPECT_STREQ(build.buttonImageName.str(), "TankIcon");
    EXPECT_EQ(build.borderType, 2);
    EXPECT_EQ(build.radiusCursor, 29);
    EXPECT_STREQ(build.unitSpecificSound.getEventName().str(), "TankVoice");

    // The name NoSound clears the event. The block is read into the existing button, so the
    // reference taken above sees the change.
    ASSERT_EQ(loadDefinitions("CommandButton Build\n  UnitSpecificSound = NoSound\nEnd\n"), "");
    EXPECT_TRUE(build.unitSpecificSound.getEventName().isEmpty());

    EXPECT_NE(loadDefinitions("CommandButton Bad\n  Object = Plane\n  Options = FLY\nEnd\n"), "");
}

TEST(CommandButton, DuplicatesAndOverrides)
{
    CommandButtonStore store;
    ASSERT_EQ(loadDefinitions("CommandButton Stop\n  Command = STOP\n  TextLabel = Stop\nEnd\n"
                              "CommandButton Stop\n  TextLabel = Halt\nEnd\n"),
              "");
    EXPECT_EQ(store.getButtonCount(), 1u);
    const CommandButton* base = store.findCommandButton("Stop");
    EXPECT_EQ(base->definition().command, 12); // read again into the same button
    EXPECT_STREQ(base->definition().textLabel.str(), "Halt");

    // A map's definitions: an override copied from the button in effect, and a new button.
    ASSERT_EQ(loadDefinitions("CommandButton Stop\n  TextLabel = MapStop\nEnd\n"
                              "CommandButton MapOnly\n  Command = SELL\nEnd\n",
                              INI_LOAD_OVERRIDE, "Maps\\Test\\map.ini"),
              "");
    const CommandButton* inEffect = store.findCommandButton("Stop");
    // The override is a separate object. It starts with command 12 from the file's button and
    // changes just the label, so the base keeps "Halt".
    EXPECT_NE(inEffect, base);
    EXPECT_TRUE(inEffect->isTemporary());
    EXPECT_EQ(inEffect->definition().command, 12);
    EXPECT_STREQ(inEffect->definition().textLabel.str(), "MapStop");
    EXPECT_STREQ(base->definition().textLabel.str(), "Halt");
    EXPECT_TRUE(store.findCommandButton("MapOnly")->isTemporary());

    store.removeTemporaryOverrides();
    // Comparing pointers shows that the original button is back, not an equal copy. MapOnly had no
    // base and disappears, which brings the count back to 1.
    EXPECT_EQ(store.findCommandButton("Stop"), base);
    EXPECT_EQ(store.findCommandButton("MapOnly"), nullptr);
    EXPECT_EQ(store.getButtonCount(), 1u);
}

} // namespace
