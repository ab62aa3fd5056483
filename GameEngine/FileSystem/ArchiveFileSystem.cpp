/*
 * Resolves file names to entries of the mounted sources. A mount copies the source list, inserts
 * the new source by priority, rebuilds the index and the lookup table, and swaps the snapshot
 * pointer under the mutex. Queries take that pointer, find the entry and ask the source that holds
 * it. Priority is thus settled at mount time, and a lookup never compares sources. The mod list
 * and mod problems share the mutex but are not part of the snapshot.
 */
#include "GameEngine/FileSystem/ArchiveFileSystem.h"

#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/FileSystem/Mods.h"

#include "Platform/Os/PathText.h"

#include <algorithm>

namespace {

// The rank is the position in MOUNT_ORDER, so PatchArchive gives 4. A group absent from the table
// would rank behind all the others.
int groupRank(MountGroup group)
{
    for (std::size_t i = 0; i < std::size(MOUNT_ORDER); ++i)
        if (MOUNT_ORDER[i] == group)
            return static_cast<int>(i);
    return static_cast<int>(std::size(MOUNT_ORDER));
}

bool mountsBefore(const MountedSource& a, const MountedSource& b)
{
    const int rankA = groupRank(a.group);
    const int rankB = groupRank(b.group);
    if (rankA != rankB)
        return rankA < rankB;
    // Mods skip the name comparison, so their mount order alone decides. In other groups only the
    // last path component is compared, and equal names fall back to the mount sequence.
    if (a.group != MountGroup::Mod) {
        const int byName = compareFileNames(Os::fileNameOf(a.source->getName()), Os::fileNameOf(b.source->getName()));
        if (byName != 0)
            return byName < 0;
    }
    return a.sequence < b.sequence;
}

// Opens the entry a snapshot located, marked delete-on-close; null when it cannot be read.
File* openLocated(const ArchiveSnapshot::Located& located, int access, std::string* reason = nullptr)
{
    File* file = located.mounted->source->openEntry(*located.entry, access, reason);
    if (file != nullptr)
        file->deleteOnClose();
    return file;
}

} // namespace

MountGroup gameArchiveGroup(std::string_view archiveFileName)
{
    const std::string key = fileNameKey(archiveFileName);
    // Tested before the suffix, so "patchtq.big" counts as a patch archive.
    if (key.rfind("patch", 0) == 0)
        return MountGroup::PatchArchive;
    // The length test keeps the subtraction from wrapping around on names shorter than six
    // characters.
    if (key.size() >= 6 && key.compare(key.size() - 6, 6, "tq.big") == 0)
        return MountGroup::ExpansionArchive;
    return MountGroup::BaseArchive;
}

const ArchiveSnapshot::Located* ArchiveSnapshot::find(std::string_view name) const
{
    const FileNameLookupKey key(name);
    return findKey(key.view());
}

const ArchiveSnapshot::Located* ArchiveSnapshot::findKey(std::string_view key) const
{
    // A snapshot that never went through buildLookup, such as the one made by the constructor or
    // unmountAll, has no slots. The mask below would then wrap to the largest value and index past
    // the table.
    if (m_lookup.empty())
        return nullptr;
    // The low bits of the hash pick the first slot and the upper 32 bits form the tag, so most
    // colliding names are passed over without comparing text.
    const std::size_t hash = FileNameKeyHash()(key);
    const auto tag = static_cast<uint32_t>(hash >> 32);
    const std::size_t mask = m_lookup.size() - 1;
    // Linear probing that wraps at the table's end. It ends because buildLookup leaves free slots,
    // and since names are never removed, an empty slot proves that the key is absent.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& probe = m_lookup[slot];
        if (probe.name == 0)
            return nullptr;
        if (probe.hashTag != tag)
            continue;
        // A key begins where the previous one ends: name 3 spans m_keyEnds[1] to m_keyEnds[2], and
        // name 1 begins at 0.
        const uint32_t begin = probe.name > 1 ? m_keyEnds[probe.name - 2] : 0;
        const uint32_t end = m_keyEnds[probe.name - 1];
        if (std::string_view(m_keys.data() + begin, end - begin) == key)
            return m_lookupNames[probe.name - 1];
    }
}

void ArchiveSnapshot::buildLookup()
{
    // Doubling from 16 keeps the size a power of two, which the mask needs, with room for one and
    // a half times the names: 11 names need 16 slots and get 16, while 12 need 18 and get 32.
    std::size_t size = 16;
    while (size < m_index.size() + m_index.size() / 2)
        size *= 2;
    m_lookup.assign(size, Slot{});
    m_lookupNames.clear();
    m_keyEnds.clear();
    m_keys.clear();
    m_lookupNames.reserve(m_index.size());
    m_keyEnds.reserve(m_index.size());
    const std::size_t mask = size - 1;
    for (const auto& [key, located] : m_index) {
        // Points into the index's own nodes, so m_index must not lose or replace elements once
        // this table is built.
        m_lookupNames.push_back(&located);
        m_keys += key;
        m_keyEnds.push_back(static_cast<uint32_t>(m_keys.size()));
        const std::size_t hash = FileNameKeyHash()(key);
        std::size_t slot = hash & mask;
        // No key comparison is needed here, because the keys of the index are already unique.
        while (m_lookup[slot].name != 0)
            slot = (slot + 1) & mask;
        // Taken after the push, so the first name gets number 1 and 0 remains the mark of an empty
        // slot.
        m_lookup[slot] = Slot{static_cast<uint32_t>(hash >> 32), static_cast<uint32_t>(m_lookupNames.size())};
    }
}

ArchiveFileSystem::ArchiveFileSystem() : m_snapshot(std::make_shared<ArchiveSnapshot>()) {}

void ArchiveFileSystem::mountSource(std::shared_ptr<const Engine::Vfs::ArchiveSource> source, MountGroup group,
                                    const AsciiString& modName)
{
    if (!source)
        return;
    // Held for the whole rebuild. Two mounts at once would otherwise start from the same list, and
    // the later swap would drop the other's source.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto next = std::make_shared<ArchiveSnapshot>();
    next->m_sources = m_snapshot->m_sources;
    MountedSource mounted{std::move(source), group, m_nextSequence++, modName};
    // The move is only a cast until insert runs, so upper_bound still sees the filled `mounted`.
    // The insertion must precede indexing, because the index stores pointers to elements of this
    // vector.
    next->m_sources.insert(std::upper_bound(next->m_sources.begin(), next->m_sources.end(), mounted, mountsBefore),
                           std::move(mounted));
    std::size_t total = 0;
    for (const MountedSource& each : next->m_sources)
        total += each.source->entries().size();
    next->m_index.reserve(total);
    // A mod's own description is no game file.
    static const std::string manifestKey = fileNameKey(MOD_MANIFEST_NAME);
    // Sources are visited from highest to lowest priority and emplace keeps an existing key, so
    // the first source holding a name wins. The entry pointers stay valid because the snapshot
    // shares ownership of its sources.
    for (const MountedSource& each : next->m_sources)
        for (const Engine::Vfs::ArchiveEntry& entry : each.source->entries())
            if (each.group != MountGroup::Mod || entry.key != manifestKey)
                next->m_index.emplace(entry.key, ArchiveSnapshot::Located{&each, &entry});
    next->buildLookup();
    m_snapshot = std::move(next);
}

void ArchiveFileSystem::unmountAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Readers that still hold the old snapshot keep its sources alive. The sequence counter runs
    // on, which is harmless as only the relative order counts.
    m_snapshot = std::make_shared<ArchiveSnapshot>();
    m_modProblems.clear();
    m_modList.clear();
}

std::shared_ptr<const ArchiveSnapshot> ArchiveFileSystem::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_snapshot;
}

bool ArchiveFileSystem::doesFileExist(std::string_view name) const
{
    // Looked up under the lock rather than through a copy of the snapshot: two atomic updates of
    // its count fewer on the most frequent call.
    const FileNameLookupKey key(name);
    // The key is built before locking, so the mutex covers only the probe.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_snapshot->findKey(key.view()) != nullptr;
}

File* ArchiveFileSystem::openFile(std::string_view name, int access, std::string* reason) const
{
    if ((access & File::WRITE) != 0)
        return nullptr;
    // `current` must outlive the use of `located`, which points into it; another thread may
    // publish a new snapshot meanwhile.
    const std::shared_ptr<const ArchiveSnapshot> current = snapshot();
    const ArchiveSnapshot::Located* located = current->find(name);
    // An access of 0 is taken as READ. For an unknown name the result is null and `reason` is left
    // untouched.
    return located == nullptr ? nullptr : openLocated(*located, access == 0 ? File::READ : access, reason);
}

bool ArchiveFileSystem::getFileInfo(std::string_view name, FileInfo& info) const
{
    const std::shared_ptr<const ArchiveSnapshot> current = snapshot();
    const ArchiveSnapshot::Located* located = current->find(name);
    if (located == nullptr)
        return false;
    info.set(located->entry->size, located->entry->fileTime);
    return true;
}

void ArchiveFileSystem::getFileListInDirectory(std::string_view folder, std::string_view pattern, FilenameList& list,
                                               bool searchSubfolders) const
{
    const std::shared_ptr<const ArchiveSnapshot> current = snapshot();
    std::string prefix = fileNameKey(folder);
    // The closing separator stops folder "data" from matching "database\x". An empty folder leaves
    // the prefix empty, so the whole index is considered.
    if (!prefix.empty() && prefix.back() != '\\')
        prefix += '\\';
    for (const auto& [key, located] : current->index()) {
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The entry's own spelling of the part below the folder (its key has the same separators
        // once runs are collapsed; the name may hold runs, so walk it by separators).
        const std::string& name = located.entry->name;
        std::size_t skip = 0;
        std::size_t keyAt = 0;
        // Steps through name and key together, counting a run of separators as one key character.
        // For prefix "data\ini\" (9 characters) and name "Data\\INI\Object.ini", `skip` ends at 10
        // and "Object.ini" remains.
        while (keyAt < prefix.size() && skip < name.size()) {
            if (Os::isPathSeparator(name[skip])) {
                while (skip < name.size() && Os::isPathSeparator(name[skip]))
                    ++skip;
                ++keyAt;
            } else {
                ++skip;
                ++keyAt;
            }
        }
        const std::string_view relative = std::string_view(name).substr(skip);
        // A separator left in the remainder means that the file lies in a subfolder.
        if (!searchSubfolders && relative.find_first_of("\\/") != std::string_view::npos)
            continue;
        // The pattern is tested against the bare file name, not against the subfolders before it.
        if (!Os::matchesWildcard(Os::fileNameOf(relative), pattern))
            continue;
        list.insert(listedPath(folder, relative));
    }
}

AsciiString ArchiveFileSystem::getArchiveFilenameForFile(std::string_view name) const
{
    const std::shared_ptr<const ArchiveSnapshot> current = snapshot();
    const ArchiveSnapshot::Located* located = current->find(name);
    return located == nullptr ? AsciiString() : AsciiString(located->mounted->source->getName().c_str());
}

AsciiString ArchiveFileSystem::getDiskPathForFile(std::string_view name) const
{
    const std::shared_ptr<const ArchiveSnapshot> current = snapshot();
    const ArchiveSnapshot::Located* located = current->find(name);
    if (located == nullptr)
        return AsciiString();
    return AsciiString(located->mounted->source->diskPathOf(*located->entry).c_str());
}

File* ArchiveFileSystem::openModFile(std::string_view name) const
{
    const std::shared_ptr<const ArchiveSnapshot> current = snapshot();
    const ArchiveSnapshot::Located* located = current->find(name);
    // Mods come first in MOUNT_ORDER, so a name indexed from any mod is served by a mod. Another
    // group here means that no mod supplies it.
    if (located == nullptr || located->mounted->group != MountGroup::Mod)
        return nullptr;
    return openLocated(*located, File::READ | File::BINARY);
}

std::vector<ModProblem> ArchiveFileSystem::getModProblems() const
{
    // The caller gets a copy made under the lock, so later additions do not disturb it.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_modProblems;
}

void ArchiveFileSystem::addModProblem(const ModProblem& problem)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_modProblems.push_back(problem);
}

AsciiString ArchiveFileSystem::mountedModList() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_modList;
}

// Mounting does not update this text and unmountAll clears it, so it has to be set again after an
// unmount.
void ArchiveFileSystem::setMountedModList(const AsciiString& list)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_modList = list;
}
