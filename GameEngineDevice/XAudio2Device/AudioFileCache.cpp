/*
 * Keeps decoded sounds in one list, with two maps of iterators into it, by name and by PCM
 * pointer. loadFile returns a cached buffer or decodes the file, charges its size against the
 * limit, evicts unused entries if needed and inserts it; releaseFile takes the pointer back and
 * drops the reference. The list and both maps must change together, which insert and erase see to.
 * Those two and makeRoom take no lock themselves and rely on the caller holding m_mutex.
 */
#include "GameEngineDevice/XAudio2Device/AudioFileCache.h"

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

AudioFileCache::AudioFileCache(AudioManager* manager) : m_manager(manager) {}

AudioFileCache::~AudioFileCache()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Voices still playing from a buffer are closed first, while the buffer exists; clearing the
    // list below frees it.
    for (Node& node : m_order)
        if (node.file.references != 0 && m_manager != nullptr)
            m_manager->closeSamplesUsingFile(node.file.decodedSound.pcmData.get());
    m_byData.clear();
    m_byName.clear();
    m_order.clear();
}

uint32_t AudioFileCache::nameHash(const std::string& name)
{
    // Unsigned arithmetic wraps on long names. For "ab" the result is 97 x 5 + 98 = 583, which is
    // bucket 7 of 8.
    uint32_t h = 0;
    for (const char c : name)
        h = h * 5 + static_cast<uint32_t>(static_cast<unsigned char>(c));
    return h;
}

void AudioFileCache::log(const char* format, const char* a, const char* b) const
{
    if (m_manager != nullptr)
        m_manager->audioLog(format, a, b);
}

std::string AudioFileCache::portionFileName(const AudioEventRTS& event)
{
    switch (event.getPlayPortion()) {
    case PP_Attack: return event.getAttackFileName().str();
    case PP_Sound: return event.getFileName().str();
    case PP_Decay: return event.getDecayFileName().str();
    default: return std::string();
    }
}

void AudioFileCache::reportUnreadable(const std::string& name, const char* problem, const char* eventName)
{
    // A separate mutex is needed because loadFile calls this while holding m_mutex, which cannot
    // be locked twice by one thread.
    std::lock_guard<std::mutex> lock(m_reportedMutex);
    // The set holds up to 256 names plus one marker. The 257th distinct failure writes the closing
    // line and brings the size to 257, after which this test returns at once.
    if (m_reported.size() > MaxReportedFiles || m_reported.count(name) != 0)
        return;
    if (m_reported.size() == MaxReportedFiles) {
        m_reported.insert(std::string()); // the one entry past the limit marks the last line written
        logFormat(LogCategory::Audio, LogLevel::Warn, "more sound files cannot be read; they are no longer reported");
        return;
    }
    m_reported.insert(name);
    logFormat(LogCategory::Audio, LogLevel::Warn, "sound file %s %s (%s)", name.c_str(), problem, eventName);
}

const uint8_t* AudioFileCache::loadFile(const AudioEventRTS& event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (event.getPlayPortion() == PP_Done)
        return nullptr;
    const std::string name = portionFileName(event);
    if (const auto hit = m_byName.find(name); hit != m_byName.end()) {
        // A hit shares the existing buffer and charges nothing more, so each successful loadFile
        // needs its own releaseFile.
        ++hit->second->file.references;
        return hit->second->file.decodedSound.pcmData.get();
    }

    const char* eventName = event.getEventName().str();
    std::optional<DecodedSound> sound;
    if (isCompressedSoundName(name)) {
        sound = decodeCompressedFile(name);
    } else {
        if (name.empty())
            return nullptr;
        File* file = TheFileSystem != nullptr ? TheFileSystem->openFile(name, 0) : nullptr;
        if (file == nullptr) {
            log("file missing %s (%s)", name.c_str(), eventName);
            reportUnreadable(name, "missing", eventName);
            return nullptr;
        }
        std::size_t size = 0;
        const std::unique_ptr<char[]> bytes = file->readEntireAndClose(&size);
        if (bytes != nullptr)
            sound = parseWave(reinterpret_cast<const uint8_t*>(bytes.get()), size);
    }
    if (!sound.has_value()) {
        log("file not readable %s (%s)", name.c_str(), eventName);
        reportUnreadable(name, "not readable", eventName);
        return nullptr;
    }
    // A positional event needs a single channel. The decoded data is dropped here without being
    // cached or charged.
    if (event.isPositional() && sound->channels > 1) {
        log("3D file not mono %s (%s)", name.c_str(), eventName);
        return nullptr;
    }

    Node node;
    node.name = name;
    node.hash = nameHash(name);
    node.file.footprint = sound->byteLength;
    node.file.references = 1;
    const AudioEventInfo* info = event.getEventInfo();
    // An event without info is treated as a sound effect and counted.
    node.file.countsAgainstLimit = info == nullptr || info->m_soundType != AT_Music;
    if (node.file.countsAgainstLimit) {
        // The size is charged before eviction so makeRoom sees the total to bring down. With a
        // limit of 1000, 900 used and a new file of 300, it evicts until 1200 has fallen to 1000
        // or less. The new node is not in the list yet, so it cannot be chosen as a victim.
        m_usedBytes += node.file.footprint;
        if (m_usedBytes > m_maxBytes && !makeRoom()) {
            // Only the new file's charge is taken back; entries evicted before makeRoom gave up
            // stay evicted.
            m_usedBytes -= node.file.footprint;
            if (m_manager != nullptr)
                m_manager->audioLog("cache full %llu/%u, dropped %s (%u bytes)",
                                    static_cast<unsigned long long>(m_usedBytes), m_maxBytes, name.c_str(),
                                    node.file.footprint);
            return nullptr;
        }
    }
    node.file.decodedSound = std::move(*sound);
    // Moving the node hands over ownership of the buffer without relocating it, so this pointer
    // remains the entry's key after insert.
    const uint8_t* data = node.file.decodedSound.pcmData.get();
    insert(std::move(node));
    return data;
}

void AudioFileCache::insert(Node node)
{
    // The table grows before the entry that would outnumber its buckets; the order stays.
    if (m_order.size() + 1 > m_buckets)
        m_buckets *= 2;
    // With 8 entries the ninth doubles the buckets to 16, and a hash of 29 moves from bucket 5 to
    // 13. Entries already in the list are not rearranged, so one bucket's entries need not be
    // adjacent afterwards.
    const std::size_t bucket = node.hash % m_buckets;
    Order::iterator place = m_order.end();
    for (auto it = m_order.begin(); it != m_order.end(); ++it)
        if (it->hash % m_buckets == bucket) {
            place = it;
            break;
        }
    const auto inserted = m_order.insert(place, std::move(node));
    // List iterators stay valid while other entries are inserted or erased, which lets both maps
    // store them.
    m_byName.emplace(inserted->name, inserted);
    m_byData.emplace(inserted->file.decodedSound.pcmData.get(), inserted);
}

void AudioFileCache::erase(Order::iterator node)
{
    // The map entries go first because their keys are read from the node that the last step
    // destroys.
    m_byData.erase(node->file.decodedSound.pcmData.get());
    m_byName.erase(node->name);
    m_order.erase(node);
}

bool AudioFileCache::makeRoom()
{
    while (m_usedBytes > m_maxBytes) {
        // Each round starts again at the front, so the first unreferenced entry in list order
        // goes, whatever its size or last use.
        auto victim = m_order.begin();
        while (victim != m_order.end() &&
               (victim->file.references != 0 || victim->file.decodedSound.pcmData == nullptr))
            ++victim;
        if (victim == m_order.end())
            return false;
        // Entries that were never charged give nothing back, and the min keeps the unsigned total
        // from wrapping below zero.
        if (victim->file.countsAgainstLimit)
            m_usedBytes -= std::min<uint64_t>(m_usedBytes, victim->file.footprint);
        erase(victim);
    }
    return true;
}

void AudioFileCache::releaseFile(const void* data)
{
    if (data == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_byData.find(data);
    if (found == m_byData.end())
        return;
    CachedSoundFile& file = found->second->file;
    if (file.references <= 0)
        return;
    --file.references;
    // Uncounted entries are freed at their last release, since eviction is driven by the limit.
    // Counted ones stay at zero references, still charged, ready for a later hit.
    if (file.references == 0 && !file.countsAgainstLimit)
        erase(found->second);
}

const CachedSoundFile* AudioFileCache::findEntry(const void* data) const
{
    const auto found = m_byData.find(data);
    // The result points into the list node and is valid only until that entry is erased.
    return found == m_byData.end() ? nullptr : &found->second->file;
}

void AudioFileCache::setMaxBytes(uint32_t limit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Lowering the limit frees nothing by itself; eviction waits for the next counted file that
    // has to be decoded.
    m_maxBytes = limit;
}

uint64_t AudioFileCache::usedBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_usedBytes;
}

uint32_t AudioFileCache::maxBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maxBytes;
}
