// The module lists of an object type: module entry lines, the rule by which a template's own
// modules replace the ones it copied, and the block rows that add, remove, replace and flag entries.
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/ModuleFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"

#include <array>
#include <string>

namespace {

// Kinds whose templates let a new module of another kind replace an entry overrideable by like kind.
constexpr const char* LikeKindGroupA[] = {
    "SHRUBBERY",     "STRUCTURE",     "AIRCRAFT",       "BRIDGE",           "LANDMARK_BRIDGE", "BRIDGE_TOWER",
    "DRAWABLE_ONLY", "MOB_NEXUS",     "IGNORED_IN_GUI", "CLEARED_BY_BUILD", "DEFENSIVE_WALL",  "BALLISTIC_MISSILE",
    "BOAT",          "SUPPLY_SOURCE", "INERT",          "OPTIMIZED_TREE",
};
// Kinds whose templates keep such an entry (when they have no kind of group A).
constexpr const char* LikeKindGroupB[] = {"INFANTRY", "VEHICLE", "SCORE", "PORTABLE_STRUCTURE"};

template <std::size_t N>
KindOfMaskType maskOf(const char* const (&names)[N])
{
    KindOfMaskType mask;
    for (const char* name : names)
        mask.set(KindOfMaskType::bitOf(name));
    return mask;
}

constexpr const char* DefaultAutoHealTag = "ModuleTag_DefaultAutoHealBehavior";

// Sets the template's module parse mode for the duration of a block row and back to normal after
// it, also when the block fails, so a failed load leaves no row half open.
class ParseModeScope {
public:
    ParseModeScope(uint8_t& mode, ModuleParseMode blockMode, AsciiString& replacedName, AsciiString& replacedTag)
        : m_mode(mode), m_replacedName(replacedName), m_replacedTag(replacedTag)
    {
        if (m_mode != MODULEPARSE_NORMAL)
            throw ERROR_BAD_INI; // the block rows do not nest
        m_mode = blockMode;
    }
    ~ParseModeScope()
    {
        m_mode = MODULEPARSE_NORMAL;
        m_replacedName.clear();
        m_replacedTag.clear();
    }
    ParseModeScope(const ParseModeScope&) = delete;
    ParseModeScope& operator=(const ParseModeScope&) = delete;

private:
    uint8_t& m_mode;
    AsciiString& m_replacedName;
    AsciiString& m_replacedTag;
};

} // namespace

void ThingTemplate::parseModuleEntry(INI& ini, ModuleInfo& list, ModuleKindType kindType, bool bodyRow)
{
    const AsciiString moduleName(ini.nextToken());
    const AsciiString moduleTag(ini.nextToken());

    const int32_t mask = TheModuleFactory != nullptr ? TheModuleFactory->interfaceMaskOf(moduleName, kindType) : 0;
    if (bodyRow ? (mask & MODULE_IFACE_BODY) == 0 : (mask & MODULE_IFACE_BODY) != 0)
        throw ERROR_BAD_INI; // bodies are given with Body, and Body takes only bodies

    if (ini.getLoadMode() == INI_LOAD_OVERRIDE) {
        if (m_moduleParsingMode != MODULEPARSE_ADD_REMOVE_REPLACE)
            throw ERROR_BAD_INI; // a map's own definitions add modules only through AddModule
    } else {
        removeInheritedModules(m_behaviorModuleInfo, mask, moduleName);
        removeInheritedModules(m_drawModuleInfo, mask, moduleName);
        removeInheritedModules(m_clientUpdateModuleInfo, mask, moduleName);
    }

    if (m_moduleParsingMode == MODULEPARSE_ADD_REMOVE_REPLACE) {
        if (!m_replacedModuleName.isEmpty() && !(m_replacedModuleName == moduleName))
            throw ERROR_BAD_INI; // a replacement must be of the replaced kind
        if (!m_replacedModuleTag.isEmpty() && m_replacedModuleTag == moduleTag)
            throw ERROR_BAD_INI; // ... under a new tag
    }

    if (TheModuleFactory == nullptr)
        throw ERROR_BAD_INI;
    const uint32_t entryLine = ini.getLineNumber();
    const ModuleData* data = TheModuleFactory->createModuleData(&ini, moduleName, kindType, moduleTag);
    if (data == nullptr)
        throw ERROR_BAD_INI;

    // A template keeps one AI module: the last one given.
    if (data->isAiModuleData())
        list.eraseIf(
            [](const ModuleInfo::Entry& entry) { return entry.data != nullptr && entry.data->isAiModuleData(); });

    // A saved object (and drawable) hands each saved module block to the module of its tag, so one
    // list holds a tag once; the same tag in the behaviour and the draw list is allowed.
    for (const ModuleInfo::Entry& entry : list.entries())
        if (entry.moduleTag == moduleTag)
            ini.failAtLine(entryLine, ("object type '" + std::string(getName().str()) +
                                       "' already has a module tagged '" + moduleTag.str() + "'")
                                          .c_str());

    list.addModuleInfo({moduleName, moduleTag, data, mask, false, m_moduleParsingMode == MODULEPARSE_INHERITABLE,
                        m_moduleParsingMode == MODULEPARSE_OVERRIDEABLE_BY_LIKE_KIND});
}

void ThingTemplate::removeInheritedModules(ModuleInfo& list, int32_t newMask, const AsciiString& newName)
{
    static const KindOfMaskType groupA = maskOf(LikeKindGroupA);
    static const KindOfMaskType groupB = maskOf(LikeKindGroupB);
    list.eraseIf([&](const ModuleInfo::Entry& entry) {
        if ((entry.interfaceMask & newMask) == 0 || !entry.inherited)
            return false;
        if (entry.inheritable)
            return entry.moduleTag == DefaultAutoHealTag && !m_isTrainable;
        if (entry.overrideableByLikeKind)
            return entry.moduleName == newName || m_kindOf.anyIntersectionWith(groupA) ||
                   !m_kindOf.anyIntersectionWith(groupB);
        return true;
    });
}

void ThingTemplate::readModuleBlock(INI& ini, ModuleParseMode mode)
{
    ParseModeScope scope(m_moduleParsingMode, mode, m_replacedModuleName, m_replacedModuleTag);
    // In a map's own definitions a module entry here fails (parseModuleEntry) unless the mode is
    // the add/remove/replace one; the block's other rows act as on the template itself.
    ini.parseFields(this, getFieldParse());
}

void ThingTemplate::removeModule(INI& ini)
{
    ParseModeScope scope(m_moduleParsingMode, MODULEPARSE_ADD_REMOVE_REPLACE, m_replacedModuleName,
                         m_replacedModuleTag);
    const AsciiString tag(ini.nextToken());
    int total = 0;
    for (ModuleInfo* list : {&m_behaviorModuleInfo, &m_drawModuleInfo, &m_clientUpdateModuleInfo}) {
        int erased = 0;
        list->eraseTag(tag, erased);
        total += erased;
    }
    if (total == 0)
        throw ERROR_BAD_INI;
}

void ThingTemplate::replaceModule(INI& ini)
{
    ParseModeScope scope(m_moduleParsingMode, MODULEPARSE_ADD_REMOVE_REPLACE, m_replacedModuleName,
                         m_replacedModuleTag);
    const AsciiString tag(ini.nextToken());
    AsciiString replacedName;
    int total = 0;
    for (ModuleInfo* list : {&m_behaviorModuleInfo, &m_drawModuleInfo, &m_clientUpdateModuleInfo}) {
        int erased = 0;
        const AsciiString name = list->eraseTag(tag, erased);
        if (erased > 0)
            replacedName = name;
        total += erased;
    }
    if (total == 0)
        throw ERROR_BAD_INI;
    m_replacedModuleName = replacedName;
    m_replacedModuleTag = tag;
    ini.parseFields(this, getFieldParse());
}
