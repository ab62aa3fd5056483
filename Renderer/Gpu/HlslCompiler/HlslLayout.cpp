/*
 * Rewrites the constant buffer layout of a compiled SPIR-V module to Direct3D's packing rules and,
 * separately, checks that resource bindings fall within the registers the renderer binds. Both
 * entry points build a ModuleLayout, whose Read walks the module once and fills tables of types,
 * names, decorations and variables; it must run first, since the later steps work from those
 * tables. Packing overwrites Offset and ArrayStride literals at word positions remembered by Read,
 * so the module never changes length and the positions stay valid. The first step that fails stops
 * the chain and leaves a message in the caller's string.
 */
#include "Renderer/Gpu/HlslCompiler/HlslLayout.h"

#include <map>
#include <set>

namespace orvane_hlsl {
namespace {

// SPIR-V opcodes, decorations and storage classes read here.
enum : uint32_t {
    OP_NAME = 5,
    OP_MEMBER_NAME = 6,
    OP_TYPE_BOOL = 20,
    OP_TYPE_INT = 21,
    OP_TYPE_FLOAT = 22,
    OP_TYPE_VECTOR = 23,
    OP_TYPE_MATRIX = 24,
    OP_TYPE_IMAGE = 25,
    OP_TYPE_SAMPLER = 26,
    OP_TYPE_SAMPLED_IMAGE = 27,
    OP_TYPE_ARRAY = 28,
    OP_TYPE_RUNTIME_ARRAY = 29,
    OP_TYPE_STRUCT = 30,
    OP_TYPE_POINTER = 32,
    OP_CONSTANT = 43,
    OP_VARIABLE = 59,
    OP_DECORATE = 71,
    OP_MEMBER_DECORATE = 72,
};
enum : uint32_t {
    DECORATION_BLOCK = 2,
    DECORATION_BUFFER_BLOCK = 3,
    DECORATION_BINDING = 33,
    DECORATION_ROW_MAJOR = 4,
    DECORATION_ARRAY_STRIDE = 6,
    DECORATION_MATRIX_STRIDE = 7,
    DECORATION_OFFSET = 35,
};
constexpr uint32_t STORAGE_UNIFORM_CONSTANT = 0;
// Also used with the BufferBlock decoration for storage buffers in older modules, so this class
// alone does not mean a constant buffer.
constexpr uint32_t STORAGE_UNIFORM = 2;
constexpr uint32_t STORAGE_STORAGE_BUFFER = 12;
constexpr uint64_t REGISTER = 16;

// Rounds up to a multiple of alignment, which need not be a power of two but must not be 0.
// Align(20, 16) is 35 / 16 * 16 = 32, and Align(32, 16) stays 32.
uint64_t Align(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

struct MemberLayout {
    // 0 is free to mean none because words 0 to 4 are the module header.
    size_t offsetWord = 0; // index of the Offset literal in the module; 0 = none
    bool rowMajor = false;
    uint32_t matrixStride = REGISTER;
};

class ModuleLayout {
public:
    ModuleLayout(std::vector<uint32_t>& words, std::string* error) : words(words), error(*error) {}

    // One pass over the instruction stream. Instructions with too few operands for their kind are
    // passed over; a broken length fails the whole read.
    bool Read()
    {
        if (words.size() < 5)
            return Fail("module too short");
        for (size_t at = 5; at < words.size();) {
            // The first word holds the length in its high half, itself included, and the opcode in
            // its low half: 0x00040047 is a 4-word OP_DECORATE (71) with 3 operands.
            const uint32_t count = words[at] >> 16;
            const uint32_t op = words[at] & 0xFFFF;
            // A length of 0 would keep the loop in place for ever, and one past the end would let
            // the operand reads leave the vector.
            if (count == 0 || at + count > words.size())
                return Fail("instruction runs past the end of the module");
            const uint32_t* operands = &words[at + 1];
            const uint32_t operandCount = count - 1;
            switch (op) {
            case OP_MEMBER_NAME:
                if (operandCount >= 3)
                    memberNames[{operands[0], operands[1]}] = Text(operands + 2, operandCount - 2);
                break;
            case OP_NAME:
                if (operandCount >= 2)
                    names[operands[0]] = Text(operands + 1, operandCount - 1);
                break;
            case OP_TYPE_BOOL:
            case OP_TYPE_INT:
            case OP_TYPE_FLOAT:
            case OP_TYPE_VECTOR:
            case OP_TYPE_MATRIX:
            case OP_TYPE_IMAGE:
            case OP_TYPE_SAMPLER:
            case OP_TYPE_SAMPLED_IMAGE:
            case OP_TYPE_ARRAY:
            case OP_TYPE_RUNTIME_ARRAY:
            case OP_TYPE_STRUCT:
            case OP_TYPE_POINTER:
                // operands[0] is the result id for every type instruction; the rest is stored, so
                // a vector keeps its component type at 0 and its count at 1.
                if (operandCount >= 1)
                    types[operands[0]] = {op, std::vector<uint32_t>(operands + 1, operands + operandCount)};
                // Remembers what Uniform pointers point at; Pack needs it to tell constant buffers
                // from blocks in other storage classes.
                if (op == OP_TYPE_POINTER && operandCount == 3 && operands[1] == STORAGE_UNIFORM) {
                    uniformPointees.insert(operands[2]);
                }
                break;
            case OP_VARIABLE:
                if (operandCount >= 3)
                    variables.push_back({operands[1], operands[0], operands[2]});
                break;
            case OP_CONSTANT:
                // Only the first value word is kept; Size_Of looks array lengths up here.
                if (operandCount >= 3)
                    constants[operands[1]] = operands[2];
                break;
            case OP_DECORATE:
                if (operandCount >= 2 && operands[1] == DECORATION_BLOCK)
                    blocks.insert(operands[0]);
                if (operandCount >= 2 && operands[1] == DECORATION_BUFFER_BLOCK)
                    bufferBlocks.insert(operands[0]);
                if (operandCount >= 3 && operands[1] == DECORATION_BINDING)
                    bindings[operands[0]] = operands[2];
                // Word at is the opcode, then come target, decoration and literal, so the stride
                // itself is at + 3. The position is kept, not the value, because Size_Of writes
                // there.
                if (operandCount >= 3 && operands[1] == DECORATION_ARRAY_STRIDE)
                    strideWords[operands[0]] = at + 3;
                break;
            case OP_MEMBER_DECORATE:
                if (operandCount >= 3) {
                    MemberLayout& member = members[operands[0]][operands[1]];
                    if (operands[2] == DECORATION_OFFSET && operandCount >= 4)
                        member.offsetWord = at + 4;
                    if (operands[2] == DECORATION_ROW_MAJOR)
                        member.rowMajor = true;
                    if (operands[2] == DECORATION_MATRIX_STRIDE && operandCount >= 4)
                        member.matrixStride = operands[3];
                }
                break;
            default: break;
            }
            at += count;
        }
        return true;
    }

    // A matrix of one row or one column has no valid SPIR-V form (matrices have 2 to 4 columns of 2 to
    // 4 components): refused by name where a struct member has it.
    bool Check_Matrix_Shapes()
    {
        for (const auto& [id, type] : types) {
            if (type.op != OP_TYPE_MATRIX || type.operands.size() != 2)
                continue;
            const Type* column = Find(type.operands[0]);
            // operands[0] is the column vector type and operands[1] the number of columns, so this
            // tests columns and then rows for at least 2.
            if (type.operands[1] >= 2 && column != nullptr && column->op == OP_TYPE_VECTOR &&
                column->operands.size() == 2 && column->operands[1] >= 2) {
                continue;
            }
            std::string name;
            for (const auto& [structId, structType] : types) {
                if (structType.op != OP_TYPE_STRUCT)
                    continue;
                for (uint32_t i = 0; i < structType.operands.size() && name.empty(); ++i) {
                    uint32_t memberType = structType.operands[i];
                    while (Find(memberType) != nullptr && Find(memberType)->op == OP_TYPE_ARRAY)
                        memberType = Find(memberType)->operands[0];
                    if (memberType == id)
                        name = memberNames[{structId, i}];
                }
            }
            return Fail((name.empty() ? std::string("a matrix") : "'" + name + "'") +
                        ": matrices of one row or one column (1xN, Nx1) are not supported; use a vector or an array");
        }
        return true;
    }

    // Each resource's register from its binding and kind: constant buffers (blocks in the Uniform
    // storage class) are b registers, samplers s registers, images and storage buffers t registers.
    bool Check_Registers()
    {
        for (const Variable& variable : variables) {
            auto binding = bindings.find(variable.id);
            const Type* pointer = Find(variable.pointerType);
            if (binding == bindings.end() || pointer == nullptr || pointer->op != OP_TYPE_POINTER ||
                pointer->operands.size() != 2) {
                continue;
            }
            uint32_t pointee = pointer->operands[1];
            while (Find(pointee) != nullptr &&
                   (Find(pointee)->op == OP_TYPE_ARRAY || Find(pointee)->op == OP_TYPE_RUNTIME_ARRAY)) {
                pointee = Find(pointee)->operands[0];
            }
            const Type* type = Find(pointee);
            if (type == nullptr)
                continue;
            char kind = 't';
            uint32_t first = TEXTURE_BINDING_SHIFT;
            uint32_t count = TEXTURE_REGISTERS;
            // Both halves are needed: a Uniform variable whose struct is a BufferBlock is a
            // storage buffer and falls through to the t registers.
            if (variable.storage == STORAGE_UNIFORM && blocks.count(pointee) != 0) {
                kind = 'b';
                first = 0;
                count = CONSTANT_BUFFER_REGISTERS;
            } else if (type->op == OP_TYPE_SAMPLER) {
                kind = 's';
                first = SAMPLER_BINDING_SHIFT;
                count = SAMPLER_REGISTERS;
            } else if (!(type->op == OP_TYPE_IMAGE || type->op == OP_TYPE_SAMPLED_IMAGE ||
                         variable.storage == STORAGE_STORAGE_BUFFER || bufferBlocks.count(pointee) != 0)) {
                continue;
            }
            if (variable.storage != STORAGE_UNIFORM_CONSTANT && variable.storage != STORAGE_UNIFORM &&
                variable.storage != STORAGE_STORAGE_BUFFER) {
                continue;
            }
            // The lower bound is tested first because the subtraction is unsigned: a binding below
            // first would wrap to a huge number. Accepted bindings run from first to first + count
            // - 1.
            if (binding->second >= first && binding->second - first < count)
                continue;
            // The register the source named, recovered from the shift (a register below the shift cannot
            // come from the source).
            const std::string name = !names[variable.id].empty() ? names[variable.id] : names[pointee];
            const std::string reg = binding->second >= first ? std::to_string(binding->second - first) : "?";
            return Fail("register(" + std::string(1, kind) + reg + ")" + (name.empty() ? "" : " of '" + name + "'") +
                        " is outside " + std::string(1, kind) + "0-" + kind + std::to_string(count - 1) +
                        ", the registers the renderer binds");
        }
        return true;
    }

    // Packs the structs that are both decorated Block and the target of a Uniform pointer; other
    // blocks, such as push constants, keep the layout they came with.
    bool Pack()
    {
        for (uint32_t block : blocks) {
            if (uniformPointees.count(block) == 0)
                continue;
            uint64_t size = 0;
            if (!Pack_Struct(block, &size))
                return false;
        }
        return true;
    }

private:
    struct Type {
        uint32_t op;
        std::vector<uint32_t> operands; // after the result id
    };

    // Decodes a SPIR-V string: four characters per word, lowest byte first, up to the zero byte.
    // 0x00736F50 gives "Pos".
    static std::string Text(const uint32_t* literal, uint32_t wordCount)
    {
        std::string text;
        for (uint32_t i = 0; i < wordCount; ++i) {
            for (int byte = 0; byte < 4; ++byte) {
                const char c = static_cast<char>((literal[i] >> (8 * byte)) & 0xFF);
                if (c == '\0')
                    return text;
                text += c;
            }
        }
        return text;
    }

    // Returns false so that callers can write return Fail(...). A caller that fails in turn
    // overwrites the message, so the outermost text is the one reported.
    bool Fail(const std::string& text)
    {
        error = text;
        return false;
    }

    const Type* Find(uint32_t id)
    {
        auto found = types.find(id);
        return found != types.end() ? &found->second : nullptr;
    }

    // Bytes of one scalar component of a type (the alignment of scalars and vectors).
    bool Component_Bytes(uint32_t id, uint64_t* bytes)
    {
        const Type* type = Find(id);
        if (type == nullptr)
            return Fail("unknown type in a constant buffer");
        // A vector aligns like one of its components: a float3 to 4 bytes, not 12 or 16.
        if (type->op == OP_TYPE_VECTOR && !type->operands.empty())
            return Component_Bytes(type->operands[0], bytes);
        if (type->op == OP_TYPE_BOOL) {
            *bytes = 4;
            return true;
        }
        if ((type->op == OP_TYPE_INT || type->op == OP_TYPE_FLOAT) && !type->operands.empty()) {
            *bytes = type->operands[0] / 8;
            return true;
        }
        return Fail("constant buffer member of a type that has no place in a constant buffer");
    }

    // The bytes a member of this type covers under Direct3D's packing, from its start to the end of its
    // last element; the member's decorations give a matrix's major order and stride.
    bool Size_Of(uint32_t id, const MemberLayout& member, uint64_t* size)
    {
        const Type* type = Find(id);
        if (type == nullptr)
            return Fail("unknown type in a constant buffer");
        switch (type->op) {
        case OP_TYPE_BOOL:
        case OP_TYPE_INT:
        case OP_TYPE_FLOAT: return Component_Bytes(id, size);
        case OP_TYPE_VECTOR: {
            uint64_t component = 0;
            if (type->operands.size() < 2 || !Component_Bytes(id, &component))
                return Fail("malformed vector type");
            *size = component * type->operands[1];
            return true;
        }
        case OP_TYPE_MATRIX: {
            const Type* column = type->operands.size() == 2 ? Find(type->operands[0]) : nullptr;
            uint64_t component = 0;
            if (column == nullptr || column->op != OP_TYPE_VECTOR || column->operands.size() < 2 ||
                !Component_Bytes(type->operands[0], &component)) {
                return Fail("malformed matrix type");
            }
            const uint64_t columns = type->operands[1];
            const uint64_t rows = column->operands[1];
            // RowMajor stores one vector per row, otherwise one per column. Each starts
            // matrixStride bytes after the previous one and the last counts only its components.
            // Four columns of three floats with stride 16 take 16 * 3 + 12 = 60 bytes stored by
            // column, and 16 * 2 + 16 = 48 stored by row.
            const uint64_t vectors = member.rowMajor ? rows : columns;
            const uint64_t length = member.rowMajor ? columns : rows;
            *size = member.matrixStride * (vectors - 1) + length * component;
            return true;
        }
        case OP_TYPE_ARRAY: {
            // The length operand is the id of a constant, not the number; a length that is not a
            // plain constant is absent from the table and refused.
            if (type->operands.size() < 2 || constants.count(type->operands[1]) == 0)
                return Fail("malformed array type");
            const uint64_t count = constants[type->operands[1]];
            uint64_t element = 0;
            // Refusing 0 also keeps count - 1 below from wrapping.
            if (count == 0 || !Size_Of(type->operands[0], member, &element))
                return Fail("malformed array type");
            // Every element starts at a register.
            const uint64_t stride = Align(element, REGISTER);
            auto strideWord = strideWords.find(id);
            if (strideWord == strideWords.end())
                return Fail("constant buffer array without a stride");
            // The last element is not padded, so a following scalar may use the rest of its
            // register: three floats give stride 16 and size 16 * 2 + 4 = 36, and a float after
            // them goes to offset 36.
            words[strideWord->second] = static_cast<uint32_t>(stride);
            *size = stride * (count - 1) + element;
            return true;
        }
        case OP_TYPE_STRUCT: return Pack_Struct(id, size);
        default: return Fail("constant buffer member of a type that has no place in a constant buffer");
        }
    }

    // Whether a member of this type ends with a matrix stored column by column (an HLSL row_major
    // matrix): SPIR-V validation counts its last vector as a whole register, so no member may follow
    // inside that register.
    bool Ends_With_Column_Major_Matrix(uint32_t id, const MemberLayout& member)
    {
        const Type* type = Find(id);
        if (type == nullptr)
            return false;
        if (type->op == OP_TYPE_MATRIX)
            return !member.rowMajor;
        if (type->op == OP_TYPE_ARRAY && !type->operands.empty())
            return Ends_With_Column_Major_Matrix(type->operands[0], member);
        // Structs end here too: Pack_Struct rounds their size up to a full register, so nothing
        // can follow inside it.
        return false;
    }

    // Lays out the members in declaration order, writes each offset into the module and returns
    // the size rounded up to a register. Nested structs are packed on the way through Size_Of.
    bool Pack_Struct(uint32_t id, uint64_t* size)
    {
        // A struct used in several places is packed once; its offsets are relative to its own
        // start, so they suit each use.
        auto done = packed.find(id);
        if (done != packed.end()) {
            *size = done->second;
            return true;
        }
        const Type* type = Find(id);
        if (type == nullptr || type->op != OP_TYPE_STRUCT)
            return Fail("malformed struct type");
        const std::vector<uint32_t> memberTypes = type->operands;
        std::map<uint32_t, MemberLayout>& layouts = members[id];
        uint64_t end = 0;
        uint64_t reservedEnd = 0; // end of the register a column-stored matrix ends in
        for (uint32_t i = 0; i < memberTypes.size(); ++i) {
            const MemberLayout& layout = layouts[i];
            if (layout.offsetWord == 0)
                return Fail("constant buffer member without an offset");
            uint64_t bytes = 0;
            if (!Size_Of(memberTypes[i], layout, &bytes))
                return false;
            const uint32_t op = Find(memberTypes[i])->op;
            uint64_t offset = 0;
            // Arrays, matrices and structs always begin a register, even after a single float.
            if (op == OP_TYPE_ARRAY || op == OP_TYPE_MATRIX || op == OP_TYPE_STRUCT) {
                offset = Align(end, REGISTER);
            } else {
                uint64_t component = 0;
                if (!Component_Bytes(memberTypes[i], &component))
                    return false;
                offset = Align(end, component);
                // A scalar or vector may not straddle two registers. After a float3 (end 12) a
                // float2 would cover bytes 12 to 19, so it moves to 16; a float covers 12 to 15
                // and stays.
                if (offset / REGISTER != (offset + bytes - 1) / REGISTER)
                    offset = Align(offset, REGISTER);
            }
            if (offset > UINT32_MAX)
                return Fail("constant buffer larger than 4 GiB");
            // With the 60-byte matrix of four float3 columns, reservedEnd is 64: a float would
            // land at 60 and is refused, while a float4 has already moved to 64 and passes. The
            // first member never gets here because reservedEnd starts at 0, so i - 1 is valid.
            if (offset < reservedEnd) {
                return Fail(
                    "'" + memberNames[{id, i}] + "' would share the last register of the row_major matrix '" +
                    memberNames[{id, i - 1}] +
                    "' before it, which SPIR-V cannot describe; start it at the next register or reorder the members");
            }
            words[layout.offsetWord] = static_cast<uint32_t>(offset);
            end = offset + bytes;
            reservedEnd = Ends_With_Column_Major_Matrix(memberTypes[i], layout) ? Align(end, REGISTER) : 0;
        }
        // A struct fills its last register: whatever follows it starts at the next one.
        end = Align(end, REGISTER);
        packed[id] = end;
        *size = end;
        return true;
    }

    std::vector<uint32_t>& words;
    std::string& error;
    std::map<uint32_t, Type> types;
    std::map<uint32_t, uint32_t> constants;
    std::set<uint32_t> blocks;
    std::set<uint32_t> uniformPointees;
    std::map<uint32_t, size_t> strideWords;
    std::map<uint32_t, std::map<uint32_t, MemberLayout>> members;
    std::map<std::pair<uint32_t, uint32_t>, std::string> memberNames;
    struct Variable {
        uint32_t id;
        uint32_t pointerType;
        uint32_t storage;
    };
    std::vector<Variable> variables;
    std::map<uint32_t, uint32_t> bindings;
    std::map<uint32_t, std::string> names;
    std::set<uint32_t> bufferBlocks;
    // Final sizes by struct id; an entry means the offsets are already written.
    std::map<uint32_t, uint64_t> packed;
};

} // namespace

// Changes words only in the last step, yet Pack may fail with some offsets already replaced, so
// after false the module has to be treated as partly rewritten.
bool Apply_Direct3D_Packing(std::vector<uint32_t>& words, std::string* error)
{
    ModuleLayout layout(words, error);
    return layout.Read() && layout.Check_Matrix_Shapes() && layout.Pack();
}

// Leaves the caller's module untouched and reports the first variable whose register is out of
// range.
bool Check_Register_Ranges(const std::vector<uint32_t>& words, std::string* error)
{
    std::vector<uint32_t> copy = words; // the reader keeps a writable module
    ModuleLayout layout(copy, error);
    return layout.Read() && layout.Check_Registers();
}

} // namespace orvane_hlsl
