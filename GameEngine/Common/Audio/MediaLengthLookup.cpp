/*
 * Defines the global pointer, which starts out null.
 */
#include "GameEngine/Common/Audio/MediaLengthLookup.h"

MediaLengthLookup* TheMediaLengthLookup = nullptr;
