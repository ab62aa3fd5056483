#pragma once
// A glyph rasteriser whose answers a test sets: the font metrics, each character's advance (a
// default for the others) and a coverage value that fills a block of the glyph's advance width and
// the line height from the pen position. Every font made while it is installed records what it
// asked for. A family can be made to lack characters, and an advance can be given per family.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Os/GlyphRasteriser.h"
#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"

namespace scripted_glyphs {

struct Script {
    Os::GlyphFontMetrics metrics{16, 13, 0};
    int32_t advance = 8;
    std::map<uint32_t, int32_t> advances;
    uint8_t coverage = 0xFF;
    // Characters a family's face does not have, and advances that hold for one family only.
    std::map<std::string, std::set<uint32_t>> missing;
    std::map<std::string, std::map<uint32_t, int32_t>> familyAdvances;
    // What the fonts asked for.
    std::vector<std::string> families;
    std::vector<int32_t> heights;
    std::vector<int32_t> widths;
    std::vector<std::pair<uint32_t, int32_t>> drawn; // character, pen x
};

inline Script script;

class ScriptedGlyphRasteriser final : public Os::GlyphRasteriser {
public:
    explicit ScriptedGlyphRasteriser(std::string family) : family(std::move(family)) {}
    Os::GlyphFontMetrics Metrics() const override { return script.metrics; }
    bool Has_Glyph(uint32_t character) const override
    {
        const auto lacking = script.missing.find(family);
        return lacking == script.missing.end() || lacking->second.count(character) == 0;
    }
    void Draw_Glyph(uint32_t character, int32_t penX, uint8_t* bitmap, int32_t width, int32_t height,
                    int32_t* extentWidth, int32_t* extentHeight) override
    {
        script.drawn.emplace_back(character, penX);
        int32_t advance = script.advance;
        if (const auto found = script.advances.find(character); found != script.advances.end())
            advance = found->second;
        if (const auto own = script.familyAdvances.find(family); own != script.familyAdvances.end())
            if (const auto found = own->second.find(character); found != own->second.end())
                advance = found->second;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                bitmap[size_t(y) * width + x] =
                    x >= penX && x < penX + advance && y < script.metrics.height ? script.coverage : 0;
        *extentWidth = advance;
        *extentHeight = script.metrics.height;
    }

private:
    std::string family;
};

inline std::unique_ptr<Os::GlyphRasteriser> Open(const std::string& family, int32_t pixelHeight, int32_t pixelWidth,
                                                 bool, std::string*)
{
    script.families.push_back(family);
    script.heights.push_back(pixelHeight);
    script.widths.push_back(pixelWidth);
    return std::make_unique<ScriptedGlyphRasteriser>(family);
}

// Installs the scripted rasteriser with a fresh script for the life of the object.
class Installed {
public:
    Installed()
    {
        script = Script();
        FontCharsClass::Set_Rasteriser_Factory(Open);
    }
    ~Installed() { FontCharsClass::Set_Rasteriser_Factory(nullptr); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

} // namespace scripted_glyphs
