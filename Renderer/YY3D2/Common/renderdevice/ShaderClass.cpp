/*
 * Turns a shader packed into one 32-bit word into render states and two texture stage blocks.
 * Apply compares the word with the last one applied and sends only the groups whose bits changed,
 * so lastApplied and invalidate, shared by all shaders, must keep in step with the device.
 * Stage0_Block and Stage1_Block translate the texturing fields and replace operations the device
 * lacks. The remaining methods edit a shader's word or classify its blending without touching the
 * device, so their edits show only at the next Apply.
 */
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"

#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"

namespace {

// Render states written here.
constexpr uint32_t RS_DEPTH_WRITE = 14;
constexpr uint32_t RS_ALPHA_TEST_ENABLE = 15;
constexpr uint32_t RS_SRC_BLEND = 19;
constexpr uint32_t RS_DST_BLEND = 20;
constexpr uint32_t RS_CULL_MODE = 22;
constexpr uint32_t RS_DEPTH_FUNC = 23;
constexpr uint32_t RS_ALPHA_REF = 24;
constexpr uint32_t RS_ALPHA_FUNC = 25;
constexpr uint32_t RS_ALPHA_BLEND_ENABLE = 27;
constexpr uint32_t RS_FOG_ENABLE = 28;
constexpr uint32_t RS_SPECULAR_ENABLE = 29;
constexpr uint32_t RS_FOG_COLOUR = 34;

constexpr uint32_t CULL_NONE = 1;
// Used with COMPARE_GREATER_EQUAL, so an alpha of 96 passes and 95 is rejected.
constexpr uint32_t ALPHA_REFERENCE = 0x60;
constexpr uint32_t COMPARE_GREATER_EQUAL = 7;

constexpr uint32_t BLEND_ZERO = 1;
constexpr uint32_t BLEND_ONE = 2;
// Indexed by the two-bit source field, so four entries cover every value it can hold.
constexpr uint32_t SOURCE_BLENDS[4] = {BLEND_ZERO, BLEND_ONE, 5, 9};
// Destination fields 6 and 7 are not valid words; they fall back to zero rather than reading past
// the table.
constexpr uint32_t DESTINATION_BLENDS[8] = {BLEND_ZERO, BLEND_ONE, 3, 4, 5, 6, BLEND_ZERO, BLEND_ZERO};

// Texture arguments and operations.
constexpr int32_t TA_DIFFUSE = 0;
constexpr int32_t TA_CURRENT = 1;
constexpr int32_t TA_TEXTURE = 2;
enum : int32_t {
    TOP_DISABLE = 1,
    TOP_SELECTARG1 = 2,
    TOP_SELECTARG2 = 3,
    TOP_MODULATE = 4,
    TOP_MODULATE2X = 5,
    TOP_ADD = 7,
    TOP_ADDSIGNED = 8,
    TOP_ADDSIGNED2X = 9,
    TOP_SUBTRACT = 10,
    TOP_ADDSMOOTH = 11,
    TOP_BLENDTEXTUREALPHA = 13,
    TOP_BLENDCURRENTALPHA = 16,
    TOP_MODULATEALPHA_ADDCOLOR = 18,
    TOP_BUMPENVMAP = 22,
    TOP_BUMPENVMAPLUMINANCE = 23,
};

// Each group mask holds the word bits that its block in Apply depends on. A field newly read by a
// block must also join that block's mask, or a change to it alone would not reach the device.
constexpr uint32_t BLEND_GROUP = 0xF0u | (3u << ShaderClass::SRC_BLEND_SHIFT) | ShaderClass::ALPHA_TEST;
constexpr uint32_t FOG_GROUP = 3u << ShaderClass::FOG_SHIFT;
// TEXTURING belongs to both stage groups because clearing it changes both stage blocks.
constexpr uint32_t STAGE0_GROUP = ShaderClass::TEXTURING | (7u << ShaderClass::PRIMARY_GRADIENT_SHIFT);
// Seven bits, enough for the four-bit colour function and the three-bit alpha function.
constexpr uint32_t STAGE1_GROUP = ShaderClass::TEXTURING | (0x7Fu << ShaderClass::DETAIL_COLOR_SHIFT);
// Defined as the complement, so each bit of the word falls into at least one group and no change
// goes unnoticed.
constexpr uint32_t FINAL_GROUP = ~(BLEND_GROUP | FOG_GROUP | STAGE0_GROUP | STAGE1_GROUP);

bool Supports(int32_t operation)
{
    return Device_Caps::Supports_Texture_Op(static_cast<uint32_t>(operation));
}

TextureStageBlock Stage_Block(int32_t colourOp, int32_t colourArg1, int32_t colourArg2, int32_t alphaOp,
                              int32_t alphaArg1, int32_t alphaArg2)
{
    TextureStageBlock block;
    block.colourOp = colourOp;
    block.colourArg1 = colourArg1;
    block.colourArg2 = colourArg2;
    block.alphaOp = alphaOp;
    block.alphaArg1 = alphaArg1;
    block.alphaArg2 = alphaArg2;
    return block;
}

// Combines texture and diffuse colour as the three-bit gradient field selects. Without texturing,
// gradient 0 disables the stage and any other value passes diffuse through.
TextureStageBlock Stage0_Block(uint32_t bits)
{
    const uint32_t gradient = (bits >> ShaderClass::PRIMARY_GRADIENT_SHIFT) & 7;
    if ((bits & ShaderClass::TEXTURING) == 0) {
        if (gradient == 0)
            return Stage_Block(TOP_DISABLE, TA_TEXTURE, TA_CURRENT, TOP_DISABLE, TA_TEXTURE, TA_CURRENT);
        return Stage_Block(TOP_SELECTARG2, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG2, TA_TEXTURE, TA_DIFFUSE);
    }
    int32_t colourOp = TOP_MODULATE;
    int32_t alphaOp = TOP_MODULATE;
    switch (gradient) {
    case 0: return Stage_Block(TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT);
    // Only the colour operation changes; alpha is still texture times diffuse.
    case 2: colourOp = TOP_ADD; break;
    case 3:
    case 4: {
        const int32_t bump = gradient == 3 ? TOP_BUMPENVMAP : TOP_BUMPENVMAPLUMINANCE;
        // Without bump support the stage outputs plain diffuse, so the bump texture is not shown
        // as if it were a colour.
        if (!Supports(bump))
            return Stage_Block(TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT);
        return Stage_Block(bump, TA_TEXTURE, TA_DIFFUSE, TOP_DISABLE, TA_TEXTURE, TA_CURRENT);
    }
    case 5: colourOp = TOP_MODULATE2X; break;
    // Gradients 1, 6 and 7 keep the plain modulate.
    default: break;
    }
    // Modulate is the last resort here and is not itself checked, unlike the stage-1 chain.
    if (!Supports(colourOp))
        colourOp = TOP_MODULATE;
    return Stage_Block(colourOp, TA_TEXTURE, TA_DIFFUSE, alphaOp, TA_TEXTURE, TA_DIFFUSE);
}

// Stage-1 operations the device lacks fall back step by step; an operation without a fallback
// disables the stage.
int32_t Stage1_Supported(int32_t operation)
{
    // Each replacement is checked in turn: ADDSIGNED2X becomes ADDSIGNED, then ADD, then DISABLE
    // if none is supported. The loop ends because every chain leads to DISABLE; a new case must
    // not lead back to an earlier operation.
    while (operation != TOP_DISABLE && !Supports(operation)) {
        switch (operation) {
        case TOP_ADDSMOOTH: operation = TOP_ADD; break;
        case TOP_ADDSIGNED2X: operation = TOP_ADDSIGNED; break;
        case TOP_ADDSIGNED: operation = TOP_ADD; break;
        case TOP_MODULATE2X: operation = TOP_MODULATE; break;
        case TOP_MODULATEALPHA_ADDCOLOR: operation = TOP_ADD; break;
        default: operation = TOP_DISABLE; break;
        }
    }
    return operation;
}

TextureStageBlock Stage1_Block(uint32_t bits)
{
    if ((bits & ShaderClass::TEXTURING) == 0)
        return Stage_Block(TOP_DISABLE, TA_TEXTURE, TA_CURRENT, TOP_DISABLE, TA_TEXTURE, TA_CURRENT);

    static constexpr int32_t colourOps[16] = {TOP_DISABLE,
                                              TOP_SELECTARG1,
                                              TOP_MODULATE,
                                              TOP_ADDSMOOTH,
                                              TOP_ADD,
                                              TOP_SUBTRACT,
                                              TOP_SUBTRACT,
                                              TOP_BLENDTEXTUREALPHA,
                                              TOP_BLENDCURRENTALPHA,
                                              TOP_ADDSIGNED,
                                              TOP_ADDSIGNED2X,
                                              TOP_MODULATE2X,
                                              TOP_MODULATEALPHA_ADDCOLOR,
                                              TOP_DISABLE,
                                              TOP_DISABLE,
                                              TOP_DISABLE};
    static constexpr int32_t alphaOps[8] = {TOP_DISABLE, TOP_SELECTARG1, TOP_MODULATE, TOP_ADDSMOOTH,
                                            TOP_DISABLE, TOP_DISABLE,    TOP_DISABLE,  TOP_DISABLE};
    // Four bits index 16 colour entries and three bits index 8 alpha entries, so neither lookup
    // can leave its table.
    const uint32_t colourFunction = (bits >> ShaderClass::DETAIL_COLOR_SHIFT) & 0xF;
    const uint32_t alphaFunction = (bits >> ShaderClass::DETAIL_ALPHA_SHIFT) & 7;
    // Functions 5 and 6 are both SUBTRACT and differ only in argument order, which decides what is
    // subtracted from what. If 12 falls back to ADD, the swap makes no difference.
    const bool swapped = colourFunction == 6 || colourFunction == 12;

    TextureStageBlock block = Stage_Block(Stage1_Supported(colourOps[colourFunction]),
                                          swapped ? TA_CURRENT : TA_TEXTURE, swapped ? TA_TEXTURE : TA_CURRENT,
                                          Stage1_Supported(alphaOps[alphaFunction]), TA_TEXTURE, TA_CURRENT);
    // When only one half of the stage is active, the other is set to hand on the current value
    // unchanged. Colour function 0 with alpha function 1 gives colour from CURRENT and alpha from
    // the texture.
    if (block.colourOp == TOP_DISABLE && block.alphaOp != TOP_DISABLE) {
        block.colourOp = TOP_SELECTARG2;
        // Needed because a swapped function that fell back to DISABLE left TEXTURE as its second
        // argument. The alpha arguments are never swapped, so that branch needs no such reset.
        block.colourArg2 = TA_CURRENT;
    } else if (block.colourOp != TOP_DISABLE && block.alphaOp == TOP_DISABLE) {
        block.alphaOp = TOP_SELECTARG2;
    }
    return block;
}

} // namespace

// Sends a shader's states to the device, skipping groups that match the last shader applied.
// Settings outside the word, such as the cull mode or the device's fog colour, are not seen by the
// comparison; they take effect when their group changes or after invalidate is set.
void ShaderClass::Apply(const ShaderClass& shader)
{
    const uint32_t w = shader.bits;
    uint32_t diff;
    if (invalidate) {
        invalidate = false;
        // All bits set makes each group test below succeed, so the complete state is sent again.
        diff = 0xFFFFFFFFu;
    } else {
        diff = w ^ lastApplied;
        if (diff == 0)
            return;
    }
    lastApplied = w;

    if (diff & BLEND_GROUP) {
        uint32_t source = SOURCE_BLENDS[shader.Get_Src_Blend_Func()];
        uint32_t destination = DESTINATION_BLENDS[shader.Get_Dst_Blend_Func()];
        // Zero times source plus one times destination leaves the target's colour as it was, while
        // depth can still be written.
        if ((w & COLOR_WRITE) == 0) {
            source = BLEND_ZERO;
            destination = BLEND_ONE;
        }
        // One times source plus zero times destination is a plain overwrite, so blending is
        // switched off. The old factors stay on the device, which is harmless because the other
        // branch sets both before enabling blending.
        if (source == BLEND_ONE && destination == BLEND_ZERO) {
            RenderDevice::Set_Render_State(RS_ALPHA_BLEND_ENABLE, 0);
        } else {
            RenderDevice::Set_Render_State(RS_SRC_BLEND, source);
            RenderDevice::Set_Render_State(RS_DST_BLEND, destination);
            RenderDevice::Set_Render_State(RS_ALPHA_BLEND_ENABLE, 1);
        }
        if (w & ALPHA_TEST) {
            RenderDevice::Set_Render_State(RS_ALPHA_REF, ALPHA_REFERENCE);
            RenderDevice::Set_Render_State(RS_ALPHA_FUNC, COMPARE_GREATER_EQUAL);
            RenderDevice::Set_Render_State(RS_ALPHA_TEST_ENABLE, 1);
        } else {
            RenderDevice::Set_Render_State(RS_ALPHA_TEST_ENABLE, 0);
        }
    }

    if (diff & FOG_GROUP) {
        const uint32_t fog = shader.Get_Fog_Func();
        // Fog needs device support, the global fog switch and a fog mode in the shader; missing
        // one of them turns it off.
        if (Device_Caps::Supports_Fog() && RenderDevice::Get_Fog_Enable() && fog != FOG_DISABLE) {
            RenderDevice::Set_Render_State(RS_FOG_ENABLE, 1);
            // Indexed by the fog field: 1 takes the device's fog colour, 2 black and 3 white.
            // Fading to black suits additive blending, since black adds nothing; fading to white
            // suits multiplying, since white leaves the target unchanged.
            const uint32_t colours[4] = {0, RenderDevice::Get_Fog_Color(), 0x000000, 0xFFFFFF};
            RenderDevice::Set_Render_State(RS_FOG_COLOUR, colours[fog]);
        } else {
            RenderDevice::Set_Render_State(RS_FOG_ENABLE, 0);
        }
    }

    if (diff & STAGE0_GROUP)
        RenderDevice::Set_Texture_Stage_Block(0, Stage0_Block(w));
    if (diff & STAGE1_GROUP)
        RenderDevice::Set_Texture_Stage_Block(1, Stage1_Block(w));

    if (diff & FINAL_GROUP) {
        RenderDevice::Set_Render_State(RS_SPECULAR_ENABLE, (w & SECONDARY_GRADIENT) ? 1 : 0);
        // The compare field occupies the lowest bits and counts from 0, while the device state
        // counts from 1: field 3 becomes state 4.
        RenderDevice::Set_Render_State(RS_DEPTH_FUNC, (w & DEPTH_COMPARE_MASK) + 1);
        RenderDevice::Set_Render_State(RS_DEPTH_WRITE, (w & DEPTH_WRITE) ? 1 : 0);
        RenderDevice::Set_Render_State(RS_CULL_MODE, (w & CULL) ? cullMode : CULL_NONE);
        // Same value as the blend block sends, so the two blocks agree whichever of them runs.
        RenderDevice::Set_Render_State(RS_ALPHA_TEST_ENABLE, (w & ALPHA_TEST) ? 1 : 0);
    }
}

// The cull mode is not part of the shader word, so without invalidate an Apply of the same shader
// would return early and keep the old culling. The device changes only at that next Apply.
void ShaderClass::Invert_Backface_Culling(bool invert)
{
    cullMode = invert ? CULL_MODE_INVERTED : CULL_MODE_NORMAL;
    invalidate = true;
}

// Chooses the fog mode from the blend functions, because fog must fade a surface toward a colour
// that suits how it is combined with the target. A pair not listed, such as source alpha with
// destination one, leaves the fog field as it was.
void ShaderClass::Enable_Fog(ShaderClass& shader, const char* /*source*/)
{
    const uint32_t s = shader.Get_Src_Blend_Func();
    const uint32_t d = shader.Get_Dst_Blend_Func();
    uint32_t fog;
    if (s == SRCBLEND_ONE && d == DSTBLEND_ZERO)
        fog = FOG_ENABLE;
    else if (s == SRCBLEND_ONE && (d == DSTBLEND_ONE || d == DSTBLEND_ONE_MINUS_SRC_COLOR))
        fog = FOG_SCALE_FRAGMENT;
    else if (s == SRCBLEND_SRC_ALPHA && d == DSTBLEND_ONE_MINUS_SRC_ALPHA)
        fog = FOG_ENABLE;
    else if (s == SRCBLEND_DEST_COLOR && d == DSTBLEND_SRC_ALPHA)
        fog = FOG_ENABLE;
    else if (s == SRCBLEND_ZERO && d == DSTBLEND_SRC_COLOR)
        fog = FOG_WHITE;
    else
        return;
    shader.bits = (shader.bits & ~FOG_GROUP) | (fog << FOG_SHIFT);
}

namespace {

struct BlendClass {
    uint32_t category;
    uint32_t level;
};

// Test order matters, since the first match wins. Source alpha with one-minus-source-alpha gives
// category 1, level 0 with alpha test, but 4 and 20 without it.
BlendClass Classify(const ShaderClass& shader)
{
    const uint32_t s = shader.Get_Src_Blend_Func();
    const uint32_t d = shader.Get_Dst_Blend_Func();
    const bool alphaTest = shader.Get_Alpha_Test();
    if (!alphaTest && d == ShaderClass::DSTBLEND_ZERO)
        return {0, 0};
    // Alpha-tested shaders with source ONE and a nonzero destination do not match here and are
    // sorted by the additive checks below.
    if (alphaTest && (d == ShaderClass::DSTBLEND_ZERO || s == ShaderClass::SRCBLEND_SRC_ALPHA)) {
        if (d == ShaderClass::DSTBLEND_ZERO || d == ShaderClass::DSTBLEND_ONE_MINUS_SRC_ALPHA)
            return {1, 0};
        return {4, 20};
    }
    if (s != ShaderClass::SRCBLEND_ONE)
        return {4, 20};
    if (d == ShaderClass::DSTBLEND_ONE)
        return {2, 10};
    if (d == ShaderClass::DSTBLEND_ONE_MINUS_SRC_COLOR)
        return {3, 15};
    return {4, 20};
}

} // namespace

uint32_t ShaderClass::Get_Blend_Category(const ShaderClass& shader)
{
    return Classify(shader).category;
}

uint32_t ShaderClass::Get_Static_Sort_Level(const ShaderClass& shader)
{
    return Classify(shader).level;
}

// Acts only when the lowest attribute bit is set: it switches to alpha blending and clears depth
// writing, so the blended surface does not hide what is drawn behind it later. Other bits are
// kept, including fog, so an Enable_Fog call made earlier still reflects the old blend.
void ShaderClass::Apply_Material_Alpha(ShaderClass& shader, uint32_t materialAttributes)
{
    if ((materialAttributes & 1) == 0)
        return;
    shader.bits = (shader.bits & ~((3u << SRC_BLEND_SHIFT) | (7u << DST_BLEND_SHIFT) | DEPTH_WRITE)) |
                  (SRCBLEND_SRC_ALPHA << SRC_BLEND_SHIFT) | (DSTBLEND_ONE_MINUS_SRC_ALPHA << DST_BLEND_SHIFT);
}
