// Display strings on Mesa's CPU Vulkan renderer at 128 × 96 under the validation layers: "Orvane" in
// Arial 12, white with a black drop copy offset by (1, 1), and "&Build" with its hot-key letter in
// the bold face, read back equal to the picture composed on the CPU from the sentences' quads and
// glyph surfaces; the bold B's pixels lie in the rectangle its layout reported. The frame is saved as
// DisplayStringGpu.Orvane.png and its path printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayString.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayStringManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameFont.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Tests/Support/GpuDisplay.h"

namespace display_string_gpu {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;

// A4R4G4B4 texels of a system-memory glyph surface.
std::vector<uint16_t> Glyph_Texels(SurfaceClass& surface, int edge)
{
    std::vector<uint16_t> texels(size_t(edge) * edge);
    YY3DLockedRect locked = {};
    if (RenderDevice::Lock_Surface(surface.Peek_Surface(), &locked, nullptr, YY3D_LOCK_READONLY) != YY3D_OK)
        return {};
    for (int y = 0; y < edge; ++y)
        std::memcpy(&texels[size_t(y) * edge], static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch,
                    size_t(edge) * 2);
    RenderDevice::Unlock_Surface(surface.Peek_Surface());
    return texels;
}

// The texel indices a point sample at s (in texels) may take: one, or both neighbours of a boundary.
std::vector<int> Sample_Candidates(float s, int edge)
{
    const float nearest = std::round(s);
    std::vector<int> candidates;
    if (std::fabs(s - nearest) < 1e-3f)
        candidates = {int(nearest) - 1, int(nearest)};
    else
        candidates = {int(std::floor(s))};
    for (int& c : candidates)
        c = std::clamp(c, 0, edge - 1); // clamp addressing
    return candidates;
}

using Rgb = std::array<float, 3>;

// The colours each pixel may have (0..255 per channel), blended quad by quad as the 2D renderer
// draws: the texel's white modulated by the vertex colour, over what is there by the texel's alpha
// times the colour's. A sample on a texel boundary may take either neighbour, so a pixel keeps every
// colour its candidates give.
struct Composer {
    std::vector<std::vector<Rgb>> options = std::vector<std::vector<Rgb>>(size_t(WIDTH) * HEIGHT, {Rgb{}});

    void Render(const Render2DSentenceClass& sentence)
    {
        for (const Render2DSentenceClass::RendererDataStruct& record : sentence.Get_Renderers()) {
            SurfaceClass::SurfaceDescription description;
            record.Surface->Get_Description(description);
            const int edge = int(description.Width);
            const std::vector<uint16_t> texels = Glyph_Texels(*record.Surface, edge);
            ASSERT_FALSE(texels.empty());
            const Render2DClass& renderer = *record.Renderer;
            for (int quad = 0; quad + 3 < renderer.Vertex_Count(); quad += 4) {
                const float left = (renderer.Vertex(quad).X + 1.0f) * WIDTH / 2.0f;
                const float top = (1.0f - renderer.Vertex(quad).Y) * HEIGHT / 2.0f;
                const float right = (renderer.Vertex(quad + 3).X + 1.0f) * WIDTH / 2.0f;
                const float bottom = (1.0f - renderer.Vertex(quad + 3).Y) * HEIGHT / 2.0f;
                const Vector2 uv0 = renderer.UV(quad);
                const Vector2 uv3 = renderer.UV(quad + 3);
                const uint32_t colour = renderer.Colour(quad);
                const float colourAlpha = float(colour >> 24) / 255.0f;
                for (int y = int(std::ceil(top - 0.5f)); y + 0.5f < bottom; ++y)
                    for (int x = int(std::ceil(left - 0.5f)); x + 0.5f < right; ++x) {
                        if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT)
                            continue;
                        const float s = (uv0.X + (x + 0.5f - left) / (right - left) * (uv3.X - uv0.X)) * float(edge);
                        const float t = (uv0.Y + (y + 0.5f - top) / (bottom - top) * (uv3.Y - uv0.Y)) * float(edge);
                        std::vector<Rgb>& pixel = options[size_t(y) * WIDTH + x];
                        std::vector<Rgb> blended;
                        for (int ty : Sample_Candidates(t, edge))
                            for (int tx : Sample_Candidates(s, edge)) {
                                const uint16_t texel = texels[size_t(ty) * edge + tx];
                                const float alpha = float((texel >> 12) * 17) / 255.0f * colourAlpha;
                                for (const Rgb& under : pixel) {
                                    Rgb out;
                                    for (int c = 0; c < 3; ++c) {
                                        const float white = float(((texel >> (8 - 4 * c)) & 15) * 17);
                                        const float tint = float((colour >> (16 - 8 * c)) & 0xFF) / 255.0f;
                                        out[size_t(c)] = white * tint * alpha + under[size_t(c)] * (1.0f - alpha);
                                    }
                                    if (blended.size() < 16 &&
                                        std::find(blended.begin(), blended.end(), out) == blended.end())
                                        blended.push_back(out);
                                }
                            }
                        pixel = blended;
                    }
            }
        }
    }

    // Pixels of the read-back (B, G, R, A) that match none of their colours within 2.
    int Mismatches(const std::vector<uint8_t>& actual) const
    {
        int mismatches = 0;
        for (size_t p = 0; p < options.size(); ++p) {
            bool any = false;
            for (const Rgb& option : options[p])
                any = any ||
                      (std::abs(actual[p * 4 + 2] - option[0]) <= 2.0f &&
                       std::abs(actual[p * 4 + 1] - option[1]) <= 2.0f && std::abs(actual[p * 4] - option[2]) <= 2.0f);
            mismatches += any ? 0 : 1;
        }
        return mismatches;
    }

    // The first colour of each pixel, B, G, R, A.
    std::vector<uint8_t> Picture() const
    {
        std::vector<uint8_t> bgra(options.size() * 4, 255);
        for (size_t p = 0; p < options.size(); ++p)
            for (int c = 0; c < 3; ++c)
                bgra[p * 4 + 2 - size_t(c)] = uint8_t(std::lround(options[p][0][size_t(c)]));
        return bgra;
    }
};

TEST(DisplayStringGpu, TextWithItsDropAndTheBoldHotKeyMatchTheirGlyphs)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    ASSERT_EQ(gpu.Start(), "");
    auto assets = std::make_unique<YY3DAssetManager>();
    auto fonts = std::make_unique<Y3DFontLibrary>();
    auto strings = std::make_unique<Y3DDisplayStringManager>();
    TheFontLibrary = fonts.get();
    TheDisplayStringManager = strings.get();

    GameFont* arial = fonts->findOrLoadFont("Arial", 12, false);
    ASSERT_NE(arial, nullptr);
    auto* name = static_cast<Y3DDisplayString*>(strings->newDisplayString());
    name->setFont(arial);
    name->setText(u"Orvane");
    auto* build = static_cast<Y3DDisplayString*>(strings->newDisplayString());
    build->setFont(arial);
    build->setUseHotKey(true, 0xFFFFFF00u);
    build->setText(u"&Build");

    const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) {
        name->draw(20, 20, 0xFFFFFFFFu, 0xFF000000u);
        build->draw(20, 56, 0xFFFFFFFFu, 0xFF000000u);
    });
    Tests::Save_Shot("DisplayStringGpu.Orvane", actual, WIDTH, HEIGHT);
    ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
    EXPECT_EQ(name->quadBuildCount(), 1u) << "the second frame renders the quads of the first";

    // In render order: the first string, then the hot-key letter before the rest of the second.
    Composer composer;
    composer.Render(name->sentence());
    ASSERT_TRUE(build->usesHotKey());
    composer.Render(build->hotKeySentence());
    composer.Render(build->sentence());
    const int mismatches = composer.Mismatches(actual);
    EXPECT_EQ(mismatches, 0);
    if (mismatches != 0)
        Tests::Save_Shot("DisplayStringGpu.Orvane-expected", composer.Picture(), WIDTH, HEIGHT);
    // Something was drawn: white text, and yellow only inside the bold B's rectangle.
    FontCharsClass* bold = build->hotKeySentence().Peek_Font();
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->Is_Bold());
    const int hotLeft = 20 + build->hotKeyPosition().x;
    const int hotTop = 56 + build->hotKeyPosition().y;
    const int hotRight = hotLeft + bold->Get_Char_Width(u'B');
    const int hotBottom = hotTop + bold->Get_Char_Height();
    int white = 0;
    int yellowInside = 0;
    int yellowOutside = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const uint8_t* p = &actual[(size_t(y) * WIDTH + x) * 4];
            white += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
            if (p[2] > 128 && p[1] > 128 && p[0] < 64) {
                const bool inside = x >= hotLeft && x < hotRight && y >= hotTop && y < hotBottom;
                (inside ? yellowInside : yellowOutside) += 1;
            }
        }
    EXPECT_GT(white, 40);
    EXPECT_GT(yellowInside, 10);
    EXPECT_EQ(yellowOutside, 0);

    strings.reset();
    TheDisplayStringManager = nullptr;
    fonts.reset();
    TheFontLibrary = nullptr;
    assets.reset();
}

} // namespace display_string_gpu
