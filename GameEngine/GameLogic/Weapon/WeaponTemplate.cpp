/*
 * Turns one Weapon block into a WeaponTemplate and works out the values that depend on a shot's
 * bonus. A row table pairs each token with a parser and a member offset; plain values go through
 * the shared INI parsers, while the static parsers here take the forms with several tokens,
 * several targets or a growing list. Projectile and creation-list names are stored as text first
 * and become pointers in resolveNames, so a block can be read before the things it names exist.
 * The template frees its extra bonus set and its override backup, which makes ownership the main
 * concern of the copy, replace and release methods.
 */
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

// The position is the bit number: SELF is 0x1, ALLIES 0x2, ENEMIES 0x4, NEUTRALS 0x8. The starting
// affects mask 0x2 | 0x4 | 0x8 therefore means allies, enemies and neutrals. Moving a name changes
// the meaning of every mask that is written as a number.
const char* const WeaponAffectsMaskNames[] = {"SELF",    "ALLIES",      "ENEMIES",      "NEUTRALS",
                                              "SUICIDE", "NOT_SIMILAR", "NOT_AIRBORNE", nullptr};
// Bit order again: the starting collide mask 0x4 is STRUCTURES, and CONTROLLED_STRUCTURES, the
// ninth name, is 0x100.
const char* const WeaponCollideMaskNames[] = {"ALLIES",
                                              "ENEMIES",
                                              "STRUCTURES",
                                              "SHRUBBERY",
                                              "PROJECTILES",
                                              "WALLS",
                                              "SMALL_MISSILES",
                                              "BALLISTIC_MISSILES",
                                              "CONTROLLED_STRUCTURES",
                                              nullptr};
// The index is stored directly as a WeaponReloadType, so YES must stay 0 (AUTO_RELOAD), NO 1 and
// RETURN_TO_BASE 2.
const char* const WeaponReloadNames[] = {"YES", "NO", "RETURN_TO_BASE", nullptr};
// Same order as WeaponPrefireType; the two have to be changed together.
const char* const WeaponPrefireNames[] = {"PER_SHOT", "PER_ATTACK", "PER_CLIP", nullptr};

// The starting values are the member initialisers in the class, and a token missing from the block
// leaves its member at that value.
WeaponTemplate::WeaponTemplate() = default;

// Deleting the backup runs this destructor on it as well, so a backup that holds a backup of its
// own takes that one along. Whoever wants a backup to outlive its template has to clear the
// pointer first.
WeaponTemplate::~WeaponTemplate()
{
    delete m_extraBonus;
    delete m_overrideBackup;
}

void WeaponTemplate::copyFrom(const WeaponTemplate& other)
{
    // A self-copy would delete the bonus set below and then clone it from freed memory.
    if (this == &other)
        return;
    WeaponBonusSet* const ownBonus = m_extraBonus;
    // Every member but the owned bonus set is a plain value (pointers to shared definitions).
    m_name = other.m_name;
    m_nameKey = other.m_nameKey;
    // Copied as a bare pointer, not cloned: afterwards both templates name the same backup, and
    // both destructors would delete it. The caller has to settle which one keeps it through
    // setOverrideBackup.
    m_overrideBackup = other.m_overrideBackup;
    m_projectileTemplate = other.m_projectileTemplate;
    // The resolved lists have to travel with the names, because resolveNames empties each
    // creation-list name after its lookup. A copy of the names alone would lose the lists of a
    // template that is already resolved.
    std::copy(std::begin(other.m_fireOCLs), std::end(other.m_fireOCLs), m_fireOCLs);
    std::copy(std::begin(other.m_projectileDetonationOCLs), std::end(other.m_projectileDetonationOCLs),
              m_projectileDetonationOCLs);
    // Copied by value, so shots recorded later in one template do not show up in the other.
    m_historicDamage = other.m_historicDamage;
    m_primaryDamage = other.m_primaryDamage;
    m_primaryDamageRadius = other.m_primaryDamageRadius;
    m_secondaryDamage = other.m_secondaryDamage;
    m_secondaryDamageRadius = other.m_secondaryDamageRadius;
    m_shockWaveAmount = other.m_shockWaveAmount;
    m_shockWaveRadius = other.m_shockWaveRadius;
    m_shockWaveTaperOff = other.m_shockWaveTaperOff;
    m_attackRange = other.m_attackRange;
    m_minimumAttackRange = other.m_minimumAttackRange;
    m_requestAssistRange = other.m_requestAssistRange;
    m_acceptableAimDelta = other.m_acceptableAimDelta;
    m_scatterRadius = other.m_scatterRadius;
    m_scatterTargetScalar = other.m_scatterTargetScalar;
    m_scatterRadiusVsInfantry = other.m_scatterRadiusVsInfantry;
    m_damageType = other.m_damageType;
    m_damageStatusType = other.m_damageStatusType;
    m_deathType = other.m_deathType;
    m_weaponSpeed = other.m_weaponSpeed;
    m_minWeaponSpeed = other.m_minWeaponSpeed;
    m_scaleWeaponSpeed = other.m_scaleWeaponSpeed;
    m_weaponRecoil = other.m_weaponRecoil;
    m_minTargetPitch = other.m_minTargetPitch;
    m_maxTargetPitch = other.m_maxTargetPitch;
    m_radiusDamageAngle = other.m_radiusDamageAngle;
    m_projectileName = other.m_projectileName;
    m_fireSound = other.m_fireSound;
    m_fireSoundLoopTime = other.m_fireSoundLoopTime;
    // A new per-level member needs its line here; this function lists members by hand, and a
    // forgotten one silently keeps the target's old value.
    for (int level = 0; level < VETERANCY_LEVEL_COUNT; ++level) {
        m_fireFXNames[level] = other.m_fireFXNames[level];
        m_projectileDetonationFXNames[level] = other.m_projectileDetonationFXNames[level];
        m_fireOCLNames[level] = other.m_fireOCLNames[level];
        m_projectileDetonationOCLNames[level] = other.m_projectileDetonationOCLNames[level];
        m_projectileExhaustNames[level] = other.m_projectileExhaustNames[level];
    }
    m_clipSize = other.m_clipSize;
    m_continuousFireOne = other.m_continuousFireOne;
    m_continuousFireTwo = other.m_continuousFireTwo;
    m_continuousFireCoast = other.m_continuousFireCoast;
    m_autoReloadWhenIdle = other.m_autoReloadWhenIdle;
    m_clipReloadTime = other.m_clipReloadTime;
    m_minDelayBetweenShots = other.m_minDelayBetweenShots;
    m_maxDelayBetweenShots = other.m_maxDelayBetweenShots;
    m_shotsPerBarrel = other.m_shotsPerBarrel;
    m_damageDealtAtSelfPosition = other.m_damageDealtAtSelfPosition;
    m_affectsMask = other.m_affectsMask;
    m_collideMask = other.m_collideMask;
    m_antiMask = other.m_antiMask;
    m_reloadType = other.m_reloadType;
    m_projectileStreamName = other.m_projectileStreamName;
    m_laserName = other.m_laserName;
    m_laserBoneName = other.m_laserBoneName;
    m_historicBonusTime = other.m_historicBonusTime;
    m_historicBonusRadius = other.m_historicBonusRadius;
    m_historicBonusCount = other.m_historicBonusCount;
    m_historicBonusWeapon = other.m_historicBonusWeapon;
    m_leechRangeWeapon = other.m_leechRangeWeapon;
    m_scatterTargets = other.m_scatterTargets;
    m_capableOfFollowingWaypoints = other.m_capableOfFollowingWaypoints;
    m_showsAmmoPips = other.m_showsAmmoPips;
    m_allowAttackGarrisonedBldgs = other.m_allowAttackGarrisonedBldgs;
    m_playFXWhenStealthed = other.m_playFXWhenStealthed;
    m_preAttackDelay = other.m_preAttackDelay;
    m_prefireType = other.m_prefireType;
    m_continueAttackRange = other.m_continueAttackRange;
    m_suspendFXDelay = other.m_suspendFXDelay;
    m_missileCallsOnDie = other.m_missileCallsOnDie;

    // The set is cloned because each template deletes its own. When the other template has none,
    // this one ends with null rather than an empty set, so its previous bonuses are gone.
    delete ownBonus;
    m_extraBonus = other.m_extraBonus != nullptr ? new WeaponBonusSet(*other.m_extraBonus) : nullptr;
}

void WeaponTemplate::replaceExtraBonus(WeaponBonusSet* set)
{
    // Passing in the set already held is allowed; without this test it would be freed and then
    // kept.
    if (set != m_extraBonus)
        delete m_extraBonus;
    m_extraBonus = set;
}

// The member is nulled so that the destructor cannot free what the caller now owns. Releasing
// before copyFrom also saves the set from being deleted there; replaceExtraBonus can put it back
// afterwards.
WeaponBonusSet* WeaponTemplate::releaseExtraBonus()
{
    WeaponBonusSet* set = m_extraBonus;
    m_extraBonus = nullptr;
    return set;
}

// The bonus scales the range before the margin is taken off, so the margin stays 2.5 whatever the
// factor: 100 at factor 1.2 gives 120 - 2.5 = 117.5. A range of 2 at factor 1 would give -0.5 and
// is raised to 0.
float WeaponTemplate::getAttackRange(const WeaponBonus& bonus) const
{
    return std::max(0.0f, m_attackRange * bonus.getField(WEAPONBONUSFIELD_RANGE) - ATTACK_RANGE_FUDGE);
}

// The margin lowers this end too and no bonus applies: a minimum of 10 becomes 7.5, and an unset
// minimum stays 0 instead of going negative.
float WeaponTemplate::getMinimumAttackRange() const
{
    return std::max(0.0f, m_minimumAttackRange - ATTACK_RANGE_FUDGE);
}

// Uses the block's own range, so a range bonus cannot change whether a weapon counts as contact. A
// range of 12 gives 9.5 and is contact; 12.5 gives exactly 10 and is not. The starting range of 0
// counts as contact.
bool WeaponTemplate::isContactWeapon() const
{
    return m_attackRange - ATTACK_RANGE_FUDGE < CONTACT_WEAPON_RANGE;
}

// A factor that is not a number fails this comparison too and is treated like 0.
bool WeaponTemplate::isRateOfFirePositive(const WeaponBonus& bonus)
{
    return bonus.getField(WEAPONBONUSFIELD_RATE_OF_FIRE) > 0.0f;
}

// A higher factor shortens the time, and part frames are dropped: 30 frames at 1.5 give 20, 10
// frames at 1.5 give 6. A time of 0 stays 0 for any positive factor.
uint32_t WeaponTemplate::scaleByRateOfFire(uint32_t time, const WeaponBonus& bonus)
{
    if (!isRateOfFirePositive(bonus))
        return UNLIMITED_AMMO;
    const float frames = std::floor(static_cast<float>(time) / bonus.getField(WEAPONBONUSFIELD_RATE_OF_FIRE));
    // A tiny factor can push the quotient beyond what uint32_t holds, and converting such a float
    // is undefined. 30 frames at a factor of 0.000000001 would be about 30 billion, so the result
    // is capped before the cast.
    return frames >= static_cast<float>(UNLIMITED_AMMO) ? UNLIMITED_AMMO : static_cast<uint32_t>(frames);
}

uint32_t WeaponTemplate::getClipReloadTime(const WeaponBonus& bonus) const
{
    return scaleByRateOfFire(m_clipReloadTime, bonus);
}

// With unequal bounds each call takes a new draw and advances the logic random sequence, so two
// calls may differ; a caller that needs the same delay again has to keep it. Equal bounds take no
// draw. The bonus is applied to the drawn value, not to the bounds.
uint32_t WeaponTemplate::getDelayBetweenShots(const WeaponBonus& bonus) const
{
    uint32_t delay = m_minDelayBetweenShots;
    if (m_minDelayBetweenShots != m_maxDelayBetweenShots)
        delay = static_cast<uint32_t>(getLogicRandomInt(static_cast<int>(m_minDelayBetweenShots),
                                                        static_cast<int>(m_maxDelayBetweenShots), __FILE__, __LINE__));
    return scaleByRateOfFire(delay, bonus);
}

void WeaponTemplate::resolveNames()
{
    // Cleared first, so a pointer from an earlier call or from copyFrom does not survive when the
    // name is empty or the factory is absent. The projectile name itself is kept, which lets a
    // later call look it up again.
    m_projectileTemplate = nullptr;
    if (!m_projectileName.isEmpty() && TheThingFactory != nullptr)
        m_projectileTemplate = TheThingFactory->findTemplateByName(m_projectileName);
    // A name without a list leaves its level without one; each name is cleared once looked up.
    for (int level = 0; level < VETERANCY_LEVEL_COUNT; ++level) {
        resolveCreationList(m_fireOCLNames[level], m_fireOCLs[level]);
        resolveCreationList(m_projectileDetonationOCLNames[level], m_projectileDetonationOCLs[level]);
    }
}

// An empty name returns before `list` is touched, so a second call, or a copy whose block set no
// new name, keeps the list found earlier. Without the store the name stays as well and can still
// be resolved later.
void WeaponTemplate::resolveCreationList(AsciiString& name, const ObjectCreationList*& list)
{
    if (name.isEmpty() || TheObjectCreationListStore == nullptr)
        return;
    list = TheObjectCreationListStore->findByName(name);
    name = AsciiString();
}

// Has to run before resolveNames, which would otherwise look up an object type called "None".
void WeaponTemplate::clearNoneProjectile()
{
    if (strcasecmp(m_projectileName.str(), "None") == 0)
        m_projectileName = AsciiString();
}

// ---- Field parsers.

void WeaponTemplate::parseDelayBetweenShots(INI& ini, void*, void* store, const void*)
{
    // `store` is the address of m_minDelayBetweenShots; the second element is the member right
    // behind it, m_maxDelayBetweenShots. The assertion in the field table holds the two together.
    auto* delays = static_cast<uint32_t*>(store); // minimum, then maximum
    const char* token = ini.nextToken();
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    // Accepts "Min 100 Max 200", "Min 100" and plain "100". The last two set both bounds to the
    // same value, which makes getDelayBetweenShots skip its random draw.
    if (strcasecmp(token, "Min") == 0) {
        minimum = INI::millisecondsToFrames(INI::scanUnsignedToken(ini.nextToken()));
        // The line may end after the minimum, hence the call that can return null.
        const char* next = ini.nextTokenOrNull();
        if (next != nullptr && strcasecmp(next, "Max") == 0)
            maximum = INI::millisecondsToFrames(INI::scanUnsignedToken(ini.nextToken()));
        else
            maximum = minimum;
    } else {
        minimum = INI::millisecondsToFrames(INI::scanUnsignedToken(token));
        maximum = minimum;
    }
    // Written only once both values are read, so a scan that throws leaves the earlier pair
    // untouched.
    delays[0] = minimum;
    delays[1] = maximum;
}

// Works through `instance`, since the set may have to be created first. Further WeaponBonus lines
// go into the same set, and a template without any such line keeps null. Because copyFrom clones
// the set, lines read into a copy do not alter the template it was copied from.
void WeaponTemplate::parseExtraBonus(INI& ini, void* instance, void*, const void*)
{
    auto* weapon = static_cast<WeaponTemplate*>(instance);
    if (weapon->m_extraBonus == nullptr)
        weapon->m_extraBonus = new WeaponBonusSet;
    weapon->m_extraBonus->parseLine(ini);
}

// Overwrites every level, so order in the block matters: FireFX placed after VeterancyFireFX wipes
// out the level's own name. The general token has to come first.
void WeaponTemplate::parsePerLevelName(INI& ini, void*, void* store, const void*)
{
    const AsciiString name(ini.nextToken());
    auto* names = static_cast<AsciiString*>(store);
    for (int level = 0; level < VETERANCY_LEVEL_COUNT; ++level)
        names[level] = name;
}

void WeaponTemplate::parseVeterancyName(INI& ini, void*, void* store, const void*)
{
    // The level is read in a statement of its own because it precedes the name on the line; within
    // one assignment the right side could be evaluated first and take the wrong token. The result
    // is used directly as the array index, so VeterancyNames has to match VETERANCY_LEVEL_COUNT.
    const int level = INI::lookupNameIndex(ini.nextToken(), VeterancyNames);
    static_cast<AsciiString*>(store)[level] = AsciiString(ini.nextToken());
}

// Each line appends one point, so three ScatterTarget lines give three. A template that began as a
// copy keeps the copied points and gets the new ones after them.
void WeaponTemplate::parseScatterTarget(INI& ini, void* instance, void* store, const void* userData)
{
    Coord2D point{};
    INI::parseCoord2D(ini, instance, &point, userData);
    static_cast<std::vector<Coord2D>*>(store)->push_back(point);
}

// A friend of WeaponTemplate, which lets the table take the offsets of private members.
struct WeaponTemplateFields {
    static const FieldParse* table();
};

// Has to remain a constant expression, because an assertion below compares two of these offsets.
#define WT_OFFSET(member) MODULE_DATA_OFFSET(WeaponTemplate, member)
// The user data pointer carries the bit value itself and must not be dereferenced. All these rows
// point at the one m_antiMask, which starts as WEAPON_ANTI_GROUND, so a block that names none of
// them keeps ground targets.
#define WT_BIT(name, bit)                                                                                           \
    {                                                                                                               \
        name, &INI::parseBoolBit, reinterpret_cast<const void*>(static_cast<uintptr_t>(bit)), WT_OFFSET(m_antiMask) \
    }

const FieldParse* WeaponTemplateFields::table()
{
    // Each row is token, parser, the parser's user data and the member offset. Parsers write
    // through an untyped pointer, so changing a member's type means changing its parser too; the
    // compiler will not notice. A plain and a "Veterancy" token share one offset, and WeaponBonus
    // has offset 0 because its parser ignores the store. The null row ends the table.
    static const FieldParse rows[] = {
        {"PrimaryDamage", &INI::parseReal, nullptr, WT_OFFSET(m_primaryDamage)},
        {"PrimaryDamageRadius", &INI::parseReal, nullptr, WT_OFFSET(m_primaryDamageRadius)},
        {"SecondaryDamage", &INI::parseReal, nullptr, WT_OFFSET(m_secondaryDamage)},
        {"SecondaryDamageRadius", &INI::parseReal, nullptr, WT_OFFSET(m_secondaryDamageRadius)},
        {"ShockWaveAmount", &INI::parseReal, nullptr, WT_OFFSET(m_shockWaveAmount)},
        {"ShockWaveRadius", &INI::parseReal, nullptr, WT_OFFSET(m_shockWaveRadius)},
        {"ShockWaveTaperOff", &INI::parseReal, nullptr, WT_OFFSET(m_shockWaveTaperOff)},
        {"AttackRange", &INI::parseReal, nullptr, WT_OFFSET(m_attackRange)},
        {"MinimumAttackRange", &INI::parseReal, nullptr, WT_OFFSET(m_minimumAttackRange)},
        {"RequestAssistRange", &INI::parseReal, nullptr, WT_OFFSET(m_requestAssistRange)},
        {"AcceptableAimDelta", &INI::parseDegreesToRadians, nullptr, WT_OFFSET(m_acceptableAimDelta)},
        {"ScatterRadius", &INI::parseReal, nullptr, WT_OFFSET(m_scatterRadius)},
        {"ScatterTargetScalar", &INI::parseReal, nullptr, WT_OFFSET(m_scatterTargetScalar)},
        {"ScatterRadiusVsInfantry", &INI::parseReal, nullptr, WT_OFFSET(m_scatterRadiusVsInfantry)},
        {"DamageType", &INI::parseNameIndex, DamageTypeNames, WT_OFFSET(m_damageType)},
        {"DamageStatusType", &INI::parseNameIndex, ObjectStatusNames, WT_OFFSET(m_damageStatusType)},
        {"DeathType", &INI::parseNameIndex, DeathTypeNames, WT_OFFSET(m_deathType)},
        {"WeaponSpeed", &INI::parsePerSecond, nullptr, WT_OFFSET(m_weaponSpeed)},
        {"MinWeaponSpeed", &INI::parsePerSecond, nullptr, WT_OFFSET(m_minWeaponSpeed)},
        {"ScaleWeaponSpeed", &INI::parseBool, nullptr, WT_OFFSET(m_scaleWeaponSpeed)},
        {"WeaponRecoil", &INI::parseDegreesToRadians, nullptr, WT_OFFSET(m_weaponRecoil)},
        {"MinTargetPitch", &INI::parseDegreesToRadians, nullptr, WT_OFFSET(m_minTargetPitch)},
        {"MaxTargetPitch", &INI::parseDegreesToRadians, nullptr, WT_OFFSET(m_maxTargetPitch)},
        {"RadiusDamageAngle", &INI::parseDegreesToRadians, nullptr, WT_OFFSET(m_radiusDamageAngle)},
        {"ProjectileObject", &INI::parseAsciiString, nullptr, WT_OFFSET(m_projectileName)},
        {"FireSound", &INI::parseAudioEvent, nullptr, WT_OFFSET(m_fireSound)},
        {"FireSoundLoopTime", &INI::parseMillisecondsToFrames, nullptr, WT_OFFSET(m_fireSoundLoopTime)},
        {"FireFX", &WeaponTemplate::parsePerLevelName, nullptr, WT_OFFSET(m_fireFXNames)},
        {"ProjectileDetonationFX", &WeaponTemplate::parsePerLevelName, nullptr,
         WT_OFFSET(m_projectileDetonationFXNames)},
        {"FireOCL", &WeaponTemplate::parsePerLevelName, nullptr, WT_OFFSET(m_fireOCLNames)},
        {"ProjectileDetonationOCL", &WeaponTemplate::parsePerLevelName, nullptr,
         WT_OFFSET(m_projectileDetonationOCLNames)},
        {"ProjectileExhaust", &WeaponTemplate::parsePerLevelName, nullptr, WT_OFFSET(m_projectileExhaustNames)},
        {"VeterancyFireFX", &WeaponTemplate::parseVeterancyName, nullptr, WT_OFFSET(m_fireFXNames)},
        {"VeterancyProjectileDetonationFX", &WeaponTemplate::parseVeterancyName, nullptr,
         WT_OFFSET(m_projectileDetonationFXNames)},
        {"VeterancyFireOCL", &WeaponTemplate::parseVeterancyName, nullptr, WT_OFFSET(m_fireOCLNames)},
        {"VeterancyProjectileDetonationOCL", &WeaponTemplate::parseVeterancyName, nullptr,
         WT_OFFSET(m_projectileDetonationOCLNames)},
        {"VeterancyProjectileExhaust", &WeaponTemplate::parseVeterancyName, nullptr,
         WT_OFFSET(m_projectileExhaustNames)},
        {"ClipSize", &INI::parseInt, nullptr, WT_OFFSET(m_clipSize)},
        {"ContinuousFireOne", &INI::parseInt, nullptr, WT_OFFSET(m_continuousFireOne)},
        {"ContinuousFireTwo", &INI::parseInt, nullptr, WT_OFFSET(m_continuousFireTwo)},
        {"ContinuousFireCoast", &INI::parseMillisecondsToFrames, nullptr, WT_OFFSET(m_continuousFireCoast)},
        {"AutoReloadWhenIdle", &INI::parseMillisecondsToFrames, nullptr, WT_OFFSET(m_autoReloadWhenIdle)},
        {"ClipReloadTime", &INI::parseMillisecondsToFrames, nullptr, WT_OFFSET(m_clipReloadTime)},
        {"DelayBetweenShots", &WeaponTemplate::parseDelayBetweenShots, nullptr, WT_OFFSET(m_minDelayBetweenShots)},
        {"ShotsPerBarrel", &INI::parseInt, nullptr, WT_OFFSET(m_shotsPerBarrel)},
        {"DamageDealtAtSelfPosition", &INI::parseBool, nullptr, WT_OFFSET(m_damageDealtAtSelfPosition)},
        {"RadiusDamageAffects", &INI::parseNameFlags, WeaponAffectsMaskNames, WT_OFFSET(m_affectsMask)},
        {"ProjectileCollidesWith", &INI::parseNameFlags, WeaponCollideMaskNames, WT_OFFSET(m_collideMask)},
        WT_BIT("AntiAirborneVehicle", WEAPON_ANTI_AIRBORNE_VEHICLE),
        WT_BIT("AntiGround", WEAPON_ANTI_GROUND),
        WT_BIT("AntiProjectile", WEAPON_ANTI_PROJECTILE),
        WT_BIT("AntiSmallMissile", WEAPON_ANTI_SMALL_MISSILE),
        WT_BIT("AntiMine", WEAPON_ANTI_MINE),
        WT_BIT("AntiParachute", WEAPON_ANTI_PARACHUTE),
        WT_BIT("AntiAirborneInfantry", WEAPON_ANTI_AIRBORNE_INFANTRY),
        WT_BIT("AntiBallisticMissile", WEAPON_ANTI_BALLISTIC_MISSILE),
        {"AutoReloadsClip", &INI::parseNameIndex, WeaponReloadNames, WT_OFFSET(m_reloadType)},
        {"ProjectileStreamName", &INI::parseAsciiString, nullptr, WT_OFFSET(m_projectileStreamName)},
        {"LaserName", &INI::parseAsciiString, nullptr, WT_OFFSET(m_laserName)},
        {"LaserBoneName", &INI::parseAsciiString, nullptr, WT_OFFSET(m_laserBoneName)},
        {"WeaponBonus", &WeaponTemplate::parseExtraBonus, nullptr, 0},
        {"HistoricBonusTime", &INI::parseMillisecondsToFrames, nullptr, WT_OFFSET(m_historicBonusTime)},
        {"HistoricBonusRadius", &INI::parseReal, nullptr, WT_OFFSET(m_historicBonusRadius)},
        {"HistoricBonusCount", &INI::parseInt, nullptr, WT_OFFSET(m_historicBonusCount)},
        {"HistoricBonusWeapon", &INI::parseWeaponTemplate, nullptr, WT_OFFSET(m_historicBonusWeapon)},
        {"LeechRangeWeapon", &INI::parseBool, nullptr, WT_OFFSET(m_leechRangeWeapon)},
        {"ScatterTarget", &WeaponTemplate::parseScatterTarget, nullptr, WT_OFFSET(m_scatterTargets)},
        {"CapableOfFollowingWaypoints", &INI::parseBool, nullptr, WT_OFFSET(m_capableOfFollowingWaypoints)},
        {"ShowsAmmoPips", &INI::parseBool, nullptr, WT_OFFSET(m_showsAmmoPips)},
        {"AllowAttackGarrisonedBldgs", &INI::parseBool, nullptr, WT_OFFSET(m_allowAttackGarrisonedBldgs)},
        {"PlayFXWhenStealthed", &INI::parseBool, nullptr, WT_OFFSET(m_playFXWhenStealthed)},
        {"PreAttackDelay", &INI::parseMillisecondsToFrames, nullptr, WT_OFFSET(m_preAttackDelay)},
        {"PreAttackType", &INI::parseNameIndex, WeaponPrefireNames, WT_OFFSET(m_prefireType)},
        {"ContinueAttackRange", &INI::parseReal, nullptr, WT_OFFSET(m_continueAttackRange)},
        {"SuspendFXDelay", &INI::parseMillisecondsToFrames, nullptr, WT_OFFSET(m_suspendFXDelay)},
        {"MissileCallsOnDie", &INI::parseBool, nullptr, WT_OFFSET(m_missileCallsOnDie)},
        {nullptr, nullptr, nullptr, 0},
    };
    // Counts the tokens plus the null row; adding or removing a token means adjusting the number.
    static_assert(std::size(rows) == 76 + 1);
    // parseDelayBetweenShots writes both delays through one pointer, so a member placed between
    // them would be overwritten in place of the maximum.
    static_assert(WT_OFFSET(m_maxDelayBetweenShots) == WT_OFFSET(m_minDelayBetweenShots) + sizeof(uint32_t));
    return rows;
}

#undef WT_BIT
#undef WT_OFFSET

// The table is static, so the pointer is the same on each call and stays valid after it returns.
const FieldParse* WeaponTemplate::getFieldParse()
{
    return WeaponTemplateFields::table();
}
