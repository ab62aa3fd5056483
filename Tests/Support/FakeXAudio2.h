#pragma once
// A recording audio engine behind the creation entry of the engine layer. It keeps every voice it
// made (destroyed ones too, marked) so tests read volumes, ratios, output matrices, sends and the
// submitted buffer; it fires a voice's OnBufferEnd and OnLoopEnd on request, and it fails the test
// when a voice is used after DestroyVoice or when a buffer a live voice submitted is no longer held
// (`bufferReferences`, installed by the test, answers how many references the holder still has) while
// the voice still has it queued.
//
// While it lives it is the engine the layer's loader creates; its switches make the library, the
// creation entry, the engine or the mastering voice fail.

#include "Platform/XAudio2/XAudio2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tests {

class FakeXAudio2;

struct FakeVoiceState {
    enum Kind { Source, Submix, Mastering };
    Kind kind = Source;
    int id = 0;
    UINT32 channels = 0;
    UINT32 sampleRate = 0;
    UINT32 bitsPerSample = 0;
    float volume = 1.0f;
    float frequencyRatio = 1.0f;
    bool frequencySet = false;
    IXAudio2VoiceCallback* callback = nullptr;
    IXAudio2Voice* send = nullptr; // the one output (null: the mastering voice)
    IXAudio2Voice* matrixDestination = nullptr;
    std::vector<float> matrix;
    UINT32 matrixSource = 0;
    UINT32 matrixDestinationChannels = 0;
    XAUDIO2_BUFFER buffer{};
    bool submitted = false;
    bool bufferEnded = false;
    UINT32 queued = 0;                       // submitted buffers the mixer has not finished
    std::vector<XAUDIO2_BUFFER> submissions; // every buffer submitted, in order
    int flushes = 0;
    bool started = false;
    bool destroyed = false;
    int setVolumeCalls = 0;
};

class FakeXAudio2 final : public IXAudio2 {
public:
    FakeXAudio2()
    {
        current() = this;
        setXAudio2LibraryLoader([] {
            FakeXAudio2& fake = *current();
            XAudio2Library library;
            library.loaded = !fake.libraryMissing;
            if (!fake.noEntry) {
                library.createWithVersionInfo = [](IXAudio2** engine, UINT32 flags, UINT32 processor, UINT32 version) {
                    return current()->create(engine, flags, processor, version);
                };
            }
            return library;
        });
    }
    ~FakeXAudio2()
    {
        setXAudio2LibraryLoader({});
        current() = nullptr;
    }
    FakeXAudio2(const FakeXAudio2&) = delete;
    FakeXAudio2& operator=(const FakeXAudio2&) = delete;

    // --- Switches. ---
    bool libraryMissing = false;
    bool noEntry = false;
    HRESULT creationResult = S_OK;
    HRESULT masteringResult = S_OK;
    HRESULT sourceVoiceResult = S_OK; // a failure makes CreateSourceVoice give no voice
    UINT32 masteringChannels = 2;     // the device's channel count when asked for the default
    DWORD channelMask = SPEAKER_STEREO_MASK;
    // False: calls are neither listed nor checked (benchmarks).
    bool recordCalls = true;
    // How many references the holder of a submitted buffer still has; unset: not checked.
    std::function<int(const void*)> bufferReferences;

    // --- What happened. ---
    std::vector<std::string> calls;
    int creations = 0;
    int references = 0;
    UINT32 masteringRateAsked = 0;

    // --- Voices. ---
    const std::vector<std::unique_ptr<FakeVoiceState>>& voices() const { return m_states; }
    std::vector<FakeVoiceState*> liveSources() const
    {
        std::vector<FakeVoiceState*> result;
        for (const auto& state : m_states)
            if (state->kind == FakeVoiceState::Source && !state->destroyed)
                result.push_back(state.get());
        return result;
    }
    FakeVoiceState* stateOf(IXAudio2Voice* voice) const
    {
        const auto found = m_byVoice.find(voice);
        return found == m_byVoice.end() ? nullptr : found->second;
    }
    IXAudio2Voice* voiceOf(const FakeVoiceState* state) const
    {
        for (const auto& [voice, owner] : m_byVoice)
            if (owner == state)
                return voice;
        return nullptr;
    }
    // The mixer's end of the voice's buffer: OnBufferEnd with its context.
    void endBuffer(FakeVoiceState& state)
    {
        if (state.queued > 0)
            --state.queued;
        state.bufferEnded = state.queued == 0;
        if (state.callback != nullptr)
            state.callback->OnBufferEnd(state.buffer.pContext);
    }
    void endLoop(FakeVoiceState& state)
    {
        if (state.callback != nullptr)
            state.callback->OnLoopEnd(state.buffer.pContext);
    }
    // Fails the test for every live voice whose submitted buffer is no longer held.
    void checkBuffers() const
    {
        if (!bufferReferences)
            return;
        // The buffers a live voice still has queued: the last `queued` it was given.
        std::map<const void*, int> users;
        for (const auto& state : m_states) {
            if (state->kind != FakeVoiceState::Source || state->destroyed || !state->submitted || state->bufferEnded)
                continue;
            const std::size_t queued = std::min<std::size_t>(state->queued, state->submissions.size());
            for (std::size_t i = state->submissions.size() - queued; i < state->submissions.size(); ++i)
                ++users[state->submissions[i].pAudioData];
        }
        for (const auto& [data, count] : users)
            if (bufferReferences(data) < count)
                ADD_FAILURE() << "a buffer was given up while " << count << " live voice(s) submitted it";
    }

    // --- IXAudio2. ---
    uint32_t AddRef() override { return static_cast<uint32_t>(++references); }
    uint32_t Release() override
    {
        record("Release");
        return static_cast<uint32_t>(--references);
    }
    HRESULT CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, UINT32 flags,
                              float maxFrequencyRatio, IXAudio2VoiceCallback* callback,
                              const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* effects) override;
    HRESULT CreateSubmixVoice(IXAudio2SubmixVoice** voice, UINT32 inputChannels, UINT32 inputSampleRate, UINT32 flags,
                              UINT32 processingStage, const XAUDIO2_VOICE_SENDS* sends,
                              const XAUDIO2_EFFECT_CHAIN* effects) override;
    HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice, UINT32 inputChannels, UINT32 inputSampleRate,
                                 UINT32 flags, const char16_t* deviceId, const XAUDIO2_EFFECT_CHAIN* effects,
                                 AUDIO_STREAM_CATEGORY category) override;

    void record(const std::string& call)
    {
        if (!recordCalls)
            return;
        calls.push_back(call);
        checkBuffers();
    }
    void use(const FakeVoiceState& state, const char* call)
    {
        if (state.destroyed)
            ADD_FAILURE() << call << " on destroyed voice " << state.id;
        if (recordCalls)
            record(std::string(call) + " " + std::to_string(state.id));
    }

private:
    static FakeXAudio2*& current()
    {
        static FakeXAudio2* fake = nullptr;
        return fake;
    }
    HRESULT create(IXAudio2** engine, UINT32 /*flags*/, UINT32 /*processor*/, UINT32 /*version*/)
    {
        ++creations;
        record("create");
        *engine = nullptr;
        if (FAILED(creationResult))
            return creationResult;
        references = 1;
        *engine = this;
        return S_OK;
    }
    FakeVoiceState& newState(FakeVoiceState::Kind kind, IXAudio2Voice* voice)
    {
        auto& state = *m_states.emplace_back(std::make_unique<FakeVoiceState>());
        state.kind = kind;
        state.id = static_cast<int>(m_states.size());
        m_byVoice[voice] = &state;
        return state;
    }

    std::vector<std::unique_ptr<FakeVoiceState>> m_states;
    std::vector<std::unique_ptr<IXAudio2Voice, void (*)(IXAudio2Voice*)>> m_voiceObjects;
    std::map<IXAudio2Voice*, FakeVoiceState*> m_byVoice;

    template <class Interface>
    friend class FakeVoiceOf;
};

// The operations every fake voice kind shares.
template <class Interface>
class FakeVoiceOf : public Interface {
public:
    FakeVoiceOf(FakeXAudio2& engine) : m_engine(engine) {}
    virtual ~FakeVoiceOf() = default;
    void bind(FakeVoiceState& state) { m_state = &state; }

    void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* details) override
    {
        m_engine.use(*m_state, "GetVoiceDetails");
        *details = {0, 0, m_state->channels, m_state->sampleRate};
    }
    HRESULT SetVolume(float volume, UINT32 /*operationSet*/) override
    {
        m_engine.use(*m_state, "SetVolume");
        m_state->volume = volume;
        ++m_state->setVolumeCalls;
        return S_OK;
    }
    HRESULT SetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels, UINT32 destinationChannels,
                            const float* matrix, UINT32 /*operationSet*/) override
    {
        m_engine.use(*m_state, "SetOutputMatrix");
        m_state->matrixDestination = destination;
        m_state->matrixSource = sourceChannels;
        m_state->matrixDestinationChannels = destinationChannels;
        // Same-size copies reuse the storage: the per-voice pass calls this for every 3D voice.
        const std::size_t count = std::size_t{sourceChannels} * destinationChannels;
        if (m_state->matrix.size() != count)
            m_state->matrix.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            m_state->matrix[i] = matrix[i];
        return S_OK;
    }
    void DestroyVoice() override
    {
        m_engine.use(*m_state, "DestroyVoice");
        m_state->destroyed = true;
    }

protected:
    FakeXAudio2& m_engine;
    FakeVoiceState* m_state = nullptr;
};

class FakeSourceVoice final : public FakeVoiceOf<IXAudio2SourceVoice> {
public:
    using FakeVoiceOf::FakeVoiceOf;
    HRESULT Start(UINT32 /*flags*/, UINT32 /*operationSet*/) override
    {
        m_engine.use(*m_state, "Start");
        m_state->started = true;
        return S_OK;
    }
    HRESULT Stop(UINT32 /*flags*/, UINT32 /*operationSet*/) override
    {
        m_engine.use(*m_state, "Stop");
        m_state->started = false;
        return S_OK;
    }
    HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer, const void* /*bufferWma*/) override
    {
        m_engine.use(*m_state, "SubmitSourceBuffer");
        m_state->buffer = *buffer;
        m_state->submitted = true;
        m_state->bufferEnded = false;
        m_state->submissions.push_back(*buffer);
        ++m_state->queued;
        return S_OK;
    }
    HRESULT FlushSourceBuffers() override
    {
        m_engine.use(*m_state, "FlushSourceBuffers");
        // The buffer playing stays; the ones waiting behind it go.
        m_state->queued = std::min<UINT32>(m_state->queued, 1);
        ++m_state->flushes;
        return S_OK;
    }
    void GetState(XAUDIO2_VOICE_STATE* state, UINT32 /*flags*/) override
    {
        m_engine.use(*m_state, "GetState");
        // A test may end the one buffer by setting bufferEnded itself.
        const UINT32 queued = m_state->bufferEnded && m_state->queued <= 1 ? 0 : m_state->queued;
        *state = {queued != 0 ? m_state->buffer.pContext : nullptr, queued, 0};
    }
    HRESULT SetFrequencyRatio(float ratio, UINT32 /*operationSet*/) override
    {
        m_engine.use(*m_state, "SetFrequencyRatio");
        m_state->frequencyRatio = ratio;
        m_state->frequencySet = true;
        return S_OK;
    }
};

class FakeSubmixVoice final : public FakeVoiceOf<IXAudio2SubmixVoice> {
public:
    using FakeVoiceOf::FakeVoiceOf;
};

class FakeMasteringVoice final : public FakeVoiceOf<IXAudio2MasteringVoice> {
public:
    using FakeVoiceOf::FakeVoiceOf;
    HRESULT GetChannelMask(DWORD* mask) override
    {
        m_engine.use(*m_state, "GetChannelMask");
        *mask = m_engine.channelMask;
        return S_OK;
    }
};

inline HRESULT FakeXAudio2::CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, UINT32 /*flags*/,
                                              float /*maxFrequencyRatio*/, IXAudio2VoiceCallback* callback,
                                              const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* /*effects*/)
{
    if (FAILED(sourceVoiceResult)) {
        record("CreateSourceVoice failed");
        *voice = nullptr;
        return sourceVoiceResult;
    }
    auto* created = new FakeSourceVoice(*this);
    m_voiceObjects.emplace_back(created, [](IXAudio2Voice* object) { delete static_cast<FakeSourceVoice*>(object); });
    FakeVoiceState& state = newState(FakeVoiceState::Source, created);
    created->bind(state);
    state.channels = format->nChannels;
    state.sampleRate = format->nSamplesPerSec;
    state.bitsPerSample = format->wBitsPerSample;
    state.callback = callback;
    if (sends != nullptr && sends->SendCount == 1)
        state.send = sends->pSends[0].pOutputVoice;
    else if (sends != nullptr)
        ADD_FAILURE() << "a source voice sends to " << sends->SendCount << " voices";
    record("CreateSourceVoice " + std::to_string(state.id));
    *voice = created;
    return S_OK;
}

inline HRESULT FakeXAudio2::CreateSubmixVoice(IXAudio2SubmixVoice** voice, UINT32 inputChannels, UINT32 inputSampleRate,
                                              UINT32 /*flags*/, UINT32 /*processingStage*/,
                                              const XAUDIO2_VOICE_SENDS* /*sends*/,
                                              const XAUDIO2_EFFECT_CHAIN* /*effects*/)
{
    auto* created = new FakeSubmixVoice(*this);
    m_voiceObjects.emplace_back(created, [](IXAudio2Voice* object) { delete static_cast<FakeSubmixVoice*>(object); });
    FakeVoiceState& state = newState(FakeVoiceState::Submix, created);
    created->bind(state);
    state.channels = inputChannels;
    state.sampleRate = inputSampleRate;
    record("CreateSubmixVoice " + std::to_string(state.id));
    *voice = created;
    return S_OK;
}

inline HRESULT FakeXAudio2::CreateMasteringVoice(IXAudio2MasteringVoice** voice, UINT32 /*inputChannels*/,
                                                 UINT32 inputSampleRate, UINT32 /*flags*/, const char16_t* /*deviceId*/,
                                                 const XAUDIO2_EFFECT_CHAIN* /*effects*/,
                                                 AUDIO_STREAM_CATEGORY /*category*/)
{
    masteringRateAsked = inputSampleRate;
    record("CreateMasteringVoice " + std::to_string(inputSampleRate));
    *voice = nullptr;
    if (FAILED(masteringResult))
        return masteringResult;
    auto* created = new FakeMasteringVoice(*this);
    m_voiceObjects.emplace_back(created,
                                [](IXAudio2Voice* object) { delete static_cast<FakeMasteringVoice*>(object); });
    FakeVoiceState& state = newState(FakeVoiceState::Mastering, created);
    created->bind(state);
    state.channels = masteringChannels;
    state.sampleRate = inputSampleRate;
    *voice = created;
    return S_OK;
}

} // namespace Tests
