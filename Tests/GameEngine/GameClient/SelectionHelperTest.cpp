/*
 * Checks how drawables under the pointer become a pick mask, a filtered list, or a decision
 * between giving an order and changing the selection. Each test builds a SelectionWorld, which
 * loads small object and weapon definitions, sets the local player's relations to three others and
 * puts a scripted client behind the global client pointers. Tests then steer the helpers through
 * shared state: the fake UI's modes, selection and pending button, and the client's scripted
 * answer. That state outlives a single check, so modes and answers have to be set before the call
 * they concern and put back before the next one.
 */
#include "GameEngine/GameClient/SelectionHelpers.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/DrawableFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tests;

namespace {

// Adjacent literals join into one definition text, so each line needs its own line feed to stay
// separate from the next. SelHouse and SelChute both carry the TestContain module, which the tests
// later reach by a cast; only SelHouse is also a STRUCTURE.
const char* const SelectionTypes = "Object SelUnit\n  KindOf = SELECTABLE VEHICLE\nEnd\n"
                                   "Object SelMan\n  KindOf = SELECTABLE INFANTRY\nEnd\n"
                                   "Object SelRock\n  KindOf = FORCEATTACKABLE\nEnd\n"
                                   "Object SelAlways\n  KindOf = ALWAYS_SELECTABLE\nEnd\n"
                                   "Object SelTree\n  KindOf = SHRUBBERY\nEnd\n"
                                   "Object SelFlamer\n  KindOf = SELECTABLE VEHICLE\n"
                                   "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY SelTorch\n  End\nEnd\n"
                                   "Object SelHouse\n  KindOf = SELECTABLE STRUCTURE\n"
                                   "  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n"
                                   "Object SelChute\n  KindOf = SELECTABLE\n"
                                   "  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n";

// The local player is 1 (own); 2 is an enemy, 3 neutral, 4 allied.
constexpr int32_t OWN = 1;
// These are player numbers without meaning of their own: the relations set in SelectionWorld's
// constructor make them enemy, neutral and ally, and only as seen from OWN.
constexpr int32_t ENEMY = 2;
constexpr int32_t NEUTRAL_PLAYER = 3;
constexpr int32_t ALLY = 4;

// A game client whose command translator answers `order` for every evaluated click.
class TranslatingClient : public TestGameClient {
public:
    // Stands in for the real evaluation: the position is ignored, and every call leaves one entry
    // in asked and one in modes, so tests can count the evaluations as well as read the result.
    int32_t forwardToCommandTranslator(Drawable* drawable, const Coord3D&, int32_t mode) override
    {
        asked.push_back(drawable);
        modes.push_back(mode);
        return order;
    }
    // Zero means the translator would order nothing, so by default an evaluated click is no
    // command; tests set 1 to get one.
    int32_t order = 0;
    std::vector<Drawable*> asked;
    std::vector<int32_t> modes;
};

// The fixture of all tests here. It replaces global client pointers for its lifetime and restores
// them at the end, which is why it can't be copied: a second copy would undo the same replacement
// twice.
class SelectionWorld {
public:
    SelectionWorld()
    {
        std::string message;
        // SelFlamer's weapon set names SelTorch, so the weapon is defined before the object types
        // are loaded.
        EXPECT_EQ(loadDefinitionText(definitionBlockTable(), "Weapon SelTorch\n  DamageType = FLAME\nEnd\n", &message,
                                     INI_LOAD_NORMAL, "Weapon.ini"),
                  ErrorCode{})
            << message;
        c.h.load(SelectionTypes);
        FakePlayerList& players = c.h.players;
        players.setRelation(OWN, OWN, ALLIES);
        players.setRelation(OWN, ENEMY, ENEMIES);
        players.setRelation(OWN, NEUTRAL_PLAYER, NEUTRAL);
        players.setRelation(OWN, ALLY, ALLIES);
        // The previous client is remembered only after the harness member has been built, so the
        // destructor returns to the state that the harness set up.
        m_savedClient = TheGameClient;
        TheGameClient = &client;
        TheThingClient = &client;
    }
    // The drawables have to go here, in the destructor's body, while the client, the weapons and
    // the harness with its objects all still exist. TheGameClient keeps pointing at this client
    // until its list is empty.
    ~SelectionWorld()
    {
        TheThingClient = &c.h.client;
        // Takes the head anew each time, because discarding a drawable removes it from the list
        // being walked.
        while (client.drawableListHead() != nullptr)
            client.discardDrawable(client.drawableListHead());
        TheGameClient = m_savedClient;
    }
    SelectionWorld(const SelectionWorld&) = delete;
    SelectionWorld& operator=(const SelectionWorld&) = delete;

    // A new object of the player with its drawable bound (the logic's requests do that in a game).
    Drawable* make(const char* type, int32_t player)
    {
        Object* object = c.h.create(type, c.h.players.player(player).getDefaultTeam());
        object->getDrawable()->bindToObject(object);
        return object->getDrawable();
    }
    // Changes the status only in the local player's view; the object's entries for other players
    // stay as they were.
    void setShroud(Drawable* drawable, int32_t status)
    {
        c.h.partition.records.at(drawable->getObject())->shroudedStatus[OWN] = status;
    }

    // Declared first, so it is built before the weapon store and the client and destroyed after
    // them.
    ClientHarness c;
    WeaponStore weapons;
    TranslatingClient client;

private:
    GameClient* m_savedClient;
};

// The masks are sums of bits. The base is 4 and force-attack adds 32, giving 36. A pending button
// with both options adds 8 for shrubbery and 16 for mines: 4 + 8 + 16 = 28, or 60 with
// force-attack.
TEST(SelectionHelperTest, PickMasks)
{
    SelectionWorld world;
    CommandButton button{AsciiString("SelButton")};
    button.definition().options = ALLOW_SHRUBBERY_TARGET | ALLOW_MINE_TARGET;
    EXPECT_EQ(currentPickMask(false), 4u);
    EXPECT_EQ(currentPickMask(true), 36u);
    world.c.ui.pending = &button;
    EXPECT_EQ(currentPickMask(false), 28u);
    EXPECT_EQ(currentPickMask(true), 60u);
    button.definition().options = ALLOW_MINE_TARGET;
    EXPECT_EQ(currentPickMask(false), 20u) << "each option adds its own bit";
    world.c.ui.pending = nullptr;
    world.c.ui.selection = {world.make("SelUnit", ENEMY), world.make("SelUnit", OWN)};
    EXPECT_EQ(currentPickMask(true), 36u) << "another player's drawable first: the selection is not examined";
    Drawable* flamer = world.make("SelFlamer", OWN);
    // The flamer stands second on purpose: the weapons of the whole own selection count, not just
    // those of its first drawable. The shrubbery bit then turns 36 into 44.
    world.c.ui.selection = {world.make("SelUnit", OWN), flamer};
    EXPECT_EQ(currentPickMask(true), 44u) << "a flame weapon in an own selection picks shrubbery";
    EXPECT_EQ(currentPickMask(false), 4u) << "only in force-attack mode";
    world.c.ui.selection = {world.make("SelUnit", ENEMY), flamer};
    EXPECT_EQ(currentPickMask(true), 36u) << "another player's drawable first, whatever the weapons";
}

TEST(SelectionHelperTest, FilterKindsInAndOutOfForceAttack)
{
    SelectionWorld world;
    const auto bit = [](const char* name) { return KindOfMaskType::bitOf(name); };
    struct Case {
        bool forceAttack;
        bool selectable, forceAttackable, alwaysSelectable, shrubbery, mine;
    };
    for (const Case& c : {Case{false, true, false, true, false, false}, Case{true, true, true, false, false, false}}) {
        world.c.ui.forceAttack = c.forceAttack;
        // Built after the mode is set, because the filter takes its mode and kinds from the UI
        // when it is constructed.
        const SelectionFilter filter;
        EXPECT_EQ(filter.forceAttack, c.forceAttack);
        EXPECT_EQ(filter.drawables, nullptr);
        EXPECT_EQ(filter.kindMask.test(bit("SELECTABLE")), c.selectable) << c.forceAttack;
        EXPECT_EQ(filter.kindMask.test(bit("FORCEATTACKABLE")), c.forceAttackable) << c.forceAttack;
        EXPECT_EQ(filter.kindMask.test(bit("ALWAYS_SELECTABLE")), c.alwaysSelectable) << c.forceAttack;
        EXPECT_EQ(filter.kindMask.test(bit("SHRUBBERY")), c.shrubbery) << c.forceAttack;
        EXPECT_EQ(filter.kindMask.test(bit("MINE")), c.mine) << c.forceAttack;
    }
}

// Shroud status 3 hides an object and 1 does not. Stealth hides it too unless the detected bit is
// also set, so an enemy with both bits is collected. Neither matters for own and allied objects.
TEST(SelectionHelperTest, FogAndStealthHideOnlyEnemiesAndNeutrals)
{
    SelectionWorld world;
    constexpr uint64_t STEALTHED = uint64_t{1} << OBJECT_STATUS_STEALTHED;
    constexpr uint64_t DETECTED = uint64_t{1} << OBJECT_STATUS_DETECTED;
    struct Case {
        int32_t player;
        int32_t shroud;
        uint64_t status;
        bool collected;
    };
    const Case cases[] = {
        {ENEMY, 1, 0, true},
        {ENEMY, 3, 0, false},
        {NEUTRAL_PLAYER, 3, 0, false},
        {ALLY, 3, 0, true},
        {OWN, 3, 0, true},
        {ENEMY, 1, STEALTHED, false},
        {ENEMY, 1, STEALTHED | DETECTED, true},
        {NEUTRAL_PLAYER, 1, STEALTHED, false},
        {ALLY, 1, STEALTHED, true},
    };
    for (const Case& c : cases) {
        Drawable* drawable = world.make("SelUnit", c.player);
        world.setShroud(drawable, c.shroud);
        drawable->getObject()->setStatus(c.status);
        std::vector<Drawable*> list;
        SelectionFilter filter;
        filter.drawables = &list;
        const std::string what = "player " + std::to_string(c.player) + " shroud " + std::to_string(c.shroud) +
                                 " status " + std::to_string(c.status);
        EXPECT_EQ(collectSelectableDrawable(drawable, &filter), c.collected) << what;
        EXPECT_EQ(list.size(), c.collected ? 1u : 0u) << what;
    }

    SelectionFilter noList;
    // An own unit would pass every other condition, so the refusal comes from the missing list
    // alone.
    EXPECT_FALSE(collectSelectableDrawable(world.make("SelUnit", OWN), &noList)) << "a filter without a list";
    std::vector<Drawable*> list;
    SelectionFilter filter;
    filter.drawables = &list;
    EXPECT_FALSE(collectSelectableDrawable(world.make("SelTree", OWN), &filter)) << "a kind the filter leaves out";
}

// The call succeeds for both kinds of container; what differs is the drawable that lands in the
// list. With enclosing false the chute is listed in place of its rider, with enclosing true the
// rider itself.
TEST(SelectionHelperTest, AnUnselectablePassengerOfANonEnclosingContainerBringsTheContainer)
{
    SelectionWorld world;
    for (const bool enclosing : {false, true}) {
        Drawable* chute = world.make("SelChute", OWN);
        Drawable* rider = world.make("SelMan", OWN);
        dynamic_cast<TestContain*>(chute->getObject()->getContain())->enclosing = enclosing;
        rider->getObject()->friend_setContainedBy(chute->getObject());
        rider->getObject()->setSelectable(false);
        std::vector<Drawable*> list;
        SelectionFilter filter;
        filter.drawables = &list;
        EXPECT_TRUE(collectSelectableDrawable(rider, &filter)) << enclosing;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], enclosing ? rider : chute)
            << (enclosing ? "an enclosing container: the passenger" : "the container stands for its rider");
        // Unties the rider from its container, so no such link is left when the world is torn
        // down.
        rider->getObject()->friend_setContainedBy(nullptr);
    }
    Drawable* loose = world.make("SelMan", OWN);
    loose->getObject()->setSelectable(false);
    std::vector<Drawable*> list;
    SelectionFilter filter;
    filter.drawables = &list;
    EXPECT_FALSE(collectSelectableDrawable(loose, &filter)) << "unselectable and in no container";
}

TEST(SelectionHelperTest, CommandClickRules)
{
    SelectionWorld world;
    Drawable* tank = world.make("SelUnit", OWN);
    Drawable* man = world.make("SelMan", OWN);
    Drawable* enemy = world.make("SelUnit", ENEMY);
    Drawable* enemy2 = world.make("SelUnit", ENEMY);
    Drawable* friendly = world.make("SelUnit", ALLY);
    Drawable* bystander = world.make("SelUnit", NEUTRAL_PLAYER);
    Drawable* ownTarget = world.make("SelUnit", OWN);
    // With a translator that always has an order, a false result in the table comes from the rules
    // themselves and not from its answer.
    world.client.order = 1;

    struct Case {
        const char* what;
        std::vector<Drawable*> selection;
        std::vector<Drawable*> candidates;
        bool isClick;
        bool expected;
        // Tells apart two ways to the same result: a click on one enemy is a command because the
        // translator has an order, while a click on two enemies is one without asking it.
        int asked; // evaluations by the command translator
    };
    const std::vector<Case> cases = {
        {"a: an allied object among the selection", {tank, friendly}, {enemy}, true, false, 0},
        {"a: a neutral object among the selection", {tank, bystander}, {enemy}, true, false, 0},
        {"c: nothing own selected", {}, {enemy}, true, false, 0},
        {"d: a click on one enemy asks the translator", {tank, man}, {enemy}, true, true, 1},
        {"d: a drag over one enemy", {tank}, {enemy}, false, false, 0},
        {"d: a click on two enemies", {tank}, {enemy, enemy2}, true, true, 0},
        {"d: a drag over two enemies", {tank}, {enemy, enemy2}, false, false, 0},
        {"e: a click on one own unit asks", {tank}, {ownTarget}, true, true, 1},
        {"e: two own units", {tank}, {ownTarget, man}, true, false, 0},
        {"f: a click on one ally asks", {tank}, {friendly}, true, true, 1},
        {"h: a click on one neutral asks", {tank}, {bystander}, true, true, 1},
        {"h: a drag over one neutral", {tank}, {bystander}, false, false, 0},
        {"i: no candidate, a click", {tank}, {}, true, true, 0},
        {"i: no candidate, a drag", {tank}, {}, false, false, 0},
    };
    for (const Case& c : cases) {
        world.client.asked.clear();
        SelectionCounts counts;
        EXPECT_EQ(isCommandClick(&c.selection, &c.candidates, &counts, c.isClick), c.expected) << c.what;
        EXPECT_EQ(static_cast<int>(world.client.asked.size()), c.asked) << c.what;
        // Every evaluation made on the way must use mode 2, whichever rule asked for it.
        for (int32_t mode : world.client.modes)
            EXPECT_EQ(mode, 2) << c.what;
        world.client.modes.clear();
    }

    // The same click on one enemy was a command in the table; now the translator's zero decides
    // against it. The counts are filled in all the same.
    world.client.order = 0;
    const std::vector<Drawable*> own = {tank};
    const std::vector<Drawable*> one = {enemy};
    const std::vector<Drawable*> ownUnit = {ownTarget};
    SelectionCounts counts;
    EXPECT_FALSE(isCommandClick(&own, &one, &counts, true)) << "the translator would order nothing";
    EXPECT_EQ(counts.selectedOwn, 1);
    EXPECT_EQ(counts.candidateEnemies, 1);

    world.client.order = 1;
    // Without this mode a click on one own unit is a command, as in the table, so the mode alone
    // turns the result.
    world.c.ui.preferSelection = true;
    SelectionCounts prefer;
    EXPECT_FALSE(isCommandClick(&own, &ownUnit, &prefer, true)) << "prefer-selection mode";
    world.c.ui.preferSelection = false;

    {
        // The replacement settings live only in this block, so the global pointer is put back
        // before they go out of scope and would leave it dangling.
        GlobalData* const savedSettings = TheWritableGlobalData;
        GlobalData settings;
        settings.useAlternateMouse = true;
        TheWritableGlobalData = &settings;
        SelectionCounts alternate;
        EXPECT_FALSE(isCommandClick(&own, &one, &alternate, true)) << "the alternate mouse";
        TheWritableGlobalData = savedSettings;
    }

    // Exactly one of the two force modes is on in each pass: force-attack first, then force-move.
    // The zero counts show that the function leaves before it looks at either list.
    for (const bool attack : {true, false}) {
        world.c.ui.forceAttack = attack;
        world.c.ui.forceMove = !attack;
        SelectionCounts forced;
        EXPECT_FALSE(isCommandClick(&own, &one, &forced, true)) << attack;
        EXPECT_EQ(forced.selectedOwn, 0) << "force modes count nothing";
        EXPECT_EQ(forced.candidateEnemies, 0);
    }
    // The last pass leaves force-move on, which would also turn down the garrison orders below.
    world.c.ui.forceAttack = false;
    world.c.ui.forceMove = false;

    {
        // Own infantry and one empty neutral building the player may garrison: an order, for a click
        // and a drag, without asking the translator (which would order nothing here).
        ActionManager actions;
        // Constructing the manager is expected to register it as the global one; without that the
        // garrison checks would have no manager to consult, so the test stops here.
        ASSERT_EQ(TheActionManager, &actions);
        Drawable* house = world.make("SelHouse", NEUTRAL_PLAYER);
        dynamic_cast<TestContain*>(house->getObject()->getContain())->garrisonable = true;
        // With the translator answering zero, a true result can only come from the garrison rule.
        world.client.order = 0;
        const std::vector<Drawable*> infantry = {man};
        const std::vector<Drawable*> building = {house};
        for (const bool click : {true, false}) {
            world.client.asked.clear();
            SelectionCounts garrison;
            EXPECT_TRUE(isCommandClick(&infantry, &building, &garrison, click)) << click;
            EXPECT_EQ(garrison.candidateGarrisonable, 1);
            EXPECT_TRUE(world.client.asked.empty()) << click;
        }
        // The same building with a tank selected falls back to the ordinary rule for neutrals,
        // under which a drag is no command.
        SelectionCounts vehicles;
        EXPECT_FALSE(isCommandClick(&own, &building, &vehicles, false)) << "no infantry: a drag over a neutral";
    }

    // Each of the three pointers is null in turn, with the others valid, and each alone is enough
    // for a plain false.
    SelectionCounts missing;
    EXPECT_FALSE(isCommandClick(nullptr, &one, &missing, true));
    EXPECT_FALSE(isCommandClick(&own, nullptr, &missing, true));
    EXPECT_FALSE(isCommandClick(&own, &one, nullptr, true));
}

} // namespace
