/*
 * Holds two independent global slots, one per kind of owner lookup, as plain pointers that are
 * never deleted here. Each removal hands over the caller's own pointer along with the slot, so an
 * owner that goes late does not clear its successor's entry.
 */
#include "GameEngine/Common/Audio/AudioOwnerLookup.h"
#include "GameEngine/Common/Singletons.h"

namespace {

// The engine's slots of the owner lookups (part of the singleton record).
const AudioObjectLookup* TheAudioObjectLookup = nullptr;
const AudioDrawableLookup* TheAudioDrawableLookup = nullptr;

} // namespace

void installAudioObjectLookup(const AudioObjectLookup* lookup)
{
    TheAudioObjectLookup = lookup;
}

void removeAudioObjectLookup(const AudioObjectLookup* lookup)
{
    clearSingleton(TheAudioObjectLookup, lookup);
}

void installAudioDrawableLookup(const AudioDrawableLookup* lookup)
{
    TheAudioDrawableLookup = lookup;
}

void removeAudioDrawableLookup(const AudioDrawableLookup* lookup)
{
    clearSingleton(TheAudioDrawableLookup, lookup);
}

const AudioObjectLookup* audioObjectLookup()
{
    return TheAudioObjectLookup;
}

const AudioDrawableLookup* audioDrawableLookup()
{
    return TheAudioDrawableLookup;
}
