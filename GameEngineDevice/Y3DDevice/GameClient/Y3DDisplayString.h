#pragma once
// Y3DDisplayString: a display string laid out and drawn by the renderer's 2D text sentences: one
// for the text and one, in the bold variant of the font, for the hot-key letter.
//
// Cost per draw: the layout (glyph lookup, wrapping, copying glyphs into surfaces and making their
// textures) runs only after the text, font, wrap or hot-key setting changed; the quads are built
// again only when the position, a colour or the clip region changed; an unchanged string only
// renders its quads. A string not drawn for a while gives its rendering back when the manager asks
// (releaseRendering) and lays itself out again at its next draw.
//
// Main thread only.

#include "GameEngine/GameClient/DisplayString.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2DSentence.h"

#include <cstdint>

class Y3DDisplayString final : public DisplayString {
    MEMORY_POOL_GLUE_WITH_NAME(Y3DDisplayString, "Y3DDisplayString")

public:
    // The last drawn frame of a string not drawn since it was made or released.
    static constexpr int32_t NOT_DRAWN = -1;

    Y3DDisplayString();
    ~Y3DDisplayString() override;

    void notifyTextChanged() override;
    // Nothing for null or the current font; otherwise the sentence takes the font's glyphs and the
    // hot-key sentence those of the bold font of the same name and size.
    void setFont(GameFont* font) override;
    void setWordWrap(int32_t width) override;
    void setWordWrapCentered(bool on) override;
    void draw(int32_t x, int32_t y, Color colour, Color dropColour, int32_t dropX, int32_t dropY) override;
    using DisplayString::draw;
    void getSize(int32_t* width, int32_t* height) const override;
    int32_t getWidth(int32_t count = -1) const override;
    void setUseHotKey(bool on, Color colour) override;
    void setClipRegion(const IRegion2D& region) override;

    // The client frame of the last draw (NOT_DRAWN when none since the last release).
    int32_t lastDrawnFrame() const { return m_lastDrawnFrame; }
    // Gives back the rendered text of both sentences; the next draw lays the text out again.
    void releaseRendering();

    // For tests and benchmarks: how often the text was laid out and the quads built.
    uint32_t layoutCount() const { return m_layoutCount; }
    uint32_t quadBuildCount() const { return m_quadBuildCount; }
    bool usesHotKey() const { return m_useHotKey; }
    const Render2DSentenceClass& sentence() const { return m_textRenderer; }
    const Render2DSentenceClass& hotKeySentence() const { return m_hotKeyRenderer; }
    // The hot-key letter's offset from the text's position, as the layout reported it.
    const ICoord2D& hotKeyPosition() const { return m_hotKeyPos; }

private:
    void computeExtents();
    // Lays the text (and the hot-key letter) out.
    void buildLayout();
    void buildQuads(int32_t x, int32_t y, Color colour, Color dropColour, int32_t dropX, int32_t dropY);

    Render2DSentenceClass m_textRenderer;
    Render2DSentenceClass m_hotKeyRenderer;
    bool m_textChanged = false;
    bool m_fontChanged = false;
    bool m_quadsStale = true; // the clip region or the hot-key colour changed since the quads were built
    UnicodeString m_hotKey;
    bool m_hotKeyWanted = false; // as set; a text without a hot-key letter draws without one
    bool m_useHotKey = false;
    ICoord2D m_hotKeyPos{0, 0};
    Color m_hotKeyColor = 0xFFFFFFFFu;
    int32_t m_lastX = 0;
    int32_t m_lastY = 0;
    Color m_lastColor = 0;
    Color m_lastDropColor = 0;
    int32_t m_lastDropX = 0;
    int32_t m_lastDropY = 0;
    ICoord2D m_size{0, 0};
    IRegion2D m_clipRegion{{0, 0}, {0, 0}};
    int32_t m_lastDrawnFrame = NOT_DRAWN;
    int32_t m_wordWrap = 0;
    bool m_wordWrapCentered = false;
    uint32_t m_layoutCount = 0;
    uint32_t m_quadBuildCount = 0;
};
