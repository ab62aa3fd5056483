// A language's header templates and mapped images are files of the game data, which mods replace:
// any bytes read as "HeaderTemplate" and "MappedImage" blocks must end in a clean load or a reported
// error, the fonts made from the templates must respect the library's size limits (point sizes from
// data never reach the device outside 1..100), and images redefined in place must keep the records
// read before.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/HeaderTemplate.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Loads every font it is asked for; a size outside 1..100 reaching it is a fault.
class CheckingFontLibrary final : public FontLibrary {
public:
    bool loadFontData(GameFont* font) override
    {
        if (font->pointSize < 1 || font->pointSize > 100)
            std::abort();
        return true;
    }
};

struct TemplateWorld {
    TemplateWorld()
    {
        Fuzz::useScratchEngineLog();
        TheFontLibrary = &fonts;
        TheGlobalLanguageData = &language;
        language.setDisplayScale(2.0f);
        load("MappedImage Kept\n  TextureWidth = 64\n  Coords = Left:0 Top:0 Right:32 Bottom:16\nEnd\n");
        kept = images.findImageByName("Kept");
        if (kept == nullptr)
            std::abort(); // the redefinition check below would check nothing
    }
    void load(std::string_view text)
    {
        INI ini(definitionBlockTable());
        ini.loadOpenFile(Tests::memoryFile(text, "Data\\english\\HeaderTemplate.ini"),
                         "Data\\english\\HeaderTemplate.ini", INI_LOAD_NORMAL, nullptr);
    }
    CheckingFontLibrary fonts;
    GlobalLanguage language{nullptr, nullptr, nullptr};
    ImageCollection images;
    const Image* kept = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TemplateWorld* world = new TemplateWorld();
    HeaderTemplateManager templates(nullptr, nullptr);
    try {
        world->load(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const INIException&) {
    } catch (ErrorCode) {
    }
    templates.populateGameFonts();
    templates.onResolutionChanged();
    if (world->images.findImageByName("kept") != world->kept)
        std::abort(); // a redefinition changes the record in place
    return 0;
}
