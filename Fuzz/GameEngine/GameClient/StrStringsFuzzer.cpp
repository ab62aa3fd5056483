// A plain-text string file from the game data or a map: parsed whole, every text unescaped and
// folded as the text manager stores it.

#include "GameEngine/GameClient/StringFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<StringEntry> entries;
    loadStrStrings({data, size}, entries);
    for (const StringEntry& entry : entries) {
        if (entry.label.empty() || entry.label.size() > STR_MAX_LINE_LENGTH || entry.text.size() > STR_MAX_TEXT_SCAN ||
            entry.speech.size() > STR_MAX_SPEECH_LENGTH + 1)
            std::abort();
        const std::u16string stored = foldBlanks(unescapeStrText(entry.text));
        if (stored.size() > entry.text.size() || (!stored.empty() && stored.back() == u' '))
            std::abort();
    }
    return 0;
}
