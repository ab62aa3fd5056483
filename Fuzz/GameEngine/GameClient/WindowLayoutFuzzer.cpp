// Layout scripts come with mods and downloaded maps: any bytes read as a layout script must end in
// a window tree (or none) that the window manager destroys cleanly, without reading outside the
// text, leaking a window or leaving one under a parent queued for destruction.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GameFont.h"
#include "Tests/Support/WindowInputDriver.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

class LayoutFonts final : public FontLibrary {
public:
    bool loadFontData(GameFont* font) override
    {
        if (font->pointSize < 1 || font->pointSize > 100)
            std::abort(); // a size from the script reached the library unchecked
        font->height = font->pointSize;
        return true;
    }
};

struct LayoutWorld {
    LayoutWorld()
    {
        Fuzz::useScratchEngineLog();
        TheFontLibrary = &fonts;
        TheMappedImageCollection = &images;
        for (const char* name : {"MainMenuRuler", "Frame"}) {
            auto* image = new Image;
            image->setName(AsciiString(name));
            images.addImage(image);
        }
    }
    Tests::WindowTestWorld world;
    LayoutFonts fonts;
    ImageCollection images;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static LayoutWorld* const layouts = new LayoutWorld;
    GameWindowManager& manager = layouts->world.manager;
    WindowLayoutInfo info;
    manager.loadWindowText(std::string_view(reinterpret_cast<const char*>(data), size), &info);
    for (GameWindow* window : info.windows)
        if (window->getParent() != nullptr)
            std::abort(); // a top-level window of the file landed under another window
    manager.destroyAllWindows();
    manager.update();
    if (manager.getWindowList() != nullptr || manager.queuedWindowCount() != 0)
        std::abort();
    return 0;
}
