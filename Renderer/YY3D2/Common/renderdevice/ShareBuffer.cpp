/*
 * Checksums the raw coordinate bytes; an empty array passes length zero.
 */
#include "Renderer/YY3D2/Common/renderdevice/ShareBuffer.h"

#include "BaseLib/Crc.h"

void UVBufferClass::Update_CRC()
{
    crc = Compute_CRC32(array, static_cast<size_t>(count) * sizeof(Vector2), 0);
}
