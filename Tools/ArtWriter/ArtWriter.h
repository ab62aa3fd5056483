#pragma once
// The art writer: DDS and TGA files made in code for tests, fuzz seeds and sample data. Every level
// or image is filled with a solid colour or a simple pattern; the same description always gives the
// same bytes.
//
// DDS: BC1, BC2, BC3 and BC7 (through TexConv), B8G8R8A8, R8G8B8A8 (legacy masks) and the other
// uncompressed TexConv formats;
// the DX10 extension header on request (always for formats a legacy header cannot name), a mip chain
// of any length with a fill per level.
// TGA: 8 (grey, or colour-mapped with a palette of 24-bit entries), 16 (A1R5G5B5), 24 and 32 bits,
// rows bottom-up (the format's default) or top-down, raw or (24 and 32 bits) run-length, with an
// optional image-ID field.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Os {
struct AniCursor;
}

namespace ArtWriter {

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
    bool operator==(const Rgba&) const = default;
};

// What fills an image: one colour; squares of `cell` pixels alternating first and second, the first
// at the top left; a ramp from first at the top left to second at the bottom right, each channel
// first + (second − first) · (x + y) / (width + height − 2), rounded down; or a disc of first on
// second: the pixels whose centres lie within `cell` pixels of (discX, discY), measured from the top
// left corner of the image.
struct Fill {
    enum Kind : uint8_t { SOLID, CHECKER, RAMP, DISC, STRIPE };
    Kind kind = SOLID;
    Rgba first;
    Rgba second;
    uint32_t cell = 1;
    float discX = 0.0f;
    float discY = 0.0f;

    static Fill Solid(Rgba colour) { return Fill{SOLID, colour, colour, 1}; }
    static Fill Checker(Rgba a, Rgba b, uint32_t cell) { return Fill{CHECKER, a, b, cell}; }
    static Fill Ramp(Rgba from, Rgba to) { return Fill{RAMP, from, to, 1}; }
    static Fill Disc(Rgba disc, Rgba around, float x, float y, uint32_t radius)
    {
        return Fill{DISC, disc, around, radius, x, y};
    }
    // `rows` rows from row `first` (from the top) in the stripe colour across the whole width.
    static Fill Stripe(Rgba around, Rgba stripe, uint32_t first, uint32_t rows)
    {
        return Fill{STRIPE, around, stripe, rows, 0.0f, float(first)};
    }
};

// The pixels of a width × height image with the fill, row by row from the top.
std::vector<Rgba> Fill_Pixels(const Fill& fill, uint32_t width, uint32_t height);

struct DdsDescription {
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t format = 71;   // a TexConv (GPU) format
    uint32_t mipLevels = 1; // 0: the full chain
    bool extensionHeader = false;
    // One fill per level; levels past the list repeat its last fill.
    std::vector<Fill> levels = {Fill{}};
};

// The file's bytes; throws std::invalid_argument for a format, size or level count the writer
// cannot make.
std::string Write_Dds(const DdsDescription& description);

struct TgaDescription {
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t bitsPerPixel = 32; // 8, 16, 24 or 32
    bool palette = false;       // 8 bits only: colour-mapped (at most 256 colours)
    bool topDown = false;
    Fill fill;
    // When not empty, the image's pixels row by row from the top (width × height of them) in place
    // of the fill.
    std::vector<Rgba> pixels;
    std::string imageId;    // the image-ID field (at most 255 bytes), e.g. "TQTS4"
    bool runLength = false; // 24 and 32 bits: type 10, packets running across row ends
};

// The file's bytes; throws std::invalid_argument for a depth or palette the writer cannot make.
std::string Write_Tga(const TgaDescription& description);

// An animated cursor file (.ANI): every frame a 32-bit DIB with its AND mask (alpha 0 is masked),
// the frame's hot spot in its cursor entry; rate and seq chunks when the cursor has steps.
std::string Write_Ani(const Os::AniCursor& cursor, uint32_t displayRate);

// The texture files of the sample data, by path below the data folder ("Art/Textures/..."): the
// house-colour texture "tqca_house.tga" (magenta squares at half alpha, which house colours recolour,
// between opaque grey ones), a BC1 DDS file "sample.dds" and the scorch pictures "EXScorch01.tga"
// (64 x 64, 32 bits: a red disc of radius 8 round (8, 8), the middle of the first of the nine
// pictures, on transparent texels), the shadow decals "shadow.tga" and "SampleCircle.tga" (64 x 64,
// a grey and a blue disc of radius 26 round the middle on white), and 32 x 32 stand-ins under the
// game's water texture names ("TWWater01.tga", "Noise0000.tga", "TWAlphaEdge.tga",
// "WaterSurfaceBubbles.tga", the shore waves' "wave256.tga", the moon "TSMoonLarg.tga") and the
// caustic frames "caust00.tga".."caust31.tga", "caustS00.tga".."caustS31.tga" (16 x 16); and the
// command buttons' faces "SampleButtons.tga" with the mapped images that cut them out
// ("Data/INI/MappedImages/TextureSize_512/SampleButtons.ini", see Sample_Button_Faces).
std::vector<std::pair<std::string, std::string>> Sample_Art_Textures();

// A face of a sample command button: the mapped image's name, the one or two characters it shows
// (capital letters and "$") and its frame's colour.
struct ButtonFace {
    const char* image;
    const char* glyphs;
    Rgba frame;
};

// The faces of the sample data's command buttons, in their order on the button sheet: cells of
// 32 x 32 pixels, eight to a row of the 256 x 128 sheet. A cell is a dark square inside a frame two
// pixels wide with its characters in near white, centred (one at three pixels a dot of its 5 x 7
// dots, two at two pixels a dot).
const std::vector<ButtonFace>& Sample_Button_Faces();

// The pixels of the button sheet (256 x 128, rows from the top); throws std::invalid_argument for a
// character the writer cannot draw or more faces than the sheet holds.
std::vector<Rgba> Button_Sheet_Pixels(const std::vector<ButtonFace>& faces);

// The program's own water textures, by file name (placed in "ProjectData/Textures/Wasser"): the seven
// textures of the quality look ("wellen.dds", "schaum.dds", "wind.dds", "himmel_morgen.dds",
// "himmel_tag.dds", "himmel_abend.dds", "himmel_nacht.dds"), the standing-water, river and turbid
// textures ("wasser_see.dds", "wasser_fluss.dds", "wasser_trueb.dds") and the own forms of the noise,
// river-edge, glitter and surf textures. Every one 64 x 64, 32-bit BGRA, the full mip chain, made
// from fixed fills (the same bytes every run).
std::vector<std::pair<std::string, std::string>> Water_Textures();

// Writes bytes to a file; false when it cannot.
bool Write_File(const std::string& path, const std::string& bytes);

} // namespace ArtWriter
