#pragma once
// Shared helpers of the transfer tests: a fake of the services the compound transfers consult, and
// file reading (files go in a Tests::TempFolder).

#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferServices.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/TempFolder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class FakeXferServices : public XferServices {
public:
    struct Upgrade {
        AsciiString name;
        UpgradeMaskType mask;
    };

    const char* const* kindOfNames() const override { return kindOf; }
    void forEachUpgradeTemplate(
        const std::function<void(const AsciiString&, const UpgradeMaskType&)>& visit) const override
    {
        for (const Upgrade& upgrade : upgrades) {
            visit(upgrade.name, upgrade.mask);
        }
    }
    bool findUpgradeMask(const AsciiString& name, UpgradeMaskType& mask) const override
    {
        for (const Upgrade& upgrade : upgrades) {
            if (upgrade.name == name) {
                mask = upgrade.mask;
                return true;
            }
        }
        return false;
    }
    AsciiString userDataFolder() const override { return userData; }
    void addPostProcessSnapshot(Snapshot& snapshot) override { postProcessed.push_back(&snapshot); }

    const char* const* kindOf = DEFAULT_KIND_OF;
    std::vector<Upgrade> upgrades;
    AsciiString userData;
    std::vector<Snapshot*> postProcessed;

    static constexpr const char* DEFAULT_KIND_OF[] = {"OBSTACLE", "SELECTABLE", "IMMOBILE", "CAN_ATTACK", nullptr};
};

// Installs a fake in TheXferServices for the test's lifetime.
class ScopedXferServices {
public:
    ScopedXferServices() { TheXferServices = &fake; }
    ~ScopedXferServices() { TheXferServices = nullptr; }
    FakeXferServices fake;
};

// Runs `action` and returns the XferStatus it throws (0 when it throws nothing).
int32_t statusOf(const std::function<void()>& action);

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
