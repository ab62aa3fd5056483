/*
 * Encodes SPIR-V instructions into a growing word vector. The instruction helpers all end in Op,
 * which returns the builder, so chained calls emit in the order they are written.
 */
#include "Tests/Renderer/Gpu/HlslCompiler/SpirvModuleBuilder.h"

#include <cstring>

SpirvModuleBuilder& SpirvModuleBuilder::Op(uint32_t opcode, const std::vector<uint32_t>& operands)
{
    // The high half holds the word count, which includes this word: three operands give 4 << 16 |
    // opcode.
    words.push_back(static_cast<uint32_t>(operands.size() + 1) << 16 | opcode);
    words.insert(words.end(), operands.begin(), operands.end());
    return *this;
}

std::vector<uint32_t> SpirvModuleBuilder::String(const std::string& text)
{
    // The extra word leaves room for the NUL: 3 characters take one word, 4 take two. The zero
    // fill supplies both terminator and padding.
    std::vector<uint32_t> operands(text.size() / 4 + 1, 0);
    std::memcpy(operands.data(), text.data(), text.size());
    return operands;
}

SpirvModuleBuilder& SpirvModuleBuilder::Decorate_String(uint32_t id, uint32_t decoration, const std::string& text)
{
    std::vector<uint32_t> operands{id, decoration};
    for (uint32_t word : String(text))
        operands.push_back(word);
    return Op(5632, operands);
}

SpirvModuleBuilder& SpirvModuleBuilder::Member_Semantic(uint32_t id, uint32_t member, const std::string& semantic)
{
    std::vector<uint32_t> operands{id, member, 5635};
    for (uint32_t word : String(semantic))
        operands.push_back(word);
    return Op(5633, operands);
}

SpirvModuleBuilder& SpirvModuleBuilder::Resource(uint32_t id, uint32_t storage, uint32_t set, uint32_t binding)
{
    return Variable(id, storage).Decorate(id, SPV_DESCRIPTOR_SET, set).Decorate(id, SPV_BINDING, binding);
}

SpirvModuleBuilder& SpirvModuleBuilder::Interface(uint32_t id, uint32_t storage, uint32_t location,
                                                  const std::string& semantic)
{
    return Variable(id, storage).Decorate(id, SPV_LOCATION, location).Semantic(id, semantic);
}
