#pragma once
// The logic's audio questions that must answer even while no audio manager exists (no logic-audio
// queue, TheLogicAudioQueue null): an event is then not valid, and a per-object description handed
// over is deleted.
//
// The thread that runs the logic step.

class AudioEventRTS;
class DynamicAudioEventInfo;

// Whether the audio manager holds a description of the event; false without an audio manager.
bool isValidLogicAudioEvent(const AudioEventRTS& event);
// Registers the description with the audio manager, which owns it from now on; without an audio
// manager it is deleted. Null is ignored.
void addLogicDynamicAudioEventInfo(DynamicAudioEventInfo* info);
