#pragma once
// Map previews: the preview image of a map (its Targa file copied once into "MapPreviews/" of the user
// data folder and registered as a 128 x 128 mapped image), the fit of a map's extent into a preview
// rectangle, the supply-dock and tech-building icons and the start-position buttons placed on a map
// window, and the preview window's tooltip.
//
// Icon lists (shared by every preview window, rebuilt by each showMapPreview): pixel offsets of
// each 15 x 15 icon's top-left corner from the map window's top-left corner; the map window's draw
// callback draws them. An extent (or rectangle) whose width or height is not above 0 gives no
// rectangle, no icons and hidden start-position buttons, so an edited cache file never divides by
// zero. Main thread only.

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"

#include <cstdint>
#include <vector>

class File;
class GameWindow;
class Image;
struct MapCacheEntry;
class WinInstanceData;

constexpr int32_t MAP_ICON_SIZE = 15;

// The map's preview image: found by its preview name, else its Targa file (the map path with ".tga"
// for ".map", read through the game file system) copied into "MapPreviews/" of the user data folder
// and registered. Null without global data or image collection, without a Targa file, or when the
// copy fails (no file is left behind).
const Image* loadMapPreview(const AsciiString& mapPath);
// The copy step of loadMapPreview: the whole source (read from its start) written as
// "MapPreviews/<preview name>.tga" of the user data folder; false, and nothing left behind, when the
// source cannot be read whole or the copy cannot be written.
bool copyMapPreviewFile(File& source, const AsciiString& previewName);
// The preview name of a map: its portable path without ".map", with "\", "/" and ":" made "_".
AsciiString mapPreviewName(const AsciiString& mapPath);

// The map's rectangle inside the rectangle (left, top, width, height), centred on the axis with room
// to spare. False, and the corners untouched, for an extent or rectangle without area.
bool fitRegionInRect(int32_t left, int32_t top, int32_t width, int32_t height, const Region3D& extent,
                     ICoord2D& topLeft, ICoord2D& bottomRight);

// Shows the map (any case) on the map window: its preview or the mapped image "UnknownMap", the
// icons, and the start-position buttons on its "Player_<n>_Start" waypoints (multiplayer maps);
// buttons beyond the player count, and all of them for a map the cache does not know, are hidden.
void showMapPreview(const AsciiString& mapPath, GameWindow* const* startPositionButtons, GameWindow* mapWindow);
// showMapPreview with the setup's map, or with no map while the setup is not started and the local
// slot is missing or lacks the map.
void updateMapPreviewForGame(const GameInfo* setup, GameWindow* const* startPositionButtons, GameWindow* mapWindow);
// Rebuilds the icon lists for the entry on the window (emptied without entry, window or when the
// window is hidden).
void buildMapIconPositions(const MapCacheEntry* entry, GameWindow* mapWindow);
// Centres the button on the map position, then pushes it right or down off every earlier button of
// `startPositionButtons` that covers its top-left corner. False (the button hidden) when the entry's
// extent or the window has no area.
bool placeStartPositionButton(GameWindow* button, GameWindow* mapWindow, const Coord3D& position,
                              const MapCacheEntry& entry, GameWindow* const* startPositionButtons);
// Tooltip callback of a map preview window: "TOOLTIP:TechBuilding" or "TOOLTIP:SupplyDock" over an
// icon (while the "TecBuilding" / "Cash" images exist).
void mapPreviewTooltip(GameWindow* window, WinInstanceData* instance, uint32_t mousePosition);

const std::vector<ICoord2D>& mapPreviewSupplyIcons();
const std::vector<ICoord2D>& mapPreviewTechIcons();
// The entry a map window shows (its copy), or null.
const MapCacheEntry* mapPreviewEntry(const GameWindow* mapWindow);
// Forgets the icon lists, the entries shown and the "UnknownMap" image found (the image collection
// is about to change).
void resetMapPreviewState();
