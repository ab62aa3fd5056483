#pragma once
// The audio engine interface the audio device is written against: engine creation, mastering,
// submix and source voices, the voice callback and the 3D positioning calls, with the names and
// argument orders the device uses. The implementation runs them on FAudio and F3DAudio, whose mixer
// outputs through SDL2 (SDL_AUDIODRIVER selects the output; "dummy" plays to nothing, "disk" to a
// file). Tests put their own engine behind the creation entry (setXAudio2LibraryLoader).
//
// Result codes are HRESULT values (negative: failure). A source voice calls its callback on the
// mixer thread; DestroyVoice returns only after the voice's callbacks have returned, and the voice
// is gone from the mix from then on, so a buffer given to SubmitSourceBuffer may be freed once
// DestroyVoice (or the engine's last Release) has returned, and not before.

#include "Platform/D3D11Shim/WinTypes.h"

#include <F3DAudio.h>

#include <cstdint>
#include <functional>

using DWORD = uint32_t;
using UINT32 = uint32_t;
using UINT64 = uint64_t;
using BYTE = uint8_t;

// --- COM start-up: nothing to do here; both calls succeed. -------------------------------------
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();

// --- Constants. ----------------------------------------------------------------------------------
inline constexpr UINT32 XAUDIO2_DEFAULT_CHANNELS = 0;
inline constexpr UINT32 XAUDIO2_DEFAULT_SAMPLERATE = 0;
inline constexpr UINT32 XAUDIO2_END_OF_STREAM = 0x40;
inline constexpr UINT32 XAUDIO2_LOOP_INFINITE = 255;
inline constexpr UINT32 XAUDIO2_MAX_AUDIO_CHANNELS = 64;
inline constexpr UINT32 XAUDIO2_DEFAULT_PROCESSOR = 1;
inline constexpr UINT32 XAUDIO2_COMMIT_NOW = 0;
inline constexpr uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr DWORD SPEAKER_STEREO_MASK = 0x3; // front left | front right
inline constexpr HRESULT XAUDIO2_E_INVALID_CALL = static_cast<HRESULT>(0x88960001u);
inline constexpr HRESULT XAUDIO2_E_DEVICE_INVALIDATED = static_cast<HRESULT>(0x88960004u);

enum AUDIO_STREAM_CATEGORY : int32_t { AudioCategory_Other = 0, AudioCategory_GameEffects = 6 };

// --- Records. ------------------------------------------------------------------------------------
struct WAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};

struct XAUDIO2_BUFFER {
    UINT32 Flags;
    UINT32 AudioBytes;
    const BYTE* pAudioData;
    UINT32 PlayBegin;
    UINT32 PlayLength;
    UINT32 LoopBegin;
    UINT32 LoopLength;
    UINT32 LoopCount;
    void* pContext;
};

struct XAUDIO2_VOICE_DETAILS {
    UINT32 CreationFlags;
    UINT32 ActiveFlags;
    UINT32 InputChannels;
    UINT32 InputSampleRate;
};

struct XAUDIO2_VOICE_STATE {
    void* pCurrentBufferContext;
    UINT32 BuffersQueued;
    UINT64 SamplesPlayed;
};

class IXAudio2Voice;

struct XAUDIO2_SEND_DESCRIPTOR {
    UINT32 Flags;
    IXAudio2Voice* pOutputVoice;
};

struct XAUDIO2_VOICE_SENDS {
    UINT32 SendCount;
    XAUDIO2_SEND_DESCRIPTOR* pSends;
};

// Effect chains are never used: always null.
struct XAUDIO2_EFFECT_CHAIN;

// --- Interfaces. ---------------------------------------------------------------------------------
// Called on the mixer thread; must not block or call back into the engine.
class IXAudio2VoiceCallback {
public:
    virtual void OnVoiceProcessingPassStart(UINT32 bytesRequired) = 0;
    virtual void OnVoiceProcessingPassEnd() = 0;
    virtual void OnStreamEnd() = 0;
    virtual void OnBufferStart(void* bufferContext) = 0;
    virtual void OnBufferEnd(void* bufferContext) = 0;
    virtual void OnLoopEnd(void* bufferContext) = 0;
    virtual void OnVoiceError(void* bufferContext, HRESULT error) = 0;

protected:
    ~IXAudio2VoiceCallback() = default;
};

class IXAudio2Voice {
public:
    virtual void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* details) = 0;
    virtual HRESULT SetVolume(float volume, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    // `matrix` holds sourceChannels x destinationChannels gains, destination-major rows.
    virtual HRESULT SetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels, UINT32 destinationChannels,
                                    const float* matrix, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    // Frees the voice; it must not be used afterwards.
    virtual void DestroyVoice() = 0;

protected:
    ~IXAudio2Voice() = default;
};

class IXAudio2SourceVoice : public IXAudio2Voice {
public:
    virtual HRESULT Start(UINT32 flags = 0, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual HRESULT Stop(UINT32 flags = 0, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer, const void* bufferWma = nullptr) = 0;
    virtual HRESULT FlushSourceBuffers() = 0;
    virtual void GetState(XAUDIO2_VOICE_STATE* state, UINT32 flags = 0) = 0;
    virtual HRESULT SetFrequencyRatio(float ratio, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;

protected:
    ~IXAudio2SourceVoice() = default;
};

class IXAudio2SubmixVoice : public IXAudio2Voice {
protected:
    ~IXAudio2SubmixVoice() = default;
};

class IXAudio2MasteringVoice : public IXAudio2Voice {
public:
    virtual HRESULT GetChannelMask(DWORD* channelMask) = 0;

protected:
    ~IXAudio2MasteringVoice() = default;
};

class IXAudio2 {
public:
    virtual uint32_t AddRef() = 0;
    // The last release stops the mixer and frees every voice still alive.
    virtual uint32_t Release() = 0;
    virtual HRESULT CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, UINT32 flags,
                                      float maxFrequencyRatio, IXAudio2VoiceCallback* callback,
                                      const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* effects) = 0;
    virtual HRESULT CreateSubmixVoice(IXAudio2SubmixVoice** voice, UINT32 inputChannels, UINT32 inputSampleRate,
                                      UINT32 flags, UINT32 processingStage, const XAUDIO2_VOICE_SENDS* sends,
                                      const XAUDIO2_EFFECT_CHAIN* effects) = 0;
    virtual HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice, UINT32 inputChannels, UINT32 inputSampleRate,
                                         UINT32 flags, const char16_t* deviceId, const XAUDIO2_EFFECT_CHAIN* effects,
                                         AUDIO_STREAM_CATEGORY category) = 0;

protected:
    ~IXAudio2() = default;
};

// --- Engine library. -----------------------------------------------------------------------------
using XAudio2CreateWithVersionInfoEntry = HRESULT (*)(IXAudio2** engine, UINT32 flags, UINT32 processor,
                                                      UINT32 ntddiVersion);
using XAudio2CreateEntry = HRESULT (*)(IXAudio2** engine, UINT32 flags, UINT32 processor);

// The engine library as the device finds it: whether it loaded and its two creation entries (null:
// not found).
struct XAudio2Library {
    bool loaded = false;
    XAudio2CreateWithVersionInfoEntry createWithVersionInfo = nullptr;
    XAudio2CreateEntry create = nullptr;
};

// The library of the installed loader; by default the FAudio engine linked into the program (loaded,
// both entries).
XAudio2Library loadXAudio2Library();
// Replaces the loader (tests); an empty function restores the default.
void setXAudio2LibraryLoader(std::function<XAudio2Library()> loader);
// The FAudio creation entries themselves.
HRESULT XAudio2CreateWithVersionInfo(IXAudio2** engine, UINT32 flags, UINT32 processor, UINT32 ntddiVersion);
HRESULT XAudio2Create(IXAudio2** engine, UINT32 flags, UINT32 processor);

// --- 3D positioning (F3DAudio). ------------------------------------------------------------------
inline constexpr UINT32 X3DAUDIO_CALCULATE_MATRIX = 0x00000001;
inline constexpr std::size_t X3DAUDIO_HANDLE_BYTESIZE = F3DAUDIO_HANDLE_BYTESIZE;
using X3DAUDIO_HANDLE = F3DAUDIO_HANDLE;
using X3DAUDIO_VECTOR = F3DAUDIO_VECTOR;
using X3DAUDIO_DISTANCE_CURVE_POINT = F3DAUDIO_DISTANCE_CURVE_POINT;
using X3DAUDIO_DISTANCE_CURVE = F3DAUDIO_DISTANCE_CURVE;
using X3DAUDIO_CONE = F3DAUDIO_CONE;
using X3DAUDIO_LISTENER = F3DAUDIO_LISTENER;
using X3DAUDIO_EMITTER = F3DAUDIO_EMITTER;
using X3DAUDIO_DSP_SETTINGS = F3DAUDIO_DSP_SETTINGS;

// F3DAudio reads a listener's front and top as a left-handed frame: x right when front is +z and top
// +y. Callers in a right-handed frame pass the negated top to keep left and right where they are.
HRESULT X3DAudioInitialize(UINT32 speakerChannelMask, float speedOfSound, X3DAUDIO_HANDLE instance);
void X3DAudioCalculate(const X3DAUDIO_HANDLE instance, const X3DAUDIO_LISTENER* listener,
                       const X3DAUDIO_EMITTER* emitter, UINT32 flags, X3DAUDIO_DSP_SETTINGS* dspSettings);
