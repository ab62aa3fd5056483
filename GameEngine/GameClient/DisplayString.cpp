/*
 * Holds the text and font behind a device string; the text setters and editors report through
 * notifyTextChanged, while reset clears silently.
 */
#include "GameEngine/GameClient/DisplayString.h"

DisplayString::~DisplayString()
{
    m_textString.clear();
    m_font = nullptr;
}

void DisplayString::setText(const UnicodeString& text)
{
    // Setting the same text repeatedly costs no new measuring.
    if (text == m_textString)
        return;
    m_textString = text;
    notifyTextChanged();
}

void DisplayString::reset()
{
    m_textString.clear();
    m_font = nullptr;
}

void DisplayString::getSize(int32_t* width, int32_t* height) const
{
    // Without a device nothing is measured, so the outputs become 0.
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 0;
}

void DisplayString::removeLastChar()
{
    m_textString.removeLastChar();
    notifyTextChanged();
}

void DisplayString::appendChar(char16_t character)
{
    m_textString.concat(character);
    notifyTextChanged();
}
