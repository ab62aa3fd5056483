#pragma once
// The cursor as the system sees it now: its position in the client pixels of the window that has
// the mouse focus (SDL's mouse state). Main thread only.

#include <cstdint>

namespace Os {

// False (x and y untouched) while no window of the program has the mouse focus.
bool cursorPosition(int32_t& x, int32_t& y);

} // namespace Os
