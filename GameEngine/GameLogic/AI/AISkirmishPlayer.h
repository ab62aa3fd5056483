#pragma once
// AISkirmishPlayer: the computer opponent of skirmish games. It is the mission opponent with a few
// steps replaced: the base layout comes from the side's skirmish build list, turned to fit the start
// position; base defences go along the map's approach paths ("Center%d", "Flank%d", "Backdoor%d"
// with the start index + 1); the structure step prefers power plants, then priority entries; it picks
// an enemy player every 150 frames and keeps it while that enemy can still fight; it repairs bridges
// that cut its units' paths and aims cluster mines at its own approaches. The first structure and
// team delays are cut to 90 frames and the team step runs every 60 frames.
//
// Save block, version 2: version byte; the AIPlayer block; centre and flank defence counts (int32
// each); the six path angles (float: centre +/-, flank +/-, backdoor +/-); then the current enemy's
// player index (int32, -1 none; another value outside the player list fails the load with
// XFER_STATUS_BAD_VALUE) and the next enemy-choice frame (uint32). A version 1 block leaves the enemy
// unset and the choice due, so the next enemy query chooses anew.
//
// Logic thread only; random numbers come only from the logic generator.

#include "GameEngine/GameLogic/AI/AIPlayer.h"

#include <cstdint>

class Player;

class AISkirmishPlayer : public AIPlayer {
public:
    // Enemy choice period in frames.
    static constexpr uint32_t ENEMY_CHOICE_FRAMES = 150;
    // The first structure and team delays are cut to this many frames.
    static constexpr int32_t FIRST_DELAY_CAP_FRAMES = 90;
    static constexpr int32_t SKIRMISH_TEAM_STEP_FRAMES = 60;
    // Tries of one buildAIBaseDefenseStructure call at most.
    static constexpr int32_t MAX_DEFENSE_TRIES = 64;
    static constexpr int32_t MAX_BRIDGE_CHECK_WAYPOINTS = 256;

    AISkirmishPlayer(int32_t ownerIndex, int32_t kind, int32_t personality, int32_t difficulty, GamePlayer* owner);

    void newMap() override;
    void buildAIBaseDefense(bool flank) override;
    void buildAIBaseDefenseStructure(const AsciiString& name, bool flank) override;
    void buildSpecificAIBuilding(const AsciiString& name) override;
    bool computeSuperweaponTarget(const SpecialPowerTemplate* power, Coord3D* position, int32_t enemyIndex,
                                  float weaponRadius) override;
    // Asks for the repair of a broken bridge that cuts the unit off from a waypoint of the path (the
    // waypoints along their first links, at most MAX_BRIDGE_CHECK_WAYPOINTS); true when one was found.
    bool checkBridges(Object* unit, const Waypoint* path) override;
    // Chooses again when the choice is due (at most once per 150 frames), then the current enemy.
    Player* getAIEnemy() override;
    // The current enemy without choosing (statistics read this).
    Player* getCurrentAIEnemy() const override { return m_currentEnemy; }
    // The index of the current enemy; without one the first human player's; the player count when
    // there is neither (callers treat an index at or above the count as none).
    int32_t enemyPlayerIndex() const;

    // Turns the copied skirmish build list to fit the start: the player's first command centre is
    // removed (score, pathfinding obstacle, world) and the list is rotated about its command-centre
    // entry onto that spot.
    void adjustBuildList(BuildListInfo* list);

    int32_t getCenterDefenseCount() const { return m_centerDefenseCount; }
    int32_t getFlankDefenseCount() const { return m_flankDefenseCount; }
    float getCenterAnglePositive() const { return m_centerAnglePositive; }
    float getCenterAngleNegative() const { return m_centerAngleNegative; }
    uint32_t getNextEnemyChoiceFrame() const { return m_nextEnemyChoiceFrame; }

    void xfer(Xfer& xfer) override;

protected:
    bool plays() const override { return owner() != nullptr; }
    void capFirstDelay(int32_t& delay) const override
    {
        if (delay > FIRST_DELAY_CAP_FRAMES)
            delay = FIRST_DELAY_CAP_FRAMES;
    }
    int32_t teamStepFrames() const override { return SKIRMISH_TEAM_STEP_FRAMES; }
    void processBaseBuilding() override;
    // For an opponent that chooses its enemy by its own rule.
    void setCurrentAIEnemy(Player* enemy) { m_currentEnemy = enemy; }
    void setNextEnemyChoiceFrame(uint32_t frame) { m_nextEnemyChoiceFrame = frame; }

private:
    void chooseEnemy();
    // The target of a path label near the base ("Center", "Flank", "Backdoor"): the nearest waypoint
    // carrying the label; false without one.
    bool pathTarget(const char* label, Coord3D& target) const;

    int32_t m_centerDefenseCount = 0;
    int32_t m_flankDefenseCount = 0;
    float m_centerAnglePositive = 0.0f;
    float m_centerAngleNegative = 0.0f;
    float m_flankAnglePositive = 0.0f;
    float m_flankAngleNegative = 0.0f;
    float m_backdoorAnglePositive = 0.0f;
    float m_backdoorAngleNegative = 0.0f;
    uint32_t m_nextEnemyChoiceFrame = 0;
    Player* m_currentEnemy = nullptr;
};
