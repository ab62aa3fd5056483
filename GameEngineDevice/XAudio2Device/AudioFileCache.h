#pragma once
// AudioFileCache: the decoded PCM the audio device plays from. A file is decoded once and kept
// under its name with a count of the voices (and other users) that hold it; every voice of the same
// file plays the same buffer. Sound effects stay decoded after their last use while they fit under
// the byte limit, the oldest unused ones making room for new files; music is never counted against
// the limit and is freed when its last user lets go.
//
// The data pointer of an entry is the handle the device keeps for a voice: it gives back exactly
// that pointer to releaseFile, and findEntry finds the entry by it.
//
// Entries are kept in the order of an 8-bucket hash table of the names (h = h x 5 + byte, the bucket
// count doubling when the entries outnumber the buckets): a new entry goes just before the first
// entry of its bucket, or at the end when its bucket is empty. Eviction walks that order.
//
// A file that is missing or cannot be read is also reported once in the engine log (a warning naming
// the file, the first time its name fails; at most MaxReportedFiles names are remembered, and the
// names beyond them are summed up in one last line), since the audio log is off by default.
//
// Every operation but findEntry holds the cache's own mutex (one per cache, never shared with other
// processes) while it runs. The device calls from the engine's thread.

#include "GameEngineDevice/XAudio2Device/SoundDecoding.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

class AudioEventRTS;
class AudioManager;

struct CachedSoundFile {
    DecodedSound decodedSound;
    int32_t references = 0;
    uint32_t footprint = 0;         // bytes counted against the limit
    bool countsAgainstLimit = true; // false for music
};

class AudioFileCache {
public:
    static constexpr std::size_t InitialBuckets = 8;
    static constexpr std::size_t MaxReportedFiles = 256;

    // `manager` (may be null) writes the audio log lines and closes the voices of files still held
    // when the cache goes.
    explicit AudioFileCache(AudioManager* manager);
    // Closes the voices of every entry still referenced (closeSamplesUsingFile), then frees all.
    virtual ~AudioFileCache();
    AudioFileCache(const AudioFileCache&) = delete;
    AudioFileCache& operator=(const AudioFileCache&) = delete;

    // The PCM of the file of the event's current play portion, with one more reference; null when
    // there is nothing to play or the file cannot be used (the reason is in the audio log).
    const uint8_t* loadFile(const AudioEventRTS& event);
    // Gives one reference back; null is ignored. Music goes at its last release.
    void releaseFile(const void* data);
    // The entry whose data is `data`, or null. Takes no lock.
    const CachedSoundFile* findEntry(const void* data) const;

    void setMaxBytes(uint32_t limit);
    uint64_t usedBytes() const;
    uint32_t maxBytes() const;
    // The file of the event's current play portion; empty when it is done.
    static std::string portionFileName(const AudioEventRTS& event);
    // The hash of a name that places it in a bucket.
    static uint32_t nameHash(const std::string& name);
    // The engine-log warning for a file that cannot be used, the first time its name fails:
    // "sound file <name> <problem> (<event>)".
    void reportUnreadable(const std::string& name, const char* problem, const char* eventName);

private:
    struct Node {
        std::string name;
        uint32_t hash = 0;
        CachedSoundFile file;
    };
    using Order = std::list<Node>;

    // Evicts unreferenced entries in order until the used bytes fit; false when they cannot.
    bool makeRoom();
    void insert(Node node);
    void erase(Order::iterator node);
    void log(const char* format, const char* a, const char* b) const;

    AudioManager* m_manager;
    Order m_order;
    std::unordered_map<std::string, Order::iterator> m_byName;
    std::unordered_map<const void*, Order::iterator> m_byData;
    std::size_t m_buckets = InitialBuckets;
    uint64_t m_usedBytes = 0;
    uint32_t m_maxBytes = 0;
    mutable std::mutex m_mutex;
    std::mutex m_reportedMutex;
    std::unordered_set<std::string> m_reported; // names already warned about
};
