/*
 * Keeps a read-ahead window over the raw file so that runs of small reads seldom reach it.
 * Position is the caller's place in the file while the raw pointer may lie elsewhere, so reads and
 * writes seek the raw file to Position first. Opening, closing and re-biasing drop the window and
 * return Position to 0.
 */
#include "BaseLib/File.h"

#include <algorithm>
#include <cstring>

int BufferedFileClass::Open(const char* name, int rights)
{
    Reset_Buffer();
    return RawFileClass::Open(name, rights);
}

int BufferedFileClass::Open(int rights)
{
    Reset_Buffer();
    return RawFileClass::Open(rights);
}

int BufferedFileClass::Read(void* buffer, int size)
{
    if (!Is_Open() || !buffer || size <= 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int total = 0;
    while (total < size) {
        if (Position >= BufferStart && Position < BufferStart + BufferFill) {
            // Takes what the window still holds: with start 100, fill 50 and Position 140, a
            // 30-byte read copies 10 here and loops for the other 20.
            const int count = std::min(size - total, BufferStart + BufferFill - Position);
            std::memcpy(out + total, Buffer.get() + (Position - BufferStart), static_cast<size_t>(count));
            total += count;
            Position += count;
            continue;
        }
        if (RawFileClass::Seek(Position, SEEK_SET) != Position)
            break;
        if (size - total >= DEFAULT_BUFFER_SIZE) {
            // Large reads go straight to the caller.
            const int got = RawFileClass::Read(out + total, size - total);
            total += got;
            Position += got;
            break;
        }
        if (!Buffer)
            Buffer = std::make_unique<uint8_t[]>(DEFAULT_BUFFER_SIZE);
        BufferStart = Position;
        BufferFill = RawFileClass::Read(Buffer.get(), DEFAULT_BUFFER_SIZE);
        if (BufferFill <= 0)
            break;
    }
    return total;
}

int BufferedFileClass::Seek(int offset, int origin)
{
    if (!Is_Open())
        return -1;
    // A relative seek counts from Position, since filling the window moves the raw pointer past
    // it. The window stays; Read checks it against the new Position.
    const int position =
        origin == SEEK_CUR ? RawFileClass::Seek(Position + offset, SEEK_SET) : RawFileClass::Seek(offset, origin);
    if (position >= 0)
        Position = position;
    return position;
}

int BufferedFileClass::Write(const void* buffer, int size)
{
    if (!Is_Open())
        return 0;
    // Drops the window, which could otherwise return bytes from before this write.
    BufferFill = 0;
    if (RawFileClass::Seek(Position, SEEK_SET) != Position)
        return 0;
    const int put = RawFileClass::Write(buffer, size);
    Position += put;
    return put;
}

void BufferedFileClass::Close()
{
    Reset_Buffer();
    RawFileClass::Close();
}

void BufferedFileClass::Bias(int start, int length)
{
    Reset_Buffer();
    RawFileClass::Bias(start, length);
}

void BufferedFileClass::Reset_Buffer()
{
    BufferStart = 0;
    BufferFill = 0;
    Position = 0;
}
