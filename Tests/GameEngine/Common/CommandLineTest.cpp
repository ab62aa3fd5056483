/*
 * Checks how command line words turn into settings, overrides and warnings. The parse helper runs
 * one command line against a fresh record and returns all that came of it, so most tests are
 * tables of words and expected results. Two treatments of bad values run through them: some
 * switches ignore a value outside their range, others move it to the nearest bound, and both give
 * a warning. Further tests cover the switch tables with their help text, the early scan that works
 * without a record, and the process-wide copy of the command line.
 */
#include "GameEngine/Common/CommandLine.h"
#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/System/EngineLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Holds copies of all results, because the context that produced them ends with parse.
struct Parsed {
    CommandLineRecord record;
    // Kept in the order of the calls and with repeats, so a test can see that a switch reported
    // the same key twice.
    std::vector<std::pair<std::string, std::string>> overrides;
    std::vector<std::string> warnings;
    int handled = 0;
};

Parsed parse(std::vector<std::string> words)
{
    // The first word counts as the program name and is never read as a switch; without it the
    // first switch of a test would be lost.
    words.insert(words.begin(), "OrvaneTC");
    Parsed parsed;
    // The context writes straight into parsed.record and calls back for each setting override. The
    // views are copied into strings, since their text need not outlive the call.
    CommandLineContext context(&parsed.record, [&parsed](std::string_view key, std::string_view text) {
        parsed.overrides.emplace_back(std::string(key), std::string(text));
    });
    // The result is the number of switches carried out, not of words read.
    parsed.handled = parseCommandLine(words, context);
    parsed.warnings = context.warnings;
    return parsed;
}

using Override = std::pair<std::string, std::string>;

TEST(CommandLine, NamesMatchIgnoringCaseButOnlyInFull)
{
    EXPECT_EQ(parse({"-XRES", "1024"}).record.xResolution, 1024);
    EXPECT_TRUE(parse({"-WiN"}).record.windowed);
    // A shortened name, a longer one, one without its dash, one with a trailing blank and one with
    // two dashes: none may pass for -win.
    for (const char* near : {"-wi", "-winx", "win", "-win ", "--win"}) {
        const Parsed parsed = parse({near});
        EXPECT_FALSE(parsed.record.windowed) << near;
        EXPECT_EQ(parsed.handled, 0) << near;
    }
}

TEST(CommandLine, SwitchesConsumeTheirArgumentCount)
{
    // The argument of -crcLog is taken as text even when it looks like a switch.
    Parsed parsed = parse({"-crcLog", "-win", "-deepCRCFrames", "3", "9", "-nofx"});
    // The word was used up as the file name, so it must not also switch on windowed mode below.
    EXPECT_EQ(parsed.record.diagnosticLogFile, "-win");
    EXPECT_FALSE(parsed.record.windowed);
    EXPECT_EQ(parsed.record.deepCRCFirstFrame, 3);
    EXPECT_EQ(parsed.record.deepCRCLastFrame, 9);
    EXPECT_FALSE(parsed.record.effectsOn);
    // Six words make three switches here: one with one argument, one with two and one with none.
    EXPECT_EQ(parsed.handled, 3);

    // Unknown words are skipped one at a time.
    parsed = parse({"foo", "-unknown", "-seed", "77"});
    // Skipping just the unknown word, and not the one after it, keeps -seed and its 77 together.
    EXPECT_EQ(parsed.record.fixedSeed, 77);

    // A switch without all of its arguments does nothing.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"-xres"}, {"-logUploads", "5"}, {"-crcReport", "file"}}) {
        parsed = parse(words);
        EXPECT_EQ(parsed.handled, 0) << words[0];
    }
    parsed = parse({"-logUploads", "5"});
    // The 5 alone must not be stored: both fields keep their defaults until the pair is complete.
    EXPECT_FALSE(parsed.record.logUploads);
    EXPECT_EQ(parsed.record.logUploadsFrom, 1);
}

// Each bad command line gets exactly one warning naming the switch and what it expects, and the
// rest of the line is still read.
TEST(CommandLine, BadCommandLinesWarnOnceAndTheRestIsStillRead)
{
    // One command line, the single warning it must give, and the frame number that proves whether
    // the rest was read.
    struct Case {
        std::vector<std::string> words;
        const char* warning;
        int quitAfter; // -quitAfter as read (0: not given)
    };
    // Where a number is missing because another switch follows, that switch is not swallowed:
    // "-xres -quitAfter 5" drops -xres and still reads the 5. A malformed value is used up with
    // its switch. The range cases show both treatments: -gamma 101 is ignored, while
    // -terrainTessMax 100 becomes 64 and -hdrKnee 0.1 becomes 0.6.
    const Case cases[] = {
        {{"-runner", "-quitAfter"},
         "-quitAfter expects a number, but the command line ends there; -quitAfter ignored",
         0},
        {{"-quitAfter=5", "-runner"},
         "unknown switch -quitAfter=5 ignored; write its value after a blank: -quitAfter 5",
         0},
        {{"-quitAfter", "abc", "-runner"}, "-quitAfter expects a whole number, not \"abc\"; ignored", 0},
        {{"-quitAfter", "5x"}, "-quitAfter expects a whole number, not \"5x\"; ignored", 0},
        {{"-quitAfter", "-5"}, "-quitAfter -5 is below 0; using 0", 0},
        {{"-xres", "-quitAfter", "5"},
         "-xres expects a number, but the next word is the switch -quitAfter; -xres ignored",
         5},
        {{"-logUploads", "3", "-quitAfter", "7"},
         "-logUploads expects 2 numbers, but the next word is the switch -quitAfter; -logUploads ignored",
         7},
        {{"-crcReport", "file"},
         "-crcReport expects 2 arguments, but the command line ends there; -crcReport ignored",
         0},
        {{"-frobnicate", "-quitAfter", "9"}, "unknown switch -frobnicate ignored", 9},
        {{"stray", "-quitAfter", "9"},
         "unexpected word \"stray\" ignored: not a switch, and no switch before it takes it",
         9},
        {{"-gamma", "101"}, "-gamma 101 is outside 0..100; ignored", 0},
        {{"-terrainTessMax", "100"}, "-terrainTessMax 100 is above 64; using 64", 0},
        {{"-hdrKnee", "0.1"}, "-hdrKnee 0.1 is below 0.6; using 0.6", 0},
        {{"-maxZoom", "1.5.2"}, "-maxZoom expects a number, not \"1.5.2\"; ignored", 0},
        {{"-shotAfter", "100,x"}, "-shotAfter expects a whole number, not \"x\"; ignored", 0},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.words);
        // Comparing the whole list also catches a second warning, for instance if the "abc" after
        // -quitAfter were reported again as a stray word.
        EXPECT_EQ(parsed.warnings, std::vector<std::string>{c.warning}) << c.words[0];
        EXPECT_EQ(parsed.record.quitAfterFrame, c.quitAfter) << c.words[0];
    }
    // -runner after a malformed -quitAfter is still read.
    EXPECT_TRUE(parse({"-quitAfter", "abc", "-runner"}).record.runnerMode);
    // A good line gives no warning; a text argument may look like a switch.
    EXPECT_TRUE(parse({"-runner", "-quitAfter", "5", "-crcLog", "-log.txt", "-xres", "800"}).warnings.empty());

    // Warnings also reach the engine log.
    parse({"-frobnicate"});
    // The warning has to be the newest line, so nothing that logs may come between the parse and
    // this call.
    const std::vector<std::string> lines = theEngineLog().recentLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("WARN"), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("command line: unknown switch -frobnicate ignored"), std::string::npos) << lines.back();
}

// Outside words are repeated only in printable form and cut; over-long text values and worker counts
// outside what the job system runs are refused or cut with a warning naming the switch.
TEST(CommandLine, OverLongValuesAndCountsAreRefusedOrCut)
{
    // An empty warning text means that no warning is expected; workers is -1 while the count is
    // automatic.
    struct Case {
        std::vector<std::string> words;
        std::string warning;
        int workers;
        std::size_t mods;
    };
    // Longer than the 4096 bytes allowed for a text value; the case with exactly 4096 shows that
    // the bound itself is accepted.
    const std::string longValue(5000, 'm');
    // 99999999999 does not fit into 32 bits and must still be seen as too large, not wrap to some
    // small count. A negative count is ignored instead of raised to 0. Control and non-ASCII bytes
    // appear as \x1B and \xFF, so a word cannot send escape sequences to a terminal, and an
    // unknown switch is cut after 200 characters: the dash and 199 letters.
    const Case cases[] = {
        {{"-workers", "-3"}, "-workers -3 is negative; ignored, the count stays automatic", -1, 0},
        {{"-workers", "99999999999"}, "-workers 99999999999 is above 15; using 15", 15, 0},
        {{"-workers", "4"}, "", 4, 0},
        {{"-mod", longValue}, "-mod value of 5000 bytes is longer than 4096; -mod ignored", -1, 0},
        {{"-mod", std::string(4096, 'm')}, "", -1, 1},
        {{"-frob\x1b[31m\xff"}, "unknown switch -frob\\x1B[31m\\xFF ignored", -1, 0},
        {{"-" + longValue}, "unknown switch -" + std::string(199, 'm') + "... ignored", -1, 0},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.words);
        // An empty text has to become an empty list; a list holding one empty string would never
        // equal "no warnings".
        EXPECT_EQ(parsed.warnings, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
            << c.words[0];
        EXPECT_EQ(parsed.record.workerThreads, c.workers) << c.words[0];
        EXPECT_EQ(parsed.record.modNames.size(), c.mods) << c.words[0];
    }
}

TEST(CommandLine, HandlersDoNothingWithoutGlobalData)
{
    int overrides = 0;
    // A null record stands for missing global data. Even switches that would just report an
    // override must then stay silent, and none counts as handled.
    CommandLineContext context(nullptr, [&overrides](std::string_view, std::string_view) { ++overrides; });
    const std::vector<std::string> words = {"OrvaneTC", "-gamma", "50", "-vulkan", "-mod", "x", "-win"};
    EXPECT_EQ(parseCommandLine(words, context), 0);
    EXPECT_EQ(overrides, 0);
}

TEST(CommandLine, SettingOverridesAndTheirRanges)
{
    // The expected list is empty where a value is refused, so no override may be reported for it.
    struct Case {
        std::vector<std::string> words;
        std::vector<Override> expected;
    };
    // Anisotropy is moved into its range, 40 to 16 and -3 to 0, while gamma and water quality
    // outside theirs report nothing. The -d3d9 switch selects d3d11. A repeated -mod reports the
    // whole list so far, first "a" and then "a;b", so the last override is the complete one.
    const Case cases[] = {
        {{"-gamma", "100"}, {{"Display.Gamma", "100"}}},
        {{"-gamma", "101"}, {}},
        {{"-gamma", "-1"}, {}},
        {{"-waterQuality", "2"}, {{"Detail.WaterQuality", "2"}}},
        {{"-waterQuality", "3"}, {}},
        {{"-terrainAnisotropy", "40"}, {{"Detail.TerrainAnisotropy", "16"}}},
        {{"-terrainAnisotropy", "-3"}, {{"Detail.TerrainAnisotropy", "0"}}},
        {{"-renderScale", "1.5"}, {{"Display.RenderScale", "1.5"}}},
        {{"-renderScale", "x"}, {}},
        {{"-d3d9"}, {{"Display.RenderBackend", "d3d11"}}},
        {{"-D3D11"}, {{"Display.RenderBackend", "d3d11"}}},
        {{"-vulkan"}, {{"Display.RenderBackend", "vulkan"}}},
        {{"-effects", "fxaa,bloom"}, {{"Detail.D3D11Effects", "fxaa,bloom"}}},
        {{"-mod", "a", "-mod", "b"}, {{"Mods.Active", "a"}, {"Mods.Active", "a;b"}}},
    };
    for (const Case& c : cases) {
        // The second word goes into the message only if there is one, since -d3d9 and its like
        // stand alone.
        EXPECT_EQ(parse(c.words).overrides, c.expected) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
    }
    // These switches fill the record as well as reporting an override, and the two must agree.
    const Parsed parsed = parse({"-gamma", "40", "-effects", "ssao", "-renderScaleFilter", "lanczos"});
    EXPECT_EQ(parsed.record.gammaSetting, 40);
    EXPECT_EQ(parsed.record.effectList, "ssao");
    EXPECT_EQ(parsed.record.renderScaleFilterName, "lanczos");
}

TEST(CommandLine, NumbersAndLists)
{
    // The bounds differ per switch: -aiStats raises -5 to 0, but -crcLogInterval raises 0 to 1.
    // The bad "abc" leaves the delay at 0 and does not disturb the switch behind it. The seed
    // takes the largest 32-bit value, which a signed int could not hold.
    Parsed parsed = parse({"-aiStats", "-5", "-crcLogInterval", "0", "-netzLatenz", "abc", "-netzVerlust", "12",
                           "-netzSaat", "4294967295", "-netzLokal", "9", "-terrainTessMax", "100", "-hdrKnee", "0.1"});
    EXPECT_EQ(parsed.record.aiStatsInterval, 0);
    EXPECT_EQ(parsed.record.crcLogInterval, 1);
    EXPECT_EQ(parsed.record.netDelayMs, 0);
    EXPECT_EQ(parsed.record.netLossPercent, 12);
    EXPECT_EQ(parsed.record.netSeed, 4294967295u);
    EXPECT_EQ(parsed.record.localNetworkTestCount, 0); // outside 1..8: ignored
    EXPECT_EQ(parsed.record.terrainTessMax, 64);
    EXPECT_FLOAT_EQ(parsed.record.hdrKnee, 0.6f);

    // The empty endpoint must leave no empty entry, so the result is "a:1;b:2" without a doubled
    // semicolon. In the frame list the bad "x" is dropped while 100 and 50 stay, in the order
    // given.
    parsed = parse({"-treffpunkt", "a:1", "-treffpunkt", "", "-treffpunkt", "b:2", "-shotAfter", "100,50,x"});
    EXPECT_EQ(parsed.record.rendezvousEndpoints, "a:1;b:2");
    EXPECT_EQ(parsed.record.screenshotFrames, (std::vector<int>{100, 50}));

    // Forty frames with a comma behind the last one: the list stops at its maximum instead of
    // growing with the input.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += std::to_string(i) + ",";
    EXPECT_EQ(parse({"-shotAfter", many}).record.screenshotFrames.size(), CommandLineTarget::MaxScreenshotFrames);
}

TEST(CommandLine, AiFeatureLists)
{
    // A set bit means that a feature is switched off; off says whether the list sets bits or
    // clears them.
    struct Case {
        uint32_t start;
        const char* list;
        bool off;
        uint32_t expected;
    };
    // Switching off "prognose,ziel" adds 0x11 to 0x3800 and gives 0x3811; switching "fabriken" on
    // again clears 0x0800 and leaves 0x3000. An unknown name or an empty list sets bit 31, while
    // the known names beside it still take effect: "fabriken,nichts" gives 0x80003000.
    const Case cases[] = {
        {0x3800, "prognose,ziel", true, 0x3811},
        {0x3800, "fabriken", false, 0x3000},
        {0x3800, "fabriken,nichts", false, 0x80003000},
        {0x3800, "Prognose", true, 0x80003800},         // names compare exactly
        {0x80000000, "aufklaerung", false, 0x80000000}, // bit 31 is never cleared
        {0x0, "", true, 0x80000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyAiFeatureList(c.start, c.list, c.off), c.expected) << c.list;
    // Through the command line the list is applied to the record's default value, so changing that
    // default changes this result too.
    EXPECT_EQ(parse({"-aiOhne", "haushalt"}).record.aiFeaturesOff, 0x3C00u);
}

TEST(CommandLine, WaterTextureTakesItsNamesOrANumber)
{
    // Words match ignoring case, and a number passes as the source directly.
    const struct {
        const char* word;
        int source;
    } cases[] = {{"ngx", 0}, {"NGX", 0}, {"Free", 1}, {"1", 1}, {"0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(parse({"-waterTexture", c.word}).record.waterTexture, c.source) << c.word;
}

TEST(CommandLine, EverySwitchHasOneEntry)
{
    // A full list kept by hand beside the tables: a new switch has to be entered here, in one of
    // the two tables and in the help meanings, or a check below fails.
    const char* names[] = {"-mehrfach",
                           "-fullscreenArea",
                           "-win",
                           "-fullscreen",
                           "-borderless",
                           "-DX",
                           "-benutzerdaten",
                           "-xres",
                           "-yres",
                           "-seed",
                           "-playStats",
                           "-noshellmap",
                           "-nologo",
                           "-quickstart",
                           "-noaudio",
                           "-nomusic",
                           "-novideo",
                           "-noshadowvolumes",
                           "-noFPSLimit",
                           "-dumpAssetUsage",
                           "-noshaders",
                           "-maxZoom",
                           "-gamma",
                           "-renderScale",
                           "-renderScaleFilter",
                           "-renderScaleSharpen",
                           "-effects",
                           "-d3d11Effects",
                           "-msaa",
                           "-textureQuality",
                           "-waterTexture",
                           "-freeContent",
                           "-waterQuality",
                           "-terrainAnisotropy",
                           "-texLodBias",
                           "-sceneFormat",
                           "-hdrKnee",
                           "-hdrNight",
                           "-hdrAdditive",
                           "-terrainTessMax",
                           "-terrainTessPixels",
                           "-terrainTessProbe",
                           "-gpuTiming",
                           "-d3d9",
                           "-d3d11",
                           "-vulkan",
                           "-vulkanSeriell",
                           "-depthD32",
                           "-noVSync",
                           "-cpuSkinning",
                           "-noConstantBufferRing",
                           "-cpuParticles",
                           "-noMeshInstancing",
                           "-noagpfix",
                           "-cpuTerrainLights",
                           "-bildschirm",
                           "-logUploads",
                           "-fillUnwritten",
                           "-logDrawStats",
                           "-passStatistics",
                           "-logCamera",
                           "-showTeamDot",
                           "-logTextureStats",
                           "-logCursor",
                           "-modellPruefung",
                           "-cameraClearance",
                           "-workers",
                           "-mod",
                           "-dateiIndexAusgeben",
                           "-crcLog",
                           "-crcLogInterval",
                           "-deepCRCFrames",
                           "-deepCRCFull",
                           "-parallelCRC",
                           "-logActions",
                           "-desyncBerichtBei",
                           "-crcReport",
                           "-aiStats",
                           "-aiOhne",
                           "-aiMit",
                           "-noDeadlockFix",
                           "-deadlockFixFrom",
                           "-skirmishSeed",
                           "-skirmishAI",
                           "-skirmishCommander",
                           "-nofx",
                           "-noShellAnim",
                           "-scriptDebug",
                           "-winCursors",
                           "-echteEingabeAus",
                           "-testhilfen",
                           "-testhilfenAblauf",
                           "-uferwellenEditor",
                           "-buildmapcache",
                           "-audioLog",
                           "-fixedTimeStep",
                           "-runner",
                           "-einstellungenNurLesen",
                           "-maxFrames",
                           "-quitAfter",
                           "-karte",
                           "-shotAfter",
                           "-shotEvery",
                           "-shotEveryDraw",
                           "-shotDir",
                           "-cameraPath",
                           "-testablauf",
                           "-recordReplay",
                           "-replay",
                           "-jumpToFrame",
                           "-netzLatenz",
                           "-netzSchwankung",
                           "-netzVerlust",
                           "-netzDoppelt",
                           "-netzUmordnung",
                           "-netzSaat",
                           "-netzLokal",
                           "-netzNurRelais",
                           "-netzOhnePortfreigabe",
                           "-netzOhneTreffpunkt",
                           "-treffpunkt",
                           "-simThread",
                           "-jobsPruefen"};
    for (const char* name : names)
        EXPECT_NE(findCommandLineOption(name), nullptr) << name;
    // The help text says what each one does.
    const std::string help = switchTableText();
    // Goes the other way, from the tables to the help, so an entry without an explanation is
    // noticed.
    for (const std::span<const CommandLineOption> table : {gameOptionTable(), renderOptionTable()})
        for (const CommandLineOption& option : table) {
            const char* meaning = switchMeaning(option.name);
            // Must stop the test, because the next line builds a string from the pointer and null
            // is not allowed there.
            ASSERT_NE(meaning, nullptr) << option.name << " has no meaning for the help";
            // The added line break makes sure that the meaning stands at the end of its help line
            // in full.
            EXPECT_NE(help.find(std::string(meaning) + "\n"), std::string::npos) << option.name;
        }

    // One set for both tables, so a name used in each of them is caught as well.
    std::set<std::string> seen;
    std::size_t entries = 0;
    for (const auto table : {gameOptionTable(), renderOptionTable()}) {
        for (const CommandLineOption& option : table) {
            std::string lower = option.name;
            // The cast is needed because tolower is undefined for negative char values. Lower case
            // is compared because switches match that way: "-DX" and "-dx" would be the same
            // switch.
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_TRUE(seen.insert(lower).second) << option.name;
            ++entries;
        }
    }
    // Every listed name was found and no entry repeats, so equal counts mean that the tables hold
    // no switch missing from the list.
    EXPECT_EQ(entries, std::size(names));
    // Fixes how many switches belong to the renderer's table, which the total alone would not show
    // if one moved across.
    EXPECT_EQ(renderOptionTable().size(), 21u);
}

TEST(CommandLine, EarlyPreScan)
{
    // Mixes switches that the early scan knows with -xres, which it has to pass over.
    const std::vector<std::string> words = {"OrvaneTC", "-MEHRFACH", "-runner", "-borderless", "-fullscreenArea", "-5",
                                            "600",      "-xres",     "1"};
    const EarlySwitches early = preScanCommandLine(words);
    EXPECT_TRUE(early.multipleInstances);
    EXPECT_TRUE(early.runner);
    // No -win was given: -borderless implies windowed mode.
    EXPECT_TRUE(early.windowed);
    EXPECT_TRUE(early.borderless);
    EXPECT_TRUE(early.fullscreenAreaGiven);
    // The -5 is taken as the width, not as a switch, and raised to 0.
    EXPECT_EQ(early.fullscreenAreaWidth, 0);
    EXPECT_EQ(early.fullscreenAreaHeight, 600);
    EXPECT_FALSE(early.resolveAddresses);

    // The words after -dx are kept as text and in order; at this stage they are not turned into
    // numbers.
    const EarlySwitches dx = preScanCommandLine(std::vector<std::string>{"OrvaneTC", "-dx", "0x10", "Orvane+0x2"});
    EXPECT_TRUE(dx.resolveAddresses);
    EXPECT_EQ(dx.addressTexts, (std::vector<std::string>{"0x10", "Orvane+0x2"}));
    // -fullscreenArea without both numbers is not given; the program name is never a switch.
    EXPECT_FALSE(preScanCommandLine(std::vector<std::string>{"-runner", "-fullscreenArea", "5"}).fullscreenAreaGiven);
    // Here -runner stands in the program name's place, which is why it does not count.
    EXPECT_FALSE(preScanCommandLine(std::vector<std::string>{"-runner"}).runner);
}

TEST(CommandLine, ProcessCommandLineInBothForms)
{
    // The last word is UTF-8. The final e is written as \x65 because a plain e after \x9f would be
    // read as another hex digit of that escape.
    const char* argv[] = {"OrvaneTC", "-benutzerdaten", "Gr\xc3\xbc\xc3\x9f\x65"};
    setProcessCommandLine(3, argv);
    ASSERT_EQ(processCommandLine().size(), 3u);
    EXPECT_EQ(processCommandLine()[1], "-benutzerdaten");
    // The wide form is UTF-16: the two-byte sequences for u-umlaut and sharp s become one unit
    // each.
    EXPECT_EQ(processCommandLineWide()[2], u"Gr\u00fc\u00dfe");
    // The command line is shared by the whole process, so it is emptied for the tests that run
    // later.
    setProcessCommandLine({});
}

} // namespace
