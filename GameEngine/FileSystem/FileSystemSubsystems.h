#pragma once
// The file system's two start-up subsystems, created first by the engine (GameEngine::
// createLocalFileSystem and createArchiveFileSystem). Each fills its singleton slots when created
// and clears them when destroyed.
//  - LocalFileSystemSubsystem: TheLocalFileSystem and the facade TheFileSystem.
//  - ArchiveFileSystemSubsystem: TheArchiveFileSystem; init() mounts the game's *.big archives.
//    After the global data and the command line: mountContent (mods), then startPrefetch.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/ArchivePrefetch.h"
#include "GameEngine/FileSystem/ContentMount.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"

#include <memory>
#include <string>

class LocalFileSystemSubsystem : public SubsystemInterface {
public:
    // `rootFolder`: disk folder of relative names; empty: the working folder (the program's folder).
    explicit LocalFileSystemSubsystem(std::string rootFolder = {});
    ~LocalFileSystemSubsystem() override;

private:
    LocalFileSystem m_local;
    FileSystem m_facade;
};

class ArchiveFileSystemSubsystem : public SubsystemInterface {
public:
    // `gameFolder`: disk folder holding the game's archives; empty: the working folder.
    explicit ArchiveFileSystemSubsystem(std::string gameFolder = {});
    ~ArchiveFileSystemSubsystem() override; // stops the prefetch first

    void init() override;

    void mountContent(const ContentMountSettings& settings);
    // Starts reading the mounted archives ahead ("System.PrefetchArchives"); nothing when disabled.
    void startPrefetch(bool enabled);
    void stopPrefetch();
    bool isPrefetching() const { return m_prefetch != nullptr; }

    ArchiveFileSystem& archives() { return m_archives; }

private:
    std::string m_gameFolder;
    ArchiveFileSystem m_archives;
    std::unique_ptr<ArchivePrefetch> m_prefetch;
};
