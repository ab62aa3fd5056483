#pragma once
// Upgrades as the logic uses them: an upgrade template's mask (its own bit of the 128) and the
// upgrade centre's veterancy upgrades. The upgrade centre (TheUpgradeCenter) owns the templates and
// reads the "Upgrade" blocks; while it has no veterancy upgrades, or does not exist, an object that
// changes level receives none.
//
// Logic thread.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>

class UpgradeTemplate {
public:
    UpgradeTemplate(const AsciiString& name, const UpgradeMaskType& mask) : m_name(name), m_mask(mask) {}

    const AsciiString& getUpgradeName() const { return m_name; }
    // The template's own bit.
    const UpgradeMaskType& getUpgradeMask() const { return m_mask; }

private:
    AsciiString m_name;
    UpgradeMaskType m_mask;
};

class UpgradeCenter {
public:
    virtual ~UpgradeCenter() = default;
    // The upgrade an object receives on reaching the veterancy level (0 regular .. 3 heroic); null
    // when that level has none.
    virtual const UpgradeTemplate* findVeterancyUpgrade(int32_t level) const
    {
        (void)level;
        return nullptr;
    }
};
