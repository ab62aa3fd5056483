/*
 * Converts map paths between the form used on this machine and a portable one. Both directions
 * test the start of the path against known folders, swap that start for another and keep only the
 * last one or two parts of the rest. A path that matches no folder passes through, but is still
 * lower-cased.
 */
#include "GameEngine/Settings/MapPaths.h"

#include <cstring>

namespace {

// The text after the last backslash (the whole text without one).
const char* afterLastBackslash(const char* text)
{
    const char* last = std::strrchr(text, '\\');
    return last ? last + 1 : text;
}

// The last two parts of a path: the text after its second-to-last backslash, the whole path when it
// has fewer than two.
const char* lastTwoParts(const char* text)
{
    // "C:\Data\Maps\Foo\Foo.map" gives "Foo\Foo.map": the scan walks back from the last backslash
    // to the one before it.
    const char* last = std::strrchr(text, '\\');
    if (last == nullptr) {
        return text;
    }
    for (const char* p = last; p > text;) {
        --p;
        if (*p == '\\') {
            return p + 1;
        }
    }
    return text;
}

AsciiString lowered(AsciiString text)
{
    text.toLower();
    return text;
}

} // namespace

AsciiString saveFolderOf(const AsciiString& userDataFolder)
{
    AsciiString folder = userDataFolder;
    folder.concat("Save\\");
    return folder;
}

AsciiString portableMapPath(const AsciiString& path, const AsciiString& userDataFolder)
{
    AsciiString userMaps = userDataFolder;
    userMaps.concat("Maps");

    AsciiString result;
    if (path.startsWithNoCase(saveFolderOf(userDataFolder).str())) {
        result = "Save\\";
        // With an empty user data folder `userMaps` is just "Maps", so this branch takes those
        // paths and the next one is never reached.
        result.concat(afterLastBackslash(path.str()));
    } else if (path.startsWithNoCase("Maps")) {
        result = "Maps\\";
        result.concat(lastTwoParts(path.str()));
    } else if (path.startsWithNoCase(userMaps.str())) {
        result = "UserData\\Maps\\";
        result.concat(lastTwoParts(path.str()));
    } else {
        result = path;
    }
    return lowered(result);
}

// With the folder "C:\Data\", "userdata\maps\foo\foo.map" becomes "c:\data\maps\foo\foo.map". For
// saves only the file name survives; folders between "Save\" and it are dropped.
AsciiString realMapPath(const AsciiString& path, const AsciiString& userDataFolder)
{
    AsciiString result;
    if (path.startsWithNoCase("Save\\")) {
        result = saveFolderOf(userDataFolder);
        result.concat(afterLastBackslash(path.str()));
    } else if (path.startsWithNoCase("Maps\\")) {
        result = "Maps\\";
        result.concat(lastTwoParts(path.str()));
    } else if (path.startsWithNoCase("UserData\\Maps\\")) {
        result = userDataFolder;
        result.concat("Maps\\");
        result.concat(lastTwoParts(path.str()));
    } else {
        result = path;
    }
    return lowered(result);
}
