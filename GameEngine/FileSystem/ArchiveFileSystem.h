#pragma once
// ArchiveFileSystem (TheArchiveFileSystem): the mounted content sources in priority order. A name is
// served by the first source holding it. The source list is guarded by a mutex and published as
// immutable snapshots: a reader takes the current snapshot and works on it without the lock, a
// mount publishes a new one. Open files do not depend on the snapshot they came from.
//
// Priority (highest first) is one table, MOUNT_ORDER: mods (in mount order, first mounted highest),
// texture packs, the tier pack, free content, patch archives (name begins with "patch"), expansion
// archives (name ends with "tq.big"), the other archives. Within a group other than mods the first
// in case-insensitive name order wins. Loose files rank above all of it (FileSystem).

#include "GameEngine/Common/Singletons.h" // TheArchiveFileSystem
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/FileSystem/ArchiveSource.h"
#include "GameEngine/FileSystem/FileName.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class MountGroup : int {
    Mod,
    TexturePack,
    TierPack,
    FreeContent,
    PatchArchive,
    ExpansionArchive,
    BaseArchive,
};

// Highest priority first.
inline constexpr MountGroup MOUNT_ORDER[] = {
    MountGroup::Mod,          MountGroup::TexturePack,      MountGroup::TierPack,    MountGroup::FreeContent,
    MountGroup::PatchArchive, MountGroup::ExpansionArchive, MountGroup::BaseArchive,
};

// The group of one of the game's own archives by its file name: "patch…" before "…tq.big" before
// the rest (case ignored).
MountGroup gameArchiveGroup(std::string_view archiveFileName);

// One problem met while mounting the active mods.
struct ModProblem {
    enum Kind : int { MISSING = 0, OTHER_GAME = 1, UNREADABLE = 2, PARTIAL = 3, PACKAGE = 4, MANIFEST = 5 };
    AsciiString modName;
    int kind = MISSING;
    int number = 0;     // fills the first "%d" of the kind's text
    AsciiString detail; // may be empty
};

struct MountedSource {
    std::shared_ptr<const Engine::Vfs::ArchiveSource> source;
    MountGroup group = MountGroup::BaseArchive;
    int sequence = 0;    // mount order
    AsciiString modName; // the mod's name when mounted as a mod
};

class ArchiveSnapshot {
public:
    struct Located {
        const MountedSource* mounted;
        const Engine::Vfs::ArchiveEntry* entry;
    };
    // Keyed by fileNameKey; found by FileNameLookupKey without building a string.
    using Index = std::unordered_map<std::string, Located, FileNameKeyHash, std::equal_to<>>;

    const std::vector<MountedSource>& sources() const { return m_sources; }
    // The first source holding the name, or null.
    const Located* find(std::string_view name) const;
    // Every name of the snapshot, each with the source that serves it (unordered).
    const Index& index() const { return m_index; }

private:
    friend class ArchiveFileSystem;
    // Fills the lookup table from the index.
    void buildLookup();
    const Located* findKey(std::string_view key) const;

    // Open addressing over the index for lookups, kept small for the cache: a slot holds part of the
    // key's hash and the number of its name; the names' keys lie end to end in one text.
    struct Slot {
        uint32_t hashTag = 0;
        uint32_t name = 0; // 1-based; 0: empty slot
    };
    std::vector<MountedSource> m_sources; // priority order
    Index m_index;
    std::vector<Slot> m_lookup;                // size a power of two, above 1.5 times the names
    std::vector<const Located*> m_lookupNames; // per name number - 1
    std::vector<uint32_t> m_keyEnds;           // per name number - 1: end of its key in m_keys
    std::string m_keys;
};

class ArchiveFileSystem {
public:
    ArchiveFileSystem();
    ArchiveFileSystem(const ArchiveFileSystem&) = delete;
    ArchiveFileSystem& operator=(const ArchiveFileSystem&) = delete;

    // Adds a source in its group's place and publishes a new snapshot.
    void mountSource(std::shared_ptr<const Engine::Vfs::ArchiveSource> source, MountGroup group,
                     const AsciiString& modName = AsciiString());
    // Removes every source, the mod list and the problems.
    void unmountAll();

    std::shared_ptr<const ArchiveSnapshot> snapshot() const;

    bool doesFileExist(std::string_view name) const;
    // Opens an entry for reading (write access gives null); the caller closes (and so frees) the file.
    // When a named entry cannot be read, `reason` (when given) says why.
    File* openFile(std::string_view name, int access, std::string* reason = nullptr) const;
    bool getFileInfo(std::string_view name, FileInfo& info) const;
    // Adds the matching names below `folder` (see FileSystem::getFileListInDirectory).
    void getFileListInDirectory(std::string_view folder, std::string_view pattern, FilenameList& list,
                                bool searchSubfolders) const;
    // The name of the source serving the file (a folder source's path), or "".
    AsciiString getArchiveFilenameForFile(std::string_view name) const;
    // The file's path on the disk when a folder source serves it; "" inside an archive or when unknown.
    AsciiString getDiskPathForFile(std::string_view name) const;
    // Opens the file (read, binary) only when the source serving it was mounted as a mod, else null.
    File* openModFile(std::string_view name) const;

    // Mods: the problems met while mounting them, and the list of mounted mods ("name" or
    // "name@version" entries, comma-separated; empty without mods). The mod tag saved with games is
    // the same text.
    std::vector<ModProblem> getModProblems() const;
    void addModProblem(const ModProblem& problem);
    AsciiString mountedModList() const;
    AsciiString getModTag() const { return mountedModList(); }
    void setMountedModList(const AsciiString& list);

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const ArchiveSnapshot> m_snapshot;
    int m_nextSequence = 0;
    std::vector<ModProblem> m_modProblems;
    AsciiString m_modList;
};
