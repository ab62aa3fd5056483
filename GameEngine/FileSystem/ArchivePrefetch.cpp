/*
 * Reads each mounted archive through once on a background thread and discards the bytes. The
 * constructor collects the paths on the calling thread, and sources with an empty path are left
 * out.
 */
#include "GameEngine/FileSystem/ArchivePrefetch.h"

#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "Platform/Os/NativeFiles.h"

#include <cstdio>

ArchivePrefetch::ArchivePrefetch(const ArchiveFileSystem& archives)
{
    std::vector<std::string> paths;
    for (const MountedSource& mounted : archives.snapshot()->sources()) {
        std::string path = mounted.source->archiveDiskPath();
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    // The paths are captured by copy, so the thread uses neither this object nor the constructor's
    // local list.
    m_thread = std::make_unique<Os::JoinableThread>("ArchivePrefetch", [paths](const std::atomic<bool>& stopRequested) {
        Os::setCurrentThreadPriority(Os::ThreadPriority::BelowNormal);
        std::vector<char> block(BLOCK_BYTES);
        for (const std::string& path : paths) {
            Os::FileHandle handle = Os::openFileByPath(path, "rb");
            // A file that does not open is skipped, and a read of zero bytes, at the end or on an
            // error, moves on to the next path.
            while (handle && !stopRequested.load() && std::fread(block.data(), 1, block.size(), handle.get()) > 0) {
            }
            if (stopRequested.load())
                return;
        }
    });
}

ArchivePrefetch::~ArchivePrefetch()
{
    stop();
}

void ArchivePrefetch::stop()
{
    if (m_thread)
        m_thread->stop(Os::JoinableThread::DefaultStopTimeoutMs);
}

bool ArchivePrefetch::running() const
{
    return m_thread && m_thread->running();
}
