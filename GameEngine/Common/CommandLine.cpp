/*
 * Turns the words of the command line into settings, in two passes. preScanCommandLine picks out a
 * few switches early and reports nothing; parseCommandLine walks the words again, looks each one
 * up in the two option tables, gathers its arguments and calls its handler. Handlers write to the
 * target in context.globalData, and some also pass a setting as text through
 * context.settingOverride. Bad input does not stop the scan: it is reported through
 * warnCommandLine and then skipped or cut to its range. The help text joins the option tables with
 * a separate list of meanings, so a new switch needs an entry in both.
 */
#include "GameEngine/Common/CommandLine.h"

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/JobSystem.h"
#include "GameEngine/Common/System/TextValues.h"
#include "Platform/Os/PathEncoding.h"
#include "Platform/Os/PathText.h"
#include "Platform/Os/Processes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <optional>

namespace {

// The same words as Os::processArguments holds, index for index, in 16-bit text.
// setProcessCommandLine refills both together, and a refill invalidates references to the single
// words handed out before it.
std::vector<std::u16string> g_wideWords;

using Args = std::span<const std::string>;

// A word of the command line as a warning repeats it: control bytes and bytes above 127 escaped
// (no terminal sequences, no broken text), long words cut.
std::string shown(std::string_view word)
{
    return printableText(word, MaxEchoedWordBytes);
}

std::string quoted(std::string_view word)
{
    return "\"" + shown(word) + "\"";
}

// The argument as a whole number; a word that is not one is reported and gives none.
std::optional<long long> numberArgument(CommandLineContext& c, const std::string& word)
{
    // The warning names the switch from c.currentSwitch, which parseCommandLine sets just around
    // the handler call, so this helper and those built on it belong inside a handler.
    const std::optional<long long> value = wholeDecimal(word);
    if (!value)
        warnCommandLine(c, std::string(c.currentSwitch) + " expects a whole number, not " + quoted(word) + "; ignored");
    return value;
}

// Reads a whole number clamped to [low, high]; a clamp is reported. False (and `out` unchanged)
// when the word is not a number.
template <typename Field>
bool readClamped(CommandLineContext& c, const std::string& word, long long low, long long high, Field& out)
{
    // The comparison is done in long long, before the value is narrowed to the field's type. With
    // "-fillUnwritten 300" and the range 0..255, clamped is 255, the warning says "is above 255;
    // using 255", the field gets 255 and the result is true: a cut number still counts as read.
    const std::optional<long long> value = numberArgument(c, word);
    if (!value)
        return false;
    const long long clamped = std::clamp(*value, low, high);
    if (clamped != *value)
        warnCommandLine(c, std::string(c.currentSwitch) + " " + shown(word) +
                               (*value < low ? " is below " : " is above ") +
                               std::to_string(*value < low ? low : high) + "; using " + std::to_string(clamped));
    // The cast keeps the value as long as low and high fit the field's type, which is up to the
    // caller.
    out = static_cast<Field>(clamped);
    return true;
}

// Reads an int field (the whole int range).
bool readNumber(CommandLineContext& c, const std::string& word, int& out)
{
    // Going through the clamp means that "-seed 3000000000" is reported and becomes 2147483647,
    // instead of wrapping round to a negative number.
    return readClamped(c, word, INT_MIN, INT_MAX, out);
}

// A whole number in [low, high]; a number outside is reported and ignored.
std::optional<int> numberWithin(CommandLineContext& c, const std::string& word, int low, int high)
{
    const std::optional<long long> value = numberArgument(c, word);
    if (!value)
        return std::nullopt;
    // This helper refuses where readClamped cuts. It suits values for which the nearest limit
    // would be a poor guess at what was wanted: "-gamma 150" leaves the gamma alone and does not
    // become 100. The bounds are ints, so a number that passes also fits the cast below.
    if (*value < low || *value > high) {
        warnCommandLine(c, std::string(c.currentSwitch) + " " + word + " is outside " + std::to_string(low) + ".." +
                               std::to_string(high) + "; ignored");
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// The argument as a decimal number (an optional '+' or '-', digits, a point, an exponent); a word
// that is not one (or is out of range) is reported and gives none.
std::optional<float> realArgument(CommandLineContext& c, const std::string& word)
{
    const char* begin = word.data();
    const char* end = begin + word.size();
    // std::from_chars takes a leading minus but no leading plus, so the plus is stepped over here.
    // It also ignores the locale, which keeps the decimal sign a point on systems that write a
    // comma.
    if (begin < end && *begin == '+')
        ++begin;
    float value = 0.0f;
    const auto result = std::from_chars(begin, end, value);
    // Three cases are refused: ec reports a word that does not begin with a number or whose number
    // is out of range, ptr short of end means text after the number as in "1.5x", and value ==
    // value is false for a NaN, which from_chars accepts when it is spelled "nan".
    if (result.ec != std::errc() || result.ptr != end || !(value == value)) {
        warnCommandLine(c, std::string(c.currentSwitch) + " expects a number, not " + quoted(word) + "; ignored");
        return std::nullopt;
    }
    return value;
}

// The float counterpart of readClamped: a word that is no number leaves the field as it was, and a
// number outside the range is cut and reported.
void setClampedFloat(CommandLineContext& c, float& field, const std::string& word, float low, float high)
{
    const std::optional<float> value = realArgument(c, word);
    if (!value)
        return;
    field = std::clamp(*value, low, high);
    // The two differ just when the clamp changed the number. "-hdrKnee 0.5" with the range
    // 0.6..0.95 stores 0.6 and warns "is below 0.6; using 0.6".
    if (field != *value) {
        char text[64];
        std::snprintf(text, sizeof text, " is %s %g; using %g", *value < low ? "below" : "above",
                      static_cast<double>(*value < low ? low : high), static_cast<double>(field));
        warnCommandLine(c, std::string(c.currentSwitch) + " " + word + text);
    }
}

void overrideSetting(CommandLineContext& context, std::string_view key, std::string_view text)
{
    // The callback may be empty. Switches that work through it alone, such as -waterQuality, then
    // change nothing, while those that also write to the target keep that part of their effect.
    if (context.settingOverride)
        context.settingOverride(key, text);
}

void setRenderBackend(CommandLineContext& context, const char* backend)
{
    overrideSetting(context, "Display.RenderBackend", backend);
}

// -effects and its older name -d3d11Effects.
void setEffectList(CommandLineContext& context, Args args)
{
    // The list goes two ways: to the target, and as a setting text, so that both name the same
    // effects.
    context.globalData->storeEffectList(args[0]);
    overrideSetting(context, "Detail.D3D11Effects", args[0]);
}

// These macros write the handlers of the common kinds of switch: a fixed value, a text, a whole
// number, a number cut to a range, and nothing at all. The field is pasted in as a member name of
// the target, so a misspelt one does not compile. The handlers that read a[0] need an argument
// count of at least 1 in their table entry, because parseCommandLine passes exactly that many
// words.
#define FLAG(field, value) [](CommandLineContext& c, Args) { c.globalData->field = (value); }
#define TEXT(field) [](CommandLineContext& c, Args a) { c.globalData->field = a[0]; }
#define NUMBER(field) [](CommandLineContext& c, Args a) { readNumber(c, a[0], c.globalData->field); }
#define CLAMPED(field, low, high) \
    [](CommandLineContext& c, Args a) { readClamped(c, a[0], low, high, c.globalData->field); }
#define CLAMPED_REAL(field, low, high) \
    [](CommandLineContext& c, Args a) { setClampedFloat(c, c.globalData->field, a[0], low, high); }
#define IGNORED [](CommandLineContext&, Args) {}

// Marks an option whose arguments are text.
constexpr bool TakesText = true;

// Handled by the early pre-scan or read from the raw command line; listed so that their arguments
// are consumed.
const CommandLineOption kGameOptions[] = {
    {"-mehrfach", 0, IGNORED},
    {"-fullscreenArea", 2, IGNORED},
    {"-DX", 0, IGNORED},
    {"-benutzerdaten", 1, IGNORED, TakesText},
    {"-win", 0, FLAG(windowed, true)},
    {"-fullscreen", 0, FLAG(windowed, false)},
    {"-borderless", 0,
     [](CommandLineContext& c, Args) {
         // A borderless run is still a windowed one, so both flags are set. Handlers run in the
         // order of the words, so a later -fullscreen sets windowed back to false.
         c.globalData->windowed = true;
         c.globalData->borderless = true;
     }},
    {"-xres", 1, NUMBER(xResolution)},
    {"-yres", 1, NUMBER(yResolution)},
    {"-seed", 1, NUMBER(fixedSeed)},
    {"-playStats", 1, NUMBER(playStats)},
    {"-noshellmap", 0, FLAG(shellMapOn, false)},
    {"-nologo", 0,
     [](CommandLineContext& c, Args) {
         c.globalData->playIntro = false;
         c.globalData->startUpSequence = false;
     }},
    {"-quickstart", 0,
     [](CommandLineContext& c, Args) {
         c.globalData->shellAnimation = false;
         c.globalData->startUpSequence = false;
     }},
    {"-noaudio", 0,
     [](CommandLineContext& c, Args) {
         CommandLineTarget& g = *c.globalData;
         // The flag for audio as a whole and the four kinds of sound go off together, so code that
         // looks at just one of them also finds it off. Movies have their own flag and switch,
         // -novideo.
         g.audioOn = g.musicOn = g.soundsOn = g.sounds3DOn = g.speechOn = false;
     }},
    {"-nomusic", 0, FLAG(musicOn, false)},
    {"-novideo", 0, FLAG(videoOn, false)},
    {"-noshadowvolumes", 0,
     [](CommandLineContext& c, Args) {
         c.globalData->useShadowVolumes = false;
         c.globalData->useShadowDecals = false;
     }},
    {"-noFPSLimit", 0,
     [](CommandLineContext& c, Args) {
         c.globalData->useFPSLimit = false;
         c.globalData->framesPerSecondLimit = 1000; // the highest logic rate a match accepts
     }},
    {"-dumpAssetUsage", 0, FLAG(dumpAssetUsage, true)},
    {"-noshaders", 0, FLAG(chipsetType, 1)},
    {"-maxZoom", 1,
     [](CommandLineContext& c, Args a) {
         if (const std::optional<float> value = realArgument(c, a[0]))
             c.globalData->storeMaxZoom(*value);
     }},
    {"-gamma", 1,
     [](CommandLineContext& c, Args a) {
         // A refused number returns before either store, so the target and the setting text do not
         // drift apart.
         const std::optional<int> value = numberWithin(c, a[0], 0, 100);
         if (!value)
             return;
         c.globalData->storeGamma(*value);
         overrideSetting(c, "Display.Gamma", std::to_string(*value));
     }},
    {"-renderScale", 1,
     [](CommandLineContext& c, Args a) {
         const std::optional<float> value = realArgument(c, a[0]);
         if (!value)
             return;
         // No range is tested here; the target receives the number as typed. The override text
         // below is likewise made from the typed number, not from what the target kept of it.
         c.globalData->storeRenderScale(*value);
         char text[32];
         std::snprintf(text, sizeof text, "%g", static_cast<double>(*value));
         overrideSetting(c, "Display.RenderScale", text);
     }},
    {"-renderScaleFilter", 1, [](CommandLineContext& c, Args a) { c.globalData->storeRenderScaleFilter(a[0]); },
     TakesText},
    {"-renderScaleSharpen", 1, CLAMPED_REAL(renderScaleSharpen, 0.0f, 1.0f)},
    {"-effects", 1, setEffectList, TakesText},
    {"-d3d11Effects", 1, setEffectList, TakesText},
    {"-msaa", 1, NUMBER(msaaSamples)},
    {"-textureQuality", 1, NUMBER(textureQuality)},
    {"-waterTexture", 1,
     [](CommandLineContext& c, Args a) {
         // "ngx": the game data's water textures, "free": the program's own (any case); else a number.
         std::string word = a[0];
         // The cast to unsigned char is needed because std::tolower is undefined for negative
         // values, and a plain char above 127 can be negative.
         for (char& ch : word)
             ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
         // "free" stores 1 and "ngx" stores 0. Other words go to readNumber in their original
         // spelling, so a warning repeats what was typed and not the lower-case copy.
         if (word == "ngx" || word == "free")
             c.globalData->waterTexture = word == "free" ? 1 : 0;
         else
             readNumber(c, a[0], c.globalData->waterTexture);
     },
     TakesText},
    {"-freeContent", 1, NUMBER(freeContent)},
    {"-waterQuality", 1,
     [](CommandLineContext& c, Args a) {
         // This switch has no field in the target; the number travels as setting text alone, and a
         // refused one sends nothing.
         if (const std::optional<int> value = numberWithin(c, a[0], 0, 2))
             overrideSetting(c, "Detail.WaterQuality", std::to_string(*value));
     }},
    {"-terrainAnisotropy", 1,
     [](CommandLineContext& c, Args a) {
         // The number goes into a local because the setting wants text. A 32 is cut to 16 and sent
         // as "16"; a word that is no number sends nothing, so the initial 0 is not used then.
         int value = 0;
         if (readClamped(c, a[0], 0, 16, value))
             overrideSetting(c, "Detail.TerrainAnisotropy", std::to_string(value));
     }},
    {"-bildschirm", 1, NUMBER(monitorIndex)},
    {"-logUploads", 2,
     [](CommandLineContext& c, Args a) {
         // The flag is set before the two numbers are read, so logging is on even when one of them
         // is refused; that bound then keeps the value it had.
         c.globalData->logUploads = true;
         readNumber(c, a[0], c.globalData->logUploadsFrom);
         readNumber(c, a[1], c.globalData->logUploadsTo);
     }},
    {"-fillUnwritten", 1, CLAMPED(fillUnwritten, 0, 255)},
    {"-logDrawStats", 1, NUMBER(logDrawStatsInterval)},
    {"-passStatistics", 1, NUMBER(passStatisticsInterval)},
    {"-logCamera", 0, FLAG(logCamera, true)},
    {"-showTeamDot", 0, FLAG(showTeamDot, true)},
    {"-logTextureStats", 1, NUMBER(logTextureStatsInterval)},
    {"-logCursor", 1, TEXT(cursorLogFile), TakesText},
    {"-modellPruefung", 1, TEXT(modelCheckReport), TakesText},
    {"-cameraClearance", 1, CLAMPED_REAL(cameraClearance, 0.0f, 100.0f)},
    {"-workers", 1,
     [](CommandLineContext& c, Args a) {
         // A count of workers: negative counts are refused (the automatic count stays), larger ones
         // are cut to the job system's maximum.
         const std::optional<long long> value = numberArgument(c, a[0]);
         if (!value)
             return;
         // Negative counts have to be caught before readClamped sees them: it would cut -2 to 0,
         // and 0 is a valid choice here that asks for serial work, not for the automatic count.
         if (*value < 0) {
             warnCommandLine(c, "-workers " + shown(a[0]) + " is negative; ignored, the count stays automatic");
             return;
         }
         // The word is known to be a number by now, so this second reading cannot fail; it does
         // the cutting at the upper end and the report of it.
         readClamped(c, a[0], 0, JobSystem::MaxWorkers, c.globalData->workerThreads);
     }},
    {"-simThread", 0, FLAG(simulationThread, true)},
    {"-jobsPruefen", 0, FLAG(verifyJobs, true)},
    {"-mod", 1,
     [](CommandLineContext& c, Args a) {
         // The switch may repeat, and the whole list so far is sent each time: "-mod A -mod B"
         // sends "A" and then "A;B", so the last override names both mods in the order given.
         c.globalData->modNames.push_back(a[0]);
         overrideSetting(c, "Mods.Active", activeModsText(c.globalData->modNames));
     },
     TakesText},
    {"-dateiIndexAusgeben", 1, TEXT(fileIndexOutput), TakesText},
    {"-crcLog", 1, TEXT(diagnosticLogFile), TakesText},
    {"-crcLogInterval", 1, CLAMPED(crcLogInterval, 1, INT_MAX)},
    {"-deepCRCFrames", 2,
     [](CommandLineContext& c, Args a) {
         readNumber(c, a[0], c.globalData->deepCRCFirstFrame);
         readNumber(c, a[1], c.globalData->deepCRCLastFrame);
     }},
    {"-deepCRCFull", 0, FLAG(deepCRCFull, true)},
    {"-parallelCRC", 0, FLAG(parallelCRC, true)},
    {"-logActions", 0, FLAG(logActions, true)},
    {"-desyncBerichtBei", 1, NUMBER(desyncReportFrame)},
    {"-crcReport", 2,
     [](CommandLineContext& c, Args a) {
         // TakesText covers both arguments, so the second word is also taken without a look at
         // whether it is a switch. In "-crcReport out.txt -win" the word -win is consumed as the
         // frame, and readNumber reports that it is not a number.
         c.globalData->crcReportFile = a[0];
         readNumber(c, a[1], c.globalData->crcReportFrame);
     },
     TakesText},
    {"-aiStats", 1, CLAMPED(aiStatsInterval, 0, INT_MAX)},
    {"-aiOhne", 1,
     [](CommandLineContext& c, Args a) {
         // A set bit in aiFeaturesOff means the feature is off. Each call starts from the current
         // bits, so -aiOhne and -aiMit add up in the order given: "-aiOhne ziel,konter" sets 0x30,
         // and a later "-aiMit ziel" takes 0x10 away again.
         c.globalData->aiFeaturesOff = applyAiFeatureList(c.globalData->aiFeaturesOff, a[0], true);
     },
     TakesText},
    {"-aiMit", 1,
     [](CommandLineContext& c, Args a) {
         c.globalData->aiFeaturesOff = applyAiFeatureList(c.globalData->aiFeaturesOff, a[0], false);
     },
     TakesText},
    {"-noDeadlockFix", 0, FLAG(deadlockFix, false)},
    {"-deadlockFixFrom", 1, NUMBER(deadlockFixFromFrame)},
    {"-skirmishSeed", 1, NUMBER(skirmishSeed)},
    {"-skirmishAI", 1,
     [](CommandLineContext& c, Args a) {
         // The extra flag tells a count given by the user from the field's default, even when the
         // two are equal. It stays unset when the word is no number.
         if (readNumber(c, a[0], c.globalData->skirmishAI))
             c.globalData->skirmishAIGiven = true;
     }},
    {"-skirmishCommander", 0, FLAG(skirmishCommander, true)},
    {"-nofx", 0, FLAG(effectsOn, false)},
    {"-noShellAnim", 0, FLAG(shellAnimation, false)},
    {"-scriptDebug", 0,
     [](CommandLineContext& c, Args) {
         c.globalData->scriptDebug = true;
         c.globalData->winCursors = true;
     }},
    {"-winCursors", 0, FLAG(winCursors, true)},
    {"-echteEingabeAus", 0, FLAG(realInputOff, true)},
    {"-testhilfen", 0, FLAG(testAids, true)},
    {"-testhilfenAblauf", 0, FLAG(testAids, true)},
    {"-uferwellenEditor", 0, FLAG(editWaterTracks, true)},
    {"-buildmapcache", 0, FLAG(buildMapCache, true)},
    {"-audioLog", 0, FLAG(audioLog, true)},
    {"-fixedTimeStep", 0, FLAG(fixedTimeStep, true)},
    {"-runner", 0, FLAG(runnerMode, true)},
    {"-einstellungenNurLesen", 0, FLAG(settingsReadOnly, true)},
    {"-maxFrames", 1, CLAMPED(maxFrames, 0, INT_MAX)},
    {"-quitAfter", 1, CLAMPED(quitAfterFrame, 0, INT_MAX)},
    {"-karte", 1, TEXT(startMapName), TakesText},
    {"-shotAfter", 1,
     [](CommandLineContext& c, Args a) {
         // A comma-separated list of client frames; the switch may repeat. At most 32 frames.
         std::vector<int>& frames = c.globalData->screenshotFrames;
         // The view walks along the argument without copying it; each round cuts one entry off the
         // front.
         std::string_view rest = a[0];
         while (!rest.empty() && frames.size() < CommandLineTarget::MaxScreenshotFrames) {
             // Without a comma find gives npos, and substr(0, npos) is the whole rest, so the last
             // entry needs no case of its own. "10,x,20" adds 10, reports x and adds 20, because a
             // bad entry does not end the list.
             const std::size_t comma = rest.find(',');
             const std::optional<int> frame = numberWithin(c, std::string(rest.substr(0, comma)), 0, INT_MAX);
             if (frame)
                 frames.push_back(*frame);
             // After the last entry the rest becomes empty, which ends the loop. A comma at the
             // very end also leaves an empty rest, so "10," adds just the 10.
             rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
         }
     }},
    {"-shotEvery", 1, CLAMPED(screenshotEvery, 0, INT_MAX)},
    {"-shotEveryDraw", 1, CLAMPED(screenshotEveryDraw, 0, INT_MAX)},
    {"-shotDir", 1, TEXT(screenshotFolder), TakesText},
    {"-cameraPath", 1, TEXT(cameraPathFile), TakesText},
    {"-testablauf", 1, TEXT(automationScript), TakesText},
    {"-recordReplay", 1, TEXT(recordReplayFolder), TakesText},
    {"-replay", 1, TEXT(replayFile), TakesText},
    {"-jumpToFrame", 1, CLAMPED(jumpToFrame, 0, INT_MAX)},
    {"-netzLatenz", 1, NUMBER(netDelayMs)},
    {"-netzSchwankung", 1, NUMBER(netJitterMs)},
    {"-netzVerlust", 1, NUMBER(netLossPercent)},
    {"-netzDoppelt", 1, NUMBER(netDuplicatePercent)},
    {"-netzUmordnung", 1, NUMBER(netReorderPercent)},
    {"-netzSaat", 1, [](CommandLineContext& c, Args a) { readClamped(c, a[0], 0, UINT32_MAX, c.globalData->netSeed); }},
    {"-netzLokal", 1,
     [](CommandLineContext& c, Args a) {
         // A number outside is refused and not cut, since a 9 turned into 8 would make this run
         // pose as player 8.
         if (const std::optional<int> value = numberWithin(c, a[0], 1, 8))
             c.globalData->localNetworkTestCount = *value;
     }},
    {"-netzNurRelais", 0, FLAG(netRelayOnly, true)},
    {"-netzOhnePortfreigabe", 0, FLAG(netNoPortMapping, true)},
    {"-netzOhneTreffpunkt", 0, FLAG(netNoRendezvous, true)},
    {"-treffpunkt", 1,
     [](CommandLineContext& c, Args a) {
         // An empty address is dropped, so that the joined list gets no empty entry.
         if (a[0].empty())
             return;
         std::string& endpoints = c.globalData->rendezvousEndpoints;
         // Repeats are collected into one text: "-treffpunkt a -treffpunkt b" gives "a;b" when the
         // text was empty before.
         endpoints += (endpoints.empty() ? "" : ";") + a[0];
     },
     TakesText},
};

// The drawing switches form a table of their own. findCommandLineOption searches it after the game
// table, so a name standing in both would resolve to the game entry. Order within a table matters
// for the help text, which lists the switches as they stand here.
const CommandLineOption kRenderOptions[] = {
    {"-texLodBias", 1, CLAMPED(texLodBias, -2, 1)},
    {"-sceneFormat", 1, CLAMPED(sceneFormat, 0, 3)},
    {"-hdrKnee", 1, CLAMPED_REAL(hdrKnee, 0.6f, 0.95f)},
    {"-hdrNight", 1, CLAMPED_REAL(hdrNight, 0.5f, 2.0f)},
    {"-hdrAdditive", 1, CLAMPED_REAL(hdrAdditive, 0.0f, 1.0f)},
    {"-terrainTessMax", 1, CLAMPED(terrainTessMax, 1, 64)},
    {"-terrainTessPixels", 1, CLAMPED(terrainTessPixels, 2, 64)},
    {"-terrainTessProbe", 0, FLAG(terrainTessProbe, true)},
    {"-gpuTiming", 0, FLAG(gpuTiming, true)},
    {"-d3d9", 0,
     [](CommandLineContext& c, Args) {
         // This message goes straight to the log and not through warnCommandLine, so it does not
         // appear in context.warnings. The switch still counts as handled and picks the Direct3D
         // 11 back end explicitly, which also replaces an earlier -vulkan.
         logText(LogCategory::Engine, LogLevel::Warn, "-d3d9 is not supported; using the Direct3D 11 back end");
         setRenderBackend(c, "d3d11");
     }},
    {"-d3d11", 0, [](CommandLineContext& c, Args) { setRenderBackend(c, "d3d11"); }},
    {"-vulkan", 0, [](CommandLineContext& c, Args) { setRenderBackend(c, "vulkan"); }},
    {"-vulkanSeriell", 0, IGNORED}, // read from the raw command line by the back end
    {"-depthD32", 0, FLAG(depthD32, true)},
    {"-noVSync", 0, FLAG(noVSync, true)},
    {"-cpuSkinning", 0, FLAG(cpuSkinning, true)},
    {"-noConstantBufferRing", 0, FLAG(noConstantBufferRing, true)},
    {"-cpuParticles", 0, FLAG(cpuParticles, true)},
    {"-noMeshInstancing", 0, FLAG(noMeshInstancing, true)},
    {"-noagpfix", 0, FLAG(noAgpFix, true)},
    {"-cpuTerrainLights", 0, FLAG(cpuTerrainLights, true)},
};

// What each switch does, for the help text (one line each, in the tables' order).
struct SwitchMeaning {
    // Has to be spelled exactly as in the option table, case included, because switchMeaning
    // compares it without folding.
    const char* name;
    const char* meaning;
};
// Kept apart from the option tables and matched by name. A switch without an entry here still
// works; its help line then shows the name and arguments with no meaning after them.
constexpr SwitchMeaning kSwitchMeanings[] = {
    {"-mehrfach", "allows several instances of the program at once"},
    {"-fullscreenArea", "the width and height of the full-screen area"},
    {"-DX", "resolves crash-stack addresses (module+offset) given after it and ends"},
    {"-benutzerdaten", "the user data folder (settings, logs, replays, saves)"},
    {"-win", "runs in a window"},
    {"-fullscreen", "runs full screen"},
    {"-borderless", "runs in a window without borders"},
    {"-xres", "the display width in pixels"},
    {"-yres", "the display height in pixels"},
    {"-seed", "a fixed random seed for the game"},
    {"-playStats", "writes the play statistics file every that many frames"},
    {"-noshellmap", "no shell map behind the main menu"},
    {"-nologo", "no intro or logo movies at start-up"},
    {"-quickstart", "no start-up sequence and no menu animations"},
    {"-noaudio", "no sound, music or speech"},
    {"-nomusic", "no music"},
    {"-novideo", "no movies"},
    {"-noshadowvolumes", "no volume or decal shadows"},
    {"-noFPSLimit", "no frame rate limit"},
    {"-dumpAssetUsage", "logs which assets the game uses"},
    {"-noshaders", "draws without the shader effects (the simplest chipset path)"},
    {"-maxZoom", "the camera's largest zoom-out factor"},
    {"-gamma", "the display gamma, 0..100 (for this run only)"},
    {"-renderScale", "renders the scene at this scale of the display size"},
    {"-renderScaleFilter", "the filter that scales the scene to the display"},
    {"-renderScaleSharpen", "the sharpening of the scaled scene, 0..1"},
    {"-effects", "the list of display effects to switch on"},
    {"-d3d11Effects", "the older name of -effects"},
    {"-msaa", "the number of multisample anti-aliasing samples"},
    {"-textureQuality", "the texture quality (lower numbers drop mip levels)"},
    {"-waterTexture", "the water textures: ngx (the game data's) or free (the program's own)"},
    {"-freeContent", "the content: 0 the game data's, 1 the program's own free content"},
    {"-waterQuality", "the water quality, 0..2 (for this run only)"},
    {"-terrainAnisotropy", "the terrain's anisotropic filtering, 0..16 (for this run only)"},
    {"-bildschirm", "the monitor to open the window on (0 the first)"},
    {"-logUploads", "logs the GPU uploads of these client frames (from, to)"},
    {"-fillUnwritten", "fills unwritten bytes of uploads with this value, 0..255, to show them"},
    {"-logDrawStats", "logs the draw statistics every that many frames"},
    {"-passStatistics", "counts the shaded fragments of each pass of the frame and logs them every that many frames"},
    {"-logCamera", "logs the camera each frame"},
    {"-showTeamDot", "draws the team dot in the top right corner"},
    {"-logTextureStats", "logs the texture statistics every that many frames"},
    {"-logCursor", "logs the cursor's changes to this file"},
    {"-modellPruefung", "checks the models, writes the report to this file and ends"},
    {"-cameraClearance", "the camera's height above the ground it keeps, 0..100"},
    {"-workers", "the number of job workers (0: serial)"},
    {"-simThread", "runs the logic step on its own simulation thread"},
    {"-jobsPruefen", "checks parallel job results against a serial run"},
    {"-mod", "loads this mod (may repeat)"},
    {"-dateiIndexAusgeben", "writes the index of the game files and their sources to this file"},
    {"-crcLog", "writes the diagnostic log (frame checksums and more) to this file"},
    {"-crcLogInterval", "the frames between checksum lines of the diagnostic log"},
    {"-deepCRCFrames", "writes the detailed checksum of these logic frames (first, last)"},
    {"-deepCRCFull", "the detailed checksums take the whole game state"},
    {"-parallelCRC", "computes the objects' checksum in parallel blocks"},
    {"-logActions", "logs the objects' actions to the diagnostic log"},
    {"-desyncBerichtBei", "writes a desync report at this logic frame"},
    {"-crcReport", "writes a checksum report to this file at this frame"},
    {"-aiStats", "writes the computer players' statistics every that many frames"},
    {"-aiOhne", "switches these computer-player features off (a comma list)"},
    {"-aiMit", "switches these computer-player features on (a comma list)"},
    {"-noDeadlockFix", "no repair of units stuck against each other"},
    {"-deadlockFixFrom", "repairs stuck units from this logic frame on"},
    {"-skirmishSeed", "the seed of a -karte skirmish of computer players"},
    {"-skirmishAI", "with -karte: a skirmish of this many computer players"},
    {"-skirmishCommander", "with -skirmishAI: the computer players are the new opponent"},
    {"-nofx", "no visual effects"},
    {"-noShellAnim", "no window animations in the menus"},
    {"-scriptDebug", "opens the script debugger window (with -winCursors)"},
    {"-winCursors", "uses the system's cursors (no effect yet)"},
    {"-echteEingabeAus", "ignores the real keyboard and mouse (automation)"},
    {"-testhilfen", "switches the test aids on"},
    {"-testhilfenAblauf", "switches the test aids on for an automated run"},
    {"-uferwellenEditor", "allows the shore-wave edit mode (F5 in a game)"},
    {"-buildmapcache", "writes the map cache of the game folder's maps and ends"},
    {"-audioLog", "logs the audio events"},
    {"-fixedTimeStep", "steps the logic once per client frame, whatever the time"},
    {"-runner", "runs without a window or dialogs and ends with the run (automation)"},
    {"-einstellungenNurLesen", "reads the settings but never saves them"},
    {"-maxFrames", "ends the run at this logic frame"},
    {"-quitAfter", "ends the run after this many frames"},
    {"-karte", "starts a game on this map right after start-up"},
    {"-shotAfter", "captures these client frames (a comma list, may repeat)"},
    {"-shotEvery", "captures every that many client frames"},
    {"-shotEveryDraw", "captures every that many drawn frames"},
    {"-shotDir", "the folder of the captures"},
    {"-cameraPath", "moves the camera along the path in this file"},
    {"-testablauf", "runs this automation script"},
    {"-recordReplay", "records the replay into this folder"},
    {"-replay", "plays this replay back"},
    {"-jumpToFrame", "plays a replay to this frame before drawing"},
    {"-netzLatenz", "adds this network delay in milliseconds (test conditions)"},
    {"-netzSchwankung", "adds this network jitter in milliseconds (test conditions)"},
    {"-netzVerlust", "drops this percentage of network packets (test conditions)"},
    {"-netzDoppelt", "duplicates this percentage of network packets (test conditions)"},
    {"-netzUmordnung", "reorders this percentage of network packets (test conditions)"},
    {"-netzSaat", "the seed of the network test conditions"},
    {"-netzLokal", "runs as local network test player 1..8, with files of its own"},
    {"-netzNurRelais", "network traffic only through the relay (no effect yet)"},
    {"-netzOhnePortfreigabe", "no port mapping on the router (no effect yet)"},
    {"-netzOhneTreffpunkt", "no rendezvous server (no effect yet)"},
    {"-treffpunkt", "a rendezvous server's address (may repeat; no effect yet)"},
    {"-texLodBias", "the texture level-of-detail bias, -2..1"},
    {"-sceneFormat", "the scene target's format, 0..3"},
    {"-hdrKnee", "the tone mapping's knee, 0.6..0.95"},
    {"-hdrNight", "the exposure at night, 0.5..2"},
    {"-hdrAdditive", "the strength of additive light in HDR, 0..1"},
    {"-terrainTessMax", "the terrain's largest tessellation factor, 1..64"},
    {"-terrainTessPixels", "the target pixels per tessellated terrain edge, 2..64"},
    {"-terrainTessProbe", "tests the terrain tessellation at start-up"},
    {"-gpuTiming", "times the render-scale passes on the GPU"},
    {"-d3d9", "not supported: the Direct3D 11 back end is used"},
    {"-d3d11", "renders with the Direct3D 11 back end"},
    {"-vulkan", "renders with the Vulkan back end"},
    {"-vulkanSeriell", "the Vulkan back end records its work on one thread"},
    {"-depthD32", "a 32-bit depth buffer (no effect yet)"},
    {"-noVSync", "presents without waiting for the display's refresh"},
    {"-cpuSkinning", "skins the models on the CPU"},
    {"-noConstantBufferRing", "no ring of constant buffers (no effect yet)"},
    {"-cpuParticles", "particles on the CPU (no effect yet)"},
    {"-noMeshInstancing", "draws meshes one by one, without instancing"},
    {"-noagpfix", "no sorting of alpha triangles (no effect yet)"},
    {"-cpuTerrainLights", "lights the terrain on the CPU"},
};

#undef FLAG
#undef TEXT
#undef NUMBER
#undef CLAMPED
#undef CLAMPED_REAL
#undef IGNORED

// One computer-player feature that -aiOhne and -aiMit can name.
struct AiFeature {
    const char* name;
    uint32_t bit;
};
// The sixteen names own one bit each, 0x1 to 0x8000. A new entry needs a bit that is not zero,
// since aiFeatureBit returns 0 for an unknown name, and that differs from AiFeatureUnknownBit,
// which marks a bad name in the same word.
constexpr AiFeature kAiFeatures[] = {
    {"prognose", 0x1},           {"bestaetigen", 0x2},     {"erstab", 0x4},
    {"zuschwach", 0x8},          {"ziel", 0x10},           {"konter", 0x20},
    {"ueberfall", 0x40},         {"gefecht", 0x80},        {"superwaffe", 0x100},
    {"wachstum", 0x200},         {"haushalt", 0x400},      {"fabriken", 0x800},
    {"fruehproduktion", 0x1000}, {"fruehangriff", 0x2000}, {"verteidigung", 0x4000},
    {"aufklaerung", 0x8000},
};

bool isSwitch(std::string_view word, std::string_view name)
{
    return Os::equalsIgnoringAsciiCase(word, name);
}

} // namespace

void setProcessCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> words;
    // A null argv gives an empty list whatever argc says. A null entry becomes an empty word and
    // is not left out, so the words after it keep their positions.
    for (int i = 0; i < argc && argv != nullptr; ++i)
        words.emplace_back(argv[i] != nullptr ? argv[i] : "");
    setProcessCommandLine(std::move(words));
}

void setProcessCommandLine(std::vector<std::string> words)
{
    // The wide copies have to be made before the words are moved away below, because afterwards
    // the vector's contents can no longer be relied on. Clearing first keeps the words of an
    // earlier call from staying in front.
    g_wideWords.clear();
    for (const std::string& word : words)
        g_wideWords.push_back(Os::widenPath(word));
    Os::setProcessArguments(std::move(words));
}

const std::vector<std::string>& processCommandLine()
{
    return Os::processArguments();
}

const std::vector<std::u16string>& processCommandLineWide()
{
    return g_wideWords;
}

// Looks for the switches that matter before the full scan. Apart from -fullscreenArea and -DX it
// takes no account of arguments: the other words are compared one by one, and those it does not
// know are passed over without a report. When a switch repeats, its flag simply stays set.
EarlySwitches preScanCommandLine(std::span<const std::string> words)
{
    EarlySwitches early;
    // Word 0 is skipped as the program's own name, as parseCommandLine does too.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (isSwitch(word, "-help") || isSwitch(word, "-h") || word == "--help" || word == "/?") {
            // The help words stand in neither option table, so parseCommandLine would report them
            // as unknown; this scan is where they are recognised.
            early.help = true;
        } else if (isSwitch(word, "-mehrfach")) {
            early.multipleInstances = true;
        } else if (isSwitch(word, "-runner")) {
            early.runner = true;
        } else if (isSwitch(word, "-win")) {
            early.windowed = true;
        } else if (isSwitch(word, "-borderless")) {
            early.windowed = true;
            early.borderless = true;
        } else if (isSwitch(word, "-fullscreenArea") && i + 2 < words.size()) {
            // Its warnings come from the full scan later; here a bad pair is just not given.
            const std::optional<long long> width = wholeDecimal(words[i + 1]);
            const std::optional<long long> height = wholeDecimal(words[i + 2]);
            // The area counts just when both words are numbers, so a width without a height is not
            // stored.
            if (width && height) {
                early.fullscreenAreaGiven = true;
                // Clamping comes before the narrowing to int: -5 becomes 0 and 5000000000 becomes
                // 2147483647.
                early.fullscreenAreaWidth = static_cast<int>(std::clamp<long long>(*width, 0, INT_MAX));
                early.fullscreenAreaHeight = static_cast<int>(std::clamp<long long>(*height, 0, INT_MAX));
            }
            // Both argument words are stepped over even when they are no numbers; together with
            // the loop's own ++i this lands on the word after them.
            i += 2;
        } else if (isSwitch(word, "-DX")) {
            early.resolveAddresses = true;
            // Everything behind -DX is taken as address text, so words there are not compared with
            // the switches and the scan ends. With -DX as the last word the range is empty, and so
            // is the list.
            early.addressTexts.assign(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
            break;
        }
    }
    return early;
}

std::span<const CommandLineOption> gameOptionTable()
{
    return kGameOptions;
}

std::span<const CommandLineOption> renderOptionTable()
{
    return kRenderOptions;
}

const char* switchMeaning(std::string_view name)
{
    for (const SwitchMeaning& entry : kSwitchMeanings)
        if (name == entry.name)
            return entry.meaning;
    return nullptr;
}

// Builds one line per switch, game table first, from the same tables the parser uses, so the names
// and argument counts shown match what is accepted.
std::string switchTableText()
{
    // The meanings start in one column, after the longest switch with its arguments.
    constexpr std::size_t MeaningColumn = 36;
    std::string text = "Switches (names ignore case; an unknown one is reported and ignored):\n";
    for (const std::span<const CommandLineOption> table : {gameOptionTable(), renderOptionTable()})
        for (const CommandLineOption& option : table) {
            std::string line = "  ";
            line += option.name;
            for (int i = 0; i < option.argumentCount; ++i)
                line += option.textArguments ? " <text>" : " <number>";
            if (const char* meaning = switchMeaning(option.name)) {
                // Pads the line to 36 characters, or by two blanks when it is longer than 34, so
                // that name and meaning do not run together. "  -win" has 6 characters and is
                // padded to 36; "  -fullscreenArea <number> <number>" has 35, so its meaning
                // starts after 37.
                line.resize(std::max(line.size() + 2, MeaningColumn), ' ');
                line += meaning;
            }
            text += line + '\n';
        }
    return text;
}

// Null has two uses in parseCommandLine: it marks an unknown word, and it tells that a word after
// a numeric switch may be taken as its value. The result points into a constant table, so it stays
// valid for the whole run.
const CommandLineOption* findCommandLineOption(std::string_view word)
{
    for (const std::span<const CommandLineOption> table : {gameOptionTable(), renderOptionTable()})
        for (const CommandLineOption& option : table)
            if (isSwitch(word, option.name))
                return &option;
    return nullptr;
}

void warnCommandLine(CommandLineContext& context, std::string text)
{
    // The text is passed as an argument of "%s" and not as the format itself, because it can
    // repeat words typed by the user, and a percent sign in them would be read as a conversion.
    logFormat(LogCategory::Engine, LogLevel::Warn, "command line: %s", text.c_str());
    std::fprintf(stderr, "Warning: command line: %s\n", text.c_str());
    // The move comes last because the log and stderr lines above still read the text. The list in
    // the context lets the caller show the warnings again later.
    context.warnings.push_back(std::move(text));
}

namespace {

void warnUnknownWord(CommandLineContext& context, const std::string& word)
{
    // Catches words left over after a switch took its share: in "-xres 800 600" the 600 arrives
    // here, as -xres takes one number.
    if (word.empty() || word[0] != '-') {
        warnCommandLine(context,
                        "unexpected word " + quoted(word) + " ignored: not a switch, and no switch before it takes it");
        return;
    }
    // "-quitAfter=5": the value belongs after a blank.
    const std::size_t equals = word.find('=');
    if (equals != std::string::npos) {
        // The part before the equals sign is looked up as a switch. For "-quitAfter=5" that is
        // "-quitAfter", which takes one argument, so the warning proposes "-quitAfter 5". For
        // "-win=1" the switch exists but takes none, so the plain message below is used.
        if (const CommandLineOption* option = findCommandLineOption(std::string_view(word).substr(0, equals));
            option != nullptr && option->argumentCount > 0) {
            warnCommandLine(context, "unknown switch " + shown(word) + " ignored; write its value after a blank: " +
                                         option->name + " " + shown(word.substr(equals + 1)));
            return;
        }
    }
    warnCommandLine(context, "unknown switch " + shown(word) + " ignored");
}

// "a number", "2 numbers", "an argument", "2 arguments".
std::string expectedArguments(const CommandLineOption& option)
{
    const char* kind = option.textArguments ? "argument" : "number";
    if (option.argumentCount == 1)
        return std::string(option.textArguments ? "an " : "a ") + kind;
    return std::to_string(option.argumentCount) + " " + kind + "s";
}

} // namespace

// Returns how many handlers were called. A handler that refused its value counts too, so "-gamma
// 150" adds one although the gamma stays as it was. Each round moves i forward by at least one
// word, which is what ends the loop.
int parseCommandLine(std::span<const std::string> words, CommandLineContext& context)
{
    int handled = 0;
    std::size_t i = 1;
    while (i < words.size()) {
        const std::string& word = words[i];
        const CommandLineOption* option = findCommandLineOption(word);
        if (option == nullptr) {
            // One word is skipped here, not its possible values, since an unknown switch has no
            // known argument count; a value behind it gets its own report in the next round.
            warnUnknownWord(context, word);
            ++i;
            continue;
        }
        // The arguments present: up to the option's count, never a switch word for a number.
        const std::size_t count = static_cast<std::size_t>(option->argumentCount);
        std::size_t present = 0;
        // A numeric switch stops at a word that is a known switch: "-xres -win" finds no argument,
        // and -win is still carried out. A negative number passes, as no switch is called -5. A
        // text switch takes whatever follows, so "-karte -win" starts a map named "-win", and a
        // name that looks like a switch can still be given.
        while (present < count && i + 1 + present < words.size() &&
               (option->textArguments || findCommandLineOption(words[i + 1 + present]) == nullptr))
            ++present;
        if (present < count) {
            // Index of the first word that could not be taken. For "-logUploads 10 -win" one of
            // two numbers is present, so next points at -win; the 10 is passed over and not
            // reported a second time as an unexpected word.
            const std::size_t next = i + 1 + present;
            warnCommandLine(context, word + " expects " + expectedArguments(*option) +
                                         (next < words.size() ? ", but the next word is the switch " + words[next]
                                                              : ", but the command line ends there") +
                                         "; " + word + " ignored");
            i = next; // the arguments it had are its own; the switch after them is read next
            continue;
        }
        // The span refers to the caller's words without copying them. The test above has made sure
        // that count words follow, which subspan requires.
        const auto arguments = words.subspan(i + 1, count);
        // Lengths are checked before the handler runs, so one overlong argument drops the switch
        // with all its arguments and no half of a pair is stored. The warning gives the length and
        // not the text.
        const auto tooLong = std::find_if(arguments.begin(), arguments.end(), [](const std::string& argument) {
            return argument.size() > MaxCommandLineTextBytes;
        });
        if (tooLong != arguments.end()) {
            warnCommandLine(context, word + " value of " + std::to_string(tooLong->size()) + " bytes is longer than " +
                                         std::to_string(MaxCommandLineTextBytes) + "; " + word + " ignored");
            i += 1 + count;
            continue;
        }
        // Without a target the words are still checked and these checks still warn, but no handler
        // runs and the result is 0. Handlers can therefore use globalData without testing it.
        if (context.globalData != nullptr) {
            // Set to the word as typed, so that warnings from the handler repeat the user's
            // spelling, and cleared afterwards so that a later warning cannot name the wrong
            // switch.
            context.currentSwitch = word;
            option->handler(context, arguments);
            context.currentSwitch = {};
            ++handled;
        }
        i += 1 + count;
    }
    return handled;
}

std::string activeModsText(std::span<const std::string> modNames)
{
    std::string joined;
    // The separator is left out while the text is still empty, so one name stands alone, "A" and
    // "B" give "A;B", and an empty list gives an empty text.
    for (const std::string& name : modNames)
        joined += (joined.empty() ? "" : ";") + name;
    return joined;
}

uint32_t aiFeatureBit(std::string_view name)
{
    // Feature names are compared exactly, unlike switch names: "ziel" gives 0x10, "Ziel" gives 0.
    for (const AiFeature& feature : kAiFeatures)
        if (name == feature.name)
            return feature.bit;
    return 0;
}

// Gathers the bits of the whole list first and changes the features once at the end, so the order
// and repetition of names within one list make no difference.
uint32_t applyAiFeatureList(uint32_t features, std::string_view list, bool off)
{
    uint32_t named = 0;
    bool unknown = false;
    // The body runs at least once, so an empty list is read as one empty name, which is unknown.
    // The same goes for the end of "ziel,", where an empty name follows the comma.
    while (true) {
        const std::size_t comma = list.find(',');
        const uint32_t bit = aiFeatureBit(list.substr(0, comma));
        if (bit == 0)
            unknown = true;
        named |= bit;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    // Off adds the named bits, on removes them: with features 0x30 and the list "ziel", on leaves
    // 0x20. The unknown mark is masked out of the bits to remove, so switching features on does
    // not erase the mark of an earlier bad name.
    features = off ? (features | named) : (features & ~(named & ~CommandLineTarget::AiFeatureUnknownBit));
    // An unknown name adds the mark but does not cancel the rest: in "ziel,foo" the bit of ziel is
    // still applied.
    return unknown ? (features | CommandLineTarget::AiFeatureUnknownBit) : features;
}
