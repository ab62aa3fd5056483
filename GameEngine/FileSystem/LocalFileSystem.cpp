/*
 * Maps game names to disk paths and opens, queries, creates and lists loose files there. Reading
 * calls go through resolveExisting, which tries the exact spelling and then the case-insensitive
 * walk. Writing calls pass refusedForWriting first and only then get a path from
 * diskPathForWriting, so a refused name creates neither file nor folder. Listing walks the disk
 * path and the game path side by side, matching on the disk but reporting game names.
 */
#include "GameEngine/FileSystem/LocalFileSystem.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/LocalFile.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathEncoding.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"

#include <sys/stat.h>

namespace {

// Bounds the recursion of listFolder; the starting folder is depth 0, so the deepest one listed
// has depth 31.
constexpr int MAX_LISTING_DEPTH = 32;

bool isRooted(std::string_view name)
{
    return Os::isRootedPath(name) || Os::hasDriveLetter(name);
}

// A relative name with a ".." component: it would leave the root, so it resolves nowhere, for
// reading and writing alike.
bool leavesRoot(std::string_view name)
{
    if (isRooted(name))
        return false;
    std::size_t start = 0;
    // Runs one step past the end so that the last component is tested too: "a\.." is caught there.
    // Only a whole component counts, so "a..b" passes.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || Os::isPathSeparator(name[i])) {
            if (name.substr(start, i - start) == "..")
                return true;
            start = i + 1;
        }
    }
    return false;
}

// A name that may not be written: a relative one leaving the root, or a rooted or drive name that
// the caller did not give as a disk path of its own (logged).
bool refusedForWriting(std::string_view name, bool diskPath)
{
    if (leavesRoot(name)) {
        logFormat(LogCategory::IO, LogLevel::Warn, "not written: %s leaves the game folder",
                  printableText(name).c_str());
        return true;
    }
    // leavesRoot answers false for rooted names, which leaves them to this test; the caller must
    // have declared the path as its own.
    if (isRooted(name) && !diskPath) {
        logFormat(LogCategory::IO, LogLevel::Warn, "not written: %s is a rooted or drive path, not a game file name",
                  printableText(name).c_str());
        return true;
    }
    return false;
}

} // namespace

LocalFileSystem::LocalFileSystem(std::string rootFolder) : m_root(std::move(rootFolder)) {}

std::optional<std::string> LocalFileSystem::resolveExisting(std::string_view name) const
{
    if (name.empty())
        return std::nullopt;
    struct stat info {};
    if (isRooted(name)) {
        // Rooted names bypass the root folder and its listing cache.
        const std::string path = Os::diskPath(name);
        return stat(path.c_str(), &info) == 0 ? std::optional<std::string>(path) : std::nullopt;
    }
    // The exact spelling first: one stat instead of a folder walk.
    const std::string relative = Os::withForwardSlashes(Os::pathAsUtf8(name));
    const std::string exact = m_root.empty() ? relative : m_root + "/" + relative;
    // This text search is stricter than a component test: "a..b.txt" merely misses the shortcut
    // and goes to the walk below. Without it, stat would follow "../x" out of the root.
    if (relative.find("..") == std::string::npos && stat(exact.c_str(), &info) == 0)
        return exact;
    // Reached when the case differs or the entry is missing; the walk tells the two apart.
    return m_folders.resolve(m_root, name);
}

std::string LocalFileSystem::diskPathForWriting(std::string_view name) const
{
    // Without a root, a relative name is already relative to the working folder and needs no
    // prefix.
    if (isRooted(name) || m_root.empty())
        return Os::diskPath(name);
    return Os::diskPath(m_root + "/" + std::string(name));
}

File* LocalFileSystem::openFile(std::string_view name, int access) const
{
    if ((access & (File::READ | File::WRITE)) == 0)
        access |= File::READ;
    std::string path;
    if ((access & File::WRITE) != 0) {
        if (refusedForWriting(name, (access & File::DISK_PATH) != 0))
            return nullptr;
        path = diskPathForWriting(name);
        const std::string_view folder = Os::parentFolderOf(path);
        // Opening for writing creates the file but not its folders, so they have to exist first.
        // The result is not checked, since a folder that is still missing makes the open below
        // fail.
        if (!folder.empty())
            Os::createFolders(folder);
    } else {
        const std::optional<std::string> found = resolveExisting(name);
        struct stat info {};
        // Resolution also finds folders, and on Linux a folder can be opened as a read-only
        // stream, so anything but a regular file is turned away here.
        if (!found || stat(found->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return nullptr;
        path = *found;
    }
    LocalFile* file = new LocalFile;
    // A string_view need not end in a zero, which the const char* parameter of openDisk requires.
    const std::string gameName(name);
    if (!file->openDisk(gameName.c_str(), path, access)) {
        delete file;
        return nullptr;
    }
    // Set only after the open succeeded; the failure path above frees the object itself.
    file->deleteOnClose();
    return file;
}

bool LocalFileSystem::doesFileExist(std::string_view name) const
{
    const std::optional<std::string> found = resolveExisting(name);
    struct stat info {};
    // resolveExisting accepts folders too, so the type is checked separately.
    return found && stat(found->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool LocalFileSystem::createDirectory(std::string_view path, bool diskPath) const
{
    if (path.empty() || refusedForWriting(path, diskPath))
        return false;
    return Os::createFolders(diskPathForWriting(path));
}

bool LocalFileSystem::getFileInfo(std::string_view name, FileInfo& info) const
{
    const std::optional<std::string> found = resolveExisting(name);
    struct stat entry {};
    // On failure `info` is left as the caller passed it.
    if (!found || stat(found->c_str(), &entry) != 0 || !S_ISREG(entry.st_mode))
        return false;
    info.set(static_cast<uint64_t>(entry.st_size),
             Os::fileTimeFromUnix(entry.st_mtim.tv_sec, static_cast<uint32_t>(entry.st_mtim.tv_nsec)));
    return true;
}

void LocalFileSystem::getFileListInDirectory(std::string_view folder, std::string_view pattern, FilenameList& list,
                                             bool searchSubfolders) const
{
    std::optional<std::string> diskFolder;
    // With a root set, a single separator means that root. Without one, "/" goes to
    // resolveExisting as a rooted name and stands for the top folder of the disk.
    if (folder.empty() || (folder.size() == 1 && Os::isPathSeparator(folder[0]) && !m_root.empty()))
        diskFolder = m_root.empty() ? std::string(".") : m_root;
    else
        diskFolder = resolveExisting(folder);
    if (!diskFolder)
        return;
    listFolder(*diskFolder, folder, pattern, list, searchSubfolders, 0);
}

void LocalFileSystem::listFolder(const std::string& diskFolder, std::string_view gameFolder, std::string_view pattern,
                                 FilenameList& list, bool searchSubfolders, int depth) const
{
    // Lists with "*" and applies the pattern to files only further down. Passing "*.ini" here
    // would drop subfolders whose names do not match, and the files in them.
    for (const Os::FolderEntry& entry : Os::listFolder(diskFolder, "*")) {
        const std::string diskPath = diskFolder + "/" + entry.name;
        // Built from the folder as the caller spelled it, not from the disk path, so the results
        // carry no root prefix.
        const AsciiString gamePath = listedPath(gameFolder, entry.name);
        if (entry.isFolder) {
            // The subfolder's game path becomes the prefix of its files, which is how deeper
            // results keep their full relative path.
            if (searchSubfolders && depth + 1 < MAX_LISTING_DEPTH)
                listFolder(diskPath, gamePath.str(), pattern, list, true, depth + 1);
        } else if (Os::matchesWildcard(entry.name, pattern)) {
            list.insert(gamePath);
        }
    }
}
