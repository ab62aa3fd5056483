#pragma once
// The keyboard options screen ("Menus/KeyboardOptionsMenu.wnd", pushed by the options screen):
// the key map's bindings by category, each command's description and current key, and a text
// entry in which the player composes a key combination with its modifier prefixes (the texts of
// "KEYBOARD:Alt+", "KEYBOARD:Ctrl+" and "KEYBOARD:Shift+", always in that order). Assigning is not
// part of the screen: Assign changes nothing and Back leaves the key map as it was. Main thread.

#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

class WindowLayout;

void KeyboardOptionsMenuInit(WindowLayout* layout, void* userData);
void KeyboardOptionsMenuShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType KeyboardOptionsMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                               WindowMsgData data2);
WindowMsgHandledType KeyboardOptionsMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                              WindowMsgData data2);
// Opens the keyboard options screen from the options screen: pushed on the shell's stack when the
// options screen is the shell's top screen; else (the options screen over the main menu or a game)
// over it, the options screen hidden until the keyboard screen's Back shows it again. A layout that
// cannot be loaded is reported and leaves the options screen as it was.
void openKeyboardOptions(WindowLayout* optionsLayout);
// The combination entry's input callback (installed by Init in place of the text entry's own).
WindowMsgHandledType assignHotkeyInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);

// The modifiers in prefix order.
enum HotkeyModifier : int32_t { HOTKEY_ALT = 0, HOTKEY_CTRL = 1, HOTKEY_SHIFT = 2 };
// The category combo box: the eight categories' texts, entry 0 selected.
void fillKeyCategories();
// The command list: the display name of every key map entry of the category, in key map order.
void fillCommandList(int32_t category);
void addModifierPrefix(HotkeyModifier modifier);
void removeModifierPrefix(HotkeyModifier modifier);
// Sets the flag of the modifier whose prefix text is `prefix` (the Alt flag for any other text).
void setModifierFlag(const UnicodeString& prefix, bool value);
