// Loads an arbitrary file as a Targa image with palette, in both row orders.
#include "BaseLib/TargaImage.h"

#include "Tests/Support/MemoryFileClass.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tests::MemoryFileFactoryClass factory;
    factory.Add("input.tga", std::string(reinterpret_cast<const char*>(data), size));
    TargaImage image;
    if (image.Open("input.tga", TargaImage::TGA_READHEADER) == 0) {
        if (size > 0 && (data[0] & 1))
            image.Header().ImageDescriptor ^= TargaImage::TGAF_TOPFIRST;
        image.Load("input.tga", TargaImage::TGAF_IMAGE | TargaImage::TGAF_PAL, true);
    }
    return 0;
}
