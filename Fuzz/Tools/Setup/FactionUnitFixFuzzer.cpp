// The object definitions data fix on arbitrary bytes: the lines always join back to the text, a fix
// only ever removes bytes, and only its own run-time errors escape (anything else ends the run).
#include "Tools/Setup/DataFixes.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string joined;
    for (const orvsetup::TextLine& line : orvsetup::splitLines(text)) {
        if (line.content.find('\n') != std::string_view::npos ||
            (line.terminator != "\n" && line.terminator != "\r\n" && !line.terminator.empty()))
            std::abort();
        joined.append(line.content).append(line.terminator);
    }
    if (joined != text)
        std::abort();
    try {
        const std::string fixed = orvsetup::fixFactionUnitText(text);
        if (fixed.size() >= text.size())
            std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
