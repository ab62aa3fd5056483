#pragma once
// The parts of the engine's textures, vertex materials and light environments that the device
// layer uses. The render assets complete the textures and materials (loading, filters, mappers,
// presets, pools); the lights issue evaluates light environments.

#include <cstdint>
#include <string>
#include <utility>

#include "Renderer/BaseLib/RefCount.h"
#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"

struct CoreTexture;

// An engine texture: owns one reference to its render-core texture.
class TextureBaseClass : public RefCountClass {
public:
  TextureBaseClass() = default;
  TextureBaseClass(const TextureBaseClass&) = delete;
  TextureBaseClass& operator=(const TextureBaseClass&) = delete;

  // Binds the render-core texture to the stage.
  virtual void Apply(uint32_t stage);
  static void Apply_Null(uint32_t stage);
  CoreTexture* Peek_Device_Texture() const { return deviceTexture; }
  // Releases the old render-core texture and keeps a reference to the new one.
  void Set_Device_Texture(CoreTexture* texture);

  // Bytes of GPU memory the texture takes.
  virtual uint32_t Get_Texture_Memory_Usage() const { return memoryUsage; }
  void Set_Texture_Memory_Usage(uint32_t bytes) { memoryUsage = bytes; }
  const std::string& Get_Texture_Name() const { return name; }
  void Set_Texture_Name(std::string newName) { name = std::move(newName); }
  // Whether its image data was applied.
  bool Is_Initialized() const { return initialized; }
  void Set_Initialized(bool loaded) { initialized = loaded; }

protected:
  ~TextureBaseClass() override;

private:
  CoreTexture* deviceTexture = nullptr;
  uint32_t memoryUsage = 0;
  std::string name;
  bool initialized = false;
};

// A vertex material: the material record, lighting and material sources.
class VertexMaterialClass : public RefCountClass {
public:
  VertexMaterialClass();
  VertexMaterialClass(const VertexMaterialClass&) = delete;
  VertexMaterialClass& operator=(const VertexMaterialClass&) = delete;

  // The material record, lighting (state 137), material sources (147 ambient, 145 diffuse,
  // 148 emissive) and the texture-coordinate index of every stage.
  void Apply() const;
  // No material: lighting off, the default record, sources 0, stage i reads coordinate set i.
  static void Apply_Null();

  YY3DMaterial& Material() { return material; }
  void Set_Lighting(bool on) { lighting = on; }
  void Set_Sources(uint32_t ambient, uint32_t diffuse, uint32_t emissive)
  {
    ambientSource = ambient;
    diffuseSource = diffuse;
    emissiveSource = emissive;
  }
  void Set_UV_Source(uint32_t stage, uint32_t set)
  {
    if (stage < 8) uvSource[stage] = set;
  }

private:
  static YY3DMaterial Default_Material();

  YY3DMaterial material;
  bool lighting = false;
  uint32_t ambientSource = 0;
  uint32_t diffuseSource = 0;
  uint32_t emissiveSource = 0;
  uint32_t uvSource[8] = {};
};

// A light environment's data as the device layer reads it.
struct LightEnvironmentLight {
  bool point = false;
  float diffuse[3] = {};
  float direction[3] = {};
  // Point lights: colours before fade, position and the far attenuation range.
  float diffuseBeforeFade[3] = {};
  float ambientBeforeFade[3] = {};
  float position[3] = {};
  float farAttenuationStart = 0.0f;
  float farAttenuationEnd = 0.0f;
};

class LightEnvironmentClass {
public:
  static constexpr uint32_t MAX_LIGHTS = 4;

  LightEnvironmentClass() = default;

  float ambient[3] = {};
  uint32_t lightCount = 0;
  LightEnvironmentLight lights[MAX_LIGHTS];
};
