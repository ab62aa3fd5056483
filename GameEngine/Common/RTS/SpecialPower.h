#pragma once
// Special-power templates: the definitions of the powers objects use (strikes, drops, hacks, ...),
// read from the "SpecialPower" blocks of "Data\INI\Default\SpecialPower.ini",
// "Data\INI\SpecialPower.ini" and a map's own definitions. A new template starts as a copy of
// "DefaultSpecialPower" when that template exists, and gets the next id (1, 2, 3, ...); ids are never
// given out again, not even after a map's templates are dropped. The SpecialPowerStore answers the
// definition reader's special-power lookups (DefinitionKind::SPECIAL_POWER) and holds
// TheSpecialPowerStore while it exists.
//
// Main thread, or the thread that loads definitions while the main thread waits; the logic thread
// reads the store only while no definitions load.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/Overridable.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <vector>

class INI;

// Special-power types (the "Enum" field); SpecialPowerTypeNames holds their names in this order.
enum SpecialPowerType : int32_t {
    SPECIAL_INVALID = 0,
    SPECIAL_BATTLESHIP_BOMBARDMENT = 66,
    SPECIALPOWER_COUNT = 67,
};
// Each type's name at the type's number; a null pointer ends the list.
extern const char* const SpecialPowerTypeNames[];

// Academy classifications (the "AcademyClassify" field).
enum AcademyClassificationType : int32_t { ACT_NONE = 0, ACT_UPGRADE_RADAR = 1, ACT_SUPERPOWER = 2 };
// Each classification's name at its number; a null pointer ends the list.
extern const char* const AcademyClassificationTypeNames[];

// What a "SpecialPower" block sets; a map override copies all of it, the name and id included.
struct SpecialPowerDefinition {
    AsciiString name;
    uint32_t id = 0;
    int32_t type = SPECIAL_INVALID;
    uint32_t reloadTime = 0; // frames
    ScienceType requiredScience = SCIENCE_INVALID;
    AudioEventRTS initiateSound;
    AudioEventRTS initiateAtLocationSound;
    int32_t academyClassify = ACT_NONE;
    uint32_t detectionTime = 300;    // frames
    uint32_t viewObjectDuration = 0; // frames
    float viewObjectRange = 0.0f;
    float radiusCursorRadius = 0.0f;
    bool publicTimer = false;
    bool sharedSyncedTimer = false;
    bool shortcutPower = false;

    // The readers of the block's fields, one per field it may set.
    static const FieldParse* getFieldParse();
};

class SpecialPowerTemplate : public Overridable {
    MEMORY_POOL_GLUE_WITH_NAME(SpecialPowerTemplate, "SpecialPowerTemplate")

public:
    SpecialPowerTemplate() = default;

    SpecialPowerDefinition& definition() { return m_definition; }
    const SpecialPowerDefinition& definition() const { return m_definition; }
    // The last override of this template.
    const SpecialPowerTemplate* finalOverride() const
    {
        return static_cast<const SpecialPowerTemplate*>(lastOverride());
    }

    // Readers of the last override.
    const AsciiString& getName() const { return finalOverride()->m_definition.name; }
    uint32_t getID() const { return finalOverride()->m_definition.id; }
    int32_t getSpecialPowerType() const { return finalOverride()->m_definition.type; }
    ScienceType getRequiredScience() const { return finalOverride()->m_definition.requiredScience; }

private:
    SpecialPowerDefinition m_definition;
};

class SpecialPowerStore : public SubsystemInterface, private DefinitionLookup {
public:
    // Installs the "SpecialPower" block reader and the special-power lookup; fills
    // TheSpecialPowerStore.
    SpecialPowerStore();
    ~SpecialPowerStore() override; // deletes the templates with their overrides
    SpecialPowerStore(const SpecialPowerStore&) = delete;
    SpecialPowerStore& operator=(const SpecialPowerStore&) = delete;

    // Drops the templates and overrides a map's own definitions made; the last id stays.
    void reset() override;

    // The base template whose last override has that name (case-sensitive), or null.
    const SpecialPowerTemplate* findTemplate(const AsciiString& name) const;
    // The base template whose last override has that id, or null.
    const SpecialPowerTemplate* findTemplateById(uint32_t id) const;
    // The base template at the index in creation order, or null.
    const SpecialPowerTemplate* templateAt(int32_t index) const;
    int32_t templateCount() const { return static_cast<int32_t>(m_templates.size()); }

    // Whether the object may use the power: false when either is null or the object has no
    // special-power module serving the template; otherwise true when the power needs no science or
    // the object's controlling player has it. `ObjectType` answers findSpecialPowerModule(template)
    // and getControllingPlayer(), whose answer answers hasScience(ScienceType); a template so that
    // the definition stores stay below the game logic's objects and players.
    template <typename ObjectType>
    static bool canUseSpecialPower(const ObjectType* object, const SpecialPowerTemplate* power)
    {
        if (object == nullptr || power == nullptr || object->findSpecialPowerModule(power) == nullptr)
            return false;
        const ScienceType science = power->getRequiredScience();
        if (science == SCIENCE_INVALID)
            return true;
        const auto* player = object->getControllingPlayer();
        return player != nullptr && player->hasScience(science);
    }

    // "SpecialPower <name>": a new template; in a map's own definitions an override of an existing
    // one.
    void readSpecialPowerBlock(INI& ini);

private:
    // Answers the definition reader: the template of that name, or null.
    const void* findByName(const AsciiString& name) const override;
    SpecialPowerTemplate* findBaseTemplate(const AsciiString& name) const;

    std::vector<SpecialPowerTemplate*> m_templates; // base templates in creation order; owned
    uint32_t m_lastId = 0;
};
