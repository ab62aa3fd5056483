#pragma once
// The slot choices a new game resolves before its players exist: colour clashes, random factions
// and colours, and start spots. Every draw comes from the logic random generator, so every peer
// resolves the same setup the same way.
//
// Each answers false, with the cause in `failure`, where the setup cannot be resolved (no playable
// faction, no free colour left, more players than start spots); the start is then abandoned.

#include "GameEngine/Common/GameSetup/GameInfo.h"

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"

#include <functional>
#include <string>
#include <vector>

// Slots 7 down to 0: a colour (0 .. colourCount - 1) that a higher slot already uses is given back
// (-1), so of two slots with one colour the lower keeps it.
void assignSlotColours(GameInfo& setup, int32_t colourCount);

// Random factions (template -1) from `playableFactions` (template indices in store order), then
// random colours (-1) among the colours no slot uses.
bool assignSlotFactionsAndColours(GameInfo& setup, const std::vector<int32_t>& playableFactions, int32_t colourCount,
                                  std::string& failure);

// Start spots 0 .. spotCount - 1; `distance` (a, b) between two spots (1,000,000 where a spot has no
// waypoint). Slots with a valid spot keep it; the others, in slot order, take a random spot (the
// first placed slot, start -1), the free spot closest to their team's spot, or the free spot
// farthest from all taken ones; observers take a spot some slot uses (0 without players).
bool assignStartPositions(GameInfo& setup, int32_t spotCount, const std::function<float(int32_t, int32_t)>& distance,
                          std::string& failure);

class GameSlot;
class MapObject;
class Object;
class Player;
class Waypoint;
struct StartFaction;

// The first waypoint of the terrain logic with exactly that name; null without one.
Waypoint* findWaypointByName(const AsciiString& name);
// Maps of older versions name two object types differently: the map object takes the new name
// and its type.
void fixLegacyMapObjectName(MapObject& mapObject);
// One starting object of the player's default team at the position, facing its type's placement
// angle, built complete, an obstacle to paths; a mobile unit moves to the nearest cell it fits.
// Null when the type does not exist.
Object* createStartingObject(int32_t slotIndex, const AsciiString& typeName, const Coord3D& position, Player& player);
// The faction's starting building on the slot's start waypoint and its starting units in rings
// around it (or round the rally waypoint); nothing without the waypoint or the building.
void placeSlotStartingUnits(int32_t slotIndex, const GameSlot& slot, Player& player, const StartFaction& faction);
