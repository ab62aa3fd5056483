#pragma once
// AIPlayer: a computer player's opponent. In this form it holds what the player gives it (its kind,
// personality and difficulty, and whether it plays a skirmish) and the values its save carries; it
// builds nothing yet, so its queues stay empty and every forwarded operation answers its default.
//
// Save block, version 1: the build-queue count and the ready-queue count (unsigned 16-bit each, both
// 0 here: a load with any other count fails with SaveCode 6); the owner's index (4 raw bytes, must be
// the loading player's, else SaveCode 6); team and structure readiness (bool each); team delay,
// structure delay, structure timer, team timer, team seconds (int32 each); the last supply source
// (object id); the last structure frame (uint32); the difficulty (4 raw bytes); the skill-set choice
// (int32); the base centre, its validity and the base radius; the two structures to repair (8 raw
// bytes); the repair dozer (object id); the repair count (a loaded value outside 0..2 becomes 0); dozer
// queued and dozer repairing (bool each); the repair countdown (int32).
//
// Logic thread only.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>

class AsciiString;
class Object;
class Path;
class Player;
class SpecialPowerTemplate;
class Team;
class TeamPrototype;
class ThingTemplate;

class AIPlayer : public ::Snapshot {
public:
    // Kind 1 of a skirmish is the commander opponent.
    static constexpr int32_t KIND_COMMANDER = 1;

    AIPlayer(int32_t ownerIndex, bool skirmish, int32_t kind, int32_t personality, int32_t difficulty);

    bool isSkirmishAI() const { return m_skirmish; }
    int32_t getKind() const { return m_kind; }
    int32_t getPersonality() const { return m_personality; }
    int32_t getDifficulty() const { return m_difficulty; }
    void setDifficulty(int32_t difficulty) { m_difficulty = difficulty; }
    int32_t getSkillsetSelector() const { return m_skillsetSelector; }
    void selectSkillset(int32_t index) { m_skillsetSelector = index; }
    const Coord3D& getBaseCenter() const { return m_baseCenter; }
    bool isBaseCenterValid() const { return m_baseCenterValid; }
    // Per frame: nothing to build or activate yet.
    void update() {}

    // What the player hands on. Nothing is searched, built or recruited yet: the searches answer
    // that they found nothing and no enemy is chosen.
    bool computeSuperweaponTarget(const SpecialPowerTemplate*, Coord3D*, int32_t, float) { return false; }
    bool checkBridges(Object*, Path*) { return false; }
    // The base centre while it is known; `center` is left alone otherwise.
    bool getBaseCenter(Coord3D* center) const
    {
        if (m_baseCenterValid)
            *center = m_baseCenter;
        return m_baseCenterValid;
    }
    // Up to two structures wait for repair; a third, or one already waiting, is not added.
    void repairStructure(ObjectID structure);
    int32_t getStructuresToRepairCount() const { return m_structuresToRepairCount; }
    void buildSpecificAITeam(TeamPrototype*, bool) {}
    void recruitSpecificAITeam(TeamPrototype*, float) {}
    void buildAIBaseDefense(bool) {}
    void buildAIBaseDefenseStructure(const AsciiString&, bool) {}
    void buildSpecificAIBuilding(const AsciiString&) {}
    void buildBySupplies(int32_t, const AsciiString&) {}
    void buildSpecificBuildingNearestTeam(const AsciiString&, const Team*) {}
    void buildUpgrade(const AsciiString&) {}
    bool calcClosestConstructionZoneLocation(const ThingTemplate*, Coord3D*) { return false; }
    void guardSupplyCenter(Team*, int32_t) {}
    void setTeamDelay(int32_t delay) { m_teamDelay = delay; }
    int32_t getTeamDelay() const { return m_teamDelay; }
    Player* getAIEnemy() { return nullptr; }
    Player* getCurrentAIEnemy() const { return nullptr; }
    bool isSupplySourceAttacked() const { return false; }
    bool isSupplySourceSafe(int32_t) const { return true; }
    void newMap() {}

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    int32_t m_ownerIndex;
    bool m_skirmish;
    int32_t m_kind;
    int32_t m_personality;
    bool m_teamBuildReady = false;
    bool m_structureBuildReady = false;
    int32_t m_teamDelay = 2;
    int32_t m_structureDelay = 2;
    int32_t m_teamSeconds = 0;
    int32_t m_structureTimer = 0;
    int32_t m_teamTimer = 0;
    uint32_t m_lastStructureFrame = 0;
    int32_t m_difficulty;
    int32_t m_skillsetSelector = -1;
    Coord3D m_baseCenter{};
    bool m_baseCenterValid = false;
    float m_baseRadius = 0.0f;
    std::array<ObjectID, 2> m_structuresToRepair{};
    ObjectID m_repairDozer = INVALID_ID;
    int32_t m_structuresToRepairCount = 0;
    bool m_dozerQueuedForRepair = false;
    bool m_dozerIsRepairing = false;
    int32_t m_repairCountdown = 0;
    ObjectID m_lastSupplySource = INVALID_ID;
};
