// The audio event field parsers of INI.

#include "GameEngine/Common/INI/INI.h"

#include "GameEngine/Common/Audio/AudioEventServices.h"
#include "GameEngine/Common/Audio/DynamicAudioEventRTS.h"

#include "Platform/Os/PathText.h"

namespace {

// The word that stands for "no sound" in an audio field, in any letter case.
bool isNoSound(const char* token)
{
    return Os::equalsIgnoringAsciiCase(token, "NoSound");
}

} // namespace

void INI::parseAudioEvent(INI& ini, void*, void* store, const void*)
{
    const char* token = ini.nextToken();
    auto& event = *static_cast<AudioEventRTS*>(store);
    // "NoSound" empties the event, also one that a default or an earlier block had named.
    event.setEventName(isNoSound(token) ? AsciiString() : AsciiString(token));
    loadAudioEventInfo(event);
}

void INI::parseDynamicAudioEvent(INI& ini, void*, void* store, const void*)
{
    const char* token = ini.nextToken();
    auto*& event = *static_cast<DynamicAudioEventRTS**>(store);
    if (isNoSound(token)) {
        delete event;
        event = nullptr;
    } else {
        const AsciiString name(token);
        if (event == nullptr)
            event = new DynamicAudioEventRTS;
        event->m_event.setEventName(name);
    }
    if (event != nullptr)
        loadAudioEventInfo(event->m_event);
}
