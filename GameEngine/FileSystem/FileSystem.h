#pragma once
// FileSystem (TheFileSystem): the one view of all game files that every subsystem opens files
// through. A name is looked up among the loose files of the local file system first, then in the
// mounted archives. Writing goes to the local file system only. Files belong to the caller, who
// closes them (close also frees them). Either underlying slot may be null; it is then skipped.

#include "GameEngine/Common/Singletons.h" // TheFileSystem
#include "GameEngine/FileSystem/File.h"
#include "GameEngine/FileSystem/FileName.h"

#include <string>
#include <string_view>

class FileSystem {
public:
    // The open file, or null when no source has it (or it cannot be created for writing).
    // Access 0 reads (binary); WRITE creates the missing folders of the path. When an archive has
    // the file but cannot read it, `reason` (when given) says why.
    File* openFile(std::string_view name, int access = File::READ, std::string* reason = nullptr) const;
    bool doesFileExist(std::string_view name) const;
    // Adds every file matching `pattern` below `folder` (only directly in it unless
    // `searchSubfolders`), named as the folder as given plus the relative path, from the loose files
    // and the archives, to `list`. Nothing is added when the listing fails.
    void getFileListInDirectory(std::string_view folder, std::string_view pattern, FilenameList& list,
                                bool searchSubfolders) const;
    // Loose files from their disk entry, archive files from their entries.
    bool getFileInfo(std::string_view name, FileInfo& info) const;
    // Creates the folder (with its parents) in the local file system; an existing folder is fine.
    // Rooted and drive paths need `diskPath` (see LocalFileSystem).
    bool createDirectory(std::string_view path, bool diskPath = false) const;
};
