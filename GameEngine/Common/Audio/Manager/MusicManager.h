#pragma once
// MusicManager and SoundManager: the two queues between the audio manager's admission and the
// device. The music manager turns music plays and stops into requests. The sound manager decides
// whether an admitted speech or sound effect may play now (distance, shroud, the unit's voice, the
// event's instance limit and the free 2D and 3D voices) and counts the voices in use, which the
// device reports to it. A refused event is released and, with the audio log on, logged with its
// reason.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/LogicAudioQueue.h" // AudioHandle

#include <cstdint>

class AudioEventRTS;
class AudioManager;

class MusicManager {
public:
    explicit MusicManager(AudioManager& audio) : m_audio(audio) {}
    virtual ~MusicManager() = default;
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    // A play request that owns the admitted event.
    virtual void addAudioEvent(AudioEventRTS* admitted);
    // A stop request for the handle (4 stops the music at once, 5 fades it out).
    virtual void removeAudioEvent(AudioHandle handle);

private:
    AudioManager& m_audio;
};

// Owned by the audio manager; never registered with the engine's subsystem list.
class SoundManager : public SubsystemInterface {
public:
    explicit SoundManager(AudioManager& audio) : m_audio(audio) {}

    void reset() override; // no voices in use

    // Takes the admitted event: a play request when it may play now, else it is released. The voice
    // limits are read from the audio manager at the first call.
    virtual void addAudioEvent(AudioEventRTS* admitted);
    virtual void notify2DStarted() { ++m_used2D; }
    virtual void notify3DStarted() { ++m_used3D; }
    virtual void notify2DFinished();
    virtual void notify3DFinished();
    virtual uint32_t free2DVoices() const { return m_max2D - m_used2D; }
    virtual uint32_t free3DVoices() const { return m_max3D - m_used3D; }
    // Whether the event may play now; a refusal leaves its reason in lastRefusal().
    virtual bool canPlayNow(AudioEventRTS& event);
    // A unit voice whose owner object is already speaking.
    virtual bool violatesVoice(const AudioEventRTS& event) const;
    // The description's Control has INTERRUPT.
    virtual bool isInterrupting(const AudioEventRTS& event) const;

    const AsciiString& lastRefusal() const { return m_reason; }
    uint32_t used2D() const { return m_used2D; }
    uint32_t used3D() const { return m_used3D; }
    uint32_t max2D() const { return m_max2D; }
    uint32_t max3D() const { return m_max3D; }

private:
    bool refuse(const char* reason);

    AudioManager& m_audio;
    uint32_t m_max2D = 0;
    uint32_t m_max3D = 0;
    uint32_t m_used2D = 0;
    uint32_t m_used3D = 0;
    AsciiString m_reason;
};
