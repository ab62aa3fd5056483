// Stand-alone commands (reassembled chunks) and command bodies: what reads once writes a form that
// reads back to the same form, so decode(encode(decode(x))) is stable.
//
// Input: one selector byte, then the bytes. Selector below 0x80: the bytes are a stand-alone form.
// Otherwise the bytes are a body of the wire table's row (selector - 0x80) mod 29.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/NetPacket.h"

#include <cstdint>
#include <vector>

namespace {

using Fuzz::check;

using Command = NetCommandHandle<>;

std::vector<uint8_t> bodyOf(const CommandWireFormat& row, const NetCommandMsg& command)
{
    CommandWriter measure(nullptr, 0);
    row.writeBody(measure, command);
    std::vector<uint8_t> bytes(measure.length());
    CommandWriter writer(bytes.data(), bytes.size());
    row.writeBody(writer, command);
    check(writer.length() == bytes.size());
    return bytes;
}

Command readBody(const CommandWireFormat& row, const std::vector<uint8_t>& bytes)
{
    std::size_t position = 0;
    CommandReader reader(bytes.data(), bytes.size(), position);
    Command command(row.readBody(reader));
    check(command == nullptr || position == bytes.size());
    return command;
}

std::vector<uint8_t> standaloneOf(const NetCommandMsg& command, uint8_t relayMask)
{
    std::vector<uint8_t> bytes(serialiseCommand(command, relayMask, nullptr, 0));
    serialiseCommand(command, relayMask, bytes.data(), bytes.size());
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return -1;
    const uint8_t selector = data[0];
    ++data;
    --size;

    if (selector < 0x80) {
        const std::unique_ptr<NetCommandRef> first = parseSingleCommand(data, size);
        if (first == nullptr)
            return 0;
        const std::vector<uint8_t> once = standaloneOf(*first->getCommand(), first->getRelayMask());
        const std::unique_ptr<NetCommandRef> second = parseSingleCommand(once.data(), once.size());
        check(second != nullptr);
        // Each with the relay mask it read back (types without 'R' read 0 and write none).
        check(standaloneOf(*second->getCommand(), second->getRelayMask()) == once);
        return 0;
    }

    const CommandWireFormat& row = commandWireFormats[(selector - 0x80) % CommandWireFormatCount];
    std::size_t position = 0;
    CommandReader reader(data, size, position);
    const Command first(row.readBody(reader));
    if (first == nullptr)
        return 0;
    check(position <= size);
    const std::vector<uint8_t> once = bodyOf(row, *first);
    const Command second = readBody(row, once);
    check(second != nullptr);
    check(bodyOf(row, *second) == once);
    return 0;
}
