/*
 * Keeps one player slot consistent as it changes between open, closed, computer and human, and
 * decides what the local player is shown of it. setState resets the fields that depend on the
 * state, so kind, personality, port and choices have to be set after it. The requested choices are
 * a second copy of colour, start position and template, which the apparent functions use when
 * TheMultiplayerSettings hides random picks.
 */
#include "GameEngine/Common/GameSetup/GameSlot.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/PlayerTemplateQuery.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/Singletons.h"

namespace {

bool isComputerState(int32_t state)
{
    return state >= SLOT_EASY_AI && state <= SLOT_BRUTAL_AI;
}

const char* stateLabel(int32_t state)
{
    switch (state) {
    case SLOT_OPEN: return "GUI:Open";
    case SLOT_EASY_AI: return "GUI:EasyAI";
    case SLOT_MED_AI: return "GUI:MediumAI";
    case SLOT_BRUTAL_AI: return "GUI:HardAI";
    default: return "GUI:Closed";
    }
}

const char* personalityLabel(int32_t personality)
{
    switch (personality) {
    case PERSONALITY_AGGRESSIVE: return "ORV:AIPersonalityAggressive";
    case PERSONALITY_TECHNICIAN: return "ORV:AIPersonalityTechnician";
    default: return "ORV:AIPersonalityTurtle";
    }
}

} // namespace

UnicodeString gameText(const char* label)
{
    if (const auto* text = findDefinition<UnicodeString>(DefinitionKind::GAME_TEXT, AsciiString(label)))
        return *text;
    UnicodeString fallback;
    fallback.setFromAscii(AsciiString(label));
    return fallback;
}

SetupValueRanges SetupValueRanges::current()
{
    SetupValueRanges ranges;
    ranges.colorCount = TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->colorCount() : 0;
    // The :: is needed, since inside this struct the plain name means the data member.
    ranges.playerTemplateCount = ::playerTemplateCount();
    return ranges;
}

void GameSlot::init()
{
    m_state = SLOT_CLOSED;
    m_computerKind = COMPUTER_KIND_CLASSIC;
    m_personality = PERSONALITY_NONE;
    m_accepted = false;
    m_hasMap = true;
    m_muted = false;
    m_color = -1;
    m_startPosition = -1;
    m_playerTemplate = PLAYERTEMPLATE_RANDOM;
    m_team = -1;
    m_requestedColor = -1;
    m_requestedStartPosition = -1;
    m_requestedPlayerTemplate = PLAYERTEMPLATE_RANDOM;
    m_port = 0;
    m_natBehavior = 1;
    m_frameLeft = 0;
    m_disconnected = false;
}

void GameSlot::setState(int32_t state, const UnicodeString& name, uint32_t address)
{
    // The old state is compared before it is overwritten. Changing an easy computer to a hard one
    // keeps its colour 3, while opening the slot or seating a human drops the colour to -1.
    if (!(isComputerState(m_state) && isComputerState(state))) {
        m_color = -1;
        m_startPosition = -1;
        m_playerTemplate = PLAYERTEMPLATE_RANDOM;
        m_team = -1;
    }
    if (state == SLOT_PLAYER) {
        // Nothing of the former occupant carries over to a human: accepted goes to false, and the
        // port, the mute flag and the frame of leaving are cleared too.
        init();
        m_state = SLOT_PLAYER;
        m_name = name;
    } else {
        m_state = state;
        m_accepted = true;
        m_hasMap = true;
        // Kind and personality are reset along with the name, so the suffixes their setters append
        // start again from a plain state text.
        m_computerKind = COMPUTER_KIND_CLASSIC;
        m_personality = PERSONALITY_NONE;
        m_name = gameText(stateLabel(state));
    }
    m_address = address;
}

void GameSlot::setComputerKind(int32_t kind)
{
    if (!isComputer() || kind != COMPUTER_KIND_NEW) {
        m_computerKind = COMPUTER_KIND_CLASSIC;
        return;
    }
    // The suffix is added only on the change from classic to new, so a second call does not append
    // it twice.
    if (m_computerKind != COMPUTER_KIND_NEW) {
        m_name += u" ";
        m_name += gameText("ORV:NewAISuffix");
    }
    m_computerKind = COMPUTER_KIND_NEW;
}

void GameSlot::setComputerPersonality(int32_t personality)
{
    // Needs setComputerKind(COMPUTER_KIND_NEW) first; on a classic computer, personality 1 is
    // stored as 0.
    if (!isComputer() || m_computerKind != COMPUTER_KIND_NEW || personality < PERSONALITY_AGGRESSIVE ||
        personality > PERSONALITY_TURTLE) {
        m_personality = PERSONALITY_NONE;
        return;
    }
    if (m_personality == PERSONALITY_NONE) {
        m_name += u", ";
        m_name += gameText(personalityLabel(personality));
    }
    m_personality = personality;
}

void GameSlot::setHasMap(bool hasMap)
{
    if (isHumanPlayer())
        m_hasMap = hasMap;
}

void GameSlot::unAccept()
{
    if (isHumanPlayer())
        m_accepted = false;
}

void GameSlot::saveRequestedChoices()
{
    setRequestedChoices(m_color, m_startPosition, m_playerTemplate);
}

void GameSlot::setRequestedChoices(int32_t color, int32_t startPosition, int32_t playerTemplate)
{
    m_requestedColor = color;
    m_requestedStartPosition = startPosition;
    m_requestedPlayerTemplate = playerTemplate;
}

void GameSlot::setPlayerTemplate(int32_t playerTemplate)
{
    m_playerTemplate = playerTemplate;
    // Setting a position after an observer template would bring it back, so parseSlots sets the
    // position first.
    if (playerTemplate <= PLAYERTEMPLATE_OBSERVER)
        m_startPosition = -1;
}

void GameSlot::markLeft(int32_t frame)
{
    // 0 stands for no frame noted yet, so the first non-zero frame is the one that stays.
    if (m_frameLeft == 0)
        m_frameLeft = frame;
}

void GameSlot::makeEmpty(int32_t state)
{
    init();
    m_state = state;
    m_accepted = true;
    m_hasMap = true;
    m_name = gameText(stateLabel(state));
    m_address = 0;
}

bool GameSlot::isVisibleToLocalPlayer() const
{
    if (TheGameInfo == nullptr)
        return false;
    int own = -1;
    // The slot finds its index by its own address, so a copy held outside TheGameInfo counts as
    // not visible.
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (TheGameInfo->slotAt(i) == this)
            own = i;
    const int local = TheGameInfo->getLocalSlot();
    if (own < 0 || local < 0)
        return false;
    if (own == local)
        return true;
    const GameSlot* localSlot = TheGameInfo->slotAt(local);
    // The team must be 0 or higher, or two players without a team (-1 each) would count as
    // teammates.
    return (m_team >= 0 && m_team == localSlot->getTeam()) ||
           localSlot->getRequestedPlayerTemplate() == PLAYERTEMPLATE_OBSERVER;
}

int32_t GameSlot::apparentColor() const
{
    if (m_requestedPlayerTemplate == PLAYERTEMPLATE_OBSERVER)
        return -2; // the observer colour
    // With the setting on, a player who asked for random (-1) and was given colour 4 shows -1 to
    // opponents and 4 to teammates.
    if (TheMultiplayerSettings != nullptr && TheMultiplayerSettings->showRandomColor && !isVisibleToLocalPlayer())
        return m_requestedColor;
    return m_color;
}

int32_t GameSlot::apparentStartPosition() const
{
    if (TheMultiplayerSettings != nullptr && TheMultiplayerSettings->showRandomStartPos && !isVisibleToLocalPlayer())
        return m_requestedStartPosition;
    return m_startPosition;
}

UnicodeString GameSlot::apparentPlayerTemplateName() const
{
    // Only a random request is hidden; a template picked on purpose is shown to opponents too.
    if (TheMultiplayerSettings != nullptr && TheMultiplayerSettings->showRandomPlayerTemplate &&
        m_requestedPlayerTemplate == PLAYERTEMPLATE_RANDOM && !isVisibleToLocalPlayer())
        return gameText("GUI:Random");
    if (m_requestedPlayerTemplate == PLAYERTEMPLATE_OBSERVER)
        return gameText("GUI:Observer");
    if (m_playerTemplate < 0)
        return gameText("GUI:Random");
    return playerTemplateDisplayName(m_playerTemplate);
}
