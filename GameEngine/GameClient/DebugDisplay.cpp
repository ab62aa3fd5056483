/*
 * Splits printed text at line feeds into pieces for the device's drawText, keeping the cursor
 * between calls so that the next print continues the line.
 */
#include "GameEngine/GameClient/DebugDisplay.h"

void DebugDisplay::reset()
{
    m_cursorX = 0;
    m_cursorY = 0;
    m_setting = 0;
    m_leftMargin = 0;
    m_rightMargin = m_width;
}

void DebugDisplay::printText(std::string_view text)
{
    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\n')
            continue;
        if (at > lineStart)
            drawText(m_leftMargin + m_cursorX, m_cursorY, text.substr(lineStart, at - lineStart));
        ++m_cursorY;
        m_cursorX = 0;
        lineStart = at + 1;
    }
    const std::string_view rest = text.substr(lineStart);
    if (!rest.empty()) {
        drawText(m_leftMargin + m_cursorX, m_cursorY, rest);
        m_cursorX += static_cast<int32_t>(rest.size());
    }
}
