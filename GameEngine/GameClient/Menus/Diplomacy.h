#pragma once
// The diplomacy window ("Diplomacy.wnd") of a match: the players with their side, team and state
// (alive, dead, observer, gone), mute buttons for the other human players, and outside multiplayer
// games the briefing texts shown so far. Loaded on the first show of a match and kept, hidden and
// shown again; destroyed when the game ends. The briefing list outlives the window. The client
// reaches these through diplomacyHooks(). Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <string>
#include <vector>

class WindowLayout;

// Closes the quit menu; shows the window when it was never loaded or is hidden, else hides it.
void toggleDiplomacy(bool immediately);
// Refused while the interface takes no input, a movie plays, a game is being started, the quit menu
// is up or the disconnect screen is shown.
void showDiplomacy(bool immediately);
void hideDiplomacy(bool immediately);
void destroyDiplomacy();
bool isDiplomacyShown();
// Refills the player rows (nothing without a game setup and a player list).
void populateDiplomacyPlayerList();
// clear empties the list first; a label the list lacks is added (and shown when the window exists).
void addBriefingText(const AsciiString& label, bool clear);
const std::vector<std::string>& briefingLabels();

void diplomacyLayoutUpdate(WindowLayout* layout, void* userData);
WindowMsgHandledType DiplomacySystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType DiplomacyInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
