#pragma once
// The tab control: up to eight panes, one shown at a time, chosen by clicking a strip of tabs
// along one edge. The panes are its children (system callback PassSelectedButtonsToParentSystem),
// so button notifications inside a pane reach the tab control, which passes WMSG_SELECTED on to its
// own parent.
//
// A tab control whose tabWidth or tabHeight is 0 has no tabs to hit: strip clicks are taken
// without a change.

#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

WindowMsgHandledType GadgetTabControlInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                           WindowMsgData data2);
WindowMsgHandledType GadgetTabControlSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2);

// The tab strip from the window size, the edge, the orientation and the border; an unknown edge
// leaves it as it was.
void tabControlComputeTabRect(GameWindow* tabControl);
// Every pane slot gets the pane rectangle; a missing pane is created ("Pane <slot>", TABPANE,
// enabled like the tab control). Then the active pane is shown.
void tabControlCreatePanes(GameWindow* tabControl);
// The first eight children, the oldest first, become the panes.
void tabControlCollectPanes(GameWindow* tabControl);
// Every pane gets the pane rectangle.
void tabControlResizePanes(GameWindow* tabControl);
// Hides every pane and shows the one of the index: a slot without a pane gives 0, an index beyond
// the tabs the last tab.
void tabControlShowPane(GameWindow* tabControl, int32_t index);
