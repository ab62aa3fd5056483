#pragma once
// CampaignManager (TheCampaignManager): the single-player campaigns of "Data\INI\Campaign.ini" and
// the campaign being played: its current mission, the chosen difficulty, the rank points carried
// from mission to mission, whether the current mission was won, and the challenge setup record of a
// challenge campaign. Campaign and mission names are stored lower-case, so lookups by name ignore
// case. Saved as the campaign block of a save game (version 5).
//
// A save naming a campaign that no longer exists leaves no campaign current (and logs the name),
// so the wrong campaign never goes on.
//
// Main thread (or the logic thread while the main thread waits for a save or load).

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class INI;

class Mission : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(Mission, "Mission")
public:
    static constexpr int OBJECTIVE_LINES = 5;
    static constexpr int UNIT_NAMES = 3;

    explicit Mission(const AsciiString& name) : m_name(name) {}

    AsciiString m_name; // lower-case
    AsciiString m_map;
    AsciiString m_nextMission;
    AsciiString m_introMovie;
    std::array<AsciiString, OBJECTIVE_LINES> m_objectiveLines;
    AudioEventRTS m_briefingVoice;
    AsciiString m_locationNameLabel;
    std::array<AsciiString, UNIT_NAMES> m_unitNames;
    int32_t m_voiceLength = 0;
    AsciiString m_generalName;
};

class Campaign : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(Campaign, "Campaign")
public:
    explicit Campaign(const AsciiString& name) : m_name(name) {}
    ~Campaign() override; // deletes the missions
    Campaign(const Campaign&) = delete;
    Campaign& operator=(const Campaign&) = delete;

    // The "Mission" block's handler: a new mission of that name (lower-cased) at the end of the
    // list; one of the same name is deleted first.
    Mission* newMission(AsciiString name);
    // The mission of that name (compared as stored), or null.
    Mission* findMission(const AsciiString& name) const;
    const std::vector<Mission*>& missions() const { return m_missions; }

    AsciiString m_name; // lower-case
    AsciiString m_firstMission;
    AsciiString m_campaignNameLabel;
    AsciiString m_finalVictoryMovie;
    bool m_isChallengeCampaign = false;
    AsciiString m_playerFaction;

private:
    std::vector<Mission*> m_missions; // owned, in file order
};

class CampaignManager : public Snapshot {
public:
    static constexpr XferVersion CURRENT_VERSION = 5;
    static constexpr const char* CampaignFile = "Data\\INI\\Campaign.ini";

    // Installs itself as TheCampaignManager while the slot is empty, and as the reader of
    // "Campaign" blocks.
    CampaignManager();
    ~CampaignManager() override;
    CampaignManager(const CampaignManager&) = delete;
    CampaignManager& operator=(const CampaignManager&) = delete;

    // Reads "Data\INI\Campaign.ini".
    void loadCampaignIni();

    // The "Campaign" block's handler: a new campaign of that name (lower-cased) at the end of the
    // list; one of the same name is deleted first (and stops being current).
    Campaign* newCampaign(AsciiString name);
    const std::vector<Campaign*>& campaigns() const { return m_campaigns; }

    // The campaign of that name (any case) with its first mission; an unknown or empty name leaves
    // no campaign, rank points 0 and difficulty 1.
    void setCampaign(AsciiString name);
    // With an empty mission name as setCampaign; else the campaign (any case) and its mission of
    // exactly that name (or none). An unknown campaign changes nothing.
    void setCampaignAndMission(AsciiString campaignName, const AsciiString& missionName);
    // The mission named by the current mission's next mission (none at the end); null and nothing
    // changed without a current campaign and mission.
    Mission* gotoNextMission();
    // The current mission's map, or empty.
    AsciiString currentMissionMap() const;
    // 0-based position of the current mission; -1 without a campaign or missions; the last position
    // when no mission is current.
    int32_t currentMissionIndex() const;

    Campaign* currentCampaign() const { return m_currentCampaign; }
    Mission* currentMission() const { return m_currentMission; }
    int32_t difficulty() const { return m_difficulty; }
    void setDifficulty(int32_t difficulty) { m_difficulty = difficulty; }
    int32_t rankPoints() const { return m_rankPoints; }
    void setRankPoints(int32_t points) { m_rankPoints = points; }
    bool isVictorious() const { return m_victorious; }
    void setVictorious(bool victorious) { m_victorious = victorious; }
    int32_t challengeTemplate() const { return m_challengeTemplate; }
    bool isChallengeCampaign() const
    {
        return m_currentCampaign != nullptr && m_currentCampaign->m_isChallengeCampaign;
    }
    // Set while a campaign game waits to be started; the game start clears it.
    bool isCampaignPending() const { return m_pending; }
    void setCampaignPending(bool pending) { m_pending = pending; }
    // The challenge setup record: made when a challenge campaign is saved or loaded, or by the
    // challenge menu; null otherwise.
    SkirmishGameInfo* challengeGameInfo() const { return m_challengeGameInfo.get(); }
    // The record, made (and reset) when none exists.
    SkirmishGameInfo* makeChallengeGameInfo();
    void deleteChallengeGameInfo() { m_challengeGameInfo.reset(); }

    void crc(Xfer& /*xfer*/) override {}
    // Version 5: campaign and mission names, rank points (2), difficulty 0..2 as 4 raw bytes (3;
    // another value is XFER_STATUS_NO_SNAPSHOT), the challenge flag and setup record (4), the
    // challenge player template (5; saved from TheChallengeValdors when it exists).
    void xfer(Xfer& xfer) override;
    // The loaded challenge player template goes back to TheChallengeValdors when it exists.
    void loadPostProcess() override;

    // The block reader of "Campaign"; `store` is the manager.
    static void readCampaignBlock(INI& ini, void* store);

private:
    Campaign* findCampaign(const AsciiString& lowerName) const;

    std::vector<Campaign*> m_campaigns; // owned, in file order
    Campaign* m_currentCampaign = nullptr;
    Mission* m_currentMission = nullptr;
    bool m_victorious = false;
    int32_t m_rankPoints = 0;
    int32_t m_difficulty = 1;
    int32_t m_challengeTemplate = 0;
    bool m_pending = false;
    std::unique_ptr<SkirmishGameInfo> m_challengeGameInfo;
};
