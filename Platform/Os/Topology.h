#pragma once
// Processor topology: physical cores and hardware threads, for sizing the job workers and for the
// hardware hint. Read from /sys/devices/system/cpu; without topology data every hardware thread
// counts as a core.

#include <string>

namespace Os {

struct ProcessorTopology {
    int cores = 1;           // distinct physical cores that are online
    int hardwareThreads = 1; // logical processors that are online
    // Of those, the ones the process may run on (its affinity mask): the job workers' share.
    int usableThreads = 1;
};

// The running machine's topology, with the processors the calling thread may run on.
ProcessorTopology processorTopology();

// Topology read from a folder laid out like /sys/devices/system/cpu (cpuN/online,
// cpuN/topology/{physical_package_id,die_id,core_id}). `fallbackThreads` (at least 1) is used when
// the folder lists no processor. Every hardware thread counts as usable.
ProcessorTopology readProcessorTopology(const std::string& cpuFolder, unsigned fallbackThreads);

} // namespace Os
