#pragma once
// The part of the global data that the command line writes: the switch fields with their defaults,
// and the converters of the global data that some switches go through. The global data derives
// from this record; the engine hands its global data to parseCommandLine. Fields that are also
// definition fields (Windowed, XResolution ...) get their defaults from the global data's
// constructor; the rest start with the defaults below.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CommandLineTarget {
public:
    static constexpr std::size_t MaxScreenshotFrames = 32;
    static constexpr uint32_t AiFeatureUnknownBit = 0x80000000u;

    virtual ~CommandLineTarget() = default;

    // Converters of the global data; each stores its result in the global data.
    virtual void storeMaxZoom(float requested) = 0;                 // GlobalData::clampZoomFactor
    virtual void storeGamma(int setting) = 0;                       // GlobalData::gammaFactorFromSetting
    virtual void storeRenderScale(float value) = 0;                 // GlobalData::renderScaleFromValue
    virtual void storeRenderScaleFilter(std::string_view name) = 0; // GlobalData::scaleFilterFromName
    virtual void storeEffectList(std::string_view list) = 0;        // GlobalData::parseEffectList, base mask 0

    // Definition fields written by switches.
    bool windowed = false;
    bool borderless = false;
    int xResolution = 0;
    int yResolution = 0;
    int fixedSeed = 0;
    int playStats = 0;
    bool shellMapOn = true;
    bool playIntro = true;
    // Set by the client once the logo movie at start-up has ended (Esc stops movies from then on).
    bool afterIntro = false;
    // Set by the client while the score screen plays the final victory movie (never read by the
    // simulation).
    bool playingMovie = false;
    // Run time: toggled by the fast-forward key while a replay plays back.
    bool replayFastForward = false;
    bool audioOn = true;
    bool musicOn = true;
    bool soundsOn = true;
    bool sounds3DOn = true;
    bool speechOn = true;
    bool videoOn = true;
    bool useShadowVolumes = true;
    bool useShadowDecals = true;
    bool useFPSLimit = true;
    int framesPerSecondLimit = 30;
    bool dumpAssetUsage = false;
    int chipsetType = 0;

    // Switch fields.
    bool startUpSequence = true; // the start-up flag beside PlayIntro
    bool shellAnimation = true;
    int msaaSamples = -1;
    int textureQuality = -3;
    int waterTexture = -1;
    int freeContent = -1;
    float renderScaleSharpen = 0.5f;
    int texLodBias = 0;
    int sceneFormat = 0;
    float hdrKnee = 0.8f;
    float hdrNight = 1.0f;
    float hdrAdditive = 1.0f;
    int terrainTessMax = 16;
    int terrainTessPixels = 8;
    bool terrainTessProbe = false;
    bool gpuTiming = false;
    bool depthD32 = false;
    bool noVSync = false;
    bool cpuSkinning = false;
    bool noConstantBufferRing = false;
    bool cpuParticles = false;
    bool noMeshInstancing = false;
    bool noAgpFix = false;
    bool cpuTerrainLights = false;
    int monitorIndex = -1;
    bool logUploads = false;
    int logUploadsFrom = 1;
    int logUploadsTo = 0;
    int fillUnwritten = -1;
    int logDrawStatsInterval = 0;
    int passStatisticsInterval = 0;
    bool logCamera = false;
    bool showTeamDot = false;
    int logTextureStatsInterval = 0;
    std::string cursorLogFile;
    std::string modelCheckReport;
    float cameraClearance = 2.0f;
    int workerThreads = -1;
    bool simulationThread = false;
    bool verifyJobs = false;
    std::string fileIndexOutput;

    std::string diagnosticLogFile;
    int crcLogInterval = 30;
    int deepCRCFirstFrame = -1;
    int deepCRCLastFrame = -1;
    bool deepCRCFull = false;
    bool parallelCRC = false;
    bool logActions = false;
    int desyncReportFrame = 0;
    std::string crcReportFile;
    int crcReportFrame = 0;
    int aiStatsInterval = 0;
    uint32_t aiFeaturesOff = 0x3800;
    bool deadlockFix = true;
    int deadlockFixFromFrame = 0;
    int skirmishSeed = 1;
    int skirmishAI = 3;
    bool skirmishAIGiven = false;   // -skirmishAI was on the command line (a -karte map then starts a skirmish)
    bool skirmishCommander = false; // the -karte skirmish's computers are the new opponent, not the classic one
    bool effectsOn = true;
    bool scriptDebug = false;
    bool winCursors = false;
    bool realInputOff = false;
    bool testAids = false;
    // The shore-wave edit mode of map makers (F5 switches it on in a game).
    bool editWaterTracks = false;
    bool buildMapCache = false;
    bool audioLog = false;

    // Automation.
    bool fixedTimeStep = false;
    bool runnerMode = false;
    bool settingsReadOnly = false;
    int maxFrames = 0;
    int quitAfterFrame = 0;
    // A map whose game starts right after start-up (a single-player game without a setup).
    std::string startMapName;
    std::vector<int> screenshotFrames; // at most MaxScreenshotFrames, in the order given
    int screenshotEvery = 0;
    int screenshotEveryDraw = 0;
    std::string screenshotFolder;
    std::string cameraPathFile;
    std::string automationScript;
    std::string recordReplayFolder;
    std::string replayFile;
    int jumpToFrame = 0;

    // Network test conditions.
    int32_t netDelayMs = 0;
    int32_t netJitterMs = 0;
    int32_t netLossPercent = 0;
    int32_t netDuplicatePercent = 0;
    int32_t netReorderPercent = 0;
    uint32_t netSeed = 0;
    int localNetworkTestCount = 0;
    bool netRelayOnly = false;
    bool netNoPortMapping = false;
    bool netNoRendezvous = false;
    std::string rendezvousEndpoints; // endpoints joined by ";"

    std::vector<std::string> modNames; // -mod, in the order given
};

// The switch values while the engine has no global data yet: the converters keep the raw values
// and the settings overrides are kept in order.
class CommandLineRecord final : public CommandLineTarget {
public:
    void storeMaxZoom(float requested) override { maxZoomRequested = requested; }
    void storeGamma(int setting) override { gammaSetting = setting; }
    void storeRenderScale(float value) override { renderScaleValue = value; }
    void storeRenderScaleFilter(std::string_view name) override { renderScaleFilterName = name; }
    void storeEffectList(std::string_view list) override { effectList = list; }

    float maxZoomRequested = 0.0f; // 0: not given
    int gammaSetting = -1;         // -1: not given
    float renderScaleValue = 0.0f; // 0: not given
    std::string renderScaleFilterName;
    std::string effectList;
    std::vector<std::pair<std::string, std::string>> settingOverrides; // (key, text)
};
