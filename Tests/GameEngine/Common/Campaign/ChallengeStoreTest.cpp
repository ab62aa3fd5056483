/*
 * Tests the store of challenge personas: reading them into numbered slots, looking them up by
 * name, campaign or template, and saving the chosen template index with a campaign. The definition
 * reader finds the store through TheChallengeValdors, which a store sets when it is constructed,
 * so a test decides by creating one whether the block is kept. Slots that the text does not fill
 * stay empty and must not match a search. Some tests swap further global pointers for local
 * objects and put them back before those objects go.
 */
#include "Tests/GameEngine/Common/Campaign/CampaignTestSupport.h"

#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "Main/EngineStartServices.h"
#include "Tests/Support/SnapshotFile.h"
#include "Tests/Support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace Tests;

// Fills slots 0, 3 and 11 of 12 and leaves gaps between them. Persona 0 is enabled, 3 is switched
// off outright, and 11 omits the setting. Slots 3 and 11 name the same persona in different case,
// which makes the order of a search visible.
const char* const Personas = "ChallengeValdors\n"
                             "  GeneralPersona0\n"
                             "    StartsEnabled = Yes\n"
                             "    BioNameString = BIO:Asha\n"
                             "    BioDOBString = BIO:Born\n"
                             "    BioClassNumberString = BIO:Class\n"
                             "    Campaign = ChallengeOne\n"
                             "    PlayerTemplate = FactionBlue\n"
                             "    PortraitMovieLeftName = AshaLeft\n"
                             "    NameSound = AshaName\n"
                             "  End\n"
                             "  GeneralPersona3\n"
                             "    StartsEnabled = No\n"
                             "    BioNameString = BIO:Orin\n"
                             "    Campaign = challengeTWO\n"
                             "    PlayerTemplate = FactionRed\n"
                             "  End\n"
                             "  GeneralPersona11\n"
                             "    BioNameString = BIO:ORIN\n"
                             "    Campaign = ChallengeTwo\n"
                             "    PlayerTemplate = FactionRed\n"
                             "    TauntSound3 = Last\n"
                             "  End\n"
                             "End\n";

class ChallengeStoreTest : public ::testing::Test {
protected:
    ChallengeValdors store;
};

TEST_F(ChallengeStoreTest, PersonasAreReadInTheirPlacesAndFoundIgnoringCaseFirstMatchFirst)
{
    ASSERT_EQ(TheChallengeValdors, &store);
    // The block is read into the store that the global points to, so the check before it guards
    // everything that follows.
    ASSERT_EQ(loadDefinitions(Personas, INI_LOAD_NORMAL, "Data\\INI\\ChallengeMode.ini"), "");
    const GeneralPersona& asha = *store.personaAt(0);
    EXPECT_TRUE(asha.m_startsEnabled);
    EXPECT_STREQ(asha.m_bioDOBString.str(), "BIO:Born");
    EXPECT_STREQ(asha.m_bioClassNumberString.str(), "BIO:Class");
    EXPECT_STREQ(asha.m_portraitMovieLeftName.str(), "AshaLeft");
    EXPECT_STREQ(asha.m_nameSound.str(), "AshaName");
    EXPECT_EQ(asha.m_bioPortraitSmall, nullptr) << "no image collection: the image stays none";
    EXPECT_STREQ(store.personaAt(11)->m_tauntSound3.str(), "Last");
    EXPECT_TRUE(store.personaAt(1)->m_bioNameString.isEmpty());
    // The slots run from 0 to 11; an index on either side gives null instead of reading past the
    // array.
    EXPECT_EQ(store.personaAt(12), nullptr);
    EXPECT_EQ(store.personaAt(-1), nullptr);

    EXPECT_EQ(store.findPersonaByName("bio:asha"), store.personaAt(0));
    EXPECT_EQ(store.findPersonaByTemplate("FACTIONBLUE"), store.personaAt(0));
    // Personas 3 and 11 share name (in other cases), campaign and template: 3 answers each.
    EXPECT_EQ(store.findPersonaByName("Bio:Orin"), store.personaAt(3));
    EXPECT_EQ(store.findPersonaByCampaign("challengetwo"), store.personaAt(3));
    EXPECT_EQ(store.findPersonaByTemplate("factionred"), store.personaAt(3));
    // indexOf turns a persona pointer back into its slot number.
    EXPECT_EQ(store.indexOf(store.findPersonaByCampaign("CHALLENGETWO")), 3);
    // The empty text matters most: unfilled slots hold empty names, so a plain comparison would
    // return slot 1 for it.
    for (const char* unknown : {"", "FactionGreen"}) {
        EXPECT_EQ(store.findPersonaByName(unknown), nullptr);
        EXPECT_EQ(store.findPersonaByCampaign(unknown), nullptr);
        EXPECT_EQ(store.findPersonaByTemplate(unknown), nullptr);
    }
}

TEST_F(ChallengeStoreTest, WithoutTheFileEveryPersonaStaysEmptyAndNothingMatches)
{
    // An empty folder as the root, with no archives, guarantees that the definition file is not
    // found.
    TempFolder folder;
    LocalFileSystem local(folder.path());
    ArchiveFileSystem archives;
    FileSystem files;
    // The globals will point to locals of this test, so the old values are kept for the end. The
    // checks in between are EXPECTs, which do not leave the function, so a failed one cannot skip
    // the restoring.
    LocalFileSystem* savedLocal = TheLocalFileSystem;
    ArchiveFileSystem* savedArchives = TheArchiveFileSystem;
    FileSystem* savedFiles = TheFileSystem;
    TheLocalFileSystem = &local;
    TheArchiveFileSystem = &archives;
    TheFileSystem = &files;

    EXPECT_FALSE(store.loadChallengeModeIni());
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_FALSE(store.personaAt(i)->m_startsEnabled);
        EXPECT_TRUE(store.personaAt(i)->m_campaign.isEmpty());
    }
    // With the file absent all 12 names are empty, and an empty search must still find none of
    // them.
    EXPECT_EQ(store.findPersonaByName(""), nullptr);
    EXPECT_EQ(store.findPersonaByCampaign(""), nullptr);
    EXPECT_EQ(store.findPersonaByTemplate(""), nullptr);

    // The same file present is read.
    std::filesystem::create_directories(folder.path("Data/INI"));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // store reads it. Binary mode keeps the line ends as written.
    std::ofstream(folder.path("Data/INI/ChallengeMode.ini"), std::ios::binary) << Personas;
    EXPECT_TRUE(store.loadChallengeModeIni());
    EXPECT_STREQ(store.personaAt(11)->m_campaign.str(), "ChallengeTwo");

    TheLocalFileSystem = savedLocal;
    TheArchiveFileSystem = savedArchives;
    TheFileSystem = savedFiles;
}

TEST_F(ChallengeStoreTest, ABadPersonaFieldIsADefinitionErrorWithFileAndLine)
{
    // Persona 0 is valid and 12 is one past the last slot, so the error must come from the second
    // entry.
    const std::string error =
        loadDefinitions("ChallengeValdors\n  GeneralPersona0\n  End\n  GeneralPersona12\n  End\nEnd\n", INI_LOAD_NORMAL,
                        "Data\\INI\\ChallengeMode.ini");
    // The reader names the file and the line of the block that failed.
    EXPECT_NE(error.find("'Data\\INI\\ChallengeMode.ini'"), std::string::npos) << error;
    EXPECT_NE(error.find("Line: 'ChallengeValdors'"), std::string::npos) << error;
    EXPECT_EQ(loadDefinitions("ChallengeValdors\n  GeneralPersona11\n  End\nEnd\n"), "") << "the last persona is known";
    // StartsEnabled takes Yes or No; another word is an error and not quietly a No.
    EXPECT_NE(loadDefinitions("ChallengeValdors\n  GeneralPersona0\n    StartsEnabled = Maybe\n  End\nEnd\n"), "");
}

// A plain TEST, because the fixture would create the store whose absence is checked here.
TEST(ChallengeStoreWithoutStoreTest, TheBlockIsSkippedWhileNoStoreExists)
{
    ASSERT_EQ(TheChallengeValdors, nullptr);
    // The campaign block behind the personas shows that the reader skips the nested End lines too
    // and picks up again at the right place.
    EXPECT_EQ(loadDefinitions(std::string(Personas) + "Campaign After\nEnd\n"), "");
    ChallengeValdors store;
    EXPECT_TRUE(store.personaAt(0)->m_bioNameString.isEmpty()) << "nothing was kept for a later store";
}

// Adds a store to the loaded campaigns, since the template index passes between the store and the
// manager.
class ChallengeTemplateSaveTest : public CampaignWorld {
protected:
    ChallengeValdors store;
};

TEST_F(ChallengeTemplateSaveTest, TheTemplateIndexSavedWithAChallengeIsRestoredIntoTheStore)
{
    manager.setCampaign("challenge");
    // The save takes its template index from the store, not from a setter of the manager.
    store.setPlayerTemplateIndex(3);
    const std::vector<uint8_t> bytes = savedBytes(manager);
    // Reset, and the campaign changed, so that the 3 checked below can come only from the saved
    // bytes.
    store.setPlayerTemplateIndex(0);
    manager.setCampaign("usa");
    loadBytes(manager, bytes);
    EXPECT_EQ(manager.challengeTemplate(), 3);
    // The load leaves the index in the manager; the store is expected to hold it once this step
    // has run.
    manager.loadPostProcess();
    EXPECT_EQ(store.playerTemplateIndex(), 3);
    EXPECT_TRUE(manager.isChallengeCampaign());
}

TEST_F(ChallengeTemplateSaveTest, ALockedPersonaMarksItsFactionForTheGameStart)
{
    NameKeyGenerator keys;
    NameKeyGenerator* const savedKeys = TheNameKeyGenerator;
    // Replaced for the length of the test, so the names made here stay out of the former
    // generator; the last line puts it back.
    TheNameKeyGenerator = &keys;
    PlayerTemplateStore templates;
    // Loaded in this order the templates become factions 0, 1 and 2.
    ASSERT_EQ(loadDefinitions("PlayerTemplate FactionBlue\n  StartingBuilding = Hut\nEnd\n"
                              "PlayerTemplate FactionRed\n  StartingBuilding = Hut\nEnd\n"
                              "PlayerTemplate FactionGreen\n  StartingBuilding = Hut\nEnd\n"),
              "");
    ASSERT_EQ(loadDefinitions(Personas), "");
    EngineStartServices services;
    // The faction pointers are dereferenced below, so a wrong count has to stop the test.
    ASSERT_EQ(services.factionCount(), 3);
    EXPECT_FALSE(services.faction(0)->hasUnplayablePersona);
    // The first persona with a faction's template decides: blue finds enabled persona 0, red finds
    // persona 3, and green finds none, which does not count as locked.
    EXPECT_TRUE(services.faction(1)->hasUnplayablePersona) << "persona 3, not enabled, is FactionRed's first";
    EXPECT_FALSE(services.faction(2)->hasUnplayablePersona) << "no persona";
    TheNameKeyGenerator = savedKeys;
}

} // namespace
