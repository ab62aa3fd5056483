// Texts received in lobby messages: decoding never crashes, yields no control characters and no
// unpaired surrogates, and what it yields encodes to valid UTF-8 that decodes to the same text.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "Platform/Os/PathEncoding.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using Fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const UnicodeString text = unicodeFromUtf8(bytes);
    check(text.getLength() <= static_cast<int>(MAX_RECEIVED_TEXT_BYTES));
    for (int i = 0; i < text.getLength(); ++i)
        check(text.getCharAt(i) >= 32 && text.getCharAt(i) != 127);
    const std::string encoded = utf8FromUnicode(text);
    check(Os::isValidUtf8(encoded));
    if (encoded.size() <= MAX_RECEIVED_TEXT_BYTES)
        check(unicodeFromUtf8(encoded) == text);
    check(playerNameFromUtf8(bytes).getLength() <= MAX_PLAYER_NAME_CHARACTERS);
    check(isCleanPlayerName(cleanPlayerName(text)));
    return 0;
}
