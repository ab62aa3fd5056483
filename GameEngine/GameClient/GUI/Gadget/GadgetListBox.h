#pragma once
// The list box (its rows, input and drawing join here); for now the colours its default look sets.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"

// The twelve colours of a list box, in the order enabled, enabled selected, disabled, disabled
// selected, hilite, hilite selected (each a colour and a border).
struct ListBoxColors {
    Color enabled, enabledBorder, enabledSelected, enabledSelectedBorder;
    Color disabled, disabledBorder, disabledSelected, disabledSelectedBorder;
    Color hilite, hiliteBorder, hiliteSelected, hiliteSelectedBorder;
};

// Look entries 0 and 1 of each state of the window get the colours.
void setListLookColors(GameWindow* window, const ListBoxColors& colors);
// Look entries 0 and 1 of each state get the colours; the slider's entry 0 of each state takes the
// list box's entry 0; the arrow buttons take the slider's entry 0 of each state, and their hilite
// entry 1 border the border of the thumb's hilite entry 1 (no colour without a thumb).
void listBoxSetColors(GameWindow* listBox, const ListBoxColors& colors);
