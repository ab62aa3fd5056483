/*
 * Turns numeric render, sampler and vertex-element states into the values Direct3D 11 takes. The
 * Make_ functions clear their description first and then fill it from the state array, so a field
 * they do not set is zero. Numbers that mean the same on both sides pass through, and an
 * enumeration value without a counterpart falls back to a fixed default, 0 or null instead of
 * failing. Nothing is kept between calls, so the functions can run in any order.
 */
#include "Renderer/YY3D2/Common/StateTranslation.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Reinterprets the bits instead of converting the number: 0x3F800000 gives 1.0f, not
// 1065353216.0f.
float As_Float(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A float bias in depth-buffer units becomes the integer bias of a 24-bit depth buffer, truncated;
// beyond the int range it saturates (a bias of 200.0 is 3.4e9 units), and NaN gives no bias.
int32_t Depth_Bias_Units(float bias)
{
    // 16777216 is 2^24, so a bias of 0.0001 is about 1677.72 units and ends as 1677. NaN and the
    // range are tested before the cast, because casting a value that does not fit an int is
    // undefined.
    const double units = static_cast<double>(bias * 16777216.0f);
    if (std::isnan(units))
        return 0;
    if (units >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (units <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(units);
}

// Blend factors keep their numbers for colour; colour factors read their alpha counterparts for
// alpha; one (2) and every value without a rule become one.
uint32_t Blend_Factor(uint32_t factor, bool alpha)
{
    // D3D11 does not accept colour factors in the alpha slots, hence the swap: source colour (3)
    // stays 3 for colour and becomes source alpha (5) for alpha.
    switch (factor) {
    case D3D11_BLEND_ZERO:
    case D3D11_BLEND_SRC_ALPHA:
    case D3D11_BLEND_INV_SRC_ALPHA:
    case D3D11_BLEND_DEST_ALPHA:
    case D3D11_BLEND_INV_DEST_ALPHA:
    case D3D11_BLEND_SRC_ALPHA_SAT: return factor;
    case D3D11_BLEND_SRC_COLOR: return alpha ? D3D11_BLEND_SRC_ALPHA : factor;
    case D3D11_BLEND_INV_SRC_COLOR: return alpha ? D3D11_BLEND_INV_SRC_ALPHA : factor;
    case D3D11_BLEND_DEST_COLOR: return alpha ? D3D11_BLEND_DEST_ALPHA : factor;
    case D3D11_BLEND_INV_DEST_COLOR: return alpha ? D3D11_BLEND_INV_DEST_ALPHA : factor;
    default: return D3D11_BLEND_ONE;
    }
}

uint32_t Compare_Function(uint32_t value)
{
    // ALWAYS is 8, so 8 itself, 0 and larger values all take the fallback.
    return value >= 1 && value <= 7 ? value : D3D11_COMPARISON_ALWAYS;
}

uint32_t Stencil_Op(uint32_t value)
{
    // KEEP is 1; 0 and values above 8 join it and leave the stencil value as it is.
    return value >= 2 && value <= 8 ? value : D3D11_STENCIL_OP_KEEP;
}

uint32_t Address_Mode(uint32_t value)
{
    // WRAP is 1, and also the answer for 0 and values above 5.
    return value >= 2 && value <= 5 ? value : D3D11_TEXTURE_ADDRESS_WRAP;
}

} // namespace

void Make_Blend_Desc(const uint32_t renderStates[RENDER_STATE_COUNT], GPU_BLEND_DESC* desc)
{
    *desc = {};
    GPU_RENDER_TARGET_BLEND_DESC& target = desc->RenderTarget[0];
    const uint32_t operation = renderStates[YY3D_RS_BLENDOP];
    target.BlendEnable = renderStates[YY3D_RS_ALPHABLENDENABLE] != 0;
    target.SrcBlend = Blend_Factor(renderStates[YY3D_RS_SRCBLEND], false);
    target.DestBlend = Blend_Factor(renderStates[YY3D_RS_DESTBLEND], false);
    target.BlendOp = operation >= 2 && operation <= 5 ? operation : D3D11_BLEND_OP_ADD;
    // Alpha has no states of its own: the same two factors are read again under the alpha rule,
    // and the operation is shared.
    target.SrcBlendAlpha = Blend_Factor(renderStates[YY3D_RS_SRCBLEND], true);
    target.DestBlendAlpha = Blend_Factor(renderStates[YY3D_RS_DESTBLEND], true);
    target.BlendOpAlpha = target.BlendOp;
    // Only the four channel bits count: 0x1F becomes 0xF.
    target.RenderTargetWriteMask = static_cast<uint8_t>(renderStates[YY3D_RS_COLORWRITEENABLE] & 0xF);
}

void Make_Depth_Stencil_Desc(const uint32_t renderStates[RENDER_STATE_COUNT], GPU_DEPTH_STENCIL_DESC* desc)
{
    *desc = {};
    desc->DepthEnable = renderStates[YY3D_RS_ZENABLE] != 0;
    desc->DepthWriteMask =
        renderStates[YY3D_RS_ZWRITEENABLE] != 0 ? D3D11_DEPTH_WRITE_MASK_ALL : D3D11_DEPTH_WRITE_MASK_ZERO;
    desc->DepthFunc = Compare_Function(renderStates[YY3D_RS_ZFUNC]);
    desc->StencilEnable = renderStates[YY3D_RS_STENCILENABLE] != 0;
    desc->StencilReadMask = static_cast<uint8_t>(renderStates[YY3D_RS_STENCILMASK] & 0xFF);
    desc->StencilWriteMask = static_cast<uint8_t>(renderStates[YY3D_RS_STENCILWRITEMASK] & 0xFF);
    desc->FrontFace.StencilFailOp = Stencil_Op(renderStates[YY3D_RS_STENCILFAIL]);
    desc->FrontFace.StencilDepthFailOp = Stencil_Op(renderStates[YY3D_RS_STENCILZFAIL]);
    desc->FrontFace.StencilPassOp = Stencil_Op(renderStates[YY3D_RS_STENCILPASS]);
    desc->FrontFace.StencilFunc = Compare_Function(renderStates[YY3D_RS_STENCILFUNC]);
    // Both faces use one set of stencil states, so this copy has to follow the last FrontFace
    // assignment.
    desc->BackFace = desc->FrontFace;
}

void Make_Rasterizer_Desc(const uint32_t renderStates[RENDER_STATE_COUNT], bool multisampleAllowed,
                          GPU_RASTERIZER_DESC* desc)
{
    *desc = {};
    desc->FillMode = renderStates[YY3D_RS_FILLMODE] == 2 ? D3D11_FILL_WIREFRAME : D3D11_FILL_SOLID;
    const uint32_t cull = renderStates[YY3D_RS_CULLMODE];
    // With FrontCounterClockwise 0, clockwise triangles are the front faces: 2 drops the clockwise
    // ones, 3 the counter-clockwise ones. Changing one of these two settings alone would flip the
    // culled side.
    desc->CullMode = cull == 2 ? D3D11_CULL_FRONT : cull == 3 ? D3D11_CULL_BACK : D3D11_CULL_NONE;
    desc->FrontCounterClockwise = 0;
    desc->DepthBias = Depth_Bias_Units(As_Float(renderStates[YY3D_RS_DEPTHBIAS]));
    desc->DepthBiasClamp = 0.0f;
    desc->SlopeScaledDepthBias = As_Float(renderStates[YY3D_RS_SLOPESCALEDEPTHBIAS]);
    // Has to be set explicitly, since the cleared description would turn depth clipping off.
    desc->DepthClipEnable = 1;
    desc->ScissorEnable = 0;
    desc->MultisampleEnable = multisampleAllowed && renderStates[YY3D_RS_MULTISAMPLEANTIALIAS] != 0;
    desc->AntialiasedLineEnable = 0;
}

void Make_Sampler_Desc(const uint32_t samplerStates[SAMPLER_STATE_COUNT], GPU_SAMPLER_DESC* desc)
{
    *desc = {};
    // D3D11 has no "none" for min and mag, so 0 becomes point (1). The mip filter is read raw,
    // because its 0 decides MaxLOD below.
    auto filter = [&](uint32_t state) { return samplerStates[state] == 0 ? 1u : samplerStates[state]; };
    const uint32_t minFilter = filter(YY3D_SAMP_MINFILTER);
    const uint32_t magFilter = filter(YY3D_SAMP_MAGFILTER);
    const uint32_t mipFilter = samplerStates[YY3D_SAMP_MIPFILTER];
    if (minFilter == 3 || magFilter == 3) {
        desc->Filter = D3D11_FILTER_ANISOTROPIC;
    } else {
        // The filter is a set of bits: 0x10 linear min, 0x04 linear mag, 0x01 linear mip. All
        // three states at 2 give 0x14 + 1 = 0x15; min 1, mag 2, mip 0 gives 0x04.
        uint32_t base = minFilter == 2 ? 0x10u : 0u;
        if (magFilter == 2)
            base = minFilter == magFilter ? 0x14u : 0x04u;
        desc->Filter = base + (mipFilter == 2 ? 1u : 0u);
    }
    desc->AddressU = Address_Mode(samplerStates[YY3D_SAMP_ADDRESSU]);
    desc->AddressV = Address_Mode(samplerStates[YY3D_SAMP_ADDRESSV]);
    desc->AddressW = Address_Mode(samplerStates[YY3D_SAMP_ADDRESSW]);
    desc->MipLODBias = As_Float(samplerStates[YY3D_SAMP_MIPMAPLODBIAS]);
    const uint32_t anisotropy = samplerStates[YY3D_SAMP_MAXANISOTROPY];
    // Clamped to 1..16, the range D3D11 takes for anisotropic filtering.
    desc->MaxAnisotropy = anisotropy == 0 ? 1u : anisotropy > 16 ? 16u : anisotropy;
    desc->ComparisonFunc = D3D11_COMPARISON_NEVER;
    Unpack_Colour(samplerStates[YY3D_SAMP_BORDERCOLOR], desc->BorderColor);
    // The state gives the most detailed level allowed, which is the lower LOD bound.
    desc->MinLOD = static_cast<float>(samplerStates[YY3D_SAMP_MAXMIPLEVEL]);
    // Without a mip filter both bounds are equal and pin sampling to one level: a state of 2 gives
    // 2.0 to 2.0. Otherwise the largest float leaves the upper end open.
    desc->MaxLOD = mipFilter == 0 ? desc->MinLOD : 3.402823466e38f;
}

// Alpha moves from the top byte to the last float: 0x80FF0000 gives 1, 0, 0 and about 0.502.
void Unpack_Colour(uint32_t argb, float out[4])
{
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

// The results are DXGI_FORMAT numbers; 0 is the unknown format, for a type without a match.
uint32_t Vertex_Element_Format(uint32_t elementType)
{
    switch (elementType) {
    case 0: return 41; // R32_FLOAT
    case 1: return 16; // R32G32_FLOAT
    case 2: return 6;  // R32G32B32_FLOAT
    case 3: return 2;  // R32G32B32A32_FLOAT
    case 4:
    case 8: return 28; // R8G8B8A8_UNORM
    case 5: return 30; // R8G8B8A8_UINT
    case 6: return 38; // R16G16_SINT
    case 7: return 14; // R16G16B16A16_SINT
    default: return 0;
    }
}

const char* Semantic_Name(uint32_t usage)
{
    // The position in the table is the usage number, so 5 is TEXCOORD and 10 is COLOR; reordering
    // the names would change the mapping. From 11 on the result is null.
    static const char* const NAMES[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",    "PSIZE", "TEXCOORD",
                                        "TANGENT",  "BINORMAL",    "TESSFACTOR",   "POSITIONT", "COLOR"};
    return usage < sizeof(NAMES) / sizeof(NAMES[0]) ? NAMES[usage] : nullptr;
}

uint32_t Primitive_Topology(uint32_t primitiveType)
{
    // Types 1 to 5 have the same numbers in D3D11. Type 6 gives 0, the undefined topology,
    // although Primitive_Vertex_Count below still counts its vertices.
    return primitiveType >= 1 && primitiveType <= 5 ? primitiveType : 0;
}

uint32_t Primitive_Vertex_Count(uint32_t primitiveType, uint32_t count)
{
    // Here count is in primitives: 10 triangles need 30 vertices as a list (4) and 12 as a strip
    // (5). The strip cases test for 0 so that an empty draw does not come out as 1 or 2 vertices.
    switch (primitiveType) {
    case 1: return count;
    case 2: return 2 * count;
    case 3: return count == 0 ? 0 : count + 1;
    case 4: return 3 * count;
    case 5:
    case 6: return count == 0 ? 0 : count + 2;
    default: return 0;
    }
}
