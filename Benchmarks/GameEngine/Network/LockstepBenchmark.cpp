// Lockstep packing: a packet of 30 game commands of one player and frame, of 200 empty frame
// commands and of 150 acknowledgements with consecutive ids, each packed and read back, against a
// memcpy of the same packet bytes; and 1,000 ascending ids added to a command list with the
// insertion hint against the hint dropped before every add. The ratios are printed after the runs
// (SealedDatagramBenchmark.cpp holds the program's main).

#include "GameEngine/Network/NetPacket.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int LockstepRepetitions = 7;

using OwnedCommand = NetCommandHandle<>;

// The references of one packet's worth of commands, made once.
struct LockstepPacketLoad {
    std::vector<OwnedCommand> commands;
    std::vector<std::unique_ptr<NetCommandRef>> references;
    std::vector<uint8_t> bytes;

    void add(NetCommandMsg* command)
    {
        commands.emplace_back(command);
        references.push_back(std::make_unique<NetCommandRef>(command));
        references.back()->setRelayMask(0x0E);
    }

    // Packs every command; the packet bytes are kept for the memcpy baseline.
    std::unique_ptr<NetPacket> pack() const
    {
        auto packet = std::make_unique<NetPacket>();
        for (const auto& reference : references)
            packet->addCommand(reference.get());
        return packet;
    }
};

LockstepPacketLoad lockstepLoad(int kind)
{
    LockstepPacketLoad load;
    for (int i = 0; i < (kind == 0 ? 30 : kind == 1 ? 200 : 150); ++i) {
        if (kind == 0) {
            auto* game = new NetGameCommandMsg;
            game->setMessageType(MSG_LOGIC_CRC);
            const uint32_t crc = 0x1234567u * uint32_t(i);
            game->addArgument(ARG_INTEGER, GameMessageArgumentValue::of(&crc, 4));
            game->setExecutionFrame(300);
            game->setPlayerSlot(2);
            game->setCommandId(uint16_t(100 + i));
            load.add(game);
        } else if (kind == 1) {
            auto* frame = new NetFrameCommandMsg;
            frame->setExecutionFrame(uint32_t(300 + i));
            frame->setPlayerSlot(2);
            frame->setCommandId(uint16_t(500 + i));
            load.add(frame);
        } else {
            auto* ack = new NetAckBothCommandMsg;
            ack->setPlayerSlot(2);
            ack->setAckedCommandId(uint16_t(900 + i));
            ack->setAckedPlayer(5);
            load.add(ack);
        }
    }
    const std::unique_ptr<NetPacket> packet = load.pack();
    load.bytes.assign(packet->getData(), packet->getData() + packet->getLength());
    return load;
}

void BM_LockstepPackRead(benchmark::State& state)
{
    const LockstepPacketLoad load = lockstepLoad(int(state.range(0)));
    for (auto _ : state) {
        const std::unique_ptr<NetPacket> packet = load.pack();
        const std::unique_ptr<NetCommandList> list = packet->getCommandList();
        if (list->length() != int(load.references.size())) {
            state.SkipWithError("packet lost commands");
            break;
        }
        benchmark::DoNotOptimize(list.get());
    }
}

void BM_LockstepMemcpy(benchmark::State& state)
{
    const LockstepPacketLoad load = lockstepLoad(int(state.range(0)));
    uint8_t packet[NetPacket::MAX_LENGTH];
    uint8_t copy[NetPacket::MAX_LENGTH];
    for (auto _ : state) {
        std::memcpy(packet, load.bytes.data(), load.bytes.size());
        benchmark::ClobberMemory();
        std::memcpy(copy, packet, load.bytes.size());
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
    }
}

void lockstepAddAscending(benchmark::State& state, bool useHint)
{
    std::vector<OwnedCommand> commands;
    for (int i = 0; i < 1000; ++i) {
        commands.emplace_back(new NetGameCommandMsg);
        commands.back()->setPlayerSlot(1);
        commands.back()->setCommandId(uint16_t(65000 + i)); // across the wrap
    }
    for (auto _ : state) {
        NetCommandList list;
        for (const OwnedCommand& command : commands) {
            if (!useHint)
                list.clearLastInserted();
            list.addMessage(command.get());
        }
        benchmark::DoNotOptimize(list.getLastMessage());
    }
}

void BM_LockstepAddWithHint(benchmark::State& state)
{
    lockstepAddAscending(state, true);
}

void BM_LockstepAddWithoutHint(benchmark::State& state)
{
    lockstepAddAscending(state, false);
}

} // namespace

// Argument: 0 game commands, 1 empty frame commands, 2 acknowledgements.
BENCHMARK(BM_LockstepPackRead)->Arg(0)->Arg(1)->Arg(2)->Repetitions(LockstepRepetitions);
BENCHMARK(BM_LockstepMemcpy)->Arg(0)->Arg(1)->Arg(2)->Repetitions(LockstepRepetitions);
BENCHMARK(BM_LockstepAddWithHint)->Repetitions(LockstepRepetitions);
BENCHMARK(BM_LockstepAddWithoutHint)->Repetitions(LockstepRepetitions);
