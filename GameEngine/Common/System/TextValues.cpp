/*
 * Parses decimal numbers and yes settings out of text, and renders arbitrary bytes as printable
 * ASCII. The digit loop lives in readDecimal; wholeDecimal adds a whole-word check to it and
 * readDecimalInt a clamp. No state is kept between calls, so a caller reading several numbers
 * carries its position in pos.
 */
#include "GameEngine/Common/System/TextValues.h"

#include "Platform/Os/PathText.h"

#include <algorithm>
#include <climits>

namespace {

// Small enough that ten times this plus a digit still fits in long long, so the loop in
// readDecimal cannot overflow however many digits come.
constexpr long long Saturation = 1LL << 40;

} // namespace

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool readDecimal(std::string_view text, std::size_t& pos, long long& value)
{
    std::size_t at = pos;
    while (at < text.size() && isAsciiSpace(text[at]))
        ++at;
    bool negative = false;
    // Only the local at moves past the sign, so a lone "-" fails below with pos unchanged.
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at >= text.size() || text[at] < '0' || text[at] > '9')
        return false;
    long long magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        magnitude = std::min(magnitude * 10 + (text[at] - '0'), Saturation);
    value = negative ? -magnitude : magnitude;
    pos = at;
    return true;
}

std::optional<long long> wholeDecimal(std::string_view word)
{
    // Leading blanks must be refused here because readDecimal would skip them.
    if (word.empty() || isAsciiSpace(word.front()))
        return std::nullopt;
    std::size_t pos = 0;
    long long value = 0;
    if (!readDecimal(word, pos, value) || pos != word.size())
        return std::nullopt;
    return value;
}

bool isYes(std::string_view value)
{
    return Os::equalsIgnoringAsciiCase(value, "yes");
}

bool isYes(const std::optional<std::string>& value)
{
    return value && isYes(std::string_view(*value));
}

bool readDecimalInt(std::string_view text, std::size_t& pos, int& value)
{
    long long read = 0;
    if (!readDecimal(text, pos, read))
        return false;
    // Clamping comes before the narrowing cast: 3000000000 becomes INT_MAX.
    value = static_cast<int>(std::clamp<long long>(read, INT_MIN, INT_MAX));
    return true;
}

std::string printableText(std::string_view text, std::size_t limit)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size() < limit ? text.size() : limit);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Reached only if a byte beyond the limit exists, so a text of exactly limit bytes gets no
        // dots.
        if (i == limit) {
            shown += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 32 && byte < 127) {
            shown += static_cast<char>(byte);
        } else {
            // High four bits first, then the low four: byte 10 gives "\x0A".
            shown += "\\x";
            shown += Hex[byte >> 4];
            shown += Hex[byte & 15];
        }
    }
    return shown;
}
