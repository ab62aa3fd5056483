// Runs the tests in a private network namespace behind the loopback guard: the program test starts
// the server on 127.0.0.9 there.
#include "Tests/Support/GuardedNetworkMain.h"

uint64_t Tests::deliberateGuardRefusals = 0;

int main(int argc, char** argv)
{
    return Tests::runGuardedNetworkTests(argc, argv);
}
