/*
 * Turns a state number and its raw 32-bit value into readable text. The two public functions are
 * chains of tests on the state number, and the first match decides how the value is read: as a
 * list position, a set of bits, a float or a plain number. Small helpers do the formatting, and a
 * state that no test matches ends in the signed-number fallback. Render states and stage states
 * are numbered separately, so 7 is a named choice in the first chain and a float in the second.
 * Nothing is kept between calls.
 */
#include "Renderer/YY3D2/Common/StateValueNames.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// The format must take exactly one 32-bit integer argument. The longest text used below stays well
// under the 64-byte buffer, and snprintf would cut a longer one short instead of overrunning.
std::string Printed(const char* format, uint32_t value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

std::string Printed_Float(uint32_t bits)
{
    // The state value holds the bit pattern of a float, so the bits are copied rather than
    // converted: 0x3F800000 gives "1.000000", where a numeric cast would give 1065353216. Even the
    // largest float needs only 47 characters with %f, so it fits the buffer.
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}

std::string Unknown_State(uint32_t value)
{
    // The value is shown as signed, so 0xFFFFFFFF prints as "UNKNOWN (-1)".
    char text[32];
    std::snprintf(text, sizeof(text), "UNKNOWN (%d)", static_cast<int32_t>(value));
    return text;
}

// names[value - first], or "UNKNOWN".
std::string From_List(std::initializer_list<const char*> names, uint32_t first, uint32_t value)
{
    // Handles lists that start at 0 or at 1. With first = 1, value 2 takes the second name, while
    // 0 and anything past the last name give "UNKNOWN". A name's position in the list is therefore
    // its value, and inserting or reordering names shifts the meaning of those after it.
    if (value < first || value - first >= names.size())
        return "UNKNOWN";
    return names.begin()[value - first];
}

// "0" followed by "|<name>" for every set bit that has a name.
std::string Bit_Names(std::initializer_list<const char*> names, uint32_t value)
{
    // The leading "0" keeps the text non-empty when no named bit is set. With the four
    // colour-write names, value 5 gives "0|YY3D_COLORWRITEENABLE_RED|YY3D_COLORWRITEENABLE_BLUE";
    // bits beyond the list are dropped silently, so 16 gives just "0".
    std::string text = "0";
    uint32_t bit = 0;
    for (const char* name : names) {
        if ((value & (1u << bit)) != 0)
            text += std::string("|") + name;
        ++bit;
    }
    return text;
}

bool One_Of(uint32_t state, std::initializer_list<uint32_t> states)
{
    for (uint32_t s : states) {
        if (s == state)
            return true;
    }
    return false;
}

} // namespace

// Each state number is claimed by one test, so the order of the tests does not matter today; a
// number added to a second test would be answered by the earlier one.
std::string Get_Render_State_Value_Name(uint32_t state, uint32_t value)
{
    if (state == 7)
        return From_List({"D3DZB_FALSE", "D3DZB_TRUE", "D3DZB_USEW"}, 0, value);
    if (state == 8)
        return From_List({"YY3D_FILL_POINT", "YY3D_FILL_WIREFRAME", "YY3D_FILL_SOLID"}, 1, value);
    if (state == 9)
        return From_List({"YY3D_SHADE_FLAT", "YY3D_SHADE_GOURAUD", "D3DSHADE_PHONG"}, 1, value);
    // Flags: any non-zero value counts as "TRUE", not just 1. State 7 is kept apart because it has
    // a third value.
    if (One_Of(state, {14, 15, 16, 26, 27, 28, 29, 48, 52, 136, 137, 141, 142, 143, 156, 157, 161, 167})) {
        return value != 0 ? "TRUE" : "FALSE";
    }
    // Source and destination factors share one list counted from 1, so 5 is YY3D_BLEND_SRCALPHA
    // and 6 is YY3D_BLEND_INVSRCALPHA.
    if (state == 19 || state == 20) {
        return From_List({"YY3D_BLEND_ZERO", "YY3D_BLEND_ONE", "YY3D_BLEND_SRCCOLOR", "YY3D_BLEND_INVSRCCOLOR",
                          "YY3D_BLEND_SRCALPHA", "YY3D_BLEND_INVSRCALPHA", "YY3D_BLEND_DESTALPHA",
                          "YY3D_BLEND_INVDESTALPHA", "YY3D_BLEND_DESTCOLOR", "YY3D_BLEND_INVDESTCOLOR",
                          "YY3D_BLEND_SRCALPHASAT", "D3DBLEND_BOTHSRCALPHA", "D3DBLEND_BOTHINVSRCALPHA"},
                         1, value);
    }
    if (state == 22)
        return From_List({"YY3D_CULL_NONE", "YY3D_CULL_CW", "YY3D_CULL_CCW"}, 1, value);
    if (One_Of(state, {23, 25, 56})) {
        return From_List({"YY3D_CMP_NEVER", "YY3D_CMP_LESS", "YY3D_CMP_EQUAL", "YY3D_CMP_LESSEQUAL", "YY3D_CMP_GREATER",
                          "YY3D_CMP_NOTEQUAL", "YY3D_CMP_GREATEREQUAL", "YY3D_CMP_ALWAYS"},
                         1, value);
    }
    // Masks, colours and similar words are easier to read in hexadecimal.
    if (One_Of(state, {24, 34, 58, 59, 60, 139, 152, 162}))
        return Printed("0x%x", value);
    if (state == 35 || state == 140) {
        return From_List({"YY3D_FOG_NONE", "YY3D_FOG_EXP", "YY3D_FOG_EXP2", "YY3D_FOG_LINEAR"}, 0, value);
    }
    if (One_Of(state, {36, 37, 38, 154, 155, 158, 159, 160, 166, 170}))
        return Printed_Float(value);
    if (One_Of(state, {53, 54, 55})) {
        return From_List({"YY3D_STENCILOP_KEEP", "YY3D_STENCILOP_ZERO", "YY3D_STENCILOP_REPLACE",
                          "YY3D_STENCILOP_INCRSAT", "YY3D_STENCILOP_DECRSAT", "YY3D_STENCILOP_INVERT",
                          "YY3D_STENCILOP_INCR", "YY3D_STENCILOP_DECR"},
                         1, value);
    }
    if (state == 57)
        return Printed("%d", value);
    // Eight consecutive states, each a set of wrap bits: value 3 gives
    // "0|YY3D_WRAP_U|YY3D_WRAP_V".
    if (state >= 128 && state <= 135)
        return Bit_Names({"YY3D_WRAP_U", "YY3D_WRAP_V", "YY3D_WRAP_W"}, value);
    if (state >= 145 && state <= 148) {
        return From_List({"YY3D_MCS_MATERIAL", "YY3D_MCS_COLOR1", "YY3D_MCS_COLOR2"}, 0, value);
    }
    // Values 255 and 256 lie far outside the run 0 to 3, so they are tested before the list, which
    // would call them "UNKNOWN".
    if (state == 151) {
        if (value == 255)
            return "D3DVBF_TWEENING";
        if (value == 256)
            return "D3DVBF_0WEIGHTS";
        return From_List({"D3DVBF_DISABLE", "D3DVBF_1WEIGHTS", "D3DVBF_2WEIGHTS", "D3DVBF_3WEIGHTS"}, 0, value);
    }
    if (state == 163)
        return From_List({"D3DPATCHEDGE_DISCRETE", "D3DPATCHEDGE_CONTINUOUS"}, 0, value);
    if (state == 165)
        return From_List({"D3DDMT_ENABLE", "D3DDMT_DISABLE"}, 0, value);
    if (state == 168) {
        return Bit_Names({"YY3D_COLORWRITEENABLE_RED", "YY3D_COLORWRITEENABLE_GREEN", "YY3D_COLORWRITEENABLE_BLUE",
                          "YY3D_COLORWRITEENABLE_ALPHA"},
                         value);
    }
    if (state == 171) {
        return From_List({"YY3D_BLENDOP_ADD", "YY3D_BLENDOP_SUBTRACT", "YY3D_BLENDOP_REVSUBTRACT", "YY3D_BLENDOP_MIN",
                          "YY3D_BLENDOP_MAX"},
                         1, value);
    }
    return Unknown_State(value);
}

std::string Get_Stage_State_Value_Name(uint32_t state, uint32_t value)
{
    // States 1 and 4 share the same operations, counted from 1: 4 is YY3D_TOP_MODULATE and 26, the
    // last, is YY3D_TOP_LERP.
    if (state == 1 || state == 4) {
        return From_List({"YY3D_TOP_DISABLE",
                          "YY3D_TOP_SELECTARG1",
                          "YY3D_TOP_SELECTARG2",
                          "YY3D_TOP_MODULATE",
                          "YY3D_TOP_MODULATE2X",
                          "YY3D_TOP_MODULATE4X",
                          "YY3D_TOP_ADD",
                          "YY3D_TOP_ADDSIGNED",
                          "YY3D_TOP_ADDSIGNED2X",
                          "YY3D_TOP_SUBTRACT",
                          "YY3D_TOP_ADDSMOOTH",
                          "YY3D_TOP_BLENDDIFFUSEALPHA",
                          "YY3D_TOP_BLENDTEXTUREALPHA",
                          "YY3D_TOP_BLENDFACTORALPHA",
                          "YY3D_TOP_BLENDTEXTUREALPHAPM",
                          "YY3D_TOP_BLENDCURRENTALPHA",
                          "YY3D_TOP_PREMODULATE",
                          "YY3D_TOP_MODULATEALPHA_ADDCOLOR",
                          "YY3D_TOP_MODULATECOLOR_ADDALPHA",
                          "YY3D_TOP_MODULATEINVALPHA_ADDCOLOR",
                          "YY3D_TOP_MODULATEINVCOLOR_ADDALPHA",
                          "YY3D_TOP_BUMPENVMAP",
                          "YY3D_TOP_BUMPENVMAPLUMINANCE",
                          "YY3D_TOP_DOTPRODUCT3",
                          "YY3D_TOP_MULTIPLYADD",
                          "YY3D_TOP_LERP"},
                         1, value);
    }
    if (One_Of(state, {2, 3, 5, 6, 26, 27, 28})) {
        // The whole value is compared, not its separate bits, so a combination such as 18 (16 + 2)
        // gives "UNKNOWN".
        switch (value) {
        case 0: return "YY3D_TA_DIFFUSE";
        case 1: return "YY3D_TA_CURRENT";
        case 2: return "YY3D_TA_TEXTURE";
        case 3: return "YY3D_TA_TFACTOR";
        case 4: return "YY3D_TA_SPECULAR";
        case 5: return "YY3D_TA_TEMP";
        case 15: return "D3DTA_SELECTMASK";
        case 16: return "YY3D_TA_COMPLEMENT";
        case 32: return "YY3D_TA_ALPHAREPLICATE";
        default: return "UNKNOWN";
        }
    }
    if (state == 11) {
        // The upper 16 bits choose the coordinate source and the lower 16 hold an index:
        // 0x00020001 gives "YY3D_TCI_CAMERASPACEPOSITION|1". Any other upper half, zero included,
        // prints the whole value as a number.
        const uint32_t kind = value >> 16;
        const uint32_t index = value & 0xFFFF;
        if (kind == 1)
            return Printed("YY3D_TCI_CAMERASPACENORMAL|%d", index);
        if (kind == 2)
            return Printed("YY3D_TCI_CAMERASPACEPOSITION|%d", index);
        if (kind == 3)
            return Printed("YY3D_TCI_CAMERASPACEREFLECTIONVECTOR|%d", index);
        return Printed("%d", value);
    }
    if (state == 24) {
        // Matched only when it stands alone; 256 combined with a count, such as 259, falls through
        // to the list and gives "UNKNOWN".
        if (value == 256)
            return "YY3D_TTFF_PROJECTED";
        return From_List(
            {"YY3D_TTFF_DISABLE", "YY3D_TTFF_COUNT1", "YY3D_TTFF_COUNT2", "YY3D_TTFF_COUNT3", "YY3D_TTFF_COUNT4"}, 0,
            value);
    }
    if (One_Of(state, {7, 8, 9, 10, 22, 23}))
        return Printed_Float(value);
    return Unknown_State(value);
}
