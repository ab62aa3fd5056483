// The in-game interface of a headless engine on the sample data: what the logic queues reaches it
// at the flush, stamped with the frame it was queued in, and its post-draw shows it.
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "Tests/Support/HeadlessMatch.h"
#include "Tests/Support/MeasuredDisplayStrings.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/RecordingDisplay.h"

#include <gtest/gtest.h>

namespace {

// No computer opponent: its attacks would write messages of their own.
std::string twoPlayerSetup()
{
    return Tests::blueAgainstIdleRedSetup();
}

// The cast is unchecked: it holds only for strings that a MeasuredDisplayStringManager made, so a
// test using it needs that manager in place first.
const Tests::MeasuredDisplayString* measured(const DisplayString* string)
{
    return static_cast<const Tests::MeasuredDisplayString*>(string);
}

TEST(InGameUIHeadless, QueuedCaptionAndMessage)
{
    // Before the engine, so the interface's strings are the measured ones until it goes.
    Tests::MeasuredDisplayStringManager strings;
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_NE(TheGameClient, nullptr);
    ClientInGameUI* ui = TheGameClient->inGameUI();
    ASSERT_NE(ui, nullptr);
    // What is queued through the global must land in the very object inspected below, or the later
    // checks would read another interface.
    ASSERT_EQ(TheInGameUI, static_cast<InGameUI*>(ui));
    ASSERT_TRUE(match.start(twoPlayerSetup(), 4242));

    uint32_t queuedIn = 0;
    // Only registers the step; it runs inside match.run below, so the captured queuedIn has to
    // outlive that call.
    match.at(20, [&] {
        queuedIn = TheGameLogic->getFrame();
        TheLogicToClient->uiMessage(UnicodeString(u"Convoy %d sighted"), 3);
        TheLogicToClient->uiMilitarySubtitle(AsciiString("CAPTION:SampleBriefing"), 4000);
    });
    match.run(60);
    ASSERT_EQ(match.fatal(), "");
    // Also proves that the step ran at all, since queuedIn would otherwise still be 0.
    ASSERT_EQ(queuedIn, 20u);

    const UIMessageLine& line = ui->messageLine(0);
    EXPECT_EQ(std::u16string(line.fullText.str()), u"Convoy 3 sighted");
    EXPECT_EQ(line.timestamp, queuedIn);
    const MilitarySubtitleData* caption = ui->militarySubtitleData();
    ASSERT_NE(caption, nullptr);
    // 4000 ms at 30 frames a second are 120 frames, so a caption queued in frame 20 ends at 140
    // and is still up after the 60 frames run here.
    EXPECT_EQ(caption->lifetimeEnd, static_cast<int32_t>(queuedIn) + 120) << "4 s from the frame it was queued in";
    EXPECT_FALSE(caption->lineTexts[0].isEmpty()) << "typing began";

    // The post-draw on a recording display: the message line, the caption's first line and its cursor.
    Tests::RecordingDisplay recording;
    recording.setWidth(800);
    recording.setHeight(600);
    Display* saved = TheDisplay;
    TheDisplay = &recording;
    // The strings may have been drawn during the run already, so the counts are taken first and
    // the checks ask for exactly one more.
    const int32_t lineDraws = measured(line.displayString)->drawCount;
    const int32_t captionDraws = measured(caption->lines[0])->drawCount;
    ui->postDraw();
    // Put back before any check: a failing ASSERT returns at once, and the global would be left
    // pointing at a destroyed local.
    TheDisplay = saved;
    EXPECT_EQ(measured(line.displayString)->drawCount, lineDraws + 1);
    EXPECT_EQ(measured(line.displayString)->lastDraw, (ICoord2D{10, 10}));
    EXPECT_EQ(measured(caption->lines[0])->drawCount, captionDraws + 1);
    EXPECT_EQ(measured(caption->lines[0])->lastDraw, caption->position);
    // The cursor blinks, so its rectangle is expected only in the lit phase, as the last thing
    // drawn and in the caption's colour.
    if (caption->blinkOn) {
        ASSERT_FALSE(recording.draws.empty());
        EXPECT_EQ(recording.draws.back().operation, "drawFillRect");
        EXPECT_EQ(recording.draws.back().colours.front(), caption->color);
    }
}

} // namespace

namespace {

// The same xfer call serves both directions; the Xfer object passed in decides whether the block
// is written or read.
std::vector<uint8_t> savedBlock(Snapshot& block)
{
    Tests::SaveWideStringsXfer out;
    block.xfer(out);
    return out.bytes();
}

// Saves the block, empties the interface, loads the bytes and saves again. Equal bytes also cover
// the fields that the counts in between don't look at.
TEST(InGameUISave, AHeadlessGameWithTimersLoadsBackToEqualBytesThroughTheBlockRegistry)
{
    Tests::MeasuredDisplayStringManager strings;
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_TRUE(match.start(twoPlayerSetup(), 4242));
    const SpecialPowerTemplate* strike = TheSpecialPowerStore->findTemplate(AsciiString("SuperweaponSampleStrike"));
    ASSERT_NE(strike, nullptr);
    match.at(10, [&] {
        // The two timers differ in their last argument, so both values of the flag pass through
        // the save.
        TheLogicToClient->uiAddNamedTimer(AsciiString("Reinforcements"), UnicodeString(u"Help in"), true);
        TheLogicToClient->uiAddNamedTimer(AsciiString("Score"), UnicodeString(u"Score"), false);
        // Both players get the same power under different object ids, so entries mixed up between
        // players would show in the count for player 1.
        TheLogicToClient->uiAddSuperweapon(0, AsciiString("SuperweaponSampleStrike"), static_cast<ObjectID>(7), strike);
        TheLogicToClient->uiAddSuperweapon(1, AsciiString("SuperweaponSampleStrike"), static_cast<ObjectID>(9), strike);
    });
    match.run(20);
    ASSERT_EQ(match.fatal(), "");

    ASSERT_NE(TheGameState, nullptr);
    Snapshot* block = TheGameState->findBlock(AsciiString("CHUNK_InGameUI"));
    ClientInGameUI* ui = TheGameClient->inGameUI();
    ASSERT_EQ(block, static_cast<Snapshot*>(ui));
    EXPECT_EQ(ui->namedTimers().size(), 2u);
    const std::vector<uint8_t> first = savedBlock(*block);
    // Without emptying it first, the counts after the load could come from the old state instead
    // of the saved bytes.
    ui->reset();
    EXPECT_TRUE(ui->namedTimers().empty());
    Tests::LoadWideStringsXfer in(first);
    block->xfer(in);
    EXPECT_EQ(ui->namedTimers().size(), 2u);
    EXPECT_EQ(ui->superweapons(1).at("SuperweaponSampleStrike").size(), 1u);
    EXPECT_EQ(savedBlock(*block), first);
}

} // namespace
