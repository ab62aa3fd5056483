// The thing factory: ids and list order, normal redefinitions in place, override chains and
// temporary templates from a map's definitions and their removal at reset, build variations, and
// the lookup it installs for the definition reader.
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "Tests/GameEngine/Common/Thing/ThingTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ThingFactoryTest : public Tests::ThingTestBase {};

// A normal redefinition writes into the existing template, so pointers to it stay good. First
// keeps its address, its id 1, its place behind Second and its cost of 100; only the build time
// named in the new text changes.
TEST_F(ThingFactoryTest, IdsListOrderAndNormalRedefinition)
{
    ASSERT_EQ(load("Object First\n  BuildCost = 100\nEnd\nObject Second\nEnd\n"), 0u);
    ThingTemplate* first = m_things->findTemplateByName("First");
    ThingTemplate* second = m_things->findTemplateByName("Second");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTemplateID(), 1);
    EXPECT_EQ(second->getTemplateID(), 2);
    EXPECT_EQ(m_things->firstTemplate(), second); // newest first
    EXPECT_EQ(m_things->findByTemplateID(2), second);
    // Ids count from 1, so 0 matches no template.
    EXPECT_EQ(m_things->findByTemplateID(0), nullptr);
    EXPECT_EQ(m_things->findTemplateByName("first"), nullptr); // names are exact

    ASSERT_EQ(load("Object First\n  BuildTime = 4\nEnd\n"), 0u);
    EXPECT_EQ(m_things->findTemplateByName("First"), first);
    EXPECT_EQ(first->getTemplateID(), 1);
    EXPECT_EQ(first->getBuildCost(), 100);
    EXPECT_EQ(first->getBuildTime(), 4.0f);
    EXPECT_EQ(m_things->firstTemplate(), second);
    // The generic definition lookup and the factory must answer the same object.
    EXPECT_EQ(findDefinition<ThingTemplate>(DefinitionKind::THING_TEMPLATE, "First"), first);

    // Deleting every template leaves the factory as constructed: ids count from 1 again.
    m_things->deleteAllTemplates();
    EXPECT_EQ(m_things->firstTemplate(), nullptr);
    EXPECT_EQ(m_things->getTemplateCount(), 0u);
    EXPECT_EQ(m_things->findTemplateByName("First"), nullptr);
    ASSERT_EQ(load("Object Second\nEnd\n"), 0u);
    EXPECT_EQ(m_things->findTemplateByName("Second")->getTemplateID(), 1);
}

// Each override load hangs a new temporary link behind the last one. The first link sets the cost
// to 200, the second copies that link and sets the vision range to 50, so the final link has both
// while the base keeps its cost of 100.
TEST_F(ThingFactoryTest, MapOverridesChainUpAndResetRemovesThem)
{
    ASSERT_EQ(load("Object Tank\n  BuildCost = 100\n  BuildVariations = A\nEnd\n"), 0u);
    ThingTemplate* tank = m_things->findTemplateByName("Tank");
    ASSERT_EQ(load("Object Tank\n  BuildCost = 200\nEnd\nObject MapOnly\nEnd\n", INI_LOAD_OVERRIDE), 0u);
    ASSERT_EQ(load("Object Tank\n  VisionRange = 50\nEnd\n", INI_LOAD_OVERRIDE), 0u);

    const auto* firstLink = static_cast<const ThingTemplate*>(tank->getNextOverride());
    ASSERT_NE(firstLink, nullptr);
    const ThingTemplate* last = tank->getFinalOverride();
    ASSERT_NE(last, firstLink);
    EXPECT_EQ(firstLink->getNextOverride(), last);
    EXPECT_TRUE(firstLink->isTemporary() && last->isTemporary());
    EXPECT_EQ(last->getBuildCost(), 200); // each link starts from the one before
    EXPECT_EQ(last->getVisionRange(), 50.0f);
    EXPECT_EQ(last->getName(), AsciiString("Tank"));
    // A link shares the name and id of its base, and a lookup by name still answers the base;
    // whoever needs the values in effect follows the chain.
    EXPECT_EQ(last->getTemplateID(), tank->getTemplateID());
    EXPECT_EQ(m_things->findTemplateByName("Tank"), tank);
    EXPECT_TRUE(tank->isSameTypeAs(last));
    EXPECT_TRUE(m_things->findTemplateByName("MapOnly")->isTemporary());

    // A test template made during the match stands before the map's templates.
    ASSERT_NE(m_things->findTemplateByName("***TESTING/x"), nullptr);
    // The list now runs ***TESTING/x, MapOnly, Tank. The test template is not temporary, so reset
    // has to take MapOnly out from the middle of the list and not just drop entries from its head.
    m_things->reset();
    EXPECT_EQ(tank->getNextOverride(), nullptr);
    EXPECT_EQ(tank->getBuildCost(), 100);
    EXPECT_EQ(m_things->findTemplateByName("MapOnly"), nullptr);
    EXPECT_NE(m_things->findTemplateByName("***TESTING/x"), nullptr);
    EXPECT_EQ(m_things->getTemplateCount(), 2u);
    // Walks the links to show that they agree with the count of 2 after the removal.
    int listed = 0;
    for (ThingTemplate* t = m_things->firstTemplate(); t != nullptr; t = t->friend_getNextTemplate())
        ++listed;
    EXPECT_EQ(listed, 2);
}

// A reskin needs its source to exist already; the error text has to name the definition file.
TEST_F(ThingFactoryTest, ReskinOfAMissingSourceFails)
{
    std::string message;
    EXPECT_EQ(load("ObjectReskin Copy Missing\nEnd\n", INI_LOAD_NORMAL, &message), ERROR_BAD_INI);
    EXPECT_NE(message.find("Object.ini"), std::string::npos);
}

TEST_F(ThingFactoryTest, BuildVariationIsChosenWithOneLogicDraw)
{
    ASSERT_EQ(load("Object Tank\n  BuildVariations = TankB\nEnd\nObject TankB\nEnd\n"
                   "Object Ghost\n  BuildVariations = Nobody\nEnd\nObject Plain\nEnd\n"),
              0u);
    // A fixed seed makes the random state comparable. Even with TankB as the single candidate the
    // choice must draw, so the state has to move.
    seedLogicRandom(7);
    const RandomState start = getLogicRandomState();
    EXPECT_EQ(m_things->chooseBuildVariation(&thing("Tank")), &thing("TankB"));
    EXPECT_NE(getLogicRandomState(), start);

    // Builds the state that one draw leaves behind seed 7. Ghost then starts from the same seed
    // and must end there too: its variation "Nobody" does not exist, so Ghost itself is the
    // answer, yet exactly one draw is used up.
    seedLogicRandom(7);
    getLogicRandomInt(0, 0);
    const RandomState afterOne = getLogicRandomState();
    seedLogicRandom(7);
    EXPECT_EQ(m_things->chooseBuildVariation(&thing("Ghost")), &thing("Ghost"));
    EXPECT_EQ(getLogicRandomState(), afterOne);

    // A type without variations answers itself, while a null type is refused with an error.
    EXPECT_EQ(m_things->chooseBuildVariation(&thing("Plain")), &thing("Plain"));
    EXPECT_EQ(Tests::thrownErrorCode([&] { m_things->chooseBuildVariation(nullptr); }), ERROR_TEMPLATE_MISSING);
}

TEST_F(ThingFactoryTest, NameHashIsTimesFivePlusByte)
{
    // Starting from zero, 'a' gives 97 and 'b' then gives 97 * 5 + 98 = 583.
    EXPECT_EQ(ThingFactory::NameHash{}("ab"), static_cast<std::size_t>('a' * 5 + 'b'));
}

} // namespace
