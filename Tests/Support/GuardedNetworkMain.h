#pragma once
// The main of a network test program: enters the private network namespace (before any thread
// starts), turns the loopback guard on and runs the tests; fails when the guard refused anything the
// tests did not send on purpose (Tests::deliberateGuardRefusals, which the program defines).

#include "Tests/GameEngine/Network/Sockets/GuardCount.h"
#include "Tests/Support/PrivateNetwork.h"

#include "Platform/Os/DatagramSocket.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace Tests {

inline int runGuardedNetworkTests(int argc, char** argv)
{
    std::printf("%s\n", enterPrivateNetwork());
    std::fflush(stdout);
    Os::setLoopbackOnly(true);
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    if (Os::loopbackGuardRefusals() != deliberateGuardRefusals) {
        std::fprintf(stderr, "the loopback guard refused %llu sends or connects, %llu of them on purpose\n",
                     static_cast<unsigned long long>(Os::loopbackGuardRefusals()),
                     static_cast<unsigned long long>(deliberateGuardRefusals));
        result = 1;
    }
    return result;
}

} // namespace Tests
