/*
 * Moves text between the program's UTF-16 and SDL's UTF-8 clipboard. Both directions check first
 * that SDL video is up; reads pass through boundedUtf16() last.
 */
#include "Platform/Os/Clipboard.h"

#include "Platform/Os/PathEncoding.h"

#include <SDL.h>

namespace Os {

std::u16string boundedUtf16(std::u16string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return std::u16string(text);
    std::size_t length = limit;
    // With limit 4 and units 'a', 'b', 'c', D83D, DE00, the unit at index 3 is a high surrogate,
    // so 3 units are kept.
    if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
        --length;
    return std::u16string(text.substr(0, length));
}

std::u16string readClipboardText()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_HasClipboardText() != SDL_TRUE)
        return {};
    char* const utf8 = SDL_GetClipboardText();
    if (utf8 == nullptr)
        return {};
    // A text far beyond the limit is only decoded as far as the limit can reach (4 bytes a unit).
    std::string_view bytes(utf8);
    if (bytes.size() > MaxClipboardTextUnits * 4)
        bytes = bytes.substr(0, MaxClipboardTextUnits * 4);
    std::u16string text = boundedUtf16(widenPath(bytes), MaxClipboardTextUnits);
    // SDL allocated this copy for the caller, so it is released with SDL's own free.
    SDL_free(utf8);
    return text;
}

bool writeClipboardText(std::u16string_view text)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_SetClipboardText(narrowPath(text).c_str()) == 0;
}

} // namespace Os
