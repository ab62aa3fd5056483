// The setup record and its slots: defaults after reset, the computer kind and personality names,
// which state changes keep a computer's choices, fitting the slots to a map, the local slot and the
// local player's has-map check.

#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/FileSystem/FileSystemSubsystems.h"
#include "Tests/GameEngine/Common/GameSetup/SetupTestSupport.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

using GameSetupRecordTest = Tests::SetupWorld;

UnicodeString text(const char16_t* value)
{
    return UnicodeString(value);
}

TEST_F(GameSetupRecordTest, ResetGivesTheDefaultsAndClosedSlots)
{
    SkirmishGameInfo info;
    info.setMap("Maps\\Foo\\Foo.map");
    info.setCRCInterval(30);
    info.setUSValue(7);
    info.setMaxZoom(120);
    info.slotAt(2)->setState(SLOT_PLAYER, u"Someone", 5);
    info.slotAt(2)->setColor(1);
    info.slotAt(2)->setTeam(2);

    // The fake clock has to be installed before reset, which takes the seed from the millisecond
    // count, and removed before it goes out of scope so that the engine keeps no pointer to a dead
    // object.
    Tests::FakeClock clock;
    clock.setMultimediaTimeMs(987654);
    setEngineClock(&clock);
    info.reset();
    setEngineClock(nullptr);

    EXPECT_EQ(info.getSeed(), 987654); // the tick count in milliseconds
    EXPECT_EQ(info.getMap(), "NOMAP");
    EXPECT_EQ(info.getCRCInterval(), 100);
    EXPECT_EQ(info.getUSValue(), 1);
    EXPECT_EQ(info.getMaxZoom(), 100);
    EXPECT_EQ(info.getStartingMoney().countMoney(), 10000u);
    EXPECT_FALSE(info.isInSetup());
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot& slot = *info.slotAt(i);
        EXPECT_EQ(slot.getState(), SLOT_CLOSED) << i;
        EXPECT_TRUE(slot.hasMap()) << i;
        EXPECT_EQ(slot.getColor(), -1) << i;
        EXPECT_EQ(slot.getStartPosition(), -1) << i;
        EXPECT_EQ(slot.getPlayerTemplate(), -1) << i;
        EXPECT_EQ(slot.getTeam(), -1) << i;
    }

    // The zoom is held between 100 and 125, so 90 rises to the default of 100 and 200 drops to
    // 125.
    info.setMaxZoom(90);
    EXPECT_EQ(info.getMaxZoom(), 100);
    info.setMaxZoom(200);
    EXPECT_EQ(info.getMaxZoom(), 125);
}

TEST_F(GameSetupRecordTest, ComputerKindAndPersonalityNameTheSlotOnce)
{
    GameSlot human;
    human.setState(SLOT_PLAYER, u"Alice", 1);
    // A human slot ignores the computer kind: it still reads classic and the name gets no suffix.
    human.setComputerKind(COMPUTER_KIND_NEW);
    EXPECT_EQ(human.getComputerKind(), COMPUTER_KIND_CLASSIC);
    EXPECT_EQ(human.getName(), text(u"Alice"));

    GameSlot computer;
    computer.setState(SLOT_MED_AI);
    for (int i = 0; i < 3; ++i)
        computer.setComputerKind(COMPUTER_KIND_NEW);
    EXPECT_EQ(computer.getComputerKind(), COMPUTER_KIND_NEW);
    EXPECT_EQ(computer.getName(), text(u"GUI:MediumAI ORV:NewAISuffix"));

    computer.setComputerPersonality(PERSONALITY_TECHNICIAN);
    EXPECT_EQ(computer.getName(), text(u"GUI:MediumAI ORV:NewAISuffix, ORV:AIPersonalityTechnician"));
    // A second personality replaces the stored value, yet the name keeps the first one's text;
    // getPersonality, not the name, tells which one is in force.
    computer.setComputerPersonality(PERSONALITY_TURTLE);
    EXPECT_EQ(computer.getPersonality(), PERSONALITY_TURTLE);
    EXPECT_EQ(computer.getName(), text(u"GUI:MediumAI ORV:NewAISuffix, ORV:AIPersonalityTechnician"));
    // A number that is no personality is stored as PERSONALITY_NONE.
    computer.setComputerPersonality(7);
    EXPECT_EQ(computer.getPersonality(), PERSONALITY_NONE);
}

TEST_F(GameSetupRecordTest, SlotTextsComeFromTheTextStoreWhenOneExists)
{
    // A text store that knows a single label. The lookup interface hands out untyped pointers, so
    // findByName returns the address of a UnicodeString member, which stays valid as long as this
    // object, and null for other names.
    class Texts : public DefinitionLookup {
    public:
        const void* findByName(const AsciiString& name) const override
        {
            return name == "GUI:HardAI" ? &hard : nullptr;
        }
        UnicodeString hard = u"Brutal";
    } texts;
    installDefinitionLookup(DefinitionKind::GAME_TEXT, &texts);
    GameSlot slot;
    slot.setState(SLOT_BRUTAL_AI);
    // The store is removed before the name is compared: setState resolves the label at once and
    // the slot keeps the resulting text, so later changes to the store do not reach it.
    removeDefinitionLookup(DefinitionKind::GAME_TEXT, &texts);
    EXPECT_EQ(slot.getName(), text(u"Brutal"));
}

TEST_F(GameSetupRecordTest, OnlyChangesBetweenComputerStatesKeepTheChoices)
{
    GameSlot slot;
    slot.setState(SLOT_BRUTAL_AI);
    slot.setColor(2);
    slot.setStartPosition(4);
    slot.setPlayerTemplate(1);
    slot.setTeam(3);
    slot.setRequestedChoices(2, 4, 1);

    // Brutal to medium stays within the computer states, so colour, start position, template and
    // team survive; the change to SLOT_PLAYER below sets all four to -1.
    slot.setState(SLOT_MED_AI);
    EXPECT_EQ(slot.getColor(), 2);
    EXPECT_EQ(slot.getStartPosition(), 4);
    EXPECT_EQ(slot.getPlayerTemplate(), 1);
    EXPECT_EQ(slot.getTeam(), 3);

    slot.setState(SLOT_PLAYER, u"Bob", 9);
    EXPECT_EQ(slot.getColor(), -1);
    EXPECT_EQ(slot.getStartPosition(), -1);
    EXPECT_EQ(slot.getPlayerTemplate(), -1);
    EXPECT_EQ(slot.getTeam(), -1);
    EXPECT_EQ(slot.getName(), text(u"Bob"));
    EXPECT_EQ(slot.getAddress(), 9u);

    // An observer has no start position.
    slot.setStartPosition(5);
    slot.setPlayerTemplate(PLAYERTEMPLATE_OBSERVER);
    EXPECT_EQ(slot.getStartPosition(), -1);
}

TEST_F(GameSetupRecordTest, AdjustingToATwoPlayerMapOpensOnlyTheMissingSeats)
{
    SkirmishGameInfo info;
    info.setMap(FOO_MAP);
    info.slotAt(0)->setState(SLOT_PLAYER, u"Host", 1);
    info.slotAt(3)->setState(SLOT_EASY_AI);
    // The map seats two, and the host in slot 0 and the computer in slot 3 already fill it, so no
    // slot is opened.
    info.adjustSlotsForMap();
    for (int i = 0; i < MAX_SLOTS; ++i)
        EXPECT_EQ(info.slotAt(i)->getState(), i == 0 ? SLOT_PLAYER : i == 3 ? SLOT_EASY_AI : SLOT_CLOSED) << i;

    info.slotAt(3)->setState(SLOT_CLOSED);
    // With slot 3 closed one seat of two is free, and the lowest closed slot, 1, opens for it; the
    // rest stay closed.
    info.adjustSlotsForMap();
    EXPECT_EQ(info.slotAt(1)->getState(), SLOT_OPEN);
    EXPECT_EQ(info.slotAt(1)->getName(), text(u"GUI:Open"));
    for (int i = 2; i < MAX_SLOTS; ++i)
        EXPECT_EQ(info.slotAt(i)->getState(), SLOT_CLOSED) << i;

    // A map the cache does not know changes nothing.
    info.setMap("Maps\\Bar\\Bar.map");
    info.slotAt(5)->setState(SLOT_OPEN);
    info.adjustSlotsForMap();
    EXPECT_EQ(info.slotAt(5)->getState(), SLOT_OPEN);
}

TEST_F(GameSetupRecordTest, TheLocalSlotExistsOnlyInSetupAndDecidesTheHasMapCheck)
{
    SkirmishGameInfo info;
    info.setLocalAddress(0x0A000005);
    info.slotAt(1)->setState(SLOT_PLAYER, u"Me", 0x0A000005);
    EXPECT_EQ(info.getLocalSlot(), -1);

    info.enterSetup(); // resets the slots too
    info.slotAt(1)->setState(SLOT_PLAYER, u"Me", 0x0A000005);
    EXPECT_EQ(info.getLocalSlot(), 1);
    info.setMap(FOO_MAP);
    // The has-map flag of the local slot follows the checksum comparison: 0x1234 differs from that
    // of the cached map and clears it, FOO_CRC matches and sets it.
    info.setMapChecksum(0x1234);
    EXPECT_FALSE(info.slotAt(1)->hasMap());
    info.setMapChecksum(FOO_CRC);
    EXPECT_TRUE(info.slotAt(1)->hasMap());

    info.startGame(77);
    EXPECT_TRUE(info.isInProgress());
    EXPECT_EQ(info.getGameId(), 77);
    EXPECT_EQ(info.slotAt(0)->getState(), SLOT_CLOSED);
}

TEST_F(GameSetupRecordTest, TheHostsMapChoiceFindsTheMapsCompanionFiles)
{
    Tests::TempFolder game;
    for (const char* file : {"Maps/Foo/Foo.map", "Maps/Foo/Foo.tga", "Maps/Foo/map.ini", "Maps/Foo/readme.txt"})
        game.writeFile(file, "x");
    // Built on the temporary folder, which is declared earlier and therefore outlives it; the
    // companion files found are the ones written above.
    LocalFileSystemSubsystem files(game.path());

    SkirmishGameInfo info;
    info.setMap(FOO_MAP); // not in setup: the mask stays
    EXPECT_EQ(info.getMapContentMask(), 0);

    info.enterSetup();
    info.setLocalAddress(3);
    // Slot 0 carrying the local address is what makes this machine the host, and the mask is
    // computed on the host alone.
    info.slotAt(0)->setState(SLOT_PLAYER, u"Host", 3);
    info.setMap(FOO_MAP);
    EXPECT_EQ(info.getMapContentMask(),
              MAP_CONTENT_IN_CACHE | MAP_CONTENT_PREVIEW | MAP_CONTENT_MAP_INI | MAP_CONTENT_README);
    info.setMap("Maps\\Bar\\Bar.map"); // not in the map cache
    EXPECT_EQ(info.getMapContentMask(), 0);

    info.slotAt(0)->setAddress(4); // a member's machine does not compute it
    info.setMap(FOO_MAP);
    EXPECT_EQ(info.getMapContentMask(), 0);
}

TEST_F(GameSetupRecordTest, TeamQueriesAskAboutTheLocalPlayer)
{
    SkirmishGameInfo info;
    info.enterSetup();
    info.setLocalAddress(3);
    info.slotAt(0)->setState(SLOT_PLAYER, u"Host", 3);
    info.slotAt(2)->setState(SLOT_MED_AI);
    TheGameInfo = &info;

    // Without a team nobody shares the local player's.
    EXPECT_FALSE(info.isEveryoneOnLocalTeam());
    EXPECT_TRUE(info.isLocalPlayerAloneAgainstComputers());
    info.slotAt(0)->setTeam(1);
    info.slotAt(2)->setTeam(1);
    EXPECT_TRUE(info.isEveryoneOnLocalTeam());
    EXPECT_FALSE(info.isLocalPlayerAloneAgainstComputers()); // the computer is an ally
    // The guest has no team, so one new slot breaks both answers: not everyone is on team 1, and
    // the local player is no longer the one human.
    info.slotAt(5)->setState(SLOT_PLAYER, u"GUEST", 9);
    EXPECT_FALSE(info.isEveryoneOnLocalTeam());
    EXPECT_FALSE(info.isLocalPlayerAloneAgainstComputers()); // another human
    EXPECT_TRUE(info.hasOtherHumanPlayer());
    // The name search ignores case, so guest finds GUEST; an unknown name gives -1.
    EXPECT_EQ(info.slotIndexByName(u"guest"), 5);
    EXPECT_EQ(info.slotIndexByName(u"nobody"), -1);
    // Cleared before the record goes out of scope, because the global holds its plain address.
    TheGameInfo = nullptr;

    // 0x81 has bits 0 and 7 set, one bit per slot: slot 7 is a preorder, slot 1 is not, and
    // indexes outside 0 to 7 answer false.
    info.setPreorderMask(0x81);
    EXPECT_TRUE(info.isSlotPreorder(7));
    EXPECT_FALSE(info.isSlotPreorder(1));
    EXPECT_FALSE(info.isSlotPreorder(8));
    EXPECT_FALSE(info.isSlotPreorder(-1));
    info.leaveSetup();
    EXPECT_EQ(info.slotIndexByName(u"guest"), -1);
}

TEST_F(GameSetupRecordTest, OpponentsSeeOnlyTheRequestedChoicesTheSettingsShow)
{
    SkirmishGameInfo info;
    info.enterSetup();
    info.setLocalAddress(7);
    info.slotAt(0)->setState(SLOT_PLAYER, u"Me", 7);
    info.slotAt(0)->setTeam(1);
    GameSlot& mate = *info.slotAt(1);
    GameSlot& rival = *info.slotAt(2);
    for (GameSlot* computer : {&mate, &rival}) {
        computer->setState(SLOT_EASY_AI);
        computer->setRequestedChoices(-1, -1, -1); // chose random everything
        computer->setColor(3);
        computer->setStartPosition(5 + (computer == &rival));
        computer->setPlayerTemplate(1);
    }
    mate.setTeam(1);
    rival.setTeam(2);
    // With these on, a rival who asked for random is shown as random (-1, or the GUI:Random text)
    // while an ally's drawn values show through.
    multiplayer.showRandomColor = true;
    multiplayer.showRandomStartPos = true;
    multiplayer.showRandomPlayerTemplate = true;
    TheGameInfo = &info;

    EXPECT_TRUE(mate.isVisibleToLocalPlayer());
    EXPECT_FALSE(rival.isVisibleToLocalPlayer());
    EXPECT_EQ(mate.apparentColor(), 3);
    EXPECT_EQ(rival.apparentColor(), -1);
    EXPECT_EQ(mate.apparentStartPosition(), 5);
    EXPECT_EQ(rival.apparentStartPosition(), -1);
    EXPECT_EQ(mate.apparentPlayerTemplateName(), text(u"Faction B"));
    EXPECT_EQ(rival.apparentPlayerTemplateName(), text(u"GUI:Random"));

    // A watching local player sees everyone's choices; observers show the observer colour.
    info.slotAt(0)->setRequestedChoices(-1, -1, PLAYERTEMPLATE_OBSERVER);
    // Slot 0 has merely requested the observer template; its actual template was not set, so the
    // watching test goes by the request.
    EXPECT_TRUE(rival.isVisibleToLocalPlayer());
    EXPECT_EQ(rival.apparentColor(), 3);
    EXPECT_EQ(info.slotAt(0)->apparentColor(), -2);
    EXPECT_EQ(info.slotAt(0)->apparentPlayerTemplateName(), text(u"GUI:Observer"));

    TheGameInfo = nullptr;
    // A slot finds the local player through TheGameInfo, and without a record not even an ally
    // counts as visible.
    EXPECT_FALSE(mate.isVisibleToLocalPlayer());
}

} // namespace
