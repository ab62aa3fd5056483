/*
 * Walks a SPIR-V instruction stream once, filing names, types, constants and decorations by id,
 * and then works out the byte layout of the structs decorated as blocks. The two steps stay apart
 * because SPIR-V puts names and decorations ahead of the types they refer to, so little can be
 * resolved during the scan. Footprint recurses through the recorded types. It takes matrix stride
 * and majorness from the struct member and array stride from the array type.
 */
#include "Tests/Renderer/Gpu/HlslCompiler/SpirvBlockLayout.h"

#include <algorithm>
#include <cstring>

namespace {

enum : uint32_t {
    OP_NAME = 5,
    OP_MEMBER_NAME = 6,
    OP_TYPE_INT = 21,
    OP_TYPE_FLOAT = 22,
    OP_TYPE_VECTOR = 23,
    OP_TYPE_MATRIX = 24,
    OP_TYPE_ARRAY = 28,
    OP_TYPE_STRUCT = 30,
    OP_CONSTANT = 43,
    OP_DECORATE = 71,
    OP_MEMBER_DECORATE = 72,
    DECORATION_ROW_MAJOR = 4,
    DECORATION_ARRAY_STRIDE = 6,
    DECORATION_MATRIX_STRIDE = 7,
    DECORATION_BLOCK = 2,
    DECORATION_OFFSET = 35,
};

struct MemberDecorations {
    uint32_t offset = 0;
    uint32_t matrixStride = 0;
    bool rowMajor = false;
};

struct Module {
    std::map<uint32_t, std::string> names;
    std::map<std::pair<uint32_t, uint32_t>, std::string> memberNames;
    std::map<uint32_t, std::vector<uint32_t>> types; // id -> opcode, operands after the result id
    std::map<uint32_t, uint32_t> constants;
    std::map<uint32_t, uint32_t> arrayStrides;
    std::map<std::pair<uint32_t, uint32_t>, MemberDecorations> members;
    std::vector<uint32_t> blocks;

    uint32_t Footprint(uint32_t type, const MemberDecorations& decorations) const;
};

std::string String_At(const uint32_t* first, size_t words)
{
    const char* text = reinterpret_cast<const char*>(first);
    // The scan stops at the operand words' end, so a string without a NUL cannot read into the
    // next instruction.
    return std::string(text, strnlen(text, words * 4));
}

// Measures from the start of a value to the end of its last component, leaving out trailing
// padding. The decorations pass unchanged through arrays down to a matrix, while a nested struct
// looks up those of its own members. An unrecorded type counts as 0 bytes.
uint32_t Module::Footprint(uint32_t type, const MemberDecorations& decorations) const
{
    auto found = types.find(type);
    if (found == types.end())
        return 0;
    const std::vector<uint32_t>& t = found->second;
    switch (t[0]) {
    case OP_TYPE_INT:
    case OP_TYPE_FLOAT: return t[1] / 8;
    case OP_TYPE_VECTOR: return t[2] * Footprint(t[1], decorations);
    case OP_TYPE_MATRIX: {
        // t[1]: column type, t[2]: column count. Row-major storage keeps rows as the strided vectors.
        const std::vector<uint32_t>& column = types.at(t[1]);
        const uint32_t component = Footprint(column[1], decorations);
        const uint32_t rows = column[2];
        const uint32_t columns = t[2];
        // The last strided vector adds only its components. With 3 rows, 4 columns, 4-byte
        // components and stride 16, row-major gives 16 * 2 + 16 = 48 and column-major 16 * 3 + 12
        // = 60.
        return decorations.rowMajor ? decorations.matrixStride * (rows - 1) + columns * component
                                    : decorations.matrixStride * (columns - 1) + rows * component;
    }
    case OP_TYPE_ARRAY: {
        // The length operand is the id of a constant, not the number itself.
        const uint32_t length = constants.count(t[2]) ? constants.at(t[2]) : 0;
        const uint32_t stride = arrayStrides.count(type) ? arrayStrides.at(type) : 0;
        // Three floats at stride 16 end at 16 * 2 + 4 = 36, not 48. The zero test also keeps
        // length - 1 from wrapping.
        return length == 0 ? 0 : stride * (length - 1) + Footprint(t[1], decorations);
    }
    case OP_TYPE_STRUCT: {
        uint32_t end = 0;
        for (uint32_t m = 0; m + 1 < t.size(); ++m) {
            auto member = members.find({type, m});
            const MemberDecorations memberDecorations = member != members.end() ? member->second : MemberDecorations{};
            // Takes the maximum because members need not be declared in offset order.
            end = std::max(end, memberDecorations.offset + Footprint(t[m + 1], memberDecorations));
        }
        return end;
    }
    default: return 0;
    }
}

} // namespace

std::map<std::string, SpirvBlockLayout> Read_Spirv_Block_Layouts(const std::vector<uint32_t>& words)
{
    Module module;
    // Instructions start after the five header words.
    for (size_t at = 5; at < words.size();) {
        const uint32_t count = words[at] >> 16;
        const uint32_t opcode = words[at] & 0xFFFF;
        // A count of 0 would never advance, and one past the end would read outside the vector, so
        // either drops the whole result.
        if (count == 0 || count > words.size() - at)
            return {};
        const uint32_t* op = &words[at + 1];
        const size_t operands = count - 1;
        if (opcode == OP_NAME && operands >= 2) {
            module.names[op[0]] = String_At(op + 1, operands - 1);
        } else if (opcode == OP_MEMBER_NAME && operands >= 3) {
            module.memberNames[{op[0], op[1]}] = String_At(op + 2, operands - 2);
        } else if (opcode >= OP_TYPE_INT && opcode <= OP_TYPE_STRUCT && operands >= 1) {
            std::vector<uint32_t> type{opcode};
            type.insert(type.end(), op + 1, op + operands);
            module.types[op[0]] = type;
        } else if (opcode == OP_CONSTANT && operands >= 3) {
            // Operands are the type, the result id and the value; a wider constant keeps only its
            // low word.
            module.constants[op[1]] = op[2];
        } else if (opcode == OP_DECORATE && operands >= 2) {
            if (op[1] == DECORATION_BLOCK)
                module.blocks.push_back(op[0]);
            if (op[1] == DECORATION_ARRAY_STRIDE && operands >= 3)
                module.arrayStrides[op[0]] = op[2];
        } else if (opcode == OP_MEMBER_DECORATE && operands >= 3) {
            // Each decoration of a member is an instruction of its own, so the entry fills up over
            // several passes.
            MemberDecorations& member = module.members[{op[0], op[1]}];
            if (op[2] == DECORATION_OFFSET && operands >= 4)
                member.offset = op[3];
            if (op[2] == DECORATION_MATRIX_STRIDE && operands >= 4)
                member.matrixStride = op[3];
            if (op[2] == DECORATION_ROW_MAJOR)
                member.rowMajor = true;
        }
        at += count;
    }

    std::map<std::string, SpirvBlockLayout> layouts;
    for (uint32_t block : module.blocks) {
        auto type = module.types.find(block);
        if (type == module.types.end() || type->second[0] != OP_TYPE_STRUCT)
            continue;
        SpirvBlockLayout layout{{}, module.Footprint(block, {})};
        for (uint32_t m = 0; m + 1 < type->second.size(); ++m) {
            const MemberDecorations decorations = module.members[{block, m}];
            layout.members.push_back({module.memberNames[{block, m}], decorations.offset,
                                      module.Footprint(type->second[m + 1], decorations)});
        }
        // Of two blocks with the same name, the later one replaces the earlier.
        layouts[module.names[block]] = layout;
    }
    return layouts;
}
