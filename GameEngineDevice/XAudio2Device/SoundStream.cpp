/*
 * Plays a sound file while it is still being decoded. openSoundBlockDecoder picks a decoder for
 * the file, a SoundStream's job pulls blocks from it into m_ready, and service moves them to
 * m_submitted as it queues them on the voice. Blocks leave m_submitted once the voice has finished
 * them, which makes room for decodeAhead to start the next job. The job and the owner's thread
 * meet only under m_mutex, which is not recursive, so it must be free whenever decoding may run on
 * the calling thread.
 */
#include "GameEngineDevice/XAudio2Device/SoundStream.h"

#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "GameEngine/Common/System/JobSystem.h"
#include "GameEngine/FileSystem/File.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngineDevice/XAudio2Device/SoundDecoding.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace {

// A RIFF/WAVE file read from its data body a piece at a time: PCM as it is stored, IMA ADPCM decoded
// in whole blocks.
class WaveBlockDecoder final : public SoundBlockDecoder {
public:
    WaveBlockDecoder(File* file, const WaveLayout& layout) : m_file(file), m_layout(layout)
    {
        m_channels = layout.channels;
        m_sampleRate = layout.sampleRate;
        m_bitsPerSample = layout.formatTag == 1 ? layout.bitsPerSample : 16;
        // Each channel has a 4-byte block header that yields one sample, and each further byte
        // yields two. Mono blocks of 256 bytes give 2 x 252 + 1 = 505 samples.
        if (layout.formatTag == 17)
            m_samplesPerBlock = 2 * (layout.blockAlign - 4 * layout.channels) / layout.channels + 1;
    }
    // The decoder owns the file from construction on; closing it here is its only release.
    ~WaveBlockDecoder() override { m_file->close(); }
    WaveBlockDecoder(const WaveBlockDecoder&) = delete;
    WaveBlockDecoder& operator=(const WaveBlockDecoder&) = delete;

    Result decode(uint32_t frames, std::vector<uint8_t>& out, uint64_t limitBytes) override
    {
        const std::size_t left = m_layout.dataLength - m_position;
        std::size_t bytes = 0;
        if (m_layout.formatTag == 1) {
            bytes = std::min<std::size_t>(left, std::size_t{frames} * m_layout.blockAlign);
        } else {
            // Rounded up to whole blocks, since decoding can only start at a block header. With
            // 505 samples per block, a request for 11025 frames takes 22 blocks and gives 11110
            // frames.
            const std::size_t blocks = (std::size_t{frames} + m_samplesPerBlock - 1) / m_samplesPerBlock;
            // Only whole blocks count as left, so a partial block at the end of the data gives 0
            // bytes and ends the sound.
            bytes = std::min<std::size_t>(left / m_layout.blockAlign, std::max<std::size_t>(blocks, 1)) *
                    m_layout.blockAlign;
        }
        if (bytes == 0)
            return Result::End;
        std::vector<uint8_t> read(bytes);
        // Seeks before each read, so the position depends on m_position alone and rewind needs
        // only to reset it.
        if (m_file->seek(static_cast<int>(m_layout.dataOffset + m_position), File::START) < 0 ||
            m_file->read(read.data(), static_cast<int>(bytes)) != static_cast<int>(bytes))
            return Result::End; // a file shorter than it was: its rest counts as the end
        m_position += bytes;
        const uint8_t* samples = read.data();
        std::size_t sampleBytes = bytes;
        ImaAdpcmSamples decoded;
        if (m_layout.formatTag == 17) {
            decoded = decodeImaAdpcm(read.data(), bytes, m_layout.channels, m_layout.blockAlign);
            if (decoded.samples == nullptr)
                return Result::End;
            samples = decoded.samples.get();
            sampleBytes = std::size_t{decoded.samplesPerChannel} * m_layout.channels * 2;
        }
        if (out.size() + sampleBytes > limitBytes)
            return Result::TooLarge;
        out.insert(out.end(), samples, samples + sampleBytes);
        return m_position < m_layout.dataLength ? Result::More : Result::End;
    }

    bool rewind() override
    {
        m_position = 0;
        return true;
    }

private:
    File* m_file;
    WaveLayout m_layout;
    std::size_t m_position = 0; // within the data body; IMA ADPCM: at a block's start
    std::size_t m_samplesPerBlock = 1;
};

} // namespace

std::unique_ptr<SoundBlockDecoder> openSoundBlockDecoder(const std::string& fileName, std::string& failure)
{
    File* file = TheFileSystem != nullptr && !fileName.empty()
                     ? TheFileSystem->openFile(fileName, FFmpegFileSource::OpenAccess)
                     : nullptr;
    if (file == nullptr) {
        failure = "missing";
        return nullptr;
    }
    file->deleteOnClose();
    std::unique_ptr<SoundBlockDecoder> decoder;
    // openCompressedBlockDecoder takes the file even when it returns null, so only the RIFF/WAVE
    // branch closes it on failure.
    if (isCompressedSoundName(fileName)) {
        decoder = openCompressedBlockDecoder(file);
    } else {
        const std::size_t size = file->size();
        const WaveReader fromFile = [file](std::size_t offset, uint8_t* out, std::size_t length) {
            // The offset is checked before the cast, as a larger one could become a negative int
            // and seek to the wrong place.
            return offset <= static_cast<std::size_t>(std::numeric_limits<int>::max()) &&
                   file->seek(static_cast<int>(offset), File::START) >= 0 &&
                   file->read(out, static_cast<int>(length)) == static_cast<int>(length);
        };
        const std::optional<WaveLayout> layout = readWaveLayout(fromFile, size);
        // IMA ADPCM as decodeImaAdpcm takes it: 1 or 2 channels, blocks larger than their headers.
        const bool usable =
            layout.has_value() && (layout->formatTag == 1 || ((layout->channels == 1 || layout->channels == 2) &&
                                                              layout->blockAlign > 4 * layout->channels));
        if (usable)
            decoder = std::make_unique<WaveBlockDecoder>(file, *layout);
        else
            file->close();
    }
    if (decoder == nullptr)
        failure = "not readable";
    return decoder;
}

SoundStream::SoundStream(std::string fileName, bool loop, JobSystem* jobs)
    : m_fileName(std::move(fileName)), m_loop(loop), m_jobs(jobs), m_job(std::make_unique<JobCounter>())
{
    // Without a job system the file is opened and its first block decoded right here, before the
    // constructor returns.
    decodeAhead();
}

SoundStream::~SoundStream()
{
    // The flag is set before the wait so that the job stops after the block in hand. The wait
    // cannot be left out: the job uses this object's members, which are destroyed next.
    m_cancel.store(true);
    if (m_jobs != nullptr)
        m_jobs->wait(*m_job);
}

SoundStream::Status SoundStream::status() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

std::string SoundStream::failure() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

bool SoundStream::firstBlockReady() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Describes the present moment: it turns false again when the voice has finished every block
    // and none is ready. It reads m_submitted, so it belongs on the owner's thread.
    return !m_ready.empty() || !m_submitted.empty();
}

WAVEFORMATEX SoundStream::voiceFormat() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_format;
}

void SoundStream::fail(std::string reason)
{
    // Takes the mutex itself, so callers must not hold it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = Status::Failed;
    m_failure = std::move(reason);
}

void SoundStream::decodeBlocks(std::size_t blocks)
{
    // A stream that goes before its job runs costs its owner nothing more.
    if (m_cancel.load())
        return;
    if (m_decoder == nullptr) {
        std::string failure;
        // Opened without the mutex held, so the owner's status calls do not wait for the file
        // system.
        m_decoder = openSoundBlockDecoder(m_fileName, failure);
        if (m_decoder == nullptr) {
            fail(std::move(failure));
            return;
        }
        const uint16_t blockAlign = static_cast<uint16_t>(m_decoder->frameBytes());
        std::lock_guard<std::mutex> lock(m_mutex);
        // The format is set together with the Decoding status and before any block is queued, so a
        // ready block implies a valid format. For 16-bit stereo at 44100 Hz the block align is 4
        // and the byte rate 176400.
        m_format = {WAVE_FORMAT_PCM,
                    static_cast<uint16_t>(m_decoder->channels()),
                    m_decoder->sampleRate(),
                    m_decoder->sampleRate() * blockAlign,
                    blockAlign,
                    static_cast<uint16_t>(m_decoder->bitsPerSample()),
                    0};
        m_status = Status::Decoding;
    }
    // At 44100 Hz a block is 22050 frames. At least one is requested, because a request for 0
    // frames would read as the end of a PCM file.
    const uint32_t frames =
        std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t{m_decoder->sampleRate()} * BlockMilliseconds / 1000));
    for (std::size_t made = 0; made < blocks && !m_cancel.load(); ++made) {
        Block block;
        block.bytes.reserve(std::size_t{frames} * m_decoder->frameBytes());
        const SoundBlockDecoder::Result result =
            m_decoder->decode(frames, block.bytes, std::numeric_limits<uint64_t>::max());
        const bool end = result != SoundBlockDecoder::Result::More;
        // Kept in a member because one play of the file can span several jobs. It is updated
        // before the loop decision below, so that a file shorter than one block still counts as
        // having sound.
        m_playHadSound = m_playHadSound || !block.bytes.empty();
        block.endsPlay = end;
        // A file that gave nothing in a whole play never goes round again.
        const bool again = end && m_loop && m_playHadSound && m_decoder->rewind();
        if (end)
            m_playHadSound = false;
        // Locked for each block, so the owner can take finished blocks while the next one decodes.
        std::lock_guard<std::mutex> lock(m_mutex);
        // Empty blocks are never queued. If the decoder reports the end without more samples, the
        // mark goes to the newest block still waiting.
        if (!block.bytes.empty())
            m_ready.push_back(std::move(block));
        else if (end && !m_ready.empty())
            m_ready.back().endsPlay = true;
        if (end && !again) {
            m_status = Status::DecodedAll;
            return;
        }
    }
}

void SoundStream::decodeAhead()
{
    // A count above 0 means that a job is waiting or running. Returning here keeps a second job
    // away from m_decoder, which has no lock.
    if (m_job->load() > 0)
        return;
    std::size_t ahead = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_status == Status::Failed || m_status == Status::DecodedAll)
            return;
        // Blocks in the voice count too: 3 ready and 2 submitted make 5, so with workers the next
        // job decodes up to 3 more.
        ahead = m_ready.size() + m_submitted.size();
    }
    if (ahead >= BlocksAhead)
        return;
    const bool workers = m_jobs != nullptr && m_jobs->workerCount() > 0;
    // On the calling thread a service decodes one block: a pass stays short.
    const std::size_t blocks = workers ? BlocksAhead - ahead : 1;
    auto job = [this, blocks] {
        try {
            decodeBlocks(blocks);
        } catch (const std::bad_alloc&) {
            fail("out of memory");
        }
    };
    if (m_jobs != nullptr)
        m_jobs->post(job, *m_job, JobPriority);
    else
        job();
}

SoundStream::Progress SoundStream::service(IXAudio2SourceVoice* voice)
{
    Progress progress;
    if (voice != nullptr) {
        XAUDIO2_VOICE_STATE state{};
        voice->GetState(&state);
        // BuffersQueued includes the buffer being played, and buffers finish in the order they
        // were submitted. With 5 blocks held and 3 queued, the two oldest are done and can be
        // freed.
        while (m_submitted.size() > state.BuffersQueued) {
            if (m_submitted.front().endsPlay)
                ++progress.playsCompleted;
            m_submitted.pop_front();
        }
        std::vector<Block> ready;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Swapped out under the lock and submitted after it, so the decoding job does not wait
            // for calls to the voice.
            ready.swap(m_ready);
        }
        for (Block& block : ready) {
            XAUDIO2_BUFFER buffer{};
            buffer.AudioBytes = static_cast<UINT32>(block.bytes.size());
            buffer.pAudioData = block.bytes.data();
            // Tells the voice that no buffer follows. A looping stream leaves it unset, as its
            // next play is queued behind this block.
            if (block.endsPlay && !m_loop)
                buffer.Flags = XAUDIO2_END_OF_STREAM;
            // The vector's storage moves with it: the voice's pointer stays valid.
            m_submitted.push_back(std::move(block));
            if (FAILED(voice->SubmitSourceBuffer(&buffer)))
                m_submitted.pop_back();
        }
    }
    // Runs after the finished blocks are freed, so their room is refilled in the same pass, and
    // before the lock below, because decoding on this thread takes the same mutex.
    decodeAhead();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both lists must be empty as well, since decoding finishes well before the voice has played
    // the last blocks.
    progress.ended = !m_loop && m_status == Status::DecodedAll && m_ready.empty() && m_submitted.empty();
    return progress;
}

bool SoundStream::holdsBlock(const void* data) const
{
    auto holds = [data](const auto& blocks) {
        // Matches only the address of a block's first byte, which stays the same when the block
        // moves from ready to submitted.
        return std::any_of(blocks.begin(), blocks.end(),
                           [data](const Block& block) { return block.bytes.data() == data; });
    };
    std::lock_guard<std::mutex> lock(m_mutex);
    return holds(m_submitted) || holds(m_ready);
}

std::size_t SoundStream::heldBlocks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_submitted.size() + m_ready.size();
}
