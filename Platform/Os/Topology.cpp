/*
 * Counts online processors and distinct physical cores from a cpuN folder tree, then narrows the
 * count to what the affinity mask permits. readProcessorTopology does the walk and leaves
 * usableThreads equal to hardwareThreads; processorTopology runs it on the live system folder and
 * only then lowers usableThreads. An unreadable file is no error: a default or a fallback count
 * stands in for it.
 */
#include "Platform/Os/Topology.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include <dirent.h>
#include <sched.h>

namespace Os {

namespace {

std::optional<long> readNumber(const std::string& path)
{
    std::ifstream in(path);
    long value = 0;
    if (!(in >> value))
        return std::nullopt;
    return value;
}

// Accepts "cpu0" and "cpu12", refuses "cpufreq" and a bare "cpu". The tests stop at the first
// mismatch, so a shorter name is not read past its end.
bool isProcessorEntry(const char* name)
{
    if (name[0] != 'c' || name[1] != 'p' || name[2] != 'u' || name[3] == '\0')
        return false;
    for (const char* c = name + 3; *c != '\0'; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

} // namespace

ProcessorTopology readProcessorTopology(const std::string& cpuFolder, unsigned fallbackThreads)
{
    int threads = 0;
    bool topologyComplete = true;
    // Threads that share a core give the same triple and fall together: 8 processors with two
    // threads per core leave 4 entries.
    std::set<std::tuple<long, long, long>> cores; // package, die, core
    if (DIR* dir = opendir(cpuFolder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (!isProcessorEntry(entry->d_name))
                continue;
            const std::string cpu = cpuFolder + "/" + entry->d_name;
            // The boot processor often has no "online" file: it is always online.
            if (readNumber(cpu + "/online").value_or(1) == 0)
                continue;
            ++threads;
            const std::optional<long> package = readNumber(cpu + "/topology/physical_package_id");
            const std::optional<long> core = readNumber(cpu + "/topology/core_id");
            if (!package || !core)
                topologyComplete = false;
            else
                cores.emplace(*package, readNumber(cpu + "/topology/die_id").value_or(0), *core);
        }
        closedir(dir);
    }
    ProcessorTopology topology;
    topology.hardwareThreads = threads > 0 ? threads : static_cast<int>(std::max(1u, fallbackThreads));
    // One processor without a package or core id makes the set incomplete, so each thread then
    // counts as a core.
    topology.cores = threads > 0 && topologyComplete ? static_cast<int>(cores.size()) : topology.hardwareThreads;
    topology.usableThreads = topology.hardwareThreads;
    return topology;
}

ProcessorTopology processorTopology()
{
    ProcessorTopology topology = readProcessorTopology("/sys/devices/system/cpu", std::thread::hardware_concurrency());
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // When the call fails, usableThreads keeps the full count.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        topology.usableThreads = std::clamp(CPU_COUNT(&allowed), 1, topology.hardwareThreads);
    return topology;
}

} // namespace Os
