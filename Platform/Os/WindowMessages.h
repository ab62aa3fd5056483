#pragma once
// The engine's window-message record: SDL events become messages with the Win32 numbers, word and
// long parameters the engine's window procedure, keyboard and mouse code expect, so that input code
// is written and tested against one message form (tests inject messages directly).
//
// Parameters follow the Win32 layouts:
// - keys: wParam = virtual-key code; lParam = repeat count (bits 0-15), scan code (16-23),
//   extended key (24), Alt held (29), previous state (30), transition (31: 1 on release).
// - mouse move and buttons: wParam = MK_* button and modifier flags; lParam = client x (low 16,
//   signed) and y (high 16, signed).
// - wheels: wParam high word = signed delta in WHEEL_DELTA (120) units per notch, low word MK_*;
//   lParam = screen x and y.
// - WM_SETCURSOR: lParam low word = hit-test code (HTCLIENT), high word = the mouse message.
// - WM_CHAR, WM_IME_CHAR: wParam = one UTF-16 code unit.
// - WM_IME_COMPOSITION: lParam = GCS_* and CS_* flags; the strings come from the input method.

#include <cstdint>
#include <vector>

union SDL_Event;

namespace Os {

enum WindowMessageNumber : uint32_t {
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_CLOSE = 0x0010,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_INPUTLANGCHANGE = 0x0051,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_IME_STARTCOMPOSITION = 0x010D,
    WM_IME_ENDCOMPOSITION = 0x010E,
    WM_IME_COMPOSITION = 0x010F,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    WM_MOUSEHWHEEL = 0x020E,
    WM_IME_SETCONTEXT = 0x0281,
    WM_IME_NOTIFY = 0x0282,
    WM_IME_COMPOSITIONFULL = 0x0284,
    WM_IME_CHAR = 0x0286,
};

// WM_IME_COMPOSITION's lParam: what changed.
inline constexpr uint32_t GCS_COMPSTR = 0x0008;
inline constexpr uint32_t GCS_RESULTSTR = 0x0800;
inline constexpr uint32_t CS_INSERTCHAR = 0x2000;
inline constexpr uint32_t CS_NOMOVECARET = 0x4000;
// WM_IME_NOTIFY's wParam.
inline constexpr uint32_t IMN_CHANGECANDIDATE = 3;
inline constexpr uint32_t IMN_CLOSECANDIDATE = 4;
inline constexpr uint32_t IMN_OPENCANDIDATE = 5;
inline constexpr uint32_t IMN_SETCONVERSIONMODE = 6;
inline constexpr uint32_t IMN_SETSENTENCEMODE = 7;
inline constexpr uint32_t IMN_GUIDELINE = 13;

inline constexpr uint32_t MK_LBUTTON = 0x0001;
inline constexpr uint32_t MK_RBUTTON = 0x0002;
inline constexpr uint32_t MK_SHIFT = 0x0004;
inline constexpr uint32_t MK_CONTROL = 0x0008;
inline constexpr uint32_t MK_MBUTTON = 0x0010;
inline constexpr int WHEEL_DELTA = 120;
inline constexpr uint32_t HTCLIENT = 1;
inline constexpr uint32_t WA_INACTIVE = 0;
inline constexpr uint32_t WA_ACTIVE = 1;

struct WindowMessage {
    uint32_t window = 0;  // the SDL window id; 0 when none
    uint32_t message = 0; // WM_*
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint32_t time = 0; // the 32-bit millisecond timer when the message was made
};

// MAKELPARAM of two signed 16-bit values.
constexpr int64_t makeLParam(int low, int high)
{
    return static_cast<int64_t>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
// The signed low and high words of a message parameter (GET_X_LPARAM / GET_Y_LPARAM).
constexpr int lowWordSigned(int64_t value)
{
    return static_cast<int16_t>(value & 0xFFFF);
}
constexpr int highWordSigned(int64_t value)
{
    return static_cast<int16_t>((value >> 16) & 0xFFFF);
}

// What translation needs besides the event: the window's position on the screen (for the wheel's
// screen coordinates) and the time stamp of the messages.
struct TranslationContext {
    int windowScreenX = 0;
    int windowScreenY = 0;
    uint32_t time = 0;
};

// The messages of one SDL event, in the order the window procedure gets them (none for events the
// engine does not use).
std::vector<WindowMessage> translateEvent(const SDL_Event& event, const TranslationContext& context);

// The Windows virtual-key code and set-1 scan code (with the extended bit in bit 8) of an SDL scan
// code; 0 for keys without one.
uint32_t virtualKeyOfScancode(int sdlScancode);
uint32_t windowsScanCodeOfScancode(int sdlScancode);
// The scan code of a virtual key as MapVirtualKey's MAPVK_VK_TO_VSC_EX gives it: the set-1 code in
// the low byte, 0xE0 in the high byte for an extended key; 0 for a virtual key of no key.
uint32_t scanCodeOfVirtualKey(uint32_t virtualKey);

} // namespace Os
