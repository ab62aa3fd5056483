#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"

#include <memory>

namespace {

// Deletes a template that was not linked anywhere when its block fails.
struct TemplateDeleter {
    void operator()(LocomotorTemplate* locomotor) const { delete locomotor; }
};
using PendingTemplate = std::unique_ptr<LocomotorTemplate, TemplateDeleter>;

} // namespace

LocomotorStore::LocomotorStore()
{
    installDefinitionStore(TheLocomotorStore, this, "Locomotor", &LocomotorStore::readLocomotorBlock);
}

LocomotorStore::~LocomotorStore()
{
    removeDefinitionStore(TheLocomotorStore, this, "Locomotor");
    for (auto& [key, locomotor] : m_templates)
        delete locomotor; // with its overrides
    m_templates.clear();
}

LocomotorTemplate* LocomotorStore::findTemplate(NameKeyType key) const
{
    if (key == 0)
        return nullptr;
    const auto found = m_templates.find(key);
    return found != m_templates.end() ? found->second : nullptr;
}

LocomotorTemplate* LocomotorStore::createOverride(LocomotorTemplate* locomotor)
{
    if (locomotor == nullptr)
        return nullptr;
    auto* copy = new LocomotorTemplate;
    copy->copyFrom(*locomotor);
    copy->markAsTemporary();
    locomotor->appendOverride(copy);
    return copy;
}

void LocomotorStore::readLocomotorBlock(INI& ini, void* store)
{
    static_cast<LocomotorStore*>(store)->parseBlock(ini);
}

void LocomotorStore::parseBlock(INI& ini)
{
    if (TheLocomotorStore == nullptr)
        throw ERROR_BAD_INI;
    const AsciiString name(ini.nextToken());
    const NameKeyType key = TheNameKeyGenerator != nullptr ? TheNameKeyGenerator->nameToKey(name) : 0;
    const bool overrideLoad = ini.getLoadMode() == INI_LOAD_OVERRIDE;
    LocomotorTemplate* existing = findTemplate(key);

    if (existing != nullptr && !overrideLoad) {
        // A normal load changes the template in place: only the named fields.
        existing->setName(name);
        ini.parseFields(existing, LocomotorTemplate::getFieldParse());
        existing->applyFixUps(isExpansionBuild());
        return;
    }

    // A new template or a new override is read aside and linked only once it is whole.
    PendingTemplate pending(new LocomotorTemplate);
    if (existing != nullptr)
        pending->copyFrom(*existing->resolved());
    if (overrideLoad)
        pending->markAsTemporary();
    pending->setName(name);
    ini.parseFields(pending.get(), LocomotorTemplate::getFieldParse());
    pending->applyFixUps(isExpansionBuild());

    if (existing != nullptr) {
        existing->appendOverride(pending.release());
        return;
    }
    LocomotorTemplate*& slot = m_templates[key];
    delete slot; // only ever a template under key 0, which no lookup finds
    slot = pending.release();
}

void LocomotorStore::reset()
{
    for (auto entry = m_templates.begin(); entry != m_templates.end();) {
        if (entry->second->removeTemporaryOverrides() == nullptr)
            entry = m_templates.erase(entry); // an override load made it: deleted with its chain
        else
            ++entry;
    }
}
