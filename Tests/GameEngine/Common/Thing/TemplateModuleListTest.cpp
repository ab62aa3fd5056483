// Module lists of object types: own modules replacing copied ones, the one-AI rule, the block rows
// that add, remove, replace and flag entries, the like-kind rule and test templates.
#include "GameEngine/Common/INI/NameLists.h"
#include "Tests/GameEngine/Common/Thing/ThingTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Fixture whose default text is put in front of a test's own definitions. Types defined after it
// start from a copy of its module lists, so a test can see which copied entries an own module
// pushes out.
class TemplateModuleListTest : public Tests::ThingTestBase {
protected:
    // Four copied entries under three rules: the body and the physics module are plain, the
    // auto-heal module is marked inheritable, and the slow-death module may be overridden by like
    // kind. The entry lists expected below follow this order, with own modules after the copies.
    const char* defaults = "Object DefaultThingTemplate\n"
                           "  Body = ActiveBody ModuleTag_DefaultBody\n  End\n"
                           "  Behavior = PhysicsBehavior ModuleTag_DefaultPhysics\n  End\n"
                           "  InheritableModule\n"
                           "    Behavior = AutoHealBehavior ModuleTag_DefaultAutoHealBehavior\n    End\n"
                           "  End\n"
                           "  OverrideableByLikeKind\n"
                           "    Behavior = SlowDeathBehavior ModuleTag_DefaultDeath\n    End\n"
                           "  End\n"
                           "End\n";
};

// An own module pushes out just those copies it shares an interface with. StructureBody is a body,
// so ActiveBody goes, while the other three copies stay. Auto-heal stays although Bunker is not
// trainable, because nothing that overlaps with it was added.
TEST_F(TemplateModuleListTest, OwnModulesReplaceCopiedOnesOfTheSameInterfaces)
{
    ASSERT_EQ(load(std::string(defaults) + "Object Bunker\n  KindOf = INFANTRY\n"
                                           "  Body = StructureBody ModuleTag_Body\n  End\nEnd\n"),
              0u);
    EXPECT_EQ(entries(thing("Bunker").getBehaviorModuleInfo()),
              "PhysicsBehavior:ModuleTag_DefaultPhysics AutoHealBehavior:ModuleTag_DefaultAutoHealBehavior "
              "SlowDeathBehavior:ModuleTag_DefaultDeath StructureBody:ModuleTag_Body");
}

// Both types add the same LifetimeUpdate, so the difference comes from their flags alone. Veteran
// is trainable and keeps auto-heal but, having no kind, loses slow death; Recruit is infantry and
// not trainable, so it is the other way round. The plain physics entry goes in both, and the body
// stays because it is no update module.
TEST_F(TemplateModuleListTest, AutoHealStaysOnlyForTrainableTemplates)
{
    ASSERT_EQ(load(std::string(defaults) +
                   "Object Veteran\n  IsTrainable = Yes\n  Behavior = LifetimeUpdate ModuleTag_Own\n  End\nEnd\n"
                   "Object Recruit\n  KindOf = INFANTRY\n  Behavior = LifetimeUpdate ModuleTag_Own\n  End\nEnd\n"),
              0u);
    // An update module shares the update bit with every copied behaviour.
    EXPECT_EQ(entries(thing("Veteran").getBehaviorModuleInfo()),
              "ActiveBody:ModuleTag_DefaultBody AutoHealBehavior:ModuleTag_DefaultAutoHealBehavior "
              "LifetimeUpdate:ModuleTag_Own");
    EXPECT_EQ(entries(thing("Recruit").getBehaviorModuleInfo()),
              "ActiveBody:ModuleTag_DefaultBody SlowDeathBehavior:ModuleTag_DefaultDeath LifetimeUpdate:ModuleTag_Own");
}

// The three types are trainable, which keeps auto-heal out of the question, and each adds a module
// that overlaps with the slow-death entry. What varies is KindOf, which decides whether the
// like-kind entry stays.
TEST_F(TemplateModuleListTest, LikeKindEntrySurvivesOnInfantryAndGoesOnStructures)
{
    ASSERT_EQ(load(std::string(defaults) + "Object Soldier\n  IsTrainable = Yes\n  KindOf = INFANTRY\n"
                                           "  Behavior = PhysicsBehavior ModuleTag_Own\n  End\nEnd\n"
                                           "Object Wall\n  IsTrainable = Yes\n  KindOf = STRUCTURE INFANTRY\n"
                                           "  Behavior = PhysicsBehavior ModuleTag_Own\n  End\nEnd\n"
                                           "Object Rock\n  IsTrainable = Yes\n"
                                           "  Behavior = SlowDeathBehavior ModuleTag_Own\n  End\nEnd\n"),
              0u);
    EXPECT_EQ(entries(thing("Soldier").getBehaviorModuleInfo()),
              "ActiveBody:ModuleTag_DefaultBody AutoHealBehavior:ModuleTag_DefaultAutoHealBehavior "
              "SlowDeathBehavior:ModuleTag_DefaultDeath PhysicsBehavior:ModuleTag_Own");
    // Wall carries both kinds and still loses slow death: STRUCTURE decides over INFANTRY.
    EXPECT_EQ(entries(thing("Wall").getBehaviorModuleInfo()),
              "ActiveBody:ModuleTag_DefaultBody AutoHealBehavior:ModuleTag_DefaultAutoHealBehavior "
              "PhysicsBehavior:ModuleTag_Own");
    // No kind of either group: erased as well.
    EXPECT_EQ(entries(thing("Rock").getBehaviorModuleInfo()),
              "ActiveBody:ModuleTag_DefaultBody AutoHealBehavior:ModuleTag_DefaultAutoHealBehavior "
              "SlowDeathBehavior:ModuleTag_Own");
}

// Three AI modules pass through Jet in turn: the copied ModuleTag_AI, then JetAIUpdate, then
// AIUpdateInterface. The last one drops JetAIUpdate although both are own modules of the same
// definition, where other overlapping modules may stand side by side.
TEST_F(TemplateModuleListTest, ATemplateKeepsOnlyTheLastAIModule)
{
    ASSERT_EQ(load("Object DefaultThingTemplate\n  Behavior = AIUpdateInterface ModuleTag_AI\n  End\nEnd\n"
                   "Object Jet\n  Behavior = JetAIUpdate ModuleTag_Jet\n  End\n"
                   "  Behavior = AIUpdateInterface ModuleTag_AI2\n  End\nEnd\n"),
              0u);
    EXPECT_EQ(entries(thing("Jet").getBehaviorModuleInfo()), "AIUpdateInterface:ModuleTag_AI2");
    // The AI data is looked up in the list after the replacements, so the surviving entry must
    // still be found.
    EXPECT_NE(thing("Jet").getAIModuleData(), nullptr);
}

// The second Tank definition edits the module lists left by the first. The tag ModuleTag_Shared
// stands in both the behaviour and the draw list, and one RemoveModule row takes both entries out,
// which leaves the draw list empty.
TEST_F(TemplateModuleListTest, RemoveAndReplaceModule)
{
    ASSERT_EQ(load("Object Tank\n"
                   "  Behavior = PhysicsBehavior ModuleTag_Shared\n  End\n"
                   "  Draw = Y3DModelDraw ModuleTag_Shared\n  End\n"
                   "  Behavior = LifetimeUpdate ModuleTag_Life\n  End\n"
                   "  Body = ActiveBody ModuleTag_Body\n  End\n"
                   "End\n"
                   "Object Tank\n  RemoveModule = ModuleTag_Shared\n"
                   "  ReplaceModule ModuleTag_Body\n    Body = ActiveBody ModuleTag_Body2\n    End\n  End\n"
                   "End\n"),
              0u);
    const ThingTemplate& tank = thing("Tank");
    EXPECT_EQ(entries(tank.getBehaviorModuleInfo()), "LifetimeUpdate:ModuleTag_Life ActiveBody:ModuleTag_Body2");
    EXPECT_TRUE(tank.getDrawModuleInfo().empty());
    // AddModule and ReplaceModule change the parse mode for the rows inside them; it has to be
    // back to normal once the definition ends.
    EXPECT_EQ(tank.getModuleParseMode(), MODULEPARSE_NORMAL);

    // Each block is read into a type that already has ActiveBody under ModuleTag_Body. A
    // replacement must be of the same module kind yet carry a new tag, and the tag it names must
    // exist. The text in `why` is printed when a case does not fail as expected.
    struct Case {
        const char* block;
        const char* why;
    } const failures[] = {
        {"  ReplaceModule ModuleTag_Body\n    Body = StructureBody ModuleTag_New\n    End\n  End\n", "another kind"},
        {"  ReplaceModule ModuleTag_Body\n    Body = ActiveBody ModuleTag_Body\n    End\n  End\n", "same tag"},
        {"  ReplaceModule ModuleTag_None\n  End\n", "unknown tag"},
        {"  RemoveModule = ModuleTag_None\n", "unknown tag"},
        {"  AddModule\n    AddModule\n    End\n  End\n", "nested"},
        {"  Behavior = UnknownKind ModuleTag_X\n  End\n", "unregistered kind"},
        {"  Behavior = ActiveBody ModuleTag_X\n  End\n", "body through Behavior"},
        {"  Body = PhysicsBehavior ModuleTag_X\n  End\n", "Body without a body kind"},
        {"  Behavior = PhysicsBehavior\n", "missing tag"},
    };
    // Each case gets a type name of its own, so what a refused block leaves behind cannot change
    // the outcome of the next case.
    int index = 0;
    for (const Case& c : failures) {
        const std::string name = "Case" + std::to_string(index++);
        EXPECT_EQ(load("Object " + name + "\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"), 0u);
        EXPECT_EQ(load("Object " + name + "\n" + c.block + "End\n"), ERROR_BAD_INI) << c.why;
        // The parse mode is checked after a failure as well: an error thrown from inside
        // ReplaceModule or AddModule must not leave the type in that mode, or its next definition
        // would be read under the wrong rules.
        EXPECT_EQ(thing(name.c_str()).getModuleParseMode(), MODULEPARSE_NORMAL) << c.why;
    }
}

// A saved object gives each saved module block to the module of its tag: a second module under a
// tag in one list is a definition error naming the file, the line, the type and the tag.
TEST_F(TemplateModuleListTest, ATagIsRefusedTwiceInOneListButMayRepeatInAnother)
{
    // Reads the text with a local reader, because the detail has to be asked from that reader
    // after the error has left loadOpenFile. The error itself is dropped here; a text that loads
    // leaves the detail empty.
    const auto detailOf = [](const std::string& text) {
        INI ini(definitionBlockTable());
        try {
            ini.loadOpenFile(Tests::memoryFile(text, "Twice.ini"), "Twice.ini", INI_LOAD_NORMAL, nullptr);
        } catch (...) {
        }
        return ini.errorDetail();
    };
    struct Case {
        const char* text;
        const char* detail;
    } const cases[] = {
        {"Object Tank\n  Behavior = PhysicsBehavior ModuleTag_Twice\n  End\n"
         "  Behavior = LifetimeUpdate ModuleTag_Twice\n    ; a comment line\n  End\nEnd\n",
         "line 4 of 'Twice.ini': object type 'Tank' already has a module tagged 'ModuleTag_Twice'"},
        {"Object Jeep\n  Body = ActiveBody ModuleTag_Twice\n  End\n"
         "  AddModule\n    Behavior = LifetimeUpdate ModuleTag_Twice\n    End\n  End\nEnd\n",
         "line 5 of 'Twice.ini': object type 'Jeep' already has a module tagged 'ModuleTag_Twice'"},
        {"Object Copy\n  Draw = Y3DModelDraw ModuleTag_Draw\n  End\n  Draw = Y3DDefaultDraw ModuleTag_Draw\n  End\nEnd\n",
         "line 4 of 'Twice.ini': object type 'Copy' already has a module tagged 'ModuleTag_Draw'"},
        {"Object Fine\n  Behavior = PhysicsBehavior ModuleTag_Shared\n  End\n"
         "  Draw = Y3DModelDraw ModuleTag_Shared\n  End\nEnd\n",
         ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detailOf(c.text), c.detail) << c.text;
    // A module of the copied defaults that the own module of the same interfaces replaces leaves
    // its tag free.
    EXPECT_EQ(load("Object DefaultThingTemplate\n  Behavior = PhysicsBehavior ModuleTag_P\n  End\nEnd\n"
                   "Object Car\n  Behavior = PhysicsBehavior ModuleTag_P\n  End\nEnd\n"),
              0u);
    // One entry remains: the copied module is erased before the own one claims the tag, so the two
    // never stand in the list together.
    EXPECT_EQ(entries(thing("Car").getBehaviorModuleInfo()), "PhysicsBehavior:ModuleTag_P");
}

// In override mode a bare Behavior row is an error, while the same row inside AddModule is
// accepted.
TEST_F(TemplateModuleListTest, MapDefinitionsAddModulesOnlyThroughAddModule)
{
    ASSERT_EQ(load("Object Tank\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"), 0u);
    EXPECT_EQ(load("Object Tank\n  Behavior = PhysicsBehavior ModuleTag_P\n  End\nEnd\n", INI_LOAD_OVERRIDE),
              ERROR_BAD_INI);
    ASSERT_EQ(load("Object Tank\n  AddModule\n    Behavior = PhysicsBehavior ModuleTag_P\n    End\n  End\nEnd\n",
                   INI_LOAD_OVERRIDE),
              0u);
    const ThingTemplate& tank = thing("Tank");
    // The override starts from a copy of the type's list and appends to it, so the final link has
    // body and physics.
    EXPECT_EQ(entries(tank.getFinalOverride()->getBehaviorModuleInfo()),
              "ActiveBody:ModuleTag_Body PhysicsBehavior:ModuleTag_P");
    // The type itself is untouched; code that wants the map's modules has to go through
    // getFinalOverride.
    EXPECT_EQ(entries(tank.getBehaviorModuleInfo()), "ActiveBody:ModuleTag_Body");
}

// A name starting with "***TESTING" needs no definition: the lookup itself makes the template.
TEST_F(TemplateModuleListTest, TestTemplatesHaveThreeEntriesAndTheirModel)
{
    const ThingTemplate* withModel = m_things->findTemplateByName("***TESTING/models/crate");
    ASSERT_NE(withModel, nullptr);
    // The second lookup must find the template made by the first rather than make another.
    EXPECT_EQ(m_things->findTemplateByName("***TESTING/models/crate"), withModel);
    // The part behind "***TESTING/" is kept as the model name, here "models/crate".
    EXPECT_EQ(withModel->getLTAName(), AsciiString("models/crate"));
    // Each tag is "LTA_", the full template name and the module kind joined together, so the two
    // entries of this list get different tags.
    EXPECT_EQ(entries(withModel->getBehaviorModuleInfo()),
              "DestroyDie:LTA_***TESTING/models/crateDestroyDie InactiveBody:LTA_***TESTING/models/crateInactiveBody");
    EXPECT_EQ(entries(withModel->getDrawModuleInfo()), "Y3DDefaultDraw:LTA_***TESTING/models/crateY3DDefaultDraw");
    EXPECT_EQ(withModel->getTemplateGeometryInfo().getMajorRadius(), 10.0f);
    EXPECT_EQ(withModel->getShadowType(), SHADOW_VOLUME);
    // A name without the prefix that no definition has gives null; nothing is made for it.
    EXPECT_EQ(m_things->findTemplateByName("Un-namedTemplate"), nullptr);

    // The prefix alone also gives a template, with an empty model name.
    const ThingTemplate* plain = m_things->findTemplateByName("***TESTING");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->getLTAName().isEmpty());
}

} // namespace
