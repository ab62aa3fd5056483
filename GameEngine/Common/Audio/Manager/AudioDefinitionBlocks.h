#pragma once
// The readers of the audio definition blocks, which the audio manager installs while it exists
// (installBlockReader):
// - "AudioEvent", "DialogEvent" and "MusicTrack" name a description on the keyword line. The block
//   fills the manager's description of that name (a new one, or the existing one in place), first
//   copying "DefaultSoundEffect", "DefaultDialog" or "DefaultMusicTrack" into it when that exists;
//   a music track is listed for next/previous only then. Sound type 2, 1 or 0.
// - "AudioSettings" fills the settings record, then hands the preferred provider and speaker type
//   to the manager and takes the four user volumes from the settings (0..100 there, 0..1 here).
// - "MiscAudio" fills the miscellaneous sounds record; every block changes only what it names.
// An unknown field, a name outside a list or a bad number is a definition error with file and line.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"

class AudioManager;

void installAudioDefinitionBlocks(AudioManager& manager);
void removeAudioDefinitionBlocks(AudioManager& manager);

// The 36 miscellaneous sounds, fields of a MiscAudio.
const FieldParse* miscAudioFieldTable();
