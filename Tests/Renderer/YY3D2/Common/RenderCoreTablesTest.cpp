// The format and state tables of the render core: one table of cases per function.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "BaseLib/TargaImage.h"
#include "Renderer/YY3D2/Common/LegacyFormats.h"
#include "Renderer/YY3D2/Common/StateTranslation.h"
#include "Renderer/YY3D2/Common/StateValueNames.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Tests/Support/FakeDisplayServices.h"

namespace {

uint32_t Float_Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST(RenderCoreTables, SamplerFilters)
{
    // The expected filter is a sum of bits: 0x10 for linear minification, 0x04 for linear
    // magnification and 0x01 for linear mips. So mag 2, min 1, mip 2 gives 0x04 + 0x01 = 0x05. A 3
    // in either mag or min switches the whole value to 0x55, whatever the other two say.
    struct Case {
        uint32_t mag, min, mip, filter;
    } cases[] = {
        {2, 1, 2, 0x05},                                   // magnification linear only, linear mips
        {2, 2, 1, 0x14}, {1, 2, 0, 0x10}, {0, 0, 0, 0x00}, // 0 reads as point
        {1, 3, 0, 0x55}, {3, 1, 2, 0x55},
    };
    for (const Case& c : cases) {
        uint32_t states[SAMPLER_STATE_COUNT] = {};
        states[YY3D_SAMP_MAGFILTER] = c.mag;
        states[YY3D_SAMP_MINFILTER] = c.min;
        states[YY3D_SAMP_MIPFILTER] = c.mip;
        GPU_SAMPLER_DESC desc;
        Make_Sampler_Desc(states, &desc);
        EXPECT_EQ(desc.Filter, c.filter) << c.mag << "/" << c.min << "/" << c.mip;
    }
    // Mip filtering stays 0 here, which is what pins MaxLOD to MinLOD below. MAXMIPLEVEL names the
    // most detailed level allowed, so it becomes the lower LOD bound, and the anisotropy of 40 is
    // cut to 16.
    uint32_t states[SAMPLER_STATE_COUNT] = {};
    states[YY3D_SAMP_ADDRESSU] = 3;
    states[YY3D_SAMP_ADDRESSV] = 9;
    states[YY3D_SAMP_MAXANISOTROPY] = 40;
    states[YY3D_SAMP_MAXMIPLEVEL] = 2;
    // The state packs alpha in the top byte, then red, green and blue, while BorderColor starts
    // with red and ends with alpha. 0xFF therefore lands in element 0 as 1.0 and 0x80 in element 3
    // as 128/255.
    states[YY3D_SAMP_BORDERCOLOR] = 0x80FF0000;
    GPU_SAMPLER_DESC desc;
    Make_Sampler_Desc(states, &desc);
    EXPECT_EQ(desc.AddressU, 3u);
    EXPECT_EQ(desc.AddressV, 1u); // no rule: wrap
    EXPECT_EQ(desc.MaxAnisotropy, 16u);
    EXPECT_EQ(desc.MinLOD, 2.0f);
    EXPECT_EQ(desc.MaxLOD, 2.0f); // no mip filtering: one level
    EXPECT_FLOAT_EQ(desc.BorderColor[0], 1.0f);
    EXPECT_FLOAT_EQ(desc.BorderColor[3], 128.0f / 255.0f);
}

TEST(RenderCoreTables, RasterizerFillCullAndBias)
{
    // Fill 2 is the one value here that stays 2; 1, 3 and 0 all come out as 3. Cull values 1 to 3
    // pass through, and 7, which has no rule, falls back to 1.
    struct Case {
        uint32_t fill, cull, fillOut, cullOut;
    } cases[] = {{2, 2, 2, 2}, {1, 3, 3, 3}, {3, 1, 3, 1}, {0, 7, 3, 1}};
    for (const Case& c : cases) {
        uint32_t states[RENDER_STATE_COUNT] = {};
        states[YY3D_RS_FILLMODE] = c.fill;
        states[YY3D_RS_CULLMODE] = c.cull;
        GPU_RASTERIZER_DESC desc;
        Make_Rasterizer_Desc(states, true, &desc);
        EXPECT_EQ(desc.FillMode, c.fillOut) << c.fill;
        EXPECT_EQ(desc.CullMode, c.cullOut) << c.cull;
    }
    uint32_t states[RENDER_STATE_COUNT] = {};
    states[YY3D_RS_DEPTHBIAS] = Float_Bits(0.5f);
    states[YY3D_RS_SLOPESCALEDEPTHBIAS] = Float_Bits(1.5f);
    states[YY3D_RS_MULTISAMPLEANTIALIAS] = 1;
    GPU_RASTERIZER_DESC desc;
    // The false argument overrides the state: multisampling is requested just above, yet the
    // description must come out with it off.
    Make_Rasterizer_Desc(states, false, &desc);
    // The float bias is scaled by 2^24: 0.5 * 16777216 = 8388608.
    EXPECT_EQ(desc.DepthBias, 8388608);
    EXPECT_EQ(desc.SlopeScaledDepthBias, 1.5f);
    EXPECT_EQ(desc.MultisampleEnable, 0); // not allowed
    EXPECT_EQ(desc.DepthClipEnable, 1);

    // The bias truncates within the int range and saturates beyond it; NaN gives none.
    struct Bias {
        // With the same scale, 1.0e-7 gives about 1.68 and truncates to 1, while 200 gives
        // 3355443200, beyond INT32_MAX. Converting an out-of-range float or a NaN to int is
        // undefined in C++, so these cases need handling before the cast.
        float value;
        int32_t units;
    } biases[] = {
        {-0.5f, -8388608},      {1.0e-7f, 1}, {200.0f, INT32_MAX}, {-200.0f, INT32_MIN}, {INFINITY, INT32_MAX},
        {-INFINITY, INT32_MIN}, {NAN, 0}};
    for (const Bias& b : biases) {
        states[YY3D_RS_DEPTHBIAS] = Float_Bits(b.value);
        Make_Rasterizer_Desc(states, false, &desc);
        EXPECT_EQ(desc.DepthBias, b.units) << b.value;
    }
}

TEST(RenderCoreTables, BlendFactors)
{
    // The alpha channel can't use a colour factor, so each one is swapped for its alpha
    // counterpart: 3 to 5, 4 to 6, 9 to 7 and 10 to 8. Factors that aren't colours are the same in
    // both columns, and the unmapped 0 and 12 become 2 in both.
    struct Case {
        uint32_t source, colour, alpha;
    } cases[] = {{9, 9, 7},    {3, 3, 5}, {4, 4, 6}, {10, 10, 8}, {5, 5, 5},
                 {11, 11, 11}, {1, 1, 1}, {2, 2, 2}, {12, 2, 2},  {0, 2, 2}};
    for (const Case& c : cases) {
        uint32_t states[RENDER_STATE_COUNT] = {};
        states[YY3D_RS_SRCBLEND] = c.source;
        states[YY3D_RS_ALPHABLENDENABLE] = 1;
        // Neither value is valid as it stands: operation 7 has no rule and falls back to 1, and
        // the write mask 0x1F loses its fifth bit to become 0xF.
        states[YY3D_RS_BLENDOP] = 7;
        states[YY3D_RS_COLORWRITEENABLE] = 0x1F;
        GPU_BLEND_DESC desc;
        Make_Blend_Desc(states, &desc);
        EXPECT_EQ(desc.RenderTarget[0].SrcBlend, c.colour) << c.source;
        EXPECT_EQ(desc.RenderTarget[0].SrcBlendAlpha, c.alpha) << c.source;
        EXPECT_EQ(desc.RenderTarget[0].BlendOp, 1u);
        EXPECT_EQ(desc.RenderTarget[0].RenderTargetWriteMask, 0xF);
        EXPECT_EQ(desc.RenderTarget[0].BlendEnable, 1);
        // The description is uninitialised before the call, so a zero here means Make_Blend_Desc
        // clears the targets it doesn't fill in.
        EXPECT_EQ(desc.RenderTarget[1].SrcBlend, 0u);
    }
}

TEST(RenderCoreTables, DepthStencilOperations)
{
    uint32_t states[RENDER_STATE_COUNT] = {};
    states[YY3D_RS_ZENABLE] = 1;
    states[YY3D_RS_ZFUNC] = 0;
    states[YY3D_RS_STENCILENABLE] = 1;
    states[YY3D_RS_STENCILFAIL] = 9;
    states[YY3D_RS_STENCILPASS] = 3;
    states[YY3D_RS_STENCILFUNC] = 5;
    // The description holds an 8-bit mask, so just the low byte of 0x1234 survives, as 0x34.
    states[YY3D_RS_STENCILMASK] = 0x1234;
    GPU_DEPTH_STENCIL_DESC desc;
    Make_Depth_Stencil_Desc(states, &desc);
    EXPECT_EQ(desc.DepthFunc, 8u);               // compare 0 → always
    EXPECT_EQ(desc.FrontFace.StencilFailOp, 1u); // op 9 → keep
    EXPECT_EQ(desc.FrontFace.StencilPassOp, 3u);
    // The one stencil function set above has to reach the back face as well as the front.
    EXPECT_EQ(desc.BackFace.StencilFunc, 5u);
    EXPECT_EQ(desc.StencilReadMask, 0x34);
    // Depth writes were never enabled in the zeroed states, so testing depth doesn't imply writing
    // it.
    EXPECT_EQ(desc.DepthWriteMask, 0u);
}

TEST(RenderCoreTables, VertexInputAndPrimitives)
{
    EXPECT_EQ(Vertex_Element_Format(4), 28u);
    EXPECT_EQ(Vertex_Element_Format(8), 28u);
    EXPECT_EQ(Vertex_Element_Format(7), 14u);
    EXPECT_EQ(Vertex_Element_Format(9), 0u);
    EXPECT_STREQ(Semantic_Name(10), "COLOR");
    EXPECT_EQ(Semantic_Name(11), nullptr);
    EXPECT_EQ(Primitive_Topology(6), 0u); // fans have no topology
    // For n primitives the counts are n, 2n, n+1, 3n, n+2 and n+2 for types 1 to 6. Zero
    // primitives must give 0 and not the 1 or 2 leading vertices of a strip, and the unknown type
    // 7 gives 0 too.
    struct Case {
        uint32_t type, count, vertices;
    } cases[] = {{1, 4, 4}, {2, 4, 8}, {3, 4, 5}, {4, 4, 12}, {5, 4, 6}, {6, 4, 6}, {3, 0, 0}, {5, 0, 0}, {7, 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Primitive_Vertex_Count(c.type, c.count), c.vertices) << c.type;
}

TEST(RenderCoreTables, TextureFormatChoice)
{
    // These caps are changed step by step and never reset, so each check depends on the formats
    // switched off before it. Reordering the checks can change their results.
    TextureFormatCaps caps = {};
    for (bool& supported : caps.supported)
        supported = true;
    caps.supported[YY3D_FORMAT_DXT5] = false;
    caps.compressedTextures = true;
    caps.bitDepth = 32;
    EXPECT_EQ(Get_Valid_Texture_Format(YY3D_FORMAT_DXT5, true, caps), uint32_t(YY3D_FORMAT_A8R8G8B8));
    // With false as the second argument a compressed format is refused even though the caps
    // support it.
    EXPECT_EQ(Get_Valid_Texture_Format(YY3D_FORMAT_DXT1, false, caps), uint32_t(YY3D_FORMAT_X8R8G8B8));
    EXPECT_EQ(Get_Valid_Texture_Format(YY3D_FORMAT_DXT1, true, caps), uint32_t(YY3D_FORMAT_DXT1));
    caps.supported[YY3D_FORMAT_DXT1] = false;
    EXPECT_EQ(Get_Valid_Texture_Format(YY3D_FORMAT_DXT1, true, caps), uint32_t(YY3D_FORMAT_DXT2));
    caps.supported[YY3D_FORMAT_L8] = false;
    caps.supported[YY3D_FORMAT_A8R8G8B8] = false;
    EXPECT_EQ(Get_Valid_Texture_Format(YY3D_FORMAT_L8, true, caps), uint32_t(YY3D_FORMAT_A4R4G4B4));

    caps.bitDepth = 16;
    TGAHeader header = {};
    header.PixelDepth = 24;
    EXPECT_EQ(Get_Targa_Texture_Format(header, caps).textureFormat, uint32_t(YY3D_FORMAT_R5G6B5));
    header.PixelDepth = 32;
    const TargaTextureFormat alpha = Get_Targa_Texture_Format(header, caps);
    EXPECT_EQ(alpha.textureFormat, uint32_t(YY3D_FORMAT_A4R4G4B4));
    // The source format describes the pixels in the file, so it stays at four bytes per pixel even
    // where the texture gets a 16-bit format.
    EXPECT_EQ(alpha.sourceFormat, uint32_t(YY3D_FORMAT_A8R8G8B8));
    EXPECT_EQ(alpha.sourceBytesPerPixel, 4u);
    caps.bitDepth = 32;
    header.PixelDepth = 8;
    // Image type 3 is uncompressed greyscale in the Targa format.
    header.ImageType = 3;
    const TargaTextureFormat grey = Get_Targa_Texture_Format(header, caps);
    EXPECT_EQ(grey.sourceFormat, uint32_t(YY3D_FORMAT_L8));
    EXPECT_EQ(grey.textureFormat, uint32_t(YY3D_FORMAT_X8R8G8B8));
    // No source format fits 12 bits, and a size of 0 bytes per pixel is how that is reported.
    header.PixelDepth = 12;
    EXPECT_EQ(Get_Targa_Texture_Format(header, caps).sourceBytesPerPixel, 0u);
}

TEST(RenderCoreTables, FormatNumbersAndNames)
{
    EXPECT_STREQ(Get_Device_Format_Name(75), "YY3D_FMT_D24S8");
    EXPECT_STREQ(Get_Device_Format_Name(Four_Character_Code('D', 'X', 'T', '1')), "YY3D_FMT_DXT1");
    EXPECT_STREQ(Get_Device_Format_Name(99), "Unknown");
    EXPECT_STREQ(Get_Engine_Format_Name(25), "BC7");
    EXPECT_STREQ(Get_Engine_Format_Name(26), "Unknown");
    // Four-character codes need all four characters, hence the trailing space.
    EXPECT_EQ(Engine_To_Device_Format(25), Four_Character_Code('B', 'C', '7', ' '));
    EXPECT_EQ(Engine_To_Device_Format(26), 0u);
    // The round trip holds just when no two engine formats share a device number.
    for (uint32_t format = 0; format < YY3D_FORMAT_COUNT; ++format) {
        EXPECT_EQ(Device_To_Engine_Format(Engine_To_Device_Format(format)), format);
    }
    // Device format 75 has a name but no engine format, so it maps to 0.
    EXPECT_EQ(Device_To_Engine_Format(75), 0u);
    EXPECT_EQ(Get_Bytes_Per_Pixel(YY3D_FORMAT_R8G8B8), 3u);
    EXPECT_EQ(Get_Bytes_Per_Pixel(YY3D_FORMAT_X1R5G5B5), 0u);
}

TEST(RenderCoreTables, StateValueNames)
{
    // A state without a rule prints its value in brackets, while a blend value without a name
    // gives a bare UNKNOWN. Flags are appended to a leading 0: 5 is 1 + 4, red and blue. Stage
    // state 11 splits its value, so 0x20001 is a mode in the high half and index 1 in the low
    // half.
    struct Case {
        bool stage;
        uint32_t state, value;
        const char* name;
    } cases[] = {
        {false, 300, 5, "UNKNOWN (5)"},
        {false, 1, 300, "UNKNOWN (300)"},
        {false, 19, 9, "YY3D_BLEND_DESTCOLOR"},
        {false, 19, 14, "UNKNOWN"},
        {false, 27, 1, "TRUE"},
        {false, 34, 255, "0xff"},
        {false, 168, 5, "0|YY3D_COLORWRITEENABLE_RED|YY3D_COLORWRITEENABLE_BLUE"},
        {false, 128, 0, "0"},
        {false, 151, 256, "D3DVBF_0WEIGHTS"},
        {false, 37, Float_Bits(1.5f), "1.500000"},
        {true, 1, 4, "YY3D_TOP_MODULATE"},
        {true, 2, 32, "YY3D_TA_ALPHAREPLICATE"},
        {true, 11, 0x20001, "YY3D_TCI_CAMERASPACEPOSITION|1"},
        {true, 11, 3, "3"},
        {true, 24, 256, "YY3D_TTFF_PROJECTED"},
        {true, 40, 1, "UNKNOWN (1)"},
    };
    for (const Case& c : cases) {
        const std::string name =
            c.stage ? Get_Stage_State_Value_Name(c.state, c.value) : Get_Render_State_Value_Name(c.state, c.value);
        EXPECT_EQ(name, c.name) << c.state << " = " << c.value;
    }
}

TEST(RenderCoreTables, DisplayModesAreSortedWithoutRepeats)
{
    FakeDisplayServices display;
    // Of seven modes three sizes remain: the 16-bit mode and the zero-width one are dropped, and
    // modes differing just in refresh rate collapse into one.
    display.modes = {{1920, 1080, 32, 144}, {800, 600, 32, 60},  {1920, 1080, 32, 60}, {1024, 768, 16, 60},
                     {0, 600, 32, 60},      {1280, 720, 32, 60}, {800, 600, 32, 75}};
    DisplayModeList list;
    ASSERT_EQ(list.Enumerate(display), 3u);
    const uint32_t expected[3][2] = {{800, 600}, {1280, 720}, {1920, 1080}};
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t width = 0;
        uint32_t height = 0;
        ASSERT_TRUE(list.Get_Display_Mode_Size(i, &width, &height));
        EXPECT_EQ(width, expected[i][0]);
        EXPECT_EQ(height, expected[i][1]);
    }
    uint32_t width = 0;
    uint32_t height = 0;
    EXPECT_FALSE(list.Get_Display_Mode_Size(3, &width, &height));

    // More modes than the list holds: collection stops at its limit.
    display.modes.clear();
    // Each width is different, so no entry merges with another. The count must stay above
    // MAX_MODES for the limit to be reached.
    for (uint32_t i = 0; i < 600; ++i)
        display.modes.push_back({640 + i, 480, 32, 60});
    EXPECT_EQ(list.Enumerate(display), DisplayModeList::MAX_MODES);
}

TEST(RenderCoreTables, LegacyFormatTranslation)
{
    EXPECT_EQ(Dxgi_From_Legacy_Format(21), 87u);
    EXPECT_EQ(Dxgi_From_Legacy_Format(12345), 87u);
    // The translation isn't reversible: DXT2 and DXT3 share 74, and going back yields DXT3.
    EXPECT_EQ(Dxgi_From_Legacy_Format(Four_Character_Code('D', 'X', 'T', '2')), 74u);
    EXPECT_EQ(Legacy_From_Dxgi_Format(74), Four_Character_Code('D', 'X', 'T', '3'));
    EXPECT_EQ(Legacy_From_Dxgi_Format(10), 0u);
    EXPECT_EQ(Dxgi_From_Engine_Format(YY3D_FORMAT_L8), 87u);
    EXPECT_EQ(Dxgi_From_Engine_Format(YY3D_FORMAT_P8), 0u);
    EXPECT_TRUE(Needs_Pixel_Expansion(YY3D_FORMAT_A8L8));
    EXPECT_FALSE(Needs_Pixel_Expansion(YY3D_FORMAT_A8R8G8B8));
}

TEST(RenderCoreTables, PixelExpansion)
{
    // The 16-bit formats are read low byte first. {0x21, 0x04} is 0x0421, where each 5-bit channel
    // is 1 and widens to 8; {0xF0, 0xF0} is 0xF0F0, with alpha and green 15 and the others 0.
    // Formats without alpha come out opaque.
    struct Case {
        uint32_t format;
        uint8_t source[3];
        uint8_t expanded[4]; // B, G, R, A
    } cases[] = {
        {YY3D_FORMAT_X1R5G5B5, {0xFF, 0x7F}, {255, 255, 255, 255}},
        {YY3D_FORMAT_X1R5G5B5, {0x21, 0x04}, {8, 8, 8, 255}},
        {YY3D_FORMAT_A4R4G4B4, {0xF0, 0xF0}, {0, 255, 0, 255}},
        {YY3D_FORMAT_R8G8B8, {1, 2, 3}, {1, 2, 3, 255}},
        {YY3D_FORMAT_L8, {7}, {7, 7, 7, 255}},
        {YY3D_FORMAT_A8L8, {7, 9}, {7, 7, 7, 9}},
    };
    for (const Case& c : cases) {
        uint8_t out[4] = {};
        ASSERT_TRUE(Expand_Legacy_Pixels(c.format, c.source, 3, out, 4, 1, 1));
        EXPECT_EQ(std::memcmp(out, c.expanded, 4), 0)
            << c.format << ": " << int(out[0]) << "," << int(out[1]) << "," << int(out[2]) << "," << int(out[3]);
    }
    // The output starts as ones and the source is zero, so any write by the refused call would
    // show up in the last check.
    uint8_t out[4] = {1, 1, 1, 1};
    const uint8_t source[4] = {};
    EXPECT_FALSE(Expand_Legacy_Pixels(YY3D_FORMAT_A8R8G8B8, source, 4, out, 4, 1, 1));
    EXPECT_EQ(out[0], 1);
}

} // namespace
