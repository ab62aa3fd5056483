#pragma once
// A port mapper of its own (not the process's one) pointed at the fake NAT-PMP gateway on
// 127.0.0.2, from 127.0.0.1 with ports 4000 and 4001.

#include "GameEngine/Network/PortMapper/PortMapper.h"
#include "Tests/Support/FakeNatPmpGateway.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Tests {

inline constexpr uint32_t MapperLocal = 0x7F000001;
inline constexpr uint32_t MapperGateway = 0x7F000002;
inline constexpr uint32_t MapperExternal = 0xC6336407; // 198.51.100.7

inline PortMapperSettings gatewaySettings()
{
    PortMapperSettings settings;
    settings.localAddress = MapperLocal;
    settings.ports = {4000, 4001, 0, 0};
    settings.portCount = 2;
    settings.gateway = MapperGateway;
    settings.timeoutMs = 400;
    return settings;
}

// Waits (real time, at most 10 s) until the condition holds.
template <typename Condition>
bool eventually(Condition condition)
{
    for (int i = 0; i < 1000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Waits until the worker's first attempt is over (ipv4State has left "working").
inline bool firstAttemptOver(const PortMapper& mapper)
{
    return eventually([&] { return mapper.ipv4State() != PortMapper::Ipv4Working; });
}

} // namespace Tests
