#pragma once
// ReturnSnapshot: the lockstep state a peer needs to take part in a running match from a given
// frame: who is connected, the packet router and its successors, the open return windows, the slots
// that joined through a stream, the run-ahead and the frame rate. Its byte form (52 bytes,
// little-endian) is what the lobby carries to a returning or watching player:
//   0..3 frame, 4 connected mask, 5 stream slot mask, 6 packet router (255 none), 7..14 the router
//   candidates in order (255 empty), 15 zero, 16..47 the eight window starts (0 closed),
//   48..49 run-ahead, 50..51 frame rate.

#include <array>
#include <cstdint>

struct ReturnSnapshot {
    static constexpr int SLOTS = 8;
    static constexpr int BYTES = 52;
    static constexpr uint8_t NO_SLOT = 255;

    uint32_t frame = 0;
    uint8_t connectedMask = 0;
    uint8_t streamSlotMask = 0;
    uint8_t packetRouter = 0;
    std::array<uint8_t, SLOTS> routerCandidates{NO_SLOT, NO_SLOT, NO_SLOT, NO_SLOT, NO_SLOT, NO_SLOT, NO_SLOT, NO_SLOT};
    std::array<uint32_t, SLOTS> windowStarts{};
    uint16_t runAhead = 0;
    uint16_t frameRate = 0;

    void toBytes(uint8_t out[BYTES]) const
    {
        auto put32 = [out](int at, uint32_t value) {
            for (int i = 0; i < 4; ++i)
                out[at + i] = uint8_t(value >> (8 * i));
        };
        put32(0, frame);
        out[4] = connectedMask;
        out[5] = streamSlotMask;
        out[6] = packetRouter;
        for (int i = 0; i < SLOTS; ++i) {
            out[7 + i] = routerCandidates[std::size_t(i)];
            put32(16 + 4 * i, windowStarts[std::size_t(i)]);
        }
        out[15] = 0;
        out[48] = uint8_t(runAhead);
        out[49] = uint8_t(runAhead >> 8);
        out[50] = uint8_t(frameRate);
        out[51] = uint8_t(frameRate >> 8);
    }

    static ReturnSnapshot fromBytes(const uint8_t in[BYTES])
    {
        auto get32 = [in](int at) {
            return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 |
                   uint32_t(in[at + 3]) << 24;
        };
        ReturnSnapshot snapshot;
        snapshot.frame = get32(0);
        snapshot.connectedMask = in[4];
        snapshot.streamSlotMask = in[5];
        snapshot.packetRouter = in[6];
        for (int i = 0; i < SLOTS; ++i) {
            snapshot.routerCandidates[std::size_t(i)] = in[7 + i];
            snapshot.windowStarts[std::size_t(i)] = get32(16 + 4 * i);
        }
        snapshot.runAhead = uint16_t(in[48] | in[49] << 8);
        snapshot.frameRate = uint16_t(in[50] | in[51] << 8);
        return snapshot;
    }
};
