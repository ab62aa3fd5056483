// Enters the private network namespace, turns the loopback guard on and runs the tests; fails when the
// guard refused anything the tests did not send on purpose.
#include "Tests/GameEngine/Network/Sockets/GuardCount.h"
#include "Tests/Support/PrivateNetwork.h"

#include "Platform/Os/DatagramSocket.h"

#include <gtest/gtest.h>

#include <cstdio>

uint64_t Tests::deliberateGuardRefusals = 0;

int main(int argc, char** argv)
{
    std::printf("%s\n", Tests::enterPrivateNetwork());
    std::fflush(stdout);
    Os::setLoopbackOnly(true);
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    if (Os::loopbackGuardRefusals() != Tests::deliberateGuardRefusals) {
        std::fprintf(stderr, "the loopback guard refused %llu sends or connects, %llu of them on purpose\n",
                     static_cast<unsigned long long>(Os::loopbackGuardRefusals()),
                     static_cast<unsigned long long>(Tests::deliberateGuardRefusals));
        result = 1;
    }
    return result;
}
