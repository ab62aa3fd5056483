// Runs the tests in a private network namespace behind the loopback guard.
#include "Tests/Support/GuardedNetworkMain.h"

uint64_t Tests::deliberateGuardRefusals = 0;

int main(int argc, char** argv)
{
    return Tests::runGuardedNetworkTests(argc, argv);
}
