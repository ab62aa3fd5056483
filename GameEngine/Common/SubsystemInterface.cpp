/*
 * Keeps the subsystems in one vector whose order every pass relies on. New ones are appended,
 * post-load steps walk forward, and resetting and deleting start at the back, so a later subsystem
 * goes before the earlier ones it may use.
 */
#include "GameEngine/Common/SubsystemInterface.h"

SubsystemInterface::~SubsystemInterface() = default;

SubsystemList::~SubsystemList()
{
    shutdown();
}

SubsystemInterface* SubsystemList::initSubsystem(std::unique_ptr<SubsystemInterface> subsystem, const char* name,
                                                 const DefinitionFiles& files, Xfer* crc)
{
    if (!subsystem)
        return nullptr;
    SubsystemInterface* raw = subsystem.get();
    raw->setName(AsciiString(name != nullptr ? name : ""));
    // Stored before init runs, so find can already return it during its own init. The raw pointer
    // stays valid when the vector grows, because only the owning pointers move.
    m_subsystems.push_back(std::move(subsystem));
    raw->init();
    if (m_loader != nullptr) {
        const auto given = [](const char* text) { return text != nullptr && text[0] != '\0'; };
        if (given(files.defaultFile))
            m_loader->loadFile(files.defaultFile, DefinitionLoadMode::Overwrite, crc);
        if (given(files.normalFile))
            m_loader->loadFile(files.normalFile, DefinitionLoadMode::Overwrite, crc);
        if (given(files.folder))
            m_loader->loadDirectory(files.folder, DefinitionLoadMode::Overwrite, crc);
    }
    return raw;
}

void SubsystemList::postProcessLoadAll()
{
    for (const auto& subsystem : m_subsystems)
        subsystem->postProcessLoad();
}

void SubsystemList::resetAll()
{
    for (auto it = m_subsystems.rbegin(); it != m_subsystems.rend(); ++it)
        (*it)->reset();
}

void SubsystemList::shutdown()
{
    // The vector is tested afresh each round, so calling this again, as the destructor does, finds
    // nothing left to do.
    while (!m_subsystems.empty()) {
        // Pop first: a destructor that looks at the list no longer finds itself.
        std::unique_ptr<SubsystemInterface> last = std::move(m_subsystems.back());
        m_subsystems.pop_back();
        last.reset();
    }
}

SubsystemInterface* SubsystemList::find(std::string_view name) const
{
    // With duplicate names the one created first is returned.
    for (const auto& subsystem : m_subsystems)
        if (std::string_view(subsystem->getName().str()) == name)
            return subsystem.get();
    return nullptr;
}
