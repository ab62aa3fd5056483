#include "GameEngine/Common/CommandLine.h"

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "Platform/Os/PathEncoding.h"
#include "Platform/Os/PathText.h"
#include "Platform/Os/Processes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdio>

namespace {

std::vector<std::u16string> g_wideWords;

using Args = std::span<const std::string>;

// Leading blanks, an optional sign and at least one digit; the rest of the word is ignored (as
// atoi reads it). Saturates at the int range. False when no digit follows.
bool readInt(const std::string& text, long long low, long long high, long long& out)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 40);
    value = negative ? -value : value;
    out = std::clamp(value, low, high);
    return true;
}

bool readInt(const std::string& text, int& out)
{
    long long value = 0;
    if (!readInt(text, INT_MIN, INT_MAX, value))
        return false;
    out = static_cast<int>(value);
    return true;
}

// atoi: 0 when the word is not a number.
int32_t atoiValue(const std::string& text)
{
    int value = 0;
    return readInt(text, value) ? value : 0;
}

bool readFloat(const std::string& text, float& out)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    float value = 0.0f;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || !(value == value)) // no number, out of range or NaN
        return false;
    out = value;
    return true;
}

// Reads the first argument as an int clamped to [low, high].
void setClampedInt(int& field, const Args& args, int low, int high)
{
    int value = 0;
    if (readInt(args[0], value))
        field = std::clamp(value, low, high);
}

void setClampedFloat(float& field, const Args& args, float low, float high)
{
    float value = 0.0f;
    if (readFloat(args[0], value))
        field = std::clamp(value, low, high);
}

void overrideSetting(CommandLineContext& context, std::string_view key, std::string_view text)
{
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
    context.globalData->storeEffectList(args[0]);
    overrideSetting(context, "Detail.D3D11Effects", args[0]);
}

#define FLAG(field, value) [](CommandLineContext& c, Args) { c.globalData->field = (value); }
#define TEXT(field) [](CommandLineContext& c, Args a) { c.globalData->field = a[0]; }
#define NUMBER(field) [](CommandLineContext& c, Args a) { readInt(a[0], c.globalData->field); }
#define CLAMPED(field, low, high) [](CommandLineContext& c, Args a) { setClampedInt(c.globalData->field, a, low, high); }
#define CLAMPED_REAL(field, low, high) \
    [](CommandLineContext& c, Args a) { setClampedFloat(c.globalData->field, a, low, high); }
#define NET_NUMBER(field) [](CommandLineContext& c, Args a) { c.globalData->field = atoiValue(a[0]); }
#define IGNORED [](CommandLineContext&, Args) {}

// Handled by the early pre-scan or read from the raw command line; listed so that their arguments
// are consumed.
const CommandLineOption kGameOptions[] = {
    {"-mehrfach", 0, IGNORED},
    {"-fullscreenArea", 2, IGNORED},
    {"-DX", 0, IGNORED},
    {"-benutzerdaten", 1, IGNORED},
    {"-win", 0, FLAG(windowed, true)},
    {"-fullscreen", 0, FLAG(windowed, false)},
    {"-borderless", 0,
     [](CommandLineContext& c, Args) {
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
         float value = 0.0f;
         if (readFloat(a[0], value))
             c.globalData->storeMaxZoom(value);
     }},
    {"-gamma", 1,
     [](CommandLineContext& c, Args a) {
         int value = 0;
         if (!readInt(a[0], value) || value < 0 || value > 100)
             return; // outside 0..100: ignored
         c.globalData->storeGamma(value);
         overrideSetting(c, "Display.Gamma", std::to_string(value));
     }},
    {"-renderScale", 1,
     [](CommandLineContext& c, Args a) {
         float value = 0.0f;
         if (!readFloat(a[0], value))
             return;
         c.globalData->storeRenderScale(value);
         char text[32];
         std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
         overrideSetting(c, "Display.RenderScale", text);
     }},
    {"-renderScaleFilter", 1, [](CommandLineContext& c, Args a) { c.globalData->storeRenderScaleFilter(a[0]); }},
    {"-renderScaleSharpen", 1, CLAMPED_REAL(renderScaleSharpen, 0.0f, 1.0f)},
    {"-effects", 1, setEffectList},
    {"-d3d11Effects", 1, setEffectList},
    {"-msaa", 1, NUMBER(msaaSamples)},
    {"-textureQuality", 1, NUMBER(textureQuality)},
    {"-waterTexture", 1, NUMBER(waterTexture)},
    {"-freeContent", 1, NUMBER(freeContent)},
    {"-waterQuality", 1,
     [](CommandLineContext& c, Args a) {
         int value = 0;
         if (readInt(a[0], value) && value >= 0 && value <= 2)
             overrideSetting(c, "Detail.WaterQuality", std::to_string(value));
     }},
    {"-terrainAnisotropy", 1,
     [](CommandLineContext& c, Args a) {
         int value = 0;
         if (readInt(a[0], value))
             overrideSetting(c, "Detail.TerrainAnisotropy", std::to_string(std::clamp(value, 0, 16)));
     }},
    {"-bildschirm", 1, NUMBER(monitorIndex)},
    {"-logUploads", 2,
     [](CommandLineContext& c, Args a) {
         c.globalData->logUploads = true;
         readInt(a[0], c.globalData->logUploadsFrom);
         readInt(a[1], c.globalData->logUploadsTo);
     }},
    {"-fillUnwritten", 1, CLAMPED(fillUnwritten, 0, 255)},
    {"-logDrawStats", 1, NUMBER(logDrawStatsInterval)},
    {"-logCamera", 0, FLAG(logCamera, true)},
    {"-showTeamDot", 0, FLAG(showTeamDot, true)},
    {"-logTextureStats", 1, NUMBER(logTextureStatsInterval)},
    {"-logCursor", 1, TEXT(cursorLogFile)},
    {"-modellPruefung", 1, TEXT(modelCheckReport)},
    {"-cameraClearance", 1, CLAMPED_REAL(cameraClearance, 0.0f, 100.0f)},
    {"-workers", 1, NUMBER(workerThreads)},
    {"-simThread", 0, FLAG(simulationThread, true)},
    {"-jobsPruefen", 0, FLAG(verifyJobs, true)},
    {"-mod", 1,
     [](CommandLineContext& c, Args a) {
         c.globalData->modNames.push_back(a[0]);
         overrideSetting(c, "Mods.Active", activeModsText(c.globalData->modNames));
     }},
    {"-dateiIndexAusgeben", 1, TEXT(fileIndexOutput)},
    {"-crcLog", 1, TEXT(diagnosticLogFile)},
    {"-crcLogInterval", 1, CLAMPED(crcLogInterval, 1, INT_MAX)},
    {"-deepCRCFrames", 2,
     [](CommandLineContext& c, Args a) {
         readInt(a[0], c.globalData->deepCRCFirstFrame);
         readInt(a[1], c.globalData->deepCRCLastFrame);
     }},
    {"-deepCRCFull", 0, FLAG(deepCRCFull, true)},
    {"-parallelCRC", 0, FLAG(parallelCRC, true)},
    {"-logActions", 0, FLAG(logActions, true)},
    {"-desyncBerichtBei", 1, NUMBER(desyncReportFrame)},
    {"-crcReport", 2,
     [](CommandLineContext& c, Args a) {
         c.globalData->crcReportFile = a[0];
         readInt(a[1], c.globalData->crcReportFrame);
     }},
    {"-aiStats", 1, CLAMPED(aiStatsInterval, 0, INT_MAX)},
    {"-aiOhne", 1,
     [](CommandLineContext& c, Args a) {
         c.globalData->aiFeaturesOff = applyAiFeatureList(c.globalData->aiFeaturesOff, a[0], true);
     }},
    {"-aiMit", 1,
     [](CommandLineContext& c, Args a) {
         c.globalData->aiFeaturesOff = applyAiFeatureList(c.globalData->aiFeaturesOff, a[0], false);
     }},
    {"-noDeadlockFix", 0, FLAG(deadlockFix, false)},
    {"-deadlockFixFrom", 1, NUMBER(deadlockFixFromFrame)},
    {"-skirmishSeed", 1, NUMBER(skirmishSeed)},
    {"-skirmishAI", 1, NUMBER(skirmishAI)},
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
    {"-buildmapcache", 0, FLAG(buildMapCache, true)},
    {"-audioLog", 0, FLAG(audioLog, true)},
    {"-fixedTimeStep", 0, FLAG(fixedTimeStep, true)},
    {"-runner", 0, FLAG(runnerMode, true)},
    {"-einstellungenNurLesen", 0, FLAG(settingsReadOnly, true)},
    {"-maxFrames", 1, CLAMPED(maxFrames, 0, INT_MAX)},
    {"-quitAfter", 1, CLAMPED(quitAfterFrame, 0, INT_MAX)},
    {"-shotAfter", 1,
     [](CommandLineContext& c, Args a) {
         // A comma-separated list of client frames; the switch may repeat. At most 32 frames.
         std::vector<int>& frames = c.globalData->screenshotFrames;
         std::string_view rest = a[0];
         while (!rest.empty() && frames.size() < CommandLineTarget::MaxScreenshotFrames) {
             const std::size_t comma = rest.find(',');
             int frame = 0;
             if (readInt(std::string(rest.substr(0, comma)), frame) && frame >= 0)
                 frames.push_back(frame);
             rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
         }
     }},
    {"-shotEvery", 1, CLAMPED(screenshotEvery, 0, INT_MAX)},
    {"-shotEveryDraw", 1, CLAMPED(screenshotEveryDraw, 0, INT_MAX)},
    {"-shotDir", 1, TEXT(screenshotFolder)},
    {"-cameraPath", 1, TEXT(cameraPathFile)},
    {"-testablauf", 1, TEXT(automationScript)},
    {"-recordReplay", 1, TEXT(recordReplayFolder)},
    {"-replay", 1, TEXT(replayFile)},
    {"-jumpToFrame", 1, CLAMPED(jumpToFrame, 0, INT_MAX)},
    {"-netzLatenz", 1, NET_NUMBER(netDelayMs)},
    {"-netzSchwankung", 1, NET_NUMBER(netJitterMs)},
    {"-netzVerlust", 1, NET_NUMBER(netLossPercent)},
    {"-netzDoppelt", 1, NET_NUMBER(netDuplicatePercent)},
    {"-netzUmordnung", 1, NET_NUMBER(netReorderPercent)},
    {"-netzSaat", 1,
     [](CommandLineContext& c, Args a) {
         long long value = 0;
         c.globalData->netSeed = readInt(a[0], 0, UINT32_MAX, value) ? static_cast<uint32_t>(value) : 0u;
     }},
    {"-netzLokal", 1,
     [](CommandLineContext& c, Args a) {
         int value = 0;
         if (readInt(a[0], value) && value >= 1 && value <= 8)
             c.globalData->localNetworkTestCount = value;
     }},
    {"-netzNurRelais", 0, FLAG(netRelayOnly, true)},
    {"-netzOhnePortfreigabe", 0, FLAG(netNoPortMapping, true)},
    {"-netzOhneTreffpunkt", 0, FLAG(netNoRendezvous, true)},
    {"-treffpunkt", 1,
     [](CommandLineContext& c, Args a) {
         if (a[0].empty())
             return;
         std::string& endpoints = c.globalData->rendezvousEndpoints;
         endpoints += (endpoints.empty() ? "" : ";") + a[0];
     }},
};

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

#undef FLAG
#undef TEXT
#undef NUMBER
#undef CLAMPED
#undef CLAMPED_REAL
#undef NET_NUMBER
#undef IGNORED

struct AiFeature {
    const char* name;
    uint32_t bit;
};
constexpr AiFeature kAiFeatures[] = {
    {"prognose", 0x1},        {"bestaetigen", 0x2},  {"erstab", 0x4},        {"zuschwach", 0x8},
    {"ziel", 0x10},           {"konter", 0x20},      {"ueberfall", 0x40},    {"gefecht", 0x80},
    {"superwaffe", 0x100},    {"wachstum", 0x200},   {"haushalt", 0x400},    {"fabriken", 0x800},
    {"fruehproduktion", 0x1000}, {"fruehangriff", 0x2000}, {"verteidigung", 0x4000}, {"aufklaerung", 0x8000},
};

bool isSwitch(std::string_view word, std::string_view name)
{
    return Os::equalsIgnoringAsciiCase(word, name);
}

} // namespace

void setProcessCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> words;
    for (int i = 0; i < argc && argv != nullptr; ++i)
        words.emplace_back(argv[i] != nullptr ? argv[i] : "");
    setProcessCommandLine(std::move(words));
}

void setProcessCommandLine(std::vector<std::string> words)
{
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

EarlySwitches preScanCommandLine(std::span<const std::string> words)
{
    EarlySwitches early;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (isSwitch(word, "-mehrfach")) {
            early.multipleInstances = true;
        } else if (isSwitch(word, "-runner")) {
            early.runner = true;
        } else if (isSwitch(word, "-win")) {
            early.windowed = true;
        } else if (isSwitch(word, "-borderless")) {
            early.windowed = true;
            early.borderless = true;
        } else if (isSwitch(word, "-fullscreenArea") && i + 2 < words.size()) {
            int width = 0;
            int height = 0;
            if (readInt(words[i + 1], width) && readInt(words[i + 2], height)) {
                early.fullscreenAreaGiven = true;
                early.fullscreenAreaWidth = std::max(width, 0);
                early.fullscreenAreaHeight = std::max(height, 0);
            }
            i += 2;
        } else if (isSwitch(word, "-DX")) {
            early.resolveAddresses = true;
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

const CommandLineOption* findCommandLineOption(std::string_view word)
{
    for (const std::span<const CommandLineOption> table : {gameOptionTable(), renderOptionTable()})
        for (const CommandLineOption& option : table)
            if (isSwitch(word, option.name))
                return &option;
    return nullptr;
}

int parseCommandLine(std::span<const std::string> words, CommandLineContext& context)
{
    int handled = 0;
    std::size_t i = 1;
    while (i < words.size()) {
        const CommandLineOption* option = findCommandLineOption(words[i]);
        if (option == nullptr) {
            ++i; // not a switch of ours: skipped
            continue;
        }
        const std::size_t count = static_cast<std::size_t>(option->argumentCount);
        if (words.size() - i - 1 < count)
            break; // its arguments are missing: nothing more follows to act on
        if (context.globalData != nullptr) {
            option->handler(context, words.subspan(i + 1, count));
            ++handled;
        }
        i += 1 + count;
    }
    return handled;
}

std::string activeModsText(std::span<const std::string> modNames)
{
    std::string joined;
    for (const std::string& name : modNames)
        joined += (joined.empty() ? "" : ";") + name;
    return joined;
}

uint32_t aiFeatureBit(std::string_view name)
{
    for (const AiFeature& feature : kAiFeatures)
        if (name == feature.name)
            return feature.bit;
    return 0;
}

uint32_t applyAiFeatureList(uint32_t features, std::string_view list, bool off)
{
    uint32_t named = 0;
    bool unknown = false;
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
    features = off ? (features | named) : (features & ~(named & ~CommandLineTarget::AiFeatureUnknownBit));
    return unknown ? (features | CommandLineTarget::AiFeatureUnknownBit) : features;
}
