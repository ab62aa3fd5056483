// Portable and real map paths.

#include "GameEngine/Settings/MapPaths.h"

#include <gtest/gtest.h>

namespace {

struct MapPathCase {
    const char* userData;
    const char* real;
    const char* portable;  // portableMapPath(real)
    const char* realAgain; // realMapPath(portable)
};

TEST(MapPaths, ConvertBetweenRealAndPortableForms)
{
    const MapPathCase cases[] = {
        {"C:\\Users\\Ann\\", "C:\\Users\\Ann\\Save\\00000003.map", "save\\00000003.map",
         "c:\\users\\ann\\save\\00000003.map"},
        {"C:\\Users\\Ann\\", "Maps\\Alpine\\Alpine.map", "maps\\alpine\\alpine.map", "maps\\alpine\\alpine.map"},
        {"C:\\Users\\Ann\\", "C:\\Users\\Ann\\Maps\\Mine\\Mine.map", "userdata\\maps\\mine\\mine.map",
         "c:\\users\\ann\\maps\\mine\\mine.map"},
        // Fewer than two backslashes: the whole path follows the root word.
        {"C:\\Users\\Ann\\", "Maps\\Lone.map", "maps\\maps\\lone.map", "maps\\maps\\lone.map"},
        {"C:\\Users\\Ann\\", "D:\\Elsewhere\\X.map", "d:\\elsewhere\\x.map", "d:\\elsewhere\\x.map"},
        // Without a user-data folder the save folder is "Save\" under the working folder.
        {"", "Save\\00000001.map", "save\\00000001.map", "save\\00000001.map"},
    };
    for (const MapPathCase& c : cases) {
        SCOPED_TRACE(c.real);
        const AsciiString portable = portableMapPath(c.real, c.userData);
        EXPECT_STREQ(portable.str(), c.portable);
        EXPECT_STREQ(realMapPath(portable, c.userData).str(), c.realAgain);
    }
    EXPECT_STREQ(saveFolderOf("").str(), "Save\\");
}

} // namespace
