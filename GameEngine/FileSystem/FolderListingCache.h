#pragma once
// FolderListingCache: case-insensitive resolution of game paths below a root folder, with the
// listing of every folder it walks kept for the next lookup. A kept listing is used only while the
// folder's last-change time is what it was when the listing was read (and that time lay at least
// two seconds before the read, so a coarse time stamp cannot hide a change); otherwise the folder
// is listed again. The walk and its rules are those of Os::resolvePathIgnoringCase, fed with the kept
// listings. Thread-safe.

#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FolderListingCache {
public:
    // Folders kept at most; the cache starts afresh beyond it.
    static constexpr std::size_t MAX_FOLDERS = 4096;

    // The disk path of the existing entry `gamePath` names below `rootFolder` (a disk path; empty:
    // the working folder), or none. A rooted path, a drive letter or a ".." component gives none.
    std::optional<std::string> resolve(const std::string& rootFolder, std::string_view gamePath);

private:
    struct Listing {
        timespec changed{};
        bool trusted = false; // false: listed too close to its last change to be kept
        std::unordered_map<std::string, std::vector<std::string>> spellings; // by lower-case name
    };

    // The spellings of `name` in `folder` ignoring ASCII case, from the kept listing.
    std::vector<std::string> spellingsOf(const std::string& folder, std::string_view name);
    std::shared_ptr<const Listing> listingOf(const std::string& folder);

    std::mutex m_mutex;
    std::unordered_map<std::string, std::shared_ptr<const Listing>> m_listings;
};
