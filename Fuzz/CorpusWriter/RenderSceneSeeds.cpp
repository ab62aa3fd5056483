// Seeds of the light and scene fuzz targets, written with the classes' own Save: a point, a
// directional and a spot light with far attenuation through the light factory, two lights in one
// file, and scene settings with fog.

#include "Renderer/BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Tests/Support/MemoryFileClass.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Write_Render_Seed(const std::filesystem::path& root, const char* target, const std::string& name, const std::string& bytes)
{
  const std::filesystem::path folder = root / target;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

LightClass* Seed_Light(uint32_t type, bool far)
{
  auto* light = new LightClass(type);
  light->Set_Diffuse(Vector3(0.9f, 0.6f, 0.3f));
  light->Set_Intensity(0.8f);
  light->Set_Cast_Shadows(type == LightClass::DIRECTIONAL);
  light->Set_Transform(Matrix3D(Vector4(1, 0, 0, 5), Vector4(0, 0, -1, 6), Vector4(0, 1, 0, 7)));
  if (far) {
    light->Set_Far_Attenuation(true);
    light->Set_Far_Attenuation_Range(10.0f, 40.0f);
  }
  if (type == LightClass::SPOT) {
    light->Set_Spot_Angle(1.0471976f);
    light->Set_Spot_Direction(Vector3(0.0f, 0.0f, -1.0f));
  }
  return light;
}

std::string Lights_Saved(const std::vector<LightClass*>& lights)
{
  Tests::MemoryFileClass file;
  file.Open(FileClass::WRITE);
  ChunkWriterClass writer(&file);
  for (LightClass* light : lights) Light_Factory().Save(writer, light);
  return file.Data();
}

} // namespace

void writeRenderSceneSeeds(const std::filesystem::path& root)
{
  LightClass* point = Seed_Light(LightClass::POINT, false);
  LightClass* directional = Seed_Light(LightClass::DIRECTIONAL, false);
  LightClass* spot = Seed_Light(LightClass::SPOT, true);
  Write_Render_Seed(root, "LightLoadFuzzer", "point.chunks", Lights_Saved({point}));
  Write_Render_Seed(root, "LightLoadFuzzer", "directional.chunks", Lights_Saved({directional}));
  Write_Render_Seed(root, "LightLoadFuzzer", "spot-far.chunks", Lights_Saved({spot}));
  Write_Render_Seed(root, "LightLoadFuzzer", "two-lights.chunks", Lights_Saved({point, spot}));
  for (LightClass* light : {point, directional, spot}) light->Release_Ref();

  auto* scene = new SimpleSceneClass;
  scene->Set_Ambient_Light(Vector3(0.2f, 0.3f, 0.4f));
  scene->Set_Polygon_Mode(SceneClass::LINE);
  scene->Set_Fog_Enable(true);
  scene->Set_Fog_Color(Vector3(1.0f, 0.5f, 0.25f));
  scene->Set_Fog_Range(100.0f, 900.0f);
  Tests::MemoryFileClass file;
  file.Open(FileClass::WRITE);
  ChunkWriterClass writer(&file);
  scene->Save(writer);
  Write_Render_Seed(root, "SceneLoadFuzzer", "fog.chunks", file.Data());
  scene->Release_Ref();
}
