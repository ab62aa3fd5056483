#pragma once
// The engine's XferServices (TheXferServices while it exists): the upgrade names and masks from the
// upgrade centre, the kind-of names of the definition reader, the user's data folder from the
// global data, and the queue of loaded snapshots waiting for their post-load step.
//
// EngineUpgradeCenter is the upgrade centre the engine makes at its Upgrades step: it owns these
// services and installs them for as long as it exists.
//
// Main thread while definitions load and while a save game loads.

#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Settings/XferServices.h"

#include <vector>

class EngineXferServices : public XferServices {
public:
    explicit EngineXferServices(const UpgradeCenter& upgrades) : m_upgrades(upgrades) {}

    const char* const* kindOfNames() const override;
    void forEachUpgradeTemplate(
        const std::function<void(const AsciiString& name, const UpgradeMaskType& mask)>& visit) const override;
    bool findUpgradeMask(const AsciiString& name, UpgradeMaskType& mask) const override;
    AsciiString userDataFolder() const override;
    // The global data's user-data folder with its trailing separator; empty without one.
    static AsciiString globalUserDataFolder();
    void addPostProcessSnapshot(Snapshot& snapshot) override { m_postProcess.push_back(&snapshot); }

    // Runs the queued post-load steps in queue order and empties the queue (the save-game load calls
    // it once everything is read).
    void runPostProcess();
    std::size_t pendingPostProcessCount() const { return m_postProcess.size(); }
    // Forgets the queued snapshots without running them (the game state's reset).
    void clearPostProcess() { m_postProcess.clear(); }

private:
    const UpgradeCenter& m_upgrades;
    std::vector<Snapshot*> m_postProcess;
};

class EngineUpgradeCenter : public UpgradeCenter {
public:
    // Fills TheUpgradeCenter and TheXferServices.
    EngineUpgradeCenter();
    ~EngineUpgradeCenter() override;

    EngineXferServices& services() { return m_services; }

private:
    EngineXferServices m_services{*this};
};
