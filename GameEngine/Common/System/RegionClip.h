#pragma once
// Clipping a segment against an axis-aligned rectangle of integer points (edges belong to it).

#include "GameEngine/Common/System/GameType.h"

// Writes the part of the segment p1-p2 that lies in `region` to out1-out2 and returns true; false
// when no part of it lies in the region (the outputs are then unspecified).
bool clipLineToRegion(const ICoord2D& p1, const ICoord2D& p2, ICoord2D& out1, ICoord2D& out2, const IRegion2D& region);
