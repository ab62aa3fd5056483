// The GameData block: its field table, its handler and the settings applied after each block.

#include "GameEngine/Common/INI/GlobalData.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/Common/System/TextValues.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <strings.h>

namespace {

// A time of day has three light records: NumberGlobalLights is held to 1..3 (a larger count would
// index past them), with a log line naming the value read.
void parseNumberGlobalLights(INI& ini, void* instance, void* store, const void* userData)
{
    // parseInt() stores the number as read straight into the field, and the steps below correct it
    // in place through `count`.
    INI::parseInt(ini, instance, store, userData);
    int32_t& count = *static_cast<int32_t*>(store);
    const int32_t kept = std::clamp(count, 1, 3);
    // Logged before the field is overwritten, while `count` still holds the number from the file.
    // 0 is held to 1 and 5 to 3; a count within the range passes without a line.
    if (kept != count)
        logFormat(LogCategory::Engine, LogLevel::Warn, "%s line %u: NumberGlobalLights %d held to %d",
                  ini.getFilename().str(), ini.getLineNumber(), count, kept);
    count = kept;
}

// A level switch written as a number, or as yes (1) and no (0).
void parseLevelOrBool(INI& ini, void*, void* store, const void*)
{
    // The token is taken here and handed on, because both scan functions work on a token already
    // read. Calling nextToken() a second time would move on to the next word.
    const char* token = ini.nextToken();
    int32_t& level = *static_cast<int32_t*>(store);
    // The null test keeps strcasecmp() from a missing token. Just the two words "yes" and "no", in
    // any case, count as a switch, so "YES" stores 1 and "2" stores 2; a missing token and any
    // other word go to scanIntToken().
    if (token != nullptr && (strcasecmp(token, "yes") == 0 || strcasecmp(token, "no") == 0))
        level = INI::scanBoolToken(token) ? 1 : 0;
    else
        level = INI::scanIntToken(token);
}

// The road buffers' limits are allocation sizes: each is at least 1 and at most its cap; a value
// outside is clamped, with a log line naming it.
struct RoadLimit {
    // Reaches parseRoadLimit() as the user data of a table row, which lets one parser serve four
    // fields. The cap itself is an allowed value.
    const char* name;
    int32_t cap;
};
// The table keeps the addresses of these four objects, so they need static lifetime. Each name
// repeats its row's token, so that the log line shows what the definition file says.
const RoadLimit ROAD_SEGMENTS{"MaxRoadSegments", 10000};
const RoadLimit ROAD_VERTICES{"MaxRoadVertex", 65532};
const RoadLimit ROAD_INDICES{"MaxRoadIndex", 262144};
const RoadLimit ROAD_TYPES{"MaxRoadTypes", 256};

// Casts the user data without a check, so a row using this parser must pass a RoadLimit; the ROW
// macro, which passes null, cannot be used for it.
void parseRoadLimit(INI& ini, void*, void* store, const void* userData)
{
    const auto& limit = *static_cast<const RoadLimit*>(userData);
    const int32_t value = INI::scanIntToken(ini.nextToken());
    // A MaxRoadTypes of 300 becomes 256, and 0 or a negative number becomes 1. The field is
    // written once, after the clamp, so it never holds a number outside its limits.
    const int32_t clamped = std::clamp(value, 1, limit.cap);
    if (clamped != value) {
        char line[128];
        formatChecked(line, sizeof(line), "ROADLIMIT %s %d outside 1 to %d, using %d", limit.name, value, limit.cap,
                      clamped);
        writeLogLine(line);
    }
    *static_cast<int32_t*>(store) = clamped;
}

// The power bar divides by log10 of its base and by its interval count: a base of 1 or less is read
// as 2 and an interval count of 0 or less as 1, with a log line naming the value read.
void parsePowerBarBase(INI& ini, void* instance, void* store, const void* userData)
{
    INI::parseInt(ini, instance, store, userData);
    int32_t& base = *static_cast<int32_t*>(store);
    // log10(1) is 0 and would be divided by; 0 and negative numbers have no real logarithm. 2 is
    // the smallest whole number that gives a positive one. There is no upper limit.
    if (base <= 1) {
        logFormat(LogCategory::Engine, LogLevel::Warn, "%s line %u: PowerBarBase %d replaced by 2",
                  ini.getFilename().str(), ini.getLineNumber(), base);
        base = 2;
    }
}

void parsePowerBarIntervals(INI& ini, void* instance, void* store, const void* userData)
{
    INI::parseReal(ini, instance, store, userData);
    float& intervals = *static_cast<float*>(store);
    // Written as "not greater than 0" so that a NaN is caught too; `intervals <= 0` would let it
    // through. Fractions such as 0.5 are kept, because the field is a real.
    if (!(intervals > 0.0f)) {
        logFormat(LogCategory::Engine, LogLevel::Warn, "%s line %u: PowerBarIntervals %g replaced by 1",
                  ini.getFilename().str(), ini.getLineNumber(), static_cast<double>(intervals));
        intervals = 1.0f;
    }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The global data has two polymorphic bases; offsetof works on it because both are non-virtual.
#define AT(member) static_cast<int32_t>(offsetof(GlobalData, member))

// The parser writes through an untyped pointer, so the compiler cannot tell whether it suits the
// field. parseInt needs a 32-bit integer and parseReal a float; a mismatch would overwrite
// neighbouring fields or store garbage.
#define ROW(token, parser, member)         \
    {                                      \
        token, parser, nullptr, AT(member) \
    }
// Passes the name list as the row's user data. What ends up in the field is the position of the
// name, so the list and the field's enum must keep the same order.
#define NAMES(token, names, member)                   \
    {                                                 \
        token, INI::parseNameIndex, names, AT(member) \
    }

// One set of 14 rows for one water record. `n` is pasted into the token and also used as an index
// less one, so it must be a plain digit from 1 to 4: WATER_ROWS(2) makes "VertexWaterAngle2" and
// stores it in vertexWater[1].angle. A named constant would end up in the token as its name.
#define WATER_ROWS(n)                                                                            \
    ROW("VertexWaterAvailableMaps" #n, INI::parseAsciiString, vertexWater[n - 1].availableMaps), \
        ROW("VertexWaterHeightClampLow" #n, INI::parseReal, vertexWater[n - 1].heightClampLow),  \
        ROW("VertexWaterHeightClampHi" #n, INI::parseReal, vertexWater[n - 1].heightClampHi),    \
        ROW("VertexWaterAngle" #n, INI::parseDegreesToRadians, vertexWater[n - 1].angle),        \
        ROW("VertexWaterXPosition" #n, INI::parseReal, vertexWater[n - 1].xPosition),            \
        ROW("VertexWaterYPosition" #n, INI::parseReal, vertexWater[n - 1].yPosition),            \
        ROW("VertexWaterZPosition" #n, INI::parseReal, vertexWater[n - 1].zPosition),            \
        ROW("VertexWaterXGridCells" #n, INI::parseInt, vertexWater[n - 1].xGridCells),           \
        ROW("VertexWaterYGridCells" #n, INI::parseInt, vertexWater[n - 1].yGridCells),           \
        ROW("VertexWaterGridSize" #n, INI::parseReal, vertexWater[n - 1].gridSize),              \
        ROW("VertexWaterAttenuationA" #n, INI::parseReal, vertexWater[n - 1].attenuationA),      \
        ROW("VertexWaterAttenuationB" #n, INI::parseReal, vertexWater[n - 1].attenuationB),      \
        ROW("VertexWaterAttenuationC" #n, INI::parseReal, vertexWater[n - 1].attenuationC),      \
        ROW("VertexWaterAttenuationRange" #n, INI::parseReal, vertexWater[n - 1].attenuationRange)

// Joins set, time, part and suffix into one token. For light 1 in the morning,
// "TerrainLightingMorningAmbient2" goes to terrainLighting[1][1].ambient. The first index is the
// time of day and the second the light, the same order in which applyTimeOfDayLighting() reads
// them.
#define LIGHT_TIME(set, member, time, index, light, suffix)                                 \
    ROW(set #time "Ambient" suffix, INI::parseColorReal, member[index][light].ambient),     \
        ROW(set #time "Diffuse" suffix, INI::parseColorReal, member[index][light].diffuse), \
        ROW(set #time "LightPos" suffix, INI::parseCoord3D, member[index][light].lightPos)

// The indices 1 to 4 are the time-of-day values written out. Index 0, which is NONE, has no rows,
// so a block cannot fill that entry.
#define LIGHT_SET(set, member, light, suffix)                                                                 \
    LIGHT_TIME(set, member, Morning, 1, light, suffix), LIGHT_TIME(set, member, Afternoon, 2, light, suffix), \
        LIGHT_TIME(set, member, Evening, 3, light, suffix), LIGHT_TIME(set, member, Night, 4, light, suffix)

// The suffix is one more than the light's index, and the first light has none: light 0 goes with
// "", light 1 with "2" and light 2 with "3". One use makes 24 rows: two sets, four times of day
// and three parts.
#define LIGHTS(light, suffix)                                     \
    LIGHT_SET("TerrainLighting", terrainLighting, light, suffix), \
        LIGHT_SET("TerrainObjectsLighting", terrainObjectsLighting, light, suffix)

// Makes three rows from one token stem, such as "AutoAflameParticlePrefix",
// "AutoAflameParticleSystem" and "AutoAflameParticleMax". The members are passed one by one
// because a macro cannot change the first letter to the lower case they start with.
#define PARTICLES(name, prefix, system, max)                                                              \
    ROW(name "Prefix", INI::parseAsciiString, prefix), ROW(name "System", INI::parseAsciiString, system), \
        ROW(name "Max", INI::parseInt, max)

// Offsets count from the start of a GlobalData, so the table must be applied to a GlobalData
// pointer; a pointer to its GlobalDataValues base would shift every field. Rows that need user
// data other than a name list are written out in full. The null row at the end must stay last,
// because it marks the end of the table for code that is given no count.
const FieldParse GameDataFields[] = {
    ROW("Windowed", INI::parseBool, windowed),
    ROW("XResolution", INI::parseInt, xResolution),
    ROW("YResolution", INI::parseInt, yResolution),
    ROW("MapName", INI::parseAsciiString, mapName),
    ROW("MoveHintName", INI::parseAsciiString, moveHintName),
    ROW("UseTrees", INI::parseBool, useTrees),
    ROW("UseFPSLimit", INI::parseBool, useFPSLimit),
    ROW("DumpAssetUsage", INI::parseBool, dumpAssetUsage),
    ROW("FramesPerSecondLimit", INI::parseInt, framesPerSecondLimit),
    ROW("ChipsetType", INI::parseInt, chipsetType),
    ROW("MaxShellScreens", INI::parseInt, maxShellScreens),
    ROW("UseCloudMap", INI::parseBool, useCloudMap),
    ROW("UseLightMap", INI::parseBool, useLightMap),
    ROW("BilinearTerrainTex", INI::parseBool, bilinearTerrainTex),
    ROW("TrilinearTerrainTex", INI::parseBool, trilinearTerrainTex),
    ROW("MultiPassTerrain", INI::parseBool, multiPassTerrain),
    ROW("AdjustCliffTextures", INI::parseBool, adjustCliffTextures),
    ROW("Use3WayTerrainBlends", INI::parseInt, use3WayTerrainBlends),
    ROW("StretchTerrain", INI::parseBool, stretchTerrain),
    ROW("UseHalfHeightMap", INI::parseBool, useHalfHeightMap),
    ROW("UserDataLeafName", INI::parseQuotedString, userDataLeafName),
    ROW("EMPSparesAlliedTransports", INI::parseBool, empSparesAlliedTransports),
    ROW("WeaponChoiceLikeValdors", INI::parseBool, weaponChoiceLikeValdors),
    ROW("WeaponBonusRestartsReload", INI::parseBool, weaponBonusRestartsReload),
    ROW("DronesNeverSelectable", INI::parseBool, dronesNeverSelectable),
    ROW("GroupMovesClampedToMap", INI::parseBool, groupMovesClampedToMap),
    ROW("BattlePlanRevealsStrategyCenter", INI::parseBool, battlePlanRevealsStrategyCenter),
    ROW("OCLUpdatePausedWhenDisabled", INI::parseBool, oclUpdatePausedWhenDisabled),
    ROW("ScriptsLikeValdors", INI::parseBool, scriptsLikeValdors),
    ROW("MapFluffAsClientProps", INI::parseBool, mapFluffAsClientProps),
    ROW("DrawEntireTerrain", INI::parseBool, drawEntireTerrain),
    NAMES("TerrainLOD", TerrainLODNames, terrainLOD),
    ROW("TerrainLODTargetTimeMS", INI::parseInt, terrainLODTargetTimeMS),
    ROW("RightMouseAlwaysScrolls", INI::parseBool, rightMouseAlwaysScrolls),
    ROW("UseWaterPlane", INI::parseBool, useWaterPlane),
    ROW("UseCloudPlane", INI::parseBool, useCloudPlane),
    ROW("DownwindAngle", INI::parseReal, downwindAngle),
    ROW("UseShadowVolumes", INI::parseBool, useShadowVolumes),
    ROW("UseShadowDecals", INI::parseBool, useShadowDecals),
    ROW("TextureReductionFactor", INI::parseInt, textureReductionFactor),
    ROW("UseBehindBuildingMarker", INI::parseBool, useBehindBuildingMarker),
    ROW("WaterPositionX", INI::parseReal, waterPositionX),
    ROW("WaterPositionY", INI::parseReal, waterPositionY),
    ROW("WaterPositionZ", INI::parseReal, waterPositionZ),
    ROW("WaterExtentX", INI::parseReal, waterExtentX),
    ROW("WaterExtentY", INI::parseReal, waterExtentY),
    ROW("WaterType", INI::parseInt, waterType),
    ROW("FeatherWater", INI::parseInt, featherWater),
    ROW("ShowSoftWaterEdge", INI::parseBool, showSoftWaterEdge),
    WATER_ROWS(1),
    WATER_ROWS(2),
    WATER_ROWS(3),
    WATER_ROWS(4),
    ROW("SkyBoxPositionZ", INI::parseReal, skyBoxPositionZ),
    ROW("SkyBoxScale", INI::parseReal, skyBoxScale),
    ROW("DrawSkyBox", INI::parseBool, drawSkyBox),
    ROW("CameraPitch", INI::parseReal, cameraPitch),
    ROW("CameraYaw", INI::parseReal, cameraYaw),
    ROW("CameraHeight", INI::parseReal, cameraHeight),
    ROW("MaxCameraHeight", INI::parseReal, maxCameraHeight),
    ROW("MinCameraHeight", INI::parseReal, minCameraHeight),
    ROW("TerrainHeightAtEdgeOfMap", INI::parseReal, terrainHeightAtEdgeOfMap),
    ROW("UnitDamagedThreshold", INI::parseReal, unitDamagedThreshold),
    ROW("UnitReallyDamagedThreshold", INI::parseReal, unitReallyDamagedThreshold),
    ROW("GroundStiffness", INI::parseReal, groundStiffness),
    ROW("StructureStiffness", INI::parseReal, structureStiffness),
    ROW("Gravity", INI::parsePerSecondSquared, gravity),
    ROW("StealthFriendlyOpacity", INI::parsePercentToReal, stealthFriendlyOpacity),
    ROW("DefaultOcclusionDelay", INI::parseMillisecondsToFrames, defaultOcclusionDelay),
    ROW("PartitionCellSize", INI::parseReal, partitionCellSize),
    ROW("AmmoPipScaleFactor", INI::parseReal, ammoPipScaleFactor),
    ROW("ContainerPipScaleFactor", INI::parseReal, containerPipScaleFactor),
    ROW("AmmoPipWorldOffset", INI::parseCoord3D, ammoPipWorldOffset),
    ROW("ContainerPipWorldOffset", INI::parseCoord3D, containerPipWorldOffset),
    ROW("AmmoPipScreenOffset", INI::parseCoord2D, ammoPipScreenOffset),
    ROW("ContainerPipScreenOffset", INI::parseCoord2D, containerPipScreenOffset),
    ROW("HistoricDamageLimit", INI::parseMillisecondsToFrames, historicDamageLimit),
    ROW("MaxTerrainTracks", INI::parseInt, maxTerrainTracks),
    NAMES("TimeOfDay", TimeOfDayNames, timeOfDay),
    NAMES("Weather", WeatherNames, weather),
    ROW("MakeTrackMarks", INI::parseBool, makeTrackMarks),
    ROW("HideGarrisonFlags", INI::parseBool, hideGarrisonFlags),
    ROW("ForceModelsToFollowTimeOfDay", INI::parseBool, forceModelsToFollowTimeOfDay),
    ROW("ForceModelsToFollowWeather", INI::parseBool, forceModelsToFollowWeather),
    ROW("LevelGainAnimationName", INI::parseAsciiString, levelGainAnimationName),
    ROW("LevelGainAnimationTime", INI::parseReal, levelGainAnimationTime),
    ROW("LevelGainAnimationZRise", INI::parseReal, levelGainAnimationZRise),
    ROW("GetHealedAnimationName", INI::parseAsciiString, getHealedAnimationName),
    ROW("GetHealedAnimationTime", INI::parseReal, getHealedAnimationTime),
    ROW("GetHealedAnimationZRise", INI::parseReal, getHealedAnimationZRise),
    LIGHTS(0, ""),
    LIGHTS(1, "2"),
    LIGHTS(2, "3"),
    ROW("NumberGlobalLights", parseNumberGlobalLights, numberGlobalLights),
    ROW("InfantryLightMorningScale", INI::parseReal, infantryLightScale[TIME_OF_DAY_MORNING]),
    ROW("InfantryLightAfternoonScale", INI::parseReal, infantryLightScale[TIME_OF_DAY_AFTERNOON]),
    ROW("InfantryLightEveningScale", INI::parseReal, infantryLightScale[TIME_OF_DAY_EVENING]),
    ROW("InfantryLightNightScale", INI::parseReal, infantryLightScale[TIME_OF_DAY_NIGHT]),
    ROW("MaxTranslucentObjects", INI::parseInt, maxTranslucentObjects),
    ROW("OccludedColorLuminanceScale", INI::parseReal, occludedColorLuminanceScale),
    {"MaxRoadSegments", parseRoadLimit, &ROAD_SEGMENTS, AT(maxRoadSegments)},
    {"MaxRoadVertex", parseRoadLimit, &ROAD_VERTICES, AT(maxRoadVertex)},
    {"MaxRoadIndex", parseRoadLimit, &ROAD_INDICES, AT(maxRoadIndex)},
    {"MaxRoadTypes", parseRoadLimit, &ROAD_TYPES, AT(maxRoadTypes)},
    ROW("ValuePerSupplyBox", INI::parseInt, valuePerSupplyBox),
    ROW("AudioOn", INI::parseBool, audioOn),
    ROW("MusicOn", INI::parseBool, musicOn),
    ROW("SoundsOn", INI::parseBool, soundsOn),
    ROW("Sounds3DOn", INI::parseBool, sounds3DOn),
    ROW("SpeechOn", INI::parseBool, speechOn),
    ROW("VideoOn", INI::parseBool, videoOn),
    ROW("DisableCameraMovements", INI::parseBool, disableCameraMovements),
    ROW("DebugAI", parseLevelOrBool, debugAI),
    ROW("DebugAIObstacles", INI::parseBool, debugAIObstacles),
    ROW("ShowClientPhysics", INI::parseBool, showClientPhysics),
    ROW("ShowTerrainNormals", INI::parseBool, showTerrainNormals),
    ROW("ShowObjectHealth", INI::parseBool, showObjectHealth),
    ROW("ParticleScale", INI::parseReal, particleScale),
    PARTICLES("AutoFireParticleSmall", autoFireParticleSmallPrefix, autoFireParticleSmallSystem,
              autoFireParticleSmallMax),
    PARTICLES("AutoFireParticleMedium", autoFireParticleMediumPrefix, autoFireParticleMediumSystem,
              autoFireParticleMediumMax),
    PARTICLES("AutoFireParticleLarge", autoFireParticleLargePrefix, autoFireParticleLargeSystem,
              autoFireParticleLargeMax),
    PARTICLES("AutoSmokeParticleSmall", autoSmokeParticleSmallPrefix, autoSmokeParticleSmallSystem,
              autoSmokeParticleSmallMax),
    PARTICLES("AutoSmokeParticleMedium", autoSmokeParticleMediumPrefix, autoSmokeParticleMediumSystem,
              autoSmokeParticleMediumMax),
    PARTICLES("AutoSmokeParticleLarge", autoSmokeParticleLargePrefix, autoSmokeParticleLargeSystem,
              autoSmokeParticleLargeMax),
    PARTICLES("AutoAflameParticle", autoAflameParticlePrefix, autoAflameParticleSystem, autoAflameParticleMax),
    ROW("BuildSpeed", INI::parseReal, buildSpeed),
    ROW("MinDistFromEdgeOfMapForBuild", INI::parseReal, minDistFromEdgeOfMapForBuild),
    ROW("SupplyBuildBorder", INI::parseReal, supplyBuildBorder),
    ROW("AllowedHeightVariationForBuilding", INI::parseReal, allowedHeightVariationForBuilding),
    ROW("MinLowEnergyProductionSpeed", INI::parseReal, minLowEnergyProductionSpeed),
    ROW("MaxLowEnergyProductionSpeed", INI::parseReal, maxLowEnergyProductionSpeed),
    ROW("LowEnergyPenaltyModifier", INI::parseReal, lowEnergyPenaltyModifier),
    ROW("MultipleFactory", INI::parseReal, multipleFactory),
    ROW("RefundPercent", INI::parsePercentToReal, refundPercent),
    ROW("CommandCenterHealRange", INI::parseReal, commandCenterHealRange),
    ROW("CommandCenterHealAmount", INI::parseReal, commandCenterHealAmount),
    ROW("StandardMinefieldDensity", INI::parseReal, standardMinefieldDensity),
    ROW("StandardMinefieldDistance", INI::parseReal, standardMinefieldDistance),
    ROW("MaxLineBuildObjects", INI::parseInt, maxLineBuildObjects),
    ROW("MaxTunnelCapacity", INI::parseInt, maxTunnelCapacity),
    ROW("MaxParticleCount", INI::parseInt, maxParticleCount),
    ROW("MaxFieldParticleCount", INI::parseInt, maxFieldParticleCount),
    ROW("HorizontalScrollSpeedFactor", INI::parseReal, horizontalScrollSpeedFactor),
    ROW("VerticalScrollSpeedFactor", INI::parseReal, verticalScrollSpeedFactor),
    ROW("ScrollAmountCutoff", INI::parseReal, scrollAmountCutoff),
    ROW("CameraAdjustSpeed", INI::parseReal, cameraAdjustSpeed),
    ROW("EnforceMaxCameraHeight", INI::parseBool, enforceMaxCameraHeight),
    ROW("KeyboardScrollSpeedFactor", INI::parseReal, keyboardScrollSpeedFactor),
    ROW("KeyboardDefaultScrollSpeedFactor", INI::parseReal, keyboardDefaultScrollSpeedFactor),
    NAMES("MovementPenaltyDamageState", BodyDamageTypeNames, movementPenaltyDamageState),
    ROW("HealthBonus_Veteran", INI::parsePercentToReal, healthBonusVeteran),
    ROW("HealthBonus_Elite", INI::parsePercentToReal, healthBonusElite),
    ROW("HealthBonus_Heroic", INI::parsePercentToReal, healthBonusHeroic),
    ROW("HumanSoloPlayerHealthBonus_Easy", INI::parsePercentToReal, humanSoloPlayerHealthBonusEasy),
    ROW("HumanSoloPlayerHealthBonus_Normal", INI::parsePercentToReal, humanSoloPlayerHealthBonusNormal),
    ROW("HumanSoloPlayerHealthBonus_Hard", INI::parsePercentToReal, humanSoloPlayerHealthBonusHard),
    ROW("AISoloPlayerHealthBonus_Easy", INI::parsePercentToReal, aiSoloPlayerHealthBonusEasy),
    ROW("AISoloPlayerHealthBonus_Normal", INI::parsePercentToReal, aiSoloPlayerHealthBonusNormal),
    ROW("AISoloPlayerHealthBonus_Hard", INI::parsePercentToReal, aiSoloPlayerHealthBonusHard),
    ROW("WeaponBonus", WeaponBonusSet::parseWeaponBonusSet, weaponBonusSet),
    ROW("DefaultStructureRubbleHeight", INI::parseReal, defaultStructureRubbleHeight),
    ROW("FixedSeed", INI::parseInt, fixedSeed),
    ROW("ShellMapName", INI::parseAsciiString, shellMapName),
    ROW("ShellMapOn", INI::parseBool, shellMapOn),
    ROW("PlayIntro", INI::parseBool, playIntro),
    ROW("FirewallBehavior", INI::parseInt, firewallBehavior),
    ROW("FirewallPortOverride", INI::parseInt, firewallPortOverride),
    ROW("FirewallPortAllocationDelta", INI::parseInt, firewallPortAllocationDelta),
    ROW("GroupSelectMinSelectSize", INI::parseInt, groupSelectMinSelectSize),
    ROW("GroupSelectVolumeBase", INI::parseReal, groupSelectVolumeBase),
    ROW("GroupSelectVolumeIncrement", INI::parseReal, groupSelectVolumeIncrement),
    ROW("MaxUnitSelectSounds", INI::parseInt, maxUnitSelectSounds),
    ROW("SelectionFlashSaturationFactor", INI::parseReal, selectionFlashSaturationFactor),
    ROW("SelectionFlashHouseColor", INI::parseBool, selectionFlashHouseColor),
    ROW("CameraAudibleRadius", INI::parseReal, cameraAudibleRadius),
    ROW("GroupMoveClickToGatherAreaFactor", INI::parseReal, groupMoveClickToGatherAreaFactor),
    ROW("ShakeSubtleIntensity", INI::parseReal, shakeSubtleIntensity),
    ROW("ShakeNormalIntensity", INI::parseReal, shakeNormalIntensity),
    ROW("ShakeStrongIntensity", INI::parseReal, shakeStrongIntensity),
    ROW("ShakeSevereIntensity", INI::parseReal, shakeSevereIntensity),
    ROW("ShakeCineExtremeIntensity", INI::parseReal, shakeCineExtremeIntensity),
    ROW("ShakeCineInsaneIntensity", INI::parseReal, shakeCineInsaneIntensity),
    ROW("MaxShakeIntensity", INI::parseReal, maxShakeIntensity),
    ROW("MaxShakeRange", INI::parseReal, maxShakeRange),
    ROW("SellPercentage", INI::parsePercentToReal, sellPercentage),
    ROW("BaseRegenHealthPercentPerSecond", INI::parsePercentToReal, baseRegenHealthPercentPerSecond),
    ROW("BaseRegenDelay", INI::parseMillisecondsToFrames, baseRegenDelay),
    ROW("SpecialPowerViewObject", INI::parseAsciiString, specialPowerViewObject),
    ROW("StandardPublicBone", INI::parseStringListAppend, standardPublicBones),
    ROW("ShowMetrics", INI::parseBool, showMetrics),
    ROW("DefaultStartingCash", INI::parseUnsignedInt, defaultStartingCash),
    ROW("ShroudColor", INI::parseColorReal, shroudColor),
    ROW("ClearAlpha", INI::parseByte, clearAlpha),
    ROW("FogAlpha", INI::parseByte, fogAlpha),
    ROW("ShroudAlpha", INI::parseByte, shroudAlpha),
    ROW("HotKeyTextColor", INI::parseColorInt, hotKeyTextColor),
    ROW("PowerBarBase", parsePowerBarBase, powerBarBase),
    ROW("PowerBarIntervals", parsePowerBarIntervals, powerBarIntervals),
    ROW("PowerBarYellowRange", INI::parseInt, powerBarYellowRange),
    ROW("UnlookPersistDuration", INI::parseMillisecondsToFrames, unlookPersistDuration),
    ROW("NetworkFPSHistoryLength", INI::parseInt, networkFPSHistoryLength),
    ROW("NetworkLatencyHistoryLength", INI::parseInt, networkLatencyHistoryLength),
    ROW("NetworkRunAheadMetricsTime", INI::parseInt, networkRunAheadMetricsTime),
    ROW("NetworkCushionHistoryLength", INI::parseInt, networkCushionHistoryLength),
    ROW("NetworkRunAheadSlack", INI::parseInt, networkRunAheadSlack),
    ROW("NetworkKeepAliveDelay", INI::parseInt, networkKeepAliveDelay),
    ROW("NetworkDisconnectTime", INI::parseInt, networkDisconnectTime),
    ROW("NetworkPlayerTimeoutTime", INI::parseInt, networkPlayerTimeoutTime),
    ROW("NetworkDisconnectScreenNotifyTime", INI::parseInt, networkDisconnectScreenNotifyTime),
    ROW("KeyboardCameraRotateSpeed", INI::parseReal, keyboardCameraRotateSpeed),
    ROW("PlayStats", INI::parseInt, playStats),
    {nullptr, nullptr, nullptr, 0},
};

#undef PARTICLES
#undef LIGHTS
#undef LIGHT_SET
#undef LIGHT_TIME
#undef WATER_ROWS
#undef NAMES
#undef ROW
#undef AT
#pragma GCC diagnostic pop

// The null row at the end is not a field, so it is left out of the count.
constexpr int GameDataFieldCount = static_cast<int>(std::size(GameDataFields)) - 1;
// Catches a row lost or doubled by an edit, also inside the macros, which supply 149 of the rows
// (56 water, 72 light and 21 particle rows). Adding or removing a field means changing this number
// as well.
static_assert(GameDataFieldCount == 346);

} // namespace

// Callers get the table itself, which lives as long as the program. They can stop at the null row
// or use fieldTableRows(), which does not count that row.
const FieldParse* GlobalData::fieldTable()
{
    return GameDataFields;
}

int GlobalData::fieldTableRows()
{
    return GameDataFieldCount;
}

// Chooses the instance that receives the block, reads the block into it and then puts the user's
// settings on top. Outside override mode the block goes into whatever instance is in effect, and
// fields changed by earlier blocks stay changed unless this one names them.
void GlobalData::readGameDataBlock(INI& ini)
{
    // This case comes before the load mode is looked at, so a first block in override mode fills a
    // new base instance and stacks nothing.
    if (TheWritableGlobalData == nullptr) {
        // Only without an engine (tools, tests): the new instance installs itself in the empty slot
        // and belongs to whoever clears the slot. The engine makes the base instance itself.
        new GlobalData();
    } else if (ini.getLoadMode() == INI_LOAD_OVERRIDE) {
        // The base owns all overrides, even when the new one is copied from another override. This
        // keeps them in one list that reset() and the destructor can empty from the top.
        GlobalData* base = baseInstance();
        // Copies the instance in effect, not the base, so a second override block keeps what the
        // first one set. The unique_ptr is built by hand because the constructor is private and
        // std::make_unique could not call it.
        base->m_overrides.push_back(std::unique_ptr<GlobalData>(new GlobalData(*TheWritableGlobalData, OverrideTag{})));
        // Taken after the push, when the base already owns the copy. When the list grows, it moves
        // the owning pointers and not the instances, so this pointer and the m_overridden links
        // stay valid.
        TheWritableGlobalData = base->m_overrides.back().get();
    }
    ini.parseFields(TheWritableGlobalData, GameDataFields);
    // Must follow the parse, so that the user's choice wins over the definition file: an
    // XResolution from the block is replaced when Display.Resolution is set. The scroll factor
    // below also falls back on a value that the block may just have changed.
    TheWritableGlobalData->applySettings();
}

// Runs again after every block, so each setting has its own rule for an absent key. The three
// control flags, the resolution and the preferred address keep what the instance holds; the scroll
// speeds, edge scrolling, gamma and the two replay switches go back to a fixed value.
void GlobalData::applySettings()
{
    // Calling an empty std::function throws, so a missing lookup is turned into "absent" here and
    // the code below need not ask. Nothing is cached: each call asks the lookup again.
    const auto setting = [this](std::string_view key) -> std::optional<std::string> {
        return m_environment.setting ? m_environment.setting(key) : std::nullopt;
    };
    // An absent key leaves the field alone. A key that is present decides it: "yes" in any case
    // gives true, and everything else, an empty text included, gives false.
    const auto readFlag = [&](const char* key, bool& field) {
        if (const auto value = setting(key))
            field = Os::equalsIgnoringAsciiCase(*value, "yes");
    };
    readFlag("Controls.UseAlternateMouse", useAlternateMouse);
    readFlag("Controls.Retaliation", retaliation);
    readFlag("Controls.UseDoubleClickAttackMove", doubleClickAttackMove);

    // "35" gives 0.35, "150" is held to 1, and text without a number reads as 0. Both branches
    // write the field, so after this step it holds the user's setting or
    // keyboardDefaultScrollSpeedFactor, not a KeyboardScrollSpeedFactor from the block.
    if (const auto value = setting("Controls.ScrollFactor"))
        keyboardScrollSpeedFactor = static_cast<float>(std::clamp(std::atoi(value->c_str()), 0, 100)) / 100.0f;
    else
        keyboardScrollSpeedFactor = keyboardDefaultScrollSpeedFactor;

    // A percentage without limits: "120" gives 1.2. An absent or empty key gives -1, which keeps
    // "not chosen" apart from a chosen speed of 0.
    const auto readSpeed = [&](const char* key) {
        const auto value = setting(key);
        return value && !value->empty() ? static_cast<float>(std::atoi(value->c_str())) / 100.0f : -1.0f;
    };
    keyboardScrollSpeed = readSpeed("Controls.ScrollSpeedKeyboard");
    edgeScrollSpeed = readSpeed("Controls.ScrollSpeedEdge");
    dragScrollSpeed = readSpeed("Controls.ScrollSpeedDrag");

    // Stricter than the flags above: the text must be exactly "yes" in lower case, and an absent
    // key switches this off instead of keeping the earlier value.
    const auto edge = setting("Controls.EdgeScrollInWindow");
    edgeScrollInWindow = edge && *edge == "yes";

    // Zero or less stands for "not chosen yet". storeMaxZoom() stores at least 1, so a zoom from
    // the command line skips the setting. After the first pass the field is at least 1 as well, so
    // later blocks keep it, and so do overrides, which copy it.
    if (maxZoomFactor <= 0.0f) {
        const auto value = setting("Camera.MaxZoomFactor");
        maxZoomFactor = value && !value->empty() ? std::strtof(value->c_str(), nullptr) : 1.0f;
    }
    // Text that is no number was read as 0 and becomes 1 here with a log line, while an absent key
    // arrives as 1 and passes quietly. A setting of "2" ends at 1.25.
    maxZoomFactor = clampZoomFactor(maxZoomFactor);

    // With the key present the field is cleared first, so an address this machine no longer has
    // gives 0 and not the match of an earlier pass. Without the key the field is left alone.
    if (const auto value = setting("Network.IPAddress")) {
        preferredLocalAddress = 0;
        // The test avoids calling an empty std::function. The comparison is by text, so the
        // setting must be written exactly as the list writes the address; the first match is taken
        // and the search stops.
        if (m_environment.localAddresses)
            for (const auto& [text, address] : m_environment.localAddresses())
                if (text == *value) {
                    preferredLocalAddress = address;
                    break;
                }
    }

    // The two replay switches are on unless the user turned them off: an absent key gives true,
    // the opposite of edge scrolling, and for a key that is present isYes() decides.
    const auto saveCamera = setting("Replays.SaveCamera");
    saveReplayCamera = !saveCamera || isYes(saveCamera);
    const auto useCamera = setting("Replays.UseCamera");
    useReplayCamera = !useCamera || isYes(useCamera);

    // An absent key counts as 50 and so gives the neutral factor 1. Text without a number reads as
    // 0 and gives 0.6, the lowest factor. The field is written on every call, with or without the
    // key.
    const auto gamma = setting("Display.Gamma");
    gammaFactor = gammaFactorFromSetting(gamma ? std::atoi(gamma->c_str()) : 50);

    if (const auto value = setting("Display.Resolution")) {
        int width = 0;
        int height = 0;
        // Expects two whole numbers with white space between them, such as "1280 720". Both go
        // into locals first and are stored only when both were read, so a text like "1280x720",
        // which yields just one, leaves width and height as they were.
        if (std::sscanf(value->c_str(), "%d%d", &width, &height) == 2) {
            xResolution = width;
            yResolution = height;
        }
    }
}
