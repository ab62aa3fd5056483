#pragma once
// GameTeamFactory (TheTeamFactory): the team prototypes of a match, made from the sides list's team
// dictionaries, and the id counters of prototypes and teams. Names find prototypes through their
// name keys; everything that reaches the simulation or a save walks the prototypes in creation
// order (by id), never in name-key order, since key values depend on the order in which a machine
// met its names. A later dictionary of an already used name takes the name; the earlier prototype
// stays (reachable by id) until the factory is cleared, and is freed once then.
//
// Save block "CHUNK_TeamFactory", version 1: version byte; last team id (4 raw bytes); prototype
// count (uint16, must equal the prototypes the new game made); per prototype its id (4 raw bytes,
// must name one of them) and the prototype (GameTeam.h). After every block: the last prototype id
// is the highest id, the last team id the highest team id or the loaded counter when higher.
//
// Logic thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>
#include <map>

class SidesList;

class GameTeamFactory final : public TeamFactory, public SubsystemInterface, public ::Snapshot {
public:
    // Fills TheTeamFactory when it is empty.
    GameTeamFactory();
    ~GameTeamFactory() override;
    GameTeamFactory(const GameTeamFactory&) = delete;
    GameTeamFactory& operator=(const GameTeamFactory&) = delete;

    void init() override { clear(); }
    // Both counters back to 0, then clear.
    void reset() override;
    void update() override {}

    // The prototypes of a new game (after the players exist): an owner of no player gives the
    // prototype to the neutral player; a singleton gets its (inactive) team at once.
    void initFromSides(SidesList& sides) override;
    // Deletes every prototype and so every team.
    void clear();

    TeamPrototype* findPrototype(const AsciiString& name) const override;
    TeamPrototype* findPrototypeById(uint32_t id) const override;
    // A new inactive team (a singleton's one team when it has one); with "teamExecutesActionsOnCreate"
    // the production condition script's true actions run as well. ERROR_TEMPLATE_MISSING
    // (0xDEAD0003) for an unknown name.
    GameTeam* createTeam(const AsciiString& name) override;
    GameTeam* createActiveTeam(const AsciiString& name) override;
    GameTeam* findTeamById(uint32_t id) const override;
    // Every prototype's teams and every player forget their overrides toward the team (null: all).
    void removeOverridesToTeam(const Team* team);
    // The prototypes in creation order.
    const std::map<uint32_t, TeamPrototype*>& prototypesById() const { return m_byId; }
    uint32_t getLastTeamID() const { return m_lastTeamID; }

    // --- TeamFactory ---
    Team* findTeamByID(uint32_t id) const override { return findTeamById(id); }
    Team* findOrCreateTeam(const AsciiString& name) override;

    // --- What prototypes and teams call ---
    void registerPrototype(NameKeyType key, TeamPrototype& prototype);
    void unregisterPrototype(NameKeyType key, const TeamPrototype& prototype);
    uint32_t nextTeamID() { return ++m_lastTeamID; }

    // --- Snapshot ---
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;
    Snapshot* getSnapshot() override { return this; }

private:
    std::map<NameKeyType, TeamPrototype*> m_byName;
    std::map<uint32_t, TeamPrototype*> m_byId; // owns the prototypes
    uint32_t m_lastPrototypeID = 0;
    uint32_t m_lastTeamID = 0;
    uint32_t m_loadedLastTeamID = 0;
};
