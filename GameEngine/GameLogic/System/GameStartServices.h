#pragma once
// What the start of a game asks of the subsystems around the logic that are not built into it: the
// sides list, the players and teams made from it, the campaign and save-game state, the setups of
// the lobby, the replay and the skirmish screen, the client's map decorations, camera and load
// screen, and the interface the start hands over to. Each reaches the start through its slot
// (TheSidesList, TheGameStartServices); a null slot means the service does not exist and the step
// that needs it is skipped. Every operation has a neutral default, so an owner implements only what
// it has.
//
// Logic thread.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"

#include <array>
#include <cstdint>
#include <memory>

class ChunkFileReader;
class GameInfo;
class NameKeyDictionary;
class Object;
class Player;
class Team;
class ThingTemplate;

// A player template as the start needs it.
struct StartFaction {
    static constexpr int32_t STARTING_UNITS = 10;
    AsciiString name;
    AsciiString startingBuilding;
    std::array<AsciiString, STARTING_UNITS> startingUnits;
    // Allowed when the setup limits factions.
    bool oldFaction = true;
    // A challenge persona that is not playable keeps the faction out of random choices and its slot
    // without starting objects.
    bool hasUnplayablePersona = false;
};

// The detail choices that decide the map decorations of a single-player game: whether shrubs become
// objects, and whether fluff becomes props. They belong to the game, not to the machine that plays
// it: the start takes them from the start services (the choices the game was started with, or a
// replay's recorded ones) and never from the local settings. The defaults make the same objects as
// a multiplayer game.
struct MapDecorationDetail {
    bool useTrees = true;
    int32_t detailLevel = -1; // the detail-level manager's level; -1 when there is none
    bool useShadowVolumes = false;
};

// A load screen (game mode specific); made through GameStartServices::makeLoadScreen.
class LoadScreen {
public:
    enum Kind : int32_t { SHELL_GAME = 0, SINGLE_PLAYER = 1, CHALLENGE = 2, MULTIPLAYER = 3 };
    virtual ~LoadScreen() = default;
    // Without a setup for a mission's first phase.
    virtual void init(const GameInfo* setup) = 0;
    // Progress 0 to 101.
    virtual void update(int32_t step) = 0;
    // A player's load percentage (0 to 100) as it arrives; only screens with rows per player show it.
    virtual void setPlayerProgress(int32_t slot, int32_t percent)
    {
        (void)slot;
        (void)percent;
    }
};

class GameStartServices {
public:
    virtual ~GameStartServices() = default;

    // --- Setups and match state ---
    // The lobby's setup of a network game, the replay's while one plays back, the skirmish screen's
    // and the challenge's (null where there is none).
    virtual GameInfo* networkGameInfo() { return nullptr; }
    virtual GameInfo* replayGameInfo() { return nullptr; }
    virtual GameInfo* skirmishGameInfo() { return nullptr; }
    // The decoration choices of the single-player game being started.
    virtual MapDecorationDetail mapDecorationDetail() { return {}; }
    virtual GameInfo* challengeGameInfo() { return nullptr; }
    virtual void destroySkirmishGameInfo() {}
    // A new skirmish setup (every slot closed) kept as the skirmish setup; null where none can be kept.
    virtual GameInfo* makeSkirmishGameInfo() { return nullptr; }
    // The campaign manager: a current campaign, a challenge campaign; its pending and victorious flags.
    virtual bool hasCurrentCampaign() { return false; }
    virtual bool isChallengeCampaign() { return false; }
    virtual void clearCampaignPending() {}
    virtual void clearCampaignVictorious() {}
    // The game state: the map path of the running game, and whether a path lies in the save folder.
    virtual void setCurrentMapPath(const AsciiString& path) { (void)path; }
    virtual AsciiString currentMapPath() { return AsciiString(); }
    virtual bool isInSaveFolder(const AsciiString& path)
    {
        (void)path;
        return false;
    }
    // The client's next drawable id, saved beside the map of a save game (0 without a client).
    virtual uint32_t nextDrawableId() { return 0; }
    virtual void setNextDrawableId(uint32_t id) { (void)id; }

    // --- Player templates ---
    virtual int32_t factionCount() { return 0; }
    // Null for an index outside 0 .. factionCount() - 1.
    virtual const StartFaction* faction(int32_t index)
    {
        (void)index;
        return nullptr;
    }

    // --- Players and teams ---
    // The team factory starts empty; the player list makes the players and their teams of the sides.
    virtual void resetTeamFactory() {}
    virtual void createPlayersFromSides() {}
    virtual Team* findTeamByName(const AsciiString& name)
    {
        (void)name;
        return nullptr;
    }
    // A team not yet active and created becomes so.
    virtual void activateTeam(Team& team) { (void)team; }
    // The player's notices of a starting structure and unit.
    virtual void onStructureCompleted(Player& player, Object& structure)
    {
        player.onStructureCompleted(nullptr, structure, false);
    }
    virtual void onUnitProduced(Player& player, Object& unit) { player.onUnitProduced(nullptr, unit); }
    // Each player's start processing (new games only).
    virtual void playersNewGame() {}
    // The rank points of the new-game message go to a human player as skill points.
    virtual void addSkillPoints(Player& player, int32_t points) { player.addSkillPoints(points); }
    // A challenge's relationships of the local player.
    virtual void applyChallengeRelationships() {}
    virtual int32_t findFaction(const AsciiString& name)
    {
        (void)name;
        return -1;
    }

    // --- Map data of the client ---
    virtual void loadMapStrings(const AsciiString& path) { (void)path; }
    virtual void preloadAssetUsage(const AsciiString& folder) { (void)folder; }
    virtual void preloadAssets(int32_t timeOfDay) { (void)timeOfDay; }
    // A tree drawable (handed back to the client at once), a terrain prop, reflections of a drawable.
    virtual void addTree(const ThingTemplate& thing, const Coord3D& position, float angle) {}
    virtual void addTerrainProp(const ThingTemplate& thing, const Coord3D& position, float angle) {}
    virtual void drawInReflections(Object& object) {}

    // --- Interface ---
    virtual std::unique_ptr<LoadScreen> makeLoadScreen(LoadScreen::Kind kind)
    {
        (void)kind;
        return nullptr;
    }
    virtual void destroyLoadingBackground() {}
    virtual void radarNewMap() {}
    virtual void clearLeavingGame() {}
    // Shroud display of the local player; every cell explored for a player (fogged, not shrouded).
    virtual void refreshShroud() {}
    virtual void exploreMapForPlayer(int32_t playerIndex) { (void)playerIndex; }
    virtual void showControlBarWindow() {}
    // The tactical view: its reset, and the camera at a position with its pivot on the terrain.
    virtual void resetCamera() {}
    virtual void lookAt(const Coord3D& position) { (void)position; }
    virtual void prepareReplayControls() {}
    // The screen fade of a new game; called only where a window manager and a display exist.
    virtual void fadeInScreen() {}
    // The interface after the start: the shell screen (game mode 4) or the play statistics, the
    // replay observer and the control bar of the local player's faction.
    virtual void enterGame(int32_t gameMode) { (void)gameMode; }
    virtual void buildSpecialPowerShortcuts() {}
    virtual void drawablesGameStarted() {}
    virtual void showFastForwardInstructions() {}
    // The network: this machine finished loading.
    virtual void networkLoadComplete() {}
};

extern GameStartServices* TheGameStartServices;
