/*
 * Turns a kind name and kind type into a module or a module data record by finding one map entry
 * and calling the factory stored in it. Kinds enter the map through registerModuleKind, which init
 * reaches by way of registerKinds, and both create methods look them up under the same decorated
 * key, so registration has to come first. Data records gather in one owned list that the load
 * mark, reset, checksum and transfer all treat by position. Callers get plain pointers to those
 * records, valid until the record is removed from the list or the registry is destroyed.
 */
#include "GameEngine/Common/Thing/ModuleFactory.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/Module.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/UpgradeMux.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cstring>

namespace {

bool tableHasKind(std::span<const ModuleKindDecl> kinds, const ModuleKindBuild& build)
{
    for (const ModuleKindDecl& kind : kinds)
        if (kind.kindType == build.kindType && std::strcmp(kind.name, build.name) == 0)
            return true;
    return false;
}

[[noreturn]] void throwKindNotAvailable(const ModuleKindEntry& entry)
{
    logFormat(LogCategory::Engine, LogLevel::Error, "Module kind '%s' is not available yet", entry.name.str());
    throw ERROR_BAD_INI;
}

} // namespace

ModuleFactory::ModuleFactory(std::span<const ModuleKindBuild> builds) : m_builds(builds)
{
    // Both tables are searched because a build for a draw kind is accepted here although init
    // registers only the built-in rows. The null test comes first since strcmp cannot take a null
    // name.
    for (const ModuleKindBuild& build : m_builds)
        if (build.name == nullptr ||
            !(tableHasKind(builtInModuleKinds(), build) || tableHasKind(drawModuleKinds(), build)))
            throw ERROR_BUG;
}

// The records go through their virtual destructors with the list.
ModuleFactory::~ModuleFactory() = default;

NameKeyType ModuleFactory::kindKey(const AsciiString& name, ModuleKindType kindType)
{
    if (TheNameKeyGenerator == nullptr)
        throw ERROR_BUG;
    char text[MAX_KIND_NAME_LENGTH + 2];
    // Kind type 1 with the name "Foo" gives the text "1Foo", which cannot meet "0Foo" of another
    // list.
    text[0] = static_cast<char>('0' + kindType);
    // A longer name is cut, so names that agree in their first 254 characters share one key.
    const std::size_t length = std::min<std::size_t>(std::strlen(name.str()), MAX_KIND_NAME_LENGTH);
    std::memcpy(text + 1, name.str(), length);
    text[1 + length] = '\0';
    return TheNameKeyGenerator->nameToKey(text);
}

void ModuleFactory::init()
{
    registerKinds(builtInModuleKinds());
}

void ModuleFactory::registerKinds(std::span<const ModuleKindDecl> kinds)
{
    for (const ModuleKindDecl& kind : kinds) {
        ModuleInstanceFactory instanceFactory = nullptr;
        ModuleDataFactory dataFactory = nullptr;
        // The search does not stop at a match, so the last of several builds for one kind wins;
        // without a match both factories stay null and the kind is declared only.
        for (const ModuleKindBuild& build : m_builds) {
            if (build.kindType == kind.kindType && std::strcmp(build.name, kind.name) == 0) {
                instanceFactory = build.instanceFactory;
                dataFactory = build.dataFactory;
            }
        }
        registerModuleKind(instanceFactory, dataFactory, kind.kindType, kind.name, kind.interfaceMask);
    }
}

void ModuleFactory::registerModuleKind(ModuleInstanceFactory instanceFactory, ModuleDataFactory dataFactory,
                                       ModuleKindType kindType, const AsciiString& name, int32_t interfaceMask)
{
    // The entry is made in place and filled field by field, because its atomic member rules out
    // assigning a whole ModuleKindEntry.
    ModuleKindEntry& entry = m_kinds[kindKey(name, kindType)];
    entry.name = name;
    entry.instanceFactory = instanceFactory;
    entry.dataFactory = dataFactory;
    entry.interfaceMask = interfaceMask;
}

const ModuleKindEntry* ModuleFactory::findModuleKind(const AsciiString& name, ModuleKindType kindType) const
{
    // Uses find rather than the index operator, so asking for an unknown kind adds no entry to the
    // map.
    const auto found = m_kinds.find(kindKey(name, kindType));
    return found != m_kinds.end() ? &found->second : nullptr;
}

int32_t ModuleFactory::interfaceMaskOf(const AsciiString& name, ModuleKindType kindType) const
{
    if (name.isEmpty())
        return 0;
    const ModuleKindEntry* entry = findModuleKind(name, kindType);
    return entry != nullptr ? entry->interfaceMask : 0;
}

Module* ModuleFactory::createModule(Thing* thing, const AsciiString& name, const ModuleData* moduleData,
                                    ModuleKindType kindType) const
{
    if (name.isEmpty())
        return nullptr;
    const ModuleKindEntry* entry = findModuleKind(name, kindType);
    if (entry == nullptr)
        return nullptr;
    if (entry->instanceFactory == nullptr)
        throwKindNotAvailable(*entry);
    Module* module = entry->instanceFactory(thing, moduleData);
    // The check repeats until one module of the kind has passed. Relaxed order is enough because
    // the flag publishes no other data; two threads that both read false simply check twice.
    if (module != nullptr && !entry->nameKeyChecked.load(std::memory_order_relaxed)) {
        // Compares with the key of the plain kind name, not the decorated key the map uses.
        if (module->getModuleNameKey() != TheNameKeyGenerator->nameToKey(entry->name)) {
            logFormat(LogCategory::Engine, LogLevel::Error,
                      "Module kind '%s' made a module that answers the name '%s': its class lacks glue of its own",
                      entry->name.str(), TheNameKeyGenerator->keyToName(module->getModuleNameKey()).str());
            // Deleted only after the message is logged, since the message still asks the module
            // for its key.
            delete module;
            throw ERROR_BUG;
        }
        entry->nameKeyChecked.store(true, std::memory_order_relaxed);
    }
    return module;
}

ModuleData* ModuleFactory::createModuleData(INI* ini, const AsciiString& name, ModuleKindType kindType,
                                            const AsciiString& moduleTag)
{
    if (name.isEmpty())
        return nullptr;
    const ModuleKindEntry* entry = findModuleKind(name, kindType);
    if (entry == nullptr)
        return nullptr;
    if (entry->dataFactory == nullptr)
        throwKindNotAvailable(*entry);

    // Taken before the factory runs, because reading the block moves the reader on and the later
    // line number would no longer point at the start of the definition.
    const uint32_t line = ini != nullptr ? ini->getLineNumber() : 0;
    // Owned from here on, so a throw in a later step frees the record and leaves the list
    // unchanged.
    std::unique_ptr<ModuleData> data(entry->dataFactory(ini));
    if (!data)
        return nullptr;
    if (ini != nullptr)
        data->setDefinitionPlace(ini->getFilename(), line);
    data->setModuleTagNameKey(TheNameKeyGenerator->nameToKey(moduleTag));
    m_moduleData.push_back(std::move(data));
    // Growth of the vector moves only the owning pointers, so the address handed out stays good
    // while more records are added.
    return m_moduleData.back().get();
}

void ModuleFactory::markLoadEnd()
{
    // The first call wins: with 500 records at that call and 520 at a second, the mark stays 500
    // and the last 20 remain removable.
    if (m_loadMark == -1)
        m_loadMark = static_cast<int64_t>(m_moduleData.size());
}

void ModuleFactory::deleteAllModuleData()
{
    m_moduleData.clear();
    m_loadMark = -1;
}

void ModuleFactory::reset()
{
    if (m_loadMark == -1)
        return;
    // A mark of 500 with 520 records destroys the last 20. The comparison keeps resize from ever
    // growing the list, which would add null records that the loops below dereference.
    if (static_cast<std::size_t>(m_loadMark) < m_moduleData.size())
        m_moduleData.resize(static_cast<std::size_t>(m_loadMark));
    m_loadMark = -1;
}

void ModuleFactory::postProcessLoad()
{
    for (const std::unique_ptr<ModuleData>& data : m_moduleData) {
        // Upgrade names are resolved before the same record checks its other names; a record
        // without upgrade data answers null and goes straight to that check.
        if (const UpgradeMuxData* upgradeMux = data->getUpgradeMuxData())
            upgradeMux->resolveUpgradeNames();
        data->checkNamesAfterLoad();
    }
}

void ModuleFactory::crc(Xfer& xfer)
{
    for (const std::unique_ptr<ModuleData>& data : m_moduleData)
        data->crc(xfer);
}

void ModuleFactory::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    // No count or tag is transferred, so a load relies on the list holding the same records in the
    // same order as at the save.
    for (const std::unique_ptr<ModuleData>& data : m_moduleData)
        data->xfer(xfer);
}
