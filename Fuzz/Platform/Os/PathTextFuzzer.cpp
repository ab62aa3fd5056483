// Path text from game data and the user folder file: splitting, joining, wildcards and encodings
// must hold their invariants for any bytes.
#include "Platform/Os/KnownFolders.h"
#include "Platform/Os/PathEncoding.h"
#include "Platform/Os/PathText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    const std::string_view left = text.substr(0, cut), right = text.substr(cut);

    // Parts are views into the path and never longer than it.
    const std::string_view parent = Os::parentFolderOf(text);
    const std::string_view name = Os::fileNameOf(text);
    if (parent.size() > text.size() || name.size() > text.size() || Os::extensionOf(text).size() > name.size() ||
        Os::withoutExtension(text).size() > text.size())
        std::abort();
    if (Os::parentFolderOf(parent).size() > parent.size())
        std::abort();
    (void)Os::joinPath(left, right);
    (void)Os::withoutLongPathPrefix(text);
    (void)Os::matchesWildcard(left, right);

    // Any bytes widen; the narrowed result is valid UTF-8 and stable under another round.
    const std::string narrow = Os::narrowPath(Os::widenPath(text));
    if (!Os::isValidUtf8(narrow) || Os::narrowPath(Os::widenPath(narrow)) != narrow)
        std::abort();
    if (Os::isValidUtf8(text) && narrow != text)
        std::abort();

    (void)Os::userDirFromText(text, "XDG_DOCUMENTS_DIR", "/home/u");
    return 0;
}
