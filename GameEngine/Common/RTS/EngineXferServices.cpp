/*
 * Answers save and load code with upgrade masks, kind-of names and the user's data folder, and
 * runs the post-load steps queued during a load. Upgrade answers are looked up in the upgrade
 * centre on each call, not kept here. The centre owns this object and publishes both in globals
 * when it is constructed.
 */
#include "GameEngine/Common/RTS/EngineXferServices.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Settings/Snapshot.h"

const char* const* EngineXferServices::kindOfNames() const
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::kindOfNames();
}

void EngineXferServices::forEachUpgradeTemplate(
    const std::function<void(const AsciiString& name, const UpgradeMaskType& mask)>& visit) const
{
    for (int32_t index = 0; index < m_upgrades.templateCount(); ++index) {
        const UpgradeTemplate* upgrade = m_upgrades.templateAt(index);
        visit(upgrade->getUpgradeName(), upgrade->getUpgradeMask());
    }
}

bool EngineXferServices::findUpgradeMask(const AsciiString& name, UpgradeMaskType& mask) const
{
    const UpgradeTemplate* upgrade = m_upgrades.findUpgrade(name);
    // An unknown name leaves mask as the caller had it.
    if (upgrade == nullptr)
        return false;
    mask = upgrade->getUpgradeMask();
    return true;
}

AsciiString EngineXferServices::globalUserDataFolder()
{
    if (TheWritableGlobalData == nullptr || TheWritableGlobalData->getUserDataFolder().empty())
        return AsciiString();
    std::string folder = TheWritableGlobalData->getUserDataFolder();
    if (folder.back() != '\\' && folder.back() != '/')
        folder.push_back('\\');
    return AsciiString(folder.c_str());
}

AsciiString EngineXferServices::userDataFolder() const
{
    return globalUserDataFolder();
}

void EngineXferServices::runPostProcess()
{
    std::vector<Snapshot*> queue;
    // Swapping first lets a step queue further snapshots without disturbing this loop; those wait
    // for the next call.
    queue.swap(m_postProcess);
    for (Snapshot* snapshot : queue)
        snapshot->loadPostProcess();
}

EngineUpgradeCenter::EngineUpgradeCenter()
{
    TheUpgradeCenter = this;
    TheXferServices = &m_services;
}

EngineUpgradeCenter::~EngineUpgradeCenter()
{
    clearSingleton(TheXferServices, static_cast<XferServices*>(&m_services));
}
