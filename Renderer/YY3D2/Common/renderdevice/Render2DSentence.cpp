// The 2D text layout: glyph surfaces, the plain and centred builders, quads per glyph texture.
#include "Renderer/YY3D2/Common/renderdevice/Render2DSentence.h"

#include <algorithm>
#include <cmath>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

namespace {

// Ascending order matters: the loop in Allocate_New_Surface that enlarges a surface too small for
// the text stops at the first edge that is big enough.
constexpr int32_t SURFACE_EDGES[] = {64, 128, 256};
constexpr int64_t NO_AREA = 999999999;
// Plain rows start two texels in, leaving room for the overlap of the row's first glyph.
constexpr int32_t PLAIN_ROW_START = 2;

} // namespace

Render2DSentenceClass::~Render2DSentenceClass()
{
    if (font != nullptr)
        font->Release_Ref();
    font = nullptr;
    Reset();
}

void Render2DSentenceClass::Set_Font(FontCharsClass* newFont)
{
    // Chunks and surfaces laid out with the old font go first, since their sizes came from it. The
    // new font is referenced before the old one is released, so setting the same font again keeps
    // it alive.
    Reset();
    if (newFont != nullptr)
        newFont->Add_Ref();
    if (font != nullptr)
        font->Release_Ref();
    font = newFont;
}

// ---- resets ----

void Render2DSentenceClass::Release_Current_Surface()
{
    if (currentSurface == nullptr)
        return;
    // Draw_Char leaves the surface locked between glyphs, so the lock has to end here, and the
    // pixel pointer with it.
    if (lockedPixels != nullptr)
        currentSurface->Unlock();
    lockedPixels = nullptr;
    lockedStride = 0;
    currentSurface->Release_Ref();
    currentSurface = nullptr;
}

void Render2DSentenceClass::Release_Pending_Surfaces()
{
    for (PendingSurfaceStruct& pending : pendingSurfaces)
        pending.Surface->Release_Ref();
    pendingSurfaces.clear();
}

void Render2DSentenceClass::Release_Sentence_Data()
{
    for (SentenceDataStruct& chunk : sentenceData)
        chunk.Surface->Release_Ref();
    sentenceData.clear();
}

// The renderers belong to this object and are deleted here, while pendingSurfaces still points at
// them, so both lists must go together. Hot key parsing is switched off as well and has to be set
// again for the next text.
void Render2DSentenceClass::Reset()
{
    Release_Current_Surface();
    for (RendererDataStruct& record : renderers)
        delete record.Renderer;
    renderers.clear();
    cursor = Vector2();
    parseHotKey = false;
    Release_Pending_Surfaces();
    Release_Sentence_Data();
}

// Keeps the renderers, their textures and the sentence's chunks, so Draw_Sentence can place the
// same text again, at another location or in another colour, without new glyphs.
void Render2DSentenceClass::Reset_Polys()
{
    for (RendererDataStruct& record : renderers)
        record.Renderer->Reset();
}

// ---- glyph surfaces ----

void Render2DSentenceClass::Allocate_New_Surface(const char16_t* text, bool measuring)
{
    if (!measuring && currentSurface != nullptr && lockedPixels != nullptr) {
        currentSurface->Unlock();
        lockedPixels = nullptr;
    }
    int64_t total = 0;
    int32_t widestGlyph = 0;
    for (const char16_t* at = text; at != nullptr && *at != 0; ++at) {
        total += font->Get_Char_Spacing(*at);
        widestGlyph = std::max(widestGlyph, font->Get_Char_Width(*at));
    }
    const int32_t lineHeight = font->Get_Char_Height() + 1;
    int32_t best = 256;
    int64_t bestArea = NO_AREA;
    for (int32_t edge : SURFACE_EDGES) {
        const int32_t rows = edge / lineHeight;
        if (rows <= 0)
            continue;
        // Surfaces needed, at least one. With a line height of 16 and 600 texels of text, edge 64
        // has 4 rows and needs (9 + 1) / 4 = 2 surfaces, area 8192; edge 128 needs one, area
        // 16384, so 64 wins. On equal areas the smaller edge stays.
        const int64_t needed = std::max<int64_t>(1, (total / edge + 1) / rows);
        const int64_t area = needed * edge * edge;
        if (area < bestArea) {
            best = edge;
            bestArea = area;
        }
    }
    int32_t size = std::max(best, textureSizeHint);
    // Never smaller than the text's widest glyph at the row start and one line.
    const int32_t minimum = std::max(lineHeight, widestGlyph + PLAIN_ROW_START);
    for (int32_t edge : SURFACE_EDGES)
        if (size < minimum && edge > size)
            size = edge;
    currentTextureSize = size;

    // Measuring stops at the size. Otherwise the old surface loses the working reference but lives
    // on through the pending list and its chunks.
    if (!measuring) {
        Release_Current_Surface();
        currentSurface = new SurfaceClass(uint32_t(size), uint32_t(size), YY3D_FORMAT_A4R4G4B4);
        currentSurfaceSize = size;
        currentSurface->Clear();
        // The first reference belongs to currentSurface, this one to the pending list, so each can
        // be released on its own.
        currentSurface->Add_Ref();
        pendingSurfaces.push_back({currentSurface, {}});
    }
    textureOffset = {};
    textureStartX = 0;
}

// Turns the texels between textureStartX and the pen into a chunk at the cursor. Start 2, pen 30,
// row 16 and height 15 at cursor (0, 0) give the screen rectangle 0, 0, 28, 15 and the texel
// rectangle 2, 16, 30, 31. Callers must record before they move the cursor, the row or the
// surface. An empty run adds nothing.
void Render2DSentenceClass::Record_Sentence_Chunk()
{
    const int32_t width = textureOffset.X - textureStartX;
    if (width <= 0 || currentSurface == nullptr)
        return;
    const float height = float(font->Get_Char_Height());
    currentSurface->Add_Ref();
    sentenceData.push_back({currentSurface, RectClass(cursor.X, cursor.Y, cursor.X + float(width), cursor.Y + height),
                            RectClass(float(textureStartX), float(textureOffset.Y), float(textureOffset.X),
                                      float(textureOffset.Y) + height)});
}

// One blank texel separates rows. At height 15 on a surface of 64 the rows begin at 0, 16, 32 and
// 48; the next would be at 64, so a new surface is sized for the remaining text.
void Render2DSentenceClass::New_Texture_Row(const char16_t* text, int32_t rowStart, bool measuring)
{
    const int32_t height = font->Get_Char_Height();
    textureOffset.Y += height + 1;
    textureOffset.X = rowStart;
    textureStartX = rowStart;
    if (textureOffset.Y + height >= currentTextureSize)
        Allocate_New_Surface(text, measuring);
}

// Locks on the first glyph and keeps the lock for those that follow. The bounds check uses
// currentSurfaceSize, the real surface's edge, because currentTextureSize can change while
// measuring. A glyph left out still gets its advance from the caller.
void Render2DSentenceClass::Draw_Char(char16_t character)
{
    if (currentSurface == nullptr)
        return;
    // A glyph that does not fit the surface is left out rather than written past it.
    if (textureOffset.X < 0 || textureOffset.Y < 0 ||
        textureOffset.X + font->Get_Char_Width(character) > currentSurfaceSize ||
        textureOffset.Y + font->Get_Char_Height() > currentSurfaceSize)
        return;
    if (lockedPixels == nullptr) {
        int32_t pitch = 0;
        lockedPixels = static_cast<uint16_t*>(currentSurface->Lock(&pitch));
        lockedStride = pitch;
        if (lockedPixels == nullptr)
            return;
    }
    font->Blit_Char(character, lockedPixels, lockedStride, textureOffset.X, textureOffset.Y);
}

// An ampersand before a space, a control character or the end is ordinary text. The string is not
// overrun, as at[1] is read only once at[0] has proved to be an ampersand.
bool Render2DSentenceClass::Is_Hot_Key_Prefix(const char16_t* at) const
{
    return parseHotKey && at[0] == u'&' && at[1] > 32;
}

// ---- builders ----

void Render2DSentenceClass::Build_Sentence(const char16_t* text, int32_t* hotKeyX, int32_t* hotKeyY)
{
    if (text == nullptr || font == nullptr)
        return;
    const bool hasLineFeed = std::char_traits<char16_t>::find(text, std::char_traits<char16_t>::length(text), u'\n');
    // Lines are centred within the width of the whole text, so text that stays on one line gains
    // nothing from it and takes the plain path.
    if (centered && (wrapWidth > 0.0f || hasLineFeed))
        Build_Sentence_Centered(text, hotKeyX, hotKeyY);
    else
        Build_Sentence_Not_Centered(text, hotKeyX, hotKeyY, false);
}

Vector2 Render2DSentenceClass::Get_Text_Extents(const char16_t* text)
{
    if (text == nullptr || font == nullptr)
        return {};
    return Build_Sentence_Not_Centered(text, nullptr, nullptr, true);
}

Vector2 Render2DSentenceClass::Build_Sentence_Not_Centered(const char16_t* text, int32_t* hotKeyX, int32_t* hotKeyY,
                                                           bool measuring)
{
    // The layout moves members shared with Record_Sentence_Chunk and New_Texture_Row, even in a
    // measuring pass, so they are saved here and put back at the end. A text can thus be measured
    // between building and drawing another.
    const Vector2 savedCursor = cursor;
    const Point savedOffset = textureOffset;
    const int32_t savedStartX = textureStartX;
    // Measuring may size surfaces it does not make; the surface being filled keeps its size.
    const int32_t savedSize = currentTextureSize;
    if (!measuring)
        Release_Sentence_Data();
    cursor = Vector2();
    if (currentSurface == nullptr)
        Allocate_New_Surface(text, measuring);
    textureOffset = {PLAIN_ROW_START, 0};
    textureStartX = PLAIN_ROW_START;

    const float height = float(font->Get_Char_Height());
    const int32_t gap = font->Get_Pixel_Overlap() + font->Get_Char_Overhang();
    float widest = 0.0f;
    bool wrappedAtSpace = false;
    int32_t hotX = -1;
    int32_t hotY = -1;
    // Closes the run so far and moves the cursor to the pen, leaving an empty run. The widest line
    // is tracked only here, so a line must pass through this before newLine clears cursor.X.
    auto breakChunk = [&] {
        if (!measuring)
            Record_Sentence_Chunk();
        cursor.X += float(textureOffset.X - textureStartX);
        textureStartX = textureOffset.X;
        widest = std::max(widest, cursor.X);
    };
    auto newLine = [&] {
        cursor.Y += height;
        cursor.X = 0.0f;
    };

    for (const char16_t* at = text;; ++at) {
        bool hotKey = false;
        if (Is_Hot_Key_Prefix(at)) {
            ++at;
            hotKey = true;
            hotY = int32_t(cursor.Y);
            hotX = wrappedAtSpace ? 0 : int32_t(cursor.X) + textureOffset.X - textureStartX;
        }
        const char16_t c = *at;
        const int32_t spacing = c != 0 ? font->Get_Char_Spacing(c) : 0;
        const bool fits = textureOffset.X + (c != 0 ? font->Get_Char_Width(c) : 0) < currentTextureSize;
        // The pen on screen is the cursor plus the open run: at 95 of 100, a character of 5
        // already breaks the line.
        const bool hardBreak = hardWordWrap && wrapWidth != 0.0f &&
                               cursor.X + float(textureOffset.X - textureStartX + spacing) >= wrapWidth;
        if (c == 0 || c == u'\n' || c == u' ' || !fits || hardBreak) {
            breakChunk();
            // At cursor 60, with a space of 5 and a wrap width of 100, a word of 34 stays and one
            // of 35 wraps. The space of a wrap is neither drawn nor counted; a kept one opens the
            // next run.
            if (c == u' ' && wrapWidth > 0.0f) {
                // The next word with this space: does it still fit on the line?
                int32_t word = spacing;
                for (const char16_t* next = at + 1; *next > 32; ++next) {
                    if (Is_Hot_Key_Prefix(next))
                        continue;
                    word += font->Get_Char_Spacing(*next);
                }
                if (cursor.X + float(word) >= wrapWidth) {
                    newLine();
                    textureOffset.X += gap;
                    textureStartX = textureOffset.X;
                    wrappedAtSpace = true;
                    continue;
                }
            } else if (c == u'\n') {
                newLine();
                textureOffset.X += gap;
                textureStartX = textureOffset.X;
                continue;
            } else if (c == 0) {
                break;
            }
            if (hardBreak && c != u' ')
                newLine();
            // Comes after breakChunk, because the run must be recorded on the old row and surface.
            if (!fits)
                New_Texture_Row(at, PLAIN_ROW_START, measuring);
        }
        // The hot key is not drawn but keeps its advance, which leaves a hole at the reported
        // position.
        if (!measuring && !hotKey)
            Draw_Char(c);
        textureOffset.X += spacing;
    }

    // Two lines of height 15 give 30, as cursor.Y is the top of the last line.
    const Vector2 extent(float(font->Get_Pixel_Overlap()) + widest, height + cursor.Y);
    if (hotKeyX != nullptr)
        *hotKeyX = hotX;
    if (hotKeyY != nullptr)
        *hotKeyY = hotY;
    cursor = savedCursor;
    textureOffset = savedOffset;
    textureStartX = savedStartX;
    // After a real build the size stays, since it describes the surface now being filled; without
    // a surface the next build sizes one anyway.
    if (measuring && currentSurface != nullptr)
        currentTextureSize = savedSize;
    return extent;
}

void Render2DSentenceClass::Build_Sentence_Centered(const char16_t* text, int32_t* hotKeyX, int32_t* hotKeyY)
{
    // A measuring pass gives the width to centre in. Each round of the loop below then takes one
    // line, finding its end and width before drawing it from the computed start.
    const float blockWidth = Build_Sentence_Not_Centered(text, nullptr, nullptr, true).X;
    Release_Sentence_Data();
    cursor = Vector2();
    if (currentSurface == nullptr)
        Allocate_New_Surface(text, false);

    const float height = float(font->Get_Char_Height());
    const int32_t overlap = font->Get_Pixel_Overlap();
    const int32_t gap = overlap + font->Get_Char_Overhang();
    const bool wraps = wrapWidth > 0.0f;
    int32_t hotX = -1;
    auto isWordChar = [](char16_t c) { return c != 0 && c != u' ' && c != u'\n'; };

    const char16_t* at = text;
    while (*at != 0) {
        // Collect the line: words and the spaces between them while they stay below the wrap width.
        const char16_t* lineEnd = at;
        float lineWidth = 0.0f;
        bool firstWord = true;
        for (;;) {
            int32_t spaces = 0;
            const char16_t* word = lineEnd;
            while (*word == u' ')
                spaces += font->Get_Char_Spacing(*word++);
            if (!isWordChar(*word))
                break;
            int32_t wordWidth = 0;
            int32_t lastSpacing = 0;
            const char16_t* end = word;
            while (isWordChar(*end)) {
                if (Is_Hot_Key_Prefix(end)) {
                    ++end;
                    continue;
                }
                const int32_t spacing = font->Get_Char_Spacing(*end);
                // With hard word wrap a word ends at the character that would reach the wrap width.
                if (hardWordWrap && wraps && end != word && float(wordWidth + spacing) >= wrapWidth)
                    break;
                wordWidth += spacing;
                lastSpacing = spacing;
                ++end;
            }
            // The first word is accepted at any width; without that, a long word would never be
            // consumed and the outer loop would not end.
            if (firstWord) {
                firstWord = false;
                lineEnd = end;
                if (wraps && float(spaces + wordWidth) >= wrapWidth) {
                    // A first word wider than the line is taken whole.
                    lineWidth = float(spaces + wordWidth - lastSpacing);
                    break;
                }
                lineWidth = float(spaces + wordWidth);
                continue;
            }
            if (wraps && lineWidth + float(spaces + wordWidth) >= wrapWidth)
                break;
            lineWidth += float(spaces + wordWidth);
            lineEnd = end;
        }

        cursor.X = std::max(0.0f, std::trunc((blockWidth - lineWidth) / 2.0f));
        for (const char16_t* c = at; c < lineEnd; ++c) {
            bool hotKey = false;
            if (Is_Hot_Key_Prefix(c)) {
                ++c;
                hotKey = true;
                hotX = int32_t(cursor.X) + textureOffset.X - textureStartX;
            }
            const int32_t spacing = font->Get_Char_Spacing(*c);
            if (*c == u' ') {
                // A space ends the chunk and is only a step of the cursor: from 30, a chunk 20
                // wide and a space of 5 lead to 55. In the texture just the gap is spent.
                Record_Sentence_Chunk();
                cursor.X += float(textureOffset.X - textureStartX + spacing);
                textureOffset.X += gap;
                textureStartX = textureOffset.X;
                continue;
            }
            if (textureOffset.X + font->Get_Char_Width(*c) >= currentTextureSize) {
                // Recorded and stepped over before the row changes, so the word goes on without a
                // break on screen.
                Record_Sentence_Chunk();
                cursor.X += float(textureOffset.X - textureStartX);
                New_Texture_Row(c, 0, false);
            }
            if (hotKey) {
                // No glyph is drawn, but the pen moves on, so the chunk holds blank texels there.
                // Spacing 8 and overlap 2 move it by 10.
                textureOffset.X += spacing + overlap + (*c == u'M' ? 1 : 0);
                continue;
            }
            Draw_Char(*c);
            textureOffset.X += spacing;
        }
        Record_Sentence_Chunk();
        cursor.Y += height;
        cursor.X = 0.0f;
        textureOffset.X += gap;
        textureStartX = textureOffset.X;

        // The next line starts after the spaces where this one wrapped, or after its line feed.
        at = lineEnd;
        while (*at == u' ')
            ++at;
        // Skips one line feed only, so two in a row give an empty line.
        if (*at == u'\n')
            ++at;
    }
    if (hotKeyX != nullptr)
        *hotKeyX = hotX;
    if (hotKeyY != nullptr)
        *hotKeyY = 0;
}

// ---- drawing ----

void Render2DSentenceClass::Draw_Sentence(uint32_t colour)
{
    drawExtents = RectClass();
    SurfaceClass* previous = nullptr;
    Render2DClass* renderer = nullptr;
    float edge = 1.0f;
    // Each surface gets its own renderer, since a renderer draws with one texture. Repeated calls
    // add to the quads already there until Reset_Polys or Reset.
    for (const SentenceDataStruct& chunk : sentenceData) {
        if (renderer == nullptr || chunk.Surface != previous) {
            previous = chunk.Surface;
            const auto found = std::find_if(renderers.begin(), renderers.end(), [&](const RendererDataStruct& record) {
                return record.Surface == chunk.Surface;
            });
            if (found != renderers.end()) {
                renderer = found->Renderer;
            } else {
                renderer = new Render2DClass();
                renderer->Set_Coordinate_Range(Render2DClass::Get_Screen_Resolution());
                renderer->Set_Shader(shader);
                renderers.push_back({renderer, chunk.Surface});
                // Build_Textures hands textures to the renderers listed here and then empties the
                // list, so the first draw of a new sentence has to come before Render.
                for (PendingSurfaceStruct& pending : pendingSurfaces)
                    if (pending.Surface == chunk.Surface)
                        pending.Renderers.push_back(renderer);
            }
            SurfaceClass::SurfaceDescription description;
            chunk.Surface->Get_Description(description);
            // The width serves both axes because the surfaces are square; the minimum of 1 guards
            // the divisions below.
            edge = float(std::max<uint32_t>(description.Width, 1));
        }

        // Whole pixels for the top-left corner; the size stays.
        RectClass rect(chunk.ScreenRect.Left + location.X, chunk.ScreenRect.Top + location.Y,
                       chunk.ScreenRect.Right + location.X, chunk.ScreenRect.Bottom + location.Y);
        const float dx = std::floor(rect.Left + 0.5f) - rect.Left;
        const float dy = std::floor(rect.Top + 0.5f) - rect.Top;
        rect = RectClass(rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy);
        RectClass uv = chunk.UVRect;

        if (clipping) {
            // Drops chunks wholly left of or above the clip rectangle. Those right of or below it
            // end up with no positive width or height and fall out at the last test.
            if (!(rect.Right > clipRect.Left && rect.Bottom > clipRect.Top))
                continue;
            const float uPerPixel = uv.Width() / rect.Width();
            const float vPerPixel = uv.Height() / rect.Height();
            if (rect.Left < clipRect.Left) {
                // Cutting 5 pixels off a chunk 20 pixels wide over texels 2 to 22 moves uv.Left to
                // 7, so the glyphs keep their scale.
                uv.Left += (clipRect.Left - rect.Left) * uPerPixel;
                rect.Left = clipRect.Left;
            }
            if (rect.Top < clipRect.Top) {
                uv.Top += (clipRect.Top - rect.Top) * vPerPixel;
                rect.Top = clipRect.Top;
            }
            if (rect.Right > clipRect.Right) {
                uv.Right -= (rect.Right - clipRect.Right) * uPerPixel;
                rect.Right = clipRect.Right;
            }
            if (rect.Bottom > clipRect.Bottom) {
                uv.Bottom -= (rect.Bottom - clipRect.Bottom) * vPerPixel;
                rect.Bottom = clipRect.Bottom;
            }
            if (rect.Width() <= 0.0f || rect.Height() <= 0.0f)
                continue;
        }
        // From texels to texture coordinates, half a texel back: on edge 64, texels 2 to 30 become
        // 1.5 / 64 and 29.5 / 64.
        uv = RectClass((uv.Left - 0.5f) / edge, (uv.Top - 0.5f) / edge, (uv.Right - 0.5f) / edge,
                       (uv.Bottom - 0.5f) / edge);
        renderer->Add_Quad(rect, uv, colour);

        if (drawExtents.Width() == 0.0f)
            drawExtents = rect;
        else
            drawExtents = RectClass(std::min(drawExtents.Left, rect.Left), std::min(drawExtents.Top, rect.Top),
                                    std::max(drawExtents.Right, rect.Right), std::max(drawExtents.Bottom, rect.Bottom));
    }
}

void Render2DSentenceClass::Build_Textures()
{
    // Ends the lock before the surface is copied; the next text then starts on a new surface.
    Release_Current_Surface();
    textureOffset = {};
    textureStartX = 0;
    for (PendingSurfaceStruct& pending : pendingSurfaces) {
        SurfaceClass::SurfaceDescription description;
        pending.Surface->Get_Description(description);
        auto* texture = new TextureClass(description.Width, description.Width, YY3D_FORMAT_A4R4G4B4, 1,
                                         TextureClass::POOL_MANAGED, false, true);
        TextureFilterSettingsClass& filter = texture->Get_Filter();
        filter.MinFilter = filter.MagFilter = filter.MipFilter = 0;
        filter.UAddressMode = filter.VAddressMode = 1;
        if (SurfaceClass* level = texture->Get_Surface_Level(0)) {
            RenderDevice::Copy_Rects(pending.Surface->Peek_Surface(), nullptr, 0, level->Peek_Surface(), nullptr);
            level->Release_Ref();
        }
        // Each renderer takes its own reference, so the creating one can be dropped below.
        for (Render2DClass* renderer : pending.Renderers)
            renderer->Set_Texture(texture);
        texture->Release_Ref();
    }
    Release_Pending_Surfaces();
}

void Render2DSentenceClass::Render()
{
    // Must come before the draws, which need the textures. Once the pending list is empty, later
    // calls only redraw with the textures the renderers hold.
    Build_Textures();
    for (RendererDataStruct& record : renderers)
        record.Renderer->Render();
}
