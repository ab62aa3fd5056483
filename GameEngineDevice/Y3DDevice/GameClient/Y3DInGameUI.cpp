#include "GameEngineDevice/Y3DDevice/GameClient/Y3DInGameUI.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

void Y3DInGameUI::draw()
{
    preDraw();
    postDraw();
    if (TheWindowManager != nullptr)
        TheWindowManager->drawWindows();
}
