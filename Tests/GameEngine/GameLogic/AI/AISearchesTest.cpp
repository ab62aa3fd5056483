// The AI's target searches over an arena in a real partition: the enemy search with and without an
// attack-priority set, the ally and repulsor searches, and the scan range of a unit.
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "Tests/Support/SearchArena.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Records the candidates that reach it (the last filter of the list) and accepts them all.
class RecordingFilter : public PartitionFilter {
public:
    // Returns true every time, so recording changes no search result; what lands in `seen` shows
    // which objects got past the filters before this one.
    bool allow(const Object& other) const override
    {
        seen.push_back(&other);
        return true;
    }
    // Mutable because `allow` is const in the filter interface yet has to append here. The order
    // is the order of the calls, and an object offered twice would appear twice.
    mutable std::vector<const Object*> seen;
};

// One priority search: enemies of the given types at the given x (the searcher stands at x 10),
// the distance modifier, and the index of the expected winner (-1: none).
struct PriorityCase {
    const char* what;
    std::vector<std::pair<const char*, float>> targets;
    float modifier;
    int winner;
};

// The scores noted beside the cases fit priority minus the whole number of modifiers in the
// distance. With modifier 10, a Grunt at x 22 is 12 away and scores 5 - 1 = 4, while a Brute at x
// 62 is 52 away and scores 10 - 5 = 5. Results below 1 are raised to 1, so the -5 and -28 of the
// far pair tie and the higher priority decides. A modifier of 0 or less switches the distance term
// off.
TEST(AISearchesTest, PrioritySetScoresPriorityLessDistance)
{
    // Priorities: Grunt 5, Sixer 6, Brute 10, Dud 0, Carrier 1 (carrying a Brute in its case).
    const std::vector<PriorityCase> cases = {
        {"every candidate at priority 0", {{"Dud", 22}, {"Dud", 62}}, 10.0f, -1},
        {"far 10 still scores above near 5", {{"Grunt", 22}, {"Brute", 62}}, 10.0f, 1},  // 4 against 5
        {"far 10 scores below near 5", {{"Grunt", 22}, {"Brute", 82}}, 10.0f, 0},        // 4 against 3
        {"equal scores: the higher priority", {{"Grunt", 12}, {"Sixer", 22}}, 10.0f, 1}, // 5 and 5
        {"equal scores and priorities: the nearer", {{"Grunt", 42}, {"Grunt", 22}}, 0.0f, 1},
        {"scores are at least 1", {{"Grunt", 112}, {"Brute", 392}}, 10.0f, 1}, // -5 and -28 become 1
        {"no distance term at 0", {{"Grunt", 12}, {"Brute", 392}}, 0.0f, 1},
        {"no distance term below 0", {{"Grunt", 12}, {"Brute", 392}}, -5.0f, 1},
        {"a container scores its best passenger", {{"Grunt", 12}, {"Carrier", 32}}, 0.0f, 1},
    };
    // Each case builds its own arena, because placed objects, the modifier and the default set
    // changed below would otherwise carry over into the next one.
    for (const PriorityCase& c : cases) {
        SearchArena arena;
        arena.ai().data.attackPriorityDistanceModifier = c.modifier;
        Object* scout = arena.place("Scout", 1, 10.0f);
        std::vector<Object*> targets;
        // Targets are pushed in table order, which is what lets `winner` serve as an index into
        // this vector.
        for (const auto& [type, x] : c.targets)
            targets.push_back(arena.place(type, 2, x));
        // The passenger belongs to player 3, an ally of the scout's player 1, so it can't win by
        // itself. Its priority 10 counts through the Carrier, which then beats the Grunt's 5
        // although its own priority is 1.
        for (Object* target : targets)
            if (target->getContain() != nullptr)
                SearchArena::putInside(arena.place("Brute", 3, 300.0f, 300.0f), target); // no candidate itself
        NamedPrioritySet set;
        set.priorities = {{"Grunt", 5}, {"Sixer", 6}, {"Brute", 10}, {"Dud", 0}, {"Carrier", 1}};
        Object* found = arena.ai().findClosestEnemy(*scout, 500.0f, 0, &set, nullptr);
        // The test for a negative winner has to come before the cast, since -1 as a size_t would
        // index far past the end.
        EXPECT_EQ(found, c.winner < 0 ? nullptr : targets[static_cast<std::size_t>(c.winner)]) << c.what;
        // Without a set, and with the script engine's default set, the nearest wins.
        Object* nearest = arena.ai().findClosestEnemy(*scout, 500.0f, 0, nullptr, nullptr);
        // A filter list ends at a null pointer, so this one is empty and the grid query rejects
        // nothing. It gives an independent answer for the nearest object.
        PartitionFilter* everything[] = {nullptr};
        EXPECT_EQ(nearest, arena.fixture.grid.closestObjectToObject(*scout, 500.0f, FROM_BOUNDINGSPHERE_2D, everything))
            << c.what;
        // The same set that ranked the targets above is now the default one, and passing it must
        // no longer rank anything: in the second case the winner changes from the Brute at 62 to
        // the Grunt at 22.
        arena.fixture.harness.scripts.defaultPrioritySet = &set;
        EXPECT_EQ(arena.ai().findClosestEnemy(*scout, 500.0f, 0, &set, nullptr), nearest) << c.what;
    }
}

TEST(AISearchesTest, EnemySearchHandsOnlyLiveEnemiesThatAreNoBuildingsToTheExtraFilter)
{
    // Everything placed before `enemy` is nearer to the scout and must be refused for a different
    // reason: ally, building, dead, stealthed. If one of those checks were lost, that object would
    // win instead.
    SearchArena arena;
    Object* scout = arena.place("Scout", 1, 10.0f);
    Object* ally = arena.place("Grunt", 3, 14.0f);
    Object* shed = arena.place("Shed", 2, 16.0f);
    Object* dead = arena.place("Grunt", 2, 18.0f);
    dead->setEffectivelyDead(true);
    Object* hidden = arena.place("Grunt", 2, 20.0f);
    hidden->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED));
    Object* enemy = arena.place("Grunt", 2, 40.0f);
    RecordingFilter extra;
    EXPECT_EQ(arena.ai().findClosestEnemy(*scout, 100.0f, 0, nullptr, &extra), enemy);
    // Comparing the whole list also checks the order of the filters: the refused objects must be
    // dropped before the extra filter is asked.
    EXPECT_EQ(extra.seen, std::vector<const Object*>{enemy});
    (void)ally;

    // Buildings are allowed on request.
    EXPECT_EQ(arena.ai().findClosestEnemy(*scout, 100.0f, ENEMY_SEARCH_ALLOW_BUILDINGS, nullptr, nullptr), shed);
    // A searcher that cannot attack finds nothing attackable.
    Object* unarmed = arena.place("Grunt", 1, 12.0f);
    // The enemy at x 40 is only 28 away, so the null result comes from the searcher having no
    // weapon and not from the range.
    EXPECT_EQ(arena.ai().findClosestEnemy(*unarmed, 100.0f, ENEMY_SEARCH_ATTACKABLE, nullptr, nullptr), nullptr);
}

TEST(AISearchesTest, EnemySearchLooksAgainIntoACellOfAlliesWhenOneOfThemMayBeAnEnemy)
{
    // Three allies share the cell from x 50 to 60 (cells of 10), an enemy stands out of range; the
    // search passes over a cell (and a block of cells) of allies, and each change makes one of the
    // four the nearest enemy.
    struct Case {
        const char* what;
        // Receives the three allies at indices 0 to 2 and the distant enemy at index 3.
        std::function<Object*(SearchArena&, const std::vector<Object*>&)> change; // answers the enemy
    };
    const std::vector<Case> cases = {
        {"an ally that changes teams where it stands",
         [](SearchArena& arena, const std::vector<Object*>& allies) {
             // Nothing moves and the grid isn't updated, so the team change alone must make the
             // search look into the cell again.
             allies[1]->setTeam(&arena.fixture.harness.players.player(2).team);
             return allies[1];
         }},
        {"the allies' player turns enemy",
         [](SearchArena& arena, const std::vector<Object*>& allies) {
             // No object is touched here, only the relation between two players. All three former
             // allies become enemies, and the one at x 51 is the nearest.
             arena.fixture.harness.players.setRelation(1, 3, ENEMIES);
             return allies[0];
         }},
        {"an enemy that walks into the cell",
         [](SearchArena& arena, const std::vector<Object*>& allies) {
             allies[3]->setPosition({57.0f, 205.0f, 0.0f});
             // The grid update follows the move so that the object is filed under its new cell
             // before the next search.
             arena.fixture.grid.update();
             return allies[3];
         }},
        {"an enemy that walks into the empty cell beside it",
         [](SearchArena& arena, const std::vector<Object*>& allies) {
             allies[3]->setPosition({67.0f, 205.0f, 0.0f});
             arena.fixture.grid.update();
             return allies[3];
         }},
        {"the allies leave and an enemy walks in",
         [](SearchArena& arena, const std::vector<Object*>& allies) {
             for (std::size_t i = 0; i < 3; ++i)
                 allies[i]->setPosition({400.0f + 2.0f * static_cast<float>(i), 205.0f, 0.0f});
             // This update comes before the enemy moves, so the allies' departure and the enemy's
             // arrival reach the grid as two separate changes.
             arena.fixture.grid.update();
             allies[3]->setPosition({65.0f, 205.0f, 0.0f});
             arena.fixture.grid.update();
             return allies[3];
         }},
    };
    for (const Case& c : cases) {
        SearchArena arena;
        Object* scout = arena.place("Scout", 1, 10.0f, 205.0f);
        std::vector<Object*> allies;
        for (float x : {51.0f, 53.0f, 55.0f})
            allies.push_back(arena.place("Grunt", 3, x, 205.0f));
        allies.push_back(arena.place("Grunt", 2, 300.0f, 205.0f)); // out of range
        // This first search is part of the setup: it passes over the cell while it holds only
        // allies. If an outdated result for that cell were kept, the search after the change would
        // still return null.
        ASSERT_EQ(arena.ai().findClosestEnemy(*scout, 100.0f, 0, nullptr, nullptr), nullptr) << c.what;
        Object* enemy = c.change(arena, allies);
        EXPECT_EQ(arena.ai().findClosestEnemy(*scout, 100.0f, 0, nullptr, nullptr), enemy) << c.what;
    }
}

TEST(AISearchesTest, AllyAndRepulsorSearches)
{
    // Two nearer objects must be passed over before the ally at x 30: an enemy Grunt at 14 and an
    // allied building at 16.
    SearchArena arena;
    Object* scout = arena.place("Scout", 1, 10.0f);
    arena.place("Grunt", 2, 14.0f);
    arena.place("Shed", 3, 16.0f);
    Object* friendUnit = arena.place("Grunt", 3, 30.0f);
    EXPECT_EQ(arena.ai().findClosestAlly(*scout, 100.0f, 0), friendUnit);

    Object* repulsor = arena.place("Dud", 2, 50.0f);
    repulsor->setStatus(objectStatusBit(OBJECT_STATUS_REPULSOR));
    Object* sneaky = arena.place("Dud", 2, 40.0f);
    sneaky->setStatus(objectStatusBit(OBJECT_STATUS_REPULSOR) | objectStatusBit(OBJECT_STATUS_STEALTHED));
    // With the switch off the search returns null although a visible repulsor stands 40 away.
    arena.ai().data.enableRepulsors = false;
    EXPECT_EQ(arena.ai().findClosestRepulsor(*scout, 100.0f), nullptr);
    arena.ai().data.enableRepulsors = true;
    EXPECT_EQ(arena.ai().findClosestRepulsor(*scout, 100.0f), repulsor) << "the stealthed one stays hidden";
    // The expected result relies on `setStatus` adding to the bits set earlier, as the object must
    // still count as a repulsor. Once detected it wins, being at x 40 against 50.
    sneaky->setStatus(objectStatusBit(OBJECT_STATUS_DETECTED));
    EXPECT_EQ(arena.ai().findClosestRepulsor(*scout, 100.0f), sneaky);
}

TEST(AISearchesTest, ScanRangeFollowsGuardAndAttitudeUnlessContained)
{
    // The modifiers all differ, so a wrong choice shows up in the result. The base range is 100,
    // and guard and attitude multiply: a computer's aggressive unit on outer guard gets 100 * 5 *
    // 2.5 = 1250.
    SearchArena arena;
    TAiData& data = arena.ai().data;
    data.guardInnerModifierHuman = 2.0f;
    data.guardOuterModifierHuman = 3.0f;
    data.guardInnerModifierAI = 4.0f;
    data.guardOuterModifierAI = 5.0f;
    data.alertRangeModifier = 1.5f;
    data.aggressiveRangeModifier = 2.5f;
    Object* scout = arena.place("Scout", 1, 10.0f);
    // The cast reaches the test AI's `moodFlags` and `attitude`, which the loop writes directly.
    auto* ai = dynamic_cast<TestAIUpdate*>(scout->getAI());
    ASSERT_NE(ai, nullptr);
    constexpr uint32_t human = MOOD_HUMAN;
    constexpr uint32_t computer = MOOD_COMPUTER;
    struct Case {
        const char* what;
        uint32_t mood;
        int32_t attitude;
        uint32_t flags;
        float range;
    };
    for (const Case& c : {
             // The unit is aggressive, but without VISION_ATTITUDE in the flags its attitude is
             // ignored and the range stays 100.
             Case{"plain", computer, ATTITUDE_AGGRESSIVE, 0, 100.0f},
             Case{"human inner guard", human, ATTITUDE_NORMAL, VISION_GUARD | VISION_GUARD_INNER, 200.0f},
             Case{"human outer guard", human, ATTITUDE_NORMAL, VISION_GUARD, 300.0f},
             Case{"computer inner guard", computer, ATTITUDE_NORMAL, VISION_GUARD | VISION_GUARD_INNER, 400.0f},
             Case{"computer outer guard", computer, ATTITUDE_NORMAL, VISION_GUARD, 500.0f},
             Case{"alert", computer, ATTITUDE_ALERT, VISION_ATTITUDE, 150.0f},
             Case{"aggressive on guard", computer, ATTITUDE_AGGRESSIVE, VISION_ATTITUDE | VISION_GUARD, 1250.0f},
             Case{"asleep", computer, ATTITUDE_SLEEP, VISION_ATTITUDE, 0.0f},
             Case{"passive", computer, ATTITUDE_PASSIVE, VISION_ATTITUDE, 100.0f},
             Case{"a human's unit has no attitude", human, ATTITUDE_SLEEP, VISION_ATTITUDE, 100.0f},
         }) {
        // One scout serves all cases, so mood and attitude are both set every time and nothing is
        // left from the case before.
        ai->moodFlags = c.mood;
        ai->attitude = c.attitude;
        EXPECT_FLOAT_EQ(arena.ai().adjustedVisionRange(*scout, c.flags), c.range) << c.what;
    }

    // Garrisoned: the weapon's range, whatever guard and attitude say.
    Object* carrier = arena.place("Carrier", 1, 60.0f);
    SearchArena::putInside(scout, carrier);
    ai->attitude = ATTITUDE_SLEEP;
    // The mood is still human from the last case, so in the open these flags would give the outer
    // guard range of 300. Inside the carrier the modifiers are skipped and the range of the weapon
    // in slot 0 is returned.
    EXPECT_FLOAT_EQ(arena.ai().adjustedVisionRange(*scout, VISION_GUARD | VISION_ATTITUDE),
                    scout->getWeaponSet()->weaponInSlot(0)->getAttackRange(scout));
    EXPECT_GT(arena.ai().adjustedVisionRange(*scout, 0), 100.0f) << "the gun outranges the eyes";
    EXPECT_EQ(arena.ai().adjustedVisionRange(*arena.place("Grunt", 1, 80.0f), 0), 0.0f) << "no AI module";
}

} // namespace
