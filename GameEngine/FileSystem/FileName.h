#pragma once
// Game file names as the file system compares them: ASCII case ignored (lower-case folding,
// compared bytewise) and '/' equal to '\'. The order of FilenameList is fixed: definition load order
// and the game-data CRC follow it.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/TextValues.h" // printableText
#include "Platform/Os/PathText.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

// The lookup key of a game name: lower-case ASCII, every separator '\', runs of separators as one.
std::string fileNameKey(std::string_view name);

// Folds one character as fileNameKey does.
constexpr char foldFileNameChar(char c)
{
    return c == '/' ? '\\' : Os::asciiLower(c);
}

// Writes the key of `name` into `out` (room for `capacity` bytes) and returns its length, or
// `capacity` + 1 when it does not fit. The same key as fileNameKey, without a string.
std::size_t foldFileNameKey(std::string_view name, char* out, std::size_t capacity);

// Hash and equality of a hash map keyed by fileNameKey: a stored key meets a name in any spelling
// through lookupKey, which folds into a buffer of the caller's.
struct FileNameKeyHash {
    using is_transparent = void;
    // Deliberately not noexcept: the standard library's hash map then keeps every key's hash with
    // its node, so a lookup compares stored hashes instead of hashing the names along a bucket.
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
};

// A name's key for one lookup: folded on the stack up to 512 bytes, in a string beyond.
class FileNameLookupKey {
public:
    explicit FileNameLookupKey(std::string_view name);
    FileNameLookupKey(const FileNameLookupKey&) = delete;
    FileNameLookupKey& operator=(const FileNameLookupKey&) = delete;
    std::string_view view() const { return m_view; }

private:
    char m_buffer[512];
    std::string m_long;
    std::string_view m_view;
};

// Lower-case folding, '/' as '\', runs of separators as one (the rule of fileNameKey), then byte
// order (bytes above 127 after the ASCII ones).
int compareFileNames(std::string_view a, std::string_view b);

struct FilenameLessNoCase {
    using is_transparent = void;
    bool operator()(const AsciiString& a, const AsciiString& b) const { return compareFileNames(a.str(), b.str()) < 0; }
};

// A set of game paths ordered (and made unique) ignoring case and separator kind.
using FilenameList = std::set<AsciiString, FilenameLessNoCase>;

// True for a relative path that stays below its root: not empty, no drive letter, no leading
// separator, no "." or ".." component, no control character (runs of separators count as one). Names from
// archives and mods must pass this before they enter the game file system.
bool isContainedRelativePath(std::string_view name);

// Size and last-write time of a game file; times in FILETIME units (100 ns since 1601-01-01 UTC).
struct FileInfo {
    uint32_t sizeHigh = 0;
    uint32_t sizeLow = 0;
    uint32_t timestampHigh = 0;
    uint32_t timestampLow = 0;

    void set(uint64_t size, uint64_t fileTime)
    {
        sizeHigh = static_cast<uint32_t>(size >> 32);
        sizeLow = static_cast<uint32_t>(size);
        timestampHigh = static_cast<uint32_t>(fileTime >> 32);
        timestampLow = static_cast<uint32_t>(fileTime);
    }
};

// The path a listing reports: `folder` as given, a '\' when it ends without a separator (and is not
// empty), then `relative`.
AsciiString listedPath(std::string_view folder, std::string_view relative);
