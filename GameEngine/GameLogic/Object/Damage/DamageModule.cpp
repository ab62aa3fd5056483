/*
 * Reacts when an object's body changes damage state, and supplies the helpers damage modules share
 * for type filters, generated field rows and companion checks. BoneFXDamage passes the change to
 * the object's BoneFXUpdate. TransitionDamageFX plays the effects configured for the new state: FX
 * lists and particle systems go through TheLogicToClient, while creation lists run directly in the
 * logic. Particle systems are tracked by object ID and a group number made from module and state,
 * so a later change or the deletion can remove them without a stored handle.
 */
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/Common/Thing/ModuleInfo.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/Update/BoneFXUpdate.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

#include <array>
#include <string>
#include <vector>

// May be null; the queued functions test it when they run, not when they are pushed.
DamageParticleClient* TheDamageParticleClient = nullptr;

void removeClientParticleSystems(const Object* object, uint32_t group)
{
    if (object == nullptr || TheLogicToClient == nullptr)
        return;
    // Captures the ID and group by value, so the function does not depend on the object still
    // existing when it runs.
    TheLogicToClient->push([id = object->getID(), group] {
        if (TheDamageParticleClient != nullptr)
            TheDamageParticleClient->removeParticleSystems(id, group);
    });
}

void DamageModule::xfer(Xfer& xfer)
{
    xferVersionAndBase<BehaviorModule>(this, xfer);
}

// A null reference passes every filter, so a state change with no recorded damage still shows its
// effects. Otherwise bit n of the mask stands for damage type n: type 6 passes when the mask
// contains 64.
bool damageTypeAllowed(uint64_t types, const DamageInfo* reference)
{
    if (reference == nullptr)
        return true;
    const int32_t type = reference->in.damageType;
    // The range test must come before the shift, because shifting a 64-bit value by a negative
    // count or by 64 and more is undefined.
    return type >= 0 && type < 64 && ((types >> type) & 1u) != 0;
}

// Appends one row for each kind, state and entry, followed by a terminator. Row tokens point into
// names, and the result points into rows, so the caller must keep both vectors alive and
// unchanged. Both must be empty on entry, because names and rows are paired by position.
const FieldParse* buildDamageEntryRows(std::vector<std::string>& names, std::vector<FieldParse>& rows,
                                       std::span<const char* const> states, int32_t firstState,
                                       std::span<const DamageEntryKind> kinds, int32_t entries)
{
    names.reserve(states.size() * kinds.size() * static_cast<size_t>(entries));
    for (const DamageEntryKind& kind : kinds)
        for (size_t state = 0; state < states.size(); ++state)
            for (int32_t index = 0; index < entries; ++index) {
                names.push_back(std::string(states[state]) + kind.suffix + std::to_string(index + 1));
                // Turns state and entry into a position in a two-dimensional array laid out state
                // by state. With firstState 1 and 12 entries, the second state and index 4 give (1
                // + 1) * 12 + 4 = 28, under the name "ReallyDamagedFXList5". The slot times the
                // element size is added to the array's base offset.
                const int32_t slot = (static_cast<int32_t>(state) + firstState) * entries + index;
                rows.push_back({nullptr, kind.parse, nullptr, kind.base + slot * kind.size});
            }
    // Tokens are filled in only after the last name is stored. A vector that grows moves its
    // strings, and pointers taken earlier could then dangle.
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row].token = names[row].c_str();
    rows.push_back({nullptr, nullptr, nullptr, 0});
    return rows.data();
}

// Stops loading with an INIException when the companion is absent, naming the definition's file
// and line. The module name must match exactly, including case.
void requireCompanionModule(const ModuleData& data, const ModuleInfo& modules, const char* self, const char* companion)
{
    for (const ModuleInfo::Entry& entry : modules.entries())
        if (entry.moduleName.compare(companion) == 0)
            return;
    char message[INIException::MAX_MESSAGE_LENGTH + 1];
    formatChecked(message, sizeof(message),
                  "Error parsing INI file '%s' (Line: %u): %s needs a %s module on the same object\n",
                  data.getDefinitionFile().str(), data.getDefinitionLine(), self, companion);
    throw INIException(message);
}

// --- BoneFXDamage ---

void BoneFXDamageModuleData::checkModulesAfterLoad(const ModuleInfo& modules) const
{
    // Checked at load because onBodyDamageStateChange silently does nothing when the update module
    // is not found.
    requireCompanionModule(*this, modules, "BoneFXDamage", "BoneFXUpdate");
}

void BoneFXDamage::onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState, BodyDamageType newState)
{
    (void)damage;
    // Static, so the key object is shared by all calls instead of being made anew each time.
    static const LazyNameKey boneFXUpdate("BoneFXUpdate");
    // A failed search gives null, and dynamic_cast of null is null again, so one test covers both
    // a missing module and one of another class.
    if (Object* object = getObject())
        if (auto* update = dynamic_cast<BoneFXUpdate*>(object->findModuleByNameKey(boneFXUpdate.key())))
            update->changeBodyDamageState(oldState, newState);
}

// --- TransitionDamageFX ---

namespace TransitionDamageFXParse {

// Size of the position buffer in effectPosition; bones beyond this number cannot be chosen.
constexpr int32_t MAX_RANDOM_BONES = 32;

// "bone <name> randombone <bool>" or "loc X:<x> Y:<y> Z:<z>"; then the kind's keyword (userData)
// and the effect's name, read by `readEffect` into `effect`.
void parseLocation(INI& ini, TransitionEffectLocation& location, const char* keyword)
{
    // Tokens are consumed strictly from left to right, so each read depends on the one before it.
    // Words are compared without regard to case, and a wrong word throws ERROR_BAD_INI.
    const AsciiString word = ini.nextToken();
    if (word.compareNoCase("bone") == 0) {
        location.kind = TransitionEffectLocation::AT_BONE;
        location.boneName = ini.nextToken();
        if (AsciiString(ini.nextToken()).compareNoCase("randombone") != 0)
            throw ERROR_BAD_INI;
        location.randomBone = INI::scanBoolToken(ini.nextToken());
    } else if (word.compareNoCase("loc") == 0) {
        location.kind = TransitionEffectLocation::AT_POINT;
        location.point.x = INI::scanRealToken(ini.nextLabeledToken("X"));
        location.point.y = INI::scanRealToken(ini.nextLabeledToken("Y"));
        location.point.z = INI::scanRealToken(ini.nextLabeledToken("Z"));
    } else {
        throw ERROR_BAD_INI;
    }
    // Checking the keyword here catches an entry written for another kind, such as "ocl" in an
    // FXList field, before its name is read as the wrong type.
    if (AsciiString(ini.nextToken()).compareNoCase(keyword) != 0)
        throw ERROR_BAD_INI;
}

// The location must be parsed first: it leaves the token stream just before the effect name, which
// the second call reads. The OCL and particle parsers work the same way.
void parseFXEntry(INI& ini, void* instance, void* store, const void*)
{
    auto* entry = static_cast<TransitionFXEntry*>(store);
    parseLocation(ini, entry->location, "fxlist");
    INI::parseFXList(ini, instance, &entry->fx, nullptr);
}

void parseOCLEntry(INI& ini, void* instance, void* store, const void*)
{
    auto* entry = static_cast<TransitionOCLEntry*>(store);
    parseLocation(ini, entry->location, "ocl");
    INI::parseObjectCreationList(ini, instance, &entry->ocl, nullptr);
}

void parseParticleEntry(INI& ini, void* instance, void* store, const void*)
{
    auto* entry = static_cast<TransitionParticleEntry*>(store);
    parseLocation(ini, entry->location, "psys");
    // Keeps the particle system as a name, unlike the other two kinds, which store a pointer; the
    // name is what the client receives.
    INI::parseAsciiString(ini, instance, &entry->particleTemplate, nullptr);
}

// The 3 x 3 x 12 entry rows (damaged, really damaged, rubble; FX, creation list, particle system),
// built once.
const FieldParse* entryTable()
{
    // Static because the rows point into these strings and the field parser uses the returned
    // table after this function ends.
    static std::vector<std::string> names;
    static std::vector<FieldParse> rows;
    // Filled rows mark the table as built. Building again would append duplicates and could move
    // the strings that existing tokens point to.
    if (!rows.empty())
        return rows.data();
    const char* const states[] = {"Damaged", "ReallyDamaged", "Rubble"};
    const DamageEntryKind kinds[] = {
        {"FXList", &parseFXEntry, MODULE_DATA_OFFSET(TransitionDamageFXModuleData, fxLists),
         static_cast<int32_t>(sizeof(TransitionFXEntry))},
        {"OCL", &parseOCLEntry, MODULE_DATA_OFFSET(TransitionDamageFXModuleData, ocls),
         static_cast<int32_t>(sizeof(TransitionOCLEntry))},
        {"ParticleSystem", &parseParticleEntry, MODULE_DATA_OFFSET(TransitionDamageFXModuleData, particleSystems),
         static_cast<int32_t>(sizeof(TransitionParticleEntry))},
    };
    // Numbering starts at BODY_DAMAGED, so "Damaged" entries land in the array row that
    // onBodyDamageStateChange later selects with newState. The pristine row has no fields.
    return buildDamageEntryRows(names, rows, states, BODY_DAMAGED, kinds, TransitionDamageFXModuleData::ENTRIES);
}

} // namespace TransitionDamageFXParse

void TransitionDamageFXModuleData::buildFieldParse(FieldParseChain& chain)
{
    DamageModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"DamageFXTypes", &INI::parseBitMask39, nullptr,
         MODULE_DATA_OFFSET(TransitionDamageFXModuleData, damageFXTypes)},
        {"DamageOCLTypes", &INI::parseBitMask39, nullptr,
         MODULE_DATA_OFFSET(TransitionDamageFXModuleData, damageOCLTypes)},
        {"DamageParticleTypes", &INI::parseBitMask39, nullptr,
         MODULE_DATA_OFFSET(TransitionDamageFXModuleData, damageParticleTypes)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
    // The generated rows form a second table in the same chain; their offsets are counted from the
    // start of the module data, hence the extra offset of 0.
    chain.add(TransitionDamageFXParse::entryTable(), 0);
}

// Packs the state into the two low bits and the module's tag key above them, so two modules on one
// object do not clear each other's systems. Key 5 with state 2 gives 5 * 4 + 2 = 22.
uint32_t TransitionDamageFX::particleGroup(BodyDamageType state) const
{
    return (static_cast<uint32_t>(getModuleTagNameKey()) << 2) | static_cast<uint32_t>(state);
}

// Returns a position in the object's own space; callers that need a world position transform it.
// When a bone cannot be used the result is location.point, which a "bone" entry's parser does not
// set.
Coord3D TransitionDamageFX::effectPosition(const TransitionEffectLocation& location) const
{
    const Object* object = getObject();
    if (location.kind != TransitionEffectLocation::AT_BONE || object == nullptr || TheBoneSource == nullptr)
        return location.point;
    if (location.randomBone) {
        Coord3D bones[TransitionDamageFXParse::MAX_RANDOM_BONES];
        const int32_t found = object->getBonePositions(location.boneName, TransitionDamageFXParse::MAX_RANDOM_BONES,
                                                       bones, nullptr, false);
        // Leaving here on an empty result also keeps the random range valid, since found - 1 would
        // be negative.
        if (found <= 0)
            return location.point;
        // Draws from the logic's random generator, so each call advances it. Four bones found
        // gives an index from 0 to 3.
        return bones[getLogicRandomInt(0, found - 1, __FILE__, __LINE__)];
    }
    Matrix3D bone;
    if (!TheBoneSource->findBone(*object->getTemplate(), object->getModelConditionFlags(), location.boneName, bone))
        return location.point;
    const Vector3 translation = bone.Get_Translation();
    return {translation.X, translation.Y, translation.Z};
}

void TransitionDamageFX::onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState,
                                                 BodyDamageType newState)
{
    using namespace TransitionDamageFXParse;
    Object* object = getObject();
    if (object == nullptr)
        return;
    const ObjectID id = object->getID();
    // Runs before the early return below, so systems of the old state also vanish when the object
    // is repaired.
    removeClientParticleSystems(object, particleGroup(oldState));
    // Effects play only when the state gets worse. The bounds matter because newState indexes the
    // entry arrays below.
    if (newState <= oldState || newState < BODY_PRISTINE || newState >= BODY_DAMAGE_COUNT)
        return;
    // The killer comes from the damage passed in, but the type filters use the body's last
    // recorded damage. Either may be null.
    const Object* killer =
        damage != nullptr && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(damage->in.sourceID) : nullptr;
    const BodyModuleInterface* body = object->getBodyModule();
    const DamageInfo* reference = body != nullptr ? body->getLastDamageInfo() : nullptr;
    const TransitionDamageFXModuleData& data = getData();
    const auto toWorld = [object](const Coord3D& local) {
        Coord3D world;
        object->transformPoint(&local, &world);
        return world;
    };
    for (int32_t index = 0; index < TransitionDamageFXModuleData::ENTRIES; ++index) {
        const TransitionFXEntry& fx = data.fxLists[newState][index];
        if (fx.fx != nullptr && damageTypeAllowed(data.damageFXTypes, reference) && TheLogicToClient != nullptr)
            TheLogicToClient->playFXListAtPosition(fx.fx, toWorld(effectPosition(fx.location)));
        const TransitionOCLEntry& ocl = data.ocls[newState][index];
        if (ocl.ocl != nullptr && damageTypeAllowed(data.damageOCLTypes, reference)) {
            const Coord3D at = toWorld(effectPosition(ocl.location));
            // Passes a null position when the source is unknown or no longer exists.
            ocl.ocl->createAtPosition(object, &at, killer != nullptr ? killer->getPosition() : nullptr,
                                      ObjectCreationNugget::NO_ANGLE);
        }
        const TransitionParticleEntry& particle = data.particleSystems[newState][index];
        if (!particle.particleTemplate.isEmpty() && damageTypeAllowed(data.damageParticleTypes, reference)) {
            // Not transformed to world space, unlike the two effects above, because the system is
            // attached to the object. It is worked out before the client test, so a random bone is
            // drawn with or without a client.
            const Coord3D at = effectPosition(particle.location);
            if (TheLogicToClient != nullptr)
                TheLogicToClient->push([id, group = particleGroup(newState), name = particle.particleTemplate, at] {
                    if (TheDamageParticleClient != nullptr)
                        TheDamageParticleClient->attachParticleSystem(id, group, name, at);
                });
        }
    }
}

// Clears the group of every state, since the module does not record which one is showing. The
// group numbers are computed now because they need the module, which the queued function must not
// rely on.
void TransitionDamageFX::onDelete()
{
    const Object* object = getObject();
    if (object == nullptr || TheLogicToClient == nullptr)
        return;
    const ObjectID id = object->getID();
    std::array<uint32_t, BODY_DAMAGE_COUNT> groups{};
    for (int32_t state = 0; state < BODY_DAMAGE_COUNT; ++state)
        groups[static_cast<size_t>(state)] = particleGroup(static_cast<BodyDamageType>(state));
    TheLogicToClient->push([id, groups] {
        if (TheDamageParticleClient != nullptr)
            for (const uint32_t group : groups)
                TheDamageParticleClient->removeParticleSystems(id, group);
    });
}

void TransitionDamageFX::xfer(Xfer& xfer)
{
    xferVersionAndBase<DamageModule>(this, xfer);
    // The particle-system ids are the client's: written as none, read and dropped.
    for (int32_t slot = 0; slot < BODY_DAMAGE_COUNT * TransitionDamageFXModuleData::ENTRIES; ++slot) {
        // Set to 0 on each turn, so saving writes zeros and loading discards what it reads. The
        // number of turns is part of the save format: changing ENTRIES or the state count would
        // misalign existing records.
        uint32_t id = 0;
        xfer.xferUnsignedInt(id);
    }
}
