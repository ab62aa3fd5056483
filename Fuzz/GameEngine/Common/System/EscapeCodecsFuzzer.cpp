// Escaped user names are read from the settings file: decoding any text must stay within its
// limits, and escaping then decoding must give the text back.
#include "GameEngine/Common/System/EscapeCodecs.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const AsciiString text(bytes.c_str());

    if (unescapeAsciiString(text).getLength() > 1023 || unescapeUnicodeString(text).getLength() > 1023)
        std::abort();

    const AsciiString escaped = escapeAsciiString(text);
    if (escaped.getLength() > ESCAPED_PLACES)
        std::abort();
    if (text.getLength() <= ESCAPED_PLACES / 3 && !(unescapeAsciiString(escaped) == text))
        std::abort();

    const UnicodeString wide(reinterpret_cast<const char16_t*>(bytes.data()), static_cast<int>(size / 2));
    const AsciiString escapedWide = escapeUnicodeString(wide);
    if (escapedWide.getLength() > ESCAPED_PLACES)
        std::abort();
    if (wide.getLength() <= ESCAPED_PLACES / 6 && !(unescapeUnicodeString(escapedWide) == wide))
        std::abort();
    return 0;
}
