/*
 * Names the raw numbers that callers pass to the render device for states, values, texture stages,
 * transforms, samplers and vertex formats. They follow the Direct3D 9 numbering, so a value can't
 * be changed or renumbered here without changing what the device is told. The groups overlap and
 * share one plain integer type: 7 is DEPTH_ENABLE as a state, CMP_GREATER_EQUAL as a comparison
 * and STENCIL_INCR as a stencil operation. The compiler therefore can't catch a value used with
 * the wrong state.
 */
#pragma once
// Render-state numbers and values of the render device (its fixed-function numbering), shared by
// the scenes, the shader set, the screen filters and the status circle.

#include <cstdint>

namespace Y3DDeviceStates {

// Render states.
constexpr uint32_t DEPTH_ENABLE = 7;
constexpr uint32_t FILL_MODE = 8;
constexpr uint32_t SHADE_MODE = 9;
constexpr uint32_t DEPTH_WRITE = 14;
constexpr uint32_t ALPHA_TEST = 15;
constexpr uint32_t SOURCE_BLEND = 19;
constexpr uint32_t DEST_BLEND = 20;
constexpr uint32_t CULL_MODE = 22;
constexpr uint32_t DEPTH_FUNC = 23;
constexpr uint32_t BLEND_ENABLE = 27;
constexpr uint32_t FOG_ENABLE = 28;
constexpr uint32_t STENCIL_ENABLE = 52;
constexpr uint32_t STENCIL_FAIL = 53;
constexpr uint32_t STENCIL_DEPTH_FAIL = 54;
constexpr uint32_t STENCIL_PASS = 55;
constexpr uint32_t STENCIL_FUNC = 56;
constexpr uint32_t STENCIL_REF = 57;
constexpr uint32_t STENCIL_MASK = 58;
constexpr uint32_t STENCIL_WRITE_MASK = 59;
constexpr uint32_t LIGHTING = 137;
constexpr uint32_t AMBIENT = 139;
constexpr uint32_t COLOR_WRITE = 168;
constexpr uint32_t BLEND_OP = 171;

// Values.
constexpr uint32_t FILL_WIREFRAME = 2;
constexpr uint32_t FILL_SOLID = 3;
constexpr uint32_t SHADE_FLAT = 1;
constexpr uint32_t SHADE_GOURAUD = 2;
constexpr uint32_t CULL_CW = 2;
constexpr uint32_t CULL_CCW = 3;
constexpr uint32_t CMP_NEVER = 1;
constexpr uint32_t CMP_LESS = 2;
constexpr uint32_t CMP_EQUAL = 3;
constexpr uint32_t CMP_LESS_EQUAL = 4;
constexpr uint32_t CMP_NOT_EQUAL = 6;
constexpr uint32_t CMP_GREATER_EQUAL = 7;
constexpr uint32_t CMP_ALWAYS = 8;
constexpr uint32_t STENCIL_KEEP = 1;
constexpr uint32_t STENCIL_ZERO = 2;
constexpr uint32_t STENCIL_REPLACE = 3;
// Decrement stops at 0, whereas STENCIL_INCR wraps from the highest stencil value back to 0.
constexpr uint32_t STENCIL_DECR_SAT = 5;
constexpr uint32_t STENCIL_INCR = 7;
constexpr uint32_t BLEND_ZERO = 1;
constexpr uint32_t BLEND_ONE = 2;
constexpr uint32_t BLEND_SRC_COLOR = 3;
constexpr uint32_t BLEND_SRC_ALPHA = 5;
constexpr uint32_t BLEND_INV_SRC_ALPHA = 6;
constexpr uint32_t BLEND_DEST_COLOR = 9;
constexpr uint32_t BLEND_OP_ADD = 1;
// Gives destination minus source, so with both blend factors at ONE the source darkens the
// picture.
constexpr uint32_t BLEND_OP_REVERSE_SUBTRACT = 3;
// Write masks are bits: red 1, green 2 and blue 4 make 7, and alpha 8 on top makes 15.
constexpr uint32_t COLOR_WRITE_RGB = 7;
constexpr uint32_t COLOR_WRITE_ALPHA = 8;
constexpr uint32_t COLOR_WRITE_ALL = 15;

// Texture-stage states and values.
constexpr uint32_t STAGE_COLOR_OP = 1;
constexpr uint32_t STAGE_COLOR_ARG1 = 2;
constexpr uint32_t STAGE_COLOR_ARG2 = 3;
constexpr uint32_t STAGE_ALPHA_OP = 4;
constexpr uint32_t STAGE_TEXCOORD_INDEX = 11;
constexpr uint32_t TOP_DISABLE = 1;
constexpr uint32_t TOP_SELECT_ARG2 = 3;
constexpr uint32_t TA_DIFFUSE = 0;
constexpr uint32_t TA_TEXTURE = 2;

// Transforms.
constexpr uint32_t TRANSFORM_VIEW = 2;
constexpr uint32_t TRANSFORM_TEXTURE0 = 16;
constexpr uint32_t TRANSFORM_WORLD = 256;

// Sampler states and filters.
constexpr uint32_t SAMPLER_ADDRESS_U = 1;
constexpr uint32_t SAMPLER_ADDRESS_V = 2;
constexpr uint32_t SAMPLER_ADDRESS_W = 3;
constexpr uint32_t SAMPLER_MAG_FILTER = 5;
constexpr uint32_t SAMPLER_MIN_FILTER = 6;
constexpr uint32_t SAMPLER_MIP_FILTER = 7;
constexpr uint32_t SAMPLER_MIP_BIAS = 8;
constexpr uint32_t SAMPLER_MAX_ANISOTROPY = 10;
constexpr uint32_t ADDRESS_WRAP = 1;
constexpr uint32_t ADDRESS_CLAMP = 3;
constexpr uint32_t FILTER_NONE = 0;
constexpr uint32_t FILTER_POINT = 1;
constexpr uint32_t FILTER_LINEAR = 2;
constexpr uint32_t FILTER_ANISOTROPIC = 3;

// Vertex formats of screen quads: position and colour, plus one or two coordinate sets.
constexpr uint32_t FORMAT_POSITION_COLOR = 0x42;
constexpr uint32_t FORMAT_ONE_SET = 0x142;
constexpr uint32_t FORMAT_TWO_SETS = 0x242;

} // namespace Y3DDeviceStates
