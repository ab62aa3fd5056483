#pragma once
// The map list of the map selection and setup screens: the maps of the map cache in a list box, one
// folder (system or user maps) and one kind (single-player or multiplayer) at a time, grouped by
// ascending player count and sorted by display name without regard to case, with a medal image for
// the skirmish results won on each multiplayer map.
//
// List box layout: one column holds the display name; with two or more columns column 0 holds the
// medal image (star size x star size) and the last column the name. Row data of column 0 is the
// map's key (the lower-cased path) as a zero-terminated text the list owns a copy of (it stays valid
// whatever the map cache does later: read it with mapListRowKey); with two or more columns, column
// 1's data is the medal level.
//
// Main thread only.

#include "GameEngine/Common/System/AsciiString.h"

#include <cstdint>

class GameWindow;
class WinInstanceData;

// Medal levels: 1..3 the easy, medium and hard results, 4 every other player beaten at hard,
// 0 nothing won, 255 a single-player map in a list with a medal column.
constexpr int32_t MAP_MEDAL_NONE = 0;
constexpr int32_t MAP_MEDAL_SINGLE_PLAYER = 255;

// Empties the list box and fills it (fillMapList); -1 without a map cache or list box.
int32_t populateMapListBox(GameWindow* listBox, bool useSystemMaps, bool isMultiplayer, const AsciiString& selectedMap);
// Appends the maps of the folder and kind and selects the row whose key equals `selectedMap` byte for
// byte, scrolling it to the middle when it lies at or below the bottom visible row. The row, -1 when
// the map is not listed (or there is no map cache or list box).
int32_t fillMapList(GameWindow* listBox, bool useSystemMaps, bool isMultiplayer, const AsciiString& selectedMap);
// The key stored for the row; empty for a row without one.
AsciiString mapListRowKey(GameWindow* listBox, int32_t row);
// Tooltip callback of a map list box: the medal's text of the cell under the mouse.
void mapListTooltip(GameWindow* listBox, WinInstanceData* instance, uint32_t mousePosition);
