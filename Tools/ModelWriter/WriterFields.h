#pragma once
// Little-endian fields of the model writer's records (internal to the writer).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace ModelWriterFields {

// Little-endian fields.
inline void Put_U8(std::string& out, uint32_t value)
{
    out.push_back(char(value & 0xFF));
}
inline void Put_U16(std::string& out, uint32_t value)
{
    Put_U8(out, value);
    Put_U8(out, value >> 8);
}
inline void Put_U32(std::string& out, uint32_t value)
{
    Put_U16(out, value);
    Put_U16(out, value >> 16);
}
inline void Put_F32(std::string& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put_U32(out, bits);
}

// `text` cut or zero-padded to `size` bytes.
inline std::string Fixed(const std::string& text, size_t size)
{
    std::string field = text.substr(0, std::min(text.size(), size));
    field.resize(size, '\0');
    return field;
}

} // namespace ModelWriterFields
