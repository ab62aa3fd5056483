#include "GameEngine/GameLogic/RTS/GamePlayer.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <cmath>

namespace {

NameKeyType playerKey(const char* name)
{
    return TheNameKeyGenerator->nameToKey(name);
}

// The side of the faction a sides-list entry names; empty for none.
AsciiString factionSideOf(const NameKeyDictionary& side)
{
    if (ThePlayerTemplateStore == nullptr)
        return AsciiString();
    const PlayerTemplate* faction = ThePlayerTemplateStore->findTemplate(playerKey(side.getAsciiString(playerKey("playerFaction")).str()));
    return faction != nullptr ? faction->getSide() : AsciiString();
}

// The starting cash of the game being set up, else the global data's default.
uint32_t startingCash()
{
    if (TheGameInfo != nullptr)
        return TheGameInfo->getStartingMoney().countMoney();
    return defaultStartingMoney().countMoney();
}

} // namespace

GamePlayer::GamePlayer(GamePlayerList& list, int32_t index) : m_list(list), m_index(index)
{
    initFromTemplate(nullptr);
}

GamePlayer::~GamePlayer()
{
    delete m_buildList;
}

void GamePlayer::initFromTemplate(const PlayerTemplate* faction)
{
    m_isPreorder = false;
    m_isDefeated = false;
    m_radarCount = 0;
    m_disableProofRadarCount = 0;
    m_radarDisabled = false;
    m_upgradesCompleted = UpgradeMaskType();
    m_energy.reset(this);
    setBuildList(nullptr);
    m_defaultTeam = nullptr;
    resetSquads();
    m_skirmishOpponent = false;
    m_opponentKind = 0;
    m_personality = 0;
    m_difficulty = 1;
    m_tunnelTracker.reset();
    m_isObserver = false;
    m_cashBountyPercent = 0.0f;
    m_testAidFlags = 0;
    m_unitsShouldHunt = false;
    m_displayName = UnicodeString();
    m_playerName = AsciiString();
    m_playerType = PLAYER_COMPUTER;
    m_money = Money(0, m_index);
    m_skillPoints = 0;
    m_sciencePurchasePoints = 0;
    m_retaliationMode = false;
    if (faction != nullptr) {
        m_side = faction->getSide();
        m_baseSide = faction->getBaseSide();
        m_productionCostChanges = faction->getProductionCostChanges();
        m_productionTimeChanges = faction->getProductionTimeChanges();
        m_productionVeterancyLevels = faction->getProductionVeterancyLevels();
        m_color = m_nightColor = faction->getPreferredColorARGB();
        m_money.setAmount(faction->getStartMoney());
        if (m_money.countMoney() == 0)
            m_money.deposit(startingCash());
        m_playerNameKey = NAMEKEY_INVALID;
        m_isObserver = m_isDefeated = faction->isObserver();
        m_sciencePurchasePoints = faction->getIntrinsicSciencePurchasePoints();
    } else {
        m_side = m_baseSide = AsciiString();
        m_productionCostChanges.clear();
        m_productionTimeChanges.clear();
        m_productionVeterancyLevels.clear();
        m_color = m_nightColor = 0xFFFFFFFFu;
        m_playerNameKey = TheNameKeyGenerator != nullptr ? playerKey("") : NAMEKEY_INVALID;
        m_playerRelations[m_index] = ALLIES;
    }
    m_template = faction;
}

void GamePlayer::init(const NameKeyDictionary& side)
{
    const PlayerTemplate* faction = ThePlayerTemplateStore != nullptr
                                        ? ThePlayerTemplateStore->findTemplate(playerKey(side.getAsciiString(playerKey("playerFaction")).str()))
                                        : nullptr;
    initFromTemplate(faction);
    m_displayName = side.getUnicodeString(playerKey("playerDisplayName"));
    m_playerName = side.getAsciiString(playerKey("playerName"));
    m_playerNameKey = playerKey(m_playerName.str());

    // A skirmish side plays as the computer only where the sides list has a skirmish side of its
    // faction's side.
    bool skirmish = side.getBool(playerKey("playerIsSkirmish"));
    if (skirmish) {
        bool found = false;
        for (int32_t i = 0; TheSidesList != nullptr && i < TheSidesList->getNumSkirmishSides() && !found; ++i)
            if (const SideEntry* entry = TheSidesList->getSkirmishSideInfo(i))
                found = !m_side.isEmpty() && factionSideOf(entry->getDict()) == m_side;
        skirmish = found;
    }
    const bool human = side.getBool(playerKey("playerIsHuman")) || (side.getBool(playerKey("playerIsSkirmish")) && !skirmish);
    if (human) {
        setPlayerType(PLAYER_HUMAN, false);
        m_isPreorder = side.getBool(playerKey("playerIsPreorder"));
    } else {
        bool packed = false;
        const int32_t setting = side.getInt(playerKey("skirmishDifficulty"), &packed);
        int32_t kind = 0;
        int32_t personality = 0;
        int32_t difficulty = 1;
        if (skirmish && packed) {
            difficulty = setting & 0xFF;
            kind = (setting >> 8) & 0xFF;
            personality = (setting >> 16) & 0xFF;
            if (difficulty > 2) {
                logFormat(LogCategory::Engine, LogLevel::Warn, "player %s: difficulty %d taken as 1", m_playerName.str(),
                          difficulty);
                difficulty = 1;
            }
            if (kind > 1) {
                logFormat(LogCategory::Engine, LogLevel::Warn, "player %s: opponent kind %d taken as 0", m_playerName.str(),
                          kind);
                kind = 0;
            }
        }
        setPlayerType(PLAYER_COMPUTER, skirmish, kind, personality);
        m_difficulty = difficulty;
    }
    m_multiplayerStartIndex = side.getInt(playerKey("multiplayerStartIndex"));

    m_tunnelTracker = std::make_unique<TunnelTracker>();
    m_playerRelations.clear();
    m_teamRelations.clear();
    m_attackedBy.fill(0);

    bool found = false;
    const int32_t colour = side.getInt(playerKey("playerColor"), &found);
    if (found)
        m_color = m_nightColor = static_cast<Color>(colour) | 0xFF000000u;
    const int32_t nightColour = side.getInt(playerKey("playerNightColor"), &found);
    if (found)
        m_nightColor = static_cast<Color>(nightColour) | 0xFF000000u;
    const int32_t startMoney = side.getInt(playerKey("playerStartMoney"), &found);
    if (found)
        depositMoney(static_cast<uint32_t>(startMoney), true);
}

void GamePlayer::setPlayerType(PlayerType type, bool skirmish, int32_t opponentKind, int32_t personality)
{
    m_playerType = type;
    m_skirmishOpponent = type == PLAYER_COMPUTER && skirmish;
    m_opponentKind = type == PLAYER_COMPUTER ? opponentKind : 0;
    m_personality = type == PLAYER_COMPUTER ? personality : 0;
}

void GamePlayer::setDefaultTeam()
{
    m_defaultTeam = TheTeamFactory != nullptr ? TheTeamFactory->findOrCreateTeam(AsciiString(("team" + std::string(m_playerName.str())).c_str()))
                                              : nullptr;
}

void GamePlayer::setBuildList(BuildListInfo* list)
{
    delete m_buildList;
    m_buildList = list;
}

bool GamePlayer::isLocalPlayer() const
{
    return m_list.getLocalPlayer() == this;
}

void GamePlayer::becomeLocalPlayer(bool yes)
{
    (void)yes; // the client's look of the local player comes with the interface
}

bool GamePlayer::isPlayableSide() const
{
    return m_template != nullptr && m_template->isPlayableSide();
}

AsciiString GamePlayer::getPlayerTemplateName() const
{
    return m_template != nullptr ? m_template->getName() : AsciiString();
}

AsciiString GamePlayer::getBeaconTemplateName() const
{
    return m_template != nullptr ? m_template->getBeaconName() : AsciiString();
}

std::vector<Object*> GamePlayer::members() const
{
    std::vector<Object*> found;
    forEachTeam([&found](Team& team) {
        for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember())
            found.push_back(member);
    });
    return found;
}

int32_t GamePlayer::countObjectsOfType(const ThingTemplate* thing) const
{
    int32_t count = 0;
    for (const Object* member : members())
        count += member->getTemplate() == thing && !member->testStatus(OBJECT_STATUS_DESTROYED) ? 1 : 0;
    return count;
}

int32_t GamePlayer::getProductionVeterancyLevel(const AsciiString& templateName) const
{
    const auto found = m_productionVeterancyLevels.find(playerKey(templateName.str()));
    return found != m_productionVeterancyLevels.end() ? found->second : 0;
}

float GamePlayer::getProductionCostChangePercent(const AsciiString& templateName) const
{
    const auto found = m_productionCostChanges.find(playerKey(templateName.str()));
    return found != m_productionCostChanges.end() ? found->second : 0.0f;
}

float GamePlayer::getProductionTimeChangePercent(const AsciiString& templateName) const
{
    const auto found = m_productionTimeChanges.find(playerKey(templateName.str()));
    return found != m_productionTimeChanges.end() ? found->second : 0.0f;
}

Relationship GamePlayer::relationWithTeam(const Team* team) const
{
    if (team == nullptr)
        return NEUTRAL;
    if (const auto found = m_teamRelations.find(team->getTeamID()); found != m_teamRelations.end())
        return found->second;
    if (m_playerRelations.empty())
        return NEUTRAL;
    const Player* owner = team->getControllingPlayer();
    if (owner == nullptr)
        return NEUTRAL;
    const auto found = m_playerRelations.find(owner->getPlayerIndex());
    return found != m_playerRelations.end() ? found->second : NEUTRAL;
}

void GamePlayer::setPlayerRelationship(const Player* other, Relationship relation)
{
    if (other != nullptr)
        m_playerRelations[other->getPlayerIndex()] = relation;
}

void GamePlayer::setTeamRelationship(const Team* team, Relationship relation)
{
    if (team != nullptr)
        m_teamRelations[team->getTeamID()] = relation;
}

bool GamePlayer::removeTeamRelationship(const Team* team)
{
    if (m_teamRelations.empty())
        return false;
    if (team == nullptr) {
        m_teamRelations.clear();
        return true;
    }
    return m_teamRelations.erase(team->getTeamID()) != 0;
}

void GamePlayer::becomingTeamMember(Object& object, bool joining)
{
    if (!object.testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        object.adjustPowerForPlayer(joining);
}

void GamePlayer::depositMoney(uint32_t amount, bool playSound)
{
    (void)playSound; // the deposit sound is the client's
    m_money.deposit(amount);
}

void GamePlayer::doBountyForKill(const Object& killer, const Object& victim)
{
    if (victim.testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return;
    const float cost = static_cast<float>(victim.getTemplate()->calcCostForPlayer(
        dynamic_cast<const ProductionPlayer*>(victim.getControllingPlayer())));
    const uint32_t bounty = static_cast<uint32_t>(std::ceil(cost * m_cashBountyPercent));
    if (bounty == 0)
        return;
    depositMoney(bounty, true);
    if (TheLogicToClient != nullptr) {
        UnicodeString text;
        text.format(TheLogicToClient->lookupText(AsciiString("GUI:AddCash")).str(), static_cast<int>(bounty));
        Coord3D at = *killer.getPosition();
        at.z += 10.0f;
        TheLogicToClient->uiFloatingText(text, at, 0xFFFFFF00u);
    }
}

void GamePlayer::markDefeated()
{
    m_isDefeated = true;
    Team* neutralTeam = m_list.getNeutralPlayer() != nullptr ? m_list.getNeutralPlayer()->getDefaultTeam() : nullptr;
    static const KindOfType techBuilding = KindOfMaskType::bitOf("TECH_BUILDING");
    for (Object* member : members()) {
        if (member->isEffectivelyDead())
            continue;
        if (member->hasKindOf(techBuilding)) {
            if (neutralTeam != nullptr && member->getTeam() != neutralTeam)
                member->setTeam(neutralTeam);
        } else {
            member->kill();
        }
    }
    if (isComputerPlayer() && TheGameLogic != nullptr && TheGameLogic->isSingleGameOrItsReplay()) {
        // The campaign's computer players are never left defeated.
        m_isDefeated = false;
        return;
    }
    if (isLocalPlayer() && TheGameLogic != nullptr && !TheGameLogic->isInShellGame())
        becomeLocalPlayer(true);
    m_money.withdraw(m_money.countMoney());
}

void GamePlayer::transferAssetsFromThat(Player& that)
{
    if (m_defaultTeam == nullptr)
        return;
    const AsciiString beacon = that.getBeaconTemplateName();
    std::vector<Object*> taken;
    that.forEachTeam([&](Team& team) {
        for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember())
            if (beacon.isEmpty() || member->getTemplate()->getName().compare(beacon.str()) != 0)
                taken.push_back(member);
    });
    for (Object* member : taken)
        member->setTeam(m_defaultTeam);
    if (auto* other = dynamic_cast<GamePlayer*>(&that))
        depositMoney(other->m_money.withdraw(other->m_money.countMoney()), true);
}

void GamePlayer::setTestAidFlags(uint32_t mask, bool on)
{
    const uint32_t before = m_testAidFlags;
    m_testAidFlags = on ? m_testAidFlags | mask : m_testAidFlags & ~mask;
    m_money.setFrozen((m_testAidFlags & TEST_AID_FROZEN_MONEY) != 0);
    if (((before ^ m_testAidFlags) & TEST_AID_UNLIMITED_POWER) != 0)
        m_energy.setUnlimitedPower((m_testAidFlags & TEST_AID_UNLIMITED_POWER) != 0);
}

bool GamePlayer::radarSoundsAllowed() const
{
    return !m_isDefeated && TheGameLogic != nullptr && TheGameLogic->isInGame() && TheGameLogic->getFrame() > 0;
}

void GamePlayer::addRadar(bool disableProof)
{
    const bool workedBefore = hasRadar();
    ++m_radarCount;
    if (disableProof)
        ++m_disableProofRadarCount;
    if (!workedBefore && hasRadar() && radarSoundsAllowed())
        noteRadarSound();
}

void GamePlayer::removeRadar(bool disableProof)
{
    const bool workedBefore = hasRadar();
    --m_radarCount;
    if (disableProof)
        --m_disableProofRadarCount;
    if (workedBefore && ((m_radarDisabled && m_disableProofRadarCount == 0) || m_radarCount <= 0) && radarSoundsAllowed())
        noteRadarSound();
}

bool GamePlayer::hasRadar() const
{
    return m_radarCount > 0 && (!m_radarDisabled || m_disableProofRadarCount > 0);
}

void GamePlayer::onPowerBrownOutChange(bool brownOut)
{
    if (brownOut) {
        if (!(m_radarDisabled && m_disableProofRadarCount == 0)) {
            m_radarDisabled = true;
            if (m_radarCount > 0 && m_disableProofRadarCount == 0 && radarSoundsAllowed())
                noteRadarSound();
        }
    } else {
        if (m_radarDisabled && m_disableProofRadarCount == 0 && m_radarCount > 0 && radarSoundsAllowed())
            noteRadarSound();
        m_radarDisabled = false;
    }
    static const KindOfType powered = KindOfMaskType::bitOf("POWERED");
    for (Object* member : members()) {
        if (!member->hasKindOf(powered))
            continue;
        if (brownOut)
            member->setDisabled(DISABLED_UNDERPOWERED);
        else
            member->clearDisabled(DISABLED_UNDERPOWERED);
    }
}

void GamePlayer::update()
{
    const uint32_t sabotage = m_energy.getSabotagedUntilFrame();
    if (sabotage != 0 && TheGameLogic != nullptr && sabotage < TheGameLogic->getFrame()) {
        m_energy.setSabotagedUntilFrame(0);
        onPowerBrownOutChange(!m_energy.hasSufficientPower());
    }
}

void GamePlayer::crc(Xfer& xfer)
{
    bool bonuses = false;
    xfer.xferBool(bonuses);
    xfer.xferInt(m_skillPoints);
    xfer.xferInt(m_sciencePurchasePoints);
}

void GamePlayer::xfer(Xfer& xfer)
{
    // The full player block comes with the save of the player's remaining records; until then the
    // block shows the checksum fields, money and power (desync dumps), and loading one is refused
    // rather than guessed.
    if (xfer.mode() == XFER_MODE_LOAD)
        throw SAVE_CODE_INVALID_DATA;
    crc(xfer);
    xfer.xferSnapshot(&m_money);
    xfer.xferSnapshot(&m_energy);
}
