// Command buttons on the client's side: another button's look shown on a button, button images
// resolved after the start-up files, and the drawable form of the relationship test.
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameClient/ClientDefinitionStores.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"

#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/EngineLogLines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::loadDefinitions;

// The bar the buttons mark dirty, installed for the test.
class DirtyBar {
public:
    // The old pointer is saved before the global is replaced, and the destructor's body puts it
    // back before `bar` is destroyed, so the global does not go on pointing at a dead bar.
    DirtyBar() : m_saved(TheControlBar) { TheControlBar = &bar; }
    ~DirtyBar() { TheControlBar = m_saved; }
    ControlBar bar;

private:
    ControlBar* m_saved;
};

// Sets all three labels at once. An empty string is a real case here: it stands for a label the
// source button does not have.
void setLabels(CommandButton& button, const char* text, const char* description, const char* conflicting)
{
    button.definition().textLabel = AsciiString(text);
    button.definition().descriptLabel = AsciiString(description);
    button.definition().conflictingLabel = AsciiString(conflicting);
}

TEST(CommandButtonClient, CopyLabelsTakesOnlyNonEmptyLabelsThatDiffer)
{
    struct Case {
        const char* name;
        const char* sourceText;
        const char* sourceDescription;
        const char* sourceConflicting;
        bool useConflicting;
        bool markDirty;
        const char* wantText;
        const char* wantDescription;
        bool wantDirty;
    };
    // Each row gives the source's labels and the two flags, then what the shown button must hold.
    // In the second row the title comes from the conflicting label, so "CONTROLBAR:Blocked" wins
    // over "CONTROLBAR:Sell", while the empty description leaves "Desc:Own". In the fifth the
    // conflicting label is asked for but empty, and the ordinary title is not taken in its place.
    const Case cases[] = {
        {"both differ", "CONTROLBAR:Sell", "CONTROLBAR:ToolTipSell", "", false, true, "CONTROLBAR:Sell",
         "CONTROLBAR:ToolTipSell", true},
        {"conflicting label as the title", "CONTROLBAR:Sell", "", "CONTROLBAR:Blocked", true, true,
         "CONTROLBAR:Blocked", "Desc:Own", true},
        {"empty labels change nothing", "", "", "", false, true, "Text:Own", "Desc:Own", false},
        {"equal labels change nothing", "Text:Own", "Desc:Own", "", false, true, "Text:Own", "Desc:Own", false},
        {"empty conflicting label keeps the title", "CONTROLBAR:Sell", "", "", true, true, "Text:Own", "Desc:Own",
         false},
        {"a change without the dirty flag", "CONTROLBAR:Sell", "", "", false, false, "CONTROLBAR:Sell", "Desc:Own",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bar for each row: the dirty mark set by one row would otherwise still be there
        // when the next row expects a clean bar.
        DirtyBar dirty;
        ASSERT_FALSE(dirty.bar.isUIDirty());
        CommandButton shown{AsciiString("Shown")};
        // The own labels differ from the "CONTROLBAR:" ones, so a copied label can be told from a
        // kept one. The fourth row repeats them in the source to get the equal case.
        setLabels(shown, "Text:Own", "Desc:Own", "Conflict:Own");
        CommandButton source{AsciiString("Source")};
        setLabels(source, c.sourceText, c.sourceDescription, c.sourceConflicting);
        shown.copyLabelsFrom(&source, c.useConflicting, c.markDirty);
        EXPECT_STREQ(shown.definition().textLabel.str(), c.wantText);
        EXPECT_STREQ(shown.definition().descriptLabel.str(), c.wantDescription);
        EXPECT_STREQ(shown.definition().conflictingLabel.str(), "Conflict:Own") << "never copied";
        EXPECT_EQ(dirty.bar.isUIDirty(), c.wantDirty);
    }
}

TEST(CommandButtonClient, CopyImageMarksTheBarOnlyWhenTheImageChanges)
{
    Image first;
    Image second;
    // One bar serves all the steps and nothing here clears its mark, so the steps that must leave
    // it clean come before the one that dirties it.
    DirtyBar dirty;
    CommandButton shown{AsciiString("Shown")};
    CommandButton source{AsciiString("Source")};
    shown.definition().buttonImage = &first;
    source.definition().buttonImage = &first;
    shown.copyImageFrom(&source, true);
    EXPECT_FALSE(dirty.bar.isUIDirty()) << "the same image";
    source.definition().buttonImage = &second;
    shown.copyImageFrom(&source, false);
    // The flag governs the mark alone: without it the new image is still taken over.
    EXPECT_EQ(shown.definition().buttonImage, &second);
    EXPECT_FALSE(dirty.bar.isUIDirty()) << "no dirty flag given";
    source.definition().buttonImage = &first;
    shown.copyImageFrom(&source, true);
    EXPECT_EQ(shown.definition().buttonImage, &first);
    EXPECT_TRUE(dirty.bar.isUIDirty());
    // A missing source leaves the image as it was. The bar is dirty by now, so this step checks
    // the image and not the mark.
    shown.copyImageFrom(nullptr, true);
    EXPECT_EQ(shown.definition().buttonImage, &first);
}

TEST(CommandButtonClient, ButtonImagesResolveOnceAfterStartUpAndAnUnknownOneIsLoggedOnce)
{
    ClientDefinitionStores stores;
    ImageCollection images;
    auto* sell = new Image;
    sell->setName(AsciiString("SSSell"));
    images.addImage(sell);
    // Three cases in one load: a name that differs from the image's in case alone, a name no image
    // has, and a button that names no image.
    ASSERT_EQ(loadDefinitions("CommandButton Command_Sell\n  Command = SELL\n  ButtonImage = sssell\nEnd\n"
                              "CommandButton Command_Lost\n  Command = STOP\n  ButtonImage = NoSuchPicture\nEnd\n"
                              "CommandButton Command_Plain\n  Command = STOP\nEnd\n"),
              "");
    // The store is handed the lookup as a function. A null result means there is no such image.
    const auto find = [&](const AsciiString& name) -> const Image* { return images.findImageByName(name); };
    // The count is of images found, not of names tried: two buttons name an image and one of them
    // gets it.
    EXPECT_EQ(stores.commandButtons().resolveButtonImages(find), 1);
    EXPECT_EQ(Log_Lines_Containing("Command_Lost: no mapped image \"NoSuchPicture\""), 1u);

    const CommandButtonDefinition& resolved =
        stores.commandButtons().findCommandButton(AsciiString("Command_Sell"))->definition();
    EXPECT_EQ(resolved.buttonImage, sell);
    EXPECT_TRUE(resolved.buttonImageName.isEmpty());
    const CommandButtonDefinition& lost =
        stores.commandButtons().findCommandButton(AsciiString("Command_Lost"))->definition();
    EXPECT_EQ(lost.buttonImage, nullptr);
    // The name is dropped after a failed lookup too. If it stayed, the second pass below would
    // look it up and log it again.
    EXPECT_TRUE(lost.buttonImageName.isEmpty());
    EXPECT_EQ(stores.commandButtons().findCommandButton(AsciiString("Command_Plain"))->definition().buttonImage,
              nullptr);

    // The names are gone: a second pass finds nothing to look up and logs nothing more.
    EXPECT_EQ(stores.commandButtons().resolveButtonImages(find), 0);
    EXPECT_EQ(Log_Lines_Containing("Command_Lost: no mapped image"), 1u);
    // A pass that meets an empty name must leave the pointer alone, or the image found by the
    // first pass would be lost here.
    EXPECT_EQ(stores.commandButtons().findCommandButton(AsciiString("Command_Sell"))->definition().buttonImage, sell);
}

// Objects whose relationship to each other a table gives, and drawables of them.
struct RelationObject {
    // Also the object's row and column in the table, so it must stay within 0 to 2.
    int32_t id = 0;
    const int32_t (*relations)[3] = nullptr; // relations[source][target]: 0 enemies, 1 neutral, 2 allies
    // The button's tests accept these plain structs because they are templates that need just this
    // call. The row is the source and the column the target; `other` is read without a null check,
    // so a null target has to be turned away before the call.
    int32_t getRelationshipTo(const RelationObject* other) const { return relations[id][other->id]; }
};

struct RelationDrawable {
    const RelationObject* object = nullptr;
    const RelationObject* getObject() const { return object; }
};

TEST(CommandButtonClient, TheDrawableFormAgreesWithTheObjectFormOverARelationTable)
{
    // Each object is its own ally; object 1 is an enemy of both others, and objects 0 and 2 are
    // neutral to each other. All three relationships therefore occur.
    static const int32_t relations[3][3] = {{2, 0, 1}, {0, 2, 0}, {1, 0, 2}};
    const RelationObject objects[3] = {{0, relations}, {1, relations}, {2, relations}};
    // The values 0 to 7 are all the combinations of the three lowest option bits, one bit for each
    // relationship.
    for (uint32_t options = 0; options < 8; ++options) {
        CommandButton button{AsciiString("Target")};
        button.definition().options = options;
        for (const RelationObject& source : objects)
            for (const RelationObject& target : objects) {
                const RelationDrawable drawable{&target};
                const bool byObject = button.isValidObjectTarget(&source, &target);
                EXPECT_EQ(button.isValidRelationshipTarget(&source, &drawable), byObject)
                    << "options " << options << " source " << source.id << " target " << target.id;
                // Checks the object form against the table itself, so the two forms cannot agree
                // on a wrong answer. Options 5 has bits 0 and 2 set: source 0 with target 1 gives
                // relationship 0 and passes, while source 0 with target 2 gives 1, whose bit is
                // clear, and fails.
                EXPECT_EQ(byObject, (options & (1u << relations[source.id][target.id])) != 0);
            }
        // With no object there is no relationship to ask for, so the answer is false whatever the
        // options, even with all three bits set.
        const RelationDrawable empty{};
        EXPECT_FALSE(button.isValidRelationshipTarget(&objects[0], &empty)) << "a drawable without an object";
        // A bare nullptr has no type from which the template could deduce its parameter, hence the
        // casts here and below.
        EXPECT_FALSE(button.isValidRelationshipTarget(&objects[0], static_cast<const RelationDrawable*>(nullptr)));
        EXPECT_FALSE(button.isValidRelationshipTarget(static_cast<const RelationObject*>(nullptr), &empty));
    }
}

} // namespace
