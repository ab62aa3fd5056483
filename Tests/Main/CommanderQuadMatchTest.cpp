// Four commanders on the four-spot map, each against the others: hard "aggressiv", normal
// "techniker", easy "igel" and hard standard, with the default switched-off features and the
// planner's lines every 900 frames. The match run with the planner serial and on four workers
// writes the same diagnostic lines (the planner's timing lines aside), and saved half-way and
// loaded it runs on with the uninterrupted run's light checksums. The CI form plays 3,000 frames
// and saves at 1,500; ORVANE_QUAD_LONG plays 54,000, saves at 27,000 and looks for an expansion, a
// raid's launch and a winner in the lines.

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogLine.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A match that lasts past the long form's save at frame 27,000 (a won skirmish ends, and a game is
// saved only while it runs) and shows the expansion and a raid before it.
constexpr int32_t QUAD_SEED = 4;

std::string fourCommandersSetup()
{
    SkirmishGameInfo setup;
    setup.setMap("Maps\\Quad\\Quad.map");
    const SlotState states[] = {SLOT_BRUTAL_AI, SLOT_MED_AI, SLOT_EASY_AI, SLOT_BRUTAL_AI};
    const int32_t personalities[] = {PERSONALITY_AGGRESSIVE, PERSONALITY_TECHNICIAN, PERSONALITY_TURTLE, 0};
    const char* const factions[] = {"SampleBlue", "SampleRed", "SampleBlue", "SampleRed"};
    for (int32_t i = 0; i < 4; ++i) {
        setup.slotAt(i)->setState(states[i]);
        setup.slotAt(i)->setStartPosition(i);
        setup.slotAt(i)->setComputerKind(COMPUTER_KIND_NEW);
        setup.slotAt(i)->setComputerPersonality(personalities[i]);
        if (ThePlayerTemplateStore != nullptr)
            setup.slotAt(i)->setPlayerTemplate(ThePlayerTemplateStore->indexOfName(AsciiString(factions[i])));
    }
    return formatGameInfoText(&setup).str();
}

struct QuadRun {
    std::vector<std::string> lines; // without the planner's timing lines
    std::vector<uint32_t> resumedCrcs;
    std::vector<uint32_t> uninterruptedCrcs;
};

// Plays to `frames` with that many workers; with `saveAt` above 0 the match is saved there, run on,
// loaded and run on again (the lines are those of the uninterrupted run).
QuadRun playQuad(const char* workers, uint32_t frames, uint32_t saveAt)
{
    QuadRun run;
    Tests::HeadlessMatch match({"-crcLog", "quad.txt", "-aiStats", "900", "-workers", workers});
    EXPECT_EQ(match.fatal(), "");
    if (!match.start(fourCommandersSetup(), QUAD_SEED)) {
        ADD_FAILURE() << "the setup text does not parse";
        return run;
    }
    std::vector<uint8_t> saved;
    if (saveAt > 0) {
        match.run(saveAt);
        saved = match.save();
        EXPECT_FALSE(saved.empty());
        run.uninterruptedCrcs = match.run(frames - saveAt);
    } else {
        match.run(frames);
    }
    EXPECT_EQ(match.fatal(), "");
    closeDiagnosticLogFile();
    for (const std::string& line : Tests::textLines(Tests::readFileText("quad.txt")))
        if (line.rfind("KIZEIT ", 0) != 0)
            run.lines.push_back(line);
    if (!saved.empty()) {
        if (!match.loadSaved(saved)) {
            std::string log;
            for (const std::string& line : theEngineLog().recentLines())
                log += line + "\n";
            ADD_FAILURE() << "the save did not load; the engine log ends:\n" << log;
        }
        run.resumedCrcs = match.run(frames - saveAt);
        EXPECT_EQ(match.fatal(), "");
    }
    return run;
}

bool hasLine(const std::vector<std::string>& lines, const char* prefix, const char* part)
{
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0 && line.find(part) != std::string::npos) {
            std::printf("%s\n", line.c_str());
            return true;
        }
    return false;
}

TEST(CommanderQuadMatch, FourCommandersToAWinner)
{
    const bool long_ = std::getenv("ORVANE_QUAD_LONG") != nullptr;
    const uint32_t frames = long_ ? 54000 : 3000;
    const QuadRun serial = playQuad("0", frames, frames / 2);
    if (long_) {
        EXPECT_TRUE(hasLine(serial.lines, "KIWIRTSCHAFT ", " ausbau "));
        EXPECT_TRUE(hasLine(serial.lines, "KIUEBERFALL ", " los "));
        EXPECT_TRUE(hasLine(serial.lines, "KISIEG ", ""));
    }
    std::size_t equal = 0;
    while (equal < serial.resumedCrcs.size() && equal < serial.uninterruptedCrcs.size() &&
           serial.resumedCrcs[equal] == serial.uninterruptedCrcs[equal])
        ++equal;
    std::printf("light CRCs equal after the load: %zu of %zu\n", equal, serial.uninterruptedCrcs.size());
    EXPECT_EQ(serial.resumedCrcs.size(), serial.uninterruptedCrcs.size());
    EXPECT_EQ(equal, serial.uninterruptedCrcs.size()) << "first difference at frame " << frames / 2 + equal + 1;

    const QuadRun parallel = playQuad("4", frames, 0);
    std::printf("lines compared between the 0- and 4-worker runs: %zu and %zu\n", serial.lines.size(),
                parallel.lines.size());
    EXPECT_EQ(parallel.lines, serial.lines);
}

} // namespace
