#pragma once
// The LAN lobby screen ("Menus/LanLobbyMenu.wnd"): the room where players find each other before a
// network game. It creates the lobby object on its first Init (the frame-rate limit switch is
// remembered and put back), resets it on later Inits, runs it from its Update while the shell's
// transition is done and no screen change is under way (also while the LAN game options screen lies
// on top) and deletes it on Back. The lobby fills the player and game lists and writes into the chat
// list; the screen sets the player's name, sends chat, hosts, joins (button or double click), leads
// on to the direct-connect screen and shows a small information popup ("Menus/GameInfoWindow.wnd")
// for the selected game. Main thread only.

#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

class LANGameInfo;
class WindowLayout;

inline constexpr int LanPlayerNameCharacters = 12;

// The name a player typed, as the lobby may take it: leading white space dropped, cut to 12
// characters, then one trailing ',', one ':' and one ';' removed, in that order.
UnicodeString lanTypedPlayerName(const UnicodeString& typed);
// The stored name ("Lan.UserName" trimmed; the computer's host name when empty) with the local
// test instance's number (1..8, else none) appended, shortened so that both fit in 12 characters.
UnicodeString lanStoredPlayerName(const UnicodeString& setting, int localInstance);

void LanLobbyMenuInit(WindowLayout* layout, void* userData);
void LanLobbyMenuUpdate(WindowLayout* layout, void* userData);
void LanLobbyMenuShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType LanLobbyMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType LanLobbyMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
void finishLanLobbyShutdown();
// The tooltip of a player row: "TOOLTIP:LANPlayer" with the player's name, login and computer name.
void lanLobbyPlayerTooltip(GameWindow* window, WinInstanceData* instance, uint32_t mousePosition);

void GameInfoWindowInit(WindowLayout* layout, void* userData);
WindowMsgHandledType GameInfoWindowSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                          WindowMsgData data2);
// Loads the information popup once, empties it, hides it and lays it over `area`.
void createGameInfoWindow(GameWindow* area);
// Hides (or shows) the popup's parent.
void hideGameInfoWindow(bool hide);
// Fills the popup for a game and shows it: the host's name, the map's name and a row per player.
void showGameInfoWindow(LANGameInfo* game);
