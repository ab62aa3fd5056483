#pragma once
// Direct3D's resource layout for SPIR-V modules of the HLSL compiler library: constant-buffer packing
// and the fixed register ranges.
//
// The front end lays constant buffers out by std140 with HLSL's vector rule, which pads after arrays,
// matrices and structs. Direct3D packs into 16-byte registers instead:
//   - a scalar or vector starts where the previous member ended unless it would cross a register
//     boundary, then at the next register;
//   - arrays, matrices and structs start at a register; array elements start at registers (stride 16
//     bytes or more), and so do the vectors of a matrix;
//   - the size of an array or matrix ends with its last element or vector, so the next member may
//     share that register (float a[2]; float x puts x at 20; float3x3 is 44 bytes); a struct fills
//     its last register, and the member after it starts at the next one.
// Such offsets are valid Vulkan under the scalar block layout feature (strides stay multiples of 16).

#include <cstdint>
#include <string>
#include <vector>

namespace orvane_hlsl {

// Rewrites the member offsets of every constant buffer (a Block-decorated struct in the Uniform
// storage class) and of every struct nested in one, and the strides of their arrays, to Direct3D's
// packing. False, with the reason in error, for a module whose types cannot be read or that holds a
// matrix of one row or one column (which has no valid SPIR-V form).
bool Apply_Direct3D_Packing(std::vector<uint32_t>& words, std::string* error);

// The version of what this library's own passes write into the front end's SPIR-V (the register
// check, the Direct3D packing, the semantic and position fixes). Raise it with every change of their
// output: it enters the compiler version, and so the key of every compiled-shader cache.
inline constexpr uint32_t LAYOUT_VERSION = 1;

// Register ranges of the fixed descriptor layout, and the binding shifts that place them.
inline constexpr uint32_t CONSTANT_BUFFER_REGISTERS = 14; // b0..b13 at bindings 0..13
inline constexpr uint32_t TEXTURE_REGISTERS = 16;         // t0..t15 at bindings 16..31
inline constexpr uint32_t SAMPLER_REGISTERS = 16;         // s0..s15 at bindings 32..47
inline constexpr uint32_t TEXTURE_BINDING_SHIFT = 16;
inline constexpr uint32_t SAMPLER_BINDING_SHIFT = 32;

// False, with an error naming the register ("register(b14) ..."), when a resource of the module lies
// outside its register range: such a binding does not exist in the descriptor layout or is another
// kind's.
bool Check_Register_Ranges(const std::vector<uint32_t>& words, std::string* error);

} // namespace orvane_hlsl
