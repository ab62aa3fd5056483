// Object::getRelationshipTo over 1,000,000 pairs of 1,000 objects owned by four players of a match
// (three teams of the team factory each, with player relations from the sides, the players' team
// overrides and the teams' own overrides on top; set-up asserts that pairs reach the team overrides,
// against the players' relations in a flat table) against the floor of any lookup that asks the
// objects: reading one byte of each of the two. After the runs the ratio is printed (goal: at most
// 1.5x).
#include "Benchmarks/Support/RatioReporter.h"
#include "Tests/Support/TeamFixture.h"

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
        f.addSide("", false);
        const char* const names[] = {"PlyrA", "PlyrB", "PlyrC", "PlyrD"};
        for (const char* name : names) {
            NameKeyDictionary side;
            side.setAsciiString(Tests::TeamFixture::key("playerName"), AsciiString(name));
            side.setBool(Tests::TeamFixture::key("playerIsHuman"), false);
            side.setAsciiString(Tests::TeamFixture::key("playerEnemies"), AsciiString("PlyrA PlyrB PlyrC PlyrD"));
            side.setAsciiString(Tests::TeamFixture::key("playerAllies"), AsciiString(name == names[0] ? "PlyrB" : ""));
            f.sides.addSide(side);
            f.addTeam(("team" + std::string(name)).c_str(), name, true);
            f.addTeam(("squad" + std::string(name)).c_str(), name, false);
        }
        f.players.newGame();
        // Two more teams per player; the players override every other player's first extra team,
        // and the second extra teams override some teams and players of their own.
        std::vector<GameTeam*> teams;
        for (int32_t index = 1; index <= 4; ++index) {
            GamePlayer& player = *f.players.playerAt(index);
            const AsciiString name(("squad" + std::string(player.getPlayerName().str())).c_str());
            teams.push_back(f.defaultTeam(player));
            teams.push_back(f.teams.createTeam(name));
            teams.push_back(f.teams.createTeam(name));
        }
        for (int32_t index = 1; index <= 4; ++index)
            for (GameTeam* team : teams)
                if (team->getControllingPlayer() != f.players.playerAt(index) && team->getTeamID() % 3 == 2)
                    f.players.playerAt(index)->setTeamRelationship(team, NEUTRAL);
        for (std::size_t i = 2; i < teams.size(); i += 3) {
            teams[i]->setOverrideTeamRelationship(teams[(i + 4) % teams.size()]->getTeamID(), ALLIES);
            teams[i]->setOverridePlayerRelationship(static_cast<int32_t>(i % 4) + 1, ALLIES);
        }
        for (int i = 0; i < OBJECT_COUNT; ++i) {
            GameTeam* team = teams[static_cast<std::size_t>(i * 7) % teams.size()];
            objects.push_back(f.harness.create("TankB", team));
        }
        // The flat table: each player's relation toward each other player's default team.
        for (int32_t a = 0; a < 16; ++a)
            for (int32_t b = 0; b < 16; ++b) {
                const GamePlayer* from = f.players.playerAt(a);
                const GamePlayer* to = f.players.playerAt(b);
                table[static_cast<std::size_t>(a * 16 + b)] =
                    from != nullptr && to != nullptr ? from->relationWithTeam(to->getDefaultTeam()) : NEUTRAL;
            }
        for (Object* object : objects)
            playerOf.push_back(object->getControllingPlayer()->getPlayerIndex());
        int overridden = 0;
        pairs.reserve(PAIR_COUNT);
        for (uint32_t i = 0; i < PAIR_COUNT; ++i) {
            const int a = static_cast<int>((i * 7919u) % OBJECT_COUNT);
            const int b = static_cast<int>((i * 104729u + 13u) % OBJECT_COUNT);
            pairs.push_back({static_cast<uint16_t>(a), static_cast<uint16_t>(b)});
            overridden += objects[static_cast<std::size_t>(a)]->getRelationshipTo(
                              objects[static_cast<std::size_t>(b)]) != flat(a, b);
        }
        // The pairs must go through the team overrides, not only the player relations.
        if (overridden == 0) {
            std::fprintf(stderr, "no pair reaches a team override\n");
            std::abort();
        }
    }

    Relationship flat(int a, int b) const
    {
        return table[static_cast<std::size_t>(playerOf[static_cast<std::size_t>(a)] * 16 +
                                              playerOf[static_cast<std::size_t>(b)])];
    }

    Tests::TeamFixture f;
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
            enemies += m.objects[static_cast<std::size_t>(a)]->getRelationshipTo(
                           m.objects[static_cast<std::size_t>(b)]) == ENEMIES;
        benchmark::DoNotOptimize(enemies);
    }
}
BENCHMARK(BM_RelationshipThroughOverrides)->Unit(benchmark::kMillisecond);

// The floor of any lookup that asks the objects: only one status byte of each of the two objects is
// read, and nothing else.
void BM_ReadBothObjectsOnly(benchmark::State& state)
{
    Match& m = match();
    for (auto _ : state) {
        int defectors = 0;
        for (const auto& [a, b] : m.pairs)
            defectors += m.objects[a]->isUndetectedDefector() + m.objects[b]->isUndetectedDefector();
        benchmark::DoNotOptimize(defectors);
    }
}
BENCHMARK(BM_ReadBothObjectsOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRelationships of 1,000,000 object pairs through the team and player overrides:\n");
    reporter.printTimeRatio("BM_RelationshipThroughOverrides", "BM_ReadBothObjectsOnly", 1.5);
    benchmark::Shutdown();
    return 0;
}
