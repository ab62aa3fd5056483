/*
 * Decodes the stored word list into a set of normalised words and masks the tokens of a text whose
 * normalised form is in that set. Loading and filtering must use the same normaliseWord, or listed
 * words would no longer match. Case is left alone there and folded only by the set's ordering.
 * Every load starts by emptying the set, and an empty set turns filterText into a no-op.
 */
#include "GameEngine/GameClient/LanguageFilter.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/FileSystem.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

char16_t foldCase(char16_t c)
{
    // 0xD7 is the multiplication sign; adding 0x20 would make it equal to the division sign 0xF7.
    // A real letter such as 0xC4 becomes 0xE4.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    return c;
}

// A unit that a word written with the project's mask can hold: printable, not blank, not half of a
// surrogate pair and not a non-character.
bool isWordUnit(char16_t c)
{
    return c > 0x20 && !(c >= 0x7F && c <= 0x9F) && !(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFE && c != 0xFFFF;
}

// The signs that normaliseWord replaces or drops, such as $ + @ - _ and *, are not separators, so
// a token holding them stays whole until it is normalised.
bool isTokenSeparator(char16_t c)
{
    switch (c) {
    case u' ':
    case u';':
    case u',':
    case u'.':
    case u'!':
    case u'?':
    case u':':
    case u'=':
    case u'\\':
    case u'/':
    case u'>':
    case u'<':
    case u'`':
    case u'~':
    case u'(':
    case u')':
    case u'&':
    case u'^':
    case u'%':
    case u'#':
    case u'\n':
    case u'\t': return true;
    default: return false;
    }
}

} // namespace

bool LanguageFilter::CaselessLess::operator()(const std::u16string& a, const std::u16string& b) const
{
    // Both sides are folded, so words differing only in case are equivalent and the set keeps one
    // of them.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return foldCase(x) < foldCase(y); });
}

LanguageFilter::LanguageFilter()
{
    TheLanguageFilter = this;
}

LanguageFilter::~LanguageFilter()
{
    clearSingleton(TheLanguageFilter, this);
}

void LanguageFilter::init()
{
    m_words.clear();
    if (TheFileSystem == nullptr)
        return;
    File* file = TheFileSystem->openFile(WordListFile, File::READ | File::BINARY);
    if (file == nullptr)
        return;
    std::size_t size = 0;
    const std::unique_ptr<char[]> content = file->readEntireAndClose(&size);
    if (!content)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(content.get());
    loadWordList({bytes, size});
}

bool LanguageFilter::loadWordList(std::span<const uint8_t> bytes)
{
    m_words.clear();
    // An odd last byte is ignored: 7 bytes give 3 units.
    const std::size_t units = bytes.size() / 2;
    std::u16string word;
    bool overlong = false;
    for (std::size_t i = 0; i < units; ++i) {
        // The bytes must be unsigned here, as a sign-extended low byte would overwrite the high
        // one. 0x5C followed by 0xDA gives 0xDA5C.
        const uint16_t stored = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        // Compared before unmasking, because separators are stored plain. Two in a row give an
        // empty word, which is skipped.
        if (stored == LANGDATA_SEPARATOR) {
            if (!word.empty() && !overlong)
                m_words.insert(normaliseWord(word));
            word.clear();
            overlong = false;
            continue;
        }
        // At the start of a word 0xFFFF is no end mark: it decodes to 0x25A3 and is taken as a
        // first unit.
        if (stored == LANGDATA_END && (!word.empty() || overlong))
            return true; // the end mark; the word it follows is not taken
        const char16_t unit = static_cast<char16_t>(stored ^ LANGDATA_WORD_MASK);
        // Catches plain text: an unmasked 'a' (0x0061) decodes to 0xDA3D, half of a surrogate
        // pair. Words already read are thrown away as well.
        if (!isWordUnit(unit)) {
            m_words.clear();
            logFormat(LogCategory::Client, LogLevel::Warn,
                      "Language filter: the word list fails the mask check at unit %u; no words are masked",
                      static_cast<unsigned>(i));
            return false;
        }
        // The 128th unit trips this, so a word of exactly 127 is kept. Later units are still
        // checked against the mask but not stored.
        if (word.size() == LANGDATA_MAX_WORD_LENGTH) {
            overlong = true;
            word.clear();
        }
        if (!overlong)
            word.push_back(unit);
    }
    // The data ended inside the last word: it is not taken.
    return true;
}

std::u16string LanguageFilter::normaliseWord(std::u16string_view word)
{
    std::u16string result;
    result.reserve(word.size());
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char16_t c = word[i];
        // Both letters are consumed, so "Phone" becomes "fone"; a p at the very end falls through
        // to the default case.
        if ((c == u'p' || c == u'P') && i + 1 < word.size() && (word[i + 1] == u'h' || word[i + 1] == u'H')) {
            result.push_back(u'f');
            ++i;
            continue;
        }
        // For example "7e5-t" becomes "test": 7 to t, 5 to s, and the dash dropped.
        switch (c) {
        case u'$':
        case u'5': result.push_back(u's'); break;
        case u'+':
        case u'7': result.push_back(u't'); break;
        case u'0': result.push_back(u'o'); break;
        case u'1': result.push_back(u'l'); break;
        case u'3': result.push_back(u'e'); break;
        case u'4':
        case u'@': result.push_back(u'a'); break;
        case u'6': result.push_back(u'b'); break;
        case u'-':
        case u'_':
        case u'*':
        case u'\'':
        case u'"': break;
        default: result.push_back(c); break;
        }
    }
    return result;
}

void LanguageFilter::filterText(UnicodeString& text) const
{
    if (text.isEmpty() || m_words.empty())
        return;
    std::u16string buffer(text.str(), static_cast<std::size_t>(text.getLength()));
    bool changed = false;
    std::size_t start = 0;
    while (start < buffer.size()) {
        while (start < buffer.size() && isTokenSeparator(buffer[start]))
            ++start;
        std::size_t end = start;
        while (end < buffer.size() && !isTokenSeparator(buffer[end]))
            ++end;
        // The bounds come from the raw text, not the normalised form, which may be shorter. With
        // "test" listed, "Te5-t" becomes five asterisks. Trailing separators leave end equal to
        // start and no lookup is made.
        if (end > start && m_words.count(normaliseWord(std::u16string_view(buffer).substr(start, end - start))) != 0) {
            std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(start),
                      buffer.begin() + static_cast<std::ptrdiff_t>(end), u'*');
            changed = true;
        }
        start = end;
    }
    // The text is written back only after a match.
    if (changed)
        text.set(buffer.data(), static_cast<int>(buffer.size()));
}
