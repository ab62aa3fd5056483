#pragma once
// Y3DGameWindowManager: the window manager of the device. It makes Y3DGameWindows and answers the
// device draw functions; everything else is the base's. Without a window (HeadlessDisplay) it
// routes the same and its drawing draws nothing.
//
// Main thread only.

#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include <array>

class Y3DGameWindowManager : public GameWindowManager {
public:
    // The border pieces in look-up order.
    enum BorderPiece : int32_t {
        BORDER_CORNER_UL,
        BORDER_CORNER_UR,
        BORDER_CORNER_LL,
        BORDER_CORNER_LR,
        BORDER_LEFT,
        BORDER_LEFT_SHORT,
        BORDER_TOP,
        BORDER_TOP_SHORT,
        BORDER_RIGHT,
        BORDER_RIGHT_SHORT,
        BORDER_BOTTOM,
        BORDER_BOTTOM_SHORT,
        NUM_BORDER_PIECES
    };

    Y3DGameWindowManager() = default;
    ~Y3DGameWindowManager() override;

    // A window from the "Y3DGameWindow" pool.
    GameWindow* allocateWindow() override;
    WindowDrawCallback getDefaultDraw() override;

    // The border images, looked up from the mapped images on the first call only (a missing one
    // stays none and draws nothing).
    const std::array<const Image*, NUM_BORDER_PIECES>& borderImages();
    // How often the images were looked up (tests).
    int32_t borderLookupCount() const { return m_borderLookups; }
    // "Cameo_push" and "Cameo_hilited", the overlays of overlay-state push buttons, looked up on the
    // first call only.
    const std::array<const Image*, 2>& overlayStateImages();

    // ---- the gadgets' device draw functions ----
    WindowDrawCallback getPushButtonImageDrawFunc() override;
    WindowDrawCallback getPushButtonDrawFunc() override;
    WindowDrawCallback getCheckBoxImageDrawFunc() override;
    WindowDrawCallback getCheckBoxDrawFunc() override;
    WindowDrawCallback getRadioButtonImageDrawFunc() override;
    WindowDrawCallback getRadioButtonDrawFunc() override;
    WindowDrawCallback getTabControlImageDrawFunc() override;
    WindowDrawCallback getTabControlDrawFunc() override;
    WindowDrawCallback getListBoxImageDrawFunc() override;
    WindowDrawCallback getListBoxDrawFunc() override;
    WindowDrawCallback getComboBoxImageDrawFunc() override;
    WindowDrawCallback getComboBoxDrawFunc() override;
    WindowDrawCallback getHorizontalSliderImageDrawFunc() override;
    WindowDrawCallback getHorizontalSliderDrawFunc() override;
    WindowDrawCallback getVerticalSliderImageDrawFunc() override;
    WindowDrawCallback getVerticalSliderDrawFunc() override;
    WindowDrawCallback getProgressBarImageDrawFunc() override;
    WindowDrawCallback getProgressBarDrawFunc() override;
    WindowDrawCallback getStaticTextImageDrawFunc() override;
    WindowDrawCallback getStaticTextDrawFunc() override;
    WindowDrawCallback getTextEntryImageDrawFunc() override;
    WindowDrawCallback getTextEntryDrawFunc() override;

private:
    std::array<const Image*, NUM_BORDER_PIECES> m_borderImages{};
    bool m_borderImagesFound = false;
    int32_t m_borderLookups = 0;
    std::array<const Image*, 2> m_overlayStateImages{};
    bool m_overlayStateImagesFound = false;
};
