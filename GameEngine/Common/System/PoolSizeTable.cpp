/*
 * Keeps the pool rows in one vector and, at the same index in a second, the file line that last
 * set each row, so the two must grow together. Override text comes from disk through loadOverrides
 * or from memory through applyOverrides, and both pass it line by line to applyOverrideLine.
 * Searches run front to back and stop at the first match, which gives an earlier row precedence
 * over a later one of the same name. poolCountLimit does not read the table; it works from the
 * block size.
 */
#include "GameEngine/Common/System/PoolSizeTable.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/TextValues.h"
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
constexpr const char* FILE_NAME = "MemoryPools.ini";

std::size_t skipSpace(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && isAsciiSpace(text[pos]))
        ++pos;
    return pos;
}

// One "%d"; values beyond the int range are clamped to it.
int normaliseCount(int count, std::string_view pool, const char* which, int lineNumber)
{
    // Zero and negative counts from the file end here too, raised to the minimum without a log
    // line.
    if (count <= MIN_COUNT)
        return MIN_COUNT;
    if (count > MaxPoolBlockCount) {
        logFormat(LogCategory::Memory, LogLevel::Warn,
                  "%s line %d: %s count %d of pool %s is above the limit; using %d", FILE_NAME, lineNumber, which,
                  count, std::string(pool).c_str(), MaxPoolBlockCount);
        return MaxPoolBlockCount;
    }
    // Rounds up to a multiple of 4: 5 gives 8 and 8 stays 8. The limit is itself a multiple of 4,
    // so rounding after the check above cannot pass it.
    return (count + 3) & ~3;
}

} // namespace

int poolCountLimit(std::size_t blockSize)
{
    // Rounds the block up to 16 bytes; the lower bound keeps a size of 0 from dividing by zero
    // below. For 1000 bytes this gives 1008, 266305 of which fit in a slab, cut to 266304.
    const std::size_t rounded = std::max<std::size_t>((blockSize + 15) & ~std::size_t{15}, 16);
    const std::size_t bySize = (MaxPoolSlabBytes / rounded) & ~std::size_t{3};
    // The minimum wins over the slab limit: blocks of 100 MiB give 0 above and still return 4.
    return static_cast<int>(std::clamp<std::size_t>(bySize, MIN_COUNT, MaxPoolBlockCount));
}

PoolSizeTable::PoolSizeTable()
    : rows_(builtInPoolSizeRows().begin(), builtInPoolSizeRows().end()), overrideLines_(rows_.size(), 0)
{}

std::string PoolSizeTable::countSource(std::string_view name) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (name != rows_[i].name)
            continue;
        if (overrideLines_[i] == 0)
            return "the built-in pool table";
        // Appended in place: g++ 12 warns of a copy past a temporary's bounds in the chained form.
        std::string source = FILE_NAME;
        source.append(" line ").append(std::to_string(overrideLines_[i]));
        return source;
    }
    return "no pool table row";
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
    overrideLines_.push_back(0);
}

bool PoolSizeTable::applyOverrideLine(std::string_view line, int lineNumber)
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
    // Both numbers are read before a row is touched, so a line that lacks one changes nothing.
    // Text after the second number is ignored.
    if (!readDecimalInt(line, pos, initialCount) || !readDecimalInt(line, pos, overflowCount))
        return false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        PoolSizeRow& row = rows_[i];
        if (Os::equalsIgnoringAsciiCase(name, row.name)) {
            row.initialCount = normaliseCount(initialCount, row.name, "initial", lineNumber);
            row.overflowCount = normaliseCount(overflowCount, row.name, "overflow", lineNumber);
            // 0 is countSource's mark for a row no file line has set, so both callers here number
            // lines from 1.
            overrideLines_[i] = lineNumber;
            return true;
        }
    }
    return false;
}

int PoolSizeTable::applyOverrides(std::string_view iniText)
{
    int changed = 0;
    int lineNumber = 0;
    while (!iniText.empty()) {
        const std::size_t end = iniText.find('\n');
        changed += applyOverrideLine(iniText.substr(0, end), ++lineNumber);
        // A last line without a newline needs its own case: npos + 1 wraps to 0, which would
        // remove nothing and loop forever.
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
    int lineNumber = 0;
    for (std::string line; std::getline(file, line);)
        applyOverrideLine(line, ++lineNumber);
    return true;
}
