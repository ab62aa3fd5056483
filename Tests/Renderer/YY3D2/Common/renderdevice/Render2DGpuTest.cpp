// The 2D renderer and the text layout on Mesa's CPU Vulkan renderer through the library front
// (128 × 96): opaque quads and a line fill exactly their pixel rectangles, and the word "Orvane" in
// Liberation Sans 12 pt, white and alpha-blended over black, matches a picture composed on the CPU
// from the sentence's own glyph surface through each quad's texture mapping. The read-back frame
// is saved as a PNG (its path is printed); on a failure the composed picture is saved beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2DSentence.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Tests/Support/EngineFrameHarness.h"

namespace {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;

struct Picture {
    std::vector<float> rgb = std::vector<float>(size_t(WIDTH) * HEIGHT * 3, 0.0f);
    void Fill(int left, int top, int right, int bottom, float r, float g, float b)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                float* p = &rgb[(size_t(y) * WIDTH + x) * 3];
                p[0] = r, p[1] = g, p[2] = b;
            }
    }
    std::vector<uint8_t> Bgra() const
    {
        std::vector<uint8_t> out(size_t(WIDTH) * HEIGHT * 4, 255);
        for (size_t i = 0; i < size_t(WIDTH) * HEIGHT; ++i)
            for (int c = 0; c < 3; ++c)
                out[i * 4 + 2 - c] = uint8_t(std::lround(rgb[i * 3 + c]));
        return out;
    }
};

// A4R4G4B4 texels of a system-memory glyph surface.
std::vector<uint16_t> Glyph_Texels(SurfaceClass& surface, uint32_t edge)
{
    std::vector<uint16_t> texels(size_t(edge) * edge);
    YY3DLockedRect locked = {};
    if (RenderDevice::Lock_Surface(surface.Peek_Surface(), &locked, nullptr, YY3D_LOCK_READONLY) != YY3D_OK)
        return {};
    for (uint32_t y = 0; y < edge; ++y)
        std::memcpy(&texels[size_t(y) * edge], static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch, edge * 2);
    RenderDevice::Unlock_Surface(surface.Peek_Surface());
    return texels;
}

// The texel indices a point sample at s (in texels) may take: one, or both neighbours of a boundary.
std::vector<int> Sample_Candidates(float s, int edge)
{
    const float nearest = std::round(s);
    std::vector<int> candidates;
    if (std::fabs(s - nearest) < 1e-3f) {
        candidates = {int(nearest) - 1, int(nearest)};
    } else {
        candidates = {int(std::floor(s))};
    }
    for (int& c : candidates)
        c = std::clamp(c, 0, edge - 1); // clamp addressing
    return candidates;
}

TEST(Render2DGpu, QuadsFillTheirPixelsAndTextMatchesItsGlyphs)
{
    // The fixed-function shaders are found beside this program, as beside the game's (EngineFrame).
    GpuTest::EngineFrame frame(WIDTH, HEIGHT);
    ASSERT_EQ(frame.Start(), "");
    Render2DClass::Set_Screen_Resolution(RectClass(0, 0, WIDTH, HEIGHT));
    Render2DClass::Enable_Pixel_Bias(false);

    // Opaque, untextured quads and a line.
    auto* shapes = new Render2DClass();
    shapes->Set_Coordinate_Range(RectClass(0, 0, WIDTH, HEIGHT));
    shapes->Enable_Texturing(false);
    shapes->Enable_Alpha(false);
    shapes->Add_Quad(RectClass(8, 8, 40, 24), 0xFFFF0000u);
    shapes->Add_Quad(RectClass(110, 10, 111, 60), 0xFF00FF00u);
    shapes->Add_Quad(RectClass(60, 30, 90, 31), 0xFF0000FFu);
    shapes->Add_Line({10, 70}, {60, 70}, 2.0f, 0xFFFFFF00u);
    Picture expected;
    expected.Fill(8, 8, 40, 24, 255, 0, 0);
    expected.Fill(110, 10, 111, 60, 0, 255, 0);
    expected.Fill(60, 30, 90, 31, 0, 0, 255);
    expected.Fill(10, 69, 60, 71, 255, 255, 0);

    auto* font = new FontCharsClass;
    ASSERT_TRUE(font->Initialize_GDI_Font("Arial", 12, false));
    Render2DSentenceClass sentence;
    sentence.Set_Font(font);
    sentence.Build_Sentence(u"Orvane");
    sentence.Set_Location({40.0f, 40.0f});
    sentence.Draw_Sentence(0xFFFFFFFFu);
    ASSERT_FALSE(sentence.Get_Sentence_Data().empty());
    SurfaceClass* glyphs = sentence.Get_Sentence_Data()[0].Surface;
    SurfaceClass::SurfaceDescription description;
    glyphs->Get_Description(description);
    const int edge = int(description.Width);
    const std::vector<uint16_t> texels = Glyph_Texels(*glyphs, uint32_t(edge));
    ASSERT_FALSE(texels.empty());

    const float black[3] = {0.0f, 0.0f, 0.0f};
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
        shapes->Render();
        sentence.Render();
        ASSERT_EQ(YY3D::End_Render(true), 0);
    }
    const std::vector<uint8_t> actual = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
    ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);

    // The text: every pixel of every quad, point-sampled from the glyph surface, white modulated by
    // the vertex colour, blended by its alpha over black.
    Picture composed = expected;
    std::vector<std::vector<float>> choices(size_t(WIDTH) * HEIGHT);
    const Render2DClass& renderer = *sentence.Get_Renderers()[0].Renderer;
    for (int quad = 0; quad + 3 < renderer.Vertex_Count(); quad += 4) {
        const float left = (renderer.Vertex(quad).X + 1.0f) * WIDTH / 2.0f;
        const float top = (1.0f - renderer.Vertex(quad).Y) * HEIGHT / 2.0f;
        const float right = (renderer.Vertex(quad + 3).X + 1.0f) * WIDTH / 2.0f;
        const float bottom = (1.0f - renderer.Vertex(quad + 3).Y) * HEIGHT / 2.0f;
        const Vector2 uv0 = renderer.UV(quad);
        const Vector2 uv3 = renderer.UV(quad + 3);
        for (int y = int(std::ceil(top - 0.5f)); y + 0.5f < bottom; ++y)
            for (int x = int(std::ceil(left - 0.5f)); x + 0.5f < right; ++x) {
                const float s = (uv0.X + (x + 0.5f - left) / (right - left) * (uv3.X - uv0.X)) * edge;
                const float t = (uv0.Y + (y + 0.5f - top) / (bottom - top) * (uv3.Y - uv0.Y)) * edge;
                std::vector<float>& options = choices[size_t(y) * WIDTH + x];
                for (int ty : Sample_Candidates(t, edge))
                    for (int tx : Sample_Candidates(s, edge)) {
                        const uint16_t texel = texels[size_t(ty) * edge + tx];
                        const float alpha = float((texel >> 12) * 17) / 255.0f;
                        const float white = float(((texel >> 8) & 15) * 17);
                        options.push_back(white * alpha);
                    }
                composed.Fill(x, y, x + 1, y + 1, options[0], options[0], options[0]);
            }
    }
    // Outside the text's quads every pixel is exactly the shapes' picture.
    const std::vector<uint8_t> shapesExpected = expected.Bgra();
    int shapeMismatches = 0;
    int textMismatches = 0;
    int inked = 0;
    for (size_t p = 0; p < choices.size(); ++p) {
        const uint8_t* pixel = &actual[p * 4];
        if (choices[p].empty()) {
            shapeMismatches += std::memcmp(pixel, &shapesExpected[p * 4], 3) != 0 ? 1 : 0;
            continue;
        }
        bool any = false;
        for (float option : choices[p])
            any = any || (std::abs(pixel[0] - option) <= 2.0f && std::abs(pixel[1] - option) <= 2.0f &&
                          std::abs(pixel[2] - option) <= 2.0f);
        textMismatches += any ? 0 : 1;
        inked += pixel[0] > 128 ? 1 : 0;
    }
    std::cout << "text pixels inked: " << inked << std::endl;
    EXPECT_EQ(shapeMismatches, 0);
    EXPECT_EQ(textMismatches, 0);
    EXPECT_GT(inked, 40);
    if (shapeMismatches != 0 || textMismatches != 0) {
        Tests::Save_Shot("render2d_gpu-expected", composed.Bgra(), WIDTH, HEIGHT);
    }

    // The presented frame read back as a surface holds what the window shows.
    SurfaceClass* frameSurface = YY3D::Get_Frame_Surface();
    ASSERT_NE(frameSurface, nullptr);
    int32_t pitch = 0;
    auto* bits = static_cast<const uint8_t*>(frameSurface->Lock(&pitch));
    ASSERT_NE(bits, nullptr);
    uint32_t red = 0;
    std::memcpy(&red, bits + size_t(10) * pitch + 10 * 4, 4);
    frameSurface->Unlock();
    frameSurface->Release_Ref();
    EXPECT_EQ(red & 0x00FFFFFFu, 0x00FF0000u);

    sentence.Reset();
    sentence.Set_Font(nullptr);
    font->Release_Ref();
    delete shapes;
}

} // namespace
