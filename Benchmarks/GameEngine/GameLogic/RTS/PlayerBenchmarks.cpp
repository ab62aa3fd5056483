// Object::getRelationshipTo over 1,000,000 pairs of 1,000 objects owned by four players of a match
// (three teams each, with player overrides from the sides and team overrides on top; set-up asserts
// that pairs reach the team overrides) against a flat 16 x 16 table of the players' relations indexed
// by the objects' player indices (kept in an array, and read through each object's controlling
// player). After the runs the ratios are printed (goal: within 2x).
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/PlayerFixtures.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int OBJECT_COUNT = 1000;
constexpr int PAIR_COUNT = 1000000;

struct Match {
    Match()
    {
        h.load("Object Dot\n  KindOf = VEHICLE\nEnd\n");
        Tests::loadDefinitions("PlayerTemplate FactionBlue\n  Side = Blue\nEnd\n");
        const char* const names[] = {"PlyrA", "PlyrB", "PlyrC", "PlyrD"};
        for (const char* name : names) {
            NameKeyDictionary entry = world.side(name, "FactionBlue", false);
            entry.setAsciiString(world.keys.nameToKey("playerEnemies"), AsciiString("PlyrA PlyrB PlyrC PlyrD"));
            entry.setAsciiString(world.keys.nameToKey("playerAllies"), AsciiString(name == names[0] ? "PlyrB" : ""));
            sides.addSide(entry);
        }
        world.players.newGame();
        // Two more teams per player, the first of them with team overrides of every other player.
        std::vector<Team*> teams;
        for (int32_t index = 1; index <= 4; ++index) {
            GamePlayer& player = *world.players.playerAt(index);
            const AsciiString name(("team" + std::string(player.getPlayerName().str())).c_str());
            teams.push_back(player.getDefaultTeam());
            teams.push_back(world.teams.findOrCreateTeam(name));
            teams.push_back(world.teams.findOrCreateTeam(name));
        }
        for (int32_t index = 1; index <= 4; ++index)
            for (Team* team : teams)
                if (team->getControllingPlayer() != world.players.playerAt(index) && team->getTeamID() % 3 == 2)
                    world.players.playerAt(index)->setTeamRelationship(team, NEUTRAL);
        for (int i = 0; i < OBJECT_COUNT; ++i) {
            Team* team = teams[static_cast<std::size_t>(i * 7) % teams.size()];
            objects.push_back(h.create("Dot", team));
        }
        // The flat table: each player's relation toward each other player's default team.
        for (int32_t a = 0; a < 16; ++a)
            for (int32_t b = 0; b < 16; ++b) {
                const GamePlayer* from = world.players.playerAt(a);
                const GamePlayer* to = world.players.playerAt(b);
                table[static_cast<std::size_t>(a * 16 + b)] = from != nullptr && to != nullptr ? from->relationWithTeam(to->getDefaultTeam()) : NEUTRAL;
            }
        for (Object* object : objects)
            playerOf.push_back(object->getControllingPlayer()->getPlayerIndex());
        int overridden = 0;
        pairs.reserve(PAIR_COUNT);
        for (uint32_t i = 0; i < PAIR_COUNT; ++i) {
            const int a = static_cast<int>((i * 7919u) % OBJECT_COUNT);
            const int b = static_cast<int>((i * 104729u + 13u) % OBJECT_COUNT);
            pairs.push_back({static_cast<uint16_t>(a), static_cast<uint16_t>(b)});
            overridden += objects[static_cast<std::size_t>(a)]->getRelationshipTo(objects[static_cast<std::size_t>(b)]) != flat(a, b);
        }
        // The pairs must go through the team overrides, not only the player relations.
        if (overridden == 0) {
            std::fprintf(stderr, "no pair reaches a team override\n");
            std::abort();
        }
    }
    ~Match() { h.logic.reset(); }

    Relationship flat(int a, int b) const
    {
        return table[static_cast<std::size_t>(playerOf[static_cast<std::size_t>(a)] * 16 + playerOf[static_cast<std::size_t>(b)])];
    }

    Tests::LogicTestHarness h;
    Tests::PlayerWorld world;
    SidesList sides;
    std::vector<Object*> objects;
    std::vector<int32_t> playerOf;
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    std::array<Relationship, 256> table{};
};

Match& match()
{
    static Match* world = new Match();
    return *world;
}

void BM_RelationshipThroughOverrides(benchmark::State& state)
{
    Match& m = match();
    for (auto _ : state) {
        int enemies = 0;
        for (const auto& [a, b] : m.pairs)
            enemies += m.objects[static_cast<std::size_t>(a)]->getRelationshipTo(m.objects[static_cast<std::size_t>(b)]) == ENEMIES;
        benchmark::DoNotOptimize(enemies);
    }
}
BENCHMARK(BM_RelationshipThroughOverrides)->Unit(benchmark::kMillisecond);

void BM_RelationshipFlatTable(benchmark::State& state)
{
    Match& m = match();
    for (auto _ : state) {
        int enemies = 0;
        for (const auto& [a, b] : m.pairs)
            enemies += m.flat(a, b) == ENEMIES;
        benchmark::DoNotOptimize(enemies);
    }
}
BENCHMARK(BM_RelationshipFlatTable)->Unit(benchmark::kMillisecond);

// The same table reached through the objects: each object's controlling player gives the index.
void BM_RelationshipFlatTableByObjects(benchmark::State& state)
{
    Match& m = match();
    for (auto _ : state) {
        int enemies = 0;
        for (const auto& [a, b] : m.pairs) {
            const int32_t from = m.objects[a]->getControllingPlayer()->getPlayerIndex();
            const int32_t to = m.objects[b]->getControllingPlayer()->getPlayerIndex();
            enemies += m.table[static_cast<std::size_t>(from * 16 + to)] == ENEMIES;
        }
        benchmark::DoNotOptimize(enemies);
    }
}
BENCHMARK(BM_RelationshipFlatTableByObjects)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRelationships of 1,000,000 object pairs through the team and player overrides:\n");
    reporter.printTimeRatio("BM_RelationshipThroughOverrides", "BM_RelationshipFlatTableByObjects", 2.0);
    reporter.printTimeRatio("BM_RelationshipThroughOverrides", "BM_RelationshipFlatTable", 2.0);
    benchmark::Shutdown();
    return 0;
}
