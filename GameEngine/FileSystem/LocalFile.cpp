/*
 * Implements File on a C stream owned by m_handle. openDisk picks the stream mode from the access
 * bits and decides once whether reads go through readText, which folds line ends, or straight to
 * fread. Reads and seeks share the stream's position, and a null read buffer skips data instead of
 * copying it. Calls on a file that is not open return -1.
 */
#include "GameEngine/FileSystem/LocalFile.h"

#include <cstdint>
#include <cstdio>

LocalFile::~LocalFile()
{
    LocalFile::closeHandle();
}

void LocalFile::closeHandle()
{
    m_handle.reset();
}

bool LocalFile::openDisk(const char* name, const std::string& diskPath, int access)
{
    if (isOpen())
        close();
    if ((access & (READ | WRITE)) == 0)
        access |= READ;
    const char* mode = "rb";
    // Both write modes empty an existing file, so READ with WRITE only allows reading back what
    // was written since opening.
    if ((access & WRITE) != 0)
        mode = (access & READ) != 0 ? "w+b" : "wb";
    m_handle = Os::openFileByPath(diskPath, mode);
    if (!m_handle)
        return false;
    // BINARY wins when both bits are set.
    m_text = (access & TEXT) != 0 && (access & BINARY) == 0;
    markOpen(name, access);
    return true;
}

int LocalFile::readText(char* buffer, int bytes)
{
    int count = 0;
    while (count < bytes) {
        int c = std::getc(m_handle.get());
        if (c == EOF)
            break;
        if (c == '\r') {
            // A '\r' needs a look at the next character: "a\r\nb" is read as the three characters
            // a, '\n', b. A lone '\r' stays, and the character after it is pushed back for the
            // next read.
            const int next = std::getc(m_handle.get());
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, m_handle.get());
        }
        if (buffer != nullptr)
            buffer[count] = static_cast<char>(c);
        // Counts characters after folding, so the result can be smaller than the distance moved in
        // the file.
        ++count;
    }
    return count;
}

int LocalFile::read(void* buffer, int bytes)
{
    if (!isOpen())
        return -1;
    if (bytes <= 0)
        return 0;
    if (m_text)
        return readText(static_cast<char*>(buffer), bytes);
    if (buffer == nullptr) {
        const long here = std::ftell(m_handle.get());
        std::fseek(m_handle.get(), 0, SEEK_END);
        const long end = std::ftell(m_handle.get());
        // The skip stops at the end of the file: at position 90 of 100, a skip of 20 moves to 100
        // and returns 10.
        const long target = end - here < bytes ? end : here + bytes;
        std::fseek(m_handle.get(), target, SEEK_SET);
        return static_cast<int>(target - here);
    }
    return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(bytes), m_handle.get()));
}

int LocalFile::write(const void* buffer, int bytes)
{
    if (!isOpen() || (getAccess() & WRITE) == 0 || bytes < 0 || (buffer == nullptr && bytes > 0))
        return -1;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<std::size_t>(bytes), m_handle.get()));
}

int LocalFile::seek(int offset, SeekMode mode)
{
    if (!isOpen())
        return -1;
    const int origin = mode == START ? SEEK_SET : (mode == CURRENT ? SEEK_CUR : SEEK_END);
    // The choice above maps an unknown mode to SEEK_END, so it has to be refused before the stream
    // moves.
    if (mode != START && mode != CURRENT && mode != END)
        return -1;
    if (std::fseek(m_handle.get(), offset, origin) != 0)
        return -1;
    const long position = std::ftell(m_handle.get());
    return position < 0 || position > INT32_MAX ? -1 : static_cast<int>(position);
}
