#pragma once
// The score screen ("Menus/ScoreScreen.wnd"), pushed by the shell at the end of every game: one row
// per player (multiplayer games, skirmish, LAN, their replays) or the focus player and six side groups
// (campaign games and single-player replays) with seven numbers each, the war-school advice, chat in
// network games, the replay-save popup, and for campaigns the end-of-mission flow worked out on the
// first update behind a blank layout (next mission, end of campaign with its final movie, retry).
// A skirmish's result goes into the statistics file (SkirmishStats). Main thread only.

#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

class AsciiString;
class WindowLayout;

void ScoreScreenInit(WindowLayout* layout, void* userData);
void ScoreScreenUpdate(WindowLayout* layout, void* userData);
void ScoreScreenShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType ScoreScreenSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType ScoreScreenInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
// On displays wider than 4:3: the parent's rectangle black, its image in the centred 800 x 600 area.
void scoreScreenParentDraw(GameWindow* window, WinInstanceData* instance);

// Locks and unlocks the screen while the replay-save popup is up: Ok, Continue and Buddy take the
// value when shown; Save Replay only while the game's replay can be saved.
void setScoreScreenButtonsEnabled(bool enabled);
// The end of a game brings the blank layout (campaign games) back on top when it exists.
void raiseScoreScreenBlank();

// Set from Init to Shutdown.
bool isScoreScreenUp();
// Continue was pressed in an unfinished campaign; the save screen reads and clears it.
bool isScoreScreenContinuePending();
void clearScoreScreenContinuePending();
// The recorder's name of the finished game's replay, taken when the screen opened.
const AsciiString& scoreScreenLastReplayName();
