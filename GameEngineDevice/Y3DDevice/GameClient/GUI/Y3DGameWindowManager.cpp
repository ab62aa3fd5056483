#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"

#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindow.h"

namespace {

constexpr const char* BorderImageNames[Y3DGameWindowManager::NUM_BORDER_PIECES] = {
    "BorderCornerUL", "BorderCornerUR", "BorderCornerLL",  "BorderCornerLR",   "BorderLeft",   "BorderLeftShort",
    "BorderTop",      "BorderTopShort", "BorderRight",     "BorderRightShort", "BorderBottom", "BorderBottomShort"};

} // namespace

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
        m_borderImagesFound = true;
        ++m_borderLookups;
        for (int32_t i = 0; i < NUM_BORDER_PIECES; ++i)
            m_borderImages[static_cast<std::size_t>(i)] = findImage(AsciiString(BorderImageNames[i]));
    }
    return m_borderImages;
}
