#pragma once
// The script engine's named variables that are more than a number: attack priority sets and
// object-type lists.
//
// AttackPrioritySet (the engine's AttackPriorityInfo): a name, a default priority (1 after
// construction and reset) and per object type a priority, keyed by the type's final override and
// kept in template-id order so that a save lists the entries the same way on every run. Save
// record, version 1: version byte; name; default priority (int32); entry count (unsigned 16); per
// entry the template's name and the priority (int32). Loading an unknown template name throws
// XFER_STATUS_UNKNOWN_NAME; loading into a set that holds entries throws XFER_STATUS_BAD_VALUE.
//
// ObjectTypes: a named list of object type names in the order they were added, each name once
// (compared byte for byte). Save record, version 1: version byte; list name; name count (unsigned
// 16); the names. Loading into a list that holds names throws XFER_STATUS_BAD_VALUE.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class GamePlayer;
class ThingTemplate;

class AttackPrioritySet final : public AttackPriorityInfo, public MemoryPoolObject, public ::Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(AttackPrioritySet, "AttackPriorityInfo")
public:
    static constexpr uint8_t SAVE_VERSION = 1;

    AttackPrioritySet() = default;
    ~AttackPrioritySet() override = default;

    int32_t priorityOf(const ThingTemplate* thing) const override;
    // Nothing for null; the key is the type's final override; inserts or replaces.
    void setPriority(const ThingTemplate* thing, int32_t priority);
    // Empty name, default priority 1, no entries.
    void clear();

    const AsciiString& getName() const { return m_name; }
    void setName(const AsciiString& name) { m_name = name; }
    int32_t getDefaultPriority() const { return m_defaultPriority; }
    void setDefaultPriority(int32_t priority) { m_defaultPriority = priority; }
    bool hasEntries() const { return !m_priorities.empty(); }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    AsciiString m_name;
    int32_t m_defaultPriority = 1;
    // Template id of the final override -> (the final override, its priority).
    std::map<uint16_t, std::pair<const ThingTemplate*, int32_t>> m_priorities;
};

class ObjectTypes final : public MemoryPoolObject, public ::Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(ObjectTypes, "ObjectTypes")
public:
    static constexpr uint8_t SAVE_VERSION = 1;

    explicit ObjectTypes(AsciiString listName = AsciiString()) : m_listName(std::move(listName)) {}
    ~ObjectTypes() override = default;

    const AsciiString& getListName() const { return m_listName; }
    const std::vector<AsciiString>& typeNames() const { return m_typeNames; }
    bool isEmpty() const { return m_typeNames.empty(); }

    // Appends the name unless the list holds it.
    void addType(const AsciiString& name);
    // Removes the name when present, keeping the order of the others.
    void removeType(const AsciiString& name);
    bool containsName(const AsciiString& name) const;
    // False for null.
    bool containsTemplate(const ThingTemplate* thing) const;
    // True at the first named template the player may build; unknown names are skipped.
    bool anyBuildableBy(const GamePlayer& player) const;
    // Appends the template of every name that names one (in list order), resizes `counts` to the
    // templates' count (new entries 0) and answers that count.
    int32_t resolveTemplates(std::vector<const ThingTemplate*>& templates, std::vector<int32_t>& counts) const;

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    AsciiString m_listName;
    std::vector<AsciiString> m_typeNames;
};
