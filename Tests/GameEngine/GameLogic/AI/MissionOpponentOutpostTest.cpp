// The mission opponent in a whole game: the "outpost" map (a computer side with a placed workshop
// and vehicle bay, a guard team of troopers and an armour team of rovers, two idle troopers to
// recruit) on a real grid with the real players, teams and script engine. A script lets the computer
// build units at frame 300; it recruits and trains both teams and activates them. A save at frame
// 3,000 loaded into a fresh game runs on to frame 6,000 with the unsaved run's checksums.
// The rebuild variant gives the computer a power plant and a supply centre on its build list and a
// dozer, with the real build assistant; a script destroys the plant at frame 2,000 and the dozer
// puts it up again, through a save and load in the middle of the construction.

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/GameLogic/System/GameBuildAssistant.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/MatchSave.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/PlayerFixtures.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tests/Support/ScriptedMapGame.h"
#include "Tools/MapWriter/ScriptChunkWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tests;

constexpr uint32_t SAVE_FRAME = 3000;
constexpr uint32_t LAST_FRAME = 6000;

ScriptParameterSpec parameter(int32_t type, int32_t value = 0, std::string text = {})
{
    return {type, value, 0.0f, std::move(text), {}};
}
constexpr int32_t P_INT = 0, P_COUNTER = 4, P_PLAYER = 11, P_UNIT = 14;

// The two games the outpost map is played as.
enum class Outpost { Training, Rebuild };

std::vector<ChunkDictionaryEntry> team(const std::string& name, const std::string& unit, int32_t minimum,
                                       int32_t maximum, int32_t priority, const std::string& condition)
{
    std::vector<ChunkDictionaryEntry> made = teamProperties(name, "PlyrComputer");
    made.push_back(ChunkDictionaryEntry::string("teamUnitType1", unit));
    made.push_back(ChunkDictionaryEntry::integer("teamUnitMinCount1", minimum));
    made.push_back(ChunkDictionaryEntry::integer("teamUnitMaxCount1", maximum));
    made.push_back(ChunkDictionaryEntry::integer("teamProductionPriority", priority));
    made.push_back(ChunkDictionaryEntry::integer("teamMaxInstances", 1));
    made.push_back(ChunkDictionaryEntry::string("teamProductionCondition", condition));
    return made;
}

// "outpost": 48 x 48 level cells; the neutral side, the human "PlyrHuman" and the computer
// "PlyrComputer" with its hall on the build list (built at the start: named, at half health,
// unsellable, with an object script that counts its runs); the guard team (troopers, 2 to 3, priority 10) and the armour team (rovers, 1
// to 2, priority 5), each allowed by its own always-true production script; the computer's
// scripts start a 300-frame clock and let it build units when the clock runs out.
MapWriter outpost(Outpost variant)
{
    constexpr int32_t BORDER = 4;
    constexpr int32_t SIDE = 48 + 2 * BORDER;
    MapWriter map;
    map.setHeights(SIDE, SIDE, BORDER, std::vector<uint8_t>(static_cast<std::size_t>(SIDE * SIDE), 20));
    SidesListSpec sides;
    sides.sides = {{sideProperties("", "FactionCivilian", false), {}},
                   {sideProperties("PlyrHuman", "FactionBlue", true, "", "PlyrComputer"), {}},
                   {sideProperties("PlyrComputer", "FactionBlue", false, "", "PlyrHuman"), {}}};
    BuildEntrySpec hall;
    hall.buildingName = "OutpostHall";
    hall.templateName = "OutpostHall";
    hall.location = {400.0f, 360.0f, 0.0f};
    hall.initiallyBuilt = true;
    hall.script = "OnHallBuilt";
    hall.health = 50;
    hall.mapFlag2 = true; // unsellable
    sides.sides[2].buildList = {hall};
    if (variant == Outpost::Rebuild) {
        BuildEntrySpec centre;
        centre.buildingName = "OutpostCentre";
        centre.templateName = "SampleWorkshop";
        centre.location = {200.0f, 200.0f, 0.0f};
        centre.initiallyBuilt = true;
        BuildEntrySpec power;
        power.buildingName = "OutpostPower";
        power.templateName = "SamplePowerPlant";
        power.location = {300.0f, 420.0f, 0.0f};
        power.initiallyBuilt = true;
        power.rebuilds = -1; // without limit
        sides.sides[2].buildList.push_back(centre);
        sides.sides[2].buildList.push_back(power);
    }
    sides.teams = {teamProperties("teamPlyrHuman", "PlyrHuman", true),
                   teamProperties("teamPlyrComputer", "PlyrComputer", true),
                   team("teamOutpostGuard", "SampleTrooper", 2, 3, 10, "GuardWanted"),
                   team("teamOutpostArmor", "SampleRover", 1, 2, 5, "ArmorWanted")};
    ScriptSpec clock;
    clock.name = "StartClock";
    clock.orConditions = {{{3, "CONDITION_TRUE", {}}}};
    clock.trueActions = {{6, "SET_TIMER", {parameter(P_COUNTER, 0, "unitClock"), parameter(P_INT, 299)}}};
    ScriptSpec enable;
    enable.name = "EnableUnits";
    enable.orConditions = {{{4, "TIMER_EXPIRED", {parameter(P_COUNTER, 0, "unitClock")}}}};
    enable.trueActions = {{67, "PLAYER_ENABLE_UNIT_CONSTRUCTION", {parameter(P_PLAYER, 0, "PlyrComputer")}}};
    // Production conditions: not run by the engine itself, only asked by the opponent.
    auto wanted = [](const char* name) {
        ScriptSpec script;
        script.name = name;
        script.active = false;
        script.oneShot = false;
        script.orConditions = {{{3, "CONDITION_TRUE", {}}}};
        return script;
    };
    // The hall's object script counts its runs.
    ScriptSpec onHall;
    onHall.name = "OnHallBuilt";
    onHall.subroutine = true;
    onHall.oneShot = false;
    onHall.orConditions = {{{3, "CONDITION_TRUE", {}}}};
    onHall.trueActions = {{15, "INCREMENT_COUNTER", {parameter(P_INT, 1), parameter(P_COUNTER, 0, "hallRuns")}}};
    std::vector<ScriptSpec> scripts{clock, enable, wanted("GuardWanted"), wanted("ArmorWanted")};
    if (variant == Outpost::Rebuild) {
        // No unit building; a second clock destroys the power plant at frame 2,000.
        scripts.erase(scripts.begin() + 1);
        ScriptSpec killClock;
        killClock.name = "StartKillClock";
        killClock.orConditions = {{{3, "CONDITION_TRUE", {}}}};
        killClock.trueActions = {{6, "SET_TIMER", {parameter(P_COUNTER, 0, "killClock"), parameter(P_INT, 1999)}}};
        ScriptSpec kill;
        kill.name = "KillPower";
        kill.orConditions = {{{4, "TIMER_EXPIRED", {parameter(P_COUNTER, 0, "killClock")}}}};
        kill.trueActions = {{73, "NAMED_KILL", {parameter(P_UNIT, 0, "OutpostPower")}}};
        scripts.push_back(killClock);
        scripts.push_back(kill);
    }
    sides.scriptLists = {ScriptListSpec{}, ScriptListSpec{},
                         ScriptListSpec{std::move(scripts), {ScriptGroupSpec{"Hall", true, true, {onHall}}}}};
    map.setSidesList(std::move(sides));
    return map;
}

// The sample workshop (trains troopers) and a copy of it as the vehicle bay (trains rovers).
// The rebuild game adds the power plant, the dozer, and the buttons and sets the real build
// assistant asks.
std::string outpostTypes(const char* source, Outpost variant)
{
    const std::string structures = sampleFile(source, "Object/SampleStructures.ini");
    const std::string units = sampleFile(source, "Object/SampleUnits.ini");
    std::string bay = objectBlock(structures, "SampleWorkshop");
    bay.replace(0, std::string("Object SampleWorkshop").size(), "Object SampleVehicleBay");
    std::string types =
        "SpecialPower SuperweaponSampleAirDrop\nEnd\n" + objectBlock(structures, "SampleWorkshop") + bay +
        objectBlock(units, "SampleTrooper") + objectBlock(units, "SampleRover") +
        "Object OutpostHall\n  KindOf = STRUCTURE IMMOBILE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 800\n"
        "    InitialHealth = 800\n  End\nEnd\n";
    if (variant == Outpost::Rebuild) {
        // The plant falls when it is destroyed.
        std::string plant = objectBlock(structures, "SamplePowerPlant");
        plant.insert(plant.rfind("End"), "  Behavior = DestroyDie ModuleTag_OutpostDeath\n  End\n");
        types += plant + objectBlock(units, "SampleDozer") + sampleButtonsAndSetsWithoutPurchases(source);
    }
    return types;
}

// The workshop makes troopers, the vehicle bay rovers; structures built at once come from `build`.
class OutpostAssistant : public BuildAssistant {
public:
    void update() override {}
    Object* buildObjectNow(Object*, const ThingTemplate* thing, const Coord3D& position, float, Player* owner) override
    {
        return build ? build(thing, position, owner) : nullptr;
    }
    std::function<Object*(const ThingTemplate*, const Coord3D&, Player*)> build;
    int32_t canMakeUnit(const Object* builder, const ThingTemplate* thing) const override
    {
        const AsciiString& factory = builder->getTemplate()->getName();
        const AsciiString& unit = thing->getName();
        const bool makes = (factory == "SampleWorkshop" && unit == "SampleTrooper") ||
                           (factory == "SampleVehicleBay" && unit == "SampleRover");
        return makes ? CANMAKE_OK : CANMAKE_NO_PREREQ;
    }
};

// The map read into the sides list, the players and team prototypes made from it, the script
// engine with the real conditions and actions. `start` places the map's objects and runs the map
// start; a game to be loaded does not.
class OutpostGame {
public:
    OutpostGame(const char* source, bool start, Outpost variant = Outpost::Training) : m_variant(variant)
    {
        TheCommandButtonStore = &buttons;
        TheCommandSetStore = &sets;
        useLogicModuleKinds(s.h.logic.modules);
        for (const char* upgrade : {"Upgrade_SampleArmor", "Upgrade_SampleRadar", "Upgrade_SampleControlRods"})
            s.h.logic.upgrades.addUpgrade(upgrade);
        s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
        EXPECT_EQ(loadDefinitions("PlayerTemplate FactionBlue\n  Side = Blue\n  StartMoney = 5000\nEnd\n"), "");
        // The units' weapons, by name only: nobody fights here.
        std::string weapons;
        for (const char* weapon : {"SampleRifle", "SampleCannon", "SampleHeavyCannon", "SampleMachineGun"})
            weapons += std::string("Weapon ") + weapon + "\n  PrimaryDamage = 10\n  AttackRange = 50\nEnd\n";
        EXPECT_EQ(loadDefinitions(weapons, INI_LOAD_NORMAL, "Data\\INI\\Weapon.ini"), "");
        s.loadTypes(outpostTypes(source, variant));
        AIData& ai = s.h.logic.ai.data;
        ai.maxRecruitRadius = 500.0f;
        ai.teamSeconds = 80.0f; // the second team is chosen 2,400 frames after the first
        ai.poor = 500;
        ai.wealthy = 20000;
        ai.teamsPoorRate = 0.5f;
        ai.teamsWealthyRate = 2.0f;
        ai.teamResourcesToStart = 1.0f;
        m_savedAssistant = TheBuildAssistant;
        TheBuildAssistant = variant == Outpost::Rebuild ? static_cast<BuildAssistant*>(&gameAssistant) : &assistant;
        assistant.build = [this](const ThingTemplate* thing, const Coord3D& position, Player* owner) {
            Object* made = s.h.logic.create(thing->getName().str(), owner->getDefaultTeam());
            made->setPosition(position);
            return made;
        };
        // The player actions are not in the executor yet: the one this map uses, as it will do it.
        actions.setRow(67, [this](ScriptAction& action) {
            if (Player* player = engine->findPlayer(ScriptParameters::textOf(action, 0)))
                dynamic_cast<GamePlayer&>(*player).setCanBuildUnits(true);
        });
        actions.setRow(73, [this](ScriptAction& action) {
            if (Object* object = engine->findObject(ScriptParameters::textOf(action, 0)))
                object->kill();
        });
        // OUTPOST_TRACE=1 prints the script messages by frame, the opponent's DebugAI ones among them.
        if (std::getenv("OUTPOST_TRACE") != nullptr) {
            world.global.debugAI = 1;
            engine->setDebugSink(
                [this](const AsciiString& text) { std::printf("%u: %s\n", s.h.logic.logic.getFrame(), text.str()); });
        }
        const MapWriter map = outpost(variant);
        s.setMap(map);
        s.h.terrain.largestExtent = s.h.terrain.extent; // as a map load sets it
        scripted.readMap(map, "Maps\\Outpost\\Outpost.map");
        world.players.newGame();
        if (!start)
            return;
        // The map's objects, all on the computer's default team, which they make active.
        dynamic_cast<GameTeam*>(computer().getDefaultTeam())->setActive();
        if (variant == Outpost::Rebuild) {
            placeObject("SampleDozer", 360.0f, 300.0f);
        } else {
            placeObject("SampleWorkshop", 120.0f, 120.0f);
            placeObject("SampleVehicleBay", 240.0f, 120.0f);
            placeObject("SampleTrooper", 160.0f, 200.0f);
            placeObject("SampleTrooper", 170.0f, 200.0f);
        }
        // As the game start: the scripts' map start, then the players'.
        engine->newMap();
        world.players.newMap();
    }
    ~OutpostGame()
    {
        scripted.end(s.h.logic);
        TheBuildAssistant = m_savedAssistant;
        TheCommandButtonStore = nullptr;
        TheCommandSetStore = nullptr;
    }
    OutpostGame(const OutpostGame&) = delete;
    OutpostGame& operator=(const OutpostGame&) = delete;

    GamePlayer& computer() { return *world.players.playerAt(2); }

    // One frame in the logic's order: scripts, object updates, the players (the opponents among
    // them), paths, the destroy list.
    void frame()
    {
        GameLogic& logic = s.h.logic.logic;
        if (m_variant == Outpost::Rebuild)
            gameAssistant.update();
        engine->update();
        logic.updateSleepyModules();
        world.players.update();
        s.pathfinder.processPathfindQueue();
        logic.processDestroyList();
        logic.setFrame(logic.getFrame() + 1);
        s.h.logic.queue.flush();
    }
    // The light checksum and the players' block (the opponents' queues in it).
    std::vector<uint8_t> state()
    {
        SaveMemoryXfer out;
        uint32_t crc = s.h.logic.logic.getCRC();
        out.xferUnsignedInt(crc);
        out.xferSnapshot(&world.players);
        return out.bytes();
    }

    struct Save {
        std::vector<uint8_t> teams, players, logic, paths, scripts;
    };
    // In the game state's order: teams, players, objects (with the paths), scripts.
    Save save()
    {
        Save made;
        made.teams = block(teams);
        made.players = block(world.players);
        made.logic = saveMatch(s.h.logic.logic);
        SaveMemoryXfer paths;
        s.pathfinder.xferPathfinder(paths);
        made.paths = paths.bytes();
        made.scripts = block(*engine);
        return made;
    }
    void load(const Save& saved)
    {
        unblock(teams, saved.teams);
        unblock(world.players, saved.players);
        loadMatch(s.h.logic, saved.logic);
        LoadMemoryXfer paths(saved.paths);
        s.pathfinder.xferPathfinder(paths);
        unblock(*engine, saved.scripts);
    }

    // The active instances of the prototype and their members, as "name: Type#id Type#id".
    std::vector<std::string> activeTeams(const char* prototype)
    {
        std::vector<std::string> made;
        TeamPrototype* found = teams.findPrototype(AsciiString(prototype));
        for (GameTeam* instance = found != nullptr ? found->getFirstTeam() : nullptr; instance != nullptr;
             instance = instance->getNextTeam()) {
            if (!instance->isActive())
                continue;
            std::string line = std::string(prototype) + ":";
            instance->iterateMembers([&](Object& member) {
                line += " " + std::string(member.getTemplate()->getName().str()) + "#" + std::to_string(member.getID());
            });
            made.push_back(line);
        }
        return made;
    }

    SpecialPowerStore powers;
    CommandButtonStore buttons;
    CommandSetStore sets{buttons};
    WeaponStore weaponStore;
    ScenarioRunner s;
    PlayerWorld world;
    ScriptedMapGame scripted;
    GameTeamFactory& teams = scripted.teams;
    ScriptActions& actions = scripted.actions;
    std::unique_ptr<GameScriptEngine>& engine = scripted.engine;
    OutpostAssistant assistant;
    GameBuildAssistant gameAssistant;

private:
    Outpost m_variant;
    void placeObject(const char* type, float x, float y)
    {
        Object* object = s.h.logic.create(type, computer().getDefaultTeam());
        object->setPosition({x, y, s.h.terrain.getGroundHeight(x, y)});
    }
    template <typename Snap>
    static std::vector<uint8_t> block(Snap& snapshot)
    {
        SaveMemoryXfer out;
        out.setOptions(XFER_OPTION_NO_POST_PROCESS);
        snapshot.xfer(out);
        return out.bytes();
    }
    template <typename Snap>
    static void unblock(Snap& snapshot, const std::vector<uint8_t>& bytes)
    {
        LoadMemoryXfer in(bytes);
        in.setOptions(XFER_OPTION_NO_POST_PROCESS);
        snapshot.xfer(in);
        EXPECT_EQ(in.remaining(), 0u) << "the block is read to its end";
    }

    BuildAssistant* m_savedAssistant = nullptr;
};

TEST(MissionOpponentOutpost, TrainsAndActivatesTeamsAndResumes)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::vector<std::vector<uint8_t>> unsaved;
    OutpostGame::Save saved;
    uint32_t enabledAt = 0;
    {
        OutpostGame game(source, true);
        ASSERT_FALSE(game.computer().getCanBuildUnits());
        // The hall, built at the map start with what the build list gives it.
        Object* hall = game.engine->findObject(AsciiString("OutpostHall"));
        ASSERT_NE(hall, nullptr);
        EXPECT_EQ(game.computer().getBuildList()->getNext()->getNext()->objectID, hall->getID());
        EXPECT_EQ(hall->getBodyModule()->getHealth(), 400.0f);
        EXPECT_EQ(hall->getScriptStatus() & 0x4, 0x4) << "unsellable";
        const GameScriptEngine::Counter* hallRuns = game.engine->getCounterByName(AsciiString("hallRuns"));
        ASSERT_NE(hallRuns, nullptr) << "its object script ran";
        EXPECT_EQ(hallRuns->value, 1);
        while (game.s.frame() < LAST_FRAME) {
            game.frame();
            if (enabledAt == 0 && game.computer().getCanBuildUnits())
                enabledAt = game.s.frame();
            unsaved.push_back(game.state());
            if (game.s.frame() == SAVE_FRAME) {
                saved = game.save();
                // The save holds a team in the making: the armour, a rover in production.
                const AIPlayer& opponent = *game.computer().getComputerOpponent();
                ASSERT_EQ(opponent.getTeamBuildQueue().size(), 1u);
                const TeamInQueue& entry = *opponent.getTeamBuildQueue().front();
                EXPECT_EQ(entry.team->getPrototype().getName(), AsciiString("teamOutpostArmor"));
                EXPECT_TRUE(entry.isAnyInProduction());
            }
        }
        const std::vector<std::string> guard = game.activeTeams("teamOutpostGuard");
        const std::vector<std::string> armor = game.activeTeams("teamOutpostArmor");
        for (const std::vector<std::string>* lines : {&guard, &armor})
            for (const std::string& line : *lines)
                std::printf("activated %s\n", line.c_str());
        // The guard: the two recruits and one trooper trained; the armour: two rovers trained.
        ASSERT_EQ(guard.size(), 1u);
        ASSERT_EQ(armor.size(), 1u);
        EXPECT_EQ(std::count(guard[0].begin(), guard[0].end(), '#'), 3) << guard[0];
        EXPECT_EQ(std::count(armor[0].begin(), armor[0].end(), '#'), 2) << armor[0];
        EXPECT_TRUE(game.computer().getComputerOpponent()->getTeamBuildQueue().empty());
        EXPECT_TRUE(game.computer().getComputerOpponent()->getTeamReadyQueue().empty());
    }
    EXPECT_EQ(enabledAt, 300u) << "unit building allowed by the script";
    ASSERT_FALSE(saved.logic.empty());

    OutpostGame game(source, false);
    game.load(saved);
    ASSERT_EQ(game.s.frame(), SAVE_FRAME);
    uint32_t equal = 0;
    while (game.s.frame() < LAST_FRAME) {
        game.frame();
        ASSERT_EQ(game.state(), unsaved[game.s.frame() - 1]) << "frame " << game.s.frame();
        ++equal;
    }
    std::printf("%u frames after the load with the unsaved run's checksums\n", equal);
    EXPECT_EQ(equal, LAST_FRAME - SAVE_FRAME);
}

// The plant's build-list entry and the structure standing for it, if any.
struct PowerEntry {
    BuildListInfo* entry = nullptr;
    Object* plant = nullptr;
};

PowerEntry powerEntry(OutpostGame& game)
{
    PowerEntry found;
    for (BuildListInfo* entry = game.computer().getBuildList(); entry != nullptr; entry = entry->getNext())
        if (entry->buildingName == "OutpostPower")
            found.entry = entry;
    if (found.entry != nullptr && found.entry->objectID != INVALID_ID)
        found.plant = game.s.h.logic.logic.findObjectByID(found.entry->objectID);
    return found;
}

int32_t centreTrucksWanted(OutpostGame& game)
{
    for (BuildListInfo* entry = game.computer().getBuildList(); entry != nullptr; entry = entry->getNext())
        if (entry->buildingName == "OutpostCentre")
            return entry->desiredGatherers;
    return -1;
}

TEST(MissionOpponentRebuild, PowerPlantIsRebuiltAndResumes)
{
    constexpr uint32_t LOSS_FRAME = 2000;
    constexpr uint32_t REBUILD_SAVE_FRAME = 2500;
    constexpr uint32_t REBUILD_LAST_FRAME = 3400;
    constexpr uint32_t REBUILD_DELAY_FRAMES = 10 * 30;
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::vector<std::vector<uint8_t>> unsaved;
    OutpostGame::Save saved;
    uint32_t lostAt = 0, orderedAt = 0, buildingAt = 0, finishedAt = 0;
    int32_t trucksWanted = -1;
    {
        OutpostGame game(source, true, Outpost::Rebuild);
        game.s.h.logic.ai.data.rebuildDelayTimeSeconds = 10;
        const PowerEntry first = powerEntry(game);
        ASSERT_NE(first.plant, nullptr) << "the plant stands from the map start";
        const ObjectID firstPlant = first.plant->getID();
        trucksWanted = centreTrucksWanted(game);
        EXPECT_GT(trucksWanted, 0) << "the workshop is a supply centre wanting trucks";
        while (game.s.frame() < REBUILD_LAST_FRAME) {
            game.frame();
            const uint32_t now = game.s.frame();
            if (lostAt == 0 && game.s.h.logic.logic.findObjectByID(firstPlant) == nullptr)
                lostAt = now;
            const PowerEntry current = powerEntry(game);
            if (lostAt != 0 && orderedAt == 0 && current.plant != nullptr)
                orderedAt = now;
            if (orderedAt != 0 && buildingAt == 0 && current.plant->getConstructionPercent() > 0.0f)
                buildingAt = now;
            if (buildingAt != 0 && finishedAt == 0 && current.plant != nullptr &&
                !current.plant->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
                finishedAt = now;
            unsaved.push_back(game.state());
            if (now == REBUILD_SAVE_FRAME) {
                EXPECT_TRUE(current.plant != nullptr && current.plant->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
                    << "saved in the middle of the rebuild";
                saved = game.save();
            }
        }
        EXPECT_EQ(centreTrucksWanted(game), trucksWanted) << "the supply centre keeps its wanted truck count";
        EXPECT_EQ(powerEntry(game).entry->numRebuilds, 0xFFFFFFFFu) << "an entry without limit stays so";
    }
    std::printf("plant lost at frame %u, rebuild ordered at %u, building from %u, finished at %u\n", lostAt, orderedAt,
                buildingAt, finishedAt);
    ASSERT_NE(lostAt, 0u);
    EXPECT_LE(lostAt, LOSS_FRAME + 2) << "the script's kill";
    ASSERT_NE(orderedAt, 0u) << "a dozer is sent to rebuild the plant";
    EXPECT_GE(orderedAt, lostAt + REBUILD_DELAY_FRAMES) << "never before the rebuild delay";
    EXPECT_LE(orderedAt, lostAt + REBUILD_DELAY_FRAMES + 120);
    ASSERT_NE(buildingAt, 0u) << "the dozer builds";
    EXPECT_LT(buildingAt, REBUILD_SAVE_FRAME + 1);
    ASSERT_NE(finishedAt, 0u);
    EXPECT_EQ(finishedAt - buildingAt, 450u) << "BuildTime 15 s";
    ASSERT_FALSE(saved.logic.empty());

    OutpostGame game(source, false, Outpost::Rebuild);
    game.s.h.logic.ai.data.rebuildDelayTimeSeconds = 10;
    game.load(saved);
    ASSERT_EQ(game.s.frame(), REBUILD_SAVE_FRAME);
    uint32_t resumedFinish = 0;
    while (game.s.frame() < REBUILD_LAST_FRAME) {
        game.frame();
        ASSERT_EQ(game.state(), unsaved[game.s.frame() - 1]) << "frame " << game.s.frame();
        const PowerEntry current = powerEntry(game);
        if (resumedFinish == 0 && current.plant != nullptr &&
            !current.plant->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
            resumedFinish = game.s.frame();
    }
    EXPECT_EQ(resumedFinish, finishedAt) << "the loaded game finishes the rebuild on the same frame";
}

} // namespace
