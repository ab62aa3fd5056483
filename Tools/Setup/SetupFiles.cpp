/*
 * Lists folders, reads and writes whole files and resolves fixed names for the rest of the setup
 * program. Writing runs through one chain: writeFileIfDifferent compares, writeWholeFile creates
 * the parent folder, and the bytes then go by way of the name from temporaryBeside. Listing comes
 * in two strengths: listFolderFiles passes over entries whose status cannot be read, while
 * regularFilesIn throws for them.
 */
#include "Tools/Setup/SetupFiles.h"

#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathLookup.h"
#include "Tools/Setup/SetupText.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace orvsetup {

namespace fs = std::filesystem;

FolderFileTable listFolderFiles(const fs::path& folder)
{
    FolderFileTable table;
    std::error_code error;
    // A folder that cannot be opened sets the error and the loop never starts; a failing increment
    // ends it and keeps what was gathered so far.
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        std::error_code statusError;
        if (!entry.is_regular_file(statusError))
            continue;
        std::string name = fileNameUtf8(entry.path());
        std::error_code sizeError;
        const std::uintmax_t size = entry.file_size(sizeError);
        table[toLower(name)] = sizeError ? 0 : size;
    }
    return table;
}

std::string readWholeFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// "Not found" is let through because an entry may vanish during the listing or be a link without a
// target; it then simply counts as no regular file.
void throwUnlessStatusNotFound(const std::error_code& error, const fs::path& entry)
{
    if (error && error != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("directory_entry::status", entry, error);
}

bool isRegularEntry(const fs::directory_entry& entry)
{
    std::error_code error;
    const bool regular = entry.is_regular_file(error);
    throwUnlessStatusNotFound(error, entry.path());
    return regular;
}

std::vector<fs::path> regularFilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error))
        if (isRegularEntry(*entries))
            files.push_back(entries->path());
    return files;
}

// Throws std::invalid_argument when the resolver gives no path for the name.
fs::path fixedPathBelow(const fs::path& folder, std::string_view relative)
{
    const std::optional<std::string> resolved = Os::resolvePathForWriting(folder.native(), relative);
    if (!resolved)
        throw std::invalid_argument("not a name below a folder: " + std::string(relative));
    return *resolved;
}

void createFolders(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw fs::filesystem_error("create_directories", folder, error);
}

fs::path temporaryBeside(const fs::path& path)
{
    // Process and thread: two writers of one name never share a temporary.
    fs::path temporary = path;
    // Appending with += keeps the temporary in the same folder, "INITQ.big" becoming
    // "INITQ.big.<process>-<thread hash>.tmp"; with / it would land below the file's own name.
    temporary += "." + std::to_string(::getpid()) + "-" +
                 std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id())) + ".tmp";
    return temporary;
}

void writeWholeFile(const fs::path& path, std::string_view bytes)
{
    // A bare file name has an empty parent, which cannot be created.
    if (path.has_parent_path())
        createFolders(path.parent_path());
    if (!Os::writeDiskFileAtomically(path.native(), temporaryBeside(path).native(), bytes))
        throw std::runtime_error("cannot write " + toUtf8(path));
}

bool writeFileIfDifferent(const fs::path& path, std::string_view bytes)
{
    std::error_code error;
    // The type check comes first because a missing file also reads as empty: with empty `bytes` it
    // would pass as unchanged and never be created.
    if (fs::is_regular_file(path, error) && readWholeFile(path) == bytes)
        return false;
    writeWholeFile(path, bytes);
    return true;
}

} // namespace orvsetup
