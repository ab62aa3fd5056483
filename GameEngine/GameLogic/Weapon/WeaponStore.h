#pragma once
// WeaponStore ("TheWeaponStore"): the store of every weapon definition. It reads the "Weapon"
// blocks, answers the definition reader's WEAPON lookups, resolves names after loading, keeps the
// backup of every template a map's own definitions changed (restored at reset), hands out weapons
// and keeps the delayed-damage events of weapons without a projectile.
//
// While it exists it installs the "Weapon" block reader and the WEAPON lookup, and fills
// TheWeaponStore when that slot was empty. Templates live until the store is destroyed; those a
// map's definitions created only until the next reset.

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <list>
#include <vector>

class INI;
class Object;
class Weapon;
class WeaponTemplate;

struct DelayedDamageRecord {
    const WeaponTemplate* weapon = nullptr;
    Coord3D position{};
    uint32_t dueFrame = 0;
    ObjectID source = INVALID_ID;
    ObjectID victim = INVALID_ID;
    WeaponBonus bonus;
};

class WeaponStore : public SubsystemInterface, private DefinitionLookup {
public:
    WeaponStore();
    ~WeaponStore() override;

    void postProcessLoad() override;
    // Restores every overridden template, drops the pending delayed damage, deletes the templates a
    // map's definitions created and empties the historic damage lists.
    void reset() override;
    // Deals the delayed damage that is due this frame.
    void update() override;

    // The first template of that name; null for "None" (any case) and for an unknown name.
    const WeaponTemplate* findWeaponTemplate(const AsciiString& name) const;
    // Reads one Weapon block named `name`. Outside an override load a second block of a known name
    // is a duplicate definition: logged, ERROR_BAD_INI before its fields are read; the first stays.
    void parseWeaponTemplateDefinition(INI& ini, const AsciiString& name);

    // A new weapon of `weapon` in `slot`, with no ammunition until reloaded.
    Weapon* createWeapon(const WeaponTemplate* weapon, int32_t slot) const;
    // Fires a one-shot weapon of `weapon` from `source` at `position`; nothing for a null template.
    void createAndFireTemporaryWeapon(const WeaponTemplate* weapon, Object* source, const Coord3D& position);
    // Fires a one-shot weapon as a projectile's detonation at `position`.
    void handleProjectileDetonation(const WeaponTemplate* weapon, Object* source, const Coord3D& position,
                                    WeaponBonusConditionFlags extraBonus, bool inflictDamage);

    void setDelayedDamage(const WeaponTemplate* weapon, const Coord3D& position, uint32_t dueFrame, ObjectID source,
                          ObjectID victim, const WeaponBonus& bonus);
    const std::list<DelayedDamageRecord>& getDelayedDamage() const { return m_delayedDamage; }
    // A loaded game brings its own (GameLogic's save block).
    void clearDelayedDamage() { m_delayedDamage.clear(); }

    std::size_t getTemplateCount() const { return m_templates.size(); }
    const WeaponTemplate* getTemplate(std::size_t index) const { return m_templates[index]; }

    // The block reader of the "Weapon" keyword: reads the name and hands the block to `store`.
    static void readWeaponBlock(INI& ini, void* store);

private:
    const void* findByName(const AsciiString& name) const override;
    WeaponTemplate* findMutable(const AsciiString& name) const;
    void fireTemporary(const WeaponTemplate* weapon, Object* source, const Coord3D& position, bool detonation,
                       WeaponBonusConditionFlags extraBonus, bool inflictDamage);

    std::vector<WeaponTemplate*> m_templates; // in order of first definition, owned
    std::list<DelayedDamageRecord> m_delayedDamage;
    int32_t m_overrideStart = -1;
};
