/*
 * Publishes the loose-file and archive file systems through global slots and ties their lifetime
 * to two subsystem objects. The slots point at members of those objects, so they hold only while
 * the objects live. The archive side mounts the game's own archives in init, takes further content
 * into the same set, and can then read that set ahead.
 */
#include "GameEngine/FileSystem/FileSystemSubsystems.h"

#include "GameEngine/Common/System/Version.h"

LocalFileSystemSubsystem::LocalFileSystemSubsystem(std::string rootFolder) : m_local(std::move(rootFolder))
{
    TheLocalFileSystem = &m_local;
    TheFileSystem = &m_facade;
}

LocalFileSystemSubsystem::~LocalFileSystemSubsystem()
{
    clearSingleton(TheFileSystem, &m_facade);
    clearSingleton(TheLocalFileSystem, &m_local);
}

ArchiveFileSystemSubsystem::ArchiveFileSystemSubsystem(std::string gameFolder) : m_gameFolder(std::move(gameFolder))
{
    TheArchiveFileSystem = &m_archives;
}

ArchiveFileSystemSubsystem::~ArchiveFileSystemSubsystem()
{
    // The prefetch was built on m_archives, so it has to end before the archives leave the slot
    // and are destroyed.
    stopPrefetch();
    clearSingleton(TheArchiveFileSystem, &m_archives);
}

void ArchiveFileSystemSubsystem::init()
{
    mountGameArchives(m_archives, m_gameFolder, isExpansionBuild());
}

void ArchiveFileSystemSubsystem::mountContent(const ContentMountSettings& settings)
{
    ::mountContent(m_archives, settings);
}

void ArchiveFileSystemSubsystem::startPrefetch(bool enabled)
{
    // A call while a prefetch exists keeps that one instead of starting a second.
    if (enabled && !m_prefetch)
        m_prefetch = std::make_unique<ArchivePrefetch>(m_archives);
}

void ArchiveFileSystemSubsystem::stopPrefetch()
{
    m_prefetch.reset();
}
