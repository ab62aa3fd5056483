/*
 * Supplies the device's side of the window manager: it creates the windows, names the draw
 * callbacks and caches the images that borders and push button overlays use. Both image caches
 * fill on first use and then serve the same arrays for the manager's lifetime. Y3DGameWindow's
 * border drawing reaches this class through a cast of TheWindowManager and reads the pieces by
 * their BorderPiece index.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"

#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGadgetDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindow.h"

namespace {

// The order must match the BorderPiece enum, because borderImages stores the image of name i at
// index i. A new piece needs its name at the same position, or the pieces after it show the wrong
// image.
constexpr const char* BorderImageNames[Y3DGameWindowManager::NUM_BORDER_PIECES] = {
    "BorderCornerUL", "BorderCornerUR", "BorderCornerLL", "BorderCornerLR",   "BorderLeft",   "BorderLeftShort",
    "BorderTop",      "BorderTopShort", "BorderRight",    "BorderRightShort", "BorderBottom", "BorderBottomShort"};

} // namespace

// Inside this destructor virtual calls still reach this class's overrides; by the time the base
// destructor runs they no longer do.
Y3DGameWindowManager::~Y3DGameWindowManager()
{
    // The windows go while their class's draw functions still exist.
    destroyAllWindows();
}

GameWindow* Y3DGameWindowManager::allocateWindow()
{
    return new Y3DGameWindow; // from the "Y3DGameWindow" pool
}

WindowDrawCallback Y3DGameWindowManager::getDefaultDraw()
{
    return Y3DGameWinDefaultDraw;
}

const std::array<const Image*, Y3DGameWindowManager::NUM_BORDER_PIECES>& Y3DGameWindowManager::borderImages()
{
    if (!m_borderImagesFound) {
        // The flag is set whatever the lookups find, so an image that is missing now is not
        // searched for again on later draws.
        m_borderImagesFound = true;
        ++m_borderLookups;
        for (int32_t i = 0; i < NUM_BORDER_PIECES; ++i)
            m_borderImages[static_cast<std::size_t>(i)] = findImage(AsciiString(BorderImageNames[i]));
    }
    return m_borderImages;
}

const std::array<const Image*, 2>& Y3DGameWindowManager::overlayStateImages()
{
    if (!m_overlayStateImagesFound) {
        m_overlayStateImagesFound = true;
        // Index 0 is the pushed overlay and index 1 the highlighted one; callers depend on that
        // order.
        m_overlayStateImages = {findImage(AsciiString("Cameo_push")), findImage(AsciiString("Cameo_hilited"))};
    }
    return m_overlayStateImages;
}

// clang-format off
WindowDrawCallback Y3DGameWindowManager::getPushButtonImageDrawFunc() { return Y3DGadgetPushButtonImageDraw; }
// These getters return plain function pointers with no manager bound to them. A callback that
// needs the manager has to go through TheWindowManager, as Y3DGameWinDefaultDraw does.
WindowDrawCallback Y3DGameWindowManager::getPushButtonDrawFunc() { return Y3DGadgetPushButtonDraw; }
WindowDrawCallback Y3DGameWindowManager::getCheckBoxImageDrawFunc() { return Y3DGadgetCheckBoxImageDraw; }
WindowDrawCallback Y3DGameWindowManager::getCheckBoxDrawFunc() { return Y3DGadgetCheckBoxDraw; }
WindowDrawCallback Y3DGameWindowManager::getRadioButtonImageDrawFunc() { return Y3DGadgetRadioButtonImageDraw; }
WindowDrawCallback Y3DGameWindowManager::getRadioButtonDrawFunc() { return Y3DGadgetRadioButtonDraw; }
WindowDrawCallback Y3DGameWindowManager::getTabControlImageDrawFunc() { return Y3DGadgetTabControlImageDraw; }
WindowDrawCallback Y3DGameWindowManager::getTabControlDrawFunc() { return Y3DGadgetTabControlDraw; }
WindowDrawCallback Y3DGameWindowManager::getListBoxImageDrawFunc() { return Y3DGadgetListBoxImageDraw; }
WindowDrawCallback Y3DGameWindowManager::getListBoxDrawFunc() { return Y3DGadgetListBoxDraw; }
WindowDrawCallback Y3DGameWindowManager::getComboBoxImageDrawFunc() { return Y3DGadgetComboBoxImageDraw; }
WindowDrawCallback Y3DGameWindowManager::getComboBoxDrawFunc() { return Y3DGadgetComboBoxDraw; }
WindowDrawCallback Y3DGameWindowManager::getHorizontalSliderImageDrawFunc() { return Y3DGadgetHorizontalSliderImageDraw; }
WindowDrawCallback Y3DGameWindowManager::getHorizontalSliderDrawFunc() { return Y3DGadgetHorizontalSliderDraw; }
WindowDrawCallback Y3DGameWindowManager::getProgressBarImageDrawFunc() { return Y3DGadgetProgressBarImageDraw; }
WindowDrawCallback Y3DGameWindowManager::getProgressBarDrawFunc() { return Y3DGadgetProgressBarDraw; }
WindowDrawCallback Y3DGameWindowManager::getStaticTextImageDrawFunc() { return Y3DGadgetStaticTextImageDraw; }
WindowDrawCallback Y3DGameWindowManager::getStaticTextDrawFunc() { return Y3DGadgetStaticTextDraw; }
WindowDrawCallback Y3DGameWindowManager::getTextEntryImageDrawFunc() { return Y3DGadgetTextEntryImageDraw; }
WindowDrawCallback Y3DGameWindowManager::getTextEntryDrawFunc() { return Y3DGadgetTextEntryDraw; }
WindowDrawCallback Y3DGameWindowManager::getVerticalSliderImageDrawFunc() { return Y3DGadgetVerticalSliderImageDraw; }
// The plain vertical slider draws as the horizontal one.
WindowDrawCallback Y3DGameWindowManager::getVerticalSliderDrawFunc() { return Y3DGadgetHorizontalSliderDraw; }
// clang-format on
