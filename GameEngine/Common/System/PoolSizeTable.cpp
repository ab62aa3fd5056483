#include "GameEngine/Common/System/PoolSizeTable.h"

#include "GameEngine/Common/System/NumberText.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <optional>
#include <string>

namespace {

constexpr std::size_t MAX_NAME_CHARS = 255;
constexpr int MIN_COUNT = 4;
constexpr int LARGEST_COUNT = INT_MAX & ~3; // the largest multiple of 4 an int holds

std::size_t skipSpace(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && isAsciiSpace(text[pos]))
        ++pos;
    return pos;
}

// One "%d"; values beyond the int range are clamped to it.
bool readInt(std::string_view text, std::size_t& pos, int& value)
{
    long long read = 0;
    if (!readDecimal(text, pos, read))
        return false;
    value = static_cast<int>(std::clamp<long long>(read, INT_MIN, INT_MAX));
    return true;
}

int normaliseCount(int count)
{
    if (count <= MIN_COUNT)
        return MIN_COUNT;
    if (count > LARGEST_COUNT)
        return LARGEST_COUNT;
    return (count + 3) & ~3;
}

} // namespace

PoolSizeTable::PoolSizeTable()
    : rows_(builtInPoolSizeRows().begin(), builtInPoolSizeRows().end())
{
}

const PoolSizeRow* PoolSizeTable::findRow(std::string_view name) const
{
    for (const PoolSizeRow& row : rows_) {
        if (name == row.name)
            return &row;
    }
    return nullptr;
}

void PoolSizeTable::addRow(const char* name, int initialCount, int overflowCount)
{
    rows_.push_back({name, initialCount, overflowCount});
}

bool PoolSizeTable::applyOverrideLine(std::string_view line)
{
    std::size_t pos = skipSpace(line, 0);
    if (pos >= line.size() || line[pos] == ';')
        return false;
    const std::size_t nameStart = pos;
    while (pos < line.size() && !isAsciiSpace(line[pos]) && pos - nameStart < MAX_NAME_CHARS)
        ++pos;
    const std::string_view name = line.substr(nameStart, pos - nameStart);
    int initialCount = 0;
    int overflowCount = 0;
    if (!readInt(line, pos, initialCount) || !readInt(line, pos, overflowCount))
        return false;
    for (PoolSizeRow& row : rows_) {
        if (Os::equalsIgnoringAsciiCase(name, row.name)) {
            row.initialCount = normaliseCount(initialCount);
            row.overflowCount = normaliseCount(overflowCount);
            return true;
        }
    }
    return false;
}

int PoolSizeTable::applyOverrides(std::string_view iniText)
{
    int changed = 0;
    while (!iniText.empty()) {
        const std::size_t end = iniText.find('\n');
        changed += applyOverrideLine(iniText.substr(0, end));
        iniText.remove_prefix(end == std::string_view::npos ? iniText.size() : end + 1);
    }
    return changed;
}

bool PoolSizeTable::loadOverrides(std::string_view iniFolder)
{
    const std::optional<std::string> path = Os::resolvePathIgnoringCase(iniFolder, "MemoryPools.ini");
    if (!path)
        return false;
    std::ifstream file(*path, std::ios::binary);
    if (!file)
        return false;
    for (std::string line; std::getline(file, line);)
        applyOverrideLine(line);
    return true;
}
