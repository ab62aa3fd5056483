/*
 * Runs jobs on worker threads that each own a queue with priority levels and steal from one
 * another. Both submit and post go through enqueue, which raises the caller's counter and queues
 * the job; workers and waiting threads draw jobs through takeJob and finish them in runEntry,
 * which lowers the counter. An exception thrown by a job is kept in its counter and comes out of
 * wait. With no workers, enqueue runs the job on the calling thread.
 */
#include "GameEngine/Common/System/JobSystem.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "Platform/Os/Threads.h"

#include <algorithm>
#include <cstdio>

namespace {

// The worker index of the calling thread within the job system it belongs to.
thread_local const JobSystem* t_owner = nullptr;
thread_local int t_workerIndex = -1;

} // namespace

int JobSystem::automaticWorkerCount(const Os::ProcessorTopology& topology)
{
    // One usable thread is left for the thread that submits and waits, which runs jobs too: 1
    // usable thread gives no workers.
    return std::clamp(topology.usableThreads - 1, 0, MaxWorkers);
}

int JobSystem::workerCountFromSetting(int setting, const Os::ProcessorTopology& topology)
{
    if (setting < 0)
        return automaticWorkerCount(topology);
    return std::min(setting, MaxWorkers);
}

JobSystem::JobSystem(int workerCount, bool verifyMode) : m_verifyMode(verifyMode)
{
    // Each worker installs the floating-point state captured here, so the creating thread must
    // have set its own before this point.
    std::fegetenv(&m_floatingPointState);
    const int count = std::clamp(workerCount, 0, MaxWorkers);
    // All queues must exist before the first thread starts, since workers scan the vector without
    // locking it.
    for (int i = 0; i < count; ++i)
        m_queues.push_back(std::make_unique<WorkQueue>());
    m_workers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        m_workers.emplace_back([this, i] { workerMain(i); });
    logFormat(LogCategory::Job, LogLevel::Info, "JOB %d workers%s", count, verifyMode ? ", verify mode" : "");
}

JobSystem::~JobSystem()
{
    // The flag is set before the epoch changes, so a worker woken by the change finds it and
    // returns.
    m_stopping.store(true);
    m_wakeEpoch.fetch_add(1);
    Os::wakeWaiters(m_wakeEpoch, MaxWorkers);
    for (std::thread& worker : m_workers)
        worker.join();
    // Jobs still queued after the join run on this thread, so their counters still drop.
    Entry entry;
    while (takeJob(-1, entry))
        runEntry(entry);
}

int JobSystem::currentWorkerIndex() const
{
    // A worker of another job system gets -1 too, so its index is not applied to these queues.
    return t_owner == this ? t_workerIndex : -1;
}

void JobSystem::workerMain(int index)
{
    std::fesetenv(&m_floatingPointState);
    char name[16];
    std::snprintf(name, sizeof(name), "Job %d", index + 1);
    Os::beginEngineThread(name);
    t_owner = this;
    t_workerIndex = index;

    Entry entry;
    for (;;) {
        if (takeJob(index, entry)) {
            runEntry(entry);
            continue;
        }
        // The epoch is read before the checks: a job submitted or a stop asked after it changes the
        // epoch, so the wait below returns at once instead of missing it. Counting itself a sleeper
        // before looking at the queue tells a later submit to wake somebody.
        const uint32_t epoch = m_wakeEpoch.load();
        if (m_stopping.load())
            return;
        m_sleepers.fetch_add(1);
        if (m_queued.load() > 0) {
            m_sleepers.fetch_sub(1);
            continue;
        }
        // Posted jobs wake nobody: the first worker looks for them again after a while.
        Os::waitWhileEqual(m_wakeEpoch, epoch, index == 0 ? PostedJobWaitMs : -1);
        m_sleepers.fetch_sub(1);
        if (m_stopping.load())
            return;
    }
}

bool JobSystem::takeJob(int home, Entry& entry)
{
    const int queueCount = static_cast<int>(m_queues.size());
    if (queueCount == 0 || m_queued.load() <= 0)
        return false;
    const int start = home < 0 ? 0 : home;
    // Priority outranks ownership: a level 0 job in another worker's queue is taken before a level
    // 1 job in the caller's own.
    for (int level = 0; level < PriorityLevels; ++level) {
        for (int step = 0; step < queueCount; ++step) {
            const int index = (start + step) % queueCount;
            WorkQueue& queue = *m_queues[static_cast<std::size_t>(index)];
            std::lock_guard lock(queue.mutex);
            std::deque<Entry>& deque = queue.levels[level];
            if (deque.empty())
                continue;
            // The owner takes the oldest job; a thief takes from the other end.
            if (index == home) {
                entry = std::move(deque.front());
                deque.pop_front();
            } else {
                entry = std::move(deque.back());
                deque.pop_back();
                if (home >= 0)
                    m_jobsStolen.fetch_add(1);
            }
            m_queued.fetch_sub(1);
            return true;
        }
    }
    return false;
}

void JobSystem::keepException(JobCounter* counter)
{
    if (counter == nullptr)
        return;
    std::lock_guard lock(m_exceptionMutex);
    if (!counter->m_error) // the first exception of the counter is the one its wait reports
        counter->m_error = std::current_exception();
}

void JobSystem::runEntry(Entry& entry)
{
    try {
        entry.job();
    } catch (...) {
        keepException(entry.counter); // before the counter drops, so its waiter finds it
    }
    // Destroys the job's captures while the waiter is still held; once the counter drops, what
    // they refer to may be gone.
    entry.job = nullptr;
    m_jobsRun.fetch_add(1);
    // This is the last touch of the counter, because its owner may destroy it as soon as wait
    // reads zero.
    if (entry.counter != nullptr)
        entry.counter->m_value.fetch_sub(1);
}

void JobSystem::submit(Job job, JobCounter& counter, int priority)
{
    enqueue(std::move(job), counter, priority, true);
}

void JobSystem::post(Job job, JobCounter& counter, int priority)
{
    enqueue(std::move(job), counter, priority, false);
}

void JobSystem::enqueue(Job job, JobCounter& counter, int priority, bool wake)
{
    // The counter is not raised on this path, so a later wait returns at once but still rethrows
    // what the job threw.
    if (m_workers.empty()) {
        try {
            job();
        } catch (...) {
            keepException(&counter);
        }
        m_jobsRun.fetch_add(1);
        return;
    }
    // A priority out of range, negative ones included, lands on the last level, which takeJob
    // searches last.
    const int level = (priority >= 0 && priority < PriorityLevels) ? priority : PriorityLevels - 1;
    int index = currentWorkerIndex();
    if (index < 0)
        index = static_cast<int>(m_nextQueue.fetch_add(1) % m_queues.size());

    // Raised before the job can be taken; otherwise a wait could read zero while the job is still
    // queued.
    counter.m_value.fetch_add(1);
    {
        WorkQueue& queue = *m_queues[static_cast<std::size_t>(index)];
        std::lock_guard lock(queue.mutex);
        queue.levels[level].push_back(Entry{std::move(job), &counter});
    }
    // Counted after the push, so a taker drawn by another job may subtract first; the `<= 0` test
    // in takeJob covers that brief dip.
    m_queued.fetch_add(1);
    if (!wake)
        return;
    m_wakeEpoch.fetch_add(1);
    if (m_sleepers.load() > 0)
        Os::wakeWaiters(m_wakeEpoch, 1);
}

void JobSystem::rethrowFor(JobCounter& counter)
{
    std::exception_ptr pending;
    {
        std::lock_guard lock(m_exceptionMutex);
        // Emptying the slot keeps a reused counter from reporting the same exception twice.
        pending = std::exchange(counter.m_error, nullptr);
    }
    if (pending)
        std::rethrow_exception(pending);
}

void JobSystem::wait(JobCounter& counter)
{
    const int home = currentWorkerIndex();
    Entry entry;
    // The waiter runs whatever job comes up, not just this counter's, so a job may itself submit
    // and wait without blocking its worker.
    while (counter.load() > 0) {
        if (takeJob(home, entry))
            runEntry(entry);
        else
            std::this_thread::yield(); // the remaining jobs run on other workers
    }
    rethrowFor(counter);
}

void JobSystem::parallelFor(int count, int grain, const RangeFunction& function, uint32_t /*flags*/)
{
    if (count <= 0)
        return;
    if (m_workers.empty()) {
        function(0, count);
        return;
    }
    const int step = std::max(grain, 1);
    const int64_t blocks = (static_cast<int64_t>(count) + step - 1) / step;
    // A few ranges per thread even out uneven ranges without flooding the deques.
    const int64_t maxRanges = static_cast<int64_t>(m_workers.size() + 1) * 4;
    // Ranges are whole multiples of the grain. With count 1000, grain 10 and 3 workers there are
    // 100 blocks and at most 16 ranges, so 7 blocks each: 15 ranges of 70, the last one only 20.
    const int64_t blocksPerRange = (blocks + maxRanges - 1) / maxRanges;
    const int64_t rangeSize = blocksPerRange * step;

    JobCounter counter;
    for (int64_t begin = 0; begin < count; begin += rangeSize) {
        const int first = static_cast<int>(begin);
        const int end = static_cast<int>(std::min<int64_t>(begin + rangeSize, count));
        // Capturing the function by reference relies on the wait below, which holds this frame
        // until the ranges have run.
        submit([&function, first, end] { function(first, end); }, counter, 0);
    }
    wait(counter);
}

void JobSystem::reportMismatch(const char* section, int block)
{
    m_mismatches.fetch_add(1);
    logFormat(LogCategory::Job, LogLevel::Error, "JOB verify mismatch %s block %d", section ? section : "", block);
}
