#pragma once
// Geometric questions about the ground of a logic height field: interpolated height and normal, the
// highest corner of a cell, the stored cliff bit and line of sight. Cells are 10 world units wide;
// world (0, 0) is the low corner of the playable area, `border` cells inside the array. A null map
// gives the neutral answers: height 0 with normal (0, 0, 1), no cliff, no line of sight.
//
// Every peer answers from the same logic data; nothing here reads the display.

#include "GameEngine/Common/System/Coord.h"

class WorldHeightMap;

// Height at (x, y); `normal` (may be null) receives the unit normal. Inside the array the cell is
// split along its (0,0)-(1,1) diagonal; on the first row or column and the last two the plain
// clamped byte height is answered with the normal (0, 0, 1).
float heightAndNormalAt(const WorldHeightMap* map, float x, float y, Coord3D* normal);
// The highest of the four corner heights of the cell under (x, y).
float maxCornerHeightAt(const WorldHeightMap* map, float x, float y);
// The map's stored cliff bit of the cell under (x, y).
bool mapCliffStateAt(const WorldHeightMap* map, float x, float y);
// Walks the cells from `from` toward `to` (Bresenham), false as soon as a cell's highest corner is
// more than 0.5 above the line. Two points in one cell see each other.
bool isLineOfSightClear(const WorldHeightMap* map, const Coord3D& from, const Coord3D& to);
