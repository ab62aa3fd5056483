#pragma once
// ChallengeValdors (TheChallengeValdors): the twelve challenge personas of
// "Data\INI\ChallengeMode.ini", each a general of one faction with the challenge campaign it plays,
// plus the two values of the running challenge: the player template index of the player's own
// general (saved with the campaign block) and the campaign difficulty chosen before the challenge
// menu opens.
//
// Persona fields only name things (texts by game-text label, templates, sounds, movies, campaigns);
// every user looks each up by name and skips what does not exist. Images are mapped images of the
// image collection, resolved while the file is read (null when the collection or the image does
// not exist). No field ever forms a path.
//
// Main thread (or the thread that loads definitions while the main thread waits).

#include "GameEngine/Common/System/AsciiString.h"

#include <array>
#include <cstdint>

class INI;
class Image;

struct GeneralPersona {
    bool m_startsEnabled = false;
    AsciiString m_bioNameString;
    AsciiString m_bioDOBString;
    AsciiString m_bioBirthplaceString;
    AsciiString m_bioStrategyString;
    AsciiString m_bioRankString;
    AsciiString m_bioBranchString;
    AsciiString m_bioClassNumberString;
    const Image* m_bioPortraitSmall = nullptr;
    const Image* m_bioPortraitLarge = nullptr;
    AsciiString m_campaign;
    AsciiString m_playerTemplate;
    AsciiString m_portraitMovieLeftName;
    AsciiString m_portraitMovieRightName;
    const Image* m_defeatedImage = nullptr;
    const Image* m_victoriousImage = nullptr;
    AsciiString m_defeatedString;
    AsciiString m_victoriousString;
    AsciiString m_selectionSound;
    AsciiString m_tauntSound1;
    AsciiString m_tauntSound2;
    AsciiString m_tauntSound3;
    AsciiString m_winSound;
    AsciiString m_lossSound;
    AsciiString m_previewSound;
    AsciiString m_nameSound;
};

class ChallengeValdors {
public:
    static constexpr int32_t PERSONA_COUNT = 12;
    static constexpr const char* ChallengeModeFile = "Data\\INI\\ChallengeMode.ini";

    // Installs itself as TheChallengeValdors while the slot is empty, and as the reader of
    // "ChallengeValdors" blocks.
    ChallengeValdors();
    ~ChallengeValdors();
    ChallengeValdors(const ChallengeValdors&) = delete;
    ChallengeValdors& operator=(const ChallengeValdors&) = delete;

    // Reads "Data\INI\ChallengeMode.ini" when the file system finds it; false (every persona left
    // as it is) when it does not.
    bool loadChallengeModeIni();

    // Persona 0..11 in file order; null outside.
    const GeneralPersona* personaAt(int32_t index) const;
    // The first persona (0..11) whose field equals the name ignoring case; null for none. An empty
    // name finds nothing.
    const GeneralPersona* findPersonaByName(const AsciiString& bioNameString) const;
    const GeneralPersona* findPersonaByCampaign(const AsciiString& campaign) const;
    const GeneralPersona* findPersonaByTemplate(const AsciiString& playerTemplate) const;
    // The index 0..11 of a persona of this store, -1 for another pointer.
    int32_t indexOf(const GeneralPersona* persona) const;

    int32_t playerTemplateIndex() const { return m_playerTemplateIndex; }
    void setPlayerTemplateIndex(int32_t index) { m_playerTemplateIndex = index; }
    int32_t difficulty() const { return m_difficulty; }
    void setDifficulty(int32_t difficulty) { m_difficulty = difficulty; }

    // The block reader of "ChallengeValdors"; `store` is the store. GeneralPersona0 .. 11 open a
    // persona's sub-block; any other field is a definition error.
    static void readChallengeBlock(INI& ini, void* store);

private:
    const GeneralPersona* findFirst(AsciiString GeneralPersona::*field, const AsciiString& name) const;

    std::array<GeneralPersona, PERSONA_COUNT> m_personas;
    int32_t m_playerTemplateIndex = 0;
    int32_t m_difficulty = 1;
};

extern ChallengeValdors* TheChallengeValdors;
