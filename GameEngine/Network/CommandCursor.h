#pragma once
// The cursors of the lockstep command bodies (NetPacket.h, GameMessageParser.h). Integers are
// little-endian, reals IEEE-754 singles.
//
// CommandWriter stores a field only when the buffer exists and the field fits whole, and always
// advances the length by the field's width: a pass with a null buffer measures, a second one writes.
// CommandReader reads a field only when it is there whole; a failed read changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>

class CommandWriter {
public:
    CommandWriter(uint8_t* buffer, std::size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}

    std::size_t length() const { return m_length; }
    // True when every field so far was stored.
    bool fits() const { return m_buffer != nullptr && m_length <= m_capacity; }

    void putBytes(const void* bytes, std::size_t width)
    {
        if (m_buffer != nullptr && width <= m_capacity && m_length <= m_capacity - width && width > 0)
            std::memcpy(m_buffer + m_length, bytes, width);
        m_length += width;
    }
    void putU8(uint8_t value) { putBytes(&value, 1); }
    void putU16(uint16_t value)
    {
        const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
        putBytes(bytes, 2);
    }
    void putU32(uint32_t value)
    {
        const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        putBytes(bytes, 4);
    }
    void putReal(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        putU32(bits);
    }

private:
    uint8_t* m_buffer;
    std::size_t m_capacity;
    std::size_t m_length = 0;
};

class CommandReader {
public:
    CommandReader(const uint8_t* data, std::size_t length, std::size_t& position)
        : m_data(data), m_length(length), m_position(position)
    {}

    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_position <= m_length ? m_length - m_position : 0; }

    bool getBytes(void* out, std::size_t width)
    {
        if (m_position > m_length || m_length - m_position < width)
            return false;
        if (width > 0)
            std::memcpy(out, m_data + m_position, width);
        m_position += width;
        return true;
    }
    bool getU8(uint8_t& value) { return getBytes(&value, 1); }
    bool getU16(uint16_t& value)
    {
        uint8_t bytes[2];
        if (!getBytes(bytes, 2))
            return false;
        value = uint16_t(bytes[0] | bytes[1] << 8);
        return true;
    }
    bool getU32(uint32_t& value)
    {
        uint8_t bytes[4];
        if (!getBytes(bytes, 4))
            return false;
        value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        return true;
    }
    bool getReal(float& value)
    {
        uint32_t bits;
        if (!getU32(bits))
            return false;
        std::memcpy(&value, &bits, 4);
        return true;
    }

private:
    const uint8_t* m_data;
    std::size_t m_length;
    std::size_t& m_position;
};
