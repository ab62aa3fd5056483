#pragma once
// NameKeyGenerator: interns names as small integer keys.
//
// Keys count up from 1 in order of first use; 0 (NAMEKEY_INVALID) means "no name" and is what the
// empty name gets. nameToKey compares and hashes case-sensitively; nameToKeyNoCase has its own
// table that ignores ASCII case but draws from the same counter, so a key names one spelling in
// either table. Both tables hash into 45,007 buckets. All operations are thread-safe.

#include "GameEngine/Common/System/AsciiString.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

using NameKeyType = uint32_t;
constexpr NameKeyType NAMEKEY_INVALID = 0;

class NameKeyGenerator {
public:
    static constexpr std::size_t HASH_BUCKETS = 45007;

    NameKeyGenerator();
    NameKeyGenerator(const NameKeyGenerator&) = delete;
    NameKeyGenerator& operator=(const NameKeyGenerator&) = delete;

    // The key of a name, case-sensitive; a name seen for the first time gets the next key.
    // Null or empty → NAMEKEY_INVALID. Throws ERROR_OUT_OF_MEMORY when the keys run out.
    NameKeyType nameToKey(const char* name);
    NameKeyType nameToKey(const AsciiString& name) { return nameToKey(name.str()); }

    // The key of a name ignoring ASCII case (image names); the first spelling seen is kept.
    NameKeyType nameToKeyNoCase(const char* name);
    NameKeyType nameToKeyNoCase(const AsciiString& name) { return nameToKeyNoCase(name.str()); }

    // The name a key was given for; empty for NAMEKEY_INVALID and unknown keys.
    AsciiString keyToName(NameKeyType key) const;

    // Tells generators apart over the life of the process: each one made gets the next number,
    // from 1 (an address could be reused by a later generator).
    uint32_t generation() const { return m_generation; }

private:
    struct Table {
        std::vector<int32_t> heads;    // per bucket: index of the first entry, -1 when none
        std::vector<NameKeyType> keys; // entry index → key
        std::vector<int32_t> next;     // entry index → next entry of the bucket, -1 at the end
    };

    NameKeyType intern(Table& table, const char* name, bool ignoreCase);

    const uint32_t m_generation;
    mutable std::mutex m_lock;
    Table m_exact;
    Table m_noCase;
    std::vector<AsciiString> m_names; // key - 1 → name
};

// Singleton slot of the name key generator. The engine's singleton record will own it once that
// record exists; until then engine start-up (and each test) installs an instance here. Null while
// no generator exists.
extern NameKeyGenerator* TheNameKeyGenerator;

// The key of a fixed name, asked of TheNameKeyGenerator on first use and cached; meant for
// static {name, key} pairs ("playerName", "mapName"). The cached key belongs to the generator it
// was asked of: once another generator is installed (a second engine in the same process), the
// next use asks that one. Uses may come from any thread: racing uses get the same key from the
// generator and store the same value.
class LazyNameKey {
public:
    constexpr explicit LazyNameKey(const char* name) : m_name(name) {}

    // NAMEKEY_INVALID (not cached) while no generator is installed.
    NameKeyType key() const;
    const char* name() const { return m_name; }

private:
    const char* m_name;
    // The generator's number in the high 32 bits, its key in the low ones; 0 until first asked.
    mutable std::atomic<uint64_t> m_cached{0};
};
