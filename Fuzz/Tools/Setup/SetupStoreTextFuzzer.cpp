// The store client's library list and app manifest from arbitrary bytes: the quoted strings never
// outnumber the quotes, and every library path and install folder handed on is UTF-8.
#include "Platform/Os/PathEncoding.h"
#include "Tools/Setup/StoreText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t quotes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
    if (orvsetup::extractQuotedStrings(text).size() > quotes)
        std::abort();
    for (const std::string& path : orvsetup::readLibraryFolderPaths(text))
        if (!Os::isValidUtf8(path))
            std::abort();
    if (!Os::isValidUtf8(orvsetup::readAppManifestInstallDir(text)))
        std::abort();
    return 0;
}
