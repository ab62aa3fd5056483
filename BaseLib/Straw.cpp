/*
 * Links data sources into a chain and pulls bytes through it: a Get on the outermost straw passes
 * from source to source until a buffer or file answers.
 */
#include "BaseLib/Straw.h"

#include "BaseLib/File.h"

#include <algorithm>
#include <cstring>

Straw::~Straw()
{
    if (ChainFrom)
        ChainFrom->Get_From(ChainTo);
    // With a reader attached, the call above has already cleared both links of this straw, so this
    // acts only when nothing reads from it.
    if (ChainTo)
        ChainTo->ChainFrom = ChainFrom;
}

void Straw::Get_From(Straw* source)
{
    if (ChainTo == source)
        return;
    if (ChainTo)
        ChainTo->ChainFrom = nullptr;
    if (source) {
        if (source->ChainFrom)
            source->ChainFrom->ChainTo = nullptr;
        source->ChainFrom = this;
    }
    ChainTo = source;
}

int Straw::Get(void* buffer, int length)
{
    return ChainTo ? ChainTo->Get(buffer, length) : 0;
}

BufferStraw::BufferStraw(const void* buffer, int length)
    : Data(static_cast<const uint8_t*>(buffer)), Length(buffer ? std::max(length, 0) : 0)
{}

int BufferStraw::Get(void* buffer, int length)
{
    if (!buffer || length <= 0)
        return 0;
    // A 10-byte buffer read 4 at a time gives 4, 4, 2, then 0.
    const int count = std::min(length, Length - Index);
    std::memcpy(buffer, Data + Index, static_cast<size_t>(count));
    Index += count;
    return count;
}

FileStraw::FileStraw(FileClass& file) : File(file)
{
    if (!File.Is_Open())
        HasOpened = File.Open(FileClass::READ) != 0;
}

FileStraw::~FileStraw()
{
    if (HasOpened)
        File.Close();
}

int FileStraw::Get(void* buffer, int length)
{
    return File.Is_Open() ? File.Read(buffer, length) : 0;
}
