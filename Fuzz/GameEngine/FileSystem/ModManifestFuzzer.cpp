// mod.txt text and mod list texts from arbitrary bytes, and a parsed manifest's texts as the
// options screen's mods page shows them (a mod's texts are arguments, never formats).
#include "GameEngine/FileSystem/Mods.h"
#include "GameEngine/GameClient/Menus/OptionsModsPage.h"

#include <cstdlib>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ModManifest manifest = parseModManifest(text);
    const UnicodeString shown = modDescriptionText(manifest.description, manifest.author);
    // Each UTF-8 byte gives at most one UTF-16 unit; the author line adds a line feed and a blank.
    if (shown.getLength() > manifest.description.getLength() + manifest.author.getLength() + 2)
        std::abort();
    modText(manifest.displayName);
    modsDisplayText(AsciiString(std::string(text).c_str()));
    joinModList(splitModList(text));
    formatModListForDisplay(text);
    modListsMatch(text, text.substr(size / 2));
    return 0;
}
