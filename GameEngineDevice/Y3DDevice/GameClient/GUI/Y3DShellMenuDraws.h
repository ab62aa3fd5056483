#pragma once
// The shell menus' device draw callbacks: the clock, the main menu frame with its pulse (four or
// three column lines), the map border frame, the main menu buttons with a text drop shadow, a
// plain text line, the metal bar and the thin border. Each draws with the display's 2D operations
// once per drawn frame of its window. The pulse keeps its place for the whole run and reads the
// engine's millisecond clock (the fixed time step when that is on); the clock reads the engine
// clock's local time. Main thread only.

class GameWindow;
class WinInstanceData;

void Y3DClockDraw(GameWindow* window, WinInstanceData* instance);
void Y3DMainMenuDraw(GameWindow* window, WinInstanceData* instance);
void Y3DMainMenuFourDraw(GameWindow* window, WinInstanceData* instance);
void Y3DMainMenuMapBorder(GameWindow* window, WinInstanceData* instance);
void Y3DMainMenuButtonDropShadowDraw(GameWindow* window, WinInstanceData* instance);
void Y3DMainMenuRandomTextDraw(GameWindow* window, WinInstanceData* instance);
void Y3DMetalBarMenuDraw(GameWindow* window, WinInstanceData* instance);
void Y3DThinBorderDraw(GameWindow* window, WinInstanceData* instance);
// The pulse starts again at its first draw (tests).
void resetMainMenuPulse();
