#pragma once
// DecalMeshClass: the decals placed on one mesh render object — triangles of the mesh copied out
// under a projector's box and drawn with the projector's material. The rigid and skin kinds derive
// from it; this base is what the mesh and the batcher see.

#include <cstdint>

#include "Renderer/BaseLib/RefCount.h"

class MeshClass;

class DecalMeshClass : public RefCountClass {
public:
  explicit DecalMeshClass(MeshClass* parent) : parent(parent) {}
  DecalMeshClass(const DecalMeshClass&) = delete;
  DecalMeshClass& operator=(const DecalMeshClass&) = delete;

  // Removes every decal of the id; true when one was removed.
  virtual bool Delete_Decal(uint32_t id) = 0;
  // Number of decals held.
  virtual int32_t Decal_Count() const = 0;
  // Draws the decals with the device state the batcher set (depth bias); the kinds override it.
  virtual void Render() {}
  MeshClass* Peek_Parent() const { return parent; }

protected:
  ~DecalMeshClass() override = default;

private:
  MeshClass* parent;
};
