#pragma once
// Armor: how a body scales incoming damage, one coefficient per damage type, and ArmorStore
// ("TheArmorStore"), the store of the "Armor" blocks of Armor.ini.
//
// The store installs the "Armor" block reader and the ARMOR lookup while it exists. Definitions are
// kept in a node-stable map: object types keep pointers to them, and later loads (a map's own
// definitions) add entries without moving the ones handed out. An override load backs up every
// armor it changes and lists every armor it first defines; reset restores the first and drops the
// second.

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"

#include <array>
#include <map>
#include <vector>

class INI;

class ArmorTemplate {
public:
    ArmorTemplate() { clear(); }
    // Every coefficient 1 (full damage).
    void clear() { m_coefficients.fill(1.0f); }
    // UNRESISTABLE and SUBDUAL_UNRESISTABLE pass unchanged; any other amount becomes
    // max(0, amount x the coefficient of its type). A type outside the list passes unchanged.
    float adjustDamage(int32_t damageType, float amount) const;
    float getCoefficient(int32_t damageType) const { return m_coefficients[static_cast<std::size_t>(damageType)]; }
    void setCoefficient(int32_t damageType, float value)
    {
        m_coefficients[static_cast<std::size_t>(damageType)] = value;
    }
    void setAll(float value) { m_coefficients.fill(value); }

private:
    std::array<float, DAMAGE_TYPE_COUNT> m_coefficients;
};

// The damage-type index of a name (ignoring case), or -1.
int32_t lookupDamageTypeIndex(const char* name);
// The damage types a damage-type-or-"Default" token stands for: [index, index + 1), or every type
// for "Default" (any case). An unknown name is a definition error (ERROR_BAD_INI).
void damageTypeRange(const char* token, int32_t& first, int32_t& end);

// The bookkeeping of a store of named definitions held by value that an override load may change:
// the definitions, the values before the first override change, and the names first defined by an
// override. Used by the armor and damage-effect stores.
template <typename Definition>
class OverridableDefinitionMap {
public:
    // The definition of `key` for a block about to be read, with the override bookkeeping done.
    Definition& beginBlock(NameKeyType key, bool overrideLoad)
    {
        if (overrideLoad && !m_backups.contains(key) && !isAdded(key)) {
            const auto existing = m_definitions.find(key);
            if (existing != m_definitions.end())
                m_backups.emplace(key, existing->second);
            else
                m_added.push_back(key);
        }
        return m_definitions[key];
    }
    const Definition* find(NameKeyType key) const
    {
        const auto found = m_definitions.find(key);
        return found != m_definitions.end() ? &found->second : nullptr;
    }
    // Restores every backup, erases every name an override added, forgets both.
    void reset()
    {
        for (const auto& [key, backup] : m_backups)
            m_definitions[key] = backup;
        for (NameKeyType key : m_added)
            m_definitions.erase(key);
        m_backups.clear();
        m_added.clear();
    }
    std::size_t size() const { return m_definitions.size(); }

private:
    bool isAdded(NameKeyType key) const
    {
        for (NameKeyType added : m_added)
            if (added == key)
                return true;
        return false;
    }
    std::map<NameKeyType, Definition> m_definitions;
    std::map<NameKeyType, Definition> m_backups;
    std::vector<NameKeyType> m_added;
};

class ArmorStore : public SubsystemInterface, private DefinitionLookup {
public:
    ArmorStore();
    ~ArmorStore() override;
    ArmorStore(const ArmorStore&) = delete;
    ArmorStore& operator=(const ArmorStore&) = delete;

    void reset() override { m_armors.reset(); }

    // Null for a name never defined.
    const ArmorTemplate* findArmorTemplate(const AsciiString& name) const;
    // Reads one Armor block: every coefficient restarts at 1, then each "Armor = type percent" line
    // sets one type ("Default": all) in order.
    void parseArmorDefinition(INI& ini);
    std::size_t getArmorCount() const { return m_armors.size(); }

private:
    const void* findByName(const AsciiString& name) const override { return findArmorTemplate(name); }
    static void readArmorBlock(INI& ini, void* store);

    OverridableDefinitionMap<ArmorTemplate> m_armors;
};
