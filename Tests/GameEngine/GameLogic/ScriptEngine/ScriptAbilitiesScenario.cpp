// Command buttons and special powers from a map's scripts, played frame by frame on a real grid with
// the real players, script engine and weapons: a team of gunners uses its weapon button on the
// enemy's shed until it is destroyed, and the named launcher, its countdown shortened to 5 seconds,
// fires its power at a waypoint when a clock of 150 frames runs out. The frames of the shed's
// destruction and of the firing are printed; a second run and a run without drawables give the
// same checksum every frame.

#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptTemplates.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/PlayerFixtures.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tests/Support/ScriptedMapGame.h"
#include "Tools/MapWriter/ScriptChunkWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace ScriptAbilitiesScenarioTest {

using namespace Tests;

constexpr int32_t P_INT = PARAM_INT, P_TEAM = PARAM_TEAM, P_COUNTER = PARAM_COUNTER, P_UNIT = PARAM_UNIT,
                  P_ABILITY = PARAM_TEAM_ABILITY, P_POWER = PARAM_SPECIAL_POWER, P_WAYPOINT = PARAM_WAYPOINT;
constexpr uint32_t GUNNERS = 3;

const char* const LOCOMOTORS = "Locomotor Legs\n  Surfaces = GROUND\n  Speed = 20\nEnd\n";

// The gun: 10 damage every 10 frames within 100; the shed has 100 health. The gunners do not acquire
// targets by themselves: only the button's order makes them fire. The strike recharges in
// 60 s (1,800 frames).
const char* const TYPES =
    "Weapon ScenarioGun\n  PrimaryDamage = 10\n  AttackRange = 100\n  DamageType = EXPLOSION\n"
    "  DelayBetweenShots = 333\nEnd\n"
    "SpecialPower PowerScenarioStrike\n  Enum = SPECIAL_ARTILLERY_BARRAGE\n  ReloadTime = 60000\nEnd\n"
    "CommandButton Command_ScenarioGun\n  Command = FIRE_WEAPON\n  WeaponSlot = PRIMARY\n"
    "  Options = NEED_TARGET_ENEMY_OBJECT\nEnd\n"
    "Object ScenarioGunner\n  KindOf = INFANTRY\n  VisionRange = 150\n"
    "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY ScenarioGun\n  End\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 50\n    InitialHealth = 50\n  End\n"
    "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
    "  Locomotor = SET_NORMAL Legs\nEnd\n"
    "Object ScenarioShed\n  KindOf = STRUCTURE\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 10\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object ScenarioLauncher\n  KindOf = STRUCTURE\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 10\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
    "  Behavior = SpecialAbility ModuleTag_Strike\n    SpecialPowerTemplate = PowerScenarioStrike\n  End\nEnd\n";

// Fills a script parameter by position. Numbers such as the 5 seconds or the 150 frames go in as
// the value; names of teams, units, powers and counters go in as the text with the value left at
// 0.
ScriptParameterSpec parameter(int32_t type, int32_t value = 0, std::string text = {})
{
    return {type, value, 0.0f, std::move(text), {}};
}

// "PlyrAttack" (team "teamGunners", the launcher) against "PlyrDefend" (the shed). At once: the
// gunners use their weapon button on "Shed", the launcher's countdown is set to 5 s and the clock
// "fire" to 150 frames; when it runs out the launcher fires at "Target".
MapWriter abilitiesMap()
{
    MapWriter map;
    // The height data must hold one byte per grid point: 8 times 8 gives the 64 zeros of a flat
    // map.
    map.setHeights(8, 8, 0, std::vector<uint8_t>(64, 0));
    SidesListSpec sides;
    // The order fixes the player numbers used by the game below: 0 is the civilian side with the
    // empty name, 1 attacks and 2 defends. Each of the two names the other as its enemy.
    sides.sides = {{sideProperties("", "FactionCivilian", false), {}},
                   {sideProperties("PlyrAttack", "FactionAbilities", true, "", "PlyrDefend"), {}},
                   {sideProperties("PlyrDefend", "FactionAbilities", false, "", "PlyrAttack"), {}}};
    sides.teams = {teamProperties("teamPlyrAttack", "PlyrAttack", true),
                   teamProperties("teamGunners", "PlyrAttack", true),
                   teamProperties("teamPlyrDefend", "PlyrDefend", true)};
    ScriptSpec start;
    start.name = "Start";
    start.orConditions = {{{3, "CONDITION_TRUE", {}}}};
    // The two times have different units. The power's countdown takes seconds, so 5 becomes 150
    // frames at 30 frames a second, while the timer takes its 150 as frames. Both therefore run
    // out together, and the launcher is ready just when the second script asks it to fire.
    start.trueActions = {
        {238,
         "TEAM_USE_COMMANDBUTTON_ABILITY_ON_NAMED",
         {parameter(P_TEAM, 0, "teamGunners"), parameter(P_ABILITY, 0, "Command_ScenarioGun"),
          parameter(P_UNIT, 0, "Shed")}},
        {166,
         "NAMED_SET_SPECIAL_POWER_COUNTDOWN",
         {parameter(P_UNIT, 0, "Launcher"), parameter(P_POWER, 0, "PowerScenarioStrike"), parameter(P_INT, 5)}},
        {6, "SET_TIMER", {parameter(P_COUNTER, 0, "fire"), parameter(P_INT, 150)}}};
    // The counter's name must match the one that the start script sets; it is the only link
    // between the two scripts.
    ScriptSpec fire;
    fire.name = "Fire";
    fire.orConditions = {{{4, "TIMER_EXPIRED", {parameter(P_COUNTER, 0, "fire")}}}};
    fire.trueActions = {{168,
                         "NAMED_FIRE_SPECIAL_POWER_AT_WAYPOINT",
                         {parameter(P_UNIT, 0, "Launcher"), parameter(P_POWER, 0, "PowerScenarioStrike"),
                          parameter(P_WAYPOINT, 0, "Target")}}};
    // There is one list for each side, in the order of the sides. Both scripts stand in the second
    // list and so belong to PlyrAttack; the civilians and the defender have none.
    sides.scriptLists = {ScriptListSpec{}, ScriptListSpec{{start, fire}, {}}, ScriptListSpec{}};
    map.setSidesList(std::move(sides));
    return map;
}

// The result of one game, compared between runs. The checksums are in frame order, one for each
// frame played, and a frame number of 0 means that the event was not seen.
struct AbilitiesRun {
    std::vector<uint32_t> crcs;
    uint32_t destroyedFrame = 0; // the first frame the shed is dead
    uint32_t firedFrame = 0;     // the first frame the strike is recharging again
    uint32_t readyBeforeFiring = 0;
};

// One complete game built from the map above. It replaces global stores while it lives, so the
// test gives each game its own block and never has two at once.
class AbilitiesGame {
public:
    explicit AbilitiesGame(bool drawables) : m_savedButtons(TheCommandButtonStore), m_savedSets(TheCommandSetStore)
    {
        // Both stores must be in place before the types are loaded, since the definitions include
        // the command button that the start script uses.
        TheCommandButtonStore = &buttons;
        TheCommandSetStore = &sets;
        useLogicModuleKinds(s.h.logic.modules);
        EXPECT_EQ(loadDefinitions("PlayerTemplate FactionAbilities\n  Side = SampleFaction\nEnd\n"
                                  "PlayerTemplate FactionCivilian\n  Side = Civilian\nEnd\n"),
                  "");
        // The locomotor comes before the types because the gunner's definition refers to Legs by
        // name.
        s.loadLocomotors(LOCOMOTORS);
        s.loadTypes(TYPES);
        s.setFlatMap(64, 64);
        scripted.readMap(abilitiesMap(), "Maps\\Abilities\\Abilities.map");
        world.players.newGame();
        // The default teams of both players are made active by hand; the gunners' team needs no
        // such step because it is created active below.
        for (int32_t side : {1, 2})
            dynamic_cast<GameTeam*>(world.players.playerAt(side)->getDefaultTeam())->setActive();
        GameTeam* gunners = scripted.teams.createActiveTeam(AsciiString("teamGunners"));
        addWaypoint("Target", 1, {500.0f, 500.0f, 0.0f});

        // The client is taken away only while the objects are created, which leaves them without
        // drawables. It is put back afterwards, so the two kinds of run differ in the drawables
        // and in nothing else set up here.
        ThingClientInterface* client = TheThingClient;
        if (!drawables)
            TheThingClient = nullptr;
        shed = place("ScenarioShed", world.players.playerAt(2)->getDefaultTeam(), 400.0f, 300.0f, "Shed");
        // The gunners stand at x 320, 335 and 350, which is 80, 65 and 50 from the shed's centre
        // at 400. All are inside the gun's range of 100 from the start, so the time to destroy the
        // shed does not depend on a long walk.
        for (uint32_t i = 0; i < GUNNERS; ++i)
            place("ScenarioGunner", gunners, 320.0f + 15.0f * static_cast<float>(i), 300.0f);
        launcher = place("ScenarioLauncher", world.players.playerAt(1)->getDefaultTeam(), 100.0f, 100.0f, "Launcher");
        TheThingClient = client;
        EXPECT_EQ(shed->getDrawable() != nullptr, drawables);
        // The shed is later looked up by this number, because the destroy list may remove the
        // object during the game and the pointer would then no longer be valid.
        shedId = shed->getID();
        scripted.engine->newMap();
        world.players.newMap();
    }
    ~AbilitiesGame()
    {
        // The scripted game is ended while the stores and the other members still exist; the
        // members themselves are destroyed after this body.
        scripted.end(s.h.logic);
        TheCommandButtonStore = m_savedButtons;
        TheCommandSetStore = m_savedSets;
    }
    AbilitiesGame(const AbilitiesGame&) = delete;
    AbilitiesGame& operator=(const AbilitiesGame&) = delete;

    // One frame in the logic's order: scripts, object updates, the weapons' delayed damage, the
    // pathfinder's queue, players, the destroy list; its checksum.
    uint32_t frame()
    {
        GameLogic& logic = s.h.logic.logic;
        // Scripts run first, so an order given by a script can be acted on by the object updates
        // of the same frame.
        scripted.engine->update();
        logic.updateSleepyModules();
        weapons.update();
        s.pathfinder.processPathfindQueue();
        world.players.update();
        // Objects marked for destruction go only after the other updates, which may still refer to
        // them during the frame.
        logic.processDestroyList();
        // The frame number moves on before the checksum is taken, so what is recorded is the state
        // at the start of the next frame.
        logic.setFrame(logic.getFrame() + 1);
        s.h.logic.queue.flush();
        return logic.getCRC();
    }

    // Plays the given number of frames and finds both events from outside, by looking at the
    // objects after each frame. The shed counts as destroyed when it is gone or dead; the firing
    // is recognised by the power's ready frame jumping forward.
    AbilitiesRun play(uint32_t frames)
    {
        AbilitiesRun run;
        const SpecialPowerModuleInterface* strike =
            launcher->findSpecialPowerModule(TheSpecialPowerStore->findTemplate(AsciiString("PowerScenarioStrike")));
        EXPECT_NE(strike, nullptr);
        uint32_t lastReady = strike != nullptr ? strike->getReadyFrame() : 0;
        for (uint32_t i = 0; i < frames; ++i) {
            run.crcs.push_back(frame());
            const Object* target = s.h.logic.logic.findObjectByID(shedId);
            // Both forms are needed: a dead object can still be found for a while, and one taken
            // off by the destroy list is no longer found at all. The test for 0 keeps the first
            // such frame.
            if (run.destroyedFrame == 0 && (target == nullptr || target->isEffectivelyDead()))
                run.destroyedFrame = s.frame();
            const uint32_t ready = strike != nullptr ? strike->getReadyFrame() : 0;
            // The first frame is left out because the start script sets the countdown in it, which
            // may also raise the ready frame. After that only a firing does so: from 150 to about
            // 1,950 with the recharge of 1,800 frames.
            if (run.firedFrame == 0 && i > 0 && ready > lastReady) {
                run.firedFrame = s.frame();
                run.readyBeforeFiring = lastReady;
            }
            lastReady = ready;
        }
        return run;
    }

    ScenarioRunner s;
    SpecialPowerStore powers;
    WeaponStore weapons; // real weapons for the gunners, read with the types
    PlayerWorld world;
    ScriptedMapGame scripted;
    CommandButtonStore buttons;
    // The sets are built on the buttons, so the button store has to be declared before them.
    CommandSetStore sets{buttons};
    ActionManager actions;
    Object* shed = nullptr;
    Object* launcher = nullptr;
    ObjectID shedId = INVALID_ID;

private:
    CommandButtonStore* m_savedButtons;
    CommandSetStore* m_savedSets;

    // Builds the waypoint the way a map would describe it, as a map object with its number and
    // name as properties, and hands it to the terrain, where the script finds it by name.
    void addWaypoint(const char* name, int32_t id, const Coord3D& at)
    {
        NameKeyDictionary properties;
        properties.setInt(world.keys.nameToKey("waypointID"), id);
        properties.setAsciiString(world.keys.nameToKey("waypointName"), AsciiString(name));
        s.h.terrain.addWaypoint(MapObject(at, AsciiString("*Waypoints/Waypoint"), 0.0f, 0, properties, nullptr));
    }
    Object* place(const char* type, Team* team, float x, float y, const char* name = nullptr)
    {
        Object* object = s.h.logic.create(type, team);
        // The height is taken from the terrain, so the object stands on the ground wherever it is
        // put.
        object->setPosition({x, y, s.h.terrain.getGroundHeight(x, y)});
        if (name != nullptr) {
            // The name is set before the engine is told about the object, so that scripts can
            // reach it as "Shed" or "Launcher". The gunners have no name and are reached through
            // their team.
            object->setName(AsciiString(name));
            scripted.engine->reassignDeadObjectName(object);
        }
        return object;
    }
};

TEST(ScriptAbilitiesScenario, WeaponButtonAndPowerAtWaypoint)
{
    // 600 frames go well past the clock of 150 but end before the recharge of 1,800 frames does,
    // so the power can fire once at most.
    constexpr uint32_t FRAMES = 600;
    AbilitiesRun first;
    {
        AbilitiesGame game(true);
        first = game.play(FRAMES);
    }
    std::printf("the shed is destroyed at frame %u; the launcher fires its power at frame %u (it was ready at frame "
                "%u after the countdown was set to 5 s)\n",
                first.destroyedFrame, first.firedFrame, first.readyBeforeFiring);
    EXPECT_GT(first.destroyedFrame, 0u) << "the gunners destroy the shed";
    // The shed needs 10 hits. Three guns give 30 damage a volley, so the fourth volley destroys
    // it, about 30 frames after the first; the rest of the 90 frames is room for getting the first
    // shot off.
    EXPECT_LE(first.destroyedFrame, 90u) << "three guns of 10 damage every 10 frames against 100 health";
    EXPECT_EQ(first.readyBeforeFiring, 150u) << "5 s from frame 0";
    EXPECT_GE(first.firedFrame, 150u) << "the clock of 150 frames runs out first";
    // The two spare frames allow for the step between the clock running out, the script seeing it
    // and the new ready frame being noticed.
    EXPECT_LE(first.firedFrame, 152u);

    AbilitiesRun again;
    {
        AbilitiesGame game(true);
        again = game.play(FRAMES);
    }
    AbilitiesRun headless;
    {
        AbilitiesGame game(false);
        headless = game.play(FRAMES);
    }
    // Gives the index of the first unequal checksum and -1 when the runs are equal. If one run is
    // merely shorter, its length is the answer: 590 equal checksums against 600 give 590.
    const auto firstDifference = [&](const std::vector<uint32_t>& other) {
        for (std::size_t i = 0; i < first.crcs.size() && i < other.size(); ++i)
            if (first.crcs[i] != other[i])
                return static_cast<long>(i);
        return first.crcs.size() == other.size() ? -1L : static_cast<long>(std::min(first.crcs.size(), other.size()));
    };
    std::printf("per-frame CRCs over %u frames: second run %s, without drawables %s (last CRC %08x)\n", FRAMES,
                firstDifference(again.crcs) < 0 ? "equal" : "DIFFERENT",
                firstDifference(headless.crcs) < 0 ? "equal" : "DIFFERENT",
                first.crcs.empty() ? 0u : first.crcs.back());
    EXPECT_EQ(again.crcs, first.crcs) << "first difference at frame " << firstDifference(again.crcs);
    EXPECT_EQ(headless.crcs, first.crcs) << "first difference at frame " << firstDifference(headless.crcs);
    // The events are compared as well as the checksums, so that a run without drawables must also
    // destroy the shed and fire at the same frames.
    EXPECT_EQ(headless.destroyedFrame, first.destroyedFrame);
    EXPECT_EQ(headless.firedFrame, first.firedFrame);
}

} // namespace ScriptAbilitiesScenarioTest
