// Lights loaded by the light factory from arbitrary chunk files, one after the other until the
// factory finds no more. A loaded light keeps one of the three types and, made as a point light,
// is never forced shown; saving it again and loading that gives the same light values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

std::string Light_Saved(LightClass& light)
{
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    if (!Light_Factory().Save(writer, &light))
        std::abort();
    return file.Data();
}

LightClass* Light_Loaded(ChunkReaderClass& reader)
{
    return static_cast<LightClass*>(Light_Factory().Load(reader));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Tests::MemoryFileClass file(std::string(reinterpret_cast<const char*>(data), size));
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    while (LightClass* light = Light_Loaded(reader)) {
        if (light->Get_Type() > LightClass::SPOT || light->Is_Forced_Shown())
            std::abort();
        Tests::MemoryFileClass again(Light_Saved(*light));
        again.Open(FileClass::READ);
        ChunkReaderClass againReader(&again);
        LightClass* copy = Light_Loaded(againReader);
        if (copy == nullptr || copy->Get_Type() != light->Get_Type() ||
            std::memcmp(&copy->Get_Diffuse(), &light->Get_Diffuse(), sizeof(Vector3)) != 0 ||
            copy->Get_Far_Attenuation() != light->Get_Far_Attenuation())
            std::abort();
        copy->Release_Ref();
        light->Release_Ref();
    }
    return 0;
}
