/*
 * Carries one sound from its name and owner to the files and random factors used to play it. The
 * owner kind selects which owner field counts: m_position for a position or a lost owner,
 * m_ownerId for an object or a drawable. The description is a borrowed pointer that is checked
 * against the event name at each use, so it has to be attached before generateFileName and
 * generatePlayInfo can do anything. Those two do not read each other's results; decreaseLoopCount
 * and advancePlayPortion then step through what generatePlayInfo set up.
 */
#include "GameEngine/Common/Audio/AudioEventRTS.h"

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/AudioEventServices.h"
#include "GameEngine/Common/Audio/AudioOwnerLookup.h"
#include "GameEngine/Common/Audio/AudioSettings.h"
#include "GameEngine/Common/System/RandomValue.h"

#include <cstring>
#include <vector>

namespace {

// "<AudioRoot>\<type folder>\", with "<language>\" after it when localized.
AsciiString audioFilePrefix(const AudioFileNaming& naming, int32_t soundType, bool localized)
{
    const AudioSettings& settings = naming.audioSettings();
    const AsciiString& folder = soundType == AT_Music       ? settings.musicFolder
                                : soundType == AT_Streaming ? settings.streamingFolder
                                                            : settings.soundsFolder;
    AsciiString prefix = settings.audioRoot;
    prefix.concat("\\");
    prefix.concat(folder);
    prefix.concat("\\");
    if (localized) {
        prefix.concat(naming.audioLanguageName());
        prefix.concat("\\");
    }
    return prefix;
}

// "" for music, else "." and the sounds extension.
AsciiString audioFileSuffix(const AudioFileNaming& naming, int32_t soundType)
{
    AsciiString suffix;
    // Music reaches this only through its attack and decay lists, since generateFileName returns
    // before the suffix for music and streaming.
    if (soundType != AT_Music) {
        suffix = ".";
        suffix.concat(naming.audioSettings().soundsExtension);
    }
    return suffix;
}

// The localized copy of `path` when the file system has it, else `path`.
AsciiString localizedAudioPath(const AudioFileNaming& naming, int32_t soundType, const AsciiString& path)
{
    const char* slash = std::strrchr(path.str(), '\\');
    if (slash == nullptr)
        return path;
    AsciiString candidate = audioFilePrefix(naming, soundType, true);
    // Only the part after the last backslash is kept, so a subfolder inside the sound's name is
    // not looked for under the language folder.
    candidate.concat(slash + 1);
    return naming.audioFileExists(candidate) ? candidate : path;
}

// Prefix, a random entry of `names` and the suffix, localized; `names` is not empty.
AsciiString randomAudioFile(const AudioFileNaming& naming, int32_t soundType, const std::vector<AsciiString>& names)
{
    // The upper bound is the last index. An empty list would make it -1, which is why callers test
    // for that first.
    const int entry = getAudioRandomInt(0, static_cast<int>(names.size()) - 1);
    AsciiString path = audioFilePrefix(naming, soundType, false);
    path.concat(names[static_cast<std::size_t>(entry)]);
    path.concat(audioFileSuffix(naming, soundType));
    return localizedAudioPath(naming, soundType, path);
}

} // namespace

AudioEventRTS::AudioEventRTS(const AsciiString& eventName, const Coord3D* position) : m_eventName(eventName)
{
    // The member initializers have already set the kind to AUDIO_OWNER_NONE, so a non-null
    // position is accepted here.
    setPosition(position);
}

AudioEventRTS::AudioEventRTS(const AsciiString& eventName, ObjectID ownerId) : m_eventName(eventName)
{
    // attachToObject does not reject INVALID_ID itself; without this test the event would become
    // object-owned with no object.
    if (ownerId != INVALID_ID)
        attachToObject(ownerId);
}

AudioEventRTS::AudioEventRTS(const AudioEventRTS& other)
{
    *this = other;
}

AudioEventRTS& AudioEventRTS::operator=(const AudioEventRTS& other)
{
    if (this == &other)
        return *this;
    // The description pointer is shared with the source, not cloned, so both events depend on the
    // same description staying alive.
    copyPlayData(other);
    m_ownerKind = other.m_ownerKind;
    // The field that the kind does not use keeps the target's old value. A copy of an object-owned
    // event therefore has no position from its source until getPosition looks the object up.
    switch (m_ownerKind) {
    case AUDIO_OWNER_POSITION:
    case AUDIO_OWNER_GONE: m_position = other.m_position; break;
    case AUDIO_OWNER_DRAWABLE:
    case AUDIO_OWNER_OBJECT: m_ownerId = other.m_ownerId; break;
    case AUDIO_OWNER_NONE: break;
    }
    return *this;
}

// The copy constructor and the assignment both rely on this list, so a new play field must be
// added here or copies silently lose it.
void AudioEventRTS::copyPlayData(const AudioEventRTS& other)
{
    m_fileName = other.m_fileName;
    m_eventInfo = other.m_eventInfo;
    m_playingHandle = other.m_playingHandle;
    m_handleToReplace = other.m_handleToReplace;
    m_eventName = other.m_eventName;
    m_attackFileName = other.m_attackFileName;
    m_decayFileName = other.m_decayFileName;
    m_volume = other.m_volume;
    m_timeOfDay = other.m_timeOfDay;
    m_logicalAudio = other.m_logicalAudio;
    m_uninterruptible = other.m_uninterruptible;
    m_shouldFade = other.m_shouldFade;
    m_pitch = other.m_pitch;
    m_volumeShift = other.m_volumeShift;
    m_delay = other.m_delay;
    m_loopCount = other.m_loopCount;
    m_variantIndex = other.m_variantIndex;
    m_soundsPlayed = other.m_soundsPlayed;
    m_playerIndex = other.m_playerIndex;
    m_playPortion = other.m_playPortion;
}

void AudioEventRTS::setEventName(const AsciiString& name)
{
    if (name == m_eventName)
        return;
    m_eventName = name;
    m_eventInfo = nullptr;
}

void AudioEventRTS::setEventInfo(const AudioEventInfo* info)
{
    // A description with another name is stored all the same, but the next getEventInfo drops it.
    m_eventInfo = info;
    // Sharing the description's text lets each later look-up compare one pointer, not the names.
    if (info != nullptr && info->m_audioName == m_eventName)
        m_eventName = info->m_audioName;
}

const AudioEventInfo* AudioEventRTS::checkedEventInfo() const
{
    // Reached when the two names do not share one text buffer. Equal text in separate buffers
    // keeps the description; a real difference clears the mutable pointer, so later calls return
    // null at once.
    if (m_eventInfo != nullptr && m_eventInfo->m_audioName != m_eventName)
        m_eventInfo = nullptr;
    return m_eventInfo;
}

void AudioEventRTS::attachToObject(ObjectID id)
{
    // An event that already follows an object may switch to another one. After AUDIO_OWNER_GONE
    // none of the three owner setters takes effect; only assigning another event changes the kind.
    if (m_ownerKind != AUDIO_OWNER_OBJECT && m_ownerKind != AUDIO_OWNER_NONE)
        return;
    m_ownerId = id;
    m_ownerKind = AUDIO_OWNER_OBJECT;
}

void AudioEventRTS::setDrawableId(DrawableID id)
{
    if (m_ownerKind != AUDIO_OWNER_DRAWABLE && m_ownerKind != AUDIO_OWNER_NONE)
        return;
    m_ownerId = id;
    m_ownerKind = AUDIO_OWNER_DRAWABLE;
}

void AudioEventRTS::setPosition(const Coord3D* position)
{
    if (position == nullptr)
        return;
    if (m_ownerKind != AUDIO_OWNER_POSITION && m_ownerKind != AUDIO_OWNER_NONE)
        return;
    m_position = *position;
    m_ownerKind = AUDIO_OWNER_POSITION;
}

ObjectID AudioEventRTS::getObjectId() const
{
    // Object and drawable ids share m_ownerId, so the kind must be tested first or a drawable's id
    // would be taken for an object's.
    return m_ownerKind == AUDIO_OWNER_OBJECT ? static_cast<ObjectID>(m_ownerId) : INVALID_ID;
}

DrawableID AudioEventRTS::getDrawableId() const
{
    return m_ownerKind == AUDIO_OWNER_DRAWABLE ? static_cast<DrawableID>(m_ownerId) : INVALID_DRAWABLE_ID;
}

const Coord3D* AudioEventRTS::ownerPosition()
{
    bool found = false;
    switch (m_ownerKind) {
    case AUDIO_OWNER_POSITION:
    case AUDIO_OWNER_GONE: return &m_position;
    case AUDIO_OWNER_NONE: return nullptr;
    case AUDIO_OWNER_DRAWABLE: {
        const AudioDrawableLookup* drawables = audioDrawableLookup();
        // The look-up writes directly into m_position, which is how the last known position stays
        // current. A missing look-up service counts as an owner not found.
        found = drawables != nullptr && drawables->drawablePosition(static_cast<DrawableID>(m_ownerId), m_position);
        break;
    }
    case AUDIO_OWNER_OBJECT: {
        const AudioObjectLookup* objects = audioObjectLookup();
        found = m_ownerId != INVALID_ID && objects != nullptr &&
                objects->objectPosition(static_cast<ObjectID>(m_ownerId), m_position);
        break;
    }
    }
    // This is final: getPosition then answers from m_position without another look-up, even if the
    // id could be found again later.
    if (!found)
        m_ownerKind = AUDIO_OWNER_GONE; // the last known position stays
    return &m_position;
}

int32_t AudioEventRTS::getPlayerIndex() const
{
    // Both owner kinds are reduced to one object id before the player is asked for. A drawable
    // whose object is controlled by player 2 gives 2, whatever m_playerIndex holds. The owner kind
    // is not changed here, even when nothing is found.
    ObjectID object = INVALID_ID;
    if (m_ownerKind == AUDIO_OWNER_OBJECT) {
        object = static_cast<ObjectID>(m_ownerId);
    } else if (m_ownerKind == AUDIO_OWNER_DRAWABLE && m_ownerId != INVALID_DRAWABLE_ID) {
        if (const AudioDrawableLookup* drawables = audioDrawableLookup())
            object = drawables->drawableObjectId(static_cast<DrawableID>(m_ownerId));
    }
    const AudioObjectLookup* objects = audioObjectLookup();
    if (object == INVALID_ID || objects == nullptr)
        return m_playerIndex;
    const int32_t controlling = objects->controllingPlayerIndex(object);
    return controlling >= 0 ? controlling : m_playerIndex;
}

bool AudioEventRTS::isPositional() const
{
    const AudioEventInfo* info = getEventInfo();
    // A description without WORLD rules out placement even when the event has a position.
    if (info != nullptr && (info->m_type & ST_WORLD) == 0)
        return false;
    if (m_ownerKind == AUDIO_OWNER_NONE)
        return false;
    return m_ownerKind == AUDIO_OWNER_POSITION || m_ownerId != 0;
}

bool AudioEventRTS::isPlaying() const
{
    const AudioEventServices* services = audioEventServices();
    return services != nullptr && services->isHandlePlaying(m_playingHandle);
}

void AudioEventRTS::decreaseLoopCount()
{
    // The count skips 0 because 0 means forever: 3 goes to 2, 1 and then -1.
    if (m_loopCount == 1)
        m_loopCount = -1;
    else if (m_loopCount > 1)
        --m_loopCount;
}

void AudioEventRTS::advancePlayPortion()
{
    switch (m_playPortion) {
    case PP_Attack: m_playPortion = PP_Sound; break;
    case PP_Sound: {
        const AudioEventInfo* info = getEventInfo();
        // The count carries on over repeated plays, as generatePlayInfo does not reset it.
        if (info != nullptr && (info->m_control & AC_ALL) != 0)
            ++m_soundsPlayed;
        m_playPortion = m_decayFileName.isEmpty() ? PP_Done : PP_Decay;
        break;
    }
    case PP_Decay:
    case PP_Done: m_playPortion = PP_Done; break;
    }
}

void AudioEventRTS::generateFileName(const AudioFileNaming& naming)
{
    const AudioEventInfo* info = getEventInfo();
    if (info == nullptr)
        return;
    const int32_t soundType = info->m_soundType;
    AsciiString path = audioFilePrefix(naming, soundType, false);
    // The file name is used without a suffix, so m_filename must include its extension. Variant
    // and delay stay untouched on this path.
    if (soundType == AT_Music || soundType == AT_Streaming) {
        path.concat(info->m_filename);
        m_fileName = localizedAudioPath(naming, soundType, path);
        return;
    }
    const int count = static_cast<int>(info->m_sounds.size());
    if (count == 0) {
        // Clearing the name keeps a file chosen earlier from being played again.
        m_fileName = AsciiString();
        return;
    }
    int chosen = 0;
    if ((info->m_control & AC_RANDOM) != 0) {
        chosen = getAudioRandomInt(0, count - 1);
        // A repeated draw moves on to the next variant, wrapping at the end: with 4 variants, last
        // 3 and drawn 3, the choice is 0. With two variants this step would force strict
        // alternation, so repeats are allowed there.
        if (chosen == m_variantIndex && count >= 3)
            chosen = (chosen + 1) % count;
        m_variantIndex = chosen;
    } else {
        // The index starts at -1, so the first play takes variant 0. It keeps counting up and only
        // the remainder is used: with 3 variants, index 3 gives variant 0 again.
        ++m_variantIndex;
        chosen = m_variantIndex % count;
    }
    path.concat(info->m_sounds[static_cast<std::size_t>(chosen)]);
    path.concat(audioFileSuffix(naming, soundType));
    m_fileName = localizedAudioPath(naming, soundType, path);
    m_delay = getAudioRandomReal(static_cast<float>(info->m_delayMin), static_cast<float>(info->m_delayMax));
}

void AudioEventRTS::generatePlayInfo(const AudioFileNaming& naming)
{
    const AudioEventInfo* info = getEventInfo();
    if (info == nullptr)
        return;
    m_pitch = getAudioRandomReal(info->m_pitchShiftMin, info->m_pitchShiftMax);
    // The result is a factor, not an offset: a shift of -0.25 draws between 0.75 and 1.
    m_volumeShift = getAudioRandomReal(1.0f + info->m_volumeShift, 1.0f);
    m_loopCount = info->m_loopCount;
    // Play starts at the attack unless the description has no attack sounds, in which case the
    // branch below moves it straight to the sound.
    m_playPortion = PP_Attack;
    if (!info->m_attackSounds.empty())
        m_attackFileName = randomAudioFile(naming, info->m_soundType, info->m_attackSounds);
    else
        m_playPortion = PP_Sound;
    if (!info->m_decaySounds.empty())
        m_decayFileName = randomAudioFile(naming, info->m_soundType, info->m_decaySounds);
    m_logicalAudio = false;
}
