#pragma once
// CrateSystem ("TheCrateSystem"): the crate definitions, read from the "CrateData" blocks. A
// CrateTemplate says when a dying object leaves a crate (CreationChance, VeterancyLevel,
// KilledByType, KillerScience) and which object the crate is (CrateObject rows, each a type name
// and its chance, drawn in file order), and whether it belongs to the dying object's player
// (OwnedByMaker).
//
// A new template starts as a copy of the values of "DefaultCrate" when that exists. A block of a
// map's own definitions (override load) that names a known template becomes an override of it,
// starting from its current values; one that names a new template makes a template of that map
// alone. Reset drops both, so the list is again the one of the start-up files. Names are
// case-sensitive.
//
// While it exists it installs the "CrateData" block reader and fills TheCrateSystem when that slot
// was empty. Main and logic thread (definitions are read before the logic runs).

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/Overridable.h"

#include <utility>
#include <vector>

class INI;

// The values of a crate definition (everything but its name and override links).
struct CrateValues {
    static constexpr int32_t ANY_VETERANCY = 5;

    float creationChance = 0.0f;
    int32_t veterancyLevel = ANY_VETERANCY; // LEVEL_REGULAR .. LEVEL_HEROIC, or ANY_VETERANCY
    KindOfMaskType killedByType;
    int32_t killerScience = -1; // ScienceType; -1: none
    std::vector<std::pair<AsciiString, float>> crateObjects;
    bool ownedByMaker = false;
};

class CrateTemplate : public Overridable {
    MEMORY_POOL_GLUE_WITH_NAME(CrateTemplate, "CrateTemplate")
public:
    explicit CrateTemplate(const AsciiString& name) : m_name(name) {}

    const AsciiString& getName() const { return m_name; }
    const CrateValues& values() const { return m_values; }
    CrateValues& values() { return m_values; }
    const CrateTemplate* finalOverride() const { return static_cast<const CrateTemplate*>(lastOverride()); }

    // The field table of a CrateData block, over CrateValues.
    static const FieldParse* fieldParseTable();

private:
    AsciiString m_name;
    CrateValues m_values;
};

class CrateSystem : public SubsystemInterface {
public:
    CrateSystem();
    ~CrateSystem() override;
    CrateSystem(const CrateSystem&) = delete;
    CrateSystem& operator=(const CrateSystem&) = delete;

    // Drops the templates and overrides of a map's own definitions.
    void reset() override;

    // The first template of exactly that name, followed to its final override; null when none.
    const CrateTemplate* findCrateTemplate(const AsciiString& name) const;
    // A new template appended to the list (the values of "DefaultCrate" when it exists); null for
    // an empty name.
    CrateTemplate* newCrateTemplate(const AsciiString& name);

    std::size_t getTemplateCount() const { return m_templates.size(); }

    // The block reader of "CrateData".
    static void readCrateBlock(INI& ini, void* system);
    void parseCrateBlock(INI& ini);

private:
    CrateTemplate* findBase(const AsciiString& name) const;

    std::vector<CrateTemplate*> m_templates; // owned, with their override chains
};
