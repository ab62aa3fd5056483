#pragma once
// ModuleFactory: the registry of every module kind ("TheModuleFactory"), keyed by a decorated name
// key: the digit '0' + kind type followed by the kind name, interned as one name (so each kind type
// has its own name space, and names are case-sensitive). For each kind it keeps the instance
// factory, the data factory and the declared interface mask.
//
// It also owns every module data record made through createModuleData, in order of creation. The
// load mark fixes how many of them are permanent: the new-game start sets it before a map's own
// definition files are read, and the next reset deletes the records made after it.
//
// init enters the rows of the kind table (ModuleKindTable.h) in order. Module libraries supply the
// factories of the kinds they build, as one list of moduleKindBuild<X>() lines each (for the game
// logic: logicModuleKindBuilds()); a kind without them is declared only: its mask answers, and
// making its data or a module of it logs "Module kind '<name>' is not available yet" and throws
// ERROR_BAD_INI. Tests register their own stand-ins with registerModuleKind.
//
// The first module made of each kind must answer the kind's name key (getModuleNameKey): a class
// without glue of its own answers its parent's, which is a programming error (ERROR_BUG).
//
// No lock: the kind map is written only by init; the data list changes only while definitions load,
// at the new-game start and at reset, never at the same time as object creation.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/ModuleKind.h"
#include "GameEngine/Common/Thing/ModuleKindTable.h"
#include "GameEngine/Settings/Snapshot.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

struct ModuleKindEntry {
    AsciiString name;                                // the kind name, for messages
    ModuleInstanceFactory instanceFactory = nullptr; // null: declared only
    ModuleDataFactory dataFactory = nullptr;         // null: declared only
    int32_t interfaceMask = 0;                       // ModuleInterfaceMask bits
    // Set once a made module answered the kind's name key; modules are made on the logic and the
    // main thread.
    mutable std::atomic<bool> nameKeyChecked{false};
};

// The two factories of a built kind, supplied by the library that holds its module class.
struct ModuleKindBuild {
    const char* name;
    ModuleKindType kindType;
    ModuleInstanceFactory instanceFactory; // X::createInstance (Module.h)
    ModuleDataFactory dataFactory;         // createModuleDataOf<X::Data> (ModuleData.h)
};

// The build of module class X (glued with MODULE_GLUE, Module.h): its kind name, its branch's module
// list, its instance factory and the data factory of the data class it names.
template <class X>
constexpr ModuleKindBuild moduleKindBuild()
{
    static_assert(std::is_base_of_v<ModuleData, typename X::Data>, "a module's Data is a module data class");
    return {X::KIND_NAME, X::KIND_TYPE, &X::createInstance, &createModuleDataOf<typename X::Data>};
}

class ModuleFactory : public SubsystemInterface, public Snapshot {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // Longest name a decorated key keeps, in characters (the key text holds 255 with the digit).
    static constexpr std::size_t MAX_KIND_NAME_LENGTH = 254;

    // `builds` (which must outlive the registry's init) gives the factories of the built kinds.
    explicit ModuleFactory(std::span<const ModuleKindBuild> builds = {});
    ~ModuleFactory() override;
    ModuleFactory(const ModuleFactory&) = delete;
    ModuleFactory& operator=(const ModuleFactory&) = delete;

    // Registers the rows of builtInModuleKinds() in order, each with its build's factories when a
    // build names it. A build naming no row of the registered tables is a programming error
    // (ERROR_BUG).
    void init() override;
    // Resolves and checks the upgrade names of every record (UpgradeMuxData::resolveUpgradeNames),
    // then lets every record check its other names (ModuleData::checkNamesAfterLoad).
    void postProcessLoad() override;
    // Deletes the records made after the load mark and clears it; nothing while no mark is set.
    void reset() override;

    // Enters one kind; a second registration under the same name and kind type replaces the first
    // entry's values.
    void registerModuleKind(ModuleInstanceFactory instanceFactory, ModuleDataFactory dataFactory,
                            ModuleKindType kindType, const AsciiString& name, int32_t interfaceMask);

    // The kind's entry, or null. Interns the decorated name even when no kind has it.
    const ModuleKindEntry* findModuleKind(const AsciiString& name, ModuleKindType kindType) const;
    // The kind's declared interface mask; 0 for an empty name or an unknown kind.
    int32_t interfaceMaskOf(const AsciiString& name, ModuleKindType kindType) const;

    // A new module of the kind for `thing`, made from `moduleData`; null for an empty name or an
    // unknown kind. Errors of the module's pool or constructor pass on. The first module of a kind
    // that answers another name key than the kind's is deleted and ERROR_BUG thrown.
    Module* createModule(Thing* thing, const AsciiString& name, const ModuleData* moduleData,
                         ModuleKindType kindType) const;
    // A new data record of the kind, filled from the reader's current block when `ini` is given,
    // tagged with the name key of `moduleTag` and kept in the data list; null (nothing kept) for an
    // empty name or an unknown kind. Errors of the field reader pass on and nothing is kept.
    ModuleData* createModuleData(INI* ini, const AsciiString& name, ModuleKindType kindType,
                                 const AsciiString& moduleTag);

    // Records the data list's length as the load mark unless a mark is set.
    void markLoadEnd();
    // Deletes every record, the start-up ones too, and clears the load mark: the registry as
    // initialised, its kinds kept.
    void deleteAllModuleData();

    // The checksum of every record in list order.
    void crc(Xfer& xfer) override;
    // Version byte 1, then every record in list order.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    // The decorated name key; needs TheNameKeyGenerator (ERROR_BUG without one).
    static NameKeyType kindKey(const AsciiString& name, ModuleKindType kindType);

    std::size_t getKindCount() const { return m_kinds.size(); }
    std::size_t getModuleDataCount() const { return m_moduleData.size(); }
    // The load mark: -1 while none is set.
    int64_t getLoadMark() const { return m_loadMark; }

protected:
    // Registers the rows of a kind table with the factories of the builds that name them.
    void registerKinds(std::span<const ModuleKindDecl> kinds);

private:
    std::span<const ModuleKindBuild> m_builds;
    std::map<NameKeyType, ModuleKindEntry> m_kinds;
    std::vector<std::unique_ptr<ModuleData>> m_moduleData; // in order of creation
    int64_t m_loadMark = -1;
};
