#include "GameEngine/FileSystem/FolderListingCache.h"

#include "Platform/Os/PathEncoding.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace {

std::string lowerCase(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::string childPath(const std::string& folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    path += name;
    return path;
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
    listing->changed = info.st_mtim;
    listing->trusted = now.tv_sec - info.st_mtim.tv_sec >= 2;
    DIR* dir = opendir(diskFolder.c_str());
    if (dir == nullptr)
        return nullptr;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            listing->spellings[lowerCase(name)].emplace_back(name);
    }
    closedir(dir);
    for (auto& [key, names] : listing->spellings)
        std::sort(names.begin(), names.end());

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
    std::vector<std::string> spellings = found->second;
    // The exact spelling first, the others stay in byte order.
    std::stable_partition(spellings.begin(), spellings.end(), [name](const std::string& s) { return s == name; });
    return spellings;
}

bool FolderListingCache::resolveFrom(const std::string& folder, const std::vector<std::string_view>& components,
                                     std::size_t index, std::string& result)
{
    if (index == components.size()) {
        result = folder;
        return true;
    }
    if (components[index] == ".")
        return resolveFrom(folder, components, index + 1, result);
    for (const std::string& spelling : spellingsOf(folder, components[index]))
        if (resolveFrom(childPath(folder, spelling), components, index + 1, result))
            return true;
    return false;
}

std::optional<std::string> FolderListingCache::resolve(const std::string& rootFolder, std::string_view gamePath)
{
    const std::string path = Os::pathAsUtf8(gamePath);
    if (Os::isRootedPath(path) || Os::hasDriveLetter(path))
        return std::nullopt;
    std::vector<std::string_view> components;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || Os::isPathSeparator(path[i])) {
            if (i > start)
                components.push_back(std::string_view(path).substr(start, i - start));
            start = i + 1;
        }
    }
    for (const std::string_view component : components)
        if (component == "..")
            return std::nullopt;
    std::string result;
    if (!resolveFrom(rootFolder, components, 0, result))
        return std::nullopt;
    return result;
}
