// The start of a game: the map's own definition files, the terrain, one side per occupied slot of
// the setup, the players and teams, the map's objects, the starting buildings and units, the camera,
// the wait for the network peers and the hand-over to the interface.
//
// Everything here runs on the logic thread and, where it draws random numbers or creates objects,
// in the same order on every peer.

#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/PlayStatsFile.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/WatchdogSuspension.h"
#include "GameEngine/Network/Lobby/GameLobbyInterface.h"

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/FloatingPoint.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/System/SimulationThread.h"
#include "GameEngine/Common/System/Watchdog.h"
#include "GameEngine/Common/Thing/ModuleFactory.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Map/Y3DTerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/GhostObject.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"
#include "GameEngine/GameLogic/System/GameStartSlots.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Platform/Os/Clock.h"
#include "Platform/Os/PathText.h"
#include "Platform/Os/Processes.h"

#include <cmath>
#include <exception>
#include <string>
#include <vector>

// Carries a game start through a fixed chain of steps: startNewGame settles the slots, shows the
// load screen, loads the map, describes the sides, makes players from them, and only then creates
// the objects that those players' teams own. A NewGameStart passes from step to step and collects
// what the later ones need. Three steps can return false, and the chain ends there. The engine's
// services are reached through global pointers that are mostly tested for null first, so a start
// can run without a display, a network or a load screen. Progress numbers rise from 0 to 100 along
// the chain, and 101 is sent during the wait for the network.
GameStartServices* TheGameStartServices = nullptr;

namespace {

constexpr const char* MULTIPLAYER_SCRIPTS_FILE = "Data\\Scripts\\MultiplayerScripts.scb";
constexpr const char* OBSERVER_FACTION = "FactionObserver";
constexpr const char* REPLAY_OBSERVER = "ReplayObserver";
// The longest map path, in characters, that loadMapIniFiles works with; a longer one is cut to
// this length.
constexpr std::size_t MAX_MAP_PATH = 259;
// Map objects with any of these file flags are not made by the start (road bridge points and the
// editor's own markers).
constexpr int32_t SKIPPED_MAP_OBJECT_FLAGS = 0x36;
// More than this much time must pass between two progress reports while map objects are placed.
// The clock decides only when the screen is updated, not what is created.
constexpr uint32_t PROGRESS_INTERVAL_MS = 500;
// The pause between two checks of the other machines' loading, so about ten checks a second.
constexpr uint32_t NETWORK_WAIT_MS = 100;

using LogicHelpers::key;

// Null until a provider is set, so the callers test the result before use. The steps of a start
// keep the same pointer as their hooks.
GameStartServices* services()
{
    return TheGameStartServices;
}

// The format must hold exactly one int conversion. Player names use the slot index as it is
// ("player0"), while waypoint names count from one, so callers add 1 there: start position 0 gives
// "Player_1_Start". A text longer than 31 characters would be cut.
AsciiString slotName(const char* format, int32_t number)
{
    char text[32];
    std::snprintf(text, sizeof(text), format, static_cast<int>(number));
    return AsciiString(text);
}

// A linear search in which the first player of that name wins. Null means there is no player list
// or no such player, and callers have to expect both.
Player* findPlayerByName(const AsciiString& name)
{
    if (ThePlayerList == nullptr)
        return nullptr;
    for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i)
        if (Player* player = ThePlayerList->getNthPlayer(i); player != nullptr && player->getPlayerName() == name)
            return player;
    return nullptr;
}

// The player of game slot `index`: "player<index>", or, for a computer that took a skirmish side of
// the map (and with it that side's start-qualified name), the computer player on the slot's start
// position.
Player* findSlotPlayer(int32_t index, const GameSlot& slot)
{
    if (Player* named = findPlayerByName(slotName("player%d", index)))
        return named;
    // The fallback is for computers only. A human slot whose name is not found yields null, and
    // placeStartObjects then places nothing for it.
    if (ThePlayerList == nullptr || !slot.isComputer())
        return nullptr;
    // Matches the multiplayerStartIndex that addStartSides wrote into the side against the slot's
    // start position. The neutral player is ruled out explicitly, so that an equal index cannot
    // make it the owner of a starting base.
    for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i) {
        GamePlayer* player = ThePlayerList->playerAt(i);
        if (player != nullptr && player->isComputerPlayer() &&
            player->getMultiplayerStartIndex() == slot.getStartPosition() &&
            player != ThePlayerList->getNeutralPlayer())
            return player;
    }
    return nullptr;
}

// The index goes on unchanged, including the -1 that findFactionIndex gives for an unknown name,
// so callers treat null as "no faction".
const StartFaction* factionAt(int32_t index)
{
    return services() != nullptr ? services()->faction(index) : nullptr;
}

// The result is a template index, the same numbering that a slot's getPlayerTemplate uses. Without
// services or without a match it is -1.
int32_t findFactionIndex(const AsciiString& name)
{
    if (services() == nullptr)
        return -1;
    for (int32_t i = 0; i < services()->factionCount(); ++i)
        if (const StartFaction* faction = services()->faction(i); faction != nullptr && faction->name == name)
            return i;
    return -1;
}

int32_t colourCount()
{
    return TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->colorCount() : 0;
}

// An index out of range leaves the side without colour keys. The range test also protects the use
// of TheMultiplayerSettings below: without settings colourCount() is 0, so even index 0 returns
// here.
void setSideColours(NameKeyDictionary& side, int32_t colourIndex)
{
    if (colourIndex < 0 || colourIndex >= colourCount())
        return;
    const MultiplayerColorDefinition* colour = TheMultiplayerSettings->colorByIndex(colourIndex);
    side.setInt(key("playerColor"), static_cast<int>(colour->color));
    side.setInt(key("playerNightColor"), static_cast<int>(colour->nightColor));
}

// The playable factions of a setup, in template order.
std::vector<int32_t> playableFactions(const GameInfo& setup)
{
    // Holds template indices rather than names. prepareStartSlots hands the list to
    // assignSlotFactionsAndColours, so its order has to be the same on every peer.
    std::vector<int32_t> playable;
    if (services() == nullptr)
        return playable;
    for (int32_t i = 0; i < services()->factionCount(); ++i) {
        const StartFaction* faction = services()->faction(i);
        // A faction without a starting building is left out because placeSlotStartingUnits would
        // place neither a building nor units for it. The old-faction test counts only when the
        // setup asks for old factions.
        if (faction != nullptr && !faction->startingBuilding.isEmpty() &&
            (!setup.isOldFactionsOnly() || faction->oldFaction) && !faction->hasUnplayablePersona)
            playable.push_back(i);
    }
    return playable;
}

using LogicHelpers::distance2D;

// A map that the cache does not know is taken to have MAX_SLOTS start spots, so a missing cache
// entry does not by itself limit the number of players.
int32_t startSpotCount(const GameInfo& setup)
{
    const MapCacheEntry* entry = TheMapCache != nullptr ? TheMapCache->entryForPath(setup.getMap().str()) : nullptr;
    return entry != nullptr ? entry->numPlayers : MAX_SLOTS;
}

// The distance measure that prepareStartSlots passes to assignStartPositions. Both arguments count
// from zero, so 0 and 1 compare "Player_1_Start" with "Player_2_Start".
float startSpotDistance(int32_t a, int32_t b)
{
    const Waypoint* first = findWaypointByName(slotName("Player_%d_Start", a + 1));
    const Waypoint* second = findWaypointByName(slotName("Player_%d_Start", b + 1));
    // A spot without a waypoint counts as very far away instead of failing the call.
    if (first == nullptr || second == nullptr)
        return 1000000.0f;
    return distance2D(*first->getLocation(), *second->getLocation());
}

// The angle normalised into (-pi, pi].
float normalisedAngle(float angle)
{
    // An angle of 4.0 becomes about -2.28 after one turn is taken off. The lower bound is
    // excluded, so exactly -PI is turned once more and comes out as PI, which gives each direction
    // a single value.
    while (angle > PI)
        angle -= TWO_PI;
    while (angle <= -PI)
        angle += TWO_PI;
    return angle;
}

// Objects placed by the start arrive finished and go through no construction, so their create
// modules are told here. Both callers set angle and position first, so the modules find the object
// where it belongs.
void tellBuildComplete(Object& object)
{
    for (BehaviorModule* module : object.getModules())
        if (CreateModuleInterface* create = module->getCreate())
            create->onBuildComplete();
}

// Both callers run this after the object has its angle and position, because the blocked ground
// depends on where the object stands. Without a working pathfinder nothing is recorded.
void registerObstacle(Object& object)
{
    if (TheAI == nullptr)
        return;
    if (Pathfinder* pathfinder = TheAI->getPathfinder())
        pathfinder->updateObstacleForObject(object, true);
}

// The pathfinder that takes wall pieces while the map is made: the working one, or the grid before
// it has its map.
Pathfinder* startPathfinder()
{
    if (TheAI == nullptr)
        return nullptr;
    if (Pathfinder* pathfinder = TheAI->getPathfinder())
        return pathfinder;
    return &TheAI->gridPathfinder();
}

// The grid pathfinder takes the loaded map: the bridges added before it had one get their layers,
// then the grid is sized, classified and zoned.
void givePathfinderTheMap()
{
    if (TheAI == nullptr)
        return;
    GridPathfinder& grid = TheAI->gridPathfinder();
    // LAYER_GROUND marks a bridge that has no layer of its own yet, so bridges that already got
    // one are passed over. A grid that already has its map skips the loop altogether.
    if (!grid.isMapReady() && TheTerrainLogic != nullptr)
        for (Bridge* bridge = TheTerrainLogic->getFirstBridge(); bridge != nullptr; bridge = bridge->getNext())
            if (bridge->getLayer() == LAYER_GROUND)
                bridge->setLayer(grid.addBridge(bridge));
    // The height map has to be set before newMap, which builds the grid from it.
    grid.setHeightMap(TheTerrainLogic != nullptr ? TheTerrainLogic->getHeightMap() : nullptr);
    grid.newMap();
}

// True for a recorder that holds a multiplayer game, whether it is being recorded or played back.
// It keeps replays of such games out of the single-player decoration rule and turns on the command
// centre selection in enterStartedGame.
bool isMultiplayerRecording()
{
    return TheRecorder != nullptr && TheRecorder->isMultiplayer();
}

// Which map decorations a game makes. A single-player game (or its replay) follows its own detail
// choices; every other game makes shrubs and turns fluff into props by the global data alone, so
// that every peer makes the same objects.
struct DecorationRule {
    // The defaults suit a game of several peers: shrubs are made whatever the local detail
    // settings say.
    bool makeShrubs = true;
    // When set, map objects that are cleared by building and have no fence width go to the client
    // as props instead of becoming logic objects.
    bool fluffAsProps = false;
};

DecorationRule decorationRule(bool singlePlayer, const MapDecorationDetail& detail, const GlobalData* global)
{
    DecorationRule rule;
    rule.fluffAsProps = global != nullptr && global->mapFluffAsClientProps;
    // Returns before the detail settings are read. They belong to one machine, and peers that
    // followed their own settings would create different objects.
    if (!singlePlayer)
        return rule;
    rule.makeShrubs = detail.useTrees;
    // Level 4 is decided by the shadow volumes: with them props are refused, without them allowed.
    // Levels 2 and 3 refuse props, and every other level allows them.
    const bool detailAllowsProps =
        detail.detailLevel == 4 ? !detail.useShadowVolumes : detail.detailLevel != 2 && detail.detailLevel != 3;
    // The detail can only switch props off. If the global data does not allow them, the result
    // stays false at every level.
    rule.fluffAsProps = rule.fluffAsProps && detailAllowsProps;
    return rule;
}

} // namespace

// --- Start helpers ---

Waypoint* findWaypointByName(const AsciiString& name)
{
    // Gives null both without terrain and for an unknown name; if two waypoints share a name, the
    // first in the list wins. The start uses it for start, rally and camera points.
    if (TheTerrainLogic == nullptr)
        return nullptr;
    for (Waypoint* waypoint = TheTerrainLogic->getFirstWaypoint(); waypoint != nullptr; waypoint = waypoint->getNext())
        if (waypoint->getName() == name)
            return waypoint;
    return nullptr;
}

// Brings two older type names in line with the current templates, the second differing only in
// letter case. Name and template are replaced together, and placeStartObjects calls this before it
// reads the template. If the factory lacks the new name, the template becomes null and the object
// is skipped there.
void fixLegacyMapObjectName(MapObject& mapObject)
{
    static const std::pair<const char*, const char*> renamed[] = {
        {"AmericaTankLeopard", "AmericaTankCrusader"},
        {"AmericaVehicleHumVee", "AmericaVehicleHumvee"},
    };
    for (const auto& [oldName, newName] : renamed)
        if (mapObject.getName() == oldName) {
            const AsciiString name(newName);
            mapObject.setType(name, TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr);
            return;
        }
}

// Makes one finished object for the player's default team, or returns null if the type is unknown
// or the factory makes nothing. Position comes before completion, obstacle and pathfinding, since
// all of them work on the object where it stands. A movable unit may end up a little away from the
// requested position, so callers read the position back from the object.
Object* createStartingObject(int32_t slotIndex, const AsciiString& typeName, const Coord3D& position, Player& player)
{
    (void)slotIndex;
    const ThingTemplate* thing = TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(typeName) : nullptr;
    if (thing == nullptr)
        return nullptr;
    Team* team = player.getDefaultTeam();
    // The factory needs no test here: without it the template above would be null and the function
    // would have returned.
    Object* object = TheThingFactory->createObject(thing, team);
    if (object == nullptr)
        return nullptr;
    object->setFacingAngle(thing->getPlacementViewAngle());
    object->setPosition(position);
    tellBuildComplete(*object);
    if (team != nullptr && services() != nullptr)
        services()->activateTeam(*team);
    registerObstacle(*object);
    static const KindOfType immobile = KindOfMaskType::bitOf("IMMOBILE");
    auto* ai = dynamic_cast<AIUpdate*>(object->getAI());
    // Only something that can move is fitted to the pathfinding grid; buildings stay exactly where
    // they were put. An object without an AI gives a null cast and skips this as well.
    if (ai != nullptr && !object->hasKindOf(immobile) && TheAI != nullptr && TheAI->gridPathfinder().isMapReady()) {
        GridPathfinder& grid = TheAI->gridPathfinder();
        Coord3D goal = *object->getPosition();
        // The goal starts at the unit's position and is moved to a usable place nearby. Its cells
        // are reserved so that the next unit is not sent to the same ones. If no place is found,
        // the unit keeps its position and reserves nothing.
        if (grid.adjustGoalNearby(*object, ai->getLocomotorSet(), goal, nullptr)) {
            grid.reserveGoalCells(*object, goal, object->getLayer());
            object->setPosition(goal);
        }
    }
    return object;
}

// Places the slot's starting building on its start waypoint and the starting units in a ring
// around a point near it. The start waypoint is required and the rally waypoint is optional. The
// units depend on the building: if the faction has none or it cannot be made, the slot gets no
// units either.
void placeSlotStartingUnits(int32_t slotIndex, const GameSlot& slot, Player& player, const StartFaction& faction)
{
    const Waypoint* start = findWaypointByName(slotName("Player_%d_Start", slot.getStartPosition() + 1));
    const Waypoint* rally = findWaypointByName(slotName("Player_%d_Rally", slot.getStartPosition() + 1));
    if (start == nullptr)
        return;
    Coord3D position = *start->getLocation();
    // The height comes from the terrain at that point and replaces the waypoint's own z.
    if (TheTerrainLogic != nullptr)
        position.z = TheTerrainLogic->getGroundHeight(position.x, position.y);
    if (faction.startingBuilding.isEmpty())
        return;
    Object* building = createStartingObject(slotIndex, faction.startingBuilding, position, player);
    if (building == nullptr)
        return;
    // Reported only after createStartingObject has finished, so the listener sees a placed
    // building that already belongs to its team.
    if (services() != nullptr)
        services()->onStructureCompleted(player, *building);

    const float majorRadius = building->getGeometryInfo().getMajorRadius();
    // The centre of the ring for the units. A rally waypoint is taken as it is, including its
    // height. Otherwise the centre lies half a radius from the building towards smaller y: with a
    // radius of 40 and the building at y 200 it is 180, and the height is read again for the moved
    // point.
    Coord3D centre = *building->getPosition();
    if (rally != nullptr) {
        centre = *rally->getLocation();
    } else {
        centre.y -= majorRadius / 2.0f;
        if (TheTerrainLogic != nullptr)
            centre.z = TheTerrainLogic->getGroundHeight(centre.x, centre.y);
    }
    for (const AsciiString& unitName : faction.startingUnits) {
        if (unitName.isEmpty() || ThePartitionManager == nullptr)
            continue;
        // Repeated for every unit, so that the search sees the building and the units placed a
        // moment ago. Without it the next search could choose a spot that has just been taken.
        ThePartitionManager->update();
        SpotSearchOptions options;
        // The ring scales with the building: a major radius of 40 gives distances from 28 to 52
        // around the centre.
        options.minRadius = majorRadius * 0.7f;
        options.maxRadius = majorRadius * 1.3f;
        // The start angle is random, so the units have to be searched for in the same order on
        // every peer; skipping or reordering one would shift the draws that follow.
        options.startAngle = SpotSearchOptions::RANDOM_START_ANGLE;
        // Large enough that a height difference does not rule out a spot.
        options.maxHeightDifference = 1.0e10f;
        Coord3D spot;
        // A unit without a clear spot is dropped without another try, and the remaining units are
        // still placed.
        if (!ThePartitionManager->findClearPositionInRings(&centre, &options, &spot))
            continue;
        if (Object* unit = createStartingObject(slotIndex, unitName, spot, player);
            unit != nullptr && services() != nullptr)
            services()->onUnitProduced(player, *unit);
    }
}

// --- GameLogic ---

void GameLogic::createLoadScreen(bool loadingSaveGame)
{
    // The old screen goes first, so a mode without a case below, or a start without services, ends
    // with no screen. The code that uses m_loadScreen tests it for null.
    m_loadScreen.reset();
    if (services() == nullptr)
        return;
    switch (m_gameMode) {
    case GAME_SINGLE_PLAYER:
        // A save game takes the shell screen even inside a campaign, so a mission's own screen
        // appears only when the mission is begun afresh.
        if (!services()->hasCurrentCampaign() || loadingSaveGame)
            m_loadScreen = services()->makeLoadScreen(LoadScreen::SHELL_GAME);
        else if (services()->isChallengeCampaign())
            m_loadScreen = services()->makeLoadScreen(LoadScreen::CHALLENGE);
        else
            m_loadScreen = services()->makeLoadScreen(LoadScreen::SINGLE_PLAYER);
        break;
    case GAME_LAN:
    case GAME_SKIRMISH: m_loadScreen = services()->makeLoadScreen(LoadScreen::MULTIPLAYER); break;
    case GAME_REPLAY:
    case GAME_SHELL: m_loadScreen = services()->makeLoadScreen(LoadScreen::SHELL_GAME); break;
    default: break;
    }
}

// Passes a step to the load screen and, if texture statistics are on, measures the time between
// step 0 and step 100. showStartLoadScreen sends step 0 only when there is a screen, so a start
// without one writes no time.
void GameLogic::updateLoadProgress(int32_t step)
{
    const GlobalData* data = TheWritableGlobalData;
    if (data != nullptr && data->logTextureStatsInterval > 0) {
        if (step == 0) {
            m_loadTimeStart = currentMilliseconds();
            m_loadTimed = true;
        } else if (step == 100 && m_loadTimed) {
            // m_loadTimed lets one measurement produce one line: a second step 100, or one without
            // a step 0 before it, writes nothing.
            char line[512];
            std::snprintf(line, sizeof(line), "LOADTIME %u ms map %s", currentMilliseconds() - m_loadTimeStart,
                          data->mapName.str());
            writeLogLine(line);
            m_loadTimed = false;
        }
    }
    if (m_loadScreen != nullptr)
        m_loadScreen->update(step);
}

namespace {

// A "Maps\..." name: the name a user map has below the user map folder.
bool isBelowMapsFolder(std::string_view name)
{
    // The name must be longer than the prefix, so "Maps\" alone does not count. Letter case is
    // ignored.
    const std::string_view prefix = "maps\\";
    return name.size() > prefix.size() && Os::equalsIgnoringAsciiCase(name.substr(0, prefix.size()), prefix);
}

} // namespace

// Decides which file a map name stands for. A name that exists in the game's own files wins over a
// user map of the same name. If neither exists the name comes back unchanged, so the load fails
// on, and the message shows, the name that was asked for.
AsciiString GameLogic::findStartMap(const AsciiString& mapName)
{
    if (mapName.isEmpty() || TheFileSystem == nullptr || TheFileSystem->doesFileExist(mapName.str()) ||
        !isBelowMapsFolder(mapName.str()))
        return mapName;
    const AsciiString userFolder = getUserMapDir();
    if (userFolder.isEmpty())
        return mapName;
    // Cutting four characters removes "Maps" and keeps the separator: "Maps\Foo\Foo.map" leaves
    // "\Foo\Foo.map", which is appended to the user map folder. The result uses forward slashes,
    // so later code has to accept both separators.
    const AsciiString userMap(
        Os::withForwardSlashes(std::string(userFolder.str()) + std::string(mapName.str()).substr(4)).c_str());
    return TheFileSystem->doesFileExist(userMap.str()) ? userMap : mapName;
}

// Wording for the failure message of loadStartMap. It names the user folder only under the
// condition on which findStartMap looks there.
std::string GameLogic::mapSearchText(const AsciiString& mapName)
{
    std::string text = "the game folder " + Os::programFolder() + " (its files, archives and mods)";
    const AsciiString userFolder = getUserMapDir();
    if (isBelowMapsFolder(mapName.str()) && !userFolder.isEmpty())
        text += " and the user map folder " + std::string(userFolder.str());
    return text;
}

namespace {

// The map a save game's load extracted: a plain file name directly in the save folder.
bool isExtractedSaveMap(GameStartServices* hooks, const AsciiString& mapName)
{
    if (hooks == nullptr || !hooks->isInSaveFolder(mapName))
        return false;
    const std::string_view path(mapName.str());
    const std::size_t cut = path.find_last_of('\\');
    // Two checks work together. The part after the last backslash must be a plain relative name
    // without slash or colon, and the whole path must be free of "..". For "Saves\..\x.map" the
    // name "x.map" alone would pass, and it is the second check that refuses it.
    const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    return isContainedRelativePath(name) && name.find_first_of("/:") == std::string_view::npos &&
           path.find("..") == std::string_view::npos;
}

} // namespace

// Applies what lies beside the map: its definition files, strings and asset list. False means a
// refused path or definitions that could not be read, and loadStartMap abandons the start on it.
// Absent files, a missing map cache and a very short path all count as success.
bool GameLogic::loadMapIniFiles(const AsciiString& mapPath)
{
    if (TheMapCache == nullptr)
        return true;
    std::string path(mapPath.str());
    if (path.size() > MAX_MAP_PATH)
        path.resize(MAX_MAP_PATH);
    // A map extracted from a save game lies in the save folder, away from its definitions. The
    // folder is therefore taken from the recorded path of the map being played.
    if (services() != nullptr && services()->isInSaveFolder(AsciiString(path.c_str())))
        path = services()->currentMapPath().str();
    // Too short to name a map in a folder, so there is nothing to look for. An empty path takes
    // this way out too.
    if (path.size() <= 3)
        return true;
    // Tests the path after the replacement above, so the recorded path of a save game has to keep
    // the same rule: relative and inside the game folders, or a user map.
    if (!isContainedRelativePath(path) && !isUserMap(path)) {
        logFormat(LogCategory::Logic, LogLevel::Error, "map path refused (outside the game folders): %s",
                  printableText(path).c_str());
        return false;
    }
    // Either separator ends the folder, because findStartMap returns user maps with forward
    // slashes. "Maps\Foo\Foo.map" gives "Maps\Foo".
    const std::size_t cut = path.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
    if (TheModuleFactory != nullptr)
        TheModuleFactory->markLoadEnd();
    DefinitionLoader* loader = TheGameEngine != nullptr && TheGameEngine->subsystemList() != nullptr
                                   ? TheGameEngine->subsystemList()->definitionLoader()
                                   : nullptr;
    if (loader != nullptr) {
        // The order matters: solo.ini is loaded after map.ini, so its overrides come on top. Each
        // file is optional and a missing one is passed over.
        for (const char* name : {"map.ini", "solo.ini"}) {
            const std::string file = folder + "\\" + name;
            if (!loader->fileExists(file))
                continue;
            // Anything thrown while reading becomes a logged failure and a false result, so the
            // start ends through abandonGameStart and not through an exception.
            try {
                loader->loadFile(file, DefinitionLoadMode::CreateOverrides, nullptr);
            } catch (...) {
                logFormat(LogCategory::Logic, LogLevel::Error, "map definitions %s could not be read", file.c_str());
                return false;
            }
        }
    }
    // Follows the definition files, so that weapons the map has overridden are processed too.
    if (TheWeaponStore != nullptr)
        TheWeaponStore->postProcessLoad();
    if (TheTerrainLogic != nullptr)
        TheTerrainLogic->requestMapSkyboxTextures();
    if (services() != nullptr) {
        const AsciiString strings((folder + "\\map.str").c_str());
        if (TheFileSystem != nullptr && TheFileSystem->doesFileExist(strings.str()))
            services()->loadMapStrings(strings);
        // Without a display there is nothing to draw the assets with, so they are not preloaded.
        if (TheDisplay != nullptr)
            services()->preloadAssetUsage(AsciiString(folder.c_str()));
    }
    return true;
}

void GameLogic::startPlayStatsFile()
{
    // Never for the shell's background map; an existing recorder begins a new file.
    if (m_gameMode == GAME_SHELL)
        return;
    // The recorder outlives a single game and is used again. A collector of another kind fails the
    // cast and is then left in place by the test below.
    if (auto* existing = dynamic_cast<PlayStatsFile*>(m_statsCollector.get())) {
        existing->startFile();
        return;
    }
    if (m_statsCollector != nullptr || TheWritableGlobalData == nullptr || TheWritableGlobalData->playStats < 1)
        return;
    // setStatsCollector takes over the ownership and leaves the local pointer empty, so the
    // reference is taken before the move and used for the first startFile.
    auto file = std::make_unique<PlayStatsFile>(clock());
    PlayStatsFile& made = *file;
    setStatsCollector(std::move(file));
    made.startFile();
}

// What the steps of a game start hand on to the later ones.
struct GameLogic::NewGameStart {
    // The first three members are fixed when startNewGame builds the struct. The others are filled
    // in by the steps, so a step may rely only on what an earlier one has set.
    const bool loadingSaveGame;
    GlobalData* const global;
    GameStartServices* const hooks;
    // A challenge campaign's mission.
    bool challenge = false;
    // The slots of the game; null for a game from the map's own sides.
    GameInfo* setup = nullptr;
    // Set by prepareStartSlots as soon as one slot is a computer. addStartSides then writes the
    // skirmish keys into every slot's side, the human ones included.
    bool withComputers = false;
    // A multiplayer session or a game with computer players.
    bool severalPlayers = false;
    // The slot of the local human player (0 without one).
    int32_t localSlot = 0;
};

// A new game takes two calls: the first records the map, shows a mission's screen and returns, and
// the second, with m_newGamePending set, runs all the steps. A save game runs them in its only
// call. The steps depend on each other and cannot be reordered: sides need slots, players need
// sides, and objects need players and terrain.
void GameLogic::startNewGame(bool loadingSaveGame)
{
    // Lives until the function is left by return or by exception, so the suspension covers every
    // step of the start.
    WatchdogSuspension watchdog;
    // A start that throws does not go on: its load screen goes and nothing is loading any more.
    struct UndoOnThrow {
        GameLogic& logic;
        // Remembers how many exceptions were in flight at the beginning. A start that runs during
        // another unwinding has 1 here and still 1 on a normal exit, so nothing is undone; one
        // that throws goes from 0 to 1 and is undone.
        const int pending = std::uncaught_exceptions();
        ~UndoOnThrow()
        {
            if (std::uncaught_exceptions() <= pending)
                return;
            logic.m_loadScreen.reset();
            logic.m_loadingGame = false;
            if (TheWritableGlobalData != nullptr)
                TheWritableGlobalData->loading = false;
        }
    } undoOnThrow{*this};
    // Stays set across both phases of a new game; enterStartedGame clears it at the end.
    m_loadingGame = true;
    GlobalData* global = TheWritableGlobalData;
    GameStartServices* hooks = services();
    // A mission is won only by what happens in it.
    if (hooks != nullptr)
        hooks->clearCampaignVictorious();

    // Only a new game that is not yet pending enters here. Setting the flag below sends the next
    // call past this block, and showStartLoadScreen clears it for the game after that.
    if (!loadingSaveGame && !m_newGamePending) {
        // The first phase: a mission's load screen shows while the frame waits for the movie.
        if (hooks != nullptr && global != nullptr)
            hooks->setCurrentMapPath(global->mapName);
        if (m_gameMode == GAME_SINGLE_PLAYER) {
            if (hooks != nullptr)
                hooks->destroyLoadingBackground();
            createLoadScreen(loadingSaveGame);
            if (m_loadScreen != nullptr) {
                if (global != nullptr)
                    global->loading = true;
                // No setup exists at this point, and a mission does not need one for its screen.
                // showStartLoadScreen finds the screen present and does not initialise it again.
                m_loadScreen->init(nullptr);
            }
        }
        m_newGamePending = true;
        return;
    }

    NewGameStart start{loadingSaveGame, global, hooks};
    if (!prepareStartSlots(start))
        return;
    showStartLoadScreen(start);
    if (!loadStartMap(start))
        return;
    addStartSides(start);
    if (!createStartPlayers(start))
        return;
    prepareStartTerrain(start);
    placeStartObjects(start);
    startClientView(start);
    waitForStartLoads(start);
    enterStartedGame(start);
}

// Finds the setup that describes the players and settles open factions, colours and start
// positions in it, because the later steps read final values only. Returns false after abandoning
// the start when the choices cannot be settled.
bool GameLogic::prepareStartSlots(NewGameStart& start)
{
    const bool loadingSaveGame = start.loadingSaveGame;
    GlobalData* global = start.global;
    GameStartServices* hooks = start.hooks;
    m_rankLevelLimit = 1000;
    // Clears the previous game first, so that what the rest of this step sets is not wiped again.
    prepareForNewMap(loadingSaveGame);
    if (global != nullptr)
        global->loading = true;
    for (bool& flag : m_scriptFlags)
        flag = true;
    m_hulkLifetimeOverride = -1;

    start.challenge = m_gameMode == GAME_SINGLE_PLAYER && hooks != nullptr && hooks->isChallengeCampaign();
    GameInfo* setup = nullptr;
    if (hooks != nullptr) {
        // The first matching source wins. A network game takes the network's setup, and a playback
        // comes before the skirmish test, so it uses the recorded setup and not the one from the
        // menu. With no match the setup stays null and the game uses the map's own sides.
        if (TheNetwork != nullptr)
            setup = hooks->networkGameInfo();
        else if (TheRecorder != nullptr && TheRecorder->getMode() == RecorderClass::PLAYBACK)
            setup = hooks->replayGameInfo();
        else if (m_gameMode == GAME_SKIRMISH)
            setup = hooks->skirmishGameInfo();
        else if (start.challenge)
            setup = hooks->challengeGameInfo();
    }
    // Also set to null for a game without slots, so that no setup of an earlier game remains
    // visible.
    TheGameInfo = setup;
    start.setup = setup;

    // A save game leaves both values untouched. The grace period turns minutes into a frame
    // number; showStartLoadScreen sets m_frame to 0, so the number is directly the frame on which
    // it ends.
    if (!loadingSaveGame) {
        m_superweaponLimit = setup != nullptr ? setup->getSuperweaponRestriction() : 0;
        m_graceEndFrame = setup != nullptr ? setup->getGracePeriodMinutes() * FRAMES_PER_MINUTE : 0;
    }

    if (setup != nullptr) {
        assignSlotColours(*setup, colourCount());
        for (int32_t i = 0; i < MAX_SLOTS; ++i) {
            GameSlot* slot = setup->slotAt(i);
            if (slot == nullptr)
                continue;
            // Recorded before the factions and start positions are settled below, which overwrite
            // what the slot asked for.
            if (!loadingSaveGame)
                slot->saveRequestedChoices();
            start.withComputers = start.withComputers || slot->isComputer();
        }
    } else if (m_gameMode == GAME_SINGLE_PLAYER && hooks != nullptr) {
        // A mission has no slots, so a skirmish setup left from an earlier game is removed.
        hooks->destroySkirmishGameInfo();
    }
    if (setup != nullptr) {
        std::string failure;
        // Factions come first and start positions second, and the second call is skipped if the
        // first fails. Whichever fails puts its reason into the text that is passed on to
        // abandonGameStart.
        if (!assignSlotFactionsAndColours(*setup, playableFactions(*setup), colourCount(), failure) ||
            !assignStartPositions(*setup, startSpotCount(*setup), startSpotDistance, failure)) {
            abandonGameStart(failure);
            return false;
        }
    }

    // Written after everything is settled, so the lines of two peers can be compared to find a
    // slot on which they differ. A local slot of -1 stands for a game without a setup.
    if (global != nullptr && !global->diagnosticLogFile.empty()) {
        char line[256];
        std::snprintf(line, sizeof(line), "SLOTS mode %d seed %d localSlot %d", static_cast<int>(m_gameMode),
                      static_cast<int>(getLogicRandomSeed()), setup != nullptr ? setup->getLocalSlot() : -1);
        writeLogLine(line);
        for (int32_t i = 0; setup != nullptr && i < MAX_SLOTS; ++i) {
            const GameSlot* slot = setup->slotAt(i);
            if (slot == nullptr || !slot->hasPlayer())
                continue;
            std::snprintf(line, sizeof(line), "SLOT %d state %d ai %d template %d start %d color %d team %d kind %d",
                          static_cast<int>(i), static_cast<int>(slot->getState()), slot->isComputer() ? 1 : 0,
                          static_cast<int>(slot->getPlayerTemplate()), static_cast<int>(slot->getStartPosition()),
                          static_cast<int>(slot->getColor()), static_cast<int>(slot->getTeam()),
                          static_cast<int>(slot->getComputerKind()));
            writeLogLine(line);
        }
    }
    return true;
}

void GameLogic::showStartLoadScreen(NewGameStart& start)
{
    const bool loadingSaveGame = start.loadingSaveGame;
    GameStartServices* hooks = start.hooks;
    // A mission's first phase built its screen already (and played its intro): it goes on loading.
    const bool freshScreen = m_loadScreen == nullptr;
    if (freshScreen)
        createLoadScreen(loadingSaveGame);
    if (m_loadScreen != nullptr) {
        showMouseCursor(false);
        // Only a screen made just now is initialised; one kept from the first phase would
        // otherwise start over.
        if (freshScreen)
            m_loadScreen->init(start.setup);
        updateLoadProgress(0);
    }
    if (hooks != nullptr) {
        hooks->destroyLoadingBackground();
        hooks->clearCampaignPending();
    }
    // Comes after the screen's set-up and before the map loads, so the start's arithmetic begins
    // from a known floating-point state whatever ran earlier.
    resetFloatingPointState();
    m_newGamePending = false;
    if (m_loadScreen != nullptr)
        updateLoadProgress(1);
    // Frames count from here, which the end of the grace period relies on.
    m_frame = 0;
}

// Finds the map, applies its definitions and loads its terrain. Each failure calls
// abandonGameStart with its own reason and returns false. The printable name is for messages only,
// while files are opened by the unaltered one.
bool GameLogic::loadStartMap(NewGameStart& start)
{
    GlobalData* global = start.global;
    GameStartServices* hooks = start.hooks;
    const AsciiString mapName = global != nullptr ? global->mapName : AsciiString();
    const std::string shownName = printableText(mapName.str());
    // The path must stay inside the game folders, with the map extracted from a save game as the
    // one exception. An empty name passes here and is left to the loading below.
    if (!mapName.isEmpty() && !isContainedRelativePath(mapName.str()) && !isExtractedSaveMap(hooks, mapName)) {
        abandonGameStart("map path " + shownName + " is outside the game folders");
        return false;
    }
    const AsciiString mapFile = findStartMap(mapName);
    if (global != nullptr && mapFile != mapName)
        global->mapName = mapFile; // a user map: the game plays from its own folder
    // Definitions go before the terrain, because the map's objects are made from templates that
    // its files may override.
    if (!loadMapIniFiles(mapFile)) {
        abandonGameStart("the definitions of map " + shownName + " could not be read");
        return false;
    }
    // Without terrain logic the map counts as read. The "or" in the next step then also keeps the
    // null pointer from being used.
    bool mapRead = TheTerrainLogic == nullptr;
    try {
        mapRead = mapRead || TheTerrainLogic->loadMap(mapFile, false);
    } catch (const ErrorCode&) {
        // A damaged map (its reason is in the log) ends the start like a missing one.
        mapRead = false;
    }
    if (!mapRead) {
        // Picks the most exact message: a file that is not there, then the terrain's own reason,
        // and otherwise a pointer to the log.
        const bool missing = TheFileSystem != nullptr && !TheFileSystem->doesFileExist(mapFile.str());
        const std::string refusal = TheTerrainLogic != nullptr ? TheTerrainLogic->mapRefusal() : std::string();
        if (missing)
            abandonGameStart("map " + shownName + " not found in " + mapSearchText(mapName));
        else if (!refusal.empty())
            abandonGameStart("map " + shownName + " could not be read: " + printableText(refusal));
        else
            abandonGameStart("map " + shownName + " could not be read (the log above says why)");
        return false;
    }
    // Reached only when the map is loaded, so m_startedGames does not count abandoned starts.
    m_lastStartFailure.clear();
    ++m_startedGames;
    logFormat(LogCategory::Logic, LogLevel::Info, "a game on %s starts", shownName.c_str());
    updateLoadProgress(2);
    return true;
}

// Describes every occupied slot as a side with one team in TheSidesList, from which
// createStartPlayers makes the players. The name "player<index>" ties the pieces together:
// alliances, team owners and findSlotPlayer all refer to it. Without a setup only the observer's
// side is added to the map's own.
void GameLogic::addStartSides(NewGameStart& start)
{
    const GameInfo* setup = start.setup;
    start.severalPlayers = (TheGameEngine != nullptr && TheGameEngine->isMultiplayerSession()) || start.withComputers;
    if (setup != nullptr) {
        if (start.severalPlayers && TheSidesList != nullptr)
            TheSidesList->prepareForMultiplayer();
        for (int32_t i = 0; i < MAX_SLOTS; ++i) {
            const GameSlot* slot = setup->slotAt(i);
            if (slot == nullptr || !slot->isHumanPlayer()) {
                // Nobody reports progress for an empty or computer slot, so it counts as loaded
                // from the beginning and does not hold up the network wait.
                m_slotLoaded[i] = true;
                m_slotProgressTime[i] = currentMilliseconds();
            }
            if (slot == nullptr || !slot->hasPlayer())
                continue;
            const AsciiString playerName = slotName("player%d", i);
            NameKeyDictionary side;
            side.setAsciiString(key("playerName"), playerName);
            side.setBool(key("playerIsHuman"), slot->isHumanPlayer());
            side.setUnicodeString(key("playerDisplayName"), slot->getName());
            // A negative template marks an observer, whose faction is found by name; any other
            // value is itself the index of the faction.
            const StartFaction* faction = slot->getPlayerTemplate() < 0
                                              ? factionAt(findFactionIndex(AsciiString(OBSERVER_FACTION)))
                                              : factionAt(slot->getPlayerTemplate());
            side.setAsciiString(key("playerFaction"), faction != nullptr ? faction->name : AsciiString());
            // One bit for each slot: slot 2 is tested with 4.
            side.setBool(key("playerIsPreorder"), (setup->getPreorderMask() & (1u << i)) != 0);
            std::string allies;
            std::string enemies;
            for (int32_t j = 0; j < MAX_SLOTS; ++j) {
                const GameSlot* other = setup->slotAt(j);
                if (j == i || other == nullptr || !other->hasPlayer())
                    continue;
                // Team -1 means no team, so such a slot is an enemy of everyone, even of another
                // slot with -1. With teams 0, 0, 1 and -1, slot 0 gets the allies "player1" and
                // the enemies "player2 player3". Names are separated by single spaces.
                std::string& list = slot->getTeam() != -1 && slot->getTeam() == other->getTeam() ? allies : enemies;
                if (!list.empty())
                    list += ' ';
                list += slotName("player%d", j).str();
            }
            side.setAsciiString(key("playerAllies"), AsciiString(allies.c_str()));
            side.setAsciiString(key("playerEnemies"), AsciiString(enemies.c_str()));
            setSideColours(side, slot->getColor());
            side.setInt(key("multiplayerStartIndex"), slot->getStartPosition());
            // The setup's own local slot decides, so two players of one display name are not both
            // local on every machine.
            side.setBool(key("multiplayerIsLocal"), slot->isHumanPlayer() && i == setup->getLocalSlot());
            if (start.withComputers) {
                side.setBool(key("playerIsSkirmish"), true);
                // Easy is 0, brutal is 2 and everything else, humans included, is 1. A computer of
                // a kind other than 0 adds its kind from bit 8 and its personality from bit 16:
                // brutal with kind 3 and personality 2 gives 2 + 768 + 131072 = 131842.
                int32_t difficulty = slot->getState() == SLOT_EASY_AI ? 0 : slot->getState() == SLOT_BRUTAL_AI ? 2 : 1;
                if (slot->isComputer() && slot->getComputerKind() != 0)
                    difficulty |= (slot->getComputerKind() << 8) | (slot->getPersonality() << 16);
                side.setInt(key("skirmishDifficulty"), difficulty);
            }
            if (TheSidesList != nullptr)
                TheSidesList->addSide(side);
            // startClientView uses this slot to point the camera. It stays 0 if the local slot is
            // not human.
            if (slot->isHumanPlayer() && i == setup->getLocalSlot())
                start.localSlot = i;
            NameKeyDictionary team;
            // The team's name is "team" followed by the player's name, such as "teamplayer0", and
            // the owner key must repeat the player's name exactly.
            team.setAsciiString(key("teamName"), AsciiString((std::string("team") + playerName.str()).c_str()));
            team.setAsciiString(key("teamOwner"), playerName);
            team.setBool(key("teamIsSingleton"), true);
            if (TheSidesList != nullptr)
                TheSidesList->addTeam(team);
            updateLoadProgress(i + 3);
        }
    }

    {
        // Added to every game, not only to replays, and never local. prepareStartTerrain looks
        // this player up by name to reveal the map to it.
        NameKeyDictionary side;
        side.setAsciiString(key("playerName"), AsciiString(REPLAY_OBSERVER));
        side.setBool(key("playerIsHuman"), true);
        side.setUnicodeString(key("playerDisplayName"), UnicodeString(u"Observer"));
        const StartFaction* observer = factionAt(findFactionIndex(AsciiString(OBSERVER_FACTION)));
        side.setAsciiString(key("playerFaction"), observer != nullptr ? observer->name : AsciiString());
        side.setAsciiString(key("playerAllies"), AsciiString());
        side.setAsciiString(key("playerEnemies"), AsciiString());
        setSideColours(side, 0);
        side.setInt(key("multiplayerStartIndex"), 0);
        side.setBool(key("multiplayerIsLocal"), false);
        NameKeyDictionary team;
        team.setAsciiString(key("teamName"), AsciiString("teamReplayObserver"));
        team.setAsciiString(key("teamOwner"), AsciiString(REPLAY_OBSERVER));
        team.setBool(key("teamIsSingleton"), true);
        if (TheSidesList != nullptr) {
            TheSidesList->addSide(side);
            TheSidesList->addTeam(team);
            // Runs last, when all sides and teams are in the list, because the names in them refer
            // to each other.
            TheSidesList->validateSides();
        }
        updateLoadProgress(12);
    }
}

// Turns the sides into players and, for a contest of at least two parties, adds the shared
// multiplayer scripts. False means that those scripts could not be read.
bool GameLogic::createStartPlayers(NewGameStart& start)
{
    GameStartServices* hooks = start.hooks;
    const GameInfo* setup = start.setup;
    if (hooks != nullptr) {
        // The old teams go before the new players bring theirs.
        hooks->resetTeamFactory();
        hooks->createPlayersFromSides();
    }
    updateLoadProgress(13);
    if (TheScriptEngine != nullptr)
        TheScriptEngine->newMap();
    updateLoadProgress(14);

    if (start.severalPlayers && setup != nullptr) {
        // Counts changes of team from slot to slot, not distinct teams: 0, 1, 0 gives 3. Only "two
        // or more" matters, and that comes out right: 0, 0 gives 1, and two slots without a team
        // give 2. Observers are passed over and do not change the last team.
        int32_t teams = 0;
        int32_t lastTeam = -1;
        for (int32_t i = 0; i < MAX_SLOTS; ++i) {
            const GameSlot* slot = setup->slotAt(i);
            if (slot == nullptr || !slot->hasPlayer() || slot->getPlayerTemplate() == PLAYERTEMPLATE_OBSERVER)
                continue;
            if (slot->getTeam() == -1 || slot->getTeam() != lastTeam)
                ++teams;
            lastTeam = slot->getTeam();
        }
        if (teams >= 2) {
            // An unreadable file stops the start here: nothing after this step is made, and the
            // game is not abandoned (the log says why).
            CachedFileInputStream stream;
            const char* failure = nullptr;
            if (!stream.open(MULTIPLAYER_SCRIPTS_FILE)) {
                failure = "the file is missing or cannot be opened";
            } else {
                ChunkFileReader file(stream);
                // Leaves by exception instead of a failure text, so UndoOnThrow in startNewGame
                // removes the load screen and clears the loading flags.
                if (TheSidesList != nullptr && TheSidesList->getNumSides() == 0)
                    throw ERROR_TEMPLATE_MISSING;
                if (!file.isChunkFile())
                    failure = "it is not a chunk file";
                else if (TheSidesList != nullptr && !TheSidesList->addMultiplayerScripts(file))
                    failure = "its script lists cannot be read";
            }
            if (failure != nullptr) {
                logFormat(LogCategory::Logic, LogLevel::Error, "game start stopped: %s could not be read (%s)",
                          MULTIPLAYER_SCRIPTS_FILE, failure);
                return false;
            }
        }
    }

    updateLoadProgress(16);
    if (hooks != nullptr) {
        hooks->radarNewMap();
        hooks->clearLeavingGame();
    }
    if (TheVictoryConditions != nullptr) {
        // Lists the players, so it has to follow their creation above.
        TheVictoryConditions->listPlayers();
        TheVictoryConditions->setVictoryConditions(1);
    }
    updateLoadProgress(17);
    return true;
}

// Readies the world for objects: map size, partition, terrain, walls and bridges, pathfinding and
// then visibility. Walls and bridges come before the pathfinder gets its map, and the cells are
// revealed only after the partition has been initialised.
void GameLogic::prepareStartTerrain(NewGameStart& start)
{
    const bool loadingSaveGame = start.loadingSaveGame;
    GameStartServices* hooks = start.hooks;
    const GameInfo* setup = start.setup;
    if (TheTerrainLogic != nullptr) {
        Region3D extent;
        TheTerrainLogic->getExtent(extent);
        // The size is the difference of the two corners, so an extent that does not begin at 0 is
        // measured correctly.
        m_mapWidth = extent.hi.x - extent.lo.x;
        m_mapHeight = extent.hi.y - extent.lo.y;
    }
    if (ThePartitionManager != nullptr)
        ThePartitionManager->init();
    const Player* localPlayer = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    if (hooks != nullptr)
        hooks->refreshShroud();
    if (TheGhostObjectManager != nullptr) {
        // The local player is set before the reset; index 0 stands in when there is none.
        TheGhostObjectManager->changeLocalPlayer(localPlayer != nullptr ? localPlayer->getPlayerIndex() : 0);
        TheGhostObjectManager->reset();
    }
    updateLoadProgress(18);
    if (TheTerrainLogic != nullptr)
        TheTerrainLogic->newMap(loadingSaveGame);
    updateLoadProgress(19);

    static const KindOfType wallWalker = KindOfMaskType::bitOf("WALK_ON_TOP_OF_WALL");
    // Walls and landmark bridges, also for a save game: a landmark bridge reaches the terrain only
    // here, and the save's own bridge and wall objects then replace these (same ids, same order).
    Player* firstPlayer = ThePlayerList != nullptr ? ThePlayerList->getNthPlayer(0) : nullptr;
    for (MapObject* mapObject = MapObject::getFirstMapObject(); mapObject != nullptr;
         mapObject = mapObject->getNext()) {
        if ((mapObject->getFlags() & SKIPPED_MAP_OBJECT_FLAGS) != 0)
            continue;
        const ThingTemplate* thing = mapObject->getThingTemplate();
        if (thing == nullptr || !(thing->isKindOf(wallWalker) || thing->isBridge()))
            continue;
        // These belong to the default team of player 0, whatever owner the map names.
        // placeStartObjects skips the same kinds, so each is made once.
        Object* object =
            TheThingFactory->createObject(thing, firstPlayer != nullptr ? firstPlayer->getDefaultTeam() : nullptr);
        if (object == nullptr)
            continue;
        // The map stores the height above the ground here: 10 over ground at 25 gives 35.
        Coord3D position = *mapObject->getLocation();
        if (TheTerrainLogic != nullptr)
            position.z += TheTerrainLogic->getGroundHeight(position.x, position.y);
        // Position and angle are set before the bridge or wall piece is handed on, since the
        // terrain and the pathfinder take it as it stands.
        object->setPosition(position);
        object->setFacingAngle(normalisedAngle(mapObject->getAngle()));
        if (thing->isBridge()) {
            if (TheTerrainLogic != nullptr)
                TheTerrainLogic->addLandmarkBridgeToLogic(*object);
        } else if (Pathfinder* pathfinder = startPathfinder()) {
            pathfinder->addWallPiece(*object);
        }
        object->applyMapProperties(*mapObject->getProperties());
    }
    updateLoadProgress(20);
    // Has to follow the loop, so that the walls and bridges registered there are known when the
    // grid is classified and zoned.
    givePathfinderTheMap();
    updateLoadProgress(21);

    if (ThePartitionManager != nullptr && ThePlayerList != nullptr) {
        if (const Player* observer = findPlayerByName(AsciiString(REPLAY_OBSERVER)))
            ThePartitionManager->revealAllCellsForPlayer(observer->getPlayerIndex());
        for (int32_t i = 0; setup != nullptr && i < MAX_SLOTS; ++i) {
            const GameSlot* slot = setup->slotAt(i);
            const Player* player =
                slot != nullptr && slot->hasPlayer() ? findPlayerByName(slotName("player%d", i)) : nullptr;
            if (player == nullptr)
                continue;
            // Relies on the slot still holding the observer mark, which placeStartObjects later
            // replaces with a faction index. Observers see everything; other players get the map
            // explored only if the game plays without shroud.
            if (slot->getPlayerTemplate() == PLAYERTEMPLATE_OBSERVER)
                ThePartitionManager->revealAllCellsForPlayer(player->getPlayerIndex());
            else if (TheMultiplayerSettings != nullptr && !TheMultiplayerSettings->useShroud && hooks != nullptr)
                hooks->exploreMapForPlayer(player->getPlayerIndex());
        }
    }
}

// Walks the map's object list and then the slots, always in list and slot order, because creating
// objects and searching spots must follow the same sequence on every peer. A save game gets only
// its trees here, and no starting bases.
void GameLogic::placeStartObjects(NewGameStart& start)
{
    const bool loadingSaveGame = start.loadingSaveGame;
    GlobalData* global = start.global;
    GameStartServices* hooks = start.hooks;
    GameInfo* setup = start.setup;
    static const KindOfType wallWalker = KindOfMaskType::bitOf("WALK_ON_TOP_OF_WALL");
    static const KindOfType optimizedTree = KindOfMaskType::bitOf("OPTIMIZED_TREE");
    static const KindOfType prop = KindOfMaskType::bitOf("PROP");
    static const KindOfType shrubbery = KindOfMaskType::bitOf("SHRUBBERY");
    static const KindOfType clearedByBuild = KindOfMaskType::bitOf("CLEARED_BY_BUILD");
    static const KindOfType reflections = KindOfMaskType::bitOf("CAN_CAST_REFLECTIONS");
    // A replay of a multiplayer game counts as multiplayer here, so it makes the same objects as
    // the recorded game did.
    const DecorationRule decorations =
        decorationRule(isSingleGameOrItsReplay() && !isMultiplayerRecording(),
                       hooks != nullptr ? hooks->mapDecorationDetail() : MapDecorationDetail{}, global);
    int32_t progress = 21;
    uint32_t lastReport = currentMilliseconds();
    for (MapObject* mapObject = MapObject::getFirstMapObject(); mapObject != nullptr;
         mapObject = mapObject->getNext()) {
        if ((mapObject->getFlags() & SKIPPED_MAP_OBJECT_FLAGS) != 0)
            continue;
        // Comes before the template is read, because the renaming replaces the template as well.
        if (!loadingSaveGame)
            fixLegacyMapObjectName(*mapObject);
        const ThingTemplate* thing = mapObject->getThingTemplate();
        if (thing == nullptr)
            continue;
        Coord3D position = *mapObject->getLocation();
        const float angle = mapObject->getAngle();
        if (thing->isKindOf(shrubbery) && !decorations.makeShrubs)
            continue;
        const bool isFluff =
            decorations.fluffAsProps && thing->isKindOf(clearedByBuild) && thing->getFenceWidth() == 0.0f;
        // Tested before the save game check, so trees are added in a loaded game too. They go to
        // the client side and never become logic objects.
        if (thing->isKindOf(optimizedTree)) {
            if (TheTerrainLogic != nullptr)
                position.z += TheTerrainLogic->getGroundHeight(position.x, position.y);
            if (hooks != nullptr)
                hooks->addTree(*thing, position, angle);
            continue;
        }
        // A save game brings its own objects. Walls and bridges were made by prepareStartTerrain,
        // and a second pass would double them.
        if (loadingSaveGame || thing->isKindOf(wallWalker) || thing->isBridge())
            continue;
        if (thing->isKindOf(prop) || isFluff) {
            if (hooks != nullptr)
                hooks->addTerrainProp(*thing, position, angle);
            continue;
        }
        Team* team = nullptr;
        if (hooks != nullptr)
            team = hooks->findTeamByName(mapObject->getProperties()->getAsciiString(key("originalOwner")));
        Object* object = TheThingFactory->createObject(thing, team);
        if (object == nullptr)
            continue;
        if (((mapObject->getFlags() & 1) != 0 || thing->isKindOf(reflections)) && hooks != nullptr)
            hooks->drawInReflections(*object);
        object->setFacingAngle(angle);
        object->setPosition(position);
        object->applyMapProperties(*mapObject->getProperties());
        // The layer is worked out from the object's final position, so this follows setPosition
        // and the map's properties.
        if (TheTerrainLogic != nullptr)
            object->setLayer(TheTerrainLogic->layerClosestToHeight(*object->getPosition()));
        tellBuildComplete(*object);
        if (team != nullptr && hooks != nullptr)
            hooks->activateTeam(*team);
        registerObstacle(*object);
        // The number climbs from 21 and stops at 80, so that it never runs into the slots' steps,
        // which begin at 81. Those 59 reports take at least 29.5 seconds, so a quick load simply
        // jumps ahead.
        if (progress < 80 && currentMilliseconds() - lastReport > PROGRESS_INTERVAL_MS) {
            lastReport = currentMilliseconds();
            updateLoadProgress(++progress);
        }
    }

    if (!loadingSaveGame && setup != nullptr && ThePlayerList != nullptr) {
        int32_t step = 81;
        for (int32_t i = 0; i < MAX_SLOTS; ++i) {
            GameSlot* slot = setup->slotAt(i);
            if (slot == nullptr || !slot->hasPlayer())
                continue;
            updateLoadProgress(step++);
            if (slot->getPlayerTemplate() == PLAYERTEMPLATE_OBSERVER) {
                const int32_t observer = findFactionIndex(AsciiString(OBSERVER_FACTION));
                // Replaces the observer mark with the index of the observer faction, or 0 if there
                // is none. Nothing is placed for an observer.
                slot->setPlayerTemplate(observer >= 0 ? observer : 0);
                continue;
            }
            const StartFaction* faction = factionAt(slot->getPlayerTemplate());
            Player* player = findSlotPlayer(i, *slot);
            // A slot is passed over if its faction or player cannot be found or the faction may
            // not be played. The restriction to old factions is checked again here for internet
            // games only.
            if (faction == nullptr || player == nullptr || faction->hasUnplayablePersona ||
                (m_gameMode == GAME_INTERNET && setup->isOldFactionsOnly() && !faction->oldFaction))
                continue;
            placeSlotStartingUnits(i, *slot, *player, *faction);
        }
    }
}

// Sets the camera and the interface, then tells players and computer opponents that the game
// begins. That notice comes after all objects exist, and a save game skips it because its players
// already carry their state.
void GameLogic::startClientView(NewGameStart& start)
{
    const bool loadingSaveGame = start.loadingSaveGame;
    GlobalData* global = start.global;
    GameStartServices* hooks = start.hooks;
    const GameInfo* setup = start.setup;
    updateLoadProgress(90);
    if (global != nullptr && global->preloadAssets && hooks != nullptr)
        hooks->preloadAssets(global->timeOfDay);
    if (hooks != nullptr)
        hooks->showControlBarWindow();
    updateLoadProgress(91);

    if (hooks != nullptr) {
        hooks->resetCamera();
        if (TheRecorder != nullptr)
            hooks->prepareReplayControls();
    }
    AsciiString cameraName("InitialCameraPosition");
    // A human in the local slot looks at his own start, so start position 2 gives
    // "Player_3_Start". Missions and slots without a human use the map's camera waypoint.
    if (const GameSlot* local = setup != nullptr ? setup->slotAt(start.localSlot) : nullptr;
        local != nullptr && local->isHumanPlayer())
        cameraName = slotName("Player_%d_Start", local->getStartPosition() + 1);
    updateLoadProgress(92);
    const Waypoint* camera = findWaypointByName(cameraName);
    // A map without the waypoint still gets a fixed point to look at.
    const Coord3D cameraAt = camera != nullptr ? *camera->getLocation() : Coord3D{50.0f, 50.0f, 0.0f};
    if (hooks != nullptr) {
        hooks->lookAt(cameraAt);
        hooks->resetCamera();
    }
    updateLoadProgress(93);

    // Brings the partition up to date with the units placed last, before the players look at the
    // map.
    if (ThePartitionManager != nullptr)
        ThePartitionManager->update();
    if (!loadingSaveGame && hooks != nullptr)
        hooks->playersNewGame();
    // The computer opponents take over their map-placed factories and build list.
    if (!loadingSaveGame)
        if (ThePlayerList != nullptr)
            ThePlayerList->newMap();
    if (start.challenge && hooks != nullptr)
        hooks->applyChallengeRelationships();
    // Every human player receives the carried rank points, in a single game or its replay only.
    if (!loadingSaveGame && isSingleGameOrItsReplay() && ThePlayerList != nullptr && hooks != nullptr)
        for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i)
            if (Player* player = ThePlayerList->getNthPlayer(i);
                player != nullptr && player->getPlayerType() == PLAYER_HUMAN)
                hooks->addSkillPoints(*player, m_rankPoints);
    updateLoadProgress(100);
}

// Holds this machine until all the others have loaded, so that the first frames run together.
// Other modes and games without a network pass straight through.
void GameLogic::waitForStartLoads(NewGameStart& start)
{
    GameStartServices* hooks = start.hooks;
    if ((m_gameMode == GAME_LAN || m_gameMode == GAME_INTERNET) && TheNetwork != nullptr) {
        if (hooks != nullptr)
            hooks->networkLoadComplete();
        while (!areNetworkLoadsDone()) {
            // Step 101 lies past the 100 that ends the time measurement, so it does nothing but
            // keep the screen updating.
            updateLoadProgress(101);
            // A multiplayer load screen services the network in its update; without one (headless)
            // the others' reports are read here.
            if (m_loadScreen == nullptr)
                TheNetwork->liteUpdate();
            // The lobby's in-game service runs through the wait too: the host tells a player that
            // missed the start again, and the wait is for that player.
            if (TheGameLobby != nullptr)
                TheGameLobby->serviceInGame();
            // Checked in every round, since a peer that never reports would otherwise keep the
            // loop waiting.
            checkNetworkLoadTimeout();
            clock().sleepMilliseconds(NETWORK_WAIT_MS);
        }
    }
}

// Hands the loaded game over to the player: fade, removal of the load screen, interface, sounds
// and statistics. The loading flags are cleared only towards the end, so the earlier calls still
// run as part of loading.
void GameLogic::enterStartedGame(NewGameStart& start)
{
    const bool loadingSaveGame = start.loadingSaveGame;
    GlobalData* global = start.global;
    GameStartServices* hooks = start.hooks;
    // The fade draws frames: only where there is something to draw on, and never from the
    // simulation thread (the main thread draws while it runs).
    const bool onSimulationThread = TheSimulationThread != nullptr && TheSimulationThread->enabled();
    if (!loadingSaveGame && TheWindowManager != nullptr && TheDisplay != nullptr && !onSimulationThread &&
        hooks != nullptr)
        hooks->fadeInScreen();
    if (m_loadScreen != nullptr) {
        showMouseCursor(true);
        m_loadScreen.reset();
    }

    if (hooks != nullptr)
        hooks->enterGame(m_gameMode);
    // In a multiplayer game or its replay each active player starts with a command centre
    // selected. Which player it belongs to is passed as a single bit, so player 3 gives 8, and the
    // last argument is true for the local player alone.
    if (isMultiplayerRecording() && ThePlayerList != nullptr) {
        static const KindOfType commandCenter = KindOfMaskType::bitOf("COMMANDCENTER");
        const Player* local = ThePlayerList->getLocalPlayer();
        for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i) {
            Player* player = ThePlayerList->getNthPlayer(i);
            if (player == nullptr || !player->isInPlay())
                continue;
            Object* found = nullptr;
            player->forEachTeam([&](Team& team) {
                // The first command centre found is kept: the test for null ends the walk through
                // this team and lets the loops for later teams stop at once.
                for (Object* member = team.getFirstMember(); member != nullptr && found == nullptr;
                     member = member->getNextTeamMember())
                    if (member->hasKindOf(commandCenter))
                        found = member;
            });
            if (found != nullptr)
                selectObject(found, true, static_cast<uint16_t>(1u << i), player == local);
        }
    }
    if (hooks != nullptr)
        hooks->buildSpecialPowerShortcuts();
    // The bar a game end hid comes back for a game; the shell keeps it hidden.
    if (TheLogicToClient != nullptr)
        TheLogicToClient->controlBarSetShown(m_gameMode != GAME_SHELL);
    // Cleared before the ambient sounds resume and the drawables learn that the game has started.
    if (global != nullptr)
        global->loading = false;
    if (TheLogicToClient != nullptr)
        TheLogicToClient->resumeAmbientSounds();
    if (!loadingSaveGame && hooks != nullptr)
        hooks->drawablesGameStarted();
    startPlayStatsFile();
    m_loadingGame = false;
    // The hint is shown only in replays, and only if the text files contain its label.
    if (m_gameMode == GAME_REPLAY && TheInGameUI != nullptr && TheGameText != nullptr &&
        TheGameText->labelExists(AsciiString("GUI:FastForwardInstructions")) && hooks != nullptr)
        hooks->showFastForwardInstructions();
}
