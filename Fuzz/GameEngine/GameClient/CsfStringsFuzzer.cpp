// A compiled string file from the game data: parsed whole, every text folded as the text manager
// stores it. A file that parses keeps every limit of the format.

#include "GameEngine/GameClient/StringFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CsfStrings strings;
    const int result = loadCsfStrings({data, size}, strings);
    if (result < CSF_OK || result > CSF_TOO_LONG)
        std::abort();
    if (result == CSF_OK && strings.entries.size() > (size - CSF_HEADER_SIZE) / 12)
        std::abort();
    for (const StringEntry& entry : strings.entries) {
        if (entry.label.size() > CSF_MAX_LABEL_LENGTH || entry.text.size() > CSF_MAX_TEXT_LENGTH ||
            entry.speech.size() > CSF_MAX_SPEECH_LENGTH)
            std::abort();
        if (foldBlanks(entry.text).size() > entry.text.size())
            std::abort();
    }
    return 0;
}
