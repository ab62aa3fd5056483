// Model files from outside (archives, mods) through the asset manager with every loader of the
// program registered. After each file: every prototype kept has a non-empty name other than "NULL",
// no two share a name (ignoring case), each is found by its name and makes an object of that name.
// The same bytes are then read as a run of mesh texture definition chunks: every texture made has a
// lower-case name of at most 255 bytes and is the one the texture table holds under that name.
#include <cstddef>
#include <cctype>
#include <cstdint>
#include <string>
#include <strings.h>

#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "Renderer/BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Tests/Support/MemoryFileClass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
  Fuzz::useScratchEngineLog();
  static YY3DAssetManager manager;
  Tests::MemoryFileClass file(std::string(reinterpret_cast<const char*>(data), size), "fuzz.y3d");
  Fuzz::check(manager.Load_Asset_File(file));
  for (int32_t i = 0; i < manager.Get_Prototype_Count(); ++i) {
    PrototypeClass* prototype = manager.Peek_Prototype(i);
    const char* name = prototype->Get_Name();
    Fuzz::check(name != nullptr && name[0] != '\0' && strcasecmp(name, "NULL") != 0);
    Fuzz::check(manager.Find_Prototype(name) == prototype);
    for (int32_t j = 0; j < i; ++j) Fuzz::check(strcasecmp(manager.Peek_Prototype(j)->Get_Name(), name) != 0);
    RenderObjClass* object = manager.Create_Render_Obj(name);
    Fuzz::check(object != nullptr && std::string(object->Get_Name()) == name);
    object->Release_Ref();
  }

  Tests::MemoryFileClass textures(std::string(reinterpret_cast<const char*>(data), size), "fuzz.y3d");
  textures.Open();
  ChunkReaderClass reader(&textures);
  // Each call reads one top-level chunk, and every chunk starts with an 8-byte header.
  for (std::size_t chunk = 0; chunk <= size / 8; ++chunk) {
    TextureClass* texture = TextureClass::Load_Texture_Chunk(reader);
    if (texture == nullptr) continue;
    const std::string& name = texture->Get_Texture_Name();
    Fuzz::check(!name.empty() && name.size() <= size_t(TextureClass::MAX_CHUNK_NAME));
    for (char c : name) Fuzz::check(std::tolower(static_cast<unsigned char>(c)) == static_cast<unsigned char>(c));
    TextureClass* held = manager.Get_Texture(name.c_str(), 0, 0, true, true);
    Fuzz::check(held == texture);
    held->Release_Ref();
    texture->Release_Ref();
  }
  manager.Free_Assets();
  Fuzz::check(manager.Get_Prototype_Count() == 0 && manager.Get_Texture_Count() == 0);
  return 0;
}
