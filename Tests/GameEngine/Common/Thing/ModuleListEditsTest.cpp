// An object set with module-list edits (copied default modules, Inheritable and like-kind entries,
// ReplaceModule, RemoveModule in a later block, a reskin) loads in the engine's order (the default
// object file, then the object folder) and each type ends with the module list its edits describe.
#include "Tests/GameEngine/Common/Thing/ModuleListDump.h"
#include "Tests/GameEngine/Common/Thing/ThingTestSupport.h"
#include "Tests/Support/FileText.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Loads three fixture files into one set of templates and compares the finished module lists as
// text. The default objects come first because the later types start from copies of them, and the
// load is completed once after the last file. The expected text pins the order of the entries and
// their flags as well as their names, so a change in how an edit inserts or removes an entry shows
// up as a changed line.
class ModuleListEditsTest : public Tests::ThingTestBase {
protected:
    static std::string read(const char* name)
    {
        // An environment variable gives the root of the source tree; without it the test must be
        // run from that root.
        const char* root = std::getenv("ORVANE_SOURCE_DIR");
        return Tests::readFileText(std::string(root != nullptr ? root : ".") +
                                   "/Tests/Fixtures/GameEngine/Common/Thing/ModuleListEdits/" + name);
    }
};

TEST_F(ModuleListEditsTest, LoadsWithTheDescribedModuleLists)
{
    for (const char* name : {"Default/Object.ini", "Object/SampleStructures.ini", "Object/SampleUnits.ini"}) {
        const std::string text = read(name);
        // Stops with the file's name when no text was read; otherwise the missing types would only
        // show up later as puzzling list differences.
        ASSERT_FALSE(text.empty()) << name;
        std::string message;
        ASSERT_EQ(load(text, INI_LOAD_NORMAL, &message, name), 0u) << message;
    }
    // Runs once, when every file is in, since a type may refer to one defined in another file.
    m_things->postProcessLoad();

    // Entries copied from the default object carry "inherited" and stand before the type's own
    // ones. The default death seen in other types is missing here.
    EXPECT_EQ(Tests::moduleListDump(thing("SampleWorkshop")),
              "Behavior PhysicsBehavior ModuleTag_DefaultPhysics 0x011 inherited\n"
              "Behavior AutoHealBehavior ModuleTag_DefaultAutoHealBehavior 0x085 inherited inheritable\n"
              "Behavior StructureBody ModuleTag_Body 0x020\n"
              "Behavior DestroyDie ModuleTag_Die 0x002\n"
              "Draw Y3DModelDraw ModuleTag_Draw 0x400\n");
    EXPECT_EQ(Tests::moduleListDump(thing("SampleRover")),
              "Behavior AutoHealBehavior ModuleTag_DefaultAutoHealBehavior 0x085 inherited inheritable\n"
              "Behavior ActiveBody ModuleTag_Body 0x020\n"
              "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
              "Draw Y3DModelDraw ModuleTag_Draw 0x400\n");
    // The body has a tag of its own and stands after the AI entry, so the place of an entry in the
    // list is part of what is checked.
    EXPECT_EQ(Tests::moduleListDump(thing("SampleTrooper")),
              "Behavior SlowDeathBehavior ModuleTag_DefaultDeath 0x003 inherited likekind\n"
              "Behavior AIUpdateInterface ModuleTag_AI 0x001\n"
              "Behavior ActiveBody ModuleTag_TrooperBody 0x020\n"
              "Draw Y3DModelDraw ModuleTag_Draw 0x400\n");
    // The body and AI come from the rover and are marked inherited, while the draw entry is its
    // own. The list also holds the default death, which the finished rover does not have, so it is
    // not a plain copy of the rover's final list.
    const ThingTemplate& desert = thing("SampleRoverDesert");
    EXPECT_EQ(Tests::moduleListDump(desert),
              "Behavior AutoHealBehavior ModuleTag_DefaultAutoHealBehavior 0x085 inherited inheritable\n"
              "Behavior SlowDeathBehavior ModuleTag_DefaultDeath 0x003 inherited likekind\n"
              "Behavior ActiveBody ModuleTag_Body 0x020 inherited\n"
              "Behavior AIUpdateInterface ModuleTag_AI 0x001 inherited\n"
              "Draw Y3DModelDraw ModuleTag_DesertDraw 0x400\n");

    const ThingTemplate& rover = thing("SampleRover");
    EXPECT_EQ(rover.getArmorTemplateSets().size(), 2u);
    EXPECT_EQ(rover.getWeaponTemplateSets().size(), 2u);
    EXPECT_TRUE(rover.getWeaponTemplateSets()[1].isShareWeaponReloadTime());
    EXPECT_EQ(rover.getVisionRange(), 100.0f);
    EXPECT_EQ(rover.getAudio(TTAUDIO_voiceSelect).getEventName(), AsciiString("SampleRoverSelect"));
    // The desert variant counts as the same type as the rover and has the same number of weapon
    // sets.
    EXPECT_TRUE(desert.isSameTypeAs(&rover));
    EXPECT_EQ(desert.getWeaponTemplateSets().size(), 2u);
    EXPECT_TRUE(thing("SampleWorkshop").isBuildFacility());
    // The default type's sphere texture is copied with its definition, so a box keeps it.
    EXPECT_EQ(thing("SampleWorkshop").getShadowTextureName(), AsciiString("shadow"));
    // Compares addresses: the prerequisite must point to the very template that a lookup by name
    // returns.
    EXPECT_EQ(rover.getPrerequisites()[0].getUnit(0), &thing("SampleWorkshop"));
}

} // namespace
