#pragma once
// Builds SPIR-V modules word by word for reflection tests: a header, then instructions appended in
// order. Only the structure matters to the reader, so types and functions are left out.

#include <cstdint>
#include <string>
#include <vector>

struct SpirvModuleBuilder {
    std::vector<uint32_t> words{0x07230203, 0x00010600, 0, 1000, 0};

    // An instruction from its opcode and operand words (word count computed).
    SpirvModuleBuilder& Op(uint32_t opcode, const std::vector<uint32_t>& operands);
    // Operand words of a literal string: the bytes, a NUL, padded to whole words.
    static std::vector<uint32_t> String(const std::string& text);

    SpirvModuleBuilder& Extension(const std::string& name) { return Op(10, String(name)); }
    SpirvModuleBuilder& Variable(uint32_t id, uint32_t storage) { return Op(59, {1, id, storage}); }
    SpirvModuleBuilder& Decorate(uint32_t id, uint32_t decoration, uint32_t value)
    {
        return Op(71, {id, decoration, value});
    }
    SpirvModuleBuilder& Built_In(uint32_t id) { return Op(71, {id, 11, 0}); }
    SpirvModuleBuilder& Decorate_String(uint32_t id, uint32_t decoration, const std::string& text);
    SpirvModuleBuilder& Semantic(uint32_t id, const std::string& semantic)
    {
        return Decorate_String(id, 5635, semantic);
    }
    SpirvModuleBuilder& Member_Semantic(uint32_t id, uint32_t member, const std::string& semantic);
    SpirvModuleBuilder& Counter_Buffer(uint32_t id, uint32_t counter) { return Op(332, {id, 5634, counter}); }

    // A resource variable at set/binding, in UniformConstant (textures, samplers) or Uniform storage.
    SpirvModuleBuilder& Resource(uint32_t id, uint32_t storage, uint32_t set, uint32_t binding);
    // A stage input (storage 1) or output (3) with a location and a semantic.
    SpirvModuleBuilder& Interface(uint32_t id, uint32_t storage, uint32_t location, const std::string& semantic);
};

// Decorations and storage classes the tests name.
enum : uint32_t {
    SPV_LOCATION = 30,
    SPV_BINDING = 33,
    SPV_DESCRIPTOR_SET = 34,
    SPV_UNIFORM_CONSTANT = 0,
    SPV_INPUT = 1,
    SPV_UNIFORM = 2,
    SPV_OUTPUT = 3,
};
