/*
 * Checks that tick and frame timings are written as CSV tables named after the diagnostic log's
 * path plus a suffix, while the logic timing lines go into that log itself. A report is built from
 * the log path, fed with rows and told to write its tables; an empty path turns it off.
 */
#include "GameEngine/Common/System/TimingReport.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogLine.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Lives at namespace scope because the captureless lambda below has to read it.
std::string g_diagnosticLog;

TEST(TimingReport, TablesAndLogicLinesGoBesideTheDiagnosticLog)
{
    Tests::TempFolder folder;
    g_diagnosticLog = folder.path("crc.log");
    setLogLineSettingsSource([](LogLineSettings& settings) {
        settings.diagnosticLogFile = g_diagnosticLog;
        return true;
    });

    TimingReport report(g_diagnosticLog);
    ASSERT_TRUE(report.enabled());
    // Durations come in nanoseconds and are cut, not rounded, to three decimals of a millisecond:
    // 2'345'678 gives 2.345 and 999 gives 0.000. The first CSV column is the row's index, the
    // second the frame passed here.
    report.recordTick(40, 2'345'678);
    report.recordTick(41, 999);
    report.recordFrame(2, 16'666'667);
    report.writeLogicTimingLines({"LOGIKPHASEN 2 Ticks", "LOGIKMODULE 0 Typen", "LOGIKSPITZE ab Tick 31"});
    ASSERT_TRUE(report.writeTables());
    closeDiagnosticLogFile();
    // The source outlives the test unless cleared, and would go on naming a log in this temporary
    // folder.
    setLogLineSettingsSource(nullptr);

    EXPECT_EQ(Tests::readFileText(g_diagnosticLog + ".ticks.csv"), "tick,frame,ms\n0,40,2.345\n1,41,0.000\n");
    EXPECT_EQ(Tests::readFileText(g_diagnosticLog + ".frames.csv"), "frame,kind,ms\n0,2,16.666\n");
    EXPECT_EQ(Tests::readFileText(g_diagnosticLog),
              "LOGIKPHASEN 2 Ticks\nLOGIKMODULE 0 Typen\nLOGIKSPITZE ab Tick 31\n");
    EXPECT_NE(theEngineLog().recentLines().back().find("LOGIKSPITZE ab Tick 31"), std::string::npos);
}

TEST(TimingReport, ARunWithoutRowsWritesBothHeaders)
{
    Tests::TempFolder folder;
    TimingReport report(folder.path("crc.log"));
    ASSERT_TRUE(report.writeTables());
    EXPECT_EQ(Tests::readFileText(folder.path("crc.log.ticks.csv")), "tick,frame,ms\n");
    EXPECT_EQ(Tests::readFileText(folder.path("crc.log.frames.csv")), "frame,kind,ms\n");
}

TEST(TimingReport, WithoutADiagnosticLogNothingIsKept)
{
    TimingReport report("");
    EXPECT_FALSE(report.enabled());
    report.recordTick(1, 100);
    report.recordFrame(0, 100);
    EXPECT_EQ(report.tickRows(), 0u);
    EXPECT_EQ(report.frameRows(), 0u);
    EXPECT_TRUE(report.writeTables());
}

} // namespace
