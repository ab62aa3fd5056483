/*
 * Plays the game's sounds through XAudio2, or runs silent when no engine or output can be opened.
 * Requests wait in a list; an update serves those that are due, turning an event into a
 * PlayingAudio record in the 2D, 3D or stream list, then goes over the records to loop, continue,
 * reposition, fade or destroy them. Mixer callbacks only change counters and flags in a record,
 * and the update acts on these later. Records end in destroyPlayingAudio, because a voice must be
 * gone before the data it reads is released.
 */
#include "GameEngineDevice/XAudio2Device/XAudio2AudioManager.h"

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/File.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngineDevice/XAudio2Device/AudioFileCache.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t AllCategories =
    AUDIO_CATEGORY_MUSIC | AUDIO_CATEGORY_SOUND | AUDIO_CATEGORY_SOUND_3D | AUDIO_CATEGORY_SPEECH;

// Gives -1 for an event that has no description, so callers need no null test of their own.
int32_t soundTypeOf(const AudioEventRTS& event)
{
    const AudioEventInfo* info = event.getEventInfo();
    return info != nullptr ? info->m_soundType : -1;
}

bool isMusic(const AudioEventRTS& event)
{
    return soundTypeOf(event) == AT_Music;
}

bool isSpeech(const AudioEventRTS& event)
{
    return soundTypeOf(event) == AT_Streaming;
}

bool isSoundEffect(const AudioEventRTS& event)
{
    return soundTypeOf(event) == AT_SoundEffect;
}

// An event without a description counts as lowest, so it is among the first to give way to others.
int32_t priorityOf(const AudioEventRTS& event)
{
    const AudioEventInfo* info = event.getEventInfo();
    return info != nullptr ? info->m_priority : AP_LOWEST;
}

// A list slot can be empty and a record can lack its event, so both are tested before the handle
// is compared.
bool hasHandle(const std::unique_ptr<PlayingAudio>& record, AudioHandle handle)
{
    return record && record->audioEvent != nullptr && record->audioEvent->getPlayingHandle() == handle;
}

bool hasName(const std::unique_ptr<PlayingAudio>& record, const AsciiString& name)
{
    return record && record->audioEvent != nullptr && record->audioEvent->getEventName() == name;
}

} // namespace

// Called on XAudio2's own thread, so it does no more than an atomic store; passOver reads the flag
// during an update. The context is the record's address from the buffer's pContext, so the record
// has to outlive its voice.
void XAudio2SoundCallback::OnBufferEnd(void* context)
{
    if (context != nullptr)
        static_cast<PlayingAudio*>(context)->finished.store(1);
}

// Counts the rounds of a buffer that loops inside XAudio2. Streams get no callback; serviceStreams
// adds their completed plays to the same counter.
void XAudio2SoundCallback::OnLoopEnd(void* context)
{
    if (context != nullptr)
        static_cast<PlayingAudio*>(context)->loopsCompleted.fetch_add(1);
}

// The matrix is sized once for the largest case, so positioning a voice during play allocates
// nothing. No device is opened until init.
XAudio2AudioManager::XAudio2AudioManager(AudioManagerSetup setup)
    : AudioManager(std::move(setup)), m_fileCache(std::make_unique<AudioFileCache>(this)),
      m_matrix(MaxOutputChannels * MaxOutputChannels, 0.0f)
{
    prepareEmitter();
}

// Voices read sample memory held by the cache, so the device is closed before the cache is given
// up.
XAudio2AudioManager::~XAudio2AudioManager()
{
    closeDevice();
    m_fileCache.reset();
    clearSingleton(TheAudio, static_cast<AudioManager*>(this));
}

// The base class goes first. The device comes last and may fail to open without an error to the
// caller; the manager then runs silent.
void XAudio2AudioManager::init()
{
    AudioManager::init();
    logFormat(LogCategory::Audio, LogLevel::Info,
              "audio manager made, %u event descriptions read from the audio definition files",
              static_cast<uint32_t>(eventInfoCount()));
    openDevice();
}

// Playing records are destroyed before the dynamic descriptions are removed, because ending a
// record still asks its event for its description.
void XAudio2AudioManager::reset()
{
    AudioManager::reset();
    stopAllAudio();
    clearRequests();
    removeDynamicEventInfos();
}

// The order matters: requests start and stop sounds first, and the playing records are looked over
// after that, so a sound stopped by a request is taken up in the same call. Finished immediate
// voices and fading music come last.
void XAudio2AudioManager::update()
{
    AudioManager::update();
    deviceFrameHook();
    processRequests();
    updatePlayingAudio();
    retireImmediateVoices();

    // Fading music must still be fed. A voice that starts only now is given its reduced volume by
    // the loop below, in the same update.
    serviceStreams(m_fadingMusic);
    const int32_t fadeFrames = settings().timeToFadeAudio;
    for (auto it = m_fadingMusic.begin(); it != m_fadingMusic.end();) {
        PlayingAudio* record = it->get();
        if (record == nullptr) {
            it = m_fadingMusic.erase(it);
            continue;
        }
        // With a fade of 4 updates the factors are 0.75, 0.5, 0.25 and 0, and the fifth update
        // destroys the record. With a fade length of 0, a record at step 0 is destroyed at once
        // and the division is not reached.
        if (record->fadeStep < fadeFrames) {
            ++record->fadeStep;
            const float fraction = static_cast<float>(record->fadeStep) / static_cast<float>(fadeFrames);
            if (record->sourceVoice != nullptr)
                record->sourceVoice->SetVolume((1.0f - fraction) * getEffectiveVolume(*record->audioEvent));
            ++it;
            continue;
        }
        destroyPlayingAudio(std::move(*it));
        it = m_fadingMusic.erase(it);
    }
}

// --- Opening and closing ----------------------------------------------------------------------------

void XAudio2AudioManager::openDevice()
{
    if (TheWritableGlobalData != nullptr && !TheWritableGlobalData->audioOn)
        return;
    // Success includes the case where COM was already set up on this thread, and has to be paired
    // with CoUninitialize. A failed call must not be paired, which is why the result is kept for
    // closeDevice.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    m_comInitialized = SUCCEEDED(com);

    if (!m_library.loaded || (m_library.createWithVersionInfo == nullptr && m_library.create == nullptr))
        m_library = loadXAudio2Library();
    // Starts as a failure, so a library that did not load, or that has no usable entry point, ends
    // in the same silent path as a failed call.
    HRESULT created = E_FAIL;
    if (m_library.loaded && m_library.createWithVersionInfo != nullptr)
        created = m_library.createWithVersionInfo(&m_xaudio2, 0, XAUDIO2_DEFAULT_PROCESSOR, EngineNtddiVersion);
    else if (m_library.loaded && m_library.create != nullptr)
        created = m_library.create(&m_xaudio2, 0, XAUDIO2_DEFAULT_PROCESSOR);
    if (FAILED(created) || m_xaudio2 == nullptr) {
        m_xaudio2 = nullptr;
        setCategoryOn(false, AllCategories);
        logText(LogCategory::Audio, LogLevel::Warn, "no audio engine: running silent");
        return;
    }

    const int32_t rate = settings().outputRate;
    const UINT32 sampleRate = rate > 0 ? static_cast<UINT32>(rate) : DefaultOutputRate;
    if (FAILED(m_xaudio2->CreateMasteringVoice(&m_masteringVoice, XAUDIO2_DEFAULT_CHANNELS, sampleRate, 0, nullptr,
                                               nullptr, AudioCategory_GameEffects)) ||
        m_masteringVoice == nullptr) {
        // The engine object stays, but the submixes below are not made in this case.
        // newSourceVoice refuses a null submix, which is what stops sounds from starting.
        m_masteringVoice = nullptr;
        setCategoryOn(false, AllCategories);
        logText(LogCategory::Audio, LogLevel::Warn, "no audio output: running silent");
        return;
    }
    XAUDIO2_VOICE_DETAILS details{};
    m_masteringVoice->GetVoiceDetails(&details);
    // Capped to what the positioning matrix was sized for. The submixes are made with this same
    // count, so the matrix set on a 3D voice matches its destination.
    m_outputChannels = std::min(details.InputChannels, MaxOutputChannels);

    // A submix that cannot be made is left null: sounds routed to it get no voice, while the other
    // groups still play.
    for (IXAudio2SubmixVoice** submix : {&m_musicSubmix, &m_soundSubmix, &m_sound3DSubmix, &m_speechSubmix})
        if (FAILED(m_xaudio2->CreateSubmixVoice(submix, m_outputChannels, sampleRate, 0, 0, nullptr, nullptr)))
            *submix = nullptr;

    DWORD mask = 0;
    // Positioning needs a speaker layout, so an unknown or empty one is taken as plain stereo.
    if (FAILED(m_masteringVoice->GetChannelMask(&mask)) || mask == 0)
        mask = SPEAKER_STEREO_MASK;
    m_channelMask = mask;
    X3DAudioInitialize(mask, SpeedOfSound, m_x3dAudio);

    m_fileCache->setMaxBytes(settings().audioFootprintInBytes);
    logFormat(LogCategory::Audio, LogLevel::Info, "audio output open: %u channels at %u Hz", m_outputChannels,
              sampleRate);
    m_selectedSpeakerType = static_cast<uint32_t>(speakerTypeIndex(m_preferredSpeaker));
    refreshDeviceFlags();
}

// Takes the audio graph down from its sources to its output, since XAudio2 does not destroy a
// voice that others still send to. The engine follows, and COM comes last. Pointers and the COM
// flag are cleared on the way, so a second call, or one after a failed open, does not release
// anything twice.
void XAudio2AudioManager::closeDevice()
{
    stopAllAudio();
    for (IXAudio2SubmixVoice** submix : {&m_musicSubmix, &m_soundSubmix, &m_sound3DSubmix, &m_speechSubmix}) {
        if (*submix != nullptr)
            (*submix)->DestroyVoice();
        *submix = nullptr;
    }
    if (m_masteringVoice != nullptr)
        m_masteringVoice->DestroyVoice();
    m_masteringVoice = nullptr;
    if (m_xaudio2 != nullptr)
        m_xaudio2->Release();
    m_xaudio2 = nullptr;
    if (m_comInitialized)
        CoUninitialize();
    m_comInitialized = false;
    setOverrides(0, 0, 0);
}

// A value of 0 means no override: max2DSamples, max3DSamples and maxStreams then fall back to the
// audio settings.
void XAudio2AudioManager::setOverrides(uint32_t samples2D, uint32_t samples3D, uint32_t streams)
{
    m_override2DSamples = samples2D;
    m_override3DSamples = samples3D;
    m_overrideStreams = streams;
}

// A record is moved out of its slot before it is destroyed, so the list holds empty pointers until
// the final clear. The other walks over these lists allow for that.
void XAudio2AudioManager::destroyList(RecordList& list)
{
    for (std::unique_ptr<PlayingAudio>& record : list)
        if (record)
            destroyPlayingAudio(std::move(record));
    list.clear();
}

// Covers fading music and immediate voices as well as the three playing lists, so that no source
// voice sends to a submix afterwards; closeDevice relies on this. Waiting requests are left alone,
// and reset clears them separately.
void XAudio2AudioManager::stopAllAudio()
{
    destroyList(m_playing2D);
    destroyList(m_playing3D);
    destroyList(m_playingStreams);
    destroyList(m_fadingMusic);
    for (ImmediateVoice& immediate : m_immediateVoices) {
        immediate.voice->Stop(0);
        releaseVoiceAndFile(immediate.voice, immediate.cachedFile);
    }
    m_immediateVoices.clear();
}

// --- Voices -----------------------------------------------------------------------------------------

void XAudio2AudioManager::releaseVoiceAndFile(IXAudio2SourceVoice*& voice, const uint8_t*& data)
{
    // DestroyVoice waits until the mixer has let go of the voice, so the sample data may be
    // released only after it. Both arguments are references and are nulled, which keeps the owner
    // from releasing them a second time.
    if (voice != nullptr)
        voice->DestroyVoice();
    voice = nullptr;
    m_fileCache->releaseFile(data);
    data = nullptr;
}

// Ends the voice but leaves cachedFile alone: the caller has to release that file itself, and only
// after this call.
void XAudio2AudioManager::releaseSourceVoice(PlayingAudio& record)
{
    if (record.sourceVoice == nullptr)
        return;
    record.sourceVoice->Stop(0);
    record.sourceVoice->FlushSourceBuffers();
    record.sourceVoice->DestroyVoice();
    record.sourceVoice = nullptr;
    record.stream.reset(); // its blocks go with the voice that played them
}

// The data must be in the cache. The entry is used without a null test, so createVoice and
// playImmediately look it up before they call this.
IXAudio2SourceVoice* XAudio2AudioManager::newSourceVoice(const uint8_t* data, IXAudio2VoiceCallback* callback,
                                                         IXAudio2SubmixVoice* submix)
{
    const CachedSoundFile* entry = m_fileCache->findEntry(data);
    const DecodedSound& sound = entry->decodedSound;
    // Size of one frame in bytes: 16-bit mono gives 2, which at 22050 Hz makes 44100 bytes per
    // second in the format below.
    const uint16_t blockAlign = static_cast<uint16_t>(sound.channels * (sound.bitsPerSample / 8));
    const WAVEFORMATEX format{WAVE_FORMAT_PCM,
                              static_cast<uint16_t>(sound.channels),
                              sound.sampleRate,
                              sound.sampleRate * blockAlign,
                              blockAlign,
                              static_cast<uint16_t>(sound.bitsPerSample),
                              0};
    return newSourceVoice(format, callback, submix);
}

IXAudio2SourceVoice* XAudio2AudioManager::newSourceVoice(const WAVEFORMATEX& format, IXAudio2VoiceCallback* callback,
                                                         IXAudio2SubmixVoice* submix)
{
    if (submix == nullptr) // its submix (or the output) could not be made
        return nullptr;
    // A single send, so the voice is heard through its group's submix and not directly at the
    // output. The 2.0 in the call below lets pitch raise the playing rate to at most double.
    XAUDIO2_SEND_DESCRIPTOR send{0, submix};
    const XAUDIO2_VOICE_SENDS sends{1, &send};
    IXAudio2SourceVoice* voice = nullptr;
    if (FAILED(m_xaudio2->CreateSourceVoice(&voice, &format, 0, 2.0f, callback, &sends, nullptr)))
        return nullptr;
    return voice;
}

// Loads the event's file and plays it from the cache as one buffer. The returned pointer stands
// for a file that is still held: the caller keeps it in cachedFile and releases it later. Failures
// after the load release the file here and return null.
const uint8_t* XAudio2AudioManager::createVoice(AudioEventRTS& event, PlayingAudio& record, IXAudio2SubmixVoice* submix,
                                                float volume, float pitch, const Coord3D* position, bool loopForever)
{
    if (m_xaudio2 == nullptr)
        return nullptr;
    const uint8_t* data = m_fileCache->loadFile(event);
    if (data == nullptr)
        return nullptr;
    const CachedSoundFile* entry = m_fileCache->findEntry(data);
    if (entry == nullptr) {
        m_fileCache->releaseFile(data);
        return nullptr;
    }
    // The old voice is given up only once the new data is at hand; if the load fails, the record
    // still has its former voice.
    releaseSourceVoice(record);
    record.sourceVoice = newSourceVoice(data, &m_callback, submix);
    if (record.sourceVoice == nullptr) {
        m_fileCache->releaseFile(data);
        return nullptr;
    }
    record.sourceChannels = entry->decodedSound.channels;
    record.sourceVoice->SetVolume(volume, 0);
    // A pitch of 0 or below leaves the voice at its normal rate.
    if (pitch > 0.0f)
        record.sourceVoice->SetFrequencyRatio(pitch, 0);
    // Panned before Start, so that the first samples already come from the right direction.
    if (position != nullptr)
        positionVoice3D(record, *position);
    if (record.voiceKind == PlayingAudio::KindStream)
        record.cachedFile = data;
    XAUDIO2_BUFFER buffer{};
    buffer.Flags = XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = entry->decodedSound.byteLength;
    buffer.pAudioData = data;
    buffer.LoopCount = loopForever ? XAUDIO2_LOOP_INFINITE : 0;
    // Gives the callbacks the record's own address. Records live on the heap, so it stays valid
    // while the lists move their pointers about.
    buffer.pContext = &record;
    record.sourceVoice->SubmitSourceBuffer(&buffer);
    record.sourceVoice->Start(0, 0);
    return data;
}

const uint8_t* XAudio2AudioManager::createVoice2D(AudioEventRTS& event, PlayingAudio& record)
{
    // The factors are multiplied: an event at 0.8 with a shift of 0.5 in a group at 0.5 plays at
    // 0.2.
    const float volume = event.getVolume() * event.getVolumeShift() * getVolume(AUDIO_CATEGORY_SOUND);
    return createVoice(event, record, m_soundSubmix, volume, event.getPitch(), nullptr, false);
}

const uint8_t* XAudio2AudioManager::createVoice3D(AudioEventRTS& event, PlayingAudio& record)
{
    // A sound sent here without a position is refused; it is not played flat instead.
    const Coord3D* position = event.isPositional() ? event.getPosition() : nullptr;
    if (position == nullptr) {
        audioLog("no position %s", event.getEventName().str());
        return nullptr;
    }
    const Coord3D where = *position;
    const float volume = event.getVolume() * event.getVolumeShift() * getVolume(AUDIO_CATEGORY_SOUND_3D);
    // The listener may have moved since the last update, and createVoice pans the new voice
    // against it.
    refreshListener();
    return createVoice(event, record, m_sound3DSubmix, volume, event.getPitch(), &where, false);
}

// Reports nothing back: startPlayingEvent looks at the voice and at streamStarting to learn how it
// went. When there is no file to play, the record is left without a stream, which counts as a
// failure there.
void XAudio2AudioManager::createStreamVoice(AudioEventRTS& event, PlayingAudio& record)
{
    if (m_xaudio2 == nullptr)
        return;
    const std::string fileName = AudioFileCache::portionFileName(event);
    if (event.getPlayPortion() == PP_Done || fileName.empty())
        return;
    // Goes before the stream is replaced, because the old voice may still be reading blocks of the
    // old stream.
    releaseSourceVoice(record);
    record.stream = std::make_unique<SoundStream>(fileName, isMusic(event), TheJobSystem);
    startStreamVoice(record);
}

// True while the stream may still give sound. One that has decoded everything and yet has no first
// block contained no samples, so it counts as failed.
bool XAudio2AudioManager::streamStarting(const PlayingAudio& record)
{
    if (!record.stream)
        return false;
    const SoundStream::Status status = record.stream->status();
    return status != SoundStream::Status::Failed &&
           (status != SoundStream::Status::DecodedAll || record.stream->firstBlockReady());
}

// Called again on later updates until a voice exists. True means started or still waiting for the
// first block; false means the record should be given up. The record must have its stream and its
// event.
bool XAudio2AudioManager::startStreamVoice(PlayingAudio& record)
{
    SoundStream& stream = *record.stream;
    AudioEventRTS& event = *record.audioEvent;
    if (!streamStarting(record)) {
        // Missing, unreadable, or decoding to nothing.
        const std::string failure = stream.failure().empty() ? "not readable" : stream.failure();
        audioLog(failure == "missing" ? "file missing %s (%s)" : "file not readable %s (%s)", stream.fileName().c_str(),
                 event.getEventName().str());
        m_fileCache->reportUnreadable(stream.fileName(), failure.c_str(), event.getEventName().str());
        return false;
    }
    // Nothing to do yet, or nothing left to do; neither is a failure.
    if (record.sourceVoice != nullptr || !stream.firstBlockReady())
        return true;
    const bool music = isMusic(event);
    // Anything that is neither music nor speech goes to the sound submix.
    IXAudio2SubmixVoice* submix = music ? m_musicSubmix : isSpeech(event) ? m_speechSubmix : m_soundSubmix;
    const WAVEFORMATEX format = stream.voiceFormat();
    // Made without a callback, because the end of one block is not the end of the stream.
    // serviceStreams learns the real end from the stream's own progress report.
    record.sourceVoice = newSourceVoice(format, nullptr, submix);
    if (record.sourceVoice == nullptr)
        return false;
    record.sourceChannels = format.nChannels;
    const float volume =
        (music ? getVolume(AUDIO_CATEGORY_MUSIC) : getVolume(AUDIO_CATEGORY_SPEECH)) * event.getVolume();
    record.sourceVoice->SetVolume(volume, 0);
    // Queues what is ready before Start, so the voice has something to play at once.
    stream.service(record.sourceVoice);
    record.sourceVoice->Start(0, 0);
    return true;
}

// Starts streams that were waiting for their first block and feeds those already running. For the
// playing streams it runs before passOver, so one that ends here is dealt with in the same update.
void XAudio2AudioManager::serviceStreams(RecordList& list)
{
    for (auto it = list.begin(); it != list.end();) {
        PlayingAudio* record = it->get();
        // A record without a stream has nothing to feed; a voice made by createVoice reports its
        // end through the callback.
        if (record == nullptr || !record->stream) {
            ++it;
            continue;
        }
        if (record->sourceVoice == nullptr) {
            if (!startStreamVoice(*record)) {
                audioLog("no voice %s stream%s", record->audioEvent->getEventName().str(), "");
                destroyPlayingAudio(std::move(*it));
                it = list.erase(it);
                continue;
            }
        } else {
            const SoundStream::Progress progress = record->stream->service(record->sourceVoice);
            record->loopsCompleted.fetch_add(progress.playsCompleted);
            if (progress.ended)
                record->finished.store(1);
        }
        ++it;
    }
}

// Besides the two lists, this looks at the record now being destroyed. It has already left its
// list, but its voice may still be reading the stream's blocks until DestroyVoice returns.
bool XAudio2AudioManager::streamHoldsBlock(const void* data) const
{
    if (m_destroying != nullptr && m_destroying->stream && m_destroying->stream->holdsBlock(data))
        return true;
    for (const RecordList* list : {&m_playingStreams, &m_fadingMusic})
        for (const auto& record : *list)
            if (record && record->stream && record->stream->holdsBlock(data))
                return true;
    return false;
}

// Takes the record over and ends it: the sound manager is told first, then voice and file go, then
// the stream, then the event. An effect without a voice is not reported as finished, because a
// start that failed was not reported as started either.
void XAudio2AudioManager::destroyPlayingAudio(std::unique_ptr<PlayingAudio> record)
{
    if (!record)
        return;
    if (record->audioEvent != nullptr && isSoundEffect(*record->audioEvent) && record->sourceVoice != nullptr &&
        soundManager() != nullptr) {
        if (record->voiceKind == PlayingAudio::Kind2D)
            soundManager()->notify2DFinished();
        else if (record->voiceKind == PlayingAudio::Kind3D)
            soundManager()->notify3DFinished();
    }
    // The voice goes first: its data and the record are given up only once no mixer pass can read them.
    m_destroying = record.get();
    // streamHoldsBlock must still answer for this record while DestroyVoice waits for the mixer,
    // hence the pointer set around this call.
    releaseVoiceAndFile(record->sourceVoice, record->cachedFile);
    m_destroying = nullptr;
    record->stream.reset();
    // Not owned when continueFinishedAudio has passed the event on to a request, which still needs
    // it.
    if (record->ownsEvent)
        releaseEvent(record->audioEvent);
    record->audioEvent = nullptr;
}

// --- Requests ---------------------------------------------------------------------------------------

void XAudio2AudioManager::processRequests()
{
    // Walked by index, because serving a request may append to the deque, and that invalidates
    // iterators. The index moves on past a request that must wait and stays put after an erase,
    // where the next request has moved into its place.
    std::deque<AudioRequest*>& requests = requestList();
    for (std::size_t index = 0; index < requests.size();) {
        AudioRequest* request = requests[index];
        AudioEventRTS* event = request->m_event;
        // Only an event owned by its request waits for its delay. If a pass were 10 ms, a delay of
        // 25 would go to 15 and then to 5, and the third pass would play it.
        if (request->m_kind == AR_Play && request->m_ownsEvent && event != nullptr &&
            !(event->getDelay() < RequestPassMs)) {
            event->decreaseDelay(RequestPassMs);
            request->m_delayed = true;
            ++index;
            continue;
        }
        // Served while still listed (the limit test counts it); serving only appends requests.
        if (request->m_kind == AR_Play && event != nullptr) {
            // A world sound that had to wait is tested again before it starts, since the answer
            // may have changed while it was queued.
            const AudioEventInfo* info = event->getEventInfo();
            if (request->m_delayed && request->m_ownsEvent && info != nullptr && info->m_type == ST_WORLD &&
                soundManager() != nullptr && !soundManager()->canPlayNow(*event)) {
                audioLog("rejected after delay %s", event->getEventName().str());
                releaseEvent(event);
            } else {
                // A record always owns its event: a request that lends its event plays a copy.
                startPlayingEvent(request->m_ownsEvent ? event : new AudioEventRTS(*event));
            }
            // An owned event now belongs to a record or has been released, so the request gives up
            // its pointer before it is released itself.
            request->m_event = nullptr;
        } else if (request->m_kind == AR_Stop) {
            stopHandle(request->m_handle);
        }
        requests.erase(requests.begin() + static_cast<std::ptrdiff_t>(index));
        releaseRequest(request);
    }
}

// --- Starting and stopping --------------------------------------------------------------------------

bool XAudio2AudioManager::destroyFirstWithHandle(RecordList& list, AudioHandle handle)
{
    // The match is taken out of the list before it is destroyed, so the list holds no
    // half-destroyed record while the voice shuts down. False tells the caller that nothing had
    // this handle.
    const auto found =
        std::find_if(list.begin(), list.end(), [handle](const auto& record) { return hasHandle(record, handle); });
    if (found == list.end())
        return false;
    std::unique_ptr<PlayingAudio> record = std::move(*found);
    list.erase(found);
    destroyPlayingAudio(std::move(record));
    return true;
}

// Takes ownership of the event: it ends up in a listed record or is released. Music and speech
// become streams, effects play from the cache in the 2D or 3D list, and other types are dropped.
// The record is listed before its voice is made and taken out again if that fails.
void XAudio2AudioManager::startPlayingEvent(AudioEventRTS* event)
{
    if (event == nullptr)
        return;
    const AudioEventInfo* info = event->getEventInfo();
    if (info == nullptr) {
        releaseEvent(event);
        return;
    }
    const AudioHandle replace = event->getHandleToReplace();
    auto record = std::make_unique<PlayingAudio>();
    record->audioEvent = event;
    // Points into the event, so the log lines that use it have to come before the record is
    // destroyed.
    const char* name = event->getEventName().str();

    if (info->m_soundType == AT_Music || info->m_soundType == AT_Streaming) {
        // Uninterruptible speech ends other speech first. Music shares the list and stays.
        if (info->m_soundType == AT_Streaming && event->isUninterruptible()) {
            for (auto it = m_playingStreams.begin(); it != m_playingStreams.end();) {
                if (*it && (*it)->audioEvent != nullptr && isSpeech(*(*it)->audioEvent)) {
                    destroyPlayingAudio(std::move(*it));
                    it = m_playingStreams.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // A sound meant to replace another is not started when that other one is no longer there.
        // A handle of 0 means there is nothing to replace.
        const bool replacedMissing = replace != 0 && !destroyFirstWithHandle(m_playingStreams, replace);
        record->voiceKind = PlayingAudio::KindStream;
        // Listed before its voice is made: the voice may play the stream's blocks at once.
        PlayingAudio& placed = *record;
        m_playingStreams.push_back(std::move(record));
        if (!replacedMissing) {
            if (info->m_soundType == AT_Streaming && event->isUninterruptible())
                setUninterruptibleSpeechPlaying(true);
            createStreamVoice(*event, placed);
        }
        // The file may still be decoding, so a stream without a voice counts as playing as long as
        // it can still start; serviceStreams makes the voice later.
        if (placed.sourceVoice != nullptr || streamStarting(placed)) {
            audioLog("plays %s stream file=%s", name, event->getFileName().str());
            return;
        }
        audioLog("no voice %s stream%s", name, replacedMissing ? " (sound to replace missing)" : "");
        // Nothing has been appended since this record was added, so it is the last one.
        std::unique_ptr<PlayingAudio> failed = std::move(m_playingStreams.back());
        m_playingStreams.pop_back();
        destroyPlayingAudio(std::move(failed));
        return;
    }
    if (info->m_soundType != AT_SoundEffect) {
        record->audioEvent = nullptr;
        releaseEvent(event);
        return;
    }

    const bool positional = event->isPositional();
    RecordList& list = positional ? m_playing3D : m_playing2D;
    const char* kindName = positional ? "3D" : "2D";
    // The sound to replace is sought only in the list the new one belongs to, so a 2D sound does
    // not replace a 3D one.
    if (replace != 0 && !destroyFirstWithHandle(list, replace)) {
        audioLog("no voice %s %s (sound to replace missing)", name, kindName);
        destroyPlayingAudio(std::move(record));
        return;
    }
    record->voiceKind = positional ? PlayingAudio::Kind3D : PlayingAudio::Kind2D;
    // A 3D sound over its event limit makes one weaker sound give way, whatever that sound's name.
    // For a new priority of 3 over 2, 1 and 1, the search picks the 2, then the first 1, and keeps
    // it because the second 1 is not lower.
    if (positional && violatesEventLimit(*event) && info->m_priority > AP_LOWEST) {
        // The first record of the lowest priority below this one; a LOWEST one ends the search.
        auto victim = list.end();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (!*it || (*it)->audioEvent == nullptr)
                continue;
            const int32_t priority = priorityOf(*(*it)->audioEvent);
            if (priority >= info->m_priority)
                continue;
            if (victim == list.end() || priority < priorityOf(*(*victim)->audioEvent))
                victim = it;
            if (priority == AP_LOWEST)
                break;
        }
        if (victim != list.end()) {
            destroyPlayingAudio(std::move(*victim));
            list.erase(victim);
        }
    }
    // Refers to the record itself and not to its slot, so it stays valid after the pointer has
    // moved into the list.
    PlayingAudio& placed = *record;
    list.push_back(std::move(record));
    placed.cachedFile = positional ? createVoice3D(*event, placed) : createVoice2D(*event, placed);
    if (placed.cachedFile != nullptr) {
        const AsciiString& file =
            event->getPlayPortion() == PP_Attack ? event->getAttackFileName() : event->getFileName();
        audioLog("plays %s %s file=%s", name, kindName, file.str());
        // Reported only once a voice really plays; destroyPlayingAudio sends the matching finish
        // while the record has a voice.
        if (soundManager() != nullptr) {
            if (positional)
                soundManager()->notify3DStarted();
            else
                soundManager()->notify2DStarted();
        }
        return;
    }
    audioLog("no voice %s %s", name, kindName);
    std::unique_ptr<PlayingAudio> failed = std::move(list.back());
    list.pop_back();
    destroyPlayingAudio(std::move(failed));
}

// The two special music handles act at once on the first music record. An ordinary handle only
// marks records, and passOver deals with them when it next comes by.
void XAudio2AudioManager::stopHandle(AudioHandle handle)
{
    if (handle == AHSV_StopTheMusic || handle == AHSV_StopTheMusicFade) {
        const auto music = std::find_if(m_playingStreams.begin(), m_playingStreams.end(), [](const auto& record) {
            return record && record->audioEvent != nullptr && isMusic(*record->audioEvent);
        });
        if (music != m_playingStreams.end()) {
            std::unique_ptr<PlayingAudio> record = std::move(*music);
            m_playingStreams.erase(music);
            // A record that fades moves to the other list, so isMusicPlaying no longer sees it and
            // update lowers its volume from then on.
            const bool fade = handle == AHSV_StopTheMusicFade;
            audioLog("music stopped %s%s", record->audioEvent->getEventName().str(), fade ? " (fade out)" : "");
            if (fade)
                m_fadingMusic.push_back(std::move(record));
            else
                destroyPlayingAudio(std::move(record));
        }
    }
    for (RecordList* list : {&m_playingStreams, &m_playing2D, &m_playing3D}) {
        const auto found = std::find_if(list->begin(), list->end(),
                                        [handle](const auto& record) { return hasHandle(record, handle); });
        // The stopped flag is needed besides the finished one: without it continueFinishedAudio
        // would start a looping sound on its next round.
        if (found != list->end()) {
            (*found)->stopped = true;
            (*found)->finished.store(1);
        }
    }
}

// Decides what follows a file that has ended: another round, the next portion, or the end. The
// answer is left in the finished flag: 0 when a new voice plays, still 1 when passOver should
// destroy the record.
void XAudio2AudioManager::continueFinishedAudio(PlayingAudio& record)
{
    AudioEventRTS& event = *record.audioEvent;
    if (isUninterruptibleSpeechPlaying() && isSpeech(event))
        setUninterruptibleSpeechPlaying(false);
    const AudioEventInfo* info = event.getEventInfo();
    const bool is3D = record.voiceKind == PlayingAudio::Kind3D;
    // Makes the next voice inside the same record, so the sound keeps its handle and its place in
    // the list.
    auto recreate = [&] { return is3D ? createVoice3D(event, record) : createVoice2D(event, record); };

    if (info != nullptr && (info->m_control & AC_LOOP) != 0) {
        // For a looping sound the end of the attack leads straight into the looped portion, and is
        // counted off like one of its rounds.
        if (event.getPlayPortion() == PP_Attack)
            event.setPlayPortion(PP_Sound);
        if (event.getPlayPortion() == PP_Sound) {
            event.decreaseLoopCount();
            // The voice that played the file goes before the file is given back.
            releaseSourceVoice(record);
            m_fileCache->releaseFile(record.cachedFile);
            record.cachedFile = nullptr;
            if (!record.stopped && event.hasMoreLoops()) {
                event.generateFileName(*this);
                // A longer pause before the next round is waited out in the request list. The
                // event moves to a new request, so the record disowns it and ends, while the event
                // lives on with its handle.
                if (event.getDelay() > RequestPassMs) {
                    record.stopped = true;
                    record.ownsEvent = false;
                    record.finished.store(1);
                    AudioRequest* request = newRequest(true);
                    request->m_kind = AR_Play;
                    request->m_event = &event;
                    // Marked as delayed so that processRequests asks again whether a world sound
                    // may play once the pause is over.
                    request->m_delayed = true;
                    appendRequest(request);
                    return;
                }
                // If no voice can be made, the finished flag stays at 1 and passOver ends the
                // record.
                record.cachedFile = recreate();
                if (record.cachedFile != nullptr)
                    record.finished.store(0);
                return;
            }
        }
    }
    // Reached when the sound does not loop, has no rounds left, was stopped, or has just played
    // its decay.
    event.advancePlayPortion();
    if (event.getPlayPortion() != PP_Done) {
        releaseSourceVoice(record);
        m_fileCache->releaseFile(record.cachedFile);
        record.cachedFile = recreate();
        const bool decay = event.getPlayPortion() == PP_Decay;
        audioLog("portion %s %s file=%s%s", decay ? "decay" : "sound", event.getEventName().str(),
                 decay ? event.getDecayFileName().str() : event.getFileName().str(),
                 record.cachedFile == nullptr ? " no voice" : "");
        if (record.cachedFile != nullptr)
            record.finished.store(0);
        return;
    }
    record.finished.store(1);
}

// The walk shared by the three playing lists. A finished record is first offered a continuation,
// and is destroyed if its flag is still 1 after that. A record still running takes on changed
// volumes. The survivors are then passed to extra, which ends a record by returning false.
template <class Extra>
void XAudio2AudioManager::passOver(RecordList& list, const char* endedLine, Extra extra)
{
    for (auto it = list.begin(); it != list.end();) {
        if (!*it) {
            it = list.erase(it);
            continue;
        }
        PlayingAudio& record = **it;
        if (record.finished.load() == 1) {
            continueFinishedAudio(record);
            if (record.finished.load() == 1) {
                if (endedLine != nullptr)
                    audioLog(endedLine, record.audioEvent->getEventName().str());
                destroyPlayingAudio(std::move(*it));
                it = list.erase(it);
                continue;
            }
        } else if (volumesChanged()) {
            refreshVoiceVolume(record);
        }
        if (!extra(record)) {
            destroyPlayingAudio(std::move(*it));
            it = list.erase(it);
            continue;
        }
        ++it;
    }
}

// The listener is refreshed before the 3D pass, which pans its voices against it. The mark for
// changed volumes is cleared only after all three passes, or the later lists would miss the
// change.
void XAudio2AudioManager::updatePlayingAudio()
{
    refreshListener();
    passOver(m_playing2D, nullptr, [](PlayingAudio&) { return true; });
    passOver(m_playing3D, nullptr, [this](PlayingAudio& record) {
        AudioEventRTS& event = *record.audioEvent;
        const Coord3D* position = event.isPositional() ? event.getPosition() : nullptr;
        // A 3D record that has lost its position cannot be panned or measured, so it is ended.
        if (position == nullptr)
            return false;
        const Coord3D where = *position;
        // When the owner is gone, the sound is stopped through its handle like any other. The
        // marks set here are acted on in the next update, since this record has already passed the
        // finished test.
        if (event.getOwnerKind() == AUDIO_OWNER_GONE) {
            stopHandle(event.getPlayingHandle());
            return true;
        }
        const AudioEventInfo* info = event.getEventInfo();
        const float volume3D = getVolume(AUDIO_CATEGORY_SOUND_3D);
        // The group volume is divided out again, so turning it down does not in itself make a
        // sound too quiet. An event at 0.8, heard at four times its minimum range, gives 0.2 at
        // any group volume above 0. At a group volume of 0 the ratio is 0 as well.
        const float ratio = positionalVolume(event, info, where, volume3D) / (volume3D > 0.0f ? volume3D : 1.0f);
        // Global and critical sounds go on however quiet they have become.
        const bool exempt = info != nullptr && ((info->m_type & ST_GLOBAL) != 0 || info->m_priority == AP_CRITICAL);
        if (ratio < settings().minSampleVolume && !exempt) {
            audioLog("3D ended, too quiet %s", event.getEventName().str());
            return false;
        }
        positionVoice3D(record, where);
        return true;
    });
    serviceStreams(m_playingStreams);
    passOver(m_playingStreams, "stream ended %s", [](PlayingAudio&) { return true; });
    clearVolumesChanged();
}

void XAudio2AudioManager::retireImmediateVoices()
{
    // These voices have no record and no callback, so their end is found by asking for the queue.
    // Once it is empty the single buffer has been played, and the file can be released.
    for (auto it = m_immediateVoices.begin(); it != m_immediateVoices.end();) {
        XAUDIO2_VOICE_STATE state{};
        it->voice->GetState(&state);
        if (state.BuffersQueued != 0) {
            ++it;
            continue;
        }
        releaseVoiceAndFile(it->voice, it->cachedFile);
        it = m_immediateVoices.erase(it);
    }
}

// --- Volumes and positions --------------------------------------------------------------------------

float XAudio2AudioManager::getEffectiveVolume(AudioEventRTS& event) const
{
    // Distance counts here for positional effects, unlike in refreshVoiceVolume, which sets what
    // their voices really play at. Music and speech depend on their group volume alone.
    const AudioEventInfo* info = event.getEventInfo();
    const float volume = event.getVolume() * event.getVolumeShift();
    const int32_t soundType = info != nullptr ? info->m_soundType : -1;
    if (soundType == AT_Music)
        return volume * getVolume(AUDIO_CATEGORY_MUSIC);
    if (soundType == AT_Streaming)
        return volume * getVolume(AUDIO_CATEGORY_SPEECH);
    if (!event.isPositional())
        return volume * getVolume(AUDIO_CATEGORY_SOUND);
    const Coord3D* position = event.getPosition();
    if (position == nullptr)
        return volume * getVolume(AUDIO_CATEGORY_SOUND_3D);
    return positionalVolume(event, info, *position, getVolume(AUDIO_CATEGORY_SOUND_3D));
}

// Full volume up to the minimum range, then falling as minRange / distance, and 0 from the maximum
// on. With ranges of 100 and 500 the factor is 1 at a distance of 50, 0.5 at 200 and 0 at 500.
// Without a description both ranges are 0, so the result is 0.
float XAudio2AudioManager::positionalVolume(const AudioEventRTS& event, const AudioEventInfo* info,
                                            const Coord3D& position, float volume3D) const
{
    float volume = event.getVolume() * event.getVolumeShift() * volume3D;
    float minRange = 0.0f, maxRange = 0.0f;
    // Global sounds take their ranges from the audio settings and not from their own description.
    if (info != nullptr && (info->m_type & ST_GLOBAL) != 0) {
        minRange = static_cast<float>(audioSettings().globalMinRange);
        maxRange = static_cast<float>(audioSettings().globalMaxRange);
    } else if (info != nullptr) {
        minRange = info->m_minDistance;
        maxRange = info->m_maxDistance;
    }
    const Coord3D& listener = std::as_const(*this).listenerPosition();
    const float dx = position.x - listener.x;
    const float dy = position.y - listener.y;
    const float dz = position.z - listener.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance >= maxRange)
        return 0.0f;
    // A range not above 0 has no inside to be farther than: no attenuation.
    if (minRange > 0.0f && distance > minRange)
        volume *= minRange / distance;
    return volume;
}

// Keeps only the ground direction of the view and gives it length 1, as X3DAudio expects: (3, 4)
// becomes (0.6, 0.8, 0). A view too steep to have a usable ground direction faces north instead,
// which also avoids a division by almost nothing.
void XAudio2AudioManager::refreshListener()
{
    const Coord3D& orientation = listenerOrientation();
    const float lengthSquared = orientation.x * orientation.x + orientation.y * orientation.y;
    if (lengthSquared > 0.0001f) {
        const float length = std::sqrt(lengthSquared);
        m_listener.OrientFront = {orientation.x / length, orientation.y / length, 0.0f};
    } else {
        m_listener.OrientFront = {0.0f, 1.0f, 0.0f};
    }
    // Negated up: the positioning frame is left-handed, the world right-handed (x east, y north, z up).
    m_listener.OrientTop = {0.0f, 0.0f, -1.0f};
    const Coord3D& where = std::as_const(*this).listenerPosition();
    m_listener.Position = {where.x, where.y, where.z};
    m_listener.Velocity = {0.0f, 0.0f, 0.0f};
    m_listener.pCone = nullptr;
}

// The emitter points to the curve, and the curve to points held in this object, so they must stay
// where they are. It is set up once and shared by the 3D voices; positionVoice3D only changes its
// position.
void XAudio2AudioManager::prepareEmitter()
{
    // A mono source with a flat distance curve: the positioning only pans. Distance never lowers a 3D
    // voice's gain; it only ends a sound that has become too quiet (updatePlayingAudio).
    m_emitterCurve = {m_flatCurvePoints.data(), static_cast<UINT32>(m_flatCurvePoints.size())};
    // Clears the optional pointers and the velocity, so that X3DAudio sees no stray values in
    // fields not set below.
    m_emitter = {};
    m_emitter.OrientFront = {0.0f, 1.0f, 0.0f};
    m_emitter.OrientTop = {0.0f, 0.0f, 1.0f};
    m_emitter.ChannelCount = 1;
    m_emitter.pVolumeCurve = &m_emitterCurve;
    m_emitter.CurveDistanceScaler = 1.0f;
}

// Turns a world position into one gain per output channel and puts these on the voice's send.
// Emitter, settings and matrix are shared and overwritten by the next call, so two calls must not
// overlap.
void XAudio2AudioManager::positionVoice3D(PlayingAudio& record, const Coord3D& position)
{
    if (record.sourceVoice == nullptr)
        return;
    // 3D files are mono (the cache refuses others); more channels would need channel azimuths.
    assert(record.sourceChannels <= 1);
    const UINT32 sourceChannels = 1;
    m_emitter.Position = {position.x, position.y, position.z};

    // Only the matrix is asked for; the settings' other fields are outputs or stay unset.
    m_dsp.pMatrixCoefficients = m_matrix.data();
    m_dsp.SrcChannelCount = sourceChannels;
    m_dsp.DstChannelCount = m_outputChannels;
    X3DAudioCalculate(m_x3dAudio, &m_listener, &m_emitter, X3DAUDIO_CALCULATE_MATRIX, &m_dsp);
    // The matrix applies to the send to the 3D submix, so the voice must have been made with that
    // submix, as createVoice3D does.
    record.sourceVoice->SetOutputMatrix(m_sound3DSubmix, sourceChannels, m_outputChannels, m_matrix.data(), 0);
}

// The kind of record decides the group for 2D and 3D sounds. Streams share one kind, so their
// event decides: music, or else speech.
float XAudio2AudioManager::categoryVolume(const PlayingAudio& record) const
{
    switch (record.voiceKind) {
    case PlayingAudio::Kind2D: return getVolume(AUDIO_CATEGORY_SOUND);
    case PlayingAudio::Kind3D: return getVolume(AUDIO_CATEGORY_SOUND_3D);
    default: return isMusic(*record.audioEvent) ? getVolume(AUDIO_CATEGORY_MUSIC) : getVolume(AUDIO_CATEGORY_SPEECH);
    }
}

// Sets the same product that a 2D or 3D voice was started with, so a change of any one factor
// takes effect without a restart. The panning is not touched.
void XAudio2AudioManager::refreshVoiceVolume(PlayingAudio& record)
{
    if (record.sourceVoice == nullptr)
        return;
    const AudioEventRTS& event = *record.audioEvent;
    record.sourceVoice->SetVolume(event.getVolumeShift() * event.getVolume() * categoryVolume(record));
}

// --- Pause, resume, stop ----------------------------------------------------------------------------

template <class Action>
void XAudio2AudioManager::forCategoryRecords(uint32_t mask, Action action)
{
    // Fading music is not visited, so pausing, resuming and stopping leave it alone.
    if ((mask & AUDIO_CATEGORY_SOUND) != 0)
        for (auto& record : m_playing2D)
            if (record)
                action(*record);
    if ((mask & AUDIO_CATEGORY_SOUND_3D) != 0)
        for (auto& record : m_playing3D)
            if (record)
                action(*record);
    for (auto& record : m_playingStreams) {
        if (!record || record->audioEvent == nullptr)
            continue;
        const uint32_t bit = isMusic(*record->audioEvent) ? AUDIO_CATEGORY_MUSIC : AUDIO_CATEGORY_SPEECH;
        if ((mask & bit) != 0)
            action(*record);
    }
}

// Stop keeps the queued buffers and the playing position, so resumeAudio can go on from there.
// Waiting play requests are dropped whatever group they belong to, while stop requests stay in the
// list.
void XAudio2AudioManager::pauseAudio(uint32_t categoryMask)
{
    forCategoryRecords(categoryMask, [](PlayingAudio& record) {
        if (record.sourceVoice != nullptr)
            record.sourceVoice->Stop(0);
    });
    std::deque<AudioRequest*>& requests = requestList();
    for (auto it = requests.begin(); it != requests.end();) {
        AudioRequest* request = *it;
        if (request->m_kind != AR_Play) {
            ++it;
            continue;
        }
        it = requests.erase(it);
        // A lent event still belongs to whoever lent it, so only the request is released.
        if (request->m_ownsEvent)
            releaseEvent(request->m_event);
        releaseRequest(request);
    }
}

void XAudio2AudioManager::resumeAudio(uint32_t categoryMask)
{
    forCategoryRecords(categoryMask, [](PlayingAudio& record) {
        if (record.sourceVoice != nullptr)
            record.sourceVoice->Start(0, 0);
    });
}

// Nothing is destroyed here: voices fall silent at once, and the marked records are dealt with by
// passOver in an update.
void XAudio2AudioManager::stopAudio(uint32_t categoryMask)
{
    forCategoryRecords(categoryMask, [](PlayingAudio& record) {
        if (record.sourceVoice != nullptr)
            record.sourceVoice->Stop(0);
        // A stream may still be waiting for its voice, so it is marked even without one; otherwise
        // it would go on to play later.
        if (record.sourceVoice != nullptr || record.voiceKind == PlayingAudio::KindStream)
            record.finished.store(1);
    });
}

// Looks through the waiting requests first, so an event that has not started yet is dropped before
// it can be heard. Unlike stopHandle, this destroys a playing record at once, with no further
// portion and no fade.
void XAudio2AudioManager::killEventImmediately(AudioHandle handle)
{
    std::deque<AudioRequest*>& requests = requestList();
    const auto request = std::find_if(requests.begin(), requests.end(), [handle](const AudioRequest* candidate) {
        return candidate->m_kind == AR_Play && candidate->m_event != nullptr &&
               candidate->m_event->getPlayingHandle() == handle;
    });
    if (request != requests.end()) {
        AudioRequest* found = *request;
        requests.erase(request);
        if (found->m_ownsEvent)
            releaseEvent(found->m_event);
        releaseRequest(found);
        return;
    }
    for (RecordList* list : {&m_playing3D, &m_playing2D, &m_playingStreams})
        if (destroyFirstWithHandle(*list, handle))
            return;
}

// --- Limits and priorities --------------------------------------------------------------------------

XAudio2AudioManager::RecordList& XAudio2AudioManager::listOf(const AudioEventRTS& event)
{
    return event.isPositional() ? m_playing3D : m_playing2D;
}

const XAudio2AudioManager::RecordList& XAudio2AudioManager::listOf(const AudioEventRTS& event) const
{
    return event.isPositional() ? m_playing3D : m_playing2D;
}

// Tells whether the limit forbids another sound of this name; a limit of 0 means none. As a side
// effect it sets the event's handle to replace: the first record of that name, which is the oldest
// because new ones go to the back, or 0 when there is still room.
bool XAudio2AudioManager::violatesEventLimit(AudioEventRTS& event)
{
    const AudioEventInfo* info = event.getEventInfo();
    const int32_t limit = info != nullptr ? info->m_limit : 0;
    if (limit == 0)
        return false;
    const AsciiString& name = event.getEventName();
    int32_t playing = 0;
    for (const auto& record : listOf(event)) {
        if (!hasName(record, name))
            continue;
        if (playing == 0)
            event.setHandleToReplace(record->audioEvent->getPlayingHandle());
        ++playing;
    }
    // Requests still waiting count too, or several made in one update could exceed the limit
    // together.
    int32_t queued = 0;
    for (const AudioRequest* request : requests())
        if (request->m_ownsEvent && request->m_event != nullptr && request->m_event->getEventName() == name)
            ++queued;
    const int32_t count = playing + queued;
    // With a limit of 3, an interrupting sound that finds 3 playing and none queued may start and
    // keeps the handle of the first, to replace it. With 2 playing it starts beside them. Once 3
    // are queued, the ordinary test below decides.
    if ((info->m_control & AC_INTERRUPT) != 0 && queued < limit) {
        if (count < limit)
            event.setHandleToReplace(0);
        return false;
    }
    if (count >= limit)
        return true;
    event.setHandleToReplace(0);
    return false;
}

// Nothing ranks below the lowest priority, so the search is skipped for it. A playing sound of
// equal priority does not count as replaceable.
bool XAudio2AudioManager::canReplaceLowerPriority(AudioEventRTS& event)
{
    const int32_t priority = priorityOf(event);
    if (priority == AP_LOWEST)
        return false;
    const RecordList& list = listOf(event);
    return std::any_of(list.begin(), list.end(), [priority](const auto& record) {
        return record && record->audioEvent != nullptr && priorityOf(*record->audioEvent) < priority;
    });
}

bool XAudio2AudioManager::isAlreadyPlaying(const AudioEventRTS& event) const
{
    const RecordList& list = listOf(event);
    return std::any_of(list.begin(), list.end(),
                       [&event](const auto& record) { return hasName(record, event.getEventName()); });
}

bool XAudio2AudioManager::isObjectSpeaking(ObjectID id) const
{
    // An id of 0 is taken to mean no object, so it matches nothing.
    if (id == 0)
        return false;
    for (const RecordList* list : {&m_playing2D, &m_playing3D})
        for (const auto& record : *list) {
            if (!record || record->audioEvent == nullptr)
                continue;
            const AudioEventInfo* info = record->audioEvent->getEventInfo();
            if (record->audioEvent->getObjectId() == id && info != nullptr && (info->m_type & ST_VOICE) != 0)
                return true;
        }
    return false;
}

// The volume is stored in the event as well, so later refreshes and new portions of the sound use
// it too. Streams with that name are not changed here.
void XAudio2AudioManager::applyVolumeToPlaying(const AsciiString& name, float volume)
{
    for (RecordList* list : {&m_playing2D, &m_playing3D})
        for (auto& record : *list)
            if (hasName(record, name)) {
                record->audioEvent->setVolume(volume);
                refreshVoiceVolume(*record);
            }
}

// Destroys the record first and then erases its emptied slot, going on from the iterator that
// erase returns. Records without an event are skipped, so a predicate may use audioEvent without a
// test.
template <class Predicate>
void XAudio2AudioManager::destroyWhere(std::initializer_list<RecordList*> lists, Predicate predicate)
{
    for (RecordList* list : lists)
        for (auto it = list->begin(); it != list->end();) {
            if (!*it || (*it)->audioEvent == nullptr || !predicate(**it)) {
                ++it;
                continue;
            }
            destroyPlayingAudio(std::move(*it));
            it = list->erase(it);
        }
}

void XAudio2AudioManager::stopPlayingByName(const AsciiString& name)
{
    destroyWhere({&m_playing2D, &m_playing3D, &m_playingStreams},
                 [&name](const PlayingAudio& record) { return record.audioEvent->getEventName() == name; });
}

// Compares with exactly 0, so a very quiet sound is not taken as muted. The event's own volume
// counts here, not that of its group.
void XAudio2AudioManager::stopMutedPlaying()
{
    destroyWhere({&m_playing2D, &m_playing3D, &m_playingStreams},
                 [](const PlayingAudio& record) { return record.audioEvent->getVolume() == 0.0f; });
}

// Ends the 2D and 3D sounds that play this data, since their voices would otherwise go on reading
// it.
void XAudio2AudioManager::closeSamplesUsingFile(const void* cachedFile)
{
    destroyWhere({&m_playing2D, &m_playing3D},
                 [cachedFile](const PlayingAudio& record) { return record.cachedFile == cachedFile; });
}

// Speech counts whatever its name is. Music counts unless its name begins with the five characters
// "Game_".
bool XAudio2AudioManager::isNonGameStreamPlaying() const
{
    return std::any_of(m_playingStreams.begin(), m_playingStreams.end(), [](const auto& record) {
        if (!record || record->audioEvent == nullptr)
            return false;
        const AudioEventRTS& event = *record->audioEvent;
        return isSpeech(event) || (isMusic(event) && std::strncmp(event.getEventName().str(), "Game_", 5) != 0);
    });
}

// An owned event waiting in a request counts as playing, so a handle is already found before its
// sound starts.
bool XAudio2AudioManager::isHandlePlaying(AudioHandle handle) const
{
    for (const RecordList* list : {&m_playing2D, &m_playing3D, &m_playingStreams})
        if (std::any_of(list->begin(), list->end(), [handle](const auto& record) { return hasHandle(record, handle); }))
            return true;
    return std::any_of(requests().begin(), requests().end(), [handle](const AudioRequest* request) {
        return request->m_ownsEvent && request->m_event != nullptr && request->m_event->getPlayingHandle() == handle;
    });
}

uint32_t XAudio2AudioManager::max2DSamples() const
{
    return m_override2DSamples != 0 ? m_override2DSamples : static_cast<uint32_t>(audioSettings().sampleCount2D);
}

uint32_t XAudio2AudioManager::max3DSamples() const
{
    return m_override3DSamples != 0 ? m_override3DSamples : static_cast<uint32_t>(audioSettings().sampleCount3D);
}

uint32_t XAudio2AudioManager::maxStreams() const
{
    return m_overrideStreams != 0 ? m_overrideStreams : static_cast<uint32_t>(audioSettings().streamCount);
}

// There is one provider, at index 0; other indexes give an empty name.
AsciiString XAudio2AudioManager::providerName(int index) const
{
    return index == 0 ? AsciiString("XAudio2") : AsciiString();
}

// --- Music ------------------------------------------------------------------------------------------

bool XAudio2AudioManager::isMusicPlaying() const
{
    // Music that is fading out is in another list and does not count.
    return std::any_of(m_playingStreams.begin(), m_playingStreams.end(), [](const auto& record) {
        return record && record->audioEvent != nullptr && isMusic(*record->audioEvent);
    });
}

// With several music records the last one listed is the track to move on from; with none the name
// stays empty. The stop is asked for before the new track is added, because its handle names no
// track and stopHandle takes the first music record it meets.
void XAudio2AudioManager::switchMusicTrack(bool forward)
{
    AsciiString last;
    for (const auto& record : m_playingStreams)
        if (record && record->audioEvent != nullptr && isMusic(*record->audioEvent))
            last = record->audioEvent->getEventName();
    removeAudioEvent(AHSV_StopTheMusic);
    addAudioEvent(AudioEventRTS(forward ? nextTrackName(last) : prevTrackName(last)));
}

void XAudio2AudioManager::nextMusicTrack()
{
    switchMusicTrack(true);
}

void XAudio2AudioManager::prevMusicTrack()
{
    switchMusicTrack(false);
}

// Judges by the first record of that name and gives false if there is none. The record is reached
// through a pointer, so loggedPlayCount can be written although the method is const; it limits the
// log to one line per new count.
bool XAudio2AudioManager::musicPlayCount(const AsciiString& trackName, int count) const
{
    for (const auto& record : m_playingStreams) {
        if (!record || record->audioEvent == nullptr || !isMusic(*record->audioEvent) ||
            record->audioEvent->getEventName() != trackName)
            continue;
        const int32_t completed = static_cast<int32_t>(record->loopsCompleted.load());
        if (completed != record->loggedPlayCount) {
            record->loggedPlayCount = completed;
            audioLog("music %s played %d times", trackName.str(), completed);
        }
        return completed >= count;
    }
    return false;
}

// Waiting requests are searched before playing streams, so during a change of track the answer is
// the one to come.
AsciiString XAudio2AudioManager::currentMusicTrackName() const
{
    for (const AudioRequest* request : requests())
        if (request->m_kind == AR_Play && request->m_ownsEvent && request->m_event != nullptr &&
            isMusic(*request->m_event))
            return request->m_event->getEventName();
    for (const auto& record : m_playingStreams)
        if (record && record->audioEvent != nullptr && isMusic(*record->audioEvent))
            return record->audioEvent->getEventName();
    return AsciiString();
}

// --- Playing at once, file lengths ------------------------------------------------------------------

void XAudio2AudioManager::playImmediately(const AudioEventRTS& event)
{
    // Goes past the request list, the records and the limits. It works on a copy, because the file
    // name, play info and volume are filled in below while the caller's event is const.
    AudioEventRTS copy(event);
    if (copy.getEventInfo() == nullptr)
        loadEventInfo(copy);
    const AudioEventInfo* info = copy.getEventInfo();
    if (info == nullptr || m_xaudio2 == nullptr)
        return;
    switch (info->m_soundType) {
    case AT_Music:
        if (!isCategoryOn(AUDIO_CATEGORY_MUSIC))
            return;
        break;
    case AT_Streaming:
        if (!isCategoryOn(AUDIO_CATEGORY_SPEECH))
            return;
        break;
    case AT_SoundEffect:
        // An effect is held back when either effect group is off, whether or not it has a
        // position.
        if (!isCategoryOn(AUDIO_CATEGORY_SOUND) || !isCategoryOn(AUDIO_CATEGORY_SOUND_3D))
            return;
        break;
    default: break;
    }
    copy.generateFileName(*this);
    copy.generatePlayInfo(*this);
    if (const std::optional<float> volume = volumeOverride(copy.getEventName()))
        copy.setVolume(*volume);
    const AudioEventRTS loadCopy(copy);
    const uint8_t* data = m_fileCache->loadFile(loadCopy);
    if (data == nullptr)
        return;
    const CachedSoundFile* entry = m_fileCache->findEntry(data);
    if (entry == nullptr) {
        m_fileCache->releaseFile(data);
        return;
    }
    // Whatever its type, the sound goes out through the speech submix and at speech volume. It
    // gets no callback, since there is no record to mark.
    IXAudio2SourceVoice* voice = newSourceVoice(data, nullptr, m_speechSubmix);
    if (voice == nullptr) {
        m_fileCache->releaseFile(data);
        return;
    }
    voice->SetVolume(getVolume(AUDIO_CATEGORY_SPEECH) * copy.getVolume());
    XAUDIO2_BUFFER buffer{};
    buffer.Flags = XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = entry->decodedSound.byteLength;
    buffer.pAudioData = data;
    voice->SubmitSourceBuffer(&buffer);
    voice->Start(0, 0);
    // From here the list holds both the voice and the file, until retireImmediateVoices finds the
    // queue empty or stopAllAudio ends them.
    m_immediateVoices.push_back({voice, data});
}

// Reads and decodes the whole file to measure it. A result of 0 can mean a missing, unreadable or
// empty file.
float XAudio2AudioManager::fileLengthMs(const AsciiString& fileName)
{
    if (TheFileSystem == nullptr)
        return 0.0f;
    File* file = TheFileSystem->openFile(fileName.str(), 0);
    if (file == nullptr)
        return 0.0f;
    std::size_t size = 0;
    const std::unique_ptr<char[]> bytes = file->readEntireAndClose(&size);
    if (bytes == nullptr || size == 0)
        return 0.0f;
    const std::optional<DecodedSound> sound = parseWave(reinterpret_cast<const uint8_t*>(bytes.get()), size);
    if (!sound)
        return 0.0f;
    // ADPCM has been expanded to 16 bits by now, so one formula serves both formats: 44100 bytes
    // of 16-bit mono are 22050 frames, or 1000 ms at 22050 Hz.
    const uint32_t bytesPerFrame = (sound->bitsPerSample / 8) * sound->channels;
    if (bytesPerFrame == 0 || sound->sampleRate == 0)
        return 0.0f;
    const uint64_t frames = sound->byteLength / bytesPerFrame;
    // Worked out in double, so fractions of a millisecond are kept, unlike in waveLengthMs.
    return static_cast<float>(static_cast<double>(frames) * 1000.0 / sound->sampleRate);
}
