#pragma once
// Upgrades: the upgrade templates and the upgrade centre that holds them (TheUpgradeCenter).
//
// Each template owns one bit of the 128-bit upgrade mask; players and objects keep masks of the
// upgrades they have. The centre reads the "Upgrade" blocks of "Data\INI\Default\Upgrade.ini" and
// "Data\INI\Upgrade.ini": a block names an existing template to change it, or makes a new one, which
// starts as a copy of "DefaultUpgrade" when that exists and gets the next bit. Its start-up makes the
// three veterancy upgrades on bits 0 to 2 ("Upgrade_Veterancy_VETERAN", "_ELITE", "_HEROIC", object
// upgrades), so the definitions take bits 3 upward; a 129th template is a definition error naming
// the file and line of its block.
//
// While the centre does not exist an object that changes level receives no upgrade and upgrade
// messages do nothing.
//
// Main thread while definitions load; the logic thread reads the centre only while none load.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Image;
class INI;

// What affording an upgrade asks of a side: its money and whether the local user plays it. The
// game's players answer it.
class UpgradeBuyer {
public:
    virtual ~UpgradeBuyer() = default;
    virtual uint32_t getMoneyAmount() const { return 0; }
    virtual bool isLocalBuyer() const { return false; }
};

// A player upgrade is the player's once researched; an object upgrade belongs to the one object.
enum UpgradeType : int32_t { UPGRADE_TYPE_PLAYER = 0, UPGRADE_TYPE_OBJECT = 1 };

// "PLAYER", "OBJECT", then null.
extern const char* const UpgradeTypeNames[];

class UpgradeTemplate {
public:
    UpgradeTemplate() = default;
    UpgradeTemplate(const AsciiString& name, const UpgradeMaskType& mask, UpgradeType type = UPGRADE_TYPE_PLAYER)
        : m_type(type), m_name(name), m_mask(mask)
    {
        m_nameKey = TheNameKeyGenerator != nullptr ? TheNameKeyGenerator->nameToKey(name) : NameKeyType{};
    }

    // The 8 rows of an "Upgrade" block: DisplayName, Type, BuildTime, BuildCost, ButtonImage,
    // ResearchSound, UnitSpecificSound, AcademyClassify.
    static const FieldParse* getFieldParse();

    const AsciiString& getUpgradeName() const { return m_name; }
    NameKeyType getUpgradeNameKey() const { return m_nameKey; }
    // The template's own bit.
    const UpgradeMaskType& getUpgradeMask() const { return m_mask; }
    UpgradeType getUpgradeType() const { return static_cast<UpgradeType>(m_type); }
    const AsciiString& getDisplayName() const { return m_displayName; }
    float getBuildTime() const { return m_buildTime; } // seconds
    int32_t getBuildCost() const { return m_buildCost; }
    // The button image's name until the image is resolved, then empty.
    const AsciiString& getButtonImageName() const { return m_buttonImageName; }
    // Null until resolved, and for a name no image has.
    const Image* getButtonImage() const { return m_buttonImage; }
    const AudioEventRTS& getResearchSound() const { return m_researchSound; }
    const AudioEventRTS& getUnitSpecificSound() const { return m_unitSpecificSound; }
    int32_t getAcademyClassify() const { return m_academyClassify; }

    // Frames of research: 1 with the instant-build test aid, else the build time x 30, truncated.
    int32_t calcTimeToBuild(bool instantBuild) const;

    // The object upgrade of a veterancy level (1 to 3): its name, no display name, no time or cost.
    void setupVeterancyUpgrade(int32_t level);
    // Name, key and bit of a new template.
    void setIdentity(const AsciiString& name, const UpgradeMaskType& mask);
    // Looks the button image up by its name (once: the name is emptied).
    void resolveButtonImage();

private:
    int32_t m_type = UPGRADE_TYPE_PLAYER;
    AsciiString m_name;
    NameKeyType m_nameKey{};
    AsciiString m_displayName;
    float m_buildTime = 0.0f;
    int32_t m_buildCost = 0;
    UpgradeMaskType m_mask;
    AudioEventRTS m_researchSound;
    AudioEventRTS m_unitSpecificSound;
    int32_t m_academyClassify = 0;
    AsciiString m_buttonImageName;
    const Image* m_buttonImage = nullptr;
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
    // A loaded status outside 0..2 fails with SaveCode 6.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    const UpgradeTemplate* m_template;
    Status m_status = STATUS_NONE;
};

class UpgradeCenter : public SubsystemInterface, private DefinitionLookup {
public:
    // The most templates there can be, the veterancy upgrades included.
    static constexpr int32_t MAX_TEMPLATES = 128;

    // Installs the "Upgrade" block reader and the upgrade lookup of the definition reader.
    UpgradeCenter();
    ~UpgradeCenter() override;
    UpgradeCenter(const UpgradeCenter&) = delete;
    UpgradeCenter& operator=(const UpgradeCenter&) = delete;

    // Makes the three veterancy upgrades (once).
    void init() override;

    // A new template with the next bit (a copy of "DefaultUpgrade" when that exists); null when all
    // 128 bits are given out.
    UpgradeTemplate* newUpgrade(const AsciiString& name);
    // The template with that name (through the name keys), or null.
    const UpgradeTemplate* findUpgrade(const AsciiString& name) const;
    // Templates in list order, newest first.
    int32_t templateCount() const { return static_cast<int32_t>(m_templates.size()); }
    const UpgradeTemplate* templateAt(int32_t index) const;

    // The upgrade an object receives on reaching the veterancy level (0 regular .. 3 heroic); null
    // when that level has none.
    virtual const UpgradeTemplate* findVeterancyUpgrade(int32_t level) const;
    // The upgrade whose name has the key (the key messages carry); null when none.
    virtual const UpgradeTemplate* findUpgradeByKey(NameKeyType key) const;
    // Whether the player's money covers the upgrade's build cost (false for a null player or
    // upgrade); when it does not and `showMessage` is set, the local player is told
    // "GUI:NotEnoughMoneyToUpgrade".
    virtual bool canAffordUpgrade(const UpgradeBuyer* player, const UpgradeTemplate* upgrade, bool showMessage) const;

    // Between games: every template a map's own definitions changed gets its earlier state back,
    // the templates they made go away with their bits, and the button images are resolved once
    // (when the mapped images exist).
    void reset() override;

    // "Upgrade <name>": changes the template of that name, or makes it. In a map's own definitions
    // (INI_LOAD_OVERRIDE) the state before the first change is kept, and a new template is noted as
    // the map's.
    void readUpgradeBlock(INI& ini);

private:
    const void* findByName(const AsciiString& name) const override { return findUpgrade(name); }
    UpgradeTemplate* findMutable(NameKeyType key) const;

    std::vector<std::unique_ptr<UpgradeTemplate>> m_templates; // newest first
    int32_t m_nextUpgradeBit = 0;
    bool m_veterancyMade = false;
    bool m_imagesResolved = false;
    // Templates a map's definitions changed, with their state before; templates they made; the
    // next bit before the first of those (-1: none made).
    std::vector<std::pair<UpgradeTemplate*, std::unique_ptr<UpgradeTemplate>>> m_mapOverrides;
    std::vector<UpgradeTemplate*> m_mapCreated;
    int32_t m_savedNextUpgradeBit = -1;
};
