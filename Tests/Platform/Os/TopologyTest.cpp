/*
 * Builds small imitations of the kernel's processor folder and checks the core and thread counts
 * read from them. The real machine is checked only for relations that hold on any hardware, since
 * its figures vary. A second test narrows the affinity of a helper thread and reads the usable
 * count from inside that thread.
 */
#include "Platform/Os/Topology.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// One cpuN folder; N is the entry's index in Case::cpus.
struct Cpu {
    int package, core;  // -1: no topology files
    const char* online; // nullptr: no "online" file
};

struct Case {
    const char* what;
    std::vector<Cpu> cpus;
    int cores, threads;
};

TEST(Topology, CountsOnlineCoresAndHardwareThreads)
{
    // A core is a distinct pair of package and core id among the online processors: the first case
    // repeats core ids 0 and 1 in both packages, giving 4 pairs, not 2. A processor without
    // topology files counts as a core of its own, so the fourth case gives 2 + 1 = 3.
    const Case cases[] = {
        {"two packages, two cores, two threads each",
         {{0, 0, nullptr}, {0, 0, "1"}, {0, 1, "1"}, {0, 1, "1"}, {1, 0, "1"}, {1, 0, "1"}, {1, 1, "1"}, {1, 1, "1"}},
         4,
         8},
        {"an offline thread", {{0, 0, nullptr}, {0, 0, "1"}, {0, 1, "1"}, {0, 1, "0"}}, 2, 3},
        {"a whole core offline", {{0, 0, nullptr}, {0, 1, "0"}}, 1, 1},
        {"no topology files", {{-1, -1, nullptr}, {-1, -1, "1"}, {0, 0, "1"}}, 3, 3},
        {"no processors listed", {}, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per case, so no cpuN folder of a longer case is left over.
        Tests::TempFolder sys;
        sys.makeFolder("cpufreq"); // other entries of the folder are not processors
        sys.writeFile("cpuidle/online", "1");
        for (std::size_t i = 0; i < c.cpus.size(); ++i) {
            const std::string cpu = "cpu" + std::to_string(i);
            sys.makeFolder(cpu);
            if (c.cpus[i].online != nullptr)
                sys.writeFile(cpu + "/online", std::string(c.cpus[i].online) + "\n");
            if (c.cpus[i].package >= 0) {
                sys.writeFile(cpu + "/topology/physical_package_id", std::to_string(c.cpus[i].package) + "\n");
                sys.writeFile(cpu + "/topology/core_id", std::to_string(c.cpus[i].core) + "\n");
            }
        }
        // The 6 is the fallback count, used when no processor folder is found, as in the last
        // case.
        const Os::ProcessorTopology topology = Os::readProcessorTopology(sys.path(), 6);
        EXPECT_EQ(topology.cores, c.cores);
        EXPECT_EQ(topology.hardwareThreads, c.threads);
    }
    EXPECT_EQ(Os::readProcessorTopology("/nonexistent", 0).hardwareThreads, 1);

    const Os::ProcessorTopology machine = Os::processorTopology();
    EXPECT_GE(machine.cores, 1);
    EXPECT_GE(machine.hardwareThreads, machine.cores);
    EXPECT_GE(machine.usableThreads, 1);
    EXPECT_LE(machine.usableThreads, machine.hardwareThreads);
}

// A thread pinned to one processor may use one, whatever the machine has.
TEST(Topology, UsableThreadsFollowTheAffinityMask)
{
    int usable = 0;
    // Affinity set with pid 0 applies to the calling thread, so the runner keeps its own mask.
    std::thread pinned([&usable] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        // A failed ASSERT leaves just the lambda; usable then stays 0 and the final check fails
        // too.
        ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
        int first = 0;
        // Processor 0 may be outside the allowed set, for example in a container, and pinning to a
        // forbidden one fails.
        while (!CPU_ISSET(first, &allowed))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
        usable = Os::processorTopology().usableThreads;
    });
    pinned.join();
    EXPECT_EQ(usable, 1);
}

} // namespace
