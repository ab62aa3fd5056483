/*
 * Gives game file names one canonical form for hashing and ordering, and checks and joins relative
 * paths. The folding rule exists as a string builder, as a buffer version working on eight
 * characters at a time, and as a direct comparison. They must agree for every name, or a file
 * stored under one spelling would not be found or sorted under another.
 */
#include "GameEngine/FileSystem/FileName.h"

#include <cstring>

#include "Platform/Os/PathText.h"

std::string fileNameKey(std::string_view name)
{
    std::string key;
    key.reserve(name.size());
    for (const char c : name) {
        const char folded = foldFileNameChar(c);
        // Only a separator following a separator is dropped: "Data//INI\A.ini" becomes
        // "data\ini\a.ini".
        if (folded == '\\' && !key.empty() && key.back() == '\\')
            continue;
        key += folded;
    }
    return key;
}

namespace {

constexpr uint64_t EVERY_BYTE = 0x0101010101010101ull;
constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;

// High bit of each byte of `word` that equals `value`.
constexpr uint64_t bytesEqual(uint64_t word, unsigned char value)
{
    // A matching byte becomes zero here. The next step adds 0x7F to the low seven bits of each
    // byte, which sets the high bit for anything but zero and cannot carry into the neighbouring
    // byte.
    const uint64_t x = word ^ (EVERY_BYTE * value);
    return ~(((x & ~HIGH_BITS) + ~HIGH_BITS) | x) & HIGH_BITS;
}

// Eight characters folded as foldFileNameChar folds each.
uint64_t foldWord(uint64_t word)
{
    const uint64_t low7 = word & ~HIGH_BITS;
    // The sums set a byte's high bit from 'A' on and from '[' on: 'A' is 0x41 + 0x3F = 0x80, while
    // 'Z' is 0x5A + 0x25 = 0x7F. Bytes above 127 are masked out by ~word and stay unchanged.
    const uint64_t atLeastA = low7 + EVERY_BYTE * (0x80 - 'A');
    const uint64_t aboveZ = low7 + EVERY_BYTE * (0x80 - 'Z' - 1);
    const uint64_t upper = atLeastA & ~aboveZ & ~word & HIGH_BITS;
    word |= upper >> 2; // + 0x20
    return word ^ ((bytesEqual(word, '/') >> 7) * ('/' ^ '\\'));
}

} // namespace

std::size_t foldFileNameKey(std::string_view name, char* out, std::size_t capacity)
{
    // The raw length is tested, before runs are closed up, so a name may be refused although its
    // key would fit.
    if (name.size() > capacity)
        return capacity + 1;
    // Eight characters at a time, noting whether two separators meet; the rest one by one.
    std::size_t i = 0;
    uint64_t doubled = 0;
    uint64_t previousSeparators = 0;
    for (; i + 8 <= name.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, name.data() + i, 8);
        word = foldWord(word);
        std::memcpy(out + i, &word, 8);
        const uint64_t separators = bytesEqual(word, '\\');
        // Shifting by one byte sets each separator against the character after it, and the last
        // byte of the previous word against the first of this one. This takes the first character
        // to be in the lowest byte.
        doubled |= separators & ((separators << 8) | (previousSeparators >> 56));
        previousSeparators = separators;
    }
    bool afterSeparator = (previousSeparators >> 63) != 0;
    for (; i < name.size(); ++i) {
        out[i] = foldFileNameChar(name[i]);
        const bool separator = out[i] == '\\';
        doubled |= separator && afterSeparator;
        afterSeparator = separator;
    }
    if (doubled == 0)
        return name.size();
    // A run of separators counts as one: close up the folded text.
    std::size_t length = 0;
    // Closing up in place works because the write position never passes the read position.
    afterSeparator = false;
    for (std::size_t j = 0; j < name.size(); ++j) {
        const bool separator = out[j] == '\\';
        if (!(separator && afterSeparator))
            out[length++] = out[j];
        afterSeparator = separator;
    }
    return length;
}

FileNameLookupKey::FileNameLookupKey(std::string_view name)
{
    const std::size_t length = foldFileNameKey(name, m_buffer, sizeof(m_buffer));
    if (length <= sizeof(m_buffer)) {
        m_view = std::string_view(m_buffer, length);
    } else {
        // The buffer was too small, so the key is built as a string and the view points there.
        m_long = fileNameKey(name);
        m_view = m_long;
    }
}

int compareFileNames(std::string_view a, std::string_view b)
{
    // The order of fileNameKey: folded characters, a run of separators as one.
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        if (i == a.size() || j == b.size())
            return i == a.size() ? (j == b.size() ? 0 : -1) : 1;
        const auto x = static_cast<unsigned char>(foldFileNameChar(a[i]));
        const auto y = static_cast<unsigned char>(foldFileNameChar(b[j]));
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
        // After a matching separator both sides skip the rest of their run, so "a//b" equals
        // "A\b".
        if (x == '\\') {
            while (i < a.size() && foldFileNameChar(a[i]) == '\\')
                ++i;
            while (j < b.size() && foldFileNameChar(b[j]) == '\\')
                ++j;
        }
    }
}

bool isContainedRelativePath(std::string_view name)
{
    if (name.empty() || Os::hasDriveLetter(name) || Os::isPathSeparator(name.front()))
        return false;
    std::size_t start = 0;
    // The loop runs one step past the end so that the last component is checked too. "a/../b"
    // fails at its second separator, while "a..b" passes.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && static_cast<unsigned char>(name[i]) < 32)
            return false;
        if (i == name.size() || Os::isPathSeparator(name[i])) {
            const std::string_view part = name.substr(start, i - start);
            if (part == "." || part == "..")
                return false;
            start = i + 1;
        }
    }
    return true;
}

AsciiString listedPath(std::string_view folder, std::string_view relative)
{
    std::string path(folder);
    if (!path.empty() && !Os::isPathSeparator(path.back()))
        path += '\\';
    path += relative;
    return AsciiString(path.c_str(), static_cast<int>(path.size()));
}
