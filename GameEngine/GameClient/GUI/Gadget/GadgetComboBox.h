#pragma once
// The combo box (its parts, input and drawing join here); for now the colours its default look
// sets.

#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"

// Look entries 0 and 1 of each state of the combo box, its edit box and its drop-down button get
// the colours; the list box takes them through listBoxSetColors.
void comboBoxSetColors(GameWindow* comboBox, const ListBoxColors& colors);
