/*
 * Plays effect lists, creation lists and particle systems at a building's or unit's bones for as
 * long as it stays in one damage state. The INI parsers fill a table of entries per state. A state
 * change, or the first update, draws a start frame for the current state's effect and creation
 * lists, and update() fires those that are due and draws again. Particle systems take another
 * path: they are handed to the client in one batch, which repeats them itself. Both paths share
 * the current state and the bone positions, which are looked up once per state and kept relative
 * to the object.
 */
#include "GameEngine/GameLogic/Object/Update/BoneFXUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <string>
#include <vector>

namespace {

using LogicHelpers::currentFrame;

} // namespace

namespace BoneFXUpdateParse {

// Frames per millisecond of the delays (kept as reals, not rounded).
constexpr float FRAMES_PER_MILLISECOND = 0.03f;

// "bone <name> onlyonce <bool> <min ms> <max ms>", then the kind's keyword (read by the caller).
void parseCommon(INI& ini, BoneFXEntry& entry, const char* keyword)
{
    const char* seps = ini.colonSeparators();
    // The tokens are consumed strictly in sequence, so the order of these reads is the syntax of
    // the line. A wrong keyword ends the load with a bad-INI error.
    if (AsciiString(ini.nextToken(seps)).compareNoCase("bone") != 0)
        throw ERROR_BAD_INI;
    entry.boneName = ini.nextToken(seps);
    if (AsciiString(ini.nextToken(seps)).compareNoCase("onlyonce") != 0)
        throw ERROR_BAD_INI;
    entry.onlyOnce = INI::scanBoolToken(ini.nextToken(seps));
    // Delays of 1000 and 2500 ms become a uniform range of 30 to 75 frames.
    const float low = INI::scanRealToken(ini.nextToken(seps)) * FRAMES_PER_MILLISECOND;
    const float high = INI::scanRealToken(ini.nextToken(seps)) * FRAMES_PER_MILLISECOND;
    entry.delay.setRange(low, high, RandomVariable::UNIFORM);
    if (AsciiString(ini.nextToken(seps)).compareNoCase(keyword) != 0)
        throw ERROR_BAD_INI;
}

void parseFXEntry(INI& ini, void* instance, void* store, const void*)
{
    auto* entry = static_cast<BoneFXListEntry*>(store);
    // The common part has to be read first: it stops just behind the "fxlist" keyword, where the
    // list's name follows.
    parseCommon(ini, *entry, "fxlist");
    INI::parseFXList(ini, instance, &entry->fx, nullptr);
}

void parseOCLEntry(INI& ini, void* instance, void* store, const void*)
{
    auto* entry = static_cast<BoneFXOCLEntry*>(store);
    parseCommon(ini, *entry, "ocl");
    INI::parseObjectCreationList(ini, instance, &entry->ocl, nullptr);
}

void parseParticleEntry(INI& ini, void* instance, void* store, const void*)
{
    auto* entry = static_cast<BoneFXParticleEntry*>(store);
    parseCommon(ini, *entry, "psys");
    // Only the name of the particle system is kept here; it travels as a name to the client.
    entry->particleTemplate = ini.nextToken(ini.colonSeparators());
}

// The 4 x 3 x 8 entry rows (pristine to rubble; effect list, creation list, particle system).
const FieldParse* entryTable()
{
    // Both vectors are static, so the rows stay valid after they are added to the parse chain, and
    // a later call returns the table already built.
    static std::vector<std::string> names;
    static std::vector<FieldParse> rows;
    if (!rows.empty())
        return rows.data();
    const char* const states[] = {"Pristine", "Damaged", "ReallyDamaged", "Rubble"};
    const DamageEntryKind kinds[] = {
        {"FXList", &parseFXEntry, MODULE_DATA_OFFSET(BoneFXUpdateModuleData, fxLists),
         static_cast<int32_t>(sizeof(BoneFXListEntry))},
        {"OCL", &parseOCLEntry, MODULE_DATA_OFFSET(BoneFXUpdateModuleData, ocls),
         static_cast<int32_t>(sizeof(BoneFXOCLEntry))},
        {"ParticleSystem", &parseParticleEntry, MODULE_DATA_OFFSET(BoneFXUpdateModuleData, particleSystems),
         static_cast<int32_t>(sizeof(BoneFXParticleEntry))},
    };
    return buildDamageEntryRows(names, rows, states, BODY_PRISTINE, kinds, BoneFXUpdateModuleData::ENTRIES);
}

} // namespace BoneFXUpdateParse

void BoneFXUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"DamageFXTypes", &INI::parseBitMask39, nullptr, MODULE_DATA_OFFSET(BoneFXUpdateModuleData, damageFXTypes)},
        {"DamageOCLTypes", &INI::parseBitMask39, nullptr, MODULE_DATA_OFFSET(BoneFXUpdateModuleData, damageOCLTypes)},
        {"DamageParticleTypes", &INI::parseBitMask39, nullptr,
         MODULE_DATA_OFFSET(BoneFXUpdateModuleData, damageParticleTypes)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
    chain.add(BoneFXUpdateParse::entryTable(), 0);
}

void BoneFXUpdateModuleData::checkModulesAfterLoad(const ModuleInfo& modules) const
{
    requireCompanionModule(*this, modules, "BoneFXUpdate", "BoneFXDamage");
}

BoneFXUpdate::BoneFXUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    for (auto& kind : m_nextFrame)
        for (auto& state : kind)
            for (int32_t& frame : state)
                frame = NOT_SCHEDULED;
    // A bone that is never found keeps this zero offset, so its effect plays at the object's own
    // origin.
    for (auto& kind : m_bonePosition)
        for (auto& state : kind)
            for (Coord3D& position : state)
                position = {0.0f, 0.0f, 0.0f};
}

// State and index are used unchecked, so callers must pass a valid damage state and an index below
// ENTRIES.
const BoneFXEntry& BoneFXUpdate::entry(Kind kind, int32_t state, int32_t index) const
{
    const BoneFXUpdateModuleData& data = getData();
    switch (kind) {
    case KIND_FX: return data.fxLists[state][index];
    case KIND_OCL: return data.ocls[state][index];
    default: return data.particleSystems[state][index];
    }
}

uint32_t BoneFXUpdate::particleGroup() const
{
    // Scheduling and removal must use the same group number, so both get it here. It comes from
    // the module's tag, which keeps modules with different tags on one object apart: key 5 gives
    // group 20.
    return static_cast<uint32_t>(getModuleTagNameKey()) << 2;
}

void BoneFXUpdate::scheduleEntry(Kind kind, int32_t index)
{
    // Works on the current state's row only, so m_currentState must be set before the call. An
    // entry without a bone name is unused and never becomes due.
    const BoneFXEntry& used = entry(kind, m_currentState, index);
    int32_t& next = m_nextFrame[kind][m_currentState][index];
    if (used.boneName.isEmpty()) {
        next = NOT_SCHEDULED;
        return;
    }
    // The delay is drawn anew on each call and its fraction dropped: at frame 100 a drawn 45.7
    // gives frame 145.
    next = static_cast<int32_t>(currentFrame()) + static_cast<int32_t>(used.delay.getLogicValue());
}

void BoneFXUpdate::scheduleCurrentState()
{
    for (int32_t index = 0; index < BoneFXUpdateModuleData::ENTRIES; ++index) {
        scheduleEntry(KIND_FX, index);
        scheduleEntry(KIND_OCL, index);
    }
    handParticlesToClient();
}

void BoneFXUpdate::handParticlesToClient()
{
    // Sends the current state's systems with their delay ranges, not with a start frame, since the
    // repeating is left to the client.
    const Object* object = getObject();
    if (object == nullptr || TheLogicToClient == nullptr)
        return;
    std::vector<DamageParticleClient::RepeatedSystem> systems;
    const BoneFXUpdateModuleData& data = getData();
    for (int32_t index = 0; index < BoneFXUpdateModuleData::ENTRIES; ++index) {
        const BoneFXParticleEntry& particle = data.particleSystems[m_currentState][index];
        if (particle.boneName.isEmpty() || particle.particleTemplate.isEmpty())
            continue;
        if (!m_bonesResolved[m_currentState])
            resolveBonePositions();
        const BodyModuleInterface* body = object->getBodyModule();
        // The damage filter is applied once, at the hand-over, with the last damage known then.
        // Effect and creation lists are tested each time they fire instead.
        if (!damageTypeAllowed(data.damageParticleTypes, body != nullptr ? body->getLastDamageInfo() : nullptr))
            continue;
        systems.push_back({particle.particleTemplate, m_bonePosition[KIND_PARTICLE][m_currentState][index],
                           particle.onlyOnce, particle.delay.getMinimumValue(), particle.delay.getMaximumValue()});
    }
    if (systems.empty())
        return;
    // The closure carries the object's id and its own list of systems, no pointer to the object or
    // this module, so it does not depend on either when it runs. It is mutable so that the list
    // can be moved out.
    TheLogicToClient->push([id = object->getID(), group = particleGroup(), systems = std::move(systems)]() mutable {
        if (TheDamageParticleClient != nullptr)
            TheDamageParticleClient->scheduleParticleSystems(id, group, std::move(systems));
    });
}

void BoneFXUpdate::removeClientParticles() const
{
    removeClientParticleSystems(getObject(), particleGroup());
}

void BoneFXUpdate::changeBodyDamageState(BodyDamageType oldState, BodyDamageType newState)
{
    (void)oldState;
    // The state indexes the arrays, so a value outside them is ignored and the running effects go
    // on.
    if (newState < BODY_PRISTINE || newState >= BODY_DAMAGE_COUNT)
        return;
    m_currentState = newState;
    // The old systems must go before the new ones are scheduled, as both use the same group and a
    // later removal would take the new ones too. Start frames of the state just left need no
    // clearing: update() reads the current state's row only, and a return to that state overwrites
    // them.
    removeClientParticles();
    scheduleCurrentState();
}

void BoneFXUpdate::stopAllBoneFX()
{
    // Clears the start frames of all states. m_started stays as it is, so update() does not
    // schedule them again; the next damage state change does.
    for (auto& kind : m_nextFrame)
        for (auto& state : kind)
            for (int32_t& frame : state)
                frame = NOT_SCHEDULED;
    removeClientParticles();
}

void BoneFXUpdate::resolveBonePositions()
{
    const Object* object = getObject();
    if (object == nullptr)
        return;
    // Looks up all three kinds for the current state at once, with the model-condition flags of
    // this moment. Only the bone's translation is kept, not its rotation.
    for (int32_t kind = 0; kind < KIND_COUNT && TheBoneSource != nullptr; ++kind)
        for (int32_t index = 0; index < BoneFXUpdateModuleData::ENTRIES; ++index) {
            const BoneFXEntry& used = entry(static_cast<Kind>(kind), m_currentState, index);
            if (used.boneName.isEmpty())
                continue;
            Matrix3D bone;
            if (TheBoneSource->findBone(*object->getTemplate(), object->getModelConditionFlags(), used.boneName,
                                        bone)) {
                const Vector3 translation = bone.Get_Translation();
                m_bonePosition[kind][m_currentState][index] = {translation.X, translation.Y, translation.Z};
            }
        }
    // Set even when a bone was missing, so the search is not repeated at every firing.
    m_bonesResolved[m_currentState] = true;
}

UpdateSleepTime BoneFXUpdate::update()
{
    using namespace BoneFXUpdateParse;
    // The first schedule waits for the first update. An entry with a delay of 0 is then due in
    // this same update.
    if (!m_started) {
        scheduleCurrentState();
        m_started = true;
    }
    Object* object = getObject();
    if (object == nullptr)
        return UPDATE_SLEEP_NONE;
    const BoneFXUpdateModuleData& data = getData();
    const int32_t frame = static_cast<int32_t>(currentFrame());
    const BodyModuleInterface* body = object->getBodyModule();
    for (int32_t index = 0; index < BoneFXUpdateModuleData::ENTRIES; ++index)
        for (const Kind kind : {KIND_FX, KIND_OCL}) {
            const int32_t next = m_nextFrame[kind][m_currentState][index];
            // An entry is due at its frame or any later one, so a start frame of 145 still fires
            // if the next update comes at 146.
            if (next == NOT_SCHEDULED || next > frame)
                continue;
            if (!m_bonesResolved[m_currentState])
                resolveBonePositions();
            const DamageInfo* reference = body != nullptr ? body->getLastDamageInfo() : nullptr;
            Coord3D world;
            // The stored position is relative to the object and is transformed at firing time, so
            // effects follow an object that moves or turns.
            object->transformPoint(&m_bonePosition[kind][m_currentState][index], &world);
            if (kind == KIND_FX) {
                const BoneFXListEntry& fx = data.fxLists[m_currentState][index];
                if (fx.fx != nullptr && damageTypeAllowed(data.damageFXTypes, reference) && TheLogicToClient != nullptr)
                    TheLogicToClient->playFXListAtPosition(fx.fx, world);
            } else {
                const BoneFXOCLEntry& ocl = data.ocls[m_currentState][index];
                if (ocl.ocl != nullptr && damageTypeAllowed(data.damageOCLTypes, reference))
                    ocl.ocl->createAtPosition(object, &world, nullptr, ObjectCreationNugget::NO_ANGLE);
            }
            // Reached also when the damage filter kept the entry silent, so such a turn counts as
            // played. "Only once" means once per schedule: entering the state again arms the entry
            // anew. A repeating entry with delay 0 gets the current frame and so fires again at
            // the next update.
            if (entry(kind, m_currentState, index).onlyOnce)
                m_nextFrame[kind][m_currentState][index] = NOT_SCHEDULED;
            else
                scheduleEntry(kind, index);
        }
    return UPDATE_SLEEP_NONE;
}

void BoneFXUpdate::onDelete()
{
    // The client knows these systems by id and group only, so they are withdrawn explicitly when
    // the object goes.
    removeClientParticles();
}

void BoneFXUpdate::loadPostProcess()
{
    // A module saved before its first update hands over nothing here, because that update will do
    // it.
    UpdateModule::loadPostProcess();
    // The client's systems are not part of the save: the current state's start again.
    if (m_started)
        handParticlesToClient();
}

void BoneFXUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    // Live particle-system ids belong to the client: none written, loaded ones dropped.
    uint16_t liveCount = 0;
    // When a save holds ids, their count tells how many to read past, so that the fields behind
    // them stay aligned.
    xfer.xferUnsignedShort(liveCount);
    for (uint16_t live = 0; live < liveCount; ++live) {
        uint32_t id = 0;
        xfer.xferUnsignedInt(id);
    }
    for (int32_t kind = 0; kind < KIND_COUNT; ++kind)
        for (int32_t state = 0; state < BODY_DAMAGE_COUNT; ++state)
            for (int32_t index = 0; index < BoneFXUpdateModuleData::ENTRIES; ++index) {
                // The particle schedule is the client's: written as unscheduled, loaded frames dropped.
                int32_t scratch = NOT_SCHEDULED;
                // The particle slots still pass through the stream, which keeps the layout the
                // same for the three kinds. The other frames are absolute logic frames, not
                // remaining delays.
                int32_t& frame = kind == KIND_PARTICLE ? scratch : m_nextFrame[kind][state][index];
                xfer.xferInt(frame);
                if (frame < NOT_SCHEDULED)
                    throw XFER_STATUS_BAD_VALUE;
            }
    for (auto& kind : m_bonePosition)
        for (auto& state : kind)
            for (Coord3D& position : state) {
                xfer.xferReal(position.x);
                xfer.xferReal(position.y);
                xfer.xferReal(position.z);
            }
    // Read into a copy and checked first, because m_currentState indexes the arrays without
    // further tests.
    int32_t state = m_currentState;
    xfer.xferInt(state);
    if (state < BODY_PRISTINE || state >= BODY_DAMAGE_COUNT)
        throw XFER_STATUS_BAD_VALUE;
    m_currentState = static_cast<BodyDamageType>(state);
    // Saved together with the positions above: a state marked as resolved uses the loaded
    // positions without a new bone search.
    for (bool& resolved : m_bonesResolved) {
        uint8_t byte = resolved ? 1 : 0;
        xfer.xferUnsignedByte(byte);
        if (byte > 1)
            throw XFER_STATUS_BAD_VALUE;
        resolved = byte != 0;
    }
    // Without this flag the first update after a load would draw new delays over the loaded start
    // frames.
    xfer.xferBool(m_started);
}
