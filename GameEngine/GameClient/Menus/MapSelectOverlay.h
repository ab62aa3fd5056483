#pragma once
// What the map selection overlays (the skirmish and the LAN one) share: their windows, found by the
// name keys of "<file>:<name>"; the marked folder; the hidden start markers; the preview of the
// selected row; and the messages both handle alike (the focus, the destroy, the list's selection and
// its double click as OK). Main thread only.

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

class WindowLayout;

#include <array>
#include <cstdint>
#include <string>

// "<file>:<name>".
std::string mapSelectWindowName(const char* file, const char* name);
void refreshMapSelectCache();
// The map a list row names: the key stored with it, else its text; lower-cased. Empty without a
// valid row.
AsciiString rowMap(GameWindow* list, int32_t row);

// The windows of a map selection overlay (any may be none).
struct MapSelectOverlay {
    const char* file = nullptr;
    GameWindow* parent = nullptr;
    GameWindow* list = nullptr;
    GameWindow* preview = nullptr;
    GameWindow* back = nullptr;
    GameWindow* ok = nullptr;
    GameWindow* systemMaps = nullptr;
    GameWindow* userMaps = nullptr;
    std::array<GameWindow*, MAX_SLOTS> markers{};
    // Init marks the folder's radio button, which reports itself pressed: not a choice.
    bool initialising = false;

    void resolve(const char* layoutFile, const char* parentName);
    void forget() { *this = MapSelectOverlay{}; }
    void markFolder(bool systemFolder) const;
    void hideMarkers() const;
    // The list's selection changed: the preview of the selected map, or none.
    void showSelection(int32_t row) const;
};

// Loads the overlay layout over the setup screen, runs its Init, shows it and brings it forward;
// none (the missing layout reported) when it does not load or `current` is open already.
WindowLayout* openMapSelectOverlay(const char* layoutFile, WindowLayout* current);
// Destroys the overlay when open (its windows go with the window manager's next update).
void closeMapSelectOverlay(WindowLayout*& layout);
// Init's end: the folder's radio button marked (not reported as a choice), the start markers
// hidden, the list filled by `fill` for the folder, with the map list's tooltip.
void showMapSelectFolder(MapSelectOverlay& windows, bool systemFolder, void (*fill)(bool systemFolder));
// Shutdown: hidden, the windows forgotten, the shell told.
void shutdownMapSelectOverlay(MapSelectOverlay& windows, WindowLayout* layout);

// The overlay's button a press named (none while Init runs or for another window).
enum class MapSelectButton { None, SystemMaps, UserMaps, Back, Ok };
WindowMsgHandledType mapSelectOverlaySystem(MapSelectOverlay& windows, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2, MapSelectButton& pressed);
