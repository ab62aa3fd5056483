#pragma once
// Upgrades as the logic uses them: an upgrade template's mask (its own bit of the 128) and type, and
// the upgrade centre's lookups. The upgrade centre (TheUpgradeCenter) owns the templates and reads
// the "Upgrade" blocks; while it knows no upgrades, or does not exist, an object that changes level
// receives none and upgrade messages do nothing.
//
// Logic thread.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>

class Player;

// A player upgrade is the player's once researched; an object upgrade belongs to the one object.
enum UpgradeType : int32_t { UPGRADE_TYPE_PLAYER = 0, UPGRADE_TYPE_OBJECT = 1 };

class UpgradeTemplate {
public:
    UpgradeTemplate(const AsciiString& name, const UpgradeMaskType& mask, UpgradeType type = UPGRADE_TYPE_PLAYER)
        : m_name(name), m_mask(mask), m_type(type)
    {
    }

    const AsciiString& getUpgradeName() const { return m_name; }
    // The template's own bit.
    const UpgradeMaskType& getUpgradeMask() const { return m_mask; }
    UpgradeType getUpgradeType() const { return m_type; }

private:
    AsciiString m_name;
    UpgradeMaskType m_mask;
    UpgradeType m_type;
};

// A player's upgrade of one template: not started, in production or complete. Save block, version 1:
// the status (4 raw bytes); the player writes the template's name before it.
class Upgrade : public ::Snapshot {
public:
    enum Status : int32_t { STATUS_NONE = 0, STATUS_IN_PRODUCTION = 1, STATUS_COMPLETE = 2 };

    explicit Upgrade(const UpgradeTemplate* upgrade) : m_template(upgrade) {}
    const UpgradeTemplate* getTemplate() const { return m_template; }
    Status getStatus() const { return m_status; }
    void setStatus(Status status) { m_status = status; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        constexpr XferVersion currentVersion = 1;
        XferVersion version = currentVersion;
        xfer.xferVersion(version, currentVersion);
        xfer.xferUser(&m_status, static_cast<int32_t>(sizeof(m_status)));
    }
    void loadPostProcess() override {}

private:
    const UpgradeTemplate* m_template;
    Status m_status = STATUS_NONE;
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
    // The upgrade whose name has the key (the key messages carry); null when none.
    virtual const UpgradeTemplate* findUpgradeByKey(NameKeyType key) const
    {
        (void)key;
        return nullptr;
    }
    // Whether the player's money covers the upgrade's cost; `showMessage` tells the local player
    // when it does not. Without the costs the production module's own check decides.
    virtual bool canAffordUpgrade(const Player* player, const UpgradeTemplate* upgrade, bool showMessage) const
    {
        (void)player;
        (void)upgrade;
        (void)showMessage;
        return true;
    }
};
