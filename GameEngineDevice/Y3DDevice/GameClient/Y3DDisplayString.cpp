/*
 * Draws a string from two text sentences, one for the text and one for its hot-key letter, redoing
 * only the work a change calls for. Setters that affect the layout measure the text at once and
 * leave a changed flag; a new colour or clip region only marks the quads stale. The draw call then
 * does what is pending in a fixed order, layout, quads, rendering, and stamps the client frame so
 * that idle strings can be found and released.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayString.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngine/GameClient/HotKeyText.h"
#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"

Y3DDisplayString::Y3DDisplayString() = default;

Y3DDisplayString::~Y3DDisplayString()
{
    m_hotKey.clear();
    m_textRenderer.Reset();
    m_hotKeyRenderer.Reset();
}

// Empties both sentences but measures the text here, so getSize already answers for the new text
// before the next draw. The wrap setters and setUseHotKey end here too, because they change how
// the text is laid out.
void Y3DDisplayString::notifyTextChanged()
{
    if (TheGlobalLanguageData != nullptr) {
        m_textRenderer.Set_Hard_Word_Wrap(TheGlobalLanguageData->useHardWordWrap);
        m_hotKeyRenderer.Set_Hard_Word_Wrap(TheGlobalLanguageData->useHardWordWrap);
    }
    m_textRenderer.Reset();
    m_hotKeyRenderer.Reset();
    computeExtents();
    m_textChanged = true;
}

void Y3DDisplayString::computeExtents()
{
    if (getTextLength() == 0 || getFont() == nullptr || m_textRenderer.Peek_Font() == nullptr) {
        m_size = {0, 0};
        return;
    }
    const Vector2 extent = m_textRenderer.Get_Text_Extents(getText().str());
    // Fractions are cut off: an extent of 57.8 by 14.0 is kept as 57 by 14.
    m_size = {static_cast<int32_t>(extent.X), static_cast<int32_t>(extent.Y)};
}

void Y3DDisplayString::setFont(GameFont* font)
{
    if (font == nullptr || font == getFont())
        return;
    DisplayString::setFont(font);
    m_textRenderer.Set_Font(font->fontData);
    GameFont* bold =
        TheFontLibrary != nullptr ? TheFontLibrary->findOrLoadFont(font->nameString, font->pointSize, true) : nullptr;
    // When no bold font is found the hot-key sentence is set to none, so it does not keep the bold
    // glyphs of the previous font.
    m_hotKeyRenderer.Set_Font(bold != nullptr ? bold->fontData : nullptr);
    computeExtents();
    m_fontChanged = true;
}

void Y3DDisplayString::setWordWrap(int32_t width)
{
    if (width == m_wordWrap)
        return;
    m_wordWrap = width;
    m_textRenderer.Set_Wrapping_Width(static_cast<float>(width));
    notifyTextChanged();
}

void Y3DDisplayString::setWordWrapCentered(bool on)
{
    if (on == m_wordWrapCentered)
        return;
    m_wordWrapCentered = on;
    m_textRenderer.Set_Centered(on);
    notifyTextChanged();
}

void Y3DDisplayString::setUseHotKey(bool on, Color colour)
{
    // Text windows set this at every draw: only a change of the setting lays the text out again.
    if (colour != m_hotKeyColor) {
        m_hotKeyColor = colour;
        // The colour goes into the quads and not the layout, so a new one costs one quad build.
        m_quadsStale = true;
    }
    if (on == m_hotKeyWanted)
        return;
    m_hotKeyWanted = on;
    m_textRenderer.Set_Hot_Key_Parse(on);
    notifyTextChanged();
}

void Y3DDisplayString::setClipRegion(const IRegion2D& region)
{
    if (region == m_clipRegion)
        return;
    m_clipRegion = region;
    const RectClass rect(static_cast<float>(region.lo.x), static_cast<float>(region.lo.y),
                         static_cast<float>(region.hi.x), static_cast<float>(region.hi.y));
    for (Render2DSentenceClass* sentence : {&m_textRenderer, &m_hotKeyRenderer}) {
        sentence->Set_Clipping_Rect(rect);
        sentence->Set_Clipping(true);
    }
    // The clip applies when the quads are built.
    m_quadsStale = true;
}

void Y3DDisplayString::getSize(int32_t* width, int32_t* height) const
{
    if (width != nullptr)
        *width = m_size.x;
    if (height != nullptr)
        *height = m_size.y;
}

// Adds up character spacings without regard to wrapping or line breaks: "ab\ncd" gives the width
// of a, b, c and d together, not that of the longer line. A negative count, or one past the end,
// measures the whole text.
int32_t Y3DDisplayString::getWidth(int32_t count) const
{
    const GameFont* font = getFont();
    if (font == nullptr || font->fontData == nullptr)
        return 0;
    const char16_t* text = getText().str();
    const int32_t length = getTextLength();
    const int32_t limit = count < 0 || count > length ? length : count;
    int32_t width = 0;
    for (int32_t i = 0; i < limit; ++i)
        if (text[i] != u'\n')
            width += font->fontData->Get_Char_Spacing(text[i]);
    return width;
}

void Y3DDisplayString::releaseRendering()
{
    m_textRenderer.Reset();
    m_hotKeyRenderer.Reset();
    // The changed flag makes the next draw lay out again, and NOT_DRAWN keeps the manager from
    // releasing the string a second time. The measured size stays, so getSize still answers.
    m_textChanged = true;
    m_lastDrawnFrame = NOT_DRAWN;
}

void Y3DDisplayString::buildLayout()
{
    ++m_layoutCount;
    // A reset (after a change or a release) clears the sentence's hot-key parsing.
    m_useHotKey = m_hotKeyWanted;
    m_textRenderer.Set_Hot_Key_Parse(m_useHotKey);
    if (m_useHotKey) {
        int32_t hotX = 0;
        int32_t hotY = 0;
        m_textRenderer.Build_Sentence(getText().str(), &hotX, &hotY);
        m_hotKeyPos = {hotX, hotY};
        m_hotKey.setFromAscii(searchHotKey(getText()));
        if (m_hotKey.getLength() != 0) {
            m_hotKeyRenderer.Build_Sentence(m_hotKey.str());
        } else {
            // No hot-key letter was found, so this layout draws the text alone. The request in
            // m_hotKeyWanted is kept, and a later text that has a letter gets it drawn again.
            m_useHotKey = false;
            m_textRenderer.Set_Hot_Key_Parse(false);
            m_hotKeyRenderer.Reset();
        }
    } else {
        m_textRenderer.Build_Sentence(getText().str());
    }
    m_textChanged = false;
    m_fontChanged = false;
}

void Y3DDisplayString::buildQuads(int32_t x, int32_t y, Color colour, Color dropColour, int32_t dropX, int32_t dropY)
{
    ++m_quadBuildCount;
    m_lastX = x;
    m_lastY = y;
    m_lastColor = colour;
    m_lastDropColor = dropColour;
    m_lastDropX = dropX;
    m_lastDropY = dropY;
    m_quadsStale = false;
    m_textRenderer.Reset_Polys();
    m_textRenderer.Set_Location(Vector2(static_cast<float>(x + dropX), static_cast<float>(y + dropY)));
    // The drop copy goes into the sentence before the text, so the text lies over it where they
    // overlap.
    m_textRenderer.Draw_Sentence(dropColour);
    m_textRenderer.Set_Location(Vector2(static_cast<float>(x), static_cast<float>(y)));
    m_textRenderer.Draw_Sentence(colour);
    if (m_useHotKey) {
        m_hotKeyRenderer.Reset_Polys();
        // The letter's offset is relative to the text: with x 100 and an offset of 24 it lands at
        // 124.
        m_hotKeyRenderer.Set_Location(
            Vector2(static_cast<float>(x + m_hotKeyPos.x), static_cast<float>(y + m_hotKeyPos.y)));
        m_hotKeyRenderer.Draw_Sentence(m_hotKeyColor);
    }
}

void Y3DDisplayString::draw(int32_t x, int32_t y, Color colour, Color dropColour, int32_t dropX, int32_t dropY)
{
    if (getTextLength() == 0)
        return;
    bool rebuildQuads = m_quadsStale;
    if (m_textChanged || m_fontChanged) {
        buildLayout();
        // A new layout needs new quads even when position and colours are the same as at the last
        // draw.
        rebuildQuads = true;
    }
    if (rebuildQuads || x != m_lastX || y != m_lastY || colour != m_lastColor || dropColour != m_lastDropColor ||
        dropX != m_lastDropX || dropY != m_lastDropY)
        buildQuads(x, y, colour, dropColour, dropX, dropY);
    if (m_useHotKey)
        m_hotKeyRenderer.Render();
    m_textRenderer.Render();
    // Stamped on unchanged strings as well, since the idle check goes by the last draw and not the
    // last change.
    if (TheGameClient != nullptr)
        m_lastDrawnFrame = static_cast<int32_t>(TheGameClient->frameNumber());
}
