/*
 * Places debug text on a character grid and draws it through one reused display string.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDebugDisplay.h"

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/DisplayString.h"

#include <string>

void Y3DDebugDisplay::setFont(GameFont* font, int32_t characterWidth)
{
    m_font = font;
    // A negative width becomes 0, which puts each column at x = 0.
    m_characterWidth = characterWidth > 0 ? characterWidth : 0;
}

void Y3DDebugDisplay::drawText(int32_t column, int32_t line, std::string_view text)
{
    if (m_font == nullptr || m_string == nullptr)
        return;
    m_string->setFont(m_font);
    UnicodeString wide;
    wide.setFromAscii(AsciiString(std::string(text).c_str()));
    m_string->setText(wide);
    m_string->draw(column * m_characterWidth, line * LINE_HEIGHT + TOP, TEXT_COLOUR, DROP_COLOUR, 1, 1);
}
