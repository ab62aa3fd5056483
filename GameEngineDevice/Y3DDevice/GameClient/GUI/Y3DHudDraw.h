#pragma once
// The command bar's device draw callbacks (named in "ControlBar.wnd" and the shell's layouts): the
// power bar, the scheme layers behind and in front of the bar, the command grid, the experience
// bar, the help box, the cameo and left HUD videos or the radar, the right HUD and the map preview.
// Each looks its images up by name once (kept for the run; resetHudDrawImages forgets them, for a
// new image collection) and draws nothing while an image it needs is missing.
//
// Main thread only.

class GameWindow;
class WinInstanceData;

void Y3DPowerDraw(GameWindow* window, WinInstanceData* instance);
void Y3DCommandBarBackgroundDraw(GameWindow* window, WinInstanceData* instance);
void Y3DCommandBarForegroundDraw(GameWindow* window, WinInstanceData* instance);
void Y3DCommandBarGridDraw(GameWindow* window, WinInstanceData* instance);
void Y3DCommandBarGenExpDraw(GameWindow* window, WinInstanceData* instance);
void Y3DCommandBarHelpPopupDraw(GameWindow* window, WinInstanceData* instance);
void Y3DCommandBarTopDraw(GameWindow* window, WinInstanceData* instance);
void Y3DCameoMovieDraw(GameWindow* window, WinInstanceData* instance);
void Y3DLeftHUDDraw(GameWindow* window, WinInstanceData* instance);
void Y3DRightHUDDraw(GameWindow* window, WinInstanceData* instance);
// The window's user data is a MapPreviewEntry (GameEngine/GameClient/GUI/MapPreviewEntry.h).
void Y3DDrawMapPreview(GameWindow* window, WinInstanceData* instance);

void resetHudDrawImages();
