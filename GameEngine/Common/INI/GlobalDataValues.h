#pragma once
// The values of the global data besides the command-line switch fields (CommandLineTarget): the
// GameData fields, the user's settings and the render effect values. A plain copyable record: an
// override instance starts as a copy of the instance in effect. Defaults are set by the global
// data's constructor; units are noted where a field is not plain.

#include "GameEngine/Common/INI/EffectSettings.h"
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <vector>

enum TimeOfDay : int32_t {
    TIME_OF_DAY_INVALID = 0,
    TIME_OF_DAY_MORNING = 1,
    TIME_OF_DAY_AFTERNOON,
    TIME_OF_DAY_EVENING,
    TIME_OF_DAY_NIGHT,
    TIME_OF_DAY_COUNT
};
// "NONE", "MORNING", "AFTERNOON", "EVENING", "NIGHT", null.
extern const char* const TimeOfDayNames[TIME_OF_DAY_COUNT + 1];

enum Weather : int32_t { WEATHER_NORMAL = 0, WEATHER_SNOWY, WEATHER_COUNT };
extern const char* const WeatherNames[WEATHER_COUNT + 1];

enum TerrainLOD : int32_t {
    TERRAIN_LOD_INVALID = 0,
    TERRAIN_LOD_MIN,
    TERRAIN_LOD_STRETCH_NO_CLOUDS,
    TERRAIN_LOD_HALF_CLOUDS,
    TERRAIN_LOD_NO_CLOUDS,
    TERRAIN_LOD_STRETCH_CLOUDS,
    TERRAIN_LOD_NO_WATER,
    TERRAIN_LOD_MAX,
    TERRAIN_LOD_AUTOMATIC,
    TERRAIN_LOD_DISABLE,
    TERRAIN_LOD_COUNT
};
extern const char* const TerrainLODNames[TERRAIN_LOD_COUNT + 1];

enum BodyDamageType : int32_t { BODY_PRISTINE = 0, BODY_DAMAGED, BODY_REALLYDAMAGED, BODY_RUBBLE, BODY_DAMAGE_COUNT };
extern const char* const BodyDamageTypeNames[BODY_DAMAGE_COUNT + 1];

constexpr int MAX_GLOBAL_LIGHTS = 3;
constexpr int MAX_WATER_GRID_SETTINGS = 4;

// One light: colours 0..1, position (a direction) in world units.
struct TerrainLighting {
    RGBColor ambient;
    RGBColor diffuse;
    Coord3D lightPos{0.0f, 0.0f, -1.0f};
};

// One grid of the vertex-animated water.
struct WaterGridSetting {
    AsciiString availableMaps;
    float heightClampLow = 0.0f;
    float heightClampHi = 0.0f;
    float angle = 0.0f; // radians
    float xPosition = 0.0f;
    float yPosition = 0.0f;
    float zPosition = 0.0f;
    int32_t xGridCells = 0;
    int32_t yGridCells = 0;
    float gridSize = 0.0f;
    float attenuationA = 0.0f;
    float attenuationB = 0.0f;
    float attenuationC = 0.0f;
    float attenuationRange = 0.0f;
};

// The values an effect list may carry ("bloom=1.5"), with their defaults.
struct EffectListValues {
    float sharpen = 0.5f;         // 0..1
    int32_t msaaSamples = -1;     // -1: not set
    int32_t shadowMapSize = 2048; // 512..8192
    float shadowTerrain = 0.5f;   // 0..1
    float terrainDetail = 1.0f;   // 0..2
    float terrainRock = 1.0f;     // 0..1
    float bloom = 1.0f;           // 0..2
    float heat = 1.0f;            // 0..2
    float haze = 0.4f;            // 0..1
    float lights = 1.0f;          // 0..2
    float particleLight = 1.0f;   // 0..1
    float terrainNormal = 1.0f;   // 0..2
    float terrainTess = 1.0f;     // 0..2
    float rockTess = 1.0f;        // 0..2
    float softShadows = 1.0f;     // 0..2
    float flatSnow = 0.6f;        // 0..1
    float heightFog = 0.0f;       // 0..2
    float sunShafts = 0.0f;       // 0..2
};

struct GlobalDataValues {
    // ---- GameData fields (the switch-owned ones are in CommandLineTarget).
    AsciiString mapName;
    AsciiString moveHintName;
    bool useTrees = false;
    int32_t maxShellScreens = 0;
    bool useCloudMap = false;
    bool useLightMap = false;
    bool bilinearTerrainTex = false;
    bool trilinearTerrainTex = false;
    bool multiPassTerrain = false;
    bool adjustCliffTextures = false;
    int32_t use3WayTerrainBlends = 1;
    bool stretchTerrain = false;
    bool useHalfHeightMap = false;
    AsciiString userDataLeafName;

    // Behaviour switches; their defaults depend on the program (see the constructor).
    bool empSparesAlliedTransports = false;
    bool weaponChoiceLikeValdors = false;
    bool weaponBonusRestartsReload = true;
    bool dronesNeverSelectable = false;
    bool groupMovesClampedToMap = false;
    bool battlePlanRevealsStrategyCenter = false;
    bool oclUpdatePausedWhenDisabled = true;
    bool scriptsLikeValdors = false;
    bool mapFluffAsClientProps = false;

    bool drawEntireTerrain = false;
    int32_t terrainLOD = TERRAIN_LOD_AUTOMATIC;
    int32_t terrainLODTargetTimeMS = 0;
    bool rightMouseAlwaysScrolls = false;
    bool useWaterPlane = false;
    bool useCloudPlane = false;
    float downwindAngle = -0.785f;       // radians
    int32_t textureReductionFactor = -1; // -1: not set
    bool useBehindBuildingMarker = true;
    float waterPositionX = 0.0f;
    float waterPositionY = 0.0f;
    float waterPositionZ = 0.0f;
    float waterExtentX = 0.0f;
    float waterExtentY = 0.0f;
    int32_t waterType = 0;
    int32_t featherWater = 0;
    bool showSoftWaterEdge = true;
    WaterGridSetting vertexWater[MAX_WATER_GRID_SETTINGS];
    float skyBoxPositionZ = 0.0f;
    float skyBoxScale = 4.5f;
    bool drawSkyBox = false;
    float cameraPitch = 0.0f;
    float cameraYaw = 0.0f;
    float cameraHeight = 0.0f;
    float maxCameraHeight = 300.0f;
    float minCameraHeight = 100.0f;
    float terrainHeightAtEdgeOfMap = 0.0f;
    float unitDamagedThreshold = 0.5f;
    float unitReallyDamagedThreshold = 0.1f;
    float groundStiffness = 0.5f;
    float structureStiffness = 0.5f;
    float gravity = -1.0f; // per frame squared
    float stealthFriendlyOpacity = 0.5f;
    uint32_t defaultOcclusionDelay = 90; // frames
    float partitionCellSize = 0.0f;
    float ammoPipScaleFactor = 1.0f;
    float containerPipScaleFactor = 1.0f;
    Coord3D ammoPipWorldOffset;
    Coord3D containerPipWorldOffset;
    Coord2D ammoPipScreenOffset;
    Coord2D containerPipScreenOffset;
    uint32_t historicDamageLimit = 0; // frames
    int32_t maxTerrainTracks = 0;
    // The tread tracks' limits (set by the detail-level presets): edges per track, newest edges
    // drawn opaque, and the fade delay in milliseconds.
    int32_t maxTankTrackEdges = 100;
    int32_t maxTankTrackOpaqueEdges = 25;
    int32_t maxTankTrackFadeDelay = 300000;
    int32_t timeOfDay = TIME_OF_DAY_AFTERNOON;
    int32_t weather = WEATHER_NORMAL;
    bool makeTrackMarks = false;
    bool hideGarrisonFlags = false;
    bool forceModelsToFollowTimeOfDay = true;
    bool forceModelsToFollowWeather = true;
    AsciiString levelGainAnimationName;
    float levelGainAnimationTime = 0.0f;
    float levelGainAnimationZRise = 0.0f;
    AsciiString getHealedAnimationName;
    float getHealedAnimationTime = 0.0f;
    float getHealedAnimationZRise = 0.0f;
    // [time of day][light]; index 0 (no time of day) is not read from the definitions.
    TerrainLighting terrainLighting[TIME_OF_DAY_COUNT][MAX_GLOBAL_LIGHTS];
    TerrainLighting terrainObjectsLighting[TIME_OF_DAY_COUNT][MAX_GLOBAL_LIGHTS];
    int32_t numberGlobalLights = 3;
    float infantryLightScale[TIME_OF_DAY_COUNT] = {1.5f, 1.5f, 1.5f, 1.5f, 1.5f};
    int32_t maxTranslucentObjects = 512;
    float occludedColorLuminanceScale = 0.5f;
    int32_t maxRoadSegments = 0;
    int32_t maxRoadVertex = 0;
    int32_t maxRoadIndex = 0;
    int32_t maxRoadTypes = 0;
    int32_t valuePerSupplyBox = 100;
    bool disableCameraMovements = false;
    int32_t debugAI = 0; // AI debugging level (0 off); while on, the pathfinder keeps the last path found
    bool debugAIObstacles = false;
    bool showClientPhysics = true;
    bool showTerrainNormals = false;
    bool showObjectHealth = false;
    float particleScale = 1.0f;
    AsciiString autoFireParticleSmallPrefix, autoFireParticleSmallSystem;
    int32_t autoFireParticleSmallMax = 0;
    AsciiString autoFireParticleMediumPrefix, autoFireParticleMediumSystem;
    int32_t autoFireParticleMediumMax = 0;
    AsciiString autoFireParticleLargePrefix, autoFireParticleLargeSystem;
    int32_t autoFireParticleLargeMax = 0;
    AsciiString autoSmokeParticleSmallPrefix, autoSmokeParticleSmallSystem;
    int32_t autoSmokeParticleSmallMax = 0;
    AsciiString autoSmokeParticleMediumPrefix, autoSmokeParticleMediumSystem;
    int32_t autoSmokeParticleMediumMax = 0;
    AsciiString autoSmokeParticleLargePrefix, autoSmokeParticleLargeSystem;
    int32_t autoSmokeParticleLargeMax = 0;
    AsciiString autoAflameParticlePrefix, autoAflameParticleSystem;
    int32_t autoAflameParticleMax = 0;
    float buildSpeed = 0.0f;
    float minDistFromEdgeOfMapForBuild = 0.0f;
    float supplyBuildBorder = 0.0f;
    float allowedHeightVariationForBuilding = 0.0f;
    float minLowEnergyProductionSpeed = 0.0f;
    float maxLowEnergyProductionSpeed = 0.0f;
    float lowEnergyPenaltyModifier = 0.0f;
    float multipleFactory = 0.0f;
    float refundPercent = 0.0f; // fraction
    float commandCenterHealRange = 0.0f;
    float commandCenterHealAmount = 0.0f;
    float standardMinefieldDensity = 0.01f;
    float standardMinefieldDistance = 40.0f;
    int32_t maxLineBuildObjects = 0;
    int32_t maxTunnelCapacity = 0;
    int32_t maxParticleCount = 0;
    int32_t maxFieldParticleCount = 30;
    float horizontalScrollSpeedFactor = 1.0f;
    float verticalScrollSpeedFactor = 1.0f;
    float scrollAmountCutoff = 10.0f;
    float cameraAdjustSpeed = 0.1f;
    bool enforceMaxCameraHeight = true;
    float keyboardScrollSpeedFactor = 0.5f;
    float keyboardDefaultScrollSpeedFactor = 0.5f;
    int32_t movementPenaltyDamageState = BODY_REALLYDAMAGED;
    float healthBonusVeteran = 1.0f, healthBonusElite = 1.0f, healthBonusHeroic = 1.0f;
    float humanSoloPlayerHealthBonusEasy = 1.0f, humanSoloPlayerHealthBonusNormal = 1.0f,
          humanSoloPlayerHealthBonusHard = 1.0f;
    float aiSoloPlayerHealthBonusEasy = 1.0f, aiSoloPlayerHealthBonusNormal = 1.0f, aiSoloPlayerHealthBonusHard = 1.0f;
    WeaponBonusSet weaponBonusSet;
    float defaultStructureRubbleHeight = 1.0f;
    AsciiString shellMapName;
    int32_t firewallBehavior = 0;
    int32_t firewallPortOverride = 0;
    int32_t firewallPortAllocationDelta = 0;
    int32_t groupSelectMinSelectSize = 5;
    float groupSelectVolumeBase = 0.5f;
    float groupSelectVolumeIncrement = 0.02f;
    int32_t maxUnitSelectSounds = 8;
    float selectionFlashSaturationFactor = 0.5f;
    bool selectionFlashHouseColor = false;
    float cameraAudibleRadius = 500.0f;
    float groupMoveClickToGatherAreaFactor = 1.0f;
    float shakeSubtleIntensity = 0.5f;
    float shakeNormalIntensity = 1.0f;
    float shakeStrongIntensity = 2.5f;
    float shakeSevereIntensity = 5.0f;
    float shakeCineExtremeIntensity = 8.0f;
    float shakeCineInsaneIntensity = 12.0f;
    float maxShakeIntensity = 10.0f;
    float maxShakeRange = 150.0f;
    float sellPercentage = 1.0f;                  // fraction
    float baseRegenHealthPercentPerSecond = 0.0f; // fraction
    uint32_t baseRegenDelay = 0;                  // frames
    AsciiString specialPowerViewObject;
    std::vector<AsciiString> standardPublicBones;
    bool showMetrics = false;
    uint32_t defaultStartingCash = 0; // money amount
    RGBColor shroudColor{1.0f, 1.0f, 1.0f};
    uint8_t clearAlpha = 255;
    uint8_t fogAlpha = 127;
    uint8_t shroudAlpha = 0;
    Color hotKeyTextColor = 0xFFFFFF00u;
    int32_t powerBarBase = 7;
    float powerBarIntervals = 3.0f;
    int32_t powerBarYellowRange = 5;
    uint32_t unlookPersistDuration = 30; // frames
    int32_t networkFPSHistoryLength = 30;
    int32_t networkLatencyHistoryLength = 200;
    int32_t networkRunAheadMetricsTime = 500; // ms
    int32_t networkCushionHistoryLength = 10;
    int32_t networkRunAheadSlack = 10;
    int32_t networkKeepAliveDelay = 20;
    int32_t networkDisconnectTime = 5000;              // ms
    int32_t networkPlayerTimeoutTime = 60000;          // ms
    int32_t networkDisconnectScreenNotifyTime = 15000; // ms
    float keyboardCameraRotateSpeed = 0.1f;

    // ---- The user's settings.
    bool useAlternateMouse = false;
    bool retaliation = false; // true in the expansion (constructor)
    bool doubleClickAttackMove = false;
    // Detail switches without a GameData token; the detail settings fall back to them.
    bool enableDynamicLOD = true;
    bool useHeatEffects = true;
    bool extraAnimationsDisabled = false;
    // The active detail level's tree sway; trees sway regardless while extra animations are on.
    bool useTreeSway = true;
    float keyboardScrollSpeed = -1.0f; // -1: not set
    float edgeScrollSpeed = -1.0f;
    float dragScrollSpeed = -1.0f;
    bool edgeScrollInWindow = false;
    float maxZoomFactor = 0.0f; // 1..1.25 once the settings are applied
    uint32_t preferredLocalAddress = 0;
    bool saveReplayCamera = true;
    bool useReplayCamera = true;
    float gammaFactor = 1.0f;
    int32_t antiAliasingIndex = 0; // the options screen's choice 0..2
    bool languageFilter = false;   // listed words in players' text are masked
    TerrainLighting currentTerrainLighting[MAX_GLOBAL_LIGHTS];

    // ---- Render switches and effects.
    float renderScale = 1.0f;
    int32_t renderScaleFilter = 1; // bicubic
    uint32_t effectMask = 0;
    EffectListValues effectValues;
    uint32_t doubleClickTimeMs = 0;
    int32_t sceneObjectLimits[3] = {512, 512, 512};

    // ---- Run-time flags that their owners set and read.
    bool loading = false;
    AsciiString pendingMapName;
    bool preloadAssets = false;
};
