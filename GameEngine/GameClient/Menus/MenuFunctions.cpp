/*
 * Registers the menu, popup and in-game window callbacks in one pass, each with a table number, a
 * name and a function, and then installs the hooks to the diplomacy, disconnect, quit, score and
 * missing-layout code. Layout callbacks go into the init, update, shutdown or device-init table,
 * window callbacks into the system or input table. Nothing is called through the bindings here,
 * and no binding uses the result of another. The hooks last beyond this call, so those written as
 * lambdas capture nothing.
 */
#include "GameEngine/GameClient/Menus/MenuFunctions.h"

#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/InGameChat.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Menus/ChallengeMenu.h"
#include "GameEngine/GameClient/Menus/CreditsMenu.h"
#include "GameEngine/GameClient/Menus/Diplomacy.h"
#include "GameEngine/GameClient/Menus/DisconnectMenu.h"
#include "GameEngine/GameClient/Menus/InGamePopups.h"
#include "GameEngine/GameClient/Menus/KeyboardOptionsMenu.h"
#include "GameEngine/GameClient/Menus/LanGameOptionsMenu.h"
#include "GameEngine/GameClient/Menus/LanLobbyMenu.h"
#include "GameEngine/GameClient/Menus/LanMapSelectMenu.h"
#include "GameEngine/GameClient/Menus/MainMenu.h"
#include "GameEngine/GameClient/Menus/MapSelectMenu.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "GameEngine/GameClient/Menus/NetworkDirectConnect.h"
#include "GameEngine/GameClient/Menus/OptionsMenu.h"
#include "GameEngine/GameClient/Menus/QuitMenu.h"
#include "GameEngine/GameClient/Menus/ReplayMenu.h"
#include "GameEngine/GameClient/Menus/SaveLoadMenu.h"
#include "GameEngine/GameClient/Menus/ScoreScreen.h"
#include "GameEngine/GameClient/Menus/SinglePlayerMenu.h"
#include "GameEngine/GameClient/Menus/SkirmishGameOptionsMenu.h"

// The name and the function are separate arguments, so the compiler cannot tell when they
// disagree: a misspelt name still builds, and the callback is then not found under the right one.
// A new screen needs each of its callbacks bound here under the exact name, in the table for its
// kind.
void registerMenuFunctions(FunctionLexicon& lexicon)
{
    // The short names stand for the lexicon's table numbers. In MapSelectMenu.h the init, update
    // and shutdown functions share one signature, and the system and input functions another, so a
    // callback bound under the wrong short name of its group still has the right type and has to
    // be caught by eye.
    constexpr int32_t system = FunctionLexicon::TABLE_GAME_WIN_SYSTEM;
    // Ordinary and quit boxes have a procedure each, because each matches its buttons against the
    // names of its own layout file. Both end in the same handler in MessageBoxes.cpp.
    lexicon.bind(system, "MessageBoxSystem", MessageBoxSystem);
    lexicon.bind(system, "QuitMessageBoxSystem", QuitMessageBoxSystem);
    lexicon.bind(system, "QuitMenuSystem", QuitMenuSystem);
    lexicon.bind(system, "InGameChatSystem", InGameChatSystem);
    // Written with the full table name because the short name input is declared further down.
    lexicon.bind(FunctionLexicon::TABLE_GAME_WIN_INPUT, "InGameChatInput", InGameChatInput);

    constexpr int32_t input = FunctionLexicon::TABLE_GAME_WIN_INPUT;
    constexpr int32_t init = FunctionLexicon::TABLE_WIN_LAYOUT_INIT;
    constexpr int32_t update = FunctionLexicon::TABLE_WIN_LAYOUT_UPDATE;
    constexpr int32_t shutdown = FunctionLexicon::TABLE_WIN_LAYOUT_SHUTDOWN;
    lexicon.bind(init, "MainMenuInit", MainMenuInit);
    // The main menu is the one screen here with an entry in the device-init table. It stands
    // beside the ordinary init of the line above and does not replace it.
    lexicon.bind(FunctionLexicon::TABLE_WIN_LAYOUT_DEVICEINIT, "Y3DMainMenuInit", Y3DMainMenuInit);
    lexicon.bind(update, "MainMenuUpdate", MainMenuUpdate);
    lexicon.bind(shutdown, "MainMenuShutdown", MainMenuShutdown);
    lexicon.bind(system, "MainMenuSystem", MainMenuSystem);
    lexicon.bind(input, "MainMenuInput", MainMenuInput);
    lexicon.bind(init, "SinglePlayerMenuInit", SinglePlayerMenuInit);
    lexicon.bind(update, "SinglePlayerMenuUpdate", SinglePlayerMenuUpdate);
    lexicon.bind(shutdown, "SinglePlayerMenuShutdown", SinglePlayerMenuShutdown);
    lexicon.bind(system, "SinglePlayerMenuSystem", SinglePlayerMenuSystem);
    lexicon.bind(input, "SinglePlayerMenuInput", SinglePlayerMenuInput);
    // The difficulty selection gets init, system and input entries but no update or shutdown, so
    // whatever it has to tidy up must happen in answer to a message.
    lexicon.bind(init, "DifficultySelectInit", DifficultySelectInit);
    lexicon.bind(system, "DifficultySelectSystem", DifficultySelectSystem);
    lexicon.bind(input, "DifficultySelectInput", DifficultySelectInput);
    lexicon.bind(system, "MOTDSystem", MOTDSystem);
    lexicon.bind(init, "ChallengeMenuInit", ChallengeMenuInit);
    lexicon.bind(update, "ChallengeMenuUpdate", ChallengeMenuUpdate);
    lexicon.bind(shutdown, "ChallengeMenuShutdown", ChallengeMenuShutdown);
    lexicon.bind(system, "ChallengeMenuSystem", ChallengeMenuSystem);
    lexicon.bind(input, "ChallengeMenuInput", ChallengeMenuInput);
    lexicon.bind(init, "SkirmishGameOptionsMenuInit", SkirmishGameOptionsMenuInit);
    lexicon.bind(update, "SkirmishGameOptionsMenuUpdate", SkirmishGameOptionsMenuUpdate);
    lexicon.bind(shutdown, "SkirmishGameOptionsMenuShutdown", SkirmishGameOptionsMenuShutdown);
    lexicon.bind(system, "SkirmishGameOptionsMenuSystem", SkirmishGameOptionsMenuSystem);
    lexicon.bind(input, "SkirmishGameOptionsMenuInput", SkirmishGameOptionsMenuInput);
    // Solo and skirmish map selection are declared in the same header but have a full set of five
    // each, told apart by the Skirmish prefix. The LAN overlay further down has a third set, so a
    // change to how map selection is bound touches three places.
    lexicon.bind(init, "MapSelectMenuInit", MapSelectMenuInit);
    lexicon.bind(update, "MapSelectMenuUpdate", MapSelectMenuUpdate);
    lexicon.bind(shutdown, "MapSelectMenuShutdown", MapSelectMenuShutdown);
    lexicon.bind(system, "MapSelectMenuSystem", MapSelectMenuSystem);
    lexicon.bind(input, "MapSelectMenuInput", MapSelectMenuInput);
    lexicon.bind(init, "SkirmishMapSelectMenuInit", SkirmishMapSelectMenuInit);
    lexicon.bind(update, "SkirmishMapSelectMenuUpdate", SkirmishMapSelectMenuUpdate);
    lexicon.bind(shutdown, "SkirmishMapSelectMenuShutdown", SkirmishMapSelectMenuShutdown);
    lexicon.bind(system, "SkirmishMapSelectMenuSystem", SkirmishMapSelectMenuSystem);
    lexicon.bind(input, "SkirmishMapSelectMenuInput", SkirmishMapSelectMenuInput);
    lexicon.bind(init, "ScoreScreenInit", ScoreScreenInit);
    lexicon.bind(update, "ScoreScreenUpdate", ScoreScreenUpdate);
    lexicon.bind(shutdown, "ScoreScreenShutdown", ScoreScreenShutdown);
    lexicon.bind(system, "ScoreScreenSystem", ScoreScreenSystem);
    lexicon.bind(input, "ScoreScreenInput", ScoreScreenInput);
    lexicon.bind(init, "ReplayMenuInit", ReplayMenuInit);
    lexicon.bind(update, "ReplayMenuUpdate", ReplayMenuUpdate);
    lexicon.bind(shutdown, "ReplayMenuShutdown", ReplayMenuShutdown);
    lexicon.bind(system, "ReplayMenuSystem", ReplayMenuSystem);
    lexicon.bind(input, "ReplayMenuInput", ReplayMenuInput);
    lexicon.bind(init, "LanLobbyMenuInit", LanLobbyMenuInit);
    lexicon.bind(update, "LanLobbyMenuUpdate", LanLobbyMenuUpdate);
    lexicon.bind(shutdown, "LanLobbyMenuShutdown", LanLobbyMenuShutdown);
    lexicon.bind(system, "LanLobbyMenuSystem", LanLobbyMenuSystem);
    lexicon.bind(input, "LanLobbyMenuInput", LanLobbyMenuInput);
    lexicon.bind(init, "LanGameOptionsMenuInit", LanGameOptionsMenuInit);
    lexicon.bind(update, "LanGameOptionsMenuUpdate", LanGameOptionsMenuUpdate);
    lexicon.bind(shutdown, "LanGameOptionsMenuShutdown", LanGameOptionsMenuShutdown);
    lexicon.bind(system, "LanGameOptionsMenuSystem", LanGameOptionsMenuSystem);
    lexicon.bind(input, "LanGameOptionsMenuInput", LanGameOptionsMenuInput);
    lexicon.bind(init, "LanMapSelectMenuInit", LanMapSelectMenuInit);
    lexicon.bind(update, "LanMapSelectMenuUpdate", LanMapSelectMenuUpdate);
    lexicon.bind(shutdown, "LanMapSelectMenuShutdown", LanMapSelectMenuShutdown);
    lexicon.bind(system, "LanMapSelectMenuSystem", LanMapSelectMenuSystem);
    lexicon.bind(input, "LanMapSelectMenuInput", LanMapSelectMenuInput);
    lexicon.bind(init, "NetworkDirectConnectInit", NetworkDirectConnectInit);
    lexicon.bind(update, "NetworkDirectConnectUpdate", NetworkDirectConnectUpdate);
    lexicon.bind(shutdown, "NetworkDirectConnectShutdown", NetworkDirectConnectShutdown);
    lexicon.bind(system, "NetworkDirectConnectSystem", NetworkDirectConnectSystem);
    lexicon.bind(input, "NetworkDirectConnectInput", NetworkDirectConnectInput);
    // The game information window has init and system entries alone.
    // MenusLobbyScreens::hideGameInformation takes it off the screen by hiding its parent window,
    // not through a shutdown callback.
    lexicon.bind(init, "GameInfoWindowInit", GameInfoWindowInit);
    lexicon.bind(system, "GameInfoWindowSystem", GameInfoWindowSystem);
    lexicon.bind(init, "OptionsMenuInit", OptionsMenuInit);
    lexicon.bind(update, "OptionsMenuUpdate", OptionsMenuUpdate);
    lexicon.bind(shutdown, "OptionsMenuShutdown", OptionsMenuShutdown);
    lexicon.bind(system, "OptionsMenuSystem", OptionsMenuSystem);
    lexicon.bind(input, "OptionsMenuInput", OptionsMenuInput);
    lexicon.bind(init, "PopupReplayInit", PopupReplayInit);
    lexicon.bind(update, "PopupReplayUpdate", PopupReplayUpdate);
    lexicon.bind(shutdown, "PopupReplayShutdown", PopupReplayShutdown);
    lexicon.bind(system, "PopupReplaySystem", PopupReplaySystem);
    lexicon.bind(input, "PopupReplayInput", PopupReplayInput);
    // The save and load menu has two init entries but one of each other kind. There is no separate
    // full-screen update, shutdown, system or input function, so a change to those below has to
    // suit both ways of starting.
    lexicon.bind(init, "SaveLoadMenuFullScreenInit", SaveLoadMenuFullScreenInit);
    lexicon.bind(init, "SaveLoadMenuInit", SaveLoadMenuInit);
    lexicon.bind(update, "SaveLoadMenuUpdate", SaveLoadMenuUpdate);
    lexicon.bind(shutdown, "SaveLoadMenuShutdown", SaveLoadMenuShutdown);
    lexicon.bind(system, "SaveLoadMenuSystem", SaveLoadMenuSystem);
    lexicon.bind(input, "SaveLoadMenuInput", SaveLoadMenuInput);

    // The windows from here to ValdorsExpPoints have no update or shutdown entries; they work from
    // init, where they have one, and from the messages they receive.
    lexicon.bind(init, "PopupCommunicatorInit", PopupCommunicatorInit);
    lexicon.bind(system, "PopupCommunicatorSystem", PopupCommunicatorSystem);
    lexicon.bind(input, "PopupCommunicatorInput", PopupCommunicatorInput);
    lexicon.bind(init, "InGamePopupMessageInit", InGamePopupMessageInit);
    lexicon.bind(system, "InGamePopupMessageSystem", InGamePopupMessageSystem);
    lexicon.bind(input, "InGamePopupMessageInput", InGamePopupMessageInput);
    lexicon.bind(system, "ExtendedMessageBoxSystem", ExtendedMessageBoxSystem);
    lexicon.bind(system, "ReplayControlSystem", ReplayControlSystem);
    lexicon.bind(system, "ValdorsExpPointsSystem", ValdorsExpPointsSystem);
    lexicon.bind(input, "ValdorsExpPointsInput", ValdorsExpPointsInput);

    lexicon.bind(init, "CreditsMenuInit", CreditsMenuInit);
    lexicon.bind(update, "CreditsMenuUpdate", CreditsMenuUpdate);
    lexicon.bind(shutdown, "CreditsMenuShutdown", CreditsMenuShutdown);
    lexicon.bind(system, "CreditsMenuSystem", CreditsMenuSystem);
    lexicon.bind(input, "CreditsMenuInput", CreditsMenuInput);
    // Keyboard options have a shutdown but no update entry, unlike the credits screen above with
    // its full set.
    lexicon.bind(init, "KeyboardOptionsMenuInit", KeyboardOptionsMenuInit);
    lexicon.bind(shutdown, "KeyboardOptionsMenuShutdown", KeyboardOptionsMenuShutdown);
    lexicon.bind(system, "KeyboardOptionsMenuSystem", KeyboardOptionsMenuSystem);
    lexicon.bind(input, "KeyboardOptionsMenuInput", KeyboardOptionsMenuInput);
    // The disconnect and diplomacy windows have no layout entries at all. Diplomacy is shown,
    // hidden and destroyed through the hooks set below instead.
    lexicon.bind(system, "DisconnectControlSystem", DisconnectControlSystem);
    lexicon.bind(system, "DiplomacySystem", DiplomacySystem);
    lexicon.bind(input, "DiplomacyInput", DiplomacyInput);

    // A reference, so that the assignments below change the shared hooks; a copy would be filled
    // and then lost when the function returns.
    DiplomacyHooks& diplomacy = diplomacyHooks();
    // The hook's callers pass no argument, so the two lambdas fix it: false for toggling, true for
    // hiding. Code that needs the other value has to call the function directly.
    diplomacy.toggle = [] { toggleDiplomacy(false); };
    diplomacy.hide = [] { hideDiplomacy(true); };
    diplomacy.populate = populateDiplomacyPlayerList;
    diplomacy.addBriefingText = addBriefingText;
    // The call inside names the free function briefingLabels, not this hook, so the lambda does
    // not call itself. It builds a new vector at each call, so the caller gets the labels as they
    // stand then.
    diplomacy.briefingLabels = [] {
        std::vector<AsciiString> labels;
        // Converts each label from std::string to AsciiString in the same order; no labels give an
        // empty vector. The text goes through c_str(), so a label with a null character inside
        // would end there.
        for (const std::string& label : briefingLabels())
            labels.emplace_back(label.c_str());
        return labels;
    };
    diplomacy.destroy = destroyDiplomacy;
    // The function itself is handed over, not its result: the answer has to be the state at the
    // moment of asking, not the one at start-up.
    setDisconnectScreenQuery(isDisconnectScreenShown);

    quitMenuHooks().toggle = toggleQuitMenu;
    quitMenuHooks().hide = hideQuitMenu;
    scoreScreenHooks().raiseBlank = raiseScoreScreenBlank;
    // Gets the layout's file name and shows it in an Ok box, with the Window folder put before the
    // name.
    missingLayoutHooks().tellUser = showMissingLayoutMessageBox;
}
