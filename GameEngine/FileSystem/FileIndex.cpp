/*
 * Builds a text listing of the game's files by merging loose and archived names into one ordered
 * map, then writes it to the disk. Loose files go in first and emplace keeps an existing key,
 * which is what makes them win over archives.
 */
#include "GameEngine/FileSystem/FileIndex.h"

#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"

#include <map>

std::string buildFileIndex()
{
    std::map<AsciiString, std::string, FilenameLessNoCase> lines;
    if (TheLocalFileSystem != nullptr) {
        FilenameList loose;
        TheLocalFileSystem->getFileListInDirectory("", "*", loose, true);
        for (const AsciiString& path : loose)
            lines.emplace(path, "loose");
    }
    if (TheArchiveFileSystem != nullptr) {
        // The snapshot is held for the whole loop, since the index entries are reached through it.
        const std::shared_ptr<const ArchiveSnapshot> snapshot = TheArchiveFileSystem->snapshot();
        for (const auto& [key, located] : snapshot->index())
            lines.emplace(AsciiString(located.entry->name.c_str()), located.mounted->source->getName());
    }
    std::string text;
    for (const auto& [path, source] : lines) {
        text += path.str();
        text += '\t';
        text += source;
        text += '\n';
    }
    return text;
}

bool writeFileIndex(std::string_view diskPath)
{
    const std::string path = Os::diskPath(diskPath);
    const std::string_view folder = Os::parentFolderOf(path);
    // A bare file name has no parent folder to create. The result of createFolders is not checked
    // here; the write decides what is returned.
    if (!folder.empty())
        Os::createFolders(folder);
    return Os::writeFileAtomically(path, buildFileIndex());
}
