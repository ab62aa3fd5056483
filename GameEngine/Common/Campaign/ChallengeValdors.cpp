/*
 * Fills a fixed array of persona records from the challenge definition file and answers lookups on
 * it. The constructor registers readChallengeBlock as the block reader, and loadChallengeModeIni
 * then parses the file through the shared block table, so the store has to exist before the file
 * is loaded. Parsing runs through two field tables: the outer one picks a persona by its byte
 * offset in the array, the inner one fills that persona's fields. The lookups return pointers into
 * the array, which stay valid as long as the store lives.
 */
#include "GameEngine/Common/Campaign/ChallengeValdors.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/FileSystem.h"

#include <cstddef>

ChallengeValdors* TheChallengeValdors = nullptr;

namespace {

// Both macros store a member's byte offset inside a persona, so one parse function can serve many
// fields. The member's type has to match the parser: AsciiString here, a pointer to an image in
// PERSONA_IMAGE.
#define PERSONA_TEXT(key, member)                                                                   \
    {                                                                                               \
        key, INI::parseAsciiString, nullptr, static_cast<int32_t>(offsetof(GeneralPersona, member)) \
    }
#define PERSONA_IMAGE(key, member)                                                                  \
    {                                                                                               \
        key, INI::parseMappedImage, nullptr, static_cast<int32_t>(offsetof(GeneralPersona, member)) \
    }

// offsetof of a record holding strings: the fields are read through the table of offsets as every
// definition store does.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
const FieldParse PersonaFields[] = {
    {"StartsEnabled", INI::parseBool, nullptr, static_cast<int32_t>(offsetof(GeneralPersona, m_startsEnabled))},
    PERSONA_TEXT("BioNameString", m_bioNameString),
    PERSONA_TEXT("BioDOBString", m_bioDOBString),
    PERSONA_TEXT("BioBirthplaceString", m_bioBirthplaceString),
    PERSONA_TEXT("BioStrategyString", m_bioStrategyString),
    PERSONA_TEXT("BioRankString", m_bioRankString),
    PERSONA_TEXT("BioBranchString", m_bioBranchString),
    PERSONA_TEXT("BioClassNumberString", m_bioClassNumberString),
    PERSONA_IMAGE("BioPortraitSmall", m_bioPortraitSmall),
    PERSONA_IMAGE("BioPortraitLarge", m_bioPortraitLarge),
    PERSONA_TEXT("Campaign", m_campaign),
    PERSONA_TEXT("PlayerTemplate", m_playerTemplate),
    PERSONA_TEXT("PortraitMovieLeftName", m_portraitMovieLeftName),
    PERSONA_TEXT("PortraitMovieRightName", m_portraitMovieRightName),
    PERSONA_IMAGE("DefeatedImage", m_defeatedImage),
    PERSONA_IMAGE("VictoriousImage", m_victoriousImage),
    PERSONA_TEXT("DefeatedString", m_defeatedString),
    PERSONA_TEXT("VictoriousString", m_victoriousString),
    PERSONA_TEXT("SelectionSound", m_selectionSound),
    PERSONA_TEXT("TauntSound1", m_tauntSound1),
    PERSONA_TEXT("TauntSound2", m_tauntSound2),
    PERSONA_TEXT("TauntSound3", m_tauntSound3),
    PERSONA_TEXT("WinSound", m_winSound),
    PERSONA_TEXT("LossSound", m_lossSound),
    PERSONA_TEXT("PreviewSound", m_previewSound),
    PERSONA_TEXT("NameSound", m_nameSound),
    {nullptr, nullptr, nullptr, 0},
};
#pragma GCC diagnostic pop

#undef PERSONA_IMAGE
#undef PERSONA_TEXT

// A "GeneralPersonaN" field: the persona's sub-block up to its "End".
void parsePersonaBlock(INI& ini, void*, void* persona, const void*)
{
    // The persona pointer is the array's start plus the outer table's offset, so the inner offsets
    // count from that one persona.
    ini.parseFields(persona, PersonaFields);
}

// PERSONA(3) gives the key "GeneralPersona3" and the offset 3 * sizeof(GeneralPersona), which is
// where element 3 starts, as array elements follow each other without gaps. The highest number
// used must stay below PERSONA_COUNT, or the parser would write behind the array.
#define PERSONA(n)                                                                                        \
    {                                                                                                     \
        "GeneralPersona" #n, parsePersonaBlock, nullptr, static_cast<int32_t>(n * sizeof(GeneralPersona)) \
    }

// Offsets into the store's array of personas.
const FieldParse ChallengeFields[] = {
    PERSONA(0),
    PERSONA(1),
    PERSONA(2),
    PERSONA(3),
    PERSONA(4),
    PERSONA(5),
    PERSONA(6),
    PERSONA(7),
    PERSONA(8),
    PERSONA(9),
    PERSONA(10),
    PERSONA(11),
    {nullptr, nullptr, nullptr, 0},
};

#undef PERSONA

} // namespace

ChallengeValdors::ChallengeValdors()
{
    installDefinitionStore(TheChallengeValdors, this, "ChallengeValdors", &ChallengeValdors::readChallengeBlock);
}

ChallengeValdors::~ChallengeValdors()
{
    removeDefinitionStore(TheChallengeValdors, this, "ChallengeValdors");
}

bool ChallengeValdors::loadChallengeModeIni()
{
    if (TheFileSystem == nullptr || !TheFileSystem->doesFileExist(ChallengeModeFile))
        return false;
    INI ini(definitionBlockTable());
    ini.loadFile(AsciiString(ChallengeModeFile), INI_LOAD_NORMAL, nullptr);
    return true;
}

void ChallengeValdors::readChallengeBlock(INI& ini, void* store)
{
    // The base handed over is the first persona and not the store itself, because the offsets in
    // ChallengeFields count from the start of the array.
    ini.parseFields(static_cast<ChallengeValdors*>(store)->m_personas.data(), ChallengeFields);
}

const GeneralPersona* ChallengeValdors::personaAt(int32_t index) const
{
    // The range is tested before the cast, since -1 as std::size_t would become a huge index.
    return index >= 0 && index < PERSONA_COUNT ? &m_personas[static_cast<std::size_t>(index)] : nullptr;
}

// The field comes in as a pointer to member, so a single search serves the name, campaign and
// template lookups.
const GeneralPersona* ChallengeValdors::findFirst(AsciiString GeneralPersona::*field, const AsciiString& name) const
{
    // A persona the file does not fill keeps empty strings, so without this test an empty name
    // would match the first such persona.
    if (name.isEmpty())
        return nullptr;
    for (const GeneralPersona& persona : m_personas)
        if ((persona.*field).compareNoCase(name.str()) == 0)
            return &persona;
    return nullptr;
}

const GeneralPersona* ChallengeValdors::findPersonaByName(const AsciiString& bioNameString) const
{
    return findFirst(&GeneralPersona::m_bioNameString, bioNameString);
}

const GeneralPersona* ChallengeValdors::findPersonaByCampaign(const AsciiString& campaign) const
{
    return findFirst(&GeneralPersona::m_campaign, campaign);
}

const GeneralPersona* ChallengeValdors::findPersonaByTemplate(const AsciiString& playerTemplate) const
{
    return findFirst(&GeneralPersona::m_playerTemplate, playerTemplate);
}

int32_t ChallengeValdors::indexOf(const GeneralPersona* persona) const
{
    // Addresses are compared, not contents: a copy of a persona gives -1, and so does null.
    for (int32_t i = 0; i < PERSONA_COUNT; ++i)
        if (&m_personas[static_cast<std::size_t>(i)] == persona)
            return i;
    return -1;
}
