#pragma once
// Y3DInGameUI: the device form of the in-game interface. Its draw runs the interface's pre-draw,
// the device hint drawing (joins with the hints' issue) and the post-draw, then repaints the
// windows. The device tactical view joins with the device view; until then the client's headless
// view stays the tactical view.
//
// Main thread only.

#include "GameEngine/GameClient/ClientInGameUI.h"

class Y3DInGameUI : public ClientInGameUI {
public:
    using ClientInGameUI::ClientInGameUI;

    void draw() override;
};
