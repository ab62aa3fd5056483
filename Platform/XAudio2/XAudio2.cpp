/*
 * Wraps FAudio engines and voices in the engine's own IXAudio2 interfaces: a call goes to the
 * native object the wrapper holds, and FAudio's codes come back as HRESULT. XAudio2Create makes
 * the engine wrapper, whose Create calls make the voices; a voice wrapper then lives until
 * DestroyVoice. Send lists and output matrices name voices by interface pointer, so they are
 * translated to native voices on the way in. Events travel the other way, from FAudio's mixer
 * thread through a small bridge record inside the source voice to the caller's callback. The only
 * global state is the replaceable library loader, kept behind a mutex.
 */
#include "Platform/XAudio2/XAudio2.h"

#include <FAudio.h>

#include <mutex>
#include <new>
#include <vector>

namespace {

// The cast keeps the bit pattern, so a code with the top bit set, such as 0x88960001, turns into a
// negative HRESULT and fails a sign test, while 0 stays S_OK.
HRESULT faudioResult(uint32_t code)
{
    return static_cast<HRESULT>(code);
}

// Every voice of this engine keeps its FAudio voice here, so send lists can name their outputs.
class NativeVoice {
public:
    explicit NativeVoice(FAudioVoice* voice) : m_voice(voice) {}
    FAudioVoice* native() const { return m_voice; }

protected:
    // Protected and non-virtual: a voice is deleted through FAudioVoiceOf, never through this
    // base.
    ~NativeVoice() = default;
    FAudioVoice* m_voice;
};

// Casts sideways from the interface to the NativeVoice base of the same object, which needs
// run-time type information. A null voice, or one that is not built on NativeVoice, gives null.
FAudioVoice* nativeOf(IXAudio2Voice* voice)
{
    auto* owned = dynamic_cast<NativeVoice*>(voice);
    return owned != nullptr ? owned->native() : nullptr;
}

// The FAudio form of a send list; empty (all sends null) when `sends` is null.
class NativeSends {
public:
    explicit NativeSends(const XAUDIO2_VOICE_SENDS* sends)
    {
        if (sends == nullptr)
            return;
        // Sized once, before data() is taken below; growing the vector later would leave m_sends
        // pointing at freed storage. A copy of this object would likewise point into the
        // original's vector, so it is used only as a local that outlives the create call.
        m_descriptors.resize(sends->SendCount);
        for (UINT32 i = 0; i < sends->SendCount; ++i)
            m_descriptors[i] = {sends->pSends[i].Flags, nativeOf(sends->pSends[i].pOutputVoice)};
        m_sends = {static_cast<uint32_t>(m_descriptors.size()), m_descriptors.data()};
        // Tells a list with no entries from no list at all: SendCount 0 still yields a non-null
        // list with no outputs, while a null list leaves the voice on its default output.
        m_given = true;
    }
    const FAudioVoiceSends* get() const { return m_given ? &m_sends : nullptr; }

private:
    std::vector<FAudioSendDescriptor> m_descriptors;
    FAudioVoiceSends m_sends{};
    bool m_given = false;
};

// The shared part of the three voice kinds.
template <class Interface>
class FAudioVoiceOf : public Interface, public NativeVoice {
public:
    explicit FAudioVoiceOf(FAudioVoice* voice) : NativeVoice(voice) {}
    // Virtual because DestroyVoice deletes through this type; the interface destructors are
    // protected and non-virtual, so this is what lets a derived voice's members be destroyed.
    virtual ~FAudioVoiceOf() = default;

    void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* details) override
    {
        FAudioVoiceDetails native{};
        FAudioVoice_GetVoiceDetails(m_voice, &native);
        *details = {native.CreationFlags, native.ActiveFlags, native.InputChannels, native.InputSampleRate};
    }
    HRESULT SetVolume(float volume, UINT32 operationSet) override
    {
        return faudioResult(FAudioVoice_SetVolume(m_voice, volume, operationSet));
    }
    HRESULT SetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels, UINT32 destinationChannels,
                            const float* matrix, UINT32 operationSet) override
    {
        return faudioResult(FAudioVoice_SetOutputMatrix(m_voice, nativeOf(destination), sourceChannels,
                                                        destinationChannels, matrix, operationSet));
    }
    // FAudio takes the voice out of the mix under its mixer lock, so no callback runs after this.
    void DestroyVoice() override
    {
        // The native voice has to go first: for a source voice the callback record FAudio holds
        // lies inside this object, and the mixer may use it until this call returns.
        FAudioVoice_DestroyVoice(m_voice);
        delete this;
    }
};

class FAudioSubmix final : public FAudioVoiceOf<IXAudio2SubmixVoice> {
public:
    using FAudioVoiceOf::FAudioVoiceOf;
};

class FAudioMastering final : public FAudioVoiceOf<IXAudio2MasteringVoice> {
public:
    using FAudioVoiceOf::FAudioVoiceOf;
    HRESULT GetChannelMask(DWORD* channelMask) override
    {
        // Starts at 0 because the caller's mask is written whatever the result; a failure that
        // sets nothing reports no channels.
        uint32_t mask = 0;
        const uint32_t result = FAudioMasteringVoice_GetChannelMask(m_voice, &mask);
        *channelMask = mask;
        return faudioResult(result);
    }
};

// FAudio's callback record first, so FAudio's pointer is also the bridge's.
struct CallbackBridge {
    FAudioVoiceCallback native;
    // Borrowed, not owned: the caller's callback must outlive the voice. Null when the voice was
    // created without one, in which case FAudio is never given this record.
    IXAudio2VoiceCallback* target;
};

// Valid only for a pointer to the `native` member of a CallbackBridge. That member must stay
// first, or each bridge function would read `target` from the wrong address.
CallbackBridge* bridgeOf(FAudioVoiceCallback* callback)
{
    return reinterpret_cast<CallbackBridge*>(callback);
}

// The bridge functions run on FAudio's mixer thread and call `target` without a null check,
// relying on nativeCallback to hold the record back when there is no target. `context` is the
// pContext of the submitted buffer.
void FAUDIOCALL bridgeBufferEnd(FAudioVoiceCallback* callback, void* context)
{
    bridgeOf(callback)->target->OnBufferEnd(context);
}
void FAUDIOCALL bridgeBufferStart(FAudioVoiceCallback* callback, void* context)
{
    bridgeOf(callback)->target->OnBufferStart(context);
}
void FAUDIOCALL bridgeLoopEnd(FAudioVoiceCallback* callback, void* context)
{
    bridgeOf(callback)->target->OnLoopEnd(context);
}
void FAUDIOCALL bridgeStreamEnd(FAudioVoiceCallback* callback)
{
    bridgeOf(callback)->target->OnStreamEnd();
}
void FAUDIOCALL bridgeVoiceError(FAudioVoiceCallback* callback, void* context, uint32_t error)
{
    bridgeOf(callback)->target->OnVoiceError(context, faudioResult(error));
}
void FAUDIOCALL bridgePassEnd(FAudioVoiceCallback* callback)
{
    bridgeOf(callback)->target->OnVoiceProcessingPassEnd();
}
void FAUDIOCALL bridgePassStart(FAudioVoiceCallback* callback, uint32_t bytes)
{
    bridgeOf(callback)->target->OnVoiceProcessingPassStart(bytes);
}

// Built in two steps, since FAudio wants the callback record at creation and that record lives in
// this object: construct with a null voice, create the native voice with nativeCallback(), then
// attach it. No other method may be called before attach. The object must not move afterwards, as
// FAudio keeps the record's address.
class FAudioSource final : public FAudioVoiceOf<IXAudio2SourceVoice> {
public:
    explicit FAudioSource(IXAudio2VoiceCallback* callback) : FAudioVoiceOf(nullptr)
    {
        // Positional, so the order must match the fields of FAudioVoiceCallback. Buffer end,
        // buffer start and loop end share one signature, and swapping them would still compile.
        m_bridge.native = {bridgeBufferEnd,  bridgeBufferStart, bridgeLoopEnd,  bridgeStreamEnd,
                           bridgeVoiceError, bridgePassEnd,     bridgePassStart};
        m_bridge.target = callback;
    }
    FAudioVoiceCallback* nativeCallback() { return m_bridge.target != nullptr ? &m_bridge.native : nullptr; }
    void attach(FAudioSourceVoice* voice) { m_voice = voice; }

    HRESULT Start(UINT32 flags, UINT32 operationSet) override
    {
        return faudioResult(FAudioSourceVoice_Start(m_voice, flags, operationSet));
    }
    HRESULT Stop(UINT32 flags, UINT32 operationSet) override
    {
        return faudioResult(FAudioSourceVoice_Stop(m_voice, flags, operationSet));
    }
    HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer, const void* /*bufferWma*/) override
    {
        // The record is only needed during the call, but the samples behind pAudioData are not
        // copied and must stay valid while the buffer is queued. Fields not set here stay zero.
        FAudioBuffer native{};
        native.Flags = buffer->Flags;
        native.AudioBytes = buffer->AudioBytes;
        native.pAudioData = buffer->pAudioData;
        native.PlayBegin = buffer->PlayBegin;
        native.PlayLength = buffer->PlayLength;
        native.LoopBegin = buffer->LoopBegin;
        native.LoopLength = buffer->LoopLength;
        native.LoopCount = buffer->LoopCount;
        native.pContext = buffer->pContext;
        return faudioResult(FAudioSourceVoice_SubmitSourceBuffer(m_voice, &native, nullptr));
    }
    HRESULT FlushSourceBuffers() override { return faudioResult(FAudioSourceVoice_FlushSourceBuffers(m_voice)); }
    void GetState(XAUDIO2_VOICE_STATE* state, UINT32 flags) override
    {
        FAudioVoiceState native{};
        FAudioSourceVoice_GetState(m_voice, &native, flags);
        *state = {native.pCurrentBufferContext, native.BuffersQueued, native.SamplesPlayed};
    }
    HRESULT SetFrequencyRatio(float ratio, UINT32 operationSet) override
    {
        return faudioResult(FAudioSourceVoice_SetFrequencyRatio(m_voice, ratio, operationSet));
    }

private:
    CallbackBridge m_bridge;
};

// Keeps no count of its own: AddRef and Release use FAudio's, so wrapper and native engine end
// together. The private destructor leaves Release as the only way to delete it.
class FAudioEngine final : public IXAudio2 {
public:
    explicit FAudioEngine(FAudio* engine) : m_engine(engine) {}

    uint32_t AddRef() override { return FAudio_AddRef(m_engine); }
    uint32_t Release() override
    {
        // The count is held in a local because the object may be gone by the return. After create
        // and one AddRef, the first Release returns 1 and the second returns 0 and deletes the
        // wrapper.
        const uint32_t left = FAudio_Release(m_engine);
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, UINT32 flags,
                              float maxFrequencyRatio, IXAudio2VoiceCallback* callback,
                              const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* /*effects*/) override
    {
        *voice = nullptr;
        FAudioWaveFormatEx native{format->wFormatTag,      format->nChannels,   format->nSamplesPerSec,
                                  format->nAvgBytesPerSec, format->nBlockAlign, format->wBitsPerSample,
                                  format->cbSize};
        auto* source = new (std::nothrow) FAudioSource(callback);
        if (source == nullptr)
            return E_OUTOFMEMORY;
        // Must stay in scope until the create call returns, since get() points into it.
        const NativeSends nativeSends(sends);
        FAudioSourceVoice* created = nullptr;
        const uint32_t result = FAudio_CreateSourceVoice(m_engine, &created, &native, flags, maxFrequencyRatio,
                                                         source->nativeCallback(), nativeSends.get(), nullptr);
        if (result != 0) {
            // Plain delete rather than DestroyVoice, as there is no native voice to destroy yet.
            // The caller's pointer stays null.
            delete source;
            return faudioResult(result);
        }
        // Done before the caller can see the voice. The bridge functions use only the callback
        // target, so they do not depend on this step.
        source->attach(created);
        *voice = source;
        return S_OK;
    }
    HRESULT CreateSubmixVoice(IXAudio2SubmixVoice** voice, UINT32 inputChannels, UINT32 inputSampleRate, UINT32 flags,
                              UINT32 processingStage, const XAUDIO2_VOICE_SENDS* sends,
                              const XAUDIO2_EFFECT_CHAIN* /*effects*/) override
    {
        *voice = nullptr;
        const NativeSends nativeSends(sends);
        FAudioSubmixVoice* created = nullptr;
        // A submix voice has no callback record, so the native voice can come first and the
        // wrapper is made only on success.
        const uint32_t result = FAudio_CreateSubmixVoice(m_engine, &created, inputChannels, inputSampleRate, flags,
                                                         processingStage, nativeSends.get(), nullptr);
        if (result != 0)
            return faudioResult(result);
        *voice = new FAudioSubmix(created);
        return S_OK;
    }
    HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice, UINT32 inputChannels, UINT32 inputSampleRate,
                                 UINT32 flags, const char16_t* /*deviceId*/, const XAUDIO2_EFFECT_CHAIN* /*effects*/,
                                 AUDIO_STREAM_CATEGORY /*category*/) override
    {
        *voice = nullptr;
        FAudioMasteringVoice* created = nullptr;
        // Device 0 is the default output.
        const uint32_t result =
            FAudio_CreateMasteringVoice(m_engine, &created, inputChannels, inputSampleRate, flags, 0, nullptr);
        if (result != 0)
            return faudioResult(result);
        *voice = new FAudioMastering(created);
        return S_OK;
    }

private:
    ~FAudioEngine() = default;
    FAudio* m_engine;
};

// A function-local static is built on first use, so a loader may be installed even while other
// globals are still being initialised.
std::mutex& loaderMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Read or assign the returned function only while holding loaderMutex().
std::function<XAudio2Library()>& installedLoader()
{
    static std::function<XAudio2Library()> loader;
    return loader;
}

} // namespace

HRESULT CoInitializeEx(void* /*reserved*/, DWORD /*coInit*/)
{
    return S_OK;
}

void CoUninitialize() {}

HRESULT XAudio2CreateWithVersionInfo(IXAudio2** engine, UINT32 flags, UINT32 processor, UINT32 /*ntddiVersion*/)
{
    // The version is ignored; both entries give the same engine.
    return XAudio2Create(engine, flags, processor);
}

HRESULT XAudio2Create(IXAudio2** engine, UINT32 flags, UINT32 processor)
{
    *engine = nullptr;
    FAudio* created = nullptr;
    // The reference FAudioCreate hands back passes to the wrapper, and the caller's Release gives
    // it up.
    const uint32_t result = FAudioCreate(&created, flags, processor);
    if (result != 0)
        return faudioResult(result);
    *engine = new FAudioEngine(created);
    return S_OK;
}

XAudio2Library loadXAudio2Library()
{
    // Copied under the lock and run outside it. A loader may therefore call
    // setXAudio2LibraryLoader itself without locking the mutex twice, and a replacement made
    // meanwhile does not destroy the function being run.
    std::function<XAudio2Library()> loader;
    {
        const std::lock_guard lock(loaderMutex());
        loader = installedLoader();
    }
    if (loader)
        return loader();
    return {true, XAudio2CreateWithVersionInfo, XAudio2Create};
}

void setXAudio2LibraryLoader(std::function<XAudio2Library()> loader)
{
    const std::lock_guard lock(loaderMutex());
    installedLoader() = std::move(loader);
}

HRESULT X3DAudioInitialize(UINT32 speakerChannelMask, float speedOfSound, X3DAUDIO_HANDLE instance)
{
    // The variant that returns a result code, needed for the HRESULT here. The handle is a byte
    // array passed by address, so it is filled in place.
    return faudioResult(F3DAudioInitialize8(speakerChannelMask, speedOfSound, instance));
}

void X3DAudioCalculate(const X3DAUDIO_HANDLE instance, const X3DAUDIO_LISTENER* listener,
                       const X3DAUDIO_EMITTER* emitter, UINT32 flags, X3DAUDIO_DSP_SETTINGS* dspSettings)
{
    F3DAudioCalculate(instance, listener, emitter, flags, dspSettings);
}
