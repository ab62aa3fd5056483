/*
 * Resolves game paths by giving the path walk a lookup that answers from kept folder listings.
 * resolve passes each lookup to spellingsOf, which searches the listing that listingOf supplies,
 * either kept or newly read. Stored listings are never changed and are shared by pointer, so a
 * caller can go on using one after the map has dropped it. The mutex guards the map only; the disk
 * is read outside it.
 */
#include "GameEngine/FileSystem/FolderListingCache.h"

#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

std::string lowerCase(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = Os::asciiLower(c);
    return folded;
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

std::shared_ptr<const FolderListingCache::Listing> FolderListingCache::listingOf(const std::string& folder)
{
    const std::string diskFolder = folder.empty() ? std::string(".") : folder;
    struct stat info {};
    // This stat runs even for a kept listing, because the folder's change time decides whether
    // that listing still counts.
    if (stat(diskFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto kept = m_listings.find(diskFolder);
        if (kept != m_listings.end() && kept->second->trusted && sameTime(kept->second->changed, info.st_mtim))
            return kept->second;
    }

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    auto listing = std::make_shared<Listing>();
    // The time comes from the stat made before the read. A change during the read gives the folder
    // a newer time, so the next lookup lists it again.
    listing->changed = info.st_mtim;
    // A folder changed in second 100 and listed in second 101 gives 1: this caller gets the
    // listing, but the next lookup reads the folder again.
    listing->trusted = now.tv_sec - info.st_mtim.tv_sec >= 2;
    DIR* dir = opendir(diskFolder.c_str());
    if (dir == nullptr)
        return nullptr;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        // On a case-sensitive disk "Data" and "data" may both exist; both end up under the key
        // "data".
        if (name != "." && name != "..")
            listing->spellings[lowerCase(name)].emplace_back(name);
    }
    closedir(dir);

    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_listings.size() >= MAX_FOLDERS)
        m_listings.clear();
    m_listings[diskFolder] = listing;
    return listing;
}

std::vector<std::string> FolderListingCache::spellingsOf(const std::string& folder, std::string_view name)
{
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (!listing)
        return {};
    const auto found = listing->spellings.find(lowerCase(name));
    if (found == listing->spellings.end())
        return {};
    return found->second;
}

std::optional<std::string> FolderListingCache::resolve(const std::string& rootFolder, std::string_view gamePath)
{
    return Os::resolvePathIgnoringCase(rootFolder, gamePath, [this](const std::string& folder, std::string_view name) {
        return spellingsOf(folder, name);
    });
}
