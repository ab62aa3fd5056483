#pragma once
// Object creation lists: named, ordered lists of creation steps (nuggets) read from
// "ObjectCreationList" blocks. Weapons, death and upgrade modules, special powers and crates run a
// list at an object or at a position to spawn objects and debris, push objects, fire a weapon,
// order an attack or send transports that deliver a payload.
//
// ObjectCreationListStore (TheObjectCreationListStore) owns every list and every nugget. While it
// exists it reads the "ObjectCreationList" blocks and answers the definition reader's
// OBJECT_CREATION_LIST lookups. A map's own definitions (override loads) may redefine or add lists;
// reset() brings back the lists read before them.
//
// Running a list is part of the logic step: every random number comes from the logic generator in
// a fixed order, so every peer spawns the same objects at the same places. In every creation call
// an angle of exactly NO_ANGLE means that no angle is given; a lifetime of 0 means that the
// nugget's own lifetime values apply.
//
// Definitions: main thread, or the thread that loads definitions while the main thread waits.
// Creation: logic thread only.

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"

#include <cstdint>
#include <map>
#include <vector>

class FieldParseChain;
class INI;
class Object;
class ObjectCreationListStore;

// Counts a list may ask for in one run (Count, FormationSize, a payload's count). Lists can come
// from a downloaded map's own definitions; a larger value is the definition error ERROR_BUG.
constexpr int32_t MAX_OBJECT_CREATION_COUNT = 256;

// One step of a creation list. Each creation returns the first object it created, or null.
class ObjectCreationNugget : public MemoryPoolObject {
public:
    static constexpr float NO_ANGLE = -100.0f;

    ~ObjectCreationNugget() override = default;

    // Default: createAtPosition with no angle (the flag is dropped).
    virtual Object* createWithOwner(const Object* primary, const Coord3D* primaryPosition,
                                    const Coord3D* secondaryPosition, bool createOwner, uint32_t lifetimeFrames) const;
    // Default: createAtPosition with the primary object, its position, the secondary object's
    // position (each null without its object) and no angle.
    virtual Object* createAtObject(const Object* primary, const Object* secondary, uint32_t lifetimeFrames) const;
    virtual Object* createAtPosition(const Object* primary, const Coord3D* primaryPosition,
                                     const Coord3D* secondaryPosition, float angle, uint32_t lifetimeFrames) const = 0;
};

class ObjectCreationList {
public:
    explicit ObjectCreationList(ObjectCreationListStore* store = nullptr) : m_store(store) {}
    ~ObjectCreationList() = default;
    ObjectCreationList(const ObjectCreationList&) = delete;
    ObjectCreationList& operator=(const ObjectCreationList&) = delete;

    // Each runs every nugget in list order and answers the first object any of them created.
    Object* createAtObject(const Object* primary, const Object* secondary, uint32_t lifetimeFrames = 0) const;
    Object* createAtPosition(const Object* primary, const Coord3D* primaryPosition, const Coord3D* secondaryPosition,
                             float angle = ObjectCreationNugget::NO_ANGLE, uint32_t lifetimeFrames = 0) const;
    // Used by special powers: the payload nugget creates its transports only with `createOwner`.
    Object* createAtPositionWithOwner(const Object* primary, const Coord3D* primaryPosition,
                                      const Coord3D* secondaryPosition, bool createOwner,
                                      uint32_t lifetimeFrames = 0) const;

    // Appends the nugget to the list and to its store's list of every nugget (the store owns it).
    void addNugget(ObjectCreationNugget* nugget);
    // Destroys the list's nuggets (they leave the store's list) and empties the list.
    void clear();
    // Exchanges the nuggets of two lists of the same store.
    void swapNuggets(ObjectCreationList& other) { m_nuggets.swap(other.m_nuggets); }

    const std::vector<ObjectCreationNugget*>& getNuggets() const { return m_nuggets; }

private:
    friend class ObjectCreationListStore;
    ObjectCreationListStore* m_store;
    std::vector<ObjectCreationNugget*> m_nuggets; // owned through the store
};

class ObjectCreationListStore : public SubsystemInterface {
public:
    ObjectCreationListStore();
    ~ObjectCreationListStore() override;

    void init() override {}
    // Restores every list an override load replaced and deletes the lists an override load created.
    void reset() override;
    void update() override {}

    // The list of that name; null for "None" (any case) and for a name without a list.
    const ObjectCreationList* findByName(const AsciiString& name) const;
    // Reads one ObjectCreationList block (the reader stands after the keyword). A later definition of
    // a name replaces the earlier one entirely; in an override load the earlier one is kept for
    // reset(). A block that fails leaves the earlier list as it was.
    void parseBlock(INI& ini);
    static void readBlock(INI& ini, void* store);

    std::size_t getListCount() const { return m_lists.size(); }
    std::size_t getNuggetCount() const { return m_allNuggets.size(); }

private:
    friend class ObjectCreationList;
    void addToAllNuggets(ObjectCreationNugget* nugget) { m_allNuggets.push_back(nugget); }
    void destroyNugget(ObjectCreationNugget* nugget);

    // The definition reader's OBJECT_CREATION_LIST lookup.
    class Lookup : public DefinitionLookup {
    public:
        explicit Lookup(const ObjectCreationListStore& store) : m_store(store) {}
        const void* findByName(const AsciiString& name) const override { return m_store.findByName(name); }

    private:
        const ObjectCreationListStore& m_store;
    };
    Lookup m_lookup{*this};

    std::map<NameKeyType, ObjectCreationList> m_lists;
    std::vector<ObjectCreationNugget*> m_allNuggets; // every nugget of every list and backup
    std::map<NameKeyType, ObjectCreationList> m_overrideBackups;
    std::vector<NameKeyType> m_overrideCreatedKeys;
};

// Reads a new nugget's sub-block up to its "End" through `chain` into `fields` (the nugget as its
// own class); answers the nugget, or destroys it and passes the error on when the sub-block fails.
ObjectCreationNugget* readNuggetFields(INI& ini, ObjectCreationNugget* nugget, void* fields,
                                       const FieldParseChain& chain);

// A force of logic random direction and size: yaw in [0, 2 pi], pitch in [minPitch, maxPitch],
// magnitude in [minMagnitude, maxMagnitude], drawn in that order; force = magnitude x (cos yaw x cos
// pitch, sin yaw x cos pitch, sin pitch).
Coord3D makeRandomForce(float minMagnitude, float maxMagnitude, float minPitch, float maxPitch);
