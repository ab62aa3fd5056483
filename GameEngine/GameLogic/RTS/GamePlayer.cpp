/*
 * Runs one player of the match: its set-up from a sides-list entry, its relations, money, radar,
 * power state, defeat and save block. Set-up goes in layers: the constructor and init both pass
 * through initFromTemplate, which blanks the state, and init then fills in names, the computer
 * opponent, scripts, teams and money from the entry. During play, objects changing teams come
 * through becomingTeamMember, the power balance answers through onPowerBrownOutChange, and update
 * drives the opponent, the statistics and the end of a sabotage once a frame. Loading expects a
 * player that was already set up from the same side, because several owned parts are checked for,
 * not created, by xfer.
 */
#include "GameEngine/GameLogic/RTS/GamePlayer.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"
#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/AI/AISkirmishPlayer.h"
#include "GameEngine/GameLogic/AI/Squad.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AutoDepositUpdate.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/RTS/ResourceGatheringManager.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

namespace {

NameKeyType playerKey(const char* name)
{
    // Uses TheNameKeyGenerator without a test, so code that may run before it exists has to check
    // it first, as initFromTemplate does for a player without a faction.
    return TheNameKeyGenerator->nameToKey(name);
}

// The side of the faction a sides-list entry names; empty for none.
AsciiString factionSideOf(const NameKeyDictionary& side)
{
    // An empty side is no match for anything: init also requires its own side to be non-empty
    // before it compares the two.
    if (ThePlayerTemplateStore == nullptr)
        return AsciiString();
    const PlayerTemplate* faction =
        ThePlayerTemplateStore->findTemplate(playerKey(side.getAsciiString(playerKey("playerFaction")).str()));
    return faction != nullptr ? faction->getSide() : AsciiString();
}

// The starting cash of the game being set up, else the global data's default.
uint32_t startingCash()
{
    if (TheGameInfo != nullptr)
        return TheGameInfo->getStartingMoney().countMoney();
    return defaultStartingMoney().countMoney();
}

// "<name><start index>": the names and scripts of a side's copy for one start position.
AsciiString startQualified(const AsciiString& name, int32_t startIndex)
{
    // "Alpha" with start index 3 gives "Alpha3". The number is the same one takeSkirmishScripts
    // passes as the qualifier, so team and script names of one start position carry the same
    // suffix.
    AsciiString qualified;
    qualified.format("%s%d", name.str(), startIndex);
    return qualified;
}

// Every team template owned by `sideName` is removed; every skirmish team template owned by
// `templateName` is copied for the side, its name and script names qualified by the start index
// (a copy whose name exists already is dropped).
void copySkirmishTeams(const AsciiString& sideName, const AsciiString& templateName, int32_t startIndex)
{
    const NameKeyType owner = playerKey("teamOwner");
    // Runs from the last entry down, so that a removal does not move an entry that is still to be
    // visited.
    for (int32_t i = TheSidesList->getNumTeams() - 1; i >= 0; --i)
        if (const NameKeyDictionary* team = TheSidesList->getTeamInfo(i);
            team != nullptr && team->getAsciiString(owner) == sideName)
            TheSidesList->removeTeam(i);
    // These dictionary keys hold script names. A copied team has to name the scripts of its own
    // start position, so each of these values gets the suffix as well as the team's name.
    std::vector<std::string> scriptKeys = {
        "teamOnCreateScript",     "teamOnIdleScript",   "teamOnUnitDestroyedScript", "teamOnDestroyedScript",
        "teamEnemySightedScript", "teamAllClearScript", "teamProductionCondition"};
    for (int hook = 0; hook < 16; ++hook)
        scriptKeys.push_back("teamGenericScriptHook" + std::to_string(hook));
    const int32_t count = TheSidesList->getNumSkirmishTeams();
    for (int32_t i = 0; i < count; ++i) {
        const NameKeyDictionary* source = TheSidesList->getSkirmishTeamInfo(i);
        if (source == nullptr || source->getAsciiString(owner) != templateName)
            continue;
        // The copy is changed, not the source, since another player of the same faction copies the
        // same skirmish team for its own start position.
        NameKeyDictionary copy = *source;
        const AsciiString name = startQualified(copy.getAsciiString(playerKey("teamName")), startIndex);
        if (TheSidesList->findTeamInfo(name) != nullptr)
            continue;
        copy.setAsciiString(playerKey("teamName"), name);
        copy.setAsciiString(owner, sideName);
        for (const std::string& key : scriptKeys) {
            bool found = false;
            const AsciiString script = copy.getAsciiString(playerKey(key.c_str()), &found);
            // An absent or empty script name stays as it is; with the suffix added it would turn
            // into a bare number such as "3" and name a script.
            if (found && !script.isEmpty())
                copy.setAsciiString(playerKey(key.c_str()), startQualified(script, startIndex));
        }
        TheSidesList->addTeam(copy);
    }
}

} // namespace

void GamePlayer::takeSkirmishScripts(SideEntry& source, const AsciiString& templateName, const AsciiString& newName)
{
    // The player's own entry is looked up by player index, so the sides list and the players must
    // be in the same order.
    SideEntry* own = TheSidesList->getSideInfo(m_index);
    if (own == nullptr)
        throw ERROR_TEMPLATE_MISSING;
    if (source.getScriptList() == nullptr)
        return;
    AsciiString qualifier;
    qualifier.format("%d", m_multiplayerStartIndex);
    // The source keeps its list: a second computer player of the same faction (or a second human,
    // for the civilians' list) takes its own copy for its start position, where a list handed on
    // once would leave every later player of that side without scripts.
    own->setScriptList(source.getScriptList()->duplicateWithQualifier(qualifier, templateName, newName));
}

// The player starts without a faction and with no resource manager, tunnel tracker or computer
// opponent; those come from init.
GamePlayer::GamePlayer(GamePlayerList& list, int32_t index) : m_list(list), m_index(index)
{
    initFromTemplate(nullptr);
}

GamePlayer::~GamePlayer()
{
    // The prototypes are not owned here and are only told that their owner goes away, while the
    // build list is owned and deleted.
    for (TeamPrototype* prototype : m_teamPrototypes)
        prototype->ownerGone();
    delete m_buildList;
}

bool GamePlayer::isSkirmishAIPlayer() const
{
    return m_computerOpponent != nullptr && m_computerOpponent->isSkirmishAI();
}

int32_t GamePlayer::getOpponentKind() const
{
    // 0 is also the answer for a player without a computer opponent, so a 0 here does not show
    // that there is one. getPersonality answers the same way.
    return m_computerOpponent != nullptr ? m_computerOpponent->getKind() : 0;
}

int32_t GamePlayer::getPersonality() const
{
    return m_computerOpponent != nullptr ? m_computerOpponent->getPersonality() : 0;
}

int32_t GamePlayer::getDifficulty() const
{
    // The opponent's own difficulty comes first, then the script engine's global one, and 1 when
    // neither exists.
    if (m_computerOpponent != nullptr)
        return m_computerOpponent->getDifficulty();
    return TheScriptEngine != nullptr ? TheScriptEngine->getGlobalDifficulty() : 1;
}

bool GamePlayer::getAttackedBy(int32_t playerIndex) const
{
    return playerIndex >= 0 && playerIndex < 16 && m_attackedBy[static_cast<std::size_t>(playerIndex)] != 0;
}

void GamePlayer::setAttackedBy(int32_t attackerIndex, uint32_t frame)
{
    // An attacker outside 0 to 15 is dropped entirely: neither its flag nor m_attackedFrame
    // changes.
    if (attackerIndex < 0 || attackerIndex >= 16)
        return;
    m_attackedBy[static_cast<std::size_t>(attackerIndex)] = 1;
    m_attackedFrame = frame;
}

Upgrade& GamePlayer::findOrAddUpgrade(const UpgradeTemplate& upgrade)
{
    // Keeps one record per template, compared by address. The records are held by pointer, so a
    // returned reference stays good when further upgrades are added, until the list is cleared.
    for (auto& existing : m_upgrades)
        if (existing->getTemplate() == &upgrade)
            return *existing;
    m_upgrades.push_front(std::make_unique<Upgrade>(&upgrade));
    return *m_upgrades.front();
}

void GamePlayer::setBattlePlanBonuses(const BattlePlanBonuses* bonuses)
{
    m_battlePlanBonuses = bonuses != nullptr ? std::make_unique<BattlePlanBonuses>(*bonuses) : nullptr;
}

// Puts the player back to a blank state and then applies the faction, or neutral defaults for
// null. It can run more than once on the same player, so a new member needs its reset here. The
// start index, the m_attackedBy flags and the relation maps are not cleared here; init takes care
// of them.
void GamePlayer::initFromTemplate(const PlayerTemplate* faction)
{
    m_skillPointsModifier = 1.0f;
    m_attackedFrame = 0;
    m_isPreorder = false;
    m_isDefeated = false;
    m_radarCount = 0;
    m_disableProofRadarCount = 0;
    m_radarDisabled = false;
    m_bombardmentPlanCount = m_holdTheLinePlanCount = m_searchAndDestroyPlanCount = 0;
    m_battlePlanBonuses.reset();
    m_upgrades.clear();
    m_upgradesInProduction = UpgradeMaskType();
    m_upgradesCompleted = UpgradeMaskType();
    m_energy.reset(this);
    m_missionStats.init();
    setBuildList(nullptr);
    m_defaultTeam = nullptr;
    m_computerOpponent.reset();
    m_resourceGatheringManager.reset();
    resetSquads();
    m_tunnelTracker.reset();
    m_canBuildUnits = m_canBuildBase = true;
    m_listInScoreScreen = true;
    m_isObserver = false;
    m_cashBountyPercent = 0.0f;
    m_testAidFlags = 0;
    m_unitsShouldHunt = false;
    m_displayName = UnicodeString();
    m_playerName = AsciiString();
    m_playerType = PLAYER_COMPUTER;
    m_money = Money(0, m_index);
    m_handicap.init();
    m_rankLevel = m_skillPoints = m_sciencePurchasePoints = 0;
    m_skillPointsForNextRank = m_skillPointsForCurrentRank = 0;
    m_sciences.clear();
    m_disabledSciences.clear();
    m_hiddenSciences.clear();
    m_specialPowerReadyFrames.clear();
    m_kindOfProductionChanges.clear();
    m_scoreKeeper.reset(m_index);
    m_retaliationMode = false;
    if (faction != nullptr) {
        m_side = faction->getSide();
        m_baseSide = faction->getBaseSide();
        m_productionCostChanges = faction->getProductionCostChanges();
        m_productionTimeChanges = faction->getProductionTimeChanges();
        m_productionVeterancyLevels = faction->getProductionVeterancyLevels();
        m_color = m_nightColor = faction->getPreferredColorARGB();
        m_money.setAmount(faction->getStartMoney());
        // The faction's own start money wins. With a faction value of 5000 the player gets 5000;
        // with 0 it gets the starting cash of the game being set up, for example 10000.
        if (m_money.countMoney() == 0)
            m_money.deposit(startingCash());
        m_playerNameKey = NAMEKEY_INVALID;
        // An observer faction also counts as defeated from the start, which among other things
        // keeps its radar sounds silent.
        m_isObserver = m_isDefeated = faction->isObserver();
    } else {
        m_side = m_baseSide = AsciiString();
        m_productionCostChanges.clear();
        m_productionTimeChanges.clear();
        m_productionVeterancyLevels.clear();
        m_color = m_nightColor = 0xFFFFFFFFu;
        m_playerNameKey = TheNameKeyGenerator != nullptr ? playerKey("") : NAMEKEY_INVALID;
        // A player without a faction is its own ally. init clears the relation maps after this, so
        // the entry lasts only for a player that is not then set up from a side.
        m_playerRelations.set(m_index, ALLIES);
    }
    m_template = faction;
    resetRank();
    m_academyStats.init(this);
    // Attached after the statistics have been initialised for this player, so that a deposit made
    // from here on reaches counters that know whose they are.
    m_money.setDepositListener(&m_academyStats);
}

void GamePlayer::init(const NameKeyDictionary& side)
{
    const PlayerTemplate* faction =
        ThePlayerTemplateStore != nullptr
            ? ThePlayerTemplateStore->findTemplate(playerKey(side.getAsciiString(playerKey("playerFaction")).str()))
            : nullptr;
    // Has to come before the lines below, since it blanks the names, the opponent and the money
    // that they fill in.
    initFromTemplate(faction);
    m_displayName = side.getUnicodeString(playerKey("playerDisplayName"));
    m_playerName = side.getAsciiString(playerKey("playerName"));
    m_playerNameKey = playerKey(m_playerName.str());

    // A skirmish side plays as the computer only where the sides list has a skirmish side of its
    // faction's side.
    bool skirmish = side.getBool(playerKey("playerIsSkirmish"));
    SideEntry* skirmishSide = nullptr;
    if (skirmish) {
        // Stops at the first skirmish side whose faction has the same side as this player. A
        // player with an empty side finds none.
        for (int32_t i = 0;
             TheSidesList != nullptr && i < TheSidesList->getNumSkirmishSides() && skirmishSide == nullptr; ++i)
            if (SideEntry* entry = TheSidesList->getSkirmishSideInfo(i);
                entry != nullptr && !m_side.isEmpty() && factionSideOf(entry->getDict()) == m_side)
                skirmishSide = entry;
        // With no matching side the flag drops to false, and the test for a human below then makes
        // this player human even if the entry does not say playerIsHuman.
        skirmish = skirmishSide != nullptr;
    }
    m_multiplayerStartIndex = side.getInt(playerKey("multiplayerStartIndex"));
    // Kept because m_playerName is replaced further down for a skirmish opponent, while the team
    // templates in the sides list are still owned under the entry's name. m_playerNameKey also
    // stays the key of the entry's name.
    const AsciiString sideName = m_playerName;
    const bool human =
        side.getBool(playerKey("playerIsHuman")) || (side.getBool(playerKey("playerIsSkirmish")) && !skirmish);
    if (human) {
        setPlayerType(PLAYER_HUMAN, false);
        m_isPreorder = side.getBool(playerKey("playerIsPreorder"));
        // The civilians' skirmish scripts run for each human, qualified by its start position.
        for (int32_t i = 0; TheSidesList != nullptr && i < TheSidesList->getNumSkirmishSides(); ++i) {
            SideEntry* civilian = TheSidesList->getSkirmishSideInfo(i);
            if (civilian == nullptr || civilian->getScriptList() == nullptr ||
                factionSideOf(civilian->getDict()) != "Civilian")
                continue;
            const AsciiString civilianName = civilian->getDict().getAsciiString(playerKey("playerName"));
            takeSkirmishScripts(*civilian, civilianName, startQualified(civilianName, m_multiplayerStartIndex));
            // Only the first civilian side that has a script list is used.
            break;
        }
    } else {
        bool packed = false;
        const int32_t setting = side.getInt(playerKey("skirmishDifficulty"), &packed);
        int32_t kind = 0;
        int32_t personality = 0;
        int32_t difficulty = 1;
        // The setting packs three bytes: difficulty lowest, then kind, then personality. 0x020102
        // gives difficulty 2, kind 1 and personality 2. Without a skirmish side or without the
        // key, the defaults 1, 0 and 0 stay.
        if (skirmish && packed) {
            difficulty = setting & 0xFF;
            kind = (setting >> 8) & 0xFF;
            personality = (setting >> 16) & 0xFF;
            if (difficulty > 2) {
                logFormat(LogCategory::Engine, LogLevel::Warn, "player %s: difficulty %d taken as 1",
                          m_playerName.str(), difficulty);
                difficulty = 1;
            }
            if (kind > 1) {
                logFormat(LogCategory::Engine, LogLevel::Warn, "player %s: opponent kind %d taken as 0",
                          m_playerName.str(), kind);
                kind = 0;
            }
        }
        setPlayerType(PLAYER_COMPUTER, skirmish, kind, personality);
        // setPlayerType builds each opponent with difficulty 1, so the chosen difficulty can only
        // be set once the opponent exists.
        if (m_computerOpponent != nullptr && skirmish)
            m_computerOpponent->setDifficulty(difficulty);
        if (skirmishSide != nullptr) {
            // The skirmish side's scripts and team templates, qualified by the start position.
            const AsciiString templateName = skirmishSide->getDict().getAsciiString(playerKey("playerName"));
            // A skirmish side named "Alpha" at start position 2 makes this player "Alpha2". The
            // scripts are then copied under that new name, but the teams are filed under sideName
            // as their owner.
            m_playerName = startQualified(templateName, m_multiplayerStartIndex);
            takeSkirmishScripts(*skirmishSide, templateName, m_playerName);
            copySkirmishTeams(sideName, templateName, m_multiplayerStartIndex);
        }
    }

    // Made for humans and computers alike, after initFromTemplate dropped the earlier ones. A load
    // needs both to exist exactly when the save had them, as xferPresence checks.
    m_resourceGatheringManager = std::make_unique<ResourceGatheringManager>();
    m_tunnelTracker = std::make_unique<TunnelTracker>();
    m_handicap.readFromDict(side);
    m_playerRelations.clear();
    m_teamRelations.clear();
    m_attackedBy.fill(0);

    bool found = false;
    const int32_t colour = side.getInt(playerKey("playerColor"), &found);
    // The entry's colour carries no dependable alpha, so the top byte is forced opaque: 0x0000FF
    // becomes 0xFF0000FF. It sets both the day and the night colour, and a playerNightColor read
    // next replaces only the night one.
    if (found)
        m_color = m_nightColor = static_cast<Color>(colour) | 0xFF000000u;
    const int32_t nightColour = side.getInt(playerKey("playerNightColor"), &found);
    if (found)
        m_nightColor = static_cast<Color>(nightColour) | 0xFF000000u;
    const int32_t startMoney = side.getInt(playerKey("playerStartMoney"), &found);
    // The entry's money is added to what initFromTemplate gave, not put in its place: 10000 from
    // the faction and 500 here make 10500.
    if (found)
        depositMoney(static_cast<uint32_t>(startMoney), true);
    resetSquads();
}

void GamePlayer::setPlayerType(PlayerType type, bool skirmish, int32_t opponentKind, int32_t personality)
{
    m_playerType = type;
    // The old opponent goes even when the type is human, so a human player has none afterwards,
    // and m_canBuildUnits keeps the value it had.
    m_computerOpponent.reset();
    if (type != PLAYER_COMPUTER)
        return;
    // A campaign's computer plays as a skirmish opponent when the AI data forces it.
    const bool skirmishOpponent = skirmish || (TheAI != nullptr && TheAI->getAiData().forceSkirmishAI);
    // Kind and personality count only for a real skirmish side. A campaign opponent forced into
    // skirmish play gets kind 0 and so becomes an AISkirmishPlayer, not a commander.
    const int32_t kind = skirmish ? opponentKind : 0;
    if (skirmish && kind == AIPlayer::KIND_COMMANDER) {
        auto commander = std::make_unique<AICommanderPlayer>(m_index, personality, 1, this);
        commander->setPersonality(personality);
        m_computerOpponent = std::move(commander);
    } else if (skirmishOpponent) {
        m_computerOpponent = std::make_unique<AISkirmishPlayer>(m_index, kind, 0, 1, this);
    } else {
        m_computerOpponent = std::make_unique<AIPlayer>(m_index, false, kind, 0, 1, this);
    }
    // A campaign's opponent builds no units until a script allows it.
    m_canBuildUnits = skirmishOpponent;
}

void GamePlayer::setDefaultTeam()
{
    // The name is built from m_playerName, so init has to run first. For a skirmish opponent
    // renamed to "Alpha2" this looks for "teamAlpha2", which is also the name copySkirmishTeams
    // gives to the copy of a team called "teamAlpha".
    m_defaultTeam =
        TheTeamFactory != nullptr
            ? TheTeamFactory->findOrCreateTeam(AsciiString(("team" + std::string(m_playerName.str())).c_str()))
            : nullptr;
}

void GamePlayer::setBuildList(BuildListInfo* list)
{
    // Takes ownership of the new list and frees the old one, so the list passed in must not be the
    // one already held.
    delete m_buildList;
    m_buildList = list;
}

bool GamePlayer::isLocalPlayer() const
{
    return m_list.getLocalPlayer() == this;
}

void GamePlayer::becomeLocalPlayer(bool yes)
{
    // Giving up the local role does nothing here; the work is done by the player who takes it
    // over.
    if (!yes || TheLogicToClient == nullptr)
        return;
    // The colour is split into its red, green and blue bytes: 0xFF336699 sends 0x33, 0x66 and
    // 0x99.
    TheLogicToClient->setLocalPlayerColour(static_cast<int32_t>((m_color >> 16) & 0xFF),
                                           static_cast<int32_t>((m_color >> 8) & 0xFF),
                                           static_cast<int32_t>(m_color & 0xFF));
    // The garrisons' apparent owners and the disguises look different to the new local player.
    for (Object* object = TheGameLogic != nullptr ? TheGameLogic->getFirstObject() : nullptr; object != nullptr;
         object = object->getNextObject()) {
        if (ContainModuleInterface* contain = object->getContain()) {
            contain->recalcApparentControllingPlayer();
            refreshRadarEntry(*object);
        }
        showDisguiseToLocalPlayer(*object);
    }
    TheLogicToClient->controlBarMarkUIDirty();
}

void GamePlayer::refreshRadarEntry(const Object& object)
{
    // Removing the entry and adding it again makes the radar build it anew with the current owner
    // and colour. TheLogicToClient is used without a test, so callers must have checked it.
    TheLogicToClient->radarUntrackObject(object.getID());
    TheLogicToClient->radarTrackObject(object.getID());
}

void GamePlayer::showDisguiseToLocalPlayer(const Object& object) const
{
    static const KindOfType disguiser = KindOfMaskType::bitOf("DISGUISER");
    const StealthUpdateInterface* stealth = object.getStealth();
    // Leaves everything but a disguised object with a drawable alone, so the loop in
    // becomeLocalPlayer can pass each object of the world through here.
    if (!object.hasKindOf(disguiser) || stealth == nullptr || !stealth->isDisguised() ||
        object.getDrawable() == nullptr)
        return;
    const bool night = TheWritableGlobalData != nullptr && TheWritableGlobalData->timeOfDay == TIME_OF_DAY_NIGHT;
    const Player* posingAs = m_list.getNthPlayer(stealth->getDisguisedPlayerIndex());
    Color colour = night ? object.getNightIndicatorColor() : object.getIndicatorColor();
    // The false colour is shown only to a living, non-observing player who is not allied with the
    // object's team. Allies, observers and dead players see the real indicator colour, as does
    // everyone when the player being imitated cannot be found.
    if (relationWithTeam(object.getTeam()) != ALLIES && !isObserver() && !isPlayerDead() && posingAs != nullptr)
        colour = night ? posingAs->getPlayerNightColor() : posingAs->getPlayerColor();
    TheLogicToClient->drawableSetModelColour(object.getDrawable(), colour);
    refreshRadarEntry(object);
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
    // Collected into a list of its own so that a caller may move members to other teams or kill
    // them while it goes through the result. Objects marked as destroyed can still be in it, which
    // is why countObjectsOfType filters them out.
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
    // Compares template addresses, so a variant with a template of its own does not count.
    for (const Object* member : members())
        count += member->getTemplate() == thing && !member->testStatus(OBJECT_STATUS_DESTROYED) ? 1 : 0;
    return count;
}

int32_t GamePlayer::getProductionVeterancyLevel(const AsciiString& templateName) const
{
    // The faction's tables are keyed by the hashed template name. A template that is not listed
    // gets 0, and the cost and time lookups below work the same way.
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

// Finds how this player regards a team: an entry for the team itself wins, then the entry for the
// team's owner, else NEUTRAL. If the owner is an ally but the team has an ENEMIES entry, the
// answer is ENEMIES.
Relationship GamePlayer::relationWithTeam(const Team* team) const
{
    if (team == nullptr)
        return NEUTRAL;
    // -1 marks a missing entry here, so a stored relation must not be negative; the load checks
    // the range for that reason.
    if (!m_teamRelations.empty())
        if (const int32_t found = m_teamRelations.get(team->getTeamID(), -1); found >= 0)
            return static_cast<Relationship>(found);
    if (m_playerRelations.empty())
        return NEUTRAL;
    const Player* owner = team->getControllingPlayer();
    if (owner == nullptr)
        return NEUTRAL;
    return static_cast<Relationship>(m_playerRelations.get(owner->getPlayerIndex(), NEUTRAL));
}

void GamePlayer::setPlayerRelationship(const Player* other, Relationship relation)
{
    // Works one way: it sets how this player regards the other and leaves the other's view of this
    // player as it was.
    if (other != nullptr)
        m_playerRelations.set(other->getPlayerIndex(), relation);
}

void GamePlayer::setTeamRelationship(const Team* team, Relationship relation)
{
    if (team != nullptr)
        m_teamRelations.set(team->getTeamID(), relation);
}

bool GamePlayer::removeTeamRelationship(const Team* team)
{
    if (m_teamRelations.empty())
        return false;
    // A null team means all team entries at once. The result tells whether there was something to
    // remove, so it is false when the map is already empty.
    if (team == nullptr) {
        m_teamRelations.clear();
        return true;
    }
    return m_teamRelations.erase(team->getTeamID());
}

// Called on both sides of a team change, with joining true for the new player and false for the
// old one. Each effect added on joining therefore needs its counterpart for leaving, apart from
// the one-time capture bonus.
void GamePlayer::becomingTeamMember(Object& object, bool joining)
{
    // An object still under construction adds no power when it joins and takes none away when it
    // leaves.
    if (!object.testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        object.adjustPowerForPlayer(joining);
    // A building paying its owner pays a joining player, other than the neutral one, its capture bonus.
    if (joining && m_list.getNeutralPlayer() != this)
        AutoDepositUpdate::giveCaptureBonus(object, *this);
    // Active battle plans follow an object whose creation is complete in and out of the player.
    if (getBattlePlansActive() > 0 && m_battlePlanBonuses != nullptr && object.isConstructed()) {
        if (joining) {
            applyBattlePlanBonusesForObject(object, *m_battlePlanBonuses);
        } else {
            // Undoes the bonuses by applying their reciprocals: an armour scalar of 0.8 becomes
            // 1.25, and the two multiply to 1. The floor of 0.01 prevents a division by zero and
            // limits the reciprocal to 100. The player's own bonuses stay untouched, as a copy is
            // changed.
            BattlePlanBonuses leaving = *m_battlePlanBonuses;
            leaving.armorScalar = 1.0f / std::max(leaving.armorScalar, 0.01f);
            leaving.sightRangeScalar = 1.0f / std::max(leaving.sightRangeScalar, 0.01f);
            leaving.bombardment = leaving.holdTheLine = leaving.searchAndDestroy = -1000000;
            applyBattlePlanBonusesForObject(object, leaving);
        }
    }
    // An idle dozer or worker is listed for its player while it belongs to it.
    static const KindOfType dozer = KindOfMaskType::bitOf("DOZER");
    if (object.hasKindOf(dozer) && object.getAI() != nullptr && object.getAI()->isIdle() &&
        TheLogicToClient != nullptr) {
        if (joining)
            TheLogicToClient->uiAddIdleWorker(object.getID());
        else
            TheLogicToClient->uiRemoveIdleWorker(&object, m_index);
    }
}

// The money sound of the player, through the logic-audio queue (the audio decides who hears it).
void GamePlayer::playMoneySound(bool deposit) const
{
    const MiscAudio* sounds = TheLogicAudioQueue != nullptr ? TheLogicAudioQueue->getMiscAudio() : nullptr;
    if (sounds == nullptr)
        return;
    AudioEventRTS event(deposit ? sounds->moneyDepositSound : sounds->moneyWithdrawSound);
    if (event.getEventName().isEmpty())
        return;
    event.setPlayerIndex(m_index);
    TheLogicAudioQueue->addAudioEvent(event);
}

void GamePlayer::depositMoney(uint32_t amount, bool playSound)
{
    m_money.deposit(amount);
    if (playSound && amount > 0)
        playMoneySound(true);
}

uint32_t GamePlayer::withdrawMoney(uint32_t amount, bool playSound)
{
    // What was really taken can be less than what was asked for. The sound and the return value
    // follow the amount taken, so a caller passing the money on, like transferAssetsFromThat, does
    // not create any.
    const uint32_t taken = m_money.withdraw(amount);
    if (playSound && taken > 0)
        playMoneySound(false);
    return taken;
}

void GamePlayer::doBountyForKill(const Object& killer, const Object& victim)
{
    // An unfinished building pays no bounty.
    if (victim.testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return;
    // The cost is worked out for the victim's owner, so that player's price changes count, not the
    // killer's. If the owner is no ProductionPlayer, the cast gives null and the cost is asked for
    // without one.
    const float cost = static_cast<float>(
        victim.getTemplate()->calcCostForPlayer(dynamic_cast<const ProductionPlayer*>(victim.getControllingPlayer())));
    // m_cashBountyPercent is a fraction of 1 despite its name, and the result is rounded up: a
    // cost of 850 at 0.05 is 42.5 and pays 43. At 0 the bounty is 0, and no text or sound follows.
    const uint32_t bounty = static_cast<uint32_t>(std::ceil(cost * m_cashBountyPercent));
    if (bounty == 0)
        return;
    depositMoney(bounty, true);
    addMoneyEarned(bounty);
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
    // Passengers and occupants get out of every container first, then every team dies.
    std::vector<Team*> teams;
    // The teams are gathered before anything dies, because emptying containers and killing members
    // can change the teams while they are walked.
    forEachTeam([&teams](Team& team) { teams.push_back(&team); });
    for (Team* team : teams)
        if (auto* made = dynamic_cast<GameTeam*>(team))
            made->evacuateContainers();
    // Set before the killing starts, so that radarSoundsAllowed already refuses and the loss of
    // the player's radars makes no sound.
    m_isDefeated = true;
    Team* neutralTeam = m_list.getNeutralPlayer() != nullptr ? m_list.getNeutralPlayer()->getDefaultTeam() : nullptr;
    static const KindOfType techBuilding = KindOfMaskType::bitOf("TECH_BUILDING");
    for (Team* team : teams) {
        if (auto* made = dynamic_cast<GameTeam*>(team)) {
            made->killTeam();
            continue;
        }
        // A team the factory did not make: its members go as a killed team's do.
        std::vector<Object*> doomed;
        // Members are listed first because setTeam and kill can unlink them from the chain this
        // loop follows.
        for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember())
            if (!member->isEffectivelyDead())
                doomed.push_back(member);
        for (Object* member : doomed) {
            if (member->hasKindOf(techBuilding)) {
                // A tech building outlives its owner and goes to the neutral player's default
                // team. Without such a team it stays where it is.
                if (neutralTeam != nullptr && member->getTeam() != neutralTeam)
                    member->setTeam(neutralTeam);
            } else {
                member->kill();
            }
        }
    }
    // The objects are already dead at this point; only the defeated flag is taken back. The early
    // return also leaves the money with the player.
    if (isComputerPlayer() && TheGameLogic != nullptr && TheGameLogic->isSingleGameOrItsReplay()) {
        // The campaign's computer players are never left defeated.
        m_isDefeated = false;
        return;
    }
    if (isLocalPlayer() && TheGameLogic != nullptr && !TheGameLogic->isInShellGame()) {
        // Run again now that the player is out, because what showDisguiseToLocalPlayer shows
        // depends on whether the viewer is dead or observing.
        becomeLocalPlayer(true);
        // A defeated local player watches the rest of the match as an observer.
        if (TheLogicToClient != nullptr)
            TheLogicToClient->controlBarSwitchToPlayerTemplate(AsciiString("FactionObserver"));
    }
    // Taken straight from m_money, not through withdrawMoney, so the loss makes no sound.
    m_money.withdraw(m_money.countMoney());
}

// Moves the other player's objects and then its money to this player. Without a default team to
// receive the objects nothing is moved, not even the money.
void GamePlayer::transferAssetsFromThat(Player& that)
{
    if (m_defaultTeam == nullptr)
        return;
    const AsciiString beacon = that.getBeaconTemplateName();
    std::vector<Object*> taken;
    that.forEachTeam([&](Team& team) {
        // Beacons stay with their old owner. They are recognised by template name, so a faction
        // without a beacon name hands over everything. The list is filled before the first
        // setTeam, which would break the walk along the members.
        for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember())
            if (beacon.isEmpty() || member->getTemplate()->getName().compare(beacon.str()) != 0)
                taken.push_back(member);
    });
    for (Object* member : taken)
        member->setTeam(m_defaultTeam);
    // Each side plays its own money sound. Money is only moved when the other player is a
    // GamePlayer.
    if (auto* other = gamePlayerOf(&that))
        depositMoney(other->withdrawMoney(other->getMoneyAmount(), true), true);
}

void GamePlayer::setTestAidFlags(uint32_t mask, bool on)
{
    const uint32_t before = m_testAidFlags;
    // Bits outside the mask keep their value: with flags 1, mask 2 switched on gives 3, and mask 1
    // switched off after that gives 2.
    m_testAidFlags = on ? m_testAidFlags | mask : m_testAidFlags & ~mask;
    m_money.setFrozen((m_testAidFlags & TEST_AID_FROZEN_MONEY) != 0);
    // Passed on only when this bit really changed, since setUnlimitedPower evaluates the power and
    // that walks through all members. Setting the frozen state again costs nothing comparable.
    if (((before ^ m_testAidFlags) & TEST_AID_UNLIMITED_POWER) != 0)
        m_energy.setUnlimitedPower((m_testAidFlags & TEST_AID_UNLIMITED_POWER) != 0);
}

bool GamePlayer::radarSoundsAllowed() const
{
    // Only the notice depends on the interface's switch: nothing of the rules, the CRC or the save
    // reads it.
    if (TheVictoryConditions != nullptr && TheVictoryConditions->isPlayerOut(this))
        return false;
    if (m_isDefeated || (TheLogicToClient != nullptr && TheLogicToClient->clientRadarSoundsSilenced()))
        return false;
    // Frame 0 is silent, so radars that exist before the match gets going are not announced.
    return TheGameLogic != nullptr && TheGameLogic->isInGame() && TheGameLogic->getFrame() > 0;
}

// A disable-proof radar counts in both counters, so removeRadar must be called with the same flag
// as addRadar was. The sound marks the change from no working radar to a working one; a second
// radar, or an ordinary one added during a brown-out, is silent.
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
    // Tested after the counters went down, to see whether this removal cost the player the radar.
    // With two radars, one of them disable-proof, in a brown-out, removing the proof one leaves
    // counts of 1 and 0, and the sound plays.
    if (workedBefore && ((m_radarDisabled && m_disableProofRadarCount == 0) || m_radarCount <= 0) &&
        radarSoundsAllowed())
        noteRadarSound();
}

bool GamePlayer::hasRadar() const
{
    // A brown-out silences ordinary radars, but a single disable-proof one keeps the radar
    // working.
    return m_radarCount > 0 && (!m_radarDisabled || m_disableProofRadarCount > 0);
}

// Energy calls this after each change of the balance, so the same state often arrives several
// times in a row. The radar flag remembers the last state and keeps the sound to real changes.
void GamePlayer::onPowerBrownOutChange(bool brownOut)
{
    if (brownOut) {
        if (!(m_radarDisabled && m_disableProofRadarCount == 0)) {
            m_radarDisabled = true;
            // The radar is lost only if there was one and none of them is disable-proof; otherwise
            // the flag changes silently.
            if (m_radarCount > 0 && m_disableProofRadarCount == 0 && radarSoundsAllowed())
                noteRadarSound();
        }
    } else {
        // Must read m_radarDisabled before it is cleared below, since the sound is meant for the
        // radar coming back.
        if (m_radarDisabled && m_disableProofRadarCount == 0 && m_radarCount > 0 && radarSoundsAllowed())
            noteRadarSound();
        m_radarDisabled = false;
    }
    static const KindOfType powered = KindOfMaskType::bitOf("POWERED");
    // Done on every call, not just on a change, so powered members that joined since the last one
    // get the current state too.
    for (Object* member : members()) {
        if (!member->hasKindOf(powered))
            continue;
        if (brownOut)
            member->setDisabled(DISABLED_UNDERPOWERED);
        else
            member->clearDisabled(DISABLED_UNDERPOWERED);
    }
}

void GamePlayer::sabotagePowerUntil(uint32_t frame)
{
    // The setter does not evaluate the power, so the brown-out is announced by hand right after
    // it.
    m_energy.setSabotagedUntilFrame(frame);
    onPowerBrownOutChange(true);
}

void GamePlayer::update()
{
    if (m_computerOpponent != nullptr)
        m_computerOpponent->update();
    runTeamGenericScripts();
    // Runs after the opponent and the team scripts, so the statistics see what those did in this
    // frame.
    m_academyStats.update();
    const uint32_t sabotage = m_energy.getSabotagedUntilFrame();
    // 0 means no sabotage. With an end frame of 900 the energy counts as sabotaged up to frame
    // 899, and this block runs at 901, once, because it sets the value back to 0. The real balance
    // then decides whether the brown-out lasts.
    if (sabotage != 0 && TheGameLogic != nullptr && sabotage < TheGameLogic->getFrame()) {
        m_energy.setSabotagedUntilFrame(0);
        onPowerBrownOutChange(!m_energy.hasSufficientPower());
    }
    // The local player's retaliation follows the user's setting during a match: a message, appended
    // on the main thread after the step, enters the network as any command and sets the mode when it
    // executes.
    if (isLocalPlayer() && TheGameLogic != nullptr && TheGameLogic->isInGame() && !TheGameLogic->isInShellGame() &&
        TheGameLogic->getFrame() % 30 == 0 && TheLogicToClient != nullptr) {
        const bool wanted = TheWritableGlobalData != nullptr && TheWritableGlobalData->retaliation;
        // The mode itself is not changed here, so the request is repeated at the next check, 30
        // frames later, if the command has not been executed by then.
        if (wanted != m_retaliationMode) {
            const int32_t index = m_index;
            // The function runs later on another thread, so it takes copies of the index and the
            // wanted value and does not touch the player.
            TheLogicToClient->push([index, wanted] {
                if (TheMessageStream == nullptr)
                    return;
                GameMessage* message = TheMessageStream->newMessage(MSG_ENABLE_RETALIATION_MODE);
                message->pushInteger(index);
                message->pushBoolean(wanted);
            });
        }
    }
}

// Covers the battle plan bonuses, the skill points and the purchase points. The flag goes in
// before the bonuses, so a player with none still differs from one whose bonuses are present.
// Money and energy do not enter through this method.
void GamePlayer::crc(Xfer& xfer)
{
    bool bonuses = m_battlePlanBonuses != nullptr;
    xfer.xferBool(bonuses);
    if (bonuses)
        m_battlePlanBonuses->xferValues(xfer);
    xfer.xferInt(m_skillPoints);
    xfer.xferInt(m_sciencePurchasePoints);
}

namespace {

// A present flag of an object the loading player must have exactly when the file says so.
void xferPresence(Xfer& xfer, ::Snapshot* owned)
{
    // On loading, the file's flag replaces this value and is compared with what the player really
    // has; on saving the two are equal. The object must therefore exist before the load, as
    // nothing is created here.
    bool present = owned != nullptr;
    xfer.xferBool(present);
    if (present != (owned != nullptr))
        throw SAVE_CODE_INVALID_DATA;
    if (present)
        xfer.xferSnapshot(owned);
}

// Loaded sciences must name sciences of the store (while there is one).
void checkKnownSciences(const ScienceVec& sciences)
{
    // Without a store there is nothing to check against, and the loaded list is accepted as it is.
    if (TheScienceStore == nullptr)
        return;
    for (const ScienceType science : sciences)
        if (TheScienceStore->findScienceInfo(science) == nullptr)
            throw SAVE_CODE_INVALID_DATA;
}

void checkRelationValue(int32_t relation)
{
    // The values come from raw bytes and are later cast to Relationship without a further test, so
    // this is where a bad one has to stop.
    if (relation < ENEMIES || relation > ALLIES)
        throw SAVE_CODE_INVALID_DATA;
}

} // namespace

void GamePlayer::xferRelationOverrides(Xfer& xfer)
{
    constexpr XferVersion mapVersion = 1;
    // Toward players: index (int32) and relation (4 raw bytes) per entry.
    XferVersion version = mapVersion;
    xfer.xferVersion(version, mapVersion);
    uint16_t count = static_cast<uint16_t>(m_playerRelations.size());
    xfer.xferUnsignedShort(count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        for (uint16_t i = 0; i < count; ++i) {
            int32_t index = 0;
            int32_t relation = 0;
            xfer.xferInt(index);
            // Written as raw bytes, so the variable must remain a 4-byte integer for the block to
            // keep its layout.
            xfer.xferUser(&relation, static_cast<int32_t>(sizeof(relation)));
            if (index < 0 || index >= GamePlayerList::MAX_PLAYER_COUNT)
                throw SAVE_CODE_INVALID_DATA;
            checkRelationValue(relation);
            m_playerRelations.set(index, relation);
        }
    } else {
        m_playerRelations.forEach([&xfer](int32_t index, int32_t relation) {
            xfer.xferInt(index);
            xfer.xferUser(&relation, static_cast<int32_t>(sizeof(relation)));
        });
    }
    // Toward teams: team id and relation (4 raw bytes each) per entry.
    version = mapVersion;
    xfer.xferVersion(version, mapVersion);
    count = static_cast<uint16_t>(m_teamRelations.size());
    xfer.xferUnsignedShort(count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        for (uint16_t i = 0; i < count; ++i) {
            uint32_t id = 0;
            int32_t relation = 0;
            xfer.xferUser(&id, static_cast<int32_t>(sizeof(id)));
            xfer.xferUser(&relation, static_cast<int32_t>(sizeof(relation)));
            checkRelationValue(relation);
            m_teamRelations.set(id, relation);
        }
    } else {
        for (const auto& [id, relation] : m_teamRelations.entries()) {
            // The map's entries are read-only here while xferUser wants a writable address, hence
            // the copies.
            uint32_t key = id;
            int32_t value = relation;
            xfer.xferUser(&key, static_cast<int32_t>(sizeof(key)));
            xfer.xferUser(&value, static_cast<int32_t>(sizeof(value)));
        }
    }
}

// Saving and loading share this one path, so the order of the calls is the file format. A new
// field needs a higher SAVE_VERSION and its own version test, with a default for older saves where
// the value set at set-up will not do. Saving writes the current version, so the branches for
// older versions matter only on loading.
void GamePlayer::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    xfer.xferSnapshot(&m_money);

    // The count comes here, but the upgrades themselves follow only after the preorder flag and
    // the two science lists, so it has to be kept until then.
    uint16_t upgradeCount = static_cast<uint16_t>(m_upgrades.size());
    xfer.xferUnsignedShort(upgradeCount);
    if (version >= 7)
        xfer.xferBool(m_isPreorder);
    if (version >= 8) {
        xfer.xferScienceVector(m_disabledSciences);
        xfer.xferScienceVector(m_hiddenSciences);
        if (loading) {
            checkKnownSciences(m_disabledSciences);
            checkKnownSciences(m_hiddenSciences);
        }
    }
    if (loading) {
        for (uint16_t i = 0; i < upgradeCount; ++i) {
            AsciiString name;
            xfer.xferAsciiString(name);
            // Upgrades are saved by name. A name that the upgrade centre does not know ends the
            // load, since there is no template to make a record for.
            const UpgradeTemplate* upgrade = TheUpgradeCenter != nullptr && TheNameKeyGenerator != nullptr
                                                 ? TheUpgradeCenter->findUpgradeByKey(playerKey(name.str()))
                                                 : nullptr;
            if (upgrade == nullptr)
                throw SAVE_CODE_INVALID_DATA;
            Upgrade& record = findOrAddUpgrade(*upgrade);
            // A record that was already there is put back to no status before its saved state is
            // read.
            record.setStatus(Upgrade::STATUS_NONE);
            xfer.xferSnapshot(&record);
        }
        if (upgradeCount != 0 && isLocalPlayer() && TheLogicToClient != nullptr)
            TheLogicToClient->controlBarMarkUIDirty();
    } else {
        for (auto& upgrade : m_upgrades) {
            AsciiString name = upgrade->getTemplate()->getUpgradeName();
            xfer.xferAsciiString(name);
            xfer.xferSnapshot(upgrade.get());
        }
    }

    xfer.xferInt(m_radarCount);
    xfer.xferBool(m_isDefeated);
    xfer.xferInt(m_disableProofRadarCount);
    xfer.xferBool(m_radarDisabled);
    xfer.xferUpgradeMask(m_upgradesInProduction);
    xfer.xferUpgradeMask(m_upgradesCompleted);
    xfer.xferSnapshot(&m_energy);

    uint16_t prototypeCount = static_cast<uint16_t>(m_teamPrototypes.size());
    xfer.xferUnsignedShort(prototypeCount);
    if (loading) {
        // The pointers are rebuilt from ids, so the team factory must have its prototypes before
        // the players load. The prototypes belong to others, so clearing the list frees nothing.
        m_teamPrototypes.clear();
        const TeamFactory* factory = TheTeamFactory;
        for (uint16_t i = 0; i < prototypeCount; ++i) {
            uint32_t id = 0;
            xfer.xferUser(&id, static_cast<int32_t>(sizeof(id)));
            TeamPrototype* prototype = factory != nullptr ? factory->findPrototypeById(id) : nullptr;
            if (prototype == nullptr)
                throw SAVE_CODE_INVALID_DATA;
            m_teamPrototypes.push_back(prototype);
        }
    } else {
        for (TeamPrototype* prototype : m_teamPrototypes) {
            uint32_t id = prototype->getID();
            xfer.xferUser(&id, static_cast<int32_t>(sizeof(id)));
        }
    }

    uint16_t buildCount = 0;
    for (const BuildListInfo* entry = m_buildList; entry != nullptr; entry = entry->getNext())
        ++buildCount;
    xfer.xferUnsignedShort(buildCount);
    if (loading) {
        setBuildList(nullptr);
        for (uint16_t i = 0; i < buildCount; ++i) {
            auto* entry = new BuildListInfo();
            // The entry is linked before its contents are read, so the player already owns it and
            // frees it later if the read throws.
            if (m_buildList == nullptr)
                m_buildList = entry;
            else
                m_buildList->appendToList(entry);
            xfer.xferSnapshot(entry);
        }
    } else {
        for (BuildListInfo* entry = m_buildList; entry != nullptr; entry = entry->getNext())
            xfer.xferSnapshot(entry);
    }

    xferPresence(xfer, m_computerOpponent.get());
    xferPresence(xfer, m_resourceGatheringManager.get());
    xferPresence(xfer, m_tunnelTracker.get());

    // Id 0 stands for no default team. Another id must name a team that exists by now, so the
    // teams have to be loaded before the players.
    uint32_t teamId = m_defaultTeam != nullptr ? m_defaultTeam->getTeamID() : 0;
    xfer.xferUser(&teamId, static_cast<int32_t>(sizeof(teamId)));
    if (loading) {
        m_defaultTeam = teamId != 0 && TheTeamFactory != nullptr ? TheTeamFactory->findTeamByID(teamId) : nullptr;
        if (teamId != 0 && m_defaultTeam == nullptr)
            throw SAVE_CODE_INVALID_DATA;
    }

    if (version >= 5) {
        xfer.xferScienceVector(m_sciences);
    } else {
        uint16_t count = static_cast<uint16_t>(m_sciences.size());
        xfer.xferUnsignedShort(count);
        if (loading)
            m_sciences.clear();
        for (uint16_t i = 0; i < count; ++i) {
            // On loading the list was just emptied, so a placeholder is passed in and the value
            // read is appended; on saving the existing element is used.
            ScienceType science = loading ? SCIENCE_INVALID : m_sciences[i];
            xfer.xferUser(&science, static_cast<int32_t>(sizeof(science)));
            if (loading)
                m_sciences.push_back(science);
        }
    }
    if (loading)
        checkKnownSciences(m_sciences);
    xfer.xferInt(m_rankLevel);
    xfer.xferInt(m_skillPoints);
    xfer.xferInt(m_sciencePurchasePoints);
    xfer.xferInt(m_skillPointsForNextRank);
    xfer.xferInt(m_skillPointsForCurrentRank);
    xfer.xferUnicodeString(m_generalName);
    xferRelationOverrides(xfer);
    xfer.xferBool(m_canBuildUnits);
    xfer.xferBool(m_canBuildBase);
    xfer.xferBool(m_isObserver);
    if (version >= 2)
        xfer.xferReal(m_skillPointsModifier);
    else
        m_skillPointsModifier = 1.0f;
    if (version >= 3)
        xfer.xferBool(m_listInScoreScreen);
    else
        m_listInScoreScreen = true;
    // The number of entries serves as the number of bytes, which holds only while an entry is one
    // byte.
    xfer.xferUser(m_attackedBy.data(), static_cast<int32_t>(m_attackedBy.size()));
    xfer.xferReal(m_cashBountyPercent);
    xfer.xferSnapshot(&m_scoreKeeper);

    uint16_t changeCount = static_cast<uint16_t>(m_kindOfProductionChanges.size());
    xfer.xferUnsignedShort(changeCount);
    if (loading) {
        // The loop below only appends, so leftover entries would mix with the loaded ones. A
        // player fresh from initFromTemplate has none.
        if (!m_kindOfProductionChanges.empty())
            throw SAVE_CODE_INVALID_DATA;
        for (uint16_t i = 0; i < changeCount; ++i) {
            KindOfPercentProductionChange change;
            xferKindOfMaskByNames(xfer, change.kindOf);
            xfer.xferReal(change.percent);
            xfer.xferUnsignedInt(change.references);
            m_kindOfProductionChanges.push_back(change);
        }
    } else {
        for (KindOfPercentProductionChange& change : m_kindOfProductionChanges) {
            xferKindOfMaskByNames(xfer, change.kindOf);
            xfer.xferReal(change.percent);
            xfer.xferUnsignedInt(change.references);
        }
    }

    if (version >= 4) {
        uint16_t readyCount = static_cast<uint16_t>(m_specialPowerReadyFrames.size());
        xfer.xferUnsignedShort(readyCount);
        if (loading) {
            if (!m_specialPowerReadyFrames.empty())
                throw SAVE_CODE_INVALID_DATA;
            for (uint16_t i = 0; i < readyCount; ++i) {
                std::pair<uint32_t, uint32_t> ready;
                // Each pair is the id of a special power's template and the frame at which the
                // power is ready.
                xfer.xferUnsignedInt(ready.first);
                xfer.xferUnsignedInt(ready.second);
                if (TheSpecialPowerStore != nullptr && TheSpecialPowerStore->findTemplateById(ready.first) == nullptr)
                    throw SAVE_CODE_INVALID_DATA;
                m_specialPowerReadyFrames.push_back(ready);
            }
        } else {
            for (auto& ready : m_specialPowerReadyFrames) {
                xfer.xferUnsignedInt(ready.first);
                xfer.xferUnsignedInt(ready.second);
            }
        }
    } else {
        m_specialPowerReadyFrames.clear();
    }

    uint16_t squadCount = HOTKEY_SQUAD_COUNT;
    xfer.xferUnsignedShort(squadCount);
    // The number of squads is fixed, so another number in the file ends the load. resetSquads must
    // have created all of them before this runs.
    if (squadCount != HOTKEY_SQUAD_COUNT)
        throw SAVE_CODE_INVALID_DATA;
    for (auto& squad : m_hotkeySquads) {
        if (squad == nullptr)
            throw SAVE_CODE_INVALID_DATA;
        if (loading)
            squad->clear();
        xfer.xferSnapshot(squad.get());
    }
    bool selection = m_currentSelection != nullptr;
    xfer.xferBool(selection);
    if (selection) {
        // On loading, the flag now holds the file's answer: a selection the player lacks is
        // created, and one it has is emptied before the read.
        if (m_currentSelection == nullptr)
            m_currentSelection = std::make_unique<Squad>();
        else if (loading)
            m_currentSelection->clear();
        xfer.xferSnapshot(m_currentSelection.get());
    }

    bool bonuses = m_battlePlanBonuses != nullptr;
    xfer.xferBool(bonuses);
    if (loading)
        m_battlePlanBonuses = bonuses ? std::make_unique<BattlePlanBonuses>() : nullptr;
    if (bonuses)
        m_battlePlanBonuses->xferValues(xfer);
    xfer.xferInt(m_bombardmentPlanCount);
    xfer.xferInt(m_holdTheLinePlanCount);
    xfer.xferInt(m_searchAndDestroyPlanCount);
    if (version >= 6)
        xfer.xferBool(m_unitsShouldHunt);
    else
        m_unitsShouldHunt = false;

    // The bonus belongs to the energy, but the energy's own block does not hold it, so it is saved
    // here beside the test aid flags.
    int32_t productionBonus = m_energy.getProductionBonus();
    if (version >= 9) {
        xfer.xferUnsignedInt(m_testAidFlags);
        xfer.xferInt(productionBonus);
    } else {
        m_testAidFlags = 0;
        productionBonus = 0;
    }
    // The setters are called directly. setTestAidFlags passes on the unlimited power only when its
    // bit changes, and m_testAidFlags already holds the loaded value, so it would see no change.
    if (loading) {
        m_money.setFrozen((m_testAidFlags & TEST_AID_FROZEN_MONEY) != 0);
        m_energy.setUnlimitedPower((m_testAidFlags & TEST_AID_UNLIMITED_POWER) != 0);
        m_energy.setProductionBonus(productionBonus);
    }
    if (version >= 10)
        xfer.xferBool(m_retaliationMode);
    if (version >= 11)
        xfer.xferSnapshot(&m_academyStats);
    else if (loading)
        m_academyStats.init(this);
}

void GamePlayer::addSupplyCenter(ObjectID object)
{
    // There is no manager before init has run, and a centre reported then is ignored. The same
    // goes for warehouses below.
    if (m_resourceGatheringManager != nullptr)
        m_resourceGatheringManager->registerSupplyCenter(object);
}

void GamePlayer::addSupplyWarehouse(ObjectID object)
{
    if (m_resourceGatheringManager != nullptr)
        m_resourceGatheringManager->registerWarehouse(object);
}
