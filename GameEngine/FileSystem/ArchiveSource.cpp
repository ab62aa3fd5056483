/*
 * Holds what the kinds of archive source share: the entry list with its index by folded name, the
 * check for overlapping data, and the reporting of a refused archive.
 */
#include "GameEngine/FileSystem/ArchiveSource.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/FileName.h"

#include <algorithm>

namespace Engine::Vfs {

std::string overlappingEntries(std::vector<DataRange>& ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const DataRange& a, const DataRange& b) { return a.begin < b.begin; });
    const DataRange* reaching = nullptr; // the range reaching furthest so far
    for (const DataRange& range : ranges) {
        if (range.begin == range.end)
            continue;
        // Ends are exclusive: [0, 10) and [10, 20) pass, while [0, 10) and [9, 12) are reported.
        // Sorting by begin makes one comparison per range enough.
        if (reaching != nullptr && range.begin < reaching->end)
            return "entries " + printableText(reaching->name) + " and " + printableText(range.name) + " share data";
        if (reaching == nullptr || range.end > reaching->end)
            reaching = &range;
    }
    return {};
}

const ArchiveEntry* ArchiveSource::findEntry(std::string_view name) const
{
    const auto found = m_index.find(fileNameKey(name));
    return found == m_index.end() ? nullptr : &m_entries[found->second];
}

void ArchiveSource::addEntry(ArchiveEntry entry)
{
    entry.key = fileNameKey(entry.name);
    // The size before the push is the new entry's position. For a key already present, emplace
    // changes nothing and `where` leads to the old position, which the later entry takes over.
    const auto [where, inserted] = m_index.emplace(entry.key, m_entries.size());
    if (inserted)
        m_entries.push_back(std::move(entry));
    else
        m_entries[where->second] = std::move(entry);
}

// Returning nullptr_t lets a caller with any pointer-like result return this call directly.
std::nullptr_t ArchiveSource::refuse(const std::string& archiveName, const std::string& reason, std::string* error)
{
    logFormat(LogCategory::IO, LogLevel::Warn, "archive refused: %s (%s)", printableText(archiveName).c_str(),
              reason.c_str());
    if (error != nullptr)
        *error = reason;
    return nullptr;
}

} // namespace Engine::Vfs
