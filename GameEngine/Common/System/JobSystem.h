#pragma once
// The job system: a pool of worker threads, one work deque per worker with three priority levels,
// and stealing between the deques. Zero workers is serial mode: every job runs at once on the
// thread that submits it.
//
// Contracts:
// - Workers start with the floating-point state of the thread that constructs the job system (the
//   logic thread) and never change it, so work split across them computes what the logic would.
// - A job should be worth a thread hand-off: at least a few thousand clock cycles.
// - Counters belong to the caller and are changed atomically; the job system must outlive every
//   job and counter in flight, and outlives the logic.
// - A job that throws does not stop the pool: its exception is kept in the counter it was submitted
//   with. wait() on that counter rethrows it on the waiting thread (the first one, when several
//   jobs of the counter threw); waits on other counters and other parallelFor calls never see it.
//   The same holds in serial mode: the job runs inside submit, and its exception waits for the
//   counter's wait. A counter that is never waited on takes its exception with it when it ends.

#include "Platform/Os/Topology.h"

#include <atomic>
#include <cfenv>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class JobSystem;

// The caller's count of its jobs in flight, and the first exception one of them threw until a wait
// on the counter rethrows it.
class JobCounter {
public:
    explicit JobCounter(int32_t initial = 0) : m_value(initial) {}
    JobCounter(const JobCounter&) = delete;
    JobCounter& operator=(const JobCounter&) = delete;

    int32_t load() const { return m_value.load(); }

private:
    friend class JobSystem;
    std::atomic<int32_t> m_value;
    std::exception_ptr m_error; // guarded by the job system's exception mutex
};

class JobSystem {
public:
    using Job = std::function<void()>;
    // Runs the half-open index range [begin, end).
    using RangeFunction = std::function<void(int begin, int end)>;

    static constexpr int MaxWorkers = 15;
    static constexpr int PriorityLevels = 3; // level 0 is served first
    // How long the first worker sleeps at most before it looks for posted jobs (milliseconds).
    static constexpr int PostedJobWaitMs = 4;

    // Hardware threads - 1, at least 0 and at most MaxWorkers.
    static int automaticWorkerCount(const Os::ProcessorTopology& topology);
    // Worker count from the setting System.WorkerThreads or the -workers switch: a negative value
    // means automatic; others are limited to MaxWorkers.
    static int workerCountFromSetting(int setting, const Os::ProcessorTopology& topology);

    // Starts `workerCount` workers (limited to 0..MaxWorkers), named "Job 1" .. "Job 15".
    explicit JobSystem(int workerCount, bool verifyMode = false);
    // Stops the workers after their running jobs; jobs still queued then run on the calling thread.
    ~JobSystem();
    JobSystem(const JobSystem&) = delete;
    JobSystem& operator=(const JobSystem&) = delete;

    // Number of worker threads; 0 in serial mode.
    int workerCount() const { return static_cast<int>(m_workers.size()); }
    // In verify mode callers of parallelFor recompute their results serially and report each
    // difference through reportMismatch.
    bool verifyMode() const { return m_verifyMode; }

    // With workers: raises `counter` by one, queues the job on a deque of that priority (the
    // submitting worker's own deque, else the next deque in turn) and lowers the counter after the
    // job ran. In serial mode: runs the job now and leaves the counter unchanged. A priority outside
    // 0..2 is taken as 2. An exception of the job is kept for wait(counter), never thrown here.
    void submit(Job job, JobCounter& counter, int priority);
    // As submit, but wakes no worker, so queuing makes no system call: a worker that is awake takes
    // the job, and when every worker sleeps the first one finds it within PostedJobWaitMs. For work
    // that may start a few milliseconds later, queued by a thread whose time is short (the audio
    // device's). Serial mode: runs the job now, as submit does.
    void post(Job job, JobCounter& counter, int priority);

    // Returns at once when the counter is 0 or below; otherwise runs queued jobs (levels 0 to 2 in
    // order, the caller's own deque first, then the others in turn) until it is 0. Then rethrows the
    // exception a job of this counter threw, if any (and forgets it).
    void wait(JobCounter& counter);

    // Runs `function` over [0, count) in ranges of at least `grain` indices (each range starts at a
    // multiple of grain) on the workers, the calling thread taking part; returns after every range
    // ran. Serial mode: one call over the whole range. `flags` must be 0.
    void parallelFor(int count, int grain, const RangeFunction& function, uint32_t flags = 0);

    // Logs that a parallel result differed from the serial one ("JOB verify mismatch <section>
    // block <n>" at ERROR in the Job category).
    void reportMismatch(const char* section, int block);

    // Statistics (atomic; for reports and tests).
    uint64_t jobsRun() const { return m_jobsRun.load(); }
    uint64_t jobsStolen() const { return m_jobsStolen.load(); }
    uint64_t mismatchesReported() const { return m_mismatches.load(); }

private:
    struct Entry {
        Job job;
        JobCounter* counter = nullptr;
    };
    struct WorkQueue {
        std::mutex mutex;
        std::deque<Entry> levels[PriorityLevels];
    };

    void workerMain(int index);
    // Queues a job as submit and post describe; `wake` wakes a sleeping worker for it.
    void enqueue(Job job, JobCounter& counter, int priority, bool wake);
    // Takes one job, searching from deque `home` (-1: from deque 0); false when every deque is empty.
    bool takeJob(int home, Entry& entry);
    void runEntry(Entry& entry);
    int currentWorkerIndex() const;
    // Keeps the exception being handled in `counter` (the first one per counter).
    void keepException(JobCounter* counter);
    void rethrowFor(JobCounter& counter);

    const bool m_verifyMode;
    std::fenv_t m_floatingPointState;
    std::vector<std::unique_ptr<WorkQueue>> m_queues;
    std::vector<std::thread> m_workers;
    std::atomic<uint32_t> m_nextQueue{0};
    std::atomic<int64_t> m_queued{0};
    std::atomic<bool> m_stopping{false};
    // Sleeping workers wait on this word; submit and the destructor change it.
    std::atomic<uint32_t> m_wakeEpoch{0};
    std::atomic<int32_t> m_sleepers{0}; // workers in (or about to enter) that wait

    // Guards the kept exceptions of the counters.
    std::mutex m_exceptionMutex;

    std::atomic<uint64_t> m_jobsRun{0};
    std::atomic<uint64_t> m_jobsStolen{0};
    std::atomic<uint64_t> m_mismatches{0};
};
