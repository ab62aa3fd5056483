// A drawable's ambient sound: the looping or one-shot event that follows it, chosen from the
// template by the body's damage state or replaced by a custom description; the two on/off switches
// and the keep-alive of endless loops. Playing, positioning and voices are the audio manager's.
// Audio handles and descriptions are local to this machine: nothing here reaches the simulation.
#include "GameEngine/GameClient/Drawable/Drawable.h"

#include "GameEngine/Common/Audio/DynamicAudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"

#include <cstdio>
#include <memory>

namespace {

// Picks, starts and stops a drawable's ambient event on the local audio manager. Control funnels
// into startAmbientSoundForState, which stops the previous handle, fills m_ambientSound from the
// custom description or the template, and submits it if it passes the loop and distance checks.
// Both switches must be on for startAmbientSound to go further, so the setters for custom sounds
// can call it without testing them. An event that was filled but not submitted stays in
// m_ambientSound, which lets keepAmbientSoundAlive try again later.
constexpr int32_t STATE_PRISTINE = 0;
constexpr int32_t STATE_RUBBLE = 3;

// Holds the marker behind a function so that it is made on first use and can be destroyed on
// request by releaseAmbientStatics.
std::unique_ptr<DynamicAudioEventInfo>& markerSlot()
{
    static std::unique_ptr<DynamicAudioEventInfo> marker;
    return marker;
}

bool loopsForever(const AudioEventInfo& info)
{
    // A loop count of 0 stands for endless here. An event with AC_LOOP and a count of 3 ends by
    // itself and so is not permanent.
    return (info.m_control & AC_LOOP) != 0 && info.m_loopCount == 0;
}

} // namespace

// The marker is recognised by its address alone, and its contents are not read when a sound is
// chosen. After releaseAmbientStatics the next call makes a new object, so a pointer taken earlier
// must not be compared with it.
DynamicAudioEventInfo* Drawable::noAmbientSoundMarker()
{
    std::unique_ptr<DynamicAudioEventInfo>& marker = markerSlot();
    if (marker == nullptr)
        marker = std::make_unique<DynamicAudioEventInfo>();
    return marker.get();
}

const AudioEventRTS* Drawable::ambientSound() const
{
    return m_ambientSound != nullptr ? &m_ambientSound->m_event : nullptr;
}

void Drawable::stopAmbientHandle()
{
    if (m_ambientSound != nullptr && TheAudio != nullptr)
        TheAudio->removeAudioEvent(m_ambientSound->m_event.getPlayingHandle());
}

void Drawable::silenceAmbientSound()
{
    stopAmbientHandle();
}

void Drawable::startAmbientSound(bool onlyIfPermanent)
{
    if (!m_ambientSoundEnabled || !m_ambientSoundEnabledByScript)
        return;
    // Stopped before the new state is worked out, so the old sound ends even if nothing is started
    // in its place.
    stopAmbientHandle();
    // A drawable without an object or body module counts as undamaged.
    int32_t state = STATE_PRISTINE;
    if (m_object != nullptr && m_object->getBodyModule() != nullptr)
        state = static_cast<int32_t>(m_object->getBodyModule()->getDamageState());
    const int32_t timeOfDay = TheWritableGlobalData != nullptr ? TheWritableGlobalData->timeOfDay : 2;
    startAmbientSoundForState(state, timeOfDay, onlyIfPermanent);
}

const AudioEventRTS& Drawable::baseAmbientSoundForState(int32_t damageState) const
{
    // A static empty event, because the method returns a reference that must outlive the call.
    static const AudioEventRTS none;
    const ThingTemplate* thing = resolvedTemplate();
    if (thing == nullptr)
        return none;
    switch (damageState) {
    case 1: return thing->getAudio(TTAUDIO_soundAmbientDamaged);
    case 2: return thing->getAudio(TTAUDIO_soundAmbientReallyDamaged);
    case 3: return thing->getAudio(TTAUDIO_soundAmbientRubble);
    // State 0 and any value outside 1 to 3 use the pristine sound.
    default: return thing->getAudio(TTAUDIO_soundAmbient);
    }
}

const AudioEventInfo* Drawable::baseAmbientSoundInfo() const
{
    const AudioEventRTS& pristine = baseAmbientSoundForState(STATE_PRISTINE);
    // The template's event may carry just a name. In that case the description is looked up by
    // name, and the result is null without a name or an audio manager.
    if (pristine.getEventInfo() != nullptr)
        return pristine.getEventInfo();
    return TheAudio != nullptr && !pristine.getEventName().isEmpty() ? TheAudio->findEventInfo(pristine.getEventName())
                                                                     : nullptr;
}

void Drawable::startAmbientSoundForState(int32_t damageState, int32_t timeOfDay, bool onlyIfPermanent)
{
    stopAmbientHandle();
    if (TheAudio == nullptr)
        return;

    // Rubble ignores the custom description, so a drawable whose sound was replaced or switched
    // off still uses its template's rubble sound.
    if (damageState != STATE_RUBBLE && m_customAmbientSound != nullptr) {
        if (m_customAmbientSound == noAmbientSoundMarker())
            return;
        if (m_ambientSound == nullptr)
            m_ambientSound = new DynamicAudioEventRTS();
        m_ambientSound->m_event.setEventName(m_customAmbientSound->m_audioName);
        m_ambientSound->m_event.setEventInfo(m_customAmbientSound);
    } else {
        const AudioEventRTS* chosen = &baseAmbientSoundForState(damageState);
        if (chosen->getEventName().isEmpty()) {
            // A damaged state without a sound of its own borrows the pristine one. Rubble does
            // not: without its own sound it stays silent.
            if (damageState == STATE_PRISTINE || damageState == STATE_RUBBLE)
                return;
            chosen = &baseAmbientSoundForState(STATE_PRISTINE);
            if (chosen->getEventName().isEmpty())
                return;
        }
        if (m_ambientSound == nullptr)
            m_ambientSound = new DynamicAudioEventRTS();
        m_ambientSound->m_event = *chosen;
    }

    AudioEventRTS& sound = m_ambientSound->m_event;
    TheAudio->loadEventInfo(sound);
    const AudioEventInfo* info = sound.getEventInfo();
    if (info == nullptr) {
        // Without a description the event is useless. Deleting it makes keepAmbientSoundAlive
        // return early, while resumeAmbientSound sees null and tries afresh.
        delete m_ambientSound;
        m_ambientSound = nullptr;
        return;
    }
    if (onlyIfPermanent && !loopsForever(*info))
        return;
    // Global and critical sounds skip the distance test.
    if ((info->m_type & ST_GLOBAL) == 0 && info->m_priority != AP_CRITICAL) {
        const Coord3D& listener = TheAudio->listenerPosition();
        const Coord3D* at = m_object != nullptr ? m_object->getPosition() : getPosition();
        const float dx = listener.x - at->x;
        const float dy = listener.y - at->y;
        const float dz = listener.z - at->z;
        // Compares squares to avoid a root. With a maximum distance of 200 and an offset of (120,
        // 160, 0), 40000 < 40000 is false, so a sound exactly at the limit is not started. The
        // negated form also rejects a NaN distance.
        if (!(dx * dx + dy * dy + dz * dz < info->m_maxDistance * info->m_maxDistance))
            return;
    }
    sound.setDrawableId(drawableId());
    sound.setTimeOfDay(timeOfDay);
    // The handle must be stored, since stopAmbientHandle can remove the sound by nothing else.
    sound.setPlayingHandle(TheAudio->addAudioEvent(sound));
}

void Drawable::enableAmbientSound(bool enable)
{
    // An unchanged value returns early, so enabling twice does not restart a running sound. The
    // script switch has no such test and restarts it.
    if (enable == m_ambientSoundEnabled)
        return;
    m_ambientSoundEnabled = enable;
    if (enable) {
        if (m_ambientSoundEnabledByScript)
            startAmbientSound();
    } else {
        stopAmbientHandle();
    }
}

void Drawable::enableAmbientSoundFromScript(bool enable)
{
    m_ambientSoundEnabledByScript = enable;
    if (enable) {
        if (m_ambientSoundEnabled)
            startAmbientSound();
    } else {
        stopAmbientHandle();
    }
}

void Drawable::setCustomAmbientSound(DynamicAudioEventInfo* description)
{
    // The event lets go of its description first, so it does not go on pointing at one that is
    // being replaced. The new description is stored by pointer, not copied, and has to stay alive
    // while it is set. Passing null brings back the template's sound.
    if (m_ambientSound != nullptr)
        m_ambientSound->m_event.setEventInfo(nullptr);
    stopAmbientHandle();
    m_customAmbientSound = description;
    startAmbientSound();
}

void Drawable::setCustomAmbientSoundNone()
{
    if (m_ambientSound != nullptr)
        m_ambientSound->m_event.setEventInfo(nullptr);
    stopAmbientHandle();
    // Nothing is restarted, because the marker would make the start return at once for any state
    // but rubble.
    m_customAmbientSound = noAmbientSoundMarker();
}

void Drawable::clearCustomAmbientSound(bool restart)
{
    if (m_ambientSound != nullptr)
        m_ambientSound->m_event.setEventInfo(nullptr);
    stopAmbientHandle();
    m_customAmbientSound = nullptr;
    if (restart)
        startAmbientSound();
}

void Drawable::nameCustomAmbientInfo(DynamicAudioEventInfo& description) const
{
    char prefix[32];
    // For drawable 42 and a sound named Wind the result is " CUSTOM 42 Wind", which keeps the
    // descriptions of different drawables apart by name. A ten-digit id needs 20 bytes with the
    // terminator, so 32 are enough.
    std::snprintf(prefix, sizeof(prefix), " CUSTOM %u ", static_cast<unsigned>(drawableId()));
    AsciiString name(prefix);
    name.concat(description.m_audioName.str());
    description.overrideEventName(name);
}

void Drawable::resumeAmbientSound()
{
    if (!m_ambientSoundEnabled || !m_ambientSoundEnabledByScript)
        return;
    // Starts when there is no event yet, or when a named one has stopped playing. A sound that is
    // still playing is left alone.
    if (m_ambientSound == nullptr ||
        (!m_ambientSound->m_event.getEventName().isEmpty() && !m_ambientSound->m_event.isPlaying()))
        startAmbientSound();
}

void Drawable::keepAmbientSoundAlive()
{
    if (m_ambientSound == nullptr || !m_ambientSoundEnabled || !m_ambientSoundEnabledByScript || TheAudio == nullptr)
        return;
    AudioEventRTS& sound = m_ambientSound->m_event;
    if (sound.getEventName().isEmpty() || sound.isPlaying())
        return;
    TheAudio->loadEventInfo(sound);
    const AudioEventInfo* info = sound.getEventInfo();
    // Endless loops that fell silent, for instance because the listener was out of range, are
    // started again. Finished one-shot sounds stay finished. A missing description also goes
    // through the start, which then deletes the event.
    if (info == nullptr || loopsForever(*info))
        startAmbientSound();
}

void Drawable::releaseAmbientStatics()
{
    markerSlot().reset();
}
