/*
 * Turns names into small integer keys and back, with one exact and one case-ignoring hash table
 * over a shared list of names. Both lookups go through intern under the lock, and a key is the
 * name's position in the list plus one. LazyNameKey keeps a key together with the number of the
 * generator that gave it, and asks again when the current generator has another number.
 */
#include "GameEngine/Common/System/NameKeyGenerator.h"

#include "GameEngine/Common/System/ErrorCodes.h"
#include "Platform/Os/PathText.h"

#include <cstring>

NameKeyGenerator* TheNameKeyGenerator = nullptr;

namespace {

// The largest key handed out; -1 (0xFFFFFFFF) is never a key.
constexpr NameKeyType LAST_KEY = 0xFFFFFFFEu;

// Hashing and comparing must fold alike, or equal names would land in different buckets. The
// unsigned result keeps a negative char from sign-extending into the hash.
unsigned char foldCase(char c, bool ignoreCase)
{
    return static_cast<unsigned char>(ignoreCase ? Os::asciiLower(c) : c);
}

std::size_t bucketOf(const char* name, bool ignoreCase)
{
    uint32_t hash = 2166136261u; // FNV-1a
    for (; *name; ++name)
        hash = (hash ^ foldCase(*name, ignoreCase)) * 16777619u;
    return hash % NameKeyGenerator::HASH_BUCKETS;
}

bool sameName(const char* a, const char* b, bool ignoreCase)
{
    for (;; ++a, ++b) {
        if (foldCase(*a, ignoreCase) != foldCase(*b, ignoreCase))
            return false;
        // Both characters are equal here, so one test ends both names; "Tank" and "Tanks" already
        // differ at the terminator.
        if (*a == '\0')
            return true;
    }
}

// Generators made so far in the process.
std::atomic<uint32_t> generatorsMade{0};

// The next generator's number; never 0, which stands for "not asked yet".
uint32_t nextGeneration()
{
    uint32_t generation = 0;
    // When the counter wraps, the sum is 0 and a second draw gives 1. Relaxed order is enough
    // because only distinct numbers matter.
    while (generation == 0)
        generation = generatorsMade.fetch_add(1, std::memory_order_relaxed) + 1;
    return generation;
}

} // namespace

NameKeyGenerator::NameKeyGenerator() : m_generation(nextGeneration())
{
    m_exact.heads.assign(HASH_BUCKETS, -1);
    m_noCase.heads.assign(HASH_BUCKETS, -1);
}

NameKeyType NameKeyGenerator::nameToKey(const char* name)
{
    if (!name || !*name)
        return NAMEKEY_INVALID;
    const std::lock_guard<std::mutex> lock(m_lock);
    return intern(m_exact, name, false);
}

NameKeyType NameKeyGenerator::nameToKeyNoCase(const char* name)
{
    if (!name || !*name)
        return NAMEKEY_INVALID;
    const std::lock_guard<std::mutex> lock(m_lock);
    return intern(m_noCase, name, true);
}

AsciiString NameKeyGenerator::keyToName(NameKeyType key) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (key == NAMEKEY_INVALID || key > m_names.size())
        return AsciiString();
    return m_names[key - 1];
}

// The caller holds m_lock. A first exact "Tank" gets key 1; a case-ignoring "TANK" then gets key
// 2, because the tables do not see each other's entries, and a later "tank" there finds 2, whose
// stored name is "TANK".
NameKeyType NameKeyGenerator::intern(Table& table, const char* name, bool ignoreCase)
{
    const std::size_t bucket = bucketOf(name, ignoreCase);
    for (int32_t entry = table.heads[bucket]; entry >= 0; entry = table.next[entry]) {
        const NameKeyType key = table.keys[entry];
        if (sameName(m_names[key - 1].str(), name, ignoreCase))
            return key;
    }
    // Tested before anything is added; entry indices must fit the int32_t links.
    if (m_names.size() >= LAST_KEY || table.keys.size() >= static_cast<std::size_t>(INT32_MAX))
        throw ERROR_OUT_OF_MEMORY;

    m_names.emplace_back(name);
    const auto key = static_cast<NameKeyType>(m_names.size());
    table.keys.push_back(key);
    // Takes the old head before it is replaced: if entry 9 joins a chain headed by 4, next[9] is 4
    // and the head becomes 9.
    table.next.push_back(table.heads[bucket]);
    table.heads[bucket] = static_cast<int32_t>(table.keys.size() - 1);
    return key;
}

NameKeyType LazyNameKey::key() const
{
    NameKeyGenerator* generator = TheNameKeyGenerator;
    // Nothing is cached here, so a call made once a generator exists still gets the real key.
    if (generator == nullptr)
        return NAMEKEY_INVALID;
    const uint64_t cached = m_cached.load(std::memory_order_acquire);
    if (static_cast<uint32_t>(cached >> 32) == generator->generation())
        return static_cast<NameKeyType>(cached);
    const NameKeyType key = generator->nameToKey(m_name);
    // Number and key share one atomic word, so a reader cannot pair one generator's number with
    // another's key: number 2 and key 5 give 0x0000000200000005. Threads racing on one generator
    // store the same value.
    m_cached.store(uint64_t{generator->generation()} << 32 | key, std::memory_order_release);
    return key;
}
