#pragma once
// DebugDisplay: base of on-screen debug text panels. Text is printed at a cursor of columns and
// lines; the device draws each piece (drawText) and sets the panel's extents.
//
// printf takes the engine's checked formatter (a format from data can do no harm): the text is cut
// at 5,120 bytes, then split at line feeds; each line's text goes to drawText at the left margin plus
// the cursor column, and a line feed moves the cursor to column 0 of the next line.
//
// Main thread only.

#include "GameEngine/Common/System/StringFormat.h"

#include <cstdint>
#include <string_view>

class DebugDisplay {
public:
    static constexpr std::size_t TEXT_BUFFER_SIZE = 5120; // bytes, the terminator included

    DebugDisplay() = default;
    virtual ~DebugDisplay() = default;
    DebugDisplay(const DebugDisplay&) = delete;
    DebugDisplay& operator=(const DebugDisplay&) = delete;

    template <typename... Args>
    void printf(const char* format, const Args&... args)
    {
        char buffer[TEXT_BUFFER_SIZE];
        const std::size_t length = formatChecked(buffer, sizeof(buffer), format != nullptr ? format : "", args...);
        printText(std::string_view(buffer, length));
    }
    virtual void setCursorPos(int32_t column, int32_t line)
    {
        m_cursorX = column;
        m_cursorY = line;
    }
    virtual int32_t getCursorXPos() const { return m_cursorX; }
    virtual int32_t getCursorYPos() const { return m_cursorY; }
    virtual int32_t getWidth() const { return m_width; }
    virtual int32_t getHeight() const { return m_height; }
    // The meaning of the setting is the panel's own.
    virtual void setTextColor(int32_t setting) { m_setting = setting; }
    virtual void setRightMargin(int32_t margin) { m_rightMargin = margin; }
    virtual void setLeftMargin(int32_t margin) { m_leftMargin = margin; }
    // Cursor to 0, 0; the setting and the left margin to 0; the right margin to the width.
    virtual void reset();

protected:
    // Device: draws `text` at a column and a line.
    virtual void drawText(int32_t column, int32_t line, std::string_view text) = 0;
    void printText(std::string_view text);

    int32_t m_setting = 0;
    int32_t m_cursorX = 0;
    int32_t m_cursorY = 0;
    int32_t m_width = 0;  // columns, set by the device
    int32_t m_height = 0; // lines, set by the device
    int32_t m_leftMargin = 0;
    int32_t m_rightMargin = 0;
};
