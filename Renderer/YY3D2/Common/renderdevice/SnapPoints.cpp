#include "Renderer/YY3D2/Common/renderdevice/SnapPoints.h"

int32_t SnapPointsClass::Load(ChunkReaderClass& reader)
{
  const int count = int(reader.Chunk_Size() / 12);
  Resize(Count() + count);
  for (int i = 0; i < count; ++i) {
    float xyz[3] = {};
    if (reader.Read_Bytes(xyz, int(sizeof(xyz))) != int(sizeof(xyz))) return LOAD_ERROR;
    Add(Vector3(xyz[0], xyz[1], xyz[2]));
  }
  return LOAD_OK;
}
