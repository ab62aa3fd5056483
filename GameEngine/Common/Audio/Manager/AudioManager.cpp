/*
 * Turns play calls into admitted events and keeps the state that decides whether and how loudly
 * they sound. A play call runs through prepareAudioEvent, which refuses it with a reason handle or
 * returns a private copy; dispatchPreparedEvent then passes that copy to the music or sound
 * manager. Stops become entries in the request list, which the device serves. The constructor
 * registers the manager with the engine, but init must run before an event is dispatched, because
 * it reads the definitions and makes the two managers. One flag byte holds the category switches,
 * the speech block and the volume-changed mark, so admission, volume changes and device checks all
 * meet there.
 */
#include "GameEngine/Common/Audio/Manager/AudioManager.h"

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/AudioWorldServices.h"
#include "GameEngine/Common/Audio/Manager/AudioDefinitionBlocks.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

// The audio definition files, read in this order; a later definition of a name overwrites an
// earlier one.
constexpr const char* AudioDefinitionFiles[] = {
    "Data\\INI\\AudioSettings.ini", "Data\\INI\\Default\\Music.ini",
    "Data\\INI\\Music.ini",         "Data\\INI\\Default\\SoundEffects.ini",
    "Data\\INI\\SoundEffects.ini",  "Data\\INI\\Default\\Speech.ini",
    "Data\\INI\\Speech.ini",        "Data\\INI\\Default\\Voice.ini",
    "Data\\INI\\Voice.ini",         "Data\\INI\\MiscAudio.ini",
};

// The position in this list is the index that speakerTypeIndex returns and speakerTypeName takes.
// Entry 0 is also the fallback for an unknown name or index, so reordering the names changes both.
constexpr const char* SpeakerTypeNames[] = {"2 Speakers", "Headphones",   "Surround Sound",
                                            "4 Speaker",  "5.1 Surround", "7.1 Surround"};
constexpr int SpeakerTypeCount = static_cast<int>(std::size(SpeakerTypeNames));

// The categories in the order of the volume arrays.
constexpr uint32_t VolumeCategories[AudioManager::CATEGORY_COUNT] = {AUDIO_CATEGORY_MUSIC, AUDIO_CATEGORY_SOUND,
                                                                     AUDIO_CATEGORY_SOUND_3D, AUDIO_CATEGORY_SPEECH};

// Player indices that name a player.
constexpr int32_t AudioPlayerCount = 16;

// Both limits leave out the terminating null; the buffers are one char larger. The line limit
// leaves room for the prefix: "AUDIO ", at most ten digits of frame number and a space make 17,
// and 511 + 17 = 528 stays below 599, so a full text is not cut a second time.
constexpr std::size_t AudioLogTextLimit = 511;
constexpr std::size_t AudioLogLineLimit = 599;

} // namespace

void AudioManager::EventInfoDeleter::operator()(AudioEventInfo* info) const
{
    delete info; // through its pool
}

// The manager can be reached through TheAudio and the service hooks as soon as this returns, but
// the music and sound managers are still null and the user volumes still 0 until init.
AudioManager::AudioManager(AudioManagerSetup setup) : m_setup(std::move(setup))
{
    installAudioEventServices(this);
    installAudioDefinitionBlocks(*this);
    installDefaultAudioVolumeSource(this);
    TheAudio = this;
}

AudioManager::~AudioManager()
{
    // The hooks are taken down in the reverse order of the constructor, before any state is
    // released, so nothing is looked up through them while the manager comes apart.
    clearSingleton(TheAudio, this);
    removeDefaultAudioVolumeSource(this);
    removeAudioDefinitionBlocks(*this);
    removeAudioEventServices(this);
    // The list holds raw pointers, so the requests must be released by hand, and before the
    // members go, because their events may point at descriptions. Virtual calls from a destructor
    // resolve to this class, so the releaseEvent and releaseRequest defined here run, not a
    // device's override.
    clearRequests();
}

void AudioManager::init()
{
    // The files come first because they fill m_settings, from which the user volumes are taken
    // below. Without a loader the settings keep their built-in values.
    if (m_setup.definitions != nullptr)
        for (const char* file : AudioDefinitionFiles)
            m_setup.definitions->loadFile(file, DefinitionLoadMode::Overwrite, nullptr);
    m_musicManager = std::make_unique<MusicManager>(*this);
    m_soundManager = std::make_unique<SoundManager>(*this);
    // The order must match categoryIndex: music, sound, 3D sound, speech.
    m_userVolume = {m_settings.userMusicVolume, m_settings.userSoundVolume, m_settings.user3DSoundVolume,
                    m_settings.userSpeechVolume};
    // With every script factor at 1 the current volume equals the user volume, so a plain copy
    // keeps the rule volume = user * script.
    m_scriptFactor.fill(1.0f);
    m_volume = m_userVolume;
}

float AudioManager::defaultAudioVolume(AudioVolumeKind kind) const
{
    // The sign decides which kind is lowered, so at most one of them is. With -0.25, a default
    // sound volume of 0.8 gives 0.8 * 100 * 0.75 = 60 and 3D sound stays unscaled; with +0.25 it
    // is the other way round.
    const float relative = m_settings.relative2DVolume;
    switch (kind) {
    case AudioVolumeKind::Sound:
        return m_settings.defaultSoundVolume * 100.0f * (relative < 0.0f ? 1.0f + relative : 1.0f);
    case AudioVolumeKind::Sound3D:
        return m_settings.default3DSoundVolume * 100.0f * (relative > 0.0f ? 1.0f - relative : 1.0f);
    case AudioVolumeKind::Voice: return m_settings.defaultSpeechVolume * 100.0f;
    case AudioVolumeKind::Music: return m_settings.defaultMusicVolume * 100.0f;
    }
    // Reached only by a value outside the four kinds.
    return 100.0f;
}

void AudioManager::reset()
{
    m_volumeOverrides.clear();
    m_flags &= ~FLAG_UNINTERRUPTIBLE_SPEECH;
    // While the window has no focus the user volumes are 0, so a reset in that state stays silent;
    // the saved volumes are untouched and regainFocus still restores them. Requests are not
    // cleared here either.
    m_volume = m_userVolume;
    m_scriptFactor.fill(1.0f);
}

void AudioManager::update()
{
    const AudioWorldServices* world = audioWorldServices();
    AudioViewState view;
    if (world == nullptr || !world->viewState(view))
        return;
    const Coord3D& lookAt = view.lookAt;
    const Coord3D& camera = view.cameraPosition;
    // A horizontal unit vector: angle 0 gives (0, 1, 0), a quarter turn gives (-1, 0, 0).
    const Coord3D orientation{-std::sin(view.angle), std::cos(view.angle), 0.0f};

    // The listener sits on the line from the look-at point to the camera, at this fraction of the
    // way. The settings cap the fraction, and the desired height can lower it further: with the
    // look-at point at height 0, the camera at 300, a desired height of 100 and a cap of 0.5, it
    // becomes min(0.5, 100 / 300) = 0.333. The test for a positive camera height also keeps the
    // division from a zero divisor.
    float fraction = m_settings.microphoneMaxPercentageBetweenGroundAndCamera;
    const float cameraHeight = camera.z - lookAt.z;
    if (m_settings.microphoneDesiredHeightAboveTerrain < camera.z && cameraHeight > 0.0f)
        fraction = std::min(fraction, m_settings.microphoneDesiredHeightAboveTerrain / cameraHeight);
    // The listener's height is counted from the terrain under the look-at point, not from the
    // look-at point itself; in the example above it ends up 100 above the ground.
    const float ground = world->groundHeight(lookAt.x, lookAt.y);
    const Coord3D listener{lookAt.x + (camera.x - lookAt.x) * fraction, lookAt.y + (camera.y - lookAt.y) * fraction,
                           ground + cameraHeight * fraction};
    setListenerPosition(listener, orientation);

    const float amount = m_settings.zoomSoundVolumePercentageAmount;
    // This start value is the one for the far distance and beyond. With amount 0.4, near 100 and
    // far 500, a distance of 200 gives 1 - 100 / 400 * 0.4 = 0.9, and 500 or more gives 0.6. An
    // amount of 0 gives 1 at every distance.
    float factor = 1.0f - amount;
    if (amount > 0.0f) {
        const float dx = camera.x - listener.x, dy = camera.y - listener.y, dz = camera.z - listener.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float nearest = m_settings.zoomMinDistance, farthest = m_settings.zoomMaxDistance;
        // Testing the near limit first means the division below runs only when nearest <= distance
        // < farthest, so its divisor is positive even if the settings make both limits equal.
        if (distance < nearest)
            factor = 1.0f;
        else if (distance < farthest)
            factor = 1.0f - (distance - nearest) / (farthest - nearest) * amount;
    }
    // The plain factor is kept for zoomVolumeFactor; the call below works it into the 3D volume
    // and marks the volumes as changed, which happens on each update that has a view.
    m_zoomFactor = factor;
    setZoomVolumeFactor(factor);
}

bool AudioManager::isHandlePlaying(AudioHandle /*handle*/) const
{
    return true;
}

// --- Admission and requests ---------------------------------------------------------------------

const char* AudioManager::categoryOffReason(int32_t soundType) const
{
    switch (soundType) {
    case AT_Music: return isCategoryOn(AUDIO_CATEGORY_MUSIC) ? nullptr : "music off";
    case AT_Streaming: return isCategoryOn(AUDIO_CATEGORY_SPEECH) ? nullptr : "speech off";
    // The sound type does not tell 2D from 3D effects, so an effect needs both switches on;
    // turning off either one refuses them all.
    case AT_SoundEffect:
        return isCategoryOn(AUDIO_CATEGORY_SOUND) && isCategoryOn(AUDIO_CATEGORY_SOUND_3D) ? nullptr : "effects off";
    default: return nullptr;
    }
}

AudioEventRTS* AudioManager::prepareAudioEvent(AudioEventRTS& event, AudioHandle& handle)
{
    const AsciiString& name = event.getEventName();
    if (name.isEmpty() || name == "NoSound") {
        handle = AHSV_NotPlayed;
        return nullptr;
    }
    // The description is written into the caller's event, before the copy is made. An unknown name
    // leaves it null, which is caught just below.
    if (event.getEventInfo() == nullptr)
        loadEventInfo(event);
    const AudioEventInfo* info = event.getEventInfo();
    if (info == nullptr) {
        audioLog("dropped %s: no AudioEvent entry", name.str());
        handle = AHSV_NoSound;
        return nullptr;
    }
    if (const char* reason = categoryOffReason(info->m_soundType)) {
        audioLog("dropped %s: %s", name.str(), reason);
        handle = AHSV_NotPlayed;
        return nullptr;
    }
    // Only streaming events are held back; music and effects still pass while such speech plays.
    if (isUninterruptibleSpeechPlaying() && info->m_soundType == AT_Streaming) {
        audioLog("dropped %s: %s", name.str(), "uninterruptible speech playing");
        handle = AHSV_NotPlayed;
        return nullptr;
    }

    // From here on the copy is owned by this method, so a refusal below must call releaseEvent
    // before it returns null.
    auto* admitted = new AudioEventRTS(event);
    // The number is taken before the last checks, so a refusal below uses one up and the handles
    // given out can have gaps.
    admitted->setPlayingHandle(newHandle());
    admitted->generateFileName(*this);
    // The caller's event gets the chosen variant even if the copy is refused below. Callers of
    // addAudioEvent do not see it, because that method passes in a copy of its own.
    event.setVariantIndex(admitted->getVariantIndex());
    admitted->generatePlayInfo(*this);

    const auto overridden = std::find_if(m_volumeOverrides.begin(), m_volumeOverrides.end(),
                                         [&name](const VolumeOverride& entry) { return entry.name == name; });
    // Set after the play info is generated, so that an override has the last word on the volume
    // tested below.
    if (overridden != m_volumeOverrides.end())
        admitted->setVolume(overridden->volume);

    // An uninterruptible event skips the audience test and is admitted whoever it concerns.
    if (!admitted->isUninterruptible() && !isForLocalPlayer(*admitted)) {
        audioLog("dropped %s: not for the local player", name.str());
        releaseEvent(admitted);
        handle = AHSV_NotForLocal;
        return nullptr;
    }
    const float volume = admitted->getVolume();
    // This weighs the event's own volume or its override, not the category volumes, so a category
    // turned down to 0 does not refuse events here. A volume equal to the minimum passes.
    if (volume < m_settings.minSampleVolume) {
        audioLog("dropped %s: muted (volume %.3f)", name.str(), static_cast<double>(volume));
        releaseEvent(admitted);
        handle = AHSV_Muted;
        return nullptr;
    }
    handle = admitted->getPlayingHandle();
    audioLog("requested %s type=%d handle=%u file=%s", name.str(), static_cast<int>(info->m_soundType), handle,
             admitted->getFileName().str());
    return admitted;
}

void AudioManager::dispatchPreparedEvent(AudioEventRTS* admitted)
{
    // Null is accepted so that the result of prepareAudioEvent can be passed on unchecked.
    if (admitted == nullptr)
        return;
    const AudioEventInfo* info = admitted->getEventInfo();
    // An event without a description goes to the sound manager.
    if (info != nullptr && info->m_soundType == AT_Music)
        m_musicManager->addAudioEvent(admitted);
    else
        m_soundManager->addAudioEvent(admitted);
}

AudioHandle AudioManager::addAudioEvent(const AudioEventRTS& event)
{
    // Admission writes the description and the variant into the event it is given, so a const
    // event needs a scratch copy.
    AudioEventRTS caller(event);
    AudioHandle handle = AHSV_NoSound;
    if (AudioEventRTS* admitted = prepareAudioEvent(caller, handle))
        dispatchPreparedEvent(admitted);
    return handle;
}

void AudioManager::removeAudioEvent(AudioHandle handle)
{
    if (handle == AHSV_StopTheMusic || handle == AHSV_StopTheMusicFade) {
        m_musicManager->removeAudioEvent(handle);
        return;
    }
    // Numbers below the first handle are answers of admission, not sounds, so a caller may hand
    // back whatever addAudioEvent returned.
    if (handle < AHSV_FirstHandle)
        return;
    // The request carries a handle and no event, hence false. Nothing stops right here: the stop
    // waits in the list, behind requests queued earlier, until the device processes it.
    AudioRequest* request = newRequest(false);
    request->m_kind = AR_Stop;
    request->m_handle = handle;
    appendRequest(request);
}

void AudioManager::releaseEvent(AudioEventRTS* admitted)
{
    delete admitted;
}

AudioRequest* AudioManager::newRequest(bool ownsEvent)
{
    return new AudioRequest(ownsEvent);
}

void AudioManager::releaseRequest(AudioRequest* request)
{
    delete request; // through its pool
}

void AudioManager::appendRequest(AudioRequest* request)
{
    m_requests.push_back(request);
}

void AudioManager::clearRequests()
{
    for (AudioRequest* request : m_requests) {
        // The kind is tested first because a stop request carries no event to free. A play request
        // that does not own its event leaves it to its owner.
        if (request->m_kind == AR_Play && request->m_ownsEvent)
            releaseEvent(request->m_event);
        releaseRequest(request);
    }
    m_requests.clear();
}

// --- Descriptions -------------------------------------------------------------------------------

AudioEventInfo* AudioManager::newEventInfo(const AsciiString& name)
{
    // An existing description comes back with its fields as they stand, so a caller that wants a
    // fresh start must overwrite them.
    if (AudioEventInfo* existing = findEventInfo(name))
        return existing;
    auto info = std::make_unique<AudioEventInfo>();
    // The name must be set before registration, since addEventInfo looks up and indexes by it.
    info->m_audioName = name;
    return &addEventInfo(std::move(info));
}

AudioEventInfo& AudioManager::addEventInfo(std::unique_ptr<AudioEventInfo> info)
{
    if (AudioEventInfo* existing = findEventInfo(info->m_audioName)) {
        DynamicAudioEventInfo* existingDynamic = existing->asDynamic();
        const DynamicAudioEventInfo* givenDynamic = info->asDynamic();
        // The full dynamic record is copied only when both sides are dynamic. Otherwise the
        // assignment covers just the common part, and the existing description keeps its own kind,
        // which later decides whether removeDynamicEventInfos frees it.
        if (existingDynamic != nullptr && givenDynamic != nullptr)
            *existingDynamic = *givenDynamic;
        else
            *existing = *info;
        return *existing;
    }
    // The index stores a plain pointer and the list owns the object. Ownership moves through
    // release because the incoming pointer and the list use different deleter types.
    AudioEventInfo* registered = info.get();
    m_eventInfoByName.emplace(registered->m_audioName.str(), registered);
    m_eventInfos.emplace_back(info.release());
    return *registered;
}

AudioEventInfo* AudioManager::findEventInfo(const AsciiString& name) const
{
    const auto found = m_eventInfoByName.find(name.str());
    return found == m_eventInfoByName.end() ? nullptr : found->second;
}

void AudioManager::loadEventInfo(AudioEventRTS& event)
{
    // A description already set is kept. For an unknown name null is stored, so callers must test
    // getEventInfo afterwards.
    if (event.getEventInfo() == nullptr)
        event.setEventInfo(findEventInfo(event.getEventName()));
}

bool AudioManager::isValidAudioEvent(const AudioEventRTS& event)
{
    if (event.getEventName().isEmpty())
        return false;
    // The lookup writes into the event, so it runs on a copy. Only the name is judged: category
    // switches and sound files play no part.
    AudioEventRTS probe(event);
    loadEventInfo(probe);
    return probe.getEventInfo() != nullptr;
}

void AudioManager::addDynamicAudioEventInfo(DynamicAudioEventInfo* info)
{
    // Ownership passes here. If the name is already known, the given object is copied and freed,
    // so the caller must not use its pointer afterwards.
    if (info != nullptr)
        addEventInfo(std::unique_ptr<AudioEventInfo>(info));
}

void AudioManager::removeDynamicEventInfos()
{
    // The index entries go first: the names are read from the descriptions, and an entry left
    // behind would point at freed memory.
    for (const auto& info : m_eventInfos)
        if (info->isDynamic())
            m_eventInfoByName.erase(info->m_audioName.str());
    std::erase_if(m_eventInfos, [](const auto& info) { return info->isDynamic(); });
}

void AudioManager::collectEventInfosOfType(int32_t soundType, std::vector<AudioEventInfo*>& infos) const
{
    for (const auto& info : m_eventInfos)
        if (info->m_soundType == soundType)
            infos.push_back(info.get());
}

float AudioManager::eventLengthMs(const AudioEventRTS& event)
{
    // Working on a copy keeps the choice of files and play info out of the caller's event.
    AudioEventRTS copy(event);
    if (copy.getEventInfo() == nullptr)
        loadEventInfo(copy);
    if (copy.getEventInfo() == nullptr)
        return 0.0f;
    copy.generateFileName(*this);
    copy.generatePlayInfo(*this);
    return fileLengthMs(copy.getAttackFileName()) + fileLengthMs(copy.getFileName()) +
           fileLengthMs(copy.getDecayFileName());
}

bool AudioManager::isMusicPresent()
{
    const AudioEventInfo* music = nullptr;
    // The loop does not stop at the first match, so the music description defined last is the one
    // tested.
    for (const auto& info : m_eventInfos)
        if (info->m_soundType == AT_Music)
            music = info.get();
    if (music == nullptr)
        return false;
    AudioEventRTS event(music->m_audioName);
    event.setEventInfo(music);
    event.generateFileName(*this);
    return audioFileExists(event.getFileName());
}

// --- Switches and volumes -----------------------------------------------------------------------

int AudioManager::categoryIndex(uint32_t category)
{
    // The bits are tested in this order and the first match wins: a mask of sound and speech gives
    // 1. A mask with none of the three gives 3, so speech is also the fallback.
    if ((category & AUDIO_CATEGORY_MUSIC) != 0)
        return 0;
    if ((category & AUDIO_CATEGORY_SOUND) != 0)
        return 1;
    if ((category & AUDIO_CATEGORY_SOUND_3D) != 0)
        return 2;
    return 3;
}

uint8_t AudioManager::categoryFlag(uint32_t category)
{
    // The order follows categoryIndex, not the bit values of the flags.
    constexpr uint8_t flags[CATEGORY_COUNT] = {FLAG_MUSIC_ON, FLAG_SOUND_ON, FLAG_SOUND_3D_ON, FLAG_SPEECH_ON};
    return flags[categoryIndex(category)];
}

bool AudioManager::isCategoryOn(uint32_t category) const
{
    return (m_flags & categoryFlag(category)) != 0;
}

void AudioManager::setCategoryOn(bool on, uint32_t categoryMask)
{
    // categoryFlag resolves a mask to one flag only, so a mask of several categories has to be
    // taken apart here.
    for (const uint32_t category : VolumeCategories) {
        if ((categoryMask & category) == 0)
            continue;
        setFlag(categoryFlag(category), on);
    }
}

void AudioManager::setVolume(float volume, uint32_t categoryMask)
{
    for (int index = 0; index < CATEGORY_COUNT; ++index) {
        if ((categoryMask & VolumeCategories[index]) == 0)
            continue;
        if ((categoryMask & AUDIO_VOLUME_USER) != 0)
            m_userVolume[index] = volume;
        else
            m_scriptFactor[index] = volume;
        // With user volume 0.8 and script factor 0.5 the result is 0.4. The zoom factor is not
        // part of this product; for 3D sound setZoomVolumeFactor brings it back in at the next
        // update that has a view.
        m_volume[index] = m_userVolume[index] * m_scriptFactor[index];
    }
    m_flags |= FLAG_VOLUMES_CHANGED;
}

float AudioManager::getVolume(uint32_t category) const
{
    return m_volume[categoryIndex(category)];
}

void AudioManager::setZoomVolumeFactor(float factor)
{
    const int index = categoryIndex(AUDIO_CATEGORY_SOUND_3D);
    // Built from the two layers rather than from the previous result, so repeated calls do not
    // compound: 0.9 * 0.5 * 0.8 = 0.36 each time.
    m_volume[index] = std::clamp(factor * m_scriptFactor[index] * m_userVolume[index], 0.0f, 1.0f);
    m_flags |= FLAG_VOLUMES_CHANGED;
}

void AudioManager::setEventNameEnabled(const AsciiString& name, bool enabled)
{
    // Disabling is an override of 0. Enabling removes the override, so a volume set earlier for
    // that name is dropped as well.
    setEventNameVolume(name, enabled ? NO_VOLUME_OVERRIDE : 0.0f);
}

void AudioManager::setEventNameVolume(const AsciiString& name, float volume)
{
    if (name.isEmpty()) {
        m_volumeOverrides.clear();
        return;
    }
    // Sounds already playing are changed at once. Removing an override affects later admissions
    // only, as there is no value to apply to what plays.
    if (volume != NO_VOLUME_OVERRIDE)
        applyVolumeToPlaying(name, volume);
    const auto found = std::find_if(m_volumeOverrides.begin(), m_volumeOverrides.end(),
                                    [&name](const VolumeOverride& entry) { return entry.name == name; });
    // Updating in place keeps one entry per name, which the first-match searches here and in
    // prepareAudioEvent rely on.
    if (found != m_volumeOverrides.end()) {
        if (volume == NO_VOLUME_OVERRIDE)
            m_volumeOverrides.erase(found);
        else
            found->volume = volume;
    } else if (volume != NO_VOLUME_OVERRIDE) {
        m_volumeOverrides.push_back({name, volume});
    }
}

std::optional<float> AudioManager::volumeOverride(const AsciiString& name) const
{
    for (const VolumeOverride& entry : m_volumeOverrides)
        if (entry.name == name)
            return entry.volume;
    return std::nullopt;
}

void AudioManager::loseFocus()
{
    audioLog("focus lost");
    // Without this test a second loss of focus would save the muted zeros over the real volumes.
    if (m_savedFocusVolumes)
        return;
    m_savedFocusVolumes = m_userVolume;
    // Muting goes through the user layer, so script factors set meanwhile are kept and take effect
    // once the volumes return.
    setVolume(0.0f, AUDIO_CATEGORY_MUSIC | AUDIO_CATEGORY_SOUND | AUDIO_CATEGORY_SOUND_3D | AUDIO_CATEGORY_SPEECH |
                        AUDIO_VOLUME_USER);
}

void AudioManager::regainFocus()
{
    audioLog("focus regained");
    if (!m_savedFocusVolumes)
        return;
    const std::array<float, CATEGORY_COUNT> saved = *m_savedFocusVolumes;
    // Each category has its own saved value, so they are restored one by one. A user volume set
    // while the focus was away is replaced by the saved one.
    for (int index = 0; index < CATEGORY_COUNT; ++index)
        setVolume(saved[index], VolumeCategories[index] | AUDIO_VOLUME_USER);
    m_savedFocusVolumes.reset();
}

void AudioManager::setUninterruptibleSpeechPlaying(bool playing)
{
    setFlag(FLAG_UNINTERRUPTIBLE_SPEECH, playing);
}

void AudioManager::setFlag(uint8_t flag, bool on)
{
    m_flags = on ? (m_flags | flag) : (m_flags & ~flag);
}

// --- Listener, music tracks, speakers, providers -----------------------------------------------

void AudioManager::setListenerPosition(const Coord3D& position, const Coord3D& orientation)
{
    m_listenerPosition = position;
    m_listenerOrientation = orientation;
}

AsciiString AudioManager::nextTrackName(const AsciiString& name) const
{
    if (m_musicTracks.empty())
        return AsciiString();
    const auto found = std::find(m_musicTracks.begin(), m_musicTracks.end(), name);
    // For tracks A, B, C, the one after B is C, while C and an unknown name both lead to A.
    if (found == m_musicTracks.end() || std::next(found) == m_musicTracks.end())
        return m_musicTracks.front();
    return *std::next(found);
}

AsciiString AudioManager::prevTrackName(const AsciiString& name) const
{
    if (m_musicTracks.empty())
        return AsciiString();
    // The search runs backwards, so std::next is the track before: for A, B, C, B gives A, while A
    // and an unknown name give C. With a repeated name the last occurrence counts.
    const auto found = std::find(m_musicTracks.rbegin(), m_musicTracks.rend(), name);
    if (found == m_musicTracks.rend() || std::next(found) == m_musicTracks.rend())
        return m_musicTracks.back();
    return *std::next(found);
}

int AudioManager::speakerTypeIndex(const AsciiString& name) const
{
    for (int index = 0; index < SpeakerTypeCount; ++index)
        if (name == SpeakerTypeNames[index])
            return index;
    // An unknown name gets the same answer as "2 Speakers", so callers cannot tell the two apart.
    return 0;
}

AsciiString AudioManager::speakerTypeName(int index) const
{
    return SpeakerTypeNames[index >= 0 && index < SpeakerTypeCount ? index : 0];
}

void AudioManager::setProviderHardware(bool hardware)
{
    setFlag(FLAG_PROVIDER_HARDWARE, hardware);
}

void AudioManager::setSpeakerMatches3D(bool matches)
{
    setFlag(FLAG_SPEAKER_MATCHES_3D, matches);
}

void AudioManager::refreshDeviceFlags()
{
    // The flags are stored answers; isProviderHardware and speakerMatches3D do not ask the device
    // again, so this must run after the provider or speaker type changes.
    setProviderHardware(checkProviderHardware());
    setSpeakerMatches3D(checkSpeakerMatches3D());
}

bool AudioManager::checkProviderHardware() const
{
    const AsciiString selected = providerName(selectedProvider());
    return std::any_of(std::begin(m_settings.preferred3DHW), std::end(m_settings.preferred3DHW),
                       [&selected](const AsciiString& name) { return name == selected; });
}

bool AudioManager::checkSpeakerMatches3D() const
{
    return speakerType() == m_settings.default3DSpeakerType;
}

// --- Local player -------------------------------------------------------------------------------

bool AudioManager::isForLocalPlayer(AudioEventRTS& event) const
{
    const AudioEventInfo* info = event.getEventInfo();
    if (info == nullptr || info->m_soundType == AT_Music)
        return true;
    const uint32_t type = info->m_type;
    // A sound with no audience bit is treated like one for everyone.
    if ((type & (ST_PLAYER | ST_ALLIES | ST_ENEMIES | ST_EVERYONE)) == 0 || (type & ST_EVERYONE) != 0)
        return true;

    const int32_t index = event.getPlayerIndex();
    const bool hasPlayer = index >= 0 && index < AudioPlayerCount;
    // Without a valid owner no relationship can be worked out, so only an interface sound marked
    // for the player is heard.
    if (!hasPlayer)
        return (type & ST_PLAYER) != 0 && (type & ST_UI) != 0;

    const AudioWorldServices* world = audioWorldServices();
    // A missing world leaves the listener at -1. The tests below check for a negative listener
    // before they touch world, so it is not dereferenced when null. A local player no longer in
    // play hears as the player being observed.
    int32_t listener = world != nullptr ? world->localPlayerIndex() : -1;
    if (listener >= 0 && !world->isPlayerInPlay(listener))
        listener = world->observedPlayerIndex();
    if (listener < 0 || !world->hasDefaultTeam(listener))
        return false;
    // The audience bits are tested in order and the first one set decides: a sound for both player
    // and allies is heard by its owner alone.
    if ((type & ST_PLAYER) != 0)
        return listener == index;
    // The owner is left out explicitly, so a sound marked for allies alone is not heard by the
    // player it belongs to.
    if ((type & ST_ALLIES) != 0)
        return listener != index && world->relationshipToDefaultTeam(index, listener) == AudioRelationship::Allies;
    if ((type & ST_ENEMIES) != 0)
        return world->relationshipToDefaultTeam(index, listener) == AudioRelationship::Enemies;
    return false;
}

// --- Records and diagnostics --------------------------------------------------------------------

bool AudioManager::audioFileExists(const AsciiString& path) const
{
    return m_setup.definitions != nullptr && !path.isEmpty() && m_setup.definitions->fileExists(path.str());
}

AsciiString AudioManager::audioLanguageName() const
{
    // Calling an empty std::function throws, so a setup without a language source is answered with
    // an empty name.
    return m_setup.languageName ? AsciiString(m_setup.languageName().c_str()) : AsciiString();
}

void AudioManager::audioLog(const char* format, ...) const
{
    // Tested before any formatting, so calls on the admission path cost little while the log is
    // off.
    if (!isAudioLogOn())
        return;
    char text[AudioLogTextLimit + 1];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut at the buffer's end and still terminated.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    const AudioWorldServices* world = audioWorldServices();
    // Lines written while there is no world carry frame 0.
    const uint32_t frame = world != nullptr ? world->logicFrame() : 0;
    char line[AudioLogLineLimit + 1];
    std::snprintf(line, sizeof line, "AUDIO %u %s", frame, text);
    writeAudioLogLine(line);
}

void AudioManager::writeAudioLogLine(const char* line) const
{
    writeLogLine(line);
}
