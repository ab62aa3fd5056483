/*
 * Reads campaigns and their missions from INI blocks, tracks which campaign and mission are
 * current, and saves and restores that progress. The manager owns its campaigns and each campaign
 * owns its missions, so the two current pointers merely refer into those lists. Names are stored
 * in lower case and compared exactly, which is why most lookups lower their argument first. On
 * loading, xfer restores the selection by name, and loadPostProcess then hands on the challenge
 * template index.
 */
#include "GameEngine/Common/Campaign/CampaignManager.h"

#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cstddef>

namespace {

#define MISSION_AT(member) static_cast<int32_t>(offsetof(Mission, member))
// Builds one table row per array element: OBJECTIVE(2) gives the key "ObjectiveLine2" and the
// offset of m_objectiveLines plus two AsciiString sizes.
#define OBJECTIVE(n)                                                                    \
    {                                                                                   \
        "ObjectiveLine" #n, INI::parseAsciiString, nullptr,                             \
            MISSION_AT(m_objectiveLines) + n* static_cast<int32_t>(sizeof(AsciiString)) \
    }
#define UNITS(n)                                                                   \
    {                                                                              \
        "UnitNames" #n, INI::parseAsciiString, nullptr,                            \
            MISSION_AT(m_unitNames) + n* static_cast<int32_t>(sizeof(AsciiString)) \
    }

// offsetof of a non-standard-layout class: the fields are read through the table of offsets as
// every definition store does.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
const FieldParse MissionFields[] = {
    {"Map", INI::parseAsciiString, nullptr, MISSION_AT(m_map)},
    {"NextMission", INI::parseAsciiString, nullptr, MISSION_AT(m_nextMission)},
    {"IntroMovie", INI::parseAsciiString, nullptr, MISSION_AT(m_introMovie)},
    OBJECTIVE(0),
    OBJECTIVE(1),
    OBJECTIVE(2),
    OBJECTIVE(3),
    OBJECTIVE(4),
    {"BriefingVoice", INI::parseAudioEvent, nullptr, MISSION_AT(m_briefingVoice)},
    {"LocationNameLabel", INI::parseAsciiString, nullptr, MISSION_AT(m_locationNameLabel)},
    UNITS(0),
    UNITS(1),
    UNITS(2),
    {"VoiceLength", INI::parseInt, nullptr, MISSION_AT(m_voiceLength)},
    {"GeneralName", INI::parseAsciiString, nullptr, MISSION_AT(m_generalName)},
    {nullptr, nullptr, nullptr, 0},
};

#define CAMPAIGN_AT(member) static_cast<int32_t>(offsetof(Campaign, member))

// The mission's name is the next token, so it must be taken before parseFields reads the lines of
// the block.
void parseMissionBlock(INI& ini, void* instance, void*, const void*)
{
    Mission* mission = static_cast<Campaign*>(instance)->newMission(AsciiString(ini.nextToken()));
    ini.parseFields(mission, MissionFields);
}

// The "Mission" row has offset 0 because its handler works on the campaign itself, adding a
// mission to it, and not on a single member.
const FieldParse CampaignFields[] = {
    {"Mission", parseMissionBlock, nullptr, 0},
    {"FirstMission", INI::parseAsciiString, nullptr, CAMPAIGN_AT(m_firstMission)},
    {"CampaignNameLabel", INI::parseAsciiString, nullptr, CAMPAIGN_AT(m_campaignNameLabel)},
    {"FinalVictoryMovie", INI::parseAsciiString, nullptr, CAMPAIGN_AT(m_finalVictoryMovie)},
    {"IsChallengeCampaign", INI::parseBool, nullptr, CAMPAIGN_AT(m_isChallengeCampaign)},
    {"PlayerFaction", INI::parseAsciiString, nullptr, CAMPAIGN_AT(m_playerFaction)},
    {nullptr, nullptr, nullptr, 0},
};
#pragma GCC diagnostic pop

#undef CAMPAIGN_AT
#undef UNITS
#undef OBJECTIVE
#undef MISSION_AT

AsciiString lowered(AsciiString name)
{
    name.toLower();
    return name;
}

} // namespace

Campaign::~Campaign()
{
    for (Mission* mission : m_missions)
        delete mission;
}

// A repeated name deletes the old mission and appends an empty one, so its position changes:
// redefining a in a, b, c leaves b, c, a. Pointers to the old mission become invalid.
Mission* Campaign::newMission(AsciiString name)
{
    name.toLower();
    const auto old =
        std::find_if(m_missions.begin(), m_missions.end(), [&](const Mission* m) { return m->m_name == name; });
    if (old != m_missions.end()) {
        delete *old;
        m_missions.erase(old);
    }
    m_missions.push_back(new Mission(name));
    return m_missions.back();
}

// Compares exactly against lower-case names, so the caller must pass a name already in lower case.
Mission* Campaign::findMission(const AsciiString& name) const
{
    for (Mission* mission : m_missions)
        if (mission->m_name == name)
            return mission;
    return nullptr;
}

CampaignManager::CampaignManager()
{
    // Ties the "Campaign" block to readCampaignBlock with this manager as the store, which has to
    // be in place before loadCampaignIni reads the file.
    installDefinitionStore(TheCampaignManager, this, "Campaign", &CampaignManager::readCampaignBlock);
}

CampaignManager::~CampaignManager()
{
    removeDefinitionStore(TheCampaignManager, this, "Campaign");
    m_currentCampaign = nullptr;
    m_currentMission = nullptr;
    for (Campaign* campaign : m_campaigns)
        delete campaign;
}

void CampaignManager::loadCampaignIni()
{
    INI ini(definitionBlockTable());
    ini.loadFile(AsciiString(CampaignFile), INI_LOAD_NORMAL, nullptr);
}

void CampaignManager::readCampaignBlock(INI& ini, void* store)
{
    Campaign* campaign = static_cast<CampaignManager*>(store)->newCampaign(AsciiString(ini.nextToken()));
    ini.parseFields(campaign, CampaignFields);
}

Campaign* CampaignManager::newCampaign(AsciiString name)
{
    name.toLower();
    const auto old =
        std::find_if(m_campaigns.begin(), m_campaigns.end(), [&](const Campaign* c) { return c->m_name == name; });
    if (old != m_campaigns.end()) {
        // The current mission belongs to the current campaign, so both pointers are cleared before
        // the delete; otherwise they would point at freed objects.
        if (*old == m_currentCampaign) {
            m_currentCampaign = nullptr;
            m_currentMission = nullptr;
        }
        delete *old;
        m_campaigns.erase(old);
    }
    m_campaigns.push_back(new Campaign(name));
    return m_campaigns.back();
}

Campaign* CampaignManager::findCampaign(const AsciiString& lowerName) const
{
    for (Campaign* campaign : m_campaigns)
        if (campaign->m_name == lowerName)
            return campaign;
    return nullptr;
}

void CampaignManager::setCampaign(AsciiString name)
{
    m_currentCampaign = findCampaign(lowered(name));
    // An unknown name clears the selection and puts rank points back to 0 and difficulty to 1. A
    // known campaign leaves both values as they are.
    if (m_currentCampaign == nullptr) {
        m_currentMission = nullptr;
        m_rankPoints = 0;
        m_difficulty = 1;
        return;
    }
    // The first mission's name is kept as the INI wrote it, so it is lowered to match the stored
    // names.
    m_currentMission = m_currentCampaign->m_firstMission.isEmpty()
                           ? nullptr
                           : m_currentCampaign->findMission(lowered(m_currentCampaign->m_firstMission));
}

void CampaignManager::setCampaignAndMission(AsciiString campaignName, const AsciiString& missionName)
{
    if (missionName.isEmpty()) {
        setCampaign(campaignName);
        return;
    }
    Campaign* campaign = findCampaign(lowered(campaignName));
    // Unlike setCampaign, an unknown campaign together with a mission name leaves the current
    // selection untouched.
    if (campaign == nullptr)
        return;
    m_currentCampaign = campaign;
    // The mission name is compared as given and must be in lower case, as the name that xfer saves
    // from m_name is.
    m_currentMission = campaign->findMission(missionName);
}

// With no next mission, or one that isn't found, the current mission becomes null while the
// campaign stays current. Further calls then return null until a mission is set again.
Mission* CampaignManager::gotoNextMission()
{
    if (m_currentCampaign == nullptr || m_currentMission == nullptr)
        return nullptr;
    const AsciiString next = m_currentMission->m_nextMission;
    m_currentMission = next.isEmpty() ? nullptr : m_currentCampaign->findMission(lowered(next));
    return m_currentMission;
}

AsciiString CampaignManager::currentMissionMap() const
{
    return m_currentMission != nullptr ? m_currentMission->m_map : AsciiString();
}

int32_t CampaignManager::currentMissionIndex() const
{
    if (m_currentCampaign == nullptr || m_currentCampaign->missions().empty())
        return -1;
    const std::vector<Mission*>& missions = m_currentCampaign->missions();
    const auto found = std::find(missions.begin(), missions.end(), m_currentMission);
    // A campaign without a current mission, as after its last one, reports the last index: 2 for
    // three missions. Only a missing or empty campaign gives -1.
    if (found == missions.end())
        return static_cast<int32_t>(missions.size()) - 1;
    return static_cast<int32_t>(found - missions.begin());
}

// The order of the fields is the save format, and each version check guards what that version
// added. A version 2 save holds the two names and the rank points and nothing after them, so new
// fields belong at the end behind a higher version.
void CampaignManager::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;

    AsciiString campaignName = m_currentCampaign != nullptr ? m_currentCampaign->m_name : AsciiString();
    AsciiString missionName = m_currentMission != nullptr ? m_currentMission->m_name : AsciiString();
    xfer.xferAsciiString(campaignName);
    xfer.xferAsciiString(missionName);
    if (version > 1)
        xfer.xferInt(m_rankPoints);
    if (version > 2) {
        int32_t difficulty = m_difficulty;
        xfer.xferUser(&difficulty, sizeof(difficulty));
        // The unsigned cast catches negative values too: -1 becomes 4294967295 and is rejected.
        // Only 0 to 2 reach m_difficulty, since the check comes before the assignment.
        if (static_cast<uint32_t>(difficulty) > 2)
            throw XFER_STATUS_NO_SNAPSHOT;
        m_difficulty = difficulty;
    }
    if (loading) {
        setCampaignAndMission(campaignName, missionName);
        // A campaign the save names that is gone: none goes on rather than the one that was current.
        if (!campaignName.isEmpty() && findCampaign(lowered(campaignName)) == nullptr) {
            logFormat(LogCategory::Logic, LogLevel::Warn, "saved campaign '%s' does not exist; no campaign is set",
                      campaignName.str());
            m_currentCampaign = nullptr;
            m_currentMission = nullptr;
        }
    }
    if (version > 3) {
        // When saving, the flag comes from the current state; when loading, the value from the
        // save replaces it and tells whether a game info snapshot follows.
        bool challenge = isChallengeCampaign();
        xfer.xferBool(challenge);
        if (challenge) {
            xfer.xferSnapshot(makeChallengeGameInfo());
        } else {
            m_challengeGameInfo.reset();
        }
    }
    if (version > 4) {
        // Saving first fetches the live index from TheChallengeValdors. Loading only stores it in
        // m_challengeTemplate, and loadPostProcess passes it on.
        if (!loading && TheChallengeValdors != nullptr)
            m_challengeTemplate = TheChallengeValdors->playerTemplateIndex();
        xfer.xferInt(m_challengeTemplate);
    }
}

void CampaignManager::loadPostProcess()
{
    if (TheChallengeValdors != nullptr)
        TheChallengeValdors->setPlayerTemplateIndex(m_challengeTemplate);
}

SkirmishGameInfo* CampaignManager::makeChallengeGameInfo()
{
    // Created and reset on first use only; later calls return the same object with its contents,
    // and the manager keeps ownership.
    if (m_challengeGameInfo == nullptr) {
        m_challengeGameInfo = std::make_unique<SkirmishGameInfo>();
        m_challengeGameInfo->reset();
    }
    return m_challengeGameInfo.get();
}
