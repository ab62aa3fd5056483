// Scene settings loaded from arbitrary chunk files, one top-level chunk after another; whatever
// loaded saves and loads again to the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

// Gathers the settings that must survive a save into one block, so a single memcmp can compare two
// scenes; a setting not copied in here goes unchecked.
struct SceneSettings {
    Vector3 ambient;
    int32_t mode;
    Vector3 fogColor;
    bool fog;
    float start;
    float end;
};

SceneSettings Settings_Of(const SimpleSceneClass& scene)
{
    SceneSettings settings;
    // The bool is followed by padding before the next float, and the comparison reads those bytes
    // too, so they must not hold stack leftovers.
    std::memset(&settings, 0, sizeof(settings));
    settings.ambient = scene.Get_Ambient_Light();
    settings.mode = scene.Get_Polygon_Mode();
    settings.fogColor = scene.Get_Fog_Color();
    settings.fog = scene.Get_Fog_Enable();
    scene.Get_Fog_Range(settings.start, settings.end);
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Tests::MemoryFileClass file(std::string(reinterpret_cast<const char*>(data), size));
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    auto* scene = new SimpleSceneClass;
    // Every load goes into the same scene, so the state saved below is the one left when Load
    // first returns false.
    while (scene->Load(reader)) {
    }
    Tests::MemoryFileClass saved;
    saved.Open(FileClass::WRITE);
    ChunkWriterClass writer(&saved);
    if (!scene->Save(writer))
        std::abort();
    Tests::MemoryFileClass again(saved.Data());
    again.Open(FileClass::READ);
    ChunkReaderClass againReader(&again);
    auto* copy = new SimpleSceneClass;
    copy->Load(againReader);
    const SceneSettings before = Settings_Of(*scene);
    const SceneSettings after = Settings_Of(*copy);
    // This compares bits, not float values: a NaN from the input matches itself if its bits
    // survive, while 0.0 and -0.0 count as different.
    if (std::memcmp(&before, &after, sizeof(before)) != 0)
        std::abort();
    copy->Release_Ref();
    scene->Release_Ref();
    return 0;
}
