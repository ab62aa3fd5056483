/*
 * Collects audio requests as records in m_records and later replays them against m_target. A
 * recording method fills just the fields its kind needs, and flush reads the same fields back by
 * kind. Adding a sound is split: the target prepares it at once, and the record owns the admitted
 * copy until flush dispatches it or a removal or clear releases it. Records keep their call order,
 * so a pause queued before a volume change also reaches the target before it.
 */
#include "GameEngine/Common/System/LogicAudioQueue.h"

#include <algorithm>
#include <utility>

LogicAudioQueue::~LogicAudioQueue()
{
    clear();
}

std::vector<LogicAudioQueue::Record>::iterator LogicAudioQueue::findQueuedAdd(AudioHandle handle)
{
    // The null test skips an ADD_EVENT record made by append, which owns no copy.
    return std::find_if(m_records.begin(), m_records.end(), [handle](const Record& record) {
        return record.kind == ADD_EVENT && record.admitted != nullptr && record.handle == handle;
    });
}

AudioHandle LogicAudioQueue::addAudioEvent(AudioEventRTS& event)
{
    AudioHandle handle = AHSV_NoSound;
    AudioEventRTS* admitted = m_target.prepareAudioEvent(event, handle);
    if (admitted != nullptr) {
        Record record(ADD_EVENT);
        record.admitted = admitted;
        record.handle = handle;
        m_records.push_back(std::move(record));
    }
    return handle;
}

void LogicAudioQueue::removeAudioEvent(AudioHandle handle)
{
    if (handle == AHSV_NoSound)
        return;
    // Handles up to 5 skip the search and are recorded. For handle 9 with its add still queued,
    // the copy is released, the add erased and no removal recorded; without a queued add, a
    // REMOVE_EVENT for 9 goes out at flush.
    if (handle > AHSV_StopTheMusicFade) {
        const auto queued = findQueuedAdd(handle);
        if (queued != m_records.end()) {
            m_target.releaseEvent(queued->admitted);
            m_records.erase(queued);
            return;
        }
    }
    Record record(REMOVE_EVENT);
    record.handle = handle;
    m_records.push_back(std::move(record));
}

bool LogicAudioQueue::isHandlePlaying(AudioHandle handle)
{
    // A queued sound has not been dispatched to the target yet, so the queue has to be searched as
    // well.
    return findQueuedAdd(handle) != m_records.end() || m_target.isHandlePlaying(handle);
}

void LogicAudioQueue::pauseAudio(uint32_t categoryMask)
{
    Record record(PAUSE_AUDIO);
    record.mask = categoryMask;
    m_records.push_back(std::move(record));
}

void LogicAudioQueue::resumeAudio(uint32_t categoryMask)
{
    Record record(RESUME_AUDIO);
    record.mask = categoryMask;
    m_records.push_back(std::move(record));
}

void LogicAudioQueue::pauseAmbient(bool pause)
{
    Record record(PAUSE_AMBIENT);
    record.flag = pause;
    m_records.push_back(std::move(record));
}

void LogicAudioQueue::setVolume(float volume, uint32_t categoryMask)
{
    Record record(SET_VOLUME);
    record.value = std::clamp(volume, 0.0f, 1.0f);
    record.mask = categoryMask;
    m_records.push_back(std::move(record));
}

void LogicAudioQueue::removeEventsNamed(const AsciiString& name)
{
    Record record(REMOVE_EVENTS_NAMED);
    record.name = name;
    m_records.push_back(std::move(record));
}

void LogicAudioQueue::setEventTypeEnabled(const AsciiString& name, bool enabled)
{
    Record record(SET_EVENT_TYPE_ENABLED);
    record.name = name;
    record.flag = enabled;
    m_records.push_back(std::move(record));
}

void LogicAudioQueue::setEventVolumeOverride(const AsciiString& name, float volume)
{
    Record record(SET_EVENT_VOLUME_OVERRIDE);
    record.name = name;
    // Not clamped as in setVolume, because -1.0 has a meaning here and must reach the target
    // unchanged.
    record.value = volume;
    m_records.push_back(std::move(record));
}

void LogicAudioQueue::append(RecordKind kind)
{
    m_records.emplace_back(kind);
}

void LogicAudioQueue::flush()
{
    // Moving the records out first leaves m_records empty, so a request made by a target call
    // during the loop waits for the next flush and cannot invalidate this iteration.
    std::vector<Record> records = std::exchange(m_records, {});
    for (Record& record : records) {
        switch (record.kind) {
        case ADD_EVENT:
            if (record.admitted != nullptr)
                m_target.dispatchPreparedEvent(std::exchange(record.admitted, nullptr));
            break;
        case REMOVE_EVENT: m_target.removeAudioEvent(record.handle); break;
        case REMOVE_EVENTS_NAMED: m_target.removeEventsByName(record.name); break;
        case PAUSE_AUDIO: m_target.pauseAudio(record.mask); break;
        case RESUME_AUDIO: m_target.resumeAudio(record.mask); break;
        case PAUSE_AMBIENT: m_target.pauseAmbient(record.flag); break;
        case SET_VOLUME: m_target.setVolume(record.value, record.mask); break;
        case SET_EVENT_TYPE_ENABLED: m_target.setEventNameEnabled(record.name, record.flag); break;
        case SET_EVENT_VOLUME_OVERRIDE: m_target.setEventNameVolume(record.name, record.value); break;
        case REMOVE_DISABLED_EVENTS: m_target.removeDisabledEvents(); break;
        }
    }
}

void LogicAudioQueue::clear()
{
    std::vector<Record> records = std::exchange(m_records, {});
    for (Record& record : records) {
        // Only ADD_EVENT records hold a pointer here, so no test of the kind is needed.
        if (record.admitted != nullptr)
            m_target.releaseEvent(std::exchange(record.admitted, nullptr));
    }
}
