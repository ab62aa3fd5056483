/*
 * Reads the SPIR-V words of a shader module, reports the resource slots and the stage inputs and
 * outputs it declares, and rewrites the words for Vulkan. ReflectSpirv first checks the
 * instruction stream and collects its variables, then attaches their decorations, and copies the
 * stream in its new form only once the slots are accepted. PatchInputLocations works on such
 * rewritten words afterwards, finding inputs by the variable ids kept in the reflection. No state
 * outlives a call.
 */
#include "Renderer/Gpu/Vulkan/VulkanSpirv.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>

namespace vkdev {
namespace {

// Constant buffers b0..b13 sit at bindings 0..13; 14 and 15 are not part of the layout.
constexpr uint32_t CONSTANT_BUFFER_BINDINGS = 14;

constexpr uint32_t SPIRV_MAGIC = 0x07230203;
constexpr size_t SPIRV_HEADER_WORDS = 5;

constexpr uint32_t OP_EXTENSION = 10;
constexpr uint32_t OP_VARIABLE = 59;
constexpr uint32_t OP_DECORATE = 71;
constexpr uint32_t OP_DECORATE_ID = 332;
constexpr uint32_t OP_DECORATE_STRING = 5632;
constexpr uint32_t OP_MEMBER_DECORATE_STRING = 5633;

constexpr uint32_t DECORATION_BUILT_IN = 11;
constexpr uint32_t DECORATION_LOCATION = 30;
constexpr uint32_t DECORATION_BINDING = 33;
constexpr uint32_t DECORATION_DESCRIPTOR_SET = 34;
constexpr uint32_t DECORATION_COUNTER_BUFFER = 5634;
constexpr uint32_t DECORATION_USER_SEMANTIC = 5635;
constexpr uint32_t DECORATION_USER_TYPE = 5636;

constexpr uint32_t STORAGE_UNIFORM_CONSTANT = 0;
constexpr uint32_t STORAGE_INPUT = 1;
constexpr uint32_t STORAGE_UNIFORM = 2;
constexpr uint32_t STORAGE_OUTPUT = 3;

// Longest semantic string kept from a decoration.
constexpr size_t SEMANTIC_LIMIT = 39;

// What the first two passes learn about one variable. The has flags tell a decoration with value 0
// from a missing one: binding 0 is b0, while no binding means no resource slot.
struct Variable {
    uint32_t id = 0;
    uint32_t storage = 0;
    bool builtIn = false;
    bool hasLocation = false;
    int32_t location = -1;
    bool hasBinding = false;
    uint32_t binding = 0;
    uint32_t set = 0;
    std::string semantic;
};

// An instruction's first word holds its length in the upper half and its opcode in the lower:
// 0x0004003B is 4 words, opcode 59 (OP_VARIABLE). The length includes this word, so a valid one is
// at least 1.
uint32_t Word_Count(uint32_t word)
{
    return word >> 16;
}
uint32_t Opcode(uint32_t word)
{
    return word & 0xFFFF;
}

// The literal string starting at word first of an instruction of count words at data; empty when
// no terminating NUL lies within the instruction.
std::string Literal_String(const uint32_t* data, uint32_t first, uint32_t count)
{
    if (first >= count)
        return {};
    // SPIR-V packs four characters to a word, the first in the lowest byte, so on a little-endian
    // host the words read directly as text. The search is bounded by the instruction, so a missing
    // terminator cannot lead it into the next one.
    const char* text = reinterpret_cast<const char*>(data + first);
    const size_t bytes = static_cast<size_t>(count - first) * 4;
    const void* end = std::memchr(text, 0, bytes);
    return end == nullptr ? std::string() : std::string(text, static_cast<const char*>(end) - text);
}

bool Is_Removed_Extension(const std::string& name)
{
    return name == "SPV_GOOGLE_hlsl_functionality1" || name == "SPV_GOOGLE_user_type" ||
           name == "SPV_GOOGLE_decorate_string";
}

// Whether the instruction at data (count words, count >= 1) is dropped by the rewrite.
bool Is_Removed(const uint32_t* data, uint32_t count)
{
    // The member form has a member index before the decoration, which puts the decoration in word
    // 3 instead of 2. The count tests come first so that no word past the instruction is read.
    switch (Opcode(data[0])) {
    case OP_EXTENSION: return Is_Removed_Extension(Literal_String(data, 1, count));
    case OP_DECORATE_STRING:
        return count >= 3 && (data[2] == DECORATION_USER_SEMANTIC || data[2] == DECORATION_USER_TYPE);
    case OP_MEMBER_DECORATE_STRING:
        return count >= 4 && (data[3] == DECORATION_USER_SEMANTIC || data[3] == DECORATION_USER_TYPE);
    case OP_DECORATE_ID: return count >= 3 && data[2] == DECORATION_COUNTER_BUFFER;
    default: return false;
    }
}

void Fill_Entry(const Variable& variable, SpirvInterfaceEntry* entry)
{
    SplitSemantic(variable.semantic.c_str(), entry->semanticName, sizeof(entry->semanticName), &entry->semanticIndex);
    // A location of -1 keeps the entry out of PatchInputLocations, both as an input to move and as
    // an output to match.
    entry->location = (variable.builtIn || !variable.hasLocation) ? -1 : variable.location;
    entry->variableId = variable.id;
}

} // namespace

void SplitSemantic(const char* name, char* out, size_t capacity, uint32_t* index)
{
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    // For TEXCOORD12 the length is 10 and the scan stops at 8, so the value builds up as 1, then
    // 12. A name of digits alone leaves an empty name.
    size_t digits = length;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    uint32_t value = 0;
    for (size_t i = digits; i < length; ++i)
        value = value * 10 + static_cast<uint32_t>(name[i] - '0');
    // Stored before out is checked, so a caller may ask for the index alone.
    if (index != nullptr)
        *index = value;
    if (out == nullptr || capacity == 0)
        return;
    const size_t copied = digits < capacity - 1 ? digits : capacity - 1;
    for (size_t i = 0; i < copied; ++i)
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    out[copied] = '\0';
}

// The record is cleared at once and filled through a local result only on success, so a rejected
// module leaves zeroes rather than a partial answer. The words are replaced near the end because
// data points into them until then.
bool ReflectSpirv(std::vector<uint32_t>& words, uint32_t stageIndex, SpirvReflection* reflection)
{
    *reflection = SpirvReflection{};
    const size_t total = words.size();
    if (total < SPIRV_HEADER_WORDS || words[0] != SPIRV_MAGIC)
        return false;
    const uint32_t* data = words.data();

    // Pass 1: structure, and the variables in declaration order.
    std::vector<Variable> variables;
    // Maps a variable id to its index in variables; an index stays valid while the vector grows,
    // where a pointer would not.
    std::unordered_map<uint32_t, size_t> byId;
    for (size_t at = SPIRV_HEADER_WORDS; at < total;) {
        const uint32_t count = Word_Count(data[at]);
        // A count of 0 would loop forever, and one past the end would read outside the vector. The
        // later walks leave this test out because the whole module has passed it here.
        if (count == 0 || count > total - at)
            return false;
        if (Opcode(data[at]) == OP_VARIABLE && count >= 4) {
            Variable variable;
            variable.id = data[at + 2];
            variable.storage = data[at + 3];
            if (byId.emplace(variable.id, variables.size()).second)
                variables.push_back(variable);
        }
        at += count;
    }

    // Pass 2: decorations of the collected variables.
    for (size_t at = SPIRV_HEADER_WORDS; at < total; at += Word_Count(data[at])) {
        const uint32_t* instruction = data + at;
        const uint32_t count = Word_Count(instruction[0]);
        const uint32_t opcode = Opcode(instruction[0]);
        if (opcode == OP_DECORATE && count >= 3) {
            auto found = byId.find(instruction[1]);
            if (found == byId.end())
                continue;
            Variable& variable = variables[found->second];
            const uint32_t decoration = instruction[2];
            if (decoration == DECORATION_BUILT_IN) {
                variable.builtIn = true;
            } else if (count >= 4 && decoration == DECORATION_LOCATION) {
                variable.location = static_cast<int32_t>(instruction[3]);
                variable.hasLocation = true;
            } else if (count >= 4 && decoration == DECORATION_BINDING) {
                variable.binding = instruction[3];
                variable.hasBinding = true;
            } else if (count >= 4 && decoration == DECORATION_DESCRIPTOR_SET) {
                variable.set = instruction[3];
            }
        } else if (opcode == OP_DECORATE_STRING && count >= 4 && instruction[2] == DECORATION_USER_SEMANTIC) {
            auto found = byId.find(instruction[1]);
            if (found == byId.end())
                continue;
            std::string semantic = Literal_String(instruction, 3, count);
            if (semantic.size() > SEMANTIC_LIMIT)
                semantic.resize(SEMANTIC_LIMIT);
            variables[found->second].semantic = std::move(semantic);
        }
    }

    SpirvReflection result{};
    for (const Variable& variable : variables) {
        // Binding 2 sets bit 2 of the constant-buffer mask, binding 19 sets bit 3 of the texture
        // mask and binding 33 sets bit 1 of the sampler mask.
        if ((variable.storage == STORAGE_UNIFORM_CONSTANT || variable.storage == STORAGE_UNIFORM) &&
            variable.hasBinding) {
            // The set must still be 0 here, as the stage number is put in by the rewrite below.
            // Running this twice on a pixel module with resources would therefore be refused the
            // second time.
            if (variable.set != 0 || variable.binding >= 48)
                return false;
            // Bindings 14 and 15 would be b14 and b15: the layout has no such constant-buffer slots.
            if (variable.binding >= CONSTANT_BUFFER_BINDINGS && variable.binding < 16)
                return false;
            if (variable.binding < 16) {
                result.constantBufferMask |= 1u << variable.binding;
            } else if (variable.binding < 32) {
                result.textureMask |= 1u << (variable.binding - 16);
            } else {
                result.samplerMask |= 1u << (variable.binding - 32);
            }
        } else if (variable.storage == STORAGE_INPUT) {
            if (result.inputCount == SPIRV_MAX_INTERFACE_ENTRIES)
                return false;
            Fill_Entry(variable, &result.inputs[result.inputCount++]);
        } else if (variable.storage == STORAGE_OUTPUT) {
            if (result.outputCount == SPIRV_MAX_INTERFACE_ENTRIES)
                return false;
            Fill_Entry(variable, &result.outputs[result.outputCount++]);
        }
    }

    // Rewrite for Vulkan.
    std::vector<uint32_t> rewritten(data, data + SPIRV_HEADER_WORDS);
    rewritten.reserve(total);
    for (size_t at = SPIRV_HEADER_WORDS; at < total;) {
        const uint32_t count = Word_Count(data[at]);
        if (!Is_Removed(data + at, count)) {
            const size_t start = rewritten.size();
            rewritten.insert(rewritten.end(), data + at, data + at + count);
            // The set number is the fourth word of the copied instruction: for the pixel stage,
            // DescriptorSet 0 becomes 1. Bindings stay as they are, so stages can use the same
            // binding in different sets.
            if (Opcode(data[at]) == OP_DECORATE && count >= 4 && data[at + 2] == DECORATION_DESCRIPTOR_SET)
                rewritten[start + 3] = stageIndex;
        }
        at += count;
    }
    words = std::move(rewritten);
    *reflection = result;
    return true;
}

bool PatchInputLocations(std::vector<uint32_t>& words, const SpirvReflection& stage, const SpirvReflection& previous)
{
    // The new location of every input: matched inputs take their output's location; an unmatched input
    // keeps its own unless a matched one now has it, then takes the lowest free location.
    const uint32_t inputCount = std::min<uint32_t>(stage.inputCount, SPIRV_MAX_INTERFACE_ENTRIES);
    int32_t wanted[SPIRV_MAX_INTERFACE_ENTRIES];
    bool matched[SPIRV_MAX_INTERFACE_ENTRIES] = {};
    std::set<int32_t> taken;
    // Matched inputs are settled first, so that their locations are all reserved before an
    // unmatched input is placed.
    for (uint32_t i = 0; i < inputCount; ++i) {
        const SpirvInterfaceEntry& input = stage.inputs[i];
        wanted[i] = input.location;
        if (input.location == -1)
            continue;
        for (uint32_t o = 0; o < previous.outputCount && o < SPIRV_MAX_INTERFACE_ENTRIES; ++o) {
            const SpirvInterfaceEntry& output = previous.outputs[o];
            if (output.location != -1 && output.semanticIndex == input.semanticIndex &&
                std::strncmp(output.semanticName, input.semanticName, sizeof(output.semanticName)) == 0) {
                wanted[i] = output.location;
                matched[i] = true;
                taken.insert(output.location);
                break;
            }
        }
    }
    for (uint32_t i = 0; i < inputCount; ++i) {
        if (matched[i] || wanted[i] == -1)
            continue;
        if (taken.count(wanted[i]) != 0) {
            // With inputs A at 0 and B at 1 and an output A at 1, A moves to 1 and B, finding 1
            // taken, gets 0. The location found may belong to a later unmatched input, which then
            // moves in its turn.
            int32_t free = 0;
            while (taken.count(free) != 0)
                ++free;
            wanted[i] = free;
        }
        taken.insert(wanted[i]);
    }

    bool changed = false;
    for (uint32_t i = 0; i < inputCount; ++i) {
        const SpirvInterfaceEntry& input = stage.inputs[i];
        if (wanted[i] == input.location)
            continue;
        // The decoration is found by variable id, not by its old location, so two inputs can swap
        // locations without the second rewrite undoing the first.
        for (size_t at = SPIRV_HEADER_WORDS; at < words.size();) {
            const uint32_t count = Word_Count(words[at]);
            if (count == 0 || count > words.size() - at)
                break;
            if (Opcode(words[at]) == OP_DECORATE && count >= 4 && words[at + 1] == input.variableId &&
                words[at + 2] == DECORATION_LOCATION) {
                words[at + 3] = static_cast<uint32_t>(wanted[i]);
                changed = true;
            }
            at += count;
        }
    }
    return changed;
}

} // namespace vkdev
