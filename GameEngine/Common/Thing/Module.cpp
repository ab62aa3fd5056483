/*
 * Holds the shared base of all modules: construction checks the data record and picks the owner,
 * and xfer nests the version bytes. Each class writes its own version before its parent's part, so
 * Module's comes last.
 */
#include "GameEngine/Common/Thing/Module.h"

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/Thing.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

const ModuleData* requireModuleData(const ModuleData* moduleData)
{
    // Runs in the constructor's initialiser list, before m_moduleData is set, so
    // getModuleTagNameKey can dereference that pointer without a test.
    if (moduleData == nullptr)
        throw ERROR_BAD_INI;
    return moduleData;
}

} // namespace

Module::Module(const ModuleData* moduleData) : m_moduleData(requireModuleData(moduleData)) {}

void Module::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
}

ObjectModule::ObjectModule(Thing* thing, const ModuleData* moduleData)
    : Module(moduleData), m_object(thing != nullptr ? thing->asObject() : nullptr)
{}

void ObjectModule::xfer(Xfer& xfer)
{
    xferVersionAndBase<Module>(this, xfer);
}

DrawableModule::DrawableModule(Thing* thing, const ModuleData* moduleData)
    : Module(moduleData), m_drawable(thing != nullptr ? thing->asDrawable() : nullptr)
{}

void DrawableModule::xfer(Xfer& xfer)
{
    xferVersionAndBase<Module>(this, xfer);
}
