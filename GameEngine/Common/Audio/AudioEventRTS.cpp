#include "GameEngine/Common/Audio/AudioEventRTS.h"

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/AudioEventServices.h"
#include "GameEngine/Common/Audio/AudioOwnerLookup.h"

namespace {

// The volume of an event that has neither its own volume nor a description.
constexpr float VolumeWithoutDescription = 0.5f;

} // namespace

AudioEventRTS::AudioEventRTS(const AsciiString& eventName, const Coord3D* position) : m_eventName(eventName)
{
    setPosition(position);
}

AudioEventRTS::AudioEventRTS(const AsciiString& eventName, ObjectID ownerId) : m_eventName(eventName)
{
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
    copyPlayData(other);
    m_ownerKind = other.m_ownerKind;
    switch (m_ownerKind) {
    case AUDIO_OWNER_POSITION:
    case AUDIO_OWNER_GONE: m_position = other.m_position; break;
    case AUDIO_OWNER_DRAWABLE:
    case AUDIO_OWNER_OBJECT: m_ownerId = other.m_ownerId; break;
    case AUDIO_OWNER_NONE: break;
    }
    return *this;
}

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

const AudioEventInfo* AudioEventRTS::getEventInfo() const
{
    if (m_eventInfo != nullptr && m_eventInfo->m_audioName != m_eventName)
        m_eventInfo = nullptr;
    return m_eventInfo;
}

void AudioEventRTS::attachToObject(ObjectID id)
{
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
    return m_ownerKind == AUDIO_OWNER_OBJECT ? static_cast<ObjectID>(m_ownerId) : INVALID_ID;
}

DrawableID AudioEventRTS::getDrawableId() const
{
    return m_ownerKind == AUDIO_OWNER_DRAWABLE ? static_cast<DrawableID>(m_ownerId) : INVALID_DRAWABLE_ID;
}

const Coord3D* AudioEventRTS::getPosition()
{
    bool found = false;
    switch (m_ownerKind) {
    case AUDIO_OWNER_POSITION:
    case AUDIO_OWNER_GONE: return &m_position;
    case AUDIO_OWNER_NONE: return nullptr;
    case AUDIO_OWNER_DRAWABLE: {
        const AudioDrawableLookup* drawables = audioDrawableLookup();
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
    if (!found)
        m_ownerKind = AUDIO_OWNER_GONE; // the last known position stays
    return &m_position;
}

int32_t AudioEventRTS::getPlayerIndex() const
{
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

float AudioEventRTS::getVolume() const
{
    if (m_volume != -1.0f)
        return m_volume;
    const AudioEventInfo* info = getEventInfo();
    return info != nullptr ? info->m_volume : VolumeWithoutDescription;
}

bool AudioEventRTS::isPositional() const
{
    const AudioEventInfo* info = getEventInfo();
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
        if (info != nullptr && (info->m_control & AC_ALL) != 0)
            ++m_soundsPlayed;
        m_playPortion = m_decayFileName.isEmpty() ? PP_Done : PP_Decay;
        break;
    }
    case PP_Decay:
    case PP_Done: m_playPortion = PP_Done; break;
    }
}
