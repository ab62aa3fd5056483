#pragma once
// MediaLengthLookup (TheMediaLengthLookup): how long a sound event or a movie lasts, as every peer
// computes it. The answers come from the headers of the base-language files, never a localized copy
// or a randomly chosen variant, and need no output device, so the script clocks that wait for a
// sound, a speech line or a movie run the same on every machine, headless included.

#include "GameEngine/Common/System/AsciiString.h"

#include <cstdint>

class MediaLengthLookup {
public:
    virtual ~MediaLengthLookup() = default;
    // The event's first sound (variant 0) plus its first attack and decay sounds, in milliseconds;
    // 0 without a description or when no file can be read.
    virtual uint32_t soundLengthMs(const AsciiString& eventName) const = 0;
    // Frame count x frame duration of "Data\Movies\<name>.bik" in milliseconds; 0 when the movie
    // cannot be read.
    virtual uint32_t movieLengthMs(const AsciiString& movieName) const = 0;
};

// The engine's lookup, installed with the audio manager in every run (headless too); null before.
extern MediaLengthLookup* TheMediaLengthLookup;
