/*
 * Owns the weapon templates read from the "Weapon" blocks and runs the damage that is due on a
 * later frame. Templates are edited in place when an override is loaded, with a backup that
 * reset() copies back, so pointers to the base templates stay valid throughout. Shots without a
 * lasting weapon go through fireTemporary, and the damage a template schedules arrives in
 * setDelayedDamage and is dealt by update().
 */
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

#include <strings.h>

WeaponStore::WeaponStore()
{
    installDefinitionStore(TheWeaponStore, this, "Weapon", &WeaponStore::readWeaponBlock, DefinitionKind::WEAPON, this);
}

WeaponStore::~WeaponStore()
{
    removeDefinitionStore(TheWeaponStore, this, "Weapon", DefinitionKind::WEAPON, this);
    for (WeaponTemplate* weapon : m_templates)
        delete weapon; // with its override backup
    m_templates.clear();
}

const WeaponTemplate* WeaponStore::findWeaponTemplate(const AsciiString& name) const
{
    return findMutable(name);
}

// "None" is the data's word for no weapon, so it gives null in any letter case. Other names are
// compared by key in a linear search.
WeaponTemplate* WeaponStore::findMutable(const AsciiString& name) const
{
    if (strcasecmp(name.str(), "None") == 0 || TheNameKeyGenerator == nullptr)
        return nullptr;
    const NameKeyType key = TheNameKeyGenerator->nameToKey(name);
    for (WeaponTemplate* weapon : m_templates) {
        if (weapon->getNameKey() == key)
            return weapon;
    }
    return nullptr;
}

const void* WeaponStore::findByName(const AsciiString& name) const
{
    return findWeaponTemplate(name);
}

// The registered block reader is a plain function, so the store comes back as the untyped pointer
// given at installation.
void WeaponStore::readWeaponBlock(INI& ini, void* store)
{
    const AsciiString name(ini.nextToken());
    static_cast<WeaponStore*>(store)->parseWeaponTemplateDefinition(ini, name);
}

void WeaponStore::parseWeaponTemplateDefinition(INI& ini, const AsciiString& name)
{
    const bool overrideLoad = ini.getLoadMode() == INI_LOAD_OVERRIDE;
    WeaponTemplate* weapon = findMutable(name);
    if (weapon != nullptr) {
        if (!overrideLoad) {
            // The first definition stays; a second one is a mistake in the data. The reader reports
            // the failure at the block's own line, and the log says why.
            logFormat(LogCategory::IO, LogLevel::Error, "duplicate Weapon definition '%s' at line %u of '%s'",
                      name.str(), ini.getLineNumber(), ini.getFilename().str());
            throw ERROR_BAD_INI;
        }
        // The backup is taken at the first override only. A second override of the same weapon
        // must not replace it, or reset() would restore the first override and not the base
        // definition.
        if (weapon->getOverrideBackup() == nullptr) {
            auto* backup = new WeaponTemplate;
            backup->copyFrom(*weapon);
            // The backup keeps the set the definitions made; the template goes on with a copy.
            WeaponBonusSet* original = weapon->releaseExtraBonus();
            if (original != nullptr) {
                backup->replaceExtraBonus(original);
                weapon->replaceExtraBonus(new WeaponBonusSet(*original));
            }
            weapon->setOverrideBackup(backup);
        }
    } else {
        // Marks where templates that exist only through overrides begin. With 40 templates loaded,
        // the first new one sets this to 40; later ones follow it, because templates are appended
        // at the end.
        if (overrideLoad && m_overrideStart == -1)
            m_overrideStart = static_cast<int32_t>(m_templates.size());
        weapon = new WeaponTemplate;
        weapon->setName(name, TheNameKeyGenerator != nullptr ? TheNameKeyGenerator->nameToKey(name) : 0);
        m_templates.push_back(weapon);
    }
    ini.parseFields(weapon, WeaponTemplate::getFieldParse());
    weapon->clearNoneProjectile();
}

void WeaponStore::postProcessLoad()
{
    // Name resolution is skipped as long as there is no thing factory.
    if (TheThingFactory == nullptr)
        return;
    for (WeaponTemplate* weapon : m_templates)
        weapon->resolveNames();
}

// Undoes an override load in two steps: changed templates get their backup's content, then
// templates added by overrides are deleted. Pending damage is dropped in between.
void WeaponStore::reset()
{
    for (WeaponTemplate* weapon : m_templates) {
        WeaponTemplate* backup = weapon->getOverrideBackup();
        if (backup == nullptr)
            continue;
        // The override's bonus set goes first, and the original is then moved out of the backup,
        // so that deleting the backup does not take it along.
        weapon->replaceExtraBonus(nullptr);
        weapon->copyFrom(*backup); // the backup's own backup pointer is null
        weapon->replaceExtraBonus(backup->releaseExtraBonus());
        delete backup;
    }
    // Records point at templates, so they have to be gone before the added templates are deleted
    // below.
    m_delayedDamage.clear();
    if (m_overrideStart != -1) {
        for (std::size_t index = static_cast<std::size_t>(m_overrideStart); index < m_templates.size(); ++index)
            delete m_templates[index];
        m_templates.resize(static_cast<std::size_t>(m_overrideStart));
        m_overrideStart = -1;
    }
    for (WeaponTemplate* weapon : m_templates)
        weapon->clearHistoricDamage();
}

void WeaponStore::update()
{
    const uint32_t frame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    for (auto record = m_delayedDamage.begin(); record != m_delayedDamage.end();) {
        // Overdue records are dealt as well, not just those due on this exact frame.
        if (record->dueFrame <= frame) {
            // Taken off the list first: the damage may schedule more (a historic bonus shot).
            const DelayedDamageRecord due = *record;
            // The iterator is held while the damage runs, and that may append through
            // setDelayedDamage, so the container must be one whose iterators survive a push_back.
            record = m_delayedDamage.erase(record);
            if (due.weapon != nullptr)
                due.weapon->dealDamageInternal(due.source, due.victim, due.position, due.bonus, false);
        } else {
            ++record;
        }
    }
}

// The caller owns the returned weapon and must delete it.
Weapon* WeaponStore::createWeapon(const WeaponTemplate* weapon, int32_t slot) const
{
    return new Weapon(weapon, slot);
}

void WeaponStore::fireTemporary(const WeaponTemplate* weapon, Object* source, const Coord3D& position, bool detonation,
                                WeaponBonusConditionFlags extraBonus, bool inflictDamage)
{
    if (weapon == nullptr)
        return;
    Weapon* temporary = createWeapon(weapon, 0);
    // A new weapon is loaded first so that it has a shot to fire.
    temporary->loadAmmoNow(source);
    ObjectID projectile = INVALID_ID;
    temporary->fireWeaponInternal(source, nullptr, &position, detonation, detonation, extraBonus, &projectile,
                                  inflictDamage);
    // The weapon can go at once, even with damage still pending, because delayed records refer to
    // the template and not to this object.
    delete temporary;
}

void WeaponStore::createAndFireTemporaryWeapon(const WeaponTemplate* weapon, Object* source, const Coord3D& position)
{
    fireTemporary(weapon, source, position, false, 0, true);
}

void WeaponStore::handleProjectileDetonation(const WeaponTemplate* weapon, Object* source, const Coord3D& position,
                                             WeaponBonusConditionFlags extraBonus, bool inflictDamage)
{
    fireTemporary(weapon, source, position, true, extraBonus, inflictDamage);
}

// Source and victim are kept as IDs, not pointers, since either object may be destroyed before the
// due frame.
void WeaponStore::setDelayedDamage(const WeaponTemplate* weapon, const Coord3D& position, uint32_t dueFrame,
                                   ObjectID source, ObjectID victim, const WeaponBonus& bonus)
{
    m_delayedDamage.push_back(DelayedDamageRecord{weapon, position, dueFrame, source, victim, bonus});
}
