#pragma once
// LocalFileSystem (TheLocalFileSystem): loose files on the disk. Relative game names resolve below
// the root folder (the working folder, which is the program's folder, unless a root is given),
// each component matched ignoring case (folder listings are kept between lookups); names with
// ".." or a drive letter do not resolve there, for reading, writing and creating folders alike.
// Rooted names (the user data folder) are used as disk paths, their existing components matched
// ignoring case too; they are written and folders made there only when the caller says it gives a
// disk path of its own (File::DISK_PATH, createDirectory's `diskPath`), so that a name from data
// never writes outside the game folder. '\' and '/' are both separators.

#include "GameEngine/Common/Singletons.h" // TheLocalFileSystem
#include "GameEngine/FileSystem/File.h"
#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/FileSystem/FolderListingCache.h"

#include <optional>
#include <string>
#include <string_view>

class LocalFileSystem {
public:
    // `rootFolder`: disk folder of relative names; empty means the working folder.
    explicit LocalFileSystem(std::string rootFolder = {});

    // Reading: the existing file, or null. WRITE: creates the missing folders of the path and creates
    // or truncates the file (binary); null when it cannot be created, a relative name has a ".."
    // component or a rooted or drive name comes without DISK_PATH (logged). The file is marked
    // delete-on-close.
    File* openFile(std::string_view name, int access) const;

    // True when the name is an existing loose file (not a folder).
    bool doesFileExist(std::string_view name) const;
    bool fileExists(std::string_view name) const { return doesFileExist(name); }

    // Creates the folder and its parents; true when it exists afterwards (an existing folder is fine);
    // false for a relative path with a ".." component, and for a rooted or drive path unless
    // `diskPath` says the caller gives a disk path of its own.
    bool createDirectory(std::string_view path, bool diskPath = false) const;

    // Size and last-write time from the disk entry.
    bool getFileInfo(std::string_view name, FileInfo& info) const;

    // Adds the files matching `pattern` in `folder` (and below it when `searchSubfolders`) as
    // folder + relative path.
    void getFileListInDirectory(std::string_view folder, std::string_view pattern, FilenameList& list,
                                bool searchSubfolders) const;

    // The disk path of an existing entry (file or folder), or none.
    std::optional<std::string> resolveExisting(std::string_view name) const;
    // The disk path a new file of this name gets (existing folders keep their spelling).
    std::string diskPathForWriting(std::string_view name) const;

private:
    void listFolder(const std::string& diskFolder, std::string_view gameFolder, std::string_view pattern,
                    FilenameList& list, bool searchSubfolders, int depth) const;

    std::string m_root;
    mutable FolderListingCache m_folders; // case-insensitive resolution below the root
};
