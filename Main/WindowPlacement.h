#pragma once
// Placing the main window on a monitor (the size of the monitor that holds it: Platform/Os/Display.h).

struct SDL_Window;

// Moves the window onto a monitor: the index given with -bildschirm when it is 0 or more, else the
// number in the setting Window.Monitor (`setting`, may be null), else the monitor it is on. A full-
// screen window goes to the monitor's top-left corner, another one is centred on it. An index no
// monitor has is ignored. False when the window or the monitors cannot be asked.
bool placeWindowOnMonitor(SDL_Window* window, int monitorIndex, const char* setting, bool fullScreen);
