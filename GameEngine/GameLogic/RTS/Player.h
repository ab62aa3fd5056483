#pragma once
// Player, Team and PlayerList: what the game logic asks of the players and teams (up to 16 players,
// each with a default team; teams with a controlling player and an optional prototype). The logic
// reaches the list through ThePlayerList; a null slot means no players exist (objects are then
// made without a team).
//
// Logic thread only.

#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

struct BattlePlanBonuses;
struct Coord3D;
class Object;
class GamePlayer;
class GameTeam;
class Path;
class Snapshot;
class SpecialPowerTemplate;
class SidesList;
class Team;
class TeamPrototype;
class TunnelTracker;
class Waypoint;
class ThingTemplate;
class Upgrade;
class UpgradeTemplate;

enum Relationship : int32_t { ENEMIES = 0, NEUTRAL = 1, ALLIES = 2 };

// Who gives the player's orders.
enum PlayerType : int32_t { PLAYER_HUMAN = 0, PLAYER_COMPUTER = 1 };

class Player : public UpgradeBuyer {
public:
    ~Player() override = default;

    // 0 to 15.
    virtual int32_t getPlayerIndex() const = 0;
    virtual PlayerType getPlayerType() const { return PLAYER_HUMAN; }
    // False for observers and defeated players.
    virtual bool isInPlay() const = 0;
    // True for a player the computer plays.
    virtual bool isComputerPlayer() const { return getPlayerType() == PLAYER_COMPUTER; }
    virtual Team* getDefaultTeam() const = 0;
    virtual Relationship relationWithTeam(const Team* team) const = 0;
    virtual const UpgradeMaskType& getCompletedUpgradeMask() const = 0;
    // The veterancy level (0 REGULAR to 3 HEROIC) objects of this type start with.
    virtual int32_t getProductionVeterancyLevel(const AsciiString& templateName) const = 0;
    virtual Color getPlayerColor() const = 0;
    virtual Color getPlayerNightColor() const = 0;
    // Power, battle-plan and capture bookkeeping of an object joining (true) or leaving a team of
    // this player.
    virtual void becomingTeamMember(Object& object, bool joining) = 0;
    // Applies (true) or removes the player's difficulty scaling of the object.
    virtual void applyDifficultyBonusesForObject(Object& object, bool apply) = 0;
    // The sum of the player's three battle-plan counts, and applying their bonuses to an object.
    virtual int32_t getBattlePlansActive() const = 0;
    // Counts one more object of kind MINE, BOOBY_TRAP or DEMOTRAP (kept on the neutral player).
    virtual void addMineLikeObject() = 0;
    virtual void changeBattlePlanBonuses(Object& object) = 0;
    // The count of the player's buildings in battle plan `plan` (1 bombardment, 2 hold the line,
    // 3 search and destroy) changes by `delta` (+1 or -1): the bonuses reach the player's objects
    // when the count goes from 0 to 1, their inverse (which `bonuses` then holds) when it goes from
    // 1 to 0. Neutral until the player keeps the counts.
    virtual void changeBattlePlan(int32_t plan, int32_t delta, BattlePlanBonuses& bonuses)
    {
        (void)plan;
        (void)delta;
        (void)bonuses;
    }
    // The academy statistics note that a battle plan was chosen.
    virtual void addAcademyBattlePlanUsed() {}
    // Whether the player owns the science (granted, bought or given by a rank).
    virtual bool hasScience(ScienceType science) const = 0;
    // The player's energy: what its objects produce and consume (negative amounts lower them).
    virtual void adjustEnergyProduction(int32_t amount) = 0;
    virtual void adjustEnergyConsumption(int32_t amount) = 0;
    // A side that plays the match (not the neutral or a civilian side).
    virtual bool isPlayableSide() const = 0;
    // Kill bookkeeping: the score keeper's losses and kills, the skill points and the bounty of a
    // kill by `killer` of `victim`.
    virtual void addObjectLost(const Object& victim) = 0;
    virtual void addObjectDestroyed(const Object& victim) = 0;
    virtual void addSkillPointsForKill(const Object& killer, const Object& victim) = 0;
    virtual void doBountyForKill(const Object& killer, const Object& victim) = 0;

    // The name shown to the players, and the side name of the game setup ("player%d" by slot for
    // the sides of a multiplayer start).
    virtual UnicodeString getPlayerDisplayName() const { return UnicodeString(); }
    virtual AsciiString getSide() const { return AsciiString(); }
    virtual bool isObserver() const { return false; }

    // --- What the player's messages change (the defaults keep nothing) ---
    // The current selection and the ten hotkey teams (0 to 9), as object ids in order.
    virtual std::vector<ObjectID> getCurrentSelection() const { return {}; }
    virtual void setCurrentSelection(const std::vector<ObjectID>& ids) {}
    // False when the hotkey team does not exist.
    virtual bool getHotkeyTeam(int32_t team, std::vector<ObjectID>& ids) const { return false; }
    virtual void setHotkeyTeam(int32_t team, const std::vector<ObjectID>& ids) {}
    // The academy statistics counter of control-group use.
    virtual void addControlGroupUse() {}
    // Money: a deposit, with the deposit sound when asked.
    virtual void depositMoney(uint32_t amount, bool playSound) {}
    virtual void purchaseScience(ScienceType science) {}
    virtual void takeOverAssetsOf(Player& other) {}
    virtual void markDefeated() {}
    virtual bool getRetaliationMode() const { return false; }
    virtual void setRetaliationMode(bool on) {}
    // The beacon object type named by the player's faction; empty without a faction.
    virtual AsciiString getBeaconTemplateName() const { return AsciiString(); }
    // The player's live objects of that type.
    virtual int32_t countObjectsOfType(const ThingTemplate* thing) const { return 0; }
    // --- Asked of the computer opponent (defaults without one) ---
    // A target for the special power within `radius`, aimed at player `playerIndex`'s objects.
    virtual bool computeSuperweaponTarget(const SpecialPowerTemplate* power, Coord3D* position, int32_t playerIndex,
                                          float radius)
    {
        return false;
    }
    // A broken bridge on the unit's way along the waypoint path starting at `path`, whose repair
    // is then queued.
    virtual bool checkBridges(Object* unit, const Waypoint* path) { return false; }
    // The base centre into `center` while the opponent knows it (else `center` is left alone).
    virtual bool getAIBaseCenter(Coord3D* center) const { return false; }
    // A structure for the opponent's dozers to repair.
    virtual void repairStructure(ObjectID structure) {}
    // --- Match state (neutral until the players exist) ---
    // The side name ("player0", "ReplayObserver").
    virtual AsciiString getPlayerName() const { return AsciiString(); }
    // The name of the player's faction template; empty for a player without one.
    virtual AsciiString getPlayerTemplateName() const { return AsciiString(); }
    // Every team of the player (the teams of every team prototype it owns); the default team alone
    // until the team prototypes exist.
    virtual void forEachTeam(const std::function<void(Team&)>& visit) const;
    // The player's tunnel network; null while the player has none.
    virtual TunnelTracker* getTunnelTracker() const { return nullptr; }
    // The academy statistics count one more guard order.
    virtual void noteGuardOrder() {}
    // Whether every unit of the player keeps hunting once no enemy is left (set by a script), and
    // the computer player's difficulty (0 easy, 1 normal, 2 hard).
    virtual bool isAllUnitsHunting() const { return false; }
    virtual int32_t getDifficulty() const { return 1; }
    // --- What bodies ask and tell (neutral until the players exist) ---
    // The invulnerable test aid: the player's units take no damage but kill-flagged and healing.
    virtual bool isInvulnerableTestAidOn() const { return false; }
    // The player of index `attackerIndex` attacked one of this player's objects in `frame`.
    virtual void setAttackedBy(int32_t attackerIndex, uint32_t frame)
    {
        (void)attackerIndex;
        (void)frame;
    }
    // The academy statistics count one more pilot killed (kept on the neutral player) and one more
    // garrisoned unit killed (on the occupant's player).
    virtual void addPilotKilled() {}
    // The academy statistics count one more mine or trap the player's units cleared.
    virtual void addMineCleared() {}
    virtual void addGarrisonKilled() {}

    // What the upgrade, creation and income modules give the player; neutral until the player
    // keeps them.
    // One more radar (one more that works without power when `disableProof`), and one less.
    virtual void addRadar(bool disableProof) { (void)disableProof; }
    virtual void removeRadar(bool disableProof) { (void)disableProof; }
    // Whether the player has a working radar; none in the base.
    virtual bool hasRadar() const { return false; }
    // Energy::hasSufficientPower of the player's energy; true while the player keeps none.
    virtual bool hasSufficientPower() const { return true; }
    // Grants the science when it is grantable; false when it was not granted.
    virtual bool tryGrantScience(ScienceType science)
    {
        (void)science;
        return false;
    }
    // A production cost change of `percent` (0.1 = +10%) for the things of the kinds: an equal entry
    // counts one more, else a new entry; the removal counts one less and drops the entry at 0.
    virtual void addKindOfProductionCostChange(const KindOfMaskType& kinds, float percent)
    {
        (void)kinds;
        (void)percent;
    }
    virtual void removeKindOfProductionCostChange(const KindOfMaskType& kinds, float percent)
    {
        (void)kinds;
        (void)percent;
    }
    // The player's record of the upgrade gets the status (1 in production, 2 complete), made at the
    // head of the list when missing; null while the player keeps no upgrades.
    virtual Upgrade* addUpgrade(const UpgradeTemplate* upgrade, int32_t status)
    {
        (void)upgrade;
        (void)status;
        return nullptr;
    }
    // Skill points (scaled by the player's modifier): true when the rank changed.
    virtual bool addSkillPoints(int32_t delta)
    {
        (void)delta;
        return false;
    }
    // A structure the player completed (`builder` may be null; a rebuild is not counted as built)
    // and a unit it produced (`factory` may be null).
    virtual void onStructureCompleted(Object* builder, Object& structure, bool isRebuild)
    {
        (void)builder;
        (void)structure;
        (void)isRebuild;
    }
    virtual void onUnitProduced(Object* factory, Object& unit)
    {
        (void)factory;
        (void)unit;
    }
    // The supply buildings the resource gathering knows.
    virtual void addSupplyCenter(ObjectID object) { (void)object; }
    virtual void addSupplyWarehouse(ObjectID object) { (void)object; }
    // The academy statistics count an upgrade granted at creation and one researched (null when the
    // upgrade is not known).
    virtual void addAcademyUpgradeGranted(const UpgradeTemplate* upgrade) { (void)upgrade; }
    virtual void addAcademyUpgradeResearched(const UpgradeTemplate* upgrade) { (void)upgrade; }
    // The academy statistics count a unit of the player entering a garrison and a tunnel network, a
    // disguise of one of its units started and a firestorm of the player started.
    virtual void addAcademyGarrisonEntered() {}
    virtual void addAcademyTunnelUse() {}
    virtual void addAcademyDisguiseUsed() {}
    virtual void addAcademyFirestormCreated() {}
    // The counters the interface staged on the main thread reach the statistics (at the start of a
    // logic step).
    virtual void applyStagedInterfaceNotes() {}
    // The academy statistics count one use of the power (superpowers only).
    virtual void addAcademySpecialPowerUsed(const SpecialPowerTemplate* power) { (void)power; }
    // The academy statistics count one more salvage crate picked up.
    virtual void addAcademySalvageCollected() {}
    // A sabotage cuts the player's power until `frame`: the player reacts at once as to its power
    // going out (the radar goes off line, the POWERED objects stop). Neutral until the player keeps
    // its power.
    virtual void sabotagePowerUntil(uint32_t frame) { (void)frame; }
    // The academy statistics count a building the player's units captured and cash they stole.
    virtual void addAcademyBuildingCaptured() {}
    virtual void addAcademyCashStolen(uint32_t amount) { (void)amount; }
    // The shared recharge of a SharedSyncedTimer power, keyed by the power's id: the ready frame
    // (an entry holding the current frame is added when there is none), a stored one, and a restart
    // at now + the reload time. Neutral until the player keeps them.
    virtual uint32_t getOrStartSpecialPowerReadyFrame(const SpecialPowerTemplate* power)
    {
        (void)power;
        return 0;
    }
    virtual void setSpecialPowerReadyFrame(const SpecialPowerTemplate* power, uint32_t frame)
    {
        (void)power;
        (void)frame;
    }
    virtual void resetSpecialPowerReadyFrame(const SpecialPowerTemplate* power) { (void)power; }
    // The fraction of a killed enemy's cost the player is paid; neutral until the player keeps it.
    virtual float getCashBountyPercent() const { return 0.0f; }
    virtual void setCashBountyPercent(float percent) { (void)percent; }
    // The player's "playerIsPreorder" flag.
    virtual bool isPreorder() const { return false; }
    // The money earned the score keeper counts.
    virtual void addMoneyEarned(uint32_t amount) { (void)amount; }

    // What production asks of the player; neutral until the player keeps it. The build switches
    // (structures need the base switch, other types the unit switch); money taken (answers what was
    // taken) and the upgrade records that are in production or complete, removed on a cancel; the
    // money spent the score keeper counts.
    virtual bool allowsBuildingOf(const ThingTemplate* thing) const
    {
        (void)thing;
        return true;
    }
    // What the build assistant asks: whether the player may build the type now (prerequisites, build
    // switches and the type's simultaneous limit), whether that limit leaves room for one more, and
    // whether the player is a skirmish computer opponent; the build-order log of a placed structure.
    // The defaults follow the build switches and countObjectsOfType.
    virtual bool canBuild(const ThingTemplate* thing) const;
    virtual bool canBuildMoreOfType(const ThingTemplate* thing) const;
    virtual bool isSkirmishAIPlayer() const { return false; }
    virtual void logBuildOrder(Object* builder, Object* object) const
    {
        (void)builder;
        (void)object;
    }
    virtual uint32_t withdrawMoney(uint32_t amount, bool playSound)
    {
        (void)amount;
        (void)playSound;
        return 0;
    }
    virtual bool hasUpgradeComplete(const UpgradeTemplate* upgrade) const
    {
        (void)upgrade;
        return false;
    }
    virtual bool hasUpgradeInProduction(const UpgradeTemplate* upgrade) const
    {
        (void)upgrade;
        return false;
    }
    virtual void removeUpgrade(const UpgradeTemplate* upgrade) { (void)upgrade; }
    virtual void addMoneySpent(uint32_t amount) { (void)amount; }

    // Alive members (not effectively dead, not DESTROYED) of the player's teams:
    // any that is not PROJECTILE, INERT or MINE;
    bool hasAnyUnits() const;
    // any that is not STRUCTURE, PROJECTILE or MINE;
    bool hasAnyNonStructureUnits() const;
    // any STRUCTURE that also has the kind-of bit.
    bool hasAnyStructureOfKindOf(KindOfType kind) const;
    // Raises (spied) or lowers by one the count of `byPlayerIndex` spying on the vision of every
    // member of the player's teams with any of the kinds.
    void setUnitsVisionSpied(bool spied, const KindOfMaskType& kinds, int32_t byPlayerIndex);

private:
    bool anyLivingMember(const std::function<bool(const Object&)>& counts) const;
};

class Team {
public:
    virtual ~Team() = default;

    // The team's id in the team factory; 0 until the teams exist.
    virtual uint32_t getTeamID() const { return 0; }

    // Null for a team without player.
    virtual Player* getControllingPlayer() const = 0;
    virtual Relationship relationWithTeam(const Team* other) const = 0;
    // The prototype's name, attitude and attack priority set name; empty and 0 without prototype.
    virtual bool hasPrototype() const = 0;
    virtual AsciiString getPrototypeName() const = 0;
    virtual int32_t getPrototypeAttitude() const = 0;
    // The head of the member list, threaded through the members (Object's team links).
    virtual Object* getFirstMember() const = 0;
    virtual void setFirstMember(Object* object) = 0;
    // A member entered or left a trigger area this frame.
    virtual void setEnteredOrExited() = 0;
    // A member died: the team runs the prototype's member-death script, when it names one.
    virtual void notifyMemberDied(Object& member) = 0;
    // The target the members share while the prototype asks them to; null for none or when the
    // object is gone.
    virtual bool isTeamTargetShared() const { return false; }
    virtual Object* getTeamTarget() const { return nullptr; }
    virtual void setTeamTarget(const Object* target) { (void)target; }
    // The waypoint a team walking a waypoint path together heads for (null: none, as at creation);
    // whichever member moves on first moves the team on, and the others switch on their next
    // update. Every team keeps it here; a team that saves itself saves it by waypoint id.
    virtual const Waypoint* getCurrentWaypoint() const { return m_currentWaypoint; }
    virtual void setCurrentWaypoint(const Waypoint* waypoint) { m_currentWaypoint = waypoint; }
    // The team's slot in the table of relations between teams; -1 for a team outside it.
    int32_t relationSlot() const { return m_relationSlot; }

protected:
    int32_t m_relationSlot = -1;

private:
    const Waypoint* m_currentWaypoint = nullptr;
};

class PlayerList {
public:
    virtual ~PlayerList() = default;

    virtual int32_t getPlayerCount() const = 0;
    // Null above 15 and for an empty index.
    virtual Player* getNthPlayer(int32_t index) const = 0;
    virtual Player* getLocalPlayer() const = 0;
    virtual Player* getNeutralPlayer() const = 0;
    // Once per logic frame, from the AI's update: the players' own update (computer opponents).
    virtual void update() {}
    // Once per logic frame, by the script engine after the scripts: every team prototype's update.
    virtual void updateTeamsAfterScripts() {}
    // The block the save game and the logic's CRC hold of the players; null for none.
    virtual Snapshot* getSnapshot() { return nullptr; }

    // The match's players: newGame makes them from the sides list, newMap starts their computer
    // opponents once the map's objects exist, applyLoadedEnergy restores their saved power counts
    // after a load. Nothing for a list that holds no players of its own.
    virtual void newGame() {}
    virtual void newMap() {}
    virtual void applyLoadedEnergy() {}
    // The match's players as the rules' players; null outside 0..15, for a name key or a mask that
    // names none (the mask names exactly one player), and for a list without players of its own.
    virtual GamePlayer* playerAt(int32_t) const { return nullptr; }
    virtual GamePlayer* findPlayerByNameKey(NameKeyType) const { return nullptr; }
    virtual GamePlayer* getPlayerFromMask(uint16_t) const { return nullptr; }
    // The team is about to be deleted (every player drops its override toward it), respectively
    // destroyed (a player whose default team it is forgets it).
    virtual void teamAboutToBeDeleted(const Team* team) { (void)team; }
    virtual void teamAboutToBeDestroyed(const Team* team) { (void)team; }
};

// The teams of the match by id (TheTeamFactory); a save names an object's team by its id.
class TeamFactory {
public:
    virtual ~TeamFactory() = default;
    // The block the save game holds of the teams; null for none.
    virtual Snapshot* getSnapshot() { return nullptr; }
    // Between games: every prototype and so every team dropped, the id counters back to 0.
    virtual void reset() {}
    // The prototypes of a new game from the sides (after the players exist). Nothing for a factory
    // without prototypes.
    virtual void initFromSides(SidesList& sides) { (void)sides; }
    // The prototype of that name or id; null for none (and until team prototypes exist).
    virtual TeamPrototype* findPrototype(const AsciiString&) const { return nullptr; }
    virtual TeamPrototype* findPrototypeById(uint32_t) const { return nullptr; }
    // A new inactive, respectively active, team of the prototype of that name (a singleton's one
    // team when it has one); null until team prototypes exist.
    virtual GameTeam* createTeam(const AsciiString&) { return nullptr; }
    virtual GameTeam* createActiveTeam(const AsciiString&) { return nullptr; }
    // Null for an id that names no team.
    virtual Team* findTeamByID(uint32_t id) const
    {
        (void)id;
        return nullptr;
    }
    // The team of that id as the rules' team; null for none and for a factory without teams of
    // its own.
    virtual GameTeam* findTeamById(uint32_t id) const
    {
        (void)id;
        return nullptr;
    }
    // The first team of the prototype of that name, or a new team of it when it has none and is not
    // a singleton; null otherwise (and until team prototypes exist).
    virtual Team* findOrCreateTeam(const AsciiString& prototypeName)
    {
        (void)prototypeName;
        return nullptr;
    }
};
