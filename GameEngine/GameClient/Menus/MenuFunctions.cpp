#include "GameEngine/GameClient/Menus/MenuFunctions.h"

#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/InGameChat.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "GameEngine/GameClient/Menus/QuitMenu.h"

void registerMenuFunctions(FunctionLexicon& lexicon)
{
    constexpr int32_t system = FunctionLexicon::TABLE_GAME_WIN_SYSTEM;
    lexicon.bind(system, "MessageBoxSystem", MessageBoxSystem);
    lexicon.bind(system, "QuitMessageBoxSystem", QuitMessageBoxSystem);
    lexicon.bind(system, "QuitMenuSystem", QuitMenuSystem);
    lexicon.bind(system, "InGameChatSystem", InGameChatSystem);
    lexicon.bind(FunctionLexicon::TABLE_GAME_WIN_INPUT, "InGameChatInput", InGameChatInput);

    quitMenuHooks().toggle = toggleQuitMenu;
    quitMenuHooks().hide = hideQuitMenu;
}
