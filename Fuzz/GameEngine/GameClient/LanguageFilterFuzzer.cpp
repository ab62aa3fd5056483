// The language filter's word list from the game data, and the text it masks. The input is split at
// its first zero byte pair on an even offset: the word list before it, the text (UTF-16 units) after.
// Masking never changes a text's length.

#include "GameEngine/GameClient/LanguageFilter.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::size_t split = size & ~std::size_t(1);
    for (std::size_t i = 0; i + 1 < size; i += 2)
        if (data[i] == 0 && data[i + 1] == 0) {
            split = i;
            break;
        }
    static LanguageFilter filter;
    filter.loadWordList(std::span<const uint8_t>(data, split));

    std::u16string text;
    for (std::size_t i = split + 2; i + 1 < size && text.size() < UnicodeString::MAX_LENGTH; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    UnicodeString value(text.data(), static_cast<int>(text.size()));
    filter.filterText(value);
    if (static_cast<std::size_t>(value.getLength()) != text.size())
        std::abort();
    return 0;
}
