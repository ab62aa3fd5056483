#pragma once
// Engine::Vfs::FolderSource: a folder on the disk mounted as a source (a mod folder). Its files are
// listed once at mount, recursively; symbolic links are not followed (a link cannot lead out of the
// folder or into a loop) and the listing stops at MAX_DEPTH folders deep. Entries open as local
// files; their path on the disk is known.

#include "GameEngine/FileSystem/ArchiveSource.h"

#include <memory>
#include <string>

namespace Engine::Vfs {

class FolderSource : public ArchiveSource {
public:
    static constexpr int MAX_DEPTH = 32;

    // Null when `diskPath` is not a folder.
    static std::shared_ptr<FolderSource> mount(const std::string& diskPath);

    File* openEntry(const ArchiveEntry& entry, int access, std::string* reason = nullptr) const override;
    std::string diskPathOf(const ArchiveEntry& entry) const override;

private:
    explicit FolderSource(std::string diskPath) : ArchiveSource(std::move(diskPath)) {}
    void listFolder(const std::string& diskFolder, const std::string& gamePrefix, int depth);
};

} // namespace Engine::Vfs
