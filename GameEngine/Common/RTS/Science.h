#pragma once
// Sciences: the named abilities a player gains (granted, bought with science purchase points, or
// given by a rank). The ScienceStore reads the "Science" blocks of "Data\INI\Default\Science.ini",
// "Data\INI\Science.ini" and a map's own definitions, answers the definition reader's science
// lookups (DefinitionKind::SCIENCE) and holds TheScienceStore while it exists.
//
// A science type is the name key of the science's name; SCIENCE_INVALID (-1) is no science. Every
// lookup by type walks the base entries in definition order and compares the type of each entry's
// last override.
//
// Main thread, or the thread that loads definitions while the main thread waits; the logic thread
// reads the store only while no definitions load.

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Common/Thing/Overridable.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <vector>

class INI;

// What a "Science" block sets (and a map override copies).
struct ScienceDefinition {
    ScienceType science = SCIENCE_INVALID;
    UnicodeString displayName;
    UnicodeString description;
    ScienceVec rootSciences; // computed after the block is read
    ScienceVec prerequisites;
    int32_t purchasePointCost = 0;
    bool grantable = false;

    // The 5 rows of a "Science" block.
    static const FieldParse* getFieldParse();
};

class ScienceInfo : public Overridable {
    MEMORY_POOL_GLUE_WITH_NAME(ScienceInfo, "ScienceInfo")

public:
    ScienceInfo() = default;

    ScienceDefinition& definition() { return m_definition; }
    const ScienceDefinition& definition() const { return m_definition; }
    // The last override of this entry.
    const ScienceInfo* finalOverride() const { return static_cast<const ScienceInfo*>(lastOverride()); }

private:
    ScienceDefinition m_definition;
};

class ScienceStore : public SubsystemInterface, private DefinitionLookup {
public:
    // Installs the "Science" block reader and the science lookup; fills TheScienceStore.
    ScienceStore();
    ~ScienceStore() override; // deletes the entries with their overrides
    ScienceStore(const ScienceStore&) = delete;
    ScienceStore& operator=(const ScienceStore&) = delete;

    // Empties the store.
    void init() override;
    // Drops the entries and overrides a map's own definitions made.
    void reset() override;

    // -1 for an empty name, otherwise the name's key, whether or not such a science exists.
    ScienceType scienceFromName(const AsciiString& name) const;
    // The name's key when such a science exists; otherwise throws ERROR_BAD_INI.
    ScienceType scienceTypeOfName(const AsciiString& name) const;
    // Empty for SCIENCE_INVALID, else the text of the key.
    AsciiString nameOfScience(ScienceType science) const;
    // False when no science has the type.
    bool nameAndDescription(ScienceType science, UnicodeString& displayName, UnicodeString& description) const;
    // The names of all sciences in store order.
    std::vector<AsciiString> allScienceNames() const;
    // 0 for an unknown type.
    int32_t purchaseCost(ScienceType science) const;
    // False for an unknown type.
    bool isGrantable(ScienceType science) const;
    // The last override of the entry of that type, or null.
    const ScienceInfo* findScienceInfo(ScienceType science) const;

    // Whether the player has every prerequisite (root) science of the type: false for an unknown
    // type, true when there are none. `PlayerType` answers hasScience(ScienceType); a template so
    // that the definition stores stay below the game logic's players.
    template <typename PlayerType>
    bool playerHasPrerequisites(const PlayerType& player, ScienceType science) const
    {
        const ScienceInfo* info = findScienceInfo(science);
        return info != nullptr && hasAll(player, info->definition().prerequisites);
    }
    template <typename PlayerType>
    bool playerHasRootPrerequisites(const PlayerType& player, ScienceType science) const
    {
        const ScienceInfo* info = findScienceInfo(science);
        return info != nullptr && hasAll(player, info->definition().rootSciences);
    }

    std::size_t scienceCount() const { return m_sciences.size(); }

    // "Science <name>": a new science; in a map's own definitions an override of an existing one.
    void readScienceBlock(INI& ini);

private:
    template <typename PlayerType>
    static bool hasAll(const PlayerType& player, const ScienceVec& sciences)
    {
        for (const ScienceType science : sciences)
            if (!player.hasScience(science))
                return false;
        return true;
    }

    // Answers the definition reader: a pointer to the science type of that name, or null.
    const void* findByName(const AsciiString& name) const override;
    // The base entry whose own type is `science`, or null.
    ScienceInfo* findBaseEntry(ScienceType science) const;
    // Adds the root sciences of `definition` (itself without prerequisites), each once.
    void computeRootSciences(ScienceDefinition& definition) const;
    void deleteAll();

    std::vector<ScienceInfo*> m_sciences; // base entries in definition order; owned
};
