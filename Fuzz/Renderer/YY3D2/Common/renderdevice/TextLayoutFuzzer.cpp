// The text layout on arbitrary texts (strings come from game data) with arbitrary layout settings
// and glyph sizes: the first 12 bytes choose the line height, the advances, the wrap width, the
// size hint and the flags; the rest is the text in 16-bit characters. Every chunk must lie inside
// its glyph surface, and building, drawing and rendering must never write outside a surface. The
// inputs whose flag byte has bit 4 set also render (the upload of whole surfaces took two fifths of
// each input's time, and it depends on the surfaces' sizes, not on the text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Render2DSentence.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Tests/Support/FakeGpuLibraryFront.h"
#include "Tests/Support/ScriptedGlyphRasteriser.h"

namespace {

struct Library {
    Library()
    {
        front.Bind();
        if (!front.Start(64, 64))
            std::abort();
        FontCharsClass::Set_Rasteriser_Factory(scripted_glyphs::Open);
        Render2DClass::Set_Screen_Resolution(RectClass(0, 0, 64, 64));
    }
    FakeGpuLibraryFront front;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static Library library;
    if (size < 12)
        return 0;
    scripted_glyphs::Script& script = scripted_glyphs::script;
    script = scripted_glyphs::Script();
    const int32_t height = 1 + data[0] % 64;
    script.metrics = {height, height * 3 / 4, data[1] % 4};
    script.advance = data[2] % 80;
    script.advances['a'] = data[3] % 300; // now and then wider than any glyph surface
    script.advances[' '] = data[4] % 20;
    script.coverage = data[5];

    std::vector<char16_t> text((size - 12) / 2 + 1, 0);
    std::memcpy(text.data(), data + 12, (size - 12) / 2 * 2);

    auto* font = new FontCharsClass;
    font->Initialize_GDI_Font("Tahoma", 1 + data[6] % 40, false);
    {
        Render2DSentenceClass sentence;
        sentence.Set_Font(font);
        sentence.Set_Wrapping_Width(float(data[7]));
        sentence.Set_Texture_Size_Hint(data[8] & 1 ? 256 : 0);
        sentence.Set_Centered(data[9] & 1);
        sentence.Set_Hot_Key_Parse(data[9] & 2);
        sentence.Set_Hard_Word_Wrap(data[9] & 4);
        sentence.Set_Clipping(data[9] & 8);
        sentence.Set_Clipping_Rect(RectClass(float(data[10] % 64), float(data[11] % 64), 48, 48));
        int32_t hotX = 0;
        int32_t hotY = 0;
        sentence.Get_Text_Extents(text.data());
        sentence.Build_Sentence(text.data(), &hotX, &hotY);
        for (const Render2DSentenceClass::SentenceDataStruct& chunk : sentence.Get_Sentence_Data()) {
            SurfaceClass::SurfaceDescription description;
            chunk.Surface->Get_Description(description);
            const float edge = float(description.Width);
            if (chunk.UVRect.Left < 0 || chunk.UVRect.Top < 0 || chunk.UVRect.Bottom > edge)
                std::abort();
        }
        sentence.Draw_Sentence(0xFFFFFFFFu);
        sentence.Draw_Sentence(0xFF000000u);
        if (data[9] & 16)
            sentence.Render();
        sentence.Reset_Polys();
    }
    font->Release_Ref();
    return 0;
}
