#include "GameEngine/Common/Audio/AudioEventRTS.h"

#include "GameEngine/Common/Audio/AudioEventServices.h"

void AudioEventRTS::setEventName(const AsciiString& name)
{
    if (name == m_eventName)
        return;
    m_eventName = name;
    m_eventInfo = nullptr;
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

bool AudioEventRTS::isPlaying() const
{
    const AudioEventServices* services = audioEventServices();
    return services != nullptr && services->isHandlePlaying(m_playingHandle);
}
