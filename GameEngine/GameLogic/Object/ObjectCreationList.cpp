/*
 * Reads creation lists from definition blocks, keeps them by name key and runs their steps. A
 * block is parsed into a temporary list and swapped into the store only when it is complete, so a
 * failed block changes nothing. The store's list of all nuggets carries ownership, while the lists
 * hold plain pointers and must be cleared explicitly before they are dropped. Override loads move
 * the earlier list into a backup, which reset() swaps back. Running a list calls its nuggets in
 * order, and their random draws must keep that order on every peer.
 */
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/GenericObjectCreationNugget.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNuggets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <strings.h>

namespace {

constexpr const char* BlockKeyword = "ObjectCreationList";

// Reads one nugget's sub-block into a new nugget of the kind and appends it to the list.
using NuggetParseProc = ObjectCreationNugget* (*)(INI& ini);

struct NuggetKind {
    const char* token;
    NuggetParseProc parse;
};

// Step names are matched with their exact case, unlike the closing End: "attack" is an unknown
// step. A new kind of nugget needs a row here to be readable.
const NuggetKind NuggetKinds[] = {
    {"CreateObject", &GenericObjectCreationNugget::parseObject},
    {"CreateDebris", &GenericObjectCreationNugget::parseDebris},
    {"ApplyRandomForce", &ApplyRandomForceNugget::parse},
    {"DeliverPayload", &DeliverPayloadNugget::parse},
    {"FireWeapon", &FireWeaponNugget::parse},
    {"Attack", &AttackNugget::parse},
};

// Reading a block cannot go on without a key, so a missing generator is an error here, whereas
// findByName just answers null.
NameKeyType keyOf(const AsciiString& name)
{
    if (TheNameKeyGenerator == nullptr)
        throw ERROR_BUG;
    return TheNameKeyGenerator->nameToKey(name);
}

} // namespace

// --- Nugget defaults ---

Object* ObjectCreationNugget::createWithOwner(const Object* primary, const Coord3D* primaryPosition,
                                              const Coord3D* secondaryPosition, bool, uint32_t lifetimeFrames) const
{
    return createAtPosition(primary, primaryPosition, secondaryPosition, NO_ANGLE, lifetimeFrames);
}

Object* ObjectCreationNugget::createAtObject(const Object* primary, const Object* secondary,
                                             uint32_t lifetimeFrames) const
{
    return createAtPosition(primary, primary != nullptr ? primary->getPosition() : nullptr,
                            secondary != nullptr ? secondary->getPosition() : nullptr, NO_ANGLE, lifetimeFrames);
}

// --- List ---

namespace {

// Runs `create` on every nugget in list order; the first object any of them made.
template <typename Create>
Object* firstCreated(const std::vector<ObjectCreationNugget*>& nuggets, Create create)
{
    // Every nugget runs, even after one has made an object. If three nuggets return null, A and B,
    // the answer is A and B exists all the same.
    Object* first = nullptr;
    for (const ObjectCreationNugget* nugget : nuggets) {
        Object* made = create(*nugget);
        if (first == nullptr)
            first = made;
    }
    return first;
}

} // namespace

Object* ObjectCreationList::createAtObject(const Object* primary, const Object* secondary,
                                           uint32_t lifetimeFrames) const
{
    return firstCreated(m_nuggets, [&](const ObjectCreationNugget& nugget) {
        return nugget.createAtObject(primary, secondary, lifetimeFrames);
    });
}

Object* ObjectCreationList::createAtPosition(const Object* primary, const Coord3D* primaryPosition,
                                             const Coord3D* secondaryPosition, float angle,
                                             uint32_t lifetimeFrames) const
{
    return firstCreated(m_nuggets, [&](const ObjectCreationNugget& nugget) {
        return nugget.createAtPosition(primary, primaryPosition, secondaryPosition, angle, lifetimeFrames);
    });
}

Object* ObjectCreationList::createAtPositionWithOwner(const Object* primary, const Coord3D* primaryPosition,
                                                      const Coord3D* secondaryPosition, bool createOwner,
                                                      uint32_t lifetimeFrames) const
{
    return firstCreated(m_nuggets, [&](const ObjectCreationNugget& nugget) {
        return nugget.createWithOwner(primary, primaryPosition, secondaryPosition, createOwner, lifetimeFrames);
    });
}

void ObjectCreationList::addNugget(ObjectCreationNugget* nugget)
{
    m_nuggets.push_back(nugget);
    // A list without a store owns its nuggets itself, and clear() then deletes them directly.
    if (m_store != nullptr)
        m_store->addToAllNuggets(nugget);
}

void ObjectCreationList::clear()
{
    // destroyNugget changes the store's list but not this one, so the loop stays valid. The
    // pointers dangle until the list is emptied after it. The destructor does none of this: a list
    // dropped without clear() leaves its nuggets behind.
    for (ObjectCreationNugget* nugget : m_nuggets) {
        if (m_store != nullptr)
            m_store->destroyNugget(nugget);
        else
            delete nugget;
    }
    m_nuggets.clear();
}

// --- Store ---

ObjectCreationListStore::ObjectCreationListStore()
{
    installDefinitionStore(TheObjectCreationListStore, this, BlockKeyword, &ObjectCreationListStore::readBlock,
                           DefinitionKind::OBJECT_CREATION_LIST, &m_lookup);
}

ObjectCreationListStore::~ObjectCreationListStore()
{
    removeDefinitionStore(TheObjectCreationListStore, this, BlockKeyword, DefinitionKind::OBJECT_CREATION_LIST,
                          &m_lookup);
    // Every nugget once, through the list of all nuggets; then the maps, whose lists hold only
    // pointers to them.
    for (ObjectCreationNugget* nugget : m_allNuggets)
        delete nugget;
    m_allNuggets.clear();
    // The vectors are emptied directly. ObjectCreationList::clear() would delete each nugget a
    // second time.
    for (auto& [key, list] : m_lists)
        list.m_nuggets.clear();
    for (auto& [key, list] : m_overrideBackups)
        list.m_nuggets.clear();
}

void ObjectCreationListStore::destroyNugget(ObjectCreationNugget* nugget)
{
    // A linear search through the nuggets of all lists. A nugget that is not found is still
    // deleted.
    const auto found = std::find(m_allNuggets.begin(), m_allNuggets.end(), nugget);
    if (found != m_allNuggets.end())
        m_allNuggets.erase(found);
    delete nugget;
}

const ObjectCreationList* ObjectCreationListStore::findByName(const AsciiString& name) const
{
    if (strcasecmp(name.str(), "None") == 0 || TheNameKeyGenerator == nullptr)
        return nullptr;
    const auto found = m_lists.find(TheNameKeyGenerator->nameToKey(name));
    // The address stays valid while other lists are added, since map entries do not move.
    // Redefining the name swaps the nuggets inside the same list, so holders of the pointer see
    // the new steps. Only a list created by an override load is erased, in reset(), and pointers
    // to it must not outlive that.
    return found != m_lists.end() ? &found->second : nullptr;
}

void ObjectCreationListStore::readBlock(INI& ini, void* store)
{
    static_cast<ObjectCreationListStore*>(store)->parseBlock(ini);
}

void ObjectCreationListStore::parseBlock(INI& ini)
{
    const AsciiString name(ini.nextToken());
    const NameKeyType key = keyOf(name);

    // The nuggets are read into a list of their own first: a block that fails part-way destroys
    // what it read and leaves the list of that name as it was.
    ObjectCreationList read(this);
    try {
        for (;;) {
            ini.readLine();
            const char* token = ini.nextTokenOrNull();
            // A line without a token is skipped, unless the file has ended; without that test a
            // missing End would keep the loop reading.
            if (token == nullptr) {
                if (ini.isEOF())
                    ini.failAtLine(
                        ("the file ends inside the ObjectCreationList block '" + std::string(name.str()) + "'")
                            .c_str());
                continue;
            }
            if (strcasecmp(token, INI::END_TOKEN) == 0)
                break;
            const NuggetKind* kind = nullptr;
            for (const NuggetKind& row : NuggetKinds)
                if (std::strcmp(row.token, token) == 0)
                    kind = &row;
            // The code after this counts on failAtLine not returning, because `kind` would be null
            // there.
            if (kind == nullptr)
                ini.failAtLine(("unknown ObjectCreationList step '" + std::string(token) + "'").c_str());
            // The nugget's parser consumes its own sub-block with its End, so an End seen by this
            // loop closes the whole list.
            read.addNugget(kind->parse(ini));
        }
    } catch (...) {
        // `read` would not free its nuggets when it goes out of scope, so they are destroyed here
        // before the error is passed on.
        read.clear();
        throw;
    }

    // Only the first override of a name is recorded. If X is overridden twice, the first pass
    // backs up the original and the second finds that backup and leaves it, so reset() restores
    // the original. A name created by an override is remembered by key for the same reason: its
    // own first version must not become a backup.
    if (ini.getLoadMode() == INI_LOAD_OVERRIDE && m_overrideBackups.count(key) == 0 &&
        std::find(m_overrideCreatedKeys.begin(), m_overrideCreatedKeys.end(), key) == m_overrideCreatedKeys.end()) {
        const auto existing = m_lists.find(key);
        if (existing == m_lists.end()) {
            m_overrideCreatedKeys.push_back(key);
        } else {
            ObjectCreationList& backup = m_overrideBackups.try_emplace(key, this).first->second;
            // The swap leaves the existing list empty, so the clear() below destroys nothing that
            // the backup now holds.
            backup.swapNuggets(existing->second);
        }
    }
    ObjectCreationList& list = m_lists.try_emplace(key, this).first->second;
    list.clear();
    list.swapNuggets(read);
}

void ObjectCreationListStore::reset()
{
    for (auto& [key, backup] : m_overrideBackups) {
        ObjectCreationList& list = m_lists.try_emplace(key, this).first->second;
        // The override's nuggets are destroyed before the swap. Afterwards the backup is empty and
        // can be dropped without losing a nugget.
        list.clear();
        list.swapNuggets(backup);
    }
    for (const NameKeyType key : m_overrideCreatedKeys) {
        const auto found = m_lists.find(key);
        if (found != m_lists.end()) {
            // Erasing the entry alone would leave its nuggets in the store's list of all nuggets.
            found->second.clear();
            m_lists.erase(found);
        }
    }
    m_overrideBackups.clear();
    // With both records empty, the next override load backs up and notes names afresh.
    m_overrideCreatedKeys.clear();
}

ObjectCreationNugget* readNuggetFields(INI& ini, ObjectCreationNugget* nugget, void* fields,
                                       const FieldParseChain& chain)
{
    try {
        ini.parseFieldsChain(fields, chain);
    } catch (...) {
        // The nugget is in no list yet, so nothing else would free it.
        delete nugget;
        throw;
    }
    return nugget;
}

Coord3D makeRandomForce(float minMagnitude, float maxMagnitude, float minPitch, float maxPitch)
{
    // Three separate statements fix the order of the draws. As arguments of one call their order
    // would be up to the compiler, and peers could drift apart.
    const float yaw = getLogicRandomReal(0.0f, TWO_PI);
    const float pitch = getLogicRandomReal(minPitch, maxPitch);
    const float magnitude = getLogicRandomReal(minMagnitude, maxMagnitude);
    // The share of the force that stays level. With magnitude 10 and pitch 0 all of it is
    // horizontal, and a yaw of pi/2 gives about (0, 10, 0). With pitch pi/2 the share is about 0
    // and the force is about (0, 0, 10) for any yaw.
    const float horizontal = std::cos(pitch);
    return Coord3D{magnitude * std::cos(yaw) * horizontal, magnitude * std::sin(yaw) * horizontal,
                   magnitude * std::sin(pitch)};
}
