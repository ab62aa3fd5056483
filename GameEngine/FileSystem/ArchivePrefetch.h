#pragma once
// Archive prefetch: a thread at below-normal priority that reads the mounted archive files once
// from start to end so that the system's file cache holds them. It changes no result: it takes the
// list of archive files from one snapshot (without holding the mount lock while reading), reads
// through its own handles and stops at the next 1 MiB block when asked (at the latest on
// destruction).

#include "Platform/Os/Threads.h"

#include <memory>
#include <string>
#include <vector>

class ArchiveFileSystem;

class ArchivePrefetch {
public:
    static constexpr std::size_t BLOCK_BYTES = 1024 * 1024;

    // Starts reading the archives mounted in `archives` now.
    explicit ArchivePrefetch(const ArchiveFileSystem& archives);
    ~ArchivePrefetch();
    ArchivePrefetch(const ArchivePrefetch&) = delete;
    ArchivePrefetch& operator=(const ArchivePrefetch&) = delete;

    // Asks the thread to stop and waits for it (up to the thread's stop time-out).
    void stop();
    bool running() const;

private:
    std::unique_ptr<Os::JoinableThread> m_thread;
};
