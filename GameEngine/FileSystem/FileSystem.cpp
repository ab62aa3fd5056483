/*
 * Answers file requests by asking the local file system first and the archives second, so a loose
 * file hides an archived one of the same name. Writing and creating folders go to the local file
 * system alone. Either global may be null and then counts as having no files.
 */
#include "GameEngine/FileSystem/FileSystem.h"

#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"

#include <exception>

File* FileSystem::openFile(std::string_view name, int access, std::string* reason) const
{
    if (name.empty())
        return nullptr;
    // A failed write does not fall through to the archives, which could only offer a file for
    // reading.
    if ((access & File::WRITE) != 0)
        return TheLocalFileSystem != nullptr ? TheLocalFileSystem->openFile(name, access) : nullptr;
    if (TheLocalFileSystem != nullptr) {
        if (File* file = TheLocalFileSystem->openFile(name, access))
            return file;
    }
    // Only the archives receive `reason`; a failure in the local file system alone leaves it
    // untouched.
    if (TheArchiveFileSystem != nullptr)
        return TheArchiveFileSystem->openFile(name, access, reason);
    return nullptr;
}

bool FileSystem::doesFileExist(std::string_view name) const
{
    if (name.empty())
        return false;
    if (TheLocalFileSystem != nullptr && TheLocalFileSystem->doesFileExist(name))
        return true;
    return TheArchiveFileSystem != nullptr && TheArchiveFileSystem->doesFileExist(name);
}

void FileSystem::getFileListInDirectory(std::string_view folder, std::string_view pattern, FilenameList& list,
                                        bool searchSubfolders) const
{
    // Results are gathered apart, so an exception halfway leaves the caller's list as it was.
    FilenameList found;
    try {
        if (TheLocalFileSystem != nullptr)
            TheLocalFileSystem->getFileListInDirectory(folder, pattern, found, searchSubfolders);
        if (TheArchiveFileSystem != nullptr)
            TheArchiveFileSystem->getFileListInDirectory(folder, pattern, found, searchSubfolders);
    } catch (const std::exception&) {
        return;
    }
    // Names already in the list keep their spelling, as merge moves over only those it lacks.
    list.merge(found);
}

bool FileSystem::getFileInfo(std::string_view name, FileInfo& info) const
{
    if (TheLocalFileSystem != nullptr && TheLocalFileSystem->getFileInfo(name, info))
        return true;
    return TheArchiveFileSystem != nullptr && TheArchiveFileSystem->getFileInfo(name, info);
}

bool FileSystem::createDirectory(std::string_view path, bool diskPath) const
{
    return TheLocalFileSystem != nullptr && TheLocalFileSystem->createDirectory(path, diskPath);
}
