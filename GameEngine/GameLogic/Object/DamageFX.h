#pragma once
// DamageFX: the effects a body plays when hit, per damage type and attacker veterancy level, and
// DamageFXStore ("TheDamageFXStore"), the store of the "DamageFX" blocks of DamageFX.ini. The store
// keeps its definitions exactly as the armor store does (node-stable, override backups, reset).
//
// Effects are client work: playing one is a request through the logic-to-client queue.

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameLogic/Object/Armor.h"

#include <array>
#include <cstdint>

class FXList;
class INI;
class Object;

class DamageFX {
public:
    struct Entry {
        float amountForMajorFX = 0.0f;
        const FXList* majorFX = nullptr;
        const FXList* minorFX = nullptr;
        uint32_t throttleTime = 0; // frames
    };

    DamageFX() { clear(); }
    void clear();

    // Nothing for an amount of 0. The entry of the type at the source's veterancy level (REGULAR
    // without a source) chooses the major effect when the amount reaches its major amount, else the
    // minor one; the effect plays at the victim with the source as the second object.
    void doDamageFX(int32_t damageType, float amount, const Object* source, const Object* victim) const;
    // The throttle time of the type at the source's level.
    uint32_t getDamageFXThrottleTime(int32_t damageType, const Object* source) const;
    // The effect doDamageFX would play (null: none).
    const FXList* chooseFX(int32_t damageType, float amount, int32_t level) const;

    const Entry& entry(int32_t damageType, int32_t level) const
    {
        return m_entries[static_cast<std::size_t>(damageType)][static_cast<std::size_t>(level)];
    }
    Entry& entry(int32_t damageType, int32_t level)
    {
        return m_entries[static_cast<std::size_t>(damageType)][static_cast<std::size_t>(level)];
    }

private:
    std::array<std::array<Entry, VETERANCY_LEVEL_COUNT>, DAMAGE_TYPE_COUNT> m_entries;
};

class DamageFXStore : public SubsystemInterface, private DefinitionLookup {
public:
    DamageFXStore();
    ~DamageFXStore() override;
    DamageFXStore(const DamageFXStore&) = delete;
    DamageFXStore& operator=(const DamageFXStore&) = delete;

    void reset() override { m_definitions.reset(); }

    // Null for a name never defined.
    const DamageFX* findDamageFX(const AsciiString& name) const;
    // Reads one DamageFX block: every entry restarts cleared, then the lines apply in order.
    void parseDamageFXDefinition(INI& ini);
    std::size_t getDamageFXCount() const { return m_definitions.size(); }

private:
    const void* findByName(const AsciiString& name) const override { return findDamageFX(name); }
    static void readDamageFXBlock(INI& ini, void* store);

    OverridableDefinitionMap<DamageFX> m_definitions;
};
