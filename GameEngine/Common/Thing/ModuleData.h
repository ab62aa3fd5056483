#pragma once
// ModuleData: the read-only data one module entry of a thing template reads from its definition
// block, shared by every object or drawable made from that template. The module registry creates
// and owns every record (ModuleFactory.h); templates and modules only point at them.
//
// The data pattern every module data class XD follows:
//  - XD derives from ModuleData or from its family's data base, and its constructor sets the
//    class's own non-zero defaults (records come zero-filled from the general allocator, so a
//    field left alone reads 0, false or empty);
//  - `static void buildFieldParse(FieldParseChain& chain)` first calls the parent's builder when the
//    parent has tables, then adds XD's own table at base offset 0, then the tables of embedded
//    members (UpgradeMuxData, DieMuxData) at their offsets (MODULE_DATA_OFFSET);
//  - its module class names it in its glue (MODULE_GLUE(X, XD), Module.h), so the kind's data
//    factory is createModuleDataOf<XD> by construction (moduleKindBuild<X>, ModuleFactory.h).
// A class without fields of its own still adds its table, holding only the end row, so a field line
// in its block is a definition error (ERROR_BAD_INI).

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class ModuleInfo;
class UpgradeMuxData;
class Y3DModelDrawModuleData;
class Y3DTreeDrawModuleData;

// Byte offset of a member inside a module data class (or another definition class such as the
// object type), for field-table rows and chain base offsets. These classes have a virtual table, so
// they are not standard layout; g++ lays out single, non-virtual inheritance at fixed offsets, which
// is all offsetof needs here.
#define MODULE_DATA_OFFSET(Class, member)                                                                          \
    ([]() constexpr {                                                                                              \
        _Pragma("GCC diagnostic push") _Pragma(                                                                    \
            "GCC diagnostic ignored \"-Winvalid-offsetof\"") return static_cast<int32_t>(offsetof(Class, member)); \
        _Pragma("GCC diagnostic pop")                                                                              \
    }())

class ModuleData : public Snapshot {
public:
    ModuleData() = default;
    ~ModuleData() override = default;
    ModuleData(const ModuleData&) = delete;
    ModuleData& operator=(const ModuleData&) = delete;

    // Module data is never saved and adds nothing to checksums.
    void crc(Xfer&) override {}
    void xfer(Xfer&) override {}
    void loadPostProcess() override {}

    // True for the AI update data and every class derived from it; a template keeps at most one
    // module whose data answers true.
    virtual bool isAiModuleData() const { return false; }
    // One `Locomotor` line of the object block (the reader is after the field name), handed to the
    // template's AI module data; the AI update data fill their locomotor sets, other records skip
    // the line's words.
    virtual void parseLocomotorSetLine(INI& ini);
    // The model-draw and tree-draw data answer themselves.
    virtual const Y3DModelDrawModuleData* getAsModelDrawModuleData() const { return nullptr; }
    virtual const Y3DTreeDrawModuleData* getAsTreeDrawModuleData() const { return nullptr; }
    // The lowest game detail level at which the module is made; model-draw data answer their own.
    virtual int32_t getMinimumRequiredGameLOD() const { return 0; }
    // The upgrade-trigger data the record embeds, or null; the registry's post-load step resolves
    // and checks its upgrade names.
    virtual UpgradeMuxData* getUpgradeMuxData() { return nullptr; }
    // The registry's post-load step, once every definition is read: a record checks the names it
    // holds of other definitions and throws an INIException naming its file and line for one that
    // names nothing. The default checks nothing.
    virtual void checkNamesAfterLoad() const {}
    // The thing factory's post-load pass over every object type, once every definition is read: a
    // record checks the other modules of its type (`modules`, its own list) and throws an
    // INIException naming its file and line when its kind needs a module the type lacks. The default
    // checks nothing.
    virtual void checkModulesAfterLoad(const ModuleInfo& modules) const { (void)modules; }

    // Where the record's block begins (set by the registry when it reads the block); empty and 0 for
    // a record made without a reader.
    const AsciiString& getDefinitionFile() const { return m_definitionFile; }
    uint32_t getDefinitionLine() const { return m_definitionLine; }
    void setDefinitionPlace(const AsciiString& file, uint32_t line)
    {
        m_definitionFile = file;
        m_definitionLine = line;
    }

    // The name key of the entry's module tag (0: none); set by the registry after the block is read.
    NameKeyType getModuleTagNameKey() const { return m_moduleTagNameKey; }
    void setModuleTagNameKey(NameKeyType key) { m_moduleTagNameKey = key; }

    // The plain record has no fields: an empty table.
    static void buildFieldParse(FieldParseChain& chain);

protected:
    // For checkNamesAfterLoad: throws an INIException naming `file` and `line` when `name` is not
    // empty and names no object type. Nothing while there is no thing factory.
    static void checkObjectTypeName(const AsciiString& name, const AsciiString& file, uint32_t line);

private:
    NameKeyType m_moduleTagNameKey = NAMEKEY_INVALID;
    AsciiString m_definitionFile;
    uint32_t m_definitionLine = 0;
};

// The data factory of every kind whose data class is XD: a new record with XD's defaults, filled
// from the reader's current block (up to its End line) when a reader is given. Errors of the field
// reader pass on and the record is freed.
template <class XD>
ModuleData* createModuleDataOf(INI* ini)
{
    auto data = std::make_unique<XD>();
    if (ini != nullptr)
        ini->parseFieldsWith(data.get(), &XD::buildFieldParse);
    return data.release();
}
