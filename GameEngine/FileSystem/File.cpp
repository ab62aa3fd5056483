/*
 * Implements the shared behaviour of open files on top of the subclass's read, write, seek and
 * closeHandle: line and token parsing, size queries, whole-file loading and the closing rules. The
 * parsers read one byte at a time and work from the current position, so calls can be mixed
 * freely. Functions that end in close() may destroy the object, so they finish their work on its
 * members first.
 */
#include "GameEngine/FileSystem/File.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/FileSystem/Inflate.h"
#include "GameEngine/FileSystem/RAMFile.h"

#include <climits>
#include <cstdint>
#include <new>
#include <string>

File::~File() = default;

void File::markOpen(const char* name, int access)
{
    m_name = name != nullptr ? name : "";
    m_access = access;
    m_open = true;
}

void File::close()
{
    if (m_open) {
        closeHandle();
        m_open = false;
    }
    // After this the object may be gone, so neither this function nor a caller may touch a marked
    // file again.
    if (m_deleteOnClose)
        delete this;
}

int File::nextLine(char* buffer, int bufferSize)
{
    if (buffer != nullptr && bufferSize <= 0)
        return 0;
    // One byte is kept for the terminator. With a bufferSize of 4, the line "abcdef\n" arrives as
    // "abc", "def" and "\n" in three calls.
    const int limit = buffer != nullptr ? bufferSize - 1 : INT_MAX;
    int count = 0;
    char c = 0;
    while (count < limit && read(&c, 1) == 1) {
        if (buffer != nullptr)
            buffer[count] = c;
        ++count;
        if (c == '\n')
            break;
    }
    if (buffer != nullptr)
        buffer[count] = '\0';
    return count;
}

bool File::scanInt(int& value)
{
    char c = 0;
    bool negative = false;
    // Leaves the loop with the first digit in `c`. For "--5" the second '-' is put back and read
    // again as a sign, giving -5; "-x5" gives 5.
    for (;;) {
        if (read(&c, 1) != 1)
            return false;
        if (c >= '0' && c <= '9')
            break;
        if (c == '-') {
            if (read(&c, 1) != 1)
                return false;
            if (c >= '0' && c <= '9') {
                negative = true;
                break;
            }
            seek(-1, CURRENT); // the character after a lone '-' may start the number
        }
    }
    int64_t magnitude = 0;
    for (;;) {
        // Digits are no longer added once the value exceeds INT_MAX, so the 64-bit sum cannot
        // overflow, but they are still consumed and do not turn up as the next number.
        if (magnitude <= INT_MAX)
            magnitude = magnitude * 10 + (c - '0');
        if (read(&c, 1) != 1)
            break;
        if (c < '0' || c > '9') {
            // The character that ended the number is put back for the next read.
            seek(-1, CURRENT);
            break;
        }
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    value = static_cast<int>(signedValue < INT_MIN ? INT_MIN : (signedValue > INT_MAX ? INT_MAX : signedValue));
    return true;
}

bool File::writeFormatted(const char* text, std::size_t length)
{
    // A text over the limit is still written up to it, and then reported as false.
    const int bytes = static_cast<int>(length > PRINT_LIMIT ? PRINT_LIMIT : length);
    return write(text, bytes) == bytes && length <= PRINT_LIMIT;
}

namespace {
bool isBlank(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}
} // namespace

bool File::scanString(AsciiString& text)
{
    char c = 0;
    do {
        if (read(&c, 1) != 1)
            return false;
    } while (isBlank(c));
    std::string run(1, c);
    // Unlike scanInt, this consumes the blank that ends the run.
    while (read(&c, 1) == 1 && !isBlank(c))
        run += c;
    text.set(run.data(), static_cast<int>(run.size()));
    return true;
}

unsigned int File::size()
{
    const int here = seek(0, CURRENT);
    if (here < 0)
        return 0;
    const int end = seek(0, END);
    seek(here, START);
    return end < 0 ? 0u : static_cast<unsigned int>(end);
}

int File::position()
{
    return seek(0, CURRENT);
}

std::unique_ptr<char[]> File::readEntireAndClose(std::size_t* bytes)
{
    std::unique_ptr<char[]> buffer;
    std::size_t total = 0;
    if (m_open) {
        const unsigned int length = size();
        if (length > MaxInflatedBytes) {
            logFormat(LogCategory::IO, LogLevel::Error, "%s not read: larger than 512 MiB",
                      printableText(getName().str()).c_str());
        } else if (seek(0, START) == 0) {
            // An empty file gets one byte, so that a null result always means failure and not "no
            // content".
            buffer.reset(new (std::nothrow) char[length > 0 ? length : 1]);
            if (!buffer)
                logFormat(LogCategory::IO, LogLevel::Error, "%s not read: out of memory",
                          printableText(getName().str()).c_str());
        }
        if (buffer) {
            // Text reading may give fewer bytes than the size on the disk.
            int got = 0;
            while (total < length) {
                got = read(buffer.get() + total, static_cast<int>(length - total));
                if (got <= 0)
                    break;
                total += static_cast<std::size_t>(got);
            }
            // A read error discards the partial content, whereas an early end keeps what was read.
            if (got < 0)
                buffer.reset();
        }
    }
    if (bytes != nullptr)
        *bytes = buffer ? total : 0;
    close();
    return buffer;
}

File* File::toRAMFile()
{
    if (!m_open)
        return this;
    RAMFile* ramFile = new RAMFile;
    if (!ramFile->openCopyOf(*this)) {
        delete ramFile;
        return this;
    }
    // The mark has to be copied before close(), which may free this object.
    if (m_deleteOnClose)
        ramFile->deleteOnClose();
    close();
    return ramFile;
}
