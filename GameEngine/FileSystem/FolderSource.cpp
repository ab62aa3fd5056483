/*
 * Turns a folder on the disk into a source by walking it once and adding an entry per regular
 * file. Entry names are relative to the mounted folder and joined with '\', as in archives. Only
 * names, sizes and times are kept, so opening an entry rebuilds its disk path with diskPathOf and
 * reads the file as it is at that moment. Files added after the mount are not seen.
 */
#include "GameEngine/FileSystem/FolderSource.h"

#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/FileSystem/LocalFile.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace Engine::Vfs {

std::shared_ptr<FolderSource> FolderSource::mount(const std::string& diskPath)
{
    struct stat info {};
    if (stat(diskPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return nullptr;
    std::shared_ptr<FolderSource> source(new FolderSource(diskPath));
    source->listFolder(diskPath, "", 0);
    return source;
}

void FolderSource::listFolder(const std::string& diskFolder, const std::string& gamePrefix, int depth)
{
    DIR* dir = opendir(diskFolder.c_str());
    // A folder that cannot be read adds nothing, and the walk goes on with its siblings.
    if (dir == nullptr)
        return;
    std::vector<std::string> names;
    while (const dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    // Byte order, so that of two spellings of one name ignoring case the result does not depend on
    // the folder's order (the later one replaces the earlier).
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string diskPath = diskFolder + "/" + name;
        struct stat info {};
        // lstat describes the link itself, where stat would describe its target and hide that it
        // is a link.
        if (lstat(diskPath.c_str(), &info) != 0 || S_ISLNK(info.st_mode))
            continue;
        const std::string gameName = gamePrefix + name;
        if (S_ISDIR(info.st_mode)) {
            // The mounted folder has depth 0, so with a limit of 32 the deepest folder listed has
            // depth 31.
            if (depth + 1 < MAX_DEPTH)
                listFolder(diskPath, gameName + "\\", depth + 1);
        } else if (S_ISREG(info.st_mode)) {
            // The limit is 2,147,483,647 bytes, the largest value of a signed 32-bit int, the type
            // in which File counts bytes and offsets. It also keeps the cast to uint32_t below
            // lossless.
            if (!isContainedRelativePath(gameName) || info.st_size > 0x7FFFFFFF) {
                countSkipped();
                continue;
            }
            ArchiveEntry entry;
            entry.name = gameName;
            entry.size = static_cast<uint32_t>(info.st_size);
            entry.storedSize = entry.size;
            entry.fileTime = Os::fileTimeFromUnix(info.st_mtim.tv_sec, static_cast<uint32_t>(info.st_mtim.tv_nsec));
            addEntry(std::move(entry));
        }
    }
}

std::string FolderSource::diskPathOf(const ArchiveEntry& entry) const
{
    std::string path = getName() + "/" + entry.name;
    // Only the part after the mounted path is converted: "mods/x" with the entry "Art\a.tga"
    // becomes "mods/x/Art/a.tga", while a '\' in the mounted path itself stays.
    std::replace(path.begin() + static_cast<std::ptrdiff_t>(getName().size()), path.end(), '\\', '/');
    return path;
}

File* FolderSource::openEntry(const ArchiveEntry& entry, int access, std::string* reason) const
{
    LocalFile* file = new LocalFile;
    // WRITE and CREATE are removed because LocalFile::openDisk truncates a file opened with WRITE;
    // opening an entry must not empty the mounted file.
    if (!file->openDisk(entry.name.c_str(), diskPathOf(entry), (access & ~(File::WRITE | File::CREATE)) | File::READ)) {
        delete file;
        if (reason != nullptr)
            *reason = "its file on the disk cannot be opened";
        return nullptr;
    }
    return file;
}

} // namespace Engine::Vfs
