// Weapon definitions come with downloaded maps (their own "map.ini"): any text read as Weapon
// blocks, first as start-up definitions and then as a map's overrides, must end in a clean load or
// a reported error, never a crash; the reset after the match must restore the store, and weapons
// of every template must reload and fire their clips.
//
// Each input byte picks one line of the weapon vocabulary below (with a small number after it for
// the high bytes), so every run reads real blocks and fields in arbitrary order.
#include "Fuzz/Support/DefinitionLines.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

#include <cstdint>
#include <memory>

namespace {

const char* const Lines[] = {
    "Weapon Gun",
    "Weapon Cannon",
    "Weapon None",
    "End",
    "  PrimaryDamage = 10",
    "  AttackRange = 100",
    "  MinimumAttackRange = 1e30",
    "  ClipSize = 3",
    "  ClipSize = -5",
    "  ClipReloadTime = 1000",
    "  DelayBetweenShots = Min 100 Max 50",
    "  DelayBetweenShots = Min 100 Other",
    "  DelayBetweenShots = 4294967295",
    "  DelayBetweenShots = Min",
    "  ShotsPerBarrel = 0",
    "  ShotsPerBarrel = -1",
    "  AutoReloadsClip = NO",
    "  AutoReloadsClip = Maybe",
    "  ScatterTarget = X:1 Y:2",
    "  ScatterTarget = X:1",
    "  ScatterTargetScalar = 3",
    "  WeaponBonus = GARRISONED RATE_OF_FIRE 0%",
    "  WeaponBonus = HORDE RATE_OF_FIRE -200%",
    "  WeaponBonus = NOPE DAMAGE 10%",
    "  VeterancyFireFX = HEROIC Flash",
    "  VeterancyFireFX = LEGEND Flash",
    "  FireOCL = Debris",
    "  ProjectileObject = none",
    "  DamageType = DISARM",
    "  DamageType = WRONG",
    "  RadiusDamageAffects = -SELF +NOT_AIRBORNE",
    "  ProjectileCollidesWith = NONE",
    "  AntiAirborneVehicle = Yes",
    "  PreAttackType = PER_CLIP",
    "  PreAttackDelay = 500",
    "  HistoricBonusWeapon = Gun",
    "  MinTargetPitch = -10",
    "  SuspendFXDelay = 1000",
    "  Unknown = 1",
};

void load(const std::uint8_t* data, std::size_t size, INILoadMode mode)
{
    Fuzz::loadDefinitionLines(data, size, Lines, 224, 3, mode);
}

void fireEveryTemplate(const WeaponStore& store)
{
    const Coord3D target{10.0f, 10.0f, 0.0f};
    for (std::size_t index = 0; index < store.getTemplateCount(); ++index) {
        std::unique_ptr<Weapon> weapon(store.createWeapon(store.getTemplate(index), 0));
        weapon->loadAmmoNow(nullptr);
        for (int shot = 0; shot < 5; ++shot)
            weapon->fireWeaponAtPosition(nullptr, target, nullptr);
        weapon->getPercentReadyToFire();
        weapon->setClipPercentFull(0.5f, true);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Name keys are made once for the run: the vocabulary is fixed, so the table stops growing.
    Fuzz::useScratchEngineLog();
    static NameKeyGenerator keys;
    TheNameKeyGenerator = &keys;
    WeaponStore store;
    load(data, size, INI_LOAD_NORMAL);
    store.postProcessLoad();
    fireEveryTemplate(store);
    load(data, size, INI_LOAD_OVERRIDE);
    fireEveryTemplate(store);
    store.reset();
    fireEveryTemplate(store);
    return 0;
}
