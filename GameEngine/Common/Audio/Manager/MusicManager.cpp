/*
 * Turns admitted audio events into pooled requests that the audio manager queues. Music goes
 * straight into the queue, while a sound first passes canPlayNow, which either lets it become a
 * play request or leaves a reason for the log line. The voice counts that this decision reads
 * change through the notify calls and reset, not when a request is queued.
 */
#include "GameEngine/Common/Audio/Manager/MusicManager.h"

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/AudioWorldServices.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"

#include <cmath>

void MusicManager::addAudioEvent(AudioEventRTS* admitted)
{
    AudioRequest* request = m_audio.newRequest(true);
    request->m_kind = AR_Play;
    request->m_event = admitted;
    m_audio.appendRequest(request);
}

void MusicManager::removeAudioEvent(AudioHandle handle)
{
    AudioRequest* request = m_audio.newRequest(false);
    request->m_kind = AR_Stop;
    request->m_handle = handle;
    m_audio.appendRequest(request);
}

void SoundManager::reset()
{
    m_used2D = 0;
    m_used3D = 0;
}

void SoundManager::addAudioEvent(AudioEventRTS* admitted)
{
    // Limits of 0 and 0 mean not read yet, so while both stay 0 they are asked for again at each
    // call.
    if (m_max2D == 0 && m_max3D == 0) {
        m_max2D = m_audio.max2DSamples();
        m_max3D = m_audio.max3DSamples();
    }
    if (canPlayNow(*admitted)) {
        AudioRequest* request = m_audio.newRequest(true);
        request->m_kind = AR_Play;
        request->m_event = admitted;
        m_audio.appendRequest(request);
        return;
    }
    // The log line reads the event's name, so it has to come before the event is released.
    m_audio.audioLog("rejected %s: %s (2D %u/%u, 3D %u/%u)", admitted->getEventName().str(), m_reason.str(), m_used2D,
                     m_max2D, m_used3D, m_max3D);
    m_audio.releaseEvent(admitted);
}

void SoundManager::notify2DFinished()
{
    // The count is unsigned: a decrement at 0 would wrap to a huge number, and every later
    // free-voice test would fail.
    if (m_used2D > 0)
        --m_used2D;
}

void SoundManager::notify3DFinished()
{
    if (m_used3D > 0)
        --m_used3D;
}

bool SoundManager::refuse(const char* reason)
{
    m_reason = reason;
    return false;
}

bool SoundManager::canPlayNow(AudioEventRTS& event)
{
    // Clearing the reason first means an accepted event leaves lastRefusal() empty instead of
    // showing an older refusal.
    m_reason = AsciiString();
    const AudioEventInfo* info = event.getEventInfo();
    // The exemption covers distance and shroud only; a global or critical event still has to pass
    // the voice and limit tests below.
    const bool exempt = info != nullptr && ((info->m_type & ST_GLOBAL) != 0 || info->m_priority == AP_CRITICAL);
    if (event.isPositional() && !exempt) {
        if (const Coord3D* position = event.getPosition()) {
            const Coord3D& listener = m_audio.listenerPosition();
            const float dx = position->x - listener.x, dy = position->y - listener.y, dz = position->z - listener.z;
            const float maxRange = info != nullptr ? info->m_maxDistance : 0.0f;
            // The range is exclusive: offsets of 30, 40 and 0 give a distance of 50, which is
            // refused at a maximum of 50. Without a description the maximum is 0, so any distance
            // is refused.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) >= maxRange)
                return refuse("too far");
            const AudioWorldServices* world = audioWorldServices();
            if (info != nullptr && (info->m_type & ST_SHROUDED) != 0 && world != nullptr &&
                !world->isShroudClear(*position, world->localPlayerIndex()))
                return refuse("shroud");
        }
    }
    // An interrupting unit voice is accepted here at once, before the instance limit and the
    // free-voice test.
    if (violatesVoice(event)) {
        if (isInterrupting(event))
            return true;
        return refuse("unit already speaking");
    }
    // This stands before the second interrupt test, so an interrupting event that got past the
    // voice test is still held to its instance limit.
    if (m_audio.violatesEventLimit(event))
        return refuse("event limit");
    if (isInterrupting(event))
        return true;
    const bool freeVoice = event.isPositional() ? m_used3D < m_max3D : m_used2D < m_max2D;
    if (freeVoice || m_audio.canReplaceLowerPriority(event))
        return true;
    return refuse("no free voice");
}

bool SoundManager::violatesVoice(const AudioEventRTS& event) const
{
    const AudioEventInfo* info = event.getEventInfo();
    return info != nullptr && (info->m_type & ST_VOICE) != 0 && event.getObjectId() != INVALID_ID &&
           m_audio.isObjectSpeaking(event.getObjectId());
}

bool SoundManager::isInterrupting(const AudioEventRTS& event) const
{
    const AudioEventInfo* info = event.getEventInfo();
    return info != nullptr && (info->m_control & AC_INTERRUPT) != 0;
}
