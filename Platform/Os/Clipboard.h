#pragma once
// The system clipboard's text, over SDL's clipboard (SDL video must be initialised; without it the
// clipboard reads empty and writes fail). Clipboard text comes from outside the program: a read is
// bounded and never ends inside a surrogate pair. Main thread only.

#include <cstddef>
#include <string>
#include <string_view>

namespace Os {

inline constexpr std::size_t MaxClipboardTextUnits = 1024;

// The clipboard's text as UTF-16, at most MaxClipboardTextUnits units (a pair that the limit would
// split is left out whole); empty when the clipboard holds no text.
std::u16string readClipboardText();
// Puts `text` on the clipboard as UTF-8; false when the clipboard refused it.
bool writeClipboardText(std::u16string_view text);

// The first `limit` units of `text`, one fewer when the last of them begins a surrogate pair.
std::u16string boundedUtf16(std::u16string_view text, std::size_t limit);

} // namespace Os
