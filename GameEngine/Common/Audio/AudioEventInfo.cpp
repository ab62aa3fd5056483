/*
 * Applies per-object changes to a copied sound description and moves them through a save. Each
 * override method sets its bit in m_overrideBits and writes the new value straight into the
 * inherited field, so code that reads the description needs no knowledge of overrides. The mask
 * then tells xferOverrides which fields to transfer and baseEventName which name to return. The
 * name tables pair text with the enum values of the header by position.
 */
#include "GameEngine/Common/Audio/AudioEventInfo.h"

#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

// The position of a name is the AudioPriority value, and that value goes into saves. A name added
// after CRITICAL also needs the limit in xferOverrides raised.
const char* const AudioPriorityNames[] = {"LOWEST", "LOW", "NORMAL", "HIGH", "CRITICAL", nullptr};

const char* const SoundTypeNames[] = {"UI",     "WORLD",  "SHROUDED", "GLOBAL",   "VOICE",
                                      "PLAYER", "ALLIES", "ENEMIES",  "EVERYONE", nullptr};

const char* const AudioControlNames[] = {"LOOP", "RANDOM", "ALL", "POSTDELAY", "INTERRUPT", nullptr};

void DynamicAudioEventInfo::overrideEventName(const AsciiString& name)
{
    // The old name has to be kept before m_audioName is overwritten below.
    m_baseName = m_audioName;
    m_overrideBits |= OVERRIDE_NAME;
    m_audioName = name;
}

void DynamicAudioEventInfo::overrideLoopFlag(bool loop)
{
    m_overrideBits |= OVERRIDE_LOOP_FLAG;
    setLoopControl(loop);
}

void DynamicAudioEventInfo::setLoopControl(bool loop)
{
    if (loop)
        m_control |= AC_LOOP;
    else
        m_control &= ~AC_LOOP;
}

void DynamicAudioEventInfo::overrideLoopCount(int32_t count)
{
    m_overrideBits |= OVERRIDE_LOOP_COUNT;
    m_loopCount = count;
}

void DynamicAudioEventInfo::overrideVolume(float volume)
{
    m_overrideBits |= OVERRIDE_VOLUME;
    m_volume = volume;
}

void DynamicAudioEventInfo::overrideMinVolume(float volume)
{
    m_overrideBits |= OVERRIDE_MIN_VOLUME;
    m_minVolume = volume;
}

void DynamicAudioEventInfo::overrideMinRange(float range)
{
    m_overrideBits |= OVERRIDE_MIN_RANGE;
    m_minDistance = range;
}

void DynamicAudioEventInfo::overrideMaxRange(float range)
{
    m_overrideBits |= OVERRIDE_MAX_RANGE;
    m_maxDistance = range;
}

void DynamicAudioEventInfo::overridePriority(int32_t priority)
{
    m_overrideBits |= OVERRIDE_PRIORITY;
    m_priority = priority;
}

const AsciiString& DynamicAudioEventInfo::baseEventName() const
{
    return isOverridden(OVERRIDE_NAME) ? m_baseName : m_audioName;
}

void DynamicAudioEventInfo::xferOverrides(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);

    // The eight override bits, 0x01 to 0x80, just fill this byte. It must come before the values,
    // because on load the new mask decides which of them are read: 0x0A means a loop flag, then a
    // volume.
    auto bits = static_cast<uint8_t>(m_overrideBits);
    xfer.xferUnsignedByte(bits);
    m_overrideBits = bits;

    if (isOverridden(OVERRIDE_LOOP_FLAG)) {
        // The flag is one bit of m_control, so it travels as a bool and the other control bits
        // stay as they are.
        bool loop = (m_control & AC_LOOP) != 0;
        xfer.xferBool(loop);
        setLoopControl(loop);
    }
    if (isOverridden(OVERRIDE_LOOP_COUNT))
        xfer.xferInt(m_loopCount);
    if (isOverridden(OVERRIDE_VOLUME))
        xfer.xferReal(m_volume);
    if (isOverridden(OVERRIDE_MIN_VOLUME))
        xfer.xferReal(m_minVolume);
    if (isOverridden(OVERRIDE_MIN_RANGE))
        xfer.xferReal(m_minDistance);
    if (isOverridden(OVERRIDE_MAX_RANGE))
        xfer.xferReal(m_maxDistance);
    if (isOverridden(OVERRIDE_PRIORITY)) {
        auto priority = static_cast<uint8_t>(m_priority);
        xfer.xferUnsignedByte(priority);
        // The priority indexes the priority names: a larger saved value is no priority at all.
        if (xfer.mode() == XFER_MODE_LOAD && priority > AP_CRITICAL)
            throw SAVE_CODE_INVALID_DATA;
        // After a throw m_priority is unchanged, but the mask and the fields before it already
        // hold the loaded values.
        m_priority = priority;
    }
}
