/*
 * Hands two window draw callbacks on to the shell's scheme manager and the credits; neither uses
 * its arguments.
 */
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Credits.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/ShellMenuScheme.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindow.h"

void Y3DShellMenuSchemeDraw(GameWindow* window, WinInstanceData* instance)
{
    (void)window, (void)instance;
    // The schemes show only while the shell is active and has a manager; otherwise nothing is
    // drawn.
    if (TheShell != nullptr && TheShell->isShellActive())
        if (const ShellMenuSchemeManager* schemes = TheShell->getShellMenuSchemeManager())
            schemes->draw();
}

void Y3DCreditsMenuDraw(GameWindow* window, WinInstanceData* instance)
{
    (void)window, (void)instance;
    if (TheCredits != nullptr)
        TheCredits->draw();
}
