#pragma once
// SoundStream: a music or speech file played while it decodes. The file is opened and decoded ahead
// in blocks of BlockMilliseconds on a job worker (the job system given; none or no workers: on the
// calling thread, one block per service), at most BlocksAhead blocks ahead of the voice. The jobs
// are posted, not submitted: the owner's thread makes no system call to hand them over, and an idle
// pool starts them within JobSystem::PostedJobWaitMs. The owner makes its source voice once the
// first block is ready (firstBlockReady, voiceFormat) and calls service once per pass: it hands
// the ready blocks to the voice, frees the blocks the voice has finished (a block is freed only
// once the voice no longer counts it as queued) and keeps the decoding ahead. A looping stream goes
// back to the start at the end of the file; each block that ends a play of the file is marked, and
// service counts the marked blocks the voice has finished.
//
// A block of a looping stream never spans the end of the file. A file that decodes to nothing plays
// nothing and ends (a looping one does not go round again).
//
// Threads: the decoder is used only by the stream's one decoding job at a time; the ready blocks,
// the status and the failure pass between that job and the owner's thread under the stream's
// mutex. Everything else is the owner's (the thread that runs the audio device). The destructor
// asks a running job to stop and waits for it; the voice must be destroyed before the stream.

#include "Platform/XAudio2/XAudio2.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class JobCounter;
class JobSystem;
class SoundBlockDecoder;

class SoundStream {
public:
    static constexpr uint32_t BlockMilliseconds = 500;
    static constexpr std::size_t BlocksAhead = 8;
    // The job system's priority of a decoding job (0 first, 2 last).
    static constexpr int JobPriority = 1;

    enum class Status { Opening, Decoding, DecodedAll, Failed };

    // Starts decoding `fileName` of the game file system; `jobs` may be null.
    SoundStream(std::string fileName, bool loop, JobSystem* jobs);
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    const std::string& fileName() const { return m_fileName; }
    Status status() const;
    // Why the file cannot play ("missing", "not readable"); empty otherwise.
    std::string failure() const;
    // True once a block is ready or handed to a voice; voiceFormat is then known.
    bool firstBlockReady() const;
    WAVEFORMATEX voiceFormat() const;

    struct Progress {
        uint32_t playsCompleted = 0; // marked blocks finished since the last service
        bool ended = false;          // a stream that does not loop has played all it decoded
    };
    // Hands the ready blocks to `voice` (null: keeps them), frees the finished ones and keeps the
    // decoding going. Owner's thread.
    Progress service(IXAudio2SourceVoice* voice);

    // True when `data` is a block this stream holds (handed to a voice or ready).
    bool holdsBlock(const void* data) const;
    // Blocks decoded and not yet freed.
    std::size_t heldBlocks() const;

private:
    struct Block {
        std::vector<uint8_t> bytes;
        bool endsPlay = false;
    };

    // Keeps BlocksAhead blocks decoded or in the voice; at most one job runs.
    void decodeAhead();
    // The job's work: opens the file on the first call, then decodes up to `blocks` blocks.
    void decodeBlocks(std::size_t blocks);
    void fail(std::string reason);

    const std::string m_fileName;
    const bool m_loop;
    JobSystem* const m_jobs;
    std::unique_ptr<JobCounter> m_job;
    std::atomic<bool> m_cancel{false};

    // The decoding job's own.
    std::unique_ptr<SoundBlockDecoder> m_decoder;
    bool m_playHadSound = false; // the current play of the file gave samples

    // Shared with the job, under m_mutex.
    mutable std::mutex m_mutex;
    Status m_status = Status::Opening;
    std::string m_failure;
    WAVEFORMATEX m_format{};
    std::vector<Block> m_ready; // decoded, not yet handed to the voice; oldest first

    // The owner's.
    std::deque<Block> m_submitted; // handed to the voice, oldest first
};
