// Decodes an arbitrary file (held in a RAM file) as a compressed sound. Properties: a decoded sound
// has a channel count and rate above 0, whole 16-bit frames and stays under the size cap.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/RamFileInput.h"
#include "GameEngineDevice/XAudio2Device/SoundDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    File* file = Fuzz::ramFileInput(data, size, "fuzz.mp3");
    if (const std::optional<DecodedSound> sound = decodeCompressedOn(file)) {
        Fuzz::check(sound->channels > 0 && sound->sampleRate > 0 && sound->bitsPerSample == 16);
        Fuzz::check(sound->byteLength > 0 && sound->byteLength % (2 * sound->channels) == 0);
        Fuzz::check(sound->byteLength <= MaxDecodedBytes);
    }
    return 0;
}
