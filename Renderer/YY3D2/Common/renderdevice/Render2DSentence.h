#pragma once
// Render2DSentenceClass: lays a text out (wrapping, centring, hot keys), copies the glyphs it needs
// from its font into private A4R4G4B4 glyph surfaces, turns those into textures once and draws the
// text as quads through one 2D renderer per texture.
//
// A display string sets the font and the flags, builds when the text changes, and each frame
// resets the polygons, draws once per colour pass (a shadow, then the text) and renders.
//
// Glyph surfaces are 64, 128 or 256 texels square, never smaller than the texture size hint nor
// than the font's largest glyph needs; a glyph that fits no surface is left out. Render thread only.

#include <cstdint>
#include <vector>

#include "BaseLib/Vector2.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"

class FontCharsClass;
class SurfaceClass;

class Render2DSentenceClass {
public:
    struct SentenceDataStruct {
        SurfaceClass* Surface = nullptr; // one reference
        RectClass ScreenRect;            // relative to the location
        RectClass UVRect;                // texels of the surface
    };
    struct PendingSurfaceStruct {
        SurfaceClass* Surface = nullptr; // one reference
        std::vector<Render2DClass*> Renderers;
    };
    struct RendererDataStruct {
        Render2DClass* Renderer = nullptr; // owned
        SurfaceClass* Surface = nullptr;
    };

    Render2DSentenceClass() = default;
    virtual ~Render2DSentenceClass();
    Render2DSentenceClass(const Render2DSentenceClass&) = delete;
    Render2DSentenceClass& operator=(const Render2DSentenceClass&) = delete;

    // Resets the sentence, then holds the new font.
    void Set_Font(FontCharsClass* font);
    FontCharsClass* Peek_Font() const { return font; }
    void Set_Location(const Vector2& location) { this->location = location; }
    void Set_Wrapping_Width(float width) { wrapWidth = width; }
    void Set_Centered(bool on) { centered = on; }
    void Set_Clipping_Rect(const RectClass& rect) { clipRect = rect; }
    void Set_Clipping(bool on) { clipping = on; }
    void Set_Hot_Key_Parse(bool on) { parseHotKey = on; }
    void Set_Hard_Word_Wrap(bool on) { hardWordWrap = on; }
    void Set_Texture_Size_Hint(int32_t edge) { textureSizeHint = edge; }
    void Set_Shader(const ShaderClass& newShader) { shader = newShader; }

    // Lays the text out and copies its glyphs; the hot key's position goes to the outputs given.
    void Build_Sentence(const char16_t* text, int32_t* hotKeyX = nullptr, int32_t* hotKeyY = nullptr);
    // (width, height) of the text as the plain builder lays it out; nothing is drawn.
    Vector2 Get_Text_Extents(const char16_t* text);
    void Draw_Sentence(uint32_t colour = 0xFFFFFFFFu);
    void Render();
    void Reset_Polys();
    virtual void Reset();

    const RectClass& Get_Draw_Extents() const { return drawExtents; }
    const std::vector<SentenceDataStruct>& Get_Sentence_Data() const { return sentenceData; }
    const std::vector<RendererDataStruct>& Get_Renderers() const { return renderers; }
    size_t Get_Pending_Surface_Count() const { return pendingSurfaces.size(); }
    int32_t Get_Current_Texture_Size() const { return currentTextureSize; }

private:
    struct Point {
        int32_t X = 0;
        int32_t Y = 0;
    };

    void Allocate_New_Surface(const char16_t* text, bool measuring);
    void Release_Pending_Surfaces();
    void Release_Sentence_Data();
    void Release_Current_Surface();
    void Record_Sentence_Chunk();
    // Closes the row; a new surface when the next row would not fit. False when measuring needs none.
    void New_Texture_Row(const char16_t* text, int32_t rowStart, bool measuring);
    void Draw_Char(char16_t character);
    bool Is_Hot_Key_Prefix(const char16_t* at) const;
    Vector2 Build_Sentence_Not_Centered(const char16_t* text, int32_t* hotKeyX, int32_t* hotKeyY, bool measuring);
    void Build_Sentence_Centered(const char16_t* text, int32_t* hotKeyX, int32_t* hotKeyY);
    void Build_Textures();

    std::vector<SentenceDataStruct> sentenceData;
    std::vector<PendingSurfaceStruct> pendingSurfaces;
    std::vector<RendererDataStruct> renderers;
    FontCharsClass* font = nullptr;
    Vector2 location;
    Vector2 cursor;
    Point textureOffset;
    int32_t textureStartX = 0;
    int32_t currentTextureSize = 0;
    int32_t textureSizeHint = 0;
    SurfaceClass* currentSurface = nullptr;
    int32_t currentSurfaceSize = 0; // edge of the surface made, whatever measuring last sized
    float wrapWidth = 0.0f;
    bool centered = false;
    RectClass clipRect;
    RectClass drawExtents;
    bool clipping = false;
    bool parseHotKey = false;
    bool hardWordWrap = false;
    uint16_t* lockedPixels = nullptr;
    int32_t lockedStride = 0;
    ShaderClass shader{Render2DClass::DEFAULT_SHADER};
};
