#pragma once
// Reads the constant-buffer layouts out of a SPIR-V module (test support): for every struct type
// decorated as a block, each member's name, offset and footprint (the bytes from its offset to the
// end of its last element, as the shader reads them).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SpirvBlockMember {
    std::string name;
    uint32_t offset;
    uint32_t footprint;
};

struct SpirvBlockLayout {
    std::vector<SpirvBlockMember> members;
    uint32_t footprint; // end of the last byte any member covers
};

// Blocks by type name (the cbuffer's name); empty for a module that cannot be read.
std::map<std::string, SpirvBlockLayout> Read_Spirv_Block_Layouts(const std::vector<uint32_t>& words);
